/*
 * Runs a small SMTP server on a loopback port and keeps what each client sent as a session:
 * commands, credentials, addresses and message. serve() accepts connections on one thread and
 * hands them one after another to atende(), which speaks the protocol and can refuse or fall
 * silent at a chosen step. The test reads copies through sessoes() and takes the stored message
 * apart afterwards with cabecalho() and partes(). The session list and the refusal settings are
 * shared under m_.
 */
#include "doubles/SmtpDouble.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <stdexcept>

namespace varno::doubles {

namespace {

std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::string trim(const std::string& s) {
  auto a = s.find_first_not_of(" \t\r\n");
  if (a == std::string::npos) return {};
  auto b = s.find_last_not_of(" \t\r\n");
  return s.substr(a, b - a + 1);
}

// send() may take only part of the text, hence the loop. MSG_NOSIGNAL turns a closed connection
// into an error return instead of a SIGPIPE that would end the test program.
bool enviar(int fd, const std::string& s) {
  size_t off = 0;
  while (off < s.size()) {
    ssize_t n = ::send(fd, s.data() + off, s.size() - off, MSG_NOSIGNAL);
    if (n <= 0) return false;
    off += static_cast<size_t>(n);
  }
  return true;
}

// Header block and body of a message or a part.
std::pair<std::map<std::string, std::string>, std::string> separa(const std::string& texto) {
  // Splits at the first blank line; without one the whole text counts as headers and the body is
  // empty. Names are stored in lower case, and when a name is repeated the last value wins.
  std::map<std::string, std::string> h;
  size_t fim = texto.find("\r\n\r\n");
  std::string cab = fim == std::string::npos ? texto : texto.substr(0, fim);
  std::string corpo = fim == std::string::npos ? std::string() : texto.substr(fim + 4);
  std::string atual;
  size_t pos = 0;
  // Stores the header gathered so far. It runs when the next one begins and once after the loop,
  // since a header is complete only when no folded line follows.
  auto fecha = [&] {
    if (atual.empty()) return;
    auto c = atual.find(':');
    if (c != std::string::npos) h[lower(trim(atual.substr(0, c)))] = trim(atual.substr(c + 1));
    atual.clear();
  };
  while (pos <= cab.size()) {
    size_t nl = cab.find("\r\n", pos);
    std::string linha = cab.substr(pos, nl == std::string::npos ? std::string::npos : nl - pos);
    // A line that starts with a blank or a tab continues the header above it and is joined with a
    // single space.
    if (!linha.empty() && (linha[0] == ' ' || linha[0] == '\t')) atual += " " + trim(linha);
    else {
      fecha();
      atual = linha;
    }
    if (nl == std::string::npos) break;
    pos = nl + 2;
  }
  fecha();
  return {h, corpo};
}

std::string parametro(const std::string& valor, const std::string& nome) {
  // Searches a lower-case copy but cuts from the original, because the case of a boundary or file
  // name matters. The name passed in must be lower case.
  auto p = lower(valor).find(nome + "=");
  if (p == std::string::npos) return {};
  std::string v = valor.substr(p + nome.size() + 1);
  // A quoted value runs to the closing quote and may hold blanks: filename="a b.pdf" gives a
  // b.pdf. An unquoted one ends at a semicolon or blank.
  if (!v.empty() && v[0] == '"') {
    auto e = v.find('"', 1);
    return v.substr(1, e == std::string::npos ? std::string::npos : e - 1);
  }
  auto e = v.find_first_of("; ");
  return v.substr(0, e);
}

}  // namespace

std::string SmtpDouble::decodeBase64(const std::string& s) {
  auto val = [](char c) -> int {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
  };
  std::string out;
  unsigned buf = 0;
  int bits = 0;
  for (char c : s) {
    int v = val(c);
    // Characters outside the alphabet are skipped rather than ending the work, so the line breaks
    // of an encoded attachment do no harm and padding adds nothing.
    if (v < 0) continue;
    buf = buf << 6 | static_cast<unsigned>(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out += static_cast<char>(buf >> bits & 0xff);
    }
  }
  return out;
}

std::string SmtpDouble::Sessao::cabecalho(const std::string& nome) const {
  auto h = separa(mensagem).first;
  auto it = h.find(lower(nome));
  return it == h.end() ? std::string() : it->second;
}

std::vector<SmtpDouble::Parte> SmtpDouble::Sessao::partes() const {
  std::vector<Parte> out;
  auto [h, corpo] = separa(mensagem);
  std::string boundary = parametro(h["content-type"], "boundary");
  // A message without a boundary is not multipart and yields no parts.
  if (boundary.empty()) return out;
  std::string marca = "--" + boundary;
  size_t pos = corpo.find(marca);
  while (pos != std::string::npos) {
    pos += marca.size();
    // The marker followed by two more hyphens closes the multipart body.
    if (corpo.compare(pos, 2, "--") == 0) break;
    pos = corpo.find("\r\n", pos);
    if (pos == std::string::npos) break;
    pos += 2;
    // The line break before a marker belongs to the marker and not to the content. A part with no
    // marker after it is left out.
    size_t fim = corpo.find("\r\n" + marca, pos);
    if (fim == std::string::npos) break;
    auto [ph, pc] = separa(corpo.substr(pos, fim - pos));
    Parte p;
    // Copied before the lookups below, because operator[] adds an empty entry for a missing header
    // and p.cabecalhos should hold just what was received.
    p.cabecalhos = ph;
    p.conteudo = lower(ph["content-transfer-encoding"]) == "base64" ? decodeBase64(pc) : pc;
    p.nomeArquivo = parametro(ph["content-disposition"], "filename");
    out.push_back(std::move(p));
    // Steps over the line break only, so the next round starts on the marker that ended this part.
    pos = fim + 2;
  }
  return out;
}

SmtpDouble::~SmtpDouble() { stop(); }

void SmtpDouble::start() {
  listen_ = ::socket(AF_INET, SOCK_STREAM, 0);
  if (listen_ < 0) throw std::runtime_error("socket");
  int one = 1;
  setsockopt(listen_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the system pick a free one, which getsockname() reads back below.
  a.sin_port = 0;
  if (::bind(listen_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(listen_, 8) != 0)
    throw std::runtime_error("bind/listen");
  socklen_t len = sizeof a;
  getsockname(listen_, reinterpret_cast<sockaddr*>(&a), &len);
  port_ = ntohs(a.sin_port);
  // Set before the thread starts, or serve() could find it false and return at once.
  running_ = true;
  thread_ = std::thread([this] { serve(); });
}

void SmtpDouble::stop() {
  // The exchange lets one caller do the shutdown; a second call, or one without start(), returns
  // here. The socket is closed after the join because serve() polls it until then.
  if (!running_.exchange(false)) return;
  if (thread_.joinable()) thread_.join();
  if (listen_ >= 0) ::close(listen_);
  listen_ = -1;
}

// Holds a single refusal, so a later call replaces the earlier one. A session copies it when it
// begins, and one already running keeps its old setting.
void SmtpDouble::recusar(Etapa etapa, int codigo, std::string texto) {
  std::lock_guard l(m_);
  recusa_ = etapa;
  codigo_ = codigo;
  texto_ = std::move(texto);
}

std::vector<SmtpDouble::Sessao> SmtpDouble::sessoes() const {
  std::lock_guard l(m_);
  return sessoes_;
}

void SmtpDouble::serve() {
  while (running_) {
    pollfd p{listen_, POLLIN, 0};
    // The 100 ms limit lets the loop notice stop() while no client connects.
    if (::poll(&p, 1, 100) <= 0) continue;
    int fd = ::accept(listen_, nullptr, nullptr);
    if (fd < 0) continue;
    atende(fd);
    ::close(fd);
  }
}

void SmtpDouble::atende(int fd) {
  Sessao s;
  Etapa recusa;
  int codigo;
  std::string texto;
  {
    std::lock_guard l(m_);
    recusa = recusa_;
    codigo = codigo_;
    texto = texto_;
  }
  const std::string refusal = std::to_string(codigo) + " " + texto + "\r\n";
  std::string buf;
  // Gives the next line without its CRLF. What was received beyond it stays in buf, so commands
  // sent together are answered one by one. False means the client closed, five seconds passed
  // without data, or the double is stopping.
  auto linha = [&](std::string& out) -> bool {
    for (;;) {
      auto nl = buf.find("\r\n");
      if (nl != std::string::npos) {
        out = buf.substr(0, nl);
        buf.erase(0, nl + 2);
        return true;
      }
      pollfd p{fd, POLLIN, 0};
      if (!running_ || ::poll(&p, 1, 5000) <= 0) return false;
      char tmp[4096];
      ssize_t n = ::recv(fd, tmp, sizeof tmp, 0);
      if (n <= 0) return false;
      buf.append(tmp, static_cast<size_t>(n));
    }
  };
  // The session is saved before each answer goes out: a client that has its answer (and may
  // already be back in the test, reading sessoes()) always finds what led to it.
  size_t indice;
  {
    std::lock_guard l(m_);
    // The position is kept instead of a reference, since growing the vector can move its elements.
    indice = sessoes_.size();
    sessoes_.push_back(s);
  }
  auto guarda = [&] {
    std::lock_guard l(m_);
    sessoes_[indice] = s;
  };
  auto responde = [&](const std::string& resposta) {
    guarda();
    enviar(fd, resposta);
  };
  const Pausa pausa = pausa_.load();
  // Silent at that step; false when the client gave up meanwhile (the session ends there: what
  // it had not finished is not accepted).
  auto cala = [&](Pausa etapa) -> bool {
    if (etapa != pausa) return true;
    guarda();
    for (auto ate = std::chrono::steady_clock::now() + std::chrono::milliseconds(silencioMs_.load());
         running_ && std::chrono::steady_clock::now() < ate;) {
      pollfd p{fd, POLLIN, 0};
      char c;
      // MSG_PEEK leaves the byte in place for linha() to read later. A result of 0 means the
      // client has closed.
      if (::poll(&p, 1, 20) > 0 && ::recv(fd, &c, 1, MSG_PEEK | MSG_DONTWAIT) <= 0) return false;
      // With data waiting, poll() returns at once, so this sleep keeps the loop from spinning.
      if (p.revents) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
  };
  if (!cala(Pausa::Saudacao)) {
    guarda();
    return;
  }
  responde("220 localhost ESMTP double\r\n");
  std::string l;
  while (linha(l)) {
    s.comandos.push_back(l);
    std::string cmd = lower(l.substr(0, l.find(' ')));
    if (cmd == "ehlo") {
      responde(auth_ ? "250-localhost\r\n250-AUTH PLAIN LOGIN\r\n250 8BITMIME\r\n" : "250-localhost\r\n250 8BITMIME\r\n");
    } else if (cmd == "helo") {
      responde("250 localhost\r\n");
    } else if (cmd == "auth") {
      std::string resto = trim(l.substr(4));
      std::string mecanismo = lower(resto.substr(0, resto.find(' ')));
      if (mecanismo == "plain") {
        std::string dados = resto.find(' ') == std::string::npos ? std::string() : trim(resto.substr(resto.find(' ')));
        if (dados.empty()) {
          responde("334 \r\n");
          if (!linha(dados)) break;
        }
        std::string d = decodeBase64(dados);
        // The decoded text is an optional identity, NUL, user, NUL, password. For NUL ana NUL x1,
        // a is 0 and b is 4, so the user is the three characters from 1 and the password starts at
        // 5. Without a NUL, a + 1 wraps to 0 and b is not found either.
        auto a = d.find('\0'), b = d.find('\0', a + 1);
        if (a != std::string::npos && b != std::string::npos) {
          s.usuario = d.substr(a + 1, b - a - 1);
          s.senha = d.substr(b + 1);
        }
      } else if (mecanismo == "login") {
        std::string u, p;
        // The user name may come on the AUTH line itself; the password is asked for in either
        // case.
        if (resto.find(' ') != std::string::npos) u = trim(resto.substr(resto.find(' ')));
        else {
          responde("334 VXNlcm5hbWU6\r\n");
          if (!linha(u)) break;
        }
        responde("334 UGFzc3dvcmQ6\r\n");
        if (!linha(p)) break;
        s.usuario = decodeBase64(u);
        s.senha = decodeBase64(p);
      }
      // Credentials are recorded but not compared with anything; only the configured refusal makes
      // this step fail.
      responde(recusa == Etapa::Auth ? refusal : "235 2.7.0 Authentication successful\r\n");
    } else if (cmd == "mail") {
      auto a = l.find('<'), b = l.find('>');
      if (a != std::string::npos && b != std::string::npos) s.mailFrom = l.substr(a + 1, b - a - 1);
      if (!cala(Pausa::MailFrom)) break;
      responde(recusa == Etapa::MailFrom ? refusal : "250 OK\r\n");
    } else if (cmd == "rcpt") {
      auto a = l.find('<'), b = l.find('>');
      if (a != std::string::npos && b != std::string::npos) s.rcptTo.push_back(l.substr(a + 1, b - a - 1));
      if (!cala(Pausa::RcptTo)) break;
      responde(recusa == Etapa::RcptTo ? refusal : "250 OK\r\n");
    } else if (cmd == "data") {
      if (!cala(Pausa::Data)) break;
      responde("354 End data with <CR><LF>.<CR><LF>\r\n");
      std::string msg, d;
      bool fim = false;
      while (linha(d)) {
        if (d == ".") {
          fim = true;
          break;
        }
        // Undoes SMTP dot-stuffing: a client doubles a leading dot so that a text line cannot look
        // like the end mark, and "..x" becomes ".x" again.
        if (!d.empty() && d[0] == '.') d.erase(0, 1);
        msg += d + "\r\n";
      }
      // Kept even when the connection broke off before the final dot, so a test can see the
      // partial text; aceita is not set in that case.
      s.mensagem = msg;
      if (!fim) break;
      if (!cala(Pausa::FimDados)) break;
      // Set before responde(), which saves the session first, so a client that has the reply finds
      // the matching flag.
      s.aceita = recusa != Etapa::Data;
      responde(recusa == Etapa::Data ? refusal : "250 OK queued\r\n");
    } else if (cmd == "quit") {
      responde("221 Bye\r\n");
      break;
    } else if (cmd == "rset" || cmd == "noop") {
      responde("250 OK\r\n");
    } else {
      responde("502 Command not implemented\r\n");
    }
  }
  // Saves what changed after the last answer, such as a message cut short or a command whose
  // client left during a pause.
  guarda();
}

}  // namespace varno::doubles
