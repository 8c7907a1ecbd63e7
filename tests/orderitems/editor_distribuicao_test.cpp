// The distribution tab, the store chooser and the cut dialog inside the real order editor:
// the editor's buttons, check box and tab reach them through the items' wiring.
#include <gtest/gtest.h>

#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <tuple>

#include "EditorFixture.h"
#include "TestDb.h"
#include "orderitems/DistribuicaoRede.h"
#include "orderitems/EditorItensPedido.h"
#include "orderitems/U_DigitacaoPedidoCorteProduto.h"
#include "orderitems/U_DigitacaoPedidoDetalhesRedeLojas.h"
#include "orders/U_DigitacaoPedido.h"
#include "orders/U_DigitacaoPedidoDetalhe.h"
#include "platform/db/Connection.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DbControls.h"
#include "platform/ui/NumEdit.h"
#include "platform/ui/testing/ScriptedPrompts.h"

using namespace varno;
using namespace varno::orderitems;
using orders::TF_DigitacaoPedido;
using orders::TF_DigitacaoPedidoDetalhe;
using uitest::ScriptedModalRunner;
using uitest::ScriptedPrompts;

namespace {

// Drives one seeded order, 8701, through the editor and compares what the screen shows with what
// the database holds. The fixture adds a chain of stores and the distribution and cut settings to
// the shared seed, then lets its base class set up. The single test is one long sequence in which
// each stage works on the data the previous one left: a store is chosen, its quantity typed, the
// tab hidden and shown, the item cut. Scripts and expected messages are registered before the
// click or edit that triggers them, because that call runs them before it returns.
class EditorDistribuicao : public test::EditorItens {
 protected:
  void SetUp() override {
    static bool semeado = false;
    // The flag is static, so the rows go in at the first SetUp of the process and are not seeded
    // again. They are written before the base class's SetUp runs.
    if (!semeado) {
      semeado = true;
      test::semeiaEditorItens();
      test::superExec(R"(
        -- a distributed order of a chain's store, with cuts switched on for the company
        UPDATE varno_ven.item_pedido SET quantidade_original = 3, peso_medio_estoque = 1 WHERE sequencial_item_pedido = 87011;
        UPDATE varno_ven.pedido SET distribuicao_rede = 1 WHERE sequencial_pedido = 8701;
        UPDATE varno_ven.parametros SET corte_automatico_pedido = 1 WHERE codigo_empresa = 871;
        UPDATE varno_fin.cliente SET cgc_matriz = '87' WHERE codigo_cliente = 871;
        INSERT INTO varno_fin.cliente (codigo_cliente, razao_social, nome_fantazia, cgc, cgc_matriz)
          VALUES (872, 'Filial Norte', 'Norte', '88', '87'), (873, 'Filial Sul', 'Sul', '89', '87');
      )");
    }
    EditorItens::SetUp();
  }
};

TEST_F(EditorDistribuicao, LojasGradeECorteNoEditor) {
  // Both objects are declared outside the editor's callback because it captures them by reference
  // and they are verified after it ends.
  ScriptedPrompts prompts;
  ScriptedModalRunner telas;
  abre([&](TF_DigitacaoPedidoDetalhe& e) {
    // The tab is there from the start because the seed set the order's distribuicao_rede to 1.
    ASSERT_TRUE(e.componentRef<QTabWidget>("PageControl1").isTabVisible(e.componentRef<QTabWidget>("PageControl1").indexOf(&e.componentRef<QWidget>("tabDistribuicaoRede"))));
    // "Destinos": tick the store 873 and confirm.
    telas.once("F_DigitacaoPedidoDetalhesRedeLojas", [](ui::Form& f) {
      // The cast is unchecked: it holds because the script is registered under this form's name,
      // so the name and the type must change together.
      auto& t = static_cast<TF_DigitacaoPedidoDetalhesRedeLojas&>(f);
      auto& q = t.Q_RedesLojas;
      // Three stores share cgc_matriz '87': customer 871, updated by the seed, and the inserted
      // 872 and 873.
      ASSERT_EQ(q.recordCount(), 3);
      for (int row = 0; row < q.recordCount(); ++row)
        if (q.fieldByName("CODIGO_CLIENTE").asFloatAt(row) == 873) {
          // The tick goes through the view's model, as the check state of column 0, and the row is
          // found by store code so that the list's order does not matter.
          auto* m = t.componentRef<ui::DataGrid>("cxGridRedesLojas").view()->model();
          m->setData(m->index(row, 0), Qt::Checked, Qt::CheckStateRole);
        }
      t.componentRef<QToolButton>("B_Adicionar").click();
    });
    e.componentRef<QPushButton>("btnDestinos").click();
    // The one ticked store takes slot 1, so its quantity is QUANTIDADE_1 below and the column of
    // slot 2 stays hidden.
    EXPECT_DOUBLE_EQ(db::scalar("SELECT CODIGO_CLIENTE_1 FROM VARNO_VEN.PEDIDO_DISTRIBUICAO_REDE WHERE "
                                "SEQUENCIAL_ITEM_PEDIDO = 87011").asFloat(), 873);
    // The tab shows the store's column; a value over the item's 3 kg is refused in the cell.
    e.componentRef<QTabWidget>("PageControl1").setCurrentWidget(&e.componentRef<QWidget>("tabDistribuicaoRede"));
    auto* g = &e.componentRef<ui::DataGrid>("cxGridDistribuicaoRede");
    const int c1 = g->columnOf("QUANTIDADE_1");
    EXPECT_TRUE(g->column(c1).visible);
    EXPECT_FALSE(g->column(g->columnOf("QUANTIDADE_2")).visible);
    // Titles two lines high (code over name); the left band 531 wide at least (no title is
    // clipped), one store's band 80 raised to its column's minimum of 100.
    EXPECT_EQ(g->headerHeight(), 32);
    // One line break in the title means two lines.
    EXPECT_EQ(g->view()->model()->headerData(c1, Qt::Horizontal).toString().count('\n'), 1);
    int esquerda = 0;
    // Columns 0 to 5 are the ones under the left band.
    for (int i = 0; i < 6; ++i) esquerda += g->view()->columnWidth(i);
    EXPECT_GE(esquerda, 531);
    EXPECT_EQ(g->view()->columnWidth(c1), 100);
    ASSERT_EQ(g->bands().size(), 2u);
    EXPECT_EQ(g->bands()[1].width, 80);
    prompts.expect(QString::fromUtf8(MsgTotalDistribuido), ui::mrOk, ui::MsgKind::Error);
    auto* m = g->view()->model();
    // The text uses a decimal comma: 3,5 is over the item's 3, so the edit returns false after the
    // message.
    EXPECT_FALSE(m->setData(m->index(0, c1), "3,5", Qt::EditRole));
    // Verified here as well, so that the message is tied to the refused edit and not to the valid
    // one that follows.
    prompts.verify();
    EXPECT_TRUE(m->setData(m->index(0, c1), "2,5", Qt::EditRole));
    // The accepted value has to be posted before the query below can find it in the table.
    e.Q_ItemDistribuicaoRede.post();
    EXPECT_DOUBLE_EQ(db::scalar("SELECT QUANTIDADE_1 FROM VARNO_VEN.PEDIDO_DISTRIBUICAO_REDE WHERE "
                                "SEQUENCIAL_ITEM_PEDIDO = 87011").asFloat(), 2.5);

    // Unticking the box hides the tab and keeps the rows; ticking it shows them again.
    ASSERT_TRUE(e.componentRef<ui::DbCheckBox>("ckbDistribuicaoRede").isEnabled());
    e.componentRef<ui::DbCheckBox>("ckbDistribuicaoRede").click();
    EXPECT_FALSE(e.componentRef<QTabWidget>("PageControl1").isTabVisible(e.componentRef<QTabWidget>("PageControl1").indexOf(&e.componentRef<QWidget>("tabDistribuicaoRede"))));
    // Hiding the tab also closes its dataset, so the 2.5 read after the second click comes from a
    // reopened one and shows that the stored row survived.
    EXPECT_FALSE(e.Q_ItemDistribuicaoRede.active());
    EXPECT_EQ(e.pedido().fieldByName("DISTRIBUICAO_REDE").asInteger(), 0);
    e.componentRef<ui::DbCheckBox>("ckbDistribuicaoRede").click();
    EXPECT_TRUE(e.componentRef<QTabWidget>("PageControl1").isTabVisible(e.componentRef<QTabWidget>("PageControl1").indexOf(&e.componentRef<QWidget>("tabDistribuicaoRede"))));
    ASSERT_TRUE(e.Q_ItemDistribuicaoRede.active());
    EXPECT_DOUBLE_EQ(e.Q_ItemDistribuicaoRede.fieldByName("QUANTIDADE_1").asFloat(), 2.5);
    EXPECT_EQ(e.pedido().fieldByName("DISTRIBUICAO_REDE").asInteger(), 1);

    // "Cortar Produto": 1 kg of the item; the editor reloads its items afterwards.
    ASSERT_FALSE(e.componentRef<QPushButton>("btnCortarProdutoPedido").isHidden());
    // Registered before the button is clicked, since the dialog opens and closes inside that
    // click.
    telas.once("F_DigitacaoPedidoCorteProduto", [](ui::Form& f) {
      auto& t = static_cast<TF_DigitacaoPedidoCorteProduto&>(f);
      EXPECT_EQ(t.componentRef<ui::TNumEdit>("nedtQtdeCortar").decimals(), 3);
      t.componentRef<ui::TNumEdit>("nedtQtdeCortar").setValue(1);
      t.componentRef<QPlainTextEdit>("mmJustificativa").setPlainText("Sem estoque");
      t.componentRef<QToolButton>("btnCortarProduto").click();
    });
    // A click on a disabled Qt button does nothing, so this fails early instead of letting the
    // quantities below look wrong.
    ASSERT_TRUE(e.componentRef<QPushButton>("btnCortarProdutoPedido").isEnabled());
    e.componentRef<QPushButton>("btnCortarProdutoPedido").click();
    EXPECT_DOUBLE_EQ(db::scalar("SELECT QUANTIDADE FROM VARNO_VEN.ITEM_PEDIDO WHERE SEQUENCIAL_ITEM_PEDIDO = 87011")
                         .asFloat(), 2);
    // 3 - 1 = 2, read from the editor's own dataset to prove the reload as well as the stored cut.
    EXPECT_DOUBLE_EQ(e.Q_Item_Pedido.fieldByName("QUANTIDADE").asFloat(), 2);
    // the order's total follows the cut, stored and shown
    EXPECT_DOUBLE_EQ(db::scalar("SELECT VALOR_TOTAL FROM VARNO_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO = 8701").asFloat(), 40);
    // The item's unit price is 20, so the 2 units left give 2 x 20 = 40.
    EXPECT_DOUBLE_EQ(e.pedido().fieldByName("VALOR_TOTAL").asFloat(), 40);
  }, &telas);
  // A failed ASSERT inside the callback leaves just the callback, so these checks still run
  // afterwards.
  telas.verify();
  prompts.verify();
}

}  // namespace
