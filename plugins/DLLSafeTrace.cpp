// The traceability sender loaded on demand by the system.
//
//   const char* envioXML(const char* url, const char* xml, const char* user, const char* password)
//
// POSTs the XML document to url with Basic authentication and returns the service's
// answer. Every failure (no answer, time-out, TLS refused, HTTP error status) returns a
// text that begins with "FALHA", so the caller can never take it for an accepted send.
//
//   void liberaRetornoXML(const char* answer)
//
// Ownership: the returned text is allocated by this library (never null); the caller copies
// it and hands it back to liberaRetornoXML, before unloading the library. No thread-local
// or static state is kept, so the library really leaves the process when it is unloaded.
#include <curl/curl.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

const char* give(const std::string& text) {
  char* out = static_cast<char*>(std::malloc(text.size() + 1));
  if (!out) return nullptr;
  std::memcpy(out, text.c_str(), text.size() + 1);
  return out;
}

size_t collect(char* data, size_t size, size_t count, void* out) {
  static_cast<std::string*>(out)->append(data, size * count);
  return size * count;
}

const char* fail(const std::string& text) { return give("FALHA na comunicação com o serviço Safe Trace: " + text); }

}  // namespace

extern "C" __attribute__((visibility("default"))) const char* envioXML(const char* url, const char* xml,
                                                                        const char* user, const char* password) {
  if (!url || !*url) return fail("endereço vazio");
  CURL* curl = curl_easy_init();
  if (!curl) return fail("libcurl indisponível");
  std::string body;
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
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, 10000L);
  // Read time-out: less than one byte a second for 60 seconds ends the request.
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, 60L);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error);
  CURLcode rc = curl_easy_perform(curl);
  long status = 0;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  curl_slist_free_all(headers);
  curl_easy_cleanup(curl);
  if (rc != CURLE_OK) return fail(*error ? error : curl_easy_strerror(rc));
  if (status >= 400) return fail("HTTP " + std::to_string(status));
  return give(body);
}

extern "C" __attribute__((visibility("default"))) void liberaRetornoXML(const char* answer) {
  std::free(const_cast<char*>(answer));
}
