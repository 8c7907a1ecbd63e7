/*
 * Stores named, typed values and rewrites SQL text with :name markers into numbered $n form. The
 * scanner walks the text once, copies literals untouched and fills two name lists, one with every
 * name seen and one with the names that are really sent. The full list can go to assignNames,
 * which rebuilds a parameter list and carries over the values already set under the same names.
 * Names are matched through equalsNoCase at each step, so X and x share one parameter.
 */
#include "platform/db/Param.h"

#include <cctype>

#include "platform/db/DbError.h"

namespace varno::db {

bool equalsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    // The casts keep bytes of 0x80 and above valid for toupper, which is undefined for negative
    // values other than EOF.
    unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    if (x != y && std::toupper(x) != std::toupper(y)) return false;
  }
  return true;
}

std::string upperAscii(std::string_view s) {
  std::string r(s);
  // Changes only a to z, so accented bytes stay as they are whatever the locale.
  for (char& c : r)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return r;
}

void Param::setValue(const Value& v) {
  value_ = v;
  if (type_ == FieldType::Unknown) type_ = v.type();
}
void Param::setAsString(std::string_view v) {
  value_ = Value(v);
  type_ = FieldType::String;
}
void Param::setAsFloat(double v) {
  value_ = Value(v);
  type_ = FieldType::Float;
}
void Param::setAsInteger(int64_t v) {
  value_ = Value(static_cast<long long>(v));
  type_ = FieldType::Integer;
}
void Param::setAsDateTime(DateTime v) {
  value_ = Value(v);
  type_ = FieldType::DateTime;
}
void Param::setAsBoolean(bool v) {
  value_ = Value(v);
  type_ = FieldType::Boolean;
}
void Param::setAsBlob(std::string bytes) {
  value_ = Value::blob(std::move(bytes));
  type_ = FieldType::Blob;
}
void Param::setAsMemo(std::string_view text) {
  // Built exactly as in setAsString; only the declared type tells the two apart.
  value_ = Value(text);
  type_ = FieldType::Memo;
}

bool Param::isNull() const {
  if (value_.isNull()) return true;
  return value_.type() == FieldType::String && value_.asString().empty();
}

Param* Params::find(std::string_view name) const {
  for (const auto& p : items_)
    if (equalsNoCase(p->name(), name)) return p.get();
  return nullptr;
}

Param& Params::byName(std::string_view name) const {
  if (Param* p = find(name)) return *p;
  throw DbError("Parâmetro '" + std::string(name) + "' não encontrado.");
}

Param& Params::add(std::string_view name, FieldType type, ParamDirection dir) {
  // No search for an existing name: after a second add of the same name, find still returns the
  // first one. The returned reference stays valid as the list grows, because the vector holds
  // pointers.
  items_.push_back(std::make_unique<Param>(std::string(name)));
  items_.back()->setDataType(type);
  items_.back()->setDirection(dir);
  return *items_.back();
}

// Moves the surviving Param objects themselves, so pointers to them stay good; the others are
// destroyed by the last assignment. A moved entry is left null in items_, hence the test of p in
// the search.
void Params::assignNames(const std::vector<std::string>& names) {
  std::vector<std::unique_ptr<Param>> next;
  next.reserve(names.size());
  for (const auto& n : names) {
    std::unique_ptr<Param> kept;
    for (auto& p : items_)
      if (p && equalsNoCase(p->name(), n)) {
        kept = std::move(p);
        break;
      }
    next.push_back(kept ? std::move(kept) : std::make_unique<Param>(n));
  }
  items_ = std::move(next);
}

namespace {

bool nameChar(unsigned char c) {
  // Bytes from 0x80 up count, so an accented UTF-8 letter does not cut a name short.
  return std::isalnum(c) || c == '_' || c == '$' || c == '#' || c >= 0x80;
}

int indexOfName(const std::vector<std::string>& v, std::string_view n) {
  for (size_t i = 0; i < v.size(); ++i)
    if (equalsNoCase(v[i], n)) return static_cast<int>(i);
  return -1;
}

}  // namespace

// Example: "a = :X AND b = :Y OR c = :x" gives the text "a = $1 AND b = $2 OR c = $1", with X and
// Y in both lists.
ParsedSql parseSqlParams(std::string_view sql) {
  ParsedSql r;
  r.text.reserve(sql.size() + 8);
  const size_t n = sql.size();
  size_t i = 0;
  // Reads ":name" at i (sql[i] == ':'); returns the name or "" when none.
  auto readName = [&](size_t at, size_t& end) -> std::string {
    size_t j = at + 1;
    if (j < n && sql[j] == '"') {
      size_t close = sql.find('"', j + 1);
      // An unclosed quote gives no name and leaves end unset, so a caller must test the name
      // before it reads end.
      if (close == std::string_view::npos) return {};
      end = close + 1;
      return std::string(sql.substr(j + 1, close - j - 1));
    }
    while (j < n && nameChar(static_cast<unsigned char>(sql[j]))) ++j;
    end = j;
    return std::string(sql.substr(at + 1, j - at - 1));
  };
  auto noteAll = [&](const std::string& name) {
    if (indexOfName(r.all, name) < 0) r.all.push_back(name);
  };
  while (i < n) {
    char c = sql[i];
    if (c == '\'' || c == '"') {  // literal or quoted identifier: copied untouched
      size_t j = i + 1;
      while (j < n) {
        if (sql[j] == c) {
          // A doubled quote is an escaped one and does not end the literal: 'it''s' is copied as
          // one piece.
          if (j + 1 < n && sql[j + 1] == c) {
            j += 2;
            continue;
          }
          break;
        }
        ++j;
      }
      size_t end = j < n ? j + 1 : n;
      r.text.append(sql.substr(i, end - i));
      i = end;
      continue;
    }
    bool lineComment = c == '-' && i + 1 < n && sql[i + 1] == '-';
    bool blockComment = c == '/' && i + 1 < n && sql[i + 1] == '*';
    if (lineComment || blockComment) {
      size_t end;
      if (lineComment) {
        end = sql.find('\n', i);
        // The newline itself is left for the main loop to copy.
        end = end == std::string_view::npos ? n : end;
      } else {
        end = sql.find("*/", i + 2);
        end = end == std::string_view::npos ? n : end + 2;
      }
      // Parameters named in comments belong to the list but are not sent.
      for (size_t k = i; k < end; ++k) {
        if (sql[k] == ':' && k + 1 < end) {
          if (sql[k + 1] == ':') {
            r.text += ':';
            ++k;
            continue;
          }
          size_t e;
          std::string name = readName(k, e);
          // A quoted name may close beyond the comment's end; then the colon is copied as plain
          // text.
          if (!name.empty() && e <= end) {
            noteAll(name);
            r.text.append(sql.substr(k, e - k));
            k = e - 1;
            continue;
          }
        }
        r.text += sql[k];
      }
      i = end;
      continue;
    }
    if (c == ':') {
      if (i + 1 < n && sql[i + 1] == ':') {
        r.text += ':';
        i += 2;
        continue;
      }
      size_t e;
      std::string name = readName(i, e);
      if (!name.empty()) {
        noteAll(name);
        int k = indexOfName(r.bound, name);
        if (k < 0) {
          r.bound.push_back(name);
          k = static_cast<int>(r.bound.size()) - 1;
        }
        r.text += '$';
        r.text += std::to_string(k + 1);
        i = e;
        continue;
      }
    }
    // A colon with no name after it, as in ":=", also ends up here and is copied.
    r.text += c;
    ++i;
  }
  return r;
}

}  // namespace varno::db
