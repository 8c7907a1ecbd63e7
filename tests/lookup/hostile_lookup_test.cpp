// The postal-code and tax-registry clients against servers that misbehave on purpose:
// every hostile answer ends as the service's own failure (9 for the postal code, -1
// "not checked" with its reason for the registry) within the call's deadline.
#include <gtest/gtest.h>

#include <chrono>

#include "LookupFixture.h"
#include "TestDb.h"
#include "lookup/IKTVCep.h"
#include "lookup/U_CEP.h"
#include "lookup/U_SEFAZ.h"
#include "platform/net/Limites.h"

using namespace varno;
using namespace varno::lookup;
using namespace std::chrono_literals;
using lookuptest::LookupDb;

namespace {

// The elements are balanced and the document is well formed, so depth is the one thing the reader
// can object to. Two levels, for example, give <item><item></item></item> inside the return
// element.
std::string soapAninhado(int niveis) {
  std::string dentro;
  for (int i = 0; i < niveis; ++i) dentro += "<item>";
  for (int i = 0; i < niveis; ++i) dentro += "</item>";
  return "<?xml version=\"1.0\"?><SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\">"
         "<SOAP-ENV:Body><NS1:ConsultaCepResponse xmlns:NS1=\"urn:U_KTV-IKTVCep\"><return>" +
         dentro + "</return></NS1:ConsultaCepResponse></SOAP-ENV:Body></SOAP-ENV:Envelope>";
}

// The status 111 and the enabled cSit stand before the nested part. A reader that picked up values
// before refusing the depth would report an enabled registration, which the tests rule out.
std::string cadastroAninhado(int niveis) {
  std::string t = "<retConsCad><infCons><cStat>111</cStat><xMotivo>ok</xMotivo><infCad><cSit>1</cSit>";
  for (int i = 0; i < niveis; ++i) t += "<x>";
  for (int i = 0; i < niveis; ++i) t += "</x>";
  return t + "</infCad></infCons></retConsCad>";
}

// The setup works on the base class of the doubles, so one list serves both the postal-code and
// the registry tests.
struct Hostil {
  const char* name;
  std::function<void(doubles::ServiceDouble&)> setup;
};

// The lambdas copy the builder. A caller passes a plain function, which becomes a temporary
// std::function that may be gone by the time a setup runs. The oversize answer is 64 << 20 bytes,
// or 64 MiB, sixteen times the cap set by the fixture.
std::vector<Hostil> hostis(const std::function<std::string(int)>& aninhado) {
  return {
      {"slow drip", [](doubles::ServiceDouble& d) { d.setDripInterval(200ms), d.setFailure(doubles::Failure::SlowDrip); }},
      {"oversize", [](doubles::ServiceDouble& d) { d.setOversizeBytes(64u << 20), d.setFailure(doubles::Failure::Oversize); }},
      {"garbage", [](doubles::ServiceDouble& d) { d.setFailure(doubles::Failure::Garbage); }},
      {"300 levels", [aninhado](doubles::ServiceDouble& d) { d.setRaw({200, "text/xml", aninhado(300), {}}); }},
      {"100,000 levels", [aninhado](doubles::ServiceDouble& d) { d.setRaw({200, "text/xml", aninhado(100000), {}}); }},
  };
}

class LookupHostil : public LookupDb {
 protected:
  void SetUp() override {
    LookupDb::SetUp();
    net::Limits l = net::defaultLimits();
    // 4 << 20 is 4,194,304 bytes. The cap has to stay below the oversize answer for that case to
    // test anything.
    l.maxAnswerBytes = 4u << 20;
    net::setDefaultLimits(l);
  }
  void TearDown() override {
    // The limits are shared by the whole process, so the lowered cap would otherwise carry over
    // into later tests.
    net::setDefaultLimits(net::Limits{});
    LookupDb::TearDown();
  }
};

TEST_F(LookupHostil, PostalCodeLookupGivesNineWithinTheDeadline) {
  cep.add({"3550308", "01310100", "AVENIDA PAULISTA", "SP", "SAO PAULO", "BELA VISTA"});
  TF_CEP form;
  form.readTimeoutMs = 1000;
  form.deadlineMs = 1500;
  // A normal answer first proves that the form and the double work together, so a 9 in the loop is
  // due to the hostile answer.
  ASSERT_EQ(form.Consulta("01310-100"), 0);
  for (const auto& h : hostis(soapAninhado)) {
    SCOPED_TRACE(h.name);
    h.setup(cep);
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(form.Consulta("01310-100"), 9);
    // The call's own deadline is 1.5 seconds. The wider bound leaves room for a slow machine and
    // still catches a call that follows the drip to its end.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
    cep.setFailure(doubles::Failure::None);
  }
  EXPECT_EQ(form.Consulta("01310-100"), 0);
}

TEST_F(LookupHostil, TaxRegistryIsNotCheckedWithTheReasonWithinTheDeadline) {
  TF_SEFAZ form;
  form.readTimeoutMs = 1000;
  form.deadlineMs = 1500;
  for (const auto& h : hostis(cadastroAninhado)) {
    SCOPED_TRACE(h.name);
    h.setup(edoc);
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(form.ConsultaCNPJ(901, "00111222000133", "SP"), -1);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
    // Both fields must be empty even for the nested answers, which do carry 111 and 1: a refused
    // answer leaves no partial record behind.
    EXPECT_EQ(form.XMLCadastro.SituacaoRetorno, "");
    EXPECT_EQ(form.XMLCadastro.SituacaoCadastro, "");
    EXPECT_NE(form.XMLCadastro.MotivoRetorno, "");
    // Picks the two nested cases by their names, so renaming them would silently drop this check.
    if (std::string(h.name).find("levels") != std::string::npos) {
      EXPECT_TRUE(form.XMLCadastro.MotivoRetorno.contains("aninhamento")) << form.XMLCadastro.MotivoRetorno.toStdString();
    }
    EXPECT_EQ(count("SELECT COUNT(*) FROM VARNO.CACHE_CADASTRO WHERE CNPJ = '00111222000133'"), 0);
    edoc.setFailure(doubles::Failure::None);
  }
  // Nesting within the limit is an ordinary answer.
  edoc.setRaw({200, "text/xml", cadastroAninhado(20), {}});
  // The same document shape with 20 levels returns 0, which ties the failures above to the depth
  // and not to the unknown elements.
  EXPECT_EQ(form.ConsultaCNPJ(901, "00111222000133", "SP"), 0);
}

TEST_F(LookupHostil, SixteenThousandEntriesOfReferencesAreRead) {
  // Every entry as an href-referenced element: the id index makes this linear. The
  // answer (several MB) is within the library's default cap.
  net::setDefaultLimits(net::Limits{});
  std::vector<doubles::CepEntry> entries;
  // Codes and streets are derived from the index, so each entry can be recognised: entry 0 has
  // code 10000000 and entry 15999 has street "RUA 15999".
  for (int i = 0; i < 16000; ++i)
    entries.push_back({"3550308", std::to_string(10000000 + i), "RUA " + std::to_string(i), "SP", "SAO PAULO", "B"});
  cep.setRaw({200, "text/xml", doubles::CepServiceDouble::soapAnswer("ConsultaEndereco", entries, true), {}});
  auto servico = GetIKTVCep(false, cep.baseUrl() + doubles::CepServiceDouble::kPath);
  CepStructArray r = servico->ConsultaEndereco("h", "RUA", "", "", "SP", 16000, "i");
  // Stops here on a wrong size, since the next lines index the last entry. Finding its street
  // there shows that the references were resolved in order.
  ASSERT_EQ(r.size(), 16000u);
  EXPECT_EQ(r[15999].endereco, "RUA 15999");
  EXPECT_EQ(r[0].cep, "10000000");
}

}  // namespace
