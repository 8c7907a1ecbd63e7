#pragma once
// Choosing an existing manifest to add orders to: typed or picked from the recent manifests
// of the user's sales regions (or teams).
#include <QString>

#include "forms/C_Form5.h"

class QPushButton;

namespace varno::ui {
class TNumEdit;
}

namespace varno::manifests {

class TF_AdicionaPedidoRomaneio;

class TF_DigitacaoPedidoSelecionaRomaneio : public forms::TF_Single_Form5 {
  Q_OBJECT
 public:
  explicit TF_DigitacaoPedidoSelecionaRomaneio(QWidget* parent = nullptr);

  QString vFiltroDigitacaoPedido = QStringLiteral("R");
  int cancela = 1;
  // The form that receives the chosen manifest (the order-entry manifest form that opened it).
  TF_AdicionaPedidoRomaneio* destino = nullptr;

  ui::TNumEdit* NumEdit1 = nullptr;
  QPushButton* B_Pesquisa = nullptr;
  QPushButton* B_Cancel = nullptr;

  void B_PesquisaClick();
  void B_OkClick();
  void B_CancelClick();

  // The manifests the picker offers; with numero, only that one.
  static std::string SqlRomaneios(const QString& filtro, bool numero);
};

extern TF_DigitacaoPedidoSelecionaRomaneio* F_DigitacaoPedidoSelecionaRomaneio;

}  // namespace varno::manifests
