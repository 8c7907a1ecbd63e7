/*
 * Reads, formats and writes one column of a dataset; the field holds no value of its own. The
 * typed getters read the cell of the row store directly when they can and otherwise ask the
 * dataset for a Value and convert that. Display and edit text take the same two routes, ending in
 * formatCell or formatValue, which have to give the same text for the same data. Writes go through
 * setValue, which hands the Value to the dataset. Changes to layout attributes are reported with
 * notifyLayout.
 */
#include "platform/db/Field.h"

#include "platform/db/Dataset.h"
#include "platform/db/Format.h"

namespace varno::db {

void Field::setDisplayLabel(std::string label) {
  label_ = std::move(label);
  dataset_->notifyLayout();
}
int Field::displayWidth() const {
  // A width of zero or less counts as unset, so setDisplayWidth(0) brings back the default for the
  // type.
  if (width_ > 0) return width_;
  switch (type_) {
    case FieldType::String: return size_ > 0 ? size_ : 20;
    case FieldType::DateTime: return 18;
    case FieldType::Boolean: return 5;
    default: return 10;
  }
}
void Field::setDisplayWidth(int chars) {
  width_ = chars;
  dataset_->notifyLayout();
}
void Field::setVisible(bool v) {
  visible_ = v;
  dataset_->notifyLayout();
}
void Field::setReadOnly(bool v) {
  readOnly_ = v;
  dataset_->notifyLayout();
}
Alignment Field::alignment() const {
  // A negative alignment_ means unset. The enum's values start at 0, so an explicit Left on a
  // number field is kept apart from the default Right.
  if (alignment_ >= 0) return static_cast<Alignment>(alignment_);
  return type_ == FieldType::Float || type_ == FieldType::Integer ? Alignment::Right : Alignment::Left;
}
void Field::setAlignment(Alignment a) {
  alignment_ = static_cast<int>(a);
  dataset_->notifyLayout();
}
void Field::setDisplayFormat(std::string pattern) {
  displayFormat_ = std::move(pattern);
  // Both readers are built whatever the field type, and formatting picks one by type. They have to
  // change together with displayFormat_, whose text decides whether a pattern applies.
  displayNumber_ = NumberFormat(displayFormat_);
  displayDate_ = DateFormat(displayFormat_);
  dataset_->notifyLayout();
}
void Field::setEditFormat(std::string pattern) {
  editFormat_ = std::move(pattern);
  editNumber_ = NumberFormat(editFormat_);
  editDate_ = DateFormat(editFormat_);
}

Value Field::value() const { return dataset_->readValue(*this); }
Value Field::oldValue() const { return dataset_->readOldValue(*this); }

bool Field::isNull() const {
  const Dataset& d = *dataset_;
  // The store can answer only when the dataset is active or probeRec_ is set, the field has a
  // store column, and reads do not go to the edit buffer. No current record counts as null. The
  // getters below and editOrDisplay repeat this test, so change them together.
  if ((d.active() || d.probeRec_ >= 0) && column_ >= 0 && !d.readFromBuffer()) {
    const auto* r = d.readRec();
    return !r || d.store_.cols[static_cast<size_t>(column_)].isNull(r->cur);
  }
  return value().isNull();
}

double Field::asFloat() const {
  const Dataset& d = *dataset_;
  if ((d.active() || d.probeRec_ >= 0) && column_ >= 0 && !d.readFromBuffer()) {
    const auto* r = d.readRec();
    if (!r) return 0;
    const auto& c = d.store_.cols[static_cast<size_t>(column_)];
    // An integer column is widened here; a column that is neither kind falls through to the
    // conversion in Value.
    if (c.isNumber()) return c.number(r->cur);
    if (c.isInt()) return static_cast<double>(c.integer(r->cur));
  }
  return value().asFloat();
}

int64_t Field::asInteger() const {
  const Dataset& d = *dataset_;
  if ((d.active() || d.probeRec_ >= 0) && column_ >= 0 && !d.readFromBuffer()) {
    const auto* r = d.readRec();
    if (!r) return 0;
    const auto& c = d.store_.cols[static_cast<size_t>(column_)];
    // A Float column is not converted here: it goes on to Value, which holds the rule for turning
    // a double into an integer.
    if (c.isInt()) return c.integer(r->cur);
  }
  return value().asInteger();
}

std::string Field::asString() const {
  const Dataset& d = *dataset_;
  if ((d.active() || d.probeRec_ >= 0) && column_ >= 0 && !d.readFromBuffer()) {
    const auto* r = d.readRec();
    if (!r) return {};
    const auto& c = d.store_.cols[static_cast<size_t>(column_)];
    // Numbers and dates are left to Value, so their plain text is made in one place.
    if (c.isText()) return std::string(c.text(r->cur));
  }
  return value().asString();
}

DateTime Field::asDateTime() const {
  const Dataset& d = *dataset_;
  if ((d.active() || d.probeRec_ >= 0) && column_ >= 0 && !d.readFromBuffer()) {
    const auto* r = d.readRec();
    if (!r) return {};
    const auto& c = d.store_.cols[static_cast<size_t>(column_)];
    if (c.type == FieldType::DateTime) return c.dateTime(r->cur);
  }
  return value().asDateTime();
}
bool Field::asBoolean() const { return value().asBoolean(); }

// For display the display format; for editing the edit format, else the plain form.
std::string Field::formatValue(const Value& v, bool forDisplay) const {
  std::string out;
  if (v.isNull()) return out;
  // Dates need this test because a DateFormat without a pattern formats nothing. Float needs none:
  // an empty NumberFormat writes the general form.
  const bool patterned = !(forDisplay ? displayFormat_ : editFormat_).empty();
  switch (type_) {
    case FieldType::Float: (forDisplay ? displayNumber_ : editNumber_).append(out, v.asFloat()); break;
    case FieldType::Integer:
      // Without a pattern the integer prints all its digits; the general number form would round a
      // long one to 15 significant digits.
      if (patterned) (forDisplay ? displayNumber_ : editNumber_).append(out, v.asFloat());
      else out = std::to_string(v.asInteger());
      break;
    case FieldType::DateTime:
      if (patterned) (forDisplay ? displayDate_ : editDate_).append(out, v.asDateTime());
      else v.asDateTime().appendDisplayText(out);
      break;
    case FieldType::Blob: out = forDisplay ? "(BLOB)" : v.asString(); break;
    default: out = v.asString(); break;
  }
  return out;
}

// The column pointer must be a detail::Column, and row is the store's physical row, not a grid
// position. Callers first check that the column's type equals the field's, because this switch
// goes by the column while formatValue goes by the field.
std::string Field::formatCell(const void* column, uint32_t row, bool forDisplay) const {
  const auto& c = *static_cast<const detail::Column*>(column);
  std::string out;
  if (c.isNull(row)) return out;
  const bool patterned = !(forDisplay ? displayFormat_ : editFormat_).empty();
  switch (c.type) {
    case FieldType::Float: (forDisplay ? displayNumber_ : editNumber_).append(out, c.number(row)); break;
    case FieldType::Integer:
      if (patterned) (forDisplay ? displayNumber_ : editNumber_).append(out, static_cast<double>(c.integer(row)));
      else out = std::to_string(c.integer(row));
      break;
    case FieldType::DateTime:
      if (patterned) (forDisplay ? displayDate_ : editDate_).append(out, c.dateTime(row));
      else c.dateTime(row).appendDisplayText(out);
      break;
    case FieldType::Boolean: out = c.integer(row) ? "True" : "False"; break;
    case FieldType::Blob:
      if (forDisplay) out = "(BLOB)";
      else out = c.text(row);
      break;
    default: out = c.text(row); break;
  }
  return out;
}

std::string Field::displayText() const { return editOrDisplay(true); }
std::string Field::editText() const { return editOrDisplay(false); }

std::string Field::editOrDisplay(bool forDisplay) const {
  const Dataset& d = *dataset_;
  // Besides the getters' test, the column must have the field's own type; on a mismatch
  // formatValue converts through a Value.
  if ((d.active() || d.probeRec_ >= 0) && column_ >= 0 && !d.readFromBuffer() && type_ == d.store_.cols[static_cast<size_t>(column_)].type) {
    const auto* r = d.readRec();
    if (!r) return {};
    return formatCell(&d.store_.cols[static_cast<size_t>(column_)], r->cur, forDisplay);
  }
  return formatValue(value(), forDisplay);
}

void Field::setValue(Value&& v) { dataset_->writeValue(*this, std::move(v)); }

void Field::setAsString(std::string_view v) {
  // Spaces, but not tabs, are trimmed from numeric text, and blank text writes null.
  if (type_ == FieldType::Float || type_ == FieldType::Integer) {
    std::string_view t = v;
    while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
    while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
    if (t.empty()) {
      setValue(Value());
      return;
    }
    double d;
    // Thrown before anything is written; the message quotes the text untrimmed.
    if (!parseFloatText(t, d)) throw DbError("'" + std::string(v) + "' não é um valor numérico válido.");
    // An Integer field is handed a double here too; this method does not round or cut it.
    setValue(Value(d));
    return;
  }
  // Text for the other types is passed on without a check here, even for a DateTime field.
  setValue(Value(v));
}

bool Field::isNullAt(int row) const { return dataset_->isNullAt(row, *this); }
Value Field::valueAt(int row) const { return dataset_->valueAt(row, *this); }
double Field::asFloatAt(int row) const { return dataset_->asFloatAt(row, *this); }
std::string Field::asStringAt(int row) const { return valueAt(row).asString(); }
std::string Field::displayTextAt(int row) const {
  uint32_t phys = 0;
  // cellAt sets phys to the row that formatCell reads. Without a cell, or with a type other than
  // the field's, the text comes from a Value.
  if (const detail::Column* c = dataset_->cellAt(row, *this, phys); c && c->type == type_) return formatCell(c, phys, true);
  return formatValue(valueAt(row), true);
}

}  // namespace varno::db
