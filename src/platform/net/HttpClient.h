#pragma once
// HTTP client over libcurl for the outside services.
//
// Every request has an explicit connect time-out, a read time-out (inactivity: no
// byte received for that long ends the request), an overall deadline (a server that
// drips one byte at a time cannot hold the caller past it; a time-out's text names the
// limit that ended it, in milliseconds), a cap on the answer's
// size, TLS peer and host verification on, and only http/https. Redirects are
// followed only when asked, and the credentials (Basic or an Authorization header)
// never go to another scheme, host or port. Failures arrive as net::NetError with a
// kind the callers can tell apart; the texts never carry the password.
#include <chrono>
#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace varno::net {

enum class NetErrorKind {
  Timeout,            // connect or read time-out
  ConnectionRefused,  // nobody listens at the address
  HostNotFound,       // the name does not resolve
  Tls,                // certificate or handshake refused
  HttpStatus,         // the server answered 4xx/5xx (status() tells which)
  BadRequest,         // the request itself is unusable (bad URL, header with a line break)
  BadAnswer,          // the answer cannot be read (not XML, not the expected shape)
  TooLarge,           // the answer is larger than the cap
  Other,
};

class NetError : public std::runtime_error {
 public:
  NetError(NetErrorKind kind, const std::string& message, long status = 0, std::string body = {})
      : std::runtime_error(message), kind_(kind), status_(status), body_(std::move(body)) {}
  NetErrorKind kind() const { return kind_; }
  long status() const { return status_; }        // HttpStatus only
  const std::string& body() const { return body_; }  // HttpStatus only: the answer's body

 private:
  NetErrorKind kind_;
  long status_;
  std::string body_;
};

struct Header {
  std::string name, value;
};

struct HttpResponse {
  long status = 0;
  std::string body;
  std::vector<Header> headers;  // in arrival order (of the last response when redirected)
  // First header of that name (case-insensitive); "" when none.
  std::string header(std::string_view name) const;
};

// Limits every new client starts with; the library sets them from its settings at
// start-up ("net/deadline_ms", "net/max_answer_bytes").
struct Limits {
  std::chrono::milliseconds deadline{60000};
  std::size_t maxAnswerBytes = 16u * 1024u * 1024u;
};
void setDefaultLimits(Limits l);
Limits defaultLimits();

class HttpClient {
 public:
  HttpClient();
  ~HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  void setConnectTimeout(std::chrono::milliseconds t) { connectTimeout_ = t; }
  void setReadTimeout(std::chrono::milliseconds t) { readTimeout_ = t; }
  std::chrono::milliseconds connectTimeout() const { return connectTimeout_; }
  std::chrono::milliseconds readTimeout() const { return readTimeout_; }
  // The whole call (every redirect included) ends after this long, data flowing or not.
  void setDeadline(std::chrono::milliseconds t) { deadline_ = t; }
  std::chrono::milliseconds deadline() const { return deadline_; }
  // An answer body over this many bytes ends the call with NetError(TooLarge).
  void setMaxAnswerBytes(std::size_t n) { maxAnswerBytes_ = n; }
  std::size_t maxAnswerBytes() const { return maxAnswerBytes_; }
  // Up to n redirects (301, 302, 303, 307, 308) are followed; 0 (the default) answers
  // the redirect itself. 301-303 turn a POST into a GET without body, 307 and 308 repeat
  // the method and body. Credentials go only to the first address's origin.
  void setFollowRedirects(int n) { maxRedirects_ = n; }

  // Basic authentication, sent with the first request (no challenge round).
  void setBasicAuth(std::string user, std::string password);
  void clearAuth();
  bool hasAuth() const { return !user_.empty() || !password_.empty(); }

  // Custom headers sent with every request; a value with CR or LF is refused.
  void setHeader(std::string name, std::string value);
  void clearHeaders() { headers_.clear(); }
  const std::vector<Header>& headers() const { return headers_; }

  // Extra trusted certificates (PEM file) in addition to the system's; verification stays on.
  void setCaFile(std::string path) { caFile_ = std::move(path); }

  // When on (the default) a 4xx/5xx answer raises NetError(HttpStatus) carrying the body.
  void setThrowOnHttpError(bool on) { throwOnHttpError_ = on; }

  // Clears authentication, headers and the CA file; time-outs stay.
  void reset();

  HttpResponse get(const std::string& url);
  HttpResponse post(const std::string& url, const std::string& body, const std::string& contentType);
  HttpResponse send(const std::string& method, const std::string& url, const std::string& body,
                    const std::string& contentType);

  // "scheme://host:port" of a URL (no user, password, path or query); "" when unusable.
  static std::string origin(const std::string& url);

 private:
  std::string deadlineText(const std::string& at) const;
  HttpResponse once(const std::string& method, const std::string& url, const std::string& body,
                    const std::string& contentType, bool withAuth,
                    std::chrono::steady_clock::time_point deadline);
  std::chrono::milliseconds connectTimeout_{10000};
  std::chrono::milliseconds readTimeout_{30000};
  std::chrono::milliseconds deadline_;
  std::size_t maxAnswerBytes_;
  int maxRedirects_ = 0;
  std::string user_, password_;
  std::vector<Header> headers_;
  std::string caFile_;
  bool throwOnHttpError_ = true;
};

// Percent-encoding of a query value (RFC 3986 unreserved characters stay).
std::string urlEncode(std::string_view text);
// "k1=v1&k2=v2" with every key and value encoded.
std::string queryString(const std::vector<std::pair<std::string, std::string>>& items);

}  // namespace varno::net
