/*
 * Exercises the tax-registry client from the HTTP request to the filled record, against a service
 * double and the test database. A query looks in the cache table first, asks the service if no
 * usable row is found, and turns the answer into a result code and the fields of XMLCadastro.
 * Codes 0 and 1 stand for an enabled and a not enabled registration, and -1 for a failure whose
 * reason is kept in the record. Further tests cover the choice among several registrations, the
 * interactive dialog with its postal-code address, and the text helpers used on answers.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include "LookupFixture.h"
#include "TestDb.h"
#include "lookup/U_CEP.h"
#include "lookup/U_SEFAZ.h"
#include "platform/db/Query.h"
#include "platform/ui/testing/ScriptedPrompts.h"

using namespace varno;
using namespace varno::lookup;
using doubles::Cadastro;
using doubles::EdocServiceDouble;
using lookuptest::LookupDb;

namespace {

// A complete, enabled registration that serves as the starting point. Tests copy it and change
// just the fields they are about, so a changed value here reaches many expectations.
Cadastro ativo() {
  Cadastro c;
  c.cSit = "1";
  c.xNome = "CARNES & CIA LTDA";
  c.xFant = "CARNES &amp; CIA";  // already a reference: escaped again by the double, decoded once here
  c.CNPJ = "00111222000133";
  c.IE = "123456789";
  c.UF = "SP";
  c.xRegApur = "NORMAL";
  c.CNAE = "4634601";
  c.xLgr = "RUA DAS FLORES";
  c.xCpl = "GALPAO 2";
  c.nro = "100";
  c.xBairro = "CENTRO";
  c.cMun = "3550308";
  c.xMun = "SAO PAULO";
  c.CEP = "01310100";
  return c;
}

// Each test gets a new form with a one-second read limit. An answer is registered for a CNPJ and
// state together, and tests that query twice often switch to another CNPJ because the first answer
// is cached by then.
class Sefaz : public LookupDb {
 protected:
  void SetUp() override {
    LookupDb::SetUp();
    form = std::make_unique<TF_SEFAZ>();
    form->readTimeoutMs = 1000;
  }
  // Status 111 is the default for a single registration; the tests with a list of several pass
  // 112. The reason text contains a two-byte letter, which matters where the length of an answer
  // is measured.
  std::string answer(const std::vector<Cadastro>& cads, const std::string& cStat = "111") {
    return EdocServiceDouble::registryAnswer(cStat, "Consulta cadastro com uma ocorrência", "SP", cads);
  }
  long long cacheRows(const std::string& cnpj) {
    return count("SELECT COUNT(*) FROM VARNO.CACHE_CADASTRO WHERE CNPJ = '" + cnpj + "'");
  }
  std::unique_ptr<TF_SEFAZ> form;
};

TEST_F(Sefaz, EnabledRegistrationFillsTheRecordAndIsCached) {
  edoc.setAnswer("00111222000133", "SP", answer({ativo()}));
  EXPECT_EQ(form->ConsultaCNPJ(999, "00111222000133", "SP"), 0);  // the company argument is not used
  const TXMLCadastro& x = form->XMLCadastro;
  EXPECT_EQ(x.SituacaoRetorno, "111");
  EXPECT_EQ(x.MotivoRetorno, "Consulta cadastro com uma ocorrência");
  EXPECT_EQ(x.SituacaoCadastro, "1");
  EXPECT_EQ(x.Nome, "CARNES & CIA LTDA");
  EXPECT_EQ(x.Fantasia, "CARNES &amp; CIA");
  // Street and complement are joined with a comma, while the number stays in its own field.
  EXPECT_EQ(x.Endereco, "RUA DAS FLORES, GALPAO 2");
  EXPECT_EQ(x.Numero, "100");
  EXPECT_EQ(x.Bairro, "CENTRO");
  EXPECT_EQ(x.Cidade, "SAO PAULO");
  // The service sends 01310100 and the record shows it with the hyphen after the fifth digit.
  EXPECT_EQ(x.CEP, "01310-100");
  EXPECT_EQ(x.UF, "SP");
  EXPECT_EQ(x.IE, "123456789");
  EXPECT_EQ(x.RegimeApuracao, "NORMAL");
  EXPECT_EQ(x.CNAE, "4634601");
  EXPECT_TRUE(x.XML.contains("<retConsCad"));
  EXPECT_EQ(form->component<QLabel>("L_cep")->text(), "01310-100");

  ASSERT_EQ(edoc.requestCount(), 1u);
  auto req = edoc.requests()[0];
  EXPECT_EQ(req.path, EdocServiceDouble::kPath);
  EXPECT_EQ(req.queryValue("grupo"), "GRUPO 1");
  // Two different numbers travel in the request: cnpj is the company that asks, and CNPJConsCad is
  // the customer being looked up.
  EXPECT_EQ(req.queryValue("cnpj"), lookuptest::kEmpresaCgc);
  EXPECT_EQ(req.queryValue("CNPJConsCad"), "00111222000133");
  EXPECT_EQ(req.queryValue("UF"), "SP");
  EXPECT_EQ(req.header("encode"), "true");
  EXPECT_EQ(req.header("cnpj"), lookuptest::kEmpresaCgc);
  EXPECT_EQ(req.header("grupo"), "GRUPO 1");
  EXPECT_EQ(req.header("Accept"), "text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8");
  EXPECT_EQ(req.basicAuth().first, lookuptest::kEdocUser);
  EXPECT_EQ(req.basicAuth().second, lookuptest::kEdocPassword);
  EXPECT_EQ(cacheRows("00111222000133"), 1);

  // The same CNPJ and state again within the day: from the cache, no request.
  EXPECT_EQ(form->ConsultaCNPJ(901, "00111222000133", "SP"), 0);
  EXPECT_EQ(edoc.requestCount(), 1u);
  EXPECT_EQ(form->XMLCadastro.Nome, "CARNES & CIA LTDA");
  // Another state is another entry.
  EXPECT_EQ(form->ConsultaCNPJ(901, "00111222000133", "RJ"), -1);
  // The answer cached for SP must not serve a query for RJ. The double has nothing registered for
  // RJ, so the query fails, but the second request shows that the service was asked.
  EXPECT_EQ(edoc.requestCount(), 2u);
}

// A registration that exists but is not enabled is a valid result with its own code, distinct from
// the -1 of a failed query.
TEST_F(Sefaz, RegistrationNotEnabledGivesOne) {
  Cadastro c = ativo();
  c.cSit = "0";
  edoc.setAnswer("00111222000133", "SP", answer({c}));
  EXPECT_EQ(form->ConsultaCNPJ(901, "00111222000133", "SP"), 1);
  EXPECT_EQ(form->XMLCadastro.SituacaoCadastro, "0");
}

// The cached text says enabled and the service now says not enabled, so the return value reveals
// the source: 0 comes from the cache and 1 from a new request. The limit lies between 23 and 25
// hours. A cached row without a status is passed over even at one hour old.
TEST_F(Sefaz, CacheAgeDecidesBetweenCachedAndAskedAgain) {
  std::string cached = answer({ativo()});
  struct Case {
    const char* name;
    // Pasted into the SQL as an expression. The decimal point keeps the division from being done
    // in integers: 23.0/24 is about 0.96 of a day, whereas 23/24 would give 0.
    std::string age;  // days
    std::string xml;
    bool asked;
  } cases[] = {
      {"23 hours old: used", "23.0/24", cached, false},
      {"25 hours old: asked again and replaced", "25.0/24", cached, true},
      {"no status: ignored", "1.0/24", "<retConsCad><cStat></cStat></retConsCad>", true},
  };
  Cadastro inativo = ativo();
  inativo.cSit = "0";
  edoc.setAnswer("00111222000133", "SP", answer({inativo}));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::superExec("DELETE FROM varno.cache_cadastro; INSERT INTO varno.cache_cadastro (cnpj, uf, xml, data) VALUES "
                    "('00111222000133', 'SP', '" +
                    c.xml + "', public.sysdate() - " + c.age + ")");
    edoc.clearRequests();
    int r = form->ConsultaCNPJ(901, "00111222000133", "SP");
    EXPECT_EQ(edoc.requestCount(), c.asked ? 1u : 0u);
    EXPECT_EQ(r, c.asked ? 1 : 0);
    // One row in all three cases: a renewed answer takes the place of the old row instead of
    // standing beside it.
    EXPECT_EQ(cacheRows("00111222000133"), 1);
    // 1.0/24, not 1/24: on PostgreSQL 1/24 is integer 0, which would demand the row be written
    // in the same whole second as this count and fail whenever a second boundary falls between.
    if (c.asked) {
      EXPECT_EQ(count("SELECT COUNT(*) FROM VARNO.CACHE_CADASTRO WHERE XML LIKE '%<cSit>0</cSit>%' "
                      "AND DATA >= SYSDATE - 1.0/24"),
                1);
    }
  }
}

// Follows one cache table through three kinds of answer: too long, exactly at the limit, and
// without a status. The two seeded rows, 3 and 1.5 days old, show at which point old rows are
// purged and which of them go.
TEST_F(Sefaz, OnlyShortAnswersWithAStatusAreCachedAndEachWritePurgesOldRows) {
  test::superExec(
      "INSERT INTO varno.cache_cadastro (cnpj, uf, xml, data) VALUES "
      "('OLD3', 'SP', '<cStat>111</cStat>', public.sysdate() - 3),"
      "('OLD1', 'SP', '<cStat>111</cStat>', public.sysdate() - 1.5)");
  // Longer than 4000 characters: answered but not cached (nor purging).
  Cadastro longo = ativo();
  // The name alone exceeds 4000 characters, so the length of the surrounding XML does not matter.
  longo.xNome = std::string(4100, 'N');
  edoc.setAnswer("LONGO", "SP", answer({longo}));
  EXPECT_EQ(form->ConsultaCNPJ(901, "LONGO", "SP"), 0);
  EXPECT_EQ(cacheRows("LONGO"), 0);
  EXPECT_EQ(cacheRows("OLD3"), 1);
  // Exactly 4000 characters (a multi-byte letter counts once) is cached.
  std::string base = answer({ativo()});
  // Measured in characters, not bytes, because the base text already contains a letter that takes
  // two bytes in UTF-8.
  int chars = static_cast<int>(QString::fromStdString(base).size());
  // The comment adds eight characters around the filler: four for its opening, one for the cedilla
  // and three for its end. With a base of 1000 characters the filler would be 2992, and 1000 +
  // 2992 + 8 makes 4000. The byte length is greater, so a limit counted in bytes would refuse this
  // answer.
  std::string padded = base + "<!--" + std::string(static_cast<size_t>(4000 - chars - 8), 'x') + "ç-->";
  ASSERT_EQ(QString::fromStdString(padded).size(), 4000);
  edoc.setAnswer("EXATO", "SP", padded);
  EXPECT_EQ(form->ConsultaCNPJ(901, "EXATO", "SP"), 0);
  EXPECT_EQ(cacheRows("EXATO"), 1);
  // The write purged the row older than two days and kept the younger one.
  EXPECT_EQ(cacheRows("OLD3"), 0);
  EXPECT_EQ(cacheRows("OLD1"), 1);
  // No status: not cached, asked every time.
  edoc.setAnswer("SEMSTATUS", "SP", "<retConsCad><xMotivo>sem status</xMotivo></retConsCad>");
  EXPECT_EQ(form->ConsultaCNPJ(901, "SEMSTATUS", "SP"), -1);
  EXPECT_EQ(form->ConsultaCNPJ(901, "SEMSTATUS", "SP"), -1);
  EXPECT_EQ(cacheRows("SEMSTATUS"), 0);
  // One request for LONGO, one for EXATO and two for SEMSTATUS, whose second query finds nothing
  // in the cache.
  EXPECT_EQ(edoc.requestCount(), 4u);
}

// Runs one form through network, HTTP, credential and configuration failures. Each must end the
// same way for the caller: code -1, empty status fields, a reason to show, and no cache row that
// would repeat the failure later.
TEST_F(Sefaz, EveryFailureEndsAsMinusOneWithTheReasonAndNothingCached) {
  struct Case {
    const char* name;
    std::function<void()> setup;
    bool reasonExpected;
  } cases[] = {
      {"time-out", [&] { edoc.setFailure(doubles::Failure::Timeout); }, true},
      {"http 500", [&] { edoc.setFailure(doubles::Failure::Http500); }, true},
      {"malformed", [&] { edoc.setFailure(doubles::Failure::Malformed); }, true},
      {"wrong credentials", [&] { edoc.setCredentials("edoc", "other"); }, true},
      {"refused", [&] { setEdocHost("127.0.0.1", 1); }, true},
      {"https host is kept (and the plain double cannot answer it)",
       [&] { setEdocHost("https://127.0.0.1", edoc.port()); }, true},
      {"no settings for the current company",
       [&] { db::exec("BEGIN VARNO.PKG_VARNO.SET_EMPRESA(:e); END;", {{"e", 902.0}}); }, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.setup();
    EXPECT_EQ(form->ConsultaCNPJ(901, "00111222000133", "SP"), -1);
    EXPECT_EQ(form->XMLCadastro.SituacaoRetorno, "");
    EXPECT_EQ(form->XMLCadastro.SituacaoCadastro, "");
    if (c.reasonExpected) { EXPECT_NE(form->XMLCadastro.MotivoRetorno, ""); }
    // The reason is a text meant for display, so the service password must not appear in it,
    // whatever went wrong.
    EXPECT_FALSE(form->XMLCadastro.MotivoRetorno.contains(lookuptest::kEdocPassword));
    EXPECT_EQ(cacheRows("00111222000133"), 0);
    // Each case changes a different setting of the double, the host or the session, so all of them
    // are put back after every pass. Without this a later case could fail for an earlier case's
    // cause.
    edoc.setFailure(doubles::Failure::None);
    edoc.setCredentials(lookuptest::kEdocUser, lookuptest::kEdocPassword);
    setEdocHost("127.0.0.1", edoc.port());
    db::exec("BEGIN VARNO.PKG_VARNO.SET_EMPRESA(:e); END;", {{"e", 901.0}});
  }
  // Reads what the final pass left in the form, so it holds as long as the company without
  // settings stays the last case.
  EXPECT_EQ(form->XMLCadastro.MotivoRetorno, "Parametros NFE não configurado para a empresa");
}

// An answer that is no registry answer is a failure that names what came, instead of a blank
// reason (and a registry answer cut short is never read as a registration).
TEST_F(Sefaz, AnUnusableAnswerNamesItsCause) {
  // The braces fill the fields by position: cSit, xNome, xFant, CNPJ, IE, UF. The complete answer
  // is used twice, cut short as a failure and whole at the end as a success.
  const std::string completa = doubles::EdocServiceDouble::registryAnswer(
      "111", "Consulta cadastro com uma ocorrencia", "SP", {{"1", "ACME LTDA", "", "00111222000133", "123", "SP"}});
  // The reason is compared as a prefix, which lets the parser's own detail follow the open bracket
  // in the malformed cases. The cut answer ends ten characters from the start of <xNome>, that is
  // after the tag and "ACM". The status is already present by then, yet the answer must not count
  // as a registration.
  struct Case {
    const char* name;
    doubles::RawAnswer answer;
    const char* reason;
  } cases[] = {
      {"redirect", {302, "text/html", "", {{"Location", "http://127.0.0.1:1/login"}}},
       "Resposta HTTP 302 do eDoc (redirecionamento para http://127.0.0.1:1/login, não seguido)"},
      {"no content", {204, "text/plain", "", {}}, "Resposta HTTP 204 do eDoc"},
      {"HTML log-in page", {200, "text/html", "<!DOCTYPE html><html><body><form>Login</form></body></html>", {}},
       "Resposta do eDoc é uma página HTML, não o XML do cadastro"},
      {"cut short after the status", {200, "text/xml", completa.substr(0, completa.find("<xNome>") + 10), {}},
       "Resposta do eDoc malformada ou incompleta ("},
      {"not XML", {200, "text/plain", "ok", {}}, "Resposta do eDoc malformada ou incompleta ("},
      {"XML without a status", {200, "text/xml", "<retConsCad><infCons><xMotivo>x</xMotivo></infCons></retConsCad>", {}},
       "Resposta do eDoc sem o status da consulta (cStat)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A raw answer is sent as it stands, with its own HTTP status, type and headers, so the cases
    // can leave the registry format altogether.
    edoc.setRaw(c.answer);
    EXPECT_EQ(form->ConsultaCNPJ(901, "00111222000133", "SP"), -1);
    EXPECT_EQ(form->XMLCadastro.SituacaoRetorno, "");
    EXPECT_TRUE(form->XMLCadastro.MotivoRetorno.startsWith(QString::fromUtf8(c.reason)))
        << form->XMLCadastro.MotivoRetorno.toStdString();
    EXPECT_EQ(cacheRows("00111222000133"), 0);
  }
  edoc.setFailure(doubles::Failure::None);
  edoc.setAnswer("00111222000133", "SP", completa);
  // The same form then reads the whole answer normally, so the earlier failures leave nothing
  // behind that blocks a query.
  EXPECT_EQ(form->ConsultaCNPJ(901, "00111222000133", "SP"), 0);
}

// The service reports its own errors as plain text between bars. Both exception markers, the bars
// and the semicolons are taken out, including the semicolon inside the message, and what remains
// is the reason.
TEST_F(Sefaz, ManagerExceptionIsCleanedOfItsMarkers) {
  edoc.setAnswer("00111222000133", "SP", "EspdManNFeException|Certificado vencido; tente depois|exception;");
  EXPECT_EQ(form->ConsultaCNPJ(901, "00111222000133", "SP"), -1);
  EXPECT_EQ(form->XMLCadastro.MotivoRetorno, "Certificado vencido tente depois");
  EXPECT_EQ(form->XMLCadastro.SituacaoRetorno, "");
}

// The value contains characters with a meaning in a URL. Sent without encoding, "&UF=RJ" would add
// a second state and "#x" would cut the query off. The single UF with its blank intact shows that
// both values were encoded.
TEST_F(Sefaz, OddCnpjAndStateReachTheServiceUnchanged) {
  const std::string cnpj = "00.111/0001&UF=RJ#x", uf = "S P";
  form->ConsultaCNPJ(901, QString::fromStdString(cnpj), QString::fromStdString(uf));
  ASSERT_EQ(edoc.requestCount(), 1u);
  auto req = edoc.requests()[0];
  EXPECT_EQ(req.queryValue("CNPJConsCad"), cnpj);
  EXPECT_EQ(req.queryValue("UF"), uf);
  EXPECT_EQ(req.queryCount("UF"), 1);
}

TEST_F(Sefaz, SeveralRegistrationsPickTheEnabledOrTheCustomersOwn) {
  test::superExec(
      "INSERT INTO varno_fin.cliente (codigo_cliente, razao_social, cgc, inscricao_estadual, uf) VALUES "
      "(8101, 'Cliente Multi', '00.111.222/0001-33', '222.222.222', 'SP') ON CONFLICT DO NOTHING");
  // Three registrations under one CNPJ, told apart by their state registration number. The
  // customer's number is stored as 222.222.222, so matching it to the second block needs the
  // punctuation ignored.
  Cadastro a = ativo(), b = ativo(), c = ativo();
  a.cSit = "0";
  a.IE = "111111111";
  b.cSit = "0";
  b.IE = "222222222";
  b.xNome = "SEGUNDA";
  b.ender = false;  // address of the first block stays
  c.cSit = "1";
  c.IE = "333333333";
  edoc.setAnswer("00111222000133", "SP", answer({a, b, c}, "112"));
  // The customer's own registration is chosen although it is not enabled and an enabled one
  // follows it in the list, hence the 1.
  EXPECT_EQ(form->ConsultaCNPJ(901, "00111222000133", "SP"), 1);
  EXPECT_EQ(form->XMLCadastro.IE, "222222222");
  EXPECT_EQ(form->XMLCadastro.Nome, "SEGUNDA");
  EXPECT_EQ(form->XMLCadastro.Endereco, "RUA DAS FLORES, GALPAO 2");

  edoc.setAnswer("00111222000144", "SP", answer({c, a}, "112"));
  // No customer is added for this CNPJ, so there is no stored number to match, and the enabled
  // registration is taken.
  EXPECT_EQ(form->ConsultaCNPJ(901, "00111222000144", "SP"), 0);
  EXPECT_EQ(form->XMLCadastro.IE, "333333333");

  edoc.setAnswer("00111222000155", "SP", answer({}, "112"));
  int r = form->ConsultaCNPJ(901, "00111222000155", "SP");
  // An announced list without entries must not be read as either kind of registration. The exact
  // code is left open here.
  EXPECT_NE(r, 0);
  EXPECT_NE(r, 1);
}

// Both seeded cities share the code 3509502 and differ in state, so a search by code alone could
// return the wrong one. The answer says SP, which selects CAMPINAS.
TEST_F(Sefaz, CityGivenOnlyByItsCodeIsLookedUpInTheAnswersState) {
  test::superExec(
      "INSERT INTO varno_fin.cidade (id_cidade, codigo, descricao, uf, codigo_municipio_ibge) VALUES "
      "(8201, 8201, 'CAMPINAS', 'SP', 3509502), (8202, 8202, 'CAMPINAS DO SUL', 'RS', 3509502) "
      "ON CONFLICT DO NOTHING");
  Cadastro c = ativo();
  c.xMun = "";
  c.cMun = "3509502";
  edoc.setAnswer("00111222000133", "SP", answer({c}));
  EXPECT_EQ(form->ConsultaCNPJ(901, "00111222000133", "SP"), 0);
  EXPECT_EQ(form->XMLCadastro.Cidade, "CAMPINAS");
  c.cMun = "9999999";
  // Another CNPJ is needed because the first answer is cached by now and would be returned with
  // the known city. An unknown code leaves the city empty without turning the query into a
  // failure.
  edoc.setAnswer("00111222000144", "SP", answer({c}));
  EXPECT_EQ(form->ConsultaCNPJ(901, "00111222000144", "SP"), 0);
  EXPECT_EQ(form->XMLCadastro.Cidade, "");
}

// Plays a whole session: choose the state, query, compare both addresses and confirm the postal
// one. The driver runs inside the modal loop, so its checks see the dialog between the steps,
// while those after the call see the record handed back.
TEST_F(Sefaz, InteractiveQueryLetsTheUserTakeThePostalCodeAddress) {
  cep.add({"3550308", "01310100", "AVENIDA PAULISTA", "SP", "SAO PAULO", "BELA VISTA"});
  edoc.setAnswer("00111222000133", "SP", answer({ativo()}));
  form->F_CEP()->readTimeoutMs = 1000;
  uitest::ScriptedPrompts prompts;
  uitest::ScriptedModalRunner runner;
  runner.once("F_SEFAZ", [](ui::Form& f) {
    EXPECT_EQ(f.componentRef<QLineEdit>("edDocumento").text(), "00111222000133");
    EXPECT_EQ(f.componentRef<QLabel>("LTipoDocumento").text(), "CNPJ");
    // The address panel stays hidden until a query has succeeded; the same check is reversed right
    // after the click.
    EXPECT_FALSE(f.componentRef<QWidget>("Panel1").isVisible());
    f.componentRef<QComboBox>("cmbUF").setCurrentText("SP");
    uitest::click(f, "cxButton1");
    EXPECT_TRUE(f.componentRef<QWidget>("Panel1").isVisible());
    EXPECT_EQ(f.componentRef<QRadioButton>("R_endereco1").text(),
              "RUA DAS FLORES, GALPAO 2 100 CENTRO SAO PAULO-SP");
    EXPECT_EQ(f.componentRef<QRadioButton>("R_endereco2").text(), "AVENIDA PAULISTA BELA VISTA SAO PAULO-SP");
    f.componentRef<QRadioButton>("R_endereco2").setChecked(true);
    uitest::click(f, "b_confirmar");
  });
  EXPECT_EQ(form->ConsultaNovoCNPJ(901, "00111222000133"), 0);
  runner.verify();
  EXPECT_EQ(form->XMLCadastro.Endereco, "AVENIDA PAULISTA");
  EXPECT_EQ(form->XMLCadastro.Bairro, "BELA VISTA");
  // The postal-code entry has no house number. The registry's 100 is cleared and not kept beside a
  // different street, while fields unrelated to the address, such as the name, remain.
  EXPECT_EQ(form->XMLCadastro.Numero, "");
  EXPECT_EQ(form->XMLCadastro.Nome, "CARNES & CIA LTDA");
}

TEST_F(Sefaz, InteractiveQueryWithUnknownPostalCodeOrFailure) {
  Cadastro c = ativo();
  // No postal code is registered with the double in this test, so the registry query succeeds and
  // the address lookup after it finds nothing.
  c.CEP = "99999999";
  edoc.setAnswer("00111222000133", "SP", answer({c}));
  form->F_CEP()->readTimeoutMs = 1000;
  uitest::ScriptedPrompts prompts;  // an unexpected question fails instead of waiting
  {
    uitest::ScriptedModalRunner runner;
    runner.once("F_SEFAZ", [](ui::Form& f) {
      f.componentRef<QComboBox>("cmbUF").setCurrentText("SP");
      uitest::click(f, "cxButton1");
      EXPECT_EQ(f.componentRef<QLabel>("LProgresso").text(), QString("CEP não encontrado!"));
      EXPECT_EQ(f.componentRef<QRadioButton>("R_endereco2").text(), QString("CEP não encontrado!"));
      EXPECT_FALSE(f.componentRef<QRadioButton>("R_endereco2").isEnabled());
      uitest::click(f, "b_confirmar");
    });
    // The result 3 sets this apart from the 0 of a session in which the postal code was found. The
    // registry's address is kept, as the second choice is disabled.
    EXPECT_EQ(form->ConsultaNovoCNPJ(901, "00111222000133"), 3);
    EXPECT_EQ(form->XMLCadastro.Endereco, "RUA DAS FLORES, GALPAO 2");
  }
  edoc.setFailure(doubles::Failure::Http500);
  // The answers are used in order: yes after the first failed query keeps the dialog open, and no
  // after the second closes it, so the call returns -1.
  prompts.expect("Deseja efetuar nova consulta?", ui::mrYes).expect("Deseja efetuar nova consulta?", ui::mrNo);
  uitest::ScriptedModalRunner runner;
  runner.once("F_SEFAZ", [](ui::Form& f) {
    uitest::click(f, "cxButton1");
    EXPECT_TRUE(f.isVisible());
    uitest::click(f, "cxButton1");
  });
  EXPECT_EQ(form->ConsultaNovoCNPJ(901, "00111222000199"), -1);  // not in the cache
  prompts.verify();
}

// The tag reader returns the first match, needs the closing tag and does not accept attributes.
// References are decoded in one pass: decimal 231 gives ç and hexadecimal E3 gives ã. An unknown
// name or a lone ampersand stays as it is.
TEST(SefazText, GetValueTagAndEntities) {
  EXPECT_EQ(TF_SEFAZ::GetValueTag("cStat", "<a><cStat>111</cStat><cStat>2</cStat></a>"), "111");
  EXPECT_EQ(TF_SEFAZ::GetValueTag("cStat", "<cStat x='1'>111</cStat>"), "");
  EXPECT_EQ(TF_SEFAZ::GetValueTag("cStat", "<cStat>111"), "");
  EXPECT_EQ(DecodificaEntidades("A &amp; B &lt;C&gt; &#231;&#xE3;o &quot;x&quot; &bogus; &"),
            "A & B <C> ção \"x\" &bogus; &");
  // The text may stand anywhere inside the other, but upper and lower case must agree.
  EXPECT_TRUE(TF_SEFAZ::FindString("EXCEPTION", "xEXCEPTIONy"));
  EXPECT_FALSE(TF_SEFAZ::FindString("EXCEPTION", "exception"));
}

}  // namespace
