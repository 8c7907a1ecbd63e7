/*
 * Sends one HTTP request to a configured checkout service and records the exchange in the
 * database, with listed secret members masked in JSON texts. RequestJson is the main path: it
 * reads the service's address and credentials through FDConnection, builds a client from the
 * process-wide settings, sends the request, turns the outcome into "OK" or an error JSON, and
 * hands it to GravaLogIntegracao. The connection is opened on first need, borrowing its login from
 * the shared "Data_Base" connection, which must therefore exist beforehand. The setters change
 * settings for all instances in the process and take effect at the next request or the next
 * opening of a connection. Masking works on the raw characters instead of a parsed document, so
 * malformed or very deep answers can still be logged.
 */
#include "payment/QuimbrelCheckoutConn.h"

#include "common/Configuracao.h"

#include <QDir>
#include <QSettings>
#include <QString>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <mutex>
#include <string_view>
#include <vector>

#include "platform/db/DateTime.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/net/HttpClient.h"
#include "platform/net/Limites.h"

namespace varno::payment {

namespace {

// Guards the five settings below, which the setters write and FDConnection and RequestJson read.
// The connection counter is atomic and needs no lock.
std::mutex gConfigMutex;
std::function<void(db::Connection&)> gSessionSetUp;
std::chrono::milliseconds gConnectTimeout{10000};
std::chrono::milliseconds gReadTimeout{30000};
std::chrono::milliseconds gDeadline{0};  // 0: the library's default
std::string gCaFile;
std::atomic<int> gConnectionCounter{0};
constexpr int kRedirecionamentos = 5;

std::string trim(const std::string& s) {
  auto b = s.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return {};
  auto e = s.find_last_not_of(" \t\r\n");
  return s.substr(b, e - b + 1);
}

std::string lower(std::string s) {
  // The cast to unsigned char is required: std::tolower is undefined for negative values, which
  // bytes of accented UTF-8 letters can be where char is signed.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Member names whose values are secrets (compared in lower case, without '_' and '-').
bool nomeSecreto(const std::string& name) {
  // "Access_Token" and "access-token" both become "accesstoken" here. The whole name must then
  // equal an entry, so "tokenType" is not taken for a secret.
  std::string n;
  for (char c : lower(name))
    if (c != '_' && c != '-') n += c;
  static const char* const kNomes[] = {"accesstoken", "refreshtoken", "idtoken",     "token",
                                       "clientsecret", "secret",      "password",    "senha",
                                       "authorization", "cardnumber", "creditcardnumber", "number_card",
                                       "securitycode", "cvv",         "cvc",         "pan"};
  for (const char* k : kNomes)
    if (n == k) return true;
  return false;
}

// ---- masking of secrets, on the text itself ------------------------------------------
// The logged texts come from outside: they are walked as a stream of tokens with no
// recursion over their nesting, so any depth is masked in one pass and the rest of the
// text stays exactly as it came.

// A JSON text inside a string member is masked too, down to this many texts within texts.
constexpr int kTextosDentroDeTextos = 8;

// Declared ahead because it calls itself for a JSON text held in a string, with nivel counting how
// many texts deep it is.
std::string redigeTexto(std::string_view text, int nivel);

// End of the string that opens at text[i] (the index after its closing quote).
std::size_t fimDaString(std::string_view text, std::size_t i) {
  for (++i; i < text.size(); ++i) {
    // A backslash takes the next character with it, so an escaped quote does not end the string.
    // An unterminated string ends at the end of the text, even when its last character is a
    // backslash.
    if (text[i] == '\\')
      ++i;
    else if (text[i] == '"')
      return i + 1;
  }
  return text.size();
}

// Appends one code point as one to four UTF-8 bytes. For example 0xE9 takes the two-byte branch:
// 0xC0 | 3 gives C3 and 0x80 | 0x29 gives A9.
void utf8(std::string& out, unsigned cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// The value of a quoted JSON string (quotes included in raw).
std::string valorDaString(std::string_view raw) {
  std::string out;
  if (raw.size() < 2) return out;
  raw = raw.substr(1, raw.size() - 2);
  // Reads four hex digits at a position within raw; false when fewer than four characters remain
  // or one is not a hex digit. On false, v may hold a partial value and must not be used.
  auto hex4 = [&](std::size_t at, unsigned& v) {
    if (at + 4 > raw.size()) return false;
    v = 0;
    for (std::size_t k = at; k < at + 4; ++k) {
      char h = raw[k];
      v <<= 4;
      if (h >= '0' && h <= '9') v |= static_cast<unsigned>(h - '0');
      else if (h >= 'a' && h <= 'f') v |= static_cast<unsigned>(h - 'a' + 10);
      else if (h >= 'A' && h <= 'F') v |= static_cast<unsigned>(h - 'A' + 10);
      else return false;
    }
    return true;
  };
  for (std::size_t i = 0; i < raw.size(); ++i) {
    char ch = raw[i];
    // A lone backslash at the very end has nothing to escape and is kept as an ordinary character.
    if (ch != '\\' || i + 1 >= raw.size()) {
      out += ch;
      continue;
    }
    char e = raw[++i];
    switch (e) {
      case 'b': out += '\b'; break;
      case 'f': out += '\f'; break;
      case 'n': out += '\n'; break;
      case 'r': out += '\r'; break;
      case 't': out += '\t'; break;
      case 'u': {
        unsigned cp = 0;
        if (!hex4(i + 1, cp)) {
          out += e;
          break;
        }
        // Moves to the last hex digit; the loop's own increment then steps past it.
        i += 4;
        unsigned lo = 0;
        if (cp >= 0xD800 && cp < 0xDC00 && i + 2 < raw.size() && raw[i + 1] == '\\' && raw[i + 2] == 'u' &&
            hex4(i + 3, lo) && lo >= 0xDC00 && lo < 0xE000) {
          cp = 0x10000 + ((cp - 0xD800) << 10) + (lo - 0xDC00);
          i += 6;
        }
        utf8(out, cp);
        break;
      }
      default: out += e; break;  // \" \\ \/
    }
  }
  return out;
}

std::string stringJson(std::string_view value) {
  static const char* hex = "0123456789abcdef";
  std::string out = "\"";
  for (unsigned char ch : value) {
    switch (ch) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (ch < 0x20) {
          out += "\\u00";
          out += hex[ch >> 4];
          out += hex[ch & 15];
        } else {
          out += static_cast<char>(ch);
        }
    }
  }
  return out + "\"";
}

bool comecaComoJson(std::string_view s) {
  auto first = s.find_first_not_of(" \t\r\n");
  return first != std::string_view::npos && (s[first] == '{' || s[first] == '[');
}

// End of the value that starts at text[i]: a string, a whole object or array, or a
// bare word (number, true, false, null).
std::size_t fimDoValor(std::string_view text, std::size_t i) {
  if (text[i] == '"') return fimDaString(text, i);
  if (text[i] == '{' || text[i] == '[') {
    // Braces and brackets share one counter, without checking that they pair up. For {"a":[1]} it
    // goes 1, 2, 1, 0 and the value ends at the last brace; a container that is never closed runs
    // to the end of the text.
    long depth = 0;
    for (; i < text.size(); ++i) {
      char ch = text[i];
      if (ch == '"') {
        // Strings are jumped over whole so that brackets inside them are not counted. The minus
        // one makes up for the loop's increment.
        i = fimDaString(text, i) - 1;
      } else if (ch == '{' || ch == '[') {
        ++depth;
      } else if (ch == '}' || ch == ']') {
        if (--depth == 0) return i + 1;
      }
    }
    return text.size();
  }
  while (i < text.size() && text[i] != ',' && text[i] != '}' && text[i] != ']' && text[i] != ' ' &&
         text[i] != '\t' && text[i] != '\r' && text[i] != '\n')
    ++i;
  return i;
}

// Walks the text once, tracking whether the next string is a member name (esperaChave) and whether
// the next value must be hidden (mascarar). In {"token":"abc","n":1} the brace sets esperaChave,
// the name "token" sets mascarar, "abc" is replaced, and the comma expects a name again, giving
// {"token":"***","n":1}.
std::string redigeTexto(std::string_view text, int nivel) {
  std::string out;
  out.reserve(text.size());
  std::vector<char> pilha;  // '{' or '[' of every open container
  bool esperaChave = false, mascarar = false;
  std::size_t copiado = 0;  // text[copiado, i) is still to be copied as it is
  for (std::size_t i = 0; i < text.size();) {
    char ch = text[i];
    // The colon is skipped like white space because the name before it has already set mascarar,
    // which must survive until the value is reached.
    if (ch == ' ' || ch == '\t' || ch == '\r' || ch == '\n' || ch == ':') {
      ++i;
      continue;
    }
    if (ch == ',') {
      // Only a comma directly inside an object is followed by a name; inside an array the next
      // string is a value.
      esperaChave = !pilha.empty() && pilha.back() == '{';
      mascarar = false;
      ++i;
      continue;
    }
    if (ch == '}' || ch == ']') {
      // A closing bracket with nothing open is tolerated, since calling back or pop_back on an
      // empty vector is undefined.
      if (!pilha.empty()) pilha.pop_back();
      esperaChave = mascarar = false;
      ++i;
      continue;
    }
    if (esperaChave && ch == '"') {
      std::size_t fim = fimDaString(text, i);
      mascarar = nomeSecreto(valorDaString(text.substr(i, fim - i)));
      esperaChave = false;
      i = fim;
      continue;
    }
    // A value.
    if (mascarar) {
      // This test has to come before the one for opening brackets: an object or array under a
      // secret name is then replaced as a whole instead of being entered.
      mascarar = false;
      std::size_t fim = fimDoValor(text, i);
      // A null stays visible, so the log still tells a missing value from a hidden one. For
      // anything else, the pending text up to the value is copied, the mask is written, and
      // copiado moves past the original value.
      if (text.substr(i, fim - i) != "null") {
        out.append(text.substr(copiado, i - copiado));
        out += "\"***\"";
        copiado = fim;
      }
      i = fim;
      continue;
    }
    if (ch == '{' || ch == '[') {
      pilha.push_back(ch);
      esperaChave = ch == '{';
      ++i;
      continue;
    }
    if (ch == '"') {
      std::size_t fim = fimDaString(text, i);
      // Past the limit a string is stepped over as it is, which bounds the recursion and the
      // repeated decoding.
      if (nivel < kTextosDentroDeTextos) {
        // A JSON text kept inside a member (the error answer's message) is masked too.
        std::string valor = valorDaString(text.substr(i, fim - i));
        if (comecaComoJson(valor)) {
          std::string r = redigeTexto(valor, nivel + 1);
          // The string is re-encoded only when something inside it was masked; otherwise the
          // original characters, with their own escapes, are kept.
          if (r != valor) {
            out.append(text.substr(copiado, i - copiado));
            out += stringJson(r);
            copiado = fim;
          }
        }
      }
      i = fim;
      continue;
    }
    // A bare word always advances by at least one character, because the characters that would
    // stop fimDoValor at once were handled above. The loop depends on this to end.
    i = fimDoValor(text, i);
  }
  out.append(text.substr(copiado));
  return out;
}

// "http://host/path" from the API's base address and the resource.
std::string endereco(const std::string& base, const std::string& recurso) { return base + "/" + recurso; }

}  // namespace

// An empty function restores the default, ConfiguraSessaoCheckout. Connections that are already
// open are not set up again.
void setCheckoutSessionSetUp(std::function<void(db::Connection&)> setUp) {
  std::lock_guard l(gConfigMutex);
  gSessionSetUp = std::move(setUp);
}

void ConfiguraSessaoCheckout(db::Connection& connection) { common::HabilitaSessao(connection, false); }

void setCheckoutTimeouts(std::chrono::milliseconds connect, std::chrono::milliseconds read) {
  std::lock_guard l(gConfigMutex);
  gConnectTimeout = connect;
  gReadTimeout = read;
}

void setCheckoutDeadline(std::chrono::milliseconds deadline) {
  std::lock_guard l(gConfigMutex);
  gDeadline = deadline;
}

void setCheckoutCaFile(std::string path) {
  std::lock_guard l(gConfigMutex);
  gCaFile = std::move(path);
}

// Text whose first non-blank character is neither { nor [ is returned unchanged; masking applies
// to JSON texts only.
std::string RedigeSegredos(const std::string& text) {
  if (!comecaComoJson(text)) return text;
  return redigeTexto(text, 0);
}

std::string AgoraISO8601() { return db::DateTime::now().format("yyyy-mm-dd\"T\"hh:nn:ss.zzz\"Z\""); }

// ---- TQuimbrelCheckoutConn -------------------------------------------------------------

TQuimbrelCheckoutConn::TQuimbrelCheckoutConn() = default;

TQuimbrelCheckoutConn::~TQuimbrelCheckoutConn() { Close(); }

// Returns the open connection or opens one. The login parameters are copied from the shared
// connection at every opening, so a reconnection uses its current values. The returned reference
// belongs to this object and is not to be used after the object is destroyed.
db::Connection& TQuimbrelCheckoutConn::FDConnection() {
  if (connection_ && connection_->connected()) return *connection_;
  db::Connection* shared = db::Connection::find("Data_Base");
  if (!shared) throw db::DbError("Não foi possível conectar ao banco de dados.");
  // The object survives Close and is reused under the same name; the counter gives each instance a
  // distinct name within the process.
  if (!connection_)
    connection_ = std::make_unique<db::Connection>("QuimbrelCheckout_" + std::to_string(++gConnectionCounter));
  std::vector<std::string> lines;
  for (const char* name : {"SERVER NAME", "DATABASE NAME", "USER NAME", "PASSWORD"})
    if (shared->hasParam(name)) lines.push_back(std::string(name) + "=" + shared->param(name));
  connection_->setParamLines(std::move(lines));
  std::function<void(db::Connection&)> setUp;
  {
    // The function is copied under the lock and run later without it, so a set-up that calls one
    // of the setters does not deadlock.
    std::lock_guard l(gConfigMutex);
    setUp = gSessionSetUp;
  }
  connection_->afterConnect = setUp ? setUp : [](db::Connection& c) { ConfiguraSessaoCheckout(c); };
  connection_->open();
  return *connection_;
}

void TQuimbrelCheckoutConn::Close() {
  if (connection_) connection_->close();
}

// Only the first letter counts and it is case-sensitive: "I" gives POST, while "i" or an empty
// text falls to PATCH. The log uses the same mapping to choose its word for the operation.
std::string TQuimbrelCheckoutConn::RetornaMetodo(const std::string& letter) {
  switch (letter.empty() ? '\0' : letter[0]) {
    case 'I': return "POST";
    case 'U': return "PUT";
    case 'G': return "GET";
    case 'D': return "DELETE";
    default: return "PATCH";
  }
}

std::string TQuimbrelCheckoutConn::RetornaOperacao(const std::string& AOperacao) {
  switch (AOperacao.empty() ? '\0' : AOperacao[0]) {
    case 'D': return "delete";
    case 'I': return "insert";
    default: return "update";
  }
}

// A whole id is written without a decimal part: "12" becomes 12 and "12.5" stays 12.5. Text that
// does not begin with a number gives 0.
ordered_json TQuimbrelCheckoutConn::RetornaHeadJson(const std::string& ADocumento, const std::string& AOperacao,
                                                    const std::string& Aid_integracao) {
  ordered_json j = ordered_json::object();
  j["documento"] = ADocumento;
  j["operacao"] = AOperacao;
  double id = 0;
  try {
    id = std::stod(Aid_integracao);
  } catch (...) {
    id = 0;
  }
  if (id == static_cast<double>(static_cast<long long>(id)))
    j["id_integracao"] = static_cast<long long>(id);
  else
    j["id_integracao"] = id;
  return j;
}

// The errorCode is the fixed text "404" whatever went wrong; the real HTTP status is in
// RequestJson's AStatusCode.
ordered_json TQuimbrelCheckoutConn::RetornaJsonErro(const std::string& message) {
  ordered_json j = ordered_json::object();
  j["errorCode"] = "404";
  j["status"] = "Erro";
  j["message"] = message;
  return j;
}

// Stands in for the service's answer when an expired link is answered by an empty 404, so that the
// caller can read the status EXPIRED from the usual orders and payment structure.
std::string TQuimbrelCheckoutConn::RetornaJsonExpirado() {
  const std::string agora = AgoraISO8601();
  ordered_json payment = ordered_json::object();
  payment["$id"] = "3";
  payment["price"] = "0";
  payment["numberOfPayments"] = "1";
  payment["createdDate"] = agora;
  payment["status"] = "EXPIRED";
  ordered_json order = ordered_json::object();
  order["$id"] = "2";
  order["orderNumber"] = "";
  order["createdDate"] = agora;
  order["payment"] = payment;
  ordered_json j = ordered_json::object();
  j["$id"] = "1";
  j["productId"] = "";
  j["createdDate"] = agora;
  j["orders"] = ordered_json::array({order});
  return j.dump();
}

double TQuimbrelCheckoutConn::ProximoValorSequence(const std::string& name) {
  // An identifier cannot be a bind variable, so the name becomes part of the SQL text and must be
  // a plain sequence name. Any failure, including one to connect, is reported with the message
  // below.
  const std::string n = trim(name);
  try {
    return db::scalar(FDConnection(), "SELECT " + n + ".NEXTVAL SEQUENCIAL FROM DUAL").asFloat();
  } catch (...) {
    throw db::DbError("Sequence " + n + " não existe!");
  }
}

bool TQuimbrelCheckoutConn::RecursoHabilitado(const std::string& AIdAPI, const std::string& ANomeRecurso) {
  // The query selects the constant 1, so a null can only mean that no resource of that name exists
  // under an API with an address.
  return !db::scalar(FDConnection(),
                     "SELECT 1 FROM VARNO_MAT.INTEGRACAO_RECURSO IR "
                     "JOIN VARNO_MAT.INTEGRACAO_API IA ON IA.ID_INTEGRACAO_API = IR.ID_INTEGRACAO_API "
                     "WHERE UPPER(IR.NOME_RECURSO) = UPPER(:NomeRecurso) "
                     "AND IA.ID_INTEGRACAO_API = :IDIntegracaoAPI AND IA.URL IS NOT NULL",
                     {{"NomeRecurso", db::Value(ANomeRecurso)}, {"IDIntegracaoAPI", db::Value(AIdAPI)}})
              .isNull();
}

// Gives the service path configured for a resource, or the resource name itself when there is no
// matching row. The id is converted first so that non-numeric text gets a clear message; a
// fractional part is dropped.
std::string TQuimbrelCheckoutConn::RetornaNomeServico(const std::string& AIdAPI, const std::string& ANomeRecurso) {
  double id = 0;
  try {
    id = std::stod(AIdAPI);
  } catch (...) {
    throw db::DbError("'" + AIdAPI + "' não é um número inteiro válido.");
  }
  return db::withQuery(FDConnection(), [&](db::Query& q) -> std::string {
    q.sql().setText(
        "SELECT IR.STORED_PROCEDURE FROM VARNO_MAT.INTEGRACAO_RECURSO IR "
        "JOIN VARNO_MAT.INTEGRACAO_API IA ON IA.ID_INTEGRACAO_API = IR.ID_INTEGRACAO_API "
        "WHERE UPPER(IR.NOME_RECURSO) = UPPER(:NomeRecurso) "
        "AND IA.ID_INTEGRACAO_API = :IDIntegracaoAPI AND IA.URL IS NOT NULL");
    q.paramByName("NomeRecurso").setAsString(ANomeRecurso);
    q.paramByName("IDIntegracaoAPI").setAsInteger(static_cast<int64_t>(id));
    q.open();
    if (q.isEmpty()) return ANomeRecurso;
    return q.fieldByName("STORED_PROCEDURE").asString();
  });
}

// AServico and AParametro form the address, while ARecurso only selects the resource row for the
// log. Likewise AOperacao selects the HTTP method and AMetodoLog the word logged. The result is
// "OK" or an error JSON, and AJsonRetorno carries the answer's body even when the status is an
// error.
std::string TQuimbrelCheckoutConn::RequestJson(const std::string& AIdAPI, const std::string& AOperacao,
                                               const std::string& AServico, const std::string& ARecurso,
                                               const std::string& Aid_integracao, const ordered_json& AJson,
                                               const std::string& AParametro, int& AStatusCode,
                                               std::string& AJsonRetorno, const std::string& AMetodoLog,
                                               TAutenticacao AAutenticacao, bool AVerificaVigencia,
                                               bool ADataVigente) {
  AJsonRetorno.clear();
  std::string result = "OK";
  const std::string corpo = AJson.is_null() ? std::string("{}") : AJson.dump();
  const std::string metodo = RetornaMetodo(AOperacao);
  try {
    struct Api {
      bool found = false;
      std::string url, usuario, senha, token;
    } api;
    db::withQuery(FDConnection(), [&](db::Query& q) {
      q.sql().setText(
          "SELECT ID_INTEGRACAO_API, NOME, URL, TRIM(USUARIO) USUARIO, TRIM(SENHA) SENHA, TRIM(TOKEN) TOKEN "
          "FROM VARNO_MAT.INTEGRACAO_API WHERE ID_INTEGRACAO_API = :id_integracao_api");
      q.paramByName("id_integracao_api").setAsString(AIdAPI);
      q.open();
      if (!q.isEmpty()) {
        api.found = true;
        api.url = q.fieldByName("URL").asString();
        // endereco adds the slash itself, so one at the end of the configured address would be
        // doubled.
        if (!api.url.empty() && api.url.back() == '/') api.url.pop_back();
        api.usuario = q.fieldByName("USUARIO").asString();
        api.senha = q.fieldByName("SENHA").asString();
        api.token = q.fieldByName("TOKEN").asString();
      }
    });
    if (!api.found || api.url.empty()) {
      // Status and answer are set before throwing because the outer handler only builds the result
      // and the log entry; 500 makes the log show a server-side pending state.
      AStatusCode = 500;
      AJsonRetorno = RetornaJsonErro("URL API não informado.").dump();
      throw std::runtime_error("URL API não informado.");
    }

    net::HttpClient http;
    {
      std::lock_guard l(gConfigMutex);
      http.setConnectTimeout(gConnectTimeout);
      http.setReadTimeout(gReadTimeout);
      if (gDeadline.count() > 0) http.setDeadline(gDeadline);
      if (!gCaFile.empty()) http.setCaFile(gCaFile);
    }
    // The REST client follows redirects; its credentials never leave the API's origin.
    http.setFollowRedirects(kRedirecionamentos);
    // Error statuses must come back as ordinary responses, since the code below needs their status
    // and body.
    http.setThrowOnHttpError(false);
    if (AAutenticacao == TAutenticacao::BASIC) {
      http.setBasicAuth(api.usuario, api.senha);
    } else {
      http.setHeader("Authorization", "Bearer " + api.token);
    }
    std::fill(api.senha.begin(), api.senha.end(), '\0');
    std::fill(api.token.begin(), api.token.end(), '\0');
    http.setHeader("Accept", "application/json");

    const std::string recurso = AParametro.empty() ? AServico : AServico + "/" + AParametro;
    // GET and DELETE are sent without a body, yet corpo is still what the log stores as the
    // request.
    const bool comCorpo = metodo == "POST" || metodo == "PUT" || metodo == "PATCH";
    std::string recebido;
    try {
      net::HttpResponse r = http.send(metodo, endereco(api.url, recurso), comCorpo ? corpo : std::string(),
                                      comCorpo ? "application/json" : std::string());
      // Kept apart from AJsonRetorno so that the handler below can tell an answered request from
      // one that got no text. If send itself throws, AStatusCode keeps the value the caller passed
      // in and that value is logged, so callers should initialise it.
      recebido = r.body;
      AJsonRetorno = r.body;
      AStatusCode = static_cast<int>(r.status);
      if (r.status > 299) {
        // The caller states through ADataVigente whether the link is still within its dates. An
        // empty 404 for a link outside them means expiry and still returns "OK", although the log
        // classifies it by its 404 status.
        if (AVerificaVigencia && r.body.empty() && r.status == 404 && !ADataVigente) {
          AJsonRetorno = RetornaJsonExpirado();
        } else {
          // With an empty body a 503 ends up as "Erro ao executar HTTP 503"; otherwise the body
          // takes the place of the status.
          throw std::runtime_error(r.body.empty() ? "HTTP " + std::to_string(r.status) : r.body);
        }
      }
    } catch (const std::exception& e) {
      // The answer's body; when nothing was received, the reason the call failed.
      throw std::runtime_error("Erro ao executar " + (recebido.empty() ? std::string(e.what()) : recebido));
    }
    // Only an answer the system can read (JSON, or no text at all) counts as done in the log.
    const bool lida = recebido.empty() || (net::jsonDentroDoLimite(recebido) && nlohmann::json::accept(recebido));
    GravaLogIntegracao(AIdAPI, ARecurso, "", recebido, corpo, Aid_integracao, AStatusCode, AMetodoLog, lida);
  } catch (const std::exception& e) {
    result = RetornaJsonErro(e.what()).dump();
    GravaLogIntegracao(AIdAPI, ARecurso, "", result, corpo, Aid_integracao, AStatusCode, AMetodoLog, false);
  }
  return result;
}

// Writes one log row per request and updates the resource's summary. Exceptions end inside it, so
// a logging failure after a successful request cannot reach RequestJson's handler and turn the
// "OK" into an error.
void TQuimbrelCheckoutConn::GravaLogIntegracao(const std::string& AIdAPI, const std::string& ARecurso,
                                               const std::string& baseLabel, const std::string& answer,
                                               const std::string& request, const std::string& key, int status,
                                               const std::string& metodoLog, bool lida) {
  try {
    const std::string metodo = RetornaMetodo(metodoLog);
    std::string palavra = metodo == "POST"     ? "INCLUSÃO"
                          : metodo == "PUT"    ? "ALTERAÇÃO"
                          : metodo == "GET"    ? "CONSULTA"
                          : metodo == "DELETE" ? "EXCLUSÃO"
                                               : "PATCH";
    const std::string label = baseLabel.empty() ? palavra : baseLabel + " " + palavra;

    std::string situacao, ultimaMensagem;
    int resolve = 1;
    // A 200 with a readable answer is done and needs no further resolving. A 404 is pending on the
    // client and a 503 on the server, while a 200 that could not be read, or a status outside the
    // ranges such as 422, falls to the last branch.
    if (status >= 200 && status <= 299 && lida) {
      situacao = "Integração Concluida";
      ultimaMensagem = "Integração OK";
      resolve = 0;
    } else if (status >= 300 && status <= 414) {
      situacao = "Integração Pendente (Cliente)";
      ultimaMensagem = "Integração com pendências";
    } else if (status >= 500 && status <= 511) {
      situacao = "Integração Pendente (Servidor)";
      ultimaMensagem = "Integração com pendências";
    } else if (status == 10061) {
      situacao = "Conexão Recusada (Servidor não está online)";
      ultimaMensagem = "Não Houve Integração";
    } else {
      situacao = "ERRO DESCONHECIDO";
      ultimaMensagem = "Integração com pendências";
    }

    db::Connection& c = FDConnection();
    double idRecurso = 0;
    bool found = db::withQuery(c, [&](db::Query& q) {
      q.sql().setText(
          "select ID_INTEGRACAO_RECURSO, ID_INTEGRACAO_API, NOME_RECURSO, STORED_PROCEDURE, FREQUENCIA, ID_JOB, "
          "PONTEIRO_INTEGRACAO, ULTIMA_MENSAGEM, RESOLVE_AUTOMATICO from VARNO_MAT.INTEGRACAO_RECURSO "
          "where upper(NOME_RECURSO) = upper(:nome_recurso) and ID_INTEGRACAO_API = :id_integracao_api "
          "and rownum <= 1");
      q.paramByName("nome_recurso").setAsString(ARecurso);
      q.paramByName("id_integracao_api").setAsString(AIdAPI);
      q.open();
      if (q.isEmpty()) return false;
      idRecurso = q.fieldByName("ID_INTEGRACAO_RECURSO").asFloat();
      return true;
    });
    // The log row refers to a resource, so a request whose resource is not registered for this API
    // leaves no entry.
    if (!found) return;

    // The id is drawn before the insert because the update that adds the texts has to find the
    // same row.
    const double id = ProximoValorSequence("varno_mat.sq_integracao_log");
    db::exec(c,
             "INSERT INTO VARNO_MAT.INTEGRACAO_LOG (ID_INTEGRACAO_LOG, ID_INTEGRACAO_RECURSO, TIMESTAMP_LOG, "
             "IDENTIFICADOR, CHAVE, SITUACAO, RESOLVE_INTEGRACAO) VALUES (:ID_INTEGRACAO_LOG, "
             ":ID_INTEGRACAO_RECURSO, :TIMESTAMP_LOG, :IDENTIFICADOR, :CHAVE, :SITUACAO, :RESOLVE_INTEGRACAO)",
             {{"ID_INTEGRACAO_LOG", db::Value(id)},
              {"ID_INTEGRACAO_RECURSO", db::Value(idRecurso)},
              {"TIMESTAMP_LOG", db::Value(db::DateTime::now())},
              {"IDENTIFICADOR", db::Value(label)},
              {"CHAVE", db::Value(key)},
              {"SITUACAO", db::Value(situacao)},
              {"RESOLVE_INTEGRACAO", db::Value(resolve)}});
    // Only the masked texts reach the log.
    const std::string envio = RedigeSegredos(request);
    const std::string retorno = RedigeSegredos(answer);
    db::exec(c,
             "update varno_mat.integracao_log set json_envio = :json_envio, json_retorno = :json_retorno, "
             "mensagem_retorno = :mensagem_retorno where id_integracao_log = :id_integracao_log",
             {{"json_envio", db::Value(envio)},
              {"json_retorno", db::Value(retorno)},
              {"mensagem_retorno", db::Value(retorno)},
              {"id_integracao_log", db::Value(id)}});
    // The resource keeps only its latest outcome: each logged request overwrites the time and the
    // message of the one before.
    db::exec(c,
             "UPDATE VARNO_MAT.INTEGRACAO_RECURSO SET PONTEIRO_INTEGRACAO = :PONTEIRO_INTEGRACAO, "
             "ULTIMA_MENSAGEM = :ULTIMA_MENSAGEM WHERE ID_INTEGRACAO_RECURSO = :ID_INTEGRACAO_RECURSO",
             {{"PONTEIRO_INTEGRACAO", db::Value(db::DateTime::now())},
              {"ULTIMA_MENSAGEM", db::Value(ultimaMensagem)},
              {"ID_INTEGRACAO_RECURSO", db::Value(idRecurso)}});
  } catch (...) {
    // A log that cannot be written never stops the request.
  }
}

}  // namespace varno::payment
