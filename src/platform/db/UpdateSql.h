#pragma once
// The statements that store a cached dataset's rows: modify, insert and delete
// texts with ":FIELD" (the row's current value) and ":OLD_FIELD" (the value as
// read). An empty or comment-only text does nothing; a modify or delete that
// touches no row is an error.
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

 private:
  SqlText modify_, insert_, delete_;
};

// True when the text holds nothing but blanks and comments.
bool isBlankSql(std::string_view sql);

}  // namespace varno::db
