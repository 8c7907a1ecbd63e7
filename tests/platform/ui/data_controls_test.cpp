// Data-aware controls over an in-memory dataset.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCalendarWidget>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <QVBoxLayout>

#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/ui/Abort.h"
#include "platform/ui/DbControls.h"
#include "platform/ui/Form.h"
#include "platform/ui/testing/ScriptedPrompts.h"

using namespace varno;
using namespace varno::ui;
using varno::uitest::ScriptedPrompts;

namespace {

// Controls of several kinds are bound through ds to the main table, and lista feeds the city
// lookup. The controls become children of form when its layout takes them, so the form deletes
// them and the pointers here only borrow.
struct Fixture : ::testing::Test {
  db::MemTable table;
  db::MemTable lista;
  Form form;
  DataSource ds{&table};
  DataSource dsLista{&lista};
  DbEdit* edtNome;
  DbEdit* edtValor;
  DbMemo* memo;
  DbCheckBox* chkAtivo;
  DbRadioGroup* rgTipo;
  DbComboBox* cbUf;
  DbLookupCombo* lcbCidade;
  DbDateEdit* edtData;
  DbText* txtValor;
  QLineEdit* plain;

  void SetUp() override {
    table.setName("MainTable");
    table.addField("ID", db::FieldType::Float);
    table.addField("NOME", db::FieldType::String, 20);
    table.addField("VALOR", db::FieldType::Float);
    table.addField("OBS", db::FieldType::Memo);
    table.addField("ATIVO", db::FieldType::String, 1);
    table.addField("TIPO", db::FieldType::Float);
    table.addField("UF", db::FieldType::String, 2);
    table.addField("CIDADE", db::FieldType::Float);
    table.addField("DATA", db::FieldType::DateTime);
    table.fieldByName("VALOR").setDisplayFormat(",0.00");
    table.open();
    addRow(1, "Ana", 1234.5, "S", 2, "SP", 10);
    addRow(2, "Bruno", 10, "N", 1, "RS", 20);
    // Adding the records leaves the cursor on Bruno; going back to the first one is what lets the
    // tests expect Ana's values.
    table.first();

    lista.addField("CODIGO", db::FieldType::Float);
    lista.addField("NOME", db::FieldType::String, 30);
    lista.open();
    // The codes are the CIDADE values of the two records, so each record finds its city name here.
    for (auto [c, n] : {std::pair{10, "Campinas"}, std::pair{20, "Porto Alegre"}}) {
      lista.append();
      lista.fieldByName("CODIGO").setAsFloat(c);
      lista.fieldByName("NOME").setAsString(n);
      lista.post();
    }

    auto* lay = new QVBoxLayout(&form);
    // Returns the control with its own type, which keeps the assignments below free of casts.
    auto add = [&](auto* w, const char* name) {
      w->setObjectName(name);
      lay->addWidget(w);
      return w;
    };
    edtNome = add(new DbEdit(&ds, "NOME"), "DBEdit1");
    edtValor = add(new DbEdit(&ds, "VALOR"), "DBEdit2");
    memo = add(new DbMemo(&ds, "OBS"), "DBMemo1");
    chkAtivo = add(new DbCheckBox("Ativo", &ds, "ATIVO"), "DBCheckBox1");
    chkAtivo->setValues("S", "N");
    rgTipo = add(new DbRadioGroup("Tipo", &ds, "TIPO"), "DBRadioGroup1");
    // The second list is what gets stored: TIPO 2 is the second button, index 1.
    rgTipo->setItems({"Físico", "Jurídico"}, {"1", "2"});
    cbUf = add(new DbComboBox(&ds, "UF"), "DBComboBox1");
    cbUf->setItems({"SP", "RS", "PR"});
    lcbCidade = add(new DbLookupCombo, "DBLookupComboBox1");
    lcbCidade->setDataSource(&ds);
    lcbCidade->setDataField("CIDADE");
    lcbCidade->setListSource(&dsLista, "CODIGO", "NOME");
    edtData = add(new DbDateEdit(&ds, "DATA"), "cxDBDateEdit1");
    txtValor = add(new DbText(&ds, "VALOR"), "DBText1");
    plain = add(new QLineEdit, "Edit1");
    form.show();
    // Qt gives keyboard focus only inside the active window; without this the hasFocus checks
    // could fail.
    QApplication::setActiveWindow(&form);
  }

  // OBS and DATA are left unset, so the memo and the date edit start blank.
  void addRow(double id, const char* nome, double valor, const char* ativo, double tipo, const char* uf, double cidade) {
    table.append();
    table.fieldByName("ID").setAsFloat(id);
    table.fieldByName("NOME").setAsString(nome);
    table.fieldByName("VALOR").setAsFloat(valor);
    table.fieldByName("ATIVO").setAsString(ativo);
    table.fieldByName("TIPO").setAsFloat(tipo);
    table.fieldByName("UF").setAsString(uf);
    table.fieldByName("CIDADE").setAsFloat(cidade);
    table.post();
  }

  std::string str(const char* f) { return table.fieldByName(f).asString(); }
  // The assertion returns from this helper only; the test goes on after it, marked as failed.
  void focus(QWidget* w) {
    w->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(w->hasFocus()) << w->objectName().toStdString();
  }
  // The key goes to whichever widget has the focus, so call focus() first. Tab then moves on and
  // sets off the exit steps of the control being left.
  void tab() { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab); }
};

}  // namespace

TEST_F(Fixture, ControlsShowTheCurrentRecordAndFollowTheCursor) {
  EXPECT_EQ(edtNome->text(), "Ana");
  EXPECT_EQ(edtValor->text(), "1.234,50");  // display format while not focused
  EXPECT_EQ(txtValor->text(), "1.234,50");
  EXPECT_TRUE(chkAtivo->isChecked());
  EXPECT_EQ(rgTipo->itemIndex(), 1);
  EXPECT_EQ(cbUf->currentText(), "SP");
  EXPECT_EQ(lcbCidade->currentText(), "Campinas");
  EXPECT_EQ(edtNome->maxLength(), 20);
  table.next();
  EXPECT_EQ(edtNome->text(), "Bruno");
  EXPECT_FALSE(chkAtivo->isChecked());
  EXPECT_EQ(rgTipo->itemIndex(), 0);
  EXPECT_EQ(lcbCidade->currentText(), "Porto Alegre");
  EXPECT_EQ(txtValor->text(), "10,00");
  // a value written by code shows at once
  table.edit();
  table.fieldByName("NOME").setAsString("Beto");
  EXPECT_EQ(edtNome->text(), "Beto");
  table.cancel();
  EXPECT_EQ(edtNome->text(), "Bruno");
}

TEST_F(Fixture, FocusedEditShowsTheEditText) {
  focus(edtValor);
  EXPECT_NE(edtValor->text(), "1.234,50");
  EXPECT_EQ(edtValor->text().toStdString(), table.fieldByName("VALOR").editText());
  focus(plain);
  EXPECT_EQ(edtValor->text(), "1.234,50");
}

// The first key puts the dataset into Edit, while the typed text waits in the control, flagged by
// modified(), until Tab moves it into the field.
TEST_F(Fixture, TypingEditsTheDatasetAndTheFieldIsWrittenOnExit) {
  focus(edtNome);
  edtNome->selectAll();
  QTest::keyClicks(edtNome, "Carla");
  EXPECT_EQ(table.state(), db::DatasetState::Edit);
  EXPECT_EQ(str("NOME"), "Ana") << "written on exit, not per keystroke";
  EXPECT_TRUE(edtNome->modified());
  tab();
  EXPECT_EQ(str("NOME"), "Carla");
  EXPECT_FALSE(edtNome->modified());
}

TEST_F(Fixture, UpperCaseEditTurnsTypedLettersToCapitals) {
  edtNome->setCharCase(DbEdit::CharCase::Upper);
  focus(edtNome);
  edtNome->selectAll();
  QTest::keyClicks(edtNome, "sao paulo");
  tab();
  EXPECT_EQ(str("NOME"), "SAO PAULO");
}

// Post has to collect the pending text from the bound control before it saves, or the typed 99,5
// would be lost. The decimal comma is read as 99.5.
TEST_F(Fixture, PostWritesTextStillHeldByAControl) {
  focus(edtValor);
  edtValor->selectAll();
  QTest::keyClicks(edtValor, "99,5");
  table.post();  // the user never left the edit
  EXPECT_DOUBLE_EQ(table.fieldByName("VALOR").asFloat(), 99.5);
  EXPECT_EQ(table.state(), db::DatasetState::Browse);
}

TEST_F(Fixture, ReadOnlyFieldRefusesTyping) {
  table.fieldByName("NOME").setReadOnly(true);
  focus(edtNome);
  QTest::keyClicks(edtNome, "x");
  EXPECT_EQ(edtNome->text(), "Ana");
  EXPECT_EQ(table.state(), db::DatasetState::Browse);
}

// On Tab "abc" cannot become a number: one error is shown, the field keeps 1234.5, and the bad
// text stays in the focused edit for the user to correct.
TEST_F(Fixture, BadTextKeepsTheFocusWithOneErrorAndLosesNothing) {
  ScriptedPrompts p;
  p.expectContaining("abc", mrOk, MsgKind::Error);
  focus(edtValor);
  edtValor->selectAll();
  QTest::keyClicks(edtValor, "abc");
  tab();
  EXPECT_TRUE(edtValor->hasFocus());
  EXPECT_EQ(edtValor->text(), "abc");
  EXPECT_DOUBLE_EQ(table.fieldByName("VALOR").asFloat(), 1234.5);
  EXPECT_EQ(p.messages().size(), 1);
}

// On Tab the text goes into the field, then onExit runs, warns and aborts, and the focus stays.
// With "Xavier" the condition is false, so the second Tab gets through.
TEST_F(Fixture, ExitHandlerThatAbortsKeepsTheFocusAndShowsItsMessageOnce) {
  ScriptedPrompts p;
  p.expect("Atenção! Nome inválido.", mrOk, MsgKind::Warning);
  int exits = 0;
  QWidget* sender = nullptr;
  edtNome->onExit = [&](QWidget* s) {
    ++exits;
    sender = s;
    if (table.fieldByName("NOME").asString() == "X") {
      prompts().warning("Atenção! Nome inválido.");
      silentAbort();
    }
  };
  focus(edtNome);
  edtNome->selectAll();
  QTest::keyClicks(edtNome, "X");
  tab();
  EXPECT_EQ(exits, 1);
  EXPECT_EQ(sender, edtNome);
  EXPECT_TRUE(edtNome->hasFocus());
  EXPECT_EQ(QApplication::focusWidget(), edtNome);
  EXPECT_EQ(p.messages(), QStringList{"Atenção! Nome inválido."});
  EXPECT_EQ(str("NOME"), "X") << "the text went into the field before the handler ran";

  edtNome->selectAll();
  QTest::keyClicks(edtNome, "Xavier");
  tab();
  EXPECT_EQ(exits, 2);
  EXPECT_FALSE(edtNome->hasFocus());
  EXPECT_EQ(str("NOME"), "Xavier");
}

// An abort alone leaves the focus on the control being left. Here the handler has already picked
// memo, and that choice must win.
TEST_F(Fixture, ExitHandlerThatMovesTheFocusItselfKeepsItsChoice) {
  edtNome->onExit = [&](QWidget*) {
    memo->setFocus();  // "focus the other field and abort"
    silentAbort();
  };
  focus(edtNome);
  tab();
  EXPECT_TRUE(memo->hasFocus());
}

// Switching windows takes the focus from the edit though the user has not left it within the form.
// The handler runs just once, at the Tab after the form is active again.
TEST_F(Fixture, ExitHandlerDoesNotRunWhenAnotherWindowTakesTheFocus) {
  int exits = 0;
  edtNome->onExit = [&](QWidget*) { ++exits; };
  focus(edtNome);
  QWidget other;
  other.show();
  QApplication::setActiveWindow(&other);  // like a message box over the form
  EXPECT_FALSE(edtNome->hasFocus());
  EXPECT_EQ(exits, 0);
  QApplication::setActiveWindow(&form);
  EXPECT_TRUE(edtNome->hasFocus());
  tab();
  EXPECT_EQ(exits, 1);
}

// F4 opens the calendar, so the search for it comes afterwards. The clicked signal is emitted by
// hand in place of a mouse click, and the day reaches the field without the control being left.
TEST_F(Fixture, ExitHandlerDoesNotRunForThePopupCalendarAndAPickedDayIsWrittenAtOnce) {
  int exits = 0;
  edtData->onExit = [&](QWidget*) { ++exits; };
  focus(edtData);
  QTest::keyClick(edtData, Qt::Key_F4);
  auto* cal = edtData->findChild<QCalendarWidget*>();
  ASSERT_NE(cal, nullptr);
  EXPECT_EQ(exits, 0);
  emit cal->clicked(QDate(2024, 2, 29));
  EXPECT_EQ(exits, 0);
  EXPECT_EQ(table.fieldByName("DATA").asDateTime(), db::DateTime::fromDate(2024, 2, 29));
  EXPECT_EQ(edtData->text(), "29/02/2024");
}

// Digits alone are enough: 31122023 becomes 31/12/2023. Deleting the text stores null, not some
// zero date.
TEST_F(Fixture, TypedDatesAndBlankDates) {
  focus(edtData);
  edtData->selectAll();
  QTest::keyClicks(edtData, "31122023");
  tab();
  EXPECT_EQ(table.fieldByName("DATA").asDateTime(), db::DateTime::fromDate(2023, 12, 31));
  focus(edtData);
  edtData->selectAll();
  QTest::keyClick(edtData, Qt::Key_Delete);
  tab();
  EXPECT_TRUE(table.fieldByName("DATA").isNull());
}

TEST_F(Fixture, ChoicesAreWrittenAtOnce) {
  chkAtivo->click();
  EXPECT_EQ(table.state(), db::DatasetState::Edit);
  EXPECT_EQ(str("ATIVO"), "N");
  // Button 0 stores its value "1", not its index.
  rgTipo->button(0)->click();
  EXPECT_DOUBLE_EQ(table.fieldByName("TIPO").asFloat(), 1);
  cbUf->setCurrentIndex(2);
  // QComboBox emits activated for a user's choice, not for setCurrentIndex, so the test has to
  // emit it by hand.
  emit cbUf->activated(2);
  EXPECT_EQ(str("UF"), "PR");
  // Index 1 is Porto Alegre; what is stored is its code, 20.
  lcbCidade->setCurrentIndex(1);
  emit lcbCidade->activated(1);
  EXPECT_DOUBLE_EQ(table.fieldByName("CIDADE").asFloat(), 20);
  // None of the choices was posted, so one cancel takes the controls back to Ana's stored values.
  table.cancel();
  EXPECT_TRUE(chkAtivo->isChecked());
  EXPECT_EQ(rgTipo->itemIndex(), 1);
  EXPECT_EQ(lcbCidade->currentText(), "Campinas");
}

// The click toggles the widget before the control can object, so the old state has to be set back;
// the dataset must not enter Edit on the way.
TEST_F(Fixture, ReadOnlyChoiceControlsUndoTheClick) {
  chkAtivo->setReadOnly(true);
  chkAtivo->click();
  EXPECT_TRUE(chkAtivo->isChecked());
  rgTipo->setReadOnly(true);
  rgTipo->button(0)->click();
  EXPECT_EQ(rgTipo->itemIndex(), 1);
  EXPECT_EQ(table.state(), db::DatasetState::Browse);
}

// Tab has to leave the memo and not put a tab character into its text.
TEST_F(Fixture, MemoKeepsItsText) {
  focus(memo);
  QTest::keyClicks(memo, "linha 1");
  EXPECT_EQ(table.state(), db::DatasetState::Edit);
  tab();
  EXPECT_EQ(str("OBS"), "linha 1");
}

// runExitHandler does the exit steps without moving the focus: it writes the pending text, then
// calls onExit, which is off the control during the run and back afterwards. A handler that moves
// the focus thus cannot set itself off again.
TEST_F(Fixture, RunExitHandlerWritesRunsOnceAndKeepsTheFocus) {
  int exits = 0;
  edtNome->onExit = [&](QWidget* s) {
    EXPECT_EQ(s, edtNome);
    EXPECT_EQ(str("NOME"), "Dora");
    EXPECT_FALSE(edtNome->onExit) << "detached while it runs";
    ++exits;
  };
  focus(edtNome);
  edtNome->selectAll();
  QTest::keyClicks(edtNome, "Dora");
  runExitHandler(QApplication::focusWidget());
  EXPECT_EQ(exits, 1);
  EXPECT_TRUE(edtNome->hasFocus());
  EXPECT_TRUE(edtNome->onExit);
  runExitHandler(plain);  // not data-aware: nothing
  EXPECT_EQ(exits, 1);
}

// The first key asks the dataset to edit; when beforeEdit aborts, the dataset stays in Browse and
// the control must put the old text back.
TEST_F(Fixture, BeforeEditThatAbortsUndoesTheKeystroke) {
  table.beforeEdit = [](db::Dataset&) { silentAbort(); };
  focus(edtNome);
  QTest::keyClicks(edtNome, "z");
  EXPECT_EQ(edtNome->text(), "Ana");
  EXPECT_EQ(table.state(), db::DatasetState::Browse);
}

namespace {

// A date field typed as the application's date edits: null shows blank, a typed date goes in on
// leaving (a date-only edit keeps the field's time), emptying clears the field, a day picked in
// the calendar is written at once and then handed to onCalendarPick.
TEST_F(Fixture, ADateTimeEditOnADateField) {
  auto* data = new DbDateTimeEdit(&form);
  form.layout()->addWidget(data);
  data->show();
  data->setDataSource(&ds);
  data->setDataField("DATA");
  table.edit();
  table.fieldByName("DATA").clear();
  EXPECT_TRUE(data->isBlank());
  // Keys go to the inner line edit, while focus and data binding are asked of the outer control.
  QLineEdit* linha = data->findChild<QLineEdit*>();
  ScriptedPrompts semMensagem;
  focus(data);
  QTest::keyClicks(linha, "24122026");
  focus(plain);
  EXPECT_EQ(table.fieldByName("DATA").asDateTime().format("dd/mm/yyyy hh:nn"), "24/12/2026 00:00");
  // Puts a time into the field, so the next typed date can show that it changes the day and leaves
  // 14:30 alone.
  table.fieldByName("DATA").setAsDateTime(db::DateTime::fromParts(2026, 12, 24, 14, 30, 0));
  focus(data);
  // Selecting the text first makes the typed digits replace the old date.
  QTest::keyClick(linha, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(linha, "25122026");
  focus(plain);
  EXPECT_EQ(table.fieldByName("DATA").asDateTime().format("dd/mm/yyyy hh:nn"), "25/12/2026 14:30");
  focus(data);
  QTest::keyClick(linha, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(linha, Qt::Key_Delete);
  EXPECT_TRUE(data->isBlank());
  focus(plain);
  EXPECT_TRUE(table.fieldByName("DATA").isNull());
  // the calendar
  int escolhas = 0;
  data->onCalendarPick = [&](DbDateTimeEdit*) { ++escolhas; };
  focus(data);
  QCalendarWidget* cal = data->calendarWidget();
  ASSERT_NE(cal, nullptr);
  cal->window()->show();  // as the arrow opens it
  emit cal->clicked(QDate(2027, 1, 6));
  EXPECT_EQ(table.fieldByName("DATA").asDateTime().format("dd/mm/yyyy"), "06/01/2027");
  EXPECT_EQ(escolhas, 1);
  table.cancel();
}

}  // namespace
