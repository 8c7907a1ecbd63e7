// Scrolling a DataGrid over 100,000 rows, against reading the same cells from
// the dataset directly; and the grid's memory next to the dataset's. The model
// must not copy rows: dataset_MB grows with the rows, grid_MB is the widget's
// fixed cost, and scrolling every row into view once adds next to nothing
// (scroll_all_rows_KB).
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <QApplication>
#include <QImage>
#include <QScrollBar>
#include <cstdlib>
#include <memory>

#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/ui/DataGrid.h"

using namespace varno;

namespace {

constexpr int kRows = 100000;

// Heap in use, including the large blocks malloc takes straight from mmap.
size_t heapInUse() {
  const struct mallinfo2 m = mallinfo2();
  return m.uordblks + m.hblkhd;
}

struct World {
  db::MemTable table;
  std::unique_ptr<ui::DataSource> source;
  std::unique_ptr<ui::DataGrid> grid;
  QImage canvas;
  size_t datasetBytes = 0;
  size_t gridBytes = 0;    // grid set up and its first page painted
  size_t scrollBytes = 0;  // growth while every row is scrolled into view once

  World() {
    const size_t before = heapInUse();
    table.addField("SEQUENCIAL_PEDIDO", db::FieldType::Float);
    table.addField("NOME_CLIENTE", db::FieldType::String, 60);
    table.addField("VALOR_TOTAL", db::FieldType::Float);
    table.addField("DATA_EMISSAO", db::FieldType::DateTime);
    table.addField("SITUACAO", db::FieldType::String, 1);
    table.fieldByName("VALOR_TOTAL").setDisplayFormat(",0.00");
    table.fieldByName("DATA_EMISSAO").setDisplayFormat("dd/mm/yyyy");
    table.open();
    table.disableControls();
    const db::DateTime day = db::DateTime::fromDate(2024, 1, 1);
    for (int i = 0; i < kRows; ++i) {
      table.append();
      table.field(0).setAsFloat(i + 1);
      table.field(1).setAsString("CLIENTE DE TESTE NUMERO " + std::to_string(i));
      table.field(2).setAsFloat(i * 1.25);
      table.field(3).setAsDateTime(day + (i % 365));
      table.field(4).setAsString(i % 3 ? "A" : "F");
      table.post();
    }
    table.enableControls();
    table.first();
    datasetBytes = heapInUse() - before;

    const size_t beforeGrid = heapInUse();
    source = std::make_unique<ui::DataSource>(&table);
    grid = std::make_unique<ui::DataGrid>();
    grid->resize(1000, 700);
    grid->setFooterVisible(true);
    grid->setDataSource(source.get());
    grid->show();
    QWidget* viewport = grid->view()->viewport();
    canvas = QImage(viewport->size(), QImage::Format_ARGB32_Premultiplied);
    paint();
    gridBytes = heapInUse() - beforeGrid;
    // scroll through every row once, painting each page
    const size_t beforeScroll = heapInUse();
    QScrollBar* bar = grid->view()->verticalScrollBar();
    for (int v = bar->minimum(); v <= bar->maximum(); v += bar->pageStep()) {
      bar->setValue(v);
      paint();
    }
    const size_t afterScroll = heapInUse();
    scrollBytes = afterScroll > beforeScroll ? afterScroll - beforeScroll : 0;
  }
  // Paints the visible page (the offscreen platform has no screen to expose it on).
  void paint() { grid->view()->viewport()->render(&canvas); }
};

// The grid is a widget: it must go before QApplication does (main drops it).
std::unique_ptr<World> g_world;
World& world() {
  if (!g_world) g_world = std::make_unique<World>();
  return *g_world;
}

// One page down, painted.
void BM_GridScrollPage(benchmark::State& state) {
  World& w = world();
  QScrollBar* bar = w.grid->view()->verticalScrollBar();
  int v = 0;
  for (auto _ : state) {
    v += bar->pageStep();
    if (v > bar->maximum()) v = 0;
    bar->setValue(v);
    w.paint();
  }
  state.counters["dataset_MB"] = static_cast<double>(w.datasetBytes) / (1 << 20);
  state.counters["grid_MB"] = static_cast<double>(w.gridBytes) / (1 << 20);
  state.counters["scroll_all_rows_KB"] = static_cast<double>(w.scrollBytes) / 1024;
}
BENCHMARK(BM_GridScrollPage)->Unit(benchmark::kMicrosecond);

// The same cells of one page read from the dataset without a grid.
void BM_DatasetReadPage(benchmark::State& state) {
  World& w = world();
  const int page = w.grid->view()->verticalScrollBar()->pageStep();
  int row = 0;
  for (auto _ : state) {
    for (int r = row; r < row + page && r < kRows; ++r)
      for (db::Field* f : w.table.fields()) benchmark::DoNotOptimize(f->displayTextAt(r));
    row += page;
    if (row >= kRows) row = 0;
  }
}
BENCHMARK(BM_DatasetReadPage)->Unit(benchmark::kMicrosecond);

// The whole footer (count and sum over every row) after a change.
void BM_FooterSum(benchmark::State& state) {
  World& w = world();
  if (w.grid->columnCount() == 5) {
    ui::GridColumn c = w.grid->column(2);
    c.footer = ui::GridColumn::Footer::Sum;
    w.grid->setColumn(2, c);
  }
  for (auto _ : state) {
    w.grid->invalidate();
    benchmark::DoNotOptimize(w.grid->footerText(2));
  }
}
BENCHMARK(BM_FooterSum)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  g_world.reset();
  return 0;
}
