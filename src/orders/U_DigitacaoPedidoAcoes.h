#pragma once
// The order list's actions that hand over to the order dialogs: cancel, move,
// stock balance and print. RegistraAcoesDigitacaoPedido() plugs them into the list's
// hooks.
#include "orders/U_DigitacaoPedido.h"

namespace varno::orders {

// Installs cancel, move, stock balance and print on TF_DigitacaoPedido's hooks.
void RegistraAcoesDigitacaoPedido();

// "&Cancela": the user's cancel right read again (a cancelled order or a user without it is
// refused silently, as the disabled button is), confirmations, return-bulletin and invoice
// checks, then Cancela_Pedido.
void B_CancelaClick(TF_DigitacaoPedido& lista);
// Routing-link question, then the reason dialog for the order.
void Cancela_Pedido(TF_DigitacaoPedido& lista, double pedido);
// Reopens the list and returns to the order it was on.
void atualizaListaPedidos(TF_DigitacaoPedido& lista);
// "&Mover": refused for orders on a manifest, cancelled or open, and for a user who may not
// cancel orders (the move cancels the order in its company); else the move dialog.
inline const char* const kMsgSemPermissaoMover =
    "ATENÇÃO! Usuário sem permissão para mover pedido! Verifique as permissões do funcionário!";
void B_MoverPedidoClick(TF_DigitacaoPedido& lista);
// "Est&oque": the stock-balance dialog.
void B_Pesquisa_PrincipalClick(TF_DigitacaoPedido& lista);
// "&Imprime": the marked orders passing the list's filter (or only the current one)
// through the print-parameter form.
void B_PrintClick(TF_DigitacaoPedido& lista);

}  // namespace varno::orders
