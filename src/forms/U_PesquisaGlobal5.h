#pragma once
// Search dialog behind the code fields of the order and price screens; created
// once when the library loads.
#include "forms/U_PesquisaGlobalBase.h"

namespace varno::forms {

class TF_PesquisaGlobal5 : public TF_PesquisaPalavraBase {
  Q_OBJECT
 public:
  explicit TF_PesquisaGlobal5(QWidget* parent = nullptr);

  QPushButton* B_Localiza;

  // Shows the rows of SQL and returns column ResultField (1-based, over the
  // columns of SQL) of the chosen row; null when the user cancels. DefaultField and
  // DefaultOperator (1-based) preselect the search column and operator; OrderField,
  // when not empty, is the initial sort column. A search that finds exactly one
  // row chooses it at once. Params: values of parameters that SQL names (bound,
  // never pasted into the text).
  db::Value Open(const QString& SQL, int ResultField, int DefaultField, int DefaultOperator, pgStyle Style,
                 const QString& OrderField, const db::ParamValues& Params = {});

  void B_LocalizaClick();
  void QueryAfterOpen();
  void FormShow();

 protected:
  void Pesquisa() override { B_LocalizaClick(); }
};

extern TF_PesquisaGlobal5* F_PesquisaGlobal5;

}  // namespace varno::forms
