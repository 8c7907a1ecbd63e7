/*
 * Confirms the session user's password by opening a second database session with it. FormShow
 * fills in the user name and resets the answer, B_OKClick tries the login, and the outcome is left
 * in Conectou, Current_User and Codigo_User. Callers must read Conectou once the dialog ends: the
 * modal result is mrOk even when the password was refused.
 */
#include "lookup/U_ExpedicaoLogin.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <atomic>

#include "common/RotinasBanco.h"
#include "platform/db/Connection.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Prompts.h"

namespace varno::lookup {

TF_ExpedicaoLogin* F_ExpedicaoLogin = nullptr;

TF_ExpedicaoLogin::TF_ExpedicaoLogin(QWidget* parent) : ui::Form(parent) {
  setObjectName("F_ExpedicaoLogin");
  setWindowTitle("Login");
  auto* g = new QGridLayout(this);
  g->addWidget(new QLabel("Digite o nome do usuário e a senha", this), 0, 0, 1, 2);
  g->addWidget(new QLabel("&Usuário", this), 1, 0);
  Usuario = new QLineEdit(this);
  Usuario->setObjectName("Usuario");
  Usuario->setReadOnly(true);  // the confirmation is always the session user's
  g->addWidget(Usuario, 1, 1);
  g->addWidget(new QLabel("&Senha", this), 2, 0);
  Senha = new QLineEdit(this);
  Senha->setObjectName("Senha");
  Senha->setEchoMode(QLineEdit::Password);
  // setText does not emit textEdited, so this does not loop.
  connect(Senha, &QLineEdit::textEdited, Senha, [this](const QString& t) { Senha->setText(t.toLower()); });
  g->addWidget(Senha, 2, 1);
  B_OK = new QPushButton("&OK", this);
  B_OK->setObjectName("B_OK");
  B_Cancela = new QPushButton("&Cancela", this);
  B_Cancela->setObjectName("B_Cancela");
  g->addWidget(B_OK, 3, 0);
  g->addWidget(B_Cancela, 3, 1);
  onShow = [this] { FormShow(); };
  onEscape = [this] { B_CancelaClick(); };
  ui::connectGuarded(B_OK, &QPushButton::clicked, this, [this](bool) { B_OKClick(); });
  ui::connectGuarded(B_Cancela, &QPushButton::clicked, this, [this](bool) { B_CancelaClick(); });
}

TF_ExpedicaoLogin::~TF_ExpedicaoLogin() {
  runDestroy();
  // Cleared only when the global points to this instance, so destroying another one leaves it
  // alone.
  if (F_ExpedicaoLogin == this) F_ExpedicaoLogin = nullptr;
}

// Runs at each showing, so a confirmation from an earlier use of the same form does not carry
// over.
void TF_ExpedicaoLogin::FormShow() {
  Usuario->setText(QString::fromStdString(common::RetornaUsuario()));
  Senha->clear();
  Senha->setFocus();
  Conectou = false;
}

void TF_ExpedicaoLogin::B_OKClick() {
  setModalResult(ui::mrOk);
  std::string usuario = common::RetornaUsuario();
  std::string senha = Senha->text().toLower().toStdString();
  bool ok = false;
  try {
    // A separate session on the same server, as the session user with the typed password.
    static std::atomic<int> seq{0};
    // The counter gives each attempt its own connection name: "Database_Login#1", then
    // "Database_Login#2".
    db::Connection login("Database_Login#" + std::to_string(++seq));
    // The main connection's parameters are copied first and the user and password set after; in
    // the reverse order the copy would overwrite them.
    login.setParamLines(db::Connection::byName("Data_Base").paramLines());
    login.setParam("USER NAME", usuario);
    login.setParam("PASSWORD", senha);
    login.open();
    ok = login.connected();
    login.close();
  } catch (...) {
    // Whatever goes wrong while opening, a refused password or an unreachable server, counts as
    // not confirmed and shows the same message.
    ok = false;
  }
  // Overwrites the local copy and empties the field after success and failure alike.
  std::fill(senha.begin(), senha.end(), '\0');
  Senha->clear();
  if (ok) {
    Conectou = true;
    Current_User = QString::fromStdString(usuario);
    Codigo_User = common::RetornaCodigoUsuario();
  } else {
    Conectou = false;
    Current_User.clear();
    ui::prompts().error("Senha e usuário não combinam !");
  }
}

void TF_ExpedicaoLogin::B_CancelaClick() {
  Conectou = false;
  setModalResult(ui::mrCancel);
}

}  // namespace varno::lookup
