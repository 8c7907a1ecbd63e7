/*
 * Serves canned postal-code lookups over SOAP from an in-memory list. A POST passes the base
 * class's admit, is parsed into a CepCall, may be turned into a fault, and is otherwise matched
 * against the stored entries and rendered as an envelope. The same parser rebuilds the call list
 * from recorded requests, so tests see parameters as the handler does. One mutex guards the
 * entries, the expected token and the answer style, which may be changed while the server runs.
 */
#include "doubles/CepServiceDouble.h"

#include <httplib.h>
#include <pugixml.hpp>

#include <algorithm>
#include <cstring>

namespace varno::doubles {

namespace {

// Drops the prefix, so "SOAP-ENV:Body" and "soap:Body" both give "Body". Namespace URIs are not
// compared.
std::string local(const pugi::xml_node& n) {
  const char* c = std::strrchr(n.name(), ':');
  return c ? c + 1 : n.name();
}

// A null node has no children, so a missing Body yields a null node here and parseCall fails
// without a separate check.
pugi::xml_node firstElement(pugi::xml_node n) {
  for (auto c = n.first_child(); c; c = c.next_sibling())
    if (c.type() == pugi::node_element) return c;
  return {};
}

// Returns false before writing to call, so a failed parse leaves it as it was. soapAction is the
// caller's to fill.
bool parseCall(const std::string& body, CepCall& call) {
  pugi::xml_document doc;
  if (!doc.load_buffer(body.data(), body.size())) return false;
  pugi::xml_node env = doc.document_element();
  if (local(env) != "Envelope") return false;
  pugi::xml_node bodyNode;
  for (auto c = env.first_child(); c; c = c.next_sibling())
    if (local(c) == "Body") bodyNode = c;
  pugi::xml_node op = firstElement(bodyNode);
  if (!op) return false;
  call.operation = local(op);
  // Keyed by local name: a repeated parameter keeps its last value, and an empty element gives an
  // empty string.
  for (auto p = op.first_child(); p; p = p.next_sibling())
    if (p.type() == pugi::node_element) call.params[local(p)] = p.text().get();
  return true;
}

// Works byte by byte. The cast matters because toupper is undefined for negative char values,
// which UTF-8 accents can produce. In the default C locale only ASCII letters change, so "ã" does
// not match "Ã".
std::string upper(std::string s) {
  for (auto& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// An empty needle matches everything, which makes an omitted search field no restriction.
bool containsNoCase(const std::string& hay, const std::string& needle) {
  return needle.empty() || upper(hay).find(upper(needle)) != std::string::npos;
}

// The codes passed in use the SOAP-ENV prefix, which this envelope must therefore declare. Callers
// set status 500 themselves, as SOAP 1.1 over HTTP expects for faults.
std::string fault(const std::string& code, const std::string& text) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
         "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\">"
         "<SOAP-ENV:Body><SOAP-ENV:Fault><faultcode>" +
         xmlEscape(code) + "</faultcode><faultstring>" + xmlEscape(text) +
         "</faultstring></SOAP-ENV:Fault></SOAP-ENV:Body></SOAP-ENV:Envelope>";
}

}  // namespace

void CepServiceDouble::add(const CepEntry& e) {
  std::lock_guard lock(dataMutex_);
  entries_.push_back(e);
}

void CepServiceDouble::setExpectedToken(std::optional<std::string> token) {
  std::lock_guard lock(dataMutex_);
  expectedToken_ = std::move(token);
}

void CepServiceDouble::setMultiRef(bool on) {
  std::lock_guard lock(dataMutex_);
  multiRef_ = on;
}

// Parses again on each use. Readability is the only filter, not how the call was answered.
std::vector<CepCall> CepServiceDouble::calls() const {
  std::vector<CepCall> out;
  for (const auto& r : requests()) {
    CepCall c;
    c.soapAction = r.header("SOAPAction");
    if (parseCall(r.body, c)) out.push_back(std::move(c));
  }
  return out;
}

// Reads multiRef_ without locking: the caller must already hold dataMutex_, which is not
// recursive.
std::string CepServiceDouble::answer(const std::string& operation, const std::vector<CepEntry>& found) const {
  return soapAnswer(operation, found, multiRef_);
}

std::string CepServiceDouble::soapAnswer(const std::string& operation, const std::vector<CepEntry>& found,
                                         bool multiRef) {
  std::string head =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
      "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\" "
      "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
      "xmlns:SOAP-ENC=\"http://schemas.xmlsoap.org/soap/encoding/\">"
      "<SOAP-ENV:Body SOAP-ENV:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\" "
      "xmlns:NS2=\"urn:ActionWebService\">"
      "<NS1:" + operation + "Response xmlns:NS1=\"urn:U_KTV-IKTVCep\">";
  auto fields = [](const CepEntry& e) {
    return "<cod_munic xsi:type=\"xsd:string\">" + xmlEscape(e.cod_munic) + "</cod_munic>" +
           "<cep xsi:type=\"xsd:string\">" + xmlEscape(e.cep) + "</cep>" + "<endereco xsi:type=\"xsd:string\">" +
           xmlEscape(e.endereco) + "</endereco>" + "<uf xsi:type=\"xsd:string\">" + xmlEscape(e.uf) + "</uf>" +
           "<nome_munic xsi:type=\"xsd:string\">" + xmlEscape(e.nome_munic) + "</nome_munic>" +
           "<bairro xsi:type=\"xsd:string\">" + xmlEscape(e.bairro) + "</bairro>";
  };
  // The declared size must equal the number of items written below: two entries give
  // "NS2:CepStruct[2]", none gives "[0]".
  std::string arrayType = "SOAP-ENC:arrayType=\"NS2:CepStruct[" + std::to_string(found.size()) + "]\"";
  std::string out = head;
  if (!multiRef) {
    out += "<return xsi:type=\"SOAP-ENC:Array\" " + arrayType + ">";
    for (const auto& e : found) out += "<item xsi:type=\"NS2:CepStruct\">" + fields(e) + "</item>";
    out += "</return></NS1:" + operation + "Response>";
  } else {
    // Id 1 is the array, so entry i takes id i + 2: two entries become #2 and #3. Both loops must
    // keep the same offset or the hrefs point nowhere.
    out += "<return href=\"#1\"/></NS1:" + operation + "Response>";
    out += "<NS2:CepStructArray id=\"1\" xsi:type=\"SOAP-ENC:Array\" " + arrayType + ">";
    for (size_t i = 0; i < found.size(); ++i) out += "<item href=\"#" + std::to_string(i + 2) + "\"/>";
    out += "</NS2:CepStructArray>";
    for (size_t i = 0; i < found.size(); ++i)
      out += "<NS2:CepStruct id=\"" + std::to_string(i + 2) + "\" xsi:type=\"NS2:CepStruct\">" + fields(found[i]) +
             "</NS2:CepStruct>";
  }
  out += "</SOAP-ENV:Body></SOAP-ENV:Envelope>";
  return out;
}

void CepServiceDouble::routes(httplib::Server& server) {
  server.Post(kPath, [this](const httplib::Request& req, httplib::Response& res) {
    if (!admit(req, res)) return;
    CepCall call;
    if (!parseCall(req.body, call)) {
      res.status = 500;
      res.set_content(fault("SOAP-ENV:Client", "Invalid envelope"), "text/xml");
      return;
    }
    // Checked after parsing, so an unreadable envelope gets the client fault even in this mode.
    if (failure() == Failure::Fault) {
      res.status = 500;
      res.set_content(fault("SOAP-ENV:Server", "Serviço temporariamente indisponível"), "text/xml");
      return;
    }
    // Held to the end of the handler, because the searches and answer() read the guarded fields.
    std::lock_guard lock(dataMutex_);
    // Without an expected token the check is off. A missing pHashAut reads as an empty string and
    // is refused unless that is the expected value.
    if (expectedToken_ && call.params["pHashAut"] != *expectedToken_) {
      res.status = 500;
      res.set_content(fault("SOAP-ENV:Server", "Acesso negado"), "text/xml");
      return;
    }
    std::vector<CepEntry> found;
    if (call.operation == "ConsultaCep") {
      // Exact text comparison: "01001-000" does not find an entry stored as "01001000".
      for (const auto& e : entries_)
        if (e.cep == call.params["cep"]) found.push_back(e);
    } else if (call.operation == "ConsultaEndereco") {
      // A missing, non-numeric or negative limit becomes 0 and finds nothing. Clamping comes
      // before the cast, since -1 as size_t would be a huge limit.
      size_t limit = static_cast<size_t>(std::max(0, std::atoi(call.params["limit"].c_str())));
      for (const auto& e : entries_) {
        // All criteria must hold. The three texts match anywhere in the field, while uf must match
        // whole, ignoring case. Entries are taken in the order they were added until the limit is
        // reached.
        if (containsNoCase(e.endereco, call.params["endereco"]) && containsNoCase(e.bairro, call.params["bairro"]) &&
            containsNoCase(e.nome_munic, call.params["nome_munic"]) &&
            (call.params["uf"].empty() || upper(e.uf) == upper(call.params["uf"])) && found.size() < limit)
          found.push_back(e);
      }
    } else {
      res.status = 500;
      res.set_content(fault("SOAP-ENV:Client", "Unknown operation " + call.operation), "text/xml");
      return;
    }
    // No match is not a fault: the client gets a normal answer with an empty array.
    res.set_content(answer(call.operation, found), "text/xml; charset=utf-8");
  });
}

}  // namespace varno::doubles
