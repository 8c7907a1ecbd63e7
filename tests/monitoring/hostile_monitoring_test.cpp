// The trip-monitoring client and the traceability sender against servers that misbehave
// on purpose: no hostile answer hangs, crashes or passes for an accepted send.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "doubles/RavexServiceDouble.h"
#include "doubles/SafeTraceServiceDouble.h"
#include "monitoring/Ravex.h"
#include "monitoring/SafeTrace.h"
#include "platform/net/HttpClient.h"

using namespace varno;
using namespace varno::monitoring;
using namespace std::chrono_literals;

namespace {

// Given both to the client in SetUp and to the answers built below, so the two agree on the
// namespace.
constexpr const char* kNs = "http://monitoramento.example/sivirafull/Service.asmx";

// Only the id varies, and it is inserted as it stands, without escaping or range checks, so a case
// can send a number no int can hold.
std::string resposta(const std::string& id) {
  return std::string("<?xml version=\"1.0\"?><soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\">"
                     "<soap:Body><ImportarViagemResponse xmlns=\"") +
         kNs + "\"><ImportarViagemResult><Id>" + id +
         "</Id><Mensagem>m</Mensagem><Identificador>1001</Identificador></ImportarViagemResult>"
         "</ImportarViagemResponse></soap:Body></soap:Envelope>";
}

std::string aninhada(int niveis) {
  std::string a;
  for (int i = 0; i < niveis; ++i) a += "<Id>";
  for (int i = 0; i < niveis; ++i) a += "</Id>";
  // The replaced piece "<Id>1</Id>" is 10 characters long: 4 + 1 + 5. With 2 levels it becomes
  // "<Id><Id></Id></Id>", still well formed, so depth is what sets the answer apart.
  return resposta("1").replace(resposta("1").find("<Id>1</Id>"), 10, a);
}

class RavexHostil : public ::testing::Test {
 protected:
  void SetUp() override {
    ravex.start();
    // Short timeouts keep the slow cases well inside the 10 s the tests allow.
    setServiceTimeouts({2000ms, 1000ms, 1500ms});
    setRavexNamespace(kNs);
  }
  // The timeouts are set by a free function, not on one client, so they are put back for the tests
  // that follow.
  void TearDown() override { setServiceTimeouts({}); }
  doubles::RavexServiceDouble ravex;
};

TEST_F(RavexHostil, HostileAnswersRaiseWithinTheDeadline) {
  net::Limits l = net::defaultLimits();
  // 1 MiB, against the 32 MiB of the oversize case. The 100,000 nested levels take about 900,000
  // bytes and stay under it, so the size cap is not what stops them.
  l.maxAnswerBytes = 1u << 20;
  net::setDefaultLimits(l);
  struct Case {
    const char* name;
    std::function<void()> setup;
  } cases[] = {
      {"slow drip", [&] { ravex.setDripInterval(200ms), ravex.setFailure(doubles::Failure::SlowDrip); }},
      {"oversize", [&] { ravex.setOversizeBytes(32u << 20), ravex.setFailure(doubles::Failure::Oversize); }},
      {"garbage", [&] { ravex.setFailure(doubles::Failure::Garbage); }},
      {"300 levels", [&] { ravex.setRaw({200, "text/xml", aninhada(300), {}}); }},
      {"100,000 levels", [&] { ravex.setRaw({200, "text/xml", aninhada(100000), {}}); }},
      {"trip id past xs:int", [&] { ravex.setRaw({200, "text/xml", resposta("4294967297"), {}}); }},
      {"trip id far past", [&] { ravex.setRaw({200, "text/xml", resposta("99999999999999999999999"), {}}); }},
      {"trip id below xs:int", [&] { ravex.setRaw({200, "text/xml", resposta("-2147483649"), {}}); }},
  };
  // The id cases guard against silent wrapping: 4294967297 is 2^32 + 1 and would become trip 1 if
  // cut to 32 bits, while -2147483649 would become 2147483647.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.setup();
    auto cli = GetSiviraFullWebServiceSoap(ravex.url());
    auto start = std::chrono::steady_clock::now();
    EXPECT_THROW(cli->ImportarViagem("ravex", "segredo", *NovaViagem()), std::exception);
    // A loose bound that catches a hang without depending on exact timing.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
    // Switches the failure mode off so that it does not carry over into the next case.
    ravex.setFailure(doubles::Failure::None);
  }
  // The EXPECT checks above record a failure without leaving the test, so a failed case does not
  // skip this reset.
  net::setDefaultLimits(net::Limits{});
  // The edges of xs:int are trip ids like any other.
  for (const char* id : {"2147483647", "-2147483648", "0"}) {
    ravex.setRaw({200, "text/xml", resposta(id), {}});
    // Comparing as text shows that the number survives unchanged at both ends of the range, and
    // that 0 is returned as an id instead of raising.
    EXPECT_EQ(std::to_string(GetSiviraFullWebServiceSoap(ravex.url())->ImportarViagem("r", "s", *NovaViagem()).Id), id);
  }
}

#ifdef VARNO_SAFETRACE_DIR
class SenderHostil : public ::testing::Test {
 protected:
  void SetUp() override {
    safe.start();
    // The last value is the 1 MiB cap on the answer; the oversize case sends 16 MiB.
    setLimitesEnvioSafeTrace({2000ms, 1000ms, 1500ms, 1u << 20});
  }
  void TearDown() override { setLimitesEnvioSafeTrace({}); }
  // The outcome comes back as a string, either the receipt or a text starting with "FALHA", so the
  // cases compare text where the trip client's tests expect an exception.
  std::string envia() {
    return ChamarEnvioXMLSafeTrace(safe.url(), "<pedido/>", "st_user", "st_senha", VARNO_SAFETRACE_DIR);
  }
  doubles::SafeTraceServiceDouble safe;
};

TEST_F(SenderHostil, OnlyTheServicesReceiptCountsAsSent) {
  // Served as a redirect body, as text/html and as text/plain, so a harmless content type is not
  // enough to make a page count as a receipt.
  const std::string html = "<!DOCTYPE html><html><body><form>Login</form></body></html>";
  struct Case {
    const char* name;
    std::function<void()> setup;
    std::string answer;  // "" : a "FALHA..." text
  } cases[] = {
      {"text receipt", [] {}, "OK"},
      {"xml receipt", [&] { safe.setRaw({200, "text/xml", "<retorno><status>OK</status></retorno>", {}}); },
       "<retorno><status>OK</status></retorno>"},
      {"201 receipt", [&] { safe.setRaw({201, "text/plain", "Recebido", {}}); }, "Recebido"},
      {"302 to a login page", [&] { safe.setRaw({302, "text/html", html, {{"Location", safe.baseUrl() + "/login"}}}); }, ""},
      {"204", [&] { safe.setRaw({204, "text/plain", "", {}}); }, ""},
      {"empty 200", [&] { safe.setRaw({200, "text/plain", "", {}}); }, ""},
      {"blank 200", [&] { safe.setRaw({200, "text/plain", " \r\n", {}}); }, ""},
      {"html page", [&] { safe.setRaw({200, "text/html", html, {}}); }, ""},
      {"html as text", [&] { safe.setRaw({200, "text/plain", html, {}}); }, ""},
      {"json", [&] { safe.setRaw({200, "application/json", R"({"status":"ok"})", {}}); }, ""},
      {"json as text", [&] { safe.setRaw({200, "text/plain", R"(["ok"])", {}}); }, ""},
      {"garbage", [&] { safe.setFailure(doubles::Failure::Garbage); }, ""},
      {"broken xml", [&] { safe.setRaw({200, "text/xml", "<retorno><status>OK</retorno>", {}}); }, ""},
      {"500", [&] { safe.setFailure(doubles::Failure::Http500); }, ""},
      {"slow drip", [&] { safe.setDripInterval(200ms), safe.setFailure(doubles::Failure::SlowDrip); }, ""},
      {"oversize", [&] { safe.setOversizeBytes(16u << 20), safe.setFailure(doubles::Failure::Oversize); }, ""},
      {"100,000 levels", [&] {
         // 100,000 pairs at 3 + 4 characters make 700,000 bytes, below the 1 MiB cap, so this case
         // tests depth and not size.
         std::string a;
         for (int i = 0; i < 100000; ++i) a += "<a>";
         for (int i = 0; i < 100000; ++i) a += "</a>";
         safe.setRaw({200, "text/xml", a, {}});
       }, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.setup();
    auto start = std::chrono::steady_clock::now();
    std::string r = envia();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
    if (c.answer.empty()) {
      // rfind with position 0 can match only at the start, which makes it a prefix test.
      EXPECT_EQ(r.rfind("FALHA", 0), 0u) << r;
      // The failure text must not repeat the password handed to the sender.
      EXPECT_EQ(r.find("st_senha"), std::string::npos);
    } else {
      // A receipt is returned exactly as received; the XML one keeps its tags.
      EXPECT_EQ(r, c.answer);
    }
    safe.setFailure(doubles::Failure::None);
  }
  // A redirect is never followed: nothing reached the login page.
  for (const auto& req : safe.requests()) EXPECT_NE(req.path, "/login");
}
#endif

}  // namespace
