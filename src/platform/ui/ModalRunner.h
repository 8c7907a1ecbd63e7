#pragma once
// Runs a form modally. Production runs Qt's modal event loop; tests install
// uitest::ScriptedModalRunner, whose drivers fill fields, click buttons and
// set the modal result without a human and without an event loop.
namespace varno::ui {

class Form;

class ModalRunner {
 public:
  virtual ~ModalRunner() = default;
  // Called by Form::showModal() once the form is shown and its show handler has
  // run; returns when the form is closed, with its modal result.
  virtual int run(Form& form) = 0;
};

// QDialog::exec().
class QtModalRunner : public ModalRunner {
 public:
  int run(Form& form) override;
};

ModalRunner& modalRunner();
// Installs r (not owned; nullptr restores the Qt one); returns the previous one.
ModalRunner* setModalRunner(ModalRunner* r);

}  // namespace varno::ui
