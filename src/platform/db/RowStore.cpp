/*
 * Keeps each column's cells in two parts: read rows, decoded on first use from the text in a libpq
 * result, and written rows, held in typed vectors. A physical row number below readRows goes to
 * the result through source; a higher one indexes the written vectors at row - readRows. RowStore
 * owns the result and grows all columns together, so one number addresses a whole record. reset
 * lays out the columns, then setResult supplies the read rows and empties the written ones, so
 * appending comes after it.
 */
#include "platform/db/RowStore.h"

#include <libpq-fe.h>

#include <charconv>
#include <cstring>

#include "platform/db/DbError.h"

namespace varno::db::detail {
namespace {

// A NaN no conversion gives (the server's 'NaN' reads as the quiet NaN): a read cell not
// converted yet.
double notYet() {
  // The bits must equal Column::kNotYetBits; isNotYet compares bits because a NaN is unequal even
  // to itself.
  double d;
  const uint64_t bits = 0x7ff4'0000'0000'0badULL;
  std::memcpy(&d, &bits, sizeof d);
  return d;
}

int hexNibble(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return 0;
}

}  // namespace

void appendBytea(std::string& out, const char* s, int len) {
  if (len >= 2 && s[0] == '\\' && s[1] == 'x') {
    // Each pair of hex digits makes one byte: \x4142 has length 6, so i = 2 gives 0x41 and i = 4
    // gives 0x42. An odd last digit is dropped.
    for (int i = 2; i + 1 < len; i += 2) out.push_back(static_cast<char>(hexNibble(s[i]) << 4 | hexNibble(s[i + 1])));
    return;
  }
  size_t n = 0;
  unsigned char* u = PQunescapeBytea(reinterpret_cast<const unsigned char*>(s), &n);
  if (u) {
    out.append(reinterpret_cast<char*>(u), n);
    PQfreemem(u);
  }
}

// ---------------------------------------------------------------- reading

bool Column::isNull(uint32_t row) const {
  if (row >= store_->readRows) return null[row - store_->readRows] != 0;
  return source < 0 || PQgetisnull(store_->result(), static_cast<int>(row), source);
}

double Column::readNumber(uint32_t row) const {
  if (readNum.empty()) readNum.assign(store_->readRows, notYet());
  double& d = readNum[row];
  if (!isNotYet(d)) return d;
  if (source < 0) return d = 0;
  const PGresult* r = store_->result();
  const int rr = static_cast<int>(row);
  const char* s = PQgetvalue(r, rr, source);
  const int len = PQgetlength(r, rr, source);
  // A null comes back as an empty text, which no number or date is written as.
  if (len == 0 && PQgetisnull(r, rr, source)) return d = 0;
  if (type == FieldType::DateTime) {
    DateTime t;
    if (!DateTime::parseServerText(std::string_view(s, static_cast<size_t>(len)), t) &&
        !DateTime::parse(std::string_view(s, static_cast<size_t>(len)), t))
      throw DbError(std::string("Data inválida vinda do servidor: ") + s);
    return d = t.days;
  }
  double v = 0;
  std::from_chars(s, s + len, v);
  return d = v;
}

int64_t Column::readInteger(uint32_t row) const {
  if (readInt.empty()) {
    readInt.assign(store_->readRows, 0);
    // Converted cells need their own flag, since every int64_t can be a real value and none is
    // free as a marker.
    readIntDone.assign(store_->readRows, 0);
  }
  if (readIntDone[row]) return readInt[row];
  const PGresult* r = store_->result();
  const int rr = static_cast<int>(row);
  int64_t v = 0;
  if (source >= 0 && !PQgetisnull(r, rr, source)) {
    const char* s = PQgetvalue(r, rr, source);
    if (type == FieldType::Boolean) v = s[0] == 't' ? 1 : 0;
    else std::from_chars(s, s + PQgetlength(r, rr, source), v);
  }
  readIntDone[row] = 1;
  return readInt[row] = v;
}

// Decodes the whole column at once, so views that text() returned into readBytes are not moved by
// a later decode. Cells of 3 bytes, null and 2 bytes give readOff 0, 3, 3 and readLen 3, 0, 2.
void Column::decodeBlobs() const {
  if (blobsDecoded) return;
  const PGresult* r = store_->result();
  const uint32_t n = store_->readRows;
  readOff.assign(n, 0);
  readLen.assign(n, 0);
  readBytes.clear();
  for (uint32_t i = 0; i < n; ++i) {
    const int rr = static_cast<int>(i);
    readOff[i] = readBytes.size();
    if (source < 0 || PQgetisnull(r, rr, source)) continue;
    appendBytea(readBytes, PQgetvalue(r, rr, source), PQgetlength(r, rr, source));
    readLen[i] = static_cast<uint32_t>(readBytes.size() - readOff[i]);
  }
  blobsDecoded = true;
}

int64_t Column::integer(uint32_t row) const {
  if (row >= store_->readRows) return ints[row - store_->readRows];
  return readInteger(row);
}

// The view does not own its bytes: a push or set on the column may move written text, and a new
// result frees the read text.
std::string_view Column::text(uint32_t row) const {
  if (row >= store_->readRows) {
    const uint32_t w = row - store_->readRows;
    return {bytes.data() + off[w], len[w]};
  }
  if (source < 0) return {};
  if (type == FieldType::Blob) {
    decodeBlobs();
    return {readBytes.data() + readOff[row], readLen[row]};
  }
  const int rr = static_cast<int>(row);
  return {PQgetvalue(store_->result(), rr, source), static_cast<size_t>(PQgetlength(store_->result(), rr, source))};
}

Value Column::get(uint32_t row) const {
  if (isNull(row)) return {};
  switch (type) {
    case FieldType::Float: return Value(number(row));
    case FieldType::DateTime: return Value(DateTime(number(row)));
    case FieldType::Integer: return Value(static_cast<long long>(integer(row)));
    case FieldType::Boolean: return Value(integer(row) != 0);
    case FieldType::Blob: return Value::blob(std::string(text(row)));
    default: return Value(text(row));
  }
}

// ---------------------------------------------------------------- written rows

void Column::clear() {
  readNum.clear();
  readInt.clear();
  readIntDone.clear();
  blobsDecoded = false;
  readOff.clear();
  readLen.clear();
  readBytes.clear();
  num.clear();
  ints.clear();
  off.clear();
  len.clear();
  bytes.clear();
  null.clear();
}

// A null still takes a slot in the value vectors, which keeps them aligned with null by written
// row.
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
    const size_t at = bytes.size();
    v.appendText(bytes);
    off.push_back(at);
    len.push_back(static_cast<uint32_t>(bytes.size() - at));
  }
  null.push_back(0);
}

void Column::set(uint32_t w, const Value& v) {
  if (v.isNull()) {
    null[w] = 1;
    return;
  }
  if (isNumber()) {
    num[w] = type == FieldType::DateTime ? v.asDateTime().days : v.asFloat();
  } else if (isInt()) {
    ints[w] = type == FieldType::Boolean ? (v.asBoolean() ? 1 : 0) : v.asInteger();
  } else {
    // New text goes to the end of bytes, so other rows' offsets hold whatever its length. With 10
    // bytes stored, setting "wxyz" gives off 10 and len 4; the replaced bytes stay until clear.
    const size_t at = bytes.size();
    v.appendText(bytes);
    off[w] = at;
    len[w] = static_cast<uint32_t>(bytes.size() - at);
  }
  null[w] = 0;
}

void RowStore::ResultDeleter::operator()(PGresult* r) const { PQclear(r); }

void RowStore::reset(const std::vector<std::pair<FieldType, int>>& columns) {
  result_.reset();
  cols.clear();
  cols.resize(columns.size());
  for (size_t i = 0; i < columns.size(); ++i) {
    cols[i].type = columns[i].first;
    cols[i].source = columns[i].second;
    cols[i].store_ = this;
  }
  physRows = readRows = 0;
}

void RowStore::setResult(PGresult* res) {
  for (auto& c : cols) c.clear();
  result_.reset(res);
  readRows = physRows = res ? static_cast<uint32_t>(PQntuples(res)) : 0;
  // number() tells read rows from written ones by this copy, so it must change together with
  // readRows.
  for (auto& c : cols) c.readRowsCache_ = readRows;
}

void RowStore::clear() {
  for (auto& c : cols) c.clear();
  result_.reset();
  physRows = readRows = 0;
  for (auto& c : cols) c.readRowsCache_ = 0;
}

uint32_t RowStore::appendNulls() {
  for (auto& c : cols) c.pushNull();
  return physRows++;
}

uint32_t RowStore::append(const std::vector<Value>& values) {
  // Missing trailing values become nulls and surplus ones are ignored, so each column grows by
  // exactly one cell.
  for (size_t i = 0; i < cols.size(); ++i) cols[i].push(i < values.size() ? values[i] : Value());
  return physRows++;
}

// The source row may be read or written. With 10 read rows and none written, copyRow(3) returns
// 10, whose cells sit at index 0 of the written vectors.
uint32_t RowStore::copyRow(uint32_t from) {
  for (auto& c : cols) c.push(c.get(from));
  return physRows++;
}

// row must be at least readRows, or the unsigned subtraction wraps to a huge index.
void RowStore::set(uint32_t row, size_t column, const Value& v) { cols[column].set(row - readRows, v); }

}  // namespace varno::db::detail
