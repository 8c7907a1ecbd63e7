#include "forms/U_PesquisaGlobal5.h"

namespace varno::forms {

TF_PesquisaGlobal5* F_PesquisaGlobal5 = nullptr;

TF_PesquisaGlobal5::TF_PesquisaGlobal5(QWidget* parent) : ui::Form(parent) {
  setObjectName("F_PesquisaGlobal5");
  setWindowTitle(QStringLiteral("Pesquisa "));
}

}  // namespace varno::forms
