#pragma once
// The loading variant of the order-entry manifest form, for companies that keep a loading
// order (UTILIZA_ORDEM_CARREGAMENTO not 0).
#include "manifests/U_AdicionaPedidoRomaneio.h"

namespace varno::manifests {

class TF_AdicionaPedidoRomaneioCarregamento : public TF_AdicionaPedidoRomaneio {
  Q_OBJECT
 public:
  explicit TF_AdicionaPedidoRomaneioCarregamento(QWidget* parent = nullptr);
  ~TF_AdicionaPedidoRomaneioCarregamento() override;
};

extern TF_AdicionaPedidoRomaneioCarregamento* F_AdicionaPedidoRomaneioCarregamento;

}  // namespace varno::manifests
