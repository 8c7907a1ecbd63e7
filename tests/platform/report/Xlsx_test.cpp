/*
 * Writes workbooks with writeXlsx and writeXls and checks them by unpacking their XML parts with
 * unzip. Rows come from memory sources or a Qt item model; Workbook then looks cells up by
 * reference and gives their type, text and number format, so a test can tell a real date from text
 * that looks like one. The .xls tests put a shell script named soffice on an otherwise empty PATH,
 * which makes the conversion step predictable. Each test works in a temporary folder of its own.
 */
#include "platform/report/XlsxWriter.h"

#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <map>

#include "ToolRun.h"
#include "platform/report/RowSource.h"

using namespace varno::report;
using namespace varno::report::test;

namespace {

// An .xlsx read back from its XML parts.
class Workbook {
 public:
  // Workbook and style parts are read at once, sheets on first use. The shared strings part is
  // optional, so the archive listing is consulted first: asking unzip for a member that is not
  // there makes it exit nonzero, and runTool throws on that.
  explicit Workbook(const QString& path) : path_(path) {
    load(workbook_, "xl/workbook.xml");
    load(styles_, "xl/styles.xml");
    const QByteArray ss = runTool("unzip", {"-Z1", path});
    if (ss.contains("xl/sharedStrings.xml")) {
      pugi::xml_document strings;
      load(strings, "xl/sharedStrings.xml");
      // The order matters: a shared text cell holds the zero-based position of its string in this
      // list.
      for (auto si : strings.child("sst").children("si")) shared_.push_back(QString::fromUtf8(si.child("t").text().get()));
    }
  }

  QStringList sheetNames() const {
    QStringList names;
    for (auto s : workbook_.child("workbook").child("sheets").children("sheet"))
      names << QString::fromUtf8(s.attribute("name").value());
    return names;
  }

  struct Cell {
    bool present = false;
    QString type;  // "s" shared text, "n" number, "inlineStr"...
    QString text;  // the text, or the number as written
    QString format;  // number format code of the cell's style ("" for General)
  };

  // Sheets count from 1, as in the part names. The search goes by the r attribute, such as "B2",
  // and a reference that is not found gives a Cell with present false instead of a failure.
  Cell cell(int sheet, const char* ref) {
    pugi::xml_document& doc = sheet_(sheet);
    for (auto row : doc.child("worksheet").child("sheetData").children("row"))
      for (auto c : row.children("c")) {
        if (QString(c.attribute("r").value()) != ref) continue;
        Cell out;
        out.present = true;
        out.type = c.attribute("t") ? QString(c.attribute("t").value()) : QString("n");
        const QString v = QString::fromUtf8(c.child("v").text().get());
        if (out.type == "s")
          out.text = shared_.at(v.toInt());
        else if (out.type == "inlineStr")
          out.text = QString::fromUtf8(c.child("is").child("t").text().get());
        else
          out.text = v;
        out.format = numFmt(c.attribute("s").as_int(0));
        return out;
      }
    return {};
  }

  int rowCount(int sheet) {
    int n = 0;
    for (auto row : sheet_(sheet).child("worksheet").child("sheetData").children("row")) {
      (void)row;
      ++n;
    }
    return n;
  }

 private:
  // The assertion needs a function returning void and leaves only this one, so after a failed
  // parse the caller goes on with an empty document and the test is marked failed.
  void load(pugi::xml_document& doc, const char* part) {
    const QByteArray xml = runTool("unzip", {"-p", path_, part});
    ASSERT_TRUE(doc.load_buffer(xml.constData(), static_cast<size_t>(xml.size()))) << part;
  }
  // Loads a sheet once and keeps it, so repeated cell lookups don't run unzip again.
  pugi::xml_document& sheet_(int n) {
    auto it = sheets_.find(n);
    if (it == sheets_.end()) {
      it = sheets_.emplace(n, std::make_unique<pugi::xml_document>()).first;
      load(*it->second, QString("xl/worksheets/sheet%1.xml").arg(n).toUtf8().constData());
    }
    return *it->second;
  }
  // Follows the style index to its xf entry and looks that entry's numFmtId up among the custom
  // formats. Built-in ids have no entry there, so they give an empty string too, not just General.
  QString numFmt(int style) const {
    int i = 0;
    int id = 0;
    for (auto xf : styles_.child("styleSheet").child("cellXfs").children("xf"))
      if (i++ == style) id = xf.attribute("numFmtId").as_int();
    for (auto f : styles_.child("styleSheet").child("numFmts").children("numFmt"))
      if (f.attribute("numFmtId").as_int() == id) return QString::fromUtf8(f.attribute("formatCode").value());
    return {};
  }

  QString path_;
  pugi::xml_document workbook_, styles_;
  std::vector<QString> shared_;
  std::map<int, std::unique_ptr<pugi::xml_document>> sheets_;
};

MemRowSource sample() {
  MemRowSource rows({{"DATA", "Data", ColumnType::Date},
                     {"VALOR", "Valor", ColumnType::Number},
                     {"QTD", "Quantidade", ColumnType::Integer},
                     {"NOME", "Descrição", ColumnType::Text},
                     {"MOMENTO", "Emissão", ColumnType::DateTime}});
  rows.addRow({QDate(2024, 3, 15), 1234.5, qint64(7), QString("Açúcar & café <1kg>"),
               QDateTime(QDate(2024, 3, 15), QTime(12, 0, 0))});
  rows.addRow({QVariant(), -0.25, qint64(-3), QString(), QVariant()});
  return rows;
}

// Day 0 of the spreadsheet serial is 1899-12-30 for dates from March 1900 on, so 2024-03-15 gives
// 45366. A time is the fraction of a day added to that.
double excelDay(const QDate& d) { return QDate(1899, 12, 30).daysTo(d); }

class Xlsx : public ::testing::Test {
 protected:
  QTemporaryDir dir;
  QString path(const QString& name) const { return dir.filePath(name); }
};

TEST_F(Xlsx, TypedCellsUnderTheTitles) {
  const MemRowSource rows = sample();
  const QString file = path("relatorio.xlsx");
  const ExportResult r = writeXlsx(file, {{"Relatório", &rows}});
  ASSERT_TRUE(r.ok()) << r.message.toStdString();
  Workbook wb(file);
  EXPECT_EQ(wb.sheetNames(), QStringList{"Relatório"});
  const char* titles[][2] = {{"A1", "Data"}, {"B1", "Valor"}, {"C1", "Quantidade"}, {"D1", "Descrição"}, {"E1", "Emissão"}};
  for (auto& t : titles) EXPECT_EQ(wb.cell(1, t[0]).text, QString::fromUtf8(t[1])) << t[0];

  const auto date = wb.cell(1, "A2");
  EXPECT_EQ(date.type, "n");
  EXPECT_EQ(date.text.toDouble(), excelDay(QDate(2024, 3, 15)));
  EXPECT_EQ(date.format, "dd/mm/yyyy");
  const auto moment = wb.cell(1, "E2");
  // Noon is half a day: 45366.5.
  EXPECT_DOUBLE_EQ(moment.text.toDouble(), excelDay(QDate(2024, 3, 15)) + 0.5);
  EXPECT_EQ(moment.format, "dd/mm/yyyy hh:mm:ss");

  const auto number = wb.cell(1, "B2");
  EXPECT_EQ(number.type, "n");
  EXPECT_EQ(number.text.toDouble(), 1234.5);
  EXPECT_EQ(number.format, "");
  EXPECT_EQ(wb.cell(1, "C2").text.toDouble(), 7);
  EXPECT_EQ(wb.cell(1, "B3").text.toDouble(), -0.25);
  EXPECT_EQ(wb.cell(1, "C3").text.toDouble(), -3);

  const auto text = wb.cell(1, "D2");
  EXPECT_EQ(text.type, "s");
  EXPECT_EQ(text.text, QString::fromUtf8("Açúcar & café <1kg>"));
  // Nulls leave the cell empty.
  EXPECT_FALSE(wb.cell(1, "A3").present);
  // A null QString counts as null here, so no cell is written, not even an empty shared string.
  EXPECT_FALSE(wb.cell(1, "D3").present);
  EXPECT_FALSE(wb.cell(1, "E3").present);
}

TEST_F(Xlsx, ASheetPerTableWithValidNames) {
  const MemRowSource rows = sample();
  const MemRowSource empty({{"A", "Coluna A", ColumnType::Text}});
  const QString file = path("duas.xlsx");
  // The colon and the slash become underscores, and an empty name is filled in from the sheet's
  // position. The third name then differs from the first only in case, which a workbook does not
  // allow, so it gets " (2)".
  ASSERT_TRUE(writeXlsx(file, {{"Pedidos: 2024/03", &rows}, {"", &empty}, {"pedidos_ 2024_03", &rows}}).ok());
  Workbook wb(file);
  EXPECT_EQ(wb.sheetNames(), (QStringList{"Pedidos_ 2024_03", "Planilha2", "pedidos_ 2024_03 (2)"}));
  // An empty table gives the title row only.
  EXPECT_EQ(wb.rowCount(2), 1);
  EXPECT_EQ(wb.cell(2, "A1").text, "Coluna A");
  EXPECT_EQ(wb.cell(3, "B2").text.toDouble(), 1234.5);
}

TEST_F(Xlsx, ReplacesAnExistingFileOnlyWhenComplete) {
  const QString file = path("x.xlsx");
  QFile old(file);
  ASSERT_TRUE(old.open(QIODevice::WriteOnly));
  old.write("old");
  old.close();

  // A cell holds at most 32767 characters, so 40000 make the export fail while an older file
  // stands at the target path.
  MemRowSource huge({{"T", "", ColumnType::Text}});
  huge.addRow({QString(40000, QChar('x'))});
  const ExportResult bad = writeXlsx(file, {{"A", &huge}});
  EXPECT_EQ(bad.status, ExportStatus::InvalidInput);
  EXPECT_FALSE(bad.message.isEmpty());
  QFile back(file);
  ASSERT_TRUE(back.open(QIODevice::ReadOnly));
  EXPECT_EQ(back.readAll(), QByteArray("old"));
  back.close();
  // Hidden is included so that a temporary with a leading dot is counted too; the one entry is
  // x.xlsx itself.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1) << "no temporary left behind";

  const MemRowSource rows = sample();
  ASSERT_TRUE(writeXlsx(file, {{"A", &rows}}).ok());
  EXPECT_EQ(Workbook(file).cell(1, "B2").text.toDouble(), 1234.5);

  EXPECT_EQ(writeXlsx(path("nao/existe/x.xlsx"), {{"A", &rows}}).status, ExportStatus::WriteFailed);
  EXPECT_EQ(writeXlsx(path("vazio.xlsx"), {}).status, ExportStatus::InvalidInput);
}

// LibreOffice stand-ins on a PATH of their own.
class Xls : public Xlsx {
 protected:
  // PATH then names one folder, empty until fakeOffice fills it. runTool still finds unzip,
  // because it searches fixed system folders.
  void SetUp() override {
    oldPath_ = qgetenv("PATH");
    bin_ = path("bin");
    QDir().mkpath(bin_);
    qputenv("PATH", bin_.toLocal8Bit());
  }
  // The environment belongs to the whole process, so the old PATH must come back even after a
  // failed test.
  void TearDown() override { qputenv("PATH", oldPath_); }
  // Installs a script as soffice, replacing an earlier one. The script sets its own PATH, since
  // the one it inherits has no cp, ls or dirname.
  void fakeOffice(const QString& body) {
    const QString exe = bin_ + "/soffice";
    QFile f(exe);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(("#!/bin/sh\nPATH=/usr/bin:/bin\n" + body).toUtf8());
    f.close();
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  }
  QByteArray oldPath_;
  QString bin_;
};

TEST_F(Xls, WithoutLibreOfficeSaysSo) {
  const MemRowSource rows = sample();
  EXPECT_TRUE(findOfficeConverter().isEmpty());
  const ExportResult r = writeXls(path("a.xls"), {{"A", &rows}});
  EXPECT_EQ(r.status, ExportStatus::NoConverter);
  EXPECT_TRUE(r.message.contains("LibreOffice"));
  EXPECT_FALSE(QFileInfo::exists(path("a.xls")));
}

// The script logs one argument a line, then the ls line of the input's folder. It takes the
// argument after --outdir as the output folder and the last one as the input.
TEST_F(Xls, ConvertsInAPrivateFolderWithoutAShell) {
  const QString log = path("args.txt");
  // Records its arguments and "converts" by copying the workbook.
  fakeOffice(QString("for a in \"$@\"; do printf '%s\\n' \"$a\" >> '%1'; done\n"
                     "prev=; for a in \"$@\"; do [ \"$prev\" = --outdir ] && out=$a; prev=$a; last=$a; done\n"
                     "ls -ld \"$(dirname \"$last\")\" >> '%1'\n"
                     "cp \"$last\" \"$out/$(basename \"$last\" .xlsx).xls\"\n")
                 .arg(log));
  const MemRowSource rows = sample();
  // A shell would split this name at the space and the semicolon and run the command inside $().
  const QString file = path("nome com espaço; $(touch pwned).xls");
  const ExportResult r = writeXls(file, {{"Relatório", &rows}});
  ASSERT_TRUE(r.ok()) << r.message.toStdString();
  EXPECT_FALSE(QFileInfo::exists(path("pwned")));
  EXPECT_EQ(Workbook(file).cell(1, "B2").text.toDouble(), 1234.5);

  QFile f(log);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QStringList args = QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
  ASSERT_GE(args.size(), 8);
  EXPECT_TRUE(args.contains("--headless"));
  EXPECT_EQ(args.at(args.indexOf("--convert-to") + 1), "xls:MS Excel 97");
  EXPECT_TRUE(args.at(0).startsWith("-env:UserInstallation=file:///"));
  // The ls line comes last, so the input path is the one before it.
  const QString input = args.at(args.size() - 2);
  EXPECT_TRUE(input.endsWith("/planilha.xlsx"));
  EXPECT_TRUE(args.last().startsWith("drwx------")) << args.last().toStdString();  // the work folder is private
  EXPECT_FALSE(QFileInfo::exists(input)) << "work folder removed";
}

TEST_F(Xls, FailedConversionKeepsTheOldFile) {
  fakeOffice("echo 'Error: source file could not be loaded' >&2\nexit 1\n");
  const QString file = path("old.xls");
  QFile old(file);
  ASSERT_TRUE(old.open(QIODevice::WriteOnly));
  old.write("old");
  old.close();
  const MemRowSource rows = sample();
  const ExportResult r = writeXls(file, {{"A", &rows}});
  EXPECT_EQ(r.status, ExportStatus::ConversionFailed);
  EXPECT_TRUE(r.message.contains("could not be loaded")) << r.message.toStdString();
  QFile back(file);
  ASSERT_TRUE(back.open(QIODevice::ReadOnly));
  EXPECT_EQ(back.readAll(), QByteArray("old"));

  fakeOffice("exit 0\n");  // says it worked but wrote nothing
  EXPECT_EQ(writeXls(file, {{"A", &rows}}).status, ExportStatus::ConversionFailed);
}

}  // namespace

#include <QStandardItemModel>

namespace {

TEST_F(Xlsx, GridModelRowsKeepTheirTypes) {
  QStandardItemModel model(0, 3);
  model.setHorizontalHeaderLabels({"Data", "Valor", "Cliente"});
  model.setHeaderData(1, Qt::Horizontal, "VALOR", Qt::UserRole);
  // The value goes in as a QVariant, not as text, so its type survives for the column type to be
  // worked out. appendRow then hands the item to the model, which deletes it.
  auto item = [](const QVariant& v) {
    auto* i = new QStandardItem;
    i->setData(v, Qt::EditRole);
    return i;
  };
  model.appendRow({item(QDate(2024, 1, 31)), item(12.5), item(QString("Mercado Bom Preço"))});
  model.appendRow({item(QVariant()), item(-1.0), item(QString())});
  const ModelRowSource rows(&model);
  EXPECT_EQ(rows.columnIndex("valor"), 1);
  EXPECT_EQ(rows.columnIndex("Cliente"), 2);
  // The null in the second row does not stop the column from being a date.
  EXPECT_EQ(rows.columnType(0), ColumnType::Date);
  EXPECT_EQ(rows.columnType(1), ColumnType::Number);
  EXPECT_EQ(rows.columnType(2), ColumnType::Text);
  const QString file = path("grid.xlsx");
  ASSERT_TRUE(writeXlsx(file, {{"Grid", &rows}}).ok());
  Workbook wb(file);
  EXPECT_EQ(wb.cell(1, "A1").text, "Data");
  EXPECT_EQ(wb.cell(1, "A2").format, "dd/mm/yyyy");
  EXPECT_EQ(wb.cell(1, "A2").text.toDouble(), excelDay(QDate(2024, 1, 31)));
  EXPECT_EQ(wb.cell(1, "B3").text.toDouble(), -1.0);
  EXPECT_EQ(wb.cell(1, "C2").text, QString::fromUtf8("Mercado Bom Preço"));
}

}  // namespace
