// The item dataset over a fake editor and the real database: the order total follows only
// posted items, an edit adds the difference, a delete takes the item's side rows with it, the
// stored row, the store-chain row of a new item, the server stand-ins.
#include <gtest/gtest.h>

#include "Fixture.h"
#include "orderitems/ItensPedido.h"
#include "platform/ui/Abort.h"
#include "platform/ui/testing/ScriptedPrompts.h"

using namespace varno;
using namespace varno::orderitems;
using itens_teste::FakeEditor;
using uitest::ScriptedPrompts;

namespace {

class ItensPedidoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    itens_teste::semeia();
    conexao = itens_teste::conecta();
    test::superExec("DELETE FROM varno_ven.pedido_distribuicao_rede; DELETE FROM varno_ven.item_pedido_exportacao;"
                    "DELETE FROM varno_ven.item_pedido WHERE sequencial_pedido = 9001;"
                    "UPDATE varno_ven.pedido SET valor_total = 100, distribuicao_rede = 0 WHERE sequencial_pedido = 9001;");
    editor = std::make_unique<FakeEditor>(9001);
    itens = std::make_unique<ItensPedido>(*editor);
    itens->reabreItens();
  }
  void TearDown() override {
    itens.reset();
    editor.reset();
    conexao.reset();
  }
  // A new item as the item screen leaves it before saving.
  void novoItem(const char* codigo, double quantidade, double valorUnitario) {
    auto& q = editor->Q_Item_Pedido();
    q.append();
    q.fieldByName("CODIGO_PRODUTO").setAsString(codigo);
    q.fieldByName("TIPO_UNIDADE_MEDIDA").setAsString("KG");
    q.fieldByName("QUANTIDADE").setAsFloat(quantidade);
    q.fieldByName("VALOR_UNITARIO").setAsFloat(valorUnitario);
    q.fieldByName("VALOR_TOTAL").setAsFloat(ArredondaValor(2, quantidade * valorUnitario));
  }
  double totalPedido() { return editor->pedido().fieldByName("VALOR_TOTAL").asFloat(); }

  std::unique_ptr<db::Connection> conexao;
  std::unique_ptr<FakeEditor> editor;
  std::unique_ptr<ItensPedido> itens;
};

TEST_F(ItensPedidoTest, TotalDoPedidoSoCresceComItemGravado) {
  ScriptedPrompts prompts;
  auto& q = editor->Q_Item_Pedido();
  novoItem("2001", 5, 10);
  // A billing unit that is no conversion unit of the product is refused after the limits, twice.
  q.fieldByName("UNIDADE_MEDIDA_FATURAMENTO").setAsString("XX");
  const QString unidade = QString::fromUtf8("Unidade de Medida não permitida! É preciso cadastrar esta unidade de "
                                            "medida nas conversões de unidade do cadastro de produto.");
  prompts.expect(unidade).expect(unidade);
  EXPECT_THROW(q.post(), ui::Abort);
  EXPECT_THROW(q.post(), ui::Abort);
  EXPECT_DOUBLE_EQ(totalPedido(), 100);
  q.fieldByName("UNIDADE_MEDIDA_FATURAMENTO").setValue(db::Value());
  q.post();
  prompts.verify();
  EXPECT_DOUBLE_EQ(totalPedido(), 150);
  EXPECT_FALSE(q.updatesPending());

  // The stored row: measure code back to 'P', the order's table not copied, price cut to four decimals.
  db::Query r;
  r.sql().setText("SELECT * FROM VARNO_VEN.ITEM_PEDIDO WHERE SEQUENCIAL_PEDIDO = 9001");
  r.open();
  ASSERT_EQ(r.recordCount(), 1);
  EXPECT_EQ(r.fieldByName("TIPO_UNIDADE_MEDIDA").asString(), "P");
  EXPECT_TRUE(r.fieldByName("SEQUENCIAL_TABELA_PRECO").isNull());
  EXPECT_DOUBLE_EQ(r.fieldByName("SEQUENCIAL_PRODUTO").asFloat(), 51);
  EXPECT_DOUBLE_EQ(r.fieldByName("QUANTIDADE_ORIGINAL").asFloat(), 5);
  EXPECT_EQ(r.fieldByName("MODO_EMBARQUE").asString(), "L");
  EXPECT_DOUBLE_EQ(r.fieldByName("VALOR_UNITARIO_TABELA").asFloat(), 10);

  // Editing 50 down to 30 lowers the order by the difference.
  itens->reabreItens();
  ASSERT_EQ(q.recordCount(), 1);
  EXPECT_DOUBLE_EQ(q.fieldByName("VALOR_TOTAL").asFloat(), 50);
  EXPECT_EQ(q.fieldByName("TIPO_UNIDADE_MEDIDA").asString(), "KG");
  EXPECT_EQ(q.fieldByName("NUM_LINHA").asInteger(), 0);
  q.edit();
  q.fieldByName("QUANTIDADE").setAsFloat(3);
  q.fieldByName("VALOR_TOTAL").setAsFloat(30);
  q.post();
  EXPECT_DOUBLE_EQ(totalPedido(), 130);
  itens->reabreItens();
  EXPECT_DOUBLE_EQ(q.fieldByName("QUANTIDADE").asFloat(), 3);
  EXPECT_DOUBLE_EQ(q.fieldByName("QUANTIDADE_ORIGINAL").asFloat(), 5);
  EXPECT_DOUBLE_EQ(q.fieldByName("VALOR_TOTAL_GERAL_PEDIDO").asFloat(), 30);
}

TEST_F(ItensPedidoTest, ExclusaoLevaExportacaoEDistribuicaoNaMesmaTransacao) {
  ScriptedPrompts prompts;
  auto& q = editor->Q_Item_Pedido();
  novoItem("2001", 5, 10);
  q.post();
  EXPECT_DOUBLE_EQ(totalPedido(), 150);
  editor->Grava();
  editor->pedido().edit();
  itens->reabreItens();
  const double chave = q.fieldByName("SEQUENCIAL_ITEM_PEDIDO").asFloat();
  test::superExec("INSERT INTO varno_ven.item_pedido_exportacao (sequencial_item_pedido, quantidade) VALUES (" +
                  std::to_string(static_cast<long long>(chave)) + ", 1);"
                  "INSERT INTO varno_ven.pedido_distribuicao_rede (id_pedido_distribuicao_rede, sequencial_item_pedido)"
                  " VALUES (1, " + std::to_string(static_cast<long long>(chave)) + ");");
  // As the base form's delete: one transaction around the row and its events.
  auto& c = *conexao;
  c.startTransaction();
  q.remove();
  c.commit();
  EXPECT_DOUBLE_EQ(totalPedido(), 100);
  EXPECT_EQ(db::scalar("SELECT VALOR_TOTAL FROM VARNO_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO = 9001").asFloat(), 100);
  EXPECT_EQ(db::scalar("SELECT COUNT(*) FROM VARNO_VEN.ITEM_PEDIDO WHERE SEQUENCIAL_PEDIDO = 9001").asFloat(), 0);
  EXPECT_EQ(db::scalar("SELECT COUNT(*) FROM VARNO_VEN.ITEM_PEDIDO_EXPORTACAO").asFloat(), 0);
  EXPECT_EQ(db::scalar("SELECT COUNT(*) FROM VARNO_VEN.PEDIDO_DISTRIBUICAO_REDE").asFloat(), 0);
  EXPECT_DOUBLE_EQ(editor->campos().old_sequencial_produto, 51);
}

TEST_F(ItensPedidoTest, ItemDePedidoDeRedeCopiaAsLojas) {
  ScriptedPrompts prompts;
  test::superExec("UPDATE varno_ven.pedido SET distribuicao_rede = 1 WHERE sequencial_pedido = 9001");
  itens = nullptr;
  editor = nullptr;
  editor = std::make_unique<FakeEditor>(9001);
  itens = std::make_unique<ItensPedido>(*editor);
  itens->reabreItens();
  auto& q = editor->Q_Item_Pedido();
  novoItem("2001", 1, 10);
  q.post();
  // The order had no distribution row: every slot of the new one stays empty.
  EXPECT_EQ(db::scalar("SELECT COUNT(*) FROM VARNO_VEN.PEDIDO_DISTRIBUICAO_REDE WHERE CODIGO_CLIENTE_1 IS NULL")
                .asFloat(), 1);
  test::superExec("UPDATE varno_ven.pedido_distribuicao_rede SET codigo_cliente_1 = 701, codigo_cliente_3 = 703");
  novoItem("2003", 1, 12.3456);
  q.post();
  db::Query r;
  r.sql().setText("SELECT D.* FROM VARNO_VEN.PEDIDO_DISTRIBUICAO_REDE D ORDER BY D.ID_PEDIDO_DISTRIBUICAO_REDE");
  r.open();
  ASSERT_EQ(r.recordCount(), 2);
  r.last();
  EXPECT_DOUBLE_EQ(r.fieldByName("CODIGO_CLIENTE_1").asFloat(), 701);
  EXPECT_TRUE(r.fieldByName("CODIGO_CLIENTE_2").isNull());
  EXPECT_DOUBLE_EQ(r.fieldByName("CODIGO_CLIENTE_3").asFloat(), 703);
  EXPECT_TRUE(r.fieldByName("QUANTIDADE_1").isNull());
  // Saving an item again leaves its row alone.
  itens->reabreItens();
  q.first();
  q.edit();
  q.post();
  EXPECT_EQ(db::scalar("SELECT COUNT(*) FROM VARNO_VEN.PEDIDO_DISTRIBUICAO_REDE").asFloat(), 2);
  // The price equal to its four-decimal floor was stored as it is.
  EXPECT_DOUBLE_EQ(db::scalar("SELECT VALOR_UNITARIO FROM VARNO_VEN.ITEM_PEDIDO WHERE SEQUENCIAL_PRODUTO = 53").asFloat(),
                   12.3456);
}

TEST_F(ItensPedidoTest, RecusasDoItem) {
  ScriptedPrompts prompts;
  auto& q = editor->Q_Item_Pedido();
  novoItem("2001", 0, 10);
  prompts.expect(QString::fromUtf8("Valor inválido para o campo quantidade.\rValor informado: 0"));
  EXPECT_THROW(q.post(), ui::Abort);
  q.fieldByName("QUANTIDADE").setAsFloat(2);
  q.fieldByName("VALOR_UNITARIO").setAsFloat(9.99);
  q.fieldByName("VALOR_TOTAL").setAsFloat(19.98);
  prompts.expect(QString::fromUtf8("Valor unitário não pode ser menor que 10,0000 !"));
  EXPECT_THROW(q.post(), ui::Abort);
  editor->limiteCredito = 10;
  q.fieldByName("VALOR_UNITARIO").setAsFloat(10);
  q.fieldByName("VALOR_TOTAL").setAsFloat(20);
  prompts.expect(QString::fromUtf8("Valor do Pedido Ultrapassou o limite de Crédito do Cliente !"));
  EXPECT_THROW(q.post(), ui::Abort);
  editor->campos().limite_itens_pedido = 1;
  editor->limiteCredito = 1e12;
  q.post();
  EXPECT_DOUBLE_EQ(totalPedido(), 120);
  novoItem("2003", 1, 12.3456);
  prompts.expect(QString::fromUtf8("Quantidade de itens maior que a quantidade permitida."));
  EXPECT_THROW(q.post(), ui::Abort);
  q.cancel();
  // Editing the first one is still accepted.
  q.first();
  q.edit();
  q.fieldByName("QUANTIDADE").setAsFloat(3);
  q.fieldByName("VALOR_TOTAL").setAsFloat(30);
  q.post();
  EXPECT_DOUBLE_EQ(totalPedido(), 130);
  prompts.verify();
}

TEST_F(ItensPedidoTest, BotoesEPesoAoAbrir) {
  ScriptedPrompts prompts;
  itens->Q_Item_PedidoAfterScroll();
  EXPECT_EQ(editor->botoes.adiciona, true);
  EXPECT_EQ(editor->botoes.grid, true);
  novoItem("2001", 4, 10);
  editor->Q_Item_Pedido().post();
  itens->reabrePeso();
  EXPECT_DOUBLE_EQ(editor->Q_Peso().fieldByName("PESO_BRUTO").asFloat(), 4);
  EXPECT_EQ(editor->Q_Peso().fieldByName("PESO_BRUTO").displayText(), "4,000");
  itens->reabreItens();
  EXPECT_EQ(editor->precosMinimos[0], "10,0000");
}

// The server stand-ins: the re-invoiced shipped quantity is a whole number rounded half up on the server.
TEST_F(ItensPedidoTest, ArredondamentoDoServidorNoRefaturamento) {
  for (auto [valor, esperado] : {std::pair{2.5, 3.0}, {2.4, 2.0}, {3.5, 4.0}})
    EXPECT_DOUBLE_EQ(db::scalar("SELECT ROUND(ROUND(:QUANTIDADE_EXPEDIDO)+0.499) Q FROM DUAL",
                                {{"QUANTIDADE_EXPEDIDO", valor}}).asFloat(), esperado) << valor;
}

}  // namespace
