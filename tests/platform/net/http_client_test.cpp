#include <gtest/gtest.h>

#include "doubles/EdocServiceDouble.h"
#include "platform/net/HttpClient.h"
#include "platform/net/Md5.h"

using namespace varno;
using namespace std::chrono_literals;

namespace {

class HttpClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    edoc.setCredentials("edoc", "s3cr3t:pw");
    edoc.setAnswer("123", "SP", "<ok/>");
    edoc.start();
  }
  std::string url(const std::string& query) { return edoc.baseUrl() + doubles::EdocServiceDouble::kPath + "?" + query; }
  doubles::EdocServiceDouble edoc;
};

TEST_F(HttpClientTest, GetSendsHeadersAndBasicAuthOnTheFirstRequest) {
  net::HttpClient http;
  http.setBasicAuth("edoc", "s3cr3t:pw");
  http.setHeader("encode", "true");
  http.setHeader("cnpj", "00.111/0001");
  http.setHeader("CNPJ", "00111222000133");  // same name: replaced, not repeated
  net::HttpResponse r = http.get(url("CNPJConsCad=123&UF=SP"));
  EXPECT_EQ(r.status, 200);
  EXPECT_EQ(r.body, "<ok/>");
  EXPECT_NE(r.header("content-type").find("application/xml"), std::string::npos);
  ASSERT_EQ(edoc.requestCount(), 1u);  // no 401 round first
  auto req = edoc.requests().front();
  EXPECT_EQ(req.header("encode"), "true");
  EXPECT_EQ(req.header("cnpj"), "00111222000133");
  EXPECT_EQ(req.basicAuth(), std::make_pair(std::string("edoc"), std::string("s3cr3t:pw")));
}

TEST_F(HttpClientTest, HttpErrorsCarryStatusAndBodyOrComeBackWhenAsked) {
  net::HttpClient http;
  http.setBasicAuth("edoc", "wrong");
  try {
    http.get(url("CNPJConsCad=123&UF=SP"));
    FAIL() << "no error";
  } catch (const net::NetError& e) {
    EXPECT_EQ(e.kind(), net::NetErrorKind::HttpStatus);
    EXPECT_EQ(e.status(), 401);
    EXPECT_EQ(e.body(), "Unauthorized");
    EXPECT_EQ(std::string(e.what()).find("wrong"), std::string::npos);
  }
  http.setThrowOnHttpError(false);
  EXPECT_EQ(http.get(url("x=1")).status, 401);
  edoc.setFailure(doubles::Failure::Http500);
  EXPECT_EQ(http.get(url("x=1")).status, 500);
}

TEST_F(HttpClientTest, FailureKinds) {
  // A port nobody listens on: a double that has stopped.
  doubles::EdocServiceDouble gone;
  gone.start();
  std::string goneUrl = "http://edoc:pa55word@127.0.0.1:" + std::to_string(gone.port()) + "/x";
  gone.stop();

  struct Case {
    const char* name;
    std::function<void()> setup;
    std::string url;
    net::NetErrorKind kind;
    const char* text = nullptr;  // the start of the message, where it matters
  } cases[] = {
      {"read time-out", [&] { edoc.setFailure(doubles::Failure::Timeout); }, url("a=1"), net::NetErrorKind::Timeout,
       "Tempo de espera por dados (1000 ms) esgotado na comunicação com "},
      {"refused", [] {}, goneUrl, net::NetErrorKind::ConnectionRefused},
      {"http 500", [&] { edoc.setFailure(doubles::Failure::Http500); }, url("a=1"), net::NetErrorKind::HttpStatus},
      {"not http", [] {}, "file:///etc/passwd", net::NetErrorKind::BadRequest},
      {"unknown host", [] {}, "http://host.invalid/", net::NetErrorKind::HostNotFound},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.setup();
    net::HttpClient http;
    http.setReadTimeout(1000ms);
    http.setConnectTimeout(2000ms);
    http.setBasicAuth("edoc", "pa55word");
    try {
      http.get(c.url);
      ADD_FAILURE() << "no error";
    } catch (const net::NetError& e) {
      EXPECT_EQ(e.kind(), c.kind) << e.what();
      EXPECT_EQ(std::string(e.what()).find("pa55word"), std::string::npos) << e.what();
      if (c.text) {
        EXPECT_EQ(std::string(e.what()).rfind(c.text, 0), 0u) << e.what();
      }
    }
    edoc.setFailure(doubles::Failure::None);
  }
}

TEST_F(HttpClientTest, ReadTimeOutIsInactivityNotTheWholeAnswer) {
  // Four pieces 400 ms apart: longer than the time-out in all, never silent for as long.
  edoc.setAnswer("123", "SP", std::string(4000, 'x'));
  edoc.setTrickle(400ms, 4);
  net::HttpClient http;
  http.setBasicAuth("edoc", "s3cr3t:pw");
  http.setReadTimeout(1000ms);
  EXPECT_EQ(http.get(url("CNPJConsCad=123&UF=SP")).body, std::string(4000, 'x'));
}

TEST_F(HttpClientTest, HeaderWithLineBreakIsRefusedBeforeSending) {
  net::HttpClient http;
  EXPECT_THROW(http.setHeader("cnpj", "1\r\nX-Injected: yes"), net::NetError);
  EXPECT_THROW(http.get(url("a=1") + "\r\nX: y"), net::NetError);
  EXPECT_EQ(edoc.requestCount(), 0u);
}

TEST(UrlEncode, OddCharactersCannotChangeTheQuery) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"00111222000133", "00111222000133"},
      {"00.111.222/0001-33", "00.111.222%2F0001-33"},
      {"SP&UF=RJ", "SP%26UF%3DRJ"},
      {"a b+c#d?e", "a%20b%2Bc%23d%3Fe"},
      {"São", "S%C3%A3o"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(net::urlEncode(c.in), c.out) << c.in;
  EXPECT_EQ(net::queryString({{"grupo", "G 1"}, {"UF", "SP&x=1"}}), "grupo=G%201&UF=SP%26x%3D1");
}

TEST(Md5, KnownDigests) {
  EXPECT_EQ(net::md5Hex(""), "d41d8cd98f00b204e9800998ecf8427e");
  EXPECT_EQ(net::md5Hex("abc"), "900150983cd24fb0d6963f7d28e17f72");
  EXPECT_EQ(net::md5Hex("The quick brown fox jumps over the lazy dog"), "9e107d9d372bb6826bd81d3542a419d6");
}

}  // namespace
