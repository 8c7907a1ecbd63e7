/*
 * Shows the manifests of one company and period and starts the work on them: new, change, cancel,
 * print and search, beside a tab for the day's planning. The constructor wires datasets, tabs and
 * handlers; each showing then loads the companies, fills the filter and searches. B_LocalizaClick
 * copies the filter controls into the query and reopens it, and the dataset's open and scroll
 * events adapt the buttons and repaint the grid for the current row. The editor, the validation
 * and the cancel reason are functions in servicos_. Actions work on the current row of Q_Romaneio,
 * and a refused step leaves by a silent abort.
 */
#include "manifests/U_Romaneio.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>

#include "common/RotinasBanco.h"
#include "forms/FormParts.h"
#include "forms/U_PesquisaGlobal5.h"
#include "manifests/U_InformaMotivoCancelamento.h"
#include "manifests/U_MontagemRegras.h"
#include "manifests/U_MovimentoPedido.h"
#include "manifests/U_Romaneio_Legenda.h"
#include "manifests/U_Romaneio_Partes.h"
#include "platform/db/DateTime.h"
#include "platform/db/Transacao.h"
#include "platform/ui/Abort.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/FormBinding.h"
#include "platform/ui/NumEdit.h"
#include "platform/ui/Prompts.h"
#include "platform/ui/WaitCursor.h"
#include "manifests/U_Romaneio_Interno.h"
#include "manifests/U_Romaneio_Sql.h"

namespace varno::manifests {

// Cleared by the destructor, but only when it still points to the form being destroyed, so a
// second list closing doesn't unregister the first.
TF_Romaneio* F_Romaneio = nullptr;

using namespace lista;

namespace {

const QString kCR = QStringLiteral("\r");

// Sets one display format on several fields. A name the result lacks is skipped without an error,
// so a misspelt field shows up only as an unformatted column.
void formata(db::Dataset& d, std::initializer_list<const char*> campos, const char* formato) {
  for (const char* c : campos)
    if (db::Field* f = d.findField(c)) f->setDisplayFormat(formato);
}

}  // namespace

// ------------------------------------------------------------------ rows written at once

void GravaLinhaJa(db::Dataset& d) {
  // On a refused write the cached change is cancelled before the error goes on, otherwise the
  // refused row would stay pending and be sent again with the next apply.
  try {
    d.applyUpdates();
  } catch (...) {
    d.cancelUpdates();
    throw;
  }
  // Reached only when the apply threw nothing; a refused row leaves by the rethrow above.
  d.commitUpdates();
}

// ------------------------------------------------------------------ form

TF_Romaneio::TF_Romaneio(QWidget* parent, ServicosRomaneio servicos)
    : forms::TF_EntryGrid2(parent),
      ui_(std::make_unique<Componentes>()),
      servicos_(std::move(servicos)) {
  setObjectName(QStringLiteral("F_Romaneio"));
  setWindowTitle(QStringLiteral("Romaneios"));
  resize(1280, 760);  // the size without a window manager that maximizes
  setWindowState(Qt::WindowMaximized);

  // The events registered here use widgets that are created further down, so no dataset may be
  // opened until those exist.
  preparaDatasets();

  // Tool bar: Exclui cancels here; Localiza and Legenda after Imprime.
  B_Exclui->setText(QStringLiteral("&Cancelar"));
  B_Exclui->setToolTip(QStringLiteral("Cancela o Romaneio"));
  Exclui1->setText(QStringLiteral("&Cancelar"));
  B_Print->setEnabled(true);
  ui_->B_Localiza = forms::parts::addSpeedButton(ToolBar1, QStringLiteral("B_Localiza"), QStringLiteral("&Localiza"),
                                            QStringLiteral("Localiza os romaneios"));
  ui_->B_Legenda = forms::parts::addSpeedButton(ToolBar1, QStringLiteral("B_Legenda"), QStringLiteral("&Legenda"),
                                           QStringLiteral("Legenda das cores"));
  // Sair stays last.
  for (QAction* a : ToolBar1->actions())
    if (ToolBar1->widgetForAction(a) == B_Sair) {
      // addAction appends, so taking the button's action off and adding it again puts it after the
      // two buttons just created. actions() returned a copy of the list, so changing the bar
      // inside the loop doesn't disturb the iteration.
      ToolBar1->removeAction(a);
      ToolBar1->addAction(a);
      break;
    }

  auto* empresa = new QWidget(this);
  // Componentes inherits from several generated Ui classes, each with its own setupUi; the
  // qualified name picks the one that fills the company part.
  ui_->Ui::RomaneioEmpresa::setupUi(empresa);
  formLayout()->addWidget(empresa);

  ui_->PageControl1 = new QTabWidget(this);
  ui_->PageControl1->setObjectName(QStringLiteral("PageControl1"));
  ui_->tabRomaneios = montaAbaRomaneios();
  ui_->tabPlanejamentoDia = montaAbaPlanejamento();
  ui_->PageControl1->addTab(ui_->tabRomaneios, QStringLiteral("Romaneios"));
  ui_->PageControl1->addTab(ui_->tabPlanejamentoDia, QStringLiteral("Planejamento do Dia"));
  formLayout()->addWidget(ui_->PageControl1, 1);

  SetClickHandler(B_Novo, [this] { B_NovoClick(); });
  SetClickHandler(B_Altera, [this] { B_AlteraClick(); });
  SetClickHandler(B_Exclui, [this] { B_ExcluiClick(); });
  SetClickHandler(B_Print, [this] { B_PrintClick(); });
  SetClickHandler(ui_->B_Localiza, [this] { B_LocalizaClick(); });
  SetClickHandler(ui_->B_Legenda, [this] { B_LegendaClick(); });
  SetClickHandler(ui_->b_Romaneio, [this] { b_RomaneioClick(); });
  // Switching between active and cancelled searches again at once, with the company, period and
  // number as they stand.
  SetClickHandler(ui_->RB_Ativos, [this] { B_LocalizaClick(); });
  SetClickHandler(ui_->RB_Cancelados, [this] { B_LocalizaClick(); });
  // activated fires for a choice made by the user, not for setCurrentIndex in code. That is why
  // FormShow, which selects the company itself, calls combo_empresasCloseUp explicitly.
  ui::connectGuarded(ui_->combo_empresas, &QComboBox::activated, this, [this](int) { combo_empresasCloseUp(); });
  ui::connectGuarded(ui_->PageControl1, &QTabWidget::currentChanged, this, [this](int) { PageControl1Change(); });
  // Goes through the button, so a double click does what Altera does and is ignored while Altera
  // is disabled.
  ui::connectGuarded(ui_->grdRomaneio, &ui::DataGrid::cellDoubleClicked, this, [this](int, int) {
    if (B_Altera->isEnabled()) B_Altera->click();
  });
  // F3 opens the manifest search only from the number box; on another control this handler does
  // nothing.
  onF3 = [this](QWidget* alvo) {
    if (alvo == ui_->NumEdit1 && ui_->b_Romaneio->isEnabled()) ui_->b_Romaneio->click();
  };
  onShow = [this] { FormShow(); };
  onDestroy = [this] { FormDestroy(); };
  // Comes last because it hands out the grids that the two tabs above have created.
  FormCreate();
}

// The list's manifests with their writes, the companies, and the planning tab's datasets.
void TF_Romaneio::preparaDatasets() {
  Q_Romaneio.setName("Q_Romaneio");
  Q_Romaneio.sql() = kSqlRomaneio;
  // Edits stay in the cache until they are applied, and the three statements below then write
  // them.
  Q_Romaneio.setCachedUpdates(true);
  Upd_Romaneio.insertSql() = kSqlRomaneioInsert;
  Upd_Romaneio.modifySql() = kSqlRomaneioModify;
  Upd_Romaneio.deleteSql() = kSqlRomaneioDelete;
  // Two users on one manifest: the later save must not undo a cancel or release.
  Upd_Romaneio.setCheckConflicts(true);
  Q_Romaneio.setUpdateObject(&Upd_Romaneio);
  Q_Romaneio.afterOpen = [this](db::Dataset&) { Q_RomaneioAfterOpen(); };
  Q_Romaneio.afterInsert = [this](db::Dataset&) { Q_RomaneioAfterInsert(); };
  // The validator is optional: without one in servicos_ this event does nothing.
  Q_Romaneio.beforePost = [this](db::Dataset&) {
    if (servicos_.validaRomaneio) servicos_.validaRomaneio(*this);
  };
  Q_Romaneio.beforeDelete = [this](db::Dataset&) { Q_RomaneioBeforeDelete(); };
  Q_Romaneio.afterScroll = [this](db::Dataset&) { Q_RomaneioAfterScroll(); };

  Q_Empresa.setName("Q_Empresa");
  Q_Empresa.sql() = kSqlEmpresa;
  Q_CancelaRomaneio.setName("Q_CancelaRomaneio");
  Q_CancelaRomaneio.sql() = kSqlCancelaRomaneio;

  Q_SetorEntrega.setName("Q_SetorEntrega");
  Q_SetorEntrega.sql() = kSqlSetorEntrega;
  Q_SetorEntrega.setCachedUpdates(true);
  Q_SetorEntrega.afterOpen = [this](db::Dataset& d) {
    formata(d, {"PESO_BRUTO"}, "##,##0.0");
    formata(d, {"QTDE_PEDIDO", "TOTAL_ENTREGAS"}, "##,##0");
  };
  // While Selecionando is set, moving through the sectors doesn't reload the available orders.
  // FormShow sets it back to false, so a showing starts with the reload active.
  Q_SetorEntrega.afterScroll = [this](db::Dataset&) {
    if (!Selecionando) AtualizaPedidosDisponiveis();
  };
  Q_PedidoDisponivel.setName("Q_PedidoDisponivel");
  Q_PedidoDisponivel.sql() = kSqlPedidoDisponivel;
  Q_PedidoDisponivel.setCachedUpdates(true);
  Q_PedidoDisponivel.afterOpen = [](db::Dataset& d) {
    formata(d, {"VALOR_TOTAL"}, "##,##0.00");
    formata(d, {"PESO_TOTAL_PEDIDO"}, "##,##0.0");
    formata(d, {"ORDEM_CARREGAMENTO"}, kFormatoPosicao);
  };
  Q_RomaneioPlanejado.setName("Q_RomaneioPlanejado");
  Q_RomaneioPlanejado.sql() = kSqlRomaneioPlanejado;
  Q_RomaneioPlanejado.setCachedUpdates(true);
  // Only the observation is written back, whatever else the row shows. The row is found by the
  // OLD_ key, the number as it was read.
  Upd_RomaneioPlanejado.modifySql() =
      "UPDATE VARNO_VEN.ROMANEIO SET OBSERVACOES = :OBSERVACOES WHERE SEQUENCIAL_ROMANEIO = :OLD_SEQUENCIAL_ROMANEIO";
  Q_RomaneioPlanejado.setUpdateObject(&Upd_RomaneioPlanejado);
  Upd_RomaneioPlanejado.setCheckConflicts(true);
  Q_RomaneioPlanejado.afterOpen = [](db::Dataset& d) {
    formata(d, {"VALOR_TOTAL"}, "##,##0.00");
    formata(d, {"CAPACIDADE_CARGA", "PESO_BRUTO", "PESO_LIQUIDO", "CAPACIDADE_DISPONIVEL"}, "##,##0.0");
    formata(d, {"QUANTIDADE_TOTAL", "QUANTIDADE_ENTREGAS", "CAPACIDADE_M3", "VOLUME_M3", "CAPACIDADE_DISPONIVEL_M3"},
            "##,##0");
  };
  // Written at once; an observation another desk wrote meanwhile is not overwritten and the
  // grid drops the refused text.
  Q_RomaneioPlanejado.afterPost = [](db::Dataset& d) { GravaLinhaJa(d); };
  Q_PedidoRomaneioPlanejado.setName("Q_PedidoRomaneioPlanejado");
  Q_PedidoRomaneioPlanejado.sql() = kSqlPedidoRomaneioPlanejado;
  Q_PedidoRomaneioPlanejado.setCachedUpdates(true);
  Q_PedidoRomaneioPlanejado.afterOpen = [](db::Dataset& d) {
    formata(d, {"VALOR_TOTAL_PEDIDO"}, "##,##0.00");
    formata(d, {"PESO_TOTAL_PEDIDO"}, "##,##0.0");
  };
}

// FormDestroy closes datasets that are members of this class, so it has to run from this body: by
// the time the base destructor runs, those members are already gone.
TF_Romaneio::~TF_Romaneio() {
  runDestroy();
  if (F_Romaneio == this) F_Romaneio = nullptr;  // sub-screens must not reach a freed list
}

// Pairs the role names with the data sources for bindDataControls. The names are plain strings, so
// the compiler doesn't notice a misspelt one.
ui::DataSourceRoles TF_Romaneio::papeis() {
  return {{QStringLiteral("Romaneio"), &DS_Romaneio},
          {QStringLiteral("RomaneioPlanejado"), &DS_RomaneioPlanejado},
          {QStringLiteral("PedidoRomaneioPlanejado"), &DS_PedidoRomaneioPlanejado},
          {QStringLiteral("SetorEntrega"), &DS_SetorEntrega},
          {QStringLiteral("PedidoDisponivel"), &DS_PedidoDisponivel}};
}

// The order matters: setupUi creates the controls, which can then be bound, and the grid gets its
// columns last.
QWidget* TF_Romaneio::montaAbaRomaneios() {
  auto* aba = new QWidget(this);
  ui_->Ui::RomaneioRomaneios::setupUi(aba);
  // The period always has both days: emptying one gives its day back (no blank day to search by).
  ui::bindDataControls(aba, papeis());
  // The grid only picks the manifest that the buttons act on; changes to it are made in the
  // editor.
  ui_->grdRomaneio->setReadOnly(true);
  ui_->grdRomaneio->setRowSelect(true);
  montaGradeRomaneio();
  return aba;
}

void TF_Romaneio::montaGradeRomaneio() {
  // Starts from no columns, so the ones added below are the whole layout.
  ui_->grdRomaneio->clearColumns();
  ui_->grdRomaneio->addColumn(ui::readOnlyColumn("SEQUENCIAL_ROMANEIO", QStringLiteral("Número"), 70));
  // The dates carry the time of day (a new manifest's departure too): wide enough for
  // "dd/mm/yyyy hh:mm:ss" in the grid's font.
  const int dataHora = std::max(
      130, ui_->grdRomaneio->fontMetrics().horizontalAdvance(QStringLiteral("00/00/0000 00:00:00")) + 16);
  ui_->grdRomaneio->addColumn(ui::readOnlyColumn("DATA", QStringLiteral("Data"), dataHora));
  ui_->grdRomaneio->addColumn(ui::readOnlyColumn("DATA_SAIDA", QStringLiteral("Saída"), dataHora));
  ui_->grdRomaneio->addColumn(ui::readOnlyColumn("SEQUENCIAL_ROMANEIO_MESTRE", QStringLiteral("Mestre"), 60));
  ui::GridColumn transbordo = ui::readOnlyColumn("POSSUI_ROMANEIO_TRANSBORDO", QStringLiteral("Transbordo"), 70);
  transbordo.checkBox = true;
  ui_->grdRomaneio->addColumn(transbordo);
  ui_->grdRomaneio->addColumn(ui::readOnlyColumn("SEQUENCIAL_TRANSPORTADORA", QStringLiteral("Transportadora"), 90));
  ui_->grdRomaneio->addColumn(ui::readOnlyColumn("RAZAO_SOCIAL_TRANSPORTADORA", QStringLiteral("Razão Social"), 220));
  ui_->grdRomaneio->addColumn(ui::readOnlyColumn("PLACA_VEICULO", QStringLiteral("Placa Veículo"), 90));
  // This column and the Safe Trace one start hidden; combo_empresasCloseUp shows them for
  // companies that use the integration and gives this one the company's own title.
  ui_->grdRomaneio->addColumn(
      ui::readOnlyColumn("SITUACAO_INTEGRACAO", QStringLiteral("Monitoramento"), 110, false));  // grdRavex
  ui_->grdRomaneio->addColumn(ui::readOnlyColumn("SITUACAO_SAFETRACE", QStringLiteral("Safe Trace"), 80, false));
  ui_->grdRomaneio->addColumn(ui::readOnlyColumn("MOTORISTA_NOME", QStringLiteral("Motorista"), 180));
  ui_->grdRomaneio->addColumn(ui::readOnlyColumn("FRETE", QStringLiteral("Frete"), 50));
  ui_->grdRomaneio->addColumn(ui::readOnlyColumn("DATA_REMESSA", QStringLiteral("Remessa"), dataHora));
  ui_->grdRomaneio->addColumn(ui::readOnlyColumn("EMBARCACAO", QStringLiteral("Embarcação"), 120));
  ui_->grdRomaneio->addColumn(ui::readOnlyColumn("OBS_CARGA", QStringLiteral("Observação"), 300));
  // Hidden, without title or width. The row colours don't depend on these two columns, since
  // CorDaLinha reads the fields from the dataset.
  ui_->grdRomaneio->addColumn(ui::readOnlyColumn("SEQUENCIAL_NOTA_SAIDA", QString(), 0, false));
  ui_->grdRomaneio->addColumn(ui::readOnlyColumn("LIBERADO", QString(), 0, false));
  // An invalid fundo means that the row keeps the background it already has.
  ui_->grdRomaneio->onRowStyle = [this](int row, ui::CellStyle& s) {
    QColor texto, fundo;
    CorDaLinha(row, texto, fundo);
    s.text = texto;
    if (fundo.isValid()) s.background = fundo;
  };
}

// Later rules override earlier ones. The base colour is black for an invoiced manifest, green for
// a released one and blue otherwise; the current row then turns white on dark blue. Values are
// read by row index, so painting doesn't move the dataset's cursor.
void TF_Romaneio::CorDaLinha(int row, QColor& texto, QColor& fundo) const {
  fundo = QColor();
  // With a closed list or a row outside it, fundo is left invalid and texto stays as the caller
  // passed it.
  if (!Q_Romaneio.active() || row < 0 || row >= Q_Romaneio.recordCount()) return;
  const auto valor = [&](const char* campo) -> const db::Field* { return Q_Romaneio.findField(campo); };
  const db::Field* nota = valor("SEQUENCIAL_NOTA_SAIDA");
  const db::Field* liberado = valor("LIBERADO");
  const db::Field* situacao = valor("SITUACAO");
  if (nota && nota->asFloatAt(row) == 1)
    texto = Qt::black;
  else
    // Released rows in the legend's green (0,128,0), not lime.
    texto = (liberado && liberado->asFloatAt(row) == 1) ? QColor(0, 128, 0) : QColor(Qt::blue);
  if (row == Q_Romaneio.currentRow()) {
    texto = Qt::white;
    fundo = QColor(10, 36, 106);
  }
  // Comes last so that a cancelled manifest is red even when it is the current row. For a
  // released, cancelled and current row the text goes green, white, red, while the dark blue
  // background stays.
  if (situacao && situacao->asStringAt(row) == "C") texto = Qt::red;
}

void TF_Romaneio::FormCreate() {
  // MainTable and Grid belong to the base form, whose shared handlers work on whatever they point
  // to.
  MainTable = &Q_Romaneio;
  Grid = ui_->grdRomaneio;
  for (ui::DataGrid* g :
       {ui_->grdRomaneio, ui_->grdRomaneioPlanejado, ui_->grdPedidoRomaneioPlanejado,
        ui_->grdSetorEntrega, ui_->grdPedidoDisponivel})
    g->setStyleSheetName(QStringLiteral("Default"));
  // 0 opens the list on the current day. FormShow treats 1 as a call that brings its own company,
  // date and manifest number in vCodEmpresa, vDataRomaneio and vSequencialRomaneio.
  OrigemAcesso = 0;
}

void TF_Romaneio::FormDestroy() {
  forms::TF_EntryGrid2::FormDestroy();
  // The available orders are closed before the sectors, whose scroll event reloads them.
  for (db::Dataset* d : std::initializer_list<db::Dataset*>{&Q_PedidoRomaneioPlanejado, &Q_RomaneioPlanejado,
                                                            &Q_PedidoDisponivel, &Q_SetorEntrega, &Q_Empresa})
    d->close();
}

// ------------------------------------------------------------------ company

void TF_Romaneio::preencheEmpresas() {
  ui_->combo_empresas->clear();
  if (!Q_Empresa.active()) return;
  const db::Field& cod = Q_Empresa.fieldByName("CODIGO_EMPRESA");
  const db::Field& nome = Q_Empresa.fieldByName("RAZAO_SOCIAL");
  // The company code is stored as a double in the item's data. EmpresaSelecionada and
  // SelecionaEmpresa rely on that, so a change of type here must be made in both.
  for (int r = 0; r < Q_Empresa.recordCount(); ++r)
    ui_->combo_empresas->addItem(QString::fromStdString(nome.asStringAt(r)), cod.asFloatAt(r));
}

// 0 stands for no company chosen, and combo_empresasCloseUp tests for it before moving Q_Empresa.
double TF_Romaneio::EmpresaSelecionada() const {
  const QVariant v = ui_->combo_empresas->currentData();
  return v.isValid() ? v.toDouble() : 0;
}

// Selects the company in the combo and moves Q_Empresa to the same row. For a code that isn't in
// the combo, findData gives -1: the combo is left without a choice, EmpresaSelecionada then
// returns 0, and Q_Empresa stays where it was.
void TF_Romaneio::SelecionaEmpresa(double codigo) {
  const int i = ui_->combo_empresas->findData(codigo);
  ui_->combo_empresas->setCurrentIndex(i);
  if (Q_Empresa.active() && i >= 0) Q_Empresa.locate("CODIGO_EMPRESA", db::Value(codigo));
}

// Brings Q_Empresa to the chosen company first, because the flags below are read from its current
// row. Only columns change here: the manifests listed stay those of the last search until the next
// one.
void TF_Romaneio::combo_empresasCloseUp() {
  if (Q_Empresa.active() && EmpresaSelecionada() > 0)
    Q_Empresa.locate("CODIGO_EMPRESA", db::Value(EmpresaSelecionada()));
  const bool temEmpresa = Q_Empresa.active() && !Q_Empresa.isEmpty();
  const QString titulo =
      temEmpresa ? QString::fromStdString(Q_Empresa.fieldByName("DESCRICAO_TITULO_INTEG").asString()) : QString();
  // Without a company row both flags are false, so both integration columns are hidden.
  const bool monitora = temEmpresa && Q_Empresa.fieldByName("UTILIZA_MONITORAMENTO_VIAGEM").asFloat() == 1;
  const bool safeTrace = temEmpresa && Q_Empresa.fieldByName("INTEGRA_SAFE_TRACE").asFloat() == 1;
  mostraColuna(ui_->grdRomaneio, "SITUACAO_INTEGRACAO", monitora, &titulo);
  mostraColuna(ui_->grdRomaneio, "SITUACAO_SAFETRACE", safeTrace);
}

// ------------------------------------------------------------------ show and list

void TF_Romaneio::setPeriodo(double inicial, double final) {
  poeData(ui_->OstrelDateTimeEdit1, inicial);
  poeData(ui_->OstrelDateTimeEdit2, final);
}

// The order is fixed: the companies must be in the combo before one can be selected, and the
// filter must be complete before B_LocalizaClick reads it.
void TF_Romaneio::FormShow() {
  forms::TF_EntryGrid2::FormShow();
  Selecionando = false;
  // Closed and reopened at each showing, so changes to the companies since the last one are picked
  // up.
  Q_Empresa.close();
  Q_Empresa.open();
  preencheEmpresas();
  SelecionaEmpresa(common::RetornaEmpresa().asFloat());
  if (OrigemAcesso == 1) {
    SelecionaEmpresa(vCodEmpresa);
    // Only the day is kept. A manifest dated 14:30 gives its day as both start and end of the
    // period.
    const double dia = db::DateTime(vDataRomaneio).date().days;
    setPeriodo(dia, dia);
    ui_->NumEdit1->setValue(vSequencialRomaneio);
  } else {
    const double hoje = common::RetornaDataHoraServidor().date().days;
    setPeriodo(hoje, hoje);
  }
  B_LocalizaClick();
  combo_empresasCloseUp();
  ui_->PageControl1->setCurrentWidget(ui_->tabRomaneios);
}

// Closes the list before changing the parameters, so that the open below runs with the new filter.
// Also called by the radio buttons, by FormShow and after a cancel, so it must cope with whatever
// the controls hold at that moment.
void TF_Romaneio::B_LocalizaClick() {
  ui::WaitCursor ampulheta;
  Q_Romaneio.close();
  Q_Romaneio.paramByName("CODIGO_EMPRESA").setAsFloat(EmpresaSelecionada());
  Q_Romaneio.paramByName("DATA_INICIAL").setAsDateTime(dataDe(ui_->OstrelDateTimeEdit1));
  Q_Romaneio.paramByName("DATA_FINAL").setAsDateTime(dataDe(ui_->OstrelDateTimeEdit2));
  Q_Romaneio.paramByName("SEQUENCIAL_ROMANEIO").setAsFloat(ui_->NumEdit1->value());
  Q_Romaneio.paramByName("SITUACAO").setAsString(ui_->RB_Cancelados->isChecked() ? "C" : "A");
  Q_Romaneio.open();
  // The planning lists are reloaded only while their tab is in use. The sectors come before the
  // available orders, which follow the current sector.
  if (PlanejamentoAtivo()) {
    AtualizaSetoresEntrega();
    AtualizaRomaneiosPlanejados();
    AtualizaPedidosDisponiveis();
  }
}

void TF_Romaneio::Q_RomaneioAfterOpen() {
  formata(Q_Romaneio, {"VALOR_FRETE"}, "##,##0.00");
  aplicaBotoesLinha();
}

// CorDaLinha highlights the row that is current when it paints, so after a move both the row left
// and the row reached need repainting.
void TF_Romaneio::Q_RomaneioAfterScroll() {
  aplicaBotoesLinha();
  ui_->grdRomaneio->invalidate();
}

// Despite its name, SEQUENCIAL_NOTA_SAIDA is compared with 1, as a yes/no mark. An invoiced or
// cancelled manifest can't be cancelled, but Altera stays usable under the text Detalhes, so it
// can still be looked at.
void TF_Romaneio::aplicaBotoesLinha() {
  if (!Q_Romaneio.active()) return;
  const bool faturado = Q_Romaneio.fieldByName("SEQUENCIAL_NOTA_SAIDA").asFloat() == 1;
  const bool cancelado = Q_Romaneio.fieldByName("SITUACAO").asString() == "C";
  const bool aberto = !faturado && !cancelado;
  B_Altera->setText(aberto ? QStringLiteral("&Altera") : QStringLiteral("&Detalhes"));
  Altera1->setText(B_Altera->text());
  B_Exclui->setEnabled(aberto);
  Exclui1->setEnabled(aberto);
}

// Gives a new row its starting values: active, not shipped, not released, no freight value. The
// company comes from the combo, so one must be chosen before the insert.
void TF_Romaneio::Q_RomaneioAfterInsert() {
  Q_Romaneio.fieldByName("CODIGO_EMPRESA").setAsFloat(EmpresaSelecionada());
  Q_Romaneio.fieldByName("EXPORTACAO").setAsFloat(0);
  Q_Romaneio.fieldByName("TIPO_TRANSPORTE").setAsString("PR");
  Q_Romaneio.fieldByName("EXPEDIDO").setAsFloat(0);
  Q_Romaneio.fieldByName("LIBERADO").setAsFloat(0);
  Q_Romaneio.fieldByName("VALOR_FRETE").setAsFloat(0);
  Q_Romaneio.fieldByName("LOCAL_EXPEDICAO").setAsString("L");
  Q_Romaneio.fieldByName("POSSUI_ROMANEIO_TRANSBORDO").setAsFloat(0);
  Q_Romaneio.fieldByName("SITUACAO").setAsString("A");
  LiberadoNew = 0;
  LiberadoOld = 0;
  // A null result, when the company has no parameter row or no default freight in it, becomes 0.
  db::Value frete = db::scalar("SELECT FRETE_PADRAO FROM VARNO_VEN.PARAMETROS WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA",
                               {{"CODIGO_EMPRESA", db::Value(EmpresaSelecionada())}});
  Q_Romaneio.fieldByName("CODIGO_MODALIDADE_FRETE").setAsFloat(frete.isNull() ? 0 : frete.asFloat());
  // The number is drawn when the row is inserted, not when it is saved. An Oracle sequence doesn't
  // take numbers back, so giving up the new manifest leaves a gap in the numbering.
  Q_Romaneio.fieldByName("SEQUENCIAL_ROMANEIO")
      .setAsFloat(db::scalar("SELECT VARNO_VEN.SQ_ROMANEIO.NEXTVAL SEQUENCE FROM DUAL").asFloat());
}

// Refuses the delete while orders or sanitary certificates hang on the manifest; the silent abort
// after the warning stops it. The orders are tested first: with 3 orders and 2 certificates the
// user reads about the 3 orders, and about the certificates only on a later try.
void TF_Romaneio::Q_RomaneioBeforeDelete() {
  const double romaneio = Q_Romaneio.fieldByName("SEQUENCIAL_ROMANEIO").asFloat();
  db::Query q;
  q.sql() = kSqlDependentesRomaneio;
  q.paramByName("SEQUENCIAL_ROMANEIO").setAsFloat(romaneio);
  q.open();
  // No row means nothing to count, and the delete goes on.
  if (q.isEmpty()) return;
  const auto pedidos = q.fieldByName("QTD_PEDIDOS").value().asInteger();
  const auto certificados = q.fieldByName("QTD_CERTIFICADOS").value().asInteger();
  const QString titulo = QStringLiteral(".:: Advertência ::.");
  if (pedidos > 0) {
    ui::prompts().warning(QStringLiteral("Este romaneio possui ") + QString::number(pedidos) +
                              QStringLiteral(" pedidos relacionados em sua carga!") + kCR +
                              QStringLiteral("Remova esses pedidos da carga para excluir o romaneio."),
                          titulo);
    ui::silentAbort();
  }
  if (certificados > 0) {
    ui::prompts().warning(QStringLiteral("Este romaneio possui ") + QString::number(certificados) +
                              QStringLiteral(" certificados sanitários relacionados!") + kCR +
                              QStringLiteral("Remova esses certificados sanitários para excluir o romaneio."),
                          titulo);
    ui::silentAbort();
  }
}

// ------------------------------------------------------------------ actions

void TF_Romaneio::B_NovoClick() {
  // flag is 1 for a new manifest and 2 for a change, set before the editor opens.
  flag = 1;
  // Only the two settings below are given; the others stay as a new EstadoEditorRomaneio has them.
  EstadoEditorRomaneio estado;
  estado.painelPrincipal.set(true);
  estado.chkTransbordo.set(true);
  abreEditor(true, estado);
}

// Works out, from the current row, which parts of the editor are enabled for a change. The
// invoicing rules apply only when forma_faturamento is "R"; with another value, a manifest that
// isn't cancelled gets a state with nothing set.
EstadoEditorRomaneio TF_Romaneio::EstadoEditorAltera() {
  EstadoEditorRomaneio e;
  if (common::RetornaConfiguracao("forma_faturamento").asString() == "R") {
    // A partly invoiced manifest counts as not invoiced: with SEQUENCIAL_NOTA_SAIDA at 1 and
    // POSSUI_PEDIDO_SEM_FATURAR at 1 it is still open to every change below.
    const bool naoFaturado = Q_Romaneio.fieldByName("POSSUI_PEDIDO_SEM_FATURAR").asFloat() != 0 ||
                             Q_Romaneio.fieldByName("SEQUENCIAL_NOTA_SAIDA").asFloat() != 1;
    if (naoFaturado) {
      e.montagemCarga.set(true);
      e.removerPedido.set(true);
      e.detalhesCarga.set(true);
      e.ordemCarregamento.set(true);
      e.transbordo.set(true);
      e.painelPrincipal.set(true);
      e.colunaMarcarPedido.set(true);
      e.chkTransbordo.set(true);
    } else {
      // Once wholly invoiced, only the transshipment parts can stay open. With ALTERA_TRANSBORDO
      // at 1 these four are on, with 0 they are off, and the four after them are off in both
      // cases.
      const bool transbordo = Q_Romaneio.fieldByName("ALTERA_TRANSBORDO").asFloat() > 0;
      e.montagemCarga.set(transbordo);
      e.transbordo.set(transbordo);
      e.painelPrincipal.set(transbordo);
      e.chkTransbordo.set(transbordo);
      e.removerPedido.set(false);
      e.detalhesCarga.set(false);
      e.ordemCarregamento.set(false);
      e.colunaMarcarPedido.set(false);
    }
  }
  // Comes after the invoicing rules so that a cancelled manifest overrides them. The three other
  // transshipment and main panel settings keep what was decided above.
  if (Q_Romaneio.fieldByName("SITUACAO").asString() == "C") {
    e.montagemCarga.set(false);
    e.removerPedido.set(false);
    e.detalhesCarga.set(false);
    e.ordemCarregamento.set(false);
    e.colunaMarcarPedido.set(false);
  }
  return e;
}

void TF_Romaneio::B_AlteraClick() {
  forms::TF_EntryGrid2::B_AlteraClick();
  SelecionaRomaneioPlanejado();
  flag = 2;
  // Read from the current row, so it has to wait until the two calls above have settled the
  // selection.
  const EstadoEditorRomaneio estado = EstadoEditorAltera();
  abreEditor(false, estado);
}

// The permission is a row for the company and the connected database user, which Oracle's USER
// returns. No row gives null, meaning not allowed.
bool TF_Romaneio::PermiteCancelarRomaneio() {
  const db::Value v = db::scalar(
      "SELECT 1 FROM VARNO_VEN.PERMISSAO_CANCELAR_ROMANEIO PC WHERE PC.CODIGO_EMPRESA = :CODIGO_EMPRESA AND PC.USUARIO = USER",
      {{"CODIGO_EMPRESA", db::Value(EmpresaSelecionada())}});
  return !v.isNull();
}

// Returns true or doesn't return at all: with orders present it shows the error and aborts. It
// counts in the database because the list row may be older than the last order added.
bool TF_Romaneio::ValidaRomaneioSemPedidos(double romaneio) {
  const auto n = db::scalar("SELECT COUNT(*) FROM VARNO_VEN.PEDIDO WHERE SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO",
                            {{"SEQUENCIAL_ROMANEIO", db::Value(romaneio)}})
                     .asInteger();
  if (n > 0) {
    ui::prompts().error(QStringLiteral("Operação não permitida! O Romaneio ") +
                        QString::fromStdString(db::floatText(romaneio)) +
                        QStringLiteral(" possui Pedidos vinculados a ele!") + kCR +
                        QStringLiteral("Por favor, utilize a opção de Remover Pedidos do Romaneio e repita a operação!"));
    ui::silentAbort();
  }
  return true;
}

// Runs in the caller's transaction and doesn't commit. An error is shown here and turned into a
// silent abort, so the caller is left before its commit and the user sees one message.
void TF_Romaneio::CancelarRomaneio(double motivo, double romaneio) {
  try {
    Q_CancelaRomaneio.close();
    Q_CancelaRomaneio.paramByName("ID_MOTIVO_CANCELAMENTO").setAsFloat(motivo);
    Q_CancelaRomaneio.paramByName("SEQUENCIAL_ROMANEIO").setAsFloat(romaneio);
    Q_CancelaRomaneio.execSql();
  } catch (const ui::Abort&) {
    throw;
  } catch (const std::exception& e) {
    ui::prompts().error(QStringLiteral("Houve um problema ao cancelar o Romaneio! Erro: ") + QString::fromUtf8(e.what()));
    ui::silentAbort();
  }
}

void TF_Romaneio::B_ExcluiClick() {
  SelecionaRomaneioPlanejado();
  if (!Q_Romaneio.active() || Q_Romaneio.isEmpty()) {
    ui::prompts().error(QStringLiteral("Selecione um registro para Cancelar!"));
    return;
  }
  if (!PermiteCancelarRomaneio()) {
    ui::prompts().error(
        QStringLiteral("Usuário sem premissão para Cancelar Romaneios! Por favor, verifique as Permissões nos "
                       "Parametros Comerciais!"));
    return;
  }
  // From here on the list is reloaded however the cancel ends.
  struct Recarrega {
    // Declared before the transaction and therefore destroyed after it, so the reload runs when
    // the transaction has already ended, whether by commit or not.
    TF_Romaneio* f;
    ~Recarrega() {
      // Runs under ui::guard because an exception leaving a destructor would end the program.
      ui::guard([this] { f->B_LocalizaClick(); });
    }
  } recarrega{this};
  // Kept in a local before the dialog opens, so the check and the cancel work on the manifest the
  // user picked even if the list moves meanwhile.
  const double romaneio = Q_Romaneio.fieldByName("SEQUENCIAL_ROMANEIO").asFloat();
  if (!servicos_.motivoCancelamento) return TelaIndisponivel();
  const double motivo = servicos_.motivoCancelamento(*this);
  // 0 means that no reason was chosen. Nothing has been locked or written yet, but the list is
  // still reloaded on the way out.
  if (motivo == 0) return;
  // No order can join the manifest between the check and the cancel.
  db::Transacao t;
  // Taken only after the reason dialog has closed, so other users don't wait on the lock while
  // this one decides.
  TravaRomaneio(romaneio);
  ValidaRomaneioSemPedidos(romaneio);
  CancelarRomaneio(motivo, romaneio);
  // Reached only with a count of 0 and a cancel that ran without error, since both calls above
  // leave by exception otherwise.
  t.commit();
}

void TF_Romaneio::abreEditor(bool novo, const EstadoEditorRomaneio& estado) {
  if (servicos_.editorRomaneio)
    servicos_.editorRomaneio(*this, novo, estado);
  else
    TelaIndisponivel();
}

void TF_Romaneio::B_PrintClick() {
  // Grid is a shared member that can be pointed elsewhere, so it is set back to the manifest list
  // before the base form prints.
  Grid = ui_->grdRomaneio;
  forms::TF_EntryGrid2::B_PrintClick();
}

void TF_Romaneio::B_LegendaClick() {
  TF_Romaneio_Legenda legenda(this);
  legenda.showModal();
}

// Uses the application's shared search form when there is one; otherwise it creates its own, which
// proprio frees on return.
void TF_Romaneio::b_RomaneioClick() {
  ui_->NumEdit1->setFocus();
  std::unique_ptr<forms::TF_PesquisaGlobal5> proprio;
  forms::TF_PesquisaGlobal5* pesquisa = forms::F_PesquisaGlobal5;
  if (!pesquisa) {
    proprio = std::make_unique<forms::TF_PesquisaGlobal5>(this);
    pesquisa = proprio.get();
  }
  // The search is limited to the company and period now in the filter. The choice between active
  // and cancelled isn't passed on.
  const db::Value v =
      pesquisa->Open(QString::fromUtf8(kSqlPesquisaRomaneio),
                     1, 1, 1, forms::pgWordSearch, QString(),
                     {{"CODIGO_EMPRESA", db::Value(EmpresaSelecionada())},
                      {"DATA_INICIAL", db::Value(dataDe(ui_->OstrelDateTimeEdit1))},
                      {"DATA_FINAL", db::Value(dataDe(ui_->OstrelDateTimeEdit2))}});
  // Null means that nothing was picked, and the number in the box stays. A picked number only
  // fills the filter; the list changes at the next search.
  if (!v.isNull()) ui_->NumEdit1->setValue(v.asFloat());
}

}  // namespace varno::manifests
