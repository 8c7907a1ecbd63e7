#include "manifests/U_Romaneio.h"

#include <algorithm>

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
#include "platform/ui/NumEdit.h"
#include "platform/ui/Prompts.h"
#include "platform/ui/WaitCursor.h"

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

QDateEdit* novaData(QWidget* pai, const char* nome) {
  auto* e = new QDateEdit(pai);
  e->setObjectName(QString::fromLatin1(nome));
  e->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
  e->setCalendarPopup(true);
  e->setMinimumDate(QDate(1899, 12, 30));
  e->setSpecialValueText(QStringLiteral(" "));  // the minimum shows as empty
  return e;
}

QPushButton* novoBotao(QWidget* pai, const char* nome, const QString& texto, const QString& dica = QString()) {
  auto* b = new QPushButton(texto, pai);
  b->setObjectName(QString::fromLatin1(nome));
  if (!dica.isEmpty()) b->setToolTip(dica);
  return b;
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

TF_Romaneio::TF_Romaneio(QWidget* parent) : forms::TF_EntryGrid2(parent) {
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

  auto* topo = new QWidget(this);
  auto* lt = new QHBoxLayout(topo);
  lt->addWidget(new QLabel(QStringLiteral("Empresa"), topo));
  combo_empresas = new QComboBox(topo);
  combo_empresas->setObjectName(QStringLiteral("combo_empresas"));
  combo_empresas->setMinimumWidth(360);
  lt->addWidget(combo_empresas);
  lt->addStretch(1);
  formLayout()->addWidget(topo);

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
  SetClickHandler(b_Romaneio, [this] { b_RomaneioClick(); });
  SetClickHandler(RB_Ativos, [this] { B_LocalizaClick(); });
  SetClickHandler(RB_Cancelados, [this] { B_LocalizaClick(); });
  ui::connectGuarded(combo_empresas, &QComboBox::activated, this, [this](int) { combo_empresasCloseUp(); });
  ui::connectGuarded(PageControl1, &QTabWidget::currentChanged, this, [this](int) { PageControl1Change(); });
  ui::connectGuarded(grdRomaneio, &ui::DataGrid::cellDoubleClicked, this, [this](int, int) {
    if (B_Altera->isEnabled()) B_Altera->click();
  });
  onF3 = [this](QWidget* alvo) {
    if (alvo == NumEdit1 && b_Romaneio->isEnabled()) b_Romaneio->click();
  };
  onShow = [this] { FormShow(); };
  onDestroy = [this] { FormDestroy(); };
  FormCreate();
}

TF_Romaneio::~TF_Romaneio() {
  runDestroy();
  if (F_Romaneio == this) F_Romaneio = nullptr;  // sub-screens must not reach a freed list
}

QWidget* TF_Romaneio::montaAbaRomaneios() {
  auto* aba = new QWidget(this);
  aba->setObjectName(QStringLiteral("tabRomaneios"));
  auto* lay = new QVBoxLayout(aba);
  auto* filtros = new QHBoxLayout();
  filtros->addWidget(new QLabel(QStringLiteral("Romaneio"), aba));
  NumEdit1 = new ui::TNumEdit(aba);
  NumEdit1->setObjectName(QStringLiteral("NumEdit1"));
  NumEdit1->setDecimals(0);
  NumEdit1->setShowSeparator(false);
  NumEdit1->setValue(0);
  NumEdit1->setMaximumWidth(100);
  filtros->addWidget(NumEdit1);
  b_Romaneio = new QToolButton(aba);
  b_Romaneio->setObjectName(QStringLiteral("b_Romaneio"));
  b_Romaneio->setText(QStringLiteral("..."));
  filtros->addWidget(b_Romaneio);
  filtros->addSpacing(16);
  filtros->addWidget(new QLabel(QStringLiteral("Periodo"), aba));
  OstrelDateTimeEdit1 = novaData(aba, "OstrelDateTimeEdit1");
  OstrelDateTimeEdit2 = novaData(aba, "OstrelDateTimeEdit2");
  filtros->addWidget(OstrelDateTimeEdit1);
  filtros->addWidget(new QLabel(QStringLiteral("a"), aba));
  filtros->addWidget(OstrelDateTimeEdit2);
  filtros->addSpacing(16);
  auto* sit = new QGroupBox(QStringLiteral("Situação"), aba);
  auto* ls = new QHBoxLayout(sit);
  RB_Ativos = new QRadioButton(QStringLiteral("Ativos"), sit);
  RB_Ativos->setObjectName(QStringLiteral("RB_Ativos"));
  RB_Ativos->setChecked(true);
  RB_Cancelados = new QRadioButton(QStringLiteral("Cancelados"), sit);
  RB_Cancelados->setObjectName(QStringLiteral("RB_Cancelados"));
  ls->addWidget(RB_Ativos);
  ls->addWidget(RB_Cancelados);
  filtros->addWidget(sit);
  filtros->addStretch(1);
  lay->addLayout(filtros);
  grdRomaneio = new ui::DataGrid(aba);
  grdRomaneio->setObjectName(QStringLiteral("grdRomaneio"));
  grdRomaneio->setDataSource(&DS_Romaneio);
  grdRomaneio->setReadOnly(true);
  grdRomaneio->setRowSelect(true);
  montaGradeRomaneio();
  lay->addWidget(grdRomaneio, 1);
  return aba;
}

void TF_Romaneio::montaGradeRomaneio() {
  grdRomaneio->clearColumns();
  grdRomaneio->addColumn(col("SEQUENCIAL_ROMANEIO", QStringLiteral("Número"), 70));
  // The dates carry the time of day (a new manifest's departure too): wide enough for
  // "dd/mm/yyyy hh:mm:ss" in the grid's font.
  const int dataHora =
      std::max(130, grdRomaneio->fontMetrics().horizontalAdvance(QStringLiteral("00/00/0000 00:00:00")) + 16);
  grdRomaneio->addColumn(col("DATA", QStringLiteral("Data"), dataHora));
  grdRomaneio->addColumn(col("DATA_SAIDA", QStringLiteral("Saída"), dataHora));
  grdRomaneio->addColumn(col("SEQUENCIAL_ROMANEIO_MESTRE", QStringLiteral("Mestre"), 60));
  ui::GridColumn transbordo = col("POSSUI_ROMANEIO_TRANSBORDO", QStringLiteral("Transbordo"), 70);
  transbordo.checkBox = true;
  grdRomaneio->addColumn(transbordo);
  grdRomaneio->addColumn(col("SEQUENCIAL_TRANSPORTADORA", QStringLiteral("Transportadora"), 90));
  grdRomaneio->addColumn(col("RAZAO_SOCIAL_TRANSPORTADORA", QStringLiteral("Razão Social"), 220));
  grdRomaneio->addColumn(col("PLACA_VEICULO", QStringLiteral("Placa Veículo"), 90));
  grdRomaneio->addColumn(col("SITUACAO_INTEGRACAO", QStringLiteral("Monitoramento"), 110, false));  // grdRavex
  grdRomaneio->addColumn(col("SITUACAO_SAFETRACE", QStringLiteral("Safe Trace"), 80, false));
  grdRomaneio->addColumn(col("MOTORISTA_NOME", QStringLiteral("Motorista"), 180));
  grdRomaneio->addColumn(col("FRETE", QStringLiteral("Frete"), 50));
  grdRomaneio->addColumn(col("DATA_REMESSA", QStringLiteral("Remessa"), dataHora));
  grdRomaneio->addColumn(col("EMBARCACAO", QStringLiteral("Embarcação"), 120));
  grdRomaneio->addColumn(col("OBS_CARGA", QStringLiteral("Observação"), 300));
  grdRomaneio->addColumn(col("SEQUENCIAL_NOTA_SAIDA", QString(), 0, false));
  grdRomaneio->addColumn(col("LIBERADO", QString(), 0, false));
  grdRomaneio->onRowStyle = [this](int row, ui::CellStyle& s) {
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

  // Base date and the planned manifests / their orders.
  auto* esquerda = new QVBoxLayout();
  auto* linhaBase = new QHBoxLayout();
  linhaBase->addWidget(new QLabel(QStringLiteral("Data Base"), aba));
  edtplanDataBase = novaData(aba, "edtplanDataBase");
  poeData(edtplanDataBase, 0);
  linhaBase->addWidget(edtplanDataBase);
  linhaBase->addStretch(1);
  esquerda->addLayout(linhaBase);
  cxPageControl1 = new QTabWidget(aba);
  cxPageControl1->setObjectName(QStringLiteral("cxPageControl1"));
  tabRomaneioPlanejamento = new QWidget(cxPageControl1);
  tabRomaneioPlanejamento->setObjectName(QStringLiteral("tabRomaneioPlanejamento"));
  auto* lr = new QVBoxLayout(tabRomaneioPlanejamento);
  grdRomaneioPlanejado = new ui::DataGrid(tabRomaneioPlanejamento);
  grdRomaneioPlanejado->setObjectName(QStringLiteral("grdRomaneioPlanejado"));
  grdRomaneioPlanejado->setDataSource(&DS_RomaneioPlanejado);
  grdRomaneioPlanejado->addColumn(col("SEQUENCIAL_ROMANEIO", QStringLiteral("Romaneio"), 70));
  grdRomaneioPlanejado->addColumn(col("DATA", QStringLiteral("Data"), 80));
  ui::GridColumn obs = col("OBSERVACOES", QStringLiteral("Observações"), 220);
  obs.readOnly = false;
  grdRomaneioPlanejado->addColumn(obs);
  grdRomaneioPlanejado->addColumn(col("CAPACIDADE_CARGA", QStringLiteral("Capacidade (Kg)"), 100));
  grdRomaneioPlanejado->addColumn(col("PESO_BRUTO", QStringLiteral("Peso Bruto"), 90));
  grdRomaneioPlanejado->addColumn(col("CAPACIDADE_DISPONIVEL", QStringLiteral("Disponível"), 90));
  grdRomaneioPlanejado->addColumn(col("QUANTIDADE_TOTAL", QStringLiteral("Pedidos"), 60));
  grdRomaneioPlanejado->addColumn(col("QUANTIDADE_ENTREGAS", QStringLiteral("Entregas"), 60));
  grdRomaneioPlanejado->addColumn(col("PESO_LIQUIDO", QStringLiteral("Peso Líquido"), 90, false));
  grdRomaneioPlanejado->addColumn(col("VALOR_TOTAL", QStringLiteral("Valor"), 90, false));
  grdRomaneioPlanejado->addColumn(col("CAPACIDADE_M3", QStringLiteral("Capacidade (m³)"), 90, false));
  grdRomaneioPlanejado->addColumn(col("VOLUME_M3", QStringLiteral("Volume (m³)"), 90, false));
  grdRomaneioPlanejado->addColumn(col("CAPACIDADE_DISPONIVEL_M3", QStringLiteral("Disponível (m³)"), 90, false));
  lr->addWidget(grdRomaneioPlanejado);
  ui::connectGuarded(grdRomaneioPlanejado, &ui::DataGrid::cellDoubleClicked, this, [this](int, int) {
    if (cxPageControl1->isTabVisible(1)) cxPageControl1->setCurrentIndex(1);
  });

  tabPedidoRomaneioPlanejamento = new QWidget(cxPageControl1);
  tabPedidoRomaneioPlanejamento->setObjectName(QStringLiteral("tabPedidoRomaneioPlanejamento"));
  auto* lp = new QVBoxLayout(tabPedidoRomaneioPlanejamento);
  auto* cab = new QHBoxLayout();
  btnRomaneioAnterior = novoBotao(tabPedidoRomaneioPlanejamento, "btnRomaneioAnterior", QStringLiteral("◄"),
                                  QStringLiteral("Romaneio anterior"));
  lblRomaneioPlanejado = new QLabel(tabPedidoRomaneioPlanejamento);
  lblRomaneioPlanejado->setObjectName(QStringLiteral("lblRomaneioPlanejado"));
  btnRomaneioProximo = novoBotao(tabPedidoRomaneioPlanejamento, "btnRomaneioProximo", QStringLiteral("►"),
                                 QStringLiteral("Próximo romaneio"));
  btnAdiantaOrdemPedido = novoBotao(tabPedidoRomaneioPlanejamento, "btnAdiantaOrdemPedido", QStringLiteral("▲"),
                                    QStringLiteral("Adiantar ordem de carregamento"));
  btnAtrasaOrdemPedido = novoBotao(tabPedidoRomaneioPlanejamento, "btnAtrasaOrdemPedido", QStringLiteral("▼"),
                                   QStringLiteral("Atrasar ordem de carregamento"));
  cab->addWidget(btnRomaneioAnterior);
  cab->addWidget(lblRomaneioPlanejado, 1);
  cab->addWidget(btnRomaneioProximo);
  cab->addWidget(btnAdiantaOrdemPedido);
  cab->addWidget(btnAtrasaOrdemPedido);
  lp->addLayout(cab);
  grdPedidoRomaneioPlanejado = new ui::DataGrid(tabPedidoRomaneioPlanejamento);
  grdPedidoRomaneioPlanejado->setObjectName(QStringLiteral("grdPedidoRomaneioPlanejado"));
  grdPedidoRomaneioPlanejado->setDataSource(&DS_PedidoRomaneioPlanejado);
  grdPedidoRomaneioPlanejado->addColumn(colMarca());
  grdPedidoRomaneioPlanejado->addColumn(col("ORDEM_CARREGAMENTO", QStringLiteral("Ord."), 40));
  grdPedidoRomaneioPlanejado->addColumn(col("NUMERO_PEDIDO", QStringLiteral("Pedido"), 70));
  grdPedidoRomaneioPlanejado->addColumn(col("DATA_EMISSAO", QStringLiteral("Emissão"), 80));
  grdPedidoRomaneioPlanejado->addColumn(col("VALOR_TOTAL_PEDIDO", QStringLiteral("Valor"), 90));
  grdPedidoRomaneioPlanejado->addColumn(col("CODIGO_CLIENTE", QStringLiteral("Código"), 60));
  grdPedidoRomaneioPlanejado->addColumn(col("RAZAO_SOCIAL_CLIENTE", QStringLiteral("Razão Social"), 200, false));
  grdPedidoRomaneioPlanejado->addColumn(col("FANTASIA", QStringLiteral("Nome Fantasia"), 160));
  grdPedidoRomaneioPlanejado->addColumn(col("CEP_CLIENTE", QStringLiteral("CEP"), 80));
  grdPedidoRomaneioPlanejado->addColumn(col("LOCAL_ENTREGA", QStringLiteral("Local de Entrega"), 220));
  grdPedidoRomaneioPlanejado->addColumn(col("FRETE", QStringLiteral("Frete"), 40));
  grdPedidoRomaneioPlanejado->addColumn(col("CIDADE", QStringLiteral("Cidade"), 120));
  grdPedidoRomaneioPlanejado->addColumn(col("BAIRRO", QStringLiteral("Bairro"), 120));
  grdPedidoRomaneioPlanejado->addColumn(col("PESO_TOTAL_PEDIDO", QStringLiteral("Peso Pedido"), 80));
  grdPedidoRomaneioPlanejado->addColumn(col("HORARIO_ENTREGA", QStringLiteral("Horário de Entrega"), 110));
  grdPedidoRomaneioPlanejado->addColumn(col("DESCRICAO_ESPECIE_COBRANCA", QStringLiteral("Espécie de Cobrança"), 150));
  lp->addWidget(grdPedidoRomaneioPlanejado, 1);
  auto* selPed = new QHBoxLayout();
  auto botoesSelecao = [this](QWidget* pai, QHBoxLayout* l, const char* prefixo, db::Dataset& d) {
    const QString p = QString::fromLatin1(prefixo);
    const struct {
      const char* sufixo;
      const char* texto;
      const char* dica;
      int modo;
    } bs[] = {{"SelecionarTodos", "Todos", "Selecionar Todos", 0},
              {"DesmarcarTodos", "Nenhum", "Desmarcar Todos", 1},
              {"InverterSelecao", "Inverter", "Inverter Seleção", 2}};
    for (const auto& b : bs) {
      auto* botao = novoBotao(pai, "", QString::fromUtf8(b.texto), QString::fromUtf8(b.dica));
      botao->setObjectName(QStringLiteral("btn") + p + QString::fromLatin1(b.sufixo));
      const int modo = b.modo;
      SetClickHandler(botao, [this, &d, modo] { MarcaRegistros(d, modo); });
      l->addWidget(botao);
    }
    l->addStretch(1);
  };
  botoesSelecao(tabPedidoRomaneioPlanejamento, selPed, "PedidoPlanejado", Q_PedidoRomaneioPlanejado);
  lp->addLayout(selPed);
  cxPageControl1->addTab(tabRomaneioPlanejamento, QStringLiteral("Romaneios"));
  cxPageControl1->addTab(tabPedidoRomaneioPlanejamento, QStringLiteral("Pedidos"));
  cxPageControl1->setTabVisible(1, false);
  esquerda->addWidget(cxPageControl1, 1);

  // Middle: the three actions.
  auto* meio = new QVBoxLayout();
  meio->addStretch(1);
  btnAdicionarRomaneio = novoBotao(aba, "btnAdicionarRomaneio", QStringLiteral("+"),
                                   QStringLiteral("Gerar romaneios para os setores selecionados"));
  btnAdicionarPedidosRomaneio = novoBotao(aba, "btnAdicionarPedidosRomaneio", QStringLiteral(">"),
                                          QStringLiteral("Adicionar os pedidos selecionados ao romaneio"));
  btnRemoverPedidosRomaneio = novoBotao(aba, "btnRemoverPedidosRomaneio", QStringLiteral("<"),
                                        QStringLiteral("Remover os pedidos selecionados do romaneio"));
  for (QPushButton* b : {btnAdicionarRomaneio, btnAdicionarPedidosRomaneio, btnRemoverPedidosRomaneio}) {
    b->setFixedWidth(36);
    meio->addWidget(b);
  }
  meio->addStretch(1);

  // Filters, sectors and available orders.
  auto* direita = new QVBoxLayout();
  auto* filtros = new QHBoxLayout();
  ckbplanDataEntrega = new QCheckBox(QStringLiteral("Data Entrega"), aba);
  ckbplanDataEntrega->setObjectName(QStringLiteral("ckbplanDataEntrega"));
  edtplanDataEntregaInicial = novaData(aba, "edtplanDataEntregaInicial");
  edtplanDataEntregaFinal = novaData(aba, "edtplanDataEntregaFinal");
  poeData(edtplanDataEntregaInicial, 0);
  poeData(edtplanDataEntregaFinal, 0);
  edtplanDataEntregaInicial->setEnabled(false);
  edtplanDataEntregaFinal->setEnabled(false);
  filtros->addWidget(ckbplanDataEntrega);
  filtros->addWidget(edtplanDataEntregaInicial);
  filtros->addWidget(new QLabel(QStringLiteral("a"), aba));
  filtros->addWidget(edtplanDataEntregaFinal);
  filtros->addWidget(new QLabel(QStringLiteral("Setor Entrega"), aba));
  rgdplanFiltroSetorEntrega = new QComboBox(aba);
  rgdplanFiltroSetorEntrega->setObjectName(QStringLiteral("rgdplanFiltroSetorEntrega"));
  rgdplanFiltroSetorEntrega->addItems({QStringLiteral("Com Pedidos"), QStringLiteral("Todos")});
  filtros->addWidget(rgdplanFiltroSetorEntrega);
  filtros->addWidget(new QLabel(QStringLiteral("Identificar clientes por"), aba));
  rgdFiltroIdentificarClientes = new QComboBox(aba);
  rgdFiltroIdentificarClientes->setObjectName(QStringLiteral("rgdFiltroIdentificarClientes"));
  rgdFiltroIdentificarClientes->addItems({QStringLiteral("Nome Fantasia"), QStringLiteral("Razão Social")});
  filtros->addWidget(rgdFiltroIdentificarClientes);
  filtros->addStretch(1);
  direita->addLayout(filtros);

  grdSetorEntrega = new ui::DataGrid(aba);
  grdSetorEntrega->setObjectName(QStringLiteral("grdSetorEntrega"));
  grdSetorEntrega->setDataSource(&DS_SetorEntrega);
  grdSetorEntrega->addColumn(colMarca());
  grdSetorEntrega->addColumn(col("CODIGO_SETOR_ENTREGA", QStringLiteral("Setor"), 60));
  grdSetorEntrega->addColumn(col("DESCRICAO_SETOR", QStringLiteral("Descrição"), 200));
  grdSetorEntrega->addColumn(col("QTDE_PEDIDO", QStringLiteral("Pedidos"), 60));
  grdSetorEntrega->addColumn(col("TOTAL_ENTREGAS", QStringLiteral("Entregas"), 60));
  grdSetorEntrega->addColumn(col("PESO_BRUTO", QStringLiteral("Peso Bruto"), 90));
  direita->addWidget(grdSetorEntrega, 1);
  auto* selSetor = new QHBoxLayout();
  botoesSelecao(aba, selSetor, "Setor", Q_SetorEntrega);
  direita->addLayout(selSetor);

  auto* grupo = new QGroupBox(QStringLiteral("Pedidos"), aba);
  auto* lg = new QVBoxLayout(grupo);
  grdPedidoDisponivel = new ui::DataGrid(grupo);
  grdPedidoDisponivel->setObjectName(QStringLiteral("grdPedidoDisponivel"));
  grdPedidoDisponivel->setDataSource(&DS_PedidoDisponivel);
  grdPedidoDisponivel->addColumn(colMarca());
  grdPedidoDisponivel->addColumn(col("NUMERO_PEDIDO", QStringLiteral("Pedido"), 70));
  grdPedidoDisponivel->addColumn(col("DATA_EMISSAO", QStringLiteral("Emissão"), 80));
  grdPedidoDisponivel->addColumn(col("DATA_ENTREGA", QStringLiteral("Entrega"), 80));
  grdPedidoDisponivel->addColumn(col("VALOR_TOTAL", QStringLiteral("Valor"), 90));
  grdPedidoDisponivel->addColumn(col("CODIGO_CLIENTE", QStringLiteral("Código"), 60));
  grdPedidoDisponivel->addColumn(col("FANTASIA", QStringLiteral("Nome Fantasia"), 160));
  grdPedidoDisponivel->addColumn(col("RAZAO_SOCIAL_CLIENTE", QStringLiteral("Razão Social"), 200, false));
  grdPedidoDisponivel->addColumn(col("LOCAL_ENTREGA", QStringLiteral("Local de Entrega"), 220));
  grdPedidoDisponivel->addColumn(col("DESCRICAO_MODALIDADE_FRETE", QStringLiteral("Frete"), 120));
  grdPedidoDisponivel->addColumn(col("CEP", QStringLiteral("CEP"), 80));
  grdPedidoDisponivel->addColumn(col("CIDADE", QStringLiteral("Cidade"), 120));
  grdPedidoDisponivel->addColumn(col("BAIRRO", QStringLiteral("Bairro"), 120));
  grdPedidoDisponivel->addColumn(col("DESCRICAO_COMPOSICAO", QStringLiteral("Tipo Comissão"), 90));
  grdPedidoDisponivel->addColumn(col("PESO_TOTAL_PEDIDO", QStringLiteral("Peso Bruto"), 80));
  grdPedidoDisponivel->addColumn(col("DATA_EMBARQUE", QStringLiteral("Previsão Embarque"), 100));
  grdPedidoDisponivel->addColumn(col("SETOR_ENTREGA", QStringLiteral("Setor Entrega"), 120));
  grdPedidoDisponivel->addColumn(col("HORARIO_ENTREGA", QStringLiteral("Horário de Entrega"), 110));
  grdPedidoDisponivel->addColumn(col("DESCRICAO_ESPECIE_COBRANCA", QStringLiteral("Espécie de Cobrança"), 150));
  lg->addWidget(grdPedidoDisponivel, 1);
  auto* selPedDisp = new QHBoxLayout();
  botoesSelecao(grupo, selPedDisp, "PedidoDisponivel", Q_PedidoDisponivel);
  lg->addLayout(selPedDisp);
  direita->addWidget(grupo, 2);

  // Sectors and orders on the left, the planned manifests on the right: the arrows point
  // where the orders go.
  lay->addLayout(direita, 3);
  lay->addLayout(meio);
  lay->addLayout(esquerda, 2);

  SetClickHandler(btnAdicionarRomaneio, [this] { btnAdicionarRomaneioClick(); });
  SetClickHandler(btnAdicionarPedidosRomaneio, [this] { btnAdicionarPedidosRomaneioClick(); });
  SetClickHandler(btnRemoverPedidosRomaneio, [this] { btnRemoverPedidosRomaneioClick(); });
  SetClickHandler(btnAdiantaOrdemPedido, [this] { btnAdiantaOrdemPedidoClick(); });
  SetClickHandler(btnAtrasaOrdemPedido, [this] { btnAtrasaOrdemPedidoClick(); });
  SetClickHandler(btnRomaneioAnterior, [this] {
    Q_RomaneioPlanejado.prior();
    cxPageControl1Change();
  });
  SetClickHandler(btnRomaneioProximo, [this] {
    Q_RomaneioPlanejado.next();
    cxPageControl1Change();
  });
  SetClickHandler(ckbplanDataEntrega, [this] { ckbplanDataEntregaClick(); });
  ui::connectGuarded(edtplanDataBase, &QDateEdit::editingFinished, this, [this] { edtplanDataBaseExit(); });
  ui::connectGuarded(edtplanDataEntregaFinal, &QDateEdit::editingFinished, this,
                     [this] { edtplanDataEntregaFinalExit(); });
  ui::connectGuarded(rgdplanFiltroSetorEntrega, &QComboBox::activated, this, [this](int) { AtualizaSetoresEntrega(); });
  ui::connectGuarded(rgdFiltroIdentificarClientes, &QComboBox::activated, this,
                     [this](int) { rgdFiltroIdentificarClientesClick(); });
  ui::connectGuarded(cxPageControl1, &QTabWidget::currentChanged, this, [this](int) { cxPageControl1Change(); });
  return aba;
}

void TF_Romaneio::FormCreate() {
  MainTable = &Q_Romaneio;
  Grid = grdRomaneio;
  for (ui::DataGrid* g : {grdRomaneio, grdRomaneioPlanejado, grdPedidoRomaneioPlanejado, grdSetorEntrega,
                          grdPedidoDisponivel})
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
  combo_empresas->clear();
  if (!Q_Empresa.active()) return;
  const db::Field& cod = Q_Empresa.fieldByName("CODIGO_EMPRESA");
  const db::Field& nome = Q_Empresa.fieldByName("RAZAO_SOCIAL");
  for (int r = 0; r < Q_Empresa.recordCount(); ++r)
    combo_empresas->addItem(QString::fromStdString(nome.asStringAt(r)), cod.asFloatAt(r));
}

double TF_Romaneio::EmpresaSelecionada() const {
  const QVariant v = combo_empresas->currentData();
  return v.isValid() ? v.toDouble() : 0;
}

void TF_Romaneio::SelecionaEmpresa(double codigo) {
  const int i = combo_empresas->findData(codigo);
  combo_empresas->setCurrentIndex(i);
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
  mostraColuna(grdRomaneio, "SITUACAO_INTEGRACAO", monitora, &titulo);
  mostraColuna(grdRomaneio, "SITUACAO_SAFETRACE", safeTrace);
}

// ------------------------------------------------------------------ show and list

void TF_Romaneio::setPeriodo(double inicial, double final) {
  poeData(OstrelDateTimeEdit1, inicial);
  poeData(OstrelDateTimeEdit2, final);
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
    NumEdit1->setValue(vSequencialRomaneio);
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
  Q_Romaneio.paramByName("DATA_INICIAL").setAsDateTime(dataDe(OstrelDateTimeEdit1));
  Q_Romaneio.paramByName("DATA_FINAL").setAsDateTime(dataDe(OstrelDateTimeEdit2));
  Q_Romaneio.paramByName("SEQUENCIAL_ROMANEIO").setAsFloat(NumEdit1->value());
  Q_Romaneio.paramByName("SITUACAO").setAsString(RB_Cancelados->isChecked() ? "C" : "A");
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
  grdRomaneio->invalidate();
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
  Grid = grdRomaneio;
  forms::TF_EntryGrid2::B_PrintClick();
}

void TF_Romaneio::B_LegendaClick() {
  TF_Romaneio_Legenda legenda(this);
  legenda.showModal();
}

void TF_Romaneio::b_RomaneioClick() {
  NumEdit1->setFocus();
  std::unique_ptr<forms::TF_PesquisaGlobal5> proprio;
  forms::TF_PesquisaGlobal5* pesquisa = forms::F_PesquisaGlobal5;
  if (!pesquisa) {
    proprio = std::make_unique<forms::TF_PesquisaGlobal5>(this);
    pesquisa = proprio.get();
  }
  const db::Value v = pesquisa->Open(
      QStringLiteral("SELECT SEQUENCIAL_ROMANEIO \"Código\", SUBSTR(OBSERVACOES,1,30) \"Observação\" "
                     "FROM VARNO_VEN.ROMANEIO /*PRG # 4232*/ WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA "
                     "AND TRUNC(DATA) BETWEEN :DATA_INICIAL AND :DATA_FINAL"),
      1, 1, 1, forms::pgWordSearch, QString(),
      {{"CODIGO_EMPRESA", db::Value(EmpresaSelecionada())},
       {"DATA_INICIAL", db::Value(dataDe(OstrelDateTimeEdit1))},
       {"DATA_FINAL", db::Value(dataDe(OstrelDateTimeEdit2))}});
  if (!v.isNull()) NumEdit1->setValue(v.asFloat());
}

// ------------------------------------------------------------------ planning tab

bool TF_Romaneio::PlanejamentoAtivo() const { return PageControl1->currentWidget() == tabPlanejamentoDia; }

void TF_Romaneio::PageControl1Change() {
  if (!PlanejamentoAtivo()) return;
  if (dataDe(edtplanDataBase).days <= 0) poeData(edtplanDataBase, common::RetornaDataHoraServidor().date().days);
  if (!Q_SetorEntrega.active()) {
    AtualizaSetoresEntrega();
    AtualizaPedidosDisponiveis();
    AtualizaRomaneiosPlanejados();
  }
  cxPageControl1->setCurrentWidget(tabRomaneioPlanejamento);
}

void TF_Romaneio::AtualizaSetoresEntrega() {
  Selecionando = true;
  struct Fim {
    bool& s;
    ~Fim() { s = false; }
  } fim{Selecionando};
  Q_SetorEntrega.close();
  Q_SetorEntrega.paramByName("CODIGO_EMPRESA").setAsFloat(EmpresaSelecionada());
  Q_SetorEntrega.paramByName("EXIBIR_TODOS").setAsFloat(rgdplanFiltroSetorEntrega->currentIndex());
  Q_SetorEntrega.paramByName("DATA_ENTREGA").setAsFloat(ckbplanDataEntrega->isChecked() ? 1 : 0);
  Q_SetorEntrega.paramByName("DATA_ENTREGA_INICIAL").setAsDateTime(dataDe(edtplanDataEntregaInicial));
  Q_SetorEntrega.paramByName("DATA_ENTREGA_FINAL").setAsDateTime(dataDe(edtplanDataEntregaFinal));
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
  Q_PedidoDisponivel.paramByName("DATA_ENTREGA").setAsFloat(ckbplanDataEntrega->isChecked() ? 1 : 0);
  Q_PedidoDisponivel.paramByName("DATA_ENTREGA_INICIAL").setAsDateTime(dataDe(edtplanDataEntregaInicial));
  Q_PedidoDisponivel.paramByName("DATA_ENTREGA_FINAL").setAsDateTime(dataDe(edtplanDataEntregaFinal));
  Q_PedidoDisponivel.open();
  cxPageControl1Change();
}

void TF_Romaneio::AtualizaRomaneiosPlanejados() {
  if (Q_RomaneioPlanejado.isEditing()) Q_RomaneioPlanejado.post();
  Q_RomaneioPlanejado.close();
  Q_RomaneioPlanejado.paramByName("CODIGO_EMPRESA").setAsFloat(EmpresaSelecionada());
  Q_RomaneioPlanejado.paramByName("DATA_BASE").setAsDateTime(dataDe(edtplanDataBase));
  Q_RomaneioPlanejado.open();
  cxPageControl1->setTabVisible(1, !Q_RomaneioPlanejado.isEmpty());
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
  if (lblRomaneioPlanejado)
    lblRomaneioPlanejado->setText(
        romaneio > 0 ? QString::fromStdString(db::floatText(romaneio)) + " - " +
                           QString::fromStdString(Q_RomaneioPlanejado.fieldByName("DESCRICAO").asString())
                     : QString());
}

void TF_Romaneio::cxPageControl1Change() {
  if (cxPageControl1->currentWidget() == tabRomaneioPlanejamento) {
    btnAdicionarRomaneio->setEnabled(Q_SetorEntrega.active() && !Q_SetorEntrega.isEmpty());
    btnRemoverPedidosRomaneio->setEnabled(false);
    btnAdicionarPedidosRomaneio->setEnabled(Q_PedidoDisponivel.active() && !Q_PedidoDisponivel.isEmpty());
  } else if (Q_RomaneioPlanejado.active()) {
    AtualizaPedidosRomaneioPlanejado();
    btnAdicionarRomaneio->setEnabled(false);
    btnAdicionarPedidosRomaneio->setEnabled(false);
    btnRemoverPedidosRomaneio->setEnabled(!Q_PedidoRomaneioPlanejado.isEmpty());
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
  if (!btnAdicionarRomaneio->isEnabled()) return;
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
  if (!btnAdicionarPedidosRomaneio->isEnabled()) return;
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
  if (!btnRemoverPedidosRomaneio->isEnabled()) return;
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
  const bool on = ckbplanDataEntrega->isChecked();
  edtplanDataEntregaInicial->setEnabled(on);
  edtplanDataEntregaFinal->setEnabled(on);
  const double base = on ? dataDe(edtplanDataBase).days : 0;
  poeData(edtplanDataEntregaInicial, base);
  poeData(edtplanDataEntregaFinal, base);
  AtualizaSetoresEntrega();
  AtualizaPedidosDisponiveis();
}

void TF_Romaneio::rgdFiltroIdentificarClientesClick() {
  const bool fantasia = rgdFiltroIdentificarClientes->currentIndex() == 0;
  for (ui::DataGrid* g : {grdPedidoDisponivel, grdPedidoRomaneioPlanejado}) {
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
  if (dataDe(OstrelDateTimeEdit1).days > dia) poeData(OstrelDateTimeEdit1, dia);
  if (dataDe(OstrelDateTimeEdit2).days < dia) poeData(OstrelDateTimeEdit2, dia);
  B_LocalizaClick();
  if (!Q_Romaneio.locate("SEQUENCIAL_ROMANEIO", romaneio)) {
    ui::prompts().error(
        QStringLiteral("Romaneio não localizado! Por favor abra a aba Romaneios e altere o romaneio desejado por "
                       "esta aba."));
    ui::silentAbort();
  }
}

}  // namespace varno::manifests
