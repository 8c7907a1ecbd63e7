/*
 * Filters keystrokes into a decimal number kept as plain ungrouped text, and paints a grouped copy
 * of it while the box is unfocused. The number is not stored: value() parses the text on each
 * call, and setValue() formats it back with the same locale. The focus handlers share entered_,
 * which marks a visit that outlives prompts and pop-ups, so that the enter and exit handlers
 * follow real moves between controls. swallowClick_ links the focus-in that a click causes with
 * the mouse events that follow it.
 */
#include "platform/ui/NumEdit.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLocale>
#include <QPainter>
#include <QPointer>
#include <QStyle>
#include <QStyleOptionFrame>
#include <algorithm>
#include <cmath>

#include "platform/ui/Abort.h"
#include "platform/ui/Prompts.h"

namespace varno::ui {

namespace {

// Integer and decimal digits of |v| rounded half away from zero at `decimals`
// places, worked on the shortest decimal form of the value (so 1,005 rounds to
// 1,01 as it reads, not as the binary double would).
void roundedDigits(double v, int decimals, QString& intPart, QString& fracPart) {
  const QString t = QString::number(std::fabs(v), 'f', QLocale::FloatingPointShortest);
  const qsizetype dot = t.indexOf(QLatin1Char('.'));
  intPart = dot < 0 ? t : t.left(dot);
  fracPart = dot < 0 ? QString() : t.mid(dot + 1);
  if (fracPart.size() > decimals) {
    // The first dropped digit alone decides the rounding, since the text is the shortest decimal
    // form and not a binary approximation.
    const bool up = fracPart.at(decimals) >= QLatin1Char('5');
    fracPart.truncate(decimals);
    if (up) {
      QString all = intPart + fracPart;
      qsizetype i = all.size() - 1;
      for (; i >= 0; --i) {
        if (all[i] == QLatin1Char('9')) {
          all[i] = QLatin1Char('0');
        } else {
          all[i] = QChar(all[i].unicode() + 1);
          break;
        }
      }
      // The carry ran through every digit, so the number grows by one: 9.995 at two decimals gives
      // "999", then "000", then "1000". Splitting from the right below turns that into "10" and
      // "00".
      if (i < 0) all.prepend(QLatin1Char('1'));
      intPart = all.left(all.size() - fracPart.size());
      fracPart = all.right(fracPart.size());
    }
  }
  while (fracPart.size() < decimals) fracPart += QLatin1Char('0');
  while (intPart.size() > 1 && intPart.startsWith(QLatin1Char('0'))) intPart.remove(0, 1);
  if (intPart.isEmpty()) intPart = QStringLiteral("0");
}

QString joined(double v, int decimals, const QLocale& locale, bool grouped) {
  QString ip, fp;
  roundedDigits(v, decimals, ip, fp);
  if (grouped) {
    const QString g = locale.groupSeparator();
    // Working from the right keeps the positions still to come valid: "1234567" becomes "1234.567"
    // and then "1.234.567". Stopping above 0 avoids a separator in front of "123".
    for (qsizetype i = ip.size() - 3; i > 0; i -= 3) ip.insert(i, g);
  }
  QString s = ip;
  if (decimals > 0) s += locale.decimalPoint() + fp;
  // A value that rounds to zero carries no sign.
  const bool zero = std::all_of(s.begin(), s.end(), [](QChar c) { return !c.isDigit() || c == QLatin1Char('0'); });
  if (v < 0 && !zero) s.prepend(QLatin1Char('-'));
  return s;
}

}  // namespace

TNumEdit::TNumEdit(QWidget* parent) : QLineEdit(parent) {
  QLineEdit::setAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

double TNumEdit::parseNumber(const QString& text, const QLocale& locale) {
  QString sep = locale.decimalPoint();
  if (sep.isEmpty()) sep = QStringLiteral(",");
  QString s = QStringLiteral("0");
  bool sepSeen = false;
  for (qsizetype i = 0; i < text.size();) {
    if (!sepSeen && text.mid(i, sep.size()) == sep) {
      s += QLatin1Char('.');
      sepSeen = true;
      i += sep.size();
      continue;
    }
    const QChar c = text.at(i);
    if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) s += c;
    ++i;
  }
  if (s.endsWith(QLatin1Char('.'))) s += QLatin1Char('0');
  double r = s.toDouble();
  // Zero is not negated, so a lone "-" reads as plain 0 and not as negative zero.
  if (r != 0 && text.startsWith(QLatin1Char('-'))) r = -r;
  return r;
}

QString TNumEdit::fixedText(double v, int decimals, const QLocale& locale) {
  return joined(v, decimals, locale, false);
}

QString TNumEdit::groupedText(double v, int decimals, const QLocale& locale) {
  return joined(v, decimals, locale, true);
}

double TNumEdit::value() const {
  const QString t = text();
  if (!objectName().isEmpty() && t == objectName()) return 0;
  return parseNumber(t, locale());
}

void TNumEdit::setValue(double v) {
  setText(fixedText(v, decimals_, locale()));
  // setText() drops the selection, so it is made again for a focused box and the next digit
  // replaces the whole number.
  if (hasFocus()) selectAll();
  update();
}

void TNumEdit::setDecimals(int d) {
  d = std::clamp(d, 0, 18);
  // The value passes through the text, so digits dropped here are gone: 1,25 set to one decimal
  // becomes 1,3, and going back to two gives 1,30.
  const double v = value();
  decimals_ = d;
  setValue(v);
}

void TNumEdit::setShowSeparator(bool on) {
  showSeparator_ = on;
  update();
}

bool TNumEdit::outOfRange() const {
  // Two zero bounds mean no range. As soon as one is set the other counts as well: a maximum of
  // 100 with the minimum left at 0 also refuses negative values.
  if (maxValue_ == 0 && minValue_ == 0) return false;
  const double v = value();
  return v < minValue_ || v > maxValue_;
}

QString TNumEdit::paintedText() const {
  return showSeparator_ ? groupedText(value(), decimals_, locale()) : fixedText(value(), decimals_, locale());
}

void TNumEdit::beep() {
  QApplication::beep();
  emit beeped();
}

QChar TNumEdit::separator() const {
  const QString s = locale().decimalPoint();
  return s.isEmpty() ? QLatin1Char(',') : s.at(0);
}

// Also true for an empty text, where both sizes are 0. The key handler relies on this to let a '-'
// be typed into an empty box, where toggling the sign of 0 would do nothing.
bool TNumEdit::wholeTextSelected() const { return selectedText().size() == text().size(); }

// With a selection this is its start, the place where text typed over it will land.
int TNumEdit::caret() const { return hasSelectedText() ? selectionStart() : cursorPosition(); }

void TNumEdit::replaceText(const QString& t, int caretPos) {
  setText(t);
  setCursorPosition(std::clamp(caretPos, 0, static_cast<int>(text().size())));
}

// ---------------------------------------------------------------- keys

void TNumEdit::keyPressEvent(QKeyEvent* e) {
  swallowClick_ = false;
  if (isReadOnly() || e->matches(QKeySequence::Copy) || e->matches(QKeySequence::Cut) ||
      e->matches(QKeySequence::Paste)) {
    QLineEdit::keyPressEvent(e);
    return;
  }
  const int key = e->key();
  const bool backspace = key == Qt::Key_Backspace;
  const QString typed = e->text();
  // Keys that type nothing (arrows, Home, Delete, Tab, Enter, Esc...) are the edit's own.
  if (!backspace && (typed.isEmpty() || key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape ||
                     key == Qt::Key_Tab || key == Qt::Key_Backtab || key == Qt::Key_Delete)) {
    QLineEdit::keyPressEvent(e);
    return;
  }
  const QChar sep = separator();
  // Backspace can get here with no text, so its character is set by hand and typed.at(0) is read
  // only when something was typed.
  QChar ch = backspace ? QChar(8) : typed.at(0);
  if (ch == QLatin1Char(',') || ch == QLatin1Char('.')) ch = sep;
  const bool digit = ch >= QLatin1Char('0') && ch <= QLatin1Char('9');
  const bool minus = ch == QLatin1Char('-');
  if (!(digit || minus || ch == sep || backspace)) {
    beep();
    return;
  }
  const bool noneSelected = !hasSelectedText();
  const bool allSelected = wholeTextSelected();
  // Nothing goes in front of the minus sign.
  if (!minus && value() < 0 && caret() == 0 && noneSelected) {
    beep();
    return;
  }
  if (ch == sep && decimals_ == 0) {
    beep();
    return;
  }
  if (minus) {
    if (allSelected) {
      insert(QStringLiteral("-"));
      return;
    }
    const double v = value();
    const int pos = caret();
    // The caret moves with the sign and stays between the same digits: "12,50" with the caret at 2
    // becomes "-12,50" with it at 3. A negative value implies that the text starts with '-', so
    // removing one character removes just the sign. Zero matches neither branch and the key has no
    // effect.
    if (v > 0)
      replaceText(QLatin1Char('-') + text(), pos + 1);
    else if (v < 0)
      replaceText(text().mid(1), pos - 1);
    return;
  }
  const QString t = text();
  const int sepAt = static_cast<int>(t.indexOf(sep));
  if (ch == sep) {
    if (sepAt >= 0 && !allSelected) {
      setCursorPosition(sepAt + 1);
      return;
    }
    const int pos = caret();
    // What follows the caret is about to become the decimals, so no more than decimals_ characters
    // of it are kept. With two decimals, "123456" and the caret at 2 is cut to "1234" and ends as
    // "12,34".
    if (!allSelected && pos + decimals_ < t.size()) replaceText(t.left(pos + decimals_), pos);
    insert(QString(sep));
    return;
  }
  if (digit && sepAt >= 0 && noneSelected) {
    const int pos = caret();
    // The decimals are full, so one must go before the digit is inserted: typing 9 right after the
    // separator of "1,23" cuts it to "1,2" and gives "1,92". At the end of the text there is no
    // decimal behind the caret to give up, so the key is refused.
    if (pos > sepAt && t.size() - sepAt - 1 >= decimals_) {
      if (pos >= t.size()) {
        beep();
        return;
      }
      replaceText(t.left(t.size() - 1), pos);  // the digit takes the last decimal's place
    }
  }
  if (digit) {
    insert(QString(ch));
    return;
  }
  QLineEdit::keyPressEvent(e);  // Backspace
}

// ---------------------------------------------------------------- focus and mouse

void TNumEdit::focusInEvent(QFocusEvent* e) {
  QLineEdit::focusInEvent(e);
  if (entered_) {  // back from a prompt, a pop-up or another window
    update();
    return;
  }
  entered_ = true;
  if (!refocusing_) {
    // Rewriting the text from its parsed value makes an empty box, or one still showing its
    // control name, open as a formatted zero.
    setText(fixedText(value(), decimals_, locale()));
    if (onEnter) guard([&] { onEnter(this); });
  }
  selectAll();
  // Qt moves the focus before it delivers the press, so the flag is already set when
  // mousePressEvent() runs.
  if (e->reason() == Qt::MouseFocusReason) swallowClick_ = true;
}

void TNumEdit::focusOutEvent(QFocusEvent* e) {
  QLineEdit::focusOutEvent(e);
  swallowClick_ = false;
  update();
  if (!entered_) return;
  // A prompt, a pop-up or another window took the focus: it comes back here.
  if (e->reason() == Qt::ActiveWindowFocusReason || e->reason() == Qt::PopupFocusReason || promptShowing()) return;
  QWidget* now = QApplication::focusWidget();
  // Focus going to a child widget of the edit does not end the visit.
  if (now && now != this && isAncestorOf(now)) return;
  entered_ = false;
  // A QPointer, because the exit handler may delete the widget that received the focus; it then
  // becomes null instead of dangling.
  QPointer<QWidget> goingTo = now;
  auto stayHere = [this] {
    // A box that was hidden or disabled in the meantime cannot take the focus, so its visit stays
    // ended.
    if (!isVisible() || !isEnabled()) return;
    // Set before setFocus(), so that focusInEvent() takes its early return and neither reformats
    // the text nor runs onEnter again.
    entered_ = true;
    refocusing_ = true;
    setFocus(Qt::OtherFocusReason);
    refocusing_ = false;
    selectAll();
  };
  // The range comes first and a failure returns, so onExit is not run for a value outside it.
  if (outOfRange()) {
    if (onOutOfRange)
      guard([&] { onOutOfRange(this); });
    else
      beep();
    stayHere();
    return;
  }
  if (!onExit) return;
  auto handler = onExit;  // the handler may detach itself
  const bool ok = guard([&] { handler(this); });
  // A handler that put the focus somewhere itself has the last word.
  if (!ok && QApplication::focusWidget() == goingTo) stayHere();
}

void TNumEdit::mousePressEvent(QMouseEvent* e) {
  // The click that brought the focus keeps the whole text selected.
  if (swallowClick_) {
    e->accept();
    return;
  }
  QLineEdit::mousePressEvent(e);
}

void TNumEdit::mouseMoveEvent(QMouseEvent* e) {
  if (swallowClick_) {
    e->accept();
    return;
  }
  QLineEdit::mouseMoveEvent(e);
}

void TNumEdit::mouseReleaseEvent(QMouseEvent* e) {
  if (swallowClick_) {
    // The release ends the click that brought the focus; the next click places the caret as usual.
    swallowClick_ = false;
    e->accept();
    return;
  }
  QLineEdit::mouseReleaseEvent(e);
}

// ---------------------------------------------------------------- painting

void TNumEdit::paintEvent(QPaintEvent* e) {
  if (hasFocus()) {
    QLineEdit::paintEvent(e);
    return;
  }
  QPainter p(this);
  QStyleOptionFrame opt;
  initStyleOption(&opt);
  // The style draws the frame and supplies the contents rectangle, so the unfocused box looks like
  // the focused one apart from its text.
  style()->drawPrimitive(QStyle::PE_PanelLineEdit, &opt, &p, this);
  QRect r = style()->subElementRect(QStyle::SE_LineEditContents, &opt, this).marginsRemoved(textMargins());
  r.adjust(2, 0, -2, 0);  // the edit's own side margin, so the text does not jump on entering
  p.setClipRect(r);
  p.setFont(font());
  p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Text));
  p.drawText(r, static_cast<int>((alignment() & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter), paintedText());
}

}  // namespace varno::ui
