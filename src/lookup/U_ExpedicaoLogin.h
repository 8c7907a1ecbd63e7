#pragma once
// Password confirmation of the session user before orders whose customers could not
// be checked are released: the password is checked by opening a second session on the
// same server as that user.
#include <QString>

#include "platform/ui/Form.h"

class QLineEdit;
class QPushButton;

namespace varno::lookup {

class TF_ExpedicaoLogin : public ui::Form {
  Q_OBJECT
 public:
  explicit TF_ExpedicaoLogin(QWidget* parent = nullptr);
  ~TF_ExpedicaoLogin() override;

  bool Conectou = false;
  QString Current_User;
  int64_t Codigo_User = 0;

  void FormShow();
  void B_OKClick();
  void B_CancelaClick();

  QLineEdit* Usuario;
  QLineEdit* Senha;
  QPushButton* B_OK;
  QPushButton* B_Cancela;
};

extern TF_ExpedicaoLogin* F_ExpedicaoLogin;

}  // namespace varno::lookup
