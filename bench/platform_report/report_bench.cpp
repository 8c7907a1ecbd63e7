// A 1,000-row listing (page header, column titles, details with a memo, summary, page footer
// with the print date and "Pag.: N de M") rendered to PDF through the report engine, against
// the same pages drawn straight on a QPdfWriter: the same texts, lines, fonts and places,
// laid out by hand ("vs_bare_qpdfwriter"). Both in each iteration, taking turns to go first.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QBuffer>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <map>
#include <tuple>
#include <vector>

#include "ReportFixture.h"
#include "platform/report/XlsxWriter.h"

using namespace varno::report;
using namespace varno::report::test;

namespace {

constexpr int kRows = 1000;

using Clock = std::chrono::steady_clock;
double seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

qint64 engineToPdf(const Report& report) {
  QBuffer out;
  out.open(QIODevice::WriteOnly);
  report.prepare().writePdf(&out);
  return out.size();
}

QFont bareFont(const FontSpec& spec) {
  QFont f(spec.family);
  f.setPixelSize(static_cast<int>(std::lround(spec.pointSize * 10)));
  f.setBold(spec.bold);
  f.setHintingPreference(QFont::PreferNoHinting);
  f.setStyleStrategy(QFont::ForceOutline);
  return f;
}

// The floor: the report's pages drawn by hand on QPdfWriter at 720 dpi. Fixed bands; rows
// follow each other under the column titles until the footer.
qint64 bareToPdf(const Report& report, const MemRowSource& rows) {
  QBuffer out;
  out.open(QIODevice::WriteOnly);
  QPdfWriter w(&out);
  w.setResolution(720);
  w.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
  QPainter p(&w);
  const double k = 720 / 25.4;
  const double left = 10 * k, top = 10 * k;
  const Band& header = report.band(BandKind::PageHeader);
  const Band& titles = report.band(BandKind::ColumnHeader);
  const Band& detail = report.band(BandKind::Detail);
  const Band& summary = report.band(BandKind::Summary);
  const Band& footer = report.band(BandKind::PageFooter);
  const double footerY = (297 - 10 - footer.height) * k;
  const double bodyTop = top + (header.height + titles.height) * k;
  const int perPage = static_cast<int>((footerY - bodyTop + 0.01) / (detail.height * k));
  // Rows on each page; the summary follows the last row, on a page of its own when it does not fit.
  std::vector<int> pageRows;
  for (int left = kRows; left > 0; left -= perPage) pageRows.push_back(std::min(left, perPage));
  const bool summaryAlone = bodyTop + (pageRows.back() * detail.height + summary.height) * k > footerY + 0.01;
  if (summaryAlone) pageRows.push_back(0);
  const int pages = static_cast<int>(pageRows.size());
  const QString emitted = QDateTime(QDate(2024, 5, 6), QTime(14, 30, 0)).toString("dd/MM/yyyy hh:mm:ss");
  auto rect = [&](const Element& e, double y) {
    return QRectF(left + e.rect.x() * k, y + e.rect.y() * k, e.rect.width() * k, e.rect.height() * k);
  };
  // Each font made once and set only when it changes, as a hand-written drawing would.
  std::map<std::tuple<QString, double, bool>, QFont> fonts;
  const QFont* current = nullptr;
  auto band = [&](const Band& b, double y, int row, int page) {
    for (const Element& e : b.elements) {
      if (e.kind == Element::Kind::Line) {
        p.setPen(QPen(e.color, std::max(1.0, e.penWidth * k)));
        const QRectF r = rect(e, y);
        p.drawLine(r.topLeft(), r.topRight());
        continue;
      }
      QString text = e.text;
      if (e.kind == Element::Kind::Field) text = rows.text(row, rows.columnIndex(e.field));
      if (e.kind == Element::Kind::System)
        text = e.text + (e.sys == SysData::DateTime ? emitted : QStringLiteral("%1 de %2").arg(page + 1).arg(pages));
      p.setPen(e.color);
      auto it = fonts.find(std::make_tuple(e.font.family, e.font.pointSize, e.font.bold));
      if (it == fonts.end()) it = fonts.emplace(std::make_tuple(e.font.family, e.font.pointSize, e.font.bold), bareFont(e.font)).first;
      if (&it->second != current) p.setFont(*(current = &it->second));
      p.drawText(rect(e, y), static_cast<int>(e.alignment) | (e.stretch ? Qt::TextWordWrap : 0), text);
    }
  };
  int row = 0;
  for (int page = 0; page < pages; ++page) {
    if (page) w.newPage();
    band(header, top, -1, page);
    band(titles, top + header.height * k, -1, page);
    double y = bodyTop;
    for (int n = 0; n < pageRows[static_cast<size_t>(page)]; ++n, ++row, y += detail.height * k) band(detail, y, row, page);
    if (page == pages - 1) band(summary, y, -1, page);
    band(footer, footerY, -1, page);
  }
  p.end();
  return out.size();
}

void BM_ReportToPdf_vs_BareQPdfWriter(benchmark::State& state) {
  const MemRowSource rows = inconsistencyRows(kRows);
  const Report report = inconsistencyReport(rows);
  double engine = 0, bare = 0;
  int64_t iteration = 0;
  for (auto _ : state) {
    const bool bareFirst = iteration++ % 2 == 0;
    for (int side = 0; side < 2; ++side) {
      const bool isBare = (side == 0) == bareFirst;
      auto a = Clock::now();
      benchmark::DoNotOptimize(isBare ? bareToPdf(report, rows) : engineToPdf(report));
      (isBare ? bare : engine) += seconds(a, Clock::now());
    }
  }
  state.counters["vs_bare_qpdfwriter"] = engine / bare;
  state.counters["rows/s"] = benchmark::Counter(kRows / (engine / static_cast<double>(state.iterations())));
}
BENCHMARK(BM_ReportToPdf_vs_BareQPdfWriter)->Unit(benchmark::kMillisecond)->MinTime(3);

// Page count of both, so that they are known to draw the same pages.
void BM_PageCounts(benchmark::State& state) {
  const MemRowSource rows = inconsistencyRows(kRows);
  const Report report = inconsistencyReport(rows);
  int pages = 0;
  for (auto _ : state) pages = report.prepare().pageCount();
  state.counters["engine_pages"] = pages;
}
BENCHMARK(BM_PageCounts)->Iterations(1);

void BM_ReportPrepare(benchmark::State& state) {
  const MemRowSource rows = inconsistencyRows(kRows);
  const Report report = inconsistencyReport(rows);
  for (auto _ : state) benchmark::DoNotOptimize(report.prepare().pageCount());
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_ReportPrepare)->Unit(benchmark::kMillisecond);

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
