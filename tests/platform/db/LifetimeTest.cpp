// Owners detach what depends on them, even when one throws: a connection closing with a
// dataset whose close handler throws. Also run under valgrind (platform_db_lifetime_valgrind)
// and in the AddressSanitizer build: an invalid read or a lost libpq session fails it.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

#include "DbFixture.h"
#include "platform/db/Query.h"

using namespace varno::db;

namespace {

std::unique_ptr<Connection> ownSession(const char* name) {
  auto c = std::make_unique<Connection>(name);
  c->setParamLines(dbtest::paramLines("VENDEDOR"));
  c->open();
  return c;
}

void openWithRefusingClose(Query& q, int& closes) {
  q.sql().setText("SELECT 1 AS UM FROM DUAL");
  q.beforeClose = [&closes](Dataset&) {
    ++closes;
    throw std::runtime_error("fechamento recusado");
  };
  q.open();
}

}  // namespace

TEST(Lifetime, DeletingAConnectionDetachesADatasetWhoseCloseHandlerThrows) {
  dbtest::createTables();
  int closes = 0;
  Query a("Vida"), b("Vida");
  {
    auto c = ownSession("Vida");
    openWithRefusingClose(a, closes);
    b.sql().setText("SELECT 2 AS DOIS FROM DUAL");
    b.open();
    EXPECT_EQ(c->datasetCount(), 2);
    c.reset();  // must neither throw nor leave a or b pointing at it
  }
  EXPECT_EQ(closes, 1);
  EXPECT_FALSE(a.active());
  EXPECT_FALSE(b.active());
  EXPECT_EQ(Connection::find("Vida"), nullptr);
  // The queries outlive the connection and reopen on a new one of the same name.
  auto again = ownSession("Vida");
  a.beforeClose = nullptr;
  a.open();
  EXPECT_EQ(a.fieldByName("UM").asInteger(), 1);
  EXPECT_EQ(again->datasetCount(), 1);
}

TEST(Lifetime, CloseEndsTheSessionAndDetachesAllThenReportsTheHandlersError) {
  dbtest::createTables();
  auto c = ownSession("Vida2");
  int closes = 0;
  Query a(*c), b(*c);
  b.sql().setText("SELECT 2 AS DOIS FROM DUAL");
  b.open();
  openWithRefusingClose(a, closes);
  EXPECT_THROW(c->close(), std::runtime_error);
  EXPECT_FALSE(c->connected());
  EXPECT_EQ(c->datasetCount(), 0);
  EXPECT_FALSE(a.active());
  EXPECT_FALSE(b.active());
  // Detaching an attached session does the same and still hands the session back.
  PGconn* host = PQconnectdb(varno::test::conninfo("VENDEDOR", varno::test::password("VENDEDOR")).c_str());
  ASSERT_EQ(PQstatus(host), CONNECTION_OK);
  c->attach(host);
  openWithRefusingClose(a, closes);
  EXPECT_THROW(c->detach(), std::runtime_error);
  EXPECT_FALSE(c->connected());
  EXPECT_FALSE(a.active());
  PQfinish(host);
}

TEST(Lifetime, AFailingAfterConnectHookFinishesTheNewSession) {
  dbtest::createTables();
  Connection c("Vida3");
  c.setParamLines(dbtest::paramLines("VENDEDOR"));
  c.afterConnect = [](Connection& k) { exec(k, "SELECT dbt.falha('sem empresa') FROM DUAL"); };
  EXPECT_THROW(c.open(), DbError);
  EXPECT_FALSE(c.connected());
}
