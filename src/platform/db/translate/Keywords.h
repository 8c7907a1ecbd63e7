/*
 * Tells SQL and PL/SQL keywords from names, ignoring case; the translation rules use it to find
 * where an operand ends and whether a word can be an alias.
 */
#pragma once
// Words that end an operand or a clause: never a table alias, a column or a function.
#include <cctype>
#include <string_view>

namespace varno::db::sqlx {

// NULL is in the list although it is a value, so isAtom in Rules.cpp admits it separately.
inline bool isReserved(std::string_view w) {
  static constexpr std::string_view kw[] = {
      "ALL",    "AND",     "ANY",    "AS",       "ASC",     "BEGIN",     "BETWEEN", "BY",      "CASE",
      "CONNECT", "CROSS",  "DECLARE", "DELETE",  "DESC",    "DISTINCT",  "ELSE",    "ELSIF",   "END",
      "ESCAPE", "EXCEPT",  "EXCEPTION", "EXISTS", "FETCH",  "FOR",       "FROM",    "FULL",    "GROUP",
      "HAVING", "IF",      "IN",     "INNER",    "INSERT",  "INTERSECT", "INTO",    "IS",      "JOIN",
      "LEFT",   "LIKE",    "LIMIT",  "LOOP",     "MINUS",   "NATURAL",   "NOT",     "NULL",    "OFFSET",
      "ON",     "OR",      "ORDER",  "OUTER",    "PRIOR",   "RETURN",    "RETURNING", "RIGHT", "SELECT",
      "SET",    "START",   "THEN",   "UNION",    "UPDATE",  "USING",     "VALUES",  "WHEN",    "WHERE",
      "WITH",   "WHILE",   "EXIT",   "RAISE",    "COMMIT",  "ROLLBACK",  "ELSEIF",  "NOCOPY",  "OF"};
  // The shortest entries have 2 letters (AS), the longest 9 (EXCEPTION); a longer keyword needs
  // this limit and buf raised, or it never matches.
  if (w.size() < 2 || w.size() > 9) return false;
  char buf[10];
  for (size_t i = 0; i < w.size(); ++i) buf[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(w[i])));
  // buf has no terminating zero, so the view takes its length from w.
  std::string_view u(buf, w.size());
  for (auto k : kw)
    if (k == u) return true;
  return false;
}

}  // namespace varno::db::sqlx
