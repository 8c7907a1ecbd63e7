#pragma once
// Base of every screen and dialog: the original's form life cycle on a QDialog.
//
// Life cycle: the constructor is the creation; onShow runs each time the form
// is shown, onActivate at the first activation after each show, onCloseQuery
// may refuse a close, onClose chooses what closing does (hide, free, nothing),
// onDestroy runs once when the form goes (derived forms whose handler touches
// their own members call runDestroy() at the start of their destructor).
// The hooks are plain closures so that a form can detach and re-attach them as
// the original did (the read-only mode keeps OnShow aside, for instance).
//
// Modal result: setModalResult() on a form shown by showModal() closes it at
// once (through the close query; a refused close clears the result again).
// close() on a modal form gives mrCancel. Esc and Enter never reach QDialog's
// own reject/default-button handling: Esc does what onEscape says, Enter what
// the Enter mode says.
//
// Keys: with keyPreview on (the default), every key pressed in a control of the
// form is seen first by previewKey(): onKeyDown, then Esc (onEscape), F3
// (onF3, with the focused control) and Enter. Enter modes:
//   Normal                  Enter goes to the control;
//   NextControl             Enter moves to the next control in tab order, also
//                           out of memos;
//   NextControlExceptMemo   the same, but a memo keeps Enter (a new line).
// In both moving modes Enter in a data grid moves to the next column and wraps
// to the first (see EnterColumnStepper), and Enter on a focused push button
// clicks it.
#include <QDialog>
#include <QString>
#include <exception>
#include <functional>
#include <stdexcept>

#include "platform/ui/ModalResult.h"

class QKeyEvent;

namespace varno::ui {

// Implemented by grids that take Enter as "next column" (DataGrid).
class EnterColumnStepper {
 public:
  virtual ~EnterColumnStepper() = default;
  // target is the grid itself or its open cell editor; true when handled.
  virtual bool enterPressed(QWidget* target) = 0;
};

class Form : public QDialog {
  Q_OBJECT
 public:
  enum class CloseAction { None, Hide, Free, Minimize };
  enum class EnterKey { Normal, NextControl, NextControlExceptMemo };

  explicit Form(QWidget* parent = nullptr);
  ~Form() override;

  std::function<void()> onShow;
  std::function<void()> onActivate;
  std::function<void(bool& canClose)> onCloseQuery;
  std::function<void(CloseAction& action)> onClose;
  std::function<void()> onDestroy;

  // target: the focused control. Set handled to swallow the key.
  std::function<void(QWidget* target, QKeyEvent* event, bool& handled)> onKeyDown;
  std::function<void()> onEscape;
  std::function<void(QWidget* target)> onF3;

  bool keyPreview() const { return keyPreview_; }
  void setKeyPreview(bool on) { keyPreview_ = on; }
  EnterKey enterKey() const { return enterKey_; }
  void setEnterKey(EnterKey mode) { enterKey_ = mode; }

  int modalResult() const { return modalResult_; }
  void setModalResult(int result);
  // Shows the form modally through ui::modalRunner(); returns the modal result.
  // An error (or Abort) in onShow propagates to the caller and the form is hidden.
  int showModal();
  // Shows the form modeless; an error in onShow propagates to the caller.
  void showForm();
  bool isShowingModal() const { return inModal_; }

  // Frees the form once control is back in the event loop (the original's Release).
  void release();
  // Runs onDestroy once, then takes the form off the screen with its controls' signals blocked.
  void runDestroy();
  // The form is going: its handlers must not run.
  bool isBeingDestroyed() const { return destroyed_; }

  // Child control by object name (the original's component name); nullptr when missing.
  template <class T = QWidget>
  T* component(const QString& name) const {
    return findChild<T*>(name);
  }
  // The same, throwing std::logic_error when there is no such control.
  template <class T = QWidget>
  T& componentRef(const QString& name) const {
    T* c = findChild<T*>(name);
    if (!c) throw std::logic_error("no component " + name.toStdString() + " in " + objectName().toStdString());
    return *c;
  }

  // Key preview; true when the key is swallowed. Derived forms may extend it.
  virtual bool previewKey(QWidget* target, QKeyEvent* event);

 public slots:
  void accept() override;
  void reject() override;

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool event(QEvent* event) override;
  bool enterAsTab(QWidget* target);

 private:
  bool keyPreview_ = true;
  EnterKey enterKey_ = EnterKey::Normal;
  int modalResult_ = mrNone;
  bool inModal_ = false;
  bool captureShowError_ = false;
  bool activatedSinceShow_ = false;
  bool destroyed_ = false;
  std::exception_ptr showError_;
};

}  // namespace varno::ui
