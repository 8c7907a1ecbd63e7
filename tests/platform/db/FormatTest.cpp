/*
 * Pins down how numbers and dates become text and are read back, without a server. Numbers have
 * two kinds of text: the formatted ones use a decimal comma, while Value and floatText() use a
 * point and plain digits. The last test compares floatText() with the standard library over about
 * two million values.
 */
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <iomanip>
#include <random>
#include <vector>

#include "platform/db/DateTime.h"
#include "platform/db/Format.h"
#include "platform/db/Value.h"

using namespace varno::db;

TEST(FormatFloat, OriginalPatternsWithBrazilianSeparators) {
  struct Case {
    const char* pattern;
    double value;
    const char* expected;
  } cases[] = {
      {",0.00", 1234.5, "1.234,50"},
      {",0.00", 0, "0,00"},
      {",0.00", -1234567.891, "-1.234.567,89"},
      {",0.00", 2.675, "2,68"},  // rounded on the decimal form, not the binary one
      {"#,###,###,##0.00", 1234567.5, "1.234.567,50"},
      {"#,###,###,##0.00", 0.5, "0,50"},
      {",0.000#", 1.5, "1,500"},
      {",0.000#", 1.23456, "1,2346"},
      {",0.000#", 1000.1234, "1.000,1234"},
      {"###,##0.#", 12345.67, "12.345,7"},
      {"###,##0.#", 12, "12"},
      {"###,##0.#", 0, "0"},
      {" ,0.000;- ,0.000", 2, " 2,000"},
      {" ,0.000;- ,0.000", -2, "- 2,000"},
      {" ,0.000;- ,0.000", -1234.5, "- 1.234,500"},
      {"###,##0.0000", 3.14159, "3,1416"},
      {"0", 2.5, "3"},
      {",0.00", -0.001, "0,00"},  // no minus sign on a value that rounds to zero
      {"#.##", 0.5, ",5"},
      {"0.00;(0.00);zero", 0, "zero"},
      {"0.00;(0.00);zero", -3, "(3,00)"},
  };
  // A comma in the pattern asks for thousands groups, "0" forces a digit and "#" shows one only if
  // needed: ",0.000#" gives 1,500 for 1.5 but 1,2346 for 1.23456. A second section formats
  // negatives and supplies the sign itself; a third is for zero.
  for (const auto& c : cases) EXPECT_EQ(formatFloat(c.pattern, c.value), c.expected) << c.pattern << " " << c.value;
}

TEST(FormatFloat, GeneralFormUsesDecimalComma) {
  EXPECT_EQ(formatFloat("", 12.5), "12,5");
  // The double sum is 0.30000000000000004; the general form rounds that tail away, unlike
  // floatText(), which must read back exactly.
  EXPECT_EQ(generalFloatText(0.1 + 0.2), "0,3");
  EXPECT_EQ(generalFloatText(123), "123");
}

TEST(DateTimeValue, DayCountsAndTexts) {
  EXPECT_EQ(DateTime::fromDate(1899, 12, 30).days, 0);
  EXPECT_EQ(DateTime::fromDate(2000, 1, 1).days, 36526);
  DateTime t = DateTime::fromParts(2026, 12, 17, 18, 30, 15);
  EXPECT_NEAR(t.timeOfDay(), (18 * 3600 + 30 * 60 + 15) / 86400.0, 1e-9);
  EXPECT_EQ(t.displayText(), "17/12/2026 18:30:15");
  // A time of midnight is left out of the display text.
  EXPECT_EQ(t.date().displayText(), "17/12/2026");
  // "mm" means the month, except after the hours, where it means minutes.
  EXPECT_EQ(t.format("dd/mm/yyyy hh:mm"), "17/12/2026 18:30");
  EXPECT_EQ(t.format("yyyymmdd"), "20261217");
  EXPECT_EQ(t.isoText(), "2026-12-17 18:30:15");
  // Three hours are 0.125 day.
  EXPECT_NEAR(DateTime::fromParts(2026, 1, 1, 3, 0, 0) - DateTime::fromDate(2026, 1, 1), 0.125, 1e-12);
}

TEST(DateTimeValue, ParsesServerAndScreenTexts) {
  struct Case {
    const char* text;
    bool ok;
    const char* display;
  } cases[] = {
      {"2026-03-05", true, "05/03/2026"},
      {"2026-03-05 07:08:09", true, "05/03/2026 07:08:09"},
      {"2026-03-05 07:08:09.123456", true, "05/03/2026 07:08:09"},
      {"2026-03-05 07:08:09-03", true, "05/03/2026 07:08:09"},
      {"05/03/2026", true, "05/03/2026"},
      {"5/3/2026 10:00", true, "05/03/2026 10:00:00"},
      {"31/02/2026", false, ""},
      {"hoje", false, ""},
      {"", false, ""},
  };
  for (const auto& c : cases) {
    DateTime d;
    // Fractions of a second and a zone offset are accepted but dropped, not applied: 07:08:09-03
    // stays 07:08:09. Slashed dates are day first, and 31/02 fails because the day must exist in
    // that month.
    ASSERT_EQ(DateTime::parse(c.text, d), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(d.displayText(), c.display) << c.text;
    }
  }
}

TEST(ValueConversions, NullReadsAsZeroOrEmptyAndBadTextIsAnError) {
  Value n;
  EXPECT_EQ(n.asFloat(), 0);
  EXPECT_EQ(n.asInteger(), 0);
  EXPECT_EQ(n.asString(), "");
  EXPECT_FALSE(n.asBoolean());
  EXPECT_EQ(Value(123.0).asString(), "123");  // keys print as integers
  EXPECT_EQ(Value(12.5).asString(), "12.5");
  // With a comma present, points are thousands separators; without one, as in "12.5" below, the
  // point is the decimal mark.
  EXPECT_EQ(Value("1.234,56").asFloat(), 1234.56);
  EXPECT_EQ(Value("12.5").asFloat(), 12.5);
  EXPECT_THROW(Value("abc").asFloat(), std::exception);
  // Halves round away from zero here; rounding to even would give 2.
  EXPECT_EQ(Value(2.5).asInteger(), 3);
  EXPECT_TRUE(Value(1) == Value(1.0));
}

// The text a number is sent and shown with is the shortest that reads back as the same double,
// in plain digits: what std::to_chars gives in fixed notation (exponent form only below 1e-6
// and from 1e21 on).
TEST(ValueConversions, FloatTextIsTheShortestExactForm) {
  // The constant seed repeats the same values in each run, so a failure can be reproduced.
  std::mt19937_64 g(2024);
  std::uniform_real_distribution<double> u(-1, 1);
  auto fixed = [](double v) {
    char b[400];
    auto r = std::to_chars(b, b + sizeof b, v);
    // Without a format, to_chars picks the shorter of plain and exponent form, so within the plain
    // range an exponent result is redone as fixed.
    if (std::string(b, r.ptr).find('e') != std::string::npos && std::fabs(v) < 1e21 && std::fabs(v) >= 1e-6)
      r = std::to_chars(b, b + sizeof b, v, std::chars_format::fixed);
    // Minus zero also equals 0, so it is expected as "0" without a sign.
    return v == 0 ? std::string("0") : std::string(b, r.ptr);
  };
  std::vector<double> values = {0.1, 0.2, 0.3, 1.0 / 3, 2.675, 0.75, -0.75, 12.3456, 999999999.999999, 1e-6, 0.000001,
                                5e-7, 123456.789, 0.07, 0.005, 1e9 - 0.5, 8.3e-5, 1234.5, -0.0001, 9007199254740993.0};
  for (int i = 0; i < 2000000; ++i) {
    const int decimals = static_cast<int>(g() % 8);
    const double scale = std::pow(10, static_cast<int>(g() % 10));
    // Every fourth value spreads over magnitudes from about 1e-20 to 1e19, reaching the exponent
    // form below 1e-6; the rest are decimals with up to seven places.
    values.push_back(i % 4 == 3 ? u(g) * std::pow(10, static_cast<int>(g() % 40) - 20)
                                : std::round(u(g) * scale * std::pow(10, decimals)) / std::pow(10, decimals));
  }
  for (double v : values) {
    const std::string t = floatText(v);
    ASSERT_EQ(t, fixed(v)) << std::setprecision(17) << v;
    double back = 0;
    std::from_chars(t.data(), t.data() + t.size(), back);
    ASSERT_EQ(back, v) << t;
  }
}
