#pragma once
// A column of a dataset. Field objects belong to their dataset and live as long as
// it does: a field keeps its identity and attributes across close/open as long as
// the name is the same (pointers held by controls stay valid).
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/db/DateTime.h"
#include "platform/db/Format.h"
#include "platform/db/Value.h"

namespace varno::db {

class Dataset;

enum class Alignment { Left, Right, Center };

enum class FieldKind {
  Data,   // a column of the result set
  Extra,  // defined by code (addField): kept per row, never read from the server
};

class Field {
 public:
  Field(const Field&) = delete;
  Field& operator=(const Field&) = delete;

  Dataset& dataset() const { return *dataset_; }
  // Upper-case name, as the server column or as addField gave it.
  const std::string& fieldName() const { return name_; }
  FieldType dataType() const { return type_; }
  FieldKind kind() const { return kind_; }
  // Position among the dataset's fields, or -1 while the field is not part of the
  // open result (a column that the current SQL no longer returns).
  int index() const { return index_; }
  // Declared length of a string column (0 when unknown).
  int size() const { return size_; }

  // Attributes (kept across reopen).
  const std::string& displayLabel() const { return label_.empty() ? name_ : label_; }
  void setDisplayLabel(std::string label);
  int displayWidth() const;  // in characters
  void setDisplayWidth(int chars);
  bool visible() const { return visible_; }
  void setVisible(bool v);
  bool readOnly() const { return readOnly_; }
  void setReadOnly(bool v);
  Alignment alignment() const;  // numbers right, the rest left, unless set
  void setAlignment(Alignment a);
  bool required() const { return required_; }
  void setRequired(bool v) { required_ = v; }
  // Float fields: a number pattern (see Format.h); date-time fields: a date pattern
  // (DateTime::format). Empty: the general form.
  const std::string& displayFormat() const { return displayFormat_; }
  void setDisplayFormat(std::string pattern);
  const std::string& editFormat() const { return editFormat_; }
  void setEditFormat(std::string pattern);

  // The current record (the edit buffer while editing or inserting).
  bool isNull() const;
  Value value() const;
  double asFloat() const;        // null -> 0
  int64_t asInteger() const;     // null -> 0
  std::string asString() const;  // null -> ""; numbers with '.', dates "dd/mm/yyyy[ hh:nn:ss]"
  DateTime asDateTime() const;   // null -> 0 (30/12/1899)
  bool asBoolean() const;        // null -> false; a number is true when not 0
  std::string displayText() const;  // with the display format and Brazilian separators
  std::string editText() const;     // the text an edit control starts from

  // The value as read from the server (or as last committed); unchanged by posts
  // until commitUpdates. Equal to value() on an inserted row's fields: null.
  Value oldValue() const;

  // Writing needs Edit or Insert state (DbError otherwise). An empty string
  // writes null. setAsString on a number field accepts "1234.5" and "1.234,5".
  void setValue(const Value& v) { setValue(Value(v)); }
  void setValue(Value&& v);
  void setAsFloat(double v) { setValue(Value(v)); }
  void setAsInteger(int64_t v) { setValue(Value(static_cast<long long>(v))); }
  void setAsString(std::string_view v);
  void setAsDateTime(DateTime v) { setValue(Value(v)); }
  void setAsBoolean(bool v) { setValue(Value(v)); }
  void clear() { setValue(Value()); }

  // Any row of the visible rows (0-based position, as a grid sees them) without
  // moving the cursor. Rows are not copied.
  bool isNullAt(int row) const;
  Value valueAt(int row) const;
  double asFloatAt(int row) const;
  std::string asStringAt(int row) const;
  std::string displayTextAt(int row) const;

  // Runs before a value is stored; throw to refuse it.
  std::function<void(Field&, const Value& newValue)> onValidate;
  // Runs after a value is stored.
  std::function<void(Field&)> onChange;
  // Free for callers (a control's tag, a column number...).
  intptr_t tag = 0;

 private:
  friend class Dataset;
  Field(Dataset* ds, std::string name, FieldType type, FieldKind kind, int size)
      : dataset_(ds), name_(std::move(name)), type_(type), kind_(kind), size_(size) {}
  std::string formatValue(const Value& v, bool forDisplay) const;
  // A cell of the row store formatted as formatValue would, without making a Value.
  std::string formatCell(const void* column, uint32_t row, bool forDisplay) const;
  std::string editOrDisplay(bool forDisplay) const;

  Dataset* dataset_;
  std::string name_;
  FieldType type_;
  FieldKind kind_;
  int size_ = 0;
  int index_ = -1;
  int column_ = -1;  // column of the dataset's row store
  bool defined_ = false;  // made by addField: present in every open
  std::string label_;
  int width_ = 0;
  bool visible_ = true;
  bool readOnly_ = false;
  bool required_ = false;
  int alignment_ = -1;
  std::string displayFormat_;
  std::string editFormat_;
  // The patterns read once.
  NumberFormat displayNumber_, editNumber_;
  DateFormat displayDate_, editDate_;
};

}  // namespace varno::db
