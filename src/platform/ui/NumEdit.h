#pragma once
// The system's numeric input box.
//
// Holds a signed decimal number with a fixed number of decimals. While it has the
// focus it is a plain edit showing the number in fixed notation ("1234,50"); without
// the focus it paints the number with thousands separators ("1.234,50", or fixed
// notation when showSeparator is off), right-aligned by default. The text itself
// always stays in fixed notation, so text() is what the user typed.
//
// Typing: only digits, '-', the decimal separator (',' and '.' both give the
// locale's), Backspace and Ctrl+C/V/X get through; anything else beeps. '-' toggles
// the sign (unless the whole text is selected, then it is typed); a second separator
// jumps the caret behind the first; digits never go beyond `decimals` decimals.
// Leaving the box with a value outside [minValue, maxValue] (a range is set when
// either is not 0) calls onOutOfRange (or beeps) and keeps the focus in the box.
//
// onEnter / onExit run like the data-aware controls' handlers: only when the focus
// moves between controls of the window (not to a prompt, a pop-up or another
// window); an error or Abort in onExit keeps the focus here.
#include <QLineEdit>
#include <QString>
#include <functional>

class QLocale;

namespace varno::ui {

class TNumEdit : public QLineEdit {
  Q_OBJECT
  Q_PROPERTY(double value READ value WRITE setValue)
  Q_PROPERTY(int decimals READ decimals WRITE setDecimals)
  Q_PROPERTY(double maxValue READ maxValue WRITE setMaxValue)
  Q_PROPERTY(double minValue READ minValue WRITE setMinValue)
  Q_PROPERTY(bool showSeparator READ showSeparator WRITE setShowSeparator)

 public:
  explicit TNumEdit(QWidget* parent = nullptr);

  // The number in the text: digits and the first decimal separator count, anything
  // else is ignored; a leading '-' makes it negative. 0 when the text is the
  // control's own name (the placeholder some screens start with).
  double value() const;
  // text := the value in fixed notation with `decimals` decimals.
  void setValue(double v);

  int decimals() const { return decimals_; }
  // Rewrites the text with the new number of decimals.
  void setDecimals(int d);
  double maxValue() const { return maxValue_; }
  void setMaxValue(double v) { maxValue_ = v; }
  double minValue() const { return minValue_; }
  void setMinValue(double v) { minValue_ = v; }
  bool showSeparator() const { return showSeparator_; }
  void setShowSeparator(bool on);

  // True when a range is set and the value lies outside it.
  bool outOfRange() const;
  // What the box paints while it does not have the focus.
  QString paintedText() const;

  std::function<void(TNumEdit* sender)> onOutOfRange;
  std::function<void(QWidget* sender)> onEnter;
  std::function<void(QWidget* sender)> onExit;

  // Text helpers with the locale's separators (also for code that formats the
  // same way without a control).
  static double parseNumber(const QString& text, const QLocale& locale);
  static QString fixedText(double v, int decimals, const QLocale& locale);
  static QString groupedText(double v, int decimals, const QLocale& locale);

 signals:
  // Every refused key, every out-of-range exit without a handler.
  void beeped();

 protected:
  void keyPressEvent(QKeyEvent* e) override;
  void focusInEvent(QFocusEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void paintEvent(QPaintEvent* e) override;

 private:
  void beep();
  QChar separator() const;
  bool wholeTextSelected() const;
  int caret() const;
  void replaceText(const QString& t, int caretPos);

  int decimals_ = 2;
  double maxValue_ = 0;
  double minValue_ = 0;
  bool showSeparator_ = true;
  bool entered_ = false;
  bool refocusing_ = false;
  bool swallowClick_ = false;
};

using NumEdit = TNumEdit;

}  // namespace varno::ui
