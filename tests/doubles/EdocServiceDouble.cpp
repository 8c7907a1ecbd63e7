/*
 * Plays a tax-registry query endpoint on top of the base class's server. Each GET goes through
 * admit(), which records it and may already answer it with a failure; then the Basic credentials
 * are checked, and the reply is the text stored for the CNPJ and state or a generated refusal. The
 * setters and the handler run on different threads and share the fields under dataMutex_, so
 * answers can be changed while the server runs. registryAnswer() and exceptionAnswer() only build
 * text, fit to be handed to setAnswer().
 */
#include "doubles/EdocServiceDouble.h"

#include <httplib.h>

#include <algorithm>
#include <thread>

namespace varno::doubles {

void EdocServiceDouble::setCredentials(std::string user, std::string password) {
  std::lock_guard lock(dataMutex_);
  user_ = std::move(user);
  password_ = std::move(password);
}

void EdocServiceDouble::setAnswer(const std::string& cnpj, const std::string& uf, std::string body) {
  std::lock_guard lock(dataMutex_);
  answers_[{cnpj, uf}] = std::move(body);
}

void EdocServiceDouble::setTrickle(std::chrono::milliseconds interval, int pieces) {
  std::lock_guard lock(dataMutex_);
  trickle_ = interval;
  // At least one piece, because the handler divides the body size by this number.
  pieces_ = std::max(1, pieces);
}

std::string EdocServiceDouble::registryAnswer(const std::string& cStat, const std::string& xMotivo,
                                              const std::string& uf, const std::vector<Cadastro>& cads) {
  std::string x =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
      "<retConsCad xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"2.00\"><infCons>"
      "<verAplic>SVRS202301</verAplic><cStat>" +
      cStat + "</cStat><xMotivo>" + xmlEscape(xMotivo) + "</xMotivo><UF>" + uf +
      "</UF><dhCons>2026-12-17T10:00:00-03:00</dhCons><cUF>43</cUF>";
  // An empty list gives an answer with the status fields and no infCad, which is the form the
  // default refusal takes.
  for (const auto& c : cads) {
    x += "<infCad><IE>" + c.IE + "</IE><CNPJ>" + c.CNPJ + "</CNPJ><UF>" + c.UF + "</UF><cSit>" + c.cSit +
         "</cSit><indCredNFe>1</indCredNFe><indCredCTe>4</indCredCTe><xNome>" + xmlEscape(c.xNome) + "</xNome>";
    // An empty optional value leaves its element out instead of sending it empty; xCpl and xMun
    // follow the same rule.
    if (!c.xFant.empty()) x += "<xFant>" + xmlEscape(c.xFant) + "</xFant>";
    x += "<xRegApur>" + xmlEscape(c.xRegApur) + "</xRegApur><CNAE>" + c.CNAE + "</CNAE>";
    if (c.ender) {
      x += "<ender><xLgr>" + xmlEscape(c.xLgr) + "</xLgr><nro>" + xmlEscape(c.nro) + "</nro>";
      if (!c.xCpl.empty()) x += "<xCpl>" + xmlEscape(c.xCpl) + "</xCpl>";
      x += "<xBairro>" + xmlEscape(c.xBairro) + "</xBairro><cMun>" + c.cMun + "</cMun>";
      if (!c.xMun.empty()) x += "<xMun>" + xmlEscape(c.xMun) + "</xMun>";
      x += "<CEP>" + c.CEP + "</CEP></ender>";
    }
    x += "</infCad>";
  }
  x += "</infCons></retConsCad>";
  return x;
}

std::string EdocServiceDouble::exceptionAnswer(const std::string& text) {
  return "EspdManNFeException|" + text + "|EXCEPTION;";
}

void EdocServiceDouble::routes(httplib::Server& server) {
  server.Get(kPath, [this](const httplib::Request& req, httplib::Response& res) {
    if (!admit(req, res)) return;
    // Taken only after admit(), which can block until stop() in Timeout mode; the setters would
    // hang behind that wait if the lock were already held.
    std::lock_guard lock(dataMutex_);
    RecordedRequest r;
    r.headers.emplace_back("Authorization", req.get_header_value("Authorization"));
    if (r.basicAuth() != std::make_pair(user_, password_)) {
      res.status = 401;
      res.set_header("WWW-Authenticate", "Basic realm=\"ManagerAPIWeb\"");
      res.set_content("Unauthorized", "text/plain");
      return;
    }
    std::string cnpj = req.get_param_value("CNPJConsCad"), uf = req.get_param_value("UF");
    auto it = answers_.find({cnpj, uf});
    // The fallback puts the requested UF into the refusal, so an unknown pair still gets a
    // well-formed answer.
    std::string body = it != answers_.end()
                           ? it->second
                           : registryAnswer("259", "Rejeição: CNPJ da consulta não cadastrado como contribuinte na UF",
                                            uf, {});
    if (trickle_.count() == 0) {
      res.set_content(body, "application/xml; charset=utf-8");
      return;
    }
    // Rounds up so that no tail is left over: 10 bytes in 3 pieces gives (10 + 2) / 3 = 4, sent as
    // 4, 4 and 2.
    size_t piece = (body.size() + static_cast<size_t>(pieces_) - 1) / static_cast<size_t>(pieces_);
    res.set_chunked_content_provider(
        "application/xml; charset=utf-8",
        [body, piece, interval = trickle_](size_t offset, httplib::DataSink& sink) {
          if (offset >= body.size()) {
            sink.done();
            return true;
          }
          std::this_thread::sleep_for(interval);
          size_t n = std::min(piece, body.size() - offset);
          return sink.write(body.data() + offset, n);
        });
  });
}

}  // namespace varno::doubles
