#pragma once
// SQL of the item's shipping criteria, sales order and destination market, one text per statement.
#include <string>

namespace varno::orderitems::sql {

// QUANTIDADE: the item's units counted through its product's composition (its own units when
// the product has none; 0 for a weight item).
extern const char* const PesoComposicao;
// The item's shipping criteria in the order they were entered (:SEQUENCIAL_ITEM_PEDIDO).
extern const char* const CriteriosDoItem;
// The quantity of the stored criteria of an item counted in units (0 for a weight item).
extern const char* const SomaCriterios;
// The sales-order search: the sales orders that hold the product (its key written from a number).
std::string PesquisaOrdemVenda(long long sequencialProduto);
// The destination-market search: the active markets.
extern const char* const PesquisaDestinoAbate;
// Stores a shipping criterion.
extern const char* const InsereCriterio;
// Writes a shipping criterion by its key as read.
extern const char* const ModificaCriterio;
// Deletes a shipping criterion by its key as read.
extern const char* const ExcluiCriterio;

}  // namespace varno::orderitems::sql
