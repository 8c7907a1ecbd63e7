/*
 * Checks the flag with which the order editor opens, for a new order and for one already in the
 * list. A scripted handler stands in for the user: it copies realiza_consulta from the modal form
 * and closes it with Cancel, and the test compares the copy with 1.
 */
#include <gtest/gtest.h>

#include <QPushButton>
#include <memory>

#include "EditorFixture.h"
#include "TestDb.h"
#include "orders/U_DigitacaoPedido.h"
#include "orders/U_DigitacaoPedidoDetalhe.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/ui/testing/ScriptedPrompts.h"

using namespace varno;
using namespace varno::orders;
using uitest::ScriptedModalRunner;

namespace {

// Opening the editor from the order list: the items are always read afresh.
class AbreDetalhe : public test::ListaDePedidos {
 protected:
  static void SetUpTestSuite() {
    abreSuite();
    test::semeiaEditorPedido();
    test::superExec(R"(
      INSERT INTO varno_ven.pedido (sequencial_pedido, codigo_empresa, codigo_cliente, codigo_representante,
                                    sequencial_tabela_preco, sequencial_regiao_venda, sequencial_categoria_pedido,
                                    situacao, fechado, data_emissao, numero_pedido, sequencial_condicao_pagamento,
                                    id_especie_cobranca, usuario_digitacao)
        VALUES (2101, 801, 1, 1, 1, 1, 1, 'A', 0, trunc(sysdate()), '2101', 1, 1, 'VENDEDOR');
    )" + test::itensComoTela("(101, 2101, 'P1', 1, 10, 'P')"));
  }

  // Opens the editor (new or the list's current order) and returns what it showed.
  int realizaConsultaAoAbrir(bool novo) {
    ScriptedModalRunner runner;
    // Stays -1 if the editor is never shown, so the comparison with 1 fails instead of passing on
    // a default.
    int visto = -1;
    runner.on("F_DigitacaoPedidoDetalhe", [&](ui::Form& f) {
      visto = static_cast<TF_DigitacaoPedidoDetalhe&>(f).realiza_consulta;
      // Drops a pending edit on the list's table, so the second opening in the same test does not
      // start from it.
      if (lista_->MainTable.isEditing()) lista_->MainTable.cancel();
      f.setModalResult(ui::mrCancel);
    });
    AbreDetalhePedido(*lista_, novo);
    // The editor's global pointer must be null again by the time the call returns.
    EXPECT_EQ(F_DigitacaoPedidoDetalhe, nullptr);
    return visto;
  }

};

TEST_F(AbreDetalhe, NewAndChangedOrdersOpenWithTheItemsToBeRead) {
  EXPECT_EQ(realizaConsultaAoAbrir(true), 1) << "new order";
  lista_->ConsultaPedidoRomaneio(801, 2101, 1, db::DateTime::now().date());
  ASSERT_EQ(lista_->MainTable.recordCount(), 1);
  lista_->origem = "CA";
  EXPECT_EQ(realizaConsultaAoAbrir(false), 1) << "order with items";
}

}  // namespace
