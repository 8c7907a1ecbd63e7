// The order editor's distribution tab and cut commands.
#include "orderitems/DistribuicaoCortesEditor.h"

#include <QAction>
#include <QEvent>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>

#include "orderitems/CortesItem.h"
#include "orderitems/EditorItens.h"
#include "orderitems/EditorItensPedido.h"
#include "orderitems/ItensPedido.h"
#include "orderitems/U_DigitacaoPedidoCorteProduto.h"
#include "orderitems/U_DigitacaoPedidoDetalhesRedeLojas.h"
#include "orderitems/U_DigitacaoPedidoListaCortesProdutos.h"
#include "orders/U_DigitacaoPedidoDetalhe.h"
#include "platform/ui/Abort.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DbControls.h"

namespace varno::orderitems {

using orders::TF_DigitacaoPedidoDetalhe;

// Hooks itself into the editor's grid, buttons and popup menu. The editor is its QObject parent,
// which is how de() finds it again.
DistribuicaoCortesDoEditor::DistribuicaoCortesDoEditor(TF_DigitacaoPedidoDetalhe& e, EditorItens& adaptador,
                                                       ItensPedido& itens)
    : QObject(&e), distribuicao(e.Q_ItemDistribuicaoRede, e.pedido()), e_(e), adaptador_(adaptador), itens_(itens) {
  setObjectName(QStringLiteral("DistribuicaoCortesDoEditor"));
  DistribuicaoRede::ConfiguraGrade(*e.cxGridDistribuicaoRede);
  e.cxGridDistribuicaoRede->onValidate = [this](int coluna, const QString& texto) -> std::optional<QString> {
    const QString campo = e_.cxGridDistribuicaoRede->column(coluna).fieldName;
    bool slot = false;
    // "QUANTIDADE_" has 11 characters, so "QUANTIDADE_3" yields slot 3. A column whose ending is
    // not a number leaves slot false and is accepted without a check.
    const int n = campo.startsWith(QLatin1String("QUANTIDADE_")) ? campo.mid(11).toInt(&slot) : 0;
    if (!slot) return std::nullopt;
    return distribuicao.validaQuantidade(n, texto);
  };
  e.cxGridDistribuicaoRede->view()->installEventFilter(this);
  e.btnDestinos->setToolTip(QStringLiteral("Adicionar Clientes Distribuição"));
  ui::connectGuarded(e.btnDestinos, &QPushButton::clicked, this, [this](bool) { btnDestinosClick(); });
  // Connected to clicked rather than toggled, so setting the box from code does not run the
  // handler.
  ui::connectGuarded(e.ckbDistribuicaoRede, &QCheckBox::clicked, this, [this](bool) { ckbDistribuicaoRedeClick(); });
  ui::connectGuarded(e.btnCortarProdutoPedido, &QPushButton::clicked, this,
                     [this](bool) { btnCortarProdutoPedidoClick(); });
  ui::connectGuarded(e.btnListaCortesProdutos, &QPushButton::clicked, this,
                     [this](bool) { btnListaCortesProdutosClick(); });
  // The menu entry shares the button's handler and is skipped when the popup has no action of that
  // name.
  if (auto* a = e.PopupMenu5->findChild<QAction*>(QStringLiteral("CortarProduto1")))
    ui::connectGuarded(a, &QAction::triggered, this, [this](bool) { btnCortarProdutoPedidoClick(); });
  if (auto* a = e.PopupMenu5->findChild<QAction*>(QStringLiteral("ListadeCortesdeProdutos1")))
    ui::connectGuarded(a, &QAction::triggered, this, [this](bool) { btnListaCortesProdutosClick(); });
  // The editor may have opened the distribution query before: read it again with these statements.
  if (e.pedido().active() && e.pedido().fieldByName("DISTRIBUICAO_REDE").asInteger() == 1) distribuicao.abre();
}

// The grid's callback captures this object, so it must be cleared before the object goes away.
DistribuicaoCortesDoEditor::~DistribuicaoCortesDoEditor() {
  e_.cxGridDistribuicaoRede->onValidate = nullptr;
  e_.cxGridDistribuicaoRede->view()->removeEventFilter(this);
}

// Gives null until an instance has been built for this editor, so callers have to test the result.
DistribuicaoCortesDoEditor* DistribuicaoCortesDoEditor::de(TF_DigitacaoPedidoDetalhe& editor) {
  return editor.findChild<DistribuicaoCortesDoEditor*>(QStringLiteral("DistribuicaoCortesDoEditor"));
}

// Leaving the grid triggers the distribution's exit handling; the event is then passed on so that
// the view still processes its loss of focus.
bool DistribuicaoCortesDoEditor::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusOut && watched == e_.cxGridDistribuicaoRede->view())
    ui::guard([this] { distribuicao.cxGridDistribuicaoRedeExit(); });
  return QObject::eventFilter(watched, event);
}

void DistribuicaoCortesDoEditor::montaGridDistribuicaoRede() {
  distribuicao.montaGridDistribuicaoRede(e_.cxGridDistribuicaoRede);
}

// The distribution is told about the click even when the box is disabled, but in that case the tab
// keeps its current visibility.
void DistribuicaoCortesDoEditor::ckbDistribuicaoRedeClick() {
  const bool mostra = distribuicao.ckbDistribuicaoRedeClick(e_.ckbDistribuicaoRede->isChecked(),
                                                            e_.ckbDistribuicaoRede->isEnabled());
  if (!e_.ckbDistribuicaoRede->isEnabled()) return;
  e_.PageControl1->setTabVisible(e_.PageControl1->indexOf(e_.tabDistribuicaoRede), mostra);
}

void DistribuicaoCortesDoEditor::btnDestinosClick() {
  auto& p = e_.pedido();
  // The store screen receives only the order's key, so a pending edit is saved first and the order
  // then put back into edit mode. If saving throws, the screen does not open.
  if (p.isEditing()) {
    adaptador_.Grava();
    p.edit();
  }
  auto* f = new TF_DigitacaoPedidoDetalhesRedeLojas(p.fieldByName("SEQUENCIAL_PEDIDO").asFloat(), &e_);
  F_DigitacaoPedidoDetalhesRedeLojas = f;
  // The destructor runs however showModal ends, by return or by exception. It deletes the screen
  // first and then rebuilds the grid from what was changed. The rebuild sits inside ui::guard
  // because an exception leaving a destructor would end the program.
  struct Fim {
    DistribuicaoCortesDoEditor* d;
    TF_DigitacaoPedidoDetalhesRedeLojas* f;
    ~Fim() {
      delete f;
      ui::guard([this] { d->montaGridDistribuicaoRede(); });
    }
  } fim{this, f};
  f->showModal();
}

// Called after either cut dialog closes, whatever its outcome, because the result of showModal is
// not looked at.
void DistribuicaoCortesDoEditor::recarregaItens() {
  itens_.reabreItens();
  itens_.reabrePeso();
  itens_.mostraTotalGravado();  // a cut or a recovery changed the items' value
  adaptador_.atualizaCreditoCliente();
}

void DistribuicaoCortesDoEditor::btnCortarProdutoPedidoClick() {
  // The popup entry reaches this method too and does not depend on the button's state, so the
  // button's enabled flag is checked here for both.
  if (!e_.btnCortarProdutoPedido->isEnabled()) return;
  auto& q = adaptador_.Q_Item_Pedido();
  if (!q.active() || q.isEmpty()) return;
  // A refusal has already been shown to the user by the check itself, so this just stops.
  if (!validaCorteProduto(q.fieldByName("SEQUENCIAL_ITEM_PEDIDO").value())) return;
  auto* f = new TF_DigitacaoPedidoCorteProduto(adaptador_, &e_);
  F_DigitacaoPedidoCorteProduto = f;
  // Deletes the dialog before the items are read again, also when showModal throws.
  struct Fim {
    DistribuicaoCortesDoEditor* d;
    TF_DigitacaoPedidoCorteProduto* f;
    ~Fim() {
      delete f;
      ui::guard([this] { d->recarregaItens(); });
    }
  } fim{this, f};
  f->showModal();
}

void DistribuicaoCortesDoEditor::btnListaCortesProdutosClick() {
  // No current item is needed here, unlike the single cut: the list can recover goods into an
  // order that has no items yet.
  if (!e_.btnListaCortesProdutos->isEnabled()) return;
  auto* f = new TF_DigitacaoPedidoListaCortesProdutos(adaptador_, &e_);
  F_DigitacaoPedidoListaCortesProdutos = f;
  struct Fim {
    DistribuicaoCortesDoEditor* d;
    TF_DigitacaoPedidoListaCortesProdutos* f;
    ~Fim() {
      delete f;
      ui::guard([this] { d->recarregaItens(); });
    }
  } fim{this, f};
  f->showModal();
}

void RegistraDistribuicaoCortes(ListaLiberacaoPreco* liberacao) {
  // The assignment replaces whatever hook was set before and applies to all editors. The pointer
  // is captured as it is, so the release list must outlive the last call of the hook.
  TF_DigitacaoPedidoDetalhe::Itens.montaGridDistribuicaoRede = [liberacao](TF_DigitacaoPedidoDetalhe& e) {
    ItensDoEditor::de(e, liberacao);  // installs the items, and with them this object
    // The lookup has to come after the items are installed, since before that the first call for
    // an editor would find no object and leave the grid unbuilt.
    if (auto* d = DistribuicaoCortesDoEditor::de(e)) d->montaGridDistribuicaoRede();
  };
}

}  // namespace varno::orderitems
