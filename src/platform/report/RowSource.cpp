/*
 * Turns cell values into Brazilian display text and feeds rows to a reader from lists in memory or
 * from a Qt item model. Both sources try their own formatting first, fixed decimals in one and the
 * model's display role in the other, then fall back to defaultText(), which picks a format by
 * column type. The model source finds a type it was not given by scanning values and caches it, so
 * asking for a text can trigger that scan.
 */
#include "platform/report/RowSource.h"

#include <QAbstractItemModel>
#include <QLocale>
#include <cmath>
#include <stdexcept>

namespace varno::report {

namespace {

const QLocale& brazil() {
  static const QLocale loc(QLocale::Portuguese, QLocale::Brazil);
  return loc;
}

QString numberText(double v, int decimals) {
  if (!std::isfinite(v)) return QString::number(v);
  if (decimals >= 0) return brazil().toString(v, 'f', decimals);
  // The bound keeps the cast well inside the 64-bit range; 1234567.0 gives "1.234.567".
  if (v == std::trunc(v) && std::fabs(v) < 1e15) return brazil().toString(static_cast<qlonglong>(v));
  // Shortest form that reads back as the same value, with Brazilian separators.
  QString s = brazil().toString(v, 'f', QLocale::FloatingPointShortest);
  return s;
}

}  // namespace

QString defaultText(const QVariant& value, ColumnType type) {
  if (!value.isValid() || value.isNull()) return {};
  switch (type) {
    case ColumnType::Integer:
      // A double in an Integer column keeps its fraction: 2.5 shows as "2,5", where toLongLong()
      // would lose it.
      if (value.typeId() == QMetaType::Double) return numberText(value.toDouble(), -1);
      return brazil().toString(value.toLongLong());
    case ColumnType::Number:
      if (value.typeId() == QMetaType::QString) return value.toString();
      return numberText(value.toDouble(), -1);
    case ColumnType::Date:
      return value.toDate().toString("dd/MM/yyyy");
    case ColumnType::DateTime: {
      const QDateTime dt = value.toDateTime();
      if (dt.time() == QTime(0, 0)) return dt.date().toString("dd/MM/yyyy");
      return dt.toString("dd/MM/yyyy hh:mm:ss");
    }
    case ColumnType::Text:
      break;
  }
  return value.toString();
}

QString RowSource::text(int row, int column) const { return defaultText(value(row, column), columnType(column)); }

int RowSource::columnIndex(const QString& name) const {
  for (int c = 0; c < columnCount(); ++c)
    if (columnName(c).compare(name, Qt::CaseInsensitive) == 0) return c;
  return -1;
}

MemRowSource::MemRowSource(QList<Column> columns) : columns_(std::move(columns)) {}

void MemRowSource::addRow(QVariantList values) {
  if (values.size() > columns_.size()) throw std::invalid_argument("MemRowSource: more values than columns");
  while (values.size() < columns_.size()) values.append(QVariant());
  // By now the row has one entry per column, which at(column) in value() and text() relies on.
  rows_.append(std::move(values));
}

QString MemRowSource::columnName(int column) const { return columns_.at(column).name; }

QString MemRowSource::columnTitle(int column) const {
  const auto& c = columns_.at(column);
  return c.title.isEmpty() ? c.name : c.title;
}

ColumnType MemRowSource::columnType(int column) const { return columns_.at(column).type; }

QVariant MemRowSource::value(int row, int column) const { return rows_.at(row).at(column); }

QString MemRowSource::text(int row, int column) const {
  const auto& c = columns_.at(column);
  const QVariant& v = rows_.at(row).at(column);
  if (c.type == ColumnType::Number && c.decimals >= 0 && v.isValid() && !v.isNull())
    return numberText(v.toDouble(), c.decimals);
  return defaultText(v, c.type);
}

ModelRowSource::ModelRowSource(const QAbstractItemModel* model, QList<ColumnType> types)
    : model_(model), types_(std::move(types)) {
  // Types passed in are marked known, so columnType() returns them without looking at the data;
  // the list may cover just the first columns.
  for (qsizetype i = 0; i < types_.size(); ++i) known_.append(true);
}

int ModelRowSource::rowCount() const { return model_ ? model_->rowCount() : 0; }
int ModelRowSource::columnCount() const { return model_ ? model_->columnCount() : 0; }

QString ModelRowSource::columnName(int column) const {
  const QVariant name = model_->headerData(column, Qt::Horizontal, Qt::UserRole);
  return name.isValid() && !name.toString().isEmpty() ? name.toString() : columnTitle(column);
}

QString ModelRowSource::columnTitle(int column) const {
  return model_->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
}

ColumnType ModelRowSource::columnType(int column) const {
  // types_ and known_ grow in step, so one index serves both.
  while (types_.size() <= column) {
    types_.append(ColumnType::Text);
    known_.append(false);
  }
  if (known_.at(column)) return types_.at(column);
  ColumnType t = ColumnType::Text;
  for (int r = 0; r < rowCount(); ++r) {
    const QVariant v = value(r, column);
    if (!v.isValid() || v.isNull()) continue;
    switch (v.typeId()) {
      case QMetaType::Int:
      case QMetaType::UInt:
      case QMetaType::LongLong:
      case QMetaType::ULongLong:
        t = ColumnType::Integer;
        break;
      case QMetaType::Double:
      case QMetaType::Float:
        t = ColumnType::Number;
        break;
      case QMetaType::QDate:
        t = ColumnType::Date;
        break;
      case QMetaType::QDateTime:
        t = ColumnType::DateTime;
        break;
      default:
        break;
    }
    // Leaves the row loop, not the switch: the first non-null value settles the type, even when it
    // is a string and t stays Text.
    break;
  }
  types_[column] = t;
  known_[column] = true;
  return t;
}

QVariant ModelRowSource::value(int row, int column) const {
  return model_->data(model_->index(row, column), Qt::EditRole);
}

QString ModelRowSource::text(int row, int column) const {
  const QVariant shown = model_->data(model_->index(row, column), Qt::DisplayRole);
  // A string from the display role wins even when empty; other types are formatted here, and an
  // invalid result falls back to the edit value.
  if (shown.typeId() == QMetaType::QString) return shown.toString();
  return defaultText(shown.isValid() ? shown : value(row, column), columnType(column));
}

}  // namespace varno::report
