#pragma once
// SQL of the item entry screen.
#include <optional>
#include <string>

namespace varno::orderitems::sql {

// ALMOXARIFADO_PADRAO of the company's parameters when that warehouse exists (:CODIGO_EMPRESA).
extern const char* const kAlmoxarifadoPadrao;
// The current user's commission, validation, stock and criteria rights (exact login, any case).
extern const char* const kFuncionario;
// A row when the order re-invoices a return (:SEQUENCIAL_PEDIDO).
extern const char* const kDevolucaoRefaturada;
// The order's commission settings: UTILIZA_COMISSAO_PEDIDO, ID_TIPO_COMISSAO, COMPOSICAO, ALTERA_COMISSAO_ITEM_PEDIDO (:sequencial_pedido).
extern const char* const kComissaoPedido;
// The product's key, line, shipping defaults, unit, material and description (:CODIGO_PRODUTO).
extern const char* const kProduto;
// TIPO of the material's latest blocking-history row (:codigo_material).
extern const char* const kBloqueioMaterial;
// The commission of the product in the item's table for the order (server function).
extern const char* const kComissaoProduto;
// The customer's product code of earlier items of the product in the client's other orders, newest first.
extern const char* const kCodigoProdutoClienteAnterior;
// A row when the tables of number :N admit condition :C ('CA', 'CO' or 'UN').
extern const char* const kCondicaoDaTabela;
// SITUACAO of the latest occurrence of the tables of number :N.
extern const char* const kSituacaoTabela;
// PERMITE: NVL(PERMITIR_ALTERAR_PRECO, 1) of the table's type (:T).
extern const char* const kPermiteAlterarPreco;
// The average unit weight in stock of the product (:C) for company :E, day :D and warehouse :A.
extern const char* const kPesoMedio;
// A row when the tables of number :N belong to client :D.
extern const char* const kTabelaDoCliente;
// A row when the tables of number :N belong to agent :D.
extern const char* const kTabelaDoAgente;
// Description and code of the conversion units of the material of product :CODIGO_PRODUTO.
extern const char* const kUnidadesConversao;
// A row when product :CODIGO_PRODUTO is priced in table :T; the two below narrow it to
// condition :C and to the materials of return invoice :N.
extern const char* const kProdutoNaTabela;
extern const char* const kProdutoNaTabelaCondicao;
extern const char* const kProdutoNaTabelaNota;
// "Descrição" and "Código" of the products of the agent's lines priced in the table (for the
// condition, of the return invoice's materials, when given), for the search dialog; the keys are
// written from numbers.
std::string pesquisaProdutos(double representante, double tabela, std::optional<double> condicao,
                             std::optional<double> nota);
// The price tables an item may take: the order editor's list of kind "P" (tabelas) for the order's
// unit variation (:VARIACAO_UNIDADE_VENDIDA), and by negotiated quantity (:TIPO_QTDE_NEGOCIADA).
std::string tabelasPrecoItem(const std::string& tabelas, bool porTipo);
// The stored item's shipped units (:S, its key).
extern const char* const kUnidadesExpedidas;
// The stored item's shipped kilograms (:S, its key).
extern const char* const kPesoExpedido;
// The description of a conversion unit of the product (:CODIGO_PRODUTO, :U the unit's code).
std::string descricaoUnidadeConversao();
// A row when the session's user may change the shipping mode in the company (:E).
extern const char* const kUsuarioFormaExpedicao;
// PESO and UNIDADES: what the stored item shipped (:S, its key).
extern const char* const kExpedidoDoItem;
// A row when the product's line (:L) is the agent's (:R).
extern const char* const kLinhaDoAgente;
// DESCONTO of the agent's (:R) product line (:L).
extern const char* const kDescontoDaLinha;
// The billing product search: every product by its description.
extern const char* const kPesquisaProdutosFaturamento;
// SEQUENCIAL_PRODUTO of a product code (:C).
extern const char* const kSequencialDoProduto;
}  // namespace varno::orderitems::sql
