#pragma once
// SQL of the order editor's item commands, one text per statement.
namespace varno::orderitems::sql {

// The products of a return bulletin still to re-invoice to a customer, one row per group, with
// the sold item's values (:CLIENTE_REFATURAMENTO, :ID_BOLETIM_OCORRENCIA_DEV).
extern const char* const BoletimItens;
// The order's items with the columns a re-invoiced item is written with (:P_SEQUENCIAL_PEDIDO).
extern const char* const ItensRefaturados;
// Writes a re-invoiced item as shipped, its shipped units whole (halves up).
extern const char* const InsereItemRefaturado;
// SEQUENCIAL_PRODUTO_FILHO and QUANTIDADE: the components of a product.
extern const char* const Composicao;
// PERMITE_CARREGAR_PRODUCAO_DIA of a component product (:SEQUENCIAL_PRODUTO).
extern const char* const PermiteCarregarComponente;
// The measure a component product is shipped in ('U' when it has none).
extern const char* const TipoUnidadeComponente;
// Writes a component as an item of quantity and price 0, shipped manually.
extern const char* const InsereComponente;
// PERMITE_CARREGAR_PRODUCAO_DIA of a re-invoiced product (:sequencial_produto).
extern const char* const PermiteCarregarRefaturado;
// ID_LIBERACAO_PRECO of the price releases that match the item, the one tied to it first.
extern const char* const LiberacaoDoItem;

}  // namespace varno::orderitems::sql
