/*
 * Runs two groups of checks for the payment code. The first puts transactions in the test
 * database, by SQL or through the checkout itself, opens the history form under a scripted modal
 * runner and compares the rows behind its grid with the expected Portuguese texts. The second
 * calls the JSON, date, request and masking helpers directly, mostly through tables of inputs and
 * results. That group relies on running outside the fixture, since one of its tests needs the
 * shared database connection to be absent.
 */
#include <gtest/gtest.h>

#include "CheckoutFixture.h"
#include "TestDb.h"
#include "payment/CieloCheckout.h"
#include "payment/QuimbrelCheckoutConn.h"
#include "payment/U_HistoricoTransacaoPagamento.h"
#include "platform/db/Connection.h"
#include "platform/db/Field.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/testing/ScriptedPrompts.h"

using namespace varno;
using namespace varno::payment;

namespace {

class Historico : public test::CheckoutFixture {
 protected:
  struct Linha {
    std::string operacao, status, motivo, valor;
  };
  // Shows the form for the order and reads what its grid lists.
  std::vector<Linha> mostra(double pedido, QStringList* titulos = nullptr) {
    std::vector<Linha> linhas;
    // The script has to be registered before showModal, because it runs while the form is open. It
    // fills linhas by reference, so the rows are complete only after showModal returns.
    uitest::ScriptedModalRunner runner;
    runner.once("F_HistoricoTransacaoPagamento", [&](ui::Form& f) {
      auto& h = static_cast<TF_HistoricoTransacaoPagamento&>(f);
      EXPECT_EQ(h.windowTitle(), QStringLiteral("Histórico Transação Pagamento"));
      EXPECT_TRUE(h.cxGridTransacao->isReadOnly());
      // Headings are collected only on request; callers that pass no list skip this step.
      if (titulos)
        for (int i = 0; i < h.cxGridTransacao->columnCount(); ++i) *titulos << h.cxGridTransacao->column(i).title;
      auto& q = h.Q_HistoricoTransacaoPagamento;
      // The first three columns are compared as field text, but VALOR is read as displayed, so its
      // formatting is tested too: 1234.5 arrives as "1.234,50" and NULL as an empty text.
      for (q.first(); !q.eof(); q.next())
        linhas.push_back({q.fieldByName("OPERACAO").asString(), q.fieldByName("STATUS").asString(),
                          q.fieldByName("MOTIVO").asString(), q.fieldByName("VALOR").displayText()});
      // Closing comes last, after the query has been read, and lets showModal return.
      uitest::click(f, "B_Sair");
    });
    TF_HistoricoTransacaoPagamento form;
    form.SetSequencialPedido(pedido);
    form.showModal();
    runner.verify();
    return linhas;
  }
};

TEST_F(Historico, ListsTheOrdersTransactionsInDateOrderWithTheirTexts) {
  // Row 800003 is inserted first but dated third, so insertion order alone would fail the test.
  // The row of order 5002 must not show up, which leaves six. Operation X and reason 99 have no
  // text and come out empty, while a status of NULL, 0 or 8 is shown as "Chargeback".
  test::superExec(
      "INSERT INTO varno_ven.historico_transacao_cartao (id_historico_transacao_cartao, sequencial_pedido, operacao, "
      "  data, data_evento, valor, status, motivo) VALUES "
      "  (800003, 5001, 'V', '2026-12-03 10:00:00', '2026-12-03 10:00:00', 1234.5, 2, NULL),"
      "  (800001, 5001, 'A', '2026-12-01 10:00:00', '2026-12-01 10:00:00', 150, 1, NULL),"
      "  (800002, 5001, 'P', '2026-12-02 10:00:00', '2026-12-02 09:00:00', 150, 7, '57'),"
      "  (800004, 5001, 'X', '2026-12-04 10:00:00', NULL, NULL, NULL, '99'),"
      "  (800005, 5001, 'F', '2026-12-05 10:00:00', NULL, 1, 0, NULL),"
      "  (800006, 5001, 'C', '2026-12-06 10:00:00', NULL, 1, 8, NULL),"
      "  (800007, 5002, 'A', '2026-12-01 10:00:00', NULL, 80, 1, NULL)");
  QStringList titulos;
  auto linhas = mostra(5001, &titulos);
  EXPECT_EQ(titulos, (QStringList{"Operação", "Data", "Data Evento", "Vigência", "Valor", "Status", "Motivo"}));
  // Stops here on a wrong count, since the loop below indexes the six expected entries by the
  // position of each row.
  ASSERT_EQ(linhas.size(), 6u);
  struct Esperado {
    const char *operacao, *status, *motivo, *valor;
  } esperado[] = {
      {"Pré-Autorização Crédito", "Pendente", "", "150,00"},
      {"Consulta Pré-Autorização", "Autorizado", "Cartão expirado", "150,00"},
      {"Captura de Valor", "Pago", "", "1.234,50"},
      {"", "Chargeback", "", ""},
      {"Consulta Faturamento", "Chargeback", "", "1,00"},
      {"Cancelamento", "Chargeback", "", "1,00"},
  };
  for (size_t i = 0; i < linhas.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(linhas[i].operacao, esperado[i].operacao);
    EXPECT_EQ(linhas[i].status, esperado[i].status);
    EXPECT_EQ(linhas[i].motivo, esperado[i].motivo);
    EXPECT_EQ(linhas[i].valor, esperado[i].valor);
  }
  // An order without transactions still opens the form and gives an empty list.
  EXPECT_TRUE(mostra(5999).empty());
}

// Ties the writing side to the reading side: creating a payment link must leave a pending
// pre-authorization of 150,00, and deleting it must add a cancellation row after it instead of
// changing the first. No row is inserted by hand here.
TEST_F(Historico, TheHistoryShowsWhatTheCheckoutStored) {
  std::string ret;
  ASSERT_EQ(TCieloCheckout().CriarLinkPagamento(kPedido, ret), "OK");
  ASSERT_EQ(TCieloCheckout().ExcluirLinkPagamento(kPedido, ret), "OK");
  auto linhas = mostra(5001);
  ASSERT_EQ(linhas.size(), 2u);
  EXPECT_EQ(linhas[0].operacao, "Pré-Autorização Crédito");
  EXPECT_EQ(linhas[0].status, "Pendente");
  EXPECT_EQ(linhas[0].valor, "150,00");
  EXPECT_EQ(linhas[1].operacao, "Cancelamento");
  EXPECT_EQ(linhas[1].status, "Cancelado");
}

// ---- routines without the service ----

TEST(CheckoutJson, GetCamposJsonStringSearchesDepthFirst) {
  // Keys match regardless of case and surrounding blanks, and numbers or booleans come back as
  // text, so "ordernumber" finds 123. Nested objects are searched before later siblings: with z
  // inside x.y and again at the top, the inner "true" wins. A missing key, an empty text, invalid
  // JSON and a top-level array all give an empty result. Each non-ASCII character turns into one
  // question mark.
  const std::string pagamentos =
      R"({"$id":"1","productId":"p","orders":[{"$id":"2","orderNumber":123,"payment":{"status":"Paid"}}]})";
  struct Case {
    std::string json, key, value;
  } cases[] = {
      {pagamentos, "ordernumber", "123"},
      {pagamentos, "STATUS", "Paid"},
      {pagamentos, "productId", "p"},
      {pagamentos, "nada", ""},
      {"", "orderNumber", ""},
      {"not json", "orderNumber", ""},
      {"[1,2]", "orderNumber", ""},
      {R"({"a":[],"orderNumber":"9"})", "orderNumber", ""},   // an empty array stops the search
      {R"({"a":[1],"orderNumber":"9"})", "orderNumber", ""},  // so does one of non-objects
      {R"({" orderNumber ":"9"})", "orderNumber", "9"},
      {R"({"x":{"y":{"z":true}},"z":false})", "z", "true"},
      {R"({"nome":"São Paulo"})", "nome", "S?o Paulo"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json + " / " + c.key);
    EXPECT_EQ(TCieloCheckout::getCamposJsonString(c.json, c.key), c.value);
  }
}

// The offset is removed to reach UTC: 10:00 at -03:00 becomes 13:00, and 01:30 at +02:00 falls
// back to 23:30 of the previous day. A time without an offset counts as UTC already, a bare date
// means midnight, and fractions are kept.
TEST(CheckoutJson, IsoDatesAreReadAsUtc) {
  struct Case {
    std::string text;
    bool ok;
    std::string value;
  } cases[] = {
      {"2026-12-17T10:00:00Z", true, "2026-12-17 10:00:00"},
      {"2026-12-17T10:00:00.123", true, "2026-12-17 10:00:00.123"},
      {"2026-12-17T10:00:00-03:00", true, "2026-12-17 13:00:00"},
      {"2026-12-17T01:30:00+02:00", true, "2026-12-16 23:30:00"},
      {"2026-12-17", true, "2026-12-17 00:00:00"},
      {"17/12/2026", false, ""},
      {"2026-13-01T00:00:00Z", false, ""},
      {"", false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    db::DateTime d;
    EXPECT_EQ(LeISO8601(c.text, d), c.ok);
    // The parsed value is compared only on success; for a rejected text nothing is required of d.
    if (c.ok) { EXPECT_EQ(d.isoText(), c.value); }
  }
}

TEST(CheckoutJson, AnswersOfTheClient) {
  EXPECT_EQ(TQuimbrelCheckoutConn::RetornaJsonErro("falhou \"x\"").dump(),
            R"({"errorCode":"404","status":"Erro","message":"falhou \"x\""})");
  // An ordered parse keeps the keys as they were written, so the comparison below covers their
  // order as well as their names.
  auto exp = nlohmann::ordered_json::parse(TQuimbrelCheckoutConn::RetornaJsonExpirado());
  std::vector<std::string> keys;
  for (auto it = exp.begin(); it != exp.end(); ++it) keys.push_back(it.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"$id", "productId", "createdDate", "orders"}));
  // The first 48 characters end just inside the fourth key, which pins the order of the leading
  // fields without fixing the rest.
  EXPECT_EQ(exp["orders"][0]["payment"].dump().substr(0, 48), R"({"$id":"3","price":"0","numberOfPayments":"1","c)");
  EXPECT_EQ(exp["orders"][0]["payment"]["status"], "EXPIRED");
  std::string now = exp["createdDate"];
  // Only the shape is checked: 24 characters ending in Z fit a form such as
  // 2026-12-17T10:00:00.000Z.
  EXPECT_EQ(now.size(), 24u);
  EXPECT_EQ(now.back(), 'Z');
  // The id is passed as text but must appear in the JSON as a number, without quotes.
  EXPECT_EQ(TQuimbrelCheckoutConn::RetornaHeadJson("d", "insert", "42").dump(),
            R"({"documento":"d","operacao":"insert","id_integracao":42})");
  // Unknown and empty letters fall back to PATCH. The first entry spells out std::pair so that the
  // element type can be deduced for the bare braces after it.
  for (auto [letter, method] : {std::pair{"I", "POST"}, {"U", "PUT"}, {"G", "GET"}, {"D", "DELETE"}, {"X", "PATCH"},
                                {"", "PATCH"}})
    EXPECT_EQ(TQuimbrelCheckoutConn::RetornaMetodo(letter), method);
  EXPECT_EQ(TQuimbrelCheckoutConn::RetornaOperacao("Delete"), "delete");
  EXPECT_EQ(TQuimbrelCheckoutConn::RetornaOperacao("I"), "insert");
  // The same letter means different things to the two functions: G gives GET as a method but
  // "update" as an operation.
  EXPECT_EQ(TQuimbrelCheckoutConn::RetornaOperacao("G"), "update");
}

TEST(CheckoutJson, WithoutTheSharedConnectionNothingIsSentAndTheOperationSaysSo) {
  // Outside the fixtures "Data_Base" does not exist.
  ASSERT_EQ(db::Connection::find("Data_Base"), nullptr);
  // The marker value shows that a failed call leaves the output argument untouched and reports the
  // problem only through its return value.
  std::string ret = "x";
  EXPECT_EQ(TCieloCheckout().CriarLinkPagamento("5001", ret), "Não foi possível conectar ao banco de dados.");
  EXPECT_EQ(ret, "x");
}

// Values are replaced at any depth, inside arrays and whatever the case of the key, while other
// fields and the key order stay the same. A string that is itself a JSON document is masked inside
// and escaped again, as with refresh_token within message. Text that is not JSON comes back
// unchanged.
TEST(CheckoutJson, SecretsAreMaskedInLoggedTexts) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {R"({"access_token":"abc","expires_in":60})", R"({"access_token":"***","expires_in":60})"},
      {R"({"a":{"Client_Secret":"s","cardNumber":"4111111111111111","SecurityCode":"123"}})",
       R"({"a":{"Client_Secret":"***","cardNumber":"***","SecurityCode":"***"}})"},
      {R"({"message":"Erro ao executar {\"token\":\"t\"}"})", R"({"message":"Erro ao executar {\"token\":\"t\"}"})"},
      {R"({"errorCode":"404","message":"{\"refresh_token\":\"r\"}"})",
       R"({"errorCode":"404","message":"{\"refresh_token\":\"***\"}"})"},
      {R"([{"password":"p"}])", R"([{"password":"***"}])"},
      {R"({"id":"x","price":100})", R"({"id":"x","price":100})"},
      {"not json", "not json"},
      {"", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(RedigeSegredos(c.in), c.out);
  }
}

}  // namespace
