#pragma once
// The message of the component's exception a call raises, or "<no error>".
#include <QString>

#include <functional>

#include "bankslips/hvCobranca.h"

namespace teste {

inline QString Mensagem(const std::function<void()>& f) {
  try {
    f();
  } catch (const varno::bankslips::Exception& e) {
    return e.Message();
  }
  return QStringLiteral("<no error>");
}

}  // namespace teste
