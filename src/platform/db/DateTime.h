#pragma once
// Date-time as a day count with fraction: days since 30 Dec 1899, the form the
// screens do arithmetic on (a difference of 0.125 is three hours, "date + 1" is the
// next day). Local wall-clock time, no time zone.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace varno::db {

struct DateTime {
  double days = 0.0;

  constexpr DateTime() = default;
  constexpr explicit DateTime(double d) : days(d) {}

  // Throws std::invalid_argument for an impossible date or time.
  static DateTime fromDate(int year, int month, int day);
  static DateTime fromParts(int year, int month, int day, int hour, int minute, int second, int msec = 0);
  // The local clock (what the workstation's clock says).
  static DateTime now();
  // Parses "yyyy-mm-dd[ hh:mm:ss[.ffffff]][+zz]" (server text) or "dd/mm/yyyy[ hh:mm[:ss]]";
  // returns false when the text is neither.
  static bool parse(std::string_view text, DateTime& out);
  // Only the server's own "yyyy-mm-dd" and "yyyy-mm-dd hh:mm:ss", quickly; false for any
  // other text (parse then reads it).
  static bool parseServerText(std::string_view text, DateTime& out);

  struct Parts {
    int year, month, day, hour, minute, second, msec;
  };
  Parts decode() const;
  DateTime date() const;          // midnight of the same day
  double timeOfDay() const;       // the fraction
  // "yyyy-mm-dd hh:mm:ss[.zzz]": what the server is sent.
  std::string isoText() const;
  void appendIsoText(std::string& out) const;
  // Original-style pattern: d dd m mm yy yyyy h hh n nn s ss z zzz; "mm" right after
  // "h"/"hh" means minutes; text in quotes is literal; anything else is copied.
  std::string format(std::string_view pattern) const;
  // "dd/mm/yyyy", plus " hh:nn:ss" unless the time is midnight (the default display).
  std::string displayText() const;
  void appendDisplayText(std::string& out) const;

  friend constexpr bool operator==(DateTime a, DateTime b) { return a.days == b.days; }
  friend constexpr auto operator<=>(DateTime a, DateTime b) { return a.days <=> b.days; }
  friend constexpr DateTime operator+(DateTime a, double d) { return DateTime(a.days + d); }
  friend constexpr DateTime operator-(DateTime a, double d) { return DateTime(a.days - d); }
  friend constexpr double operator-(DateTime a, DateTime b) { return a.days - b.days; }
};

// A date pattern (see DateTime::format) read once, for formatting many values.
class DateFormat {
 public:
  DateFormat() = default;  // formats nothing
  explicit DateFormat(std::string_view pattern);
  void append(std::string& out, DateTime d) const;

 private:
  struct Token {
    char kind = 0;  // D M Y H N S Z, or 0: literal text
    int count = 0;
    std::string text;
  };
  std::vector<Token> tokens_;
};

}  // namespace varno::db
