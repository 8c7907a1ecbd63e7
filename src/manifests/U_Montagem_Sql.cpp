// Statements of the assembly screens, in the server's dialect.
#include "manifests/U_Montagem_Sql.h"

namespace varno::manifests::sql {

// The item value rule every screen shares (item I, product PR, configuration CFG and the
// order's price table TPI for the foreign currency).
const char* const kValorItem = R"SQL(VARNO_VEN.PKG_ITEM_PEDIDO.CALCULAR_VALOR_TOTAL(I.EXPEDIDO, I.TIPO_UNIDADE_MEDIDA,
         I.QUANTIDADE_PESO, I.VALOR_UNITARIO, I.QUANTIDADE_EXPEDIDO, I.QUANTIDADE, I.PESO_MEDIO_ESTOQUE,
         PR.CODIGO_UNIDADE_PESO, PR.CODIGO_UNIDADE_MEDIDA, PR.PESO_LIQUIDO, CFG.CODIGO_PAIS_EMPRESA, TPI.CODIGO_INDICE,
         CFG.MOEDA_ESTRANGEIRA1, 2, I.DESCONTO))SQL";

// The weight comes from the quantity to bill, in three cases: for type P that quantity is itself
// the weight; for a KG product it multiplies the gross weight; otherwise the gross weight is
// divided over the packaging quantity first. With gross weight 12, packaging 6 and 9 to bill, the
// result is 12 / 6 * 9 = 18. NULLIF and NVL turn a null or zero packaging into 1, so the division
// cannot fail, and the outer NVL makes a missing weight or quantity count as 0.
const char* const kPesoBrutoItem = R"SQL(NVL(CASE WHEN I.TIPO_UNIDADE_MEDIDA = 'P' THEN I.QUANTIDADE_FATURAR
            WHEN NVL(PR.CODIGO_UNIDADE_PESO, PR.CODIGO_UNIDADE_MEDIDA) = 'KG' THEN PR.PESO_BRUTO * I.QUANTIDADE_FATURAR
            ELSE PR.PESO_BRUTO / NVL(NULLIF(PR.QUANTIDADE_EMBALAGEM, 0), 1) * I.QUANTIDADE_FATURAR END, 0))SQL";

// Only the type P case rounds: 50 to bill over a gross weight of 12 is 4.17, so 4 volumes. The
// last case keeps fractions, so 9 to bill in packagings of 6 gives 1.5. A zero gross weight
// becomes null through NULLIF and ends as 0 volumes instead of a division error.
const char* const kVolumeItem = R"SQL(NVL(CASE WHEN I.TIPO_UNIDADE_MEDIDA = 'P' THEN ROUND(I.QUANTIDADE_FATURAR / NULLIF(PR.PESO_BRUTO, 0))
            WHEN NVL(PR.CODIGO_UNIDADE_PESO, PR.CODIGO_UNIDADE_MEDIDA) = 'KG' THEN I.QUANTIDADE_FATURAR
            ELSE I.QUANTIDADE_FATURAR / NVL(NULLIF(PR.QUANTIDADE_EMBALAGEM, 0), 1) END, 0))SQL";

namespace {

std::string somaItens(const char* expr, const char* alias) {
  // SUM over no items is null, so the outer NVL is what gives an order without items a 0. The sum
  // stays in its own subquery so that an order with many items remains one row of the list.
  return std::string("NVL((SELECT SUM(") + expr +
         ") FROM VARNO_VEN.ITEM_PEDIDO I JOIN VARNO_VEN.PRODUTO PR ON PR.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO "
         "WHERE I.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO), 0) " +
         alias;
}

// The order's row as every list shows it. Delivery address, city and holidays follow the
// order's delivery place when it has one, else the customer.
std::string colunasPedido(bool feriado, bool transbordo = false) {
  // A transshipment child's lists carry no district, receiving hours, re-delivery or position.
  std::string s =
      "P.SEQUENCIAL_PEDIDO, P.NUMERO_PEDIDO, P.SEQUENCIAL_ROMANEIO ROMANEIO, P.SEQUENCIAL_ROMANEIO,\n"
      "       ";
  // With this column left out, no transshipment statement can sort by V.ORDEM_CARREGAMENTO;
  // CargaTransbordo sorts by order number instead.
  if (!transbordo) s += "NVL(P.ORDEM_CARREGAMENTO, 0) ORDEM_CARREGAMENTO, ";
  s +=
      "P.DATA_CHEGADA,\n"
      // The order keeps its billing preference as a number of days; the delivery date stands for it.
      "       P.DATA_ENTREGA PREFERENCIA_FATURAMENTO, P.CODIGO_REPRESENTANTE, P.SITUACAO,\n"
      "       P.SEQUENCIAL_CATEGORIA_PEDIDO, P.OBSERVACAO, P.OBSERVACAO_NOTA,\n";
  if (!transbordo)
    s += "       NVL(P.REENTREGA, 0) REENTREGA, DECODE(NVL(P.REENTREGA, 0), 1, 'Sim', 'Não') DESCRICAO_REENTREGA,\n";
  // TO_CHAR makes this flag a text column, '0' when nothing is recorded, unlike REENTREGA, which
  // stays a number.
  s +=
      "       TO_CHAR(NVL(P.FATURAMENTO_ANTECIPADO, 0)) FATURAMENTO_ANTECIPADO,\n"
      "       C.CODIGO_CLIENTE, C.CGC, C.RAZAO_SOCIAL, C.NOME_FANTAZIA,";
  if (!transbordo) s += " C.HORARIO_RECEBIMENTO,";
  // The sector is the customer's even when the order has its own delivery place, and ORDEM is
  // looked up by the customer's sector and city. Some values appear under two names; each name
  // must stay distinct, because the callers wrap this list and select V.* from it.
  s +=
      "\n"
      "       C.SEQUENCIAL_REGIAO_VENDA, C.ID_SETOR_ENTREGA, C.ID_SETOR_ENTREGA CODIGO_SETOR_ENTREGA,\n"
      "       SE.DESCRICAO DESCRICAO_SETOR_ENTREGA, SE.DESCRICAO SETOR_ENTREGA, SEC.ORDEM,\n"
      "       SV.SEQUENCIAL_SETOR_VENDA, SV.NOME SETOR_VENDA, SV.REPRESENTANTE,\n"
      "       CASE WHEN LE.ID_LOCAL_ENTREGA IS NOT NULL THEN LE.ENDERECO || ' ' || LE.NUMERO\n"
      "            ELSE C.ENDERECO || ' ' || C.NUMERO END ENDERECO,\n";
  if (!transbordo) s += "       CASE WHEN LE.ID_LOCAL_ENTREGA IS NOT NULL THEN LE.BAIRRO ELSE C.BAIRRO END BAIRRO,\n";
  // LOCAL_ENTREGA is 0 rather than null when the order has no delivery place. CODIGO_CIDADE falls
  // back to the customer's city also when the delivery place exists but has no city code, and the
  // holiday count below uses the same expression.
  s +=
      "       CASE WHEN LE.ID_LOCAL_ENTREGA IS NOT NULL THEN NVL(CL.DESCRICAO || ' (' || CL.UF || ')', LE.CIDADE)\n"
      "            ELSE CC.DESCRICAO || ' (' || CC.UF || ')' END CIDADE,\n"
      "       NVL(LE.CODIGO_CIDADE, C.ID_CIDADE) CODIGO_CIDADE,\n"
      "       CASE WHEN LE.ID_LOCAL_ENTREGA IS NOT NULL THEN LE.ID_LOCAL_ENTREGA ELSE 0 END LOCAL_ENTREGA,\n"
      "       VARNO_VEN.VALOR_PEDIDO(P.SEQUENCIAL_PEDIDO) VALOR_TOTAL,\n"
      "       " + somaItens(kPesoBrutoItem, "PESO_BRUTO") + ",\n"
      "       " + somaItens(kVolumeItem, "TOTAL_VOLUME");
  // Each holiday's day and month are moved into the departure year and tested against the delivery
  // window. Leaving on 10/03/2024 with a maximum of 5 days, a holiday stored as 12/03/1990 becomes
  // 12/03/2024 and counts. A missing maximum leaves only the departure day. Rows are counted, so
  // one holiday stored for two years gives 2; read the column as zero or not zero. Statements
  // built this way need :data_saida bound.
  if (feriado)
    s += ",\n       (SELECT COUNT(*) FROM VARNO_VEN.FERIADO_CIDADE F\n"
         "         WHERE F.ID_CIDADE = NVL(LE.CODIGO_CIDADE, C.ID_CIDADE)\n"
         "           AND TO_DATE(TO_CHAR(F.DATA, 'DD/MM') || '/' || TO_CHAR(:data_saida, 'YYYY'), 'DD/MM/YYYY')\n"
         "               BETWEEN TRUNC(:data_saida) AND TRUNC(:data_saida) + NVL(PAR.DIAS_MAXIMO_ENTREGA, 0)) FERIADO_CIDADE";
  else
    s += ",\n       0 FERIADO_CIDADE";
  return s;
}

// Shared FROM and WHERE of the order lists, left open so that callers append their own AND
// conditions. Its text is also edited: Reentregas replaces everything before the first "  LEFT
// JOIN", and Carga inserts joins before the first " WHERE", so neither may appear earlier in the
// string. The left joins keep orders whose customer, city or sector is missing. A delivery place
// counts only when it belongs to the order's own customer.
const char* const kDePedido =
    "\n  FROM VARNO_VEN.PEDIDO P\n"
    "  LEFT JOIN VARNO_FIN.CLIENTE C ON C.CODIGO_CLIENTE = P.CODIGO_CLIENTE\n"
    "  LEFT JOIN VARNO_FIN.LOCAL_ENTREGA LE ON LE.ID_LOCAL_ENTREGA = P.SEQUENCIAL_LOCAL_ENTREGA\n"
    "       AND LE.CODIGO_CLIENTE = P.CODIGO_CLIENTE\n"
    "  LEFT JOIN VARNO_FIN.CIDADE CC ON CC.ID_CIDADE = C.ID_CIDADE\n"
    "  LEFT JOIN VARNO_FIN.CIDADE CL ON CL.ID_CIDADE = LE.CODIGO_CIDADE\n"
    "  LEFT JOIN VARNO_VEN.SETOR_ENTREGA SE ON SE.ID_SETOR_ENTREGA = C.ID_SETOR_ENTREGA\n"
    "  LEFT JOIN VARNO_VEN.SETOR_ENTREGA_CIDADE SEC ON SEC.ID_SETOR_ENTREGA = C.ID_SETOR_ENTREGA\n"
    "       AND SEC.ID_CIDADE = C.ID_CIDADE\n"
    "  LEFT JOIN VARNO_FIN.REGIAO_VENDA RV ON RV.SEQUENCIAL_REGIAO_VENDA = P.SEQUENCIAL_REGIAO_VENDA\n"
    "  LEFT JOIN VARNO_FIN.SETOR_VENDA SV ON SV.SEQUENCIAL_SETOR_VENDA = RV.SEQUENCIAL_SETOR_VENDA\n"
    "  LEFT JOIN VARNO_VEN.CATEGORIA_PEDIDO CP ON CP.SEQUENCIAL_CATEGORIA_PEDIDO = P.SEQUENCIAL_CATEGORIA_PEDIDO\n"
    "  LEFT JOIN VARNO_VEN.PARAMETROS PAR ON PAR.CODIGO_EMPRESA = P.CODIGO_EMPRESA\n"
    " WHERE P.CODIGO_EMPRESA = :CODIGO_EMPRESA\n"
    "   AND NVL(P.PEDIDO_PLATAFORMA, 0) = 0\n";

// Transfers only where the company lets them go on manifests.
const char* const kRegraCategoria = "   AND (NVL(CP.OPERACAO, ' ') <> 'T' OR NVL(PAR.PEDIDO_TROCA_ROMANEIO, 0) = 1)\n";
// EXISTS rather than a join, so an order with several items is not repeated.
const char* const kComItens =
    "   AND EXISTS (SELECT 1 FROM VARNO_VEN.ITEM_PEDIDO IT WHERE IT.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO)\n";
// Not pending: has items, reaches the agent's minimum for its species, registry not 'N'.
const char* const kNaoPendente =
    "   AND NOT (P.SITUACAO <> 'C' AND (NOT EXISTS (SELECT 1 FROM VARNO_VEN.ITEM_PEDIDO IT\n"
    "                                                WHERE IT.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO)\n"
    "        OR NVL(P.SITUACAO_SINTEGRA, ' ') = 'N'\n"
    "        OR EXISTS (SELECT 1 FROM VARNO_FIN.ESPECIE_COBRANCA_REPRES ER\n"
    "                    WHERE ER.CODIGO_REPRESENTANTE = P.CODIGO_REPRESENTANTE\n"
    "                      AND ER.ID_ESPECIE_COBRANCA = P.ID_ESPECIE_COBRANCA\n"
    "                      AND VARNO_VEN.VALOR_PEDIDO(P.SEQUENCIAL_PEDIDO) < NVL(ER.PEDIDO_MINIMO, 0))))\n";
// A scalar subquery, so it needs no join and can stand in any condition. CONFIG_VARNO must hold at
// most one row, or Oracle raises an error; with no row the comparison is unknown and the setting
// counts as off. Where it is on, several statements here accept orders without items.
const char* const kMetodoD =
    "(SELECT CV.CALCULO_FATURAMENTO FROM VARNO.CONFIG_VARNO CV) = 'METODO_D'";

// The first argument comes without its SELECT keyword, which is added here. Because the query is
// wrapped as V, a condition put at the FILTRO mark and the ORDER BY work on the column aliases,
// not on the inner tables. WHERE 1 = 1 lets such a condition begin with AND; left as it is, the
// mark is just a comment and filters nothing.
std::string envolve(const std::string& interno, const char* ordem) {
  return "SELECT /*PRG #4712*/ V.* FROM (\nSELECT " + interno + ") V\n WHERE 1 = 1\n /*FILTRO*/\n ORDER BY " + ordem;
}

}  // namespace

// The narrower of the two lists of available orders: no manifest at all, at least one item and not
// pending. Whatever it returns also meets the conditions of PedidoDisponivel, which drops the
// pending rule and admits two more kinds of order.
std::string PedidoDisponivelInicial(bool transbordo) {
  // The constant 0 fills the bulletin column, so that these rows have the same columns as those of
  // Reentregas, where it holds a real bulletin.
  return envolve(colunasPedido(true, transbordo) + ", 0 ID_BOLETIM_OCORRENCIA_DEV" + kDePedido +
                     "   AND P.SITUACAO = 'A'\n   AND P.SEQUENCIAL_ROMANEIO IS NULL\n" + kComItens + kRegraCategoria +
                     kNaoPendente,
                 "V.DATA_CHEGADA DESC, V.NUMERO_PEDIDO");
}

// Wider than PedidoDisponivelInicial: pending orders are listed too, as are orders sitting on
// their anticipated manifest and, under METODO_D, orders without items.
std::string PedidoDisponivel(bool transbordo) {
  // An order on manifest 40 whose anticipated manifest is also 40 is still offered; with a null
  // anticipated manifest the comparison is unknown and the order is left out. An order without
  // items must have no manifest at all, so the anticipated case does not extend to it.
  return envolve(colunasPedido(true, transbordo) + ", 0 ID_BOLETIM_OCORRENCIA_DEV" + kDePedido +
                     "   AND P.SITUACAO = 'A'\n"
                     "   AND (P.SEQUENCIAL_ROMANEIO IS NULL OR P.SEQUENCIAL_ROMANEIO = P.SEQUENCIAL_ROMANEIO_ANTECIPADO)\n" +
                     kRegraCategoria + "   AND (EXISTS (SELECT 1 FROM VARNO_VEN.ITEM_PEDIDO IT WHERE IT.SEQUENCIAL_PEDIDO = "
                     "P.SEQUENCIAL_PEDIDO)\n        OR (" + kMetodoD + " AND P.SEQUENCIAL_ROMANEIO IS NULL))\n",
                 "V.DATA_CHEGADA DESC, V.NUMERO_PEDIDO");
}

// Open orders already on some other manifest, which can still be moved because nothing of them has
// shipped. A single item with a shipped quantity above 0 removes the whole order.
std::string PedidoMontado(bool transbordo) {
  // A null :SEQUENCIAL_ROMANEIO makes the <> unknown and empties the list, so a number must be
  // bound even when the screen has no manifest yet. The item check of the other lists is not
  // repeated, since kNaoPendente already drops orders in status A that have no items. The normal
  // list is grouped by manifest, the transshipment one only puts the newest arrival first.
  return envolve(colunasPedido(true, transbordo) + ", 0 ID_BOLETIM_OCORRENCIA_DEV" + kDePedido +
                     "   AND P.SITUACAO = 'A'\n"
                     "   AND P.SEQUENCIAL_ROMANEIO IS NOT NULL AND P.SEQUENCIAL_ROMANEIO <> :SEQUENCIAL_ROMANEIO\n"
                     "   AND NOT EXISTS (SELECT 1 FROM VARNO_VEN.ITEM_PEDIDO IT WHERE IT.SEQUENCIAL_PEDIDO = "
                     "P.SEQUENCIAL_PEDIDO AND NVL(IT.QUANTIDADE_EXPEDIDO, 0) > 0)\n" +
                     kRegraCategoria + kNaoPendente,
                 transbordo ? "V.DATA_CHEGADA DESC" : "V.ROMANEIO, V.NUMERO_PEDIDO, V.DATA_CHEGADA DESC");
}

std::string Reentregas() {
  // One row per return bulletin of the order that no re-delivery took yet. The bulletins still
  // waiting are found first, among the company's few: the order, its customer and the pending
  // rule (which computes the order's value) come only for those, not for each of the company's
  // invoiced orders.
  std::string de = kDePedido;
  // The shared text loses only its first line, FROM PEDIDO P. The bulletin subquery takes that
  // place and brings the order in under the same alias P, so the remaining joins and the WHERE
  // work unchanged. :CODIGO_EMPRESA now occurs twice and must carry the same value in both places.
  de.replace(0, de.find("  LEFT JOIN"),
             "\n  FROM (SELECT B.ID_BOLETIM_OCORRENCIA_DEV, B.SEQUENCIAL_PEDIDO, B.CODIGO_EMPRESA\n"
             "          FROM VARNO_VEN.BOLETIM_OCORRENCIA_DEV B\n"
             "         WHERE B.CODIGO_EMPRESA = :CODIGO_EMPRESA AND B.OPERACAO = 'R'\n"
             "           AND NOT EXISTS (SELECT 1 FROM VARNO_VEN.CONTROLE_PEDIDO_ENTREGAS CE\n"
             "                            WHERE CE.SEQUENCIAL_PEDIDO = B.SEQUENCIAL_PEDIDO\n"
             "                              AND CE.ID_BOLETIM_OCORRENCIA_DEV = B.ID_BOLETIM_OCORRENCIA_DEV)) B\n"
             "  JOIN VARNO_VEN.PEDIDO P ON P.SEQUENCIAL_PEDIDO = B.SEQUENCIAL_PEDIDO\n"
             "       AND P.CODIGO_EMPRESA = B.CODIGO_EMPRESA\n");
  // An order with two waiting bulletins gives two rows, told apart by ID_BOLETIM_OCORRENCIA_DEV.
  // The manifest test keeps an order from going out again on the manifest it came from: one on
  // manifest 80 with no previous manifest is hidden from 80 but shown to 81.
  return envolve(colunasPedido(true) + ", B.ID_BOLETIM_OCORRENCIA_DEV" + de +
                     "   AND P.SITUACAO = 'F'\n   AND P.SEQUENCIAL_ROMANEIO IS NOT NULL\n" + kComItens +
                     "   AND NVL(P.SEQUENCIAL_ROMANEIO_ANTERIOR, P.SEQUENCIAL_ROMANEIO) <> :SEQUENCIAL_ROMANEIO\n" +
                     kRegraCategoria + kNaoPendente,
                 "V.DATA_CHEGADA DESC, V.NUMERO_PEDIDO");
}

// One row per customer sector and city, with the figures the assembly screen compares before
// adding the whole row. The conditions on the orders must stay the same as in PedidosSetorCidade,
// or the count shown would differ from the orders taken. Neither statement asks for items, so an
// order without them is counted with value 0 and weight 0.
std::string PedidoSetor() {
  // Discounts are applied one after another and rounded per item: 10 units at 20.00 with 10% on
  // the item and 5% promotional give 200 * 0.90 * 0.95 = 171.00. For a boxed product, the weight
  // comes from the heaviest product of the same material with box quantity 1: 25 units in boxes of
  // 10 at weight 12 give 2 * 12 + 5 * 12 / 10 = 30. Without such a product the weight is 0. Three
  // orders from two customers show QUANTIDADE 3 and TOTAL_ENTREGAS 2.
  return "SELECT /*PRG #4712*/ S.ID_SETOR_ENTREGA, S.ID_CIDADE, SE.DESCRICAO NOME_SETOR, SEC.ORDEM,\n"
         "       CI.CODIGO CODIGO_CIDADE, CI.DESCRICAO NOME_CIDADE, S.TOTAL_ENTREGAS, S.QUANTIDADE, S.VALOR_TOTAL,\n"
         "       S.PESO\n"
         "  FROM (SELECT C.ID_SETOR_ENTREGA, C.ID_CIDADE, COUNT(DISTINCT P.CODIGO_CLIENTE) TOTAL_ENTREGAS,\n"
         "               COUNT(DISTINCT P.SEQUENCIAL_PEDIDO) QUANTIDADE,\n"
         "               NVL(SUM((SELECT SUM(ROUND(I.QUANTIDADE * I.VALOR_UNITARIO * (1 - NVL(I.DESCONTO, 0) / 100)\n"
         "                           * (1 - NVL(P.DESCONTO_PROMOCIONAL, 0) / 100) * (1 - NVL(P.DESCONTO_CONCEDIDO, 0) / 100)\n"
         "                           * (1 - NVL(P.DESCONTO_ESPECIAL, 0) / 100), 2))\n"
         "                          FROM VARNO_VEN.ITEM_PEDIDO I WHERE I.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO)), 0) VALOR_TOTAL,\n"
         "               NVL(SUM((SELECT SUM(CASE WHEN NVL(PR.QUANTIDADE_CAIXA, 1) = 1 THEN I.QUANTIDADE * NVL(PR.PESO_BRUTO, 0)\n"
         "                                        ELSE TRUNC(I.QUANTIDADE / PR.QUANTIDADE_CAIXA) * NVL(U.PESO_BRUTO, 0)\n"
         "                                             + MOD(I.QUANTIDADE, PR.QUANTIDADE_CAIXA) * NVL(U.PESO_BRUTO, 0)\n"
         "                                               / PR.QUANTIDADE_CAIXA END)\n"
         "                          FROM VARNO_VEN.ITEM_PEDIDO I\n"
         "                          JOIN VARNO_VEN.PRODUTO PR ON PR.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO\n"
         "                          LEFT JOIN (SELECT CODIGO_MATERIAL, MAX(PESO_BRUTO) PESO_BRUTO FROM VARNO_VEN.PRODUTO\n"
         "                                      WHERE QUANTIDADE_CAIXA = 1 GROUP BY CODIGO_MATERIAL) U\n"
         "                            ON U.CODIGO_MATERIAL = PR.CODIGO_MATERIAL\n"
         "                         WHERE I.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO AND I.QUANTIDADE > 0)), 0) PESO\n"
         "          FROM VARNO_VEN.PEDIDO P\n"
         "          JOIN VARNO_FIN.CLIENTE C ON C.CODIGO_CLIENTE = P.CODIGO_CLIENTE\n"
         "          LEFT JOIN VARNO_VEN.CATEGORIA_PEDIDO CP ON CP.SEQUENCIAL_CATEGORIA_PEDIDO = P.SEQUENCIAL_CATEGORIA_PEDIDO\n"
         "          LEFT JOIN VARNO_VEN.PARAMETROS PAR ON PAR.CODIGO_EMPRESA = P.CODIGO_EMPRESA\n"
         "         WHERE P.CODIGO_EMPRESA = :CODIGO_EMPRESA\n"
         "           AND NVL(P.PEDIDO_PLATAFORMA, 0) = 0\n"
         "           AND P.SEQUENCIAL_ROMANEIO IS NULL\n"
         "           AND P.SITUACAO IN ('A', 'F')\n"
         "           AND (P.DATA_ENTREGA IS NULL OR TRUNC(P.DATA_ENTREGA) <= TRUNC(SYSDATE))\n" +
         std::string(kRegraCategoria) +
         "         GROUP BY C.ID_SETOR_ENTREGA, C.ID_CIDADE) S\n"
         "  LEFT JOIN VARNO_VEN.SETOR_ENTREGA SE ON SE.ID_SETOR_ENTREGA = S.ID_SETOR_ENTREGA\n"
         "  LEFT JOIN VARNO_VEN.SETOR_ENTREGA_CIDADE SEC ON SEC.ID_SETOR_ENTREGA = S.ID_SETOR_ENTREGA\n"
         "       AND SEC.ID_CIDADE = S.ID_CIDADE\n"
         "  LEFT JOIN VARNO_FIN.CIDADE CI ON CI.ID_CIDADE = S.ID_CIDADE\n"
         " ORDER BY SE.DESCRICAO, SEC.ORDEM, CI.DESCRICAO";
}

// What is on a manifest, from two sources: its own orders, and invoiced orders brought back by a
// delivery control row in status P whose bulletin has operation R. The second source fills the
// bulletin column with the real number, the first with 0.
std::string Carga() {
  // The three order discounts are added up before being applied, not chained as in PedidoSetor:
  // 1000 with 10% and 5% gives 850, where chaining would give 855. The text starts with a comma
  // because it is appended to a column list.
  const std::string valorFaturar =
      ", VARNO_VEN.VALOR_PEDIDO_FATURAR(P.SEQUENCIAL_PEDIDO) * (1 - NVL(P.DESCONTO_PROMOCIONAL, 0) / 100\n"
      "         - NVL(P.DESCONTO_CONCEDIDO, 0) / 100 - NVL(P.DESCONTO_ESPECIAL, 0) / 100) VALOR_TOTAL_FATURAR";
  const std::string metodoD = std::string(kMetodoD);
  // UNION ALL matches columns by position, so both halves must be built from the same
  // colunasPedido call and the same extra columns in the same order. The replace with length 0
  // inserts the joins just before WHERE, where the alias P is already known. In the ORDER BY, one
  // CASE is null for every row and so has no effect: a null or 0 bind sorts by loading order
  // ascending, anything else descending.
  return "SELECT /*PRG #4712*/ V.* FROM (\n"
         "SELECT " + colunasPedido(true) + ", 0 ID_BOLETIM_OCORRENCIA_DEV" + valorFaturar + kDePedido +
         "   AND P.SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO\n"
         "   AND (P.SITUACAO = 'A' OR (P.SITUACAO = 'F' AND " + metodoD + "\n"
         "        AND NOT EXISTS (SELECT 1 FROM VARNO_VEN.ITEM_PEDIDO IT WHERE IT.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO)))\n"
         "UNION ALL\n"
         "SELECT " + colunasPedido(true) + ", CE.ID_BOLETIM_OCORRENCIA_DEV" + valorFaturar +
         std::string(kDePedido).replace(std::string(kDePedido).find(" WHERE"), 0,
                                        "  JOIN VARNO_VEN.CONTROLE_PEDIDO_ENTREGAS CE ON CE.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO\n"
                                        "       AND CE.SEQUENCIAL_ROMANEIO_REENTREGA = P.SEQUENCIAL_ROMANEIO\n"
                                        "       AND CE.SITUACAO = 'P'\n"
                                        "  JOIN VARNO_VEN.BOLETIM_OCORRENCIA_DEV BO\n"
                                        "    ON BO.ID_BOLETIM_OCORRENCIA_DEV = CE.ID_BOLETIM_OCORRENCIA_DEV\n"
                                        "       AND BO.OPERACAO = 'R'\n") +
         "   AND P.SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO\n"
         "   AND P.SITUACAO = 'F'\n"
         ") V\n"
         " ORDER BY CASE WHEN NVL(:ordem_carregamento_romaneio, 0) = 0 THEN V.ORDEM_CARREGAMENTO END ASC,\n"
         "          CASE WHEN NVL(:ordem_carregamento_romaneio, 0) <> 0 THEN V.ORDEM_CARREGAMENTO END DESC,\n"
         "          V.NUMERO_PEDIDO";
}

// The transshipment form of Carga, without the re-delivery half. Its columns have no loading
// order, so the rows go by order number and no sort direction is bound.
std::string CargaTransbordo() {
  const std::string valorFaturar =
      ", VARNO_VEN.VALOR_PEDIDO_FATURAR(P.SEQUENCIAL_PEDIDO) * (1 - NVL(P.DESCONTO_PROMOCIONAL, 0) / 100\n"
      "         - NVL(P.DESCONTO_CONCEDIDO, 0) / 100 - NVL(P.DESCONTO_ESPECIAL, 0) / 100) VALOR_TOTAL_FATURAR";
  return "SELECT /*PRG #4712*/ V.* FROM (\n"
         "SELECT " + colunasPedido(true, true) + ", 0 ID_BOLETIM_OCORRENCIA_DEV" + valorFaturar + kDePedido +
         "   AND P.SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO\n"
         "   AND (P.SITUACAO = 'A' OR (P.SITUACAO = 'F' AND " + std::string(kMetodoD) + "\n"
         "        AND NOT EXISTS (SELECT 1 FROM VARNO_VEN.ITEM_PEDIDO IT WHERE IT.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO)))\n"
         ") V\n ORDER BY V.NUMERO_PEDIDO";
}

namespace {

// The select shared by PedidoRomaneio and the loading order report. It has no ORDER BY, and each
// caller wraps it as X and adds its own. Unlike the lists built on kDePedido, it finds orders by
// manifest and status alone, so no company is bound. Receiving hours are included only on request.
std::string pedidoRomaneioInterno(bool horario) {
  // ORDEM_CARREGAMENTO is the place to use, ORDEM_GRAVADA the one stored: an order with 0 stored
  // and a customer whose delivery sequence is 7 shows 7 and 0. Code that needs to know whether a
  // place was really set must read the second. ROMANEIO is the order's previous manifest, null if
  // there was none, while NUMERO_ROMANEIO is the one it is on now.
  return std::string(
             "SELECT CASE WHEN NVL(P.ORDEM_CARREGAMENTO, 0) = 0 THEN C.SEQUENCIA_ENTREGA ELSE P.ORDEM_CARREGAMENTO END\n"
             "         ORDEM_CARREGAMENTO,\n"
             "       RA.SEQUENCIAL_ROMANEIO ROMANEIO, NVL(P.ORDEM_CARREGAMENTO, 0) ORDEM_GRAVADA,\n"
             "       P.NUMERO_PEDIDO, P.DATA_CHEGADA, P.SEQUENCIAL_PEDIDO, P.DATA_ENTREGA PREFERENCIA_FATURAMENTO,\n"
             "       P.CODIGO_REPRESENTANTE, P.SEQUENCIAL_CATEGORIA_PEDIDO,\n"
             "       C.CODIGO_CLIENTE, C.CGC, C.RAZAO_SOCIAL, C.NOME_FANTAZIA, C.SEQUENCIAL_REGIAO_VENDA,\n"
             "       C.ID_SETOR_ENTREGA, C.ID_CIDADE CODIGO_CIDADE,") +
         (horario ? " C.HORARIO_RECEBIMENTO," : "") +
         "\n"
         "       CASE WHEN LE.ID_LOCAL_ENTREGA IS NOT NULL THEN LE.BAIRRO ELSE C.BAIRRO END BAIRRO,\n"
         "       CASE WHEN LE.ID_LOCAL_ENTREGA IS NOT NULL THEN LE.ENDERECO || ' ' || LE.NUMERO\n"
         "            ELSE C.ENDERECO || ' ' || C.NUMERO END ENDERECO,\n"
         "       CASE WHEN LE.ID_LOCAL_ENTREGA IS NOT NULL THEN NVL(CL.DESCRICAO || ' (' || CL.UF || ')', LE.CIDADE)\n"
         "            ELSE CC.DESCRICAO || ' (' || CC.UF || ')' END CIDADE,\n"
         "       SE.DESCRICAO DESCRICAO_SETOR_ENTREGA,\n"
         "       VARNO_VEN.VALOR_PEDIDO(P.SEQUENCIAL_PEDIDO) * (1 - NVL(P.DESCONTO_PROMOCIONAL, 0) / 100\n"
         "         - NVL(P.DESCONTO_CONCEDIDO, 0) / 100 - NVL(P.DESCONTO_ESPECIAL, 0) / 100) VALOR_TOTAL,\n"
         "       VARNO_VEN.VALOR_PEDIDO_FATURAR(P.SEQUENCIAL_PEDIDO) * (1 - NVL(P.DESCONTO_PROMOCIONAL, 0) / 100\n"
         "         - NVL(P.DESCONTO_CONCEDIDO, 0) / 100 - NVL(P.DESCONTO_ESPECIAL, 0) / 100) VALOR_TOTAL_FATURAR,\n"
         "       " + somaItens(kPesoBrutoItem, "PESO_BRUTO") + ",\n"
         "       P.SEQUENCIAL_ROMANEIO NUMERO_ROMANEIO\n"
         "  FROM VARNO_VEN.PEDIDO P\n"
         "  LEFT JOIN VARNO_FIN.CLIENTE C ON C.CODIGO_CLIENTE = P.CODIGO_CLIENTE\n"
         "  LEFT JOIN VARNO_VEN.ROMANEIO RA ON RA.SEQUENCIAL_ROMANEIO = P.SEQUENCIAL_ROMANEIO_ANTERIOR\n"
         "  LEFT JOIN VARNO_FIN.LOCAL_ENTREGA LE ON LE.ID_LOCAL_ENTREGA = P.SEQUENCIAL_LOCAL_ENTREGA\n"
         "  LEFT JOIN VARNO_FIN.CIDADE CC ON CC.ID_CIDADE = C.ID_CIDADE\n"
         "  LEFT JOIN VARNO_FIN.CIDADE CL ON CL.ID_CIDADE = LE.CODIGO_CIDADE\n"
         "  LEFT JOIN VARNO_VEN.SETOR_ENTREGA SE ON SE.ID_SETOR_ENTREGA = C.ID_SETOR_ENTREGA\n"
         " WHERE P.SITUACAO = 'A'\n"
         "   AND P.SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO\n";
}

}  // namespace

std::string PedidoRomaneio() {
  // Sorting uses the effective loading order, so orders with no stored place fall in by their
  // customer's delivery sequence. When that is null too, Oracle puts them last in ascending order
  // and first in descending. The order number settles ties.
  return "SELECT X.* FROM (\n" + pedidoRomaneioInterno(true) +
         ") X\n ORDER BY CASE WHEN NVL(:ORDEM_CARREGAMENTO_ROMANEIO, 0) = 0 THEN X.ORDEM_CARREGAMENTO END ASC,\n"
         "          CASE WHEN NVL(:ORDEM_CARREGAMENTO_ROMANEIO, 0) <> 0 THEN X.ORDEM_CARREGAMENTO END DESC,\n"
         "          X.NUMERO_PEDIDO";
}

// As returned, the statement has no active sort, because each candidate ORDER BY sits inside an
// SQL comment between two copies of its mark. Only one may be opened at a time, since each brings
// its own ORDER BY and two would be invalid SQL.
std::string RelatorioOrdemCarregamento() {
  std::string s = "SELECT X.* FROM (\n" + pedidoRomaneioInterno(false) + ") X\n";
  // Each pair is a mark and the column it sorts by. The column must be an alias produced by
  // pedidoRomaneioInterno, because the sort applies to X; a column renamed there must be renamed
  // here as well.
  const std::pair<const char*, const char*> trechos[] = {
      {"P_ORDER_CARREGAMENTO", "ORDEM_CARREGAMENTO"}, {"P_ORDER_PEDIDO", "NUMERO_PEDIDO"},
      {"P_ORDER_CLIENTE", "CODIGO_CLIENTE"},          {"P_ORDER_FANTAZIA", "NOME_FANTAZIA"},
      {"P_ORDER_RAZAO", "RAZAO_SOCIAL"},              {"P_ORDER_ENTREGA", "DESCRICAO_SETOR_ENTREGA"},
      {"P_ORDER_ENDERECO", "ENDERECO"},               {"P_ORDER_BAIRRO", "BAIRRO"},
      {"P_ORDER_PESO", "PESO_BRUTO"},                 {"P_ORDER_CIDADE", "CIDADE"},
      {"P_ORDER_VALOR_TOTAL", "VALOR_TOTAL"},         {"P_ORDER_VALOR_FATURAR", "VALOR_TOTAL_FATURAR"}};
  for (const auto& [nome, campo] : trechos)
    s += std::string("/*") + nome + "(R) ORDER BY X." + campo + " ASC " + nome + "(R)*/\n";
  return s;
}

// The cut is what was ordered minus what will be billed, in quantity and in value. For 10 ordered,
// 8 to bill, a price of 5.00 and 10% discount, the billed value is 8 * 5 * 90 * 0.01 = 36.00 and
// the cut quantity 2. With no quantity to bill recorded, the whole item counts as cut.
std::string ItensPedido() {
  // The second half serves METODO_D orders without items: one line with the first 50 characters of
  // the note, quantity 1 and zero values. Its constants follow the column order of the first half,
  // so a column added above needs one below. CONFIG_VARNO is joined on 1 = 1 to bring its settings
  // to each item; a second row there would double the items. ORDER BY 1 sorts the combined result
  // by product code.
  return std::string(
             "SELECT I.CODIGO_PRODUTO, PR.DESCRICAO_FATURAMENTO DESCRICAO,\n"
             "       NVL(PR.CODIGO_UNIDADE_PESO, PR.CODIGO_UNIDADE_MEDIDA) CODIGO_UNIDADE_MEDIDA, I.QUANTIDADE,\n"
             "       ") + kValorItem + " VALOR_TOTAL, I.QUANTIDADE_FATURAR,\n"
         "       VARNO.ARREDONDA_PAR(I.QUANTIDADE_FATURAR * I.VALOR_UNITARIO * (100 - NVL(I.DESCONTO, 0)) * 0.01, 2)\n"
         "         VALOR_TOTAL_FATURAR,\n"
         "       I.QUANTIDADE - NVL(I.QUANTIDADE_FATURAR, 0) QUANTIDADE_CORTE,\n"
         "       " + kValorItem + "\n"
         "         - VARNO.ARREDONDA_PAR(NVL(I.QUANTIDADE_FATURAR, 0) * I.VALOR_UNITARIO * (100 - NVL(I.DESCONTO, 0))\n"
         "                               * 0.01, 2) VALOR_TOTAL_CORTE\n"
         "  FROM VARNO_VEN.ITEM_PEDIDO I\n"
         "  JOIN VARNO_VEN.PRODUTO PR ON PR.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO\n"
         "  JOIN VARNO_VEN.PEDIDO PI ON PI.SEQUENCIAL_PEDIDO = I.SEQUENCIAL_PEDIDO\n"
         "  LEFT JOIN VARNO_VEN.TABELA_PRECO TPI ON TPI.SEQUENCIAL_TABELA_PRECO = PI.SEQUENCIAL_TABELA_PRECO\n"
         "  LEFT JOIN VARNO.CONFIG_VARNO CFG ON 1 = 1\n"
         " WHERE I.SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO\n"
         "UNION ALL\n"
         "SELECT NULL, SUBSTR(P.OBSERVACAO, 1, 50), NULL, 1, 0, 1, 0, 0, 0\n"
         "  FROM VARNO_VEN.PEDIDO P\n"
         " WHERE P.SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO\n"
         "   AND (SELECT CV.CALCULO_FATURAMENTO FROM VARNO.CONFIG_VARNO CV) = 'METODO_D'\n"
         "   AND NOT EXISTS (SELECT 1 FROM VARNO_VEN.ITEM_PEDIDO I WHERE I.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO)\n"
         " ORDER BY 1";
}

// Gives the query that fills the choices of one filter criterion, as a CHAVE to filter by and a
// DESCRICAO to show. Position 9 exists only when setorVenda is true. For that case and for unknown
// positions the result is an empty string, so callers must test for it before running the query.
std::string ValoresCriterio(int posicao, bool setorVenda) {
  // The values that occur among the company's free open orders that may go on a manifest.
  const std::string pedidos =
      "  FROM VARNO_VEN.PEDIDO P JOIN VARNO_FIN.CLIENTE C ON C.CODIGO_CLIENTE = P.CODIGO_CLIENTE\n"
      "  LEFT JOIN VARNO_VEN.CATEGORIA_PEDIDO CP ON CP.SEQUENCIAL_CATEGORIA_PEDIDO = P.SEQUENCIAL_CATEGORIA_PEDIDO\n"
      "  LEFT JOIN VARNO_VEN.PARAMETROS PAR ON PAR.CODIGO_EMPRESA = P.CODIGO_EMPRESA\n"
      " WHERE P.CODIGO_EMPRESA = :CODIGO_EMPRESA AND P.SITUACAO = 'A' AND P.SEQUENCIAL_ROMANEIO IS NULL\n"
      "   AND (NVL(CP.OPERACAO, ' ') <> 'T' OR NVL(PAR.PEDIDO_TROCA_ROMANEIO, 0) = 1)\n"
      "   AND (EXISTS (SELECT 1 FROM VARNO_VEN.ITEM_PEDIDO I WHERE I.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO)\n"
      "        OR (SELECT CV.CALCULO_FATURAMENTO FROM VARNO.CONFIG_VARNO CV) = 'METODO_D')\n";
  // The shared text begins at FROM and ends in an open WHERE, so it can finish a SELECT directly
  // or sit inside an IN subquery, and more AND conditions may follow it.
  switch (posicao) {
    // The region here is the customer's, whereas position 9 reaches the sales sector through the
    // region stored on the order, as kDePedido does.
    case 0:
      return "SELECT DISTINCT RV.SEQUENCIAL_REGIAO_VENDA CHAVE, RV.DESCRICAO FROM VARNO_FIN.REGIAO_VENDA RV\n"
             " WHERE RV.SEQUENCIAL_REGIAO_VENDA IN (SELECT C.SEQUENCIAL_REGIAO_VENDA\n" + pedidos + ")\n ORDER BY 2";
    // The extra RAZAO_SOCIAL column is there for the sort: with SELECT DISTINCT, Oracle accepts in
    // ORDER BY only expressions that are also selected. Positions 3 and 5 repeat their plain name
    // for the same reason.
    case 1:
      return "SELECT DISTINCT R.CODIGO_REPRESENTANTE CHAVE, R.RAZAO_SOCIAL || ' (' || R.CODIGO_REPRESENTANTE || ')' "
             "DESCRICAO, R.RAZAO_SOCIAL\n  FROM VARNO_FIN.REPRESENTANTE R\n WHERE R.CODIGO_REPRESENTANTE IN "
             "(SELECT P.CODIGO_REPRESENTANTE\n" + pedidos + ")\n ORDER BY R.RAZAO_SOCIAL";
    case 2:
      return "SELECT P.SEQUENCIAL_PEDIDO CHAVE, P.NUMERO_PEDIDO DESCRICAO\n" + pedidos +
             "   AND NVL(P.SEQUENCIAL_ROMANEIO, 0) = 0\n ORDER BY P.NUMERO_PEDIDO";
    case 3:
      return "SELECT DISTINCT C.CODIGO_CLIENTE CHAVE, C.RAZAO_SOCIAL || ' (' || C.CGC || ')' DESCRICAO, C.RAZAO_SOCIAL\n" +
             pedidos + " ORDER BY C.RAZAO_SOCIAL";
    // The key is part of the DISTINCT, so two customers with the same trade name remain two
    // choices.
    case 4:
      return "SELECT DISTINCT C.CODIGO_CLIENTE CHAVE, C.NOME_FANTAZIA DESCRICAO\n" + pedidos + " ORDER BY 2";
    case 5:
      return "SELECT DISTINCT CI.CODIGO CHAVE, CI.DESCRICAO || ' (' || CI.UF || ')' DESCRICAO, CI.DESCRICAO\n"
             "  FROM VARNO_FIN.CIDADE CI\n WHERE CI.ID_CIDADE IN (SELECT C.ID_CIDADE\n" + pedidos +
             ")\n ORDER BY CI.DESCRICAO";
    // Transfer categories are never offered, even for a company whose parameters let transfers go
    // on manifests.
    case 6:
      return "SELECT DISTINCT CP.SEQUENCIAL_CATEGORIA_PEDIDO CHAVE, CP.DESCRICAO\n" + pedidos +
             "   AND NVL(CP.OPERACAO, ' ') <> 'T'\n ORDER BY 2";
    // TRUNC removes the time, so orders for the same day at different hours give one choice. The
    // month and day names follow the language of the database session.
    case 7:
      return "SELECT DISTINCT TRUNC(P.DATA_ENTREGA) CHAVE, TO_CHAR(P.DATA_ENTREGA, 'DD/MM/YYYY') || ' - ' || "
             "TO_CHAR(P.DATA_ENTREGA, 'MON') || ' - ' || TO_CHAR(P.DATA_ENTREGA, 'DAY') DESCRICAO\n" + pedidos +
             "   AND P.DATA_ENTREGA IS NOT NULL\n ORDER BY 1";
    // Customers without a sector add no choice, since a null matches nothing in the IN list.
    case 8:
      return "SELECT DISTINCT SE.ID_SETOR_ENTREGA CHAVE, SE.DESCRICAO\n  FROM VARNO_VEN.SETOR_ENTREGA SE\n"
             " WHERE SE.ID_SETOR_ENTREGA IN (SELECT C.ID_SETOR_ENTREGA\n" + pedidos + ")\n ORDER BY 2";
    case 9:
      if (!setorVenda) return {};
      return "SELECT DISTINCT SV.SEQUENCIAL_SETOR_VENDA CHAVE, SV.NOME DESCRICAO\n  FROM VARNO_FIN.SETOR_VENDA SV\n"
             " WHERE SV.SEQUENCIAL_SETOR_VENDA IN (SELECT RV.SEQUENCIAL_SETOR_VENDA FROM VARNO_FIN.REGIAO_VENDA RV\n"
             "  WHERE RV.SEQUENCIAL_REGIAO_VENDA IN (SELECT P.SEQUENCIAL_REGIAO_VENDA\n" + pedidos + "))\n ORDER BY 2";
    default:
      return {};
  }
}

// The orders behind one row of PedidoSetor, with the same conditions on company, status, manifest,
// delivery date and category. Both compare with the server's current day, so an order due tomorrow
// is absent from both today and enters both after midnight. Any change to one set of conditions
// belongs in the other.
std::string PedidosSetorCidade() {
  return "SELECT P.SEQUENCIAL_PEDIDO, P.CODIGO_CLIENTE FROM VARNO_VEN.PEDIDO P JOIN VARNO_FIN.CLIENTE C ON "
         "C.CODIGO_CLIENTE = P.CODIGO_CLIENTE\n"
         "  LEFT JOIN VARNO_VEN.CATEGORIA_PEDIDO CP ON CP.SEQUENCIAL_CATEGORIA_PEDIDO = P.SEQUENCIAL_CATEGORIA_PEDIDO\n"
         "  LEFT JOIN VARNO_VEN.PARAMETROS PAR ON PAR.CODIGO_EMPRESA = P.CODIGO_EMPRESA\n"
         " WHERE P.CODIGO_EMPRESA = :E AND P.SEQUENCIAL_ROMANEIO IS NULL AND P.SITUACAO IN ('A', 'F')\n"
         "   AND NVL(P.PEDIDO_PLATAFORMA, 0) = 0 AND C.ID_SETOR_ENTREGA = :S AND C.ID_CIDADE = :C\n"
         "   AND (P.DATA_ENTREGA IS NULL OR TRUNC(P.DATA_ENTREGA) <= TRUNC(SYSDATE))\n"
         "   AND (NVL(CP.OPERACAO, ' ') <> 'T' OR NVL(PAR.PEDIDO_TROCA_ROMANEIO, 0) = 1)\n"
         " ORDER BY P.NUMERO_PEDIDO";
}

// A returned row means the order has at least one item with a lot recorded; no row means it has
// none or is exempt. Outside transshipment an order flagged as re-delivery is exempt, so its lots
// do not count, while for a transshipment they do.
std::string PedidoExpedido(bool transbordo) {
  return std::string("SELECT P.NUMERO_PEDIDO FROM VARNO_VEN.PEDIDO P WHERE P.SEQUENCIAL_PEDIDO = :P ") +
         (transbordo ? "" : "AND NVL(P.REENTREGA, 0) = 0 ") +
         "AND EXISTS (SELECT 1 FROM VARNO_VEN.ITEM_PEDIDO I, VARNO_VEN.ITEM_PEDIDO_LOTE L WHERE I.SEQUENCIAL_PEDIDO = "
         "P.SEQUENCIAL_PEDIDO AND L.SEQUENCIAL_ITEM_PEDIDO = I.SEQUENCIAL_ITEM_PEDIDO)";
}

// The city list is placed in the statement as text, not bound, so it must be a comma-separated
// list of codes with at least one entry; an empty one leaves IN () and the statement fails.
std::string FeriadosCidades(const std::string& cidades) {
  // DISTINCT merges a holiday stored for several years, since all its dates become the same day of
  // the current year: 12/03/2020 and 12/03/2021 give one line. If the company has no parameters
  // row or no maximum of days, the window is the departure day alone.
  return "SELECT DISTINCT TO_DATE(TO_CHAR(F.DATA, 'DD/MM') || '/' || TO_CHAR(SYSDATE, 'YYYY'), 'DD/MM/YYYY') DATA,\n"
         "       CI.DESCRICAO CIDADE, F.DESCRICAO FERIADO\n"
         "  FROM VARNO_VEN.FERIADO_CIDADE F LEFT JOIN VARNO_FIN.CIDADE CI ON CI.CODIGO = F.ID_CIDADE\n"
         " WHERE F.ID_CIDADE IN (" + cidades + ")\n"
         "   AND TO_DATE(TO_CHAR(F.DATA, 'DD/MM') || '/' || TO_CHAR(SYSDATE, 'YYYY'), 'DD/MM/YYYY')\n"
         "       BETWEEN TRUNC(:DATA_SAIDA) AND TRUNC(:DATA_SAIDA) + NVL((SELECT DIAS_MAXIMO_ENTREGA FROM\n"
         "       VARNO_VEN.PARAMETROS WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA), 0)\n"
         " ORDER BY 1, 2, 3";
}

}  // namespace varno::manifests::sql
