// Taking orders off a manifest from the editor's load, loading-order moves, and the load
// totals of the editor, against the server.
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

#include "Fixture.h"
#include "TestDb.h"
#include "manifests/U_MontagemRomaneio.h"
#include "manifests/U_OrdemCarregamento.h"
#include "manifests/U_RemocaoPedidoRomaneio.h"
#include "manifests/U_Romaneio.h"
#include "manifests/U_RomaneioValidacao.h"
#include "manifests/U_Romaneio_Detalhe.h"
#include "platform/ui/testing/ScriptedPrompts.h"

using namespace varno;
using namespace varno::manifests;
using namespace varno::manifests::test_support;
using varno::uitest::ScriptedModalRunner;
using varno::uitest::ScriptedPrompts;

namespace {

// Manifests today of company 974: 97460 with orders 97470-97472 (97471 has a batch row),
// 97461 routed with 97473 and 97474, 97462 with 97475 (no agent) and 97476 plus item rows,
// 97463 cancelled with 97477.
void semeia() {
  // Dependent rows go first: batches, items, router rows and manifest items, then orders and
  // manifests. The permission and history tables are emptied completely, so a test starts without
  // permission and may count history rows without a filter. Product keys are looked up by code,
  // because the key of 'X' is not fixed here. The router row of 97473 is what marks 97461 as
  // routed, and the batch row under 97471 is what makes that order count as shipped.
  test::superExec(R"SQL(
    INSERT INTO varno_fis.empresa (codigo_empresa, razao_social, cgc, ramo_atividade)
      VALUES (974, 'Remocao Teste', '88.888.888/0001-88', 'COML') ON CONFLICT DO NOTHING;
    INSERT INTO varno_ven.parametros (codigo_empresa, frete_padrao) VALUES (974, 0) ON CONFLICT DO NOTHING;
    INSERT INTO varno.usuario_empresa (username, codigo_empresa) VALUES ('ADMIN', 974) ON CONFLICT DO NOTHING;
    INSERT INTO varno_ven.motivo_remocao_rom_pedido VALUES (1, 'CLIENTE CANCELOU'), (2, 'SEM ESTOQUE')
      ON CONFLICT DO NOTHING;
    DELETE FROM varno_ven.permissao_remover_pedido_rom;
    DELETE FROM varno_ven.historico_remocao_pedidos;
    DELETE FROM varno_ven.item_pedido_lote WHERE id_item_pedido_lote BETWEEN 97400 AND 97499;
    DELETE FROM varno_ven.item_pedido WHERE sequencial_pedido BETWEEN 97470 AND 97499;
    DELETE FROM varno_ven.retorno_roteirizador_pedido WHERE sequencial_pedido BETWEEN 97470 AND 97499;
    DELETE FROM varno_ven.item_romaneio WHERE sequencial_romaneio BETWEEN 97460 AND 97469;
    DELETE FROM varno_ven.pedido WHERE codigo_empresa = 974;
    DELETE FROM varno_ven.romaneio WHERE codigo_empresa = 974;
    INSERT INTO varno_ven.romaneio (sequencial_romaneio, codigo_empresa, data, situacao, transbordo_carga,
                                    codigo_modalidade_frete, local_expedicao, possui_romaneio_transbordo, tipo_transporte,
                                    id_motivo_cancelamento) VALUES
      (97460, 974, CURRENT_DATE + time '08:00', 'A', 0, 9, 'L', 0, 'TE', NULL),
      (97461, 974, CURRENT_DATE + time '08:10', 'A', 0, 9, 'L', 0, 'TE', NULL),
      (97462, 974, CURRENT_DATE + time '08:20', 'A', 0, 9, 'L', 0, 'TE', NULL),
      (97463, 974, CURRENT_DATE + time '08:30', 'C', 0, 9, 'L', 0, 'TE', 4);
    INSERT INTO varno_ven.pedido (sequencial_pedido, numero_pedido, codigo_empresa, data_emissao, situacao, fechado,
                                  sequencial_romaneio, ordem_carregamento, codigo_representante) VALUES
      (97470, 'R70', 974, CURRENT_DATE, 'A', 1, 97460, 1, 1),
      (97471, 'R71', 974, CURRENT_DATE, 'A', 1, 97460, 2, 1),
      (97472, 'R72', 974, CURRENT_DATE, 'A', 1, 97460, 3, 1),
      (97473, 'R73', 974, CURRENT_DATE, 'A', 1, 97461, 1, 1),
      (97474, 'R74', 974, CURRENT_DATE, 'A', 1, 97461, 2, 1),
      (97475, 'R75', 974, CURRENT_DATE, 'A', 1, 97462, 1, NULL),
      (97476, 'R76', 974, CURRENT_DATE, 'A', 1, 97462, 2, 1),
      (97477, 'R77', 974, CURRENT_DATE, 'A', 1, 97463, 1, 1);
    INSERT INTO varno_ven.produto (codigo_produto, descricao) VALUES ('X', 'Produto X') ON CONFLICT DO NOTHING;
    INSERT INTO varno_ven.item_pedido (sequencial_item_pedido, sequencial_pedido, sequencial_produto, quantidade,
                                       quantidade_original, valor_unitario, desconto, tipo_unidade_medida, modo_embarque)
      SELECT 97471, 97471, sequencial_produto, 1, 1, 1, 0, 'U', 'L' FROM varno_ven.produto WHERE codigo_produto = 'X';
    INSERT INTO varno_ven.item_pedido_lote (id_item_pedido_lote, sequencial_item_pedido, lote, quantidade)
      VALUES (97401, 97471, 'L1', 1);
    INSERT INTO varno_ven.retorno_roteirizador_pedido VALUES (97473, 1, 97473, 974);
    INSERT INTO varno_ven.item_romaneio VALUES (97462, 97462, 'X', 1);
  )SQL");
}

// Fixture whose tests start with the manifest list open on company 974. A test then opens the
// editor on one manifest through noEditor, passing the steps to run inside it and, where dialogs
// will appear, a second function that queues their answers. Those answers have to be queued
// beforehand, because a modal dialog blocks the code that opened it.
class Remocao : public ListaRomaneio<> {
 protected:
  // The list is opened last so that it reads the freshly seeded manifests.
  void SetUp() override {
    RomaneioDb::SetUp();
    semeia();
    abreLista(974);
  }
  // The list is closed while the database fixture still stands, the reverse of the order in SetUp.
  void TearDown() override {
    fechaLista();
    RomaneioDb::TearDown();
  }
  // Queues one answer for the login dialog. A refused password leaves the dialog open, so a test
  // with a wrong one passes fecha and the script then leaves by Cancela; otherwise the modal call
  // would not return. The lambda copies texto because it runs after this function has ended and
  // the reference may be gone.
  static void senha(ScriptedModalRunner& r, const std::string& texto, bool fecha = false) {
    r.once("F_Login_Romaneio", [texto, fecha](ui::Form& f) {
      auto& d = static_cast<TF_Login_Romaneio&>(f);
      d.EDT_Senha->setText(QString::fromStdString(texto));
      d.B_OK->click();
      if (fecha && d.isVisible()) d.B_Cancela->click();
    });
  }
  // indice is a position in the combo, not the key of the reason: position 1 is stored as reason 2
  // in the shipped-order test.
  static void motivo(ScriptedModalRunner& r, int indice) {
    r.once("F_InformarMotivoRemocaoPedido", [indice](ui::Form& f) {
      auto& d = static_cast<TF_InformarMotivoRemocaoPedido&>(f);
      d.DBLKMotivo->setCurrentIndex(indice);
      d.B_OK->click();
    });
  }
  std::unique_ptr<ScriptedPrompts> semPrompts;
  std::unique_ptr<TF_Romaneio> lista;
};

// ------------------------------------------------------------------ removal

TEST_F(Remocao, AUserWithoutThePermissionIsRefusedBeforeAnyQuestion) {
  noEditor(97460, [&](TF_Romaneio_Detalhe& ed) {
    ScriptedPrompts p;
    p.expect("Usuário sem permissão para Remover Pedidos do Romaneios! Por favor, verifique as Permissões nos "
             "Parâmetros Comerciais!",
             ui::mrOk, ui::MsgKind::Error);
    // An order is marked so that the refusal can come from nothing but the permission table, which
    // the seed left empty. No login or reason dialog is scripted, and the error is the one prompt
    // expected.
    marca(ed, {97470});
    EXPECT_TRUE(aborta([&] { RemovePedidosRomaneio(ed); }));
    p.verify();
  });
  EXPECT_EQ(romaneioDe(97470), 97460);
}

// Three orders are marked. 97470 is removed, 97471 has a batch row and ends the walk, and 97472 is
// not reached. The ascending setting matters: in descending order 97472 would come first and be
// removed instead of 97470.
TEST_F(Remocao, TheWalkStopsAtAShippedOrderKeepingTheEarlierRemoval) {
  // ascending loading order: the grid lists 97470, 97471, 97472
  test::superExec("INSERT INTO varno_ven.permissao_remover_pedido_rom VALUES (974, 'ADMIN');"
                  "INSERT INTO varno.config_varno (id_config_varno, ordem_carregamento_romaneio) VALUES (1, 0) "
                  "ON CONFLICT (id_config_varno) DO UPDATE SET ordem_carregamento_romaneio = 0");
  noEditor(
      97460,
      [&](TF_Romaneio_Detalhe& ed) {
        ScriptedPrompts p;
        p.expect("Deseja remover o(s) Pedido do Romaneio selecionado?", ui::mrYes);
        p.expect(kMsgItensExpedidos, ui::mrOk, ui::MsgKind::Error);
        marca(ed, {97470, 97471, 97472});

        // The call ends in an abort although one order has already left the manifest: each removal
        // stands by itself and is not rolled back when a later order is refused.
        EXPECT_TRUE(aborta([&] { RemovePedidosRomaneio(ed); }));
        p.verify();
        // the load is read again: the removed order is gone
        EXPECT_FALSE(ed.Q_Pedido.locate("SEQUENCIAL_PEDIDO", db::Value(97470.0)));
      },
      [&](ScriptedModalRunner& r) {
        senha(r, test::password("ADMIN"));
        motivo(r, 1);
      });
  // Zero stands for an order without a manifest. The order that was refused and the one after it
  // keep 97460.
  EXPECT_EQ(romaneioDe(97470), 0);
  EXPECT_EQ(romaneioDe(97471), 97460);
  EXPECT_EQ(romaneioDe(97472), 97460);
  // One history row for three marked orders: a row is written for a removed order, not for a
  // refused one. It keeps the manifest the order came from, since the order itself no longer
  // tells.
  EXPECT_EQ(num("SELECT COUNT(*) FROM varno_ven.historico_remocao_pedidos"), 1);
  EXPECT_EQ(num("SELECT romaneio FROM varno_ven.historico_remocao_pedidos WHERE sequencial_pedido = 97470"), 97460);
  EXPECT_EQ(txt("SELECT usuario FROM varno_ven.historico_remocao_pedidos"), "ADMIN");
  EXPECT_EQ(num("SELECT id_motivo_remocao_rom FROM varno_ven.historico_remocao_pedidos"), 2);
}

// The permission is granted here, so the password alone stands in the way. Unlike the refusals
// elsewhere, the call returns normally instead of aborting, and the order and the history stay as
// they were. No reason dialog is scripted, because the call ends before a reason is asked.
TEST_F(Remocao, AWrongPasswordRemovesNothing) {
  test::superExec("INSERT INTO varno_ven.permissao_remover_pedido_rom VALUES (974, 'ADMIN')");
  noEditor(
      97460,
      [&](TF_Romaneio_Detalhe& ed) {
        ScriptedPrompts p;
        p.expect("Deseja remover o(s) Pedido do Romaneio selecionado?", ui::mrYes);
        p.expect("Usuário e senha não combinam!", ui::mrOk, ui::MsgKind::Error);
        marca(ed, {97470});
        RemovePedidosRomaneio(ed);
        p.verify();
      },
      [&](ScriptedModalRunner& r) { senha(r, "senha-errada", true); });
  EXPECT_EQ(romaneioDe(97470), 97460);
  EXPECT_EQ(num("SELECT COUNT(*) FROM varno_ven.historico_remocao_pedidos"), 0);
}

TEST_F(Remocao, NothingMarkedAndCancelledManifest) {
  test::superExec("INSERT INTO varno_ven.permissao_remover_pedido_rom VALUES (974, 'ADMIN')");
  noEditor(
      97460,
      [&](TF_Romaneio_Detalhe& ed) {
        ScriptedPrompts p;
        p.expect("Deseja remover o(s) Pedido do Romaneio selecionado?", ui::mrYes);
        p.expect("Não existe nenhum Pedido Selecionado, verifique!", ui::mrOk, ui::MsgKind::Warning);
        // Permission, confirmation, password and reason are all supplied, and still the call
        // aborts, because no order was marked before it.
        EXPECT_TRUE(aborta([&] { RemovePedidosRomaneio(ed); }));
        p.verify();
      },
      [&](ScriptedModalRunner& r) {
        senha(r, test::password("ADMIN"));
        motivo(r, 0);
      });
  // Declared outside the editor call because the dialog script fills it by reference and the check
  // comes after the editor has closed.
  QString visto;
  // A row the list shows as cancelled (the list hides cancelled manifests by default).
  noEditor(
      97460,
      [&](TF_Romaneio_Detalhe& ed) {
        // The state is written straight into the editor's current row, and the refusal follows
        // from that field. It comes before the removal question and the login, so neither is
        // scripted in this part.
        ed.Romaneio().fieldByName("SITUACAO").setAsString("C");
        ed.Romaneio().fieldByName("MOTIVO_CANCELAMENTO").setAsString("CLIENTE DESISTIU DA COMPRA");
        ScriptedPrompts p;
        p.expect("Não é possível fazer alterações de em Romaneios cancelados!", ui::mrOk, ui::MsgKind::Error);
        EXPECT_TRUE(aborta([&] { RemovePedidosRomaneio(ed); }));
        p.verify();
        // Showing the reason is a separate call that works on the same row; the dialog puts
        // "Motivo: " in front of the stored text.
        MostraMotivoCancelamentoRomaneio(ed);
      },
      [&](ScriptedModalRunner& r) {
        r.once("F_VisualizaMotivoCancelamentoPedido", [&](ui::Form& f) {
          visto = static_cast<TF_VisualizaMotivoCancelamentoPedido&>(f).MM_Motivo->toPlainText();
          f.setModalResult(ui::mrOk);
        });
      });
  EXPECT_EQ(visto, QStringLiteral("Motivo: CLIENTE DESISTIU DA COMPRA"));
}

// Just 97473 has a router row, yet the test marks 97474: one routed order makes the whole manifest
// routed. The user then gets a second question, and the answer decides for both orders together.
TEST_F(Remocao, ARoutedManifestLosesEveryOrderOrNone) {
  test::superExec("INSERT INTO varno_ven.permissao_remover_pedido_rom VALUES (974, 'ADMIN')");
  const QString pergunta = QStringLiteral(
      "Não é permitido remover individualmente os pedidos desse Romaneio porque ele foi roteirizado automaticamente. "
      "Será necessário remover TODOS os pedidos de uma só vez. Confirma a operação?");
  // No has to come before Yes. The Yes pass empties 97461, and the No pass needs its orders still
  // in place.
  for (int resposta : {ui::mrNo, ui::mrYes}) {
    noEditor(
        97461,
        [&](TF_Romaneio_Detalhe& ed) {
          ScriptedPrompts p;
          p.expect("Deseja remover o(s) Pedido do Romaneio selecionado?", ui::mrYes);
          p.expect(pergunta, resposta);
          marca(ed, {97474});
          // Compares two truth values: the call must abort on No and must run to its end on Yes.
          EXPECT_TRUE(aborta([&] { RemovePedidosRomaneio(ed); }) == (resposta == ui::mrNo));
          p.verify();
        },
        [&](ScriptedModalRunner& r) {
          senha(r, test::password("ADMIN"));
          motivo(r, 0);
        });
    const double esperado = resposta == ui::mrNo ? 97461 : 0;
    EXPECT_EQ(romaneioDe(97473), esperado);
    EXPECT_EQ(romaneioDe(97474), esperado);
  }
  // Both rows come from the Yes pass, one for each order, although a single order was marked. The
  // No pass wrote none.
  EXPECT_EQ(num("SELECT COUNT(*) FROM varno_ven.historico_remocao_pedidos WHERE romaneio = 97461"), 2);
}

TEST_F(Remocao, ItemRowsStayWhileAnyOrderIsLeft) {
  // The order left behind has no agent: it still counts as an order on the manifest.
  EXPECT_FALSE(RemovePedidoRomaneio({97476, 97462, 0, 0}, 1).has_value());
  // 97476 has left but 97475 is still on the manifest, so its item row must stay. A count that
  // reached the orders through their agent would miss 97475 and delete the row too early.
  EXPECT_EQ(num("SELECT COUNT(*) FROM varno_ven.item_romaneio WHERE sequencial_romaneio = 97462"), 1);
  EXPECT_FALSE(RemovePedidoRomaneio({97475, 97462, 0, 0}, 1).has_value());
  // With 97475 gone no order is left, and the manifest's item row goes with the last one. The
  // empty result of each call means that the removal succeeded.
  EXPECT_EQ(num("SELECT COUNT(*) FROM varno_ven.item_romaneio WHERE sequencial_romaneio = 97462"), 0);
  EXPECT_EQ(num("SELECT COUNT(*) FROM varno_ven.historico_remocao_pedidos WHERE romaneio = 97462"), 2);
}

// ------------------------------------------------------------------ loading-order moves

TEST_F(Remocao, MovesOnARoutedManifestAreRefusedOthersSwapNeighbours) {
  noEditor(97461, [&](TF_Romaneio_Detalhe& ed) {
    ScriptedPrompts p;
    p.expect("Operação não permitida para Romaneios Roteirizados Automaticamente!", ui::mrOk, ui::MsgKind::Error);
    EXPECT_TRUE(aborta([&] { MoveOrdemCarregamentoRomaneio(ed, true); }));
    p.verify();
  });
  // The refused move leaves the loading order as seeded.
  EXPECT_EQ(num("SELECT ordem_carregamento FROM varno_ven.pedido WHERE sequencial_pedido = 97473"), 1);
  noEditor(97460, [&](TF_Romaneio_Detalhe& ed) {
    ASSERT_TRUE(ed.Q_Pedido.locate("SEQUENCIAL_PEDIDO", db::Value(97472.0)));
    // Passing true moves the order towards the front. 97472 stands at 3 and its neighbour 97471 at
    // 2; the two trade numbers, so 97472 ends at 2 and 97471 at 3. On the routed manifest the same
    // call is refused.
    MoveOrdemCarregamentoRomaneio(ed, true);
    EXPECT_EQ(ed.Q_Pedido.recNo(), 1);
  });
  EXPECT_EQ(num("SELECT ordem_carregamento FROM varno_ven.pedido WHERE sequencial_pedido = 97472"), 2);
  EXPECT_EQ(num("SELECT ordem_carregamento FROM varno_ven.pedido WHERE sequencial_pedido = 97471"), 3);
}

// ------------------------------------------------------------------ load totals

TEST_F(Remocao, LoadTotalsFollowUnitsBoxesAndVolumes) {
  // CX1 and CX10 share the material MCX: the first is the closed box of 20 kg, the second the
  // loose unit, ten to a box. Order 97470 gets 10 pieces of the kilogram product at 3, order 97472
  // gets 25 loose units at 1, and 97471 keeps its seeded item. The old items of the two orders are
  // deleted first so that nothing else enters the totals.
  test::superExec(R"SQL(
    INSERT INTO varno_ven.produto (codigo_produto, descricao, codigo_material, codigo_unidade_medida, peso_bruto,
                                   peso_liquido, quantidade_caixa, quantidade_embalagem, volume) VALUES
      ('KG1', 'PECA KG', 'MKG', 'KG', 2.5, 2.5, 1, 1, 0),
      ('CX1', 'CAIXA FECHADA', 'MCX', 'UN', 20, 18, 1, 1, 0.05),
      ('CX10', 'UNIDADE DA CAIXA', 'MCX', 'UN', 2, 1.8, 10, 1, 0.005)
      ON CONFLICT DO NOTHING;
    DELETE FROM varno_ven.item_pedido WHERE sequencial_pedido IN (97470, 97472);
    INSERT INTO varno_ven.item_pedido (sequencial_item_pedido, sequencial_pedido, sequencial_produto, quantidade,
                                       quantidade_original, valor_unitario, desconto, tipo_unidade_medida,
                                       modo_embarque, expedido, quantidade_expedido, quantidade_peso)
      SELECT v.k, v.p, pr.sequencial_produto, v.q, v.q, v.v, 0, 'U', 'L', 0, 0, 0
        FROM (VALUES (97480, 97470, 'KG1', 10, 3), (97481, 97472, 'CX10', 25, 1)) v (k, p, c, q, v)
        JOIN varno_ven.produto pr ON pr.codigo_produto = v.c;
    -- the kilogram piece was invoiced already: nothing of it is left to load
    UPDATE varno_ven.item_pedido SET quantidade_faturar = 0 WHERE sequencial_item_pedido = 97480;
  )SQL");
  noEditor(97460, [&](TF_Romaneio_Detalhe& ed) {
    db::Query& t = ed.Q_Peso;
    // The totals query must be open as soon as the editor is; reading its fields makes no sense
    // otherwise, so the check is fatal.
    ASSERT_TRUE(t.active());
    // 10 units of a 2.5 kg product at 3, the box order's 25 units at 1, the shipped order's 1 at 1
    EXPECT_DOUBLE_EQ(t.fieldByName("VALOR_TOTAL").asFloat(), 75 + 25 + 1);
    EXPECT_EQ(t.fieldByName("QUANTIDADE_TOTAL").asFloat(), 3);
    // 25 units of a box of 10: two boxes of 20 kg and five units of 20 / 10 kg
    EXPECT_DOUBLE_EQ(t.fieldByName("PESO_BRUTO").asFloat(), 50);
    // 25 x 0.005 gives 0.125, and so do two boxes of 0.05 with five units of 0.005. The tolerance
    // is there because these fractions have no exact binary form.
    EXPECT_NEAR(t.fieldByName("VOLUME_M3").asFloat(), 0.125, 1e-9);
    EXPECT_GT(t.fieldByName("VOLUME_M3").asFloat(), 0);
  });
}

}  // namespace

namespace {

// The editor's load buttons open the assembly screen and, from it, the loading-order editor.
TEST_F(Remocao, TheEditorOpensTheAssemblyScreenOnItsManifest) {
  std::vector<QString> vistos;
  noEditor(
      97460,
      [&](TF_Romaneio_Detalhe& ed) {
        // The click does not return until the assembly screen has closed, so both dialog scripts
        // have run by the time the next line checks the editor's number.
        ed.componentRef<QPushButton>("B_MontagemCarga").click();
        EXPECT_EQ(ed.numero_romaneio, 97460);
      },
      [&](ScriptedModalRunner& r) {
        r.once("F_Romaneio_Detalhe_Pedido_Romaneio", [&](ui::Form& f) {
          auto& t = static_cast<TF_Romaneio_Detalhe_Pedido_Romaneio&>(f);
          vistos.push_back(t.windowTitle());
          EXPECT_EQ(t.contexto.romaneio, 97460);
          EXPECT_EQ(t.Q_Carga.recordCount(), 3);
          // Opens the loading-order editor on top of this screen. Its script runs inside this
          // click and closes it; after that the assembly screen gets its own modal result.
          t.componentRef<QToolButton>("b_ordem").click();
          f.setModalResult(ui::mrOk);
        });
        r.once("F_Romaneio_Detalhe_Ordem_Carregamento", [&](ui::Form& f) {
          auto& o = static_cast<TF_Romaneio_Detalhe_Ordem_Carregamento&>(f);
          EXPECT_EQ(o.numeroRomaneio, 97460);
          EXPECT_EQ(o.Q_Pedido_Romaneio.recordCount(), 3);
          f.setModalResult(ui::mrOk);
        });
      });
  // Fatal, because reading the first element of an empty vector is undefined. Exactly one title
  // also shows that the screen opened once.
  ASSERT_EQ(vistos.size(), 1u);
  EXPECT_TRUE(vistos[0].startsWith("Montagem do Romaneio 97460"));
}

TEST_F(Remocao, TheItemsViewShowsTheNoteOfAnOrderWithoutItemsUnderMethodD) {
  test::superExec(
      "INSERT INTO varno.config_varno (id_config_varno, calculo_faturamento) VALUES (1, 'METODO_D') "
      "ON CONFLICT (id_config_varno) DO UPDATE SET calculo_faturamento = 'METODO_D';"
      "UPDATE varno_ven.pedido SET observacao = 'ENTREGAR NA PORTA DOS FUNDOS' WHERE sequencial_pedido = 97470");
  TF_Romaneio_Detalhe_Itens_Pedido d;
  d.abre(97470);
  // 97470 has no item rows, so under METODO_D the view makes up one row: the order's note as
  // description and a quantity of 1.
  ASSERT_EQ(d.Q_Itens_Pedido.recordCount(), 1);
  EXPECT_EQ(d.Q_Itens_Pedido.fieldByName("DESCRICAO").asString(), "ENTREGAR NA PORTA DOS FUNDOS");
  EXPECT_EQ(d.Q_Itens_Pedido.fieldByName("QUANTIDADE_FATURAR").asFloat(), 1);
  // The same dialog object is used again, so abre has to replace the rows of the previous order;
  // the row found now is the real item with product X.
  d.abre(97471);  // an order with items lists them
  ASSERT_EQ(d.Q_Itens_Pedido.recordCount(), 1);
  EXPECT_EQ(d.Q_Itens_Pedido.fieldByName("CODIGO_PRODUTO").asString(), "X");
  // The configuration row is not among those the seed renews, so the method is cleared here and
  // does not carry over to other tests.
  test::superExec("UPDATE varno.config_varno SET calculo_faturamento = NULL");
}

}  // namespace

namespace {

// With containers on two orders of the manifest the seal comes from the first order's,
// whatever order the server returns the rows in.
TEST_F(Remocao, TheSealIsTakenFromADefinedContainerRow) {
  // The container of the later order is inserted first, so a read without a defined order would be
  // likely to meet CONT-B before CONT-A. Containers are deleted here because the seed leaves that
  // table alone.
  test::superExec(
      "INSERT INTO varno_ven.parametro_exportacao (codigo_empresa) VALUES (974) ON CONFLICT DO NOTHING;"
      "DELETE FROM varno_ven.container WHERE sequencial_pedido BETWEEN 97470 AND 97479;"
      "INSERT INTO varno_ven.container (id_container, sequencial_pedido, numero_container, lacre, lacre_sif) VALUES "
      "(97492, 97472, 'CONT-B', 'AG-B', 'SIF-B'), (97491, 97471, 'CONT-A', 'AG-A', 'SIF-A')");
  noEditor(97460, [&](TF_Romaneio_Detalhe& ed) {
    db::Dataset& r = ed.Romaneio();
    // NormalizaRomaneio writes into the row it is given, so the row must already be in edit state.
    // A failed ASSERT inside the lambda leaves the lambda, not the test.
    ASSERT_TRUE(r.isEditing());
    NormalizaRomaneio(r);
    EXPECT_EQ(r.fieldByName("NUMERO_CONTAINER").asString(), "CONT-A");
    // The two seals cross over in name: lacre_sif goes to NUMERO_LACRE, while lacre goes to
    // NUMERO_LACRE_AGENCIA. All three values must come from the same container row.
    EXPECT_EQ(r.fieldByName("NUMERO_LACRE").asString(), "SIF-A");
    EXPECT_EQ(r.fieldByName("NUMERO_LACRE_AGENCIA").asString(), "AG-A");
  });
}

}  // namespace
