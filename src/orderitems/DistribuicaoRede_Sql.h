#pragma once
// Statements of the store-chain distribution and of the store chooser.
#include <string>

namespace varno::orderitems::sql {

// Every item of the order (:SEQUENCIAL_PEDIDO) with its distribution row (outer join), the 50
// slots with their stores' trade names, TOTAL_DISTRIBUIDO and the item's units and kilograms.
const std::string& ItemDistribuicaoRede();
// Writes the 50 quantities of a row by its key as read.
const std::string& ModificaDistribuicaoRede();
// The order's store set (:SEQUENCIAL_PEDIDO): one row (CODIGO_CLIENTE, COLUNA) per filled slot, in slot order.
const std::string& LocalizaColunaPedido();
// The slot (COLUNA) that holds the store :CODIGO_CLIENTE in the order :SEQUENCIAL_PEDIDO; no row when none.
const std::string& LocalizaColunaLoja();
// The stores of the order customer's chain with their slot and blocking state (:SEQUENCIAL_PEDIDO).
const std::string& RedesLojas();
// Inserts an empty distribution row for every item of :SEQUENCIAL_PEDIDO that has none.
extern const char* const InsereLinhasDistribuicao;
// Deletes every distribution row of :SEQUENCIAL_PEDIDO.
extern const char* const ExcluiLinhasDistribuicao;
// Locks the order's row (:SEQUENCIAL_PEDIDO): one change of its store set at a time.
extern const char* const TravaPedidoDistribuicao;
// Sets the columns of the assignments (a slot's store or quantities, as "COLUNA = :PARAM, ...") on
// every distribution row of the order's items (:SEQUENCIAL_PEDIDO).
std::string AtualizaDistribuicaoDoPedido(const std::string& atribuicoes);

}  // namespace varno::orderitems::sql
