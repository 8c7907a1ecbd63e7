// Statements inside a transaction: savepoint, statement and release in one round trip, repeated
// writes prepared once per session; a failure of any kind undoes that statement alone.
#include <gtest/gtest.h>

#include "DbFixture.h"
#include "platform/db/Query.h"
#include "platform/db/Transacao.h"

using namespace varno::db;

namespace {

class PipelineTest : public dbtest::DbTest {
 protected:
  int64_t insere(double id, const std::string& nome = "x") {
    return exec(*db, "INSERT INTO dbt.item (id, nome) VALUES (:ID, :NOME)", {{"ID", Value(id)}, {"NOME", Value(nome)}});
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
  EXPECT_THROW(insere(8), DbError);  // refused, then prepared anew
  EXPECT_TRUE(db->inTransaction());
  EXPECT_EQ(insere(7), 1);
  t.commit();
  EXPECT_EQ(count("id >= 1000"), 300);
  EXPECT_EQ(count("id IN (5, 6, 7, 8)"), 3);
}

TEST_F(PipelineTest, ATransactionEndedByAStatementSettlesAsBefore) {
  db->startTransaction();
  insere(20);
  exec(*db, "COMMIT");
  EXPECT_FALSE(db->inTransaction());
  EXPECT_EQ(count("id = 20"), 1);
}
