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

void appendFloatText(std::string& out, double v) {
  if (v == 0) {
    out += '0';
    return;
  }
  char buf[64];
  // A whole number a double holds exactly: its digits, which the shortest form is too.
  if (std::fabs(v) < 9007199254740992.0 && v == std::trunc(v)) {
    auto r = std::to_chars(buf, buf + sizeof buf, static_cast<int64_t>(v));
    out.append(buf, r.ptr);
    return;
  }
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
  if (*b == '+') ++b;
  auto r = std::from_chars(b, e, out);
  return r.ec == std::errc() && r.ptr == e;
}

FieldType Value::type() const {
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
    if (s.find_first_not_of(" \t") == std::string::npos) return 0;
    double d;
    if (!parseFloatText(s, d)) throw DbError("'" + s + "' não é um valor numérico válido.");
    return d;
  }
  double d = 0;
  toFloat(d);
  return d;
}

int64_t Value::asInteger() const {
  if (v_.index() == 2) return std::get<int64_t>(v_);
  double d = asFloat();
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
    if (v_.index() == 2 && o.v_.index() == 2) return std::get<int64_t>(v_) == std::get<int64_t>(o.v_);
    return asFloat() == o.asFloat();
  }
  return v_ == o.v_;
}

}  // namespace varno::db
