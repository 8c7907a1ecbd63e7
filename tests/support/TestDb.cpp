/*
 * Gives a test binary its own PostgreSQL database, cloned from a template, and the connection
 * strings to reach it. runAllTests sets the order: set-up stores the name in g_db, the tests run,
 * then tear-down drops that database and the extra ones listed in g_extra. Administrative SQL goes
 * through execSuper, which opens a superuser connection for each call. Host, port and passwords
 * come from environment variables, and a missing or empty one throws.
 */
#include "TestDb.h"

#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cctype>
#include <cstdlib>
#include <stdexcept>
#include <vector>

namespace varno::test {
namespace {

// Empty means this binary has no database: databaseName() then throws and tearDownDatabase() does
// nothing.
std::string g_db;
std::vector<std::string> g_extra;

std::string env(const char* name) {
  const char* v = std::getenv(name);
  if (!v || !*v) throw std::runtime_error(std::string("test database: ") + name + " is not set (run scripts/test)");
  return v;
}

// Quotes a value for a libpq conninfo string, escaping quotes and backslashes: o'k becomes 'o\'k'.
std::string quoteConn(const std::string& v) {
  std::string out = "'";
  for (char c : v) {
    if (c == '\'' || c == '\\') out += '\\';
    out += c;
  }
  return out + "'";
}

void execSuper(const std::string& db, const std::string& sql) {
  PGconn* c = PQconnectdb(superConninfo(db).c_str());
  if (PQstatus(c) != CONNECTION_OK) {
    std::string err = PQerrorMessage(c);
    PQfinish(c);
    throw std::runtime_error("test database: cannot connect: " + err);
  }
  PGresult* r = PQexec(c, sql.c_str());
  bool ok = PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK;
  // Error text belongs to the result, so it is copied before PQclear.
  std::string err = ok ? "" : PQresultErrorMessage(r);
  PQclear(r);
  PQfinish(c);
  if (!ok) throw std::runtime_error("test database: " + sql + ": " + err);
}

// Makes a name fit for a database: "/build/Grid-Test" gives "grid_test". The cut at 40 leaves room
// for the prefix and process id within PostgreSQL's 63-byte identifiers.
std::string baseName(const char* argv0) {
  std::string s = argv0 ? argv0 : "test";
  auto slash = s.find_last_of('/');
  if (slash != std::string::npos) s = s.substr(slash + 1);
  std::string out;
  for (char c : s) out += std::isalnum(static_cast<unsigned char>(c)) ? static_cast<char>(std::tolower(c)) : '_';
  return out.substr(0, 40);
}

}  // namespace

std::string host() { return env("VARNO_PGHOST"); }
std::string port() { return env("VARNO_PGPORT"); }

// An empty db means this binary's own database, so that call throws before set-up has named one.
std::string superConninfo(const std::string& db) {
  return "host=" + quoteConn(host()) + " port=" + port() + " user=postgres password=" +
         quoteConn(env("VARNO_PG_SUPERPASS")) + " dbname=" + quoteConn(db.empty() ? databaseName() : db);
}

std::string conninfo(const std::string& user, const std::string& password) {
  return "host=" + quoteConn(host()) + " port=" + port() + " user=" + quoteConn(user) +
         " password=" + quoteConn(password) + " dbname=" + quoteConn(databaseName());
}

// The role is upper-cased for the lookup: "admin" reads VARNO_PW_ADMIN.
std::string password(const std::string& role) {
  std::string key = "VARNO_PW_" + role;
  std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return std::toupper(c); });
  return env(key.c_str());
}

const std::string& databaseName() {
  if (g_db.empty()) throw std::runtime_error("test database: this binary has none (set VARNO_TEST_NEEDS_DB)");
  return g_db;
}

std::string createFreshDatabase(const std::string& suffix) {
  std::string name = g_db + "_" + suffix;
  // DROP and CREATE go separately because PostgreSQL refuses them in a transaction, which several
  // statements in one PQexec would form. They run from "postgres", as a session cannot drop its
  // own database.
  execSuper("postgres", "DROP DATABASE IF EXISTS \"" + name + "\" WITH (FORCE)");
  execSuper("postgres", "CREATE DATABASE \"" + name + "\" TEMPLATE \"" + env("VARNO_TEMPLATE_DB") + "\"");
  g_extra.push_back(name);
  return name;
}

void setUpDatabase(const char* argv0) {
  const char* need = std::getenv("VARNO_TEST_NEEDS_DB");
  if (!need || std::string(need) != "1") return;
  // The process id keeps simultaneous runs of one binary apart.
  g_db = "t_" + baseName(argv0) + "_" + std::to_string(getpid());
  execSuper("postgres", "DROP DATABASE IF EXISTS \"" + g_db + "\" WITH (FORCE)");
  execSuper("postgres", "CREATE DATABASE \"" + g_db + "\" TEMPLATE \"" + env("VARNO_TEMPLATE_DB") + "\"");
}

void tearDownDatabase() {
  if (g_db.empty()) return;
  // Being set is enough to keep the databases, even with an empty value.
  if (std::getenv("VARNO_TEST_KEEP_DB")) return;
  for (const auto& d : g_extra) execSuper("postgres", "DROP DATABASE IF EXISTS \"" + d + "\" WITH (FORCE)");
  execSuper("postgres", "DROP DATABASE IF EXISTS \"" + g_db + "\" WITH (FORCE)");
}

void superExec(const std::string& sql) { execSuper(databaseName(), sql); }

// Asks up to 400 times, 10 ms apart, so about four seconds at least before giving up. A failed
// connection ends the loop and returns false.
bool esperaBloqueio() {
  PGconn* c = PQconnectdb(superConninfo().c_str());
  bool esperando = false;
  for (int i = 0; i < 400 && PQstatus(c) == CONNECTION_OK && !esperando; ++i) {
    PGresult* r = PQexec(c,
                         "SELECT COUNT(*) FROM pg_locks WHERE NOT granted AND pid IN "
                         "(SELECT pid FROM pg_stat_activity WHERE datname = current_database())");
    esperando = PQresultStatus(r) == PGRES_TUPLES_OK && std::string(PQgetvalue(r, 0, 0)) != "0";
    PQclear(r);
    if (!esperando) usleep(10000);
  }
  PQfinish(c);
  return esperando;
}

int runAllTests(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  setEnableRoleOnConnect(true);  // also links the session wrappers into every test binary
  try {
    setUpDatabase(argv[0]);
  } catch (const std::exception& e) {
    // Without its database no test runs, and the binary exits with 1.
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  int rc = RUN_ALL_TESTS();
  try {
    tearDownDatabase();
  } catch (const std::exception& e) {
    // A failed clean-up is only printed; the exit code stays that of the tests.
    std::fprintf(stderr, "%s\n", e.what());
  }
  return rc;
}

}  // namespace varno::test
