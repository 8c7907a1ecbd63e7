#pragma once
// Search dialog; created once when the library loads.
#include "platform/ui/Form.h"

namespace varno::forms {

class TF_PesquisaGlobal5Report : public ui::Form {
  Q_OBJECT
 public:
  explicit TF_PesquisaGlobal5Report(QWidget* parent = nullptr);
};

extern TF_PesquisaGlobal5Report* F_PesquisaGlobal5Report;

}  // namespace varno::forms
