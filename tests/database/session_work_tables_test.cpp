// The work tables that the original server kept per session stay private to each database
// session: two workstations (also of the same user) never see, change or delete each other's rows.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "PgSession.h"

namespace varno::test {
namespace {

// insertA, count and update are run with one marker parameter and remove with none, so remove has
// to clear the session's rows whatever their marker is.
struct WorkTable {
  const char* name;
  const char* insertA;  // $1: a marker text
  const char* count;    // rows with marker $1
  const char* update;   // changes the rows with marker $1
  const char* remove;   // deletes the rows with marker $1 (and everything else of the session)
};

// The statements of an entry must agree with each other: the clausula_in insert uses chave 2,
// which its count and delete filter on, and the varno_session delete matches the '*BDE*' name its
// insert writes.
const WorkTable kTables[] = {
    {"VARNO.VARNO_SESSION", "INSERT INTO varno.varno_session (name, c_value, n_value) VALUES ('*BDE*PASSWORD', $1, 1)",
     "SELECT count(*) FROM varno.varno_session WHERE c_value = $1",
     "UPDATE varno.varno_session SET n_value = 9 WHERE c_value = $1",
     "DELETE FROM varno.varno_session WHERE name LIKE '*BDE*%'"},
    {"VARNO.CLAUSULA_IN", "INSERT INTO varno.clausula_in (chave, caracter) VALUES (2, $1)",
     "SELECT count(*) FROM varno.clausula_in WHERE chave = 2 AND caracter = $1",
     "UPDATE varno.clausula_in SET numero = 9 WHERE caracter = $1", "DELETE FROM varno.clausula_in WHERE chave = 2"},
    {"VARNO_FIS.INCONSISTENCIA_CONTABILIZACAO",
     "INSERT INTO varno_fis.inconsistencia_contabilizacao (codigo_empresa, chave, descricao_erro) VALUES (1, 'K', $1)",
     "SELECT count(*) FROM varno_fis.inconsistencia_contabilizacao WHERE descricao_erro = $1",
     "UPDATE varno_fis.inconsistencia_contabilizacao SET documento = 'X' WHERE descricao_erro = $1",
     "DELETE FROM varno_fis.inconsistencia_contabilizacao"},
};

// Each TEST_P below runs once per entry of kTables, so the two tests give six runs.
class SessionWorkTables : public ::testing::TestWithParam<WorkTable> {};

TEST_P(SessionWorkTables, TwoSessionsOfTheSameUserNeverMix) {
  const WorkTable& t = GetParam();
  PgSession a = PgSession::login("ADMIN");
  // Both sessions use the same login, so a view that filtered on the user name alone would mix
  // their rows and fail the counts below.
  PgSession b = PgSession::login("ADMIN");

  a.exec(t.insertA, {"from-a"});
  a.exec(t.insertA, {"from-a"});
  b.exec(t.insertA, {"from-b"});

  EXPECT_EQ(a.scalar(t.count, {"from-a"}), "2") << t.name;
  EXPECT_EQ(a.scalar(t.count, {"from-b"}), "0") << t.name << ": A sees B's row";
  EXPECT_EQ(b.scalar(t.count, {"from-a"}), "0") << t.name << ": B sees A's rows";

  // B's update and delete touch nothing of A's.
  PgResult upd = b.run(t.update, {"from-a"});
  ASSERT_TRUE(upd.ok) << upd.message;
  b.exec(t.remove);
  // B's own row must be gone as well: this shows that the delete did its work, so the two rows A
  // still counts were spared and not merely missed by a delete that did nothing.
  EXPECT_EQ(b.scalar(t.count, {"from-b"}), "0") << t.name;
  EXPECT_EQ(a.scalar(t.count, {"from-a"}), "2") << t.name << ": B deleted A's rows";

  a.exec(t.remove);
  EXPECT_EQ(a.scalar(t.count, {"from-a"}), "0") << t.name;
}

TEST_P(SessionWorkTables, AnotherUserSeesNothingEither) {
  const WorkTable& t = GetParam();
  PgSession a = PgSession::login("ADMIN");
  PgSession v = PgSession::login("VENDEDOR");
  a.exec(t.insertA, {"admin-only"});
  EXPECT_EQ(v.scalar(t.count, {"admin-only"}), "0") << t.name;
  v.exec(t.remove);
  EXPECT_EQ(a.scalar(t.count, {"admin-only"}), "1") << t.name;
  a.exec(t.remove);
}

INSTANTIATE_TEST_SUITE_P(Views, SessionWorkTables, ::testing::ValuesIn(kTables),
                         [](const auto& info) {
                           // gtest accepts only letters, digits and underscores in these names and
                           // wants them unique, so VARNO.CLAUSULA_IN becomes VARNO_CLAUSULA_IN.
                           std::string n = info.param.name;
                           for (auto& c : n)
                             if (c == '.') c = '_';
                           return n;
                         });

TEST(SessionWorkTablesSafety, RowsBehindTheViewsAreClosedToLogins) {
  PgSession a = PgSession::login("ADMIN");
  for (const char* sql : {"SELECT * FROM varno_private.varno_session", "SELECT * FROM varno_private.clausula_in",
                          "SELECT * FROM varno_private.inconsistencia_contabilizacao",
                          "SELECT * FROM varno_private.role_password"}) {
    PgResult r = a.run(sql);
    EXPECT_FALSE(r.ok) << sql;
    // 42501 is PostgreSQL's code for insufficient privilege. Checking it tells a refusal apart
    // from other errors, such as a table that does not exist (42P01).
    EXPECT_EQ(r.sqlstate, "42501") << sql;
  }
}

TEST(SessionWorkTablesSafety, ARowOfAnotherSessionCannotBeClaimedBySettingAKey) {
  PgSession a = PgSession::login("ADMIN");
  PgSession b = PgSession::login("ADMIN");
  a.exec("INSERT INTO varno.varno_session (name, c_value) VALUES ('*BDE*PASSWORD', 'secret-of-a')");
  // Whatever B sets in its session, the key comes from the server.
  std::string keyOfA = a.scalar(
      "SELECT pg_backend_pid()::text || '@' || (extract(epoch FROM backend_start) * 1000000)::bigint::text "
      "FROM pg_stat_activity WHERE pid = pg_backend_pid()");
  // The copied key has the form pid@start, with the start in microseconds: pid 4242 started at
  // epoch 1700000000.5 gives 4242@1700000000500000. The false makes a setting last for B's whole
  // session, so it is still in force when B counts below.
  for (const char* name : {"varno.session_key", "varno.sess", "application_name"})
    b.exec("SELECT set_config($1, $2, false)", {name, keyOfA});
  EXPECT_EQ(b.scalar("SELECT count(*) FROM varno.varno_session WHERE c_value = 'secret-of-a'"), "0");
  a.exec("DELETE FROM varno.varno_session");
}

TEST(SessionWorkTablesSafety, TheKeyListReadsInsideAStatementAsTheSystemWritesIt) {
  PgSession a = PgSession::login("ADMIN");
  a.exec("INSERT INTO varno.clausula_in (chave, numero) VALUES (7, 5001), (7, 5003)");
  // Read month first, this text would be rejected, since there is no month 25.
  a.exec("INSERT INTO varno.clausula_in (chave, data) VALUES (8, '25/12/2024')");
  // PostgreSQL folds unquoted names to lower case, so the capitals in the subquery reach the same
  // view and columns.
  EXPECT_EQ(a.scalar("SELECT string_agg(numero::text, ',' ORDER BY numero) FROM varno.clausula_in "
                     "WHERE numero IN (SELECT NUMERO FROM VARNO.CLAUSULA_IN WHERE CHAVE = 7)"),
            "5001,5003");
  // dd/mm/yyyy dates are read day first.
  EXPECT_EQ(a.scalar("SELECT to_char(data, 'YYYY-MM-DD') FROM varno.clausula_in WHERE chave = 8"), "2024-12-25");
  a.exec("DELETE FROM varno.clausula_in");
}

TEST(SessionWorkTablesSafety, RowsOfAFinishedSessionArePurgedByTheNextSession) {
  PgSession super = PgSession::super();
  std::string pid;
  {
    PgSession gone = PgSession::login("VENDEDOR");
    // The pid is kept because it begins the sess key of the rows left behind; the block then ends
    // the session without deleting them.
    pid = gone.scalar("SELECT pg_backend_pid()");
    gone.exec("INSERT INTO varno.clausula_in (chave, numero) VALUES (3, 1)");
    gone.exec("INSERT INTO varno.varno_session (name, c_value) VALUES ('*BDE*PASSWORD', 'x')");
  }
  // Wait until the server has really ended that backend (the end is asynchronous).
  for (int i = 0; i < 200 && super.scalar("SELECT count(*) FROM pg_stat_activity WHERE pid = $1", {pid}) != "0"; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  // The wait gives up after 200 pauses of 50 ms, about ten seconds; a backend still listed then
  // ends the test here.
  ASSERT_EQ(super.scalar("SELECT count(*) FROM pg_stat_activity WHERE pid = $1", {pid}), "0");
  // The leftover row must still exist at this point, otherwise the zero counts below would prove
  // nothing about the next session. The '@' after the pid keeps pid 42 from also matching 421.
  ASSERT_EQ(super.scalar("SELECT count(*) FROM varno_private.clausula_in WHERE sess LIKE $1 || '@%'", {pid}), "1");

  PgSession next = PgSession::login("ADMIN");
  // Each work table gets an insert from the new session before the old rows are counted in the
  // private tables.
  next.exec("INSERT INTO varno.clausula_in (chave, numero) VALUES (3, 2)");
  next.exec("INSERT INTO varno.varno_session (name, c_value) VALUES ('X', 'y')");
  EXPECT_EQ(super.scalar("SELECT count(*) FROM varno_private.clausula_in WHERE sess LIKE $1 || '@%'", {pid}), "0");
  EXPECT_EQ(super.scalar("SELECT count(*) FROM varno_private.varno_session WHERE sess LIKE $1 || '@%'", {pid}), "0");
  // The live session's own rows stay.
  EXPECT_EQ(next.scalar("SELECT count(*) FROM varno.clausula_in WHERE chave = 3"), "1");
  next.exec("DELETE FROM varno.clausula_in");
  next.exec("DELETE FROM varno.varno_session");
}

}  // namespace
}  // namespace varno::test
