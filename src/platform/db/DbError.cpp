#include "platform/db/DbError.h"

#include <cctype>
#include <cstdlib>

namespace varno::db {

int DbError::oraCode() const noexcept {
  const char* w = what();
  if (std::string_view(w).substr(0, 4) != "ORA-") return 0;
  return std::atoi(w + 4);
}

std::string rawErrorText(const std::string& serverMessage, const std::string& sqlState) {
  std::string msg = serverMessage;
  while (!msg.empty() && (msg.back() == '\n' || msg.back() == ' ')) msg.pop_back();
  if (msg.rfind("ORA-", 0) == 0) return msg;
  // An application error raised by a server stand-in (RAISE EXCEPTION) is the
  // original's RAISE_APPLICATION_ERROR(-20001, text).
  if (sqlState == "P0001") return "ORA-20001: " + msg;
  return msg;
}

}  // namespace varno::db
