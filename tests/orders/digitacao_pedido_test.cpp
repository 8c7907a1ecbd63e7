/*
 * Tests the order list form: first the helper functions that turn its search state into periods,
 * SQL conditions and control states, then the form itself against a PostgreSQL database. The
 * database fixture opens the seller's connection and seeds its rows once per process, while each
 * test gets a new form. Most searches go through busca, which sets the form's own controls, runs
 * the search and returns the listed keys. Because the rows are shared, tests that change a seeded
 * order or parameter put it back before they end. A second fixture adds debts and cheques for the
 * overdue customer check, answering prompts and dialogs from scripts that must be set before the
 * call that opens them.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "TestDb.h"
#include "common/RotinasBanco.h"
#include "common/RotinasTexto.h"
#include "common/U_Login_Confirmacao.h"
#include "forms/U_PesquisaGlobal5.h"
#include "platform/db/DbError.h"
#include "orders/U_DigitacaoPedido.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/ui/testing/ScriptedPrompts.h"

using namespace varno;
using namespace varno::orders;
using uitest::ScriptedModalRunner;
using uitest::ScriptedPrompts;

namespace {

// ------------------------------------------------------------ pure pieces

TEST(PesquisaPedido, PeriodsCountFromTheServerDayWithWeeksFromMonday) {
  // These two dates matter in the period 6 row alone, which returns them unchanged. The other rows
  // get them too, so a period that wrongly used the user's dates would show.
  const QDate livre1(2026, 3, 3), livre2(2026, 3, 9);
  // Each row gives the period index, the server's day and the expected first and last day. For
  // period 2 on Sunday 20/12/2026 the week began on Monday the 14th, so the range is 14 to 20. For
  // period 3 on the same day the whole week before is expected, 7 to 13. The 2024 row checks that
  // February ends on the 29th in a leap year.
  struct Case {
    int periodo;
    QDate hoje, ini, fim;
  } cases[] = {
      {0, QDate(2026, 12, 17), QDate(2026, 12, 17), QDate(2026, 12, 17)},
      {1, QDate(2026, 3, 1), QDate(2026, 2, 28), QDate(2026, 2, 28)},
      {2, QDate(2026, 12, 17), QDate(2026, 12, 14), QDate(2026, 12, 17)},   // Thursday
      {2, QDate(2026, 12, 14), QDate(2026, 12, 14), QDate(2026, 12, 14)},   // Monday
      {2, QDate(2026, 12, 20), QDate(2026, 12, 14), QDate(2026, 12, 20)},   // Sunday belongs to the week before
      {3, QDate(2026, 12, 14), QDate(2026, 12, 7), QDate(2026, 12, 13)},    // Monday: the week before
      {3, QDate(2026, 12, 20), QDate(2026, 12, 7), QDate(2026, 12, 13)},
      {4, QDate(2026, 12, 17), QDate(2026, 12, 1), QDate(2026, 12, 17)},
      {5, QDate(2027, 1, 10), QDate(2026, 12, 1), QDate(2026, 12, 31)},     // January: December before
      {5, QDate(2024, 3, 31), QDate(2024, 2, 1), QDate(2024, 2, 29)},
      {6, QDate(2026, 12, 17), livre1, livre2},
  };
  for (const auto& c : cases) {
    // The day is passed in and not read from a clock inside, which is what lets the table fix
    // month ends and leap years.
    const auto [ini, fim] = PeriodoPesquisa(c.periodo, c.hoje, livre1, livre2);
    // The distance between the element's address and the start of the array is its index, so a
    // failure names the row at fault.
    EXPECT_EQ(ini, c.ini) << "case " << (&c - cases);
    EXPECT_EQ(fim, c.fim) << "case " << (&c - cases);
  }
}

// Ticking no status and ticking all eight both mean that the list is not narrowed, so both give an
// empty text. One to seven statuses give an IN list in the order they were passed.
TEST(PesquisaPedido, StatusConditionOnlyForOneToSeven) {
  EXPECT_EQ(CondicaoSituacoes({}), "");
  EXPECT_EQ(CondicaoSituacoes({"Incompleto", "Pendente", "Expedido", QString::fromUtf8("Em Expedição"), "Aprovado",
                               "Cancelado", "Faturado", "Reprovado"}),
            "");
  EXPECT_EQ(CondicaoSituacoes({"Pendente", "Cancelado"}), " AND (SITUACAO_PED IN ( 'Pendente', 'Cancelado' ) ) ");
}

// Which of the list's controls are enabled or shown, from the list's state alone.
TEST(ControlesLista, FollowTheCurrentOrderTheRightsAndTheSearch) {
  // Each case is a difference from one baseline. ajusta changes the state of a listed open order,
  // esperado changes the controls expected for it, and a null function means no change on that
  // side. A null esperado therefore states that the changed state must leave the controls as they
  // were.
  struct Caso {
    const char* como;
    std::function<void(EstadoLista&)> ajusta;
    std::function<void(ControlesLista&)> esperado;  // from the controls of an open order the user may cancel
  };
  // A fresh state for each case, so that one case's change does not reach the next. The order is
  // listed and the user may cancel; the other members keep their default values.
  const auto linha = [] {
    EstadoLista e;
    e.comLinha = true;
    e.direitoCancelar = true;
    return e;
  };
  const Caso casos[] = {
      {"an open order", nullptr, nullptr},
      {"no order listed",
       [](EstadoLista& e) {
         // The state is rebuilt from its defaults to drop the listed order, then the right to
         // cancel is given back. The absence of an order is then the one difference from the
         // baseline.
         e = EstadoLista();
         e.direitoCancelar = true;
       },
       [](ControlesLista& c) {
         c.cancela = c.altera = false;
         // Without a listed order this control has no value at all, which is distinct from the
         // false expected for a cancelled order. A caller must tell the three states apart.
         c.gerarRomaneio.reset();
       }},
      {"without the right to cancel", [](EstadoLista& e) { e.direitoCancelar = false; },
       [](ControlesLista& c) { c.cancela = false; }},
      {"a cancelled order", [](EstadoLista& e) { e.cancelado = true; },
       [](ControlesLista& c) {
         c.cancela = false;
         c.gerarRomaneio = false;
       }},
      {"on a manifest sent to the warehouse", [](EstadoLista& e) { e.romaneioExpedido = true; },
       [](ControlesLista& c) { c.gerarRomaneio = false; }},
      {"an order of a contract", [](EstadoLista& e) { e.comContrato = true; },
       [](ControlesLista& c) { c.altera = false; }},
      {"its change refused", [](EstadoLista& e) { e.alteracaoRecusada = true; },
       [](ControlesLista& c) { c.altera = false; }},
      {"searching a key", [](EstadoLista& e) { e.pesquisaPorChave = true; },
       [](ControlesLista& c) { c.filtrosPeriodo = false; }},
      {"searching customers", [](EstadoLista& e) { e.campoPesquisa = cpCliente; },
       [](ControlesLista& c) { c.pesqCliente = true; }},
      {"searching teams", [](EstadoLista& e) { e.campoPesquisa = cpEquipeVenda; },
       [](ControlesLista& c) { c.pesqEquipeVendas = true; }},
      {"searching regions", [](EstadoLista& e) { e.campoPesquisa = cpRegiaoVenda; },
       [](ControlesLista& c) { c.pesqRegiaoVenda = true; }},
      {"searching categories", [](EstadoLista& e) { e.campoPesquisa = cpCategoria; }, nullptr},
      {"a period of the user's dates", [](EstadoLista& e) { e.periodo = 6; },
       [](ControlesLista& c) { c.datasPersonalizadas = true; }},
      {"this month", [](EstadoLista& e) { e.periodo = 4; }, nullptr},
      {"a user who releases prices", [](EstadoLista& e) { e.liberaPreco = true; },
       [](ControlesLista& c) { c.aguardandoLiberacao = true; }},
  };
  // The expected controls of the baseline order: cancel, change and manifest are on, and the rest
  // keep their defaults. A control added to the struct with another default changes what each case
  // below expects.
  ControlesLista aberto;
  aberto.cancela = aberto.altera = true;
  aberto.gerarRomaneio = true;
  for (const Caso& c : casos) {
    EstadoLista e = linha();
    if (c.ajusta) c.ajusta(e);
    ControlesLista esperado = aberto;
    if (c.esperado) c.esperado(esperado);
    // The whole struct is compared, so a case also fails when a control it does not mention has
    // changed.
    EXPECT_EQ(ControlesDaLista(e), esperado) << c.como;
  }
}

// The condition comes back in three parts: the marker it replaces in the list's SQL, the text with
// the :PESQUISA parameter, and the value to bind. The value is trimmed, so " 123 " becomes "123",
// and for a sales team just the digits are kept, so "AB-12" becomes "12". A value with quotes in
// it stays in the bound part and leaves the text as it is.
TEST(PesquisaPedido, ConditionNeverCarriesTheValue) {
  struct Case {
    int campo, operador;
    QString valor;
    const char *marcador, *texto, *bound;
  } cases[] = {
      {cpNumeroPedido, opIgual, " 123 ", "/*FILTRO_PEDIDO*/", " AND PEDIDO.NUMERO_PEDIDO  = :PESQUISA", "123"},
      {cpCategoria, opMaior, "4", "/*FILTRO*/", " AND SEQUENCIAL_CATEGORIA_PEDIDO > TO_NUMBER(:PESQUISA)", "4"},
      {cpRomaneio, opIgual, "77", "/*FILTRO_ROMANEIO*/", " AND ROMANEIO.SEQUENCIAL_ROMANEIO = TO_NUMBER(:PESQUISA)",
       "77"},
      {cpCliente, opContendo, "12", "/*FILTRO*/", " AND CODIGO_CLIENTE LIKE '%' || :PESQUISA || '%'", "12"},
      {cpCnpjCpf, opIniciado, "1' OR '1'='1", "/*FILTRO*/", " AND CGC_CLIENTE  LIKE :PESQUISA || '%'",
       "1' OR '1'='1"},
      {cpCnpjCpf, opFinalizado, "99", "/*FILTRO*/", " AND CGC_CLIENTE  LIKE '%' || :PESQUISA", "99"},
      {cpEquipeVenda, opIgual, "AB-12", "/*FILTRO*/", " AND CODIGO_EQUIPE_VENDA = TO_NUMBER(:PESQUISA)", "12"},
      {cpRegiaoVenda, opDiferente, "3", "/*FILTRO*/", " AND SEQUENCIAL_REGIAO_VENDA <> TO_NUMBER(:PESQUISA)", "3"},
  };
  for (const auto& c : cases) {
    const auto cond = MontaCondicaoPesquisa(c.campo, c.operador, c.valor);
    // An assertion that ends the test, because the lines below read through the result and a blank
    // value gives none.
    ASSERT_TRUE(cond) << "case " << (&c - cases);
    EXPECT_EQ(cond->marcador, c.marcador);
    EXPECT_EQ(cond->texto, c.texto);
    EXPECT_EQ(cond->valor, c.bound);
  }
  // Spaces alone count as no value, so the search gets no condition and not a comparison with an
  // empty text.
  EXPECT_FALSE(MontaCondicaoPesquisa(cpCliente, opIgual, "   "));
}

// ------------------------------------------------------------ with the database

QString pw(const char* role) { return QString::fromStdString(test::password(role)); }

// "Data_Base" is the seller's session (VENDEDOR); company 801 checks freight
// modalities and debts, company 802 checks neither.
class DigitacaoPedido : public ::testing::Test {
 protected:
  // Opens the seller's connection, then inserts the rows the tests share. The connection is made
  // anew for each suite that uses this fixture, but the rows are inserted once per process and
  // stay after the connection is closed.
  static void SetUpTestSuite() {
    conn_ = new db::Connection("Data_Base");
    conn_->setParamLines({"SERVER NAME=" + test::host() + ":" + test::port(),
                          "DATABASE NAME=" + test::databaseName(), "USER NAME=VENDEDOR",
                          "PASSWORD=" + test::password("VENDEDOR"), "LANGUAGE=1"});
    conn_->open();
    // ClienteInadimplente calls this function again for its own suite. The connection must be
    // reopened then, but the inserts below use fixed keys and most have no ON CONFLICT, so running
    // them twice would fail on the rows already there.
    if (seeded_) return;
    seeded_ = true;
    // Several tests depend on values chosen here. Agent 2 has a minimum order of 500 for payment
    // kind 1, which decides whether its orders are complete. Company 801 shows the customer's
    // legal name ('R') and company 802 uses 'F'. VENDEDOR belongs to team 12 and not to team 13,
    // and of the three employees SUPERVISOR alone may admit overdue customers.
    test::superExec(R"(
      INSERT INTO varno_fis.empresa (codigo_empresa, razao_social) VALUES (801, 'Carnes Pedido'), (802, 'Outra');
      INSERT INTO varno_ven.parametros (codigo_empresa, tipo_nome_cliente, validar_tipo_frete_romaneio,
                                        valida_cliente_dev_romaneio, corte_automatico_pedido)
        VALUES (801, 'R', 1, 1, 0), (802, 'F', NULL, 0, 0);
      INSERT INTO varno.usuario_empresa (username, codigo_empresa) VALUES ('VENDEDOR', 801), ('VENDEDOR', 802);
      INSERT INTO varno_rh.funcionario (codigo_funcionario, nome, username, permite_cliente_dev_romaneio,
                                        visualizar_pedidos, cancelar_pedido)
        VALUES (9201, 'Vendedor', 'VENDEDOR', 0, 1, 1), (9202, 'Supervisor', 'SUPERVISOR', 1, 1, 0),
               (9203, 'Admin', 'ADMIN', 0, 1, 0) ON CONFLICT DO NOTHING;
      -- entity codes (70x agents, 90x customers) differ from ids and from agent and customer codes
      INSERT INTO varno_ven.entidade (id_entidade, nome, codigo_entidade)
        VALUES (1, 'Agente Um', 701), (2, 'Agente Dois', 702), (101, 'Cliente Um Ltda', 901),
               (102, 'Cliente Dois SA', 902), (112, 'Cliente Doze', 912);
      INSERT INTO varno_fin.representante (codigo_representante, nome_fantasia, id_entidade)
        VALUES (1, 'AGENTE 1', 1), (2, 'AGENTE 2', 2);
      INSERT INTO varno_ven.tabela_preco (sequencial_tabela_preco, numero_tabela, descricao, tipo_qtde_negociada,
                                          variacao_unidade_vendida)
        VALUES (1, 1, 'Tabela', NULL, 0), (2, 2, 'Mix', 'P', 1);
      INSERT INTO varno_ven.condicao_pagamento (sequencial_condicao_pagamento, codigo_condicao_pagamento, descricao)
        VALUES (1, 1, '30 dias');
      INSERT INTO varno_ven.categoria_pedido (sequencial_categoria_pedido, descricao) VALUES (1, 'Venda'), (4, 'Bonif');
      INSERT INTO varno_fin.especie_cobranca (id_especie_cobranca, descricao, tipo)
        VALUES (1, 'Boleto', 'CO'), (2, 'Carteira', 'CA'), (3, 'A vista', 'AV');
      INSERT INTO varno_fin.especie_cobranca_repres (codigo_representante, id_especie_cobranca, pedido_minimo)
        VALUES (2, 1, 500);
      INSERT INTO varno_fin.regiao_venda (sequencial_regiao_venda, descricao) VALUES (1, 'Norte'), (3, 'Sul');
      INSERT INTO varno_fin.cliente (codigo_cliente, razao_social, nome_fantazia, cgc, sequencial_regiao_venda,
                                     id_entidade)
        VALUES (1, 'Cliente Um Ltda', 'UM', '11222333000199', 1, 101),
               (2, 'Cliente Dois SA', 'DOIS', '99888777000111', 3, 102),
               (12, 'Cliente Doze', 'DOZE', '12121212000112', 1, 112);
      INSERT INTO varno_ven.equipe_venda (id_equipe_venda, codigo_equipe_venda, descricao)
        VALUES (1, 12, 'Equipe Doze'), (2, 13, 'Equipe Treze');
      INSERT INTO varno_ven.equipe_venda_usuario (id_equipe_venda, username, visualiza_pedido_equipe)
        VALUES (1, 'VENDEDOR', 1);
    )");
    // orders: key, company, customer, agent, table, region, category, status, closed, sintegra, team, days ago
    const char* pedidos[] = {
        "(1001, 801, 1, 2, 1, 1, 1, 'E', 1, NULL, NULL, 0)",  // pending: value 600 >= 500
        "(1002, 801, 1, 1, 1, 1, 1, 'A', 0, NULL, NULL, 0)",  // open for editing
        "(1003, 801, 1, 1, 1, 1, 1, 'A', 1, NULL, NULL, 0)",  // no items
        "(1004, 801, 1, 1, 1, 1, 1, 'A', 1, 'N', NULL, 0)",   // registry not checked
        "(1005, 801, 1, 2, 1, 1, 1, 'A', 1, NULL, NULL, 0)",  // below the agent's minimum
        "(1006, 801, 1, 2, 1, 1, 1, 'E', 1, NULL, NULL, 0)",  // closed but below the minimum
        "(1007, 801, 2, 1, 1, 3, 4, 'A', 1, NULL, NULL, 0)",  // all items shipped
        "(1008, 801, 2, 1, 1, 3, 1, 'A', 1, NULL, NULL, 0)",  // shipping started
        "(1009, 801, 2, 1, 1, 3, 1, 'A', 1, NULL, NULL, 0)",  // approved
        "(1010, 801, 2, 1, 1, 3, 1, 'C', 1, NULL, NULL, 0)",
        "(1011, 801, 2, 1, 1, 3, 1, 'F', 1, NULL, NULL, 0)",
        "(1012, 801, 2, 1, 1, 3, 1, 'R', 0, NULL, NULL, 0)",
        "(1013, 801, 12, 1, 2, 1, 1, 'E', 1, NULL, NULL, 0)",  // mix table, closed
        "(1020, 801, 1, 1, 1, 1, 1, 'A', 1, NULL, NULL, 40)",  // old order
        "(1021, 801, 12, 1, 1, 1, 1, 'A', 1, NULL, 1, 0)",     // team 12 of the user
        "(1022, 801, 12, 1, 1, 1, 1, 'A', 1, NULL, 2, 0)",     // team the user is not in
        "(1023, 801, 1, 1, 1, 1, 1, 'A', 1, NULL, NULL, 0)",   // export order
        "(1030, 802, 1, 1, 1, 1, 1, 'A', 1, NULL, NULL, 0)",   // other company
    };
    std::string ins;
    // Each tuple becomes its own INSERT from a VALUES row, so the last column can be taken from
    // the server's day (40 gives an issue date 40 days ago) and the key can be reused as the order
    // number. The casts on the tax status and the team are there because PostgreSQL types a column
    // holding just NULL as text, which it does not assign to a numeric column by itself.
    for (const char* p : pedidos)
      ins += std::string("INSERT INTO varno_ven.pedido (sequencial_pedido, codigo_empresa, codigo_cliente, "
                         "codigo_representante, sequencial_tabela_preco, sequencial_regiao_venda, "
                         "sequencial_categoria_pedido, situacao, fechado, situacao_sintegra, id_equipe_venda, "
                         "data_emissao, numero_pedido, sequencial_condicao_pagamento, id_especie_cobranca, "
                         "usuario_digitacao) SELECT v.k, v.e, v.c, v.a, v.t, v.r, v.cat, v.s, v.f, v.sin::varchar, v.eq::numeric, "
                         "trunc(sysdate()) - v.d, v.k::text, 1, 1, 'OUTRO' FROM (VALUES ") +
             p + ") v(k, e, c, a, t, r, cat, s, f, sin, eq, d);\n";
    test::superExec(ins);
    // Each tuple starts with item key, order, product, quantity and price, so order 1001 is worth
    // 6 x 100 = 600. Order 1003 is left without items on purpose. Both items of 1007 are marked as
    // shipped, while 1008 has a shipped quantity on an item not yet marked. Order 1011 was issued
    // today but invoiced 40 days ago, which tells the two date searches apart, and the container
    // row makes 1023 an export order.
    test::superExec(R"(
    )" + test::itensComoTela(
        "(1, 1001, 'P1', 6, 100, 'P'), (2, 1002, 'P1', 1, 10, 'P'), (3, 1004, 'P1', 1, 10, 'P'), "
        "(4, 1005, 'P1', 1, 100, 'P'), (5, 1006, 'P1', 1, 100, 'P'), (6, 1007, 'P1', 1, 10, 'P'), "
        "(7, 1007, 'P2', 2, 10, 'P'), (8, 1008, 'P1', 3, 10, 'P'), (9, 1009, 'P1', 1, 10, 'P'), "
        "(10, 1010, 'P1', 1, 10, 'P'), (11, 1011, 'P1', 1, 10, 'P'), (12, 1012, 'P1', 1, 10, 'P'), "
        "(13, 1013, 'P1', 1, 10, 'P'), (14, 1020, 'P1', 1, 10, 'P'), (15, 1021, 'P1', 1, 10, 'P'), "
        "(16, 1022, 'P1', 1, 10, 'P'), (17, 1023, 'P1', 1, 10, 'P'), (18, 1030, 'P1', 1, 10, 'P')") + R"(
      -- read at shipping
      UPDATE varno_ven.item_pedido SET expedido = 1, quantidade_expedido = 1 WHERE sequencial_item_pedido IN (6, 11);
      UPDATE varno_ven.item_pedido SET expedido = 1, quantidade_expedido = 2 WHERE sequencial_item_pedido = 7;
      UPDATE varno_ven.item_pedido SET quantidade_expedido = 1 WHERE sequencial_item_pedido = 8;
      UPDATE varno_ven.pedido SET data_faturamento = trunc(sysdate()) - 40 WHERE sequencial_pedido = 1011;
      UPDATE varno_ven.pedido SET sequencial_romaneio = 77 WHERE sequencial_pedido IN (1007, 1009);
      INSERT INTO varno_ven.container (id_container, sequencial_pedido) VALUES (1, 1023);
      INSERT INTO varno_ven.romaneio (sequencial_romaneio, codigo_empresa, data) VALUES (77, 801, trunc(sysdate()));
    )");
  }
  // Closes the connection but leaves the seeded rows in the database, which is why seeded_ is not
  // cleared here. The forms are already gone, since TearDown destroys each one after its test.
  static void TearDownTestSuite() {
    delete conn_;
    conn_ = nullptr;
  }
  // A new form per test, so ticks, typed values and the open list do not carry over. The global
  // pointer is set by hand, as the code that normally opens the form would do.
  void SetUp() override {
    form_ = std::make_unique<TF_DigitacaoPedido>();
    F_DigitacaoPedido = form_.get();
  }
  void TearDown() override {
    // Destroying the form must also clear the global pointer set in SetUp. The check after it
    // would otherwise find a pointer to a destroyed form.
    form_.reset();
    EXPECT_EQ(F_DigitacaoPedido, nullptr);
  }

  // Runs the list search for company 801 over the last year (the grid's own controls).
  std::set<int> busca(int campo = cpNumeroPedido, int operador = opIgual, const QString& valor = QString()) {
    // Sets the controls as a user would and presses search. Period 6 is the one that reads the two
    // date fields, and the range runs from seven days ago to tomorrow, so orders issued today are
    // found and 1020, issued 40 days ago, is not. The status boxes are left as the test set them.
    TF_DigitacaoPedido& f = *form_;
    f.selecionaEmpresa(801);
    f.componentRef<QComboBox>("ComboCampo").setCurrentIndex(campo);
    f.componentRef<QComboBox>("ComboOperador").setCurrentIndex(operador);
    f.componentRef<QLineEdit>("Word_Search").setText(valor);
    f.componentRef<QComboBox>("ComboPeriodo").setCurrentIndex(6);
    const QDate hoje = QDate::currentDate();
    f.componentRef<QDateEdit>("Data").setDate(hoje.addDays(-7));
    f.componentRef<QDateEdit>("DataFinal").setDate(hoje.addDays(1));
    f.B_LocalizaClick();
    return chaves();
  }
  // Reads the whole list and leaves the cursor past the last order, so a test that wants a
  // particular row must locate it afterwards. The set drops order and repetition; a test of the
  // list's order needs another reading.
  std::set<int> chaves() {
    std::set<int> r;
    db::Query& q = form_->MainTable;
    q.first();
    while (!q.eof()) {
      r.insert(static_cast<int>(q.fieldByName("SEQUENCIAL_PEDIDO").asInteger()));
      q.next();
    }
    return r;
  }

  static db::Connection* conn_;
  static bool seeded_;
  std::unique_ptr<TF_DigitacaoPedido> form_;
};
// Both statics belong to this class and are shared with ClienteInadimplente, which derives from
// it. That sharing lets the seeding guard work across the two suites.
db::Connection* DigitacaoPedido::conn_ = nullptr;
bool DigitacaoPedido::seeded_ = false;

TEST_F(DigitacaoPedido, CreationHoldsTheCompanyAndItsParameters) {
  TF_DigitacaoPedido& f = *form_;
  EXPECT_EQ(f.objectName(), "F_DigitacaoPedido");
  EXPECT_TRUE(f.validarGravacaoPedido);
  EXPECT_FALSE(f.MainTableOriginal.isEmpty());
  // The form keeps the list's SQL with its markers still in place. Each search needs that
  // untouched text, because replacing a marker uses it up.
  EXPECT_TRUE(f.MainTableOriginal.contains("/*FILTRO_DATA*/"));
  EXPECT_EQ(f.componentRef<QComboBox>("ComboCampo").currentIndex(), cpNumeroPedido);
  EXPECT_EQ(f.componentRef<QComboBox>("ComboOperador").currentText(), "=");
  EXPECT_TRUE(f.componentRef<QToolButton>("B_Cancela").isEnabled());  // VENDEDOR may cancel orders
  f.selecionaEmpresa(801);
  EXPECT_EQ(f.empresaSelecionada(), 801);
  // the company rows carry no registry login, password or proxy
  for (const char* c : {"USUARIO_SINTEGRA", "SENHA_SINTEGRA", "PROXY", "UTILIZA_PROXY", "PORTA_INTERNET"})
    EXPECT_EQ(f.Q_Empresa.findField(c), nullptr) << c;
  // the rights row is the login's own: an underscore in a login is no wildcard
  EXPECT_NE(f.Q_VerificaPermissao.sql().text().find("USERNAME = :USUARIO"), std::string::npos);
  EXPECT_EQ(f.Q_VerificaPermissao.sql().text().find("LIKE"), std::string::npos);
  // the hidden tax-registry form lives with the list
  ASSERT_NE(f.sefaz(), nullptr);
}

// The status shown is worked out from several columns, not copied from the status letter. Orders
// 1004 and 1009 both hold 'A' and are closed, yet 1004 is incomplete because its registry status
// is 'N' and 1009 is approved. Order 1006 is closed with 'E', but its value of 100 is below agent
// 2's minimum of 500, so it is incomplete, while 1001 with 600 is pending.
TEST_F(DigitacaoPedido, DerivedStatusOfEachOrder) {
  busca();
  const std::map<int, QString> esperado = {
      {1001, "Pendente"},  {1002, "Incompleto"}, {1003, "Incompleto"}, {1004, "Incompleto"},
      {1005, "Incompleto"}, {1006, "Incompleto"}, {1007, "Expedido"}, {1008, QString::fromUtf8("Em Expedição")},
      {1009, "Aprovado"},  {1010, "Cancelado"},  {1011, "Faturado"},   {1012, "Reprovado"},
      {1013, "Pendente"},
  };
  db::Query& q = form_->MainTable;
  for (const auto& [chave, situacao] : esperado) {
    ASSERT_TRUE(q.locate("SEQUENCIAL_PEDIDO", db::Value(chave))) << chave;
    EXPECT_EQ(QString::fromStdString(q.fieldByName("SITUACAO_PED").asString()), situacao) << chave;
  }
  ASSERT_TRUE(q.locate("SEQUENCIAL_PEDIDO", db::Value(1001)));
  EXPECT_DOUBLE_EQ(q.fieldByName("VALOR_TOTAL").asFloat(), 600);
  EXPECT_DOUBLE_EQ(q.fieldByName("PEDIDO_MINIMO").asFloat(), 500);
  EXPECT_EQ(q.fieldByName("NOME_CLIENTE").asString(), "Cliente Um Ltda");  // company shows the legal name
}

// The list carries the codes with one meaning each: CODIGO_CLIENTE / CODIGO_REPRESENTANTE are the
// customer's and the agent's own codes, CODIGO_ENTIDADE_* the codes of their entities, which the
// editor shows; and every column the editor reads of the order.
TEST_F(DigitacaoPedido, ListCarriesEntityCodesAndTheEditorsColumns) {
  busca();
  db::Query& q = form_->MainTable;
  ASSERT_TRUE(q.locate("SEQUENCIAL_PEDIDO", db::Value(1001)));
  EXPECT_EQ(q.fieldByName("CODIGO_CLIENTE").asInteger(), 1);
  EXPECT_EQ(q.fieldByName("CODIGO_ENTIDADE_CLIENTE").asInteger(), 901);
  EXPECT_EQ(q.fieldByName("CODIGO_REPRESENTANTE").asInteger(), 2);
  EXPECT_EQ(q.fieldByName("CODIGO_ENTIDADE_REPRESENTANTE").asInteger(), 702);
  EXPECT_EQ(q.fieldByName("NOME_FANTASIA_REPRESENTANTE").asString(), "AGENTE 2");
  for (const char* c : {"TIPO_QTDE_NEGOCIADA", "VARIACAO_UNIDADE_VENDIDA", "NUMERO_LACRE", "ID_CONTRATO",
                        "MODELO_IMPRESSAO_PEDIDO", "TABELA_CLIENTE", "TIPO_PRECO", "CODIGO_REGIAO_UF",
                        "SEQUENCIAL_SETOR_VENDA", "DESCRICAO_PORTO", "DESCRICAO_SECAO_COMERCIAL",
                        "RAZAO_CLIENTE_REMESSA", "DESC_ENTRADA_DEV", "UTILIZA_COTA_ESTOQUE",
                        "INFORMAR_QTDE_AUX_MOV_ESTOQUE", "NOME_FANTASIA_CLIENTE", "SEQUENCIAL_PEDIDO_ORIGEM",
                        "CODIGO_CLIENTE_REMESSA", "NUMERO_TABELA", "CODIGO_CONDICAO_PAGAMENTO"})
    EXPECT_NE(q.findField(c), nullptr) << c;
  ASSERT_TRUE(q.locate("SEQUENCIAL_PEDIDO", db::Value(1007)));
  // Order 1007 pairs customer 2 with agent 1 and order 1001 pairs customer 1 with agent 2.
  // Checking both shows that each entity code follows its own person and that the two are not
  // swapped.
  EXPECT_EQ(q.fieldByName("CODIGO_ENTIDADE_CLIENTE").asInteger(), 902);
  EXPECT_EQ(q.fieldByName("CODIGO_ENTIDADE_REPRESENTANTE").asInteger(), 701);
}

TEST_F(DigitacaoPedido, ListKeepsCompanyPeriodVisibilityAndExportRules) {
  // Each order tested below breaks or meets one rule and is otherwise an ordinary order, so a
  // failure points to that rule.
  const std::set<int> r = busca();
  EXPECT_FALSE(r.count(1020)) << "outside the period";
  EXPECT_FALSE(r.count(1030)) << "other company";
  EXPECT_TRUE(r.count(1021)) << "team of the user, who sees the team's orders";
  EXPECT_FALSE(r.count(1022)) << "team the user is not in";
  EXPECT_FALSE(r.count(1023)) << "export orders only in consultation";
  const db::Query& q = form_->MainTable;
  // The list carries its own count of orders in a column. It is compared with the number of
  // distinct keys read from the list.
  EXPECT_EQ(q.fieldByName("TOTAL_PEDIDO").asInteger(), static_cast<int64_t>(r.size()));
  // invoiced 40 days ago: found by invoicing date, not by issue date
  form_->componentRef<QComboBox>("ComboTipoData").setCurrentIndex(1);
  // Three days around the invoicing date of order 1011, 40 days ago. The order was issued today,
  // so it can appear here just because the search now goes by invoicing date.
  form_->componentRef<QDateEdit>("Data").setDate(QDate::currentDate().addDays(-41));
  form_->componentRef<QDateEdit>("DataFinal").setDate(QDate::currentDate().addDays(-39));
  form_->B_LocalizaClick();
  EXPECT_EQ(chaves(), std::set<int>{1011});
}

// The list as the screen opens it on company 802 (the search's own period text) against the
// period written as the original wrote it, and its item figures against the original's one
// subquery per figure: same rows, same order, same values, whichever date the list goes by.
TEST_F(DigitacaoPedido, ListGivesTheOriginalRowsOrderAndFigures) {
  // The offsets are days from today with a part of a day as the time, and they sit close to
  // midnight on purpose: -2 + 86399 / 86400.0 is one second before the end of the day before
  // yesterday. The decimal point matters, as whole numbers would divide to 0. The item updates
  // then cover a cancelled label, a weighed shipped item, a shipped item with zero weight and
  // quantity, and a shipped item with a discount.
  test::superExec(R"(
    INSERT INTO varno_ven.produto (codigo_produto, descricao, codigo_unidade_medida, codigo_unidade_peso, peso_liquido)
      VALUES ('PK', 'Peca kg', 'UN', 'KG', 2.5), ('CX', 'Caixa', 'CX', NULL, 20) ON CONFLICT DO NOTHING;
    INSERT INTO varno_ven.item_preco (sequencial_tabela_preco, sequencial_produto, fator)
      SELECT 2, sequencial_produto, 3 FROM varno_ven.produto WHERE codigo_produto = 'PK';
    INSERT INTO varno_ven.pedido (sequencial_pedido, codigo_empresa, codigo_cliente, codigo_representante,
        sequencial_tabela_preco, sequencial_regiao_venda, sequencial_categoria_pedido, situacao, fechado,
        data_emissao, data_faturamento, numero_pedido, sequencial_condicao_pagamento, id_especie_cobranca,
        usuario_digitacao, quantidade_prevista)
      SELECT v.k, 802, v.c, 2, v.t, 1, 1, v.s, 1, trunc(sysdate()) + v.e, trunc(sysdate()) + v.f, v.k::text, 1, 1,
             'OUTRO', v.q
        FROM (VALUES (1101, 1, 1, 'A', -2 + 86399 / 86400.0, NULL::numeric, NULL::numeric),
                     (1102, 1, 1, 'F', -1, -1 + 0.5, NULL),
                     (1103, 12, 2, 'A', -1 + 0.5, NULL, 10),
                     (1104, 2, 1, 'E', 0, NULL, NULL),
                     (1105, 2, 1, 'F', -3 + 86399 / 86400.0, -2, NULL),
                     (1106, 1, 1, 'F', -8, 86399 / 86400.0, NULL),
                     (1107, 1, 1, 'C', -1 + 1 / 86400.0, -3 + 86399 / 86400.0, NULL))
             v (k, c, t, s, e, f, q);
  )" + test::itensComoTela("(1101, 1101, 'P1', 6, 100.125, 'P'), (1102, 1101, 'PK', 3, 10, 'U'), "
                           "(1103, 1101, 'CX', 2, 26, 'U'), (1104, 1102, 'P1', 5, 20, 'P'), "
                           "(1105, 1102, 'PK', 2, 11, 'U'), (1106, 1103, 'PK', 4, 9.99, 'U'), "
                           "(1107, 1103, 'P1', 7.5, 3, 'P'), (1108, 1105, 'P1', 1, 10, 'P'), "
                           "(1109, 1106, 'CX', 3, 5, 'U'), (1110, 1107, 'P1', 1, 10, 'P')") + R"(
    UPDATE varno_ven.item_pedido SET rotulo = 'CANCELADO' WHERE sequencial_item_pedido = 1103;
    UPDATE varno_ven.item_pedido SET expedido = 1, quantidade_peso = 5.55, modo_embarque = 'B'
     WHERE sequencial_item_pedido = 1104;
    UPDATE varno_ven.item_pedido SET expedido = 1, quantidade_peso = 0, quantidade_expedido = 0, peso_medio_estoque = 2.25
     WHERE sequencial_item_pedido = 1105;
    UPDATE varno_ven.item_pedido SET expedido = 1, quantidade_expedido = 2, desconto = 10 WHERE sequencial_item_pedido = 1109;
  )");
  // The reference period: it cuts the time from the order's date and from both limits, so whole
  // days are compared at both ends. It is slow but plain, and the search's own text must pick the
  // same rows.
  const std::string antigo = " AND  DECODE(:TIPO_DATA, 0, TRUNC(PEDIDO.DATA_EMISSAO), TRUNC(PEDIDO.DATA_FATURAMENTO)) "
                             "BETWEEN TRUNC(:DATA) AND TRUNC(:DATA_FINAL)";
  // Every value of every row, in list order.
  const auto lista = [&](const std::string& periodo, int tipo, int de, int ate) {
    // Runs the list's SQL on company 802 with the given period text in place of its marker and
    // returns one string per row. The day limits are offsets from the server's day. Running both
    // texts through the same function leaves the period as the one difference between them.
    db::Query q(*conn_);
    QStringList linhas = QString::fromUtf8(SqlListaPedidos()).split('\n');
    common::SubstituiTextoSQL(linhas, "/*FILTRO_DATA*/", QString::fromStdString(periodo));
    q.sql().setText(linhas.join('\n').toStdString());
    // The parameter is looked up and not demanded, because the period text decides whether it
    // exists. The reference text contains it, and the search's text may do without it.
    if (db::Param* p = q.params().find("TIPO_DATA")) p->setAsInteger(tipo);
    const db::DateTime hoje = common::RetornaDataHoraServidor().date();
    // The lower limit is set to 18:00 of its day. With a limit of yesterday, order 1102 issued
    // yesterday at 00:00 must still be listed, so a period text that kept the time would lose it.
    q.paramByName("DATA").setAsDateTime(hoje + de + 0.75);  // the search's days carry no time; TRUNC drops one
    q.paramByName("DATA_FINAL").setAsDateTime(hoje + ate);
    for (const char* n : {"SOMENTE_AGUARDANDO_LIBERACAO", "CONSULTA", "REGIAO_VENDA", "CODIGO_EQUIPE_VENDA"})
      q.paramByName(n).setAsFloat(0);
    q.paramByName("CODIGO_EMPRESA").setAsFloat(802);
    q.open();
    std::vector<std::string> r;
    for (q.first(); !q.eof(); q.next()) {
      std::string linha;
      // Names and values of all columns go into the string, so two equal vectors mean the same
      // columns, values, rows and row order.
      for (int c = 0; c < q.fieldCount(); ++c) linha += q.field(c).fieldName() + "=" + q.field(c).asString() + ";";
      r.push_back(linha);
    }
    return r;
  };
  // Date type, first and last day as offsets, and the expected number of rows. For {0, -1, -1} the
  // issue dates of 1102, 1103 and 1107 fall on yesterday, giving 3. For {0, -3, 0} six of the new
  // orders and the suite's 1030 give 7, as 1106 was issued eight days ago. Orders without an
  // invoicing date drop out when the type is 1.
  struct Periodo {
    int tipo, de, ate;
    size_t linhas;
  } periodos[] = {{0, -1, -1, 3}, {0, -2, -1, 4}, {0, -3, 0, 7}, {0, -30, -9, 0}, {1, -1, -1, 1},
                  {1, -3, -2, 2}, {1, 0, 0, 1}, {1, -30, 0, 4}};
  for (const Periodo& p : periodos) {
    const std::vector<std::string> novo = lista(FiltroPeriodo(p.tipo), p.tipo, p.de, p.ate);
    EXPECT_EQ(novo, lista(antigo, p.tipo, p.de, p.ate)) << "date " << p.tipo << " from " << p.de << " to " << p.ate;
    // The count is checked apart from the comparison, since two lists that are both wrongly empty
    // would compare as equal.
    EXPECT_EQ(novo.size(), p.linhas) << "date " << p.tipo << " from " << p.de << " to " << p.ate;
  }

  // Each order's figures as the original's subqueries give them.
  db::Query q(*conn_);
  QStringList linhas = QString::fromUtf8(SqlListaPedidos()).split('\n');
  common::SubstituiTextoSQL(linhas, "/*FILTRO_DATA*/", FiltroPeriodo(0));
  q.sql().setText(linhas.join('\n').toStdString());
  // Ten days back takes in order 1106, issued eight days ago, so the seven orders of this test are
  // all compared.
  q.paramByName("DATA").setAsDateTime(common::RetornaDataHoraServidor().date() - 10);
  q.paramByName("DATA_FINAL").setAsDateTime(common::RetornaDataHoraServidor().date());
  for (const char* n : {"SOMENTE_AGUARDANDO_LIBERACAO", "CONSULTA", "REGIAO_VENDA", "CODIGO_EQUIPE_VENDA"})
    q.paramByName(n).setAsFloat(0);
  q.paramByName("CODIGO_EMPRESA").setAsFloat(802);
  q.open();
  ASSERT_EQ(q.recordCount(), 8);  // with the suite's order 1030 of today
  int comValor = 0;
  for (q.first(); !q.eof(); q.next()) {
    const double pedido = q.fieldByName("SEQUENCIAL_PEDIDO").asFloat();
    db::Query o(*conn_);
    // Works out each figure of one order in a subquery of its own, as the reference for the list's
    // columns. For the weight, a shipped item with a recorded weight counts that weight; otherwise
    // a 'U' item counts quantity times average weight, and the rest count their quantity. Order
    // 1102 gives 5.55 + 2 x 2.25 = 10.05. In the mix figure, NULLIF turns a zero weight into NULL,
    // so the division has no zero divisor.
    o.sql().setText(R"(SELECT VARNO_VEN.VALOR_PEDIDO(PEDIDO.SEQUENCIAL_PEDIDO) VALOR_TOTAL,
       (SELECT COUNT(*) FROM VARNO_VEN.ITEM_PEDIDO IT WHERE IT.SEQUENCIAL_PEDIDO = PEDIDO.SEQUENCIAL_PEDIDO) QUANTIA_ITENS,
       (SELECT COUNT(*) FROM VARNO_VEN.ITEM_PEDIDO IT
         WHERE IT.SEQUENCIAL_PEDIDO = PEDIDO.SEQUENCIAL_PEDIDO AND IT.EXPEDIDO = 1) COUNT_EXPEDIDO,
       NVL((SELECT SUM(NVL(IT.QUANTIDADE_PESO, 0)) FROM VARNO_VEN.ITEM_PEDIDO IT
             WHERE IT.SEQUENCIAL_PEDIDO = PEDIDO.SEQUENCIAL_PEDIDO), 0) QUANTIDADE_PESO,
       NVL((SELECT SUM(NVL(IT.QUANTIDADE_EXPEDIDO, 0)) FROM VARNO_VEN.ITEM_PEDIDO IT
             WHERE IT.SEQUENCIAL_PEDIDO = PEDIDO.SEQUENCIAL_PEDIDO), 0) QUANTIDADE_EXPEDIDO,
       (SELECT COUNT(*) FROM VARNO_VEN.ITEM_PEDIDO IT
         WHERE IT.SEQUENCIAL_PEDIDO = PEDIDO.SEQUENCIAL_PEDIDO AND IT.MODO_EMBARQUE = 'B') MODO_EMBARQUE,
       NVL((SELECT SUM(CASE WHEN IT.EXPEDIDO = 1 AND NVL(IT.QUANTIDADE_PESO, 0) <> 0 THEN IT.QUANTIDADE_PESO
                            WHEN IT.TIPO_UNIDADE_MEDIDA = 'U'
                              THEN IT.QUANTIDADE * NVL(IT.PESO_MEDIO_ESTOQUE, NVL(PR.PESO_LIQUIDO, 0))
                            ELSE IT.QUANTIDADE END)
              FROM VARNO_VEN.ITEM_PEDIDO IT JOIN VARNO_VEN.PRODUTO PR ON PR.SEQUENCIAL_PRODUTO = IT.SEQUENCIAL_PRODUTO
             WHERE IT.SEQUENCIAL_PEDIDO = PEDIDO.SEQUENCIAL_PEDIDO), 0) PESO,
       NVL(PEDIDO.QUANTIDADE_PREVISTA, 0)
         - NVL((SELECT SUM(VARNO_VEN.PKG_ITEM_PRECO.CALCULA_FATOR(PEDIDO.SEQUENCIAL_TABELA_PRECO, IT.SEQUENCIAL_PRODUTO,
                             CASE WHEN IT.EXPEDIDO = 1 THEN DECODE(NVL(IT.QUANTIDADE_EXPEDIDO, 0), 0, IT.QUANTIDADE,
                                                                  IT.QUANTIDADE_EXPEDIDO)
                                  WHEN IT.TIPO_UNIDADE_MEDIDA = 'U' THEN IT.QUANTIDADE
                                  ELSE IT.QUANTIDADE / NVL(NULLIF(NVL(IT.PESO_MEDIO_ESTOQUE, PR.PESO_LIQUIDO), 0),
                                                           NULLIF(PR.PESO_LIQUIDO, 0)) END))
                  FROM VARNO_VEN.ITEM_PEDIDO IT JOIN VARNO_VEN.PRODUTO PR ON PR.SEQUENCIAL_PRODUTO = IT.SEQUENCIAL_PRODUTO
                 WHERE IT.SEQUENCIAL_PEDIDO = PEDIDO.SEQUENCIAL_PEDIDO), 0) RESTANTE_MIX_PRODUTO
  FROM VARNO_VEN.PEDIDO PEDIDO WHERE PEDIDO.SEQUENCIAL_PEDIDO = :P)");
    o.paramByName("P").setAsFloat(pedido);
    o.open();
    // The columns are taken from the reference query and looked up in the list by name. A figure
    // added to the reference is therefore compared without another line here, provided that the
    // list has a column of that name.
    for (int c = 0; c < o.fieldCount(); ++c) {
      const std::string nome = o.field(c).fieldName();
      EXPECT_EQ(q.fieldByName(nome).asString(), o.field(c).asString()) << nome << " of order " << pedido;
      if (nome == "VALOR_TOTAL") {
        EXPECT_EQ(q.fieldByName("VALOR_TOTAL_GRID").asString(), o.field(c).asString()) << pedido;
        // Adds 1 for an order whose value is not zero. This guards the comparison above, which
        // would also hold if both sides gave zero for the orders with items.
        comValor += o.field(c).asFloat() != 0;
      }
    }
  }
  // Of the eight orders listed, 1104 is the one without items, which leaves seven.
  EXPECT_EQ(comValor, 7) << "every order with items has a value";
  // The keys are fixed and inserted without ON CONFLICT, so rows left behind would break a second
  // run on the same database. The price factor goes as well, because order 1013 of the shared rows
  // uses price table 2.
  test::superExec("DELETE FROM varno_ven.item_pedido WHERE sequencial_pedido BETWEEN 1101 AND 1107;"
                  "DELETE FROM varno_ven.pedido WHERE sequencial_pedido BETWEEN 1101 AND 1107;"
                  "DELETE FROM varno_ven.item_preco WHERE sequencial_tabela_preco = 2;");
}

TEST_F(DigitacaoPedido, SearchByOrderNumberIgnoresPeriodAndStatuses) {
  form_->componentRef<QCheckBox>("cbIncompletos").setChecked(false);
  form_->componentRef<QCheckBox>("cbAprovados").setChecked(false);
  // Order 1020 lies outside the searched days, and the box for approved orders is unticked. It is
  // found all the same, because an order number sets both filters aside.
  EXPECT_EQ(busca(cpNumeroPedido, opIgual, "1020"), std::set<int>{1020});
  EXPECT_EQ(form_->MainTable.params().find("TIPO_DATA"), nullptr);
  form_->Word_SearchChange();  // a number typed: period and statuses do not apply
  EXPECT_FALSE(form_->componentRef<QComboBox>("ComboPeriodo").isEnabled());
  EXPECT_FALSE(form_->componentRef<QCheckBox>("cbAprovados").isEnabled());
  // The typed number stays in the box and just the field changes. That is enough to bring the
  // period back, so the controls depend on field and value together.
  form_->componentRef<QComboBox>("ComboCampo").setCurrentIndex(cpCliente);
  form_->Word_SearchChange();
  EXPECT_TRUE(form_->componentRef<QComboBox>("ComboPeriodo").isEnabled());
}

// Runs the conditions through the real list. Customer "contains 2" finds customers 2 and 12, yet
// order 1022 of customer 12 stays out because the team rule still applies. The value with quotes
// finds nothing, as it is compared as plain text.
TEST_F(DigitacaoPedido, SearchPerFieldBindsTheValue) {
  struct Case {
    int campo, operador;
    QString valor;
    std::set<int> esperado;
  } cases[] = {
      {cpCategoria, opIgual, "4", {1007}},
      {cpRomaneio, opIgual, "77", {1007, 1009}},
      {cpCliente, opIgual, "12", {1013, 1021}},
      {cpCliente, opContendo, "2", {1007, 1008, 1009, 1010, 1011, 1012, 1013, 1021}},
      {cpCnpjCpf, opIniciado, "9988", {1007, 1008, 1009, 1010, 1011, 1012}},
      {cpCnpjCpf, opContendo, "1' OR '1'='1", {}},
      {cpEquipeVenda, opIgual, "AB-12", {1021}},
      {cpRegiaoVenda, opIgual, "3", {1007, 1008, 1009, 1010, 1011, 1012}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(busca(c.campo, c.operador, c.valor), c.esperado) << "case " << (&c - cases);
    // Just the value with quotes is looked up in the sent SQL. A short value such as "4" could
    // stand there for other reasons and would prove nothing.
    if (c.valor.contains('\''))
      EXPECT_EQ(form_->MainTable.lastSentSql().find(c.valor.toStdString()), std::string::npos)
          << "value pasted into the SQL";
  }
  // The parameter still holds the value of the last case, so this line depends on the region
  // search staying at the end of the table.
  EXPECT_EQ(form_->MainTable.paramByName("PESQUISA").asString(), "3");
}

TEST_F(DigitacaoPedido, StatusBoxesFilterTheList) {
  TF_DigitacaoPedido& f = *form_;
  f.componentRef<QCheckBox>("cbSituacoes").setChecked(true);
  // In Qt, setChecked does not emit clicked, so the handler is called by hand here. The mouse
  // clicks below do emit it and run the handlers through their connections.
  f.cbSituacoesClick();
  QTest::mouseClick(&f.componentRef<QCheckBox>("cbIncompletos"), Qt::LeftButton);  // unticking one unticks "all"
  EXPECT_FALSE(f.componentRef<QCheckBox>("cbSituacoes").isChecked());
  QTest::mouseClick(&f.componentRef<QCheckBox>("cbIncompletos"), Qt::LeftButton);
  EXPECT_TRUE(f.componentRef<QCheckBox>("cbSituacoes").isChecked());
  for (const char* cb :
       {"cbIncompletos", "cbPendentes", "cbAprovados", "cbEmExpedicao", "cbFaturados", "cbReprovados", "cbExpedidos"})
    f.componentRef<QCheckBox>(cb).setChecked(false);
  // The loop above unticks seven of the eight statuses. What is left is Cancelado, and 1010 is the
  // cancelled order in the searched range.
  EXPECT_EQ(busca(), std::set<int>{1010});
}

// The item query does not get the order keys in its text: the search writes them to CLAUSULA_IN
// under CHAVE 2 and the items are read through that table. Comparing list, table and items shows
// that the three hold the same orders, with no keys left over from an earlier search.
TEST_F(DigitacaoPedido, ItemDetailReadsTheListedOrdersThroughClausulaIn) {
  busca(cpCliente, opIgual, "2");
  const std::set<int> listados = chaves();
  std::set<int> naClausula;
  db::withQuery([&](db::Query& q) {
    q.sql().setText("SELECT NUMERO FROM VARNO.CLAUSULA_IN WHERE CHAVE = 2");
    q.open();
    while (!q.eof()) {
      naClausula.insert(static_cast<int>(q.fieldByName("NUMERO").asInteger()));
      q.next();
    }
  });
  EXPECT_EQ(naClausula, listados);
  std::set<int> dosItens;
  db::Query& it = form_->Q_ItemPedido;
  ASSERT_TRUE(it.active());
  it.first();
  while (!it.eof()) {
    dosItens.insert(static_cast<int>(it.fieldByName("SEQUENCIAL_PEDIDO").asInteger()));
    it.next();
  }
  EXPECT_EQ(dosItens, listados);
  // The cursor is moved to the last order first, so that finding it on the first one afterwards is
  // the work of the search.
  form_->MainTable.last();
  form_->B_LocalizaClick();
  EXPECT_EQ(form_->MainTable.recNo(), 1);  // back on the first order after loading the items
}

TEST_F(DigitacaoPedido, ManifestConsultationOpensOneOrderWithExportOrders) {
  TF_DigitacaoPedido& f = *form_;
  // The consultation compares the issue date by equality, so the day must carry no time. It comes
  // from the server, as the seeded issue dates do.
  db::DateTime hoje = common::RetornaDataHoraServidor().date();
  f.ConsultaPedidoRomaneio(801, 1023, 1, hoje);
  EXPECT_EQ(f.origem, "CO");
  const std::string sql = f.MainTable.sql().text();
  EXPECT_NE(sql.find(" AND PEDIDO.DATA_EMISSAO = :DATA "), std::string::npos);
  EXPECT_NE(sql.find(" AND PEDIDO.SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO "), std::string::npos);
  ASSERT_TRUE(f.MainTable.active());
  EXPECT_EQ(chaves(), std::set<int>{1023});
  // This parameter lets export orders through; the ordinary list sends 0 and leaves 1023 out. The
  // form stays in consultation, which is why the search at the end of the test lists 1023 again.
  EXPECT_EQ(f.MainTable.paramByName("CONSULTA").asFloat(), 1);
  EXPECT_EQ(f.MainTable.fieldByName("RE").asFloat(), 1);
  // the same order on another day is not found
  f.ConsultaPedidoRomaneio(801, 1023, 1, db::DateTime(hoje.days - 1));
  EXPECT_TRUE(f.MainTable.isEmpty());
  // the list search from consultation keeps export orders
  EXPECT_TRUE(busca().count(1023));
}

TEST_F(DigitacaoPedido, SalesTeamAndRegionOfTheSearch) {
  TF_DigitacaoPedido& f = *form_;
  // Shows what the two functions give for an empty value: a team search with nothing typed gives
  // an empty text, while a region search gives "0". A field other than the two gives "0" for both,
  // even with a number typed, so customer 12 is not taken for team 12.
  struct Case {
    int campo;
    QString valor, eqp, reg;
  } cases[] = {
      {cpEquipeVenda, "", "", "0"},      {cpEquipeVenda, " 12 ", "12", "0"}, {cpRegiaoVenda, "", "0", "0"},
      {cpRegiaoVenda, " 3 ", "0", "3"}, {cpCliente, "12", "0", "0"},
  };
  for (const auto& c : cases) {
    f.componentRef<QComboBox>("ComboCampo").setCurrentIndex(c.campo);
    f.componentRef<QLineEdit>("Word_Search").setText(c.valor);
    EXPECT_EQ(f.EqpVenda(), c.eqp) << "case " << (&c - cases);
    EXPECT_EQ(f.RegVenda(), c.reg) << "case " << (&c - cases);
  }
  f.setFiltroDigitacaoPedido("E");
  EXPECT_EQ(f.filtroDigitacaoPedido(), "E");
}

TEST_F(DigitacaoPedido, FreightModalitiesOfAManifest) {
  // Puts two orders with the same freight modality on manifest 501. The cases below add a third
  // order whose modality is first NULL and then 0, and both must count as different from 1.
  test::superExec(R"(
    UPDATE varno_ven.pedido SET sequencial_romaneio = 501, codigo_modalidade_frete = 1
     WHERE sequencial_pedido IN (1001, 1002);
  )");
  TF_DigitacaoPedido& f = *form_;
  ScriptedPrompts prompts;
  f.selecionaEmpresa(801);
  f.ComboEmpresaCloseUp();
  EXPECT_TRUE(f.ValidaTipoFretePedidoRomaneio(501));
  // A manifest without orders has nothing to mix, so it passes without a prompt.
  EXPECT_TRUE(f.ValidaTipoFretePedidoRomaneio(999));  // no order
  test::superExec("UPDATE varno_ven.pedido SET sequencial_romaneio = 501, codigo_modalidade_frete = NULL "
                  "WHERE sequencial_pedido = 1003;");
  prompts.expect(QString::fromUtf8("Atenção!\nNão podem ser misturados em um mesmo Romaneio pedidos com Modalidades "
                                   "de Frete diferentes. Verifique!"),
                 ui::mrOk, ui::MsgKind::Warning);
  // The expected prompt is registered before the call, because the warning appears inside it. The
  // function warns and then returns false, so its caller need not tell the user again.
  EXPECT_FALSE(f.ValidaTipoFretePedidoRomaneio(501));
  test::superExec("UPDATE varno_ven.pedido SET codigo_modalidade_frete = 0 WHERE sequencial_pedido = 1003;");
  prompts.expect(QString::fromUtf8("Atenção!\nNão podem ser misturados em um mesmo Romaneio pedidos com Modalidades "
                                   "de Frete diferentes. Verifique!"),
                 ui::mrOk, ui::MsgKind::Warning);
  EXPECT_FALSE(f.ValidaTipoFretePedidoRomaneio(501));
  prompts.verify();
  EXPECT_EQ(prompts.transcript().back().caption, QString::fromUtf8("Atenção"));
  // a company that does not check modalities never asks
  f.selecionaEmpresa(802);
  f.ComboEmpresaCloseUp();
  EXPECT_TRUE(f.ValidaTipoFretePedidoRomaneio(501));
  // Manifest and modality go back to NULL, as these three orders are part of the shared rows.
  test::superExec("UPDATE varno_ven.pedido SET sequencial_romaneio = NULL, codigo_modalidade_frete = NULL "
                  "WHERE sequencial_pedido IN (1001, 1002, 1003);");
}

TEST_F(DigitacaoPedido, CustomerChosenInTheSearchDialogFillsValueAndName) {
  TF_DigitacaoPedido& f = *form_;
  f.selecionaEmpresa(801);
  f.ComboEmpresaCloseUp();
  f.componentRef<QComboBox>("ComboCampo").setCurrentIndex(cpCliente);
  f.ComboCampoCloseUp();
  EXPECT_FALSE(f.componentRef<QFrame>("pnPesqCliente").isHidden());
  EXPECT_TRUE(f.componentRef<QFrame>("pnPesqRegiaoVenda").isHidden());
  ScriptedModalRunner runner;
  // The handler must be in place before the button is clicked, since the click does not return
  // until the dialog has closed. The dialog offers two columns; the row is found by the first one,
  // the customer's code, and the accepted row fills both the search value and the name label.
  runner.once("F_PesquisaGlobal5", [](ui::Form& form) {
    auto& d = static_cast<forms::TF_PesquisaGlobal5&>(form);
    EXPECT_EQ(d.Query.fieldCount(), 2);
    EXPECT_TRUE(d.Query.locate(d.Query.fields().at(0)->fieldName(), db::Value(2)));
    d.setModalResult(ui::mrOk);
  });
  f.componentRef<QPushButton>("btnPesquisaCliente").click();
  runner.verify();
  EXPECT_EQ(f.componentRef<QLineEdit>("Word_Search").text(), "2");
  EXPECT_EQ(f.componentRef<QLabel>("lbCliente").text(), "Cliente Dois SA");
}

TEST_F(DigitacaoPedido, NumericFieldWithLettersLeavesTheListClosed) {
  // Equality on a code converts the bound value with TO_NUMBER, and the server refuses "ABC". The
  // error reaches the caller and the list stays closed, so no rows of an earlier search can be
  // taken for the answer.
  EXPECT_THROW(busca(cpCliente, opIgual, "ABC"), db::DbError);
  EXPECT_FALSE(form_->MainTable.active());
}

TEST_F(DigitacaoPedido, ShowingTheListMarksOrderEntry) {
  TF_DigitacaoPedido& f = *form_;
  // The flag and the box are set to the opposite of what is expected, so the checks below show
  // that opening the form resets them.
  f.ChamadaTelaDetalhe = true;
  f.componentRef<QCheckBox>("cb_somente_aguardando_liberacao").setChecked(true);
  f.showForm();
  EXPECT_EQ(f.origem, "CA");
  EXPECT_FALSE(f.ChamadaTelaDetalhe);
  EXPECT_FALSE(f.componentRef<QCheckBox>("cb_somente_aguardando_liberacao").isChecked());
  // the seller may not release prices
  EXPECT_TRUE(f.componentRef<QFrame>("pnl_aguardando_liberacao_preco").isHidden());
  EXPECT_EQ(f.componentRef<QDateEdit>("Data").date(), QDate::currentDate());
  f.close();
}

// ---- the order row held for the editor

TEST_F(DigitacaoPedido, NewOrderDefaultsAndHeaderStatements) {
  TF_DigitacaoPedido& f = *form_;
  ScriptedPrompts prompts;  // no alert for this company
  busca(cpNumeroPedido, opIgual, "1009");
  const QDate inicio = QDate::currentDate().addDays(5);
  // A new order takes its issue date from the list's first day and not from the clock. Five days
  // ahead makes the two differ.
  f.componentRef<QDateEdit>("Data").setDate(inicio);  // a list that starts in the future
  db::Query& q = f.MainTable;
  q.insert();
  const int64_t chave = q.fieldByName("SEQUENCIAL_PEDIDO").asInteger();
  // The number is drawn from the sequence when the row is inserted in the form, before anything is
  // saved. An order given up later leaves a gap in the numbering.
  EXPECT_EQ(db::scalar("SELECT last_value FROM varno_ven.sq_pedido").asInteger(), chave);
  EXPECT_EQ(q.fieldByName("NUMERO_PEDIDO").asString(), std::to_string(chave));
  EXPECT_EQ(q.fieldByName("CODIGO_EMPRESA").asInteger(), 801);
  EXPECT_EQ(q.fieldByName("USUARIO_DIGITACAO").asString(), "VENDEDOR");
  EXPECT_EQ(q.fieldByName("SITUACAO").asString(), "A");
  EXPECT_EQ(q.fieldByName("MERCADO").asString(), "I");
  EXPECT_EQ(q.fieldByName("TIPO_FRETE").asString(), "C");
  EXPECT_EQ(q.fieldByName("FECHADO").asInteger(), 0);
  EXPECT_EQ(q.fieldByName("SITUACAO_PED").asString(), "Incompleto");
  EXPECT_EQ(q.fieldByName("SEQUENCIAL_REGIAO_VENDA").asInteger(), 0);
  EXPECT_EQ(q.fieldByName("DATA_EMISSAO").asDateTime().format("dd/mm/yyyy"),
            inicio.toString("dd/MM/yyyy").toStdString());
  EXPECT_TRUE(q.fieldByName("ORIGEM").isNull());
  // the hidden form never read the numbering control: no occurrence row
  EXPECT_EQ(db::scalar("SELECT COUNT(*) FROM varno_ven.ocorrencia_pedido").asInteger(), 0);

  for (auto [n, v] : std::initializer_list<std::pair<const char*, double>>{
           {"SEQUENCIAL_CATEGORIA_PEDIDO", 1}, {"CODIGO_CLIENTE", 1}, {"SEQUENCIAL_TABELA_PRECO", 1},
           {"SEQUENCIAL_CONDICAO_PAGAMENTO", 1}, {"CODIGO_REPRESENTANTE", 1}, {"ID_ESPECIE_COBRANCA", 1},
           {"SEQUENCIAL_REGIAO_VENDA", 1}})
    q.fieldByName(n).setValue(db::Value(v));
  // the statements themselves: a caller that posts without the header rules
  f.validarGravacaoPedido = false;
  // Three separate steps: post puts the row in the form's pending changes, applyUpdates writes
  // them to the database, and commitUpdates settles them so that the next edit starts from the
  // saved row.
  q.post();
  q.applyUpdates();
  q.commitUpdates();
  const std::string onde = " FROM varno_ven.pedido WHERE sequencial_pedido = " + std::to_string(chave);
  // Neither field was filled in, so these values come from the insert statement: "S/N" for the
  // customer's order number and 0 for the discount.
  EXPECT_EQ(db::scalar("SELECT pedido_cliente" + onde).asString(), "S/N");
  EXPECT_EQ(db::scalar("SELECT desconto_concedido" + onde).asFloat(), 0);
  EXPECT_EQ(db::scalar("SELECT situacao" + onde).asString(), "A");

  // a change never touches status, number, company, origin or closing
  test::superExec("UPDATE varno_ven.pedido SET situacao = 'E', fechado = 1 WHERE sequencial_pedido = " +
                  std::to_string(chave));
  // The database now holds 'E' and closed, while the form still has the values it read. The edit
  // even sets the status to 'C', but the update statement leaves that column out, so 'E' and 1
  // remain.
  q.edit();
  q.fieldByName("PEDIDO_CLIENTE").setValue(db::Value("PC-9"));
  q.fieldByName("SITUACAO").setValue(db::Value("C"));
  q.post();
  q.applyUpdates();
  q.commitUpdates();
  EXPECT_EQ(db::scalar("SELECT pedido_cliente" + onde).asString(), "PC-9");
  EXPECT_EQ(db::scalar("SELECT situacao || fechado" + onde).asString(), "E1");

  // deleting removes the reserved invoice numbers first
  test::superExec("INSERT INTO varno_mat.inutilizacao_nfe (id_inutilizacao_nfe, sequencial_pedido, serie, numero_inicial) "
                  "VALUES (1, " + std::to_string(chave) + ", '1', 55), (2, 1009, '1', 56);");
  q.remove();
  q.applyUpdates();
  q.commitUpdates();
  EXPECT_EQ(db::scalar("SELECT COUNT(*)" + onde).asInteger(), 0);
  // Two reserved numbers were inserted, one for the deleted order and one for 1009. One remaining
  // row shows that the deletion kept to its own order.
  EXPECT_EQ(db::scalar("SELECT COUNT(*) FROM varno_mat.inutilizacao_nfe").asInteger(), 1);
}

TEST_F(DigitacaoPedido, CompanySequenceReinvoicingOriginAndPendingAlert) {
  // Gives company 801 its own number sequence, with the grant the sessions need to draw from it,
  // and turns on the alert with a limit of 45 days. The user is also tied to entity 1, which is
  // that of agent 1, the agent of the old order 1020.
  test::superExec(R"(
    CREATE SEQUENCE varno_ven.sq_pedido_801 START 70000;
    GRANT USAGE, SELECT ON SEQUENCE varno_ven.sq_pedido_801 TO "VARNO_USER";
    UPDATE varno_ven.parametros SET sq_pedido = 'VARNO_VEN.SQ_PEDIDO_801', emitir_alerta_pedido_pendente = 1,
           cancelar_aut_pedidos = 1, dias_cancelamento_pedido = 45 WHERE codigo_empresa = 801;
    UPDATE varno_rh.funcionario SET id_entidade = 1 WHERE username = 'VENDEDOR';
  )");
  // The form made in SetUp read its parameters before the update above, so a second one is created
  // here to see the new values.
  TF_DigitacaoPedido f;  // parameters read at creation
  f.selecionaEmpresa(801);
  f.ComboEmpresaCloseUp();
  f.origem = "BO";
  f.CODIGO_CLIENTE_REFATURAMENTO = 12;
  ScriptedPrompts prompts;
  // order 1020 was typed 40 days ago: 45 days to cancel leave 5
  prompts.expect(QString::fromUtf8("Atenção! Existem pedidos pendentes digitados em dias anteriores, verifique para "
                                   "atualizar as infromações. Não havendo atualizações o pedido será cancelado em 5 "
                                   "dias!"),
                 ui::mrOk, ui::MsgKind::Warning);
  // Inserting the row raises the alert and fills in the order at once. The number is the first of
  // the company's sequence, and origin 'BO' brings in the reinvoicing customer and marks the order
  // with 'R'.
  f.MainTable.insert();
  prompts.verify();
  EXPECT_EQ(f.MainTable.fieldByName("SEQUENCIAL_PEDIDO").asInteger(), 70000);
  EXPECT_EQ(f.MainTable.fieldByName("CODIGO_ENTIDADE_CLIENTE").asInteger(), 12);
  EXPECT_EQ(f.MainTable.fieldByName("ORIGEM").asString(), "R");
  // Drops the new order before anything is written. The drawn number 70000 is not given back to
  // the sequence.
  f.MainTable.cancel();
  // Returns the company to the general sequence and turns off the alert, since forms created by
  // later tests read the same parameters.
  test::superExec(R"(
    UPDATE varno_ven.parametros SET sq_pedido = NULL, emitir_alerta_pedido_pendente = 0, cancelar_aut_pedidos = 0
     WHERE codigo_empresa = 801;
    UPDATE varno_rh.funcionario SET id_entidade = NULL WHERE username = 'VENDEDOR';
  )");
}

// ---- overdue customers

class ClienteInadimplente : public DigitacaoPedido {
 protected:
  static void SetUpTestSuite() {
    // This function hides the one of the base class, so the base must be called by name to open
    // the connection and seed the shared rows. The customers and titles below refer to companies
    // and payment kinds that it inserts.
    DigitacaoPedido::SetUpTestSuite();
    // One reason to pass or stop per row. Customer 50 has a settled title, an unpaid one of kind 3
    // ('AV') and a past cheque whose movement has no return reason, and still counts as up to
    // date. Customer 51 is due today, 52 was due yesterday, and 53 has a returned cheque. Customer
    // 54 has two debts, the one with the lower key falling due later.
    test::superExec(R"(
      INSERT INTO varno_fin.cliente (codigo_cliente, razao_social) VALUES
        (50, 'Em Dia'), (51, 'Vence Hoje'), (52, 'Atrasado'), (53, 'Cheque Devolvido'), (54, 'Dois Debitos');
      INSERT INTO varno_fin.titulo_receber (sequencial_titulo_receber, codigo_empresa, codigo_empresa_local,
                                            id_especie_cobranca, codigo_cliente, numero_titulo, data_vencimento,
                                            valor, data_baixa) VALUES
        (1, 801, 801, 1, 50, 'T1', trunc(sysdate()) - 10, 100, trunc(sysdate()) - 5),
        (2, 801, 801, 1, 51, 'T2', trunc(sysdate()), 100, NULL),
        (3, 801, 801, 1, 52, 'T3', trunc(sysdate()) - 1, 100, NULL),
        (4, 801, 801, 3, 50, 'T4', trunc(sysdate()) - 30, 100, NULL),
        (5, 801, 801, 2, 54, 'T5', to_date('10/02/2026', 'dd/mm/yyyy'), 100, NULL),
        (6, 801, 801, 1, 54, 'T6', to_date('05/01/2026', 'dd/mm/yyyy'), 100, NULL),
        (7, 802, 802, 1, 52, 'T7', trunc(sysdate()) - 9, 100, NULL);
      INSERT INTO varno_fin.motivo_devolucao (codigo_motivo_devolucao, descricao) VALUES (11, 'Sem fundos');
      INSERT INTO varno_fin.cheque_pre (sequencial_cheque_pre, codigo_cliente, codigo_empresa_local, numero_cheque,
                                        vencimento, valor) VALUES
        (1, 53, 801, 123, to_date('20/12/2099', 'dd/mm/yyyy'), 50),
        (2, 50, 801, 124, trunc(sysdate()) - 3, 50);
      INSERT INTO varno_fin.movimento_cheque_pre (sequencial_movimento, sequencial_cheque_pre, tipo,
                                                  codigo_motivo_devolucao) VALUES
        (1, 1, 2, 11), (2, 2, 1, NULL);
    )");
  }
  // Builds the exact question expected, with the customer as code, dash and name and the date as
  // day, month and year. The prompts are matched on this text, so it must follow the form's
  // wording to the letter.
  static QString pergunta(const char* cliente, const QString& data) {
    return QString::fromUtf8("O cliente \"") + cliente + QString::fromUtf8("\" possui título vencido desde ") +
           data + QString::fromUtf8(". Confirma a inclusão deste pedido no Romaneio?");
  }
  static void typeLogin(common::TF_Login_Confirmacao& d, const QString& user, const QString& password) {
    d.Usuario->setText(user);
    d.Senha->setText(password);
  }
  // Taken from this machine's clock, while title T3 falls due by the server's. The texts agree as
  // long as both are on the same day.
  QString ontem() const {
    return QDate::currentDate().addDays(-1).toString("dd/MM/yyyy");
  }
};

TEST_F(ClienteInadimplente, CustomersWithoutOverdueDebtPassAsTheSessionUser) {
  ScriptedPrompts prompts;  // no question at all
  TF_DigitacaoPedido& f = *form_;
  // Customer 50 has debts of kinds that do not count, and 51 is not late on the due date itself.
  // Customer 52 is nine days late in company 802, but that company does not check debts. Customer
  // 99 does not exist and passes too.
  struct Case {
    double cliente, empresa;
  } cases[] = {{50, 801}, {51, 801}, {52, 802}, {99, 801}};
  for (const auto& c : cases) {
    // A marker value set before each call, so the check below proves that this call wrote the user
    // and not the one before it.
    f.usuarioInclusaoRomaneio = "ANTES";
    EXPECT_TRUE(f.validaClienteInadimplenteRomaneio(c.cliente, c.empresa)) << "case " << (&c - cases);
    EXPECT_EQ(f.usuarioInclusaoRomaneio, "VENDEDOR");
    // The date is a number of days with the time as a fraction, so a difference below 1.0 allows
    // for the time the test takes and for small differences between the clocks.
    EXPECT_LT(std::abs(f.dataInclusaoRomaneio.days - db::DateTime::now().days), 1.0);
  }
}

TEST_F(ClienteInadimplente, AnsweringNoKeepsTheFields) {
  ScriptedPrompts prompts;
  prompts.expect(pergunta("52 - Atrasado", ontem()), ui::mrNo, ui::MsgKind::Confirmation);
  TF_DigitacaoPedido& f = *form_;
  f.usuarioInclusaoRomaneio = "ANTES";
  EXPECT_FALSE(f.validaClienteInadimplenteRomaneio(52, 801));
  // On refusal the function leaves the user field as it was. A caller must go by the returned
  // value and not read the field as the person who allowed this order.
  EXPECT_EQ(f.usuarioInclusaoRomaneio, "ANTES");
  prompts.verify();
  EXPECT_EQ(prompts.transcript().front().caption, ".:Aviso:.");
}

TEST_F(ClienteInadimplente, ReturnedChequeWhateverItsDateAndEarliestDebtNamed) {
  ScriptedPrompts prompts;
  // The cheque falls due in 2099 and still stops the customer, as a returned cheque counts
  // whatever its date. For customer 54 the question must name 05/01/2026, the earlier of the two
  // debts, although its title has the higher key.
  prompts.expect(pergunta("53 - Cheque Devolvido", "20/12/2099"), ui::mrNo);
  prompts.expect(pergunta("54 - Dois Debitos", "05/01/2026"), ui::mrNo);
  TF_DigitacaoPedido& f = *form_;
  EXPECT_FALSE(f.validaClienteInadimplenteRomaneio(53, 801));
  EXPECT_FALSE(f.validaClienteInadimplenteRomaneio(54, 801));
  prompts.verify();
}

TEST_F(ClienteInadimplente, SupervisorWithTheRightReleasesTheCustomer) {
  ScriptedPrompts prompts;
  prompts.expect(pergunta("52 - Atrasado", ontem()), ui::mrYes);
  ScriptedModalRunner runner;
  // Runs while the login dialog is open inside the call below, and checks that the dialog is
  // reachable through its global pointer and belongs to the form. The name recorded afterwards is
  // the one typed here, not the seller's.
  runner.once("F_Login_Confirmacao", [&](ui::Form& form) {
    auto& d = static_cast<common::TF_Login_Confirmacao&>(form);
    EXPECT_EQ(common::F_Login_Confirmacao, &d);
    EXPECT_EQ(d.parent(), form_.get());
    typeLogin(d, "SUPERVISOR", pw("SUPERVISOR"));
    uitest::click(d, "B_OK");
  });
  TF_DigitacaoPedido& f = *form_;
  EXPECT_TRUE(f.validaClienteInadimplenteRomaneio(52, 801));
  EXPECT_EQ(f.usuarioInclusaoRomaneio, "SUPERVISOR");
  // The dialog's global pointer is cleared once the check returns, so nothing can reach the closed
  // dialog through it.
  EXPECT_EQ(common::F_Login_Confirmacao, nullptr);
  runner.verify();
  prompts.verify();
}

TEST_F(ClienteInadimplente, SupervisorWithoutTheRightIsToldAndRefused) {
  ScriptedPrompts prompts;
  prompts.expect(pergunta("52 - Atrasado", ontem()), ui::mrYes);
  prompts.expect(QString::fromUtf8("O usuário informado não possue permissão para incluir Cliente Inadimplente na "
                                   "Montagem de Romaneio!"),
                 ui::mrOk, ui::MsgKind::Error);
  ScriptedModalRunner runner;
  runner.once("F_Login_Confirmacao", [&](ui::Form& form) {
    auto& d = static_cast<common::TF_Login_Confirmacao&>(form);
    // The name and password are right, so the login itself succeeds. The refusal comes from the
    // employee's row, where ADMIN lacks the right to admit overdue customers.
    typeLogin(d, "ADMIN", pw("ADMIN"));
    uitest::click(d, "B_OK");
  });
  TF_DigitacaoPedido& f = *form_;
  f.usuarioInclusaoRomaneio = "ANTES";
  EXPECT_FALSE(f.validaClienteInadimplenteRomaneio(52, 801));
  EXPECT_EQ(f.usuarioInclusaoRomaneio, "ANTES");
  EXPECT_EQ(common::F_Login_Confirmacao, nullptr);
  runner.verify();
  prompts.verify();
}

TEST_F(ClienteInadimplente, WrongPasswordThenCancelOrPlainCancelRefusesSilently) {
  // The prompts are listed in the order they appear over two calls: the question, the password
  // error, then the question again. Cancelling the login adds no message, and a further prompt
  // would not match the script.
  ScriptedPrompts prompts;
  prompts.expect(pergunta("52 - Atrasado", ontem()), ui::mrYes);
  prompts.expect(QString::fromUtf8("Senha e usuário não combinam !"), ui::mrOk, ui::MsgKind::Error);
  prompts.expect(pergunta("52 - Atrasado", ontem()), ui::mrYes);
  ScriptedModalRunner runner;
  runner.once("F_Login_Confirmacao", [&](ui::Form& form) {
    auto& d = static_cast<common::TF_Login_Confirmacao&>(form);
    typeLogin(d, "SUPERVISOR", pw("ADMIN"));  // the supervisor's name with someone else's password
    // A wrong password reports the error and leaves the dialog open, which is why the same handler
    // can go on to press cancel. The second handler serves the second call.
    uitest::click(d, "B_OK");
    uitest::click(d, "B_Cancela");
  });
  runner.once("F_Login_Confirmacao", [&](ui::Form& form) { uitest::click(form, "B_Cancela"); });
  TF_DigitacaoPedido& f = *form_;
  f.usuarioInclusaoRomaneio = "ANTES";
  EXPECT_FALSE(f.validaClienteInadimplenteRomaneio(52, 801));
  EXPECT_FALSE(f.validaClienteInadimplenteRomaneio(52, 801));
  EXPECT_EQ(f.usuarioInclusaoRomaneio, "ANTES");
  runner.verify();
  prompts.verify();
}

TEST_F(DigitacaoPedido, OtherScreensAreHooks) {
  ScriptedPrompts prompts;
  prompts.expect(QString::fromUtf8("Tela não disponível nesta versão."));
  busca(cpNumeroPedido, opIgual, "");  // "&Altera" works on a listed order
  // The button's state follows the listed order, so it is enabled by hand to make sure that the
  // click reaches its handler.
  form_->B_Altera->setEnabled(true);
  form_->B_Altera->click();
  prompts.verify();
  int chamadas = 0;
  // The hook is static and outlives this test, and the replacement refers to a local counter. It
  // must be put back before the test returns, or a later call would use a counter that no longer
  // exists.
  auto anterior = TF_DigitacaoPedido::AbreAlteracaoPedido;
  TF_DigitacaoPedido::AbreAlteracaoPedido = [&](TF_DigitacaoPedido& f) {
    ++chamadas;
    EXPECT_EQ(f.MainTable.fieldByName("SEQUENCIAL_PEDIDO").asInteger(), 1009);
  };
  // Enter on an order number that finds exactly one order opens it
  busca(cpNumeroPedido, opIgual, "");
  form_->componentRef<QLineEdit>("Word_Search").setFocus();
  // The list already holds many orders from the search before. Enter has to search again with the
  // typed number, and the editor opens because that search finds a single order; the hook checks
  // that this order is the current row.
  form_->componentRef<QLineEdit>("Word_Search").setText("1009");
  QTest::keyClick(&form_->componentRef<QLineEdit>("Word_Search"), Qt::Key_Return);
  TF_DigitacaoPedido::AbreAlteracaoPedido = anterior;
  // One call in all: the key press must not open the editor once for the search and again for the
  // row.
  EXPECT_EQ(chamadas, 1);
}

}  // namespace
