// The order editor seen through EditorItens, and the wiring of its item controls.
#include "orderitems/EditorItensPedido.h"

#include "orderitems/EditorItensPedido_Sql.h"

#include "orderitems/DistribuicaoCortesEditor.h"

#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

#include "forms/RotinasForm.h"
#include "orderitems/AreasItem.h"
#include "orderitems/GradeItens.h"
#include "orderitems/U_DigitacaoPedidoDetalheProduto.h"
#include "orders/U_DigitacaoPedido.h"
#include "orders/U_DigitacaoPedidoDetalhe.h"
#include "platform/ui/Abort.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DbControls.h"

namespace varno::orderitems {

using orders::TF_DigitacaoPedidoDetalhe;

// Lets the item logic work on an open order editor through one adapter, and ties the editor's item
// buttons, grid and pop-up menu to the item commands. RegistraItensPedido fills static hooks; the
// first item hook that needs it goes through ItensDoEditor::de, which builds one ItensDoEditor as
// a child of that editor. That object holds the adapter, the item logic built on it and the
// commands built on the logic. The adapter mostly reads and writes the editor's live fields,
// datasets and controls; what it keeps itself is a copy of the settings and the computed
// minimum-price texts.
EditorItensPedido::EditorItensPedido(TF_DigitacaoPedidoDetalhe& editor) : e_(editor) {}

db::Dataset& EditorItensPedido::pedido() { return e_.pedido(); }
db::Query& EditorItensPedido::Q_Item_Pedido() { return e_.Q_Item_Pedido; }
db::Query& EditorItensPedido::Q_Peso() { return e_.Q_Peso; }

// Returns the adapter's own structure, refreshed from the editor on each call. A caller that holds
// the reference sees later changes of the editor's settings only after campos() runs again, and a
// value written to one of the fields copied below is overwritten by that next call.
CamposEditor& EditorItensPedido::campos() {
  // The editor's settings as they are now; the item fields stay as the items left them.
  campos_.limite_itens_pedido = e_.limite_itens_pedido;
  campos_.v_codigo_pais_empresa = e_.v_codigo_pais_empresa;
  campos_.v_total_itens_nota = e_.v_total_itens_nota;
  campos_.vExigeInfPedidoCompraXML = e_.vExigeInfPedidoCompraXML;
  campos_.vExigeInfQtdeAuxiliar = e_.vExigeInfQtdeAuxiliar;
  campos_.vValidarCotaEstoqueComercial = e_.vValidarCotaEstoqueComercial;
  campos_.vPERMITE_LIBERAR_PRECO_VENDA = e_.vPERMITE_LIBERAR_PRECO_VENDA;
  campos_.vFiltro_digitacao_pedido = e_.vFiltro_digitacao_pedido;
  campos_.vRepresentanteDigitando = e_.vRepresentanteDigitando;
  campos_.vTipoRepresentante = e_.vTipoRepresentante;
  return campos_;
}

// These accessors hand out references, so an assignment by the item logic changes the editor's own
// flag at once, with no copy to write back.
bool& EditorItensPedido::inseriu() { return e_.inseriu; }
bool& EditorItensPedido::modifica_item() { return e_.modifica_item; }
int& EditorItensPedido::realiza_consulta() { return e_.realiza_consulta; }
bool& EditorItensPedido::vExecutouAtualizacaoLimiteCredCliente() { return e_.vExecutouAtualizacaoLimiteCredCliente; }
// This value belongs to the orders namespace and not to the editor, so a write through the
// reference is not confined to one order.
double& EditorItensPedido::indiceDolar() { return orders::IndiceDolarPedido; }

QString EditorItensPedido::origem() const { return e_.lista().origem; }
bool EditorItensPedido::ProcessoSimplificadoExpedicaoManual() const {
  return e_.lista().ProcessoSimplificadoExpedicaoManual;
}
bool EditorItensPedido::vQtdeNegociadaPorItem() const { return e_.lista().vQtdeNegociadaPorItem; }
bool EditorItensPedido::vExibirQtdeNegociadaMixProduto() const { return e_.lista().vExibirQtdeNegociadaMixProduto; }
double EditorItensPedido::codigoEmpresa() const {
  return e_.lista().Q_Empresa.fieldByName("CODIGO_EMPRESA").asFloat();
}

// With the parameter query closed or empty the caller gets a default-built ParametrosEmpresa, so
// this can be called before the list has loaded its parameters.
ParametrosEmpresa EditorItensPedido::parametros() const {
  auto& q = e_.lista().Q_Parametros;
  ParametrosEmpresa p;
  if (!q.active() || q.isEmpty()) return p;
  const auto f = [&q](const char* n) {
    // findField is used so that a column absent from the query counts as 0 and the remaining
    // parameters are still read.
    const db::Field* c = q.findField(n);
    return c ? c->asFloat() : 0.0;
  };
  p.itemPedidoAbaixoTabela = f("ITEM_PEDIDO_ABAIXO_TABELA");
  p.corteAutomaticoPedido = f("CORTE_AUTOMATICO_PEDIDO");
  p.utilizaEstoqueReservado = f("UTILIZA_ESTOQUE_RESERVADO");
  p.tabelaPrecoDescentralizada = f("TABELA_PRECO_DESCENTRALIZADA");
  return p;
}

void EditorItensPedido::Grava() { e_.Grava(); }

// Counts rows in the database, not in the item dataset, so an item still being typed is not
// included until it has been posted.
double EditorItensPedido::QuantidadeItensPedido(double sequencialPedido) {
  return db::scalar(sql::QuantidadeItensPedido, {{"SEQUENCIAL_PEDIDO", sequencialPedido}}).asFloat();
}

// Header routines are reached through the editor's static Cabecalho hooks, so the items need no
// direct dependency on the code that fills them.
void EditorItensPedido::HabilitaCondicaoPagamento() { e_.opcional(TF_DigitacaoPedidoDetalhe::Cabecalho.HabilitaCondicaoPagamento); }
void EditorItensPedido::atualizaCreditoCliente() { e_.atualizaCreditoCliente(); }
bool EditorItensPedido::UltrapassouLimiteCredito(double v, bool a) { return e_.UltrapassouLimiteCredito(v, a); }
bool EditorItensPedido::UltrapassouLimitePedido(double v) { return e_.UltrapassouLimitePedido(v); }
bool EditorItensPedido::UltrapassouLimiteDia(double v) { return e_.UltrapassouLimiteDia(v); }
bool EditorItensPedido::ValidaTabelaPreco() { return e_.ValidaTabelaPreco(); }
void EditorItensPedido::Visualiza_Descontos() { e_.opcional(TF_DigitacaoPedidoDetalhe::Cabecalho.Visualiza_Descontos); }

bool EditorItensPedido::possuiPedidosDistribuidos() {
  auto& p = e_.pedido();
  // Only an order that has no origin itself and has DISTRIBUICAO_REDE equal to 1 can answer true;
  // other orders return before the database is asked.
  if (!p.fieldByName("SEQUENCIAL_PEDIDO_ORIGEM").isNull() || p.fieldByName("DISTRIBUICAO_REDE").asFloat() != 1)
    return false;
  // The statement selects a constant for orders that name this one as their origin. One such order
  // gives 1, hence true; none gives a null scalar, hence false.
  return !db::scalar("SELECT 1 FROM VARNO_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO_ORIGEM = :SEQUENCIAL_PEDIDO",
                     {{"SEQUENCIAL_PEDIDO", p.fieldByName("SEQUENCIAL_PEDIDO").value()}})
              .isNull();
}

QString EditorItensPedido::alimentaSqlTabelaPreco(const QString& tipo) {
  return TF_DigitacaoPedidoDetalhe::alimentaSqlTabelaPreco(e_, tipo);
}

// Reloads the customer for the client and company now in the order, and returns its
// TIPO_LIMITE_PEDIDO, or an empty text when no customer row is found. The credit query is closed
// first, since it depends on the customer row, and is still closed on return: reabreCreditoCliente
// has to follow when credit figures are needed.
QString EditorItensPedido::reabreCliente() {
  e_.Q_Credito_Cliente.close();
  e_.Q_Cliente.close();
  e_.Q_Cliente.paramByName("CODIGO_ENTIDADE").setValue(e_.pedido().fieldByName("CODIGO_ENTIDADE_CLIENTE").value());
  e_.Q_Cliente.paramByName("CODIGO_EMPRESA").setValue(e_.pedido().fieldByName("CODIGO_EMPRESA").value());
  e_.Q_Cliente.open();
  return e_.Q_Cliente.isEmpty() ? QString()
                                : QString::fromStdString(e_.Q_Cliente.fieldByName("TIPO_LIMITE_PEDIDO").asString());
}

void EditorItensPedido::reabreCreditoCliente() {
  // The credit query needs its parameters from the customer row: the editor's own refresh binds them.
  e_.atualizaCreditoCliente();
}

// The category query is reopened on each call, so a category just changed in the order is the one
// tested. An order without a matching category row needs no approval, and only the exact value "S"
// asks for it.
bool EditorItensPedido::categoriaNecessitaAprovacao() {
  auto& c = e_.Q_Categoria;
  c.close();
  c.paramByName("SEQUENCIAL_CATEGORIA_PEDIDO").setValue(e_.pedido().fieldByName("SEQUENCIAL_CATEGORIA_PEDIDO").value());
  c.open();
  return !c.isEmpty() && c.fieldByName("NECESSITA_APROVACAO").asString() == "S";
}

// isHidden tells whether the panel itself was hidden. isVisible would also be false when a parent,
// such as an unselected tab page, is not on screen, and the answer would then change with the tab.
bool EditorItensPedido::painelNotaDevolucaoVisivel() const { return !e_.pnlNotaDevolucao->isHidden(); }
QString EditorItensPedido::textoQuantidadePrevista() const { return e_.edtQuantidadePrevista->text(); }

void EditorItensPedido::aplicaBotoes(const EstadoBotoesItens& s) {
  // An optional without a value means "leave this control as it is", so a caller can change one
  // button without knowing the state of the others. A missing control is skipped.
  const auto aplica = [](QWidget* w, const std::optional<bool>& on) {
    if (w && on) w->setEnabled(*on);
  };
  aplica(e_.B_Adiciona, s.adiciona);
  aplica(e_.B_Altera, s.altera);
  aplica(e_.B_Exclui, s.exclui);
  aplica(e_.btnListaCortesProdutos, s.listaCortes);
  aplica(e_.btnCortarProdutoPedido, s.cortar);
  aplica(e_.btnLiberarPrecoVenda, s.liberarPreco);
  aplica(e_.b_Composicao, s.composicao);
  aplica(e_.B_AdicionaItens, s.adicionaItens);
  aplica(e_.btnCalcular, s.calcular);
  if (s.grid) forms::HabilitaComponentes(e_.cxGridItens, *s.grid);
}

// Finds the control by its object name at any depth below the editor. An unknown name gives false,
// and so does a control whose parent is disabled, because Qt's isEnabled takes parents into
// account.
bool EditorItensPedido::botaoHabilitado(const char* nome) const {
  const auto* w = e_.findChild<QWidget*>(QString::fromUtf8(nome));
  return w && w->isEnabled();
}

void EditorItensPedido::aplicaTravaCabecalho(const TravaCabecalho& t) {
  for (QWidget* w : {static_cast<QWidget*>(e_.DBEdit1), static_cast<QWidget*>(e_.DBEdit4)}) {
    w->setEnabled(t.agenteCliente);
    // palette() gives a read-only reference, so the colour is changed in a copy and set back. Base
    // is the background role of text fields, which makes the lock visible as grey.
    QPalette pal = w->palette();
    pal.setColor(QPalette::Base, t.agenteCliente ? QColor(Qt::white) : QColor(0xF0, 0xF0, 0xF0));  // clWindow, clMenu
    w->setPalette(pal);
  }
  e_.B_Cliente->setEnabled(t.botaoCliente);
  e_.b_representante->setEnabled(t.botaoRepresentante);
}

void EditorItensPedido::mostraMensagemGrid(bool visivel) { e_.pnlMensagemGrid->setVisible(visivel); }

void EditorItensPedido::mostraPrecoMinimo(int linha, const QString& texto) {
  // Only the grid shows it: the item row is neither changed nor posted.
  db::Query& q = e_.Q_Item_Pedido;
  // The row number may be out of date if the query was closed or reloaded since it was taken, so
  // it is checked before the row is read.
  if (!q.active() || linha < 0 || linha >= q.recordCount()) return;
  const auto& chave = q.fieldByName("SEQUENCIAL_ITEM_PEDIDO");
  if (q.isNullAt(linha, chave)) return;
  precosMinimos_[q.asFloatAt(linha, chave)] = texto;
  // The repaint makes the grid ask its onDisplayText callback again, which finds the new text
  // through precoMinimo.
  e_.cxGridItens->invalidate();
}

// Gives the focus to the first control in this order that can take it: DBEdit1, dbEquipeVenda, the
// agent and client panel, then the page control. For example, with DBEdit1 locked by
// aplicaTravaCabecalho the focus goes to dbEquipeVenda if that one is usable. If none qualifies,
// the focus stays where it is.
void EditorItensPedido::devolveFoco() {
  for (QWidget* w : {static_cast<QWidget*>(e_.DBEdit1), static_cast<QWidget*>(e_.dbEquipeVenda),
                     static_cast<QWidget*>(e_.Panel_AgenteCliente), static_cast<QWidget*>(e_.PageControl1)}) {
    if (!w || !w->isVisible() || !w->isEnabled() || w->focusPolicy() == Qt::NoFocus) continue;
    w->setFocus();
    return;
  }
}

// Serves the grid's display callback, so it reads the row by index and does not move the current
// record. The empty-map test comes first to give a quick answer while no price has been computed.
std::optional<QString> EditorItensPedido::precoMinimo(int linha) const {
  const db::Query& q = e_.Q_Item_Pedido;
  if (precosMinimos_.empty() || !q.active() || linha < 0 || linha >= q.recordCount()) return std::nullopt;
  const auto& chave = q.fieldByName("SEQUENCIAL_ITEM_PEDIDO");
  if (q.isNullAt(linha, chave)) return std::nullopt;
  const auto it = precosMinimos_.find(q.asFloatAt(linha, chave));
  if (it == precosMinimos_.end()) return std::nullopt;
  return it->second;
}

// ---- the items of one editor ----

ItensDoEditor::ItensDoEditor(TF_DigitacaoPedidoDetalhe& e, ListaLiberacaoPreco* liberacao)
    : QObject(&e), adaptador(e), itens(adaptador), comandos(itens), e_(e) {
  // de() and liberaItens find this object by its name. With another name here, each hook call
  // would build a further set of items for the same editor.
  setObjectName(QStringLiteral("ItensDoEditor"));
  comandos.liberacao = liberacao;
  // Builds a new item form for each request and installs its areas before the command receives it.
  // The caller owns the form through the unique_ptr; deleting it also removes it from the editor's
  // list of children.
  comandos.criaFormulario = [this, &e]() -> std::unique_ptr<FormularioItem> {
    auto tela = std::make_unique<TF_DigitacaoPedidoDetalheProduto>(itens, &e);
    instalaAreasItem(*tela);
    return tela;
  };
  e.pnlMensagemGrid->setText(QString::fromUtf8("* Preço unitário venda menor que o preço mínimo permitido"));
  e.pnlMensagemGrid->hide();
  const auto dica = [](QWidget* w, const char* texto) {
    if (w) w->setToolTip(QString::fromUtf8(texto));
  };
  dica(e.B_Adiciona, "Inclui Itens Pedido");
  dica(e.B_Altera, "Altera Itens Pedido");
  dica(e.B_Exclui, "Exclui Itens Pedido");
  dica(e.btnListaCortesProdutos, "Lista de Cortes de Produtos");
  dica(e.btnCortarProdutoPedido, "Cortar Produto do Pedido");
  dica(e.btnLiberarPrecoVenda, "Liberar Preço de Venda");
  dica(e.b_Composicao, "Inclui Produto Composição");
  dica(e.B_AdicionaItens, "Inclui Produto do Boletim de Ocorrência");
  dica(e.btnCalcular, "Calcula Preço Mínimo para os itens do pedido");
  // No pointer is kept here: the object is found again through DistribuicaoCortesDoEditor::de when
  // the destructor deletes it.
  new DistribuicaoCortesDoEditor(e, adaptador, itens);  // the distribution tab and the cut commands
  OpcoesGradeItens o;
  // The grid can only bring the label up; taking it down is done through mostraMensagemGrid.
  o.mostraMensagem = [&e] { e.pnlMensagemGrid->show(); };
  o.permiteLiberarPreco = [&e] { return e.vPERMITE_LIBERAR_PRECO_VENDA; };
  ConfiguraGradeItens(*e.cxGridItens, o);
  e.cxGridItens->onDisplayText = [this, &e](int linha, int coluna) -> std::optional<QString> {
    // The column is looked up by field name on each call, so the text stays with PRECO_MINIMO if
    // the columns change position.
    if (coluna != e.cxGridItens->columnOf(QStringLiteral("PRECO_MINIMO"))) return std::nullopt;
    return adaptador.precoMinimo(linha);
  };
  ui::connectGuarded(e.B_Altera, &QPushButton::clicked, this, [this](bool) { comandos.B_AlteraClick(); });
  ui::connectGuarded(e.B_Exclui, &QPushButton::clicked, this, [this](bool) { comandos.B_ExcluiClick(); });
  ui::connectGuarded(e.b_Composicao, &QPushButton::clicked, this, [this](bool) { comandos.b_ComposicaoClick(); });
  ui::connectGuarded(e.B_AdicionaItens, &QPushButton::clicked, this, [this](bool) { comandos.B_AdicionaItensClick(); });
  ui::connectGuarded(e.btnLiberarPrecoVenda, &QPushButton::clicked, this,
                     [this](bool) { comandos.btnLiberarPrecoVendaClick(); });
  ui::connectGuarded(e.btnCalcular, &QPushButton::clicked, this, [this](bool) { itens.btnCalcularClick(); });
  ui::connectGuarded(e.cxGridItens, &ui::DataGrid::cellDoubleClicked, this,
                     [this](int, int) { comandos.B_AlteraClick(); });
  // This policy makes Qt emit customContextMenuRequested. The point arrives in the grid's own
  // coordinates, so it is mapped to the screen before the menu is shown.
  e.cxGridItens->setContextMenuPolicy(Qt::CustomContextMenu);
  ui::connectGuarded(e.cxGridItens, &QWidget::customContextMenuRequested, this,
                     [&e](const QPoint& p) { e.PopupMenu5->popup(e.cxGridItens->mapToGlobal(p)); });
  // The menu entry presses the button and does not call the command, so it does nothing while
  // B_Adiciona is disabled: Qt's click() ignores a disabled button.
  ui::connectGuarded(e.Adiciona2, &QAction::triggered, this, [&e](bool) { e.B_Adiciona->click(); });
  e.Modifica2->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Return));
  e.Exclui2->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Delete));
  ui::connectGuarded(e.Exclui2, &QAction::triggered, this, [this](bool) { comandos.B_ExcluiClick(); });
  // These two entries are searched by name and may be absent from the menu, in which case there is
  // nothing to connect.
  if (auto* a = e.PopupMenu5->findChild<QAction*>(QStringLiteral("IncluirProdutodoBoletimOcorrncia1")))
    ui::connectGuarded(a, &QAction::triggered, this, [this](bool) { comandos.B_AdicionaItensClick(); });
  if (auto* a = e.PopupMenu5->findChild<QAction*>(QStringLiteral("IncluirProdutoComposio1")))
    ui::connectGuarded(a, &QAction::triggered, this, [this](bool) { comandos.b_ComposicaoClick(); });
  // The handler already on the field is kept, called first by the new one, and put back by the
  // destructor.
  saidaPrevista_ = e.edtQuantidadePrevista->onExit;
  e.edtQuantidadePrevista->onExit = [this, &e](QWidget* w) {
    if (saidaPrevista_) saidaPrevista_(w);
    itens.edtQuantidadePrevistaExit();
    // What follows applies only when the negotiated quantity is shown for the product mix; in
    // other cases the exit ends with the item routine above.
    if (!adaptador.vExibirQtdeNegociadaMixProduto()) return;
    const double prevista = e.pedido().fieldByName("QUANTIDADE_PREVISTA").asFloat();
    // The flag follows the field on each exit: 500 sets it, and 0 clears it again.
    e.QuantidadePrevista_OK = prevista > 0;
    // The first item of a new order whose header is complete is entered at once.
    if (e.pedido().state() == db::DatasetState::Insert && e.Agente_OK && e.Cliente_OK && e.Categoria_OK &&
        e.DataEntrega_OK && e.TabelaPreco_OK && e.CondicaoPagamento_OK && e.EspeciePagamento_OK &&
        e.NotaDevolucao_Ok && prevista > 0)
      e.B_Adiciona->click();
  };
}

ItensDoEditor::~ItensDoEditor() {
  // The editor's controls outlive this object: take back what points here.
  delete DistribuicaoCortesDoEditor::de(e_);
  e_.cxGridItens->onDisplayText = nullptr;
  e_.edtQuantidadePrevista->onExit = saidaPrevista_;
}

// Returns the editor's existing object or builds it. The list is used only when building, so a
// different pointer passed on a later call has no effect on that editor.
ItensDoEditor& ItensDoEditor::de(TF_DigitacaoPedidoDetalhe& editor, ListaLiberacaoPreco* liberacao) {
  if (auto* h = editor.findChild<ItensDoEditor*>(QStringLiteral("ItensDoEditor"), Qt::FindDirectChildrenOnly)) return *h;
  // The editor opened its queries before its first item hook: read them again with the items' statements.
  const bool itensAbertos = editor.Q_Item_Pedido.active(), pesoAberto = editor.Q_Peso.active();
  auto* h = new ItensDoEditor(editor, liberacao);
  // Only queries that were open before are read again; one that was closed stays closed until its
  // own routine opens it. The states were noted before the constructor ran so that they describe
  // the editor as it was.
  if (itensAbertos) h->itens.reabreItens();
  if (pesoAberto) h->itens.reabrePeso();
  return *h;
}

// The hooks are static, so one call serves all order editors. Each lambda that takes the list
// stores the bare pointer, so the list must live as long as the hooks can be called.
void RegistraItensPedido(ListaLiberacaoPreco* liberacao) {
  auto& h = TF_DigitacaoPedidoDetalhe::Itens;
  h.Q_Item_PedidoAfterScroll = [liberacao](TF_DigitacaoPedidoDetalhe& e) {
    ItensDoEditor::de(e, liberacao).itens.Q_Item_PedidoAfterScroll();
  };
  h.atualizaPrecoMinimoItens = [liberacao](TF_DigitacaoPedidoDetalhe& e) {
    auto& d = ItensDoEditor::de(e, liberacao);
    // The columns are adjusted on each refresh, before the prices are computed, because they
    // depend on the current order's VARIACAO_UNIDADE_VENDIDA and on whether the list was opened
    // with origin "BO".
    AjustaColunasGradeItens(*e.cxGridItens, e.pedido().fieldByName("VARIACAO_UNIDADE_VENDIDA").asFloat() > 0,
                            d.adaptador.origem() == QLatin1String("BO"));
    d.itens.atualizaPrecoMinimoItens();
  };
  h.B_AdicionaClick = [liberacao](TF_DigitacaoPedidoDetalhe& e) {
    ItensDoEditor::de(e, liberacao).comandos.B_AdicionaClick();
  };
  h.escolheAtualizacaoItens = [liberacao](TF_DigitacaoPedidoDetalhe& e, bool alteraComissao) {
    ItensDoEditor::de(e, liberacao).itens.escolheAtualizacao(alteraComissao);
  };
  // Searches directly and not through de(), which would build the items just to delete them. An
  // editor that never needed its items gives a null pointer, and deleting that does nothing.
  h.liberaItens = [](TF_DigitacaoPedidoDetalhe& e) {
    delete e.findChild<ItensDoEditor*>(QStringLiteral("ItensDoEditor"), Qt::FindDirectChildrenOnly);
  };
  RegistraDistribuicaoCortes(liberacao);
}

}  // namespace varno::orderitems
