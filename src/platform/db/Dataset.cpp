/*
 * Holds query rows in memory as a cursor that can be browsed, filtered, edited and written back. A
 * load runs beginLoad, the filling of the column store, then endLoad, which creates one record per
 * row; a record carries the store row of its current values, that of its old values, a status and
 * an id. The view lists the indexes of the visible records and the position is an index into that
 * view, so code that inserts or erases records has to correct both. Typed values stay in an edit
 * buffer until post() moves them into the store and, without cached updates, writes the row at
 * once. Inside a transaction written rows are only marked as applied, and the transaction's end
 * settles them or leaves them pending.
 */
#include "platform/db/Dataset.h"

#include <algorithm>

#include "platform/db/Connection.h"
#include "platform/db/Param.h"

namespace varno::db {

// Shared by all datasets, so a load number is not repeated between two of them and a bookmark's
// row id is trusted only for the load it was taken from.
uint64_t Dataset::s_generation = 0;

namespace {

using detail::RowStatus;

// Cuts at ';' or ',' and trims spaces; empty parts are dropped, so " CODIGO ; NOME;" gives two
// names. The loop runs one step past the end so that the last name is flushed without a trailing
// separator.
std::vector<std::string> splitNames(std::string_view s) {
  std::vector<std::string> out;
  size_t start = 0;
  for (size_t i = 0; i <= s.size(); ++i) {
    if (i == s.size() || s[i] == ';' || s[i] == ',') {
      std::string_view part = s.substr(start, i - start);
      while (!part.empty() && part.front() == ' ') part.remove_prefix(1);
      while (!part.empty() && part.back() == ' ') part.remove_suffix(1);
      if (!part.empty()) out.emplace_back(part);
      start = i + 1;
    }
  }
  return out;
}

// Null matches only null. The row's type decides the comparison: numbers, dates and booleans are
// compared as doubles, and a wanted value that does not convert to a number is simply no match.
bool sameValue(const Value& row, const Value& want, const LocateOptions& o) {
  if (row.isNull() || want.isNull()) return row.isNull() && want.isNull();
  FieldType rt = row.type();
  if (rt == FieldType::Float || rt == FieldType::Integer || rt == FieldType::DateTime || rt == FieldType::Boolean) {
    double w;
    if (want.type() == FieldType::DateTime) w = want.asDateTime().days;
    else if (!want.toFloat(w)) return false;
    double r = rt == FieldType::DateTime ? row.asDateTime().days : row.asFloat();
    return r == w;
  }
  std::string a = row.asString(), b = want.asString();
  // Only the row's text is shortened: row "MARIA" matches a wanted "MAR", but row "MA" does not.
  if (o.partialKey && a.size() > b.size()) a.resize(b.size());
  return o.caseInsensitive ? equalsNoCase(a, b) : a == b;
}

// Converts a value written to a field to the field's type ("" is null).
Value convertTo(FieldType t, Value v) {
  if (v.isNull()) return v;
  const FieldType vt = v.type();
  // Tested before the switch so that an empty text written to a number or date field becomes null
  // instead of going through a conversion.
  if (vt == FieldType::String && v.isEmptyText()) return Value();
  switch (t) {
    case FieldType::Float: return vt == FieldType::Float ? v : Value(v.asFloat());
    case FieldType::Integer: return vt == FieldType::Integer ? v : Value(static_cast<long long>(v.asInteger()));
    case FieldType::Boolean: return vt == FieldType::Boolean ? v : Value(v.asBoolean());
    case FieldType::DateTime: return vt == FieldType::DateTime ? v : Value(v.asDateTime());
    case FieldType::Blob: return vt == FieldType::Blob ? v : Value::blob(v.asString());
    case FieldType::String:
    case FieldType::Memo: return vt == FieldType::String ? v : Value(v.asString());
    default: return v;
  }
}

}  // namespace

// Points field reads at one record for the length of a scope. The earlier index comes back even
// when a filter or a write throws, which also lets scopes nest.
struct ProbeScope {
  int& slot;
  int saved;
  ProbeScope(int& s, int v) : slot(s), saved(s) { slot = v; }
  ~ProbeScope() { slot = saved; }
};

Dataset::Dataset() = default;

// Leaves the connection first, so that it keeps no pointer to a dead dataset. No close events run
// here. The listeners are told directly, not through notify(), so they hear of it even while
// controls are disabled; the copy of the list lets them remove themselves during the call.
Dataset::~Dataset() {
  if (registered_) registered_->removeDataset(this);
  auto ls = listeners_;
  for (auto* l : ls) l->datasetDestroyed(*this);
}

template <class F>
void Dataset::notify(F&& f) {
  // While controls are disabled notifications are dropped, not queued; enableControls() makes up
  // for them with a single dataChanged.
  if (disabled_ > 0 || listeners_.empty()) return;
  // Iterates over a copy because a listener may add or remove listeners while it is being called.
  auto ls = listeners_;
  for (auto* l : ls) f(*l);
}

void Dataset::notifyLayout() {
  notify([&](DatasetListener& l) { l.layoutChanged(*this); });
}
void Dataset::notifyDataChanged() {
  notify([&](DatasetListener& l) { l.dataChanged(*this); });
}

void Dataset::addListener(DatasetListener* l) {
  if (l && std::find(listeners_.begin(), listeners_.end(), l) == listeners_.end()) listeners_.push_back(l);
}
void Dataset::removeListener(DatasetListener* l) {
  listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), l), listeners_.end());
}
// Disabling nests: only the call that brings the counter back to zero notifies, and a surplus call
// does nothing.
void Dataset::enableControls() {
  if (disabled_ > 0 && --disabled_ == 0) notifyDataChanged();
}

void Dataset::requireActive() const {
  if (!active()) throw DbError("Operação não permitida: o conjunto de dados " + name_ + " está fechado.");
}

void Dataset::setState(DatasetState s) {
  if (state_ == s) return;
  state_ = s;
  notify([&](DatasetListener& l) { l.stateChanged(*this); });
}

// ---------------------------------------------------------------- fields

Field* Dataset::findField(std::string_view name) const {
  for (Field* f : fields_)
    if (equalsNoCase(f->name_, name)) return f;
  return nullptr;
}

// Unlike findField(), raises when the name is not in the current layout.
Field& Dataset::fieldByName(std::string_view name) const {
  if (Field* f = findField(name)) return *f;
  throw DbError((name_.empty() ? std::string() : name_ + ": ") + "Campo '" + std::string(name) + "' não encontrado.");
}

// Declares a field ahead of the load. The mark set here makes beginLoad() keep this type over the
// column's and give the field a store column even when the result has none of that name. A field
// already in the pool is changed in place, so pointers to it stay good.
Field& Dataset::addField(std::string_view name, FieldType type, int size) {
  if (active()) throw DbError("Campos só podem ser definidos com o conjunto de dados " + name_ + " fechado.");
  std::string up = upperAscii(name);
  for (auto& f : fieldPool_)
    if (f->name_ == up) {
      f->type_ = type;
      f->size_ = size;
      f->defined_ = true;
      return *f;
    }
  fieldPool_.push_back(std::unique_ptr<Field>(new Field(this, up, type, FieldKind::Extra, size)));
  fieldPool_.back()->defined_ = true;
  if (std::find(fields_.begin(), fields_.end(), fieldPool_.back().get()) == fields_.end()) {
    fieldPool_.back()->index_ = static_cast<int>(fields_.size());
    fields_.push_back(fieldPool_.back().get());
  }
  return *fieldPool_.back();
}

// Rebuilds the field list for a new result. Field objects stay in the pool and are matched by
// name, so a Field pointer held by a caller survives a reload; one that has no column this time
// keeps column -1 and its reads raise.
void Dataset::beginLoad(const std::vector<ColumnDef>& columns) {
  for (auto& f : fieldPool_) {
    f->index_ = -1;
    f->column_ = -1;
  }
  fields_.clear();
  std::vector<std::pair<FieldType, int>> storeColumns;
  storeColumns.reserve(columns.size());
  std::vector<std::string> seen;
  for (const auto& def : columns) {
    // Unquoted names come back in lower case and read as Oracle's upper-case ones;
    // a name with capitals was a quoted alias and keeps its case ("Razão Social").
    std::string nm = def.name.find_first_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ") == std::string::npos ? upperAscii(def.name)
                                                                                               : def.name;
    // A repeated column name gets a suffix, as the original did ("CODIGO_1").
    std::string unique = nm;
    // Three columns called CODIGO become CODIGO, CODIGO_1 and CODIGO_2; a suffixed name that is
    // itself taken moves on to the next number.
    for (int k = 1; std::find(seen.begin(), seen.end(), unique) != seen.end(); ++k) unique = nm + "_" + std::to_string(k);
    seen.push_back(unique);
    Field* f = nullptr;
    for (auto& p : fieldPool_)
      if (p->name_ == unique) f = p.get();
    if (!f) {
      fieldPool_.push_back(std::unique_ptr<Field>(new Field(this, unique, def.type, FieldKind::Data, def.size)));
      f = fieldPool_.back().get();
    }
    f->kind_ = FieldKind::Data;
    // A field defined by code keeps its declared type over the column's.
    if (!f->defined_) f->type_ = def.type;
    // A column that reports size 0 leaves the size already known.
    f->size_ = def.size ? def.size : f->size_;
    f->column_ = static_cast<int>(storeColumns.size());
    // The second number is the column's place in the result; the extra columns added below get -1
    // because no result column feeds them.
    storeColumns.emplace_back(f->type_, static_cast<int>(storeColumns.size()));
    f->index_ = static_cast<int>(fields_.size());
    fields_.push_back(f);
  }
  // Fields declared by code but absent from the result come after the result's columns, with
  // storage of their own.
  for (auto& p : fieldPool_) {
    if (!p->defined_ || p->column_ >= 0) continue;
    p->kind_ = FieldKind::Extra;
    p->column_ = static_cast<int>(storeColumns.size());
    storeColumns.emplace_back(p->type_, -1);
    p->index_ = static_cast<int>(fields_.size());
    fields_.push_back(p.get());
  }
  store_.reset(storeColumns);
  ++layout_;
}

// Completes a load: each record starts with its current and old values on the same store row,
// which is what an unmodified row looks like. Row ids run on from the previous load, and the
// filter is applied here, before open() has set the Browse state.
void Dataset::endLoad(uint32_t nRows) {
  // Rows beyond the result's (none from a subclass that reads no result) are null rows.
  while (store_.physRows < nRows) store_.appendNulls();
  rows_.clear();
  rows_.resize(nRows);
  for (uint32_t i = 0; i < nRows; ++i) {
    rows_[i].cur = rows_[i].old = i;
    rows_[i].id = nextRowId_++;
  }
  generation_ = ++s_generation;
  forceVisibleId_ = 0;
  rebuildView(0, false);
}

// ---------------------------------------------------------------- open / close

void Dataset::open() {
  if (active()) return;
  fire(beforeOpen);
  try {
    doOpen();
  } catch (...) {
    // A failed load leaves nothing half read behind. The state has not changed yet, so the dataset
    // simply remains closed and afterOpen does not fire.
    rows_.clear();
    view_.clear();
    store_.clear();
    throw;
  }
  // Registered only after a successful load, so the connection can close this dataset with itself.
  if (Connection* c = updateConnection()) {
    c->addDataset(this);
    registered_ = c;
  }
  pos_ = view_.empty() ? -1 : 0;
  bof_ = true;
  eof_ = view_.empty();
  setState(DatasetState::Browse);
  notifyDataChanged();
  fire(afterOpen);
  if (!view_.empty()) doAfterScroll();
}

// A pending edit is thrown away, neither posted nor cancelled with events; callers that want to
// keep it have to post first. beforeClose runs before anything is touched, so an exception from it
// leaves the dataset open.
void Dataset::close() {
  if (!active()) return;
  fire(beforeClose);
  buf_.clear();
  editRec_ = -1;
  modified_ = false;
  doClose();
  rows_.clear();
  view_.clear();
  store_.clear();
  pos_ = -1;
  bof_ = eof_ = true;
  if (registered_) {
    registered_->removeDataset(this);
    registered_ = nullptr;
  }
  setState(DatasetState::Inactive);
  notifyDataChanged();
  fire(afterClose);
}

// Closes the dataset when its connection goes away. The registration is cleared first so that
// close() does not call back into the connection. The close handlers are set aside for the
// duration, so they do not run, and are put back afterwards for a later open.
void Dataset::connectionGone() {
  registered_ = nullptr;
  connectionClosed();
  if (!active()) return;
  Event before = std::move(beforeClose), after = std::move(afterClose);
  beforeClose = nullptr;
  afterClose = nullptr;
  try {
    close();
  } catch (...) {
  }
  beforeClose = std::move(before);
  afterClose = std::move(after);
}

// Runs the query again without open or close events and returns to the same row. Row ids change
// with the load, so the row is found through the key values saved in the bookmark beforehand; if
// it is no longer there the cursor goes to the first row.
void Dataset::reload() {
  Bookmark b = bookmark();
  buf_.clear();
  editRec_ = -1;
  modified_ = false;
  doOpen();
  pos_ = view_.empty() ? -1 : 0;
  bof_ = true;
  eof_ = view_.empty();
  if (!b.empty()) {
    int at = findByKey(b.keyFields, b.keyValues);
    if (at >= 0) {
      pos_ = at;
      bof_ = eof_ = false;
    }
  }
  setState(DatasetState::Browse);
  notifyDataChanged();
}

void Dataset::refresh() {
  requireActive();
  // reload() drops the edit buffer, so a pending change has to be posted before it.
  checkBrowseMode();
  reload();
}

// ---------------------------------------------------------------- reading


Value Dataset::readValue(const Field& f) const {
  // While a record is being probed the open check is skipped: endLoad() filters rows before the
  // dataset counts as open, and the filter reads its fields through here.
  if (probeRec_ < 0) requireActive();
  if (f.column_ < 0) throw DbError("Campo '" + f.name_ + "' não está no resultado de " + name_ + ".");
  if (readFromBuffer()) return buf_[static_cast<size_t>(f.column_)];
  const detail::RowRec* r = readRec();
  if (!r) return {};
  return store_.cols[static_cast<size_t>(f.column_)].get(r->cur);
}

// Gives the values the row had before its pending change. An inserted row has none and reads as
// null, even once its statement has run inside the open transaction.
Value Dataset::readOldValue(const Field& f) const {
  if (probeRec_ < 0) requireActive();
  if (f.column_ < 0) throw DbError("Campo '" + f.name_ + "' não está no resultado de " + name_ + ".");
  const detail::RowRec* r;
  if (probeRec_ < 0 && isEditing() && editRec_ >= 0) r = &rows_[static_cast<size_t>(editRec_)];
  else r = readRec();
  if (!r || r->status == RowStatus::Inserted) return {};
  return store_.cols[static_cast<size_t>(f.column_)].get(r->old);
}

// Finds a cell for a writer without building a Value. Null sets no output; Buffered sets only
// value, which points into the edit buffer and must be used before that buffer changes; Stored
// sets column and row.
Dataset::CellKind Dataset::writeCell(const Field& f, bool old, const detail::Column*& column, uint32_t& row,
                                     const Value*& value) const {
  if (probeRec_ < 0) requireActive();
  if (f.column_ < 0) throw DbError("Campo '" + f.name_ + "' não está no resultado de " + name_ + ".");
  const detail::RowRec* r;
  if (old) {
    r = probeRec_ < 0 && isEditing() && editRec_ >= 0 ? &rows_[static_cast<size_t>(editRec_)] : readRec();
    if (!r || r->status == RowStatus::Inserted) return CellKind::Null;
  } else {
    if (readFromBuffer()) {
      value = &buf_[static_cast<size_t>(f.column_)];
      return CellKind::Buffered;
    }
    r = readRec();
    if (!r) return CellKind::Null;
  }
  column = &store_.cols[static_cast<size_t>(f.column_)];
  row = old ? r->old : r->cur;
  return CellKind::Stored;
}

bool Dataset::isNullAt(int row, const Field& f) const { return valueAt(row, f).isNull(); }

// row is a place in the view, not a record index; out of range gives null. The row being edited
// shows its typed values, without moving the cursor.
Value Dataset::valueAt(int row, const Field& f) const {
  if (row < 0 || row >= recordCount() || f.column_ < 0) return {};
  uint32_t rec = view_[static_cast<size_t>(row)];
  if (isEditing() && static_cast<int>(rec) == editRec_ && !buf_.empty()) return buf_[static_cast<size_t>(f.column_)];
  return store_.cols[static_cast<size_t>(f.column_)].get(rows_[rec].cur);
}

// Numeric columns are read straight from the store, which avoids a Value per cell; the row being
// edited and other column types go through valueAt(). A bad row or missing column gives 0.
double Dataset::asFloatAt(int row, const Field& f) const {
  if (row < 0 || row >= recordCount() || f.column_ < 0) return 0;
  uint32_t rec = view_[static_cast<size_t>(row)];
  const auto& c = store_.cols[static_cast<size_t>(f.column_)];
  if (!(isEditing() && static_cast<int>(rec) == editRec_) && c.isNumber()) return c.number(rows_[rec].cur);
  return valueAt(row, f).asFloat();
}

// An empty result does not prove an empty text: it is also what a column that is not text, or the
// row being edited, gives. Callers then have to ask valueAt().
std::string_view Dataset::textAt(int row, const Field& f) const {
  if (row < 0 || row >= recordCount() || f.column_ < 0) return {};
  uint32_t rec = view_[static_cast<size_t>(row)];
  const auto& c = store_.cols[static_cast<size_t>(f.column_)];
  if (!c.isText()) return {};
  // The row being edited is in the edit buffer: read it through valueAt.
  if (isEditing() && static_cast<int>(rec) == editRec_ && !buf_.empty()) return {};
  return c.text(rows_[rec].cur);
}

// nullptr means there is no stored cell to read directly, and physRow is then left unset; fall
// back on valueAt().
const detail::Column* Dataset::cellAt(int row, const Field& f, uint32_t& physRow) const {
  if (row < 0 || row >= recordCount() || f.column_ < 0) return nullptr;
  const uint32_t rec = view_[static_cast<size_t>(row)];
  if (isEditing() && static_cast<int>(rec) == editRec_ && !buf_.empty()) return nullptr;
  physRow = rows_[rec].cur;
  return &store_.cols[static_cast<size_t>(f.column_)];
}

UpdateStatus Dataset::updateStatusAt(int row) const {
  if (row < 0 || row >= recordCount()) return RowStatus::Unmodified;
  return rows_[view_[static_cast<size_t>(row)]].status;
}

// ---------------------------------------------------------------- writing

void Dataset::writeValue(Field& f, Value v) {
  requireActive();
  if (!isEditing())
    throw DbError("O conjunto de dados " + name_ + " não está em modo de edição ou inclusão.");
  if (f.readOnly_) throw DbError("O campo '" + f.displayLabel() + "' não pode ser modificado.");
  if (f.column_ < 0) throw DbError("Campo '" + f.name_ + "' não está no resultado de " + name_ + ".");
  // Conversion comes first so that onValidate sees the value in the field's own type. If either
  // throws, the buffer still holds the previous value; onChange and the listeners run after the
  // new one is in place.
  Value conv = convertTo(f.type_, std::move(v));
  if (f.onValidate) f.onValidate(f, conv);
  buf_[static_cast<size_t>(f.column_)] = std::move(conv);
  modified_ = true;
  if (f.onChange) f.onChange(f);
  notify([&](DatasetListener& l) { l.recordChanged(*this, &f); });
}

// ---------------------------------------------------------------- view and navigation

bool Dataset::passesFilter(size_t recIndex) {
  if (!filtered_ || !filter_) return true;
  // The filter reads fields as if the tested record were current, while the real position stays
  // put.
  ProbeScope p(probeRec_, static_cast<int>(recIndex));
  return filter_(*this);
}

// Recomputes the visible records. With keep the cursor follows the row of that id; if it is not
// visible, or without keep, the cursor holds its index as far as possible: position 5 with 3 rows
// left becomes 2, and an empty view gives -1.
void Dataset::rebuildView(uint32_t keepRowId, bool keep) {
  view_.clear();
  view_.reserve(rows_.size());
  bool filtering = filtered_ && filter_;
  for (size_t i = 0; i < rows_.size(); ++i) {
    const auto& r = rows_[i];
    if (r.status == RowStatus::Deleted) continue;
    // The row being inserted is shown whatever the filter says, since its fields are still blank.
    if (filtering && r.id != forceVisibleId_ && !passesFilter(i)) continue;
    view_.push_back(static_cast<uint32_t>(i));
  }
  if (keep) {
    int at = findVisible(keepRowId);
    if (at >= 0) {
      pos_ = at;
      return;
    }
  }
  if (pos_ >= recordCount()) pos_ = recordCount() - 1;
  if (pos_ < 0 && !view_.empty()) pos_ = 0;
  if (view_.empty()) pos_ = -1;
}

// Searches by id because record indexes shift when rows are inserted or erased.
int Dataset::findVisible(uint32_t rowId) const {
  for (size_t i = 0; i < view_.size(); ++i)
    if (rows_[view_[i]].id == rowId) return static_cast<int>(i);
  return -1;
}

void Dataset::doBeforeScroll() { fire(beforeScroll); }

void Dataset::doAfterScroll() {
  notify([&](DatasetListener& l) { l.scrolled(*this); });
  fire(afterScroll);
}

// Ends an edit before anything moves or reloads the cursor. Listeners are called first, and
// modified_ is tested after them, so that a value they write still counts. An insert in which
// nothing was changed is cancelled and its row disappears.
void Dataset::checkBrowseMode() {
  requireActive();
  if (!isEditing()) return;
  notify([&](DatasetListener& l) { l.updateRecord(*this); });
  if (modified_) post();
  else cancel();
}

void Dataset::first() {
  checkBrowseMode();
  doBeforeScroll();
  pos_ = view_.empty() ? -1 : 0;
  bof_ = true;
  eof_ = view_.empty();
  doAfterScroll();
}

void Dataset::last() {
  checkBrowseMode();
  doBeforeScroll();
  pos_ = recordCount() - 1;
  eof_ = true;
  bof_ = view_.empty();
  doAfterScroll();
}

// Returns how far the cursor really went. With 10 rows at index 8, moveBy(5) goes to 9, returns 1
// and sets eof_; moveBy(1) also reaches 9 but leaves eof_ false, so a loop of next() until eof
// still sees the last row. Backwards mirrors this: from index 2, moveBy(-5) returns -2 and sets
// bof_.
int Dataset::moveBy(int distance) {
  checkBrowseMode();
  doBeforeScroll();
  int moved = 0;
  if (distance > 0 && !eof_) {
    int target = std::min(pos_ + distance, recordCount() - 1);
    moved = target - pos_;
    bof_ = false;
    eof_ = moved < distance;
    pos_ = target;
  } else if (distance < 0 && !bof_) {
    int target = std::max(pos_ + distance, 0);
    moved = target - pos_;
    eof_ = false;
    bof_ = moved > distance;
    pos_ = target;
  }
  doAfterScroll();
  return moved;
}

void Dataset::next() { moveBy(1); }
void Dataset::prior() { moveBy(-1); }

// Counts from 1 and clamps: with 10 rows, 0 goes to the first and 99 to the last. Asking for the
// current row fires no scroll events.
void Dataset::setRecNo(int recNo) {
  checkBrowseMode();
  if (view_.empty()) return;
  int target = std::clamp(recNo, 1, recordCount()) - 1;
  if (target == pos_) return;
  doBeforeScroll();
  pos_ = target;
  bof_ = eof_ = false;
  doAfterScroll();
}

void Dataset::scrollTo(int newPos) {
  doBeforeScroll();
  pos_ = newPos;
  bof_ = eof_ = false;
  doAfterScroll();
}

// Scans the visible rows in order and stops at the first match; the cursor stays put and no scroll
// events fire when there is none. A pending edit is posted first, and an unknown field raises
// before the scan.
bool Dataset::locate(std::string_view fieldNames, const std::vector<Value>& values, LocateOptions opts) {
  checkBrowseMode();
  auto names = splitNames(fieldNames);
  if (names.size() != values.size())
    throw DbError("Locate: " + std::to_string(names.size()) + " campos e " + std::to_string(values.size()) + " valores.");
  std::vector<Field*> fs;
  for (const auto& n : names) fs.push_back(&fieldByName(n));
  for (size_t i = 0; i < view_.size(); ++i) {
    const auto& r = rows_[view_[i]];
    bool all = true;
    for (size_t k = 0; k < fs.size() && all; ++k)
      all = sameValue(store_.cols[static_cast<size_t>(fs[k]->column_)].get(r.cur), values[k], opts);
    if (all) {
      scrollTo(static_cast<int>(i));
      return true;
    }
  }
  return false;
}

// Prefers the declared key fields, then the primary key. If a key column is absent from the result
// the whole key is given up for all data columns except blobs and memos, since a partial key could
// point to the wrong row.
std::vector<std::string> Dataset::bookmarkKeyFields() const {
  std::vector<std::string> keys = splitNames(keyFields_);
  if (keys.empty()) keys = primaryKeyFields();
  bool ok = !keys.empty();
  for (const auto& k : keys) ok = ok && findField(k);
  if (ok) return keys;
  keys.clear();
  for (Field* f : fields_)
    if (f->kind_ == FieldKind::Data && f->type_ != FieldType::Blob && f->type_ != FieldType::Memo)
      keys.push_back(f->name_);
  return keys;
}

// Records the row twice: by id for as long as this load lasts, and by key values for finding it
// after a reload.
Bookmark Dataset::bookmark() const {
  Bookmark b;
  if (!active() || pos_ < 0) return b;
  const auto& r = rows_[view_[static_cast<size_t>(pos_)]];
  b.generation = generation_;
  b.rowId = r.id;
  b.keyFields = bookmarkKeyFields();
  for (const auto& k : b.keyFields) b.keyValues.push_back(store_.cols[static_cast<size_t>(findField(k)->column_)].get(r.cur));
  return b;
}

// Names and values run in parallel. An unknown field or an empty key is "not found" rather than an
// error, so a bookmark from a different layout fails quietly.
int Dataset::findByKey(const std::vector<std::string>& names, const std::vector<Value>& values) const {
  std::vector<const Field*> fs;
  for (const auto& n : names) {
    const Field* f = findField(n);
    if (!f) return -1;
    fs.push_back(f);
  }
  if (fs.empty()) return -1;
  LocateOptions exact;
  for (size_t i = 0; i < view_.size(); ++i) {
    const auto& r = rows_[view_[i]];
    bool all = true;
    for (size_t k = 0; k < fs.size() && all; ++k)
      all = sameValue(store_.cols[static_cast<size_t>(fs[k]->column_)].get(r.cur), values[k], exact);
    if (all) return static_cast<int>(i);
  }
  return -1;
}

// A row that the filter hides counts as not found, because both searches go through the view.
bool Dataset::bookmarkValid(const Bookmark& b) const {
  if (b.empty() || !active()) return false;
  if (b.generation == generation_) return findVisible(b.rowId) >= 0;
  return findByKey(b.keyFields, b.keyValues) >= 0;
}

void Dataset::gotoBookmark(const Bookmark& b) {
  requireActive();
  // Done before the search: posting or cancelling can erase records and shift positions, which
  // would make an index found earlier wrong.
  checkBrowseMode();
  int at = -1;
  if (!b.empty()) at = b.generation == generation_ ? findVisible(b.rowId) : findByKey(b.keyFields, b.keyValues);
  if (at < 0) throw DbError("Registro não encontrado.");
  scrollTo(at);
}

// While filtering is off the predicate is only stored; setFiltered(true) applies it later.
void Dataset::setFilter(FilterPredicate predicate) {
  filter_ = std::move(predicate);
  if (filtered_ && active()) {
    checkBrowseMode();
    rebuildView(0, false);
    notifyDataChanged();
    first();
  }
}

void Dataset::setFiltered(bool on) {
  if (filtered_ == on) return;
  filtered_ = on;
  if (active()) {
    checkBrowseMode();
    rebuildView(0, false);
    notifyDataChanged();
    first();
  }
}

// ---------------------------------------------------------------- editing

void Dataset::edit() {
  requireActive();
  if (isEditing()) return;
  // Editing an empty dataset starts a new row instead.
  if (view_.empty()) {
    insert();
    return;
  }
  if (readOnly_) throw DbError("O conjunto de dados " + name_ + " é somente leitura.");
  fire(beforeEdit);
  // Taken after beforeEdit, whose handler may have moved the cursor. The buffer then gets a copy
  // of each column, so the store stays untouched until post().
  editRec_ = static_cast<int>(view_[static_cast<size_t>(pos_)]);
  const auto& r = rows_[static_cast<size_t>(editRec_)];
  buf_.resize(store_.cols.size());
  for (size_t c = 0; c < store_.cols.size(); ++c) buf_[c] = store_.cols[c].get(r.cur);
  modified_ = false;
  setState(DatasetState::Edit);
  fire(afterEdit);
}

// Puts a blank record before the current one, or at the end. Example: with view {0,2,3} and the
// cursor on index 1, the record goes in at 2, the later entries become 3 and 4, and the view ends
// as {0,2,3,4}.
void Dataset::startInsert(bool atEnd) {
  requireActive();
  checkBrowseMode();
  if (readOnly_) throw DbError("O conjunto de dados " + name_ + " é somente leitura.");
  fire(beforeInsert);
  doBeforeScroll();
  detail::RowRec rec;
  rec.cur = rec.old = store_.appendNulls();
  rec.id = nextRowId_++;
  rec.status = RowStatus::Inserted;
  size_t at = rows_.size();
  int viewAt = recordCount();
  if (!atEnd && pos_ >= 0) {
    at = view_[static_cast<size_t>(pos_)];
    viewAt = pos_;
  }
  rows_.insert(rows_.begin() + static_cast<std::ptrdiff_t>(at), rec);
  // Keeps the blank row visible through rebuilds until it is posted or cancelled.
  forceVisibleId_ = rec.id;
  // Keep the view in step without re-reading every row (appending many rows stays linear).
  if (at + 1 < rows_.size())
    for (auto& v : view_)
      if (v >= at) ++v;
  view_.insert(view_.begin() + viewAt, static_cast<uint32_t>(at));
  pos_ = viewAt;
  editRec_ = static_cast<int>(at);
  buf_.assign(store_.cols.size(), Value());
  bof_ = eof_ = false;
  setState(DatasetState::Insert);
  fire(onNewRecord);
  // Reset after onNewRecord so that default values set by its handler do not count as typing;
  // leaving such a row untouched still cancels it.
  modified_ = false;
  notifyDataChanged();
  fire(afterInsert);
  doAfterScroll();
}

void Dataset::insert() { startInsert(false); }
void Dataset::append() { startInsert(true); }

// The required fields are checked after the listeners and beforePost, which can still fill them.
// Any exception up to the write leaves the dataset in Edit or Insert with the buffer intact.
void Dataset::post() {
  requireActive();
  if (!isEditing()) return;
  notify([&](DatasetListener& l) { l.updateRecord(*this); });
  fire(beforePost);
  for (Field* f : fields_)
    if (f->required_ && f->column_ >= 0 && buf_[static_cast<size_t>(f->column_)].isNull())
      throw DbError("O campo '" + f->displayLabel() + "' deve ter um valor.");
  auto& rec = rows_[static_cast<size_t>(editRec_)];
  // Copy of the record's store rows, status and marks, put back if the write fails.
  const detail::RowRec before = rec;
  bool inserting = state_ == DatasetState::Insert;
  if (rec.applied && !inserting && modified_) {
    // Its statement already ran in the open transaction: what ran is now the row
    // as stored, and the new values are a change of it.
    rec.old = rec.cur;
    rec.cur = store_.append(buf_);
    rec.status = RowStatus::Modified;
    rec.applied = false;
  } else if ((inserting || rec.status != RowStatus::Unmodified) && rec.cur >= store_.readRows) {
    // The row already has a store row of its own beyond those read, so a further change overwrites
    // it there and the old values stay as they were.
    for (size_t c = 0; c < store_.cols.size(); ++c) store_.set(rec.cur, c, buf_[c]);
  } else if (inserting || rec.status != RowStatus::Unmodified) {
    rec.cur = store_.append(buf_);  // a row as read is never overwritten
  } else if (modified_) {
    rec.cur = store_.append(buf_);
    rec.status = RowStatus::Modified;
  }
  // Without cached updates the row is written now. The probe points field reads at this record for
  // the check and for the writer.
  if (!cachedUpdates_ && rec.status != RowStatus::Unmodified) {
    Connection* c = updateConnection();
    bool inTx = c && c->inTransaction();
    try {
      ProbeScope p(probeRec_, editRec_);
      verifyRow(rec.status);
      if (onUpdateRecord) onUpdateRecord(*this, rec.status);
      else applyRow(rec.status);
    } catch (...) {
      rows_[static_cast<size_t>(editRec_)] = before;
      throw;  // stays in Edit/Insert with the typed values
    }
    rec.applied = true;
    // Outside a transaction the statement has committed, so the row is clean at once. Inside one
    // it keeps its status and mark until transactionEnded().
    if (!inTx) settleRow(static_cast<size_t>(editRec_));
  }
  editRec_ = -1;
  buf_.clear();
  modified_ = false;
  // The view is not rebuilt for this, so a new row that fails the filter stays visible until the
  // next rebuild.
  forceVisibleId_ = 0;
  setState(DatasetState::Browse);
  if (inserting) notifyDataChanged();
  else notify([&](DatasetListener& l) { l.recordChanged(*this, nullptr); });
  fire(afterPost);
}

// An edit only needs its buffer dropped, as the store was never changed. A cancelled insert erases
// its record, which shifts later indexes and makes a rebuild necessary; the cursor then rests on
// the row that took its place, or on the last one.
void Dataset::cancel() {
  requireActive();
  if (!isEditing()) return;
  fire(beforeCancel);
  bool inserting = state_ == DatasetState::Insert;
  if (inserting) {
    rows_.erase(rows_.begin() + editRec_);
    forceVisibleId_ = 0;
    int keepPos = pos_;
    rebuildView(0, false);
    pos_ = std::min(keepPos, recordCount() - 1);
  }
  editRec_ = -1;
  buf_.clear();
  modified_ = false;
  setState(DatasetState::Browse);
  if (inserting) notifyDataChanged();
  else notify([&](DatasetListener& l) { l.recordChanged(*this, nullptr); });
  fire(afterCancel);
}

// Deletes the current row; on a row being inserted it is the same as cancel(). The record is
// either erased or kept as Deleted, which hides it from the view while the deletion still has to
// be written or committed.
void Dataset::remove() {
  requireActive();
  if (state_ == DatasetState::Insert) {
    cancel();
    return;
  }
  if (view_.empty()) throw DbError("Operação não permitida: o conjunto de dados " + name_ + " está vazio.");
  if (readOnly_) throw DbError("O conjunto de dados " + name_ + " é somente leitura.");
  fire(beforeDelete);
  doBeforeScroll();
  size_t idx = view_[static_cast<size_t>(pos_)];
  auto& rec = rows_[idx];
  const detail::RowRec before = rec;
  bool erased = false;
  // A new row that never reached the server has nothing to delete there, so it just vanishes.
  if (rec.status == RowStatus::Inserted && !rec.applied) {
    rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(idx));
    erased = true;
  } else {
    if (rec.status == RowStatus::Inserted) rec.old = rec.cur;  // written already: delete what was written
    rec.status = RowStatus::Deleted;
    rec.applied = false;
    rec.wasDeleted = true;
    if (!cachedUpdates_) {
      Connection* c = updateConnection();
      bool inTx = c && c->inTransaction();
      try {
        ProbeScope p(probeRec_, static_cast<int>(idx));
        verifyRow(RowStatus::Deleted);
        if (onUpdateRecord) onUpdateRecord(*this, RowStatus::Deleted);
        else applyRow(RowStatus::Deleted);
      } catch (...) {
        rows_[idx] = before;
        throw;
      }
      rec.applied = true;
      // Only outside a transaction may the record go now; inside one a rollback must find it again
      // as a pending deletion.
      if (!inTx) {
        erased = true;  // settled: the row is gone from the cache
        rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(idx));
      }
    }
  }
  editRec_ = -1;
  buf_.clear();
  modified_ = false;
  int keepPos = pos_;
  // The view is corrected by hand, so the filter does not run again. Example: erasing record 2
  // from view {0,2,4} leaves {0,4}, and then {0,3} because later records moved down by one.
  view_.erase(view_.begin() + keepPos);
  if (erased)
    for (auto& v : view_)
      if (v > idx) --v;
  pos_ = std::min(keepPos, recordCount() - 1);
  bof_ = pos_ <= 0;
  eof_ = view_.empty();
  setState(DatasetState::Browse);
  notifyDataChanged();
  fire(afterDelete);
  doAfterScroll();
}

// ---------------------------------------------------------------- cached updates

void Dataset::setCachedUpdates(bool v) { cachedUpdates_ = v; }

// Writes nothing, so when this version runs the callers still take the row as written.
void Dataset::applyRow(UpdateStatus) {}

// Accepts one written row as the server's state: the current values become the old ones that later
// changes are compared with. A deleted record leaves the cache, which moves indexes and so needs
// the view rebuilt.
void Dataset::settleRow(size_t i) {
  auto& r = rows_[i];
  if (r.status == RowStatus::Deleted) {
    uint32_t keepId = pos_ >= 0 ? rows_[view_[static_cast<size_t>(pos_)]].id : 0;
    rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(i));
    rebuildView(keepId, keepId != 0);
    return;
  }
  r.old = r.cur;
  r.status = RowStatus::Unmodified;
  r.applied = false;
  r.wasDeleted = false;
}

// Settles the changed rows: every one with all, else only those whose statement ran. It can run in
// the middle of an edit, so the edited record is found again by id after the list is compacted,
// and a row still being inserted keeps its status. The view is rebuilt only if records went away,
// since otherwise the indexes still hold.
void Dataset::settleApplied(bool all) {
  uint32_t keepId = pos_ >= 0 && pos_ < recordCount() ? rows_[view_[static_cast<size_t>(pos_)]].id : 0;
  uint32_t editId = editRec_ >= 0 ? rows_[static_cast<size_t>(editRec_)].id : 0;
  bool removed = false;
  std::vector<detail::RowRec> kept;
  kept.reserve(rows_.size());
  for (auto& r : rows_) {
    bool settle = r.status != RowStatus::Unmodified && (all || r.applied);
    if (settle && r.status == RowStatus::Deleted) {
      removed = true;
      continue;
    }
    if (settle && !(editId && r.id == editId && state_ == DatasetState::Insert)) {
      r.old = r.cur;
      r.status = RowStatus::Unmodified;
      r.applied = false;
      r.wasDeleted = false;
    }
    kept.push_back(r);
  }
  rows_ = std::move(kept);
  if (editId) {
    for (size_t i = 0; i < rows_.size(); ++i)
      if (rows_[i].id == editId) editRec_ = static_cast<int>(i);
  }
  if (removed) {
    rebuildView(keepId, keepId != 0);
    notifyDataChanged();
  }
}

// After a rollback the statements are undone but the statuses remain, so the next applyUpdates()
// sends these rows again.
void Dataset::clearAppliedMarks() {
  for (auto& r : rows_) r.applied = false;
}

void Dataset::transactionEnded(bool committed) {
  if (!active()) return;
  if (committed) settleApplied(false);
  else clearAppliedMarks();
}

void Dataset::applyUpdates() {
  if (!active()) return;
  checkBrowseMode();
  Connection* c = updateConnection();
  // Read before any write, as it decides whether written rows are settled here or wait for
  // transactionEnded().
  bool inTx = c && c->inTransaction();
  bool anyApplied = false;
  // Every row is checked before the first one is written.
  for (size_t i = 0; i < rows_.size(); ++i) {
    const auto& r = rows_[i];
    // Rows already written in the open transaction are skipped, so a second call does not send
    // them twice.
    if (r.status == RowStatus::Unmodified || r.applied) continue;
    ProbeScope p(probeRec_, static_cast<int>(i));
    verifyRow(r.status);
  }
  // These are indexes into rows_ and hold only while no record is inserted or erased until mark()
  // has run.
  std::vector<size_t> pending;
  for (size_t i = 0; i < rows_.size(); ++i)
    if (rows_[i].status != RowStatus::Unmodified && !rows_[i].applied) pending.push_back(i);
  std::vector<char> written(pending.size(), 0);
  auto mark = [&] {
    for (size_t k = 0; k < pending.size(); ++k)
      if (written[k]) {
        rows_[pending[k]].applied = true;
        anyApplied = true;
      }
  };
  try {
    applyRows(pending, written);
  } catch (...) {
    // Outside a transaction what ran is committed already; inside one the caller
    // rolls back and the rows stay pending.
    mark();
    if (!inTx && anyApplied) settleApplied(false);
    throw;
  }
  mark();
  if (!inTx) settleApplied(false);
}

// Writes the rows in order, one at a time. written[k] is set only after the row's write has
// returned, which is how applyUpdates() knows what ran when one throws.
void Dataset::applyRows(const std::vector<size_t>& rows, std::vector<char>& written) {
  for (size_t k = 0; k < rows.size(); ++k) {
    ProbeScope p(probeRec_, static_cast<int>(rows[k]));
    RowStatus st = rows_[rows[k]].status;
    if (onUpdateRecord) onUpdateRecord(*this, st);
    else applyRow(st);
    written[k] = 1;
  }
}

// Takes every change as stored, whether or not its statement ran; nothing is sent to the server.
void Dataset::commitUpdates() {
  if (!active()) return;
  settleApplied(true);
}

// Returns to the old values: inserted rows go, deleted ones reappear and modified ones revert.
// This is local only; statements already run in an open transaction are not undone by it.
void Dataset::cancelUpdates() {
  if (!active()) return;
  // Must come first, as an open edit holds a record index that the compaction below would make
  // stale.
  if (isEditing()) cancel();
  uint32_t keepId = pos_ >= 0 ? rows_[view_[static_cast<size_t>(pos_)]].id : 0;
  std::vector<detail::RowRec> kept;
  kept.reserve(rows_.size());
  for (auto& r : rows_) {
    if (r.status == RowStatus::Inserted) continue;
    r.cur = r.old;
    r.status = RowStatus::Unmodified;
    r.applied = false;
    r.wasDeleted = false;
    kept.push_back(r);
  }
  rows_ = std::move(kept);
  rebuildView(keepId, keepId != 0);
  bof_ = pos_ <= 0;
  eof_ = view_.empty();
  notifyDataChanged();
}

// Rows written in a transaction that is still open count as pending, and so does a row being
// inserted; typed values not yet posted on an unmodified row do not.
bool Dataset::updatesPending() const {
  for (const auto& r : rows_)
    if (r.status != RowStatus::Unmodified) return true;
  return false;
}

UpdateStatus Dataset::updateStatus() const {
  const detail::RowRec* r = editRec_ >= 0 ? &rows_[static_cast<size_t>(editRec_)] : readRec();
  return r ? r->status : RowStatus::Unmodified;
}

}  // namespace varno::db
