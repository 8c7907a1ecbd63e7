/*
 * Turns the base form into its loading variant by setting the carregamento flag before
 * configuraVariante runs, and clears the global pointer on destruction when it still points to the
 * form being destroyed.
 */
#include "manifests/U_AdicionaPedidoRomaneioCarregamento.h"

namespace varno::manifests {

TF_AdicionaPedidoRomaneioCarregamento* F_AdicionaPedidoRomaneioCarregamento = nullptr;

TF_AdicionaPedidoRomaneioCarregamento::TF_AdicionaPedidoRomaneioCarregamento(QWidget* parent)
    : TF_AdicionaPedidoRomaneio(parent) {
  setObjectName(QStringLiteral("F_AdicionaPedidoRomaneioCarregamento"));
  setWindowTitle(QStringLiteral("-"));
  carregamento = true;
  configuraVariante();
}

TF_AdicionaPedidoRomaneioCarregamento::~TF_AdicionaPedidoRomaneioCarregamento() {
  if (F_AdicionaPedidoRomaneioCarregamento == this) F_AdicionaPedidoRomaneioCarregamento = nullptr;
}

}  // namespace varno::manifests
