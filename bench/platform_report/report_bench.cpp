// Rows per second of a 1,000-row listing rendered to PDF through the report
// engine, against the same texts drawn straight on a QPdfWriter.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QBuffer>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <cstdlib>

#include "ReportFixture.h"
#include "platform/report/XlsxWriter.h"

using namespace varno::report;
using namespace varno::report::test;

namespace {

constexpr int kRows = 1000;

void BM_ReportPrepare(benchmark::State& state) {
  const MemRowSource rows = inconsistencyRows(kRows);
  const Report report = inconsistencyReport(rows);
  for (auto _ : state) benchmark::DoNotOptimize(report.prepare().pageCount());
  state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_ReportToPdf(benchmark::State& state) {
  const MemRowSource rows = inconsistencyRows(kRows);
  const Report report = inconsistencyReport(rows);
  for (auto _ : state) {
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    report.prepare().writePdf(&out);
    benchmark::DoNotOptimize(out.size());
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}

// The floor: the same six texts a row drawn at fixed places, 48 rows a page.
void BM_RawQPdfWriter(benchmark::State& state) {
  const MemRowSource rows = inconsistencyRows(kRows);
  QFont font("Arial");
  font.setPixelSize(90);
  for (auto _ : state) {
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    QPdfWriter w(&out);
    w.setResolution(720);
    w.setPageSize(QPageSize(QPageSize::A4));
    QPainter p(&w);
    p.setFont(font);
    const double row = 5 * 720 / 25.4;
    for (int r = 0; r < kRows; ++r) {
      if (r > 0 && r % 48 == 0) w.newPage();
      const double y = 800 + (r % 48) * row;
      for (int c = 0; c < 6; ++c) p.drawText(QRectF(300 + c * 900, y, 880, row), Qt::AlignVCenter, rows.text(r, c));
    }
    p.end();
    benchmark::DoNotOptimize(out.size());
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_XlsxExport(benchmark::State& state) {
  const MemRowSource rows = inconsistencyRows(kRows);
  QTemporaryDir dir;
  const QString file = dir.filePath("bench.xlsx");
  for (auto _ : state) {
    const ExportResult r = writeXlsx(file, {{"Relatório", &rows}});
    if (!r.ok()) state.SkipWithError(r.message.toStdString().c_str());
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}

BENCHMARK(BM_ReportPrepare)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReportToPdf)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawQPdfWriter)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XlsxExport)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
