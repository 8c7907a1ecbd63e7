// Placeholder until the real rules land: passes statements through unchanged.
#include "platform/db/SqlTranslator.h"

#include <mutex>
#include <unordered_map>

namespace varno::db {

const std::string& translateSql(std::string_view oracleSql) {
  static std::mutex m;
  static std::unordered_map<std::string, std::string> cache;
  std::lock_guard lock(m);
  auto [it, added] = cache.try_emplace(std::string(oracleSql), std::string(oracleSql));
  return it->second;
}

bool isPlsqlBlock(std::string_view) { return false; }

const BlockTranslation& translateBlock(std::string_view, const std::vector<BindType>&) {
  throw SqlTranslateError("anonymous PL/SQL blocks are not translated yet");
}

}  // namespace varno::db
