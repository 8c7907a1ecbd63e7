#pragma once
// Search dialog; created once when the library loads.
#include "platform/ui/Form.h"

namespace varno::forms {

class TF_PesquisaGlobal : public ui::Form {
  Q_OBJECT
 public:
  explicit TF_PesquisaGlobal(QWidget* parent = nullptr);
};

extern TF_PesquisaGlobal* F_PesquisaGlobal;

}  // namespace varno::forms
