#include "forms/U_PesquisaGlobal.h"

namespace varno::forms {

TF_PesquisaGlobal* F_PesquisaGlobal = nullptr;

TF_PesquisaGlobal::TF_PesquisaGlobal(QWidget* parent) : ui::Form(parent) {
  setObjectName("F_PesquisaGlobal");
  setWindowTitle(QStringLiteral("Pesquisa "));
}

}  // namespace varno::forms
