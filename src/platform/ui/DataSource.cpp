/*
 * Listens to one dataset at a time and re-sends its change notices as Qt signals, with
 * onDataChange or onStateChange, where one applies, run after the signal. setDataset moves the
 * registration from the old dataset to the new one. updateRecord runs the other way, from the
 * dataset to the linked controls, and emits nothing.
 */
#include "platform/ui/DataSource.h"

#include <algorithm>

#include "platform/ui/Abort.h"

namespace varno::ui {

DataSource::DataSource(QObject* parent) : QObject(parent) {}

DataSource::DataSource(db::Dataset* dataset, QObject* parent) : QObject(parent) { setDataset(dataset); }

DataSource::~DataSource() {
  if (dataset_) dataset_->removeListener(this);
}

void DataSource::setDataset(db::Dataset* dataset) {
  if (dataset == dataset_) return;
  if (dataset_) dataset_->removeListener(this);
  dataset_ = dataset;
  if (dataset_) dataset_->addListener(this);
  emit datasetChanged();
}

bool DataSource::edit() {
  if (!dataset_ || !dataset_->active()) return false;
  if (dataset_->isEditing()) return true;
  // autoEdit only blocks starting an edit; a dataset already editing has returned true above.
  if (!autoEdit_ || dataset_->readOnly()) return false;
  dataset_->edit();
  return dataset_->isEditing();
}

void DataSource::addLink(DataLink* link) {
  if (std::find(links_.begin(), links_.end(), link) == links_.end()) links_.push_back(link);
}

void DataSource::removeLink(DataLink* link) { links_.erase(std::remove(links_.begin(), links_.end(), link), links_.end()); }

void DataSource::dataChanged(db::Dataset&) {
  emit datasetChanged();
  if (onDataChange) guard([&] { onDataChange(nullptr); });
}

void DataSource::recordChanged(db::Dataset&, const db::Field* field) {
  emit recordValuesChanged(field);
  if (onDataChange) guard([&] { onDataChange(field); });
}

void DataSource::stateChanged(db::Dataset&) {
  emit datasetStateChanged();
  if (onStateChange) guard(onStateChange);
}

void DataSource::scrolled(db::Dataset&) {
  emit rowScrolled();
  if (onDataChange) guard([&] { onDataChange(nullptr); });
}

void DataSource::layoutChanged(db::Dataset&) { emit fieldLayoutChanged(); }

void DataSource::updateRecord(db::Dataset&) {
  // A copy: a control may unlink itself while it writes.
  const auto links = links_;
  // A throw from one link leaves the later ones unasked.
  for (DataLink* l : links) l->updateData();  // errors stop the post
}

void DataSource::datasetDestroyed(db::Dataset&) {
  // Cleared before the signal, so slots calling dataset() get null and the destructor skips
  // removeListener on a dead object.
  dataset_ = nullptr;
  emit datasetChanged();
}

}  // namespace varno::ui
