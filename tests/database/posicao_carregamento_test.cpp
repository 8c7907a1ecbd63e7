// A loading position holds one order of a manifest: the database refuses a second order still to
// load on a position above 0 of the same manifest at commit, lets a swap pass through a shared
// position inside its transaction, and the schema load renumbers rows that already share one.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "PgSession.h"

namespace varno::test {
namespace {

class PosicaoCarregamento : public ::testing::Test {
 protected:
  void SetUp() override {
    super.exec("DELETE FROM varno_ven.pedido WHERE codigo_empresa = 7901");
    super.exec("DELETE FROM varno_ven.romaneio WHERE codigo_empresa = 7901");
    super.exec("INSERT INTO varno_ven.romaneio (sequencial_romaneio, codigo_empresa, data, situacao) VALUES "
               "(790101, 7901, CURRENT_DATE, 'A'), (790102, 7901, CURRENT_DATE, 'A')");
  }
  void TearDown() override {
    super.exec("DELETE FROM varno_ven.pedido WHERE codigo_empresa = 7901");
    super.exec("DELETE FROM varno_ven.romaneio WHERE codigo_empresa = 7901");
  }
  // An order of company 7901: key, status, manifest (0: none), position.
  static std::string pedido(int k, const char* situacao, int romaneio, int ordem) {
    return "INSERT INTO varno_ven.pedido (sequencial_pedido, numero_pedido, codigo_empresa, data_emissao, situacao, "
           "sequencial_romaneio, ordem_carregamento) VALUES (" +
           std::to_string(k) + ", '" + std::to_string(k) + "', 7901, CURRENT_DATE, '" + situacao + "', " +
           (romaneio ? std::to_string(romaneio) : std::string("NULL")) + ", " + std::to_string(ordem) + ")";
  }
  std::string ordens(int romaneio) {
    return super.scalar("SELECT STRING_AGG(numero_pedido || ':' || ordem_carregamento, ' ' ORDER BY "
                        "ordem_carregamento, numero_pedido) FROM varno_ven.pedido WHERE sequencial_romaneio = " +
                        std::to_string(romaneio));
  }
  PgSession super = PgSession::super();
};

TEST_F(PosicaoCarregamento, TwoOrdersOfOneManifestCannotShareAPositionAboveZero) {
  PgSession s = PgSession::login("VENDEDOR");
  s.exec(pedido(790001, "A", 790101, 1));
  // Each row by itself (the statement commits): the second order on position 1 is refused.
  PgResult r = s.run(pedido(790002, "A", 790101, 1));
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.sqlstate, "23P01") << r.message;
  // Also when it arrives there by an update.
  s.exec(pedido(790002, "A", 790101, 2));
  r = s.run("UPDATE varno_ven.pedido SET ordem_carregamento = 1 WHERE sequencial_pedido = 790002");
  EXPECT_EQ(r.sqlstate, "23P01") << r.message;
  // Or by moving onto the manifest from another one.
  s.exec(pedido(790003, "P", 790102, 2));
  r = s.run("UPDATE varno_ven.pedido SET sequencial_romaneio = 790101 WHERE sequencial_pedido = 790003");
  EXPECT_EQ(r.sqlstate, "23P01") << r.message;
  EXPECT_EQ(ordens(790101), "790001:1 790002:2");

  // Inside a transaction the shared position is refused at COMMIT, and nothing stays.
  s.exec("BEGIN");
  s.exec("UPDATE varno_ven.pedido SET ordem_carregamento = 1 WHERE sequencial_pedido = 790002");
  r = s.run("COMMIT");
  EXPECT_EQ(r.sqlstate, "23P01") << r.message;
  EXPECT_EQ(ordens(790101), "790001:1 790002:2");

  // A swap passes through a shared position before its commit.
  s.exec("BEGIN");
  s.exec("UPDATE varno_ven.pedido SET ordem_carregamento = 1 WHERE sequencial_pedido = 790002");
  s.exec("UPDATE varno_ven.pedido SET ordem_carregamento = 2 WHERE sequencial_pedido = 790001");
  s.exec("COMMIT");
  EXPECT_EQ(ordens(790101), "790002:1 790001:2");
}

TEST_F(PosicaoCarregamento, PositionZeroOtherManifestsAndOrdersNoLongerToLoadShareFreely) {
  PgSession s = PgSession::login("VENDEDOR");
  const struct {
    int pedido;
    const char* situacao;
    int romaneio, ordem;
  } linhas[] = {
      {790011, "A", 790101, 0}, {790012, "A", 790101, 0},  // not yet numbered
      {790013, "A", 790101, 3}, {790014, "A", 790102, 3},  // same position, other manifest
      {790015, "F", 790101, 3}, {790016, "C", 790101, 3},  // invoiced and cancelled orders hold no place
      {790017, "A", 0, 3},      {790018, "A", 0, 3},       // on no manifest
  };
  for (const auto& l : linhas) {
    PgResult r = s.run(pedido(l.pedido, l.situacao, l.romaneio, l.ordem));
    EXPECT_TRUE(r.ok) << l.pedido << ": " << r.message;
  }
  // A cancelled order brought back to load on a taken position is refused.
  PgResult r = s.run("UPDATE varno_ven.pedido SET situacao = 'A' WHERE sequencial_pedido = 790016");
  EXPECT_EQ(r.sqlstate, "23P01") << r.message;
}

// The schema load, run on a database whose orders already share positions (as rows written
// before the rule), renumbers each such manifest's orders still to load once and then holds the
// rule; a second load changes nothing.
TEST_F(PosicaoCarregamento, TheSchemaLoadRenumbersPositionsSharedBeforeTheRule) {
  super.exec("ALTER TABLE varno_ven.pedido DROP CONSTRAINT pedido_posicao_carregamento_unica");
  for (const std::string& sql :
       {pedido(790021, "A", 790101, 1), pedido(790022, "A", 790101, 2), pedido(790023, "A", 790101, 2),
        pedido(790024, "A", 790101, 0), pedido(790025, "F", 790101, 2), pedido(790026, "A", 790102, 1),
        pedido(790027, "A", 790102, 4)})
    super.exec(sql);
  std::ifstream f(std::string(VARNO_SOURCE_DIR) + "/database/schema/79_ordem_carregamento.sql");
  ASSERT_TRUE(f.good());
  std::stringstream texto;
  texto << f.rdbuf();
  for (int vez = 0; vez < 2; ++vez) {
    PGresult* r = PQexec(super.raw(), texto.str().c_str());
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
    const std::string erro = PQresultErrorMessage(r);
    PQclear(r);
    ASSERT_TRUE(ok) << erro;
    // The shared pair is renumbered; the invoiced order and the other manifest stay as they were.
    EXPECT_EQ(ordens(790101), "790024:0 790021:1 790022:2 790025:2 790023:3");
    EXPECT_EQ(ordens(790102), "790026:1 790027:4");
  }
  EXPECT_EQ(super.run(pedido(790028, "A", 790101, 3)).sqlstate, "23P01");
}

}  // namespace
}  // namespace varno::test
