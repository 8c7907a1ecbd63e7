// Login roles, the password-protected application role and its enabling statement.
#include <gtest/gtest.h>

#include "PgSession.h"

namespace varno::test {
namespace {

TEST(ApplicationRole, TheRightPasswordEnablesTheRoleAndUserStaysTheLogin) {
  PgSession s = PgSession::login("VENDEDOR");
  PgResult r = s.run("SELECT varno.enable_role('VARNO_USER', $1)", {password("VARNO_USER")});
  ASSERT_TRUE(r.ok) << r.message;
  EXPECT_EQ(s.scalar("SELECT current_user"), "VARNO_USER");
  EXPECT_EQ(s.scalar("SELECT session_user"), "VENDEDOR");
  // The role's rights work: the system's tables and work views are reachable.
  EXPECT_TRUE(s.run("SELECT count(*) FROM varno_ven.romaneio").ok);
  EXPECT_TRUE(s.run("INSERT INTO varno.clausula_in (chave, numero) VALUES (1, 1)").ok);
  EXPECT_EQ(s.scalar("SELECT count(*) FROM varno.clausula_in WHERE chave = 1"), "1");
}

TEST(ApplicationRole, TheRoleNameIsReadInAnyCase) {
  PgSession s = PgSession::login("ADMIN");
  ASSERT_TRUE(s.run("SELECT varno.enable_role(' varno_user ', $1)", {password("VARNO_USER")}).ok);
  EXPECT_EQ(s.scalar("SELECT current_user"), "VARNO_USER");
}

struct Refusal {
  const char* name;
  const char* role;
  const char* password;  // nullptr: SQL null
  const char* sqlstate;
  const char* message;
};

class ApplicationRoleRefusals : public ::testing::TestWithParam<Refusal> {};

TEST_P(ApplicationRoleRefusals, RefusesWithTheOracleErrorAndLeavesTheRole) {
  const Refusal& c = GetParam();
  PgSession s = PgSession::login("ADMIN");
  PgResult r = c.password ? s.run("SELECT varno.enable_role($1, $2)", {c.role, c.password})
                          : s.run("SELECT varno.enable_role($1, NULL)", {c.role});
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.sqlstate, c.sqlstate);
  EXPECT_EQ(r.message, c.message);
  EXPECT_EQ(s.scalar("SELECT current_user"), "ADMIN");
}

const Refusal kRefusals[] = {
    {"WrongPassword", "VARNO_USER", "not-the-password", "28P01",
     "ORA-01979: missing or invalid password for role 'VARNO_USER'"},
    {"EmptyPassword", "VARNO_USER", "", "28P01", "ORA-01979: missing or invalid password for role 'VARNO_USER'"},
    {"NullPassword", "VARNO_USER", nullptr, "28P01", "ORA-01979: missing or invalid password for role 'VARNO_USER'"},
    {"UnknownRole", "NO_SUCH_ROLE", "x", "42704", "ORA-01919: role 'NO_SUCH_ROLE' does not exist"},
    // A login is not a password-protected role, even with its own password.
    {"LoginIsNoRole", "SUPERVISOR", "x", "42704", "ORA-01919: role 'SUPERVISOR' does not exist"},
};

INSTANTIATE_TEST_SUITE_P(Cases, ApplicationRoleRefusals, ::testing::ValuesIn(kRefusals),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ApplicationRole, ThePasswordIsKeptOnlyAsAHash) {
  PgSession super = PgSession::super();
  std::string hash = super.scalar("SELECT password_hash FROM varno_private.role_password WHERE role_name = 'VARNO_USER'");
  EXPECT_NE(hash, password("VARNO_USER"));
  EXPECT_EQ(hash.rfind("$2a$", 0), 0u) << "not a bcrypt hash";
}

TEST(ApplicationRole, AFailedEnableInsideATransactionLeavesItUsable) {
  PgSession s = PgSession::login("ADMIN");
  s.exec("BEGIN");
  s.exec("SAVEPOINT a");
  EXPECT_FALSE(s.run("SELECT varno.enable_role('VARNO_USER', 'bad')").ok);
  s.exec("ROLLBACK TO SAVEPOINT a");
  EXPECT_TRUE(s.run("SELECT varno.enable_role('VARNO_USER', $1)", {password("VARNO_USER")}).ok);
  s.exec("COMMIT");
  EXPECT_EQ(s.scalar("SELECT current_user"), "VARNO_USER");
}

TEST(LoginRoles, LoginsHaveTheScreensRightsWithoutEnablingTheRole) {
  // The host's own session never enables the role; the library works on it.
  for (const char* login : {"ADMIN", "VENDEDOR", "SUPERVISOR"}) {
    PgSession s = PgSession::login(login);
    EXPECT_EQ(s.scalar("SELECT user"), login);
    for (const char* sql :
         {"SELECT * FROM varno_ven.romaneio LIMIT 0", "SELECT * FROM varno_ven.pedido LIMIT 0",
          "SELECT * FROM varno_fis.empresa LIMIT 0",
          "SELECT nextval('varno_ven.sq_romaneio')", "SELECT * FROM varno.varno_session LIMIT 0",
          "SELECT varno_pkg_varno.get_empresa()"}) {
      PgResult r = s.run(sql);
      EXPECT_TRUE(r.ok) << login << ": " << sql << ": " << r.message;
    }
  }
}

TEST(LoginRoles, TheServerRefusesAWrongPassword) {
  EXPECT_THROW(PgSession(conninfo("SUPERVISOR", "wrong")), std::runtime_error);
  EXPECT_NO_THROW(PgSession::login("SUPERVISOR"));
}

}  // namespace
}  // namespace varno::test
