#pragma once
// The link between a dataset and its data-aware controls and grids (the
// original's TDataSource). It listens to the dataset and re-sends what happens
// as Qt signals; before the dataset posts, it asks every linked control to write
// the text it still holds into its field.
#include <QObject>
#include <functional>
#include <vector>

#include "platform/db/Dataset.h"
#include "platform/db/DatasetListener.h"

namespace varno::ui {

// A control bound to a data source (DbEdit & co.).
class DataLink {
 public:
  virtual ~DataLink() = default;
  // Writes a pending change of the control into its field (throws to refuse).
  virtual void updateData() = 0;
};

class DataSource : public QObject, public db::DatasetListener {
  Q_OBJECT
 public:
  explicit DataSource(QObject* parent = nullptr);
  DataSource(db::Dataset* dataset, QObject* parent = nullptr);
  ~DataSource() override;

  db::Dataset* dataset() const { return dataset_; }
  void setDataset(db::Dataset* dataset);
  // Typing in a control puts the dataset in edit state (default true).
  bool autoEdit() const { return autoEdit_; }
  void setAutoEdit(bool on) { autoEdit_ = on; }

  // Puts the dataset in edit state for a control that starts changing a value:
  // true when it is (or already was) editing. Throws what edit() throws.
  bool edit();

  void addLink(DataLink* link);
  void removeLink(DataLink* link);

  // The original's OnDataChange / OnStateChange (run inside ui::guard).
  std::function<void(const db::Field* field)> onDataChange;
  std::function<void()> onStateChange;

 signals:
  // Everything may have changed (open, close, reopen, filter, insert, delete).
  void datasetChanged();
  // Values of the current record changed (field: which one, or null for several).
  void recordValuesChanged(const varno::db::Field* field);
  void datasetStateChanged();
  void rowScrolled();
  void fieldLayoutChanged();

 private:
  void dataChanged(db::Dataset&) override;
  void recordChanged(db::Dataset&, const db::Field* field) override;
  void stateChanged(db::Dataset&) override;
  void scrolled(db::Dataset&) override;
  void layoutChanged(db::Dataset&) override;
  void updateRecord(db::Dataset&) override;
  void datasetDestroyed(db::Dataset&) override;

  db::Dataset* dataset_ = nullptr;
  bool autoEdit_ = true;
  std::vector<DataLink*> links_;
};

}  // namespace varno::ui
