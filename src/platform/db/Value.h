#pragma once
// A dynamically typed value: what a field or a parameter holds. A null reads as
// 0 / "" / false through the typed getters, as the screens expect.
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "platform/db/DateTime.h"

namespace varno::db {

enum class FieldType {
  Unknown,
  String,    // VARCHAR2 / CHAR
  Memo,      // text LOB
  Float,     // every NUMBER
  Integer,   // 64-bit whole number (server integer columns, counts)
  Boolean,
  DateTime,  // DATE / TIMESTAMP
  Blob,      // binary LOB (bytes)
};

const char* fieldTypeName(FieldType t);

class Value {
 public:
  Value() = default;  // null
  Value(double v) : v_(v) {}
  Value(int v) : v_(static_cast<int64_t>(v)) {}
  Value(long v) : v_(static_cast<int64_t>(v)) {}
  Value(long long v) : v_(static_cast<int64_t>(v)) {}
  Value(unsigned v) : v_(static_cast<int64_t>(v)) {}
  Value(unsigned long v) : v_(static_cast<int64_t>(v)) {}
  Value(unsigned long long v) : v_(static_cast<int64_t>(v)) {}
  Value(bool v) : v_(v) {}
  Value(DateTime v) : v_(v) {}
  Value(std::string v) : v_(Text{std::move(v), false}) {}
  Value(std::string_view v) : v_(Text{std::string(v), false}) {}
  Value(const char* v) : v_(Text{std::string(v ? v : ""), false}) {}
  static Value blob(std::string bytes) {
    Value r;
    r.v_ = Text{std::move(bytes), true};
    return r;
  }

  bool isNull() const { return v_.index() == 0; }
  bool isEmptyText() const { return v_.index() == 5 && std::get<5>(v_).s.empty(); }
  // Float, Integer, Boolean, DateTime, String or Blob (Unknown when null).
  FieldType type() const;

  // Conversions; a text that is no number (or no date) raises DbError, an empty
  // text reads as null. Numbers as text use '.' and the shortest exact form.
  double asFloat() const;
  int64_t asInteger() const;       // rounds a float to the nearest whole number
  std::string asString() const;    // date-times as "dd/mm/yyyy[ hh:nn:ss]"
  void appendText(std::string& out) const;  // asString() added to out
  // The text (or blob bytes) the value holds, without a copy; empty for any other kind.
  std::string_view heldText() const {
    return v_.index() == 5 ? std::string_view(std::get<5>(v_).s) : std::string_view();
  }
  DateTime asDateTime() const;
  bool asBoolean() const;
  bool toFloat(double& out) const;  // false when null or not a number

  // Same type and value (null equals null). Numbers compare numerically across
  // Float/Integer.
  bool operator==(const Value& o) const;

 private:
  struct Text {
    std::string s;
    bool binary;
    bool operator==(const Text&) const = default;
  };
  std::variant<std::monostate, double, int64_t, bool, DateTime, Text> v_;
};

// Shortest text that reads back as the same double ("12.5", "123", "0.1").
std::string floatText(double v);
void appendFloatText(std::string& out, double v);
// floatText of a >= 0 (no sign) into out (room for 24 characters) when it is a whole number
// or has up to six decimals below 1e9, found quickly; false otherwise.
bool shortFixedText(double a, char* out, size_t& length);
// Parses a number written with '.' or with the Brazilian ',' decimal and '.'
// thousands ("1.234,56"); blanks around are allowed.
bool parseFloatText(std::string_view text, double& out);

}  // namespace varno::db
