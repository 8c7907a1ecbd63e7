#pragma once
// Plain data objects of the two outside services (trip monitoring, traceability):
// a type name and its properties in declaration order. Text and list properties
// are sent only when assigned; numbers and Booleans always hold a value; a
// date-time or decimal property may be unset.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/db/DateTime.h"

namespace varno::monitoring {

enum class PropKind { Text, Integer, Int64, Short, Byte, Boolean, DateTime, Decimal, List, Object };

class WireObject;

struct WireProp {
  std::string name;
  PropKind kind;
  std::string listItemType;  // List: the entries' type
  std::function<std::unique_ptr<WireObject>()> newItem;  // List: makes an entry
  bool assigned = false;     // Text/List: set at least once
  std::string text;          // Text
  int64_t integer = 0;       // Integer, Int64, Short, Byte
  bool boolean = false;
  std::optional<db::DateTime> dateTime;
  std::optional<double> decimal;
  std::vector<std::unique_ptr<WireObject>> list;
  std::unique_ptr<WireObject> object;
};

class WireObject {
 public:
  explicit WireObject(std::string type) : type_(std::move(type)) {}
  const std::string& type() const { return type_; }
  std::vector<WireProp>& props() { return props_; }
  const std::vector<WireProp>& props() const { return props_; }

  WireObject& declare(std::string name, PropKind kind);
  WireObject& declareList(std::string name, std::string itemType,
                          std::function<std::unique_ptr<WireObject>()> newItem);
  // Throws std::out_of_range naming the property when the type has none of that name.
  WireProp& prop(const std::string& name);
  const WireProp& prop(const std::string& name) const;

  void setText(const std::string& name, std::string value);
  void setInt(const std::string& name, int64_t value);
  void setBool(const std::string& name, bool value);
  void setDateTime(const std::string& name, std::optional<db::DateTime> value);
  void setDecimal(const std::string& name, std::optional<double> value);
  // Appends an entry to a list property (marks it assigned) and returns it.
  WireObject& add(const std::string& listName);
  // Marks a list as assigned (an empty list is then sent as an empty element).
  void assignList(const std::string& listName);
  WireObject& setObject(const std::string& name, std::unique_ptr<WireObject> o);

  const std::string& text(const std::string& name) const { return prop(name).text; }
  int64_t integer(const std::string& name) const { return prop(name).integer; }
  const std::vector<std::unique_ptr<WireObject>>& list(const std::string& name) const { return prop(name).list; }

 private:
  std::string type_;
  std::vector<WireProp> props_;
};

// Shortest decimal text of a value with '.' as separator, whatever the locale
// ("12.5", "0", "-3.25"). Never reads the process locale.
std::string decimalText(double v);
// Fixed decimals with '.' ("12.3" for 12.34 and 1 decimal); ties as printf does.
std::string fixedText(double v, int decimals);
// Rounds to the given decimals through fixedText (the "0.0" pattern of the sums).
double roundedDecimal(double v, int decimals);

}  // namespace varno::monitoring
