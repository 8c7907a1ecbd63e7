#pragma once
// A bare libpq session for the schema tests: one statement at a time, errors kept with their
// SQLSTATE and primary message, results as text.
#include <libpq-fe.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "TestDb.h"

namespace varno::test {

struct PgResult {
  bool ok = false;
  std::string sqlstate;
  std::string message;  // primary message of an error
  std::vector<std::vector<std::string>> rows;
  std::vector<bool> nulls;  // of the first row

  const std::string& value(size_t row = 0, size_t col = 0) const {
    if (row >= rows.size() || col >= rows[row].size()) throw std::out_of_range("no such value: " + message);
    return rows[row][col];
  }
  bool firstIsNull() const { return !nulls.empty() && nulls[0]; }
};

class PgSession {
 public:
  // A bare login session: the application role is not enabled.
  explicit PgSession(const std::string& conninfo) : conn_(connectWithoutRole(conninfo)) {
    if (PQstatus(conn_) != CONNECTION_OK) {
      std::string err = PQerrorMessage(conn_);
      PQfinish(conn_);
      conn_ = nullptr;
      throw std::runtime_error("cannot connect: " + err);
    }
  }
  // A login session with the application role enabled, as the host hands it over.
  static PgSession login(const std::string& role) {
    PgSession s = bare(role);
    PGresult* r = PQexecParams(s.conn_, "SELECT varno_login.enable_role('VARNO_USER', $1)", 1, nullptr,
                               std::vector<const char*>{password("VARNO_USER").c_str()}.data(), nullptr, nullptr, 0);
    bool ok = PQresultStatus(r) == PGRES_TUPLES_OK;
    std::string err = ok ? "" : PQresultErrorMessage(r);
    PQclear(r);
    if (!ok) throw std::runtime_error("cannot enable the application role: " + err);
    return s;
  }
  // The login alone: no rights of the application.
  static PgSession bare(const std::string& role) { return PgSession(conninfo(role, password(role))); }
  PGconn* raw() const { return conn_; }
  static PgSession super() { return PgSession(superConninfo()); }

  PgSession(PgSession&& o) noexcept : conn_(o.conn_) { o.conn_ = nullptr; }
  PgSession(const PgSession&) = delete;
  PgSession& operator=(const PgSession&) = delete;
  ~PgSession() { close(); }

  void close() {
    if (conn_) PQfinish(conn_);
    conn_ = nullptr;
  }

  // Runs one statement, with optional text parameters (an empty optional-less list sends none).
  PgResult run(const std::string& sql, const std::vector<std::string>& params = {}) {
    std::vector<const char*> values;
    for (const auto& p : params) values.push_back(p.c_str());
    PGresult* r = PQexecParams(conn_, sql.c_str(), static_cast<int>(values.size()), nullptr,
                               values.empty() ? nullptr : values.data(), nullptr, nullptr, 0);
    PgResult out;
    ExecStatusType st = PQresultStatus(r);
    out.ok = st == PGRES_COMMAND_OK || st == PGRES_TUPLES_OK;
    if (!out.ok) {
      const char* s = PQresultErrorField(r, PG_DIAG_SQLSTATE);
      const char* m = PQresultErrorField(r, PG_DIAG_MESSAGE_PRIMARY);
      out.sqlstate = s ? s : "";
      out.message = m ? m : PQerrorMessage(conn_);
    }
    for (int i = 0; i < PQntuples(r); ++i) {
      std::vector<std::string> row;
      for (int j = 0; j < PQnfields(r); ++j) {
        row.emplace_back(PQgetvalue(r, i, j));
        if (i == 0) out.nulls.push_back(PQgetisnull(r, i, j));
      }
      out.rows.push_back(std::move(row));
    }
    PQclear(r);
    return out;
  }

  // Runs a statement that must succeed; returns the first value of the first row ("" without rows).
  std::string scalar(const std::string& sql, const std::vector<std::string>& params = {}) {
    PgResult r = run(sql, params);
    if (!r.ok) throw std::runtime_error(sql + ": " + r.message);
    return r.rows.empty() || r.rows[0].empty() ? std::string() : r.rows[0][0];
  }
  void exec(const std::string& sql, const std::vector<std::string>& params = {}) { (void)scalar(sql, params); }

 private:
  PGconn* conn_ = nullptr;
};

}  // namespace varno::test
