#pragma once
// The language dispatcher of the shared data module and the forms' translation
// components.
//
// The dispatcher holds the active language (1 Portuguese, 2 Spanish, 3 English;
// Portuguese until the host's LANGUAGE parameter says otherwise). Each form that
// had a translation component owns a FormTranslation named as that component
// ("siLang_F_DetailGrid5"): it registers the form's translatable texts by
// component and property, and its string resources (IDS_0, IDS_1...), with the
// Portuguese text. The Spanish and English values come either from the table in
// the code (when given) or from Qt translation files:
//   context        = the translation component's name,
//   source text    = the Portuguese text,
//   disambiguation = "IDS_0" for a string, "<component>.<property>" for a property.
// A target embeds its .ts files with
//   qt_add_translations(<target> TS_FILES <name>_es.ts <name>_en.ts)
// (compiled .qm files under the resource prefix /i18n); the dispatcher loads
// every ":/i18n/*_es.qm" and ":/i18n/*_en.qm" on first use. A text found nowhere
// stays Portuguese.
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

class QTranslator;
class QWidget;

namespace varno::i18n {

enum Language : int { Portuguese = 1, Spanish = 2, English = 3 };

class Dispatcher : public QObject {
  Q_OBJECT
 public:
  static Dispatcher& instance();

  int activeLanguage() const { return active_; }
  // Values outside 1..3 select Portuguese.
  void setActiveLanguage(int language);
  // "Portuguese", "Spanish", "English".
  static QStringList languageNames();
  // The host's LANGUAGE parameter: 1 when empty or not a whole number.
  static int languageFromParameter(const QString& value);

  // Adds a compiled translation file for a language (searched after those
  // already loaded). False when the file cannot be loaded.
  bool loadTranslationFile(int language, const QString& path);
  // The translation of source for a language from the loaded files; an empty
  // string when none has it.
  QString lookup(int language, const QString& context, const QString& source, const QString& id);

 signals:
  void languageChanged(int language);

 private:
  Dispatcher();
  ~Dispatcher() override;
  void loadEmbedded();
  int active_ = Portuguese;
  bool embeddedLoaded_ = false;
  std::vector<std::unique_ptr<QTranslator>> files_[4];
};

class FormTranslation : public QObject {
  Q_OBJECT
 public:
  // form may be null for a component used outside a form; the object becomes a
  // child of the form and re-applies its texts when the language changes.
  FormTranslation(const QString& name, QWidget* form);

  // A property of a component ("text", "windowTitle", "toolTip", "title"...). An
  // empty component or the form's own name is the form.
  void addProperty(const QString& component, const QString& property, const QString& portuguese,
                   const QString& spanish = QString(), const QString& english = QString());
  // A string resource.
  void addString(const QString& id, const QString& portuguese, const QString& spanish = QString(),
                 const QString& english = QString());

  // The string resource in the active language (language: that language).
  // An unknown id throws std::out_of_range.
  QString string(const QString& id) const;
  QString string(const QString& id, int language) const;

  // Writes the texts of the active language into the form's components.
  void apply();

 private:
  struct Item {
    QString component;  // empty for strings
    QString id;         // property name or string id
    QString text[4];    // [1] Portuguese, [2] Spanish, [3] English
  };
  QString resolve(const Item& item, int language) const;
  QString name_;
  QPointer<QWidget> form_;
  std::vector<Item> properties_;
  std::vector<Item> strings_;
};

}  // namespace varno::i18n
