#pragma once
// A named database connection over libpq.
//
// Either an outside session is attached (the host's PGconn*: no after-connect hook,
// the session is the host's) or the connection opens its own session from its
// parameter list:
//   "SERVER NAME"   host[:port][/database] (a name or address), or an absolute
//                   socket folder /path[:port] (then the database comes from
//                   "DATABASE NAME"; that parameter also overrides the one above)
//   "USER NAME", "PASSWORD"
// Outside a transaction every statement commits on its own. While a transaction is
// open a failing statement leaves the transaction usable, as on the original server:
// each statement runs inside a savepoint of its own, sent with it in one round trip, so
// that a failure undoes that statement alone and the transaction keeps its locks.
// A transaction begun here that the session loses (a broken connection, an end behind the
// layer's back) is never taken for committed: its statements and commit() raise.
#include <libpq-fe.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/db/DbError.h"

namespace varno::db {

class Dataset;

struct PgResultDeleter {
  void operator()(PGresult* r) const { PQclear(r); }
};
using PgResult = std::unique_ptr<PGresult, PgResultDeleter>;
// An own libpq session: finished whatever happens to its owner.
struct PgConnDeleter {
  void operator()(PGconn* c) const { PQfinish(c); }
};
using PgConnHandle = std::unique_ptr<PGconn, PgConnDeleter>;

// Values bound to "$1".."$n" (text format unless formats says binary).
struct BoundValues {
  std::vector<Oid> types;
  std::vector<const char*> values;
  std::vector<int> lengths;
  std::vector<int> formats;
  std::vector<std::string> storage;  // owns the texts values point to
  int count() const { return static_cast<int>(values.size()); }
};

// Where "SERVER NAME" points (see above); empty parts are libpq's defaults.
struct ServerAddress {
  std::string host, port, database;
};
ServerAddress parseServerName(std::string_view serverName);

class Connection {
 public:
  // Registers the connection under its name (names compare case-insensitively);
  // DbError when the name is taken.
  explicit Connection(std::string name = "Data_Base");
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // The registered connection of that name, or nullptr / DbError.
  static Connection* find(std::string_view name);
  static Connection& byName(std::string_view name);

  const std::string& name() const { return name_; }

  // ---- parameters: ordered NAME=VALUE lines; the first of a repeated name wins ----
  const std::vector<std::string>& paramLines() const { return params_; }
  void setParamLines(std::vector<std::string> lines) { params_ = std::move(lines); }
  void setParamText(std::string_view text);  // lines separated by line breaks
  std::string paramText() const;
  // Value of the first line NAME=... (name compared case-insensitively); "" if none.
  std::string param(std::string_view name) const;
  bool hasParam(std::string_view name) const;
  void setParam(std::string_view name, std::string_view value);  // replaces the first or appends

  // ---- session ----
  // Opens an own session from the parameters, then runs afterConnect (if it throws
  // the session is closed again and the error propagates). DbError when refused.
  void open();
  // Uses an outside session; afterConnect does not run. The caller keeps ownership.
  void attach(PGconn* conn);
  // A session reset behind the layer's back (DISCARD ALL, RESET ALL) loses the application
  // role, the date format and the other settings the session was set up with. The layer
  // notices it before its next statement (the session's application_name carries a mark the
  // reset takes away) and sets the session up again: afterConnect, then the settings the
  // session had when it was marked; a role it cannot give back is a DbError for every
  // statement until it can. The mark is set once the session is ready (after afterConnect, or
  // at the first statement outside a transaction of an attached session); detach gives an
  // attached session its own application_name back.
  // Stops using an attached session (not closed); returns it.
  PGconn* detach();
  // Closes every dataset on this connection, then the own session (an attached one
  // is only detached). Every dataset is detached and the session ends even when a
  // dataset's close handler throws; the first such error is rethrown afterwards.
  void close();
  bool connected() const { return conn_ != nullptr; }
  bool attached() const { return conn_ != nullptr && !own_; }
  PGconn* handle() const { return conn_; }
  std::function<void(Connection&)> afterConnect;

  // ---- transactions ----
  void startTransaction();  // DbError when one is already open
  // DbError whenever the writes cannot be known to be committed: the session was lost or
  // the transaction ended without this connection ending it (the datasets' rows then stay
  // pending), or the server answered the COMMIT with a rollback.
  void commit();
  // Also ends a transaction the session lost: quietly when the connection was lost (the server
  // undid it), with a DbError when it was ended behind the layer's back.
  void rollback();
  // True while a transaction is open, and while one begun here that the session lost has not
  // been ended by commit() or rollback() yet (its statements raise meanwhile).
  bool inTransaction() const { return lost_ || sessionInTransaction(); }

  // ---- statements (used by the datasets; SQL already in the server's dialect) ----
  // One statement through the extended protocol; throws DbError. A savepoint
  // surrounds it while a transaction is open.
  PgResult execute(const std::string& sql, const BoundValues* values = nullptr);
  // Writes sent together (a dataset's pending rows inside a transaction).
  struct BatchWrite {
    std::string sql;     // INSERT, UPDATE or DELETE in the server's dialect
    BoundValues values;  // the texts in storage (values[i] null: a NULL; other pointers are not read)
  };
  // Whether executeBatch takes the text (a write that returns no rows).
  bool batchable(const std::string& sql);
  // Inside an open transaction: writes[from..] in one round trip, each between a savepoint of
  // its own and its release, exactly as execute() sends one. The first failure stops them (the
  // later ones do not run): that write alone is undone and its error is left in `failure`.
  // Returns the rows each write before it touched.
  std::vector<int64_t> executeBatch(const std::vector<BatchWrite>& writes, size_t from, std::optional<DbError>& failure);
  // Closes every dataset that is open on this connection (see close()).
  void closeDatasets();
  int datasetCount() const { return static_cast<int>(datasets_.size()); }

  // Writes the server asks to outlive the transaction (the original's autonomous
  // transactions): a notice "varno:autonomous <function>" with the argument as DETAIL.
  // Each is run as "SELECT <function>(detail)" once the session is outside a transaction:
  // right after the statement when none is open, else after the commit or rollback.
  int pendingAutonomousWrites() const { return static_cast<int>(autonomous_.size()); }

  // Anonymous blocks made into pg_temp procedures in this session.
  bool blockCreated(const std::string& name) const { return blocks_.count(name) != 0; }
  // Records a created procedure; one created inside a transaction is forgotten
  // again when that transaction rolls back.
  void rememberBlock(const std::string& name);
  // Primary key columns of a table (by oid), cached per session.
  std::vector<std::string> primaryKey(Oid table);
  // Name of a type the layer does not know by oid (orafce's date, domains...).
  std::string typeName(Oid type);

 private:
  friend class Dataset;
  // What a statement text does to the session, read once per text.
  enum class Kind : uint8_t {
    Other,         // selects, calls, DDL...: a savepoint of its own inside a transaction
    Write,         // INSERT / UPDATE / DELETE: prepared, and a savepoint of its own inside a transaction
    TxEnd,         // COMMIT, ROLLBACK, END, ABORT, PREPARE TRANSACTION
    TxBegin,       // BEGIN, START TRANSACTION
    Savepoint,     // SAVEPOINT, RELEASE, ROLLBACK TO
    Deallocate,    // DEALLOCATE [PREPARE] name | ALL
    DiscardAll,    // drops prepared statements and temporary objects
    DiscardTemp,   // drops temporary objects (the session's block procedures)
  };
  struct Prepared {
    std::vector<Oid> types;
    std::string name;
  };
  struct Statement {
    std::shared_ptr<const std::string> text;
    Kind kind = Kind::Other;
    std::string target;               // Deallocate: the statement's name ("" for ALL)
    bool typesKnown = false;          // types: parameter types worked out with the server
    std::vector<Oid> types;
    std::vector<Prepared> prepared;   // this text prepared in the session, by parameter types
  };
  void addDataset(Dataset* d);
  void removeDataset(Dataset* d);
  void ensureConnected() const;
  void runSimple(const char* sql);
  void sessionReset();
  void listenForNotes();
  void stopListening();
  void runAutonomousWrites();
  static void noticeReceived(void* self, const PGresult* notice);
  bool sessionInTransaction() const;
  void endTransaction(bool committed);
  void endedAfterFailure();
  void checkTransactionKept();
  void transactionLost();
  DbError lostError() const;
  void undoStatement();
  void checkSession();
  void markSession();
  void restoreSession();
  void beforeStatement();
  void afterStatement() noexcept;
  PgResult runInternal(const char* sql, const std::vector<std::string>& values = {});
  Statement& statement(const std::string& sql);
  PgResult executeOnce(const std::string& sql, const BoundValues* values);
  PgResult executeOnce(Statement& st, const BoundValues* values);
  PgResult executeTyped(const std::string& sql, const BoundValues* values);
  PgResult executeWrite(Statement& st, const BoundValues* v);
  PgResult executeOther(Statement& st, const BoundValues* v);
  PgResult executeControl(Statement& st, const BoundValues* v);
  void forgetPrepared(const std::string& name);
  void forgetAllPrepared();
  bool resolveParamTypes(const std::string& sql, const BoundValues& v, std::vector<Oid>& types);

  std::string name_;
  std::vector<std::string> params_;
  PGconn* conn_ = nullptr;  // the session in use: own_ or the attached one
  PgConnHandle own_;
  PQnoticeReceiver previousReceiver_ = nullptr;  // of an attached session, given back on detach
  void* previousReceiverArg_ = nullptr;
  std::vector<std::pair<std::string, std::string>> autonomous_;  // function, argument
  bool runningAutonomous_ = false;
  std::unordered_map<std::string, Statement> statements_;        // by text
  std::unordered_map<std::string, std::string> preparedNames_;   // server name -> text
  bool txSeen_ = false;        // the open transaction was begun through this connection
  bool lost_ = false;          // ...and the session lost it; commit() or rollback() ends it
  bool lostConnection_ = false;  // lost with the connection (else ended behind the layer's back)
  // The session's set-up as the layer marked it (see attach()).
  std::string mark_;                  // the application_name that says the session is set up
  std::string unmarked_;              // an attached session's own application_name
  bool markTried_ = false;            // marked, or found unmarkable
  bool restoring_ = false;
  std::string role_;                  // current_setting('role') when marked
  std::vector<std::pair<std::string, std::string>> settings_;  // set by the session, when marked
  std::vector<Dataset*> datasets_;
  std::unordered_map<std::string, bool> blocks_;
  std::set<std::string> blocksInTx_;
  std::unordered_map<Oid, std::vector<std::string>> pkCache_;
  std::unordered_map<Oid, std::string> typeCache_;
};

}  // namespace varno::db
