// Record editors over a cached query on "Data_Base": save in a transaction,
// rollback of everything on a failed save, read-only mode, the close question,
// delete and consult.
#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <QAction>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <memory>

#include "TestDb.h"
#include "forms/C_DetailGrid2.h"
#include "forms/C_DetailGrid5.h"
#include "platform/db/Connection.h"
#include "platform/db/MemTable.h"
#include "platform/db/Query.h"
#include "platform/db/UpdateSql.h"
#include "platform/i18n/Language.h"
#include "platform/ui/Abort.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DataSource.h"
#include "platform/ui/DbControls.h"
#include "platform/ui/testing/ScriptedPrompts.h"

using namespace varno;
using namespace varno::forms;
using varno::uitest::ScriptedModalRunner;
using varno::uitest::ScriptedPrompts;

namespace {

// An editor as a screen would derive it: two edits, a grid, one more speed button.
template <class Base>
class TesteEditor : public Base {
 public:
  // Both variants get the same object name, and the modal scripts are registered under it. A new
  // name here has to be changed in each runner.once and runner.on call too.
  TesteEditor() {
    this->setObjectName("F_TesteEditor");
    // The grid shows a small in-memory table of its own, apart from the query the tests save. It
    // gives the read-only checks a grid to look at without involving the registro rows.
    ds.setDataset(&detalhe);
    detalhe.addField("X", db::FieldType::String, 5);
    detalhe.open();
    // A button the base class does not declare. The read-only test expects it to be disabled with
    // the others, so the mode has to reach controls that a derived form adds.
    B_Extra = new QToolButton(this->ToolBar1);
    B_Extra->setObjectName("B_Extra");
    this->ToolBar1->addWidget(B_Extra);
    // Left without a data source here; the test of the pending exit binds it to NOME itself.
    DBEdit1 = new ui::DbEdit(this);
    DBEdit1->setObjectName("DBEdit1");
    this->formLayout()->addWidget(DBEdit1);
    Grid1 = new ui::DataGrid(this);
    Grid1->setObjectName("Grid1");
    Grid1->setDataSource(&ds);
    this->formLayout()->addWidget(Grid1);
  }
  // Declared before ds, which holds a pointer to it: members are destroyed in reverse order, so
  // the table outlives the data source.
  db::MemTable detalhe;
  ui::DataSource ds;
  QToolButton* B_Extra;
  ui::DbEdit* DBEdit1;
  ui::DataGrid* Grid1;
};
using Editor5 = TesteEditor<TF_DetailGrid5>;
using Editor2 = TesteEditor<TF_DetailGrid2>;

// Each test starts from rows (1, 'Ana', 10) and (2, 'Bruno', 20), an empty log and full rights for
// ADMIN in company 951. Every post writes a log row through the before-post rule, so the log tells
// whether that write was committed or rolled back along with the record.
class DetailGrid : public ::testing::Test {
 protected:
  // Nothing drops these objects afterwards, so every statement has to bear being run again on a
  // database that already has them. The constraint is named because a failing save is recognised
  // by finding valor_positivo in its error message.
  static void SetUpTestSuite() {
    test::superExec(
        "CREATE SCHEMA IF NOT EXISTS forms_teste;"
        "CREATE TABLE IF NOT EXISTS forms_teste.registro (id numeric PRIMARY KEY, nome varchar(20),"
        " valor numeric CONSTRAINT valor_positivo CHECK (valor >= 0));"
        "CREATE TABLE IF NOT EXISTS forms_teste.log (txt varchar(40));"
        "GRANT USAGE ON SCHEMA forms_teste TO \"VARNO_USER\";"
        "GRANT ALL ON ALL TABLES IN SCHEMA forms_teste TO \"VARNO_USER\";"
        "INSERT INTO varno_fis.empresa (codigo_empresa, razao_social) VALUES (951, 'Empresa Editor')"
        " ON CONFLICT DO NOTHING;"
        "INSERT INTO varno.usuario_empresa (username, codigo_empresa) VALUES ('ADMIN', 951)"
        " ON CONFLICT DO NOTHING;");
  }
  // Also called by hand, after TearDown, in tests that loop over cases. The rows are reset before
  // the query opens so that its cache starts equal to the table, and the rights are cleared
  // because a test that stopped halfway may have left no_update at 1.
  void SetUp() override {
    test::superExec(
        "DELETE FROM forms_teste.registro; DELETE FROM forms_teste.log;"
        "INSERT INTO forms_teste.registro VALUES (1, 'Ana', 10), (2, 'Bruno', 20);"
        "UPDATE varno.usuario_empresa SET no_insert = 0, no_update = 0, no_delete = 0"
        " WHERE username = 'ADMIN' AND codigo_empresa = 951;");
    // The query, db::exec and db::scalar are given no connection, yet the tests count on them
    // running on this one: a log row written by db::exec must go away with conn->rollback().
    conn = std::make_unique<db::Connection>("Data_Base");
    conn->setParamLines({"SERVER NAME=" + test::host() + ":" + test::port(), "DATABASE NAME=" + test::databaseName(),
                         "USER NAME=ADMIN", "PASSWORD=" + test::password("ADMIN")});
    conn->open();
    // The same company whose rights row is cleared above and changed by denyUpdate; with another
    // one the read-only test would deny rights that do not concern this session.
    conn->execute("SELECT varno_pkg_varno.set_empresa(951)");
    q = std::make_unique<db::Query>();
    // The order puts Ana on the first row, where tests that call AlteraRegistro or edit() without
    // a locate expect to be.
    q->sql().setText("SELECT id, nome, valor FROM forms_teste.registro ORDER BY id");
    upd.modifySql().setText("UPDATE forms_teste.registro SET nome = :NOME, valor = :VALOR WHERE id = :OLD_ID");
    upd.insertSql().setText("INSERT INTO forms_teste.registro (id, nome, valor) VALUES (:ID, :NOME, :VALOR)");
    upd.deleteSql().setText("DELETE FROM forms_teste.registro WHERE id = :OLD_ID");
    q->setUpdateObject(&upd);
    // With cached updates a posted row stays pending in q until it is applied and settled, which
    // is why the tests can ask updatesPending() after a failed or rolled back save.
    q->setCachedUpdates(true);
    // A before-post rule that writes, as the order list's rules do.
    q->beforePost = [](db::Dataset&) { db::exec("INSERT INTO forms_teste.log (txt) VALUES ('regra')"); };
    q->open();
    // Errors raised by a button click end up here as text. A test that calls Grava() or
    // ExcluiRegistro() directly gets the exception itself instead, and has to catch it.
    previousHandler = ui::setErrorHandler([this](std::exception_ptr e) {
      try {
        std::rethrow_exception(e);
      } catch (const std::exception& ex) {
        errors.push_back(ex.what());
      }
    });
  }
  // The handler captures this fixture, so the earlier one is put back first. The query goes before
  // the connection it works on. Both resets accept a pointer that is already null, as after
  // nadaGravado().
  void TearDown() override {
    ui::setErrorHandler(previousHandler);
    q.reset();
    conn.reset();
  }
  // Reads the table and not the cache of q, but over the test's own session: inside an open
  // transaction it returns the value written there, even before any commit.
  static std::string nomeNoBanco(int id) {
    return db::scalar("SELECT nome FROM forms_teste.registro WHERE id = :1", {{"1", id}}).asString();
  }
  static int64_t logs() { return db::scalar("SELECT COUNT(*) FROM forms_teste.log").asInteger(); }
  // Tests change the right between openings of the same editor, and the next opening must see it.
  // SetUp puts it back to 0.
  static void denyUpdate(bool deny) {
    test::superExec(std::string("UPDATE varno.usuario_empresa SET no_update = ") + (deny ? "1" : "0") +
                    " WHERE username = 'ADMIN' AND codigo_empresa = 951;");
  }

  // What a new session sees once the editor's own is gone (lost): the row as it was, no log.
  void nadaGravado() {
    // From here on q and conn are null, so this can only be the last step of a test.
    q.reset();
    conn.reset();
    // Has a name of its own and is passed to each db::scalar below, so that the reads do not go to
    // "Data_Base".
    db::Connection outra("Outra");
    outra.setParamLines({"SERVER NAME=" + test::host() + ":" + test::port(), "DATABASE NAME=" + test::databaseName(),
                         "USER NAME=ADMIN", "PASSWORD=" + test::password("ADMIN")});
    outra.open();
    EXPECT_EQ(db::scalar(outra, "SELECT nome FROM forms_teste.registro WHERE id = 1").asString(), "Ana");
    EXPECT_EQ(db::scalar(outra, "SELECT COUNT(*) FROM forms_teste.log").asInteger(), 0);
  }

  std::unique_ptr<db::Connection> conn;
  std::unique_ptr<db::Query> q;
  // q keeps a pointer to this object. As it is declared after q it would be destroyed first, so
  // TearDown has to release q before the members go.
  db::UpdateSql upd;
  // Not emptied by SetUp: a test that loops and counts messages must clear it for each pass.
  std::vector<std::string> errors;
  ui::ErrorHandler previousHandler;
};

// The hook looks at the transaction from inside and the test looks again after the editor returns:
// open in the first, ended in the second. The single log row shows that the before-post rule ran
// once and was committed with the record.
TEST_F(DetailGrid, SaveWritesTheRowAndTheRulesInOneCommittedTransaction) {
  Editor5 f;
  bool hookInTransaction = false;
  // The argument is true for a deletion and false for a save.
  f.OnCommit = [&](bool deletion) {
    EXPECT_FALSE(deletion);
    hookInTransaction = conn->inTransaction();
  };
  ScriptedModalRunner runner;
  // The script has to be registered before AlteraRegistro, which runs the form modally. It sets
  // fields without calling q->edit(), since the opening has already put the query in edit mode.
  runner.once("F_TesteEditor", [&](ui::Form& form) {
    q->fieldByName("NOME").setAsString("Ana Maria");
    uitest::click(form, "B_Grava");
  });
  f.AlteraRegistro(*q);
  EXPECT_TRUE(errors.empty());
  EXPECT_TRUE(hookInTransaction);
  EXPECT_FALSE(conn->inTransaction());
  EXPECT_EQ(nomeNoBanco(1), "Ana Maria");
  EXPECT_EQ(logs(), 1);
  EXPECT_FALSE(q->updatesPending());
  EXPECT_EQ(q->state(), db::DatasetState::Browse);
}

// The rule writes its log row before the UPDATE fails on valor -1, so a count of 0 proves a
// rollback and not merely a write that never happened. The table still says Bruno while the query
// holds Bruno Lima and -1 for the user to correct.
TEST_F(DetailGrid, FailedModifyRollsEverythingBackAndKeepsTheTypedValuesInEdit) {
  for (int variant : {2, 5}) {
    SCOPED_TRACE(variant);
    errors.clear();
    std::unique_ptr<TF_DetailGridBase> f;
    if (variant == 2) f = std::make_unique<Editor2>();
    else f = std::make_unique<Editor5>();
    ScriptedPrompts prompts;
    prompts.expect("Dados alterados. Deseja gravar o registro?", ui::mrNo, ui::MsgKind::Confirmation);
    ScriptedModalRunner runner;
    runner.once("F_TesteEditor", [&](ui::Form& form) {
      q->fieldByName("NOME").setAsString("Bruno Lima");
      q->fieldByName("VALOR").setAsFloat(-1);  // the table's check refuses it
      uitest::click(form, "B_Grava");
      EXPECT_TRUE(form.isVisible());
      // A fatal assertion inside a lambda leaves only the lambda: the remaining steps of the
      // script, the click on B_Sair among them, would be skipped.
      ASSERT_EQ(errors.size(), 1u);
      EXPECT_NE(errors[0].find("valor_positivo"), std::string::npos) << errors[0];
      // The transaction must be over before the reads that follow, as PostgreSQL refuses further
      // statements in a transaction that has failed.
      EXPECT_FALSE(conn->inTransaction());
      EXPECT_EQ(logs(), 0) << "the before-post rule's row is rolled back too";
      EXPECT_EQ(nomeNoBanco(2), "Bruno");
      EXPECT_EQ(q->state(), db::DatasetState::Edit);
      EXPECT_EQ(q->fieldByName("NOME").asString(), "Bruno Lima");
      EXPECT_EQ(q->fieldByName("VALOR").asFloat(), -1);
      uitest::click(form, "B_Sair");  // No: the change is dropped
    });
    // Row 2 is used so that the editor has to work on the current row and not simply on the first.
    // Both passes share it without a new SetUp, since a correct run leaves it unchanged.
    q->locate("ID", db::Value(2));
    // The pointer is of the common base, while AlteraRegistro is called on the concrete editor;
    // the cast has to follow the same variant that created the object above.
    if (variant == 2) static_cast<Editor2*>(f.get())->AlteraRegistro(*q);
    else static_cast<Editor5*>(f.get())->AlteraRegistro(*q);
    EXPECT_EQ(q->state(), db::DatasetState::Browse);
    EXPECT_EQ(q->fieldByName("NOME").asString(), "Bruno");
    EXPECT_FALSE(q->updatesPending());
  }
}

// The session is lost while saving: the rollback cannot reach the server either. The user sees
// the save's own error and the editor is back in edit mode with the typed values.
TEST_F(DetailGrid, ALostSessionKeepsTheSavesErrorAndTheEditor) {
  Editor5 f;
  // Grava() is called directly in this test, without AlteraRegistro, so the table to save has to
  // be given by hand, and so does the edit mode below.
  f.MainTable = q.get();
  // The session is ended while the save is still under way, then the hook throws. The save
  // therefore has two failures at hand, the hook's and that of a rollback on a dead session.
  f.OnCommit = [&](bool) {
    test::superExec("SELECT pg_terminate_backend(" + std::to_string(PQbackendPID(conn->handle())) + ")");
    throw std::runtime_error("falhou no gancho");
  };
  q->edit();
  q->fieldByName("NOME").setAsString("Ana Perdida");
  try {
    f.Grava();
    FAIL() << "saved";
  } catch (const std::exception& e) {
    // Compared in full: an error from the rollback must neither replace this text nor be added to
    // it.
    EXPECT_STREQ(e.what(), "falhou no gancho");
  }
  EXPECT_EQ(q->state(), db::DatasetState::Edit);
  EXPECT_EQ(q->fieldByName("NOME").asString(), "Ana Perdida");
  EXPECT_TRUE(q->updatesPending());
  nadaGravado();
}

// The session is lost after the row was written and the save goes on past a failed statement
// (a rule that carries on when its own write fails): the commit cannot say the row is saved, so
// the editor shows that error, stays open in edit mode with the typed values, and nothing is
// in the database.
TEST_F(DetailGrid, ASessionLostBeforeTheCommitIsNeverASave) {
  Editor5 f;
  // Nothing leaves this hook: the insert fails on the ended session and its DbError is swallowed.
  // The save goes on to the commit, which is then the step that has to report the loss.
  f.OnCommit = [&](bool) {
    test::superExec("SELECT pg_terminate_backend(" + std::to_string(PQbackendPID(conn->handle())) + ")");
    try {
      db::exec(*conn, "INSERT INTO forms_teste.log (txt) VALUES ('regra 2')");
    } catch (const db::DbError&) {
      // the rule's own write is not essential to the save
    }
  };
  ScriptedModalRunner runner;
  runner.once("F_TesteEditor", [&](ui::Form& form) {
    q->fieldByName("NOME").setAsString("Ana Perdida");
    uitest::click(form, "B_Grava");
    EXPECT_TRUE(form.isVisible());
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("não foram confirmadas"), std::string::npos) << errors[0];
    EXPECT_EQ(q->state(), db::DatasetState::Edit);
    EXPECT_EQ(q->fieldByName("NOME").asString(), "Ana Perdida");
    EXPECT_TRUE(q->updatesPending());
    uitest::click(form, "B_Sair");  // leaving without saving, as the user answers
  });
  // The change is still unsaved when the script clicks B_Sair, so the close question comes up and
  // needs its answer ready before the form opens.
  ScriptedPrompts prompts;
  prompts.expect("Dados alterados. Deseja gravar o registro?", ui::mrNo);
  f.AlteraRegistro(*q);
  nadaGravado();
}

// Grava() has to notice a transaction it did not start and leave both commit and rollback to its
// owner. The row then counts as pending until the owner commits, so a rollback by the caller does
// not lose what was typed.
TEST_F(DetailGrid, SaveInsideTheCallersTransactionLeavesItToTheCaller) {
  Editor5 f;
  f.MainTable = q.get();
  conn->startTransaction();
  db::exec("INSERT INTO forms_teste.log (txt) VALUES ('do chamador')");
  q->edit();
  q->fieldByName("NOME").setAsString("Ana Dentro");
  f.Grava();
  EXPECT_TRUE(conn->inTransaction()) << "the caller's transaction is still open";
  // Read in the same session, so the uncommitted name is already visible.
  EXPECT_EQ(nomeNoBanco(1), "Ana Dentro");
  conn->rollback();  // the caller changes its mind: nothing of it stays
  EXPECT_EQ(nomeNoBanco(1), "Ana");
  // Both log rows are gone, the caller's own and the one the before-post rule wrote during the
  // save.
  EXPECT_EQ(logs(), 0);
  EXPECT_TRUE(q->updatesPending()) << "the row is written again by the next save";
  // No new edit() is needed, as the pending row is still in the cache. With no outer transaction
  // this time, the save commits by itself and nothing stays pending.
  f.Grava();
  EXPECT_EQ(nomeNoBanco(1), "Ana Dentro");
  EXPECT_FALSE(q->updatesPending());

  // A failure inside the caller's transaction does not end it either.
  conn->startTransaction();
  db::exec("INSERT INTO forms_teste.log (txt) VALUES ('do chamador')");
  q->edit();
  q->fieldByName("VALOR").setAsFloat(-5);
  // A valor of -5 breaks the table's check, so the UPDATE fails on the server in the middle of the
  // caller's work.
  EXPECT_ANY_THROW(f.Grava());
  EXPECT_TRUE(conn->inTransaction());
  EXPECT_EQ(q->state(), db::DatasetState::Edit);
  // PostgreSQL takes no more statements after an error until a full rollback or one to a
  // savepoint. That this query runs and still finds the caller's row shows that only the save's
  // part was undone. The filter is needed because the earlier committed save left a 'regra' row.
  EXPECT_EQ(db::scalar("SELECT COUNT(*) FROM forms_teste.log WHERE txt = 'do chamador'").asInteger(), 1);
  conn->rollback();
  // Drops the refused -5, which the caller's rollback alone leaves in the query.
  q->cancelUpdates();
}

TEST_F(DetailGrid, ClosePromptAnswers) {
  // nomeNoBanco is what the table must hold after the editor closes, nomeNaTela what the query
  // shows at that point.
  struct Case {
    int answer;
    const char* nomeNoBanco;
    const char* nomeNaTela;
  } cases[] = {
      {ui::mrYes, "Mudado", "Mudado"},
      {ui::mrNo, "Ana", "Ana"},
      {ui::mrCancel, "Ana", "Ana"},  // stays open; closed afterwards with No
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    // The framework has already run SetUp once, so each pass closes that state before building a
    // new one. Without this, the name committed by the Yes case would still be there for the No
    // case, which expects Ana.
    TearDown();  // the rows as they were for each answer
    SetUp();
    Editor5 f;
    ScriptedPrompts prompts;
    prompts.expect("Dados alterados. Deseja gravar o registro?", c.answer);
    // Cancel leaves the editor open with the change, so the script's second B_Sair asks again and
    // a second answer is needed.
    if (c.answer == ui::mrCancel) prompts.expect("Dados alterados. Deseja gravar o registro?", ui::mrNo);
    ScriptedModalRunner runner;
    runner.once("F_TesteEditor", [&](ui::Form& form) {
      q->fieldByName("NOME").setAsString("Mudado");
      uitest::click(form, "B_Sair");
      if (c.answer == ui::mrCancel) {
        EXPECT_TRUE(form.isVisible());
        EXPECT_EQ(q->state(), db::DatasetState::Edit);
        EXPECT_EQ(q->fieldByName("NOME").asString(), "Mudado");
        uitest::click(form, "B_Sair");
      }
      EXPECT_FALSE(form.isVisible());
    });
    q->first();
    f.AlteraRegistro(*q);
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(nomeNoBanco(1), c.nomeNoBanco);
    EXPECT_EQ(q->fieldByName("NOME").asString(), c.nomeNaTela);
    EXPECT_EQ(q->state(), db::DatasetState::Browse);
  }
}

// The Yes starts a save, valor -3 breaks the check, and the failure must stop the closing as well.
// The value stays in the editor, so the second click asks again and No lets it close. Valor 10 and
// an empty log show that nothing was kept.
TEST_F(DetailGrid, YesToTheCloseQuestionWithAFailingSaveKeepsTheEditorOpen) {
  Editor2 f;
  ScriptedPrompts prompts;
  prompts.expect("Dados alterados. Deseja gravar o registro?", ui::mrYes)
      .expect("Dados alterados. Deseja gravar o registro?", ui::mrNo);
  ScriptedModalRunner runner;
  runner.once("F_TesteEditor", [&](ui::Form& form) {
    q->fieldByName("VALOR").setAsFloat(-3);
    uitest::click(form, "B_Sair");
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(errors.size(), 1u);
    EXPECT_EQ(q->fieldByName("VALOR").asFloat(), -3);
    EXPECT_EQ(q->state(), db::DatasetState::Edit);
    uitest::click(form, "B_Sair");
  });
  f.AlteraRegistro(*q);
  EXPECT_EQ(logs(), 0);
  EXPECT_EQ(db::scalar("SELECT valor FROM forms_teste.registro WHERE id = 1").asFloat(), 10);
}

// A new row that nobody touched is not a change: leaving discards it and the count is back to the
// two rows of SetUp.
TEST_F(DetailGrid, NewRowWithNothingFilledClosesWithoutAQuestion) {
  Editor5 f;
  ScriptedPrompts prompts;  // nothing may be asked
  ScriptedModalRunner runner;
  runner.once("F_TesteEditor", [&](ui::Form& form) {
    EXPECT_EQ(q->state(), db::DatasetState::Insert);
    // The key goes to the control that has the focus, as from a real keyboard, or to the form when
    // no control has it.
    QTest::keyClick(form.focusWidget() ? form.focusWidget() : &form, Qt::Key_Escape);  // Esc is "Sair"
  });
  f.NovoRegistro(*q);
  EXPECT_EQ(q->recordCount(), 2);
  EXPECT_FALSE(q->updatesPending());
}

TEST_F(DetailGrid, QuestionsOfTheOrderBaseFollowTheUsersLanguage) {
  // The active language is shared by the whole process. The destructor puts Portuguese back
  // however the test ends, because other tests compare Portuguese questions.
  struct Language {
    ~Language() { i18n::Dispatcher::instance().setActiveLanguage(i18n::Portuguese); }
  } restore;
  i18n::Dispatcher::instance().setActiveLanguage(i18n::Spanish);
  ScriptedPrompts prompts;
  // The answers are queued in the order of the calls below: the first question belongs to Editor5,
  // the second to Editor2.
  prompts.expect("Desea borrar el registro?", ui::mrNo).expect("Deseja excluir registro?", ui::mrNo);
  Editor5 f5;
  f5.ExcluiRegistro(*q, true, ui::mrNo);
  Editor2 f2;  // this base asks in Portuguese whatever the language
  f2.ExcluiRegistro(*q);
  EXPECT_EQ(q->recordCount(), 2);
}

// Differs from a new row left empty in that the handler fills ID, and that alone makes the row
// worth asking about. No pending prompt at the end proves that the question did come up.
TEST_F(DetailGrid, NewRowFilledByItsHandlerStillAsksOnClose) {
  q->onNewRecord = [](db::Dataset& d) { d.fieldByName("ID").setAsFloat(3); };
  Editor2 f;
  ScriptedPrompts prompts;
  prompts.expect("Dados alterados. Deseja gravar o registro?", ui::mrNo);
  ScriptedModalRunner runner;
  runner.once("F_TesteEditor", [&](ui::Form& form) {
    EXPECT_EQ(q->state(), db::DatasetState::Insert);
    form.close();
  });
  f.NovoRegistro(*q);
  EXPECT_EQ(q->recordCount(), 2);
  EXPECT_EQ(prompts.pending(), 0u);
}

// The states are saved when the mode first takes hold and given back only by NovoRegistro. An
// opening by AlteraRegistro, even with the right restored, leaves the controls disabled.
TEST_F(DetailGrid, ReadOnlyModeDisablesAllButSairUntilTheNextNewRecord) {
  Editor5 f;
  f.Exclui1->setEnabled(false);  // the derived form's own choice, kept through the mode
  // Each state is paired with its control's name so that a failed comparison shows which one
  // differs. The grid is negated, making true mean usable for all of them.
  auto everything = [&] {
    return std::vector<std::pair<std::string, bool>>{
        {"B_Novo", f.B_Novo->isEnabled()},   {"B_Grava", f.B_Grava->isEnabled()},
        {"B_Extra", f.B_Extra->isEnabled()}, {"B_Sair", f.B_Sair->isEnabled()},
        {"Novo1", f.Novo1->isEnabled()},     {"Grava1", f.Grava1->isEnabled()},
        {"Sair1", f.Sair1->isEnabled()},     {"Adiciona1", f.Adiciona1->isEnabled()},
        {"Modifica1", f.Modifica1->isEnabled()}, {"Exclui1", f.Exclui1->isEnabled()},
        {"Grid1 editable", !f.Grid1->isReadOnly()}};
  };
  const auto normal = everything();
  const std::vector<std::pair<std::string, bool>> readOnly{
      {"B_Novo", false},    {"B_Grava", false},  {"B_Extra", false},   {"B_Sair", true},
      {"Novo1", false},     {"Grava1", false},   {"Sair1", true},      {"Adiciona1", false},
      {"Modifica1", false}, {"Exclui1", false},  {"Grid1 editable", false}};
  denyUpdate(true);
  ScriptedModalRunner runner;
  ScriptedPrompts prompts;  // nothing may be asked
  // The second opening finds the controls already disabled. If it saved their states again, the
  // last step would restore disabled ones instead of the normal ones.
  for (int opening = 0; opening < 2; ++opening) {
    runner.once("F_TesteEditor", [&](ui::Form& form) {
      EXPECT_EQ(everything(), readOnly);
      EXPECT_GT(f.SavedObjectsCount(), 1);
      // Even a value set by code is dropped on leaving, without a question and without a save.
      q->fieldByName("NOME").setAsString("Nao grava");
      uitest::click(form, "B_Sair");
    });
    f.AlteraRegistro(*q);
    EXPECT_TRUE(f.NO_Update);
    EXPECT_EQ(q->state(), db::DatasetState::Browse);
    EXPECT_EQ(q->fieldByName("NOME").asString(), "Ana");
  }
  denyUpdate(false);
  runner.once("F_TesteEditor", [&](ui::Form& form) {
    EXPECT_EQ(everything(), readOnly) << "a change opening gives nothing back";
    form.close();
  });
  f.AlteraRegistro(*q);
  runner.once("F_TesteEditor", [&](ui::Form& form) {
    // Exclui1 is disabled in this list as well, so switching everything on would not pass as a
    // restore.
    EXPECT_EQ(everything(), normal) << "the states from before the first read-only opening";
    EXPECT_EQ(f.SavedObjectsCount(), 0);
    form.close();
  });
  f.NovoRegistro(*q);
  EXPECT_EQ(nomeNoBanco(1), "Ana");
}

TEST_F(DetailGrid, ExcluiRegistroAsksOrTakesTheGivenAnswer) {
  // retorno counts only when pergunta is false; otherwise the user's answer decides, even against
  // it, as in the last two cases. Without a question only mrYes deletes: the value 1 leaves the
  // row alone.
  struct Case {
    bool pergunta;
    int retorno;
    std::optional<int> answer;  // the question's answer when asked
    bool deleted;
  } cases[] = {
      {false, ui::mrYes, {}, true}, {false, ui::mrNo, {}, false}, {false, 1, {}, false},
      {true, ui::mrNo, ui::mrYes, true}, {true, ui::mrYes, ui::mrNo, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.pergunta << " " << c.retorno);
    TearDown();
    SetUp();
    Editor5 f;
    // Stays false both when the hook does not run and when it runs for a save, so true means a
    // deletion reached it.
    bool hookDeletion = false;
    f.OnCommit = [&](bool deletion) { hookDeletion = deletion; };
    ScriptedPrompts prompts;
    if (c.answer) prompts.expect("Deseja excluir registro?", *c.answer, ui::MsgKind::Confirmation);
    q->first();
    f.ExcluiRegistro(*q, c.pergunta, c.retorno);
    EXPECT_EQ(db::scalar("SELECT COUNT(*) FROM forms_teste.registro WHERE id = 1").asInteger(), c.deleted ? 0 : 1);
    EXPECT_EQ(hookDeletion, c.deleted);
    EXPECT_EQ(q->recordCount(), c.deleted ? 1 : 2);
    EXPECT_FALSE(q->updatesPending());
    EXPECT_FALSE(conn->inTransaction());
  }
}

// The count of 1 before the commit is read inside the caller's transaction. The commit is made on
// conn and not through the editor, yet the query's pending deletion has to clear with it.
TEST_F(DetailGrid, DeleteInsideTheCallersTransactionLeavesItToTheCaller) {
  Editor5 f;
  conn->startTransaction();
  q->first();
  f.ExcluiRegistro(*q, false, ui::mrYes);
  EXPECT_TRUE(conn->inTransaction());
  EXPECT_EQ(db::scalar("SELECT COUNT(*) FROM forms_teste.registro").asInteger(), 1);
  conn->commit();  // the owner ends it: the deletion settles with it
  EXPECT_FALSE(q->updatesPending());
  EXPECT_EQ(q->recordCount(), 1);
  EXPECT_EQ(db::scalar("SELECT COUNT(*) FROM forms_teste.registro").asInteger(), 1);
}

// The hook's exception must reach the caller only after the transaction is rolled back and the row
// is back in the query, so the count is 2 again with nothing pending.
TEST_F(DetailGrid, FailedDeleteRollsBackAndRestoresTheRow) {
  Editor2 f;
  f.OnCommit = [](bool) { throw std::runtime_error("falhou no gancho"); };
  ScriptedPrompts prompts;
  prompts.expect("Deseja excluir registro?", ui::mrYes);
  q->first();
  EXPECT_THROW(f.ExcluiRegistro(*q), std::runtime_error);
  EXPECT_FALSE(conn->inTransaction());
  EXPECT_EQ(nomeNoBanco(1), "Ana");
  EXPECT_EQ(q->recordCount(), 2);
  EXPECT_FALSE(q->updatesPending());
}

// The two bases differ after a consultation. Editor5 gives back the earlier states, so a B_Novo
// disabled beforehand stays disabled; Editor2 enables the four save and new controls, whatever
// they were.
TEST_F(DetailGrid, ConsultaRegistroSwitchesSavingOffAndGivesTheStatesBack) {
  Editor5 f5;
  f5.B_Novo->setEnabled(false);
  Editor2 f2;
  f2.B_Novo->setEnabled(false);
  ScriptedModalRunner runner;
  auto checkOff = [](TF_DetailGridBase& f) {
    EXPECT_FALSE(f.B_Grava->isEnabled());
    EXPECT_FALSE(f.B_Novo->isEnabled());
    EXPECT_FALSE(f.Grava1->isEnabled());
    EXPECT_FALSE(f.Novo1->isEnabled());
    EXPECT_TRUE(f.B_Sair->isEnabled());
    f.close();
  };
  // Registered with on and not once, because the same script serves the openings of both editors.
  // The cast relies on no other kind of form using this name.
  runner.on("F_TesteEditor", [&](ui::Form& form) { checkOff(static_cast<TF_DetailGridBase&>(form)); });
  f5.ConsultaRegistro(*q);
  EXPECT_FALSE(f5.B_Novo->isEnabled());  // as it was
  EXPECT_TRUE(f5.B_Grava->isEnabled());
  f2.ConsultaRegistro(*q);
  EXPECT_TRUE(f2.B_Novo->isEnabled());  // this base enables the four
  EXPECT_EQ(q->state(), db::DatasetState::Browse);
}

// The text typed in the edit and the valor its exit handler sets must both be in the row that is
// written, so the exit has to run before the save. The counter shows that it runs once and not
// again when the form closes.
TEST_F(DetailGrid, GravaOfTheManifestBaseRunsThePendingExitFirst) {
  Editor2 f;
  f.DBEdit1->setDataSource(nullptr);
  ui::DataSource src(q.get());
  f.DBEdit1->setDataSource(&src);
  f.DBEdit1->setDataField("NOME");
  int exits = 0;
  f.DBEdit1->onExit = [&](QWidget*) {
    ++exits;
    q->fieldByName("VALOR").setAsFloat(99);
  };
  ScriptedModalRunner runner;
  runner.once("F_TesteEditor", [&](ui::Form& form) {
    f.DBEdit1->setFocus();
    // Selects the old name so that the insert replaces it instead of adding to it.
    f.DBEdit1->selectAll();
    f.DBEdit1->insert("Ana Saida");
    uitest::click(form, "B_Grava");
  });
  f.AlteraRegistro(*q);
  EXPECT_EQ(exits, 1);
  EXPECT_EQ(nomeNoBanco(1), "Ana Saida");
  EXPECT_EQ(db::scalar("SELECT valor FROM forms_teste.registro WHERE id = 1").asFloat(), 99);
}

TEST_F(DetailGrid, CliqueTituloSortsAscendingAtTheMarker) {
  Editor5 f;
  // Aaron has the highest id but comes first by name, so finding him on the first row proves that
  // the rows were sorted.
  db::exec("INSERT INTO forms_teste.registro (id, nome, valor) VALUES (3, 'Aaron', 1)");
  q->sql().setText("SELECT id, nome, valor FROM forms_teste.registro\nWHERE 1 = 1");
  q->open();
  ui::DataSource src(q.get());
  ui::DataGrid grid;
  grid.setDataSource(&src);
  const int nome = grid.columnOf("NOME");
  ASSERT_GE(nome, 0);
  // The expected text is the same after both clicks: the second must neither add another ORDER BY
  // nor turn the order to descending.
  for (int click = 0; click < 2; ++click) {
    f.CliqueTitulo(grid, nome);
    EXPECT_EQ(q->sql().text(),
              "SELECT id, nome, valor FROM forms_teste.registro\nWHERE 1 = 1\n/* Clausula WHERE */\n"
              "/* Clausula ORDER BY */\nORDER BY \"NOME\"\n");
    EXPECT_TRUE(q->active());
    EXPECT_EQ(q->fieldByName("NOME").asString(), "Aaron");
  }
}

}  // namespace
