// The freight-bill prints through the built plug-in, loaded with dlopen and handed
// the host's session through DBSync, as the host program does.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <QFile>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <string>

#include "TestDb.h"
#include "TestHost.h"
#include "host/DataModule_Library.h"
#include "host/Library.h"
#include "host/U_Erro.h"
#include "host/varno_library.h"
#include "platform/ui/testing/ScriptedPrompts.h"

using namespace varno;
using varno::test::TestHost;

namespace {

struct Plugin {
  void* handle = nullptr;
  decltype(&DBSync) dbSync = nullptr;
  decltype(&ex_Impressao_Frete_CTRC_Pelvarin) pelvarin = nullptr;
  decltype(&ex_impressao_frete_ctrc_dunmere) dunmere = nullptr;

  Plugin() {
    handle = dlopen(VARNO_PLUGIN_PATH, RTLD_NOW | RTLD_LOCAL);
    EXPECT_NE(handle, nullptr) << dlerror();
    dbSync = reinterpret_cast<decltype(dbSync)>(dlsym(handle, "DBSync"));
    pelvarin = reinterpret_cast<decltype(pelvarin)>(dlsym(handle, "ex_Impressao_Frete_CTRC_Pelvarin"));
    dunmere = reinterpret_cast<decltype(dunmere)>(dlsym(handle, "ex_impressao_frete_ctrc_dunmere"));
    EXPECT_TRUE(dbSync && pelvarin && dunmere);
  }
};

Plugin& plugin() {
  static Plugin p;
  return p;
}

class FreightExports : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(host::EnsureLoaded());
    conn_ = PQconnectdb(test::conninfo("ADMIN", test::password("ADMIN")).c_str());
    ASSERT_EQ(PQstatus(conn_), CONNECTION_OK) << PQerrorMessage(conn_);
    plugin().dbSync(nullptr, conn_, nullptr);
    ASSERT_TRUE(dir_.isValid());
    output_ = dir_.filePath("frete.txt").toStdString();
    host_.output = output_;
    host_.table = {test::billA(), test::billB()};
    host_.selected = {0, 1};
    host_.properties = test::ruralProperties();
  }
  // The host frees its session after the test: the library lets go of it first (it would
  // otherwise touch the freed session when the next test hands over its own).
  void TearDown() override {
    auto& db1 = host::DataModule_Library->Database1;
    if (db1.attached()) db1.detach();
    PQfinish(conn_);
  }

  // Rows written on the host's own session, which the library works on after DBSync.
  void hostExec(const char* sql) {
    PGresult* r = PQexec(conn_, sql);
    EXPECT_EQ(PQresultStatus(r), PGRES_COMMAND_OK) << PQresultErrorMessage(r);
    PQclear(r);
  }

  PGconn* conn_ = nullptr;
  QTemporaryDir dir_;
  std::string output_;
  TestHost host_;
};

TEST_F(FreightExports, PelvarinPrintsTheSelectedBillsOnTheHostsSession) {
  hostExec(
      "BEGIN;"
      "INSERT INTO varno_fin.especie_cobranca (id_especie_cobranca, descricao, tipo) VALUES (911, 'Boleto', 'CO');"
      "INSERT INTO varno_fin.titulo_receber (sequencial_titulo_receber, id_especie_cobranca) VALUES (9101, 911);"
      "INSERT INTO varno_fin.relacionamento_titulo_receber VALUES (9101, 7002);");
  VarnoFreightBillForm form = host_.form();
  VarnoFreightBillForm* ref = &form;
  plugin().pelvarin(&ref);
  hostExec("ROLLBACK");  // the rows were only ever seen by the host's session

  auto pages = test::readPages(output_);
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(pages[0][16].indexOf('X'), 23);  // no receivable titles: "AV", paid by the sender
  EXPECT_EQ(pages[1][16].indexOf('X'), 56);  // bank slip, paid by the receiver
  EXPECT_EQ(pages[0][2].mid(119, 6).toStdString(), "001201");
  EXPECT_EQ(pages[1][10].mid(79, 12).toStdString(), "10.555.111-2");
  EXPECT_EQ(host_.calls.back(), "reopen");
  EXPECT_EQ(host_.reopens.size(), 1u);
}

TEST_F(FreightExports, DunmerePrintsAndAnErrorReachesTheErrorDialog) {
  VarnoFreightBillForm form = host_.form();
  VarnoFreightBillForm* ref = &form;
  plugin().dunmere(&ref);
  auto pages = test::readPages(output_);
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(pages[0].size(), 48);

  // A field the host's query lacks: the job is finished, the list refreshed, and the
  // error shown by the library's error dialog instead of crossing into the host.
  host_.table[1].erase("PLACA");
  host_.reopens.clear();
  uitest::ScriptedPrompts prompts;
  uitest::ScriptedModalRunner runner;
  QString shown;
  runner.once("F_Erro", [&](ui::Form& f) {
    shown = static_cast<host::TF_Erro&>(f).Memo1->toPlainText();
    f.setModalResult(ui::mrOk);
  });
  form = host_.form();
  plugin().dunmere(&ref);
  runner.verify();
  EXPECT_TRUE(shown.contains("Campo 'PLACA' não encontrado")) << shown.toStdString();
  EXPECT_EQ(host_.reopens.size(), 1u);
  EXPECT_EQ(test::readPages(output_).size(), 2u);
}

}  // namespace
