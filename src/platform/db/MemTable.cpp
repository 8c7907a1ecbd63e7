/*
 * Loads zero rows without a server, both to open the table and to empty it.
 */
#include "platform/db/MemTable.h"

namespace varno::db {

void MemTable::doOpen() {
  beginLoad({});
  endLoad(0);
}

void MemTable::emptyTable() {
  if (!active()) {
    open();
    return;
  }
  if (isEditing()) cancel();
  beginLoad({});
  endLoad(0);
  notifyDataChanged();
}

}  // namespace varno::db
