// The HTTP client and the SOAP reader against servers that misbehave on purpose:
// an answer dripped one byte at a time, one larger than the cap, redirects to the same
// and to another origin, and answers nested far deeper than any service sends.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "doubles/CepServiceDouble.h"
#include "doubles/EdocServiceDouble.h"
#include "platform/net/HttpClient.h"
#include "platform/net/Limites.h"
#include "platform/net/Soap.h"

using namespace varno;
using namespace std::chrono_literals;

namespace {

class Hostile : public ::testing::Test {
 protected:
  void SetUp() override {
    edoc.setCredentials("edoc", "s3cr3t");
    edoc.setAnswer("1", "SP", "<ok/>");
    edoc.start();
  }
  std::string url(const doubles::EdocServiceDouble& d) const {
    return d.baseUrl() + doubles::EdocServiceDouble::kPath + "?CNPJConsCad=1&UF=SP";
  }
  static void prepare(net::HttpClient& http) {
    http.setConnectTimeout(2000ms);
    http.setReadTimeout(1000ms);
    http.setDeadline(1500ms);
    http.setBasicAuth("edoc", "s3cr3t");
  }
  doubles::EdocServiceDouble edoc;
};

net::NetErrorKind kindOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const net::NetError& e) {
    EXPECT_EQ(std::string(e.what()).find("s3cr3t"), std::string::npos) << e.what();
    return e.kind();
  }
  ADD_FAILURE() << "no error";
  return net::NetErrorKind::Other;
}

TEST_F(Hostile, ADrippedAnswerEndsAtTheDeadlineThoughBytesKeepComing) {
  // A byte every 200 ms never trips the 1 s inactivity time-out; only the deadline ends it.
  edoc.setDripInterval(200ms);
  edoc.setFailure(doubles::Failure::SlowDrip);
  net::HttpClient http;
    prepare(http);
  auto start = std::chrono::steady_clock::now();
  try {
    http.get(url(edoc));
    ADD_FAILURE() << "no error";
  } catch (const net::NetError& e) {
    EXPECT_EQ(e.kind(), net::NetErrorKind::Timeout);
    // The message names the limit that ended it.
    EXPECT_EQ(std::string(e.what()).rfind("Tempo limite da chamada (1500 ms) esgotado na comunicação com ", 0), 0u)
        << e.what();
  }
  // The double would drip forever: ending at all, and soon after 1.5 s, is the point.
  EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
}

TEST_F(Hostile, AnAnswerOverTheCapFailsCleanly) {
  struct Case {
    const char* name;
    std::function<void()> setup;
  } cases[] = {
      {"announced length", [&] { edoc.setOversizeBytes(8u << 20), edoc.setFailure(doubles::Failure::Oversize); }},
      {"raw body", [&] { edoc.setRaw({200, "text/xml", std::string(2u << 20, 'y'), {}}); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.setup();
    net::HttpClient http;
    prepare(http);
    http.setDeadline(20s);
    http.setMaxAnswerBytes(1u << 20);
    EXPECT_EQ(kindOf([&] { http.get(url(edoc)); }), net::NetErrorKind::TooLarge);
    // Just under the cap passes.
    http.setMaxAnswerBytes(2u << 20);
    if (edoc.failure() == doubles::Failure::Raw) {
      EXPECT_EQ(http.get(url(edoc)).body.size(), 2u << 20);
    }
  }
  EXPECT_EQ(net::HttpClient().maxAnswerBytes(), net::defaultLimits().maxAnswerBytes);
}

TEST_F(Hostile, RedirectsAreFollowedOnlyWhenAskedAndCredentialsStayWithTheirOrigin) {
  // 307 to itself once: followed, the credentials go along, the real answer comes back.
  edoc.setRaw({307, "text/plain", "", {{"Location", url(edoc)}}}, 1);
  net::HttpClient http;
    prepare(http);
  http.setFollowRedirects(5);
  net::HttpResponse r = http.get(url(edoc));
  EXPECT_EQ(r.status, 200);
  EXPECT_EQ(r.body, "<ok/>");
  ASSERT_EQ(edoc.requestCount(), 2u);
  EXPECT_EQ(edoc.requests()[1].basicAuth().second, "s3cr3t");

  // Not asked to follow: the redirect itself is the answer.
  edoc.clearRequests();
  edoc.setRaw({307, "text/plain", "", {{"Location", url(edoc)}}}, 1);
  net::HttpClient plain;
  prepare(plain);
  EXPECT_EQ(plain.get(url(edoc)).status, 307);
  EXPECT_EQ(edoc.requestCount(), 1u);

  // To another origin (another port, then another host name): no Basic, no bearer header.
  doubles::EdocServiceDouble other;
  other.setCredentials("edoc", "s3cr3t");
  other.setAnswer("1", "SP", "<other/>");
  other.start();
  const std::string byName = "http://localhost:" + std::to_string(edoc.port()) + doubles::EdocServiceDouble::kPath +
                             "?CNPJConsCad=1&UF=SP";
  for (const std::string& target : {url(other), byName}) {
    SCOPED_TRACE(target);
    for (bool bearer : {false, true}) {
      edoc.clearRequests();
      other.clearRequests();
      edoc.setRaw({302, "text/plain", "", {{"Location", target}}}, 1);
      net::HttpClient h;
    prepare(h);
      if (bearer) {
        h.clearAuth();
        h.setHeader("Authorization", "Bearer t0k3n");
      }
      h.setFollowRedirects(5);
      h.setThrowOnHttpError(false);
      net::HttpResponse a = h.get(url(edoc));
      EXPECT_EQ(a.status, 401);  // the other side wants credentials it never got
      auto seen = target == byName ? edoc.requests() : other.requests();
      ASSERT_FALSE(seen.empty());
      EXPECT_EQ(seen.back().header("Authorization"), "");
    }
  }

  // A redirect loop ends after the allowed hops.
  edoc.clearRequests();
  edoc.setRaw({307, "text/plain", "", {{"Location", url(edoc)}}});
  net::HttpClient loop;
    prepare(loop);
  loop.setFollowRedirects(3);
  EXPECT_EQ(loop.get(url(edoc)).status, 307);
  EXPECT_EQ(edoc.requestCount(), 4u);

  // Only http and https are followed.
  edoc.setRaw({302, "text/plain", "", {{"Location", "file:///etc/passwd"}}});
  EXPECT_EQ(kindOf([&] { loop.get(url(edoc)); }), net::NetErrorKind::BadAnswer);
}

std::string nestedJson(int depth) { return std::string(depth, '[') + std::string(depth, ']'); }

std::string nestedSoap(int depth) {
  std::string inner;
  inner.reserve(static_cast<size_t>(depth) * 7);
  for (int i = 0; i < depth; ++i) inner += "<a>";
  for (int i = 0; i < depth; ++i) inner += "</a>";
  return "<?xml version=\"1.0\"?><soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>"
         "<R>" + inner + "</R></soap:Body></soap:Envelope>";
}

TEST(Depth, NestingIsCountedWithoutRecursionAndPastTheLimitIsRefused) {
  struct Case {
    std::string text;
    int depth;
  } json[] = {
      {"", 0},
      {R"({"a":[1,{"b":"[[[[{{{"}]})", 3},
      {R"(["\"[", "\\", {}])", 2},
      {nestedJson(net::kProfundidadeMaxima), net::kProfundidadeMaxima},
      {nestedJson(300), net::kProfundidadeMaxima + 1},
      {nestedJson(100000), net::kProfundidadeMaxima + 1},
  };
  for (const auto& c : json) EXPECT_EQ(net::profundidadeJson(c.text), c.depth) << c.text.substr(0, 40);
  EXPECT_EQ(net::profundidadeXmlTexto("<?xml version=\"1.0\"?><!-- x --><a><b/><c>t</c></a>"), 2);
  EXPECT_EQ(net::profundidadeXmlTexto(nestedSoap(100000)), net::kProfundidadeMaxima + 1);

  for (int depth : {300, 100000}) {
    SCOPED_TRACE(depth);
    try {
      net::soap::parseResponse(nestedSoap(depth));
      ADD_FAILURE() << "accepted";
    } catch (const net::NetError& e) {
      EXPECT_EQ(e.kind(), net::NetErrorKind::BadAnswer);
      EXPECT_NE(std::string(e.what()).find("aninhamento"), std::string::npos);
    }
  }
  EXPECT_NO_THROW(net::soap::parseResponse(nestedSoap(net::kProfundidadeMaxima - 5)));
}

TEST(Depth, HrefsResolveThroughTheIdIndexFirstIdWinning) {
  std::vector<doubles::CepEntry> entries;
  for (int i = 0; i < 50; ++i)
    entries.push_back({"3550308", std::to_string(10000000 + i), "RUA " + std::to_string(i), "SP", "SAO PAULO", "X"});
  net::soap::Response r =
      net::soap::parseResponse(doubles::CepServiceDouble::soapAnswer("ConsultaCep", entries, true));
  auto items = r.items(r.result());
  ASSERT_EQ(items.size(), 50u);
  EXPECT_EQ(r.field(items[49], "endereco"), "RUA 49");
  EXPECT_EQ(r.field(items[0], "cep"), "10000000");

  net::soap::Response dup = net::soap::parseResponse(
      "<E:Envelope xmlns:E=\"http://schemas.xmlsoap.org/soap/envelope/\"><E:Body><R><return href=\"#7\"/>"
      "<missing href=\"#nope\"/></R><x id=\"7\"><v>first</v></x><y id=\"7\"><v>second</v></y></E:Body></E:Envelope>");
  EXPECT_EQ(dup.field(dup.result(), "v"), "first");
  pugi::xml_node missing = net::soap::childByLocalName(dup.response(), "missing");
  EXPECT_EQ(dup.resolve(missing), missing);
}

}  // namespace
