// Stock of an item from the branch its company's version names, with the date fallback; the
// sales quota with and without campaign; the FIFO campaign offer, search (bound values) and
// exit (validity refused with its number, a valid one prices the item at the campaign's price).
#include <gtest/gtest.h>

#include <QGroupBox>

#include "AreasFixture.h"
#include "orderitems/AreasItem.h"
#include "orderitems/ComandosItens.h"
#include "orderitems/EstoqueVenda.h"
#include "orderitems/ItensPedido.h"
#include "orderitems/U_DigitacaoPedidoDetalheProduto.h"
#include "platform/db/DateTime.h"
#include "platform/ui/DbControls.h"
#include "platform/ui/ModalResult.h"
#include "platform/ui/testing/ScriptedPrompts.h"

using namespace varno;
using namespace varno::orderitems;
using itens_teste::FakeEditor;
using uitest::ScriptedPrompts;

namespace {

class EstoqueCampanhaTest : public itens_teste::TelaComAreas {
 protected:
  void SetUp() override {
    semeiaUmaVez<EstoqueCampanhaTest>(
        "INSERT INTO varno_mat.saldo_disponivel (codigo_empresa, codigo_almoxarifado, sequencial_produto, codigo_material, "
        "qtde_disponivel_producao, peso_disponivel_producao) VALUES (861, 0, 53, '1', 7, 70);"
        "INSERT INTO varno_mat.saldo_comercial_disponivel (codigo_almoxarifado, sequencial_produto, codigo_material, "
        "quantidade_disponivel, peso_disponivel) VALUES (0, 53, '1', 3, 30);"
        "INSERT INTO varno_ven.cota_estoque_venda (codigo_empresa, sequencial_produto, id_campanha_fifo, quantidade) "
        "VALUES (861, 53, NULL, 12), (861, 53, 5, 4);"
        "INSERT INTO varno_ven.campanha_fifo (id_campanha_fifo, descricao, preco, codigo_empresa, data_vigencia_inicial, "
        "data_vigencia_final) VALUES (5, 'Fifo Dezembro', 9.5, 861, DATE '2026-11-01', DATE '2026-12-31'),"
        "(6, 'Fifo Verao', 8, 861, DATE '2026-01-01', DATE '2026-02-28');"
        "INSERT INTO varno_ven.campanha_fifo_item (id_campanha_fifo, sequencial_produto) VALUES (5, 53), (6, 53);"
        "INSERT INTO varno_ven.entidade (id_entidade, codigo_entidade, nome) VALUES (8110, 8111, 'Agente');"
        "INSERT INTO varno_fin.representante (codigo_representante, id_entidade) VALUES (811, 8110) "
        "ON CONFLICT (codigo_representante) DO UPDATE SET id_entidade = 8110;"
        "INSERT INTO varno_ven.campanha_fifo_representante (id_campanha_fifo, codigo_representante) VALUES (5, 811);"
        "INSERT INTO varno_ven.campanha_fifo_tabela_preco (id_campanha_fifo, sequencial_tabela_preco) VALUES (5, 41);"
        "INSERT INTO varno_ven.item_pedido (sequencial_item_pedido, sequencial_pedido, sequencial_produto, "
        "quantidade, valor_unitario, tipo_unidade_medida, modo_embarque, expedido, id_campanha_fifo) VALUES "
        "(94001, 9001, 53, 10, 12.3456, 'U', 'L', 0, 0);");
    test::superExec("UPDATE varno.config_varno SET versao_estoque_comercial = 1;"
                    "UPDATE varno_ven.pedido SET data_embarque = NULL, data_entrega = NULL WHERE sequencial_pedido = 9001");
    abreTela();
    estoque = tela->findChild<EstoqueVenda*>();
    ASSERT_NE(estoque, nullptr);
    ASSERT_TRUE(editor->Q_Item_Pedido().locate("SEQUENCIAL_ITEM_PEDIDO", std::vector<db::Value>{db::Value(94001.0)}));
    tela->sequencial_produto = 53;
    tela->vSequencialTabelaPreco = 41;  // what the screen's show sets
  }
  EstoqueVenda* estoque = nullptr;
};

TEST_F(EstoqueCampanhaTest, EstoqueDaVersaoDaEmpresa) {
  tela->Estoque_Vendas(2003);
  ASSERT_FALSE(estoque->Q_Estoque_venda.isEmpty());
  EXPECT_EQ(estoque->Q_Estoque_venda.fieldByName("DISPONIVEL_CAIXA").asFloat(), 7);
  EXPECT_EQ(estoque->Q_Estoque_venda.fieldByName("DISPONIVEL_PESO").asFloat(), 70);
  EXPECT_EQ(estoque->Q_Estoque_venda.fieldByName("UNIDADE_MEDIDA").asString(), "KG");
  EXPECT_EQ(tela->estoqueVenda(), std::make_optional(std::make_pair(7.0, 70.0)));
  // No shipping and no delivery date: today's server date.
  EXPECT_EQ(estoque->Q_Estoque_venda.paramByName("DATA_EMBARQUE").value().asDateTime(),
            db::DateTime::now().date());
  test::superExec("UPDATE varno.config_varno SET versao_estoque_comercial = 2");
  tela->Estoque_Vendas(2003);
  EXPECT_EQ(estoque->Q_Estoque_venda.fieldByName("DISPONIVEL_CAIXA").asFloat(), 3);
  EXPECT_EQ(estoque->Q_Estoque_venda.fieldByName("DISPONIVEL_PESO").asFloat(), 30);
  // The delivery date stands in for a missing shipping date.
  editor->pedido().fieldByName("DATA_ENTREGA").setValue(db::Value(db::DateTime::fromDate(2026, 12, 20)));
  tela->Estoque_Vendas(2003);
  EXPECT_EQ(estoque->Q_Estoque_venda.paramByName("DATA_EMBARQUE").value().asDateTime(),
            db::DateTime::fromDate(2026, 12, 20));
  // A product without stock leaves the figures blank.
  tela->Estoque_Vendas(2001);
  EXPECT_TRUE(estoque->Q_Estoque_venda.isEmpty());
  EXPECT_FALSE(tela->estoqueVenda());
}

TEST_F(EstoqueCampanhaTest, CotaComESemCampanha) {
  estoque->abreDisponibilidade();
  EXPECT_EQ(estoque->Q_Disponibilidade.fieldByName("DISPONIVEL").asFloat(), 12);
  EXPECT_EQ(estoque->Q_Disponibilidade.fieldByName("DISPONIVEL_PESO").asFloat(), 12);
  auto& q = editor->Q_Item_Pedido();
  q.edit();
  q.fieldByName("ID_CAMPANHA_FIFO").setAsFloat(5);
  estoque->abreDisponibilidade();
  EXPECT_EQ(estoque->Q_Disponibilidade.fieldByName("DISPONIVEL").asFloat(), 4);
  q.cancel();
}

// Every product exit starts by closing the quota: a product refused half-way through the exit
// leaves no figures of the product shown before.
TEST_F(EstoqueCampanhaTest, UmaSaidaDeProdutoRecusadaNaoMostraACotaDoAnterior) {
  estoque->abreDisponibilidade();
  ASSERT_EQ(estoque->Q_Disponibilidade.fieldByName("DISPONIVEL").asFloat(), 12);
  auto& q = editor->Q_Item_Pedido();
  q.edit();
  ScriptedPrompts prompts;
  prompts.expect(QString::fromUtf8("Este produto não pertence à tabela de preço selecionada ! "));
  tela->componentRef<ui::DbEdit>("Codigo_Produto").setText("99999");
  EXPECT_ANY_THROW(tela->Codigo_ProdutoExit());
  prompts.verify();
  EXPECT_FALSE(estoque->Q_Disponibilidade.active());
  q.cancel();
}

TEST_F(EstoqueCampanhaTest, OfertaDeCampanha) {
  // The agent's entity, the table and the product take part in campaign 5.
  editor->pedido().fieldByName("CODIGO_ENTIDADE_REPRESENTANTE").setAsFloat(8111);
  tela->ofertaCampanha();
  EXPECT_FALSE(tela->componentRef<QFrame>("PnlItemPedidoCampanhaFIFO").isHidden());
  // Another agent: nothing offered, the item's campaign emptied.
  editor->pedido().fieldByName("CODIGO_ENTIDADE_REPRESENTANTE").setAsFloat(9999);
  auto& q = editor->Q_Item_Pedido();
  q.edit();
  q.fieldByName("ID_CAMPANHA_FIFO").setAsFloat(5);
  tela->ofertaCampanha();
  EXPECT_TRUE(tela->componentRef<QFrame>("PnlItemPedidoCampanhaFIFO").isHidden());
  EXPECT_TRUE(q.fieldByName("ID_CAMPANHA_FIFO").isNull());
  q.cancel();
}

TEST_F(EstoqueCampanhaTest, PesquisaESaidaDaCampanha) {
  ScriptedPrompts prompts;
  db::ParamValues recebidos;
  QString titulo;
  estoque->pesquisa = [&](const QString& caption, const QString& sql, const db::ParamValues& p) {
    titulo = caption;
    recebidos = p;
    EXPECT_FALSE(sql.contains("2003"));
    EXPECT_FALSE(sql.contains("01/12/2026"));
    return db::Value(6.0);
  };
  // Campaign 6 is found by the search but is out of its validity on 01/12/2026.
  prompts.expect(QStringLiteral("Data de vigência da campanha 6 está fora da data de emissão deste pedido!"));
  EXPECT_ANY_THROW(estoque->B_CampanhaClick());
  EXPECT_EQ(titulo, "Pesquisa Campanha FIFO");
  ASSERT_EQ(recebidos.size(), 3u);
  auto& q = editor->Q_Item_Pedido();
  EXPECT_TRUE(q.fieldByName("DESCRICAO_CAMPANHA").isNull());
  // Campaign 5 is in force: its description, its price and the quota of the campaign.
  q.fieldByName("ID_CAMPANHA_FIFO").setAsFloat(5);
  q.fieldByName("VALOR_UNITARIO").setAsFloat(1);
  tela->componentRef<ui::DbEdit>("Codigo_Produto").setText("2003");
  estoque->edtI_CamanhaFIFOExit();
  EXPECT_EQ(q.fieldByName("DESCRICAO_CAMPANHA").asString(), "Fifo Dezembro");
  EXPECT_DOUBLE_EQ(q.fieldByName("VALOR_UNITARIO").asFloat(), 9.5) << "the campaign's price, not the table's";
  EXPECT_EQ(estoque->Q_Disponibilidade.fieldByName("DISPONIVEL").asFloat(), 4);
  // A campaign that does not exist is reported while the field can take the focus (hidden here).
  q.fieldByName("ID_CAMPANHA_FIFO").setAsFloat(77);
  estoque->edtI_CamanhaFIFOExit();
  // Clearing the campaign empties its description and refreshes the quota without it.
  q.fieldByName("ID_CAMPANHA_FIFO").setAsFloat(0);
  estoque->edtI_CamanhaFIFOExit();
  EXPECT_TRUE(q.fieldByName("DESCRICAO_CAMPANHA").isNull());
  EXPECT_EQ(estoque->Q_Disponibilidade.fieldByName("DISPONIVEL").asFloat(), 12);
  q.cancel();
  prompts.verify();
}

// The commercial-stock refresh leaves the sales quota alone: each has its own occasions.
TEST_F(EstoqueCampanhaTest, OEstoqueComercialNaoReabreACota) {
  estoque->Q_Disponibilidade.close();
  tela->componentRef<ui::DbEdit>("Codigo_Produto").setText("2003");
  estoque->btnAtualizaEstoqueClick();
  EXPECT_TRUE(estoque->Q_Estoque_venda.active());
  EXPECT_FALSE(estoque->Q_Disponibilidade.active());
  tela->Estoque_Vendas(2003);
  EXPECT_FALSE(estoque->Q_Disponibilidade.active());
}

// Through the screen: an existing item shows its product's stock and quota; "Novo" starts an item
// that shows neither (not the last product's figures) until its product is entered.
TEST_F(EstoqueCampanhaTest, UmItemNovoNaoMostraOEstoqueDoProdutoAnterior) {
  ComandosItens comandos(*itens);
  comandos.criaFormulario = [this] {
    auto t = std::make_unique<TF_DigitacaoPedidoDetalheProduto>(*itens);
    instalaAreasItem(*t);
    return t;
  };
  ScriptedPrompts prompts;
  uitest::ScriptedModalRunner runner;
  runner.once("F_DigitacaoPedidoDetalheProduto", [&](ui::Form& f) {
    auto& t = static_cast<TF_DigitacaoPedidoDetalheProduto&>(f);
    auto* ev = t.findChild<EstoqueVenda*>();
    ASSERT_NE(ev, nullptr);
    ASSERT_TRUE(ev->Q_Disponibilidade.active());
    EXPECT_EQ(ev->Q_Disponibilidade.fieldByName("DISPONIVEL").asFloat(), 12);
    ASSERT_TRUE(ev->Q_Estoque_venda.active());
    EXPECT_EQ(ev->Q_Estoque_venda.fieldByName("DISPONIVEL_CAIXA").asFloat(), 7);
    t.B_Novo->click();
    ASSERT_EQ(t.MainTable->state(), db::DatasetState::Insert);
    EXPECT_FALSE(ev->Q_Disponibilidade.active()) << "no quota of the last product";
    EXPECT_FALSE(ev->Q_Estoque_venda.active()) << "no stock of the last product";
    t.componentRef<ui::DbEdit>("Codigo_Produto").setText("2003");
    ui::guard([&t] { ui::runExitHandler(&t.componentRef<ui::DbEdit>("Codigo_Produto")); });
    ASSERT_TRUE(ev->Q_Disponibilidade.active());
    EXPECT_EQ(ev->Q_Disponibilidade.fieldByName("DISPONIVEL").asFloat(), 12);
    EXPECT_TRUE(ev->Q_Estoque_venda.active());
    prompts.expect("Dados alterados. Deseja gravar o registro?", ui::mrNo);
    t.B_Sair->click();
  });
  comandos.B_AlteraClick();
  runner.verify();
  prompts.verify();
}

}  // namespace
