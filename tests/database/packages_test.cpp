// Server package stand-ins: the session's company and rights, error messages, application
// errors, accounting inconsistencies and the order validation.
#include <gtest/gtest.h>

#include "PgSession.h"

namespace varno::test {
namespace {

// Fixture for the tests on a session's current company. Its tests only read the seeded rows and
// set the company of sessions they open themselves, so they can run in any order.
class Packages : public ::testing::Test {
 protected:
  // Seeded once for the suite. ON CONFLICT DO NOTHING lets it run again on a database that has the
  // rows, but a row already there keeps its old values. The rights of companies 1 and 2 are
  // opposites (0,0,1 and 1,1,0), and company 3, the one in the employee row, has no rights row, so
  // an answer taken from the wrong company shows.
  static void SetUpTestSuite() {
    superExec(R"SQL(
      INSERT INTO varno_fis.empresa (codigo_empresa, razao_social) VALUES (1, 'Um'), (2, 'Dois'), (3, 'Tres')
        ON CONFLICT DO NOTHING;
      INSERT INTO varno_rh.funcionario (codigo_funcionario, nome, username, codigo_empresa)
        VALUES (901, 'Vendedor', 'VENDEDOR', 3) ON CONFLICT DO NOTHING;
      INSERT INTO varno.usuario_empresa (username, codigo_empresa, no_insert, no_update, no_delete)
        VALUES ('VENDEDOR', 1, 0, 0, 1), ('VENDEDOR', 2, 1, 1, 0) ON CONFLICT DO NOTHING;
    )SQL");
  }
};

// Both sessions use one login: b sets company 1 after a has set 2, so a value kept per user would
// make a read 1.
TEST_F(Packages, TheCurrentCompanyBelongsToTheSession) {
  PgSession a = PgSession::login("VENDEDOR");
  PgSession b = PgSession::login("VENDEDOR");
  // Until one is set, the company of the user's employee row.
  EXPECT_EQ(a.scalar("SELECT varno_pkg_varno.get_empresa()"), "3");
  // The company goes in as float8 here, as an integer literal for b and as numeric in the block
  // below; the procedure has to accept all three.
  a.exec("SELECT varno_pkg_varno.set_empresa($1::float8)", {"2"});
  b.exec("SELECT varno_pkg_varno.set_empresa(1)");
  EXPECT_EQ(a.scalar("SELECT varno_pkg_varno.get_empresa()"), "2");
  EXPECT_EQ(b.scalar("SELECT varno_pkg_varno.get_empresa()"), "1");
  // A block calls the procedure as a statement.
  a.exec("DO $$ BEGIN PERFORM varno_pkg_varno.set_empresa(1::numeric); END $$");
  EXPECT_EQ(a.scalar("SELECT varno_pkg_varno.get_empresa()"), "1");
}

TEST_F(Packages, AUserWithoutEmployeeRowHasNoCompanyUntilOneIsSet) {
  PgSession s = PgSession::login("SUPERVISOR");
  // Uses run() and checks ok first, so that a failed call is not taken for the null that is
  // expected.
  PgResult r = s.run("SELECT varno_pkg_varno.get_empresa()");
  ASSERT_TRUE(r.ok) << r.message;
  EXPECT_TRUE(r.firstIsNull());
}

TEST_F(Packages, DenialsFollowTheCurrentCompany) {
  PgSession s = PgSession::login("VENDEDOR");
  // Joins the three flags in the order insert, update, delete, so company 1's row (0,0,1) reads
  // "001". NVL is needed because a single null would make the whole concatenation null; it also
  // means that "000" does not tell a null flag from a zero.
  const char* sql =
      "SELECT NVL(varno_pkg_varno.get_NO_INSERT(),0)::text || NVL(varno_pkg_varno.get_NO_UPDATE(),0)::text || "
      "NVL(varno_pkg_varno.get_NO_DELETE(),0)::text";
  s.exec("SELECT varno_pkg_varno.set_empresa(1)");
  EXPECT_EQ(s.scalar(sql), "001");
  s.exec("SELECT varno_pkg_varno.set_empresa(2)");
  EXPECT_EQ(s.scalar(sql), "110");
  s.exec("SELECT varno_pkg_varno.set_empresa(3)");  // no rights row: no denial known
  EXPECT_EQ(s.scalar(sql), "000");
  // The company is an argument here, while the session's current one is still 3. Companies 1 and 2
  // have a rights row and give 1; company 3 gives 0 although it is the one in the user's employee
  // row.
  EXPECT_EQ(s.scalar("SELECT varno.permissao_empresa(1)::text || varno.permissao_empresa(2)::text || "
                     "varno.permissao_empresa(3)::text"),
            "110");
  EXPECT_EQ(s.scalar("SELECT string_agg(codigo_empresa::text, ',' ORDER BY 1) FROM varno.empresas_permitidas"), "1,2");
}

struct MessageCase {
  const char* name;
  const char* raw;  // nullptr: SQL null
  const char* shown;  // nullptr: null
};

class ErrorMessages : public ::testing::TestWithParam<MessageCase> {};

TEST_P(ErrorMessages, MensagemErroGivesTheUserText) {
  const MessageCase& c = GetParam();
  PgSession s = PgSession::login("ADMIN");
  // A null goes in as a literal NULL and an empty text as a bound value, so the function meets
  // both kinds of missing message.
  PgResult r = c.raw ? s.run("select varno_pkg_erro.mensagem_erro($1) mensagem from dual", {c.raw})
                     : s.run("select varno_pkg_erro.mensagem_erro(NULL) mensagem from dual");
  ASSERT_TRUE(r.ok) << r.message;
  if (!c.shown) {
    EXPECT_TRUE(r.firstIsNull()) << r.value();
  } else {
    EXPECT_FALSE(r.firstIsNull());
    EXPECT_EQ(r.value(), c.shown);
  }
}

// A code in the application range loses its "ORA-20001: " prefix and whatever follows the first
// line, so the stack line with ORA-06512 disappears. ORA-00001 is replaced by a fixed text, while
// the unknown ORA-12345 comes back whole, code included. Empty input gives null, as in Oracle,
// where an empty string is null.
const MessageCase kMessages[] = {
    {"ApplicationError", "ORA-20001: Pedido sem itens!", "Pedido sem itens!"},
    {"ApplicationErrorWithStack", "ORA-20001: Pedido sem itens!\nORA-06512: at \"VARNO_VEN.PKG_PEDIDO\", line 10",
     "Pedido sem itens!"},
    {"OtherApplicationCode", "ORA-20999: Limite excedido", "Limite excedido"},
    {"KnownServerError", "ORA-00001: unique constraint (VARNO_VEN.PK_PEDIDO) violated", "Registro já cadastrado!"},
    {"UnknownServerError", "ORA-12345: something", "ORA-12345: something"},
    {"NotAnOracleError", "connection lost", "connection lost"},
    {"Empty", "", nullptr},
    {"Null", nullptr, nullptr},
};

// GoogleTest builds the test's name from this, so each case name must be unique and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, ErrorMessages, ::testing::ValuesIn(kMessages),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ApplicationErrors, ArriveAsP0001WithTheOracleText) {
  PgSession s = PgSession::login("ADMIN");
  // Needs a database without an order 987654; the key must also come back inside the message.
  PgResult r = s.run("SELECT varno_ven_pkg_pedido.gera_pedido_distribuicao_rede(987654)");
  EXPECT_EQ(r.sqlstate, "P0001");
  EXPECT_EQ(r.message, "ORA-20001: Pedido 987654 não encontrado!");

  r = s.run("DO $$ BEGIN PERFORM raise_application_error(-20123, 'texto do erro'); END $$");
  EXPECT_EQ(r.sqlstate, "P0001");
  EXPECT_EQ(r.message, "ORA-20123: texto do erro");

  // Oracle accepts only -20999 to -20000 here. A number outside that range is itself reported, as
  // ORA-21000, under the same SQLSTATE, so a client has to read the code from the message text.
  r = s.run("SELECT raise_application_error(-1, 'x')");
  EXPECT_EQ(r.sqlstate, "P0001");
  EXPECT_EQ(r.message, "ORA-21000: error number argument to raise_application_error of -1 is out of range");
}

TEST(AccountingInconsistencies, GravaListsTheSessionsNotedRowsAndZeraForgetsThem) {
  PgSession a = PgSession::login("ADMIN");
  PgSession b = PgSession::login("ADMIN");
  // Only the key varies between calls, which makes NF-1 and NF-2 tell the two notes apart.
  const char* note =
      "SELECT varno_fis_pkg_inconsistencia_contabil.registra_inconsistencia(1, sysdate(), $1, 'NFS', '123', "
      "'Conta contábil não informada')";
  // The computed description comes after i.*, so it is the last column of a row; the key is read
  // by its position within the table's own columns, so a change in their order breaks the index
  // used below.
  const char* list =
      "select i.*, substr(i.descricao_erro, 1, 250) descricao from varno_fis.inconsistencia_contabilizacao i "
      "order by i.data, i.especie";
  a.exec(note, {"NF-1"});

  // Runs while a's note is still unwritten: if notes were shared between sessions, this call would
  // write NF-1.
  b.exec("SELECT varno_fis_pkg_inconsistencia_contabil.grava_inconsistencia()");  // B noted nothing
  EXPECT_TRUE(b.run(list).rows.empty());

  a.exec("SELECT varno_fis_pkg_inconsistencia_contabil.grava_inconsistencia()");
  PgResult rows = a.run(list);
  ASSERT_TRUE(rows.ok) << rows.message;
  ASSERT_EQ(rows.rows.size(), 1u);
  EXPECT_EQ(rows.rows[0][2], "NF-1");                      // CHAVE
  EXPECT_EQ(rows.rows[0].back(), "Conta contábil não informada");  // DESCRICAO
  // The first call used up the note, so the list stays at one row; a note that was kept would be
  // written a second time.
  a.exec("SELECT varno_fis_pkg_inconsistencia_contabil.grava_inconsistencia()");  // nothing new noted
  EXPECT_EQ(a.run(list).rows.size(), 1u);

  // The dialog's clean-up: forget what was noted, empty the list.
  a.exec(note, {"NF-2"});
  a.exec("SELECT varno_fis_pkg_inconsistencia_contabil.zera_inconsistencia()");
  a.exec("DELETE FROM VARNO_FIS.INCONSISTENCIA_CONTABILIZACAO");
  // This call is the real check: had NF-2 survived the clean-up, it would be written into the
  // emptied list.
  a.exec("SELECT varno_fis_pkg_inconsistencia_contabil.grava_inconsistencia()");
  EXPECT_TRUE(a.run(list).rows.empty());
}

struct OrderCase {
  const char* name;
  const char* setup;  // rows for order 7001 (run as the superuser)
  const char* result;  // nullptr: the order may be closed
};

class OrderValidation : public ::testing::TestWithParam<OrderCase> {};

TEST_P(OrderValidation, ValidarPedidoSaysWhyAnOrderMayNotBeClosed) {
  const OrderCase& c = GetParam();
  // Every case reuses order 7001, so what the case before left is removed first, the items ahead
  // of their order. The products must exist before a setup runs, because ITEM looks them up.
  superExec("DELETE FROM varno_ven.item_pedido WHERE sequencial_pedido = 7001;"
            "DELETE FROM varno_ven.pedido WHERE sequencial_pedido = 7001;"
            "INSERT INTO varno_ven.produto (codigo_produto, descricao) VALUES ('P1', 'Picanha'), ('P2', 'Alcatra') "
            "ON CONFLICT DO NOTHING;");
  // An empty setup leaves order 7001 deleted, which is what the "Missing" case needs.
  if (*c.setup) superExec(c.setup);
  PgSession s = PgSession::login("VENDEDOR");
  PgResult r = s.run("SELECT varno_ven_pkg_pedido.validar_pedido($1::float8)", {"7001"});
  ASSERT_TRUE(r.ok) << r.message;
  if (c.result) {
    EXPECT_EQ(r.value(), c.result);
  } else {
    EXPECT_TRUE(r.firstIsNull()) << r.value();
  }
}

// A macro rather than a constant, because the compiler joins only adjacent literals into the one
// string that a setup points to.
#define ORDER "INSERT INTO varno_ven.pedido (sequencial_pedido, codigo_empresa, data_emissao, codigo_cliente, situacao) "
// An item as the item screen stores it: its product's key and its measure.
#define ITEM(item, produto, quantidade, preco, rotulo)                                                             \
  "INSERT INTO varno_ven.item_pedido (sequencial_item_pedido, sequencial_pedido, sequencial_produto, "            \
  "tipo_unidade_medida, quantidade, valor_unitario, rotulo) SELECT " item ", 7001, sequencial_produto, 'P', "      \
  quantidade ", " preco ", " rotulo " FROM varno_ven.produto WHERE codigo_produto = '" produto "';"
// The cases also fix which reason wins when several apply. "Cancelled" has no customer either, yet
// the status is reported; "NoCustomer" has no items, yet the customer is. In "Complete" the second
// item has quantity 0 and price 0 but is cancelled, so it does not block the order.
const OrderCase kOrders[] = {
    {"Missing", "", "Pedido 7001 não encontrado!"},
    {"Cancelled", ORDER "VALUES (7001, 1, CURRENT_DATE, NULL, 'C');", "Pedido cancelado não pode ser fechado!"},
    {"NoCustomer", ORDER "VALUES (7001, 1, CURRENT_DATE, NULL, 'P');", "Pedido sem cliente informado!"},
    {"NoItems", ORDER "VALUES (7001, 1, CURRENT_DATE, 5, 'P');", "Pedido sem itens!"},
    {"OnlyCancelledItems",
     ORDER "VALUES (7001, 1, CURRENT_DATE, 5, 'P');" ITEM("70011", "P1", "1", "10", "'CANCELADO'"),
     "Pedido sem itens!"},
    {"ItemWithoutPrice",
     ORDER "VALUES (7001, 1, CURRENT_DATE, 5, 'P');" ITEM("70011", "P1", "2", "0", "NULL"),
     "Pedido possui itens sem quantidade ou sem preço!"},
    {"Complete",
     ORDER "VALUES (7001, 1, CURRENT_DATE, 5, 'P');" ITEM("70011", "P1", "2", "9.5", "NULL")
     ITEM("70012", "P2", "0", "0", "'CANCELADO'"),
     nullptr},
};
#undef ORDER
#undef ITEM

INSTANTIATE_TEST_SUITE_P(Cases, OrderValidation, ::testing::ValuesIn(kOrders),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace varno::test
