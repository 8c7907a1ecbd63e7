// The distribution tab, the store chooser and the cut dialog inside the real order editor:
// the editor's buttons, check box and tab reach them through the items' wiring.
#include <gtest/gtest.h>

#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <tuple>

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

class EditorDistribuicao : public ::testing::Test {
 protected:
  void SetUp() override {
    static bool semeado = false;
    if (!semeado) {
      semeado = true;
      test::superExec(R"(
        INSERT INTO varno.config_varno (id_config_varno, calculo_faturamento, utiliza_tabela_preco) VALUES (1, 'METODO_J', 1)
          ON CONFLICT (id_config_varno) DO NOTHING;
        INSERT INTO varno_fis.empresa (codigo_empresa, razao_social) VALUES (871, 'Carnes Editor');
        INSERT INTO varno_ven.parametros (codigo_empresa) VALUES (871);
        INSERT INTO varno.usuario_empresa (username, codigo_empresa) VALUES ('VENDEDOR', 871);
        INSERT INTO varno_rh.funcionario (codigo_funcionario, nome, username, visualizar_pedidos)
          VALUES (9871, 'Vendedor', 'VENDEDOR', 1) ON CONFLICT DO NOTHING;
        INSERT INTO varno_ven.entidade (id_entidade, nome, codigo_entidade, fantasia)
          VALUES (8711, 'Agente', 8501, 'AGENTE'), (8712, 'Cliente', 8502, 'CLIENTE');
        INSERT INTO varno_fin.representante (codigo_representante, razao_social, id_entidade) VALUES (871, 'Agente', 8711);
        INSERT INTO varno_fin.regiao_venda (sequencial_regiao_venda, descricao) VALUES (871, 'REGIAO');
        INSERT INTO varno_fin.cliente (codigo_cliente, razao_social, nome_fantazia, cgc, sequencial_regiao_venda, id_entidade)
          VALUES (871, 'Cliente', 'CLIENTE', '87', 871, 8712);
        INSERT INTO varno_ven.tabela_preco (sequencial_tabela_preco, numero_tabela, descricao, tipo_preco, codigo_empresa)
          VALUES (871, 871, 'Tabela', 'UN', 871);
        INSERT INTO varno_ven.condicao_pagamento (sequencial_condicao_pagamento, codigo_condicao_pagamento, descricao)
          VALUES (871, 871, '30 dias');
        INSERT INTO varno_ven.categoria_pedido (sequencial_categoria_pedido, descricao) VALUES (871, 'Venda');
        INSERT INTO varno_fin.especie_cobranca (id_especie_cobranca, descricao, tipo) VALUES (871, 'Boleto', 'CO');
        INSERT INTO varno_fin.especie_cobranca_cliente (codigo_cliente, id_especie_cobranca) VALUES (871, 871);
        INSERT INTO varno_fin.especie_cobranca_repres (codigo_representante, id_especie_cobranca, pedido_minimo)
          VALUES (871, 871, 0);
        INSERT INTO varno_fin.cliente_representante (codigo_cliente, codigo_representante) VALUES (871, 871);
        INSERT INTO varno_mat.material (codigo_material, descricao, tipo_material) VALUES ('871', 'Carne', 'P');
        -- what the header's save rules ask of the customer and the agent
        INSERT INTO varno_fin.cidade (id_cidade, descricao, uf, codigo_municipio_ibge) VALUES (871, 'Cidade', 'SP', 3550308);
        INSERT INTO varno_fin.cep (cep, codigo_cidade) VALUES ('87000-000', 871);
        UPDATE varno_ven.entidade SET cep = '87000-000' WHERE id_entidade IN (8711, 8712);
        UPDATE varno_fin.cliente SET cep = '87000-000', tipo_pessoa = 'F', sequencial_situacao_cliente = 87
         WHERE codigo_cliente = 871;
        INSERT INTO varno_fin.regiao_representante (codigo_representante, sequencial_regiao_venda) VALUES (871, 871);
        INSERT INTO varno_ven.categoria_pedido_representante (sequencial_categoria_pedido, codigo_representante)
          VALUES (871, 871);
        INSERT INTO varno_ven.tabela_preco_representante (sequencial_tabela_preco, codigo_representante) VALUES (871, 871);
        INSERT INTO varno_fin.condicao_situacao (sequencial_situacao_cliente, sequencial_condicao_pagamento, principal)
          VALUES (87, 871, 1);
        INSERT INTO varno_fin.especie_cobranca_condicao (sequencial_condicao_pagamento, id_especie_cobranca)
          VALUES (871, 871);
        INSERT INTO varno_ven.parcela_condicao (sequencial_condicao_pagamento, numero_parcela, dias) VALUES (871, 1, 30);
        INSERT INTO varno_ven.produto (codigo_produto, descricao, sequencial_produto, sequencial_linha, codigo_material,
                                       codigo_unidade_medida, peso_liquido)
          VALUES ('8701', 'Picanha', 8701, 87, '871', 'KG', 1);
        INSERT INTO varno_ven.linha_representante (sequencial_linha, codigo_representante) VALUES (87, 871);
        INSERT INTO varno_ven.item_preco (sequencial_tabela_preco, sequencial_produto, preco) VALUES (871, 8701, 20);
        INSERT INTO varno_ven.pedido (sequencial_pedido, codigo_empresa, codigo_cliente, codigo_representante,
                                      sequencial_tabela_preco, sequencial_regiao_venda, situacao, fechado, data_emissao,
                                      numero_pedido, sequencial_condicao_pagamento, usuario_digitacao, valor_total,
                                      sequencial_categoria_pedido, id_especie_cobranca)
          VALUES (8701, 871, 871, 871, 871, 871, 'A', 0, trunc(sysdate()), '8701', 871, 'VENDEDOR', 60, 871, 871);
        INSERT INTO varno_ven.item_pedido (sequencial_item_pedido, sequencial_pedido, sequencial_produto, quantidade,
                                           valor_unitario, tipo_unidade_medida, modo_embarque, expedido)
          VALUES (87011, 8701, 8701, 3, 20, 'P', 'L', 0);
        -- a distributed order of a chain's store, with cuts switched on for the company
        UPDATE varno_ven.item_pedido SET quantidade_original = 3, peso_medio_estoque = 1 WHERE sequencial_item_pedido = 87011;
        UPDATE varno_ven.pedido SET distribuicao_rede = 1 WHERE sequencial_pedido = 8701;
        UPDATE varno_ven.parametros SET corte_automatico_pedido = 1 WHERE codigo_empresa = 871;
        UPDATE varno_fin.cliente SET cgc_matriz = '87' WHERE codigo_cliente = 871;
        INSERT INTO varno_fin.cliente (codigo_cliente, razao_social, nome_fantazia, cgc, cgc_matriz)
          VALUES (872, 'Filial Norte', 'Norte', '88', '87'), (873, 'Filial Sul', 'Sul', '89', '87');
      )");
    }
    conexao = std::make_unique<db::Connection>("Data_Base");
    conexao->setParamLines({"SERVER NAME=" + test::host() + ":" + test::port(),
                            "DATABASE NAME=" + test::databaseName(), "USER NAME=VENDEDOR",
                            "PASSWORD=" + test::password("VENDEDOR"), "LANGUAGE=1"});
    conexao->open();
    db::exec("SELECT VARNO.PKG_VARNO.SET_EMPRESA(871) FROM DUAL");
    lista = std::make_unique<TF_DigitacaoPedido>();
    orders::F_DigitacaoPedido = lista.get();
    lista->selecionaEmpresa(871);
    RegistraItensPedido();
  }
  void TearDown() override {
    lista.reset();
    TF_DigitacaoPedidoDetalhe::Itens = {};
    conexao.reset();
  }
  // Shows the editor on order 8701 (origin "CA"); the item screens are driven by the same runner.
  void abre(const std::function<void(TF_DigitacaoPedidoDetalhe&)>& dentro, ScriptedModalRunner* telas = nullptr) {
    lista->ConsultaPedidoRomaneio(871, 8701, 871, db::DateTime::now().date());
    ASSERT_EQ(lista->MainTable.recordCount(), 1);
    lista->origem = "CA";
    std::unique_ptr<ScriptedModalRunner> proprio;
    if (!telas) proprio = std::make_unique<ScriptedModalRunner>();
    ScriptedModalRunner& runner = telas ? *telas : *proprio;
    runner.on("F_DigitacaoPedidoDetalhe", [&](ui::Form& f) {
      dentro(static_cast<TF_DigitacaoPedidoDetalhe&>(f));
      if (lista->MainTable.isEditing()) lista->MainTable.cancel();
      f.setModalResult(ui::mrCancel);
    });
    orders::AbreDetalhePedido(*lista, false);
  }

  std::unique_ptr<db::Connection> conexao;
  std::unique_ptr<TF_DigitacaoPedido> lista;
};

TEST_F(EditorDistribuicao, LojasGradeECorteNoEditor) {
  ScriptedPrompts prompts;
  ScriptedModalRunner telas;
  abre([&](TF_DigitacaoPedidoDetalhe& e) {
    ASSERT_TRUE(e.PageControl1->isTabVisible(e.PageControl1->indexOf(e.tabDistribuicaoRede)));
    // "Destinos": tick the store 873 and confirm.
    telas.once("F_DigitacaoPedidoDetalhesRedeLojas", [](ui::Form& f) {
      auto& t = static_cast<TF_DigitacaoPedidoDetalhesRedeLojas&>(f);
      auto& q = t.Q_RedesLojas;
      ASSERT_EQ(q.recordCount(), 3);
      for (int row = 0; row < q.recordCount(); ++row)
        if (q.fieldByName("CODIGO_CLIENTE").asFloatAt(row) == 873) {
          auto* m = t.cxGridRedesLojas->view()->model();
          m->setData(m->index(row, 0), Qt::Checked, Qt::CheckStateRole);
        }
      t.B_Adicionar->click();
    });
    e.btnDestinos->click();
    EXPECT_DOUBLE_EQ(db::scalar("SELECT CODIGO_CLIENTE_1 FROM VARNO_VEN.PEDIDO_DISTRIBUICAO_REDE WHERE "
                                "SEQUENCIAL_ITEM_PEDIDO = 87011").asFloat(), 873);
    // The tab shows the store's column; a value over the item's 3 kg is refused in the cell.
    e.PageControl1->setCurrentWidget(e.tabDistribuicaoRede);
    auto* g = e.cxGridDistribuicaoRede;
    const int c1 = g->columnOf("QUANTIDADE_1");
    EXPECT_TRUE(g->column(c1).visible);
    EXPECT_FALSE(g->column(g->columnOf("QUANTIDADE_2")).visible);
    prompts.expect(QString::fromUtf8(MsgTotalDistribuido), ui::mrOk, ui::MsgKind::Error);
    auto* m = g->view()->model();
    EXPECT_FALSE(m->setData(m->index(0, c1), "3,5", Qt::EditRole));
    prompts.verify();
    EXPECT_TRUE(m->setData(m->index(0, c1), "2,5", Qt::EditRole));
    e.Q_ItemDistribuicaoRede.post();
    EXPECT_DOUBLE_EQ(db::scalar("SELECT QUANTIDADE_1 FROM VARNO_VEN.PEDIDO_DISTRIBUICAO_REDE WHERE "
                                "SEQUENCIAL_ITEM_PEDIDO = 87011").asFloat(), 2.5);

    // Unticking the box hides the tab and keeps the rows; ticking it shows them again.
    ASSERT_TRUE(e.ckbDistribuicaoRede->isEnabled());
    e.ckbDistribuicaoRede->click();
    EXPECT_FALSE(e.PageControl1->isTabVisible(e.PageControl1->indexOf(e.tabDistribuicaoRede)));
    EXPECT_FALSE(e.Q_ItemDistribuicaoRede.active());
    EXPECT_EQ(e.pedido().fieldByName("DISTRIBUICAO_REDE").asInteger(), 0);
    e.ckbDistribuicaoRede->click();
    EXPECT_TRUE(e.PageControl1->isTabVisible(e.PageControl1->indexOf(e.tabDistribuicaoRede)));
    ASSERT_TRUE(e.Q_ItemDistribuicaoRede.active());
    EXPECT_DOUBLE_EQ(e.Q_ItemDistribuicaoRede.fieldByName("QUANTIDADE_1").asFloat(), 2.5);
    EXPECT_EQ(e.pedido().fieldByName("DISTRIBUICAO_REDE").asInteger(), 1);

    // "Cortar Produto": 1 kg of the item; the editor reloads its items afterwards.
    ASSERT_FALSE(e.btnCortarProdutoPedido->isHidden());
    telas.once("F_DigitacaoPedidoCorteProduto", [](ui::Form& f) {
      auto& t = static_cast<TF_DigitacaoPedidoCorteProduto&>(f);
      EXPECT_EQ(t.nedtQtdeCortar->decimals(), 3);
      t.nedtQtdeCortar->setValue(1);
      t.mmJustificativa->setPlainText("Sem estoque");
      t.btnCortarProduto->click();
    });
    ASSERT_TRUE(e.btnCortarProdutoPedido->isEnabled());
    e.btnCortarProdutoPedido->click();
    EXPECT_DOUBLE_EQ(db::scalar("SELECT QUANTIDADE FROM VARNO_VEN.ITEM_PEDIDO WHERE SEQUENCIAL_ITEM_PEDIDO = 87011")
                         .asFloat(), 2);
    EXPECT_DOUBLE_EQ(e.Q_Item_Pedido.fieldByName("QUANTIDADE").asFloat(), 2);
  }, &telas);
  telas.verify();
  prompts.verify();
}

}  // namespace
