/*
 * Makes blocking HTTP and HTTPS requests with libcurl and returns the status, headers and body, or
 * throws a NetError. get() and post() lead to send(), which follows redirects itself and calls
 * once() for each hop, so that it can decide at each step which method, body and credentials go
 * on. once() sets up a new handle, lets the callbacks gather the answer and watch the time, and
 * turns libcurl's failures into NetError kinds. One deadline, fixed when send() starts, covers the
 * whole chain of hops. The process-wide limits are copied into a client when it is constructed.
 */
#include "platform/net/HttpClient.h"

#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <cctype>
#include <memory>
#include <mutex>

namespace varno::net {

namespace {

void globalInit() {
  // curl_global_init must run before other libcurl use; call_once keeps clients created on several
  // threads from running it twice.
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool equalsNoCase(std::string_view a, std::string_view b) {
  // The sizes are compared first, because std::equal reads as many characters from b as a has.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// A line break inside a header or request line would end it and start another, so such input is
// refused before it reaches libcurl.
bool hasLineBreak(std::string_view s) { return s.find_first_of("\r\n") != std::string_view::npos; }

// "scheme://host:port" of a URL, without user, password, path or query (for messages).
std::string where(const std::string& url) {
  std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> u(curl_url(), &curl_url_cleanup);
  if (!u || curl_url_set(u.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) return "endereço inválido";
  auto part = [&](CURLUPart p) {
    char* s = nullptr;
    std::string r;
    // The flag fills in the scheme's usual port when the URL names none, 443 for https for
    // instance.
    if (curl_url_get(u.get(), p, &s, CURLU_DEFAULT_PORT) == CURLUE_OK && s) r = s;
    curl_free(s);
    return r;
  };
  return part(CURLUPART_SCHEME) + "://" + part(CURLUPART_HOST) + ":" + part(CURLUPART_PORT);
}

// What the callbacks gather during one transfer. once() sets cap before it starts; with the
// initial 0 not even one byte of body would be accepted.
struct Collect {
  std::string body;
  std::vector<Header> headers;
  std::size_t cap = 0;
  bool tooLarge = false;
};

size_t onBody(char* data, size_t size, size_t n, void* user) {
  auto* c = static_cast<Collect*>(user);
  // Checked before appending, so the body never grows past cap. With a cap of 10 and 8 bytes held,
  // a chunk of 2 is taken and a chunk of 4 ends the transfer. libcurl then reports only a write
  // error; tooLarge tells once() the real reason.
  if (c->body.size() + size * n > c->cap) {
    c->tooLarge = true;
    return 0;  // ends the transfer
  }
  c->body.append(data, size * n);
  return size * n;
}

// libcurl calls this once for each header line, and the data has no terminating NUL. The name ends
// at the first colon, so a value may contain colons itself; the blank line that closes the headers
// has none and is ignored.
size_t onHeader(char* data, size_t size, size_t n, void* user) {
  auto* c = static_cast<Collect*>(user);
  std::string_view line(data, size * n);
  while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
  if (line.substr(0, 5) == "HTTP/") {
    c->headers.clear();  // a new response (after 100-continue or a redirect)
  } else if (auto colon = line.find(':'); colon != std::string_view::npos) {
    std::string_view value = line.substr(colon + 1);
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
    c->headers.push_back({std::string(line.substr(0, colon)), std::string(value)});
  }
  return size * n;
}

// Read time-out as inactivity: no byte received or sent for that long once connected;
// and the call's deadline, whatever flows.
struct Watch {
  CURL* curl = nullptr;
  std::chrono::milliseconds limit{0};
  std::chrono::steady_clock::time_point deadline;
  // -1 is not a possible count, so the first call always registers as activity.
  curl_off_t dl = -1, ul = -1;
  std::chrono::steady_clock::time_point last = std::chrono::steady_clock::now();
  // The two flags record which limit stopped the transfer, since libcurl reports the same
  // aborted-by-callback code for both.
  bool expired = false;
  bool pastDeadline = false;
};

// libcurl calls this during the transfer, also while nothing flows, and a non-zero result aborts
// it. With a limit of 30 s and the last byte seen at 10 s, the first call at 40 s or later ends
// the transfer.
int onProgress(void* user, curl_off_t, curl_off_t dlnow, curl_off_t, curl_off_t ulnow) {
  auto* w = static_cast<Watch*>(user);
  auto now = std::chrono::steady_clock::now();
  // Comes first, so that a steady trickle of bytes cannot carry a call past its deadline.
  if (now >= w->deadline) {
    w->pastDeadline = true;
    return 1;
  }
  curl_off_t connected = 0;
  curl_easy_getinfo(w->curl, CURLINFO_CONNECT_TIME_T, &connected);
  // Until the connection exists the idle clock is restarted on each call: that phase belongs to
  // the connection time-out, not the read time-out.
  if (connected == 0 || dlnow != w->dl || ulnow != w->ul) {
    w->dl = dlnow;
    w->ul = ulnow;
    w->last = now;
    return 0;
  }
  if (now - w->last >= w->limit) {
    w->expired = true;
    return 1;
  }
  return 0;
}

struct SlistDeleter {
  void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

// Guards gLimits, which clients on different threads may read while it is being changed.
std::mutex gLimitsMutex;
Limits gLimits;

using UrlHandle = std::unique_ptr<CURLU, decltype(&curl_url_cleanup)>;

std::string urlPart(CURLU* u, CURLUPart p, unsigned flags = 0) {
  char* s = nullptr;
  std::string r;
  if (curl_url_get(u, p, &s, flags) == CURLUE_OK && s) r = s;
  curl_free(s);
  return r;
}

bool isRedirect(long status) {
  // Other 3xx answers, such as 304, go back to the caller as they are.
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

}  // namespace

// Affects clients constructed afterwards; existing ones keep the values they copied.
void setDefaultLimits(Limits l) {
  std::lock_guard lock(gLimitsMutex);
  gLimits = l;
}

Limits defaultLimits() {
  std::lock_guard lock(gLimitsMutex);
  return gLimits;
}

std::string HttpClient::origin(const std::string& url) {
  UrlHandle u(curl_url(), &curl_url_cleanup);
  if (!u || curl_url_set(u.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) return {};
  std::string scheme = urlPart(u.get(), CURLUPART_SCHEME);
  // Scheme and host do not depend on case and the port is always written out, so two spellings of
  // one origin compare equal: HTTPS without a port and https with port 443 give the same text. An
  // address that cannot be parsed gives an empty string.
  for (char& ch : scheme) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  std::string host = urlPart(u.get(), CURLUPART_HOST);
  for (char& ch : host) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return scheme + "://" + host + ":" + urlPart(u.get(), CURLUPART_PORT, CURLU_DEFAULT_PORT);
}

std::string HttpResponse::header(std::string_view name) const {
  // The first match is returned when a header is repeated. A missing header and an empty one both
  // give an empty string.
  for (const auto& h : headers)
    if (equalsNoCase(h.name, name)) return h.value;
  return {};
}

HttpClient::HttpClient() {
  globalInit();
  Limits l = defaultLimits();
  deadline_ = l.deadline;
  maxAnswerBytes_ = l.maxAnswerBytes;
}
HttpClient::~HttpClient() {
  // Do not leave the password lying in freed memory.
  std::fill(password_.begin(), password_.end(), '\0');
}

void HttpClient::setBasicAuth(std::string user, std::string password) {
  user_ = std::move(user);
  password_ = std::move(password);
}

void HttpClient::clearAuth() {
  // Overwritten first, because clear() alone would leave the characters in the string's buffer.
  std::fill(password_.begin(), password_.end(), '\0');
  user_.clear();
  password_.clear();
}

void HttpClient::setHeader(std::string name, std::string value) {
  // A colon would move the point where the name ends. The message shows "?" for a name with a line
  // break, so that it stays on one line.
  if (name.empty() || hasLineBreak(name) || hasLineBreak(value) || name.find(':') != std::string::npos)
    throw NetError(NetErrorKind::BadRequest, "Cabeçalho HTTP inválido: " + (hasLineBreak(name) ? std::string("?") : name));
  for (auto& h : headers_) {
    // A header set again replaces the old value, whatever the case of its name, and keeps its
    // place in the list.
    if (equalsNoCase(h.name, name)) {
      h.value = std::move(value);
      return;
    }
  }
  headers_.push_back({std::move(name), std::move(value)});
}

// Clears the credentials, headers and CA file; the deadline and the answer limit stay as they
// were.
void HttpClient::reset() {
  clearAuth();
  headers_.clear();
  caFile_.clear();
}

HttpResponse HttpClient::get(const std::string& url) { return send("GET", url, {}, {}); }

HttpResponse HttpClient::post(const std::string& url, const std::string& body, const std::string& contentType) {
  return send("POST", url, body, contentType);
}

HttpResponse HttpClient::send(const std::string& method, const std::string& url, const std::string& body,
                              const std::string& contentType) {
  if (hasLineBreak(url) || hasLineBreak(method) || hasLineBreak(contentType))
    throw NetError(NetErrorKind::BadRequest, "Requisição HTTP inválida");
  // Taken once for the whole call: with a deadline of 10 s and a first hop of 7 s, the next hop
  // has 3 s left. A setting of zero or less becomes 1 ms.
  const auto deadline = std::chrono::steady_clock::now() + std::max(std::chrono::milliseconds(1), deadline_);
  const std::string firstOrigin = origin(url);
  std::string at = url, verb = method, payload = body, type = contentType;
  bool withAuth = true;
  for (int hop = 0;; ++hop) {
    HttpResponse r = once(verb, at, payload, type, withAuth, deadline);
    std::string location = r.header("Location");
    // With maxRedirects_ at 3, hops 0 to 3 make at most four requests. A fourth redirect is not
    // followed: it is returned to the caller as an ordinary answer, as is a redirect without a
    // Location.
    if (hop >= maxRedirects_ || !isRedirect(r.status) || location.empty()) {
      if (throwOnHttpError_ && r.status >= 400)
        throw NetError(NetErrorKind::HttpStatus, "HTTP " + std::to_string(r.status) + " de " + where(at), r.status,
                       r.body);
      return r;
    }
    // The next address, relative ones taken against the current one.
    UrlHandle u(curl_url(), &curl_url_cleanup);
    // Setting Location on a handle that already holds the current address makes libcurl resolve
    // it: "/b" keeps the scheme, host and port and replaces the path.
    if (!u || curl_url_set(u.get(), CURLUPART_URL, at.c_str(), 0) != CURLUE_OK ||
        hasLineBreak(location) || curl_url_set(u.get(), CURLUPART_URL, location.c_str(), 0) != CURLUE_OK)
      throw NetError(NetErrorKind::BadAnswer, "Redirecionamento inválido de " + where(at));
    std::string scheme = urlPart(u.get(), CURLUPART_SCHEME);
    if (scheme != "http" && scheme != "https")
      throw NetError(NetErrorKind::BadAnswer, "Redirecionamento para um protocolo não permitido de " + where(at));
    at = urlPart(u.get(), CURLUPART_URL);
    // Credentials belong to the first origin only; once dropped they stay dropped.
    if (origin(at) != firstOrigin) withAuth = false;
    // 303 always continues as a GET without a body, and so does a POST answered with 301 or 302.
    // 307 and 308 repeat the method and body, and a PUT answered with 301 stays a PUT.
    if (r.status == 303 || ((r.status == 301 || r.status == 302) && verb == "POST")) {
      verb = "GET";
      payload.clear();
      type.clear();
    }
  }
}

std::string HttpClient::deadlineText(const std::string& at) const {
  // Names the configured limit of the whole call, not the time the last hop had left.
  return "Tempo limite da chamada (" + std::to_string(deadline_.count()) + " ms) esgotado na comunicação com " + at;
}

HttpResponse HttpClient::once(const std::string& method, const std::string& url, const std::string& body,
                              const std::string& contentType, bool withAuth,
                              std::chrono::steady_clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
  // Must be refused here: libcurl reads a time-out of 0 as no limit. Less than one millisecond
  // left is cut to 0 and ends up here as well.
  if (left.count() <= 0) throw NetError(NetErrorKind::Timeout, deadlineText(where(url)));
  std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> h(curl_easy_init(), &curl_easy_cleanup);
  if (!h) throw NetError(NetErrorKind::Other, "Não foi possível iniciar o cliente HTTP");
  CURL* c = h.get();
  Collect got;
  got.cap = maxAnswerBytes_;
  char errbuf[CURL_ERROR_SIZE] = {0};

  curl_easy_setopt(c, CURLOPT_URL, url.c_str());
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
  // Keeps libcurl from using signals for its time-outs, which matters in a program with several
  // threads.
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errbuf);
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &onBody);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &got);
  curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, &onHeader);
  curl_easy_setopt(c, CURLOPT_HEADERDATA, &got);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
  // 2 requires the certificate to match the host name, in addition to the check of its chain
  // above.
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!caFile_.empty()) curl_easy_setopt(c, CURLOPT_CAINFO, caFile_.c_str());
  // At least 1, because 0 would select libcurl's own default connection time-out.
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(std::max<long long>(1, connectTimeout_.count())));
  curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(left.count()));
  // Stops early when the server announces a larger size; onBody catches answers whose size is not
  // announced.
  curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(maxAnswerBytes_));
  Watch watch;
  watch.curl = c;
  watch.limit = std::max(std::chrono::milliseconds(1), readTimeout_);
  watch.deadline = deadline;
  // The progress callback is only called when this option is off.
  curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, &onProgress);
  curl_easy_setopt(c, CURLOPT_XFERINFODATA, &watch);
  if (withAuth && hasAuth()) {
    curl_easy_setopt(c, CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_BASIC));
    curl_easy_setopt(c, CURLOPT_USERNAME, user_.c_str());
    curl_easy_setopt(c, CURLOPT_PASSWORD, password_.c_str());
  }

  std::unique_ptr<curl_slist, SlistDeleter> list;
  auto add = [&](const std::string& line) {
    curl_slist* n = curl_slist_append(list.get(), line.c_str());
    // On failure the old list is untouched and list still owns it. On success the result is the
    // head of the same list, so ownership is released before reset() to keep it from being freed.
    if (!n) throw NetError(NetErrorKind::Other, "Memória insuficiente");
    list.release();
    list.reset(n);
  };
  for (const auto& hd : headers_)
    if (withAuth || !equalsNoCase(hd.name, "Authorization")) add(hd.name + ": " + hd.value);
  // An empty value removes the header, so libcurl does not wait for a 100-continue before sending
  // a large body.
  add("Expect:");
  if (!contentType.empty()) add("Content-Type: " + contentType);
  // libcurl keeps the pointer without copying, so list must live until the transfer ends.
  curl_easy_setopt(c, CURLOPT_HTTPHEADER, list.get());

  if (method == "GET") {
    curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
  } else if (method == "POST") {
    curl_easy_setopt(c, CURLOPT_POST, 1L);
    // The body is not copied either and must outlive the transfer. Its size is passed separately,
    // so it may contain NUL bytes.
    curl_easy_setopt(c, CURLOPT_POSTFIELDS, body.data());
    curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
  } else {
    curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, method.c_str());
    if (!body.empty()) {
      curl_easy_setopt(c, CURLOPT_POSTFIELDS, body.data());
      curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    }
  }

  CURLcode rc = curl_easy_perform(c);
  if (rc != CURLE_OK) {
    std::string at = where(url);
    // Tested before the other causes, because the callback's refusal would otherwise look like a
    // plain write error.
    if (got.tooLarge || rc == CURLE_FILESIZE_EXCEEDED)
      throw NetError(NetErrorKind::TooLarge, "Resposta maior que o limite de " + std::to_string(maxAnswerBytes_) +
                                                 " bytes de " + at);
    // Each time-out names the limit that ended it: libcurl's own time-out is the call's deadline
    // once connected, and while connecting whichever of the two is the shorter.
    curl_off_t connected = 0, secured = 0;
    curl_easy_getinfo(c, CURLINFO_CONNECT_TIME_T, &connected);
    curl_easy_getinfo(c, CURLINFO_APPCONNECT_TIME_T, &secured);
    // For https the connection counts as made only after the TLS handshake, which libcurl includes
    // in its connection time-out.
    const bool conectado = connected > 0 && (secured > 0 || url.rfind("https:", 0) != 0);
    // Not yet connected, with 2 s left and a connection limit of 5 s, the deadline is the one that
    // struck. With 30 s left the 5 s limit struck, and the switch below names the connection time.
    if (watch.pastDeadline ||
        (rc == CURLE_OPERATION_TIMEDOUT && (conectado || left <= connectTimeout_ ||
                                            std::chrono::steady_clock::now() >= deadline)))
      throw NetError(NetErrorKind::Timeout, deadlineText(at));
    if (rc == CURLE_ABORTED_BY_CALLBACK && watch.expired)
      throw NetError(NetErrorKind::Timeout, "Tempo de espera por dados (" + std::to_string(watch.limit.count()) +
                                                " ms) esgotado na comunicação com " + at);
    switch (rc) {
      case CURLE_OPERATION_TIMEDOUT:
        throw NetError(NetErrorKind::Timeout, "Tempo de conexão (" + std::to_string(connectTimeout_.count()) +
                                                  " ms) esgotado na comunicação com " + at);
      case CURLE_COULDNT_CONNECT:
        throw NetError(NetErrorKind::ConnectionRefused, "Conexão recusada por " + at);
      case CURLE_COULDNT_RESOLVE_HOST:
        throw NetError(NetErrorKind::HostNotFound, "Servidor não encontrado: " + at);
      case CURLE_URL_MALFORMAT:
      case CURLE_UNSUPPORTED_PROTOCOL:
        throw NetError(NetErrorKind::BadRequest, "Endereço inválido: " + at);
      case CURLE_SSL_CONNECT_ERROR:
      case CURLE_PEER_FAILED_VERIFICATION:
      case CURLE_SSL_CERTPROBLEM:
      case CURLE_SSL_CIPHER:
      case CURLE_SSL_CACERT_BADFILE:
        throw NetError(NetErrorKind::Tls, "Falha na conexão segura com " + at + ": " + curl_easy_strerror(rc));
      default:
        // libcurl's error buffer usually says more than the general text for the code, but it may
        // be empty.
        throw NetError(NetErrorKind::Other,
                       "Falha na comunicação com " + at + ": " + (errbuf[0] ? errbuf : curl_easy_strerror(rc)));
    }
  }
  HttpResponse r;
  // A status such as 404 is a completed transfer here; send() decides whether it becomes an error.
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &r.status);
  r.body = std::move(got.body);
  r.headers = std::move(got.headers);
  return r;
}

std::string urlEncode(std::string_view text) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  // Room for the worst case, where each byte becomes three characters.
  out.reserve(text.size() * 3);
  // Unsigned, so that bytes from 128 up give valid indexes into hex. Encoding goes byte by byte: a
  // space becomes %20, and the two UTF-8 bytes of "ã" become %C3%A3.
  for (unsigned char ch : text) {
    if ((ch >= '0' && ch <= '9') || (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || ch == '-' || ch == '_' || ch == '.' || ch == '~') {
      out += static_cast<char>(ch);
    } else {
      out += '%';
      out += hex[ch >> 4];
      out += hex[ch & 15];
    }
  }
  return out;
}

// Keeps the order and repeated names and adds no leading "?": a with "1 2" and b with "&" give
// "a=1%202&b=%26".
std::string queryString(const std::vector<std::pair<std::string, std::string>>& items) {
  std::string out;
  for (const auto& [k, v] : items) {
    if (!out.empty()) out += '&';
    out += urlEncode(k) + "=" + urlEncode(v);
  }
  return out;
}

}  // namespace varno::net
