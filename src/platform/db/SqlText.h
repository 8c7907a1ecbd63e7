#pragma once
// An editable list of SQL lines (a query's SQL, an update object's statements).
// Every change calls the owner's change hook.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace varno::db {

class SqlText {
 public:
  int count() const { return static_cast<int>(lines_.size()); }
  const std::string& operator[](int i) const { return lines_.at(static_cast<size_t>(i)); }
  const std::vector<std::string>& lines() const { return lines_; }
  void setLine(int i, std::string line);
  void add(std::string line);
  void insert(int i, std::string line);
  void remove(int i);
  void clear();
  // Each line followed by a line break, as the original's text property gives it.
  std::string text() const;
  // Splits at "\r\n", "\n" or "\r".
  void setText(std::string_view text);
  SqlText& operator=(std::string_view text) {
    setText(text);
    return *this;
  }
  int indexOf(std::string_view line) const;  // exact match; -1 when absent
  bool empty() const { return lines_.empty(); }

  std::function<void()> onChange;
  // Changes with every edit; no two texts (of any SqlText) share a version.
  uint64_t version() const { return version_; }

 private:
  void changed();
  std::vector<std::string> lines_;
  uint64_t version_ = 0;
};

}  // namespace varno::db
