/*
 * Confirms the session user's password in a small dialog that closes before the check runs.
 * Showing it fills in the user and resets Conectou; the OK button, or moving the focus off a
 * filled password box, then leads to the same handler. That handler takes the password out of the
 * box, closes the form and asks ConfereLoginServidor for the verdict. Callers read the outcome
 * from Conectou, and the user name and code are set only on success.
 */
#include "common/U_ExpedicaoLogin.h"

#include <QApplication>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

#include "common/RotinasBanco.h"
#include "common/U_Login_Confirmacao.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Prompts.h"

namespace varno::common {

TF_ExpedicaoLogin* F_ExpedicaoLogin = nullptr;

TF_ExpedicaoLogin::TF_ExpedicaoLogin(QWidget* parent) : ui::Form(parent) {
  setObjectName(QStringLiteral("F_ExpedicaoLogin"));
  setWindowTitle(QStringLiteral("Login"));
  const loginparts::Frame frame = loginparts::addFrame(this);
  Panel_ToolBar = frame.panel;
  ToolBar1 = frame.toolBar;
  B_OK = frame.ok;
  B_Cancela = frame.cancel;

  // The names go to the heading, the user caption and the password caption, in that order.
  // addFrame must have run before, because addBody extends the layout it creates.
  const loginparts::Body b = loginparts::addBody(this, {"Label3", "Label1", "Label2"},
                                                 QStringLiteral("&Usuário"), QStringLiteral("&Senha"));
  Image1 = b.image;
  Label3 = b.heading;
  Label1 = b.userCaption;
  Label2 = b.passwordCaption;
  Usuario = b.user;
  Senha = b.password;
  // The password is checked for the session user, whatever the box says: it only shows who.
  Usuario->setReadOnly(true);
  // The "&" in a caption works as a keyboard shortcut only once the label has a buddy to focus.
  Label1->setBuddy(Usuario);
  Label2->setBuddy(Senha);

  ui::connectGuarded(B_OK, &QToolButton::clicked, this, [this](auto&&...) { B_OKClick(); });
  ui::connectGuarded(B_Cancela, &QToolButton::clicked, this, [this](auto&&...) { B_CancelaClick(); });
  ui::connectGuarded(Usuario, &QLineEdit::editingFinished, this, [this] { UsuarioExit(); });
  Senha->installEventFilter(this);

  setKeyPreview(true);
  setEnterKey(EnterKey::NextControlExceptMemo);  // Enter leaves the password box, which confirms
  onShow = [this] { FormShow(); };
  onEscape = [this] { B_CancelaClick(); };
}

TF_ExpedicaoLogin::~TF_ExpedicaoLogin() {
  // Another instance may have taken over the global, so it is cleared only when it still points
  // here.
  if (F_ExpedicaoLogin == this) F_ExpedicaoLogin = nullptr;
}

void TF_ExpedicaoLogin::FormShow() {
  Usuario->setText(QString::fromStdString(RetornaUsuario()));
  Senha->setFocus(Qt::OtherFocusReason);
  // Cancelling does not touch the flag, so it has to be false from the start of each showing.
  Conectou = false;
}

void TF_ExpedicaoLogin::UsuarioExit() {
  // Text set from code raises no textEdited and so escapes forceCase; it is brought to upper case
  // here.
  const QString up = Usuario->text().toUpper();
  if (up != Usuario->text()) Usuario->setText(up);
}

bool TF_ExpedicaoLogin::eventFilter(QObject* watched, QEvent* event) {
  if (watched == Senha && event->type() == QEvent::FocusOut) {
    const auto reason = static_cast<QFocusEvent*>(event)->reason();
    // Only a move to another control of this dialog is leaving the box; a prompt,
    // another window or the dialog closing is not.
    QWidget* now = QApplication::focusWidget();
    // Qt has already moved the focus when FocusOut arrives, so `now` is the new holder. The tool
    // bar buttons take no focus, so clicking them does not pass through here.
    if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason && !ui::promptShowing() &&
        isVisible() && now && now != Senha && isAncestorOf(now))
      ui::guard([this] { SenhaExit(); });
  }
  return ui::Form::eventFilter(watched, event);
}

void TF_ExpedicaoLogin::SenhaExit() {
  // B_OKClick empties the box first, so a further exit finds nothing to check.
  if (!Senha->text().isEmpty()) B_OKClick();
}

void TF_ExpedicaoLogin::B_OKClick() {
  QString senha = Senha->text().toLower();
  Senha->setText(QString());  // the box never keeps it past the check
  close();                    // the dialog goes first, the check follows
  // The name is read again from the session, not from the box.
  const std::string usuario = RetornaUsuario();
  const bool ok = ConfereLoginServidor(QString::fromStdString(usuario), senha, "Database_Login");
  senha.fill(QLatin1Char(' '));
  senha.clear();
  if (ok) {
    Conectou = true;
    Current_User = QString::fromStdString(usuario);
    Codigo_User = RetornaCodigoUsuario();
    return;
  }
  Conectou = false;
  ui::prompts().error(QStringLiteral("Senha e usuário não combinam !"));
  Current_User.clear();
}

void TF_ExpedicaoLogin::B_CancelaClick() {
  Senha->setText(QString());
  close();
}

}  // namespace varno::common
