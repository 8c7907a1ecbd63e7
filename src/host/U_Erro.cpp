#include "host/U_Erro.h"

#include "platform/ui/Abort.h"
#include "platform/ui/Prompts.h"

namespace varno::host {

TF_Erro* F_Erro = nullptr;

TF_Erro::TF_Erro(QWidget* parent) : ui::Form(parent) {
  setObjectName("F_Erro");
  setWindowTitle(QStringLiteral("Mensagem"));
}

void TF_Erro::Translate(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const ui::Abort&) {
  } catch (const std::exception& e) {
    ui::prompts().message(ui::MsgKind::Error, QString::fromStdString(e.what()), ui::MsgButtons::Ok,
                          QStringLiteral("Mensagem"));
  } catch (...) {
    ui::prompts().message(ui::MsgKind::Error, QStringLiteral("Erro desconhecido."), ui::MsgButtons::Ok,
                          QStringLiteral("Mensagem"));
  }
}

}  // namespace varno::host
