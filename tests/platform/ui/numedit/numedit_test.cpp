/*
 * Checks the numeric edit box in layers: reading and formatting numbers as plain functions, the
 * value property, the filtering of keys, and what happens when the focus enters or leaves. The box
 * keeps an ungrouped text for editing and paints a grouped one when it is unfocused, so many tests
 * compare text with paintedText. Expected strings use Brazilian notation, with a comma for
 * decimals and a point for thousands.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QLocale>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include "platform/ui/Abort.h"
#include "platform/ui/NumEdit.h"

using varno::ui::TNumEdit;

namespace {

// Passed explicitly to the parsing and formatting functions, so those results do not depend on the
// machine's locale.
const QLocale br(QLocale::Portuguese, QLocale::Brazil);

// A minus counts only as the very first character: a space or R$ before it makes the number
// positive. Other characters are skipped, so 12a3 reads as 123, and a second comma is dropped, so
// 1,2,3 reads as 1.23.
TEST(NumEditText, ReadsDigitsAndTheFirstSeparatorOnly) {
  struct Case {
    const char* text;
    double value;
  } cases[] = {
      {"1.234,50", 1234.5}, {"1234,5", 1234.5}, {"-15", -15},     {"-", 0},       {"", 0},
      {"abc", 0},           {"12a3", 123},      {"1,2,3", 1.23},  {"-0,00", 0},   {" -5", 5},
      {"0,", 0},            {",5", 0.5},        {"R$ -3", 3},     {"-R$ 3", -3},
  };
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(TNumEdit::parseNumber(QString::fromUtf8(c.text), br), c.value) << c.text;
}

// Halves round away from zero, so 0.5 gives 1 and -2.5 gives -3. A negative value that rounds to
// zero loses its sign, as -0.001 does.
TEST(NumEditText, FixedAndGroupedFormsRoundOnTheDecimalValue) {
  struct Case {
    double v;
    int decimals;
    const char* fixed;
    const char* grouped;
  } cases[] = {
      {1234.5, 2, "1234,50", "1.234,50"},
      {1.005, 2, "1,01", "1,01"},  // as it reads, not as the binary double lies
      {-0.001, 2, "0,00", "0,00"},
      {0.5, 0, "1", "1"},
      {-2.5, 0, "-3", "-3"},
      {999.995, 2, "1000,00", "1.000,00"},
      {1234567.891, 2, "1234567,89", "1.234.567,89"},
      {-1234, 0, "-1234", "-1.234"},
      {12, 3, "12,000", "12,000"},
      {0, 2, "0,00", "0,00"},
      {123456, 0, "123456", "123.456"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TNumEdit::fixedText(c.v, c.decimals, br), QString::fromUtf8(c.fixed)) << c.v;
    EXPECT_EQ(TNumEdit::groupedText(c.v, c.decimals, br), QString::fromUtf8(c.grouped)) << c.v;
  }
}

TEST(NumEditValue, WritesFixedTextAndRewritesOnNewDecimals) {
  TNumEdit e;
  e.setObjectName("NumEdit1");
  EXPECT_EQ(e.alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
  EXPECT_EQ(e.decimals(), 2);
  // The text equals the object name set above, and that makes it a placeholder. Parsed as ordinary
  // text, its digit would give 1.
  e.setText("NumEdit1");  // the placeholder reads as 0, not as 1
  EXPECT_EQ(e.value(), 0);
  e.setValue(1234.5);
  EXPECT_EQ(e.text(), "1234,50");
  EXPECT_EQ(e.paintedText(), "1.234,50");
  e.setShowSeparator(false);
  EXPECT_EQ(e.paintedText(), "1234,50");
  e.setDecimals(3);
  EXPECT_EQ(e.text(), "1234,500");
  e.setDecimals(0);
  EXPECT_EQ(e.text(), "1235");
  // Reducing the decimals rewrote 1234,500 as 1235, and the value follows the text, so the lost
  // half does not come back.
  EXPECT_EQ(e.property("value").toDouble(), 1235);
  e.setProperty("value", -7.25);
  EXPECT_EQ(e.text(), "-7");
  e.clear();  // an empty box paints as zero
  EXPECT_EQ(e.paintedText(), "0");
}

// Keys typed into a box holding `text` with the caret at `caret` (or the selection
// [selStart, selStart + selLen)).
struct TypeCase {
  const char* what;
  const char* text;
  int decimals;
  int caret;
  // A selLen above zero selects text and makes caret irrelevant. Zero places the caret instead.
  int selStart, selLen;
  const char* keys;  // '\b' is Backspace
  const char* expected;
  int beeps;
  int caretAfter;  // -1: not checked
};

void PrintTo(const TypeCase& c, std::ostream* os) { *os << c.what; }

class NumEditTyping : public ::testing::TestWithParam<TypeCase> {};

TEST_P(NumEditTyping, FiltersAndShapesTheText) {
  const TypeCase& c = GetParam();
  TNumEdit e;
  e.setDecimals(c.decimals);
  e.setText(QString::fromUtf8(c.text));
  if (c.selLen > 0)
    e.setSelection(c.selStart, c.selLen);
  else
    e.setCursorPosition(c.caret);
  // Created after the text and caret are set, so it counts beeps from the typed keys alone.
  QSignalSpy beeps(&e, &TNumEdit::beeped);
  for (const char* k = c.keys; *k; ++k) {
    if (*k == '\b')
      QTest::keyClick(&e, Qt::Key_Backspace);
    else
      QTest::keyClick(&e, *k);
  }
  EXPECT_EQ(e.text(), QString::fromUtf8(c.expected));
  EXPECT_EQ(beeps.count(), c.beeps);
  if (c.caretAfter >= 0) { EXPECT_EQ(e.cursorPosition(), c.caretAfter); }
}

// Some cases traced: a comma typed after 12 in 12345 gives 12,345, which is cut to 12,34. In 12,3
// a point typed at the start jumps past the existing comma, so the 9 lands there and gives 12,93.
// A minus put before 15 with the caret at 1 moves the caret to 2, still beside the same digit.
INSTANTIATE_TEST_SUITE_P(
    Keys, NumEditTyping,
    ::testing::Values(
        TypeCase{"number with comma", "", 2, 0, 0, 0, "1234,5", "1234,5", 0, 6},
        TypeCase{"point becomes comma", "", 2, 0, 0, 0, "3.25", "3,25", 0, -1},
        TypeCase{"letters beep", "12", 2, 2, 0, 0, "a b", "12", 3, 2},
        TypeCase{"minus toggles on", "15", 2, 2, 0, 0, "-", "-15", 0, 3},
        TypeCase{"minus toggles off", "15", 2, 2, 0, 0, "--", "15", 0, 2},
        TypeCase{"minus keeps the caret on its digit", "15", 2, 1, 0, 0, "-", "-15", 0, 2},
        TypeCase{"minus leaves zero alone", "0", 2, 1, 0, 0, "-", "0", 0, -1},
        TypeCase{"minus replaces a whole selection", "15", 2, 0, 0, 2, "-7", "-7", 0, -1},
        TypeCase{"minus starts an empty box", "", 2, 0, 0, 0, "-7", "-7", 0, -1},
        TypeCase{"no separator without decimals", "12", 0, 2, 0, 0, ",", "12", 1, -1},
        TypeCase{"decimals full at the end", "12,34", 2, 5, 0, 0, "5", "12,34", 1, -1},
        TypeCase{"digit replaces the last decimal", "12,34", 2, 4, 0, 0, "9", "12,39", 0, 5},
        TypeCase{"digits before the separator", "12,34", 2, 1, 0, 0, "5", "152,34", 0, -1},
        TypeCase{"second separator jumps", "12,3", 2, 0, 0, 0, ".9", "12,93", 0, -1},
        TypeCase{"separator cuts to the decimals", "12345", 2, 2, 0, 0, ",", "12,34", 0, 3},
        TypeCase{"separator near the end", "12345", 2, 4, 0, 0, ",", "1234,5", 0, -1},
        TypeCase{"nothing before the minus", "-12", 2, 0, 0, 0, "5,", "-12", 2, 0},
        TypeCase{"minus at the start still toggles", "-12", 2, 0, 0, 0, "-", "12", 0, 0},
        TypeCase{"backspace after full decimals", "12,34", 2, 5, 0, 0, "\b", "12,3", 0, -1},
        TypeCase{"digit over a selection", "12,34", 2, 0, 3, 2, "7", "12,7", 0, -1}),
    [](const auto& info) {
      std::string n = info.param.what;
      // GoogleTest accepts letters, digits and underscores in these names, and they must be unique
      // after the replacement. The cast is needed because isalnum is undefined for negative char
      // values.
      for (char& ch : n)
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return n;
    });

TEST(NumEditKeys, ClipboardKeysPassAndReadOnlyBoxIgnoresMinus) {
  TNumEdit e;
  e.setText("15");
  e.selectAll();
  QSignalSpy beeps(&e, &TNumEdit::beeped);
  QTest::keyClick(&e, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(beeps.count(), 0);
  // Ctrl+C passed in silence, but Ctrl+Z is refused with a beep like a bad character.
  QTest::keyClick(&e, Qt::Key_Z, Qt::ControlModifier);  // undo is not let through
  EXPECT_EQ(beeps.count(), 1);
  e.setReadOnly(true);
  e.setCursorPosition(2);
  QTest::keyClick(&e, '-');
  EXPECT_EQ(e.text(), "15");
}

// A window with the box between two plain edits, active on the offscreen platform.
class NumEditFocus : public ::testing::Test {
 protected:
  void SetUp() override {
    auto* lay = new QVBoxLayout(&window);
    before = new QLineEdit(&window);
    num = new TNumEdit(&window);
    num->setObjectName("NumEdit1");
    after = new QLineEdit(&window);
    lay->addWidget(before);
    lay->addWidget(num);
    lay->addWidget(after);
    window.show();
    QApplication::setActiveWindow(&window);
    // Puts the focus elsewhere first, so each test starts with the number box unfocused and
    // painting its grouped form.
    before->setFocus(Qt::TabFocusReason);
  }
  void enter() {
    num->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(num->hasFocus());
  }
  QWidget window;
  QLineEdit* before = nullptr;
  TNumEdit* num = nullptr;
  QLineEdit* after = nullptr;
};

TEST_F(NumEditFocus, EnteringShowsFixedTextSelectedLeavingPaintsGrouped) {
  enter();
  QTest::keyClicks(num, "1234,5");
  after->setFocus(Qt::TabFocusReason);
  // Leaving does not rewrite the text, only the painted form gains the second decimal. Entering
  // again is what turns it into 1234,50.
  EXPECT_EQ(num->text(), "1234,5");
  EXPECT_EQ(num->paintedText(), "1.234,50");
  enter();
  EXPECT_EQ(num->text(), "1234,50");
  EXPECT_EQ(num->selectedText(), "1234,50");
}

TEST_F(NumEditFocus, LeavingOutOfRangeKeepsTheFocus) {
  num->setMinValue(1);
  num->setMaxValue(10);
  int calls = 0, exits = 0;
  num->onOutOfRange = [&](TNumEdit* sender) {
    EXPECT_EQ(sender, num);
    ++calls;
  };
  num->onExit = [&](QWidget*) { ++exits; };
  enter();
  // Entering selected the whole text, so these keys replace it. 11 is above the maximum, and the
  // handler runs in place of onExit.
  QTest::keyClicks(num, "11");
  after->setFocus(Qt::TabFocusReason);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(exits, 0);  // the exit handler is skipped
  EXPECT_TRUE(num->hasFocus());
  EXPECT_EQ(num->selectedText(), num->text());

  num->selectAll();
  // The maximum itself is accepted, so onExit runs for the first time and the focus moves on.
  QTest::keyClicks(num, "10");
  after->setFocus(Qt::TabFocusReason);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(exits, 1);
  EXPECT_TRUE(after->hasFocus());
}

TEST_F(NumEditFocus, OutOfRangeWithoutHandlerBeepsAndNoRangeWhenBothZero) {
  QSignalSpy beeps(num, &TNumEdit::beeped);
  num->setMinValue(-5);
  // A zero bound counts while the other one is not zero, so 1 lies outside the range from -5 to 0.
  num->setMaxValue(0);
  enter();
  QTest::keyClicks(num, "1");
  after->setFocus(Qt::TabFocusReason);
  EXPECT_EQ(beeps.count(), 1);
  EXPECT_TRUE(num->hasFocus());

  num->setMinValue(0);  // both zero: no range
  after->setFocus(Qt::TabFocusReason);
  EXPECT_TRUE(after->hasFocus());
  EXPECT_EQ(beeps.count(), 1);
}

TEST_F(NumEditFocus, AbortInTheExitHandlerKeepsTheFocus) {
  num->onExit = [](QWidget*) { varno::ui::silentAbort(); };
  enter();
  after->setFocus(Qt::TabFocusReason);
  EXPECT_TRUE(num->hasFocus());
}

TEST_F(NumEditFocus, ClickOnAnUnfocusedBoxSelectsEverything) {
  num->setValue(42.5);
  // The first click both focuses the box and selects the text. The click that follows finds it
  // focused and clears the selection.
  QTest::mouseClick(num, Qt::LeftButton, {}, QPoint(5, num->height() / 2));
  ASSERT_TRUE(num->hasFocus());
  EXPECT_EQ(num->selectedText(), "42,50");
  // A second click places the caret as in any edit.
  QTest::mouseClick(num, Qt::LeftButton, {}, QPoint(num->width() - 3, num->height() / 2));
  EXPECT_FALSE(num->hasSelectedText());
}

TEST_F(NumEditFocus, UnfocusedPaintFollowsTheSeparatorSetting) {
  num->setValue(1234.5);
  // Compares rendered pixels, because the text property stays 1234,50 under both settings and
  // would not show the difference.
  const QImage grouped = num->grab().toImage();
  num->setShowSeparator(false);
  const QImage plain = num->grab().toImage();
  EXPECT_FALSE(grouped.isNull());
  EXPECT_NE(grouped, plain);  // "1.234,50" against "1234,50", from the same text
  EXPECT_EQ(num->text(), "1234,50");
}

}  // namespace
