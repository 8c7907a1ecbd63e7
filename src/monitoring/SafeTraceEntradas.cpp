/*
 * Builds the traceability entries of one order by walking the database from the order's batches to
 * their production tables, and from there through deboning, quarter and slaughter to the farm.
 * MontarEntradasSafeTrace first collects the tables, then the database links of the units the
 * batches came from, and joins one query per source into a single UNION whose rows become
 * "entradas". Link names end up in the SQL text, so each must pass a process-wide, mutex-guarded
 * list that starts empty; setLinksPermitidosSafeTrace has to fill it before an order with a linked
 * unit is built. Table numbers travel as bound parameters. The small formatters turn null fields
 * into empty text.
 */
#include "monitoring/SafeTraceEntradas.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <mutex>
#include <stdexcept>

#include "platform/db/Query.h"

namespace varno::monitoring {

namespace {

// Guards gLinks, which is replaced by the setter and read by each link check, possibly from
// different threads.
std::mutex linksMutex;
std::vector<std::string> gLinks;

// The cast to unsigned char matters: std::toupper has undefined behaviour for a negative char,
// which accented bytes can be.
std::string upper(std::string s) {
  for (char& ch : s) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  return s;
}

// Writes a whole number held in a double without decimals; std::to_string on the double itself
// would give "1234.000000".
std::string key(double v) { return std::to_string(static_cast<long long>(std::llround(v))); }

// Accepts dot-separated identifiers of 1 to 128 characters in total, each part starting with a
// letter and going on with letters, digits, _, $ or #. "UNID1.REDE" passes; "1A", "A..B" and "A B"
// do not.
bool nomeSimples(const std::string& s) {
  if (s.empty() || s.size() > 128) return false;
  bool inicio = true;
  for (char ch : s) {
    const unsigned char u = static_cast<unsigned char>(ch);
    if (ch == '.') {
      if (inicio) return false;
      inicio = true;
      continue;
    }
    if (inicio ? !std::isalpha(u) : !(std::isalnum(u) || ch == '_' || ch == '$' || ch == '#')) return false;
    inicio = false;
  }
  // Still expecting the start of a part here means the name ended in a dot, as in "UNID1.", so it
  // is refused.
  return !inicio;
}

// The whole chain from the box's production table to the farm. suffix is "" or "@link".
// Intermediate: the quarter was deboned into an intermediate batch that a production order
// of the box's table deboned again; the owner is then the purchase order's.
std::string sqlCadeia(const std::string& suffix, bool intermediaria, const std::string& tabelas) {
  // Every table name must go through t, or a linked branch would mix local tables with remote
  // ones.
  auto t = [&](const char* nome) { return std::string(nome) + suffix; };
  // Both variants share this column list because they are combined by UNION ALL, which needs the
  // same number and order of columns. The note and GTA numbers come from MAX subqueries rather
  // than joins, so several notes for one purchase order do not multiply the rows.
  std::string s =
      "SELECT " + std::string(intermediaria ? "OP.ID_TABELA_PCP" : "OPB.ID_TABELA_PCP") +
      " NUMERO_PEDIDO, LA.DATA_ABATE, LA.SEQUENCIA LOTE_ABATE, RA.SEQUENCIA_ABATE, RA.SEXO, Q.BANDA, "
      "RA.NUMERO_DENTES, QC.DESCRICAO ACABAMENTO, CASE WHEN Q.BANDA = 1 THEN PC.PESO1 ELSE PC.PESO2 END PESO_CARCACA, "
      "PD.DATA_MOVIMENTO DATA_DESOSSA, PD.ID_PESAGEM_DESOSSA, FP.DESCRICAO NOME_QUARTO, EF.SIF, "
      "EF.RAZAO_SOCIAL, EF.CGC, EF.UF, EF.CIDADE, PR.DESCRICAO NOME_PROPRIEDADE, "
      "CASE WHEN PR.CNPJ_PROPRIEDADE IS NULL THEN EP.NOME ELSE PR.DESCRICAO END RAZAO_PROPRIEDADE, "
      "NVL(PR.CNPJ_PROPRIEDADE, EP.CPF_CNPJ) CNPJ_PROPRIEDADE, CI.UF UF_PROPRIEDADE, PR.NIRF, "
      "CI.DESCRICAO MUNICIPIO, CI.LATITUDE, CI.LONGITUDE, PR.NUMERO_CAR, PR.ID_PROPRIEDADE, "
      "(SELECT MAX(NP.NUMERO_NOTA) FROM " + t("VARNO_PEC.NOTA_PRODUTOR") +
      " NP WHERE NP.ID_PEDIDO_COMPRA_GADO = PCG.ID_PEDIDO_COMPRA_GADO) NF_PROPRIEDADE, "
      "(SELECT MAX(RG.NUMERO_GTA) FROM " + t("VARNO_PEC.RECEPCAO_GADO") +
      " RG WHERE RG.ID_PEDIDO_COMPRA_GADO = PCG.ID_PEDIDO_COMPRA_GADO) GTA, "
      "LD.CODIGO_SIF SIF_DESOSSA, GE.DESCRICAO TIPO_PROTEINA "
      "FROM " + t("VARNO_PCP.ORDEM_PRODUCAO") + " OPB ";
  // Here PD, from which the shared joins continue, belongs to the order OP that made the
  // intermediate batch, while OPB stays the box's order that the WHERE clause filters. ID_QUARTEIO
  // IS NULL selects exactly the batches that the direct variant loses in its inner join to
  // QUARTEIO.
  if (intermediaria)
    s += "JOIN " + t("VARNO_PEC.PESAGEM_DESOSSA") + " PDB ON PDB.ID_ORDEM_PRODUCAO = OPB.ID_ORDEM_PRODUCAO "
         "JOIN " + t("VARNO_PCP.LOTE_ENTRADA") + " LI ON LI.ID_LOTE_ENTRADA = PDB.ID_LOTE_ENTRADA "
         "AND LI.ID_QUARTEIO IS NULL "
         "JOIN " + t("VARNO_PCP.ORDEM_PRODUCAO") + " OP ON OP.ID_TABELA_PCP = LI.ID_TABELA_PCP "
         "JOIN " + t("VARNO_PEC.PESAGEM_DESOSSA") + " PD ON PD.ID_ORDEM_PRODUCAO = OP.ID_ORDEM_PRODUCAO ";
  else
    s += "JOIN " + t("VARNO_PEC.PESAGEM_DESOSSA") + " PD ON PD.ID_ORDEM_PRODUCAO = OPB.ID_ORDEM_PRODUCAO ";
  // LEFT JOIN marks the optional data: a carcass without weight, quality or family keeps its row
  // with empty values, whereas a missing link of the chain itself drops the row.
  s += "JOIN " + t("VARNO_PCP.LOTE_ENTRADA") + " LD ON LD.ID_LOTE_ENTRADA = PD.ID_LOTE_ENTRADA "
       "JOIN " + t("VARNO_PCP.QUARTEIO") + " Q ON Q.ID_QUARTEIO = LD.ID_QUARTEIO "
       "JOIN " + t("VARNO_PEC.REGISTRO_ABATE") + " RA ON RA.ID_REGISTRO_ABATE = Q.ID_REGISTRO_ABATE "
       "LEFT JOIN " + t("VARNO_PEC.PESAGEM_CARCACA") + " PC ON PC.ID_REGISTRO_ABATE = RA.ID_REGISTRO_ABATE "
       "LEFT JOIN " + t("VARNO_PEC.QUALIDADE_CARCACA") + " QC ON QC.ID_QUALIDADE_CARCACA = RA.ID_QUALIDADE_CARCACA "
       "JOIN " + t("VARNO_PEC.LOTE_ABATE") + " LA ON LA.ID_LOTE_ABATE = RA.ID_LOTE_ABATE "
       "LEFT JOIN " + t("VARNO_PEC.GRUPO_ESPECIE") + " GE ON GE.ID_GRUPO_ESPECIE = LA.ID_GRUPO_ESPECIE "
       "JOIN " + t("VARNO_PEC.PEDIDO_COMPRA_GADO") + " PCG ON PCG.ID_PEDIDO_COMPRA_GADO = LA.ID_PEDIDO_COMPRA_GADO "
       "JOIN " + t("VARNO_PEC.PROPRIEDADE_RURAL") + " PR ON PR.ID_PROPRIEDADE = PCG.ID_PROPRIEDADE "
       "JOIN " + t("VARNO_FIS.EMPRESA") + " EF ON EF.CODIGO_EMPRESA = LA.CODIGO_EMPRESA "
       "LEFT JOIN " + t("VARNO_PCP.FAMILIA_PRODUCAO") + " FP ON FP.ID_FAMILIA_PRODUCAO = Q.ID_FAMILIA_PRODUCAO ";
  // The variants differ in two ways: the owner comes from the purchase order or from the farm, and
  // only the direct one keeps a farm whose postal code or city is not found.
  if (intermediaria)
    s += "LEFT JOIN " + t("VARNO_VEN.ENTIDADE") + " EP ON EP.ID_ENTIDADE = PCG.ID_ENTIDADE_PROPRIETARIO "
         "JOIN " + t("VARNO_FIN.CEP") + " CP ON CP.CEP = PR.CEP "
         "JOIN " + t("VARNO_FIN.CIDADE") + " CI ON CI.CODIGO = CP.CODIGO_CIDADE ";
  else
    s += "LEFT JOIN " + t("VARNO_VEN.ENTIDADE") + " EP ON EP.ID_ENTIDADE = PR.ID_ENTIDADE "
         "LEFT JOIN " + t("VARNO_FIN.CEP") + " CP ON CP.CEP = PR.CEP "
         "LEFT JOIN " + t("VARNO_FIN.CIDADE") + " CI ON CI.CODIGO = CP.CODIGO_CIDADE ";
  // tabelas is pasted in as it stands, so callers pass a list of placeholders, never values, and
  // never an empty list, as IN () is not valid SQL.
  s += "WHERE OPB.ID_TABELA_PCP IN (" + tabelas + ")";
  return s;
}

// Whole floats below 1e15 print without decimals, so 1234.0 becomes "1234"; other floats go to
// decimalText and other types use their own string form.
std::string texto(const db::Field& f) {
  if (f.isNull()) return {};
  if (f.dataType() == db::FieldType::Float) {
    const double v = f.asFloat();
    return v == std::floor(v) && std::fabs(v) < 1e15 ? key(v) : decimalText(v);
  }
  return f.asString();
}

std::string dataUtc(const db::Field& f) {
  if (f.isNull()) return {};
  const db::DateTime d = f.asDateTime();
  return d.format("yyyy-mm-dd") + " " + d.format("hh:nn:ss") + " UTC";
}

// Oracle's TO_CHAR(v, '9G990D000') with ',' groups and '.' decimals.
std::string peso(const db::Field& f) {
  // Worked cases: 1234.5 gives " 1,234.500" and 85.25 gives "    85.250", both ten characters wide
  // with room for the sign.
  if (f.isNull()) return {};
  const double v = f.asFloat();
  std::string t = fixedText(std::fabs(v), 3);
  const auto dot = t.find('.');
  std::string inteiro = t.substr(0, dot), frac = t.substr(dot + 1);
  // The mask holds four integer digits. The length is tested after rounding, so a value that
  // rounds up to 10000.000 also becomes ten '#'.
  if (inteiro.size() > 4) return std::string(10, '#');
  if (inteiro.size() == 4) inteiro.insert(1, ",");
  // The minus is written only if a nonzero digit survives rounding; -0.0001 therefore shows as
  // 0.000 without a sign.
  std::string s = (v < 0 && t.find_first_not_of("0.") != std::string::npos ? "-" : "") + inteiro + "." + frac;
  if (s.size() < 10) s.insert(0, 10 - s.size(), ' ');
  return s;
}

// Digits of a registry number as text: leading zeros are part of a CNPJ.
std::string digitos(const std::string& s) {
  std::string out;
  for (char ch : s)
    if (std::isdigit(static_cast<unsigned char>(ch))) out += ch;
  return out;
}

}  // namespace

// Replaces the whole list rather than adding to it; an empty vector makes every link refused.
void setLinksPermitidosSafeTrace(std::vector<std::string> nomes) {
  std::lock_guard l(linksMutex);
  gLinks = std::move(nomes);
}

// The shape is checked before the list, so a listed name with a space or quote is still refused.
// The comparison ignores ASCII case: "unid1" matches a listed "UNID1".
bool LinkPermitidoSafeTrace(const std::string& nome) {
  if (!nomeSimples(nome)) return false;
  std::lock_guard l(linksMutex);
  return std::any_of(gLinks.begin(), gLinks.end(), [&](const std::string& p) { return upper(p) == upper(nome); });
}

// Returns each production table once, in ascending order. An order without an outgoing invoice
// gives an empty result because of the EXISTS condition.
std::vector<double> TabelasProducaoPedidoSafeTrace(db::Connection& c, double pedido) {
  std::vector<double> out;
  db::Query q(c);
  q.sql().setText(
      "SELECT DISTINCT LE.ID_TABELA_PCP FROM VARNO_VEN.ITEM_PEDIDO IP "
      "JOIN VARNO_VEN.ITEM_PEDIDO_LOTE IPL ON IPL.SEQUENCIAL_ITEM_PEDIDO = IP.SEQUENCIAL_ITEM_PEDIDO "
      "JOIN VARNO_PCP.LOTE_ENTRADA LE ON LE.ID_LOTE_ENTRADA = IPL.ID_LOTE_ENTRADA "
      "WHERE IP.SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO AND LE.ID_TABELA_PCP IS NOT NULL "
      "AND EXISTS (SELECT 1 FROM VARNO_MAT.NOTA_SAIDA N WHERE N.SEQUENCIAL_PEDIDO = IP.SEQUENCIAL_PEDIDO) "
      "ORDER BY 1");
  q.paramByName("SEQUENCIAL_PEDIDO").setAsFloat(pedido);
  q.open();
  for (q.first(); !q.eof(); q.next()) out.push_back(q.fieldByName("ID_TABELA_PCP").asFloat());
  return out;
}

void MontarEntradasSafeTrace(db::Connection& c, WireObject& pedido, double numeroPedido) {
  // Both fields are set before the early return, so an order without production tables still
  // carries them.
  pedido.assignList("entradas");
  pedido.setText("tipoProteina", "");
  const std::vector<double> tabelas = TabelasProducaoPedidoSafeTrace(c, numeroPedido);
  if (tabelas.empty()) return;

  // The units the order's batches were received from, with a database link.
  std::vector<std::string> links;
  {
    db::Query u(c);
    u.sql().setText(
        "SELECT DISTINCT U.DBLINK FROM VARNO_VEN.ITEM_PEDIDO IP "
        "JOIN VARNO_VEN.ITEM_PEDIDO_LOTE IPL ON IPL.SEQUENCIAL_ITEM_PEDIDO = IP.SEQUENCIAL_ITEM_PEDIDO "
        "JOIN VARNO_PCP.LOTE_ENTRADA LE ON LE.ID_LOTE_ENTRADA = IPL.ID_LOTE_ENTRADA "
        "JOIN VARNO_VEN.CONSISTENCIA_ITEM_RECEPCAO CR ON CR.ID_ITEM_RECEPCAO_PRODUTO = LE.ID_ITEM_RECEPCAO_PRODUTO "
        "JOIN VARNO.UNIDADE U ON U.ID_UNIDADE = CR.ID_UNIDADE "
        "WHERE IP.SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO AND U.DBLINK IS NOT NULL ORDER BY 1");
    u.paramByName("SEQUENCIAL_PEDIDO").setAsFloat(numeroPedido);
    u.open();
    for (u.first(); !u.eof(); u.next()) {
      const std::string link = u.fieldByName("DBLINK").asString();
      // The name goes into the statement's text: only a listed plain name may.
      if (!LinkPermitidoSafeTrace(link))
        throw std::runtime_error("O link de banco de dados \"" + link +
                                 "\" da unidade de origem dos lotes não está entre os permitidos para a "
                                 "integração Safe Trace. Pedido: " + key(numeroPedido));
      links.push_back(link);
    }
  }

  // The production tables are bound values.
  std::string lista;
  // Three tables give ":T0, :T1, :T2". The names must match those built again in the binding loop
  // below.
  for (size_t i = 0; i < tabelas.size(); ++i) lista += (i ? ", :T" : ":T") + std::to_string(i);
  // With two links the statement has four branches: local direct, one direct per link, and local
  // intermediate, which is not run over links. DISTINCT removes rows that several branches return
  // alike.
  std::string sql = "SELECT DISTINCT * FROM (" + sqlCadeia("", false, lista);
  for (const auto& l : links) sql += " UNION ALL " + sqlCadeia("@" + l, false, lista);
  sql += " UNION ALL " + sqlCadeia("", true, lista) +
         ") E ORDER BY NUMERO_PEDIDO, LOTE_ABATE, SEQUENCIA_ABATE, BANDA, ID_PESAGEM_DESOSSA";
  db::Query q(c);
  q.sql().setText(sql);
  for (size_t i = 0; i < tabelas.size(); ++i) q.paramByName("T" + std::to_string(i)).setAsFloat(tabelas[i]);
  q.open();
  for (q.first(); !q.eof(); q.next()) {
    WireObject& e = pedido.add("entradas");
    auto f = [&](const char* n) -> const db::Field& { return q.fieldByName(n); };
    e.setInt("codigoArquivo", 1);
    // This is the production table's number under the alias NUMERO_PEDIDO, not the numeroPedido
    // argument; for an intermediate batch it is the table that produced that batch.
    e.setText("numeroPedido", texto(f("NUMERO_PEDIDO")));
    e.setText("dataAbate", dataUtc(f("DATA_ABATE")));
    e.setText("loteAbate", texto(f("LOTE_ABATE")));
    e.setText("sequencialAbateLote", texto(f("SEQUENCIA_ABATE")));
    e.setText("sexo", texto(f("SEXO")));
    e.setText("idBanda", texto(f("BANDA")));
    e.setInt("qtdeDentes", f("NUMERO_DENTES").asInteger());
    e.setText("acabamento", texto(f("ACABAMENTO")));
    e.setText("pesoCarcacaQuente", peso(f("PESO_CARCACA")));
    e.setText("dataDesossa", dataUtc(f("DATA_DESOSSA")));
    // The deboning weighing's id serves as the batch. Being part of the selected columns, it also
    // keeps two weighings of the same quarter as separate entries.
    e.setText("loteDesossa", texto(f("ID_PESAGEM_DESOSSA")));
    e.setText("nomeQuarto", texto(f("NOME_QUARTO")));
    e.setText("sifFrigorifico", texto(f("SIF")));
    e.setText("razaosocialFrigorifico", texto(f("RAZAO_SOCIAL")));
    e.setText("cnpjFrigorifico", digitos(texto(f("CGC"))));
    e.setText("ufFrigorifico", texto(f("UF")));
    e.setText("municipioFrigorifico", texto(f("CIDADE")));
    e.setText("nomePropriedade", texto(f("NOME_PROPRIEDADE")));
    e.setText("razaoSocialPropriedade", texto(f("RAZAO_PROPRIEDADE")));
    e.setText("cnpjPropriedade", digitos(texto(f("CNPJ_PROPRIEDADE"))));
    e.setText("ufPropriedade", texto(f("UF_PROPRIEDADE")));
    e.setText("nirfPropriedade", texto(f("NIRF")));
    e.setText("municipioPropriedade", texto(f("MUNICIPIO")));
    e.setText("latitudePropriedade", texto(f("LATITUDE")));
    e.setText("longitudePropriedade", texto(f("LONGITUDE")));
    e.setText("CAR", texto(f("NUMERO_CAR")));
    e.setText("codPropriedade", texto(f("ID_PROPRIEDADE")));
    e.setText("nfPropriedade", texto(f("NF_PROPRIEDADE")));
    e.setText("GTA", texto(f("GTA")));
    e.setText("sifDesossa", texto(f("SIF_DESOSSA")));
    // Set on the order, not the entry, and overwritten by each row, so the value of the last row
    // in the sort order remains.
    pedido.setText("tipoProteina", texto(f("TIPO_PROTEINA")));
  }
}

}  // namespace varno::monitoring
