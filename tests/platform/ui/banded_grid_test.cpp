// A banded grid: a fixed left band, captioned bands, footer sums, columns shown and hidden at
// run time, and the per-cell validation that refuses a typed value with a message.
#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>

#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/Form.h"
#include "platform/ui/testing/ScriptedPrompts.h"

using namespace varno;
using namespace varno::ui;

namespace {

struct BandedGrid : ::testing::Test {
  db::MemTable table;
  DataSource ds{&table};
  Form form;
  DataGrid* grid = nullptr;

  void SetUp() override {
    table.addField("PRODUTO", db::FieldType::String, 10);
    table.addField("QUANTIDADE", db::FieldType::Float);
    for (int n = 1; n <= 3; ++n) table.addField("Q" + std::to_string(n), db::FieldType::Float);
    table.open();
    for (auto [p, q] : {std::pair{"A", 1.2}, std::pair{"B", 5.0}}) {
      table.append();
      table.fieldByName("PRODUTO").setAsString(p);
      table.fieldByName("QUANTIDADE").setAsFloat(q);
      table.fieldByName("Q1").setAsFloat(1);
      table.post();
    }
    table.first();
    grid = new DataGrid;
    (new QVBoxLayout(&form))->addWidget(grid);
    grid->setDataSource(&ds);
    for (const char* f : {"PRODUTO", "QUANTIDADE", "Q1", "Q2", "Q3"}) {
      GridColumn c;
      c.fieldName = f;
      c.readOnly = f[0] != 'Q' || f[1] == 'U';
      c.footer = c.readOnly ? GridColumn::Footer::None : GridColumn::Footer::Sum;
      grid->addColumn(c);
    }
    grid->setFrozenColumns(2);
    grid->setBands({{QString(), 0, 2}, {QString::fromUtf8("Distribuição"), 2, 3}});
    grid->setFooterVisible(true);
    // The row's slots may not pass its quantity.
    grid->onValidate = [this](int column, const QString& text) -> std::optional<QString> {
      double total = text.isEmpty() ? 0 : text.toDouble();
      for (int c = 2; c < 5; ++c)
        if (c != column) total += grid->columnField(c)->asFloat();
      if (std::llround(total * 1000) > std::llround(table.fieldByName("QUANTIDADE").asFloat() * 1000))
        return QStringLiteral("excede");
      return std::nullopt;
    };
    form.show();
  }
  bool escreve(int row, int column, const QString& text) {
    auto* m = grid->view()->model();
    return m->setData(m->index(row, column), text, Qt::EditRole);
  }
};

TEST_F(BandedGrid, ValidacaoPorCelulaRecusaSemEscrever) {
  uitest::ScriptedPrompts prompts;
  prompts.expect("excede", mrOk, MsgKind::Error);
  EXPECT_FALSE(escreve(0, 3, "0.201"));  // 1 + 0.201 > 1.2
  EXPECT_TRUE(table.fieldByName("Q2").isNull());
  EXPECT_TRUE(escreve(0, 3, "0.2"));
  EXPECT_DOUBLE_EQ(table.fieldByName("Q2").asFloat(), 0.2);
  EXPECT_TRUE(escreve(0, 2, ""));  // empty counts 0
  prompts.verify();
  table.post();
  EXPECT_DOUBLE_EQ(grid->footerValue(2), 1);  // row B still holds 1 in the first slot
}

TEST_F(BandedGrid, ColunasEscondidasEBandas) {
  auto c = grid->column(4);
  c.visible = false;
  grid->setColumn(4, c);
  c = grid->column(3);
  c.title = QString("503") + QChar(13) + "Gama";
  grid->setColumn(3, c);
  EXPECT_TRUE(grid->view()->isColumnHidden(4));
  EXPECT_FALSE(grid->view()->isColumnHidden(3));
  // the carriage return of a store's caption starts a second line
  EXPECT_EQ(grid->view()->model()->headerData(3, Qt::Horizontal).toString(), "503\nGama");
  EXPECT_FALSE(grid->bandRect(1).isEmpty());
  EXPECT_EQ(grid->frozenColumns(), 2);
  // Hiding every column of a band leaves it without a caption area.
  for (int i : {2, 3}) {
    auto h = grid->column(i);
    h.visible = false;
    grid->setColumn(i, h);
  }
  EXPECT_TRUE(grid->bandRect(1).isEmpty());
}

TEST_F(BandedGrid, ABandsWidthIsSharedOverItsColumnsNoneBelowItsMinimum) {
  for (int i = 0; i < 5; ++i) {
    auto c = grid->column(i);
    c.title = QStringLiteral("X");
    c.width = i == 0 ? 60 : 40;
    c.minWidth = i >= 2 ? 50 : 0;  // the slots' minimum
    grid->setColumn(i, c);
  }
  auto larguraBanda = [this](int band) {
    int w = 0;
    const GridBand& b = grid->bands()[static_cast<size_t>(band)];
    for (int i = b.firstColumn; i < b.firstColumn + b.columnCount; ++i)
      if (!grid->view()->isColumnHidden(i)) w += grid->view()->columnWidth(i);
    return w;
  };
  // Without widths the bands are their columns; the minimum raises a narrower column.
  EXPECT_EQ(larguraBanda(0), 100);
  EXPECT_EQ(grid->view()->columnWidth(2), 50);
  // The left band at 200: its columns keep their ratio (60:40).
  grid->setBands({{QString(), 0, 2, 200}, {QStringLiteral("Distribuição"), 2, 3, 80 * 3}});
  EXPECT_EQ(grid->view()->columnWidth(0), 120);
  EXPECT_EQ(grid->view()->columnWidth(1), 80);
  EXPECT_EQ(larguraBanda(1), 240);
  // A band narrower than its columns' minimums stops at them.
  grid->setBands({{QString(), 0, 2, 200}, {QStringLiteral("Distribuição"), 2, 3, 30 * 3}});
  for (int i : {2, 3, 4}) EXPECT_EQ(grid->view()->columnWidth(i), 50) << i;
}

TEST_F(BandedGrid, AHeaderOfItsOwnHeightWrapsItsCaptions) {
  auto c = grid->column(1);
  c.title = QStringLiteral("Total   Distribuido");
  c.width = 10;
  grid->setColumn(1, c);
  const int umaLinha = grid->view()->columnWidth(1);
  grid->setHeaderHeight(32);
  EXPECT_EQ(grid->headerHeight(), 32);
  EXPECT_EQ(grid->view()->horizontalHeader()->height(), 32);
  ASSERT_TRUE(grid->frozenView());
  EXPECT_EQ(grid->frozenView()->horizontalHeader()->height(), 32) << "the frozen band's titles too";
  EXPECT_TRUE(grid->view()->horizontalHeader()->defaultAlignment() & Qt::TextWordWrap);
  // Wrapped at its spaces, the caption needs only its longest word's room.
  EXPECT_LT(grid->view()->columnWidth(1), umaLinha);
  const QFontMetrics fm = grid->view()->horizontalHeader()->fontMetrics();
  EXPECT_GE(grid->view()->columnWidth(1), fm.horizontalAdvance(QStringLiteral("Distribuido")));
}

}  // namespace
