#include "platform/i18n/QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QPointer>
#include <QTranslator>

namespace varno::i18n {

bool installQtTranslations(int language) {
  static QPointer<QTranslator> atual;
  if (!QCoreApplication::instance()) return false;
  if (atual) {
    QCoreApplication::removeTranslator(atual);
    delete atual;
  }
  if (language == 3) return true;  // Qt's own texts are English
  const QLocale local = language == 2 ? QLocale(QLocale::Spanish, QLocale::Spain)
                                      : QLocale(QLocale::Portuguese, QLocale::Brazil);
  auto* t = new QTranslator(QCoreApplication::instance());
  if (!t->load(local, QStringLiteral("qtbase"), QStringLiteral("_"),
               QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    delete t;
    return false;
  }
  QCoreApplication::installTranslator(t);
  atual = t;
  return true;
}

}  // namespace varno::i18n
