#pragma once
// The statements that store a cached dataset's rows: modify, insert and delete
// texts with ":FIELD" (the row's current value) and ":OLD_FIELD" (the value as
// read). An empty or comment-only text does nothing; a modify or delete that
// touches no row is an error.
//
// With checkConflicts on, a modify or delete first reads the row its WHERE names
// (locking it) and compares the columns the dataset read from that table with the
// values as read (a modify: the columns its SET writes; a delete: all of them);
// when another session changed or deleted the row the save is refused with
// ConflictError and nothing of the dataset is written.
#include "platform/db/SqlText.h"

namespace varno::db {

class UpdateSql {
 public:
  SqlText& modifySql() { return modify_; }
  SqlText& insertSql() { return insert_; }
  SqlText& deleteSql() { return delete_; }
  const SqlText& modifySql() const { return modify_; }
  const SqlText& insertSql() const { return insert_; }
  const SqlText& deleteSql() const { return delete_; }
  bool checkConflicts() const { return checkConflicts_; }
  void setCheckConflicts(bool on) { checkConflicts_ = on; }

 private:
  SqlText modify_, insert_, delete_;
  bool checkConflicts_ = false;
};

// True when the text holds nothing but blanks and comments.
bool isBlankSql(std::string_view sql);

}  // namespace varno::db
