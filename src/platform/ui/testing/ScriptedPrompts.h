#pragma once
// Test doubles for the screen layer (link varno_ui_testing from tests only).
//
// ScriptedPrompts: the prompts a test expects, in order, with their answers.
// A prompt that was not expected, or that differs from the next expectation,
// records a test failure and throws UnexpectedPrompt (a silent Abort, so the
// action stops without a cascade of error boxes). Expectations left over when
// the object goes (or at verify()) fail the test too. Every prompt shown is
// kept in the transcript.
//
// ScriptedModalRunner: drivers per form. A form shown by Form::showModal() is
// shown on the offscreen platform and activated, then its driver fills fields,
// clicks buttons and sets the modal result. A form without a driver, or left
// open by its driver, fails the test and is closed with mrCancel.
//
// Both install themselves for their lifetime and restore what was there before.
#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "platform/ui/Abort.h"
#include "platform/ui/ModalRunner.h"
#include "platform/ui/Prompts.h"

namespace varno::ui {
class Form;
}

namespace varno::uitest {

using namespace varno::ui;  // test-support namespace: the screen layer names unqualified

class UnexpectedPrompt : public Abort {
 public:
  const char* what() const noexcept override { return "unexpected prompt"; }
};

class ScriptedPrompts : public Prompts {
 public:
  enum class Type { Message, Input, OpenFile, SaveFile };

  struct Entry {
    Type type = Type::Message;
    MsgKind kind = MsgKind::Information;
    MsgButtons buttons = MsgButtons::Ok;
    QString caption;
    QString text;    // message text, input label, file dialog title
    QString answer;  // "mrYes"..., the typed text or the file name; "<cancel>" when cancelled
  };

  ScriptedPrompts();
  ~ScriptedPrompts() override;
  ScriptedPrompts(const ScriptedPrompts&) = delete;
  ScriptedPrompts& operator=(const ScriptedPrompts&) = delete;

  // A message box whose text is exactly text (expectContaining: contains part),
  // answered with answer; kind, when given, must match too.
  ScriptedPrompts& expect(const QString& text, int answer = mrOk, std::optional<MsgKind> kind = {});
  ScriptedPrompts& expectContaining(const QString& part, int answer = mrOk, std::optional<MsgKind> kind = {});
  // An input box whose label contains labelPart (empty: any); nullopt cancels.
  ScriptedPrompts& expectInput(const QString& labelPart, std::optional<QString> answer);
  // File dialogs; nullopt cancels.
  ScriptedPrompts& expectOpenFile(std::optional<QString> answer);
  ScriptedPrompts& expectSaveFile(std::optional<QString> answer);

  std::size_t pending() const { return expected_.size(); }
  // Fails the test for every expectation not met, then forgets them.
  void verify();

  const std::vector<Entry>& transcript() const { return transcript_; }
  // The message texts shown, in order.
  QStringList messages() const;

 protected:
  int doMessage(MsgKind kind, const QString& text, MsgButtons buttons, const QString& caption) override;
  std::optional<QString> doInputText(const QString& caption, const QString& label, const QString& initial) override;
  std::optional<QString> doOpenFileName(const FileDialogSpec& spec) override;
  std::optional<QString> doSaveFileName(const FileDialogSpec& spec) override;

 private:
  struct Expectation {
    Type type;
    QString text;
    bool contains;
    std::optional<MsgKind> kind;
    int answer;
    std::optional<QString> textAnswer;
  };
  const Expectation& take(Type type, const QString& text, std::optional<MsgKind> kind);
  [[noreturn]] void fail(const QString& why);

  std::deque<Expectation> expected_;
  Expectation current_;
  std::vector<Entry> transcript_;
  Prompts* previous_;
};

class ScriptedModalRunner : public ModalRunner {
 public:
  using Driver = std::function<void(Form&)>;

  ScriptedModalRunner();
  ~ScriptedModalRunner() override;
  ScriptedModalRunner(const ScriptedModalRunner&) = delete;
  ScriptedModalRunner& operator=(const ScriptedModalRunner&) = delete;

  // key: the form's object name, or its class name (with or without namespace).
  // on(): every showing; once(): the next showing only (used before on()).
  ScriptedModalRunner& on(const QString& key, Driver driver);
  ScriptedModalRunner& once(const QString& key, Driver driver);

  int run(Form& form) override;

  // Object names (or class names) of the forms run, in order.
  const QStringList& shown() const { return shown_; }
  // Fails the test for every once() driver never used.
  void verify();

 private:
  std::map<QString, Driver> always_;
  std::map<QString, std::deque<Driver>> once_;
  QStringList shown_;
  ModalRunner* previous_;
};

// Shortcuts for drivers.
// Clicks the push button (or any QAbstractButton) named name; fails when missing or disabled.
void click(Form& form, const QString& name);

}  // namespace varno::uitest
