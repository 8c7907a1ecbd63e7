#pragma once
// The rewrite rules from the Oracle dialect to PostgreSQL, on token trees. Internal.
#include <string>
#include <string_view>

#include "platform/db/translate/SqlLexer.h"

namespace varno::db::sqlx {

struct Ctx {
  int subqueryAliases = 0;  // counter for the aliases given to alias-less subqueries
  bool inBlock = false;     // inside PL/SQL, SYSDATE reads the clock at each use
};

// Expressions: sequences, SYSDATE, USER, UID, package calls, NVL, DECODE, MINUS,
// TABLE(...), database links, quoted identifiers. Recurses into parentheses.
void rewriteTokens(Seq& s, Ctx& ctx);
// Per SELECT: alias-less subqueries in FROM, (+) outer joins, ROWNUM limits.
void rewriteLevels(Seq& s, Ctx& ctx);
// Oracle's || (NULL counts as empty text) becomes concat(...).
void rewriteConcat(Seq& s);
// Throws when a construct is left that PostgreSQL would misread (ROWNUM, (+), @link).
void checkLeftovers(const Seq& s);

// The whole pipeline for one SQL statement (no trailing semicolon).
void rewriteStatement(Seq& s, Ctx& ctx);

// A plain statement in Oracle dialect to PostgreSQL text ("" for a comment-only text).
std::string translateStatementText(std::string_view sql);

// The expressions that stand for SYSDATE: in a statement, the statement's time (one value
// for the whole statement, as on the original server); inside a block, the clock.
extern const char* const kSysdate;
extern const char* const kSysdateInBlock;

}  // namespace varno::db::sqlx
