// The report-parameter base: guarded preview and print, the spreadsheet exports
// read back from the written file, the PDF export and the export dialog.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "forms/C_Print_Form5.h"
#include "forms/EntryGridComum.h"
#include "forms/U_Preview.h"
#include "forms/U_RelatorioExportar.h"
#include "platform/db/MemTable.h"
#include "platform/report/RowSource.h"
#include "platform/ui/testing/ScriptedPrompts.h"

using namespace varno;
using namespace varno::forms;
using varno::uitest::click;
using varno::uitest::ScriptedModalRunner;
using varno::uitest::ScriptedPrompts;

namespace {

// A member of the written workbook (unzip is part of the base system).
QString parteXlsx(const QString& xlsx, const QString& parte) {
  // unzip -p sends the member's bytes to standard output without any banner. If unzip cannot start
  // or takes more than 30 seconds the result is empty, which the two readers below turn into an
  // empty list or an empty name.
  QProcess p;
  p.start("unzip", {"-p", xlsx, parte});
  if (!p.waitForFinished(30000)) return {};
  return QString::fromUtf8(p.readAllStandardOutput());
}

// Cells of the first sheet as "A1=s:text" / "B2=n:1.5" (shared strings resolved).
QStringList celulas(const QString& xlsx) {
  const QString sst = parteXlsx(xlsx, "xl/sharedStrings.xml");
  QStringList strings;
  // Matches are collected in document order, because a text cell stores the position of its string
  // in this list and not the text itself.
  static const QRegularExpression si("<si><t[^>]*>([^<]*)</t></si>");
  for (auto it = si.globalMatch(sst); it.hasNext();) strings << it.next().captured(1);
  const QString sheet = parteXlsx(xlsx, "xl/worksheets/sheet1.xml");
  QStringList out;
  // The value is optional in the pattern, so a cell element that is opened and closed without one
  // is still listed, with nothing after the prefix when it is a number.
  static const QRegularExpression c("<c r=\"([A-Z]+[0-9]+)\"([^>]*)>(?:<v>([^<]*)</v>)?</c>");
  for (auto it = c.globalMatch(sheet); it.hasNext();) {
    const auto m = it.next();
    const bool texto = m.captured(2).contains("t=\"s\"");
    const bool estilo = m.captured(2).contains(" s=\"");
    // Text wins over style: a shared-string cell reads "s:" even if it is styled. Among the
    // others, one with a style reads "d:" and one without reads "n:". A text cell holding 0
    // therefore becomes the first shared string, as in "A1=s:CODIGO".
    out << m.captured(1) + "=" + (texto ? "s:" + strings.value(m.captured(3).toInt()) :
                                  (estilo ? "d:" : "n:") + m.captured(3));
  }
  return out;
}

QString nomeAba(const QString& xlsx) {
  // The first match is the first sheet in the workbook. With no match, or no workbook to read, the
  // captured text is empty.
  static const QRegularExpression re("<sheet name=\"([^\"]*)\"");
  return re.match(parteXlsx(xlsx, "xl/workbook.xml")).captured(1);
}

struct Tabela {
  explicit Tabela(bool comLinhas = true) {
    // The order of the fields gives the expected columns: CODIGO in A, NOME in B, DATA in C.
    t.addField("CODIGO", db::FieldType::Float);
    t.addField("NOME", db::FieldType::String, 30);
    t.addField("DATA", db::FieldType::DateTime);
    t.open();
    // One field gets a label and the others do not, so the exported header shows both cases:
    // "Nome" from the label, "CODIGO" and "DATA" from the field names.
    t.fieldByName("NOME").setDisplayLabel("Nome");
    // Returning here leaves the table open with its fields but without a row, which is the empty
    // query of the spreadsheet test.
    if (!comLinhas) return;
    t.append();
    t.fieldByName("CODIGO").setAsFloat(1.5);
    t.fieldByName("NOME").setAsString("ANA");
    t.fieldByName("DATA").setAsDateTime(db::DateTime::fromDate(2024, 2, 29));
    t.post();
  }
  db::MemTable t;
};

TEST(PrintForm, CaptionsAndHiddenButtons) {
  TF_Print_Form5 f;
  EXPECT_EQ(f.windowTitle(), "Relatorio");
  struct B {
    QToolButton* b;
    const char* texto;
    const char* dica;
    bool visivel;
  } botoes[] = {{f.B_Visualiza, "&Visualiza", "Exibir o relatório em vídeo", true},
                {f.B_Imprime, "&Imprime", "Imprimir o relatório", true},
                {f.B_Exportar, "E&xportar", "", false},
                {f.B_Envia, "&Envia", "Enviar E-mail", false},
                {f.B_Sair, "&Sair", "Fechar a janela", true}};
  for (const auto& b : botoes) {
    EXPECT_EQ(b.b->text(), b.texto);
    EXPECT_EQ(b.b->toolTip(), b.dica);
    // The test does not show the form, and Qt reports a child of a hidden window as not visible,
    // so the check goes through BotaoVisivel and not isVisible.
    EXPECT_EQ(BotaoVisivel(b.b), b.visivel) << b.texto;
  }
}

TEST(PrintForm, SecondClickWhileRunningDoesNothing) {
  TF_Print_Form5 f;
  int visualiza = 0, imprime = 0;
  f.EventoVisualizaFilho = [&] {
    ++visualiza;
    EXPECT_TRUE(f.botaoClicado());
    // click() runs the slot at once, inside the handler that is still running. Without the guard
    // this line would enter the same handler again, and the next one would raise imprime to 1.
    f.B_Visualiza->click();  // the double click
    f.B_Imprime->click();    // any guarded button while one runs
  };
  f.EventoImprimeFilho = [&] {
    ++imprime;
    throw std::runtime_error("falha na impressão");
  };
  // The exception thrown by the print handler ends up here and is dropped. The previous handler is
  // kept because the setting outlives this test.
  ui::ErrorHandler anterior = ui::setErrorHandler([](std::exception_ptr) {});
  f.B_Visualiza->click();
  EXPECT_EQ(visualiza, 1);
  EXPECT_EQ(imprime, 0);
  EXPECT_FALSE(f.botaoClicado());
  // an error still frees the guard
  f.B_Imprime->click();
  EXPECT_EQ(imprime, 1);
  EXPECT_FALSE(f.botaoClicado());
  // A guard left set by the exception would swallow this click and imprime would stay at 1.
  f.B_Imprime->click();
  EXPECT_EQ(imprime, 2);
  ui::setErrorHandler(anterior);
}

TEST(PrintForm, PreviewThroughThePreviewForm) {
  report::MemRowSource src({{"T"}});
  // One row through a detail band 10 high fits on a single page, hence the page count of 1 below.
  src.addRow({QString("um")});
  report::Report rel;
  rel.band(report::BandKind::Detail).height = 10;
  rel.band(report::BandKind::Detail).add(report::Element::fieldText(QRectF(0, 0, 50, 8), "T"));
  rel.setSource(&src);
  TF_Print_Form5 f;
  ScriptedModalRunner runner;
  // The callback runs while the preview is open, the time when F_Preview must point at that form.
  // The click on B_Sair ends the modal run so that Preview can return.
  runner.once("F_Preview", [&](ui::Form& p) {
    EXPECT_EQ(F_Preview, &p);
    EXPECT_EQ(static_cast<TF_Preview&>(p).ppViewer1->pageCount(), 1);
    click(p, "B_Sair");
  });
  // The report is previewed from inside the button's handler, so the modal form opens while the
  // click guard is held.
  f.EventoVisualizaFilho = [&] { f.Preview(f.B_Visualiza, rel); };
  f.B_Visualiza->click();
  runner.verify();
  EXPECT_EQ(F_Preview, nullptr);
}

TEST(PrintForm, SpreadsheetExportReadBack) {
  QTemporaryDir dir;
  const QString xlsx = dir.filePath("rel.xlsx");
  Tabela tab;
  TF_Print_Form5 f;
  QString aberto;
  // Returning false reports that nothing could open the file. That leads to the second prompt, and
  // no spreadsheet program is started by the test.
  f.abreArquivo = [&](const QString& p) {
    aberto = p;
    return false;
  };
  ScriptedPrompts prompts;
  // The answers are queued before the export, in the order the questions appear: first the offer
  // to view, then the warning after the failed opening.
  prompts.expect("Exportação concluída! \nDeseja visualizar a planilha?", ui::mrYes, ui::MsgKind::Confirmation);
  prompts.expect("Não foi possível iniciar o Microsoft Excel ou o OpenOffice.\n"
                 "Verifique se algum destes softwares estão instalado!",
                 ui::mrOk, ui::MsgKind::Warning);
  f.exportar_excel2(tab.t, xlsx);
  prompts.verify();
  EXPECT_EQ(prompts.transcript()[0].caption, ".:: Processo Concluído ::.");
  EXPECT_EQ(prompts.transcript()[1].caption, ".:: Advertência ::.");
  EXPECT_EQ(aberto, QFileInfo(xlsx).absoluteFilePath());
  EXPECT_EQ(nomeAba(xlsx), "Relatório");
  // header: display names; then a number, a text and a date (a styled serial: 29/02/2024 is 45351)
  EXPECT_EQ(celulas(xlsx), (QStringList{"A1=s:CODIGO", "B1=s:Nome", "C1=s:DATA", "A2=n:1.5", "B2=s:ANA", "C2=d:45351"}));

  // an empty query: the header row only; No does not open the file
  Tabela vazia(false);
  const QString xlsx2 = dir.filePath("vazio.xlsx");
  prompts.expect("Exportação concluída! \nDeseja visualizar a planilha?", ui::mrNo);
  // The path left by the first export must go, or the check that No opens nothing would fail on
  // the old value.
  aberto.clear();
  f.exportar_excel2(vazia.t, xlsx2);
  EXPECT_TRUE(aberto.isEmpty());
  EXPECT_EQ(celulas(xlsx2), (QStringList{"A1=s:CODIGO", "B1=s:Nome", "C1=s:DATA"}));

  // a file that cannot be written
  prompts.expect("Erro ao Gerar Arquivo! Por favor verifique se esta instalado o programa: Office ou OpenOffice.",
                 ui::mrOk, ui::MsgKind::Information);
  // The folders nao/existe were not created, so the file cannot be opened for writing and the
  // error message is the one prompt expected.
  f.exportar_excel2(tab.t, dir.filePath("nao/existe/x.xlsx"));
  prompts.verify();
}

TEST(PrintForm, TextTypedExportAndOverwriteQuestion) {
  QTemporaryDir dir;
  const QString xlsx = dir.filePath("auto.xlsx");
  Tabela tab;
  TF_Print_Form5 f;
  ScriptedPrompts prompts;
  prompts.expect("Relatório exportado com sucesso", ui::mrOk, ui::MsgKind::Information);
  f.exportar_excel(tab.t, xlsx, 2);
  // With 2 as the last argument the sheet has four cells and no DATA column. The calls with 0
  // below write that column too.
  EXPECT_EQ(celulas(xlsx), (QStringList{"A1=s:CODIGO", "B1=s:Nome", "A2=n:1.5", "B2=s:ANA"}));
  // the file exists: No keeps it
  const qint64 tamanho = QFileInfo(xlsx).size();
  prompts.expect("O Arquivo informado já existe. \nDeseja sobrescrever o arquivo existente?", ui::mrNo,
                 ui::MsgKind::Warning);
  f.exportar_excel(tab.t, xlsx, 0);
  EXPECT_EQ(QFileInfo(xlsx).size(), tamanho);
  prompts.expect("O Arquivo informado já existe. \nDeseja sobrescrever o arquivo existente?", ui::mrYes);
  prompts.expect("Relatório exportado com sucesso");
  f.exportar_excel(tab.t, xlsx, 0);
  // Three headers and three values: the DATA column shows that the file was replaced after Yes.
  EXPECT_EQ(celulas(xlsx).size(), 6);
  prompts.verify();
}

TEST(PrintForm, ExportDialogAddsThePdfSuffix) {
  QTemporaryDir dir;
  report::Report rel;
  rel.band(report::BandKind::Title).height = 10;
  rel.band(report::BandKind::Title).add(report::Element::label(QRectF(0, 0, 80, 8), "Relatório de teste"));
  Tabela tab;
  // The dataset is null because the PDF is made from the report alone.
  db::Dataset* semQuery = nullptr;
  struct Case {
    QString digitado;
    QString gravado;
  } cases[] = {{dir.filePath("a"), dir.filePath("a.pdf")}, {dir.filePath("b.pdf"), dir.filePath("b.pdf.pdf")}};
  TF_Print_Form5 f;
  for (const auto& c : cases) {
    ScriptedModalRunner runner;
    ScriptedPrompts prompts;
    runner.once("F_RelatorioExportar", [&](ui::Form& d) {
      auto& e = static_cast<TF_RelatorioExportar&>(d);
      EXPECT_EQ(e.windowTitle(), "Exportar");
      EXPECT_EQ(e.cxComboFormaExportar->currentText(), "Excel");
      EXPECT_NE(F_Print_Form5, nullptr);
      // without a path: the message, and the dialog stays
      prompts.expect("Não foi informado o caminho para salvar o arquivo. Por favor, verifique!");
      click(d, "B_Localiza");
      // The dialog starts on Excel, so the format has to be changed before the second click for
      // the report to be written as PDF.
      e.cxComboFormaExportar->setCurrentText("PDF");
      e.caminho->setText(c.digitado);
      prompts.expect("Relatório exportado com sucesso");
      click(d, "B_Localiza");
      // B_Localiza leaves the dialog open in this script, so the modal result is set by hand to
      // let exportar_relatorio return.
      d.setModalResult(ui::mrOk);
    });
    f.exportar_relatorio(semQuery, &rel, 0);
    runner.verify();
    prompts.verify();
    EXPECT_TRUE(QFile::exists(c.gravado)) << c.gravado.toStdString();
    // Both global pointers must be null again after the call, since the next case opens the dialog
    // anew from the same form.
    EXPECT_EQ(F_RelatorioExportar, nullptr);
    EXPECT_EQ(F_Print_Form5, nullptr);
  }
}

}  // namespace
