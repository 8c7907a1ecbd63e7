#pragma once
// Statements of the cuts of order items and of the cut lists.
namespace varno::orderitems::sql {

// The item (:SEQUENCIAL_ITEM_PEDIDO) with its batch count: DESCRICAO ("code - description"), TEM_ITEM_LOTE.
extern const char* const ItemEmExpedicao;
// The pending cuts (:CODIGO_CLIENTE 0 any, :LISTA_PEDIDOS 1 only :SEQUENCIAL_PEDIDO) with today's stock.
extern const char* const CortesPendentes;
// The discarded cuts, same parameters.
extern const char* const CortesDescartados;
// The cuts listed under key 19 of VARNO.CLAUSULA_IN with what is still pending and today's stock.
extern const char* const CortesARecuperar;
// The companies and products of the cuts under key 19, in the order their stock is locked.
extern const char* const ProdutosARecuperar;
// Discards the cuts listed under key 19.
extern const char* const DescartaCortes;

}  // namespace varno::orderitems::sql
