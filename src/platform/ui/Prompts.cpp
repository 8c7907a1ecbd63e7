/*
 * Shows message boxes, text input and file dialogs through one replaceable instance. The public
 * methods open a PromptScope and then call a virtual counterpart, so the depth counter is kept
 * whichever implementation is installed. While that counter is above zero, promptShowing() lets
 * edit controls treat a loss of focus as temporary. The Qt implementation turns each dialog's
 * outcome into a modal result or an optional that is empty on cancel.
 */
#include "platform/ui/Prompts.h"

#include <algorithm>

#include <QApplication>
#include <QGuiApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QScreen>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>

namespace varno::ui {

namespace {
// A counter and not a flag, because prompts can nest: when an inner one closes, the depth goes
// from 2 to 1 and the outer one still counts as showing.
int promptDepth = 0;
Prompts* current = nullptr;

// Null when no window of the application is active; the dialog then opens without a parent.
QWidget* dialogParent() { return QApplication::activeWindow(); }
}  // namespace

PromptScope::PromptScope() { ++promptDepth; }
PromptScope::~PromptScope() { --promptDepth; }
bool promptShowing() { return promptDepth > 0; }

QString Prompts::defaultCaption(MsgKind kind) {
  switch (kind) {
    case MsgKind::Information: return QStringLiteral("Informação");
    case MsgKind::Warning: return QStringLiteral("Aviso");
    case MsgKind::Error: return QStringLiteral("Erro");
    case MsgKind::Confirmation: return QStringLiteral("Confirmação");
  }
  return QString();
}

int Prompts::message(MsgKind kind, const QString& text, MsgButtons buttons, const QString& caption) {
  // The scope lasts until the function returns, so the depth also drops if the implementation
  // throws.
  PromptScope scope;
  return doMessage(kind, text, buttons, caption.isEmpty() ? defaultCaption(kind) : caption);
}

std::optional<QString> Prompts::inputText(const QString& caption, const QString& label, const QString& initial) {
  PromptScope scope;
  return doInputText(caption, label, initial);
}

std::optional<QString> Prompts::openFileName(const FileDialogSpec& spec) {
  PromptScope scope;
  return doOpenFileName(spec);
}

std::optional<QString> Prompts::saveFileName(const FileDialogSpec& spec) {
  PromptScope scope;
  return doSaveFileName(spec);
}

void Prompts::information(const QString& text, const QString& caption) {
  message(MsgKind::Information, text, MsgButtons::Ok, caption);
}
void Prompts::warning(const QString& text, const QString& caption) {
  message(MsgKind::Warning, text, MsgButtons::Ok, caption);
}
void Prompts::error(const QString& text, const QString& caption) {
  message(MsgKind::Error, text, MsgButtons::Ok, caption);
}
bool Prompts::confirm(const QString& text, const QString& caption) {
  // Any result other than Yes counts as a refusal, including a box closed without a button.
  return message(MsgKind::Confirmation, text, MsgButtons::YesNo, caption) == mrYes;
}

QString toQtFilter(const QString& filter) {
  // Without a '|' the filter is taken to be in Qt's form already and passes unchanged.
  if (!filter.contains(QLatin1Char('|'))) return filter;
  const QStringList parts = filter.split(QLatin1Char('|'));
  QStringList out;
  // Removes a pattern list at the end of the description, which would otherwise appear twice:
  // "Excel XLSX (*.xlsx)|*.XLSX" becomes "Excel XLSX (*.XLSX)".
  static const QRegularExpression paren(QStringLiteral("\\s*\\([^)]*\\)\\s*$"));
  // Parts are read in pairs; a last description without a pattern is dropped.
  for (int i = 0; i + 1 < parts.size(); i += 2) {
    QString description = parts[i];
    description.remove(paren);
    QString patterns = parts[i + 1];
    // Qt separates the patterns within one filter by spaces: "*.xls;*.xlsx" becomes "*.xls
    // *.xlsx".
    patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
    out << QStringLiteral("%1 (%2)").arg(description.trimmed(), patterns.trimmed());
  }
  return out.join(QStringLiteral(";;"));
}

namespace {
// Qt's box wraps any text wider than 500 pixels at its own places, and a very wide one anywhere,
// mid-word. The messages break their lines themselves: each line shows whole when the screen
// has room for it.
void linhasInteiras(QMessageBox& box, const QString& text) {
  auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
  // The label is found by Qt's internal object name; without it the box just keeps Qt's own
  // wrapping.
  if (!label) return;
  int largura = 0;
  for (const QString& linha : text.split(QLatin1Char('\n')))
    largura = std::max(largura, label->fontMetrics().horizontalAdvance(linha) + 4);
  // Qt's own widest box (beyond it Qt wraps anywhere), less the icon and the margins.
  const QScreen* tela = box.screen() ? box.screen() : QGuiApplication::primaryScreen();
  const int w = tela ? tela->availableGeometry().width() : 1024;
  // A screen 1920 wide gives min(1440, 1000) - 100 = 900, one of 1366 gives 886 - 100 = 786, and
  // one of 1024 gives 924.
  const int limite = (w <= 1024 ? w : std::min(w - 480, 1000)) - 100;
  // The limit never falls below 300, and a short message asks for no more than its longest line
  // needs.
  label->setMinimumWidth(std::min(largura, std::max(limite, 300)));
}
}  // namespace

int QtPrompts::doMessage(MsgKind kind, const QString& text, MsgButtons buttons, const QString& caption) {
  QMessageBox box(dialogParent());
  box.setWindowTitle(caption);
  // A CR LF pair (the messages keep the original's) is one line break.
  const QString texto = QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  box.setText(texto);
  // Qt's default format guesses whether a text is rich; plain text shows a "<" in a message as it
  // is.
  box.setTextFormat(Qt::PlainText);
  linhasInteiras(box, texto);
  switch (kind) {
    case MsgKind::Information: box.setIcon(QMessageBox::Information); break;
    case MsgKind::Warning: box.setIcon(QMessageBox::Warning); break;
    case MsgKind::Error: box.setIcon(QMessageBox::Critical); break;
    case MsgKind::Confirmation: box.setIcon(QMessageBox::Question); break;
  }
  // Portuguese captions on the buttons, as the original's boxes had.
  auto add = [&](QMessageBox::StandardButton b, const char* label) { box.addButton(b)->setText(QString::fromUtf8(label)); };
  switch (buttons) {
    case MsgButtons::Ok: add(QMessageBox::Ok, "OK"); break;
    case MsgButtons::OkCancel: add(QMessageBox::Ok, "OK"); add(QMessageBox::Cancel, "Cancelar"); break;
    case MsgButtons::YesNo: add(QMessageBox::Yes, "&Sim"); add(QMessageBox::No, "&Não"); break;
    case MsgButtons::Yes: add(QMessageBox::Yes, "&Sim"); break;
    case MsgButtons::YesNoCancel:
      add(QMessageBox::Yes, "&Sim");
      add(QMessageBox::No, "&Não");
      add(QMessageBox::Cancel, "Cancelar");
      break;
  }
  box.exec();
  switch (box.standardButton(box.clickedButton())) {
    case QMessageBox::Ok: return mrOk;
    case QMessageBox::Yes: return mrYes;
    case QMessageBox::No: return mrNo;
    case QMessageBox::Cancel: return mrCancel;
    default: break;
  }
  // Closed without a button (Esc or the close box).
  if (buttons == MsgButtons::Yes) return mrYes;
  // A closed box answers No to Yes/No and OK to a lone OK button; the kinds that offer Cancel
  // answer Cancel.
  return buttons == MsgButtons::YesNo ? mrNo : (buttons == MsgButtons::Ok ? mrOk : mrCancel);
}

std::optional<QString> QtPrompts::doInputText(const QString& caption, const QString& label, const QString& initial) {
  bool ok = false;
  QString text = QInputDialog::getText(dialogParent(), caption, label, QLineEdit::Normal, initial, &ok);
  // The flag, not the text, tells a cancel apart: an empty text that was accepted is returned as
  // an empty string.
  if (!ok) return std::nullopt;
  return text;
}

namespace {
std::optional<QString> runFileDialog(const FileDialogSpec& spec, bool save) {
  QFileDialog dialog(dialogParent(), spec.title, spec.initialDir, toQtFilter(spec.filter));
  dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
  if (!spec.defaultExt.isEmpty()) dialog.setDefaultSuffix(spec.defaultExt);
  if (!spec.fileName.isEmpty()) dialog.selectFile(spec.fileName);
  // The list is checked as well because first() must not be called on an empty one.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return dialog.selectedFiles().first();
}
}  // namespace

std::optional<QString> QtPrompts::doOpenFileName(const FileDialogSpec& spec) { return runFileDialog(spec, false); }
std::optional<QString> QtPrompts::doSaveFileName(const FileDialogSpec& spec) { return runFileDialog(spec, true); }

Prompts& prompts() {
  static QtPrompts qtPrompts;
  return current ? *current : qtPrompts;
}

// The caller gets the previous pointer and can put it back later; null means the Qt instance was
// in use.
Prompts* setPrompts(Prompts* p) { return std::exchange(current, p); }

}  // namespace varno::ui
