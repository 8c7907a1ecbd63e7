/*
 * Turns doubles into text by number patterns, with '.' between thousands and ',' before the
 * decimals. The constructor splits a pattern at ';' into positive, negative and zero sections, and
 * parseSection reduces each to literals and digit counts. For each value, append rounds the
 * decimal digits with roundedDigits, picks the section from the rounded result, then pads, groups
 * and signs the digits. An empty pattern skips all this and gives a general form of up to 15
 * significant digits.
 */
#include "platform/db/Format.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/db/Value.h"

namespace varno::db {
namespace {

// Decimal digits of |v| rounded half away from zero at `decimals` places, worked out on
// the shortest decimal form of the value; no leading zeros in the integer part (which
// may be empty).
struct Digits {
  // ip and fp point into this buffer and are not terminated, so use them with their counts and do
  // not copy a Digits: the copy would point into the source.
  char buf[448];
  const char* ip = nullptr;
  size_t ipn = 0;
  const char* fp = nullptr;
  size_t fpn = 0;
};

void roundedDigits(double v, int decimals, Digits& d) {
  char* const t = d.buf + 1;  // room for a carry in front
  char* const end = d.buf + sizeof d.buf;
  const double a = std::fabs(v);
  size_t n;
  if (a == 0) {
    t[0] = '0';
    n = 1;
  } else if (shortFixedText(a, t, n)) {
    // the shortest form, found quickly
  } else {
    // The shortest form may be scientific, as "1e+05" for 100000, which the split at the point
    // below cannot use; such values are written again in fixed form.
    auto r = std::to_chars(t, end, a);
    n = static_cast<size_t>(r.ptr - t);
    if (std::memchr(t, 'e', n)) {
      if (a < 1e21 && a >= 1e-6) {
        r = std::to_chars(t, end, a, std::chars_format::fixed);
        n = static_cast<size_t>(r.ptr - t);
      } else {
        // Far under any pattern's decimals, or beyond every whole digit a double has.
        const int w = std::snprintf(t, static_cast<size_t>(end - t), "%.*f", decimals + 2, a);
        // snprintf returns the length it wanted, so n is held to the characters that fitted before
        // the terminator.
        n = w < 0 ? 0 : std::min(static_cast<size_t>(w), static_cast<size_t>(end - t) - 1);
      }
    }
  }
  const char* dot = static_cast<const char*>(std::memchr(t, '.', n));
  char* ip = t;
  size_t ipn = dot ? static_cast<size_t>(dot - t) : n;
  char* fp = dot ? const_cast<char*>(dot) + 1 : t + n;
  size_t fpn = dot ? n - ipn - 1 : 0;
  // Rounding on the decimal text gives what a user expects: 2.675 at two decimals has fraction
  // "675", its third digit is '5', and the result is 2.68, although the stored binary value lies
  // slightly below 2.675.
  if (decimals >= 0 && fpn > static_cast<size_t>(decimals)) {
    const bool up = fp[decimals] >= '5';
    fpn = static_cast<size_t>(decimals);
    if (up) {
      // Carry through the fraction, then the integer part; all nines gain a leading 1.
      bool carry = true;
      for (size_t i = fpn; carry && i-- > 0;) {
        if (fp[i] == '9') fp[i] = '0';
        else {
          ++fp[i];
          carry = false;
        }
      }
      for (size_t i = ipn; carry && i-- > 0;) {
        if (ip[i] == '9') ip[i] = '0';
        else {
          ++ip[i];
          carry = false;
        }
      }
      // 9.996 at two decimals turns "99" into "00" and "9" into "0" with the carry still set; the
      // 1 goes into the spare character before the number, giving 10.00.
      if (carry) {
        --ip;
        *ip = '1';
        ++ipn;
      }
    }
  }
  // 0.5 ends with no integer digits at all. append relies on this to detect zero and adds back the
  // zeros the pattern asks for.
  while (ipn && *ip == '0') {
    ++ip;
    --ipn;
  }
  d.ip = ip;
  d.ipn = ipn;
  d.fp = fp;
  d.fpn = fpn;
}

}  // namespace

NumberFormat::Section NumberFormat::parseSection(std::string_view s) {
  Section r;
  // seenDigit is set by a ',' or '.' placeholder as well as by '0' and '#'; from then on literals
  // no longer go to the prefix.
  bool seenDigit = false, afterPoint = false;
  std::string pendingLiteral;
  for (size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    // A quote is closed only by the same character, so one kind may stand inside the other. An
    // unclosed quote takes the rest of the section.
    if (c == '"' || c == '\'') {
      size_t j = s.find(c, i + 1);
      if (j == std::string_view::npos) j = s.size();
      (seenDigit ? pendingLiteral : r.prefix).append(s.substr(i + 1, j - i - 1));
      i = j;
      continue;
    }
    if (c == '0' || c == '#' || c == ',' || c == '.') {
      if (!pendingLiteral.empty()) {
        // A literal between placeholders: kept after the number.
        r.suffix += pendingLiteral;
        pendingLiteral.clear();
      }
      seenDigit = true;
      r.hasDigits = true;
      if (c == '.') {
        afterPoint = true;
      } else if (c == ',') {
        // A comma only switches grouping on; its position does not matter. "#,##0.00" gives
        // grouping, one integer digit at least and exactly two decimals.
        if (!afterPoint) r.thousands = true;
      } else if (afterPoint) {
        ++r.maxDec;
        // A '0' makes every decimal place up to it compulsory: "0.0#" has a minimum of 1 and a
        // maximum of 2.
        if (c == '0') r.minDec = r.maxDec;
      } else if (c == '0') {
        ++r.minInt;
      } else if (r.minInt > 0) {
        ++r.minInt;  // "0#" behaves as "00"
      }
      continue;
    }
    (seenDigit ? pendingLiteral : r.prefix) += c;
  }
  r.suffix += pendingLiteral;
  return r;
}

NumberFormat::NumberFormat(std::string_view p) {
  if (p.empty()) return;
  general_ = false;
  // Sections split at ';' outside quotes.
  std::string_view parts[3];
  size_t count = 0, start = 0;
  char quote = 0;
  for (size_t i = 0; i < p.size() && count < 2; ++i) {
    const char c = p[i];
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == ';') {
      parts[count++] = p.substr(start, i - start);
      start = i + 1;
    }
  }
  // A third ';' and what follows belong to the zero section, as the sections were read before.
  std::string_view rest = p.substr(start);
  // With two cuts made, rest is the zero section; it ends at the next ';' outside quotes, and the
  // text after that is not used.
  if (count == 2) {
    quote = 0;
    size_t cut = rest.size();
    for (size_t i = 0; i < rest.size(); ++i) {
      const char c = rest[i];
      if (quote) {
        if (c == quote) quote = 0;
      } else if (c == '"' || c == '\'') {
        quote = c;
      } else if (c == ';') {
        cut = i;
        break;
      }
    }
    rest = rest.substr(0, cut);
  }
  parts[count++] = rest;
  positive_ = parseSection(parts[0]);
  // An empty section counts as absent: with "0.00;;-" negatives use the positive section and get a
  // '-'.
  if (count >= 2 && !parts[1].empty()) {
    hasNegative_ = true;
    negative_ = parseSection(parts[1]);
  }
  if (count >= 3 && !parts[2].empty()) {
    hasZero_ = true;
    zero_ = parseSection(parts[2]);
  }
}

void NumberFormat::append(std::string& out, double value) const {
  if (general_) {
    if (value == 0) {
      out += '0';
      return;
    }
    // As printf's "%.15g": a whole number below 1e15 is its digits.
    char b[64];
    // The bound also keeps the cast within int64_t.
    if (std::fabs(value) < 1e15 && value == std::trunc(value)) {
      const auto r = std::to_chars(b, b + sizeof b, static_cast<int64_t>(value));
      out.append(b, r.ptr);
      return;
    }
    const auto r = std::to_chars(b, b + sizeof b, value, std::chars_format::general, 15);
    for (const char* p = b; p < r.ptr; ++p) out += *p == '.' ? ',' : *p;
    return;
  }
  const Section* sec = &positive_;
  Digits d;
  roundedDigits(value, sec->maxDec, d);
  // Zero is judged after rounding by the positive section, so -0.004 under "0.00" counts as zero
  // and gets no minus sign.
  bool zero = d.ipn == 0;
  for (size_t i = 0; zero && i < d.fpn; ++i) zero = d.fp[i] == '0';
  const bool negative = value < 0 && !zero;
  bool signWritten = false;
  if (zero && hasZero_) {
    sec = &zero_;
    roundedDigits(0, sec->maxDec, d);
  } else if (negative && hasNegative_) {
    sec = &negative_;
    roundedDigits(value, sec->maxDec, d);
    signWritten = true;  // the negative section carries its own sign
  }
  // A section of literals alone, such as "-" for zero, prints its text without the number.
  if (!sec->hasDigits) {
    out += sec->prefix;
    out += sec->suffix;
    return;
  }
  // Optional zeros are dropped: 2.999 under "0.0#" rounds to 3.00 and prints "3,0".
  size_t fpn = d.fpn;
  while (static_cast<int>(fpn) > sec->minDec && fpn && d.fp[fpn - 1] == '0') --fpn;
  const size_t padInt = d.ipn < static_cast<size_t>(sec->minInt) ? static_cast<size_t>(sec->minInt) - d.ipn : 0;
  const size_t digits = d.ipn + padInt;
  out += sec->prefix;
  // The sign follows the prefix: -5 under "R$ 0.00" gives "R$ -5,00".
  if (negative && !signWritten) out += '-';
  for (size_t i = 0; i < digits; ++i) {
    // Padding zeros are grouped too: 12 under "0,000" gives "0.012".
    if (sec->thousands && i > 0 && (digits - i) % 3 == 0) out += '.';
    out += i < padInt ? '0' : d.ip[i - padInt];
  }
  const size_t padDec = fpn < static_cast<size_t>(sec->minDec) ? static_cast<size_t>(sec->minDec) - fpn : 0;
  // The comma appears only with a decimal to follow, so 3 under "0.##" is "3".
  if (fpn + padDec) {
    out += ',';
    out.append(d.fp, fpn);
    out.append(padDec, '0');
  }
  out += sec->suffix;
}

std::string generalFloatText(double value) { return NumberFormat().format(value); }

// The pattern is parsed on each call; for many values keep a NumberFormat, as Field does.
std::string formatFloat(std::string_view pattern, double value) { return NumberFormat(pattern).format(value); }

}  // namespace varno::db
