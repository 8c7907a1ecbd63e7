/*
 * Exercises the price release screens against a seeded database and real Qt widgets: the list with
 * its editor, and the sheet that releases many products at once. The LiberacaoPreco fixture
 * prepares the tables, builds the list form and opens it for company 851; Planilha adds the sheet
 * and fills its header. Messages are queued in prompts before the call that raises them, and a
 * ScriptedModalRunner callback plays the user while a modal form is open. Outcomes are read from
 * the dataset and, once written, from the tables by SQL.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDateEdit>
#include <QPushButton>
#include <QTest>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <functional>
#include <memory>

#include "Fixture.h"
#include "approvals/U_LiberacaoPreco.h"
#include "approvals/U_LiberacaoPrecoDetalhe.h"
#include "approvals/U_LiberacaoPrecoProduto.h"
#include "approvals/U_LiberacaoPrecoProdutoPadrao.h"
#include "platform/db/Query.h"
#include "platform/ui/Abort.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DbControls.h"
#include "platform/ui/NumEdit.h"
#include "platform/ui/testing/ScriptedPrompts.h"

using namespace varno;
using namespace varno::approvals;
using uitest::ScriptedModalRunner;
using uitest::ScriptedPrompts;

namespace {

// The trailing space here and in kTabela is part of the expected message, so keep it when editing
// these texts.
const QString kClienteInativo = QString::fromUtf8(
    "Atenção! Esse Cliente encontra-se inativado no Sistema. Verificar o Cadastro de Entidades! ");
const QString kSemProduto = QString::fromUtf8("Não foi informado o produto. Por favor, verifique!");
const QString kSemPreco = QString::fromUtf8("Não foi informado o Preço Liberado. Por favor, verifique!");
const QString kTabela =
    QString::fromUtf8("Tabela de Preço não existente ou não permitida para a empresa selecionada! ");
const QString kCondicao =
    QString::fromUtf8("Esta Condição de Pagamento não está cadastrada para a tabela de preço informada !");
const QString kQuantidade = QString::fromUtf8(
    "A Tabela de Preço informada exige que seja informado a Quantidade Prevista. Por favor verifique.");
// Only the start of the message: tests append the discount. A release at 80 against a previous
// price of 100 gives "20%", and so does 40 against 50.
const QString kForaFaixa = QString::fromUtf8("Usuário não tem permissão de liberação de preço de ");

// Asks the database directly, so a test sees what was really written and not what a dataset still
// holds in memory.
int64_t conta(const std::string& sql) { return db::scalar(sql).asInteger(); }

// Shared ground for the single release tests. TearDown runs before the members are destroyed, so
// prompts is still there to answer a message raised while the form is deleted.
class LiberacaoPreco : public ::testing::Test {
 protected:
  // The order matters: the seed comes first, then the permission is switched off and both release
  // tables are emptied, so counts start from zero. The company is set before B_LocalizaClick,
  // because tests insert into MainTable straight afterwards and need it open for 851.
  void SetUp() override {
    aprovacoes_teste::semeia();
    aprovacoes_teste::permiteForaFaixa(false);
    test::superExec("DELETE FROM varno_ven.liberacao_preco; DELETE FROM varno_ven.liberacao_preco_produto;");
    conn = aprovacoes_teste::conecta();
    F_LiberacaoPreco = new TF_LiberacaoPreco();
    F_LiberacaoPreco->SetEmpresa(851);
    F_LiberacaoPreco->B_LocalizaClick();
  }
  // The form goes before the connection its datasets work on. The global is set back to null so
  // that nothing keeps pointing at a deleted form.
  void TearDown() override {
    delete F_LiberacaoPreco;
    F_LiberacaoPreco = nullptr;
    conn.reset();
  }
  // The reference belongs to the list form and is valid only until TearDown deletes it.
  db::Dataset& mt() { return F_LiberacaoPreco->MainTable; }

  // A release that passes every check: client 701, agent 801, table 100, term 30,
  // Picanha at its table price.
  void preencheValida() {
    // The dataset must already be inserting. Clients and agents have two numbers each, and both
    // are set: client 701 is entity 501, agent 801 is entity 502. The table likewise has sequence
    // 21 and number 100, so a test that switches tables changes both fields.
    db::Dataset& d = mt();
    d.fieldByName("CODIGO_CLIENTE").setAsFloat(701);
    d.fieldByName("CODIGO_REPRESENTANTE").setAsFloat(801);
    d.fieldByName("CODIGO_ENTIDADE_CLIENTE").setAsFloat(501);
    d.fieldByName("CODIGO_ENTIDADE_REPRESENTANTE").setAsFloat(502);
    d.fieldByName("SEQUENCIAL_TABELA_PRECO").setAsFloat(21);
    d.fieldByName("Número Tabela").setAsFloat(100);
    d.fieldByName("VARIACAO_UNIDADE_VENDIDA").setAsFloat(0);
    d.fieldByName("SEQUENCIAL_CONDICAO_PAGAMENTO").setAsFloat(11);
    d.fieldByName("SEQUENCIAL_PRODUTO").setAsFloat(31);
    // Previous and released price are equal, so there is no discount. That is deliberate ground
    // for the other cases: a discount inside the band skips the table, term and quantity checks,
    // while a release without discount goes through them.
    d.fieldByName("Preço Anterior").setAsFloat(100);
    d.fieldByName("Preço Liberado").setAsFloat(100);
  }

  std::unique_ptr<db::Connection> conn;
  ScriptedPrompts prompts;
};

// Each step of the save validation, in its order: the first fault found is the one told.
TEST_F(LiberacaoPreco, SaveValidationTellsTheFirstFaultInOrder) {
  // A case starts from the valid release and spoils part of it. Where two things are spoiled at
  // once, the expected message shows which check comes first.
  struct Caso {
    const char* nome;
    std::function<void(db::Dataset&)> muda;
    QString mensagem;  // empty: saved
    ui::MsgKind kind;
  } casos[] = {
      {"cliente inativo antes de tudo",
       [](db::Dataset& d) {
         // Entity 503 is the inactive client. The product is missing too, yet the client's message
         // is the one expected.
         d.fieldByName("CODIGO_ENTIDADE_CLIENTE").setAsFloat(503);
         d.fieldByName("SEQUENCIAL_PRODUTO").clear();
       },
       kClienteInativo, ui::MsgKind::Error},
      {"sem produto antes do preço",
       [](db::Dataset& d) {
         d.fieldByName("SEQUENCIAL_PRODUTO").clear();
         d.fieldByName("Preço Liberado").clear();
       },
       kSemProduto, ui::MsgKind::Error},
      {"sem preço liberado", [](db::Dataset& d) { d.fieldByName("Preço Liberado").clear(); }, kSemPreco,
       ui::MsgKind::Error},
      {"desconto fora da faixa", [](db::Dataset& d) { d.fieldByName("Preço Liberado").setAsFloat(80); },
       kForaFaixa + "20%", ui::MsgKind::Warning},
      {"na faixa dispensa tabela, condição e quantidade",
       [](db::Dataset& d) {
         // 95 against 100 is 5 % off, inside the band. Table 999 does not exist, term 13 is not
         // the client's and no quantity is given, but the release is still saved because those
         // checks are skipped.
         d.fieldByName("Preço Liberado").setAsFloat(95);
         d.fieldByName("Número Tabela").setAsFloat(999);
         d.fieldByName("SEQUENCIAL_CONDICAO_PAGAMENTO").setAsFloat(13);
         d.fieldByName("VARIACAO_UNIDADE_VENDIDA").setAsFloat(1);
       },
       QString(), ui::MsgKind::Information},
      {"sem desconto, tabela inexistente", [](db::Dataset& d) { d.fieldByName("Número Tabela").setAsFloat(999); },
       kTabela, ui::MsgKind::Error},
      {"condição que a tabela não admite",
       [](db::Dataset& d) { d.fieldByName("SEQUENCIAL_CONDICAO_PAGAMENTO").setAsFloat(12); }, kCondicao,
       ui::MsgKind::Warning},
      {"tabela por unidade sem quantidade",
       [](db::Dataset& d) {
         // Table 300 varies its price by quantity, so it needs a forecast quantity; a weight of 0
         // counts as not informed.
         d.fieldByName("SEQUENCIAL_TABELA_PRECO").setAsFloat(23);
         d.fieldByName("Número Tabela").setAsFloat(300);
         d.fieldByName("VARIACAO_UNIDADE_VENDIDA").setAsFloat(1);
         d.fieldByName("PESO_MINIMO_LIBERACAO").setAsFloat(0);
       },
       kQuantidade, ui::MsgKind::Error},
      {"válida", [](db::Dataset&) {}, QString(), ui::MsgKind::Information},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    mt().insert();
    preencheValida();
    c.muda(mt());
    // A case without a message must post quietly. The row then returns to Browse, is not marked as
    // outside the band, and carries the session's user.
    if (c.mensagem.isEmpty()) {
      EXPECT_NO_THROW(mt().post());
      EXPECT_EQ(mt().state(), db::DatasetState::Browse);
      EXPECT_EQ(mt().fieldByName("LIBERADO_PRECO_FORA_ALCADA").asFloat(), 0);
      EXPECT_EQ(mt().fieldByName("Usuário Liberação").asString(), "VENDEDOR");
    } else {
      // The answer is queued first, because post shows the message and then throws Abort before it
      // returns.
      prompts.expect(c.mensagem, ui::mrOk, c.kind);
      EXPECT_THROW(mt().post(), ui::Abort);
      EXPECT_EQ(mt().state(), db::DatasetState::Insert) << "a refused save stays in the editor";
      // The refused row is still being inserted, so it is dropped here to let the next case begin
      // with a fresh one.
      mt().cancel();
    }
    prompts.verify();
  }
  // Two cases were posted but not applied; their pending rows are discarded so that nothing from
  // this test reaches the table.
  mt().cancelUpdates();
}

// 80 against 100 is 20 % off. The permission replaces the refusal with a mark, but unlike a
// discount inside the band it does not skip the later checks: term 12 is still refused for table
// 100.
TEST_F(LiberacaoPreco, OutsideTheBandsWithThePermissionIsMarkedAndStillChecked) {
  aprovacoes_teste::permiteForaFaixa(true);
  mt().insert();
  preencheValida();
  mt().fieldByName("Preço Liberado").setAsFloat(80);
  mt().fieldByName("SEQUENCIAL_CONDICAO_PAGAMENTO").setAsFloat(12);
  prompts.expect(kCondicao, ui::mrOk, ui::MsgKind::Warning);
  EXPECT_THROW(mt().post(), ui::Abort);
  // The editor is still in Insert after the refusal, so correcting the term and posting again
  // completes the same row.
  mt().fieldByName("SEQUENCIAL_CONDICAO_PAGAMENTO").setAsFloat(11);
  mt().post();
  EXPECT_EQ(mt().fieldByName("LIBERADO_PRECO_FORA_ALCADA").asFloat(), 1);
  // Both calls must come before the count, which reads the table and not the dataset.
  mt().applyUpdates();
  mt().commitUpdates();
  EXPECT_EQ(conta("SELECT COUNT(*) FROM varno_ven.liberacao_preco WHERE liberado_preco_fora_alcada = 1 "
                  "AND preco_liberado = 80 AND codigo_empresa = 851"),
            1);
}

TEST_F(LiberacaoPreco, UnTablesStoreNoTermAndNewReleasesTakeTheReferencePrice) {
  mt().insert();
  preencheValida();
  // Sequence 22 and number 200 are the 'UN' table. The term 11 left by preencheValida is still set
  // at this point, and the save is expected to clear it.
  mt().fieldByName("SEQUENCIAL_TABELA_PRECO").setAsFloat(22);
  mt().fieldByName("Número Tabela").setAsFloat(200);
  mt().fieldByName("Preço Anterior").setAsFloat(0);  // no band: a reference of 0 is no discount
  // The discount is judged against the 0 typed above, so no message is queued. Only then does the
  // save put in the reference price of 80, against which 70 would have been 12.5 % off.
  mt().fieldByName("Preço Liberado").setAsFloat(70);
  mt().post();
  EXPECT_TRUE(mt().fieldByName("SEQUENCIAL_CONDICAO_PAGAMENTO").isNull());
  EXPECT_DOUBLE_EQ(mt().fieldByName("Preço Anterior").asFloat(), 80);  // looked up again for the new release
  EXPECT_DOUBLE_EQ(mt().fieldByName("PRECO_CUSTO_ANTERIOR").asFloat(), 40);
  mt().applyUpdates();
  mt().commitUpdates();
  EXPECT_EQ(conta("SELECT COUNT(*) FROM varno_ven.liberacao_preco WHERE sequencial_tabela_preco = 22 "
                  "AND sequencial_condicao_pagamento IS NULL"),
            1);
}

TEST_F(LiberacaoPreco, ReferencePriceFollowsTheQuantityBandOfAVaryingTable) {
  // The upper limit belongs to its band: 10 still costs 105 while 10.5 costs 100, and 20 still
  // costs 100 while 21 costs 95. A quantity beyond 30 keeps the last price, 95.
  struct Caso {
    double unidade, preco;
  } casos[] = {{5, 105}, {10, 105}, {10.5, 100}, {20, 100}, {21, 95}, {30, 95}, {31, 95}};
  for (const Caso& c : casos) {
    // The arguments are table sequence, product, term and quantity. The result is tested before
    // use because it is empty when the table has no price for the product.
    const auto ref = BuscaPrecoReferencia(23, 31, 11, c.unidade);
    ASSERT_TRUE(ref) << c.unidade;
    EXPECT_DOUBLE_EQ(ref->PRECO, c.preco) << c.unidade;
  }
  EXPECT_FALSE(BuscaPrecoReferencia(21, 33, 11, 0)) << "a product not priced in the table";
  // The arguments are client, table sequence and term. A term must belong to the client, and a
  // 'CA' table must also list it; a 'UN' table asks only for the first.
  EXPECT_TRUE(CondicaoValida(701, 21, 11));
  EXPECT_FALSE(CondicaoValida(701, 21, 12)) << "'CA' table without the term";
  EXPECT_TRUE(CondicaoValida(701, 22, 12)) << "'UN' admits every term of the client";
  EXPECT_FALSE(CondicaoValida(701, 22, 13)) << "not one of the client's terms";
}

// Order entry: hidden list, company, Localiza, the item's request, Novo.
TEST_F(LiberacaoPreco, OrderItemRequestLoadsLocksAndSaves) {
  TLiberacaoTelaPedido p;
  // The order passes entity numbers here, 501 and 502, although the fields are named like the
  // client and agent codes. The editor has to turn them into 701 and 801, which the callback below
  // checks.
  p.CODIGO_CLIENTE = 501;
  p.CODIGO_EMPRESA = 851;
  p.CODIGO_REPRESENTANTE = 502;
  p.SEQUENCIAL_TABELA_PRECO = 21;
  p.NUMERO_TABELA = "100";
  p.CODIGO_PRODUTO = 1001;
  // 92 against the reference price of 100 is 8 % off, inside the band, so neither loading nor
  // saving raises a message.
  p.PRECO_LIBERADO = 92;
  p.DATA = db::DateTime::fromDate(2026, 12, 17);
  p.SEQUENCIAL_CONDICAO_PAGAMENTO = 11;
  p.CODIGO_CONDICAO_PAGAMENTO = "30";
  p.SEQUENCIAL_ITEM_PEDIDO = 4242;
  // The editor reads the request from this list when it opens, so it is filled before B_NovoClick.
  // The form outlives the modal run, and the list is cleared by hand so that a later opening does
  // not pick up the same item.
  F_LiberacaoPrecoDetalhe->vLiberacaoTelaPedido = {p};

  ScriptedModalRunner runner;
  // The callback runs inside B_NovoClick below, once the editor has loaded the request. It has to
  // close the editor itself, here through a successful save, or the click would not return.
  runner.once("F_LiberacaoPrecoDetalhe", [&](ui::Form& f) {
    auto& ed = static_cast<TF_LiberacaoPrecoDetalhe&>(f);
    db::Dataset& d = mt();
    EXPECT_EQ(d.fieldByName("CODIGO_CLIENTE").asInteger(), 701);
    EXPECT_EQ(d.fieldByName("CODIGO_REPRESENTANTE").asInteger(), 801);
    EXPECT_EQ(d.fieldByName("Cliente").asString(), "CLI UM");
    EXPECT_EQ(d.fieldByName("SEQUENCIAL_PRODUTO").asInteger(), 31);
    EXPECT_EQ(d.fieldByName("Condição Pagamento").asString(), "30 dias");
    EXPECT_DOUBLE_EQ(d.fieldByName("Preço Anterior").asFloat(), 100);  // the reference price replaced the 0
    EXPECT_DOUBLE_EQ(d.fieldByName("PRECO_CUSTO_ANTERIOR").asFloat(), 60);
    // What came from the order is locked, along with the product search and the button for another
    // release; DBEdit4 stays open for the user.
    EXPECT_FALSE(ed.DBEdit1->isEnabled());
    EXPECT_FALSE(ed.DBEdit2->isEnabled());
    EXPECT_FALSE(ed.SpeedButton1->isEnabled());
    EXPECT_TRUE(ed.DBEdit4->isEnabled());
    EXPECT_FALSE(ed.B_Novo->isEnabled());
    ed.B_Grava->click();
  });
  F_LiberacaoPreco->B_NovoClick(F_LiberacaoPreco->B_Novo);
  runner.verify();
  F_LiberacaoPrecoDetalhe->vLiberacaoTelaPedido.clear();
  EXPECT_EQ(conta("SELECT COUNT(*) FROM varno_ven.liberacao_preco WHERE sequencial_item_pedido = 4242 "
                  "AND preco_liberado = 92 AND preco_anterior = 100 AND sequencial_condicao_pagamento = 11 "
                  "AND liberado_preco_fora_alcada = 0 AND codigo_cliente = 701 AND codigo_representante = 801"),
            1);
  // Opened again for the existing release, only the released price changes.
  ASSERT_TRUE(mt().locate("SEQUENCIAL_ITEM_PEDIDO", db::Value(4242.0)));
  // The same request comes back at 91, which is 9 % off and still inside the band, so again no
  // message is expected.
  p.PRECO_LIBERADO = 91;
  F_LiberacaoPrecoDetalhe->vLiberacaoTelaPedido = {p};
  runner.once("F_LiberacaoPrecoDetalhe", [&](ui::Form& f) {
    auto& ed = static_cast<TF_LiberacaoPrecoDetalhe&>(f);
    EXPECT_DOUBLE_EQ(mt().fieldByName("Preço Liberado").asFloat(), 91);
    EXPECT_FALSE(ed.DBEdit3->isEnabled());
    ed.B_Grava->click();
  });
  // B_NovoClick chooses its action by the button it receives: B_Novo inserts, B_Altera edits the
  // current row and B_Exclui deletes it. The locate above therefore decides which release is
  // changed.
  F_LiberacaoPreco->B_NovoClick(F_LiberacaoPreco->B_Altera);
  EXPECT_EQ(conta("SELECT COUNT(*) FROM varno_ven.liberacao_preco WHERE preco_liberado = 91"), 1);
  F_LiberacaoPrecoDetalhe->vLiberacaoTelaPedido.clear();
}

TEST_F(LiberacaoPreco, OrderItemOutsideTheBandsWarnsThenRefusesTheSave) {
  // This request names the table by its number alone and leaves its sequence unset.
  TLiberacaoTelaPedido p;
  p.CODIGO_CLIENTE = 501;
  p.CODIGO_EMPRESA = 851;
  p.CODIGO_REPRESENTANTE = 502;
  p.NUMERO_TABELA = "100";
  p.CODIGO_PRODUTO = 1001;
  p.PRECO_LIBERADO = 80;
  p.DATA = db::DateTime::fromDate(2026, 12, 17);
  p.SEQUENCIAL_CONDICAO_PAGAMENTO = 11;
  p.CODIGO_CONDICAO_PAGAMENTO = "30";
  F_LiberacaoPrecoDetalhe->vLiberacaoTelaPedido = {p};
  // The prompts are queued in the order they appear: a warning while the request loads, the same
  // text again when the save is refused, then the question asked on leaving with unsaved data.
  prompts.expect(kForaFaixa + "20%", ui::mrOk, ui::MsgKind::Warning);  // advisory, while loading
  prompts.expect(kForaFaixa + "20%", ui::mrOk, ui::MsgKind::Warning);  // the save
  prompts.expect("Dados alterados. Deseja gravar o registro?", ui::mrNo);
  ScriptedModalRunner runner;
  runner.once("F_LiberacaoPrecoDetalhe", [&](ui::Form& f) {
    auto& ed = static_cast<TF_LiberacaoPrecoDetalhe&>(f);
    ed.B_Grava->click();
    EXPECT_TRUE(ed.isVisible()) << "a refused save keeps the editor open";
    // Leaving is answered with No, so the row is dropped; the count of 0 at the end confirms that
    // nothing was written.
    ed.B_Sair->click();
  });
  F_LiberacaoPreco->B_NovoClick(F_LiberacaoPreco->B_Novo);
  F_LiberacaoPrecoDetalhe->vLiberacaoTelaPedido.clear();
  EXPECT_EQ(conta("SELECT COUNT(*) FROM varno_ven.liberacao_preco"), 0);
}

TEST_F(LiberacaoPreco, NewReleaseFillsTheClientsDefaultTableAndItsOnlyValidTerm) {
  ScriptedModalRunner runner;
  runner.once("F_LiberacaoPrecoDetalhe", [&](ui::Form& f) {
    auto& ed = static_cast<TF_LiberacaoPrecoDetalhe&>(f);
    db::Dataset& d = mt();
    // Company and user are already filled when the editor opens, before a field has been touched.
    EXPECT_EQ(d.fieldByName("CODIGO_EMPRESA").asInteger(), 851);
    EXPECT_EQ(d.fieldByName("Usuário Liberação").asString(), "VENDEDOR");
    // Setting a field from code does not move the focus, so the exit handlers are called by hand.
    // The agent alone is not enough to choose a table; the defaults arrive once the client is
    // known as well.
    d.fieldByName("CODIGO_ENTIDADE_REPRESENTANTE").setAsFloat(502);
    ed.DBEdit3Exit();
    EXPECT_TRUE(d.fieldByName("Número Tabela").isNull()) << "defaults wait for the client";
    d.fieldByName("CODIGO_ENTIDADE_CLIENTE").setAsFloat(501);
    ed.DBEdit1Exit();
    EXPECT_EQ(d.fieldByName("Número Tabela").asInteger(), 100);
    EXPECT_EQ(d.fieldByName("CODIGO_CONDICAO_PAGAMENTO").asInteger(), 30);  // 60 is principal but not in the table
    EXPECT_EQ(d.fieldByName("SEQUENCIAL_CONDICAO_PAGAMENTO").asInteger(), 11);
    // An entity that is no client.
    d.fieldByName("CODIGO_ENTIDADE_CLIENTE").setAsFloat(504);
    prompts.expect(QString::fromUtf8("Cliente não cadastrado!"), ui::mrOk, ui::MsgKind::Warning);
    EXPECT_THROW(ed.DBEdit1Exit(), ui::Abort);
    // An inactive client is named before it is refused.
    d.fieldByName("CODIGO_ENTIDADE_CLIENTE").setAsFloat(503);
    prompts.expect(kClienteInativo, ui::mrOk, ui::MsgKind::Error);
    EXPECT_THROW(ed.DBEdit1Exit(), ui::Abort);
    // The name is loaded before the refusal, so the user can see which client the message is
    // about.
    EXPECT_EQ(d.fieldByName("Cliente").asString(), "CLI INATIVO");
    // Messages move the focus, and a field left runs its exit: give the fields valid values back.
    d.fieldByName("CODIGO_ENTIDADE_CLIENTE").setAsFloat(501);
    // A 'UN' table clears and locks the term.
    d.fieldByName("Número Tabela").setAsFloat(200);
    // Number 200 is the 'UN' table, which works without a term: the term chosen earlier is
    // cleared, its field becomes read-only and its search button is disabled.
    ed.DBEdit5Exit();
    EXPECT_TRUE(d.fieldByName("SEQUENCIAL_CONDICAO_PAGAMENTO").isNull());
    EXPECT_TRUE(ed.DBEdit6->isReadOnly());
    EXPECT_FALSE(ed.SpeedButton4->isEnabled());
    d.fieldByName("Número Tabela").setAsFloat(999);
    prompts.expect(QString::fromUtf8("Tabela de preço não cadastrada!"), ui::mrOk, ui::MsgKind::Warning);
    EXPECT_THROW(ed.DBEdit5Exit(), ui::Abort);
    d.fieldByName("CODIGO_PRODUTO").setAsString("7777");
    prompts.expect(QString::fromUtf8("Produto não cadastrado!"), ui::mrOk, ui::MsgKind::Warning);
    EXPECT_THROW(ed.DBEdit2Exit(), ui::Abort);
    // Product and table get valid values back before closing, since the closing question moves the
    // focus and may run their exits once more.
    d.fieldByName("CODIGO_PRODUTO").setAsString("1001");
    d.fieldByName("Número Tabela").setAsFloat(100);
    // The row has changed, so closing asks whether to save; No discards it.
    prompts.expect("Dados alterados. Deseja gravar o registro?", ui::mrNo);
    ed.setModalResult(ui::mrCancel);
  });
  F_LiberacaoPreco->B_NovoClick(F_LiberacaoPreco->B_Novo);
  prompts.verify();
}

TEST_F(LiberacaoPreco, MetodoCStartsANewReleaseFromTheCompanysLatest) {
  mt().insert();
  preencheValida();
  // The release is posted and applied so that it is in the database when the next insert looks for
  // the company's latest one.
  mt().post();
  mt().applyUpdates();
  mt().commitUpdates();
  // Row 1 may or may not exist after the seed, so the setting is inserted or updated in one
  // statement.
  test::superExec(
      "INSERT INTO varno.config_varno (id_config_varno, calculo_faturamento) VALUES (1, 'METODO_C') "
      "ON CONFLICT (id_config_varno) DO UPDATE SET calculo_faturamento = 'METODO_C'");
  // The setting takes effect on this insert without reopening the form. Client, agent, table and
  // term come from the stored release.
  mt().insert();
  EXPECT_EQ(mt().fieldByName("CODIGO_CLIENTE").asInteger(), 701);
  EXPECT_EQ(mt().fieldByName("CODIGO_ENTIDADE_REPRESENTANTE").asInteger(), 502);
  EXPECT_EQ(mt().fieldByName("Número Tabela").asInteger(), 100);
  EXPECT_EQ(mt().fieldByName("Condição Pagamento").asString(), "30 dias");
  EXPECT_TRUE(mt().fieldByName("SEQUENCIAL_PRODUTO").isNull()) << "the product is not copied";
  mt().cancel();
  // With the setting cleared a new release starts blank again. This also leaves the configuration
  // neutral for the tests that follow.
  test::superExec("UPDATE varno.config_varno SET calculo_faturamento = NULL");
  mt().insert();
  EXPECT_TRUE(mt().fieldByName("CODIGO_CLIENTE").isNull());
  mt().cancel();
}

// Every search offers rows the server can list; the chosen value goes into the field and its exit runs.
TEST_F(LiberacaoPreco, SearchesListWhatTheyOfferAndRunTheExit) {
  ScriptedModalRunner runner;
  runner.once("F_LiberacaoPrecoDetalhe", [&](ui::Form& f) {
    auto& ed = static_cast<TF_LiberacaoPrecoDetalhe&>(f);
    // The order of the rows matters, because a search is narrowed by the choices made before it:
    // agent, then client, table, term and product.
    struct Busca {
      QToolButton* botao;
      int linhas;
      db::Value escolha;
    } buscas[] = {
        {ed.SpeedButton2, 1, db::Value(502.0)},               // agents
        {ed.SpeedButton8, 1, db::Value(501.0)},               // clients of the agent (the inactive one too)
        {ed.SpeedButton3, 2, db::Value(100.0)},               // the agent's tables
        {ed.SpeedButton4, 1, db::Value(30.0)},                // terms valid for client and table
        {ed.SpeedButton1, 2, db::Value(std::string("1001"))}, // products priced in the table
    };
    for (const Busca& b : buscas) {
      QString visto;
      // Stands in for the search window: it keeps the SQL it was given and returns the chosen
      // value as if the user had picked that row. It is set again on each pass because it refers
      // to that pass's visto and choice.
      ed.pesquisa = [&](const QString&, const QString& sql, int, int, int) {
        visto = sql;
        return b.escolha;
      };
      b.botao->click();
      // An empty text means that the button never reached the search, and the count query below
      // could not be built from it.
      ASSERT_FALSE(visto.isEmpty()) << b.botao->objectName().toStdString();
      const std::string conta_sql = "SELECT COUNT(*) FROM (" + visto.toStdString() + ") X";
      // Wrapping the search in a count makes the server run it, so a broken query fails here. The
      // client search is listed with 1 and gets 1 added, which makes two rows: the active client
      // and the inactive one.
      EXPECT_EQ(db::scalar(conta_sql).asInteger(), b.linhas + (b.botao == ed.SpeedButton8 ? 1 : 0))
          << b.botao->objectName().toStdString();
    }
    // These fields were not set by the test. They are filled by the exits that run after a choice,
    // for example entity 501 leading to client 701.
    EXPECT_EQ(mt().fieldByName("CODIGO_CLIENTE").asInteger(), 701);
    EXPECT_EQ(mt().fieldByName("SEQUENCIAL_CONDICAO_PAGAMENTO").asInteger(), 11);
    EXPECT_EQ(mt().fieldByName("SEQUENCIAL_PRODUTO").asInteger(), 31);
    EXPECT_DOUBLE_EQ(mt().fieldByName("Preço Anterior").asFloat(), 100);
    prompts.expect("Dados alterados. Deseja gravar o registro?", ui::mrNo);
    ed.setModalResult(ui::mrCancel);
  });
  F_LiberacaoPreco->B_NovoClick(F_LiberacaoPreco->B_Novo);
  runner.verify();
}

TEST_F(LiberacaoPreco, ShownListOpensTheSessionsCompanyAndTheBatchSheet) {
  F_LiberacaoPreco->FormShow();
  EXPECT_TRUE(mt().active());
  EXPECT_EQ(F_LiberacaoPreco->EmpresaAtual(), 851);
  ScriptedModalRunner runner;
  // The global F_LiberacaoPrecoProduto exists only while the sheet is open: it is set inside the
  // callback and null again after the click returns. The sheet takes its company from the list.
  runner.once("F_LiberacaoPrecoProduto", [&](ui::Form& f) {
    EXPECT_NE(F_LiberacaoPrecoProduto, nullptr);
    EXPECT_EQ(static_cast<TF_LiberacaoPrecoProduto&>(f).v_codigo_empresa, 851);
    static_cast<TF_LiberacaoPrecoProduto&>(f).B_Sair->click();
  });
  F_LiberacaoPreco->SpeedButton1->click();
  runner.verify();
  EXPECT_EQ(F_LiberacaoPrecoProduto, nullptr);
  EXPECT_TRUE(mt().active()) << "reopened after the sheet";
}

TEST_F(LiberacaoPreco, DeleteAsksFirstAndDisabledDeleteDoesNothing) {
  mt().insert();
  preencheValida();
  mt().post();
  mt().applyUpdates();
  mt().commitUpdates();
  // The list is read again so that the stored release is the current row, which is the one
  // B_Exclui deletes.
  F_LiberacaoPreco->B_LocalizaClick();
  ASSERT_EQ(mt().recordCount(), 1);
  F_LiberacaoPreco->B_Exclui->setEnabled(false);
  // Calling the handler directly bypasses the button, so this shows that the handler itself checks
  // whether the button is enabled. No prompt is queued for it.
  F_LiberacaoPreco->B_NovoClick(F_LiberacaoPreco->B_Exclui);  // no question, nothing deleted
  F_LiberacaoPreco->B_Exclui->setEnabled(true);
  prompts.expect("Deseja excluir registro?", ui::mrNo);
  F_LiberacaoPreco->B_NovoClick(F_LiberacaoPreco->B_Exclui);
  EXPECT_EQ(conta("SELECT COUNT(*) FROM varno_ven.liberacao_preco"), 1);
  prompts.expect("Deseja excluir registro?", ui::mrYes);
  F_LiberacaoPreco->B_NovoClick(F_LiberacaoPreco->B_Exclui);
  EXPECT_EQ(conta("SELECT COUNT(*) FROM varno_ven.liberacao_preco"), 0);
}

// ------------------------------------------------------------------ batch release

class Planilha : public LiberacaoPreco {
 protected:
  // The base runs first, since it empties the default product table and builds the list form
  // handed to the sheet. Product 32, code 1002, then becomes a default product for company 1000.
  // The period is set before NumEdit2Exit because that exit ends by loading the grid for it.
  void SetUp() override {
    LiberacaoPreco::SetUp();
    test::superExec("INSERT INTO varno_ven.liberacao_preco_produto VALUES (1000, 32)");
    f = std::make_unique<TF_LiberacaoPrecoProduto>(F_LiberacaoPreco);
    f->FormShow();
    f->OstrelDateTimeEdit1->setDate(QDate(2026, 12, 1));
    f->OstrelDateTimeEdit2->setDate(QDate(2026, 12, 31));
    f->NumEdit2->setValue(501);
    f->NumEdit2Exit();  // client -> agent -> table -> term -> grid
  }
  // The sheet was built on the list form, so it is destroyed before the base deletes that form.
  void TearDown() override {
    f.reset();
    LiberacaoPreco::TearDown();
  }
  // Makes the product's line current, so that a following edit or delete works on it, and returns
  // false when the grid does not show the product.
  bool linha(const char* codigo) {
    return f->Q_Produtos.locate("CODIGO_PRODUTO", db::Value(std::string(codigo)));
  }
  std::unique_ptr<TF_LiberacaoPrecoProduto> f;
};

TEST_F(Planilha, ChoiceCascadesFromTheClientAndDefaultProductsAlwaysShow) {
  EXPECT_EQ(f->v_codigo_cliente, 701);
  EXPECT_EQ(f->v_codigo_representante, 801);
  EXPECT_EQ(f->NumEdit3->text(), "100");
  EXPECT_EQ(f->v_sequencial_condicao_pagamento, 11);
  EXPECT_EQ(f->Label9->text(), "30 dias");
  // There are no releases yet, so the single line is here only because 1002 is a default product.
  ASSERT_EQ(f->Q_Produtos.recordCount(), 1);
  ASSERT_TRUE(linha("1002"));
  EXPECT_DOUBLE_EQ(f->Q_Produtos.fieldByName("PRECO_ANTERIOR").asFloat(), 50);  // the table minimum
  EXPECT_EQ(f->Q_Produtos.fieldByName("PADRAO").asInteger(), 1);
  EXPECT_FALSE(f->B_Exclui->isEnabled()) << "a default product cannot be deleted from the grid";
  EXPECT_TRUE(f->B_Adiciona->isEnabled());
}

TEST_F(Planilha, SavingALineInsertsOnceThenMovesTheReleasesOfThePeriod) {
  // The condition fixes company, client, product, term and period, and the checks add the price to
  // it. Counting without a price reveals whether a second row was inserted for the same key.
  const std::string releases =
      "SELECT COUNT(*) FROM varno_ven.liberacao_preco WHERE codigo_empresa = 851 AND codigo_cliente = 701 "
      "AND sequencial_produto = 32 AND sequencial_condicao_pagamento = 11 AND data_vencimento = DATE '2026-12-01' "
      "AND data_vencimento_final = DATE '2026-12-31'";
  ASSERT_TRUE(linha("1002"));
  f->Q_Produtos.edit();
  f->Q_Produtos.fieldByName("PRECO_LIBERADO").setAsFloat(48);  // 4 %: inside the band
  // Unlike the list, the sheet writes to the table as soon as the line is posted.
  f->Q_Produtos.post();
  EXPECT_EQ(conta(releases + " AND preco_liberado = 48 AND liberado_preco_fora_alcada = 0"), 1);
  // Loads the grid again, so the 48 checked below comes from the stored release and not from the
  // line just edited.
  f->b_executeClick();
  ASSERT_TRUE(linha("1002"));
  EXPECT_DOUBLE_EQ(f->Q_Produtos.fieldByName("PRECO_LIBERADO").asFloat(), 48);
  f->Q_Produtos.edit();
  // 47 against 50 is 6 % off, still inside the band.
  f->Q_Produtos.fieldByName("PRECO_LIBERADO").setAsFloat(47);
  f->Q_Produtos.post();
  EXPECT_EQ(conta(releases), 1) << "updated, not inserted again";
  EXPECT_EQ(conta(releases + " AND preco_liberado = 47"), 1);

  // Outside the band without the permission: refused, nothing written.
  prompts.expect(kForaFaixa + "20%", ui::mrOk, ui::MsgKind::Warning);
  f->Q_Produtos.edit();
  f->Q_Produtos.fieldByName("PRECO_LIBERADO").setAsFloat(40);
  EXPECT_THROW(f->Q_Produtos.post(), ui::Abort);
  // The refused line is still in edit and must be cancelled; the stored price stays at 47.
  f->Q_Produtos.cancel();
  EXPECT_EQ(conta(releases + " AND preco_liberado = 47"), 1);
}

TEST_F(Planilha, ZeroPriceWritesNothingAndUnknownProductsAreDropped) {
  aprovacoes_teste::permiteForaFaixa(true);  // 100 % off is outside the band: allowed, still nothing written
  ASSERT_TRUE(linha("1002"));
  f->Q_Produtos.edit();
  f->Q_Produtos.fieldByName("PRECO_LIBERADO").setAsFloat(0);
  f->Q_Produtos.post();
  EXPECT_EQ(conta("SELECT COUNT(*) FROM varno_ven.liberacao_preco"), 0);

  f->B_AdicionaClick();
  prompts.expect(QString::fromUtf8("Produto não encontrado!"), ui::mrOk, ui::MsgKind::Error);
  // An unknown code abandons the whole new line, not just the cell: the dataset is back in Browse
  // and needs no cancel.
  EXPECT_THROW(f->DTVProdutoCODIGO_PRODUTOPropertiesValidate("9999"), ui::Abort);
  EXPECT_EQ(f->Q_Produtos.state(), db::DatasetState::Browse);

  // A typed product gets its table minimum; saved at a discount with the permission: marked.
  f->B_AdicionaClick();
  f->DTVProdutoCODIGO_PRODUTOPropertiesValidate("1001");
  EXPECT_DOUBLE_EQ(f->Q_Produtos.fieldByName("PRECO_ANTERIOR").asFloat(), 100);
  // 70 against 100 is 30 % off, outside the band, so the permission lets it through and the
  // release is marked with 1.
  f->Q_Produtos.fieldByName("PRECO_LIBERADO").setAsFloat(70);
  f->Q_Produtos.post();
  EXPECT_EQ(conta("SELECT COUNT(*) FROM varno_ven.liberacao_preco WHERE sequencial_produto = 31 "
                  "AND liberado_preco_fora_alcada = 1 AND preco_liberado = 70"),
            1);
  f->b_executeClick();
  ASSERT_TRUE(linha("1001"));
  // After loading again, 1001 is listed because it has a release in the period. It is not a
  // default product, so its line can be deleted, and deleting it removes the release.
  EXPECT_EQ(f->Q_Produtos.fieldByName("PADRAO").asInteger(), 0);
  EXPECT_TRUE(f->B_Exclui->isEnabled());
  prompts.expect("Deseja excluir registro?", ui::mrYes);
  f->B_ExcluiClick();
  EXPECT_EQ(conta("SELECT COUNT(*) FROM varno_ven.liberacao_preco WHERE sequencial_produto = 31"), 0);
}

// On the real grid: the new-line row begins a line at its code; Tab or Enter on the commission of
// a line being added saves it and begins the next one at its code; elsewhere the keys only move.
TEST_F(Planilha, TheNewLineRowAndTheCommissionKeysAddLineAfterLine) {
  // The test sends real mouse and key events, so the form has to be visible and active for focus
  // to reach the grid and its cell editor.
  f->show();
  QApplication::setActiveWindow(f.get());
  auto* novaLinha = f->cxGrid3->findChild<QPushButton*>(QStringLiteral("newItemRow"));
  ASSERT_NE(novaLinha, nullptr);
  EXPECT_TRUE(novaLinha->isVisible());
  EXPECT_EQ(novaLinha->text(), "Clique aqui para incluir um novo registro");
  const int codigo = f->cxGrid3->columnOf(QStringLiteral("CODIGO_PRODUTO"));
  const int comissao = f->cxGrid3->columnOf(QStringLiteral("COMISSAO"));
  QTest::mouseClick(novaLinha, Qt::LeftButton);
  ASSERT_EQ(f->Q_Produtos.state(), db::DatasetState::Insert);
  EXPECT_EQ(f->cxGrid3->currentColumn(), codigo);
  // Looks the release up by product code together with price 97 and commission 2, so it counts a
  // line only if both typed values were stored.
  const auto liberacoes = [&](const char* produto) {
    return conta("SELECT COUNT(*) FROM varno_ven.liberacao_preco lp JOIN varno_ven.produto p ON p.sequencial_produto = "
                 "lp.sequencial_produto WHERE p.codigo_produto = '" + std::string(produto) +
                 "' AND lp.preco_liberado = 97 AND lp.comissao = 2");
  };
  struct Caso {
    const char* produto;
    Qt::Key tecla;
  };
  // The second pass depends on the first: saving the line for 1001 must already have begun the one
  // used for 1002. At 97, product 1001 is 3 % off its 100 and product 1002 is above its 50, so no
  // message appears.
  for (const Caso& c : {Caso{"1001", Qt::Key_Return}, Caso{"1002", Qt::Key_Tab}}) {
    SCOPED_TRACE(c.produto);
    ASSERT_EQ(f->Q_Produtos.state(), db::DatasetState::Insert);
    f->DTVProdutoCODIGO_PRODUTOPropertiesValidate(QString::fromLatin1(c.produto));
    f->Q_Produtos.fieldByName("PRECO_LIBERADO").setAsFloat(97);
    // Tab elsewhere moves on and saves nothing.
    f->cxGrid3->setCurrentColumn(f->cxGrid3->columnOf(QStringLiteral("PRECO_LIBERADO")));
    f->cxGrid3->view()->setFocus();
    QTest::keyClick(f->cxGrid3->view(), Qt::Key_Tab);
    EXPECT_EQ(f->Q_Produtos.state(), db::DatasetState::Insert);
    // The commission typed, then the key.
    f->cxGrid3->setCurrentColumn(comissao);
    f->cxGrid3->view()->setFocus();
    // Typing opens an editor inside the cell and moves the focus there. The closing key is
    // therefore sent to the focused widget and not to the grid's view.
    QTest::keyClicks(f->cxGrid3->view(), "2");
    QWidget* celula = QApplication::focusWidget();
    ASSERT_NE(celula, nullptr);
    QTest::keyClick(celula, c.tecla);
    EXPECT_EQ(liberacoes(c.produto), 1);
    EXPECT_EQ(f->Q_Produtos.state(), db::DatasetState::Insert) << "the next line begins";
    EXPECT_EQ(f->cxGrid3->currentColumn(), codigo);
  }
  // The last save began one more line; it is dropped before a saved line can be located.
  f->Q_Produtos.cancel();
  // On a line already saved the commission's Enter only moves on.
  ASSERT_TRUE(linha("1002"));
  f->cxGrid3->setCurrentColumn(comissao);
  f->cxGrid3->view()->setFocus();
  QTest::keyClick(f->cxGrid3->view(), Qt::Key_Return);
  EXPECT_NE(f->Q_Produtos.state(), db::DatasetState::Insert);
  // The forced-sale column explains itself below the grid.
  f->cxGrid3->setCurrentColumn(f->cxGrid3->columnOf(QStringLiteral("VENDA_LIBERADA")));
  EXPECT_TRUE(f->LabelDica->text().startsWith("* Forçar Venda Liberada"));
  f->cxGrid3->setCurrentColumn(codigo);
  EXPECT_TRUE(f->LabelDica->text().isEmpty());
}

TEST_F(Planilha, UnTableWorksWithoutTermAndChainReleasesKeepNoQuantity) {
  f->NumEdit3->setText("200");
  f->NumEdit3Exit();
  // The sheet keeps 0 for "no term", while the table stores null, as the query below expects.
  EXPECT_EQ(f->v_sequencial_tabela_preco, 22);
  EXPECT_EQ(f->v_sequencial_condicao_pagamento, 0);
  EXPECT_FALSE(f->NumEdit4->isEnabled());
  f->CheckBox1->setChecked(true);
  // The grid is loaded again after ticking the box, and the quantity column is then read-only.
  f->b_executeClick();
  EXPECT_TRUE(f->PesoSomenteLeitura()) << "a chain release takes no forecast quantity";
  ASSERT_TRUE(linha("1002"));
  f->Q_Produtos.edit();
  f->Q_Produtos.fieldByName("PRECO_LIBERADO").setAsFloat(45);  // not priced in the table: no discount
  // Set through the field, which the read-only column does not prevent. The save has to drop the
  // 12 by itself, and the row is expected with a null quantity.
  f->Q_Produtos.fieldByName("PESO_MINIMO_LIBERACAO").setAsFloat(12);
  f->Q_Produtos.post();
  EXPECT_EQ(conta("SELECT COUNT(*) FROM varno_ven.liberacao_preco WHERE sequencial_tabela_preco = 22 "
                  "AND sequencial_condicao_pagamento IS NULL AND rede = 1 AND peso_minimo_liberacao IS NULL"),
            1);
  f->b_executeClick();
  ASSERT_TRUE(linha("1002"));
  EXPECT_DOUBLE_EQ(f->Q_Produtos.fieldByName("PRECO_LIBERADO").asFloat(), 45) << "found again with term 0";
  // A code typed in the grid completes the new line.
  f->B_AdicionaClick();
  // Setting the field goes through the same completion as typing in the cell: description and
  // price are filled in. The price is 80, from table 200, not the 100 of table 100.
  f->Q_Produtos.fieldByName("CODIGO_PRODUTO").setAsString("1001");
  EXPECT_EQ(f->Q_Produtos.fieldByName("DESCRICAO").asString(), "Picanha");
  EXPECT_DOUBLE_EQ(f->Q_Produtos.fieldByName("PRECO_ANTERIOR").asFloat(), 80);
  f->Q_Produtos.cancel();
}

TEST_F(Planilha, HeaderSearchesListWhatTheyOffer) {
  // As in the editor, the searches run in dependency order, but here the client comes first and
  // narrows the agents.
  struct Busca {
    QToolButton* botao;
    int linhas;
    db::Value escolha;
  } buscas[] = {
      {f->SpeedButton8, 2, db::Value(501.0)},  // clients with a live agent link
      {f->SpeedButton2, 1, db::Value(502.0)},  // agents of the client
      {f->SpeedButton3, 2, db::Value(100.0)},  // the agent's tables of the company
      {f->SpeedButton4, 1, db::Value(30.0)},   // terms valid for client and table
  };
  for (const Busca& b : buscas) {
    QString visto;
    f->pesquisa = [&](const QString&, const QString& sql, int, int, int) {
      visto = sql;
      return b.escolha;
    };
    b.botao->click();
    ASSERT_FALSE(visto.isEmpty()) << b.botao->objectName().toStdString();
    EXPECT_EQ(db::scalar("SELECT COUNT(*) FROM (" + visto.toStdString() + ") X").asInteger(), b.linhas)
        << b.botao->objectName().toStdString();
  }
  EXPECT_EQ(f->v_sequencial_condicao_pagamento, 11);
  QString produtos;
  // Returning an empty value plays a user who closes the search without choosing; only the SQL is
  // wanted here.
  f->pesquisa = [&](const QString&, const QString& sql, int, int, int) {
    produtos = sql;
    return db::Value();
  };
  f->PesquisaProduto();
  EXPECT_EQ(db::scalar("SELECT COUNT(*) FROM (" + produtos.toStdString() + ") X").asInteger(), 2)
      << "default products are not offered";
}

TEST_F(Planilha, DefaultProductsDialogAddsAndRemoves) {
  TF_LiberacaoPrecoProdutoPadrao d(f.get());
  // Always picks product 1003. The NOT EXISTS check makes sure that the search leaves out some
  // products by a subquery.
  d.pesquisa = [](const QString&, const QString& sql, int, int, int) {
    EXPECT_TRUE(sql.contains("NOT EXISTS"));
    return db::Value(std::string("1003"));
  };
  d.FormShow();
  EXPECT_EQ(d.Q_ProdutosPadrao.recordCount(), 1);
  d.B_AdicionaClick();
  EXPECT_EQ(d.Q_ProdutosPadrao.recordCount(), 2);
  ASSERT_TRUE(d.Q_ProdutosPadrao.locate("Produto", db::Value(std::string("1003"))));
  prompts.expect("Deseja excluir registro?", ui::mrNo);
  d.B_ExcluiClick();
  EXPECT_EQ(d.Q_ProdutosPadrao.recordCount(), 2);
  // The line is located again because the delete works on the current row, and the test does not
  // rely on where the refused delete left it.
  ASSERT_TRUE(d.Q_ProdutosPadrao.locate("Produto", db::Value(std::string("1003"))));
  prompts.expect("Deseja excluir registro?", ui::mrYes);
  d.B_ExcluiClick();
  // Only 1003 is gone: the default product added in SetUp is still stored.
  EXPECT_EQ(conta("SELECT COUNT(*) FROM varno_ven.liberacao_preco_produto"), 1);
}

}  // namespace
