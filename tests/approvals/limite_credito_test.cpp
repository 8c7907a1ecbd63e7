/*
 * Drives the credit-limit request list and its editor against a live database and checks both the
 * screen and the stored rows. The fixture seeds the data, clears requests and permissions and
 * switches the sales parameter on before it connects. A modal editor blocks its caller, so a test
 * first hands the runner a callback, then calls the method that opens the editor; prompts are
 * announced before the call that raises them in the same way. The tests cover a request made from
 * an order, the editing of stored requests, the access rule and the list's period and customer
 * filters.
 */
#include <gtest/gtest.h>

#include <QDateEdit>
#include <QLabel>
#include <QPlainTextEdit>
#include <QToolButton>
#include <memory>

#include "Fixture.h"
#include "approvals/U_Solicita_Alteracao_Limite_Credito.h"
#include "approvals/U_Solicita_Alteracao_Limite_Credito_Detalhe.h"
#include "platform/ui/DbControls.h"
#include "platform/ui/NumEdit.h"
#include "platform/ui/testing/ScriptedPrompts.h"

using namespace varno;
using namespace varno::approvals;
using uitest::ScriptedModalRunner;
using uitest::ScriptedPrompts;

namespace {

// Expected when the access check stops at the parameter, and also when the user has no permission
// row at all.
const QString kSemParametro = QString::fromUtf8(
    "Atenção! Só é permitido utilizar esse programa se o Parâmetro de Vendas \"Ativar Controle de Análise de "
    "Crédito\" estiver marcado. Por favor, verifique!");
// Expected when the user has a permission row whose solicitar_credito is 0.
const QString kSemPermissao = QString::fromUtf8(
    "Atenção! Usuário concectado não possui permissão para Solicitar Crédito! Por favor, verifique em "
    "Parâmetros de Vendas, abas Crédito e Cobrança, Análise de Crédito.");

// Runs a query that yields one number. Callers put the expected column values into the WHERE
// clause, so a count of 1 proves them together.
int64_t conta(const std::string& sql) { return db::scalar(sql).asInteger(); }

class LimiteCredito : public ::testing::Test {
 protected:
  // The order matters: seed first, then adjust the seeded rows, then connect. The tests start with
  // no requests, so the fixed ids they insert cannot collide, and with no permission row for
  // VENDEDOR.
  void SetUp() override {
    aprovacoes_teste::semeia();
    test::superExec(
        "DELETE FROM varno_fin.limite_solicitacao; DELETE FROM varno_ven.permissao_analise_credito;"
        "UPDATE varno_ven.parametros SET ativar_controle_anali_credito = 1 WHERE codigo_empresa = 851;");
    conn = aprovacoes_teste::conecta();
  }
  // Closes the session at the end of the test, before the next SetUp seeds the tables again.
  void TearDown() override { conn.reset(); }
  std::unique_ptr<db::Connection> conn;
  ScriptedPrompts prompts;
};

// The order editor's path: create the list, DadosCliente, free the list.
TEST_F(LimiteCredito, RequestFromTheOrderShowsTheCustomersSituationAndSaves) {
  // Creating the list also creates the editor and sets the global pointer, which is why the
  // pointer is checked before it is used.
  auto lista = std::make_unique<TF_Solicita_Alteracao_Limite_Credito>();
  ASSERT_NE(F_Solicita_Alteracao_Limite_Credito_Detalhe, nullptr);
  ScriptedModalRunner runner;
  // The callback runs while DadosCliente is waiting on the modal editor, so it has to be
  // registered before that call. It captures the list by reference to reach the dataset shared
  // with the editor.
  runner.once("F_Solicita_Alteracao_Limite_Credito_Detalhe", [&](ui::Form& f) {
    auto& ed = static_cast<TF_Solicita_Alteracao_Limite_Credito_Detalhe&>(f);
    db::Dataset& d = lista->MainTable;
    // The record is already being inserted when the editor appears; the field assignments below go
    // into that new row.
    EXPECT_EQ(d.state(), db::DatasetState::Insert);
    EXPECT_EQ(d.fieldByName("RAZAO_SOCIAL").asString(), "Cliente Um Ltda");
    EXPECT_EQ(d.fieldByName("SITUACAO").asString(), "P");
    EXPECT_EQ(ed.lblCNPJ->text(), "CNPJ ");
    // Customer 701 came with the order, so neither the code, the search button nor the new-record
    // button may change it here.
    EXPECT_FALSE(ed.DBE_Codigo->isEnabled());
    EXPECT_FALSE(ed.B_ProcuraCliente->isEnabled());
    EXPECT_FALSE(ed.B_Novo->isEnabled());
    // 10.000 limit + 0 tolerance - 1.500 debt - 500 pending orders
    EXPECT_EQ(ed.ValorSituacao("Saldo", false), "8.000,00");
    EXPECT_EQ(ed.ValorSituacao(QString::fromUtf8("Débito"), false), "1.500,00");
    EXPECT_EQ(ed.ValorSituacao(QString::fromUtf8("Tolerância Categ."), false), "0,00");
    // The second argument picks the column: false reads the customer's own figure, true the one of
    // its chain.
    EXPECT_EQ(ed.ValorSituacao("Limite p/ Pedido", false), "3.000,00");
    EXPECT_EQ(ed.ValorSituacao("Limite p/ Pedido", true), "50.000,00");  // the head office's
    EXPECT_FALSE(ed.lblRede->isHidden()) << "a branch shows its chain";
    EXPECT_EQ(ed.DBT_DescricaoSituacao->text(), "Normal");
    d.fieldByName("VALOR_SOLICITADO").setAsFloat(20000);
    // 130 characters go in and 128 must remain.
    ed.DBM_Motivo->setPlainText(QString(130, QLatin1Char('x')));
    EXPECT_EQ(ed.DBM_Motivo->toPlainText().size(), 128) << "the reason keeps to its column's size";
    // Replaces the run of x's, so the saved row carries this text and can be found by it below.
    d.fieldByName("MOTIVO").setAsString("Aumento de pedidos");
    ed.B_Grava->click();
  });
  F_Solicita_Alteracao_Limite_Credito_Detalhe->DadosCliente("PD", 701);
  runner.verify();
  // Freeing the list must also clear the global pointer; otherwise a later caller would reach a
  // destroyed editor.
  lista.reset();
  EXPECT_EQ(F_Solicita_Alteracao_Limite_Credito_Detalhe, nullptr) << "the editor goes with its list";
  // The callback set just the value and the reason. Customer and origin come from the arguments of
  // DadosCliente, while status, user and date have to be filled in on the way to the table.
  EXPECT_EQ(conta("SELECT COUNT(*) FROM varno_fin.limite_solicitacao WHERE codigo_cliente = 701 AND origem = 'PD' "
                  "AND situacao = 'P' AND usuario = 'VENDEDOR' AND valor_solicitado = 20000 "
                  "AND motivo = 'Aumento de pedidos' AND data IS NOT NULL"),
            1);
}

// Request 91 is approved ('A') and 92 pending ('P'). Opening them in this order through one editor
// shows that the lock of the first does not stay on for the second.
TEST_F(LimiteCredito, ApprovedRequestOpensLockedAndPendingOneEditsValueAndReason) {
  test::superExec(
      "INSERT INTO varno_fin.limite_solicitacao (id_limite_solicitacao, codigo_cliente, data, usuario, "
      "valor_solicitado, motivo, situacao, origem) VALUES "
      "(91, 701, CURRENT_DATE, 'VENDEDOR', 100, 'um', 'A', 'MA'),"
      "(92, 703, CURRENT_DATE, 'VENDEDOR', 200, 'dois', 'P', 'PD')");
  TF_Solicita_Alteracao_Limite_Credito lista;
  lista.MainTable.close();
  lista.MainTable.open();
  ASSERT_EQ(lista.MainTable.recordCount(), 2);
  ScriptedModalRunner runner;
  // B_AlteraClick opens the editor on the current record, so the row is located first.
  ASSERT_TRUE(lista.MainTable.locate("ID_LIMITE_SOLICITACAO", db::Value(91.0)));
  runner.once("F_Solicita_Alteracao_Limite_Credito_Detalhe", [&](ui::Form& f) {
    auto& ed = static_cast<TF_Solicita_Alteracao_Limite_Credito_Detalhe&>(f);
    EXPECT_EQ(lista.MainTable.fieldByName("Info_Situacao").asString(), "Aprovada");
    EXPECT_FALSE(ed.B_Grava->isEnabled());
    EXPECT_FALSE(ed.DBE_LimiteSolicitado->isEnabled());
    EXPECT_FALSE(ed.DBE_Codigo->isEnabled());
    ed.B_Sair->click();
  });
  lista.B_AlteraClick();
  ASSERT_TRUE(lista.MainTable.locate("ID_LIMITE_SOLICITACAO", db::Value(92.0)));
  runner.once("F_Solicita_Alteracao_Limite_Credito_Detalhe", [&](ui::Form& f) {
    auto& ed = static_cast<TF_Solicita_Alteracao_Limite_Credito_Detalhe&>(f);
    EXPECT_TRUE(ed.B_Grava->isEnabled()) << "enabled again after the approved one closed";
    EXPECT_TRUE(ed.DBE_LimiteSolicitado->isEnabled());
    EXPECT_FALSE(ed.DBE_Codigo->isEnabled()) << "an existing request keeps its customer";
    EXPECT_EQ(ed.lblCNPJ->text(), "CPF ");
    EXPECT_TRUE(ed.lblRede->isHidden()) << "no head office: no chain column";
    lista.MainTable.fieldByName("VALOR_SOLICITADO").setAsFloat(250);
    // The field is set on the dataset directly, past the disabled control. The count at the end
    // still expects customer 703, next to the new value 250.
    lista.MainTable.fieldByName("CODIGO_CLIENTE").setAsFloat(701);  // not written by the modify statement
    ed.B_Grava->click();
  });
  lista.B_AlteraClick();
  runner.verify();
  EXPECT_EQ(conta("SELECT COUNT(*) FROM varno_fin.limite_solicitacao WHERE id_limite_solicitacao = 92 "
                  "AND valor_solicitado = 250 AND codigo_cliente = 703"),
            1);
}

// The cases build on one another, because nothing resets the tables between them: no permission
// row, then a row with 0, then permission 1 with the parameter off, then the parameter back on.
// Reordering them changes what each one tests.
TEST_F(LimiteCredito, AccessRuleNeedsTheParameterAndTheUsersPermission) {
  struct Caso {
    const char* nome;
    const char* sql;
    // An empty message means that access is granted and no prompt is due.
    QString mensagem;
  } casos[] = {
      {"sem linha de permissão, parâmetro ligado", "", kSemParametro},
      {"permissão sem solicitar",
       "INSERT INTO varno_ven.permissao_analise_credito VALUES (851, 'VENDEDOR', 0)", kSemPermissao},
      {"parâmetro desligado",
       "UPDATE varno_ven.permissao_analise_credito SET solicitar_credito = 1;"
       "UPDATE varno_ven.parametros SET ativar_controle_anali_credito = 0 WHERE codigo_empresa = 851",
       kSemParametro},
      {"liberado", "UPDATE varno_ven.parametros SET ativar_controle_anali_credito = 1 WHERE codigo_empresa = 851",
       QString()},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    // The first case has no statement and runs on the state left by SetUp.
    if (*c.sql) test::superExec(c.sql);
    TF_Solicita_Alteracao_Limite_Credito lista;
    // The answer is queued before FormShow, which raises the prompt and waits for it.
    if (!c.mensagem.isEmpty()) prompts.expect(c.mensagem, ui::mrOk, ui::MsgKind::Error);
    lista.FormShow();
    prompts.verify();
    if (c.mensagem.isEmpty()) { EXPECT_TRUE(lista.VerificaAcessoSolicitacao()); }
  }
}

// With both dates on 10/03, row 1 (08:00 that day) and row 2 (midnight of 11/03) match, while row
// 3, one minute later, does not. That gives 2 rows for all customers. Customer 701 owns rows 1 and
// 3, so its filter leaves 1.
TEST_F(LimiteCredito, PeriodEndIncludesTheNextMidnightAndCustomerZeroListsAll) {
  test::superExec(
      "INSERT INTO varno_fin.limite_solicitacao (id_limite_solicitacao, codigo_cliente, data, situacao, origem) "
      "VALUES (1, 701, TO_DATE('10/03/2026 08:00', 'DD/MM/YYYY HH24:MI'), 'P', 'MA'),"
      "       (2, 703, TO_DATE('11/03/2026 00:00', 'DD/MM/YYYY HH24:MI'), 'P', 'MA'),"
      "       (3, 701, TO_DATE('11/03/2026 00:01', 'DD/MM/YYYY HH24:MI'), 'P', 'MA')");
  TF_Solicita_Alteracao_Limite_Credito lista;
  lista.edtDataInicial->setDate(QDate(2026, 3, 10));
  lista.edtDataFinal->setDate(QDate(2026, 3, 10));
  lista.edtCliente->setValue(0);
  lista.B_LocalizaClick();
  EXPECT_EQ(lista.MainTable.recordCount(), 2);
  EXPECT_EQ(lista.lblCliente->text(), "< Todos >");
  lista.edtCliente->setValue(701);
  lista.B_LocalizaClick();
  EXPECT_EQ(lista.MainTable.recordCount(), 1);
  EXPECT_EQ(lista.lblCliente->text(), "Cliente Um Ltda");
  QString visto;
  // Stands in for the search dialog: keeps the SQL it receives, checks the three numbers passed
  // along and answers as if customer 703 had been picked.
  lista.pesquisa = [&](const QString&, const QString& sql, int r, int d, int o) {
    visto = sql;
    EXPECT_EQ(r, 1);
    EXPECT_EQ(d, 2);
    EXPECT_EQ(o, 3);
    return db::Value(703.0);
  };
  lista.B_ClienteSolicitaLimiteClick();
  EXPECT_TRUE(visto.contains("/*PRG# 9086*/"));
  // The search text is wrapped as a subquery, so it must be a complete SELECT that can stand
  // inside parentheses; it finds three customers.
  EXPECT_EQ(db::scalar("SELECT COUNT(*) FROM (" + visto.toStdString() + ") X").asInteger(), 3);
  EXPECT_EQ(lista.lblCliente->text(), "Inativo Ltda");
  lista.edtCliente->setValue(999);
  // Leaving the field with the unknown code 999 warns the user and puts the code back to 0, the
  // value that stands for every customer.
  prompts.expect(QString::fromUtf8("Cliente não Cadastrado no Sistema!"), ui::mrOk, ui::MsgKind::Warning);
  lista.edtClienteExit();
  EXPECT_EQ(lista.edtCliente->value(), 0);
}

}  // namespace
