#pragma once
// The only way code shows a message box, asks a question, asks for a text or a
// file name. prompts() is the process-wide instance: Qt dialogs in production,
// uitest::ScriptedPrompts in tests.
#include <QString>
#include <optional>

#include "platform/ui/ModalResult.h"

namespace varno::ui {

enum class MsgKind { Information, Warning, Error, Confirmation };
enum class MsgButtons { Ok, YesNo, YesNoCancel, OkCancel, Yes };  // Yes: a notice answered "&Sim"

// File dialogs. The filter may be written the original's way
// ("Excel XLSX (*.xlsx)|*.XLSX|Excel XLS (*.xls)|*.XLS") or Qt's way
// ("Text (*.txt);;All (*)"). defaultExt is added to a name typed without an
// extension. The save dialog never asks about overwriting: callers ask that
// themselves with their own text.
struct FileDialogSpec {
  QString title;
  QString filter;
  QString defaultExt;
  QString initialDir;
  QString fileName;
};

class Prompts {
 public:
  virtual ~Prompts() = default;

  // Shows a box and returns the pressed button (mrOk, mrCancel, mrYes, mrNo).
  // An empty caption gives the kind's own caption ("Aviso", "Erro"...).
  int message(MsgKind kind, const QString& text, MsgButtons buttons = MsgButtons::Ok,
              const QString& caption = QString());
  // An empty optional when the user cancels.
  std::optional<QString> inputText(const QString& caption, const QString& label,
                                   const QString& initial = QString());
  std::optional<QString> openFileName(const FileDialogSpec& spec);
  std::optional<QString> saveFileName(const FileDialogSpec& spec);

  // Shortcuts with one OK button.
  void information(const QString& text, const QString& caption = QString());
  void warning(const QString& text, const QString& caption = QString());
  void error(const QString& text, const QString& caption = QString());
  // Confirmation with Yes and No; true on Yes.
  bool confirm(const QString& text, const QString& caption = QString());

  // The caption used when none is given.
  static QString defaultCaption(MsgKind kind);

 protected:
  virtual int doMessage(MsgKind kind, const QString& text, MsgButtons buttons, const QString& caption) = 0;
  virtual std::optional<QString> doInputText(const QString& caption, const QString& label,
                                             const QString& initial) = 0;
  virtual std::optional<QString> doOpenFileName(const FileDialogSpec& spec) = 0;
  virtual std::optional<QString> doSaveFileName(const FileDialogSpec& spec) = 0;
};

// Qt dialogs (QMessageBox, QInputDialog, QFileDialog).
class QtPrompts : public Prompts {
 protected:
  int doMessage(MsgKind kind, const QString& text, MsgButtons buttons, const QString& caption) override;
  std::optional<QString> doInputText(const QString& caption, const QString& label, const QString& initial) override;
  std::optional<QString> doOpenFileName(const FileDialogSpec& spec) override;
  std::optional<QString> doSaveFileName(const FileDialogSpec& spec) override;
};

// The current instance (a QtPrompts until something else is installed).
Prompts& prompts();
// Installs p (not owned; nullptr restores the Qt one); returns the previous one.
Prompts* setPrompts(Prompts* p);

// True while a prompt is up. Data-aware controls do not run their exit handler
// when the focus leaves them for a prompt.
bool promptShowing();

// Marks a stretch during which a prompt or a pop-up owns the focus (the
// Prompts entry points and pop-up helpers use it).
class PromptScope {
 public:
  PromptScope();
  ~PromptScope();
  PromptScope(const PromptScope&) = delete;
  PromptScope& operator=(const PromptScope&) = delete;
};

// The original's filter text turned into Qt's ("a|*.x|b|*.y" -> "a (*.x);;b (*.y)").
QString toQtFilter(const QString& filter);

}  // namespace varno::ui
