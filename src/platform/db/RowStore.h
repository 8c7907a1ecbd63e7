#pragma once
// Row storage of a dataset. Rows as read stay in the server's text form (libpq's result,
// kept whole) until a cell is asked for; each cell is converted once, on first use.
// Rows written afterwards (a changed row gets a new physical row, so the row as read stays
// as the old value; inserted rows) are kept typed, one vector per column. Physical rows
// [0, readRows) are the result's, the rest the written ones. Used by Dataset; not meant
// for screens.
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/db/Value.h"

typedef struct pg_result PGresult;

namespace varno::db::detail {

// The server's bytea text output ("\\x4142..." or the escape form) appended as bytes.
void appendBytea(std::string& out, const char* s, int len);

struct Column {
  FieldType type = FieldType::String;
  int source = -1;  // column of the result; -1: a field no column provides

  bool isNumber() const { return type == FieldType::Float || type == FieldType::DateTime; }
  bool isInt() const { return type == FieldType::Integer || type == FieldType::Boolean; }
  bool isText() const { return !isNumber() && !isInt(); }

  // Any physical row.
  bool isNull(uint32_t row) const;
  double number(uint32_t row) const {       // Float (DateTime: its day count); 0 when null
    if (row >= readRowsCache_) return num[row - readRowsCache_];
    if (!readNum.empty()) {
      const double d = readNum[row];
      if (!isNotYet(d)) return d;
    }
    return readNumber(row);
  }
  int64_t integer(uint32_t row) const;      // Integer, Boolean; 0 when null
  std::string_view text(uint32_t row) const;  // String, Memo, Blob bytes; "" when null
  DateTime dateTime(uint32_t row) const { return DateTime(number(row)); }
  Value get(uint32_t row) const;

 private:
  friend struct RowStore;
  const struct RowStore* store_ = nullptr;
  // Cells of read rows converted so far (allocated on the first one).
  mutable std::vector<double> readNum;      // Float, DateTime: kNotYet until converted
  mutable std::vector<int64_t> readInt;     // Integer, Boolean
  mutable std::vector<uint8_t> readIntDone;
  mutable bool blobsDecoded = false;        // Blob: every read cell decoded into readBytes
  mutable std::vector<uint64_t> readOff;
  mutable std::vector<uint32_t> readLen;
  mutable std::string readBytes;
  // Written rows.
  std::vector<double> num;
  std::vector<int64_t> ints;
  std::vector<uint64_t> off;
  std::vector<uint32_t> len;
  std::string bytes;
  std::vector<uint8_t> null;

  double readNumber(uint32_t row) const;
  uint32_t readRowsCache_ = 0;  // the store's readRows, kept here for the inline path
  static constexpr uint64_t kNotYetBits = 0x7ff4'0000'0000'0badULL;
  static bool isNotYet(double d) {
    uint64_t b;
    std::memcpy(&b, &d, sizeof b);
    return b == kNotYetBits;
  }
  int64_t readInteger(uint32_t row) const;
  void decodeBlobs() const;
  void clear();
  void pushNull();
  void push(const Value& v);
  void set(uint32_t written, const Value& v);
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
  uint32_t readRows = 0;  // rows of the result

  RowStore() = default;
  RowStore(const RowStore&) = delete;
  RowStore& operator=(const RowStore&) = delete;

  // Columns of the given types; source: the result's column of each (-1: none).
  void reset(const std::vector<std::pair<FieldType, int>>& columns);
  // The read rows: the result, owned from now on (nullptr: none).
  void setResult(PGresult* res);
  const PGresult* result() const { return result_.get(); }
  void clear();
  uint32_t appendNulls();
  uint32_t append(const std::vector<Value>& values);
  uint32_t copyRow(uint32_t from);
  // Overwrites a written row (never one as read).
  void set(uint32_t row, size_t column, const Value& v);

 private:
  struct ResultDeleter {
    void operator()(PGresult* r) const;
  };
  std::unique_ptr<PGresult, ResultDeleter> result_;
};

}  // namespace varno::db::detail
