#include "platform/db/Field.h"

#include "platform/db/Dataset.h"
#include "platform/db/Format.h"

namespace varno::db {

void Field::setDisplayLabel(std::string label) {
  label_ = std::move(label);
  dataset_->notifyLayout();
}
int Field::displayWidth() const {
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
  if (alignment_ >= 0) return static_cast<Alignment>(alignment_);
  return type_ == FieldType::Float || type_ == FieldType::Integer ? Alignment::Right : Alignment::Left;
}
void Field::setAlignment(Alignment a) {
  alignment_ = static_cast<int>(a);
  dataset_->notifyLayout();
}
void Field::setDisplayFormat(std::string pattern) {
  displayFormat_ = std::move(pattern);
  dataset_->notifyLayout();
}

Value Field::value() const { return dataset_->readValue(*this); }
Value Field::oldValue() const { return dataset_->readOldValue(*this); }

bool Field::isNull() const {
  const Dataset& d = *dataset_;
  if ((d.active() || d.probeRec_ >= 0) && column_ >= 0 && !d.readFromBuffer()) {
    const auto* r = d.readRec();
    return !r || d.store_.cols[static_cast<size_t>(column_)].null[r->cur] != 0;
  }
  return value().isNull();
}

double Field::asFloat() const {
  const Dataset& d = *dataset_;
  if ((d.active() || d.probeRec_ >= 0) && column_ >= 0 && !d.readFromBuffer()) {
    const auto* r = d.readRec();
    if (!r) return 0;
    const auto& c = d.store_.cols[static_cast<size_t>(column_)];
    if (c.isNumber()) return c.null[r->cur] ? 0.0 : c.num[r->cur];
    if (c.isInt()) return c.null[r->cur] ? 0.0 : static_cast<double>(c.ints[r->cur]);
  }
  return value().asFloat();
}

int64_t Field::asInteger() const {
  const Dataset& d = *dataset_;
  if ((d.active() || d.probeRec_ >= 0) && column_ >= 0 && !d.readFromBuffer()) {
    const auto* r = d.readRec();
    if (!r) return 0;
    const auto& c = d.store_.cols[static_cast<size_t>(column_)];
    if (c.isInt()) return c.null[r->cur] ? 0 : c.ints[r->cur];
  }
  return value().asInteger();
}

std::string Field::asString() const {
  const Dataset& d = *dataset_;
  if ((d.active() || d.probeRec_ >= 0) && column_ >= 0 && !d.readFromBuffer()) {
    const auto* r = d.readRec();
    if (!r) return {};
    const auto& c = d.store_.cols[static_cast<size_t>(column_)];
    if (c.isText()) return c.null[r->cur] ? std::string() : std::string(c.text(r->cur));
  }
  return value().asString();
}

DateTime Field::asDateTime() const { return value().asDateTime(); }
bool Field::asBoolean() const { return value().asBoolean(); }

std::string Field::formatValue(const Value& v, bool forDisplay) const {
  if (v.isNull()) return {};
  const std::string& pat = forDisplay || editFormat_.empty() ? displayFormat_ : editFormat_;
  switch (type_) {
    case FieldType::Float:
      return formatFloat(forDisplay || !editFormat_.empty() ? pat : std::string_view(), v.asFloat());
    case FieldType::Integer:
      if ((forDisplay || !editFormat_.empty()) && !pat.empty()) return formatFloat(pat, v.asFloat());
      return std::to_string(v.asInteger());
    case FieldType::DateTime:
      if ((forDisplay || !editFormat_.empty()) && !pat.empty()) return v.asDateTime().format(pat);
      return v.asDateTime().displayText();
    case FieldType::Blob:
      return forDisplay ? "(BLOB)" : v.asString();
    default:
      return v.asString();
  }
}

std::string Field::displayText() const { return formatValue(value(), true); }
std::string Field::editText() const { return formatValue(value(), false); }

void Field::setValue(const Value& v) { dataset_->writeValue(*this, v); }

void Field::setAsString(std::string_view v) {
  if (type_ == FieldType::Float || type_ == FieldType::Integer) {
    std::string_view t = v;
    while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
    while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
    if (t.empty()) {
      setValue(Value());
      return;
    }
    double d;
    if (!parseFloatText(t, d)) throw DbError("'" + std::string(v) + "' não é um valor numérico válido.");
    setValue(Value(d));
    return;
  }
  setValue(Value(v));
}

bool Field::isNullAt(int row) const { return dataset_->isNullAt(row, *this); }
Value Field::valueAt(int row) const { return dataset_->valueAt(row, *this); }
double Field::asFloatAt(int row) const { return dataset_->asFloatAt(row, *this); }
std::string Field::asStringAt(int row) const { return valueAt(row).asString(); }
std::string Field::displayTextAt(int row) const { return formatValue(valueAt(row), true); }

}  // namespace varno::db
