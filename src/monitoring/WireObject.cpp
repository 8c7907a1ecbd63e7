/*
 * Builds records whose properties are named at run time, and turns doubles into locale-free text.
 * A caller declares the properties first and then fills them by name; setters, add and assignList
 * find their target through prop, so an undeclared name throws instead of creating a property. The
 * objects own their list entries and nested objects. The number helpers build on each other:
 * roundedDecimal works on the digits from decimalText and finishes through fixedText.
 */
#include "monitoring/WireObject.h"

#include <charconv>
#include <cmath>
#include <stdexcept>

namespace varno::monitoring {

WireObject& WireObject::declare(std::string name, PropKind kind) {
  WireProp p;
  p.name = std::move(name);
  p.kind = kind;
  props_.push_back(std::move(p));
  return *this;
}

WireObject& WireObject::declareList(std::string name, std::string itemType,
                                    std::function<std::unique_ptr<WireObject>()> newItem) {
  WireProp p;
  p.name = std::move(name);
  p.kind = PropKind::List;
  p.listItemType = std::move(itemType);
  p.newItem = std::move(newItem);
  props_.push_back(std::move(p));
  return *this;
}

WireProp& WireObject::prop(const std::string& name) {
  // A linear search, so the first of two equal names wins. The reference points into props_, and a
  // later declare may move the elements and leave it dangling.
  for (auto& p : props_)
    if (p.name == name) return p;
  throw std::out_of_range(type_ + " não tem a propriedade " + name);
}

const WireProp& WireObject::prop(const std::string& name) const {
  return const_cast<WireObject*>(this)->prop(name);
}

void WireObject::setText(const std::string& name, std::string value) {
  auto& p = prop(name);
  p.text = std::move(value);
  p.assigned = true;
}
void WireObject::setInt(const std::string& name, int64_t value) { prop(name).integer = value; }
void WireObject::setBool(const std::string& name, bool value) { prop(name).boolean = value; }
void WireObject::setDateTime(const std::string& name, std::optional<db::DateTime> value) {
  prop(name).dateTime = value;
}
void WireObject::setDecimal(const std::string& name, std::optional<double> value) { prop(name).decimal = value; }

WireObject& WireObject::add(const std::string& listName) {
  auto& p = prop(listName);
  if (p.kind != PropKind::List) throw std::invalid_argument(listName + " não é uma lista");
  p.assigned = true;
  // Without a factory the entry has a type name but no properties. Entries are held by pointer, so
  // a returned reference survives later additions.
  p.list.push_back(p.newItem ? p.newItem() : std::make_unique<WireObject>(p.listItemType));
  return *p.list.back();
}

void WireObject::assignList(const std::string& listName) { prop(listName).assigned = true; }

// Takes ownership and destroys an object set earlier. The pointer must not be null, because the
// result refers to its target.
WireObject& WireObject::setObject(const std::string& name, std::unique_ptr<WireObject> o) {
  auto& p = prop(name);
  p.object = std::move(o);
  p.assigned = true;
  return *p.object;
}

std::string decimalText(double v) {
  if (v == 0) return "0";  // also -0
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  std::string s(buf, r.ptr);
  // to_chars may pick the exponent form for very small or large values: expand it.
  if (s.find('e') != std::string::npos) {
    auto f = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
    s.assign(buf, f.ptr);
  }
  return s;
}

std::string fixedText(double v, int decimals) {
  char buf[128];
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
  std::string s(buf, r.ptr);
  // A small negative value that rounds to zero loses its sign: -0.04 with 1 decimal gives "0.0",
  // not "-0.0".
  if (s.find_first_not_of("-0.") == std::string::npos && !s.empty() && s[0] == '-') s.erase(0, 1);
  return s;
}

double roundedDecimal(double v, int decimals) {
  // Round half away from zero on the shortest decimal form, as the "0.0" pattern does.
  std::string shortest = decimalText(std::fabs(v));
  auto dot = shortest.find('.');
  double out = std::fabs(v);
  if (dot != std::string::npos && shortest.size() - dot - 1 > static_cast<size_t>(decimals)) {
    std::string kept = shortest.substr(0, dot + 1 + decimals);
    char next = shortest[dot + 1 + decimals];
    double base = 0;
    std::from_chars(kept.data(), kept.data() + kept.size(), base);
    // For 12.25 and 1 decimal, kept is "12.2" and next is '5', so base becomes 12.3; fixedText
    // alone would give "12.2".
    if (next >= '5') base += std::pow(10.0, -decimals);
    // The addition can leave a binary residue, such as 0.2 + 0.1 = 0.30000000000000004. Printing
    // and reading back gives the double nearest to 0.3.
    std::string again = fixedText(base, decimals);
    std::from_chars(again.data(), again.data() + again.size(), out);
  }
  return v < 0 ? -out : out;
}

}  // namespace varno::monitoring
