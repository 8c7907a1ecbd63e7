#pragma once
// The store chooser ("Redes Lojas") of a distributed order.
// The stores of the order customer's chain, ticked when they hold a slot of the order's
// distribution; "&Confirmar" writes the changes into every item's row.
#include "forms/C_Form5.h"
#include "platform/db/Query.h"
#include "platform/db/UpdateSql.h"
#include "platform/ui/DataSource.h"

class QToolButton;

namespace varno::ui {
class DataGrid;
}

namespace varno::orderitems {

extern const char* const MsgLojaBloqueada;
extern const char* const MsgLimiteLojas;

class TF_DigitacaoPedidoDetalhesRedeLojas : public forms::TF_Single_Form5 {
  Q_OBJECT
 public:
  TF_DigitacaoPedidoDetalhesRedeLojas(double sequencialPedido, QWidget* parent = nullptr);
  ~TF_DigitacaoPedidoDetalhesRedeLojas() override;

  db::Query Q_RedesLojas;
  db::UpdateSql UPD_RedesLojas;  // no statements: ticks live in the dataset only
  ui::DataSource DS_RedesLojas;
  int qtdeAdicionada = 0;

  void FormShow();
  // The tick of the current row changed (SELECIONADO already holds the new value).
  void cxGridRedesLojasDBTVSELECIONADOPropertiesChange();
  void B_AdicionarClick();

 private:
  // The chain's stores and the button that confirms the choice.
  struct Componentes {
    ui::DataGrid* cxGridRedesLojas = nullptr;
    QToolButton* B_Adicionar = nullptr;
  } ui_;
  void gravaLojasSelecionadas();
  double sequencialPedido_;
  bool desfazendo_ = false;
};

extern TF_DigitacaoPedidoDetalhesRedeLojas* F_DigitacaoPedidoDetalhesRedeLojas;

}  // namespace varno::orderitems
