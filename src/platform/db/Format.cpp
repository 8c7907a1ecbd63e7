#include "platform/db/Format.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "platform/db/Value.h"

namespace varno::db {
namespace {

std::vector<std::string_view> splitSections(std::string_view p) {
  std::vector<std::string_view> out;
  size_t start = 0;
  char quote = 0;
  for (size_t i = 0; i < p.size(); ++i) {
    char c = p[i];
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == ';') {
      out.push_back(p.substr(start, i - start));
      start = i + 1;
    }
  }
  out.push_back(p.substr(start));
  return out;
}

struct Section {
  std::string prefix, suffix;
  int minInt = 0;
  int minDec = 0;
  int maxDec = 0;
  bool thousands = false;
  bool hasDigits = false;
};

Section parseSection(std::string_view s) {
  Section r;
  bool seenDigit = false, afterPoint = false;
  std::string pendingLiteral;
  for (size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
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
        if (!afterPoint) r.thousands = true;
      } else if (afterPoint) {
        ++r.maxDec;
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

// Decimal digits of |v| rounded half away from zero at `decimals` places,
// working on the shortest decimal form of the value.
void roundedDigits(double v, int decimals, std::string& intPart, std::string& fracPart) {
  std::string t = floatText(std::fabs(v));
  if (t.find('e') != std::string::npos) {  // below 1e-6: far under any pattern's decimals
    char b[400];
    std::snprintf(b, sizeof b, "%.*f", decimals + 2, std::fabs(v));
    t = b;
  }
  size_t dot = t.find('.');
  intPart = dot == std::string::npos ? t : t.substr(0, dot);
  fracPart = dot == std::string::npos ? "" : t.substr(dot + 1);
  if (static_cast<int>(fracPart.size()) > decimals) {
    bool up = fracPart[static_cast<size_t>(decimals)] >= '5';
    fracPart.resize(static_cast<size_t>(decimals));
    if (up) {
      std::string all = intPart + fracPart;
      int i = static_cast<int>(all.size()) - 1;
      while (i >= 0) {
        if (all[static_cast<size_t>(i)] == '9') {
          all[static_cast<size_t>(i)] = '0';
          --i;
        } else {
          ++all[static_cast<size_t>(i)];
          break;
        }
      }
      if (i < 0) all.insert(all.begin(), '1');
      intPart = all.substr(0, all.size() - fracPart.size());
      fracPart = all.substr(all.size() - fracPart.size());
    }
  }
  size_t nz = intPart.find_first_not_of('0');
  intPart = nz == std::string::npos ? "" : intPart.substr(nz);
}

}  // namespace

std::string generalFloatText(double value) {
  if (value == 0) return "0";
  char b[64];
  std::snprintf(b, sizeof b, "%.15g", value);
  std::string s = b;
  for (char& c : s)
    if (c == '.') c = ',';
  return s;
}

std::string formatFloat(std::string_view pattern, double value) {
  if (pattern.empty()) return generalFloatText(value);
  auto sections = splitSections(pattern);
  Section sec = parseSection(sections[0]);
  std::string ip, fp;
  roundedDigits(value, sec.maxDec, ip, fp);
  bool zero = ip.empty() && fp.find_first_not_of('0') == std::string::npos;
  bool negative = value < 0 && !zero;
  bool signWritten = false;
  if (zero && sections.size() >= 3 && !sections[2].empty()) {
    sec = parseSection(sections[2]);
    roundedDigits(0, sec.maxDec, ip, fp);
  } else if (negative && sections.size() >= 2 && !sections[1].empty()) {
    sec = parseSection(sections[1]);
    roundedDigits(value, sec.maxDec, ip, fp);
    signWritten = true;  // the negative section carries its own sign
  }
  if (!sec.hasDigits) return sec.prefix + sec.suffix;
  while (static_cast<int>(fp.size()) > sec.minDec && !fp.empty() && fp.back() == '0') fp.pop_back();
  while (static_cast<int>(fp.size()) < sec.minDec) fp += '0';
  while (static_cast<int>(ip.size()) < sec.minInt) ip.insert(ip.begin(), '0');
  std::string grouped;
  if (sec.thousands) {
    int n = static_cast<int>(ip.size());
    for (int i = 0; i < n; ++i) {
      if (i > 0 && (n - i) % 3 == 0) grouped += '.';
      grouped += ip[static_cast<size_t>(i)];
    }
  } else {
    grouped = ip;
  }
  std::string out = sec.prefix;
  if (negative && !signWritten) out += '-';
  out += grouped;
  if (!fp.empty()) {
    out += ',';
    out += fp;
  }
  out += sec.suffix;
  return out;
}

}  // namespace varno::db
