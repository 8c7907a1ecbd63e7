#include "platform/db/Connection.h"

#include <algorithm>
#include <atomic>
#include <optional>
#include <cctype>
#include <exception>
#include <cstring>
#include <mutex>

#include "platform/db/Dataset.h"
#include "platform/db/Param.h"

namespace varno::db {
namespace {

std::mutex g_registryMutex;

constexpr const char* kMsgTransacaoFalhou = "A transação falhou e foi desfeita.";
// A transaction begun here that the session no longer holds: nothing of it may be taken as saved.
constexpr const char* kMsgConexaoPerdida =
    "A conexão com o banco de dados foi perdida durante a transação: as gravações não foram confirmadas.";
constexpr const char* kMsgTransacaoEncerradaPorFora =
    "A transação foi encerrada fora desta conexão: não se sabe se as gravações foram confirmadas.";
std::vector<Connection*>& registry() {
  static std::vector<Connection*> r;
  return r;
}

std::string trimmed(std::string s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.pop_back();
  size_t b = 0;
  while (b < s.size() && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
  return s.substr(b);
}

bool allDigits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isdigit(c); });
}

DbError errorFrom(const PGresult* res, PGconn* conn) {
  if (!res) return DbError(trimmed(PQerrorMessage(conn)), "08006");
  const char* state = PQresultErrorField(res, PG_DIAG_SQLSTATE);
  const char* primary = PQresultErrorField(res, PG_DIAG_MESSAGE_PRIMARY);
  const char* detail = PQresultErrorField(res, PG_DIAG_MESSAGE_DETAIL);
  std::string st = state ? state : "";
  std::string msg = primary ? primary : trimmed(PQresultErrorMessage(res));
  if (msg.empty()) msg = trimmed(PQerrorMessage(conn));
  return DbError(rawErrorText(msg, st), st, detail ? detail : "");
}

}  // namespace

Connection::Connection(std::string name) : name_(std::move(name)) {
  std::lock_guard lock(g_registryMutex);
  for (Connection* c : registry())
    if (equalsNoCase(c->name_, name_)) throw DbError("Conexão '" + name_ + "' já existe.");
  registry().push_back(this);
}

Connection::~Connection() {
  try {
    close();
  } catch (...) {
  }
  std::lock_guard lock(g_registryMutex);
  auto& r = registry();
  r.erase(std::remove(r.begin(), r.end(), this), r.end());
}

Connection* Connection::find(std::string_view name) {
  std::lock_guard lock(g_registryMutex);
  for (Connection* c : registry())
    if (equalsNoCase(c->name_, name)) return c;
  return nullptr;
}

Connection& Connection::byName(std::string_view name) {
  if (Connection* c = find(name)) return *c;
  throw DbError("Conexão '" + std::string(name) + "' não encontrada.");
}

// ---------------------------------------------------------------- parameters

void Connection::setParamText(std::string_view text) {
  params_.clear();
  size_t start = 0;
  for (size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == '\n' || text[i] == '\r') {
      std::string line(text.substr(start, i - start));
      if (!trimmed(line).empty()) params_.push_back(line);
      start = i + 1;
    }
  }
}

std::string Connection::paramText() const {
  std::string s;
  for (const auto& l : params_) s += l + "\n";
  return s;
}

bool Connection::hasParam(std::string_view name) const {
  for (const auto& l : params_) {
    size_t eq = l.find('=');
    if (eq != std::string::npos && equalsNoCase(trimmed(l.substr(0, eq)), name)) return true;
  }
  return false;
}

std::string Connection::param(std::string_view name) const {
  for (const auto& l : params_) {
    size_t eq = l.find('=');
    if (eq != std::string::npos && equalsNoCase(trimmed(l.substr(0, eq)), name)) return l.substr(eq + 1);
  }
  return {};
}

void Connection::setParam(std::string_view name, std::string_view value) {
  for (auto& l : params_) {
    size_t eq = l.find('=');
    if (eq != std::string::npos && equalsNoCase(trimmed(l.substr(0, eq)), name)) {
      l = std::string(name) + "=" + std::string(value);
      return;
    }
  }
  params_.push_back(std::string(name) + "=" + std::string(value));
}

// ---------------------------------------------------------------- session

ServerAddress parseServerName(std::string_view text) {
  std::string server = trimmed(std::string(text));
  ServerAddress a;
  if (!server.empty() && server[0] == '/') {  // a socket folder
    size_t c = server.rfind(':');
    if (c != std::string::npos && allDigits(server.substr(c + 1))) {
      a.port = server.substr(c + 1);
      a.host = server.substr(0, c);
    } else {
      a.host = server;
    }
    return a;
  }
  size_t slash = server.find('/');
  if (slash != std::string::npos) {
    a.database = server.substr(slash + 1);
    server = server.substr(0, slash);
  }
  if (!server.empty() && server[0] == '[') {  // [IPv6 address]:port
    size_t close = server.find(']');
    a.host = server.substr(1, close == std::string::npos ? std::string::npos : close - 1);
    if (close != std::string::npos && close + 1 < server.size() && server[close + 1] == ':')
      a.port = server.substr(close + 2);
    return a;
  }
  size_t c = server.rfind(':');
  if (c != std::string::npos && allDigits(server.substr(c + 1))) {
    a.port = server.substr(c + 1);
    a.host = server.substr(0, c);
  } else {
    a.host = server;
  }
  return a;
}

void Connection::open() {
  if (connected()) return;
  ServerAddress addr = parseServerName(param("SERVER NAME"));
  std::string host = addr.host, port = addr.port, db = addr.database;
  if (hasParam("DATABASE NAME")) db = trimmed(param("DATABASE NAME"));
  std::string user = trimmed(param("USER NAME"));
  std::string password = param("PASSWORD");

  std::vector<const char*> keys, vals;
  auto put = [&](const char* k, const std::string& v) {
    if (v.empty()) return;
    keys.push_back(k);
    vals.push_back(v.c_str());
  };
  put("host", host);
  put("port", port);
  put("dbname", db);
  put("user", user);
  put("password", password);
  // No application_name at start: the name the session gets once set up is its mark (a reset
  // takes it back to none; see attach()).
  static const std::string timeout = "10", enc = "UTF8";
  put("connect_timeout", timeout);
  put("client_encoding", enc);
  keys.push_back(nullptr);
  vals.push_back(nullptr);
  PgConnHandle c(PQconnectdbParams(keys.data(), vals.data(), 0));
  if (!c || PQstatus(c.get()) != CONNECTION_OK) {
    std::string err = c ? trimmed(PQerrorMessage(c.get())) : "sem memória";
    throw DbError(err, "08001");
  }
  own_ = std::move(c);
  conn_ = own_.get();
  sessionReset();
  listenForNotes();
  try {
    if (afterConnect) {
      // The set-up's own statements find no mark to check yet.
      restoring_ = true;
      struct Done {
        bool& f;
        ~Done() { f = false; }
      } done{restoring_};
      afterConnect(*this);
    }
    markSession();
  } catch (...) {
    close();
    throw;
  }
}

void Connection::attach(PGconn* conn) {
  if (conn_) close();
  conn_ = conn;
  sessionReset();
  listenForNotes();
}

void Connection::listenForNotes() {
  if (!conn_) return;
  previousReceiver_ = PQsetNoticeReceiver(conn_, &Connection::noticeReceived, this);
  previousReceiverArg_ = nullptr;
}

void Connection::stopListening() {
  if (!conn_) return;
  // libpq's own default prints to stderr; an attached session gets back what it had.
  if (previousReceiver_) PQsetNoticeReceiver(conn_, previousReceiver_, previousReceiverArg_);
  previousReceiver_ = nullptr;
}

void Connection::noticeReceived(void* self, const PGresult* notice) {
  auto* c = static_cast<Connection*>(self);
  const char* msg = PQresultErrorField(notice, PG_DIAG_MESSAGE_PRIMARY);
  static const std::string tag = "varno:autonomous ";
  if (msg && std::strncmp(msg, tag.c_str(), tag.size()) == 0) {
    const char* detail = PQresultErrorField(notice, PG_DIAG_MESSAGE_DETAIL);
    c->autonomous_.emplace_back(msg + tag.size(), detail ? detail : "");
  }
  // Other notices are of no interest to the screens.
}

void Connection::runAutonomousWrites() {
  if (autonomous_.empty() || runningAutonomous_ || !conn_ || inTransaction()) return;
  runningAutonomous_ = true;
  auto writes = std::move(autonomous_);
  autonomous_.clear();
  std::exception_ptr failed;
  for (const auto& [function, argument] : writes) {
    // The function name comes from the server; still, only a plain schema.name is called.
    bool ok = !function.empty();
    for (char ch : function) ok = ok && (std::isalnum(static_cast<unsigned char>(ch)) || ch == '_' || ch == '.');
    if (!ok) continue;
    BoundValues b;
    b.storage.push_back(argument);
    b.types.push_back(25);
    b.values.push_back(b.storage.back().c_str());
    b.lengths.push_back(0);
    b.formats.push_back(0);
    try {
      executeOnce("SELECT " + function + "($1)", &b);
    } catch (...) {
      if (!failed) failed = std::current_exception();
    }
  }
  runningAutonomous_ = false;
  if (failed) std::rethrow_exception(failed);
}

PGconn* Connection::detach() {
  std::exception_ptr failed;
  try {
    closeDatasets();
  } catch (...) {
    failed = std::current_exception();
  }
  PGconn* c = own_ ? nullptr : conn_;
  if (!own_) {
    if (!mark_.empty() && conn_ && PQstatus(conn_) == CONNECTION_OK) {
      // The host's session gets its own name back.
      const char* v[1] = {unmarked_.c_str()};
      PgResult r(PQexecParams(conn_, "SELECT pg_catalog.set_config('application_name', $1, false)", 1, nullptr, v, nullptr,
                              nullptr, 0));
    }
    stopListening();
    conn_ = nullptr;
    sessionReset();
  }
  if (failed) std::rethrow_exception(failed);
  return c;
}

void Connection::close() {
  std::exception_ptr failed;
  try {
    closeDatasets();
  } catch (...) {
    failed = std::current_exception();
  }
  if (!own_) stopListening();
  conn_ = nullptr;
  own_.reset();
  sessionReset();
  if (failed) std::rethrow_exception(failed);
}

void Connection::sessionReset() {
  autonomous_.clear();
  statements_.clear();
  preparedNames_.clear();
  txSeen_ = false;
  lost_ = false;
  lostConnection_ = false;
  mark_.clear();
  unmarked_.clear();
  markTried_ = false;
  role_.clear();
  settings_.clear();
  blocks_.clear();
  blocksInTx_.clear();
  pkCache_.clear();
  typeCache_.clear();
}

void Connection::ensureConnected() const {
  if (!conn_) throw DbError("Conexão '" + name_ + "' não está aberta.");
}

void Connection::runSimple(const char* sql) {
  ensureConnected();
  PgResult r(PQexec(conn_, sql));
  if (!r || PQresultStatus(r.get()) != PGRES_COMMAND_OK) throw errorFrom(r.get(), conn_);
}

// ---------------------------------------------------------------- transactions

bool Connection::sessionInTransaction() const {
  if (!conn_) return false;
  auto s = PQtransactionStatus(conn_);
  return s == PQTRANS_INTRANS || s == PQTRANS_INERROR;
}

void Connection::startTransaction() {
  ensureConnected();
  if (inTransaction()) throw DbError("Uma transação já está aberta na conexão '" + name_ + "'.");
  runSimple("BEGIN");
  txSeen_ = true;
}

// The transaction begun here is gone from the session without this connection ending it:
// the datasets keep their rows pending and every statement raises until commit() or
// rollback() ends it.
void Connection::transactionLost() {
  lostConnection_ = !conn_ || PQstatus(conn_) != CONNECTION_OK;
  txSeen_ = false;
  lost_ = true;
  endTransaction(false);
}

// Before and after each statement: a transaction begun here must still be the session's.
void Connection::checkTransactionKept() {
  if (txSeen_ && !sessionInTransaction()) transactionLost();
}

DbError Connection::lostError() const {
  return DbError(lostConnection_ ? kMsgConexaoPerdida : kMsgTransacaoEncerradaPorFora, lostConnection_ ? "08006" : "25000");
}

void Connection::commit() {
  checkTransactionKept();
  if (lost_) {
    // Lost, or ended by someone else: whatever became of it, it is not this commit's doing.
    const DbError e = lostError();
    lost_ = false;
    throw e;
  }
  if (!sessionInTransaction()) return;
  bool committed = false;
  try {
    PgResult r(PQexec(conn_, "COMMIT"));
    if (!r || PQresultStatus(r.get()) != PGRES_COMMAND_OK) throw errorFrom(r.get(), conn_);
    // The server answers a failed transaction's COMMIT with a rollback.
    committed = std::strcmp(PQcmdStatus(r.get()), "COMMIT") == 0;
  } catch (...) {
    endedAfterFailure();
    throw;
  }
  endTransaction(committed);
  runAutonomousWrites();
  if (!committed) throw DbError(kMsgTransacaoFalhou, "40000");
}

void Connection::rollback() {
  checkTransactionKept();
  if (lost_) {
    // With the connection the server undid it; ended by someone else, nobody can say.
    lost_ = false;
    if (!lostConnection_) throw lostError();
    return;
  }
  if (!sessionInTransaction()) return;
  try {
    runSimple("ROLLBACK");
  } catch (...) {
    endedAfterFailure();
    throw;
  }
  endTransaction(false);
  runAutonomousWrites();
}

// A COMMIT or ROLLBACK that failed. When the session holds no transaction any more (it
// was lost, and the server undid the work with it) the transaction ended undone: the
// datasets must write their rows again next time. The failure is what the caller sees,
// never a later one of the autonomous writes.
void Connection::endedAfterFailure() {
  const auto s = conn_ ? PQtransactionStatus(conn_) : PQTRANS_UNKNOWN;
  if (s == PQTRANS_INTRANS || s == PQTRANS_INERROR) return;
  endTransaction(false);
  try {
    runAutonomousWrites();
  } catch (...) {
  }
}

void Connection::endTransaction(bool committed) {
  txSeen_ = false;
  if (!committed)
    for (const auto& n : blocksInTx_) blocks_.erase(n);
  blocksInTx_.clear();
  auto ds = datasets_;
  for (Dataset* d : ds) d->transactionEnded(committed);
}

// ---------------------------------------------------------------- statements
//
// Inside a transaction a failed statement leaves the transaction usable, as on the
// original server: every statement is sent between a savepoint and its release, all three
// in one round trip, and a failed one is rolled back to its own savepoint. Nothing the
// transaction did before is undone or done again, so it keeps every row lock it holds and
// another session waiting on one of them still waits (a shared savepoint for several writes
// would have to be rolled back past the earlier ones, letting the other session in, and
// doing them again would write over what it committed meanwhile).
// Repeated writes are prepared once per session. The session's prepared statements are
// kept in step with whatever text is sent (DEALLOCATE, DISCARD, statements dropped
// behind the layer's back).

namespace {

constexpr size_t kMaxPrepared = 256;     // statements prepared per session
constexpr size_t kMaxStatements = 4096;  // texts whose kind and types are remembered

// Names unique in the process: a session may be handed from one connection to another.
std::atomic<uint64_t> g_preparedSerial{0};

bool resultOk(const PGresult* r) {
  auto st = r ? PQresultStatus(r) : PGRES_FATAL_ERROR;
  return st == PGRES_COMMAND_OK || st == PGRES_TUPLES_OK || st == PGRES_EMPTY_QUERY;
}

// Skips blanks and comments from p.
size_t skipBlanks(const std::string& s, size_t p) {
  for (;;) {
    while (p < s.size() && std::isspace(static_cast<unsigned char>(s[p]))) ++p;
    if (s.compare(p, 2, "--") == 0) {
      p = s.find('\n', p);
      if (p == std::string::npos) return s.size();
    } else if (s.compare(p, 2, "/*") == 0) {
      p = s.find("*/", p + 2);
      if (p == std::string::npos) return s.size();
      p += 2;
    } else {
      return p;
    }
  }
}

// The first words of a statement: upper case, a quoted name as written.
std::vector<std::string> leadingWords(const std::string& s, size_t n) {
  std::vector<std::string> words;
  size_t p = 0;
  while (words.size() < n) {
    p = skipBlanks(s, p);
    if (p >= s.size()) break;
    std::string w;
    if (s[p] == '"') {
      size_t e = s.find('"', p + 1);
      if (e == std::string::npos) break;
      w = s.substr(p, e + 1 - p);
      p = e + 1;
    } else {
      while (p < s.size() && (std::isalnum(static_cast<unsigned char>(s[p])) || s[p] == '_' || s[p] == '$'))
        w += static_cast<char>(std::toupper(static_cast<unsigned char>(s[p++])));
      if (w.empty()) break;
    }
    words.push_back(std::move(w));
  }
  return words;
}

// A write whose text asks for rows back (RETURNING) is answered like a query.
bool returnsRows(const std::string& s) {
  for (size_t p = 0; p < s.size();) {
    const char c = s[p];
    if (c == '\'' || c == '"') {
      size_t e = s.find(c, p + 1);
      p = e == std::string::npos ? s.size() : e + 1;
    } else if (s.compare(p, 2, "--") == 0 || s.compare(p, 2, "/*") == 0) {
      p = skipBlanks(s, p);
    } else if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
      size_t e = p;
      while (e < s.size() && (std::isalnum(static_cast<unsigned char>(s[e])) || s[e] == '_' || s[e] == '$')) ++e;
      if (e - p == 9) {
        std::string w = s.substr(p, 9);
        for (auto& ch : w) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        if (w == "RETURNING") return true;
      }
      p = e;
    } else {
      ++p;
    }
  }
  return false;
}

// The name DEALLOCATE refers to as the server folds it.
std::string serverName(const std::string& word, const std::string& text) {
  if (!word.empty() && word.front() == '"') return word.substr(1, word.size() - 2);
  // leadingWords upper-cased it; the server folds unquoted names to lower case.
  std::string w = word;
  for (auto& ch : w) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  (void)text;
  return w;
}

// Commands sent together: one round trip. Each command's result is kept (a command
// skipped after an earlier failure has PGRES_PIPELINE_ABORTED).
class Pipeline {
 public:
  explicit Pipeline(PGconn* c) : c_(c) {
    if (PQenterPipelineMode(c_) != 1) throw errorFrom(nullptr, c_);
  }
  ~Pipeline() {
    if (!done_) {
      try {
        finish();
      } catch (...) {
      }
    }
  }
  Pipeline(const Pipeline&) = delete;
  Pipeline& operator=(const Pipeline&) = delete;

  int query(const char* sql, const BoundValues* v = nullptr) {
    const int n = v ? v->count() : 0;
    return sent(PQsendQueryParams(c_, sql, n, n ? v->types.data() : nullptr, n ? v->values.data() : nullptr,
                                  n ? v->lengths.data() : nullptr, n ? v->formats.data() : nullptr, 0));
  }
  int prepare(const std::string& name, const std::string& sql, const BoundValues* v) {
    const int n = v ? v->count() : 0;
    return sent(PQsendPrepare(c_, name.c_str(), sql.c_str(), n, n ? v->types.data() : nullptr));
  }
  int preparedTexts(const std::string& name, int n, const char* const* values, const int* lengths, const int* formats) {
    return sent(PQsendQueryPrepared(c_, name.c_str(), n, n ? values : nullptr, n ? lengths : nullptr, n ? formats : nullptr, 0));
  }
  int prepareTypes(const std::string& name, const std::string& sql, const std::vector<Oid>& types) {
    const int n = static_cast<int>(types.size());
    return sent(PQsendPrepare(c_, name.c_str(), sql.c_str(), n, n ? types.data() : nullptr));
  }
  int prepared(const std::string& name, const BoundValues* v) {
    const int n = v ? v->count() : 0;
    return sent(PQsendQueryPrepared(c_, name.c_str(), n, n ? v->values.data() : nullptr,
                                    n ? v->lengths.data() : nullptr, n ? v->formats.data() : nullptr, 0));
  }
  // Sends the sync point and reads every result; DbError when the session broke.
  void finish() {
    done_ = true;
    bool broken = !sentAll_ || PQpipelineSync(c_) != 1;
    for (size_t i = 0; i < results_.size() && !broken; ++i) {
      // Each command's result, then a null between commands.
      PGresult* r = PQgetResult(c_);
      if (!r) {
        broken = true;
        break;
      }
      results_[i].reset(r);
      while (PGresult* more = PQgetResult(c_)) {
        if (resultOk(results_[i].get()) && !resultOk(more)) results_[i].reset(more);
        else PQclear(more);
      }
    }
    // Up to the sync point (also after a failure, when what follows was skipped).
    for (int nulls = 0; !broken;) {
      PGresult* r = PQgetResult(c_);
      if (!r) {
        broken = ++nulls > 2 || PQstatus(c_) != CONNECTION_OK;
        continue;
      }
      const bool sync = PQresultStatus(r) == PGRES_PIPELINE_SYNC;
      PQclear(r);
      if (sync) break;
    }
    PQexitPipelineMode(c_);
    if (broken || PQstatus(c_) != CONNECTION_OK) throw errorFrom(nullptr, c_);
  }
  bool ok(int i) const { return resultOk(results_[static_cast<size_t>(i)].get()); }
  const PGresult* result(int i) const { return results_[static_cast<size_t>(i)].get(); }
  PgResult take(int i) { return std::move(results_[static_cast<size_t>(i)]); }
  int size() const { return static_cast<int>(results_.size()); }

 private:
  int sent(int ok) {
    sentAll_ = sentAll_ && ok == 1;
    results_.emplace_back();
    return static_cast<int>(results_.size()) - 1;
  }
  PGconn* c_;
  std::vector<PgResult> results_;
  bool sentAll_ = true;
  bool done_ = false;
};

}  // namespace

Connection::Statement& Connection::statement(const std::string& sql) {
  auto it = statements_.find(sql);
  if (it != statements_.end()) return it->second;
  if (statements_.size() >= kMaxStatements) {
    // Texts never prepared hold nothing on the server: forgotten freely.
    for (auto i = statements_.begin(); i != statements_.end();)
      i = i->second.prepared.empty() ? statements_.erase(i) : std::next(i);
  }
  Statement st;
  st.text = std::make_shared<const std::string>(sql);
  const auto w = leadingWords(sql, 3);
  const std::string first = w.empty() ? std::string() : w[0];
  const std::string second = w.size() > 1 ? w[1] : std::string();
  const std::string third = w.size() > 2 ? w[2] : std::string();
  if (first == "INSERT" || first == "UPDATE" || first == "DELETE") {
    st.kind = returnsRows(sql) ? Kind::Other : Kind::Write;
  } else if (first == "COMMIT" || first == "END") {
    st.kind = Kind::TxEnd;
  } else if (first == "ROLLBACK" || first == "ABORT") {
    // ROLLBACK [WORK | TRANSACTION] TO [SAVEPOINT] name
    st.kind = second == "TO" || third == "TO" ? Kind::Savepoint : Kind::TxEnd;
  } else if (first == "PREPARE" && second == "TRANSACTION") {
    st.kind = Kind::TxEnd;
  } else if (first == "BEGIN" || first == "START") {
    st.kind = Kind::TxBegin;
  } else if (first == "SAVEPOINT" || first == "RELEASE") {
    st.kind = Kind::Savepoint;
  } else if (first == "DEALLOCATE") {
    st.kind = Kind::Deallocate;
    const std::string& name = second == "PREPARE" ? third : second;
    st.target = name == "ALL" || name.empty() ? std::string() : serverName(name, sql);
  } else if (first == "DISCARD") {
    st.kind = second == "ALL" ? Kind::DiscardAll : second == "TEMP" || second == "TEMPORARY" ? Kind::DiscardTemp : Kind::Other;
  }
  return statements_.emplace(sql, std::move(st)).first->second;
}

void Connection::forgetPrepared(const std::string& name) {
  auto n = preparedNames_.find(name);
  if (n == preparedNames_.end()) return;
  auto it = statements_.find(n->second);
  if (it != statements_.end()) {
    auto& ps = it->second.prepared;
    ps.erase(std::remove_if(ps.begin(), ps.end(), [&](const Prepared& p) { return p.name == name; }), ps.end());
  }
  preparedNames_.erase(n);
}

void Connection::forgetAllPrepared() {
  for (auto& [text, st] : statements_) st.prepared.clear();
  preparedNames_.clear();
}

PgResult Connection::executeOnce(const std::string& sql, const BoundValues* v) {
  ensureConnected();
  return executeOnce(statement(sql), v);
}

PgResult Connection::executeOnce(Statement& st, const BoundValues* v) {
  switch (st.kind) {
    case Kind::Write: return executeWrite(st, v);
    case Kind::TxEnd:
    case Kind::TxBegin:
    case Kind::Savepoint: return executeControl(st, v);
    default: return executeOther(st, v);
  }
}

PgResult Connection::executeOther(Statement& st, const BoundValues* v) {
  const std::string& sql = *st.text;
  const int n = v ? v->count() : 0;
  PgResult r;
  if (!sessionInTransaction()) {
    r.reset(PQexecParams(conn_, sql.c_str(), n, n ? v->types.data() : nullptr, n ? v->values.data() : nullptr,
                         n ? v->lengths.data() : nullptr, n ? v->formats.data() : nullptr, 0));
    if (!resultOk(r.get())) throw errorFrom(r.get(), conn_);
  } else {
    // Savepoint, statement and release: one round trip.
    Pipeline pl(conn_);
    const int sp = pl.query("SAVEPOINT varno_stmt");
    const int at = pl.query(sql.c_str(), v);
    const int release = pl.query("RELEASE SAVEPOINT varno_stmt");
    pl.finish();
    if (!pl.ok(sp)) throw errorFrom(pl.result(sp), conn_);
    if (!pl.ok(at)) {
      DbError e = errorFrom(pl.result(at), conn_);
      undoStatement();
      throw e;
    }
    if (!pl.ok(release)) throw errorFrom(pl.result(release), conn_);
    r = pl.take(at);
  }
  // The session's prepared statements and temporary procedures as the statement left them.
  if (st.kind == Kind::Deallocate) {
    if (st.target.empty()) forgetAllPrepared();
    else forgetPrepared(st.target);
  } else if (st.kind == Kind::DiscardAll || st.kind == Kind::DiscardTemp) {
    if (st.kind == Kind::DiscardAll) forgetAllPrepared();
    blocks_.clear();
    blocksInTx_.clear();
  }
  return r;
}

PgResult Connection::executeControl(Statement& st, const BoundValues* v) {
  const std::string& sql = *st.text;
  const int n = v ? v->count() : 0;
  const bool tx = sessionInTransaction();
  auto plain = [&] {
    return PgResult(PQexecParams(conn_, sql.c_str(), n, n ? v->types.data() : nullptr, n ? v->values.data() : nullptr,
                                 n ? v->lengths.data() : nullptr, n ? v->formats.data() : nullptr, 0));
  };
  if (st.kind == Kind::Savepoint && tx) {
    // A savepoint of the caller's own: a refused one leaves the transaction usable. After
    // "SAVEPOINT x" the layer's savepoint stays beneath x.
    Pipeline pl(conn_);
    const int sp = pl.query("SAVEPOINT varno_stmt");
    const int at = pl.query(sql.c_str(), v);
    pl.finish();
    if (!pl.ok(sp)) throw errorFrom(pl.result(sp), conn_);
    if (!pl.ok(at)) {
      DbError e = errorFrom(pl.result(at), conn_);
      undoStatement();
      throw e;
    }
    return pl.take(at);
  }
  if (st.kind != Kind::TxEnd || !tx) {
    PgResult r = plain();
    if (!resultOk(r.get())) throw errorFrom(r.get(), conn_);
    if (st.kind == Kind::TxBegin && !tx && sessionInTransaction()) txSeen_ = true;
    return r;
  }
  // COMMIT, ROLLBACK... as text: the transaction ends as if commit() or rollback() ran.
  PgResult r = plain();
  if (!resultOk(r.get())) {
    DbError e = errorFrom(r.get(), conn_);
    if (!sessionInTransaction()) endTransaction(false);
    throw e;
  }
  if (!sessionInTransaction()) {
    const std::string tag = PQcmdStatus(r.get());
    endTransaction(tag == "COMMIT");
    // A commit the server answered with a rollback (the transaction had failed).
    const auto words = leadingWords(sql, 1);
    if (tag == "ROLLBACK" && !words.empty() && (words[0] == "COMMIT" || words[0] == "END"))
      throw DbError(kMsgTransacaoFalhou, "40000");
  }
  return r;
}

// After a statement of the transaction failed: back to its own savepoint, the transaction
// usable again with everything it did before (and the locks of it).
void Connection::undoStatement() {
  PgResult u(PQexec(conn_, "ROLLBACK TO SAVEPOINT varno_stmt; RELEASE SAVEPOINT varno_stmt"));
}

PgResult Connection::executeWrite(Statement& st, const BoundValues* v) {
  const std::string& sql = *st.text;
  const int n = v ? v->count() : 0;
  const bool tx = sessionInTransaction();
  static const std::vector<Oid> noTypes;
  const std::vector<Oid>& types = v ? v->types : noTypes;
  for (int attempt = 0;; ++attempt) {
    std::string name;
    for (const auto& q : st.prepared)
      if (q.types == types) name = q.name;
    const bool known = !name.empty();
    if (!known) {
      if (preparedNames_.size() >= kMaxPrepared) {
        // Full: the session starts again.
        PgResult d(PQexec(conn_, "DEALLOCATE ALL"));
        if (resultOk(d.get())) forgetAllPrepared();
      }
      name = "varno_w" + std::to_string(++g_preparedSerial);
    }
    PgResult r;
    const PGresult* failed = nullptr;
    std::optional<Pipeline> pl;
    if (known && !tx) {
      // Outside a transaction: one prepared statement, nothing else to send.
      r.reset(PQexecPrepared(conn_, name.c_str(), n, n ? v->values.data() : nullptr, n ? v->lengths.data() : nullptr,
                             n ? v->formats.data() : nullptr, 0));
      if (!r) throw errorFrom(nullptr, conn_);
      if (!resultOk(r.get())) failed = r.get();
    } else {
      // [savepoint,] [prepare,] write [and release]: one round trip.
      pl.emplace(conn_);
      const int sp = tx ? pl->query("SAVEPOINT varno_stmt") : -1;
      const int parse = known ? -1 : pl->prepare(name, sql, v);
      const int at = pl->prepared(name, v);
      const int release = tx ? pl->query("RELEASE SAVEPOINT varno_stmt") : -1;
      pl->finish();
      if (parse >= 0 && pl->ok(parse)) {
        st.prepared.push_back({types, name});
        preparedNames_[name] = sql;
      }
      // The savepoint refused: the transaction had failed before.
      if (sp >= 0 && !pl->ok(sp)) throw errorFrom(pl->result(sp), conn_);
      if (parse >= 0 && !pl->ok(parse)) failed = pl->result(parse);
      else if (!pl->ok(at)) failed = pl->result(at);
      else if (release >= 0 && !pl->ok(release)) throw errorFrom(pl->result(release), conn_);
      else r = pl->take(at);
    }
    if (failed) {
      DbError e = errorFrom(failed, conn_);
      if (tx) undoStatement();
      // A prepared statement the server no longer has (dropped behind the layer's back):
      // prepared again and the write sent once more.
      if (e.sqlState() == "26000" && known && attempt == 0) {
        forgetPrepared(name);
        continue;
      }
      throw e;
    }
    return r;
  }
}

// Parameter types the server could not decide from the text alone, or decided against
// what Oracle accepts, worked out once per text and session (see execute()).
namespace {

bool digitAt(const std::string& s, size_t i) { return i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])); }

// "$k IS NULL" / "$k IS NOT NULL" (as the translator writes them) replaced by TRUE; the
// numbers of the parameters so tested.
std::string withoutNullTests(const std::string& sql, std::set<int>& tested) {
  std::string out;
  for (size_t i = 0; i < sql.size();) {
    if (sql[i] == '$' && digitAt(sql, i + 1) && (i == 0 || !std::isalnum(static_cast<unsigned char>(sql[i - 1])))) {
      size_t e = i + 1;
      while (digitAt(sql, e)) ++e;
      for (const char* tail : {" IS NOT NULL", " IS NULL", " is not null", " is null"}) {
        size_t n = std::strlen(tail);
        if (sql.compare(e, n, tail) == 0 && !(e + n < sql.size() && std::isalnum(static_cast<unsigned char>(sql[e + n])))) {
          tested.insert(std::atoi(sql.c_str() + i + 1));
          out += "TRUE";
          i = e + n;
          goto next;
        }
      }
    }
    out += sql[i++];
  next:;
  }
  return out;
}

bool usesParam(const std::string& sql, int k) {
  std::string tag = "$" + std::to_string(k);
  for (size_t p = sql.find(tag); p != std::string::npos; p = sql.find(tag, p + 1))
    if (!digitAt(sql, p + tag.size())) return true;
  return false;
}

}  // namespace

bool Connection::resolveParamTypes(const std::string& sql, const BoundValues& v, std::vector<Oid>& types) {
  std::set<int> tested;
  const std::string probe = withoutNullTests(sql, tested);
  types = v.types;
  // A parameter only ever tested for null is text; the others keep what the value says.
  for (int k : tested)
    if (k >= 1 && k <= v.count() && !usesParam(probe, k)) types[static_cast<size_t>(k - 1)] = 25;
  auto describe = [&](std::vector<Oid>& t) {
    const bool tx = sessionInTransaction();
    if (tx) runSimple("SAVEPOINT varno_desc");
    PgResult p(PQprepare(conn_, "", probe.c_str(), v.count(), t.data()));
    bool ok = p && PQresultStatus(p.get()) == PGRES_COMMAND_OK;
    std::string state = ok ? "" : (PQresultErrorField(p.get(), PG_DIAG_SQLSTATE) ? PQresultErrorField(p.get(), PG_DIAG_SQLSTATE) : "");
    if (ok) {
      PgResult d(PQdescribePrepared(conn_, ""));
      ok = d && PQresultStatus(d.get()) == PGRES_COMMAND_OK && PQnparams(d.get()) == v.count();
      for (int i = 0; ok && i < v.count(); ++i) t[static_cast<size_t>(i)] = PQparamtype(d.get(), i);
    }
    if (tx) runSimple(ok ? "RELEASE SAVEPOINT varno_desc" : "ROLLBACK TO SAVEPOINT varno_desc; RELEASE SAVEPOINT varno_desc");
    return ok ? std::string("ok") : state;
  };
  std::string r = describe(types);
  if (r == "42883") {
    // A number compared with a text column: as Oracle, the comparison takes the value.
    bool changed = false;
    for (auto& t : types)
      if (t == 1700 || t == 20) {
        t = 0;
        changed = true;
      }
    if (changed) r = describe(types);
  }
  return r == "ok";
}

// A transaction the statement found lost is known as lost at once (its commit raises), and
// notes the statement asked to keep are written once it is over, also when it failed.
void Connection::afterStatement() noexcept {
  try {
    checkTransactionKept();
    runAutonomousWrites();
  } catch (...) {
  }
}

PgResult Connection::execute(const std::string& sql, const BoundValues* v) {
  struct After {
    Connection& c;
    ~After() { c.afterStatement(); }
  } after{*this};
  return executeTyped(sql, v);
}

bool Connection::batchable(const std::string& sql) { return statement(sql).kind == Kind::Write; }

std::vector<int64_t> Connection::executeBatch(const std::vector<BatchWrite>& writes, size_t from,
                                              std::optional<DbError>& failure) {
  struct After {
    Connection& c;
    ~After() { c.afterStatement(); }
  } after{*this};
  ensureConnected();
  beforeStatement();
  if (!sessionInTransaction()) throw DbError("Gravações em lote só dentro de uma transação.");
  std::vector<int64_t> touched;
  failure.reset();
  if (from >= writes.size()) return touched;
  const size_t n = writes.size() - from;
  // Room for what the batch may prepare.
  if (preparedNames_.size() + n > kMaxPrepared) {
    PgResult d(PQexec(conn_, "DEALLOCATE ALL"));
    if (resultOk(d.get())) forgetAllPrepared();
  }
  struct Sent {
    int sp = -1, parse = -1, at = -1, release = -1;
    std::string name;
    std::vector<Oid> types;
  };
  std::vector<Sent> sent(n);
  std::unordered_map<std::string, std::string> fresh;  // text and types -> name prepared here
  Pipeline pl(conn_);
  for (size_t k = 0; k < n; ++k) {
    const BatchWrite& w = writes[from + k];
    Statement& st = statement(w.sql);
    Sent& s = sent[k];
    s.types = st.typesKnown && st.types.size() == w.values.types.size() ? st.types : w.values.types;
    for (const auto& q : st.prepared)
      if (q.types == s.types) s.name = q.name;
    std::string key = w.sql;
    for (Oid t : s.types) key += "," + std::to_string(t);
    if (s.name.empty()) {
      auto f = fresh.find(key);
      if (f != fresh.end()) s.name = f->second;
    }
    s.sp = pl.query("SAVEPOINT varno_stmt");
    if (s.name.empty()) {
      s.name = "varno_w" + std::to_string(++g_preparedSerial);
      fresh.emplace(key, s.name);
      s.parse = pl.prepareTypes(s.name, w.sql, s.types);
    }
    // The texts as the write holds them (its pointers may be stale after a move).
    const size_t m = w.values.values.size();
    std::vector<const char*> texts(m);
    for (size_t i = 0; i < m; ++i) texts[i] = w.values.values[i] ? w.values.storage[i].c_str() : nullptr;
    s.at = pl.preparedTexts(s.name, static_cast<int>(m), texts.data(), w.values.lengths.data(), w.values.formats.data());
    s.release = pl.query("RELEASE SAVEPOINT varno_stmt");
  }
  pl.finish();
  for (size_t k = 0; k < n; ++k) {
    const Sent& s = sent[k];
    if (!pl.ok(s.sp)) throw errorFrom(pl.result(s.sp), conn_);  // the transaction had failed before
    if (s.parse >= 0 && pl.ok(s.parse)) {
      statement(writes[from + k].sql).prepared.push_back({s.types, s.name});
      preparedNames_[s.name] = writes[from + k].sql;
    }
    const PGresult* bad = s.parse >= 0 && !pl.ok(s.parse) ? pl.result(s.parse) : !pl.ok(s.at) ? pl.result(s.at) : nullptr;
    if (bad) {
      failure = errorFrom(bad, conn_);
      undoStatement();
      return touched;
    }
    if (!pl.ok(s.release)) throw errorFrom(pl.result(s.release), conn_);
    const char* t = PQcmdTuples(const_cast<PGresult*>(pl.result(s.at)));
    touched.push_back(t && *t ? std::strtoll(t, nullptr, 10) : -1);
  }
  return touched;
}

namespace {
// The same values with other parameter types (the values still point into v's storage).
BoundValues retyped(const BoundValues& v, const std::vector<Oid>& types) {
  BoundValues t;
  t.types = types;
  t.values = v.values;
  t.lengths = v.lengths;
  t.formats = v.formats;
  return t;
}
}  // namespace

// Before a statement: a transaction lost meanwhile raises, and a reset session is set up again.
void Connection::beforeStatement() {
  checkTransactionKept();
  if (lost_) throw lostError();
  if (!restoring_) checkSession();
}

PgResult Connection::executeTyped(const std::string& sql, const BoundValues* v) {
  ensureConnected();
  checkTransactionKept();
  if (lost_ && statement(sql).kind == Kind::TxEnd) {
    // COMMIT or ROLLBACK sent as text end a lost transaction as commit() and rollback() do.
    const auto words = leadingWords(sql, 1);
    const bool desfaz = !words.empty() && (words[0] == "ROLLBACK" || words[0] == "ABORT");
    const DbError e = lostError();
    lost_ = false;
    if (desfaz && lostConnection_) return PgResult(PQmakeEmptyPGresult(conn_, PGRES_COMMAND_OK));
    throw e;
  }
  beforeStatement();
  Statement& st = statement(sql);
  if (!v || v->count() == 0) return executeOnce(st, v);
  if (st.typesKnown && st.types.size() == v->types.size()) {
    const BoundValues typed = retyped(*v, st.types);
    return executeOnce(st, &typed);
  }
  try {
    return executeOnce(st, v);
  } catch (const DbError& e) {
    // 42P18/42P08: a parameter the text gives no type ("$1 IS NULL", "$1 IS NULL OR c = $1");
    // 42883: a number against a text column. Worked out once, then the statement runs again.
    const std::string& state = e.sqlState();
    if ((state != "42P18" && state != "42P08" && state != "42883") || !connected() || PQtransactionStatus(conn_) == PQTRANS_INERROR)
      throw;
    std::vector<Oid> types;
    if (!resolveParamTypes(sql, *v, types) || types == v->types) throw;
    Statement& s = statement(sql);
    s.typesKnown = true;
    s.types = types;
    const BoundValues typed = retyped(*v, types);
    try {
      return executeOnce(sql, &typed);
    } catch (const DbError&) {
      statement(sql).typesKnown = false;
      throw e;
    }
  }
}

// ---------------------------------------------------------------- session set-up

// A statement of the layer's own about the session (values bound as text), through the usual
// path: inside a transaction it has its savepoint, and a failure raises.
PgResult Connection::runInternal(const char* sql, const std::vector<std::string>& values) {
  BoundValues b;
  b.storage = values;
  for (const auto& s : b.storage) {
    b.types.push_back(25);
    b.values.push_back(s.c_str());
    b.lengths.push_back(0);
    b.formats.push_back(0);
  }
  return executeOnce(sql, values.empty() ? nullptr : &b);
}

void Connection::markSession() {
  markTried_ = true;
  restoring_ = true;
  struct Done {
    bool& f;
    ~Done() { f = false; }
  } done{restoring_};
  // What the session set for itself: the settings it changed and, as pg_settings does not show
  // settings of a library not loaded yet, the server stand-in's own (orafce's date format and
  // the current company). A session that cannot be marked simply goes unwatched.
  PgResult r;
  try {
    r = runInternal(
      "SELECT s.name, pg_catalog.current_setting(s.name) FROM pg_catalog.pg_settings s "
      "WHERE s.source = 'session' AND s.name NOT IN ('application_name', 'orafce.nls_date_format') "
      "UNION ALL SELECT c.name, c.value FROM (SELECT n AS name, pg_catalog.current_setting(n, true) AS value "
      "FROM pg_catalog.unnest(ARRAY['orafce.nls_date_format', 'varno.empresa']) n) c WHERE c.value <> '' "
      "UNION ALL SELECT '*role', pg_catalog.current_setting('role') "
      "UNION ALL SELECT '*name', pg_catalog.current_setting('application_name') "
      "UNION ALL SELECT '*reset', reset_val FROM pg_catalog.pg_settings WHERE name = 'application_name'");
  } catch (const DbError&) {
    return;
  }
  std::string name, reset;
  settings_.clear();
  for (int i = 0; i < PQntuples(r.get()); ++i) {
    const std::string k = PQgetvalue(r.get(), i, 0), val = PQgetvalue(r.get(), i, 1);
    if (k == "*role") role_ = val;
    else if (k == "*name") name = val;
    else if (k == "*reset") reset = val;
    else settings_.emplace_back(k, val);
  }
  // A name the session set itself already goes away with a reset; otherwise the layer's mark.
  std::string mark = name != reset ? name : name.empty() ? std::string("varno") : name + " (varno)";
  try {
    if (mark != name) runInternal("SELECT pg_catalog.set_config('application_name', $1, false)", {mark});
  } catch (const DbError&) {
    return;
  }
  const char* now = PQparameterStatus(conn_, "application_name");
  if (!now || now == reset) return;  // the server shortened it to its reset value: no mark
  if (unmarked_.empty() && mark_.empty()) unmarked_ = name;
  mark_ = now;
}

void Connection::checkSession() {
  if (!markTried_) {
    // An attached session is marked once it is outside a transaction of the host's.
    if (!sessionInTransaction()) markSession();
    return;
  }
  if (mark_.empty()) return;
  const char* now = PQparameterStatus(conn_, "application_name");
  if (now && mark_ == now) return;
  restoreSession();
}

// The session was reset: it is set up again before the statement that found it.
void Connection::restoreSession() {
  restoring_ = true;
  struct Done {
    bool& f;
    ~Done() { f = false; }
  } done{restoring_};
  // DISCARD ALL dropped the prepared statements and the block procedures (RESET ALL did not:
  // these are dropped here so that both cases start alike).
  PgResult d(PQexec(conn_, "DEALLOCATE ALL"));
  forgetAllPrepared();
  blocks_.clear();
  blocksInTx_.clear();
  if (afterConnect) afterConnect(*this);
  for (const auto& [k, val] : settings_)
    runInternal("SELECT pg_catalog.set_config($1, $2, false)", {k, val});
  PgResult r = runInternal("SELECT pg_catalog.current_setting('role')");
  if (PQntuples(r.get()) == 1 && role_ != PQgetvalue(r.get(), 0, 0)) {
    try {
      runInternal("SELECT pg_catalog.set_config('role', $1, false)", {role_});
    } catch (const DbError&) {
      throw DbError("A sessão do banco de dados foi reiniciada (DISCARD ALL ou RESET ALL) e o papel " + role_ +
                        " não pôde ser restabelecido: a conexão precisa ser aberta de novo.",
                    "28000");
    }
  }
  runInternal("SELECT pg_catalog.set_config('application_name', $1, false)", {mark_});
}

void Connection::rememberBlock(const std::string& name) {
  blocks_[name] = true;
  if (sessionInTransaction()) blocksInTx_.insert(name);
}

void Connection::addDataset(Dataset* d) {
  if (std::find(datasets_.begin(), datasets_.end(), d) == datasets_.end()) datasets_.push_back(d);
}

void Connection::removeDataset(Dataset* d) {
  datasets_.erase(std::remove(datasets_.begin(), datasets_.end(), d), datasets_.end());
}

void Connection::closeDatasets() {
  std::exception_ptr failed;
  auto ds = datasets_;
  for (Dataset* d : ds) {
    try {
      d->close();
    } catch (...) {
      if (!failed) failed = std::current_exception();
    }
    // Closed or not, it no longer refers to this connection.
    d->connectionGone();
  }
  datasets_.clear();
  if (failed) std::rethrow_exception(failed);
}

std::vector<std::string> Connection::primaryKey(Oid table) {
  if (table == InvalidOid || !conn_) return {};
  auto it = pkCache_.find(table);
  if (it != pkCache_.end()) return it->second;
  BoundValues b;
  b.storage.push_back(std::to_string(table));
  b.types.push_back(26);  // oid
  b.values.push_back(b.storage.back().c_str());
  b.lengths.push_back(0);
  b.formats.push_back(0);
  std::vector<std::string> cols;
  PgResult r = execute(
      "SELECT upper(a.attname) FROM pg_index i JOIN pg_attribute a ON a.attrelid = i.indrelid "
      "AND a.attnum = ANY(i.indkey::int2[]) WHERE i.indrelid = $1 AND i.indisprimary "
      "ORDER BY array_position(i.indkey::int2[], a.attnum)",
      &b);
  for (int i = 0; i < PQntuples(r.get()); ++i) cols.emplace_back(PQgetvalue(r.get(), i, 0));
  pkCache_[table] = cols;
  return cols;
}

std::string Connection::typeName(Oid type) {
  auto it = typeCache_.find(type);
  if (it != typeCache_.end()) return it->second;
  BoundValues b;
  b.storage.push_back(std::to_string(type));
  b.types.push_back(26);
  b.values.push_back(b.storage.back().c_str());
  b.lengths.push_back(0);
  b.formats.push_back(0);
  PgResult r = execute(
      "SELECT t.typname, coalesce(bt.typname, '') FROM pg_type t LEFT JOIN pg_type bt ON bt.oid = t.typbasetype "
      "WHERE t.oid = $1",
      &b);
  std::string name;
  if (PQntuples(r.get()) > 0) {
    name = PQgetvalue(r.get(), 0, 1);
    if (name.empty()) name = PQgetvalue(r.get(), 0, 0);
  }
  typeCache_[type] = name;
  return name;
}

}  // namespace varno::db
