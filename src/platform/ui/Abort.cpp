#include "platform/ui/Abort.h"

#include <QString>

#include "platform/ui/Prompts.h"

namespace varno::ui {

namespace {
ErrorHandler& handlerSlot() {
  static ErrorHandler handler;
  return handler;
}

void defaultHandler(std::exception_ptr error) {
  QString text;
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    text = QString::fromUtf8(e.what());
  } catch (...) {
    text = QStringLiteral("Erro desconhecido");
  }
  prompts().message(MsgKind::Error, text, MsgButtons::Ok);
}
}  // namespace

void silentAbort() { throw Abort(); }

ErrorHandler setErrorHandler(ErrorHandler handler) { return std::exchange(handlerSlot(), std::move(handler)); }

void handleError(std::exception_ptr error) {
  try {
    // A copy: the handler may replace itself while it runs.
    ErrorHandler h = handlerSlot();
    if (h)
      h(error);
    else
      defaultHandler(error);
  } catch (const Abort&) {
  } catch (...) {
    // The handler itself failed; nothing sensible is left to show it with.
  }
}

bool guard(const std::function<void()>& fn) {
  try {
    fn();
    return true;
  } catch (const Abort&) {
    return false;
  } catch (...) {
    handleError(std::current_exception());
    return false;
  }
}

}  // namespace varno::ui
