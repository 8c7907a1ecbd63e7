/*
 * Prepares what the payment tests share: a settings file, an ADMIN database connection, a running
 * checkout double and the configuration rows that point the payment code at that double. The suite
 * set-up builds these once and keeps them in static members, and the suite tear-down releases
 * them. Before each test, SetUp puts the double and the order rows back to a known state, but
 * leaves the API's URL and the resource names alone, so a test that changes those must restore
 * them itself. Tests that want no token request in their way call tokenValido first.
 */
#include "CheckoutFixture.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <cstdlib>

#include "TestDb.h"
#include "payment/QuimbrelCheckoutConn.h"
#include "platform/db/Query.h"

namespace varno::test {

// Owned by the suite: created in SetUpTestSuite, deleted and set back to null in
// TearDownTestSuite. Tests may use both pointers but must not delete them.
db::Connection* CheckoutFixture::conn_ = nullptr;
doubles::CieloCheckoutDouble* CheckoutFixture::double_ = nullptr;
std::string CheckoutFixture::configFile_;

void CheckoutFixture::SetUpTestSuite() {
  // The role password reaches the checkout connection through the library's settings file.
  configFile_ = QDir::tempPath().toStdString() + "/varno-payment-test-" + std::to_string(::getpid()) + ".conf";
  {
    // The inner block closes the file at its end, so the text is on disk before any connection
    // reads it.
    QFile f(QString::fromStdString(configFile_));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The permissions are narrowed before the password is written, so the file never holds it
    // while others could read it.
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    f.write(("[database]\nrole_password=" + password("VARNO_USER") + "\n").c_str());
  }
  // The final 1 replaces a value inherited from the environment. Tests that point the variable
  // elsewhere must set it back to configFile_.
  setenv("VARNO_CONFIG", configFile_.c_str(), 1);

  conn_ = new db::Connection("Data_Base");
  conn_->setParamLines({"SERVER NAME=" + host() + ":" + port(), "DATABASE NAME=" + databaseName(),
                        "USER NAME=ADMIN", "PASSWORD=" + password("ADMIN")});
  conn_->open();

  // The double has to be running before the configuration rows are inserted, because its base URL,
  // with the current port, goes into the API row.
  double_ = new doubles::CieloCheckoutDouble;
  // The API row below stores the user as ' client-id ' with blanks around it, while the double
  // expects it without them, so a token is granted when the payment code trims the name.
  double_->setCredentials("client-id", "client-secret");
  double_->start();
  payment::setCheckoutTimeouts(std::chrono::milliseconds(2000), std::chrono::milliseconds(1000));

  // Each suite starts from its own configuration (the double's port changes).
  superExec(
      "DELETE FROM varno_mat.integracao_log;"
      "DELETE FROM varno_mat.integracao_recurso WHERE id_integracao_recurso <= 10;"
      "DELETE FROM varno_mat.integracao_api WHERE id_integracao_api IN (1, 2);"
      "DELETE FROM varno_fin.especie_cobranca WHERE id_especie_cobranca IN (7001, 7002);"
      "DELETE FROM varno_ven.motivo_autorizacao_pagamento WHERE codigo_resposta = '57';"
      "INSERT INTO varno_fis.empresa (codigo_empresa, razao_social) VALUES (901, 'Empresa Teste') "
      "ON CONFLICT DO NOTHING;"
      "INSERT INTO varno_fin.especie_cobranca (id_especie_cobranca, descricao, tipo, tipo_integracao_api, "
      "  id_integracao_api) VALUES (7001, 'CARTAO CIELO', 'CT', 1, 1), (7002, 'BOLETO', 'CO', 0, NULL);"
      "INSERT INTO varno_mat.integracao_api (id_integracao_api, nome, url, usuario, senha) VALUES "
      "  (1, 'CIELO CHECKOUT', '" + double_->baseUrl() + "/', ' client-id ', 'client-secret'),"
      "  (2, 'SEM URL', NULL, 'x', 'y');"
      "INSERT INTO varno_mat.integracao_recurso (id_integracao_recurso, id_integracao_api, nome_recurso, "
      "  stored_procedure) VALUES "
      "  (1, 1, 'Token', 'api/public/v2/token'),"
      "  (2, 1, 'CriarLinkPagamento', 'api/public/v1/products'),"
      "  (3, 1, 'AtualizarLinkPagamento', 'api/public/v1/products'),"
      "  (4, 1, 'ConsultarLinkPagamento', 'api/public/v1/products'),"
      "  (5, 1, 'ExcluirLinkPagamento', 'api/public/v1/products'),"
      "  (6, 1, 'ConsultarPagamentoIDLink', 'api/public/v1/products'),"
      "  (7, 1, 'ConsultarPagamentoCheckoutOrderNumber', 'api/public/v2/orders'),"
      "  (8, 1, 'CapturarTransacao', 'api/public/v2/orders'),"
      "  (9, 1, 'CancelarTransacao', 'api/public/v2/orders'),"
      "  (10, 2, 'CriarLinkPagamento', 'api/public/v1/products');"
      "INSERT INTO varno_ven.produto (codigo_produto, descricao, codigo_unidade_medida, codigo_unidade_peso, "
      "  peso_liquido) VALUES ('P1', 'PICANHA BOVINA RESFRIADA', 'KG', 'KG', 1), "
      "  ('P2', 'LINGUICA TOSCANA', 'UN', 'UN', 0.5) ON CONFLICT (codigo_produto) DO UPDATE SET "
      "  descricao = EXCLUDED.descricao, codigo_unidade_medida = EXCLUDED.codigo_unidade_medida, "
      "  codigo_unidade_peso = EXCLUDED.codigo_unidade_peso, peso_liquido = EXCLUDED.peso_liquido;"
      "INSERT INTO varno_ven.motivo_autorizacao_pagamento (codigo_resposta, significado) VALUES "
      "  ('57', 'Cartão expirado');");
}

// If the set-up stopped early, the pointers are still null and the deletes do nothing.
void CheckoutFixture::TearDownTestSuite() {
  delete double_;
  double_ = nullptr;
  delete conn_;
  conn_ = nullptr;
  QFile::remove(QString::fromStdString(configFile_));
}

void CheckoutFixture::SetUp() {
  double_->setFailure(doubles::Failure::None);
  double_->setCredentials("client-id", "client-secret");
  // The first value decides how a capture ends: with 2 it is stored, with 3 the capture test
  // expects a refusal.
  double_->setTransactionStatus(2, 5);
  // Together with the token set to NULL in the rows below, this makes the first operation of a
  // test fetch a new token.
  double_->revokeTokens();
  double_->clearRequests();
  // Order 5001 uses the card kind 7001, tied to API 1; order 5002 uses kind 7002, which has no
  // API, for the refusal case. Invoices and titles numbered from 900000 belong to the tests and
  // are removed here.
  superExec(
      "DELETE FROM varno_ven.historico_transacao_cartao;"
      "DELETE FROM varno_ven.notificacao_link_pgto;"
      "DELETE FROM varno_mat.integracao_log;"
      "DELETE FROM varno_fin.relacionamento_titulo_receber;"
      "DELETE FROM varno_fin.titulo_receber WHERE sequencial_titulo_receber >= 900000;"
      "DELETE FROM varno_mat.nota_saida WHERE sequencial_nota_saida >= 900000;"
      "UPDATE varno_mat.integracao_api SET token = NULL, validade_token = NULL;"
      "UPDATE varno_mat.integracao_recurso SET ultima_mensagem = NULL, ponteiro_integracao = NULL;"
      "DELETE FROM varno_ven.item_pedido WHERE sequencial_pedido IN (5001, 5002);"
      "DELETE FROM varno_ven.pedido WHERE sequencial_pedido IN (5001, 5002);"
      "INSERT INTO varno_ven.pedido (sequencial_pedido, numero_pedido, codigo_empresa, data_emissao, "
      "  data_entrega, id_especie_cobranca, situacao) VALUES "
      "  (5001, '1234', 901, trunc(sysdate()), trunc(sysdate()) + 2, 7001, 'A'),"
      "  (5002, '1235', 901, trunc(sysdate()), trunc(sysdate()) + 2, 7002, 'A');"
      // 10 kg at 10,00 and 20 units at 2,50: the order's total is 150,00.
      "INSERT INTO varno_ven.item_pedido (sequencial_item_pedido, sequencial_pedido, sequencial_produto, quantidade, "
      "  quantidade_original, valor_unitario, desconto, tipo_unidade_medida, modo_embarque, expedido) "
      "SELECT v.k, 5001, pr.sequencial_produto, v.q, v.q, v.v, 0, v.t, 'L', 0 "
      "  FROM (VALUES (50011, 'P1', 10, 10, 'P'), (50012, 'P2', 20, 2.5, 'U')) v (k, c, q, v, t) "
      "  JOIN varno_ven.produto pr ON pr.codigo_produto = v.c;");
}

// Reads through conn_, a session apart from the checkout's own, so it sees what that code has
// committed and nothing still pending.
db::Value CheckoutFixture::scalar(const std::string& sql) { return db::scalar(*conn_, sql); }

long long CheckoutFixture::count(const std::string& sql) { return scalar(sql).asInteger(); }

// ASSERT_EQ leaves this helper alone, not the calling test, so after a failure here the test goes
// on without a valid token.
void CheckoutFixture::tokenValido() {
  // One token request through the double, then the stored token counts as valid.
  double_->setNextToken("token-ok", 3600);
  double_->clearRequests();
  payment::TQuimbrelCheckoutConn c;
  int status = 0;
  std::string retorno;
  ASSERT_EQ(c.RequestJson("1", "I", "api/public/v2/token", "", "0", payment::ordered_json::object(), "", status,
                          retorno, "I", payment::TAutenticacao::BASIC, false, true),
            "OK");
  // Writes the token into the API row by hand with a day of validity, so later operations go
  // straight to their own request.
  superExec("UPDATE varno_mat.integracao_api SET token = 'token-ok', validade_token = sysdate() + 1 "
            "WHERE id_integracao_api = 1");
  // Drops the token request from the record, so a test's request count starts at zero.
  double_->clearRequests();
}

}  // namespace varno::test
