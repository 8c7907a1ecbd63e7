/*
 * Answers posts with a configured text once admit() has let them through and the Basic credentials
 * match, with the settings shared under dataMutex_.
 */
#include "doubles/SafeTraceServiceDouble.h"

#include <httplib.h>

namespace varno::doubles {

void SafeTraceServiceDouble::setCredentials(std::string user, std::string password) {
  std::lock_guard l(dataMutex_);
  user_ = std::move(user);
  password_ = std::move(password);
}

void SafeTraceServiceDouble::setAnswer(std::string text) {
  std::lock_guard l(dataMutex_);
  answer_ = std::move(text);
}

void SafeTraceServiceDouble::routes(httplib::Server& server) {
  server.Post(kPath, [this](const httplib::Request& req, httplib::Response& res) {
    if (!admit(req, res)) return;
    auto recorded = requests().back();
    std::lock_guard l(dataMutex_);
    if (recorded.basicAuth() != std::make_pair(user_, password_)) {
      // No error status is set here, so the client can tell a refused login only by the text.
      res.set_content("Falha de autenticação", "text/plain; charset=utf-8");
      return;
    }
    res.set_content(answer_, "text/plain; charset=utf-8");
  });
}

}  // namespace varno::doubles
