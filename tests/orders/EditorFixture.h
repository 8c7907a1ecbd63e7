/*
 * Gives a suite one seller session and one set of seeded rows for its whole run, and a fresh order
 * list for each test. A derived suite calls abreSuite() first and then semeiaEditorPedido(), and
 * adds its own orders afterwards because they refer to the shared customers, agents and price
 * tables. SetUp then builds the list, publishes it through the global F_DigitacaoPedido and
 * selects company 801, so the session, the seeded rows and the list must agree on that number.
 * TearDown drops the list before the suite's teardown closes the session under it.
 */
#pragma once
// What the order editor's suites share: VENDEDOR's connection on company 801 and the
// company, agents, customers, categories, price tables and species they start from.

#include <gtest/gtest.h>

#include <memory>

#include "TestDb.h"
#include "orders/U_DigitacaoPedido.h"
#include "orders/U_DigitacaoPedidoDetalhe.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"

namespace varno::test {

// Opens VENDEDOR's connection and sets company 801 on it; the caller owns it.
inline db::Connection* abreConexaoEditor() {
  // The name "Data_Base" is the key under which db::Connection::byName finds this session, as the
  // order action tests do. The object comes from a plain new, so whoever receives it has to delete
  // it.
  auto* conn = new db::Connection("Data_Base");
  // Server, port, database and password come from the TestDb helpers, so the same code runs
  // against whatever server the test run was given. The user name is fixed because the seeded
  // permission, employee and credit rows are written for VENDEDOR.
  conn->setParamLines({"SERVER NAME=" + host() + ":" + port(),
                       "DATABASE NAME=" + databaseName(), "USER NAME=VENDEDOR",
                       "PASSWORD=" + password("VENDEDOR"), "LANGUAGE=1"});
  conn->open();
  // The function is selected for its effect on the session, and its result is dropped. In the
  // AbreDetalhe suite this runs before company 801 has been inserted, so it has to work while that
  // row does not exist yet.
  db::exec("SELECT VARNO.PKG_VARNO.SET_EMPRESA(801) FROM DUAL");
  return conn;
}

// Seeds the shared rows; run once per database.
inline void semeiaEditorPedido() {
  // A second run would repeat inserts that have no ON CONFLICT clause, such as company 801. The
  // employee insert has one because a row for VENDEDOR may already exist, and the UPDATE after it
  // sets two rights by username in either case. Customers 1 and 2 go in bare and are completed
  // later: id_entidade becomes 100 + codigo_cliente, so 101 and 102, which must be inserted before
  // that UPDATE. Price tables 22 and 23 are a pair: 22 goes from 'L' five days ago to 'B'
  // yesterday and 23 the other way round, so their latest events differ.
  superExec(R"(
    INSERT INTO varno.config_varno (id_config_varno) VALUES (1) ON CONFLICT DO NOTHING;
    INSERT INTO varno_fis.empresa (codigo_empresa, razao_social) VALUES (801, 'Carnes Pedido');
    INSERT INTO varno_ven.parametros (codigo_empresa, tipo_nome_cliente, corte_automatico_pedido,
                                      ped_exibir_obs_corpo, ped_exibir_obs_faturamento, utiliza_frete_pedido,
                                      ativar_controle_anali_credito)
      VALUES (801, 'R', 1, 1, 0, 1, 1);
    INSERT INTO varno.usuario_empresa (username, codigo_empresa) VALUES ('VENDEDOR', 801);
    INSERT INTO varno_ven.produto (codigo_produto, descricao, codigo_unidade_medida, codigo_unidade_peso, peso_liquido)
      VALUES ('P1', 'PICANHA', 'KG', 'KG', 1), ('P2', 'ALCATRA', 'KG', 'KG', 1) ON CONFLICT DO NOTHING;
    INSERT INTO varno_rh.funcionario (codigo_funcionario, nome, username, visualizar_pedidos, cancelar_pedido,
                                      visualiza_frete_pedido, permite_liberar_preco_venda)
      VALUES (9201, 'Vendedor', 'VENDEDOR', 1, 1, 1, 1) ON CONFLICT DO NOTHING;
    UPDATE varno_rh.funcionario SET visualiza_frete_pedido = 1, permite_liberar_preco_venda = 1
     WHERE username = 'VENDEDOR';
    INSERT INTO varno_ven.permissao_analise_credito (codigo_empresa, usuario, solicitar_credito)
      VALUES (801, 'VENDEDOR', 0);
    INSERT INTO varno_ven.entidade (id_entidade, nome) VALUES (1, 'Agente Um');
    INSERT INTO varno_fin.representante (codigo_representante, nome_fantasia, id_entidade) VALUES (1, 'AGENTE 1', 1);
    INSERT INTO varno_ven.tabela_preco (sequencial_tabela_preco, numero_tabela, descricao) VALUES (1, 1, 'Tabela');
    INSERT INTO varno_ven.condicao_pagamento (sequencial_condicao_pagamento, codigo_condicao_pagamento, descricao)
      VALUES (1, 1, '30 dias');
    INSERT INTO varno_ven.categoria_pedido (sequencial_categoria_pedido, descricao, consulta_sit_cliente_sefaz)
      VALUES (1, 'Venda', NULL), (2, 'Sem consulta', 0);
    INSERT INTO varno_fin.especie_cobranca (id_especie_cobranca, descricao, tipo, valida_minimo_parcelas,
                                            valor_minimo_parcela)
      VALUES (1, 'Boleto', 'CO', '1', 1234.5), (2, 'Cartao', 'CT', '0', NULL), (3, 'Carteira', 'CA', '0', NULL);
    INSERT INTO varno_fin.especie_cobranca_repres (codigo_representante, id_especie_cobranca, pedido_minimo)
      VALUES (1, 1, 0);
    INSERT INTO varno_fin.especie_cobranca_cliente (codigo_cliente, id_especie_cobranca) VALUES (2, 2);
    INSERT INTO varno_fin.especie_cobranca_condicao (sequencial_condicao_pagamento, id_especie_cobranca)
      VALUES (1, 1), (1, 2);
    INSERT INTO varno_fin.regiao_venda (sequencial_regiao_venda, descricao) VALUES (1, 'NORTE'), (2, 'SUL');
    UPDATE varno_ven.tabela_preco SET tipo_preco = 'UN' WHERE sequencial_tabela_preco = 1;
    -- customers of the exit tests: entity codes (311...) differ from the customer codes (11...)
    INSERT INTO varno_ven.entidade (id_entidade, nome, codigo_entidade, fantasia)
      VALUES (111, 'Onze', 311, 'ONZE'), (112, 'Doze', 312, 'DOZE'), (113, 'Treze', 313, 'TREZE');
    UPDATE varno_fin.representante SET razao_social = 'Agente Um' WHERE codigo_representante = 1;
    INSERT INTO varno_fin.cliente (codigo_cliente, razao_social, nome_fantazia, cgc, sequencial_regiao_venda,
                                   id_entidade, sequencial_situacao_cliente)
      VALUES (11, 'Cliente Onze', 'ONZE', '11', 1, 111, 5), (12, 'Cliente Doze', 'DOZE', '12', 2, 112, 5),
             (13, 'Cliente Treze', 'TREZE', '13', 1, 113, 6);
    INSERT INTO varno_fin.cliente_representante (codigo_cliente, codigo_representante) VALUES (11, 1), (12, 1);
    INSERT INTO varno_fin.cliente_representante (codigo_cliente, codigo_representante, data_exclusao)
      VALUES (13, 1, sysdate());
    INSERT INTO varno_fin.regiao_representante (codigo_representante, sequencial_regiao_venda) VALUES (1, 1);
    INSERT INTO varno_fin.cidade (id_cidade, descricao, uf, codigo_municipio_ibge)
      VALUES (70, 'Cidade', 'SP', 3550308), (71, 'Sem IBGE', 'SP', NULL);
    INSERT INTO varno_fin.cep (cep, codigo_cidade) VALUES ('01000-000', 70), ('02000-000', 71);
    UPDATE varno_ven.entidade SET cep = '01000-000' WHERE id_entidade IN (111, 112, 113);
    UPDATE varno_fin.cliente SET cep = '01000-000' WHERE codigo_cliente IN (11, 12);
    UPDATE varno_fin.cliente SET cep = '99999-999' WHERE codigo_cliente = 13;
    UPDATE varno_ven.entidade SET codigo_entidade = 500, fantasia = 'AGENTE UM' WHERE id_entidade = 1;
    INSERT INTO varno_ven.entidade (id_entidade, nome, codigo_entidade, fantasia, ativa)
      VALUES (2, 'Agente Inativo', 501, 'INATIVO', 0), (3, 'Agente Sem Regiao', 502, 'SEM REGIAO', 1);
    INSERT INTO varno_fin.representante (codigo_representante, razao_social, id_entidade)
      VALUES (3, 'Agente Inativo', 2), (4, 'Agente Sem Regiao', 3);
    INSERT INTO varno_fin.regiao_usuario (sequencial_regiao_venda, username) VALUES (1, 'OUTRO');
    INSERT INTO varno_fin.condicao_situacao (sequencial_situacao_cliente, sequencial_condicao_pagamento, principal)
      VALUES (5, 1, 0);
    INSERT INTO varno_fin.especie_cobranca_cliente (codigo_cliente, id_especie_cobranca, padrao)
      VALUES (11, 1, 0), (11, 2, 1);
    INSERT INTO varno_ven.categoria_pedido (sequencial_categoria_pedido, descricao, ativa, faturamento_produto_falta)
      VALUES (7, 'Do agente', 1, 0), (8, 'Falta', 1, 1), (9, 'Inativa', 0, 0), (10, 'De outro', 1, 0);
    INSERT INTO varno_ven.categoria_pedido_representante (sequencial_categoria_pedido, codigo_representante)
      VALUES (7, 1), (8, 1), (9, 1), (10, 2);
    INSERT INTO varno_ven.condicao_pagamento (sequencial_condicao_pagamento, codigo_condicao_pagamento, descricao)
      VALUES (2, 2, 'Sem parcelas'), (3, 3, 'Outra empresa');
    INSERT INTO varno_ven.parcela_condicao (sequencial_condicao_pagamento, numero_parcela, dias)
      VALUES (1, 1, 30), (3, 1, 30);
    INSERT INTO varno_fin.condicao_situacao (sequencial_situacao_cliente, sequencial_condicao_pagamento, codigo_empresa)
      VALUES (6, 1, NULL), (6, 2, NULL), (6, 3, 999);
    INSERT INTO varno_ven.tabela_preco (sequencial_tabela_preco, numero_tabela, descricao, tipo_qtde_negociada,
                                        variacao_unidade_vendida)
      VALUES (20, 20, 'Do agente', NULL, 0), (21, 21, 'Do cliente', 'P', 1), (22, 22, 'Bloqueada', NULL, 0),
             (23, 23, 'Liberada', NULL, 0);
    INSERT INTO varno_ven.tabela_preco_representante (sequencial_tabela_preco, codigo_representante)
      VALUES (20, 1), (22, 1), (23, 1);
    INSERT INTO varno_fin.cliente_tabela_preco (codigo_cliente, sequencial_tabela_preco) VALUES (11, 21);
    UPDATE varno_ven.tabela_preco SET tipo_preco = 'UN' WHERE sequencial_tabela_preco IN (21, 23);
    INSERT INTO varno_ven.ocorrencia_tabela_preco (sequencial_tabela_preco, data, situacao)
      VALUES (22, sysdate() - 5, 'L'), (22, sysdate() - 1, 'B'), (23, sysdate() - 5, 'B'), (23, sysdate() - 1, 'L');
    INSERT INTO varno_fin.cliente (codigo_cliente, razao_social, nome_fantazia, cgc, sequencial_regiao_venda)
      VALUES (1, 'Cliente Um Ltda', 'UM', '11222333000199', 1), (2, 'Cliente Dois', 'DOIS', '22', 1);
    -- the orders' customers pass the header rules: entity (codes 301, 302), address, situation, agent
    INSERT INTO varno_ven.entidade (id_entidade, nome, codigo_entidade, fantasia, cep)
      VALUES (101, 'Cliente Um Ltda', 301, 'UM', '01000-000'), (102, 'Cliente Dois', 302, 'DOIS', '01000-000');
    UPDATE varno_fin.cliente SET id_entidade = 100 + codigo_cliente, cep = '01000-000', sequencial_situacao_cliente = 5,
                                 tipo_pessoa = 'F'
     WHERE codigo_cliente IN (1, 2);
    INSERT INTO varno_fin.cliente_representante (codigo_cliente, codigo_representante) VALUES (1, 1), (2, 1);
    INSERT INTO varno_ven.categoria_pedido_representante (sequencial_categoria_pedido, codigo_representante)
      VALUES (1, 1), (2, 1);
    INSERT INTO varno_ven.tabela_preco_representante (sequencial_tabela_preco, codigo_representante) VALUES (1, 1);
  )");
}

// A suite on VENDEDOR's connection with the order list of company 801 on screen for each
// test; the item routines are taken off after each. A suite seeds its rows in its own
// SetUpTestSuite after calling abreSuite().
class ListaDePedidos : public ::testing::Test {
 protected:
  // Call this once per suite, before seeding or building a list. The assignment takes over
  // ownership and would not release a session already held in conn_.
  static void abreSuite() { conn_ = abreConexaoEditor(); }
  static void TearDownTestSuite() {
    // Runs after the last test's TearDown, so no list from the fixture is alive when the session
    // goes. Deleting a null pointer does nothing, which covers a suite whose set-up failed before
    // conn_ was assigned.
    delete conn_;
    // The pointer is shared by the suites derived from this class within one program, so it must
    // not keep the address of a deleted session.
    conn_ = nullptr;
  }
  void SetUp() override {
    lista_ = std::make_unique<orders::TF_DigitacaoPedido>();
    // The global does not own the form; lista_ does. It is set before the company is selected, so
    // code reached from selecionaEmpresa can already find the list through it.
    orders::F_DigitacaoPedido = lista_.get();
    lista_->selecionaEmpresa(801);
  }
  void TearDown() override {
    lista_.reset();
    // Itens is a static member and outlives the form, so routines a test plugged in would
    // otherwise still be there for the next test.
    orders::TF_DigitacaoPedidoDetalhe::Itens = {};
  }

  // Static because gtest builds a new fixture object for each test while the session has to last
  // for the suite; inline lets the header define it without a separate source file.
  inline static db::Connection* conn_ = nullptr;
  std::unique_ptr<orders::TF_DigitacaoPedido> lista_;
};

}  // namespace varno::test
