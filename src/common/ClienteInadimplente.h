#pragma once
// The overdue-customer check with supervisor override, before an order goes on a manifest:
// one behaviour for every screen that puts orders on manifests (the assembly screen, the
// transshipment order mover, the order list's manifest forms).
#include <QString>
#include <optional>

#include "platform/db/DateTime.h"

class QWidget;

namespace varno::common {

// Who is recorded as having put the order on the manifest, and when.
struct InclusaoRomaneio {
  QString usuario;
  db::DateTime data;
};

// The customer's earliest overdue receivable or unsettled returned cheque at the company,
// when the company checks them (VALIDA_CLIENTE_DEV_ROMANEIO = 1).
struct DebitoCliente {
  QString codigo, razao;
  db::DateTime vencimento;
};
std::optional<DebitoCliente> DebitoVencidoCliente(double codigoCliente, double codigoEmpresa);

// The question asked about a customer with that debt.
QString PerguntaClienteInadimplente(const DebitoCliente& d);

// True when the order may go on the manifest; `inclusao` then holds the session user (clean
// customer) or the supervisor who released it, with the server's time. False leaves it as
// it was. An error inside the supervisor dialog ends the caller's action silently.
bool validaClienteInadimplenteRomaneio(QWidget* dono, double codigoCliente, double codigoEmpresa,
                                       InclusaoRomaneio& inclusao);

}  // namespace varno::common
