#pragma once
// The card-payment checkout of one sales order (Cielo checkout): payment links,
// payment queries, capture and void. Each operation opens its own integration client
// (own connection, auto-commit), keeps the service's token fresh, sends one request and
// stores the answer in the order's card columns and in VARNO_VEN.HISTORICO_TRANSACAO_CARTAO.
//
// Every operation returns "OK" or a message text (or the error answer of the request)
// and never raises. AJsonRetorno receives the service's answer; it keeps the caller's
// value when nothing was sent.
#include <string>

#include "payment/QuimbrelCheckoutConn.h"
#include "platform/db/DateTime.h"

namespace varno::payment {

class TCieloCheckout {
 public:
  std::string CriarLinkPagamento(const std::string& AIdPedido, std::string& AJsonRetorno);
  std::string AtualizarLinkPagamento(const std::string& AIdPedido, std::string& AJsonRetorno);
  std::string ConsultarLinkPagamento(const std::string& AIdPedido, std::string& AJsonRetorno);
  std::string ExcluirLinkPagamento(const std::string& AIdPedido, std::string& AJsonRetorno);
  std::string ConsultarPagamentoIDLink(const std::string& AIdPedido, std::string& AJsonRetorno);
  std::string ConsultarPagamentoCheckoutOrderNumber(const std::string& AIdPedido, std::string& AJsonRetorno);
  std::string CapturarTransacao(const std::string& AIdPedido, std::string& AJsonRetorno);
  std::string CancelarTransacao(const std::string& AIdPedido, std::string& AJsonRetorno);

  // Value (as text) of the first member named value (case-insensitive, name trimmed),
  // found depth-first; "" when not found or the text is not a JSON object.
  static std::string getCamposJsonString(const std::string& json, const std::string& value);
};

// Payment status code of a status text (1 pending ... 8 chargeback, 0 unknown); only
// the letters a-z are upper-cased before the comparison.
int RetornaStatusTransacao(const std::string& status);

// An ISO 8601 date-time read as UTC (an offset is taken back to UTC); false when the
// text is none.
bool LeISO8601(const std::string& text, db::DateTime& out);

}  // namespace varno::payment
