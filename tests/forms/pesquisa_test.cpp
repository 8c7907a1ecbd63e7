// The search dialogs against the server: word search per operator and letter
// case, the one-row choice, title sorts, the returned column, cancel, and the
// caller-prepared and report searches.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <memory>

#include "ClientesServidor.h"
#include "TestDb.h"
#include "forms/U_PesquisaGlobal.h"
#include "forms/U_PesquisaGlobal2.h"
#include "forms/U_PesquisaGlobal5.h"
#include "forms/U_PesquisaGlobal5Report.h"
#include "platform/db/Connection.h"
#include "platform/ui/testing/ScriptedPrompts.h"

using namespace varno;
using namespace varno::forms;
using varno::uitest::click;
using varno::uitest::ScriptedModalRunner;
using varno::uitest::ScriptedPrompts;

namespace {

// Column order matters: result and search columns are passed to Open as numbers counted from 1, so
// 1 is CODIGO, 2 NOME, 3 CIDADE and 4 ATIVO. There is no ORDER BY, so a test that depends on row
// order adds one or passes a sort column.
constexpr const char* kClientes = "SELECT CODIGO, NOME, CIDADE, ATIVO FROM PESQ_TESTE.CLIENTE";

// The expected lists rest on five rows. Code 2 is BRUNO LIMA of SANTOS, 3 is CARLA D'AVILA of SAO
// PAULO, and 4 is "ana maria", stored in small letters. Codes 1, 2 and 4 are active, 3 and 5 are
// not. Changing a row on the server side changes many lists below.
class Pesquisa : public test::ClientesServidor {
 protected:
  // Runs once for the whole suite, so the tests share the same rows and must leave them as they
  // found them. The dialogs, by contrast, are created anew for each test in SetUp.
  static void SetUpTestSuite() { criaClientesEConecta("pesq_teste", "date"); }
  void SetUp() override {
    p5 = std::make_unique<TF_PesquisaGlobal5>();
    p2 = std::make_unique<TF_PesquisaGlobal2>();
  }

  // Chooses by the exact text, so "<" does not pick "<=". A failed ASSERT leaves just this helper:
  // the calling script goes on with the old choice, and the trace names the text that was not
  // found.
  static void escolhe(QComboBox* c, const QString& texto) {
    const int i = c->findText(texto);
    ASSERT_GE(i, 0) << texto.toStdString();
    c->setCurrentIndex(i);
  }
  // Takes the common base class, which holds the three radio buttons. A value other than
  // Minusculas or Identico ends at RadioMaiuscula.
  static QRadioButton* caixa(TF_PesquisaPalavraBase& f, CaixaPesquisa c) {
    return c == CaixaPesquisa::Minusculas ? f.RadioMinuscula
           : c == CaixaPesquisa::Identico ? f.RadioIdentico
                                          : f.RadioMaiuscula;
  }
  std::unique_ptr<TF_PesquisaGlobal5> p5;
  std::unique_ptr<TF_PesquisaGlobal2> p2;
};

// Outer blanks are cut and inner ones stay: "  ab c " becomes "ab c". The percent signs go into
// the bound value and not into the condition, so "Contendo" gives LIKE with the value "%ab c%".
TEST(PredicadoPesquisa, OperatorsBindTheTrimmedWord) {
  struct Case {
    const char* op;
    const char* cond;
    const char* valor;
  } cases[] = {
      {"Contendo", "LIKE :PALAVRA_PESQUISA", "%ab c%"}, {"Iniciado", "LIKE :PALAVRA_PESQUISA", "ab c%"},
      {"Finalizado", "LIKE :PALAVRA_PESQUISA", "%ab c"}, {"=", "= :PALAVRA_PESQUISA", "ab c"},
      {"<", "< :PALAVRA_PESQUISA", "ab c"},              {"<=", "<= :PALAVRA_PESQUISA", "ab c"},
      {">", "> :PALAVRA_PESQUISA", "ab c"},              {">=", ">= :PALAVRA_PESQUISA", "ab c"},
      {"<>", "<> :PALAVRA_PESQUISA", "ab c"},
  };
  for (const auto& c : cases) {
    PredicadoPesquisa p = Predicado(c.op, "  ab c ");
    EXPECT_EQ(p.condicao, c.cond) << c.op;
    EXPECT_EQ(p.valor, c.valor) << c.op;
  }
  // An operator becomes part of the SQL text and cannot be bound like the word, so one that is not
  // known is refused with an exception.
  EXPECT_THROW(Predicado("' OR 1=1 --", "x"), std::invalid_argument);
}

// The column expression and the word must be folded the same way. With Maiusculas the column is
// wrapped in Upper and "ab" is bound as "%AB%"; changing one side alone would make matches
// disappear.
TEST(PredicadoPesquisa, ColumnExpressionByCaseAndType) {
  const ColunaPesquisa nome{"NOME", db::FieldType::String};
  const ColunaPesquisa codigo{"CODIGO", db::FieldType::Float};
  EXPECT_EQ(MontaPesquisaPalavra(nome, CaixaPesquisa::Maiusculas, "Contendo", "ab").linhaWhere,
            "WHERE Upper(\"NOME\") LIKE :PALAVRA_PESQUISA");
  EXPECT_EQ(MontaPesquisaPalavra(nome, CaixaPesquisa::Maiusculas, "Contendo", "ab").valor, "%AB%");
  EXPECT_EQ(MontaPesquisaPalavra(nome, CaixaPesquisa::Minusculas, "=", "AB").linhaWhere,
            "WHERE Lower(\"NOME\") = :PALAVRA_PESQUISA");
  EXPECT_EQ(MontaPesquisaPalavra(nome, CaixaPesquisa::Minusculas, "=", "AB").valor, "ab");
  EXPECT_EQ(MontaPesquisaPalavra(nome, CaixaPesquisa::Identico, "=", "aB").valor, "aB");
  // A number column needs TO_CHAR before its case can be folded, so the comparison is then made on
  // text, where "10" comes before "3".
  EXPECT_EQ(MontaPesquisaPalavra(codigo, CaixaPesquisa::Maiusculas, "=", "1").linhaWhere,
            "WHERE Upper(TO_CHAR(\"CODIGO\")) = :PALAVRA_PESQUISA");
  // With Identico and a plain comparison the column stays bare and is compared as a number. The
  // LIKE operators still need text, so "Iniciado" brings TO_CHAR back.
  EXPECT_EQ(MontaPesquisaPalavra(codigo, CaixaPesquisa::Identico, ">", "1").linhaWhere,
            "WHERE \"CODIGO\" > :PALAVRA_PESQUISA");
  EXPECT_EQ(MontaPesquisaPalavra(codigo, CaixaPesquisa::Identico, "Iniciado", "1").linhaWhere,
            "WHERE TO_CHAR(\"CODIGO\") LIKE :PALAVRA_PESQUISA");
  // A double quote inside a name is doubled, so it cannot end the quoted identifier early.
  EXPECT_EQ(AspasDuplas("A\"B"), "\"A\"\"B\"");
}

// Each operator and letter case of the word search, on NOME unless said.
TEST_F(Pesquisa, WordSearchPerOperatorAndCase) {
  // Some results that are easy to misread: "<" with "b" leaves out BRUNO LIMA, because a longer
  // text sorts after its own beginning, and for the same reason ">" with "carla" includes CARLA
  // D'AVILA. Identico finds nothing for "ANA MARIA" since row 4 is in small letters. The word with
  // OR '1'='1' would bring all five rows if it were read as SQL.
  struct Case {
    const char* coluna;
    const char* op;
    CaixaPesquisa caixa;
    const char* palavra;
    std::vector<int> esperado;
  } cases[] = {
      {"NOME", "Contendo", CaixaPesquisa::Maiusculas, "ana", {1, 4}},
      {"NOME", "Iniciado", CaixaPesquisa::Maiusculas, "ana ", {1, 4}},
      {"NOME", "Finalizado", CaixaPesquisa::Maiusculas, "a", {1, 2, 3, 4}},
      {"NOME", "=", CaixaPesquisa::Maiusculas, "ana maria", {4}},
      {"NOME", "=", CaixaPesquisa::Identico, "ANA MARIA", {}},
      {"NOME", "=", CaixaPesquisa::Identico, "ana maria", {4}},
      {"NOME", "Contendo", CaixaPesquisa::Minusculas, "SOUZA", {1}},
      {"NOME", "Contendo", CaixaPesquisa::Identico, "an", {4}},
      {"NOME", "<", CaixaPesquisa::Maiusculas, "b", {1, 4}},
      {"NOME", "<=", CaixaPesquisa::Maiusculas, "bruno lima", {1, 2, 4}},
      {"NOME", ">", CaixaPesquisa::Maiusculas, "carla", {3, 5}},
      {"NOME", ">=", CaixaPesquisa::Maiusculas, "D", {5}},
      {"NOME", "<>", CaixaPesquisa::Identico, "ana maria", {1, 2, 3, 5}},
      // a quote is part of the bound word, nothing more
      {"NOME", "Contendo", CaixaPesquisa::Maiusculas, "d'avila", {3}},
      {"NOME", "Contendo", CaixaPesquisa::Maiusculas, "x' OR '1'='1", {}},
      // a number column compared as text, or as a number when identical
      {"CODIGO", "=", CaixaPesquisa::Maiusculas, "3", {3}},
      {"CODIGO", ">", CaixaPesquisa::Identico, "3", {4, 5}},
      {"CODIGO", "Iniciado", CaixaPesquisa::Identico, "2", {2}},
      {"CIDADE", "Contendo", CaixaPesquisa::Minusculas, "santos", {2, 4}},
  };
  for (const auto& c : cases) {
    // Puts the column, operator and word of the case into each failure message, as all cases share
    // the same checks.
    SCOPED_TRACE(std::string(c.coluna) + " " + c.op + " '" + c.palavra + "'");
    ScriptedModalRunner runner;
    std::vector<int> achados;
    // The runner lives for one pass of the loop, so the script that captures this case and its
    // result list does not outlast them.
    runner.on("F_PesquisaGlobal2", [&](ui::Form& f) {
      auto& d = static_cast<TF_PesquisaGlobal2&>(f);
      d.Word_Search->setText(c.palavra);
      escolhe(d.ComboBox1, c.coluna);
      escolhe(d.ComboBox2, c.op);
      caixa(d, c.caixa)->setChecked(true);
      click(f, "B_Pesquisa");
      // The codes are copied out while the dialog is still open, because Open hands back just one
      // value, and null after a cancel.
      achados = codigos(d.Query);
      click(f, "B_Cancela");
    });
    // The text already ends in ORDER BY, so each search has to filter a query that carries its own
    // sort. It also makes the expected lists come in code order.
    db::Value r = p2->Open(QString(kClientes) + " ORDER BY CODIGO", 1, 2, 1, pgWordSearch);
    EXPECT_TRUE(r.isNull());
    EXPECT_EQ(achados, c.esperado);
  }
}

TEST_F(Pesquisa, OneRowIsChosenAtOnceByTheNewerDialogOnly) {
  ScriptedModalRunner runner;
  // Starts as true so that the check after Open also fails if the script never ran.
  bool abertoDepois = true;
  runner.once("F_PesquisaGlobal5", [&](ui::Form& f) {
    auto& d = static_cast<TF_PesquisaGlobal5&>(f);
    d.Word_Search->setText("bruno");
    click(f, "B_Localiza");
    abertoDepois = f.isVisible();
  });
  // The first number is the result column: 3 is CIDADE, hence "SANTOS" for the row found by the
  // name "bruno". The search column, 2, is NOME.
  db::Value r = p5->Open(kClientes, 3, 2, 1, pgWordSearch, "");
  EXPECT_FALSE(abertoDepois);
  EXPECT_EQ(r.asString(), "SANTOS");
  EXPECT_FALSE(p5->Query.active());

  // two rows: the first is current and the dialog stays
  runner.once("F_PesquisaGlobal5", [&](ui::Form& f) {
    auto& d = static_cast<TF_PesquisaGlobal5&>(f);
    d.Word_Search->setText("santos");
    escolhe(d.ComboBox1, "CIDADE");
    d.RadioMinuscula->setChecked(true);
    click(f, "B_Localiza");
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(d.Query.recordCount(), 2);
    // CIDADE matches codes 2 and 4, and the sort by CODIGO puts 4 last. Moving there before B_OK
    // shows that the current row is returned and not the first one.
    d.Query.last();
    click(f, "B_OK");
  });
  EXPECT_EQ(p5->Open(kClientes, 2, 2, 1, pgWordSearch, "CODIGO").asString(), "ana maria");

  // TF_PesquisaGlobal2 shows the one row and waits
  runner.once("F_PesquisaGlobal2", [&](ui::Form& f) {
    auto& d = static_cast<TF_PesquisaGlobal2&>(f);
    d.Word_Search->setText("bruno");
    // The operator is chosen by hand because the whole name is BRUNO LIMA; "=" with "bruno" would
    // find nothing.
    escolhe(d.ComboBox2, "Contendo");
    click(f, "B_Pesquisa");
    EXPECT_TRUE(f.isVisible());
    click(f, "B_OK");
  });
  EXPECT_EQ(p2->Open(kClientes, 1, 2, 1, pgWordSearch).asInteger(), 2);
  runner.verify();
}

TEST_F(Pesquisa, OpenPreparesColumnsOperatorsAndKeys) {
  ScriptedModalRunner runner;
  runner.once("F_PesquisaGlobal5", [&](ui::Form& f) {
    auto& d = static_cast<TF_PesquisaGlobal5&>(f);
    // ROWID is neither a column of the grid nor a search column
    QStringList colunas;
    for (int i = 0; i < d.ComboBox1->count(); ++i) colunas << d.ComboBox1->itemText(i);
    EXPECT_EQ(colunas, QStringList({"CODIGO", "NOME", "CIDADE", "ATIVO"}));
    EXPECT_EQ(d.ComboBox1->currentText(), "NOME");  // entry 3 counted with ROWID
    EXPECT_EQ(d.ComboBox2->currentText(), "Contendo");
    EXPECT_FALSE(d.Query.fieldByName("ROWID").visible());
    // The search button is disabled while the word is empty and becomes enabled as soon as a text
    // is set.
    EXPECT_FALSE(d.B_Localiza->isEnabled());
    EXPECT_EQ(codigos(d.Query), std::vector<int>({1, 2, 3, 4, 5}));
    // Enter in the word searches; Esc cancels
    d.Word_Search->setFocus();
    d.Word_Search->setText("a");
    EXPECT_TRUE(d.B_Localiza->isEnabled());
    escolhe(d.ComboBox2, "Iniciado");
    QTest::keyClick(d.Word_Search, Qt::Key_Return);
    EXPECT_EQ(codigos(d.Query), std::vector<int>({1, 4}));
    // The focus moves to the grid first, so Esc is tried from there and not from the word field,
    // where Enter was tried.
    d.DBGrid1->view()->setFocus();
    QTest::keyClick(d.DBGrid1->view(), Qt::Key_Escape);
  });
  db::Value r = p5->Open("SELECT ROWID, CODIGO, NOME, CIDADE, ATIVO FROM PESQ_TESTE.CLIENTE ORDER BY CODIGO", 2, 3,
                         3, pgWordSearch, "");
  EXPECT_TRUE(r.isNull());
  runner.verify();
  // a sort column that the query does not have: the caller gets the server's error
  EXPECT_THROW(p5->Open(kClientes, 1, 2, 1, pgWordSearch, " CODIGO DESC "), std::exception);
  // The query must be closed after a failed Open too, so that the same dialog can be opened again.
  EXPECT_FALSE(p5->Query.active());
}

TEST_F(Pesquisa, SortColumnAndTitleClickKeepTheSearch) {
  ScriptedModalRunner runner;
  runner.once("F_PesquisaGlobal5", [&](ui::Form& f) {
    auto& d = static_cast<TF_PesquisaGlobal5&>(f);
    // In byte order capitals come before small letters, so "ana maria" sorts behind the other four
    // and code 4 is last.
    EXPECT_EQ(codigos(d.Query), std::vector<int>({1, 2, 3, 5, 4}));  // NOME, in byte order
    d.Word_Search->setText("s");
    // The word "s" at the start of CIDADE matches SANTOS (2 and 4) and SAO PAULO (3). These three
    // rows must survive the title clicks that follow.
    escolhe(d.ComboBox1, "CIDADE");
    escolhe(d.ComboBox2, "Iniciado");
    click(f, "B_Localiza");
    const int col = d.DBGrid1->columnOf("CODIGO");
    ASSERT_GE(col, 0);
    d.DBGrid1TitleClick(col);
    EXPECT_EQ(codigos(d.Query), std::vector<int>({2, 3, 4}));
    const auto& linhas = d.Query.sql().lines();
    // The sort takes the last two lines of the statement, a marker comment and the ORDER BY. The
    // size is checked first because size() is unsigned and size() - 2 would wrap round on a
    // shorter list.
    ASSERT_GE(linhas.size(), 2u);
    EXPECT_EQ(linhas[linhas.size() - 2], "/* Clausula ORDER BY */");
    EXPECT_EQ(linhas.back(), "ORDER BY \"CODIGO\"");
    // a second click on the same title sorts ascending again
    d.DBGrid1TitleClick(d.DBGrid1->columnOf("NOME"));
    d.DBGrid1TitleClick(d.DBGrid1->columnOf("NOME"));
    EXPECT_EQ(codigos(d.Query), std::vector<int>({2, 3, 4}));
    // By name the rows are BRUNO, CARLA and ana, which is 2, 3, 4 again, the same as by code. The
    // list alone could not tell the two sorts apart, so the SQL line is checked as well.
    EXPECT_EQ(d.Query.sql().lines().back(), "ORDER BY \"NOME\"");
    // One step from the first row, 2, leads to 3, the code that Open returns below.
    d.Query.next();
    click(f, "B_OK");
  });
  EXPECT_EQ(p5->Open(kClientes, 1, 2, 1, pgWordSearch, "NOME").asInteger(), 3);
  runner.verify();
}

TEST_F(Pesquisa, CancelAndSingleStyle) {
  ScriptedModalRunner runner;
  runner.once("F_PesquisaGlobal5", [&](ui::Form& f) { click(f, "B_Cancela"); });
  EXPECT_TRUE(p5->Open(kClientes, 1, 2, 1, pgWordSearch, "").isNull());

  // pgSingle is a plain choice from a list: the word panel and the search button are hidden, and
  // the menu entry for searching is disabled too.
  runner.once("F_PesquisaGlobal5", [&](ui::Form& f) {
    auto& d = static_cast<TF_PesquisaGlobal5&>(f);
    EXPECT_FALSE(d.Panel1->isVisibleTo(&f));
    EXPECT_FALSE(d.B_Localiza->isVisibleTo(&f));
    EXPECT_FALSE(d.Pesquisar1->isEnabled());
    // With ORDER BY CODIGO the second record is code 2, so Enter in the grid must return BRUNO
    // LIMA.
    d.Query.setRecNo(2);
    // Enter in the grid confirms
    d.DBGrid1->view()->setFocus();
    QTest::keyClick(d.DBGrid1->view(), Qt::Key_Return);
  });
  EXPECT_EQ(p5->Open(QString(kClientes) + " ORDER BY CODIGO", 2, 2, 1, pgSingle, "").asString(), "BRUNO LIMA");

  // a result column the query does not have: a clear error, and the query is closed
  runner.once("F_PesquisaGlobal5", [&](ui::Form& f) { click(f, "B_OK"); });
  // Caught by hand because the message is checked as well as the type. The column number is tested
  // against the query when the choice is confirmed, so the error leaves Open after B_OK.
  try {
    p5->Open(kClientes, 9, 2, 1, pgSingle, "");
    ADD_FAILURE() << "no error";
  } catch (const std::out_of_range& e) {
    EXPECT_STREQ(e.what(), "Campo de resultado inválido: 9 (a pesquisa tem 4 colunas)");
  }
  EXPECT_FALSE(p5->Query.active());

  runner.once("F_PesquisaGlobal2", [&](ui::Form& f) {
    auto& d = static_cast<TF_PesquisaGlobal2&>(f);
    d.DBGrid1->view()->setFocus();
    // Esc in the grid must cancel the older dialog in the same way as the newer one.
    QTest::keyClick(d.DBGrid1->view(), Qt::Key_Escape);
  });
  EXPECT_TRUE(p2->Open(kClientes, 1, 2, 1, pgSingle).isNull());
  runner.verify();
}

TEST_F(Pesquisa, BoundCallerParametersAndRefusedColumn) {
  ScriptedModalRunner runner;
  ScriptedPrompts prompts;
  runner.once("F_PesquisaGlobal5", [&](ui::Form& f) {
    auto& d = static_cast<TF_PesquisaGlobal5&>(f);
    // Before any search the caller's own condition is already in force: SANTOS gives codes 2 and
    // 4.
    EXPECT_EQ(codigos(d.Query), std::vector<int>({2, 4}));
    // a column name that is not one of the query's never reaches the SQL
    d.ComboBox1->addItem("NOME\") IS NOT NULL OR (\"NOME");
    d.ComboBox1->setCurrentIndex(d.ComboBox1->count() - 1);
    d.Word_Search->setText("x");
    // The expected message is registered before the click, because the click itself brings it up.
    prompts.expectContaining("Campo de pesquisa inválido", ui::mrOk, ui::MsgKind::Error);
    click(f, "B_Localiza");
    // A refused search leaves the rows as they were, so B_OK still returns the first of them, code
    // 2.
    EXPECT_EQ(codigos(d.Query), std::vector<int>({2, 4}));
    click(f, "B_OK");
  });
  // The query brings its own WHERE, parameter and ORDER BY. The value for :CIDADE is passed
  // separately and bound, not written into the text.
  db::Value r = p5->Open("SELECT CODIGO, NOME FROM PESQ_TESTE.CLIENTE WHERE UPPER(CIDADE) = :CIDADE ORDER BY CODIGO",
                         1, 2, 3, pgWordSearch, "", {{"CIDADE", db::Value("SANTOS")}});
  EXPECT_EQ(r.asInteger(), 2);
  prompts.verify();
  runner.verify();
}

// ---- TF_PesquisaGlobal: the caller's own query ----

TEST_F(Pesquisa, CallerPreparedSearchReturnsTheRow) {
  TF_PesquisaGlobal p;
  // In this dialog the caller writes the whole statement and marks the place of the word with the
  // parameter :WordSearch, which the dialog fills. Query, ResultField and WordSearch are set
  // before Open.
  p.Query.sql() = "SELECT CODIGO, NOME, CIDADE FROM PESQ_TESTE.CLIENTE WHERE UPPER(NOME) LIKE :WordSearch ORDER BY CODIGO";
  p.ResultField = 2;
  p.WordSearch = true;
  ScriptedModalRunner runner;
  runner.once("F_PesquisaGlobal", [&](ui::Form& f) {
    auto& d = static_cast<TF_PesquisaGlobal&>(f);
    EXPECT_TRUE(d.Panel1->isVisibleTo(&f));
    // In SQL a LIKE against null is not true for any row, so the list starts empty until a word is
    // searched.
    EXPECT_EQ(d.Query.recordCount(), 0);  // the empty word binds null
    // RadioButton1 searches anywhere in the name, RadioButton2 at its start and RadioButton3 at
    // its end. The statement compares with UPPER(NOME), so small letters find rows only because
    // the word is put into capitals first. The last case leaves code 3 as the current row, which
    // B_OK then returns.
    struct Case {
      QRadioButton* modo;
      const char* palavra;
      std::vector<int> esperado;
    } cases[] = {{d.RadioButton1, " ana ", {1, 4}},
                 {d.RadioButton2, "c", {3}},
                 {d.RadioButton3, "santos", {5}},
                 {d.RadioButton1, "'", {3}}};
    for (const auto& c : cases) {
      c.modo->setChecked(true);
      d.Word_Search->setText(c.palavra);
      click(f, "B_Pesquisa");
      EXPECT_EQ(codigos(d.Query), c.esperado) << c.palavra;
    }
    click(f, "B_OK");
  });
  EXPECT_EQ(p.Open().asString(), "CARLA D'AVILA");
  // Other columns of the chosen row can be read after Open, not just ResultField. They are counted
  // from 1, and a number past the three columns gives null.
  EXPECT_EQ(p.GetResults(1).asInteger(), 3);
  EXPECT_EQ(p.GetResults(3).asString(), "SAO PAULO");
  EXPECT_TRUE(p.GetResults(4).isNull());
  EXPECT_FALSE(p.Query.active());

  runner.once("F_PesquisaGlobal", [&](ui::Form& f) { click(f, "B_Cancela"); });
  EXPECT_TRUE(p.Open().isNull());
  // A cancel also clears the row kept from the previous call; otherwise the caller would read code
  // 3 again.
  EXPECT_TRUE(p.GetResults(1).isNull());
  runner.verify();
}

// Works on plain text, without a database. The old ORDER BY is dropped, "where" is written back in
// small letters, and the new sort ends with a comment that repeats its direction. Sorting by A
// twice gives ASC and then DESC, and a third time ASC again.
TEST(OrdenaSQL, TextRewriteTogglesTheDirection) {
  const std::string base = "SELECT A, B FROM T WHERE A = :X\nORDER BY B\n";
  const std::string um = OrdenaSQLTexto(base, "A");
  EXPECT_EQ(um, "SELECT A, B FROM T  where A = :X order by \"A\" ASC /* ORDER ASC */");
  // each pass keeps the blank before "where" and adds one
  const std::string dois = OrdenaSQLTexto(um, "A");
  EXPECT_EQ(dois, "SELECT A, B FROM T   where A = :X order by \"A\" DESC /* ORDER DESC */");
  EXPECT_EQ(OrdenaSQLTexto(dois, "A"), "SELECT A, B FROM T    where A = :X order by \"A\" ASC /* ORDER ASC */");
  // A statement without "where" just gets the sort appended.
  EXPECT_EQ(OrdenaSQLTexto("SELECT A FROM T", "A"), "SELECT A FROM T order by \"A\" ASC /* ORDER ASC */");
  // a sort written without direction is dropped by a click on its column
  EXPECT_EQ(OrdenaSQLTexto("SELECT A FROM T order by \"A\"", "A"), "SELECT A FROM T ");
}

TEST_F(Pesquisa, TitleClickOfTheCallerPreparedSearch) {
  TF_PesquisaGlobal p;
  // WordSearch keeps its default here, so the word panel stays hidden. The value of :ATIVO is set
  // before Open and has to survive each rewrite of the SQL: all the lists below hold active rows.
  p.Query.sql() = "SELECT CODIGO, NOME FROM PESQ_TESTE.CLIENTE WHERE ATIVO = :ATIVO";
  p.Query.paramByName("ATIVO").setAsFloat(1);
  p.ResultField = 1;
  ScriptedModalRunner runner;
  ScriptedPrompts prompts;
  runner.once("F_PesquisaGlobal", [&](ui::Form& f) {
    auto& d = static_cast<TF_PesquisaGlobal&>(f);
    EXPECT_FALSE(d.Panel1->isVisibleTo(&f));
    const int nome = d.DBGrid1->columnOf("NOME");
    d.DBGrid1TitleClick(nome);
    EXPECT_EQ(codigos(d.Query), std::vector<int>({1, 2, 4}));
    d.DBGrid1TitleClick(nome);
    // The second click on NOME reverses the order to 4, 2, 1. A click on another column afterwards
    // starts ascending again.
    EXPECT_EQ(codigos(d.Query), std::vector<int>({4, 2, 1}));
    EXPECT_NE(d.Query.sql().text().find("DESC /* ORDER DESC */"), std::string::npos);
    d.DBGrid1TitleClick(d.DBGrid1->columnOf("CODIGO"));
    EXPECT_EQ(codigos(d.Query), std::vector<int>({1, 2, 4}));
    click(f, "B_OK");
  });
  EXPECT_EQ(p.Open().asInteger(), 1);

  // "where" inside a longer word splits the text wrongly: the database refuses the
  // sort, the old text comes back and the rows stay
  p.Query.sql() = "SELECT CODIGO, NOME, 1 SOMEWHERE_X FROM PESQ_TESTE.CLIENTE WHERE ATIVO = :ATIVO ORDER BY CODIGO";
  p.Query.paramByName("ATIVO").setAsFloat(0);
  runner.once("F_PesquisaGlobal", [&](ui::Form& f) {
    auto& d = static_cast<TF_PesquisaGlobal&>(f);
    // Kept so that the whole statement can be compared after the failed sort, not just the rows.
    const std::string antes = d.Query.sql().text();
    prompts.expect("Erro no filtro!", ui::mrOk, ui::MsgKind::Error);
    ui::guard([&] { d.DBGrid1TitleClick(d.DBGrid1->columnOf("NOME")); });  // as the grid runs it
    EXPECT_EQ(d.Query.sql().text(), antes);
    // The inactive rows, still in the order of the caller's own ORDER BY.
    EXPECT_EQ(codigos(d.Query), std::vector<int>({3, 5}));
    click(f, "B_Cancela");
  });
  EXPECT_TRUE(p.Open().isNull());
  prompts.verify();
  runner.verify();
}

// ---- TF_PesquisaGlobal5Report ----

TEST_F(Pesquisa, ReportSearchWithActiveFlagAndMultipleSelection) {
  TF_PesquisaGlobal5Report r;
  ScriptedModalRunner runner;
  ScriptedPrompts prompts;
  // The constant 0 named SEL gives each row a mark that the grid shows as a check box. Having the
  // column ATIVO is what brings up the panel for active and inactive rows.
  r.parametrosPesquisa.Sql = "SELECT 0 SEL, CODIGO, NOME, ATIVO FROM PESQ_TESTE.CLIENTE ORDER BY CODIGO";
  r.parametrosPesquisa.utilizaMultiplasSelecao = true;
  runner.once("F_PesquisaGlobal5Report", [&](ui::Form& f) {
    auto& d = static_cast<TF_PesquisaGlobal5Report&>(f);
    EXPECT_TRUE(d.pnlAtivo->isVisibleTo(&f));
    EXPECT_TRUE(d.pnlMultiplasSelecao->isVisibleTo(&f));
    QStringList colunas;
    for (int i = 0; i < d.ComboBox1->count(); ++i) colunas << d.ComboBox1->itemText(i);
    // SEL and ATIVO are service columns and are not offered for the word search.
    EXPECT_EQ(colunas, QStringList({"CODIGO", "NOME"}));
    EXPECT_EQ(d.ComboBox1->currentText(), "NOME");
    EXPECT_EQ(d.ComboBox2->currentText(), "Contendo");
    EXPECT_EQ(codigos(d.Query), std::vector<int>({1, 2, 4}));  // only the active ones at once
    EXPECT_TRUE(d.cxGrid1->column(0).checkBox);
    // neither situation: refused
    prompts.expect("Informe uma das situações, \"Ativo\" ou \"Inativo\" !");
    // This takes away the only tick, so the message appears and the rows stay. The tick itself
    // remains off: the click on chkInativos that follows shows the inactive rows alone, and a
    // further click on chkAtivos brings all five.
    d.chkAtivos->click();
    EXPECT_EQ(codigos(d.Query), std::vector<int>({1, 2, 4}));
    d.chkInativos->click();
    EXPECT_EQ(codigos(d.Query), std::vector<int>({3, 5}));
    d.chkAtivos->click();
    EXPECT_EQ(codigos(d.Query), std::vector<int>({1, 2, 3, 4, 5}));
    // Marking all rows must leave the user on the row where he was, so the position is set first
    // and checked after.
    d.Query.setRecNo(2);
    d.b_SelecionarTodos->click();
    EXPECT_EQ(d.Query.recNo(), 2);
    d.b_InverterSelecao->click();  // none
    // All five rows are listed in code order, so record 4 is code 4. With that one marked,
    // inverting marks 1, 2, 3 and 5; taking the mark off record 2 by hand leaves 1, 3 and 5, the
    // list expected from Open.
    d.Query.setRecNo(4);
    d.Query.edit();
    d.Query.fieldByName("SEL").setAsFloat(1);
    d.Query.post();
    d.Query.setRecNo(1);
    d.b_InverterSelecao->click();  // all but row 4
    d.Query.setRecNo(2);
    d.Query.edit();
    d.Query.fieldByName("SEL").setAsFloat(0);
    d.Query.post();
    click(f, "B_OK");
  });
  std::optional<QStringList> l = r.Open();
  // The optional is empty after a cancel, so it is asserted before the list is read.
  ASSERT_TRUE(l.has_value());
  // ResultField was left at its default of 1, and the list holds the values of CODIGO although SEL
  // comes first in the query.
  EXPECT_EQ(*l, QStringList({"1", "3", "5"}));
  // parameters back at their defaults; nothing was written
  EXPECT_TRUE(r.parametrosPesquisa.Sql.isEmpty());
  EXPECT_FALSE(r.parametrosPesquisa.utilizaMultiplasSelecao);
  EXPECT_EQ(db::scalar("SELECT COUNT(*) FROM PESQ_TESTE.CLIENTE").asInteger(), 5);
  prompts.verify();
  runner.verify();
}

TEST_F(Pesquisa, ReportSearchSingleRowCancelAndFlagThatIsNoColumn) {
  TF_PesquisaGlobal5Report r;
  ScriptedModalRunner runner;
  // "INATIVO" in the text, but no such column: no active filter, the search works
  r.parametrosPesquisa.Sql = "SELECT CODIGO, NOME FROM PESQ_TESTE.CLIENTE WHERE NOME <> 'INATIVO' ORDER BY CODIGO";
  runner.once("F_PesquisaGlobal5Report", [&](ui::Form& f) {
    auto& d = static_cast<TF_PesquisaGlobal5Report&>(f);
    EXPECT_FALSE(d.pnlAtivo->isVisibleTo(&f));
    EXPECT_FALSE(d.pnlMultiplasSelecao->isVisibleTo(&f));
    EXPECT_EQ(d.Query.recordCount(), 5);
    // "lima" is found in BRUNO LIMA alone, so the dialog closes by itself and no B_OK is needed.
    d.Word_Search->setText("lima");
    click(f, "B_Localiza");  // one row: chosen at once
  });
  std::optional<QStringList> l = r.Open();
  ASSERT_TRUE(l.has_value());
  EXPECT_EQ(*l, QStringList({"2"}));

  // the dialog keeps the last word and searches it at once when shown: one row is
  // chosen without the user
  r.parametrosPesquisa.Sql = "SELECT CODIGO, NOME FROM PESQ_TESTE.CLIENTE";
  r.parametrosPesquisa.ResultField = 2;
  // No script is registered for this call: the word "lima" is still in the dialog and picks the
  // row by itself. ResultField 2 now returns the name instead of the code.
  l = r.Open();
  ASSERT_TRUE(l.has_value());
  EXPECT_EQ(*l, QStringList({"BRUNO LIMA"}));

  // The kept word must be cleared first; otherwise the one row would be chosen before B_Cancela
  // could be clicked.
  r.Word_Search->clear();
  r.parametrosPesquisa.Sql = "SELECT CODIGO, NOME FROM PESQ_TESTE.CLIENTE";
  r.parametrosPesquisa.ResultField = 2;
  runner.once("F_PesquisaGlobal5Report", [&](ui::Form& f) { click(f, "B_Cancela"); });
  EXPECT_FALSE(r.Open().has_value());
  // The parameters return to their defaults after a cancel too.
  EXPECT_EQ(r.parametrosPesquisa.ResultField, 1);

  // a double click marks the row and confirms
  r.parametrosPesquisa.Sql = "SELECT 0 SEL, CODIGO, NOME FROM PESQ_TESTE.CLIENTE WHERE CODIGO > 3 ORDER BY CODIGO";
  r.parametrosPesquisa.utilizaMultiplasSelecao = true;
  runner.once("F_PesquisaGlobal5Report", [&](ui::Form& f) {
    auto& d = static_cast<TF_PesquisaGlobal5Report&>(f);
    // The query holds codes 4 and 5, so record 2 is code 5. No row was marked before the double
    // click, so the result holds that code alone.
    d.Query.setRecNo(2);
    emit d.cxGrid1->cellDoubleClicked(1, 1);
  });
  l = r.Open();
  ASSERT_TRUE(l.has_value());
  EXPECT_EQ(*l, QStringList({"5"}));
  runner.verify();
}

}  // namespace
