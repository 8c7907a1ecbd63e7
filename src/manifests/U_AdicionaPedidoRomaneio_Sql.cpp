/*
 * Builds Oracle SQL text and runs none of it: callers take a string, bind its named parameters and
 * execute it. Flags choose between the order-entry and loading variants, and they change the
 * columns, the filters and also the set of binds, so a caller must bind according to the flags it
 * passed. The two large listings complement each other: one shows orders whose SEQUENCIAL_ROMANEIO
 * is null, the other those already carrying a given manifest number. The shorter texts create a
 * manifest, weigh selected orders and renumber or search manifests around those listings.
 */
#include "manifests/U_AdicionaPedidoRomaneio_Sql.h"

namespace varno::manifests::adiciona_sql {

namespace {

// Order value: the sum of its item values, as every screen shows it.
std::string valorPedido(bool, const std::string& tabela) {
  // The flag is ignored, so both variants price an order alike. tabela must be the alias PEDIDO
  // has in the surrounding query, "PEDIDO" in one listing and "P" in the other.
  return "VARNO_VEN.VALOR_PEDIDO(" + tabela + ".SEQUENCIAL_PEDIDO)";
}

}  // namespace

// The order query is wrapped as Y because the last filter compares computed columns, and Oracle
// does not accept a select alias in the WHERE of the same query level.
std::string pedidos(bool regiao, bool filtroData, bool carregamento) {
  const std::string tag = carregamento ? "/*PRG# 6544*/" : "/*PRG# 0231*/";
  // Address columns prefer the delivery place and fall back to the client's own data. The
  // PEDIDO_MINIMO subquery must find at most one row per order, otherwise Oracle rejects the whole
  // query; no row counts as a minimum of 0.
  std::string s = "SELECT Y.* FROM (\nSELECT " + tag +
                  " PEDIDO.SEQUENCIAL_PEDIDO, PEDIDO.NUMERO_PEDIDO, PEDIDO.CODIGO_EMPRESA,\n"
                  "       PEDIDO.DATA_EMISSAO, PEDIDO.DATA_ENTREGA, PEDIDO.DATA_EMBARQUE, PEDIDO.SITUACAO,\n"
                  "       PEDIDO.CODIGO_CLIENTE, PEDIDO.SEQUENCIAL_REGIAO_VENDA, PEDIDO.CODIGO_MODALIDADE_FRETE,\n"
                  "       PEDIDO.SEQUENCIAL_CATEGORIA_PEDIDO, PEDIDO.SEQUENCIAL_LOCAL_ENTREGA, PEDIDO.CODIGO_REPRESENTANTE,\n"
                  "       C.NOME_FANTAZIA FANTASIA, C.RAZAO_SOCIAL RAZAO_SOCIAL_CLIENTE,\n"
                  "       NVL(LE.CEP, C.CEP) CEP, NVL(LE.CIDADE, CI.DESCRICAO) CIDADE, NVL(CI.UF, C.UF) UF,\n"
                  "       NVL(LE.BAIRRO, C.BAIRRO) BAIRRO,\n"
                  "       " + valorPedido(carregamento, "PEDIDO") + " VALOR_TOTAL,\n"
                  "       NVL((SELECT ECR.PEDIDO_MINIMO FROM VARNO_FIN.ESPECIE_COBRANCA_REPRES ECR\n"
                  "             WHERE ECR.CODIGO_REPRESENTANTE = PEDIDO.CODIGO_REPRESENTANTE\n"
                  "               AND ECR.ID_ESPECIE_COBRANCA = PEDIDO.ID_ESPECIE_COBRANCA), 0) PEDIDO_MINIMO,\n"
                  "       (SELECT COUNT(*) FROM VARNO_FIN.ESPECIE_COBRANCA_CLIENTE ECC\n"
                  "         WHERE ECC.CODIGO_CLIENTE = PEDIDO.CODIGO_CLIENTE) QTDE_ESPECIE_CLIENTE,\n"
                  "       RP.COMPOSICAO,\n";
  // The loading variant lacks DESCRICAO_COMPOSICAO, so code shared by both forms cannot count on
  // that field.
  if (!carregamento)
    s += "       DECODE(RP.COMPOSICAO, 'S', 'Padrão', 'O', 'Sobre Preço', 'R', 'Repasse', 'M', 'Margem') "
         "DESCRICAO_COMPOSICAO,\n";
  // QTDE_MARCHANT counts, for each listed order, the orders without a manifest from the same
  // company and issue day whose representative has COMPOSICAO 'R'. The branches below narrow that
  // group further and must stay inside this still open parenthesis.
  s += "       (SELECT COUNT(*) FROM VARNO_VEN.PEDIDO PM, VARNO_FIN.REPRESENTANTE RM\n"
       "         WHERE PM.CODIGO_EMPRESA = PEDIDO.CODIGO_EMPRESA\n"
       "           AND PM.SEQUENCIAL_ROMANEIO IS NULL\n"
       "           AND PM.SITUACAO NOT IN ('C', 'R', 'E')\n"
       "           AND TRUNC(PM.DATA_EMISSAO) = TRUNC(PEDIDO.DATA_EMISSAO)\n"
       "           AND RM.CODIGO_REPRESENTANTE = PM.CODIGO_REPRESENTANTE\n"
       "           AND RM.COMPOSICAO = 'R'\n";
  if (regiao) {
    // NVL on both sides lets orders without a region match each other; a plain comparison of two
    // nulls would match nothing.
    s += "           AND NVL(PM.SEQUENCIAL_REGIAO_VENDA, 0) = NVL(PEDIDO.SEQUENCIAL_REGIAO_VENDA, 0)\n";
    // The 1900 date stands in for a missing delivery date on both sides, so undated orders form
    // one group. The loading variant groups without regard to delivery date.
    if (!carregamento)
      s += "           AND NVL(TRUNC(PM.DATA_ENTREGA), TO_DATE('01/01/1900', 'DD/MM/YYYY')) = "
           "NVL(TRUNC(PEDIDO.DATA_ENTREGA), TO_DATE('01/01/1900', 'DD/MM/YYYY'))\n";
  } else {
    s += "           AND NVL(PM.ID_EQUIPE_VENDA, 0) = NVL(PEDIDO.ID_EQUIPE_VENDA, 0)\n";
  }
  s += "       ) QTDE_MARCHANT,\n"
       "       DECODE(PEDIDO.TIPO_FRETE, 'C', 'CIF', 'F', 'FOB') FRETE,\n"
       "       SUBSTR(VARNO_FIN.PKG_CLIENTE.RETORNA_LOCAL_ENTREGA(PEDIDO.CODIGO_CLIENTE, PEDIDO.SEQUENCIAL_LOCAL_ENTREGA), 1, 200) LOCAL_ENTREGA,\n"
       "       NVL(VARNO_VEN.CALCULA_PESO_ITENS_PEDIDO(PEDIDO.SEQUENCIAL_PEDIDO), 0) PESO_TOTAL_PEDIDO\n"
       "  FROM VARNO_VEN.PEDIDO PEDIDO\n"
       "  JOIN VARNO_FIN.CLIENTE C ON C.CODIGO_CLIENTE = PEDIDO.CODIGO_CLIENTE\n"
       "  LEFT JOIN VARNO_FIN.CIDADE CI ON CI.ID_CIDADE = C.ID_CIDADE\n"
       "  LEFT JOIN VARNO_FIN.LOCAL_ENTREGA LE ON LE.ID_LOCAL_ENTREGA = PEDIDO.SEQUENCIAL_LOCAL_ENTREGA\n"
       "  LEFT JOIN VARNO_FIN.REPRESENTANTE RP ON RP.CODIGO_REPRESENTANTE = PEDIDO.CODIGO_REPRESENTANTE\n";
  // EV is needed by the team filter further down, and only there. The outer join keeps orders
  // without a team in the list when that filter is off.
  if (!regiao) s += "  LEFT JOIN VARNO_VEN.EQUIPE_VENDA EV ON EV.ID_EQUIPE_VENDA = PEDIDO.ID_EQUIPE_VENDA\n";
  s += " WHERE PEDIDO.CODIGO_EMPRESA = :CODIGO_EMPRESA\n"
       "   AND PEDIDO.SEQUENCIAL_ROMANEIO IS NULL\n";
  if (carregamento) {
    // Loading also accepts situations 'R' and 'E', does not require FECHADO and has no user
    // filter. Its issue-date range is mandatory, so :DATA and :DATA_FINAL must be bound in every
    // loading query.
    s += "   AND PEDIDO.SITUACAO <> 'C'\n"
         "   AND TRUNC(PEDIDO.DATA_EMISSAO) BETWEEN :DATA AND :DATA_FINAL\n";
  } else {
    // :VISUALIZA_PEDIDOS_USUARIO at 0 shows orders typed by anyone; another value limits them to
    // the database session user.
    s += "   AND PEDIDO.SITUACAO NOT IN ('C', 'R', 'E')\n"
         "   AND PEDIDO.FECHADO = 1\n"
         "   AND (:VISUALIZA_PEDIDOS_USUARIO = 0 OR PEDIDO.USUARIO_DIGITACAO = USER)\n";
    // Only the second form has :FILTRAR_DATA, where 0 switches the issue-date range off. Binding
    // that name with filtroData set would refer to a parameter the text does not contain.
    if (filtroData)
      s += "   AND TRUNC(PEDIDO.DATA_EMISSAO) BETWEEN :DATA AND :DATA_FINAL\n";
    else
      s += "   AND (:FILTRAR_DATA = 0 OR TRUNC(PEDIDO.DATA_EMISSAO) BETWEEN :DATA AND :DATA_FINAL)\n";
  }
  // The 'X' keeps orders with a null SITUACAO_SINTEGRA: null NOT IN ('N', 'B') is unknown in SQL
  // and would drop them. Orders without items are left out as well.
  s += "   AND NVL(PEDIDO.SITUACAO_SINTEGRA, 'X') NOT IN ('N', 'B')\n"
       "   AND EXISTS (SELECT 1 FROM VARNO_VEN.ITEM_PEDIDO IE WHERE IE.SEQUENCIAL_PEDIDO = PEDIDO.SEQUENCIAL_PEDIDO)\n";
  // This applies to the loading variant too. An order without a delivery date fails the BETWEEN
  // and disappears while the filter is on.
  if (filtroData)
    s += "   AND TRUNC(PEDIDO.DATA_ENTREGA) BETWEEN :DATA_INICIAL_FILTRO AND :DATA_FINAL_FILTRO\n";
  // Zero means no restriction in both branches, but the region is bound as a number and the team
  // code as text, hence '0' in quotes.
  if (regiao)
    s += "   AND (:SEQUENCIAL_REGIAO_VENDA = 0 OR PEDIDO.SEQUENCIAL_REGIAO_VENDA = :SEQUENCIAL_REGIAO_VENDA)\n";
  else
    s += "   AND (:CODIGO_EQUIPE_VENDA = '0' OR TO_CHAR(EV.CODIGO_EQUIPE_VENDA) = :CODIGO_EQUIPE_VENDA)\n";
  // A marker for extra conditions, sitting where an AND clause fits; left alone it is just an SQL
  // comment.
  if (!carregamento && !filtroData) s += "   /*FILTRO_PEDIDOS*/\n";
  // An order below its minimum still passes when the client has exactly one
  // ESPECIE_COBRANCA_CLIENTE row. With value 80 and minimum 100, a count of 1 keeps the order,
  // while 0 or 2 removes it. Text put in place of the WHERE marker has to continue this condition,
  // for instance with AND.
  s += ") Y\n"
       " WHERE (Y.VALOR_TOTAL >= Y.PEDIDO_MINIMO OR Y.QTDE_ESPECIE_CLIENTE = 1)\n"
       "/* Clausula WHERE */\n"
       "/* Clausula ORDER BY */\n";
  if (carregamento)
    s += " ORDER BY Y.NUMERO_PEDIDO\n";
  else
    s += " ORDER BY Y.SEQUENCIAL_PEDIDO, Y.DATA_EMISSAO, Y.VALOR_TOTAL, Y.CODIGO_CLIENTE, Y.RAZAO_SOCIAL_CLIENTE,\n"
         "          Y.SEQUENCIAL_LOCAL_ENTREGA\n";
  return s;
}

// ROWNUM is taken outside the sorted subquery so that POSICAO follows the final order; on the same
// level Oracle would number the rows before sorting them. QDTE_EXPEDIDO, spelled that way for
// readers of the field, is the order's own lot count when loading and the manifest's total
// otherwise: lot counts 2, 0 and 3 give 2, 0, 3 or 5, 5, 5.
std::string pedidosRomaneio(bool carregamento) {
  std::string s = std::string("SELECT Q.*, ROWNUM POSICAO, ") +
                  (carregamento ? "Q.ITEM_EXPEDIDO" : "SUM(Q.ITEM_EXPEDIDO) OVER ()") +
                  " QDTE_EXPEDIDO FROM (\n"
                  "SELECT P.SEQUENCIAL_PEDIDO, P.NUMERO_PEDIDO, P.CODIGO_EMPRESA, P.DATA_EMISSAO, P.DATA_ENTREGA,\n"
                  "       P.DATA_EMBARQUE, P.SITUACAO, P.CODIGO_CLIENTE, P.SEQUENCIAL_ROMANEIO,\n"
                  "       NVL(P.ORDEM_CARREGAMENTO, 0) ORDEM_CARREGAMENTO, P.SEQUENCIAL_LOCAL_ENTREGA,\n"
                  "       C.NOME_FANTAZIA FANTASIA, C.RAZAO_SOCIAL RAZAO_SOCIAL_CLIENTE,\n"
                  "       NVL(LE.CIDADE, CI.DESCRICAO) CIDADE, NVL(CI.UF, C.UF) UF, NVL(LE.BAIRRO, C.BAIRRO) BAIRRO,\n"
                  "       " + valorPedido(carregamento, "P") + " VALOR_TOTAL,\n"
                  "       (SELECT COUNT(*) FROM VARNO_VEN.ITEM_PEDIDO_LOTE L, VARNO_VEN.ITEM_PEDIDO IL\n"
                  "         WHERE L.SEQUENCIAL_ITEM_PEDIDO = IL.SEQUENCIAL_ITEM_PEDIDO AND IL.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO) ITEM_EXPEDIDO,\n"
                  "       (SELECT COUNT(*) FROM VARNO_VEN.PEDIDO PQ WHERE PQ.SEQUENCIAL_ROMANEIO = :ROMANEIO) QUANTIDADE_REGISTROS,\n"
                  "       (SELECT COUNT(*) FROM VARNO_VEN.PEDIDO PM, VARNO_FIN.REPRESENTANTE RM\n"
                  "         WHERE PM.SEQUENCIAL_ROMANEIO = :ROMANEIO AND RM.CODIGO_REPRESENTANTE = PM.CODIGO_REPRESENTANTE\n"
                  "           AND RM.COMPOSICAO = 'R') MARCHANT,\n"
                  "       DECODE(P.TIPO_FRETE, 'C', 'CIF', 'F', 'FOB') FRETE,\n"
                  "       SUBSTR(VARNO_FIN.PKG_CLIENTE.RETORNA_LOCAL_ENTREGA(P.CODIGO_CLIENTE, P.SEQUENCIAL_LOCAL_ENTREGA), 1, 200) LOCAL_ENTREGA,\n"
                  "       NVL(VARNO_VEN.CALCULA_PESO_ITENS_PEDIDO(P.SEQUENCIAL_PEDIDO), 0) PESO_TOTAL_PEDIDO\n"
                  "  FROM VARNO_VEN.PEDIDO P\n"
                  "  JOIN VARNO_FIN.CLIENTE C ON C.CODIGO_CLIENTE = P.CODIGO_CLIENTE\n"
                  "  LEFT JOIN VARNO_FIN.CIDADE CI ON CI.ID_CIDADE = C.ID_CIDADE\n"
                  "  LEFT JOIN VARNO_FIN.LOCAL_ENTREGA LE ON LE.ID_LOCAL_ENTREGA = P.SEQUENCIAL_LOCAL_ENTREGA\n"
                  " WHERE P.CODIGO_EMPRESA = :CODIGO_EMPRESA\n"
                  "   AND P.SEQUENCIAL_ROMANEIO = :ROMANEIO\n";
  // Orders without a loading position come first when loading, and last otherwise because 0 sorts
  // as 9999. Positions 0, 1, 2 are thus listed as 0, 1, 2 or as 1, 2, 0.
  if (carregamento)
    s += " ORDER BY NVL(P.ORDEM_CARREGAMENTO, 0), P.NUMERO_PEDIDO, P.DATA_EMISSAO, VALOR_TOTAL, P.CODIGO_CLIENTE,\n"
         "          C.RAZAO_SOCIAL, P.SEQUENCIAL_LOCAL_ENTREGA) Q\n";
  else
    s += " ORDER BY DECODE(NVL(P.ORDEM_CARREGAMENTO, 0), 0, 9999, P.ORDEM_CARREGAMENTO), P.NUMERO_PEDIDO, P.DATA_EMISSAO,\n"
         "          VALOR_TOTAL, P.CODIGO_CLIENTE, P.SEQUENCIAL_LOCAL_ENTREGA) Q\n";
  return s;
}

// The caller supplies the key, so it knows the new number without reading it back. USUARIO_VISTO
// receives the session user, the same column romaneiosDoUsuario filters on.
std::string novoRomaneio() {
  return "Insert /*PRG# 0231*/ Into Varno_Ven.Romaneio\n"
         "  (Sequencial_Romaneio, Codigo_Empresa, Data, Data_Saida, Sequencial_Regiao_Venda, Usuario_Visto,\n"
         "   codigo_objeto_custo, codigo_modalidade_frete)\n"
         "Values (:Sequencial_Romaneio, :Codigo_Empresa, SYSDATE, :Data_Saida, :Sequencial_Regiao_Venda, USER,\n"
         "        :codigo_objeto_custo, :codigo_modalidade_frete)";
}

// Without a GROUP BY the aggregates return one row even for a manifest with no integrated orders,
// and POSSUI_ROTEIRIZACAO is then null, not 0. ROTEIRIZADOR comes from the company parameters, so
// it can be filled while POSSUI_ROTEIRIZACAO is 0.
std::string roteirizacaoRomaneio() {
  return "SELECT MAX(DECODE(NVL(PI.SITUACAO_INTEGRACAO, 'P'), 'E', 1, 'R', 1, 0)) POSSUI_ROTEIRIZACAO,\n"
         "       MAX(DECODE(PA.LAYOUT_EXPORTACAO_DADOS, 1, 'Roteirizador', 2, 'Roteirizador Visilog', 3, 'Pathfind')) "
         "ROTEIRIZADOR\n"
         "  FROM VARNO_VEN.PEDIDO P\n"
         "  JOIN VARNO_VEN.PEDIDO_INTEGRACAO PI ON PI.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO\n"
         "  LEFT JOIN VARNO_VEN.PARAMETROS PA ON PA.CODIGO_EMPRESA = P.CODIGO_EMPRESA\n"
         " WHERE P.SEQUENCIAL_ROMANEIO = :ROMANEIO";
}

// marcas is pasted into the IN list, so it should hold bind placeholders rather than values, and
// it must not be empty because "IN ()" is invalid SQL. The result column differs too: peso_bruto
// when loading, PESO otherwise.
std::string pesoPedidos(bool carregamento, const std::string& marcas) {
  // For unit type 'P' the quantity already is the weight: 12.5 adds 12.5. Other items multiply, so
  // 10 units of a product weighing 2 add 20. A missing product weight adds 0.
  if (carregamento)
    return "SELECT SUM(NVL(DECODE(ITEM_PEDIDO.TIPO_UNIDADE_MEDIDA, 'P', ITEM_PEDIDO.QUANTIDADE, "
           "PRODUTO.PESO_BRUTO * ITEM_PEDIDO.QUANTIDADE), 0)) peso_bruto\n"
           "  FROM VARNO_VEN.ITEM_PEDIDO, VARNO_VEN.PRODUTO\n"
           " WHERE PRODUTO.SEQUENCIAL_PRODUTO = ITEM_PEDIDO.SEQUENCIAL_PRODUTO\n"
           "   AND ITEM_PEDIDO.SEQUENCIAL_PEDIDO IN (" + marcas + ")";
  return "SELECT SUM(VARNO_VEN.CALCULA_PESO_ITENS_PEDIDO(SEQUENCIAL_PEDIDO)) PESO FROM VARNO_VEN.PEDIDO\n"
         " WHERE SEQUENCIAL_PEDIDO IN (" + marcas + ")";
}

// Positions 1, 2, 3 become 3, 2, 1, and gaps close on the way: 1, 4, 7 also end as 3, 2, 1. Ties
// are settled by order key. Oracle puts nulls first in a descending sort, so orders without a
// position receive the lowest numbers. The text does not commit.
std::string inverteOrdemEntrega() {
  return "UPDATE VARNO_VEN.PEDIDO P SET ORDEM_CARREGAMENTO =\n"
         "  (SELECT X.NOVA FROM (SELECT SEQUENCIAL_PEDIDO,\n"
         "                              ROW_NUMBER() OVER (ORDER BY ORDEM_CARREGAMENTO DESC, SEQUENCIAL_PEDIDO) NOVA\n"
         "                         FROM VARNO_VEN.PEDIDO WHERE SEQUENCIAL_ROMANEIO = :ROMANEIO) X\n"
         "    WHERE X.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO)\n"
         " WHERE P.SEQUENCIAL_ROMANEIO = :ROMANEIO";
}

// The COMMIT inside the block ends the session's whole transaction, so earlier pending changes on
// the same connection are made permanent with it.
std::string moveOrdemCarregamento(bool adianta) {
  return adianta ? "BEGIN VARNO_VEN.PKG_PEDIDO.ADIANTA_ORDEM_CARREGAMENTO(:SEQUENCIAL_ROMANEIO, "
                   ":SEQUENCIAL_PEDIDO); COMMIT; END;"
                 : "BEGIN VARNO_VEN.PKG_PEDIDO.RETARDA_ORDEM_CARREGAMENTO(:SEQUENCIAL_ROMANEIO, "
                   ":SEQUENCIAL_PEDIDO); COMMIT; END;";
}

// The quoted aliases keep their mixed case, so the columns are named exactly "Romaneio" and
// "Data".
std::string romaneiosDoUsuario() {
  return "SELECT R.SEQUENCIAL_ROMANEIO \"Romaneio\", TRUNC(R.DATA) \"Data\" FROM VARNO_VEN.ROMANEIO R\n"
         " WHERE R.USUARIO_VISTO = USER AND R.EXPEDIDO = 0\n"
         " ORDER BY R.SEQUENCIAL_ROMANEIO";
}

}  // namespace varno::manifests::adiciona_sql
