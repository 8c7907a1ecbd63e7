#pragma once
// Number formats in the original's patterns, rendered with Brazilian separators
// (',' decimal, '.' thousands).
#include <string>
#include <string_view>

namespace varno::db {

// Pattern sections "positive;negative;zero". In a section: '0' a digit that is always
// shown, '#' a digit shown when significant, '.' the decimal point, ',' anywhere in the
// integer part switches thousands grouping on; other characters and "quoted" or
// 'quoted' text are copied. A negative value with no negative section gets a leading
// '-'. Examples: formatFloat(",0.00", 1234.5) == "1.234,50";
// formatFloat(" ,0.000;- ,0.000", -2) == "- 2,000".
// An empty pattern gives the general form (up to 15 significant digits, ',' decimal).
std::string formatFloat(std::string_view pattern, double value);

// The general form: "12,5", "123", "0,1".
std::string generalFloatText(double value);

// A pattern read once, for formatting many values (a field's display format).
class NumberFormat {
 public:
  NumberFormat() = default;  // the general form
  explicit NumberFormat(std::string_view pattern);
  // Adds the value's text to out.
  void append(std::string& out, double value) const;
  std::string format(double value) const {
    std::string s;
    append(s, value);
    return s;
  }

 private:
  struct Section {
    std::string prefix, suffix;
    int minInt = 0;
    int minDec = 0;
    int maxDec = 0;
    bool thousands = false;
    bool hasDigits = false;
  };
  static Section parseSection(std::string_view s);
  bool general_ = true;
  Section positive_, negative_, zero_;
  bool hasNegative_ = false, hasZero_ = false;
};

}  // namespace varno::db
