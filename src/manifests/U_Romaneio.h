#pragma once
// The manifest list: the first screen of the manifest workflow and the holder of the
// current manifest for its sub-screens.
#include "platform/ui/Form.h"

namespace varno::manifests {

class TF_Romaneio : public ui::Form {
  Q_OBJECT
 public:
  explicit TF_Romaneio(QWidget* parent = nullptr);
};

extern TF_Romaneio* F_Romaneio;

}  // namespace varno::manifests
