// The browse bases against the server: tool bar and menu, the user's denials,
// title-click sorts, the filter dialogs, the row refresh and the grid listing.
#include <gtest/gtest.h>

#include <QFile>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QApplication>
#include <QLineEdit>
#include <QtTest/QTest>

#include "TestDb.h"
#include "forms/C_Consult_Form5.h"
#include "forms/C_EntryGrid2.h"
#include "forms/C_EntryGrid5.h"
#include "forms/EntryGridComum.h"
#include "forms/U_FiltroGlobal.h"
#include "forms/U_FiltroGlobal2.h"
#include "forms/U_Preview.h"
#include "platform/db/Connection.h"
#include "platform/i18n/Language.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/testing/ScriptedPrompts.h"

using namespace varno;
using namespace varno::forms;
using varno::uitest::click;
using varno::uitest::ScriptedModalRunner;
using varno::uitest::ScriptedPrompts;

namespace {

// Two small list screens, one for each browse base, show the same three-row table. The tests drive
// them through buttons, menu actions, direct handler calls and scripted dialogs, then compare the
// CODIGO order, the SQL text and the widget state. Before each fixture test the denials are
// cleared, the rows are written again and a session is opened as ADMIN for company 953. Exceptions
// that reach the ui error handler are collected in a list which some tests require to be empty.
// Dialog steps are queued before the action that opens the dialog, because they run inside that
// action.
constexpr const char* kLista = "SELECT CODIGO, NOME, VALOR FROM BROWSE_TESTE.ITEM WHERE CODIGO <= :MAXIMO";

// A list screen as the manifest list builds one on TF_EntryGrid2.
class Lista2 : public TF_EntryGrid2 {
 public:
  Lista2() {
    setWindowTitle("Itens");
    Q.setName("Q_Item");
    Q.sql() = kLista;
    // 99 is above every CODIGO the fixture inserts, so the parameter hides no row. Tests read it
    // back after a sort or a filter to see that rewriting the SQL did not lose the value.
    Q.paramByName("MAXIMO").setAsFloat(99);
    // Counting the opens lets a test tell a filter run that reopened the list from one that left
    // it alone, which the rows alone would not show.
    Q.afterOpen = [this](db::Dataset&) { ++aberturas; };
    // In this base MainTable is a pointer that the screen sets to its own query; Lista5 instead
    // fills a MainTable that the base already has.
    MainTable = &Q;
    DBGrid1 = new ui::DataGrid(this);
    DBGrid1->setDataSource(&DS);
    formLayout()->addWidget(DBGrid1);
    Grid = DBGrid1;
    // The three handlers do nothing but count, so a menu item that reaches the wrong button shows
    // up in the wrong counter.
    SetClickHandler(B_Novo, [this] { ++novos; });
    SetClickHandler(B_Altera, [this] { ++alteras; });
    SetClickHandler(B_Exclui, [this] { ++exclusoes; });
  }
  // FormDestroy closes Q, a member of this class: it runs before the members go
  ~Lista2() override { runDestroy(); }
  db::Query Q;
  // Built from the address of Q and therefore declared after it. Members are destroyed in reverse
  // order, so the source goes before the query it points to.
  ui::DataSource DS{&Q};
  ui::DataGrid* DBGrid1;
  int novos = 0, alteras = 0, exclusoes = 0, aberturas = 0;
};

// The same list on the second base. Query and data source come from the base, so unlike Lista2
// there is no query member here that a destructor would have to close first.
class Lista5 : public TF_EntryGrid5 {
 public:
  Lista5() {
    setWindowTitle("Itens");
    // The list is wrapped in an outer SELECT so that clauses placed after it work on its result
    // columns. The marker stands on a line of its own because the sort test counts it as a whole
    // line and expects exactly one after repeated clicks.
    MainTable.sql() = std::string("SELECT * FROM (") + kLista + ") X\n/* Clausula WHERE */";
    MainTable.paramByName("MAXIMO").setAsFloat(99);
    DBGrid1 = new ui::DataGrid(this);
    DBGrid1->setDataSource(&DS_MainTable);
    formLayout()->addWidget(DBGrid1);
    Grid = DBGrid1;
    SetClickHandler(B_Novo, [this] { ++novos; });
  }
  ui::DataGrid* DBGrid1;
  int novos = 0;
};

class EntryGrid : public ::testing::Test {
 protected:
  // Runs once for the suite and can be repeated on a database that already holds these objects,
  // since existing tables and rows are skipped. The usuario_empresa row matters to every test:
  // setDenials is an UPDATE and would match nothing without it.
  static void SetUpTestSuite() {
    test::superExec(
        "CREATE SCHEMA IF NOT EXISTS browse_teste;"
        "CREATE TABLE IF NOT EXISTS browse_teste.item (codigo numeric PRIMARY KEY, nome varchar(40), valor numeric);"
        "GRANT USAGE ON SCHEMA browse_teste TO \"VARNO_USER\";"
        "GRANT SELECT, INSERT, UPDATE, DELETE ON browse_teste.item TO \"VARNO_USER\";"
        "INSERT INTO varno_fis.empresa (codigo_empresa, razao_social) VALUES (953, 'Empresa Lista')"
        " ON CONFLICT DO NOTHING;"
        "INSERT INTO varno.usuario_empresa (username, codigo_empresa) VALUES ('ADMIN', 953) ON CONFLICT DO NOTHING;");
  }
  // State is put back here and not at the end of a test, so a test that stops early cannot spoil
  // the next one. DenialsSetTheButtons, for example, leaves all three denials at 1.
  void SetUp() override {
    setDenials(0, 0, 0);
    // The values are picked so that a sort is visible: NOME and VALOR both ascend as 2, 3, 1 and
    // descend as 1, 3, 2, and neither matches the CODIGO order 1, 2, 3.
    test::superExec(
        "DELETE FROM browse_teste.item;"
        "INSERT INTO browse_teste.item VALUES (1, 'CARLA', 30), (2, 'ANA', 10), (3, 'BRUNO', 20.5);");
    conn = std::make_unique<db::Connection>("Data_Base");
    conn->setParamLines({"SERVER NAME=" + test::host() + ":" + test::port(), "DATABASE NAME=" + test::databaseName(),
                         "USER NAME=ADMIN", "PASSWORD=" + test::password("ADMIN")});
    conn->open();
    // The company must be the one that SetUpTestSuite links to ADMIN and setDenials updates; the
    // number has to change in all of these places together.
    conn->execute("SELECT varno_pkg_varno.set_empresa(953)");
    // The handler captures this fixture, so TearDown must restore the previous one before the
    // fixture is destroyed. Rethrowing is the way to get at the text behind an exception_ptr.
    previous = ui::setErrorHandler([this](std::exception_ptr e) {
      try {
        std::rethrow_exception(e);
      } catch (const std::exception& x) {
        errors << QString::fromUtf8(x.what());
      }
    });
  }
  void TearDown() override { ui::setErrorHandler(previous); }
  // Writes the three flags for ADMIN in company 953, where 1 denies and 0 allows. Tests call it
  // before they build a screen, and it goes through superExec, not through the ADMIN session.
  static void setDenials(int ins, int upd, int del) {
    test::superExec("UPDATE varno.usuario_empresa SET no_insert = " + std::to_string(ins) +
                    ", no_update = " + std::to_string(upd) + ", no_delete = " + std::to_string(del) +
                    " WHERE username = 'ADMIN' AND codigo_empresa = 953");
  }
  // Returns the codes in dataset order, so one comparison checks both which rows are present and
  // how they are sorted. An empty dataset gives an empty vector.
  static std::vector<int> codigos(db::Dataset& ds) {
    std::vector<int> out;
    const db::Field& f = ds.fieldByName("CODIGO");
    for (int r = 0; r < ds.recordCount(); ++r) out.push_back(static_cast<int>(f.asFloatAt(r)));
    return out;
  }
  std::unique_ptr<db::Connection> conn;
  ui::ErrorHandler previous;
  QStringList errors;
};

// The forms are built but not shown, so this checks what the constructors leave behind. The two
// hint columns exist because the bases differ in one hint, that of B_Sair.
TEST(EntryGridTexts, ToolBarAndMenuOfBothBases) {
  TF_EntryGrid2 f2;
  TF_EntryGrid5 f5;
  struct Botao {
    const char* nome;
    const char* texto;
    const char* dica2;
    const char* dica5;
  } botoes[] = {
      {"B_Novo", "&Novo", "Cria um novo registro", "Cria um novo registro"},
      {"B_Altera", "&Altera", "Altera o registro corrente", "Altera o registro corrente"},
      {"B_Exclui", "&Exclui", "Exclui o registro corrente", "Exclui o registro corrente"},
      {"B_Filtro", "&Filtro", "Filtra os dados", "Filtra os dados"},
      {"B_Print", "&Imprime", "Imprime relatório de conferência", "Imprime relatório de conferência"},
      {"B_Sair", "&Sair", "Fechar a tela", "Fechar a janela"},
  };
  for (const auto& b : botoes) {
    auto* a = f2.component<QToolButton>(b.nome);
    auto* c = f5.component<QToolButton>(b.nome);
    // The assertion stops the test before a missing button is dereferenced, and names the button
    // that was not found.
    ASSERT_TRUE(a && c) << b.nome;
    EXPECT_EQ(a->text(), b.texto);
    EXPECT_EQ(c->text(), b.texto);
    EXPECT_EQ(a->toolTip(), b.dica2) << b.nome;
    EXPECT_EQ(c->toolTip(), b.dica5) << b.nome;
  }
  // Printing starts disabled in the first base and waits for the screen to enable it. In the
  // second base it starts enabled, and an empty list turns it off later.
  EXPECT_FALSE(f2.B_Print->isEnabled());
  EXPECT_TRUE(f5.B_Print->isEnabled());
  EXPECT_EQ(f5.B_Localiza->text(), "&Localiza");
  EXPECT_EQ(f5.B_Localiza->toolTip(), "Localiza um registro");
  EXPECT_FALSE(BotaoVisivel(f5.B_Pesquisa_Principal));
  EXPECT_TRUE(BotaoVisivel(f5.B_Localiza));
  struct Item {
    const char* nome;
    const char* texto;
    QKeySequence atalho;
  } itens[] = {
      {"Novo1", "&Novo", QKeySequence(Qt::Key_Insert)},
      {"Altera1", "&Altera", QKeySequence(Qt::ALT | Qt::Key_Return)},
      {"Exclui1", "&Exclui", QKeySequence(Qt::CTRL | Qt::Key_Delete)},
      {"Filtro1", "&Filtro", QKeySequence(Qt::CTRL | Qt::Key_F)},
      {"Imprime1", "&Imprime", QKeySequence(Qt::CTRL | Qt::Key_P)},
      {"Sair1", "&Sair", QKeySequence(Qt::ALT | Qt::Key_F4)},
  };
  for (const auto& i : itens) {
    // The casts give both forms one common pointer type, which the braced list needs in order to
    // be iterated.
    for (ui::Form* f : {static_cast<ui::Form*>(&f2), static_cast<ui::Form*>(&f5)}) {
      auto* a = f->findChild<QAction*>(i.nome);
      ASSERT_TRUE(a) << i.nome;
      EXPECT_EQ(a->text(), i.texto);
      EXPECT_EQ(a->shortcut(), i.atalho) << i.nome;
    }
  }
  EXPECT_EQ(f2.Permisses1->text(), "Permissões");
  EXPECT_EQ(f5.findChild<QAction*>("Permisses1"), nullptr);
}

// Items with a space or a quote are quoted and inner quotes doubled, so A"B becomes "A""B" while
// NOME stays bare. The reader also accepts quotes that were not needed, and empty text gives no
// items, not one empty item.
TEST(EntryGridTexts, CommaTextRoundTrip) {
  const QStringList itens{"CODIGO desc", "NOME", "A\"B"};
  EXPECT_EQ(EscreveCommaText(itens), "\"CODIGO desc\",NOME,\"A\"\"B\"");
  EXPECT_EQ(LeCommaText(EscreveCommaText(itens)), itens);
  EXPECT_EQ(LeCommaText("\"NOME\""), QStringList{"NOME"});
  EXPECT_TRUE(LeCommaText("").isEmpty());
}

// The routine gets just the SQL text, a column name and a flag, so the previous column and
// direction must be found in the text itself. That is why each step below feeds the result of an
// earlier one back in.
TEST(EntryGridTexts, TitleSortText) {
  const QString base = "SELECT A FROM T\n";
  const QString um = OrdenaSQLPorTitulo(base, "NOME", true);
  EXPECT_EQ(um, "SELECT * FROM (SELECT A FROM T\n) X\n/* Clausula ORDER BY */\nORDER BY \"NOME\" ASC /* ORDER ASC */\n");
  const QString dois = OrdenaSQLPorTitulo(um, "NOME", true);
  EXPECT_TRUE(dois.endsWith("ORDER BY \"NOME\" DESC /* ORDER DESC */\n"));
  // An already wrapped text must not be wrapped again, or the SQL would grow by one level with
  // every click.
  EXPECT_EQ(dois.count("SELECT * FROM ("), 1);
  EXPECT_TRUE(OrdenaSQLPorTitulo(dois, "NOME", true).endsWith("ORDER BY \"NOME\" ASC /* ORDER ASC */\n"));
  // A different column starts at ASC, although the text it is given was last sorted DESC on NOME.
  EXPECT_TRUE(OrdenaSQLPorTitulo(dois, "VALOR", true).endsWith("ORDER BY \"VALOR\" ASC /* ORDER ASC */\n"));
  // a quote inside a name is doubled
  EXPECT_TRUE(OrdenaSQLPorTitulo(base, "A\"B", true).endsWith("ORDER BY \"A\"\"B\" ASC /* ORDER ASC */\n"));
  // the free routine never toggles
  EXPECT_TRUE(OrdenaSQLPorTitulo(um, "NOME", false).endsWith("/* Clausula ORDER BY */\nORDER BY \"NOME\"\n"));

  const std::vector<std::string> linhas{"SELECT A FROM T", "/* Clausula ORDER BY */", "ORDER BY \"A\""};
  // The input has no WHERE marker: one is added just ahead of the ORDER BY marker, and the old
  // sort line is replaced, not extended.
  EXPECT_EQ(OrdenaLinhasPorColuna(linhas, "B"),
            (std::vector<std::string>{"SELECT A FROM T", "/* Clausula WHERE */", "/* Clausula ORDER BY */",
                                      "ORDER BY \"B\""}));
}

TEST_F(EntryGrid, DenialsSetTheButtons) {
  struct Case {
    int ins, upd, del;
  } cases[] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 1}};
  for (const auto& c : cases) {
    // The denials are changed before the two screens are built, and both are new in each round, so
    // no button state is carried over from the case before.
    setDenials(c.ins, c.upd, c.del);
    Lista2 f2;
    f2.showForm();
    const std::string caso = std::to_string(c.ins) + std::to_string(c.upd) + std::to_string(c.del);
    EXPECT_EQ(f2.B_Novo->isEnabled(), c.ins == 0) << caso;
    EXPECT_EQ(f2.Novo1->isEnabled(), c.ins == 0) << caso;
    // In the first base a denied update leaves the button usable and changes its caption to a
    // viewing one. Novo and Exclui are disabled instead, together with their menu items.
    EXPECT_EQ(f2.B_Altera->text(), c.upd ? "&Visualiza" : "&Altera") << caso;
    EXPECT_TRUE(f2.B_Altera->isEnabled());
    EXPECT_EQ(f2.B_Exclui->isEnabled(), c.del == 0) << caso;
    EXPECT_EQ(f2.Exclui1->isEnabled(), c.del == 0) << caso;
    EXPECT_TRUE(f2.Q.active());
    f2.close();

    Lista5 f5;
    f5.showForm();
    EXPECT_EQ(f5.B_Novo->isEnabled(), c.ins == 0) << caso;
    EXPECT_EQ(f5.Novo1->isEnabled(), c.ins == 0) << caso;
    EXPECT_TRUE(f5.B_Altera->isEnabled()) << caso;  // the editor opens read-only instead
    EXPECT_EQ(f5.B_Exclui->isEnabled(), c.del == 0) << caso;
    EXPECT_EQ(f5.Exclui1->isEnabled(), c.del == 0) << caso;
    EXPECT_TRUE(f5.B_Print->isEnabled());
    f5.close();
  }
}

TEST_F(EntryGrid, EmptyListDisablesChangeDeletePrint) {
  // The rows go before the screen opens, so the very first opening already finds an empty list.
  test::superExec("DELETE FROM browse_teste.item");
  Lista5 f;
    MostraBotao(f.B_Print, false);  // a hidden button is left as it is
  f.showForm();
  EXPECT_FALSE(BotaoVisivel(f.B_Print));
  MostraBotao(f.B_Print, true);
  // Showing the button again does not settle its enabled state, so the rule is run by hand before
  // the checks.
  f.Ativa_Desativa_Botoes();
  for (QToolButton* b : {f.B_Altera, f.B_Exclui, f.B_Print}) EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
  for (QAction* a : {f.Altera1, f.Exclui1, f.Imprime1}) EXPECT_FALSE(a->isEnabled()) << a->objectName().toStdString();
  EXPECT_TRUE(f.B_Novo->isEnabled());
  // a row appears: the buttons follow after the post
  f.MainTable.append();
  f.MainTable.fieldByName("CODIGO").setAsFloat(9);
  f.MainTable.post();
  // The test does not call Ativa_Desativa_Botoes here: the post alone must bring the buttons back,
  // and removing the single row must switch them off again.
  EXPECT_TRUE(f.B_Altera->isEnabled());
  EXPECT_TRUE(f.Imprime1->isEnabled());
  f.MainTable.remove();
  EXPECT_FALSE(f.B_Altera->isEnabled());
  f.close();
}

TEST_F(EntryGrid, MenuItemsClickTheirButtons) {
  Lista2 f;
  f.showForm();
  // Altera1 is triggered twice and the others once, so the counters 1, 2, 1 also show that no
  // click is lost or doubled.
  f.Novo1->trigger();
  f.Altera1->trigger();
  f.Altera1->trigger();
  f.Exclui1->trigger();
  EXPECT_EQ(f.novos, 1);
  EXPECT_EQ(f.alteras, 2);
  EXPECT_EQ(f.exclusoes, 1);
  // the filter dialog, cancelled: nothing reopened
  ScriptedModalRunner runner;
  runner.once("F_FiltroGlobal", [](ui::Form& d) { click(d, "B_Cancela"); });
  const int antes = f.aberturas;
  f.Filtro1->trigger();
  EXPECT_EQ(f.aberturas, antes);
  // Imprime is off until the screen enables it
  f.Imprime1->trigger();
  // No dialog step was queued for the trigger above. F_Preview appearing just once in shown()
  // confirms that the disabled item opened nothing.
  f.B_Print->setEnabled(true);
  runner.once("F_Preview", [](ui::Form& p) { click(p, "B_Sair"); });
  f.Imprime1->trigger();
  runner.verify();
  // shown() is compared in order, so it covers both which dialogs came up and their sequence.
  EXPECT_EQ(runner.shown(), (QStringList{"F_FiltroGlobal", "F_Preview"}));
  f.Sair1->trigger();
  EXPECT_FALSE(f.isVisible());
  EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
}

TEST_F(EntryGrid, EnterLeavesTheGridInTheFirstBase) {
  Lista2 f;
  // A second widget that accepts focus, so that Return has somewhere to go when it leaves the
  // grid.
  auto* edit = new QLineEdit(&f);
  f.formLayout()->addWidget(edit);
  f.showForm();
  // focusWidget() reports nothing while no window of the application is active, so the form is
  // activated before the grid view takes the focus.
  QApplication::setActiveWindow(&f);
  f.DBGrid1->view()->setFocus();
  ASSERT_EQ(QApplication::focusWidget(), f.DBGrid1->view());
  // The column is remembered because Return must move the focus out of the grid, not step to the
  // next cell.
  const int coluna = f.DBGrid1->currentColumn();
  QTest::keyClick(f.DBGrid1->view(), Qt::Key_Return);
  EXPECT_NE(QApplication::focusWidget(), f.DBGrid1->view());
  EXPECT_EQ(f.DBGrid1->currentColumn(), coluna);
  f.close();
}

TEST_F(EntryGrid, TitleClickTogglesDirection) {
  Lista2 f;
  f.showForm();
  const int nome = f.DBGrid1->columnOf("NOME");
  // The handler is called directly with a column index, which keeps the test free of header
  // coordinates.
  f.OnCliqueTitulo(f.DBGrid1, nome);
  EXPECT_EQ(codigos(f.Q), (std::vector<int>{2, 3, 1}));
  EXPECT_NE(f.Q.sql().text().find("ORDER BY \"NOME\" ASC /* ORDER ASC */"), std::string::npos);
  // The remembered sort holds the quoted column name without a direction.
  EXPECT_EQ(f.ULTIMO_ORDER_BY_Filtro, "\"NOME\"");
  EXPECT_EQ(f.DBGrid1->sortOrder(), Qt::AscendingOrder);
  f.OnCliqueTitulo(f.DBGrid1, nome);
  EXPECT_EQ(codigos(f.Q), (std::vector<int>{1, 3, 2}));
  EXPECT_NE(f.Q.sql().text().find("ORDER BY \"NOME\" DESC /* ORDER DESC */"), std::string::npos);
  EXPECT_EQ(f.DBGrid1->sortOrder(), Qt::DescendingOrder);
  f.OnCliqueTitulo(f.DBGrid1, nome);
  EXPECT_EQ(codigos(f.Q), (std::vector<int>{2, 3, 1}));
  // wrapped once, the parameter kept
  const std::string sql = f.Q.sql().text();
  size_t n = 0;
  // The search restarts one character past each hit, so nested wrappers would be counted one by
  // one.
  for (size_t p = sql.find("SELECT * FROM ("); p != std::string::npos; p = sql.find("SELECT * FROM (", p + 1)) ++n;
  EXPECT_EQ(n, 1u);
  EXPECT_EQ(f.Q.paramByName("MAXIMO").asFloat(), 99);
  // the free routine: ascending on every click
  OrdenaPorColuna(f.DBGrid1, f.DBGrid1->columnOf("VALOR"));
  // The second call on VALOR must not reverse the list: 10, 20.5, 30 stays 2, 3, 1.
  OrdenaPorColuna(f.DBGrid1, f.DBGrid1->columnOf("VALOR"));
  EXPECT_EQ(codigos(f.Q), (std::vector<int>{2, 3, 1}));
  f.close();
}

TEST_F(EntryGrid, TitleClickOfTheSecondBase) {
  Lista5 f;
  f.showForm();
  const int valor = f.DBGrid1->columnOf("VALOR");
  f.CliqueTitulo(f.DBGrid1, valor);
  f.CliqueTitulo(f.DBGrid1, valor);
  EXPECT_EQ(codigos(f.MainTable), (std::vector<int>{2, 3, 1}));
  const auto& linhas = f.MainTable.sql().lines();
  EXPECT_EQ(linhas.back(), "ORDER BY \"VALOR\"");
  // std::count compares whole lines, so a marker that ended up joined to other text would not be
  // counted.
  EXPECT_EQ(std::count(linhas.begin(), linhas.end(), "/* Clausula WHERE */"), 1);
  EXPECT_EQ(std::count(linhas.begin(), linhas.end(), "/* Clausula ORDER BY */"), 1);
  // the view sort toggles
  f.CliqueTituloCxGrid(f.DBGrid1, valor);
  // The list was already ascending on VALOR after CliqueTitulo, so the first view sort gives DESC
  // and the second returns to ASC.
  EXPECT_EQ(f.MainTable.sql().lines().back(), "ORDER BY \"VALOR\" DESC");
  EXPECT_EQ(codigos(f.MainTable), (std::vector<int>{1, 3, 2}));
  f.CliqueTituloCxGrid(f.DBGrid1, valor);
  EXPECT_EQ(f.MainTable.sql().lines().back(), "ORDER BY \"VALOR\" ASC");
  f.close();
}

TEST_F(EntryGrid, ConsultationBaseSortsAscending) {
  TF_Consult_Form5 f;
  EXPECT_EQ(f.B_Localiza->text(), "&Localizar");
  EXPECT_EQ(f.b_detalhe->toolTip(), "Exibir detalhes do item selecionado");
  EXPECT_EQ(f.b_imprime->toolTip(), "Imprimir os dados da consulta");
  EXPECT_FALSE(BotaoVisivel(f.b_grafico));
  db::Query q;
  q.sql() = kLista;
  q.paramByName("MAXIMO").setAsFloat(99);
  q.open();
  ui::DataSource ds(&q);
  // The grid has f as parent but lives on the stack, so it must be declared after f. It is then
  // destroyed first and leaves the children of f; in the opposite order f would try to delete it.
  ui::DataGrid grid(&f);
  grid.setDataSource(&ds);
  f.CliqueTitulo(&grid, grid.columnOf("NOME"));
  f.CliqueTitulo(&grid, grid.columnOf("NOME"));
  EXPECT_EQ(codigos(q), (std::vector<int>{2, 3, 1}));
  const auto& linhas = q.sql().lines();
  EXPECT_EQ(linhas.back(), "ORDER BY \"NOME\"");
  // kLista carries no markers, so the WHERE marker comes from the first click, and the second
  // click must find it and not add another.
  EXPECT_EQ(std::count(linhas.begin(), linhas.end(), "/* Clausula WHERE */"), 1);
}

TEST_F(EntryGrid, ConditionFilterRoundTrip) {
  Lista2 f;
  f.showForm();
  ScriptedModalRunner runner;
  runner.once("F_FiltroGlobal", [](ui::Form& d) {
    d.findChild<QPlainTextEdit*>("MemoWhere")->setPlainText("\"VALOR\" > 15");
    click(d, "B_OK");
  });
  f.B_FiltroClick();
  // VALOR is 30, 10 and 20.5 for codes 1, 2 and 3, so the condition drops just code 2.
  EXPECT_EQ(codigos(f.Q), (std::vector<int>{1, 3}));
  EXPECT_EQ(f.GetCriterioFiltro(), "\"VALOR\" > 15");
  EXPECT_EQ(f.Q.paramByName("MAXIMO").asFloat(), 99);
  // The list's own SQL must come back without the filter wrapped around it, otherwise each filter
  // run would build on the one before.
  EXPECT_EQ(f.GetSQLPrincipal().trimmed(), QString(kLista));

  // a title sort is kept by the next filter; OK without a change does not reopen
  f.OnCliqueTitulo(f.DBGrid1, f.DBGrid1->columnOf("NOME"));
  // The dialog opens with the last condition and the title sort already filled in. The sort shows
  // as NOME, without the quotes that ULTIMO_ORDER_BY_Filtro holds.
  runner.once("F_FiltroGlobal", [](ui::Form& d) {
    EXPECT_EQ(d.findChild<QPlainTextEdit*>("MemoWhere")->toPlainText(), "\"VALOR\" > 15");
    auto* ordem = d.findChild<QListWidget*>("ListFieldOrderSelect");
    ASSERT_EQ(ordem->count(), 1);
    EXPECT_EQ(ordem->item(0)->text(), "NOME");
    click(d, "B_OK");
  });
  f.B_FiltroClick();
  // Both parts apply at once: codes 1 and 3 pass the condition, and BRUNO sorts before CARLA,
  // giving 3, 1.
  EXPECT_EQ(codigos(f.Q), (std::vector<int>{3, 1}));
  const int aberturas = f.aberturas;
  runner.once("F_FiltroGlobal", [](ui::Form& d) { click(d, "B_OK"); });
  f.B_FiltroClick();
  EXPECT_EQ(f.aberturas, aberturas);

  // the hidden run with an extra condition
  f.AplicaFiltro("\"CODIGO\" = 3");
  // No dialog step was queued for this run, and the final list of one row shows the extra
  // condition took effect.
  EXPECT_EQ(codigos(f.Q), (std::vector<int>{3}));
  EXPECT_EQ(f.ULTIMA_CONDICAO_EXTRA, "\"CODIGO\" = 3");
  runner.verify();
  f.close();
}

TEST_F(EntryGrid, CriteriaFilterKeepsItsRows) {
  Lista5 f;
  f.showForm();
  ScriptedModalRunner runner;
  // The step uses filtroAberto() to reach the typed dialog; the pointer is valid while the dialog
  // is open and is null again once B_FiltroClick returns.
  runner.once("F_FiltroGlobal2", [&](ui::Form&) {
    TF_FiltroGlobal2* d = f.filtroAberto();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->Q_Criterio.recordCount(), 0);
    d->Q_Criterio.append();
    d->Q_Criterio.fieldByName("CONECTOR").setAsString("E");
    d->Q_Criterio.fieldByName("CAMPO").setAsString("VALOR");
    d->Q_Criterio.fieldByName("OPERADOR").setAsString("MAIOR");
    d->Q_Criterio.fieldByName("VALOR1").setAsString("15");
    d->Q_Criterio.post();
    click(*d, "B_OK");
  });
  f.B_FiltroClick();
  EXPECT_EQ(f.filtroAberto(), nullptr);
  EXPECT_EQ(codigos(f.MainTable), (std::vector<int>{1, 3}));
  // The dialog is gone by now, so its rows must have been copied into the screen's own
  // Q_Criterio_Filtro2 to be offered again.
  ASSERT_EQ(f.Q_Criterio_Filtro2.recordCount(), 1);
  EXPECT_EQ(f.Q_Criterio_Filtro2.fieldByName("CAMPO").asString(), "VALOR");
  // the next run starts from the kept rows; a cancel keeps them as they were
  runner.once("F_FiltroGlobal2", [&](ui::Form& d) {
    EXPECT_EQ(f.filtroAberto()->Q_Criterio.recordCount(), 1);
    EXPECT_EQ(f.filtroAberto()->Q_Criterio.fieldByName("VALOR1").asString(), "15");
    // The row is removed from the dialog's dataset alone. Since the run is cancelled, the kept row
    // on the screen must survive.
    f.filtroAberto()->Q_Criterio.remove();
    click(d, "B_Cancela");
  });
  f.B_FiltroClick();
  EXPECT_EQ(f.Q_Criterio_Filtro2.recordCount(), 1);
  runner.verify();
  f.close();
}

TEST_F(EntryGrid, RowRefreshReadsTheServerValues) {
  Lista2 f;
  db::UpdateSql upd;
  // This UPDATE names one column and serves as a witness: its text is compared after a successful
  // refresh and after a refused one, so a refresh may not leave it altered.
  upd.modifySql().setText("UPDATE BROWSE_TESTE.ITEM SET NOME = :NOME WHERE CODIGO = :OLD_CODIGO");
  f.Q.setUpdateObject(&upd);
  f.Q.setCachedUpdates(true);
  f.showForm();
  // The refresh works on the current row, so the cursor has to be on code 3 first.
  ASSERT_TRUE(f.Q.locate("CODIGO", db::Value(3.0)));
  // The change is made outside the open dataset, so BRUNA and 99 can reach the grid by way of a
  // new read alone.
  test::superExec("UPDATE browse_teste.item SET nome = 'BRUNA', valor = 99 WHERE codigo = 3");
  f.AtualizaValueFields("CODIGO");
  EXPECT_EQ(f.Q.fieldByName("NOME").asString(), "BRUNA");
  EXPECT_EQ(f.Q.fieldByName("VALOR").asFloat(), 99);
  // With cached updates on, the values read from the server must not count as edits waiting to be
  // sent.
  EXPECT_FALSE(f.Q.updatesPending());
  EXPECT_EQ(upd.modifySql().text(), "UPDATE BROWSE_TESTE.ITEM SET NOME = :NOME WHERE CODIGO = :OLD_CODIGO\n");
  // a key that is not a plain column name never reaches the server
  EXPECT_THROW(f.AtualizaValueFields("CODIGO = 1 OR 1"), std::invalid_argument);
  EXPECT_EQ(upd.modifySql().text(), "UPDATE BROWSE_TESTE.ITEM SET NOME = :NOME WHERE CODIGO = :OLD_CODIGO\n");
  f.close();
}

TEST_F(EntryGrid, ListingOfTheGridInThePreview) {
  QTemporaryDir dir;
  const QString pdf = dir.filePath("lista.pdf");
  Lista5 f;
  f.showForm();
  ScriptedModalRunner runner;
  runner.once("F_Preview", [&](ui::Form& p) {
    auto& preview = static_cast<TF_Preview&>(p);
    // The document is written while the preview is open, because it belongs to the viewer of a
    // dialog that the next click closes.
    preview.ppViewer1->document().writePdf(pdf);
    click(p, "B_Sair");
  });
  f.B_Print->click();
  runner.verify();
  QProcess proc;
  // The test needs the pdftotext program on the path. The final dash sends the text to standard
  // output, where it is read back as UTF-8.
  proc.start("pdftotext", {"-layout", pdf, "-"});
  ASSERT_TRUE(proc.waitForFinished(30000));
  const QString texto = QString::fromUtf8(proc.readAllStandardOutput());
  EXPECT_TRUE(texto.contains("Listagem Itens")) << texto.toStdString();
  // 20.5 is expected as 20,5, so this also covers the decimal comma in the printed column.
  for (const char* s : {"CODIGO", "NOME", "VALOR", "CARLA", "ANA", "BRUNO", "20,5", "Página"})
    EXPECT_TRUE(texto.contains(QString::fromUtf8(s))) << s << "\n" << texto.toStdString();
  EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();

  // the title's first word comes in the user's language
  i18n::Dispatcher::instance().setActiveLanguage(i18n::Spanish);
  QString titulo;
  runner.once("F_Preview", [&](ui::Form& p) {
    // The title is copied inside the step and compared later, after the preview has closed.
    titulo = static_cast<TF_Preview&>(p).ppViewer1->document().title();
    click(p, "B_Sair");
  });
  f.B_Print->click();
  // The language is a setting of the shared dispatcher, so it is put back before the check; tests
  // that follow expect Portuguese texts.
  i18n::Dispatcher::instance().setActiveLanguage(i18n::Portuguese);
  EXPECT_EQ(titulo, "ListadoItens");
  f.close();
}

}  // namespace
