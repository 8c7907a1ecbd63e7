// The items inside the real order editor: the editor's item hooks install the item dataset,
// grid and commands; an item is changed and deleted through the editor's own buttons.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>
#include <tuple>

#include "EditorFixture.h"
#include "TestDb.h"
#include "orderitems/EditorItensPedido.h"
#include "orderitems/U_DigitacaoPedidoDetalheProduto.h"
#include "orders/U_DigitacaoPedido.h"
#include "orders/U_DigitacaoPedidoDetalhe.h"
#include "platform/db/Connection.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DbControls.h"
#include "platform/ui/testing/ScriptedPrompts.h"

using namespace varno;
using namespace varno::orderitems;
using orders::TF_DigitacaoPedido;
using orders::TF_DigitacaoPedidoDetalhe;
using uitest::ScriptedModalRunner;
using uitest::ScriptedPrompts;

namespace {

class EditorPedidoItens : public test::EditorItens {
 protected:
  void SetUp() override {
    static bool semeado = false;
    if (!semeado) {
      semeado = true;
      test::semeiaEditorItens();
    }
    EditorItens::SetUp();
  }
};

TEST_F(EditorPedidoItens, OEditorMostraOsItensComAsColunasEOsBotoes) {
  ScriptedPrompts prompts;
  abre([](TF_DigitacaoPedidoDetalhe& e) {
    ASSERT_NE(e.findChild<ItensDoEditor*>(QStringLiteral("ItensDoEditor")), nullptr);
    auto& q = e.Q_Item_Pedido;
    ASSERT_TRUE(q.active());
    ASSERT_EQ(q.recordCount(), 1);
    EXPECT_EQ(q.fieldByName("CODIGO_PRODUTO").asString(), "8701");
    EXPECT_DOUBLE_EQ(q.fieldByName("VALOR_TOTAL").asFloat(), 60);
    EXPECT_EQ(q.fieldByName("TIPO_UNIDADE_MEDIDA").asString(), "KG");
    EXPECT_EQ(e.cxGridItens->column(0).title, "Produto");
    EXPECT_EQ(e.B_Altera->toolTip(), "Altera Itens Pedido");
  });
}

TEST_F(EditorPedidoItens, AlterarEExcluirPelosBotoesDoEditor) {
  ScriptedPrompts prompts;
  ScriptedModalRunner telas;
  abre([&](TF_DigitacaoPedidoDetalhe& e) {
    telas.once("F_DigitacaoPedidoDetalheProduto", [](ui::Form& f) {
      auto& t = static_cast<TF_DigitacaoPedidoDetalheProduto&>(f);
      t.DBEdit2->selectAll();
      QTest::keyClicks(t.DBEdit2, "4");
      ui::guard([&t] { ui::runExitHandler(t.DBEdit2); });
      t.B_Grava->click();
    });
    ASSERT_TRUE(e.B_Altera->isEnabled());
    e.B_Altera->click();
    EXPECT_DOUBLE_EQ(e.pedido().fieldByName("VALOR_TOTAL").asFloat(), 80);
    EXPECT_DOUBLE_EQ(db::scalar("SELECT QUANTIDADE FROM VARNO_VEN.ITEM_PEDIDO WHERE SEQUENCIAL_ITEM_PEDIDO = 87011")
                         .asFloat(), 4);
    // A new item through the editor's "Inclui Itens Pedido": the price is typed (the table lets it change).
    telas.once("F_DigitacaoPedidoDetalheProduto", [](ui::Form& f) {
      auto& t = static_cast<TF_DigitacaoPedidoDetalheProduto&>(f);
      for (auto [campo, texto, proximo] : {std::tuple{static_cast<QWidget*>(t.Codigo_Produto), "8701", t.DBEdit2},
                                           std::tuple{static_cast<QWidget*>(t.DBEdit2), "2", t.DBEdit3},
                                           std::tuple{static_cast<QWidget*>(t.DBEdit3), "21", t.DBEdit2}}) {
        (void)proximo;
        QTest::keyClicks(campo, texto);
        ui::guard([campo] { ui::runExitHandler(campo); });  // leaving the field, as the screen does
      }
      // Leaving the price of a new item saves it and starts the next one; the user then leaves.
      EXPECT_EQ(t.MainTable->state(), db::DatasetState::Insert);
      EXPECT_TRUE(t.MainTable->fieldByName("CODIGO_PRODUTO").isNull());
      t.B_Sair->click();
    });
    prompts.expect("Dados alterados. Deseja gravar o registro?", ui::mrNo);
    e.B_Adiciona->click();
    EXPECT_DOUBLE_EQ(e.pedido().fieldByName("VALOR_TOTAL").asFloat(), 122);
    EXPECT_EQ(e.Q_Item_Pedido.recordCount(), 2);
    EXPECT_FALSE(e.DBEdit4->isEnabled()) << "the customer is locked once the order has items";
    e.Q_Item_Pedido.locate("SEQUENCIAL_ITEM_PEDIDO", db::Value(87011.0));
    prompts.expect("Deseja excluir registro?", ui::mrYes);
    e.B_Exclui->click();
    EXPECT_EQ(db::scalar("SELECT COUNT(*) FROM VARNO_VEN.ITEM_PEDIDO WHERE SEQUENCIAL_PEDIDO = 8701").asFloat(), 1);
    EXPECT_DOUBLE_EQ(e.pedido().fieldByName("VALOR_TOTAL").asFloat(), 42);
  }, &telas);
  prompts.verify();
}

}  // namespace
