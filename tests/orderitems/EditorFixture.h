/*
 * Gives suites a ready-made order and drives its editor without a user. The rows go in first
 * through semeiaEditorItens, run by the suite; SetUp then opens VENDEDOR's session, builds the
 * order list on it and registers the item hooks; abre finds the seeded order and opens its editor
 * as a modal form, running the caller's function inside it. The list pointer and the item hooks
 * are global, so two such fixtures can't be alive at once. Checks made after abre returns see the
 * editor already closed.
 */
#pragma once
// What the items-inside-the-editor suites share: company 871 with its agent, customer 871,
// price table, payment terms, product 8701 and open order 8701 of one item (87011), and
// VENDEDOR's connection on that company.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "TestDb.h"
#include "orderitems/EditorItensPedido.h"
#include "orders/U_DigitacaoPedido.h"
#include "orders/U_DigitacaoPedidoDetalhe.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/ui/testing/ScriptedPrompts.h"

namespace varno::test {

// Seeds the shared rows; run once per database.
inline void semeiaEditorItens() {
  // The keys are fixed, so a second run would clash with the rows already there; the rows with ON
  // CONFLICT may have been put in by another suite and are then left as they are. Order 8701 is
  // open and dated today, matching the date that abre searches with. Its item's unit price, 20,
  // equals the price in table 871, so the line starts without a price difference.
  superExec(R"(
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
                                  numero_pedido, sequencial_condicao_pagamento, usuario_digitacao,
                                  sequencial_categoria_pedido, id_especie_cobranca)
      VALUES (8701, 871, 871, 871, 871, 871, 'A', 0, trunc(sysdate()), '8701', 871, 'VENDEDOR', 871, 871);
    INSERT INTO varno_ven.item_pedido (sequencial_item_pedido, sequencial_pedido, sequencial_produto, quantidade,
                                       valor_unitario, tipo_unidade_medida, modo_embarque, expedido)
      VALUES (87011, 8701, 8701, 3, 20, 'P', 'L', 0);
  )");
}

// VENDEDOR's connection with company 871 set on it.
inline std::unique_ptr<db::Connection> abreConexaoEditorItens() {
  auto conexao = std::make_unique<db::Connection>("Data_Base");
  conexao->setParamLines({"SERVER NAME=" + host() + ":" + port(),
                          "DATABASE NAME=" + databaseName(), "USER NAME=VENDEDOR",
                          "PASSWORD=" + password("VENDEDOR"), "LANGUAGE=1"});
  conexao->open();
  // The company is a setting of the session, so it can be set only after open. db::exec names no
  // connection and relies on the one just opened.
  db::exec("SELECT VARNO.PKG_VARNO.SET_EMPRESA(871) FROM DUAL");
  return conexao;
}

// The list on company 871 with the items' hooks installed; a suite seeds its rows in its own
// SetUp, then calls this one.
class EditorItens : public ::testing::Test {
 protected:
  // The connection comes first, as the list works through it. The global pointer is set before the
  // company is chosen, so code reached from there can already find the list.
  void SetUp() override {
    conexao = abreConexaoEditorItens();
    lista = std::make_unique<orders::TF_DigitacaoPedido>();
    orders::F_DigitacaoPedido = lista.get();
    lista->selecionaEmpresa(871);
    // Done for every test, since TearDown clears the hooks.
    orderitems::RegistraItensPedido();
  }
  // Takes things down in reverse: the list goes while its connection is still open, and the hooks
  // are cleared so that a suite without item screens doesn't inherit them.
  void TearDown() override {
    lista.reset();
    orders::TF_DigitacaoPedidoDetalhe::Itens = {};
    conexao.reset();
  }
  // Shows the editor on order 8701 (origin "CA" unless told); the item screens are driven by the
  // same runner.
  void abre(const std::function<void(orders::TF_DigitacaoPedidoDetalhe&)>& dentro,
            uitest::ScriptedModalRunner* telas = nullptr, const QString& origem = QStringLiteral("CA")) {
    lista->ConsultaPedidoRomaneio(871, 8701, 871, db::DateTime::now().date());
    // A failed ASSERT leaves abre and not the calling test, so the caller's function is then never
    // run.
    ASSERT_EQ(lista->MainTable.recordCount(), 1);
    lista->origem = origem;
    // Declared out here so that a runner made for lack of the caller's own lives until the editor
    // has closed. A caller that expects item screens passes its runner, so the nested forms find
    // their handlers in the same place.
    std::unique_ptr<uitest::ScriptedModalRunner> proprio;
    if (!telas) proprio = std::make_unique<uitest::ScriptedModalRunner>();
    uitest::ScriptedModalRunner& runner = telas ? *telas : *proprio;
    runner.on("F_DigitacaoPedidoDetalhe", [&](ui::Form& f) {
      dentro(static_cast<orders::TF_DigitacaoPedidoDetalhe&>(f));
      // Closing stores nothing: a test that wants its changes kept has to save them inside dentro.
      if (lista->MainTable.isEditing()) lista->MainTable.cancel();
      f.setModalResult(ui::mrCancel);
    });
    // Blocks until the handler above has run and closed the editor, so the handler is registered
    // first.
    orders::AbreDetalhePedido(*lista, false);
  }

  // Members are destroyed last to first, so the list, declared after the connection, goes before
  // it even without TearDown.
  std::unique_ptr<db::Connection> conexao;
  std::unique_ptr<orders::TF_DigitacaoPedido> lista;
};

}  // namespace varno::test
