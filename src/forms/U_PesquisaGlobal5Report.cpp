#include "forms/U_PesquisaGlobal5Report.h"

namespace varno::forms {

TF_PesquisaGlobal5Report* F_PesquisaGlobal5Report = nullptr;

TF_PesquisaGlobal5Report::TF_PesquisaGlobal5Report(QWidget* parent) : ui::Form(parent) {
  setObjectName("F_PesquisaGlobal5Report");
  setWindowTitle(QStringLiteral("Pesquisa "));
}

}  // namespace varno::forms
