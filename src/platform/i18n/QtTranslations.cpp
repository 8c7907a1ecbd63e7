/*
 * Puts Qt's own texts and the calendar widgets into the user's language. installQtTranslations
 * sets the shared locale, then swaps the translator; an application-wide event filter reads that
 * locale and hands it to calendars as they are polished or shown. It needs an existing application
 * object, and does nothing without one.
 */
#include "platform/i18n/QtTranslations.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QEvent>
#include <QLibraryInfo>
#include <QLocale>
#include <QPointer>
#include <QTranslator>

namespace varno::i18n {

namespace {

QLocale g_locale(QLocale::Portuguese, QLocale::Brazil);

// Calendars take the language's month and day names: they follow the application's locale,
// which is the machine's (often C, so English), not the host's language.
class CalendarioNoIdioma : public QObject {
 public:
  using QObject::QObject;
  // Returning false lets the event go on to the widget as usual.
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() == QEvent::Polish || e->type() == QEvent::Show)
      if (auto* c = qobject_cast<QCalendarWidget*>(o); c && c->locale() != g_locale) c->setLocale(g_locale);
    return false;
  }
};

}  // namespace

QLocale qtLocale(int language) {
  switch (language) {
    case 2: return QLocale(QLocale::Spanish, QLocale::Spain);
    case 3: return QLocale(QLocale::English, QLocale::UnitedStates);
    default: return QLocale(QLocale::Portuguese, QLocale::Brazil);
  }
}

bool installQtTranslations(int language) {
  // Both objects are children of the application and die with it; the QPointers then become null,
  // so a later application gets new ones.
  static QPointer<QTranslator> atual;
  static QPointer<CalendarioNoIdioma> calendarios;
  if (!QCoreApplication::instance()) return false;
  g_locale = qtLocale(language);
  if (!calendarios && qobject_cast<QApplication*>(QCoreApplication::instance())) {
    calendarios = new CalendarioNoIdioma(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(calendarios);
  }
  if (atual) {
    QCoreApplication::removeTranslator(atual);
    delete atual;
  }
  // Placed after the old translator is removed, so a switch to English also drops the previous
  // language's texts.
  if (language == 3) return true;  // Qt's own texts are English
  auto* t = new QTranslator(QCoreApplication::instance());
  // Looks for a name such as qtbase_pt_BR and then for shorter forms such as qtbase_pt.
  if (!t->load(g_locale, QStringLiteral("qtbase"), QStringLiteral("_"),
               QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    delete t;
    return false;
  }
  QCoreApplication::installTranslator(t);
  atual = t;
  return true;
}

}  // namespace varno::i18n
