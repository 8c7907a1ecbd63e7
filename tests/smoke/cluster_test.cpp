/*
 * Checks that the test cluster really verifies passwords: ADMIN gets in with the right one and not
 * with a wrong one.
 */
#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <string>

#include "TestDb.h"

namespace {

std::string tryLogin(const std::string& user, const std::string& pw) {
  PGconn* c = PQconnectdb(varno::test::conninfo(user, pw).c_str());
  // The message is copied before PQfinish frees it.
  std::string res = PQstatus(c) == CONNECTION_OK ? "ok" : PQerrorMessage(c);
  PQfinish(c);
  return res;
}

TEST(TestCluster, TheServerChecksPasswords) {
  EXPECT_EQ(tryLogin("ADMIN", varno::test::password("ADMIN")), "ok");
  EXPECT_NE(tryLogin("ADMIN", "wrong-password"), "ok");
}

}  // namespace
