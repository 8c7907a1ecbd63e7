#include "platform/db/Connection.h"

#include <algorithm>
#include <cctype>
#include <exception>
#include <cstring>
#include <mutex>

#include "platform/db/Dataset.h"
#include "platform/db/Param.h"

namespace varno::db {
namespace {

std::mutex g_registryMutex;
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
  prepared_.clear();
  paramTypes_.clear();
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
}

void Connection::commit() {
  if (!inTransaction()) return;
  try {
    runSimple("COMMIT");
  } catch (...) {
    if (!inTransaction()) endTransaction(false);
    runAutonomousWrites();
    throw;
  }
  endTransaction(true);
  runAutonomousWrites();
}

void Connection::rollback() {
  if (!inTransaction()) return;
  runSimple("ROLLBACK");
  endTransaction(false);
  runAutonomousWrites();
}

void Connection::endTransaction(bool committed) {
  if (!committed)
    for (const auto& n : blocksInTx_) blocks_.erase(n);
  blocksInTx_.clear();
  auto ds = datasets_;
  for (Dataset* d : ds) d->transactionEnded(committed);
}

// ---------------------------------------------------------------- statements

namespace {

// Statements that open or end a transaction or a savepoint themselves, or drop prepared
// statements: these take the plain course, so that no savepoint is left dangling behind a
// COMMIT and the session's prepared statements are known to be gone.
bool controlsTransaction(const std::string& sql) {
  size_t p = 0;
  while (p < sql.size() && std::isspace(static_cast<unsigned char>(sql[p]))) ++p;
  size_t e = p;
  while (e < sql.size() && std::isalpha(static_cast<unsigned char>(sql[e]))) ++e;
  std::string w = sql.substr(p, e - p);
  for (auto& ch : w) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  return w == "COMMIT" || w == "ROLLBACK" || w == "END" || w == "ABORT" || w == "BEGIN" || w == "START" ||
         w == "SAVEPOINT" || w == "RELEASE" || w == "PREPARE" || w == "DEALLOCATE" || w == "DISCARD";
}

// Writes repeated inside a transaction (row after row of one statement) are parsed once.
bool isWrite(const std::string& sql) {
  size_t p = 0;
  while (p < sql.size() && std::isspace(static_cast<unsigned char>(sql[p]))) ++p;
  auto is = [&](const char* w) {
    size_t n = std::strlen(w);
    if (sql.size() < p + n + 1 || !std::isspace(static_cast<unsigned char>(sql[p + n]))) return false;
    for (size_t k = 0; k < n; ++k)
      if (std::toupper(static_cast<unsigned char>(sql[p + k])) != w[k]) return false;
    return true;
  };
  return is("INSERT") || is("UPDATE") || is("DELETE");
}

bool resultOk(const PGresult* r) {
  auto st = r ? PQresultStatus(r) : PGRES_FATAL_ERROR;
  return st == PGRES_COMMAND_OK || st == PGRES_TUPLES_OK || st == PGRES_EMPTY_QUERY;
}

}  // namespace

PgResult Connection::executeOnce(const std::string& sql, const BoundValues* v) {
  ensureConnected();
  const int n = v ? v->count() : 0;
  auto send = [&](const char* text, int count) {
    return PQsendQueryParams(conn_, text, count, count ? v->types.data() : nullptr,
                             count ? v->values.data() : nullptr, count ? v->lengths.data() : nullptr,
                             count ? v->formats.data() : nullptr, 0) == 1;
  };
  const bool pipelined = inTransaction() && !controlsTransaction(sql);
  std::string statement;  // the session's prepared statement for a repeated write
  bool prepareNow = false;
  if (pipelined && isWrite(sql)) statement = preparedWrite(sql, v, prepareNow);
  if (pipelined && PQenterPipelineMode(conn_) == 1) {
    // Savepoint, statement and release go out together: one round trip, as a plain
    // statement outside a transaction takes. A new write is prepared in the same trip,
    // behind the savepoint, so that a statement the server refuses leaves the transaction usable.
    auto sendPrepared = [&](const char* name, int count) {
      return PQsendQueryPrepared(conn_, name, count, count ? v->values.data() : nullptr,
                                 count ? v->lengths.data() : nullptr, count ? v->formats.data() : nullptr, 0) == 1;
    };
    bool sent = send("SAVEPOINT varno_stmt", 0);
    if (prepareNow) sent = sent && PQsendPrepare(conn_, statement.c_str(), sql.c_str(), n, n ? v->types.data() : nullptr) == 1;
    sent = sent && (statement.empty() ? send(sql.c_str(), n) : sendPrepared(statement.c_str(), n));
    sent = sent && send("RELEASE SAVEPOINT varno_stmt", 0) && PQpipelineSync(conn_) == 1;
    const int count = prepareNow ? 4 : 3, at = prepareNow ? 2 : 1;  // the statement's result
    PgResult results[4];
    bool broken = !sent;
    for (int i = 0; i < count && !broken; ++i) {
      // Each command's result, then a null between commands.
      PGresult* r = PQgetResult(conn_);
      if (!r) {
        broken = true;
        break;
      }
      results[i].reset(r);
      while (PGresult* more = PQgetResult(conn_)) {
        if (i == at && resultOk(results[i].get()) && !resultOk(more)) results[i].reset(more);
        else PQclear(more);
      }
    }
    // Up to the sync point (also after a failure, when what follows was skipped).
    for (int nulls = 0; !broken;) {
      PGresult* r = PQgetResult(conn_);
      if (!r) {
        broken = ++nulls > 2 || PQstatus(conn_) != CONNECTION_OK;
        continue;
      }
      const bool sync = PQresultStatus(r) == PGRES_PIPELINE_SYNC;
      PQclear(r);
      if (sync) break;
    }
    PQexitPipelineMode(conn_);
    if (broken || PQstatus(conn_) != CONNECTION_OK) throw errorFrom(nullptr, conn_);
    if (!resultOk(results[0].get())) throw errorFrom(results[0].get(), conn_);
    if (prepareNow && !resultOk(results[1].get())) prepared_.erase(preparedKey(sql, v));
    const PGresult* failed = prepareNow && !resultOk(results[1].get()) ? results[1].get()
                             : !resultOk(results[at].get())            ? results[at].get()
                                                                        : nullptr;
    if (failed) {
      DbError e = errorFrom(failed, conn_);
      // Prepared statements dropped behind the layer's back: prepared anew from now on.
      if (e.sqlState() == "26000") prepared_.clear();
      // Undo only this statement; the transaction stays usable.
      if (inTransaction()) PgResult u(PQexec(conn_, "ROLLBACK TO SAVEPOINT varno_stmt; RELEASE SAVEPOINT varno_stmt"));
      throw e;
    }
    if (!resultOk(results[count - 1].get())) throw errorFrom(results[count - 1].get(), conn_);
    return std::move(results[at]);
  }
  if (!pipelined && controlsTransaction(sql)) prepared_.clear();
  const bool tx = inTransaction();
  if (tx) runSimple("SAVEPOINT varno_stmt");
  PgResult r(PQexecParams(conn_, sql.c_str(), n, n ? v->types.data() : nullptr, n ? v->values.data() : nullptr,
                          n ? v->lengths.data() : nullptr, n ? v->formats.data() : nullptr, 0));
  if (!resultOk(r.get())) {
    DbError e = errorFrom(r.get(), conn_);
    if (tx && inTransaction()) {
      PgResult u(PQexec(conn_, "ROLLBACK TO SAVEPOINT varno_stmt; RELEASE SAVEPOINT varno_stmt"));
    }
    throw e;
  }
  if (tx) {
    if (inTransaction()) {
      runSimple("RELEASE SAVEPOINT varno_stmt");
    } else {
      // The statement itself ended the transaction (COMMIT / ROLLBACK).
      std::string tag = PQcmdStatus(r.get());
      endTransaction(tag == "COMMIT");
    }
  }
  return r;
}

std::string Connection::preparedKey(const std::string& sql, const BoundValues* v) {
  std::string key = sql;
  key.push_back('\0');
  for (int i = 0; v && i < v->count(); ++i) key += std::to_string(v->types[static_cast<size_t>(i)]) + ",";
  return key;
}

// Name of the session's prepared statement for this text and these parameter types;
// prepareNow when the caller must prepare it (it is recorded here). The set is bounded:
// when full it starts again.
std::string Connection::preparedWrite(const std::string& sql, const BoundValues* v, bool& prepareNow) {
  std::string key = preparedKey(sql, v);
  auto it = prepared_.find(key);
  prepareNow = it == prepared_.end();
  if (!prepareNow) return it->second;
  if (prepared_.size() >= 256) {
    PgResult d(PQexec(conn_, "DEALLOCATE ALL"));
    prepared_.clear();
  }
  std::string name = "varno_w" + std::to_string(++preparedCount_);
  prepared_.emplace(std::move(key), name);
  return name;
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

PgResult Connection::executeTyped(const std::string& sql, const BoundValues* v) {
  if (!v || v->count() == 0) return executeOnce(sql, v);
  auto known = paramTypes_.find(sql);
  if (known != paramTypes_.end() && known->second.size() == v->types.size()) {
    BoundValues typed = *v;  // values still point into v's storage
    typed.types = known->second;
    return executeOnce(sql, &typed);
  }
  try {
    return executeOnce(sql, v);
  } catch (const DbError& e) {
    // 42P18/42P08: a parameter the text gives no type ("$1 IS NULL", "$1 IS NULL OR c = $1");
    // 42883: a number against a text column. Worked out once, then the statement runs again.
    const std::string& st = e.sqlState();
    if ((st != "42P18" && st != "42P08" && st != "42883") || !connected() || PQtransactionStatus(conn_) == PQTRANS_INERROR)
      throw;
    std::vector<Oid> types;
    if (!resolveParamTypes(sql, *v, types) || types == v->types) throw;
    if (paramTypes_.size() > 1024) paramTypes_.clear();
    paramTypes_[sql] = types;
    BoundValues typed = *v;
    typed.types = types;
    try {
      return executeOnce(sql, &typed);
    } catch (const DbError&) {
      paramTypes_.erase(sql);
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
