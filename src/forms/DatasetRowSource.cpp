/*
 * Presents a dataset as typed columns without copying its rows. The constructors pick the fields
 * and fix the titles, and later calls use a column number as an index into both lists. The column
 * type comes from the field type, except that date-time columns are scanned once to decide between
 * date and date-time. That answer is cached and shared by columnType and value, so both agree on
 * it.
 */
#include "forms/DatasetRowSource.h"

#include <QDate>
#include <QDateTime>
#include <cmath>

#include "platform/db/Dataset.h"
#include "platform/db/Field.h"

namespace varno::forms {

using report::ColumnType;

DatasetRowSource::DatasetRowSource(const db::Dataset& dataset) : dataset_(dataset) {
  for (const db::Field* f : dataset.fields()) {
    if (!f->visible()) continue;
    fields_.push_back(f);
    titles_.push_back(QString::fromStdString(f->displayLabel()));
  }
}

DatasetRowSource::DatasetRowSource(const db::Dataset& dataset, const QList<Column>& columns) : dataset_(dataset) {
  for (const Column& c : columns) {
    // Only the field's address is kept, so the dataset's fields must stay in place while this
    // source is used.
    const db::Field& f = dataset.fieldByName(c.fieldName.toStdString());
    fields_.push_back(&f);
    titles_.push_back(c.title.isEmpty() ? QString::fromStdString(f.displayLabel()) : c.title);
  }
}

// A closed dataset counts as empty instead of being asked for its records.
int DatasetRowSource::rowCount() const { return dataset_.active() ? dataset_.recordCount() : 0; }

QString DatasetRowSource::columnName(int column) const {
  return QString::fromStdString(fields_.at(static_cast<size_t>(column))->fieldName());
}

QString DatasetRowSource::columnTitle(int column) const { return titles_.at(column); }

ColumnType DatasetRowSource::columnType(int column) const {
  switch (fields_.at(static_cast<size_t>(column))->dataType()) {
    case db::FieldType::Float:
      return ColumnType::Number;
    case db::FieldType::Integer:
      return ColumnType::Integer;
    case db::FieldType::DateTime:
      return dateOnly(column) ? ColumnType::Date : ColumnType::DateTime;
    default:
      return ColumnType::Text;
  }
}

bool DatasetRowSource::dateOnly(int column) const {
  // The first answer stands for the life of this source, even if the rows change later.
  auto it = dateOnly_.find(column);
  if (it != dateOnly_.end()) return it->second;
  // A date-time column whose values all fall at midnight holds dates.
  const db::Field& f = *fields_.at(static_cast<size_t>(column));
  bool only = true;
  for (int r = 0, n = rowCount(); r < n && only; ++r) {
    const db::Value v = dataset_.valueAt(r, f);
    // One time such as 08:30 settles the column as date-time and ends the scan. Nulls are passed
    // over, so a column of nulls, or one without rows, counts as dates.
    if (!v.isNull() && v.asDateTime().timeOfDay() != 0) only = false;
  }
  dateOnly_.emplace(column, only);
  return only;
}

namespace {

QDateTime toQDateTime(db::DateTime d) {
  const auto p = d.decode();
  return QDateTime(QDate(p.year, p.month, p.day), QTime(p.hour, p.minute, p.second, p.msec));
}

}  // namespace

QVariant DatasetRowSource::value(int row, int column) const {
  const db::Field& f = *fields_.at(static_cast<size_t>(column));
  const db::Value v = dataset_.valueAt(row, f);
  if (v.isNull()) return {};
  switch (f.dataType()) {
    case db::FieldType::Float:
      return v.asFloat();
    case db::FieldType::Integer:
      return static_cast<qint64>(v.asInteger());
    case db::FieldType::Boolean:
      return v.asBoolean() ? QStringLiteral("True") : QStringLiteral("False");
    case db::FieldType::DateTime: {
      const db::DateTime d = v.asDateTime();
      // Must follow the same test as columnType, or a date column would deliver date-time values.
      if (dateOnly(column)) return toQDateTime(d).date();
      return toQDateTime(d);
    }
    // Blob contents are not exported; the cell is an empty text, while a null blob has already
    // returned an invalid value.
    case db::FieldType::Blob:
      return QString();
    default:
      return QString::fromStdString(v.asString());
  }
}

QString DatasetRowSource::text(int row, int column) const {
  return QString::fromStdString(fields_.at(static_cast<size_t>(column))->displayTextAt(row));
}

}  // namespace varno::forms
