#include "platform/report/RowSource.h"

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

}  // namespace varno::report
