// The stand-in server's settings and its sequences: every sequence of the schema and of the demo
// data gives a key above the highest one its table holds, so the first insert of a fresh
// database never collides with a row loaded beside the sequence.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "PgSession.h"

namespace varno::test {
namespace {

struct Alimenta {
  std::string tabela, coluna;
};

// Sequences whose table or key the naming rule (sq_<table> in the same schema, feeding its
// one-column primary key) does not find.
const std::map<std::string, Alimenta> kExcecoes = {
    {"varno_fis.sq_inconsistencia_nota", {"varno_private.inconsistencia_pendente", "id_nota"}},
    {"varno_ven.sq_historico_remocao_ped", {"varno_ven.historico_remocao_pedidos", "id_historico_remocao_pedidos"}},
    {"varno_ven.sq_item_pedido_exportacao", {"varno_ven.item_pedido_exportacao", "id_item_pedido_exportacao"}},
    {"varno_ven.sq_pedido_distribuicao_rede", {"varno_ven.pedido_distribuicao_rede", "id_pedido_distribuicao_rede"}},
};

std::string literal(const std::string& v) { return "'" + v + "'"; }

// Each sequence of the system's schemas with the column it feeds: a column that owns it (serial),
// an exception above, or the naming rule.
std::map<std::string, Alimenta> sequencias(PgSession& s, std::vector<std::string>& semDono) {
  PgResult r = s.run(
      "SELECT n.nspname || '.' || c.relname,"
      "       (SELECT tn.nspname || '.' || t.relname || ' ' || a.attname"
      "          FROM pg_depend d JOIN pg_class t ON t.oid = d.refobjid"
      "          JOIN pg_namespace tn ON tn.oid = t.relnamespace"
      "          JOIN pg_attribute a ON a.attrelid = t.oid AND a.attnum = d.refobjsubid"
      "         WHERE d.objid = c.oid AND d.classid = 'pg_class'::regclass AND d.deptype IN ('a', 'i')),"
      "       (SELECT n.nspname || '.' || t.relname || ' ' || min(a.attname)"
      "          FROM pg_class t JOIN pg_index i ON i.indrelid = t.oid AND i.indisprimary AND i.indnatts = 1"
      "          JOIN pg_attribute a ON a.attrelid = t.oid AND a.attnum = i.indkey[0]"
      "         WHERE t.relnamespace = c.relnamespace AND t.relname = substr(c.relname, 4) AND c.relname LIKE 'sq\\_%'"
      "         GROUP BY t.relname)"
      "  FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace"
      " WHERE c.relkind = 'S' AND n.nspname LIKE 'varno%' ORDER BY 1");
  if (!r.ok) throw std::runtime_error(r.message);
  std::map<std::string, Alimenta> out;
  for (const auto& row : r.rows) {
    const std::string& nome = row[0];
    std::string alvo = !row[1].empty() ? row[1] : row[2];
    auto ex = kExcecoes.find(nome);
    if (ex != kExcecoes.end()) {
      out[nome] = ex->second;
    } else if (!alvo.empty()) {
      auto sp = alvo.find(' ');
      out[nome] = {alvo.substr(0, sp), alvo.substr(sp + 1)};
    } else {
      semDono.push_back(nome);
    }
  }
  return out;
}

// Every sequence hands out a value above the highest key of its column.
void confereSequencias(PgSession& s) {
  std::vector<std::string> semDono;
  auto todas = sequencias(s, semDono);
  EXPECT_TRUE(semDono.empty()) << "sequences whose column this test does not know (add them to kExcecoes): "
                               << ::testing::PrintToString(semDono);
  EXPECT_GT(todas.size(), 20u);
  for (const auto& [seq, alvo] : todas) {
    SCOPED_TRACE(seq + " -> " + alvo.tabela + "." + alvo.coluna);
    PgResult r = s.run("SELECT CASE WHEN is_called THEN last_value + (SELECT increment_by FROM pg_sequences "
                       "WHERE schemaname || '.' || sequencename = " + literal(seq) + ") ELSE last_value END, "
                       "(SELECT coalesce(max(" + alvo.coluna + "), 0) FROM " + alvo.tabela + ") FROM " + seq);
    ASSERT_TRUE(r.ok) << r.message;
    const double proximo = std::stod(r.value(0, 0)), maior = std::stod(r.value(0, 1));
    EXPECT_GT(proximo, maior) << "the next value " << r.value(0, 0) << " is already taken (highest key " << r.value(0, 1)
                              << ")";
  }
}

TEST(Sequencias, EverySequenceOfTheSchemaIsAheadOfItsTable) {
  PgSession super = PgSession::super();
  confereSequencias(super);
}

TEST(Sequencias, EverySequenceOfTheDemoIsAheadOfItsTable) {
  const std::string db = createFreshDatabase("demo");
  PgSession super(superConninfo(db));
  std::vector<std::filesystem::path> arquivos;
  for (const auto& e : std::filesystem::directory_iterator(VARNO_SOURCE_DIR "/database/demo"))
    if (e.path().extension() == ".sql") arquivos.push_back(e.path());
  std::sort(arquivos.begin(), arquivos.end());  // name order, as database/cluster loads them
  ASSERT_FALSE(arquivos.empty());
  for (const auto& f : arquivos) {
    std::stringstream texto;
    texto << std::ifstream(f).rdbuf();
    PGresult* r = PQexec(super.raw(), texto.str().c_str());
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK;
    const std::string erro = ok ? "" : PQresultErrorMessage(r);
    PQclear(r);
    ASSERT_TRUE(ok) << f << ": " << erro;
  }
  confereSequencias(super);
}

// The big list queries ran mostly in the just-in-time compiler; the stand-in runs without it.
TEST(ServidorSubstituto, RunsWithoutJustInTimeCompilation) {
  PgSession s = PgSession::bare("ADMIN");
  EXPECT_EQ(s.scalar("SHOW jit"), "off");
}

}  // namespace
}  // namespace varno::test
