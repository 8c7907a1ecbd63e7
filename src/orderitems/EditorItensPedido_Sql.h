#pragma once
// SQL of the order editor as the item components see it, one text per statement.
namespace varno::orderitems::sql {

// QTD_ITENS: the order's stored items (:SEQUENCIAL_PEDIDO).
extern const char* const QuantidadeItensPedido;

}  // namespace varno::orderitems::sql
