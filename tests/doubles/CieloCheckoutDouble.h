#pragma once
// Double of the Cielo checkout API:
//   POST   /api/public/v2/token                      Basic client id and secret -> bearer token
//   POST   /api/public/v1/products                   create a payment link
//   PUT    /api/public/v1/products/{id}              update it
//   GET    /api/public/v1/products/{id}              read it
//   DELETE /api/public/v1/products/{id}              delete it (204)
//   GET    /api/public/v1/products/{id}/payments     payments made through the link
//   GET    /api/public/v2/orders/{orderNumber}       one checkout order
//   PUT    /api/public/v2/orders/{orderNumber}/capture[?amount=]   capture
//   PUT    /api/public/v2/orders/{orderNumber}/void[?amount=]      void
// Every call but the token needs "Authorization: Bearer <a token it gave>", else 401.
// An unknown link or order answers 404 with an empty body. setAnswer scripts any other
// answer; the base's failure modes (time-out, 500, malformed body) apply to every call.
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <utility>

#include "doubles/ServiceDouble.h"

namespace varno::doubles {

class CieloCheckoutDouble : public ServiceDouble {
 public:
  static constexpr const char* kTokenPath = "/api/public/v2/token";
  static constexpr const char* kLinksPath = "/api/public/v1/products";
  static constexpr const char* kOrdersPath = "/api/public/v2/orders";

  void setCredentials(std::string clientId, std::string clientSecret);
  // The next token handed out, and its life in seconds.
  void setNextToken(std::string token, long long expiresIn);
  // Every token handed out so far is refused from now on (401).
  void revokeTokens();
  int tokensIssued() const;

  // A link the double knows (as if created earlier), with its JSON answer.
  void addLink(const std::string& id, std::string body);
  bool hasLink(const std::string& id) const;
  // Answer of GET products/{id}/payments.
  void setLinkPayments(const std::string& id, std::string body);
  // Answer of GET orders/{orderNumber}.
  void setOrder(const std::string& orderNumber, std::string body);
  // "status" of the answers to capture and void (default 2 and 5).
  void setTransactionStatus(int capture, int voided);
  // A fixed answer for "METHOD target" (target with its query string), before any other rule.
  void setAnswer(const std::string& method, const std::string& target, int status, std::string body);
  // Runs on the server's thread once a request is answered, before the answer goes out (to
  // break something at that moment); empty: nothing.
  void setAfterAnswer(std::function<void(const std::string& method, const std::string& path, int status)> f);

 protected:
  void routes(httplib::Server& server) override;

 private:
  void handle(const httplib::Request& req, httplib::Response& res);

  mutable std::mutex dataMutex_;
  std::string clientId_ = "client-id", clientSecret_ = "client-secret";
  std::string nextToken_ = "token-1";
  long long expiresIn_ = 1200;
  int issued_ = 0;
  std::set<std::string> validTokens_;
  std::map<std::string, std::string> links_, payments_, orders_;
  int linkCounter_ = 0;
  int captureStatus_ = 2, voidStatus_ = 5;
  std::map<std::string, std::pair<int, std::string>> answers_;
  std::function<void(const std::string&, const std::string&, int)> afterAnswer_;
};

}  // namespace varno::doubles
