// Login roles, the password-protected application role and its enabling statement.
#include <gtest/gtest.h>

#include "PgSession.h"

namespace varno::test {
namespace {

// A bare session starts with the login's own rights only. Enabling changes current_user, which
// PostgreSQL uses for rights, while session_user goes on naming the person's login.
TEST(ApplicationRole, TheRightPasswordEnablesTheRoleAndUserStaysTheLogin) {
  PgSession s = PgSession::bare("VENDEDOR");
  PgResult r = s.run("SELECT varno_login.enable_role('VARNO_USER', $1)", {password("VARNO_USER")});
  ASSERT_TRUE(r.ok) << r.message;
  EXPECT_EQ(s.scalar("SELECT current_user"), "VARNO_USER");
  EXPECT_EQ(s.scalar("SELECT session_user"), "VENDEDOR");
  // The role's rights work: the system's tables and work views are reachable.
  EXPECT_TRUE(s.run("SELECT count(*) FROM varno_ven.romaneio").ok);
  // The count below must be exactly 1, so the session may not see rows with this key from earlier
  // runs.
  EXPECT_TRUE(s.run("INSERT INTO varno.clausula_in (chave, numero) VALUES (1, 1)").ok);
  EXPECT_EQ(s.scalar("SELECT count(*) FROM varno.clausula_in WHERE chave = 1"), "1");
}

TEST(ApplicationRole, TheRoleNameIsReadInAnyCase) {
  PgSession s = PgSession::bare("ADMIN");
  // The blanks around the name are part of the test as well: ' varno_user ' must still find
  // VARNO_USER.
  ASSERT_TRUE(s.run("SELECT varno_login.enable_role(' varno_user ', $1)", {password("VARNO_USER")}).ok);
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

// The last query runs on the same session after the refusal, so it shows both that the role did
// not change and that the connection still works.
TEST_P(ApplicationRoleRefusals, RefusesWithTheOracleErrorAndLeavesTheRole) {
  const Refusal& c = GetParam();
  PgSession s = PgSession::bare("ADMIN");
  PgResult r = c.password ? s.run("SELECT varno_login.enable_role($1, $2)", {c.role, c.password})
                          : s.run("SELECT varno_login.enable_role($1, NULL)", {c.role});
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.sqlstate, c.sqlstate);
  EXPECT_EQ(r.message, c.message);
  EXPECT_EQ(s.scalar("SELECT current_user"), "ADMIN");
}

// A wrong, an empty and a null password give the same error, 28P01 (invalid password). A name that
// is no application role gives 42704 (undefined object), and an existing login gets the same
// answer as a name that does not exist.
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
  // rfind with position 0 can match only at the start, so this is a test for the bcrypt prefix.
  EXPECT_EQ(hash.rfind("$2a$", 0), 0u) << "not a bcrypt hash";
}

TEST(ApplicationRole, AFailedEnableInsideATransactionLeavesItUsable) {
  PgSession s = PgSession::bare("ADMIN");
  s.exec("BEGIN");
  // PostgreSQL refuses further statements in a transaction after an error until it is rolled back;
  // going back to this savepoint undoes only the failed attempt.
  s.exec("SAVEPOINT a");
  EXPECT_FALSE(s.run("SELECT varno_login.enable_role('VARNO_USER', 'bad')").ok);
  s.exec("ROLLBACK TO SAVEPOINT a");
  EXPECT_TRUE(s.run("SELECT varno_login.enable_role('VARNO_USER', $1)", {password("VARNO_USER")}).ok);
  s.exec("COMMIT");
  // Read after COMMIT, so the role has to outlast the transaction in which it was enabled.
  EXPECT_EQ(s.scalar("SELECT current_user"), "VARNO_USER");
}

TEST(LoginRoles, ALoginHasNoRightsOfTheApplicationUntilItEnablesTheRole) {
  const char* const kSecrets = "SELECT count(*) FROM varno_mat.integracao_api";
  for (const char* login : {"ADMIN", "VENDEDOR", "SUPERVISOR"}) {
    SCOPED_TRACE(login);
    PgSession s = PgSession::bare(login);
    EXPECT_EQ(s.scalar("SELECT session_user"), login);
    // Covers reading, writing, a sequence, a package function and the password check itself. The
    // statements need no data: rights are checked before rows are read, so LIMIT 0 is refused as
    // well, and the UPDATE would leave the values as they are even if it were let through.
    for (const char* sql : {kSecrets, "UPDATE varno_mat.integracao_api SET url = url",
                            "SELECT * FROM varno_ven.pedido LIMIT 0", "SELECT nextval('varno_ven.sq_romaneio')",
                            "SELECT varno_pkg_varno.get_empresa()", "SELECT varno.check_role_password('VARNO_USER', 'x')"}) {
      PgResult r = s.run(sql);
      EXPECT_FALSE(r.ok) << sql;
      // 42501 is insufficient privilege. Checking the code matters, since a misspelt table would
      // also fail, but with another one.
      EXPECT_EQ(r.sqlstate, "42501") << sql << ": " << r.message;
    }
    // Not by a plain SET ROLE either: the login is no member of the role.
    PgResult set = s.run("SET ROLE \"VARNO_USER\"");
    EXPECT_FALSE(set.ok);
    EXPECT_EQ(set.sqlstate, "42501") << set.message;
    EXPECT_FALSE(s.run(kSecrets).ok);
    // A wrong password leaves it so; the right one opens the application's tables.
    EXPECT_FALSE(s.run("SELECT varno_login.enable_role('VARNO_USER', 'errada')").ok);
    EXPECT_FALSE(s.run(kSecrets).ok);
    ASSERT_TRUE(s.run("SELECT varno_login.enable_role('VARNO_USER', $1)", {password("VARNO_USER")}).ok);
    EXPECT_TRUE(s.run(kSecrets).ok);
    EXPECT_EQ(s.scalar("SELECT session_user"), login);
  }
}

// Counts the memberships of the three logins in the application role. The owner VARNO is left out
// on purpose, because it keeps a membership of its own. Role memberships belong to the whole
// cluster, not to one database.
const char* const kMembers =
    "SELECT count(*) FROM pg_auth_members m JOIN pg_roles r ON r.oid = m.roleid "
    "JOIN pg_roles u ON u.oid = m.member WHERE r.rolname = 'VARNO_USER' AND u.rolname IN ('ADMIN', 'VENDEDOR', 'SUPERVISOR')";

TEST(LoginRoles, EnablingLeavesNoMembershipBehind) {
  PgSession s = PgSession::bare("VENDEDOR");
  ASSERT_TRUE(s.run("SELECT varno_login.enable_role('VARNO_USER', $1)", {password("VARNO_USER")}).ok);
  PgSession super = PgSession::super();
  // Asked from another session, which sees only what was committed, so a grant left behind by the
  // enabling would be counted here.
  EXPECT_EQ(super.scalar(kMembers), "0");
  // A second session of the same login still needs the password.
  PgSession other = PgSession::bare("VENDEDOR");
  EXPECT_FALSE(other.run("SET ROLE \"VARNO_USER\"").ok);
  // The granting helper called on its own: the grant lasts until the transaction ends.
  other.exec("BEGIN");
  // SET ROLE needs the session's login to be a member, and this call makes it one. Inside the
  // transaction the role can therefore be set without enable_role; after the COMMIT the same
  // statement must fail again.
  PgResult g = other.run("SELECT varno_login.grant_checked('VARNO_USER', $1)", {password("VARNO_USER")});
  ASSERT_TRUE(g.ok) << g.message;
  EXPECT_TRUE(other.run("SET ROLE \"VARNO_USER\"").ok);
  // A role set in a transaction stays set after its COMMIT, so the session returns to its login
  // before the last attempt.
  other.exec("RESET ROLE");
  other.exec("COMMIT");
  EXPECT_EQ(super.scalar(kMembers), "0");
  EXPECT_FALSE(other.run("SET ROLE \"VARNO_USER\"").ok);
}

// Every order of statements, constraint timing and way of ending the transaction that a login
// can choose around the enabling ends with the login no member: a later session cannot set the
// role without the password.
struct WayIn {
  const char* name;
  std::vector<const char*> statements;  // $1 is the role's password (bound: never in a logged text)
};

class RoleGuard : public ::testing::TestWithParam<WayIn> {};

// Runs one way in its own session, then looks at the result from outside: no login may be a
// member, and a new session may not set the role. Results of the single statements are mostly not
// checked, because some ways contain an error on purpose; only the state left behind counts.
TEST_P(RoleGuard, NoWayInLeavesTheLoginAMember) {
  const WayIn& w = GetParam();
  PgSession super = PgSession::super();
  super.exec("REVOKE \"VARNO_USER\" FROM \"ADMIN\"");  // each way starts from a login that is no member
  {
    // The inner block closes this session before the memberships are counted, so nothing it left
    // open can still be pending.
    PgSession s = PgSession::bare("ADMIN");
    for (std::string sql : w.statements) {
      // The password is bound only where the statement has a $1; the server rejects a parameter
      // that the statement does not use.
      PgResult r = sql.find("$1") == std::string::npos ? s.run(sql) : s.run(sql, {password("VARNO_USER")});
      // The test cluster allows prepared transactions, so that this ending is really taken.
      if (sql.rfind("PREPARE", 0) == 0) {
        // Were prepared transactions switched off, this statement would fail and the case would
        // pass without having tried that ending.
        ASSERT_TRUE(r.ok) << r.message;
      }
    }
  }
  (void)super.run("COMMIT PREPARED 'varno_guard'");
  // What a prepared transaction did becomes visible only with COMMIT PREPARED, so the count has to
  // follow it. For the other ways that command finds nothing to commit, and its error is ignored.
  EXPECT_EQ(super.scalar(kMembers), "0");
  PgSession later = PgSession::bare("ADMIN");
  PgResult set = later.run("SET ROLE \"VARNO_USER\"");
  EXPECT_FALSE(set.ok);
  EXPECT_EQ(set.sqlstate, "42501") << set.message;
}

// SET CONSTRAINTS ALL IMMEDIATE brings checks deferred to the commit forward, so the ways place it
// before, between and after the grants. In "SavepointRolledBackAfterTheCheck" the grant precedes
// the savepoint and survives the rollback, while anything the early check did is undone, so the
// grant must still be taken back at COMMIT. In "ErrorInsideTheCallCaught" the exception block
// rolls back its own grant, although the outer call succeeds.
const WayIn kWaysIn[] = {
    {"ImmediateConstraints",
     {"BEGIN", "SET CONSTRAINTS ALL IMMEDIATE", "SELECT varno_login.enable_role('VARNO_USER', $1)", "COMMIT"}},
    {"ImmediateConstraintsAroundTheHelper",
     {"BEGIN", "SET CONSTRAINTS ALL IMMEDIATE", "SELECT varno_login.grant_checked('VARNO_USER', $1)", "COMMIT"}},
    {"ImmediateConstraintsAfterTheGrant",
     {"BEGIN", "SELECT varno_login.grant_checked('VARNO_USER', $1)", "SET CONSTRAINTS ALL IMMEDIATE",
      "SELECT varno_login.grant_checked('VARNO_USER', $1)", "COMMIT"}},
    {"PrepareTransaction",
     {"BEGIN", "SET CONSTRAINTS ALL IMMEDIATE", "SELECT varno_login.grant_checked('VARNO_USER', $1)",
      "PREPARE TRANSACTION 'varno_guard'"}},
    {"SavepointRolledBackAfterTheCheck",
     {"BEGIN", "SELECT varno_login.grant_checked('VARNO_USER', $1)", "SAVEPOINT s", "SET CONSTRAINTS ALL IMMEDIATE",
      "ROLLBACK TO SAVEPOINT s", "COMMIT"}},
    {"ImmediateInASavepointThenReleased",
     {"BEGIN", "SAVEPOINT s", "SET CONSTRAINTS ALL IMMEDIATE", "SELECT varno_login.grant_checked('VARNO_USER', $1)",
      "RELEASE SAVEPOINT s", "COMMIT"}},
    {"ErrorInsideTheCallCaught",
     {"CREATE FUNCTION pg_temp.enable_then_fail(pw text) RETURNS void LANGUAGE plpgsql AS $f$ BEGIN "
      "BEGIN PERFORM varno_login.grant_checked('VARNO_USER', pw); PERFORM 1 / 0; "
      "EXCEPTION WHEN division_by_zero THEN NULL; END; END $f$",
      "SELECT pg_temp.enable_then_fail($1)"}},
    {"ErrorAfterEnablingInTheSameTransaction",
     {"BEGIN", "SET CONSTRAINTS ALL IMMEDIATE", "SELECT varno_login.enable_role('VARNO_USER', $1)", "SELECT 1 / 0",
      "COMMIT"}},
    {"EnabledTwiceInOneTransaction",
     {"BEGIN", "SELECT varno_login.enable_role('VARNO_USER', $1)", "SELECT varno_login.grant_checked('VARNO_USER', $1)",
      "COMMIT"}},
};

INSTANTIATE_TEST_SUITE_P(Ways, RoleGuard, ::testing::ValuesIn(kWaysIn),
                         [](const auto& info) { return std::string(info.param.name); });

// Here the superuser grants the membership directly, outside the enabling helpers. The next
// enabling must remove it too, not just a grant of its own.
TEST(LoginRoles, AStandingMembershipIsTakenBackWhenTheLoginNextEnables) {
  PgSession super = PgSession::super();
  super.exec("GRANT \"VARNO_USER\" TO \"SUPERVISOR\"");
  PgSession s = PgSession::bare("SUPERVISOR");
  ASSERT_TRUE(s.run("SELECT varno_login.enable_role('VARNO_USER', $1)", {password("VARNO_USER")}).ok);
  EXPECT_EQ(s.scalar("SELECT current_user"), "VARNO_USER");
  EXPECT_EQ(super.scalar(kMembers), "0");
  // The owner keeps its own membership, with which it grants the role.
  EXPECT_EQ(super.scalar("SELECT count(*) FROM pg_auth_members m JOIN pg_roles r ON r.oid = m.roleid JOIN pg_roles u "
                         "ON u.oid = m.member WHERE r.rolname = 'VARNO_USER' AND u.rolname = 'VARNO' AND m.admin_option"),
            "1");
}

// Session a keeps its transaction open after enabling, so that b's attempt overlaps it. Both
// sessions run in one thread, so b's statement is sent without waiting: a blocking call could wait
// for a COMMIT that this thread would never reach.
TEST(LoginRoles, TwoSessionsOfOneLoginEnableAtTheSameTime) {
  PgSession a = PgSession::bare("ADMIN"), b = PgSession::bare("ADMIN");
  a.exec("BEGIN");
  ASSERT_TRUE(a.run("SELECT varno_login.enable_role('VARNO_USER', $1)", {password("VARNO_USER")}).ok);
  // b waits for a's transaction (the grant row), then enables on its own.
  PQsendQueryParams(b.raw(), "SELECT varno_login.enable_role('VARNO_USER', $1)", 1, nullptr,
                    std::vector<const char*>{password("VARNO_USER").c_str()}.data(), nullptr, nullptr, 0);
  a.exec("COMMIT");
  PGresult* r;
  bool ok = true;
  // libpq accepts the next command on a connection only after PQgetResult has returned null, so
  // the loop reads to the end, frees each result and remembers a failure of any of them.
  while ((r = PQgetResult(b.raw())) != nullptr) {
    ok = ok && PQresultStatus(r) == PGRES_TUPLES_OK;
    PQclear(r);
  }
  EXPECT_TRUE(ok);
  EXPECT_EQ(a.scalar("SELECT current_user"), "VARNO_USER");
  // This would still be ADMIN if b's enabling had not taken effect.
  EXPECT_EQ(b.scalar("SELECT current_user"), "VARNO_USER");
}

// The second connection uses the same login with its right password, so the first failure comes
// from the password and not from a login that is missing or a server that is down.
TEST(LoginRoles, TheServerRefusesAWrongPassword) {
  EXPECT_THROW(PgSession(conninfo("SUPERVISOR", "wrong")), std::runtime_error);
  EXPECT_NO_THROW(PgSession::bare("SUPERVISOR"));
}

}  // namespace
}  // namespace varno::test
