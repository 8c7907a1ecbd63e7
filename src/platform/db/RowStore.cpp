#include "platform/db/RowStore.h"

namespace varno::db::detail {

void Column::reserve(size_t rows) {
  null.reserve(rows);
  if (isNumber()) num.reserve(rows);
  else if (isInt()) ints.reserve(rows);
  else {
    off.reserve(rows);
    len.reserve(rows);
  }
}

void Column::clear() {
  num.clear();
  ints.clear();
  off.clear();
  len.clear();
  bytes.clear();
  null.clear();
}

void Column::pushNull() {
  null.push_back(1);
  if (isNumber()) num.push_back(0);
  else if (isInt()) ints.push_back(0);
  else {
    off.push_back(bytes.size());
    len.push_back(0);
  }
}

void Column::push(const Value& v) {
  if (v.isNull()) {
    pushNull();
    return;
  }
  if (isNumber()) {
    num.push_back(type == FieldType::DateTime ? v.asDateTime().days : v.asFloat());
  } else if (isInt()) {
    ints.push_back(type == FieldType::Boolean ? (v.asBoolean() ? 1 : 0) : v.asInteger());
  } else {
    std::string s = v.asString();
    off.push_back(bytes.size());
    len.push_back(static_cast<uint32_t>(s.size()));
    bytes += s;
  }
  null.push_back(0);
}

void Column::set(size_t row, const Value& v) {
  if (v.isNull()) {
    null[row] = 1;
    return;
  }
  if (isNumber()) {
    num[row] = type == FieldType::DateTime ? v.asDateTime().days : v.asFloat();
  } else if (isInt()) {
    ints[row] = type == FieldType::Boolean ? (v.asBoolean() ? 1 : 0) : v.asInteger();
  } else {
    std::string s = v.asString();
    off[row] = bytes.size();
    len[row] = static_cast<uint32_t>(s.size());
    bytes += s;
  }
  null[row] = 0;
}

Value Column::get(size_t row) const {
  if (null[row]) return {};
  switch (type) {
    case FieldType::Float: return Value(num[row]);
    case FieldType::DateTime: return Value(DateTime(num[row]));
    case FieldType::Integer: return Value(static_cast<long long>(ints[row]));
    case FieldType::Boolean: return Value(ints[row] != 0);
    case FieldType::Blob: return Value::blob(std::string(text(row)));
    default: return Value(text(row));
  }
}

uint32_t RowStore::appendNulls() {
  for (auto& c : cols) c.pushNull();
  return physRows++;
}

uint32_t RowStore::append(const std::vector<Value>& values) {
  for (size_t i = 0; i < cols.size(); ++i) cols[i].push(i < values.size() ? values[i] : Value());
  return physRows++;
}

uint32_t RowStore::copyRow(uint32_t from) {
  for (auto& c : cols) c.push(c.get(from));
  return physRows++;
}

}  // namespace varno::db::detail
