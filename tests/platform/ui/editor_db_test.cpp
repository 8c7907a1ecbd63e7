// A small record editor over a cached query: a grid and data-aware edits, run
// modally through a driver, saved through the close prompt, checked in the database.
#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include "TestDb.h"
#include "platform/db/Connection.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/UpdateSql.h"
#include "platform/ui/Abort.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DbControls.h"
#include "platform/ui/Form.h"
#include "platform/ui/testing/ScriptedPrompts.h"

using namespace varno;
using namespace varno::ui;
using varno::uitest::ScriptedModalRunner;
using varno::uitest::ScriptedPrompts;

namespace {

// Reads one row straight through libpq, past every layer of ours.
std::vector<std::string> readRow(const std::string& sql) {
  // Any failure here, whether in connecting, in the query or in a row count other than one, gives
  // an empty vector, so the caller's comparison fails instead of crashing. A NULL column reads as
  // an empty string.
  PGconn* c = PQconnectdb(varno::test::superConninfo().c_str());
  PGresult* r = PQexec(c, sql.c_str());
  std::vector<std::string> out;
  if (PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) == 1)
    for (int i = 0; i < PQnfields(r); ++i) out.push_back(PQgetvalue(r, 0, i));
  PQclear(r);
  PQfinish(c);
  return out;
}

// The form owns its query, update statements and data source, and its controls hold pointers to
// the data source. MainTable must stay declared before DS_MainTable, whose initialiser takes its
// address.
class TF_TesteEditor : public Form {
 public:
  db::Query MainTable;
  db::UpdateSql UpdMainTable;
  DataSource DS_MainTable{&MainTable};
  DataGrid* Grid1;
  DbEdit* DBEdit1;
  DbEdit* DBEdit2;
  DbCheckBox* DBCheckBox1;
  QPushButton* B_Grava;
  QPushButton* B_Sair;

  TF_TesteEditor() {
    setObjectName("F_TesteEditor");
    setEnterKey(EnterKey::NextControlExceptMemo);
    MainTable.setName("MainTable");
    MainTable.sql() = "SELECT ID, NOME, VALOR, ATIVO FROM UI_TESTE.CLIENTE ORDER BY ID";
    // With cached updates a post stays in memory. The database sees nothing until Grava calls
    // applyUpdates, which is what lets the close prompt still discard posted changes.
    MainTable.setCachedUpdates(true);
    // ID is missing from the SET list, so a save changes the other three columns, and the row is
    // located through OLD_ID.
    UpdMainTable.modifySql() =
        "UPDATE UI_TESTE.CLIENTE SET NOME = :NOME, VALOR = :VALOR, ATIVO = :ATIVO WHERE ID = :OLD_ID";
    MainTable.setUpdateObject(&UpdMainTable);

    auto* lay = new QVBoxLayout(this);
    Grid1 = new DataGrid;
    Grid1->setObjectName("Grid1");
    lay->addWidget(Grid1);
    DBEdit1 = new DbEdit(&DS_MainTable, "NOME");
    DBEdit1->setObjectName("DBEdit1");
    lay->addWidget(DBEdit1);
    DBEdit2 = new DbEdit(&DS_MainTable, "VALOR");
    DBEdit2->setObjectName("DBEdit2");
    lay->addWidget(DBEdit2);
    DBCheckBox1 = new DbCheckBox("Ativo", &DS_MainTable, "ATIVO");
    DBCheckBox1->setObjectName("DBCheckBox1");
    // The column stores S when checked and N when unchecked, so one click on Bruno's row turns N
    // into S.
    DBCheckBox1->setValues("S", "N");
    lay->addWidget(DBCheckBox1);
    B_Grava = new QPushButton("&Grava");
    B_Grava->setObjectName("B_Grava");
    lay->addWidget(B_Grava);
    B_Sair = new QPushButton("&Sair");
    B_Sair->setObjectName("B_Sair");
    lay->addWidget(B_Sair);
    Grid1->setDataSource(&DS_MainTable);

    DBEdit2->onExit = [this](QWidget*) { DBEdit2Exit(); };
    onCloseQuery = [this](bool& can) { FormCloseQuery(can); };
    // An exception from Grava skips setModalResult, so a failed save leaves the form open. After a
    // good save the close query finds nothing unsaved and does not prompt.
    connectGuarded(B_Grava, &QPushButton::clicked, this, [this](bool) {
      Grava();
      setModalResult(mrOk);
    });
    // Closes without giving a result, so showModal returns mrCancel even when the user answers Yes
    // and the record is saved.
    connectGuarded(B_Sair, &QPushButton::clicked, this, [this](bool) { close(); });
  }

  // Tests the field and not the text, so the edit must have written its text into the record
  // before this handler runs. The exception from silentAbort stops the exit, and the focus stays
  // in the edit.
  void DBEdit2Exit() {
    if (MainTable.fieldByName("VALOR").asFloat() < 0) {
      prompts().warning("Atenção! Valor não pode ser negativo.", "Atenção");
      silentAbort();
    }
  }

  // Saves in a fixed order: post the record, apply the cache, commit the transaction, then clear
  // the cache. A transaction that is already open is joined, and it is committed here as well.
  void Grava() {
    db::Connection& c = MainTable.connection();
    if (!c.inTransaction()) c.startTransaction();
    try {
      // Moves the record being edited into the cache. Without it applyUpdates would miss whatever
      // was typed last.
      if (MainTable.isEditing()) MainTable.post();
      MainTable.applyUpdates();
      c.commit();
    } catch (...) {
      // The failure may have come after the transaction ended, so the rollback depends on one
      // still being open.
      if (c.inTransaction()) c.rollback();
      // Going back to edit state keeps the record open for correction, and FormCloseQuery goes on
      // treating it as unsaved.
      if (!MainTable.isEditing()) MainTable.edit();
      throw;
    }
    // Runs after the commit has succeeded. Clearing the cache earlier would leave nothing to apply
    // again if the commit failed.
    MainTable.commitUpdates();
  }

  // Leaves can as it came for a clean record and for the answers Yes and No, and sets it to false
  // for Cancel or any other answer.
  void FormCloseQuery(bool& can) {
    // the text still held by the focused edit goes into the record first
    if (MainTable.isEditing()) runExitHandler(focusWidget());
    if (!MainTable.isEditing() && !MainTable.updatesPending()) return;
    switch (prompts().message(MsgKind::Confirmation, "Dados alterados. Deseja gravar o registro?",
                              MsgButtons::YesNoCancel)) {
      case mrYes: Grava(); break;
      case mrNo:
        // A change may sit in the open record, in the cache or in both, so the open edit is
        // dropped first and the posted changes after it.
        MainTable.cancel();
        MainTable.cancelUpdates();
        break;
      default: can = false;
    }
  }
};

struct EditorDb : ::testing::Test {
  static void SetUpTestSuite() {
    // PostgreSQL folds unquoted names to lower case, so the form's UI_TESTE.CLIENTE is this same
    // table. The quoted role name keeps its capitals.
    varno::test::superExec(
        "CREATE SCHEMA IF NOT EXISTS ui_teste;"
        "CREATE TABLE IF NOT EXISTS ui_teste.cliente (id numeric PRIMARY KEY, nome varchar(40), valor numeric,"
        " ativo varchar(1));"
        "GRANT USAGE ON SCHEMA ui_teste TO \"VARNO_USER\";"
        "GRANT SELECT, UPDATE ON ui_teste.cliente TO \"VARNO_USER\";");
  }
  void SetUp() override {
    // Every test starts from these three rows, and the expectations rely on their order by id:
    // Ana, Bruno, Carla.
    varno::test::superExec(
        "DELETE FROM ui_teste.cliente;"
        "INSERT INTO ui_teste.cliente VALUES (1, 'Ana', 10, 'S'), (2, 'Bruno', 20, 'N'), (3, 'Carla', 30, 'S');");
    pg = PQconnectdb(varno::test::conninfo("ADMIN", varno::test::password("ADMIN")).c_str());
    ASSERT_EQ(PQstatus(pg), CONNECTION_OK) << PQerrorMessage(pg);
    conn.attach(pg);
  }
  void TearDown() override {
    // The fixture keeps ownership of pg. The connection lets go of the handle before PQfinish
    // frees it.
    conn.close();
    PQfinish(pg);
  }
  PGconn* pg = nullptr;
  // Nothing here hands conn to MainTable, so the query has to find the attached connection by
  // itself.
  db::Connection conn{"Data_Base"};
};

// Selects the old text so that the keys replace it. A failed ASSERT_TRUE returns from this helper
// alone, and the calling test goes on.
void typeInto(QWidget* w, const QString& text) {
  w->setFocus(Qt::TabFocusReason);
  ASSERT_TRUE(w->hasFocus()) << w->objectName().toStdString();
  if (auto* e = qobject_cast<QLineEdit*>(w)) e->selectAll();
  QTest::keyClicks(w, text);
}

}  // namespace

TEST_F(EditorDb, EditsARowThroughTheControlsAndSavesItThroughTheClosePrompt) {
  ScriptedPrompts prompts;
  prompts.expect("Atenção! Valor não pode ser negativo.", mrOk, MsgKind::Warning)
      .expect("Dados alterados. Deseja gravar o registro?", mrYes, MsgKind::Confirmation);
  ScriptedModalRunner runner;
  TF_TesteEditor f;
  f.MainTable.open();
  // The driver is registered before showModal because it runs inside that call, while the form is
  // up.
  runner.once("F_TesteEditor", [&](Form& form) {
    auto& e = static_cast<TF_TesteEditor&>(form);
    // pick the second row in the grid: the edits follow it
    e.Grid1->view()->setCurrentIndex(e.Grid1->view()->model()->index(1, 1));
    EXPECT_EQ(e.DBEdit1->text(), "Bruno");
    typeInto(e.DBEdit1, "Bruno Lima");
    QTest::keyClick(e.DBEdit1, Qt::Key_Return);  // Enter moves to the next control
    ASSERT_TRUE(e.DBEdit2->hasFocus());
    e.DBEdit2->selectAll();
    QTest::keyClicks(e.DBEdit2, "-5");
    // Enter moves the focus, which runs DBEdit2Exit. The field holds -5, so the warning takes the
    // first scripted prompt and the exit is aborted.
    QTest::keyClick(e.DBEdit2, Qt::Key_Return);  // refused: the focus stays
    EXPECT_TRUE(e.DBEdit2->hasFocus());
    e.DBEdit2->selectAll();
    // Typed in Brazilian notation, where the point groups thousands and the comma marks decimals,
    // so the database ends up with 1250.75.
    QTest::keyClicks(e.DBEdit2, "1.250,75");
    QTest::keyClick(e.DBEdit2, Qt::Key_Return);
    EXPECT_TRUE(e.DBCheckBox1->hasFocus());
    e.DBCheckBox1->click();
    EXPECT_EQ(e.Grid1->view()->model()->index(1, 1).data().toString(), "Bruno Lima");
    uitest::click(form, "B_Sair");  // asks, saves, closes
  });
  EXPECT_EQ(f.showModal(), mrCancel);
  EXPECT_EQ(prompts.pending(), 0u);
  EXPECT_EQ(readRow("SELECT nome, valor::text, ativo FROM ui_teste.cliente WHERE id = 2"),
            (std::vector<std::string>{"Bruno Lima", "1250.75", "S"}));
  EXPECT_EQ(readRow("SELECT nome FROM ui_teste.cliente WHERE id = 1"), std::vector<std::string>{"Ana"});
  EXPECT_FALSE(f.MainTable.updatesPending());
}

TEST_F(EditorDb, CancelAtTheClosePromptKeepsTheEditorOpenWithTheData) {
  ScriptedPrompts prompts;
  prompts.expect("Dados alterados. Deseja gravar o registro?", mrCancel)
      .expect("Dados alterados. Deseja gravar o registro?", mrNo);
  ScriptedModalRunner runner;
  TF_TesteEditor f;
  f.MainTable.open();
  runner.once("F_TesteEditor", [&](Form& form) {
    auto& e = static_cast<TF_TesteEditor&>(form);
    typeInto(e.DBEdit1, "Alterado");
    uitest::click(form, "B_Sair");
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(e.DBEdit1->text(), "Alterado");
    // The field already holds the typed text because FormCloseQuery ran the focused edit's exit
    // handler before asking.
    EXPECT_EQ(e.MainTable.fieldByName("NOME").asString(), "Alterado");
    uitest::click(form, "B_Sair");  // No: discarded
  });
  EXPECT_EQ(f.showModal(), mrCancel);
  EXPECT_EQ(readRow("SELECT nome FROM ui_teste.cliente WHERE id = 1"), std::vector<std::string>{"Ana"});
  EXPECT_EQ(f.DBEdit1->text(), "Ana");
}

TEST_F(EditorDb, SaveButtonStoresAndReturnsOk) {
  ScriptedModalRunner runner;
  TF_TesteEditor f;
  f.MainTable.open();
  // Moves to the row with id 3. The form must open on the record the query is on for the later
  // check to hold.
  f.MainTable.last();
  runner.once("F_TesteEditor", [&](Form& form) {
    auto& e = static_cast<TF_TesteEditor&>(form);
    typeInto(e.DBEdit2, "0,5");
    uitest::click(form, "B_Grava");  // the typed text is written by the post
  });
  EXPECT_EQ(f.showModal(), mrOk);
  EXPECT_EQ(readRow("SELECT valor::text FROM ui_teste.cliente WHERE id = 3"), std::vector<std::string>{"0.5"});
}
