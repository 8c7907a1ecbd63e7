#pragma once
// Client of an outside REST service described in VARNO_MAT.INTEGRACAO_API and
// INTEGRACAO_RECURSO: sends one JSON request at a time and records each request of a
// configured resource as a row of VARNO_MAT.INTEGRACAO_LOG.
//
// It owns a database connection of its own (auto-commit), opened on first use from
// the shared connection's "SERVER NAME", "USER NAME" and "PASSWORD", with the
// application role and the language settings. One instance serves one operation.
//
// The log never holds a secret: the Authorization header is not logged at all, and
// tokens, client secrets, passwords and card numbers inside the logged JSON texts are
// replaced by "***" (RedigeSegredos).
#include <chrono>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/db/Connection.h"

namespace varno::payment {

using ordered_json = nlohmann::ordered_json;

enum class TAutenticacao { BASIC, OAUTH2 };

// Statements run on each checkout connection right after it opens. The default enables
// the application role with the password of the setting "database/role_password" (the
// library's settings file) and runs VARNO.SET_NLS_PARAMETERS; it never sets the company.
void setCheckoutSessionSetUp(std::function<void(db::Connection&)> setUp);
void ConfiguraSessaoCheckout(db::Connection& connection);

// Connect and read time-outs of the REST requests (10 s and 30 s unless changed).
void setCheckoutTimeouts(std::chrono::milliseconds connect, std::chrono::milliseconds read);
// Overall deadline of each REST request (redirects included); 0 restores the library's
// default (net::defaultLimits()).
void setCheckoutDeadline(std::chrono::milliseconds deadline);
// Extra trusted certificates (PEM) for the service; verification always stays on.
void setCheckoutCaFile(std::string path);

// The logged form of a request or answer text: in a JSON text every member whose name
// is a secret (token, secret, password, card number, security code...) gets "***",
// also inside JSON texts held in string members; other texts stay as they are. The text
// is walked as tokens, never as a tree, so no nesting depth can exhaust the stack.
std::string RedigeSegredos(const std::string& text);

class TQuimbrelCheckoutConn {
 public:
  TQuimbrelCheckoutConn();
  ~TQuimbrelCheckoutConn();
  TQuimbrelCheckoutConn(const TQuimbrelCheckoutConn&) = delete;
  TQuimbrelCheckoutConn& operator=(const TQuimbrelCheckoutConn&) = delete;

  // The module's connection, opened on first use; DbError "Não foi possível conectar ao
  // banco de dados." when there is no shared connection to copy from.
  db::Connection& FDConnection();
  void Close();

  // Sends AJson to the resource path AServico (+ "/" + AParametro) of API AIdAPI.
  // "OK", or the error answer's text; never raises for failures of the request.
  std::string RequestJson(const std::string& AIdAPI, const std::string& AOperacao, const std::string& AServico,
                          const std::string& ARecurso, const std::string& Aid_integracao, const ordered_json& AJson,
                          const std::string& AParametro, int& AStatusCode, std::string& AJsonRetorno,
                          const std::string& AMetodoLog, TAutenticacao AAutenticacao, bool AVerificaVigencia,
                          bool ADataVigente);

  bool RecursoHabilitado(const std::string& AIdAPI, const std::string& ANomeRecurso);
  std::string RetornaNomeServico(const std::string& AIdAPI, const std::string& ANomeRecurso);
  double ProximoValorSequence(const std::string& name);

  static ordered_json RetornaHeadJson(const std::string& ADocumento, const std::string& AOperacao,
                                      const std::string& Aid_integracao);
  static std::string RetornaOperacao(const std::string& AOperacao);
  static std::string RetornaMetodo(const std::string& letter);
  static ordered_json RetornaJsonErro(const std::string& message);
  static std::string RetornaJsonExpirado();

  // lida: the request was answered with a text the system can read (a 2xx status is logged as
  // done only then; a failure or an unreadable answer never is).
  void GravaLogIntegracao(const std::string& AIdAPI, const std::string& ARecurso, const std::string& baseLabel,
                          const std::string& answer, const std::string& request, const std::string& key, int status,
                          const std::string& metodoLog, bool lida = true);

 private:
  std::unique_ptr<db::Connection> connection_;
};

// The current local time written as ISO 8601 with milliseconds and a trailing "Z".
std::string AgoraISO8601();

}  // namespace varno::payment
