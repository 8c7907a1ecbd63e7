/*
 * Runs the card checkout operations against a real database and a double of the payment service. A
 * test arranges the order's rows or the double's behaviour, calls an operation of TCieloCheckout
 * or RequestJson directly, then compares the returned text, the recorded requests, the order, its
 * history and the integration log. Nearly everything turns on order 5001 and API 1, so state left
 * by one step is the input of the next within a test. Request counts are only meaningful after
 * clearRequests, and changes to the API's URL or resource names are undone by the test that makes
 * them.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cstdio>
#include <cstdlib>

#include "CheckoutFixture.h"
#include "TestDb.h"
#include "payment/CieloCheckout.h"
#include "payment/QuimbrelCheckoutConn.h"
#include "platform/db/Query.h"

using namespace varno;
using namespace varno::payment;
using varno::doubles::Failure;
using json = nlohmann::ordered_json;

namespace {

// Adds the readers and the ready-made link that the tests below share on top of the fixture's
// rows.
class Checkout : public test::CheckoutFixture {
 protected:
  // The name is pasted into the SQL, so pass a fixed column name. The tests rely on a column
  // without a value reading as "".
  static std::string pedidoCol(const std::string& col) {
    return scalar("SELECT " + col + " FROM varno_ven.pedido WHERE sequencial_pedido = 5001").asString();
  }
  // Every text of the log, to look for secrets.
  static std::string textoDoLog() {
    // In PostgreSQL a NULL joined to text gives NULL, and string_agg skips NULLs: without the
    // inner coalesce calls a row with one empty column would drop out of the search. The outer one
    // turns an empty log into ''.
    return scalar("SELECT coalesce(string_agg(coalesce(identificador,'') || chave || situacao || "
                  "coalesce(json_envio,'') || coalesce(json_retorno,'') || coalesce(mensagem_retorno,''), '#'), '') "
                  "FROM varno_mat.integracao_log")
        .asString();
  }
  // An empty log passes, so call this after something was logged. A test that uses a new token
  // text must add it to the list, or the search will not look for it.
  static void semSegredos() {
    std::string log = textoDoLog();
    for (const char* segredo : {"client-secret", "token-1", "token-2", "token-ok", "Bearer", "Basic "})
      EXPECT_EQ(log.find(segredo), std::string::npos) << segredo << " in the log: " << log;
  }
  // A link made through the service (token included).
  std::string criaLink() {
    // SetUp leaves no token, so this call makes a token request and a link request; both are
    // cleared afterwards. EXPECT_EQ is used because ASSERT_EQ cannot stand in a function that
    // returns a value.
    std::string ret;
    EXPECT_EQ(TCieloCheckout().CriarLinkPagamento(kPedido, ret), "OK");
    double_->clearRequests();
    return pedidoCol("id_link");
  }
};

// Follows one creation from end to end: token request, link request, order, history, notification,
// stored token and log, then a query that shows the token being reused.
TEST_F(Checkout, CreatingALinkFetchesATokenSendsTheBodyAndStoresTheAnswer) {
  double_->setNextToken("token-1", 1200);
  // A value from before the call, which the parse of ret further down would reject if the
  // operation left it in place.
  std::string ret = "antes";
  ASSERT_EQ(TCieloCheckout().CriarLinkPagamento(kPedido, ret), "OK");

  auto reqs = double_->requests();
  // Stops the test here if a request is missing, since reqs[0] and reqs[1] are read next.
  ASSERT_EQ(reqs.size(), 2u);
  EXPECT_EQ(reqs[0].method, "POST");
  EXPECT_EQ(reqs[0].target, "/api/public/v2/token");
  EXPECT_EQ(reqs[0].basicAuth(), std::make_pair(std::string("client-id"), std::string("client-secret")));
  EXPECT_EQ(reqs[0].body, "{}");
  EXPECT_EQ(reqs[1].method, "POST");
  EXPECT_EQ(reqs[1].target, "/api/public/v1/products");
  EXPECT_EQ(reqs[1].header("Authorization"), "Bearer token-1");
  EXPECT_EQ(reqs[1].header("Content-Type"), "application/json");

  json body = json::parse(reqs[1].body);
  // ordered_json keeps members in the order they were sent, so this comparison checks the order of
  // the fields as well as their names.
  std::vector<std::string> keys;
  for (auto it = body.begin(); it != body.end(); ++it) keys.push_back(it.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"Type", "name", "description", "showDescription", "price", "weight",
                                            "shipping", "SoftDescriptor"}));
  EXPECT_EQ(body["Type"], "Asset");
  // The number shown to the customer is numero_pedido, 1234, not the key 5001 that the operation
  // was called with.
  EXPECT_EQ(body["name"], "Pedido (1234)");
  // The flag, the price and the weight travel as JSON strings, not as a boolean and numbers.
  EXPECT_EQ(body["showDescription"], "true");
  EXPECT_EQ(body["price"], "15000");   // 150,00 in cents
  EXPECT_EQ(body["weight"], "20000");  // 10 kg + 20 units of 0,5 kg, in grams
  EXPECT_EQ(body["shipping"].dump(), R"({"type":"Free"})");
  EXPECT_EQ(body["SoftDescriptor"], "Pedido1234");
  std::string desc = body["description"];
  // Product names take exactly 20 characters: "PICANHA BOVINA RESFRIADA" is cut to "PICANHA BOVINA
  // RESFR". rfind with position 0 tests how the text starts.
  EXPECT_EQ(desc.rfind("PICANHA BOVINA RESFR - ", 0), 0u) << desc;
  EXPECT_NE(desc.find("(KG) - "), std::string::npos) << desc;
  // "LINGUICA TOSCANA" has 16 characters, so 4 blanks fill it up to 20 and the separator " - "
  // adds the fifth.
  EXPECT_NE(desc.find("|LINGUICA TOSCANA     - "), std::string::npos) << desc;
  // Items are joined by '|' alone, and the last one ends with it too.
  EXPECT_EQ(desc.find("|,"), std::string::npos) << desc;
  EXPECT_EQ(desc.back(), '|');

  json answer = json::parse(ret);
  std::string id = answer["id"];
  EXPECT_EQ(pedidoCol("id_link"), id);
  EXPECT_EQ(pedidoCol("url_link"), "https://cielolink.com.br/" + id);
  EXPECT_EQ(pedidoCol("situacao"), "E");
  EXPECT_EQ(pedidoCol("cartao_situacao"), "P");
  // The history holds the amount in whole currency, 150, where the request carried 15000 cents.
  EXPECT_EQ(count("SELECT count(*) FROM varno_ven.historico_transacao_cartao WHERE sequencial_pedido = 5001 "
                  "AND operacao = 'A' AND status = 1 AND valor = 150 AND link_preautorizacao = '"
                  "https://cielolink.com.br/" + id + "' AND vigencia_autorizacao = '2027-01-10 15:30:00'"),
            1);
  EXPECT_EQ(count("SELECT count(*) FROM varno_ven.notificacao_link_pgto WHERE sequencial_pedido = 5001"), 1);
  // The new token is kept with its expiry; the next operation reuses it.
  EXPECT_EQ(scalar("SELECT token FROM varno_mat.integracao_api WHERE id_integracao_api = 1").asString(), "token-1");
  // The token lasts 1200 seconds, about 0.0139 of a day; the limit of 0.01 of a day is 864
  // seconds, which leaves some minutes for a slow run.
  EXPECT_EQ(count("SELECT count(*) FROM varno_mat.integracao_api WHERE id_integracao_api = 1 "
                  "AND validade_token > sysdate() + 0.01"),
            1);

  // One log row: the link request; the token request is never logged.
  ASSERT_EQ(count("SELECT count(*) FROM varno_mat.integracao_log"), 1);
  // Resource 2 is CriarLinkPagamento of API 1, and chave is the order's key. A finished request
  // has resolve_integracao 0.
  EXPECT_EQ(count("SELECT count(*) FROM varno_mat.integracao_log WHERE id_integracao_recurso = 2 "
                  "AND identificador = 'INCLUSÃO' AND chave = '5001' AND situacao = 'Integração Concluida' "
                  "AND resolve_integracao = 0 AND timestamp_log IS NOT NULL"),
            1);
  // The log keeps the sent text and the received text character for character when they hold
  // nothing to hide.
  EXPECT_EQ(scalar("SELECT json_envio FROM varno_mat.integracao_log").asString(), reqs[1].body);
  EXPECT_EQ(scalar("SELECT json_retorno FROM varno_mat.integracao_log").asString(), ret);
  EXPECT_EQ(scalar("SELECT ultima_mensagem FROM varno_mat.integracao_recurso WHERE id_integracao_recurso = 2")
                .asString(),
            "Integração OK");
  semSegredos();

  double_->clearRequests();
  EXPECT_EQ(TCieloCheckout().ConsultarLinkPagamento(kPedido, ret), "OK");
  reqs = double_->requests();
  // One request and still one issued token: the query used the token stored by the creation.
  ASSERT_EQ(reqs.size(), 1u);
  EXPECT_EQ(reqs[0].method, "GET");
  EXPECT_EQ(reqs[0].target, "/api/public/v1/products/" + id);
  EXPECT_EQ(reqs[0].body, "");
  EXPECT_EQ(double_->tokensIssued(), 1);
}

// The server ends the checkout's session right after the link was stored on the order, before
// its history row: the link, its history and the notification are one transaction, so the order
// is never left marked sent (ID_LINK, SITUACAO 'E') without the history row that says so, and the
// next call stores them together.
TEST_F(Checkout, ASessionKilledBetweenTheLinkAndItsHistoryLeavesNeitherAndTheNextCallStoresBoth) {
  // The trigger ends its own session while the history row is being inserted. The signal is acted
  // on at the next point where the server checks for it, and pg_sleep provides that point, so the
  // insert does not complete.
  test::superExec(R"(
    CREATE FUNCTION public.teste_mata_sessao() RETURNS trigger LANGUAGE plpgsql SECURITY DEFINER AS $$
    BEGIN
      PERFORM pg_terminate_backend(pg_backend_pid());
      PERFORM pg_sleep(10);
      RETURN NEW;
    END $$;
    CREATE TRIGGER teste_mata_sessao BEFORE INSERT ON varno_ven.historico_transacao_cartao
      FOR EACH ROW EXECUTE FUNCTION public.teste_mata_sessao();)");
  // The destructor also runs when an ASSERT leaves the test early, so the trigger cannot break
  // later tests. The trigger goes first because the function cannot be dropped while a trigger
  // depends on it, and IF EXISTS covers the drop done in the test itself.
  struct Remove {
    ~Remove() {
      test::superExec("DROP TRIGGER IF EXISTS teste_mata_sessao ON varno_ven.historico_transacao_cartao;"
                      "DROP FUNCTION IF EXISTS public.teste_mata_sessao();");
    }
  } remove;
  // Read before the call, to prove afterwards that the rollback left the same value.
  const std::string situacao = pedidoCol("situacao");
  std::string ret;
  EXPECT_NE(TCieloCheckout().CriarLinkPagamento(kPedido, ret), "OK");
  EXPECT_EQ(double_->requestCount(), 2u);  // the link was made at the service
  // These reads still work because conn_ is another session than the one that was ended.
  EXPECT_EQ(pedidoCol("id_link"), "");
  EXPECT_EQ(pedidoCol("situacao"), situacao);
  EXPECT_EQ(pedidoCol("cartao_situacao"), "");
  EXPECT_EQ(count("SELECT count(*) FROM varno_ven.historico_transacao_cartao"), 0);
  EXPECT_EQ(count("SELECT count(*) FROM varno_ven.notificacao_link_pgto"), 0);

  // Only the trigger has to go for inserts to work again; the function stays until Remove drops
  // it.
  test::superExec("DROP TRIGGER teste_mata_sessao ON varno_ven.historico_transacao_cartao");
  ASSERT_EQ(TCieloCheckout().CriarLinkPagamento(kPedido, ret), "OK");
  // The order must hold the id of this second answer, not the one from the call that failed.
  const std::string id = json::parse(ret)["id"];
  EXPECT_EQ(pedidoCol("id_link"), id);
  EXPECT_EQ(pedidoCol("situacao"), "E");
  EXPECT_EQ(count("SELECT count(*) FROM varno_ven.historico_transacao_cartao WHERE operacao = 'A' AND "
                  "link_preautorizacao = 'https://cielolink.com.br/" + id + "'"),
            1);
  EXPECT_EQ(count("SELECT count(*) FROM varno_ven.notificacao_link_pgto"), 1);
}

// First an expired token is replaced on the way to an update, then a refused replacement stops the
// operation before its own request.
TEST_F(Checkout, AnExpiredTokenIsRefreshedAndARefusedRefreshSendsNothing) {
  std::string id = criaLink();
  // A validity one day in the past makes the stored token unusable for the payment code, though
  // the service has not revoked it.
  test::superExec("UPDATE varno_mat.integracao_api SET validade_token = sysdate() - 1");
  double_->setNextToken("token-2", 600);
  std::string ret;
  ASSERT_EQ(TCieloCheckout().AtualizarLinkPagamento(kPedido, ret), "OK");
  auto reqs = double_->requests();
  ASSERT_EQ(reqs.size(), 2u);
  EXPECT_EQ(reqs[0].target, "/api/public/v2/token");
  EXPECT_EQ(reqs[1].method, "PUT");
  EXPECT_EQ(reqs[1].target, "/api/public/v1/products/" + id);
  EXPECT_EQ(reqs[1].header("Authorization"), "Bearer token-2");
  // The update sends no showDescription, unlike the creation.
  EXPECT_FALSE(json::parse(reqs[1].body).contains("showDescription"));
  EXPECT_EQ(count("SELECT count(*) FROM varno_mat.integracao_log WHERE identificador = 'ALTERAÇÃO'"), 1);

  // Refused credentials: the operation stops before its request and keeps the caller's answer.
  test::superExec("UPDATE varno_mat.integracao_api SET validade_token = NULL");
  // The double now expects a different secret from the one in the API row, so the token request is
  // refused. SetUp puts the credentials back for the next test.
  double_->setCredentials("client-id", "outro-segredo");
  double_->clearRequests();
  // The creation and the update have already written history, so the check compares with this
  // count and not with zero.
  long long historico = count("SELECT count(*) FROM varno_ven.historico_transacao_cartao");
  ret = "do chamador";
  EXPECT_EQ(TCieloCheckout().ConsultarLinkPagamento(kPedido, ret), "Falha ao gerar novo token.");
  EXPECT_EQ(ret, "do chamador");
  reqs = double_->requests();
  // The single request is the refused token request; the query itself was never sent.
  ASSERT_EQ(reqs.size(), 1u);
  EXPECT_EQ(reqs[0].target, "/api/public/v2/token");
  EXPECT_EQ(count("SELECT count(*) FROM varno_ven.historico_transacao_cartao"), historico);
  semSegredos();
}

// Runs the creation against four kinds of failure. Each must return an error, leave the order and
// its history as they were, and write one log row that is still to be resolved.
TEST_F(Checkout, AFailedRequestIsNeverASuccessAndStoresNothing) {
  // With a valid token in place the link request is the only one, which is what the count of 1 per
  // case depends on.
  tokenValido();
  // situacao is the text expected in the log row; failure and revoke choose how the double
  // misbehaves.
  struct Case {
    const char* name;
    Failure failure;
    bool revoke;
    std::string result;       // "" : the error answer, checked by its message prefix
    std::string messagePrefix;
    const char* situacao;
  } cases[] = {
      {"500", Failure::Http500, false, "", "Erro ao executar <html>", "Integração Pendente (Servidor)"},
      // nothing received: the message names the reason
      {"time-out", Failure::Timeout, false, "", "Erro ao executar Tempo", "ERRO DESCONHECIDO"},
      {"401", Failure::None, true, "", "Erro ao executar {\"message\":\"Authorization", "Integração Pendente (Cliente)"},
      // an answer the system cannot read is never logged as done
      {"malformed", Failure::Malformed, false, "Retorno da API não é um JSON válido.", "", "ERRO DESCONHECIDO"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<doubles::CieloCheckoutDouble> own;
    doubles::CieloCheckoutDouble* d = double_;
    if (c.failure == Failure::Timeout) {
      // A double of its own: its held answer ends with it.
      own = std::make_unique<doubles::CieloCheckoutDouble>();
      own->start();
      own->setFailure(Failure::Timeout);
      // The URL is stored here without a final slash and elsewhere with one. SetUp does not reset
      // it, so the end of this case must.
      test::superExec("UPDATE varno_mat.integracao_api SET url = '" + own->baseUrl() + "' WHERE id_integracao_api = 1");
      d = own.get();
    }
    // The API row still calls the token valid, so no refresh happens and the link request itself
    // gets the 401.
    if (c.revoke) double_->revokeTokens();
    d->setFailure(c.failure);
    // Removes the rows of the previous case, so that the count of one below belongs to this one.
    test::superExec("DELETE FROM varno_mat.integracao_log");
    std::string ret;
    std::string r = TCieloCheckout().CriarLinkPagamento(kPedido, ret);
    if (c.result.empty()) {
      json e = json::parse(r);
      // The member order is part of the answer: errorCode comes first.
      EXPECT_EQ(e.begin().key(), "errorCode");
      // The code is the text "404" for the 500, the time-out and the 401 alike; the message tells
      // them apart.
      EXPECT_EQ(e["errorCode"], "404");
      EXPECT_EQ(e["status"], "Erro");
      EXPECT_EQ(std::string(e["message"]).rfind(c.messagePrefix, 0), 0u) << r;
    } else {
      EXPECT_EQ(r, c.result);
    }
    // Exactly one request also shows that a failed creation is not retried.
    EXPECT_EQ(d->requestCount(), 1u);
    EXPECT_EQ(pedidoCol("cartao_situacao"), "");
    EXPECT_EQ(pedidoCol("id_link"), "");
    EXPECT_EQ(count("SELECT count(*) FROM varno_ven.historico_transacao_cartao"), 0);
    // The flag is 0 only for a finished integration. None of these cases is one, so 1 is expected
    // for all four.
    EXPECT_EQ(count("SELECT count(*) FROM varno_mat.integracao_log WHERE situacao = '" + std::string(c.situacao) +
                    "' AND resolve_integracao = " + (std::string(c.situacao) == "Integração Concluida" ? "0" : "1")),
              1);
    // The URL must point back to the shared double before tokenValido runs below, because its
    // request goes to API 1; own is destroyed at the end of this pass.
    if (own) {
      own->stop();
      test::superExec("UPDATE varno_mat.integracao_api SET url = '" + double_->baseUrl() +
                      "/' WHERE id_integracao_api = 1");
    }
    // The failure has to be lifted first, or the token request of the next line would fail in the
    // same way.
    double_->setFailure(Failure::None);
    // Renews the token, which the 401 case revoked, and clears the recorded requests for the next
    // case.
    tokenValido();
  }
  semSegredos();
}

// Every refusal must come before any traffic, the token request included, and must leave the
// caller's text alone.
TEST_F(Checkout, ChecksRefuseBeforeAnyRequest) {
  // A title of 200 tied to the order's invoice exceeds the order's 150, which the last case needs.
  test::superExec(
      "INSERT INTO varno_mat.nota_saida (sequencial_nota_saida, codigo_empresa, sequencial_pedido) "
      "VALUES (900001, 901, 5001);"
      "INSERT INTO varno_fin.titulo_receber (sequencial_titulo_receber, valor) VALUES (900001, 200);"
      "INSERT INTO varno_fin.relacionamento_titulo_receber VALUES (900001, 900001);");
  // op is a pointer to a member function, so one loop can call a different operation in each case;
  // sql, when not empty, runs just before it.
  struct Case {
    const char* name;
    std::string pedido;
    std::string sql;
    std::string (TCieloCheckout::*op)(const std::string&, std::string&);
    std::string result;
  } cases[] = {
      {"no order", "9999", "", &TCieloCheckout::CriarLinkPagamento, "Pedido não foi encontrado, Verifique."},
      {"not a number", "abc", "", &TCieloCheckout::ConsultarLinkPagamento, "Pedido não foi encontrado, Verifique."},
      {"other kind", "5002", "", &TCieloCheckout::CriarLinkPagamento,
       "Espécie de Cobrança não configurada para Checkout Cielo, Verifique."},
      {"no link", kPedido, "UPDATE varno_ven.pedido SET id_link = '   '", &TCieloCheckout::ExcluirLinkPagamento,
       "ID Link Checkout Cielo não localizado, Verifique."},
      {"no order number", kPedido, "", &TCieloCheckout::ConsultarPagamentoCheckoutOrderNumber,
       "Order Number Link não gerado para o pedido, Verifique."},
      {"already cancelled", kPedido, "UPDATE varno_ven.pedido SET cartao_situacao = 'C'",
       &TCieloCheckout::CancelarTransacao, "A Transação já está cancelado no sistema Cielo, Verifique."},
      {"invoice above the amount sent", kPedido, "UPDATE varno_ven.pedido SET order_number_link = 'ON-1'",
       &TCieloCheckout::CapturarTransacao,
       "O Valor Total da Nota Fiscal é maior que o Valor enviado para Pagamento Cartão de Crédito, Verifique."},
  };
  // The changes add up, because nothing resets the order between cases. So the case without an
  // order number must come before the one that sets 'ON-1', and the capture case still has the
  // card state 'C' from the case before it.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (!c.sql.empty()) test::superExec(c.sql);
    std::string ret = "x";
    TCieloCheckout co;
    EXPECT_EQ((co.*c.op)(c.pedido, ret), c.result);
    // A refused operation does not write to the answer parameter.
    EXPECT_EQ(ret, "x");
  }
  EXPECT_EQ(double_->requestCount(), 0u);
}

// The first half deletes a link normally; the second shows what happens when the API has no
// resource for the operation.
TEST_F(Checkout, DeletingALinkCancelsTheCardStateAndWithoutAResourceIsAnError) {
  std::string id = criaLink();
  std::string ret;
  ASSERT_EQ(TCieloCheckout().ExcluirLinkPagamento(kPedido, ret), "OK");
  auto reqs = double_->requests();
  ASSERT_EQ(reqs.size(), 1u);
  EXPECT_EQ(reqs[0].method, "DELETE");
  EXPECT_EQ(reqs[0].target, "/api/public/v1/products/" + id);
  // Confirms the deletion on the service's side, not just in the order's row.
  EXPECT_FALSE(double_->hasLink(id));
  EXPECT_EQ(pedidoCol("id_link"), "");
  EXPECT_EQ(pedidoCol("url_link"), "");
  EXPECT_EQ(pedidoCol("situacao"), "E");  // unchanged
  EXPECT_EQ(pedidoCol("cartao_situacao"), "C");
  // A cancellation row carries neither an amount nor an expiry, unlike the creation's.
  EXPECT_EQ(count("SELECT count(*) FROM varno_ven.historico_transacao_cartao WHERE operacao = 'C' AND status = 5 "
                  "AND valor IS NULL AND vigencia_autorizacao IS NULL"),
            1);
  EXPECT_EQ(count("SELECT count(*) FROM varno_ven.notificacao_link_pgto"), 1);  // the creation's only
  EXPECT_EQ(count("SELECT count(*) FROM varno_mat.integracao_log WHERE identificador = 'EXCLUSÃO'"), 1);

  // Without the resource nothing can delete the link at the service: the order keeps it
  // and the caller hears why (a link forgotten locally would stay payable). Other
  // operations then have no answer to store.
  test::superExec("UPDATE varno_ven.pedido SET id_link = 'L-9', cartao_situacao = 'P';"
                  "UPDATE varno_mat.integracao_recurso SET nome_recurso = 'x' || nome_recurso "
                  "WHERE nome_recurso IN ('ExcluirLinkPagamento', 'ConsultarLinkPagamento')");
  // The delete request from the first half must not count in the zero expected at the end.
  double_->clearRequests();
  ret.clear();
  EXPECT_EQ(TCieloCheckout().ExcluirLinkPagamento(kPedido, ret),
            "Recurso ExcluirLinkPagamento não configurado para a API de pagamento, Verifique.");
  EXPECT_EQ(pedidoCol("id_link"), "L-9");
  EXPECT_EQ(pedidoCol("cartao_situacao"), "P");
  // A query without its resource gets a different message from the deletion: its answer is simply
  // empty.
  EXPECT_EQ(TCieloCheckout().ConsultarLinkPagamento(kPedido, ret), "Retorno da API vazio. Por favor verifique.");
  // Takes off the 'x' put in front of the names. SetUp does not restore them, so later tests would
  // otherwise find no resource.
  test::superExec("UPDATE varno_mat.integracao_recurso SET nome_recurso = substr(nome_recurso, 2) "
                  "WHERE nome_recurso IN ('xExcluirLinkPagamento', 'xConsultarLinkPagamento')");
  EXPECT_EQ(double_->requestCount(), 0u);
  // Still the one row from the first half, so the refused deletion added no history.
  EXPECT_EQ(count("SELECT count(*) FROM varno_ven.historico_transacao_cartao WHERE operacao = 'C'"), 1);
}

// For each status text, checks its numeric code first and then what the payment query does to the
// order and its history.
TEST_F(Checkout, LinkPaymentStatusesMoveTheOrderAndItsCardState) {
  std::string id = criaLink();
  // stored says whether the status is one that changes the order. When it is false the three
  // expected texts are unused, and only code is compared.
  struct Case {
    std::string status;
    bool stored;
    std::string situacao, cartao, operacao;
    int code;
  } cases[] = {
      {"Pago", true, "A", "A", "P", 2},
      {"authorized", true, "A", "A", "P", 7},
      {"Negado", true, "C", "R", "C", 3},
      {"Expired", true, "C", "C", "C", 4},
      {"voided", true, "C", "C", "C", 5},
      {"Chargeback", true, "C", "C", "C", 8},
      {"Pendente", false, "", "", "", 1},
      {"Não Finalizado", false, "", "", "", 0},  // "ã" is not upper-cased: no known status
      {"NÃO FINALIZADO", false, "", "", "", 6},
      {"SOMETHING", false, "", "", "", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.status);
    EXPECT_EQ(RetornaStatusTransacao(c.status), c.code);
    // Every case starts from a sent order with a pending card and an old order number. The
    // creation's 'A' row stays, so the counts below leave it out.
    test::superExec("UPDATE varno_ven.pedido SET situacao = 'E', cartao_situacao = 'P', order_number_link = 'ON-OLD';"
                    "DELETE FROM varno_ven.historico_transacao_cartao WHERE operacao <> 'A'");
    // The amount is a string in cents, and the date carries a -03:00 offset and a fraction of a
    // second.
    json pay = {{"$id", "1"},
                {"productId", id},
                {"orders", json::array({{{"$id", "2"},
                                         {"orderNumber", "ON-77"},
                                         {"createdDate", "2026-12-17T13:45:10.25-03:00"},
                                         {"payment",
                                          {{"price", "15000"}, {"status", c.status}, {"createdDate", "2026-12-17T13:45:10.25-03:00"}}}}})}};
    double_->setLinkPayments(id, pay.dump());
    std::string ret;
    ASSERT_EQ(TCieloCheckout().ConsultarPagamentoIDLink(kPedido, ret), "OK");
    EXPECT_EQ(double_->requests().back().target, "/api/public/v1/products/" + id + "/payments");
    if (c.stored) {
      EXPECT_EQ(pedidoCol("situacao"), c.situacao);
      EXPECT_EQ(pedidoCol("cartao_situacao"), c.cartao);
      EXPECT_EQ(pedidoCol("order_number_link"), "ON-77");
      // The event time is stored in UTC without the fraction: 13:45:10.25-03:00 becomes 16:45:10.
      // The price of 15000 cents becomes 150, and the new expiry lies more than 14 days ahead.
      EXPECT_EQ(count("SELECT count(*) FROM varno_ven.historico_transacao_cartao WHERE operacao = '" + c.operacao +
                      "' AND status = " + std::to_string(c.code) +
                      " AND valor = 150 AND data_evento = '2026-12-17 16:45:10' AND data IS NOT NULL "
                      "AND vigencia_autorizacao > sysdate() + 14"),
                1);
    } else {
      // A status that is pending or unknown still returns "OK", but changes neither the order nor
      // its number.
      EXPECT_EQ(pedidoCol("situacao"), "E");
      EXPECT_EQ(pedidoCol("order_number_link"), "ON-OLD");
      EXPECT_EQ(count("SELECT count(*) FROM varno_ven.historico_transacao_cartao WHERE operacao <> 'A'"), 0);
    }
  }
}

// The service does not know link 'gone' and answers 404. What that means depends on the
// authorisation: once it has ended the order is closed as expired, and while it holds the 404
// stays an error.
TEST_F(Checkout, AnUnknownLinkWhoseAuthorisationEndedIsStoredAsExpired) {
  // No link is created in this test, so the token has to be provided separately.
  tokenValido();
  test::superExec(
      "UPDATE varno_ven.pedido SET id_link = 'gone', order_number_link = 'ON-5', cartao_situacao = 'P', "
      "  data_entrega = trunc(sysdate()) - 3;"
      "INSERT INTO varno_ven.historico_transacao_cartao (id_historico_transacao_cartao, sequencial_pedido, operacao, "
      "  data, vigencia_autorizacao, valor, status) VALUES (nextval('varno_ven.sq_historico_transacao_cartao'), 5001, "
      "  'A', sysdate() - 20, sysdate() - 5, 150, 1)");
  std::string ret;
  ASSERT_EQ(TCieloCheckout().ConsultarPagamentoIDLink(kPedido, ret), "OK");
  json j = json::parse(ret);
  // The service sent no body, so this answer was built by the payment code in the shape of a
  // normal payment list.
  EXPECT_EQ(j["orders"][0]["payment"]["status"], "EXPIRED");
  EXPECT_EQ(pedidoCol("situacao"), "C");
  EXPECT_EQ(pedidoCol("cartao_situacao"), "C");
  // The built answer does not overwrite the order number already stored.
  EXPECT_EQ(pedidoCol("order_number_link"), "ON-5");
  EXPECT_EQ(count("SELECT count(*) FROM varno_ven.historico_transacao_cartao WHERE operacao = 'C' AND status = 4 "
                  "AND valor = 0"),
            1);
  // The expired answer is not what the log keeps: it keeps the empty 404 body.
  EXPECT_EQ(count("SELECT count(*) FROM varno_mat.integracao_log WHERE situacao = 'Integração Pendente (Cliente)' "
                  "AND json_retorno IS NULL"),
            1);

  // While the authorisation still holds the same 404 is an error.
  test::superExec("UPDATE varno_ven.pedido SET situacao = 'E', cartao_situacao = 'P';"
                  "UPDATE varno_ven.historico_transacao_cartao SET vigencia_autorizacao = sysdate() + 5 "
                  "WHERE operacao = 'A'");
  // The 'A' row now ends five days from today and the order is back to sent, so the same request
  // takes the other path.
  std::string r = TCieloCheckout().ConsultarPagamentoIDLink(kPedido, ret);
  EXPECT_EQ(json::parse(r)["message"], "Erro ao executar HTTP 404");  // no body: the status says what failed
  EXPECT_EQ(pedidoCol("cartao_situacao"), "P");
}

// Queries by order number, using one that holds a slash and a blank to check how it is encoded in
// the URL.
TEST_F(Checkout, OrderNumberQueryStoresBrandAndAuthorisation) {
  tokenValido();
  test::superExec("UPDATE varno_ven.pedido SET order_number_link = 'ON/7 8', cartao_situacao = 'P'");
  // The payment has no price here; the amount comes from the cart, where 14990 cents become the
  // 149.9 checked below.
  json order = {{"merchantId", "m"},
                {"orderNumber", "ON/7 8"},
                {"cart", {{"items", json::array({{{"name", "Pedido"}, {"unitPrice", 14990}}})}}},
                {"payment",
                 {{"status", "Authorized"},
                  {"createdDate", "2026-12-17T10:00:00Z"},
                  {"finishedDate", "2026-12-17T10:01:00Z"},
                  {"authorizationCode", "A1B2"},
                  {"brand", "Visa"}}}};
  double_->setOrder("ON/7 8", order.dump());
  std::string ret;
  ASSERT_EQ(TCieloCheckout().ConsultarPagamentoCheckoutOrderNumber(kPedido, ret), "OK");
  // The order number is one encoded path segment.
  EXPECT_EQ(double_->requests().back().target, "/api/public/v2/orders/ON%2F7%208");
  EXPECT_EQ(pedidoCol("cartao_situacao"), "A");
  EXPECT_EQ(pedidoCol("situacao"), "A");  // not touched

  // A dot segment stays one segment of the order path.
  test::superExec("UPDATE varno_ven.pedido SET order_number_link = '..'");
  std::string r = TCieloCheckout().ConsultarPagamentoCheckoutOrderNumber(kPedido, ret);
  // Left unencoded, ".." could be resolved as a step up to the parent path and reach another
  // address of the service.
  EXPECT_EQ(double_->requests().back().target, "/api/public/v2/orders/%2E%2E");
  // The double was given no order with this number, so the query must fail.
  EXPECT_NE(r, "OK");
  test::superExec("UPDATE varno_ven.pedido SET order_number_link = 'ON/7 8'");
  // The dates end in Z, so the event time stays 10:00:00. The expiry is 15 days after
  // finishedDate, not after createdDate.
  EXPECT_EQ(count("SELECT count(*) FROM varno_ven.historico_transacao_cartao WHERE operacao = 'F' AND status = 7 "
                  "AND valor = 149.9 AND bandeira = 'Visa' AND codigo_autorizacao = 'A1B2' "
                  "AND data_evento = '2026-12-17 10:00:00' AND vigencia_autorizacao = '2027-01-01 10:01:00'"),
            1);
}

// A capture or void names an amount only when the invoice total differs from the newest amount in
// the history.
TEST_F(Checkout, CaptureAndVoidSendTheInvoiceAmountWhenItDiffers) {
  tokenValido();
  test::superExec(
      "UPDATE varno_ven.pedido SET order_number_link = 'ON-9', cartao_situacao = 'A';"
      "INSERT INTO varno_ven.historico_transacao_cartao (id_historico_transacao_cartao, sequencial_pedido, operacao, "
      "  data, valor, status) VALUES (nextval('varno_ven.sq_historico_transacao_cartao'), 5001, 'P', sysdate(), "
      "  150, 2);"
      "INSERT INTO varno_mat.nota_saida (sequencial_nota_saida, codigo_empresa, sequencial_pedido) "
      "VALUES (900001, 901, 5001);"
      "INSERT INTO varno_fin.titulo_receber (sequencial_titulo_receber, valor) VALUES (900001, 70), (900002, 50.5);"
      "INSERT INTO varno_fin.relacionamento_titulo_receber VALUES (900001, 900001), (900002, 900001);");
  // An empty object is enough: the order only has to exist for the capture and the void.
  double_->setOrder("ON-9", "{}");
  std::string ret;
  ASSERT_EQ(TCieloCheckout().CapturarTransacao(kPedido, ret), "OK");
  auto r = double_->requests().back();
  EXPECT_EQ(r.method, "PUT");
  // The two titles of the invoice add up to 70 + 50.5 = 120.5, which differs from the 150 in the
  // history, so 12050 cents are sent.
  EXPECT_EQ(r.target, "/api/public/v2/orders/ON-9/capture?amount=12050");
  EXPECT_EQ(r.body, "{}");
  EXPECT_EQ(pedidoCol("cartao_situacao"), "A");
  EXPECT_EQ(count("SELECT count(*) FROM varno_ven.historico_transacao_cartao WHERE operacao = 'V' AND status = 2 "
                  "AND valor = 120.5"),
            1);

  // The newest row now holds the invoice amount: the void goes without "?amount=".
  ASSERT_EQ(TCieloCheckout().CancelarTransacao(kPedido, ret), "OK");
  EXPECT_EQ(double_->requests().back().target, "/api/public/v2/orders/ON-9/void");
  EXPECT_EQ(pedidoCol("cartao_situacao"), "C");
  EXPECT_EQ(count("SELECT count(*) FROM varno_ven.historico_transacao_cartao WHERE operacao = 'C' AND status = 5"),
            1);

  // A capture the service did not authorise stores nothing.
  test::superExec("UPDATE varno_ven.pedido SET cartao_situacao = 'A'");
  // Makes the next capture come back as not authorised, although the request itself is answered.
  double_->setTransactionStatus(3, 5);
  // Taken after the capture and the void above, so their rows are already part of the count.
  long long antes = count("SELECT count(*) FROM varno_ven.historico_transacao_cartao");
  EXPECT_EQ(TCieloCheckout().CapturarTransacao(kPedido, ret),
            "Erro ao capturar a transação: Transação não autorizada");
  EXPECT_EQ(count("SELECT count(*) FROM varno_ven.historico_transacao_cartao"), antes);
  EXPECT_EQ(pedidoCol("cartao_situacao"), "A");
}

// The connection must fail before any request, and the returned text must not contain the password
// that was tried.
TEST_F(Checkout, AWrongRolePasswordFailsWithoutShowingIt) {
  const std::string file = configFile_ + ".wrong";
  {
    FILE* f = std::fopen(file.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs("[database]\nrole_password=SenhaErrada123\n", f);
    std::fclose(f);
  }
  // The variable has to change before the TCieloCheckout object is made, since its connection
  // takes the password from this file.
  setenv("VARNO_CONFIG", file.c_str(), 1);
  std::string ret;
  std::string r = TCieloCheckout().CriarLinkPagamento(kPedido, ret);
  // Restored and removed before the checks, so neither the variable nor the file outlives them.
  setenv("VARNO_CONFIG", configFile_.c_str(), 1);
  std::remove(file.c_str());
  EXPECT_NE(r, "OK");
  EXPECT_EQ(r.find("SenhaErrada123"), std::string::npos) << r;
  EXPECT_EQ(double_->requestCount(), 0u);
  EXPECT_EQ(pedidoCol("cartao_situacao"), "");
}

// Uses the connection class directly: its session settings, its error answers, what it hides from
// the log and its small lookups.
TEST_F(Checkout, RequestJsonWithoutUrlAndTheLogKeepsNoSecret) {
  TQuimbrelCheckoutConn c;
  // Its own session, with the application role enabled and the language settings made.
  EXPECT_NE(c.FDConnection().handle(), conn_->handle());
  // The session works under the application role, while the tests' own connection logs in as
  // ADMIN.
  EXPECT_EQ(db::scalar(c.FDConnection(), "SELECT current_role FROM DUAL").asString(), "VARNO_USER");
  EXPECT_EQ(db::scalar(c.FDConnection(), "SELECT current_setting('DateStyle') FROM DUAL").asString(), "ISO, DMY");
  int status = 0;
  std::string ret;
  // API 2 has no URL, so no request is possible. The call still sets a status of 500, returns the
  // error text in both places and logs it under resource 10.
  std::string r = c.RequestJson("2", "I", "api/public/v1/products", "CriarLinkPagamento", "77", json::object(), "",
                                status, ret, "I", TAutenticacao::OAUTH2, false, true);
  EXPECT_EQ(status, 500);
  EXPECT_EQ(r, R"({"errorCode":"404","status":"Erro","message":"URL API não informado."})");
  EXPECT_EQ(ret, r);
  EXPECT_EQ(count("SELECT count(*) FROM varno_mat.integracao_log WHERE id_integracao_recurso = 10 "
                  "AND situacao = 'Integração Pendente (Servidor)' AND chave = '77'"),
            1);

  // A server that cannot be reached: the message says why, and a status left from an earlier
  // call never makes the failure a logged success.
  {
    // Starting and stopping a double yields the address of a port that was just free to use and
    // where nothing listens any more, so the connection is refused.
    doubles::CieloCheckoutDouble fechado;
    fechado.start();
    const std::string url = fechado.baseUrl();
    fechado.stop();
    test::superExec("UPDATE varno_mat.integracao_api SET url = '" + url + "' WHERE id_integracao_api = 1");
    status = 200;
    r = c.RequestJson("1", "I", "api/public/v2/token", "Token", "79", json::object(), "", status, ret, "I",
                      TAutenticacao::BASIC, false, true);
    // The URL goes back before the checks, because the next token request needs the shared double.
    test::superExec("UPDATE varno_mat.integracao_api SET url = '" + double_->baseUrl() + "/' WHERE id_integracao_api = 1");
    EXPECT_EQ(std::string(json::parse(r)["message"]).rfind("Erro ao executar Conexão recusada por ", 0), 0u) << r;
    EXPECT_EQ(scalar("SELECT situacao FROM varno_mat.integracao_log WHERE chave = '79'").asString(), "ERRO DESCONHECIDO");
  }

  // A token answer logged under a configured resource: the token never reaches the log.
  double_->setNextToken("token-ok", 60);
  // The status variable is reused, so the 201 below must come from this answer.
  r = c.RequestJson("1", "I", "api/public/v2/token", "Token", "78", json::object(), "", status, ret, "I",
                    TAutenticacao::BASIC, false, true);
  ASSERT_EQ(r, "OK");
  EXPECT_EQ(status, 201);
  // The caller receives the real token; only the logged copy is masked.
  EXPECT_NE(ret.find("token-ok"), std::string::npos);
  EXPECT_EQ(double_->requests().back().target, "/api/public/v2/token");  // no "//" after the URL's slash
  std::string logged = scalar("SELECT json_retorno FROM varno_mat.integracao_log WHERE chave = '78'").asString();
  EXPECT_EQ(json::parse(logged)["access_token"], "***");
  // The other fields of the logged answer stay readable, so only the token's value is replaced.
  EXPECT_EQ(json::parse(logged)["expires_in"], 60);
  semSegredos();

  // Returns the path stored for the resource; a name that is not configured comes back unchanged.
  EXPECT_EQ(c.RetornaNomeServico("1", "ConsultarPagamentoIDLink"), "api/public/v1/products");
  EXPECT_EQ(c.RetornaNomeServico("1", "NaoExiste"), "NaoExiste");
  // The resource name is matched without regard to upper and lower case.
  EXPECT_TRUE(c.RecursoHabilitado("1", "criarlinkpagamento"));
  EXPECT_FALSE(c.RecursoHabilitado("2", "CriarLinkPagamento"));  // API without URL
  EXPECT_FALSE(c.RecursoHabilitado("1", ""));
  // Blanks around the sequence name are ignored. The second call must return the very next number,
  // so nothing that draws from this sequence may run between the two.
  double a = c.ProximoValorSequence(" varno_mat.sq_integracao_log ");
  EXPECT_EQ(c.ProximoValorSequence("varno_mat.sq_integracao_log"), a + 1);
  try {
    c.ProximoValorSequence(" varno_mat.sq_nada ");
    // Reached only if no exception was thrown. The expected message shows the name already without
    // its blanks.
    ADD_FAILURE();
  } catch (const std::exception& e) {
    EXPECT_EQ(std::string(e.what()), "Sequence varno_mat.sq_nada não existe!");
  }
}

}  // namespace
