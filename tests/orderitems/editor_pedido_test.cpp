// The items inside the real order editor: the editor's item hooks install the item dataset,
// grid and commands; an item is changed and deleted through the editor's own buttons.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>
#include <functional>
#include <utility>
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
#include "platform/ui/FormBinding.h"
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
    EXPECT_EQ(e.componentRef<ui::DataGrid>("cxGridItens").column(0).title, "Produto");
    EXPECT_EQ(e.componentRef<QPushButton>("B_Altera").toolTip(), "Altera Itens Pedido");
  });
}

// The "Preço Mínimo" column shows the table's minimum price of each row, not the query's 0; a row
// sold below it is drawn red (for a user who may release prices) and the grid's warning shows.
TEST_F(EditorPedidoItens, AColunaPrecoMinimoMostraOMinimoEPintaAbaixoDeleDeVermelho) {
  ScriptedPrompts prompts;
  const auto restaura = [] {
    test::superExec(
        "UPDATE varno_ven.item_preco SET preco_minimo = NULL WHERE sequencial_tabela_preco = 871"
        " AND sequencial_produto = 8701;"
        "UPDATE varno_rh.funcionario SET permite_liberar_preco_venda = 0 WHERE codigo_funcionario = 9871;");
  };
  struct Restaura {
    std::function<void()> f;
    ~Restaura() { f(); }
  } guarda{restaura};
  const auto celula = [](TF_DigitacaoPedidoDetalhe& e) {
    const int col = e.componentRef<ui::DataGrid>("cxGridItens").columnOf(QStringLiteral("PRECO_MINIMO"));
    EXPECT_GE(col, 0);
    return std::pair{e.componentRef<ui::DataGrid>("cxGridItens").view()->model()->index(0, col).data().toString(), col};
  };
  // At the table's price (20, no minimum of its own): the minimum is the price, the row stays white.
  test::superExec("UPDATE varno_rh.funcionario SET permite_liberar_preco_venda = 1 WHERE codigo_funcionario = 9871");
  abre([&](TF_DigitacaoPedidoDetalhe& e) {
    ASSERT_TRUE(e.vPERMITE_LIBERAR_PRECO_VENDA);
    const auto [texto, col] = celula(e);
    EXPECT_EQ(texto, "20,0000");
    EXPECT_EQ(e.componentRef<ui::DataGrid>("cxGridItens").cellStyle(0, col).text, QColor(Qt::white));  // the selected row
    EXPECT_TRUE(e.componentRef<QLabel>("pnlMensagemGrid").isHidden());
  });
  // A minimum of 1.234,5 above the unit price of 20: shown as the grid's text, the row red, the warning up.
  test::superExec("UPDATE varno_ven.item_preco SET preco_minimo = 1234.5 WHERE sequencial_tabela_preco = 871"
                  " AND sequencial_produto = 8701");
  abre([&](TF_DigitacaoPedidoDetalhe& e) {
    const auto [texto, col] = celula(e);
    EXPECT_EQ(texto, "1.234,5000");
    EXPECT_EQ(e.Q_Item_Pedido.fieldByName("PRECO_MINIMO").asString(), "0.0000");  // the row itself is untouched
    EXPECT_FALSE(e.Q_Item_Pedido.updatesPending());
    EXPECT_EQ(e.componentRef<ui::DataGrid>("cxGridItens").cellStyle(0, 0).text, QColor(Qt::red));
    EXPECT_FALSE(e.componentRef<QLabel>("pnlMensagemGrid").isHidden());
  });
  // The same row for a user who may not release prices: not red.
  test::superExec("UPDATE varno_rh.funcionario SET permite_liberar_preco_venda = 0 WHERE codigo_funcionario = 9871");
  abre([&](TF_DigitacaoPedidoDetalhe& e) {
    const auto [texto, col] = celula(e);
    EXPECT_EQ(texto, "1.234,5000");
    EXPECT_EQ(e.componentRef<ui::DataGrid>("cxGridItens").cellStyle(0, col).text, QColor(Qt::white));
  });
}

TEST_F(EditorPedidoItens, AlterarEExcluirPelosBotoesDoEditor) {
  ScriptedPrompts prompts;
  ScriptedModalRunner telas;
  abre([&](TF_DigitacaoPedidoDetalhe& e) {
    telas.once("F_DigitacaoPedidoDetalheProduto", [](ui::Form& f) {
      auto& t = static_cast<TF_DigitacaoPedidoDetalheProduto&>(f);
      t.componentRef<ui::DbEdit>("DBEdit2").selectAll();
      QTest::keyClicks(&t.componentRef<ui::DbEdit>("DBEdit2"), "4");
      ui::guard([&t] { ui::runExitHandler(&t.componentRef<ui::DbEdit>("DBEdit2")); });
      t.B_Grava->click();
    });
    ASSERT_TRUE(e.componentRef<QPushButton>("B_Altera").isEnabled());
    e.componentRef<QPushButton>("B_Altera").click();
    EXPECT_DOUBLE_EQ(e.pedido().fieldByName("VALOR_TOTAL").asFloat(), 80);
    EXPECT_DOUBLE_EQ(db::scalar("SELECT QUANTIDADE FROM VARNO_VEN.ITEM_PEDIDO WHERE SEQUENCIAL_ITEM_PEDIDO = 87011")
                         .asFloat(), 4);
    // A new item through the editor's "Inclui Itens Pedido": the price is typed (the table lets it change).
    telas.once("F_DigitacaoPedidoDetalheProduto", [](ui::Form& f) {
      auto& t = static_cast<TF_DigitacaoPedidoDetalheProduto&>(f);
      for (auto [campo, texto, proximo] :
           {std::tuple{static_cast<QWidget*>(&t.componentRef<ui::DbEdit>("Codigo_Produto")), "8701",
                       &t.componentRef<ui::DbEdit>("DBEdit2")},
            std::tuple{static_cast<QWidget*>(&t.componentRef<ui::DbEdit>("DBEdit2")), "2",
                       &t.componentRef<ui::DbEdit>("DBEdit3")},
            std::tuple{static_cast<QWidget*>(&t.componentRef<ui::DbEdit>("DBEdit3")), "21",
                       &t.componentRef<ui::DbEdit>("DBEdit2")}}) {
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
    e.componentRef<QPushButton>("B_Adiciona").click();
    EXPECT_DOUBLE_EQ(e.pedido().fieldByName("VALOR_TOTAL").asFloat(), 122);
    EXPECT_EQ(e.Q_Item_Pedido.recordCount(), 2);
    EXPECT_FALSE(e.componentRef<ui::DbEdit>("DBEdit4").isEnabled()) << "the customer is locked once the order has items";
    e.Q_Item_Pedido.locate("SEQUENCIAL_ITEM_PEDIDO", db::Value(87011.0));
    prompts.expect("Deseja excluir registro?", ui::mrYes);
    e.componentRef<QPushButton>("B_Exclui").click();
    EXPECT_EQ(db::scalar("SELECT COUNT(*) FROM VARNO_VEN.ITEM_PEDIDO WHERE SEQUENCIAL_PEDIDO = 8701").asFloat(), 1);
    EXPECT_DOUBLE_EQ(e.pedido().fieldByName("VALOR_TOTAL").asFloat(), 42);
  }, &telas);
  prompts.verify();
}

// A new order whose customer leaves one category, one table, one payment condition and one
// species: leaving the customer fills all four, and the item entry starts once, after the
// customer's checks passed (the species exit run while proposing started it, and the customer
// exit again: a mix order's missing planned quantity was told twice, and the item screen opened
// before the customer's postal code was refused).
TEST_F(EditorPedidoItens, UmPedidoNovoComTodosOsTermosPropostosAbreOsItensUmaVez) {
  test::superExec(R"(
    INSERT INTO varno_ven.tabela_preco (sequencial_tabela_preco, numero_tabela, descricao, tipo_preco, codigo_empresa,
                                        tipo_qtde_negociada, variacao_unidade_vendida)
      VALUES (873, 873, 'Mix', 'UN', 871, 'P', 1) ON CONFLICT DO NOTHING;
    INSERT INTO varno_fin.cidade (id_cidade, descricao, uf, codigo_municipio_ibge) VALUES (872, 'Sem IBGE', 'SP', NULL)
      ON CONFLICT DO NOTHING;
    INSERT INTO varno_fin.cep (cep, codigo_cidade) VALUES ('87200-000', 872) ON CONFLICT DO NOTHING;
  )");
  const QString semCidade = QString::fromUtf8(
      "Verifique o cadastro de cidade!\rCódigo do município no IBGE não informado!\rCidade: 872 - Sem IBGE");
  struct Caso {
    const char* prepara;
    const char* desfaz;
    int telas;                   // item screens opened
    const char* aviso = nullptr;  // the one message of the exit
    bool recusado = false;        // the customer exit stops with it
  } casos[] = {
      {"", "", 1},
      {"UPDATE varno_ven.tabela_preco_representante SET sequencial_tabela_preco = 873 WHERE codigo_representante = 871",
       "UPDATE varno_ven.tabela_preco_representante SET sequencial_tabela_preco = 871 WHERE codigo_representante = 871",
       0, "Por favor Informe a Quantidade Prevista, não pode ser 0"},
      {"UPDATE varno_fin.cliente SET cep = '87200-000' WHERE codigo_cliente = 871",
       "UPDATE varno_fin.cliente SET cep = '87000-000' WHERE codigo_cliente = 871", 0, nullptr, true},
  };
  for (const Caso& c : casos) {
    if (*c.prepara) test::superExec(c.prepara);
    ScriptedPrompts prompts;
    ScriptedModalRunner telas;
    int abertas = 0;
    telas.on("F_DigitacaoPedidoDetalheProduto", [&](ui::Form& f) {
      ++abertas;
      prompts.expect("Dados alterados. Deseja gravar o registro?", ui::mrNo);
      static_cast<TF_DigitacaoPedidoDetalheProduto&>(f).B_Sair->click();
    });
    telas.on("F_DigitacaoPedidoDetalhe", [&](ui::Form& f) {
      auto& e = static_cast<TF_DigitacaoPedidoDetalhe&>(f);
      db::Dataset& p = e.pedido();
      ASSERT_EQ(p.state(), db::DatasetState::Insert);
      p.fieldByName("CODIGO_ENTIDADE_REPRESENTANTE").setValue(db::Value(8501));
      e.DBEdit1Exit();
      ASSERT_TRUE(e.Agente_OK);
      p.fieldByName("CODIGO_ENTIDADE_CLIENTE").setValue(db::Value(8502));
      if (c.aviso) prompts.expect(QString::fromUtf8(c.aviso), ui::mrOk, ui::MsgKind::Information);
      if (c.recusado) {
        prompts.expect(semCidade, ui::mrOk, ui::MsgKind::Warning);
        EXPECT_THROW(e.DBEdit4Exit(), ui::Abort);
      } else {
        e.DBEdit4Exit();
      }
      EXPECT_EQ(p.fieldByName("SEQUENCIAL_CATEGORIA_PEDIDO").asInteger(), 871);
      EXPECT_EQ(p.fieldByName("CODIGO_CONDICAO_PAGAMENTO").asInteger(), 871);
      EXPECT_EQ(p.fieldByName("ID_ESPECIE_COBRANCA").asInteger(), 871);
      EXPECT_EQ(abertas, c.telas) << c.prepara;
      if (p.isEditing()) p.cancel();
      f.setModalResult(ui::mrCancel);
    });
    lista->origem = "CA";
    orders::AbreDetalhePedido(*lista, true);
    telas.verify();
    prompts.verify();
    if (*c.desfaz) test::superExec(c.desfaz);
  }
}

// The items grid follows the price table: "Nº Itens" and "Preço Mínimo" show for a table that
// varies by units sold, whichever exit sets the table; each item's own table shows only where
// items carry one (MULTI_TABELA_APP_PEDIDO).
TEST_F(EditorPedidoItens, AsColunasDaGradeSeguemATabelaDePreco) {
  test::superExec(R"(
    INSERT INTO varno_ven.tabela_preco (sequencial_tabela_preco, numero_tabela, descricao, tipo_preco, codigo_empresa,
                                        tipo_qtde_negociada, variacao_unidade_vendida)
      VALUES (872, 872, 'Por unidade', 'UN', 871, 'I', 1) ON CONFLICT DO NOTHING;
    INSERT INTO varno_ven.tabela_preco_representante (sequencial_tabela_preco, codigo_representante)
      SELECT 872, 871 WHERE NOT EXISTS (SELECT 1 FROM varno_ven.tabela_preco_representante
                                         WHERE sequencial_tabela_preco = 872);
  )");
  const auto visivel = [](TF_DigitacaoPedidoDetalhe& e, const char* campo) {
    const int i = e.componentRef<ui::DataGrid>("cxGridItens").columnOf(QString::fromUtf8(campo));
    EXPECT_GE(i, 0) << campo;
    return i >= 0 && e.componentRef<ui::DataGrid>("cxGridItens").column(i).visible;
  };
  for (int multi : {0, 1}) {
    test::superExec("UPDATE varno.config_varno SET multi_tabela_app_pedido = " + std::to_string(multi));
    ScriptedPrompts prompts;
    abre([&](TF_DigitacaoPedidoDetalhe& e) {
      EXPECT_EQ(visivel(e, "NUMERO_TABELA"), multi == 1);
      EXPECT_EQ(visivel(e, "DESCRICAO_TABELA"), multi == 1);
      EXPECT_FALSE(visivel(e, "QUANTIDADE_ITEM_FATOR"));
      EXPECT_FALSE(visivel(e, "PRECO_MINIMO"));
      e.pedido().fieldByName("NUMERO_TABELA").setValue(db::Value(std::string("872")));
      e.DBEdit5Exit();
      EXPECT_TRUE(visivel(e, "QUANTIDADE_ITEM_FATOR"));
      EXPECT_TRUE(visivel(e, "PRECO_MINIMO"));
      e.pedido().fieldByName("NUMERO_TABELA").setValue(db::Value(std::string("871")));
      e.DBEdit5Exit();
      EXPECT_FALSE(visivel(e, "QUANTIDADE_ITEM_FATOR"));
      EXPECT_FALSE(visivel(e, "PRECO_MINIMO"));
    });
  }
  test::superExec("UPDATE varno.config_varno SET multi_tabela_app_pedido = NULL");
  // An order opened on a table that varies by units sold shows both columns from the start.
  test::superExec("UPDATE varno_ven.tabela_preco SET variacao_unidade_vendida = 1 WHERE sequencial_tabela_preco = 871");
  abre([&](TF_DigitacaoPedidoDetalhe& e) {
    EXPECT_TRUE(visivel(e, "QUANTIDADE_ITEM_FATOR"));
    EXPECT_TRUE(visivel(e, "PRECO_MINIMO"));
  });
  test::superExec("UPDATE varno_ven.tabela_preco SET variacao_unidade_vendida = 0 WHERE sequencial_tabela_preco = 871");
  // The shipped units of the items show for a return bulletin's order only.
  for (const QString& origem : {QStringLiteral("CA"), QStringLiteral("BO")}) {
    ScriptedPrompts prompts;
    abre([&](TF_DigitacaoPedidoDetalhe& e) { EXPECT_EQ(visivel(e, "QUANTIDADE_EXPEDIDO"), origem == "BO"); }, nullptr,
         origem);
  }
}

// Order 8701's item 87011 on a price table of its own (874), with items carrying their own
// table (MULTI_TABELA_APP_PEDIDO = 1) while the object lives.
struct ItemComTabelaPropria {
  ItemComTabelaPropria() {
    test::superExec(R"(
      UPDATE varno.config_varno SET multi_tabela_app_pedido = 1;
      INSERT INTO varno_ven.tipo_tabela (id_tipo_tabela, descricao, permitir_alterar_preco) VALUES (874, 'Fixo', 0)
        ON CONFLICT DO NOTHING;
      INSERT INTO varno_ven.tabela_preco (sequencial_tabela_preco, numero_tabela, descricao, tipo_preco, codigo_empresa,
                                          variacao_unidade_vendida, id_tipo_tabela)
        VALUES (874, 874, 'Preco fixo', 'UN', 871, 0, 874), (875, 875, 'A prazo', 'CA', 871, 0, NULL)
        ON CONFLICT DO NOTHING;
      INSERT INTO varno_ven.tabela_preco_representante (sequencial_tabela_preco, codigo_representante)
        VALUES (875, 871), (874, 871);
      INSERT INTO varno_ven.item_preco (sequencial_tabela_preco, sequencial_produto, preco)
        SELECT 874, 8701, 20 WHERE NOT EXISTS (SELECT 1 FROM varno_ven.item_preco
                                               WHERE sequencial_tabela_preco = 874 AND sequencial_produto = 8701);
      INSERT INTO varno_ven.item_pedido (sequencial_item_pedido, sequencial_pedido, sequencial_produto, quantidade,
                                         valor_unitario, tipo_unidade_medida, modo_embarque, expedido)
        VALUES (87011, 8701, 8701, 3, 20, 'P', 'L', 0) ON CONFLICT DO NOTHING;
      UPDATE varno_ven.item_pedido SET sequencial_tabela_preco = 874 WHERE sequencial_item_pedido = 87011;
    )");
  }
  ~ItemComTabelaPropria() {
    test::superExec(
        "UPDATE varno.config_varno SET multi_tabela_app_pedido = 0;"
        "UPDATE varno_ven.item_pedido SET sequencial_tabela_preco = NULL WHERE sequencial_item_pedido = 87011;"
        "DELETE FROM varno_ven.tabela_preco_representante WHERE sequencial_tabela_preco IN (874, 875);");
  }
};

// Items with their own price table (MULTI_TABELA_APP_PEDIDO = 1): an existing item opens on its own
// table, the one the combo shows, whatever the list's first row is; the price rule, the table
// check and the save follow that table (the list's first row was taken: an item on a table that
// fits the order was refused "neither condition" or priced by another table's rule).
TEST_F(EditorPedidoItens, UmItemComTabelaPropriaAbreESalvaNaSuaTabela) {
  ItemComTabelaPropria tabelaPropria;
  ScriptedPrompts prompts;
  ScriptedModalRunner telas;
  abre([&](TF_DigitacaoPedidoDetalhe& e) {
    telas.once("F_DigitacaoPedidoDetalheProduto", [](ui::Form& f) {
      auto& t = static_cast<TF_DigitacaoPedidoDetalheProduto&>(f);
      ASSERT_FALSE(t.componentRef<QFrame>("pnlTabelaPreco").isHidden());
      ASSERT_GE(t.Q_TabelaPreco.recordCount(), 3);
      EXPECT_FALSE(t.componentRef<ui::DbLookupCombo>("cmbTabelaPreco").isEnabled())
          << "an existing item's table is fixed";
      EXPECT_EQ(t.vSequencialTabelaPreco, 874);
      EXPECT_EQ(t.Q_TabelaPreco.fieldByName("SEQUENCIAL_TABELA_PRECO").asInteger(), 874) << "the row the combo shows";
      EXPECT_FALSE(t.AlteraPreco) << "the item's table does not let the price change";
      t.componentRef<ui::DbEdit>("DBEdit2").selectAll();
      QTest::keyClicks(&t.componentRef<ui::DbEdit>("DBEdit2"), "4");
      ui::guard([&t] { ui::runExitHandler(&t.componentRef<ui::DbEdit>("DBEdit2")); });
      t.B_Grava->click();
      EXPECT_FALSE(t.isVisible()) << "saved and closed";
    });
    ASSERT_TRUE(e.Q_Item_Pedido.locate("SEQUENCIAL_ITEM_PEDIDO", db::Value(87011.0)));
    e.componentRef<QPushButton>("B_Altera").click();
    EXPECT_DOUBLE_EQ(
        db::scalar("SELECT QUANTIDADE * 1000 + SEQUENCIAL_TABELA_PRECO FROM VARNO_VEN.ITEM_PEDIDO "
                   "WHERE SEQUENCIAL_ITEM_PEDIDO = 87011")
            .asFloat(),
        4874);
  }, &telas);
  telas.verify();
  prompts.verify();
}

// Each form of the item screen names datasets and fields the screen really has: bound again
// against the open item row and price tables, every control shows a field of its dataset; a
// field the dataset lacks stops the binding.
TEST_F(EditorPedidoItens, CadaFormularioDaTelaDeItemLigaAosSeusDados) {
  ItemComTabelaPropria tabelaPropria;
  ScriptedPrompts prompts;
  ScriptedModalRunner telas;
  abre([&](TF_DigitacaoPedidoDetalhe& e) {
    telas.once("F_DigitacaoPedidoDetalheProduto", [](ui::Form& f) {
      auto& t = static_cast<TF_DigitacaoPedidoDetalheProduto&>(f);
      for (const char* form : {"pnlGeralProduto", "pnlGeralValores", "TabSheet2", "TabSheet3", "tabObs"}) {
        SCOPED_TRACE(form);
        auto& raiz = t.componentRef<QWidget>(QString::fromUtf8(form));
        EXPECT_GT(ui::bindDataControls(&raiz, t.papeis()), 0);
        for (QWidget* w : raiz.findChildren<QWidget*>()) {
          if (!w->property("dataSource").isValid()) continue;
          SCOPED_TRACE(w->objectName().toStdString());
          ui::DataAwareControl* c = ui::dataAware(w);
          ASSERT_NE(c, nullptr);
          EXPECT_NE(c->field(), nullptr) << c->dataField().toStdString();
          if (auto* l = qobject_cast<ui::DbLookupCombo*>(w)) {
            ASSERT_TRUE(l->listSource() && l->listSource()->dataset()->active());
            EXPECT_NE(l->listSource()->dataset()->findField(l->keyField().toStdString()), nullptr);
            EXPECT_NE(l->listSource()->dataset()->findField(l->listField().toStdString()), nullptr);
          }
        }
      }
      auto& nome = t.componentRef<ui::DbText>(QStringLiteral("DBTextNome"));
      nome.setProperty("dataField", QStringLiteral("NOME_QUE_NAO_HA"));
      EXPECT_THROW(ui::bindDataControls(&t.componentRef<QWidget>(QStringLiteral("pnlGeralProduto")), t.papeis()),
                   std::logic_error);
      nome.setProperty("dataField", QStringLiteral("NOME"));
      auto& combo = t.componentRef<ui::DbLookupCombo>(QStringLiteral("cmbTabelaPreco"));
      combo.setProperty("listField", QStringLiteral("DESCRICAO_QUE_NAO_HA"));
      EXPECT_THROW(ui::bindDataControls(&combo, t.papeis()), std::logic_error);
      combo.setProperty("listField", QStringLiteral("DESCRICAO"));
      t.B_Sair->click();
    });
    ASSERT_TRUE(e.Q_Item_Pedido.locate("SEQUENCIAL_ITEM_PEDIDO", db::Value(87011.0)));
    e.B_Altera->click();
  }, &telas);
  telas.verify();
  prompts.verify();
}

// Where the company lets the item's commission change (ALTERA_COMISSAO_ITEM_PEDIDO), the commission
// typed on an existing item is stored (the items' modify statement left it out, so the change was
// lost); elsewhere it is not written by a change.
TEST_F(EditorPedidoItens, AComissaoDoItemGravaOndeAEmpresaDeixaAlterar) {
  test::superExec(R"(
    INSERT INTO varno_ven.item_pedido (sequencial_item_pedido, sequencial_pedido, sequencial_produto, quantidade,
                                       valor_unitario, tipo_unidade_medida, modo_embarque, expedido, comissao)
      VALUES (87011, 8701, 8701, 3, 20, 'P', 'L', 0, 2) ON CONFLICT DO NOTHING;
    UPDATE varno_ven.item_pedido SET comissao = 2 WHERE sequencial_item_pedido = 87011;
    UPDATE varno_rh.funcionario SET permite_visualizar_comissao = 1, modo_alteracao_comissao = 2
     WHERE codigo_funcionario = 9871;
  )");
  struct Caso {
    int altera;       // the company's ALTERA_COMISSAO_ITEM_PEDIDO
    double gravada;   // the item's commission afterwards
  } casos[] = {{1, 7.5}, {0, 2}};
  for (const Caso& c : casos) {
    test::superExec("UPDATE varno_ven.parametros SET altera_comissao_item_pedido = " + std::to_string(c.altera) +
                    " WHERE codigo_empresa = 871;"
                    "UPDATE varno_ven.item_pedido SET comissao = 2 WHERE sequencial_item_pedido = 87011");
    lista->Q_Parametros.close();  // the list reads its company's parameters when it opens
    lista->Q_Parametros.open();
    ScriptedPrompts prompts;
    ScriptedModalRunner telas;
    abre([&](TF_DigitacaoPedidoDetalhe& e) {
      telas.once("F_DigitacaoPedidoDetalheProduto", [&](ui::Form& f) {
        auto& t = static_cast<TF_DigitacaoPedidoDetalheProduto&>(f);
        EXPECT_EQ(t.componentRef<ui::DbEdit>("DBEdit1").isVisible(), c.altera == 1)
            << "the commission shows where it may change";
        t.MainTable->fieldByName("COMISSAO").setAsFloat(7.5);
        t.B_Grava->click();
      });
      ASSERT_TRUE(e.Q_Item_Pedido.locate("SEQUENCIAL_ITEM_PEDIDO", db::Value(87011.0)));
      e.componentRef<QPushButton>("B_Altera").click();
    }, &telas);
    telas.verify();
    prompts.verify();
    EXPECT_DOUBLE_EQ(
        db::scalar("SELECT COMISSAO FROM VARNO_VEN.ITEM_PEDIDO WHERE SEQUENCIAL_ITEM_PEDIDO = 87011").asFloat(),
        c.gravada)
        << c.altera;
  }
  test::superExec("UPDATE varno_ven.parametros SET altera_comissao_item_pedido = 0 WHERE codigo_empresa = 871;"
                  "UPDATE varno_rh.funcionario SET permite_visualizar_comissao = 0 WHERE codigo_funcionario = 9871");
}

}  // namespace
