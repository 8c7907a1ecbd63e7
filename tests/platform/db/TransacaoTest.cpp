#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <stdexcept>

#include "DbFixture.h"
#include "platform/db/Query.h"
#include "platform/db/Transacao.h"

using namespace varno::db;

namespace {

class TransacaoTest : public dbtest::DbTest {
 protected:
  void insere(double id) { exec(*db, "INSERT INTO dbt.item (id, nome) VALUES (:ID, 'novo')", {{"ID", Value(id)}}); }
  // A routine that may run alone or inside its caller's transaction.
  void rotina(double id, bool falha) {
    Transacao t(*db);
    insere(id);
    if (falha) throw std::runtime_error("falhou");
    t.commit();
  }
};

}  // namespace

TEST_F(TransacaoTest, AnOwnGuardCommitsOrRollsBackInItsDestructor) {
  {
    Transacao t(*db);
    EXPECT_TRUE(t.propria());
    EXPECT_TRUE(db->inTransaction());
    insere(10);
    EXPECT_EQ(count("id = 10"), 0);  // not yet visible to others
    t.commit();
    EXPECT_FALSE(db->inTransaction());
    EXPECT_THROW(t.commit(), DbError);  // finished
  }
  EXPECT_EQ(count("id = 10"), 1);

  EXPECT_THROW(rotina(11, true), std::runtime_error);
  EXPECT_FALSE(db->inTransaction());
  EXPECT_EQ(count("id = 11"), 0);

  {  // an early return without commit undoes the work too
    Transacao t(*db);
    insere(12);
  }
  EXPECT_EQ(count("id = 12"), 0);
}

TEST_F(TransacaoTest, AJoinedGuardLeavesTheTransactionToItsOwner) {
  {
    Transacao outer(*db);
    rotina(20, false);  // joins: its commit ends nothing
    EXPECT_TRUE(db->inTransaction());
    EXPECT_EQ(count("id = 20"), 0);
    EXPECT_THROW(rotina(21, true), std::runtime_error);  // its destructor rolls nothing back
    EXPECT_TRUE(db->inTransaction());
    outer.commit();
  }
  EXPECT_EQ(count("id IN (20, 21)"), 2);

  {
    Transacao outer(*db);
    rotina(22, false);
    Transacao inner(*db);
    EXPECT_FALSE(inner.propria());
    inner.rollback();  // not its own: nothing ends
    EXPECT_TRUE(db->inTransaction());
  }  // the owner never committed
  EXPECT_EQ(count("id = 22"), 0);
  EXPECT_FALSE(db->inTransaction());
}

TEST_F(TransacaoTest, ExplicitRollbackAndAFailedStatementInside) {
  {
    Transacao t(*db);
    insere(30);
    EXPECT_THROW(insere(30), DbError);  // the failing statement alone is undone
    insere(31);
    t.commit();
  }
  EXPECT_EQ(count("id IN (30, 31)"), 2);
  {
    Transacao t(*db);
    insere(32);
    t.rollback();
    EXPECT_FALSE(db->inTransaction());
    t.rollback();  // harmless twice
  }
  EXPECT_EQ(count("id = 32"), 0);
}

TEST_F(TransacaoTest, ByConnectionNameAndOnALostSession) {
  {
    Transacao t;  // "Data_Base"
    EXPECT_EQ(&t.connection(), db.get());
    insere(40);
    t.commit();
  }
  EXPECT_EQ(count("id = 40"), 1);
  EXPECT_THROW(Transacao t("Nenhuma"), DbError);
  {
    Transacao t(*db);
    insere(41);
    db->close();  // the guard must not fail in its destructor
  }
  EXPECT_EQ(count("id = 41"), 0);
}

// The session is lost in the middle of the work: the rollback made while the work's error is
// handled cannot reach the server, and that failure must neither replace the error nor stop
// what the caller does after it. Outside an error the failure is reported.
TEST_F(TransacaoTest, AFailedRollbackAfterAnErrorKeepsTheFirstErrorAndTheRecovery) {
  const auto perdeSessao = [&] {
    varno::test::superExec("SELECT pg_terminate_backend(" + std::to_string(PQbackendPID(db->handle())) + ")");
  };
  bool recuperou = false;
  try {
    Transacao t(*db);
    insere(50);
    try {
      perdeSessao();
      throw std::runtime_error("falhou a gravação");
    } catch (...) {
      t.rollback();
      recuperou = true;
      throw;
    }
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "falhou a gravação");
  }
  EXPECT_TRUE(recuperou);
  EXPECT_EQ(count("id = 50"), 0);

  db->close();
  db->open();
  Transacao t(*db);
  insere(51);
  perdeSessao();
  EXPECT_THROW(t.rollback(), DbError);
  EXPECT_EQ(count("id = 51"), 0);
}
