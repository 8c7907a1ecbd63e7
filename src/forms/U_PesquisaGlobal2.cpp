#include "forms/U_PesquisaGlobal2.h"

namespace varno::forms {

TF_PesquisaGlobal2* F_PesquisaGlobal2 = nullptr;

TF_PesquisaGlobal2::TF_PesquisaGlobal2(QWidget* parent) : ui::Form(parent) {
  setObjectName("F_PesquisaGlobal2");
  setWindowTitle(QStringLiteral("Pesquisa "));
}

}  // namespace varno::forms
