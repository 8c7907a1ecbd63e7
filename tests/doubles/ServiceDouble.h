#pragma once
// Base of the outside-service doubles: an HTTP server on 127.0.0.1 at a free port,
// run on its own thread from start() to stop(), that records every request.
//
// Failure modes answer every request the way a broken service does: Timeout holds
// the answer back until stop() (the client's read time-out ends it), Http500 answers
// status 500 with an HTML page, Malformed answers 200 with a body that is no XML.
// Hostile modes: SlowDrip sends a 200 answer one byte per drip interval, never ending
// (only a deadline stops it); Oversize streams a 200 answer of oversizeBytes; Garbage
// answers 200 with random bytes; Raw answers exactly what setRaw() says (any status,
// headers and body: redirects, 204, an HTML login page, JSON, deep nesting...).
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib

namespace varno::doubles {

enum class Failure { None, Timeout, Http500, Malformed, Fault, SlowDrip, Oversize, Garbage, Raw };

struct RawAnswer {
  int status = 200;
  std::string contentType = "text/plain";
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;
};

struct RecordedRequest {
  std::string method;
  std::string path;    // decoded path
  std::string target;  // as sent: path and raw query string
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;
  std::vector<std::pair<std::string, std::string>> query;  // decoded, in order
  std::string header(const std::string& name) const;       // case-insensitive, "" when missing
  std::string queryValue(const std::string& name) const;   // "" when missing
  int queryCount(const std::string& name) const;
  // User and password of a Basic Authorization header ("" when none).
  std::pair<std::string, std::string> basicAuth() const;
};

class ServiceDouble {
 public:
  ServiceDouble();
  virtual ~ServiceDouble();
  ServiceDouble(const ServiceDouble&) = delete;
  ServiceDouble& operator=(const ServiceDouble&) = delete;

  // Binds 127.0.0.1 at a free port and serves on a thread.
  void start();
  // Releases held answers and stops (the destructor does it too).
  void stop();
  int port() const { return port_; }
  // "http://127.0.0.1:<port>"
  std::string baseUrl() const;

  void setFailure(Failure f);
  Failure failure() const;
  // Failure::Raw with this answer; after `times` requests (-1: every one) the double
  // answers normally again (a redirect to itself is then followed to a real answer).
  void setRaw(RawAnswer answer, int times = -1);
  void setDripInterval(std::chrono::milliseconds interval);
  void setOversizeBytes(std::size_t bytes);

  std::vector<RecordedRequest> requests() const;
  std::size_t requestCount() const;
  void clearRequests();

 protected:
  // Derived doubles register their routes here (called by start() before listening).
  virtual void routes(httplib::Server& server) = 0;
  // Records the request; false when a failure mode answered it already.
  bool admit(const httplib::Request& req, httplib::Response& res);

 private:
  std::unique_ptr<httplib::Server> server_;
  std::thread thread_;
  int port_ = 0;
  mutable std::mutex mutex_;
  std::condition_variable released_;
  bool stopping_ = false;
  Failure failure_ = Failure::None;
  RawAnswer raw_;
  int rawTimes_ = -1;
  std::chrono::milliseconds drip_{200};
  std::size_t oversize_ = 32u * 1024u * 1024u;
  std::vector<RecordedRequest> requests_;
};

// Text with the five XML special characters escaped.
std::string xmlEscape(const std::string& s);

}  // namespace varno::doubles
