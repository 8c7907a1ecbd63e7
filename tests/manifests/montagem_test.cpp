// The assembly screen against the server: adding from each list, an order another user just
// took, positions taken by two sessions at once, removing with renumbering, the routed-load
// lock, the filter rules and the overdue-customer check.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <future>
#include <thread>

#include "Fixture.h"
#include "TestDb.h"
#include "common/ClienteInadimplente.h"
#include "manifests/U_MontagemRomaneio.h"
#include "manifests/U_OrdemCarregamento.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/FormBinding.h"
#include "platform/ui/testing/ScriptedPrompts.h"

using namespace varno;
using namespace varno::manifests;
using namespace varno::manifests::test_support;
using varno::uitest::ScriptedPrompts;

namespace {

// Company 977: manifest 97760 (today) with orders 97770-97775 at positions 1-6; manifest 97761
// holds 97776; free orders 97777 and 97778; all with one item. Customer 97780 owes nothing,
// 97781 has a title overdue since yesterday and one due today.
void semeia() {
  // Rows inserted with ON CONFLICT DO NOTHING survive from one run to the next, so the two
  // parameters that tests change are set again by the UPDATE that follows. Orders and manifests
  // are deleted and rebuilt, with dependent rows deleted first. An item takes its order's number
  // as its own key, so item 97771 belongs to order 97771, and tests rely on that when they insert
  // batch rows. Titles of customer 97781 are just cleared here; a test that needs a debt inserts
  // it.
  test::superExec(R"SQL(
    INSERT INTO varno_fis.empresa (codigo_empresa, razao_social, cgc, ramo_atividade)
      VALUES (977, 'Montagem Teste', '55.555.555/0001-55', 'COML') ON CONFLICT DO NOTHING;
    INSERT INTO varno_ven.parametros (codigo_empresa, frete_padrao, filtro_digitacao_pedido, valida_cliente_dev_romaneio)
      VALUES (977, 0, 'E', 0) ON CONFLICT DO NOTHING;
    UPDATE varno_ven.parametros SET valida_cliente_dev_romaneio = 0, filtro_digitacao_pedido = 'E'
     WHERE codigo_empresa = 977;
    INSERT INTO varno_fin.cliente (codigo_cliente, razao_social, nome_fantazia) VALUES
      (97780, 'CLIENTE EM DIA', 'EM DIA'), (97781, 'CLIENTE DEVEDOR', 'DEVEDOR') ON CONFLICT DO NOTHING;
    DELETE FROM varno_ven.item_pedido_lote WHERE sequencial_item_pedido BETWEEN 97770 AND 97799;
    DELETE FROM varno_ven.item_pedido WHERE sequencial_pedido BETWEEN 97770 AND 97799;
    DELETE FROM varno_ven.pedido_integracao WHERE sequencial_pedido BETWEEN 97770 AND 97799;
    DELETE FROM varno_ven.pedido WHERE codigo_empresa = 977;
    DELETE FROM varno_ven.romaneio WHERE codigo_empresa = 977;
    INSERT INTO varno_ven.romaneio (sequencial_romaneio, codigo_empresa, data, data_saida, situacao) VALUES
      (97760, 977, CURRENT_DATE, CURRENT_DATE, 'A'), (97761, 977, CURRENT_DATE, CURRENT_DATE, 'A'),
      (97762, 977, CURRENT_DATE, CURRENT_DATE, 'A');
    INSERT INTO varno_ven.pedido (sequencial_pedido, numero_pedido, codigo_empresa, data_emissao, data_chegada, situacao,
                                  codigo_cliente, sequencial_romaneio, ordem_carregamento) VALUES
      (97770, 'M70', 977, CURRENT_DATE, CURRENT_DATE, 'A', 97780, 97760, 1),
      (97771, 'M71', 977, CURRENT_DATE, CURRENT_DATE, 'A', 97780, 97760, 2),
      (97772, 'M72', 977, CURRENT_DATE, CURRENT_DATE, 'A', 97780, 97760, 3),
      (97773, 'M73', 977, CURRENT_DATE, CURRENT_DATE, 'A', 97780, 97760, 4),
      (97774, 'M74', 977, CURRENT_DATE, CURRENT_DATE, 'A', 97780, 97760, 5),
      (97775, 'M75', 977, CURRENT_DATE, CURRENT_DATE, 'A', 97780, 97760, 6),
      (97776, 'M76', 977, CURRENT_DATE, CURRENT_DATE, 'A', 97780, 97761, 1),
      (97777, 'M77', 977, CURRENT_DATE, CURRENT_DATE - 1, 'A', 97780, NULL, 0),
      (97778, 'M78', 977, CURRENT_DATE, CURRENT_DATE - 2, 'A', 97781, NULL, 0);
    INSERT INTO varno_ven.produto (codigo_produto, descricao) VALUES ('X', 'Produto X'), ('A', 'Produto A'),
      ('B', 'Produto B') ON CONFLICT DO NOTHING;
    INSERT INTO varno_ven.item_pedido (sequencial_item_pedido, sequencial_pedido, sequencial_produto, quantidade,
                                       quantidade_original, valor_unitario, desconto, tipo_unidade_medida, modo_embarque)
      SELECT p.sequencial_pedido, p.sequencial_pedido, pr.sequencial_produto, 1, 1, 10, 0, 'U', 'L'
        FROM varno_ven.pedido p, varno_ven.produto pr WHERE p.codigo_empresa = 977 AND pr.codigo_produto = 'X';
    INSERT INTO varno_fin.especie_cobranca (id_especie_cobranca, descricao, tipo) VALUES (97790, 'CARTEIRA', 'CA')
      ON CONFLICT DO NOTHING;
    DELETE FROM varno_fin.titulo_receber WHERE codigo_cliente = 97781;
  )SQL");
}

// Replaces the grid's selection with the rows of the given orders. Rows are found by order key in
// the dataset, and the same row number is used on the view's model, so both must list the rows in
// the same sequence. The Select flag without Clear lets the rows add up. An order that is not in
// the list is skipped without an error, so a wrong page shows up later as a wrong result.
void seleciona(ui::DataGrid* g, std::initializer_list<double> pedidos) {
  db::Dataset* d = g->dataset();
  g->view()->clearSelection();
  for (double p : pedidos)
    for (int r = 0; r < d->recordCount(); ++r)
      if (d->fieldByName("SEQUENCIAL_PEDIDO").asFloatAt(r) == p)
        g->view()->selectionModel()->select(g->view()->model()->index(r, 0),
                                            QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

// The screen's controls by their component names.
ui::DataGrid* grade(const ui::Form& f, const char* nome) { return &f.componentRef<ui::DataGrid>(nome); }
// Changing the page also changes what Q_Pedido_Disponivel holds: after TabSheet4 is shown, tests
// find orders already on other manifests in it, and after TabSheet3 the free ones again. A test
// must therefore change the page before it reads the dataset or selects rows.
void mostraPagina(const ui::Form& f, const char* pagina) {
  f.componentRef<QTabWidget>("PageControl2").setCurrentWidget(&f.componentRef<QWidget>(pagina));
}

// Gives each test freshly seeded orders, a prompt script that expects nothing, and one assembly
// screen kept in tela. Tests open the screen with abre, or build it by hand when something must be
// set before FormShow.
class Montagem : public RomaneioDb {
 protected:
  // The seed runs after the base SetUp and before a screen exists, so a screen opened by the test
  // reads the seeded rows.
  void SetUp() override {
    RomaneioDb::SetUp();
    semeia();
    // Nothing is expected on this script, so a dialog that a test did not foresee counts against
    // it. Tests that do expect dialogs create a ScriptedPrompts of their own on top.
    semPrompts = std::make_unique<ScriptedPrompts>();
  }
  // The screen goes first, while the prompt script and whatever the base class set up still exist
  // for anything it does on closing.
  void TearDown() override {
    tela.reset();
    semPrompts.reset();
    RomaneioDb::TearDown();
  }
  // Opens the screen for a manifest of company 977. The context has to be filled before FormShow,
  // which loads the lists from it. A second call replaces the screen in tela, so a reference
  // returned by an earlier call is dangling from then on.
  TF_Romaneio_Detalhe_Pedido_Romaneio& abre(double romaneio) {
    tela = std::make_unique<TF_Romaneio_Detalhe_Pedido_Romaneio>();
    ContextoMontagem& c = tela->contexto;
    c.romaneio = romaneio;
    c.empresa = 977;
    c.data = db::DateTime::now();
    c.dataSaida = db::DateTime::now().date();
    tela->FormShow();
    return *tela;
  }
  // Declared before tela, so member destruction, which runs in reverse, would also remove the
  // screen before the prompts.
  std::unique_ptr<ScriptedPrompts> semPrompts;
  std::unique_ptr<TF_Romaneio_Detalhe_Pedido_Romaneio> tela;
};

// The manifest ends at position 6, so the two free orders get 7 and 8. Both lists are read again
// after the click: the load grows from 6 to 8 rows and the available list drops from 2 to 0.
TEST_F(Montagem, AddingAvailableOrdersPutsThemAtTheNextPositions) {
  auto& t = abre(97760);
  ASSERT_EQ(t.Q_Pedido_Disponivel.recordCount(), 2);
  EXPECT_EQ(t.Q_Carga.recordCount(), 6);
  EXPECT_TRUE(t.componentRef<QPushButton>("b_adiciona").isEnabled());
  seleciona(grade(t, "View_Disponiveis"), {97777, 97778});
  t.b_adicionaClick();
  EXPECT_EQ(ordens(97760), "M70:1 M71:2 M72:3 M73:4 M74:5 M75:6 M77:7 M78:8");
  // The user stored on the order is the one the test session is logged in as.
  EXPECT_EQ(txt("SELECT usuario_inclusao_romaneio FROM varno_ven.pedido WHERE sequencial_pedido = 97777"), "ADMIN");
  EXPECT_EQ(t.Q_Carga.recordCount(), 8);
  EXPECT_EQ(t.Q_Pedido_Disponivel.recordCount(), 0);
}

// "&Ordem Carregamento" opens the loading-order editor on the manifest; opening it stores the
// customer's delivery sequence of an order that came without a position, and the load list
// shows it once the editor closes.
TEST_F(Montagem, TheLoadingOrderEditorStoresTheDeliverySequenceShownOnOpening) {
  // Position 0 is the state of an order that has no place yet. With a delivery sequence of 3 on
  // customer 97780, order M76 should receive position 3.
  test::superExec("UPDATE varno_ven.pedido SET ordem_carregamento = 0 WHERE sequencial_pedido = 97776;"
                  "UPDATE varno_fin.cliente SET sequencia_entrega = 3 WHERE codigo_cliente = 97780");
  auto& t = abre(97761);
  uitest::ScriptedModalRunner r;
  // The callback runs while the editor is open, so its look at the database shows what was stored
  // before any button of the editor was used. A failing ASSERT in here leaves the lambda alone,
  // not the test.
  r.once("F_Romaneio_Detalhe_Ordem_Carregamento", [&](ui::Form& f) {
    auto& e = static_cast<TF_Romaneio_Detalhe_Ordem_Carregamento&>(f);
    ASSERT_EQ(e.Q_Pedido_Romaneio.recordCount(), 1);
    EXPECT_EQ(e.Q_Pedido_Romaneio.fieldByName("ORDEM_CARREGAMENTO").asFloat(), 3);
    EXPECT_EQ(ordens(97761), "M76:3") << "written on opening";
    // Closing with cancel shows that the stored position does not depend on confirming the editor:
    // M76 is still at 3 afterwards.
    f.setModalResult(ui::mrCancel);
  });
  t.componentRef<QToolButton>("b_ordem").click();
  r.verify();
  EXPECT_EQ(ordens(97761), "M76:3");
  ASSERT_EQ(t.Q_Carga.recordCount(), 1);
  EXPECT_EQ(t.Q_Carga.fieldByName("ORDEM_CARREGAMENTO").asFloat(), 3);
  // The seed inserts customers with ON CONFLICT DO NOTHING and would keep the 3, so the sequence
  // is put back to NULL for the tests that come later.
  test::superExec("UPDATE varno_fin.cliente SET sequencia_entrega = NULL WHERE codigo_cliente = 97780");
}

// Both buttons warn when nothing is selected, but they end differently: adding raises ui::Abort,
// while removing returns normally. Code that calls these handlers has to allow for both.
TEST_F(Montagem, NothingSelectedShowsTheListsMessage) {
  auto& t = abre(97760);
  ScriptedPrompts p;
  p.expect(QStringLiteral("Selecione pelo menos 1 Pedido Disponível para ser adicionado a carga!\rCaso deseje "
                          "selecionar vários pedidos, mantenha a tecla \"Ctrl\" pressionada e clique nos pedidos "
                          "desejados."),
           ui::mrOk, ui::MsgKind::Warning);
  p.expect(QStringLiteral("Selecione pelo menos 1 pedido para ser removido da carga!\rCaso deseje selecionar vários "
                          "pedidos, mantenha a tecla \"Ctrl\" pressionada e clique nos pedidos desejados."),
           ui::mrOk, ui::MsgKind::Warning);
  // The selection is cleared explicitly so the test does not depend on what a grid selects by
  // itself when it is loaded.
  grade(t, "View_Disponiveis")->view()->clearSelection();
  EXPECT_THROW(t.b_adicionaClick(), ui::Abort);
  grade(t, "View_Carga")->view()->clearSelection();
  t.b_removeClick();
  p.verify();
  EXPECT_EQ(ordens(97760), "M70:1 M71:2 M72:3 M73:4 M74:5 M75:6");
}

// The order's manifest is compared on the server at the moment of adding, not taken from the list.
// M77 went to 97762 in between, so it stays there and the user is told which manifest has it.
TEST_F(Montagem, AStaleListCannotTakeAnOrderOffAnotherUsersManifest) {
  auto& t = abre(97760);
  // Another user puts the order on manifest 97762 after this list was read.
  test::superExec("UPDATE varno_ven.pedido SET sequencial_romaneio = 97762 WHERE sequencial_pedido = 97777");
  ScriptedPrompts p;
  p.expect("O Pedido M77 já foi incluído no Romaneio 97762 por outro usuário. Atualize a lista e verifique!", ui::mrOk,
           ui::MsgKind::Error);
  // M78 is selected along with the refused M77 to show that orders are handled one by one: the
  // refusal is reported and M78 still reaches 97760.
  seleciona(grade(t, "View_Disponiveis"), {97777, 97778});
  t.b_adicionaClick();
  p.verify();
  EXPECT_EQ(romaneioDe(97777), 97762);
  EXPECT_EQ(romaneioDe(97778), 97760);
}

// TabSheet4 lists orders that are already on another manifest. Moving one is allowed here because
// it is still on 97761, where the list showed it, unlike an order that changed manifest after the
// list was read.
TEST_F(Montagem, AnAssembledOrderMovesFromTheManifestItWasSeenOn) {
  auto& t = abre(97760);
  mostraPagina(t, "TabSheet4");
  ASSERT_TRUE(t.Q_Pedido_Disponivel.locate("SEQUENCIAL_PEDIDO", db::Value(97776.0)));
  seleciona(grade(t, "View_PedidosMontados"), {97776});
  t.b_adicionaClick();
  EXPECT_EQ(romaneioDe(97776), 97760);
  // The move records where the order came from: 97761 becomes its previous manifest, while it
  // joins 97760 at the next position, 7.
  EXPECT_EQ(num("SELECT sequencial_romaneio_anterior FROM varno_ven.pedido WHERE sequencial_pedido = 97776"), 97761);
  EXPECT_EQ(ordens(97760), "M70:1 M71:2 M72:3 M73:4 M74:5 M75:6 M76:7");
}

TEST_F(Montagem, TwoSessionsAddingAtOnceGetDistinctPositions) {
  // Opens a connection of its own for each caller. The wait tested below arises between two
  // database sessions, so both calls cannot share the fixture's connection.
  auto sessao = [](const char* nome) {
    auto c = std::make_unique<db::Connection>(nome);
    c->setParamLines({"SERVER NAME=" + test::host() + ":" + test::port(), "DATABASE NAME=" + test::databaseName(),
                      "USER NAME=ADMIN", "PASSWORD=" + test::password("ADMIN")});
    c->open();
    return c;
  };
  // Both connections are declared before the future. On an early exit the future is destroyed
  // first, and the destructor of a std::async future waits for its task, so b is not closed under
  // a running statement.
  auto a = sessao("SessaoA");
  auto b = sessao("SessaoB");
  // A holds the manifest while B tries to add; B waits and numbers after A's order.
  a->execute("BEGIN");
  a->execute("SELECT varno_ven_pkg_pedido.atribui_romaneio(97777, 97762, NULL)");
  // launch::async forces a separate thread. With the default policy the call could be deferred,
  // and then wait_for would not report a timeout and B would not have started at all.
  auto outra = std::async(std::launch::async, [&] {
    b->execute("SELECT varno_ven_pkg_pedido.atribui_romaneio(97778, 97762, NULL)");
  });
  // A timeout after 300 ms means B's call has not returned, so it is waiting for A. If this
  // expectation fails, the test still goes on to commit and collect the result.
  EXPECT_EQ(outra.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout);
  a->execute("COMMIT");
  // Waits for B to finish and rethrows an exception from its thread here, where the test framework
  // can report it.
  outra.get();
  EXPECT_EQ(ordens(97762), "M77:1 M78:2");
}

// Positions below the smallest removed one stay as they are, and the rest close up. In the first
// case 3 and 5 go: M70 and M71 keep 1 and 2, M73 moves from 4 to 3 and M75 from 6 to 4. Removing
// the whole load leaves an empty list and no error.
TEST_F(Montagem, RemovingRenumbersFromTheSmallestRemovedPosition) {
  // The initializer_list members point to arrays that live as long as casos, because the structs
  // are initialised in place. A Caso copied out to outlive casos would be left with a dangling
  // list.
  struct Caso {
    std::initializer_list<double> remove;
    const char* resta;
  } casos[] = {{{97772, 97774}, "M70:1 M71:2 M73:3 M75:4"},
               {{97770}, "M71:1 M72:2 M73:3 M74:4 M75:5"},
               {{97770, 97771, 97772, 97773, 97774, 97775}, ""}};
  for (const Caso& c : casos) {
    // Each case starts from the full load of six again, and the seed must come before abre so that
    // the screen reads the restored rows.
    semeia();
    auto& t = abre(97760);
    seleciona(grade(t, "View_Carga"), c.remove);
    t.b_removeClick();
    EXPECT_EQ(ordens(97760), c.resta);
    // romaneioDe gives 0 for an order that is on no manifest, so the removed orders are free
    // again.
    for (double p : c.remove) EXPECT_EQ(romaneioDe(p), 0);
  }
}

// A batch row on an order's item makes the order count as shipped. Of the three selected orders
// M71 and M72 have one, so a single question names 2 orders. Answering no cancels the whole
// removal, including M70, which was not part of the question.
TEST_F(Montagem, ShippedOrdersAreConfirmedOnceAndNoRemovesNone) {
  test::superExec("INSERT INTO varno_ven.item_pedido_lote VALUES (97701, 97771, 'L', 1), (97702, 97772, 'L', 1) "
                  "ON CONFLICT DO NOTHING");
  auto& t = abre(97760);
  ScriptedPrompts p;
  // The expected text stops at the first letter of the order numbers, which leaves their sequence
  // in the message open.
  p.expectContaining("Existem 2 pedidos selecionados com situação \"expedido/em expedição\".\rPedidos => M", ui::mrNo,
                     ui::MsgKind::Warning);
  seleciona(grade(t, "View_Carga"), {97770, 97771, 97772});
  t.b_removeClick();
  p.verify();
  EXPECT_EQ(ordens(97760), "M70:1 M71:2 M72:3 M73:4 M74:5 M75:6");
}

// The lock needs the integration row on an order of the load, the company's layout setting and the
// missing user right together. They are written before abre, because the screen works out the lock
// and its title when it opens.
TEST_F(Montagem, ARoutedLoadIsLockedForAUserWithoutTheRight) {
  test::superExec(
      "INSERT INTO varno_ven.pedido_integracao VALUES (97770, 97770, 'R') ON CONFLICT DO NOTHING;"
      "UPDATE varno_ven.parametros SET layout_exportacao_dados = 3 WHERE codigo_empresa = 977;"
      "UPDATE varno_rh.funcionario SET permite_alterar_rom_integrado = 0 WHERE username = 'ADMIN'");
  auto& t = abre(97760);
  EXPECT_FALSE(t.componentRef<QPushButton>("b_adiciona").isEnabled());
  EXPECT_FALSE(t.componentRef<QPushButton>("b_remove").isEnabled());
  EXPECT_FALSE(t.componentRef<QToolButton>("B_Itens").isEnabled());
  EXPECT_TRUE(t.windowTitle().endsWith("- Integrado pelo Pathfind"));
  ScriptedPrompts p;
  p.expect("Atenção! Usuário sem permissão para alterar a carga de um romaneio que já foi integrado no Pathfind! "
           "Verifique!");
  seleciona(grade(t, "View_Carga"), {97771});
  // Calling the handler directly goes past the disabled button. The handler checks the lock
  // itself, so the load is also protected when the removal is started some other way.
  EXPECT_THROW(t.b_removeClick(), ui::Abort);
  p.verify();
  EXPECT_EQ(romaneioDe(97771), 97760);
}

// Walks through the outcomes in order: check switched off, check on with a title due today, and
// check on with a title due yesterday. True lets the order go on the manifest, and false means the
// user declined.
TEST_F(Montagem, TheOverdueCheckAsksAboutDebtsOnlyWhereTheCompanyChecks) {
  common::InclusaoRomaneio i;
  EXPECT_TRUE(common::validaClienteInadimplenteRomaneio(nullptr, 97781, 977, i));
  // A passed check also fills in who includes the order, even when the company does not check
  // debts.
  EXPECT_EQ(i.usuario, "ADMIN");
  test::superExec(
      "UPDATE varno_ven.parametros SET valida_cliente_dev_romaneio = 1 WHERE codigo_empresa = 977;"
      "INSERT INTO varno_fin.titulo_receber (sequencial_titulo_receber, codigo_cliente, codigo_empresa_local, "
      "id_especie_cobranca, numero_titulo, data_vencimento, valor) VALUES "
      "(97791, 97781, 977, 97790, 'T1', CURRENT_DATE, 10)");
  EXPECT_TRUE(common::validaClienteInadimplenteRomaneio(nullptr, 97781, 977, i));  // due today is not overdue
  test::superExec(
      "INSERT INTO varno_fin.titulo_receber (sequencial_titulo_receber, codigo_cliente, codigo_empresa_local, "
      "id_especie_cobranca, numero_titulo, data_vencimento, valor) VALUES "
      "(97792, 97781, 977, 97790, 'T2', CURRENT_DATE - 1, 10)");
  // The debt comes back as an optional, empty when nothing is overdue. With both titles present,
  // the one due yesterday is enough to give a value.
  const auto d = common::DebitoVencidoCliente(97781, 977);
  ASSERT_TRUE(d.has_value());
  ScriptedPrompts p;
  // The expected text is built with the same function the check uses, so this proves that the
  // question is asked. Its wording is checked separately at the end against a literal.
  p.expect(common::PerguntaClienteInadimplente(*d), ui::mrNo, ui::MsgKind::Confirmation);
  // A marker value: after the answer no, it must still be there, which shows that a refused check
  // leaves the inclusion data untouched.
  i.usuario = "ANTES";
  EXPECT_FALSE(common::validaClienteInadimplenteRomaneio(nullptr, 97781, 977, i));
  EXPECT_EQ(i.usuario, "ANTES");
  p.verify();
  // The due date follows this prefix and changes with the day of the run, so it is left out of the
  // comparison.
  EXPECT_TRUE(common::PerguntaClienteInadimplente(*d).startsWith(
      "O cliente \"97781 - CLIENTE DEVEDOR\" possui título vencido desde "));
}

// The same position means different things in the two modes. In E the list has 10 entries and
// position 9 is "< Nenhum >"; in R "Setor de Venda" takes position 9 and "< Nenhum >" moves to 10.
// Code that stores or compares a position must therefore carry the mode with it.
TEST(FiltroMontagem, CriteriaListsFollowTheOrderEntryMode) {
  EXPECT_EQ(ItensCriterio("E").size(), 10);
  EXPECT_EQ(ItensCriterio("E").at(9), "< Nenhum >");
  EXPECT_FALSE(ItensCriterio("E").contains("Setor de Venda"));
  EXPECT_EQ(ItensCriterio("R").at(9), "Setor de Venda");
  EXPECT_EQ(ItensCriterio("R").at(10), "< Nenhum >");
  // The "none" entry does not filter in either mode. An unknown or empty mode does not filter
  // either, even at a position that is valid in E.
  struct Caso {
    const char* modo;
    int posicao;
    bool aplica;
  } casos[] = {{"E", 0, true}, {"E", 9, false}, {"R", 9, true}, {"R", 10, false}, {"X", 0, false}, {"", 3, false}};
  for (const Caso& c : casos) EXPECT_EQ(CriterioAplica(c.modo, c.posicao), c.aplica) << c.modo << c.posicao;
  EXPECT_TRUE(SqlValoresCriterio("E", 9).empty());
  EXPECT_FALSE(SqlValoresCriterio("R", 9).empty());
  // The third argument becomes the name of the bind parameter in the condition, here :F1, so
  // conditions given different names can share one statement.
  EXPECT_TRUE(CondicaoCriterio("E", 5, "F1").contains("L.CODIGO_CIDADE = :F1"));
}

// One criterion, the customer, cuts the list from 2 orders to 1. The handlers have to run in this
// order: choosing the criterion fills the value list, closing the value list takes the chosen
// value, and the execute button applies it.
TEST_F(Montagem, TwoCriteriaNarrowTheList) {
  auto& t = abre(97760);
  ASSERT_EQ(t.Q_Pedido_Disponivel.recordCount(), 2);
  t.componentRef<QComboBox>("Criterio1").setCurrentIndex(3);  // Cliente
  // Setting the index from code is not a user's click, so the handler that loads the values is
  // called explicitly.
  t.Criterio1Click();
  // Two values are offered, matching the two customers that have orders in the seed.
  ASSERT_EQ(t.componentRef<QComboBox>("LookupValor1").count(), 2);
  const int devedor = t.componentRef<QComboBox>("LookupValor1").findText("CLIENTE DEVEDOR", Qt::MatchStartsWith);
  ASSERT_GE(devedor, 0);
  t.componentRef<QComboBox>("LookupValor1").setCurrentIndex(devedor);
  t.LookupValor1CloseUp();
  t.b_executaClick();
  ASSERT_EQ(t.Q_Pedido_Disponivel.recordCount(), 1);
  // M78 is the one free order of customer 97781; M77 belongs to 97780 and drops out.
  EXPECT_EQ(t.Q_Pedido_Disponivel.fieldByName("SEQUENCIAL_PEDIDO").asFloat(), 97778);
  // Switching the filter off lists everything again.
  t.componentRef<QCheckBox>("CheckBox1").setChecked(false);
  t.CheckBox1Click();
  EXPECT_EQ(t.Q_Pedido_Disponivel.recordCount(), 2);
}

}  // namespace

namespace {

// GravaPedidoNoRomaneio returns an empty optional on success and the message for the user on
// refusal, so has_value() being true means nothing was written. A default Visto{} says that the
// order was seen as free.
TEST_F(Montagem, ScreensThatWriteTheOrderRowTakeOnlyFreeOrdersOfOpenManifests) {
  const common::InclusaoRomaneio admin{"ADMIN", db::DateTime::now()};
  // taken by another manifest after the list showed it free: left alone, and said so
  const auto tomado = GravaPedidoNoRomaneio(97776, 97760, Visto{}, admin, 9);
  ASSERT_TRUE(tomado.has_value());
  EXPECT_EQ(*tomado, "O Pedido M76 já foi incluído no Romaneio 97761 por outro usuário. Atualize a lista e verifique!");
  EXPECT_EQ(romaneioDe(97776), 97761);
  // free: taken, at the position asked for while it is beyond the manifest's last
  EXPECT_FALSE(GravaPedidoNoRomaneio(97777, 97760, Visto{}, admin, 9).has_value());
  EXPECT_EQ(ordens(97760), "M70:1 M71:2 M72:3 M73:4 M74:5 M75:6 M77:9");
  // a cancelled manifest takes nothing, by either path
  test::superExec("UPDATE varno_ven.romaneio SET situacao = 'C' WHERE sequencial_romaneio = 97762");
  const auto cancelado = GravaPedidoNoRomaneio(97778, 97762, Visto{}, admin, 0);
  ASSERT_TRUE(cancelado.has_value());
  EXPECT_EQ(*cancelado, "O Romaneio 97762 está cancelado!");
  // AtribuiPedidoRomaneio refuses a cancelled manifest with the same text, so callers can show
  // either result unchanged. M78 is still free after both attempts.
  const auto recusa = AtribuiPedidoRomaneio(97778, 97762, Visto{}, admin);
  ASSERT_TRUE(recusa.has_value());
  EXPECT_EQ(*recusa, "O Romaneio 97762 está cancelado!");
  EXPECT_EQ(romaneioDe(97778), 0);
}

}  // namespace

namespace {

// Drives the screen through its menu actions instead of its handlers, which also covers the
// connections between the two. The second half reopens the screen with adding forbidden: the
// button and the menu item for adding are off, and removing still works.
TEST_F(Montagem, PopUpItemsSelectAllAndAddAndAnInvoicedManifestOnlyRemoves) {
  auto& t = abre(97760);
  ASSERT_TRUE(t.componentRef<QAction>("Adiciona1").isEnabled());
  t.componentRef<QAction>("SelecionaTodos1").trigger();
  t.componentRef<QAction>("Adiciona1").trigger();
  EXPECT_EQ(ordens(97760), "M70:1 M71:2 M72:3 M73:4 M74:5 M75:6 M77:7 M78:8");

  // Restores the six orders and frees M77 and M78 before the screen is built again. Once tela is
  // reset, the reference t is no longer valid, so the rest goes through tela.
  semeia();
  tela.reset();
  tela = std::make_unique<TF_Romaneio_Detalhe_Pedido_Romaneio>();
  tela->contexto.romaneio = 97760;
  tela->contexto.empresa = 977;
  tela->contexto.data = db::DateTime::now();
  tela->contexto.dataSaida = db::DateTime::now().date();
  // Has to be set before FormShow, which sets the state of the buttons from it. That is why the
  // screen is not opened with abre here.
  tela->permitiAdicionarPedido = false;
  tela->FormShow();
  EXPECT_FALSE(tela->componentRef<QPushButton>("b_adiciona").isEnabled());
  EXPECT_FALSE(tela->componentRef<QAction>("Adiciona1").isEnabled());
  EXPECT_TRUE(tela->componentRef<QPushButton>("b_remove").isEnabled());
  tela->componentRef<QAction>("SelecionaTodos2").trigger();
  EXPECT_EQ(TF_Romaneio_Detalhe_Pedido_Romaneio::linhasSelecionadas(grade(*tela, "View_Carga")).size(), 6u);
  // No prompt is scripted. None of the six orders has a batch row, so removing the whole load asks
  // nothing, and the empty message list confirms it.
  ScriptedPrompts p;
  tela->componentRef<QAction>("Remove1").trigger();
  EXPECT_TRUE(p.messages().isEmpty());
  EXPECT_EQ(ordens(97760), "");
}

}  // namespace

namespace {

// A re-delivery is an order that already went out on a manifest and has a bulletin. Adding it
// moves it from 97761 to 97760 and writes a delivery-control row. Removing it takes the order back
// to 97761 and deletes that row, whereas a plain order would end up on no manifest.
TEST_F(Montagem, AReDeliveryGoesOnWithItsBulletinAndComesOffThroughIt) {
  // Control and bulletin rows left by an earlier run are not covered by the seed, so they are
  // deleted here before the same keys are inserted again.
  test::superExec(R"SQL(
    DELETE FROM varno_ven.controle_pedido_entregas WHERE sequencial_pedido = 97779;
    DELETE FROM varno_ven.boletim_ocorrencia_dev WHERE id_boletim_ocorrencia_dev = 97790;
    INSERT INTO varno_ven.pedido (sequencial_pedido, numero_pedido, codigo_empresa, data_emissao, data_chegada, situacao,
                                  codigo_cliente, sequencial_romaneio, ordem_carregamento)
      VALUES (97779, 'M79', 977, CURRENT_DATE, CURRENT_DATE, 'F', 97780, 97761, 2);
    INSERT INTO varno_ven.item_pedido (sequencial_item_pedido, sequencial_pedido, sequencial_produto, quantidade,
                                       quantidade_original, valor_unitario, desconto, tipo_unidade_medida, modo_embarque)
      SELECT 97779, 97779, sequencial_produto, 1, 1, 10, 0, 'U', 'L' FROM varno_ven.produto WHERE codigo_produto = 'X';
    INSERT INTO varno_ven.boletim_ocorrencia_dev (id_boletim_ocorrencia_dev, codigo_empresa, codigo_cliente, data,
                                                  operacao, sequencial_pedido)
      VALUES (97790, 977, 97780, CURRENT_DATE, 'R', 97779);
  )SQL");
  auto& t = abre(97760);
  mostraPagina(t, "TbS_Reentregas");
  ASSERT_EQ(t.Q_Reentregas.recordCount(), 1);
  EXPECT_EQ(t.Q_Reentregas.fieldByName("ID_BOLETIM_OCORRENCIA_DEV").asFloat(), 97790);
  seleciona(grade(t, "View_Reentregas"), {97779});
  t.b_adicionaClick();
  EXPECT_EQ(romaneioDe(97779), 97760);
  // The control row ties three things together: the manifest of the first delivery, the manifest
  // of the re-delivery and the bulletin. The count of 1 requires a single row to match on all of
  // them.
  EXPECT_EQ(num("SELECT COUNT(*) FROM varno_ven.controle_pedido_entregas WHERE sequencial_pedido = 97779 "
                "AND sequencial_romaneio = 97761 AND sequencial_romaneio_reentrega = 97760 "
                "AND id_boletim_ocorrencia_dev = 97790"),
            1);
  ASSERT_TRUE(t.Q_Carga.locate("SEQUENCIAL_PEDIDO", db::Value(97779.0)));
  EXPECT_EQ(t.Q_Carga.fieldByName("DESCRICAO_REENTREGA").asString(), "Sim");
  EXPECT_EQ(t.Q_Carga.fieldByName("ID_BOLETIM_OCORRENCIA_DEV").asFloat(), 97790);
  // Once it is on a load, the order leaves the re-delivery list, so it cannot be picked a second
  // time from there.
  EXPECT_EQ(t.Q_Reentregas.recordCount(), 0);

  seleciona(grade(t, "View_Carga"), {97779});
  t.b_removeClick();
  EXPECT_EQ(romaneioDe(97779), 97761);
  EXPECT_EQ(num("SELECT COUNT(*) FROM varno_ven.controle_pedido_entregas WHERE sequencial_pedido = 97779"), 0);
  // The re-delivery had come after position 6, so taking it off leaves the numbering of the others
  // unchanged.
  EXPECT_EQ(ordens(97760), "M70:1 M71:2 M72:3 M73:4 M74:5 M75:6");
}

// The re-delivery another desk already sent on its manifest after this list was read: refused
// with where it went, and its delivery-control row is not written twice.
TEST_F(Montagem, AReDeliveryTakenByAnotherDeskIsNotSentTwice) {
  test::superExec(R"SQL(
    DELETE FROM varno_ven.controle_pedido_entregas WHERE sequencial_pedido = 97779;
    DELETE FROM varno_ven.boletim_ocorrencia_dev WHERE id_boletim_ocorrencia_dev = 97790;
    INSERT INTO varno_ven.pedido (sequencial_pedido, numero_pedido, codigo_empresa, data_emissao, data_chegada, situacao,
                                  codigo_cliente, sequencial_romaneio, ordem_carregamento)
      VALUES (97779, 'M79', 977, CURRENT_DATE, CURRENT_DATE, 'F', 97780, 97761, 2);
  )SQL" + test::itensComoTela("(97779, 97779, 'X', 1, 10, 'U')") + R"SQL(
    INSERT INTO varno_ven.boletim_ocorrencia_dev (id_boletim_ocorrencia_dev, codigo_empresa, codigo_cliente, data,
                                                  operacao, sequencial_pedido)
      VALUES (97790, 977, 97780, CURRENT_DATE, 'R', 97779);
  )SQL");
  auto& t = abre(97760);
  mostraPagina(t, "TbS_Reentregas");
  ASSERT_EQ(t.Q_Reentregas.recordCount(), 1);
  // Calls the server function directly, as another desk would, after the screen has read its list.
  // The screen still shows M79 as available for re-delivery.
  test::superExec("SELECT varno_ven_pkg_pedido.atribui_romaneio_reentrega(97779, 97762, 97790, 'OUTRO', now()::timestamp)");
  ScriptedPrompts p;
  p.expect("O Pedido M79 já foi incluído no Romaneio 97762 por outro usuário. Atualize a lista e verifique!", ui::mrOk,
           ui::MsgKind::Error);
  seleciona(grade(t, "View_Reentregas"), {97779});
  t.b_adicionaClick();
  p.verify();
  EXPECT_EQ(romaneioDe(97779), 97762);
  // The single row is the one the other desk wrote. The load of 97760 is unchanged too, so the
  // refused attempt used up no position.
  EXPECT_EQ(num("SELECT COUNT(*) FROM varno_ven.controle_pedido_entregas WHERE sequencial_pedido = 97779"), 1);
  EXPECT_EQ(ordens(97760), "M70:1 M71:2 M72:3 M73:4 M74:5 M75:6");
}

// An order is marked when the city of its customer has a holiday within the company's maximum
// delivery days, 2 here. Tomorrow's holiday falls inside that window and the one 20 days ahead
// does not.
TEST_F(Montagem, HolidaysInTheDeliveryWindowMarkTheOrdersAndFillTheHolidayView) {
  // Holidays are stored under the fixed year 2000, as the number of days since 1 January added to
  // 2000-01-01. If today is 9 January, tomorrow is 9 days after the 1st and becomes 2000-01-10,
  // and the holiday outside the window becomes 2000-01-29.
  test::superExec(R"SQL(
    INSERT INTO varno_fin.cidade (id_cidade, codigo, descricao, uf) VALUES (97701, 97701, 'CIDADE FERIADO', 'GO')
      ON CONFLICT DO NOTHING;
    UPDATE varno_fin.cliente SET id_cidade = 97701 WHERE codigo_cliente = 97781;
    UPDATE varno_ven.parametros SET dias_maximo_entrega = 2 WHERE codigo_empresa = 977;
    DELETE FROM varno_ven.feriado_cidade WHERE id_feriado_cidade IN (97701, 97702);
    INSERT INTO varno_ven.feriado_cidade (id_feriado_cidade, id_cidade, data, descricao) VALUES
      (97701, 97701, DATE '2000-01-01' + (CURRENT_DATE + 1 - DATE_TRUNC('year', CURRENT_DATE)::date), 'FESTA LOCAL'),
      (97702, 97701, DATE '2000-01-01' + (CURRENT_DATE + 20 - DATE_TRUNC('year', CURRENT_DATE)::date), 'FORA DA JANELA');
  )SQL");
  auto& t = abre(97760);
  ASSERT_TRUE(t.Q_Pedido_Disponivel.locate("SEQUENCIAL_PEDIDO", db::Value(97778.0)));
  EXPECT_EQ(t.Q_Pedido_Disponivel.fieldByName("FERIADO_CIDADE").asFloat(), 1);
  ASSERT_TRUE(t.Q_Pedido_Disponivel.locate("SEQUENCIAL_PEDIDO", db::Value(97777.0)));
  // M77 belongs to customer 97780, who was not given the city with the holidays, so it stays
  // unmarked in the same list.
  EXPECT_EQ(t.Q_Pedido_Disponivel.fieldByName("FERIADO_CIDADE").asFloat(), 0);
  uitest::ScriptedModalRunner r;
  // Starts at -1 so that a dialog that did not open can be told from one that opened with no rows.
  int linhas = -1;
  QString feriado;
  // The holiday dataset is read while the dialog is open, because that is when the window provides
  // its rows.
  r.once("F_Romaneio_Detalhe_Pedido_Romaneio_Feriado", [&](ui::Form& f) {
    linhas = t.Q_Feriado.recordCount();
    if (linhas > 0) feriado = QString::fromStdString(t.Q_Feriado.fieldByName("FERIADO").asString());
    f.setModalResult(ui::mrOk);
  });
  t.b_FeriadosClick();
  r.verify();
  EXPECT_EQ(linhas, 1);
  EXPECT_EQ(feriado, "FESTA LOCAL");
}

}  // namespace

namespace {

// The transshipment mover's orders mode: the child manifest is the load.
TEST_F(Montagem, ATransshipmentChildLoadHasNoReDeliveriesAndIsSortedByNumber) {
  // M75 joins child manifest 97761 at position 9, behind M76 at 1. Sorting by position would give
  // M76 first, so finding M75 first shows that the load is sorted by order number. The integration
  // row and the missing right would lock an ordinary load.
  test::superExec("INSERT INTO varno_ven.pedido_integracao VALUES (97776, 97776, 'R') ON CONFLICT DO NOTHING;"
                  "UPDATE varno_rh.funcionario SET permite_alterar_rom_integrado = 0 WHERE username = 'ADMIN';"
                  "UPDATE varno_ven.pedido SET sequencial_romaneio = 97761, ordem_carregamento = 9 "
                  "WHERE sequencial_pedido = 97775");
  tela = std::make_unique<TF_Romaneio_Detalhe_Pedido_Romaneio>();
  ContextoMontagem& c = tela->contexto;
  c.romaneio = 97761;
  c.empresa = 977;
  c.data = db::DateTime::now();
  c.dataSaida = db::DateTime::now().date();
  c.transbordo = true;
  // Forbidding additions has no effect on a transshipment child: the add button is expected to be
  // enabled further down.
  tela->permitiAdicionarPedido = false;
  tela->FormShow();
  auto& paginas = tela->componentRef<QTabWidget>("PageControl2");
  // The re-delivery page is hidden, not taken out of the tab widget, so indexOf still finds it and
  // visibility is what has to be checked.
  EXPECT_FALSE(paginas.isTabVisible(paginas.indexOf(&tela->componentRef<QWidget>("TbS_Reentregas"))));
  ASSERT_EQ(tela->Q_Carga.recordCount(), 2);
  EXPECT_EQ(tela->Q_Carga.fieldByName("NUMERO_PEDIDO").asStringAt(0), "M75");
  EXPECT_EQ(tela->Q_Carga.fieldByName("NUMERO_PEDIDO").asStringAt(1), "M76");
  // no routing lock and adding allowed on a child
  EXPECT_TRUE(tela->componentRef<QPushButton>("b_adiciona").isEnabled());
  seleciona(grade(*tela, "View_Disponiveis"), {97777});
  tela->b_adicionaClick();
  EXPECT_EQ(romaneioDe(97777), 97761);
}

}  // namespace

namespace {

// The two note boxes follow the current record of the available list, so moving with locate is
// enough to change them. Going on to M77, which has no notes, must empty the box and not leave the
// text of M78 standing.
TEST_F(Montagem, TheNotesOfTheCurrentOrderAreShown) {
  test::superExec("UPDATE varno_ven.pedido SET observacao = 'ENTREGAR CEDO', observacao_nota = 'NF COM PEDIDO' "
                  "WHERE sequencial_pedido = 97778");
  auto& t = abre(97760);
  ASSERT_TRUE(t.Q_Pedido_Disponivel.locate("SEQUENCIAL_PEDIDO", db::Value(97778.0)));
  EXPECT_EQ(t.componentRef<QPlainTextEdit>("MM_Observacao").toPlainText(), "ENTREGAR CEDO");
  EXPECT_EQ(t.componentRef<QPlainTextEdit>("MM_ObservacaoNota").toPlainText(), "NF COM PEDIDO");
  ASSERT_TRUE(t.Q_Pedido_Disponivel.locate("SEQUENCIAL_PEDIDO", db::Value(97777.0)));
  EXPECT_EQ(t.componentRef<QPlainTextEdit>("MM_Observacao").toPlainText(), "");
}

}  // namespace

// ------------------------------------------------------------------ the mover's orders mode

namespace {

// Adds the transshipment variant of the screen to the fixture. The child screen is kept in the
// same tela, so abreFilho and abre replace each other's screen and invalidate earlier references.
class MontagemTransbordo : public Montagem {
 protected:
  // Manifest 97761 as a transshipment child holding 97776 (position 1) and 97775 (position 9).
  TF_Romaneio_Detalhe_Pedido_Romaneio& abreFilho() {
    // M75 is taken from 97760, which keeps five orders, and goes to position 9 so that tests can
    // tell a kept position from a renumbered one.
    test::superExec("UPDATE varno_ven.pedido SET sequencial_romaneio = 97761, ordem_carregamento = 9 "
                    "WHERE sequencial_pedido = 97775");
    tela = std::make_unique<TF_Romaneio_Detalhe_Pedido_Romaneio>();
    ContextoMontagem& c = tela->contexto;
    c.romaneio = 97761;
    c.empresa = 977;
    c.data = db::DateTime::now();
    c.dataSaida = db::DateTime::now().date();
    c.transbordo = true;
    tela->FormShow();
    return *tela;
  }
  // Gives 0 both for a stored 0 and for no position at all.
  static double ordemDe(double pedido) {
    return db::scalar("SELECT NVL(ordem_carregamento, 0) FROM varno_ven.pedido WHERE sequencial_pedido = :P",
                      {{"P", db::Value(pedido)}})
        .asFloat();
  }
  // Field names in column order, so the first entry tells which column the grid starts with.
  static QStringList campos(ui::DataGrid* g) {
    QStringList l;
    for (int i = 0; i < g->columnCount(); ++i) l << g->column(i).fieldName;
    return l;
  }
};

// Taking M76 from position 1 leaves M75 at 9, where the assembly screen would move it up to 1.
// Answering yes for M75 clears its manifest and its position. Answering no for both orders keeps
// M76 as well, although the question named just M75.
TEST_F(MontagemTransbordo, RemovingFromAChildRenumbersNothingAndTakesReDeliveriesOffPlainly) {
  // 97775 is a re-delivery that came from 97762 and has a batch row: on a child it counts as
  // shipped and comes off the manifest altogether (not back to 97762).
  struct Caso {
    std::initializer_list<double> remove;
    int resposta;  // to the shipped question; 0: no question expected
    double romaneio97775, ordem97775, romaneio97776;
  } casos[] = {{{97776}, 0, 97761, 9, 0},
               {{97775}, ui::mrYes, 0, 0, 97761},
               {{97775, 97776}, ui::mrNo, 97761, 9, 97761}};
  for (const Caso& c : casos) {
    // The seed deletes the batch row and rebuilds M75 as a plain order, so the previous manifest
    // and the batch row have to be written again for each case.
    semeia();
    test::superExec(R"SQL(
      UPDATE varno_ven.pedido SET reentrega = 1, sequencial_romaneio_anterior = 97762 WHERE sequencial_pedido = 97775;
      INSERT INTO varno_ven.item_pedido_lote (id_item_pedido_lote, sequencial_item_pedido) VALUES (97705, 97775)
        ON CONFLICT DO NOTHING;
    )SQL");
    auto& t = abreFilho();
    ScriptedPrompts p;
    // With an answer of 0 nothing is scripted, so a question in that case would be unexpected.
    if (c.resposta)
      p.expectContaining("Existem 1 pedidos selecionados com situação \"expedido/em expedição\".\rPedidos => M75\r",
                         c.resposta, ui::MsgKind::Warning);
    seleciona(grade(t, "View_Carga"), c.remove);
    t.b_removeClick();
    p.verify();
    EXPECT_EQ(romaneioDe(97775), c.romaneio97775);
    EXPECT_EQ(ordemDe(97775), c.ordem97775);
    EXPECT_EQ(romaneioDe(97776), c.romaneio97776);
    EXPECT_EQ(t.windowTitle(), "Pedidos");
  }
  test::superExec("DELETE FROM varno_ven.item_pedido_lote WHERE id_item_pedido_lote = 97705");
  EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
}

// The fields must be missing from the datasets as well as from the grid columns. A column bound to
// a field that the query no longer returns would be left without data, so the two lists have to be
// changed together.
TEST_F(MontagemTransbordo, AChildsListsLeaveOutDistrictHoursReDeliveryAndPosition) {
  auto& t = abreFilho();
  const QStringList fora = {"BAIRRO", "HORARIO_RECEBIMENTO", "DESCRICAO_REENTREGA", "REENTREGA"};
  mostraPagina(t, "TabSheet4");
  // The dataset has to be open first: a missing field proves nothing if the list was not loaded.
  ASSERT_TRUE(t.Q_Pedido_Disponivel.active());
  for (ui::DataGrid* g : {grade(t, "View_Disponiveis"), grade(t, "View_PedidosMontados"), grade(t, "View_Carga")})
    for (const QString& f : fora) EXPECT_FALSE(campos(g).contains(f)) << g->objectName().toStdString() << " " << f.toStdString();
  EXPECT_FALSE(campos(grade(t, "View_Carga")).contains("ORDEM_CARREGAMENTO"));
  EXPECT_EQ(campos(grade(t, "View_PedidosMontados")).value(0), "ROMANEIO");
  EXPECT_EQ(campos(grade(t, "View_Carga")).value(0), "NUMERO_PEDIDO");
  for (db::Dataset* d : {static_cast<db::Dataset*>(&t.Q_Pedido_Disponivel), static_cast<db::Dataset*>(&t.Q_Carga)})
    for (const char* f : {"BAIRRO", "HORARIO_RECEBIMENTO", "DESCRICAO_REENTREGA", "REENTREGA"})
      EXPECT_EQ(d->findField(f), nullptr) << f;
  EXPECT_EQ(t.Q_Carga.findField("ORDEM_CARREGAMENTO"), nullptr);
  // The assembly screen itself keeps them.
  auto& a = abre(97760);
  EXPECT_TRUE(campos(grade(a, "View_Carga")).contains("ORDEM_CARREGAMENTO"));
  EXPECT_TRUE(campos(grade(a, "View_Disponiveis")).contains("BAIRRO"));
  EXPECT_TRUE(a.Q_Carga.findField("HORARIO_RECEBIMENTO"));
}

// On the mover, an empty selection means the current row, while the assembly screen warns and
// aborts.
TEST_F(MontagemTransbordo, AddWithNothingSelectedTakesTheCurrentRowWithoutAsking) {
  auto& t = abreFilho();
  ASSERT_EQ(t.Q_Pedido_Disponivel.recordCount(), 2);
  // M78 arrived before M77 and the list starts with the newest arrival, so M78 is not the first
  // row. Adding it shows that the current row was taken and not simply the top one.
  ASSERT_TRUE(t.Q_Pedido_Disponivel.locate("SEQUENCIAL_PEDIDO", db::Value(97778.0)));
  grade(t, "View_Disponiveis")->view()->clearSelection();
  t.b_adicionaClick();  // no prompt expected: the scripted prompts refuse any
  EXPECT_EQ(romaneioDe(97778), 97761);
  EXPECT_EQ(romaneioDe(97777), 0);
  EXPECT_EQ(t.Q_Pedido_Disponivel.recordCount(), 1);
  EXPECT_TRUE(t.Q_Carga.locate("SEQUENCIAL_PEDIDO", db::Value(97778.0)));
  EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
}

TEST_F(MontagemTransbordo, TheAddButtonFollowsOnlyTheRowsOfTheCurrentPage) {
  // A routed child, a user without the right and adding forbidden by the editor: none counts.
  test::superExec("INSERT INTO varno_ven.pedido_integracao VALUES (97776, 97776, 'R') ON CONFLICT DO NOTHING;"
                  "UPDATE varno_rh.funcionario SET permite_alterar_rom_integrado = 0 WHERE username = 'ADMIN'");
  auto& t = abreFilho();
  t.permitiAdicionarPedido = false;
  // FormShow has already run inside abreFilho, so the buttons must be worked out again for the
  // changed flag to count.
  t.habilitaBotoes();
  EXPECT_TRUE(t.componentRef<QPushButton>("b_adiciona").isEnabled());
  EXPECT_TRUE(t.componentRef<QPushButton>("b_remove").isEnabled());
  EXPECT_EQ(t.windowTitle(), "Pedidos");
  seleciona(grade(t, "View_Disponiveis"), {97777, 97778});
  t.b_adicionaClick();
  // With both free orders added, the page has no rows left, and that is what turns off the add
  // button and its menu item.
  EXPECT_EQ(t.Q_Pedido_Disponivel.recordCount(), 0);
  EXPECT_FALSE(t.componentRef<QPushButton>("b_adiciona").isEnabled());
  EXPECT_FALSE(t.componentRef<QAction>("Adiciona1").isEnabled());
  test::superExec("DELETE FROM varno_ven.pedido_integracao WHERE sequencial_pedido = 97776");
}

TEST_F(MontagemTransbordo, EarlyInvoicingIsBlueAndTheChildsLoadIsNeverGreen) {
  test::superExec("DELETE FROM varno_ven.feriado_cidade WHERE id_feriado_cidade IN (97701, 97702);"
                  "UPDATE varno_ven.pedido SET faturamento_antecipado = 1 WHERE sequencial_pedido = 97777;"
                  "UPDATE varno_ven.pedido SET data_entrega = CURRENT_DATE + 3 WHERE sequencial_pedido IN (97775, 97770)");
  // Returns the text colour of an order's first cell. The selection is cleared first so that a
  // selected row's look cannot mix in. For an order that is not listed the result is an invalid
  // QColor, which equals none of the expected colours, not even black.
  auto corDe = [](ui::DataGrid* g, double pedido) {
    g->view()->clearSelection();
    db::Dataset* d = g->dataset();
    for (int r = 0; r < d->recordCount(); ++r)
      if (d->fieldByName("SEQUENCIAL_PEDIDO").asFloatAt(r) == pedido) return g->cellStyle(r, 0).text;
    return QColor();
  };
  auto& a = abre(97760);
  EXPECT_EQ(corDe(grade(a, "View_Disponiveis"), 97777), QColor(Qt::blue));
  EXPECT_EQ(corDe(grade(a, "View_Disponiveis"), 97778), QColor(Qt::black));
  // M70 and M75 both have a delivery date three days ahead. That makes M70 green in the assembly
  // screen's load, while M75 stays black in the child's load below.
  EXPECT_EQ(corDe(grade(a, "View_Carga"), 97770), QColor(Qt::darkGreen));
  auto& t = abreFilho();
  EXPECT_EQ(corDe(grade(t, "View_Disponiveis"), 97777), QColor(Qt::blue));
  EXPECT_EQ(corDe(grade(t, "View_Carga"), 97775), QColor(Qt::black));
  EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
}

// Clicking a title sorts the list, and the sort has to survive reloads of that list. The free and
// the assembled orders share a dataset but not a sort, so the sort must be kept per grid.
TEST_F(Montagem, ATitleClickSortsTheGridsAndTheItemsDialog) {
  // 7 minus the position reverses the load: M70 goes from 1 to 6 and M75 from 6 to 1. The list
  // then starts with M75, so a sort by number visibly changes the first row.
  test::superExec("UPDATE varno_ven.pedido SET ordem_carregamento = 7 - ordem_carregamento WHERE sequencial_romaneio = 97760");
  auto& t = abre(97760);
  ASSERT_EQ(t.Q_Carga.fieldByName("NUMERO_PEDIDO").asStringAt(0), "M75");
  ASSERT_TRUE(grade(t, "View_Carga")->onTitleClick);
  grade(t, "View_Carga")->onTitleClick(grade(t, "View_Carga")->columnOf("NUMERO_PEDIDO"));
  ASSERT_EQ(t.Q_Carga.recordCount(), 6);
  EXPECT_EQ(t.Q_Carga.fieldByName("NUMERO_PEDIDO").asStringAt(0), "M70");
  EXPECT_EQ(grade(t, "View_Carga")->sortColumn(), grade(t, "View_Carga")->columnOf("NUMERO_PEDIDO"));
  // The load keeps its sort when it is reloaded after a removal.
  seleciona(grade(t, "View_Carga"), {97770});
  // M70 held position 6, so M75 would still come first by position after the reload. M71 in front
  // shows that the sort by number was applied again.
  t.b_removeClick();
  EXPECT_EQ(t.Q_Carga.fieldByName("NUMERO_PEDIDO").asStringAt(0), "M71");
  // The available list (with M70 back on it): newest arrival first, then by a title.
  ASSERT_EQ(t.Q_Pedido_Disponivel.fieldByName("NUMERO_PEDIDO").asStringAt(0), "M70");
  // M70 arrived today, M77 yesterday and M78 two days ago. Sorting by arrival date puts the oldest
  // first, so M78 takes the place of M70.
  grade(t, "View_Disponiveis")->onTitleClick(grade(t, "View_Disponiveis")->columnOf("DATA_CHEGADA"));
  EXPECT_EQ(t.Q_Pedido_Disponivel.fieldByName("NUMERO_PEDIDO").asStringAt(0), "M78");
  // The sort outlives the filter and the tab changes that rebuild the list.
  t.b_executaClick();
  EXPECT_EQ(t.Q_Pedido_Disponivel.fieldByName("NUMERO_PEDIDO").asStringAt(0), "M78");
  EXPECT_EQ(grade(t, "View_Disponiveis")->sortColumn(), grade(t, "View_Disponiveis")->columnOf("DATA_CHEGADA"));
  mostraPagina(t, "TabSheet4");  // the assembled orders keep their own order
  // A sort column of -1 means that the grid shows no sorted title.
  EXPECT_EQ(grade(t, "View_PedidosMontados")->sortColumn(), -1);
  mostraPagina(t, "TabSheet3");
  // Three rows: M77, M78 and M70, which was freed by the removal above. The list was rebuilt on
  // returning to the page and must have its sort back.
  ASSERT_EQ(t.Q_Pedido_Disponivel.recordCount(), 3);
  EXPECT_EQ(t.Q_Pedido_Disponivel.fieldByName("NUMERO_PEDIDO").asStringAt(0), "M78");
  EXPECT_EQ(grade(t, "View_Disponiveis")->sortColumn(), grade(t, "View_Disponiveis")->columnOf("DATA_CHEGADA"));
  t.componentRef<QCheckBox>("CheckBox1").setChecked(false);
  t.CheckBox1Click();
  EXPECT_EQ(t.Q_Pedido_Disponivel.fieldByName("NUMERO_PEDIDO").asStringAt(0), "M78");

  // Product A with quantity 5 and product B with quantity 1: by product A comes first, by quantity
  // B does, so the click in the items dialog has a visible effect.
  test::superExec(R"SQL(
    DELETE FROM varno_ven.item_pedido WHERE sequencial_pedido = 97777;
    INSERT INTO varno_ven.item_pedido (sequencial_item_pedido, sequencial_pedido, sequencial_produto, quantidade,
                                       quantidade_original, valor_unitario, desconto, tipo_unidade_medida, modo_embarque)
      SELECT v.k, 97777, pr.sequencial_produto, v.q, v.q, 10, 0, 'U', 'L'
        FROM (VALUES (97791, 'A', 5), (97792, 'B', 1)) v (k, c, q) JOIN varno_ven.produto pr ON pr.codigo_produto = v.c;
  )SQL");
  TF_Romaneio_Detalhe_Itens_Pedido itens;
  itens.abre(97777);
  ASSERT_EQ(itens.Q_Itens_Pedido.recordCount(), 2);
  EXPECT_EQ(itens.Q_Itens_Pedido.fieldByName("CODIGO_PRODUTO").asStringAt(0), "A");
  ASSERT_TRUE(grade(itens, "DBGrid1")->onTitleClick);
  grade(itens, "DBGrid1")->onTitleClick(grade(itens, "DBGrid1")->columnOf("QUANTIDADE"));
  EXPECT_EQ(itens.Q_Itens_Pedido.fieldByName("CODIGO_PRODUTO").asStringAt(0), "B");
  // The quantity and the value to invoice on their own backgrounds; a line fully invoiced in black.
  ui::DataGrid* grid = grade(itens, "DBGrid1");
  const ui::CellStyle faturar = grid->cellStyle(0, grid->columnOf("QUANTIDADE_FATURAR"));
  const ui::CellStyle valor = grid->cellStyle(0, grid->columnOf("VALOR_TOTAL_FATURAR"));
  const ui::CellStyle outra = grid->cellStyle(0, grid->columnOf("QUANTIDADE"));
  EXPECT_EQ(faturar.background, QColor(255, 255, 225));
  EXPECT_EQ(valor.background, QColor(192, 220, 192));
  EXPECT_NE(outra.background, faturar.background);
  EXPECT_NE(outra.background, valor.background);
  // The expected colour is worked out from the row itself: black when the quantity to invoice
  // equals the full quantity, otherwise red. The check therefore holds for whichever row the sort
  // put first.
  EXPECT_EQ(faturar.text, itens.Q_Itens_Pedido.fieldByName("QUANTIDADE_FATURAR").asFloatAt(0) ==
                                  itens.Q_Itens_Pedido.fieldByName("QUANTIDADE").asFloatAt(0)
                              ? QColor(Qt::black)
                              : QColor(Qt::red));
  EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
}

}  // namespace

namespace {

// The editor's assembly screen and the mover's each keep their own holiday dialog: closing
// one screen leaves the other's holiday view working.
TEST_F(MontagemTransbordo, EachScreenKeepsItsHolidayDialog) {
  // A second screen with the same context, marked as the mover's, is created and destroyed while
  // the first stays open. If the two shared one holiday dialog, destroying the second would take
  // it away from the first.
  auto& a = abre(97760);
  auto outra = std::make_unique<TF_Romaneio_Detalhe_Pedido_Romaneio>();
  outra->contexto = a.contexto;
  outra->contexto.transbordo = true;
  outra.reset();
  uitest::ScriptedModalRunner r;
  bool mostrou = false;
  r.once("F_Romaneio_Detalhe_Pedido_Romaneio_Feriado", [&](ui::Form& f) {
    mostrou = true;
    f.setModalResult(ui::mrOk);
  });
  a.b_FeriadosClick();
  r.verify();
  EXPECT_TRUE(mostrou);
}

}  // namespace

namespace {

// The mover shows the items of the load's order only; the assembly screen also those of the
// available list.
TEST_F(MontagemTransbordo, ADoubleClickShowsItemsOfTheLoadOnlyInTheMover) {
  for (bool transbordo : {false, true}) {
    auto& t = transbordo ? abreFilho() : abre(97760);
    uitest::ScriptedModalRunner r;
    int vezes = 0;
    // The handler is registered with on and not once, because the assembly screen opens the items
    // dialog twice. It closes the dialog each time so that the next signal can be sent.
    r.on("F_Romaneio_Detalhe_Itens_Pedido", [&](ui::Form& f) {
      ++vezes;
      f.setModalResult(ui::mrOk);
    });
    // Emits the grid's own signal for its first cell, which runs the screen's connection without
    // needing mouse events.
    emit grade(t, "View_Disponiveis")->cellDoubleClicked(0, 0);
    emit grade(t, "View_Carga")->cellDoubleClicked(0, 0);
    EXPECT_EQ(vezes, transbordo ? 1 : 2) << transbordo;
  }
}

}  // namespace

namespace {

// Every column of a grid names a field of the dataset the grid shows.
void colunasNoDataset(ui::DataGrid* g, db::Dataset* esperado) {
  // An ASSERT in here ends this helper and not the calling test, so the caller goes on to check
  // the other grids. The dataset must be the expected one and open before its fields are compared
  // with the columns.
  ASSERT_EQ(g->dataset(), esperado) << g->objectName().toStdString();
  ASSERT_TRUE(esperado->active()) << g->objectName().toStdString();
  for (int i = 0; i < g->columnCount(); ++i)
    EXPECT_NE(esperado->findField(g->column(i).fieldName.toStdString()), nullptr)
        << g->objectName().toStdString() << " " << g->column(i).fieldName.toStdString();
}

// The window's forms bind each list by its role to the dataset whose fields its columns show,
// checked with every list open on its own page; a role the screen does not offer fails loudly.
TEST_F(Montagem, TheWindowsFormsBindTheirListsToTheScreensDatasets) {
  auto& t = abre(97760);
  // The count is the number of grids bound, not of datasets: the free and the assembled orders are
  // two grids on the same dataset. The call is repeated at the end, after the pages have been
  // opened, and must bind the same five again.
  EXPECT_EQ(ui::bindDataControls(&t, t.papeis()), 5);
  colunasNoDataset(grade(t, "View_Disponiveis"), &t.Q_Pedido_Disponivel);
  colunasNoDataset(grade(t, "View_Carga"), &t.Q_Carga);
  mostraPagina(t, "TabSheet4");
  colunasNoDataset(grade(t, "View_PedidosMontados"), &t.Q_Pedido_Disponivel);
  mostraPagina(t, "TbS_Reentregas");
  colunasNoDataset(grade(t, "View_Reentregas"), &t.Q_Reentregas);
  t.componentRef<QTabWidget>("PageControl1").setCurrentIndex(1);
  colunasNoDataset(grade(t, "View_PedidosDisponiveis"), &t.Q_Pedido_Setor);
  EXPECT_EQ(ui::bindDataControls(&t, t.papeis()), 5);

  // The same roles without the one for the load. The load's grid then asks for a role that is not
  // offered, and binding must throw instead of leaving the grid empty.
  ui::DataSourceRoles semCarga{{"DS_Pedido_Disponivel", &t.DS_Pedido_Disponivel},
                               {"DS_Reentregas", &t.DS_Reentregas},
                               {"DS_Pedido_Setor", &t.DS_Pedido_Setor}};
  EXPECT_THROW(ui::bindDataControls(&t, semCarga), std::logic_error);
}

TEST_F(Montagem, TheDialogsFormsShowTheItemsAndHolidaysDatasets) {
  TF_Romaneio_Detalhe_Itens_Pedido itens;
  itens.abre(97777);
  EXPECT_EQ(ui::bindDataControls(&itens, itens.papeis()), 1);
  colunasNoDataset(grade(itens, "DBGrid1"), &itens.Q_Itens_Pedido);
  EXPECT_THROW(ui::bindDataControls(&itens, ui::DataSourceRoles{}), std::logic_error);

  // The holiday grids show what the window hands over while the dialog is open.
  auto& t = abre(97760);
  uitest::ScriptedModalRunner r;
  r.once("F_Romaneio_Detalhe_Pedido_Romaneio_Feriado", [&](ui::Form& f) {
    colunasNoDataset(grade(f, "grdDisponiveis"), &t.Q_Feriado);
    colunasNoDataset(grade(f, "grdCarga"), &t.Q_Feriado_Carga);
    f.setModalResult(ui::mrOk);
  });
  t.b_FeriadosClick();
  r.verify();
}

}  // namespace
