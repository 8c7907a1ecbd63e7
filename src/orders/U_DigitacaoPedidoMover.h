#pragma once
// Moves the list's current order (closed, not cancelled, on no manifest) to another
// company of the user's: the server cancels it in its company and creates it in the
// chosen one.
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QToolButton>

#include "forms/C_Form5.h"
#include "platform/db/Query.h"

namespace varno::orders {

class TF_DigitacaoPedidoMover : public forms::TF_Single_Form5 {
  Q_OBJECT
 public:
  explicit TF_DigitacaoPedidoMover(QWidget* parent = nullptr);
  ~TF_DigitacaoPedidoMover() override;

  db::Query Q_Empresa;  // target companies; parameter CODIGO_EMPRESA_ORIGEM
  QGroupBox* gbOrigem = nullptr;
  QLabel* txtEmpresa = nullptr;
  QLabel* txtPedido = nullptr;
  QLabel* txtAgente = nullptr;
  QLabel* txtCliente = nullptr;
  QLabel* txtCategoria = nullptr;
  QLabel* txtTotalPedido = nullptr;
  QComboBox* ComboEmpresa = nullptr;  // item data: CODIGO_EMPRESA
  QToolButton* B_Confirmar = nullptr;

  double empresaDestino() const;

  void FormShow();
  void B_ConfirmarClick();

 private:
  void exibeDadosPedidoOrigem();
};

extern TF_DigitacaoPedidoMover* F_DigitacaoPedidoMover;

}  // namespace varno::orders
