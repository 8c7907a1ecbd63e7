#pragma once
// Cancels one order with a reason. A card order paid through the checkout link has
// its card payment voided and its link deleted first; when that fails the order
// stays as it was.
#include <QComboBox>
#include <QToolButton>
#include <functional>
#include <memory>
#include <string>

#include "forms/C_Form5.h"
#include "platform/db/Query.h"

namespace varno::orders {

// The card-checkout operations the cancellation uses. Each returns "OK" or an error
// text and puts the service's answer in json.
class CheckoutCancelamento {
 public:
  virtual ~CheckoutCancelamento() = default;
  virtual std::string ConsultarPagamentoIDLink(const std::string& idPedido, std::string& json) = 0;
  virtual std::string CancelarTransacao(const std::string& idPedido, std::string& json) = 0;
  virtual std::string ExcluirLinkPagamento(const std::string& idPedido, std::string& json) = 0;
  virtual std::string getCamposJsonString(const std::string& json, const std::string& value) = 0;
};

class TF_DigitacaoPedidoCancelamento : public forms::TF_Single_Form5 {
  Q_OBJECT
 public:
  explicit TF_DigitacaoPedidoCancelamento(QWidget* parent = nullptr);
  ~TF_DigitacaoPedidoCancelamento() override;

  double pedido = 0;  // the order key, set before showing

  db::Query Q_Motivo;
  db::Query Q_Pedido;
  QComboBox* cmbMotivo = nullptr;  // item data: SEQUENCIAL_MOTIVO_CANCELAMENTO
  QToolButton* btnConfirmar = nullptr;

  // The card checkout used by a cancellation (the host library sets the Cielo checkout).
  static std::function<std::unique_ptr<CheckoutCancelamento>()> CriaCheckout;

  double motivoEscolhido() const;

  void FormShow();
  void btnConfirmarClick();

 private:
  bool cancelaPagamentoCartao(const QString& pedidoTexto);
};

extern TF_DigitacaoPedidoCancelamento* F_DigitacaoPedidoCancelamento;

}  // namespace varno::orders
