/*
 * Answers SOAP posts by reading the first element in the Body as the operation and building a
 * response named after it. A request passes admit(), is parsed, is kept as a RavexCall, and only
 * then meets the fault mode and the login check, so calls() also shows the refused ones. Element
 * lookups go by local name, which leaves clients free to choose their prefixes.
 */
#include "doubles/RavexServiceDouble.h"

#include <httplib.h>
#include <pugixml.hpp>

#include <cstring>

namespace varno::doubles {

namespace {
// Drops a namespace prefix: "soap:Body" becomes "Body", and a name without a colon comes back
// whole.
std::string local(const char* name) {
  const char* colon = std::strchr(name, ':');
  return colon ? colon + 1 : name;
}
// Gives a null node when nothing matches. A null pugixml node has no children and empty text, so
// lookups can be chained without a check at each step.
pugi::xml_node child(pugi::xml_node n, const char* name) {
  for (auto c : n.children())
    if (c.type() == pugi::node_element && local(c.name()) == name) return c;
  return {};
}
std::string fault(const std::string& code, const std::string& text) {
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
         "xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body><soap:Fault><faultcode>" +
         xmlEscape(code) + "</faultcode><faultstring>" + xmlEscape(text) +
         "</faultstring></soap:Fault></soap:Body></soap:Envelope>";
}
}  // namespace

void RavexServiceDouble::setCredentials(std::string login, std::string senha) {
  std::lock_guard l(dataMutex_);
  login_ = std::move(login);
  senha_ = std::move(senha);
}

void RavexServiceDouble::setAnswer(int id, std::string mensagem) {
  std::lock_guard l(dataMutex_);
  id_ = id;
  mensagem_ = std::move(mensagem);
}

std::vector<RavexCall> RavexServiceDouble::calls() const {
  std::lock_guard l(dataMutex_);
  return calls_;
}

void RavexServiceDouble::routes(httplib::Server& server) {
  server.Post(kPath, [this](const httplib::Request& req, httplib::Response& res) {
    if (!admit(req, res)) return;
    pugi::xml_document doc;
    pugi::xml_node op;
    if (doc.load_string(req.body.c_str())) {
      for (auto c : child(doc.document_element(), "Body").children())
        if (c.type() == pugi::node_element) {
          op = c;
          break;
        }
    }
    // Reached for text that is not XML, for a missing Body and for an empty one; such a request is
    // in requests() but not in calls().
    if (!op) {
      res.status = 500;
      res.set_content(fault("soap:Client", "Requisição inválida"), "text/xml; charset=utf-8");
      return;
    }
    RavexCall call{req.get_header_value("SOAPAction"), local(op.name()), child(op, "Login").text().get(),
                   child(op, "Senha").text().get(), req.body};
    std::lock_guard l(dataMutex_);
    calls_.push_back(call);
    // failure() locks the base class's mutex while dataMutex_ is held. Code that needs both has to
    // keep this order, or two threads could block each other.
    if (failure() == Failure::Fault) {
      res.status = 500;
      res.set_content(fault("soap:Server", "Servidor indisponível no momento"), "text/xml; charset=utf-8");
      return;
    }
    std::string ns = op.attribute("xmlns").value();
    int id = id_;
    std::string mensagem = mensagem_;
    // A wrong login replaces the configured answer but still travels as an ordinary result, not as
    // a SOAP Fault.
    if (call.login != login_ || call.senha != senha_) {
      id = 0;
      mensagem = "Usuário ou senha inválidos";
    }
    // ImportarViagem carries the identifier inside Viagem, while other operations have it directly
    // under the operation element.
    std::string ident = call.operation == "ImportarViagem" ? child(child(op, "Viagem"), "Identificador").text().get()
                                                           : child(op, "Identificador").text().get();
    std::string body = "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
                       "xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body><" +
                       call.operation + "Response xmlns=\"" + xmlEscape(ns) + "\"><" + call.operation + "Result><Id>" +
                       std::to_string(id) + "</Id><Mensagem>" + xmlEscape(mensagem) + "</Mensagem><Identificador>" +
                       xmlEscape(ident) + "</Identificador></" + call.operation + "Result></" + call.operation +
                       "Response></soap:Body></soap:Envelope>";
    res.set_content(body, "text/xml; charset=utf-8");
  });
}

}  // namespace varno::doubles
