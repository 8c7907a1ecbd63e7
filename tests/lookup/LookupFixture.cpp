/*
 * Prepares the database and the two service doubles for the lookup tests. Each SetUp starts the
 * doubles, writes their addresses into the settings tables and selects company 901, so that the
 * code under test finds them as it would find the real services. The connection outlives the
 * single test, while the doubles are stopped in TearDown.
 */
#include "LookupFixture.h"

#include "TestDb.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"

using namespace varno;

namespace lookuptest {

namespace {
// Opened at the first call and then shared by all tests of the process; it is not deleted.
db::Connection& dataBase() {
  static db::Connection* c = [] {
    auto* conn = new db::Connection("Data_Base");
    conn->setParamLines({"SERVER NAME=" + test::host() + ":" + test::port(), "DATABASE NAME=" + test::databaseName(),
                         "USER NAME=ADMIN", "PASSWORD=" + test::password("ADMIN")});
    conn->open();
    return conn;
  }();
  return *c;
}
}  // namespace

void LookupDb::SetUp() {
  // The credentials are set before the start, and both doubles must be running before the SQL
  // below is built, since it contains their port and base URL.
  edoc.setCredentials(kEdocUser, kEdocPassword);
  edoc.start();
  cep.start();
  dataBase();
  test::superExec(
      "INSERT INTO varno_fis.empresa (codigo_empresa, razao_social, cgc) VALUES (901, 'Frigo Teste', '" +
      std::string(kEmpresaCgc) +
      "') ON CONFLICT (codigo_empresa) DO UPDATE SET cgc = EXCLUDED.cgc;"
      "INSERT INTO varno_fis.empresa (codigo_empresa, razao_social, cgc) VALUES (902, 'Sem NFe', '99888777000166') "
      "ON CONFLICT DO NOTHING;"
      "DELETE FROM varno_nfe.parametros WHERE codigo_empresa = 901;"
      "INSERT INTO varno_nfe.parametros (codigo_empresa, edoc_host, edoc_porta, edoc_grupo, edoc_usuario, edoc_senha) "
      "VALUES (901, '127.0.0.1', " +
      std::to_string(edoc.port()) + ", 'GRUPO 1', '" + kEdocUser + "', '" + kEdocPassword +
      "');"
      "INSERT INTO varno.config_varno (id_config_varno) VALUES (1) ON CONFLICT DO NOTHING;"
      "UPDATE varno.config_varno SET ws_cep_host = '" +
      cep.baseUrl() +
      "', ws_cep_token_prefixo = '12', ws_cep_token_modulo = '3', ws_cep_token_sufixo = '4567890';"
      "DELETE FROM varno.cache_cadastro;");
  db::exec("BEGIN VARNO.PKG_VARNO.SET_EMPRESA(:empresa); END;", {{"empresa", 901.0}});
}

void LookupDb::TearDown() {
  edoc.stop();
  cep.stop();
}

// The change lasts until the next SetUp, which deletes the row of company 901 and writes it anew.
void LookupDb::setEdocHost(const std::string& host, int port) {
  test::superExec("UPDATE varno_nfe.parametros SET edoc_host = '" + host + "', edoc_porta = " + std::to_string(port) +
                  " WHERE codigo_empresa = 901");
}

db::Value LookupDb::value(const std::string& sql) { return db::scalar(sql); }
long long LookupDb::count(const std::string& sql) { return db::scalar(sql).asInteger(); }

}  // namespace lookuptest
