#pragma once
// Named parameters of a SQL text and the scanner that finds them.
//
// ":name" outside quoted literals (also inside comments) is a parameter; "::" is a
// literal colon; names may be digits (":1"); a name used twice is one parameter
// with one value; names compare case-insensitively.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/db/DateTime.h"
#include "platform/db/Value.h"

namespace varno::db {

enum class ParamDirection { Input, Output, InputOutput, Result };

class Param {
 public:
  explicit Param(std::string name) : name_(std::move(name)) {}

  const std::string& name() const { return name_; }
  // The declared type; set by the typed setters, or by hand for an output.
  FieldType dataType() const { return type_; }
  void setDataType(FieldType t) { type_ = t; }
  ParamDirection direction() const { return dir_; }
  void setDirection(ParamDirection d) { dir_ = d; }

  const Value& value() const { return value_; }
  // Keeps the declared type; takes the value's type when none is declared.
  void setValue(const Value& v);
  void setAsString(std::string_view v);  // "" is bound as NULL
  void setAsFloat(double v);
  void setAsInteger(int64_t v);
  void setAsDateTime(DateTime v);
  void setAsBoolean(bool v);
  void setAsBlob(std::string bytes);
  void setAsMemo(std::string_view text);
  void clear() { value_ = Value(); }

  bool isNull() const;  // null, or an empty text
  double asFloat() const { return value_.asFloat(); }
  int64_t asInteger() const { return value_.asInteger(); }
  std::string asString() const { return value_.asString(); }
  DateTime asDateTime() const { return value_.asDateTime(); }
  bool asBoolean() const { return value_.asBoolean(); }

 private:
  std::string name_;
  FieldType type_ = FieldType::Unknown;
  ParamDirection dir_ = ParamDirection::Input;
  Value value_;
};

class Params {
 public:
  int count() const { return static_cast<int>(items_.size()); }
  Param& operator[](int i) const { return *items_.at(static_cast<size_t>(i)); }
  Param* find(std::string_view name) const;   // case-insensitive
  Param& byName(std::string_view name) const;  // DbError "Parâmetro '<name>' não encontrado." when absent
  Param& add(std::string_view name, FieldType type = FieldType::Unknown,
             ParamDirection dir = ParamDirection::Input);
  void clear() { items_.clear(); }
  // Replaces the list by these names, keeping value, type and direction of the
  // parameters whose names survive.
  void assignNames(const std::vector<std::string>& names);
  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }

 private:
  std::vector<std::unique_ptr<Param>> items_;
};

// Result of scanning a SQL text.
struct ParsedSql {
  // The text with each parameter outside comments replaced by "$n" (n counts the
  // distinct names in order of first use) and "::" by ":". Parameters inside
  // comments stay as they are written.
  std::string text;
  // Distinct names in "$n" order (only those used outside comments).
  std::vector<std::string> bound;
  // Every distinct name, in order of first appearance (comments included): the
  // query's parameter list.
  std::vector<std::string> all;
};
ParsedSql parseSqlParams(std::string_view sql);

bool equalsNoCase(std::string_view a, std::string_view b);
std::string upperAscii(std::string_view s);

}  // namespace varno::db
