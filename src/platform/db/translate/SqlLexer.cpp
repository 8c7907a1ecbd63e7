/*
 * Turns SQL text into a tree of tokens and prints such a tree back as text. The lexer keeps a
 * stack of open sequences: an opening parenthesis starts a new one, and the closing one folds it
 * into a single group node of the sequence below. Comments and blanks are dropped; just a
 * line-break flag on the following token survives, and the printer works out the spacing again
 * from neighbouring tokens. String literals are stored with their quotes and quoted identifiers
 * without, so the printer adds quotes to the identifiers alone.
 */
#include "platform/db/translate/SqlLexer.h"

#include <cctype>

#include "platform/db/SqlTranslator.h"
#include "platform/db/translate/Keywords.h"

namespace varno::db::sqlx {

namespace {

bool identStart(unsigned char c) { return std::isalpha(c) || c == '_' || c >= 0x80; }
// Bytes from 0x80 up count as letters, which keeps multi-byte UTF-8 characters whole inside a
// word. $ and # are accepted only after the first character.
bool identChar(unsigned char c) { return std::isalnum(c) || c == '_' || c == '$' || c == '#' || c >= 0x80; }

// Oracle's alternative quoting q'[...]' becomes an ordinary literal.
std::string quoteLiteral(std::string_view body) {
  std::string s = "'";
  for (char c : body) {
    // A quote in the body must be doubled once plain quotes delimit it: q'[it's]' becomes 'it''s'.
    if (c == '\'') s += '\'';
    s += c;
  }
  s += '\'';
  return s;
}

}  // namespace

// Only the node's text is case-folded, so the keyword must be passed in upper case. A quoted
// identifier doesn't match, even when it spells a keyword.
bool Node::is(std::string_view upperKw) const {
  if (kind != Tok::Word || text.size() != upperKw.size()) return false;
  for (size_t i = 0; i < text.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(text[i])) != upperKw[i]) return false;
  return true;
}

std::string upper(std::string_view s) {
  std::string r(s);
  for (auto& c : r) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return r;
}
std::string lower(std::string_view s) {
  std::string r(s);
  for (auto& c : r) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return r;
}

std::string quotedIdentifier(std::string_view s) {
  // Oracle's upper-case names are PostgreSQL's lower-case ones; a quoted name with
  // lower-case or accented letters ("Razão Social") is kept as the user wrote it.
  for (unsigned char c : s)
    if ((c >= 'a' && c <= 'z') || c >= 0x80) return std::string(s);
  return lower(s);
}

// Nodes built here carry no line break, so they print on the current line unless the caller sets
// nl.
Node word(std::string text) { return Node{Tok::Word, std::move(text), {}, false}; }
Node op(std::string text) { return Node{Tok::Op, std::move(text), {}, false}; }
Node raw(std::string text) { return Node{Tok::Raw, std::move(text), {}, false}; }
Node group(Seq kids) { return Node{Tok::Group, "", std::move(kids), false}; }

Seq lex(std::string_view s) {
  // The bottom sequence is the top level of the statement; the last one belongs to the innermost
  // open parenthesis.
  std::vector<Seq> stack(1);
  bool nl = false;
  size_t i = 0;
  const size_t n = s.size();
  // The pending line break goes to the next token pushed and is then cleared, so one newline marks
  // one token.
  auto push = [&](Tok k, std::string text) {
    stack.back().push_back(Node{k, std::move(text), {}, nl});
    nl = false;
  };
  while (i < n) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c == '\n') {
      nl = true;
      ++i;
      continue;
    }
    if (std::isspace(c)) {
      ++i;
      continue;
    }
    if (c == '-' && i + 1 < n && s[i + 1] == '-') {
      while (i < n && s[i] != '\n') ++i;
      nl = true;
      continue;
    }
    if (c == '/' && i + 1 < n && s[i + 1] == '*') {
      size_t e = s.find("*/", i + 2);
      if (e == std::string_view::npos) throw SqlTranslateError("unterminated comment in SQL text");
      i = e + 2;
      continue;
    }
    // q'[...]' and N'...' literals
    if ((c == 'q' || c == 'Q') && i + 2 < n && s[i + 1] == '\'') {
      char open = s[i + 2];
      // Brackets close with their partner, and another delimiter closes with itself, as in
      // q'!a'b!'. The literal ends only where that character is directly followed by a quote.
      char close = open == '[' ? ']' : open == '(' ? ')' : open == '{' ? '}' : open == '<' ? '>' : open;
      size_t e = i + 3;
      while (e + 1 < n && !(s[e] == close && s[e + 1] == '\'')) ++e;
      if (e + 1 >= n) throw SqlTranslateError("unterminated q-quoted literal in SQL text");
      push(Tok::Str, quoteLiteral(s.substr(i + 3, e - (i + 3))));
      i = e + 2;
      continue;
    }
    // Drops the N prefix by stepping onto the quote, so the slice below starts there. This has to
    // run before the word branch, which would take the N as a name.
    if ((c == 'n' || c == 'N') && i + 1 < n && s[i + 1] == '\'') ++i, c = '\'';
    if (c == '\'') {
      size_t e = i + 1;
      for (;;) {
        if (e >= n) throw SqlTranslateError("unterminated string literal in SQL text");
        if (s[e] == '\'') {
          if (e + 1 < n && s[e + 1] == '\'') {
            e += 2;
            continue;
          }
          break;
        }
        ++e;
      }
      push(Tok::Str, std::string(s.substr(i, e + 1 - i)));
      i = e + 1;
      continue;
    }
    if (c == '"') {
      // "" inside a quoted name stands for one quote.
      std::string name;
      size_t e = i + 1;
      for (;;) {
        if (e >= n) throw SqlTranslateError("unterminated quoted identifier in SQL text");
        if (s[e] == '"') {
          if (e + 1 < n && s[e + 1] == '"') {
            // The name is stored unescaped; emitTo doubles the quote again.
            name += '"';
            e += 2;
            continue;
          }
          break;
        }
        name += s[e++];
      }
      push(Tok::QIdent, std::move(name));
      i = e + 1;
      continue;
    }
    if (c == '$' && i + 1 < n && std::isdigit(static_cast<unsigned char>(s[i + 1]))) {
      size_t e = i + 1;
      while (e < n && std::isdigit(static_cast<unsigned char>(s[e]))) ++e;
      push(Tok::Param, std::string(s.substr(i, e - i)));
      i = e;
      continue;
    }
    if (std::isdigit(c) || (c == '.' && i + 1 < n && std::isdigit(static_cast<unsigned char>(s[i + 1])) &&
                            !(i > 0 && s[i - 1] == '.'))) {
      size_t e = i;
      while (e < n && std::isdigit(static_cast<unsigned char>(s[e]))) ++e;
      // A dot followed by a second dot is left for the range operator: 1..10 gives 1, ".." and 10,
      // not "1." and ".10".
      if (e < n && s[e] == '.' && !(e + 1 < n && s[e + 1] == '.')) {
        ++e;
        while (e < n && std::isdigit(static_cast<unsigned char>(s[e]))) ++e;
      }
      if (e < n && (s[e] == 'e' || s[e] == 'E')) {
        size_t f = e + 1;
        if (f < n && (s[f] == '+' || s[f] == '-')) ++f;
        // The exponent is taken only if a digit follows, so 1e5 is one number while 1else splits
        // into 1 and else.
        if (f < n && std::isdigit(static_cast<unsigned char>(s[f]))) {
          e = f;
          while (e < n && std::isdigit(static_cast<unsigned char>(s[e]))) ++e;
        }
      }
      push(Tok::Num, std::string(s.substr(i, e - i)));
      i = e;
      continue;
    }
    if (identStart(c)) {
      size_t e = i + 1;
      while (e < n && identChar(static_cast<unsigned char>(s[e]))) ++e;
      push(Tok::Word, std::string(s.substr(i, e - i)));
      i = e;
      continue;
    }
    if (c == '(') {
      // The (+) outer-join mark, blanks allowed inside.
      size_t e = i + 1;
      while (e < n && std::isspace(static_cast<unsigned char>(s[e]))) ++e;
      if (e < n && s[e] == '+') {
        size_t f = e + 1;
        while (f < n && std::isspace(static_cast<unsigned char>(s[f]))) ++f;
        if (f < n && s[f] == ')') {
          push(Tok::Outer, "(+)");
          i = f + 1;
          continue;
        }
      }
      // A line break before the parenthesis belongs to the group, not to its first inner token, so
      // it is parked in the marker until the group closes.
      bool hadNl = nl;
      nl = false;
      stack.emplace_back();
      stack.back().reserve(8);
      // remember the line break of the group itself in a marker node
      stack.back().push_back(Node{Tok::Op, "(", {}, hadNl});
      ++i;
      continue;
    }
    if (c == ')') {
      if (stack.size() < 2) throw SqlTranslateError("unbalanced parentheses in SQL text");
      Seq inner = std::move(stack.back());
      stack.pop_back();
      bool hadNl = inner.front().nl;
      // The marker must go before the group is built, or a stray "(" would be printed inside it.
      inner.erase(inner.begin());
      Node g = group(std::move(inner));
      g.nl = hadNl;
      stack.back().push_back(std::move(g));
      // A line break just before the closing parenthesis is discarded; otherwise the token after
      // the group would inherit it.
      nl = false;
      ++i;
      continue;
    }
    // operators
    static constexpr std::string_view two[] = {"||", "<=", ">=", "<>", "!=", "^=", ":=", "=>", "..", "**"};
    bool done = false;
    // Pairs are tried before single characters, or <= would split into two tokens.
    if (i + 1 < n) {
      for (auto t : two) {
        if (s[i] == t[0] && s[i + 1] == t[1]) {
          std::string o(t);
          // Both spellings of "not equal" become <>, leaving a single form in the tree.
          if (o == "!=" || o == "^=") o = "<>";
          push(Tok::Op, o);
          i += 2;
          done = true;
          break;
        }
      }
    }
    if (done) continue;
    // The pair := was consumed above, so a colon here may be a named bind such as :id, which is
    // rejected; parameters are written $1.
    if (c == ':') throw SqlTranslateError("a colon outside a literal (not part of \":=\") in SQL text");
    if (std::string_view(",;.=<>+-*/%@|&!^~[]{}?").find(static_cast<char>(c)) == std::string_view::npos)
      throw SqlTranslateError(std::string("unexpected character '") + static_cast<char>(c) + "' in SQL text");
    push(Tok::Op, std::string(1, static_cast<char>(c)));
    ++i;
  }
  // Sequences left above the bottom one mean a parenthesis was never closed.
  if (stack.size() != 1) throw SqlTranslateError("unbalanced parentheses in SQL text");
  return std::move(stack.front());
}

namespace {

// Returns true when no blank goes before cur. A group sticks to a name, as in nvl(a, b), but stays
// apart from a reserved word.
bool glueBefore(const Node* prev, const Node& cur) {
  if (!prev) return true;
  if (cur.kind == Tok::Op && (cur.text == "," || cur.text == "." || cur.text == ";")) return true;
  if (prev->kind == Tok::Op && prev->text == ".") return true;
  if (cur.kind == Tok::Group) {
    if (prev->kind == Tok::QIdent) return true;
    if (prev->kind == Tok::Word) return !isReserved(prev->text);
    if (prev->kind == Tok::Raw) {
      unsigned char last = static_cast<unsigned char>(prev->text.back());
      return std::isalnum(last) || last == '_';
    }
  }
  return false;
}

}  // namespace

void emitTo(const Seq& seq, std::string& out) {
  const Node* prev = nullptr;
  for (const Node& t : seq) {
    // The line break only replaces a blank, so a token that is glued, such as a comma, loses its
    // own.
    if (!glueBefore(prev, t)) out += t.nl ? '\n' : ' ';
    switch (t.kind) {
      case Tok::QIdent:
        out += '"';
        for (char c : t.text) {
          if (c == '"') out += '"';
          out += c;
        }
        out += '"';
        break;
      case Tok::Group:
        out += '(';
        // The recursion starts without a previous token, so the first one follows the parenthesis
        // directly.
        emitTo(t.kids, out);
        out += ')';
        break;
      default:
        out += t.text;
    }
    prev = &t;
  }
}

std::string emit(const Seq& seq) {
  std::string out;
  out.reserve(128);
  emitTo(seq, out);
  return out;
}

}  // namespace varno::db::sqlx
