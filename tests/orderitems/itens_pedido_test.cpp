// The item dataset over a fake editor and the real database: the order total follows only
// posted items, an edit adds the difference, a delete takes the item's side rows with it, the
// stored row, the store-chain row of a new item, the server stand-ins.
#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <chrono>
#include <thread>

#include "Fixture.h"
#include "orderitems/ComandosItens.h"
#include "orderitems/ItensPedido.h"
#include "orderitems/RegrasItem.h"
#include "platform/ui/Abort.h"
#include "platform/ui/testing/ScriptedPrompts.h"

using namespace varno;
using namespace varno::orderitems;
using itens_teste::FakeEditor;
using uitest::ScriptedPrompts;

namespace {

// Runs the item dataset against order 9001 in the real database, with a fake editor holding the
// order in memory. Tests usually fill a row with novoItem, post it and compare two totals: the
// editor's through totalPedido and the stored one through a query. ItensPedido works on the
// editor's dataset by reference, so the editor has to outlive it.
class ItensPedidoTest : public ::testing::Test {
 protected:
  // The editor is created after the cleanup so that it loads the order without items and with
  // distribuicao_rede = 0. Reopening the items at the end gives the dataset an empty list to start
  // from.
  void SetUp() override {
    itens_teste::semeia();
    conexao = itens_teste::conecta();
    // The side tables are emptied before the items, so no distribution or export row is left
    // pointing at an item that is gone.
    test::superExec("DELETE FROM varno_ven.pedido_distribuicao_rede; DELETE FROM varno_ven.item_pedido_exportacao;"
                    "DELETE FROM varno_ven.item_pedido WHERE sequencial_pedido = 9001;"
                    "UPDATE varno_ven.pedido SET distribuicao_rede = 0 WHERE sequencial_pedido = 9001;");
    editor = std::make_unique<FakeEditor>(9001);
    itens = std::make_unique<ItensPedido>(*editor);
    itens->reabreItens();
  }
  // Releases in the reverse order of creation: the item logic refers to the editor, and the
  // editor's datasets need the connection.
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
    // The line total is set by hand because no screen is present to calculate it. Tests that
    // change a quantity set the total as well, since the editor's order total moves by the
    // difference between line totals.
    q.fieldByName("VALOR_TOTAL").setAsFloat(ArredondaValor(2, quantidade * valorUnitario));
  }
  // Reads the order held in memory by the editor, which can differ from the stored row. Tests that
  // care about the stored total query the database instead.
  double totalPedido() { return editor->pedido().fieldByName("VALOR_TOTAL").asFloat(); }

  std::unique_ptr<db::Connection> conexao;
  std::unique_ptr<FakeEditor> editor;
  std::unique_ptr<ItensPedido> itens;
};

// Follows one item through a refused post, an accepted post and an edit. The total must stay at 0
// through the refusals, become 50 when the item is stored and drop to 30 after the edit.
TEST_F(ItensPedidoTest, TotalDoPedidoSoCresceComItemGravado) {
  ScriptedPrompts prompts;
  auto& q = editor->Q_Item_Pedido();
  novoItem("2001", 5, 10);
  // A billing unit that is no conversion unit of the product is refused after the limits, twice.
  q.fieldByName("UNIDADE_MEDIDA_FATURAMENTO").setAsString("XX");
  const QString unidade = QString::fromUtf8("Unidade de Medida não permitida! É preciso cadastrar esta unidade de "
                                            "medida nas conversões de unidade do cadastro de produto.");
  // The text is scripted twice because the same row is posted twice. The second refusal shows that
  // a failed post neither adds to the order total nor leaves the row in a state that skips the
  // rules.
  prompts.expect(unidade).expect(unidade);
  EXPECT_THROW(q.post(), ui::Abort);
  EXPECT_THROW(q.post(), ui::Abort);
  EXPECT_DOUBLE_EQ(totalPedido(), 0);
  // What the rules before the refusal derived stays on the row; what comes after it does not.
  EXPECT_DOUBLE_EQ(q.fieldByName("SEQUENCIAL_PRODUTO").asFloat(), 51);
  EXPECT_DOUBLE_EQ(q.fieldByName("VALOR_UNITARIO_TABELA").asFloat(), 10);
  // The measure code is still the screen's "KG": its conversion to the stored 'P' comes after the
  // refused rule and was not reached.
  EXPECT_EQ(q.fieldByName("TIPO_UNIDADE_MEDIDA").asString(), "KG");
  q.fieldByName("UNIDADE_MEDIDA_FATURAMENTO").setValue(db::Value());
  q.post();
  prompts.verify();
  EXPECT_DOUBLE_EQ(totalPedido(), 50);
  // Nothing is left waiting to be written: the post has already sent the row to the database.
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
  // The conversion runs both ways: the row holds 'P', and reading it again gives the screen's
  // "KG".
  EXPECT_EQ(q.fieldByName("TIPO_UNIDADE_MEDIDA").asString(), "KG");
  EXPECT_EQ(q.fieldByName("NUM_LINHA").asInteger(), 0);
  q.edit();
  q.fieldByName("QUANTIDADE").setAsFloat(3);
  q.fieldByName("VALOR_TOTAL").setAsFloat(30);
  q.post();
  // The editor's total becomes 50 + (30 - 50) = 30. Adding the new line total without taking off
  // the old one would give 80.
  EXPECT_DOUBLE_EQ(totalPedido(), 30);
  itens->reabreItens();
  EXPECT_DOUBLE_EQ(q.fieldByName("QUANTIDADE").asFloat(), 3);
  // The original quantity is fixed when the item is first stored, so it stays at 5 while the
  // current quantity becomes 3.
  EXPECT_DOUBLE_EQ(q.fieldByName("QUANTIDADE_ORIGINAL").asFloat(), 5);
  EXPECT_DOUBLE_EQ(q.fieldByName("VALOR_TOTAL_GERAL_PEDIDO").asFloat(), 30);
}

TEST_F(ItensPedidoTest, ExclusaoLevaExportacaoEDistribuicaoNaMesmaTransacao) {
  ScriptedPrompts prompts;
  auto& q = editor->Q_Item_Pedido();
  novoItem("2001", 5, 10);
  q.post();
  EXPECT_DOUBLE_EQ(totalPedido(), 50);
  // Saves the order and puts it back into edit, so that the delete starts from a stored total of
  // 50 and an order that still accepts changes.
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
  // Here the caller owns the transaction, so the delete has to work inside it; a later test covers
  // a delete without one.
  c.startTransaction();
  q.remove();
  c.commit();
  EXPECT_DOUBLE_EQ(totalPedido(), 0);
  EXPECT_EQ(db::scalar("SELECT VALOR_TOTAL FROM VARNO_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO = 9001").asFloat(), 0);
  EXPECT_EQ(db::scalar("SELECT COUNT(*) FROM VARNO_VEN.ITEM_PEDIDO WHERE SEQUENCIAL_PEDIDO = 9001").asFloat(), 0);
  EXPECT_EQ(db::scalar("SELECT COUNT(*) FROM VARNO_VEN.ITEM_PEDIDO_EXPORTACAO").asFloat(), 0);
  EXPECT_EQ(db::scalar("SELECT COUNT(*) FROM VARNO_VEN.PEDIDO_DISTRIBUICAO_REDE").asFloat(), 0);
  // The deleted item's product stays available in the editor's fields after its row has gone.
  EXPECT_DOUBLE_EQ(editor->campos().old_sequencial_produto, 51);
}

TEST_F(ItensPedidoTest, ItemDePedidoDeRedeCopiaAsLojas) {
  ScriptedPrompts prompts;
  test::superExec("UPDATE varno_ven.pedido SET distribuicao_rede = 1 WHERE sequencial_pedido = 9001");
  // The editor is built again after the flag was stored, since the one from SetUp was created with
  // distribuicao_rede = 0. The item logic goes first because it refers to the editor.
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
  // Fills slots 1 and 3 and leaves slot 2 empty, so the copy made for the next item must keep the
  // gap and not move 703 up into slot 2.
  test::superExec("UPDATE varno_ven.pedido_distribuicao_rede SET codigo_cliente_1 = 701, codigo_cliente_3 = 703");
  novoItem("2003", 1, 12.3456);
  q.post();
  db::Query r;
  r.sql().setText("SELECT D.* FROM VARNO_VEN.PEDIDO_DISTRIBUICAO_REDE D ORDER BY D.ID_PEDIDO_DISTRIBUICAO_REDE");
  r.open();
  ASSERT_EQ(r.recordCount(), 2);
  // Rows are sorted by their id, so the last one belongs to the item just added.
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
  // Still one row per item: a distribution row is created for a new item and not for an edited
  // one.
  EXPECT_EQ(db::scalar("SELECT COUNT(*) FROM VARNO_VEN.PEDIDO_DISTRIBUICAO_REDE").asFloat(), 2);
  // The price equal to its four-decimal floor was stored as it is.
  EXPECT_DOUBLE_EQ(db::scalar("SELECT VALOR_UNITARIO FROM VARNO_VEN.ITEM_PEDIDO WHERE SEQUENCIAL_PRODUTO = 53").asFloat(),
                   12.3456);
}

// A refused post leaves the row in the dataset with its values, so the test corrects one field at
// a time and posts the same row again until the next rule stops it. The order of the prompts
// therefore also shows the order in which these mistakes are met.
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
  // A credit of 10 is below the item's 20, so the price is now acceptable but the order is not.
  editor->limiteCredito = 10;
  q.fieldByName("VALOR_UNITARIO").setAsFloat(10);
  q.fieldByName("VALOR_TOTAL").setAsFloat(20);
  prompts.expect(QString::fromUtf8("Valor do Pedido Ultrapassou o limite de Crédito do Cliente !"));
  EXPECT_THROW(q.post(), ui::Abort);
  // With a limit of one item, the first still fits and the second is refused. The credit limit is
  // raised far out of the way so that it cannot be what stops them.
  editor->campos().limite_itens_pedido = 1;
  editor->limiteCredito = 1e12;
  q.post();
  EXPECT_DOUBLE_EQ(totalPedido(), 20);
  novoItem("2003", 1, 12.3456);
  prompts.expect(QString::fromUtf8("Quantidade de itens maior que a quantidade permitida."));
  EXPECT_THROW(q.post(), ui::Abort);
  q.cancel();
  // Editing the first one is still accepted (read again, as every item command does).
  itens->reabreItens();
  // The order is already at its limit of one item, yet the edit passes because it adds no item.
  q.first();
  q.edit();
  q.fieldByName("QUANTIDADE").setAsFloat(3);
  q.fieldByName("VALOR_TOTAL").setAsFloat(30);
  q.post();
  EXPECT_DOUBLE_EQ(totalPedido(), 30);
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
  // The displayed weight has three decimals and a decimal comma, while the value underneath stays
  // the number 4.
  EXPECT_EQ(editor->Q_Peso().fieldByName("PESO_BRUTO").displayText(), "4,000");
  itens->reabreItens();
  // The entry at index 0 belongs to the first row of the list and holds the text to display, with
  // four decimals.
  EXPECT_EQ(editor->precosMinimos[0], "10,0000");
}

// The server stand-ins: the re-invoiced shipped quantity is a whole number rounded half up on the server.
TEST_F(ItensPedidoTest, ArredondamentoDoServidorNoRefaturamento) {
  // The value 2.5 is the telling case: it rounds to 3, and 3 + 0.499 rounds back to 3, whereas
  // rounding halves to even would give 2. With 3.5 both ways give 4, and 2.4 shows that the added
  // 0.499 does not push a rounded number up.
  for (auto [valor, esperado] : {std::pair{2.5, 3.0}, {2.4, 2.0}, {3.5, 4.0}})
    EXPECT_DOUBLE_EQ(db::scalar("SELECT ROUND(ROUND(:QUANTIDADE_EXPEDIDO)+0.499) Q FROM DUAL",
                                {{"QUANTIDADE_EXPEDIDO", valor}}).asFloat(), esperado) << valor;
}

TEST_F(ItensPedidoTest, CampanhaFifoTetoEAprovacao) {
  ScriptedPrompts prompts;
  auto& q = editor->Q_Item_Pedido();
  test::superExec("INSERT INTO varno_ven.campanha_fifo (id_campanha_fifo, descricao, sequencial_produto, preco) "
                  "VALUES (5, 'Fifo', 51, 10) ON CONFLICT DO NOTHING;"
                  "UPDATE varno_ven.item_preco SET preco_maximo = 10 WHERE sequencial_tabela_preco = 41;");
  // Below the campaign price: quantity and price are emptied.
  novoItem("2001", 1, 9.9999);
  q.fieldByName("ID_CAMPANHA_FIFO").setAsFloat(5);
  prompts.expect(QString::fromUtf8("Valor unitário não pode ser menor que o valor cadastrado na Campanha Fifo (R$ 10,0000 ) !"));
  EXPECT_THROW(q.post(), ui::Abort);
  // This refusal differs from the others in that it empties what was typed, so the row has to be
  // filled again or cancelled.
  EXPECT_TRUE(q.fieldByName("QUANTIDADE").isNull());
  EXPECT_TRUE(q.fieldByName("VALOR_UNITARIO").isNull());
  q.cancel();
  // Above the maximum: a release of 12 covers it, one of 11 does not.
  test::superExec("DELETE FROM varno_ven.liberacao_preco WHERE codigo_empresa = 861;"
                  "INSERT INTO varno_ven.liberacao_preco (id_liberacao_preco, codigo_empresa, codigo_cliente, "
                  "sequencial_tabela_preco, sequencial_produto, preco_liberado, data_vencimento) VALUES "
                  "(8611, 861, 711, 41, 51, 11, DATE '2026-12-01')");
  novoItem("2001", 1, 12);
  prompts.expect(QString::fromUtf8("O valor máximo permitido é de R$ 11,0000"));
  EXPECT_THROW(q.post(), ui::Abort);
  // Raising the release from 11 to 12 is enough: the same row is posted again with its price of
  // 12, which shows that the release is looked up at each post and that a price equal to it is
  // accepted.
  test::superExec("UPDATE varno_ven.liberacao_preco SET preco_liberado = 12 WHERE id_liberacao_preco = 8611");
  q.post();
  EXPECT_DOUBLE_EQ(totalPedido(), 12);
  // No release and a category that needs approval under METODO_O: a warning, and the item goes in.
  test::superExec("DELETE FROM varno_ven.liberacao_preco WHERE codigo_empresa = 861;"
                  "UPDATE varno.config_varno SET calculo_faturamento = 'METODO_O'");
  editor->aprovacao = true;
  novoItem("2003", 1, 12.5);
  // Without a release the maximum is the table's 10 again. The message is a warning here, so the
  // post returns normally and the total becomes 12 + 12.5 = 24.5.
  prompts.expect(QString::fromUtf8("O valor máximo permitido é de R$ 10,0000. O Pedido será enviado para Aprovação!"));
  q.post();
  EXPECT_DOUBLE_EQ(totalPedido(), 24.5);
  // Puts back the calculation method and the price ceiling, which other tests share and which the
  // statements in SetUp do not reset.
  test::superExec("UPDATE varno.config_varno SET calculo_faturamento = 'METODO_J';"
                  "UPDATE varno_ven.item_preco SET preco_maximo = NULL WHERE sequencial_tabela_preco = 41;");
  prompts.verify();
}

TEST_F(ItensPedidoTest, OutrasRecusas) {
  ScriptedPrompts prompts;
  auto& q = editor->Q_Item_Pedido();
  novoItem("2001", 2, 10);
  q.post();
  itens->reabreItens();
  // The shipping mode of an item with boxes read cannot change.
  test::superExec("INSERT INTO varno_ven.item_pedido_lote (id_item_pedido_lote, sequencial_item_pedido) SELECT 1, "
                  "sequencial_item_pedido FROM varno_ven.item_pedido WHERE sequencial_pedido = 9001");
  q.edit();
  q.fieldByName("MODO_EMBARQUE").setAsString("B");
  // Unlike the other refusals in this test, this one must carry its text in the exception. Abort
  // is caught first so that a silent refusal is reported as a failure and not compared as if it
  // were the message.
  try {
    q.post();
    ADD_FAILURE() << "posted";
  } catch (const ui::Abort&) {
    ADD_FAILURE() << "silent";
  } catch (const std::exception& e) {
    EXPECT_EQ(QString::fromUtf8(e.what()),
              QString::fromUtf8("Existe Expedição efetuada para este item!\rFaça o estorno para poder alterar a "
                                "\"Forma de Expedição\"!"));
  }
  q.cancel();
  test::superExec("DELETE FROM varno_ven.item_pedido_lote");
  // The customer's purchase order references and the auxiliary quantity are required when asked for.
  editor->campos().vExigeInfPedidoCompraXML = 1;
  novoItem("2003", 1, 12.3456);
  prompts.expect(QString::fromUtf8("ATENÇÃO! É obrigatório informar o Item Pedido Cliente. Por favor verifique!"));
  EXPECT_THROW(q.post(), ui::Abort);
  // With the first reference filled in, the same row gets as far as the next requirement, so each
  // message is met in turn.
  q.fieldByName("CODIGO_ITEM_PEDIDO_CLIENTE").setAsFloat(10);
  prompts.expect(QString::fromUtf8("ATENÇÃO! É obrigatório informar o Código Produto Cliente. Por favor verifique!"));
  EXPECT_THROW(q.post(), ui::Abort);
  q.fieldByName("CODIGO_PRODUTO_CLIENTE").setAsString("ABC");
  editor->campos().vExigeInfQtdeAuxiliar = 1;
  q.fieldByName("MODO_EMBARQUE").setAsString("B");
  prompts.expect(QString::fromUtf8("ATENÇÃO! É obrigatório informar a Quantidade Auxiliar. Por favor verifique!"));
  EXPECT_THROW(q.post(), ui::Abort);
  q.fieldByName("QUANTIDADE_AUXILIAR").setAsFloat(1);
  q.post();
  EXPECT_DOUBLE_EQ(db::scalar("SELECT EXPEDIDO FROM VARNO_VEN.ITEM_PEDIDO WHERE SEQUENCIAL_PRODUTO = 53").asFloat(), 1)
      << "a manually shipped item counts as shipped";
  // An invoiced order takes no change.
  test::superExec("UPDATE varno_ven.pedido SET situacao = 'F' WHERE sequencial_pedido = 9001");
  novoItem("2002", 1, 10.1235);
  // The customer's references are still required at this point. They are filled in so that the
  // invoiced order is the only thing left to refuse the item.
  q.fieldByName("CODIGO_ITEM_PEDIDO_CLIENTE").setAsFloat(11);
  q.fieldByName("CODIGO_PRODUTO_CLIENTE").setAsString("X");
  prompts.expect(QString::fromUtf8("Alteração não permitida! O Pedido já foi faturado!"));
  EXPECT_THROW(q.post(), ui::Abort);
  q.cancel();
  test::superExec("UPDATE varno_ven.pedido SET situacao = 'P' WHERE sequencial_pedido = 9001");
  // A product of a line the agent may not sell.
  test::superExec("UPDATE varno_ven.produto SET sequencial_linha = 6 WHERE sequencial_produto = 52");
  novoItem("2002", 1, 10.1235);
  prompts.expect(QString::fromUtf8("Este produto pertence a uma linha que não está liberada para o agente.\r"
                                   "Verifique as preferências do cadastro do agente."));
  // The customer's references are empty on this row and still required, yet the product line is
  // what gets reported, so that rule runs before them.
  EXPECT_THROW(q.post(), ui::Abort);
  q.cancel();
  test::superExec("UPDATE varno_ven.produto SET sequencial_linha = 5 WHERE sequencial_produto = 52");
  prompts.verify();
}

TEST_F(ItensPedidoTest, PedidoMixRestanteECalcular) {
  ScriptedPrompts prompts;
  editor->mix = true;
  auto& q = editor->Q_Item_Pedido();
  prompts.expect(QString::fromUtf8("Operação não permitida, foi utilizado Tabela de Preço que possui Quantidade "
                                   "Negociada por Pedido (Mix de Produtos) e não foi informado a Quantidade Prevista!"));
  // The refusal comes when the row is opened, before anything can be typed: a mix order needs its
  // forecast quantity first.
  EXPECT_THROW(q.append(), ui::Abort);
  editor->pedido().fieldByName("QUANTIDADE_PREVISTA").setAsFloat(100);
  novoItem("2001", 10, 10);
  q.post();
  itens->reabreItens();
  // 10 kg of a product of 1,5 kg a unit: 6,67 units, 7 rounded, 93 still missing.
  EXPECT_NEAR(q.fieldByName("TOTAL_QUANTIDADE_ITEM").asFloat(), 6.6667, 1e-4);
  // The remainder counts whole units: 6.67 becomes 7, and 100 - 7 = 93.
  EXPECT_DOUBLE_EQ(editor->pedido().fieldByName("RESTANTE_MIX_PRODUTO").asFloat(), 93);
  // "Calcular" with quantity missing: the forecast becomes what was reached, every item its minimum price.
  test::superExec("UPDATE varno_ven.item_preco SET preco_minimo = 9 WHERE sequencial_tabela_preco = 41 AND "
                  "sequencial_produto = 51");
  prompts.expect(QString::fromUtf8("ATENÇÃO! A Quantidade Prevista Negociada não foi atingida. Deseja atualizar a "
                                   "quantidade prevista e prosseguir?\r\n(Obs: O Valor Unitário Mínimo será calculado "
                                   "com base na nova quantidade prevista)."),
                 ui::mrYes);
  // Answering yes lowers the forecast from 100 to the 7 units reached, which leaves nothing
  // missing. The item is then repriced and stored with the minimum of 9, so the order total
  // becomes 10 kg x 9 = 90.
  itens->btnCalcularClick();
  EXPECT_DOUBLE_EQ(editor->pedido().fieldByName("QUANTIDADE_PREVISTA").asFloat(), 7);
  EXPECT_DOUBLE_EQ(editor->pedido().fieldByName("RESTANTE_MIX_PRODUTO").asFloat(), 0);
  EXPECT_DOUBLE_EQ(db::scalar("SELECT VALOR_UNITARIO FROM VARNO_VEN.ITEM_PEDIDO WHERE SEQUENCIAL_PEDIDO = 9001").asFloat(), 9);
  EXPECT_DOUBLE_EQ(editor->pedido().fieldByName("VALOR_TOTAL").asFloat(), 90) << "the order total is its items' sum";
  EXPECT_EQ(editor->precosMinimos[0], "9,0000");
  test::superExec("UPDATE varno_ven.item_preco SET preco_minimo = NULL WHERE sequencial_tabela_preco = 41");
  prompts.verify();
}

// Records what the command would open instead of showing a list, so a test can check the data, the
// release found and whether a window would have opened at all.
class FakeLiberacao : public ListaLiberacaoPreco {
 public:
  // An empty id means that no release exists for the item yet. The parameter hides the member of
  // the same name, hence the explicit this.
  void abre(double empresa, const LiberacaoItem& d, std::optional<double> id) override {
    this->empresa = empresa;
    dados = d;
    existente = id;
    ++aberturas;
  }
  double empresa = 0;
  LiberacaoItem dados;
  std::optional<double> existente;
  int aberturas = 0;
};

TEST_F(ItensPedidoTest, LiberacaoDePrecoDoItem) {
  ScriptedPrompts prompts;
  auto& q = editor->Q_Item_Pedido();
  ComandosItens comandos(*itens);
  FakeLiberacao lista;
  comandos.liberacao = &lista;
  // The item list is empty, so the command has no product to release and must return without
  // opening the list.
  comandos.btnLiberarPrecoVendaClick();
  EXPECT_EQ(lista.aberturas, 0) << "no item";
  novoItem("2001", 2, 10);
  q.post();
  itens->reabreItens();
  test::superExec("DELETE FROM varno_ven.liberacao_preco WHERE codigo_empresa = 861");
  editor->pedido().fieldByName("CODIGO_ENTIDADE_CLIENTE").setAsFloat(511);
  // Stored releases were removed just before, so the list must open with the item's data and no
  // existing id.
  comandos.btnLiberarPrecoVendaClick();
  ASSERT_EQ(lista.aberturas, 1);
  EXPECT_FALSE(lista.existente);
  EXPECT_DOUBLE_EQ(lista.empresa, 861);
  EXPECT_DOUBLE_EQ(lista.dados.CODIGO_CLIENTE, 511) << "the client's entity code";
  EXPECT_EQ(lista.dados.CODIGO_PRODUTO, "2001");
  EXPECT_DOUBLE_EQ(lista.dados.PRECO_LIBERADO, 10);
  test::superExec("INSERT INTO varno_ven.liberacao_preco (id_liberacao_preco, codigo_empresa, codigo_cliente, "
                  "codigo_representante, sequencial_tabela_preco, sequencial_produto, preco_liberado, data_vencimento, "
                  "peso_minimo_liberacao) VALUES (8620, 861, 711, 811, 41, 51, 11, DATE '2026-12-01', NULL)");
  editor->pedido().fieldByName("QUANTIDADE_PREVISTA").setAsFloat(0);
  // The release is given a minimum weight of 0 to go with the forecast of 0 set on the order, so
  // that the command finds it. The stored row names client 711, while the list receives the entity
  // code 511: the two codes are not interchangeable.
  test::superExec("UPDATE varno_ven.liberacao_preco SET peso_minimo_liberacao = 0 WHERE id_liberacao_preco = 8620");
  comandos.btnLiberarPrecoVendaClick();
  EXPECT_EQ(lista.existente, 8620.0);
  // A mix order with quantity still missing releases nothing.
  editor->pedido().fieldByName("RESTANTE_MIX_PRODUTO").setAsFloat(5);
  prompts.expect(QString::fromUtf8(
      "Não é permitido lançar Liberação de Preço enquanto a quantidade restante for maior que zero"));
  comandos.btnLiberarPrecoVendaClick();
  // The counter stays at 2, so the refusal came before the list was opened.
  EXPECT_EQ(lista.aberturas, 2);
  prompts.verify();
}

TEST_F(ItensPedidoTest, AgrupamentoNotaComissaoERefaturamento) {
  ScriptedPrompts prompts;
  auto& q = editor->Q_Item_Pedido();
  // A composed commission ('O') keeps the table price on the item.
  test::superExec("INSERT INTO varno_fin.tipo_comissao (id_tipo_comissao, descricao, composicao) VALUES (86, 'Comp', 'O') "
                  "ON CONFLICT DO NOTHING;"
                  "INSERT INTO varno_fin.representante (codigo_representante, razao_social, id_tipo_comissao) "
                  "VALUES (811, 'Agente', 86) ON CONFLICT DO NOTHING;"
                  "UPDATE varno_ven.item_preco SET preco_minimo = 9 WHERE sequencial_tabela_preco = 41 AND sequencial_produto = 51");
  novoItem("2001", 2, 10);
  q.post();
  // The two prices must not be mixed up: the table price of 10 and the minimum of 9 are kept in
  // separate columns of the item.
  EXPECT_DOUBLE_EQ(db::scalar("SELECT VALOR_UNITARIO_TABELA FROM VARNO_VEN.ITEM_PEDIDO WHERE SEQUENCIAL_PEDIDO = 9001")
                       .asFloat(), 10) << "PRECO_MINIMO_TABELA, the table price";
  EXPECT_DOUBLE_EQ(db::scalar("SELECT VALOR_UNITARIO_MINIMO FROM VARNO_VEN.ITEM_PEDIDO WHERE SEQUENCIAL_PEDIDO = 9001")
                       .asFloat(), 9);
  test::superExec("UPDATE varno_ven.item_preco SET preco_minimo = NULL WHERE sequencial_tabela_preco = 41");
  itens->reabreItens();

  // An order made by the grouping program takes no change of quantity.
  test::superExec("UPDATE varno.config_varno SET utiliza_pedido_plataforma = '1';"
                  "INSERT INTO varno_ven.distribuicao_pedido (id_distribuicao_pedido, sequencial_pedido) VALUES (86, 9001)");
  q.edit();
  q.fieldByName("QUANTIDADE").setAsFloat(3);
  q.fieldByName("VALOR_TOTAL").setAsFloat(30);
  prompts.expect(QString::fromUtf8("Alteração não permitida! Este Pedido foi gerado pelo Agrupamento de Pedidos. É "
                                   "necessário Desfazer o Agrupamento para efetuar a alteração!"));
  EXPECT_THROW(q.post(), ui::Abort);
  // Drops the refused change, so that the row is clean before the configuration goes back and the
  // next item is appended.
  q.cancel();
  test::superExec("UPDATE varno.config_varno SET utiliza_pedido_plataforma = '0';"
                  "DELETE FROM varno_ven.distribuicao_pedido WHERE id_distribuicao_pedido = 86");

  // Country 5860 with a limit of items per invoice.
  editor->campos().v_codigo_pais_empresa = 5860;
  // The order already holds one item, so a limit of one refuses the second.
  editor->campos().v_total_itens_nota = 1;
  novoItem("2003", 1, 12.3456);
  prompts.expect(QString::fromUtf8("Este pedido excedeu o total de 1 itens! Por favor, gere um novo pedido! "));
  EXPECT_THROW(q.post(), ui::Abort);
  q.cancel();
  // Clearing the country switches this rule out of the way for the re-invoicing part below.
  editor->campos().v_codigo_pais_empresa = 0;

  // Re-invoicing ("BO"): a weight item's shipped units follow its gross weight per unit, halves to even.
  editor->origem_ = "BO";
  itens->reabreItens();
  q.edit();
  q.fieldByName("QUANTIDADE").setAsFloat(5);
  q.fieldByName("VALOR_TOTAL").setAsFloat(50);
  q.post();
  db::Query r;
  r.sql().setText("SELECT QUANTIDADE_PESO, QUANTIDADE_EXPEDIDO FROM VARNO_VEN.ITEM_PEDIDO WHERE SEQUENCIAL_PEDIDO = 9001");
  r.open();
  // The weight follows the edited quantity of 5, while the shipped units in the next check are
  // derived from it by division.
  EXPECT_DOUBLE_EQ(r.fieldByName("QUANTIDADE_PESO").asFloat(), 5);
  EXPECT_DOUBLE_EQ(r.fieldByName("QUANTIDADE_EXPEDIDO").asFloat(), 3) << "5 kg / 1,5 kg a unit = 3,33";
  prompts.verify();
}

TEST_F(ItensPedidoTest, ExclusaoQueFalhaNaoPerdeNada) {
  ScriptedPrompts prompts;
  auto& q = editor->Q_Item_Pedido();
  novoItem("2001", 5, 10);
  q.post();
  // The order is saved first so that the stored total is 50, which the last check needs in order
  // to show that the failed delete changed nothing.
  editor->Grava();
  editor->pedido().edit();
  itens->reabreItens();
  const std::string chave = std::to_string(static_cast<long long>(q.fieldByName("SEQUENCIAL_ITEM_PEDIDO").asFloat()));
  // The trigger makes the server refuse the item row itself. The export row gives the delete
  // something else to remove, so the test can tell a full rollback from a partial one.
  test::superExec("INSERT INTO varno_ven.item_pedido_exportacao (sequencial_item_pedido, quantidade) VALUES (" + chave +
                  ", 1);"
                  "CREATE OR REPLACE FUNCTION public.teste_recusa_exclusao() RETURNS trigger LANGUAGE plpgsql AS "
                  "$$ BEGIN RAISE EXCEPTION 'exclusao recusada'; END $$;"
                  "CREATE TRIGGER teste_recusa BEFORE DELETE ON varno_ven.item_pedido FOR EACH ROW "
                  "EXECUTE FUNCTION public.teste_recusa_exclusao();");
  // No transaction of the caller: the delete opens its own, and a refused row delete undoes all of it.
  EXPECT_ANY_THROW(q.remove());
  // Has to go straight after the attempt: left in place, it would also refuse the item cleanup
  // that SetUp does for the next test.
  test::superExec("DROP TRIGGER teste_recusa ON varno_ven.item_pedido");
  EXPECT_FALSE(conexao->inTransaction());
  // The total in memory must not move either. If it were lowered before the row was really
  // deleted, the editor would show 0 for an order that still holds its item.
  EXPECT_DOUBLE_EQ(totalPedido(), 50);
  // The export row is still there, so whatever the delete had done to it was undone together with
  // the refused item.
  EXPECT_EQ(db::scalar("SELECT COUNT(*) FROM VARNO_VEN.ITEM_PEDIDO_EXPORTACAO").asFloat(), 1);
  EXPECT_EQ(db::scalar("SELECT COUNT(*) FROM VARNO_VEN.ITEM_PEDIDO WHERE SEQUENCIAL_PEDIDO = 9001").asFloat(), 1);
  EXPECT_DOUBLE_EQ(db::scalar("SELECT VALOR_TOTAL FROM VARNO_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO = 9001").asFloat(), 50);
}

}  // namespace

namespace {

// Another session changed or deleted the item after this editor read it: a change or a delete
// of the item here is refused and what the other session stored stays.
TEST_F(ItensPedidoTest, OutraSessaoAlterouOuExcluiuOItem) {
  ScriptedPrompts prompts;
  auto& q = editor->Q_Item_Pedido();
  novoItem("2001", 5, 10);
  q.post();
  itens->reabreItens();
  const std::string chave = std::to_string(q.fieldByName("SEQUENCIAL_ITEM_PEDIDO").asInteger());
  // Both helpers query the database, because the dataset still holds the values it read before the
  // other session's change.
  const auto quantidade = [&] {
    return db::scalar("SELECT QUANTIDADE FROM VARNO_VEN.ITEM_PEDIDO WHERE SEQUENCIAL_ITEM_PEDIDO = " + chave).asFloat();
  };
  const auto gravado = [] {
    return db::scalar("SELECT VALOR_TOTAL FROM VARNO_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO = 9001").asFloat();
  };

  // change against change
  test::superExec("UPDATE varno_ven.item_pedido SET quantidade = 7 WHERE sequencial_item_pedido = " + chave);
  q.edit();
  q.fieldByName("QUANTIDADE").setAsFloat(3);
  q.fieldByName("VALOR_TOTAL").setAsFloat(30);
  // The dataset read a quantity of 5 but the row now holds 7. Saving anyway would silently replace
  // the other session's 7 with 3.
  EXPECT_THROW(q.post(), db::ConflictError);
  q.cancel();
  EXPECT_EQ(quantidade(), 7);
  // The stored total is 7 x 10 = 70 although the other session updated the item row alone, so it
  // follows the items in the table and not this editor's memory.
  EXPECT_EQ(gravado(), 70);
  EXPECT_FALSE(conexao->inTransaction());

  // delete against change
  EXPECT_THROW(q.remove(), db::ConflictError);
  EXPECT_EQ(quantidade(), 7);
  EXPECT_EQ(gravado(), 70);
  EXPECT_FALSE(conexao->inTransaction());

  // read again, the change goes through
  itens->reabreItens();
  q.edit();
  q.fieldByName("QUANTIDADE").setAsFloat(3);
  q.fieldByName("VALOR_TOTAL").setAsFloat(30);
  q.post();
  EXPECT_EQ(quantidade(), 3);
  EXPECT_EQ(gravado(), 30);
  EXPECT_DOUBLE_EQ(totalPedido(), 30);
  // this session's own saves are no conflict for its next one
  q.edit();
  q.fieldByName("QUANTIDADE").setAsFloat(2);
  q.fieldByName("VALOR_TOTAL").setAsFloat(20);
  q.post();
  EXPECT_EQ(quantidade(), 2);
  EXPECT_EQ(gravado(), 20);

  // change against delete
  test::superExec("DELETE FROM varno_ven.item_pedido WHERE sequencial_item_pedido = " + chave);
  q.edit();
  q.fieldByName("QUANTIDADE").setAsFloat(4);
  q.fieldByName("VALOR_TOTAL").setAsFloat(40);
  // Catches the error to check its text as well: a deleted row must be reported as deleted and not
  // as changed, although both cases raise the same type.
  try {
    q.post();
    ADD_FAILURE() << "an item another session deleted was saved";
  } catch (const db::ConflictError& e) {
    EXPECT_EQ(std::string(e.what()), db::kMsgRegistroExcluido);
  }
  q.cancel();
  EXPECT_EQ(db::scalar("SELECT COUNT(*) FROM VARNO_VEN.ITEM_PEDIDO WHERE SEQUENCIAL_PEDIDO = 9001").asFloat(), 0);
  EXPECT_EQ(gravado(), 0);
  prompts.verify();
}

// Another session is saving an item of the same order: this save waits for it, then checks the
// order's limit against the total that includes the other item, and stores the sum of both.
TEST_F(ItensPedidoTest, DuasSessoesIncluindoItensNoMesmoPedido) {
  ScriptedPrompts prompts;
  auto& q = editor->Q_Item_Pedido();
  // A separate libpq connection plays the other session, since it has to keep its own transaction
  // open while this one tries to save.
  PGconn* outra = PQconnectdb(test::superConninfo(test::databaseName()).c_str());
  ASSERT_EQ(PQstatus(outra), CONNECTION_OK) << PQerrorMessage(outra);
  // Reports a failed statement and carries on, so the result is cleared in both cases.
  const auto exec = [outra](const std::string& sql) {
    PGresult* r = PQexec(outra, sql.c_str());
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK;
    if (!ok) ADD_FAILURE() << sql << ": " << PQresultErrorMessage(r);
    PQclear(r);
  };
  const auto gravado = [] {
    return db::scalar("SELECT VALOR_TOTAL FROM VARNO_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO = 9001").asFloat();
  };
  // The other session's item of 60,00, not committed yet.
  exec("BEGIN");
  exec(test::itensComoTela("(90019, 9001, '2001', 6, 10, 'P')"));
  // Commits after 400 ms from another thread, because the main thread is blocked inside the post
  // by then. Until the join, this thread is the one using the connection, as a libpq connection
  // must not be used by two threads at once.
  std::thread fim([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    exec("COMMIT");
  });
  // The new item's 50 alone would fit within 100. The refusal is right only if the other session's
  // 60 is counted too: 60 + 50 = 110.
  editor->limitePedido = 100;
  novoItem("2001", 5, 10);
  prompts.expect(QStringLiteral("Valor do Pedido Ultrapassou o limite por Pedido do Cliente !"));
  const auto inicio = std::chrono::steady_clock::now();
  EXPECT_THROW(q.post(), ui::Abort);
  const auto espera = std::chrono::steady_clock::now() - inicio;
  // The thread must end before its connection is closed, and before the function returns, because
  // it uses local variables by reference.
  fim.join();
  PQfinish(outra);
  prompts.verify();
  // The bound is 300 ms and not 400 because the thread starts counting before the clock does; the
  // margin absorbs that difference.
  EXPECT_GE(espera, std::chrono::milliseconds(300)) << "the save did not wait for the other session's item";
  EXPECT_FALSE(conexao->inTransaction());
  EXPECT_EQ(gravado(), 60);
  // a limit that takes both: the order holds both items
  editor->limitePedido = 110;
  q.post();
  EXPECT_EQ(gravado(), 110);
  EXPECT_DOUBLE_EQ(totalPedido(), 110);
  EXPECT_EQ(db::scalar("SELECT COUNT(*) FROM VARNO_VEN.ITEM_PEDIDO WHERE SEQUENCIAL_PEDIDO = 9001").asFloat(), 2);
}

// The item screen's value and the server's value of the same item agree on every case, half
// cents and discounts included: the grid, the header, the list, the printout and the manifest
// read the server's, the screen shows its own.
TEST(ValorItemTelaEServidor, AgreeOnEveryHalfCent) {
  // Not used by name, but it keeps the connection open for the query below.
  auto conexao = itens_teste::conecta();
  // Holds the same input twice: as the structure the screen's function takes and as the argument
  // list for the server's function. The two must describe the same item, or a difference would
  // mean nothing.
  struct Caso {
    EntradaValorItem e;
    std::string sql;
  };
  std::vector<Caso> casos;
  // Fifteen significant digits write 2.005 as "2.005", so the server gets the decimal meant and
  // not the tail of its binary form.
  const auto num = [](double v) { return QString::number(v, 'g', 15).toStdString(); };
  // The lists multiply to 7 x 8 x 4 x 2 x 2 x 2 = 1792 cases. Some land exactly on half a cent,
  // such as 0.5 x 20.25 = 10.125, where two ways of rounding would part.
  for (double quantidade : {0.5, 1.0, 3.0, 0.333, 2.005, 12.345, 0.125})
    for (double preco : {20.25, 10.01, 0.015, 33.33, 10.125, 1.005, 7.777, 24.1})
      for (double desconto : {0.0, 10.0, 12.5, 33.333})
        for (const char* tipo : {"U", "P"})
          for (bool kg : {true, false})
            for (double expedido : {0.0, 1.0}) {
              EntradaValorItem e;
              e.expedido = expedido;
              e.tipoUnidade = QString::fromLatin1(tipo);
              e.quantidade = quantidade;
              e.valorUnitario = preco;
              e.desconto = desconto;
              e.kg = kg;
              e.pesoMedio = 1.333;
              // Shipped cases get a weight and a unit count that differ from the ordered quantity,
              // so a side that used the wrong one would give another value.
              e.quantidadePeso = expedido == 1 ? quantidade * 1.25 : 0;
              e.quantidadeExpedido = expedido == 1 ? 2 : 0;
              const std::string sql = "(" + num(e.expedido) + ", '" + tipo + "', " + num(e.quantidadePeso) + ", " +
                                      num(preco) + ", " + num(e.quantidadeExpedido) + ", " + num(quantidade) +
                                      ", NULL, " + (kg ? "'KG'" : "NULL") + ", " + (kg ? "'KG'" : "'CX'") +
                                      ", 1.333, 1058, 0, 2, 2, " + num(desconto) + ")";
              casos.push_back({e, sql});
            }
  std::string valores;
  // Puts the case number in front of the arguments: dropping the first character removes the
  // opening bracket, which is written again before the number.
  for (size_t i = 0; i < casos.size(); ++i)
    valores += (i ? ", " : "") + std::string("(") + std::to_string(i) + ", " + casos[i].sql.substr(1);
  db::Query q;
  std::string args;
  // One letter for each of the fifteen arguments, in order; n is left out because it names the
  // case number. The casts give each column a definite type, which the NULL entries do not have by
  // themselves; b, h and i are the text ones.
  for (const char* c : {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m", "o", "p"}) {
    const bool texto = std::string("bhi").find(c) != std::string::npos;
    args += std::string(args.empty() ? "" : ", ") + "CAST(" + c + (texto ? " AS VARCHAR(10))" : " AS DOUBLE PRECISION)");
  }
  q.sql().setText("SELECT n, CAST(varno_ven_pkg_item_pedido.calcular_valor_total(" + args +
                  ") AS VARCHAR(40)) v FROM (VALUES " + valores +
                  ") x (n, a, b, c, d, e, f, g, h, i, j, k, l, m, o, p) ORDER BY n");
  q.open();
  ASSERT_EQ(q.recordCount(), static_cast<int>(casos.size()));
  int diferentes = 0;
  for (; !q.eof(); q.next()) {
    // The number returned with each row is the index into the list, so the comparison does not
    // rely on the row position.
    const Caso& c = casos[static_cast<size_t>(q.fieldByName("N").asInteger())];
    const std::string servidor = q.fieldByName("V").asString();
    const std::string tela = QString::number(ValorItem(c.e), 'f', 2).toStdString();
    // Both values are written with two decimals before they are compared. The counter goes up just
    // when they differ, and the first ten differences are printed, so a broad failure stays
    // readable while the final check still reports the full count.
    if (tela != QString::number(std::stod(servidor), 'f', 2).toStdString() && ++diferentes <= 10)
      ADD_FAILURE() << c.sql << ": screen " << tela << ", server " << servidor;
  }
  EXPECT_EQ(diferentes, 0);
}

}  // namespace
