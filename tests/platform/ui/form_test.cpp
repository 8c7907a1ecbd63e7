/*
 * Exercises the Form base class through real widgets: finding controls by name, routing of keys,
 * the modal life cycle and destruction. Most tests build a TestForm, hook its callbacks and then
 * send keys or clicks. For modal runs a ScriptedModalRunner is created first and given a driver
 * under the form's object name. showModal then calls that driver while the form is up, and the
 * driver has to close the form for the call to return its result cleanly.
 */
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include "platform/ui/Abort.h"
#include "platform/ui/Form.h"
#include "platform/ui/testing/ScriptedPrompts.h"

using namespace varno::ui;
using varno::uitest::ScriptedModalRunner;
using varno::uitest::ScriptedPrompts;

namespace {

// The controls are created in the order Edit1, Edit2, Memo1, Edit3, B_Grava, B_Sair. That is also
// their tab order, which the Enter tests rely on.
class TestForm : public Form {
 public:
  QLineEdit* Edit1;
  QLineEdit* Edit2;
  QPlainTextEdit* Memo1;
  QLineEdit* Edit3;
  QPushButton* B_Grava;
  QPushButton* B_Sair;

  // The name is more than a label: the modal runner picks the driver by it.
  explicit TestForm(const QString& name = "F_Teste") {
    setObjectName(name);
    auto* lay = new QVBoxLayout(this);
    // Returns the pointer with its own type, so one helper serves the edits, the memo and the
    // buttons.
    auto add = [&](auto* w, const char* n) {
      w->setObjectName(n);
      lay->addWidget(w);
      return w;
    };
    Edit1 = add(new QLineEdit, "Edit1");
    Edit2 = add(new QLineEdit, "Edit2");
    Memo1 = add(new QPlainTextEdit, "Memo1");
    Edit3 = add(new QLineEdit, "Edit3");
    B_Grava = add(new QPushButton("&Grava"), "B_Grava");
    B_Sair = add(new QPushButton("&Sair"), "B_Sair");
    connectGuarded(B_Grava, &QPushButton::clicked, this, [this](bool) { setModalResult(mrOk); });
    connectGuarded(B_Sair, &QPushButton::clicked, this, [this](bool) { close(); });
  }
};

// A widget gets the keyboard focus when its window is active, so showing the form is not enough
// for the hasFocus checks.
void showActive(Form& f) {
  f.show();
  QApplication::setActiveWindow(&f);
}

}  // namespace

TEST(Form, FindsControlsByComponentName) {
  TestForm f;
  EXPECT_EQ(f.component<QLineEdit>("Edit2"), f.Edit2);
  // The name exists but belongs to a QLineEdit. A wrong type gives null just as an unknown name
  // does, while componentRef throws.
  EXPECT_EQ(f.component<QPushButton>("Edit2"), nullptr);
  EXPECT_EQ(f.component("Nada"), nullptr);
  EXPECT_THROW(f.componentRef("Nada"), std::logic_error);
}

TEST(Form, EnterKeyByMode) {
  struct Case {
    Form::EnterKey mode;
    bool inMemo;
    const char* expectFocus;
    bool newLineInMemo;
  };
  // With the focus in Memo1, NextControl moves on to Edit3 and adds no line, while the other two
  // modes leave the key to the memo, which breaks the line. From Edit1, both NextControl modes go
  // to Edit2.
  const Case cases[] = {
      {Form::EnterKey::Normal, false, "Edit1", false},
      {Form::EnterKey::NextControl, false, "Edit2", false},
      {Form::EnterKey::NextControlExceptMemo, false, "Edit2", false},
      // the dialog base of the first style leaves memos too
      {Form::EnterKey::NextControl, true, "Edit3", false},
      // the other bases leave Enter to memos
      {Form::EnterKey::NextControlExceptMemo, true, "Memo1", true},
      {Form::EnterKey::Normal, true, "Memo1", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << int(c.mode) << " memo " << c.inMemo);
    TestForm f;
    f.setEnterKey(c.mode);
    showActive(f);
    QWidget* start = c.inMemo ? static_cast<QWidget*>(f.Memo1) : f.Edit1;
    start->setFocus();
    ASSERT_TRUE(start->hasFocus());
    QTest::keyClick(start, Qt::Key_Return);
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    EXPECT_EQ(QApplication::focusWidget()->objectName(), c.expectFocus);
    EXPECT_EQ(f.Memo1->toPlainText().contains('\n'), c.newLineInMemo);
    EXPECT_TRUE(f.isVisible()) << "Enter must never close the form";
  }
}

TEST(Form, EnterOnAFocusedButtonClicksIt) {
  TestForm f;
  // Even in the mode that turns Enter into a focus move, a focused button takes the key as a
  // click.
  f.setEnterKey(Form::EnterKey::NextControl);
  int clicks = 0;
  QObject::connect(f.B_Sair, &QPushButton::clicked, [&] { ++clicks; });
  showActive(f);
  f.B_Sair->setFocus();
  QTest::keyClick(f.B_Sair, Qt::Key_Return);
  EXPECT_EQ(clicks, 1);
}

TEST(Form, EscRunsTheHookAndOtherwiseDoesNotClose) {
  TestForm f;
  showActive(f);
  f.Edit1->setFocus();
  // No hook is set yet, so Escape must leave the form visible. The second press closes it because
  // the hook itself calls close.
  QTest::keyClick(f.Edit1, Qt::Key_Escape);
  EXPECT_TRUE(f.isVisible());

  int esc = 0;
  f.onEscape = [&] {
    ++esc;
    f.close();
  };
  QTest::keyClick(f.Edit1, Qt::Key_Escape);
  EXPECT_EQ(esc, 1);
  EXPECT_FALSE(f.isVisible());
}

TEST(Form, F3GoesToTheHookWithTheFocusedControl) {
  TestForm f;
  QWidget* target = nullptr;
  f.onF3 = [&](QWidget* w) { target = w; };
  showActive(f);
  f.Edit2->setFocus();
  QTest::keyClick(f.Edit2, Qt::Key_F3);
  EXPECT_EQ(target, f.Edit2);
}

TEST(Form, KeyDownHookSeesKeysFirstAndCanSwallowThem) {
  TestForm f;
  // Sets handled for the letter a alone. That key does not reach the edit, so typing abc leaves
  // bc.
  f.onKeyDown = [](QWidget*, QKeyEvent* e, bool& handled) { handled = e->key() == Qt::Key_A; };
  showActive(f);
  f.Edit1->setFocus();
  QTest::keyClicks(f.Edit1, "abc");
  EXPECT_EQ(f.Edit1->text(), "bc");
}

TEST(Form, ModalRunThroughADriver) {
  ScriptedModalRunner runner;
  TestForm f;
  int shows = 0, activations = 0;
  f.onShow = [&] {
    ++shows;
    f.Edit1->setFocus();
  };
  f.onActivate = [&] { ++activations; };
  // Registered with on, so the same driver serves both showings below. A driver given with once
  // would cover a single one.
  runner.on("F_Teste", [&](Form& form) {
    EXPECT_TRUE(f.Edit1->hasFocus());
    QTest::keyClicks(f.Edit1, "Romaneio 12");
    varno::uitest::click(form, "B_Grava");
  });
  EXPECT_EQ(f.showModal(), mrOk);
  EXPECT_FALSE(f.isVisible());
  EXPECT_EQ(f.Edit1->text(), "Romaneio 12");
  EXPECT_EQ(shows, 1);
  EXPECT_EQ(activations, 1);
  // a second showing runs the hooks again
  EXPECT_EQ(f.showModal(), mrOk);
  EXPECT_EQ(shows, 2);
  // Each showing adds one call to onShow and one to onActivate, so two showings give two of each.
  EXPECT_EQ(activations, 2);
  EXPECT_EQ(runner.shown(), QStringList({"F_Teste", "F_Teste"}));
}

TEST(Form, NestedModalFormGivesTheActivationBack) {
  ScriptedModalRunner runner;
  TestForm outer("F_Fora");
  TestForm inner("F_Dentro");
  runner.on("F_Dentro", [](Form& f) { f.setModalResult(mrYes); });
  // The inner form runs inside the outer form's driver, so two modal calls are nested. The runner
  // lists forms as they are shown, which puts F_Fora first.
  runner.on("F_Fora", [&](Form& f) {
    EXPECT_EQ(inner.showModal(), mrYes);
    // This focus change works if the outer window became active again when the inner one closed.
    outer.Edit2->setFocus();
    EXPECT_TRUE(outer.Edit2->hasFocus()) << "the outer form is active again";
    f.setModalResult(mrOk);
  });
  EXPECT_EQ(outer.showModal(), mrOk);
  EXPECT_EQ(runner.shown(), QStringList({"F_Fora", "F_Dentro"}));
}

TEST(Form, CloseWithoutResultGivesCancelAndCloseQueryCanRefuse) {
  ScriptedModalRunner runner;
  TestForm f;
  int queries = 0;
  // The first call compares 1 > 1 and refuses, the second compares 2 > 1 and accepts.
  f.onCloseQuery = [&](bool& can) { can = ++queries > 1; };
  runner.once("F_Teste", [&](Form& form) {
    varno::uitest::click(form, "B_Grava");  // refused: still open, result cleared
    EXPECT_TRUE(form.isVisible());
    // A refused close clears the mrOk set by the button. Were it kept, the later plain close would
    // return mrOk instead of mrCancel.
    EXPECT_EQ(form.modalResult(), mrNone);
    varno::uitest::click(form, "B_Sair");  // accepted, no result given
  });
  EXPECT_EQ(f.showModal(), mrCancel);
  EXPECT_EQ(queries, 2);
}

TEST(Form, CloseActionNoneKeepsTheFormOpen) {
  ScriptedModalRunner runner;
  TestForm f;
  Form::CloseAction next = Form::CloseAction::None;
  // Reads next at each close, so the driver can switch from refusing to accepting while the form
  // is up.
  f.onClose = [&](Form::CloseAction& a) { a = next; };
  runner.once("F_Teste", [&](Form& form) {
    form.setModalResult(mrYes);
    EXPECT_TRUE(form.isVisible());
    next = Form::CloseAction::Hide;
    // The earlier mrYes was set while the close was refused, so the caller receives this later
    // result.
    form.setModalResult(mrNo);
  });
  EXPECT_EQ(f.showModal(), mrNo);
}

TEST(Form, ErrorInShowPropagatesToTheCallerAndNoDriverRuns) {
  ScriptedModalRunner runner;
  TestForm f;
  f.onShow = [] { silentAbort(); };
  // The abort reaches the caller as an exception instead of being swallowed, the form ends up
  // hidden and the runner records no showing.
  EXPECT_THROW(f.showModal(), Abort);
  EXPECT_FALSE(f.isVisible());
  EXPECT_TRUE(runner.shown().isEmpty());
  f.onShow = [] { throw std::runtime_error("sem permissão"); };
  EXPECT_THROW(f.showModal(), std::runtime_error);
}

TEST(Form, ModalRunnerFailsTestsForUndrivenOrUnclosedForms) {
  // The macro demands exactly one non-fatal failure containing the given text. The expectations
  // inside the block must therefore hold: the form is closed and returns mrCancel.
  EXPECT_NONFATAL_FAILURE(
      {
        ScriptedModalRunner runner;
        TestForm f("F_SemDriver");
        EXPECT_EQ(f.showModal(), mrCancel);
        EXPECT_FALSE(f.isVisible());
      },
      "modal form without a driver: F_SemDriver");
  EXPECT_NONFATAL_FAILURE(
      {
        ScriptedModalRunner runner;
        runner.on("F_Teste", [](Form&) {});
        TestForm f;
        EXPECT_EQ(f.showModal(), mrCancel);
        EXPECT_FALSE(f.isVisible());
      },
      "driver left form F_Teste open");
  // The failure is raised for a driver given with once whose form was not shown before the runner
  // went away.
  EXPECT_NONFATAL_FAILURE(
      {
        ScriptedModalRunner runner;
        runner.once("F_Outro", [](Form&) {});
      },
      "never used");
}

TEST(Form, OnDestroyRunsOnce) {
  int n = 0;
  {
    TestForm f;
    f.onDestroy = [&] { ++n; };
    // Runs the hook early by hand. The form's destruction at the end of the block must not run it
    // again.
    f.runDestroy();
  }
  EXPECT_EQ(n, 1);
}

// A form freed while shown, with the focus in one of its fields: the focus leaves as the form
// goes, and no handler of the form runs on what is already destroyed.
TEST(Form, AFormFreedWhileShownRunsNoHandlerOfItsFields) {
  int depoisDoFim = 0;
  struct Tela : Form {
    QLineEdit* data;
    std::vector<int> recargas;  // gone before the base's destructor runs
    // Refers to a counter outside the form, so it can still be read after the form is gone.
    int& contador;
    explicit Tela(int& c) : contador(c) {
      auto* l = new QVBoxLayout(this);
      data = new QLineEdit(this);
      l->addWidget(data);
      l->addWidget(new QLineEdit(this));
      // Qt emits editingFinished when a line edit loses the focus, which also happens while the
      // form is being torn down. By then recargas is destroyed, and push_back would touch a dead
      // vector.
      connect(data, &QLineEdit::editingFinished, this, [this] {
        recargas.push_back(1);
        ++contador;
      });
    }
    // Called in the derived destructor, while the members still exist. Leaving it to the base
    // would be too late for them.
    ~Tela() override { runDestroy(); }
  };
  {
    Tela t(depoisDoFim);
    t.show();
    QApplication::setActiveWindow(&t);
    t.data->setFocus();
    ASSERT_TRUE(t.data->hasFocus());
    QTest::keyClicks(t.data, "18");
  }
  EXPECT_EQ(depoisDoFim, 0);
}
