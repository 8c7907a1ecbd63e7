// Keyboard rules of the dialog bases: Enter as Tab (memos and data grids), Esc.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <functional>
#include <memory>

#include "forms/C_Filter.h"
#include "forms/C_Form.h"
#include "forms/C_Form5.h"
#include "forms/C_Global_Form.h"
#include "platform/db/MemTable.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DataSource.h"

using namespace varno;
using namespace varno::forms;

namespace {

// One dialog base and the keyboard behaviour expected of it. make returns a new form that the
// fixture takes over and deletes; layout gives the place where the test controls go.
struct DialogCase {
  const char* name;
  std::function<ui::Form*()> make;
  std::function<QVBoxLayout*(ui::Form*)> layout;
  bool enterMoves;      // Enter goes to the next control
  bool memoKeepsEnter;  // Enter in a memo is a new line
  bool escCloses;
};

template <class F>
DialogCase dialogCase(const char* name, bool enterMoves, bool memoKeeps, bool escCloses) {
  // Both lambdas are made for the same F, so the cast holds only for a form that this case's own
  // make created.
  return {name, [] { return new F; }, [](ui::Form* f) { return static_cast<F*>(f)->formLayout(); }, enterMoves,
          memoKeeps, escCloses};
}

class DialogKeys : public ::testing::TestWithParam<DialogCase> {
 protected:
  // Qt's default tab order follows creation, so the controls are made in the order the tests step
  // through: edit1, memo, edit2, grid.
  void SetUp() override {
    table.addField("A", db::FieldType::String, 10);
    table.addField("B", db::FieldType::String, 10);
    table.addField("C", db::FieldType::String, 10);
    table.open();
    table.append();
    table.fieldByName("A").setAsString("a");
    table.post();
    ds.setDataset(&table);

    form.reset(GetParam().make());
    QVBoxLayout* lay = GetParam().layout(form.get());
    edit1 = new QLineEdit(form.get());
    memo = new QPlainTextEdit(form.get());
    edit2 = new QLineEdit(form.get());
    grid = new ui::DataGrid(form.get());
    grid->setDataSource(&ds);
    for (QWidget* w : {static_cast<QWidget*>(edit1), static_cast<QWidget*>(memo), static_cast<QWidget*>(edit2),
                       static_cast<QWidget*>(grid)})
      lay->addWidget(w);
    form->show();
    // A widget reports hasFocus() only in the active window, and the focus checks depend on it.
    QApplication::setActiveWindow(form.get());
  }
  // The assertion leaves only this helper; the calling test goes on after a failure.
  void focus(QWidget* w) {
    w->setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(w->hasFocus());
  }
  // Looks up the focused control at each call, so repeated calls follow the focus as it moves.
  void enter() { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); }

  // The table and its data source are declared before the form, so the form and its grid are
  // destroyed while both still exist. The control pointers below belong to the form.
  db::MemTable table;
  ui::DataSource ds;
  std::unique_ptr<ui::Form> form;
  QLineEdit* edit1 = nullptr;
  QPlainTextEdit* memo = nullptr;
  QLineEdit* edit2 = nullptr;
  ui::DataGrid* grid = nullptr;
};

TEST_P(DialogKeys, EnterMovesOnExceptWhereTheDialogSaysOtherwise) {
  const DialogCase& c = GetParam();
  focus(edit1);
  enter();
  EXPECT_EQ(QApplication::focusWidget() == memo, c.enterMoves);

  // The focus is set again because in a dialog where Enter does not move it is still on edit1.
  focus(memo);
  enter();
  if (c.memoKeepsEnter) {
    EXPECT_TRUE(memo->hasFocus());
    EXPECT_EQ(memo->toPlainText(), "\n");
  } else {
    EXPECT_TRUE(edit2->hasFocus());
    EXPECT_EQ(memo->toPlainText(), "");
  }
}

// The table has three columns: from column 1 Enter goes to 2, then wraps to 0 without leaving row
// 1 or the grid.
TEST_P(DialogKeys, EnterInTheGridStepsThroughTheColumnsAndWraps) {
  if (!GetParam().enterMoves) GTEST_SKIP() << "Enter is the control's own here";
  focus(grid->view());
  grid->setCurrentColumn(1);
  enter();
  EXPECT_EQ(grid->currentColumn(), 2);
  enter();
  EXPECT_EQ(grid->currentColumn(), 0);  // same row, first column
  EXPECT_TRUE(grid->view()->hasFocus());
  EXPECT_EQ(table.recNo(), 1);
}

// Single and Single5 must close on Esc, Filter and Global must stay open.
TEST_P(DialogKeys, EscClosesOnlyTheDialogsWithAnExitItem) {
  focus(edit1);
  QTest::keyClick(edit1, Qt::Key_Escape);
  EXPECT_EQ(!form->isVisible(), GetParam().escCloses);
}

// The three flags are enterMoves, memoKeepsEnter and escCloses. The name becomes part of the
// test's name, so it must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(Bases, DialogKeys,
                         ::testing::Values(dialogCase<TF_Single_Form>("Single", true, false, true),
                                           dialogCase<TF_Single_Form5>("Single5", true, true, true),
                                           dialogCase<TFilter>("Filter", true, true, false),
                                           dialogCase<TF_Global_Form>("Global", false, true, false)),
                         [](const auto& info) { return std::string(info.param.name); });

// The two Single bases carry texts in different languages, and each is compared exactly as it
// stands.
TEST(DialogForms, ComponentsAndTexts) {
  TF_Single_Form f;
  EXPECT_EQ(f.windowTitle(), "<Inserir um Título>");
  EXPECT_EQ(f.B_Sair->text(), "&Sair");
  EXPECT_EQ(f.B_Sair->toolTip(), "Cerra la pantalla");
  EXPECT_EQ(f.Sair1->text(), "&Salir");
  EXPECT_EQ(f.component<QWidget>("Panel_ToolBar")->height(), 37);
  TF_Single_Form5 f5;
  EXPECT_EQ(f5.B_Sair->toolTip(), "Fechar a tela");
  EXPECT_EQ(f5.Sair1->text(), "&Sair");
  TFilter filter;
  EXPECT_EQ(filter.windowTitle(), "Filter");
  EXPECT_EQ(filter.B_OK->text(), "&OK");
  EXPECT_EQ(filter.B_Cancela->text(), "&Cancela");
}

TEST(DialogForms, FilterButtonsCloseWithTheResultTheDerivedFormSet) {
  TFilter filter;
  filter.show();
  // With no result set, OK still has to close the form.
  filter.setModalResult(ui::mrNone);
  filter.B_OK->click();
  EXPECT_FALSE(filter.isVisible());
}

}  // namespace
