/*
 * Gives the demo tests one database, loaded once per process, and one ADMIN connection that the
 * library works on. The suite's setup runs the SQL files, has the library loaded, then opens the
 * connection, writes its session rows and hands it over with DBSync. The connection and the load
 * error are globals, so they outlast each fixture object, while the collected dialog errors belong
 * to a single test, which fails at its end if there are any.
 */
#include "DemoFixture.h"

#include <libpq-fe.h>

#include <QDir>
#include <QFile>

#include "TestDb.h"
#include "host/DataModule_Library.h"
#include "host/Library.h"
#include "host/varno_library.h"
#include "orders/U_DigitacaoPedido.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/ui/Abort.h"

namespace varno::demo_test {

namespace {

// Stays empty on success; loading stops at the first file that fails, and SetUp then fails the
// test with this text.
std::string g_loadError;
PGconn* g_host = nullptr;

// The demo files in name order, as database/cluster loads them.
void carregaDemo() {
  const QDir dir(QStringLiteral(VARNO_DEMO_DIR));
  for (const QString& nome : dir.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name)) {
    QFile f(dir.filePath(nome));
    if (!f.open(QIODevice::ReadOnly)) {
      g_loadError = "cannot read " + nome.toStdString();
      return;
    }
    try {
      test::superExec(f.readAll().toStdString());
    } catch (const std::exception& e) {
      g_loadError = nome.toStdString() + ": " + e.what();
      return;
    }
  }
}

// Reports a failed statement without throwing or ending the caller. Both statuses count as success
// because a SELECT, such as the set_empresa call, returns tuples.
void exec(const char* sql) {
  PGresult* r = PQexec(g_host, sql);
  const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK;
  if (!ok) ADD_FAILURE() << sql << ": " << PQresultErrorMessage(r);
  PQclear(r);
}

}  // namespace

void DemoDb::SetUpTestSuite() {
  if (g_host) return;
  carregaDemo();
  ASSERT_TRUE(host::EnsureLoaded());
  novaSessaoHost();
}

void DemoDb::novaSessaoHost() {
  // The old connection is closed last, after DBSync has handed over the new one, so the library is
  // not left working on a closed one.
  PGconn* anterior = g_host;
  g_host = PQconnectdb(test::conninfo("ADMIN", test::password("ADMIN")).c_str());
  ASSERT_EQ(PQstatus(g_host), CONNECTION_OK) << PQerrorMessage(g_host);
  // The host's session rows, as apps/host writes them.
  const std::string linhas[][2] = {{"*BDE*SERVER NAME", test::host() + ":" + test::port()},
                                   {"*BDE*DATABASE NAME", test::databaseName()},
                                   {"*BDE*USER NAME", "ADMIN"},
                                   {"*BDE*PASSWORD", test::password("ADMIN")},
                                   {"*BDE*LANGUAGE", "1"},
                                   {"*BDE*DEFAULT COMPANY", "1"}};
  // The running number becomes n_value: 1 for the server name up to 6 for the default company.
  int n = 0;
  for (const auto& l : linhas) {
    const std::string pos = std::to_string(++n);
    const char* v[3] = {l[0].c_str(), l[1].c_str(), pos.c_str()};
    PGresult* r = PQexecParams(g_host, "INSERT INTO varno.varno_session (name, c_value, n_value) VALUES ($1,$2,$3)", 3,
                               nullptr, v, nullptr, nullptr, 0);
    EXPECT_EQ(PQresultStatus(r), PGRES_COMMAND_OK) << PQresultErrorMessage(r);
    PQclear(r);
  }
  DBSync(nullptr, g_host, nullptr);
  exec("SELECT varno_pkg_varno.set_empresa(1)");
  if (anterior) PQfinish(anterior);
}

int DemoDb::pidSessaoHost() { return g_host ? PQbackendPID(g_host) : 0; }
PGconn* DemoDb::sessaoHost() { return g_host; }

void DemoDb::SetUp() {
  ASSERT_TRUE(loadError().empty()) << loadError();
  // The handler captures this fixture, so TearDown must put the previous one back before the
  // object goes away.
  previous = ui::setErrorHandler([this](std::exception_ptr e) {
    try {
      std::rethrow_exception(e);
    } catch (const std::exception& x) {
      errors << QString::fromUtf8(x.what());
    }
  });
}

void DemoDb::TearDown() {
  ui::setErrorHandler(previous);
  EXPECT_TRUE(errors.isEmpty()) << errors.join(QStringLiteral("\n")).toStdString();
}

const std::string& DemoDb::loadError() { return g_loadError; }

double DemoDb::num(const std::string& sql) { return db::scalar(sql).asFloat(); }
std::string DemoDb::txt(const std::string& sql) { return db::scalar(sql).asString(); }

void DemoDb::listaNoPedido(orders::TF_DigitacaoPedido& lista, double sequencialPedido) {
  lista.ConsultaPedidoRomaneio(1, sequencialPedido, 1,
                               db::DateTime(db::scalar("SELECT TRUNC(SYSDATE) FROM DUAL").asDateTime()));
  ASSERT_EQ(lista.MainTable.recordCount(), 1);
  lista.origem = QStringLiteral("CA");
}

}  // namespace varno::demo_test
