#pragma once
// Tokens and token trees of the Oracle-dialect SQL the system writes. Internal to the
// translator.
#include <string>
#include <string_view>
#include <vector>

namespace varno::db::sqlx {

enum class Tok {
  Word,    // unquoted identifier or keyword
  QIdent,  // "quoted identifier" (text holds the name, without quotes)
  Str,     // 'literal' (text holds the whole literal, quotes included, PostgreSQL form)
  Num,     // 123, 1.5, 1e3
  Param,   // $1
  Op,      // punctuation and operators: , ; . = <> || := .. etc.
  Outer,   // the (+) outer-join mark
  Raw,     // text produced by a rule; emitted as it stands and treated as one operand
  Group,   // ( ... ) with its contents in kids
};

struct Node {
  Tok kind = Tok::Op;
  std::string text;
  std::vector<Node> kids;  // Group only
  bool nl = false;         // a line break stood before this token (kept for readability)

  bool isWord() const { return kind == Tok::Word; }
  // Case-insensitive comparison of a Word with an upper-case keyword.
  bool is(std::string_view upperKw) const;
  bool isOp(std::string_view op) const { return kind == Tok::Op && text == op; }
};

using Seq = std::vector<Node>;

// Splits the text into a token tree. Comments are dropped (a line comment leaves a line
// break behind). Throws SqlTranslateError on an unterminated literal or comment,
// unbalanced parentheses, or a colon outside a literal that is not part of ":=".
Seq lex(std::string_view sql);

// Writes the tree back as text.
std::string emit(const Seq& seq);
void emitTo(const Seq& seq, std::string& out);

Node word(std::string text);
Node op(std::string text);
Node raw(std::string text);
Node group(Seq kids);

std::string upper(std::string_view s);
std::string lower(std::string_view s);
// A quoted identifier as PostgreSQL must see it.
std::string quotedIdentifier(std::string_view s);

}  // namespace varno::db::sqlx
