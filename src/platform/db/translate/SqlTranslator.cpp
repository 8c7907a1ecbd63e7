// Translation cache and the public entry points; the rules live in Rules.cpp and Block.cpp.
#include "platform/db/SqlTranslator.h"

#include <cctype>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/db/translate/Block.h"
#include "platform/db/translate/Rules.h"

namespace varno::db {

namespace {

// The transparent hash lets BlockCache search its std::string keys with a string_view, without
// building a string for the lookup.
struct SvHash {
  using is_transparent = void;
  size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
};

// Texts are translated once and kept while they are in use: a bounded cache that drops
// the least recently used text when full. Entries are shared, so a caller holding one
// keeps it valid after it leaves the cache.
class StatementCache {
 public:
  std::shared_ptr<const std::string> get(std::string_view sql) {
    {
      std::lock_guard lock(m_);
      auto it = map_.find(sql);
      if (it != map_.end()) {
        lru_.splice(lru_.begin(), lru_, it->second);
        return it->second->second;
      }
    }
    // Runs outside the lock, so a long translation does not hold up threads asking for other
    // texts. Two threads may therefore translate the same text at once, which is why the map is
    // searched again below.
    auto translated = std::make_shared<const std::string>(sqlx::translateStatementText(sql));  // throws: nothing cached
    std::lock_guard lock(m_);
    auto it = map_.find(sql);
    // Another thread stored this text in the meantime: its entry is handed out and the one made
    // here is dropped, so the list never holds a text twice.
    if (it != map_.end()) return it->second->second;
    lru_.emplace_front(std::string(sql), translated);
    // The key is a view into the string owned by the list node. List nodes keep their address,
    // even when splice reorders them, so the key and the stored iterator stay valid until the node
    // is popped.
    map_.emplace(std::string_view(lru_.front().first), lru_.begin());
    while (map_.size() > capacity_) {
      // The map entry has to go first, because its key points into the node that pop_back
      // destroys.
      map_.erase(std::string_view(lru_.back().first));
      lru_.pop_back();
    }
    return translated;
  }
  void setCapacity(size_t n) {
    std::lock_guard lock(m_);
    // With at least one place, the eviction loop in get() cannot throw out the text it has just
    // added.
    capacity_ = n < 1 ? 1 : n;
    while (map_.size() > capacity_) {
      map_.erase(std::string_view(lru_.back().first));
      lru_.pop_back();
    }
  }
  size_t size() {
    std::lock_guard lock(m_);
    return map_.size();
  }

 private:
  using Entry = std::pair<std::string, std::shared_ptr<const std::string>>;
  std::mutex m_;
  size_t capacity_ = 4096;
  std::list<Entry> lru_;  // most recently used first
  std::unordered_map<std::string_view, std::list<Entry>::iterator, SvHash> map_;
};

StatementCache& statements() {
  static StatementCache c;
  return c;
}

const char* pgType(BindType t) {
  switch (t) {
    case BindType::Text:
      return "text";
    case BindType::Numeric:
      return "numeric";
    case BindType::Integer:
      return "bigint";
    case BindType::Timestamp:
      return "timestamp";
    case BindType::Bytea:
      return "bytea";
  }
  return "text";
}

uint64_t fnv1a(std::string_view s, uint64_t h = 1469598103934665603ULL) {
  for (unsigned char c : s) {
    h ^= c;
    h *= 1099511628211ULL;
  }
  return h;
}

std::string hex(uint64_t v) {
  static const char* d = "0123456789abcdef";
  std::string s(16, '0');
  // Fills from the last digit backwards and keeps the leading zeros: 31 gives fourteen zeros
  // followed by "1f".
  for (int i = 15; i >= 0; --i, v >>= 4) s[static_cast<size_t>(i)] = d[v & 15];
  return s;
}

std::string blockKey(std::string_view text, const std::vector<BindType>& types) {
  std::string k(text);
  k += '\0';
  // One character per bind type after the NUL, so the same block bound with other types gives
  // another key.
  for (BindType t : types) k += static_cast<char>('0' + static_cast<int>(t));
  return k;
}

// Blocks by text, then by bind types; a hit allocates nothing.
class BlockCache {
 public:
  // The pointer stays valid after the lock is released: entries are not removed, and each
  // translation sits behind its own unique_ptr, which does not move it when the vector grows.
  const BlockTranslation* find(std::string_view text, const std::vector<BindType>& types) {
    std::shared_lock lock(m_);
    auto it = map_.find(text);
    if (it == map_.end()) return nullptr;
    for (const auto& [t, tr] : it->second)
      if (t == types) return tr.get();
    return nullptr;
  }
  const BlockTranslation& add(std::string_view text, const std::vector<BindType>& types,
                              std::unique_ptr<BlockTranslation> tr) {
    std::unique_lock lock(m_);
    auto it = map_.find(text);
    if (it == map_.end()) it = map_.try_emplace(std::string(text)).first;
    // find() and add() take the lock separately, so another thread may have added the same pair in
    // between. The first one stays, because references to it may already be in use, and tr is
    // freed.
    for (const auto& [t, have] : it->second)
      if (t == types) return *have;
    it->second.emplace_back(types, std::move(tr));
    return *it->second.back().second;
  }

 private:
  using Entries = std::vector<std::pair<std::vector<BindType>, std::unique_ptr<BlockTranslation>>>;
  std::shared_mutex m_;
  std::unordered_map<std::string, Entries, SvHash, std::equal_to<>> map_;
};

}  // namespace

std::shared_ptr<const std::string> translatedSql(std::string_view oracleSql) { return statements().get(oracleSql); }

const std::string& translateSql(std::string_view oracleSql) {
  // Holds the text behind the returned reference even if the cache evicts it. The next call on the
  // same thread replaces it, so a caller that needs two texts at once must copy the first or use
  // translatedSql.
  thread_local std::shared_ptr<const std::string> last;
  last = statements().get(oracleSql);
  return *last;
}

void setTranslationCacheCapacity(size_t texts) { statements().setCapacity(texts); }
size_t translationCacheSize() { return statements().size(); }

bool isPlsqlBlock(std::string_view sql) {
  size_t i = 0;
  for (;;) {
    while (i < sql.size() && std::isspace(static_cast<unsigned char>(sql[i]))) ++i;
    if (sql.substr(i, 2) == "--") {
      while (i < sql.size() && sql[i] != '\n') ++i;
      continue;
    }
    if (sql.substr(i, 2) == "/*") {
      size_t e = sql.find("*/", i + 2);
      // A comment that never ends hides whatever follows it, so the text does not count as a
      // block.
      if (e == std::string_view::npos) return false;
      i = e + 2;
      continue;
    }
    break;
  }
  auto kw = [&](std::string_view w) {
    if (sql.size() - i < w.size()) return false;
    for (size_t k = 0; k < w.size(); ++k)
      if (std::toupper(static_cast<unsigned char>(sql[i + k])) != w[k]) return false;
    // The keyword must end here: BEGIN before a space or at the end of the text matches, BEGINNING
    // and BEGIN_X do not.
    return i + w.size() == sql.size() || !(std::isalnum(static_cast<unsigned char>(sql[i + w.size()])) || sql[i + w.size()] == '_');
  };
  return kw("BEGIN") || kw("DECLARE");
}

const BlockTranslation& translateBlock(std::string_view oracleBlock, const std::vector<BindType>& types) {
  static BlockCache cache;
  if (const BlockTranslation* hit = cache.find(oracleBlock, types)) return *hit;

  sqlx::BlockBody body = sqlx::translateBlockBody(oracleBlock, types.size());
  static constexpr std::string_view tag = "$varno_blk$";
  // The body is placed between two of these dollar-quote tags; the same tag inside it would end
  // the procedure text early.
  if (body.body.find(tag) != std::string::npos) throw SqlTranslateError("cannot translate a block that contains " + std::string(tag));

  auto t = std::make_unique<BlockTranslation>();
  // The name depends only on the text and the bind types, so translating the same block again,
  // even in another process, gives the same name.
  t->name = "blk_" + hex(fnv1a(blockKey(oracleBlock, types)));
  t->commits = body.commits;
  std::string params, args;
  for (size_t i = 0; i < types.size(); ++i) {
    if (i) {
      params += ", ";
      args += ", ";
    }
    // Each bind becomes an INOUT parameter, so CALL returns the final values as a row. Text and
    // Integer give "INOUT p1 text, INOUT p2 bigint" here and "CAST($1 AS text), CAST($2 AS
    // bigint)" in the call.
    params += "INOUT p" + std::to_string(i + 1) + " " + pgType(types[i]);
    args += "CAST($" + std::to_string(i + 1) + " AS " + pgType(types[i]) + ")";
  }
  auto make = [&](const std::string& name, const std::string& b) {
    // pg_temp is private to a database session, so the CREATE must have run in the same session
    // before its CALL.
    return "CREATE OR REPLACE PROCEDURE pg_temp." + name + "(" + params + ")\nLANGUAGE plpgsql AS " +
           std::string(tag) + "\n" + b + "\n" + std::string(tag);
  };
  t->createSql = make(t->name, body.body);
  t->callSql = "CALL pg_temp." + t->name + "(" + args + ")";
  // The suffix gives the variant without commits its own name, so both procedures can exist in one
  // session.
  std::string nc = t->name + "_n";
  t->createSqlNoCommit = make(nc, body.bodyNoCommit);
  t->callSqlNoCommit = "CALL pg_temp." + nc + "(" + args + ")";
  return cache.add(oracleBlock, types, std::move(t));
}

}  // namespace varno::db
