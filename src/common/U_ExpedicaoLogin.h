#pragma once
// The older login confirmation: the person at the keyboard confirms the session
// user's own password before a release goes ahead. OK (or leaving the password box
// with a text) closes the dialog and checks the password against the server on a
// separate session as the session user; Conectou tells the outcome.
#include <QString>

#include "platform/ui/Form.h"

class QFrame;
class QLabel;
class QLineEdit;
class QToolBar;
class QToolButton;

namespace varno::common {

class TF_ExpedicaoLogin : public ui::Form {
  Q_OBJECT
 public:
  explicit TF_ExpedicaoLogin(QWidget* parent = nullptr);
  ~TF_ExpedicaoLogin() override;

  QFrame* Panel_ToolBar = nullptr;
  QToolBar* ToolBar1 = nullptr;
  QToolButton* B_OK = nullptr;
  QToolButton* B_Cancela = nullptr;
  QLabel* Image1 = nullptr;
  QLabel* Label1 = nullptr;  // "&Usuário"
  QLabel* Label2 = nullptr;  // "&Senha"
  QLabel* Label3 = nullptr;  // "Digite o nome do usuário e a senha"
  QLineEdit* Usuario = nullptr;  // the session user, shown only
  QLineEdit* Senha = nullptr;    // lower case, masked

  bool Conectou = false;
  QString Current_User;
  int64_t Codigo_User = 0;

  void FormShow();
  void UsuarioExit();
  void SenhaExit();
  void B_OKClick();
  void B_CancelaClick();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};

extern TF_ExpedicaoLogin* F_ExpedicaoLogin;

}  // namespace varno::common
