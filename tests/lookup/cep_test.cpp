/*
 * Runs TF_CEP against the postal-code double and a real database. Consulta looks up one code,
 * fills Dados and stores city and code; Pesquisa opens the form to search by address and ends with
 * the lookup of the chosen row. The tests tell the outcomes apart by the result: 0 for found, -1
 * for malformed or unknown, 9 for a service failure and -2 for cancelled.
 */
#include <gtest/gtest.h>

#include <QLineEdit>

#include "LookupFixture.h"
#include "TestDb.h"
#include "lookup/U_CEP.h"
#include "platform/db/Query.h"
#include "platform/net/Md5.h"
#include "platform/ui/testing/ScriptedPrompts.h"

using namespace varno;
using namespace varno::lookup;
using lookuptest::LookupDb;

namespace {

class Cep : public LookupDb {
 protected:
  // The base SetUp comes first because it starts the double and writes its address into the
  // settings. Two entries share one code, so that a lookup has to choose and a search has to list
  // both.
  void SetUp() override {
    LookupDb::SetUp();
    cep.add({"3550308", "01310100", "AVENIDA PAULISTA", "SP", "SAO PAULO", "BELA VISTA"});
    cep.add({"3550308", "01310100", "AVENIDA PAULISTA - PAR", "SP", "SAO PAULO", "BELA VISTA"});
    cep.add({"3550308", "01001000", "PRACA DA SE", "SP", "SAO PAULO", "SE"});
    cep.add({"4314902", "90010000", "RUA DOS ANDRADAS", "RS", "PORTO ALEGRE", "CENTRO HISTORICO"});
    form = std::make_unique<TF_CEP>();
    // Keeps the Timeout case of ServiceFailuresGiveNine down to about a second.
    form->readTimeoutMs = 1000;
  }
  std::unique_ptr<TF_CEP> form;
};

TEST_F(Cep, FoundCodeFillsDadosAndStoresCityAndCodeOnce) {
  // The token the service expects, built here from the same parts.
  std::string banco = QString::fromStdString(test::databaseName()).toUpper().toStdString();
  // The database name goes in as upper case and the company's CGC as digits only:
  // 11.222.333/0001-81 becomes 11222333000181.
  cep.setExpectedToken(net::md5Hex("12" + banco + "11222333000181" + "3" + "4567890"));
  // The fixture does not empty this table, so the test measures the increase and not the total.
  long long cidades = count("SELECT COUNT(*) FROM VARNO_FIN.CIDADE");

  ASSERT_EQ(form->Consulta("01310-100"), 0);
  EXPECT_EQ(form->Dados.CEP, "01310-100");
  EXPECT_EQ(form->Dados.Endereco, "AVENIDA PAULISTA");  // the first of several entries
  EXPECT_EQ(form->Dados.Municipio, "SAO PAULO");
  EXPECT_EQ(form->Dados.UF, "SP");
  EXPECT_EQ(form->Dados.Bairro, "BELA VISTA");
  EXPECT_EQ(form->Dados.CodigoMunicipio, "3550308");
  double idCidade = form->Dados.IDCidade;
  EXPECT_GT(idCidade, 0);
  EXPECT_EQ(count("SELECT COUNT(*) FROM VARNO_FIN.CIDADE"), cidades + 1);
  EXPECT_EQ(count("SELECT CODIGO_MUNICIPIO_IBGE FROM VARNO_FIN.CIDADE WHERE DESCRICAO = 'SAO PAULO' AND UF = 'SP'"),
            3550308);
  EXPECT_EQ(value("SELECT LOGRADOURO FROM VARNO_FIN.CEP WHERE CEP = '01310-100'").asString(), "AVENIDA PAULISTA");

  auto calls = cep.calls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].soapAction, "\"urn:U_KTV-IKTVCep#ConsultaCep\"");
  // The hyphen is removed for the service, while Dados and the stored row keep it.
  EXPECT_EQ(calls[0].params["cep"], "01310100");
  EXPECT_EQ(calls[0].params["pInfo"].rfind("SR:", 0), 0u);
  EXPECT_NE(calls[0].params["pInfo"].find(" DB:" + test::databaseName() + " "), std::string::npos);
  EXPECT_NE(calls[0].params["pInfo"].find(" UC:ADMIN"), std::string::npos);

  // Same city again: reused. Same code again: not stored twice.
  ASSERT_EQ(form->Consulta("01001-000"), 0);
  EXPECT_EQ(form->Dados.IDCidade, idCidade);
  ASSERT_EQ(form->Consulta("01310-100"), 0);
  EXPECT_EQ(count("SELECT COUNT(*) FROM VARNO_FIN.CIDADE"), cidades + 1);
  EXPECT_EQ(count("SELECT COUNT(*) FROM VARNO_FIN.CEP WHERE CEP = '01310-100'"), 1);
}

TEST_F(Cep, MalformedCodesNeverReachTheService) {
  // The accepted form is five digits, a hyphen and three digits. Each of these breaks it in
  // another way, for example 013101-00 with six digits before the hyphen.
  for (const char* c : {"01310100", "0131-0100", "", "01310-1000", "013101-00"}) {
    SCOPED_TRACE(c);
    EXPECT_EQ(form->Consulta(c), -1);
  }
  // Counted before the unknown code is tried, because that one is well formed and may be sent.
  EXPECT_EQ(cep.requestCount(), 0u);
  EXPECT_EQ(form->Consulta("99999-999"), -1);  // well formed, unknown
  EXPECT_EQ(form->Dados.CEP, "");
}

TEST_F(Cep, ServiceFailuresGiveNine) {
  for (auto f : {doubles::Failure::Fault, doubles::Failure::Http500, doubles::Failure::Malformed,
                 doubles::Failure::Timeout}) {
    cep.setFailure(f);
    EXPECT_EQ(form->Consulta("01310-100"), 9) << static_cast<int>(f);
  }
  cep.setFailure(doubles::Failure::None);
  cep.setExpectedToken("not this one");
  EXPECT_EQ(form->Consulta("01310-100"), 9);
  // The token check is switched off again, so that the missing host is the only cause left for the
  // last 9.
  cep.setExpectedToken(std::nullopt);
  test::superExec("UPDATE varno.config_varno SET ws_cep_host = NULL");
  EXPECT_EQ(form->Consulta("01310-100"), 9);
}

TEST_F(Cep, SearchByAddressListsEveryEntryAndOkLooksUpTheChosenOne) {
  uitest::ScriptedModalRunner runner;
  runner.once("F_CEP", [](ui::Form& f) {
    f.componentRef<QLineEdit>("edtEnd").setText("paulista");
    f.componentRef<QLineEdit>("edtUf").setText("SP");
    uitest::click(f, "B_Localiza");
    auto& t = static_cast<TF_CEP&>(f);
    // Of the four entries in the double two contain the typed word, and both have the same code.
    EXPECT_EQ(t.CDS.recordCount(), 2);
    EXPECT_EQ(t.CDS.fieldByName("Cep").asString(), "01310-100");
    EXPECT_EQ(t.CDS.fieldByName("Municipio").asString(), "SAO PAULO");
    uitest::click(f, "B_OK");
  });
  EXPECT_EQ(form->Pesquisa(), 0);
  EXPECT_EQ(form->Dados.CEP, "01310-100");
  auto calls = cep.calls();
  ASSERT_GE(calls.size(), 1u);
  EXPECT_EQ(calls[0].operation, "ConsultaEndereco");
  // The form was given "paulista" in lower case, so the upper case comes from the search itself.
  EXPECT_EQ(calls[0].params["endereco"], "PAULISTA");
  EXPECT_EQ(calls[0].params["limit"], "30");

  runner.once("F_CEP", [](ui::Form& f) { uitest::click(f, "B_Cancela"); });
  EXPECT_EQ(form->Pesquisa(), -2);
  runner.verify();
}

}  // namespace
