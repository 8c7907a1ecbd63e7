#pragma once
// What the colours of the manifest list mean.
#include "forms/C_Form5.h"

namespace varno::manifests {

class TF_Romaneio_Legenda : public forms::TF_Single_Form5 {
  Q_OBJECT
 public:
  explicit TF_Romaneio_Legenda(QWidget* parent = nullptr);
};

}  // namespace varno::manifests
