#pragma once
// Consultation dialog base: Localizar, Detalhes, Imprime and a hidden Gráfico on
// the dialog's tool bar, and the ascending title sort of its grids.
#include "forms/C_Form5.h"

namespace varno::ui {
class DataGrid;
}

namespace varno::forms {

class TF_Consult_Form5 : public TF_Single_Form5 {
  Q_OBJECT
 public:
  explicit TF_Consult_Form5(QWidget* parent = nullptr);

  QToolButton* B_Localiza = nullptr;
  QToolButton* b_detalhe = nullptr;
  QToolButton* b_imprime = nullptr;
  QToolButton* b_grafico = nullptr;  // hidden

  // Lets a pending exit handler of the focused edit run.
  void B_LocalizaClick();
  void CliqueTitulo(ui::DataGrid* grid, int Column);
  // Shows or hides a tool-bar button.
  void mostraBotao(QToolButton* botao, bool visivel);
};

}  // namespace varno::forms
