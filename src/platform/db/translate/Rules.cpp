#include "platform/db/translate/Rules.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <optional>
#include <set>

#include "platform/db/SqlTranslator.h"
#include "platform/db/translate/Keywords.h"

namespace varno::db::sqlx {

// Whole seconds, as orafce's date so that "date +/- number" counts days.
const char* const kSysdate = "CAST(date_trunc('second', statement_timestamp()) AS oracle.date)";
const char* const kSysdateInBlock = "CAST(date_trunc('second', clock_timestamp()) AS oracle.date)";

namespace {

[[noreturn]] void fail(const std::string& what) { throw SqlTranslateError("cannot translate " + what); }

bool isName(const Node& n) { return n.kind == Tok::QIdent || (n.kind == Tok::Word && !isReserved(n.text)); }

// Packages whose name does not start with PKG_.
bool isPackage(const Node& n) {
  static const std::set<std::string> registry = {};
  if (n.kind != Tok::Word) return false;
  std::string u = upper(n.text);
  return u.rfind("PKG_", 0) == 0 || registry.count(u) > 0;
}

std::string nameText(const Node& n) { return lower(n.text); }

bool safeIdent(std::string_view s) {
  if (s.empty()) return false;
  for (unsigned char c : s)
    if (!(std::isalnum(c) || c == '_' || c == '$')) return false;
  return true;
}

// Splits at top-level commas.
std::vector<Seq> splitCommas(const Seq& s) {
  std::vector<Seq> parts(1);
  for (const Node& n : s) {
    if (n.isOp(","))
      parts.emplace_back();
    else
      parts.back().push_back(n);
  }
  return parts;
}

Seq joinWith(const std::vector<Seq>& parts, const Node& sep) {
  Seq out;
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i) out.push_back(sep);
    out.insert(out.end(), parts[i].begin(), parts[i].end());
  }
  return out;
}

// A number literal (optionally signed, no exponent) as the text Oracle writes for it ("007" is
// "7", "0.50" is ".5", "-0.5" is "-.5"), quoted; nothing for anything else, and for a fraction
// unless asked.
std::optional<std::string> numberAsText(const Seq& a, bool fractions) {
  size_t k = 0;
  bool negative = false;
  if (a.size() == 2 && (a[0].isOp("-") || a[0].isOp("+"))) {
    negative = a[0].isOp("-");
    k = 1;
  }
  if (a.size() != k + 1 || a[k].kind != Tok::Num) return std::nullopt;
  const std::string& t = a[k].text;
  if (t.find_first_not_of("0123456789.") != std::string::npos || std::count(t.begin(), t.end(), '.') > 1)
    return std::nullopt;
  const size_t dot = t.find('.');
  std::string whole = t.substr(0, dot), frac = dot == std::string::npos ? std::string() : t.substr(dot + 1);
  while (!frac.empty() && frac.back() == '0') frac.pop_back();
  if (!frac.empty() && !fractions) return std::nullopt;
  whole.erase(0, std::min(whole.find_first_not_of('0'), whole.size()));
  if (whole.empty() && frac.empty()) return std::string("'0'");
  std::string text = (negative ? "-" : "") + whole + (frac.empty() ? "" : "." + frac);
  return "'" + text + "'";
}

bool isNullWord(const Seq& a) { return a.size() == 1 && a[0].is("NULL"); }

// What the first value of NVL or the first result of DECODE says about the answer's type:
// Oracle converts the other values to it. A text literal makes it text; a column or an
// expression has a type the server knows; a number, a NULL or a bound value give the other
// values no type to take.
enum class FirstType { Text, Expression, None };
FirstType firstType(const Seq& a) {
  if (a.size() == 1 && a[0].kind == Tok::Str) return FirstType::Text;
  if (isNullWord(a) || (a.size() == 1 && a[0].kind == Tok::Param) || numberAsText(a, true)) return FirstType::None;
  return FirstType::Expression;
}

// A number literal among the other values written as an untyped literal, so that it takes the
// first value's type as on Oracle (NVL(text_column, 0) is text '0'; PostgreSQL refuses to mix
// text and a number). A fraction only beside a text: beside an expression it stays a number,
// which the server mixes with any numeric type.
void takeFirstType(FirstType first, Seq& a) {
  if (first == FirstType::None) return;
  if (auto t = numberAsText(a, first == FirstType::Text)) a = {raw(*t)};
}

Node decodeToCase(const Seq& args) {
  auto a = splitCommas(args);
  if (a.size() < 3) fail("DECODE with fewer than three arguments");
  for (auto& p : a)
    if (p.empty()) fail("DECODE with an empty argument");
  // The results (every other argument from the third, and the default) take the first one's type.
  const FirstType first = firstType(a[2]);
  for (size_t r = 4; r < a.size(); r += 2) takeFirstType(first, a[r]);
  if (a.size() % 2 == 0) takeFirstType(first, a.back());
  Seq out;
  out.push_back(word("CASE"));
  size_t i = 1;
  for (; i + 1 < a.size(); i += 2) {
    out.push_back(word("WHEN"));
    out.push_back(group(a[0]));
    out.push_back(word("IS"));
    out.push_back(word("NOT"));
    out.push_back(word("DISTINCT"));
    out.push_back(word("FROM"));
    out.push_back(group(a[i]));
    out.push_back(word("THEN"));
    out.insert(out.end(), a[i + 1].begin(), a[i + 1].end());
  }
  if (i < a.size()) {
    out.push_back(word("ELSE"));
    out.insert(out.end(), a[i].begin(), a[i].end());
  }
  out.push_back(word("END"));
  return group(std::move(out));
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Operands

namespace {

bool isArith(const Node& n) { return n.isOp("+") || n.isOp("-") || n.isOp("*") || n.isOp("/"); }

}  // namespace

bool isAtom(const Node& n) {
  switch (n.kind) {
    case Tok::Str:
    case Tok::Num:
    case Tok::Param:
    case Tok::Raw:
    case Tok::QIdent:
    case Tok::Group:
      return true;
    case Tok::Word:
      return !isReserved(n.text) || n.is("NULL");
    default:
      return false;
  }
}

namespace {

// Start index of the operand that ends at index k.
size_t primaryStart(const Seq& s, size_t k, const char* what = "||") {
  const Node& n = s[k];
  if (n.is("END")) {
    int depth = 0;
    for (size_t j = k + 1; j-- > 0;) {
      if (s[j].is("END")) ++depth;
      if (s[j].is("CASE") && --depth == 0) return j;
    }
    fail(std::string(what) + " after an unmatched END");
  }
  if (!isAtom(n)) fail(std::string(what) + " without a left operand");
  size_t j = k;
  if (n.kind == Tok::Group && j > 0 && (s[j - 1].kind == Tok::Raw || isName(s[j - 1]))) --j;  // f(...)
  while (j >= 2 && s[j - 1].isOp(".") && (isName(s[j - 2]))) j -= 2;
  return j;
}

// One past the end of the operand that starts at index k.
size_t primaryEnd(const Seq& s, size_t k, const char* what = "||") {
  if (k >= s.size()) fail(std::string(what) + " without a right operand");
  const Node& n = s[k];
  if (n.is("CASE")) {
    int depth = 0;
    for (size_t j = k; j < s.size(); ++j) {
      if (s[j].is("CASE")) ++depth;
      if (s[j].is("END") && --depth == 0) return j + 1;
    }
    fail("CASE without END");
  }
  if (!isAtom(n)) fail(std::string(what) + " without a right operand");
  size_t j = k + 1;
  while (j + 1 < s.size() && s[j].isOp(".") && isName(s[j + 1])) j += 2;
  if (j < s.size() && s[j].kind == Tok::Group && (n.kind == Tok::Raw || isName(s[j - 1]))) ++j;
  return j;
}

}  // namespace

namespace {

// CAST(<x> AS <type>)
Seq castAs(Seq x, const char* type) {
  x.push_back(word("AS"));
  x.push_back(word(type));
  return {raw("CAST"), group(std::move(x))};
}

bool wholeNumber(const Seq& a) {
  return a.size() == 1 && a[0].kind == Tok::Num && a[0].text.find_first_not_of("0123456789") == std::string::npos;
}

// A number where Oracle takes a whole one (a length, a position, a count of months): Oracle
// truncates whatever number it gets, PostgreSQL's functions take an integer only.
Seq wholeArgument(Seq a) {
  if (wholeNumber(a)) return a;
  Seq t{raw("trunc"), group(castAs(std::move(a), "numeric"))};
  return castAs(std::move(t), "integer");
}

bool hasArithmetic(const Seq& a) {
  for (size_t k = 1; k < a.size(); ++k)
    if (isArith(a[k]) && isAtom(a[k - 1])) return true;
  return a.size() == 1 && a[0].kind == Tok::Num && !wholeNumber(a);
}

// Arguments (1-based) that are whole numbers on Oracle.
const std::map<std::string, std::vector<size_t>>& wholeArguments() {
  static const std::map<std::string, std::vector<size_t>> m = {
      {"LPAD", {2}}, {"RPAD", {2}}, {"SUBSTR", {2, 3}}, {"INSTR", {3, 4}}, {"ADD_MONTHS", {2}}, {"CHR", {1}}};
  return m;
}

// Text functions that give NULL on Oracle where PostgreSQL gives '' (Oracle has no empty text).
bool emptyIsNull(const std::string& u) {
  return u == "TRIM" || u == "LTRIM" || u == "RTRIM" || u == "SUBSTR" || u == "LPAD" || u == "RPAD" ||
         u == "REPLACE" || u == "TRANSLATE" || u == "REGEXP_REPLACE" || u == "REGEXP_SUBSTR";
}

// Calls of Oracle functions whose answers PostgreSQL's namesakes give differently.
void rewriteFunctions(Seq& s) {
  Seq out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    const bool call = s[i].kind == Tok::Word && i + 1 < s.size() && s[i + 1].kind == Tok::Group &&
                      !(i > 0 && s[i - 1].isOp("."));
    if (!call) {
      out.push_back(std::move(s[i]));
      continue;
    }
    const std::string u = upper(s[i].text);
    Node name = std::move(s[i]);
    Node args = std::move(s[i + 1]);
    ++i;
    auto whole = wholeArguments().find(u);
    if (whole != wholeArguments().end() || u == "ROUND" || u == "TRUNC") {
      std::vector<Seq> a = splitCommas(args.kids);
      if (whole != wholeArguments().end()) {
        for (size_t k : whole->second)
          if (k <= a.size() && !a[k - 1].empty()) a[k - 1] = wholeArgument(std::move(a[k - 1]));
      } else if (a.size() == 2 && hasArithmetic(a[1])) {
        // ROUND(n, 4/2): the places are a number here (a date's format is a text)
        a[1] = wholeArgument(std::move(a[1]));
      }
      args.kids = joinWith(a, op(","));
    }
    if (u == "GREATEST" || u == "LEAST") {
      // Oracle's answer is NULL when any argument is; PostgreSQL's skip NULLs.
      Node f = raw(u == "GREATEST" ? "public.varno_greatest" : "public.varno_least");
      f.nl = name.nl;
      out.push_back(std::move(f));
      out.push_back(std::move(args));
      continue;
    }
    if (emptyIsNull(u)) {
      Node f = word("NULLIF");
      f.nl = name.nl;
      name.nl = false;
      out.push_back(std::move(f));
      out.push_back(group({std::move(name), std::move(args), op(","), raw("''")}));
      continue;
    }
    out.push_back(std::move(name));
    out.push_back(std::move(args));
  }
  s = std::move(out);
}

// Oracle divides numbers exactly, whatever their type: SYSDATE - 1/24 is an hour ago and 7/2 is
// 3.5 also for whole numbers bound as integers. PostgreSQL divides integers in whole numbers, so
// the divisor is made a decimal (a whole literal gets ".0", anything else a cast to numeric).
void rewriteDivisions(Seq& s) {
  for (size_t i = 0; i + 1 < s.size(); ++i) {
    if (!s[i].isOp("/")) continue;
    size_t b = i + 1;
    while (b < s.size() && (s[b].isOp("-") || s[b].isOp("+"))) ++b;
    const size_t e = primaryEnd(s, b, "/");
    Seq divisor(s.begin() + static_cast<long>(i) + 1, s.begin() + static_cast<long>(e));
    if (wholeNumber(divisor)) {
      s[i + 1].text += ".0";
      continue;
    }
    if (divisor.size() == 1 && divisor[0].kind == Tok::Num) continue;  // a decimal already
    Seq c = castAs(std::move(divisor), "numeric");
    s.erase(s.begin() + static_cast<long>(i) + 1, s.begin() + static_cast<long>(e));
    s.insert(s.begin() + static_cast<long>(i) + 1, c.begin(), c.end());
    i += c.size();
  }
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Expression-level rules

void rewriteTokens(Seq& s, Ctx& ctx) {
  // REPLACE: Oracle reads a NULL (or '') search or replacement as empty text and removes the
  // search text when no replacement is given; PostgreSQL's replace() would give NULL.
  for (size_t i = 0; i + 1 < s.size(); ++i) {
    if (!s[i].is("REPLACE") || s[i + 1].kind != Tok::Group || (i > 0 && s[i - 1].isOp("."))) continue;
    std::vector<Seq> args = splitCommas(s[i + 1].kids);
    if (args.size() == 2) args.push_back({raw("''")});
    if (args.size() != 3) fail("REPLACE without two or three arguments");
    for (size_t k = 1; k < 3; ++k) {
      Seq& a = args[k];
      if (a.empty()) fail("REPLACE with an empty argument");
      if (a.size() == 1 && ((a[0].kind == Tok::Str && a[0].text == "''") || a[0].is("NULL"))) {
        a = {raw("''")};
      } else if (!(a.size() == 1 && (a[0].kind == Tok::Str || a[0].kind == Tok::Raw))) {
        a.push_back(op(","));
        a.push_back(raw("''"));
        a = {word("COALESCE"), group(std::move(a))};
      }
    }
    s[i + 1].kids = joinWith(args, op(","));
  }
  for (Node& n : s) {
    if (n.kind == Tok::Group) rewriteTokens(n.kids, ctx);
    // Oracle reads an empty literal as NULL.
    if (n.kind == Tok::Str && n.text == "''") {
      bool nl = n.nl;
      n = word("NULL");
      n.nl = nl;
    }
  }

  Seq out;
  out.reserve(s.size());
  size_t i = 0;
  while (i < s.size()) {
    Node& t = s[i];
    bool afterDot = !out.empty() && out.back().isOp(".");
    if ((t.kind == Tok::Word || t.kind == Tok::QIdent) && !afterDot) {
      // a dotted name chain
      size_t e = i + 1;
      std::vector<size_t> parts{i};
      while (e + 1 < s.size() && s[e].isOp(".") && (s[e + 1].kind == Tok::Word || s[e + 1].kind == Tok::QIdent)) {
        parts.push_back(e + 1);
        e += 2;
      }
      bool nl = t.nl;
      const Node& last = s[parts.back()];
      // database link suffix: name@link[.domain...]
      size_t after = e;
      if (after + 1 < s.size() && s[after].isOp("@") && s[after + 1].kind == Tok::Word) {
        after += 2;
        while (after + 1 < s.size() && s[after].isOp(".") && s[after + 1].kind == Tok::Word) after += 2;
      }
      if (parts.size() >= 2 && (last.is("NEXTVAL") || last.is("CURRVAL"))) {
        std::string seq;
        for (size_t k = 0; k + 1 < parts.size(); ++k) {
          std::string p = nameText(s[parts[k]]);
          if (!safeIdent(p)) fail("sequence name \"" + s[parts[k]].text + "\"");
          if (k) seq += '.';
          seq += p;
        }
        Node r = raw((last.is("NEXTVAL") ? "nextval('" : "currval('") + seq + "')");
        r.nl = nl;
        out.push_back(std::move(r));
        i = after;
        continue;
      }
      if (parts.size() == 2 && last.is("ROWID")) {
        // the row's physical address, as on the original server
        Node r = raw(nameText(s[parts[0]]) + ".ctid");
        r.nl = nl;
        out.push_back(std::move(r));
        i = after;
        continue;
      }
      if (parts.size() == 3 && isPackage(s[parts[1]])) {
        std::string name = nameText(s[parts[0]]) + "_" + nameText(s[parts[1]]) + "." + nameText(s[parts[2]]);
        bool call = after < s.size() && s[after].kind == Tok::Group;
        Node r = raw(call ? name : name + "()");
        r.nl = nl;
        out.push_back(std::move(r));
        i = after;
        continue;
      }
      if (parts.size() == 2 && isPackage(s[parts[0]]) && !(i > 0 && s[i - 1].is("FROM")))
        fail("package call without its schema (" + s[parts[0]].text + "." + s[parts[1]].text + ")");
      if (parts.size() == 1 && t.kind == Tok::Word) {
        bool nextIsGroup = i + 1 < s.size() && s[i + 1].kind == Tok::Group;
        bool nextIsDot = i + 1 < s.size() && s[i + 1].isOp(".");
        if (!nextIsDot && !nextIsGroup) {
          const char* rep = nullptr;
          if (t.is("SYSDATE"))
            rep = ctx.inBlock ? kSysdateInBlock : kSysdate;
          else if (t.is("SYSTIMESTAMP"))
            rep = "clock_timestamp()";
          else if (t.is("USER"))
            rep = "CAST(session_user AS varchar)";
          else if (t.is("ROWID"))
            rep = "ctid";
          else if (t.is("UID"))
            rep = "(SELECT CAST(oid AS integer) FROM pg_catalog.pg_roles WHERE rolname = session_user)";
          if (rep) {
            Node r = raw(rep);
            r.nl = nl;
            out.push_back(std::move(r));
            i = after;
            continue;
          }
          if (t.is("MINUS")) {
            Node w = word("EXCEPT");
            w.nl = nl;
            out.push_back(std::move(w));
            ++i;
            continue;
          }
        }
        if (nextIsGroup) {
          if (t.is("NVL")) {
            std::vector<Seq> a = splitCommas(s[i + 1].kids);
            if (a.size() != 2 || a[0].empty() || a[1].empty()) fail("NVL without exactly two arguments");
            takeFirstType(firstType(a[0]), a[1]);
            s[i + 1].kids = joinWith(a, op(","));
            Node w = word("COALESCE");
            w.nl = nl;
            out.push_back(std::move(w));
            ++i;
            continue;
          }
          if (t.is("DECODE")) {
            Node c = decodeToCase(s[i + 1].kids);
            c.nl = nl;
            out.push_back(std::move(c));
            i += 2;
            continue;
          }
          if (t.is("TABLE") && !out.empty() &&
              (out.back().is("FROM") || out.back().isOp(",") || out.back().is("JOIN"))) {
            // TABLE(pipelined_function(...)) in FROM is the function itself.
            Seq& inner = s[i + 1].kids;
            out.insert(out.end(), inner.begin(), inner.end());
            i += 2;
            continue;
          }
        }
      }
      // plain name chain: keep it, quoted identifiers as PostgreSQL must see them
      for (size_t k = i; k < e; ++k) {
        Node c = std::move(s[k]);
        if (c.kind == Tok::QIdent) c.text = quotedIdentifier(c.text);
        out.push_back(std::move(c));
      }
      i = after;
      continue;
    }
    if (t.kind == Tok::QIdent) t.text = quotedIdentifier(t.text);
    if (t.isOp("@")) fail("database link marker '@' in this position");
    out.push_back(std::move(t));
    ++i;
  }
  s = std::move(out);
  rewriteFunctions(s);
  rewriteDivisions(s);
}

// ---------------------------------------------------------------------------------------
// SELECT-level rules

namespace {

bool isSetOp(const Node& n) { return n.is("UNION") || n.is("EXCEPT") || n.is("INTERSECT") || n.is("MINUS"); }

bool endsFrom(const Node& n) {
  return n.is("WHERE") || n.is("GROUP") || n.is("ORDER") || n.is("HAVING") || n.is("CONNECT") || n.is("START") ||
         isSetOp(n) || n.is("FOR") || n.is("LIMIT") || n.is("OFFSET") || n.is("FETCH") || n.isOp(";");
}
bool endsWhere(const Node& n) { return !n.is("WHERE") && endsFrom(n); }

bool groupIsQuery(const Node& g) {
  if (g.kind != Tok::Group || g.kids.empty()) return false;
  const Node& f = g.kids.front();
  return f.is("SELECT") || f.is("WITH") || (f.kind == Tok::Group && groupIsQuery(f));
}

struct Segment {
  size_t sel = 0, from = npos, fromEnd = npos, where = npos, whereEnd = npos, end = 0;
  static constexpr size_t npos = static_cast<size_t>(-1);
};

Segment scanSegment(const Seq& s, size_t sel) {
  Segment g;
  g.sel = sel;
  size_t i = sel + 1;
  for (; i < s.size(); ++i) {
    if (isSetOp(s[i]) || s[i].isOp(";")) break;
    if (g.from == Segment::npos && s[i].is("FROM")) {
      g.from = i;
      continue;
    }
    if (g.from != Segment::npos && g.fromEnd == Segment::npos && endsFrom(s[i])) g.fromEnd = i;
    if (g.where == Segment::npos && s[i].is("WHERE") && g.from != Segment::npos) {
      g.where = i;
      continue;
    }
    if (g.where != Segment::npos && g.whereEnd == Segment::npos && endsWhere(s[i])) g.whereEnd = i;
  }
  g.end = i;
  if (g.from != Segment::npos && g.fromEnd == Segment::npos) g.fromEnd = i;
  if (g.where != Segment::npos && g.whereEnd == Segment::npos) g.whereEnd = i;
  return g;
}

// Splits a WHERE condition at top-level AND (the AND of BETWEEN stays).
std::vector<Seq> splitAnd(const Seq& s, size_t b, size_t e) {
  std::vector<Seq> parts(1);
  int between = 0;
  for (size_t i = b; i < e; ++i) {
    if (s[i].is("BETWEEN")) ++between;
    if (s[i].is("AND")) {
      if (between > 0) {
        --between;
      } else {
        parts.emplace_back();
        continue;
      }
    }
    parts.back().push_back(s[i]);
  }
  return parts;
}

bool hasTop(const Seq& s, size_t b, size_t e, std::string_view kw) {
  for (size_t i = b; i < e; ++i)
    if (s[i].is(kw)) return true;
  return false;
}

bool containsKind(const Seq& s, Tok k) {
  for (const Node& n : s) {
    if (n.kind == k) return true;
    if (n.kind == Tok::Group && containsKind(n.kids, k)) return true;
  }
  return false;
}

// Qualifiers (alias.column) used anywhere in the sequence.
void collectQualifiers(const Seq& s, std::set<std::string>& out) {
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i].kind == Tok::Group) collectQualifiers(s[i].kids, out);
    if ((s[i].kind == Tok::Word || s[i].kind == Tok::QIdent) && i + 2 < s.size() && s[i + 1].isOp(".") &&
        !(i > 0 && s[i - 1].isOp(".")))
      out.insert(lower(s[i].text));
  }
}

struct FromItem {
  Seq toks;
  std::string alias;
};

std::string itemAlias(const Seq& it) {
  if (it.empty()) fail("an empty item in FROM");
  const Node& last = it.back();
  if (it.size() >= 2 && isName(last) && !it[it.size() - 2].isOp(".")) return lower(last.text);
  if (isName(last)) return lower(last.text);
  fail("(+) outer join with a FROM item that has no name");
}

void rewriteOuterJoins(Seq& s, Segment g) {
  if (g.from == Segment::npos || g.where == Segment::npos) fail("(+) outer join outside a WHERE clause");
  if (hasTop(s, g.where + 1, g.whereEnd, "OR")) fail("(+) outer join in a WHERE clause with OR");
  Seq fromToks(s.begin() + g.from + 1, s.begin() + g.fromEnd);
  std::vector<FromItem> items;
  for (auto& p : splitCommas(fromToks)) {
    for (auto& n : p)
      if (n.is("JOIN")) fail("(+) outer join mixed with JOIN syntax");
    std::string a = itemAlias(p);
    items.push_back({std::move(p), std::move(a)});
  }
  std::map<std::string, size_t> byAlias;
  for (size_t k = 0; k < items.size(); ++k) byAlias[items[k].alias] = k;

  auto conj = splitAnd(s, g.where + 1, g.whereEnd);
  std::vector<Seq> keep;
  std::map<std::string, std::vector<Seq>> on;
  std::map<std::string, std::set<std::string>> deps;
  for (auto& c : conj) {
    bool marked = false;
    for (auto& n : c)
      if (n.kind == Tok::Group && containsKind(n.kids, Tok::Outer)) fail("(+) outer join inside parentheses");
    std::string opt;
    Seq clean;
    for (size_t k = 0; k < c.size(); ++k) {
      if (c[k].kind != Tok::Outer) {
        clean.push_back(c[k]);
        continue;
      }
      marked = true;
      // the marked column must be alias.column
      if (k < 3 || !c[k - 2].isOp(".") || !(c[k - 3].kind == Tok::Word || c[k - 3].kind == Tok::QIdent))
        fail("(+) outer join on a column without its table alias");
      std::string a = lower(c[k - 3].text);
      if (!opt.empty() && opt != a) fail("(+) outer join marking two tables in one condition");
      opt = a;
    }
    if (!marked) {
      keep.push_back(std::move(c));
      continue;
    }
    if (!byAlias.count(opt)) fail("(+) outer join on \"" + opt + "\", which is not in FROM");
    std::set<std::string> q;
    collectQualifiers(clean, q);
    for (auto& a : q)
      if (a != opt && byAlias.count(a)) deps[opt].insert(a);
    on[opt].push_back(std::move(clean));
  }

  // Join order: FROM order, an outer-joined table only after the tables it refers to.
  std::vector<bool> done(items.size(), false);
  Seq newFrom;
  size_t emitted = 0;
  while (emitted < items.size()) {
    bool progress = false;
    for (size_t k = 0; k < items.size(); ++k) {
      if (done[k]) continue;
      const std::string& a = items[k].alias;
      bool optional = on.count(a) > 0;
      if (optional) {
        if (emitted == 0) continue;
        bool ready = true;
        for (auto& d : deps[a])
          if (!done[byAlias[d]]) ready = false;
        if (!ready) continue;
        newFrom.push_back(word("LEFT"));
        newFrom.push_back(word("JOIN"));
        newFrom.insert(newFrom.end(), items[k].toks.begin(), items[k].toks.end());
        newFrom.push_back(word("ON"));
        bool first = true;
        for (auto& c : on[a]) {
          if (!first) newFrom.push_back(word("AND"));
          first = false;
          newFrom.push_back(group(c));
        }
      } else {
        if (emitted > 0) {
          newFrom.push_back(word("CROSS"));
          newFrom.push_back(word("JOIN"));
        }
        newFrom.insert(newFrom.end(), items[k].toks.begin(), items[k].toks.end());
      }
      done[k] = true;
      ++emitted;
      progress = true;
      break;
    }
    if (!progress) fail("(+) outer joins that refer to each other in a circle or with no inner table");
  }

  Seq out(s.begin(), s.begin() + g.from + 1);
  out.insert(out.end(), newFrom.begin(), newFrom.end());
  // whatever stood between FROM's end and WHERE (nothing, normally)
  out.insert(out.end(), s.begin() + g.fromEnd, s.begin() + g.where);
  if (!keep.empty()) {
    out.push_back(word("WHERE"));
    Seq w = joinWith(keep, word("AND"));
    out.insert(out.end(), w.begin(), w.end());
  }
  out.insert(out.end(), s.begin() + g.whereEnd, s.end());
  s = std::move(out);
}

// The name a select-list item gives its column ("" for an unnamed expression, "*" for a star).
std::string resultName(const Seq& item) {
  auto nameOf = [](const Node& n) { return n.kind == Tok::QIdent ? n.text : lower(n.text); };
  const size_t n = item.size();
  if ((n == 1 && item[0].isOp("*")) || (n == 3 && item[1].isOp(".") && item[2].isOp("*"))) return "*";
  if (n >= 2 && item[n - 2].is("AS") && (item[n - 1].kind == Tok::QIdent || item[n - 1].kind == Tok::Word))
    return nameOf(item[n - 1]);
  if (n == 1 && (item[0].kind == Tok::QIdent || isName(item[0]))) return nameOf(item[0]);
  if (n == 3 && item[1].isOp(".") && (item[2].kind == Tok::QIdent || isName(item[2]))) return nameOf(item[2]);
  return "";
}

// ORDER BY items made to sort the rows of a subquery that returns the select list: a column
// by its name, an expression of the list by its position.
Seq sortOnResult(const Seq& orderBy, const std::vector<Seq>& list) {
  bool star = false;
  std::set<std::string> names;
  for (const Seq& item : list) {
    std::string r = resultName(item);
    if (r == "*") star = true;
    if (!r.empty()) names.insert(r);
  }
  std::vector<Seq> items = splitCommas(orderBy);
  for (Seq& item : items) {
    size_t e = item.size();  // the expression ends before ASC/DESC and NULLS FIRST/LAST
    while (e > 0 && (item[e - 1].is("ASC") || item[e - 1].is("DESC") || item[e - 1].is("FIRST") ||
                     item[e - 1].is("LAST") || item[e - 1].is("NULLS")))
      --e;
    Seq expr(item.begin(), item.begin() + static_cast<long>(e));
    Seq tail(item.begin() + static_cast<long>(e), item.end());
    if (expr.size() == 1 && expr[0].kind == Tok::Num) continue;
    Seq name;
    if (expr.size() == 1 && (expr[0].kind == Tok::QIdent || isName(expr[0]))) name = expr;
    if (expr.size() == 3 && expr[1].isOp(".") && (expr[2].kind == Tok::QIdent || isName(expr[2]))) name = {expr[2]};
    if (!name.empty()) {
      if (!star && !names.count(resultName(name)))
        fail("ROWNUM with ORDER BY on a column the SELECT does not return (" + emit(expr) + ")");
      name.insert(name.end(), tail.begin(), tail.end());
      item = std::move(name);
      continue;
    }
    const std::string text = emit(expr);
    size_t pos = 0;
    for (size_t k = 0; k < list.size() && !pos; ++k) {
      Seq itemExpr = list[k];
      if (itemExpr.size() >= 2 && itemExpr[itemExpr.size() - 2].is("AS")) itemExpr.resize(itemExpr.size() - 2);
      if (emit(itemExpr) == text) pos = k + 1;
    }
    if (!pos) fail("ROWNUM with ORDER BY on an expression the SELECT does not return (" + text + ")");
    Seq p{raw(std::to_string(pos))};
    p.insert(p.end(), tail.begin(), tail.end());
    item = std::move(p);
  }
  return joinWith(items, op(","));
}

// Numbers, bound values and arithmetic only (what the division rule made of them included):
// an expression with the same value on every row.
bool constantNumber(const Seq& a) {
  if (a.empty()) return false;
  for (const Node& n : a) {
    switch (n.kind) {
      case Tok::Num:
      case Tok::Param: break;
      case Tok::Op:
        if (!isArith(n)) return false;
        break;
      case Tok::Raw:
        if (n.text != "CAST" && n.text != "trunc") return false;
        break;
      case Tok::Word:
        if (!n.is("AS") && !n.is("NUMERIC") && !n.is("INTEGER")) return false;
        break;
      case Tok::Group:
        if (!constantNumber(n.kids)) return false;
        break;
      default: return false;
    }
  }
  return true;
}

void rewriteRownum(Seq& s, Segment g, bool onlySegment) {
  if (g.where == Segment::npos) fail("ROWNUM outside the WHERE clause of a SELECT");
  auto conj = splitAnd(s, g.where + 1, g.whereEnd);
  std::vector<Seq> keep;
  std::string limit;
  for (auto& c : conj) {
    bool has = false;
    for (auto& n : c)
      if (n.is("ROWNUM")) has = true;
    if (!has) {
      keep.push_back(std::move(c));
      continue;
    }
    if (c.size() < 3 || !c[0].is("ROWNUM") || !limit.empty())
      fail("ROWNUM in this form (only \"ROWNUM = 1\", \"ROWNUM <= n\" and \"ROWNUM < n\")");
    const Node& v = c[2];
    const std::string& o = c[1].text;
    if (c[1].kind != Tok::Op || (o != "=" && o != "<=" && o != "<")) fail("ROWNUM compared with \"" + o + "\"");
    const Seq bound(c.begin() + 2, c.end());
    if (!(c.size() == 3 && (v.kind == Tok::Param || wholeNumber(bound)))) {
      // A number worked out from numbers ("ROWNUM <= 4/2"), or a fraction: the rows numbered up
      // to it, as Oracle counts them (ROWNUM <= 2.5 and ROWNUM < 2.5 both let two through).
      if (o == "=" || !constantNumber(bound)) fail("ROWNUM compared with something other than a number");
      const std::string e = emit(bound);
      limit = o == "<=" ? "GREATEST(CAST(FLOOR(" + e + ") AS bigint), 0)" : "GREATEST(CAST(CEIL(" + e + ") AS bigint) - 1, 0)";
      continue;
    }
    if (v.kind == Tok::Num) {
      if (v.text.size() > 12) fail("ROWNUM compared with " + v.text);
      long long n = std::stoll(v.text);
      if (o == "=") {
        if (n != 1) fail("ROWNUM = " + v.text);
      } else if (o == "<") {
        n = std::max(0LL, n - 1);
      }
      limit = std::to_string(n);
    } else if (v.kind == Tok::Param && o != "=") {
      limit = o == "<" ? "GREATEST(" + v.text + " - 1, 0)" : v.text;
    } else {
      fail("ROWNUM compared with something other than a number");
    }
  }
  if (!onlySegment && hasTop(s, g.sel, g.end, "ORDER"))
    fail("ROWNUM in a branch of UNION, MINUS or INTERSECT that ends with ORDER BY");
  // Oracle counts the rows before it groups them: such a limit has no LIMIT form. Before
  // ORDER BY or DISTINCT it picks arbitrary rows, of which LIMIT's are one possible choice.
  for (size_t i = g.sel + 1; i < g.end; ++i) {
    if (s[i].is("GROUP") || s[i].is("HAVING"))
      fail("ROWNUM together with " + upper(s[i].text) + " in the same SELECT");
  }
  size_t listEnd = g.from == Segment::npos ? g.end : g.from;
  bool aggregate = false, countsOnly = true;
  for (size_t i = g.sel + 1; i < listEnd; ++i) {
    const bool call = i + 1 < listEnd && s[i + 1].kind == Tok::Group;
    if (call && (s[i].is("COUNT") || s[i].is("SUM") || s[i].is("MIN") || s[i].is("MAX") || s[i].is("AVG"))) {
      aggregate = true;
      const Seq& a = s[i + 1].kids;
      bool constantArg = a.size() == 1 && (a[0].isOp("*") || a[0].kind == Tok::Num);
      if (!s[i].is("COUNT") || !constantArg) countsOnly = false;
      ++i;
    } else if (s[i].kind == Tok::Word && !s[i].is("AS") && !(i > g.sel && s[i - 1].is("AS")) && !call) {
      countsOnly = false;  // a column: the rows themselves are needed
    }
  }
  if (aggregate && !countsOnly) fail("ROWNUM together with an aggregate of columns in the same SELECT");
  if (aggregate) {
    // Oracle limits the rows before it counts them: count what the limit lets through.
    Seq inner{word("SELECT"), raw("1")};
    inner.insert(inner.end(), s.begin() + g.from, s.begin() + g.where);
    if (!keep.empty()) {
      inner.push_back(word("WHERE"));
      Seq w = joinWith(keep, word("AND"));
      inner.insert(inner.end(), w.begin(), w.end());
    }
    inner.push_back(word("LIMIT"));
    inner.push_back(raw(limit));
    Seq out(s.begin(), s.begin() + g.from + 1);
    out.push_back(group(std::move(inner)));
    out.push_back(word("varno_rownum"));
    out.insert(out.end(), s.begin() + g.whereEnd, s.end());
    s = std::move(out);
    return;
  }
  // LIMIT goes before FOR UPDATE when there is one.
  size_t at = g.end;
  for (size_t i = g.whereEnd; i < g.end; ++i)
    if (s[i].is("FOR")) {
      at = i;
      break;
    }
  size_t ord = at;
  for (size_t i = g.whereEnd; i + 1 < at; ++i)
    if (s[i].is("ORDER") && s[i + 1].is("BY")) {
      ord = i;
      break;
    }
  const bool distinct = s[g.sel + 1].is("DISTINCT") || s[g.sel + 1].is("UNIQUE");
  if (onlySegment && (ord < at || distinct)) {
    // Oracle numbers the rows as it finds them and sorts (or makes distinct) what the limit let
    // through: the limit is taken first, in a subquery, and the rest is done on its rows.
    const size_t listBegin = g.sel + (distinct ? 2 : 1);
    Seq inner{word("SELECT")};
    inner.insert(inner.end(), s.begin() + listBegin, s.begin() + g.where);
    if (!keep.empty()) {
      inner.push_back(word("WHERE"));
      Seq w = joinWith(keep, word("AND"));
      inner.insert(inner.end(), w.begin(), w.end());
    }
    inner.insert(inner.end(), s.begin() + g.whereEnd, s.begin() + ord);
    inner.push_back(word("LIMIT"));
    inner.push_back(raw(limit));
    inner.insert(inner.end(), s.begin() + at, s.begin() + g.end);
    Seq outer{word("SELECT")};
    if (distinct) outer.push_back(word("DISTINCT"));
    outer.push_back(op("*"));
    outer.push_back(word("FROM"));
    outer.push_back(group(std::move(inner)));
    outer.push_back(word("varno_rownum"));
    if (ord < at) {
      Seq list(s.begin() + listBegin, s.begin() + g.from);
      Seq order = sortOnResult(Seq(s.begin() + ord + 2, s.begin() + at), splitCommas(list));
      outer.push_back(word("ORDER"));
      outer.push_back(word("BY"));
      outer.insert(outer.end(), order.begin(), order.end());
    }
    Seq out(s.begin(), s.begin() + g.sel);
    out.insert(out.end(), outer.begin(), outer.end());
    out.insert(out.end(), s.begin() + g.end, s.end());
    s = std::move(out);
    return;
  }
  Seq seg(s.begin() + g.sel, s.begin() + g.where);
  if (!keep.empty()) {
    seg.push_back(word("WHERE"));
    Seq w = joinWith(keep, word("AND"));
    seg.insert(seg.end(), w.begin(), w.end());
  }
  seg.insert(seg.end(), s.begin() + g.whereEnd, s.begin() + at);
  seg.push_back(word("LIMIT"));
  seg.push_back(raw(limit));
  seg.insert(seg.end(), s.begin() + at, s.begin() + g.end);
  Seq out(s.begin(), s.begin() + g.sel);
  if (onlySegment) {
    out.insert(out.end(), seg.begin(), seg.end());
  } else {
    out.push_back(group(std::move(seg)));  // a branch of a set operation takes LIMIT in parentheses
  }
  out.insert(out.end(), s.begin() + g.end, s.end());
  s = std::move(out);
}

}  // namespace

void rewriteLevels(Seq& s, Ctx& ctx) {
  for (Node& n : s)
    if (n.kind == Tok::Group) rewriteLevels(n.kids, ctx);

  std::vector<size_t> selects;
  int segments = 0;
  for (size_t i = 0; i < s.size(); ++i)
    if (s[i].is("SELECT")) ++segments;
  // Process the segments from the last, so earlier indexes stay valid.
  for (size_t i = s.size(); i-- > 0;)
    if (s[i].is("SELECT")) selects.push_back(i);
  for (size_t sel : selects) {
    Segment g = scanSegment(s, sel);
    // alias-less subqueries in FROM get an alias
    if (g.from != Segment::npos) {
      for (size_t j = g.from + 1; j < g.fromEnd; ++j) {
        if (!groupIsQuery(s[j])) continue;
        const Node& prev = s[j - 1];
        if (!(j == g.from + 1 || prev.isOp(",") || prev.is("JOIN"))) continue;
        bool aliased = j + 1 < g.fromEnd && (isName(s[j + 1]) || s[j + 1].is("AS"));
        if (!aliased) {
          s.insert(s.begin() + static_cast<long>(j) + 1, word("_sq" + std::to_string(++ctx.subqueryAliases)));
          g = scanSegment(s, sel);
        }
      }
    }
    // "expr alias" in the select list becomes "expr AS alias": PostgreSQL refuses a bare
    // alias that is one of its keywords (SESSION_USER, VALUE...)
    {
      size_t listEnd = g.from == Segment::npos ? g.end : g.from;
      size_t itemEnd = listEnd;
      for (size_t j = listEnd; j-- > sel + 1;) {
        bool boundary = s[j].isOp(",") || j == sel + 1;
        if (!boundary) continue;
        size_t itemBegin = s[j].isOp(",") ? j + 1 : j;
        if (itemEnd == itemBegin + 1 && s[itemBegin].kind == Tok::Raw &&
            (s[itemBegin].text == "ctid" || s[itemBegin].text.ends_with(".ctid"))) {
          // a selected ROWID is read as text, under its Oracle name
          s[itemBegin].text = "CAST(" + s[itemBegin].text + " AS text)";
          s.insert(s.begin() + static_cast<long>(itemEnd), word("rowid"));
          s.insert(s.begin() + static_cast<long>(itemEnd), word("AS"));
        } else if (itemEnd >= itemBegin + 2) {
          const Node& last = s[itemEnd - 1];
          const Node& prev = s[itemEnd - 2];
          bool unit = prev.kind == Tok::Str && (last.is("DAY") || last.is("HOUR") || last.is("MINUTE") ||
                                                 last.is("SECOND") || last.is("MONTH") || last.is("YEAR"));
          bool alias = (last.kind == Tok::QIdent || (last.kind == Tok::Word && !isReserved(last.text))) &&
                       (isAtom(prev) || prev.is("END")) && !unit;
          if (alias) s.insert(s.begin() + static_cast<long>(itemEnd) - 1, word("AS"));
        }
        itemEnd = j;
      }
      g = scanSegment(s, sel);
    }
    // ROWNUM in the select list numbers the rows as they come
    {
      size_t listEnd = g.from == Segment::npos ? g.end : g.from;
      for (size_t i = sel + 1; i < listEnd; ++i)
        if (s[i].is("ROWNUM") && !s[i - 1].isOp(".")) s[i] = raw("row_number() OVER ()");
    }
    bool outer = false, rownum = false;
    for (size_t i = sel; i < g.end; ++i) {
      if (s[i].kind == Tok::Outer) outer = true;
      if (s[i].is("ROWNUM")) rownum = true;
    }
    if (outer) {
      rewriteOuterJoins(s, g);
      g = scanSegment(s, sel);
    }
    if (rownum) rewriteRownum(s, g, segments == 1);
  }
}

// ---------------------------------------------------------------------------------------
// ||

namespace {

// An operand of ||: a bound value is text; anything else is written as Oracle writes it
// (numbers without trailing zeros or a zero before the point: 8/2 || 'x' is "4x", 0.5 is ".5"),
// through the server's public.varno_text.
Seq concatArg(Seq a) {
  if (a.size() == 1 && a[0].kind == Tok::Param) return {raw("CAST(" + a[0].text + " AS text)")};
  if (a.size() == 1 && a[0].kind == Tok::Str) return a;
  return {raw("public.varno_text"), group(std::move(a))};
}

}  // namespace

void rewriteConcat(Seq& s) {
  for (Node& n : s)
    if (n.kind == Tok::Group) rewriteConcat(n.kids);
  for (;;) {
    size_t bar = 0;
    while (bar < s.size() && !s[bar].isOp("||")) ++bar;
    if (bar == s.size()) return;
    if (bar == 0) fail("|| without a left operand");
    // left operand: primaries joined by arithmetic (same or higher precedence in Oracle)
    size_t b = primaryStart(s, bar - 1);
    for (;;) {
      bool operandBefore = b >= 2 && (isAtom(s[b - 2]) || s[b - 2].is("END"));
      if (b >= 1 && (s[b - 1].isOp("-") || s[b - 1].isOp("+")) && !operandBefore) {
        --b;  // a sign
      } else if (b >= 2 && isArith(s[b - 1]) && operandBefore) {
        b = primaryStart(s, b - 2);
      } else {
        break;
      }
    }
    std::vector<Seq> args;
    args.emplace_back(s.begin() + static_cast<long>(b), s.begin() + static_cast<long>(bar));
    size_t e = bar;
    while (e < s.size() && s[e].isOp("||")) {
      size_t a = e + 1;
      size_t x = a < s.size() && (s[a].isOp("-") || s[a].isOp("+")) ? primaryEnd(s, a + 1) : primaryEnd(s, a);
      // * and / bind tighter than ||; + and - do not
      while (x + 1 < s.size() && (s[x].isOp("*") || s[x].isOp("/"))) x = primaryEnd(s, x + 1);
      args.emplace_back(s.begin() + static_cast<long>(a), s.begin() + static_cast<long>(x));
      e = x;
    }
    Seq inner;
    for (size_t k = 0; k < args.size(); ++k) {
      if (k) inner.push_back(sqlx::op(","));
      Seq a = concatArg(std::move(args[k]));
      inner.insert(inner.end(), a.begin(), a.end());
    }
    // Oracle has no empty text: what concatenates to nothing is NULL.
    Node f = word("NULLIF");
    f.nl = s[b].nl;
    Seq out(s.begin(), s.begin() + static_cast<long>(b));
    out.push_back(std::move(f));
    out.push_back(group({raw("pg_catalog.concat"), group(std::move(inner)), op(","), raw("''")}));
    out.insert(out.end(), s.begin() + static_cast<long>(e), s.end());
    s = std::move(out);
  }
}

void checkLeftovers(const Seq& s) {
  for (const Node& n : s) {
    if (n.kind == Tok::Group) checkLeftovers(n.kids);
    if (n.is("ROWNUM")) fail("ROWNUM outside \"ROWNUM = 1\" / \"ROWNUM <= n\" in the WHERE of a SELECT");
    if (n.kind == Tok::Outer) fail("(+) outer join in this position");
    if (n.isOp("@")) fail("database link marker '@' in this position");
    if (n.is("CONNECT") || n.is("PRIOR")) fail("CONNECT BY hierarchical query");
    if (n.is("SQLCODE")) fail("SQLCODE");
  }
}

namespace {

struct SequenceMention {
  std::string name;   // the sequence
  Node* value;        // its NEXTVAL or CURRVAL token
  const Seq* level;   // the tokens of the query level it stands in
};

// The sequence mentions (name.NEXTVAL, name.CURRVAL) of a statement in text order.
void sequenceMentions(Seq& s, std::vector<SequenceMention>& out) {
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i].kind == Tok::Group) {
      sequenceMentions(s[i].kids, out);
      continue;
    }
    if (!(s[i].kind == Tok::Word || s[i].kind == Tok::QIdent) || (i > 0 && s[i - 1].isOp("."))) continue;
    std::string name = lower(s[i].text);
    size_t e = i;
    while (e + 2 < s.size() && s[e + 1].isOp(".") && (s[e + 2].kind == Tok::Word || s[e + 2].kind == Tok::QIdent)) {
      if (s[e + 2].is("NEXTVAL") || s[e + 2].is("CURRVAL")) {
        out.push_back({name, &s[e + 2], &s});
        break;
      }
      name += "." + lower(s[e + 2].text);
      e += 2;
    }
    i = e;
  }
}

// Oracle draws a sequence's next value once for each row a statement makes: every NEXTVAL and
// CURRVAL of that sequence in the row is that one value. PostgreSQL's nextval draws at each call
// and evaluates a row's expressions in their order, so the first mention draws the value and the
// others read it.
void oneValuePerRow(Seq& s) {
  std::vector<SequenceMention> mentions;
  sequenceMentions(s, mentions);
  std::set<std::string> drawn;
  for (const auto& m : mentions) {
    if (!m.value->is("NEXTVAL")) continue;
    drawn.insert(m.name);
    for (const Node& n : *m.level)
      if (isSetOp(n)) fail("NEXTVAL in a SELECT with UNION, INTERSECT or MINUS (Oracle refuses it too)");
  }
  std::set<std::string> seen;
  for (const auto& m : mentions) {
    if (!drawn.count(m.name)) continue;
    m.value->text = seen.insert(m.name).second ? "NEXTVAL" : "CURRVAL";
  }
}

}  // namespace

void rewriteStatement(Seq& s, Ctx& ctx) {
  oneValuePerRow(s);
  rewriteTokens(s, ctx);
  rewriteLevels(s, ctx);
  rewriteConcat(s);
  checkLeftovers(s);
}

}  // namespace varno::db::sqlx

namespace varno::db {

std::optional<RoleEnable> parseSetRole(std::string_view sql) {
  using sqlx::upper;
  // The password is taken as written, up to the end, so that no character of it is read as SQL.
  size_t p = sql.find_first_not_of(" \t\r\n");
  auto ieq = [&](size_t at, std::string_view w) {
    if (at == std::string_view::npos || at + w.size() > sql.size()) return false;
    for (size_t k = 0; k < w.size(); ++k)
      if (std::toupper(static_cast<unsigned char>(sql[at + k])) != w[k]) return false;
    return true;
  };
  auto skipWs = [&](size_t at) { return sql.find_first_not_of(" \t\r\n", at); };
  if (!ieq(p, "SET") || p + 3 >= sql.size() || !std::isspace(static_cast<unsigned char>(sql[p + 3]))) return std::nullopt;
  size_t r = skipWs(p + 3);
  if (!ieq(r, "ROLE")) return std::nullopt;
  auto fail = [](const char* what) -> void { throw SqlTranslateError(std::string("cannot translate ") + what); };
  size_t nb = skipWs(r + 4);
  size_t ne = nb;
  while (ne < sql.size() &&
         (std::isalnum(static_cast<unsigned char>(sql[ne])) || sql[ne] == '_' || sql[ne] == '$' || sql[ne] == '#'))
    ++ne;
  RoleEnable out;
  out.role = upper(sql.substr(nb, ne - nb));
  size_t ib = skipWs(ne);
  if (out.role.empty() || !ieq(ib, "IDENTIFIED")) fail("SET ROLE without IDENTIFIED BY");
  size_t bb = skipWs(ib + 10);
  if (!ieq(bb, "BY")) fail("SET ROLE without IDENTIFIED BY");
  size_t pb = skipWs(bb + 2);
  if (pb == std::string_view::npos) fail("SET ROLE without a password");
  std::string pw(sql.substr(pb));
  while (!pw.empty() && std::isspace(static_cast<unsigned char>(pw.back()))) pw.pop_back();
  if (!pw.empty() && pw.back() == ';') pw.pop_back();
  if (pw.size() >= 2 && pw.front() == '"' && pw.back() == '"') pw = pw.substr(1, pw.size() - 2);
  if (pw.empty()) fail("SET ROLE without a password");
  out.password = std::move(pw);
  return out;
}

}  // namespace varno::db

namespace varno::db::sqlx {

// An expression of the outer select list without an alias gets the name Oracle gives it:
// its text in upper case without blanks ("COUNT(*)", "NVL(A.X,0)"), never PostgreSQL's
// "?column?" or the function's name. Plain columns keep theirs.
void nameExpressions(Seq& s) {
  size_t i = 1;
  while (i < s.size() && (s[i].is("DISTINCT") || s[i].is("ALL") || s[i].is("UNIQUE"))) ++i;
  size_t end = i;
  while (end < s.size() && !s[end].is("FROM") && !isSetOp(s[end]) && !s[end].is("INTO")) ++end;
  Seq out(s.begin(), s.begin() + i);
  size_t start = i;
  auto flush = [&](size_t to) {
    Seq item(s.begin() + start, s.begin() + to);
    out.insert(out.end(), item.begin(), item.end());
    if (item.empty()) return;
    const Node& last = item.back();
    const Node& before = item.size() >= 2 ? item[item.size() - 2] : last;
    bool aliased = item.size() >= 2 && (last.kind == Tok::QIdent || (last.kind == Tok::Word && !isReserved(last.text))) &&
                   (before.is("AS") || before.kind != Tok::Op);
    bool column = true;  // name, a.name, a.*, *
    for (size_t k = 0; k < item.size(); ++k) {
      const Node& n = item[k];
      bool ok = k % 2 == 0 ? (n.kind == Tok::Word || n.kind == Tok::QIdent || n.isOp("*")) : n.isOp(".");
      if (!ok) column = false;
    }
    if (column && item.size() % 2 == 1 && item.size() == 1) {
      // ROWNUM, SYSDATE, USER, UID stand for expressions here
      if (last.is("ROWNUM") || last.is("SYSDATE") || last.is("USER") || last.is("UID")) column = false;
    }
    if (column && item.size() % 2 == 0) column = false;
    if (aliased || column) return;
    for (const Node& n : item)
      if (n.kind == Tok::Param) return;  // Oracle names it after the bind variable
    std::string text = emit(item), name;
    for (char c : text)
      if (!std::isspace(static_cast<unsigned char>(c))) name += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // PostgreSQL keeps 63 bytes of a name; cut on a character boundary.
    if (name.size() > 63) {
      size_t cut = 63;
      while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
      name.resize(cut);
    }
    Node alias;
    alias.kind = Tok::QIdent;
    alias.text = name;
    out.push_back(word("AS"));
    out.push_back(alias);
  };
  for (size_t k = i; k < end; ++k) {
    if (s[k].isOp(",")) {
      flush(k);
      out.push_back(s[k]);
      start = k + 1;
    }
  }
  flush(end);
  out.insert(out.end(), s.begin() + end, s.end());
  s = std::move(out);
}

std::string translateStatementText(std::string_view sql) {
  // Never translated to text: the password would be part of it (and of the cache).
  if (parseSetRole(sql))
    fail("SET ROLE ... IDENTIFIED BY as text (db::Query sends it with the password as a bound value)");

  Seq s = lex(sql);
  while (!s.empty() && s.back().isOp(";")) s.pop_back();
  if (s.empty()) return {};
  if (s.front().is("BEGIN") || s.front().is("DECLARE")) fail("a PL/SQL block as a plain statement");
  for (const Node& n : s)
    if (n.isOp(";")) fail("more than one statement in one SQL text");

  // DELETE without FROM
  if (s[0].is("DELETE") && (s.size() < 2 || !s[1].is("FROM"))) s.insert(s.begin() + 1, word("FROM"));
  if (s[0].is("SELECT")) nameExpressions(s);

  Ctx ctx;
  rewriteStatement(s, ctx);
  return emit(s);
}

}  // namespace varno::db::sqlx
