#pragma once
// Installs the item entry screen's separately built areas on a screen.
// The areas (stock and campaign, shipping criteria, reservations, export data) reach the screen's
// controls through ControlesAreasItem and plug into its typed hooks.
namespace varno::orderitems {
class TF_DigitacaoPedidoDetalheProduto;
// Creates the parts as children of the screen; they live and die with it.
void instalaAreasItem(TF_DigitacaoPedidoDetalheProduto& tela);
}  // namespace varno::orderitems
