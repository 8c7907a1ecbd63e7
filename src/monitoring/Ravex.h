#pragma once
// Client of the Ravex trip-monitoring SOAP service (port type SiviraFullWebServiceSoap):
// SOAP 1.1, document/literal, UTF-8. Only ImportarViagem and CancelarViagem are used.
#include <pugixml.hpp>

#include <chrono>
#include <memory>
#include <string>

#include "monitoring/WireObject.h"
#include "platform/net/HttpClient.h"

namespace varno::monitoring {

// Target namespace of every element of the messages: the provider's service URI. It is a
// setting (monitoring/ravex_namespace), not the configured address; setRavexNamespace
// replaces it for the process. Without either, building a message raises a NetError.
void setRavexNamespace(std::string uri);
std::string ravexNamespace();

enum class TServico { ImportarViagem, CancelarViagem };
const char* servicoNome(TServico s);

// Empty objects of the wire types with every property declared in order.
std::unique_ptr<WireObject> NovaViagem();
std::unique_ptr<WireObject> NovaEntrega();
std::unique_ptr<WireObject> NovaNotaFiscal();
std::unique_ptr<WireObject> NovoItem();
std::unique_ptr<WireObject> NovoRetorno();  // type "Retorno": Id, Mensagem, Identificador

// The answer of both operations. Id is an xs:int: an answer whose Id does not fit is
// refused, never wrapped into another trip's number.
struct Retorno2 {
  int Id = 0;
  std::string Mensagem;
  std::string Identificador;
  std::unique_ptr<WireObject> toWire() const;
};

// Time-outs of every service call (connect, then inactivity while reading) and the
// call's overall deadline (0: the library's default, net::defaultLimits()).
struct Timeouts {
  std::chrono::milliseconds connect{10000};
  std::chrono::milliseconds read{60000};
  std::chrono::milliseconds deadline{0};
};
void setServiceTimeouts(Timeouts t);
Timeouts serviceTimeouts();

class SiviraFullWebServiceSoap {
 public:
  // The address is used as is; no service description is fetched.
  explicit SiviraFullWebServiceSoap(std::string url);
  // Transport, HTTP and SOAP faults and unreadable answers raise (net::NetError,
  // net::soap::SoapFault).
  Retorno2 ImportarViagem(const std::string& login, const std::string& senha, const WireObject& viagem);
  Retorno2 CancelarViagem(const std::string& login, const std::string& senha, int idViagem,
                          const std::string& identificador, const std::string& cnpj, const std::string& anomalia);
  net::HttpClient& http() { return http_; }

 private:
  Retorno2 call(TServico op, const std::string& body);
  std::string url_;
  net::HttpClient http_;
};
// The client for an address (tests and the screens use it alike).
std::unique_ptr<SiviraFullWebServiceSoap> GetSiviraFullWebServiceSoap(const std::string& url);

// The request body as sent on the wire (doc/literal, elements in ravexNamespace()).
std::string envelopeImportarViagem(const std::string& login, const std::string& senha, const WireObject& viagem);

// ---- the copies kept on the manifest row and exported ----

// One element under parent named after the object's type (request) or the
// operation + "Response" (answer), with one child per property in order.
void SerializarObjetoXML(pugi::xml_node parent, const WireObject& obj, TServico op, bool resposta);
// A request copy (Login, Senha always empty) or an answer copy. When the folder of
// arquivo exists the document is also written there ("XMLEnvioViagem.xml" when arquivo
// names only a folder). Returns the document's text.
std::string GerarEnvelopeSOAP(const WireObject& obj, const std::string& login, const std::string& ns,
                              bool resposta, TServico op, const std::string& arquivo = {});
// "YYYY-MM-DD hh:nn:ss" of a date-time.
std::string textoDataHora(db::DateTime d);
// The copies' form of a text, number, Boolean ("True"/"False"), date-time or decimal
// property: a child of e that is always there, empty when the value is not set.
// False, and nothing written, for lists and objects: each document has its own rules.
bool SerializarValorSimples(pugi::xml_node e, const WireProp& p);

}  // namespace varno::monitoring
