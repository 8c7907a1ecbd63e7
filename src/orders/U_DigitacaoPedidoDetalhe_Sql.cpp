/*
 * Builds, as constant Oracle statements with named parameters, the queries that weigh a customer's
 * credit against the value of orders. One credit query calls the customer package at run time and
 * the other reads stored history. Their column names and order match, so a column added to one
 * belongs in the other too. The item value macro takes its unit expression as a string literal,
 * because adjacent literals are joined at compile time; the history query and the day's total each
 * pass their own expression. The macro is undefined at the end, so statements that use it must
 * stand above that point.
 */
#include "orders/U_DigitacaoPedidoDetalhe_Sql.h"

namespace varno::orders::sql {

namespace {
// Value of one item: expedited items by what was weighed or shipped, the others by what
// was ordered; unit items of a product sold by the kilo by its net weight.
#define VARNO_VALOR_ITEM(UNIDADE)                                                                              \
  "CASE WHEN NVL(IT.EXPEDIDO, 0) = 1 THEN\n"                                                                   \
  "            CASE WHEN IT.TIPO_UNIDADE = 'U' AND " UNIDADE " = 'KG'\n"                                       \
  "                   THEN DECODE(NVL(IT.QUANTIDADE_PESO, 0), 0, IT.QUANTIDADE * PR.PESO_LIQUIDO, IT.QUANTIDADE_PESO)" \
  " * IT.VALOR_UNITARIO\n"                                                                                     \
  "                 WHEN IT.TIPO_UNIDADE = 'U'\n"                                                              \
  "                   THEN DECODE(NVL(IT.QUANTIDADE_EXPEDIDO, 0), 0, IT.QUANTIDADE, IT.QUANTIDADE_EXPEDIDO)"    \
  " * IT.VALOR_UNITARIO\n"                                                                                     \
  "                 ELSE DECODE(NVL(IT.QUANTIDADE_PESO, 0), 0, IT.QUANTIDADE, IT.QUANTIDADE_PESO) * IT.VALOR_UNITARIO\n" \
  "            END\n"                                                                                          \
  "          ELSE\n"                                                                                           \
  "            CASE WHEN IT.TIPO_UNIDADE = 'U' AND " UNIDADE " = 'KG' THEN IT.QUANTIDADE * PR.PESO_LIQUIDO * IT.VALOR_UNITARIO\n" \
  "                 WHEN IT.TIPO_UNIDADE = 'U' THEN IT.QUANTIDADE * IT.VALOR_UNITARIO\n"                      \
  "                 ELSE NVL(IT.QUANTIDADE, 0) * IT.VALOR_UNITARIO\n"                                         \
  "            END\n"                                                                                          \
  "     END"
}  // namespace

// The inner query gives the package results short names so that the outer one can combine them.
// With credit 1000, TOLERANCIA 10, debt 300 and pending orders 200, FATOR is 0.1, the tolerance
// 100, the total debt 500 and the available value 1000 + 100 - 300 - 200 = 600. A null amount
// counts as zero in these sums, yet the plain credit and debt columns still return it as null. The
// category is a left join on a parameter, so an unknown or null category gives no tolerance
// instead of losing the customer's row. The blank note and the 1 fill columns that only the
// history query reads from a table.
const char* const kCreditoCliente =
    "SELECT /*PRG# 0263*/ UPPER(TRIM(REPLACE(REPLACE(REPLACE(X.INSCRICAO_ESTADUAL, '.', ''), '-', ''), '/', '')))\n"
    "         INSCRICAO_ESTADUAL,\n"
    "       X.UF, X.TIPO_PESSOA, X.CODIGO_CLIENTE, X.DESCRICAO_SITUACAO, X.BLOQUEIO_LIMITE_CLIENTE,\n"
    "       X.VALOR_LIMITE_PEDIDO, NVL(X.CREDITO, 0) * X.FATOR VALOR_TOLERANCIA_CTG, X.VALOR_LIMITE_PEDIDO_REDE,\n"
    "       X.CREDITO VALOR_CREDITO_TOTAL, X.DEBITO VALOR_DEBITO_FINANCEIRO, X.PENDENTE VALOR_DEBITO_PEDIDOS_PENDENTES,\n"
    "       X.PENDENTE VALOR_DEBITO_PED_EXIBICAO, NVL(X.DEBITO, 0) + NVL(X.PENDENTE, 0) VALOR_DEBITO_TOTAL,\n"
    "       NVL(X.CREDITO, 0) + NVL(X.CREDITO, 0) * X.FATOR - NVL(X.DEBITO, 0) - NVL(X.PENDENTE, 0) VALOR_DISPONIVEL,\n"
    "       NVL(X.CREDITO, 0) + NVL(X.CREDITO, 0) * X.FATOR - NVL(X.DEBITO, 0) - NVL(X.PENDENTE, 0)\n"
    "         VALOR_DISPONIVEL_EXIBICAO,\n"
    "       SUBSTR(VARNO_VEN.PKG_PEDIDO.VENCIMENTO_TITULOS(:DATA_ENTREGA, :SEQUENCIAL_CONDICAO_PAGAMENTO,\n"
    "                                                     :CODIGO_EMPRESA), 1, 100) VENCIMENTOS,\n"
    "       ' ' OBSERVACAO_ATUALIZACAO, 1 SITUACAO_ATUALIZACAO, X.FORMA_ANALISE_CREDITO\n"
    "  FROM (SELECT C.INSCRICAO_ESTADUAL, C.UF, C.TIPO_PESSOA, C.CODIGO_CLIENTE, S.DESCRICAO DESCRICAO_SITUACAO,\n"
    "               C.BLOQUEIO_LIMITE BLOQUEIO_LIMITE_CLIENTE, NVL(C.LIMITE_PEDIDO, 0) VALOR_LIMITE_PEDIDO,\n"
    "               NVL(CAT.TOLERANCIA / 100, 0) FATOR,\n"
    "               NVL((SELECT MAX(M.LIMITE_PEDIDO) FROM VARNO_FIN.CLIENTE M WHERE M.CGC = C.CGC_MATRIZ), 0)\n"
    "                 VALOR_LIMITE_PEDIDO_REDE,\n"
    "               VARNO_FIN.PKG_CLIENTE.LIMITE_CREDITO(C.CODIGO_CLIENTE) CREDITO,\n"
    "               VARNO_FIN.PKG_CLIENTE.VALOR_DEBITO(C.CODIGO_CLIENTE) DEBITO,\n"
    "               VARNO_FIN.PKG_CLIENTE.PEDIDOS_PENDENTES(C.CODIGO_CLIENTE, 0, 0) PENDENTE,\n"
    "               C.FORMA_ANALISE_CREDITO\n"
    "          FROM VARNO_FIN.CLIENTE C\n"
    "          LEFT JOIN VARNO_FIN.SITUACAO_CLIENTE S ON S.SEQUENCIAL_SITUACAO_CLIENTE = C.SEQUENCIAL_SITUACAO_CLIENTE\n"
    "          LEFT JOIN VARNO_VEN.CATEGORIA_PEDIDO CAT\n"
    "            ON CAT.SEQUENCIAL_CATEGORIA_PEDIDO = :SEQUENCIAL_CATEGORIA_PEDIDO\n"
    "         WHERE C.CODIGO_CLIENTE = :CODIGO_CLIENTE) X";

// The history row is picked in two steps: the customer's latest DATA_ATUALIZACAO, then the highest
// id among rows sharing it, so a tie cannot duplicate the customer. H2 needs its own customer
// filter because other customers may have the same date. With no history the left join still
// returns the customer, with zero credit, the outdated-limit text and situation 0. The tolerance
// is added to the stored available value: credit 1000, available 400 and TOLERANCIA 10 give 500.
// The order's value is subtracted only when it belongs to this customer; a stored debt of 600 and
// an order of 150 give 450.
const char* const kCreditoClienteRPL =
    "SELECT /*PRG# 0263*/ UPPER(TRIM(REPLACE(REPLACE(REPLACE(C.INSCRICAO_ESTADUAL, '.', ''), '-', ''), '/', '')))\n"
    "         INSCRICAO_ESTADUAL,\n"
    "       C.UF, C.TIPO_PESSOA, C.CODIGO_CLIENTE, S.DESCRICAO DESCRICAO_SITUACAO,\n"
    "       C.BLOQUEIO_LIMITE BLOQUEIO_LIMITE_CLIENTE, NVL(C.LIMITE_PEDIDO, 0) VALOR_LIMITE_PEDIDO,\n"
    "       NVL(H.VALOR_CREDITO_TOTAL, 0) * NVL(CAT.TOLERANCIA / 100, 0) VALOR_TOLERANCIA_CTG,\n"
    "       NVL((SELECT MAX(M.LIMITE_PEDIDO) FROM VARNO_FIN.CLIENTE M WHERE M.CGC = C.CGC_MATRIZ), 0)\n"
    "         VALOR_LIMITE_PEDIDO_REDE,\n"
    "       NVL(H.VALOR_CREDITO_TOTAL, 0) VALOR_CREDITO_TOTAL, NVL(H.VALOR_DEBITO_FINANCEIRO, 0) VALOR_DEBITO_FINANCEIRO,\n"
    "       NVL(H.VALOR_PEDIDOS_PENDENTES, 0) VALOR_DEBITO_PEDIDOS_PENDENTES,\n"
    "       NVL(H.VALOR_PEDIDOS_PENDENTES, 0) VALOR_DEBITO_PED_EXIBICAO,\n"
    "       NVL(H.VALOR_DEBITO_TOTAL, 0) - NVL((SELECT SUM(" VARNO_VALOR_ITEM("PR.CODIGO_UNIDADE_MEDIDA") ")\n"
    "                                            FROM VARNO_VEN.PEDIDO PV\n"
    "                                            JOIN VARNO_VEN.ITEM_PEDIDO IT ON IT.SEQUENCIAL_PEDIDO = PV.SEQUENCIAL_PEDIDO\n"
    "                                            LEFT JOIN VARNO_VEN.PRODUTO PR ON PR.CODIGO_PRODUTO = IT.CODIGO_PRODUTO\n"
    "                                           WHERE PV.SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO\n"
    "                                             AND PV.CODIGO_CLIENTE = C.CODIGO_CLIENTE), 0) VALOR_DEBITO_TOTAL,\n"
    "       NVL(H.VALOR_DISPONIVEL, 0) + NVL(NVL(H.VALOR_CREDITO_TOTAL, 0) * NVL(CAT.TOLERANCIA / 100, 0), 0)\n"
    "         VALOR_DISPONIVEL,\n"
    "       NVL(H.VALOR_DISPONIVEL, 0) + NVL(NVL(H.VALOR_CREDITO_TOTAL, 0) * NVL(CAT.TOLERANCIA / 100, 0), 0)\n"
    "         VALOR_DISPONIVEL_EXIBICAO,\n"
    "       SUBSTR(VARNO_VEN.PKG_PEDIDO.VENCIMENTO_TITULOS(:DATA_ENTREGA, :SEQUENCIAL_CONDICAO_PAGAMENTO,\n"
    "                                                     :CODIGO_EMPRESA), 1, 100) VENCIMENTOS,\n"
    "       NVL(H.OBSERVACAO, 'LIMITE DESATUALIZADO!!!') OBSERVACAO_ATUALIZACAO,\n"
    "       NVL(H.SITUACAO_ATUALIZACAO, 0) SITUACAO_ATUALIZACAO, C.FORMA_ANALISE_CREDITO\n"
    "  FROM VARNO_FIN.CLIENTE C\n"
    "  LEFT JOIN VARNO_FIN.SITUACAO_CLIENTE S ON S.SEQUENCIAL_SITUACAO_CLIENTE = C.SEQUENCIAL_SITUACAO_CLIENTE\n"
    "  LEFT JOIN VARNO_VEN.CATEGORIA_PEDIDO CAT ON CAT.SEQUENCIAL_CATEGORIA_PEDIDO = :SEQUENCIAL_CATEGORIA_PEDIDO\n"
    "  LEFT JOIN VARNO_VEN.HISTORICO_LIMITE_CREDITO_RPL H\n"
    "    ON H.ID_HISTORICO_LIMITE_CREDITO =\n"
    "       (SELECT MAX(H2.ID_HISTORICO_LIMITE_CREDITO) FROM VARNO_VEN.HISTORICO_LIMITE_CREDITO_RPL H2\n"
    "         WHERE H2.CODIGO_CLIENTE = C.CODIGO_CLIENTE\n"
    "           AND H2.DATA_ATUALIZACAO = (SELECT MAX(H3.DATA_ATUALIZACAO) FROM VARNO_VEN.HISTORICO_LIMITE_CREDITO_RPL H3\n"
    "                                       WHERE H3.CODIGO_CLIENTE = C.CODIGO_CLIENTE))\n"
    " WHERE C.CODIGO_CLIENTE = :CODIGO_CLIENTE";

// Each item is rounded to cents before the sum, so two items worth 1.005 total 2.02, not 2.01.
// Three units of a KG product with net weight 2 at price 10 count 60 before expedition, and 65
// once expedited with 6.5 weighed; a zero or null weight falls back to 60. A null or zero
// LIMITE_REDE keeps to the customer, and a positive one takes in the head office and the customers
// under it. P_SEQUENCIAL_PEDIDO must not be null, since a comparison with null matches no row.
// Only the date parameter is truncated, so DATA_EMISSAO has to be stored without a time to match.
const char* const kPedidosDia =
    "SELECT /*PRG# 0263*/ NVL(SUM(ROUND(NVL(" VARNO_VALOR_ITEM("NVL(PR.CODIGO_UNIDADE_PESO, PR.CODIGO_UNIDADE_MEDIDA)")
    ", 0), 2)), 0) VALOR_TOTAL\n"
    "  FROM VARNO_VEN.PEDIDO P\n"
    "  JOIN VARNO_VEN.ITEM_PEDIDO IT ON IT.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO\n"
    "  LEFT JOIN VARNO_VEN.PRODUTO PR ON PR.CODIGO_PRODUTO = IT.CODIGO_PRODUTO\n"
    " WHERE P.SITUACAO <> 'C'\n"
    "   AND P.DATA_EMISSAO = TRUNC(:P_DATA_EMISSAO)\n"
    "   AND P.SEQUENCIAL_PEDIDO <> :P_SEQUENCIAL_PEDIDO\n"
    "   AND ((NVL(:LIMITE_REDE, 0) = 0 AND P.CODIGO_CLIENTE = :P_CODIGO_CLIENTE)\n"
    "     OR (NVL(:LIMITE_REDE, 0) > 0\n"
    "         AND P.CODIGO_CLIENTE IN (SELECT F.CODIGO_CLIENTE FROM VARNO_FIN.CLIENTE F, VARNO_FIN.CLIENTE C\n"
    "                                   WHERE C.CODIGO_CLIENTE = :P_CODIGO_CLIENTE\n"
    "                                     AND ((F.CGC_MATRIZ = C.CGC_MATRIZ AND F.CGC <> C.CGC_MATRIZ)\n"
    "                                          OR F.CGC = C.CGC_MATRIZ))))";

#undef VARNO_VALOR_ITEM

}  // namespace varno::orders::sql
