#pragma once
// The dataset every screen leans on: a cursor over rows with fields, states
// Inactive/Browse/Edit/Insert, replaceable event closures, cached updates (old
// values kept as read until commitUpdates), bookmarks, a client-side filter and
// listeners for the data-aware controls. Query (server rows) and MemTable (no
// database) derive from it.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/db/DatasetListener.h"
#include "platform/db/DbError.h"
#include "platform/db/Field.h"
#include "platform/db/RowStore.h"
#include "platform/db/Value.h"

namespace varno::db {

class Connection;

enum class DatasetState { Inactive, Browse, Edit, Insert };
using UpdateStatus = detail::RowStatus;  // Unmodified, Modified, Inserted, Deleted

// Remembers a row. Valid across a reopen when a row with the same key values (the
// key fields, else the base table's primary key, else every column as read) is
// still there.
struct Bookmark {
  uint64_t generation = 0;  // the open it was taken in (0: empty bookmark)
  uint32_t rowId = 0;
  std::vector<std::string> keyFields;
  std::vector<Value> keyValues;
  bool empty() const { return generation == 0; }
};

struct LocateOptions {
  bool caseInsensitive = false;
  bool partialKey = false;  // texts match when the row's value starts with the given one
};

class Dataset {
 public:
  using Event = std::function<void(Dataset&)>;
  using FilterPredicate = std::function<bool(Dataset&)>;

  Dataset();
  virtual ~Dataset();
  Dataset(const Dataset&) = delete;
  Dataset& operator=(const Dataset&) = delete;

  // Object name ("MainTable", "Q_Item_Pedido"), for messages and lookups.
  const std::string& name() const { return name_; }
  void setName(std::string n) { name_ = std::move(n); }

  // ---- state ----
  DatasetState state() const { return state_; }
  bool active() const { return state_ != DatasetState::Inactive; }
  bool isEditing() const { return state_ == DatasetState::Edit || state_ == DatasetState::Insert; }
  void open();
  void close();
  void setActive(bool on) { on ? open() : close(); }
  // Close and open again, back on the same row when it is still there.
  void refresh();

  // ---- fields ----
  int fieldCount() const { return static_cast<int>(fields_.size()); }
  Field& field(int i) const { return *fields_.at(static_cast<size_t>(i)); }
  const std::vector<Field*>& fields() const { return fields_; }
  Field* findField(std::string_view name) const;   // case-insensitive; nullptr if none
  Field& fieldByName(std::string_view name) const;  // DbError when there is none
  // A field that no column of the result provides, stored per row (flags, derived
  // values). Define it while the dataset is closed; it is kept across reopen.
  Field& addField(std::string_view name, FieldType type, int size = 0);
  // Key fields for bookmarks and refresh ("A;B"); default: the base table's primary key.
  void setKeyFields(std::string_view names) { keyFields_ = std::string(names); }

  // ---- navigation over the visible rows (after the filter) ----
  void first();
  void last();
  void next();
  void prior();
  int moveBy(int distance);
  bool eof() const { return eof_; }
  bool bof() const { return bof_; }
  int recNo() const { return pos_ < 0 ? 0 : pos_ + 1; }  // 1-based; 0 when empty
  void setRecNo(int recNo);
  int recordCount() const { return static_cast<int>(view_.size()); }
  bool isEmpty() const { return view_.empty(); }
  bool locate(std::string_view fieldNames, const std::vector<Value>& values, LocateOptions opts = {});
  bool locate(std::string_view fieldName, const Value& value, LocateOptions opts = {}) {
    return locate(fieldName, std::vector<Value>{value}, opts);
  }
  Bookmark bookmark() const;
  bool bookmarkValid(const Bookmark& b) const;
  void gotoBookmark(const Bookmark& b);  // DbError "Registro não encontrado." when gone

  // Client-side filter: while filtered, only rows for which the predicate returns
  // true are visible. The predicate reads the candidate row through the fields.
  void setFilter(FilterPredicate predicate);
  void setFiltered(bool on);
  bool filtered() const { return filtered_; }

  // ---- editing ----
  void edit();
  void insert();  // a new row before the current one
  void append();  // a new row at the end
  void post();
  void cancel();
  void remove();  // deletes the current row (Delete)
  bool modified() const { return modified_; }  // the edit buffer was written
  // Posts a changed edit buffer, cancels an unchanged one (before moving or closing).
  void checkBrowseMode();
  bool readOnly() const { return readOnly_; }
  void setReadOnly(bool v) { readOnly_ = v; }

  // ---- cached updates ----
  // Without cached updates a post or remove is written at once (applyUpdates of that
  // row); with them it waits in the cache for applyUpdates.
  bool cachedUpdates() const { return cachedUpdates_; }
  void setCachedUpdates(bool v);
  // Runs the stored statements of the pending rows (Query: its UpdateSql); does not
  // commit. Outside a transaction each row's statement commits at once and applied
  // rows are settled; inside one the rows stay pending until the transaction commits
  // (Connection::commit settles them) or commitUpdates; after a rollback they are
  // applied again next time.
  virtual void applyUpdates();
  // Settles the cache: deletions dropped, current values become the old values.
  void commitUpdates();
  // Back to the rows as read: changes undone, inserts dropped, deleted rows restored.
  void cancelUpdates();
  bool updatesPending() const;
  UpdateStatus updateStatus() const;  // of the current row

  // ---- data-aware controls ----
  void disableControls() { ++disabled_; }
  void enableControls();
  bool controlsDisabled() const { return disabled_ > 0; }
  void addListener(DatasetListener* l);
  void removeListener(DatasetListener* l);

  // ---- grid access: position 0..recordCount()-1 of the visible rows ----
  int currentRow() const { return pos_; }
  bool isNullAt(int row, const Field& f) const;
  Value valueAt(int row, const Field& f) const;
  double asFloatAt(int row, const Field& f) const;
  // String/Memo/Blob as stored, without a copy; "" for other types and for the row
  // being edited (read that one with valueAt).
  std::string_view textAt(int row, const Field& f) const;
  // The stored cell of a visible row (nullptr for the row in the edit buffer or none).
  const detail::Column* cellAt(int row, const Field& f, uint32_t& physRow) const;
  UpdateStatus updateStatusAt(int row) const;

  // ---- events: replaceable closures; a handler may throw to stop the action ----
  Event beforeOpen, afterOpen, beforeClose, afterClose;
  Event beforeInsert, onNewRecord, afterInsert;
  Event beforeEdit, afterEdit;
  Event beforePost, afterPost;
  Event beforeCancel, afterCancel;
  Event beforeDelete, afterDelete;
  Event beforeScroll, afterScroll;
  // When set, runs instead of the stored statement for each row applyUpdates writes
  // (the handler does the work itself); the second argument tells the kind.
  std::function<void(Dataset&, UpdateStatus)> onUpdateRecord;

 protected:
  // Fill the field list and the rows. Called by open() between the events.
  struct ColumnDef {
    std::string name;
    FieldType type;
    int size = 0;
    uint32_t tableOid = 0;
    int tableColumn = 0;
  };
  // Subclasses call beginLoad with the result's columns (column i of the result is
  // columns[i]), hand the result to store().setResult, then call endLoad(rows).
  void beginLoad(const std::vector<ColumnDef>& columns);
  detail::RowStore& store() { return store_; }
  void endLoad(uint32_t nRows);
  virtual void doOpen() = 0;
  virtual void doClose() {}
  // Write one pending row to the database; the fields read that row (current
  // values; oldValue() the values as read). Query runs its UpdateSql here.
  virtual void applyRow(UpdateStatus status);
  // Writes the pending rows `rows` (indexes of the stored rows) in their order; written[k]
  // says whether rows[k] was written, also when a failure stops the others (raised after).
  // By default row after row through onUpdateRecord or applyRow; Query sends the rows of a
  // transaction together.
  virtual void applyRows(const std::vector<size_t>& rows, std::vector<char>& written);
  // While alive, the fields read stored row i (as applyRow sees it).
  class RowScope {
   public:
    RowScope(Dataset& d, size_t i) : slot_(d.probeRec_), saved_(d.probeRec_) { slot_ = static_cast<int>(i); }
    ~RowScope() { slot_ = saved_; }
    RowScope(const RowScope&) = delete;
    RowScope& operator=(const RowScope&) = delete;

   private:
    int& slot_;
    int saved_;
  };
  UpdateStatus pendingStatus(size_t i) const { return rows_[i].status; }
  // Refuses (throws) before anything of a save is written, e.g. when the row changed
  // in the database since it was read. Runs for every pending row before the first
  // one is written, also when onUpdateRecord does the writing.
  virtual void verifyRow(UpdateStatus) {}
  // The connection whose transaction the cached updates follow (nullptr: none).
  virtual Connection* updateConnection() const { return nullptr; }
  // The connection this dataset ran on is closing (the subclass forgets it).
  virtual void connectionClosed() {}
  // Key of the base table for bookmarks, when the subclass knows it.
  virtual std::vector<std::string> primaryKeyFields() const { return {}; }

  void notifyDataChanged();
  // The cell a write of the row being stored binds: its current value (from the store or
  // the edit buffer) or, with old, its value as read. Null: nothing (an inserted row's old
  // value, no row).
  enum class CellKind { Null, Stored, Buffered };
  CellKind writeCell(const Field& f, bool old, const detail::Column*& column, uint32_t& row, const Value*& value) const;
  // Changes whenever the fields are laid out again (each open).
  uint64_t layout() const { return layout_; }

 private:
  friend class Field;
  friend class Connection;

  // Connection tells its datasets how a transaction ended.
  void transactionEnded(bool committed);
  // The connection closes: a dataset whose close handler refused is closed quietly.
  void connectionGone();

  const detail::RowRec* readRec() const {
    if (probeRec_ >= 0) return &rows_[static_cast<size_t>(probeRec_)];
    if (pos_ < 0) return nullptr;
    return &rows_[view_[static_cast<size_t>(pos_)]];
  }
  bool readFromBuffer() const { return probeRec_ < 0 && isEditing() && !buf_.empty(); }
  Value readValue(const Field& f) const;
  Value readOldValue(const Field& f) const;
  void writeValue(Field& f, Value v);
  void rebuildView(uint32_t keepRowId, bool keep);
  bool passesFilter(size_t recIndex);
  void setState(DatasetState s);
  void scrollTo(int newPos);
  void doBeforeScroll();
  void doAfterScroll();
  void startInsert(bool atEnd);
  void settleRow(size_t recIndex);
  size_t recIndexOfPos(int pos) const { return view_[static_cast<size_t>(pos)]; }
  std::vector<std::string> bookmarkKeyFields() const;
  void fire(const Event& e) {
    if (e) e(*this);
  }
  template <class F>
  void notify(F&& f);
  void notifyLayout();
  void requireActive() const;
  void settleApplied(bool all);
  void clearAppliedMarks();
  void reload();
  int findVisible(uint32_t rowId) const;
  int findByKey(const std::vector<std::string>& names, const std::vector<Value>& values) const;

  std::string name_;
  DatasetState state_ = DatasetState::Inactive;
  std::vector<Field*> fields_;                      // fields of the open result, in order
  std::vector<std::unique_ptr<Field>> fieldPool_;   // every field ever made (stable pointers)
  std::string keyFields_;
  detail::RowStore store_;
  std::vector<detail::RowRec> rows_;   // all logical rows, deleted ones included
  std::vector<uint32_t> view_;         // indexes into rows_ of the visible rows
  int pos_ = -1;
  bool bof_ = true, eof_ = true;
  std::vector<Value> buf_;   // edit buffer (Edit/Insert)
  bool modified_ = false;
  int editRec_ = -1;         // rows_ index of the row being edited/inserted
  uint32_t nextRowId_ = 1;
  uint64_t generation_ = 0;
  uint64_t layout_ = 0;
  bool cachedUpdates_ = false;
  bool readOnly_ = false;
  bool filtered_ = false;
  FilterPredicate filter_;
  int probeRec_ = -1;  // rows_ index read by the filter predicate
  int disabled_ = 0;
  std::vector<DatasetListener*> listeners_;
  uint32_t forceVisibleId_ = 0;  // the row being inserted stays visible
  Connection* registered_ = nullptr;
  static uint64_t s_generation;
};

}  // namespace varno::db
