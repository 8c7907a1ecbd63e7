/*
 * Checks two pure text functions against tables of cases, without a server: one turns a server
 * message and its state into the text a DbError carries, the other splits a server name into host,
 * port and database.
 */
#include <gtest/gtest.h>

#include "platform/db/Connection.h"
#include "platform/db/DbError.h"

using namespace varno::db;

TEST(RawErrorText, ApplicationErrorsInTheOriginalForm) {
  struct Case {
    const char* message;
    const char* state;
    const char* raw;
    int code;
  } cases[] = {
      {"ORA-20001: Pedido bloqueado", "P0001", "ORA-20001: Pedido bloqueado", 20001},
      {"Pedido bloqueado", "P0001", "ORA-20001: Pedido bloqueado", 20001},
      {"ORA-20105: Limite\n", "P0001", "ORA-20105: Limite", 20105},
      {"ORA-01979: missing or invalid password for role 'VARNO_USER'", "28P01",
       "ORA-01979: missing or invalid password for role 'VARNO_USER'", 1979},
      {"duplicate key value violates unique constraint \"item_pkey\"", "23505",
       "duplicate key value violates unique constraint \"item_pkey\"", 0},
  };
  for (const auto& c : cases) {
    // The code is read from the ORA- number in the finished text: "ORA-01979" gives 1979, and text
    // without such a number gives 0.
    DbError e(rawErrorText(c.message, c.state), c.state);
    EXPECT_STREQ(e.what(), c.raw) << c.message;
    EXPECT_EQ(e.oraCode(), c.code) << c.message;
  }
}

TEST(ServerName, SocketFolderOrHostPortDatabase) {
  struct Case {
    const char* text;
    const char* host;
    const char* port;
    const char* database;
  } cases[] = {
      {"/tmp/varno/sock:55432", "/tmp/varno/sock", "55432", ""},
      {"/var/run/postgresql", "/var/run/postgresql", "", ""},
      {"dbserver:5433/varno", "dbserver", "5433", "varno"},
      {"dbserver/varno", "dbserver", "", "varno"},
      {" 10.0.0.5 ", "10.0.0.5", "", ""},
      {"[::1]:5432/varno", "::1", "5432", "varno"},
      {"", "", "", ""},
  };
  for (const auto& c : cases) {
    // A leading slash marks a socket folder, so its slashes do not start a database name.
    // Elsewhere the part after the slash is the database. Brackets keep the colons of "::1" apart
    // from the port's.
    ServerAddress a = parseServerName(c.text);
    EXPECT_EQ(a.host, c.host) << c.text;
    EXPECT_EQ(a.port, c.port) << c.text;
    EXPECT_EQ(a.database, c.database) << c.text;
  }
}
