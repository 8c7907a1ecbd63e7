/*
 * Converts a dynamically typed value between its kinds, and writes and reads numbers as text. The
 * numeric getter asInteger() and the fallbacks of asBoolean() and asDateTime() go through
 * asFloat(), which relies on toFloat() and parseFloatText(), so the rules for numeric text stand
 * in one place. In the other direction floatText() calls appendFloatText(), which tries the quick
 * shortFixedText() before the general search of std::to_chars. The getters raise DbError for text
 * they cannot convert, while toFloat() and parseFloatText() return false.
 */
#include "platform/db/Value.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

#include "platform/db/DbError.h"

namespace varno::db {

const char* fieldTypeName(FieldType t) {
  switch (t) {
    case FieldType::Unknown: return "Unknown";
    case FieldType::String: return "String";
    case FieldType::Memo: return "Memo";
    case FieldType::Float: return "Float";
    case FieldType::Integer: return "Integer";
    case FieldType::Boolean: return "Boolean";
    case FieldType::DateTime: return "DateTime";
    case FieldType::Blob: return "Blob";
  }
  return "?";
}

// The shortest text of a value of up to six decimals below 1e9 (prices, weights, quantities),
// found without the general search: the digits of round(a * 10^k) for the fewest decimals k
// whose text reads back as a, when no neighbour of it and no text of k - 1 decimals reads back
// as a too (then the general search decides). False when the value is not of that kind.
bool shortFixedText(double a, char* out, size_t& length) {
  static constexpr double p10[] = {1, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6};
  if (!(a >= 0 && a < 1e9)) return false;  // a * 10^6 stays a whole number a double holds exactly
  if (a == std::trunc(a)) {
    length = static_cast<size_t>(std::to_chars(out, out + 24, static_cast<int64_t>(a)).ptr - out);
    return true;
  }
  for (int k = 1; k <= 6; ++k) {
    // For 12.5, k = 1 gives m = 125, and 125 / 10 reads back as 12.5, while 124 / 10 and 126 / 10
    // do not, so the digits are settled.
    const double m = std::nearbyint(a * p10[k]);
    // A division rounds as reading the decimal text does.
    if (m / p10[k] != a) continue;
    if ((m - 1) / p10[k] == a || (m + 1) / p10[k] == a) return false;
    const double lower = std::floor(a * p10[k - 1]);
    for (double c = lower - 1; c <= lower + 2; ++c)
      if (c >= 0 && c / p10[k - 1] == a) return false;
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, static_cast<int64_t>(m));
    const int len = static_cast<int>(r.ptr - buf);
    char* p = out;
    // Too few digits need zeros after the point: 0.05 has k = 2 and the single digit "5", so one
    // zero goes before it. Otherwise the digits are split, "125" with k = 1 giving "12.5".
    if (len <= k) {
      *p++ = '0';
      *p++ = '.';
      for (int z = len; z < k; ++z) *p++ = '0';
      std::memcpy(p, buf, static_cast<size_t>(len));
      p += len;
    } else {
      std::memcpy(p, buf, static_cast<size_t>(len - k));
      p += len - k;
      *p++ = '.';
      std::memcpy(p, buf + len - k, static_cast<size_t>(k));
      p += k;
    }
    length = static_cast<size_t>(p - out);
    return true;
  }
  return false;
}

void appendFloatText(std::string& out, double v) {
  // Negative zero also compares equal to 0, so it is written without a sign.
  if (v == 0) {
    out += '0';
    return;
  }
  char buf[64];
  size_t n = 0;
  // The digits start at buf + 1 so that a minus sign can go in front without moving them.
  if (shortFixedText(std::fabs(v), buf + 1, n)) {
    if (v < 0) {
      buf[0] = '-';
      out.append(buf, n + 1);
    } else {
      out.append(buf + 1, n);
    }
    return;
  }
  // Takes what shortFixedText() refuses, such as 1e20 or 0.1234567. The limits on the fixed form
  // below also keep its length well inside buf.
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  // to_chars may choose the exponent form ("1e+20"); the server and the screens
  // read plain digits better.
  if (std::memchr(buf, 'e', static_cast<size_t>(r.ptr - buf)) && std::fabs(v) < 1e21 && std::fabs(v) >= 1e-6)
    r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
  out.append(buf, r.ptr);
}

std::string floatText(double v) {
  std::string s;
  appendFloatText(s, v);
  return s;
}

bool parseFloatText(std::string_view t, double& out) {
  while (!t.empty() && (t.front() == ' ' || t.front() == '\t')) t.remove_prefix(1);
  while (!t.empty() && (t.back() == ' ' || t.back() == '\t')) t.remove_suffix(1);
  if (t.empty()) return false;
  std::string s;
  s.reserve(t.size());
  // A comma anywhere decides how points are read: "1.234,56" becomes "1234.56", but "1.234"
  // without a comma stays 1.234. A second comma turns into a second point, and the parse then
  // stops short and fails.
  bool comma = t.find(',') != std::string_view::npos;
  for (char c : t) {
    if (comma) {
      if (c == '.') continue;  // thousands
      if (c == ',') c = '.';
    }
    s += c;
  }
  const char* b = s.data();
  const char* e = b + s.size();
  // std::from_chars does not accept a leading plus sign.
  if (*b == '+') ++b;
  auto r = std::from_chars(b, e, out);
  // Trailing characters make the result false, yet out may already be written: "12x" stores 12.
  // Callers must not use out after a false result.
  return r.ec == std::errc() && r.ptr == e;
}

FieldType Value::type() const {
  // The numbers are positions in the declaration of v_; reordering the variant's alternatives
  // means changing each switch and index test here.
  switch (v_.index()) {
    case 1: return FieldType::Float;
    case 2: return FieldType::Integer;
    case 3: return FieldType::Boolean;
    case 4: return FieldType::DateTime;
    case 5: return std::get<Text>(v_).binary ? FieldType::Blob : FieldType::String;
    default: return FieldType::Unknown;
  }
}

bool Value::toFloat(double& out) const {
  switch (v_.index()) {
    case 1: out = std::get<double>(v_); return true;
    case 2: out = static_cast<double>(std::get<int64_t>(v_)); return true;
    case 3: out = std::get<bool>(v_) ? 1 : 0; return true;
    case 4: out = std::get<DateTime>(v_).days; return true;
    case 5: return parseFloatText(std::get<Text>(v_).s, out);
    default: return false;
  }
}

double Value::asFloat() const {
  if (v_.index() == 5) {
    const auto& s = std::get<Text>(v_).s;
    // Blank text counts as 0 here, whereas toFloat() returns false for it.
    if (s.find_first_not_of(" \t") == std::string::npos) return 0;
    double d;
    if (!parseFloatText(s, d)) throw DbError("'" + s + "' não é um valor numérico válido.");
    return d;
  }
  double d = 0;
  // The result can be ignored: text was handled above, and a null leaves d at 0.
  toFloat(d);
  return d;
}

int64_t Value::asInteger() const {
  // Returned directly because a double holds whole numbers exactly only up to 2^53;
  // 9007199254740993 would come back as 9007199254740992.
  if (v_.index() == 2) return std::get<int64_t>(v_);
  double d = asFloat();
  // The negated test also catches NaN, and the bound lies just under the int64_t maximum, so
  // llround cannot overflow. Halves round away from zero: 2.5 gives 3 and -2.5 gives -3.
  if (!(std::fabs(d) < 9.2e18)) throw DbError(floatText(d) + " não cabe num inteiro.");
  return std::llround(d);
}

std::string Value::asString() const {
  switch (v_.index()) {
    case 1: return floatText(std::get<double>(v_));
    case 2: return std::to_string(std::get<int64_t>(v_));
    case 3: return std::get<bool>(v_) ? "True" : "False";
    case 4: return std::get<DateTime>(v_).displayText();
    case 5: return std::get<Text>(v_).s;
    default: return {};
  }
}

void Value::appendText(std::string& out) const {
  if (v_.index() == 5) out += std::get<Text>(v_).s;
  else out += asString();
}

DateTime Value::asDateTime() const {
  switch (v_.index()) {
    case 4: return std::get<DateTime>(v_);
    case 5: {
      const auto& s = std::get<Text>(v_).s;
      if (s.find_first_not_of(" \t") == std::string::npos) return DateTime();
      DateTime d;
      if (!DateTime::parse(s, d)) throw DbError("'" + s + "' não é uma data válida.");
      return d;
    }
    default: return DateTime(asFloat());
  }
}

bool Value::asBoolean() const {
  switch (v_.index()) {
    case 3: return std::get<bool>(v_);
    case 5: {
      const auto& s = std::get<Text>(v_).s;
      if (s.empty()) return false;
      // Only the first letter counts, so "Sim", "true" and "yes" are all true. Text starting
      // otherwise is read as a number: "0" is false, and "abc" raises DbError.
      char c = static_cast<char>(std::tolower(static_cast<unsigned char>(s[0])));
      if (c == 't' || c == 's' || c == 'y') return true;
      if (c == 'f' || c == 'n') return false;
      return asFloat() != 0;
    }
    default: return asFloat() != 0;
  }
}

bool Value::operator==(const Value& o) const {
  if (isNull() || o.isNull()) return isNull() && o.isNull();
  auto numeric = [](size_t i) { return i == 1 || i == 2; };
  if (numeric(v_.index()) && numeric(o.v_.index())) {
    // Two integers are compared as integers, since large neighbours could become equal as doubles.
    if (v_.index() == 2 && o.v_.index() == 2) return std::get<int64_t>(v_) == std::get<int64_t>(o.v_);
    return asFloat() == o.asFloat();
  }
  // Different kinds are unequal here, so the text "5" is not the number 5, and a blob differs from
  // a string with the same bytes through its binary flag.
  return v_ == o.v_;
}

}  // namespace varno::db
