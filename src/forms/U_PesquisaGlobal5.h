#pragma once
// Search dialog; created once when the library loads.
#include "platform/ui/Form.h"

namespace varno::forms {

class TF_PesquisaGlobal5 : public ui::Form {
  Q_OBJECT
 public:
  explicit TF_PesquisaGlobal5(QWidget* parent = nullptr);
};

extern TF_PesquisaGlobal5* F_PesquisaGlobal5;

}  // namespace varno::forms
