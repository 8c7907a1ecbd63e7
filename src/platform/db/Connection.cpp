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

// A write failed and the run's earlier writes could not be done again as the first time.
constexpr const char* kMsgTransacaoPerdida =
    "A transação foi interrompida por uma falha ao refazer suas gravações e precisa ser desfeita.";
constexpr const char* kMsgTransacaoDesfeita =
    "A transação foi interrompida por uma falha ao refazer suas gravações e foi desfeita.";
constexpr const char* kMsgTransacaoFalhou = "A transação falhou e foi desfeita.";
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
  static const std::string timeout = "10", app = "varno", enc = "UTF8";
  put("connect_timeout", timeout);
  put("application_name", app);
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
  if (afterConnect) {
    try {
      afterConnect(*this);
    } catch (...) {
      close();
      throw;
    }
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
  forgetRun();
  doomed_ = false;
  txSeen_ = false;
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

bool Connection::inTransaction() const {
  if (!conn_) return false;
  auto s = PQtransactionStatus(conn_);
  return s == PQTRANS_INTRANS || s == PQTRANS_INERROR;
}

void Connection::startTransaction() {
  ensureConnected();
  if (inTransaction()) throw DbError("Uma transação já está aberta na conexão '" + name_ + "'.");
  runSimple("BEGIN");
  forgetRun();
  doomed_ = false;
  txSeen_ = true;
}

void Connection::commit() {
  if (!inTransaction()) return;
  const bool doomed = doomed_;
  bool committed = false;
  try {
    // A transaction whose writes could not be made whole again is never committed.
    PgResult r(PQexec(conn_, doomed ? "ROLLBACK" : "COMMIT"));
    if (!r || PQresultStatus(r.get()) != PGRES_COMMAND_OK) throw errorFrom(r.get(), conn_);
    // The server answers a failed transaction's COMMIT with a rollback.
    committed = !doomed && std::strcmp(PQcmdStatus(r.get()), "COMMIT") == 0;
  } catch (...) {
    endedAfterFailure();
    throw;
  }
  endTransaction(committed);
  runAutonomousWrites();
  if (!committed) throw DbError(doomed ? kMsgTransacaoDesfeita : kMsgTransacaoFalhou, "40000");
}

void Connection::rollback() {
  if (!inTransaction()) return;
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
  forgetRun();
  doomed_ = false;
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
// original server, at no extra round trip:
// - a statement other than a write gets a savepoint of its own, sent with it;
// - writes (INSERT, UPDATE, DELETE) form a run under one savepoint, each kept with its
//   values; when one fails, the layer rolls back to the run's savepoint and does the
//   run's earlier writes again (one round trip), so that the transaction holds what it
//   held before the failed write. Any other statement ends the run (its savepoint is
//   released with that statement): what is done again never includes a statement whose
//   answer the caller has seen, and the writes must touch as many rows as the first time.
//   When they cannot, the transaction can only be rolled back (commit refuses).
// Repeated writes are prepared once per session. The session's prepared statements are
// kept in step with whatever text is sent (DEALLOCATE, DISCARD, statements dropped
// behind the layer's back).

namespace {

constexpr size_t kMaxPrepared = 256;     // statements prepared per session
constexpr size_t kMaxStatements = 4096;  // texts whose kind and types are remembered
constexpr size_t kMaxRun = 1000;         // writes under one savepoint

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
  int prepared(const std::string& name, const BoundValues* v) {
    const int n = v ? v->count() : 0;
    return sent(PQsendQueryPrepared(c_, name.c_str(), n, n ? v->values.data() : nullptr,
                                    n ? v->lengths.data() : nullptr, n ? v->formats.data() : nullptr, 0));
  }
  int replay(const std::string& sql, int n, const Oid* types, const char* const* values, const int* lengths,
             const int* formats) {
    return sent(PQsendQueryParams(c_, sql.c_str(), n, types, values, lengths, formats, 0));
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
  // The first failed result of commands [from, to), or null.
  const PGresult* firstFailure(int from, int to) const {
    for (int i = from; i < to; ++i)
      if (!ok(i)) return result(i);
    return nullptr;
  }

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

void Connection::forgetRun() {
  run_.clear();
  runTypes_.clear();
  runFormats_.clear();
  runLengths_.clear();
  runOffsets_.clear();
  runBytes_.clear();
  runOpen_ = false;
}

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
  if (!inTransaction()) {
    r.reset(PQexecParams(conn_, sql.c_str(), n, n ? v->types.data() : nullptr, n ? v->values.data() : nullptr,
                         n ? v->lengths.data() : nullptr, n ? v->formats.data() : nullptr, 0));
    if (!resultOk(r.get())) throw errorFrom(r.get(), conn_);
  } else {
    if (doomed_) throw DbError(kMsgTransacaoPerdida, "25P02");
    // [end of the run,] savepoint, statement and release: one round trip.
    Pipeline pl(conn_);
    const int end = runOpen_ ? pl.query("RELEASE SAVEPOINT varno_run") : -1;
    const int sp = pl.query("SAVEPOINT varno_stmt");
    const int at = pl.query(sql.c_str(), v);
    const int release = pl.query("RELEASE SAVEPOINT varno_stmt");
    pl.finish();
    if (end >= 0) forgetRun();
    if (const PGresult* f = pl.firstFailure(0, at)) throw errorFrom(f, conn_);
    if (!pl.ok(at)) {
      DbError e = errorFrom(pl.result(at), conn_);
      // Undo only this statement; the transaction stays usable.
      PgResult u(PQexec(conn_, "ROLLBACK TO SAVEPOINT varno_stmt; RELEASE SAVEPOINT varno_stmt"));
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
  const bool tx = inTransaction();
  auto plain = [&] {
    return PgResult(PQexecParams(conn_, sql.c_str(), n, n ? v->types.data() : nullptr, n ? v->values.data() : nullptr,
                                 n ? v->lengths.data() : nullptr, n ? v->formats.data() : nullptr, 0));
  };
  if (st.kind == Kind::Savepoint && tx) {
    if (doomed_) throw DbError(kMsgTransacaoPerdida, "25P02");
    // A savepoint of the caller's own: the run ends first, and a refused one leaves
    // the transaction usable. After "SAVEPOINT x" the layer's savepoint stays beneath x.
    Pipeline pl(conn_);
    const int end = runOpen_ ? pl.query("RELEASE SAVEPOINT varno_run") : -1;
    const int sp = pl.query("SAVEPOINT varno_stmt");
    const int at = pl.query(sql.c_str(), v);
    pl.finish();
    if (end >= 0) forgetRun();
    if (const PGresult* f = pl.firstFailure(0, at)) throw errorFrom(f, conn_);
    (void)sp;
    if (!pl.ok(at)) {
      DbError e = errorFrom(pl.result(at), conn_);
      PgResult u(PQexec(conn_, "ROLLBACK TO SAVEPOINT varno_stmt; RELEASE SAVEPOINT varno_stmt"));
      throw e;
    }
    return pl.take(at);
  }
  if (st.kind != Kind::TxEnd || !tx) {
    PgResult r = plain();
    if (!resultOk(r.get())) throw errorFrom(r.get(), conn_);
    if (st.kind == Kind::TxBegin && !tx && inTransaction()) {
      forgetRun();
      doomed_ = false;
      txSeen_ = true;
    }
    return r;
  }
  // COMMIT, ROLLBACK... as text: the transaction ends as if commit() or rollback() ran.
  const bool wasDoomed = doomed_;
  forgetRun();
  PgResult r = plain();
  if (!resultOk(r.get())) {
    DbError e = errorFrom(r.get(), conn_);
    if (!inTransaction()) endTransaction(false);
    throw e;
  }
  if (!inTransaction()) {
    const std::string tag = PQcmdStatus(r.get());
    endTransaction(tag == "COMMIT");
    // A commit the server answered with a rollback (the transaction had failed).
    const auto words = leadingWords(sql, 1);
    if (tag == "ROLLBACK" && !words.empty() && (words[0] == "COMMIT" || words[0] == "END"))
      throw DbError(wasDoomed ? kMsgTransacaoDesfeita : kMsgTransacaoFalhou, "40000");
  }
  return r;
}

PgResult Connection::executeWrite(Statement& st, const BoundValues* v) {
  const std::string& sql = *st.text;
  const int n = v ? v->count() : 0;
  const bool tx = inTransaction();
  if (tx && doomed_) throw DbError(kMsgTransacaoPerdida, "25P02");
  // Runs only in a transaction the layer saw begin: one begun on the session behind its back
  // may follow another the run belonged to. There each write gets a savepoint of its own.
  const bool inRun = tx && txSeen_;
  const bool ownSavepoint = tx && !txSeen_;
  static const std::vector<Oid> noTypes;
  const std::vector<Oid>& types = v ? v->types : noTypes;
  for (int attempt = 0;; ++attempt) {
    std::string name;
    for (const auto& q : st.prepared)
      if (q.types == types) name = q.name;
    const bool known = !name.empty();
    if (!known) {
      if (preparedNames_.size() >= kMaxPrepared) {
        // Full: the session starts again (the run does not depend on these names).
        PgResult d(PQexec(conn_, "DEALLOCATE ALL"));
        if (resultOk(d.get())) forgetAllPrepared();
      }
      name = "varno_w" + std::to_string(++g_preparedSerial);
    }
    const bool newRun = inRun && (!runOpen_ || run_.size() >= kMaxRun);
    const size_t notesBefore = autonomous_.size();
    PgResult r;
    const PGresult* failed = nullptr;
    std::optional<Pipeline> pl;
    int at = -1;
    if (known && !newRun && !ownSavepoint) {
      // The usual case: one prepared statement, nothing else to send.
      r.reset(PQexecPrepared(conn_, name.c_str(), n, n ? v->values.data() : nullptr, n ? v->lengths.data() : nullptr,
                             n ? v->formats.data() : nullptr, 0));
      if (!r) throw errorFrom(nullptr, conn_);
      if (!resultOk(r.get())) failed = r.get();
    } else {
      pl.emplace(conn_);
      const int end = newRun && runOpen_ ? pl->query("RELEASE SAVEPOINT varno_run") : -1;
      const int sp = newRun ? pl->query("SAVEPOINT varno_run") : ownSavepoint ? pl->query("SAVEPOINT varno_stmt") : -1;
      const int parse = known ? -1 : pl->prepare(name, sql, v);
      at = pl->prepared(name, v);
      const int release = ownSavepoint ? pl->query("RELEASE SAVEPOINT varno_stmt") : -1;
      pl->finish();
      const int first = end >= 0 ? end : sp >= 0 ? sp : parse >= 0 ? parse : at;
      if (parse >= 0 && pl->ok(parse)) {
        st.prepared.push_back({types, name});
        preparedNames_[name] = sql;
      }
      if (sp >= 0) {
        if (const PGresult* f = pl->firstFailure(first, sp + 1)) {
          // The savepoint could not be set: the transaction had failed before.
          if (newRun) forgetRun();
          throw errorFrom(f, conn_);
        }
        if (newRun) {
          forgetRun();
          runOpen_ = true;
          runNotes_ = notesBefore;
        }
      }
      if (parse >= 0 && !pl->ok(parse)) failed = pl->result(parse);
      else if (!pl->ok(at)) failed = pl->result(at);
      else if (release >= 0 && !pl->ok(release)) throw errorFrom(pl->result(release), conn_);
      else r = pl->take(at);
    }
    if (failed && ownSavepoint) {
      DbError e = errorFrom(failed, conn_);
      // Undo only this statement; the transaction stays usable.
      PgResult u(PQexec(conn_, "ROLLBACK TO SAVEPOINT varno_stmt; RELEASE SAVEPOINT varno_stmt"));
      if (e.sqlState() == "26000" && known && attempt == 0) {
        forgetPrepared(name);
        continue;
      }
      throw e;
    }
    if (failed) {
      DbError e = errorFrom(failed, conn_);
      if (inRun) recoverRun(notesBefore);
      // A prepared statement the server no longer has (dropped behind the layer's back):
      // prepared again and the write sent once more.
      if (e.sqlState() == "26000" && known && attempt == 0 && !doomed_) {
        forgetPrepared(name);
        continue;
      }
      throw e;
    }
    if (inRun) {
      RunWrite w;
      w.text = st.text;
      w.first = static_cast<uint32_t>(runTypes_.size());
      w.count = static_cast<uint32_t>(n);
      for (int i = 0; i < n; ++i) {
        const auto k = static_cast<size_t>(i);
        const char* val = v->values[k];
        runTypes_.push_back(v->types[k]);
        runFormats_.push_back(v->formats[k]);
        runOffsets_.push_back(runBytes_.size());
        if (!val) {
          runLengths_.push_back(-1);
          continue;
        }
        const size_t len = v->formats[k] ? static_cast<size_t>(v->lengths[k]) : std::strlen(val);
        runBytes_.append(val, len);
        runBytes_.push_back('\0');
        runLengths_.push_back(static_cast<int>(len));
      }
      w.tuples = std::strtoull(PQcmdTuples(r.get()), nullptr, 10);
      run_.push_back(std::move(w));
    }
    return r;
  }
}

// After a write of the run failed: back to the run's savepoint and the run's writes
// done again, in one round trip. When they do not come out as the first time, the
// transaction can only be rolled back.
// Notes the server asked to keep: those of the failed write stay; those of the writes
// done again replace the first ones (their keys come from sequences and change).
void Connection::recoverRun(size_t failedNotes) {
  if (!runOpen_) {
    doomed_ = true;
    return;
  }
  using Note = std::pair<std::string, std::string>;
  const auto runFrom = autonomous_.begin() + static_cast<std::ptrdiff_t>(std::min(runNotes_, autonomous_.size()));
  const auto runTo = autonomous_.begin() + static_cast<std::ptrdiff_t>(std::min(failedNotes, autonomous_.size()));
  std::vector<Note> firstNotes(runFrom, runTo);
  autonomous_.erase(runFrom, runTo);
  const size_t replayNotes = autonomous_.size();
  bool same = true;
  try {
    Pipeline pl(conn_);
    pl.query("ROLLBACK TO SAVEPOINT varno_run");
    std::vector<const char*> values(runLengths_.size());
    for (size_t i = 0; i < values.size(); ++i) values[i] = runLengths_[i] < 0 ? nullptr : runBytes_.data() + runOffsets_[i];
    for (const RunWrite& w : run_) {
      const int k = static_cast<int>(w.count);
      pl.replay(*w.text, k, k ? runTypes_.data() + w.first : nullptr, k ? values.data() + w.first : nullptr,
                k ? runLengths_.data() + w.first : nullptr, k ? runFormats_.data() + w.first : nullptr);
    }
    pl.finish();
    for (int i = 0; i < pl.size() && same; ++i) {
      same = pl.ok(i);
      if (same && i > 0)
        same = run_[static_cast<size_t>(i - 1)].tuples == std::strtoull(PQcmdTuples(const_cast<PGresult*>(pl.result(i))), nullptr, 10);
    }
  } catch (const DbError&) {
    same = false;
  }
  if (same) {
    runNotes_ = replayNotes;
    return;
  }
  // The transaction ends in a rollback: each write noted what it noted the first time.
  autonomous_.resize(replayNotes);
  autonomous_.insert(autonomous_.end(), firstNotes.begin(), firstNotes.end());
  doomed_ = true;
  forgetRun();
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
    const bool tx = inTransaction();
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

PgResult Connection::execute(const std::string& sql, const BoundValues* v) {
  // Notes the statement asked to keep are written once it is over, also when it failed.
  struct AfterStatement {
    Connection& c;
    ~AfterStatement() {
      try {
        c.runAutonomousWrites();
      } catch (...) {
      }
    }
  } after{*this};
  return executeTyped(sql, v);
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

PgResult Connection::executeTyped(const std::string& sql, const BoundValues* v) {
  ensureConnected();
  if (txSeen_ && !inTransaction()) {
    // The transaction ended on the session behind the layer's back.
    forgetRun();
    doomed_ = false;
    txSeen_ = false;
  }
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
    if ((state != "42P18" && state != "42P08" && state != "42883") || !connected() || PQtransactionStatus(conn_) == PQTRANS_INERROR ||
        doomed_)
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

void Connection::rememberBlock(const std::string& name) {
  blocks_[name] = true;
  if (inTransaction()) blocksInTx_.insert(name);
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
