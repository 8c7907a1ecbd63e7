#pragma once
// Record-editor base of the manifest editors. A list screen hands its query to
// NovoRegistro / AlteraRegistro / ConsultaRegistro / ExcluiRegistro; the editor
// edits the query's current row (cached updates) and saves it in a transaction.
// Novo and Grava are virtual; Grava runs the focused edit's pending exit first.
#include "forms/C_DetailGridBase.h"

namespace varno::forms {

class TF_DetailGrid2 : public TF_DetailGridBase {
  Q_OBJECT
 public:
  explicit TF_DetailGrid2(QWidget* parent = nullptr);

  void NovoRegistro(db::Dataset& query);
  void AlteraRegistro(db::Dataset& query);
  void ConsultaRegistro(db::Dataset& query);
  // Asks "Deseja excluir registro?" and deletes the current row on Yes.
  void ExcluiRegistro(db::Dataset& query);

  virtual void Novo();
  virtual void Grava();

 protected:
  void callNovo() override { Novo(); }
  void callGrava() override { Grava(); }
};

}  // namespace varno::forms
