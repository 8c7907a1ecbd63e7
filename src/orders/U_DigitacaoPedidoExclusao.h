#pragma once
// Services of the order list around an order's life outside the editor: its link to
// an outside route-planning run, complete deletion, integration rows, the audit log
// and the editor's view-only switch.
#include <QString>

namespace varno::orders {

struct TRetornoPedido {
  int idRoteirizador = 0;         // route-planning return, 0 when none
  int idRoteirizadorPedido = 0;   // the order's line in that return, 0 when none
};

// The order's route-planning link (first row), zeros without one.
TRetornoPedido verificaPedidoTemRoteirizador(int codigoEmpresa, int pedido);
// Deletes the route-planning line of the company, then commits.
void excluiPedidoRoteirizador(int codigoEmpresa, int idRoteirizadorPedido);
// Deletes the order of that company with its items and its integration rows in one
// transaction under the order's lock: all of them or, on any failure, none. A key that is no
// order of the company deletes nothing.
void excluiPedido(int codigoEmpresa, int sequencialPedido);
// Deletes the order's integration rows, then commits (the company is not used).
void excluiIntegracao(int codigoEmpresa, int sequencialPedido);
// With the audit log switched on: one audit row (user, server time, form, action, log),
// errors ignored, and log cleared. With it off nothing is written and log is kept.
void Registra_Log_Varno(QString& log, const QString& action, const QString& form);
// The editor's view-only switch, read by the editor when it is shown.
void visualizaPedido(bool ativa);
bool pedidoSomenteVisualizacao();

}  // namespace varno::orders
