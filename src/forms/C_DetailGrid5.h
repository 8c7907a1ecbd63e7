#pragma once
// Record-editor base of the order editor and the editors of items, reservations,
// exports, credit requests and price releases. As TF_DetailGrid2, with these
// differences: Novo and Grava are not virtual and Grava leaves the pending exit
// handler to its callers (the Grava and Novo buttons and closing run it);
// ExcluiRegistro may skip its question; the questions come in the user's language.
#include "forms/C_DetailGridBase.h"

namespace varno::ui {
class DataGrid;
}

namespace varno::forms {

class TF_DetailGrid5 : public TF_DetailGridBase {
  Q_OBJECT
 public:
  explicit TF_DetailGrid5(QWidget* parent = nullptr);

  void NovoRegistro(db::Dataset& query);
  void AlteraRegistro(db::Dataset& query);
  void ConsultaRegistro(db::Dataset& query);
  // pergunta: ask "Deseja excluir registro?" first; otherwise retorno is the
  // answer (ui::mrYes deletes, anything else does nothing).
  void ExcluiRegistro(db::Dataset& query, bool pergunta, int retorno);

  void Novo();
  void Grava();

  // Ascending sort of a grid of the editor by the clicked column's field.
  void CliqueTitulo(ui::DataGrid& grid, int column);

 protected:
  void callNovo() override { TF_DetailGrid5::Novo(); }
  void callGrava() override { TF_DetailGrid5::Grava(); }
};

}  // namespace varno::forms
