#pragma once
// The test database of this test binary: a fresh copy of the template that
// scripts/test built, created before the first test and dropped at exit.
#include <string>

typedef struct pg_conn PGconn;

namespace varno::test {

// Creates the binary's database when VARNO_TEST_NEEDS_DB is set (the test mains call it).
void setUpDatabase(const char* argv0);
void tearDownDatabase();

// Name of this binary's database; fails the test run when there is none.
const std::string& databaseName();
// libpq conninfo for the test database as the given login role and password.
std::string conninfo(const std::string& user, const std::string& password);
// As the superuser (schema work in fixtures only).
std::string superConninfo(const std::string& db = "");
// The password of a login role of the test cluster ("ADMIN", "VENDEDOR", ...).
std::string password(const std::string& role);
// Socket folder and port, for code that builds its own parameter list.
std::string host();
std::string port();
// Runs one SQL text as the superuser on the test database; throws on failure.
void superExec(const std::string& sql);
// True once some session of the test database waits for a lock (polled for a few seconds): a
// desk on screen has reached a row another desk's open transaction holds.
bool esperaBloqueio();
// The body of both test mains: gtest set-up, the binary's database, the tests, the clean-up.
int runAllTests(int argc, char** argv);

// Every login session a test opens gets the application role enabled (as the host does
// before handing a session over; see SessionRole.cpp). Role tests turn that off, or connect
// once without it.
void setEnableRoleOnConnect(bool on);
bool enableRoleOnConnect();
PGconn* connectWithoutRole(const std::string& conninfo);

// SQL that stores order items as the item screen stores them: the product's key (the product
// is registered when missing), a measure, the quantity also as the original one, no discount,
// read at shipping and not shipped yet. Each row of `valores` is (item key, order key, product
// code, quantity, unit price, measure 'P' kilos or 'U' units).
inline std::string itensComoTela(const std::string& valores) {
  return "INSERT INTO varno_ven.produto (codigo_produto, descricao) SELECT DISTINCT v.c, 'Produto ' || v.c FROM "
         "(VALUES " + valores + ") v (k, p, c, q, v, t) ON CONFLICT DO NOTHING;\n"
         "INSERT INTO varno_ven.item_pedido (sequencial_item_pedido, sequencial_pedido, sequencial_produto, "
         "quantidade, quantidade_original, valor_unitario, desconto, tipo_unidade_medida, modo_embarque, expedido, "
         "quantidade_expedido, quantidade_peso) "
         "SELECT v.k, v.p, pr.sequencial_produto, v.q, v.q, v.v, 0, v.t, 'L', 0, 0, 0 FROM (VALUES " + valores +
         ") v (k, p, c, q, v, t) JOIN varno_ven.produto pr ON pr.codigo_produto = v.c;\n";
}

// Creates one more fresh database from the template (for tests that need isolation); returns its name.
std::string createFreshDatabase(const std::string& suffix);

}  // namespace varno::test
