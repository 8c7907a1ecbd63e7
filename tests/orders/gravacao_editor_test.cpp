// The header's save through the real order editor: of several broken rules the first one
// speaks, the editor keeps the user's input and puts the focus where that rule says.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <memory>

#include "EditorFixture.h"
#include "TestDb.h"
#include "orders/U_DigitacaoPedido.h"
#include "orders/U_DigitacaoPedidoDetalhe.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/ui/Abort.h"
#include "platform/ui/testing/ScriptedPrompts.h"

using namespace varno;
using namespace varno::orders;
using uitest::ScriptedModalRunner;
using uitest::ScriptedPrompts;

namespace {

constexpr int kNotaDevolucao = 3524;  // the entry invoice whose goods come back

class GravacaoEditor : public test::ListaDePedidos {
 protected:
  static void SetUpTestSuite() {
    abreSuite();
    test::semeiaEditorPedido();
    // an open order of customer 1 that returns goods of an entry invoice
    test::superExec(std::string("INSERT INTO varno_ven.pedido (sequencial_pedido, codigo_empresa, codigo_cliente, "
                                "codigo_representante, sequencial_tabela_preco, sequencial_regiao_venda, "
                                "sequencial_categoria_pedido, situacao, fechado, data_emissao, numero_pedido, "
                                "sequencial_condicao_pagamento, id_especie_cobranca, usuario_digitacao, "
                                "nota_devolucao) "
                                "VALUES (2101, 801, 1, 1, 1, 1, 1, 'A', 0, trunc(sysdate()), '2101', 1, 1, "
                                "'VENDEDOR', ") +
                    std::to_string(kNotaDevolucao) + ")");
  }

};

TEST_F(GravacaoEditor, FirstRefusalSpeaksAndTheEditorFocusesItsField) {
  // the company's export layout asks for the delivery date
  test::superExec("UPDATE varno_ven.parametros SET layout_exportacao_dados = 5 WHERE codigo_empresa = 801");
  lista_->Q_Parametros.close();
  lista_->ConsultaPedidoRomaneio(801, 2101, 1, db::DateTime::now().date());
  ASSERT_EQ(lista_->MainTable.recordCount(), 1);
  lista_->origem = "CA";
  ScriptedPrompts prompts;
  ScriptedModalRunner runner;
  bool visto = false;
  runner.on("F_DigitacaoPedidoDetalhe", [&](ui::Form& f) {
    visto = true;
    auto& e = static_cast<TF_DigitacaoPedidoDetalhe&>(f);
    db::Dataset& p = lista_->MainTable;
    ASSERT_EQ(p.state(), db::DatasetState::Edit);
    const auto focado = [&] { return e.focusWidget() ? e.focusWidget()->objectName() : QString(); };
    // Leaving a field runs its exit, as the user's next click would.
    const auto sai = [&] { e.componentRef<QWidget>("PageControl1").setFocus(); };
    const auto recusa = [&](const char* mensagem, ui::MsgKind tipo) {
      prompts.expect("Fechar o pedido?", ui::mrNo, ui::MsgKind::Confirmation);
      prompts.expect(QString::fromUtf8(mensagem), ui::mrOk, tipo);
      EXPECT_THROW(e.B_GravaClick(), ui::Abort);
      prompts.verify();
      EXPECT_EQ(p.state(), db::DatasetState::Edit) << "the user's input stays";
    };
    sai();

    // an inactive category, no return invoice, no delivery date: the category speaks
    p.fieldByName("SEQUENCIAL_CATEGORIA_PEDIDO").setValue(db::Value(9));
    p.fieldByName("NOTA_DEVOLUCAO").setValue(db::Value());
    recusa("Atenção! Esta categoria está desativada!", ui::MsgKind::Error);
    EXPECT_EQ(prompts.transcript().back().caption, QString::fromUtf8("Atenção"));
    EXPECT_EQ(focado(), "DBEdit3");
    EXPECT_EQ(p.fieldByName("SEQUENCIAL_CATEGORIA_PEDIDO").asInteger(), 9);

    // a category of goods missing at invoicing: the return invoice it asks for
    p.fieldByName("SEQUENCIAL_CATEGORIA_PEDIDO").setValue(db::Value(8));
    sai();
    ASSERT_FALSE(e.componentRef<QWidget>("pnlNotaDevolucao").isHidden());
    recusa("Atenção! Categoria utilizada exige que a nota de devolução seja informada! Por Favor verifique!",
           ui::MsgKind::Error);
    EXPECT_EQ(focado(), "DBNotaDevolucao");

    // the invoice given: the delivery date, with its check box ticked
    sai();
    p.fieldByName("NOTA_DEVOLUCAO").setValue(db::Value(kNotaDevolucao));
    auto& marca = e.componentRef<QCheckBox>("CheckBox1");
    marca.setChecked(false);
    recusa("É necessário informar a data de entrega!", ui::MsgKind::Information);
    EXPECT_TRUE(marca.isChecked());
    EXPECT_EQ(focado(), "OstrelDBDateTimeEdit1");

    // with the date the order saves
    p.fieldByName("DATA_ENTREGA").setValue(db::Value(db::DateTime::now().date() + 1));
    sai();
    prompts.expect("Fechar o pedido?", ui::mrNo, ui::MsgKind::Confirmation);
    e.B_GravaClick();
    prompts.verify();
    EXPECT_EQ(p.state(), db::DatasetState::Browse);
    p.edit();  // the driver leaves it as the editor found it
    p.cancel();
    f.setModalResult(ui::mrCancel);
  });
  AbreDetalhePedido(*lista_, false);
  EXPECT_TRUE(visto);
  EXPECT_FALSE(db::scalar("SELECT data_entrega FROM varno_ven.pedido WHERE sequencial_pedido = 2101").isNull());
  test::superExec("UPDATE varno_ven.parametros SET layout_exportacao_dados = NULL WHERE codigo_empresa = 801");
}

}  // namespace
