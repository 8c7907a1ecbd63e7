#pragma once
// The parts of the item entry screen built apart from it (stock and campaign, shipping
// criteria, reservations, export data), installed on a screen through its typed hooks.
namespace varno::orderitems {
class TF_DigitacaoPedidoDetalheProduto;
// Creates the parts as children of the screen; they live and die with it.
void instalaAreasItem(TF_DigitacaoPedidoDetalheProduto& tela);
}  // namespace varno::orderitems
