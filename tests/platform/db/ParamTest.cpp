/*
 * Checks how named SQL parameters are found, stored and left out, without a database.
 * parseSqlParams turns names into numbered placeholders, a Params list holds the values under
 * those names, and isBlankSql tells whether a text contains any statement at all.
 */
#include <gtest/gtest.h>

#include "platform/db/DbError.h"
#include "platform/db/Param.h"
#include "platform/db/UpdateSql.h"

using namespace varno::db;

TEST(ParseSqlParams, FindsNamesOutsideLiteralsAndNumbersThem) {
  // text is the SQL with placeholders; bound lists the names in placeholder order, so its first
  // entry belongs to $1. all also takes names found in comments, which get no placeholder, so the
  // two lists can differ in length.
  struct Case {
    const char* sql;
    const char* text;
    std::vector<std::string> bound;
    std::vector<std::string> all;
  } cases[] = {
      {"SELECT * FROM T WHERE A = :A AND B = :b", "SELECT * FROM T WHERE A = $1 AND B = $2", {"A", "b"}, {"A", "b"}},
      // A name used twice is one parameter.
      {"WHERE X = :DATA OR Y = :data", "WHERE X = $1 OR Y = $1", {"DATA"}, {"DATA"}},
      // Quoted literals and identifiers are left alone.
      {"SELECT ':X', \":Y\" FROM DUAL WHERE Z = :Z", "SELECT ':X', \":Y\" FROM DUAL WHERE Z = $1", {"Z"}, {"Z"}},
      {"SELECT 'it''s :no' FROM DUAL", "SELECT 'it''s :no' FROM DUAL", {}, {}},
      // "::" is a literal colon; ":=" is no parameter.
      {"SELECT '10' || '::' || :M FROM DUAL", "SELECT '10' || '::' || $1 FROM DUAL", {"M"}, {"M"}},
      {"SELECT TO_CHAR(SYSDATE, 'HH24') || '::' FROM DUAL WHERE 1 = 1 AND 'a'::x", "SELECT TO_CHAR(SYSDATE, 'HH24') || '::' FROM DUAL WHERE 1 = 1 AND 'a':x", {}, {}},
      {"BEGIN X ::= :V; Y := 1; END;", "BEGIN X := $1; Y := 1; END;", {"V"}, {"V"}},
      // Digit names.
      {"SELECT C FROM T WHERE K = :1", "SELECT C FROM T WHERE K = $1", {"1"}, {"1"}},
      // Names inside comments are parameters of the list but are not sent.
      {"SELECT 1 /* :HIDDEN */ FROM T -- :ALSO\nWHERE A = :A", "SELECT 1 /* :HIDDEN */ FROM T -- :ALSO\nWHERE A = $1", {"A"}, {"HIDDEN", "ALSO", "A"}},
      // An apostrophe inside a comment does not open a literal.
      {"SELECT 1 -- don't\nFROM T WHERE A = :A", "SELECT 1 -- don't\nFROM T WHERE A = $1", {"A"}, {"A"}},
      {"WHERE D = :DATA_EMISSÃO", "WHERE D = $1", {"DATA_EMISSÃO"}, {"DATA_EMISSÃO"}},
  };
  for (const auto& c : cases) {
    ParsedSql p = parseSqlParams(c.sql);
    EXPECT_EQ(p.text, c.text) << c.sql;
    EXPECT_EQ(p.bound, c.bound) << c.sql;
    EXPECT_EQ(p.all, c.all) << c.sql;
  }
}

TEST(Params, SurvivingNamesKeepTheirValues) {
  Params ps;
  ps.assignNames({"EMPRESA", "DATA"});
  ps.byName("empresa").setAsFloat(3);
  ps.byName("DATA").setAsString("x");
  // EMPRESA is matched despite the new spelling and keeps both its 3 and its Float type. OUTRO
  // starts as null, and DATA is gone: find returns null for it while byName throws.
  ps.assignNames({"Empresa", "OUTRO"});
  EXPECT_EQ(ps.count(), 2);
  EXPECT_EQ(ps.byName("EMPRESA").asFloat(), 3);
  EXPECT_EQ(ps.byName("EMPRESA").dataType(), FieldType::Float);
  EXPECT_TRUE(ps.byName("OUTRO").isNull());
  EXPECT_EQ(ps.find("DATA"), nullptr);
  EXPECT_THROW(ps.byName("DATA"), DbError);
}

TEST(Params, EmptyStringIsNull) {
  Param p("X");
  p.setAsString("");
  EXPECT_TRUE(p.isNull());
  // A single space is a value; text is not trimmed before the null test.
  p.setAsString(" ");
  EXPECT_FALSE(p.isNull());
}

TEST(UpdateSqlText, BlankAndCommentOnlyTextsDoNothing) {
  EXPECT_TRUE(isBlankSql(""));
  EXPECT_TRUE(isBlankSql("  \n -- nada\n /* nem isto */ "));
  // The comment ends at the line break, so the UPDATE after it counts as a statement.
  EXPECT_FALSE(isBlankSql("-- x\nUPDATE T SET A = 1"));
}
