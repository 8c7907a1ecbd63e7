// Statements of the transshipment children of a manifest and of their editor, in the server's dialect.
#include "manifests/U_RomaneioTransbordo_Sql.h"

#include <stdexcept>

#include "manifests/U_Romaneio_Detalhe_Sql.h"

namespace varno::manifests {

namespace {

// Resumes the search after the inserted text, so a replacement that contains the searched text is
// not replaced again: with `de` "A" and `para` "AA", "BAB" becomes "BAAB" and the loop ends. `de`
// must not be empty, since an empty text is found at every position and the loop would not finish.
// When nothing matches, the text comes back unchanged and without notice.
std::string substitui(std::string texto, const std::string& de, const std::string& para) {
  for (size_t p = texto.find(de); p != std::string::npos; p = texto.find(de, p + para.size()))
    texto.replace(p, de.size(), para);
  return texto;
}

}  // namespace

namespace sql {

// The parameter is the master's number, compared with SEQUENCIAL_ROMANEIO_MESTRE and not with the
// row's own number. The TRANSBORDO_CARGA test keeps out manifests that have this master but are
// not transshipments. The left joins keep a child whose carrier or crew is still blank. The joined
// names and VEICULO_DESCRICAO are for display: the insert and update statements below do not write
// them.
std::string RomaneioTransbordo() {
  return "SELECT R.SEQUENCIAL_ROMANEIO, R.CODIGO_EMPRESA, R.SEQUENCIAL_REGIAO_VENDA, R.SEQUENCIAL_ROMANEIO_MESTRE,\n"
         "       R.SEQUENCIAL_TRANSPORTADORA, R.DATA, R.DATA_SAIDA, R.PLACA_VEICULO, R.UF_PLACA, R.CODIGO_VEICULO,\n"
         "       R.CODIGO_MOTORISTA, R.CODIGO_ENTREGADOR, R.CODIGO_ENTREGADOR2,\n"
         "       T.RAZAO_SOCIAL RAZAO_SOCIAL_TRANSPORTADORA, M.NOME MOTORISTA_NOME, E.NOME ENTREGADOR_NOME,\n"
         "       E2.NOME ENTREGADOR_NOME2,\n"
         "       SUBSTR(VARNO_FRO.DESCRICAO_EQUIPAMENTO(R.CODIGO_VEICULO), 1, 100) VEICULO_DESCRICAO,\n"
         "       R.TRANSBORDO_CARGA, R.FRETE, R.TIPO_TRANSPORTE, R.EXPEDIDO, R.LIBERADO, R.OBSERVACOES,\n"
         "       R.OBSERVACAO_NOTA_GERAL\n"
         "  FROM VARNO_VEN.ROMANEIO R\n"
         "  LEFT JOIN VARNO_VEN.TRANSPORTADORA T ON T.SEQUENCIAL_TRANSPORTADORA = R.SEQUENCIAL_TRANSPORTADORA\n"
         "  LEFT JOIN VARNO_RH.FUNCIONARIO M ON M.CODIGO_FUNCIONARIO = R.CODIGO_MOTORISTA\n"
         "  LEFT JOIN VARNO_RH.FUNCIONARIO E ON E.CODIGO_FUNCIONARIO = R.CODIGO_ENTREGADOR\n"
         "  LEFT JOIN VARNO_RH.FUNCIONARIO E2 ON E2.CODIGO_FUNCIONARIO = R.CODIGO_ENTREGADOR2\n"
         " WHERE R.SEQUENCIAL_ROMANEIO_MESTRE = :SEQUENCIAL_ROMANEIO\n"
         "   AND NVL(R.TRANSBORDO_CARGA, 0) = 1\n"
         "   AND R.SEQUENCIAL_ROMANEIO > 0\n"
         " ORDER BY R.SEQUENCIAL_ROMANEIO DESC";
}

// Here the parameter is the child's own number: an order belongs to the manifest its
// SEQUENCIAL_ROMANEIO points to. The left join keeps an order whose client is not found, with
// blank client columns.
std::string PedidoTransbordo() {
  return "SELECT P.SEQUENCIAL_PEDIDO, P.NUMERO_PEDIDO, P.SEQUENCIAL_ROMANEIO, P.CODIGO_REPRESENTANTE,\n"
         "       VARNO_VEN.VALOR_PEDIDO(P.SEQUENCIAL_PEDIDO) VALOR_PEDIDO, C.CGC, C.NOME_FANTAZIA, C.RAZAO_SOCIAL\n"
         "  FROM VARNO_VEN.PEDIDO P\n"
         "  LEFT JOIN VARNO_FIN.CLIENTE C ON C.CODIGO_CLIENTE = P.CODIGO_CLIENTE\n"
         " WHERE P.SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO\n"
         " ORDER BY P.NUMERO_PEDIDO";
}

// The editor's totals on the child's own orders: shipped one-per-box items weigh their gross
// and net weights; unshipped ones the quantity ('P') or the quantity times the product's gross
// weight (of one unit: the weight over the units per package when not sold by the kilogram).
std::string PesoTransbordo() {
  // Derived from the manifest editor's totals so that the rest of the statement stays common to
  // both. The texts searched for must match it character by character, line breaks and indentation
  // included.
  std::string s = kSqlPesoCarga;
  // The orders come from one bound manifest instead of the list stored in VARNO.CLAUSULA_IN, so
  // that list need not be filled first.
  s = substitui(s, "P.SEQUENCIAL_ROMANEIO IN (SELECT NUMERO FROM VARNO.CLAUSULA_IN WHERE CHAVE = 1)",
                "P.SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO");
  const std::string brutoAntes =
      "SELECT CASE WHEN I.QUANTIDADE_PESO <> 0 THEN I.QUANTIDADE_PESO\n"
      "                      WHEN I.QUANTIDADE_PESO = 0 THEN\n"
      "                        CASE WHEN I.MODO_EMBARQUE = 'L' AND NVL(I.EXPEDIDO, 0) = 1 THEN 0\n"
      "                             WHEN I.TIPO_UNIDADE_MEDIDA = 'P' THEN I.QUANTIDADE\n"
      "                             ELSE I.QUANTIDADE * NVL(PR.PESO_LIQUIDO, 0) END\n"
      "                 END PESO_BRUTO,";
  // Any shipped item takes its recorded gross weight, or 0 when there is none. Otherwise 10 units
  // of a product with gross weight 12 and 6 units per package give 10 * 12 / 6 = 20, while a
  // product in KG gives 10 * 12 = 120. NULLIF and NVL turn a package quantity of 0 or null into 1,
  // which avoids a division by zero.
  const std::string brutoDepois =
      "SELECT CASE WHEN NVL(I.EXPEDIDO, 0) = 1 THEN NVL(I.QUANTIDADE_PESO_BRUTO, 0)\n"
      "                      WHEN I.TIPO_UNIDADE_MEDIDA = 'P' THEN I.QUANTIDADE\n"
      "                      WHEN NVL(PR.CODIGO_UNIDADE_PESO, PR.CODIGO_UNIDADE_MEDIDA) = 'KG' THEN I.QUANTIDADE * NVL(PR.PESO_BRUTO, 0)\n"
      "                      ELSE I.QUANTIDADE * NVL(PR.PESO_BRUTO, 0) / NVL(NULLIF(PR.QUANTIDADE_EMBALAGEM, 0), 1)\n"
      "                 END PESO_BRUTO,";
  const std::string liquidoAntes =
      "CASE WHEN NVL(I.EXPEDIDO, 0) = 1 THEN\n"
      "                        CASE WHEN NVL(I.QUANTIDADE_PESO, 0) > 0 THEN I.QUANTIDADE_PESO\n"
      "                             WHEN I.TIPO_UNIDADE_MEDIDA = 'U' THEN I.QUANTIDADE * NVL(I.PESO_MEDIO_ESTOQUE, NVL(PR.PESO_LIQUIDO, 0))\n"
      "                             ELSE I.QUANTIDADE END";
  // A shipped item without a recorded weight counts as 0 instead of being estimated from its
  // quantity: 5 units ('U') averaging 2 gave 10 before and give 0 here. Both texts leave the outer
  // CASE open, because its remaining branches follow in the original statement.
  const std::string liquidoDepois = "CASE WHEN NVL(I.EXPEDIDO, 0) = 1 THEN NVL(I.QUANTIDADE_PESO, 0)";
  // Checked before replacing, because substitui would silently leave the editor's own weight rules
  // in place if their wording had changed.
  if (s.find(brutoAntes) == std::string::npos || s.find(liquidoAntes) == std::string::npos)
    throw std::logic_error("manifest totals statement changed: transshipment totals not derived");
  s = substitui(s, brutoAntes, brutoDepois);
  s = substitui(s, liquidoAntes, liquidoDepois);
  return s;
}

}  // namespace sql

// The caller supplies the new number. RomaneioTransbordo lists the row only if
// SEQUENCIAL_ROMANEIO_MESTRE holds the master's number and TRANSBORDO_CARGA is 1.
const char* const kSqlInsereTransbordo =
    "INSERT INTO VARNO_VEN.ROMANEIO (SEQUENCIAL_ROMANEIO, CODIGO_EMPRESA, SEQUENCIAL_TRANSPORTADORA, DATA, DATA_SAIDA,\n"
    "  PLACA_VEICULO, UF_PLACA, CODIGO_VEICULO, CODIGO_MOTORISTA, SEQUENCIAL_REGIAO_VENDA, CODIGO_ENTREGADOR,\n"
    "  CODIGO_ENTREGADOR2, SEQUENCIAL_ROMANEIO_MESTRE, TRANSBORDO_CARGA, FRETE, TIPO_TRANSPORTE, EXPEDIDO, LIBERADO,\n"
    "  OBSERVACOES, OBSERVACAO_NOTA_GERAL)\n"
    "VALUES (:SEQUENCIAL_ROMANEIO, :CODIGO_EMPRESA, :SEQUENCIAL_TRANSPORTADORA, :DATA, :DATA_SAIDA,\n"
    "  :PLACA_VEICULO, :UF_PLACA, :CODIGO_VEICULO, :CODIGO_MOTORISTA, :SEQUENCIAL_REGIAO_VENDA, :CODIGO_ENTREGADOR,\n"
    "  :CODIGO_ENTREGADOR2, :SEQUENCIAL_ROMANEIO_MESTRE, :TRANSBORDO_CARGA, :FRETE, :TIPO_TRANSPORTE, :EXPEDIDO,\n"
    "  :LIBERADO, :OBSERVACOES, :OBSERVACAO_NOTA_GERAL)";

// Writes carrier, vehicle, crew and notes only. A change made in the row to company, dates,
// region, master, freight or the state flags is not saved by this statement. The row is found by
// the key it had when read.
const char* const kSqlAlteraTransbordo =
    "UPDATE VARNO_VEN.ROMANEIO SET SEQUENCIAL_TRANSPORTADORA = :SEQUENCIAL_TRANSPORTADORA,\n"
    "  PLACA_VEICULO = :PLACA_VEICULO, UF_PLACA = :UF_PLACA, CODIGO_VEICULO = :CODIGO_VEICULO,\n"
    "  CODIGO_MOTORISTA = :CODIGO_MOTORISTA, CODIGO_ENTREGADOR = :CODIGO_ENTREGADOR,\n"
    "  CODIGO_ENTREGADOR2 = :CODIGO_ENTREGADOR2, OBSERVACOES = :OBSERVACOES,\n"
    "  OBSERVACAO_NOTA_GERAL = :OBSERVACAO_NOTA_GERAL\n"
    " WHERE SEQUENCIAL_ROMANEIO = :OLD_SEQUENCIAL_ROMANEIO";

const char* const kSqlExcluiTransbordo =
    "DELETE FROM VARNO_VEN.ROMANEIO WHERE SEQUENCIAL_ROMANEIO = :OLD_SEQUENCIAL_ROMANEIO";

// A freight row without ID_CALCULO_TRANSBORDO does not count. Several may match, so only the
// presence of a row matters.
const char* const kSqlMetodoFreteTransbordo =
    "SELECT 1 FROM VARNO_VEN.TRANSPORTADORA_FRETE_VENDA F WHERE F.SEQUENCIAL_TRANSPORTADORA = :T "
    "AND F.CODIGO_EMPRESA = :E AND F.ID_CALCULO_TRANSBORDO IS NOT NULL";

// A vehicle without a PARAMETRO_EQUIPAMENTO row returns nothing, while one with that row but no
// driver or deliverer still returns its plate. The hyphen becomes a blank: "ABC-1234" gives "ABC
// 1234". There is no second deliverer here.
const char* const kSqlEquipeVeiculo =
    "SELECT PE.CODIGO_MOTORISTA, M.NOME MOTORISTA_NOME, PE.CODIGO_ENTREGADOR, E.NOME ENTREGADOR_NOME,\n"
    "       REPLACE(EQ.NUMERO_PLACA, '-', ' ') PLACA, EQ.UF_PLACA\n"
    "  FROM VARNO_VEN.PARAMETRO_EQUIPAMENTO PE\n"
    "  JOIN VARNO_FRO.EQUIPAMENTO EQ ON EQ.CODIGO_EQUIPAMENTO = PE.CODIGO_EQUIPAMENTO\n"
    "  LEFT JOIN VARNO_RH.FUNCIONARIO M ON M.CODIGO_FUNCIONARIO = PE.CODIGO_MOTORISTA\n"
    "  LEFT JOIN VARNO_RH.FUNCIONARIO E ON E.CODIGO_FUNCIONARIO = PE.CODIGO_ENTREGADOR\n"
    " WHERE PE.CODIGO_EQUIPAMENTO = :V";

// The name is compared in upper case, so the search word has to be in upper case too. A carrier
// without a matching ENTIDADE row is not listed.
const char* const kSqlPesquisaTransportadoraTransbordo =
    "SELECT T.RAZAO_SOCIAL \"Razão Social\", T.SEQUENCIAL_TRANSPORTADORA \"Código\" "
    "FROM VARNO_VEN.TRANSPORTADORA T, VARNO_VEN.ENTIDADE V WHERE V.ID_ENTIDADE = T.ID_ENTIDADE "
    "AND UPPER(T.RAZAO_SOCIAL) LIKE :wordsearch";

// The (+) joins keep vehicles that have no default crew or driver. Unlike the other two searches,
// this one has no :wordsearch parameter. Any PROPRIEDADE other than 'P' shows as 'Terceiro'.
const char* const kSqlPesquisaVeiculoTransbordo =
    "SELECT DISTINCT SUBSTR(VARNO_FRO.DESCRICAO_EQUIPAMENTO(E.CODIGO_EQUIPAMENTO), 1, 30) "
    "\"Descrição\", E.CODIGO_EQUIPAMENTO \"Código\", REPLACE(E.NUMERO_PLACA, '-', ' ') \"Placa\", "
    "F.NOME \"Motorista\", DECODE(E.PROPRIEDADE, 'P', 'Próprio', 'Terceiro') \"Transporte\" "
    "FROM VARNO_FRO.EQUIPAMENTO E, VARNO_VEN.PARAMETRO_EQUIPAMENTO PE, VARNO_RH.FUNCIONARIO F "
    "WHERE PE.CODIGO_EQUIPAMENTO(+) = E.CODIGO_EQUIPAMENTO "
    "AND F.CODIGO_FUNCIONARIO(+) = PE.CODIGO_MOTORISTA";

// Filters by name alone, so employees of any role and inactive ones are listed too.
const char* const kSqlPesquisaFuncionarioTransbordo =
    "SELECT F.NOME \"Nome\", F.CODIGO_FUNCIONARIO \"Código\" FROM VARNO_RH.FUNCIONARIO F "
    "WHERE UPPER(F.NOME) LIKE :wordsearch";

}  // namespace varno::manifests
