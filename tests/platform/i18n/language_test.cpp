/*
 * Checks how a language number is parsed and clamped, and how form strings and widget properties
 * are looked up in the active language. The active language is state shared by the whole process,
 * so the tests that change it hold a guard that puts the old value back. Strings are fetched on
 * demand by id, while widget properties are pushed out when the language changes.
 */
#include <gtest/gtest.h>

#include <QPushButton>
#include <QWidget>

#include "platform/i18n/Language.h"

using namespace varno::i18n;

namespace {
// Leaves the process-wide language as it found it.
struct LanguageGuard {
  // Read when the guard is constructed, so declare the guard before the first setActiveLanguage
  // call.
  int saved = Dispatcher::instance().activeLanguage();
  ~LanguageGuard() { Dispatcher::instance().setActiveLanguage(saved); }
};
}  // namespace

TEST(Language, FromTheHostParameter) {
  const std::pair<const char*, int> cases[] = {
      {"1", 1}, {"2", 2}, {"3", 3}, {" 3 ", 3}, {"", 1}, {"abc", 1}, {"2x", 1},
  };
  // Surrounding blanks are ignored, but the rest must be a whole number: "2x" gives 1, not 2.
  for (auto [text, lang] : cases) EXPECT_EQ(Dispatcher::languageFromParameter(text), lang) << text;
}

TEST(Language, OutOfRangeSelectsPortuguese) {
  LanguageGuard g;
  auto& d = Dispatcher::instance();
  d.setActiveLanguage(English);
  EXPECT_EQ(d.activeLanguage(), English);
  // Starting from English shows that 7 falls back to Portuguese instead of leaving the language
  // unchanged.
  d.setActiveLanguage(7);
  EXPECT_EQ(d.activeLanguage(), Portuguese);
  d.setActiveLanguage(0);
  EXPECT_EQ(d.activeLanguage(), Portuguese);
  EXPECT_EQ(Dispatcher::languageNames(), QStringList({"Portuguese", "Spanish", "English"}));
}

// The record editors' strings: from the translation files when the code gives only
// the Portuguese text, from the code's table when it gives all three.
TEST(Language, FormStringsInEachLanguage) {
  LanguageGuard g;
  FormTranslation fromFiles("siLang_F_Teste", nullptr);
  fromFiles.addString("IDS_0", "Deseja excluir registro?");
  fromFiles.addString("IDS_1", "Dados alterados. Deseja gravar o registro?");
  FormTranslation fromCode("siLang_F_Outro", nullptr);
  fromCode.addString("IDS_0", "Deseja excluir registro?", "Desea borrar el registro?", "Do you delete record?");
  fromCode.addString("IDS_9", "Só português");

  struct Case {
    const FormTranslation* t;
    const char* id;
    int lang;
    const char* text;
  };
  const Case cases[] = {
      {&fromFiles, "IDS_0", Portuguese, "Deseja excluir registro?"},
      {&fromFiles, "IDS_0", Spanish, "Desea borrar el registro?"},
      {&fromFiles, "IDS_0", English, "Do you delete record?"},
      {&fromFiles, "IDS_1", Portuguese, "Dados alterados. Deseja gravar o registro?"},
      {&fromFiles, "IDS_1", Spanish, "Desea gravar el registro?"},
      {&fromFiles, "IDS_1", English, "Do you save record?"},
      {&fromCode, "IDS_0", Spanish, "Desea borrar el registro?"},
      {&fromCode, "IDS_0", English, "Do you delete record?"},
      // no translation anywhere: stays Portuguese
      {&fromCode, "IDS_9", English, "Só português"},
  };
  // Both objects were filled before these switches, so string() must answer for the language
  // active at the call.
  for (const Case& c : cases) {
    Dispatcher::instance().setActiveLanguage(c.lang);
    EXPECT_EQ(c.t->string(c.id), QString::fromUtf8(c.text)) << c.id << " " << c.lang;
  }
  // An id that was never added throws, unlike IDS_9, which exists but lacks a translation.
  EXPECT_THROW(fromCode.string("IDS_7"), std::out_of_range);
}

TEST(Language, ComponentTextsFollowTheActiveLanguage) {
  LanguageGuard g;
  QWidget form;
  form.setObjectName("F_Teste");
  auto* b = new QPushButton(&form);
  // addProperty refers to the button by this object name, so the two must match.
  b->setObjectName("B_Grava");
  auto* t = new FormTranslation("siLang_F_Teste", &form);
  t->addProperty("B_Grava", "text", "&Grava");
  t->addProperty("B_Grava", "toolTip", "Grava e fecha a tela", "Graba y cierra", "Save and close");
  // The empty component name addresses the form itself. The null Spanish text falls back to
  // "Pedido".
  t->addProperty("", "windowTitle", "Pedido", QString(), "Order");
  // No language is set before this call, so the next check relies on Portuguese being active on
  // entry.
  t->apply();
  EXPECT_EQ(b->text(), "&Grava");

  Dispatcher::instance().setActiveLanguage(Spanish);  // applied at once
  EXPECT_EQ(b->text(), "&Graba");
  EXPECT_EQ(b->toolTip(), "Graba y cierra");
  EXPECT_EQ(form.windowTitle(), "Pedido");
  Dispatcher::instance().setActiveLanguage(English);
  EXPECT_EQ(b->text(), "&Save");
  EXPECT_EQ(form.windowTitle(), "Order");
  // Going back must restore the Portuguese text even though the widget now shows English.
  Dispatcher::instance().setActiveLanguage(Portuguese);
  EXPECT_EQ(b->toolTip(), "Grava e fecha a tela");
}
