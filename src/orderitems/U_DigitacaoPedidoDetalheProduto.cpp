// The item entry screen's construction, show, save and close, and its price routines.
// The construction from the page forms, and the price, quantity and average-weight routines the
// field exits share.
#include "orderitems/U_DigitacaoPedidoDetalheProduto.h"

#include "orderitems/U_DigitacaoPedidoDetalheProduto_Partes.h"
#include "orderitems/U_DigitacaoPedidoDetalheProduto_Sql.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "common/RotinasBanco.h"
#include "common/RotinasTexto.h"
#include "forms/RotinasForm.h"
#include "forms/U_PesquisaGlobal5.h"
#include "platform/db/Format.h"
#include "platform/ui/Abort.h"
#include "platform/ui/DbControls.h"
#include "platform/ui/FormBinding.h"
#include "platform/ui/Prompts.h"

namespace varno::orderitems {

using db::Value;

namespace {
// Both helpers convert through UTF-8, which is what Qt's std::string conversions use, so accented
// text survives the trip between the widgets and the dataset fields.
QString qs(const std::string& s) { return QString::fromStdString(s); }
std::string ss(const QString& s) { return s.toStdString(); }
}  // namespace

// The order of these calls matters. montaAbas creates the widgets that every later step
// dereferences, the binding walks the page control and so needs its pages in place, and
// FirstTabField points at a control that exists only after montaAbas.
TF_DigitacaoPedidoDetalheProduto::TF_DigitacaoPedidoDetalheProduto(ItensPedido& itens, QWidget* parent)
    : forms::TF_DetailGrid5(parent), ui_(std::make_unique<Componentes>()), itens_(itens) {
  setObjectName(QStringLiteral("F_DigitacaoPedidoDetalheProduto"));
  setWindowTitle(QStringLiteral("Detalhe Itens"));
  // The screen has no item row of its own: the data source sits on the editor's dataset, the same
  // one item() returns, so what is typed here lands in the editor's current row.
  DS_Item.setDataset(&itens.editor().Q_Item_Pedido());
  Q_TabelaPreco.setName("Q_TabelaPreco");
  DS_TabelaPreco.setDataset(&Q_TabelaPreco);
  montaAbas();
  ui::bindDataControls(ui_->PageControl1, papeis());
  completaControles();
  ligaBotoes();
  ligaCampos();
  ligaTeclas();
  // The product, discount and unit searches can share this callable, which opens a modal-style
  // dialog owned by the unique_ptr. The chosen value is held in v before the dialog is destroyed
  // on return.
  pesquisa = [this](const QString& caption, const QString& sql, int result, int def, int op) -> db::Value {
    auto dialogo = std::make_unique<forms::TF_PesquisaGlobal5>(this);
    dialogo->setWindowTitle(caption);
    const db::Value v = dialogo->Open(sql, result, def, op, forms::pgWordSearch, QString());
    return v;
  };
  FirstTabField = ui_->Codigo_Produto;
}

// These pairs tie the role names used in the binding to the two data sources. A role name changed
// here has to stay in step with the names the bound controls carry.
ui::DataSourceRoles TF_DigitacaoPedidoDetalheProduto::papeis() {
  return {{QStringLiteral("Item"), &DS_Item}, {QStringLiteral("TabelaPreco"), &DS_TabelaPreco}};
}

// The pages, each from its form; the export page is filled by the export area when it is installed.
void TF_DigitacaoPedidoDetalheProduto::montaAbas() {
  ui_->PageControl1 = new QTabWidget(this);
  ui_->PageControl1->setObjectName(QStringLiteral("PageControl1"));
  formLayout()->addWidget(ui_->PageControl1);
  // Adds one named page and returns it. Tabs appear in the order of the calls below, and FormShow
  // looks pages up with indexOf rather than by a fixed position, so reordering the calls does not
  // break the hiding of tabs.
  const auto aba = [this](const char* nome, const QString& titulo) {
    auto* w = new QWidget(ui_->PageControl1);
    w->setObjectName(QString::fromUtf8(nome));
    ui_->PageControl1->addTab(w, titulo);
    return w;
  };
  ui_->TabSheet1 = aba("TabSheet1", QStringLiteral("Geral"));
  ui_->TabSheet2 = aba("TabSheet2", QString::fromUtf8("Critério Expedição"));
  ui_->TabSheet3 = aba("TabSheet3", QString::fromUtf8("Critério Faturamento"));
  ui_->tabObs = aba("tabObs", QString::fromUtf8("Observação"));
  ui_->TabSheetExport = aba("TabSheetExport", QString::fromUtf8("Exportação"));

  // The General page in two halves over a closing stretch.
  auto* geral = new QVBoxLayout(ui_->TabSheet1);
  // A QWidget holds a single layout, and TabSheet1 already has the vertical one, so each half of
  // the page is set up in a host widget of its own and then stacked.
  auto* metadeProduto = new QWidget(ui_->TabSheet1);
  // Componentes takes in several generated form classes that each have a setupUi, so the call has
  // to name the class it means.
  ui_->Ui::DigitacaoPedidoDetalheProdutoProduto::setupUi(metadeProduto);
  geral->addWidget(metadeProduto);
  auto* metadeValores = new QWidget(ui_->TabSheet1);
  ui_->Ui::DigitacaoPedidoDetalheProdutoValores::setupUi(metadeValores);
  geral->addWidget(metadeValores);
  geral->addStretch();
  ui_->Ui::DigitacaoPedidoDetalheProdutoCriterioExpedicao::setupUi(ui_->TabSheet2);
  ui_->Ui::DigitacaoPedidoDetalheProdutoCriterioFaturamento::setupUi(ui_->TabSheet3);
  ui_->Ui::DigitacaoPedidoDetalheProdutoObservacao::setupUi(ui_->tabObs);
  auto* exportacao = new QVBoxLayout(ui_->TabSheetExport);
  // This frame is made in code and exists even when no export hook is installed, because
  // travasPorSituacao and the Panel5expindireta() accessor dereference it unconditionally.
  ui_->Panel5expindireta = new QFrame(ui_->TabSheetExport);
  ui_->Panel5expindireta->setObjectName(QStringLiteral("Panel5expindireta"));
  exportacao->addWidget(ui_->Panel5expindireta);
}

// What the forms cannot say: the radio groups' choices (in the tab order where the forms put
// their groups), the billing unit typed in capitals, and what stays hidden until the screen
// shows that it applies (the discount, the re-invoicing quantity, the FIFO campaign).
void TF_DigitacaoPedidoDetalheProduto::completaControles() {
  // The two lists pair up by position: the first holds the captions shown, the second the codes
  // stored. "Unidade" stores "U" and "Quilos" stores "P", which is why FormShow turns "UN" and
  // "KG" into these codes on an existing item.
  ui_->dbRgTipoUnidadeMedida->setItems({QStringLiteral("Unidade"), QStringLiteral("Quilos")},
                                  {QStringLiteral("U"), QStringLiteral("P")});
  ui_->OstrelDBRadioGroup2->setItems({QStringLiteral("Leitor"), QStringLiteral("Manual")},
                                {QStringLiteral("L"), QStringLiteral("B")});
  // Tab order skips the group boxes themselves: the choices follow the product's search button.
  QWidget* antes = ui_->B_Produto;
  // The inner loop ends at the first index for which button(i) gives null. Each button is chained
  // after the previous one, so the tab order runs B_Produto, Unidade, Quilos, Leitor, Manual.
  for (ui::DbRadioGroup* g : {ui_->dbRgTipoUnidadeMedida, ui_->OstrelDBRadioGroup2})
    for (int i = 0; g->button(i); ++i) {
      QWidget::setTabOrder(antes, g->button(i));
      antes = g->button(i);
    }
  ui_->DBEdit6->setCharCase(ui::DbEdit::CharCase::Upper);
  ui_->pnlRefaturamento->hide();
  ui_->DBEdit5->hide();
  ui_->lblPercentualDesconto->hide();
  ui_->lbDesconto->hide();
  ui_->linhaDesconto->hide();
  ui_->PnlItemPedidoCampanhaFIFO->hide();
}

// The tool bar's save, save-and-new and leave, their menu shortcuts, and the search buttons.
void TF_DigitacaoPedidoDetalheProduto::ligaBotoes() {
  // Connections already made from these signals to this object are dropped before the new ones are
  // added. Without that, one click would run the earlier handler as well as the one below; with
  // the order reversed, the new handlers would be dropped too.
  QObject::disconnect(B_Grava, &QToolButton::clicked, this, nullptr);
  QObject::disconnect(B_Novo, &QToolButton::clicked, this, nullptr);
  QObject::disconnect(B_Sair, &QToolButton::clicked, this, nullptr);
  ui::connectGuarded(B_Grava, &QToolButton::clicked, this, [this](auto&&...) { B_GravaClick(); });
  ui::connectGuarded(B_Novo, &QToolButton::clicked, this, [this](auto&&...) { B_NovoClick(); });
  ui::connectGuarded(B_Sair, &QToolButton::clicked, this, [this](auto&&...) { B_SairClick(); });
  QObject::disconnect(Novo1, &QAction::triggered, this, nullptr);
  QObject::disconnect(Grava1, &QAction::triggered, this, nullptr);
  // The menu action checks the tool button because the enabling rules in HabilitaEdicaoPorSituacao
  // act on B_Novo and B_Grava, not on the actions. The shortcut would otherwise get past a
  // disabled button.
  ui::connectGuarded(Novo1, &QAction::triggered, this, [this](auto&&...) {
    if (B_Novo->isEnabled()) B_NovoClick();
  });
  ui::connectGuarded(Grava1, &QAction::triggered, this, [this](auto&&...) {
    if (B_Grava->isEnabled()) B_GravaClick();
  });
  ui::connectGuarded(ui_->B_Produto, &QToolButton::clicked, this, [this](auto&&...) { B_ProdutoClick(); });
  ui::connectGuarded(ui_->b_DescFaturamento, &QToolButton::clicked, this, [this](auto&&...) { b_DescFaturamentoClick(); });
  ui::connectGuarded(ui_->btnUnidade, &QToolButton::clicked, this, [this](auto&&...) { btnUnidadeClick(); });
}

// The fields' exits (and entries) and the radio groups' clicks.
void TF_DigitacaoPedidoDetalheProduto::ligaCampos() {
  ui_->Codigo_Produto->onEnter = [this](QWidget*) { Codigo_ProdutoEnter(); };
  ui_->Codigo_Produto->onExit = [this](QWidget*) { Codigo_ProdutoExit(); };
  ui_->cmbTabelaPreco->onChange = [this](QWidget*) { cmbTabelaPrecoCloseUp(); };
  ui_->cmbTabelaPreco->onExit = [this](QWidget*) { cmbTabelaPrecoExit(); };
  // The three quantity fields share one pair of handlers, so a change to DBEdit2Enter or
  // DBEdit2Exit affects the shipped and auxiliary quantities too.
  for (ui::DbEdit* e : {ui_->DBEdit2, ui_->edtQtdeExpedido, ui_->DBEdit10}) {
    e->onEnter = [this](QWidget*) { DBEdit2Enter(); };
    e->onExit = [this](QWidget*) { DBEdit2Exit(); };
  }
  ui_->DBEdit3->onExit = [this](QWidget*) { DBEdit3Exit(); };
  ui_->DBEdit5->onExit = [this](QWidget*) { DBEdit5Exit(); };
  ui_->DBEdit1->onExit = [this](QWidget*) { DBEdit1Exit(); };
  ui_->dbRgTipoUnidadeMedida->onChange = [this](QWidget*) { dbRgTipoUnidadeMedidaClick(); };
  ui_->dbRgTipoUnidadeMedida->onExit = [this](QWidget*) { dbRgTipoUnidadeMedidaExit(); };
  ui_->OstrelDBRadioGroup2->onChange = [this](QWidget*) { OstrelDBRadioGroup2Click(); };
  ui_->DBEdit4->onExit = [this](QWidget*) { DBEdit4Exit(); };
  ui_->DBEdit6->onExit = [this](QWidget*) { DBEdit6Exit(); };
  ui_->DBEdit7->onExit = [this](QWidget*) { DBEdit7Exit(); };
  ui_->DBEdit8->onExit = [this](QWidget*) { DBEdit8Exit(); };
}

// The life cycle, F3 on the searchable fields, Enter on the discount and on an empty product.
void TF_DigitacaoPedidoDetalheProduto::ligaTeclas() {
  // The life-cycle and key handlers are callables set once here. FormShow is also called directly
  // by B_NovoClick, so it has to work on a window that is already open.
  onShow = [this] { FormShow(); };
  onActivate = [this] { FormActivate(); };
  onClose = [this](CloseAction& a) { FormClose(a); };
  onKeyDown = [this](QWidget* alvo, QKeyEvent* e, bool& tratado) {
    // The key may arrive at an inner widget of the product control instead of the control itself,
    // hence the ancestor test. alvo is checked for null before it is passed on.
    const bool noProduto = alvo == ui_->Codigo_Produto || (alvo && ui_->Codigo_Produto->isAncestorOf(alvo));
    if (e->key() == Qt::Key_F3) {
      if (noProduto) B_ProdutoClick();
      else if (alvo == ui_->DBEdit4) b_DescFaturamentoClick();
      else if (alvo == ui_->DBEdit6) btnUnidadeClick();
      else return;
      // Reached when F3 opened a search. For any other field the branch returns earlier with the
      // flag untouched, so the key keeps its usual handling there.
      tratado = true;
    } else if (alvo == ui_->DBEdit5 && (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)) {
      // Enter in the discount goes on to the next item.
      AvancaProximoItem(true);
    } else if (noProduto && (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) &&
               ui_->Codigo_Produto->text().trimmed().isEmpty()) {
      // Enter on an empty product leaves the screen.
      setKeyPreview(false);
      // The key is marked as handled before leaving, since B_SairClick goes on to close the
      // screen.
      tratado = true;
      B_SairClick();
    }
  };
}

// The shared pointer is cleared only while it still points at this screen. If another screen has
// registered itself meanwhile, its registration stays; without the reset, itens_ would keep a
// dangling pointer.
TF_DigitacaoPedidoDetalheProduto::~TF_DigitacaoPedidoDetalheProduto() {
  if (itens_.tela == this) itens_.tela = nullptr;
}

// Every method takes the row through here, so the q references in this class all name the same
// dataset and see each other's writes at once.
db::Dataset& TF_DigitacaoPedidoDetalheProduto::item() { return editor().Q_Item_Pedido(); }

// ---- the controls the areas reach ----

QTabWidget& TF_DigitacaoPedidoDetalheProduto::PageControl1() { return *ui_->PageControl1; }
// The accessors return references without a null test. They hold from the end of the constructor
// on, because montaAbas creates the pages and sets up the forms there.
QWidget& TF_DigitacaoPedidoDetalheProduto::TabSheet2() { return *ui_->TabSheet2; }
QWidget& TF_DigitacaoPedidoDetalheProduto::TabSheetExport() { return *ui_->TabSheetExport; }
QGroupBox& TF_DigitacaoPedidoDetalheProduto::gbEstoqueComercial() { return *ui_->gbEstoqueComercial; }
QGroupBox& TF_DigitacaoPedidoDetalheProduto::gbEstoqueVendas() { return *ui_->gbEstoqueVendas; }
QFrame& TF_DigitacaoPedidoDetalheProduto::PnlItemPedidoCampanhaFIFO() { return *ui_->PnlItemPedidoCampanhaFIFO; }
ui::DbEdit& TF_DigitacaoPedidoDetalheProduto::edtI_CamanhaFIFO() { return *ui_->edtI_CamanhaFIFO; }
QToolButton& TF_DigitacaoPedidoDetalheProduto::B_Campanha() { return *ui_->B_Campanha; }
QFrame& TF_DigitacaoPedidoDetalheProduto::pnlDesativarValidacaoOrdemVenda() {
  return *ui_->pnlDesativarValidacaoOrdemVenda;
}
ui::DbEdit& TF_DigitacaoPedidoDetalheProduto::DBEdit9() { return *ui_->DBEdit9; }
QToolButton& TF_DigitacaoPedidoDetalheProduto::b_OrdemVenda() { return *ui_->b_OrdemVenda; }
ui::DbEdit& TF_DigitacaoPedidoDetalheProduto::dbedtDestinoAbate() { return *ui_->dbedtDestinoAbate; }
QToolButton& TF_DigitacaoPedidoDetalheProduto::btnDestinoAbate() { return *ui_->btnDestinoAbate; }
QFrame& TF_DigitacaoPedidoDetalheProduto::Panel5expindireta() { return *ui_->Panel5expindireta; }
ui::DbRadioGroup& TF_DigitacaoPedidoDetalheProduto::OstrelDBRadioGroup2() { return *ui_->OstrelDBRadioGroup2; }
QString TF_DigitacaoPedidoDetalheProduto::textoProduto() const { return ui_->Codigo_Produto->text().trimmed(); }
// False for a null, hidden, disabled or unfocusable widget. Callers use it so that a focus request
// for a locked field is skipped quietly.
bool TF_DigitacaoPedidoDetalheProduto::podeFocar(QWidget* w) const {
  return w && w->isVisible() && w->isEnabled() && w->focusPolicy() != Qt::NoFocus;
}

// ---- TelaItem ----

bool TF_DigitacaoPedidoDetalheProduto::visivel() const { return isVisible(); }
QString TF_DigitacaoPedidoDetalheProduto::textoMedia() const { return ui_->lbMedia->text(); }
void TF_DigitacaoPedidoDetalheProduto::setTextoMedia(const QString& t) { ui_->lbMedia->setText(t); }
// The stock line comes from an optional hook; when none is installed the answer is an empty
// optional, which callers must tell apart from a stock of zero.
std::optional<std::pair<double, double>> TF_DigitacaoPedidoDetalheProduto::estoqueVenda() const {
  return linhaEstoque ? linhaEstoque() : std::nullopt;
}

// On a new item the user goes back to the product. On an existing one FormShow has disabled the
// product field, so the quantity takes the focus instead.
void TF_DigitacaoPedidoDetalheProduto::FocaEditAposMensagem() {
  QWidget* w = item().state() == db::DatasetState::Insert ? static_cast<QWidget*>(ui_->Codigo_Produto) : ui_->DBEdit2;
  if (podeFocar(w)) w->setFocus();
}

// Volta leaves the choice of field to FocaEditAposMensagem and Nenhum keeps the focus where it is.
// For the others, a field that cannot take the focus is passed over without an error.
void TF_DigitacaoPedidoDetalheProduto::foca(CampoItem campo) {
  QWidget* w = nullptr;
  switch (campo) {
    case CampoItem::Volta: FocaEditAposMensagem(); return;
    case CampoItem::Produto: w = ui_->Codigo_Produto; break;
    case CampoItem::Quantidade: w = ui_->DBEdit2; break;
    case CampoItem::ValorUnitario: w = ui_->DBEdit3; break;
    case CampoItem::UnidadeFaturamento: w = ui_->DBEdit6; break;
    case CampoItem::QuantidadeAuxiliar: w = ui_->DBEdit10; break;
    case CampoItem::ItemPedidoCliente: w = ui_->edtItemPedidoCliente; break;
    case CampoItem::CodigoProdutoCliente: w = ui_->edtCodigoProdutoCliente; break;
    case CampoItem::Nenhum: return;
  }
  if (podeFocar(w)) w->setFocus();
}

// ---- show ----

void TF_DigitacaoPedidoDetalheProduto::FormShow() {
  TF_DetailGrid5::FormShow();
  auto& q = item();
  auto& c = editor().campos();
  // Taken once at the start: this flag steers nearly all the choices below between an item being
  // inserted and one that already exists.
  const bool novo = q.state() == db::DatasetState::Insert;
  const Value empresa = pedido().fieldByName("CODIGO_EMPRESA").value();

  // When this setting is 1 the item may have a price table of its own and the combo is shown.
  // Otherwise the panel is hidden and the order's table is used.
  vMultiTabelaAppPedido = common::RetornaConfiguracao("MULTI_TABELA_APP_PEDIDO").asFloat() == 1;
  ui_->pnlTabelaPreco->setVisible(vMultiTabelaAppPedido);
  if (vMultiTabelaAppPedido) {
    Q_TabelaPreco.close();
    // The same flag shapes the SQL and decides whether TIPO_QTDE_NEGOCIADA is bound, so that the
    // parameter is set just when the statement was built for it. The two uses must change
    // together.
    const bool porTipo = fp("VARIACAO_UNIDADE_VENDIDA") == 1;
    Q_TabelaPreco.sql().setText(
        sql::tabelasPrecoItem(ss(editor().alimentaSqlTabelaPreco(QStringLiteral("P"))), porTipo));
    if (porTipo) Q_TabelaPreco.paramByName("TIPO_QTDE_NEGOCIADA").setValue(pedido().fieldByName("TIPO_QTDE_NEGOCIADA").value());
    Q_TabelaPreco.paramByName("VARIACAO_UNIDADE_VENDIDA").setValue(pedido().fieldByName("VARIACAO_UNIDADE_VENDIDA").value());
    Q_TabelaPreco.open();
    ui_->cmbTabelaPreco->reloadList();
    ui_->cmbTabelaPreco->setEnabled(novo);
    const auto& t = Q_TabelaPreco.fieldByName("SEQUENCIAL_TABELA_PRECO");
    if (novo) {
      // A new item starts on the order's table. What is stored in the item is the key of the row
      // the list then stands on, and with an empty list or a null key the price routines fall back
      // to the order's own table.
      Q_TabelaPreco.locate("SEQUENCIAL_TABELA_PRECO", pedido().fieldByName("SEQUENCIAL_TABELA_PRECO").value());
      q.fieldByName("SEQUENCIAL_TABELA_PRECO").setValue(t.value());
      vSequencialTabelaPreco = Q_TabelaPreco.isEmpty() || t.isNull() ? fp("SEQUENCIAL_TABELA_PRECO") : t.asFloat();
    } else {
      // An existing item keeps its own table: the row the combo shows (the item's table, which the
      // list may not hold), never the list's first row.
      const Value propria = q.fieldByName("SEQUENCIAL_TABELA_PRECO").value();
      if (!propria.isNull()) Q_TabelaPreco.locate("SEQUENCIAL_TABELA_PRECO", propria);
      vSequencialTabelaPreco = propria.isNull() ? fp("SEQUENCIAL_TABELA_PRECO") : propria.asFloat();
    }
  } else {
    vSequencialTabelaPreco = fp("SEQUENCIAL_TABELA_PRECO");
  }

  // The company's default warehouse must be known before CalculaMedia runs further down, since it
  // is a parameter of the average-weight query.
  Codigo_Almoxarifado = db::scalar(sql::kAlmoxarifadoPadrao,
                                   {{"CODIGO_EMPRESA", empresa}})
                            .asFloat();
  Old_produto = qs(q.fieldByName("CODIGO_PRODUTO").asString());
  // The user's rights row: the exact login, any case; no row grants nothing.
  db::Query funcionario;
  // This query stays open through the method: fu reads from it again much later to decide whether
  // the shipping criteria tab is shown.
  funcionario.sql().setText(sql::kFuncionario);
  funcionario.open();
  const auto fu = [&funcionario](const char* n) { return funcionario.isEmpty() ? 0.0 : funcionario.fieldByName(n).asFloat(); };
  permiteVisualizarComissao = fu("PERMITE_VISUALIZAR_COMISSAO");
  // -1 stands for no rights row or a null mode, so that it cannot be mistaken for a stored mode of
  // 0.
  modoAlteracaoComissao = funcionario.isEmpty() || funcionario.fieldByName("MODO_ALTERACAO_COMISSAO").isNull()
                              ? -1
                              : fu("MODO_ALTERACAO_COMISSAO");
  permiteDesativarValidacao = fu("PERMITE_DESATIVAR_VALIDACAO");
  verificaEstoque = fu("VERIFICA_ESTOQUE");
  // The sales quota of the item shown; a new item shows none (not the last product's).
  if (disponibilidade) disponibilidade(!novo);

  // Remembers the product the item opened with, both for the editor and for this screen.
  // calculaPrecoItem later sends sequencial_produto as the product to price.
  c.old_sequencial_produto = sequencial_produto = q.fieldByName("SEQUENCIAL_PRODUTO").asFloat();
  ui_->PageControl1->setCurrentWidget(ui_->TabSheet1);
  // Has to follow the block above, which settles vSequencialTabelaPreco on each of its paths.
  AlteraPreco = PermiteAlterarPreco(vSequencialTabelaPreco);
  if (podeFocar(ui_->Codigo_Produto)) ui_->Codigo_Produto->setFocus();
  if (!novo) {
    // The radio group knows only "U" and "P", so the longer codes are rewritten in the row. This
    // alters a field without the user doing anything, which registroAlterado then discounts on
    // closing.
    const auto tipo = q.fieldByName("TIPO_UNIDADE_MEDIDA").asString();
    if (tipo == "UN") q.fieldByName("TIPO_UNIDADE_MEDIDA").setAsString("U");
    if (tipo == "KG") q.fieldByName("TIPO_UNIDADE_MEDIDA").setAsString("P");
  }
  CalculaMedia();
  // Enabled states are set in layers and the last write wins: first these locks, then the new or
  // existing item, the order's state, the batch readings, the campaign and finally the shipping
  // mode. Moving one step changes which rule prevails.
  travasPorSituacao();
  if (!novo) Quantidade_ = q.fieldByName("QUANTIDADE").asFloat();
  // The commission controls are hidden first and shown again by mostraComissao if allowed. The
  // window is reused from item to item, so they could otherwise stay visible from the previous
  // one.
  ui_->DBEdit1->hide();
  ui_->Label9->hide();
  ui_->Label12->hide();
  if (!novo) mostraComissao();
  ui_->pnlDesativarValidacaoOrdemVenda->setVisible(permiteDesativarValidacao == 1);
  ui_->PageControl1->setTabVisible(ui_->PageControl1->indexOf(ui_->TabSheet2), fu("VISUALIZA_CRITERIO_EXPEDICAO") == 1);
  // The hooks tested in this method belong to the screen's areas and may be empty, in which case
  // their part of the setup is skipped.
  if (carregaCriterios) carregaCriterios();
  if (AtualizaDadosReserva) AtualizaDadosReserva();
  situacao_alteracao = 0;
  vVisualizaCriterioFat_ = static_cast<int>(
      db::scalar("SELECT HABILITA_CRITERIO_FATURAMENTO FROM VARNO_VEN.PARAMETROS WHERE CODIGO_EMPRESA = :E",
                 {{"E", empresa}})
          .asFloat());
  ui_->PageControl1->setTabVisible(ui_->PageControl1->indexOf(ui_->TabSheet3), vVisualizaCriterioFat_ == 1);
  ui_->lb_descricao_preco->clear();
  // The || binds tighter than the ?:, so a new item gives "UN" whatever its field holds. An
  // existing item read as "UN" was rewritten to "U" above and gives "UN"; one read as "KG" is now
  // "P" and gives "KG".
  vUnidadeMedida_ = novo || q.fieldByName("TIPO_UNIDADE_MEDIDA").asString() == "U" ? QStringLiteral("UN")
                                                                                 : QStringLiteral("KG");
  // An existing item whose mode is not "L" shows neither stock box. A new item, or one in mode
  // "L", shows exactly one: the sales box when the quota is validated and the user's stock check
  // is on, the commercial box otherwise.
  if (!novo && q.fieldByName("MODO_EMBARQUE").asString() != "L") {
    ui_->gbEstoqueComercial->hide();
    ui_->gbEstoqueVendas->hide();
  } else {
    const bool cota = c.vValidarCotaEstoqueComercial && verificaEstoque != 0;
    ui_->gbEstoqueVendas->setVisible(cota);
    ui_->gbEstoqueComercial->setVisible(!cota);
  }
  if (!novo) {
    if (Estoque_Vendas) Estoque_Vendas(qs(q.fieldByName("CODIGO_PRODUTO").asString()).toDouble());
    q.fieldByName("QUANTIDADE").setDisplayFormat("###,###,##0.000");
  } else if (fechaEstoqueVenda) {
    fechaEstoqueVenda();
  }
  const bool cco = q.fieldByName("TIPO_CLASSIFICACAO").asString() == "CCO";
  for (QWidget* w : std::initializer_list<QWidget*>{ui_->Label28, ui_->dbedtDestinoAbate, ui_->btnDestinoAbate, ui_->DBText15})
    w->setVisible(cco);
  const bool simplificado = editor().ProcessoSimplificadoExpedicaoManual();
  if (!novo) {
    for (QWidget* w : std::initializer_list<QWidget*>{ui_->OstrelDBRadioGroup2, ui_->dbRgTipoUnidadeMedida, ui_->Codigo_Produto, ui_->B_Produto})
      w->setEnabled(false);
  } else {
    for (QWidget* w : std::initializer_list<QWidget*>{ui_->dbRgTipoUnidadeMedida, ui_->Codigo_Produto, ui_->B_Produto}) w->setEnabled(true);
    ui_->OstrelDBRadioGroup2->setEnabled(!simplificado);
  }
  // Shipping criteria can be edited while nothing has been shipped; any quantity above zero locks
  // them.
  const bool semLeituras = q.fieldByName("EXPEDIDO").asFloat() <= 0;
  for (QWidget* w : std::initializer_list<QWidget*>{ui_->DBEdit9, ui_->b_OrdemVenda, ui_->Label28, ui_->dbedtDestinoAbate, ui_->btnDestinoAbate})
    w->setEnabled(semLeituras);
  // Cleared on every show, including the one B_NovoClick makes for the next item. Left set, it
  // would make B_GravaClick return without saving.
  Gravou = false;
  ui_->pnlProdutoCliente->setVisible(c.vExigeInfPedidoCompraXML == 1);
  ui_->pnlItemPedidoQtdeAuxiliar->setVisible(c.vExigeInfQtdeAuxiliar == 1 && q.fieldByName("MODO_EMBARQUE").asString() == "B");
  HabilitaEdicaoPorSituacao();
  // Once the item has batch readings its shipping criteria stay as they are, also where the
  // order's state would let the tab be edited.
  if (!semLeituras) {
    for (QWidget* w : std::initializer_list<QWidget*>{ui_->DBEdit9, ui_->b_OrdemVenda, ui_->dbedtDestinoAbate, ui_->btnDestinoAbate})
      w->setEnabled(false);
    if (travaCriterios) travaCriterios();
  }
  if (configuraExportacao) configuraExportacao();
  // An item tied to a FIFO campaign has its campaign and unit price locked, and on a closed order
  // its quantity too. This comes after HabilitaEdicaoPorSituacao so that the locks are not undone
  // by it.
  if (q.fieldByName("ID_CAMPANHA_FIFO").asFloat() > 0) {
    ui_->edtI_CamanhaFIFO->setEnabled(false);
    ui_->B_Campanha->setEnabled(false);
    ui_->DBEdit3->setEnabled(false);
    if (fp("FECHADO") == 1) ui_->DBEdit2->setEnabled(false);
    ui_->PnlItemPedidoCampanhaFIFO->show();
  }
  HabilitaFormaExpedicao();
  if (simplificado) ui_->OstrelDBRadioGroup2->setEnabled(false);
  if (!novo && podeFocar(ui_->DBEdit2)) ui_->DBEdit2->setFocus();
}

// What may be touched depends on the order: closed or derived orders are read-only, a
// re-invoicing order keeps its products and may lock its quantities.
void TF_DigitacaoPedidoDetalheProduto::travasPorSituacao() {
  auto& q = item();
  const bool simplificado = editor().ProcessoSimplificadoExpedicaoManual();
  // The cases are tried in order and the first match returns: closed or derived order, then
  // re-invoicing, then the ordinary order. A closed re-invoicing order is therefore treated as
  // closed.
  if (fp("FECHADO") == 1 || !pedido().fieldByName("SEQUENCIAL_PEDIDO_ORIGEM").isNull()) {
    for (QWidget* w : std::initializer_list<QWidget*>{ui_->Codigo_Produto, ui_->dbRgTipoUnidadeMedida, ui_->OstrelDBRadioGroup2, ui_->B_Produto,
                                                      ui_->DBEdit2, ui_->DBEdit3})
      w->setEnabled(false);
    ui_->pnlRefaturamento->hide();
    ui_->Panel5expindireta->setEnabled(false);
    return;
  }
  // Origin "BO" settles the question without a query; for other origins, a non-null result of the
  // lookup for this order makes it a re-invoicing order.
  const bool refaturamento =
      editor().origem() == QLatin1String("BO") ||
      !db::scalar(sql::kDevolucaoRefaturada,
                  {{"SEQUENCIAL_PEDIDO", pedido().fieldByName("SEQUENCIAL_PEDIDO").value()}})
           .isNull();
  if (refaturamento) {
    for (QWidget* w : std::initializer_list<QWidget*>{ui_->Codigo_Produto, ui_->B_Produto, ui_->dbRgTipoUnidadeMedida, ui_->OstrelDBRadioGroup2})
      w->setEnabled(false);
    const auto tipo = q.fieldByName("TIPO_UNIDADE_MEDIDA").asString();
    // The re-invoicing quantity applies to items sold by weight, and both codes for kilos are
    // accepted.
    ui_->pnlRefaturamento->setVisible(tipo == "P" || tipo == "KG");
    const bool travado = q.fieldByName("TRAVA_QTDE_ITEM_REFATURADO").asFloat() == 1;
    ui_->DBEdit2->setEnabled(!travado);
    ui_->edtQtdeExpedido->setEnabled(!travado);
    return;
  }
  // The ordinary order switches the controls back on explicitly, because an earlier show of the
  // same window may have left them disabled.
  for (QWidget* w : std::initializer_list<QWidget*>{ui_->Codigo_Produto, ui_->dbRgTipoUnidadeMedida, ui_->B_Produto, ui_->DBEdit2})
    w->setEnabled(true);
  ui_->OstrelDBRadioGroup2->setEnabled(!simplificado);
  ui_->pnlRefaturamento->hide();
  ui_->Panel5expindireta->setEnabled(true);
}

// Shows the commission controls when both the order's flag and the user's right are 1. It never
// hides them, so the caller must do that first, and FormShow must have loaded
// permiteVisualizarComissao.
void TF_DigitacaoPedidoDetalheProduto::mostraComissao() {
  db::Query c;
  c.sql().setText(sql::kComissaoPedido);
  c.paramByName("sequencial_pedido").setValue(pedido().fieldByName("SEQUENCIAL_PEDIDO").value());
  c.open();
  if (c.isEmpty() || c.fieldByName("ALTERA_COMISSAO_ITEM_PEDIDO").asFloat() != 1 || permiteVisualizarComissao != 1)
    return;
  ui_->DBEdit1->show();
  ui_->Label9->show();
  ui_->Label12->show();
}

void TF_DigitacaoPedidoDetalheProduto::FormActivate() {
  TF_DetailGrid5::FormActivate();
  // Also called from FormShow, and again on each activation, so the export hook has to stand being
  // run repeatedly for the same item.
  if (configuraExportacao) configuraExportacao();
}

void TF_DigitacaoPedidoDetalheProduto::HabilitaEdicaoPorSituacao() {
  // A "BO" order that is not yet "Faturado" can be saved but gets no new items, without asking
  // alterarPedido. In the other cases alterarPedido decides for the pages and both buttons alike.
  if (editor().origem() == QLatin1String("BO") &&
      qs(pedido().fieldByName("SITUACAO_PED").asString()) != QLatin1String("Faturado")) {
    B_Novo->setEnabled(false);
    B_Grava->setEnabled(true);
  } else {
    const bool pode = itens_.alterarPedido();
    for (QWidget* w : std::initializer_list<QWidget*>{ui_->TabSheet2, ui_->TabSheet3, ui_->tabObs}) forms::HabilitaComponentes(w, pode);
    B_Novo->setEnabled(pode);
    B_Grava->setEnabled(pode);
  }
  B_Sair->setEnabled(true);
  if (editor().painelNotaDevolucaoVisivel()) ui_->OstrelDBRadioGroup2->setEnabled(false);
}

// There are two levels. If the company blocks the shipping mode, the user needs an entry in the
// exception lookup; the order's own flag is consulted only when the company does not block it.
bool TF_DigitacaoPedidoDetalheProduto::PermiteAlterarFormaExpedicao() {
  const Value empresa = pedido().fieldByName("CODIGO_EMPRESA").value();
  if (db::scalar("SELECT BLOQUEIA_FORMA_EXPEDICAO FROM VARNO_VEN.PARAMETROS WHERE CODIGO_EMPRESA = :E", {{"E", empresa}})
          .asFloat() == 1)
    return !db::scalar(sql::kUsuarioFormaExpedicao, {{"E", empresa}}).isNull();
  return pedido().fieldByName("BLOQUEIA_FORMA_EXPEDICAO").asFloat() == 0;
}

// The simplified process locks the mode outright, before any permission is looked up.
void TF_DigitacaoPedidoDetalheProduto::HabilitaFormaExpedicao() {
  if (editor().ProcessoSimplificadoExpedicaoManual())
    ui_->OstrelDBRadioGroup2->setEnabled(false);
  else
    ui_->OstrelDBRadioGroup2->setEnabled(PermiteAlterarFormaExpedicao());
}

void TF_DigitacaoPedidoDetalheProduto::OstrelDBRadioGroup2Click() {
  // Mode "L" hides the auxiliary quantity. Mode "B" shows it when the editor's setting requires
  // it, except in the simplified process, where the group is locked instead.
  const auto modo = item().fieldByName("MODO_EMBARQUE").asString();
  if (modo == "L") {
    ui_->pnlItemPedidoQtdeAuxiliar->hide();
  } else if (modo == "B") {
    if (editor().ProcessoSimplificadoExpedicaoManual())
      ui_->OstrelDBRadioGroup2->setEnabled(false);
    else if (editor().campos().vExigeInfQtdeAuxiliar == 1)
      ui_->pnlItemPedidoQtdeAuxiliar->show();
  }
}

// ---- save, save-and-new, leave, close ----

void TF_DigitacaoPedidoDetalheProduto::B_GravaClick() {
  // Taking the focus away from the field being edited runs its exit handler, so its value is dealt
  // with before the checks below. That handler may itself save, which is why Gravou is tested
  // next.
  if (podeFocar(ui_->Codigo_Produto)) ui_->Codigo_Produto->setFocus();
  if (Gravou) return;  // a save started from a field's exit during a save
  // Both the text and the field must be empty, since a typed code may not have reached the row
  // yet. The user is warned once and the click is then abandoned.
  if (textoProduto().isEmpty() && item().fieldByName("CODIGO_PRODUTO").isNull()) {
    ui::prompts().warning(QStringLiteral("Informe os dados antes de gravar !"));
    FocaEditAposMensagem();
    ui::silentAbort();
  }
  try {
    if (validaQuantidadeExpIndireta) validaQuantidadeExpIndireta();
    // The total is recalculated before the base class saves, so that the stored VALOR_TOTAL
    // matches the quantities and price saved with it.
    Valor_Total();
    // Set before the save, not after, so that a second save triggered from within it returns at
    // the test above. The catch block clears it again, which lets the user correct the item and
    // retry.
    Gravou = true;
    TF_DetailGrid5::B_GravaClick();
  } catch (...) {
    if (!textoProduto().isEmpty() && Estoque_Vendas) Estoque_Vendas(textoProduto().toDouble());
    Gravou = false;
    throw;
  }
}

void TF_DigitacaoPedidoDetalheProduto::B_NovoClick() {
  if (textoProduto().isEmpty() && item().fieldByName("CODIGO_PRODUTO").isNull()) {
    ui_->Codigo_Produto->setFocus();
    return;
  }
  // The pending exit this runs (the discount's, say) may go on to the next item itself: one save.
  if (novoEmCurso_) return;
  // The flag is cleared by Fim's destructor, so it is released on a normal end and on an exception
  // alike. A plain reset at the end of the method would be missed if an exception escaped a catch
  // block.
  novoEmCurso_ = true;
  struct Fim {
    bool& f;
    ~Fim() { f = false; }
  } fim{novoEmCurso_};
  try {
    if (validaQuantidadeExpIndireta) validaQuantidadeExpIndireta();
    if (!ui_->Codigo_Produto->isEnabled()) ui_->Codigo_Produto->setEnabled(true);
    Valor_Total();
    if (item().fieldByName("ID_CAMPANHA_FIFO").asFloat() == 0) ui_->PnlItemPedidoCampanhaFIFO->hide();
    // Pending exits run before Grava so that the last value typed is part of what is saved. Novo
    // may come only after the save, because it moves the dataset on to a fresh row.
    ExecutaOnExit();
    Grava();
    Novo();
    Gravou = true;
    // The window stays open for the next item, so it is set up again from the start for the
    // inserted row. This also puts Gravou back to false.
    FormShow();
  } catch (const ui::Abort&) {
    // The check has told the user; the screen stays on the item.
    if (Estoque_Vendas) Estoque_Vendas(textoProduto().toDouble());
    Gravou = false;
  } catch (...) {
    // A database error is shown, not swallowed; the screen stays on the item.
    if (Estoque_Vendas) Estoque_Vendas(textoProduto().toDouble());
    Gravou = false;
    // The error is reported here and the click ends normally, whereas B_GravaClick passes its
    // errors on to its caller.
    ui::handleError(std::current_exception());
  }
}

// Goes on just for an item being inserted with a product typed and the product field enabled. With
// avanca false, or on an existing item, Enter in the discount does nothing here.
void TF_DigitacaoPedidoDetalheProduto::AvancaProximoItem(bool avanca) {
  if (avanca && !textoProduto().isEmpty() && ui_->Codigo_Produto->isEnabled() &&
      item().state() == db::DatasetState::Insert)
    B_NovoClick();
}

void TF_DigitacaoPedidoDetalheProduto::B_SairClick() {
  TF_DetailGrid5::B_SairClick();
  auto& q = item();
  // Pending changes are discarded before close(), so the closing steps no longer find them in the
  // dataset.
  if (q.active() && q.updatesPending()) q.cancelUpdates();
  close();
}

// The measure an existing item opens with is the stored code of the one read ("P" for "KG",
// "U" for "UN"): that alone is no change of the item to ask about on closing.
bool TF_DigitacaoPedidoDetalheProduto::registroAlterado() const {
  // The field is taken into account only while the table is in edit mode. In other states, or if
  // the field is absent, medida is null and nothing is exempted from the comparison.
  const db::Field* medida = MainTable && MainTable->active() && MainTable->state() == db::DatasetState::Edit
                                ? MainTable->findField("TIPO_UNIDADE_MEDIDA")
                                : nullptr;
  if (medida) {
    const std::string lido = medida->oldValue().asString(), agora = medida->asString();
    // Read "KG" and now "P": gravado is "P", the two agree, and the field is exempted from the
    // comparison. Read "KG" and now "U": they differ, medida becomes null and the change counts.
    const std::string gravado = lido == "KG" ? "P" : lido == "UN" ? "U" : lido;
    if (agora != gravado) medida = nullptr;
  }
  return forms::DadosAlterados(MainTable, medida);
}

void TF_DigitacaoPedidoDetalheProduto::FormClose(CloseAction& action) {
  if (validaQuantidadeExpIndireta) {
    try {
      // A refused export quantity keeps the screen open: the Abort is turned into
      // CloseAction::None. Other exceptions are not caught here and go on to the caller.
      validaQuantidadeExpIndireta();
    } catch (const ui::Abort&) {
      action = CloseAction::None;
      return;
    }
  }
  TF_DetailGrid5::FormClose(action);
  // The base class may also refuse the close; the editor must not be told that the screen is
  // finished in that case.
  if (action == CloseAction::None) return;
  auto& q = item();
  if (q.active()) q.fieldByName("QUANTIDADE").setDisplayFormat("###,###,##0.000");
  editor().inseriu() = true;
  editor().devolveFoco();
  // The list is reopened to show what was saved, but not while the row is still being edited,
  // since the reopening works on the items the user is in the middle of changing.
  if (q.active() && !q.isEditing()) itens_.reabreItens();
}

// ---- price, quantity and totals ----

bool TF_DigitacaoPedidoDetalheProduto::PermiteAlterarPreco(double tabela) {
  // A table with no row in the lookup allows the price to be changed; a row that is found must
  // have PERMITE equal to 1.
  db::Query q;
  q.sql().setText(sql::kPermiteAlterarPreco);
  q.paramByName("T").setAsFloat(tabela);
  q.open();
  return q.isEmpty() || q.fieldByName("PERMITE").asFloat() == 1;
}

double TF_DigitacaoPedidoDetalheProduto::RetornaSequencialProduto(double codigo) {
  // The code goes through long long so that the text has no decimals: 123.0 becomes "123", where
  // std::to_string on the double would give "123.000000".
  return db::scalar(sql::kSequencialDoProduto, {{"C", Value(std::to_string(static_cast<long long>(codigo)))}})
      .asFloat();
}

// Returns the proposed price without writing it to the item; putting it into VALOR_UNITARIO is
// left to the caller. As side effects it updates v_preco_tabela and the price description.
double TF_DigitacaoPedidoDetalheProduto::calculaPrecoItem() {
  auto& q = item();
  ui_->lb_descricao_preco->clear();
  // A caption that is no number gives the factor 1 as it stands; 0 or less is computed first.
  auto media = NumeroMedia(ui_->lbMedia->text());
  // The average is recalculated once at most. If the caption still gives 0 or less afterwards, the
  // factor falls back to 1, so the weight below is never multiplied by zero or a negative number.
  if (media && *media <= 0) {
    CalculaMedia();
    media = NumeroMedia(ui_->lbMedia->text());
  }
  const double fator = media && *media > 0 ? *media : 1;
  // Starts from the order's arguments and overrides those that depend on the item, so the table
  // and product chosen on this screen take precedence.
  auto a = itens_.argumentosPedido();
  a.SEQ_TABELA_PRECO = vSequencialTabelaPreco;
  a.SEQ_PRODUTO = sequencial_produto;
  a.SEQUENCIAL_LINHA = editor().campos().sequencial_linha;
  a.SEQUENCIAL_ITEM_PEDIDO = q.fieldByName("SEQUENCIAL_ITEM_PEDIDO").asFloat();
  a.ID_CAMPANHA_FIFO = q.fieldByName("ID_CAMPANHA_FIFO").asFloat();
  // Pricing goes by mix quantity or by weight, and the argument not used is set to 0. By weight,
  // 10 units with an average of 2.5 give 25, while 10 kilos stay 10 because the factor applies to
  // units.
  if (editor().vExibirQtdeNegociadaMixProduto()) {
    a.PESO = 0;
    a.QUANTIDADE_PREVISTA = QuantidadeMix(q.fieldByName("TOTAL_QUANTIDADE_ITEM").asFloat(), fp("QUANTIDADE_PREVISTA"));
  } else {
    a.QUANTIDADE_PREVISTA = 0;
    const auto tipo = q.fieldByName("TIPO_UNIDADE_MEDIDA").asString();
    a.PESO = q.fieldByName("QUANTIDADE").asFloat() * (tipo == "P" || tipo == "KG" ? 1 : fator);
  }
  // The lookup has to run first: PropoePreco works on the price row that linhaPreco returns after
  // it.
  itens_.buscaPrecoTabela(a);
  const auto proposta = PropoePreco(itens_.linhaPreco());
  v_preco_tabela = proposta.v_preco_tabela;
  ui_->lb_descricao_preco->setText(proposta.descricao);
  return proposta.preco;
}

void TF_DigitacaoPedidoDetalheProduto::Valor_Total() {
  // Must come first, because it refreshes xPeso_, which stands in below when the item has no
  // stored average weight.
  CalculaMedia();
  auto& q = item();
  // The rule the server values the stored item by; the average weight is the one the item keeps
  // (its own once saved, else the one shown here, which the save stores with it).
  EntradaValorItem e;
  e.expedido = q.fieldByName("EXPEDIDO_ITEM").asFloat();
  e.tipoUnidade = qs(q.fieldByName("TIPO_UNIDADE_MEDIDA").asString());
  e.quantidadePeso = q.fieldByName("QUANTIDADE_PESO").asFloat();
  e.valorUnitario = q.fieldByName("VALOR_UNITARIO").asFloat();
  e.quantidadeExpedido = q.fieldByName("QUANTIDADE_EXPEDIDO").asFloat();
  e.quantidade = q.fieldByName("QUANTIDADE").asFloat();
  e.pesoMedio = q.fieldByName("PESO_MEDIO_ESTOQUE").isNull() ? xPeso_ : q.fieldByName("PESO_MEDIO_ESTOQUE").asFloat();
  e.kg = q.fieldByName("CODIGO_UNIDADE_MEDIDA").asString() == "KG";
  e.desconto = q.fieldByName("DESCONTO").asFloat();
  // The total counts as foreign currency when both hold: the configured country code is the one
  // compared here, and the configured foreign currency equals the editor's dollar index.
  e.moedaEstrangeira = common::RetornaConfiguracao("CODIGO_PAIS_EMPRESA").asFloat() == 5860 &&
                       common::RetornaConfiguracao("MOEDA_ESTRANGEIRA1").asFloat() == editor().indiceDolar();
  const double total = ValorItem(e);
  // A field can be written only in an editing state, so a row that is merely being browsed is put
  // into edit. Calling this method therefore leaves the row in edit until it is posted or
  // cancelled.
  if (!q.isEditing()) q.edit();
  q.fieldByName("VALOR_TOTAL").setAsFloat(total);
}

// Collects the inputs from the row, the shipped totals and the product, and leaves the arithmetic
// to the free function of the same name. Called from FormShow, Valor_Total and calculaPrecoItem,
// it queries the database each time.
void TF_DigitacaoPedidoDetalheProduto::CalculaMedia() {
  auto& q = item();
  db::Query x;
  x.sql().setText(sql::kExpedidoDoItem);
  x.paramByName("S").setValue(q.fieldByName("SEQUENCIAL_ITEM_PEDIDO").value());
  x.open();
  EntradaMedia e;
  const auto tipo = q.fieldByName("TIPO_UNIDADE_MEDIDA").asString();
  // Either spelling of units becomes "U"; every other code, an empty one included, is treated as
  // weight.
  e.tipoUnidade = tipo == "U" || tipo == "UN" ? QStringLiteral("U") : QStringLiteral("P");
  e.codigoUnidadeMedida = qs(q.fieldByName("CODIGO_UNIDADE_MEDIDA").asString());
  e.expedidoItem = q.fieldByName("EXPEDIDO_ITEM").asFloat();
  e.pesoExpedido = x.fieldByName("PESO").asFloat();
  e.unidadesExpedidas = x.fieldByName("UNIDADES").asFloat();
  e.quantidade = q.fieldByName("QUANTIDADE").asFloat();
  const Value codigo = Value(q.fieldByName("CODIGO_PRODUTO").asString());
  const double liquido = db::scalar("SELECT PESO_LIQUIDO FROM VARNO_VEN.PRODUTO WHERE CODIGO_PRODUTO = :C", {{"C", codigo}})
                             .asFloat();
  // With reserved stock in use, the average comes from a query by product, company, server date
  // and warehouse, and the net weight is passed along as a separate input. Otherwise the product's
  // net weight serves as the average.
  if (editor().parametros().utilizaEstoqueReservado == 1) {
    e.reservado = true;
    e.pesoLiquido = liquido;
    e.pesoMedio = db::scalar(sql::kPesoMedio,
                             {{"C", codigo},
                              {"E", pedido().fieldByName("CODIGO_EMPRESA").value()},
                              {"D", Value(common::RetornaDataHoraServidor())},
                              {"A", Codigo_Almoxarifado}})
                      .asFloat();
  } else {
    e.pesoMedio = liquido;
  }
  // The namespace is needed: inside the class the bare name would find this member, which takes no
  // arguments.
  const Media m = orderitems::CalculaMedia(e);
  xPeso_ = m.xPeso;
  MediaPeso_ = m.MediaPeso;
  MediaQuantidade_ = m.MediaQuantidade;
  ui_->lbDescMedia->setText(m.lbDescMedia);
  // The caption is also data: calculaPrecoItem reads the number back from it through NumeroMedia.
  // A change to the text's format must keep it readable there.
  ui_->lbMedia->setText(m.lbMedia);
}

void TF_DigitacaoPedidoDetalheProduto::VerificaExpedicao() {
  auto& q = item();
  const auto tipo = q.fieldByName("TIPO_UNIDADE_MEDIDA").asString();
  const bool unidades = tipo == "U" || tipo == "UN";
  // The shipped amount is read in the item's own measure, units or weight, so that it can be
  // compared with QUANTIDADE directly.
  const double expedido = db::scalar(unidades ? sql::kUnidadesExpedidas : sql::kPesoExpedido,
                                     {{"S", q.fieldByName("SEQUENCIAL_ITEM_PEDIDO").value()}})
                              .asFloat();
  // The rule returns a message when it objects and nothing otherwise. The message is thrown as an
  // exception, so callers stop there unless they catch it.
  if (const auto erro = orderitems::VerificaExpedicao(expedido, editor().origem(), q.fieldByName("QUANTIDADE").asFloat()))
    throw std::runtime_error(erro->toStdString());
}

}  // namespace varno::orderitems
