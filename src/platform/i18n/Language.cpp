/*
 * Keeps the active language of the process and writes the matching texts into forms. A change of
 * language goes through the Dispatcher, whose signal makes every live FormTranslation apply its
 * registered texts again. Each text is resolved in the same order: the value given in code, then
 * the loaded Qt translation files, then the Portuguese text. The files embedded in the program are
 * loaded on the first lookup, behind those added earlier by hand.
 */
#include "platform/i18n/Language.h"

#include <QDir>
#include <QTranslator>
#include <QWidget>
#include <stdexcept>

namespace varno::i18n {

// Defined here, where QTranslator is a complete type: the unique_ptrs in files_ need that to
// delete it, and the header only declares the class.
Dispatcher::Dispatcher() = default;
Dispatcher::~Dispatcher() = default;

Dispatcher& Dispatcher::instance() {
  static Dispatcher* d = new Dispatcher;  // lives as long as the process
  return *d;
}

void Dispatcher::setActiveLanguage(int language) {
  if (language < Portuguese || language > English) language = Portuguese;
  // Choosing the language already active emits nothing, so the forms are not written again.
  if (language == active_) return;
  // Stored before the signal, because apply() reads the active language back from the dispatcher.
  active_ = language;
  emit languageChanged(language);
}

QStringList Dispatcher::languageNames() {
  return {QStringLiteral("Portuguese"), QStringLiteral("Spanish"), QStringLiteral("English")};
}

int Dispatcher::languageFromParameter(const QString& value) {
  bool ok = false;
  int n = value.trimmed().toInt(&ok);
  // The number is not checked against the range here: " 2 " gives 2, "2x" gives 1, and "7" gives
  // 7, which setActiveLanguage then turns into 1.
  return ok ? n : Portuguese;
}

bool Dispatcher::loadTranslationFile(int language, const QString& path) {
  // Portuguese is the source text and takes no files; the check also keeps the index within
  // files_.
  if (language < Spanish || language > English) return false;
  auto t = std::make_unique<QTranslator>();
  if (!t->load(path)) return false;
  files_[language].push_back(std::move(t));
  return true;
}

void Dispatcher::loadEmbedded() {
  if (embeddedLoaded_) return;
  // Set before loading, so the resource directory is read once even when it holds no files.
  embeddedLoaded_ = true;
  const QDir dir(QStringLiteral(":/i18n"));
  for (const QString& f : dir.entryList({QStringLiteral("*_es.qm")}, QDir::Files, QDir::Name))
    loadTranslationFile(Spanish, dir.filePath(f));
  for (const QString& f : dir.entryList({QStringLiteral("*_en.qm")}, QDir::Files, QDir::Name))
    loadTranslationFile(English, dir.filePath(f));
}

QString Dispatcher::lookup(int language, const QString& context, const QString& source, const QString& id) {
  if (language < Spanish || language > English) return QString();
  loadEmbedded();
  const QByteArray c = context.toUtf8(), s = source.toUtf8(), d = id.toUtf8();
  // Files are asked in the order they were loaded, and the first non-empty answer wins.
  for (const auto& t : files_[language]) {
    QString r = t->translate(c.constData(), s.constData(), d.constData());
    if (!r.isEmpty()) return r;
  }
  return QString();
}

// ---------------------------------------------------------------------------

FormTranslation::FormTranslation(const QString& name, QWidget* form) : QObject(form), name_(name), form_(form) {
  setObjectName(name);
  // Passing this as the context ends the connection when the object is destroyed. Texts are not
  // written on construction: they reach the form at a language change or an explicit apply().
  connect(&Dispatcher::instance(), &Dispatcher::languageChanged, this, [this] { apply(); });
}

void FormTranslation::addProperty(const QString& component, const QString& property, const QString& portuguese,
                                  const QString& spanish, const QString& english) {
  // Slot 0 stays empty so that the language numbers 1 to 3 index the array directly.
  properties_.push_back({component, property, {QString(), portuguese, spanish, english}});
}

void FormTranslation::addString(const QString& id, const QString& portuguese, const QString& spanish,
                                const QString& english) {
  strings_.push_back({QString(), id, {QString(), portuguese, spanish, english}});
}

QString FormTranslation::resolve(const Item& item, int language) const {
  if (language < Portuguese || language > English) language = Portuguese;
  if (!item.text[language].isEmpty()) return item.text[language];
  if (language != Portuguese) {
    // The disambiguation used in the translation files: property "text" of component "Button1"
    // gives "Button1.text", while a string, which has no component, gives its bare id.
    const QString id = item.component.isEmpty() ? item.id : item.component + QLatin1Char('.') + item.id;
    QString r = Dispatcher::instance().lookup(language, name_, item.text[Portuguese], id);
    if (!r.isEmpty()) return r;
  }
  return item.text[Portuguese];
}

QString FormTranslation::string(const QString& id) const {
  return string(id, Dispatcher::instance().activeLanguage());
}

QString FormTranslation::string(const QString& id, int language) const {
  // If an id was registered twice, the first registration is used.
  for (const Item& s : strings_)
    if (s.id == id) return resolve(s, language);
  throw std::out_of_range("no string " + id.toStdString() + " in " + name_.toStdString());
}

void FormTranslation::apply() {
  // form_ is a QPointer: null when no form was given or once the form is gone.
  if (!form_) return;
  const int language = Dispatcher::instance().activeLanguage();
  for (const Item& p : properties_) {
    QObject* target = nullptr;
    if (p.component.isEmpty() || p.component == form_->objectName())
      target = form_;
    else
      target = form_->findChild<QObject*>(p.component);
    if (!target) continue;  // a component a derived form removed
    target->setProperty(p.id.toUtf8().constData(), resolve(p, language));
  }
}

}  // namespace varno::i18n
