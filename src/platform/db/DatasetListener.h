#pragma once
// Observer of a dataset: what UI data sources subscribe to. Every callback has an
// empty default, so a listener overrides only what it needs. While the dataset's
// controls are disabled (disableControls) no callback runs except
// datasetDestroyed; enableControls then sends one dataChanged.

namespace varno::db {

class Dataset;
class Field;

class DatasetListener {
 public:
  virtual ~DatasetListener() = default;

  // The row set or the field list changed (open, close, refresh, filter, insert,
  // delete, cancel of an insert, cancelUpdates, enableControls): re-read everything.
  virtual void dataChanged(Dataset&) {}
  // Values of the current record changed. field is the one that changed, or
  // nullptr when several did (post, cancel of an edit).
  virtual void recordChanged(Dataset&, const Field* field) { (void)field; }
  // state() changed (Inactive, Browse, Edit, Insert).
  virtual void stateChanged(Dataset&) {}
  // Another row became current.
  virtual void scrolled(Dataset&) {}
  // Field attributes changed (label, width, visibility, format, alignment, read-only).
  virtual void layoutChanged(Dataset&) {}
  // About to post: write any text still held by a control into its field now.
  virtual void updateRecord(Dataset&) {}
  // The dataset is being destroyed: drop every pointer to it and its fields.
  virtual void datasetDestroyed(Dataset&) {}
};

}  // namespace varno::db
