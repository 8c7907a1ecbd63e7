/*
 * Turns an Oracle anonymous block into the body of a PL/pgSQL procedure. The block is lexed into
 * nodes and its placeholders are renamed; a Writer then cuts the nodes at the top-level semicolons
 * and walks the pieces in order. For each piece segment() writes the leading control words and
 * hands the rest to simple(), which passes declarations on to declaration(). Output gathers in
 * body_, and the header is built last because the walk finds the loop records it must declare.
 * Forms without a rule end in fail(), so no partial body is returned.
 */
#include "platform/db/translate/Block.h"

#include <set>
#include <vector>

#include "platform/db/SqlTranslator.h"
#include "platform/db/translate/Keywords.h"
#include "platform/db/translate/Rules.h"
#include "platform/db/translate/SqlLexer.h"

namespace varno::db::sqlx {

namespace {

[[noreturn]] void fail(const std::string& what) { throw SqlTranslateError("cannot translate " + what); }

// Declared in run(), filled after each SQL statement in simple(), and put in place of SQL%ROWCOUNT
// by rewriteCursorAttrs().
constexpr const char* kRowcountVar = "varno_rowcount";

// Turns "$2" into the word p2, the name of the procedure's second argument, also inside nested
// groups. The nodes are changed in place.
void renameParams(Seq& s, size_t count) {
  for (Node& n : s) {
    if (n.kind == Tok::Group) renameParams(n.kids, count);
    if (n.kind == Tok::Param) {
      // At most five digits after the "$" keep std::stoul within range.
      if (n.text.size() > 6) fail("bind variable " + n.text);
      size_t k = std::stoul(n.text.substr(1));
      if (k == 0 || k > count) fail("bind variable " + n.text + " of a block without a type");
      n.kind = Tok::Word;
      n.text = "p" + std::to_string(k);
    }
  }
}

// Decides before any writing whether the count variable is needed, because both its declaration
// and the statements that fill it depend on the answer.
bool usesRowcount(const Seq& s) {
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i].kind == Tok::Group && usesRowcount(s[i].kids)) return true;
    if (s[i].is("SQL") && i + 2 < s.size() && s[i + 1].isOp("%") && s[i + 2].is("ROWCOUNT")) return true;
  }
  return false;
}

// SQL%NOTFOUND, SQL%FOUND, SQL%ROWCOUNT
void rewriteCursorAttrs(Seq& s) {
  // Built as a new sequence because three nodes shrink to one or two: SQL % NOTFOUND becomes NOT
  // FOUND, FOUND being the variable PL/pgSQL sets after a statement.
  Seq out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i].kind == Tok::Group) rewriteCursorAttrs(s[i].kids);
    if (s[i].is("SQL") && i + 2 < s.size() && s[i + 1].isOp("%")) {
      const Node& a = s[i + 2];
      if (a.is("NOTFOUND")) {
        out.push_back(word("NOT"));
        out.push_back(word("FOUND"));
      } else if (a.is("FOUND")) {
        out.push_back(word("FOUND"));
      } else if (a.is("ROWCOUNT")) {
        out.push_back(word(kRowcountVar));
      } else {
        fail("SQL%" + a.text);
      }
      // Two more nodes were used; the loop's own step passes the first.
      i += 2;
      continue;
    }
    out.push_back(std::move(s[i]));
  }
  s = std::move(out);
}

Seq slice(const Seq& s, size_t b, size_t e) { return Seq(s.begin() + static_cast<long>(b), s.begin() + static_cast<long>(e)); }

// Looks at this level only: a keyword inside parentheses sits in a group's kids and is not found.
size_t findTop(const Seq& s, size_t from, std::string_view kw) {
  for (size_t i = from; i < s.size(); ++i)
    if (s[i].is(kw)) return i;
  return s.size();
}

// Writes one version of the body. It holds a reference to the node list, which must outlive it,
// and its state builds up during the walk, so each instance serves a single run().
class Writer {
 public:
  Writer(const Seq& all, bool dropCommit, bool rowcount) : all_(all), dropCommit_(dropCommit), rowcount_(rowcount) {
    ctx_.inBlock = true;
  }

  std::string run() {
    std::vector<Seq> stmts(1);
    for (const Node& n : all_) {
      if (n.isOp(";"))
        stmts.emplace_back();
      else
        stmts.back().push_back(n);
    }
    // What follows the last semicolon may be nothing, as after "END;", or a lone END written
    // without its semicolon.
    if (!stmts.back().empty() && !(stmts.back().size() == 1 && stmts.back()[0].is("END")))
      fail("a block that does not end with END");
    for (size_t k = 0; k < stmts.size(); ++k) {
      if (stmts[k].empty()) continue;
      segment(stmts[k]);
    }
    // In PL/pgSQL a name that is both a column and a variable is an error by default; this makes
    // it the column, as Oracle reads it.
    std::string head = "#variable_conflict use_column\n";
    std::string decl;
    if (rowcount_) decl += "  " + std::string(kRowcountVar) + " bigint := 0;\n";
    // records_ is filled by segment(), so this must come after the walk above.
    for (auto& r : records_) decl += "  " + r + " record;\n";
    if (!decl.empty()) head += "DECLARE\n" + decl;
    // body_ already has the block's own BEGIN and END, so this pair goes around it: "BEGIN NULL;
    // END;" comes out as BEGIN, BEGIN, NULL;, END;, END. A DECLARE of the block itself stays
    // nested inside.
    return head + "BEGIN\n" + body_ + "END";
  }

  bool commits() const { return commits_; }

 private:
  // Takes a copy because the rules rewrite in place, while the node list is walked again for the
  // other version. The check for leftovers comes last, on the nodes about to be written.
  std::string expr(Seq s) {
    rewriteCursorAttrs(s);
    rewriteTokens(s, ctx_);
    rewriteConcat(s);
    checkLeftovers(s);
    return emit(s);
  }

  void line(const std::string& text) { body_ += text + "\n"; }

  // A piece may open with several control words, and each turn of the loop writes one. "BEGIN IF x
  // THEN y := 1" gives the lines BEGIN and IF x THEN, and then simple() receives y := 1.
  void segment(const Seq& t) {
    size_t pos = 0;
    for (;;) {
      // simple() reads the first node of what it gets, so it must not be called with nothing left.
      if (pos >= t.size()) return;
      const Node& w = t[pos];
      if (w.is("DECLARE")) {
        line("DECLARE");
        // Stays set across semicolons until the next BEGIN, so each piece in between is taken as a
        // declaration.
        inDecl_ = true;
        ++pos;
      } else if (w.is("BEGIN")) {
        line("BEGIN");
        inDecl_ = false;
        ++pos;
      } else if (w.is("EXCEPTION") && !inDecl_) {
        line("EXCEPTION");
        ++pos;
      } else if (w.is("ELSE") || w.is("LOOP")) {
        line(upper(w.text));
        ++pos;
      } else if (w.is("IF") || w.is("ELSIF")) {
        size_t th = findTop(t, pos + 1, "THEN");
        if (th == t.size()) fail(upper(w.text) + " without THEN");
        line(upper(w.text) + " " + expr(slice(t, pos + 1, th)) + " THEN");
        pos = th + 1;
      } else if (w.is("WHILE")) {
        size_t lp = findTop(t, pos + 1, "LOOP");
        if (lp == t.size()) fail("WHILE without LOOP");
        line("WHILE " + expr(slice(t, pos + 1, lp)) + " LOOP");
        pos = lp + 1;
      } else if (w.is("WHEN")) {
        size_t th = findTop(t, pos + 1, "THEN");
        if (th == t.size()) fail("WHEN without THEN");
        std::string names;
        for (size_t k = pos + 1; k < th; ++k) {
          const Node& x = t[k];
          if (x.is("OR")) {
            names += " OR ";
          } else if (x.is("NO_DATA_FOUND") || x.is("TOO_MANY_ROWS") || x.is("OTHERS")) {
            // PL/pgSQL knows these conditions by the same names; the two below need its own.
            names += lower(x.text);
          } else if (x.is("DUP_VAL_ON_INDEX")) {
            names += "unique_violation";
          } else if (x.is("ZERO_DIVIDE")) {
            names += "division_by_zero";
          } else {
            fail("exception handler for " + x.text);
          }
        }
        line("WHEN " + names + " THEN");
        pos = th + 1;
      } else if (w.is("FOR")) {
        size_t lp = findTop(t, pos + 1, "LOOP");
        // The length test makes sure the node compared with IN lies before LOOP.
        if (lp == t.size() || pos + 3 > lp || !t[pos + 2].is("IN")) fail("FOR loop in this form");
        std::string var = lower(t[pos + 1].text);
        // Exactly one node between IN and LOOP, a group opening with SELECT or WITH, marks a loop
        // over a query; anything else is written as a range.
        if (lp == pos + 4 && t[pos + 3].kind == Tok::Group && !t[pos + 3].kids.empty() &&
            (t[pos + 3].kids[0].is("SELECT") || t[pos + 3].kids[0].is("WITH"))) {
          Seq q = t[pos + 3].kids;
          rewriteCursorAttrs(q);
          rewriteStatement(q, ctx_);
          // PL/pgSQL declares the variable of a range loop itself, but a loop over rows needs a
          // declared record.
          records_.insert(var);
          line("FOR " + var + " IN " + emit(q) + " LOOP");
        } else {
          line("FOR " + var + " IN " + expr(slice(t, pos + 3, lp)) + " LOOP");
        }
        pos = lp + 1;
      } else {
        break;
      }
    }
    simple(slice(t, pos, t.size()));
  }

  void simple(Seq s) {
    const Node& f = s.front();
    if (f.is("END")) {
      if (s.size() == 1) return line("END;");
      if (s.size() == 2 && (s[1].is("IF") || s[1].is("LOOP"))) return line("END " + upper(s[1].text) + ";");
      // A block's name after END is dropped. IF and LOOP are tested first because they are words
      // too and must be kept.
      if (s.size() == 2 && s[1].kind == Tok::Word) return line("END;");
      fail("END in this form");
    }
    if (inDecl_) return declaration(s);
    if (f.is("NULL") && s.size() == 1) return line("NULL;");
    if (f.is("COMMIT") || f.is("ROLLBACK")) {
      if (s.size() > 2 || (s.size() == 2 && !s[1].is("WORK"))) fail(upper(f.text) + " in this form");
      // Set for both versions, and for ROLLBACK as well, even when the statement itself is
      // replaced by NULL.
      commits_ = true;
      return line(dropCommit_ ? "NULL;" : upper(f.text) + ";");
    }
    if (f.is("RAISE")) {
      if (s.size() == 1) return line("RAISE;");
      if (s.size() == 2 && (s[1].is("NO_DATA_FOUND") || s[1].is("TOO_MANY_ROWS"))) return line("RAISE " + lower(s[1].text) + ";");
      fail("RAISE of a user-defined exception");
    }
    if (f.is("RETURN") && s.size() == 1) return line("RETURN;");
    if (f.is("EXIT")) {
      if (s.size() == 1) return line("EXIT;");
      if (s[1].is("WHEN")) return line("EXIT WHEN " + expr(slice(s, 2, s.size())) + ";");
      fail("EXIT in this form");
    }
    if (f.is("RAISE_APPLICATION_ERROR")) {
      if (s.size() != 2 || s[1].kind != Tok::Group) fail("RAISE_APPLICATION_ERROR in this form");
      std::vector<Seq> args(1);
      for (const Node& n : s[1].kids) {
        // Commas inside a nested call belong to that group's kids, so they do not split the
        // arguments.
        if (n.isOp(","))
          args.emplace_back();
        else
          args.back().push_back(n);
      }
      if (args.size() < 2 || args.size() > 3) fail("RAISE_APPLICATION_ERROR without a code and a message");
      const Seq& code = args[0];
      // The code arrives as two nodes, a minus and a number: -20001 leaves "20001", and the
      // message starts with "ORA-20001: ".
      if (code.size() != 2 || !code[0].isOp("-") || code[1].kind != Tok::Num ||
          code[1].text.find_first_not_of("0123456789") != std::string::npos)
        fail("RAISE_APPLICATION_ERROR with a code that is not a negative whole number");
      std::string msg = expr(args[1]);
      // concat skips a NULL message, whereas || would make the whole text NULL, which RAISE does
      // not accept.
      return line("RAISE EXCEPTION USING MESSAGE = concat('ORA-" + code[1].text + ": ', " + msg +
                  "), ERRCODE = 'P0001';");
    }
    if (f.is("SELECT") || f.is("WITH") || f.is("INSERT") || f.is("UPDATE") || f.is("DELETE")) {
      // Settled before the edits below, because f refers into s and an insertion can move its
      // nodes.
      bool isSelect = f.is("SELECT") || f.is("WITH");
      // Oracle lets DELETE go without FROM; PostgreSQL requires it.
      if (f.is("DELETE") && (s.size() < 2 || !s[1].is("FROM"))) s.insert(s.begin() + 1, word("FROM"));
      rewriteCursorAttrs(s);
      rewriteStatement(s, ctx_);
      if (isSelect) {
        size_t into = findTop(s, 0, "INTO");
        if (into == s.size()) fail("SELECT without INTO inside a block");
        // Without STRICT, PL/pgSQL sets the targets to NULL when no row is found and takes the
        // first of several. With it both cases raise an error, as in Oracle, and the NO_DATA_FOUND
        // and TOO_MANY_ROWS handlers can run.
        if (!(into + 1 < s.size() && s[into + 1].is("STRICT"))) s.insert(s.begin() + static_cast<long>(into) + 1, word("STRICT"));
      }
      line(emit(s) + ";");
      // Must directly follow the statement, since another one would replace the count.
      if (rowcount_) line("GET DIAGNOSTICS " + std::string(kRowcountVar) + " = ROW_COUNT;");
      return;
    }
    // assignment
    for (size_t k = 0; k < s.size(); ++k) {
      if (s[k].isOp(":=")) {
        if (k == 0) fail("an assignment without a target");
        // Quoted names in the target are folded to lower case to match the lower-case names
        // declaration() and the FOR loops write.
        Seq target = slice(s, 0, k);
        for (auto& n : target)
          if (n.kind == Tok::QIdent) n.text = lower(n.text);
        return line(emit(target) + " := " + expr(slice(s, k + 1, s.size())) + ";");
      }
    }
    // procedure call: name[(args)]; the server packages' procedures are functions returning void
    {
      // Works on a copy so that f still names the original statement in the error at the end.
      Seq c = s;
      rewriteCursorAttrs(c);
      rewriteTokens(c, ctx_);
      rewriteConcat(c);
      checkLeftovers(c);
      bool nameOk = !c.empty() && (c[0].kind == Tok::Raw || (c[0].kind == Tok::Word && !isReserved(c[0].text)));
      // Steps over a dotted name two nodes at a time: for a.b.c it goes 1, 3, 5 and stops at the
      // arguments or the end.
      size_t k = 1;
      while (nameOk && k + 1 < c.size() && c[k].isOp(".") && c[k + 1].kind == Tok::Word) k += 2;
      bool hasArgs = k < c.size() && c[k].kind == Tok::Group;
      if (nameOk && (k == c.size() || (hasArgs && k + 1 == c.size()))) {
        std::string text = emit(c);
        // A Raw node may already end in "()", and a second pair would break the call.
        bool rawWithParens = c[0].kind == Tok::Raw && text.size() >= 2 && text.compare(text.size() - 2, 2, "()") == 0;
        if (!hasArgs && !rawWithParens) text += "()";
        return line("PERFORM " + text + ";");
      }
    }
    fail("the PL/SQL statement beginning with \"" + f.text + "\"");
  }

  void declaration(const Seq& s) {
    if (s.front().is("CURSOR")) {
      // Expects CURSOR name IS query, so the query starts at the fourth node; PL/pgSQL wants the
      // name first.
      if (s.size() < 4 || !s[2].is("IS")) fail("CURSOR declaration in this form");
      Seq q = slice(s, 3, s.size());
      rewriteCursorAttrs(q);
      rewriteStatement(q, ctx_);
      return line("  " + lower(s[1].text) + " CURSOR FOR " + emit(q) + ";");
    }
    if (s.front().is("PRAGMA") || s.front().is("TYPE") || s.front().is("SUBTYPE") || s.front().is("PROCEDURE") ||
        s.front().is("FUNCTION"))
      fail(upper(s.front().text) + " in a block's declarations");
    if (s.size() < 2 || s[0].kind != Tok::Word) fail("a declaration in this form");
    std::string name = lower(s[0].text);
    size_t k = 1;
    std::string out = "  " + name;
    if (s[k].is("CONSTANT")) {
      out += " CONSTANT";
      ++k;
    }
    if (k >= s.size()) fail("a declaration without a type");
    if (s[k].is("EXCEPTION")) fail("user-defined exception " + s[0].text);
    // the type: a word (with an optional size) or name%TYPE / name%ROWTYPE
    size_t te = k + 1;
    while (te + 1 < s.size() && s[te].isOp(".") && s[te + 1].kind == Tok::Word) te += 2;
    std::string type;
    if (te + 1 < s.size() && s[te].isOp("%") && (s[te + 1].is("TYPE") || s[te + 1].is("ROWTYPE"))) {
      // The reference is kept for the server to resolve: CLIENTE.NOME%TYPE becomes
      // cliente.nome%TYPE.
      type = lower(emit(slice(s, k, te))) + "%" + upper(s[te + 1].text);
      te += 2;
    } else {
      // A dotted name is accepted only in front of %TYPE or %ROWTYPE.
      if (te != k + 1) fail("a declaration with the type " + emit(slice(s, k, te)));
      std::string u = upper(s[k].text);
      bool sized = te < s.size() && s[te].kind == Tok::Group;
      if (u == "NUMBER" || u == "NUMERIC" || u == "DECIMAL" || u == "FLOAT" || u == "REAL") {
        type = "numeric";
        // NUMBER(10,2) keeps its size, but the size of a FLOAT counts binary digits and would mean
        // something else on numeric.
        if (sized && u != "FLOAT") type += emit({s[te]});
      } else if (u == "INTEGER" || u == "INT" || u == "PLS_INTEGER" || u == "BINARY_INTEGER" || u == "SMALLINT" ||
                 u == "NATURAL" || u == "POSITIVE") {
        type = "bigint";
      } else if (u == "VARCHAR2" || u == "VARCHAR" || u == "NVARCHAR2" || u == "CHAR" || u == "NCHAR" || u == "CLOB" ||
                 u == "NCLOB" || u == "LONG" || u == "STRING") {
        type = "text";
      } else if (u == "DATE") {
        // Oracle's DATE carries a time of day, which PostgreSQL's own date would lose.
        type = "oracle.date";
      } else if (u == "TIMESTAMP") {
        type = "timestamp";
      } else if (u == "BOOLEAN") {
        type = "boolean";
      } else if (u == "BLOB" || u == "RAW") {
        type = "bytea";
      } else {
        fail("a declaration with the type " + s[k].text);
      }
      // Steps over the size even where the type was written without it, as for VARCHAR2(20), which
      // becomes plain text.
      if (sized) ++te;
    }
    out += " " + type;
    if (te + 1 < s.size() && s[te].is("NOT") && s[te + 1].is("NULL")) {
      out += " NOT NULL";
      te += 2;
    }
    if (te < s.size()) {
      // Both := and DEFAULT are written as :=, and either must be followed by a value.
      if (!(s[te].isOp(":=") || s[te].is("DEFAULT")) || te + 1 >= s.size()) fail("a declaration in this form");
      out += " := " + expr(slice(s, te + 1, s.size()));
    }
    line(out + ";");
  }

  const Seq& all_;
  bool dropCommit_;
  bool rowcount_;
  bool inDecl_ = false;
  bool commits_ = false;
  Ctx ctx_;
  // Lower-case names of the query loops' variables; as a set, it declares a name used by two loops
  // once.
  std::set<std::string> records_;
  std::string body_;
};

}  // namespace

// Lexes the block once and walks it twice, giving one body that keeps COMMIT and ROLLBACK and one
// with NULL in their place. Renaming the parameters changes the shared nodes, so it comes before
// both walks; the Writers then rewrite only copies.
BlockBody translateBlockBody(std::string_view block, size_t paramCount) {
  Seq s = lex(block);
  if (s.empty() || !(s.front().is("BEGIN") || s.front().is("DECLARE"))) fail("a text that is not a PL/SQL block");
  renameParams(s, paramCount);
  bool rc = usesRowcount(s);
  BlockBody b;
  Writer w(s, false, rc);
  b.body = w.run();
  b.commits = w.commits();
  Writer w2(s, true, rc);
  b.bodyNoCommit = w2.run();
  return b;
}

}  // namespace varno::db::sqlx
