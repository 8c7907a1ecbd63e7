/*
 * Holds a process-wide pointer to the runner that executes forms modally, falling back to a static
 * Qt one when none is installed.
 */
#include "platform/ui/ModalRunner.h"

#include <utility>

#include "platform/ui/Form.h"

namespace varno::ui {

namespace {
ModalRunner* current = nullptr;
}

int QtModalRunner::run(Form& form) {
  // A form already closed by its show handler must not enter exec(), which would show it again.
  if (form.isVisible()) form.exec();
  return form.modalResult();
}

ModalRunner& modalRunner() {
  static QtModalRunner qtRunner;
  return current ? *current : qtRunner;
}

ModalRunner* setModalRunner(ModalRunner* r) { return std::exchange(current, r); }

}  // namespace varno::ui
