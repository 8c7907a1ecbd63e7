#pragma once
// Compact row storage of a dataset: one typed vector per column (numbers as
// doubles or 64-bit integers, texts and bytes in one buffer per column). Rows are
// appended; a changed row gets a new physical row so the row as read stays as the
// old value. Used by Dataset; not meant for screens.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/db/Value.h"

namespace varno::db::detail {

struct Column {
  FieldType type = FieldType::String;
  std::vector<double> num;     // Float, DateTime
  std::vector<int64_t> ints;   // Integer, Boolean
  std::vector<uint64_t> off;   // String, Memo, Blob: start in bytes
  std::vector<uint32_t> len;
  std::string bytes;
  std::vector<uint8_t> null;

  bool isNumber() const { return type == FieldType::Float || type == FieldType::DateTime; }
  bool isInt() const { return type == FieldType::Integer || type == FieldType::Boolean; }
  bool isText() const { return !isNumber() && !isInt(); }
  size_t size() const { return null.size(); }
  void reserve(size_t rows);
  void clear();
  void pushNull();
  void push(const Value& v);  // converts to the column's type
  void set(size_t row, const Value& v);
  Value get(size_t row) const;
  bool isNull(size_t row) const { return null[row] != 0; }
  std::string_view text(size_t row) const { return {bytes.data() + off[row], len[row]}; }
};

enum class RowStatus : uint8_t { Unmodified, Modified, Inserted, Deleted };

struct RowRec {
  uint32_t cur = 0;     // physical row with the current values
  uint32_t old = 0;     // physical row as read (== cur while unmodified)
  uint32_t id = 0;      // identity of the logical row within one open
  RowStatus status = RowStatus::Unmodified;
  bool applied = false;      // its statement ran in the open transaction
  bool wasDeleted = false;   // restored by cancelUpdates to this place
};

struct RowStore {
  std::vector<Column> cols;
  uint32_t physRows = 0;
  void clear() {
    for (auto& c : cols) c.clear();
    physRows = 0;
  }
  uint32_t appendNulls();
  uint32_t append(const std::vector<Value>& values);
  uint32_t copyRow(uint32_t from);
};

}  // namespace varno::db::detail
