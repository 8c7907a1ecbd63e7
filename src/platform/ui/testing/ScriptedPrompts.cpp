/*
 * Answers prompts and drives modal forms from a test's script, so screen code runs without a user.
 * A prompt enters at a do...() override and is logged in transcript_, then take() matches it
 * against the head of expected_ and its answer goes into the log and back to the caller. A modal
 * form enters at run(), which finds a driver by the form's names. Each class keeps the handler it
 * displaced for its destructor to put back, so nested objects must end in reverse order of
 * creation.
 */
#include "platform/ui/testing/ScriptedPrompts.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QPointer>

#include "platform/ui/Form.h"

namespace varno::uitest {

namespace {
const char* typeName(ScriptedPrompts::Type t) {
  switch (t) {
    case ScriptedPrompts::Type::Message: return "message";
    case ScriptedPrompts::Type::Input: return "input";
    case ScriptedPrompts::Type::OpenFile: return "open-file dialog";
    case ScriptedPrompts::Type::SaveFile: return "save-file dialog";
  }
  return "?";
}
const char* kindName(MsgKind k) {
  switch (k) {
    case MsgKind::Information: return "information";
    case MsgKind::Warning: return "warning";
    case MsgKind::Error: return "error";
    case MsgKind::Confirmation: return "confirmation";
  }
  return "?";
}
QString resultName(int r) {
  switch (r) {
    case mrOk: return "mrOk";
    case mrCancel: return "mrCancel";
    case mrYes: return "mrYes";
    case mrNo: return "mrNo";
    default: return QString::number(r);
  }
}
// Keeps a script from giving an answer the user could not give: mrCancel passes for OkCancel but
// not for YesNo, whose buttons yield just mrYes or mrNo.
bool allowed(MsgButtons b, int answer) {
  switch (b) {
    case MsgButtons::Ok: return answer == mrOk;
    case MsgButtons::OkCancel: return answer == mrOk || answer == mrCancel;
    case MsgButtons::YesNo: return answer == mrYes || answer == mrNo;
    case MsgButtons::YesNoCancel: return answer == mrYes || answer == mrNo || answer == mrCancel;
    case MsgButtons::Yes: return answer == mrYes;
  }
  return false;
}
}  // namespace

ScriptedPrompts::ScriptedPrompts() : previous_(setPrompts(this)) {}

ScriptedPrompts::~ScriptedPrompts() {
  verify();
  setPrompts(previous_);
}

ScriptedPrompts& ScriptedPrompts::expect(const QString& text, int answer, std::optional<MsgKind> kind) {
  expected_.push_back({Type::Message, text, false, kind, answer, std::nullopt});
  return *this;
}
ScriptedPrompts& ScriptedPrompts::expectContaining(const QString& part, int answer, std::optional<MsgKind> kind) {
  expected_.push_back({Type::Message, part, true, kind, answer, std::nullopt});
  return *this;
}
ScriptedPrompts& ScriptedPrompts::expectInput(const QString& labelPart, std::optional<QString> answer) {
  expected_.push_back({Type::Input, labelPart, true, std::nullopt, mrOk, std::move(answer)});
  return *this;
}
// With contains set and no text, take() accepts whatever title the dialog has; only the prompt's
// type and its place in the queue are checked.
ScriptedPrompts& ScriptedPrompts::expectOpenFile(std::optional<QString> answer) {
  expected_.push_back({Type::OpenFile, QString(), true, std::nullopt, mrOk, std::move(answer)});
  return *this;
}
ScriptedPrompts& ScriptedPrompts::expectSaveFile(std::optional<QString> answer) {
  expected_.push_back({Type::SaveFile, QString(), true, std::nullopt, mrOk, std::move(answer)});
  return *this;
}

void ScriptedPrompts::verify() {
  for (const Expectation& e : expected_)
    ADD_FAILURE() << "expected " << typeName(e.type) << " never shown: \"" << e.text.toStdString() << "\"";
  // Emptied so that the destructor's own verify() does not report the same leftovers twice.
  expected_.clear();
}

QStringList ScriptedPrompts::messages() const {
  QStringList out;
  for (const Entry& e : transcript_)
    if (e.type == Type::Message) out << e.text;
  return out;
}

// Throws because the caller waits for an answer and none can be given; take() relies on this to
// reach front() only with a non-empty queue.
void ScriptedPrompts::fail(const QString& why) {
  ADD_FAILURE() << why.toStdString();
  throw UnexpectedPrompt();
}

// Matches strictly by position: a later expectation that would fit is not considered.
const ScriptedPrompts::Expectation& ScriptedPrompts::take(Type type, const QString& text,
                                                          std::optional<MsgKind> kind) {
  const QString shown = QStringLiteral("%1 \"%2\"").arg(QString::fromUtf8(typeName(type)), text);
  if (expected_.empty()) fail(QStringLiteral("unexpected prompt: ") + shown);
  const Expectation& e = expected_.front();
  bool textOk = e.contains ? text.contains(e.text) : text == e.text;
  if (e.type != type || !textOk) {
    // Built before pop_front(), which destroys the element e refers to. The mismatched expectation
    // is still removed, so verify() does not report it again as never shown.
    QString want = QStringLiteral("%1 %2\"%3\"")
                       .arg(QString::fromUtf8(typeName(e.type)), e.contains ? QStringLiteral("containing ") : QString(), e.text);
    expected_.pop_front();
    fail(QStringLiteral("unexpected prompt: ") + shown + QStringLiteral("; expected ") + want);
  }
  // Compared only when both sides name a kind; input boxes and file dialogs pass nullopt.
  if (e.kind && kind && *e.kind != *kind) {
    QString why = QStringLiteral("prompt %1 shown as %2, expected %3")
                      .arg(shown, QString::fromUtf8(kindName(*kind)), QString::fromUtf8(kindName(*e.kind)));
    expected_.pop_front();
    fail(why);
  }
  // Copied because pop_front() would leave e dangling. The returned reference points at current_,
  // so its content lasts only until the next take().
  current_ = e;
  expected_.pop_front();
  return current_;
}

int ScriptedPrompts::doMessage(MsgKind kind, const QString& text, MsgButtons buttons, const QString& caption) {
  // Logged before matching, so a refused prompt still appears in the transcript, with an empty
  // answer.
  transcript_.push_back({Type::Message, kind, buttons, caption, text, QString()});
  const Expectation& e = take(Type::Message, text, kind);
  if (!allowed(buttons, e.answer))
    fail(QStringLiteral("prompt \"%1\" has no button for the scripted answer %2").arg(text, resultName(e.answer)));
  transcript_.back().answer = resultName(e.answer);
  return e.answer;
}

std::optional<QString> ScriptedPrompts::doInputText(const QString& caption, const QString& label, const QString&) {
  transcript_.push_back({Type::Input, MsgKind::Information, MsgButtons::OkCancel, caption, label, QString()});
  const Expectation& e = take(Type::Input, label, std::nullopt);
  transcript_.back().answer = e.textAnswer.value_or(QStringLiteral("<cancel>"));
  return e.textAnswer;
}

std::optional<QString> ScriptedPrompts::doOpenFileName(const FileDialogSpec& spec) {
  transcript_.push_back({Type::OpenFile, MsgKind::Information, MsgButtons::OkCancel, spec.title, spec.title, QString()});
  const Expectation& e = take(Type::OpenFile, spec.title, std::nullopt);
  transcript_.back().answer = e.textAnswer.value_or(QStringLiteral("<cancel>"));
  return e.textAnswer;
}

std::optional<QString> ScriptedPrompts::doSaveFileName(const FileDialogSpec& spec) {
  transcript_.push_back({Type::SaveFile, MsgKind::Information, MsgButtons::OkCancel, spec.title, spec.title, QString()});
  const Expectation& e = take(Type::SaveFile, spec.title, std::nullopt);
  transcript_.back().answer = e.textAnswer.value_or(QStringLiteral("<cancel>"));
  return e.textAnswer;
}

// ---------------------------------------------------------------------------

ScriptedModalRunner::ScriptedModalRunner() : previous_(setModalRunner(this)) {}

ScriptedModalRunner::~ScriptedModalRunner() {
  verify();
  setModalRunner(previous_);
}

ScriptedModalRunner& ScriptedModalRunner::on(const QString& key, Driver driver) {
  always_[key] = std::move(driver);
  return *this;
}

ScriptedModalRunner& ScriptedModalRunner::once(const QString& key, Driver driver) {
  once_[key].push_back(std::move(driver));
  return *this;
}

void ScriptedModalRunner::verify() {
  for (auto& [key, list] : once_)
    if (!list.empty()) ADD_FAILURE() << list.size() << " driver(s) for form " << key.toStdString() << " never used";
  once_.clear();
}

// Tries the object name, the full class name and the class name without namespace, in that order.
// All three are tried in once_ before always_, so a once() driver keyed by class beats an on()
// driver keyed by object name.
int ScriptedModalRunner::run(Form& form) {
  QString className = QString::fromLatin1(form.metaObject()->className());
  QString shortClass = className.section(QStringLiteral("::"), -1);
  const QStringList keys{form.objectName(), className, shortClass};
  Driver driver;
  QString used;
  for (const QString& k : keys) {
    if (k.isEmpty()) continue;
    auto it = once_.find(k);
    if (it != once_.end() && !it->second.empty()) {
      driver = std::move(it->second.front());
      // Taken off the queue before it runs, so if the driver causes the same form to be shown
      // again, that showing gets the next one.
      it->second.pop_front();
      used = k;
      break;
    }
  }
  if (!driver)
    for (const QString& k : keys) {
      auto it = always_.find(k);
      if (!k.isEmpty() && it != always_.end()) {
        // Copied, since the entry serves later showings too and the driver may replace it through
        // on() while running.
        driver = it->second;
        used = k;
        break;
      }
    }
  const QString name = form.objectName().isEmpty() ? className : form.objectName();
  // Listed before the driver check, so a form without a driver appears in shown() too.
  shown_ << name;
  if (!driver) {
    ADD_FAILURE() << "modal form without a driver: " << name.toStdString();
    form.done(mrCancel);
    return mrCancel;
  }
  // As a modal loop would: the form is active while it runs and the window
  // that was active before gets the activation back afterwards.
  QPointer<QWidget> previous = QApplication::activeWindow();
  QApplication::setActiveWindow(&form);
  // Exceptions end here as test failures, so the check for an open form and the return of the
  // activation still run.
  try {
    driver(form);
  } catch (const std::exception& e) {
    ADD_FAILURE() << "driver of " << name.toStdString() << " threw: " << e.what();
  } catch (...) {
    ADD_FAILURE() << "driver of " << name.toStdString() << " threw";
  }
  int result = form.modalResult();
  if (form.isVisible()) {
    ADD_FAILURE() << "driver left form " << name.toStdString() << " open";
    form.done(mrCancel);
    result = mrCancel;
  }
  // The QPointer turns null if the driver destroyed that window.
  if (previous && previous != &form && previous->isVisible()) QApplication::setActiveWindow(previous);
  return result;
}

void click(Form& form, const QString& name) {
  auto* b = form.findChild<QAbstractButton*>(name);
  if (!b) {
    ADD_FAILURE() << "no button " << name.toStdString();
    return;
  }
  // Qt's click() does nothing on a disabled button, which would hide the mistake from the test.
  // isVisibleTo() asks whether the button is hidden within the form, not whether the form itself
  // is on screen.
  if (!b->isEnabled() || !b->isVisibleTo(&form)) {
    ADD_FAILURE() << "button " << name.toStdString() << " cannot be clicked (disabled or hidden)";
    return;
  }
  b->click();
}

}  // namespace varno::uitest
