// The day-planning tab: sectors with pending orders, manifests created from sectors, orders
// put on and taken off a planned manifest with their loading order, and the list's buttons
// working on the planned manifest.
#include <QComboBox>
#include <QDateEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <future>
#include <set>

#include "Fixture.h"
#include "TestDb.h"
#include "platform/db/DbError.h"
#include "manifests/U_MovimentoPedido.h"
#include "manifests/U_Romaneio.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/FormBinding.h"
#include "platform/ui/NumEdit.h"
#include "platform/ui/testing/ScriptedPrompts.h"

using namespace varno;
using namespace varno::manifests;
using namespace varno::manifests::test_support;
using varno::uitest::ScriptedPrompts;

namespace {

// Sector A (9701) has four countable orders (97160, 97164-97166) and a transfer order
// (97161); a customer without a sector has 97162; 97163 is still open. Manifest 97170 is
// planned today with 97169 at loading order 5; 97171 is planned yesterday.
void semeia() {
  // Everything runs as one script that can be repeated on a used database. Shared rows keep what
  // is already there through ON CONFLICT, which is why pedido_troca_romaneio is also set by an
  // UPDATE. Orders, invoices and manifests of company 971 are deleted, items first and manifests
  // last, and inserted afresh. The last INSERT gives each order one item whose key is the order's
  // own key: 10 units sold by weight at 2 each, so every order is worth 20.
  test::superExec(R"SQL(
    INSERT INTO varno_fis.empresa (codigo_empresa, razao_social) VALUES (971, 'Frigorifico Teste')
      ON CONFLICT DO NOTHING;
    INSERT INTO varno_ven.parametros (codigo_empresa, frete_padrao) VALUES (971, 3) ON CONFLICT DO NOTHING;
    UPDATE varno_ven.parametros SET pedido_troca_romaneio = 0 WHERE codigo_empresa = 971;
    INSERT INTO varno.usuario_empresa (username, codigo_empresa) VALUES ('ADMIN', 971) ON CONFLICT DO NOTHING;
    INSERT INTO varno_ven.categoria_pedido (sequencial_categoria_pedido, descricao, operacao)
      VALUES (9711, 'VENDA TESTE', 'V'), (9712, 'TRANSFERENCIA TESTE', 'T') ON CONFLICT DO NOTHING;
    INSERT INTO varno_ven.setor_entrega (id_setor_entrega, codigo_empresa, codigo_setor_entrega, descricao, ativo)
      VALUES (9701, 971, 'S71', 'SETOR A', 1), (9702, 971, 'S72', 'SETOR VAZIO', 1) ON CONFLICT DO NOTHING;
    INSERT INTO varno_fin.cliente (codigo_cliente, razao_social, nome_fantazia, id_setor_entrega)
      VALUES (97101, 'Cliente Setor A Ltda', 'Setor A', 9701), (97102, 'Cliente Sem Setor Ltda', 'Sem Setor', NULL)
      ON CONFLICT DO NOTHING;
    DELETE FROM varno_ven.item_pedido WHERE sequencial_pedido BETWEEN 97100 AND 97199;
    DELETE FROM varno_mat.nota_saida WHERE codigo_empresa = 971;
    DELETE FROM varno_ven.pedido WHERE codigo_empresa = 971;
    DELETE FROM varno_ven.romaneio WHERE codigo_empresa = 971;
    INSERT INTO varno_ven.romaneio (sequencial_romaneio, codigo_empresa, data, liberado, situacao, observacoes)
      VALUES (97170, 971, CURRENT_DATE + time '06:00', 1, 'A', 'PLANEJADO HOJE'),
             (97171, 971, CURRENT_DATE - 1 + time '06:00', 1, 'A', 'PLANEJADO ONTEM');
    INSERT INTO varno_ven.pedido (sequencial_pedido, numero_pedido, codigo_empresa, data_emissao, codigo_cliente,
                                  sequencial_categoria_pedido, situacao, fechado, sequencial_romaneio,
                                  ordem_carregamento, usuario_digitacao) VALUES
      (97160, '160', 971, CURRENT_DATE, 97101, 9711, 'P', 1, NULL, 0, 'ADMIN'),
      (97161, '161', 971, CURRENT_DATE, 97101, 9712, 'P', 1, NULL, 0, 'ADMIN'),
      (97162, '162', 971, CURRENT_DATE, 97102, 9711, 'P', 1, NULL, 0, 'ADMIN'),
      (97163, '163', 971, CURRENT_DATE, 97101, 9711, 'P', 0, NULL, 0, 'ADMIN'),
      (97164, '164', 971, CURRENT_DATE, 97101, 9711, 'P', 1, NULL, 0, 'ADMIN'),
      (97165, '165', 971, CURRENT_DATE, 97101, 9711, 'P', 1, NULL, 0, 'ADMIN'),
      (97166, '166', 971, CURRENT_DATE, 97101, 9711, 'P', 1, NULL, 0, 'ADMIN'),
      (97169, '169', 971, CURRENT_DATE, 97101, 9711, 'P', 1, 97170, 5, 'ADMIN');
    INSERT INTO varno_ven.produto (codigo_produto, descricao) VALUES ('P1', 'Produto 1') ON CONFLICT DO NOTHING;
    INSERT INTO varno_ven.item_pedido (sequencial_item_pedido, sequencial_pedido, sequencial_produto, quantidade,
                                       quantidade_original, valor_unitario, desconto, tipo_unidade_medida, modo_embarque)
      SELECT p.sequencial_pedido, p.sequencial_pedido, pr.sequencial_produto, 10, 10, 2, 0, 'P', 'L'
        FROM varno_ven.pedido p, varno_ven.produto pr WHERE p.codigo_empresa = 971 AND pr.codigo_produto = 'P1';
  )SQL");
}

// Each test gets a freshly seeded company and its own form, already on the planning tab. Tests
// press the form's buttons or call its handlers, then compare both the datasets on screen and the
// rows in the database, because a stale list and a wrong write are different failures.
class Planejamento : public RomaneioDb {
 protected:
  void SetUp() override {
    // The order matters: the base fixture comes first, then the seed, then the session's company,
    // and only then the form, so that whatever the form reads as it opens is the seeded data of
    // company 971. Tests read the planning datasets straight away, without a refresh of their own.
    RomaneioDb::SetUp();
    semeia();
    conn->execute("SELECT varno_pkg_varno.set_empresa(971)");
    f = std::make_unique<TF_Romaneio>(nullptr, repassaServicos(servicos));
    F_Romaneio = f.get();
    f->showForm();
    f->componentRef<QTabWidget>("PageControl1").setCurrentWidget(&f->componentRef<QWidget>("tabPlanejamentoDia"));
  }
  void TearDown() override {
    // The form goes before the base fixture is torn down. The blocking trigger is created by a
    // single test, hence IF EXISTS; left in place it would go on refusing order 97165 in later
    // tests.
    f.reset();
    test::superExec("DROP TRIGGER IF EXISTS teste_bloqueia ON varno_ven.pedido");
    RomaneioDb::TearDown();
  }
  // Turns the sector list into texts of the form name=orders/deliveries, so four orders for one
  // customer read "SETOR A=4/1". A set makes the comparison independent of row order. The walk
  // leaves the dataset at its end, so callers must locate a row again before they rely on the
  // current sector.
  static std::set<std::string> setores(db::Dataset& d) {
    std::set<std::string> out;
    for (d.first(); !d.eof(); d.next())
      out.insert(d.fieldByName("DESCRICAO_SETOR").asString() + "=" + d.fieldByName("QTDE_PEDIDO").asString() + "/" +
                 d.fieldByName("TOTAL_ENTREGAS").asString());
    return out;
  }
  static void marca(db::Dataset& d, const char* campo, double valor) {
    // A failed ASSERT here only returns from this helper; the calling test carries on with the row
    // unmarked. On success the current row has moved to the marked one, which matters when other
    // lists follow the current sector.
    ASSERT_TRUE(d.locate(campo, db::Value(valor))) << valor;
    d.edit();
    d.fieldByName("SELECIONADO").setAsFloat(1);
    d.post();
  }
  // Declared before the form, so it is destroyed after it. A test may replace a member once the
  // form exists and the form still reaches the new one, as the test of the alter button does with
  // editorRomaneio.
  ServicosRomaneio servicos = servicosSemEditor();
  std::unique_ptr<TF_Romaneio> f;
};

// Each form of the list names datasets the list really has: bound again against the open
// datasets, every grid shows its dataset and every column has its field.
TEST_F(Planejamento, EveryFormBindsToTheListsDatasets) {
  f->componentRef<QTabWidget>("cxPageControl1")
      .setCurrentWidget(&f->componentRef<QWidget>("tabPedidoRomaneioPlanejamento"));
  // The loop below demands an active dataset behind every grid, so the orders sub-tab is shown and
  // the main list opened before any panel is bound.
  f->Q_Romaneio.open();
  for (const char* painel :
       {"pnlEmpresa", "tabRomaneios", "pnlPlanejados", "pnlAcoesPlanejamento", "pnlSetoresPedidos"}) {
    SCOPED_TRACE(painel);
    QWidget& p = f->componentRef<QWidget>(painel);
    const int grades = static_cast<int>(p.findChildren<ui::DataGrid*>().size());
    // The binding reports how many grids it connected. Comparing that with the grids found in the
    // panel catches one whose dataset name is not known to the form.
    EXPECT_EQ(ui::bindDataControls(&p, f->papeis()), grades);
    for (ui::DataGrid* g : p.findChildren<ui::DataGrid*>()) {
      SCOPED_TRACE(g->objectName().toStdString());
      // This one is an ASSERT because the columns can only be checked against an open dataset.
      ASSERT_TRUE(g->dataset() && g->dataset()->active());
      for (int i = 0; i < g->columnCount(); ++i) EXPECT_NE(g->columnField(i), nullptr) << i;
    }
  }
}

TEST_F(Planejamento, SectorsCountClosedOrdersOffManifestsOfAllowedCategories) {
  EXPECT_EQ(f->componentRef<QDateEdit>("edtplanDataBase").date(), QDate::currentDate());
  // Of the eight seeded orders, 97160 and 97164 to 97166 count for sector A: 97161 is a transfer,
  // 97163 is not closed and 97169 is already on a manifest. All four belong to customer 97101,
  // which makes one delivery. 97162 is the only order of a customer without a sector.
  EXPECT_EQ(setores(f->Q_SetorEntrega), (std::set<std::string>{"SETOR A=4/1", "Sem Setor Definido=1/1"}));
  // The second choice of the filter also brings in sectors with nothing pending, here with zero
  // orders and zero deliveries.
  f->componentRef<QComboBox>("rgdplanFiltroSetorEntrega").setCurrentIndex(1);
  f->AtualizaSetoresEntrega();
  EXPECT_EQ(setores(f->Q_SetorEntrega),
            (std::set<std::string>{"SETOR A=4/1", "Sem Setor Definido=1/1", "SETOR VAZIO=0/0"}));

  // The transfer order is not counted but is listed among the sector's orders.
  ASSERT_TRUE(f->Q_SetorEntrega.locate("ID_SETOR_ENTREGA", db::Value(9701.0)));
  // The available orders follow the current sector row, so each locate in the sector list changes
  // what this dataset holds.
  EXPECT_EQ(coluna(f->Q_PedidoDisponivel, "SEQUENCIAL_PEDIDO"),
            (std::vector<int>{97160, 97161, 97164, 97165, 97166}));
  // One item of 10 units at 2 each without discount gives 20.
  EXPECT_EQ(f->Q_PedidoDisponivel.fieldByName("VALOR_TOTAL").asFloat(), 20);
  ASSERT_TRUE(f->Q_SetorEntrega.locate("ID_SETOR_ENTREGA", db::Value(0.0)));
  // The row for customers without a sector has the key 0, although the customer's own column is
  // null.
  EXPECT_EQ(coluna(f->Q_PedidoDisponivel, "SEQUENCIAL_PEDIDO"), std::vector<int>{97162});
  EXPECT_EQ(f->Q_PedidoDisponivel.fieldByName("SETOR_ENTREGA").asString(), "NÃO DEFINDO");

  // Planned manifests: today's only, with the highest loading order.
  EXPECT_EQ(coluna(f->Q_RomaneioPlanejado, "SEQUENCIAL_ROMANEIO"), std::vector<int>{97170});
  // 97169 is the only order on the manifest and holds position 5, so the highest position is 5
  // while the order count is 1. Numbering of new orders continues from the highest position, not
  // from the count.
  EXPECT_EQ(f->Q_RomaneioPlanejado.fieldByName("ORDEM_CARREGAMENTO").asFloat(), 5);
  EXPECT_EQ(f->Q_RomaneioPlanejado.fieldByName("QUANTIDADE_TOTAL").asFloat(), 1);
  EXPECT_EQ(f->Q_RomaneioPlanejado.fieldByName("VALOR_TOTAL").asFloat(), 20);
  // The orders sub-tab is only offered while the day has a planned manifest; the test with an
  // empty day checks the hidden case.
  EXPECT_TRUE(f->componentRef<QTabWidget>("cxPageControl1").isTabVisible(1));
  EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
}

TEST_F(Planejamento, ManifestsFromMarkedSectorsAreReleasedAndCarryTheSector) {
  marca(f->Q_SetorEntrega, "ID_SETOR_ENTREGA", 9701);
  marca(f->Q_SetorEntrega, "ID_SETOR_ENTREGA", 0);
  ScriptedPrompts p;
  // The answer must be scripted before the click, because the question is asked while the click is
  // still being handled.
  p.expect("Confirma a geração do(s) romaneio(s) para o(s) Setor(es) Selecionado(s)? ", ui::mrYes,
           ui::MsgKind::Confirmation);
  ASSERT_TRUE(f->componentRef<QPushButton>("btnAdicionarRomaneio").isEnabled());
  f->componentRef<QPushButton>("btnAdicionarRomaneio").click();
  p.verify();
  // The two seeded manifests are left out, so only the generated ones are compared. The
  // observation is made of sector code, " - " and description; without a sector the code is empty
  // and the text starts with the separator. NVL prints a null sector as 0.
  EXPECT_EQ(txt("SELECT string_agg(observacoes || '|' || NVL(id_setor_entrega, 0) || '|' || liberado || '|' || "
                "situacao || '|' || usuario_visto, ';' ORDER BY observacoes) FROM varno_ven.romaneio "
                "WHERE codigo_empresa = 971 AND sequencial_romaneio NOT IN (97170, 97171)"),
            " - Sem Setor Definido|0|1|A|ADMIN;S71 - SETOR A|9701|1|A|ADMIN");
  // One seeded manifest of today plus one for each of the two marked sectors.
  EXPECT_EQ(f->Q_RomaneioPlanejado.recordCount(), 3);
  // The marks are gone after the generation, so pressing the button again would not repeat it for
  // the same sectors.
  for (f->Q_SetorEntrega.first(); !f->Q_SetorEntrega.eof(); f->Q_SetorEntrega.next())
    EXPECT_EQ(f->Q_SetorEntrega.fieldByName("SELECIONADO").asFloat(), 0);
}

TEST_F(Planejamento, OrdersGetConsecutiveLoadingOrdersAndAFailureSkipsOnlyItsOrder) {
  // The trigger refuses 97165 only when the update would leave it on a manifest; any other change
  // to the order still passes. The function is created with OR REPLACE because only the trigger is
  // dropped afterwards.
  test::superExec(
      "CREATE OR REPLACE FUNCTION public.teste_bloqueia() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
      "IF NEW.sequencial_pedido = 97165 AND NEW.sequencial_romaneio IS NOT NULL THEN "
      "RAISE EXCEPTION 'pedido bloqueado para teste'; END IF; RETURN NEW; END $$;"
      "CREATE TRIGGER teste_bloqueia BEFORE UPDATE ON varno_ven.pedido FOR EACH ROW "
      "EXECUTE FUNCTION public.teste_bloqueia();");
  ASSERT_TRUE(f->Q_SetorEntrega.locate("ID_SETOR_ENTREGA", db::Value(9701.0)));
  for (double p : {97164.0, 97165.0, 97166.0}) marca(f->Q_PedidoDisponivel, "SEQUENCIAL_PEDIDO", p);
  {
    ScriptedPrompts p;
    // Only part of the text is matched, since the message may carry more than the database's own
    // exception text.
    p.expectContaining("pedido bloqueado para teste", ui::mrOk, ui::MsgKind::Error);
    f->componentRef<QPushButton>("btnAdicionarPedidosRomaneio").click();
  }
  // The manifest's highest position was 5. 97164 takes 6, 97165 is refused at 7 and keeps no
  // manifest, position or user, and 97166 still gets 8. The refused order's position is left as a
  // gap, not handed to the next order.
  EXPECT_EQ(txt("SELECT string_agg(sequencial_pedido || ':' || NVL(sequencial_romaneio, 0) || ':' || "
                "ordem_carregamento || ':' || NVL(usuario_inclusao_romaneio, '-'), ',' ORDER BY sequencial_pedido) "
                "FROM varno_ven.pedido WHERE sequencial_pedido IN (97164, 97165, 97166)"),
            "97164:97170:6:ADMIN,97165:0:0:-,97166:97170:8:ADMIN");
  EXPECT_EQ(f->Q_RomaneioPlanejado.fieldByName("ORDEM_CARREGAMENTO").asFloat(), 8);
  // The added order has also left the list of available orders, so the lists were read again after
  // the click.
  EXPECT_FALSE(f->Q_PedidoDisponivel.locate("SEQUENCIAL_PEDIDO", db::Value(97164.0)));

  // The orders sub-tab: loading order first, then moving up and taking off.
  f->componentRef<QTabWidget>("cxPageControl1")
      .setCurrentWidget(&f->componentRef<QWidget>("tabPedidoRomaneioPlanejamento"));
  // Sorted by positions 5, 6 and 8; the gap at 7 does not matter.
  EXPECT_EQ(coluna(f->Q_PedidoRomaneioPlanejado, "SEQUENCIAL_PEDIDO"), (std::vector<int>{97169, 97164, 97166}));
  // Which of the two buttons is enabled depends on the visible sub-tab: taking off works here,
  // adding only on the tab of planned manifests.
  EXPECT_TRUE(f->componentRef<QPushButton>("btnRemoverPedidosRomaneio").isEnabled());
  EXPECT_FALSE(f->componentRef<QPushButton>("btnAdicionarPedidosRomaneio").isEnabled());
  ASSERT_TRUE(f->Q_PedidoRomaneioPlanejado.locate("SEQUENCIAL_PEDIDO", db::Value(97166.0)));
  f->componentRef<QPushButton>("btnAdiantaOrdemPedido").click();
  // Moving up swaps positions with the order just before, whatever the distance between them:
  // 97166 goes from 8 to 6 and 97164 from 6 to 8.
  EXPECT_EQ(coluna(f->Q_PedidoRomaneioPlanejado, "SEQUENCIAL_PEDIDO"), (std::vector<int>{97169, 97166, 97164}));
  EXPECT_EQ(f->Q_PedidoRomaneioPlanejado.fieldByName("SEQUENCIAL_PEDIDO").asFloat(), 97166) << "row kept";
  marca(f->Q_PedidoRomaneioPlanejado, "SEQUENCIAL_PEDIDO", 97169);
  f->componentRef<QPushButton>("btnRemoverPedidosRomaneio").click();
  // Taking an order off clears the manifest and the user who put it there and sets the position
  // back to 0.
  EXPECT_EQ(txt("SELECT NVL(sequencial_romaneio, 0) || ':' || ordem_carregamento || ':' || "
                "NVL(usuario_inclusao_romaneio, '-') FROM varno_ven.pedido WHERE sequencial_pedido = 97169"),
            "0:0:-");
  // 97166 stays at 6 although position 5 is now free: removal does not renumber the rest.
  EXPECT_EQ(num("SELECT ordem_carregamento FROM varno_ven.pedido WHERE sequencial_pedido = 97166"), 6)
      << "the others keep their loading order";
}

// Another desk plans the same day meanwhile: ">" takes only orders still available and numbers
// after what the other desk added; "<" takes off only what is still on the planned manifest; a
// planned manifest with an order invoiced meanwhile takes nothing.
TEST_F(Planejamento, TwoDesksPlanningOneDayNeverShareAnOrderOrAPosition) {
  // A second connection with its own session stands for the other desk. The form is not told of
  // what it writes, so the form's lists stay as they were read.
  auto outra = std::make_unique<db::Connection>("OutraMesa");
  outra->setParamLines({"SERVER NAME=" + test::host() + ":" + test::port(), "DATABASE NAME=" + test::databaseName(),
                        "USER NAME=ADMIN", "PASSWORD=" + test::password("ADMIN")});
  outra->open();
  const common::InclusaoRomaneio admin{"ADMIN", db::DateTime::now()};
  ASSERT_TRUE(f->Q_SetorEntrega.locate("ID_SETOR_ENTREGA", db::Value(9701.0)));
  // The marks are set before the other desk writes, so the form acts on a list that has gone
  // stale.
  for (double p : {97164.0, 97165.0}) marca(f->Q_PedidoDisponivel, "SEQUENCIAL_PEDIDO", p);
  // The other desk: 97165 onto yesterday's manifest, 97166 onto today's at the next position (6).
  ASSERT_FALSE(GravaPedidoNoRomaneio(97165, 97171, Visto{}, admin, 0.0, *outra).has_value());
  // An empty Visto says the order was seen on no manifest, and position 0 asks for the next free
  // one: 6 here after 97169, and 1 for 97165 on the empty manifest 97171. An empty result means
  // the order was written.
  ASSERT_FALSE(GravaPedidoNoRomaneio(97166, 97170, Visto{}, admin, 0.0, *outra).has_value());
  {
    ScriptedPrompts p;
    // The message names the order by its number, 165, not by its key 97165.
    p.expect("O Pedido 165 já foi incluído no Romaneio 97171 por outro usuário. Atualize a lista e verifique!",
             ui::mrOk, ui::MsgKind::Error);
    f->componentRef<QPushButton>("btnAdicionarPedidosRomaneio").click();
    p.verify();
  }
  // 97164 gets 7, not 6, because the next position is worked out from the database at the moment
  // of writing and not from the 5 shown on screen. 97165 stays where the other desk put it.
  EXPECT_EQ(txt("SELECT string_agg(sequencial_pedido || ':' || NVL(sequencial_romaneio, 0) || ':' || "
                "ordem_carregamento, ',' ORDER BY sequencial_pedido) FROM varno_ven.pedido "
                "WHERE sequencial_pedido IN (97164, 97165, 97166)"),
            "97164:97170:7,97165:97171:1,97166:97170:6");

  // "<" on an order the other desk moved away.
  f->componentRef<QTabWidget>("cxPageControl1")
      .setCurrentWidget(&f->componentRef<QWidget>("tabPedidoRomaneioPlanejamento"));
  marca(f->Q_PedidoRomaneioPlanejado, "SEQUENCIAL_PEDIDO", 97169);
  // This time the order is already on a manifest, so the Visto must name 97170 as the one it was
  // seen on.
  ASSERT_FALSE(GravaPedidoNoRomaneio(97169, 97171, [] {
                 Visto v;
                 v.pedido.romaneio = 97170;
                 return v;
               }(), admin, 0.0, *outra).has_value());
  {
    ScriptedPrompts p;
    p.expect("O Pedido 169 já foi incluído no Romaneio 97171 por outro usuário. Atualize a lista e verifique!",
             ui::mrOk, ui::MsgKind::Error);
    f->componentRef<QPushButton>("btnRemoverPedidosRomaneio").click();
    p.verify();
  }
  // The refused removal must not have cleared the other desk's manifest.
  EXPECT_EQ(num("SELECT sequencial_romaneio FROM varno_ven.pedido WHERE sequencial_pedido = 97169"), 97171);

  // Today's manifest gets an invoiced order: it is no longer planned and takes nothing more.
  f->componentRef<QTabWidget>("cxPageControl1").setCurrentWidget(&f->componentRef<QWidget>("tabRomaneioPlanejamento"));
  // Back on the tab of planned manifests, where the add button is enabled; the sector is located
  // again so that 97160 is among the available orders.
  ASSERT_TRUE(f->Q_SetorEntrega.locate("ID_SETOR_ENTREGA", db::Value(9701.0)));
  marca(f->Q_PedidoDisponivel, "SEQUENCIAL_PEDIDO", 97160);
  // One invoiced order is enough to close the whole manifest: 97160 itself is still free and is
  // refused all the same.
  db::exec(*outra, "UPDATE VARNO_VEN.PEDIDO SET SITUACAO = 'F' WHERE SEQUENCIAL_PEDIDO = 97166");
  {
    ScriptedPrompts p;
    p.expect("O Romaneio 97170 possui pedido faturado. Atualize a lista e verifique!", ui::mrOk, ui::MsgKind::Error);
    f->componentRef<QPushButton>("btnAdicionarPedidosRomaneio").click();
    p.verify();
  }
  EXPECT_EQ(num("SELECT NVL(sequencial_romaneio, 0) FROM varno_ven.pedido WHERE sequencial_pedido = 97160"), 0);
  EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
}

// Another desk has moved 97164 up on the planned manifest and not committed when this desk moves
// 97166 up: this desk's move waits and then swaps 97166 with the order before it now (97169), so
// no position is held twice.
TEST_F(Planejamento, TwoDesksMovingThePlannedLoadTakeTurns) {
  // Gives the manifest a load without gaps: 97169 at 5, 97164 at 6 and 97166 at 7.
  test::superExec("UPDATE varno_ven.pedido SET sequencial_romaneio = 97170, ordem_carregamento = 6 "
                  "WHERE sequencial_pedido = 97164;"
                  "UPDATE varno_ven.pedido SET sequencial_romaneio = 97170, ordem_carregamento = 7 "
                  "WHERE sequencial_pedido = 97166");
  // These rows were written after the form had read its lists, so the form has to search again
  // before the sub-tab shows them.
  f->B_LocalizaClick();
  f->componentRef<QTabWidget>("cxPageControl1")
      .setCurrentWidget(&f->componentRef<QWidget>("tabPedidoRomaneioPlanejamento"));
  ASSERT_EQ(coluna(f->Q_PedidoRomaneioPlanejado, "SEQUENCIAL_PEDIDO"), (std::vector<int>{97169, 97164, 97166}));
  ASSERT_TRUE(f->Q_PedidoRomaneioPlanejado.locate("SEQUENCIAL_PEDIDO", db::Value(97166.0)));
  auto outra = outraMesa();
  // The transaction stays open, so the other desk's swap is done but not committed, and this desk
  // cannot see it yet.
  outra->startTransaction();
  db::exec(*outra, "BEGIN VARNO_VEN.PKG_PEDIDO.ADIANTA_ORDEM_CARREGAMENTO(:R, :P); END;",
           {{"R", db::Value(97170.0)}, {"P", db::Value(97164.0)}});
  // Must be started before the click: the click blocks this thread until the other desk commits,
  // so the commit has to come from elsewhere.
  auto confirma = confirmaAoEsperar(*outra);
  // Nothing is scripted because the move should go through without asking or reporting anything.
  ScriptedPrompts nenhum;
  f->componentRef<QPushButton>("btnAdiantaOrdemPedido").click();
  EXPECT_TRUE(confirma.get()) << "this desk's move waited for the other desk's";
  EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
  // The other desk's swap leaves 97164 at 5 and 97169 at 6. This desk then moves 97166 from 7 to 6
  // and 97169 to 7. Had it used the order on screen, it would have swapped with 97164 and two
  // orders could have ended on the same position.
  EXPECT_EQ(txt("SELECT string_agg(sequencial_pedido || ':' || ordem_carregamento, ' ' ORDER BY ordem_carregamento) "
                "FROM varno_ven.pedido WHERE sequencial_romaneio = 97170"),
            "97164:5 97166:6 97169:7");
  EXPECT_EQ(coluna(f->Q_PedidoRomaneioPlanejado, "SEQUENCIAL_PEDIDO"), (std::vector<int>{97164, 97166, 97169}));
}

// The planned manifest's observation is written as it is posted, never over what another desk
// wrote meanwhile: refused, the grid drops the text, the other desk's observation stands.
TEST_F(Planejamento, AnObservationWrittenMeanwhileByAnotherDeskIsNotOverwritten) {
  db::Dataset& r = f->Q_RomaneioPlanejado;
  ASSERT_TRUE(r.locate("SEQUENCIAL_ROMANEIO", db::Value(97170.0)));
  auto outra = outraMesa();
  // Written after the form read the manifest, so the value the form compares with is out of date
  // when it posts.
  db::exec(*outra, "UPDATE VARNO_VEN.ROMANEIO SET OBSERVACOES = 'ROTA DA OUTRA MESA' WHERE SEQUENCIAL_ROMANEIO = 97170");
  r.edit();
  r.fieldByName("OBSERVACOES").setAsString("ROTA NOVA");
  EXPECT_THROW(r.post(), db::ConflictError);
  EXPECT_EQ(txt("SELECT observacoes FROM varno_ven.romaneio WHERE sequencial_romaneio = 97170"), "ROTA DA OUTRA MESA");
  // The refused edit must not stay pending, or it would be sent again with the next change.
  EXPECT_FALSE(r.updatesPending());
  // The grid goes back to the text it had read, not to the other desk's; that one only appears
  // after a new read.
  EXPECT_EQ(r.fieldByName("OBSERVACOES").asString(), "PLANEJADO HOJE") << "the refused text is dropped";
  // Read again, the same change goes through.
  f->AtualizaRomaneiosPlanejados();
  ASSERT_TRUE(r.locate("SEQUENCIAL_ROMANEIO", db::Value(97170.0)));
  r.edit();
  r.fieldByName("OBSERVACOES").setAsString("ROTA NOVA");
  r.post();
  EXPECT_EQ(txt("SELECT observacoes FROM varno_ven.romaneio WHERE sequencial_romaneio = 97170"), "ROTA NOVA");
}

TEST_F(Planejamento, WithoutPlannedManifestsOrdersCannotBeAdded) {
  f->componentRef<QDateEdit>("edtplanDataBase").setDate(QDate::currentDate().addDays(5));
  // Setting the date from code does not leave the field, so the exit handler that reloads the plan
  // is called directly.
  f->edtplanDataBaseExit();
  EXPECT_TRUE(f->Q_RomaneioPlanejado.isEmpty());
  EXPECT_FALSE(f->componentRef<QTabWidget>("cxPageControl1").isTabVisible(1));
  ASSERT_TRUE(f->Q_SetorEntrega.locate("ID_SETOR_ENTREGA", db::Value(9701.0)));
  // The available orders do not depend on the planning date, so there is something to mark even on
  // a day without manifests.
  marca(f->Q_PedidoDisponivel, "SEQUENCIAL_PEDIDO", 97160);
  ScriptedPrompts p;
  p.expect("Selecione um romaneio para antes de adicionar o pedido!", ui::mrOk, ui::MsgKind::Error);
  f->componentRef<QPushButton>("btnAdicionarPedidosRomaneio").click();
  // Added after the first prompt has been used up; the alter button has its own text for the same
  // missing manifest.
  p.expect("Selecione um romaneio para realizar esta operação!", ui::mrOk, ui::MsgKind::Error);
  f->B_Altera->click();
  EXPECT_EQ(num("SELECT NVL(sequencial_romaneio, 0) FROM varno_ven.pedido WHERE sequencial_pedido = 97160"), 0);
}

TEST_F(Planejamento, MarkingAllNoneAndInverse) {
  db::Dataset& s = f->Q_SetorEntrega;
  ASSERT_EQ(s.recordCount(), 2);
  // Starts on the last row, so a marking loop that ended on the first row or past the end would be
  // noticed.
  s.last();
  const auto marcados = [&] {
    int n = 0;
    const db::Field& c = s.fieldByName("SELECIONADO");
    // Reads the values by row index, which leaves the current row alone and keeps the later check
    // of recNo meaningful.
    for (int r = 0; r < s.recordCount(); ++r) n += static_cast<int>(c.asFloatAt(r));
    return n;
  };
  // The second argument picks the mode: 0 marks all, 1 clears all and 2 inverts each row.
  f->MarcaRegistros(s, 0);
  EXPECT_EQ(marcados(), 2);
  EXPECT_EQ(s.recNo(), 2) << "current row restored";
  f->MarcaRegistros(s, 1);
  EXPECT_EQ(marcados(), 0);
  s.first();
  s.edit();
  s.fieldByName("SELECIONADO").setAsFloat(1);
  s.post();
  // With only the first row marked, inverting clears it and marks the second, so the count is 1
  // and the current row reads 0.
  f->MarcaRegistros(s, 2);
  EXPECT_EQ(s.fieldByName("SELECIONADO").asFloat(), 0);
  EXPECT_EQ(marcados(), 1);
  // The flag that is raised during the marking must be down again afterwards.
  EXPECT_FALSE(f->Selecionando);
}

TEST_F(Planejamento, AlterOnThePlanningTabWidensThePeriodToThePlannedManifest) {
  f->componentRef<QDateEdit>("edtplanDataBase").setDate(QDate::currentDate().addDays(-1));
  f->edtplanDataBaseExit();
  ASSERT_EQ(coluna(f->Q_RomaneioPlanejado, "SEQUENCIAL_ROMANEIO"), std::vector<int>{97171});
  double aberto = 0;
  // Replaces the editor with one that only notes which manifest the main list stands on, and
  // checks that it is opened to alter and not to insert.
  servicos.editorRomaneio = [&](TF_Romaneio& form, bool novo, const EstadoEditorRomaneio&) {
    EXPECT_FALSE(novo);
    aberto = form.Q_Romaneio.fieldByName("SEQUENCIAL_ROMANEIO").asFloat();
  };
  f->B_Altera->click();
  EXPECT_EQ(aberto, 97171);
  // The main list's period began after yesterday, so its start is moved back to the manifest's
  // date; its end stays at today.
  EXPECT_EQ(f->componentRef<QDateEdit>("OstrelDateTimeEdit1").date(), QDate::currentDate().addDays(-1));
  EXPECT_EQ(f->componentRef<QDateEdit>("OstrelDateTimeEdit2").date(), QDate::currentDate());

  // A number filter that hides it: refused.
  f->componentRef<ui::TNumEdit>("NumEdit1").setValue(97170);
  // Widening the period does not lift the other filters: with number 97170 typed in, 97171 is not
  // found and the user is sent to the manifests tab.
  ScriptedPrompts p;
  p.expect("Romaneio não localizado! Por favor abra a aba Romaneios e altere o romaneio desejado por esta aba.",
           ui::mrOk, ui::MsgKind::Error);
  f->B_Altera->click();
}

TEST_F(Planejamento, PlannedManifestWeightsAndCapacity) {
  // Order 97168 belongs to the other customer, so the manifest ends up with two orders and two
  // deliveries. The manifest gets both a vehicle of 1000 and a carrier of 5000, so the capacity
  // shown reveals which of them the transport type selects.
  test::superExec(R"SQL(
    INSERT INTO varno_ven.produto (codigo_produto, codigo_material, codigo_unidade_medida, peso_bruto, peso_liquido,
                                   quantidade_caixa, quantidade_embalagem, volume) VALUES
      ('T-KG', 'MKG', 'KG', 1.1, 1, 1, 1, 0.002),
      ('T-UN', 'MCX', 'UN', 2, 1.8, 1, 1, 0.01),
      ('T-CX10', 'MCX', 'CX', 20, 18, 10, 1, 0.1) ON CONFLICT DO NOTHING;
    INSERT INTO varno_fro.equipamento (codigo_equipamento, descricao, capacidade_carga, capacidade_m3)
      VALUES (9701, 'TRUCK TESTE', 1000, 30) ON CONFLICT DO NOTHING;
    INSERT INTO varno_ven.transportadora (sequencial_transportadora, razao_social, capacidade_carga)
      VALUES (9701, 'Transp Teste', 5000) ON CONFLICT DO NOTHING;
    UPDATE varno_ven.romaneio SET codigo_veiculo = 9701, tipo_transporte = 'PR', sequencial_transportadora = 9701
     WHERE sequencial_romaneio = 97170;
    INSERT INTO varno_ven.pedido (sequencial_pedido, numero_pedido, codigo_empresa, data_emissao, codigo_cliente,
                                  sequencial_categoria_pedido, situacao, fechado, sequencial_romaneio,
                                  ordem_carregamento) VALUES
      (97168, '168', 971, CURRENT_DATE, 97102, 9711, 'P', 1, 97170, 2);
    -- units of a kilogram product and units of a product packed ten to a box
    INSERT INTO varno_ven.item_pedido (sequencial_item_pedido, sequencial_pedido, sequencial_produto, quantidade,
                                       quantidade_original, valor_unitario, desconto, tipo_unidade_medida,
                                       modo_embarque, quantidade_peso, expedido)
      SELECT v.k, 97168, pr.sequencial_produto, v.q, v.q, 1, 0, 'U', 'L', 0, 0
        FROM (VALUES (97181, 'T-KG', 100), (97182, 'T-CX10', 25)) v (k, c, q)
        JOIN varno_ven.produto pr ON pr.codigo_produto = v.c;
  )SQL");
  f->AtualizaRomaneiosPlanejados();
  db::Dataset& r = f->Q_RomaneioPlanejado;
  ASSERT_TRUE(r.locate("SEQUENCIAL_ROMANEIO", db::Value(97170.0)));
  // 100 kg by the net weight; 25 units of a box of 10: two boxes and five loose units; and the
  // 10 kg sold by weight of order 169, already on the manifest.
  EXPECT_NEAR(r.fieldByName("PESO_BRUTO").asFloat(), 100 + 2 * 2 + 5 * 2.0 / 10 + 10, 1e-9);
  // In figures, the gross weight is 100 + 4 + 1 + 10 = 115 and the net weight 100 + 3.6 + 0.9 + 10
  // = 114.5. The 2, 1.8 and 0.01 used for the boxed product are the values of T-UN, which shares
  // material MCX, not the 20, 18 and 0.1 of T-CX10.
  EXPECT_NEAR(r.fieldByName("PESO_LIQUIDO").asFloat(), 100 + 2 * 1.8 + 5 * 1.8 / 10 + 10, 1e-9);
  // 0.22 + 0.02 + 0.005 = 0.245. Here the kilogram product does count with its gross weight, 110
  // kg times 0.002, and order 169 adds nothing because its product was seeded without a volume.
  EXPECT_NEAR(r.fieldByName("VOLUME_M3").asFloat(), 100 * 1.1 * 0.002 + 2 * 0.01 + 5 * 0.01 / 10, 1e-9);
  EXPECT_EQ(r.fieldByName("CAPACIDADE_CARGA").asFloat(), 1000) << "own transport with a registered vehicle";
  // The free capacity is measured against the gross weight: 1000 - 115 = 885.
  EXPECT_NEAR(r.fieldByName("CAPACIDADE_DISPONIVEL").asFloat(), 1000 - 115, 1e-9);
  EXPECT_EQ(r.fieldByName("QUANTIDADE_TOTAL").asFloat(), 2);
  EXPECT_EQ(r.fieldByName("QUANTIDADE_ENTREGAS").asFloat(), 2);
  // Only the transport type changes; the vehicle stays on the manifest and is no longer what
  // counts.
  test::superExec("UPDATE varno_ven.romaneio SET tipo_transporte = 'TE' WHERE sequencial_romaneio = 97170");
  f->AtualizaRomaneiosPlanejados();
  ASSERT_TRUE(r.locate("SEQUENCIAL_ROMANEIO", db::Value(97170.0)));
  EXPECT_EQ(r.fieldByName("CAPACIDADE_CARGA").asFloat(), 5000) << "outside carrier";

  // The observation is written at once.
  r.edit();
  r.fieldByName("OBSERVACOES").setAsString("ROTA NOVA");
  r.post();
  EXPECT_EQ(txt("SELECT observacoes FROM varno_ven.romaneio WHERE sequencial_romaneio = 97170"), "ROTA NOVA");

  // An invoiced order takes the manifest out of the plan.
  test::superExec("UPDATE varno_ven.pedido SET situacao = 'F' WHERE sequencial_pedido = 97168");
  // 97169 is still pending on the manifest, yet the single invoiced order removes it from the
  // list.
  f->AtualizaRomaneiosPlanejados();
  EXPECT_TRUE(r.isEmpty());
}

}  // namespace

TEST_F(Planejamento, AnOrderAnotherUserJustTookIsRefusedNotMoved) {
  ASSERT_TRUE(f->Q_SetorEntrega.locate("ID_SETOR_ENTREGA", db::Value(9701.0)));
  // Both orders are marked while free, so the one taken afterwards is met in the middle of the
  // same click.
  for (double p : {97164.0, 97166.0}) marca(f->Q_PedidoDisponivel, "SEQUENCIAL_PEDIDO", p);
  // After the list was read, another user put 97164 on manifest 97171.
  test::superExec("UPDATE varno_ven.pedido SET sequencial_romaneio = 97171 WHERE sequencial_pedido = 97164");
  {
    ScriptedPrompts p;
    p.expectContaining("já foi incluído no Romaneio 97171 por outro usuário", ui::mrOk, ui::MsgKind::Error);
    f->componentRef<QPushButton>("btnAdicionarPedidosRomaneio").click();
    p.verify();
  }
  EXPECT_EQ(num("SELECT sequencial_romaneio FROM varno_ven.pedido WHERE sequencial_pedido = 97164"), 97171);
  // The refusal concerns 97164 alone; 97166, marked in the same click, still goes onto the planned
  // manifest.
  EXPECT_EQ(num("SELECT sequencial_romaneio FROM varno_ven.pedido WHERE sequencial_pedido = 97166"), 97170);
}
