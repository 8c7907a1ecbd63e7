#include "platform/report/Report.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "ReportFixture.h"
#include "ToolRun.h"

using namespace varno::report;
using namespace varno::report::test;

namespace {

class ReportPdf : public ::testing::Test {
 protected:
  QTemporaryDir dir;
  QString path(const QString& name) const { return dir.filePath(name); }
};

QString docKey(int i) { return QString("DOC%1").arg(i, 4, 10, QChar('0')); }

TEST_F(ReportPdf, ThreePagesNumberedWithEveryRowOnce) {
  const MemRowSource rows = inconsistencyRows(120);
  const Document doc = inconsistencyReport(rows).prepare();
  ASSERT_EQ(doc.pageCount(), 3);
  const QString pdf = path("inconsistencias.pdf");
  doc.writePdf(pdf);
  ASSERT_EQ(pdfPageCount(pdf), 3);

  QString all;
  int lastRowSeen = 0;
  for (int p = 1; p <= 3; ++p) {
    const QString text = pdfPageText(pdf, p);
    all += text;
    // Header, titles and footer on every page; the page number is this page's.
    EXPECT_EQ(text.count("Relação Inconsistências Contabilização"), 1) << p;
    EXPECT_EQ(text.count("Descrição"), 1) << p;
    EXPECT_EQ(text.count("Pag.: "), 1) << p;
    EXPECT_TRUE(text.contains(QString("Pag.: %1 de 3").arg(p))) << text.toStdString();
    EXPECT_TRUE(text.contains("Emissão: 06/05/2024 14:30:00")) << p;
    // Rows run on from where the previous page stopped.
    EXPECT_TRUE(text.contains(docKey(lastRowSeen + 1))) << p;
    while (lastRowSeen < 120 && text.contains(docKey(lastRowSeen + 1))) ++lastRowSeen;
    EXPECT_EQ(text.contains("Fim do relatório"), p == 3);
  }
  EXPECT_EQ(lastRowSeen, 120);
  for (int i = 1; i <= 120; ++i) EXPECT_EQ(all.count(docKey(i)), 1) << i;
  // Arial comes out as its metric twin, embedded, with a Unicode map for extraction.
  const QStringList fonts = QString::fromUtf8(runTool("pdffonts", {pdf})).split('\n', Qt::SkipEmptyParts).mid(2);
  ASSERT_FALSE(fonts.isEmpty());
  for (const QString& f : fonts) {
    EXPECT_TRUE(f.startsWith("LiberationSans")) << f.toStdString();
    const QStringList cols = f.simplified().split(' ');
    ASSERT_GE(cols.size(), 7);
    EXPECT_EQ(cols.at(cols.size() - 5), "yes") << "embedded: " << f.toStdString();
    EXPECT_EQ(cols.at(cols.size() - 3), "yes") << "unicode map: " << f.toStdString();
  }
  // Brazilian number and date texts.
  EXPECT_TRUE(all.contains("1.120")) << "CHAVE 1120 with a thousands dot";
  EXPECT_TRUE(all.contains("02/03/2024"));
}

TEST_F(ReportPdf, LandscapeMediaBox) {
  const MemRowSource rows = inconsistencyRows(3);
  Report r = inconsistencyReport(rows);
  r.setOrientation(QPageLayout::Landscape);
  EXPECT_NEAR(r.bodyWidth(), 297 - 20, 0.01);
  const QString pdf = path("landscape.pdf");
  r.prepare().writePdf(pdf);
  const QString info = QString::fromUtf8(runTool("pdfinfo", {"-box", pdf}));
  const auto m = QRegularExpression(R"(MediaBox:\s+([\d.]+)\s+([\d.]+)\s+([\d.]+)\s+([\d.]+))").match(info);
  ASSERT_TRUE(m.hasMatch()) << info.toStdString();
  EXPECT_NEAR(m.captured(3).toDouble() - m.captured(1).toDouble(), 841.89, 0.5);
  EXPECT_NEAR(m.captured(4).toDouble() - m.captured(2).toDouble(), 595.28, 0.5);
  EXPECT_TRUE(pdfPageText(pdf, 1).contains("Pag.: 1 de 1"));
}

TEST_F(ReportPdf, MemoGrowsTheBandAndKeepsAllItsText) {
  QStringList words;
  for (int i = 1; i <= 100; ++i) words << QString("palavra%1").arg(i, 3, 10, QChar('0'));
  const MemRowSource shortRows = inconsistencyRows(40);
  const MemRowSource longRows = inconsistencyRows(40, words.join(' '), 10);
  const Document plain = inconsistencyReport(shortRows).prepare();
  const Document grown = inconsistencyReport(longRows).prepare();
  ASSERT_EQ(plain.pageCount(), 1);
  // 100 words wrap to some 20 lines in 84 mm: the row pushes the last rows onto page 2.
  ASSERT_EQ(grown.pageCount(), 2);
  const QString pdf = path("memo.pdf");
  grown.writePdf(pdf);
  const QString text = pdfPageText(pdf, 1) + pdfPageText(pdf, 2);
  for (const QString& w : words) EXPECT_EQ(text.count(w), 1) << w.toStdString();
  EXPECT_TRUE(pdfPageText(pdf, 2).contains(docKey(40)));
}

TEST_F(ReportPdf, MemoTallerThanAPageContinuesBetweenLines) {
  QStringList lines;
  for (int i = 1; i <= 150; ++i) lines << QString("linha%1").arg(i, 3, 10, QChar('0'));
  const MemRowSource rows = inconsistencyRows(3, lines.join("\r\n"), 1);
  const Document doc = inconsistencyReport(rows).prepare();
  ASSERT_GE(doc.pageCount(), 3);
  const QString pdf = path("tall.pdf");
  doc.writePdf(pdf);
  int page = 1;
  QString text = pdfPageText(pdf, 1);
  for (const QString& l : lines) {
    // Each line once, in order, the pages moving forward only.
    while (!text.contains(l) && page < doc.pageCount()) text = pdfPageText(pdf, ++page);
    ASSERT_EQ(text.count(l), 1) << l.toStdString() << " page " << page;
  }
  EXPECT_TRUE(pdfPageText(pdf, doc.pageCount()).contains(docKey(3)));
  QString all;
  for (int p = 1; p <= doc.pageCount(); ++p) {
    const QString t = pdfPageText(pdf, p);
    all += t;
    EXPECT_TRUE(t.contains(QString("Pag.: %1 de %2").arg(p).arg(doc.pageCount())));
  }
  for (const QString& l : lines) EXPECT_EQ(all.count(l), 1) << l.toStdString();
}

TEST_F(ReportPdf, EmptySourceGivesOnePageWithHeaderAndSummary) {
  const MemRowSource rows = inconsistencyRows(0);
  const Document doc = inconsistencyReport(rows).prepare();
  ASSERT_EQ(doc.pageCount(), 1);
  const QString pdf = path("empty.pdf");
  doc.writePdf(pdf);
  const QString text = pdfPageText(pdf, 1);
  EXPECT_TRUE(text.contains("Fim do relatório"));
  EXPECT_TRUE(text.contains("Pag.: 1 de 1"));
}

TEST_F(ReportPdf, UnknownFieldIsAClearError) {
  const MemRowSource rows = inconsistencyRows(1);
  Report r = inconsistencyReport(rows);
  r.band(BandKind::Detail).add(Element::fieldText({0, 0, 10, 5}, "NAO_EXISTE"));
  try {
    r.prepare();
    FAIL() << "no error";
  } catch (const ReportError& e) {
    EXPECT_NE(std::string(e.what()).find("NAO_EXISTE"), std::string::npos);
  }
}

TEST_F(ReportPdf, HeadersThatFillThePageAreRefused) {
  const MemRowSource rows = inconsistencyRows(1);
  Report r = inconsistencyReport(rows);
  r.band(BandKind::PageHeader).height = 280;
  EXPECT_THROW(r.prepare(), ReportError);
}

TEST_F(ReportPdf, WriteFailuresAreErrorsAndAFileIsReplacedWhole) {
  const MemRowSource rows = inconsistencyRows(2);
  const Document doc = inconsistencyReport(rows).prepare();
  EXPECT_THROW(doc.writePdf(path("no/such/folder/x.pdf")), ReportError);

  const QString pdf = path("kept.pdf");
  QFile old(pdf);
  ASSERT_TRUE(old.open(QIODevice::WriteOnly));
  old.write("old");
  old.close();
  // A folder where the file should be: nothing can be written there.
  ASSERT_TRUE(QDir(dir.path()).mkdir("pasta.pdf"));
  EXPECT_THROW(doc.writePdf(path("pasta.pdf")), ReportError);
  doc.writePdf(pdf);
  EXPECT_EQ(pdfPageCount(pdf), 1);
  QFile back(pdf);
  ASSERT_TRUE(back.open(QIODevice::ReadOnly));
  EXPECT_TRUE(back.readAll().startsWith("%PDF"));
}

TEST_F(ReportPdf, PrinterHonoursThePageRange) {
  const MemRowSource rows = inconsistencyRows(120);
  const Document doc = inconsistencyReport(rows).prepare();
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  const QString pdf = path("printed.pdf");
  printer.setOutputFileName(pdf);
  printer.setPrintRange(QPrinter::PageRange);
  printer.setFromTo(2, 3);
  doc.print(printer);
  ASSERT_EQ(pdfPageCount(pdf), 2);
  EXPECT_TRUE(pdfPageText(pdf, 1).contains("Pag.: 2 de 3"));
  EXPECT_TRUE(pdfPageText(pdf, 2).contains("Pag.: 3 de 3"));
  EXPECT_TRUE(pdfPageText(pdf, 2).contains(docKey(120)));
}

TEST(ReportImage, PageImageHasThePaperShapeAndInk) {
  const MemRowSource rows = inconsistencyRows(5);
  Report r = inconsistencyReport(rows);
  const QImage portrait = r.prepare().pageImage(0, 72);
  EXPECT_NEAR(portrait.width(), 595, 2);
  EXPECT_NEAR(portrait.height(), 842, 2);
  int dark = 0;
  for (int y = 0; y < portrait.height(); ++y)
    for (int x = 0; x < portrait.width(); ++x) dark += qGray(portrait.pixel(x, y)) < 128;
  EXPECT_GT(dark, 500);
  r.setOrientation(QPageLayout::Landscape);
  const QImage landscape = r.prepare().pageImage(0, 72);
  EXPECT_GT(landscape.width(), landscape.height());
}

TEST(ReportText, SystemValuesAndFormat) {
  MemRowSource rows({{"V", "", ColumnType::Number}});
  rows.addRow({1234.5});
  rows.addRow({QVariant()});
  Report r;
  r.setSource(&rows);
  r.setPrintDateTime(QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5)));
  Band& d = r.band(BandKind::Detail);
  d.height = 6;
  d.add(Element::system({0, 0, 30, 6}, SysData::RowNumber, "n"));
  Element f = Element::fieldText({40, 0, 60, 6}, "V");
  f.format = [](const QVariant& v) { return v.isNull() ? QString("vazio") : QString("R$ %1").arg(v.toDouble()); };
  d.add(f);
  d.add(Element::fieldText({100, 0, 60, 6}, "V"));
  Band& s = r.band(BandKind::Summary);
  s.height = 6;
  s.add(Element::system({0, 0, 60, 6}, SysData::Date, "D="));
  s.add(Element::system({60, 0, 60, 6}, SysData::Time, "T="));
  s.add(Element::system({120, 0, 60, 6}, SysData::PageCount, "P="));
  QTemporaryDir dir;
  const QString pdf = dir.filePath("s.pdf");
  r.prepare().writePdf(pdf);
  const QString text = pdfPageText(pdf, 1);
  for (const char* want : {"n1", "n2", "R$ 1234.5", "vazio", "1.234,5", "D=02/01/2024", "T=03:04:05", "P=1"})
    EXPECT_TRUE(text.contains(QString::fromUtf8(want))) << want << "\n" << text.toStdString();
}

}  // namespace

namespace {

TEST(ReportSource, RowsGoneAfterTheLayoutPrintEmpty) {
  MemRowSource rows = inconsistencyRows(10);
  const Document doc = inconsistencyReport(rows).prepare();
  rows.clear();  // a dataset refreshed while its preview is open
  QTemporaryDir dir;
  const QString pdf = dir.filePath("gone.pdf");
  doc.writePdf(pdf);
  const QString text = pdfPageText(pdf, 1);
  EXPECT_FALSE(text.contains("DOC0001"));
  EXPECT_TRUE(text.contains("Pag.: 1 de 1"));
}

}  // namespace
