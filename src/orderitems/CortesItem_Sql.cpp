/*
 * Builds the Oracle statements that check an item for batches, list pending and discarded cuts,
 * and feed their recovery or discard. Shared macros paste the same quantity, stock and filter
 * expressions into several queries, so a change to one macro changes each list that uses it.
 * Recovery and discard take their items from key 19 of VARNO.CLAUSULA_IN, which must be filled
 * beforehand. For a recovery, ProdutosARecuperar runs first so that stock can be locked, and
 * CortesARecuperar then reads that stock.
 */
#include "orderitems/CortesItem_Sql.h"

namespace varno::orderitems::sql {

// The left join keeps an item without batches, and counting the batch id rather than the rows
// gives 0 for it; COUNT(*) would give 1 and block the cut.
const char* const ItemEmExpedicao =
    "SELECT p.codigo_produto || ' - ' || p.descricao descricao, ip.expedido, COUNT(ipl.id_item_pedido_lote) tem_item_lote\n"
    "  FROM varno_ven.item_pedido ip\n"
    "  JOIN varno_ven.produto p ON p.sequencial_produto = ip.sequencial_produto\n"
    "  LEFT JOIN varno_ven.item_pedido_lote ipl ON ipl.sequencial_item_pedido = ip.sequencial_item_pedido\n"
    " WHERE ip.sequencial_item_pedido = :SEQUENCIAL_ITEM_PEDIDO\n"
    " GROUP BY p.codigo_produto || ' - ' || p.descricao, ip.expedido";

// What is still pending of a cut, in the cut item's unit; a product without average weight
// gives 0 units or kilograms instead of a division by zero.
#define PENDENTE "(NVL(IP.QUANTIDADE_CORTE, 0) - NVL(IP.QUANTIDADE_RESGATADA, 0))"
// Weight items keep their pending quantity; others are multiplied by the average weight, so 4
// units at 2.5 kg give 10 kg.
#define PESO_CORTE "DECODE(IP.TIPO_UNIDADE_MEDIDA, 'P', " PENDENTE ", ROUND(" PENDENTE " * NVL(IP.PESO_MEDIO_ESTOQUE, 0), 3))"
// Adding 0.499 before rounding turns a started box into a whole one: 25 kg at 10 kg each is 2.999,
// so 3. RecuperaCortes uses the same formula, and the two must stay alike or the list would show
// other units than the recovery takes.
#define QTDE_CORTE                                                                                                   \
  "DECODE(IP.TIPO_UNIDADE_MEDIDA, 'U', " PENDENTE ", NVL(ROUND((" PENDENTE " / NULLIF(IP.PESO_MEDIO_ESTOQUE, 0)) + " \
  "0.499), 0))"
// The column is joined as text, so it must be passed as a string literal, and the query must use
// the aliases PD, PR and IP. A product without a stock row gives 0; more than one row for it would
// make the query fail.
#define ESTOQUE(coluna)                                                                                           \
  "NVL((SELECT S." coluna " FROM TABLE(VARNO_MAT.PKG_SALDO_ESTOQUE.PPL_SALDO_DISPONIVEL(PD.CODIGO_EMPRESA, 0, " \
  "PR.CODIGO_MATERIAL, TRUNC(SYSDATE))) S WHERE S.SEQUENCIAL_PRODUTO = IP.SEQUENCIAL_PRODUTO), 0)"
// Starts with AND, so it has to follow a first WHERE condition. Customer 0 compares the column
// with itself and so lets every order with a customer through.
#define FILTRO                                                                                  \
  "   AND PD.SEQUENCIAL_PEDIDO = IP.SEQUENCIAL_PEDIDO\n"                                        \
  "   AND PR.SEQUENCIAL_PRODUTO = IP.SEQUENCIAL_PRODUTO\n"                                      \
  "   AND PD.CODIGO_CLIENTE     = DECODE(:CODIGO_CLIENTE, 0, PD.CODIGO_CLIENTE, :CODIGO_CLIENTE)\n" \
  "   AND (:LISTA_PEDIDOS = 0 OR PD.SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO)\n"                  \
  "   AND NVL(IP.QUANTIDADE_CORTE, 0) > 0\n"

// The inner query exists so that the value can use the computed weight and units by name. The
// product's unit, not the cut's, picks the basis: for a 'KG' product, 10 kg at 7.30 give 73.00.
// Sorting by TO_NUMBER puts code 9 before 10 but fails on a code that is not numeric.
const char* const CortesPendentes =
    "SELECT /*PRG #8959*/ X.*,\n"
    "       DECODE(X.UNIDADE_MEDIDA_PRODUTO, 'KG', ROUND(X.PESO_CORTE * X.VALOR_UNITARIO, 2),\n"
    "              ROUND(X.QTDE_CORTE * X.VALOR_UNITARIO, 2)) VALOR_TOTAL_ITEM\n"
    "  FROM (SELECT 0 FLAG, PR.CODIGO_PRODUTO, PR.DESCRICAO DESCRICAO_PRODUTO,\n"
    "               PR.CODIGO_UNIDADE_MEDIDA UNIDADE_MEDIDA_PRODUTO, PD.NUMERO_PEDIDO,\n"
    "               " PESO_CORTE " PESO_CORTE,\n"
    "               " QTDE_CORTE " QTDE_CORTE,\n"
    "               DECODE(IP.TIPO_UNIDADE_MEDIDA, 'P', 'KG', 'UN') CODIGO_UNIDADE_MEDIDO,\n"
    "               IP.VALOR_UNITARIO,\n"
    "               " ESTOQUE("QTDE_DISPONIVEL_PRODUCAO") " DISPONIVEL_CAIXA,\n"
    "               " ESTOQUE("PESO_DISPONIVEL_PRODUCAO") " DISPONIVEL_PESO,\n"
    "               IP.DATA_CORTE, IP.USUARIO_CORTE, IP.JUSTIFICATIVA_CORTE, IP.DATA_DESCARTE, IP.USUARIO_DESCARTE,\n"
    "               IP.SEQUENCIAL_ITEM_PEDIDO\n"
    "          FROM VARNO_VEN.ITEM_PEDIDO IP, VARNO_VEN.PEDIDO PD, VARNO_VEN.PRODUTO PR\n"
    "         WHERE IP.DATA_DESCARTE IS NULL\n"
    "           AND IP.USUARIO_DESCARTE IS NULL\n" FILTRO
    "           AND ABS((NVL(IP.QUANTIDADE_CORTE, 0) - NVL(IP.QUANTIDADE_RESGATADA, 0))) > 0) X\n"
    " ORDER BY TO_NUMBER(X.CODIGO_PRODUTO) ASC, X.DATA_CORTE ASC";

// Pending quantity is not a condition here, so a discarded cut that had been fully recovered is
// still listed, with 0.
const char* const CortesDescartados =
    "SELECT /*PRG #8959*/ PR.CODIGO_PRODUTO, PR.DESCRICAO DESCRICAO_PRODUTO, PD.NUMERO_PEDIDO,\n"
    "       " PESO_CORTE " PESO_CORTE,\n"
    "       " QTDE_CORTE " QTDE_CORTE,\n"
    "       DECODE(IP.TIPO_UNIDADE_MEDIDA, 'P', 'KG', 'UN') CODIGO_UNIDADE_MEDIDO,\n"
    "       IP.VALOR_UNITARIO, IP.DATA_DESCARTE, IP.USUARIO_DESCARTE, IP.SEQUENCIAL_ITEM_PEDIDO\n"
    "  FROM VARNO_VEN.ITEM_PEDIDO IP, VARNO_VEN.PEDIDO PD, VARNO_VEN.PRODUTO PR\n"
    " WHERE IP.DATA_DESCARTE IS NOT NULL\n"
    "   AND IP.USUARIO_DESCARTE IS NOT NULL\n" FILTRO
    " ORDER BY TO_NUMBER(PR.CODIGO_PRODUTO) ASC, IP.DATA_DESCARTE DESC";

// Leaves out cuts discarded since they were ticked. The sort also decides who is served when stock
// is short: the lowest item number comes first.
const char* const CortesARecuperar =
    "SELECT /*PRG #8959*/ IP.SEQUENCIAL_ITEM_PEDIDO, IP.SEQUENCIAL_PRODUTO, IP.QUANTIDADE_CORTE, PD.CODIGO_EMPRESA,\n"
    "       NVL(IP.QUANTIDADE_RESGATADA, 0) QUANTIDADE_RESGATADA, " PENDENTE " PENDENTE,\n"
    "       IP.VALOR_UNITARIO, IP.MODO_EMBARQUE, IP.VALOR_UNITARIO_TABELA, IP.TIPO_UNIDADE_MEDIDA,\n"
    "       NVL(IP.PESO_MEDIO_ESTOQUE, 0) PESO_MEDIO_ESTOQUE,\n"
    "       " ESTOQUE("QTDE_DISPONIVEL_PRODUCAO") " DISPONIVEL_CAIXA,\n"
    "       " ESTOQUE("PESO_DISPONIVEL_PRODUCAO") " DISPONIVEL_PESO\n"
    "  FROM VARNO_VEN.ITEM_PEDIDO IP, VARNO_VEN.PEDIDO PD, VARNO_VEN.PRODUTO PR\n"
    " WHERE PD.SEQUENCIAL_PEDIDO = IP.SEQUENCIAL_PEDIDO\n"
    "   AND PR.SEQUENCIAL_PRODUTO = IP.SEQUENCIAL_PRODUTO\n"
    "   AND IP.DATA_DESCARTE IS NULL\n"
    "   AND IP.SEQUENCIAL_ITEM_PEDIDO IN (SELECT NUMERO FROM VARNO.CLAUSULA_IN WHERE CHAVE = 19)\n"
    " ORDER BY IP.SEQUENCIAL_ITEM_PEDIDO";

// One row per company and product, sorted so that two recoveries lock shared products in the same
// sequence and cannot end up waiting for each other.
const char* const ProdutosARecuperar =
    "SELECT DISTINCT PD.CODIGO_EMPRESA, IP.SEQUENCIAL_PRODUTO\n"
    "  FROM VARNO_VEN.ITEM_PEDIDO IP, VARNO_VEN.PEDIDO PD\n"
    " WHERE PD.SEQUENCIAL_PEDIDO = IP.SEQUENCIAL_PEDIDO\n"
    "   AND IP.SEQUENCIAL_ITEM_PEDIDO IN (SELECT NUMERO FROM VARNO.CLAUSULA_IN WHERE CHAVE = 19)\n"
    " ORDER BY 1, 2";

// Sets the two columns that tell the pending list from the discarded one; the cut quantities stay
// untouched. USER is the database login of the session.
const char* const DescartaCortes =
    "UPDATE /*PRG #8959*/ VARNO_VEN.ITEM_PEDIDO SET DATA_DESCARTE = SYSDATE, USUARIO_DESCARTE = USER\n"
    " WHERE SEQUENCIAL_ITEM_PEDIDO IN (SELECT NUMERO FROM VARNO.CLAUSULA_IN WHERE CHAVE = 19)";

}  // namespace varno::orderitems::sql
