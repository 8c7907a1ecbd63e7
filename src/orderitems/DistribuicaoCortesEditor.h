#pragma once
// The order editor's distribution tab, store chooser, cut dialog and cut list, wired per editor.
// One object per editor wires their buttons, check box, grid and pop-up items.
#include <QObject>

#include "orderitems/DistribuicaoRede.h"

namespace varno::orders {
class TF_DigitacaoPedidoDetalhe;
}

namespace varno::orderitems {

class EditorItens;
class ItensPedido;
class ListaLiberacaoPreco;

class DistribuicaoCortesDoEditor : public QObject {
  Q_OBJECT
 public:
  DistribuicaoCortesDoEditor(orders::TF_DigitacaoPedidoDetalhe& editor, EditorItens& adaptador, ItensPedido& itens);
  ~DistribuicaoCortesDoEditor() override;
  // The editor's object (nullptr before the items were installed).
  static DistribuicaoCortesDoEditor* de(orders::TF_DigitacaoPedidoDetalhe& editor);

  void montaGridDistribuicaoRede();
  void ckbDistribuicaoRedeClick();
  void btnDestinosClick();
  void btnCortarProdutoPedidoClick();
  void btnListaCortesProdutosClick();

  DistribuicaoRede distribuicao;

 protected:
  // Leaving the distribution grid posts its pending edit.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Reloads the items, the weight, the order's total and the customer's credit after a cut dialog closes.
  void recarregaItens();
  orders::TF_DigitacaoPedidoDetalhe& e_;
  EditorItens& adaptador_;
  ItensPedido& itens_;
};

// Fills the editor's distribution hook (RegistraItensPedido calls it, with the items' price-release list).
void RegistraDistribuicaoCortes(ListaLiberacaoPreco* liberacao);

}  // namespace varno::orderitems
