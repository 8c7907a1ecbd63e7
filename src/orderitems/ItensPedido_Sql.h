#pragma once
// SQL of the order editor's item dataset: its statements, the order's weight and total, the price function.
namespace varno::orderitems::sql {

// The order's items with their product, table, totals over all rows and NUM_LINHA (position from 0).
extern const char* const ItemPedido;
// Stores an item row (insert, modify, delete). The modify leaves the measure alone: a stored
// item's measure never changes (the item screen fixes it), and the dataset shows it as UN/KG.
extern const char* const ItemPedidoInsert;
extern const char* const ItemPedidoModify;
// The modify statement where the company lets the item's commission change: it also writes
// COMISSAO and QUANTIDADE_ORIGINAL (the latter as read: an item keeps the quantity it was created with).
extern const char* const ItemPedidoModifyComissao;
extern const char* const ItemPedidoDelete;
// PESO_BRUTO: the order's weight (cancelled items count 0).
extern const char* const Peso;
// The price row of a product for the order (the server's pipelined price function).
extern const char* const PplTabelaPreco;
// Gives a new item of a store-chain order its distribution row, copying the stores of the order's first row.
extern const char* const DistribuicaoRedeItem;
// VALOR_TOTAL of the order, its row locked until the transaction ends (:SEQUENCIAL_PEDIDO).
extern const char* const TotalPedidoBloqueado;

// Deletes an item's export references (:sequencial_item_pedido).
extern const char* const ExcluiExportacaoItem;
// Deletes an item's store-chain distribution row (:SEQUENCIAL_ITEM_PEDIDO).
extern const char* const ExcluiDistribuicaoItem;
// VALOR_TOTAL of the order as stored (:SEQUENCIAL_PEDIDO).
extern const char* const TotalPedido;
// Sets an item's price to its minimum price for the order's reached quantity.
extern const char* const PrecoMinimoItem;

}  // namespace varno::orderitems::sql
