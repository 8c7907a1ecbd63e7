#pragma once
// The cut dialog ("Cortar Produto do Pedido") over the current row of the editor's item dataset.
#include <QString>

#include "forms/C_Form5.h"

class QLabel;
class QPlainTextEdit;
class QToolButton;

namespace varno::ui {
class TNumEdit;
}

namespace varno::orderitems {

class EditorItens;

class TF_DigitacaoPedidoCorteProduto : public forms::TF_Single_Form5 {
  Q_OBJECT
 public:
  TF_DigitacaoPedidoCorteProduto(EditorItens& editor, QWidget* parent = nullptr);
  ~TF_DigitacaoPedidoCorteProduto() override;

  bool cortou = false;  // a cut was written

  void FormShow();
  void btnCortarProdutoClick();

 private:
  // The item's figures, the quantity to cut, the justification and the cut button.
  struct Componentes {
    QLabel *lblProduto = nullptr, *lblQuantidade = nullptr, *lblValorUnitario = nullptr,
           *lblQuantidadeOriginal = nullptr, *lblQuantidadeCortada = nullptr, *lblUnidade = nullptr;
    ui::TNumEdit* nedtQtdeCortar = nullptr;
    QPlainTextEdit* mmJustificativa = nullptr;
    QToolButton* btnCortarProduto = nullptr;
  } ui_;
  EditorItens& editor_;
};

extern TF_DigitacaoPedidoCorteProduto* F_DigitacaoPedidoCorteProduto;

}  // namespace varno::orderitems
