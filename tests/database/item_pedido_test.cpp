// The order item's one model in the schema: an item names its product by key and its measure,
// or it is not stored; the product code follows the key; the order's stored total follows
// every item write in the same transaction, also when two sessions add items at once; the
// item value rule rounds halves to even; an item has one distribution row.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "PgSession.h"

namespace varno::test {
namespace {

class ItemPedido : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    superExec(R"SQL(
      INSERT INTO varno_fis.empresa (codigo_empresa, razao_social) VALUES (931, 'Itens') ON CONFLICT DO NOTHING;
      INSERT INTO varno.usuario_empresa (username, codigo_empresa) VALUES ('VENDEDOR', 931) ON CONFLICT DO NOTHING;
      INSERT INTO varno_ven.produto (codigo_produto, sequencial_produto, descricao, codigo_unidade_medida,
                                     codigo_unidade_peso, peso_liquido, peso_bruto)
        VALUES ('9310', 9310, 'Costela', 'KG', 'KG', 1.5, 1.6), ('9311', 9311, 'Caixa', 'CX', NULL, 20, 21);
    )SQL");
  }
  static void TearDownTestSuite() {
    // Rows keyed by hand go again: the schema's sequences are checked against the tables.
    superExec(R"SQL(
      DELETE FROM varno_ven.pedido_distribuicao_rede WHERE sequencial_pedido IN (9301, 9302)
         OR sequencial_item_pedido BETWEEN 93100 AND 93199;
      DELETE FROM varno_ven.item_pedido WHERE sequencial_pedido IN (9301, 9302);
      DELETE FROM varno_ven.pedido WHERE sequencial_pedido IN (9301, 9302);
      DELETE FROM varno_ven.produto WHERE sequencial_produto IN (9310, 9311);
    )SQL");
  }
  void SetUp() override {
    superExec(R"SQL(
      DELETE FROM varno_ven.pedido_distribuicao_rede WHERE sequencial_pedido IN (9301, 9302);
      DELETE FROM varno_ven.item_pedido WHERE sequencial_pedido IN (9301, 9302);
      DELETE FROM varno_ven.pedido WHERE sequencial_pedido IN (9301, 9302);
      INSERT INTO varno_ven.pedido (sequencial_pedido, numero_pedido, codigo_empresa, data_emissao, situacao, fechado)
        VALUES (9301, '9301', 931, CURRENT_DATE, 'A', 0), (9302, '9302', 931, CURRENT_DATE, 'A', 0);
    )SQL");
  }
  // An item as the item screen stores it.
  static std::string item(int chave, int pedido, int produto, const std::string& quantidade, const std::string& preco,
                          const char* medida = "P", const std::string& desconto = "0") {
    return "INSERT INTO varno_ven.item_pedido (sequencial_item_pedido, sequencial_pedido, sequencial_produto, "
           "quantidade, quantidade_original, valor_unitario, desconto, tipo_unidade_medida, modo_embarque, expedido) "
           "VALUES (" + std::to_string(chave) + ", " + std::to_string(pedido) + ", " + std::to_string(produto) + ", " +
           quantidade + ", " + quantidade + ", " + preco + ", " + desconto + ", '" + medida + "', 'L', 0)";
  }
  static std::string total(PgSession& s, int pedido) {
    return s.scalar("SELECT valor_total FROM varno_ven.pedido WHERE sequencial_pedido = " + std::to_string(pedido));
  }
};

TEST_F(ItemPedido, AnItemWithoutItsProductOrMeasureIsNotStored) {
  PgSession s = PgSession::login("VENDEDOR");
  struct Caso {
    const char* nome;
    std::string sql;
    const char* sqlstate;
  } casos[] = {
      {"no product key",
       "INSERT INTO varno_ven.item_pedido (sequencial_item_pedido, sequencial_pedido, codigo_produto, quantidade, "
       "valor_unitario, tipo_unidade_medida) VALUES (93101, 9301, '9310', 1, 1, 'P')",
       "23502"},
      {"no measure",
       "INSERT INTO varno_ven.item_pedido (sequencial_item_pedido, sequencial_pedido, sequencial_produto, quantidade, "
       "valor_unitario) VALUES (93101, 9301, 9310, 1, 1)",
       "23502"},
      {"a measure that is none", item(93101, 9301, 9310, "1", "1", "X"), "23514"},
      {"a product that does not exist", item(93101, 9301, 99999, "1", "1"), "23502"},  // no code comes of it
      {"a product that does not exist, with a code",
       "INSERT INTO varno_ven.item_pedido (sequencial_item_pedido, sequencial_pedido, sequencial_produto, "
       "codigo_produto, quantidade, valor_unitario, tipo_unidade_medida) VALUES (93101, 9301, 99999, '9310', 1, 1, 'P')",
       "23503"},
      {"a product code of another product",
       "INSERT INTO varno_ven.item_pedido (sequencial_item_pedido, sequencial_pedido, sequencial_produto, "
       "codigo_produto, quantidade, valor_unitario, tipo_unidade_medida) VALUES (93101, 9301, 9310, '9311', 1, 1, 'P')",
       "P0001"},
  };
  for (const Caso& c : casos) {
    PgResult r = s.run(c.sql);
    EXPECT_FALSE(r.ok) << c.nome;
    EXPECT_EQ(r.sqlstate, c.sqlstate) << c.nome << ": " << r.message;
  }
  EXPECT_EQ(s.scalar("SELECT count(*) FROM varno_ven.item_pedido WHERE sequencial_pedido = 9301"), "0");
  EXPECT_EQ(total(s, 9301), "0");
}

TEST_F(ItemPedido, TheProductCodeAndTheQuantityToInvoiceFollowTheItem) {
  PgSession s = PgSession::login("VENDEDOR");
  s.exec(item(93101, 9301, 9310, "10", "20"));
  auto linha = [&] {
    return s.scalar("SELECT codigo_produto || '/' || quantidade_faturar::float8 FROM varno_ven.item_pedido "
                    "WHERE sequencial_item_pedido = 93101");
  };
  EXPECT_EQ(linha(), "9310/10");
  // invoicing, outside this system, lowers what is left to invoice; a new quantity starts it again
  s.exec("UPDATE varno_ven.item_pedido SET quantidade_faturar = 0 WHERE sequencial_item_pedido = 93101");
  s.exec("UPDATE varno_ven.item_pedido SET valor_unitario = 21 WHERE sequencial_item_pedido = 93101");
  EXPECT_EQ(linha(), "9310/0");
  s.exec("UPDATE varno_ven.item_pedido SET quantidade = 12 WHERE sequencial_item_pedido = 93101");
  EXPECT_EQ(linha(), "9310/12");
  // another product key brings its code; a code given alone must be the key's
  s.exec("UPDATE varno_ven.item_pedido SET sequencial_produto = 9311 WHERE sequencial_item_pedido = 93101");
  EXPECT_EQ(linha(), "9311/12");
  PgResult r = s.run("UPDATE varno_ven.item_pedido SET codigo_produto = '9310' WHERE sequencial_item_pedido = 93101");
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(linha(), "9311/12");
  // a product whose code is renamed keeps its items
  superExec("UPDATE varno_ven.produto SET codigo_produto = '9311A' WHERE sequencial_produto = 9311");
  EXPECT_EQ(linha(), "9311A/12");
  superExec("UPDATE varno_ven.produto SET codigo_produto = '9311' WHERE sequencial_produto = 9311");
}

TEST_F(ItemPedido, TheStoredTotalFollowsEveryItemWriteInItsTransaction) {
  PgSession s = PgSession::login("VENDEDOR");
  s.exec(item(93101, 9301, 9310, "10", "20"));                   // 200,00
  s.exec(item(93102, 9301, 9311, "3", "2.5", "U"));               // 7,50
  s.exec(item(93103, 9301, 9310, "0.5", "20.25"));                // 10,125 -> 10,12
  EXPECT_EQ(total(s, 9301), "217.62");
  s.exec("UPDATE varno_ven.item_pedido SET desconto = 10 WHERE sequencial_item_pedido = 93101");  // 180,00
  EXPECT_EQ(total(s, 9301), "197.62");
  s.exec("UPDATE varno_ven.item_pedido SET rotulo = 'CANCELADO' WHERE sequencial_item_pedido = 93102");
  EXPECT_EQ(total(s, 9301), "190.12");
  // an item moved to another order moves its value
  s.exec("UPDATE varno_ven.item_pedido SET sequencial_pedido = 9302 WHERE sequencial_item_pedido = 93103");
  EXPECT_EQ(total(s, 9301), "180.00");
  EXPECT_EQ(total(s, 9302), "10.12");
  // a write that is rolled back leaves the total as it was
  s.exec("BEGIN");
  s.exec("DELETE FROM varno_ven.item_pedido WHERE sequencial_item_pedido = 93101");
  EXPECT_EQ(total(s, 9301), "0");
  s.exec("ROLLBACK");
  EXPECT_EQ(total(s, 9301), "180.00");
  s.exec("DELETE FROM varno_ven.item_pedido WHERE sequencial_pedido = 9301");
  EXPECT_EQ(total(s, 9301), "0");
  // the value the server functions give is the stored one
  EXPECT_EQ(s.scalar("SELECT varno_ven.valor_pedido(9302)"), total(s, 9302));
}

TEST_F(ItemPedido, TwoSessionsAddingItemsToOneOrderLeaveTheSumOfBoth) {
  PgSession a = PgSession::login("VENDEDOR");
  PgSession b = PgSession::login("VENDEDOR");
  a.exec("BEGIN");
  a.exec(item(93101, 9301, 9310, "10", "20"));
  // b's item waits for a's: the order row is locked until a ends
  ASSERT_EQ(PQsendQuery(b.raw(), item(93102, 9301, 9310, "1", "5").c_str()), 1);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  ASSERT_EQ(PQconsumeInput(b.raw()), 1);
  EXPECT_EQ(PQisBusy(b.raw()), 1) << "the second item did not wait for the first";
  a.exec("COMMIT");
  PGresult* r;
  bool ok = true;
  while ((r = PQgetResult(b.raw())) != nullptr) {
    ok = ok && PQresultStatus(r) == PGRES_COMMAND_OK;
    PQclear(r);
  }
  EXPECT_TRUE(ok) << PQerrorMessage(b.raw());
  EXPECT_EQ(total(a, 9301), "205.00");
  EXPECT_EQ(a.scalar("SELECT varno_ven.valor_pedido(9301)"), "205.00");
}

TEST_F(ItemPedido, TheItemValueRoundsHalvesToEven) {
  PgSession s = PgSession::login("VENDEDOR");
  // expedido, medida, peso lido, preço, unidades expedidas, quantidade, peso médio, unidade peso,
  // unidade medida, peso líquido, país, índice, moeda estrangeira, casas, desconto
  struct Caso {
    const char* args;
    const char* valor;
  } casos[] = {
      {"0, 'P', 0, 20.25, 0, 0.5, NULL, 'KG', 'KG', 1, 1058, 0, 2, 2, 0", "10.12"},   // 10,125
      {"0, 'P', 0, 20.27, 0, 0.5, NULL, 'KG', 'KG', 1, 1058, 0, 2, 2, 0", "10.14"},   // 10,135
      {"0, 'P', 0, 10.01, 0, 0.5, NULL, 'KG', 'KG', 1, 1058, 0, 2, 2, 0", "5.00"},    // 5,005
      {"0, 'P', 0, 33.33, 0, 1, NULL, 'KG', 'KG', 1, 1058, 0, 2, 2, 10", "30.00"},    // 29,997
      {"0, 'P', 0, 10.125, 0, 10, NULL, 'KG', 'KG', 1, 1058, 0, 2, 2, 0", "101.25"},
      {"0, 'U', 0, 10, 0, 3, NULL, 'KG', 'KG', 1.5, 1058, 0, 2, 2, 0", "45.00"},      // 3 units of 1,5 kg
      {"0, 'U', 0, 10, 0, 3, 1.25, 'KG', 'KG', 1.5, 1058, 0, 2, 2, 0", "37.50"},      // the item's own average
      {"0, 'U', 0, 26, 0, 2, NULL, NULL, 'CX', 20, 1058, 0, 2, 2, 0", "52.00"},       // units of a box
      {"1, 'U', 29.5, 10, 0, 3, NULL, 'KG', 'KG', 1.5, 1058, 0, 2, 2, 0", "295.00"},  // weighed at shipping
      {"1, 'U', 0, 26, 4, 2, NULL, NULL, 'CX', 20, 1058, 0, 2, 2, 0", "104.00"},      // shipped units
      {"1, 'P', 9.8, 10, 0, 10, NULL, 'KG', 'KG', 1, 1058, 0, 2, 2, 0", "98.00"},     // shipped kilos
      {"0, 'P', 0, 2.015, 0, 0.5, NULL, 'KG', 'KG', 1, 5860, 7, 7, 2, 0", "1.0075"},  // foreign currency, whole
      {"0, 'P', 0, 2.015, 0, 0.5, NULL, 'KG', 'KG', 1, 5860, 7, 8, 2, 0", "1.01"},    // another index: rounded
  };
  for (const Caso& c : casos) {
    const std::string valor = "varno_ven_pkg_item_pedido.calcular_valor_total(" + std::string(c.args) + ")";
    EXPECT_EQ(s.scalar("SELECT " + valor + " = " + c.valor), "t") << c.args << " gives " << s.scalar("SELECT " + valor);
  }
  for (auto [v, r] : std::initializer_list<std::pair<const char*, const char*>>{
           {"10.125", "10.12"}, {"10.135", "10.14"}, {"-10.125", "-10.12"}, {"-10.135", "-10.14"}, {"0.005", "0.00"},
           {"0.015", "0.02"}, {"2.5001", "2.50"}, {"7", "7.00"}})
    EXPECT_EQ(s.scalar(std::string("SELECT varno.arredonda_par(") + v + ", 2)"), r) << v;
  EXPECT_TRUE(s.run("SELECT varno.arredonda_par(NULL, 2)").firstIsNull());
}

TEST_F(ItemPedido, AnItemHasOneDistributionRow) {
  PgSession s = PgSession::login("VENDEDOR");
  s.exec(item(93101, 9301, 9310, "10", "20"));
  const std::string linha = "INSERT INTO varno_ven.pedido_distribuicao_rede (sequencial_pedido, sequencial_item_pedido) "
                            "VALUES (9301, 93101)";
  s.exec(linha);
  PgResult r = s.run(linha);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.sqlstate, "23505");
}

}  // namespace
}  // namespace varno::test
