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
// QUANTIDADE, QUANTIDADE_ORIGINAL and QUANTIDADE_CORTE of the item, its row locked (:SEQUENCIAL_ITEM_PEDIDO).
extern const char* const ItemACortar;
// Lowers the item's quantity to what is left after the cut.
extern const char* const QuantidadeCortada;
// Records the cut on the item: date, user, cut quantity, justification, shipped when nothing is left.
extern const char* const RegistraCorte;
// Takes the recovered units and kilograms off the product's available stock.
extern const char* const BaixaSaldoDisponivel;
// The order's first item of the product (null: none).
extern const char* const ItemDoProdutoNoPedido;
// Adds the recovered quantity to the item (:ALVO); shipped when it stays 0.
extern const char* const AcrescentaRecuperado;
// A new item of the order with the recovered quantity of the cut's product.
extern const char* const InsereItemRecuperado;
// Records the recovered quantity on the cut; no row when another session recovered it meanwhile.
extern const char* const RegistraResgate;
// Switch the session's replication mode on and off (the cut columns are written with it on).
extern const char* const LigaReplicacao;
extern const char* const DesligaReplicacao;
}  // namespace varno::orderitems::sql
