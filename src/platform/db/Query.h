#pragma once
#include <optional>
// A dataset over one SQL text with named parameters, on a named connection.
//
// Pipeline on open/execSql: find the parameters, replace them by "$1".."$n" and
// "::" by ":", translate the Oracle-dialect text (translateSql, cached), bind the
// values by type (an empty string binds NULL) and send one statement through the
// extended protocol. Anonymous PL/SQL blocks go through BlockBridge; their output
// values come back into the parameters.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/db/Connection.h"
#include "platform/db/Dataset.h"
#include "platform/db/Param.h"
#include "platform/db/SqlText.h"
#include "platform/db/UpdateSql.h"

namespace varno::db {

class Connection;

class Query : public Dataset {
 public:
  // The connection is found by name when the query runs ("Data_Base" by default).
  explicit Query(std::string databaseName = "Data_Base");
  explicit Query(Connection& connection);
  ~Query() override;

  const std::string& databaseName() const { return databaseName_; }
  void setDatabaseName(std::string name);
  Connection& connection() const;  // DbError when no connection has that name

  // Changing the SQL closes the query and re-reads the parameters, keeping the
  // values of the names that survive.
  SqlText& sql() { return sql_; }
  const SqlText& sql() const { return sql_; }
  Params& params();
  Param& paramByName(std::string_view name) { return params().byName(name); }

  // Runs the statement without keeping rows (INSERT, UPDATE, DELETE, blocks...).
  void execSql();
  int64_t rowsAffected() const { return rowsAffected_; }
  void prepare() { params(); }

  // Cached updates are stored through this object (not owned).
  UpdateSql* updateObject() const { return updateObject_; }
  void setUpdateObject(UpdateSql* u) { updateObject_ = u; }

  // The text last sent to the server (after translation), for diagnostics.
  const std::string& lastSentSql() const { return lastSent_; }

  // Update conflicts for a save that onUpdateRecord writes itself: refuses with
  // ConflictError when the row of `table` keyed by `keyFields` ("A;B", compared with
  // the keys' values as read) is gone or no longer holds the values this query read
  // from it. The row is locked while a transaction is open. Reads the row being saved.
  void checkRowUnchanged(std::string_view table, std::string_view keyFields);

 protected:
  void doOpen() override;
  void doClose() override;
  void connectionClosed() override { openOn_ = nullptr; }
  void applyRow(UpdateStatus status) override;
  void applyRows(const std::vector<size_t>& rows, std::vector<char>& written) override;
  void verifyRow(UpdateStatus status) override;
  Connection* updateConnection() const override;
  std::vector<std::string> primaryKeyFields() const override;

 private:
  void sqlChanged();
  void ensureParsed();
  PgResult run(bool wantRows);
  void loadResult(PGresult* res);  // takes the result over
  void bindFromFields(Params& ps) const;
  // What applyRow sends for one kind of row, worked out once per text of the update
  // object and layout of the fields.
  struct WritePlan {
    const UpdateSql* from = nullptr;
    uint64_t version = 0;  // of the statement's text
    uint64_t layout = 0;   // of the fields
    bool blank = true;
    bool block = false;
    std::string parsed;               // the text with $n (a block runs from it)
    std::vector<std::string> names;   // bound names, in $n order
    std::shared_ptr<const std::string> translated;
    struct Source {
      const Field* field = nullptr;  // none: bound as a NULL text
      bool old = false;              // the value as read
      FieldType type = FieldType::Unknown;
    };
    std::vector<Source> sources;
    BoundValues values;  // row after row into the same storage
  };
  WritePlan* writePlan(UpdateStatus status);
  void bindRow(WritePlan& plan) const;
  // A column a modify writes (upper case); `padrao` is the literal of "col = NVL(:X, literal)".
  struct WrittenColumn {
    std::string name;
    std::optional<std::string> padrao;
  };
  // Only the `columns` when given (those a save overwrites), also matched by name for
  // fields of unknown origin (a UNION's); otherwise every column read from the table.
  void compareWithDatabase(const std::string& selectSql, const std::vector<WrittenColumn>* columns = nullptr);

  std::string databaseName_;
  Connection* fixed_ = nullptr;
  SqlText sql_;
  Params params_;
  bool parsed_ = false;
  ParsedSql parsedSql_;
  std::shared_ptr<const std::string> translated_;  // translation of parsedSql_.text
  int64_t rowsAffected_ = 0;
  UpdateSql* updateObject_ = nullptr;
  std::string lastSent_;
  Connection* openOn_ = nullptr;
  std::vector<std::pair<uint32_t, int>> columnOrigins_;  // table oid, column number
  WritePlan plans_[3];  // modify, insert, delete
};

// A stored procedure or function of a server package, called with IN/OUT
// parameters ("VARNO_VEN.ATUALIZA_HIST_CREDITO_CLIENTE"). On the server a
// three-part name PACKAGE_SCHEMA.PACKAGE.ROUTINE is the routine PACKAGE_SCHEMA_PACKAGE.ROUTINE.
// Without a Result parameter the routine is a PostgreSQL procedure called with every
// parameter in order (Output ones as NULL): "CALL name($1, ...)"; its INOUT/OUT
// values come back into the parameters of the same names. With a parameter of
// direction Result it is a function: "SELECT name(<the other parameters>)".
class StoredProc {
 public:
  explicit StoredProc(std::string databaseName = "Data_Base");
  explicit StoredProc(Connection& connection);
  const std::string& storedProcName() const { return procName_; }
  void setStoredProcName(std::string name) { procName_ = std::move(name); }
  Params& params() { return params_; }
  Param& paramByName(std::string_view name) { return params_.byName(name); }
  void execProc();

 private:
  std::string databaseName_;
  Connection* fixed_ = nullptr;
  std::string procName_;
  Params params_;
};

// ---- the short-lived query idiom: create, use, free in every case ----
using ParamValues = std::vector<std::pair<std::string, Value>>;

template <class F>
decltype(auto) withQuery(F&& f) {
  Query q;
  return f(q);
}
template <class F>
decltype(auto) withQuery(Connection& c, F&& f) {
  Query q(c);
  return f(q);
}
// The first column of the first row (null when there is no row).
Value scalar(Connection& c, std::string_view sql, const ParamValues& params = {});
Value scalar(std::string_view sql, const ParamValues& params = {});  // on "Data_Base"
// Runs one statement; returns the rows it touched.
int64_t exec(Connection& c, std::string_view sql, const ParamValues& params = {});
int64_t exec(std::string_view sql, const ParamValues& params = {});

}  // namespace varno::db
