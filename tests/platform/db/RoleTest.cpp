// A login reaches the application's tables only through the enabled role; the role password
// travels as a bound value and never shows in the server log.
#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <fstream>
#include <sstream>

#include "DbFixture.h"
#include "platform/db/Query.h"

using namespace varno::db;

namespace {

// A bare login may not read this table, so the statement throws until the role is enabled and
// serves as the probe for it.
const char* const kSecrets = "SELECT COUNT(*) FROM VARNO_MAT.INTEGRACAO_API";

std::string serverLog() {
  std::string sock = varno::test::host();
  // The log lies beside the socket directory: /x/sock leads to /x/server.log. An unreadable file
  // gives an empty string.
  std::ifstream f(sock.substr(0, sock.find_last_of('/')) + "/server.log");
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

class RoleTest : public ::testing::Test {
 protected:
  // Both settings must precede the test's connection, since role settings apply to sessions
  // started afterwards.
  void SetUp() override {
    varno::test::setEnableRoleOnConnect(false);
    varno::test::superExec("ALTER ROLE \"VENDEDOR\" IN DATABASE \"" + varno::test::databaseName() +
                           "\" SET log_statement = 'all'");
  }
  // The logging setting is stored in the server and would outlive the test if it were not reset.
  void TearDown() override {
    varno::test::superExec("ALTER ROLE \"VENDEDOR\" IN DATABASE \"" + varno::test::databaseName() +
                           "\" RESET log_statement");
    varno::test::setEnableRoleOnConnect(true);
  }
};

}  // namespace

TEST_F(RoleTest, ASellerLoginGetsTheRightsOnlyWithTheRolePassword) {
  Connection c("Data_Base");
  c.setParamLines(dbtest::paramLines("VENDEDOR"));
  c.open();
  EXPECT_THROW(scalar(c, kSecrets), DbError);

  // A plain SET ROLE typed as in psql is refused by the server.
  PgResult set(PQexec(c.handle(), "SET ROLE \"VARNO_USER\""));
  EXPECT_EQ(PQresultStatus(set.get()), PGRES_FATAL_ERROR);
  EXPECT_THROW(scalar(c, kSecrets), DbError);

  // The process id makes it unlikely that log lines from an earlier run contain this text.
  const std::string wrong = "Errada" + std::to_string(::getpid()) + "x";
  try {
    exec(c, "SET ROLE VARNO_USER IDENTIFIED BY " + wrong);
    FAIL() << "enabled with a wrong password";
  } catch (const DbError& e) {
    EXPECT_STREQ(e.what(), "ORA-01979: missing or invalid password for role 'VARNO_USER'");
  }
  EXPECT_THROW(scalar(c, kSecrets), DbError);

  Query q(c);
  q.sql().setText("SET ROLE VARNO_USER IDENTIFIED BY " + varno::test::password("VARNO_USER"));
  q.execSql();
  // The layer turns the SET ROLE text into a function call with two placeholders, which keeps the
  // password out of the statement.
  EXPECT_EQ(q.lastSentSql(), "SELECT varno_login.enable_role($1, $2)");
  EXPECT_NO_THROW(scalar(c, kSecrets));
  EXPECT_EQ(scalar(c, "SELECT USER FROM DUAL").asString(), "VENDEDOR");
  c.close();

  const std::string log = serverLog();
  // Finding no password proves something only if the calls were logged at all, so that is asserted
  // first.
  ASSERT_NE(log.find("varno_login.enable_role"), std::string::npos) << "statement logging was off";
  EXPECT_EQ(log.find(wrong), std::string::npos) << "the wrong password reached the server log";
  EXPECT_EQ(log.find(varno::test::password("VARNO_USER")), std::string::npos) << "the role password reached the server log";
}

TEST_F(RoleTest, SetRoleWithoutAPasswordIsRefusedBeforeTheServer) {
  Connection c("Data_Base");
  c.setParamLines(dbtest::paramLines("VENDEDOR"));
  c.open();
  // The forms are no password clause, a clause with nothing after it, and a quoted role name. The
  // probe after each shows that the role stayed off.
  for (const char* sql : {"SET ROLE VARNO_USER", "SET ROLE VARNO_USER IDENTIFIED BY ", "SET ROLE \"VARNO_USER\""}) {
    SCOPED_TRACE(sql);
    EXPECT_THROW(exec(c, sql), DbError);
    EXPECT_THROW(scalar(c, kSecrets), DbError);
  }
}
