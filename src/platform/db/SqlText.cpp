/*
 * Holds SQL as an editable list of lines and converts it to and from one text. Each edit changes
 * the vector first and then calls changed(), which takes a new version and runs the owner's hook,
 * so the hook sees the finished edit. setText() replaces all the lines but signals once.
 * isBlankSql() scans a text on its own and shares no state with the class.
 */
#include "platform/db/SqlText.h"

#include <atomic>
#include <stdexcept>

#include "platform/db/UpdateSql.h"

namespace varno::db {

void SqlText::changed() {
  // One counter serves every SqlText; it counts from 1, so 0 stays the version of a list without
  // edits.
  static std::atomic<uint64_t> versions{0};
  version_ = ++versions;
  if (onChange) onChange();
}

void SqlText::setLine(int i, std::string line) {
  lines_.at(static_cast<size_t>(i)) = std::move(line);
  changed();
}
void SqlText::add(std::string line) {
  lines_.push_back(std::move(line));
  changed();
}
void SqlText::insert(int i, std::string line) {
  if (i < 0 || i > count()) throw std::out_of_range("SqlText::insert");
  lines_.insert(lines_.begin() + i, std::move(line));
  changed();
}
void SqlText::remove(int i) {
  if (i < 0 || i >= count()) throw std::out_of_range("SqlText::remove");
  lines_.erase(lines_.begin() + i);
  changed();
}
void SqlText::clear() {
  lines_.clear();
  changed();
}
std::string SqlText::text() const {
  std::string s;
  for (const auto& l : lines_) {
    s += l;
    s += '\n';
  }
  return s;
}
void SqlText::setText(std::string_view t) {
  lines_.clear();
  size_t start = 0;
  // A line break inside a quoted literal or name is part of it (a carriage return kept
  // in a stored text); comments end at their line break as usual.
  char quote = 0;
  bool lineComment = false, blockComment = false;
  for (size_t i = 0; i < t.size(); ++i) {
    const char c = t[i];
    if (quote) {
      if (c == quote) quote = 0;  // a doubled quote reopens at once
      continue;
    }
    if (blockComment) {
      if (c == '*' && i + 1 < t.size() && t[i + 1] == '/') blockComment = false;
    } else if (!lineComment) {
      if (c == '\'' || c == '"') {
        quote = c;
        continue;
      }
      if (c == '-' && i + 1 < t.size() && t[i + 1] == '-') lineComment = true;
      if (c == '/' && i + 1 < t.size() && t[i + 1] == '*') blockComment = true;
    }
    if (c == '\r' || c == '\n') {
      lines_.emplace_back(t.substr(start, i - start));
      // "\r\n" is one break: in "A\r\nB" the step over the line feed puts start at 3, so no empty
      // line appears between A and B.
      if (c == '\r' && i + 1 < t.size() && t[i + 1] == '\n') ++i;
      start = i + 1;
      lineComment = false;
    }
  }
  // A break at the very end adds no empty line: "a\n" leaves start at 2, the size of the text.
  if (start < t.size()) lines_.emplace_back(t.substr(start));
  changed();
}
int SqlText::indexOf(std::string_view line) const {
  for (size_t i = 0; i < lines_.size(); ++i)
    if (lines_[i] == line) return static_cast<int>(i);
  return -1;
}

bool isBlankSql(std::string_view s) {
  size_t i = 0;
  while (i < s.size()) {
    char c = s[i];
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == ';') {
      ++i;
    } else if (c == '-' && i + 1 < s.size() && s[i + 1] == '-') {
      size_t e = s.find('\n', i);
      i = e == std::string_view::npos ? s.size() : e + 1;
    } else if (c == '/' && i + 1 < s.size() && s[i + 1] == '*') {
      size_t e = s.find("*/", i + 2);
      // An unclosed comment runs to the end of the text, which then still counts as blank.
      i = e == std::string_view::npos ? s.size() : e + 2;
    } else {
      return false;
    }
  }
  return true;
}

}  // namespace varno::db
