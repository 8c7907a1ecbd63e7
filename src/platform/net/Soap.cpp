/*
 * Builds SOAP request envelopes, posts them through HttpClient and turns the answer into a
 * Response searched by local name. call() runs the whole path: envelope(), the post, then
 * parseResponse(), which refuses malformed or too deeply nested documents and throws Faults before
 * a Response is built. The nodes a Response hands out are handles into the document it holds, so
 * they must not outlive it. Apart from that path, a mutex-guarded registry keeps interface
 * descriptions by name.
 */
#include "platform/net/Soap.h"

#include "platform/net/Limites.h"

#include <cstring>
#include <mutex>
#include <sstream>

namespace varno::net::soap {

namespace {
constexpr const char* kEnvNs = "http://schemas.xmlsoap.org/soap/envelope/";
constexpr const char* kEncNs = "http://schemas.xmlsoap.org/soap/encoding/";

// Function-local statics are built on first use, so an interface can be registered from another
// file's static initialiser whatever the initialisation order.
std::mutex& registryMutex() {
  static std::mutex m;
  return m;
}
std::map<std::string, InterfaceInfo>& registry() {
  static std::map<std::string, InterfaceInfo> r;
  return r;
}
}  // namespace

// The server picks its own prefixes, so names are compared without them: "SOAP-ENV:Body" and
// "Body" both give "Body". A null node gives "".
std::string localName(pugi::xml_node n) {
  const char* name = n.name();
  const char* colon = std::strrchr(name, ':');
  return colon ? std::string(colon + 1) : std::string(name);
}

pugi::xml_node childByLocalName(pugi::xml_node parent, const char* name) {
  for (pugi::xml_node c = parent.first_child(); c; c = c.next_sibling())
    if (c.type() == pugi::node_element && localName(c) == name) return c;
  return {};
}

std::string envelope(const std::string& ns, const std::string& operation, const std::vector<Param>& params) {
  pugi::xml_document doc;
  auto decl = doc.append_child(pugi::node_declaration);
  decl.append_attribute("version") = "1.0";
  decl.append_attribute("encoding") = "UTF-8";
  auto env = doc.append_child("SOAP-ENV:Envelope");
  env.append_attribute("xmlns:SOAP-ENV") = kEnvNs;
  env.append_attribute("xmlns:xsd") = "http://www.w3.org/2001/XMLSchema";
  env.append_attribute("xmlns:xsi") = "http://www.w3.org/2001/XMLSchema-instance";
  env.append_attribute("xmlns:SOAP-ENC") = kEncNs;
  auto body = env.append_child("SOAP-ENV:Body");
  body.append_attribute("SOAP-ENV:encodingStyle") = kEncNs;
  auto op = body.append_child(("NS1:" + operation).c_str());
  op.append_attribute("xmlns:NS1") = ns.c_str();
  for (const auto& p : params) {
    auto e = op.append_child(p.name.c_str());
    e.append_attribute("xsi:type") = p.xsiType.c_str();
    // Values are set as text and pugixml escapes them on saving, so "a<b" travels as "a&lt;b" and
    // must not be escaped by the caller.
    e.text().set(p.value.c_str());
  }
  std::ostringstream out;
  doc.save(out, "", pugi::format_raw, pugi::encoding_utf8);
  return out.str();
}

Response::Response(std::unique_ptr<pugi::xml_document> doc) : doc_(std::move(doc)) {
  pugi::xml_node env = doc_->document_element();
  pugi::xml_node body = childByLocalName(env, "Body");
  for (pugi::xml_node c = body.first_child(); c; c = c.next_sibling()) {
    if (c.type() == pugi::node_element) {
      response_ = c;
      break;
    }
  }
  // One pass over the document indexes every id (pre-order, so the first one wins).
  for (pugi::xml_node n = env; n;) {
    if (n.type() == pugi::node_element) {
      const char* id = n.attribute("id").value();
      if (*id) ids_.try_emplace(id, n);
    }
    if (pugi::xml_node c = n.first_child()) {
      n = c;
      continue;
    }
    while (n && n != env && !n.next_sibling()) n = n.parent();
    if (!n || n == env) break;
    n = n.next_sibling();
  }
}

// Follows one multi-reference link: href="#id1" looks up "id1" in the index built by the
// constructor. A node without such an href, or whose target is unknown, comes back unchanged.
pugi::xml_node Response::resolve(pugi::xml_node n) const {
  const char* href = n.attribute("href").value();
  if (href[0] != '#') return n;
  auto it = ids_.find(href + 1);
  return it != ids_.end() ? it->second : n;
}

pugi::xml_node Response::result() const {
  for (pugi::xml_node c = response_.first_child(); c; c = c.next_sibling())
    if (c.type() == pugi::node_element) return resolve(c);
  return {};
}

std::vector<pugi::xml_node> Response::items(pugi::xml_node array) const {
  std::vector<pugi::xml_node> out;
  // The array itself may be a reference, and so may each of its items; both are resolved, so
  // callers see the actual elements.
  array = resolve(array);
  for (pugi::xml_node c = array.first_child(); c; c = c.next_sibling())
    if (c.type() == pugi::node_element) out.push_back(resolve(c));
  return out;
}

// A missing field and an empty one both give "". The parent is not resolved here, so pass a node
// obtained from result() or items().
std::string Response::field(pugi::xml_node parent, const char* name) const {
  pugi::xml_node c = childByLocalName(parent, name);
  if (!c) return {};
  return resolve(c).text().get();
}

Response parseResponse(const std::string& body) {
  auto doc = std::make_unique<pugi::xml_document>();
  pugi::xml_parse_result ok = doc->load_buffer(body.data(), body.size(), pugi::parse_default, pugi::encoding_auto);
  pugi::xml_node env = doc->document_element();
  if (!ok || localName(env) != "Envelope" || !childByLocalName(env, "Body"))
    throw NetError(NetErrorKind::BadAnswer, "Resposta SOAP inválida");
  // The envelope counts as level 1, so 100 levels pass and 101 are refused.
  if (profundidadeXml(env) > kProfundidadeMaxima)
    throw NetError(NetErrorKind::BadAnswer, "Resposta SOAP com aninhamento acima do limite de " +
                                                std::to_string(kProfundidadeMaxima) + " níveis");
  pugi::xml_node fault = childByLocalName(childByLocalName(env, "Body"), "Fault");
  if (fault) {
    std::string code = childByLocalName(fault, "faultcode").text().get();
    std::string text = childByLocalName(fault, "faultstring").text().get();
    // SOAP 1.1 puts the reason in faultcode and faultstring; the SOAP 1.2 places, Code/Value and
    // Reason/Text, are read only when those are empty.
    if (code.empty()) code = childByLocalName(childByLocalName(fault, "Code"), "Value").text().get();
    if (text.empty()) text = childByLocalName(childByLocalName(fault, "Reason"), "Text").text().get();
    throw SoapFault(code, text);
  }
  Response r(std::move(doc));
  if (!r.response()) throw NetError(NetErrorKind::BadAnswer, "Resposta SOAP sem conteúdo");
  return r;
}

Response call(HttpClient& http, const std::string& url, const std::string& soapAction, const std::string& ns,
              const std::string& operation, const std::vector<Param>& params) {
  http.setHeader("SOAPAction", "\"" + soapAction + "\"");
  // With throwing on, a status 500 would raise HttpStatus inside post() and its Fault would never
  // be parsed. The switch goes back on along both the normal and the failing path.
  http.setThrowOnHttpError(false);
  HttpResponse r;
  try {
    r = http.post(url, envelope(ns, operation, params), "text/xml; charset=utf-8");
  } catch (...) {
    http.setThrowOnHttpError(true);
    throw;
  }
  http.setThrowOnHttpError(true);
  if (r.status >= 400) {
    // SOAP servers send their Faults with status 500.
    try {
      // Called only for what it throws: a SoapFault goes on to the caller, while any other
      // failure, such as an HTML error page, is dropped in favour of the HttpStatus error below,
      // which carries the status and body.
      parseResponse(r.body);
    } catch (const SoapFault&) {
      throw;
    } catch (...) {
    }
    throw NetError(NetErrorKind::HttpStatus, "HTTP " + std::to_string(r.status) + " do serviço SOAP", r.status, r.body);
  }
  return parseResponse(r.body);
}

void registerInterface(const InterfaceInfo& info) {
  std::lock_guard lock(registryMutex());
  // Registering a name again replaces the earlier description.
  registry()[info.name] = info;
}

// The pointer leads into the map and stays valid as other names are added, because std::map does
// not move its elements; registering the same name again overwrites the object it points to.
const InterfaceInfo* findInterface(const std::string& name) {
  std::lock_guard lock(registryMutex());
  auto it = registry().find(name);
  return it == registry().end() ? nullptr : &it->second;
}

}  // namespace varno::net::soap
