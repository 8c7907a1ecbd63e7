// The cut list: pending and discarded cuts, discard and recovery.
#include "orderitems/U_DigitacaoPedidoListaCortesProdutos.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "forms/RotinasForm.h"
#include "orderitems/CortesItem.h"
#include "orderitems/CortesItem_Sql.h"
#include "orderitems/EditorItens.h"
#include "platform/ui/Abort.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/Prompts.h"

namespace varno::orderitems {

TF_DigitacaoPedidoListaCortesProdutos* F_DigitacaoPedidoListaCortesProdutos = nullptr;

const char* const MsgNadaRecuperado =
    "Nenhum corte foi recuperado: não há estoque disponível para os itens selecionados!";

namespace {

QToolButton* botaoBarra(forms::TF_Single_Form5* f, const char* nome, const char* texto, const char* dica) {
  auto* b = new QToolButton(f);
  b->setObjectName(QString::fromLatin1(nome));
  b->setText(QString::fromUtf8(texto));
  b->setToolTip(QString::fromUtf8(dica));
  b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  f->ToolBar1->insertWidget(f->ToolBar1->actions().value(1), b);  // after the separator
  return b;
}

struct Coluna {
  const char* campo;
  const char* titulo;
  ui::GridColumn::Footer rodape = ui::GridColumn::Footer::None;
  bool visivel = true;
};

// One tab's grid: its columns under their bands, with the totals' footer.
ui::DataGrid* grade(QWidget* aba, const char* nome, ui::DataSource* fonte, std::initializer_list<Coluna> cs,
                    const std::vector<ui::GridBand>& bandas) {
  auto* g = new ui::DataGrid(aba);
  g->setObjectName(QString::fromLatin1(nome));
  g->setDataSource(fonte);
  for (const auto& c : cs) {
    ui::GridColumn col;
    col.fieldName = QString::fromLatin1(c.campo);
    col.title = QString::fromUtf8(c.titulo);
    col.footer = c.rodape;
    col.visible = c.visivel;
    col.readOnly = col.fieldName != QLatin1String("FLAG");
    col.checkBox = !col.readOnly;
    g->addColumn(col);
  }
  g->setBands(bandas);
  g->setFooterVisible(true);
  g->setStyleSheetName(QStringLiteral("Default2"));
  return g;
}

void formatos(db::Dataset& d) {
  d.fieldByName("VALOR_UNITARIO").setDisplayFormat("###,##0.0000");
  d.fieldByName("PESO_CORTE").setDisplayFormat("###,##0.000");
  if (auto* f = d.findField("VALOR_TOTAL_ITEM")) f->setDisplayFormat("###,##0.00");
  if (auto* f = d.findField("DISPONIVEL_PESO")) f->setDisplayFormat("###,##0.000");
}

}  // namespace

TF_DigitacaoPedidoListaCortesProdutos::TF_DigitacaoPedidoListaCortesProdutos(EditorItens& editor, QWidget* parent)
    : forms::TF_Single_Form5(parent), editor_(editor) {
  setObjectName(QStringLiteral("F_DigitacaoPedidoListaCortesProdutos"));
  setWindowTitle(QStringLiteral("Lista de Cortes de Produtos"));
  ui_.btnDescartar = botaoBarra(this, "btnDescartar", "&Descartar", "Descartar Produto");
  ui_.btnRecuperar = botaoBarra(this, "btnRecuperar", "&Recuperar", "Recuperar Produto");
  auto* recuperar = PopupMenu3->addAction(QStringLiteral("Recuperar "));
  auto* descartar = PopupMenu3->addAction(QStringLiteral("Descartar"));

  auto* filtro = new QGroupBox(this);
  filtro->setObjectName(QStringLiteral("rdgTipoFiltro"));
  auto* fl = new QHBoxLayout(filtro);
  ui_.rdgTipoFiltro = new QButtonGroup(this);
  int i = 0;
  for (const char* t : {"Todos", "Meu Pedido"}) {
    auto* r = new QRadioButton(QString::fromUtf8(t), filtro);
    r->setObjectName(QString::fromUtf8(t).remove(' '));
    ui_.rdgTipoFiltro->addButton(r, i++);
    fl->addWidget(r);
  }
  ui_.rdgTipoFiltro->button(0)->setChecked(true);
  formLayout()->addWidget(filtro);

  ui_.pgCtlListaCortesProdutos = new QTabWidget(this);
  ui_.pgCtlListaCortesProdutos->setObjectName(QStringLiteral("pgCtlListaCortesProdutos"));
  auto* abaPendentes = new QWidget;
  auto* abaDescartados = new QWidget;
  ui_.pgCtlListaCortesProdutos->addTab(abaPendentes, QStringLiteral("Pendentes"));
  ui_.pgCtlListaCortesProdutos->addTab(abaDescartados, QStringLiteral("Descartados"));
  formLayout()->addWidget(ui_.pgCtlListaCortesProdutos, 1);

  using F = ui::GridColumn::Footer;
  Q_Pendentes.setName("Q_Pendentes");
  Q_Pendentes.sql().setText(sql::CortesPendentes);
  Q_Pendentes.setUpdateObject(&UPD_Pendentes);
  Q_Pendentes.setCachedUpdates(true);
  Q_Pendentes.beforeOpen = [this](db::Dataset& d) { parametros(d); };
  Q_Pendentes.afterOpen = [this](db::Dataset& d) {
    const bool tem = !d.isEmpty();
    ui_.btnRecuperar->setEnabled(tem);
    ui_.btnDescartar->setEnabled(tem);
    forms::HabilitaComponentes(ui_.pnlBotoes, tem);
    formatos(d);
  };
  DS_Pendentes.setDataset(&Q_Pendentes);
  ui_.cxGridPendentes = grade(abaPendentes, "cxGridPendentes", &DS_Pendentes,
                              {{"FLAG", "..."},
                               {"CODIGO_PRODUTO", "Código"},
                               {"DESCRICAO_PRODUTO", "Descrição"},
                               {"NUMERO_PEDIDO", "Pedido"},
                               {"QTDE_CORTE", "Qtde", F::Sum},
                               {"PESO_CORTE", "KG", F::Sum},
                               {"CODIGO_UNIDADE_MEDIDO", "Unid."},
                               {"VALOR_UNITARIO", "Vlr. Unit."},
                               {"VALOR_TOTAL_ITEM", "Vlr. Total Item"},
                               {"DISPONIVEL_CAIXA", "Qtde", F::Sum},
                               {"DISPONIVEL_PESO", "KG", F::Sum},
                               {"DATA_CORTE", "Data Corte"},
                               {"USUARIO_CORTE", "Usuário Corte"},
                               {"SEQUENCIAL_ITEM_PEDIDO", "", F::None, false},
                               {"JUSTIFICATIVA_CORTE", "Justificativa Corte"}},
                              {{QString(), 0, 4},
                               {QStringLiteral("Corte"), 4, 2},
                               {QString(), 6, 3},
                               {QString::fromUtf8("Estoque Diponível"), 9, 2},
                               {QString(), 11, 4}});
  ui_.pnlBotoes = new QWidget(abaPendentes);
  ui_.pnlBotoes->setObjectName(QStringLiteral("pnlBotoes"));
  auto* bl = new QVBoxLayout(ui_.pnlBotoes);
  const auto botao = [this, bl](const char* nome, const char* texto) {
    auto* b = new QPushButton(QString::fromUtf8(texto), ui_.pnlBotoes);
    b->setObjectName(QString::fromLatin1(nome));
    b->setToolTip(QString::fromUtf8(texto));
    bl->addWidget(b);
    return b;
  };
  ui_.btnSelecionarTodos = botao("btnSelecionarTodos", "Selecionar Todos");
  ui_.btnDesmarcarTodos = botao("btnDesmarcarTodos", "Desmarcar Todos");
  ui_.btnInverterSelecao = botao("btnInverterSelecao", "Inverter Seleção");
  bl->addStretch(1);
  auto* pl = new QHBoxLayout(abaPendentes);
  pl->addWidget(ui_.cxGridPendentes, 1);
  pl->addWidget(ui_.pnlBotoes);

  Q_Descartados.setName("Q_Descartados");
  Q_Descartados.sql().setText(sql::CortesDescartados);
  Q_Descartados.beforeOpen = [this](db::Dataset& d) { parametros(d); };
  Q_Descartados.afterOpen = [](db::Dataset& d) { formatos(d); };
  DS_Descartados.setDataset(&Q_Descartados);
  ui_.cxGridDescartes = grade(abaDescartados, "cxGridDescartes", &DS_Descartados,
                              {{"CODIGO_PRODUTO", "Código"},
                               {"DESCRICAO_PRODUTO", "Descrição"},
                               {"NUMERO_PEDIDO", "Pedido"},
                               {"QTDE_CORTE", "Qtde", F::Sum},
                               {"PESO_CORTE", "KG", F::Sum},
                               {"CODIGO_UNIDADE_MEDIDO", "Unid."},
                               {"VALOR_UNITARIO", "Vlr. Unit."},
                               {"DATA_DESCARTE", "Data Descarte"},
                               {"USUARIO_DESCARTE", "Usuário Descarte"}},
                              {{QString(), 0, 3}, {QStringLiteral("Corte"), 3, 2}, {QString(), 5, 4}});
  ui_.cxGridDescartes->setReadOnly(true);
  (new QVBoxLayout(abaDescartados))->addWidget(ui_.cxGridDescartes);
  resize(1000, 520);

  ui::connectGuarded(ui_.btnRecuperar, &QToolButton::clicked, this, [this](auto&&...) { btnRecuperarClick(); });
  ui::connectGuarded(ui_.btnDescartar, &QToolButton::clicked, this, [this](auto&&...) { btnDescartarClick(); });
  ui::connectGuarded(recuperar, &QAction::triggered, this, [this](bool) { btnRecuperarClick(); });
  ui::connectGuarded(descartar, &QAction::triggered, this, [this](bool) { btnDescartarClick(); });
  ui::connectGuarded(ui_.btnSelecionarTodos, &QPushButton::clicked, this, [this](bool) { btnSelecionarTodosClick(); });
  ui::connectGuarded(ui_.btnDesmarcarTodos, &QPushButton::clicked, this, [this](bool) { btnDesmarcarTodosClick(); });
  ui::connectGuarded(ui_.btnInverterSelecao, &QPushButton::clicked, this, [this](bool) { btnInverterSelecaoClick(); });
  ui::connectGuarded(ui_.rdgTipoFiltro, &QButtonGroup::idClicked, this, [this](int) { carregaListas(); });
  onShow = [this] { FormShow(); };
}

TF_DigitacaoPedidoListaCortesProdutos::~TF_DigitacaoPedidoListaCortesProdutos() {
  if (F_DigitacaoPedidoListaCortesProdutos == this) F_DigitacaoPedidoListaCortesProdutos = nullptr;
}

void TF_DigitacaoPedidoListaCortesProdutos::parametros(db::Dataset& d) {
  auto& q = static_cast<db::Query&>(d);
  auto& p = editor_.pedido();
  q.paramByName("CODIGO_CLIENTE").setValue(p.fieldByName("CODIGO_CLIENTE").value());
  q.paramByName("SEQUENCIAL_PEDIDO").setValue(p.fieldByName("SEQUENCIAL_PEDIDO").value());
  q.paramByName("LISTA_PEDIDOS").setValue(ui_.rdgTipoFiltro->checkedId() < 0 ? 0 : ui_.rdgTipoFiltro->checkedId());
}

void TF_DigitacaoPedidoListaCortesProdutos::FormShow() {
  forms::TF_Single_Form5::FormShow();
  ui_.pgCtlListaCortesProdutos->setCurrentIndex(0);
  carregaListas();
}

void TF_DigitacaoPedidoListaCortesProdutos::carregaListas() {
  Q_Pendentes.close();
  Q_Pendentes.open();
  Q_Descartados.close();
  Q_Descartados.open();
}

void TF_DigitacaoPedidoListaCortesProdutos::marca(int modo) {
  if (!Q_Pendentes.active()) return;
  if (Q_Pendentes.isEditing()) Q_Pendentes.post();
  for (int row = 0; row < Q_Pendentes.recordCount(); ++row) {
    Q_Pendentes.setRecNo(row + 1);
    auto& flag = Q_Pendentes.fieldByName("FLAG");
    const int atual = static_cast<int>(flag.asInteger());
    const int novo = modo == 0 ? 1 : modo == 1 ? 0 : 1 - atual;
    if (novo == atual) continue;
    Q_Pendentes.edit();
    flag.setAsInteger(novo);
    Q_Pendentes.post();
  }
  ui_.cxGridPendentes->invalidate();
}

void TF_DigitacaoPedidoListaCortesProdutos::btnSelecionarTodosClick() { marca(0); }
void TF_DigitacaoPedidoListaCortesProdutos::btnDesmarcarTodosClick() { marca(1); }
void TF_DigitacaoPedidoListaCortesProdutos::btnInverterSelecaoClick() { marca(2); }

void TF_DigitacaoPedidoListaCortesProdutos::btnDescartarClick() {
  if (!ui_.btnDescartar->isEnabled()) return;
  if (Q_Pendentes.isEditing()) Q_Pendentes.post();
  std::vector<double> itens;
  const int atual = Q_Pendentes.recNo();
  for (Q_Pendentes.first(); !Q_Pendentes.eof(); Q_Pendentes.next())
    if (Q_Pendentes.fieldByName("FLAG").asInteger() == 1)
      itens.push_back(Q_Pendentes.fieldByName("SEQUENCIAL_ITEM_PEDIDO").asFloat());
  if (atual >= 1 && atual <= Q_Pendentes.recordCount()) Q_Pendentes.setRecNo(atual);
  if (itens.empty()) {
    ui::prompts().warning(QString::fromUtf8("Não há itens selecionados para realizar o descarte!"));
    return;
  }
  if (!ui::prompts().confirm(QString::fromUtf8("Os itens selecionados serão descartados e não aparecerão mais como "
                                               "corte a ser resgatado. Confirma Operação?")))
    return;
  DescartaCortes(itens);
  carregaListas();
}

void TF_DigitacaoPedidoListaCortesProdutos::btnRecuperarClick() {
  if (!ui_.btnRecuperar->isEnabled()) return;
  if (Q_Pendentes.isEditing()) Q_Pendentes.post();
  std::vector<CorteMarcado> marcados;
  const int atual = Q_Pendentes.recNo();
  for (Q_Pendentes.first(); !Q_Pendentes.eof(); Q_Pendentes.next())
    if (Q_Pendentes.fieldByName("FLAG").asInteger() == 1)
      marcados.push_back({Q_Pendentes.fieldByName("SEQUENCIAL_ITEM_PEDIDO").asFloat(),
                          Q_Pendentes.fieldByName("DISPONIVEL_CAIXA").asFloat(),
                          Q_Pendentes.fieldByName("DISPONIVEL_PESO").asFloat(),
                          Q_Pendentes.fieldByName("VALOR_TOTAL_ITEM").asFloat()});
  if (atual >= 1 && atual <= Q_Pendentes.recordCount()) Q_Pendentes.setRecNo(atual);
  const auto sel = SelecionaRecuperacao(marcados);

  // The customer's limits are checked first, also with nothing ticked.
  const QString advertencia = QStringLiteral(".:: Advertência ::.");
  const QString tipoLimite = editor_.reabreCliente();
  if (editor_.UltrapassouLimiteCredito(sel.valorPendente, true)) {
    ui::prompts().warning(QString::fromUtf8("Valor do Pedido Ultrapassou o limite de Crédito do Cliente !"), advertencia);
    throw ui::Abort();
  }
  if (tipoLimite != QLatin1String("D")) {
    if (editor_.UltrapassouLimitePedido(sel.valorPendente)) {
      ui::prompts().warning(QString::fromUtf8("Valor do Pedido Ultrapassou o limite por Pedido do Cliente !"),
                            advertencia);
      throw ui::Abort();
    }
  } else if (editor_.UltrapassouLimiteDia(sel.valorPendente)) {
    ui::prompts().warning(QString::fromUtf8("Valor do Pedido Ultrapassou o limite por Dia do Cliente !"), advertencia);
    throw ui::Abort();
  }
  if (sel.marcados == 0) {
    ui::prompts().warning(QString::fromUtf8("Não há itens selecionados para recuperar!"));
    return;
  }
  const int recuperados =
      sel.comEstoque.empty()
          ? 0
          : RecuperaCortes(editor_.pedido().fieldByName("SEQUENCIAL_PEDIDO").asFloat(), sel.comEstoque);
  if (recuperados == 0) {
    // Nothing reached the order: the user is told and the list stays open.
    ui::prompts().information(QString::fromUtf8(MsgNadaRecuperado));
    carregaListas();
    return;
  }
  Q_Pendentes.close();
  Q_Pendentes.open();
  close();
}

}  // namespace varno::orderitems
