/*
 * Asks a postal-code web service over SOAP and turns its answer into a list of plain records.
 * GetIKTVCep settles the address, either the one given or the configured host plus a path, and
 * builds the client. The two query methods only name their parameters; both go through call, which
 * sends the request and reads the items. The description returned by info() supplies the
 * registration at load time, the action and namespace of each request, and the default paths.
 */
#include "lookup/IKTVCep.h"

#include <chrono>
#include <stdexcept>

#include "common/RotinasBanco.h"
#include "platform/net/Soap.h"

namespace varno::lookup {

namespace {

// A function-local static is built on first use, so the load-time registration below can read it
// whatever the order of static initialisation.
const net::soap::InterfaceInfo& info() {
  static const net::soap::InterfaceInfo i{"IKTVCep", "urn:U_KTV-IKTVCep", "urn:U_KTV-IKTVCep#",
                                          "/WS/ConsultaCepWS.dll/soap/IKTVCep", "/WS/ConsultaCepWS.dll/wsdl/IKTVCep"};
  return i;
}

// The interface is known from the moment the library is loaded.
[[maybe_unused]] const bool registered = [] {
  net::soap::registerInterface(info());
  return true;
}();

}  // namespace

// A client passed in is kept as a bare pointer and must outlive this object. It also keeps its own
// time-outs; the 10 and 30 seconds below apply only to the client created here.
IKTVCep::IKTVCep(std::string url, net::HttpClient* http) : url_(std::move(url)), http_(http) {
  if (!http_) {
    own_ = std::make_unique<net::HttpClient>();
    own_->setConnectTimeout(std::chrono::seconds(10));
    own_->setReadTimeout(std::chrono::seconds(30));
    http_ = own_.get();
  }
}

IKTVCep::~IKTVCep() = default;

// The operation name is used twice: appended to the action prefix, as in
// "urn:U_KTV-IKTVCep#ConsultaCep", and as the operation of the request itself. An answer without
// items gives an empty list, while exceptions pass through to the caller.
CepStructArray IKTVCep::call(const std::string& operation, const std::vector<net::soap::Param>& params) {
  net::soap::Response r = net::soap::call(*http_, url_, info().actionPrefix + operation, info().ns, operation, params);
  CepStructArray out;
  for (pugi::xml_node item : r.items(r.result())) {
    CepStruct c;
    c.cod_munic = r.field(item, "cod_munic");
    c.cep = r.field(item, "cep");
    c.endereco = r.field(item, "endereco");
    c.uf = r.field(item, "uf");
    c.nome_munic = r.field(item, "nome_munic");
    c.bairro = r.field(item, "bairro");
    out.push_back(std::move(c));
  }
  return out;
}

CepStructArray IKTVCep::ConsultaCep(const std::string& pHashAut, const std::string& cep, const std::string& pInfo) {
  return call("ConsultaCep", {{"pHashAut", pHashAut}, {"cep", cep}, {"pInfo", pInfo}});
}

// limit is the one parameter sent with an explicit type; it travels as decimal text and its range
// is not checked here.
CepStructArray IKTVCep::ConsultaEndereco(const std::string& pHashAut, const std::string& endereco,
                                         const std::string& bairro, const std::string& nome_munic,
                                         const std::string& uf, int limit, const std::string& pInfo) {
  return call("ConsultaEndereco", {{"pHashAut", pHashAut},
                                   {"endereco", endereco},
                                   {"bairro", bairro},
                                   {"nome_munic", nome_munic},
                                   {"uf", uf},
                                   {"limit", std::to_string(limit), "xsd:int"},
                                   {"pInfo", pInfo}});
}

// Trailing blanks and slashes are cut because the service paths begin with a slash: "host/ "
// becomes "host" before the scheme is added.
std::string HostServicoCep() {
  std::string host = common::RetornaConfiguracao("WS_CEP_HOST").asString();
  while (!host.empty() && (host.back() == ' ' || host.back() == '/')) host.pop_back();
  while (!host.empty() && host.front() == ' ') host.erase(host.begin());
  // Tested after trimming, so a setting made only of blanks and slashes also counts as not
  // configured.
  if (host.empty()) return {};
  if (host.find("://") == std::string::npos) host = "https://" + host;
  return host;
}

// A given address is used unchanged, and useWSDL then has no effect.
std::unique_ptr<IKTVCep> GetIKTVCep(bool useWSDL, const std::string& addr, net::HttpClient* http) {
  std::string url = addr;
  if (url.empty()) {
    std::string host = HostServicoCep();
    if (host.empty()) throw std::runtime_error("Endereço do serviço de CEP não configurado");
    url = host + (useWSDL ? info().wsdlPath : info().soapPath);
  }
  return std::make_unique<IKTVCep>(url, http);
}

}  // namespace varno::lookup
