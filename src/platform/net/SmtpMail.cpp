#include "platform/net/SmtpMail.h"

#include <curl/curl.h>
#include <sys/socket.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <ctime>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <vector>

#include "platform/net/HttpClient.h"

namespace varno::net {

namespace {

std::mutex caMutex;
std::string gCaFile;

struct CurlFree {
  void operator()(CURL* c) const { curl_easy_cleanup(c); }
  void operator()(curl_mime* m) const { curl_mime_free(m); }
  void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

bool temQuebra(const std::string& s) { return s.find_first_of("\r\n") != std::string::npos || s.find('\0') != std::string::npos; }

bool ascii(const std::string& s) {
  for (unsigned char ch : s)
    if (ch < 0x20 || ch > 0x7e) return false;
  return true;
}

std::string base64(const std::string& in) {
  static const char* t = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  size_t i = 0;
  for (; i + 2 < in.size(); i += 3) {
    unsigned v = (unsigned char)in[i] << 16 | (unsigned char)in[i + 1] << 8 | (unsigned char)in[i + 2];
    out += t[v >> 18 & 63];
    out += t[v >> 12 & 63];
    out += t[v >> 6 & 63];
    out += t[v & 63];
  }
  if (i + 1 == in.size()) {
    unsigned v = (unsigned char)in[i] << 16;
    out += t[v >> 18 & 63];
    out += t[v >> 12 & 63];
    out += "==";
  } else if (i + 2 == in.size()) {
    unsigned v = (unsigned char)in[i] << 16 | (unsigned char)in[i + 1] << 8;
    out += t[v >> 18 & 63];
    out += t[v >> 12 & 63];
    out += t[v >> 6 & 63];
    out += '=';
  }
  return out;
}

// RFC 2047 word for a header text that is not plain ASCII.
std::string cabecalho(const std::string& s) { return ascii(s) ? s : "=?UTF-8?B?" + base64(s) + "?="; }

std::string dataRfc2822() {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&now, &tm);
  char buf[64];
  std::strftime(buf, sizeof buf, "%a, %d %b %Y %H:%M:%S +0000", &tm);
  return buf;
}

// The conversation as far as it went: the server's last line (the reason of a refusal) and
// what the client awaits an answer to (a time-out says which step hung). Only the command's
// verb is kept: an AUTH line carries credentials.
struct Conversa {
  std::string servidor;
  std::string comando;   // the last command's verb
  bool dados = false;    // the message went out after DATA
};

int debugServidor(CURL*, curl_infotype type, char* data, size_t size, void* user) {
  auto* c = static_cast<Conversa*>(user);
  if (type == CURLINFO_HEADER_IN) {
    std::string line(data, size);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    if (!line.empty()) c->servidor = line;
  } else if (type == CURLINFO_HEADER_OUT) {
    std::string verbo(data, std::min(size, std::string(data, size).find_first_of(" \r\n")));
    for (char& ch : verbo) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    if (!verbo.empty()) {
      c->comando = verbo;
      c->dados = false;
    }
  } else if (type == CURLINFO_DATA_OUT && c->comando == "DATA") {
    c->dados = true;
  }
  return 0;
}

std::string aguardado(const Conversa& c) {
  if (c.comando.empty()) return "a saudação do servidor";
  if (c.dados) return "a resposta ao fim da mensagem";
  return "a resposta a " + c.comando;
}

// The whole conversation ends at the deadline: libcurl's own time-out does not govern the
// wait for the server's answer after the message (its server-response wait does, and after an
// abort it still waits that long for the answer to QUIT). Past the deadline the connection is
// shut, so that nothing more is waited for.
struct Prazo {
  std::chrono::steady_clock::time_point fim;
  curl_socket_t socket = CURL_SOCKET_BAD;  // the connection's, as libcurl opened it
  bool esgotado = false;
};

int guardaSocket(void* p, curl_socket_t s, curlsocktype) {
  static_cast<Prazo*>(p)->socket = s;
  return CURL_SOCKOPT_OK;
}

int confereprazo(void* p, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto* prazo = static_cast<Prazo*>(p);
  if (std::chrono::steady_clock::now() < prazo->fim) return 0;
  prazo->esgotado = true;
  if (prazo->socket != CURL_SOCKET_BAD) ::shutdown(prazo->socket, SHUT_RDWR);
  return 1;
}

}  // namespace

SmtpTimeouts prazosConfigurados() {
  SmtpTimeouts t;
  t.total = defaultLimits().deadline;
  t.connect = std::min(t.connect, t.total);
  return t;
}

void setSmtpCaFile(std::string path) {
  std::lock_guard l(caMutex);
  gCaFile = std::move(path);
}

void EnviarEmail(const SmtpMensagem& m, SmtpTimeouts t) {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  for (const std::string* s : {&m.host, &m.usuario, &m.remetente, &m.nomeRemetente, &m.destinatario, &m.assunto,
                               &m.nomeAnexo})
    if (temQuebra(*s)) throw std::runtime_error("Texto com quebra de linha em um campo do cabeçalho do e-mail.");
  if (m.host.empty() || m.porta <= 0 || m.porta > 65535)
    throw std::runtime_error("Servidor de e-mail ou porta inválidos.");
  if (m.destinatario.empty()) throw std::runtime_error("E-mail sem destinatário.");

  // What the handle refers to outlives it: cleaning the handle up still says QUIT, calls back
  // and writes into these.
  const auto conexao = std::min(t.connect, t.total);
  Prazo prazo{std::chrono::steady_clock::now() + t.total};
  Conversa conversa;
  char erro[CURL_ERROR_SIZE] = {0};
  std::unique_ptr<curl_slist, CurlFree> rcpt, headers;
  std::unique_ptr<curl_mime, CurlFree> mime;
  std::unique_ptr<CURL, CurlFree> c(curl_easy_init());
  if (!c) throw std::runtime_error("Não foi possível iniciar o envio do e-mail.");
  CURL* h = c.get();
  const bool implicita = m.ssl && m.porta == 465;
  std::string url = std::string(implicita ? "smtps://" : "smtp://") + m.host + ":" + std::to_string(m.porta);
  curl_easy_setopt(h, CURLOPT_URL, url.c_str());
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
  // Without the switch TLS is still used when the server offers it.
  curl_easy_setopt(h, CURLOPT_USE_SSL, static_cast<long>(m.ssl ? CURLUSESSL_ALL : CURLUSESSL_TRY));
  curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
  {
    std::lock_guard l(caMutex);
    if (!gCaFile.empty()) curl_easy_setopt(h, CURLOPT_CAINFO, gCaFile.c_str());
  }
  curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(std::max<long long>(1, conexao.count())));
  curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(std::max<long long>(1, t.total.count())));
  curl_easy_setopt(h, CURLOPT_SOCKOPTFUNCTION, guardaSocket);
  curl_easy_setopt(h, CURLOPT_SOCKOPTDATA, &prazo);
  curl_easy_setopt(h, CURLOPT_SERVER_RESPONSE_TIMEOUT,
                   static_cast<long>(std::chrono::ceil<std::chrono::seconds>(t.total).count()));
  curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, confereprazo);
  curl_easy_setopt(h, CURLOPT_XFERINFODATA, &prazo);
  curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  if (m.autenticado) {
    curl_easy_setopt(h, CURLOPT_USERNAME, m.usuario.c_str());
    curl_easy_setopt(h, CURLOPT_PASSWORD, m.senha.c_str());
  }
  std::string from = "<" + m.remetente + ">", to = "<" + m.destinatario + ">";
  curl_easy_setopt(h, CURLOPT_MAIL_FROM, from.c_str());
  rcpt.reset(curl_slist_append(nullptr, to.c_str()));
  curl_easy_setopt(h, CURLOPT_MAIL_RCPT, rcpt.get());

  std::vector<std::string> linhas = {
      "Date: " + dataRfc2822(),
      "From: " + (m.nomeRemetente.empty() ? from : "\"" + cabecalho(m.nomeRemetente) + "\" " + from),
      "To: " + to,
      "Subject: " + cabecalho(m.assunto),
  };
  curl_slist* raw = nullptr;
  for (const auto& l : linhas) raw = curl_slist_append(raw, l.c_str());
  headers.reset(raw);
  curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.get());

  mime.reset(curl_mime_init(h));
  curl_mimepart* texto = curl_mime_addpart(mime.get());
  curl_mime_data(texto, m.corpo.c_str(), m.corpo.size());
  curl_mime_type(texto, "text/plain; charset=UTF-8");
  curl_mime_encoder(texto, "base64");
  if (!m.anexo.empty()) {
    curl_mimepart* anexo = curl_mime_addpart(mime.get());
    if (curl_mime_filedata(anexo, m.anexo.c_str()) != CURLE_OK)
      throw std::runtime_error("Não foi possível ler o anexo do e-mail.");
    if (!m.nomeAnexo.empty()) curl_mime_filename(anexo, m.nomeAnexo.c_str());
    curl_mime_type(anexo, "text/plain");
    curl_mime_encoder(anexo, "base64");
  }
  curl_easy_setopt(h, CURLOPT_MIMEPOST, mime.get());

  curl_easy_setopt(h, CURLOPT_DEBUGFUNCTION, debugServidor);
  curl_easy_setopt(h, CURLOPT_DEBUGDATA, &conversa);
  curl_easy_setopt(h, CURLOPT_VERBOSE, 1L);  // feeds the callback only; nothing is printed
  curl_easy_setopt(h, CURLOPT_ERRORBUFFER, erro);

  CURLcode rc = curl_easy_perform(h);
  const std::string onde = "Tempo esgotado no envio do e-mail a " + m.host + ":" + std::to_string(m.porta) +
                           " aguardando " + aguardado(conversa) + ": ";
  // The limit that ended it: the connection's only while connecting (up to the greeting and the
  // log-in) and when it is the shorter one; otherwise the session's deadline.
  if (prazo.esgotado || rc == CURLE_OPERATION_TIMEDOUT) {
    const bool conectando = conversa.comando.empty() || conversa.comando == "EHLO" || conversa.comando == "HELO" ||
                            conversa.comando == "AUTH" || conversa.comando == "STARTTLS";
    if (!prazo.esgotado && conectando && conexao < t.total && std::chrono::steady_clock::now() < prazo.fim)
      throw std::runtime_error(onde + "prazo de conexão de " + std::to_string(conexao.count()) + " ms.");
    throw std::runtime_error(onde + "prazo total de " + std::to_string(t.total.count()) + " ms.");
  }
  if (rc != CURLE_OK) {
    std::string msg = erro[0] ? erro : curl_easy_strerror(rc);
    long code = 0;
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &code);
    if (code >= 400 && !conversa.servidor.empty()) msg += " (" + conversa.servidor + ")";
    throw std::runtime_error(msg);
  }
}

}  // namespace varno::net
