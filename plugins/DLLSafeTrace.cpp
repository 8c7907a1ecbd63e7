// The traceability sender loaded on demand by the system.
//
//   const char* envioXML(const char* url, const char* xml, const char* user, const char* password)
//   const char* envioXMLLimites(url, xml, user, password, long connectMs, long inactivityMs,
//                               long deadlineMs, unsigned long long maxAnswerBytes)
//
// POSTs the XML document to url with Basic authentication and returns the service's
// answer. envioXML uses the default limits (10 s to connect, 60 s without a byte, 120 s
// for the whole call, 1 MiB of answer); envioXMLLimites takes them from the caller.
//
// Only the service's receipt counts as accepted: an HTTP 2xx answer (not 204) whose body
// is a non-empty readable text or a well-formed XML document. Everything else returns a
// text that begins with "FALHA" and says why: no answer, time-out, an answer over the
// cap, TLS refused, any other status (a redirect is never followed: 302 to a login page
// is a failure), an empty body, an HTML page, JSON, unreadable bytes or broken XML.
//
//   void liberaRetornoXML(const char* answer)
//
// Ownership: the returned text is allocated by this library (never null); the caller copies
// it and hands it back to liberaRetornoXML, before unloading the library. No thread-local
// or static state is kept, so the library really leaves the process when it is unloaded.
#include <curl/curl.h>
#include <pugixml.hpp>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace {

constexpr int kProfundidadeMaxima = 100;

const char* give(const std::string& text) {
  char* out = static_cast<char*>(std::malloc(text.size() + 1));
  if (!out) return nullptr;
  std::memcpy(out, text.c_str(), text.size() + 1);
  return out;
}

struct Answer {
  std::string body;
  std::string contentType;
  unsigned long long cap = 0;
  bool tooLarge = false;
};

size_t collect(char* data, size_t size, size_t count, void* user) {
  auto* a = static_cast<Answer*>(user);
  if (a->body.size() + size * count > a->cap) {
    a->tooLarge = true;
    return 0;
  }
  a->body.append(data, size * count);
  return size * count;
}

size_t header(char* data, size_t size, size_t count, void* user) {
  std::string_view line(data, size * count);
  constexpr std::string_view kName = "content-type:";
  if (line.size() > kName.size()) {
    bool match = true;
    for (std::size_t i = 0; i < kName.size() && match; ++i)
      match = std::tolower(static_cast<unsigned char>(line[i])) == kName[i];
    if (match) {
      std::string v(line.substr(kName.size()));
      for (char& ch : v) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
      static_cast<Answer*>(user)->contentType = v;
    }
  }
  return size * count;
}

const char* fail(const std::string& text) { return give("FALHA na comunicação com o serviço Safe Trace: " + text); }

std::string_view trimmed(std::string_view s) {
  auto b = s.find_first_not_of(" \t\r\n");
  if (b == std::string_view::npos) return {};
  auto e = s.find_last_not_of(" \t\r\n");
  return s.substr(b, e - b + 1);
}

bool startsNoCase(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
  return true;
}

// Valid UTF-8 with no control characters other than tab, CR and LF.
bool readableText(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      if (c < 0x20 && c != '\t' && c != '\r' && c != '\n') return false;
      if (c == 0x7F) return false;
      ++i;
      continue;
    }
    int more = (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : -1;
    if (more < 0 || c == 0xC0 || c == 0xC1 || i + static_cast<std::size_t>(more) >= s.size()) return false;
    for (int k = 1; k <= more; ++k)
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    i += static_cast<std::size_t>(more) + 1;
  }
  return true;
}

int xmlDepth(pugi::xml_node root) {
  int depth = 1, deepest = 1;
  pugi::xml_node n = root;
  while (true) {
    if (pugi::xml_node c = n.first_child()) {
      n = c;
      if (++depth > deepest && (deepest = depth) > kProfundidadeMaxima) return deepest;
      continue;
    }
    while (n != root && !n.next_sibling()) {
      n = n.parent();
      --depth;
    }
    if (n == root) return deepest;
    n = n.next_sibling();
  }
}

// Empty when the body is the service's receipt, else why it is not.
std::string notAReceipt(long status, const Answer& a) {
  if (status < 200 || status > 299) return "HTTP " + std::to_string(status);
  if (status == 204) return "HTTP 204 sem resposta";
  std::string_view body = trimmed(a.body);
  if (body.empty()) return "resposta vazia";
  if (a.contentType.find("html") != std::string::npos || startsNoCase(body, "<!doctype html") ||
      startsNoCase(body, "<html"))
    return "página HTML em vez da resposta do serviço";
  if (a.contentType.find("json") != std::string::npos || body.front() == '{' || body.front() == '[')
    return "resposta JSON em vez da resposta do serviço";
  if (!readableText(body)) return "resposta ilegível";
  if (body.front() == '<') {
    pugi::xml_document doc;
    if (!doc.load_buffer(body.data(), body.size(), pugi::parse_default, pugi::encoding_utf8))
      return "XML inválido na resposta";
    if (!doc.document_element()) return "XML inválido na resposta";
    if (xmlDepth(doc.document_element()) > kProfundidadeMaxima) return "XML com aninhamento acima do limite";
    if (startsNoCase(doc.document_element().name(), "html")) return "página HTML em vez da resposta do serviço";
  }
  return {};
}

const char* send(const char* url, const char* xml, const char* user, const char* password, long connectMs,
                 long inactivityMs, long deadlineMs, unsigned long long maxAnswerBytes) {
  if (!url || !*url) return fail("endereço vazio");
  CURL* curl = curl_easy_init();
  if (!curl) return fail("libcurl indisponível");
  Answer answer;
  answer.cap = maxAnswerBytes;
  char error[CURL_ERROR_SIZE] = {0};
  struct curl_slist* headers = curl_slist_append(nullptr, "Content-Type: text/xml; charset=utf-8");
  curl_easy_setopt(curl, CURLOPT_URL, url);
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_POST, 1L);
  curl_easy_setopt(curl, CURLOPT_POSTFIELDS, xml ? xml : "");
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(curl, CURLOPT_HTTPAUTH, CURLAUTH_BASIC);
  curl_easy_setopt(curl, CURLOPT_USERNAME, user ? user : "");
  curl_easy_setopt(curl, CURLOPT_PASSWORD, password ? password : "");
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, connectMs > 0 ? connectMs : 1L);
  // Inactivity: less than one byte a second for that long ends the request; the
  // deadline ends it whatever flows.
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, inactivityMs >= 1000 ? inactivityMs / 1000 : 1L);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, deadlineMs > 0 ? deadlineMs : 1L);
  curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(maxAnswerBytes));
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &answer);
  curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, header);
  curl_easy_setopt(curl, CURLOPT_HEADERDATA, &answer);
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error);
  CURLcode rc = curl_easy_perform(curl);
  long status = 0;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  curl_slist_free_all(headers);
  curl_easy_cleanup(curl);
  if (answer.tooLarge || rc == CURLE_FILESIZE_EXCEEDED)
    return fail("resposta maior que o limite de " + std::to_string(maxAnswerBytes) + " bytes");
  if (rc == CURLE_OPERATION_TIMEDOUT) return fail("tempo de espera esgotado");
  if (rc != CURLE_OK) return fail(*error ? error : curl_easy_strerror(rc));
  std::string why = notAReceipt(status, answer);
  if (!why.empty()) return fail(why);
  return give(answer.body);
}

}  // namespace

extern "C" __attribute__((visibility("default"))) const char* envioXMLLimites(
    const char* url, const char* xml, const char* user, const char* password, long connectMs, long inactivityMs,
    long deadlineMs, unsigned long long maxAnswerBytes) {
  return send(url, xml, user, password, connectMs, inactivityMs, deadlineMs, maxAnswerBytes);
}

extern "C" __attribute__((visibility("default"))) const char* envioXML(const char* url, const char* xml,
                                                                        const char* user, const char* password) {
  return send(url, xml, user, password, 10000L, 60000L, 120000L, 1024ULL * 1024ULL);
}

extern "C" __attribute__((visibility("default"))) void liberaRetornoXML(const char* answer) {
  std::free(const_cast<char*>(answer));
}
