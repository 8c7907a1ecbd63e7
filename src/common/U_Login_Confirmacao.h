#pragma once
// Supervisor confirmation: a second person types a database user name and
// password; the dialog accepts only when the server accepts them on a separate
// session opened with the parameters of "Data_Base". permiteClienteDevRomaneio
// then tells whether that same user may put a customer with overdue debts or
// returned cheques on a manifest.
//
// The password lives only for the check: the box is emptied before the session
// is opened, the session is closed right after, and nothing of it is kept,
// logged or shown.
#include <QString>
#include <string>

#include "platform/ui/Form.h"

class QAction;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QToolBar;
class QToolButton;

namespace varno::common {

// Opens a session as usuario/senha with the parameter list of "Data_Base" ("SERVER
// NAME", "DATABASE NAME" and the rest copied, "USER NAME" and "PASSWORD" replaced),
// registered as connectionName while it lives, and closes it again. True when the
// server accepted the login. Every failure (wrong password, unknown or locked user,
// unreachable server, empty user or password) gives false.
bool ConfereLoginServidor(const QString& usuario, const QString& senha, const std::string& connectionName);

// PERMITE_CLIENTE_DEV_ROMANEIO of the employee row (VARNO_RH.FUNCIONARIO) of that
// login is 1; false without a row. A failing query propagates.
bool PermiteClienteDevRomaneio(const QString& usuario);

// Pieces both login dialogs are built from (the OK/Cancel dialog frame).
namespace loginparts {
// The white tool bar with "&OK" and "&Cancela" on top of the form.
struct Frame {
  QFrame* panel = nullptr;
  QToolBar* toolBar = nullptr;
  QToolButton* ok = nullptr;
  QToolButton* cancel = nullptr;
};
Frame addFrame(ui::Form* form);
// Letters typed into the box become upper (or lower) case.
void forceCase(QLineEdit* edit, bool upper);
// A masked password box: "*" per character, no copy, no undo of a cleared text.
void makePasswordBox(QLineEdit* edit);
// The body under the tool bar: the information icon, a heading over the user
// (upper case) and password (lower case, masked) boxes with their captions.
struct Body {
  QLabel* image = nullptr;
  QLabel* heading = nullptr;
  QLabel* userCaption = nullptr;
  QLabel* passwordCaption = nullptr;
  QLineEdit* user = nullptr;
  QLineEdit* password = nullptr;
};
struct BodyNames {
  const char* heading;
  const char* userCaption;
  const char* passwordCaption;
};
// The body is added to the form's outer layout, below addFrame's tool bar.
Body addBody(ui::Form* form, const BodyNames& names, const QString& userCaption,
             const QString& passwordCaption);
}  // namespace loginparts

class TF_Login_Confirmacao : public ui::Form {
  Q_OBJECT
 public:
  explicit TF_Login_Confirmacao(QWidget* parent = nullptr);
  ~TF_Login_Confirmacao() override;

  QFrame* Panel_ToolBar = nullptr;
  QToolBar* ToolBar1 = nullptr;
  QToolButton* B_OK = nullptr;
  QToolButton* B_Cancela = nullptr;
  QLabel* Image1 = nullptr;
  QLabel* Label1 = nullptr;  // "Digite o nome do usuário e a senha"
  QLabel* Label2 = nullptr;  // "Usuário"
  QLabel* Label3 = nullptr;  // "Senha"
  QLineEdit* Usuario = nullptr;  // upper case
  QLineEdit* Senha = nullptr;    // lower case, masked
  QMenu* PopupMenu1 = nullptr;
  QAction* Ok1 = nullptr;
  QAction* Cancel1 = nullptr;

  // The typed login was accepted by the server.
  bool conectou = false;
  // The user name that was accepted.
  QString current_user;
  // Kept for callers; the dialog does not fill it.
  int codigo_user = 0;

  // The accepted user's right to put a customer with overdue debts on a manifest;
  // false when no login was accepted.
  bool permiteClienteDevRomaneio() const;

  void FormActivate();
  void FormShow();
  void FormClose(CloseAction& action);
  void UsuarioExit();
  void B_OKClick();
  void B_CancelaClick();
  void BitBtn2Click();

 private:
  void keyDown(QWidget* target, QKeyEvent* event, bool& handled);
};

extern TF_Login_Confirmacao* F_Login_Confirmacao;

}  // namespace varno::common
