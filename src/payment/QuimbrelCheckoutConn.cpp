#include "payment/QuimbrelCheckoutConn.h"

#include "common/Configuracao.h"

#include <QDir>
#include <QSettings>
#include <QString>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <mutex>

#include "platform/db/DateTime.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/net/HttpClient.h"

namespace varno::payment {

namespace {

std::mutex gConfigMutex;
std::function<void(db::Connection&)> gSessionSetUp;
std::chrono::milliseconds gConnectTimeout{10000};
std::chrono::milliseconds gReadTimeout{30000};
std::string gCaFile;
std::atomic<int> gConnectionCounter{0};

std::string trim(const std::string& s) {
  auto b = s.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return {};
  auto e = s.find_last_not_of(" \t\r\n");
  return s.substr(b, e - b + 1);
}

std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Member names whose values are secrets (compared in lower case, without '_' and '-').
bool nomeSecreto(const std::string& name) {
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

void redige(ordered_json& j) {
  if (j.is_object()) {
    for (auto it = j.begin(); it != j.end(); ++it) {
      if (nomeSecreto(it.key()) && !it.value().is_null()) {
        it.value() = "***";
      } else if (it.value().is_string()) {
        // A JSON text kept inside a member (the error answer's message) is masked too.
        const std::string& s = it.value().get_ref<const std::string&>();
        auto first = s.find_first_not_of(" \t\r\n");
        if (first != std::string::npos && (s[first] == '{' || s[first] == '[')) {
          std::string r = RedigeSegredos(s);
          if (r != s) it.value() = r;
        }
      } else {
        redige(it.value());
      }
    }
  } else if (j.is_array()) {
    for (auto& e : j) redige(e);
  }
}

// "http://host/path" from the API's base address and the resource.
std::string endereco(const std::string& base, const std::string& recurso) { return base + "/" + recurso; }

}  // namespace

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

void setCheckoutCaFile(std::string path) {
  std::lock_guard l(gConfigMutex);
  gCaFile = std::move(path);
}

std::string RedigeSegredos(const std::string& text) {
  ordered_json j = ordered_json::parse(text, nullptr, false);
  if (j.is_discarded() || !(j.is_object() || j.is_array())) return text;
  ordered_json before = j;
  redige(j);
  return j == before ? text : j.dump();
}

std::string AgoraISO8601() { return db::DateTime::now().format("yyyy-mm-dd\"T\"hh:nn:ss.zzz\"Z\""); }

// ---- TQuimbrelCheckoutConn -------------------------------------------------------------

TQuimbrelCheckoutConn::TQuimbrelCheckoutConn() = default;

TQuimbrelCheckoutConn::~TQuimbrelCheckoutConn() { Close(); }

db::Connection& TQuimbrelCheckoutConn::FDConnection() {
  if (connection_ && connection_->connected()) return *connection_;
  db::Connection* shared = db::Connection::find("Data_Base");
  if (!shared) throw db::DbError("Não foi possível conectar ao banco de dados.");
  if (!connection_)
    connection_ = std::make_unique<db::Connection>("QuimbrelCheckout_" + std::to_string(++gConnectionCounter));
  std::vector<std::string> lines;
  for (const char* name : {"SERVER NAME", "DATABASE NAME", "USER NAME", "PASSWORD"})
    if (shared->hasParam(name)) lines.push_back(std::string(name) + "=" + shared->param(name));
  connection_->setParamLines(std::move(lines));
  std::function<void(db::Connection&)> setUp;
  {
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

ordered_json TQuimbrelCheckoutConn::RetornaJsonErro(const std::string& message) {
  ordered_json j = ordered_json::object();
  j["errorCode"] = "404";
  j["status"] = "Erro";
  j["message"] = message;
  return j;
}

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
  const std::string n = trim(name);
  try {
    return db::scalar(FDConnection(), "SELECT " + n + ".NEXTVAL SEQUENCIAL FROM DUAL").asFloat();
  } catch (...) {
    throw db::DbError("Sequence " + n + " não existe!");
  }
}

bool TQuimbrelCheckoutConn::RecursoHabilitado(const std::string& AIdAPI, const std::string& ANomeRecurso) {
  return !db::scalar(FDConnection(),
                     "SELECT 1 FROM VARNO_MAT.INTEGRACAO_RECURSO IR "
                     "JOIN VARNO_MAT.INTEGRACAO_API IA ON IA.ID_INTEGRACAO_API = IR.ID_INTEGRACAO_API "
                     "WHERE UPPER(IR.NOME_RECURSO) = UPPER(:NomeRecurso) "
                     "AND IA.ID_INTEGRACAO_API = :IDIntegracaoAPI AND IA.URL IS NOT NULL",
                     {{"NomeRecurso", db::Value(ANomeRecurso)}, {"IDIntegracaoAPI", db::Value(AIdAPI)}})
              .isNull();
}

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
        if (!api.url.empty() && api.url.back() == '/') api.url.pop_back();
        api.usuario = q.fieldByName("USUARIO").asString();
        api.senha = q.fieldByName("SENHA").asString();
        api.token = q.fieldByName("TOKEN").asString();
      }
    });
    if (!api.found || api.url.empty()) {
      AStatusCode = 500;
      AJsonRetorno = RetornaJsonErro("URL API não informado.").dump();
      throw std::runtime_error("URL API não informado.");
    }

    net::HttpClient http;
    {
      std::lock_guard l(gConfigMutex);
      http.setConnectTimeout(gConnectTimeout);
      http.setReadTimeout(gReadTimeout);
      if (!gCaFile.empty()) http.setCaFile(gCaFile);
    }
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
    const bool comCorpo = metodo == "POST" || metodo == "PUT" || metodo == "PATCH";
    std::string recebido;
    try {
      net::HttpResponse r = http.send(metodo, endereco(api.url, recurso), comCorpo ? corpo : std::string(),
                                      comCorpo ? "application/json" : std::string());
      recebido = r.body;
      AJsonRetorno = r.body;
      AStatusCode = static_cast<int>(r.status);
      if (r.status > 299) {
        if (AVerificaVigencia && r.body.empty() && r.status == 404 && !ADataVigente) {
          AJsonRetorno = RetornaJsonExpirado();
        } else {
          throw std::runtime_error(r.body);
        }
      }
    } catch (const std::exception&) {
      throw std::runtime_error("Erro ao executar " + recebido);
    }
    GravaLogIntegracao(AIdAPI, ARecurso, "", recebido, corpo, Aid_integracao, AStatusCode, AMetodoLog);
  } catch (const std::exception& e) {
    result = RetornaJsonErro(e.what()).dump();
    GravaLogIntegracao(AIdAPI, ARecurso, "", result, corpo, Aid_integracao, AStatusCode, AMetodoLog);
  }
  return result;
}

void TQuimbrelCheckoutConn::GravaLogIntegracao(const std::string& AIdAPI, const std::string& ARecurso,
                                               const std::string& baseLabel, const std::string& answer,
                                               const std::string& request, const std::string& key, int status,
                                               const std::string& metodoLog) {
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
    if (status >= 200 && status <= 299) {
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
    if (!found) return;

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
