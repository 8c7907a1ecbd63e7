// The loading-order editor against the server: opening, saving a position with the
// reorganize question, the FRIG closing rule and the listing's sort.
#include <QToolButton>
#include <chrono>
#include <future>
#include <thread>

#include "Fixture.h"
#include "forms/DatasetRowSource.h"
#include "platform/report/Report.h"
#include "TestDb.h"
#include "manifests/U_MontagemRegras.h"
#include "manifests/U_MovimentoPedido.h"
#include "manifests/U_OrdemCarregamento.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/testing/ScriptedPrompts.h"

using namespace varno;
using namespace varno::manifests;
using namespace varno::manifests::test_support;
using varno::uitest::ScriptedPrompts;

namespace {

// Company 975 (FRIG) and 976 (COML). Manifest 97560 holds A 97570 (1), B 97571 (2), C 97572 (3),
// D 97573 (5); manifest 97561 holds 97574 and 97575 without a position, customers with delivery
// sequences 7 and 8, 97575 brought from manifest 97560.
void semeia() {
  test::superExec(R"SQL(
    INSERT INTO varno_fis.empresa (codigo_empresa, razao_social, cgc, ramo_atividade) VALUES
      (975, 'Frigorifico', '77.777.777/0001-77', 'FRIG'), (976, 'Comercio', '66.666.666/0001-66', 'COML')
      ON CONFLICT DO NOTHING;
    INSERT INTO varno_fin.cliente (codigo_cliente, razao_social, nome_fantazia, sequencia_entrega) VALUES
      (97580, 'CLIENTE A', 'A', 7), (97581, 'CLIENTE B', 'B', 8) ON CONFLICT DO NOTHING;
    DELETE FROM varno_ven.pedido WHERE codigo_empresa IN (975, 976);
    DELETE FROM varno_ven.romaneio WHERE codigo_empresa IN (975, 976);
    INSERT INTO varno_ven.romaneio (sequencial_romaneio, codigo_empresa, data, situacao) VALUES
      (97560, 975, CURRENT_DATE, 'A'), (97561, 975, CURRENT_DATE, 'A');
    INSERT INTO varno_ven.pedido (sequencial_pedido, numero_pedido, codigo_empresa, data_emissao, situacao,
                                  codigo_cliente, sequencial_romaneio, ordem_carregamento, sequencial_romaneio_anterior)
    VALUES (97570, 'A', 975, CURRENT_DATE, 'A', 97580, 97560, 1, NULL),
           (97571, 'B', 975, CURRENT_DATE, 'A', 97580, 97560, 2, NULL),
           (97572, 'C', 975, CURRENT_DATE, 'A', 97580, 97560, 3, NULL),
           (97573, 'D', 975, CURRENT_DATE, 'A', 97580, 97560, 5, NULL),
           (97574, 'E', 975, CURRENT_DATE, 'A', 97580, 97561, 0, NULL),
           (97575, 'F', 975, CURRENT_DATE, 'A', 97581, 97561, 0, 97560);
  )SQL");
}

class OrdemCarregamento : public RomaneioDb {
 protected:
  void SetUp() override {
    RomaneioDb::SetUp();
    semeia();
    semPrompts = std::make_unique<ScriptedPrompts>();
  }
  void TearDown() override {
    editor.reset();
    semPrompts.reset();
    RomaneioDb::TearDown();
  }
  TF_Romaneio_Detalhe_Ordem_Carregamento& abre(double romaneio, double empresa) {
    editor = std::make_unique<TF_Romaneio_Detalhe_Ordem_Carregamento>();
    editor->numeroRomaneio = romaneio;
    editor->empresa = empresa;
    editor->FormShow();
    return *editor;
  }
  static void posiciona(TF_Romaneio_Detalhe_Ordem_Carregamento& e, double pedido, double posicao) {
    db::Query& q = e.Q_Pedido_Romaneio;
    ASSERT_TRUE(q.locate("SEQUENCIAL_PEDIDO", db::Value(pedido)));
    q.edit();
    q.fieldByName("ORDEM_CARREGAMENTO").setAsFloat(posicao);
    q.post();
  }
  static std::string ordens(double romaneio) {
    return txt("SELECT STRING_AGG(numero_pedido || ordem_carregamento, ' ' ORDER BY ordem_carregamento, numero_pedido) "
               "FROM varno_ven.pedido WHERE sequencial_romaneio = " + std::to_string(static_cast<int>(romaneio)));
  }
  std::unique_ptr<ScriptedPrompts> semPrompts;
  std::unique_ptr<TF_Romaneio_Detalhe_Ordem_Carregamento> editor;
};

// Opening writes the position shown for every order that came without a previous manifest: one
// without a position gets its customer's delivery sequence; an order brought from another
// manifest is not written.
TEST_F(OrdemCarregamento, OpeningStoresTheDeliverySequenceOfOrdersWithoutAPosition) {
  auto& e = abre(97561, 975);
  ASSERT_TRUE(e.Q_Pedido_Romaneio.locate("SEQUENCIAL_PEDIDO", db::Value(97574.0)));
  EXPECT_EQ(e.Q_Pedido_Romaneio.fieldByName("ORDEM_CARREGAMENTO").asFloat(), 7);
  EXPECT_EQ(ordens(97561), "F0 E7");
  EXPECT_FALSE(e.Q_Pedido_Romaneio.updatesPending());
  // An emptied position shares no place with F's 0: nothing is asked.
  e.Q_Pedido_Romaneio.edit();
  e.Q_Pedido_Romaneio.fieldByName("ORDEM_CARREGAMENTO").clear();
  e.Q_Pedido_Romaneio.post();
  EXPECT_TRUE(db::scalar("SELECT ordem_carregamento FROM varno_ven.pedido WHERE sequencial_pedido = 97574").isNull());
  // Orders that have positions keep them.
  abre(97560, 975);
  EXPECT_EQ(ordens(97560), "A1 B2 C3 D5");
}

// The position shown on opening is written under the manifest's lock and only while the order
// and its position are as read: a position another desk gave meanwhile stays, and the editor
// then lists it.
TEST_F(OrdemCarregamento, OpeningLeavesAPositionGivenMeanwhileByAnotherDesk) {
  auto outra = outraMesa();
  outra->startTransaction();
  db::scalar(*outra, "SELECT sequencial_romaneio FROM varno_ven.romaneio WHERE sequencial_romaneio = 97561 FOR UPDATE");
  db::exec(*outra, "UPDATE varno_ven.pedido SET ordem_carregamento = 4 WHERE sequencial_pedido = 97574");
  // The other desk commits once the editor waits for the manifest.
  auto confirma = confirmaAoEsperar(*outra);
  auto& e = abre(97561, 975);
  EXPECT_TRUE(confirma.get()) << "the editor waited for the manifest";
  EXPECT_EQ(ordens(97561), "F0 E4");
  ASSERT_TRUE(e.Q_Pedido_Romaneio.locate("SEQUENCIAL_PEDIDO", db::Value(97574.0)));
  EXPECT_EQ(e.Q_Pedido_Romaneio.fieldByName("ORDEM_CARREGAMENTO").asFloat(), 4) << "the list shows what is stored";
}

// Another desk moves an order to another manifest while the editor shows it: the position typed
// for it afterwards is refused, lands on neither manifest, and the list drops the order.
TEST_F(OrdemCarregamento, APositionForAnOrderMovedMeanwhileIsRefused) {
  auto& e = abre(97560, 976);
  auto outra = outraMesa();
  Visto visto;
  visto.pedido.romaneio = 97560;
  ASSERT_FALSE(AtribuiPedidoRomaneio(97571, 97561, visto, {"ADMIN", db::DateTime::now()}, *outra).has_value());
  const std::string antes = ordens(97561);
  ScriptedPrompts p;
  p.expect("O Pedido B já foi incluído no Romaneio 97561 por outro usuário. Atualize a lista e verifique!", ui::mrOk,
           ui::MsgKind::Error);
  posiciona(e, 97571, 9);
  p.verify();
  EXPECT_EQ(ordens(97561), antes) << "the other manifest's positions are untouched";
  EXPECT_EQ(ordens(97560), "A1 C3 D5");
  EXPECT_FALSE(e.Q_Pedido_Romaneio.locate("SEQUENCIAL_PEDIDO", db::Value(97571.0)));
  EXPECT_FALSE(e.Q_Pedido_Romaneio.updatesPending());
  // A position for an order still on the manifest is saved as typed.
  posiciona(e, 97572, 4);
  EXPECT_EQ(ordens(97560), "A1 C4 D5");
}

TEST_F(OrdemCarregamento, ATakenPositionReorganizesTheFollowingOrdersOnYes) {
  auto& e = abre(97560, 976);
  ScriptedPrompts p;
  p.expect("Existe outro pedido com esta mesma ordem (Pedido: B), deseja reorganizar o mesmo e o(s) demais "
           "subsequente(s) ?",
           ui::mrYes);
  p.expect("Pedidos reorganizados !");
  posiciona(e, 97573, 2);
  p.verify();
  EXPECT_EQ(ordens(97560), "A1 D2 B3 C4");
  bool fecha = false;
  e.FormCloseQuery(fecha);
  EXPECT_TRUE(fecha);
}

// One loading position holds one order: answering No keeps the order where it was (nothing is
// written), for every company, and the editor closes.
TEST_F(OrdemCarregamento, NoKeepsTheOrderWhereItWasForAPositionHoldsOneOrder) {
  for (double empresa : {975.0, 976.0}) {
    semeia();
    auto& e = abre(97560, empresa);
    ScriptedPrompts p;
    p.expect("Existe outro pedido com esta mesma ordem (Pedido: B), deseja reorganizar o mesmo e o(s) demais "
             "subsequente(s) ?",
             ui::mrNo);
    p.expect(QString::fromUtf8("A ordem do Pedido D não foi alterada: cada posição de carregamento pertence a um só "
                               "pedido."));
    posiciona(e, 97573, 2);
    EXPECT_EQ(ordens(97560), "A1 B2 C3 D5");
    ASSERT_TRUE(e.Q_Pedido_Romaneio.locate("SEQUENCIAL_PEDIDO", db::Value(97573.0)));
    EXPECT_EQ(e.Q_Pedido_Romaneio.fieldByName("ORDEM_CARREGAMENTO").asFloat(), 5) << "the list shows what is stored";
    EXPECT_FALSE(e.Q_Pedido_Romaneio.updatesPending());
    bool fecha = false;
    e.FormCloseQuery(fecha);
    EXPECT_TRUE(fecha);
    p.verify();
  }
}

// Two customers with one delivery sequence: opening gives the first order the sequence and the
// other the end of the load, never one position twice.
TEST_F(OrdemCarregamento, OpeningGivesASharedDeliverySequenceOnce) {
  test::superExec("INSERT INTO varno_ven.pedido (sequencial_pedido, numero_pedido, codigo_empresa, data_emissao, "
                  "situacao, codigo_cliente, sequencial_romaneio, ordem_carregamento) VALUES "
                  "(97576, 'G', 975, CURRENT_DATE, 'A', 97580, 97561, 0)");
  auto& e = abre(97561, 975);
  EXPECT_EQ(ordens(97561), "F0 E7 G8");
  ASSERT_TRUE(e.Q_Pedido_Romaneio.locate("SEQUENCIAL_PEDIDO", db::Value(97576.0)));
  EXPECT_EQ(e.Q_Pedido_Romaneio.fieldByName("ORDEM_CARREGAMENTO").asFloat(), 8) << "the list shows what is stored";
}

// A free position the editor found free, given to another order by another desk that commits
// while the editor waits for the manifest: the position typed is refused naming that order,
// nothing is written, and the list shows what is stored.
TEST_F(OrdemCarregamento, AFreePositionGivenMeanwhileByAnotherDeskIsRefused) {
  auto& e = abre(97560, 976);
  auto outra = outraMesa();
  outra->startTransaction();
  db::scalar(*outra, "SELECT sequencial_romaneio FROM varno_ven.romaneio WHERE sequencial_romaneio = 97560 FOR UPDATE");
  db::exec(*outra, "UPDATE varno_ven.pedido SET ordem_carregamento = 4 WHERE sequencial_pedido = 97572");
  auto confirma = confirmaAoEsperar(*outra);
  ScriptedPrompts p;
  p.expect(QString::fromUtf8("A posição 4 foi dada ao Pedido C por outro usuário. Atualize a lista e verifique!"),
           ui::mrOk, ui::MsgKind::Error);
  posiciona(e, 97573, 4);
  EXPECT_TRUE(confirma.get()) << "the editor waited for the manifest";
  p.verify();
  EXPECT_EQ(ordens(97560), "A1 B2 C4 D5");
  ASSERT_TRUE(e.Q_Pedido_Romaneio.locate("SEQUENCIAL_PEDIDO", db::Value(97572.0)));
  EXPECT_EQ(e.Q_Pedido_Romaneio.fieldByName("ORDEM_CARREGAMENTO").asFloat(), 4);
}

TEST_F(OrdemCarregamento, RoutedManifestsKeepTheirPositions) {
  test::superExec("INSERT INTO varno_ven.pedido_integracao VALUES (97570, 97570, 'E') ON CONFLICT DO NOTHING");
  auto& e = abre(97560, 975);
  EXPECT_TRUE(e.cxgOrdemCarregamento->column(0).readOnly);
  auto& f = abre(97561, 975);
  EXPECT_FALSE(f.cxgOrdemCarregamento->column(0).readOnly);
}

TEST_F(OrdemCarregamento, TheListingSortsByPositionWheneverOneIsGiven) {
  EXPECT_EQ(TF_Romaneio_Detalhe_Ordem_Carregamento::TrechoOrdenacao("bairro"), "P_ORDER_BAIRRO");
  EXPECT_EQ(TF_Romaneio_Detalhe_Ordem_Carregamento::TrechoOrdenacao("HORARIO_RECEBIMENTO"), "");
  auto& e = abre(97560, 975);
  e.ColumnHeaderClick("NUMERO_PEDIDO");
  e.PreparaRelatorio();
  EXPECT_NE(e.Q_Relatorio.sql().text().find("/*P_ORDER_CARREGAMENTO(I)*/"), std::string::npos);
  EXPECT_EQ(e.Q_Relatorio.sql().text().find("/*P_ORDER_PEDIDO(I)*/"), std::string::npos);
  ASSERT_EQ(e.Q_Relatorio.recordCount(), 4);
  EXPECT_EQ(e.Q_Relatorio.fieldByName("NUMERO_PEDIDO").asStringAt(3), "D");
}

// ------------------------------------------------------------------ rules as tables

TEST(RegrasMontagem, RenumberingStartsAtTheSmallestRemovedPositionOrAtOne) {
  struct Caso {
    std::optional<int> menor;
    int inicio;
  } casos[] = {{3, 3}, {1, 1}, {0, 1}, {std::nullopt, 1}, {5, 5}};
  for (const Caso& c : casos) EXPECT_EQ(InicioRenumeracao(c.menor), c.inicio);
}

TEST(RegrasMontagem, RepeatedPositionsIgnoreZero) {
  EXPECT_EQ(PosicaoRepetida({0, 1, 0, 2}), std::nullopt);
  EXPECT_EQ(PosicaoRepetida({4, 1, 4, 2, 2}), std::optional<double>(4));
  EXPECT_EQ(PosicaoRepetida({}), std::nullopt);
}

TEST(RegrasMontagem, RoutedLoadNeedsTheUsersRight) {
  Roteirizacao r = DescricaoRoteirizador(2);
  r.possui = true;
  EXPECT_FALSE(PermiteAlterarCarga(r, false));
  EXPECT_TRUE(PermiteAlterarCarga(r, true));
  r.possui = false;
  EXPECT_TRUE(PermiteAlterarCarga(r, false));
  EXPECT_EQ(MensagemCargaIntegrada(DescricaoRoteirizador(3)),
            "Atenção! Usuário sem permissão para alterar a carga de um romaneio que já foi integrado no Pathfind! "
            "Verifique!");
  EXPECT_EQ(DescricaoRoteirizador(7).roteirizador, "");
}

}  // namespace

namespace {

TEST_F(OrdemCarregamento, TheListingPreviewOpensOnTheManifestsOrders) {
  auto& e = abre(97560, 975);
  uitest::ScriptedModalRunner r;
  bool mostrou = false;
  r.once("F_Preview", [&](ui::Form& p) {
    mostrou = true;
    p.setModalResult(ui::mrCancel);
  });
  e.B_Visualiza->click();
  r.verify();
  EXPECT_TRUE(mostrou);
  EXPECT_EQ(e.Q_Relatorio.recordCount(), 4);
  // The report knows every column it prints.
  forms::DatasetRowSource linhas(e.Q_Relatorio);
  EXPECT_NO_THROW(e.MontaRelatorio(&linhas).prepare());
}

}  // namespace
