/*
 * Prepares the ground that the order item tests stand on. semeia fills the database once with the
 * rows of company 861, conecta and outraMesa open seller sessions on it, and FakeEditor answers
 * the item components as their order editor. The header row and the item queries are real database
 * datasets, while limits, permissions and visibility are plain members that a test sets before it
 * runs a command. Calls that would change the screen are stored or counted so that a test can
 * inspect them afterwards. ComandosTest shows the order to follow: seed, connect, build the editor
 * on order 9001, then build the components on the editor.
 */
#pragma once
// "Data_Base" is the seller's session on company 861: order 9001 of client 711 (agent 811) in
// table 41 (number 410), products 2001 Costela (seq 51, 1,5 kg a unit, price 10), 2002 Cupim
// (seq 52, price 10.1235 with base table 42) and 2003 Fraldinha (seq 53, price 12.3456), all of
// line 5 released to the agent; table 41 proposes its prices (its type does not let them change). FakeEditor is the order editor seen through EditorItens.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "TestDb.h"
#include "orderitems/EditorItens.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/db/UpdateSql.h"

namespace itens_teste {

// The other desk: a second session of the seller, its own transactions.
inline std::unique_ptr<varno::db::Connection> outraMesa() {
  // The connection name differs from conecta's, so the two sessions live side by side in one
  // process and a row lock held by this one makes the other wait.
  auto c = std::make_unique<varno::db::Connection>("OutraMesa");
  // The same user and database as conecta, so both desks work on the same rows with the same
  // rights.
  c->setParamLines({"SERVER NAME=" + varno::test::host() + ":" + varno::test::port(),
                    "DATABASE NAME=" + varno::test::databaseName(), "USER NAME=VENDEDOR",
                    "PASSWORD=" + varno::test::password("VENDEDOR")});
  // Opened before it is handed over; the caller owns the session and ends it by dropping the
  // pointer.
  c->open();
  return c;
}


// Runs its SQL at most once per process. Most of the inserts have no conflict clause, so they
// count on the rows not being there yet; only the config_varno row may already exist and is then
// updated. The flag is raised before the SQL runs, so a seed that throws is not tried again by the
// next test.
inline void semeia() {
  static bool feito = false;
  if (feito) return;
  feito = true;
  varno::test::superExec(R"(
    INSERT INTO varno_fis.empresa (codigo_empresa, razao_social) VALUES (861, 'Carnes Itens');
    INSERT INTO varno_ven.parametros (codigo_empresa) VALUES (861);
    INSERT INTO varno.usuario_empresa (username, codigo_empresa) VALUES ('VENDEDOR', 861);
    INSERT INTO varno.config_varno (id_config_varno, calculo_faturamento, codigo_pais_empresa, utiliza_tabela_preco)
      VALUES (1, 'METODO_J', 1058, 1) ON CONFLICT (id_config_varno) DO UPDATE SET utiliza_tabela_preco = 1;
    INSERT INTO varno_ven.tabela_preco (sequencial_tabela_preco, numero_tabela, descricao, tipo_preco, codigo_empresa)
      VALUES (41, 410, 'Tabela Itens', 'CA', 861), (42, 420, 'Tabela Base', 'CA', 861);
    INSERT INTO varno_ven.tipo_tabela (id_tipo_tabela, descricao, permitir_alterar_preco) VALUES (1, 'Fixa', 0);
    UPDATE varno_ven.tabela_preco SET id_tipo_tabela = 1 WHERE sequencial_tabela_preco = 41;
    INSERT INTO varno_mat.material (codigo_material, descricao, tipo_material) VALUES ('1', 'Carne', 'P');
    INSERT INTO varno_ven.produto (codigo_produto, descricao, sequencial_produto, sequencial_linha, codigo_material,
                                   codigo_unidade_medida, peso_liquido, peso_bruto, quantidade_embalagem)
      VALUES ('2001', 'Costela', 51, 5, '1', 'KG', 1.5, 1.6, 1), ('2002', 'Cupim', 52, 5, '1', 'KG', 2, 2, 1),
             ('2003', 'Fraldinha', 53, 5, '1', 'KG', 1, 1, 1);
    INSERT INTO varno_ven.linha_representante (sequencial_linha, codigo_representante) VALUES (5, 811);
    INSERT INTO varno_ven.item_preco (sequencial_tabela_preco, sequencial_produto, preco, venda_liberada)
      VALUES (41, 51, 10, 1), (41, 52, 10.1235, 1), (41, 53, 12.3456, 1), (42, 52, 10.1235, 1);
    INSERT INTO varno_ven.pedido (sequencial_pedido, codigo_empresa, data_emissao, codigo_cliente, codigo_representante,
                                  sequencial_tabela_preco, sequencial_condicao_pagamento)
      VALUES (9001, 861, DATE '2026-12-01', 711, 811, 41, 21);
  )");
}

// Call it after semeia, which grants VENDEDOR company 861. Unlike outraMesa it also passes
// LANGUAGE=1. The caller owns the session and has to keep it for as long as datasets work on it.
inline std::unique_ptr<varno::db::Connection> conecta() {
  auto c = std::make_unique<varno::db::Connection>("Data_Base");
  c->setParamLines({"SERVER NAME=" + varno::test::host() + ":" + varno::test::port(),
                    "DATABASE NAME=" + varno::test::databaseName(), "USER NAME=VENDEDOR",
                    "PASSWORD=" + varno::test::password("VENDEDOR"), "LANGUAGE=1"});
  c->open();
  return c;
}

// The order editor as the item components see it: the order row and the item queries over the
// test database, the header routines as settable answers.
class FakeEditor : public varno::orderitems::EditorItens {
 public:
  // Loads one order and leaves it in edit, so that a test or a component can write header fields
  // straight away.
  explicit FakeEditor(double pedidoKey) {
    pedido_.setName("MainTable");
    // Adds to the table's own columns the further fields of the header: constants, NULLs and three
    // lookups through the order's price table. Order 9001 uses table 41, so TIPO_PRECO comes back
    // as 'CA' and NUMERO_TABELA as 410.
    pedido_.sql().setText(
        "SELECT P.*, NULL NUMERO_LACRE, 'Pendente' SITUACAO_PED, NULL "
        "CONDICAO_PEDIDO, 0 MODO_EMBARQUE, 0 VARIACAO_UNIDADE_VENDIDA, (SELECT T.TIPO_PRECO FROM VARNO_VEN.TABELA_PRECO T "
        "WHERE T.SEQUENCIAL_TABELA_PRECO = P.SEQUENCIAL_TABELA_PRECO) TIPO_PRECO, (SELECT T.TIPO_QTDE_NEGOCIADA FROM "
        "VARNO_VEN.TABELA_PRECO T WHERE T.SEQUENCIAL_TABELA_PRECO = P.SEQUENCIAL_TABELA_PRECO) TIPO_QTDE_NEGOCIADA, "
        "(SELECT T.NUMERO_TABELA FROM VARNO_VEN.TABELA_PRECO T WHERE T.SEQUENCIAL_TABELA_PRECO = "
        "P.SEQUENCIAL_TABELA_PRECO) NUMERO_TABELA, NULL CODIGO_ENTIDADE_CLIENTE, NULL CODIGO_ENTIDADE_REPRESENTANTE, "
        "NULL CODIGO_CONDICAO_PAGAMENTO "
        "FROM VARNO_VEN.PEDIDO P "
        "WHERE P.SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO");
    // As the order editor's header save: the stored total is the items' (the database keeps it).
    upd_.modifySql().setText("UPDATE VARNO_VEN.PEDIDO SET QUANTIDADE_PREVISTA = "
                             ":QUANTIDADE_PREVISTA, RESTANTE_MIX_PRODUTO = :RESTANTE_MIX_PRODUTO "
                             "WHERE SEQUENCIAL_PEDIDO = :OLD_SEQUENCIAL_PEDIDO");
    // A changed header is written with the UPDATE above, which carries two columns. A change to
    // another header field stays in memory and does not reach the database through Grava.
    pedido_.setUpdateObject(&upd_);
    // With cached updates a post only stores the change in the dataset; the database sees it when
    // Grava applies it.
    pedido_.setCachedUpdates(true);
    // The key has to be bound before the open, which runs the query with it.
    pedido_.paramByName("SEQUENCIAL_PEDIDO").setAsFloat(pedidoKey);
    pedido_.open();
    pedido_.edit();
  }
  varno::db::Dataset& pedido() override { return pedido_; }
  varno::db::Query& Q_Item_Pedido() override { return itens_; }
  varno::db::Query& Q_Peso() override { return peso_; }
  varno::orderitems::CamposEditor& campos() override { return campos_; }
  bool& inseriu() override { return inseriu_; }
  bool& modifica_item() override { return modifica_item_; }
  int& realiza_consulta() override { return realiza_consulta_; }
  bool& vExecutouAtualizacaoLimiteCredCliente() override { return executou_; }
  double& indiceDolar() override { return indiceDolar_; }
  QString origem() const override { return origem_; }
  bool ProcessoSimplificadoExpedicaoManual() const override { return false; }
  bool vQtdeNegociadaPorItem() const override { return false; }
  bool vExibirQtdeNegociadaMixProduto() const override { return mix; }
  double codigoEmpresa() const override { return 861; }
  varno::orderitems::ParametrosEmpresa parametros() const override { return parametros_; }
  // Saves the header in the caller's transaction when there is one, and otherwise in its own.
  // Called inside a command's transaction, abriu is false, so committing or undoing stays with the
  // command and the header stands or falls with the items.
  void Grava() override {
    auto& c = pedido_.connection();
    const bool abriu = !c.inTransaction();
    if (abriu) c.startTransaction();
    try {
      // A row still in edit has to be posted first, or applyUpdates would not see its latest
      // values. After the post the row is out of edit.
      if (pedido_.isEditing()) pedido_.post();
      pedido_.applyUpdates();
      if (abriu) c.commit();
    } catch (...) {
      // Undoes only a transaction started here; the error goes on to the caller either way.
      if (abriu) c.rollback();
      throw;
    }
    // Reached only after a save that went through, so a failed one is not counted.
    ++gravacoes;
  }
  // Asks the database at each call, so rows still pending in the item dataset are not in the
  // count.
  double QuantidadeItensPedido(double seq) override {
    return varno::db::scalar("select count(1) from varno_ven.item_pedido where sequencial_pedido = :s", {{"s", seq}})
        .asFloat();
  }
  void HabilitaCondicaoPagamento() override {}
  void atualizaCreditoCliente() override { ++creditos; }
  // The limit itself still passes; only a value above it is refused. The second argument plays no
  // part.
  bool UltrapassouLimiteCredito(double v, bool) override { return v > limiteCredito; }
  // As the editor's: the order's total (the stored one the item's save read) plus what the item adds.
  bool UltrapassouLimitePedido(double v) override {
    // With a stored total of 50 and an item adding 30, a limit of 80 lets it through and a limit
    // of 79 refuses it.
    return pedido_.fieldByName("VALOR_TOTAL").asFloat() + v > limitePedido;
  }
  bool UltrapassouLimiteDia(double) override { return false; }
  bool ValidaTabelaPreco() override { return true; }
  void Visualiza_Descontos() override {}
  bool possuiPedidosDistribuidos() override { return false; }
  QString alimentaSqlTabelaPreco(const QString&) override { return {}; }
  QString reabreCliente() override { return "P"; }
  void reabreCreditoCliente() override {}
  bool categoriaNecessitaAprovacao() override { return aprovacao; }
  bool painelNotaDevolucaoVisivel() const override { return false; }
  QString textoQuantidadePrevista() const override { return {}; }
  // Keeps just the last state handed over; an earlier one is overwritten.
  void aplicaBotoes(const varno::orderitems::EstadoBotoesItens& e) override { botoes = e; }
  bool botaoHabilitado(const char*) const override { return true; }
  void aplicaTravaCabecalho(const varno::orderitems::TravaCabecalho& t) override { trava = t; }
  void mostraMensagemGrid(bool) override {}
  // One text per line number: a second call for the same line replaces the first.
  void mostraPrecoMinimo(int linha, const QString& texto) override { precosMinimos[linha] = texto; }
  void devolveFoco() override { ++focosDevolvidos; }
  int focosDevolvidos = 0;

  // Only pedido_ receives its SQL in this class; the other two are handed out as they are, by
  // reference.
  varno::db::Query pedido_, itens_, peso_;
  varno::db::UpdateSql upd_;
  varno::orderitems::CamposEditor campos_;
  varno::orderitems::ParametrosEmpresa parametros_;
  bool inseriu_ = false, modifica_item_ = false, executou_ = false;
  int realiza_consulta_ = 0;
  double indiceDolar_ = 0;
  // Commands take different paths by this value; the tests change it to "CO" or "BO" before the
  // click.
  QString origem_ = "CA";
  bool mix = false, aprovacao = false;
  // So high that no test meets a limit unless it lowers one itself.
  double limiteCredito = 1e12, limitePedido = 1e12;
  int gravacoes = 0, creditos = 0;
  varno::orderitems::EstadoBotoesItens botoes;
  varno::orderitems::TravaCabecalho trava;
  std::map<int, QString> precosMinimos;
};

}  // namespace itens_teste
