#pragma once
// Intermediate layer of the price-release editor: the place shared behaviour of the
// screen's variants goes; it adds nothing of its own yet.
#include "forms/C_DetailGrid5.h"

namespace varno::approvals {

class TCF_LiberacaoPrecoDetalhe : public forms::TF_DetailGrid5 {
 public:
  using forms::TF_DetailGrid5::TF_DetailGrid5;
};

}  // namespace varno::approvals
