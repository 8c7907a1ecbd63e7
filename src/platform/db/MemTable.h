#pragma once
// The dataset without a database: fields defined by code (addField), rows added
// with append/insert and post. Cached updates have nothing to write; applyUpdates
// only settles them.
#include "platform/db/Dataset.h"

namespace varno::db {

class MemTable : public Dataset {
 public:
  MemTable() = default;
  // Drops every row (the fields stay); the table stays open.
  void emptyTable();

 protected:
  void doOpen() override;
};

}  // namespace varno::db
