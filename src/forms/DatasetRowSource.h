#pragma once
// The rows of a dataset as the report engine and the spreadsheet export read
// them: the visible rows (after the client-side filter), typed values (numbers,
// dates, text) and the fields' display texts. Nothing is copied; the dataset
// must outlive the source and keep its rows while the source is read.
#include <QList>
#include <QString>
#include <map>
#include <vector>

#include "platform/report/RowSource.h"

namespace varno::db {
class Dataset;
class Field;
}  // namespace varno::db

namespace varno::forms {

class DatasetRowSource : public report::RowSource {
 public:
  struct Column {
    QString fieldName;
    QString title;  // empty: the field's display label
  };
  // Every visible field of the open dataset, in order.
  explicit DatasetRowSource(const db::Dataset& dataset);
  // The given columns; a name the dataset does not know throws DbError.
  DatasetRowSource(const db::Dataset& dataset, const QList<Column>& columns);

  int rowCount() const override;
  int columnCount() const override { return static_cast<int>(fields_.size()); }
  QString columnName(int column) const override;
  QString columnTitle(int column) const override;
  report::ColumnType columnType(int column) const override;
  QVariant value(int row, int column) const override;
  QString text(int row, int column) const override;

 private:
  bool dateOnly(int column) const;

  const db::Dataset& dataset_;
  mutable std::map<int, bool> dateOnly_;
  std::vector<const db::Field*> fields_;
  QList<QString> titles_;
};

}  // namespace varno::forms
