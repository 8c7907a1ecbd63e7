// Shipping criteria of an item: the cap of unit items counted through the composition, kilo
// items without cap, campaign and automatic criteria refused, the dialog's checks, the radio
// buttons locked to the kind of the stored criteria; destination market and sales order.
#include <gtest/gtest.h>

#include <future>

#include <QPushButton>
#include <QRadioButton>

#include "AreasFixture.h"
#include "orderitems/AreasItem.h"
#include "orderitems/ItensPedido.h"
#include "orderitems/U_CriterioExpedicao.h"
#include "orderitems/U_DigitacaoPedidoDetalheProduto.h"
#include "platform/db/DateTime.h"
#include "platform/db/DbError.h"
#include "platform/ui/ModalResult.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DbControls.h"
#include "platform/ui/testing/ScriptedPrompts.h"

using namespace varno;
using namespace varno::orderitems;
using itens_teste::FakeEditor;
using uitest::ScriptedModalRunner;
using uitest::ScriptedPrompts;

namespace {

// The form name under which ScriptedModalRunner recognises the dialog; the drivers cast the form
// to its class on the strength of it.
const QString kDialogo = QStringLiteral("F_DigitacaoPedidoDetalheProdutoCriterioExpedicao");
// Builds the whole refusal text, so a test checks both numbers in it. They are passed as text
// because the message writes decimals with a comma, as in "12,5".
QString limite(const char* total, const char* pedido) {
  return QStringLiteral("Quantidade do critério(") + total + QStringLiteral(") deve ser menor ou igual a quantidade do Pedido(") +
         pedido + QStringLiteral(")!!\r\rObs: Aqui é considerado a quantidade da composição do produto.");
}

// Checks the rule by itself, without screen or database. The total is what is stored plus what the
// dialog holds, less the old quantity of the criterion when one is being changed: 100 - 60 + 70 =
// 110 is refused, 100 - 60 + 50 = 90 passes. Reaching the order's quantity exactly is allowed, as
// in 60 + 40 = 100.
TEST(RegrasCriterio, LimiteDaQuantidade) {
  struct Caso {
    double gravada, anterior, dialogo, pedido;
    bool alterando;
    const char* recusa;  // total in the message, or null when accepted
  } casos[] = {{0, 0, 60, 100, false, nullptr},  {60, 0, 40, 100, false, nullptr}, {100, 0, 1, 100, false, "101"},
               {100, 60, 70, 100, true, "110"},  {100, 60, 50, 100, true, nullptr}, {99.9995, 0, 0.0004, 100, false, nullptr},
               {10, 0, 2.5, 12, false, "12,5"}};
  for (const auto& c : casos) {
    const auto r = recusaQuantidadeCriterio(c.gravada, c.anterior, c.dialogo, c.pedido, c.alterando);
    if (!c.recusa) {
      EXPECT_FALSE(r) << c.gravada << "+" << c.dialogo;
    } else {
      ASSERT_TRUE(r) << c.gravada << "+" << c.dialogo;
      // The order's quantity goes through numeroTexto, so that it is formatted as the rule formats
      // it.
      EXPECT_EQ(r->mensagem, limite(c.recusa, numeroTexto(c.pedido).toUtf8().constData()));
      EXPECT_EQ(r->tipo, ui::MsgKind::Warning);
      // A refused quantity names no field to go to, unlike the date and batch refusals below.
      EXPECT_EQ(r->foco, CampoCriterio::Nenhum);
    }
  }
}

// Covers the checks made before a criterion is saved. A missing date is reported with the field to
// return to, reversed dates send the user to the first one, and the same day at both ends is
// accepted although the message speaks of less than.
TEST(RegrasCriterio, DatasELote) {
  const db::Value d1(db::DateTime::fromDate(2026, 12, 1)), d2(db::DateTime::fromDate(2026, 12, 2));
  struct Caso {
    // Each flag turns on its own group of checks: the batch cases pass with both dates empty, and
    // the date cases with an empty batch. A batch made of blanks counts as empty.
    bool comData, comLote;
    db::Value inicial, final;
    const char* lote;
    const char* recusa;  // null: accepted
    CampoCriterio foco;
  } casos[] = {
      {true, false, {}, d2, "", "Data Inicial Deve Ser Preenchida.", CampoCriterio::DataInicial},
      {true, false, d1, {}, "", "Data Final Deve Ser Preenchida.", CampoCriterio::DataFinal},
      {true, false, d2, d1, "", "Data Inicial Deve Ser Menor Que a Data Final", CampoCriterio::DataInicial},
      {true, false, d1, d1, "", nullptr, {}},
      {false, true, {}, {}, "  ", "Número do Lote dev ser Preenchido.", CampoCriterio::NumeroLote},
      {false, true, {}, {}, "L1", nullptr, {}},
  };
  for (const auto& c : casos) {
    const auto r = recusaDialogoCriterio(c.comData, c.comLote, c.inicial, c.final, QString::fromUtf8(c.lote));
    // Stops here on a mismatch, because the lines below read the refusal and need one to be there.
    ASSERT_EQ(r.has_value(), c.recusa != nullptr) << (c.recusa ? c.recusa : c.lote);
    if (!r) continue;
    EXPECT_EQ(r->mensagem, QString::fromUtf8(c.recusa));
    EXPECT_EQ(r->tipo, ui::MsgKind::Information) << c.recusa;
    EXPECT_EQ(r->foco, c.foco) << c.recusa;
  }
}

// Items of order 9001: 93001 100 units of Fraldinha (no composition), 93002 100 kg of it,
// 93003 10 units of Cupim (composition 2 + 3 a unit), 93004 a FIFO-campaign item.
class CriteriosTest : public itens_teste::TelaComAreas {
 protected:
  // The items are seeded once for the whole class, while the criteria are cleared before each
  // test. A test that changes an item or a destination therefore has to put it back itself. The
  // screen is opened last so that it reads the finished rows.
  void SetUp() override {
    semeiaUmaVez<CriteriosTest>(
        "INSERT INTO varno_ven.item_pedido (sequencial_item_pedido, sequencial_pedido, sequencial_produto, "
        "quantidade, valor_unitario, tipo_unidade_medida, modo_embarque, expedido, id_campanha_fifo) VALUES "
        "(93001, 9001, 53, 100, 10, 'U', 'L', 0, 0), (93002, 9001, 53, 100, 10, 'P', 'L', 0, 0),"
        "(93003, 9001, 52, 10, 10, 'U', 'L', 0, 0), (93004, 9001, 53, 10, 10, 'U', 'L', 0, 7);"
        "INSERT INTO varno_ven.composicao (sequencial_produto, sequencial_produto_filho, quantidade) VALUES "
        "(52, 51, 2), (52, 53, 3);"
        "INSERT INTO varno_pec.destino_abate (id_destino_abate, descricao, ativo) VALUES (1, 'Europa', 1), (2, 'Velho', 0);");
    test::superExec("DELETE FROM varno_ven.criterio_expedicao");
    abreTela();
    // The object belongs to the screen; the fixture only keeps a pointer to it, looked up again
    // for each test.
    criterios = tela->findChild<CriteriosItem*>();
    ASSERT_NE(criterios, nullptr);
  }
  // Moves the item list to the given item and then reloads the criteria, which belong to the
  // current item. Without the reload the screen would still show those of the item before.
  void vaiPara(double item) {
    ASSERT_TRUE(editor->Q_Item_Pedido().locate("SEQUENCIAL_ITEM_PEDIDO", std::vector<db::Value>{db::Value(item)}));
    tela->carregaCriterios();
  }
  // The dialog fills the quantity and saves; a refused save is followed by leaving it.
  static ScriptedModalRunner::Driver grava(double quantidade, bool recusado = false) {
    // Returns the steps to run later, once the dialog is open, so both values are captured by
    // copy.
    return [quantidade, recusado](ui::Form& f) {
      auto& d = static_cast<TF_DigitacaoPedidoDetalheProdutoCriterioExpedicao&>(f);
      d.MainTable->fieldByName("QUANTIDADE").setAsFloat(quantidade);
      d.B_Grava->click();
      // After a refusal the record has to be still in edit, with the typed value kept. Leaving the
      // dialog then asks whether to save the changes, so a test that passes true must also expect
      // that question and answer it.
      if (recusado) {
        EXPECT_TRUE(d.MainTable->isEditing());
        d.setModalResult(ui::mrCancel);
      }
    };
  }
  // Adds up what is stored in the table, not what the list shows; an item without criteria gives 0
  // instead of NULL.
  static double soma(double item) {
    return db::scalar("SELECT NVL(SUM(QUANTIDADE), 0) FROM VARNO_VEN.CRITERIO_EXPEDICAO WHERE SEQUENCIAL_ITEM_PEDIDO = :I",
                      {{"I", item}})
        .asFloat();
  }

  CriteriosItem* criterios = nullptr;
};

// Takes the 100-unit item through filling up, one unit too many, a change refused, a change
// accepted and both deletions. The stored sum is checked after each stage, so a refused save that
// wrote something would show.
TEST_F(CriteriosTest, ItemEmUnidadesTemLimite) {
  vaiPara(93001);
  ScriptedPrompts prompts;
  ScriptedModalRunner runner;
  EXPECT_TRUE(tela->componentRef<QRadioButton>("RBDataProducao").isEnabled());
  // The driver is registered before the click, because the click itself opens the modal dialog.
  runner.once(kDialogo, grava(60));
  tela->componentRef<QPushButton>("B_Adiciona").click();
  runner.once(kDialogo, grava(40));
  tela->componentRef<QPushButton>("B_Adiciona").click();
  EXPECT_EQ(soma(93001), 100);
  EXPECT_EQ(tela->quantidade_pedido, 100);
  // 100 stored plus 1 gives the 101 of the message. The two prompts come in this order: first the
  // refusal, then the question on leaving, answered with no so that nothing is written.
  prompts.expect(limite("101", "100"), ui::mrOk, ui::MsgKind::Warning);
  prompts.expect(QStringLiteral("Dados alterados. Deseja gravar o registro?"), ui::mrNo);
  runner.once(kDialogo, grava(1, true));
  tela->componentRef<QPushButton>("B_Adiciona").click();
  EXPECT_EQ(soma(93001), 100);
  // The stored criteria are production-date ones: the kind is locked.
  EXPECT_FALSE(tela->componentRef<QRadioButton>("RBDataProducao").isEnabled());
  EXPECT_TRUE(tela->componentRef<QRadioButton>("RBDataProducao").isChecked());
  // The smallest and the largest kind are both P, so no other kind is stored; the creator's name
  // follows them in the same text.
  EXPECT_EQ(db::scalar("SELECT MIN(CRITERIO) || MAX(CRITERIO) || MIN(USUARIO_CRIACAO) FROM VARNO_VEN.CRITERIO_EXPEDICAO")
                .asString(),
            "PPVENDEDOR");
  // 60 -> 70 with 40 beside it passes the order; 60 -> 50 does not.
  ASSERT_TRUE(criterios->Q_CriterioExpedicao.locate("QUANTIDADE", std::vector<db::Value>{db::Value(60.0)}));
  // 100 stored, less the 60 being changed, plus 70 makes 110.
  prompts.expect(limite("110", "100"), ui::mrOk, ui::MsgKind::Warning);
  prompts.expect(QStringLiteral("Dados alterados. Deseja gravar o registro?"), ui::mrNo);
  runner.once(kDialogo, grava(70, true));
  tela->componentRef<QPushButton>("B_Altera").click();
  EXPECT_EQ(soma(93001), 100);
  // The list is placed on the 60 again, because the change acts on the current criterion and must
  // not depend on where the refused attempt left the cursor.
  ASSERT_TRUE(criterios->Q_CriterioExpedicao.locate("QUANTIDADE", std::vector<db::Value>{db::Value(60.0)}));
  runner.once(kDialogo, grava(50));
  tela->componentRef<QPushButton>("B_Altera").click();
  // 50 in place of 60, beside the 40 left alone.
  EXPECT_EQ(soma(93001), 90);
  // Deleting both frees the radio buttons again.
  prompts.expectContaining("excluir", ui::mrYes);
  // Deletes whichever criterion is current, so two clicks, each confirmed, empty the list.
  tela->componentRef<QPushButton>("B_Exclui").click();
  prompts.expectContaining("excluir", ui::mrYes);
  tela->componentRef<QPushButton>("B_Exclui").click();
  EXPECT_EQ(soma(93001), 0);
  EXPECT_TRUE(tela->componentRef<QRadioButton>("RBDataProducao").isEnabled());
  prompts.verify();
}

// Another desk is saving a criterion of 60 for the same 100-unit item (its order locked, the row
// written, not committed) when this desk saves one of 60: this desk waits, then counts the other's
// and is refused; the item never carries criteria beyond its quantity.
TEST_F(CriteriosTest, DuasMesasNaoPassamDaQuantidadeDoItem) {
  vaiPara(93001);
  auto outraSessao = itens_teste::outraMesa();
  db::Connection& outra = *outraSessao;
  // The other desk opens its transaction by hand, so the order lock and the new row stay pending
  // until the COMMIT below.
  outra.execute("BEGIN");
  outra.execute("SELECT 1 FROM varno_ven.pedido WHERE sequencial_pedido = 9001 FOR UPDATE");
  outra.execute("INSERT INTO varno_ven.criterio_expedicao (id_criterio_expedicao, sequencial_item_pedido, quantidade, "
                "criterio, data_inicial, data_final) VALUES (939001, 93001, 60, 'P', CURRENT_DATE, CURRENT_DATE)");
  // The click further down blocks this thread, so the other desk needs a thread of its own: it
  // waits until a session is seen waiting and only then commits. Without the separate thread
  // neither side could go on.
  auto grava = std::async(std::launch::async, [&] {
    const bool esperou = test::esperaBloqueio();
    outra.execute("COMMIT");
    return esperou;
  });
  ScriptedPrompts prompts;
  ScriptedModalRunner runner;
  // 60 of the other desk plus 60 of this one. A total taken before the wait would have been just
  // 60 and would have passed.
  prompts.expect(limite("120", "100"), ui::mrOk, ui::MsgKind::Warning);
  prompts.expect(QStringLiteral("Dados alterados. Deseja gravar o registro?"), ui::mrNo);
  // The class name is needed because the local future is also called grava.
  runner.once(kDialogo, CriteriosTest::grava(60, true));
  tela->componentRef<QPushButton>("B_Adiciona").click();
  // Collects the result of the other thread, which also makes sure that its commit is done.
  EXPECT_TRUE(grava.get()) << "this desk waited for the other";
  prompts.verify();
  // Only the other desk's 60 is there; this desk's was not written.
  EXPECT_EQ(soma(93001), 60);
}

// A criterion another desk changed since the list read it is not overwritten.
TEST_F(CriteriosTest, CriterioAlteradoPorOutraMesaNaoESobrescrito) {
  // The kilo item is used because it has no cap, so the only refusal possible here is the one
  // about the changed record.
  vaiPara(93002);
  ScriptedModalRunner runner;
  runner.once(kDialogo, grava(10));
  tela->componentRef<QPushButton>("B_Adiciona").click();
  ASSERT_TRUE(criterios->Q_CriterioExpedicao.locate("QUANTIDADE", std::vector<db::Value>{db::Value(10.0)}));
  // Changes the row behind the list, which still holds the 10 it read.
  test::superExec("UPDATE varno_ven.criterio_expedicao SET quantidade = 15 WHERE sequencial_item_pedido = 93002");
  ScriptedPrompts prompts;
  prompts.expect(QString::fromUtf8(db::kMsgRegistroAlterado), ui::mrOk, ui::MsgKind::Error);
  prompts.expect(QStringLiteral("Dados alterados. Deseja gravar o registro?"), ui::mrNo);
  runner.once(kDialogo, grava(20, true));
  tela->componentRef<QPushButton>("B_Altera").click();
  prompts.verify();
  // Neither the 10 first read nor the 20 typed: the other desk's 15 stands.
  EXPECT_EQ(soma(93002), 15);
}

TEST_F(CriteriosTest, ItemEmQuilosNaoTemLimite) {
  vaiPara(93002);
  ScriptedModalRunner runner;
  // Ten times the 100 of the item. Its unit type is 'P', which the cap leaves alone, so the save
  // goes through without a prompt.
  runner.once(kDialogo, grava(1000));
  tela->componentRef<QPushButton>("B_Adiciona").click();
  EXPECT_EQ(soma(93002), 1000);
}

TEST_F(CriteriosTest, ComposicaoContaAsUnidades) {
  vaiPara(93003);
  // 10 units, each made of 2 + 3 component units, give 50.
  EXPECT_EQ(criterios->quantidadeComposicao(), 50);
  ScriptedPrompts prompts;
  ScriptedModalRunner runner;
  // The cap compares with the 50 of the composition and not with the 10 ordered: 51 is one too
  // many, while 50 exactly is accepted further down.
  prompts.expect(limite("51", "50"), ui::mrOk, ui::MsgKind::Warning);
  prompts.expect(QStringLiteral("Dados alterados. Deseja gravar o registro?"), ui::mrNo);
  runner.once(kDialogo, grava(51, true));
  tela->componentRef<QPushButton>("B_Adiciona").click();
  runner.once(kDialogo, grava(50));
  tela->componentRef<QPushButton>("B_Adiciona").click();
  EXPECT_EQ(soma(93003), 50);
}

TEST_F(CriteriosTest, CampanhaEAutomaticosRecusados) {
  vaiPara(93004);
  ScriptedPrompts prompts;
  // Each refusal is a notice answered with its single "Sim".
  prompts.expect(QStringLiteral("Para a campanha FIFO o critério de Expedição será incluido automaticamente!"), ui::mrYes,
                 ui::MsgKind::Warning);
  // No dialog is scripted here, because the refusal has to come before one opens.
  tela->componentRef<QPushButton>("B_Adiciona").click();
  // Written by SQL, since the screen has just refused to add a criterion to this item.
  test::superExec("INSERT INTO varno_ven.criterio_expedicao (id_criterio_expedicao, sequencial_item_pedido, quantidade, "
                  "automatico, criterio) VALUES (1, 93004, 10, 1, 'V')");
  // The row came in behind the screen's back, so the criteria are read again before the buttons
  // are tried.
  tela->carregaCriterios();
  // The stored kind decides the choice: 'V' marks this button and clears the other.
  EXPECT_TRUE(tela->componentRef<QRadioButton>("RbDataValidade").isChecked());
  EXPECT_FALSE(tela->componentRef<QRadioButton>("RBDataProducao").isChecked());
  prompts.expect(QStringLiteral("Critério de Expedição incluido automaticamente, não será possível Alterar !"), ui::mrYes,
                 ui::MsgKind::Warning);
  tela->componentRef<QPushButton>("B_Altera").click();
  prompts.expect(QStringLiteral("Critério de Expedição incluido automaticamente, não será possível Excluir !"), ui::mrYes,
                 ui::MsgKind::Warning);
  tela->componentRef<QPushButton>("B_Exclui").click();
  // The automatic criterion is untouched after both refusals.
  EXPECT_EQ(soma(93004), 10);
  prompts.verify();
}

// The two kinds are one choice: clicking the chosen one keeps it, clicking the other moves the
// choice; a criterion the user adds is therefore always a date criterion of the kind chosen.
TEST_F(CriteriosTest, OsTiposSaoUmaEscolhaUnica) {
  // This item has no criteria at this point, so the kinds are free to be clicked and the
  // production date is the one chosen at the start.
  vaiPara(93001);
  ASSERT_TRUE(tela->componentRef<QRadioButton>("RBDataProducao").isChecked());
  tela->componentRef<QRadioButton>("RBDataProducao").click();
  EXPECT_TRUE(tela->componentRef<QRadioButton>("RBDataProducao").isChecked()) << "clicking the chosen kind keeps it";
  EXPECT_FALSE(tela->componentRef<QRadioButton>("RbDataValidade").isChecked());
  // Clicked twice on purpose: the first click moves the choice, and the second must not clear it,
  // which would leave no date kind chosen.
  tela->componentRef<QRadioButton>("RbDataValidade").click();
  tela->componentRef<QRadioButton>("RbDataValidade").click();
  EXPECT_TRUE(tela->componentRef<QRadioButton>("RbDataValidade").isChecked());
  EXPECT_FALSE(tela->componentRef<QRadioButton>("RBDataProducao").isChecked());
  ScriptedModalRunner runner;
  runner.once(kDialogo, [](ui::Form& f) {
    auto& d = static_cast<TF_DigitacaoPedidoDetalheProdutoCriterioExpedicao&>(f);
    // isHidden tells whether the panel itself was hidden, and does not depend on its parents being
    // on the screen.
    EXPECT_FALSE(d.componentRef<QFrame>("pnlData").isHidden()) << "a date criterion, never the batch panel";
    d.MainTable->fieldByName("QUANTIDADE").setAsFloat(5);
    d.B_Grava->click();
  });
  tela->componentRef<QPushButton>("B_Adiciona").click();
  // The kind chosen on the screen is the one stored with the new criterion.
  EXPECT_EQ(db::scalar("SELECT CRITERIO FROM VARNO_VEN.CRITERIO_EXPEDICAO").asString(), "V");
}

// Only an automatic batch criterion leaves both kinds clear: a criterion added beside it is a
// batch criterion too, which asks for its batch number.
TEST_F(CriteriosTest, LoteSemDatas) {
  // Inserted before the screen moves to the item, so that loading the criteria finds it and leaves
  // both buttons clear.
  test::superExec("INSERT INTO varno_ven.criterio_expedicao (id_criterio_expedicao, sequencial_item_pedido, quantidade, "
                  "automatico, criterio, numero_lote) VALUES (2, 93001, 10, 1, 'L', 'L-1')");
  vaiPara(93001);
  ASSERT_FALSE(tela->componentRef<QRadioButton>("RBDataProducao").isChecked());
  ASSERT_FALSE(tela->componentRef<QRadioButton>("RbDataValidade").isChecked());
  ScriptedPrompts prompts;
  ScriptedModalRunner runner;
  // Belongs to the first of the two saves in the driver. The dialog stays open after it, the batch
  // number is filled in, and the second save goes through.
  prompts.expect(QStringLiteral("Número do Lote dev ser Preenchido."), ui::mrOk, ui::MsgKind::Information);
  runner.once(kDialogo, [](ui::Form& f) {
    auto& d = static_cast<TF_DigitacaoPedidoDetalheProdutoCriterioExpedicao&>(f);
    EXPECT_TRUE(d.componentRef<QFrame>("pnlData").isHidden());
    d.MainTable->fieldByName("QUANTIDADE").setAsFloat(5);
    d.B_Grava->click();
    d.MainTable->fieldByName("NUMERO_LOTE").setAsString("L-9");
    d.B_Grava->click();
  });
  tela->componentRef<QPushButton>("B_Adiciona").click();
  // The automatic row is left out of the query, so this is the user's own: kind L followed by
  // batch L-9.
  EXPECT_EQ(db::scalar("SELECT CRITERIO || NUMERO_LOTE FROM VARNO_VEN.CRITERIO_EXPEDICAO WHERE NVL(AUTOMATICO, 0) = 0")
                .asString(),
            "LL-9");
  // For a batch criterion the grid swaps columns, hiding the first and showing the third.
  EXPECT_FALSE(tela->componentRef<ui::DataGrid>("DBGrid1").column(0).visible);
  EXPECT_TRUE(tela->componentRef<ui::DataGrid>("DBGrid1").column(2).visible);
  prompts.verify();
}

TEST_F(CriteriosTest, DestinoAbateInativoRecusado) {
  vaiPara(93001);
  auto& q = editor->Q_Item_Pedido();
  // The item is put into edit first, since the test types into its fields.
  q.edit();
  ScriptedPrompts prompts;
  q.fieldByName("ID_DESTINO_ABATE").setAsFloat(2);
  prompts.expect(QStringLiteral("Destino Abate não cadastrado ou inativo!"));
  // Destination 2 is stored as inactive. Leaving the field raises the notice, throws, and empties
  // the field, so the refused value cannot be saved with the item.
  EXPECT_ANY_THROW(criterios->dbedtDestinoAbateExit());
  EXPECT_TRUE(q.fieldByName("ID_DESTINO_ABATE").isNull());
  q.fieldByName("ID_DESTINO_ABATE").setAsFloat(1);
  criterios->dbedtDestinoAbateExit();
  // A valid destination also brings its description into the item row.
  EXPECT_EQ(q.fieldByName("DESCRICAO_DESTINO_ABATE").asString(), "Europa");
  // Switching the sales-order check off empties the sales order of the item being edited.
  q.fieldByName("ID_ORDEM_VENDA").setAsFloat(3);
  tela->componentRef<ui::DbCheckBox>("DBCheckBox2").setChecked(true);
  // The handler is called directly after the state is set; the 3 typed above is there to be
  // emptied by it.
  criterios->DBCheckBox2Click();
  EXPECT_TRUE(q.fieldByName("ID_ORDEM_VENDA").isNull());
  EXPECT_FALSE(tela->componentRef<ui::DbEdit>("DBEdit9").isEnabled());
  // Drops what was typed, because the item is shared with the other tests of the class.
  q.cancel();
  prompts.verify();
}

// Leaving the destination market checks it whatever the item's state: a stored destination that
// became inactive is refused (and emptied) on an item shown unchanged; a valid one changes nothing.
TEST_F(CriteriosTest, DestinoAbateConferidoEmQualquerEstado) {
  test::superExec("UPDATE varno_ven.item_pedido SET id_destino_abate = 1 WHERE sequencial_item_pedido = 93001");
  // The destination was set by SQL, so the list is reopened to bring it into the dataset.
  itens->reabreItens();
  vaiPara(93001);
  auto& q = editor->Q_Item_Pedido();
  // The point of the test is an item that nobody is editing, so it stops here if the row is
  // already in edit.
  ASSERT_FALSE(q.isEditing());
  criterios->dbedtDestinoAbateExit();
  // Putting the row into edit for a valid destination would make an unchanged item look changed.
  EXPECT_FALSE(q.isEditing()) << "nothing to change";
  EXPECT_EQ(q.fieldByName("DESCRICAO_DESTINO_ABATE").asString(), "Europa");
  // The item still carries destination 1; only the destination's own record changes, so the check
  // has to look it up afresh.
  test::superExec("UPDATE varno_pec.destino_abate SET ativo = 0 WHERE id_destino_abate = 1");
  ScriptedPrompts prompts;
  prompts.expect(QStringLiteral("Destino Abate não cadastrado ou inativo!"));
  EXPECT_ANY_THROW(criterios->dbedtDestinoAbateExit());
  EXPECT_TRUE(q.fieldByName("ID_DESTINO_ABATE").isNull());
  // Emptying the field changed the row in memory only; the cancel keeps that from being saved.
  q.cancel();
  // Destination and item go back to their seeded state, because the seed does not run again for
  // the next test.
  test::superExec("UPDATE varno_pec.destino_abate SET ativo = 1 WHERE id_destino_abate = 1;"
                  "UPDATE varno_ven.item_pedido SET id_destino_abate = NULL WHERE sequencial_item_pedido = 93001");
  prompts.verify();
}

}  // namespace

namespace {

// Once the item has batch readings its criteria controls are locked, also where the order's
// state lets the tab be edited; an item without readings keeps them.
TEST_F(CriteriosTest, UmItemComLeiturasTemOsCriteriosTravados) {
  // A single reading is enough to lock the item; 93002 has none and serves as the comparison.
  test::superExec("INSERT INTO varno_ven.item_pedido_lote (id_item_pedido_lote, sequencial_item_pedido, lote, quantidade) "
                  "VALUES (93101, 93001, 'L1', 1)");
  // Reopens the items so that the list is read again with the new reading in place.
  itens->reabreItens();
  const auto controles = [&] {
    return std::vector<QWidget*>{
        &tela->componentRef<ui::DbCheckBox>("DBCheckBox1"),   &tela->componentRef<QPushButton>("B_Adiciona"),
        &tela->componentRef<QPushButton>("B_Altera"),         &tela->componentRef<QPushButton>("B_Exclui"),
        &tela->componentRef<ui::DbEdit>("DBEdit9"),           &tela->componentRef<QToolButton>("b_OrdemVenda"),
        &tela->componentRef<ui::DbEdit>("dbedtDestinoAbate"), &tela->componentRef<QToolButton>("btnDestinoAbate")};
  };
  // The free item comes first and the locked one second, on the same screen, so the controls are
  // seen enabled before they are seen locked.
  for (const double item : {93002.0, 93001.0}) {
    vaiPara(item);
    // The item is in edit in both rounds, so the lock on 93001 cannot be put down to a row that is
    // merely being shown.
    editor->Q_Item_Pedido().edit();
    // Called again for each item so that the screen works out the state of its controls for the
    // current one.
    tela->FormShow();
    const bool comLeituras = item == 93001;
    // Each control is named in the failure text, since eight of them share this check.
    for (QWidget* w : controles()) EXPECT_EQ(w->isEnabled(), !comLeituras) << w->objectName().toStdString() << " " << item;
    editor->Q_Item_Pedido().cancel();
  }
  // The reading would lock item 93001 for the tests that follow, and SetUp clears only the
  // criteria.
  test::superExec("DELETE FROM varno_ven.item_pedido_lote WHERE id_item_pedido_lote = 93101");
}

}  // namespace
