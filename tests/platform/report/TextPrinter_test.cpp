#include "platform/report/TextPrinter.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "ToolRun.h"
#include "platform/report/Report.h"

using namespace varno::report;

namespace {

TextPrinter form(int lines, int columns) {
  TextPrinter p;
  p.linesPerPage = lines;
  p.columnsPerLine = columns;
  p.linesPerInch = 6;
  p.defaultPitch = 17;
  return p;
}

TEST(TextPrinter, TextsLandAtTheirColumnsAndAreCutAtTheEdges) {
  TextPrinter p = form(3, 10);
  p.abrir();
  p.impF(1, 1, "abc");
  p.impD(1, 10, "xyz");         // ends in the last column
  p.impF(2, 8, "12345");        // cut at the right edge
  p.impD(2, 2, "ABCD");         // starts left of the page: only its end shows
  p.impF(3, 3, "L\r\nM", tfNormal);  // control characters print as blanks
  p.impF(3, 4, "Z", tfComp17);  // overwrites what was there
  ASSERT_EQ(p.pageCount(), 1);
  EXPECT_EQ(p.pageLines(0), (QStringList{"abc    xyz", "CD     123", "  LZ M    "}));
}

TEST(TextPrinter, PlainTextHasFixedPagesWithFormFeedsBetween) {
  TextPrinter p = form(2, 4);
  p.abrir();
  p.impF(1, 1, "á");
  p.novaPagina();
  p.impF(2, 4, "b");
  EXPECT_EQ(p.plainText(), QByteArray("\xc3\xa1   \r\n    \r\f    \r\n   b\r\n"));
}

TEST(TextPrinter, PagesAreMadeOnlyWhenNeeded) {
  TextPrinter p = form(2, 4);
  p.abrir();
  EXPECT_EQ(p.pageCount(), 0);
  EXPECT_EQ(p.plainText(), QByteArray());
  p.novaPagina();  // before anything printed: a blank first page and the new one
  EXPECT_EQ(p.pageCount(), 2);
  p.abrir();  // a new job forgets the old pages
  EXPECT_EQ(p.pageCount(), 0);
}

TEST(TextPrinter, Errors) {
  TextPrinter p = form(2, 4);
  EXPECT_THROW(p.impF(1, 1, "x"), ReportError);  // not started
  p.abrir();
  EXPECT_THROW(p.impF(3, 1, "x"), ReportError);
  EXPECT_THROW(p.impF(0, 1, "x"), ReportError);
  TextPrinter bad = form(0, 4);
  EXPECT_THROW(bad.abrir(), ReportError);
}

TEST(TextPrinter, PitchOfFontSets) {
  TextPrinter p = form(1, 1);
  EXPECT_EQ(p.pitchOf(0), 17);
  EXPECT_EQ(p.pitchOf(tfNormal), 10);
  EXPECT_EQ(p.pitchOf(tfNormal | tfBold), 10);
  EXPECT_EQ(p.pitchOf(tfComp12), 12);
  EXPECT_EQ(p.pitchOf(tfComp20 | tfNormal), 20);
  EXPECT_EQ(p.pitchOf(tfNormal | tfExpanded), 5);
}

TEST(TextPrinter, OutputFilesAndPdf) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  TextPrinter p = form(36, 140);
  p.output = dir.filePath("job.txt");
  p.abrir();
  p.impF(3, 120, "001201");
  p.fechar();
  EXPECT_FALSE(p.isOpen());
  QFile f(p.output);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.size(), 36 * 140 + 36 * 2);

  // The PDF has the form's size: 140 columns at 17 per inch by 36 lines at 6 per inch.
  p.output = dir.filePath("job.pdf");
  p.abrir();
  p.impF(3, 120, "001201");
  p.impF(10, 11, "Frigorífico", tfNormal | tfBold);
  p.novaPagina();
  p.impD(20, 132, "148,20", tfComp17);
  p.fechar();
  EXPECT_EQ(test::pdfPageCount(p.output), 2);
  QString info = QString::fromUtf8(test::runTool("pdfinfo", {p.output}));
  EXPECT_TRUE(info.contains("593 x 432 pts") || info.contains("592.9")) << info.toStdString();
  QString page1 = test::pdfPageText(p.output, 1);
  EXPECT_TRUE(page1.contains("001201")) << page1.toStdString();
  EXPECT_TRUE(page1.contains("Frigorífico")) << page1.toStdString();
  EXPECT_TRUE(test::pdfPageText(p.output, 2).contains("148,20"));

  p.output = dir.filePath("missing/job.txt");
  p.abrir();
  EXPECT_THROW(p.fechar(), ReportError);
}

}  // namespace
