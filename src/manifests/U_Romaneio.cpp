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
#include "platform/db/DateTime.h"
#include "platform/db/Transacao.h"
#include "platform/ui/Abort.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/FormBinding.h"
#include "platform/ui/NumEdit.h"
#include "platform/ui/Prompts.h"
#include "platform/ui/WaitCursor.h"
#include "ui_U_Romaneio_AcoesPlanejamento.h"
#include "ui_U_Romaneio_Empresa.h"
#include "ui_U_Romaneio_Planejados.h"
#include "ui_U_Romaneio_Romaneios.h"
#include "ui_U_Romaneio_SetoresPedidos.h"

namespace varno::manifests {

TF_Romaneio* F_Romaneio = nullptr;

namespace {

const QString kCR = QStringLiteral("\r");

constexpr const char* kUpdInsert =
    "INSERT INTO VARNO_VEN.ROMANEIO (SEQUENCIAL_ROMANEIO, CODIGO_EMPRESA, SEQUENCIAL_TRANSPORTADORA, DATA, OBSERVACOES,\n"
    "  EXPORTACAO, DATA_SAIDA, FRETE, EMBARCACAO, DATA_REMESSA, PLACA_VEICULO, UF_PLACA, PLACA_CARRETA, PLACA_CARRETA2,\n"
    "  NUMERO_LACRE, TIPO_TRANSPORTE, CODIGO_VEICULO, CODIGO_MOTORISTA, SEQUENCIAL_REGIAO_VENDA, CODIGO_ENTREGADOR,\n"
    "  CODIGO_ENTREGADOR2, LIBERADO, SEQUENCIAL_ROMANEIO_MESTRE, OBSERVACAO_NOTA_GERAL, EXPEDIDO, VALOR_FRETE,\n"
    "  CARREGAMENTO, ID_PESAGEM, ID_CTE_PEDIDO, SELO_FISCAL_NUMERO, SELO_FISCAL_DIGITO, SELO_FISCAL_SERIE,\n"
    "  LOCAL_EXPEDICAO, ID_ARMAZEM_EXPORTACAO, POSSUI_ROMANEIO_TRANSBORDO, ID_SETOR_ENTREGA, STATUS_MONITORAMENTO,\n"
    "  DATA_ENVIO_MONITORAMENTO, USUARIO_ENVIO_MONITORAMENTO, DATA_CANCELAMENTO_MONI, USUARIO_CANCELAMENTO_MONI,\n"
    "  PROTOCOLO_ENVIO_MONI, CODIGO_MODALIDADE_FRETE, SITUACAO, HORARIO_SAIDA, HORARIO_SAIDA_REMESSA,\n"
    "  ID_TIPO_OPERACAO_TRANSP)\n"
    "VALUES (:SEQUENCIAL_ROMANEIO, :CODIGO_EMPRESA, :SEQUENCIAL_TRANSPORTADORA, :DATA, :OBSERVACOES,\n"
    "  :EXPORTACAO, :DATA_SAIDA, :FRETE, :EMBARCACAO, :DATA_REMESSA, :PLACA_VEICULO, :UF_PLACA, :PLACA_CARRETA,\n"
    "  :PLACA_CARRETA2, :NUMERO_LACRE, :TIPO_TRANSPORTE, :CODIGO_VEICULO, :CODIGO_MOTORISTA, :SEQUENCIAL_REGIAO_VENDA,\n"
    "  :CODIGO_ENTREGADOR, :CODIGO_ENTREGADOR2, NVL(:LIBERADO, 0), :SEQUENCIAL_ROMANEIO_MESTRE, :OBSERVACAO_NOTA_GERAL,\n"
    "  NVL(:EXPEDIDO, 0), :VALOR_FRETE, :CARREGAMENTO, :ID_PESAGEM, :ID_CTE_PEDIDO, :SELO_FISCAL_NUMERO,\n"
    "  :SELO_FISCAL_DIGITO, :SELO_FISCAL_SERIE, :LOCAL_EXPEDICAO, :ID_ARMAZEM_EXPORTACAO,\n"
    "  :POSSUI_ROMANEIO_TRANSBORDO, :ID_SETOR_ENTREGA, :STATUS_MONITORAMENTO, :DATA_ENVIO_MONITORAMENTO,\n"
    "  :USUARIO_ENVIO_MONITORAMENTO, :DATA_CANCELAMENTO_MONI, :USUARIO_CANCELAMENTO_MONI, :PROTOCOLO_ENVIO_MONI,\n"
    "  :CODIGO_MODALIDADE_FRETE, :SITUACAO, :HORARIO_SAIDA, :HORARIO_SAIDA_REMESSA, :ID_TIPO_OPERACAO_TRANSP)";

constexpr const char* kUpdModify =
    "UPDATE VARNO_VEN.ROMANEIO SET CODIGO_EMPRESA = :CODIGO_EMPRESA, SEQUENCIAL_TRANSPORTADORA = :SEQUENCIAL_TRANSPORTADORA,\n"
    "  DATA = :DATA, OBSERVACOES = :OBSERVACOES, EXPORTACAO = :EXPORTACAO, DATA_SAIDA = :DATA_SAIDA, FRETE = :FRETE,\n"
    "  EMBARCACAO = :EMBARCACAO, DATA_REMESSA = :DATA_REMESSA, PLACA_VEICULO = :PLACA_VEICULO, UF_PLACA = :UF_PLACA,\n"
    "  PLACA_CARRETA = :PLACA_CARRETA, PLACA_CARRETA2 = :PLACA_CARRETA2, NUMERO_LACRE = :NUMERO_LACRE,\n"
    "  TIPO_TRANSPORTE = :TIPO_TRANSPORTE, CODIGO_VEICULO = :CODIGO_VEICULO, CODIGO_MOTORISTA = :CODIGO_MOTORISTA,\n"
    "  SEQUENCIAL_REGIAO_VENDA = :SEQUENCIAL_REGIAO_VENDA, CODIGO_ENTREGADOR = :CODIGO_ENTREGADOR,\n"
    "  CODIGO_ENTREGADOR2 = :CODIGO_ENTREGADOR2, LIBERADO = NVL(:LIBERADO, 0),\n"
    "  SEQUENCIAL_ROMANEIO_MESTRE = :SEQUENCIAL_ROMANEIO_MESTRE, OBSERVACAO_NOTA_GERAL = :OBSERVACAO_NOTA_GERAL,\n"
    "  EXPEDIDO = NVL(:EXPEDIDO, 0), VALOR_FRETE = :VALOR_FRETE, CARREGAMENTO = :CARREGAMENTO, ID_PESAGEM = :ID_PESAGEM,\n"
    "  ID_CTE_PEDIDO = :ID_CTE_PEDIDO, SELO_FISCAL_NUMERO = :SELO_FISCAL_NUMERO, SELO_FISCAL_DIGITO = :SELO_FISCAL_DIGITO,\n"
    "  SELO_FISCAL_SERIE = :SELO_FISCAL_SERIE, LOCAL_EXPEDICAO = :LOCAL_EXPEDICAO,\n"
    "  ID_ARMAZEM_EXPORTACAO = :ID_ARMAZEM_EXPORTACAO, POSSUI_ROMANEIO_TRANSBORDO = :POSSUI_ROMANEIO_TRANSBORDO,\n"
    "  ID_SETOR_ENTREGA = :ID_SETOR_ENTREGA, STATUS_MONITORAMENTO = :STATUS_MONITORAMENTO,\n"
    "  DATA_ENVIO_MONITORAMENTO = :DATA_ENVIO_MONITORAMENTO, USUARIO_ENVIO_MONITORAMENTO = :USUARIO_ENVIO_MONITORAMENTO,\n"
    "  DATA_CANCELAMENTO_MONI = :DATA_CANCELAMENTO_MONI, USUARIO_CANCELAMENTO_MONI = :USUARIO_CANCELAMENTO_MONI,\n"
    "  PROTOCOLO_ENVIO_MONI = :PROTOCOLO_ENVIO_MONI, CODIGO_MODALIDADE_FRETE = :CODIGO_MODALIDADE_FRETE,\n"
    "  SITUACAO = :SITUACAO, NUMERO_CONTAINER = :NUMERO_CONTAINER, NUMERO_LACRE_AGENCIA = :NUMERO_LACRE_AGENCIA,\n"
    "  HORARIO_SAIDA = :HORARIO_SAIDA, HORARIO_SAIDA_REMESSA = :HORARIO_SAIDA_REMESSA,\n"
    "  ID_TIPO_OPERACAO_TRANSP = :ID_TIPO_OPERACAO_TRANSP\n"
    " WHERE SEQUENCIAL_ROMANEIO = :OLD_SEQUENCIAL_ROMANEIO";

constexpr const char* kUpdDelete = "DELETE FROM VARNO_VEN.ROMANEIO WHERE SEQUENCIAL_ROMANEIO = :OLD_SEQUENCIAL_ROMANEIO";

db::DateTime dataDe(const QDateEdit* e) {
  const QDate d = e->date();
  if (!d.isValid() || d == e->minimumDate()) return db::DateTime(0);
  return db::DateTime::fromDate(d.year(), d.month(), d.day());
}

void poeData(QDateEdit* e, double dias) {
  if (dias <= 0) {
    e->setDate(e->minimumDate());
    return;
  }
  const auto p = db::DateTime(dias).decode();
  e->setDate(QDate(p.year, p.month, p.day));
}

// A blank date shows as empty: the minimum date's special text is one space, which a form
// file cannot hold (whitespace-only texts are dropped).
void dataVaziaEmBranco(QWidget* painel) {
  for (QDateEdit* e : painel->findChildren<QDateEdit*>()) e->setSpecialValueText(QStringLiteral(" "));
}

ui::GridColumn col(const char* campo, const QString& titulo, int largura, bool visivel = true) {
  ui::GridColumn c;
  c.fieldName = QString::fromLatin1(campo);
  c.title = titulo;
  c.width = largura;
  c.visible = visivel;
  c.readOnly = true;
  return c;
}

ui::GridColumn colMarca() {
  ui::GridColumn c;
  c.fieldName = QStringLiteral("SELECIONADO");
  c.title = QStringLiteral(" ");
  c.width = 24;
  c.checkBox = true;
  return c;
}

void formata(db::Dataset& d, std::initializer_list<const char*> campos, const char* formato) {
  for (const char* c : campos)
    if (db::Field* f = d.findField(c)) f->setDisplayFormat(formato);
}

void mostraColuna(ui::DataGrid* g, const char* campo, bool visivel, const QString* titulo = nullptr) {
  const int i = g->columnOf(QString::fromLatin1(campo));
  if (i < 0) return;
  ui::GridColumn c = g->column(i);
  c.visible = visivel;
  if (titulo) c.title = *titulo;
  g->setColumn(i, c);
}

// Restores a dataset's row when the block ends (also on error).
struct VoltaPosicao {
  db::Dataset& d;
  db::Bookmark b;
  explicit VoltaPosicao(db::Dataset& ds) : d(ds), b(ds.active() ? ds.bookmark() : db::Bookmark{}) {}
  ~VoltaPosicao() {
    try {
      if (d.active() && !b.empty() && d.bookmarkValid(b)) d.gotoBookmark(b);
    } catch (...) {
    }
  }
};

// Refreshes the planning lists when adding or removing planned orders ends, however it ends.
struct AtualizaPlanejamentoAoSair {
  TF_Romaneio* f;
  ~AtualizaPlanejamentoAoSair() {
    ui::guard([this] {
      f->AtualizaSetoresEntrega();
      f->AtualizaPedidosDisponiveis();
      f->AtualizaRomaneiosPlanejados();
    });
  }
};

// Runs acao on every marked row of d: a row that fails shows its error and the others go on;
// an Abort stops the run.
void paraCadaMarcado(db::Dataset& d, const std::function<void()>& acao) {
  d.first();
  while (!d.eof()) {
    if (d.fieldByName("SELECIONADO").asFloat() == 1) {
      try {
        acao();
      } catch (const ui::Abort&) {
        throw;
      } catch (const std::exception& e) {
        ui::prompts().error(QString::fromUtf8(e.what()));
      }
    }
    d.next();
  }
}

}  // namespace

// ------------------------------------------------------------------ hooks

std::function<void(TF_Romaneio&, bool, const EstadoEditorRomaneio&)> TF_Romaneio::EditorRomaneio;
std::function<void(TF_Romaneio&)> TF_Romaneio::ValidaRomaneio;
std::function<double(TF_Romaneio&)> TF_Romaneio::MotivoCancelamento;

void TF_Romaneio::TelaIndisponivel() { ui::prompts().information(QStringLiteral("Tela não disponível nesta versão.")); }

void TF_Romaneio::RestauraHooks() {
  EditorRomaneio = [](TF_Romaneio&, bool, const EstadoEditorRomaneio&) { TelaIndisponivel(); };
  ValidaRomaneio = [](TF_Romaneio&) {};
  MotivoCancelamento = [](TF_Romaneio& f) {
    TF_InformaMotivoCancelamento dialogo(&f);
    return dialogo.MotivoCancelamento();
  };
}

namespace {
const bool hooksPadrao = (TF_Romaneio::RestauraHooks(), true);
}

// ------------------------------------------------------------------ form

TF_Romaneio::TF_Romaneio(QWidget* parent)
    : forms::TF_EntryGrid2(parent),
      empresa_(std::make_unique<Ui::RomaneioEmpresa>()),
      romaneios_(std::make_unique<Ui::RomaneioRomaneios>()),
      planejados_(std::make_unique<Ui::RomaneioPlanejados>()),
      acoes_(std::make_unique<Ui::RomaneioAcoesPlanejamento>()),
      setores_(std::make_unique<Ui::RomaneioSetoresPedidos>()) {
  (void)hooksPadrao;
  setObjectName(QStringLiteral("F_Romaneio"));
  setWindowTitle(QStringLiteral("Romaneios"));
  resize(1280, 760);  // the size without a window manager that maximizes
  setWindowState(Qt::WindowMaximized);

  Q_Romaneio.setName("Q_Romaneio");
  Q_Romaneio.sql() = kSqlRomaneio;
  Q_Romaneio.setCachedUpdates(true);
  Upd_Romaneio.insertSql() = kUpdInsert;
  Upd_Romaneio.modifySql() = kUpdModify;
  Upd_Romaneio.deleteSql() = kUpdDelete;
  // Two users on one manifest: the later save must not undo a cancel or release.
  Upd_Romaneio.setCheckConflicts(true);
  Q_Romaneio.setUpdateObject(&Upd_Romaneio);
  Q_Romaneio.afterOpen = [this](db::Dataset&) { Q_RomaneioAfterOpen(); };
  Q_Romaneio.afterInsert = [this](db::Dataset&) { Q_RomaneioAfterInsert(); };
  Q_Romaneio.beforePost = [this](db::Dataset&) {
    if (ValidaRomaneio) ValidaRomaneio(*this);
  };
  Q_Romaneio.beforeDelete = [this](db::Dataset&) { Q_RomaneioBeforeDelete(); };
  Q_Romaneio.afterScroll = [this](db::Dataset&) { Q_RomaneioAfterScroll(); };

  Q_Empresa.setName("Q_Empresa");
  Q_Empresa.sql() = kSqlEmpresa;
  Q_CancelaRomaneio.setName("Q_CancelaRomaneio");
  Q_CancelaRomaneio.sql() =
      "UPDATE VARNO_VEN.ROMANEIO SET USUARIO_CANCELAMENTO = USER, DATA_CANCELAMENTO = SYSDATE,\n"
      "       ID_MOTIVO_CANCELAMENTO = :ID_MOTIVO_CANCELAMENTO, SITUACAO = 'C'\n"
      " WHERE SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO";

  Q_SetorEntrega.setName("Q_SetorEntrega");
  Q_SetorEntrega.sql() = kSqlSetorEntrega;
  Q_SetorEntrega.setCachedUpdates(true);
  Q_SetorEntrega.afterOpen = [this](db::Dataset& d) {
    formata(d, {"PESO_BRUTO"}, "##,##0.0");
    formata(d, {"QTDE_PEDIDO", "TOTAL_ENTREGAS"}, "##,##0");
  };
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
  Upd_RomaneioPlanejado.modifySql() =
      "UPDATE VARNO_VEN.ROMANEIO SET OBSERVACOES = :OBSERVACOES WHERE SEQUENCIAL_ROMANEIO = :OLD_SEQUENCIAL_ROMANEIO";
  Q_RomaneioPlanejado.setUpdateObject(&Upd_RomaneioPlanejado);
  Q_RomaneioPlanejado.afterOpen = [](db::Dataset& d) {
    formata(d, {"VALOR_TOTAL"}, "##,##0.00");
    formata(d, {"CAPACIDADE_CARGA", "PESO_BRUTO", "PESO_LIQUIDO", "CAPACIDADE_DISPONIVEL"}, "##,##0.0");
    formata(d, {"QUANTIDADE_TOTAL", "QUANTIDADE_ENTREGAS", "CAPACIDADE_M3", "VOLUME_M3", "CAPACIDADE_DISPONIVEL_M3"},
            "##,##0");
  };
  Q_RomaneioPlanejado.afterPost = [](db::Dataset& d) {
    d.applyUpdates();
    d.commitUpdates();
  };
  Q_PedidoRomaneioPlanejado.setName("Q_PedidoRomaneioPlanejado");
  Q_PedidoRomaneioPlanejado.sql() = kSqlPedidoRomaneioPlanejado;
  Q_PedidoRomaneioPlanejado.setCachedUpdates(true);
  Q_PedidoRomaneioPlanejado.afterOpen = [](db::Dataset& d) {
    formata(d, {"VALOR_TOTAL_PEDIDO"}, "##,##0.00");
    formata(d, {"PESO_TOTAL_PEDIDO"}, "##,##0.0");
  };

  // Tool bar: Exclui cancels here; Localiza and Legenda after Imprime.
  B_Exclui->setText(QStringLiteral("&Cancelar"));
  B_Exclui->setToolTip(QStringLiteral("Cancela o Romaneio"));
  Exclui1->setText(QStringLiteral("&Cancelar"));
  B_Print->setEnabled(true);
  B_Localiza = forms::parts::addSpeedButton(ToolBar1, QStringLiteral("B_Localiza"), QStringLiteral("&Localiza"),
                                            QStringLiteral("Localiza os romaneios"));
  B_Legenda = forms::parts::addSpeedButton(ToolBar1, QStringLiteral("B_Legenda"), QStringLiteral("&Legenda"),
                                           QStringLiteral("Legenda das cores"));
  // Sair stays last.
  for (QAction* a : ToolBar1->actions())
    if (ToolBar1->widgetForAction(a) == B_Sair) {
      ToolBar1->removeAction(a);
      ToolBar1->addAction(a);
      break;
    }

  auto* empresa = new QWidget(this);
  empresa_->setupUi(empresa);
  formLayout()->addWidget(empresa);

  PageControl1 = new QTabWidget(this);
  PageControl1->setObjectName(QStringLiteral("PageControl1"));
  tabRomaneios = montaAbaRomaneios();
  tabPlanejamentoDia = montaAbaPlanejamento();
  PageControl1->addTab(tabRomaneios, QStringLiteral("Romaneios"));
  PageControl1->addTab(tabPlanejamentoDia, QStringLiteral("Planejamento do Dia"));
  formLayout()->addWidget(PageControl1, 1);

  SetClickHandler(B_Novo, [this] { B_NovoClick(); });
  SetClickHandler(B_Altera, [this] { B_AlteraClick(); });
  SetClickHandler(B_Exclui, [this] { B_ExcluiClick(); });
  SetClickHandler(B_Print, [this] { B_PrintClick(); });
  SetClickHandler(B_Localiza, [this] { B_LocalizaClick(); });
  SetClickHandler(B_Legenda, [this] { B_LegendaClick(); });
  SetClickHandler(romaneios_->b_Romaneio, [this] { b_RomaneioClick(); });
  SetClickHandler(romaneios_->RB_Ativos, [this] { B_LocalizaClick(); });
  SetClickHandler(romaneios_->RB_Cancelados, [this] { B_LocalizaClick(); });
  ui::connectGuarded(empresa_->combo_empresas, &QComboBox::activated, this, [this](int) { combo_empresasCloseUp(); });
  ui::connectGuarded(PageControl1, &QTabWidget::currentChanged, this, [this](int) { PageControl1Change(); });
  ui::connectGuarded(romaneios_->grdRomaneio, &ui::DataGrid::cellDoubleClicked, this, [this](int, int) {
    if (B_Altera->isEnabled()) B_Altera->click();
  });
  onF3 = [this](QWidget* alvo) {
    if (alvo == romaneios_->NumEdit1 && romaneios_->b_Romaneio->isEnabled()) romaneios_->b_Romaneio->click();
  };
  onShow = [this] { FormShow(); };
  onDestroy = [this] { FormDestroy(); };
  FormCreate();
}

TF_Romaneio::~TF_Romaneio() {
  runDestroy();
  if (F_Romaneio == this) F_Romaneio = nullptr;  // sub-screens must not reach a freed list
}

ui::DataSourceRoles TF_Romaneio::papeis() {
  return {{QStringLiteral("Romaneio"), &DS_Romaneio},
          {QStringLiteral("RomaneioPlanejado"), &DS_RomaneioPlanejado},
          {QStringLiteral("PedidoRomaneioPlanejado"), &DS_PedidoRomaneioPlanejado},
          {QStringLiteral("SetorEntrega"), &DS_SetorEntrega},
          {QStringLiteral("PedidoDisponivel"), &DS_PedidoDisponivel}};
}

QWidget* TF_Romaneio::montaAbaRomaneios() {
  auto* aba = new QWidget(this);
  romaneios_->setupUi(aba);
  dataVaziaEmBranco(aba);
  ui::bindDataControls(aba, papeis());
  romaneios_->grdRomaneio->setReadOnly(true);
  romaneios_->grdRomaneio->setRowSelect(true);
  montaGradeRomaneio();
  return aba;
}

void TF_Romaneio::montaGradeRomaneio() {
  romaneios_->grdRomaneio->clearColumns();
  romaneios_->grdRomaneio->addColumn(col("SEQUENCIAL_ROMANEIO", QStringLiteral("Número"), 70));
  // The dates carry the time of day (a new manifest's departure too): wide enough for
  // "dd/mm/yyyy hh:mm:ss" in the grid's font.
  const int dataHora = std::max(
      130, romaneios_->grdRomaneio->fontMetrics().horizontalAdvance(QStringLiteral("00/00/0000 00:00:00")) + 16);
  romaneios_->grdRomaneio->addColumn(col("DATA", QStringLiteral("Data"), dataHora));
  romaneios_->grdRomaneio->addColumn(col("DATA_SAIDA", QStringLiteral("Saída"), dataHora));
  romaneios_->grdRomaneio->addColumn(col("SEQUENCIAL_ROMANEIO_MESTRE", QStringLiteral("Mestre"), 60));
  ui::GridColumn transbordo = col("POSSUI_ROMANEIO_TRANSBORDO", QStringLiteral("Transbordo"), 70);
  transbordo.checkBox = true;
  romaneios_->grdRomaneio->addColumn(transbordo);
  romaneios_->grdRomaneio->addColumn(col("SEQUENCIAL_TRANSPORTADORA", QStringLiteral("Transportadora"), 90));
  romaneios_->grdRomaneio->addColumn(col("RAZAO_SOCIAL_TRANSPORTADORA", QStringLiteral("Razão Social"), 220));
  romaneios_->grdRomaneio->addColumn(col("PLACA_VEICULO", QStringLiteral("Placa Veículo"), 90));
  romaneios_->grdRomaneio->addColumn(
      col("SITUACAO_INTEGRACAO", QStringLiteral("Monitoramento"), 110, false));  // grdRavex
  romaneios_->grdRomaneio->addColumn(col("SITUACAO_SAFETRACE", QStringLiteral("Safe Trace"), 80, false));
  romaneios_->grdRomaneio->addColumn(col("MOTORISTA_NOME", QStringLiteral("Motorista"), 180));
  romaneios_->grdRomaneio->addColumn(col("FRETE", QStringLiteral("Frete"), 50));
  romaneios_->grdRomaneio->addColumn(col("DATA_REMESSA", QStringLiteral("Remessa"), dataHora));
  romaneios_->grdRomaneio->addColumn(col("EMBARCACAO", QStringLiteral("Embarcação"), 120));
  romaneios_->grdRomaneio->addColumn(col("OBS_CARGA", QStringLiteral("Observação"), 300));
  romaneios_->grdRomaneio->addColumn(col("SEQUENCIAL_NOTA_SAIDA", QString(), 0, false));
  romaneios_->grdRomaneio->addColumn(col("LIBERADO", QString(), 0, false));
  romaneios_->grdRomaneio->onRowStyle = [this](int row, ui::CellStyle& s) {
    QColor texto, fundo;
    CorDaLinha(row, texto, fundo);
    s.text = texto;
    if (fundo.isValid()) s.background = fundo;
  };
}

void TF_Romaneio::CorDaLinha(int row, QColor& texto, QColor& fundo) const {
  fundo = QColor();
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
  if (situacao && situacao->asStringAt(row) == "C") texto = Qt::red;
}

QWidget* TF_Romaneio::montaAbaPlanejamento() {
  auto* aba = new QWidget(this);
  aba->setObjectName(QStringLiteral("tabPlanejamentoDia"));
  auto* lay = new QHBoxLayout(aba);
  auto* planejados = new QWidget(aba);
  planejados_->setupUi(planejados);
  auto* acoes = new QWidget(aba);
  acoes_->setupUi(acoes);
  auto* setores = new QWidget(aba);
  setores_->setupUi(setores);
  for (QWidget* w : {planejados, acoes, setores}) {
    dataVaziaEmBranco(w);
    ui::bindDataControls(w, papeis());
  }
  // Sectors and orders on the left, the planned manifests on the right: the arrows point
  // where the orders go.
  lay->addWidget(setores, 3);
  lay->addWidget(acoes);
  lay->addWidget(planejados, 2);
  for (QDateEdit* e :
       {planejados_->edtplanDataBase, setores_->edtplanDataEntregaInicial, setores_->edtplanDataEntregaFinal})
    poeData(e, 0);

  ui::DataGrid* planejado = planejados_->grdRomaneioPlanejado;
  planejado->addColumn(col("SEQUENCIAL_ROMANEIO", QStringLiteral("Romaneio"), 70));
  planejado->addColumn(col("DATA", QStringLiteral("Data"), 80));
  ui::GridColumn obs = col("OBSERVACOES", QStringLiteral("Observações"), 220);
  obs.readOnly = false;
  planejado->addColumn(obs);
  planejado->addColumn(col("CAPACIDADE_CARGA", QStringLiteral("Capacidade (Kg)"), 100));
  planejado->addColumn(col("PESO_BRUTO", QStringLiteral("Peso Bruto"), 90));
  planejado->addColumn(col("CAPACIDADE_DISPONIVEL", QStringLiteral("Disponível"), 90));
  planejado->addColumn(col("QUANTIDADE_TOTAL", QStringLiteral("Pedidos"), 60));
  planejado->addColumn(col("QUANTIDADE_ENTREGAS", QStringLiteral("Entregas"), 60));
  planejado->addColumn(col("PESO_LIQUIDO", QStringLiteral("Peso Líquido"), 90, false));
  planejado->addColumn(col("VALOR_TOTAL", QStringLiteral("Valor"), 90, false));
  planejado->addColumn(col("CAPACIDADE_M3", QStringLiteral("Capacidade (m³)"), 90, false));
  planejado->addColumn(col("VOLUME_M3", QStringLiteral("Volume (m³)"), 90, false));
  planejado->addColumn(col("CAPACIDADE_DISPONIVEL_M3", QStringLiteral("Disponível (m³)"), 90, false));
  ui::connectGuarded(planejado, &ui::DataGrid::cellDoubleClicked, this, [this](int, int) {
    QTabWidget* abas = planejados_->cxPageControl1;
    if (abas->isTabVisible(1)) abas->setCurrentIndex(1);
  });

  ui::DataGrid* pedidos = planejados_->grdPedidoRomaneioPlanejado;
  pedidos->addColumn(colMarca());
  pedidos->addColumn(col("ORDEM_CARREGAMENTO", QStringLiteral("Ord."), 40));
  pedidos->addColumn(col("NUMERO_PEDIDO", QStringLiteral("Pedido"), 70));
  pedidos->addColumn(col("DATA_EMISSAO", QStringLiteral("Emissão"), 80));
  pedidos->addColumn(col("VALOR_TOTAL_PEDIDO", QStringLiteral("Valor"), 90));
  pedidos->addColumn(col("CODIGO_CLIENTE", QStringLiteral("Código"), 60));
  pedidos->addColumn(col("RAZAO_SOCIAL_CLIENTE", QStringLiteral("Razão Social"), 200, false));
  pedidos->addColumn(col("FANTASIA", QStringLiteral("Nome Fantasia"), 160));
  pedidos->addColumn(col("CEP_CLIENTE", QStringLiteral("CEP"), 80));
  pedidos->addColumn(col("LOCAL_ENTREGA", QStringLiteral("Local de Entrega"), 220));
  pedidos->addColumn(col("FRETE", QStringLiteral("Frete"), 40));
  pedidos->addColumn(col("CIDADE", QStringLiteral("Cidade"), 120));
  pedidos->addColumn(col("BAIRRO", QStringLiteral("Bairro"), 120));
  pedidos->addColumn(col("PESO_TOTAL_PEDIDO", QStringLiteral("Peso Pedido"), 80));
  pedidos->addColumn(col("HORARIO_ENTREGA", QStringLiteral("Horário de Entrega"), 110));
  pedidos->addColumn(col("DESCRICAO_ESPECIE_COBRANCA", QStringLiteral("Espécie de Cobrança"), 150));
  planejados_->cxPageControl1->setTabVisible(1, false);

  ui::DataGrid* setor = setores_->grdSetorEntrega;
  setor->addColumn(colMarca());
  setor->addColumn(col("CODIGO_SETOR_ENTREGA", QStringLiteral("Setor"), 60));
  setor->addColumn(col("DESCRICAO_SETOR", QStringLiteral("Descrição"), 200));
  setor->addColumn(col("QTDE_PEDIDO", QStringLiteral("Pedidos"), 60));
  setor->addColumn(col("TOTAL_ENTREGAS", QStringLiteral("Entregas"), 60));
  setor->addColumn(col("PESO_BRUTO", QStringLiteral("Peso Bruto"), 90));

  ui::DataGrid* disponivel = setores_->grdPedidoDisponivel;
  disponivel->addColumn(colMarca());
  disponivel->addColumn(col("NUMERO_PEDIDO", QStringLiteral("Pedido"), 70));
  disponivel->addColumn(col("DATA_EMISSAO", QStringLiteral("Emissão"), 80));
  disponivel->addColumn(col("DATA_ENTREGA", QStringLiteral("Entrega"), 80));
  disponivel->addColumn(col("VALOR_TOTAL", QStringLiteral("Valor"), 90));
  disponivel->addColumn(col("CODIGO_CLIENTE", QStringLiteral("Código"), 60));
  disponivel->addColumn(col("FANTASIA", QStringLiteral("Nome Fantasia"), 160));
  disponivel->addColumn(col("RAZAO_SOCIAL_CLIENTE", QStringLiteral("Razão Social"), 200, false));
  disponivel->addColumn(col("LOCAL_ENTREGA", QStringLiteral("Local de Entrega"), 220));
  disponivel->addColumn(col("DESCRICAO_MODALIDADE_FRETE", QStringLiteral("Frete"), 120));
  disponivel->addColumn(col("CEP", QStringLiteral("CEP"), 80));
  disponivel->addColumn(col("CIDADE", QStringLiteral("Cidade"), 120));
  disponivel->addColumn(col("BAIRRO", QStringLiteral("Bairro"), 120));
  disponivel->addColumn(col("DESCRICAO_COMPOSICAO", QStringLiteral("Tipo Comissão"), 90));
  disponivel->addColumn(col("PESO_TOTAL_PEDIDO", QStringLiteral("Peso Bruto"), 80));
  disponivel->addColumn(col("DATA_EMBARQUE", QStringLiteral("Previsão Embarque"), 100));
  disponivel->addColumn(col("SETOR_ENTREGA", QStringLiteral("Setor Entrega"), 120));
  disponivel->addColumn(col("HORARIO_ENTREGA", QStringLiteral("Horário de Entrega"), 110));
  disponivel->addColumn(col("DESCRICAO_ESPECIE_COBRANCA", QStringLiteral("Espécie de Cobrança"), 150));

  // Each list's Todos / Nenhum / Inverter buttons.
  for (auto [prefixo, dataset] :
       std::initializer_list<std::pair<const char*, db::Dataset*>>{{"PedidoPlanejado", &Q_PedidoRomaneioPlanejado},
                                                                   {"Setor", &Q_SetorEntrega},
                                                                   {"PedidoDisponivel", &Q_PedidoDisponivel}})
    for (auto [sufixo, modo] : std::initializer_list<std::pair<const char*, int>>{
             {"SelecionarTodos", 0}, {"DesmarcarTodos", 1}, {"InverterSelecao", 2}}) {
      auto* botao =
          aba->findChild<QPushButton*>(QStringLiteral("btn%1%2").arg(QLatin1String(prefixo), QLatin1String(sufixo)));
      SetClickHandler(botao, [this, d = dataset, modo = modo] { MarcaRegistros(*d, modo); });
    }
  SetClickHandler(acoes_->btnAdicionarRomaneio, [this] { btnAdicionarRomaneioClick(); });
  SetClickHandler(acoes_->btnAdicionarPedidosRomaneio, [this] { btnAdicionarPedidosRomaneioClick(); });
  SetClickHandler(acoes_->btnRemoverPedidosRomaneio, [this] { btnRemoverPedidosRomaneioClick(); });
  SetClickHandler(planejados_->btnAdiantaOrdemPedido, [this] { btnAdiantaOrdemPedidoClick(); });
  SetClickHandler(planejados_->btnAtrasaOrdemPedido, [this] { btnAtrasaOrdemPedidoClick(); });
  SetClickHandler(planejados_->btnRomaneioAnterior, [this] {
    Q_RomaneioPlanejado.prior();
    cxPageControl1Change();
  });
  SetClickHandler(planejados_->btnRomaneioProximo, [this] {
    Q_RomaneioPlanejado.next();
    cxPageControl1Change();
  });
  SetClickHandler(setores_->ckbplanDataEntrega, [this] { ckbplanDataEntregaClick(); });
  ui::connectGuarded(planejados_->edtplanDataBase, &QDateEdit::editingFinished, this,
                     [this] { edtplanDataBaseExit(); });
  ui::connectGuarded(setores_->edtplanDataEntregaFinal, &QDateEdit::editingFinished, this,
                     [this] { edtplanDataEntregaFinalExit(); });
  ui::connectGuarded(setores_->rgdplanFiltroSetorEntrega, &QComboBox::activated, this,
                     [this](int) { AtualizaSetoresEntrega(); });
  ui::connectGuarded(setores_->rgdFiltroIdentificarClientes, &QComboBox::activated, this,
                     [this](int) { rgdFiltroIdentificarClientesClick(); });
  ui::connectGuarded(planejados_->cxPageControl1, &QTabWidget::currentChanged, this,
                     [this](int) { cxPageControl1Change(); });
  return aba;
}

void TF_Romaneio::FormCreate() {
  MainTable = &Q_Romaneio;
  Grid = romaneios_->grdRomaneio;
  for (ui::DataGrid* g :
       {romaneios_->grdRomaneio, planejados_->grdRomaneioPlanejado, planejados_->grdPedidoRomaneioPlanejado,
        setores_->grdSetorEntrega, setores_->grdPedidoDisponivel})
    g->setStyleSheetName(QStringLiteral("Default"));
  OrigemAcesso = 0;
}

void TF_Romaneio::FormDestroy() {
  forms::TF_EntryGrid2::FormDestroy();
  for (db::Dataset* d : std::initializer_list<db::Dataset*>{&Q_PedidoRomaneioPlanejado, &Q_RomaneioPlanejado,
                                                            &Q_PedidoDisponivel, &Q_SetorEntrega, &Q_Empresa})
    d->close();
}

// ------------------------------------------------------------------ company

void TF_Romaneio::preencheEmpresas() {
  empresa_->combo_empresas->clear();
  if (!Q_Empresa.active()) return;
  const db::Field& cod = Q_Empresa.fieldByName("CODIGO_EMPRESA");
  const db::Field& nome = Q_Empresa.fieldByName("RAZAO_SOCIAL");
  for (int r = 0; r < Q_Empresa.recordCount(); ++r)
    empresa_->combo_empresas->addItem(QString::fromStdString(nome.asStringAt(r)), cod.asFloatAt(r));
}

double TF_Romaneio::EmpresaSelecionada() const {
  const QVariant v = empresa_->combo_empresas->currentData();
  return v.isValid() ? v.toDouble() : 0;
}

void TF_Romaneio::SelecionaEmpresa(double codigo) {
  const int i = empresa_->combo_empresas->findData(codigo);
  empresa_->combo_empresas->setCurrentIndex(i);
  if (Q_Empresa.active() && i >= 0) Q_Empresa.locate("CODIGO_EMPRESA", db::Value(codigo));
}

void TF_Romaneio::combo_empresasCloseUp() {
  if (Q_Empresa.active() && EmpresaSelecionada() > 0)
    Q_Empresa.locate("CODIGO_EMPRESA", db::Value(EmpresaSelecionada()));
  const bool temEmpresa = Q_Empresa.active() && !Q_Empresa.isEmpty();
  const QString titulo =
      temEmpresa ? QString::fromStdString(Q_Empresa.fieldByName("DESCRICAO_TITULO_INTEG").asString()) : QString();
  const bool monitora = temEmpresa && Q_Empresa.fieldByName("UTILIZA_MONITORAMENTO_VIAGEM").asFloat() == 1;
  const bool safeTrace = temEmpresa && Q_Empresa.fieldByName("INTEGRA_SAFE_TRACE").asFloat() == 1;
  mostraColuna(romaneios_->grdRomaneio, "SITUACAO_INTEGRACAO", monitora, &titulo);
  mostraColuna(romaneios_->grdRomaneio, "SITUACAO_SAFETRACE", safeTrace);
}

// ------------------------------------------------------------------ show and list

void TF_Romaneio::setPeriodo(double inicial, double final) {
  poeData(romaneios_->OstrelDateTimeEdit1, inicial);
  poeData(romaneios_->OstrelDateTimeEdit2, final);
}

void TF_Romaneio::FormShow() {
  forms::TF_EntryGrid2::FormShow();
  Selecionando = false;
  Q_Empresa.close();
  Q_Empresa.open();
  preencheEmpresas();
  SelecionaEmpresa(common::RetornaEmpresa().asFloat());
  if (OrigemAcesso == 1) {
    SelecionaEmpresa(vCodEmpresa);
    const double dia = db::DateTime(vDataRomaneio).date().days;
    setPeriodo(dia, dia);
    romaneios_->NumEdit1->setValue(vSequencialRomaneio);
  } else {
    const double hoje = common::RetornaDataHoraServidor().date().days;
    setPeriodo(hoje, hoje);
  }
  B_LocalizaClick();
  combo_empresasCloseUp();
  PageControl1->setCurrentWidget(tabRomaneios);
}

void TF_Romaneio::B_LocalizaClick() {
  ui::WaitCursor ampulheta;
  Q_Romaneio.close();
  Q_Romaneio.paramByName("CODIGO_EMPRESA").setAsFloat(EmpresaSelecionada());
  Q_Romaneio.paramByName("DATA_INICIAL").setAsDateTime(dataDe(romaneios_->OstrelDateTimeEdit1));
  Q_Romaneio.paramByName("DATA_FINAL").setAsDateTime(dataDe(romaneios_->OstrelDateTimeEdit2));
  Q_Romaneio.paramByName("SEQUENCIAL_ROMANEIO").setAsFloat(romaneios_->NumEdit1->value());
  Q_Romaneio.paramByName("SITUACAO").setAsString(romaneios_->RB_Cancelados->isChecked() ? "C" : "A");
  Q_Romaneio.open();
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

void TF_Romaneio::Q_RomaneioAfterScroll() {
  aplicaBotoesLinha();
  romaneios_->grdRomaneio->invalidate();
}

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
  db::Value frete = db::scalar("SELECT FRETE_PADRAO FROM VARNO_VEN.PARAMETROS WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA",
                               {{"CODIGO_EMPRESA", db::Value(EmpresaSelecionada())}});
  Q_Romaneio.fieldByName("CODIGO_MODALIDADE_FRETE").setAsFloat(frete.isNull() ? 0 : frete.asFloat());
  Q_Romaneio.fieldByName("SEQUENCIAL_ROMANEIO")
      .setAsFloat(db::scalar("SELECT VARNO_VEN.SQ_ROMANEIO.NEXTVAL SEQUENCE FROM DUAL").asFloat());
}

void TF_Romaneio::Q_RomaneioBeforeDelete() {
  const double romaneio = Q_Romaneio.fieldByName("SEQUENCIAL_ROMANEIO").asFloat();
  db::Query q;
  q.sql() =
      "SELECT (SELECT COUNT(*) FROM VARNO_VEN.PEDIDO P WHERE P.SEQUENCIAL_ROMANEIO = R.SEQUENCIAL_ROMANEIO) QTD_PEDIDOS,\n"
      "       (SELECT COUNT(*) FROM VARNO_VEN.ROMANEIO_CERTIFICADO C\n"
      "         WHERE C.SEQUENCIAL_ROMANEIO = R.SEQUENCIAL_ROMANEIO) QTD_CERTIFICADOS\n"
      "  FROM VARNO_VEN.ROMANEIO R\n"
      " WHERE R.SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO";
  q.paramByName("SEQUENCIAL_ROMANEIO").setAsFloat(romaneio);
  q.open();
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
  flag = 1;
  EstadoEditorRomaneio estado;
  estado.painelPrincipal.set(true);
  estado.chkTransbordo.set(true);
  EditorRomaneio(*this, true, estado);
}

EstadoEditorRomaneio TF_Romaneio::EstadoEditorAltera() {
  EstadoEditorRomaneio e;
  if (common::RetornaConfiguracao("forma_faturamento").asString() == "R") {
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
  const EstadoEditorRomaneio estado = EstadoEditorAltera();
  EditorRomaneio(*this, false, estado);
}

bool TF_Romaneio::PermiteCancelarRomaneio() {
  const db::Value v = db::scalar(
      "SELECT 1 FROM VARNO_VEN.PERMISSAO_CANCELAR_ROMANEIO PC WHERE PC.CODIGO_EMPRESA = :CODIGO_EMPRESA AND PC.USUARIO = USER",
      {{"CODIGO_EMPRESA", db::Value(EmpresaSelecionada())}});
  return !v.isNull();
}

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
    TF_Romaneio* f;
    ~Recarrega() {
      ui::guard([this] { f->B_LocalizaClick(); });
    }
  } recarrega{this};
  const double romaneio = Q_Romaneio.fieldByName("SEQUENCIAL_ROMANEIO").asFloat();
  const double motivo = MotivoCancelamento(*this);
  if (motivo == 0) return;
  // No order can join the manifest between the check and the cancel.
  db::Transacao t;
  TravaRomaneio(romaneio);
  ValidaRomaneioSemPedidos(romaneio);
  CancelarRomaneio(motivo, romaneio);
  t.commit();
}

void TF_Romaneio::B_PrintClick() {
  Grid = romaneios_->grdRomaneio;
  forms::TF_EntryGrid2::B_PrintClick();
}

void TF_Romaneio::B_LegendaClick() {
  TF_Romaneio_Legenda legenda(this);
  legenda.showModal();
}

void TF_Romaneio::b_RomaneioClick() {
  romaneios_->NumEdit1->setFocus();
  std::unique_ptr<forms::TF_PesquisaGlobal5> proprio;
  forms::TF_PesquisaGlobal5* pesquisa = forms::F_PesquisaGlobal5;
  if (!pesquisa) {
    proprio = std::make_unique<forms::TF_PesquisaGlobal5>(this);
    pesquisa = proprio.get();
  }
  const db::Value v =
      pesquisa->Open(QStringLiteral("SELECT SEQUENCIAL_ROMANEIO \"Código\", SUBSTR(OBSERVACOES,1,30) \"Observação\" "
                                    "FROM VARNO_VEN.ROMANEIO /*PRG # 4232*/ WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA "
                                    "AND TRUNC(DATA) BETWEEN :DATA_INICIAL AND :DATA_FINAL"),
                     1, 1, 1, forms::pgWordSearch, QString(),
                     {{"CODIGO_EMPRESA", db::Value(EmpresaSelecionada())},
                      {"DATA_INICIAL", db::Value(dataDe(romaneios_->OstrelDateTimeEdit1))},
                      {"DATA_FINAL", db::Value(dataDe(romaneios_->OstrelDateTimeEdit2))}});
  if (!v.isNull()) romaneios_->NumEdit1->setValue(v.asFloat());
}

// ------------------------------------------------------------------ planning tab

bool TF_Romaneio::PlanejamentoAtivo() const { return PageControl1->currentWidget() == tabPlanejamentoDia; }

void TF_Romaneio::PageControl1Change() {
  if (!PlanejamentoAtivo()) return;
  if (dataDe(planejados_->edtplanDataBase).days <= 0)
    poeData(planejados_->edtplanDataBase, common::RetornaDataHoraServidor().date().days);
  if (!Q_SetorEntrega.active()) {
    AtualizaSetoresEntrega();
    AtualizaPedidosDisponiveis();
    AtualizaRomaneiosPlanejados();
  }
  planejados_->cxPageControl1->setCurrentWidget(planejados_->tabRomaneioPlanejamento);
}

void TF_Romaneio::AtualizaSetoresEntrega() {
  Selecionando = true;
  struct Fim {
    bool& s;
    ~Fim() { s = false; }
  } fim{Selecionando};
  Q_SetorEntrega.close();
  Q_SetorEntrega.paramByName("CODIGO_EMPRESA").setAsFloat(EmpresaSelecionada());
  Q_SetorEntrega.paramByName("EXIBIR_TODOS").setAsFloat(setores_->rgdplanFiltroSetorEntrega->currentIndex());
  Q_SetorEntrega.paramByName("DATA_ENTREGA").setAsFloat(setores_->ckbplanDataEntrega->isChecked() ? 1 : 0);
  Q_SetorEntrega.paramByName("DATA_ENTREGA_INICIAL").setAsDateTime(dataDe(setores_->edtplanDataEntregaInicial));
  Q_SetorEntrega.paramByName("DATA_ENTREGA_FINAL").setAsDateTime(dataDe(setores_->edtplanDataEntregaFinal));
  Q_SetorEntrega.open();
  Selecionando = false;
  cxPageControl1Change();
}

void TF_Romaneio::AtualizaPedidosDisponiveis() {
  const double setor = Q_SetorEntrega.active() && !Q_SetorEntrega.isEmpty()
                           ? Q_SetorEntrega.fieldByName("ID_SETOR_ENTREGA").asFloat()
                           : 0;
  Q_PedidoDisponivel.close();
  Q_PedidoDisponivel.paramByName("CODIGO_EMPRESA").setAsFloat(EmpresaSelecionada());
  Q_PedidoDisponivel.paramByName("ID_SETOR_ENTREGA").setAsFloat(setor);
  Q_PedidoDisponivel.paramByName("DATA_ENTREGA").setAsFloat(setores_->ckbplanDataEntrega->isChecked() ? 1 : 0);
  Q_PedidoDisponivel.paramByName("DATA_ENTREGA_INICIAL").setAsDateTime(dataDe(setores_->edtplanDataEntregaInicial));
  Q_PedidoDisponivel.paramByName("DATA_ENTREGA_FINAL").setAsDateTime(dataDe(setores_->edtplanDataEntregaFinal));
  Q_PedidoDisponivel.open();
  cxPageControl1Change();
}

void TF_Romaneio::AtualizaRomaneiosPlanejados() {
  if (Q_RomaneioPlanejado.isEditing()) Q_RomaneioPlanejado.post();
  Q_RomaneioPlanejado.close();
  Q_RomaneioPlanejado.paramByName("CODIGO_EMPRESA").setAsFloat(EmpresaSelecionada());
  Q_RomaneioPlanejado.paramByName("DATA_BASE").setAsDateTime(dataDe(planejados_->edtplanDataBase));
  Q_RomaneioPlanejado.open();
  planejados_->cxPageControl1->setTabVisible(1, !Q_RomaneioPlanejado.isEmpty());
  cxPageControl1Change();
}

void TF_Romaneio::AtualizaPedidosRomaneioPlanejado() {
  db::Value atual;
  if (Q_PedidoRomaneioPlanejado.active() && !Q_PedidoRomaneioPlanejado.isEmpty())
    atual = Q_PedidoRomaneioPlanejado.fieldByName("SEQUENCIAL_PEDIDO").value();
  const double romaneio = Q_RomaneioPlanejado.active() && !Q_RomaneioPlanejado.isEmpty()
                              ? Q_RomaneioPlanejado.fieldByName("SEQUENCIAL_ROMANEIO").asFloat()
                              : 0;
  Q_PedidoRomaneioPlanejado.close();
  Q_PedidoRomaneioPlanejado.paramByName("CODIGO_EMPRESA").setAsFloat(EmpresaSelecionada());
  Q_PedidoRomaneioPlanejado.paramByName("ROMANEIO").setAsFloat(romaneio);
  Q_PedidoRomaneioPlanejado.open();
  if (!atual.isNull()) Q_PedidoRomaneioPlanejado.locate("SEQUENCIAL_PEDIDO", atual);
  if (planejados_->lblRomaneioPlanejado)
    planejados_->lblRomaneioPlanejado->setText(
        romaneio > 0 ? QString::fromStdString(db::floatText(romaneio)) + " - " +
                           QString::fromStdString(Q_RomaneioPlanejado.fieldByName("DESCRICAO").asString())
                     : QString());
}

void TF_Romaneio::cxPageControl1Change() {
  if (planejados_->cxPageControl1->currentWidget() == planejados_->tabRomaneioPlanejamento) {
    acoes_->btnAdicionarRomaneio->setEnabled(Q_SetorEntrega.active() && !Q_SetorEntrega.isEmpty());
    acoes_->btnRemoverPedidosRomaneio->setEnabled(false);
    acoes_->btnAdicionarPedidosRomaneio->setEnabled(Q_PedidoDisponivel.active() && !Q_PedidoDisponivel.isEmpty());
  } else if (Q_RomaneioPlanejado.active()) {
    AtualizaPedidosRomaneioPlanejado();
    acoes_->btnAdicionarRomaneio->setEnabled(false);
    acoes_->btnAdicionarPedidosRomaneio->setEnabled(false);
    acoes_->btnRemoverPedidosRomaneio->setEnabled(!Q_PedidoRomaneioPlanejado.isEmpty());
  }
}

void TF_Romaneio::MarcaRegistros(db::Dataset& dataset, int modo) {
  if (!dataset.active() || dataset.isEmpty()) return;
  Selecionando = true;
  struct Fim {
    TF_Romaneio* f;
    db::Dataset& d;
    ~Fim() {
      d.enableControls();
      f->Selecionando = false;
    }
  } fim{this, dataset};
  VoltaPosicao volta(dataset);
  dataset.disableControls();
  dataset.first();
  while (!dataset.eof()) {
    db::Field& marca = dataset.fieldByName("SELECIONADO");
    const double atual = marca.asFloat();
    const double novo = modo == 0 ? 1 : modo == 1 ? 0 : (atual == 1 ? 0 : 1);
    if (novo != atual) {
      dataset.edit();
      marca.setAsFloat(novo);
      dataset.post();
    }
    dataset.next();
  }
}

void TF_Romaneio::InserirRomaneioSetor(const QString& texto, double setor) {
  db::exec(
      "INSERT INTO VARNO_VEN.ROMANEIO (SEQUENCIAL_ROMANEIO, CODIGO_EMPRESA, DATA, DATA_SAIDA, USUARIO_VISTO,\n"
      "  ID_SETOR_ENTREGA, LIBERADO, OBSERVACOES, CODIGO_MODALIDADE_FRETE)\n"
      "VALUES (VARNO_VEN.SQ_ROMANEIO.NEXTVAL, :CODIGO_EMPRESA, SYSDATE, :DATA_SAIDA, :USUARIO_VISTO,\n"
      "  DECODE(:ID_SETOR_ENTREGA, 0, NULL, :ID_SETOR_ENTREGA), 1, :OBSERVACOES, 0)",
      {{"CODIGO_EMPRESA", db::Value(EmpresaSelecionada())},
       {"DATA_SAIDA", db::Value(common::RetornaDataHoraServidor().date())},
       {"USUARIO_VISTO", db::Value(common::RetornaUsuario())},
       {"ID_SETOR_ENTREGA", db::Value(setor)},
       {"OBSERVACOES", db::Value(texto.toStdString())}});
}

namespace {

// The planned manifest is still one of the planning list's: not cancelled, no order invoiced.
std::optional<QString> confereRomaneioPlanejado(db::Connection& c, db::Query& planejados, double romaneio) {
  if (AindaNaLista(c, planejados, {{"SEQUENCIAL_ROMANEIO", db::Value(romaneio)}})) return std::nullopt;
  const EstadoRomaneio e = LeEstadoRomaneio(c, romaneio);
  const QString r = QStringLiteral("O Romaneio ") + QString::number(static_cast<long long>(romaneio)) + QLatin1Char(' ');
  QString mudou;
  if (!e.existe)
    mudou = QStringLiteral("foi excluído por outro usuário");
  else if (e.situacao == QLatin1String("C"))
    mudou = QStringLiteral("foi cancelado por outro usuário");
  else if (!db::scalar(c, "SELECT 1 FROM VARNO_VEN.PEDIDO WHERE SEQUENCIAL_ROMANEIO = :R AND SITUACAO = 'F'",
                       {{"R", db::Value(romaneio)}})
                .isNull())
    mudou = QStringLiteral("possui pedido faturado");
  else
    mudou = QStringLiteral("foi alterado por outro usuário e não está mais entre os romaneios planejados");
  return r + mudou + QStringLiteral(". Atualize a lista e verifique!");
}

}  // namespace

bool TF_Romaneio::AtribuirPedidoPlanejado(double ordem, double pedido, double romaneio) {
  // Taken only while the order is still available and the manifest still planned: another
  // user may have changed either since the lists were read. The position is `ordem` unless
  // someone else numbered beyond it meanwhile.
  Visto visto;
  visto.pedido.numero = QString::fromStdString(Q_PedidoDisponivel.fieldByName("NUMERO_PEDIDO").asString());
  visto.lista = &Q_PedidoDisponivel;
  visto.chaves = {{"SEQUENCIAL_PEDIDO", db::Value(pedido)}};
  visto.condicao = [this, romaneio](db::Connection& c) { return confereRomaneioPlanejado(c, Q_RomaneioPlanejado, romaneio); };
  const auto recusa = GravaPedidoNoRomaneio(
      pedido, romaneio, visto,
      {QString::fromStdString(common::RetornaUsuario()), common::RetornaDataHoraServidor()}, ordem);
  if (!recusa) return true;
  ui::prompts().error(*recusa);
  return false;
}

bool TF_Romaneio::RemoverPedidoPlanejado(double pedido) {
  // Off only from the planned manifest the list shows it on, while that manifest is still planned.
  const double romaneio = Q_PedidoRomaneioPlanejado.fieldByName("SEQUENCIAL_ROMANEIO").asFloat();
  Visto visto;
  visto.pedido.numero = QString::fromStdString(Q_PedidoRomaneioPlanejado.fieldByName("NUMERO_PEDIDO").asString());
  visto.pedido.romaneio = romaneio;
  visto.pedido.situacao = QString::fromStdString(Q_PedidoRomaneioPlanejado.fieldByName("SITUACAO").asString());
  visto.lista = &Q_PedidoRomaneioPlanejado;
  visto.chaves = {{"SEQUENCIAL_PEDIDO", db::Value(pedido)}};
  visto.condicao = [this, romaneio](db::Connection& c) { return confereRomaneioPlanejado(c, Q_RomaneioPlanejado, romaneio); };
  Movimento m;
  m.pedido = pedido;
  m.romaneios = {romaneio};
  m.confere = [&](db::Connection& c) { return ConfereVisto(c, pedido, visto); };
  m.grava = [&](db::Connection& c) {
    db::exec(c,
             "update varno_ven.pedido set sequencial_romaneio = null, usuario_inclusao_romaneio = null, "
             "ordem_carregamento = 0, data_inclusao_romaneio = null where sequencial_pedido = :sequencial_pedido "
             "and sequencial_romaneio = :sequencial_romaneio",
             {{"sequencial_pedido", db::Value(pedido)}, {"sequencial_romaneio", db::Value(romaneio)}});
  };
  const auto recusa = ExecutaMovimento(m);
  if (!recusa) return true;
  ui::prompts().error(*recusa);
  return false;
}

void TF_Romaneio::btnAdicionarRomaneioClick() {
  if (!acoes_->btnAdicionarRomaneio->isEnabled()) return;
  if (!ui::prompts().confirm(
          QStringLiteral("Confirma a geração do(s) romaneio(s) para o(s) Setor(es) Selecionado(s)? ")))
    return;
  struct Fim {
    TF_Romaneio* f;
    ~Fim() {
      ui::guard([this] { f->AtualizaRomaneiosPlanejados(); });
    }
  } fim{this};
  {
    Selecionando = true;
    struct Livre {
      bool& s;
      ~Livre() { s = false; }
    } livre{Selecionando};
    VoltaPosicao volta(Q_SetorEntrega);
    Q_SetorEntrega.first();
    while (!Q_SetorEntrega.eof()) {
      if (Q_SetorEntrega.fieldByName("SELECIONADO").asFloat() == 1) {
        InserirRomaneioSetor(QString::fromStdString(Q_SetorEntrega.fieldByName("CODIGO_SETOR_ENTREGA").asString()) +
                                 " - " +
                                 QString::fromStdString(Q_SetorEntrega.fieldByName("DESCRICAO_SETOR").asString()),
                             Q_SetorEntrega.fieldByName("ID_SETOR_ENTREGA").asFloat());
        Q_SetorEntrega.edit();
        Q_SetorEntrega.fieldByName("SELECIONADO").setAsFloat(0);
        Q_SetorEntrega.post();
      }
      Q_SetorEntrega.next();
    }
  }
}

void TF_Romaneio::btnAdicionarPedidosRomaneioClick() {
  if (!acoes_->btnAdicionarPedidosRomaneio->isEnabled()) return;
  if (!Q_RomaneioPlanejado.active() || Q_RomaneioPlanejado.isEmpty()) {
    ui::prompts().error(QStringLiteral("Selecione um romaneio para antes de adicionar o pedido!"));
    return;
  }
  const double romaneio = Q_RomaneioPlanejado.fieldByName("SEQUENCIAL_ROMANEIO").asFloat();
  double n = Q_RomaneioPlanejado.fieldByName("ORDEM_CARREGAMENTO").asFloat();
  AtualizaPlanejamentoAoSair fim{this};
  VoltaPosicao volta(Q_PedidoDisponivel);
  paraCadaMarcado(Q_PedidoDisponivel, [&] {
    n += 1;
    AtribuirPedidoPlanejado(n, Q_PedidoDisponivel.fieldByName("SEQUENCIAL_PEDIDO").asFloat(), romaneio);
  });
}

void TF_Romaneio::btnRemoverPedidosRomaneioClick() {
  if (!acoes_->btnRemoverPedidosRomaneio->isEnabled()) return;
  AtualizaPlanejamentoAoSair fim{this};
  if (!Q_PedidoRomaneioPlanejado.active()) return;
  paraCadaMarcado(Q_PedidoRomaneioPlanejado, [this] {
    RemoverPedidoPlanejado(Q_PedidoRomaneioPlanejado.fieldByName("SEQUENCIAL_PEDIDO").asFloat());
  });
}

void TF_Romaneio::btnAdiantaOrdemPedidoClick() {
  if (!Q_PedidoRomaneioPlanejado.active() || Q_PedidoRomaneioPlanejado.isEmpty()) return;
  db::exec("BEGIN VARNO_VEN.PKG_PEDIDO.ADIANTA_ORDEM_CARREGAMENTO(:SEQUENCIAL_ROMANEIO, :SEQUENCIAL_PEDIDO); COMMIT; END;",
           {{"SEQUENCIAL_ROMANEIO", Q_PedidoRomaneioPlanejado.fieldByName("SEQUENCIAL_ROMANEIO").value()},
            {"SEQUENCIAL_PEDIDO", Q_PedidoRomaneioPlanejado.fieldByName("SEQUENCIAL_PEDIDO").value()}});
  AtualizaPedidosRomaneioPlanejado();
}

void TF_Romaneio::btnAtrasaOrdemPedidoClick() {
  if (!Q_PedidoRomaneioPlanejado.active() || Q_PedidoRomaneioPlanejado.isEmpty()) return;
  db::exec("BEGIN VARNO_VEN.PKG_PEDIDO.RETARDA_ORDEM_CARREGAMENTO(:SEQUENCIAL_ROMANEIO, :SEQUENCIAL_PEDIDO); COMMIT; END;",
           {{"SEQUENCIAL_ROMANEIO", Q_PedidoRomaneioPlanejado.fieldByName("SEQUENCIAL_ROMANEIO").value()},
            {"SEQUENCIAL_PEDIDO", Q_PedidoRomaneioPlanejado.fieldByName("SEQUENCIAL_PEDIDO").value()}});
  AtualizaPedidosRomaneioPlanejado();
}

void TF_Romaneio::edtplanDataBaseExit() {
  AtualizaSetoresEntrega();
  AtualizaRomaneiosPlanejados();
  AtualizaPedidosDisponiveis();
}

void TF_Romaneio::edtplanDataEntregaFinalExit() {
  AtualizaSetoresEntrega();
  AtualizaPedidosDisponiveis();
}

void TF_Romaneio::ckbplanDataEntregaClick() {
  const bool on = setores_->ckbplanDataEntrega->isChecked();
  setores_->edtplanDataEntregaInicial->setEnabled(on);
  setores_->edtplanDataEntregaFinal->setEnabled(on);
  const double base = on ? dataDe(planejados_->edtplanDataBase).days : 0;
  poeData(setores_->edtplanDataEntregaInicial, base);
  poeData(setores_->edtplanDataEntregaFinal, base);
  AtualizaSetoresEntrega();
  AtualizaPedidosDisponiveis();
}

void TF_Romaneio::rgdFiltroIdentificarClientesClick() {
  const bool fantasia = setores_->rgdFiltroIdentificarClientes->currentIndex() == 0;
  for (ui::DataGrid* g : {setores_->grdPedidoDisponivel, planejados_->grdPedidoRomaneioPlanejado}) {
    mostraColuna(g, "FANTASIA", fantasia);
    mostraColuna(g, "RAZAO_SOCIAL_CLIENTE", !fantasia);
  }
}

void TF_Romaneio::SelecionaRomaneioPlanejado() {
  if (!PlanejamentoAtivo()) return;
  if (!Q_RomaneioPlanejado.active() || Q_RomaneioPlanejado.isEmpty()) {
    ui::prompts().error(QStringLiteral("Selecione um romaneio para realizar esta operação!"));
    ui::silentAbort();
  }
  const db::Value romaneio = Q_RomaneioPlanejado.fieldByName("SEQUENCIAL_ROMANEIO").value();
  const double dia = db::DateTime(Q_RomaneioPlanejado.fieldByName("DATA").value().asDateTime()).date().days;
  if (dataDe(romaneios_->OstrelDateTimeEdit1).days > dia) poeData(romaneios_->OstrelDateTimeEdit1, dia);
  if (dataDe(romaneios_->OstrelDateTimeEdit2).days < dia) poeData(romaneios_->OstrelDateTimeEdit2, dia);
  B_LocalizaClick();
  if (!Q_Romaneio.locate("SEQUENCIAL_ROMANEIO", romaneio)) {
    ui::prompts().error(
        QStringLiteral("Romaneio não localizado! Por favor abra a aba Romaneios e altere o romaneio desejado por "
                       "esta aba."));
    ui::silentAbort();
  }
}

}  // namespace varno::manifests
