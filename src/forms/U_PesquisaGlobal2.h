#pragma once
// Search dialog; created once when the library loads.
#include "forms/U_PesquisaGlobalBase.h"

namespace varno::forms {

class TF_PesquisaGlobal2 : public TF_PesquisaPalavraBase {
  Q_OBJECT
 public:
  explicit TF_PesquisaGlobal2(QWidget* parent = nullptr);

  QPushButton* B_Pesquisa;

  // As TF_PesquisaGlobal5::Open without a sort column; a search never chooses a
  // row by itself.
  db::Value Open(const QString& SQL, int ResultField, int DefaultField, int DefaultOperator, pgStyle Style,
                 const db::ParamValues& Params = {});

  void B_PesquisaClick();
  void FormShow();

 protected:
  void Pesquisa() override { B_PesquisaClick(); }
};

extern TF_PesquisaGlobal2* F_PesquisaGlobal2;

}  // namespace varno::forms
