#pragma once
// Search dialog; created once when the library loads.
#include "platform/ui/Form.h"

namespace varno::forms {

class TF_PesquisaGlobal2 : public ui::Form {
  Q_OBJECT
 public:
  explicit TF_PesquisaGlobal2(QWidget* parent = nullptr);
};

extern TF_PesquisaGlobal2* F_PesquisaGlobal2;

}  // namespace varno::forms
