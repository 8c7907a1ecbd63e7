/*
 * Runs a dialog through showing, activation, closing and destruction, calling the closures set on
 * it at each stage. showModal and showForm both lead to showEvent, which stores an exception from
 * onShow so that the caller can rethrow it once show() has returned. setModalResult, reject and a
 * close from the window system all meet in closeEvent, where the hooks may refuse and modalResult_
 * gets its final value. Key presses take a separate path: an application-wide filter offers them
 * to previewKey before the focused control gets them.
 */
#include "platform/ui/Form.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QToolButton>

#include "platform/ui/Abort.h"
#include "platform/ui/DateEntry.h"
#include "platform/ui/ModalRunner.h"

namespace varno::ui {

namespace {

// One application-wide filter gives every Form its key preview: it sees a key
// before the focused control does.
class KeyPreviewFilter : public QObject {
 public:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::KeyPress) return false;
    auto* w = qobject_cast<QWidget*>(watched);
    if (!w) return false;
    QWidget* window = w->window();
    // Only the first receiver; a key passed on to parents is not previewed twice.
    QWidget* focus = window->focusWidget();
    // With no focus widget Qt delivers the key to the window itself, so the window then counts as
    // the receiver.
    if (focus ? w != focus : w != window) return false;
    auto* form = qobject_cast<Form*>(window);
    if (!form || !form->keyPreview()) return false;
    bool swallowed = false;
    // If a handler throws, swallowed stays false and the key still goes on to the control.
    guard([&] { swallowed = form->previewKey(w, static_cast<QKeyEvent*>(event)); });
    return swallowed;
  }
};

void installKeyPreview() {
  static KeyPreviewFilter* filter = nullptr;
  if (filter || !qApp) return;
  filter = new KeyPreviewFilter;
  filter->setParent(qApp);
  qApp->installEventFilter(filter);
}

// Keypad Enter carries KeypadModifier, so that bit is masked out; Shift+Enter or Ctrl+Enter does
// not count.
bool isEnter(const QKeyEvent* e) {
  return (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) &&
         (e->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

}  // namespace

Form::Form(QWidget* parent) : QDialog(parent) {
  installKeyPreview();
  // Every screen's date edits take a whole typed date (once for the application).
  installDateEntry();
}

Form::~Form() { runDestroy(); }

void Form::runDestroy() {
  if (destroyed_) return;
  // Set before onDestroy runs, so a nested call returns at once and isBeingDestroyed() is already
  // true inside the handler.
  destroyed_ = true;
  if (onDestroy) guard(onDestroy);
  // A form freed while shown loses the focus as it goes: none of its handlers may run then
  // (the signals of its controls and their field exits would reach a form half destroyed).
  for (QWidget* w : findChildren<QWidget*>()) w->blockSignals(true);
  if (isVisible()) hide();
}

void Form::release() { deleteLater(); }

void Form::setModalResult(int result) {
  modalResult_ = result;
  // The result is stored before close(), so closeEvent finds mrOk, say, and does not turn it into
  // mrCancel. On a modeless form the value is only kept.
  if (result != mrNone && inModal_ && isVisible()) close();
}

void Form::accept() { setModalResult(mrOk); }
// Goes through close() instead of QDialog::reject(), so that onCloseQuery and onClose get their
// say.
void Form::reject() { close(); }

int Form::showModal() {
  if (inModal_) throw std::logic_error("form is already shown modally");
  if (isVisible()) throw std::logic_error("a visible form cannot be made modal");
  modalResult_ = mrNone;
  inModal_ = true;
  showError_ = nullptr;
  captureShowError_ = true;
  // Qt applies a modality change only when the window is next shown, so this must precede show().
  setWindowModality(Qt::ApplicationModal);
  // Puts the modal state back on every way out, the rethrow and an early return included.
  struct Reset {
    Form* f;
    ~Reset() {
      f->inModal_ = false;
      f->captureShowError_ = false;
      f->setWindowModality(Qt::NonModal);
    }
  } reset{this};
  show();
  captureShowError_ = false;
  if (showError_) {
    hide();
    std::rethrow_exception(std::exchange(showError_, nullptr));
  }
  if (!isVisible()) return modalResult_;  // closed by its own show handler
  return modalRunner().run(*this);
}

void Form::showForm() {
  showError_ = nullptr;
  captureShowError_ = true;
  show();
  captureShowError_ = false;
  if (showError_) std::rethrow_exception(std::exchange(showError_, nullptr));
}

void Form::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Spontaneous show events come from the window system, such as restoring a minimized window, and
  // do not count as a new show.
  if (event->spontaneous()) return;
  activatedSinceShow_ = false;
  if (!onShow) return;
  if (captureShowError_) {
    // An exception must not travel through Qt's event delivery, so it is parked here until show()
    // has returned.
    try {
      onShow();
    } catch (...) {
      showError_ = std::current_exception();
    }
  } else {
    guard(onShow);
  }
}

bool Form::event(QEvent* event) {
  if (event->type() == QEvent::WindowActivate && !activatedSinceShow_ && isVisible()) {
    // Set before the handler, so a message box opened by onActivate does not run it again when the
    // form is reactivated.
    activatedSinceShow_ = true;
    if (onActivate) guard(onActivate);
  }
  return QDialog::event(event);
}

void Form::closeEvent(QCloseEvent* event) {
  bool canClose = true;
  // An error in the query counts as a refusal, just as an error in onClose below counts as
  // CloseAction::None.
  if (onCloseQuery && !guard([&] { onCloseQuery(canClose); })) canClose = false;
  if (!canClose) {
    event->ignore();
    // Without this, a refused mrOk would linger, and a later Esc or window close would return mrOk
    // instead of mrCancel.
    modalResult_ = mrNone;
    return;
  }
  CloseAction action = CloseAction::Hide;
  if (onClose && !guard([&] { onClose(action); })) action = CloseAction::None;
  if (action == CloseAction::None) {
    event->ignore();
    modalResult_ = mrNone;
    return;
  }
  if (action == CloseAction::Minimize) {
    event->ignore();
    showMinimized();
    return;
  }
  if (inModal_ && modalResult_ == mrNone) modalResult_ = mrCancel;
  event->accept();
  if (inModal_)
    QDialog::done(modalResult_);  // leaves the modal loop
  else
    hide();
  // Deletion is deferred because the form is still inside its own event handler.
  if (action == CloseAction::Free) deleteLater();
}

void Form::keyPressEvent(QKeyEvent* event) {
  // Enter and Esc that no control took end here: no default button, no reject.
  if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    event->accept();
    return;
  }
  QWidget::keyPressEvent(event);
}

// onKeyDown comes first and can swallow any key, even Esc, F3 or Enter. Esc and F3 without a
// closure fall through to the control.
bool Form::previewKey(QWidget* target, QKeyEvent* event) {
  if (onKeyDown) {
    bool handled = false;
    onKeyDown(target, event, handled);
    if (handled) return true;
  }
  const auto mods = event->modifiers() & ~Qt::KeypadModifier;
  if (event->key() == Qt::Key_Escape && mods == Qt::NoModifier && onEscape) {
    onEscape();
    return true;
  }
  if (event->key() == Qt::Key_F3 && mods == Qt::NoModifier && onF3) {
    onF3(target);
    return true;
  }
  if (isEnter(event) && enterKey_ != EnterKey::Normal) return enterAsTab(target);
  return false;
}

bool Form::enterAsTab(QWidget* target) {
  for (QWidget* p = target; p && p != this; p = p->parentWidget()) {
    // The target may be a cell editor inside the grid, hence the walk up the parents. dynamic_cast
    // is needed because the interface is not a QObject. If the nearest stepper declines, outer
    // ones are not asked and the ordinary Enter rules below apply.
    if (auto* stepper = dynamic_cast<EnterColumnStepper*>(p)) {
      if (stepper->enterPressed(target)) return true;
      break;
    }
  }
  if (enterKey_ == EnterKey::NextControlExceptMemo &&
      (qobject_cast<QPlainTextEdit*>(target) || qobject_cast<QTextEdit*>(target)))
    return false;
  if (qobject_cast<QPushButton*>(target) || qobject_cast<QToolButton*>(target)) {
    static_cast<QAbstractButton*>(target)->click();
    return true;
  }
  focusNextPrevChild(true);
  return true;
}

}  // namespace varno::ui
