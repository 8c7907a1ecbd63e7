#include <gtest/gtest.h>
#include <libpq-fe.h>

#include "DbFixture.h"
#include "platform/db/Query.h"
#include "platform/db/Transacao.h"
#include "platform/db/UpdateSql.h"

using namespace varno::db;

namespace {

// An order-like list: a cached query over dbt.item joined to its group, stored
// through an update object that writes only the item's own columns.
class CachedTest : public dbtest::DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    upd.modifySql().setText("UPDATE dbt.item SET id = :ID, nome = :NOME, valor = :VALOR WHERE id = :OLD_ID");
    upd.insertSql().setText("INSERT INTO dbt.item (id, nome, valor) VALUES (:ID, :NOME, :VALOR)");
    upd.deleteSql().setText("DELETE FROM dbt.item WHERE id = :OLD_ID");
    q = std::make_unique<Query>(*db);
    q->setName("MainTable");
    q->sql().setText(
        "SELECT i.id, i.nome, i.valor, g.descricao FROM dbt.item i, dbt.grupo g "
        "WHERE g.grupo = i.grupo ORDER BY i.id");
    q->setCachedUpdates(true);
    q->setUpdateObject(&upd);
    q->open();
  }
  void TearDown() override {
    q.reset();
    DbTest::TearDown();
  }
  void setNome(double id, const std::string& nome) {
    ASSERT_TRUE(q->locate("ID", Value(id)));
    q->edit();
    q->fieldByName("NOME").setAsString(nome);
    q->post();
  }
  // The record editor's save: transaction, post, apply, commit; rollback on error.
  void grava() {
    Transacao t(*db);
    q->post();
    q->applyUpdates();
    t.commit();
    q->commitUpdates();
  }
  std::string nomeNoBanco(int id) { return seen("SELECT nome FROM dbt.item WHERE id = " + std::to_string(id)).asString(); }

  UpdateSql upd;
  std::unique_ptr<Query> q;
};

}  // namespace

TEST_F(CachedTest, ApplyFailureLeavesRowsPendingAndTheTransactionRolledBack) {
  setNome(1, "Alcatra nova");
  setNome(2, std::string(60, 'x'));  // longer than the column: the server refuses it
  EXPECT_THROW(grava(), DbError);
  EXPECT_FALSE(db->inTransaction());
  EXPECT_TRUE(q->updatesPending());
  EXPECT_EQ(nomeNoBanco(1), "Alcatra");  // the first row's statement was rolled back too
  q->locate("ID", Value(1.0));
  EXPECT_EQ(q->updateStatus(), UpdateStatus::Modified);
  EXPECT_EQ(q->fieldByName("NOME").asString(), "Alcatra nova");  // the typed values stay

  // Mended, the next save writes both rows again.
  setNome(2, "Picanha nova");
  grava();
  EXPECT_FALSE(q->updatesPending());
  EXPECT_EQ(nomeNoBanco(1), "Alcatra nova");
  EXPECT_EQ(nomeNoBanco(2), "Picanha nova");
}

TEST_F(CachedTest, OldValuesStayAsReadAfterAPostWithoutApply) {
  ASSERT_TRUE(q->locate("ID", Value(3.0)));
  q->edit();
  q->fieldByName("ID").setAsFloat(30);  // the key itself changes
  q->post();
  q->edit();
  q->fieldByName("NOME").setAsString("Lombo suíno");
  q->post();
  EXPECT_EQ(q->fieldByName("ID").oldValue().asFloat(), 3);
  EXPECT_EQ(q->fieldByName("NOME").oldValue().asString(), "Lombo");
  grava();  // the modify finds the row by its old key
  EXPECT_EQ(nomeNoBanco(30), "Lombo suíno");
  EXPECT_EQ(q->fieldByName("ID").oldValue().asFloat(), 30);
}

TEST_F(CachedTest, ModifyThatTouchesNoRowIsAnError) {
  exec(*other, "DELETE FROM dbt.item WHERE id = 2");
  setNome(2, "sumiu");
  EXPECT_THROW(grava(), DbError);
  EXPECT_TRUE(q->updatesPending());
}

TEST_F(CachedTest, CancelUpdatesRestoresADeletedRow) {
  ASSERT_TRUE(q->locate("ID", Value(2.0)));
  q->remove();
  EXPECT_EQ(q->recordCount(), 2);
  EXPECT_FALSE(q->locate("ID", Value(2.0)));
  q->cancelUpdates();
  EXPECT_EQ(q->recordCount(), 3);
  ASSERT_TRUE(q->locate("ID", Value(2.0)));
  EXPECT_EQ(q->recNo(), 2);
  EXPECT_EQ(q->fieldByName("NOME").asString(), "Picanha");
  EXPECT_FALSE(q->updatesPending());
  EXPECT_EQ(count(), 3);
}

TEST_F(CachedTest, DeleteAndInsertAreWrittenOnApply) {
  ASSERT_TRUE(q->locate("ID", Value(2.0)));
  q->remove();
  q->append();
  q->fieldByName("ID").setAsFloat(9);
  q->fieldByName("NOME").setAsString("Cupim");
  q->fieldByName("DESCRICAO").setAsString("só na tela");  // joined column: no statement stores it
  q->post();
  EXPECT_EQ(count(), 3);  // nothing written before apply
  grava();
  EXPECT_EQ(count("id = 2"), 0);
  EXPECT_EQ(nomeNoBanco(9), "Cupim");
  EXPECT_EQ(q->fieldByName("DESCRICAO").asString(), "só na tela");
}

TEST_F(CachedTest, EmptyOrCommentOnlyStatementsDoNothing) {
  upd.modifySql().setText("-- nada a gravar\n/* nesta tela */");
  setNome(1, "só local");
  grava();
  EXPECT_EQ(nomeNoBanco(1), "Alcatra");
  EXPECT_FALSE(q->updatesPending());
}

// The session is lost after the rows were written in a transaction, so the server undid them.
// However the transaction then ends (a rollback that cannot reach the server, a commit, the
// guard leaving its scope), the rows stay to be written again: the next apply writes them
// (here it fails, the session being gone) instead of skipping them as done.
TEST_F(CachedTest, RowsWrittenInATransactionLostWithItsSessionStayToBeWritten) {
  enum class Fim { Rollback, Commit, GuardaSemCommit };
  for (Fim fim : {Fim::Rollback, Fim::Commit, Fim::GuardaSemCommit}) {
    SCOPED_TRACE(static_cast<int>(fim));
    q.reset();
    db->close();
    db->open();
    q = std::make_unique<Query>(*db);
    q->sql().setText("SELECT id, nome, valor FROM dbt.item ORDER BY id");
    q->setCachedUpdates(true);
    q->setUpdateObject(&upd);
    q->open();
    setNome(1, "Alcatra nova");
    const auto perdeSessao = [&] {
      varno::test::superExec("SELECT pg_terminate_backend(" + std::to_string(PQbackendPID(db->handle())) + ")");
    };
    if (fim == Fim::GuardaSemCommit) {
      Transacao t(*db);
      q->applyUpdates();
      perdeSessao();
    } else {
      db->startTransaction();
      q->applyUpdates();
      perdeSessao();
      EXPECT_THROW(fim == Fim::Commit ? db->commit() : db->rollback(), DbError);
    }
    EXPECT_FALSE(db->inTransaction());
    EXPECT_TRUE(q->updatesPending());
    ASSERT_TRUE(q->locate("ID", Value(1.0)));
    EXPECT_EQ(q->updateStatus(), UpdateStatus::Modified);
    EXPECT_THROW(q->applyUpdates(), DbError);
    EXPECT_EQ(nomeNoBanco(1), "Alcatra");
  }
}

TEST_F(CachedTest, ApplyOutsideATransactionSettlesTheRows) {
  setNome(1, "direto");
  q->applyUpdates();
  EXPECT_FALSE(q->updatesPending());
  EXPECT_EQ(nomeNoBanco(1), "direto");
  q->applyUpdates();  // nothing runs twice
  EXPECT_EQ(q->fieldByName("NOME").oldValue().asString(), "direto");
}

TEST_F(CachedTest, CommitOfTheConnectionSettlesAppliedRows) {
  db->startTransaction();
  setNome(1, "na transação");
  q->applyUpdates();
  EXPECT_TRUE(q->updatesPending());
  db->commit();
  EXPECT_FALSE(q->updatesPending());
  // A second apply writes nothing again (it would find no row by the old name otherwise).
  q->applyUpdates();
  EXPECT_EQ(nomeNoBanco(1), "na transação");
}

TEST_F(CachedTest, WithoutCachedUpdatesAPostIsWrittenAtOnce) {
  q->close();
  q->setCachedUpdates(false);
  q->open();
  setNome(3, "imediato");
  EXPECT_EQ(nomeNoBanco(3), "imediato");
  EXPECT_FALSE(q->updatesPending());
  // A failing write keeps the row in edit state with the typed values.
  q->edit();
  q->fieldByName("NOME").setAsString(std::string(50, 'y'));
  EXPECT_THROW(q->post(), DbError);
  EXPECT_EQ(q->state(), DatasetState::Edit);
  q->cancel();
  EXPECT_EQ(q->fieldByName("NOME").asString(), "imediato");
}

TEST_F(CachedTest, ARowChangedAgainAfterItsApplyInTheTransactionIsModified) {
  db->startTransaction();
  q->append();
  q->fieldByName("ID").setAsFloat(8);
  q->fieldByName("NOME").setAsString("Fraldinha");
  q->post();
  q->applyUpdates();  // inserted in the transaction
  q->edit();
  q->fieldByName("NOME").setAsString("Fraldinha nova");
  q->post();
  EXPECT_EQ(q->updateStatus(), UpdateStatus::Modified);
  q->applyUpdates();  // a modify now, not a second insert
  db->commit();
  EXPECT_EQ(nomeNoBanco(8), "Fraldinha nova");
  EXPECT_FALSE(q->updatesPending());
}

TEST_F(CachedTest, HarmlessModifyOfDualCountsAsTouchingItsRow) {
  upd.modifySql().setText("UPDATE DUAL SET DUMMY = DUMMY");
  setNome(1, "só na tela");
  EXPECT_NO_THROW(grava());
  EXPECT_EQ(nomeNoBanco(1), "Alcatra");
}

// Every kind of column through one update object: what is written is what was typed, and a
// modify finds the row by its values as read (nulls, empty texts and empty bytes included).
TEST_F(CachedTest, EveryKindOfColumnIsStoredAndFoundAgain) {
  varno::test::superExec(R"(
    CREATE TABLE IF NOT EXISTS dbt.tipos (id numeric PRIMARY KEY, nome varchar(40), obs text, valor numeric,
      qtd integer, data timestamp, dia oracle.date, foto bytea);
    GRANT ALL ON dbt.tipos TO PUBLIC;
    TRUNCATE dbt.tipos;
    INSERT INTO dbt.tipos VALUES (1, 'um', 'texto longo', 1.5, 7, '2026-01-02 10:20:30', '2026-01-03', '\x0001ff'),
                                 (2, NULL, NULL, NULL, NULL, NULL, NULL, NULL);)");
  UpdateSql upd;
  upd.insertSql().setText(
      "INSERT INTO dbt.tipos (id, nome, obs, valor, qtd, data, dia, foto) "
      "VALUES (:ID, :NOME, :OBS, :VALOR, :QTD, :DATA, :DIA, :FOTO)");
  // Every column as read in the WHERE: a value bound differently would find no row.
  upd.modifySql().setText(
      "UPDATE dbt.tipos SET id = :ID, nome = :NOME, obs = :OBS, valor = :VALOR, qtd = :QTD, "
      "data = :DATA, dia = :DIA, foto = :FOTO, ausente = :NAO_E_CAMPO WHERE id = :OLD_ID "
      "AND nome IS NOT DISTINCT FROM :OLD_NOME AND obs IS NOT DISTINCT FROM :OLD_OBS "
      "AND valor IS NOT DISTINCT FROM :OLD_VALOR AND qtd IS NOT DISTINCT FROM :OLD_QTD "
      "AND data IS NOT DISTINCT FROM :OLD_DATA "
      "AND dia IS NOT DISTINCT FROM :OLD_DIA AND foto IS NOT DISTINCT FROM :OLD_FOTO");
  upd.deleteSql().setText("DELETE FROM dbt.tipos WHERE id = :OLD_ID AND foto IS NOT DISTINCT FROM :OLD_FOTO");
  varno::test::superExec("ALTER TABLE dbt.tipos ADD COLUMN IF NOT EXISTS ausente varchar(10)");
  Query t(*db);
  t.sql().setText("SELECT id, nome, obs, valor, qtd, data, dia, foto FROM dbt.tipos ORDER BY id");
  t.setCachedUpdates(true);
  t.setUpdateObject(&upd);
  t.open();
  ASSERT_EQ(t.fieldByName("DIA").dataType(), FieldType::DateTime);
  EXPECT_EQ(t.fieldByName("FOTO").asString(), std::string("\x00\x01\xff", 3));
  const DateTime quando = DateTime::fromParts(2027, 5, 6, 7, 8, 9);
  auto preenche = [&](double id, const std::string& nome, const std::string& foto) {
    t.fieldByName("ID").setAsFloat(id);
    t.fieldByName("NOME").setAsString(nome);  // "" is NULL
    t.fieldByName("OBS").setAsString(nome + " obs");
    t.fieldByName("VALOR").setAsFloat(id / 4);
    t.fieldByName("QTD").setAsInteger(static_cast<int64_t>(id) * 10);
    t.fieldByName("DATA").setAsDateTime(quando);
    t.fieldByName("DIA").setAsDateTime(quando.date());
    t.fieldByName("FOTO").setValue(Value::blob(foto));  // empty bytes stay bytes
  };
  t.first();
  t.edit();
  preenche(10, "dez", "");
  t.post();
  t.next();
  t.edit();
  preenche(20, "", std::string("\0z", 2));
  t.post();
  t.append();
  preenche(30, "trinta", "x");
  t.post();
  {
    Transacao tx(*db);
    t.applyUpdates();
    tx.commit();
  }
  t.commitUpdates();
  EXPECT_EQ(seen("SELECT COUNT(*) FROM dbt.tipos WHERE data = '2027-05-06 07:08:09' "
                 "AND dia = '2027-05-06' AND valor = id / 4 AND qtd = id * 10").asFloat(), 3);
  EXPECT_EQ(seen("SELECT nome || '/' || obs || '/' || length(foto) FROM dbt.tipos WHERE id = 10").asString(), "dez/dez obs/0");
  EXPECT_TRUE(seen("SELECT nome FROM dbt.tipos WHERE id = 20").isNull());
  EXPECT_EQ(seen("SELECT encode(foto, 'hex') FROM dbt.tipos WHERE id = 20").asString(), "007a");
  // The rows as stored are the old values now: a second change and a delete find them.
  t.first();
  t.edit();
  t.fieldByName("NOME").setAsString("dez de novo");
  t.post();
  t.last();
  t.remove();
  {
    Transacao tx(*db);
    t.applyUpdates();
    tx.commit();
  }
  EXPECT_EQ(seen("SELECT nome FROM dbt.tipos WHERE id = 10").asString(), "dez de novo");
  EXPECT_EQ(seen("SELECT COUNT(*) FROM dbt.tipos").asFloat(), 2);
}

// ---------------------------------------------------------------- update conflicts

namespace {

// Two workstations on one list: ours read the rows, then the other one saves.
class ConflictTest : public CachedTest {
 protected:
  void SetUp() override {
    CachedTest::SetUp();
    upd.setCheckConflicts(true);
  }
  std::string valorNoBanco(int id) { return seen("SELECT valor FROM dbt.item WHERE id = " + std::to_string(id)).asString(); }
};

}  // namespace

TEST_F(ConflictTest, ASaveOverARowAnotherSessionChangedIsRefusedAndWritesNothing) {
  struct Case {
    const char* name;
    const char* otherSql;  // what the other workstation saved after our read
    const char* message;
  };
  const Case cases[] = {
      {"a column we read", "UPDATE dbt.item SET valor = 11 WHERE id = 2", kMsgRegistroAlterado},
      {"a column to null", "UPDATE dbt.item SET nome = NULL WHERE id = 2", kMsgRegistroAlterado},
      {"the row deleted", "DELETE FROM dbt.item WHERE id = 2", kMsgRegistroExcluido},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    dbtest::resetRows();
    q->cancelUpdates();
    q->close();
    q->open();
    setNome(1, "nossa");   // a row nobody else touched
    setNome(2, "nossa 2");  // the row the other one changed
    exec(*other, c.otherSql);
    try {
      grava();
      ADD_FAILURE() << "saved over the other session's change";
    } catch (const ConflictError& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
    EXPECT_FALSE(db->inTransaction());
    EXPECT_EQ(nomeNoBanco(1), "Alcatra");  // nothing of the save was written
    EXPECT_TRUE(q->updatesPending());
  }
}

TEST_F(ConflictTest, ChangesToColumnsWeDidNotReadOrOfOtherRowsDoNotConflict) {
  exec(*other, "UPDATE dbt.item SET qtd = 99, obs = 'outra' WHERE id = 2");  // not in our SELECT
  exec(*other, "UPDATE dbt.item SET valor = 1 WHERE id = 3");
  setNome(2, "nossa");
  grava();
  EXPECT_EQ(nomeNoBanco(2), "nossa");
  EXPECT_EQ(seen("SELECT qtd FROM dbt.item WHERE id = 2").asFloat(), 99);
  // Dates, fractions and nulls read back as they were read: no false conflict.
  exec(*db, "UPDATE dbt.item SET valor = 0.1 + 0.2, data = TIMESTAMP '2026-02-03 04:05:06' WHERE id = 1");
  q->close();
  q->sql().setText("SELECT i.id, i.nome, i.valor, i.data, i.qtd FROM dbt.item i ORDER BY i.id");
  q->open();
  setNome(1, "fração");
  setNome(3, "nulos");
  grava();
  EXPECT_EQ(nomeNoBanco(1), "fração");
  EXPECT_EQ(nomeNoBanco(3), "nulos");
}

TEST_F(ConflictTest, ADeleteOfAChangedRowIsRefusedWithTheRowGoneMessageWhenDeleted) {
  ASSERT_TRUE(q->locate("ID", Value(2.0)));
  q->remove();
  exec(*other, "DELETE FROM dbt.item WHERE id = 2");
  try {
    grava();
    ADD_FAILURE();
  } catch (const ConflictError& e) {
    EXPECT_STREQ(e.what(), kMsgRegistroExcluido);
  }
  q->cancelUpdates();
  ASSERT_TRUE(q->locate("ID", Value(3.0)));
  q->remove();
  exec(*other, "UPDATE dbt.item SET valor = 21 WHERE id = 3");
  EXPECT_THROW(grava(), ConflictError);
  EXPECT_EQ(count("id = 3"), 1);
}

TEST_F(ConflictTest, WithoutTheCheckTheLastSaveWins) {
  upd.setCheckConflicts(false);
  exec(*other, "UPDATE dbt.item SET valor = 11 WHERE id = 2");
  setNome(2, "nossa");
  grava();
  EXPECT_EQ(nomeNoBanco(2), "nossa");
}

TEST_F(ConflictTest, AnUncachedPostAndAHandlerSaveAreCheckedToo) {
  q->close();
  q->setCachedUpdates(false);
  q->open();
  exec(*other, "UPDATE dbt.item SET valor = 11 WHERE id = 1");
  EXPECT_THROW(setNome(1, "imediato"), ConflictError);
  EXPECT_EQ(nomeNoBanco(1), "Alcatra");
  q->cancel();

  // A screen that writes the row itself checks it by table and key.
  q->close();
  q->setUpdateObject(nullptr);
  q->setCachedUpdates(true);
  q->open();
  int writes = 0;
  q->onUpdateRecord = [&](Dataset& d, UpdateStatus) {
    static_cast<Query&>(d).checkRowUnchanged("dbt.item", "ID");
    exec(*db, "UPDATE dbt.item SET nome = :N WHERE id = :I",
         {{"N", d.fieldByName("NOME").value()}, {"I", d.fieldByName("ID").value()}});
    ++writes;
  };
  setNome(3, "pelo tratador");
  exec(*other, "UPDATE dbt.item SET valor = 7 WHERE id = 3");
  EXPECT_THROW(grava(), ConflictError);
  EXPECT_EQ(writes, 0);
  q->cancelUpdates();
  q->close();
  q->open();
  setNome(3, "pelo tratador");
  grava();
  EXPECT_EQ(writes, 1);
  EXPECT_EQ(nomeNoBanco(3), "pelo tratador");
}

// Two workstations edit one manifest: the first cancels it, the second (which read it
// before) saves a note. The second save is refused and the cancellation stands.
TEST_F(ConflictTest, TheSecondSaveOfOneManifestIsRefusedAndTheFirstCancellationStands) {
  varno::test::superExec(
      "INSERT INTO varno_fis.empresa (codigo_empresa, razao_social) VALUES (7001, 'Conflito') ON CONFLICT DO NOTHING;"
      "DELETE FROM varno_ven.romaneio WHERE sequencial_romaneio = 70010001;"
      "INSERT INTO varno_ven.romaneio (sequencial_romaneio, codigo_empresa, data, liberado, situacao, observacoes) "
      "VALUES (70010001, 7001, TIMESTAMP '2026-12-01 08:00', 0, 'A', 'carga')");
  struct Tela {
    UpdateSql upd;
    Query q;
    explicit Tela(Connection& c) : q(c) {
      upd.modifySql().setText(
          "UPDATE VARNO_VEN.ROMANEIO SET SITUACAO = :SITUACAO, LIBERADO = :LIBERADO, OBSERVACOES = :OBSERVACOES "
          "WHERE SEQUENCIAL_ROMANEIO = :OLD_SEQUENCIAL_ROMANEIO");
      upd.setCheckConflicts(true);
      q.sql().setText(
          "SELECT R.SEQUENCIAL_ROMANEIO, R.SITUACAO, R.LIBERADO, R.OBSERVACOES, E.RAZAO_SOCIAL "
          "FROM VARNO_VEN.ROMANEIO R, VARNO_FIS.EMPRESA E "
          "WHERE E.CODIGO_EMPRESA = R.CODIGO_EMPRESA AND R.SEQUENCIAL_ROMANEIO = 70010001");
      q.setCachedUpdates(true);
      q.setUpdateObject(&upd);
      q.open();
    }
    void grava(Connection& c) {
      Transacao t(c);
      q.applyUpdates();
      t.commit();
      q.commitUpdates();
    }
  };
  Tela primeira(*db), segunda(*other);
  primeira.q.edit();
  primeira.q.fieldByName("SITUACAO").setAsString("C");
  primeira.q.post();
  primeira.grava(*db);

  segunda.q.edit();
  segunda.q.fieldByName("OBSERVACOES").setAsString("carga conferida");
  segunda.q.fieldByName("LIBERADO").setAsFloat(1);
  segunda.q.post();
  try {
    segunda.grava(*other);
    FAIL() << "the second save went through";
  } catch (const ConflictError& e) {
    EXPECT_STREQ(e.what(), kMsgRegistroAlterado);
  }
  EXPECT_EQ(seen("SELECT situacao FROM varno_ven.romaneio WHERE sequencial_romaneio = 70010001").asString(), "C");
  EXPECT_EQ(seen("SELECT observacoes FROM varno_ven.romaneio WHERE sequencial_romaneio = 70010001").asString(), "carga");
  EXPECT_TRUE(segunda.q.updatesPending());  // the typed values stay for the user to redo
}

// Inside a transaction the pending rows go to the server together, each write still with a
// savepoint of its own: a failed one undoes itself alone, the rows before it stay written and
// marked so, the ones after it are not sent; the transaction goes on. Many rows (more than one
// round trip takes) and every kind of row.
TEST_F(CachedTest, RowsAppliedTogetherStopAtTheFirstFailureAndKeepTheRest) {
  struct Case {
    const char* name;
    int falha;  // index of the new row that fails (-1: none)
    const char* erro;
  } cases[] = {
      {"all written", -1, nullptr},
      {"a duplicate key in the first round trip", 40, "duplicate key"},
      {"a value too long in the third round trip", 230, "too long"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    dbtest::resetRows();
    q->close();
    q->open();
    setNome(1, "Alcatra nova");  // a modify, a delete and 250 inserts
    ASSERT_TRUE(q->locate("ID", Value(3.0)));
    q->remove();
    for (int i = 0; i < 250; ++i) {
      q->append();
      q->fieldByName("ID").setAsFloat(i == c.falha && c.falha == 40 ? 2 : 100 + i);
      q->fieldByName("NOME").setAsString(i == c.falha && c.falha == 230 ? std::string(60, 'x') : "n" + std::to_string(i));
      q->post();
    }
    Transacao t(*db);
    if (c.falha < 0) {
      q->applyUpdates();
    } else {
      try {
        q->applyUpdates();
        ADD_FAILURE() << "applied";
      } catch (const DbError& e) {
        EXPECT_NE(std::string(e.what()).find(c.erro), std::string::npos) << e.what();
      }
      EXPECT_TRUE(db->inTransaction());
      // What was written before the failure is in the transaction, nothing after it.
      EXPECT_EQ(scalar(*db, "SELECT COUNT(*) FROM dbt.item WHERE id >= 100").asFloat(), c.falha);
      EXPECT_EQ(scalar(*db, "SELECT nome FROM dbt.item WHERE id = 1").asString(), "Alcatra nova");
      EXPECT_TRUE(scalar(*db, "SELECT nome FROM dbt.item WHERE id = 3").isNull());
      // Put right, the rest is written by the next apply of the same transaction.
      ASSERT_TRUE(q->locate("NOME", Value(c.falha == 40 ? std::string("n40") : std::string(60, 'x'))));
      q->edit();
      q->fieldByName("ID").setAsFloat(100 + c.falha);
      q->fieldByName("NOME").setAsString("n" + std::to_string(c.falha));
      q->post();
      q->applyUpdates();
    }
    t.commit();
    q->commitUpdates();
    EXPECT_FALSE(q->updatesPending());
    EXPECT_EQ(count("id >= 100"), 250);
    EXPECT_EQ(nomeNoBanco(1), "Alcatra nova");
    EXPECT_EQ(count("id = 3"), 0);
  }
}

// A modify that finds no row (changed by another user meanwhile) is refused among rows sent
// together as one by one, and nothing of the save stays after the rollback.
TEST_F(CachedTest, ARowChangedMeanwhileIsRefusedAmongRowsSentTogether) {
  setNome(1, "Alcatra nova");
  setNome(2, "Picanha nova");
  exec(*other, "UPDATE dbt.item SET id = 20 WHERE id = 2");  // the row 2 read is gone
  for (int i = 0; i < 5; ++i) {
    q->append();
    q->fieldByName("ID").setAsFloat(100 + i);
    q->post();
  }
  try {
    grava();
    FAIL() << "saved";
  } catch (const DbError& e) {
    EXPECT_NE(std::string(e.what()).find("Registro alterado ou excluído por outro usuário"), std::string::npos) << e.what();
  }
  EXPECT_FALSE(db->inTransaction());
  EXPECT_TRUE(q->updatesPending());
  EXPECT_EQ(nomeNoBanco(1), "Alcatra");
  EXPECT_EQ(count("id >= 100"), 0);
}
