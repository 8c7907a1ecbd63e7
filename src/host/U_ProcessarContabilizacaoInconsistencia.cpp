/*
 * Lists the rows of varno_fis.inconsistencia_contabilizacao in a read-only grid and prints the
 * same rows as a report. The constructor builds the button, query, grid and report bands once,
 * then FormCreate reads the company name and period; it leaves the query closed, so the caller
 * opens it before showing the form. A print wraps that same query in a row source, fills the
 * header labels, prepares the document and hands it to dispositivoImpressao or, if none is set, to
 * the print dialog.
 */
#include "host/U_ProcessarContabilizacaoInconsistencia.h"

#include <QAction>
#include <QDate>
#include <QDateTime>
#include <QMenu>
#include <QPrintDialog>
#include <QPrinter>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "common/RotinasBanco.h"
#include "forms/DatasetRowSource.h"
#include "forms/FormParts.h"
#include "platform/db/Field.h"
#include "platform/ui/Abort.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DataSource.h"
#include "platform/ui/Prompts.h"

namespace varno::host {

// Does not own the form: TF_Erro::contabilizacaoOnline points it at its local list and sets it
// back to null just before destroying that list. The constructor here does not touch it.
TF_ProcessarContabilizacaoInconsistencia* F_ProcessarContabilizacaoInconsistencia = nullptr;

namespace {

const QString kTitulo = QStringLiteral("Relação Inconsistências Contabilização");

// Gives the report's DATA column without its time: a QDateTime of 2024-03-05 14:30 prints as
// 05/03/2024. A value of another type falls through to toString, which is empty for an invalid
// variant.
QString dataCurta(const QVariant& v) {
  if (v.typeId() == QMetaType::QDate) return v.toDate().toString(QStringLiteral("dd/MM/yyyy"));
  if (v.typeId() == QMetaType::QDateTime) return v.toDateTime().date().toString(QStringLiteral("dd/MM/yyyy"));
  return v.toString();
}

}  // namespace

// False means the user cancelled the dialog. True means only that the document was handed to the
// printer, since the outcome of print is not examined.
bool ImprimeNaImpressora(const report::Document& documento, QWidget* parent) {
  QPrinter printer(QPrinter::HighResolution);
  printer.setDocName(documento.title());
  // Set before the dialog is created, so that the dialog starts from the report's own orientation
  // and margins.
  printer.setPageLayout(documento.pageLayout());
  QPrintDialog dialog(&printer, parent);
  // A document with no pages still gets the range 1 to 1; without the max it would be 1 to 0, a
  // maximum below the minimum.
  dialog.setMinMax(1, std::max(1, documento.pageCount()));
  {
    ui::PromptScope scope;
    if (dialog.exec() != QDialog::Accepted) return false;
  }
  documento.print(printer);
  return true;
}

TF_ProcessarContabilizacaoInconsistencia::TF_ProcessarContabilizacaoInconsistencia(QWidget* parent)
    : forms::TF_Single_Form5(parent) {
  setObjectName("F_ProcessarContabilizacaoInconsistencia");
  setWindowTitle(QStringLiteral("Inconsistências Contábeis"));
  setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
  resize(820, 480);

  forms::parts::addSeparator(ToolBar1);
  B_Imprime = forms::parts::addSpeedButton(ToolBar1, QStringLiteral("B_Imprime"), QStringLiteral("&Imprime"),
                                           QStringLiteral("Imprimir o relatório"));
  B_Imprime->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);

  Q_Inconsistencia.setName("Q_Inconsistencia");
  // DESCRICAO is the first 250 characters of DESCRICAO_ERRO and feeds the grid, while the report
  // prints the full DESCRICAO_ERRO that comes with i.*.
  Q_Inconsistencia.sql().add("select i.*,");
  Q_Inconsistencia.sql().add("       substr(i.descricao_erro, 1, 250) descricao");
  Q_Inconsistencia.sql().add("  from varno_fis.inconsistencia_contabilizacao i");
  Q_Inconsistencia.sql().add("order by i.data,");
  Q_Inconsistencia.sql().add("         i.especie");
  DS_Inconsistencia = new ui::DataSource(&Q_Inconsistencia, this);
  DS_Inconsistencia->setObjectName("DS_Inconsistencia");

  cxGrid1 = new ui::DataGrid(this);
  cxGrid1->setObjectName("cxGrid1");
  cxGrid1->setDataSource(DS_Inconsistencia);
  cxGrid1->setReadOnly(true);
  struct Coluna {
    const char* field;
    const char* title;
    int width;
  };
  for (const Coluna& c : {Coluna{"CODIGO_EMPRESA", "Empresa", 60}, Coluna{"DATA", "Data", 80},
                          Coluna{"CHAVE", "Chave", 90}, Coluna{"ESPECIE", "Espécie", 80},
                          Coluna{"DOCUMENTO", "Documento", 90}, Coluna{"DESCRICAO", "Descrição", 380}}) {
    ui::GridColumn col;
    col.fieldName = QString::fromLatin1(c.field);
    col.title = QString::fromUtf8(c.title);
    col.width = c.width;
    // True only on the first pass, before any column is added, so the row count appears under
    // Empresa alone.
    if (cxGrid1->columnCount() == 0) {
      col.footer = ui::GridColumn::Footer::Count;
      col.footerFormat = QStringLiteral("Total:,0");
    }
    cxGrid1->addColumn(col);
  }
  cxGrid1->setFooterVisible(true);
  // The grid fills the form below the tool bar (in place of the base's filler).
  QVBoxLayout* fl = formLayout();
  // takeAt passes ownership of the item to the caller, hence the delete. The spacer test keeps a
  // real widget in last place from being removed.
  if (fl->count() > 0 && fl->itemAt(fl->count() - 1)->spacerItem()) delete fl->takeAt(fl->count() - 1);
  fl->addWidget(cxGrid1, 1);

  montaRelatorio();

  ui::connectGuarded(B_Imprime, &QToolButton::clicked, this, [this](bool) { B_ImprimeClick(); });
  onShow = [this] { FormShow(); };

  FormCreate();
}

TF_ProcessarContabilizacaoInconsistencia::~TF_ProcessarContabilizacaoInconsistencia() {
  runDestroy();
  // The grid lets go of the dataset before the dataset goes.
  DS_Inconsistencia->setDataset(nullptr);
  // The report holds a bare pointer to Q_Relatorio's object, so it is detached here rather than
  // relying on the order in which members are destroyed.
  Relatorio.setSource(nullptr);
}

// The base's part of the creation ran in its constructor.
void TF_ProcessarContabilizacaoInconsistencia::FormCreate() {
  sEmpresaContabil = common::RetornaNomeEmpresa(common::RetornaEmpresa().asFloat());
  // Server date, read once at creation: both ends of the period are that day, as in "05/03/2024 a
  // 05/03/2024". It is only header text and does not filter the query.
  const QString hoje = QString::fromStdString(common::RetornaDataHoraServidor().format("dd/mm/yyyy"));
  sPeriodoContabil = hoje + QStringLiteral(" a ") + hoje;
}

void TF_ProcessarContabilizacaoInconsistencia::FormShow() { TF_Single_Form5::FormShow(); }

// Runs once, from the constructor, and leaves the company and period labels empty for
// RelatorioBeforePrint. Columns sit 1 mm apart (Empresa ends at 15, Espécie starts at 16) and the
// last ends at 168 + 22 = 190, the width of the rules; a changed width means shifting every column
// to its right.
void TF_ProcessarContabilizacaoInconsistencia::montaRelatorio() {
  using report::Element;
  Relatorio.title = kTitulo;
  Relatorio.setOrientation(QPageLayout::Portrait);
  Relatorio.setMargins(QMarginsF(10, 10, 10, 10));

  report::FontSpec normal;
  normal.pointSize = 8;
  report::FontSpec negrito = normal;
  negrito.bold = true;
  report::FontSpec titulo = negrito;
  titulo.pointSize = 12;
  report::FontSpec rodape = normal;
  rodape.pointSize = 7;

  // Columns: x and width in mm, in the order of the titles.
  const double xEmp = 0, wEmp = 15, xEsp = 16, wEsp = 25, xDoc = 42, wDoc = 30, xDes = 73, wDes = 75, xDat = 149,
               wDat = 18, xCha = 168, wCha = 22;

  report::Band& cab = Relatorio.band(report::BandKind::PageHeader);
  cab.height = 32;
  cab.add(Element::label({0, 0, 190, 8}, kTitulo, titulo, Qt::AlignCenter));
  cab.add(Element::label({0, 10, 18, 5}, QStringLiteral("Empresa:"), negrito));
  cab.add(Element::label({19, 10, 150, 5}, QString(), normal));
  // Index of the label just added, so this must directly follow its add. With the band empty at
  // the start, the company label gets 2 and the period label 4; inserting an element earlier is
  // harmless only if it is added before these lines run.
  pplbEmpresa_ = static_cast<int>(cab.elements.size()) - 1;
  cab.add(Element::label({0, 16, 18, 5}, QStringLiteral("Período:"), negrito));
  cab.add(Element::label({19, 16, 80, 5}, QString(), normal));
  pplbPeriodo_ = static_cast<int>(cab.elements.size()) - 1;
  cab.add(Element::hline(23, 0, 190, 0.3));
  cab.add(Element::label({xEmp, 24.5, wEmp, 5}, QStringLiteral("Empresa"), negrito));
  cab.add(Element::label({xEsp, 24.5, wEsp, 5}, QStringLiteral("Espécie"), negrito));
  cab.add(Element::label({xDoc, 24.5, wDoc, 5}, QStringLiteral("Documento"), negrito));
  cab.add(Element::label({xDes, 24.5, wDes, 5}, QStringLiteral("Descrição"), negrito));
  cab.add(Element::label({xDat, 24.5, wDat, 5}, QStringLiteral("Data"), negrito));
  cab.add(Element::label({xCha, 24.5, wCha, 5}, QStringLiteral("Chave"), negrito));
  cab.add(Element::hline(30.5, 0, 190, 0.3));

  report::Band& det = Relatorio.band(report::BandKind::Detail);
  det.height = 5;
  det.add(Element::fieldText({xEmp, 0.5, wEmp, 4}, QStringLiteral("CODIGO_EMPRESA"), normal));
  det.add(Element::fieldText({xEsp, 0.5, wEsp, 4}, QStringLiteral("ESPECIE"), normal));
  // The reference is used at once, before a further add could move the band's elements.
  Element& data = det.add(Element::fieldText({xDat, 0.5, wDat, 4}, QStringLiteral("DATA"), normal));
  data.format = dataCurta;
  det.add(Element::fieldText({xCha, 0.5, wCha, 4}, QStringLiteral("CHAVE"), normal));
  det.add(Element::fieldText({xDoc, 0.5, wDoc, 4}, QStringLiteral("DOCUMENTO"), normal));
  det.add(Element::memo({xDes, 0.5, wDes, 4}, QStringLiteral("DESCRICAO_ERRO"), normal));

  report::Band& pe = Relatorio.band(report::BandKind::PageFooter);
  pe.height = 8;
  pe.add(Element::hline(1, 0, 190, 0.3));
  pe.add(Element::label({0, 2, 60, 5}, QStringLiteral("VARNO"), rodape));
  pe.add(Element::system({70, 2, 50, 5}, report::SysData::Date, QStringLiteral("Emissão: "), rodape));
  pe.add(Element::system({140, 2, 50, 5}, report::SysData::PageNumber, QStringLiteral("Pag.: "), rodape,
                         Qt::AlignRight | Qt::AlignVCenter));
}

// Needs the indexes stored by montaRelatorio and must run before prepare, which builds the
// document from these texts.
void TF_ProcessarContabilizacaoInconsistencia::RelatorioBeforePrint() {
  report::Band& cab = Relatorio.band(report::BandKind::PageHeader);
  cab.elements[pplbEmpresa_].text = sEmpresaContabil;
  cab.elements[pplbPeriodo_].text = sPeriodoContabil;
}

void TF_ProcessarContabilizacaoInconsistencia::B_ImprimeClick() {
  // An open query is reused as it stands, so the report shows the rows already listed instead of
  // querying again.
  if (!Q_Inconsistencia.active()) Q_Inconsistencia.open();
  // From the second print on, the report still points at the previous row source, which the next
  // assignment destroys; detaching first avoids a dangling pointer.
  Relatorio.setSource(nullptr);
  Q_Relatorio = std::make_unique<forms::DatasetRowSource>(
      Q_Inconsistencia, QList<forms::DatasetRowSource::Column>{{QStringLiteral("CODIGO_EMPRESA"), {}},
                                                               {QStringLiteral("ESPECIE"), {}},
                                                               {QStringLiteral("DATA"), {}},
                                                               {QStringLiteral("CHAVE"), {}},
                                                               {QStringLiteral("DOCUMENTO"), {}},
                                                               {QStringLiteral("DESCRICAO_ERRO"), {}}});
  Relatorio.setSource(Q_Relatorio.get());
  RelatorioBeforePrint();
  const report::Document documento = Relatorio.prepare();
  // A device that is set receives the prepared document and no dialog appears. Otherwise the
  // result is ignored, so cancelling the dialog just returns to the list.
  if (dispositivoImpressao)
    dispositivoImpressao(documento);
  else
    ImprimeNaImpressora(documento, this);
}

}  // namespace varno::host
