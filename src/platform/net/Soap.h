#pragma once
// SOAP 1.1 over net::HttpClient, RPC style with encoded parts (what the postal-code
// and trip-monitoring services speak): the request envelope of an operation, the
// post with its SOAPAction, and the answer or its Fault read with pugixml.
//
// Element names of the answer are matched by local name (prefixes vary between
// servers); href="#id" references to multiRef elements are followed through an index
// of the ids built once per answer. Answers nested deeper than net::kProfundidadeMaxima
// are refused.
#include <pugixml.hpp>

#include <map>
#include <unordered_map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/net/HttpClient.h"

namespace varno::net::soap {

struct Param {
  std::string name;
  std::string value;
  std::string xsiType = "xsd:string";  // "xsd:int" for integers
};

// The request envelope of operation in namespace ns.
std::string envelope(const std::string& ns, const std::string& operation, const std::vector<Param>& params);

// The server answered with a SOAP Fault.
class SoapFault : public std::runtime_error {
 public:
  SoapFault(std::string code, std::string text)
      : std::runtime_error(text.empty() ? "SOAP Fault " + code : text), code_(std::move(code)) {}
  const std::string& code() const { return code_; }

 private:
  std::string code_;
};

// An answer envelope. response() is the operation's answer element (the Body's
// first element), result() its first child element (the "return" part).
class Response {
 public:
  explicit Response(std::unique_ptr<pugi::xml_document> doc);
  pugi::xml_node response() const { return response_; }
  pugi::xml_node result() const;
  // The node itself, or the element its href="#id" points at.
  pugi::xml_node resolve(pugi::xml_node n) const;
  // The elements of an encoded array (each resolved).
  std::vector<pugi::xml_node> items(pugi::xml_node array) const;
  // Text of the child element with that local name (resolved), "" when missing.
  std::string field(pugi::xml_node parent, const char* localName) const;

 private:
  std::unique_ptr<pugi::xml_document> doc_;
  pugi::xml_node response_;
  std::unordered_map<std::string, pugi::xml_node> ids_;  // id attribute -> first element with it
};

// Reads an answer body: a Fault raises SoapFault, text that is no SOAP envelope, or
// one nested too deep, raises NetError(BadAnswer).
Response parseResponse(const std::string& body);

// Posts the envelope with SOAPAction and reads the answer. An HTTP error whose body
// is a Fault raises SoapFault; any other HTTP error NetError(HttpStatus).
Response call(HttpClient& http, const std::string& url, const std::string& soapAction, const std::string& ns,
              const std::string& operation, const std::vector<Param>& params);

// Local name of an element ("NS1:ConsultaCep" -> "ConsultaCep").
std::string localName(pugi::xml_node n);
pugi::xml_node childByLocalName(pugi::xml_node parent, const char* name);

// The service interfaces the system knows: name -> namespace and action prefix.
struct InterfaceInfo {
  std::string name;          // "IKTVCep"
  std::string ns;            // "urn:U_KTV-IKTVCep"
  std::string actionPrefix;  // SOAPAction = actionPrefix + operation
  std::string soapPath;      // path of the SOAP address on the service's host
  std::string wsdlPath;      // path of the description
};
void registerInterface(const InterfaceInfo& info);
// nullptr when the interface was never registered.
const InterfaceInfo* findInterface(const std::string& name);

}  // namespace varno::net::soap
