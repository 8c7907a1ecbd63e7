// Changed-record test, the enabling walkers over every control kind, and the
// grid export to a spreadsheet (read back from the file).
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <QDateEdit>
#include <QFile>
#include <QFrame>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QToolButton>
#include <QVBoxLayout>
#include <functional>
#include <map>

#include "forms/RotinasForm.h"
#include "platform/db/MemTable.h"
#include "platform/report/XlsxWriter.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DbControls.h"
#include "platform/ui/Form.h"
#include "platform/ui/testing/ScriptedPrompts.h"

using namespace varno;
using namespace varno::forms;
using varno::uitest::ScriptedPrompts;

namespace {

// ---------------------------------------------------------------- DadosAlterados

class Alterados : public ::testing::Test {
 protected:
  void SetUp() override { fill(t); }
  // Static, and given the table, so that the state test can fill a new table for each case as well
  // as the member one.
  static void fill(db::MemTable& t) {
    t.addField("ID", db::FieldType::Float);
    t.addField("NOME", db::FieldType::String, 20);
    t.addField("OBS", db::FieldType::Memo);
    // With cached updates a post stays pending in the table until commitUpdates, which lets the
    // cases below tell a posted change from a saved one.
    t.setCachedUpdates(true);
    t.open();
    t.append();
    t.fieldByName("ID").setAsFloat(1);
    t.fieldByName("NOME").setAsString("Ana");
    t.fieldByName("OBS").setAsString("texto");
    t.post();
    // Without this commit the appended row would itself still be a pending change, and the cases
    // that expect no change would not start from an unchanged record.
    t.commitUpdates();  // the row as read
  }
  db::MemTable t;
};

// Each case brings a table to one state and compares the answer of DadosAlterados. While editing,
// it is the values that count and not the state, so typing the same text again is no change. After
// a post, a pending memo still counts but a pending plain field does not.
TEST_F(Alterados, TableOfStates) {
  struct Case {
    const char* what;
    std::function<void(db::MemTable&)> act;
    bool expected;
  } cases[] = {
      {"browse, nothing done", [](db::MemTable&) {}, false},
      {"edit, nothing typed", [](db::MemTable& t) { t.edit(); }, false},
      {"edit, same value written again",
       [](db::MemTable& t) {
         t.edit();
         t.fieldByName("NOME").setAsString("Ana");
       },
       false},
      {"edit, a field changed",
       [](db::MemTable& t) {
         t.edit();
         t.fieldByName("NOME").setAsString("Bia");
       },
       true},
      {"edit, number written as the same value",
       [](db::MemTable& t) {
         t.edit();
         // The text uses a decimal comma and is read as the number 1, equal to the stored value,
         // so a different spelling of the same number is no change.
         t.fieldByName("ID").setAsString("1,0");
       },
       false},
      {"edit, memo changed",
       [](db::MemTable& t) {
         t.edit();
         t.fieldByName("OBS").setAsString("outro");
       },
       true},
      {"browse after a cached post of a memo",
       [](db::MemTable& t) {
         t.edit();
         t.fieldByName("OBS").setAsString("outro");
         // The post returns the table to browse, but the new memo is still uncommitted, and that
         // is what must be reported.
         t.post();
       },
       true},
      {"browse after a cached post of a plain field (only memos count)",
       [](db::MemTable& t) {
         t.edit();
         t.fieldByName("NOME").setAsString("Bia");
         t.post();
       },
       false},
      {"insert, nothing filled", [](db::MemTable& t) { t.append(); }, false},
      {"insert, new-record handler filled a field",
       [](db::MemTable& t) {
         // The handler runs during append and sets ID to 2. An inserted record with a filled field
         // counts as changed even though nobody typed anything, unlike the blank insert above.
         t.onNewRecord = [](db::Dataset& d) { d.fieldByName("ID").setAsFloat(2); };
         t.append();
       },
       true},
  };
  for (const auto& c : cases) {
    // The actions leave the table in edit or insert, and one installs an onNewRecord handler, so
    // sharing a table would let one case affect the next.
    db::MemTable fresh;
    fill(fresh);
    c.act(fresh);
    EXPECT_EQ(DadosAlterados(&fresh), c.expected) << c.what;
  }
}

TEST_F(Alterados, NoQueryNoOpenNoRecordIsNoChange) {
  EXPECT_FALSE(DadosAlterados(nullptr));
  db::MemTable empty;
  empty.addField("X", db::FieldType::String, 5);
  EXPECT_FALSE(DadosAlterados(&empty));  // closed
  // Open but without rows: there is no current record whose values could be compared, and the
  // answer must be false without an error.
  empty.open();
  EXPECT_FALSE(DadosAlterados(&empty));  // no current record
}

// ---------------------------------------------------------------- walkers

// A form with one control of every kind the walkers know.
class Walkers : public ::testing::Test {
 protected:
  void SetUp() override {
    t.addField("NOME", db::FieldType::String, 20);
    t.addField("OBS", db::FieldType::Memo);
    t.addField("ATIVO", db::FieldType::String, 1);
    t.addField("TIPO", db::FieldType::String, 1);
    t.addField("UF", db::FieldType::String, 2);
    t.addField("CIDADE", db::FieldType::Float);
    t.addField("DATA", db::FieldType::DateTime);
    t.open();
    // A blank posted row gives the data-bound controls a current record while the table itself is
    // back in browse.
    t.append();
    t.post();
    ds.setDataset(&t);
    auto* lay = new QVBoxLayout(&form);
    // Adding a widget to the layout makes it a child of the form, so the walkers can reach it and
    // the form deletes it. The lambda returns the same pointer type it receives, which keeps the
    // typed members below usable.
    auto add = [&](auto* w) {
      lay->addWidget(w);
      return w;
    };
    edt = add(new QLineEdit);
    dbEdt = add(new ui::DbEdit(&ds, "NOME"));
    memo = add(new QPlainTextEdit);
    dbMemo = add(new ui::DbMemo(&ds, "OBS"));
    spin = add(new QSpinBox);
    date = add(new QDateEdit);
    dbDate = add(new ui::DbDateEdit(&ds, "DATA"));
    btn = add(new QPushButton("b"));
    speed = add(new QToolButton);
    chk = add(new QCheckBox("c"));
    dbChk = add(new ui::DbCheckBox("d", &ds, "ATIVO"));
    rg = add(new ui::DbRadioGroup("r", &ds, "TIPO"));
    rg->setItems({"A", "B"});
    dbCombo = add(new ui::DbComboBox(&ds, "UF"));
    dbCombo->setItems({"SP", "RS"});
    lookup = add(new ui::DbLookupCombo);
    lookup->setDataSource(&ds);
    lookup->setDataField("CIDADE");
    combo = add(new QComboBox);
    text = add(new ui::DbText(&ds, "NOME"));
    grid = add(new ui::DataGrid);
    grid->setDataSource(&ds);
    panelOne = add(new QFrame);
    (new QVBoxLayout(panelOne))->addWidget(innerOne = new QLineEdit);
    // This panel holds two controls where the one above holds a single edit.
    // HabilitaEdicaoComponentes treats the two panels differently, and the inner controls show it.
    panelTwo = add(new QGroupBox("g"));
    auto* l2 = new QVBoxLayout(panelTwo);
    l2->addWidget(innerA = new QLineEdit);
    l2->addWidget(innerB = new QPushButton("x"));
  }

  // Qt has no common read-only property for widgets, so each kind is tried in turn. Kinds without
  // a branch, such as buttons, check boxes and the plain combo box, report false, and their second
  // letter in the state table is therefore "-".
  static bool readOnly(QWidget* w) {
    if (auto* e = qobject_cast<QLineEdit*>(w)) return e->isReadOnly();
    if (auto* m = qobject_cast<QPlainTextEdit*>(w)) return m->isReadOnly();
    if (auto* s = qobject_cast<QAbstractSpinBox*>(w)) return s->isReadOnly();
    if (auto* c = qobject_cast<ui::DbComboBox*>(w)) return c->isReadOnly();
    if (auto* l = qobject_cast<ui::DbLookupCombo*>(w)) return l->isReadOnly();
    if (auto* r = qobject_cast<ui::DbRadioGroup*>(w)) return r->isReadOnly();
    if (auto* g = qobject_cast<ui::DataGrid*>(w)) return g->isReadOnly();
    return false;
  }
  // TabFocus is one bit of the focus policy. StrongFocus contains it and ClickFocus does not, so
  // the bit is tested instead of comparing the whole policy.
  static bool tabStop(QWidget* w) { return w->focusPolicy() & Qt::TabFocus; }
  // Enabled / read-only of every control, as a table row: "E" enabled, "R" read-only.
  std::map<std::string, std::string> states() {
    std::map<std::string, std::string> out;
    const std::pair<const char*, QWidget*> all[] = {
        {"edt", edt},       {"dbEdt", dbEdt},   {"memo", memo},     {"dbMemo", dbMemo},   {"spin", spin},
        {"date", date},     {"dbDate", dbDate}, {"btn", btn},       {"speed", speed},     {"chk", chk},
        {"dbChk", dbChk},   {"rg", rg},         {"dbCombo", dbCombo}, {"lookup", lookup}, {"combo", combo},
        {"text", text},     {"grid", grid},     {"innerOne", innerOne}, {"innerA", innerA}, {"innerB", innerB},
        {"panelOne", panelOne}};
    // isEnabled is also false when a parent is disabled. An "E" for innerA therefore proves that
    // panelTwo is still enabled, although that panel has no entry of its own. An enabled edit set
    // to read-only gives "ER", a disabled button "--".
    for (auto [n, w] : all) out[n] = std::string(w->isEnabled() ? "E" : "-") + (readOnly(w) ? "R" : "-");
    return out;
  }

  // Members are destroyed in reverse order, so the form and its data-bound controls go before the
  // data source and the table they refer to.
  db::MemTable t;
  ui::DataSource ds;
  ui::Form form;
  QLineEdit* edt;
  ui::DbEdit* dbEdt;
  QPlainTextEdit* memo;
  ui::DbMemo* dbMemo;
  QSpinBox* spin;
  QDateEdit* date;
  ui::DbDateEdit* dbDate;
  QPushButton* btn;
  QToolButton* speed;
  QCheckBox* chk;
  ui::DbCheckBox* dbChk;
  ui::DbRadioGroup* rg;
  ui::DbComboBox* dbCombo;
  ui::DbLookupCombo* lookup;
  QComboBox* combo;
  ui::DbText* text;
  ui::DataGrid* grid;
  QFrame* panelOne;
  QLineEdit* innerOne;
  QGroupBox* panelTwo;
  QLineEdit* innerA;
  QPushButton* innerB;
};

TEST_F(Walkers, HabilitaComponentesPerKind) {
  // The states are taken before the first call, so the last check proves that enabling again
  // brings back the starting state of every listed control.
  const auto before = states();
  HabilitaComponentes(&form, false);
  // Single-line edits stay enabled and turn read-only, while memos, spin boxes, dates, buttons,
  // check boxes, the radio group, the lookup and the grid are disabled. Both plain and data-bound
  // combo boxes, the text label and panelOne keep their state. The edits inside both panels are
  // reached, including the lone one in panelOne.
  const std::map<std::string, std::string> expected = {
      {"edt", "ER"},     {"dbEdt", "ER"},   {"memo", "--"},    {"dbMemo", "--"},     {"spin", "--"},
      {"date", "--"},    {"dbDate", "--"},  {"btn", "--"},     {"speed", "--"},      {"chk", "--"},
      {"dbChk", "--"},   {"rg", "--"},      {"dbCombo", "E-"}, {"lookup", "--"},     {"combo", "E-"},
      {"text", "E-"},    {"grid", "--"},    {"innerOne", "ER"}, {"innerA", "ER"},    {"innerB", "--"},
      {"panelOne", "E-"}};
  EXPECT_EQ(states(), expected);
  HabilitaComponentes(&form, true);
  EXPECT_EQ(states(), before);
}

TEST_F(Walkers, HabilitaEdicaoComponentesPerKindAndThreshold) {
  const auto before = states();
  HabilitaEdicaoComponentes(&form, 0);
  // Compared with the walker above, memos, dates, the radio group, the data-bound combo and the
  // lookup now stay enabled and become read-only instead of being disabled. The spin box, the
  // plain combo and the grid are left as they were, and buttons and check boxes are still
  // disabled.
  const std::map<std::string, std::string> expected = {
      {"edt", "ER"},     {"dbEdt", "ER"},   {"memo", "ER"},     {"dbMemo", "ER"},   {"spin", "E-"},
      {"date", "ER"},    {"dbDate", "ER"},  {"btn", "--"},      {"speed", "--"},    {"chk", "--"},
      {"dbChk", "--"},   {"rg", "ER"},      {"dbCombo", "ER"},  {"lookup", "ER"},   {"combo", "E-"},
      {"text", "E-"},    {"grid", "E-"},
      // a panel holding a single edit is not walked into; one holding two is
      {"innerOne", "E-"}, {"innerA", "ER"}, {"innerB", "--"}, {"panelOne", "E-"}};
  EXPECT_EQ(states(), expected);
  // Read-only edits leave the tab order, memos stay in it to be scrolled.
  EXPECT_FALSE(tabStop(edt));
  EXPECT_FALSE(tabStop(dbDate));
  EXPECT_TRUE(tabStop(memo));
  EXPECT_TRUE(tabStop(dbMemo));
  // innerOne keeps its tab stop because its panel was skipped, not because of a rule for its kind.
  EXPECT_TRUE(tabStop(innerOne));
  // The read-only state is also shown by the background: corSomenteLeitura now, and white once
  // editing is allowed again below.
  EXPECT_EQ(edt->palette().color(QPalette::Base), corSomenteLeitura());
  HabilitaEdicaoComponentes(&form, 1);
  EXPECT_EQ(states(), before);
  EXPECT_TRUE(tabStop(edt));
  EXPECT_TRUE(tabStop(dbDate));
  EXPECT_EQ(edt->palette().color(QPalette::Base), QColor(Qt::white));
}

TEST_F(Walkers, HabilitaEdicaoCampoTouchesOnlyTheExactEditClasses) {
  // Disabled first, so that the next call has something to undo: the value 1 must clear both the
  // read-only and the disabled state.
  edt->setEnabled(false);
  HabilitaEdicaoCampo(edt, 1);  // editable also enables
  EXPECT_TRUE(edt->isEnabled());
  HabilitaEdicaoCampo(edt, 0);  // read-only leaves Enabled alone
  EXPECT_TRUE(edt->isEnabled());
  EXPECT_TRUE(edt->isReadOnly());
  // A spin box contains an editor but is not one of the edit classes handled here, so it keeps
  // both its editing and its tab stop.
  HabilitaEdicaoCampo(spin, 0);
  EXPECT_FALSE(spin->isReadOnly());
  EXPECT_TRUE(tabStop(spin));
  // The walker disables buttons, but this function, called directly on one, leaves it enabled.
  HabilitaEdicaoCampo(btn, 0);
  EXPECT_TRUE(btn->isEnabled());
}

// ---------------------------------------------------------------- ExportaGridExcel

QByteArray unzipPart(const QString& file, const QString& part) {
  QProcess p;
  p.start("unzip", {"-p", file, part});
  // The exit code is checked too, so a missing member or a file that is not a zip archive gives an
  // empty array. The bytes are returned undecoded because the XML parser works out the encoding
  // itself.
  if (!p.waitForFinished(60000) || p.exitCode() != 0) return {};
  return p.readAllStandardOutput();
}

// Cells of the first sheet: reference -> (type, text or number, number format).
struct Cell {
  // The type is the cell's own mark, "s" for shared text or "n" for a number. The format is the
  // number format code, left empty when the workbook defines none for the cell.
  QString type, value, format;
};
std::map<QString, Cell> readSheet(const QString& file) {
  pugi::xml_document sheet, strings, styles;
  const QByteArray s = unzipPart(file, "xl/worksheets/sheet1.xml");
  const QByteArray ss = unzipPart(file, "xl/sharedStrings.xml");
  const QByteArray st = unzipPart(file, "xl/styles.xml");
  sheet.load_buffer(s.constData(), s.size());
  strings.load_buffer(ss.constData(), ss.size());
  styles.load_buffer(st.constData(), st.size());
  std::vector<QString> shared;
  // Kept in file order, because text cells refer to these strings by position.
  for (auto si : strings.child("sst").children("si")) shared.push_back(QString::fromUtf8(si.child("t").text().get()));
  std::vector<int> xfFormat;
  // A cell's style number is a position in this list. The entry there gives a format id, and the
  // id leads to the format code, so a date cell is followed in two steps from its style to a code
  // such as one containing "dd".
  for (auto xf : styles.child("styleSheet").child("cellXfs").children("xf"))
    xfFormat.push_back(xf.attribute("numFmtId").as_int());
  // The styles part lists codes for custom formats. Built-in format ids have no entry here, and
  // looking one up gives an empty string.
  std::map<int, QString> codes;
  for (auto f : styles.child("styleSheet").child("numFmts").children("numFmt"))
    codes[f.attribute("numFmtId").as_int()] = QString::fromUtf8(f.attribute("formatCode").value());
  std::map<QString, Cell> out;
  for (auto row : sheet.child("worksheet").child("sheetData").children("row"))
    for (auto c : row.children("c")) {
      Cell cell;
      // In the sheet format a cell without a type attribute is a number, so a missing one is read
      // as "n".
      cell.type = c.attribute("t") ? QString(c.attribute("t").value()) : QString("n");
      cell.value = QString::fromUtf8(c.child("v").text().get());
      // at() throws on an index beyond the list, which fails the test instead of comparing a wrong
      // text.
      if (cell.type == "s") cell.value = shared.at(cell.value.toInt());
      // A cell without a style attribute uses style 0, the default one.
      const int xf = c.attribute("s").as_int(0);
      if (xf < static_cast<int>(xfFormat.size())) cell.format = codes[xfFormat[xf]];
      out[QString(c.attribute("r").value())] = cell;
    }
  return out;
}

class Exporta : public ::testing::Test {
 protected:
  void SetUp() override {
    t.addField("NOME", db::FieldType::String, 20);
    t.addField("VALOR", db::FieldType::Float);
    t.addField("DATA", db::FieldType::DateTime);
    t.addField("SECRETO", db::FieldType::String, 10);
    t.open();
    t.append();
    // The accented letters check that text survives as UTF-8 from the table to the file and back.
    t.fieldByName("NOME").setAsString("Açúcar");
    t.fieldByName("VALOR").setAsFloat(1234.5);
    t.fieldByName("DATA").setAsDateTime(db::DateTime::fromDate(2026, 3, 15));
    t.fieldByName("SECRETO").setAsString("x");
    t.post();
    ds.setDataset(&t);
    grid.setDataSource(&ds);
    grid.addColumn({.fieldName = "NOME", .title = "Produto"});
    grid.addColumn({.fieldName = "VALOR", .title = "Valor"});
    grid.addColumn({.fieldName = "DATA", .title = "Data"});
    // The hidden column comes last and has a value in the row, so a D column in the sheet could
    // come from nowhere else.
    grid.addColumn({.fieldName = "SECRETO", .title = "Oculto", .visible = false});
  }
  QString path(const QString& name) { return dir.filePath(name); }

  QTemporaryDir dir;
  db::MemTable t;
  ui::DataSource ds;
  ui::DataGrid grid;
};

TEST_F(Exporta, XlsxHoldsTypedCellsOfTheVisibleColumns) {
  ScriptedPrompts prompts;
  // The script follows the order of the export: first the save dialog, which returns the path,
  // then the closing message.
  prompts.expectSaveFile(path("grid.xlsx")).expect("Exportação do grid concluída.", ui::mrOk, ui::MsgKind::Information);
  ExportaGridExcel(grid);
  ASSERT_EQ(prompts.transcript().front().text, "Exportar dados do grid");
  const auto cells = readSheet(path("grid.xlsx"));
  // An assertion that stops the test here gives a plain failure; with an empty map the at() calls
  // below would throw.
  ASSERT_FALSE(cells.empty());
  EXPECT_EQ(cells.at("A1").value, "Produto");
  EXPECT_EQ(cells.at("B1").value, "Valor");
  EXPECT_EQ(cells.at("C1").value, "Data");
  EXPECT_EQ(cells.count("D1"), 0u);  // hidden column left out
  EXPECT_EQ(cells.at("A2").type, "s");
  EXPECT_EQ(cells.at("A2").value, "Açúcar");
  EXPECT_EQ(cells.at("B2").type, "n");
  EXPECT_DOUBLE_EQ(cells.at("B2").value.toDouble(), 1234.5);
  EXPECT_EQ(cells.at("C2").type, "n");
  // Spreadsheet dates are day counts from 30 December 1899, so 15 March 2026 is stored as 46096.
  // The cell is a plain number and only its format makes it a date, which is why the format is
  // checked as well.
  EXPECT_DOUBLE_EQ(cells.at("C2").value.toDouble(), QDate(1899, 12, 30).daysTo(QDate(2026, 3, 15)));
  EXPECT_TRUE(cells.at("C2").format.contains("dd")) << cells.at("C2").format.toStdString();
  EXPECT_FALSE(cells.at("C2").format.contains("h")) << "a date column without times is a date";
}

TEST_F(Exporta, ExistingFileIsReplacedOnlyOnYes) {
  {
    // The inner block closes the file before the export, so the text is on disk and no handle is
    // open when the question is asked.
    QFile f(path("old.xlsx"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("antigo");
  }
  {
    ScriptedPrompts prompts;
    prompts.expectSaveFile(path("old.xlsx"))
        .expect("Arquivo já existe. Deseja substituí-lo?", ui::mrNo, ui::MsgKind::Confirmation);
    ExportaGridExcel(grid);
  }
  // After No the content is compared, not just the existence of the file, since a replaced file
  // would exist too.
  QFile f(path("old.xlsx"));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), "antigo");
  // Closed before the second export, which has to write to the same path.
  f.close();
  {
    ScriptedPrompts prompts;
    prompts.expectSaveFile(path("old.xlsx"))
        .expect("Arquivo já existe. Deseja substituí-lo?", ui::mrYes)
        .expect("Exportação do grid concluída.");
    ExportaGridExcel(grid);
  }
  // The old text is not a zip archive, so finding the cell proves that a complete workbook took
  // its place.
  EXPECT_EQ(readSheet(path("old.xlsx")).at("A2").value, "Açúcar");
}

TEST_F(Exporta, CancelledDialogDoesNothing) {
  ScriptedPrompts prompts;
  // An empty optional plays the part of the user cancelling the dialog. No message is queued after
  // it, because a cancelled export ends silently.
  prompts.expectSaveFile(std::nullopt);
  EXPECT_NO_THROW(ExportaGridExcel(grid));
}

TEST_F(Exporta, OtherExtensionsAreRefused) {
  // Two known but unsupported extensions and a name with none at all must end in the same error.
  for (const QString& name : {QString("grid.txt"), QString("grid.csv"), QString("semextensao")}) {
    ScriptedPrompts prompts;
    prompts.expectSaveFile(path(name));
    try {
      ExportaGridExcel(grid);
      // Reached only when the export returns normally, so a missing exception is reported with the
      // name that was accepted.
      ADD_FAILURE() << "no error for " << name.toStdString();
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), "Extensão de arquivo não suportada!");
    }
    // The refusal has to come before the file is created, or an empty file would be left behind.
    EXPECT_FALSE(QFile::exists(path(name)));
  }
}

TEST_F(Exporta, UpperCaseExtensionIsAccepted) {
  ScriptedPrompts prompts;
  // The extension is compared without regard to case, and the file is written under the name as
  // typed.
  prompts.expectSaveFile(path("GRID.XLSX")).expect("Exportação do grid concluída.");
  ExportaGridExcel(grid);
  EXPECT_TRUE(QFile::exists(path("GRID.XLSX")));
}

TEST_F(Exporta, XlsWithoutTheConverterSaysSoAndReportsNoSuccess) {
  // The result depends on the machine: with a converter installed the .xls export can succeed, so
  // this failure path can be tested only without one.
  if (!report::findOfficeConverter().isEmpty()) GTEST_SKIP() << "an office converter is installed";
  ScriptedPrompts prompts;
  // Only the save dialog is queued. The error must replace the completion message, not follow it.
  prompts.expectSaveFile(path("grid.xls"));
  try {
    ExportaGridExcel(grid);
    ADD_FAILURE() << "no error";
  } catch (const std::runtime_error& e) {
    // The test looks for the program's name inside the message and leaves the rest of the wording
    // free.
    EXPECT_NE(std::string(e.what()).find("LibreOffice"), std::string::npos) << e.what();
  }
  // A failed conversion must not leave a file under the chosen name that could be taken for a
  // finished export.
  EXPECT_FALSE(QFile::exists(path("grid.xls")));
}

}  // namespace
