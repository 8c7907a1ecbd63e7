/*
 * Plays a payment-link and order API from in-memory maps that tests fill through the setters.
 * Every request runs through one handler: the base class's admit, then handle, then an optional
 * callback. Inside handle the order decides the outcome: token request, bearer check, scripted
 * answers, links, orders, and finally 404. A client must therefore fetch a token before anything
 * else works. The setters and handle share one mutex, and the callback runs outside it.
 */
#include "doubles/CieloCheckoutDouble.h"

#include <httplib.h>

#include <nlohmann/json.hpp>

namespace varno::doubles {

namespace {

using json = nlohmann::ordered_json;

bool startsWith(const std::string& s, const std::string& p) { return s.rfind(p, 0) == 0; }

// With an empty body no content type is set either.
void answerJson(httplib::Response& res, int status, const std::string& body) {
  res.status = status;
  if (!body.empty()) res.set_content(body, "application/json; charset=utf-8");
}

// Builds the whole answer from the request alone, filling absent fields with defaults. The request
// must be an object with string values for the fields read here, and price and weight must be
// numeric text or empty.
std::string linkAnswer(const std::string& id, const json& request) {
  json j = json::object();
  j["id"] = id;
  j["shortUrl"] = "https://cielolink.com.br/" + id;
  j["link"] = "https://cieloecommerce.cielo.com.br/transactionalvnext/order/buynow/" + id;
  j["type"] = request.value("Type", "Asset");
  j["name"] = request.value("name", "");
  j["description"] = request.value("description", "");
  j["showDescription"] = request.value("showDescription", "false") == "true";
  // The service answers the price as a number of cents.
  std::string price = request.value("price", "0");
  // "1990" becomes the number 1990; an absent or empty price becomes 0.
  j["price"] = std::stoll(price.empty() ? "0" : price);
  j["weight"] = std::stoll(request.value("weight", "0").empty() ? "0" : request.value("weight", "0"));
  j["softDescriptor"] = request.value("SoftDescriptor", "");
  j["expirationDate"] = "2027-01-10T15:30:00.000Z";
  j["maxNumberOfInstallments"] = 1;
  j["quantity"] = 1;
  j["shipping"] = json{{"type", "Free"}};
  return j.dump();
}

}  // namespace

void CieloCheckoutDouble::setCredentials(std::string clientId, std::string clientSecret) {
  std::lock_guard l(dataMutex_);
  clientId_ = std::move(clientId);
  clientSecret_ = std::move(clientSecret);
}

// The token stays in place for every later token request until it is set again. expiresIn is only
// reported to the client: nothing here expires a token by time.
void CieloCheckoutDouble::setNextToken(std::string token, long long expiresIn) {
  std::lock_guard l(dataMutex_);
  nextToken_ = std::move(token);
  expiresIn_ = expiresIn;
}

// nextToken_ is kept, so a new token request makes the same string valid again unless another was
// set.
void CieloCheckoutDouble::revokeTokens() {
  std::lock_guard l(dataMutex_);
  validTokens_.clear();
}

// Counts successful token answers, not distinct tokens; revoking does not reset it.
int CieloCheckoutDouble::tokensIssued() const {
  std::lock_guard l(dataMutex_);
  return issued_;
}

void CieloCheckoutDouble::addLink(const std::string& id, std::string body) {
  std::lock_guard l(dataMutex_);
  links_[id] = std::move(body);
}

bool CieloCheckoutDouble::hasLink(const std::string& id) const {
  std::lock_guard l(dataMutex_);
  return links_.count(id) != 0;
}

// Seen only while the link itself exists, since handle looks up the link first and answers 404
// without it.
void CieloCheckoutDouble::setLinkPayments(const std::string& id, std::string body) {
  std::lock_guard l(dataMutex_);
  payments_[id] = std::move(body);
}

// The body is returned as given. An order must be set here before capture or void can succeed too.
void CieloCheckoutDouble::setOrder(const std::string& orderNumber, std::string body) {
  std::lock_guard l(dataMutex_);
  orders_[orderNumber] = std::move(body);
}

void CieloCheckoutDouble::setTransactionStatus(int capture, int voided) {
  std::lock_guard l(dataMutex_);
  captureStatus_ = capture;
  voidStatus_ = voided;
}

// The key must match exactly, for example "PUT /api/public/v2/orders/1001/capture?amount=500". It
// is looked up after the token route and the bearer check, so a call without a valid token still
// gets 401.
void CieloCheckoutDouble::setAnswer(const std::string& method, const std::string& target, int status,
                                    std::string body) {
  std::lock_guard l(dataMutex_);
  answers_[method + " " + target] = {status, std::move(body)};
}

void CieloCheckoutDouble::routes(httplib::Server& server) {
  auto h = [this](const httplib::Request& req, httplib::Response& res) {
    if (!admit(req, res)) return;
    handle(req, res);
    // The callback is copied under the lock and run after its release, so it may call the setters,
    // which take the same non-recursive mutex. Requests refused by admit never reach it.
    std::function<void(const std::string&, const std::string&, int)> depois;
    {
      std::lock_guard l(dataMutex_);
      depois = afterAnswer_;
    }
    if (depois) depois(req.method, req.path, res.status);
  };
  // The pattern takes any path, leaving routing and the 404 for unknown paths to handle.
  server.Get(".*", h);
  server.Post(".*", h);
  server.Put(".*", h);
  server.Delete(".*", h);
  server.Patch(".*", h);
}

void CieloCheckoutDouble::setAfterAnswer(std::function<void(const std::string&, const std::string&, int)> f) {
  std::lock_guard l(dataMutex_);
  afterAnswer_ = std::move(f);
}

// Holds the lock throughout, so map iterators stay valid and counters consistent. Calling hasLink
// or a setter from here would deadlock.
void CieloCheckoutDouble::handle(const httplib::Request& req, httplib::Response& res) {
  std::lock_guard l(dataMutex_);
  const std::string& path = req.path;
  if (req.method == "POST" && path == kTokenPath) {
    // A temporary record is built just to use its basicAuth() on the header.
    RecordedRequest r;
    r.headers.emplace_back("Authorization", req.get_header_value("Authorization"));
    if (r.basicAuth() != std::make_pair(clientId_, clientSecret_)) {
      answerJson(res, 401, R"({"error":"invalid_client"})");
      return;
    }
    ++issued_;
    // A set, so handing out the same token twice adds nothing, though issued_ still grows.
    validTokens_.insert(nextToken_);
    json j = json::object();
    j["access_token"] = nextToken_;
    j["token_type"] = "bearer";
    j["expires_in"] = expiresIn_;
    answerJson(res, 201, j.dump());
    return;
  }
  const std::string auth = req.get_header_value("Authorization");
  // "Bearer " has seven characters, hence substr(7); the prefix test runs first, so the string is
  // long enough.
  if (!startsWith(auth, "Bearer ") || validTokens_.count(auth.substr(7)) == 0) {
    answerJson(res, 401, R"({"message":"Authorization has been denied for this request."})");
    return;
  }
  if (auto it = answers_.find(req.method + " " + req.target); it != answers_.end()) {
    answerJson(res, it->second.first, it->second.second);
    return;
  }

  // The trailing slash keeps a longer name such as "/productsX" from matching. A GET on the bare
  // links path falls through to the last 404.
  const std::string links = std::string(kLinksPath) + "/", orders = std::string(kOrdersPath) + "/";
  if (path == kLinksPath && req.method == "POST") {
    // The false argument makes a parse error return a discarded value instead of throwing.
    json request = json::parse(req.body, nullptr, false);
    if (request.is_discarded() || !request.is_object()) {
      answerJson(res, 400, R"({"message":"The request is invalid."})");
      return;
    }
    // The first id is "a1b2c3d4-1". The counter never goes back, so deleting a link does not free
    // its id for reuse.
    std::string id = "a1b2c3d4-" + std::to_string(++linkCounter_);
    links_[id] = linkAnswer(id, request);
    answerJson(res, 201, links_[id]);
    return;
  }
  if (startsWith(path, links)) {
    std::string rest = path.substr(links.size());
    // "/payments" has nine characters, and the strict comparison demands a non-empty id before it:
    // "a1b2c3d4-1/payments" gives "a1b2c3d4-1".
    bool pays = rest.size() > 9 && rest.compare(rest.size() - 9, 9, "/payments") == 0;
    std::string id = pays ? rest.substr(0, rest.size() - 9) : rest;
    auto link = links_.find(id);
    if (link == links_.end()) {
      answerJson(res, 404, "");
      return;
    }
    if (pays && req.method == "GET") {
      auto p = payments_.find(id);
      answerJson(res, 200, p != payments_.end() ? p->second
                                                 : json{{"$id", "1"}, {"productId", id}, {"orders", json::array()}}.dump());
    } else if (!pays && req.method == "GET") {
      answerJson(res, 200, link->second);
    } else if (!pays && req.method == "PUT") {
      json request = json::parse(req.body, nullptr, false);
      if (request.is_discarded() || !request.is_object()) {
        answerJson(res, 400, R"({"message":"The request is invalid."})");
        return;
      }
      // Replaces rather than merges: a field left out of the update returns to its default.
      link->second = linkAnswer(id, request);
      answerJson(res, 200, link->second);
    } else if (!pays && req.method == "DELETE") {
      // Stored payments stay, and show again if a link with this id is added later.
      links_.erase(link);
      answerJson(res, 204, "");
    } else {
      answerJson(res, 405, "");
    }
    return;
  }
  if (startsWith(path, orders)) {
    std::string rest = path.substr(orders.size());
    std::string action;
    // Splits "1001/capture" into order "1001" and action "/capture". The path carries no query
    // string, so an amount does not disturb the match.
    for (const char* a : {"/capture", "/void"}) {
      std::string s = a;
      if (rest.size() > s.size() && rest.compare(rest.size() - s.size(), s.size(), s) == 0) {
        action = s;
        rest = rest.substr(0, rest.size() - s.size());
      }
    }
    auto order = orders_.find(rest);
    if (order == orders_.end()) {
      answerJson(res, 404, "");
      return;
    }
    if (action.empty() && req.method == "GET") {
      answerJson(res, 200, order->second);
    } else if (!action.empty() && req.method == "PUT") {
      json j = json::object();
      j["success"] = true;
      // Only this number tells capture from void. The stored order is not changed, so a later GET
      // returns the same body until setOrder replaces it.
      j["status"] = action == "/capture" ? captureStatus_ : voidStatus_;
      j["returnCode"] = "6";
      j["returnMessage"] = "Operation Successful";
      answerJson(res, 200, j.dump());
    } else {
      answerJson(res, 405, "");
    }
    return;
  }
  answerJson(res, 404, "");
}

}  // namespace varno::doubles
