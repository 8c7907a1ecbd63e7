#pragma once
// Card-payment history of one sales order: the rows of
// VARNO_VEN.HISTORICO_TRANSACAO_CARTAO that the checkout operations write. Read only.
#include "forms/C_Form5.h"
#include "platform/db/Query.h"

namespace varno::ui {
class DataGrid;
class DataSource;
}  // namespace varno::ui

namespace varno::payment {

class TF_HistoricoTransacaoPagamento : public forms::TF_Single_Form5 {
  Q_OBJECT
 public:
  explicit TF_HistoricoTransacaoPagamento(QWidget* parent = nullptr);
  ~TF_HistoricoTransacaoPagamento() override;

  // The order whose history is shown; call it before showing the form.
  void SetSequencialPedido(double ASequencialPedido) { VSequencialPedido = ASequencialPedido; }

  void FormShow();
  void Q_HistoricoTransacaoPagamentoAfterOpen();

  double VSequencialPedido = 0;
  db::Query Q_HistoricoTransacaoPagamento;
  ui::DataSource* DS_HistoricoTransacaoPagamento = nullptr;
  ui::DataGrid* cxGridTransacao = nullptr;
};

extern TF_HistoricoTransacaoPagamento* F_HistoricoTransacaoPagamento;

}  // namespace varno::payment
