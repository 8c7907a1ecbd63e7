// Store-chain distribution, the chooser's writes, cuts and the cut lists' discard and recovery
// over the real database: order 9101 of chain head 500 (CNPJ 11), stores 501..506 of the chain.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>
#include <libpq-fe.h>

#include <chrono>
#include <thread>

#include "Fixture.h"
#include "orderitems/CortesItem.h"
#include "orderitems/CortesItem_Sql.h"
#include "orderitems/DistribuicaoRede.h"
#include "platform/db/DbError.h"
#include "platform/ui/Abort.h"
#include "platform/ui/testing/ScriptedPrompts.h"

using namespace varno;
using namespace varno::orderitems;
using uitest::ScriptedPrompts;

namespace {

// Converted once from UTF-8 so that the cell check's result and the text of the scripted prompt
// are compared with the very same string.
const QString TotalExcedido = QString::fromUtf8(MsgTotalDistribuido);

// Fixture for the tests over the real database. Test data goes in through superExec, outside the
// code under test, and results are read back from the tables with campo and slot, so an assertion
// sees what was stored and not what a dataset still holds in its buffer. Customers and orders stay
// for the whole run; items, distribution rows, lots and stock start empty in each test, which lets
// the tests reuse the same item numbers.
class DistribuicaoCorteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    itens_teste::semeia();
    // gtest builds a new fixture object for each test, so only a static survives between them.
    // Without it the customers and orders, which the cleanup below leaves in place, would be
    // inserted again by the second test.
    static bool feito = false;
    if (!feito) {
      feito = true;
      // Stores 501 to 504 are tied to the head by cgc_matriz '11', the cgc of 500; customer 599
      // points at another head. Both orders belong to 500, so a list by customer reaches both
      // while a list by order reaches one. Only 9101 has distribuicao_rede set.
      test::superExec(R"(
        INSERT INTO varno_fin.cliente (codigo_cliente, razao_social, nome_fantazia, cgc, cgc_matriz) VALUES
          (500, 'Rede Matriz', 'Matriz', '11', NULL), (501, 'Loja A', 'Loja Alfa Centro Norte', '12', '11'),
          (502, 'Loja B', 'Beta', '13', '11'), (503, 'Loja C', 'Gama', '14', '11'), (504, 'Loja D', 'Delta', '15', '11'),
          (599, 'Outra', 'Outra', '99', '98');
        INSERT INTO varno_ven.pedido (sequencial_pedido, codigo_empresa, data_emissao, codigo_cliente, numero_pedido,
                                      distribuicao_rede, situacao)
          VALUES (9101, 861, DATE '2026-12-01', 500, '9101', 1, 'A'), (9102, 861, DATE '2026-12-01', 500, '9102', 0, 'A');
      )");
    }
    // Rows that refer to items go before the items. The distribution, lot and stock tables are
    // emptied completely, which is why later tests may count or read them without a WHERE.
    test::superExec("DELETE FROM varno_ven.pedido_distribuicao_rede; DELETE FROM varno_ven.item_pedido_lote;"
                    "DELETE FROM varno_mat.saldo_disponivel;"
                    "DELETE FROM varno_ven.item_pedido WHERE sequencial_pedido IN (9101, 9102);"
                    "DELETE FROM varno_fin.historico_bloqueio_cliente WHERE codigo_cliente BETWEEN 500 AND 599;");
    conexao = itens_teste::conecta();
  }
  void TearDown() override { conexao.reset(); }

  // An item: tipo 'U' units or 'P' kilograms.
  void item(int seq, int pedido, int produto, double quantidade, const char* tipo = "U", double pesoMedio = 1.5) {
    // The quantity is written to both quantidade and quantidade_original, so an item starts uncut
    // with its full original as the ceiling. The cut and recovery columns stay out of the insert,
    // and the price of 10 is the one behind the values expected later. std::to_string writes six
    // decimals, enough for the thousandths used here.
    test::superExec("INSERT INTO varno_ven.item_pedido (sequencial_item_pedido, sequencial_pedido, "
                    "sequencial_produto, quantidade, quantidade_original, tipo_unidade_medida, peso_medio_estoque, "
                    "valor_unitario, expedido, modo_embarque) VALUES (" +
                    std::to_string(seq) + "," + std::to_string(pedido) + "," + std::to_string(produto) + "," +
                    std::to_string(quantidade) + "," +
                    std::to_string(quantidade) + ",'" + tipo + "'," + std::to_string(pesoMedio) + ", 10, 0, 'L')");
  }
  // A column name cannot be a bound parameter, so it is joined into the text; pass only literals.
  // The result stays a db::Value so that a test can tell null from 0.
  db::Value campo(int item, const char* coluna) {
    return db::scalar(std::string("SELECT ") + coluna + " FROM VARNO_VEN.ITEM_PEDIDO WHERE SEQUENCIAL_ITEM_PEDIDO = :S",
                      {{"S", item}});
  }
  // Looks the row up by item alone, so it counts on one distribution row per item.
  db::Value slot(int item, const char* coluna) {
    return db::scalar(std::string("SELECT ") + coluna +
                          " FROM VARNO_VEN.PEDIDO_DISTRIBUICAO_REDE WHERE SEQUENCIAL_ITEM_PEDIDO = :S",
                      {{"S", item}});
  }
  // Expected to be 0 after a cut or a recovery, whether it went through or failed: the operation
  // must not leave the mode switched on behind it.
  double modoReplicacao() { return db::scalar("SELECT VARNO.PKG_RPL.REPLICATION_MODE FROM DUAL").asFloat(); }
  std::unique_ptr<db::Connection> conexao;
};

// The order row as the editor holds it.
struct Pedido {
  // Tests declare the Pedido before the DistribuicaoRede built on this query, so the query is
  // destroyed after it.
  db::Query q;
  explicit Pedido(double chave) {
    q.sql().setText("SELECT P.* FROM VARNO_VEN.PEDIDO P WHERE P.SEQUENCIAL_PEDIDO = :S");
    q.paramByName("S").setValue(chave);
    q.open();
  }
};

TEST(DistribuicaoRegras, SlotsSaoInteirosDe1a50ETotaisEmMilesimos) {
  EXPECT_EQ(ColunaSlot("QUANTIDADE_", 1), "QUANTIDADE_1");
  EXPECT_EQ(ColunaSlot("CODIGO_CLIENTE_", 50), "CODIGO_CLIENTE_50");
  // Both ends are checked: 1 and 50 are valid slots, while 0 and 51 must throw instead of giving
  // the name of a column outside the range.
  EXPECT_THROW(ColunaSlot("QUANTIDADE_", 0), db::DbError);
  EXPECT_THROW(ColunaSlot("QUANTIDADE_", 51), db::DbError);
  // In binary floating point 1.1 + 0.1 is slightly more than 1.2, so a plain comparison would
  // refuse a correct total. Counted in thousandths it is 1200 against 1200 and passes, while 1.1 +
  // 0.101 is 1201 and is refused. An item of quantity 0 takes a total of 0 but not 0.001.
  struct Caso {
    double total, quantidade;
    bool recusa;
  } casos[] = {{1.1 + 0.1, 1.2, false}, {1.1 + 0.101, 1.2, true}, {1.2, 1.2, false}, {0, 0, false}, {0.001, 0, true}};
  for (const auto& c : casos)
    EXPECT_EQ(VerificaTotalDistribuido(c.total, c.quantidade).has_value(), c.recusa) << c.total << " " << c.quantidade;
}

TEST_F(DistribuicaoCorteTest, CelulaELinhaNaoPassamDaQuantidadeDoItem) {
  item(91011, 9101, 51, 1.2);
  // The second argument is the number of stores the order has after the write, not the length of
  // the list. Each entry gives the store, whether it is ticked now and whether it was before, so
  // {501, true, false} is a newly ticked store.
  gravaLojasSelecionadas(9101, 1, {{501, true, false}});
  Pedido p(9101);
  db::Query q;
  DistribuicaoRede d(q, p.q);
  // Also makes the missing row of the item and leaves q open on it, which is why the test can edit
  // straight away.
  const auto lojas = d.montaGridDistribuicaoRede(nullptr);
  ASSERT_EQ(lojas.size(), 1u);
  EXPECT_EQ(lojas[0].slot, 1);
  // The name comes from nome_fantazia, not from razao_social, which is just 'Loja A'.
  EXPECT_EQ(lojas[0].titulo, QString("501") + QChar(13) + "Loja Alfa C");  // 11 letters of the name
  q.edit();
  q.fieldByName("QUANTIDADE_1").setAsFloat(1.1);
  // The typed text uses a decimal comma and is checked together with the other slots of the row:
  // 1.1 in slot 1 plus 0.1 is exactly 1.2, while 0.101 makes 1.201.
  EXPECT_FALSE(d.validaQuantidade(2, "0,1"));
  EXPECT_EQ(d.validaQuantidade(2, "0,101"), TotalExcedido);
  EXPECT_FALSE(d.validaQuantidade(1, ""));  // an empty cell counts 0
  // The typed value replaces what slot 1 holds. Added to the existing 1.1 it would give 2.3 and be
  // refused.
  EXPECT_FALSE(d.validaQuantidade(1, "1,2"));
  // 1.1 + 0.101 reaches the post: refused with the message, the row stays in edit, nothing written.
  q.fieldByName("QUANTIDADE_2").setAsFloat(0.101);
  {
    ScriptedPrompts prompts;
    prompts.expect(TotalExcedido, ui::mrOk, ui::MsgKind::Error);
    // The 0.101 was put in the field without calling validaQuantidade, so this refusal comes from
    // the post itself: the total rule holds even when the cell check is bypassed.
    EXPECT_THROW(q.post(), ui::Abort);
    prompts.verify();
  }
  EXPECT_EQ(q.state(), db::DatasetState::Edit);
  EXPECT_TRUE(slot(91011, "QUANTIDADE_1").isNull());
  // 1.1 + 0.1 is accepted and written at once.
  q.fieldByName("QUANTIDADE_2").setAsFloat(0.1);
  // Leaving the grid posts the pending edit: the state goes from Edit to Browse with no call to
  // post here.
  d.cxGridDistribuicaoRedeExit();
  EXPECT_EQ(q.state(), db::DatasetState::Browse);
  EXPECT_DOUBLE_EQ(slot(91011, "QUANTIDADE_1").asFloat(), 1.1);
  EXPECT_DOUBLE_EQ(slot(91011, "QUANTIDADE_2").asFloat(), 0.1);
  EXPECT_DOUBLE_EQ(q.fieldByName("TOTAL_DISTRIBUIDO").asFloat(), 1.2);
  // A hidden slot's quantity still counts.
  test::superExec("UPDATE varno_ven.pedido_distribuicao_rede SET quantidade_2 = NULL, quantidade_40 = 0.5");
  // The update above went past the dataset, so the rows must be read again before the totals can
  // see slot 40.
  d.abre();
  // The given value stands in for slot 1: 0.6 plus the 0.5 in slot 40 is 1.1. Slot 40 has no store
  // and so no grid column, but it leaves only 0.7 of the 1.2 for slot 1.
  EXPECT_DOUBLE_EQ(calculaTotalDistribuido(q, db::Value("0,6"), 1), 1.1);
  EXPECT_EQ(d.validaQuantidade(1, "0,701"), TotalExcedido);
  EXPECT_FALSE(d.validaQuantidade(1, "0,7"));
}

TEST_F(DistribuicaoCorteTest, NovoItemRecebeAsLojasDoPedidoSemQuantidades) {
  item(91011, 9101, 51, 5);
  item(91012, 9101, 52, 5);
  test::superExec("INSERT INTO varno_ven.pedido_distribuicao_rede (id_pedido_distribuicao_rede, sequencial_item_pedido, "
                  "codigo_cliente_1, codigo_cliente_3, quantidade_1) VALUES (1, 91011, 501, 503, 2), "
                  "(2, 91012, 501, 503, 1)");
  // Added after the distribution rows, so this item has none until the grid is built.
  item(91013, 9101, 53, 5);
  Pedido p(9101);
  db::Query q;
  DistribuicaoRede d(q, p.q);
  const auto lojas = d.montaGridDistribuicaoRede(nullptr);
  ASSERT_EQ(lojas.size(), 2u);
  // Empty slots are skipped but the numbers are kept: the second store listed is slot 3, not 2. A
  // new row must take the same slots, since one grid column stands for one store over all items.
  EXPECT_EQ(lojas[0].slot, 1);
  EXPECT_EQ(lojas[1].slot, 3);
  EXPECT_EQ(q.recordCount(), 3);
  EXPECT_DOUBLE_EQ(slot(91013, "CODIGO_CLIENTE_1").asFloat(), 501);
  EXPECT_DOUBLE_EQ(slot(91013, "CODIGO_CLIENTE_3").asFloat(), 503);
  EXPECT_TRUE(slot(91013, "QUANTIDADE_1").isNull());
  EXPECT_TRUE(slot(91013, "QUANTIDADE_3").isNull());
  EXPECT_DOUBLE_EQ(slot(91011, "QUANTIDADE_1").asFloat(), 2);  // quantities never touched
}

TEST_F(DistribuicaoCorteTest, PedidoCanceladoGanhaLinhasSemLojas) {
  item(91011, 9101, 51, 5);
  test::superExec("INSERT INTO varno_ven.pedido_distribuicao_rede (id_pedido_distribuicao_rede, sequencial_item_pedido, "
                  "codigo_cliente_2) VALUES (1, 91011, 502)");
  item(91012, 9101, 52, 5);
  // The situation is taken from the argument, as the stored order is still 'A'. With "C" the
  // missing row is made, but the stores of the other items are not copied to it.
  geraRegistrosDistribuicaoRede(9101, "C");
  EXPECT_FALSE(slot(91012, "ID_PEDIDO_DISTRIBUICAO_REDE").isNull());
  EXPECT_TRUE(slot(91012, "CODIGO_CLIENTE_2").isNull());
}

TEST_F(DistribuicaoCorteTest, LojaMarcadaTomaOMenorSlotLivreEDesmarcadaLevaAsQuantidades) {
  item(91011, 9101, 51, 10);
  item(91012, 9101, 52, 10);
  test::superExec("INSERT INTO varno_ven.pedido_distribuicao_rede (id_pedido_distribuicao_rede, sequencial_item_pedido, "
                  "codigo_cliente_1, codigo_cliente_50, quantidade_1, quantidade_50) VALUES (1, 91011, 501, 502, 3, 4),"
                  "(2, 91012, 501, 502, 1, 2)");
  // Slots 1 and 50 are taken, so 503 goes to 2, the lowest free one, and not after the highest. It
  // gets the same slot on both items, and the stores that were already ticked keep their slots and
  // quantities.
  gravaLojasSelecionadas(9101, 3, {{501, true, true}, {502, true, true}, {503, true, false}});
  for (int i : {91011, 91012}) {
    EXPECT_DOUBLE_EQ(slot(i, "CODIGO_CLIENTE_1").asFloat(), 501);
    EXPECT_DOUBLE_EQ(slot(i, "CODIGO_CLIENTE_2").asFloat(), 503);
    EXPECT_DOUBLE_EQ(slot(i, "CODIGO_CLIENTE_50").asFloat(), 502);
    EXPECT_TRUE(slot(i, "QUANTIDADE_2").isNull());
  }
  EXPECT_DOUBLE_EQ(slot(91011, "QUANTIDADE_1").asFloat(), 3);
  EXPECT_DOUBLE_EQ(slot(91011, "QUANTIDADE_50").asFloat(), 4);
  Pedido p(9101);
  db::Query q;
  DistribuicaoRede d(q, p.q);
  EXPECT_EQ(d.montaGridDistribuicaoRede(nullptr).size(), 3u);

  // Unticking A frees slot 1 with its quantities; the next new store takes it.
  gravaLojasSelecionadas(9101, 2, {{501, false, true}});
  EXPECT_TRUE(slot(91011, "CODIGO_CLIENTE_1").isNull());
  EXPECT_TRUE(slot(91011, "QUANTIDADE_1").isNull());
  gravaLojasSelecionadas(9101, 3, {{504, true, false}});
  EXPECT_DOUBLE_EQ(slot(91012, "CODIGO_CLIENTE_1").asFloat(), 504);

  // A failure half-way leaves the distribution as it was.
  EXPECT_THROW(gravaLojasSelecionadas(9101, 3, {{503, false, true}, {1e13, true, false}}), db::DbError);
  // Had the unticking of 503 been kept on its own, slot 2 would be empty here. The whole selection
  // is written or none of it.
  EXPECT_DOUBLE_EQ(slot(91011, "CODIGO_CLIENTE_2").asFloat(), 503);

  // No store left: the order's rows go, quantities included.
  gravaLojasSelecionadas(9101, 0, {});
  EXPECT_EQ(db::scalar("SELECT COUNT(1) FROM VARNO_VEN.PEDIDO_DISTRIBUICAO_REDE").asFloat(), 0);
}

TEST_F(DistribuicaoCorteTest, CorteDeItemEmUnidades) {
  item(91011, 9101, 51, 10);
  // Checked against an item holding 10 of an original 10 with nothing cut. The last case sets two
  // limits: cutting the full 10 is allowed, and a justification of one space counts as filled in.
  // Its empty tipo and foco are not compared.
  struct Caso {
    double cortar;
    const char* justificativa;
    const char* recusa;  // nullptr: accepted
    ui::MsgKind tipo;
    CampoCorte foco;
  } casos[] = {{0, "x", "A quantidade à cortar deve ser maior que zero!", ui::MsgKind::Information, CampoCorte::Nenhum},
               {4, "", "A Justificativa deve ser preenchida!", ui::MsgKind::Information, CampoCorte::Justificativa},
               {11, "x",
                "Operação não permitida! A Quantidade de Corte não pode ser maior que a Quantidade Original "
                "do item do pedido!",
                ui::MsgKind::Warning, CampoCorte::Nenhum},
               {10, " ", nullptr, {}, {}}};
  for (const auto& c : casos) {
    const auto r = VerificaCorte(c.cortar, QString::fromUtf8(c.justificativa), 10, 10, 0);
    // Acceptance is an empty optional, turned into an empty string here so that one comparison
    // serves both outcomes. The loop then moves on before reading the refusal's other fields.
    EXPECT_EQ(r ? r->mensagem : QString(), c.recusa ? QString::fromUtf8(c.recusa) : QString()) << c.cortar;
    if (!r) continue;
    EXPECT_EQ(r->tipo, c.tipo) << c.cortar;
    EXPECT_EQ(r->foco, c.foco) << c.cortar;
  }

  // Moves 4 from the quantity to the cut: 10 becomes 6 and 4. The item is not marked as shipped
  // while some quantity is left.
  CortaItem(91011, 4, "Falta de estoque");
  EXPECT_DOUBLE_EQ(campo(91011, "QUANTIDADE").asFloat(), 6);
  EXPECT_DOUBLE_EQ(campo(91011, "QUANTIDADE_CORTE").asFloat(), 4);
  EXPECT_EQ(campo(91011, "USUARIO_CORTE").asString(), "VENDEDOR");
  EXPECT_EQ(campo(91011, "JUSTIFICATIVA_CORTE").asString(), "Falta de estoque");
  EXPECT_DOUBLE_EQ(campo(91011, "EXPEDIDO").asFloat(), 0);
  EXPECT_FALSE(campo(91011, "DATA_CORTE").isNull());
  EXPECT_EQ(modoReplicacao(), 0);
  // The last three arguments are the current quantity, the original and what was already cut. Here
  // 7 is over the 6 still held, and with the 4 already cut it would make 11 of an original 10.
  EXPECT_TRUE(VerificaCorte(7, "x", 6, 10, 4).has_value());
  EXPECT_THROW(CortaItem(91011, 7, "x"), db::DbError);  // the stored row is checked again
  // What was recovered stays recorded by a new cut.
  test::superExec("UPDATE varno_ven.item_pedido SET quantidade_resgatada = 1 WHERE sequencial_item_pedido = 91011");
  // Cuts add up: 4 + 6 gives 10. With the quantity at 0 nothing is left to ship, so EXPEDIDO turns
  // to 1.
  CortaItem(91011, 6, "Resto");
  EXPECT_DOUBLE_EQ(campo(91011, "QUANTIDADE").asFloat(), 0);
  EXPECT_DOUBLE_EQ(campo(91011, "QUANTIDADE_CORTE").asFloat(), 10);
  EXPECT_DOUBLE_EQ(campo(91011, "EXPEDIDO").asFloat(), 1);
  EXPECT_DOUBLE_EQ(campo(91011, "QUANTIDADE_RESGATADA").asFloat(), 1);
  // A cut never passes what the item holds now.
  item(91012, 9101, 52, 10);
  test::superExec("UPDATE varno_ven.item_pedido SET quantidade = 3 WHERE sequencial_item_pedido = 91012");
  // Against the original alone, 4 of 10 would pass; it is refused because only 3 are held. Cutting
  // exactly those 3 is allowed.
  EXPECT_TRUE(VerificaCorte(4, "x", 3, 10, 0).has_value());
  EXPECT_FALSE(VerificaCorte(3, "x", 3, 10, 0).has_value());
}

TEST_F(DistribuicaoCorteTest, CorteQueFalhaDeixaOItemEOModoDesligado) {
  item(91011, 9101, 51, 10);
  EXPECT_THROW(CortaItem(91011, 4, QString(101, QChar('x'))), db::DbError);  // the cut columns refuse it
  // The reduced quantity and the record of the cut must stand or fall together; otherwise 4 units
  // would leave the item with no trace of why.
  EXPECT_DOUBLE_EQ(campo(91011, "QUANTIDADE").asFloat(), 10);
  EXPECT_TRUE(campo(91011, "QUANTIDADE_CORTE").isNull());
  // The mode must return to 0 on the error path too, not just after a successful cut.
  EXPECT_EQ(modoReplicacao(), 0);
}

TEST_F(DistribuicaoCorteTest, ItemEmExpedicaoNaoECortado) {
  item(91011, 9101, 51, 10);
  EXPECT_TRUE(validaCorteProduto(91011));
  // One lot row for the item is enough to count as being in shipment; the same check passed just
  // before it existed.
  test::superExec("INSERT INTO varno_ven.item_pedido_lote (id_item_pedido_lote, sequencial_item_pedido) VALUES (1, 91011)");
  ScriptedPrompts prompts;
  prompts.expect(QString::fromUtf8("ATENÇÃO: O produto 2001 - Costela encontra-se em expedição! Não será possível "
                                   "realizar o corte de produtos."),
                 ui::mrOk, ui::MsgKind::Information);
  EXPECT_FALSE(validaCorteProduto(91011));
  prompts.verify();
  // Decimals allowed for the quantity to cut: weights go down to the gram, units are whole. Both
  // "P", the item's own type, and "KG" count as weight.
  EXPECT_EQ(CasasCorte("P"), 3);
  EXPECT_EQ(CasasCorte("KG"), 3);
  EXPECT_EQ(CasasCorte("U"), 0);
}

// The pending list of the customer (0: any) or of one order.
void pendentes(db::Query& q, double cliente, int lista, double pedido) {
  // Sets every parameter but leaves the query closed, so the caller opens it. With lista 1 the
  // list is limited to the given order; with 0 the order does not filter.
  q.sql().setText(sql::CortesPendentes);
  q.paramByName("CODIGO_CLIENTE").setValue(cliente);
  q.paramByName("LISTA_PEDIDOS").setValue(lista);
  q.paramByName("SEQUENCIAL_PEDIDO").setValue(pedido);
}

TEST_F(DistribuicaoCorteTest, ListaDePendentesEmUnidadesEQuilos) {
  item(91011, 9101, 51, 30, "P", 10);
  item(91012, 9101, 52, 30, "P", 10);
  item(91013, 9102, 53, 30, "P", 0);  // no average weight: the list still opens
  test::superExec("UPDATE varno_ven.item_pedido SET quantidade_corte = 20.1 WHERE sequencial_item_pedido = 91011;"
                  "UPDATE varno_ven.item_pedido SET quantidade_corte = 20.005 WHERE sequencial_item_pedido = 91012;"
                  "UPDATE varno_ven.item_pedido SET quantidade_corte = 5 WHERE sequencial_item_pedido = 91013;"
                  "INSERT INTO varno_mat.saldo_disponivel (codigo_empresa, sequencial_produto, codigo_material, "
                  "qtde_disponivel_producao, peso_disponivel_producao) VALUES (861, 51, '1', 7, 70)");
  db::Query q;
  q.sql().setText(sql::CortesPendentes);
  q.paramByName("CODIGO_CLIENTE").setValue(500);
  q.paramByName("LISTA_PEDIDOS").setValue(0);
  q.paramByName("SEQUENCIAL_PEDIDO").setValue(9101);
  q.open();
  // Three rows although 9101 is passed: with LISTA_PEDIDOS at 0 the item of order 9102 is listed
  // as well.
  ASSERT_EQ(q.recordCount(), 3);
  // Kilograms become units through the average weight: 20.1 / 10 is 2.01, shown as 3, since a
  // started unit counts as a whole one.
  EXPECT_DOUBLE_EQ(q.fieldByName("QTDE_CORTE").asFloat(), 3);
  EXPECT_DOUBLE_EQ(q.fieldByName("PESO_CORTE").asFloat(), 20.1);
  EXPECT_DOUBLE_EQ(q.fieldByName("DISPONIVEL_CAIXA").asFloat(), 7);
  EXPECT_DOUBLE_EQ(q.fieldByName("DISPONIVEL_PESO").asFloat(), 70);
  EXPECT_EQ(q.fieldByName("CODIGO_UNIDADE_MEDIDO").asString(), "KG");
  EXPECT_DOUBLE_EQ(q.fieldByName("VALOR_TOTAL_ITEM").asFloat(), 201);  // product in KG: kilograms x price
  q.next();
  // 20.005 / 10 is 2.0005, yet it shows 2 and not 3: an excess this small does not start another
  // unit.
  EXPECT_DOUBLE_EQ(q.fieldByName("QTDE_CORTE").asFloat(), 2);
  // Product 52 has no stock row. Its cut must still be listed, with 0 available.
  EXPECT_DOUBLE_EQ(q.fieldByName("DISPONIVEL_CAIXA").asFloat(), 0);
  q.next();
  // With an average weight of 0 there is nothing to divide by, so the units read 0 and the query
  // does not fail.
  EXPECT_DOUBLE_EQ(q.fieldByName("QTDE_CORTE").asFloat(), 0);
  q.close();
  q.paramByName("LISTA_PEDIDOS").setValue(1);  // "Meu Pedido"
  q.open();
  EXPECT_EQ(q.recordCount(), 2);
}

TEST_F(DistribuicaoCorteTest, RecuperacaoEDescarte) {
  item(91011, 9101, 51, 10);
  CortaItem(91011, 4, "Falta");
  test::superExec("INSERT INTO varno_mat.saldo_disponivel (codigo_empresa, sequencial_produto, codigo_material, "
                  "qtde_disponivel_producao, peso_disponivel_producao) VALUES (861, 51, '1', 10, 15)");
  // Each entry gives the item, the available units, the available weight and the value. Both count
  // as marked, but the second has 0 units and is left out despite its 5 kg, and its value of 9 is
  // not added to the 40.
  const auto sel = SelecionaRecuperacao({{91011, 10, 15, 40}, {1, 0, 5, 9}});
  EXPECT_EQ(sel.marcados, 2);
  ASSERT_EQ(sel.comEstoque.size(), 1u);
  EXPECT_DOUBLE_EQ(sel.valorPendente, 40);
  // The result is the number of cuts recovered, not of units. The cut belongs to this same order,
  // so its 4 units go back to the item: 6 + 4 = 10.
  EXPECT_EQ(RecuperaCortes(9101, sel.comEstoque), 1);
  EXPECT_DOUBLE_EQ(campo(91011, "QUANTIDADE").asFloat(), 10);
  EXPECT_DOUBLE_EQ(campo(91011, "QUANTIDADE_RESGATADA").asFloat(), 4);
  // The 4 units (6 kg at 1.5 kg a unit) are off the stock.
  EXPECT_EQ(db::scalar("SELECT QTDE_DISPONIVEL_PRODUCAO || '/' || PESO_DISPONIVEL_PRODUCAO FROM "
                       "VARNO_MAT.SALDO_DISPONIVEL WHERE SEQUENCIAL_PRODUTO = 51").asString(),
            "6/9");
  EXPECT_EQ(modoReplicacao(), 0);
  db::Query q;
  pendentes(q, 500, 1, 9101);
  q.open();
  EXPECT_TRUE(q.isEmpty());
  // Recovering it again hands out nothing more.
  EXPECT_EQ(RecuperaCortes(9101, {91011}), 0);
  // Stock of 6 was still there, so the 0 above comes from nothing being pending. Recovering again
  // would have made this 14.
  EXPECT_DOUBLE_EQ(campo(91011, "QUANTIDADE").asFloat(), 10);

  // A cut of another order of the customer goes to a new item; stock short of the cut gives what there is.
  item(91021, 9102, 52, 10);
  CortaItem(91021, 5, "Falta");
  test::superExec("INSERT INTO varno_mat.saldo_disponivel (codigo_empresa, sequencial_produto, codigo_material, "
                  "qtde_disponivel_producao, peso_disponivel_producao) VALUES (861, 52, '1', 3, 6)");
  // The cut is 5 and the stock 3, so the new item in 9101 gets 3. The source item in 9102 records
  // those 3 as recovered and keeps 2 pending.
  EXPECT_EQ(RecuperaCortes(9101, {91021}), 1);
  EXPECT_DOUBLE_EQ(db::scalar("SELECT QUANTIDADE FROM VARNO_VEN.ITEM_PEDIDO WHERE SEQUENCIAL_PEDIDO = 9101 AND "
                              "SEQUENCIAL_PRODUTO = 52").asFloat(), 3);
  EXPECT_DOUBLE_EQ(campo(91021, "QUANTIDADE_RESGATADA").asFloat(), 3);

  // No stock: nothing recovered.
  test::superExec("DELETE FROM varno_mat.saldo_disponivel");
  // The 2 units are still pending; it is the missing stock row that stops them, and this gives a
  // count of 0 rather than an error.
  EXPECT_EQ(RecuperaCortes(9101, {91021}), 0);

  // Discarding moves the cut to the discarded list.
  DescartaCortes({91021});
  db::Query p;
  // Customer 0 and no order: the widest form of the list, so an empty result means no cut is
  // pending anywhere.
  pendentes(p, 0, 0, 0);
  p.open();
  EXPECT_TRUE(p.isEmpty());
  db::Query d;
  d.sql().setText(sql::CortesDescartados);
  d.paramByName("CODIGO_CLIENTE").setValue(500);
  d.paramByName("LISTA_PEDIDOS").setValue(0);
  d.paramByName("SEQUENCIAL_PEDIDO").setValue(9101);
  d.open();
  ASSERT_EQ(d.recordCount(), 1);
  EXPECT_EQ(d.fieldByName("USUARIO_DESCARTE").asString(), "VENDEDOR");
  EXPECT_DOUBLE_EQ(d.fieldByName("QTDE_CORTE").asFloat(), 2);  // what was still pending
}

TEST_F(DistribuicaoCorteTest, CortesDeUmProdutoNaoTomamMaisQueOEstoque) {
  item(91011, 9101, 51, 10);
  item(91021, 9102, 51, 10);
  CortaItem(91011, 4, "Falta");
  CortaItem(91021, 5, "Falta");
  test::superExec("INSERT INTO varno_mat.saldo_disponivel (codigo_empresa, sequencial_produto, codigo_material, "
                  "qtde_disponivel_producao, peso_disponivel_producao) VALUES (861, 51, '1', 6, 60)");
  // Both cuts at once: the first takes its 4 units, the second what is left.
  EXPECT_EQ(RecuperaCortes(9101, {91011, 91021}), 2);
  EXPECT_DOUBLE_EQ(campo(91011, "QUANTIDADE_RESGATADA").asFloat(), 4);
  EXPECT_DOUBLE_EQ(campo(91021, "QUANTIDADE_RESGATADA").asFloat(), 2);
  EXPECT_DOUBLE_EQ(db::scalar("SELECT QTDE_DISPONIVEL_PRODUCAO FROM VARNO_MAT.SALDO_DISPONIVEL").asFloat(), 0);
}

TEST_F(DistribuicaoCorteTest, DuasMesasRecuperandoCortesDoMesmoProdutoNaoPassamDoEstoque) {
  item(91021, 9102, 51, 10);
  CortaItem(91021, 5, "Falta");
  test::superExec("INSERT INTO varno_mat.saldo_disponivel (codigo_empresa, sequencial_produto, codigo_material, "
                  "qtde_disponivel_producao, peso_disponivel_producao) VALUES (861, 51, '1', 6, 60)");
  // Another desk is recovering another cut of the product: it holds the stock and takes 4 units.
  auto outraSessao = itens_teste::outraMesa();
  db::Connection& outra = *outraSessao;
  outra.execute("BEGIN");
  // The lock covers one product of one company. It is held until the commit, and the 4 units taken
  // below are invisible to others until then.
  outra.execute("SELECT varno_mat_pkg_saldo_estoque.trava_saldo_disponivel(861, 51)");
  outra.execute("SELECT varno_mat_pkg_saldo_estoque.baixa_saldo_disponivel(861, 51, 4, 6)");
  // The commit has to come from another thread, since RecuperaCortes blocks this one; without it
  // the wait would not end. This thread leaves the connection alone until get() returns.
  auto termina = std::async(std::launch::async, [&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    outra.execute("COMMIT");
  });
  const auto inicio = std::chrono::steady_clock::now();
  EXPECT_EQ(RecuperaCortes(9101, {91021}), 1);  // waits for the other desk, then takes what is left
  // The clock starts a little after the 300 ms sleep may have begun, hence the lower limit of 250.
  EXPECT_GE(std::chrono::steady_clock::now() - inicio, std::chrono::milliseconds(250));
  termina.get();
  // A balance read before the lock was granted would show 6 and give out all 5, 9 in total with
  // the other desk's 4. Read afterwards it is 2.
  EXPECT_DOUBLE_EQ(campo(91021, "QUANTIDADE_RESGATADA").asFloat(), 2);
  EXPECT_DOUBLE_EQ(db::scalar("SELECT QTDE_DISPONIVEL_PRODUCAO FROM VARNO_MAT.SALDO_DISPONIVEL").asFloat(), 0);
}

}  // namespace

namespace {

// Two sessions open the distribution grid of one order at once: the second waits for the first
// (the order lock), then finds every item's row made, so each item keeps one row.
TEST_F(DistribuicaoCorteTest, GradeAbertaPorDuasSessoesFazUmaLinhaPorItem) {
  item(91011, 9101, 51, 5);
  item(91012, 9101, 52, 5);
  // A raw libpq connection, so its open transaction is separate from the session the grid uses.
  PGconn* outra = PQconnectdb(test::superConninfo(test::databaseName()).c_str());
  ASSERT_EQ(PQstatus(outra), CONNECTION_OK) << PQerrorMessage(outra);
  // libpq reports errors in the result instead of throwing, so each statement is checked here. The
  // message must be read before PQclear frees the result.
  const auto exec = [outra](const char* sql) {
    PGresult* r = PQexec(outra, sql);
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK;
    if (!ok) ADD_FAILURE() << sql << ": " << PQresultErrorMessage(r);
    PQclear(r);
  };
  // The other session is making the rows: it holds the order and has not committed yet.
  exec("BEGIN");
  exec("SELECT 1 FROM varno_ven.pedido WHERE sequencial_pedido = 9101 FOR UPDATE");
  // These rows cannot be seen by the grid's session before the commit. If it did not wait, it
  // would find none and make two more, four in all.
  exec("INSERT INTO varno_ven.pedido_distribuicao_rede (id_pedido_distribuicao_rede, sequencial_item_pedido) "
       "SELECT nextval('varno_ven.sq_pedido_distribuicao_rede'), sequencial_item_pedido FROM varno_ven.item_pedido "
       "WHERE sequencial_pedido = 9101");
  std::thread fim([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    exec("COMMIT");
  });
  // A plain SELECT is not held up by FOR UPDATE, so this opens at once and the time measured below
  // is that of abre alone.
  Pedido p(9101);
  db::Query q;
  DistribuicaoRede d(q, p.q);
  const auto inicio = std::chrono::steady_clock::now();
  d.abre();
  const auto espera = std::chrono::steady_clock::now() - inicio;
  // The thread still uses the connection for its commit, so it must end before PQfinish closes it.
  fim.join();
  PQfinish(outra);
  EXPECT_GE(espera, std::chrono::milliseconds(300)) << "the grid did not wait for the other session's rows";
  EXPECT_EQ(q.recordCount(), 2);
  // Two rows here and two distinct items in the next check together prove one row per item; either
  // alone would let a duplicate through.
  EXPECT_EQ(db::scalar("SELECT COUNT(*) FROM VARNO_VEN.PEDIDO_DISTRIBUICAO_REDE").asFloat(), 2);
  EXPECT_EQ(db::scalar("SELECT COUNT(DISTINCT SEQUENCIAL_ITEM_PEDIDO) FROM VARNO_VEN.PEDIDO_DISTRIBUICAO_REDE").asFloat(),
            2);
}

// Quantities another session saved on an item's row after this grid read it are never written
// over: the save is refused and the other session's quantities stay.
TEST_F(DistribuicaoCorteTest, QuantidadesGravadasPorOutraSessaoNaoSaoSobrescritas) {
  item(91011, 9101, 51, 10);
  gravaLojasSelecionadas(9101, 2, {{501, true, false}, {502, true, false}});
  Pedido p(9101);
  db::Query q;
  DistribuicaoRede d(q, p.q);
  d.montaGridDistribuicaoRede(nullptr);
  // Changes slot 1 behind the open grid, while the grid edits slot 2. The conflict is found by
  // row: even a different column changed since the read refuses the save.
  test::superExec("UPDATE varno_ven.pedido_distribuicao_rede SET quantidade_1 = 4 WHERE sequencial_item_pedido = 91011");
  q.edit();
  q.fieldByName("QUANTIDADE_2").setAsFloat(3);
  EXPECT_THROW(q.post(), db::ConflictError);
  // The refused post must close its own transaction, or the work that follows would run inside the
  // failed one.
  EXPECT_FALSE(conexao->inTransaction());
  EXPECT_DOUBLE_EQ(slot(91011, "QUANTIDADE_1").asFloat(), 4);
  EXPECT_TRUE(slot(91011, "QUANTIDADE_2").isNull());
  // read again, the quantity goes in beside the other session's
  d.abre();
  q.edit();
  q.fieldByName("QUANTIDADE_2").setAsFloat(3);
  q.post();
  // The two quantities make 7 of the item's 10, so the total rule plays no part and only the fresh
  // read decides that the save passes.
  EXPECT_DOUBLE_EQ(slot(91011, "QUANTIDADE_1").asFloat(), 4);
  EXPECT_DOUBLE_EQ(slot(91011, "QUANTIDADE_2").asFloat(), 3);
}

}  // namespace
