#pragma once
// Intermediate layer of the price-release list: the place shared behaviour of the
// screen's variants goes; it adds nothing of its own yet.
#include "forms/C_EntryGrid5.h"

namespace varno::approvals {

class TCF_LiberacaoPreco : public forms::TF_EntryGrid5 {
 public:
  using forms::TF_EntryGrid5::TF_EntryGrid5;
};

}  // namespace varno::approvals
