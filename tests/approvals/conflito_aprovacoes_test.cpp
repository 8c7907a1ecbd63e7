// Two desks on one price release or one credit request: a save or a delete over what the other
// desk changed, decided or deleted since the list read the row is refused, writes nothing, and
// the other desk's work stands; the same save on a fresh list goes through.
#include <gtest/gtest.h>

#include <QToolButton>
#include <QDateEdit>
#include <memory>

#include "Fixture.h"
#include "approvals/U_LiberacaoPreco.h"
#include "approvals/U_LiberacaoPrecoDetalhe.h"
#include "approvals/U_LiberacaoPrecoProduto.h"
#include "approvals/U_Solicita_Alteracao_Limite_Credito.h"
#include "approvals/U_Solicita_Alteracao_Limite_Credito_Detalhe.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/ui/NumEdit.h"
#include "platform/ui/testing/ScriptedPrompts.h"

using namespace varno;
using namespace varno::approvals;
using uitest::ScriptedModalRunner;
using uitest::ScriptedPrompts;

namespace {

std::string texto(const std::string& sql) { return db::scalar(sql).asString(); }

// The other desk: its own session of another user of the company.
std::unique_ptr<db::Connection> outraMesa() {
  auto c = std::make_unique<db::Connection>("OutraMesa");
  c->setParamLines({"SERVER NAME=" + test::host() + ":" + test::port(), "DATABASE NAME=" + test::databaseName(),
                    "USER NAME=ADMIN", "PASSWORD=" + test::password("ADMIN")});
  c->open();
  return c;
}

// Release 9901 of client 701 by agent 801 for Picanha in table 100, term 30: 95,00 against 100,00.
class ConflitoLiberacao : public ::testing::Test {
 protected:
  void SetUp() override {
    aprovacoes_teste::semeia();
    aprovacoes_teste::permiteForaFaixa(false);
    test::superExec(
        "DELETE FROM varno_ven.liberacao_preco; DELETE FROM varno_ven.liberacao_preco_produto;"
        "INSERT INTO varno_ven.liberacao_preco (id_liberacao_preco, codigo_cliente, codigo_empresa, codigo_representante, "
        "sequencial_tabela_preco, sequencial_condicao_pagamento, sequencial_produto, preco_anterior, preco_liberado, "
        "data_vencimento, comissao, altera_comissao, preco_custo_anterior, preco_custo_liberado, altera_preco_custo, "
        "venda_liberada, liberado_preco_fora_alcada, rede) VALUES (9901, 701, 851, 801, 21, 11, 31, 100, 95, "
        "CURRENT_DATE + 30, 0, 0, 60, 60, 0, 0, 0, 0)");
    conn = aprovacoes_teste::conecta();
    outra = outraMesa();
    F_LiberacaoPreco = new TF_LiberacaoPreco();
    F_LiberacaoPreco->SetEmpresa(851);
    F_LiberacaoPreco->B_LocalizaClick();
    ASSERT_TRUE(F_LiberacaoPreco->MainTable.locate("ID_LIBERACAO_PRECO", db::Value(9901.0)));
  }
  void TearDown() override {
    delete F_LiberacaoPreco;
    F_LiberacaoPreco = nullptr;
    outra.reset();
    conn.reset();
  }
  // Opens the release in its editor, types the price, lets the other desk act, then saves.
  void alteraPreco(double preco, const std::string& outraMesaFaz, const char* recusa) {
    ScriptedModalRunner runner;
    runner.once("F_LiberacaoPrecoDetalhe", [&](ui::Form& f) {
      auto& ed = static_cast<TF_LiberacaoPrecoDetalhe&>(f);
      F_LiberacaoPreco->MainTable.fieldByName("Preço Liberado").setAsFloat(preco);
      if (!outraMesaFaz.empty()) db::exec(*outra, outraMesaFaz);
      ScriptedPrompts p;
      if (recusa) p.expect(QString::fromUtf8(recusa), ui::mrOk, ui::MsgKind::Error);
      ed.B_Grava->click();
      p.verify();
      if (!ed.isVisible()) return;
      // Refused: the editor keeps the typed price; leaving drops it.
      EXPECT_DOUBLE_EQ(F_LiberacaoPreco->MainTable.fieldByName("Preço Liberado").asFloat(), preco);
      ScriptedPrompts sai;
      sai.expectContaining("Deseja gravar", ui::mrNo);
      ed.setModalResult(ui::mrCancel);
    });
    F_LiberacaoPreco->B_NovoClick(F_LiberacaoPreco->B_Altera);
    runner.verify();
  }
  std::unique_ptr<db::Connection> conn, outra;
};

TEST_F(ConflitoLiberacao, APriceSavedOverAnotherDesksPriceIsRefused) {
  alteraPreco(93, "UPDATE VARNO_VEN.LIBERACAO_PRECO SET PRECO_LIBERADO = 94 WHERE ID_LIBERACAO_PRECO = 9901",
              db::kMsgRegistroAlterado);
  EXPECT_EQ(texto("SELECT preco_liberado FROM varno_ven.liberacao_preco WHERE id_liberacao_preco = 9901"), "94");
  // On the list read again the same change goes through.
  F_LiberacaoPreco->B_LocalizaClick();
  ASSERT_TRUE(F_LiberacaoPreco->MainTable.locate("ID_LIBERACAO_PRECO", db::Value(9901.0)));
  alteraPreco(93, "", nullptr);
  EXPECT_EQ(texto("SELECT preco_liberado FROM varno_ven.liberacao_preco WHERE id_liberacao_preco = 9901"), "93");
}

TEST_F(ConflitoLiberacao, ASaveOrADeleteOfAReleaseDeletedMeanwhileIsRefused) {
  alteraPreco(93, "DELETE FROM VARNO_VEN.LIBERACAO_PRECO WHERE ID_LIBERACAO_PRECO = 9901", db::kMsgRegistroExcluido);
  EXPECT_EQ(texto("SELECT COUNT(*) FROM varno_ven.liberacao_preco"), "0") << "nothing written back";
  // The delete of a release another desk changed meanwhile keeps that desk's release.
  test::superExec(
      "INSERT INTO varno_ven.liberacao_preco (id_liberacao_preco, codigo_cliente, codigo_empresa, codigo_representante, "
      "sequencial_tabela_preco, sequencial_condicao_pagamento, sequencial_produto, preco_anterior, preco_liberado, "
      "data_vencimento) VALUES (9902, 701, 851, 801, 21, 11, 31, 100, 95, CURRENT_DATE + 30)");
  F_LiberacaoPreco->B_LocalizaClick();
  ASSERT_TRUE(F_LiberacaoPreco->MainTable.locate("ID_LIBERACAO_PRECO", db::Value(9902.0)));
  db::exec(*outra, "UPDATE VARNO_VEN.LIBERACAO_PRECO SET PRECO_LIBERADO = 96 WHERE ID_LIBERACAO_PRECO = 9902");
  ScriptedPrompts p;
  p.expect("Deseja excluir registro?", ui::mrYes);
  p.expect(QString::fromUtf8(db::kMsgRegistroAlterado), ui::mrOk, ui::MsgKind::Error);
  F_LiberacaoPreco->B_Exclui->click();
  p.verify();
  EXPECT_EQ(texto("SELECT preco_liberado FROM varno_ven.liberacao_preco WHERE id_liberacao_preco = 9902"), "96");
}

// The batch sheet of client 501 (701) for December: a line is written only while the period's
// release still has the price the sheet showed; the first of two desks saving one line inserts it
// once, the other is refused naming the product, its price not written.
TEST_F(ConflitoLiberacao, TwoDesksOnOneLineOfTheBatchSheetNeverWriteTwiceOrOverEachOther) {
  test::superExec("DELETE FROM varno_ven.liberacao_preco; INSERT INTO varno_ven.liberacao_preco_produto VALUES (1000, 32)");
  auto abrePlanilha = [] {
    auto f = std::make_unique<TF_LiberacaoPrecoProduto>(F_LiberacaoPreco);
    f->FormShow();
    f->OstrelDateTimeEdit1->setDate(QDate(2026, 12, 1));
    f->OstrelDateTimeEdit2->setDate(QDate(2026, 12, 31));
    f->NumEdit2->setValue(501);
    f->NumEdit2Exit();
    return f;
  };
  const std::string releases =
      "SELECT COUNT(*) || ':' || NVL(MAX(preco_liberado), 0) FROM varno_ven.liberacao_preco WHERE codigo_cliente = 701 "
      "AND sequencial_produto = 32 AND data_vencimento = DATE '2026-12-01' AND data_vencimento_final = DATE '2026-12-31'";
  auto f = abrePlanilha();
  ASSERT_TRUE(f->Q_Produtos.locate("CODIGO_PRODUTO", db::Value(std::string("1002"))));
  // The other desk saves the same line first, through its own sheet on its own session.
  test::superExec(
      "INSERT INTO varno_ven.liberacao_preco (id_liberacao_preco, codigo_cliente, codigo_empresa, codigo_representante, "
      "sequencial_tabela_preco, sequencial_condicao_pagamento, sequencial_produto, preco_anterior, preco_liberado, "
      "data_vencimento, data_vencimento_final) VALUES (9911, 701, 851, 801, 21, 11, 32, 50, 49, DATE '2026-12-01', "
      "DATE '2026-12-31')");
  ScriptedPrompts p;
  p.expect(QString::fromUtf8("O Preço Liberado do produto 1002 foi alterado por outro usuário. Atualize a lista e "
                             "verifique!"),
           ui::mrOk, ui::MsgKind::Error);
  f->Q_Produtos.edit();
  f->Q_Produtos.fieldByName("PRECO_LIBERADO").setAsFloat(48);
  EXPECT_THROW(f->Q_Produtos.post(), ui::Abort);
  f->Q_Produtos.cancel();
  p.verify();
  EXPECT_EQ(texto(releases), "1:49");
  // Read again, the line shows 49 and saves over it, twice in a row.
  f->b_executeClick();
  ASSERT_TRUE(f->Q_Produtos.locate("CODIGO_PRODUTO", db::Value(std::string("1002"))));
  for (double preco : {48.0, 47.0}) {
    f->Q_Produtos.edit();
    f->Q_Produtos.fieldByName("PRECO_LIBERADO").setAsFloat(preco);
    f->Q_Produtos.post();
  }
  EXPECT_EQ(texto(releases), "1:47");
}

// Pending request 92 of customer 703 for 200,00.
class ConflitoLimite : public ::testing::Test {
 protected:
  void SetUp() override {
    aprovacoes_teste::semeia();
    test::superExec(
        "DELETE FROM varno_fin.limite_solicitacao; DELETE FROM varno_ven.permissao_analise_credito;"
        "UPDATE varno_ven.parametros SET ativar_controle_anali_credito = 1 WHERE codigo_empresa = 851;"
        "INSERT INTO varno_fin.limite_solicitacao (id_limite_solicitacao, codigo_cliente, data, usuario, "
        "valor_solicitado, motivo, situacao, origem) VALUES (92, 703, CURRENT_DATE, 'VENDEDOR', 200, 'dois', 'P', 'PD')");
    conn = aprovacoes_teste::conecta();
    outra = outraMesa();
    lista = std::make_unique<TF_Solicita_Alteracao_Limite_Credito>();
    lista->MainTable.close();
    lista->MainTable.open();
    ASSERT_TRUE(lista->MainTable.locate("ID_LIMITE_SOLICITACAO", db::Value(92.0)));
  }
  void TearDown() override {
    lista.reset();
    outra.reset();
    conn.reset();
  }
  void alteraValor(double valor, const std::string& outraMesaFaz, bool refusada) {
    ScriptedModalRunner runner;
    runner.once("F_Solicita_Alteracao_Limite_Credito_Detalhe", [&](ui::Form& f) {
      auto& ed = static_cast<TF_Solicita_Alteracao_Limite_Credito_Detalhe&>(f);
      lista->MainTable.fieldByName("VALOR_SOLICITADO").setAsFloat(valor);
      if (!outraMesaFaz.empty()) db::exec(*outra, outraMesaFaz);
      ScriptedPrompts p;
      if (refusada) p.expect(QString::fromUtf8(db::kMsgRegistroAlterado), ui::mrOk, ui::MsgKind::Error);
      ed.B_Grava->click();
      p.verify();
      if (!ed.isVisible()) return;
      ScriptedPrompts sai;
      sai.expectContaining("Deseja gravar", ui::mrNo);
      ed.setModalResult(ui::mrCancel);
    });
    lista->B_AlteraClick();
    runner.verify();
  }
  std::unique_ptr<db::Connection> conn, outra;
  std::unique_ptr<TF_Solicita_Alteracao_Limite_Credito> lista;
};

// The credit analyst approves the request while the seller edits it: the seller's new value is
// refused and the approval stands with the value it approved.
TEST_F(ConflitoLimite, ARequestDecidedMeanwhileKeepsTheDecision) {
  alteraValor(250,
              "UPDATE VARNO_FIN.LIMITE_SOLICITACAO SET SITUACAO = 'A', VALOR_APROVADO = 200 "
              "WHERE ID_LIMITE_SOLICITACAO = 92",
              true);
  EXPECT_EQ(texto("SELECT situacao || ':' || valor_solicitado || ':' || valor_aprovado FROM varno_fin.limite_solicitacao "
                  "WHERE id_limite_solicitacao = 92"),
            "A:200:200");
}

TEST_F(ConflitoLimite, AValueSavedOverAnotherDesksValueIsRefused) {
  alteraValor(250, "UPDATE VARNO_FIN.LIMITE_SOLICITACAO SET VALOR_SOLICITADO = 300 WHERE ID_LIMITE_SOLICITACAO = 92",
              true);
  EXPECT_EQ(texto("SELECT valor_solicitado FROM varno_fin.limite_solicitacao WHERE id_limite_solicitacao = 92"), "300");
  lista->MainTable.close();
  lista->MainTable.open();
  ASSERT_TRUE(lista->MainTable.locate("ID_LIMITE_SOLICITACAO", db::Value(92.0)));
  alteraValor(250, "", false);
  EXPECT_EQ(texto("SELECT valor_solicitado FROM varno_fin.limite_solicitacao WHERE id_limite_solicitacao = 92"), "250");
}

}  // namespace
