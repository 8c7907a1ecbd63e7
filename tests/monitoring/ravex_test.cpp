/*
 * Checks the SOAP traffic of the Ravex monitoring from two sides: the envelope text that
 * GerarEnvelopeSOAP builds as a copy, and the request that a client posts to a local service
 * double, which records the call and gives back a set answer or failure. Several tests start from
 * the trip built by viagemExemplo and parse the XML again with pugixml, so they compare elements
 * and not raw text. Service timeouts and the namespace are process-wide, which is why the fixture
 * sets them anew before its tests. Decimal formatting and the coloured progress log are checked on
 * their own, without a service.
 */
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextEdit>
#include <clocale>
#include <locale>

#include "doubles/RavexServiceDouble.h"
#include "monitoring/ProgressLogTextEdit.h"
#include "monitoring/Ravex.h"
#include "platform/net/Soap.h"

using namespace varno;
using namespace varno::monitoring;

namespace {

// Text and comment nodes are skipped, so what comes back is the direct child elements in document
// order; comparing the whole vector checks order, gaps and repeats in one go.
std::vector<std::string> childNames(pugi::xml_node n) {
  std::vector<std::string> out;
  for (auto c : n.children())
    if (c.type() == pugi::node_element) out.push_back(c.name());
  return out;
}

// Destino, EstimativaFim, IdCliente and Cubagem, among others, are left unset here, and the tests
// below rely on that to show how the copy and the wire form treat missing values.
std::unique_ptr<WireObject> viagemExemplo() {
  auto v = NovaViagem();
  v->setText("Identificador", "1001");
  v->setDecimal("Peso", 12345.678);
  v->setDecimal("Valor", 1700.6);
  v->setDateTime("EstimativaInicio", db::DateTime::fromParts(2026, 12, 17, 8, 30, 0));
  auto& e = v->add("Entregas");
  e.setInt("Sequencia", 2);
  e.setText("Codigo", "A&B <1>");
  e.setDecimal("Latitude", -23.5505);
  auto& nf = e.add("NotasFiscais");
  nf.setText("Numero", "1234");
  auto& it = nf.add("Itens");
  it.setDecimal("Quantidade", 10.125);
  return v;
}

class Ravex : public ::testing::Test {
 protected:
  void SetUp() override {
    double_.start();
    setServiceTimeouts({std::chrono::milliseconds(2000), std::chrono::milliseconds(700)});
    setRavexNamespace(kNamespace);
  }
  static constexpr const char* kNamespace = "http://monitoramento.example/sivirafull/Service.asmx";
  void TearDown() override { double_.stop(); }
  doubles::RavexServiceDouble double_;
};

}  // namespace

// Grouping is not overridden and stays off by default, so the dot separator has no effect on
// output: 12345.678 at three decimals would print as 12345,678.
struct CommaPunct : std::numpunct<char> {
  char do_decimal_point() const override { return ','; }
  char do_thousands_sep() const override { return '.'; }
};

TEST(RavexCopy, RequestCopyKeepsTypeOrderDotDecimalsAndNoPassword) {
  // Comma locales in the C and C++ libraries (Qt's default is pinned to pt_BR by the test
  // main) must not leak into the numbers.
  std::setlocale(LC_ALL, "pt_BR.UTF-8");
  // A locale built from a facet has no name, so making it global leaves the C library's setting
  // alone; that is why setlocale is called separately. The locale owns the facet and deletes it.
  std::locale previous = std::locale::global(std::locale(std::locale::classic(), new CommaPunct));
  auto v = viagemExemplo();
  std::string xml = GerarEnvelopeSOAP(*v, "usuario", "http://ws.example/sivirafull/Service.asmx", false,
                                      TServico::ImportarViagem);
  // Both locales go back before the first ASSERT, which could leave the test early and pass the
  // comma on to later ones.
  std::setlocale(LC_ALL, "C");
  std::locale::global(previous);
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_string(xml.c_str()));
  EXPECT_EQ(xml.rfind("<?xml version=\"1.0\" encoding=\"utf-8\"?>", 0), 0u);
  auto env = doc.document_element();
  EXPECT_STREQ(env.name(), "soap:Envelope");
  EXPECT_STREQ(env.attribute("xmlns:soap").value(), "http://schemas.xmlsoap.org/soap/envelope/");
  // pugixml compares names literally and knows no namespaces: the copy writes a bare Body under
  // soap:Envelope, while the wire tests below look for soap:Body.
  auto op = env.child("Body").child("ImportarViagem");
  ASSERT_TRUE(op);
  EXPECT_STREQ(op.attribute("xmlns").value(), "http://ws.example/sivirafull/Service.asmx");
  EXPECT_EQ(childNames(op), (std::vector<std::string>{"Login", "Senha", "Viagem"}));
  EXPECT_STREQ(op.child("Login").text().get(), "usuario");
  EXPECT_STREQ(op.child("Senha").text().get(), "");
  auto viagem = op.child("Viagem");
  std::vector<std::string> expected = {
      "Identificador", "EstimativaInicio", "EstimativaFim", "IdCliente", "IdEmbarcador", "IdUnidade", "CNPJUnidade",
      "IdCooperativa", "IdTransportadora", "CodigoOrigem", "Origem", "CodigoDestino", "Destino", "TemperaturaMinima",
      "TemperaturaMaxima", "Produto", "Observacoes", "Motorista", "Placa", "FoneMotorista", "Tipo", "Peso", "Valor",
      "Cubagem", "ViagemPrioritaria", "Entregas", "NumeroOrdemCarregamento", "QtdCaixas", "PossuiOrdemEspecial",
      "InicioCarregamento", "FimCarregamento", "InicioPreFrio"};
  // pugixml reads an absent element and an empty one alike, so this list is what proves that
  // Cubagem was written at all.
  EXPECT_EQ(childNames(viagem), expected);
  EXPECT_STREQ(viagem.child("Peso").text().get(), "12345.678");
  EXPECT_STREQ(viagem.child("Valor").text().get(), "1700.6");
  EXPECT_STREQ(viagem.child("Cubagem").text().get(), "");  // unset decimal: empty element
  EXPECT_STREQ(viagem.child("EstimativaInicio").text().get(), "2026-12-17 08:30:00");
  EXPECT_STREQ(viagem.child("PossuiOrdemEspecial").text().get(), "False");
  auto entrega = viagem.child("Entregas").child("Entrega");
  EXPECT_STREQ(entrega.child("Codigo").text().get(), "A&B <1>");  // escaped on the way, intact back
  EXPECT_STREQ(entrega.child("Latitude").text().get(), "-23.5505");
  EXPECT_STREQ(entrega.child("NotasFiscais").child("NotaFiscal").child("Itens").child("Item").child("Quantidade").text().get(),
               "10.125");
  EXPECT_EQ(xml.find("segredo"), std::string::npos);
}

// Passing true picks the answer form, where the operation name takes the suffix Response and the
// fields of Retorno2 follow in the order Id, Mensagem, Identificador.
TEST(RavexCopy, AnswerCopyNestsTheResponseElementTwice) {
  Retorno2 r{7, "Cancelada", "1001"};
  std::string xml = GerarEnvelopeSOAP(*r.toWire(), {}, "urn:x", true, TServico::CancelarViagem);
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_string(xml.c_str()));
  auto inner = doc.document_element().child("Body").child("CancelarViagemResponse").child("CancelarViagemResponse");
  ASSERT_TRUE(inner);
  EXPECT_EQ(childNames(inner), (std::vector<std::string>{"Id", "Mensagem", "Identificador"}));
  EXPECT_STREQ(inner.child("Id").text().get(), "7");
}

// A path ending in a slash gets a file name of its own, XMLEnvioViagem.xml. When the folder is
// missing nothing is written or thrown, and the text returned is the same.
TEST(RavexCopy, FileWrittenOnlyWhenTheFolderExists) {
  QTemporaryDir dir;
  auto v = NovaViagem();
  std::string onlyFolder = dir.path().toStdString() + "/";
  std::string text = GerarEnvelopeSOAP(*v, "u", "urn:x", false, TServico::ImportarViagem, onlyFolder);
  EXPECT_TRUE(QFile::exists(dir.filePath("XMLEnvioViagem.xml")));
  std::string missing = dir.path().toStdString() + "/nao_existe/Viagem.xml";
  EXPECT_EQ(GerarEnvelopeSOAP(*v, "u", "urn:x", false, TServico::ImportarViagem, missing), text);
  EXPECT_FALSE(QFile::exists(QString::fromStdString(missing)));
}

// The shortest form has just the digits needed to read the same double back, without an exponent,
// so 1e-7 becomes 0.0000001. Rounding takes halves away from zero: -2.25 to one place gives -2.3,
// where rounding to even would give -2.2.
TEST(RavexDecimals, ShortestAndRoundedForms) {
  struct Case {
    double v;
    std::string shortest, rounded1;
  } cases[] = {{0.1 + 0.2, "0.30000000000000004", "0.3"}, {1700.55, "1700.55", "1700.6"}, {-2.25, "-2.25", "-2.3"},
               {0, "0", "0"},
               {1e-7, "0.0000001", "0"}};
  for (const auto& c : cases) {
    EXPECT_EQ(decimalText(c.v), c.shortest);
    EXPECT_EQ(decimalText(roundedDecimal(c.v, 1)), c.rounded1) << c.v;
  }
}

TEST_F(Ravex, ImportarViagemSendsDocLiteralWithSoapActionAndReadsTheAnswer) {
  auto cli = GetSiviraFullWebServiceSoap(double_.url());
  double_.setAnswer(4711, "Viagem importada");
  Retorno2 r = cli->ImportarViagem("ravex", "segredo", *viagemExemplo());
  EXPECT_EQ(r.Id, 4711);
  EXPECT_EQ(r.Mensagem, "Viagem importada");
  EXPECT_EQ(r.Identificador, "1001");
  auto calls = double_.calls();
  // One call recorded means no repeat was sent, and stopping here keeps calls[0] from reading an
  // empty vector.
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].soapAction, std::string("\"") + kNamespace + "/ImportarViagem\"");
  EXPECT_EQ(calls[0].operation, "ImportarViagem");
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_string(calls[0].body.c_str()));
  auto viagem = doc.document_element().child("soap:Body").child("ImportarViagem").child("Viagem");
  ASSERT_TRUE(viagem);
  // On the wire unset texts and date-times are left out; numbers always go.
  EXPECT_FALSE(viagem.child("Destino"));
  EXPECT_FALSE(viagem.child("EstimativaFim"));
  EXPECT_STREQ(viagem.child("EstimativaInicio").text().get(), "2026-12-17T08:30:00");
  EXPECT_STREQ(viagem.child("IdCliente").text().get(), "0");
  EXPECT_STREQ(viagem.child("Peso").text().get(), "12345.678");
}

TEST_F(Ravex, CancelarViagemSendsItsSixParts) {
  auto cli = GetSiviraFullWebServiceSoap(double_.url());
  double_.setAnswer(1, "Cancelada");
  Retorno2 r = cli->CancelarViagem("ravex", "segredo", 4711, "1001", "12345678000190", "ANOM");
  EXPECT_EQ(r.Id, 1);
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_string(double_.calls().at(0).body.c_str()));
  auto op = doc.document_element().child("soap:Body").child("CancelarViagem");
  EXPECT_EQ(childNames(op),
            (std::vector<std::string>{"Login", "Senha", "IdViagem", "Identificador", "Cnpj", "Anomalia"}));
  EXPECT_STREQ(op.child("IdViagem").text().get(), "4711");
}

TEST_F(Ravex, FailuresRaiseNeverAnswer) {
  struct Case {
    doubles::Failure f;
    const char* what;
  } cases[] = {{doubles::Failure::Fault, "Servidor indisponível no momento"},
               {doubles::Failure::Http500, "HTTP 500"},
               {doubles::Failure::Malformed, "inválida"},
               {doubles::Failure::Timeout, ""}};
  for (const auto& c : cases) {
    double_.setFailure(c.f);
    auto cli = GetSiviraFullWebServiceSoap(double_.url());
    try {
      cli->ImportarViagem("ravex", "segredo", *NovaViagem());
      // ADD_FAILURE records and goes on, so one kind of failure that raises nothing doesn't hide
      // the others.
      ADD_FAILURE() << "no error for failure " << static_cast<int>(c.f);
    } catch (const std::exception& e) {
      EXPECT_NE(std::string(e.what()).find(c.what), std::string::npos) << e.what();
    }
  }
  double_.setFailure(doubles::Failure::None);
}

// Starting the double and stopping it again yields an address whose port has just been closed.
TEST(RavexUnreachable, ClosedPortIsAnError) {
  doubles::RavexServiceDouble d;
  d.start();
  std::string url = d.url();
  d.stop();
  auto cli = GetSiviraFullWebServiceSoap(url);
  EXPECT_THROW(cli->ImportarViagem("a", "b", *NovaViagem()), net::NetError);
}

TEST(ProgressLogTextEdit, ColouredBoldLinesAndPlainText) {
  QTextEdit edit;
  ProgressLogTextEdit log(&edit);
  log.AdicionarLinhaProgresso("Iniciando", "#000000");
  log.AdicionarLinhaProgresso("Falha <b>x</b>", "#ff0000");
  // The tags come back as typed, so a log line is taken as plain text and not as HTML.
  EXPECT_EQ(edit.toPlainText(), "Iniciando\nFalha <b>x</b>");
  QTextBlock b = edit.document()->lastBlock();
  QTextCharFormat f = b.begin().fragment().charFormat();
  EXPECT_EQ(f.foreground().color(), QColor("#ff0000"));
  EXPECT_EQ(f.fontWeight(), QFont::Bold);
  EXPECT_EQ(edit.document()->firstBlock().begin().fragment().charFormat().fontWeight(), QFont::Normal);
}

// The provider's namespace is a setting: from the settings file unless set for the process,
// and a clear error when neither says it.
TEST_F(Ravex, NamespaceComesFromTheSettings) {
  QTemporaryDir dir;
  const QString conf = dir.filePath("varno.conf");
  const QByteArray antes = qgetenv("VARNO_CONFIG");
  qputenv("VARNO_CONFIG", conf.toUtf8());
  setRavexNamespace("");
  EXPECT_THROW(envelopeImportarViagem("ravex", "segredo", *viagemExemplo()), net::NetError);
  {
    // f closes at the end of this scope, which writes the lines out before the settings are read.
    QFile f(conf);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[monitoring]\nravex_namespace=http://provedor.example/sivirafull/Service.asmx\n");
  }
  EXPECT_EQ(ravexNamespace(), "http://provedor.example/sivirafull/Service.asmx");
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_string(envelopeImportarViagem("ravex", "segredo", *viagemExemplo()).c_str()));
  EXPECT_STREQ(doc.document_element().child("soap:Body").child("ImportarViagem").attribute("xmlns").value(),
               "http://provedor.example/sivirafull/Service.asmx");
  setRavexNamespace(kNamespace);
  EXPECT_EQ(ravexNamespace(), kNamespace);
  // A null array means the variable did not exist, which is different from an empty value, so it
  // is removed and not set.
  if (antes.isNull()) qunsetenv("VARNO_CONFIG");
  else qputenv("VARNO_CONFIG", antes);
}
