#pragma once
// SQL of the item save's rules, one text per loader.
namespace varno::orderitems::sql {

// A row when the item has boxes read (:SEQUENCIAL_ITEM_PEDIDO).
extern const char* const ItemTemLeitura;
// A row when the product's line is released for the agent (:codigo_representante, :codigo_produto).
extern const char* const LinhaDoAgente;
// SEQUENCIAL, PESO_LIQUIDO and TIPO_MATERIAL of a product code (:cod).
extern const char* const ProdutoDoCodigo;
// QUANTIDADE_FATOR: the price table's factor of a quantity of the product.
extern const char* const CalculaFator;
// VALOR_TABELA: the server's table price of the item for the order's condition, customer and region.
extern const char* const ValorUnitarioTabela;
// A row when the product has a price in the table (:sequencial_produto, :sequencial_tabela_preco).
extern const char* const ProdutoNaTabela;
// SITUACAO of the stored order.
extern const char* const SituacaoPedido;
// CODIGO_UNIDADE_MEDIDA of a product (:p, its key).
extern const char* const UnidadeDoProduto;
// QTDE_PESO_BRUTO: the server's gross weight of a re-invoiced quantity and weight.
extern const char* const PesoBrutoRefaturado;
// QUANTIDADE_ITENS: the order's other stored items plus this one.
extern const char* const ItensDaNota;
// EXPEDIDO, QUANTIDADE_EXPEDIDO, QUANTIDADE_PESO and TEM_ITEM_LOTE of a stored item.
extern const char* const ExpedidoItem;
// A row when the grouping program has distributed a platform order that already has its invoice.
extern const char* const PedidoAgrupadoPlataforma;
// The order's row of the grouping program (a row: the order came from a grouping).
extern const char* const PedidoAgrupado;
// DESCRICAO of the billing unit among the conversion units of the product's material.
extern const char* const UnidadeFaturamento;
// COMPOSICAO of the agent's commission type.
extern const char* const TipoComissao;

}  // namespace varno::orderitems::sql
