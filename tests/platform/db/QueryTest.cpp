#include <gtest/gtest.h>

#include <cmath>

#include "DbFixture.h"
#include "platform/db/Query.h"

using namespace varno::db;
using dbtest::DbTest;

TEST_F(DbTest, EmptyStringBindsNull) {
  exec(*db, "INSERT INTO dbt.item (id, nome, valor) VALUES (:ID, :NOME, :VALOR)",
       {{"ID", Value(50)}, {"NOME", Value("")}, {"VALOR", Value("")}});
  EXPECT_EQ(count("id = 50 AND nome IS NULL AND valor IS NULL"), 1);
  Query q(*db);
  q.sql().setText("SELECT COUNT(*) N FROM dbt.item WHERE nome = :NOME");
  q.paramByName("NOME").setAsString("");
  q.open();
  EXPECT_EQ(q.fieldByName("N").asInteger(), 0);  // = NULL matches nothing, as on the original
}

TEST_F(DbTest, ParameterUsedTwiceHasOneValue) {
  Query q(*db);
  q.sql().add("SELECT COUNT(*) N FROM dbt.item");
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
  q.sql().setText("SELECT id FROM dbt.item WHERE grupo = :GRUPO AND valor > :MINIMO ORDER BY id");
  q.paramByName("GRUPO").setAsFloat(1);
  q.paramByName("MINIMO").setAsFloat(20);
  q.open();
  EXPECT_EQ(q.recordCount(), 1);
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
  exec(*db, "UPDATE dbt.item SET obs = 'linha 1', foto = :FOTO WHERE id = 1",
       {{"FOTO", Value::blob(std::string("\x00\x01\xff\x00z", 5))}});
  Query q(*db);
  q.sql().setText(
      "SELECT id, nome, valor, data, obs, foto, qtd, nome || '!' AS exclamado, 12345678.1234 AS preciso "
      "FROM dbt.item WHERE id = :1");
  q.paramByName("1").setAsInteger(1);
  q.open();
  struct Case {
    const char* name;
    FieldType type;
  } cases[] = {{"ID", FieldType::Float},      {"NOME", FieldType::String},    {"VALOR", FieldType::Float},
               {"DATA", FieldType::DateTime}, {"OBS", FieldType::Memo},        {"FOTO", FieldType::Blob},
               {"QTD", FieldType::Integer},   {"EXCLAMADO", FieldType::String}, {"PRECISO", FieldType::Float}};
  ASSERT_EQ(q.fieldCount(), 9);
  for (const auto& c : cases) EXPECT_EQ(q.fieldByName(c.name).dataType(), c.type) << c.name;
  EXPECT_EQ(q.field(0).fieldName(), "ID");
  EXPECT_EQ(q.fieldByName("nome").size(), 40);
  EXPECT_EQ(q.fieldByName("ID").asString(), "1");
  EXPECT_EQ(q.fieldByName("VALOR").asFloat(), 10.5);
  EXPECT_EQ(q.fieldByName("VALOR").displayText(), "10,5");
  EXPECT_EQ(q.fieldByName("DATA").asDateTime(), DateTime::fromParts(2026, 1, 2, 10, 20, 30));
  EXPECT_EQ(q.fieldByName("OBS").asString(), "linha 1");
  EXPECT_EQ(q.fieldByName("FOTO").asString(), std::string("\x00\x01\xff\x00z", 5));
  EXPECT_EQ(q.fieldByName("QTD").asInteger(), 5);
  EXPECT_EQ(q.fieldByName("PRECISO").asFloat(), 12345678.1234);
}

TEST_F(DbTest, NullFieldsReadAsZeroOrEmpty) {
  Query q(*db);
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
  q.sql().setText(
      "SELECT id, nome, valor, data, obs, qtd, CAST('NaN' AS numeric) AS nada, "
      "CAST(data AS oracle.date) AS dia FROM dbt.item ORDER BY id");
  q.setCachedUpdates(true);
  q.open();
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
      q.setRecNo(r + 1);
      EXPECT_EQ(q.fieldByName("ID").asString(), e.id);
      EXPECT_EQ(q.fieldByName("NOME").asString(), e.nome);
      EXPECT_EQ(q.fieldByName("NOME").isNull(), std::string(e.nome).empty());
      EXPECT_EQ(q.fieldByName("VALOR").displayText(), e.valor);
      EXPECT_EQ(q.fieldByName("DATA").displayText(), e.data);
      EXPECT_EQ(q.fieldByName("DIA").displayText(), e.dia);
      EXPECT_EQ(q.fieldByName("QTD").displayText(), e.qtd);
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
  q.fieldByName("NADA").setAsFloat(std::nan(""));
  q.post();
  confere({{"1", "", "1.234,50", "02/01/2026 10:20", "02/01/2026 10:20:30", ""},
           {"2", "Picanha", "55,25", "03/01/2026 00:00", "03/01/2026", "7"},
           {"3", "Lombo", "20,00", "", "", ""},
           {"4", "Cupim", "", "03/02/2026 04:05", "03/02/2026 04:05:06", ""}},
          "changed and inserted");
  q.first();
  EXPECT_EQ(q.fieldByName("NOME").oldValue().asString(), "Alcatra");
  EXPECT_EQ(q.fieldByName("QTD").oldValue().asInteger(), 5);
  EXPECT_EQ(q.fieldByName("VALOR").oldValue().asFloat(), 10.5);
  q.cancelUpdates();
  confere({{"1", "Alcatra", "10,50", "02/01/2026 10:20", "02/01/2026 10:20:30", "5"},
           {"2", "Picanha", "55,25", "03/01/2026 00:00", "03/01/2026", "7"},
           {"3", "Lombo", "20,00", "", "", ""}},
          "changes cancelled");
  ASSERT_TRUE(q.locate("NOME", Value("Picanha")));
  EXPECT_EQ(q.recNo(), 2);
}

TEST_F(DbTest, TypedParametersRoundTrip) {
  DateTime when = DateTime::fromParts(2026, 12, 17, 8, 0, 1);
  exec(*db, "INSERT INTO dbt.item (id, nome, valor, data, qtd) VALUES (:ID, :NOME, :VALOR, :DATA, :QTD)",
       {{"ID", Value(60.0)}, {"NOME", Value("Costela d'água")}, {"VALOR", Value(0.1)}, {"DATA", Value(when)},
        {"QTD", Value(3)}});
  Query q(*db);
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
  EXPECT_EQ(count(), 3);
  Query q(*db);
  q.sql().setText("UPDATE dbt.item SET qtd = 1");
  EXPECT_THROW(q.open(), DbError);  // opening needs rows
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
  exec(*other, "INSERT INTO dbt.item (id, nome) VALUES (0, 'primeiro')");
  q.close();
  q.open();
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
  exec(*other, "UPDATE dbt.item SET nome = 'Acém' WHERE id = 3");
  q.refresh();
  EXPECT_EQ(q.fieldByName("ID").asInteger(), 3);
  EXPECT_EQ(q.fieldByName("NOME").asString(), "Acém");
  EXPECT_EQ(q.recNo(), 1);
}

TEST_F(DbTest, ClientSideFilterOverServerRows) {
  Query q(*db);
  q.sql().setText("SELECT id, valor FROM dbt.item ORDER BY id");
  q.setFilter([](Dataset& d) { return d.fieldByName("VALOR").asFloat() >= 20; });
  q.setFiltered(true);
  q.open();
  EXPECT_EQ(q.recordCount(), 2);
  EXPECT_EQ(q.fieldByName("ID").asInteger(), 2);
  q.setFiltered(false);
  EXPECT_EQ(q.recordCount(), 3);
}

TEST_F(DbTest, OpenEventsRunAroundTheStatement) {
  Query q(*db);
  std::vector<std::string> log;
  q.sql().setText("SELECT id FROM dbt.item WHERE grupo = :GRUPO");
  q.beforeOpen = [&](Dataset& d) {
    log.push_back("BeforeOpen");
    static_cast<Query&>(d).paramByName("GRUPO").setAsFloat(2);  // bound by the handler
  };
  q.afterOpen = [&](Dataset& d) { log.push_back("AfterOpen:" + std::to_string(d.recordCount())); };
  q.afterScroll = [&](Dataset&) { log.push_back("AfterScroll"); };
  q.open();
  EXPECT_EQ(log, (std::vector<std::string>{"BeforeOpen", "AfterOpen:1", "AfterScroll"}));
}
