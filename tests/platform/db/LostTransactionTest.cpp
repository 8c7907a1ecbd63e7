// A transaction whose writes cannot be known to be committed is never reported as committed:
// the server restarted or the session was killed in the middle of it, or the transaction was
// ended on the session behind the layer's back. The caller that goes on after the failure gets
// an error from commit(), nothing is half-written, and the dataset's rows stay pending.
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "DbFixture.h"
#include "platform/db/Query.h"
#include "platform/db/Transacao.h"
#include "platform/db/UpdateSql.h"

using namespace varno::db;

namespace {

// A cached query on dbt.item whose appended row the insert text stores.
struct Linhas {
  UpdateSql upd;
  Query q;
  explicit Linhas(Connection& c, const std::string& tabela = "dbt.item") : q(c) {
    upd.insertSql().setText("INSERT INTO " + tabela + " (id, nome) VALUES (:ID, :NOME)");
    q.sql().setText("SELECT id, nome FROM " + tabela + " WHERE 1 = 0");
    q.setUpdateObject(&upd);
    q.setCachedUpdates(true);
    q.open();
  }
  void novo(double id, const std::string& nome) {
    q.append();
    q.fieldByName("ID").setAsFloat(id);
    q.fieldByName("NOME").setAsString(nome);
    q.post();
  }
};

// The caller goes on after a failed statement (as a screen that catches and carries on), then
// commits.
void segueEConfirma(Connection& c, const std::string& insercao) {
  EXPECT_THROW(exec(c, insercao), DbError);
  EXPECT_TRUE(c.inTransaction());  // still the caller's to end
  try {
    c.commit();
    ADD_FAILURE() << "commit() returned normally";
  } catch (const DbError& e) {
    EXPECT_NE(std::string(e.what()).find("não foram confirmadas"), std::string::npos) << e.what();
  }
  EXPECT_FALSE(c.inTransaction());
}

class LostTx : public dbtest::DbTest {
 protected:
  void mataSessao() {
    varno::test::superExec("SELECT pg_terminate_backend(" + std::to_string(PQbackendPID(db->handle())) + ")");
  }
};

}  // namespace

TEST_F(LostTx, ASessionKilledMidTransactionMakesCommitRaise) {
  Linhas l(*db);
  db->startTransaction();
  l.novo(50, "Fraldinha");
  l.q.applyUpdates();
  EXPECT_EQ(exec(*db, "UPDATE dbt.item SET nome = 'Cupim' WHERE id = 1"), 1);
  mataSessao();
  segueEConfirma(*db, "INSERT INTO dbt.item (id, nome) VALUES (51, 'Acem')");
  EXPECT_EQ(count("id >= 50"), 0);
  EXPECT_EQ(seen("SELECT nome FROM dbt.item WHERE id = 1").asString(), "Alcatra");
  EXPECT_TRUE(l.q.updatesPending());
  l.q.first();
  EXPECT_EQ(l.q.updateStatus(), UpdateStatus::Inserted);
  EXPECT_EQ(l.q.fieldByName("NOME").asString(), "Fraldinha");
}

// A guard (the one idiom of the screens) reports the loss at its commit, and its destructor
// ends the lost transaction quietly.
// A guard (the one idiom of the screens) reports the loss at its commit; a guard left without
// a commit ends the lost transaction quietly, as does a rollback: the server undid the work.
TEST_F(LostTx, AGuardOnAKilledSessionRaisesAtCommitAndEndsQuietlyOtherwise) {
  Linhas l(*db);
  {
    Transacao t(*db);
    l.novo(60, "Maminha");
    l.q.applyUpdates();
    mataSessao();
    EXPECT_THROW(scalar(*db, "SELECT COUNT(*) FROM dbt.item"), DbError);
    EXPECT_THROW(t.commit(), DbError);
  }
  EXPECT_FALSE(db->inTransaction());
  EXPECT_TRUE(l.q.updatesPending());
  for (bool guarda : {true, false}) {
    SCOPED_TRACE(guarda);
    db->close();
    db->open();
    Linhas m(*db);
    if (guarda) {
      Transacao t(*db);
      m.novo(61, "Maminha");
      m.q.applyUpdates();
      mataSessao();
      EXPECT_THROW(exec(*db, "DELETE FROM dbt.item WHERE id = 1"), DbError);
    } else {
      db->startTransaction();
      m.novo(61, "Maminha");
      m.q.applyUpdates();
      mataSessao();
      EXPECT_THROW(exec(*db, "DELETE FROM dbt.item WHERE id = 1"), DbError);
      EXPECT_NO_THROW(db->rollback());
    }
    EXPECT_FALSE(db->inTransaction());
    EXPECT_TRUE(m.q.updatesPending());
  }
  EXPECT_EQ(count("id >= 60"), 0);
  EXPECT_EQ(count("id = 1"), 1);
}

// Ended on the session by someone else (a COMMIT or ROLLBACK sent on the handle): the layer
// cannot know what became of the writes, so it never says they were committed (nor undone),
// and its own statements do not run outside the transaction the caller believes open.
TEST_F(LostTx, ATransactionEndedBehindTheLayersBackIsNeverTakenAsCommitted) {
  for (const char* fim : {"COMMIT", "ROLLBACK"}) {
    SCOPED_TRACE(fim);
    dbtest::resetRows();
    Linhas l(*db);
    db->startTransaction();
    l.novo(70, "Picanha");
    l.q.applyUpdates();
    PgResult r(PQexec(db->handle(), fim));
    try {
      exec(*db, "INSERT INTO dbt.item (id, nome) VALUES (71, 'Costela')");
      ADD_FAILURE() << "a statement ran outside the transaction";
    } catch (const DbError& e) {
      EXPECT_NE(std::string(e.what()).find("encerrada fora"), std::string::npos) << e.what();
    }
    EXPECT_THROW(db->commit(), DbError);
    EXPECT_EQ(count("id = 71"), 0);
    EXPECT_TRUE(l.q.updatesPending());
    // The connection works again for the next transaction.
    Transacao t(*db);
    EXPECT_EQ(exec(*db, "INSERT INTO dbt.item (id, nome) VALUES (72, 'Costela')"), 1);
    t.commit();
    EXPECT_EQ(count("id = 72"), 1);
  }
  // Nor is its rollback taken as undoing it.
  db->startTransaction();
  exec(*db, "INSERT INTO dbt.item (id, nome) VALUES (73, 'Lagarto')");
  PgResult r(PQexec(db->handle(), "COMMIT"));
  EXPECT_THROW(db->rollback(), DbError);
  EXPECT_FALSE(db->inTransaction());
  EXPECT_EQ(exec(*db, "INSERT INTO dbt.item (id, nome) VALUES (74, 'Lagarto')"), 1);
  EXPECT_EQ(count("id IN (73, 74)"), 2);
}

// The database server itself restarted in the middle of a transaction: a cluster of the test's
// own, so that the other tests' server keeps running.
TEST(LostTransaction, AServerRestartMidTransactionMakesCommitRaise) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("varno-restart-" + std::to_string(::getpid()));
  const std::string port = std::to_string(20000 + ::getpid() % 20000);
  const std::string cluster = std::string("VARNO_PGHOST=\"") + (dir / "sock").string() + "\" VARNO_PGPORT=" + port +
                              " \"" + VARNO_SOURCE_DIR + "/database/cluster\" ";
  struct Parar {
    std::string stop;
    fs::path dir;
    ~Parar() {
      std::system(stop.c_str());
      std::error_code ec;
      fs::remove_all(dir, ec);
    }
  } parar{cluster + "stop \"" + dir.string() + "\" >/dev/null 2>&1", dir};
  const std::string start = cluster + "start \"" + dir.string() + "\" >/dev/null";
  ASSERT_EQ(std::system(start.c_str()), 0) << start;

  Connection c("Reiniciada");
  const char* super = std::getenv("VARNO_PG_SUPERPASS");
  ASSERT_TRUE(super);
  c.setParamLines({"SERVER NAME=" + (dir / "sock").string() + ":" + port, "DATABASE NAME=postgres", "USER NAME=postgres",
                   std::string("PASSWORD=") + super});
  c.open();
  exec(c, "CREATE TABLE item (id numeric PRIMARY KEY, nome varchar(40))");
  Linhas l(c, "item");
  c.startTransaction();
  l.novo(1, "Alcatra");
  l.novo(2, "Picanha");
  l.q.applyUpdates();
  ASSERT_EQ(std::system((cluster + "stop \"" + dir.string() + "\" >/dev/null").c_str()), 0);
  ASSERT_EQ(std::system(start.c_str()), 0);
  segueEConfirma(c, "INSERT INTO item (id, nome) VALUES (3, 'Lombo')");
  EXPECT_TRUE(l.q.updatesPending());
  l.q.last();
  EXPECT_EQ(l.q.updateStatus(), UpdateStatus::Inserted);

  Connection depois("Depois");
  depois.setParamLines(c.paramLines());
  depois.open();
  EXPECT_EQ(scalar(depois, "SELECT COUNT(*) FROM item").asFloat(), 0);
}
