// What the translator and the binding layer keep of the original server, run on the server.
#include <gtest/gtest.h>

#include "DbFixture.h"
#include "platform/db/Query.h"
#include "platform/db/Transacao.h"

using namespace varno::db;
using dbtest::DbTest;

namespace {

// Adds to the base fixture a table whose key is text holding digits, needed for comparing numeric
// parameters with a text column.
class Semantics : public DbTest {
 protected:
  // The base setup runs first. The table may remain from an earlier test, so it is created only if
  // absent and then truncated, which gives each test the same two rows.
  void SetUp() override {
    DbTest::SetUp();
    varno::test::superExec(
        "CREATE TABLE IF NOT EXISTS dbt.codigo (codigo varchar(10) PRIMARY KEY, nome varchar(20));"
        "GRANT ALL ON dbt.codigo TO PUBLIC;"
        "TRUNCATE dbt.codigo; INSERT INTO dbt.codigo VALUES ('10', 'dez'), ('7', 'sete');");
  }
  // Binds the parameters by name and returns the first column of the first row, so the statement
  // must yield at least one row, as an ungrouped COUNT does.
  double countWith(const std::string& sql, const ParamValues& params) {
    Query q(*db);
    q.sql().setText(sql);
    for (const auto& [n, v] : params) q.paramByName(n).setValue(v);
    q.open();
    return q.field(0).asFloat();
  }
};

}  // namespace

// A null parameter whose only use is a null test, or whose other use decides its type.
TEST_F(Semantics, NullParametersTakeTheTypeOfTheirUse) {
  struct Case {
    const char* name;
    const char* sql;
    Value value;
    double expected;
  };
  // A null makes the IS NULL test true for every row, hence 3, the whole table. A value makes it
  // false, so the count is 0 or the rows matching the other condition, such as the one with id 2.
  const Case cases[] = {
      {"bare null test, null", "SELECT COUNT(*) FROM dbt.item WHERE :P IS NULL", Value(), 3},
      {"bare null test, value", "SELECT COUNT(*) FROM dbt.item WHERE :P IS NULL", Value("x"), 0},
      {"optional filter, null", "SELECT COUNT(*) FROM dbt.item WHERE (:X IS NULL OR id = :X)", Value(), 3},
      {"optional filter, number", "SELECT COUNT(*) FROM dbt.item WHERE (:X IS NULL OR id = :X)", Value(2.0), 1},
      {"optional date filter, null", "SELECT COUNT(*) FROM dbt.item WHERE (:D IS NOT NULL AND data >= :D) OR :D IS NULL",
       Value(), 3},
      {"optional text filter, text", "SELECT COUNT(*) FROM dbt.item WHERE (:N IS NULL OR nome = :N)", Value("Lombo"), 1},
  };
  for (int round = 0; round < 2; ++round)  // the second time the worked-out types are reused
    for (const auto& c : cases) {
      SCOPED_TRACE(c.name);
      std::string p = c.sql;
      // Takes the one character after the first colon, so a case added here needs a one-letter
      // parameter name and no earlier colon in its text.
      std::string name = p.substr(p.find(':') + 1, 1);
      EXPECT_EQ(countWith(c.sql, {{name, c.value}}), c.expected);
    }
  // Inside a transaction too, which the failed first try must not break.
  Transacao t(*db);
  EXPECT_EQ(countWith("SELECT COUNT(*) FROM dbt.item WHERE :Q IS NULL OR nome = :Q", {{"Q", Value()}}), 3);
  // The transaction must still be open after the null parameter was handled, since the update
  // below and the commit belong to it.
  EXPECT_TRUE(db->inTransaction());
  EXPECT_EQ(exec(*db, "UPDATE dbt.item SET obs = 'x' WHERE :Q IS NULL", {{"Q", Value()}}), 3);
  t.commit();
}

TEST_F(Semantics, ANumberComparedWithATextColumnAsOracleDoes) {
  // The float 10.0 has to match the text '10', not '10.0'. The lines below check the same for a
  // whole-number value, a scalar read and an update.
  EXPECT_EQ(countWith("SELECT COUNT(*) FROM dbt.codigo WHERE codigo = :C", {{"C", Value(10.0)}}), 1);
  EXPECT_EQ(countWith("SELECT COUNT(*) FROM dbt.codigo WHERE codigo = :C", {{"C", Value(7)}}), 1);
  EXPECT_EQ(scalar(*db, "SELECT nome FROM dbt.codigo WHERE codigo = :C", {{"C", Value(7.0)}}).asString(), "sete");
  EXPECT_EQ(exec(*db, "UPDATE dbt.codigo SET nome = 'DEZ' WHERE codigo = :C", {{"C", Value(10.0)}}), 1);
  // A number column keeps its numeric parameter.
  EXPECT_EQ(countWith("SELECT COUNT(*) FROM dbt.item WHERE valor > :V", {{"V", Value(15.0)}}), 2);
}

TEST_F(Semantics, EmptyLiteralsAreNull) {
  exec(*db, "UPDATE dbt.item SET nome = '' WHERE id = 1");
  EXPECT_TRUE(scalar(*db, "SELECT nome FROM dbt.item WHERE id = 1").isNull());
  EXPECT_EQ(countWith("SELECT COUNT(*) FROM dbt.item WHERE nome = ''", {}), 0);  // never true, as on Oracle
  // The empty literal counts as null inside an expression too, so NVL falls through to its second
  // argument.
  EXPECT_EQ(scalar(*db, "SELECT NVL('', 'vazio') FROM DUAL").asString(), "vazio");
}

TEST_F(Semantics, WholeNumbersDivideExactly) {
  EXPECT_DOUBLE_EQ(scalar(*db, "SELECT 7/2 FROM DUAL").asFloat(), 3.5);
  // an hour ago is not "now": the whole-number division must not truncate to 0
  EXPECT_EQ(scalar(*db, "SELECT CASE WHEN SYSDATE - 1/24 < SYSDATE THEN 1 ELSE 0 END FROM DUAL").asFloat(), 1.0);
}

TEST_F(Semantics, UnaliasedExpressionsHaveOracleNamesAndCountsAreFloatFields) {
  Query q(*db);
  // Names of unaliased expressions are upper-cased and lose their spaces: NVL(MAX(valor), 0)
  // becomes NVL(MAX(VALOR),0) and 1 + 1 becomes 1+1. Grouping by id leaves one row in each group,
  // so COUNT(*) is 1.
  q.sql().setText("SELECT COUNT(*), NVL(MAX(valor), 0), SYSDATE, id, 1 + 1 FROM dbt.item GROUP BY id ORDER BY id");
  q.open();
  ASSERT_NE(q.findField("COUNT(*)"), nullptr);
  EXPECT_EQ(q.fieldByName("COUNT(*)").dataType(), FieldType::Float);
  EXPECT_EQ(q.fieldByName("COUNT(*)").asFloat(), 1);
  EXPECT_NE(q.findField("NVL(MAX(VALOR),0)"), nullptr);
  EXPECT_NE(q.findField("SYSDATE"), nullptr);
  EXPECT_EQ(q.fieldByName("1+1").dataType(), FieldType::Float);
  EXPECT_EQ(q.fieldByName("ID").dataType(), FieldType::Float);  // NUMBER column
  // This is PostgreSQL's own name for an unnamed expression, which must not reach callers.
  EXPECT_EQ(q.findField("?COLUMN?"), nullptr);
  // An integer column of a table stays whole.
  Query i(*db);
  i.sql().setText("SELECT qtd FROM dbt.item WHERE id = 1");
  i.open();
  EXPECT_EQ(i.fieldByName("QTD").dataType(), FieldType::Integer);
}

TEST_F(Semantics, CountLimitedByRownumAndQuotesAndLineBreaksInTexts) {
  // ROWNUM has to limit the rows before they are counted. A limit on the result would act on the
  // single count row and change nothing: the last query would give 3, not 2.
  EXPECT_EQ(countWith("SELECT COUNT(*) FROM dbt.item WHERE grupo = :G AND ROWNUM = 1", {{"G", Value(1)}}), 1);
  EXPECT_EQ(countWith("SELECT COUNT(*) FROM dbt.item WHERE grupo = :G AND ROWNUM = 1", {{"G", Value(9)}}), 0);
  EXPECT_EQ(countWith("SELECT COUNT(1) FROM dbt.item WHERE ROWNUM <= 2", {}), 2);

  Query q(*db);
  // Both the CR LF pair and the lone CR sit inside a literal and must come back byte for byte.
  q.sql().setText("UPDATE dbt.item SET obs = 'linha 1\r\nlinha 2\rfim' WHERE id = 2");
  q.execSql();
  EXPECT_EQ(scalar(*db, "SELECT obs FROM dbt.item WHERE id = 2").asString(), "linha 1\r\nlinha 2\rfim");

  Query n(*db);
  // Within a quoted identifier a doubled quote stands for one quote, and the mixed case is kept.
  n.sql().setText("SELECT nome \"Aspas\"\"Dentro\" FROM dbt.item WHERE id = 3");
  n.open();
  EXPECT_EQ(n.field(0).fieldName(), "Aspas\"Dentro");
}
