#include "manifests/U_Romaneio.h"

namespace varno::manifests {

TF_Romaneio* F_Romaneio = nullptr;

TF_Romaneio::TF_Romaneio(QWidget* parent) : ui::Form(parent) {
  setObjectName("F_Romaneio");
  setWindowTitle(QStringLiteral("Romaneios"));
  setWindowState(Qt::WindowMaximized);
}

}  // namespace varno::manifests
