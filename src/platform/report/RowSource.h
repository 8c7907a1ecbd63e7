#pragma once
// The rows a report or a spreadsheet export reads. The engine knows nothing of
// datasets: the db layer adapts its datasets to this interface.
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantList>

class QAbstractItemModel;

namespace varno::report {

enum class ColumnType { Text, Integer, Number, Date, DateTime };

class RowSource {
 public:
  virtual ~RowSource() = default;
  virtual int rowCount() const = 0;
  virtual int columnCount() const = 0;
  // Field name; columnIndex matches it without regard to case.
  virtual QString columnName(int column) const = 0;
  // Display label (column title, spreadsheet header).
  virtual QString columnTitle(int column) const { return columnName(column); }
  virtual ColumnType columnType(int column) const = 0;
  // QString, double, qint64, QDate or QDateTime; an invalid QVariant is null.
  virtual QVariant value(int row, int column) const = 0;
  // The value as shown. The default is defaultText; datasets with display
  // formats override it.
  virtual QString text(int row, int column) const;

  int columnIndex(const QString& name) const;  // -1 when there is no such column
};

// Brazilian display of a value: "1.234,5" (all decimals the value has, up to 15
// significant digits), whole numbers without decimals, dates "dd/MM/yyyy",
// date-times "dd/MM/yyyy hh:mm:ss" (or the date alone at midnight); null is "".
QString defaultText(const QVariant& value, ColumnType type);

// Rows held in memory: tests, small reports, lists built in code.
class MemRowSource : public RowSource {
 public:
  struct Column {
    QString name{};
    QString title{};  // empty: the name
    ColumnType type = ColumnType::Text;
    int decimals = -1;  // fixed decimals for Number columns; -1 as defaultText
  };
  explicit MemRowSource(QList<Column> columns);
  // One value per column; missing trailing values are null. Throws
  // std::invalid_argument when there are more values than columns.
  void addRow(QVariantList values);
  void clear() { rows_.clear(); }

  int rowCount() const override { return static_cast<int>(rows_.size()); }
  int columnCount() const override { return static_cast<int>(columns_.size()); }
  QString columnName(int column) const override;
  QString columnTitle(int column) const override;
  ColumnType columnType(int column) const override;
  QVariant value(int row, int column) const override;
  QString text(int row, int column) const override;

 private:
  QList<Column> columns_;
  QList<QVariantList> rows_;
};

// The rows of a table model (what a grid shows): values from the edit role,
// texts from the display role, titles from the horizontal header. A column's
// type is the one given, else read from its first non-null value.
// The model is not owned and must outlive the source.
class ModelRowSource : public RowSource {
 public:
  explicit ModelRowSource(const QAbstractItemModel* model, QList<ColumnType> types = {});
  int rowCount() const override;
  int columnCount() const override;
  QString columnName(int column) const override;  // header's UserRole (field name), else its text
  QString columnTitle(int column) const override;
  ColumnType columnType(int column) const override;
  QVariant value(int row, int column) const override;
  QString text(int row, int column) const override;

 private:
  const QAbstractItemModel* model_;
  mutable QList<ColumnType> types_;
  mutable QList<bool> known_;
};

}  // namespace varno::report
