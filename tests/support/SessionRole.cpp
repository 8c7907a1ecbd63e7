// Test sessions as the host hands them over: every login session a test binary opens gets
// the application role enabled right after it connects, as the host program (and the host
// of the original system) does before the library sees the session. Logins own no rights
// of their own, so without this every fixture would have to repeat the host's step.
//
// Both libpq entry points the code uses are wrapped here (the test binary's definitions come
// before libpq's); the real ones are found with dlsym(RTLD_NEXT). Tests of the role itself turn
// the step off (setEnableRoleOnConnect) or connect with connectWithoutRole.
#include <dlfcn.h>
#include <libpq-fe.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string>

#include "TestDb.h"

namespace varno::test {
namespace {

std::atomic<bool> g_enable{true};

using ConnectDb = PGconn* (*)(const char*);
using ConnectDbParams = PGconn* (*)(const char* const*, const char* const*, int);

ConnectDb realConnectDb() {
  static auto f = reinterpret_cast<ConnectDb>(dlsym(RTLD_NEXT, "PQconnectdb"));
  return f;
}
ConnectDbParams realConnectDbParams() {
  static auto f = reinterpret_cast<ConnectDbParams>(dlsym(RTLD_NEXT, "PQconnectdbParams"));
  return f;
}

void enableRole(PGconn* c) {
  if (!g_enable || !c || PQstatus(c) != CONNECTION_OK) return;
  const char* user = PQuser(c);
  if (!user || std::strcmp(user, "postgres") == 0 || std::strcmp(user, "VARNO") == 0) return;
  const char* pw = std::getenv("VARNO_PW_VARNO_USER");
  if (!pw || !*pw) return;
  const char* values[2] = {"VARNO_USER", pw};
  // A database without the schema (the cluster's own) simply keeps the login's rights.
  PQclear(PQexecParams(c, "SELECT varno_login.enable_role($1, $2)", 2, nullptr, values, nullptr, nullptr, 0));
}

}  // namespace

void setEnableRoleOnConnect(bool on) { g_enable = on; }
bool enableRoleOnConnect() { return g_enable; }

PGconn* connectWithoutRole(const std::string& conninfo) { return realConnectDb()(conninfo.c_str()); }

}  // namespace varno::test

extern "C" {

PGconn* PQconnectdb(const char* conninfo) {
  PGconn* c = varno::test::realConnectDb()(conninfo);
  varno::test::enableRole(c);
  return c;
}

PGconn* PQconnectdbParams(const char* const* keywords, const char* const* values, int expandDbname) {
  PGconn* c = varno::test::realConnectDbParams()(keywords, values, expandDbname);
  varno::test::enableRole(c);
  return c;
}

}
