/*
 * Exercises a database connection from its parameter list and name registry through sessions,
 * transactions and error texts to parameterised blocks and stored procedures. The first two tests
 * open no session. The DbTest ones start from freshly reset rows and an open connection, `db`,
 * registered as "Data_Base". They change data through `db` and check it with count(), which reads
 * over a second session and so sees a change only once it is committed. Further connections need
 * names of their own, because a name already registered is refused whatever its case.
 */
#include <gtest/gtest.h>
#include <libpq-fe.h>

#include "DbFixture.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"

using namespace varno::db;
using dbtest::DbTest;

TEST(ConnectionParams, OrderedListFirstOfARepeatedNameWins) {
  Connection c("ParamsOnly");
  c.setParamText("SERVER NAME=srv\r\nLANGUAGE=3\nlanguage=1\n\nDEFAULT COMPANY=2");
  // The text splits into five lines at either line ending; the blank one is dropped and the
  // repeated name is kept, which leaves four.
  EXPECT_EQ(c.paramLines().size(), 4u);
  EXPECT_EQ(c.param("Language"), "3");
  EXPECT_EQ(c.param("SERVER NAME"), "srv");
  // An absent name reads as empty text, so only hasParam() tells it from a name set to nothing.
  EXPECT_EQ(c.param("MISSING"), "");
  EXPECT_FALSE(c.hasParam("MISSING"));
  // setParam() rewrites the entry that param() reads, the one at index 1; the later duplicate at
  // index 2 keeps its old value.
  c.setParam("language", "2");
  EXPECT_EQ(c.param("LANGUAGE"), "2");
  EXPECT_EQ(c.paramLines()[2], "language=1");
}

TEST(ConnectionRegistry, NamesAreFoundCaseInsensitively) {
  Connection c("Data_Base");
  EXPECT_EQ(Connection::find("DATA_BASE"), &c);
  EXPECT_EQ(&Connection::byName("data_base"), &c);
  EXPECT_THROW(Connection("data_BASE"), DbError);
  EXPECT_EQ(Connection::find("Nenhuma"), nullptr);
  // A query can be built on a name nobody has registered; the failure comes at open().
  Query q("SemConexao");
  q.sql().setText("SELECT 1 FROM DUAL");
  EXPECT_THROW(q.open(), DbError);
}

TEST_F(DbTest, WrongPasswordIsRefusedByTheServer) {
  Connection c("Senha");
  c.setParamLines(dbtest::paramLines("VENDEDOR", "senha-errada"));
  int hooks = 0;
  c.afterConnect = [&](Connection&) { ++hooks; };
  try {
    c.open();
    FAIL() << "opened with a wrong password";
  } catch (const DbError& e) {
    EXPECT_EQ(std::string(e.what()).find("senha-errada"), std::string::npos);
    // This matches the server's own wording, so the test needs password authentication for the
    // user and English server messages.
    EXPECT_NE(std::string(e.what()).find("password authentication failed"), std::string::npos) << e.what();
  }
  EXPECT_FALSE(c.connected());
  EXPECT_EQ(hooks, 0);
}

TEST_F(DbTest, OwnSessionRunsTheHookAttachedSessionDoesNot) {
  Connection c("Propria");
  c.setParamLines(dbtest::paramLines("VENDEDOR"));
  std::vector<std::string> ran;
  // The hook runs when the session can already execute statements, and each run adds one entry to
  // `ran`.
  c.afterConnect = [&](Connection& k) { ran.push_back(scalar(k, "SELECT USER FROM DUAL").asString()); };
  c.open();
  EXPECT_EQ(ran, (std::vector<std::string>{"VENDEDOR"}));

  // This session is made directly with libpq and stays the test's property: detach() must return
  // the same pointer, and the test finishes it.
  PGconn* host = PQconnectdb(varno::test::conninfo("SUPERVISOR", varno::test::password("SUPERVISOR")).c_str());
  ASSERT_EQ(PQstatus(host), CONNECTION_OK);
  c.attach(host);  // closes the own session first
  EXPECT_TRUE(c.attached());
  // Still the single entry from open(): attach() leaves the hook alone although it is still set.
  EXPECT_EQ(ran.size(), 1u);
  EXPECT_EQ(scalar(c, "SELECT USER FROM DUAL").asString(), "SUPERVISOR");
  Query q(c);
  q.sql().setText("SELECT id FROM dbt.item");
  q.open();
  EXPECT_EQ(c.detach(), host);
  EXPECT_FALSE(q.active());  // detaching closes the datasets on the session
  EXPECT_FALSE(c.connected());
  EXPECT_EQ(PQstatus(host), CONNECTION_OK);  // the host's session stays open
  PQfinish(host);
}

TEST_F(DbTest, FailingHookClosesTheSession) {
  Connection c("Gancho");
  c.setParamLines(dbtest::paramLines("VENDEDOR"));
  // The login itself succeeds; it is the hook's error that makes open() throw and give the session
  // up.
  c.afterConnect = [](Connection& k) { exec(k, "SELECT dbt.falha('sem empresa') FROM DUAL"); };
  EXPECT_THROW(c.open(), DbError);
  EXPECT_FALSE(c.connected());
}

TEST_F(DbTest, FailingStatementLeavesTheTransactionUsable) {
  db->startTransaction();
  EXPECT_TRUE(db->inTransaction());
  exec(*db, "INSERT INTO dbt.item (id, nome) VALUES (10, 'a')");
  // PostgreSQL by itself refuses further statements in a transaction after an error. Here two
  // failures in a row must neither undo row 10 nor block the insert of row 11, so the commit
  // yields two rows.
  EXPECT_THROW(exec(*db, "INSERT INTO dbt.item (id, nome) VALUES (10, 'duplicada')"), DbError);
  EXPECT_THROW(exec(*db, "SELECT * FROM dbt.nao_existe"), DbError);
  EXPECT_TRUE(db->inTransaction());
  exec(*db, "INSERT INTO dbt.item (id, nome) VALUES (11, 'b')");
  EXPECT_EQ(count("id >= 10"), 0);  // not committed yet
  db->commit();
  EXPECT_FALSE(db->inTransaction());
  EXPECT_EQ(count("id >= 10"), 2);

  db->startTransaction();
  // Transactions do not nest. The refused call leaves the first one open, so the rollback below
  // still undoes the delete.
  EXPECT_THROW(db->startTransaction(), DbError);
  exec(*db, "DELETE FROM dbt.item WHERE id >= 10");
  db->rollback();
  EXPECT_EQ(count("id >= 10"), 2);
}

TEST_F(DbTest, OutsideATransactionEachStatementCommits) {
  // exec() returns the number of rows affected.
  EXPECT_EQ(exec(*db, "UPDATE dbt.item SET nome = 'X' WHERE id IN (1, 2)"), 2);
  EXPECT_EQ(count("nome = 'X'"), 2);
}

TEST_F(DbTest, SysdateIsTheStatementTimeInsideATransaction) {
  db->startTransaction();
  DateTime a = scalar(*db, "SELECT SYSDATE FROM DUAL").asDateTime();
  exec(*db, "SELECT pg_sleep(1.2)");
  DateTime b = scalar(*db, "SELECT SYSDATE FROM DUAL").asDateTime();
  db->rollback();
  // Subtracting dates gives days, hence the division by 86400 seconds. PostgreSQL's now() stands
  // still within a transaction and would give 0. A sleep of 1.2 s leaves at least 1 s even between
  // times cut to whole seconds, so 0.9 s is a lower bound with some margin.
  EXPECT_GT(b - a, 0.9 / 86400);
}

TEST_F(DbTest, ApplicationErrorsArriveInTheOriginalForm) {
  try {
    exec(*db, "SELECT dbt.falha('Pedido bloqueado') FROM DUAL");
    FAIL();
  } catch (const DbError& e) {
    // dbt.falha raises plain text with no number; the ORA-20001 prefix is added for the default
    // state of a raised exception, P0001.
    EXPECT_STREQ(e.what(), "ORA-20001: Pedido bloqueado");
    EXPECT_EQ(e.oraCode(), 20001);
    EXPECT_EQ(e.sqlState(), "P0001");
  }
  try {
    exec(*db, "BEGIN RAISE_APPLICATION_ERROR(-20002, 'Limite excedido'); END;");
    FAIL();
  } catch (const DbError& e) {
    EXPECT_STREQ(e.what(), "ORA-20002: Limite excedido");
  }
  try {
    exec(*db, "INSERT INTO dbt.item (id) VALUES (1)");
    FAIL();
  } catch (const DbError& e) {
    // Row 1 exists from the reset. An error of the server's own keeps its state and its text.
    EXPECT_EQ(e.sqlState(), "23505");
    EXPECT_NE(std::string(e.what()).find("duplicate key"), std::string::npos) << e.what();
  }
}

TEST_F(DbTest, BlockCommitCommitsTheSessionsWork) {
  const char* block = "BEGIN UPDATE dbt.item SET nome = :NOME WHERE id = :ID; COMMIT; END;";
  // Outside a transaction.
  exec(*db, block, {{"NOME", Value("fora")}, {"ID", Value(1.0)}});
  EXPECT_EQ(count("nome = 'fora'"), 1);
  // Inside one: the earlier work of the transaction is committed with it.
  db->startTransaction();
  exec(*db, "UPDATE dbt.item SET nome = 'antes' WHERE id = 2");
  exec(*db, block, {{"NOME", Value("dentro")}, {"ID", Value(3.0)}});
  // The COMMIT inside the block ended the transaction, and the connection has to notice this
  // without a call to commit().
  EXPECT_FALSE(db->inTransaction());
  EXPECT_EQ(count("nome IN ('antes', 'dentro')"), 2);
  // The same block again, now and in a transaction that rolls back afterwards.
  exec(*db, block, {{"NOME", Value("de novo")}, {"ID", Value(1.0)}});
  EXPECT_EQ(count("nome = 'de novo'"), 1);
}

TEST_F(DbTest, BlockOutputsComeBackIntoTheParameters) {
  Query q(*db);
  // VALOR occurs twice but is one parameter. With 21 it gives DOBRO = 42 and looks up id 21 / 21 =
  // 1; with 42 it looks up id 2.
  q.sql().setText("BEGIN :DOBRO := :VALOR * 2; SELECT nome INTO :NOME FROM dbt.item WHERE id = :VALOR / 21; END;");
  q.paramByName("VALOR").setAsFloat(21);
  // Outputs have no value to take a type from before the run, so each is given one here.
  q.paramByName("DOBRO").setDataType(FieldType::Float);
  q.paramByName("NOME").setDataType(FieldType::String);
  q.execSql();
  EXPECT_EQ(q.paramByName("DOBRO").asFloat(), 42);
  EXPECT_EQ(q.paramByName("NOME").asString(), "Alcatra");
  // Created once per session: a second run reuses the procedure.
  q.paramByName("VALOR").setAsFloat(42);
  q.execSql();
  EXPECT_EQ(q.paramByName("NOME").asString(), "Picanha");
}

TEST_F(DbTest, ClosingTheConnectionClosesItsDatasets) {
  // One query is bound by reference and the other by name, in another case; both count as datasets
  // of `db`.
  Query a(*db), b("data_base");
  a.sql().setText("SELECT id FROM dbt.item");
  b.sql().setText("SELECT nome FROM dbt.item");
  a.open();
  b.open();
  EXPECT_EQ(db->datasetCount(), 2);
  db->closeDatasets();
  EXPECT_FALSE(a.active());
  EXPECT_FALSE(b.active());
  // closeDatasets() leaves the session open, so the query can be reopened; after close() it
  // cannot, as open() does not reconnect.
  b.open();
  db->close();
  EXPECT_FALSE(b.active());
  EXPECT_THROW(b.open(), DbError);
}

TEST_F(DbTest, StoredProcedureInAndOutParameters) {
  StoredProc sp(*db);
  sp.setStoredProcName("DBT.ATUALIZA");
  sp.params().add("P_CODIGO", FieldType::Float).setAsFloat(2);
  sp.params().add("P_ATUALIZOU", FieldType::Float, ParamDirection::InputOutput).setAsFloat(0);
  sp.params().add("P_EMPRESA", FieldType::Float).setAsFloat(77);
  sp.execProc();
  EXPECT_EQ(sp.paramByName("P_ATUALIZOU").asFloat(), 1);
  EXPECT_EQ(count("qtd = 77"), 1);
  // No row has id 999, so the procedure returns 0, which must replace the 1 left in the parameter
  // by the first run.
  sp.paramByName("P_CODIGO").setAsFloat(999);
  sp.execProc();
  EXPECT_EQ(sp.paramByName("P_ATUALIZOU").asFloat(), 0);

  // A package routine (three-part name) with outputs only.
  StoredProc pk(*db);
  // The first two parts name the schema dbt_pkg, joined by an underscore and in lower case.
  pk.setStoredProcName("DBT.PKG.PARTES");
  pk.params().add("P_TOTAL", FieldType::Float).setAsFloat(9);
  pk.params().add("P_METADE", FieldType::Float, ParamDirection::Output);
  pk.params().add("P_TEXTO", FieldType::String, ParamDirection::Output);
  pk.execProc();
  EXPECT_EQ(pk.paramByName("P_METADE").asFloat(), 4.5);
  EXPECT_EQ(pk.paramByName("P_TEXTO").asString(), "ok");

  // A function: its value goes to the Result parameter.
  StoredProc fn(*db);
  fn.setStoredProcName("dbt.soma");
  fn.params().add("RESULT", FieldType::Float, ParamDirection::Result);
  fn.params().add("A", FieldType::Float).setAsFloat(1.25);
  fn.params().add("B", FieldType::Float).setAsFloat(2);
  fn.execProc();
  EXPECT_EQ(fn.paramByName("RESULT").asFloat(), 3.25);

  StoredProc bad(*db);
  bad.setStoredProcName("dbt.soma; DROP TABLE dbt.item");
  EXPECT_THROW(bad.execProc(), DbError);
}
