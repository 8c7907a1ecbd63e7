// The filter dialogs against the server: the condition buttons and their literals,
// OK with the extra condition and the sort, the hidden run, a condition with a
// second statement, and the criteria rows with their bound values.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>

#include "ClientesServidor.h"
#include "TestDb.h"
#include "forms/U_FiltroGlobal.h"
#include "forms/U_FiltroGlobal2.h"
#include "platform/db/Connection.h"
#include "platform/ui/DbControls.h"
#include "platform/ui/testing/ScriptedPrompts.h"

using namespace varno;
using namespace varno::forms;
using varno::uitest::click;
using varno::uitest::ScriptedModalRunner;
using varno::uitest::ScriptedPrompts;

namespace {

// Two filter dialogs are run against a table of five clients. The first takes a typed condition
// and returns new SQL text, which the tests then execute; the second takes rows of criteria and
// rewrites the query it is given. A dialog test queues a step, calls Filtro, lets the step fill in
// and close the dialog, and then compares the codes that come back. Error boxes and typed answers
// are queued in the same way. Input that is refused must leave both the list's SQL and the table
// as they were. The routines that build literals, sort clauses and criteria are also called
// directly, without a dialog.
constexpr const char* kLista = "SELECT CODIGO, NOME, CIDADE, ATIVO, DATA FROM FILTRO_TESTE.CLIENTE";

class Filtro : public test::ClientesServidor {
 protected:
  // The clients are created once for the whole suite and later tests count on exactly five of
  // them, so a test here must not change the table.
  static void SetUpTestSuite() { criaClientesEConecta("filtro_teste", "oracle.date"); }
  // Runs finished SQL in a query of its own and binds nothing, so it suits text without
  // parameters. If the open fails, the exception goes to the caller.
  static std::vector<int> codigosDe(const QString& sql) {
    db::Query q;
    q.sql() = sql.toStdString();
    q.open();
    return codigos(q);
  }
  static int64_t total() { return db::scalar("SELECT COUNT(*) FROM FILTRO_TESTE.CLIENTE").asInteger(); }
  // An exact match is required, so that CODIGO cannot pick an item such as "CODIGO desc". The
  // assertion leaves just this helper, not the calling test.
  static void seleciona(QListWidget* l, const QString& texto) {
    auto itens = l->findItems(texto, Qt::MatchExactly);
    ASSERT_EQ(itens.size(), 1) << texto.toStdString();
    l->setCurrentItem(itens.first());
  }
};

// ---- TF_FiltroGlobal ----

TEST(LiteralFiltro, ByColumnType) {
  // Quotes in a string are doubled, so the whole input stays one literal. Dates are padded to two
  // digits and must exist, which rules out 31/02. In numbers the point groups thousands and the
  // comma marks decimals: 1.234,5 becomes 1234.5. Text left over after a number makes the input
  // fail instead of being cut off.
  struct Case {
    db::FieldType tipo;
    const char* valor;
    bool ok;
    const char* literal;
  } cases[] = {
      {db::FieldType::String, "D'AVILA", true, "'D''AVILA'"},
      {db::FieldType::String, "x' OR '1'='1", true, "'x'' OR ''1''=''1'"},
      {db::FieldType::DateTime, "1/2/2024", true, "TO_DATE('01/02/2024', 'DD-MM-YYYY')"},
      {db::FieldType::DateTime, "31/02/2024", false, ""},
      {db::FieldType::Float, "1.234,5", true, "1234.5"},
      {db::FieldType::Float, " 3 ", true, "3"},
      {db::FieldType::Float, "3 OR 1=1", false, ""},
      {db::FieldType::Float, "3); DELETE FROM X; --", false, ""},
  };
  for (const auto& c : cases) {
    QString lit, erro;
    EXPECT_EQ(LiteralFiltro(c.tipo, c.valor, lit, erro), c.ok) << c.valor;
    // The literal is compared for accepted values alone; for refused input the return value is
    // what counts.
    if (c.ok) { EXPECT_EQ(lit, c.literal) << c.valor; }
  }
  QString lit, erro;
  LiteralFiltro(db::FieldType::DateTime, "amanhã", lit, erro);
  EXPECT_EQ(erro, "Data Inválida!\nEstilo válido : DD/MM/AAAA");
}

// A name must match one of the given columns before it enters the clause. With desc, the quotes go
// around the name and not the direction: CODIGO desc becomes "CODIGO" desc. An item that is
// already quoted is matched without its quotes. A bare 1 is refused too, although SQL would take
// it as a column position.
TEST(ClausulaOrdemFiltro, QuotesBeforeDescAndRefusesOtherNames) {
  const QStringList campos{"CODIGO", "NOME", "VALOR TOTAL"};
  EXPECT_EQ(ClausulaOrdemFiltro({"CODIGO desc", "NOME"}, campos), "\"CODIGO\" desc,NOME");
  EXPECT_EQ(ClausulaOrdemFiltro({"\"NOME\"", "VALOR TOTAL desc"}, campos), "NOME,\"VALOR TOTAL\" desc");
  EXPECT_EQ(ClausulaOrdemFiltro({}, campos), "");
  EXPECT_THROW(ClausulaOrdemFiltro({"NOME; DELETE FROM T"}, campos), std::runtime_error);
  EXPECT_THROW(ClausulaOrdemFiltro({"1"}, campos), std::runtime_error);
}

TEST_F(Filtro, ConditionButtonsWriteLiterals) {
  db::Query lista;
  lista.sql() = kLista;
  lista.open();
  TF_FiltroGlobal f;
  f.SQL_MAINTABLE = kLista;
  ScriptedModalRunner runner;
  ScriptedPrompts prompts;
  // This step is stored now and runs inside f.Filtro further down, after MemoWhere has been given
  // its starting text.
  runner.once("F_FiltroGlobal", [&](ui::Form& form) {
    // buttons without a column
    prompts.expect("Selecione um campo disponível!", ui::mrOk, ui::MsgKind::Error);
    click(form, "B_Igual");
    prompts.expect("Nenhum campo foi selecionado !", ui::mrOk, ui::MsgKind::Error);
    click(form, "B_Contendo");
    // Both refused clicks must leave the starting condition untouched.
    EXPECT_EQ(f.MemoWhere->toPlainText(), "\"ATIVO\" = 1");

    struct Case {
      const char* botao;
      const char* campo;
      // An answer of nullopt is a cancelled input box and an empty string is an empty answer; the
      // cases expect neither to add anything to the memo.
      std::vector<std::optional<QString>> respostas;
      const char* erro;      // expected error box, or nullptr
      const char* anexado;   // what the memo gains
    } cases[] = {
        {"B_Igual", "NOME", {"CARLA D'AVILA"}, nullptr, " \"NOME\" = 'CARLA D''AVILA'"},
        {"B_Diferente", "CIDADE", {"SANTOS"}, nullptr, " \"CIDADE\" <> 'SANTOS'"},
        {"B_Maior", "CODIGO", {"3"}, nullptr, " \"CODIGO\" > 3"},
        {"B_MenorIgual", "CODIGO", {"2,5"}, nullptr, " \"CODIGO\" <= 2.5"},
        {"B_Menor", "CODIGO", {"3 OR 1=1"}, "Número Inválido!", ""},
        {"B_MaiorIgual", "DATA", {"31/02/2024"}, "Data Inválida!\nEstilo válido : DD/MM/AAAA", ""},
        {"B_Igual", "NOME", {std::nullopt}, nullptr, ""},
        {"B_Igual", "NOME", {""}, nullptr, ""},
        {"B_IniciadoPor", "NOME", {" ana "}, nullptr, " \"NOME\" like 'ana%'"},
        {"B_Contendo", "NOME", {"D'A"}, nullptr, " \"NOME\" like '%D''A%'"},
        {"B_FinalizadoPor", "NOME", {"SANTOS"}, nullptr, " \"NOME\" like '%SANTOS'"},
        {"B_Periodo", "DATA", {"01/02/2024", "29/02/2024"}, nullptr,
         " \"DATA\" BETWEEN TO_DATE('01/02/2024', 'DD-MM-YYYY') AND TO_DATE('29/02/2024', 'DD-MM-YYYY')"},
        {"B_E", nullptr, {}, nullptr, " AND "},
        {"B_Ou", nullptr, {}, nullptr, " OR "},
        {"B_AbreParenteses", nullptr, {}, nullptr, " ( "},
        {"B_FechaParenteses", nullptr, {}, nullptr, " ) "},
    };
    for (const auto& c : cases) {
      // Clearing the memo first makes the comparison show just the piece this button adds.
      f.MemoWhere->clear();
      // Connectors and parentheses need no column, so their cases carry a null campo and keep the
      // earlier selection.
      if (c.campo) seleciona(f.ListFieldWhere, c.campo);
      // Answers are queued before the click because the input boxes open inside it. B_Periodo uses
      // two, the start and the end of the range.
      for (const auto& r : c.respostas) prompts.expectInput("", r);
      if (c.erro) prompts.expect(c.erro, ui::mrOk, ui::MsgKind::Error);
      click(form, c.botao);
      EXPECT_EQ(f.MemoWhere->toPlainText(), c.anexado) << c.botao;
      // A leftover answer would mean the button asked fewer questions than expected, and it would
      // also be handed to the next case.
      EXPECT_EQ(prompts.pending(), 0u) << c.botao;
    }
    // Limpar and Restaurar
    f.MemoWhere->setPlainText("\"CODIGO\" = 1");
    click(form, "SpeedButton1");
    EXPECT_EQ(f.MemoWhere->toPlainText(), "");
    // SpeedButton1 empties the memo, while SpeedButton2 brings back the text it held when the
    // dialog opened, not the last one typed.
    click(form, "SpeedButton2");
    EXPECT_EQ(f.MemoWhere->toPlainText(), "\"ATIVO\" = 1");
    click(form, "B_Cancela");
  });
  f.MemoWhere->setPlainText("\"ATIVO\" = 1");
  const QString r = f.Filtro(lista, false);
  // The flag false shows the dialog. On cancel the return value is the list's current SQL, so a
  // caller can use the result without asking how the dialog ended.
  EXPECT_EQ(r, QString::fromStdString(lista.sql().text()));  // cancel: no change
  prompts.verify();
  runner.verify();
}

TEST_F(Filtro, OkBuildsTheListWithExtraConditionAndSort) {
  db::Query lista;
  lista.sql() = std::string(kLista) + " WHERE CODIGO < :LIMITE";
  lista.paramByName("LIMITE").setAsFloat(5);
  lista.open();
  TF_FiltroGlobal f;
  f.SQL_MAINTABLE = QString::fromStdString(lista.sql().text());
  f.CONDICAO_EXTRA = "\"ATIVO\" = 1";
  // A caller hands over the previous condition and sort by filling the dialog's controls before
  // Filtro runs.
  f.MemoWhere->setPlainText("\"CIDADE\" <> 'CAMPINAS'");
  f.ListFieldOrderSelect->addItem("\"NOME\"");  // as a title click left it
  ScriptedModalRunner runner;
  runner.once("F_FiltroGlobal", [&](ui::Form& form) {
    // the chosen sort column is not offered again
    EXPECT_TRUE(f.ListFieldOrder->findItems("NOME", Qt::MatchExactly).isEmpty());
    EXPECT_EQ(f.ListFieldWhere->count(), 5);
    f.PageControl1->setCurrentIndex(1);
    // The box is read when a column is added: the direction becomes part of the item text, so
    // clearing it later affects NOME and leaves "CODIGO desc" alone.
    f.ckDesc->setChecked(true);
    seleciona(f.ListFieldOrder, "CODIGO");
    click(form, "B_adiciona");
    ASSERT_EQ(f.ListFieldOrderSelect->count(), 2);
    EXPECT_EQ(f.ListFieldOrderSelect->item(1)->text(), "CODIGO desc");
    // remove NOME and add it back after CODIGO, ascending
    f.ListFieldOrderSelect->setCurrentRow(0);
    // Removing NOME must put it back among the columns on offer, otherwise seleciona would not
    // find it two lines further on.
    click(form, "B_Remove");
    f.ckDesc->setChecked(false);
    seleciona(f.ListFieldOrder, "NOME");
    click(form, "B_adiciona");
    click(form, "B_OK");
  });
  const QString r = f.Filtro(lista, false);
  // The parameters of the list are recorded with their names, because the returned SQL still
  // contains :LIMITE and has to be given its value again.
  EXPECT_EQ(f.ParametersCount, 1);
  ASSERT_EQ(f.ParametersValues.size(), 1u);
  EXPECT_EQ(f.ParametersValues[0].nome, "LIMITE");
  EXPECT_TRUE(r.startsWith("SELECT * FROM ( SELECT CODIGO"));
  // The typed and the extra condition each get their own parentheses, so an OR typed in one cannot
  // change how the AND between them is read.
  EXPECT_TRUE(r.endsWith(") X where (\"CIDADE\" <> 'CAMPINAS') AND (\"ATIVO\" = 1)"
                         "/* Clausula ORDER BY */ order by \"CODIGO\" desc,NOME"))
      << r.toStdString();
  db::Query q;
  q.sql() = r.toStdString();
  q.paramByName("LIMITE").setAsFloat(5);
  q.open();
  // The codes come back highest first, which shows CODIGO desc leading the sort and NOME second.
  EXPECT_EQ(codigos(q), std::vector<int>({4, 2}));

  // the same run hidden, with only the extra condition: no dialog is shown
  TF_FiltroGlobal h;
  h.SQL_MAINTABLE = kLista;
  h.CONDICAO_EXTRA = "\"CODIGO\" IN (1, 3)";
  const QString oculto = h.Filtro(lista, true);
  // Without a chosen sort, neither the ORDER BY marker nor an ORDER BY clause is added.
  EXPECT_EQ(oculto, QString("SELECT * FROM ( ") + kLista + ") X where (\"CODIGO\" IN (1, 3))");
  EXPECT_EQ(codigosDe(oculto), std::vector<int>({1, 3}));
  // The single entry is the dialog of the first run, so the hidden run opened none.
  EXPECT_TRUE(runner.shown().size() == 1);
  runner.verify();
}

// A condition typed with a second statement runs only inside the list's SELECT,
// sent as one statement: it fails, and nothing is deleted.
TEST_F(Filtro, SecondStatementInTheConditionFailsAndDeletesNothing) {
  db::Query lista;
  lista.sql() = kLista;
  lista.open();
  const QString antes = QString::fromStdString(lista.sql().text());
  // The text closes the parenthesis that the dialog opens and ends inside a new one, so the built
  // SQL has balanced parentheses and holds two complete statements.
  const QString condicao = "\"CODIGO\" = 1); DELETE FROM FILTRO_TESTE.CLIENTE WHERE (1 = 1";

  TF_FiltroGlobal f;
  f.SQL_MAINTABLE = kLista;
  ScriptedModalRunner runner;
  ScriptedPrompts prompts;
  runner.once("F_FiltroGlobal", [&](ui::Form& form) {
    f.MemoWhere->setPlainText(condicao);
    // The expected text is just the beginning of the message, since what follows it is not
    // compared here.
    prompts.expectContaining("Erro no filtro!\nVerifique se o CRITÉRIO DE SELEÇÃO não possui erros.\n", ui::mrOk,
                             ui::MsgKind::Error);
    click(form, "B_OK");
    EXPECT_TRUE(form.isVisible());  // stays in the dialog
    // The failed OK keeps the dialog open, so the step has to cancel it for Filtro to return.
    click(form, "B_Cancela");
  });
  EXPECT_EQ(f.Filtro(lista, false), antes);
  EXPECT_EQ(total(), 5);

  // the text the dialog built, sent as it stands: refused as a whole
  ASSERT_TRUE(f.ResultCommand.contains("DELETE FROM"));
  // The assertion above confirms that the DELETE really is in the text, so the failure here
  // concerns both statements and not a condition that was already cut short.
  EXPECT_THROW(codigosDe(f.ResultCommand), std::exception);
  EXPECT_EQ(total(), 5);

  // hidden: the error box, and the list's SQL comes back unchanged
  TF_FiltroGlobal h;
  // In a hidden run there is no dialog to go back to, so the error box is followed directly by the
  // old SQL.
  h.SQL_MAINTABLE = kLista;
  h.CONDICAO_EXTRA = condicao;
  prompts.expectContaining("Erro no filtro!", ui::mrOk, ui::MsgKind::Error);
  EXPECT_EQ(h.Filtro(lista, true), antes);
  EXPECT_EQ(total(), 5);

  // a query refuses two statements before sending them ...
  db::Query q;
  q.sql() = "SELECT 1 FROM DUAL WHERE 1 = :UM; DELETE FROM FILTRO_TESTE.CLIENTE";
  // The parameter is given a value so that a missing one cannot be the reason for the failure.
  q.paramByName("UM").setAsFloat(1);
  EXPECT_THROW(q.open(), std::exception);
  EXPECT_EQ(total(), 5);
  // ... and the extended protocol under it refuses them too
  EXPECT_THROW(conn_->execute("SELECT * FROM filtro_teste.cliente WHERE (codigo = 1); "
                              "DELETE FROM filtro_teste.cliente WHERE (1 = 1)"),
               std::exception);
  EXPECT_EQ(total(), 5);
  prompts.verify();
  runner.verify();
}

// ---- TF_FiltroGlobal2 ----

TEST(MontaClausulaFiltro, LinesAndBoundValues) {
  // The column types decide how a value is bound: the same text becomes a number for CODIGO and a
  // string for NOME.
  const std::vector<std::pair<QString, db::FieldType>> campos{
      {"CODIGO", db::FieldType::Float}, {"NOME", db::FieldType::String}, {"DATA", db::FieldType::DateTime}};
  // Values become parameters numbered across all rows. IGUAL takes the first, DENTRO splits "1, 2"
  // into the second and third, NULO takes none, and CONTENDO gets the fourth. The connector of the
  // first row is not written, as nothing comes before it.
  ClausulaFiltro c = MontaClausulaFiltro({{"E", "NOME", "IGUAL", " D'AVILA ", ""},
                                          {"OU", "CODIGO", "DENTRO", "1, 2", ""},
                                          {"E", "DATA", "NULO", "", ""},
                                          {"E", "CODIGO", "CONTENDO", "2", ""}},
                                         campos);
  EXPECT_EQ(c.linhas, std::vector<std::string>({"/* Clausula WHERE */", "WHERE ", "  \"NOME\" = :FILTRO2_1",
                                                "OR  \"CODIGO\" IN (:FILTRO2_2, :FILTRO2_3)", "AND  \"DATA\" IS NULL ",
                                                "AND  TO_CHAR(\"CODIGO\") LIKE :FILTRO2_4"}));
  ASSERT_EQ(c.parametros.size(), 4u);
  // The value is trimmed, but its quote is not doubled: it is bound and does not become part of
  // the SQL text.
  EXPECT_EQ(c.parametros[0].second.asString(), "D'AVILA");
  EXPECT_EQ(c.parametros[2].second.asFloat(), 2.0);
  // A text search on a numeric column compares TO_CHAR of the column, so 2 is bound as the string
  // %2%.
  EXPECT_EQ(c.parametros[3].second.asString(), "%2%");
  // Without criteria not even the marker line is produced.
  EXPECT_TRUE(MontaClausulaFiltro({}, campos).linhas.empty());
  // One fault per case: a column name that is not in the list, an unknown operator, and a value
  // that is not a number.
  struct Bad {
    CriterioFiltro c;
  } bad[] = {{{"E", "NOME\" = 'x' OR \"NOME", "IGUAL", "x", ""}},
             {{"E", "NOME", "IGUAL; DELETE", "x", ""}},
             {{"E", "CODIGO", "IGUAL", "1 OR 1=1", ""}}};
  for (const auto& b : bad) EXPECT_THROW(MontaClausulaFiltro({b.c}, campos), std::runtime_error);
  // a connector other than E or OU in a later row
  EXPECT_THROW(MontaClausulaFiltro({{"E", "NOME", "NULO", "", ""}, {"X", "NOME", "NULO", "", ""}}, campos),
               std::runtime_error);
}

// One criteria row as plain text, in the column order of Q_Criterio, so that cases can be written
// as short tables.
struct Linha {
  const char* conector;
  const char* campo;
  const char* operador;
  const char* valor1;
  const char* valor2;
};

// Adds the rows the way a user would, one append and post at a time. The tests call it from inside
// the dialog step.
void poeCriterios(TF_FiltroGlobal2& f, const std::vector<Linha>& linhas) {
  for (const auto& l : linhas) {
    f.Q_Criterio.append();
    f.Q_Criterio.fieldByName("CONECTOR").setAsString(l.conector);
    f.Q_Criterio.fieldByName("CAMPO").setAsString(l.campo);
    // The operator is set before the values because changing it can clear them: MAIOR empties
    // VALOR2 and NULO empties VALOR1.
    f.Q_Criterio.fieldByName("OPERADOR").setAsString(l.operador);
    f.Q_Criterio.fieldByName("VALOR1").setAsString(l.valor1);
    f.Q_Criterio.fieldByName("VALOR2").setAsString(l.valor2);
    f.Q_Criterio.post();
  }
}

TEST_F(Filtro, CriteriaRowsFilterTheList) {
  // Expected codes are in ascending order, since the list ends in ORDER BY CODIGO. With OU, CODIGO
  // above 3 or equal to 1 gives 1, 4, 5.
  struct Case {
    std::vector<Linha> linhas;
    std::vector<int> esperado;
  } cases[] = {
      {{{"E", "DATA", "ENTRE", "01/02/2024", "29/02/2024"}}, {1, 2, 4}},
      {{{"E", "NOME", "IGUAL", "CARLA D'AVILA", ""}}, {3}},
      {{{"E", "NOME", "CONTENDO", "SANTOS", ""}}, {5}},
      {{{"E", "NOME", "INICIADO", "ana", ""}}, {4}},
      {{{"E", "CIDADE", "FINALIZADO", "S", ""}}, {1, 2, 5}},
      {{{"E", "CODIGO", "DENTRO", "1, 3,5", ""}}, {1, 3, 5}},
      {{{"E", "DATA", "NULO", "", ""}}, {5}},
      {{{"E", "CODIGO", "MAIOR", "3", ""}, {"OU", "CODIGO", "IGUAL", "1", ""}}, {1, 4, 5}},
      {{{"E", "CIDADE", "DIFERENTE", "SANTOS", ""}, {"E", "CODIGO", "MENOR IGUAL", "3", ""}}, {1, 3}},
      {{{"E", "CODIGO", "MENOR", "3", ""}, {"E", "CODIGO", "MAIOR IGUAL", "2", ""}}, {2}},
      {{{"E", "CODIGO", "CONTENDO", "4", ""}}, {4}},
      {{}, {1, 2, 3, 4, 5}},  // no rows: the whole list again
  };
  db::Query lista;
  // The criteria go between the two markers. One query serves all cases, so each run must replace
  // the previous WHERE lines; if they piled up, the last case could not bring back all five codes.
  lista.sql() = "SELECT * FROM (SELECT CODIGO, NOME, CIDADE, DATA FROM FILTRO_TESTE.CLIENTE WHERE CODIGO <= :MAXIMO) X\n"
                "/* Clausula WHERE */\n/* Clausula ORDER BY */\nORDER BY CODIGO";
  lista.paramByName("MAXIMO").setAsFloat(99);
  lista.open();
  ScriptedModalRunner runner;
  for (const auto& c : cases) {
    // A new dialog for each case starts without the rows of the case before.
    TF_FiltroGlobal2 f;
    runner.once("F_FiltroGlobal2", [&](ui::Form& form) {
      poeCriterios(f, c.linhas);
      click(form, "B_OK");
    });
    f.Filtro(lista);
    EXPECT_TRUE(f.OK);
    EXPECT_EQ(codigos(lista), c.esperado) << (c.linhas.empty() ? "" : c.linhas[0].operador);
    // The list's own sort and its MAXIMO value have to survive every rewrite, including the one
    // that takes the filter away.
    EXPECT_EQ(lista.sql().lines().back(), "ORDER BY CODIGO");
    EXPECT_EQ(lista.paramByName("MAXIMO").asFloat(), 99);
  }
  runner.verify();
}

TEST_F(Filtro, CriteriaErrorsLeaveTheListAsItWas) {
  db::Query lista;
  // The list starts with a filter that leaves code 2 alone, so a lost or replaced condition would
  // show at once in the rows as well as in the text.
  lista.sql() = std::string(kLista) + "\n/* Clausula WHERE */\nWHERE  \"CODIGO\" = 2\n/* Clausula ORDER BY */";
  lista.open();
  const std::string antes = lista.sql().text();
  ScriptedModalRunner runner;
  ScriptedPrompts prompts;
  struct Case {
    std::vector<Linha> linhas;
    const char* mensagem;
  } cases[] = {
      {{{"E", "NOME\" IS NULL OR \"NOME", "IGUAL", "x", ""}}, "Erro no Critério de Seleção!"},
      {{{"E", "NOME", "NULO", "", ""}, {"X", "NOME", "NULO", "", ""}}, "Erro no Critério de Seleção!"},
      {{{"E", "CODIGO", "IGUAL", "abc", ""}}, "Erro no Critério de Seleção!"},
      {{{"E", "DATA", "IGUAL", "30/02/2024", ""}}, "Data Inválida!\nFormato válido : DD/MM/AAAA"},
  };
  for (const auto& c : cases) {
    TF_FiltroGlobal2 f;
    runner.once("F_FiltroGlobal2", [&](ui::Form& form) {
      poeCriterios(f, c.linhas);
      click(form, "B_OK");
    });
    // Invalid dates have a message of their own, while a bad column, connector or number shares
    // the general one.
    prompts.expect(c.mensagem, ui::mrOk, ui::MsgKind::Error);
    ui::guard([&] { f.Filtro(lista); });
    EXPECT_FALSE(f.OK);
    EXPECT_EQ(lista.sql().text(), antes);
    // The codes are read without opening the list again, so the dataset must still be open on its
    // old row.
    EXPECT_EQ(codigos(lista), std::vector<int>({2}));
  }
  // cancel changes nothing
  TF_FiltroGlobal2 f;
  runner.once("F_FiltroGlobal2", [&](ui::Form& form) {
    // This row is valid and would have changed the result from code 2 to code 1, so an unchanged
    // list can be put down to the cancel.
    poeCriterios(f, {{"E", "CODIGO", "IGUAL", "1", ""}});
    click(form, "B_Cancela");
  });
  f.Filtro(lista);
  EXPECT_FALSE(f.OK);
  EXPECT_EQ(lista.sql().text(), antes);
  prompts.verify();
  runner.verify();
}

TEST_F(Filtro, NewRowDefaultsAndOperatorRules) {
  db::Query lista;
  lista.sql() = kLista;
  lista.open();
  TF_FiltroGlobal2 f;
  ScriptedModalRunner runner;
  runner.once("F_FiltroGlobal2", [&](ui::Form& form) {
    // The insert button is used here instead of append on the dataset, to check the defaults as a
    // user meets them. CAMPO starts on CODIGO, the first column of the list.
    click(form, "nbInsert");
    db::Dataset& q = f.Q_Criterio;
    EXPECT_EQ(q.fieldByName("CONECTOR").asString(), "E");
    EXPECT_EQ(q.fieldByName("OPERADOR").asString(), "IGUAL");
    EXPECT_EQ(q.fieldByName("CAMPO").asString(), "CODIGO");
    EXPECT_FALSE(f.DBEdit1->isReadOnly());
    // IGUAL needs one value, so the second edit is locked until an operator such as ENTRE asks for
    // two.
    EXPECT_TRUE(f.DBEdit2->isReadOnly());
    q.fieldByName("VALOR1").setAsString("1");
    q.fieldByName("OPERADOR").setAsString("ENTRE");
    EXPECT_FALSE(f.DBEdit2->isReadOnly());
    q.fieldByName("VALOR2").setAsString("2");
    q.fieldByName("OPERADOR").setAsString("MAIOR");
    // Going from ENTRE to MAIOR drops the second value, which no longer has a meaning, and keeps
    // the first.
    EXPECT_TRUE(q.fieldByName("VALOR2").isNull());
    EXPECT_EQ(q.fieldByName("VALOR1").asString(), "1");
    q.fieldByName("OPERADOR").setAsString("NULO");
    EXPECT_TRUE(q.fieldByName("VALOR1").isNull());
    EXPECT_TRUE(f.DBEdit1->isReadOnly());
    // The step does not post the row, so OK must take in the row still being edited. DATA with
    // NULO then finds code 5, the client without a date.
    q.fieldByName("CAMPO").setAsString("DATA");
    click(form, "B_OK");
  });
  f.Filtro(lista);
  EXPECT_TRUE(f.OK);
  EXPECT_EQ(codigos(lista), std::vector<int>({5}));
  runner.verify();
}

}  // namespace
