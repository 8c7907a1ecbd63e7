#pragma once
// HTTP client over libcurl for the outside services.
//
// Every request has an explicit connect time-out and a read time-out (inactivity:
// no byte received for that long ends the request), TLS peer and host
// verification on, and only http/https. Failures arrive as net::NetError with a
// kind the callers can tell apart; the texts never carry the password.
#include <chrono>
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

 private:
  std::chrono::milliseconds connectTimeout_{10000};
  std::chrono::milliseconds readTimeout_{30000};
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
