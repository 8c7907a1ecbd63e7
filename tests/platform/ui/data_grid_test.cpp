// The data grid over an in-memory dataset.
#include <gtest/gtest.h>

#include <optional>

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/Form.h"

using namespace varno;
using namespace varno::ui;

namespace {

// Builds a four-field, three-row table in memory, shows it through a grid on a live form and
// checks what the grid displays and what it writes back. Values travel from the table through the
// data source to the grid's model, which the tests read directly; edits, clicks and keys travel
// the other way and are judged by the table's state and record number. Tests that call
// useColumns() replace the field-per-column layout, so column numbers mean different fields in the
// two setups. Model rows count from 0 while record numbers count from 1.
struct GridFixture : ::testing::Test {
  // Declaration order matters: ds takes the table's address, and members are destroyed in reverse,
  // so the form and the grid it owns go before the source and the table.
  db::MemTable table;
  DataSource ds{&table};
  Form form;
  DataGrid* grid;
  QLineEdit* after;

  void SetUp() override {
    // Field order fixes the column numbers when no columns are defined: here SELECIONA is 0 and
    // VALOR is 3.
    table.addField("SELECIONA", db::FieldType::Float);
    table.addField("CODIGO", db::FieldType::Float);
    table.addField("NOME", db::FieldType::String, 30);
    table.addField("VALOR", db::FieldType::Float);
    table.fieldByName("VALOR").setDisplayFormat(",0.00");
    table.open();
    const std::tuple<int, const char*, double> rows[] = {{1, "Ana", 1000.5}, {2, "Bruno", 20}, {3, "Carla", 0.25}};
    for (auto [c, n, v] : rows) {
      table.append();
      table.fieldByName("SELECIONA").setAsFloat(0);
      table.fieldByName("CODIGO").setAsFloat(c);
      table.fieldByName("NOME").setAsString(n);
      table.fieldByName("VALOR").setAsFloat(v);
      table.post();
    }
    // Tests that do not position the cursor themselves count on starting at record 1, view row 0.
    table.first();
    // Enter on the form goes to the next control; the Enter test needs this to reach Edit1 once
    // the grid stops using the key.
    form.setEnterKey(Form::EnterKey::NextControlExceptMemo);
    auto* lay = new QVBoxLayout(&form);
    grid = new DataGrid;
    grid->setObjectName("Grid1");
    lay->addWidget(grid);
    after = new QLineEdit;
    after->setObjectName("Edit1");
    lay->addWidget(after);
    grid->setDataSource(&ds);
    form.show();
    // The focus checks and the lookup of the cell editor through focusWidget() need a shown,
    // active window.
    QApplication::setActiveWindow(&form);
  }

  QAbstractItemModel* model() { return grid->view()->model(); }
  QString cell(int r, int c) { return model()->index(r, c).data().toString(); }

  // Defines view columns 0 check box, 1 Nome, 2 CODIGO and 3 Valor. CODIGO is hidden but keeps its
  // index, so Valor stays 3 and column stepping has a gap to jump over.
  void useColumns() {
    GridColumn sel;
    sel.fieldName = "SELECIONA";
    sel.checkBox = true;
    sel.title = " ";
    grid->addColumn(sel);
    GridColumn nome;
    nome.fieldName = "NOME";
    nome.title = "Nome";
    nome.footer = GridColumn::Footer::Count;
    grid->addColumn(nome);
    GridColumn cod;
    cod.fieldName = "CODIGO";
    cod.visible = false;
    grid->addColumn(cod);
    GridColumn valor;
    valor.fieldName = "VALOR";
    valor.title = "Valor";
    valor.readOnly = true;
    valor.footer = GridColumn::Footer::Sum;
    grid->addColumn(valor);
  }
};

}  // namespace

TEST_F(GridFixture, WithoutColumnsShowsEveryVisibleField) {
  table.fieldByName("SELECIONA").setVisible(false);
  // SetUp already bound the grid, so the dataset is detached and attached again after the
  // visibility change. The grid is also bound while the source has no dataset, and must pick up
  // its columns when one arrives.
  ds.setDataset(nullptr);
  grid->setDataSource(&ds);
  ds.setDataset(&table);
  ASSERT_EQ(grid->columnCount(), 3);
  EXPECT_EQ(model()->headerData(0, Qt::Horizontal).toString(), "CODIGO");
  EXPECT_EQ(model()->rowCount(), 3);
  // With SELECIONA hidden the columns close up: CODIGO 0, NOME 1, VALOR 2. The value 1000.5 comes
  // out with a dot for thousands and a comma for decimals.
  EXPECT_EQ(cell(0, 2), "1.000,50");
  EXPECT_EQ(cell(1, 1), "Bruno");
}

TEST_F(GridFixture, CellsAreReadFromTheDatasetAsTheyAre) {
  useColumns();
  EXPECT_EQ(cell(2, 3), "0,25");
  // Puts the cursor on view row 2, the row read below, so that its unposted value is the one the
  // cell has to show.
  table.last();
  table.edit();
  table.fieldByName("VALOR").setAsFloat(7);
  EXPECT_EQ(cell(2, 3), "7,00") << "the edit buffer of the current row";
  table.post();
  EXPECT_EQ(cell(2, 3), "7,00");
  // The mask leaves only the horizontal flag, so a vertical alignment combined with it does not
  // matter.
  EXPECT_EQ(model()->index(0, 3).data(Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignRight, Qt::AlignRight);
}

TEST_F(GridFixture, ColumnsHaveTitlesVisibilityAndReadOnly) {
  useColumns();
  EXPECT_EQ(model()->headerData(1, Qt::Horizontal).toString(), "Nome");
  EXPECT_TRUE(grid->view()->isColumnHidden(2));
  EXPECT_FALSE(model()->flags(model()->index(0, 3)) & Qt::ItemIsEditable);
  EXPECT_TRUE(model()->flags(model()->index(0, 1)) & Qt::ItemIsEditable);
  // The grid's own read-only setting overrides the columns: Nome loses editing and the check box
  // can no longer be toggled.
  grid->setReadOnly(true);
  EXPECT_FALSE(model()->flags(model()->index(0, 1)) & Qt::ItemIsEditable);
  EXPECT_FALSE(model()->flags(model()->index(0, 0)) & Qt::ItemIsUserCheckable);
}

TEST_F(GridFixture, CheckColumnWritesAndPostsAtOnce) {
  useColumns();
  // Cached updates keep a posted change pending, which lets updatesPending() prove that the tick
  // reached the table as a change.
  table.setCachedUpdates(true);
  EXPECT_EQ(model()->index(1, 0).data(Qt::CheckStateRole).toInt(), Qt::Unchecked);
  // The cursor is still on record 1. Ticking view row 1 has to move it to record 2, write 1 to the
  // field and post, which is why the state is Browse again afterwards.
  ASSERT_TRUE(model()->setData(model()->index(1, 0), Qt::Checked, Qt::CheckStateRole));
  EXPECT_EQ(table.state(), db::DatasetState::Browse);
  EXPECT_EQ(table.recNo(), 2);
  EXPECT_DOUBLE_EQ(table.fieldByName("SELECIONA").asFloat(), 1);
  EXPECT_TRUE(table.updatesPending());
  EXPECT_EQ(model()->index(1, 0).data(Qt::CheckStateRole).toInt(), Qt::Checked);
  EXPECT_EQ(grid->view()->currentIndex().row(), 1);
}

TEST_F(GridFixture, EditingACellWritesTheField) {
  useColumns();
  ASSERT_TRUE(model()->setData(model()->index(2, 1), "Clara", Qt::EditRole));
  EXPECT_EQ(table.recNo(), 3);
  // Unlike a tick in the check column, a text edit moves the cursor and writes the field but
  // leaves the record in Edit, unposted.
  EXPECT_EQ(table.state(), db::DatasetState::Edit);
  EXPECT_EQ(table.fieldByName("NOME").asString(), "Clara");
}

TEST_F(GridFixture, CurrentRowFollowsTheCursorBothWays) {
  useColumns();
  table.last();
  EXPECT_EQ(grid->view()->currentIndex().row(), 2);
  grid->view()->setCurrentIndex(model()->index(0, 1));
  EXPECT_EQ(table.recNo(), 1);
  // a row left in edit state is posted when the grid moves on
  table.edit();
  table.fieldByName("NOME").setAsString("Ana Maria");
  grid->view()->setCurrentIndex(model()->index(1, 1));
  EXPECT_EQ(table.recNo(), 2);
  // Going back to record 1 reads the name from the stored row, which shows that the move posted
  // the edit instead of dropping it.
  table.first();
  EXPECT_EQ(table.fieldByName("NOME").asString(), "Ana Maria");
}

TEST_F(GridFixture, EnterMovesToTheNextVisibleColumnAndWraps) {
  useColumns();  // visible: 0 (check), 1 (Nome), 3 (Valor)
  grid->view()->setFocus();
  grid->setCurrentColumn(1);
  // From column 1 the step skips hidden column 2 and lands on 3; the next one wraps to 0 and stays
  // on the same row.
  QTest::keyClick(grid->view(), Qt::Key_Return);
  EXPECT_EQ(grid->currentColumn(), 3);
  QTest::keyClick(grid->view(), Qt::Key_Return);
  EXPECT_EQ(grid->currentColumn(), 0) << "from the last column back to the first";
  EXPECT_TRUE(grid->view()->hasFocus());
  EXPECT_EQ(grid->view()->currentIndex().row(), 0);

  grid->setEnterMovesColumn(false);
  QTest::keyClick(grid->view(), Qt::Key_Return);
  EXPECT_TRUE(after->hasFocus()) << "Enter leaves a grid that does not step columns";
}

TEST_F(GridFixture, EnterInACellEditorWritesTheFieldAndMovesOn) {
  useColumns();
  grid->view()->setFocus();
  const QModelIndex nome = model()->index(1, 1);
  grid->view()->setCurrentIndex(nome);
  grid->view()->edit(nome);
  // The open editor is found as the widget holding the focus; the cast gives null if that is not a
  // line edit, and the assertion then stops the test before the pointer is used.
  auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
  ASSERT_NE(editor, nullptr);
  // Selecting everything makes the typed text replace "Bruno" instead of being added to it.
  editor->selectAll();
  QTest::keyClicks(editor, "Bia");
  // One Enter does two things: it commits the text to the field and steps from column 1 past the
  // hidden one to 3, with the focus back on the view.
  QTest::keyClick(editor, Qt::Key_Return);
  EXPECT_EQ(table.recNo(), 2);
  EXPECT_EQ(table.fieldByName("NOME").asString(), "Bia");
  EXPECT_EQ(grid->currentColumn(), 3);
  EXPECT_TRUE(grid->view()->hasFocus());
}

// A text computed by the screen replaces a cell's field text in the grid only: the field, the
// editor's text and the footer keep the dataset's value.
TEST_F(GridFixture, DisplayTextCallbackReplacesOnlyTheCellsItAnswers) {
  useColumns();
  EXPECT_EQ(cell(1, 3), "20,00");
  // An empty optional means "use the field's own text", so only the cell at row 1, column 3 is
  // answered.
  grid->onDisplayText = [](int row, int col) -> std::optional<QString> {
    if (row == 1 && col == 3) return QStringLiteral("19,5000");
    return std::nullopt;
  };
  grid->invalidate();
  EXPECT_EQ(cell(1, 3), "19,5000");
  EXPECT_EQ(grid->displayText(1, 3), "19,5000");
  EXPECT_EQ(cell(0, 3), "1.000,50");
  EXPECT_EQ(cell(1, 1), "Bruno");
  EXPECT_DOUBLE_EQ(table.fieldByName("VALOR").asFloatAt(1), 20);
  EXPECT_FALSE(table.isEditing());
  // 1000.5 + 20 + 0.25 = 1020.75: the sum uses the stored 20, since the displayed 19.5 would give
  // 1020.25.
  EXPECT_DOUBLE_EQ(grid->footerValue(3), 1020.75);
  grid->onDisplayText = nullptr;
  EXPECT_EQ(cell(1, 3), "20,00");
}

TEST_F(GridFixture, RowAndCellColours) {
  // Before any callback the rows alternate: row 0 is white and row 1 takes the even-row shade.
  useColumns();
  EXPECT_EQ(grid->cellStyle(0, 1).background, QColor(Qt::white));
  EXPECT_EQ(grid->cellStyle(1, 1).background, QColor(0xF1, 0xF0, 0xED));
  EXPECT_EQ(grid->cellStyle(0, 1).text, QColor(Qt::black));
  db::Field& valor = table.fieldByName("VALOR");
  // The callback gets a row that need not be the cursor's, so it reads the value with
  // asFloatAt(row). Only row 0 passes: 1000.5 is above 100, while 20 and 0.25 are not.
  grid->onRowStyle = [&](int row, CellStyle& s) {
    if (valor.asFloatAt(row) > 100) s.text = Qt::red;
  };
  grid->onCellStyle = [&](int row, int col, CellStyle& s) {
    if (row == 2 && col == 3) {
      s.background = Qt::yellow;
      s.bold = true;
    }
  };
  grid->invalidate();
  EXPECT_EQ(model()->index(0, 1).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
  EXPECT_EQ(model()->index(1, 1).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::black));
  EXPECT_EQ(model()->index(2, 3).data(Qt::BackgroundRole).value<QColor>(), QColor(Qt::yellow));
  EXPECT_TRUE(model()->index(2, 3).data(Qt::FontRole).value<QFont>().bold());
  // The yellow belongs to one cell; its neighbour in row 2 keeps the alternating white.
  EXPECT_EQ(model()->index(2, 1).data(Qt::BackgroundRole).value<QColor>(), QColor(Qt::white));
}

TEST_F(GridFixture, TitleClickCallsTheScreenWhichSetsTheMarker) {
  useColumns();
  std::vector<int> clicks;
  // The grid only reports the click. The marker changes solely because this callback sets it, and
  // it does so for column 1 alone.
  grid->onTitleClick = [&](int col) {
    clicks.push_back(col);
    if (col == 1) grid->setSortMarker(1, Qt::AscendingOrder);
  };
  QHeaderView* h = grid->view()->horizontalHeader();
  const auto clickTitle = [&](int col) {
    // The section position is relative to the header's viewport, so the click goes there, 5 pixels
    // inside the title.
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(h->sectionViewportPosition(col) + 5, 5));
  };
  clickTitle(3);
  // The click on column 3 was reported but set no marker, so the sort column is still -1, meaning
  // none.
  EXPECT_EQ(grid->sortColumn(), -1);
  EXPECT_FALSE(h->isSortIndicatorShown());
  clickTitle(1);
  clickTitle(1);  // the screen decided "ascending" again: the header must not flip it
  EXPECT_EQ(clicks, (std::vector<int>{3, 1, 1}));
  EXPECT_TRUE(h->isSortIndicatorShown());
  EXPECT_EQ(h->sortIndicatorSection(), 1);
  EXPECT_EQ(h->sortIndicatorOrder(), Qt::AscendingOrder);
}

TEST_F(GridFixture, FooterCountAndSum) {
  useColumns();
  grid->setFooterVisible(true);
  EXPECT_EQ(grid->footerText(1), "3");
  EXPECT_EQ(grid->footerText(3), "1.020,75");
  // A column defined without a footer kind yields an empty text, not a zero.
  EXPECT_EQ(grid->footerText(0), "");
  // The new row has only VALOR set, yet the count on Nome rises from 3 to 4: it counts rows, not
  // filled names. The sum goes from 1020.75 to 1021.75.
  table.append();
  table.fieldByName("VALOR").setAsFloat(1);
  table.post();
  EXPECT_EQ(grid->footerText(1), "4");
  EXPECT_EQ(grid->footerText(3), "1.021,75");
  // c is a copy, so the new format takes effect only through setColumn(). It changes the decimals
  // shown from two to three, not the sum.
  GridColumn c = grid->column(3);
  c.footerFormat = "#,##0.000";
  grid->setColumn(3, c);
  EXPECT_EQ(grid->footerText(3), "1.021,750");
}

TEST(GridStyleSheets, TheTwoSheetsAndTheirColours) {
  const GridStyleSheet& d = gridStyleSheet("Default");
  const GridStyleSheet& d2 = gridStyleSheet("Default2");
  // The two sheets agree on everything in this loop; of what is checked here, only the band header
  // tells them apart.
  for (const GridStyleSheet* s : {&d, &d2}) {
    EXPECT_EQ(s->caption, "Windows Standard");
    EXPECT_EQ(s->contentEven.background, QColor("#F1F0ED"));
    EXPECT_EQ(s->footer.background, QColor("#D4D0C8"));
    EXPECT_EQ(s->group.text, QColor("#D4D0C8"));
    EXPECT_EQ(s->groupByBox.background, QColor("#3A6EA5"));
    EXPECT_EQ(s->header.background, QColor("#DEDEBC"));
    EXPECT_EQ(s->selection.background, QColor("#0A246A"));
    EXPECT_EQ(s->selection.text, QColor(Qt::white));
    EXPECT_EQ(s->preview.text, QColor("#0A246A"));
    EXPECT_EQ(s->content.font.family(), "Verdana");
    EXPECT_EQ(s->content.font.pointSize(), 8);
  }
  EXPECT_FALSE(d.bandHeader.background.isValid());
  EXPECT_EQ(d2.bandHeader.background, QColor("#D4D0C8"));
  EXPECT_EQ(d2.bandHeader.font.family(), "Tahoma");
  EXPECT_EQ(d2.bandHeader.font.pointSize(), 10);
  EXPECT_THROW(gridStyleSheet("Default3"), std::invalid_argument);

  DataGrid grid;
  grid.setStyleSheetName("Default2");
  // Comparing addresses requires gridStyleSheet() to return the same object for a name on each
  // call, not a fresh copy.
  EXPECT_EQ(&grid.gridStyle(), &d2);
  // The inactive colour group is checked so that the selection keeps its colour when the grid
  // loses the focus.
  EXPECT_EQ(grid.view()->palette().color(QPalette::Inactive, QPalette::Highlight), QColor("#0A246A"));
}

TEST_F(GridFixture, BandsSpanTheirColumns) {
  grid->setStyleSheetName("Default2");
  // Each band is a title, a first column and a number of columns, so "Valores" covers columns 2
  // and 3. No columns are defined here, so all four fields are shown.
  grid->setBands({{"Pedido", 0, 2}, {"Valores", 2, 2}});
  grid->resize(600, 300);
  // Lets the pending resize and layout events run before any geometry is measured.
  QApplication::processEvents();
  const QRect a = grid->bandRect(0), b = grid->bandRect(1);
  ASSERT_FALSE(a.isEmpty());
  EXPECT_EQ(a.width(), grid->view()->columnWidth(0) + grid->view()->columnWidth(1));
  EXPECT_EQ(b.left(), a.left() + a.width());
  EXPECT_EQ(b.width(), grid->view()->columnWidth(2) + grid->view()->columnWidth(3));
  EXPECT_LT(a.bottom(), grid->view()->geometry().top() + 1) << "the band row sits above the titles";
  // A hidden column adds nothing to its band, which shrinks to the width of column 1.
  grid->view()->setColumnHidden(0, true);
  EXPECT_EQ(grid->bandRect(0).width(), grid->view()->columnWidth(1));
  grid->setBands({});
  EXPECT_TRUE(grid->bandRect(0).isEmpty());
}

TEST_F(GridFixture, FrozenColumnsStayWhenTheGridScrollsSideways) {
  useColumns();  // visible: 0 (check), 1 (Nome), 3 (Valor)
  GridColumn wide;
  wide.fieldName = "NOME";
  // At 900 pixels in a grid resized to 400, this column guarantees that there is something to
  // scroll sideways.
  wide.width = 900;
  wide.title = "Longo";
  grid->addColumn(wide);  // column 4
  grid->resize(400, 300);
  grid->setFrozenColumns(2);
  QApplication::processEvents();
  QTableView* frozen = grid->frozenView();
  ASSERT_NE(frozen, nullptr);
  // Sharing one selection model keeps the current cell the same in the frozen view and the main
  // one.
  EXPECT_EQ(frozen->selectionModel(), grid->view()->selectionModel());
  EXPECT_FALSE(frozen->isColumnHidden(0));
  EXPECT_FALSE(frozen->isColumnHidden(1));
  EXPECT_TRUE(frozen->isColumnHidden(3));
  const int frozenWidth = grid->view()->columnWidth(0) + grid->view()->columnWidth(1);
  EXPECT_EQ(frozen->width(), frozenWidth);
  const QRect nomeBefore = grid->columnSpan(1);
  grid->view()->horizontalScrollBar()->setValue(grid->view()->horizontalScrollBar()->maximum());
  EXPECT_EQ(grid->columnSpan(1), nomeBefore) << "a frozen column does not move";
  // Two outcomes are fine for column 3: scrolled out of sight, giving an empty span, or starting
  // no further left than the right edge of Nome.
  EXPECT_TRUE(grid->columnSpan(3).isEmpty() || grid->columnSpan(3).left() >= nomeBefore.right())
      << "scrolled columns pass under the frozen ones";
  // selecting a scrolled column brings it out from under the frozen ones
  grid->view()->horizontalScrollBar()->setValue(grid->view()->horizontalScrollBar()->maximum());
  grid->setCurrentColumn(3);
  grid->view()->scrollTo(grid->view()->currentIndex());
  // The main view extends beneath the frozen one, so being inside its viewport is not enough: the
  // cell must start at or after the frozen width.
  EXPECT_GE(grid->view()->visualRect(grid->view()->currentIndex()).left(), frozenWidth);
  // Zero frozen columns removes the second view altogether, so a pointer obtained earlier must not
  // be used after this.
  grid->setFrozenColumns(0);
  EXPECT_EQ(grid->frozenView(), nullptr);
}

namespace {

// The new-item row: shown with its text, a click appends a line at its first visible column; a
// read-only grid takes none; a screen's own action replaces the default.
TEST_F(GridFixture, TheNewItemRowAppendsALineAtItsFirstColumn) {
  useColumns();
  // The button exists from the start and stays hidden until it is given a text.
  auto* linha = grid->findChild<QPushButton*>(QStringLiteral("newItemRow"));
  ASSERT_NE(linha, nullptr);
  EXPECT_FALSE(linha->isVisible());
  grid->setNewItemRowText(QStringLiteral("Clique aqui para incluir um novo registro"));
  EXPECT_TRUE(linha->isVisible());
  EXPECT_EQ(grid->newItemRowText(), "Clique aqui para incluir um novo registro");
  // Starts away from the first column, so that ending on column 0 can only come from the click.
  grid->setCurrentColumn(3);
  QTest::mouseClick(linha, Qt::LeftButton);
  EXPECT_EQ(table.state(), db::DatasetState::Insert);
  // The line being inserted already counts, 3 + 1 = 4, before any post.
  EXPECT_EQ(table.recordCount(), 4);
  EXPECT_EQ(grid->currentColumn(), 0);
  EXPECT_TRUE(grid->view()->hasFocus());
  // Drops the inserted line so that the read-only check starts from Browse; otherwise the leftover
  // Insert state would hide the result.
  table.cancel();
  grid->setReadOnly(true);
  QTest::mouseClick(linha, Qt::LeftButton);
  EXPECT_EQ(table.state(), db::DatasetState::Browse);
  int vezes = 0;
  // The grid is still read-only here: the screen's own action runs all the same, as only the
  // default append is held back.
  grid->onNewItemRow = [&] { ++vezes; };
  QTest::mouseClick(linha, Qt::LeftButton);
  EXPECT_EQ(vezes, 1);
  // An empty text hides the row again.
  grid->setNewItemRowText(QString());
  EXPECT_FALSE(linha->isVisible());
}

}  // namespace
