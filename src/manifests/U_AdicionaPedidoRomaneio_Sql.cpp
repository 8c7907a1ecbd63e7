#include "manifests/U_AdicionaPedidoRomaneio_Sql.h"

namespace varno::manifests::adiciona_sql {

namespace {

// Order value, rounded to cents per item; the loading form takes the product's measuring
// unit and lets a null shipped quantity give a null value, as it always did.
std::string valorPedido(bool carregamento, const std::string& tabela) {
  const std::string unidade = carregamento ? "PV.CODIGO_UNIDADE_MEDIDA"
                                           : "NVL(PV.CODIGO_UNIDADE_PESO, PV.CODIGO_UNIDADE_MEDIDA)";
  const std::string expedido = carregamento ? "IV.QUANTIDADE_EXPEDIDO" : "NVL(IV.QUANTIDADE_EXPEDIDO, 0)";
  return "(SELECT SUM(ROUND(CASE WHEN IV.CODIGO_UNIDADE = 'U' AND " + unidade +
         " = 'KG'\n"
         "                        THEN IV.QUANTIDADE * PV.PESO_BRUTO * IV.VALOR_UNITARIO\n"
         "                        WHEN IV.CODIGO_UNIDADE = 'U'\n"
         "                        THEN DECODE(" +
         expedido +
         ", 0, IV.QUANTIDADE, IV.QUANTIDADE_EXPEDIDO) * IV.VALOR_UNITARIO\n"
         "                        ELSE IV.QUANTIDADE * IV.VALOR_UNITARIO END, 2))\n"
         "   FROM VARNO_VEN.ITEM_PEDIDO IV LEFT JOIN VARNO_VEN.PRODUTO PV ON PV.CODIGO_PRODUTO = IV.CODIGO_PRODUTO\n"
         "  WHERE IV.SEQUENCIAL_PEDIDO = " + tabela + ".SEQUENCIAL_PEDIDO)";
}

}  // namespace

std::string pedidos(bool regiao, bool filtroData, bool carregamento) {
  const std::string tag = carregamento ? "/*PRG# 6544*/" : "/*PRG# 0231*/";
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
  if (!carregamento)
    s += "       DECODE(RP.COMPOSICAO, 'S', 'Padrão', 'O', 'Sobre Preço', 'R', 'Repasse', 'M', 'Margem') "
         "DESCRICAO_COMPOSICAO,\n";
  s += "       (SELECT COUNT(*) FROM VARNO_VEN.PEDIDO PM, VARNO_FIN.REPRESENTANTE RM\n"
       "         WHERE PM.CODIGO_EMPRESA = PEDIDO.CODIGO_EMPRESA\n"
       "           AND PM.SEQUENCIAL_ROMANEIO IS NULL\n"
       "           AND PM.SITUACAO NOT IN ('C', 'R', 'E')\n"
       "           AND TRUNC(PM.DATA_EMISSAO) = TRUNC(PEDIDO.DATA_EMISSAO)\n"
       "           AND RM.CODIGO_REPRESENTANTE = PM.CODIGO_REPRESENTANTE\n"
       "           AND RM.COMPOSICAO = 'R'\n";
  if (regiao) {
    s += "           AND NVL(PM.SEQUENCIAL_REGIAO_VENDA, 0) = NVL(PEDIDO.SEQUENCIAL_REGIAO_VENDA, 0)\n";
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
  if (!regiao) s += "  LEFT JOIN VARNO_VEN.EQUIPE_VENDA EV ON EV.ID_EQUIPE_VENDA = PEDIDO.ID_EQUIPE_VENDA\n";
  s += " WHERE PEDIDO.CODIGO_EMPRESA = :CODIGO_EMPRESA\n"
       "   AND PEDIDO.SEQUENCIAL_ROMANEIO IS NULL\n";
  if (carregamento) {
    s += "   AND PEDIDO.SITUACAO <> 'C'\n"
         "   AND TRUNC(PEDIDO.DATA_EMISSAO) BETWEEN :DATA AND :DATA_FINAL\n";
  } else {
    s += "   AND PEDIDO.SITUACAO NOT IN ('C', 'R', 'E')\n"
         "   AND PEDIDO.FECHADO = 1\n"
         "   AND (:VISUALIZA_PEDIDOS_USUARIO = 0 OR PEDIDO.USUARIO_DIGITACAO = USER)\n";
    if (filtroData)
      s += "   AND TRUNC(PEDIDO.DATA_EMISSAO) BETWEEN :DATA AND :DATA_FINAL\n";
    else
      s += "   AND (:FILTRAR_DATA = 0 OR TRUNC(PEDIDO.DATA_EMISSAO) BETWEEN :DATA AND :DATA_FINAL)\n";
  }
  s += "   AND NVL(PEDIDO.SITUACAO_SINTEGRA, 'X') NOT IN ('N', 'B')\n"
       "   AND EXISTS (SELECT 1 FROM VARNO_VEN.ITEM_PEDIDO IE WHERE IE.SEQUENCIAL_PEDIDO = PEDIDO.SEQUENCIAL_PEDIDO)\n";
  if (filtroData)
    s += "   AND TRUNC(PEDIDO.DATA_ENTREGA) BETWEEN :DATA_INICIAL_FILTRO AND :DATA_FINAL_FILTRO\n";
  if (regiao)
    s += "   AND (:SEQUENCIAL_REGIAO_VENDA = 0 OR PEDIDO.SEQUENCIAL_REGIAO_VENDA = :SEQUENCIAL_REGIAO_VENDA)\n";
  else
    s += "   AND (:CODIGO_EQUIPE_VENDA = '0' OR TO_CHAR(EV.CODIGO_EQUIPE_VENDA) = :CODIGO_EQUIPE_VENDA)\n";
  if (!carregamento && !filtroData) s += "   /*FILTRO_PEDIDOS*/\n";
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
  if (carregamento)
    s += " ORDER BY NVL(P.ORDEM_CARREGAMENTO, 0), P.NUMERO_PEDIDO, P.DATA_EMISSAO, VALOR_TOTAL, P.CODIGO_CLIENTE,\n"
         "          C.RAZAO_SOCIAL, P.SEQUENCIAL_LOCAL_ENTREGA) Q\n";
  else
    s += " ORDER BY DECODE(NVL(P.ORDEM_CARREGAMENTO, 0), 0, 9999, P.ORDEM_CARREGAMENTO), P.NUMERO_PEDIDO, P.DATA_EMISSAO,\n"
         "          VALOR_TOTAL, P.CODIGO_CLIENTE, P.SEQUENCIAL_LOCAL_ENTREGA) Q\n";
  return s;
}

}  // namespace varno::manifests::adiciona_sql
