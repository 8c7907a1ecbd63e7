#include "common/U_ExpedicaoLogin.h"

#include <QApplication>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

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

  auto* body = new QHBoxLayout;
  body->setContentsMargins(8, 8, 8, 8);
  Image1 = new QLabel(this);
  Image1->setObjectName(QStringLiteral("Image1"));
  Image1->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32));
  Image1->setAlignment(Qt::AlignTop);
  body->addWidget(Image1);
  auto* grid = new QGridLayout;
  Label3 = new QLabel(QStringLiteral("Digite o nome do usuário e a senha"), this);
  Label3->setObjectName(QStringLiteral("Label3"));
  Label1 = new QLabel(QStringLiteral("&Usuário"), this);
  Label1->setObjectName(QStringLiteral("Label1"));
  Label2 = new QLabel(QStringLiteral("&Senha"), this);
  Label2->setObjectName(QStringLiteral("Label2"));
  Usuario = new QLineEdit(this);
  Usuario->setObjectName(QStringLiteral("Usuario"));
  // The password is checked for the session user, whatever the box says: it only shows who.
  Usuario->setReadOnly(true);
  loginparts::forceCase(Usuario, true);
  Senha = new QLineEdit(this);
  Senha->setObjectName(QStringLiteral("Senha"));
  loginparts::forceCase(Senha, false);
  loginparts::makePasswordBox(Senha);
  Label1->setBuddy(Usuario);
  Label2->setBuddy(Senha);
  grid->addWidget(Label3, 0, 0, 1, 2);
  grid->addWidget(Label1, 1, 0);
  grid->addWidget(Usuario, 1, 1);
  grid->addWidget(Label2, 2, 0);
  grid->addWidget(Senha, 2, 1);
  body->addLayout(grid, 1);
  static_cast<QVBoxLayout*>(layout())->addLayout(body, 1);
  setTabOrder(Usuario, Senha);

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
  if (F_ExpedicaoLogin == this) F_ExpedicaoLogin = nullptr;
}

void TF_ExpedicaoLogin::FormShow() {
  Usuario->setText(QString::fromStdString(RetornaUsuario()));
  Senha->setFocus(Qt::OtherFocusReason);
  Conectou = false;
}

void TF_ExpedicaoLogin::UsuarioExit() {
  const QString up = Usuario->text().toUpper();
  if (up != Usuario->text()) Usuario->setText(up);
}

bool TF_ExpedicaoLogin::eventFilter(QObject* watched, QEvent* event) {
  if (watched == Senha && event->type() == QEvent::FocusOut) {
    const auto reason = static_cast<QFocusEvent*>(event)->reason();
    // Only a move to another control of this dialog is leaving the box; a prompt,
    // another window or the dialog closing is not.
    QWidget* now = QApplication::focusWidget();
    if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason && !ui::promptShowing() &&
        isVisible() && now && now != Senha && isAncestorOf(now))
      ui::guard([this] { SenhaExit(); });
  }
  return ui::Form::eventFilter(watched, event);
}

void TF_ExpedicaoLogin::SenhaExit() {
  if (!Senha->text().isEmpty()) B_OKClick();
}

void TF_ExpedicaoLogin::B_OKClick() {
  QString senha = Senha->text().toLower();
  Senha->setText(QString());  // the box never keeps it past the check
  close();                    // the dialog goes first, the check follows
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
