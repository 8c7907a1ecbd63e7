/*
 * Exercises an in-memory dataset through its public calls, covering event order, edit states,
 * cached updates, navigation, filters, bookmarks, listeners and display formats. Each test gets an
 * open table of three committed rows with the cursor on the first. Data takes one path: edit or
 * append opens a record, field setters change it, and post stores it. With cached updates on,
 * commitUpdates or cancelUpdates then settles the posted changes. Fields are views on the current
 * record, so a check depends on where the preceding calls left the cursor.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/db/MemTable.h"

using namespace varno::db;

namespace {

// A table with CODIGO (float), NOME (string), DATA (date-time) and three rows.
class MemTableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    t.setName("T");
    // Declared in lower case but looked up as CODIGO below, so the whole fixture relies on field
    // names matching without regard to case.
    t.addField("codigo", FieldType::Float);
    t.addField("NOME", FieldType::String, 40);
    t.addField("DATA", FieldType::DateTime);
    t.open();
    // Gives CODIGO 1 to 3 with NOME n1 to n3; DATA is not set and stays null.
    for (int i = 1; i <= 3; ++i) {
      t.append();
      t.fieldByName("CODIGO").setAsFloat(i);
      t.fieldByName("NOME").setAsString("n" + std::to_string(i));
      t.post();
    }
    // Makes the three rows the baseline, so later checks of oldValue and updatesPending see only
    // what the test itself changed.
    t.commitUpdates();
    t.first();
  }
  // Reads by row index, so the cursor stays put. Under a filter recordCount covers just the
  // visible rows, which is how the filter test gets 1 and 3.
  std::vector<std::string> codes() {
    std::vector<std::string> out;
    for (int r = 0; r < t.recordCount(); ++r) out.push_back(t.fieldByName("CODIGO").asStringAt(r));
    return out;
  }
  MemTable t;
};

// Writes every notification into one list, so a test can compare the order across different
// callbacks. A null field in recordChanged stands for the whole record.
struct Recorder : DatasetListener {
  std::vector<std::string> log;
  void dataChanged(Dataset&) override { log.push_back("data"); }
  void recordChanged(Dataset&, const Field* f) override { log.push_back(f ? "field:" + f->fieldName() : "record"); }
  void stateChanged(Dataset&) override { log.push_back("state"); }
  void scrolled(Dataset&) override { log.push_back("scroll"); }
  void updateRecord(Dataset&) override { log.push_back("update"); }
};

}  // namespace

TEST_F(MemTableTest, EventChainInTheOriginalOrder) {
  std::vector<std::string> log;
  // The name is captured by value because the parameter is gone once the lambda returns; the log
  // is captured by reference so that all handlers append to the same list.
  auto on = [&](const char* n) { return [&log, n](Dataset&) { log.push_back(n); }; };
  t.beforeOpen = on("BeforeOpen");
  t.afterOpen = on("AfterOpen");
  t.beforeClose = on("BeforeClose");
  t.afterClose = on("AfterClose");
  t.beforeInsert = on("BeforeInsert");
  t.onNewRecord = [&](Dataset& d) {
    log.push_back("OnNewRecord");
    d.fieldByName("NOME").setAsString("novo");
  };
  t.afterInsert = on("AfterInsert");
  t.beforeEdit = on("BeforeEdit");
  t.afterEdit = on("AfterEdit");
  t.beforePost = on("BeforePost");
  t.afterPost = on("AfterPost");
  t.beforeCancel = on("BeforeCancel");
  t.afterCancel = on("AfterCancel");
  t.beforeDelete = on("BeforeDelete");
  t.afterDelete = on("AfterDelete");
  t.beforeScroll = on("BeforeScroll");
  t.afterScroll = on("AfterScroll");

  // The steps share one table and must run in this order, each starting where the last one
  // stopped: next goes to row 2, append and post add row 4, the changed edit moves back to row 3,
  // the unchanged one goes to row 1, and delete removes that row.
  struct Step {
    const char* what;
    std::function<void()> run;
    std::vector<std::string> expected;
  } steps[] = {
      {"next", [&] { t.next(); }, {"BeforeScroll", "AfterScroll"}},
      {"append", [&] { t.append(); }, {"BeforeInsert", "BeforeScroll", "OnNewRecord", "AfterInsert", "AfterScroll"}},
      {"post", [&] { t.post(); }, {"BeforePost", "AfterPost"}},
      {"edit", [&] { t.edit(); }, {"BeforeEdit", "AfterEdit"}},
      {"cancel", [&] { t.cancel(); }, {"BeforeCancel", "AfterCancel"}},
      {"edit, change, move", [&] {
         // Moving off a changed record posts it first, so the post events come before the scroll
         // events.
         t.edit();
         t.fieldByName("NOME").setAsString("x");
         t.prior();
       },
       {"BeforeEdit", "AfterEdit", "BeforePost", "AfterPost", "BeforeScroll", "AfterScroll"}},
      {"edit unchanged, move", [&] {
         // Nothing was written since edit, so the move cancels the edit instead of posting it.
         t.edit();
         t.first();
       },
       {"BeforeEdit", "AfterEdit", "BeforeCancel", "AfterCancel", "BeforeScroll", "AfterScroll"}},
      {"delete", [&] { t.remove(); }, {"BeforeDelete", "BeforeScroll", "AfterDelete", "AfterScroll"}},
      {"close", [&] { t.close(); }, {"BeforeClose", "AfterClose"}},
      {"open", [&] { t.open(); }, {"BeforeOpen", "AfterOpen"}},
  };
  for (auto& s : steps) {
    log.clear();
    s.run();
    EXPECT_EQ(log, s.expected) << s.what;
  }
}

TEST_F(MemTableTest, NewRecordValuesDoNotCountAsModified) {
  // A value set in this handler acts as a default: it is readable at once but leaves modified
  // false until the first write after append.
  t.onNewRecord = [](Dataset& d) { d.fieldByName("NOME").setAsString("padrão"); };
  t.append();
  EXPECT_EQ(t.state(), DatasetState::Insert);
  EXPECT_EQ(t.fieldByName("NOME").asString(), "padrão");
  EXPECT_FALSE(t.modified());
  t.fieldByName("CODIGO").setAsFloat(9);
  EXPECT_TRUE(t.modified());
}

TEST_F(MemTableTest, OldValuesStayAsReadUntilCommitUpdates) {
  t.setCachedUpdates(true);
  t.edit();
  t.fieldByName("NOME").setAsString("mudou");
  t.post();
  EXPECT_EQ(t.fieldByName("NOME").asString(), "mudou");
  EXPECT_EQ(t.fieldByName("NOME").oldValue().asString(), "n1");
  EXPECT_TRUE(t.updatesPending());
  EXPECT_EQ(t.updateStatus(), UpdateStatus::Modified);
  t.edit();
  t.fieldByName("NOME").setAsString("de novo");
  t.post();
  // A second post does not shift the baseline: NOME went n1, mudou, de novo, and the old value is
  // still n1. Only commitUpdates moves it to de novo.
  EXPECT_EQ(t.fieldByName("NOME").oldValue().asString(), "n1");
  t.commitUpdates();
  EXPECT_FALSE(t.updatesPending());
  EXPECT_EQ(t.fieldByName("NOME").oldValue().asString(), "de novo");
}

TEST_F(MemTableTest, CancelUpdatesRestoresDeletedRowsInPlaceAndDropsInserts) {
  t.setCachedUpdates(true);
  t.next();        // row 2
  t.remove();      // rows 1, 3
  t.first();
  t.edit();
  t.fieldByName("NOME").setAsString("mudou");
  t.post();
  t.append();
  t.fieldByName("CODIGO").setAsFloat(4);
  t.post();
  EXPECT_EQ(codes(), (std::vector<std::string>{"1", "3", "4"}));
  // Undoes three kinds of change at once: row 4 goes, row 2 returns between 1 and 3, and the NOME
  // of row 1 reads n1 again.
  t.cancelUpdates();
  EXPECT_EQ(codes(), (std::vector<std::string>{"1", "2", "3"}));
  ASSERT_TRUE(t.locate("CODIGO", 1.0));
  EXPECT_EQ(t.fieldByName("NOME").asString(), "n1");
  EXPECT_FALSE(t.updatesPending());
}

TEST_F(MemTableTest, WritingOutsideEditIsRefused) {
  // The table is only browsing here, so the write is refused for its state; after edit the same
  // write is refused because the field is read-only.
  EXPECT_THROW(t.fieldByName("NOME").setAsString("x"), DbError);
  t.fieldByName("NOME").setReadOnly(true);
  t.edit();
  EXPECT_THROW(t.fieldByName("NOME").setAsString("x"), DbError);
  EXPECT_THROW(t.fieldByName("NADA"), DbError);
  EXPECT_EQ(&t.fieldByName("nome"), t.findField("NOME"));
}

TEST_F(MemTableTest, NullsReadAsZeroOrEmpty) {
  t.append();
  t.post();
  Field& c = t.fieldByName("CODIGO");
  EXPECT_TRUE(c.isNull());
  EXPECT_EQ(c.asFloat(), 0);
  EXPECT_EQ(c.asString(), "");
  EXPECT_EQ(t.fieldByName("DATA").asDateTime().days, 0);
  t.edit();
  // Text is parsed with a dot for thousands and a comma for decimals. Empty text gives null rather
  // than zero, and text that is no number throws.
  c.setAsString("1.234,5");
  EXPECT_EQ(c.asFloat(), 1234.5);
  c.setAsString("");
  EXPECT_TRUE(c.isNull());
  EXPECT_THROW(c.setAsString("doze"), DbError);
}

TEST_F(MemTableTest, LocateFilterAndBookmarks) {
  EXPECT_TRUE(t.locate("NOME", Value("N2"), {.caseInsensitive = true}));
  EXPECT_EQ(t.recNo(), 2);
  EXPECT_FALSE(t.locate("NOME", Value("n9")));
  EXPECT_EQ(t.recNo(), 2);  // a failed locate does not move
  // Field names are split at the semicolon and paired with the values by position; both must
  // match.
  EXPECT_TRUE(t.locate("CODIGO;NOME", {Value(3), Value("n3")}));
  Bookmark b = t.bookmark();
  t.first();
  t.gotoBookmark(b);
  EXPECT_EQ(t.fieldByName("CODIGO").asInteger(), 3);

  // Setting the filter alone hides nothing; setFiltered turns it on and off.
  t.setFilter([](Dataset& d) { return d.fieldByName("CODIGO").asFloat() != 2; });
  t.setFiltered(true);
  EXPECT_EQ(codes(), (std::vector<std::string>{"1", "3"}));
  // The cursor was on CODIGO 3, which would now be record 2, so 1 shows that filtering moved it to
  // the first visible row.
  EXPECT_EQ(t.recNo(), 1);
  EXPECT_FALSE(t.locate("CODIGO", 2.0));
  t.setFiltered(false);
  EXPECT_EQ(t.recordCount(), 3);

  t.locate("CODIGO", 2.0);
  Bookmark two = t.bookmark();
  t.remove();
  EXPECT_FALSE(t.bookmarkValid(two));
  EXPECT_THROW(t.gotoBookmark(two), DbError);
}

TEST_F(MemTableTest, NavigationFlags) {
  EXPECT_TRUE(t.bof());
  EXPECT_FALSE(t.eof());
  int seen = 0;
  // next on the last row raises eof without leaving the row, which is why recNo is still 3 after
  // the loop.
  for (t.first(); !t.eof(); t.next()) ++seen;
  EXPECT_EQ(seen, 3);
  EXPECT_EQ(t.recNo(), 3);
  t.last();
  t.prior();
  EXPECT_EQ(t.recNo(), 2);
  t.setRecNo(1);
  t.prior();
  EXPECT_TRUE(t.bof());
  t.emptyTable();
  EXPECT_TRUE(t.isEmpty());
  EXPECT_EQ(t.recNo(), 0);
  // Edit on an empty dataset inserts, as the original did.
  t.edit();
  EXPECT_EQ(t.state(), DatasetState::Insert);
}

TEST_F(MemTableTest, ListenersAndDisabledControls) {
  Recorder r;
  t.addListener(&r);
  t.next();
  t.edit();
  t.fieldByName("NOME").setAsString("x");
  t.post();
  // next gives the scroll, edit the first state, the setter the field entry, and post the last
  // three: update comes before the state changes back.
  EXPECT_EQ(r.log, (std::vector<std::string>{"scroll", "state", "field:NOME", "update", "state", "record"}));
  r.log.clear();
  t.disableControls();
  t.first();
  t.edit();
  t.fieldByName("NOME").setAsString("y");
  t.post();
  t.last();
  EXPECT_TRUE(r.log.empty());
  t.enableControls();
  // However many changes happened while controls were disabled, listeners get a single data
  // notification on enabling.
  EXPECT_EQ(r.log, (std::vector<std::string>{"data"}));
  // The recorder is a local that dies before the fixture's table, so it must be unregistered here.
  t.removeListener(&r);
}

TEST_F(MemTableTest, FieldsKeepIdentityAndAttributesAcrossReopen) {
  Field* f = &t.fieldByName("CODIGO");
  f->setDisplayLabel("Código");
  f->setDisplayFormat(",0.00");
  t.edit();
  f->setAsFloat(1234.5);
  t.post();
  EXPECT_EQ(f->displayText(), "1.234,50");
  EXPECT_EQ(f->alignment(), Alignment::Right);
  EXPECT_EQ(t.fieldByName("NOME").alignment(), Alignment::Left);
  t.close();
  t.open();
  // Callers may hold a Field pointer across close and open: the object and its display attributes
  // survive.
  EXPECT_EQ(&t.fieldByName("CODIGO"), f);
  EXPECT_EQ(f->displayLabel(), "Código");
}

TEST_F(MemTableTest, GridReadsRowsWithoutMoving) {
  t.setRecNo(2);
  // Row arguments count from 0 while recNo counts from 1, so index 0 is record 1 and the current
  // record 2 is index 1.
  EXPECT_EQ(t.fieldByName("NOME").asStringAt(0), "n1");
  EXPECT_EQ(t.fieldByName("CODIGO").asFloatAt(2), 3);
  EXPECT_EQ(t.textAt(2, t.fieldByName("NOME")), "n3");
  EXPECT_EQ(t.recNo(), 2);
  t.edit();
  t.fieldByName("NOME").setAsString("editando");
  EXPECT_EQ(t.fieldByName("NOME").asStringAt(1), "editando");  // the edit buffer shows
}

TEST_F(MemTableTest, RequiredFieldsAndDateFormats) {
  t.fieldByName("NOME").setRequired(true);
  t.append();
  t.fieldByName("CODIGO").setAsFloat(4);
  // The refused post leaves the record open with CODIGO 4 in it, so filling in NOME is enough for
  // the next post to succeed.
  EXPECT_THROW(t.post(), DbError);
  EXPECT_EQ(t.state(), DatasetState::Insert);  // nothing lost
  t.fieldByName("NOME").setAsString("quatro");
  // Read as day, month, year: 5 March 2026. The display format set later changes the text shown,
  // not the stored value.
  t.fieldByName("DATA").setAsString("05/03/2026");
  t.post();
  Field& d = t.fieldByName("DATA");
  EXPECT_EQ(d.displayText(), "05/03/2026");
  d.setDisplayFormat("dd/mm/yy");
  EXPECT_EQ(d.displayText(), "05/03/26");
  EXPECT_EQ(d.asDateTime(), DateTime::fromDate(2026, 3, 5));
}
