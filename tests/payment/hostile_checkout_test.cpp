// The card checkout against a service that misbehaves: answers dripped, oversized,
// nested without end or unreadable never crash the host nor store anything; a link
// answer without its id or address is a failure; capture and void refuse what the
// service did not do; the REST client follows redirects but keeps its token at home.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <chrono>

#include "CheckoutFixture.h"
#include "TestDb.h"
#include "payment/CieloCheckout.h"
#include "payment/QuimbrelCheckoutConn.h"

using namespace varno;
using namespace varno::payment;
using namespace std::chrono_literals;
using varno::doubles::Failure;
using json = nlohmann::ordered_json;

namespace {

std::string aninhado(int niveis, const std::string& dentro = "1") {
  std::string t;
  for (int i = 0; i < niveis; ++i) t += "{\"a\":";
  t += dentro;
  t += std::string(static_cast<size_t>(niveis), '}');
  return t;
}

class CheckoutHostil : public test::CheckoutFixture {
 protected:
  void SetUp() override {
    CheckoutFixture::SetUp();
    setCheckoutDeadline(1500ms);
  }
  void TearDown() override { setCheckoutDeadline(0ms); }
  static std::string pedidoCol(const std::string& col) {
    return scalar("SELECT " + col + " FROM varno_ven.pedido WHERE sequencial_pedido = 5001").asString();
  }
  static long long historico() { return count("SELECT count(*) FROM varno_ven.historico_transacao_cartao"); }
  static void nadaGravado() {
    EXPECT_EQ(pedidoCol("id_link"), "");
    EXPECT_EQ(pedidoCol("cartao_situacao"), "");
    EXPECT_EQ(historico(), 0);
    EXPECT_EQ(count("SELECT count(*) FROM varno_ven.notificacao_link_pgto"), 0);
  }
};

TEST_F(CheckoutHostil, HostileAnswersToALinkFailWithinTheDeadlineAndStoreNothing) {
  tokenValido();
  struct Case {
    const char* name;
    std::function<void()> setup;
    std::string result;  // "error: <prefix>" : the error answer of the request, its message so begun
    bool logadaConcluida = false;  // a readable answer: the log says the integration was done
  } cases[] = {
      {"slow drip", [] { double_->setDripInterval(200ms), double_->setFailure(Failure::SlowDrip); },
       "error: Erro ao executar Tempo"},  // the deadline or the wait between bytes
      {"oversize", [] { double_->setOversizeBytes(64u << 20), double_->setFailure(Failure::Oversize); },
       "error: Erro ao executar Resposta maior que o limite"},
      {"garbage", [] { double_->setFailure(Failure::Garbage); }, "Retorno da API não é um JSON válido."},
      {"300 levels", [] { double_->setRaw({201, "application/json", aninhado(300), {}}); },
       "Retorno da API com aninhamento acima do limite de 100 níveis."},
      {"100,000 levels", [] { double_->setRaw({201, "application/json", aninhado(100000), {}}); },
       "Retorno da API com aninhamento acima do limite de 100 níveis."},
      {"no id", [] { double_->setRaw({201, "application/json", R"({"shortUrl":"https://x/1","price":"100"})", {}}); },
       "Retorno da API sem o id ou o endereço (shortUrl) do link de pagamento.", true},
      {"neither id nor shortUrl", [] { double_->setRaw({201, "application/json", R"({"price":"100"})", {}}); },
       "Retorno da API sem o id ou o endereço (shortUrl) do link de pagamento.", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.setup();
    const long long antes = count("SELECT count(*) FROM varno_mat.integracao_log WHERE situacao = 'Integração Concluida'");
    std::string ret;
    auto start = std::chrono::steady_clock::now();
    std::string r = TCieloCheckout().CriarLinkPagamento(kPedido, ret);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
    if (c.result.rfind("error: ", 0) == 0) {
      json e = json::parse(r);
      EXPECT_EQ(std::string(e["message"]).rfind(c.result.substr(7), 0), 0u) << r;
    } else {
      EXPECT_EQ(r, c.result);
    }
    nadaGravado();
    EXPECT_EQ(count("SELECT count(*) FROM varno_mat.integracao_log WHERE situacao = 'Integração Concluida'") - antes,
              c.logadaConcluida ? 1 : 0);
    double_->setFailure(Failure::None);
  }
  // The 100,000-level answer reached the log, walked without recursion.
  EXPECT_GE(count("SELECT count(*) FROM varno_mat.integracao_log WHERE length(json_retorno) > 600000"), 1);

}

TEST_F(CheckoutHostil, DeepTextsAreSearchedAndMaskedWithoutRecursion) {
  EXPECT_EQ(TCieloCheckout::getCamposJsonString(aninhado(100000), "a"), "");
  EXPECT_EQ(TCieloCheckout::getCamposJsonString(aninhado(300), "a"), "");
  EXPECT_EQ(TCieloCheckout::getCamposJsonString(aninhado(50, R"({"orderNumber":"7"})"), "ordernumber"), "7");

  std::string fundo = RedigeSegredos(aninhado(100000, R"({"access_token":"segredo","x":[{"cvv":123}]})"));
  EXPECT_EQ(fundo.find("segredo"), std::string::npos);
  EXPECT_EQ(fundo.find("123"), std::string::npos);
  EXPECT_NE(fundo.find(R"({"access_token":"***","x":[{"cvv":"***"}]})"), std::string::npos);
  struct Case {
    std::string in, out;
  } cases[] = {
      // Values of any kind behind a secret name, whole objects included; null stays null.
      {R"({"token": {"a":[1,{"b":2}]}, "password" : null, "id":1})", R"({"token": "***", "password" : null, "id":1})"},
      {R"({ "Senha" : true , "ok" : "token"})", R"({ "Senha" : "***" , "ok" : "token"})"},
      // An escaped name is compared by its value.
      {R"({"acc\u0065ss_token":"t"})", R"({"acc\u0065ss_token":"***"})"},
      // A string value that happens to look like a secret name is no key.
      {R"(["token","x"])", R"(["token","x"])"},
      // JSON inside a string inside a string.
      {R"({"m":"{\"m\":\"{\\\"pan\\\":\\\"4111\\\"}\"}"})", R"({"m":"{\"m\":\"{\\\"pan\\\":\\\"***\\\"}\"}"})"},
      // Broken texts are masked as far as they go.
      {R"({"secret":"s", "a": [)", R"({"secret":"***", "a": [)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(RedigeSegredos(c.in), c.out);
  }
}

TEST_F(CheckoutHostil, CaptureAndVoidNeedAnOrderNumberAndAVoidMustCancel) {
  tokenValido();
  test::superExec("UPDATE varno_ven.pedido SET cartao_situacao = 'A', order_number_link = NULL");
  std::string ret = "x";
  for (auto op : {&TCieloCheckout::CapturarTransacao, &TCieloCheckout::CancelarTransacao}) {
    EXPECT_EQ((TCieloCheckout().*op)(kPedido, ret), "Order Number Link não gerado para o pedido, Verifique.");
    EXPECT_EQ(ret, "x");
  }
  EXPECT_EQ(double_->requestCount(), 0u);

  // The status of every capture and void answer: only a finished capture (paid, authorised)
  // and a finished void (denied, expired, cancelled, charged back) are stored; a status the
  // service does not define is a failure that names it, with nothing stored, so that the
  // order's cancellation stops as for any other failure.
  test::superExec("UPDATE varno_ven.pedido SET order_number_link = 'ON-5'");
  double_->setOrder("ON-5", "{}");
  const std::string cap = "Erro ao capturar a transação: ", can = "Erro ao cancelar a transação: ";
  struct Case {
    int status;
    std::string captura, cancelamento;  // results; "OK" stores a row
  } cases[] = {
      {1, cap + "Transação em processamento", can + "Transação em processamento"},
      {2, "OK", can + "Transação paga"},
      {3, cap + "Transação não autorizada", "OK"},
      {4, cap + "Transação expirada", "OK"},
      {5, cap + "Transação cancelada pelo logista", "OK"},
      {6, cap + "Transação em processamento", can + "Transação em processamento"},
      {7, "OK", can + "Transação autorizada"},
      {8, cap + "Transação cancelada pelo cliente", "OK"},
      {0, cap + "status 0 desconhecido", can + "status 0 desconhecido"},
      {9, cap + "status 9 desconhecido", can + "status 9 desconhecido"},
      {-1, cap + "status -1 desconhecido", can + "status -1 desconhecido"},
      {42, cap + "status 42 desconhecido", can + "status 42 desconhecido"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.status);
    double_->setTransactionStatus(c.status, c.status);
    for (bool captura : {true, false}) {
      SCOPED_TRACE(captura ? "capture" : "void");
      test::superExec("UPDATE varno_ven.pedido SET cartao_situacao = 'A'");
      const long long antes = historico();
      const std::string esperado = captura ? c.captura : c.cancelamento;
      EXPECT_EQ(captura ? TCieloCheckout().CapturarTransacao(kPedido, ret) : TCieloCheckout().CancelarTransacao(kPedido, ret),
                esperado);
      const bool gravou = esperado == "OK";
      EXPECT_EQ(historico(), antes + (gravou ? 1 : 0));
      EXPECT_EQ(pedidoCol("cartao_situacao"), gravou && !captura ? "C" : "A");
      if (gravou) {
        EXPECT_EQ(count("SELECT count(*) FROM varno_ven.historico_transacao_cartao WHERE operacao = '" +
                        std::string(captura ? "V" : "C") + "' AND status = " + std::to_string(c.status)),
                  1);
      }
      test::superExec("DELETE FROM varno_ven.historico_transacao_cartao WHERE operacao IN ('V', 'C')");
    }
  }

  // A status no int can hold is no status.
  test::superExec("UPDATE varno_ven.pedido SET cartao_situacao = 'A'");
  double_->setAnswer("PUT", "/api/public/v2/orders/ON-5/void", 200, R"({"status":4294967298})");
  EXPECT_EQ(TCieloCheckout().CancelarTransacao(kPedido, ret), "Status inválido no retorno da API: 4294967298");
  EXPECT_EQ(pedidoCol("cartao_situacao"), "A");
}

TEST_F(CheckoutHostil, AnOrderWithoutCardStateGetsNoHistoryFromAnOrderQuery) {
  tokenValido();
  test::superExec("UPDATE varno_ven.pedido SET order_number_link = 'ON-6', cartao_situacao = NULL");
  json order = {{"payment",
                 {{"status", "Paid"},
                  {"createdDate", "2026-12-17T10:00:00Z"},
                  {"finishedDate", "2026-12-17T10:01:00Z"}}}};
  double_->setOrder("ON-6", order.dump());
  std::string ret;
  EXPECT_EQ(TCieloCheckout().ConsultarPagamentoCheckoutOrderNumber(kPedido, ret), "OK");
  EXPECT_EQ(historico(), 0);
  EXPECT_EQ(pedidoCol("cartao_situacao"), "");
  // With a state the query is recorded.
  test::superExec("UPDATE varno_ven.pedido SET cartao_situacao = 'P'");
  EXPECT_EQ(TCieloCheckout().ConsultarPagamentoCheckoutOrderNumber(kPedido, ret), "OK");
  EXPECT_EQ(historico(), 1);
  EXPECT_EQ(pedidoCol("cartao_situacao"), "A");
}

TEST_F(CheckoutHostil, RedirectsAreFollowedAndTheTokenStaysWithTheApi) {
  tokenValido();
  const std::string links = std::string(doubles::CieloCheckoutDouble::kLinksPath);
  // A 307 to the same address once: the link is created at the second request, token and all.
  double_->setRaw({307, "text/plain", "", {{"Location", double_->baseUrl() + links}}}, 1);
  std::string ret;
  ASSERT_EQ(TCieloCheckout().CriarLinkPagamento(kPedido, ret), "OK");
  auto reqs = double_->requests();
  ASSERT_EQ(reqs.size(), 2u);
  EXPECT_EQ(reqs[1].method, "POST");
  EXPECT_EQ(reqs[1].header("Authorization"), "Bearer token-ok");
  EXPECT_NE(pedidoCol("id_link"), "");

  // Sent on to another server: it never sees the token, and the call fails.
  doubles::CieloCheckoutDouble other;
  other.start();
  test::superExec("UPDATE varno_ven.pedido SET id_link = NULL, cartao_situacao = NULL");
  double_->setRaw({308, "text/plain", "", {{"Location", other.baseUrl() + links}}}, 1);
  std::string r = TCieloCheckout().CriarLinkPagamento(kPedido, ret);
  EXPECT_NE(r, "OK");
  ASSERT_EQ(other.requestCount(), 1u);
  EXPECT_EQ(other.requests()[0].header("Authorization"), "");
  EXPECT_EQ(other.requests()[0].method, "POST");
  EXPECT_EQ(pedidoCol("id_link"), "");
}

}  // namespace
