/*
 * Loads the built plug-in by path and drives its exports as a host program would, over a database
 * session the test itself opens. The session passes to the plug-in through DBSync, which has to
 * come before the exports that need the database; the tests then look at the data module, the
 * active language and the open forms, state that the test program and the plug-in share. Dialogs
 * are answered by scripted handlers registered before the call that opens them. Each test has its
 * own session, and the library must let go of it before it is closed.
 */
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <QFile>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <string>

#include "TestDb.h"
#include "common/RotinasBanco.h"
#include "forms/U_PesquisaGlobal5Report.h"
#include "host/DataModule_Library.h"
#include "host/Library.h"
#include "host/U_Erro.h"
#include "host/varno_library.h"
#include "manifests/U_Romaneio.h"
#include "orders/U_DigitacaoPedidoCancelamento.h"
#include "platform/i18n/Language.h"
#include "platform/ui/testing/ScriptedPrompts.h"

using namespace varno;

namespace {

// The host's side: its own session, the session rows, the library by path.
class HostSession {
 public:
  HostSession() {
    conn_ = PQconnectdb(test::conninfo("ADMIN", test::password("ADMIN")).c_str());
    EXPECT_EQ(PQstatus(conn_), CONNECTION_OK) << PQerrorMessage(conn_);
  }
  ~HostSession() { PQfinish(conn_); }
  PGconn* conn() const { return conn_; }

  // Gives the first column of the first row as text. A failed statement and an empty result both
  // give the error marker, but only the former marks the test as failed. The value is copied
  // before PQclear, which frees the memory it points to.
  std::string scalar(const std::string& sql) {
    PGresult* r = PQexec(conn_, sql.c_str());
    std::string v = (PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) > 0) ? PQgetvalue(r, 0, 0) : "<error>";
    if (PQresultStatus(r) != PGRES_TUPLES_OK) ADD_FAILURE() << sql << ": " << PQresultErrorMessage(r);
    PQclear(r);
    return v;
  }
  void exec(const std::string& sql) {
    PGresult* r = PQexec(conn_, sql.c_str());
    EXPECT_TRUE(PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK)
        << sql << ": " << PQresultErrorMessage(r);
    PQclear(r);
  }
  // The position goes into n_value and fixes the order in which DBSync takes the rows. pos is a
  // named string so that its c_str() stays valid until the statement has run.
  void sessionRow(const std::string& name, const std::string& value, int position) {
    const char* v[3] = {name.c_str(), value.c_str(), nullptr};
    std::string pos = std::to_string(position);
    v[2] = pos.c_str();
    PGresult* r = PQexecParams(conn_, "INSERT INTO varno.varno_session (name, c_value, n_value) VALUES ($1,$2,$3)", 3,
                               nullptr, v, nullptr, nullptr, 0);
    EXPECT_EQ(PQresultStatus(r), PGRES_COMMAND_OK) << PQresultErrorMessage(r);
    PQclear(r);
  }

 private:
  PGconn* conn_ = nullptr;
};

struct Plugin {
  void* handle = nullptr;
  decltype(&DBSync) dbSync = nullptr;
  decltype(&executa_romaneio) executaRomaneio = nullptr;
  decltype(&ex_Impressao_Frete_CTRC_Pelvarin) fretePelvarin = nullptr;
  decltype(&LibExit) libExit = nullptr;

  Plugin() {
    // RTLD_NOW makes an unresolved function fail at this call and not at first use; RTLD_LOCAL
    // keeps the plug-in's symbols out of the global scope, so the exports are reached through
    // dlsym on the handle.
    handle = dlopen(VARNO_PLUGIN_PATH, RTLD_NOW | RTLD_LOCAL);
    EXPECT_NE(handle, nullptr) << dlerror();
    dbSync = reinterpret_cast<decltype(dbSync)>(dlsym(handle, "DBSync"));
    executaRomaneio = reinterpret_cast<decltype(executaRomaneio)>(dlsym(handle, "executa_romaneio"));
    fretePelvarin = reinterpret_cast<decltype(fretePelvarin)>(dlsym(handle, "ex_Impressao_Frete_CTRC_Pelvarin"));
    libExit = reinterpret_cast<decltype(libExit)>(dlsym(handle, "LibExit"));
    EXPECT_TRUE(dbSync && executaRomaneio && fretePelvarin && libExit);
  }
};

Plugin& plugin() {
  // Loaded once, on first use, and kept for the rest of the run, so state inside the library
  // carries over from test to test.
  static Plugin p;
  return p;
}

class EntryPoints : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(host::EnsureLoaded());
    host_.exec("DELETE FROM varno.varno_session");
  }
  // The host frees its session after the test: the library lets go of it first, as it does when
  // the host hands over another one (it would otherwise touch the freed session on the next).
  void TearDown() override {
    // Runs before host_ is destroyed, so the session is released before PQfinish closes it. The
    // check covers tests that never called DBSync.
    auto& db1 = host::DataModule_Library->Database1;
    if (db1.attached()) db1.detach();
  }
  HostSession host_;
};

// The card checkout reaches the order screens only through the library's wiring.
TEST_F(EntryPoints, TheLibraryWiresTheCardCheckoutIntoTheOrderScreens) {
  ASSERT_TRUE(orders::TF_DigitacaoPedidoCancelamento::CriaCheckout);
  EXPECT_NE(orders::TF_DigitacaoPedidoCancelamento::CriaCheckout(), nullptr);
}

// Rows whose name starts with *BDE* become name=value lines without that prefix and are deleted
// once read; LANGUAGE 3 also switches the active language.
TEST_F(EntryPoints, DBSyncTakesTheSessionRowsAndSwitchesLanguage) {
  host_.sessionRow("*BDE*SERVER NAME", "srv1", 1);
  host_.sessionRow("*BDE*LANGUAGE", "3", 2);
  plugin().dbSync(nullptr, host_.conn(), nullptr);

  auto& db1 = host::DataModule_Library->Database1;
  EXPECT_TRUE(db1.attached());
  EXPECT_EQ(db1.paramLines(), (std::vector<std::string>{"SERVER NAME=srv1", "LANGUAGE=3"}));
  EXPECT_EQ(i18n::Dispatcher::instance().activeLanguage(), 3);
  EXPECT_EQ(host_.scalar("SELECT count(*) FROM varno.varno_session"), "0");
}

// The rows are inserted out of order: LANGUAGE comes second but has position 1, so it leads the
// list. With a name given twice, param() returns the first, and a row without the prefix is left
// in the table.
TEST_F(EntryPoints, SessionParametersKeepDuplicatesAndOrder) {
  host_.sessionRow("*BDE*USER NAME", "FIRST", 2);
  host_.sessionRow("*BDE*LANGUAGE", "2", 1);
  host_.sessionRow("*BDE*USER NAME", "SECOND", 3);
  host_.sessionRow("OTHER", "kept", 4);
  plugin().dbSync(nullptr, host_.conn(), nullptr);
  auto& db1 = host::DataModule_Library->Database1;
  EXPECT_EQ(db1.paramLines(), (std::vector<std::string>{"LANGUAGE=2", "USER NAME=FIRST", "USER NAME=SECOND"}));
  EXPECT_EQ(db1.param("USER NAME"), "FIRST");
  EXPECT_EQ(host_.scalar("SELECT string_agg(name, ',') FROM varno.varno_session"), "OTHER");
}

TEST_F(EntryPoints, LanguageFallsBackToPortuguese) {
  for (const char* value : {"x", "", "2.5"}) {
    host_.exec("DELETE FROM varno.varno_session");
    host_.sessionRow("*BDE*LANGUAGE", value, 1);
    // Set to another language first, so that the 1 below can only come from this DBSync and not
    // from an earlier round.
    i18n::Dispatcher::instance().setActiveLanguage(3);
    plugin().dbSync(nullptr, host_.conn(), nullptr);
    EXPECT_EQ(i18n::Dispatcher::instance().activeLanguage(), 1) << "LANGUAGE=" << value;
  }
  host_.exec("DELETE FROM varno.varno_session");
  plugin().dbSync(nullptr, host_.conn(), nullptr);
  EXPECT_TRUE(host::DataModule_Library->Database1.paramLines().empty());
  EXPECT_EQ(i18n::Dispatcher::instance().activeLanguage(), 1);
}

TEST_F(EntryPoints, AfterDBSyncTheCompanyIsTheHostSessions) {
  host_.exec("SELECT varno_pkg_varno.set_empresa(2)");
  host_.sessionRow("*BDE*DEFAULT COMPANY", "1", 1);
  plugin().dbSync(nullptr, host_.conn(), nullptr);
  // The after-connect handler (which would set DEFAULT COMPANY 1) did not run on the host's
  // session; the role on it is the one the host enabled before handing it over.
  EXPECT_EQ(common::RetornaEmpresa().asInteger(), 2);
  EXPECT_EQ(host_.scalar("SELECT current_user"), "VARNO_USER");
}

TEST_F(EntryPoints, OtherSessionsNeverSeeTheHostsRows) {
  host_.sessionRow("*BDE*PASSWORD", "secret", 1);
  HostSession other;
  EXPECT_EQ(other.scalar("SELECT count(*) FROM varno.varno_session"), "0");
  other.exec("DELETE FROM varno.varno_session");
  EXPECT_EQ(host_.scalar("SELECT count(*) FROM varno.varno_session"), "1");
}

struct ClockCase {
  const char* name;
  double serverAheadDays;  // how far the server is ahead of the local clock
  bool showsForm;
};

class ClockCheck : public EntryPoints, public ::testing::WithParamInterface<ClockCase> {};

TEST_P(ClockCheck, ModalManifestListComparesClocks) {
  plugin().dbSync(nullptr, host_.conn(), nullptr);
  const ClockCase& c = GetParam();
  const double ahead = c.serverAheadDays;
  // The local clock is put behind the server's by the given amount, read at each call.
  host::SetLocalClock([ahead] { return db::DateTime(common::RetornaDataHoraServidor().days - ahead); });
  uitest::ScriptedPrompts prompts;
  uitest::ScriptedModalRunner runner;
  bool shown = false;
  runner.on("TF_Romaneio", [&](ui::Form& f) {
    shown = true;
    EXPECT_EQ(f.windowTitle(), "Romaneios");
    EXPECT_EQ(manifests::F_Romaneio, &f);
    f.setModalResult(ui::mrCancel);
  });
  // The warning is expected only when the form must not open. The argument 1 below asks for the
  // modal form, so the call returns after the handler has closed it.
  if (!c.showsForm) prompts.expect("Data/hora do servidor é muito diferente do computador local.");
  plugin().executaRomaneio(nullptr, 1);
  host::SetLocalClock({});
  EXPECT_EQ(shown, c.showsForm);
  EXPECT_EQ(manifests::F_Romaneio, nullptr);  // freed after the modal call
  prompts.verify();
}

// The samples lie one minute either side of three hours in both directions: 179/1440 is about
// 0.1243 days and passes, 181/1440 is about 0.1257 and is refused. The names become part of the
// test names, so they may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Clocks, ClockCheck,
                         ::testing::Values(ClockCase{"same", 0.0, true},
                                           ClockCase{"ahead_2h59", (2 * 60 + 59) / 1440.0, true},
                                           ClockCase{"behind_2h59", -(2 * 60 + 59) / 1440.0, true},
                                           ClockCase{"ahead_3h01", (3 * 60 + 1) / 1440.0, false},
                                           ClockCase{"behind_3h01", -(3 * 60 + 1) / 1440.0, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// With 0 the export returns while the form is still open. The test closes it while the session is
// still attached, before TearDown detaches it.
TEST_F(EntryPoints, ModelessManifestListStaysOpen) {
  plugin().dbSync(nullptr, host_.conn(), nullptr);
  plugin().executaRomaneio(nullptr, 0);
  ASSERT_NE(manifests::F_Romaneio, nullptr);
  EXPECT_TRUE(manifests::F_Romaneio->isVisible());
  manifests::F_Romaneio->close();
}

// The screens built so far are reachable from the manifest list the export opens.
TEST_F(EntryPoints, ManifestListOpensTheManifestEditor) {
  plugin().dbSync(nullptr, host_.conn(), nullptr);
  plugin().executaRomaneio(nullptr, 0);
  ASSERT_NE(manifests::F_Romaneio, nullptr);
  uitest::ScriptedPrompts prompts;
  uitest::ScriptedModalRunner runner;
  QString shown;
  // Registered before the click, because the click opens a modal form and returns only after this
  // handler has ended it. The class name can carry its namespace, hence the check on the ending
  // alone.
  runner.once("TF_Romaneio_Detalhe", [&](ui::Form& f) {
    shown = f.metaObject()->className();
    f.setModalResult(ui::mrCancel);
  });
  // Leaving the new manifest without saving asks first; No discards it.
  prompts.expect("Dados alterados. Deseja gravar o registro?", ui::mrNo);
  uitest::click(*manifests::F_Romaneio, "B_Novo");
  runner.verify();
  prompts.verify();
  EXPECT_TRUE(shown.endsWith("TF_Romaneio_Detalhe")) << shown.toStdString();
  manifests::F_Romaneio->close();
}

TEST_F(EntryPoints, FreightBillExportsReportAnIncompleteHostScreen) {
  plugin().dbSync(nullptr, host_.conn(), nullptr);
  uitest::ScriptedPrompts prompts;
  uitest::ScriptedModalRunner runner;
  QString shown;
  runner.once("F_Erro", [&](ui::Form& f) {
    shown = static_cast<host::TF_Erro&>(f).Memo1->toPlainText();
    f.setModalResult(ui::mrOk);
  });
  // The size is right but the callbacks are null, so the refusal comes from their absence and not
  // from a short record.
  VarnoFreightBillForm form{};
  form.struct_size = sizeof form;
  VarnoFreightBillForm* ref = &form;
  plugin().fretePelvarin(&ref);
  runner.verify();
  EXPECT_TRUE(shown.contains("Tela de conhecimentos de frete incompleta.")) << shown.toStdString();
}

TEST_F(EntryPoints, FreightBillExportsRefuseAMissingScreen) {
  plugin().dbSync(nullptr, host_.conn(), nullptr);
  uitest::ScriptedModalRunner runner;
  QStringList shown;
  // Both levels of pointer are tried for each export, a null argument and a pointer to null, so
  // this handler has to answer four dialogs, one per call.
  runner.on("F_Erro", [&](ui::Form& f) {
    shown << static_cast<host::TF_Erro&>(f).Memo1->toPlainText();
    f.setModalResult(ui::mrOk);
  });
  VarnoFreightBillForm* none = nullptr;
  auto dunmere = reinterpret_cast<decltype(&ex_impressao_frete_ctrc_dunmere)>(
      dlsym(plugin().handle, "ex_impressao_frete_ctrc_dunmere"));
  plugin().fretePelvarin(nullptr);
  plugin().fretePelvarin(&none);
  dunmere(nullptr);
  dunmere(&none);
  ASSERT_EQ(shown.size(), 4);
  for (const QString& s : shown) EXPECT_FALSE(s.isEmpty());
}

TEST_F(EntryPoints, CompanyNameOfAllCompaniesSendsNoStatement) {
  plugin().dbSync(nullptr, host_.conn(), nullptr);
  auto& db1 = host::DataModule_Library->Database1;
  // Company 1 needs a query and throws, which proves the session is really gone; 0 and -1 return
  // the fixed text without one. The connection goes back at the end, so TearDown finds the library
  // attached again.
  PGconn* held = db1.detach();  // any statement now fails
  EXPECT_EQ(common::RetornaNomeEmpresa(0), "<Todas>");
  EXPECT_EQ(common::RetornaNomeEmpresa(-1), "<Todas>");
  EXPECT_THROW(common::RetornaNomeEmpresa(1), std::exception);
  db1.attach(held);
}

}  // namespace
