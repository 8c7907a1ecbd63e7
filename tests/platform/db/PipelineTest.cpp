// Statements inside a transaction: savepoint, statement and release in one round trip, writes
// too; repeated writes prepared once per session and kept in step with the server; a failure of
// any kind undoes that statement alone and the transaction keeps its locks.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "DbFixture.h"
#include "platform/db/Query.h"
#include "platform/db/Transacao.h"
#include "platform/db/UpdateSql.h"

using namespace varno::db;

namespace {

class PipelineTest : public dbtest::DbTest {
 protected:
  int64_t insere(double id, const std::string& nome = "x") {
    return exec(*db, "INSERT INTO dbt.item (id, nome) VALUES (:ID, :NOME)", {{"ID", Value(id)}, {"NOME", Value(nome)}});
  }
  // Prepared statements of the layer the server holds for this session.
  double preparadosNoServidor() {
    return scalar(*db, "SELECT COUNT(*) FROM pg_prepared_statements WHERE name LIKE 'varno%'").asFloat();
  }
  // What this session sees (its own transaction included).
  std::string ids(const std::string& where, Connection* c = nullptr) {
    Query q(c ? *c : *db);
    q.sql().setText("SELECT id FROM dbt.item WHERE " + where + " ORDER BY id");
    std::string s;
    for (q.open(); !q.eof(); q.next()) s += (s.empty() ? "" : ",") + q.field(0).asString();
    return s;
  }
};

}  // namespace

TEST_F(PipelineTest, FailuresOfEveryKindUndoOnlyTheirStatement) {
  Transacao t(*db);
  EXPECT_EQ(insere(10), 1);
  struct Case {
    const char* name;
    const char* sql;
  };
  const Case cases[] = {
      {"duplicate key of a prepared write", "INSERT INTO dbt.item (id, nome) VALUES (10, 'dup')"},
      {"unknown table while preparing", "INSERT INTO dbt.nao_existe (id) VALUES (1)"},
      {"unknown column of an update", "UPDATE dbt.item SET nao_existe = 1 WHERE id = 10"},
      {"value too long", "UPDATE dbt.item SET nome = RPAD('x', 60, 'x') WHERE id = 10"},
      {"error raised by a function in a select", "SELECT dbt.falha('no meio') FROM DUAL"},
      {"syntax", "DELETE FROM dbt.item WHERE"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_THROW(exec(*db, c.sql), DbError);
    EXPECT_TRUE(db->inTransaction());
    EXPECT_EQ(insere(100 + (&c - cases)), 1);  // the transaction goes on
  }
  // The same write again after its failure, and a refused prepare tried again.
  EXPECT_THROW(insere(10), DbError);
  EXPECT_EQ(insere(11), 1);
  EXPECT_THROW(exec(*db, "INSERT INTO dbt.nao_existe (id) VALUES (1)"), DbError);
  t.commit();
  EXPECT_EQ(count("id = 10 OR id = 11"), 2);
  EXPECT_EQ(count("id >= 100"), 6);
  EXPECT_EQ(seen("SELECT nome FROM dbt.item WHERE id = 10").asString(), "x");
}

TEST_F(PipelineTest, ResultsRowsAndCountsComeBackAsWithoutATransaction) {
  Transacao t(*db);
  EXPECT_EQ(exec(*db, "UPDATE dbt.item SET valor = valor + 1 WHERE grupo = :G", {{"G", Value(1)}}), 2);
  EXPECT_EQ(exec(*db, "UPDATE dbt.item SET valor = valor + 1 WHERE grupo = :G", {{"G", Value(1)}}), 2);
  EXPECT_EQ(scalar(*db, "SELECT valor FROM dbt.item WHERE id = 1").asFloat(), 12.5);
  Query q(*db);
  q.sql().setText("SELECT id, nome FROM dbt.item WHERE id <= :N ORDER BY id");
  q.paramByName("N").setAsFloat(2);
  q.open();
  EXPECT_EQ(q.recordCount(), 2);
  // A null bound where the first run bound a number uses the same statement correctly.
  EXPECT_EQ(exec(*db, "UPDATE dbt.item SET valor = :V WHERE id = :ID", {{"V", Value(1.5)}, {"ID", Value(3)}}), 1);
  EXPECT_EQ(exec(*db, "UPDATE dbt.item SET valor = :V WHERE id = :ID", {{"V", Value()}, {"ID", Value(3)}}), 1);
  EXPECT_TRUE(scalar(*db, "SELECT valor FROM dbt.item WHERE id = 3").isNull());
  t.commit();
}

TEST_F(PipelineTest, ManyDistinctWritesAndPreparedStatementsDroppedByTheSession) {
  Transacao t(*db);
  for (int i = 0; i < 300; ++i)  // more texts than the session keeps prepared
    ASSERT_EQ(exec(*db, "INSERT INTO dbt.item (id, nome) VALUES (" + std::to_string(1000 + i) + ", 'n')"), 1);
  EXPECT_EQ(insere(5), 1);
  exec(*db, "DEALLOCATE ALL");  // dropped through the layer: prepared anew at once
  EXPECT_EQ(insere(6), 1);
  PgResult gone(PQexec(db->handle(), "DEALLOCATE ALL"));  // dropped behind its back
  EXPECT_EQ(insere(8), 1);  // prepared anew, the write not lost
  EXPECT_TRUE(db->inTransaction());
  EXPECT_EQ(insere(7), 1);
  t.commit();
  EXPECT_EQ(count("id >= 1000"), 300);
  EXPECT_EQ(count("id IN (5, 6, 7, 8)"), 4);
}

TEST_F(PipelineTest, ATransactionEndedByAStatementSettlesAsBefore) {
  db->startTransaction();
  insere(20);
  exec(*db, "COMMIT");
  EXPECT_FALSE(db->inTransaction());
  EXPECT_EQ(count("id = 20"), 1);
}

// COMMIT, ROLLBACK and BEGIN sent as text, DEALLOCATE, DISCARD, statements dropped behind the
// layer's back and failures that abort: the layer knows what the server holds, never prepares a
// text again while the server keeps it, and never sends a name the server dropped.
TEST_F(PipelineTest, PreparedStatementsStayInStepWithTheServer) {
  insere(50);
  ASSERT_EQ(preparadosNoServidor(), 1);
  struct Case {
    const char* name;
    // Sent in turn: through a query, or "!" before one: as a text of the connection (BEGIN
    // through a query is a PL/SQL block); "*" before one: inside the transaction.
    std::vector<std::string> texts;
    double preparedAfter;            // the server's count once the write ran again
  };
  const Case cases[] = {
      {"transaction ended by COMMIT as text", {"!BEGIN", "*COMMIT"}, 1},
      {"transaction ended by ROLLBACK as text", {"!START TRANSACTION", "*ROLLBACK"}, 1},
      {"END and ABORT", {"!BEGIN", "*END", "!BEGIN", "*ABORT"}, 1},
      {"savepoints of the caller's own", {"!BEGIN", "*SAVEPOINT a", "*ROLLBACK TO SAVEPOINT a", "*RELEASE SAVEPOINT a", "*COMMIT"}, 1},
      {"DEALLOCATE by name", {"DEALLOCATE <the write's>"}, 1},
      {"DEALLOCATE PREPARE ALL in a transaction", {"!BEGIN", "*DEALLOCATE PREPARE ALL", "*COMMIT"}, 1},
      {"DISCARD ALL", {"DISCARD ALL"}, 1},
      {"DISCARD PLANS keeps them", {"DISCARD PLANS"}, 1},
  };
  double id = 100;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (int round = 0; round < 3; ++round) {
      for (const auto& t : c.texts) {
        if (t[0] == '*') {
          ASSERT_TRUE(db->inTransaction());
          if (t == "*SAVEPOINT a" || t == "*RELEASE SAVEPOINT a") {
            EXPECT_EQ(insere(++id), 1);
          }
          exec(*db, t.substr(1));
        } else if (t[0] == '!') {
          db->execute(t.substr(1));
          EXPECT_EQ(insere(++id), 1);
        } else if (t == "DEALLOCATE <the write's>") {
          exec(*db, "DEALLOCATE " + scalar(*db, "SELECT name FROM pg_prepared_statements WHERE name LIKE 'varno%'").asString());
        } else {
          exec(*db, t);
        }
      }
      EXPECT_FALSE(db->inTransaction());
      EXPECT_EQ(insere(++id), 1);
      EXPECT_EQ(preparadosNoServidor(), c.preparedAfter);  // the same one, not another each round
    }
  }
  // A DISCARD ALL also drops the session's block procedures: they are made again.
  exec(*db, "BEGIN UPDATE dbt.item SET qtd = 1 WHERE id = 50; END;");
  exec(*db, "DISCARD ALL");
  EXPECT_NO_THROW(exec(*db, "BEGIN UPDATE dbt.item SET qtd = 2 WHERE id = 50; END;"));
  EXPECT_EQ(seen("SELECT qtd FROM dbt.item WHERE id = 50").asFloat(), 2);

  // Failures that abort before the statement is prepared: it is prepared when next sent.
  struct Abort {
    const char* name;
    std::function<void()> run;
  };
  const Abort aborts[] = {
      {"a failed transaction sent COMMIT as text",
       [&] {
         db->startTransaction();
         PgResult f(PQexec(db->handle(), "SELECT 1/0"));  // behind the layer: the transaction fails
         EXPECT_THROW(exec(*db, "INSERT INTO dbt.item (id, nome) VALUES (:ID, 'n')", {{"ID", Value(++id)}}), DbError);
         EXPECT_THROW(exec(*db, "COMMIT"), DbError);  // the server answers with a rollback
       }},
      {"a write the server refuses before preparing",
       [&] { EXPECT_THROW(exec(*db, "INSERT INTO dbt.item (id, nao_existe) VALUES (:ID, 1)", {{"ID", Value(1)}}), DbError); }},
  };
  for (const auto& a : aborts) {
    SCOPED_TRACE(a.name);
    a.run();
    EXPECT_FALSE(db->inTransaction());
    EXPECT_EQ(exec(*db, "INSERT INTO dbt.item (id, nome) VALUES (:ID, 'n')", {{"ID", Value(++id)}}), 1);
  }
  EXPECT_EQ(count("nome = 'n'"), 2);  // only those after the failures
}

// A failed write: the writes before it stay, the transaction goes on, and what they asked the
// server to note is noted once.
TEST_F(PipelineTest, AFailedWriteKeepsTheWritesBeforeIt) {
  varno::test::superExec(R"(
    CREATE OR REPLACE FUNCTION dbt.anota_valor(v numeric) RETURNS numeric LANGUAGE plpgsql AS $$
    BEGIN
      PERFORM varno_fis_pkg_inconsistencia_contabil.registra_inconsistencia(
        1, timestamp '2026-12-01', 'NF-' || v, 'NFS', 'DOC', 'Conta ausente');
      RETURN v;
    END $$;
    GRANT EXECUTE ON FUNCTION dbt.anota_valor(numeric) TO PUBLIC;)");
  exec(*db, "BEGIN VARNO_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia; END;");
  Transacao t(*db);
  EXPECT_EQ(insere(10), 1);
  EXPECT_EQ(exec(*db, "UPDATE dbt.item SET valor = dbt.anota_valor(:V) WHERE grupo = 1", {{"V", Value(7)}}), 2);
  EXPECT_EQ(insere(11), 1);
  EXPECT_EQ(exec(*db, "DELETE FROM dbt.item WHERE id = :ID", {{"ID", Value(3)}}), 1);
  for (const char* failing : {"INSERT INTO dbt.item (id) VALUES (10)", "UPDATE dbt.item SET nome = RPAD('x', 60, 'x') WHERE id = 11",
                              "INSERT INTO dbt.nao_existe (id) VALUES (1)"}) {
    SCOPED_TRACE(failing);
    EXPECT_THROW(exec(*db, failing), DbError);
    EXPECT_EQ(ids("id < 100"), "1,2,10,11");
    EXPECT_EQ(scalar(*db, "SELECT SUM(valor) FROM dbt.item WHERE grupo = 1").asFloat(), 14);
    EXPECT_EQ(db->pendingAutonomousWrites(), 2);  // one a row updated, never again for the writes done over
  }
  // A read ends the run: a failure after it keeps what came before it too.
  EXPECT_EQ(ids("id = 10"), "10");
  EXPECT_EQ(insere(12), 1);
  EXPECT_THROW(insere(12), DbError);
  EXPECT_EQ(insere(13), 1);
  t.commit();
  EXPECT_EQ(ids("1 = 1", other.get()), "1,2,10,11,12,13");
  EXPECT_EQ(scalar(*db, "SELECT COUNT(*) FROM VARNO_FIS.INCONSISTENCIA_CONTABIL_PENDENTE").asFloat(), 2);
}

// Session A holds row 1 (its update, not committed); session B's update of row 1 waits on A's
// lock; then a statement of A fails. A's transaction keeps the lock, so B goes on only after A
// commits and B's value is the one that stands, as on the original server. (Undoing a run of
// A's writes and doing them again let B in between and then wrote over B's committed value.)
TEST_F(PipelineTest, AFailedStatementKeepsTheLocksSoAnotherSessionsWriteIsNeverLost) {
  struct Falha {
    const char* name;
    std::function<void()> run;
  };
  const Falha falhas[] = {
      {"duplicate key", [&] { insere(2); }},
      {"value too long", [&] { exec(*db, "UPDATE dbt.item SET nome = RPAD('x', 60, 'x') WHERE id = :ID", {{"ID", Value(3)}}); }},
      {"error of a read", [&] { scalar(*db, "SELECT dbt.falha('no meio') FROM DUAL"); }},
      {"a row of a dataset's apply, among rows sent together",
       [&] {
         UpdateSql upd;
         upd.insertSql().setText("INSERT INTO dbt.item (id, nome) VALUES (:ID, :NOME)");
         Query q(*db);
         q.sql().setText("SELECT id, nome FROM dbt.item WHERE 1 = 0");
         q.setUpdateObject(&upd);
         q.setCachedUpdates(true);
         q.open();
         for (double id : {60.0, 61.0, 2.0, 62.0}) {
           q.append();
           q.fieldByName("ID").setAsFloat(id);
           q.fieldByName("NOME").setAsString("lote");
           q.post();
         }
         q.applyUpdates();
       }},
  };
  const std::string info = varno::test::conninfo("SUPERVISOR", varno::test::password("SUPERVISOR"));
  for (const auto& f : falhas) {
    SCOPED_TRACE(f.name);
    std::string antes = "Alcatra";
    for (int round = 0; round < 8; ++round) {
      SCOPED_TRACE(round);
      const std::string a = "A" + std::to_string(round), b = "B" + std::to_string(round);
      Transacao t(*db);
      EXPECT_EQ(insere(100 + round), 1);  // writes before and after the locking one
      ASSERT_EQ(exec(*db, "UPDATE dbt.item SET nome = :N WHERE id = 1", {{"N", Value(a)}}), 1);
      EXPECT_EQ(exec(*db, "UPDATE dbt.item SET qtd = qtd + 1 WHERE id = 2"), 1);

      PgConnHandle outra(PQconnectdb(info.c_str()));
      ASSERT_EQ(PQstatus(outra.get()), CONNECTION_OK);
      const std::string upd = "UPDATE dbt.item SET nome = '" + b + "' WHERE id = 1";
      ASSERT_EQ(PQsendQuery(outra.get(), upd.c_str()), 1);
      const Value pid(static_cast<double>(PQbackendPID(outra.get())));
      auto esperando = [&] {
        return scalar(*other, "SELECT COUNT(*) FROM pg_locks WHERE pid = :P AND NOT granted", {{"P", pid}}).asFloat() > 0;
      };
      for (int i = 0; i < 500 && !esperando(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
      ASSERT_TRUE(esperando()) << "the other session never waited on the row";

      EXPECT_THROW(f.run(), DbError);
      EXPECT_TRUE(db->inTransaction());
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      ASSERT_EQ(PQconsumeInput(outra.get()), 1);
      EXPECT_TRUE(PQisBusy(outra.get())) << "the other session got the row while the transaction held it";
      EXPECT_EQ(seen("SELECT nome FROM dbt.item WHERE id = 1").asString(), antes);
      t.commit();

      // B goes on now and its value stands.
      while (PGresult* r = PQgetResult(outra.get())) {
        EXPECT_EQ(PQresultStatus(r), PGRES_COMMAND_OK) << PQresultErrorMessage(r);
        PQclear(r);
      }
      EXPECT_EQ(seen("SELECT nome FROM dbt.item WHERE id = 1").asString(), b);
      EXPECT_EQ(count("id = " + std::to_string(100 + round)), 1);
      exec(*db, "DELETE FROM dbt.item WHERE id >= 60");
      antes = b;
    }
    exec(*db, "UPDATE dbt.item SET nome = 'Alcatra' WHERE id = 1");
  }
}

// A caller's savepoint sent as text works as on the server, and a refused one leaves the
// transaction usable.
TEST_F(PipelineTest, SavepointsSentAsText) {
  Transacao t(*db);
  insere(10);
  exec(*db, "SAVEPOINT antes_do_11");
  insere(11);
  exec(*db, "ROLLBACK TO SAVEPOINT antes_do_11");
  EXPECT_THROW(exec(*db, "ROLLBACK TO SAVEPOINT nao_existe"), DbError);
  EXPECT_THROW(exec(*db, "RELEASE SAVEPOINT nao_existe"), DbError);
  insere(12);
  t.commit();
  EXPECT_EQ(count("id >= 10"), 2);
  EXPECT_EQ(count("id = 11"), 0);
}

// A transaction the layer did not see begin (the host's own, on the session it handed over):
// each write there gets a savepoint of its own, and a failed one still undoes only itself.
TEST_F(PipelineTest, ATransactionBegunBehindTheLayerKeepsEachFailureToItself) {
  PgResult begin(PQexec(db->handle(), "BEGIN"));
  ASSERT_TRUE(db->inTransaction());
  EXPECT_EQ(insere(10), 1);
  EXPECT_EQ(insere(11), 1);
  EXPECT_THROW(insere(10), DbError);
  EXPECT_EQ(insere(12), 1);
  EXPECT_EQ(ids("id >= 10"), "10,11,12");
  PgResult commit(PQexec(db->handle(), "COMMIT"));
  EXPECT_EQ(count("id >= 10"), 3);
  // The layer's own transaction afterwards runs its writes in a run again.
  Transacao t(*db);
  EXPECT_EQ(insere(13), 1);
  EXPECT_THROW(insere(13), DbError);
  EXPECT_EQ(insere(14), 1);
  t.commit();
  EXPECT_EQ(count("id >= 10"), 5);
}
