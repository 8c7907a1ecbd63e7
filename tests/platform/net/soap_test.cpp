#include <gtest/gtest.h>

#include "doubles/CepServiceDouble.h"
#include "platform/net/Soap.h"

using namespace varno;
using namespace std::chrono_literals;

namespace {

constexpr const char* kNs = "urn:U_KTV-IKTVCep";

class SoapTest : public ::testing::Test {
 protected:
  void SetUp() override {
    cep.add({"3550308", "01310100", "AVENIDA PAULISTA", "SP", "SAO PAULO", "BELA VISTA"});
    cep.add({"3550308", "01310100", "AVENIDA PAULISTA - LADO PAR", "SP", "SAO PAULO", "BELA VISTA"});
    cep.start();
    http.setReadTimeout(1000ms);
  }
  net::soap::Response consulta(const std::string& value) {
    return net::soap::call(http, cep.baseUrl() + doubles::CepServiceDouble::kPath, std::string(kNs) + "#ConsultaCep",
                           kNs, "ConsultaCep", {{"pHashAut", "h"}, {"cep", value}, {"pInfo", "i"}});
  }
  doubles::CepServiceDouble cep;
  net::HttpClient http;
};

TEST(SoapEnvelope, OperationInItsNamespaceWithTypedEscapedParts) {
  std::string env = net::soap::envelope(kNs, "ConsultaEndereco",
                                        {{"endereco", "RUA <A> & \"B\""}, {"limit", "30", "xsd:int"}});
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_string(env.c_str()));
  pugi::xml_node op = net::soap::childByLocalName(doc.document_element().first_child(), "ConsultaEndereco");
  ASSERT_TRUE(op);
  EXPECT_STREQ(op.attribute("xmlns:NS1").value(), kNs);
  EXPECT_STREQ(op.child("endereco").text().get(), "RUA <A> & \"B\"");
  EXPECT_STREQ(op.child("limit").attribute("xsi:type").value(), "xsd:int");
}

TEST_F(SoapTest, AnswerInlineAndAsMultiRefReadTheSame) {
  for (bool multiRef : {false, true}) {
    SCOPED_TRACE(multiRef ? "multiRef" : "inline");
    cep.setMultiRef(multiRef);
    net::soap::Response r = consulta("01310100");
    auto items = r.items(r.result());
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(r.field(items[0], "endereco"), "AVENIDA PAULISTA");
    EXPECT_EQ(r.field(items[1], "endereco"), "AVENIDA PAULISTA - LADO PAR");
    EXPECT_EQ(r.field(items[0], "cod_munic"), "3550308");
    EXPECT_EQ(r.field(items[0], "missing"), "");
  }
  auto calls = cep.calls();
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls[0].soapAction, "\"urn:U_KTV-IKTVCep#ConsultaCep\"");
  EXPECT_EQ(calls[0].params["cep"], "01310100");
  EXPECT_NE(cep.requests()[0].header("Content-Type").find("text/xml"), std::string::npos);
}

TEST_F(SoapTest, EmptyAnswerHasNoItems) {
  net::soap::Response r = consulta("99999999");
  EXPECT_TRUE(r.items(r.result()).empty());
}

TEST_F(SoapTest, FailuresArriveAsTheirOwnKinds) {
  cep.setFailure(doubles::Failure::Fault);
  try {
    consulta("01310100");
    FAIL();
  } catch (const net::soap::SoapFault& f) {
    EXPECT_EQ(f.code(), "SOAP-ENV:Server");
    EXPECT_STREQ(f.what(), "Serviço temporariamente indisponível");
  }
  struct Case {
    doubles::Failure failure;
    net::NetErrorKind kind;
  } cases[] = {{doubles::Failure::Http500, net::NetErrorKind::HttpStatus},
               {doubles::Failure::Malformed, net::NetErrorKind::BadAnswer},
               {doubles::Failure::Timeout, net::NetErrorKind::Timeout}};
  for (const auto& c : cases) {
    cep.setFailure(c.failure);
    try {
      consulta("01310100");
      ADD_FAILURE() << "no error";
    } catch (const net::NetError& e) {
      EXPECT_EQ(e.kind(), c.kind) << e.what();
    }
  }
}

TEST(SoapParse, FaultOfSoap12AndNonEnvelopes) {
  EXPECT_THROW(net::soap::parseResponse("<a/>"), net::NetError);
  EXPECT_THROW(net::soap::parseResponse(""), net::NetError);
  try {
    net::soap::parseResponse(
        "<e:Envelope xmlns:e='http://www.w3.org/2003/05/soap-envelope'><e:Body><e:Fault><e:Code><e:Value>e:Sender"
        "</e:Value></e:Code><e:Reason><e:Text>bad</e:Text></e:Reason></e:Fault></e:Body></e:Envelope>");
    FAIL();
  } catch (const net::soap::SoapFault& f) {
    EXPECT_EQ(f.code(), "e:Sender");
    EXPECT_STREQ(f.what(), "bad");
  }
}

TEST(SoapRegistry, RegisteredInterfacesAreFoundByName) {
  EXPECT_EQ(net::soap::findInterface("INoSuch"), nullptr);
  net::soap::registerInterface({"ITest", "urn:t", "urn:t#", "/soap/ITest", "/wsdl/ITest"});
  const auto* i = net::soap::findInterface("ITest");
  ASSERT_NE(i, nullptr);
  EXPECT_EQ(i->actionPrefix, "urn:t#");
}

}  // namespace
