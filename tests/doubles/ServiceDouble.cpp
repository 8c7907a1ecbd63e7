/*
 * Runs an HTTP server on a background thread and gives the derived doubles a common gate, admit(),
 * which stores each request and then either lets the handler answer or plays the chosen failure
 * itself. start() registers the routes, binds and waits until the server is up; stop() wakes held
 * requests before it joins the thread. Settings, the request log and the stop flag are shared
 * between the test and the server's threads under mutex_.
 */
#include "doubles/ServiceDouble.h"

#include <httplib.h>

#include <algorithm>
#include <cctype>
#include <stdexcept>

namespace varno::doubles {

namespace {
// The size check comes first because std::equal reads as many characters of b as a has. The casts
// are needed since tolower() is undefined for negative char values.
bool sameNoCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}
std::string base64Decode(const std::string& in) {
  static const std::string chars = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  // bits starts at -8 so that a byte comes out once eight bits are there. For "TW", T is 19 (bits
  // -2) and W is 22 (bits 4); val is 19 * 64 + 22 = 1238, and 1238 >> 4 is 77, the letter M.
  int val = 0, bits = -8;
  for (char c : in) {
    auto p = chars.find(c);
    // The "=" padding is not in the alphabet, so it ends the decoding.
    if (p == std::string::npos) break;
    val = (val << 6) + static_cast<int>(p);
    bits += 6;
    if (bits >= 0) {
      out += static_cast<char>((val >> bits) & 0xFF);
      bits -= 8;
    }
  }
  return out;
}
}  // namespace

std::string RecordedRequest::header(const std::string& name) const {
  for (const auto& [k, v] : headers)
    if (sameNoCase(k, name)) return v;
  return {};
}

std::string RecordedRequest::queryValue(const std::string& name) const {
  for (const auto& [k, v] : query)
    if (k == name) return v;
  return {};
}

int RecordedRequest::queryCount(const std::string& name) const {
  return static_cast<int>(std::count_if(query.begin(), query.end(), [&](const auto& p) { return p.first == name; }));
}

std::pair<std::string, std::string> RecordedRequest::basicAuth() const {
  std::string h = header("Authorization");
  // The scheme must be spelled exactly "Basic " here, although the header's name is matched
  // without regard to case.
  if (h.rfind("Basic ", 0) != 0) return {};
  std::string plain = base64Decode(h.substr(6));
  // Only the first colon separates, so a password may contain colons: "a:b:c" gives "a" and "b:c".
  auto colon = plain.find(':');
  if (colon == std::string::npos) return {plain, ""};
  return {plain.substr(0, colon), plain.substr(colon + 1)};
}

ServiceDouble::ServiceDouble() : server_(std::make_unique<httplib::Server>()) {}

// Destroying a std::thread that is still joinable ends the program, so the server thread is joined
// here at the latest.
ServiceDouble::~ServiceDouble() { stop(); }

void ServiceDouble::start() {
  routes(*server_);
  // One request per connection, so an idle kept-alive connection does not hold a server thread.
  server_->set_keep_alive_max_count(1);
  port_ = server_->bind_to_any_port("127.0.0.1");
  if (port_ <= 0) throw std::runtime_error("double: no free port on 127.0.0.1");
  // The port is already bound, so port_ is known before the thread runs. The loop below then keeps
  // start() from returning until the server is running.
  thread_ = std::thread([this] { server_->listen_after_bind(); });
  while (!server_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void ServiceDouble::stop() {
  {
    // The flag changes under the mutex so that a waiter cannot test it, miss the notification and
    // then sleep on.
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  // Must come before the join: handlers held in admit() have to return before the server's thread
  // can finish.
  released_.notify_all();
  if (thread_.joinable()) {
    server_->stop();
    thread_.join();
  }
}

std::string ServiceDouble::baseUrl() const { return "http://127.0.0.1:" + std::to_string(port_); }

void ServiceDouble::setFailure(Failure f) {
  std::lock_guard lock(mutex_);
  failure_ = f;
}

// Also switches the mode to Raw, so no setFailure() call is needed. A times of zero or less is
// never counted down and lasts until the mode is changed.
void ServiceDouble::setRaw(RawAnswer answer, int times) {
  std::lock_guard lock(mutex_);
  raw_ = std::move(answer);
  rawTimes_ = times;
  failure_ = Failure::Raw;
}

void ServiceDouble::setDripInterval(std::chrono::milliseconds interval) {
  std::lock_guard lock(mutex_);
  drip_ = interval;
}

void ServiceDouble::setOversizeBytes(std::size_t bytes) {
  std::lock_guard lock(mutex_);
  oversize_ = bytes;
}

Failure ServiceDouble::failure() const {
  std::lock_guard lock(mutex_);
  return failure_;
}

std::vector<RecordedRequest> ServiceDouble::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

std::size_t ServiceDouble::requestCount() const {
  std::lock_guard lock(mutex_);
  return requests_.size();
}

void ServiceDouble::clearRequests() {
  std::lock_guard lock(mutex_);
  requests_.clear();
}

bool ServiceDouble::admit(const httplib::Request& req, httplib::Response& res) {
  RecordedRequest r;
  r.method = req.method;
  r.path = req.path;
  r.target = req.target;
  r.body = req.body;
  for (const auto& [k, v] : req.headers) r.headers.emplace_back(k, v);
  // The query in the order it was sent (httplib's map is sorted).
  auto q = req.target.find('?');
  if (q != std::string::npos) {
    std::string qs = req.target.substr(q + 1);
    size_t pos = 0;
    // The bound includes the end so that a trailing "&" leads to one last empty item, which is
    // skipped. "a=1&&b" gives a with "1" and b with an empty value.
    while (pos <= qs.size()) {
      size_t amp = qs.find('&', pos);
      std::string item = qs.substr(pos, amp == std::string::npos ? std::string::npos : amp - pos);
      if (!item.empty()) {
        auto eq = item.find('=');
        std::string k = item.substr(0, eq), v = eq == std::string::npos ? "" : item.substr(eq + 1);
        r.query.emplace_back(httplib::detail::decode_url(k, true), httplib::detail::decode_url(v, true));
      }
      if (amp == std::string::npos) break;
      pos = amp + 1;
    }
  }
  std::unique_lock lock(mutex_);
  // Stored before the mode is looked at, so requests that get a failure are in the log too.
  requests_.push_back(std::move(r));
  switch (failure_) {
    case Failure::None:
    // Fault passes as normal because its answer depends on the protocol; a derived handler that
    // supports it asks failure() itself.
    case Failure::Fault:
      return true;
    case Failure::Timeout:
      // Hold the answer back until the double stops; the client gives up first.
      released_.wait(lock, [this] { return stopping_; });
      res.status = 503;
      res.set_content("", "text/plain");
      return false;
    case Failure::Http500:
      res.status = 500;
      res.set_content("<html><body><h1>500 Internal Server Error</h1></body></html>", "text/html");
      return false;
    case Failure::Malformed:
      res.status = 200;
      res.set_content("<html><body>Proxy error: <b>upstream unavailable", "text/xml");
      return false;
    case Failure::SlowDrip: {
      // One byte per interval until the client gives up or the double stops.
      auto interval = drip_;
      res.status = 200;
      // Runs after admit() has returned and released its lock, so it can lock mutex_ again. The
      // wait doubles as the pause between bytes: running out of time sends one more, and stopping
      // ends the stream.
      res.set_chunked_content_provider("text/xml", [this, interval](size_t, httplib::DataSink& sink) {
        {
          std::unique_lock wait(mutex_);
          if (released_.wait_for(wait, interval, [this] { return stopping_; })) return false;
        }
        return sink.write("<", 1);
      });
      return false;
    }
    case Failure::Oversize: {
      const std::size_t total = oversize_;
      res.status = 200;
      // httplib calls this again with the length still missing until the total is reached, so one
      // 64 KiB block serves any size; the default of 32 MiB takes at least 512 calls.
      res.set_content_provider(total, "text/xml", [](size_t, size_t length, httplib::DataSink& sink) {
        static const std::string block(64 * 1024, 'x');
        return sink.write(block.data(), std::min(length, block.size()));
      });
      return false;
    }
    case Failure::Garbage: {
      std::string bytes(4096, '\0');
      unsigned x = 2463534242u;
      for (char& b : bytes) {
        // A fixed start value gives the same bytes on every run, so a failing test can be
        // repeated.
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        b = static_cast<char>(x & 0xFF);
      }
      res.status = 200;
      res.set_content(bytes, "application/octet-stream");
      return false;
    }
    case Failure::Raw: {
      RawAnswer a = raw_;
      // With times 1 the count falls to 0 and the mode returns to None, so this request still gets
      // the raw answer and the next one a normal one.
      if (rawTimes_ > 0 && --rawTimes_ == 0) failure_ = Failure::None;
      res.status = a.status;
      for (const auto& [k, v] : a.headers) res.set_header(k, v);
      // A 204 without a body gets no content at all, while other statuses get a content type even
      // when the body is empty.
      if (!a.body.empty() || a.status != 204) res.set_content(a.body, a.contentType);
      return false;
    }
  }
  return true;
}

// Works character by character in one pass, so the "&" of an inserted entity is not escaped again.
// UTF-8 bytes pass unchanged.
std::string xmlEscape(const std::string& s) {
  std::string out;
  for (char c : s) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&apos;"; break;
      default: out += c;
    }
  }
  return out;
}

}  // namespace varno::doubles
