/*
 * Checks a user name and password by opening a second database session with them, and provides the
 * supervisor dialog and the widget pieces that login dialogs share. The dialog passes what was
 * typed to ConfereLoginServidor, which borrows the parameters of the shared connection, replaces
 * the credentials and reports whether the session opened. An accepted name is kept in current_user
 * together with conectou, and the permission query later runs for that name. The building helpers
 * have an order: addFrame creates the outer layout that addBody then extends.
 */
#include "common/U_Login_Confirmacao.h"

#include <libpq-fe.h>

#include <QAction>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "common/RotinasBanco.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Prompts.h"

namespace varno::common {

TF_Login_Confirmacao* F_Login_Confirmacao = nullptr;

namespace {

const char* const kSenhaNaoCombina = "Senha e usuário não combinam !";

// "host:port" the way "SERVER NAME" takes it (an IPv6 address in brackets).
std::string serverNameOf(PGconn* h) {
  std::string host = PQhost(h) ? PQhost(h) : "";
  const std::string port = PQport(h) ? PQport(h) : "";
  // A host containing a colon is an IPv6 address unless it starts with '/', which marks a socket
  // directory. "::1" with port 5432 gives "[::1]:5432", so the port stays distinguishable.
  if (host.find(':') != std::string::npos && host[0] != '/') host = "[" + host + "]";
  return port.empty() ? host : host + ":" + port;
}

// Spaces and tabs count as blank, and so does an empty string.
bool blank(const std::string& s) { return s.find_first_not_of(" \t") == std::string::npos; }

}  // namespace

bool ConfereLoginServidor(const QString& usuario, const QString& senha, const std::string& connectionName) {
  // Without a name or a password libpq would fall back to the system user or a
  // password file: never a confirmation.
  if (usuario.trimmed().isEmpty() || senha.isEmpty()) return false;
  // An exception at any step, from finding the shared connection to opening the new one, counts as
  // a refused login.
  try {
    db::Connection& shared = db::Connection::byName("Data_Base");
    db::Connection login(connectionName);
    // Closes the session and drops its parameters, the password among them, on return and on
    // exception alike. Declared after `login`, it is destroyed first, while the connection still
    // exists.
    struct Forget {
      db::Connection& c;
      ~Forget() {
        c.close();
        c.setParamLines({});
      }
    } forget{login};
    // The copy must come before the credentials are set, or the shared session's own user and
    // password would replace them.
    login.setParamLines(shared.paramLines());
    // Always the shared session's server and database, also when the host's list
    // leaves them to the defaults.
    if (shared.connected()) {
      PGconn* h = shared.handle();
      if (blank(login.param("SERVER NAME"))) login.setParam("SERVER NAME", serverNameOf(h));
      // The server name may carry the database itself; DATABASE NAME is filled in from the live
      // session only when neither place gives one.
      if (db::parseServerName(login.param("SERVER NAME")).database.empty() && !login.hasParam("DATABASE NAME") &&
          PQdb(h))
        login.setParam("DATABASE NAME", PQdb(h));
    }
    login.setParam("USER NAME", usuario.toStdString());
    login.setParam("PASSWORD", senha.toStdString());
    login.open();
    // The result is taken before `forget` closes the session.
    return login.connected();
  } catch (...) {
    return false;
  }
}

bool PermiteClienteDevRomaneio(const QString& usuario) {
  return db::withQuery([&](db::Query& q) {
    q.sql().add("SELECT PERMITE_CLIENTE_DEV_ROMANEIO");
    q.sql().add("  FROM VARNO_RH.FUNCIONARIO");
    q.sql().add(" WHERE USERNAME = :USUARIO");
    q.paramByName("USUARIO").setAsString(usuario.toStdString());
    q.open();
    // The order matters: the field is looked at only once a row exists, and a null counts as no
    // permission.
    return !q.isEmpty() && !q.fieldByName("PERMITE_CLIENTE_DEV_ROMANEIO").isNull() &&
           q.fieldByName("PERMITE_CLIENTE_DEV_ROMANEIO").asFloat() == 1;
  });
}

// ---------------------------------------------------------------- dialog parts

namespace loginparts {

namespace {
void whiteBackground(QWidget* w) {
  // A child widget does not paint its own Window colour unless it is told to fill its background.
  w->setAutoFillBackground(true);
  QPalette p = w->palette();
  p.setColor(QPalette::Window, Qt::white);
  w->setPalette(p);
}

QToolButton* speedButton(QToolBar* bar, const char* name, const QString& caption) {
  auto* b = new QToolButton(bar);
  b->setObjectName(QString::fromLatin1(name));
  b->setText(caption);
  b->setAutoRaise(true);
  b->setFocusPolicy(Qt::NoFocus);  // a speed button never takes the focus from the boxes
  b->setToolButtonStyle(Qt::ToolButtonTextOnly);
  b->setMinimumSize(67, 25);
  QFont f = b->font();
  f.setBold(true);
  b->setFont(f);
  QPalette pal = b->palette();
  // Navy only while enabled: a disabled button keeps the style's grey, so it looks disabled.
  pal.setColor(QPalette::Active, QPalette::ButtonText, QColor(0, 0, 128));
  pal.setColor(QPalette::Inactive, QPalette::ButtonText, QColor(0, 0, 128));
  b->setPalette(pal);
  bar->addWidget(b);
  return b;
}
}  // namespace

Frame addFrame(ui::Form* form) {
  Frame f;
  // Built with the form as parent, this becomes form->layout(), which addBody relies on.
  auto* outer = new QVBoxLayout(form);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);
  f.panel = new QFrame(form);
  f.panel->setObjectName(QStringLiteral("Panel_ToolBar"));
  // The 37 pixels are shared by the 5 pixel strip, the 3 pixel line and the tool bar, which gets
  // the remaining 29 through its stretch factor; the buttons need at least 25.
  f.panel->setFixedHeight(37);
  whiteBackground(f.panel);
  auto* v = new QVBoxLayout(f.panel);
  v->setContentsMargins(0, 0, 0, 0);
  v->setSpacing(0);
  auto* top = new QFrame(f.panel);
  top->setObjectName(QStringLiteral("Panel_TopToolBar"));
  top->setFixedHeight(5);
  whiteBackground(top);
  f.toolBar = new QToolBar(f.panel);
  f.toolBar->setObjectName(QStringLiteral("ToolBar1"));
  f.toolBar->setMovable(false);
  f.toolBar->setFloatable(false);
  whiteBackground(f.toolBar);
  auto* bevel = new QFrame(f.panel);
  bevel->setObjectName(QStringLiteral("Bevel_Panel"));
  bevel->setFrameShape(QFrame::HLine);
  bevel->setFrameShadow(QFrame::Sunken);
  bevel->setFixedHeight(3);
  v->addWidget(top);
  v->addWidget(f.toolBar, 1);
  v->addWidget(bevel);
  outer->addWidget(f.panel);
  f.ok = speedButton(f.toolBar, "B_OK", QStringLiteral("&OK"));
  f.cancel = speedButton(f.toolBar, "B_Cancela", QStringLiteral("&Cancela"));
  form->resize(356, 148);
  return f;
}

void forceCase(QLineEdit* edit, bool upper) {
  // textEdited fires for user edits only, so the setText inside does not call this again. With
  // `edit` as the context object, the connection ends together with the box.
  QObject::connect(edit, &QLineEdit::textEdited, edit, [edit, upper](const QString& t) {
    const QString c = upper ? t.toUpper() : t.toLower();
    if (c == t) return;
    // setText moves the cursor to the end, which would disturb typing in the middle of the text,
    // so the position is put back.
    const int pos = edit->cursorPosition();
    edit->setText(c);
    edit->setCursorPosition(pos);
  });
}

void makePasswordBox(QLineEdit* edit) {
  edit->setEchoMode(QLineEdit::Password);
  edit->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));
  // With this policy the box shows no menu of its own and leaves the request to its parent, so a
  // form with a pop-up menu can still show it there.
  edit->setContextMenuPolicy(Qt::NoContextMenu);
}

Body addBody(ui::Form* form, const BodyNames& names, const QString& userCaption,
             const QString& passwordCaption) {
  Body b;
  // Created without a parent, because it joins the form's layout at the end of this function; the
  // widgets belong to the form from the start.
  auto* body = new QHBoxLayout;
  body->setContentsMargins(8, 8, 8, 8);
  b.image = new QLabel(form);
  b.image->setObjectName(QStringLiteral("Image1"));
  b.image->setPixmap(form->style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32));
  b.image->setAlignment(Qt::AlignTop);
  body->addWidget(b.image);
  auto* grid = new QGridLayout;
  b.heading = new QLabel(QStringLiteral("Digite o nome do usuário e a senha"), form);
  b.heading->setObjectName(QString::fromLatin1(names.heading));
  b.userCaption = new QLabel(userCaption, form);
  b.userCaption->setObjectName(QString::fromLatin1(names.userCaption));
  b.passwordCaption = new QLabel(passwordCaption, form);
  b.passwordCaption->setObjectName(QString::fromLatin1(names.passwordCaption));
  b.user = new QLineEdit(form);
  b.user->setObjectName(QStringLiteral("Usuario"));
  forceCase(b.user, true);
  b.password = new QLineEdit(form);
  b.password->setObjectName(QStringLiteral("Senha"));
  forceCase(b.password, false);
  makePasswordBox(b.password);
  grid->setHorizontalSpacing(8);
  grid->addWidget(b.heading, 0, 0, 1, 2);
  grid->addWidget(b.userCaption, 1, 0);
  grid->addWidget(b.user, 1, 1);
  grid->addWidget(b.passwordCaption, 2, 0);
  grid->addWidget(b.password, 2, 1);
  body->addLayout(grid, 1);
  // Requires a preceding addFrame on the same form: the cast assumes its QVBoxLayout. The stretch
  // gives the body the height left under the tool bar.
  static_cast<QVBoxLayout*>(form->layout())->addLayout(body, 1);
  QWidget::setTabOrder(b.user, b.password);
  return b;
}

}  // namespace loginparts

// ---------------------------------------------------------------- TF_Login_Confirmacao

TF_Login_Confirmacao::TF_Login_Confirmacao(QWidget* parent) : ui::Form(parent) {
  setObjectName(QStringLiteral("F_Login_Confirmacao"));
  setWindowTitle(QStringLiteral("Login"));
  const loginparts::Frame frame = loginparts::addFrame(this);
  Panel_ToolBar = frame.panel;
  ToolBar1 = frame.toolBar;
  B_OK = frame.ok;
  B_Cancela = frame.cancel;

  // The first name goes to the heading here, so Label1 is the heading and Label2 and Label3 are
  // the captions.
  const loginparts::Body b = loginparts::addBody(this, {"Label1", "Label2", "Label3"},
                                                 QStringLiteral("Usuário"), QStringLiteral("Senha"));
  Image1 = b.image;
  Label1 = b.heading;
  Label2 = b.userCaption;
  Label3 = b.passwordCaption;
  Usuario = b.user;
  Senha = b.password;

  // The pop-up menu shows the keys; the keys themselves are handled below, so that
  // Enter confirms only from the password box.
  PopupMenu1 = new QMenu(this);
  PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
  Ok1 = PopupMenu1->addAction(QStringLiteral("Ok"));
  Ok1->setObjectName(QStringLiteral("Ok1"));
  Ok1->setShortcut(QKeySequence(Qt::Key_Return));
  Ok1->setShortcutContext(Qt::WidgetShortcut);
  Cancel1 = PopupMenu1->addAction(QStringLiteral("Cancel"));
  Cancel1->setObjectName(QStringLiteral("Cancel1"));
  Cancel1->setShortcut(QKeySequence(Qt::Key_Escape));
  Cancel1->setShortcutContext(Qt::WidgetShortcut);
  setContextMenuPolicy(Qt::CustomContextMenu);
  // The signal gives a position relative to the form, while a menu opens at screen coordinates.
  connect(this, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { PopupMenu1->popup(mapToGlobal(at)); });

  ui::connectGuarded(B_OK, &QToolButton::clicked, this, [this](auto&&...) { B_OKClick(); });
  ui::connectGuarded(B_Cancela, &QToolButton::clicked, this, [this](auto&&...) { B_CancelaClick(); });
  ui::connectGuarded(Ok1, &QAction::triggered, this, [this](auto&&...) { B_OKClick(); });
  ui::connectGuarded(Cancel1, &QAction::triggered, this, [this](auto&&...) { BitBtn2Click(); });
  ui::connectGuarded(Usuario, &QLineEdit::editingFinished, this, [this] { UsuarioExit(); });

  setKeyPreview(true);
  // Confirming with Enter is left to keyDown, which looks at the box that has the focus.
  setEnterKey(EnterKey::Normal);  // Enter does not move between the boxes
  onActivate = [this] { FormActivate(); };
  onShow = [this] { FormShow(); };
  onClose = [this](CloseAction& a) { FormClose(a); };
  onEscape = [this] { BitBtn2Click(); };
  onKeyDown = [this](QWidget* target, QKeyEvent* e, bool& handled) { keyDown(target, e, handled); };
}

TF_Login_Confirmacao::~TF_Login_Confirmacao() {
  // Leaves the global alone when it already points to another instance.
  if (F_Login_Confirmacao == this) F_Login_Confirmacao = nullptr;
}

// Offers the session user's name as the starting value of the box.
void TF_Login_Confirmacao::FormActivate() { Usuario->setText(QString::fromStdString(RetornaUsuario())); }

void TF_Login_Confirmacao::FormShow() {
  // Query1: makes sure the shared connection is open before anything is typed.
  db::Connection& shared = db::Connection::byName("Data_Base");
  // ConfereLoginServidor can fill in a missing server or database only from a connected shared
  // session.
  if (!shared.connected()) shared.open();
  // The row is not used; running the query exercises the shared connection, and an exception would
  // leave through this handler.
  db::withQuery([](db::Query& q) {
    q.sql().add("SELECT /*PRG #4760*/ * FROM DUAL");
    q.open();
  });
}

// B_CancelaClick does not empty the box itself; closing the form does.
void TF_Login_Confirmacao::FormClose(CloseAction&) { Senha->setText(QString()); }

void TF_Login_Confirmacao::UsuarioExit() {
  // Compares before writing, so text already in upper case is not set again.
  const QString up = Usuario->text().toUpper();
  if (up != Usuario->text()) Usuario->setText(up);
}

void TF_Login_Confirmacao::keyDown(QWidget* target, QKeyEvent* e, bool& handled) {
  const bool enter = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
  // Enter on the numeric keypad carries the keypad modifier, so that one is ignored. With Shift,
  // Ctrl or Alt held the key does not confirm.
  if (enter && target == Senha && (e->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
    handled = true;
    B_OKClick();
  }
}

void TF_Login_Confirmacao::B_OKClick() {
  // Enter can confirm before the user box has raised editingFinished, so the name is normalised
  // here before it is read.
  UsuarioExit();
  const QString usuario = Usuario->text();
  QString senha = Senha->text().toLower();
  Senha->setText(QString());  // the box never keeps it past the check
  const bool ok = ConfereLoginServidor(usuario, senha, "Database_Senha");
  senha.fill(QLatin1Char(' '));
  senha.clear();
  if (ok) {
    // Stores the name read before the check, exactly as the server accepted it.
    current_user = usuario;
    conectou = true;
    setModalResult(ui::mrOk);
    return;
  }
  conectou = false;
  current_user.clear();
  ui::prompts().error(QString::fromUtf8(kSenhaNaoCombina));
  // A refusal leaves the dialog open with an empty password box, ready for another try.
  Senha->setFocus(Qt::OtherFocusReason);
}

void TF_Login_Confirmacao::B_CancelaClick() {
  // Also withdraws an earlier acceptance, after which permiteClienteDevRomaneio gives false.
  conectou = false;
  close();
}

// Escape and the menu's Cancel arrive here and take the same path as the tool bar button.
void TF_Login_Confirmacao::BitBtn2Click() { B_CancelaClick(); }

bool TF_Login_Confirmacao::permiteClienteDevRomaneio() const {
  // The right of the login the server accepted, never of a name typed afterwards.
  if (!conectou) return false;
  return PermiteClienteDevRomaneio(current_user);
}

}  // namespace varno::common
