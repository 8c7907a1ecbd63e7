#pragma once
// The application-wide error dialog: every error that escapes a handler ends here.
#include <exception>

#include "platform/ui/Form.h"

namespace varno::host {

class TF_Erro : public ui::Form {
  Q_OBJECT
 public:
  explicit TF_Erro(QWidget* parent = nullptr);
  // Shows the error to the user.
  void Translate(std::exception_ptr error);
};

extern TF_Erro* F_Erro;

}  // namespace varno::host
