/*
 * Fills the test database with the approval tests' rows and opens the seller's session they run
 * on. semeia() comes first: conecta() selects the company it inserts, and permiteForaFaixa()
 * updates the employee row it inserts. Seeding and the permission switch go through superExec()
 * rather than the seller's connection, so they need no open session from conecta().
 */
#pragma once
// "Data_Base" is the seller's session (VENDEDOR) on company 851 with a small
// price register: client 701 (entity 501) of agent 801 (entity 502), tables
// 100 ('CA', term 30 only), 200 ('UN') and 300 (varies by sold unit), products
// 1001 Picanha (100,00 in table 100), 1002 Alcatra (50,00), 1003 Maminha.
// VENDEDOR's band: 0 to 10 % of discount.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "TestDb.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"

namespace aprovacoes_teste {

inline void semeia() {
  // An inline function has a single copy of this static across all translation units, so the
  // inserts run once per process even though several test files may include this header and every
  // SetUp() calls it.
  static bool feito = false;
  if (feito) return;
  // Set before the SQL runs, so a seeding that ends in an exception is not attempted again in the
  // same process.
  feito = true;
  // Rows link by internal numbers, not by the codes in the comment above: item_preco (21, 31, 100,
  // ...) is product 1001 in table 100 at 100,00, and condition 11 is term 30. Several gaps are
  // useful as negative cases: product 1003 has no price in any table, entity 504 is neither client
  // nor agent, client 703 hangs on the inactive entity 503, table 300 is not linked to agent 801,
  // and the amount band 2 is assigned to no user. Client 702 carries the cgc that 701 names as its
  // cgc_matriz.
  varno::test::superExec(R"(
    INSERT INTO varno_fis.empresa (codigo_empresa, razao_social) VALUES (851, 'Carnes Aprov');
    INSERT INTO varno_ven.parametros (codigo_empresa, tabela_preco_descentralizada, ativar_controle_anali_credito)
      VALUES (851, 0, 1);
    INSERT INTO varno.usuario_empresa (username, codigo_empresa) VALUES ('VENDEDOR', 851);
    INSERT INTO varno_rh.funcionario (codigo_funcionario, nome, username, codigo_empresa, permite_prec_fora_fx_liberacao)
      VALUES (9851, 'Vendedor', 'VENDEDOR', 851, 0);
    INSERT INTO varno_ven.entidade (id_entidade, codigo_entidade, nome, fantasia, razao_social, cgc, ativa) VALUES
      (1001, 501, 'Cliente Um', 'CLI UM', 'Cliente Um Ltda', '11', 1),
      (1002, 502, 'Agente Um', 'REP UM', 'Agente Um Ltda', '33', 1),
      (1003, 503, 'Cliente Inativo', 'CLI INATIVO', 'Inativo Ltda', '44', 0),
      (1004, 504, 'Nem cliente', 'NADA', 'Nada Ltda', '55', 1);
    INSERT INTO varno_fin.situacao_cliente (sequencial_situacao_cliente, descricao) VALUES (1, 'Normal');
    INSERT INTO varno_fin.cliente (codigo_cliente, razao_social, nome_fantazia, tipo_pessoa, cgc, cgc_matriz,
                                   id_entidade, sequencial_situacao_cliente, limite_credito, limite_pedido)
      VALUES (701, 'Cliente Um Ltda', 'CLI UM', 'J', '11', '22', 1001, 1, 10000, 3000),
             (702, 'Matriz Ltda', 'MATRIZ', 'J', '22', NULL, NULL, 1, 0, 50000),
             (703, 'Inativo Ltda', 'CLI INATIVO', 'F', '44', NULL, 1003, 1, 0, 0);
    INSERT INTO varno_fin.representante (codigo_representante, razao_social, id_entidade)
      VALUES (801, 'Agente Um Ltda', 1002);
    INSERT INTO varno_fin.cliente_representante (codigo_cliente, codigo_representante) VALUES (701, 801), (703, 801);
    INSERT INTO varno_ven.condicao_pagamento (sequencial_condicao_pagamento, codigo_condicao_pagamento, descricao)
      VALUES (11, 30, '30 dias'), (12, 60, '60 dias'), (13, 90, '90 dias');
    INSERT INTO varno_fin.condicao_situacao (sequencial_situacao_cliente, sequencial_condicao_pagamento, principal)
      VALUES (1, 11, 0), (1, 12, 1);
    INSERT INTO varno_ven.tabela_preco (sequencial_tabela_preco, numero_tabela, descricao, tipo_preco, codigo_empresa,
                                        variacao_unidade_vendida, cancelado)
      VALUES (21, 100, 'Tabela CA', 'CA', 851, 0, 0), (22, 200, 'Tabela UN', 'UN', 851, 0, 0),
             (23, 300, 'Tabela Var', 'CA', 851, 1, 0);
    INSERT INTO varno_ven.tabela_preco_condicao (sequencial_tabela_preco, sequencial_condicao_pagamento)
      VALUES (21, 11), (23, 11);
    INSERT INTO varno_ven.tabela_preco_representante (sequencial_tabela_preco, codigo_representante)
      VALUES (21, 801), (22, 801);
    INSERT INTO varno_fin.cliente_tabela_preco (codigo_cliente, sequencial_tabela_preco, padrao) VALUES (701, 21, 1);
    INSERT INTO varno_ven.produto (codigo_produto, descricao, sequencial_produto) VALUES
      ('1001', 'Picanha', 31), ('1002', 'Alcatra', 32), ('1003', 'Maminha', 33);
    INSERT INTO varno_ven.item_preco (sequencial_tabela_preco, sequencial_produto, preco, preco_custo, venda_liberada)
      VALUES (21, 31, 100, 60, 1), (21, 32, 50, 30, 0), (22, 31, 80, 40, 0);
    INSERT INTO varno_ven.item_preco (sequencial_tabela_preco, sequencial_produto, preco, preco_custo,
                                      faixa1, faixa2, faixa3, vlr_desconto_faixa, vlr_desconto_faixa2, vlr_desconto_faixa3)
      VALUES (23, 31, 100, 60, 10, 20, 30, 5, 0, -5);
    INSERT INTO varno_ven.faixa_liberacao_preco (id_faixa_liberacao_preco, percentual_minimo, percentual_maximo,
                                                 tipo_faixa) VALUES (1, 0, 10, 'P'), (2, 0.5, 2, 'V');
    INSERT INTO varno_ven.faixa_liberacao_preco_user (id_faixa_liberacao_preco, usuario) VALUES (1, 'VENDEDOR');
    INSERT INTO varno_fin.credito_cliente_movimento (codigo_cliente, tipo, valor)
      VALUES (701, 'D', 1500), (701, 'P', 500);
  )");
}

// The returned pointer owns the session, so fixtures hold it in a member and release it after the
// forms they created.
inline std::unique_ptr<varno::db::Connection> conecta() {
  auto c = std::make_unique<varno::db::Connection>("Data_Base");
  c->setParamLines({"SERVER NAME=" + varno::test::host() + ":" + varno::test::port(),
                    "DATABASE NAME=" + varno::test::databaseName(), "USER NAME=VENDEDOR",
                    "PASSWORD=" + varno::test::password("VENDEDOR"), "LANGUAGE=1"});
  c->open();
  // Runs on the session just opened, so every new connection has to select company 851 for itself.
  c->execute("SELECT varno_pkg_varno.set_empresa(851)");
  return c;
}

// Changes the one VENDEDOR row in place and nothing here puts it back, so a test that depends on
// the permission sets it in its own SetUp(); the seeded value is 0. Without the seed the UPDATE
// matches no row.
inline void permiteForaFaixa(bool sim) {
  varno::test::superExec(std::string("UPDATE varno_rh.funcionario SET permite_prec_fora_fx_liberacao = ") +
                         (sim ? "1" : "0") + " WHERE username = 'VENDEDOR'");
}

}  // namespace aprovacoes_teste
