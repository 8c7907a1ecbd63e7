#pragma once
// Rewrites the system's Oracle-dialect SQL for the PostgreSQL stand-in server.
//
// Pipeline (owned by db::Query): the query first finds its ":name" parameters and
// replaces them by "$1".."$n" (and "::" by a literal ':'); only then is the text
// translated. The translator therefore never sees ":name" and must keep every "$n"
// token as it stands. Translations are cached by text.
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace varno::db {

// A construct the translator cannot rewrite. what() names the construct; no
// half-translated text is ever returned.
class SqlTranslateError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// One statement (SELECT, INSERT, UPDATE, DELETE, COMMIT ...). Translations are cached
// by text in a bounded cache (the least recently used text leaves when it is full).
std::shared_ptr<const std::string> translatedSql(std::string_view oracleSql);
// The same; the reference stays valid until this thread translates the next text.
const std::string& translateSql(std::string_view oracleSql);
// Bound of the cache (texts; 4096 unless set) and its current size.
void setTranslationCacheCapacity(size_t texts);
size_t translationCacheSize();

// "SET ROLE r IDENTIFIED BY pw" (the password as written, up to the end; double quotes
// around it dropped): the role in upper case and the password. nullopt for any other text;
// SqlTranslateError for a SET ROLE without its password. translateSql refuses such a text:
// db::Query sends kEnableRoleSql with role and password bound, so the password is never
// part of a statement text, the cache or the server log.
struct RoleEnable {
  std::string role, password;
};
std::optional<RoleEnable> parseSetRole(std::string_view sql);
inline constexpr const char* kEnableRoleSql = "SELECT varno_login.enable_role($1, $2)";

// True when the text is an anonymous PL/SQL block (BEGIN ... END; or DECLARE ...).
bool isPlsqlBlock(std::string_view sql);

// Types of the values bound to a block's "$n" placeholders, in order.
enum class BindType { Text, Numeric, Integer, Timestamp, Bytea };

// An anonymous block made into a procedure in the session's pg_temp schema.
// Every placeholder becomes an INOUT argument, so the call returns one row with
// the final value of each bound variable (how OUT values come back).
struct BlockTranslation {
  std::string name;        // pg_temp procedure name, derived from the text and the types
  std::string createSql;   // CREATE OR REPLACE PROCEDURE pg_temp.<name>(INOUT p1 <type>, ...)
  std::string callSql;     // CALL pg_temp.<name>($1, $2, ...)
  bool commits = false;    // the block says COMMIT (the caller ends its transaction then)
  std::string createSqlNoCommit;  // the same body with COMMIT/ROLLBACK removed, for use
                                  // inside an open client transaction
  std::string callSqlNoCommit;
};

// Translates a block whose bind variables were already replaced by "$1".."$n".
const BlockTranslation& translateBlock(std::string_view oracleBlock, const std::vector<BindType>& types);

// What the translation relies on in the server stand-in (database/schema):
// - "SCHEMA.PKG_NAME.ROUTINE" is routine "routine" of schema "schema_pkg_name"; a package
//   procedure called as a statement of a block runs as "PERFORM routine(...)", so package
//   procedures are functions returning void.
// - SYSDATE is orafce's oracle.date (whole seconds): in a statement the statement's time, in a
//   block the clock; "date +/- number" and TRUNC(date) come from the schema's operators.
// - Quoted identifiers are folded to lower case ("CODIGO" is the column codigo).
// - A comment-only text translates to "" (nothing to send).
// - Oracle's answers where PostgreSQL's namesakes differ (database/schema/01_oracle.sql): an
//   operand of || is written through public.varno_text (numbers as Oracle writes them: "4",
//   ".5"); GREATEST/LEAST are public.varno_greatest/varno_least (NULL for a NULL argument); the
//   operators between text and numeric read the text as a number (ORA-01722 when it is none);
//   TO_CHAR(n) without a format writes n as Oracle does. The translator itself makes every
//   divisor a decimal, truncates the whole-number arguments of LPAD, RPAD, SUBSTR, INSTR,
//   ADD_MONTHS and CHR, turns the '' results of the text functions and of || into NULL, gives
//   REPLACE its Oracle forms, and takes a ROWNUM limit before ORDER BY or DISTINCT.

}  // namespace varno::db
