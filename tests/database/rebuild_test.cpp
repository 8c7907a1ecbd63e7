// Roles are cluster-wide while the schema is per database: building another database in the
// same cluster (as the demo and test scripts do) must work again and leave the first intact.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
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

// Every statement the schema load sends, as psql echoes it after putting in its variables, holds
// no role password: logins get SCRAM verifiers and the application role a bcrypt hash, both
// computed before the load.
TEST(SchemaBuild, NoStatementOfTheLoadHoldsARolePassword) {
  char tmpl[] = "/tmp/varno-psql-capture.XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const std::string dir = tmpl, log = dir + "/statements.log";
  const char* realBin = std::getenv("PGBIN");
  const std::string real = std::string(realBin && *realBin ? realBin : "/usr/lib/postgresql/15/bin") + "/psql";
  {
    std::ofstream w(dir + "/psql");
    w << "#!/bin/sh\n\"" << real << "\" -e \"$@\" >>\"" << log << "\" 2>&1\n";
  }
  ASSERT_EQ(chmod((dir + "/psql").c_str(), 0700), 0);

  const std::string db = databaseName() + "_capture";
  const std::string cmd = "PGBIN=\"" + dir + "\" \"" + std::string(VARNO_SOURCE_DIR) + "/database/cluster\" build \"" + db +
                          "\" >/dev/null 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
  std::stringstream all;
  all << std::ifstream(log).rdbuf();
  const std::string sent = all.str();
  std::system(("rm -rf \"" + dir + "\"").c_str());

  EXPECT_NE(sent.find("ALTER ROLE \"ADMIN\" LOGIN PASSWORD 'SCRAM-SHA-256$4096:"), std::string::npos);
  EXPECT_NE(sent.find("VALUES ('VARNO_USER', '$2a$08$"), std::string::npos);
  for (const char* role : {"VARNO", "VARNO_USER", "ADMIN", "VENDEDOR", "SUPERVISOR"}) {
    SCOPED_TRACE(role);
    EXPECT_EQ(sent.find(password(role)), std::string::npos);
  }
  // The logins still log in with their passwords, and the role still takes its own.
  PgSession built(conninfoFor(db, "VENDEDOR"));
  EXPECT_TRUE(built.run("SELECT varno_login.enable_role('VARNO_USER', $1)", {password("VARNO_USER")}).ok);
  EXPECT_FALSE(built.run("SELECT varno_login.enable_role('VARNO_USER', 'x')").ok);
  built.close();
  PgSession super = PgSession(superConninfo("postgres"));
  super.exec("DROP DATABASE IF EXISTS \"" + db + "\" WITH (FORCE)");
}

}  // namespace
}  // namespace varno::test
