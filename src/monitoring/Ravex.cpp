/*
 * Describes trips, deliveries, invoices, items and answers as named properties, turns them into
 * XML and calls the monitoring service over SOAP. There are two writers: writeWire builds the
 * request that is sent and leaves unset values out, while GerarEnvelopeSOAP builds an indented
 * copy that shows unset values as empty elements. The client posts an envelope in call() and reads
 * the answer into a Retorno2, or throws on a fault, an HTTP error or an unexpected answer.
 * Namespace and timeouts are shared by the whole process, each behind its own mutex, and a client
 * takes the timeouts when it is constructed.
 */
#include "monitoring/Ravex.h"

#include <cerrno>
#include <limits>

#include <QDir>
#include <QFileInfo>
#include <cstdlib>
#include <mutex>
#include <sstream>

#include "common/Configuracao.h"
#include "platform/net/Soap.h"

namespace varno::monitoring {

namespace {
std::mutex namespaceMutex;
// Takes precedence over the configured namespace; empty means that the setting is used.
std::string gNamespace;
}  // namespace

// An empty uri removes the override, and ravexNamespace() goes back to the setting.
void setRavexNamespace(std::string uri) {
  std::lock_guard l(namespaceMutex);
  gNamespace = std::move(uri);
}

// The inner block releases the mutex before the settings are read, so neither that read nor the
// throw happens under the lock. The setting is looked up on each call and not cached here. Without
// a namespace no request can be built, so the error names the key and the settings file.
std::string ravexNamespace() {
  {
    std::lock_guard l(namespaceMutex);
    if (!gNamespace.empty()) return gNamespace;
  }
  const QString v = common::setting(QStringLiteral("monitoring/ravex_namespace")).trimmed();
  if (v.isEmpty())
    throw net::NetError(net::NetErrorKind::BadRequest,
                        "O namespace do serviço de monitoramento não está configurado (monitoring/ravex_namespace em " +
                            common::settingsFile().toStdString() + ").");
  return v.toStdString();
}

namespace {
constexpr const char* kSoapEnv = "http://schemas.xmlsoap.org/soap/envelope/";

std::mutex timeoutsMutex;
Timeouts gTimeouts;

using K = PropKind;

// In these patterns nn is the minutes, since mm is the month: 5 March 2024 at 14:07:09 gives
// 2024-03-05T14:07:09.
std::string wireDateTime(db::DateTime d) {
  // The database clock value as an xs:dateTime without a zone: no shift by the
  // workstation's offset on the way out.
  return d.format("yyyy-mm-dd") + "T" + d.format("hh:nn:ss");
}

// Wire form (doc/literal): text and lists only when assigned, numbers and Booleans
// always, date-times and decimals when set.
void writeWire(pugi::xml_node parent, const char* name, const WireObject& obj) {
  pugi::xml_node e = parent.append_child(name);
  for (const auto& p : obj.props()) {
    const char* n = p.name.c_str();
    switch (p.kind) {
      case K::Text:
        if (p.assigned) e.append_child(n).text().set(p.text.c_str());
        break;
      case K::Integer:
      case K::Int64:
      case K::Short:
      case K::Byte:
        e.append_child(n).text().set(std::to_string(p.integer).c_str());
        break;
      case K::Boolean:
        e.append_child(n).text().set(p.boolean ? "true" : "false");
        break;
      case K::DateTime:
        if (p.dateTime) e.append_child(n).text().set(wireDateTime(*p.dateTime).c_str());
        break;
      case K::Decimal:
        if (p.decimal) e.append_child(n).text().set(decimalText(*p.decimal).c_str());
        break;
      case K::List:
        if (p.assigned) {
          pugi::xml_node l = e.append_child(n);
          // Each item is named after its own type, such as Entrega inside Entregas, and written by
          // the same function, so the whole tree goes out by recursion.
          for (const auto& item : p.list) writeWire(l, item->type().c_str(), *item);
        }
        break;
      case K::Object:
        // A nested object is named after its property, not after its type as list items are.
        if (p.object) writeWire(e, n, *p.object);
        break;
    }
  }
}

// Expects an empty document and returns its Body node. The node only points into doc, so doc must
// outlive its use.
pugi::xml_node soapBody(pugi::xml_document& doc) {
  auto decl = doc.append_child(pugi::node_declaration);
  decl.append_attribute("version") = "1.0";
  decl.append_attribute("encoding") = "utf-8";
  auto env = doc.append_child("soap:Envelope");
  env.append_attribute("xmlns:soap") = kSoapEnv;
  env.append_attribute("xmlns:xsi") = "http://www.w3.org/2001/XMLSchema-instance";
  env.append_attribute("xmlns:xsd") = "http://www.w3.org/2001/XMLSchema";
  return env.append_child("soap:Body");
}

// format_raw adds no indentation or line breaks, so the service gets no whitespace that was not in
// the values.
std::string docText(const pugi::xml_document& doc) {
  std::ostringstream out;
  doc.save(out, "", pugi::format_raw, pugi::encoding_utf8);
  return out.str();
}

// The xmlns on the operation element also covers its children, which have no prefix of their own.
// pugixml escapes the values on saving, so an & in a password still gives well-formed XML.
std::string cancelarEnvelope(const std::string& login, const std::string& senha, int idViagem,
                             const std::string& identificador, const std::string& cnpj, const std::string& anomalia) {
  pugi::xml_document doc;
  auto op = soapBody(doc).append_child("CancelarViagem");
  op.append_attribute("xmlns") = ravexNamespace().c_str();
  op.append_child("Login").text().set(login.c_str());
  op.append_child("Senha").text().set(senha.c_str());
  op.append_child("IdViagem").text().set(idViagem);
  op.append_child("Identificador").text().set(identificador.c_str());
  op.append_child("Cnpj").text().set(cnpj.c_str());
  op.append_child("Anomalia").text().set(anomalia.c_str());
  return docText(doc);
}
}  // namespace

// The name ends up in the operation element, the SOAPAction and the expected answer elements. Any
// value other than ImportarViagem gives CancelarViagem, so a further TServico needs its own
// branch.
const char* servicoNome(TServico s) { return s == TServico::ImportarViagem ? "ImportarViagem" : "CancelarViagem"; }

// Applies to clients created afterwards; an existing one keeps the values its constructor took.
void setServiceTimeouts(Timeouts t) {
  std::lock_guard l(timeoutsMutex);
  gTimeouts = t;
}
// Returns a copy made under the lock, so connect, read and deadline come from the same
// setServiceTimeouts call.
Timeouts serviceTimeouts() {
  std::lock_guard l(timeoutsMutex);
  return gTimeouts;
}

// The declared names become the XML element names, and the kind decides how a value is written and
// what happens when it is unset. MontarViagem sets neither NumeroOrdemCarregamento nor QtdCaixas:
// the first, a text, is left out of the request, while the second, an integer, goes out
// regardless. NovaEntrega is passed on as the factory for the entries of Entregas.
std::unique_ptr<WireObject> NovaViagem() {
  auto o = std::make_unique<WireObject>("Viagem");
  o->declare("Identificador", K::Text).declare("EstimativaInicio", K::DateTime).declare("EstimativaFim", K::DateTime);
  o->declare("IdCliente", K::Integer).declare("IdEmbarcador", K::Integer).declare("IdUnidade", K::Integer);
  o->declare("CNPJUnidade", K::Text).declare("IdCooperativa", K::Integer).declare("IdTransportadora", K::Integer);
  o->declare("CodigoOrigem", K::Text).declare("Origem", K::Text).declare("CodigoDestino", K::Text);
  o->declare("Destino", K::Text).declare("TemperaturaMinima", K::Integer).declare("TemperaturaMaxima", K::Integer);
  o->declare("Produto", K::Text).declare("Observacoes", K::Text).declare("Motorista", K::Text);
  o->declare("Placa", K::Text).declare("FoneMotorista", K::Text).declare("Tipo", K::Text);
  o->declare("Peso", K::Decimal).declare("Valor", K::Decimal).declare("Cubagem", K::Decimal);
  o->declare("ViagemPrioritaria", K::Integer).declareList("Entregas", "Entrega", NovaEntrega);
  o->declare("NumeroOrdemCarregamento", K::Text).declare("QtdCaixas", K::Integer);
  o->declare("PossuiOrdemEspecial", K::Boolean).declare("InicioCarregamento", K::DateTime);
  o->declare("FimCarregamento", K::DateTime).declare("InicioPreFrio", K::DateTime);
  return o;
}

// The receiving hours and TipoCliente are not filled by MontarViagem, so as unassigned text they
// are missing from the request and empty in the copy.
std::unique_ptr<WireObject> NovaEntrega() {
  auto o = std::make_unique<WireObject>("Entrega");
  o->declare("Sequencia", K::Short).declare("Codigo", K::Text).declare("Referencia", K::Text);
  o->declare("Latitude", K::Decimal).declare("Longitude", K::Decimal).declare("EstimativaInicio", K::DateTime);
  o->declare("EstimativaFim", K::DateTime).declare("Peso", K::Decimal).declare("Cubagem", K::Decimal);
  o->declare("Valor", K::Decimal).declare("Endereco", K::Text).declare("Bairro", K::Text);
  o->declare("Cidade", K::Text).declare("TipoCliente", K::Text).declareList("NotasFiscais", "NotaFiscal", NovaNotaFiscal);
  o->declare("QtdCaixas", K::Integer).declare("TempoEntrega", K::Integer).declare("IniRecebManha", K::Text);
  o->declare("FimRecebManha", K::Text).declare("IniRecebTarde", K::Text).declare("FimRecebTarde", K::Text);
  return o;
}

// IdVendedor, IdPromotor and IdGerente are declared, but fillNotas does not set them, so they stay
// out of the request.
std::unique_ptr<WireObject> NovaNotaFiscal() {
  auto o = std::make_unique<WireObject>("NotaFiscal");
  o->declare("Sequencia", K::Short).declare("Numero", K::Text).declare("Serie", K::Integer);
  o->declare("TipoOperacao", K::Text).declare("Referencia", K::Text).declare("EstimativaInicio", K::DateTime);
  o->declare("EstimativaFim", K::DateTime).declare("Peso", K::Decimal).declare("PesoLiquido", K::Decimal);
  o->declare("Cubagem", K::Decimal).declare("Valor", K::Decimal).declare("Observacoes", K::Text);
  for (const char* n : {"CodigoVendedor", "CodigoPromotor", "CodigoSupervisor", "CodigoGerente", "IdVendedor",
                        "NomeVendedor", "FoneVendedor", "EmailVendedor", "NomeSupervisor", "FoneSupervisor",
                        "EmailSupervisor", "IdPromotor", "NomePromotor", "FonePromotor", "EmailPromotor", "IdGerente",
                        "NomeGerente", "FoneGerente", "EmailGerente"})
    o->declare(n, K::Text);
  o->declareList("Itens", "Item", NovoItem).declare("DivisaoEmpresarial", K::Integer).declare("NumeroOrdem", K::Text);
  o->declare("QtdCaixas", K::Integer).declare("OrdemEspecial", K::Boolean).declare("NumeroPedido", K::Integer);
  return o;
}

// The innermost level: it declares no list, so the recursion of both writers ends here.
std::unique_ptr<WireObject> NovoItem() {
  auto o = std::make_unique<WireObject>("Item");
  o->declare("Sequencia", K::Byte).declare("Codigo", K::Text).declare("Descricao", K::Text);
  o->declare("Unidade", K::Text).declare("Quantidade", K::Decimal).declare("ValorUnitario", K::Decimal);
  o->declare("PesoUnitario", K::Decimal).declare("PesoTotalBruto", K::Decimal).declare("PesoTotalLiquido", K::Decimal);
  o->declare("PesoLiquidoUnitario", K::Decimal).declare("CubagemUnitaria", K::Decimal).declare("Lote", K::Text);
  o->declare("ValidoAte", K::DateTime).declare("FabricadoEm", K::DateTime).declare("DiasValidade", K::Integer);
  return o;
}

// The property form of an answer, which lets it pass through the same copy writer as a trip.
std::unique_ptr<WireObject> NovoRetorno() {
  auto o = std::make_unique<WireObject>("Retorno");
  o->declare("Id", K::Integer).declare("Mensagem", K::Text).declare("Identificador", K::Text);
  return o;
}

std::unique_ptr<WireObject> Retorno2::toWire() const {
  auto o = NovoRetorno();
  o->setInt("Id", Id);
  o->setText("Mensagem", Mensagem);
  o->setText("Identificador", Identificador);
  return o;
}

// Throws when no namespace is configured, before anything is sent. The text contains the password,
// so the copies to be stored come from GerarEnvelopeSOAP instead.
std::string envelopeImportarViagem(const std::string& login, const std::string& senha, const WireObject& viagem) {
  pugi::xml_document doc;
  auto op = soapBody(doc).append_child("ImportarViagem");
  op.append_attribute("xmlns") = ravexNamespace().c_str();
  op.append_child("Login").text().set(login.c_str());
  op.append_child("Senha").text().set(senha.c_str());
  writeWire(op, "Viagem", viagem);
  return docText(doc);
}

SiviraFullWebServiceSoap::SiviraFullWebServiceSoap(std::string url) : url_(std::move(url)) {
  Timeouts t = serviceTimeouts();
  http_.setConnectTimeout(t.connect);
  http_.setReadTimeout(t.read);
  // A deadline of zero or less sets none, which leaves only the connect and read limits.
  if (t.deadline.count() > 0) http_.setDeadline(t.deadline);
}

Retorno2 SiviraFullWebServiceSoap::ImportarViagem(const std::string& login, const std::string& senha,
                                                  const WireObject& viagem) {
  return call(TServico::ImportarViagem, envelopeImportarViagem(login, senha, viagem));
}

Retorno2 SiviraFullWebServiceSoap::CancelarViagem(const std::string& login, const std::string& senha, int idViagem,
                                                  const std::string& identificador, const std::string& cnpj,
                                                  const std::string& anomalia) {
  return call(TServico::CancelarViagem, cancelarEnvelope(login, senha, idViagem, identificador, cnpj, anomalia));
}

// Serves both operations because their answers have the same shape: for ImportarViagem, an
// ImportarViagemResponse that holds an ImportarViagemResult with Id, Mensagem and Identificador.
Retorno2 SiviraFullWebServiceSoap::call(TServico op, const std::string& body) {
  const std::string name = servicoNome(op);
  http_.setHeader("SOAPAction", "\"" + ravexNamespace() + "/" + name + "\"");
  // An HTTP error must not throw inside post, because the body of a 500 answer holds the fault
  // with the service's own explanation.
  http_.setThrowOnHttpError(false);
  net::HttpResponse r = http_.post(url_, body, "text/xml; charset=utf-8");
  if (r.status >= 400) {
    // Faults come with status 500; anything else is an HTTP error.
    try {
      // Called only for its exception. A SoapFault goes on to the caller; any other failure, such
      // as an HTML error page that does not parse, is dropped in favour of the HTTP error below.
      net::soap::parseResponse(r.body);
    } catch (const net::soap::SoapFault&) {
      throw;
    } catch (...) {
    }
    throw net::NetError(net::NetErrorKind::HttpStatus, "HTTP " + std::to_string(r.status) + " do serviço de monitoramento",
                        r.status);
  }
  net::soap::Response resp = net::soap::parseResponse(r.body);
  // Compared by local name, so the answer may use any namespace prefix.
  if (net::soap::localName(resp.response()) != name + "Response")
    throw net::NetError(net::NetErrorKind::BadAnswer, "Resposta inesperada do serviço de monitoramento");
  pugi::xml_node result = net::soap::childByLocalName(resp.response(), (name + "Result").c_str());
  if (!result) throw net::NetError(net::NetErrorKind::BadAnswer, "Resposta do serviço de monitoramento sem resultado");
  Retorno2 out;
  std::string id = resp.field(result, "Id");
  char* end = nullptr;
  // strtoll never sets errno back to 0, so an older ERANGE would otherwise look like an overflow
  // of this number.
  errno = 0;
  long long v = std::strtoll(id.c_str(), &end, 10);
  // The empty text has to be tested on its own, since strtoll would leave end at the terminator
  // and return 0. "12a" is refused because end stops at the 'a'.
  if (id.empty() || *end != '\0')
    throw net::NetError(net::NetErrorKind::BadAnswer, "Resposta do serviço de monitoramento sem Id válido");
  // long long is wider than int on the usual platforms: 2147483648 parses without ERANGE but does
  // not fit a 32-bit Id, so it is refused and not cut down.
  if (errno == ERANGE || v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
    throw net::NetError(net::NetErrorKind::BadAnswer, "Id fora do intervalo na resposta do serviço de monitoramento: " + id);
  out.Id = static_cast<int>(v);
  out.Mensagem = resp.field(result, "Mensagem");
  out.Identificador = resp.field(result, "Identificador");
  return out;
}

std::unique_ptr<SiviraFullWebServiceSoap> GetSiviraFullWebServiceSoap(const std::string& url) {
  return std::make_unique<SiviraFullWebServiceSoap>(url);
}

// The form used in the copies, with a blank where the request has a T: 2024-03-05 14:07:09.
std::string textoDataHora(db::DateTime d) { return d.format("yyyy-mm-dd") + " " + d.format("hh:nn:ss"); }

// Returns true once the value is written; false tells SerializarObjetoXML that the property is a
// list or an object. Unset dates and decimals leave an empty element, and Booleans read True and
// False, where the request has them in lower case.
bool SerializarValorSimples(pugi::xml_node e, const WireProp& p) {
  const char* n = p.name.c_str();
  switch (p.kind) {
    case K::Text:
      e.append_child(n).text().set(p.text.c_str());
      return true;
    case K::Integer:
    case K::Int64:
    case K::Short:
    case K::Byte:
      e.append_child(n).text().set(std::to_string(p.integer).c_str());
      return true;
    case K::Boolean:
      e.append_child(n).text().set(p.boolean ? "True" : "False");
      return true;
    case K::DateTime: {
      auto c = e.append_child(n);
      if (p.dateTime) c.text().set(textoDataHora(*p.dateTime).c_str());
      return true;
    }
    case K::Decimal: {
      auto c = e.append_child(n);
      if (p.decimal) c.text().set(decimalText(*p.decimal).c_str());
      return true;
    }
    case K::List:
    case K::Object:
      break;
  }
  return false;
}

// With resposta the element is named after the operation, such as CancelarViagemResponse;
// otherwise it takes the object's type. List entries are written with resposta false, so they keep
// their type names.
void SerializarObjetoXML(pugi::xml_node parent, const WireObject& obj, TServico op, bool resposta) {
  std::string name = resposta ? std::string(servicoNome(op)) + "Response" : obj.type();
  pugi::xml_node e = parent.append_child(name.c_str());
  for (const auto& p : obj.props()) {
    const char* n = p.name.c_str();
    try {
      if (SerializarValorSimples(e, p)) continue;
      switch (p.kind) {
        case K::List: {
          auto c = e.append_child(n);
          // Only these pairs of parent and list are walked. Another list would show as an empty
          // element in the copy, so a new one has to be added here.
          bool known = (obj.type() == "Viagem" && p.name == "Entregas") ||
                       (obj.type() == "Entrega" && p.name == "NotasFiscais") ||
                       (obj.type() == "NotaFiscal" && p.name == "Itens");
          if (known)
            for (const auto& item : p.list) SerializarObjetoXML(c, *item, op, false);
          break;
        }
        case K::Object:
        default:  // written above
          break;
      }
    } catch (const std::exception&) {
      // One property that cannot be written stays an empty element.
      if (!e.child(n)) e.append_child(n);
    }
  }
}

// Returns the text whether or not a file is written. An arquivo whose folder does not exist is
// skipped without an error, while a failed write in an existing folder throws.
std::string GerarEnvelopeSOAP(const WireObject& obj, const std::string& login, const std::string& ns, bool resposta,
                              TServico op, const std::string& arquivo) {
  pugi::xml_document doc;
  auto decl = doc.append_child(pugi::node_declaration);
  decl.append_attribute("version") = "1.0";
  decl.append_attribute("encoding") = "utf-8";
  auto env = doc.append_child("soap:Envelope");
  env.append_attribute("xmlns:soap") = kSoapEnv;
  env.append_attribute("xmlns:xsd") = "http://www.w3.org/2001/XMLSchema";
  env.append_attribute("xmlns:xsi") = "http://www.w3.org/2001/XMLSchema-instance";
  auto body = env.append_child("Body");
  std::string opName = servicoNome(op);
  if (!resposta) {
    auto o = body.append_child(opName.c_str());
    o.append_attribute("xmlns") = ns.c_str();
    o.append_child("Login").text().set(login.c_str());
    o.append_child("Senha");  // the password never goes into a copy
    SerializarObjetoXML(o, obj, op, false);
  } else {
    auto o = body.append_child((opName + "Response").c_str());
    o.append_attribute("xmlns") = ns.c_str();
    SerializarObjetoXML(o, obj, op, true);
  }
  std::ostringstream out;
  doc.save(out, "  ", pugi::format_default, pugi::encoding_utf8);
  if (!arquivo.empty()) {
    QString file = QString::fromStdString(arquivo);
    QFileInfo info(file);
    QString folder = info.path();
    // A trailing slash or backslash means a folder, which gets a fixed file name: out/ gives
    // out/XMLEnvioViagem.xml, while out/v.xml is used as it is.
    bool onlyFolder = file.endsWith('/') || file.endsWith('\\');
    if (onlyFolder) folder = file;
    if (QDir(folder).exists()) {
      QString target = onlyFolder ? QDir(folder).filePath("XMLEnvioViagem.xml") : file;
      if (!doc.save_file(target.toStdString().c_str(), "  ", pugi::format_default, pugi::encoding_utf8))
        throw std::runtime_error("Não foi possível gravar o arquivo " + target.toStdString());
    }
  }
  return out.str();
}

}  // namespace varno::monitoring
