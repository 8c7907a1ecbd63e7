/*
 * Drives two login dialogs and the server check behind them against a real test database, with
 * keystrokes and clicks sent as a user would send them. One fixture opens the seller's session
 * once for the suite, and the tests share it. A test first scripts the prompts it expects and the
 * actions to run inside the dialog, then calls showModal(), and judges the outcome after the
 * dialog has closed. After each test the fixture checks that the shared session's parameters are
 * unchanged and that no extra connection is left registered.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <memory>

#include "TestDb.h"
#include "common/U_ExpedicaoLogin.h"
#include "common/U_Login_Confirmacao.h"
#include "platform/db/Connection.h"
#include "platform/ui/testing/ScriptedPrompts.h"

using namespace varno;
using namespace varno::common;
using uitest::ScriptedModalRunner;
using uitest::ScriptedPrompts;

namespace {

// The refusal text is compared with what the dialog shows. It holds an accented letter, so it is
// decoded explicitly as UTF-8.
const QString kRecusa = QString::fromUtf8("Senha e usuário não combinam !");

// Every text the process wrote through Qt's message handler while a check ran.
QStringList g_log;
// Qt takes a plain function pointer as message handler, so the captured lines have to live in a
// global instead of in the fixture.
void keepLog(QtMsgType, const QMessageLogContext&, const QString& msg) { g_log << msg; }

// "Data_Base" is the seller's session; supervisors confirm with their own login.
class LoginSupervisor : public ::testing::Test {
 protected:
  // Runs once for the whole suite. The two employee rows differ in the right that the tests ask
  // about: SUPERVISOR has 1, ADMIN has 0. ON CONFLICT DO NOTHING lets the suite run again on a
  // database that already has them, but an existing row then keeps its old values.
  static void SetUpTestSuite() {
    conn_ = new db::Connection("Data_Base");
    conn_->setParamLines(sharedParams());
    conn_->open();
    test::superExec(
        "INSERT INTO varno_rh.funcionario (codigo_funcionario, nome, username, permite_cliente_dev_romaneio) "
        "VALUES (9101, 'Supervisor Teste', 'SUPERVISOR', 1), (9102, 'Admin Teste', 'ADMIN', 0) "
        "ON CONFLICT DO NOTHING;");
  }
  static void TearDownTestSuite() {
    delete conn_;
    conn_ = nullptr;
  }
  // Builds the list afresh on each call, so it serves both to open the session and as the
  // reference that TearDown compares with.
  static std::vector<std::string> sharedParams() {
    return {"SERVER NAME=" + test::host() + ":" + test::port(), "DATABASE NAME=" + test::databaseName(),
            "USER NAME=VENDEDOR", "PASSWORD=" + test::password("VENDEDOR"), "LANGUAGE=1"};
  }
  // The log is emptied before the handler is swapped in, so a test sees only the messages of its
  // own run.
  void SetUp() override {
    g_log.clear();
    previousHandler_ = qInstallMessageHandler(keepLog);
  }
  void TearDown() override {
    // The handler is process-wide, so the former one must come back before the next test or any
    // other suite runs.
    qInstallMessageHandler(previousHandler_);
    // The shared list is never touched by a check, and no second session stays behind.
    EXPECT_EQ(conn_->paramLines(), sharedParams());
    EXPECT_EQ(db::Connection::find("Database_Senha"), nullptr);
    EXPECT_EQ(db::Connection::find("Database_Login"), nullptr);
  }
  static QString pw(const char* role) { return QString::fromStdString(test::password(role)); }

  // Types the login into the dialog the way a person would.
  static void typeLogin(TF_Login_Confirmacao& f, const QString& user, const QString& password) {
    // The user box may already hold a name, so its text is selected and the first key replaces it.
    // With an empty user nothing is typed and the old name stays. The password box is not
    // selected: its keys add to what is there, so callers rely on it being empty.
    f.Usuario->setFocus();
    f.Usuario->selectAll();
    QTest::keyClicks(f.Usuario, user);
    f.Senha->setFocus();
    QTest::keyClicks(f.Senha, password);
  }
  // Nothing of the password anywhere the dialog or the process could show it.
  static void expectNoTraceOf(const QString& password, QWidget& form, const ScriptedPrompts& prompts) {
    // Searches the line edits, the prompts shown and the captured log. The text comparisons ignore
    // case because one test types the password in upper case, and an exact search would miss that
    // form.
    for (QLineEdit* e : form.findChildren<QLineEdit*>()) {
      EXPECT_FALSE(e->text().contains(password, Qt::CaseInsensitive)) << e->objectName().toStdString();
      // A password box can look empty and still hold the typed text in its undo history, so that
      // is checked as well.
      if (e->echoMode() == QLineEdit::Password) { EXPECT_FALSE(e->isUndoAvailable()) << "undo would bring it back"; }
    }
    for (const auto& entry : prompts.transcript())
      EXPECT_FALSE(entry.text.contains(password, Qt::CaseInsensitive) || entry.caption.contains(password));
    for (const QString& line : g_log) EXPECT_FALSE(line.contains(password, Qt::CaseInsensitive)) << line.toStdString();
  }

  static db::Connection* conn_;
  QtMessageHandler previousHandler_ = nullptr;
};
db::Connection* LoginSupervisor::conn_ = nullptr;

TEST_F(LoginSupervisor, ServerCheckOfTheTypedLogin) {
  // The refused cases include a valid password paired with the wrong name, a valid password with
  // one character added, and names or passwords that are empty or blank.
  struct Case {
    QString user, password;
    bool accepted;
  } cases[] = {
      {"SUPERVISOR", pw("SUPERVISOR"), true},
      {"ADMIN", pw("ADMIN"), true},
      {"SUPERVISOR", pw("ADMIN"), false},
      {"SUPERVISOR", pw("SUPERVISOR") + "x", false},
      {"NINGUEM", pw("SUPERVISOR"), false},
      {"", pw("VENDEDOR"), false},    // no name: never the system user
      {"VENDEDOR", "", false},        // no password: never a password file
      {"  ", pw("VENDEDOR"), false},
  };
  // Iterating by reference makes the address arithmetic give the case's index in the array, which
  // identifies the failing case without printing its password.
  for (const auto& c : cases)
    EXPECT_EQ(ConfereLoginServidor(c.user, c.password, "Database_Senha"), c.accepted)
        << c.user.toStdString() << " / case " << (&c - cases);
}

TEST_F(LoginSupervisor, ServerCheckFindsTheDatabaseOfTheSharedSessionWhenTheListDoesNotNameIt) {
  // First only the database name is left out, then the server as well. Both calls must still reach
  // the right database through the open shared session.
  conn_->setParamLines({"SERVER NAME=" + test::host() + ":" + test::port(), "USER NAME=VENDEDOR"});
  const bool ok = ConfereLoginServidor("SUPERVISOR", pw("SUPERVISOR"), "Database_Senha");
  conn_->setParamLines({"USER NAME=VENDEDOR"});
  const bool okNoServer = ConfereLoginServidor("SUPERVISOR", pw("SUPERVISOR"), "Database_Senha");
  // The list is put back before the results are judged, because TearDown compares it with
  // sharedParams().
  conn_->setParamLines(sharedParams());
  EXPECT_TRUE(ok);
  EXPECT_TRUE(okNoServer);
}

TEST_F(LoginSupervisor, RightOfTheEmployeeRow) {
  // This row has NULL in the right's column, which must count as not allowed, just like a 0 or an
  // empty name.
  test::superExec(
      "INSERT INTO varno_rh.funcionario (codigo_funcionario, nome, username, permite_cliente_dev_romaneio) "
      "VALUES (9103, 'Sem Valor', 'SEM_VALOR', NULL) ON CONFLICT DO NOTHING;");
  struct Case {
    const char* user;
    bool allowed;
  } cases[] = {{"SUPERVISOR", true}, {"ADMIN", false}, {"VENDEDOR", false}, {"SEM_VALOR", false}, {"", false}};
  for (const auto& c : cases) EXPECT_EQ(PermiteClienteDevRomaneio(c.user), c.allowed) << c.user;
}

TEST_F(LoginSupervisor, SupervisorWithTheRightIsAcceptedAndAllowed) {
  ScriptedPrompts prompts;
  ScriptedModalRunner runner;
  // The action is registered before showModal(), which blocks until the dialog closes. The lambda
  // runs while the dialog is open, and the cast holds because it is tied to that form's name.
  runner.once("F_Login_Confirmacao", [&](ui::Form& form) {
    auto& f = static_cast<TF_Login_Confirmacao&>(form);
    EXPECT_EQ(f.Usuario->text(), "VENDEDOR");  // the session user to start with
    EXPECT_EQ(f.Senha->echoMode(), QLineEdit::Password);
    // Typed in lower case, the name reads in upper case; the password goes in lower case.
    typeLogin(f, "supervisor", pw("SUPERVISOR").toUpper());
    EXPECT_EQ(f.Usuario->text(), "SUPERVISOR");
    uitest::click(f, "B_OK");
  });
  // Held by pointer so that the test can destroy the dialog itself and then see that its
  // destructor cleared the global F_Login_Confirmacao.
  auto dlg = std::make_unique<TF_Login_Confirmacao>();
  F_Login_Confirmacao = dlg.get();
  EXPECT_EQ(dlg->showModal(), ui::mrOk);
  EXPECT_TRUE(dlg->conectou);
  EXPECT_EQ(dlg->current_user, "SUPERVISOR");
  EXPECT_EQ(dlg->Usuario->text(), "SUPERVISOR");
  EXPECT_TRUE(dlg->permiteClienteDevRomaneio());
  expectNoTraceOf(pw("SUPERVISOR"), *dlg, prompts);
  dlg.reset();
  EXPECT_EQ(F_Login_Confirmacao, nullptr);
  runner.verify();
}

TEST_F(LoginSupervisor, SupervisorWithoutTheRightIsAcceptedButNotAllowed) {
  ScriptedPrompts prompts;
  ScriptedModalRunner runner;
  runner.once("F_Login_Confirmacao", [&](ui::Form& form) {
    auto& f = static_cast<TF_Login_Confirmacao&>(form);
    typeLogin(f, "ADMIN", pw("ADMIN"));
    QTest::keyClick(f.Senha, Qt::Key_Return);  // Enter in the password box confirms
  });
  TF_Login_Confirmacao dlg;
  dlg.showModal();
  // Being accepted and holding the right are separate results: ADMIN's login is correct, so
  // conectou is true, while his row's 0 still denies the permission.
  EXPECT_TRUE(dlg.conectou);
  EXPECT_EQ(dlg.current_user, "ADMIN");
  EXPECT_FALSE(dlg.permiteClienteDevRomaneio());
  expectNoTraceOf(pw("ADMIN"), dlg, prompts);
}

TEST_F(LoginSupervisor, WrongPasswordOrUnknownUserKeepsTheDialogOpen) {
  ScriptedPrompts prompts;
  // One entry for each of the two refused tries. The Enter pressed in the user box must not use up
  // or add a prompt.
  prompts.expect(kRecusa, ui::mrOk, ui::MsgKind::Error);
  prompts.expect(kRecusa, ui::mrOk, ui::MsgKind::Error);
  ScriptedModalRunner runner;
  runner.once("F_Login_Confirmacao", [&](ui::Form& form) {
    auto& f = static_cast<TF_Login_Confirmacao&>(form);
    // A supervisor's name with a wrong password: refused, even though he holds the right.
    typeLogin(f, "SUPERVISOR", pw("ADMIN"));
    uitest::click(f, "B_OK");
    EXPECT_TRUE(f.isVisible());
    EXPECT_FALSE(f.conectou);
    EXPECT_FALSE(f.permiteClienteDevRomaneio());
    // The refused password is cleared and the focus returns to its box. The next typeLogin()
    // depends on this, since it would otherwise add to the old text.
    EXPECT_TRUE(f.Senha->text().isEmpty());
    EXPECT_TRUE(f.Senha->hasFocus());
    // An unknown user.
    typeLogin(f, "NINGUEM", pw("SUPERVISOR"));
    QTest::keyClick(f.Senha, Qt::Key_Return);
    EXPECT_TRUE(f.isVisible());
    // Enter in the user box does not move on nor confirm.
    f.Usuario->setFocus();
    QTest::keyClick(f.Usuario, Qt::Key_Return);
    EXPECT_TRUE(f.Usuario->hasFocus());
    EXPECT_TRUE(f.isVisible());
    // The third try with the right login goes through.
    typeLogin(f, "SUPERVISOR", pw("SUPERVISOR"));
    uitest::click(f, "B_OK");
  });
  TF_Login_Confirmacao dlg;
  EXPECT_EQ(dlg.showModal(), ui::mrOk);
  EXPECT_TRUE(dlg.conectou);
  EXPECT_TRUE(dlg.permiteClienteDevRomaneio());
  prompts.verify();
  expectNoTraceOf(pw("SUPERVISOR"), dlg, prompts);
  expectNoTraceOf(pw("ADMIN"), dlg, prompts);
}

TEST_F(LoginSupervisor, EmptyPasswordIsRefused) {
  ScriptedPrompts prompts;
  prompts.expect(kRecusa, ui::mrOk, ui::MsgKind::Error);
  ScriptedModalRunner runner;
  runner.once("F_Login_Confirmacao", [&](ui::Form& form) {
    auto& f = static_cast<TF_Login_Confirmacao&>(form);
    typeLogin(f, "VENDEDOR", "");
    uitest::click(f, "B_OK");
    // A refusal leaves this dialog open, so the script has to cancel it or showModal() would not
    // return.
    uitest::click(f, "B_Cancela");
  });
  TF_Login_Confirmacao dlg;
  EXPECT_EQ(dlg.showModal(), ui::mrCancel);
  EXPECT_FALSE(dlg.conectou);
}

TEST_F(LoginSupervisor, EscOrCancelReturnsNotConnected) {
  // Each pass builds a new dialog and types a correct login, so a false conectou can only mean
  // that leaving skipped the confirmation.
  for (bool esc : {true, false}) {
    ScriptedPrompts prompts;
    ScriptedModalRunner runner;
    runner.once("F_Login_Confirmacao", [&](ui::Form& form) {
      auto& f = static_cast<TF_Login_Confirmacao&>(form);
      typeLogin(f, "SUPERVISOR", pw("SUPERVISOR"));
      if (esc)
        QTest::keyClick(f.Senha, Qt::Key_Escape);
      else
        uitest::click(f, "B_Cancela");
    });
    TF_Login_Confirmacao dlg;
    EXPECT_EQ(dlg.showModal(), ui::mrCancel);
    EXPECT_FALSE(dlg.conectou);
    EXPECT_FALSE(dlg.permiteClienteDevRomaneio());
    EXPECT_TRUE(dlg.Senha->text().isEmpty()) << "closing forgets what was typed";
  }
}

// Each block has its own prompts, runner and dialog, which are destroyed before the next block
// starts. The user box is read-only here, so only the password is typed and typeLogin() is not
// used.
TEST_F(LoginSupervisor, ExpedicaoLoginConfirmsTheSessionUsersOwnPassword) {
  {
    ScriptedPrompts prompts;
    ScriptedModalRunner runner;
    runner.once("F_ExpedicaoLogin", [&](ui::Form& form) {
      auto& f = static_cast<TF_ExpedicaoLogin&>(form);
      EXPECT_EQ(f.Usuario->text(), "VENDEDOR");
      EXPECT_TRUE(f.Usuario->isReadOnly());
      EXPECT_TRUE(f.Senha->hasFocus());
      QTest::keyClicks(f.Senha, pw("VENDEDOR").toUpper());
      QTest::keyClick(f.Senha, Qt::Key_Return);  // leaving the filled box confirms
    });
    TF_ExpedicaoLogin dlg;
    dlg.showModal();
    EXPECT_TRUE(dlg.Conectou);
    EXPECT_EQ(dlg.Current_User, "VENDEDOR");
    EXPECT_GT(dlg.Codigo_User, 0);
    expectNoTraceOf(pw("VENDEDOR"), dlg, prompts);
  }
  {
    // Another user's password is not the session user's: refused, and the dialog is gone.
    ScriptedPrompts prompts;
    prompts.expect(kRecusa, ui::mrOk, ui::MsgKind::Error);
    ScriptedModalRunner runner;
    runner.once("F_ExpedicaoLogin", [&](ui::Form& form) {
      auto& f = static_cast<TF_ExpedicaoLogin&>(form);
      QTest::keyClicks(f.Senha, pw("SUPERVISOR"));
      uitest::click(f, "B_OK");
      // Unlike the supervisor dialog, this one closes after a single refusal, so no cancel is
      // needed.
      EXPECT_FALSE(f.isVisible());
    });
    TF_ExpedicaoLogin dlg;
    dlg.showModal();
    EXPECT_FALSE(dlg.Conectou);
    EXPECT_TRUE(dlg.Current_User.isEmpty());
    prompts.verify();
  }
  {
    ScriptedPrompts prompts;
    ScriptedModalRunner runner;
    runner.once("F_ExpedicaoLogin", [&](ui::Form& form) {
      auto& f = static_cast<TF_ExpedicaoLogin&>(form);
      QTest::keyClicks(f.Senha, pw("VENDEDOR"));
      QTest::keyClick(f.Senha, Qt::Key_Escape);  // Esc leaves without a check
    });
    TF_ExpedicaoLogin dlg;
    // The password typed before Esc is correct, so the result shows that Esc does not confirm on
    // its way out.
    EXPECT_EQ(dlg.showModal(), ui::mrCancel);
    EXPECT_FALSE(dlg.Conectou);
    EXPECT_TRUE(dlg.Senha->text().isEmpty());
  }
}

}  // namespace
