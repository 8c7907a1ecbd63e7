/*
 * Runs the query class against a live PostgreSQL database and checks how parameters are bound,
 * which types the result columns take, how cells read, and how bookmarks, refresh, filters and
 * open events behave. The tests share the fixture's three items (1 Alcatra, 2 Picanha, 3 Lombo)
 * and repeat their values in the expected texts, so a change to that data breaks them. The usual
 * path is to set the SQL text, which creates the parameters, give them values by name, open, then
 * read fields by name. Two longer tests read the same rows by row index and by cursor, before and
 * after cached edits, and demand equal answers.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "DbFixture.h"
#include "platform/db/Query.h"

using namespace varno::db;
using dbtest::DbTest;

TEST_F(DbTest, EmptyStringBindsNull) {
  // VALOR is numeric, and an empty string does not read as a number, so the insert succeeds only
  // because the value goes out as NULL.
  exec(*db, "INSERT INTO dbt.item (id, nome, valor) VALUES (:ID, :NOME, :VALOR)",
       {{"ID", Value(50)}, {"NOME", Value("")}, {"VALOR", Value("")}});
  EXPECT_EQ(count("id = 50 AND nome IS NULL AND valor IS NULL"), 1);
  Query q(*db);
  // Row 50 has a null nome and still must not be counted. The aggregate returns one row in any
  // case, so N can be read.
  q.sql().setText("SELECT COUNT(*) N FROM dbt.item WHERE nome = :NOME");
  q.paramByName("NOME").setAsString("");
  q.open();
  EXPECT_EQ(q.fieldByName("N").asInteger(), 0);  // = NULL matches nothing, as on the original
}

TEST_F(DbTest, ParameterUsedTwiceHasOneValue) {
  Query q(*db);
  q.sql().add("SELECT COUNT(*) N FROM dbt.item");
  // The two spellings :ID and :id share one parameter, because names ignore case. One value
  // therefore reaches both places: with 1 the condition is id = 1 OR qtd = 5, with 3 it is id = 3
  // OR qtd = 7.
  q.sql().add(" WHERE id = :ID OR qtd = :id + 4");
  ASSERT_EQ(q.params().count(), 1);
  q.paramByName("Id").setAsFloat(1);
  q.open();
  EXPECT_EQ(q.fieldByName("N").asInteger(), 1);  // id 1 (qtd 5 is id 1 as well)
  q.close();
  q.paramByName("ID").setAsFloat(3);
  q.open();
  EXPECT_EQ(q.fieldByName("N").asInteger(), 2);  // id 3, and qtd 7 (id 2)
}

TEST_F(DbTest, ChangingTheSqlKeepsSurvivingParameterValues) {
  Query q(*db);
  // Only Picanha passes: group 1 holds items 1 and 2, and Alcatra's 10.5 is not above 20.
  q.sql().setText("SELECT id FROM dbt.item WHERE grupo = :GRUPO AND valor > :MINIMO ORDER BY id");
  q.paramByName("GRUPO").setAsFloat(1);
  q.paramByName("MINIMO").setAsFloat(20);
  q.open();
  EXPECT_EQ(q.recordCount(), 1);
  // Values are carried over by name, without regard to case, so :grupo still holds 1. MINIMO is
  // dropped because the new text no longer names it, and PADRAO is new and gets its value before
  // the open.
  q.sql().setText("SELECT id FROM dbt.item WHERE grupo = :grupo AND nome LIKE :PADRAO ORDER BY id");
  EXPECT_FALSE(q.active());  // changing the SQL closes the query
  EXPECT_EQ(q.params().count(), 2);
  EXPECT_EQ(q.paramByName("GRUPO").asFloat(), 1);
  EXPECT_EQ(q.params().find("MINIMO"), nullptr);
  q.paramByName("PADRAO").setAsString("%a");
  q.open();
  ASSERT_EQ(q.recordCount(), 2);
  EXPECT_EQ(q.fieldByName("ID").asString(), "1");
}

TEST_F(DbTest, FieldsHaveTheOriginalTypesAndUpperCaseNames) {
  // The blob starts with a zero byte and has another inside, so its length of 5 is given: a string
  // built from the literal alone would stop at the first zero and be empty.
  exec(*db, "UPDATE dbt.item SET obs = 'linha 1', foto = :FOTO WHERE id = 1",
       {{"FOTO", Value::blob(std::string("\x00\x01\xff\x00z", 5))}});
  Query q(*db);
  // The last two columns are expressions, so their types must come from the result itself and not
  // from a table column.
  q.sql().setText(
      "SELECT id, nome, valor, data, obs, foto, qtd, nome || '!' AS exclamado, 12345678.1234 AS preciso "
      "FROM dbt.item WHERE id = :1");
  // The parameter is named by the text "1"; this is a lookup by name, not by position.
  q.paramByName("1").setAsInteger(1);
  q.open();
  struct Case {
    const char* name;
    FieldType type;
  } cases[] = {{"ID", FieldType::Float},      {"NOME", FieldType::String},    {"VALOR", FieldType::Float},
               {"DATA", FieldType::DateTime}, {"OBS", FieldType::Memo},        {"FOTO", FieldType::Blob},
               {"QTD", FieldType::Integer},   {"EXCLAMADO", FieldType::String}, {"PRECISO", FieldType::Float}};
  ASSERT_EQ(q.fieldCount(), 9);
  // A wrong type does not stop the loop, and the column name in the message tells which one
  // failed.
  for (const auto& c : cases) EXPECT_EQ(q.fieldByName(c.name).dataType(), c.type) << c.name;
  EXPECT_EQ(q.field(0).fieldName(), "ID");
  EXPECT_EQ(q.fieldByName("nome").size(), 40);
  EXPECT_EQ(q.fieldByName("ID").asString(), "1");
  EXPECT_EQ(q.fieldByName("VALOR").asFloat(), 10.5);
  // Display text uses a decimal comma even with no display format set, while asString keeps the
  // point.
  EXPECT_EQ(q.fieldByName("VALOR").displayText(), "10,5");
  EXPECT_EQ(q.fieldByName("DATA").asDateTime(), DateTime::fromParts(2026, 1, 2, 10, 20, 30));
  EXPECT_EQ(q.fieldByName("OBS").asString(), "linha 1");
  EXPECT_EQ(q.fieldByName("FOTO").asString(), std::string("\x00\x01\xff\x00z", 5));
  EXPECT_EQ(q.fieldByName("QTD").asInteger(), 5);
  // The doubles must be equal, not merely close, so no digit may be lost on the way from the
  // server.
  EXPECT_EQ(q.fieldByName("PRECISO").asFloat(), 12345678.1234);
}

TEST_F(DbTest, NullFieldsReadAsZeroOrEmpty) {
  Query q(*db);
  // Item 3 has no date, quantity or note. The typed getters answer 0 or empty instead of throwing,
  // so a caller must ask isNull to tell a null quantity from a real 0.
  q.sql().setText("SELECT data, qtd, obs FROM dbt.item WHERE id = 3");
  q.open();
  EXPECT_TRUE(q.fieldByName("DATA").isNull());
  EXPECT_EQ(q.fieldByName("DATA").asDateTime().days, 0);
  EXPECT_EQ(q.fieldByName("QTD").asFloat(), 0);
  EXPECT_EQ(q.fieldByName("OBS").asString(), "");
  EXPECT_EQ(q.fieldByName("OBS").displayText(), "");
}

// Rows stay as the server sent them until read: every way of reading a cell (cursor,
// getters, a grid's position, display and edit texts, old values) gives the same answer,
// converted or not yet, for rows as read, changed, inserted and given back by cancel.
TEST_F(DbTest, EveryWayOfReadingACellAgrees) {
  Query q(*db);
  // oracle.date keeps the time of day, so DIA must equal DATA in each row. NADA brings in a NaN,
  // which is equal to nothing, itself included, and therefore needs isnan.
  q.sql().setText(
      "SELECT id, nome, valor, data, obs, qtd, CAST('NaN' AS numeric) AS nada, "
      "CAST(data AS oracle.date) AS dia FROM dbt.item ORDER BY id");
  // With cached updates the posts below stay in the client, which is what lets cancelUpdates bring
  // back the rows as read.
  q.setCachedUpdates(true);
  q.open();
  // The leading comma asks for thousands groups: 1234.5 shows as 1.234,50. The edit format has
  // three decimals and no groups, so 10.5 gives 10,500. DIA gets no format and shows seconds, or
  // the date alone at midnight.
  q.fieldByName("VALOR").setDisplayFormat(",0.00");
  q.fieldByName("DATA").setDisplayFormat("dd/mm/yyyy hh:nn");
  q.fieldByName("VALOR").setEditFormat("0.000");
  // Expected texts by row: ID, NOME, VALOR shown, DATA shown, DIA shown, QTD.
  struct Row {
    const char* id;
    const char* nome;
    const char* valor;
    const char* data;
    const char* dia;
    const char* qtd;
  };
  // An ASSERT inside a lambda leaves only the lambda, so a wrong row count skips these rows but
  // the test goes on.
  auto confere = [&](const std::vector<Row>& rows, const char* when) {
    SCOPED_TRACE(when);
    ASSERT_EQ(q.recordCount(), static_cast<int>(rows.size()));
    for (int r = 0; r < q.recordCount(); ++r) {
      const Row& e = rows[static_cast<size_t>(r)];
      SCOPED_TRACE(e.id);
      // A grid's way first, then the cursor's (converted by then, or not).
      EXPECT_EQ(q.fieldByName("ID").displayTextAt(r), e.id);
      EXPECT_EQ(q.fieldByName("NOME").displayTextAt(r), e.nome);
      EXPECT_EQ(std::string(q.fieldByName("NOME").valueAt(r).asString()), e.nome);
      EXPECT_EQ(q.fieldByName("VALOR").displayTextAt(r), e.valor);
      EXPECT_EQ(q.fieldByName("DATA").displayTextAt(r), e.data);
      EXPECT_EQ(q.fieldByName("DIA").displayTextAt(r), e.dia);
      EXPECT_EQ(q.fieldByName("QTD").displayTextAt(r), e.qtd);
      EXPECT_TRUE(std::isnan(q.fieldByName("NADA").asFloatAt(r)));
      // Record numbers start at 1, while the getters ending in At count rows from 0.
      q.setRecNo(r + 1);
      EXPECT_EQ(q.fieldByName("ID").asString(), e.id);
      EXPECT_EQ(q.fieldByName("NOME").asString(), e.nome);
      // An empty expected nome stands for a null: setting "" on the field must leave a null cell.
      EXPECT_EQ(q.fieldByName("NOME").isNull(), std::string(e.nome).empty());
      EXPECT_EQ(q.fieldByName("VALOR").displayText(), e.valor);
      EXPECT_EQ(q.fieldByName("DATA").displayText(), e.data);
      EXPECT_EQ(q.fieldByName("DIA").displayText(), e.dia);
      EXPECT_EQ(q.fieldByName("QTD").displayText(), e.qtd);
      // atoi of an empty text is 0, the same answer asInteger gives for a null quantity, so one
      // line covers both cases.
      EXPECT_EQ(q.fieldByName("QTD").asInteger(), std::atoi(e.qtd));
      EXPECT_EQ(q.fieldByName("DIA").asDateTime(), q.fieldByName("DATA").asDateTime());
    }
  };
  confere({{"1", "Alcatra", "10,50", "02/01/2026 10:20", "02/01/2026 10:20:30", "5"},
           {"2", "Picanha", "55,25", "03/01/2026 00:00", "03/01/2026", "7"},
           {"3", "Lombo", "20,00", "", "", ""}},
          "as read");
  q.first();
  EXPECT_EQ(q.fieldByName("VALOR").editText(), "10,500");
  q.edit();
  q.fieldByName("NOME").setAsString("");
  q.fieldByName("VALOR").setAsFloat(1234.5);
  q.fieldByName("QTD").clear();
  EXPECT_EQ(q.fieldByName("VALOR").displayText(), "1.234,50");  // the edit buffer
  q.post();
  q.append();
  q.fieldByName("ID").setAsFloat(4);
  q.fieldByName("NOME").setAsString("Cupim");
  q.fieldByName("DATA").setAsDateTime(DateTime::fromParts(2026, 2, 3, 4, 5, 6));
  q.fieldByName("DIA").setAsDateTime(DateTime::fromParts(2026, 2, 3, 4, 5, 6));
  // The NaN check runs on every row, and a null here would read as 0 and fail it. VALOR and QTD
  // are left unset and are expected as empty texts.
  q.fieldByName("NADA").setAsFloat(std::nan(""));
  q.post();
  confere({{"1", "", "1.234,50", "02/01/2026 10:20", "02/01/2026 10:20:30", ""},
           {"2", "Picanha", "55,25", "03/01/2026 00:00", "03/01/2026", "7"},
           {"3", "Lombo", "20,00", "", "", ""},
           {"4", "Cupim", "", "03/02/2026 04:05", "03/02/2026 04:05:06", ""}},
          "changed and inserted");
  // Posting does not replace the old values while the change is still cached: NOME is null now,
  // yet its old value is Alcatra.
  q.first();
  EXPECT_EQ(q.fieldByName("NOME").oldValue().asString(), "Alcatra");
  EXPECT_EQ(q.fieldByName("QTD").oldValue().asInteger(), 5);
  EXPECT_EQ(q.fieldByName("VALOR").oldValue().asFloat(), 10.5);
  q.cancelUpdates();
  confere({{"1", "Alcatra", "10,50", "02/01/2026 10:20", "02/01/2026 10:20:30", "5"},
           {"2", "Picanha", "55,25", "03/01/2026 00:00", "03/01/2026", "7"},
           {"3", "Lombo", "20,00", "", "", ""}},
          "changes cancelled");
  // The search must work on the restored rows and move the cursor to the match.
  ASSERT_TRUE(q.locate("NOME", Value("Picanha")));
  EXPECT_EQ(q.recNo(), 2);
}

// Every type the row store keeps, read through every way in two orders (grid first, each
// cell's text before its number; cursor first, numbers before texts): a cell converted by
// one way answers the others as one not yet converted would, for rows as read, rows
// changed and inserted, edits and inserts given up by cancel, and changes cancelled.
namespace {

// Puts the type before the text, so equal texts of different types do not pass as the same cell,
// and marks null apart from an empty string. Floats get 17 significant digits, enough to tell any
// two doubles apart: 0.1 becomes 0.10000000000000001.
std::string cellText(const Value& v) {
  if (v.isNull()) return "<null>";
  std::string s = std::string(fieldTypeName(v.type())) + ":";
  if (v.type() == FieldType::Float) {
    char b[40];
    std::snprintf(b, sizeof b, "%.17g", v.asFloat());
    return s + b;
  }
  return s + v.asString();
}

std::string numberText(double d) {
  // The longest %.17g result for a finite double has 24 characters, so 40 bytes leave room.
  char b[40];
  std::snprintf(b, sizeof b, "%.17g", d);
  return b;
}

// One line per cell; the grid's ways and the cursor's must agree within the line.
std::vector<std::string> readEveryWay(Query& q, bool gridFirst) {
  // Each pass appends to one string per row, so a row's text can be compared between passes and
  // between queries. The first pass may convert cells, and the second then meets them converted.
  const int rows = q.recordCount();
  std::vector<std::string> grid(static_cast<size_t>(rows)), cursor(static_cast<size_t>(rows));
  auto byGrid = [&] {
    for (int r = 0; r < rows; ++r)
      for (Field* f : q.fields()) {
        std::string& out = grid[static_cast<size_t>(r)];
        out += f->fieldName() + "=" + f->displayTextAt(r);
        out += "|" + f->asStringAt(r);
        // Both passes must skip the number for the same types, or their lines would differ.
        if (f->dataType() != FieldType::String && f->dataType() != FieldType::Memo && f->dataType() != FieldType::Blob)
          out += "|" + numberText(f->asFloatAt(r));
        out += "|" + cellText(f->valueAt(r)) + (f->isNullAt(r) ? "|null; " : "; ");
      }
  };
  auto byCursor = [&] {
    for (int r = 0; r < rows; ++r) {
      q.setRecNo(r + 1);
      for (Field* f : q.fields()) {
        std::string& out = cursor[static_cast<size_t>(r)];
        // Number, value and null flag are read before the texts but written in the grid's layout,
        // so the calls run in another order while the lines stay comparable.
        std::string number;
        const FieldType t = f->dataType();
        if (t != FieldType::String && t != FieldType::Memo && t != FieldType::Blob) {
          number = "|" + numberText(f->asFloat());
          // The other typed getters answer as the cell's value does.
          const Value v = f->value();
          if (t == FieldType::DateTime) {
            EXPECT_EQ(f->asDateTime().days, v.isNull() ? 0 : v.asDateTime().days) << f->fieldName();
          } else {
            EXPECT_EQ(f->asInteger(), v.isNull() ? 0 : v.asInteger()) << f->fieldName();
            EXPECT_EQ(f->asBoolean(), !v.isNull() && v.asBoolean()) << f->fieldName();
          }
        }
        const std::string value = cellText(f->value());
        const bool null = f->isNull();
        out += f->fieldName() + "=" + f->displayText();
        out += "|" + f->asString() + number + "|" + value + (null ? "|null; " : "; ");
      }
    }
  };
  if (gridFirst) {
    byGrid();
    byCursor();
  } else {
    byCursor();
    byGrid();
  }
  for (int r = 0; r < rows; ++r) EXPECT_EQ(grid[static_cast<size_t>(r)], cursor[static_cast<size_t>(r)]) << "row " << r;
  return grid;
}

}  // namespace

TEST_F(DbTest, EveryTypeReadsAlikeEveryWayAndInEveryOrder) {
  // The rows gather edge cases: a memo of 3,200 characters (400 times 8), a blob with a zero byte,
  // six decimals, a small negative number, an old date, a zero quantity, and row 5 with nothing
  // but its id.
  varno::test::superExec(R"(
    UPDATE dbt.item SET obs = repeat('costela ', 400), foto = '\x00ff10'::bytea WHERE id = 1;
    UPDATE dbt.item SET valor = 1234567.891234, obs = 'curto' WHERE id = 2;
    INSERT INTO dbt.item (id, nome, valor, data, qtd) VALUES (4, 'Cupim', -0.000123, '1899-12-30', 0);
    INSERT INTO dbt.item (id) VALUES (5);
  )");
  auto open = [&](Query& q) {
    // The casts send one stored value as several types, for example qtd as integer, bigint and
    // boolean, so each form is read from the same data.
    q.sql().setText(
        "SELECT id, nome, valor, CAST(valor AS float8) AS real, qtd, CAST(qtd AS bigint) AS grande, "
        "qtd > 5 AS muito, obs, foto, data, CAST(data AS date) AS dia, CAST(data AS oracle.date) AS odia "
        "FROM dbt.item ORDER BY id");
    q.setCachedUpdates(true);
    q.open();
    q.fieldByName("VALOR").setDisplayFormat(",0.00");
    q.fieldByName("DATA").setDisplayFormat("dd/mm/yyyy hh:nn");
  };
  // Each order needs its own query, because a second reading of the same one would start on cells
  // already converted.
  Query lidaGrade(*db), lidaCursor(*db);
  open(lidaGrade);
  open(lidaCursor);
  const std::vector<std::string> comoLidas = readEveryWay(lidaGrade, true);
  ASSERT_EQ(comoLidas.size(), 5u);
  EXPECT_EQ(readEveryWay(lidaCursor, false), comoLidas);
  // A blob displays as (BLOB) while asString gives its raw bytes. In the next two checks, display
  // rounds to two decimals where asString keeps six, and a null number has empty texts and reads
  // as 0.
  EXPECT_NE(comoLidas[0].find("FOTO=(BLOB)|" + std::string("\0\xff\x10", 3) + "|Blob:"), std::string::npos);
  EXPECT_NE(comoLidas[1].find("VALOR=1.234.567,89|1234567.891234|"), std::string::npos) << comoLidas[1];
  EXPECT_NE(comoLidas[4].find("VALOR=||0|<null>|null; "), std::string::npos) << comoLidas[4];

  {
    SCOPED_TRACE("edit and insert given up");
    Query q(*db);
    open(q);
    // Record 2 is edited before the test has read its cells, so cancel must give back a row not
    // yet gone over by the getters.
    q.setRecNo(2);
    q.edit();
    q.fieldByName("VALOR").setAsFloat(1);
    q.fieldByName("OBS").setAsString("outro");
    q.fieldByName("DATA").clear();
    q.cancel();
    q.append();
    q.fieldByName("ID").setAsFloat(9);
    q.fieldByName("NOME").setAsString("Fraldinha");
    q.cancel();
    EXPECT_EQ(readEveryWay(q, false), comoLidas);
  }

  // Both queries get the same changes before any reading. The rows left are items 1, 2, 4, 5 and
  // 6, because record 3 is removed and 6 is appended.
  auto change = [&](Query& q) {
    q.setRecNo(1);
    q.edit();
    q.fieldByName("NOME").setAsString("");
    q.fieldByName("VALOR").setAsFloat(0.1);
    q.fieldByName("REAL").setAsFloat(-2.5);
    q.fieldByName("QTD").clear();
    q.fieldByName("MUITO").setAsBoolean(true);
    q.fieldByName("OBS").setAsString("mudou");
    q.fieldByName("ODIA").setAsDateTime(DateTime::fromParts(2026, 2, 3, 4, 5, 6));
    q.post();
    q.setRecNo(3);
    q.remove();
    q.append();
    q.fieldByName("ID").setAsFloat(6);
    q.fieldByName("NOME").setAsString("Maminha");
    // The shift is done in 64 bits: 1 << 40 is 1099511627776, which a 32-bit integer cannot hold.
    q.fieldByName("GRANDE").setAsInteger(int64_t{1} << 40);
    q.fieldByName("DATA").setAsDateTime(DateTime::fromParts(2026, 12, 31, 23, 59, 0));
    q.post();
  };
  Query mudaGrade(*db), mudaCursor(*db);
  open(mudaGrade);
  open(mudaCursor);
  change(mudaGrade);
  change(mudaCursor);
  const std::vector<std::string> mudadas = readEveryWay(mudaGrade, true);
  EXPECT_EQ(readEveryWay(mudaCursor, false), mudadas);
  ASSERT_EQ(mudadas.size(), 5u);  // one removed, one added
  EXPECT_NE(mudadas[0].find("NOME=||<null>|null; VALOR=0,10|0.1|0.10000000000000001|Float:0.10000000000000001; "),
            std::string::npos)
      << mudadas[0];
  EXPECT_NE(mudadas[0].find("ODIA=03/02/2026 04:05:06"), std::string::npos) << mudadas[0];
  EXPECT_EQ(mudadas[1], comoLidas[1]);
  // Item 4 moves up one place after the removal, from index 3 to index 2, with its cells
  // unchanged.
  EXPECT_EQ(mudadas[2], comoLidas[3]);
  EXPECT_NE(mudadas[4].find("GRANDE=1099511627776|1099511627776|1099511627776|"), std::string::npos) << mudadas[4];
  mudaCursor.setRecNo(1);
  std::string costela;
  for (int i = 0; i < 400; ++i) costela += "costela ";
  EXPECT_EQ(mudaCursor.fieldByName("OBS").oldValue().asString(), costela);
  EXPECT_EQ(mudaCursor.fieldByName("QTD").oldValue().asInteger(), 5);
  // The old value is false because item 1 had a quantity of 5, which is not above 5.
  EXPECT_EQ(mudaCursor.fieldByName("MUITO").oldValue(), Value(false));
  mudaCursor.cancelUpdates();
  // This query was first read by cursor and is now read grid first. The removed row must be back
  // and the appended one gone.
  EXPECT_EQ(readEveryWay(mudaCursor, true), comoLidas);
}

TEST_F(DbTest, TypedParametersRoundTrip) {
  DateTime when = DateTime::fromParts(2026, 12, 17, 8, 0, 1);
  exec(*db, "INSERT INTO dbt.item (id, nome, valor, data, qtd) VALUES (:ID, :NOME, :VALOR, :DATA, :QTD)",
       {{"ID", Value(60.0)}, {"NOME", Value("Costela d'água")}, {"VALOR", Value(0.1)}, {"DATA", Value(when)},
        {"QTD", Value(3)}});
  Query q(*db);
  // 0.1 has no exact double, so the row is found only if the insert and this query send it to the
  // server as the same number. The date must likewise keep its seconds.
  q.sql().setText("SELECT * FROM dbt.item WHERE data = :DATA AND valor = :VALOR");
  q.paramByName("DATA").setAsDateTime(when);
  q.paramByName("VALOR").setAsFloat(0.1);
  q.open();
  ASSERT_EQ(q.recordCount(), 1);
  EXPECT_EQ(q.fieldByName("NOME").asString(), "Costela d'água");
  EXPECT_EQ(q.fieldByName("QTD").asInteger(), 3);
}

TEST_F(DbTest, OnlyOneStatementIsSent) {
  EXPECT_THROW(exec(*db, "DELETE FROM dbt.item WHERE id = 1; DELETE FROM dbt.item"), DbError);
  // All three items remain, so the first DELETE did not run before the second was noticed.
  EXPECT_EQ(count(), 3);
  Query q(*db);
  q.sql().setText("UPDATE dbt.item SET qtd = 1");
  EXPECT_THROW(q.open(), DbError);  // opening needs rows
  // The failed open leaves the query usable, and an UPDATE without WHERE touches all three items.
  q.execSql();
  EXPECT_EQ(q.rowsAffected(), 3);
}

TEST_F(DbTest, BookmarkSurvivesAReopenWhileTheRowExists) {
  Query q(*db);
  q.sql().setText("SELECT id, nome FROM dbt.item ORDER BY id");
  q.open();
  q.locate("ID", Value(2.0));
  Bookmark b = q.bookmark();
  EXPECT_EQ(b.keyFields, (std::vector<std::string>{"ID"}));  // the table's primary key
  // Row 0 sorts first and pushes item 2 from record 2 to record 3, so the bookmark has to find it
  // by key and not by position.
  exec(*other, "INSERT INTO dbt.item (id, nome) VALUES (0, 'primeiro')");
  q.close();
  q.open();
  // Going to a bookmark whose row is gone throws, so validity is asserted first.
  ASSERT_TRUE(q.bookmarkValid(b));
  q.gotoBookmark(b);
  EXPECT_EQ(q.fieldByName("NOME").asString(), "Picanha");
  EXPECT_EQ(q.recNo(), 3);

  exec(*other, "DELETE FROM dbt.item WHERE id = 2");
  q.refresh();  // the current row is gone: back to the first
  EXPECT_FALSE(q.bookmarkValid(b));
  EXPECT_THROW(q.gotoBookmark(b), DbError);
}

TEST_F(DbTest, RefreshStaysOnTheCurrentRow) {
  Query q(*db);
  q.sql().setText("SELECT id, nome FROM dbt.item ORDER BY nome");
  q.open();
  q.locate("ID", Value(3.0));
  // The order by name was Alcatra, Lombo, Picanha. The new name moves item 3 from record 2 to
  // record 1, and the refresh must follow the key there.
  exec(*other, "UPDATE dbt.item SET nome = 'Acém' WHERE id = 3");
  q.refresh();
  EXPECT_EQ(q.fieldByName("ID").asInteger(), 3);
  EXPECT_EQ(q.fieldByName("NOME").asString(), "Acém");
  EXPECT_EQ(q.recNo(), 1);
}

TEST_F(DbTest, ClientSideFilterOverServerRows) {
  Query q(*db);
  q.sql().setText("SELECT id, valor FROM dbt.item ORDER BY id");
  // The limit is inclusive, so 20 and 55.25 pass and 10.5 does not. The count covers passing rows
  // only, and the open lands on the first of them, item 2.
  q.setFilter([](Dataset& d) { return d.fieldByName("VALOR").asFloat() >= 20; });
  q.setFiltered(true);
  q.open();
  EXPECT_EQ(q.recordCount(), 2);
  EXPECT_EQ(q.fieldByName("ID").asInteger(), 2);
  // Switching the filter off shows the hidden row again without a new open.
  q.setFiltered(false);
  EXPECT_EQ(q.recordCount(), 3);
}

TEST_F(DbTest, OpenEventsRunAroundTheStatement) {
  Query q(*db);
  std::vector<std::string> log;
  q.sql().setText("SELECT id FROM dbt.item WHERE grupo = :GRUPO");
  q.beforeOpen = [&](Dataset& d) {
    log.push_back("BeforeOpen");
    // The cast holds because the handler is attached to a Query. The value counts only if the
    // statement is sent after this handler returns; group 2 then gives one row.
    static_cast<Query&>(d).paramByName("GRUPO").setAsFloat(2);  // bound by the handler
  };
  q.afterOpen = [&](Dataset& d) { log.push_back("AfterOpen:" + std::to_string(d.recordCount())); };
  q.afterScroll = [&](Dataset&) { log.push_back("AfterScroll"); };
  q.open();
  EXPECT_EQ(log, (std::vector<std::string>{"BeforeOpen", "AfterOpen:1", "AfterScroll"}));
}
