// Listings built from a grid (columns, titles, values, landscape switch, left-out
// columns) and the preview form's navigation, zoom and printing.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QPrinter>
#include <QProcess>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QtTest/QTest>

#include "forms/U_Listagem.h"
#include "forms/U_Preview.h"
#include "platform/db/MemTable.h"
#include "platform/report/RowSource.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/NumEdit.h"
#include "platform/ui/testing/ScriptedPrompts.h"

using namespace varno;
using namespace varno::forms;
using varno::uitest::click;
using varno::uitest::ScriptedModalRunner;
using varno::uitest::ScriptedPrompts;

namespace {

// The text comes from the external pdftotext program: -layout keeps the cells of a row on one line
// and "-" sends the result to standard output. When the program does not start or needs more than
// 30 seconds the result is an empty string. An empty text also satisfies a check that something is
// absent, so each caller also looks for text that must be present.
QString textoPdf(const QString& pdf) {
  QProcess proc;
  proc.start("pdftotext", {"-layout", pdf, "-"});
  if (!proc.waitForFinished(30000)) return {};
  return QString::fromUtf8(proc.readAllStandardOutput());
}

// A grid over an in-memory table: CODIGO, NOME, VALOR, OBS (OBS hidden).
struct Grade {
  // The table has to be open before rows are appended, and each row is posted before the next
  // begins. 1234.25 shows whether a listing writes a thousands separator, and both OBS values
  // contain "oculta", so one search covers the hidden column in the two rows.
  Grade() {
    t.addField("CODIGO", db::FieldType::Float);
    t.addField("NOME", db::FieldType::String, 40);
    t.addField("VALOR", db::FieldType::Float);
    t.addField("OBS", db::FieldType::String, 40);
    t.open();
    const struct {
      double c;
      const char* n;
      double v;
      const char* o;
    } linhas[] = {{1, "ANA", 10.5, "oculta um"}, {2, "BRUNO", 1234.25, "oculta dois"}};
    for (const auto& l : linhas) {
      t.append();
      t.fieldByName("CODIGO").setAsFloat(l.c);
      t.fieldByName("NOME").setAsString(l.n);
      t.fieldByName("VALOR").setAsFloat(l.v);
      t.fieldByName("OBS").setAsString(l.o);
      t.post();
    }
    grid.setDataSource(&ds);
    grid.addColumn({.fieldName = "CODIGO", .title = "Código", .width = 60});
    grid.addColumn({.fieldName = "NOME", .title = "Nome do Cliente", .width = 200});
    grid.addColumn({.fieldName = "VALOR", .title = "Valor", .width = 100});
    // This hidden column is what tells the two listing classes apart: TF_Listagem leaves it out
    // and TF_Listagem5 lists it.
    grid.addColumn({.fieldName = "OBS", .title = "Observação", .width = 120, .visible = false});
  }
  // Declaration order matters: ds takes the address of t, and the grid is given the address of ds.
  // Destruction runs the other way round, so the grid goes before the source and the source before
  // the table.
  db::MemTable t;
  ui::DataSource ds{&t};
  ui::DataGrid grid;
};

// A template because TF_Listagem and TF_Listagem5 both go through it. The caller must have run
// CriaRelatorio first, as only the title is set here. The logo loader is emptied before Prepara,
// so these runs do not depend on an image.
template <class L>
QString listaEmPdf(L& listagem, const QString& pdf) {
  listagem.carregaLogotipo = nullptr;
  listagem.QRLabel1 = "Listagem Clientes";
  listagem.Prepara().writePdf(pdf);
  return textoPdf(pdf);
}

TEST(Listagem, TitlesAndValuesOfTheGrid) {
  QTemporaryDir dir;
  Grade g;
  TF_Listagem l;
  l.CriaRelatorio(&g.grid);
  EXPECT_EQ(l.colunas(), 3);  // the hidden column stays out
  const QString texto = listaEmPdf(l, dir.filePath("a.pdf"));
  // "10,5" and "1234,25" fix the number format: a decimal comma, no thousands separator and no
  // padding zeros.
  for (const char* s : {"Listagem Clientes", "Código", "Nome do Cliente", "Valor", "ANA", "BRUNO", "10,5",
                        "1234,25", "Emissão:", "Página: 1"})
    EXPECT_TRUE(texto.contains(QString::fromUtf8(s))) << s << "\n" << texto.toStdString();
  EXPECT_FALSE(texto.contains("Observação"));
  EXPECT_FALSE(texto.contains("oculta"));
  EXPECT_EQ(l.QuickRep1.orientation(), QPageLayout::Portrait);

  // the second style lists hidden columns too, numbers right-aligned
  TF_Listagem5 l5;
  l5.CriaRelatorio(&g.grid);
  EXPECT_EQ(l5.colunas(), 4);
  const QString texto5 = listaEmPdf(l5, dir.filePath("b.pdf"));
  EXPECT_TRUE(texto5.contains("Observação"));
  EXPECT_TRUE(texto5.contains("oculta dois"));
  // Detail elements follow the grid's column order, so index 1 is NOME. CODIGO is 60 pixels wide
  // and the gap is 10, which puts the left edge of NOME at 70 pixels. The size is asserted before
  // any element is indexed.
  const auto& detalhe = l5.QuickRep1.band(report::BandKind::Detail).elements;
  ASSERT_EQ(detalhe.size(), 4);
  EXPECT_TRUE(detalhe[0].alignment & Qt::AlignRight);  // CODIGO
  EXPECT_TRUE(detalhe[1].alignment & Qt::AlignLeft);   // NOME from the platform grid
  // The same grid read as a TableView gives NOME the other alignment, so the origin passed to
  // CriaRelatorio decides it and not the column.
  TF_Listagem5 vista;
  vista.CriaRelatorio(&g.grid, TF_Listagem5::Origem::TableView);
  EXPECT_TRUE(vista.QuickRep1.band(report::BandKind::Detail).elements[1].alignment & Qt::AlignRight);
  // columns sit 10 pixels apart with the grid's widths
  EXPECT_NEAR(detalhe[1].rect.left(), PixelsParaMm(70), 1e-6);
  EXPECT_NEAR(detalhe[1].rect.width(), PixelsParaMm(200), 1e-6);
}

// With 150 px columns and 10 px gaps, four columns end at 630 px and a fifth would end at 790,
// past the 718 of a portrait page. In landscape the sixth ends at 950 and a seventh would end at
// 1110, past 1047. Two of the eight columns are therefore dropped.
TEST(Listagem, WideGridTurnsLandscapeOnceAndLeavesOutWhatStillDoesNotFit) {
  db::MemTable t;
  for (int i = 0; i < 8; ++i) t.addField("C" + std::to_string(i), db::FieldType::String, 10);
  t.open();
  t.append();
  for (int i = 0; i < 8; ++i) t.field(i).setAsString("v" + std::to_string(i));
  t.post();
  ui::DataSource ds(&t);
  ui::DataGrid grid;
  grid.setDataSource(&ds);
  // 8 columns of 150 px + 10 px gaps: 4 fit a portrait page (718 px), 6 a landscape one (1047 px)
  for (int i = 0; i < 8; ++i)
    grid.addColumn({.fieldName = "C" + QString::number(i), .title = "Col" + QString::number(i), .width = 150});
  TF_Listagem l;
  l.CriaRelatorio(&grid);
  // The orientation is read before Prepara runs, so the turn must already have happened in
  // CriaRelatorio.
  EXPECT_EQ(l.QuickRep1.orientation(), QPageLayout::Landscape);
  EXPECT_EQ(l.colunas(), 6);
  QTemporaryDir dir;
  const QString texto = listaEmPdf(l, dir.filePath("w.pdf"));
  EXPECT_TRUE(texto.contains("Col5"));
  EXPECT_FALSE(texto.contains("Col6"));
  // footer labels follow the landscape width
  const auto& rodape = l.QuickRep1.band(report::BandKind::PageFooter).elements;
  // The rightmost edge of all footer elements has to meet the body width. A footer still laid out
  // for portrait would end well short of it.
  double direita = 0;
  for (const auto& e : rodape) direita = std::max(direita, e.rect.right());
  EXPECT_NEAR(direita, l.QuickRep1.bodyWidth(), 0.01);
}

// Counts the images in the page header; each comparison adds 0 or 1. An image in another band
// would not be counted.
int imagens(const report::Report& r) {
  int n = 0;
  for (const auto& e : r.band(report::BandKind::PageHeader).elements) n += e.kind == report::Element::Kind::Image;
  return n;
}

TEST(Listagem, LogoLoadedOnceAndAFailureLeavesItOut) {
  Grade g;
  QImage logo(40, 20, QImage::Format_RGB32);
  logo.fill(Qt::red);
  // One counter serves both l and desligado, so its staying at 1 to the end also shows that the
  // disabled listing never called its loader.
  int chamadas = 0;
  TF_Listagem l;
  l.CriaRelatorio(&g.grid);
  l.carregaLogotipo = [&] {
    ++chamadas;
    return std::optional<QImage>(logo);
  };
  // Preparing twice must neither call the loader again nor add a second image to the header.
  // QRImage1Tag is 1 once the logo has been loaded.
  l.Prepara();
  l.Prepara();
  EXPECT_EQ(chamadas, 1);
  EXPECT_EQ(l.QRImage1Tag, 1);
  EXPECT_EQ(imagens(l.QuickRep1), 1);

  TF_Listagem falha;
  // The exception must stay inside Prepara: a missing logo may not cost the user the listing. No
  // grid is given here, so Prepara also has to cope without columns.
  falha.carregaLogotipo = []() -> std::optional<QImage> { throw std::runtime_error("sem logotipo"); };
  EXPECT_NO_THROW(falha.Prepara());
  EXPECT_EQ(imagens(falha.QuickRep1), 0);

  TF_Listagem5 desligado;
  desligado.QRImage1Enabled = false;
  desligado.carregaLogotipo = [&] {
    ++chamadas;
    return std::optional<QImage>(logo);
  };
  desligado.Prepara();
  EXPECT_EQ(chamadas, 1);
  EXPECT_EQ(imagens(desligado.QuickRep1), 0);
}

// Two ways of having nothing to list: a grid without a data source, and no grid at all. Both must
// leave zero columns instead of failing.
TEST(Listagem, NoDatasetNoListing) {
  ui::DataGrid grid;
  TF_Listagem l;
  l.CriaRelatorio(&grid);
  EXPECT_EQ(l.colunas(), 0);
  TF_Listagem5 l5;
  l5.CriaRelatorio(nullptr);
  EXPECT_EQ(l5.colunas(), 0);
}

// ---- preview ----

report::Document documento(int linhas, report::MemRowSource& src) {
  // Rows are added to the caller's source, which must have a column T because the detail element
  // reads that field.
  for (int i = 1; i <= linhas; ++i) src.addRow({QString("Linha %1").arg(i)});
  static report::Report rel;
  // The report is static and outlives the call, so it is replaced by a new one first. Otherwise a
  // second call would add another element to the old detail band.
  rel = report::Report();
  rel.band(report::BandKind::Detail).height = 10;
  rel.band(report::BandKind::Detail).add(report::Element::fieldText(QRectF(0, 0, 80, 8), "T"));
  rel.setSource(&src);
  return rel.prepare();
}

// A key typed in the page number, through the form's key preview.
void tecla(TF_Preview& p, int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
  p.NumEdit1->setFocus();
  QTest::keyClick(p.NumEdit1, static_cast<Qt::Key>(key), mods);
}

TEST(Preview, PageNavigationZoomAndPrint) {
  report::MemRowSource src({{"T"}});
  const report::Document doc = documento(100, src);  // 28 rows a page: 4 pages
  // 100 rows at 28 a page fill pages of 28, 28, 28 and 16. The steps below count on four pages, so
  // the test stops here if the layout changes.
  ASSERT_EQ(doc.pageCount(), 4);
  QTemporaryDir dir;
  const QString impresso = dir.filePath("impresso.pdf");
  ScriptedModalRunner runner;
  TF_Preview p;
  // The script is registered before Execute, which shows the form modally and returns after B_Sair
  // has closed it.
  runner.once("F_Preview", [&](ui::Form&) {
    EXPECT_EQ(p.windowTitle(), "Visualização");
    EXPECT_EQ(p.OstrelComboBox1->currentText(), "Largura da Página");
    EXPECT_EQ(p.ppViewer1->zoomMode(), report::PageView::ZoomMode::PageWidth);
    EXPECT_EQ(p.L_Status->text(), "Página 1 de 4");
    EXPECT_EQ(p.NumEdit1->value(), 1);
    // By their effect, SpeedButton5 goes to the next page, 6 to the last, 4 to the previous and 3
    // to the first.
    click(p, "SpeedButton5");
    EXPECT_EQ(p.paginaAtual(), 2);
    EXPECT_EQ(p.NumEdit1->value(), 2);
    click(p, "SpeedButton6");
    EXPECT_EQ(p.paginaAtual(), 4);
    click(p, "SpeedButton5");  // no page after the last
    EXPECT_EQ(p.paginaAtual(), 4);
    click(p, "SpeedButton4");
    EXPECT_EQ(p.paginaAtual(), 3);
    click(p, "SpeedButton3");
    EXPECT_EQ(p.paginaAtual(), 1);
    EXPECT_EQ(p.L_Status->text(), "Página 1 de 4");
    // the page number: Enter goes to the page typed, Ctrl+End / Ctrl+Home to the last / first
    EXPECT_FALSE(p.executed());
    p.NumEdit1Enter();
    EXPECT_TRUE(p.executed());
    p.NumEdit1->setValue(3);
    tecla(p, Qt::Key_Return);
    EXPECT_EQ(p.paginaAtual(), 3);
    tecla(p, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(p.paginaAtual(), 4);
    tecla(p, Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(p.paginaAtual(), 1);
    // The current page is 1 here, so arriving at 4 shows that 99 was clamped and not ignored.
    p.NumEdit1->setValue(99);  // clamped to the last page
    p.NumEdit1Exit();
    EXPECT_EQ(p.paginaAtual(), 4);
    // Page Down at the bottom of a page goes to the next one (whole-page zoom: no scrolling)
    p.OstrelComboBox1->setCurrentIndex(1);
    EXPECT_EQ(p.ppViewer1->zoomMode(), report::PageView::ZoomMode::WholePage);
    tecla(p, Qt::Key_PageUp);
    EXPECT_EQ(p.paginaAtual(), 3);
    tecla(p, Qt::Key_PageDown);
    EXPECT_EQ(p.paginaAtual(), 4);
    p.OstrelComboBox1->setCurrentIndex(5);
    EXPECT_NEAR(p.ppViewer1->zoomFactor(), 0.5, 1e-9);
    // printing on a printer pointed at a file
    p.configuraImpressora = [&](QPrinter& printer) {
      printer.setOutputFormat(QPrinter::PdfFormat);
      printer.setOutputFileName(impresso);
      return true;
    };
    click(p, "B_Imprime");
    click(p, "B_Sair");
  });
  p.Execute(doc);
  runner.verify();
  const QString texto = textoPdf(impresso);
  // "Linha 1" is also the start of "Linha 10" and "Linha 100", so the character after it is
  // checked too. The form was on page 4 when printing; finding the first and last rows shows that
  // the whole document is printed, not the current page.
  EXPECT_TRUE(texto.contains("Linha 1\n") || texto.contains("Linha 1 ")) << texto.left(200).toStdString();
  EXPECT_TRUE(texto.contains("Linha 100"));
  // the menu items
  EXPECT_EQ(p.Irparapgina1->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_G));
  EXPECT_EQ(p.Zoom1->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Z));
  EXPECT_EQ(p.Imprime1->text(), "Imprime");
}

// 60 rows make three pages of 28, 28 and 4, so there is a next page to move to.
TEST(Preview, PageKeysScrollWithinATallPage) {
  report::MemRowSource src({{"T"}});
  const report::Document doc = documento(60, src);
  ScriptedModalRunner runner;
  TF_Preview p;
  runner.once("F_Preview", [&](ui::Form&) {
    p.resize(800, 300);
    p.OstrelComboBox1->setCurrentIndex(8);  // 150%: the page is taller than the view
    QScrollBar* b = p.ppViewer1->verticalScrollBar();
    // Without a scroll range the view would be at top and bottom at once, and the keys would turn
    // pages instead of scrolling.
    ASSERT_GT(b->maximum(), 0);
    tecla(p, Qt::Key_PageDown);
    EXPECT_EQ(p.paginaAtual(), 1);
    EXPECT_GT(b->value(), 0);
    // End without Ctrl moves within the page. It brings the view to the bottom, which the next
    // Page Down needs in order to change page.
    tecla(p, Qt::Key_End);
    EXPECT_EQ(b->value(), b->maximum());
    tecla(p, Qt::Key_PageDown);  // at the bottom: next page, at its top
    EXPECT_EQ(p.paginaAtual(), 2);
    EXPECT_EQ(b->value(), 0);
    tecla(p, Qt::Key_PageUp);  // at the top: previous page, at its bottom
    EXPECT_EQ(p.paginaAtual(), 1);
    EXPECT_EQ(b->value(), b->maximum());
    click(p, "B_Sair");
  });
  p.Execute(doc);
  runner.verify();
}

}  // namespace
