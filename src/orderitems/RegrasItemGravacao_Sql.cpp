// SQL of the item save's rules: what each loader reads.
#include "orderitems/RegrasItemGravacao_Sql.h"

namespace varno::orderitems::sql {

// One row comes back per batch reading of the item, so only the presence of a row counts, not how
// many there are.
const char* const ItemTemLeitura =
    "SELECT 1 FROM VARNO_VEN.ITEM_PEDIDO_LOTE IL WHERE IL.SEQUENCIAL_ITEM_PEDIDO = :SEQUENCIAL_ITEM_PEDIDO";

// The join on the line means a product without a line gives no row, just like a product whose line
// the agent does not carry.
const char* const LinhaDoAgente =
    " select /*PRG#270*/ l.sequencial_linha from varno_ven.produto p, varno_ven.linha_representante l "
    "where p.sequencial_linha = l.sequencial_linha and l.codigo_representante = :codigo_representante "
    "and p.codigo_produto = :codigo_produto";

// The inner join makes the material a precondition: a product whose material code is null or
// unknown reads as no product at all.
const char* const ProdutoDoCodigo =
    "SELECT P.sequencial_produto SEQUENCIAL, P.PESO_LIQUIDO, M.TIPO_MATERIAL FROM VARNO_VEN.Produto p, "
    "VARNO_MAT.MATERIAL M WHERE (p.Codigo_Produto = :cod) AND m.codigo_material = p.codigo_material";

// Selecting from dual gives exactly one row, so the loader has to look at the value for null, not
// at whether a row came back.
const char* const CalculaFator =
    "SELECT varno_ven.pkg_item_preco.calcula_fator(:sequencial_tabela_preco, "
    ":sequencial_produto, :quantidade) quantidade_fator FROM dual";

const char* const ValorUnitarioTabela =
    "SELECT /*PRG#270*/ VARNO_VEN.PKG_TABELA_PRECO.valor_unitario_tabela("
    ":SEQUENCIAL_TABELA_PRECO, :SEQUENCIAL_PRODUTO, :SEQUENCIAL_LINHA, "
    ":SEQUENCIAL_CONDICAO_PAGAMENTO, :CODIGO_CLIENTE, :SEQUENCIAL_REGIAO_VENDA) valor_tabela "
    "FROM DUAL";

const char* const ProdutoNaTabela =
    " select /*PRG#270*/ 1 from varno_ven.item_preco where sequencial_produto = :sequencial_produto "
    "and sequencial_tabela_preco = :sequencial_tabela_preco";

const char* const SituacaoPedido =
    "SELECT P.SITUACAO FROM VARNO_VEN.PEDIDO P WHERE P.SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO";

const char* const UnidadeDoProduto =
    "SELECT CODIGO_UNIDADE_MEDIDA FROM VARNO_VEN.PRODUTO WHERE "
    "SEQUENCIAL_PRODUTO = :p";

const char* const PesoBrutoRefaturado =
    " SELECT varno_ven.peso_bruto_produto(:p_sequencial_produto,:p_peso_refaturar,0,"
    ":p_quantidade_refaturar) qtde_peso_bruto FROM dual";

// The + 1 stands for the item being saved, and the <> leaves out its stored row so that it isn't
// counted twice. With 4 stored items, editing one gives 3 + 1 = 4 and inserting a fifth gives 4 +
// 1 = 5. The item's key must not be null: <> would then match no row and the result would be 1.
const char* const ItensDaNota =
    " select count(1) + 1 quantidade_itens from varno_ven.item_pedido where "
    "sequencial_pedido = :sequencial_pedido and sequencial_item_pedido <> "
    ":sequencial_item_pedido";

// The outer join keeps an item without readings, and counting the reading's key instead of * gives
// it 0 rather than 1. Three readings still make one row, with tem_item_lote = 3.
const char* const ExpedidoItem = R"(SELECT ip.expedido, ip.quantidade_expedido, ip.quantidade_peso,
       COUNT(ipl.id_item_pedido_lote) tem_item_lote
  FROM varno_ven.item_pedido ip, varno_ven.item_pedido_lote ipl, varno_ven.produto p
 WHERE ip.sequencial_item_pedido = ipl.sequencial_item_pedido (+)
   AND ip.sequencial_produto = p.sequencial_produto
   AND ip.sequencial_item_pedido = :sequencial_item_pedido
 GROUP BY ip.expedido, ip.quantidade_expedido, ip.quantidade_peso)";

// The order is found here through the distribution's items. The outer join keeps a distribution
// whose own order has no invoice, and NVL turns that missing status into 'X' so it still passes
// the <> 'C' test; a plain comparison with null would drop it.
const char* const PedidoAgrupadoPlataforma =
    "SELECT /*PRG #270*/ V.* FROM (SELECT NVL((SELECT COUNT(*) QTD FROM "
    "VARNO_VEN.DISTRIBUICAO_PEDIDO D, VARNO_VEN.ITEM_DISTRIBUICAO_PEDIDO I WHERE D.ID_DISTRIBUICAO_PEDIDO = "
    "I.ID_DISTRIBUICAO_PEDIDO AND I.SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO),0) TEM_DISTRIBUICAO, NVL((SELECT COUNT(*) "
    "QTD FROM VARNO_VEN.DISTRIBUICAO_PEDIDO D, VARNO_VEN.ITEM_DISTRIBUICAO_PEDIDO I, VARNO_MAT.NOTA_SAIDA N WHERE "
    "D.ID_DISTRIBUICAO_PEDIDO = I.ID_DISTRIBUICAO_PEDIDO AND I.SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO AND "
    "D.SEQUENCIAL_PEDIDO = N.SEQUENCIAL_PEDIDO (+) AND NVL(N.SITUACAO,'X') <> 'C'),0) TEM_NOTA FROM DUAL )V WHERE "
    "((V.TEM_DISTRIBUICAO <> 0) AND (V.TEM_NOTA = 1))";

// Here the order must be the distribution's own, not one listed among its items.
const char* const PedidoAgrupado =
    "SELECT /*PRG #270*/ D.SEQUENCIAL_PEDIDO FROM VARNO_VEN.DISTRIBUICAO_PEDIDO D WHERE D.SEQUENCIAL_PEDIDO = "
    ":SEQUENCIAL_PEDIDO";

// A row means the product's material has a conversion to the invoicing unit; without one nothing
// comes back.
const char* const UnidadeFaturamento =
    " SELECT /*PRG #271 */ U.DESCRICAO FROM VARNO_MAT.UNIDADE_MEDIDA U, "
    "VARNO_MAT.CONVERSAO_UNIDADE C, VARNO_VEN.PRODUTO P WHERE U.CODIGO_UNIDADE_MEDIDA = C.UNIDADE_MEDIDA_CONVERSAO AND "
    "C.UNIDADE_MEDIDA_CONVERSAO = :CODIGO_UNIDADE_FATURAMENTO AND C.CODIGO_MATERIAL = P.CODIGO_MATERIAL AND "
    "P.CODIGO_PRODUTO = :CODIGO_PRODUTO";

// An agent with no commission type gives no row.
const char* const TipoComissao = R"(SELECT /*PRG#270*/ T.COMPOSICAO
  FROM VARNO_FIN.TIPO_COMISSAO T, VARNO_FIN.REPRESENTANTE R
 WHERE T.ID_TIPO_COMISSAO = R.ID_TIPO_COMISSAO
   AND R.CODIGO_REPRESENTANTE = :codigo_representante)";

}  // namespace varno::orderitems::sql
