// Notes the server asks to keep outlive the statement and the transaction that fail.
#include <gtest/gtest.h>

#include "DbFixture.h"
#include "platform/db/Query.h"
#include "platform/db/Transacao.h"

using namespace varno::db;

namespace {

// Drives a server function that registers notes and may then fail, and counts the notes still
// pending on the same connection afterwards.
class Autonomous : public dbtest::DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    // The notes are registered before the exception is raised, so a failing call has notes that
    // its own rollback would undo. The superuser creates the function, hence the grant that lets
    // the test's connection run it.
    varno::test::superExec(R"(
      CREATE OR REPLACE FUNCTION dbt.anota(p_notas integer, p_falha boolean) RETURNS integer LANGUAGE plpgsql AS $$
      BEGIN
        FOR i IN 1..p_notas LOOP
          PERFORM varno_fis_pkg_inconsistencia_contabil.registra_inconsistencia(
            1, timestamp '2026-12-01', 'NF-' || i, 'NFS', 'DOC ' || i, 'Conta ausente ' || i);
        END LOOP;
        IF p_falha THEN RAISE EXCEPTION 'ORA-20500: CTB_ONLINE - falhou'; END IF;
        RETURN p_notas;
      END $$;
      GRANT EXECUTE ON FUNCTION dbt.anota(integer, boolean) TO PUBLIC;)");
    exec(*db, "BEGIN VARNO_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia; END;");
  }
  double pendentes() { return scalar(*db, "SELECT COUNT(*) FROM VARNO_FIS.INCONSISTENCIA_CONTABIL_PENDENTE").asFloat(); }
};

}  // namespace

TEST_F(Autonomous, NotesOfAFailingStatementSurviveItsRollback) {
  struct Case {
    const char* name;
    bool transaction, fails;
  };
  for (const Case c : {Case{"failing, alone", false, true}, Case{"failing, in a transaction", true, true},
                       Case{"succeeding, alone", false, false}, Case{"succeeding, in a transaction", true, false}}) {
    SCOPED_TRACE(c.name);
    // The four cases share one session: without this reset the second would count 4 notes instead
    // of 2.
    exec(*db, "BEGIN VARNO_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia; END;");
    auto run = [&] { exec(*db, "SELECT dbt.anota(2, :F) FROM DUAL", {{"F", Value(c.fails)}}); };
    if (c.transaction) {
      try {
        // When run() throws, the commit is skipped and the guard leaves its scope uncommitted,
        // ending the transaction before the checks below.
        Transacao t(*db);
        run();
        t.commit();
      } catch (const DbError&) {
      }
    } else {
      try {
        run();
      } catch (const DbError&) {
      }
    }
    EXPECT_FALSE(db->inTransaction());
    EXPECT_EQ(pendentes(), 2);  // once each, never twice
    EXPECT_EQ(db->pendingAutonomousWrites(), 0);
  }
  // Listed by the package, they leave the pending list and are not written again.
  exec(*db, "BEGIN VARNO_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia; END;");
  // Only the last case's two notes were left to list, as each case began by clearing those before
  // it.
  EXPECT_EQ(pendentes(), 0);
  EXPECT_EQ(scalar(*db, "SELECT COUNT(*) FROM VARNO_FIS.INCONSISTENCIA_CONTABILIZACAO").asFloat(), 2);
  // Another session never sees them.
  EXPECT_EQ(scalar(*other, "SELECT COUNT(*) FROM VARNO_FIS.INCONSISTENCIA_CONTABILIZACAO").asFloat(), 0);
}

TEST_F(Autonomous, InsideAnOpenTransactionTheyWaitForItsEnd) {
  Transacao t(*db);
  // The error leaves the transaction open, so the single note is held on the connection, counted
  // as 1, until the rollback writes it.
  EXPECT_THROW(exec(*db, "SELECT dbt.anota(1, TRUE) FROM DUAL"), DbError);
  EXPECT_EQ(db->pendingAutonomousWrites(), 1);
  t.rollback();
  EXPECT_EQ(db->pendingAutonomousWrites(), 0);
  EXPECT_EQ(pendentes(), 1);
}
