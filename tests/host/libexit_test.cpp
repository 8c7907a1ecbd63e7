#include <dlfcn.h>
#include <gtest/gtest.h>
#include <libpq-fe.h>

#include "TestDb.h"
#include "forms/U_PesquisaGlobal.h"
#include "forms/U_PesquisaGlobal5Report.h"
#include "host/DataModule_Library.h"
#include "host/Library.h"
#include "host/U_Erro.h"
#include "host/varno_library.h"

using namespace varno;

// A whole start/stop cycle as the host runs it: load, DBSync, LibExit, unload.
TEST(LibExit, FreesTheGlobalsAndLeavesTheReportSearchToTheApplication) {
  void* h = dlopen(VARNO_PLUGIN_PATH, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(h, nullptr) << dlerror();
  auto dbSync = reinterpret_cast<decltype(&DBSync)>(dlsym(h, "DBSync"));
  auto libExit = reinterpret_cast<decltype(&LibExit)>(dlsym(h, "LibExit"));
  ASSERT_TRUE(dbSync && libExit);
  PGconn* conn = PQconnectdb(test::conninfo("ADMIN", test::password("ADMIN")).c_str());
  ASSERT_EQ(PQstatus(conn), CONNECTION_OK);
  // Linked into this test, the library was loaded before the application object
  // existed: the first entry point runs the load sequence.
  dbSync(nullptr, conn, nullptr);
  ASSERT_TRUE(host::Loaded());
  EXPECT_NE(forms::F_PesquisaGlobal, nullptr);
  EXPECT_TRUE(host::DataModule_Library->Database1.attached());

  libExit();
  EXPECT_EQ(host::DataModule_Library, nullptr);
  EXPECT_EQ(host::F_Erro, nullptr);
  EXPECT_EQ(forms::F_PesquisaGlobal, nullptr);
  EXPECT_NE(forms::F_PesquisaGlobal5Report, nullptr);
  // The host's session is still the host's and still usable.
  PGresult* r = PQexec(conn, "SELECT 1");
  EXPECT_EQ(PQresultStatus(r), PGRES_TUPLES_OK);
  PQclear(r);
  PQfinish(conn);
  dlclose(h);
}
