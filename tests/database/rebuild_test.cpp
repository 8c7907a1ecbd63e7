// Roles are cluster-wide while the schema is per database: building another database in the
// same cluster (as the demo and test scripts do) must work again and leave the first intact.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "PgSession.h"

namespace varno::test {
namespace {

std::string quoted(const std::string& v) {
  std::string out = "'";
  for (char c : v) {
    if (c == '\'' || c == '\\') out += '\\';
    out += c;
  }
  return out + "'";
}

std::string conninfoFor(const std::string& db, const std::string& role) {
  return "host=" + quoted(host()) + " port=" + port() + " user=" + quoted(role) + " password=" +
         quoted(password(role)) + " dbname=" + quoted(db);
}

TEST(SchemaBuild, ASecondBuildInTheSameClusterWorksAndKeepsTheFirst) {
  const std::string db = databaseName() + "_rebuild";
  const std::string cmd = std::string("\"") + VARNO_SOURCE_DIR + "/database/cluster\" build \"" + db + "\" >/dev/null 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;

  PgSession built(conninfoFor(db, "ADMIN"));
  EXPECT_TRUE(built.run("SELECT varno_login.enable_role('VARNO_USER', $1)", {password("VARNO_USER")}).ok);
  EXPECT_EQ(built.scalar("SELECT current_user"), "VARNO_USER");
  built.close();

  // The first database still takes the same logins and the role password.
  PgSession first = PgSession::bare("ADMIN");
  EXPECT_TRUE(first.run("SELECT varno_login.enable_role('VARNO_USER', $1)", {password("VARNO_USER")}).ok);
  EXPECT_EQ(first.scalar("SHOW search_path"), "\"$user\", public, oracle, pg_catalog");

  PgSession super = PgSession(superConninfo("postgres"));
  super.exec("DROP DATABASE IF EXISTS \"" + db + "\" WITH (FORCE)");
}

}  // namespace
}  // namespace varno::test
