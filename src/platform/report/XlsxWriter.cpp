/*
 * Exports row sources to a spreadsheet file on disk. writeXlsx fills a temporary file in the
 * destination's folder through writeWorkbook and renames it over the destination once that has
 * succeeded. writeXls first builds such an .xlsx in a temporary folder, runs LibreOffice on it and
 * brings the result to the destination the same way. Failures come back as an ExportResult with a
 * message for the user, and an existing destination file then stays as it was.
 */
#include "platform/report/XlsxWriter.h"

#include <xlsxwriter.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QUrl>
#include <cstdio>
#include <memory>

#include "platform/report/RowSource.h"

namespace varno::report {

namespace {

constexpr int kMaxRows = 1048576;  // including the title row
constexpr int kMaxColumns = 16384;
// Compared with QString::size(), which counts UTF-16 units, so a character outside the basic plane
// counts as two.
constexpr int kMaxCellText = 32767;

ExportResult fail(ExportStatus s, QString msg) { return ExportResult{s, std::move(msg)}; }

// Replaces forbidden characters, strips apostrophes at both ends, cuts to 31 characters and adds a
// number if the name is taken. The caller passes the same `used` set for all sheets of a workbook.
// It holds lower-case names because sheet names differing only in case clash: "Vendas" followed by
// "vendas" gives "Vendas" and "vendas (2)".
QString sheetName(QString name, QSet<QString>& used, int index) {
  static const QString bad = QStringLiteral("[]:*?/\\");
  for (QChar& c : name)
    if (bad.contains(c) || c.unicode() < 32) c = u'_';
  while (name.startsWith(u'\'')) name.remove(0, 1);
  while (name.endsWith(u'\'')) name.chop(1);
  if (name.trimmed().isEmpty()) name = QStringLiteral("Planilha%1").arg(index + 1);
  name = name.left(31);
  QString candidate = name;
  for (int n = 2; used.contains(candidate.toLower()); ++n) {
    const QString suffix = QStringLiteral(" (%1)").arg(n);
    // The name gives way to the suffix: " (2)" takes 4 characters, so 27 of the name remain and
    // the total stays within 31.
    candidate = name.left(31 - suffix.size()) + suffix;
  }
  used.insert(candidate.toLower());
  return candidate;
}

// Copies the date and time fields as they stand, with no time zone conversion. Milliseconds become
// a fraction of the seconds: 5 s and 250 ms give 5.25.
lxw_datetime toLxw(const QDateTime& dt) {
  lxw_datetime d{};
  d.year = dt.date().year();
  d.month = dt.date().month();
  d.day = dt.date().day();
  d.hour = dt.time().hour();
  d.min = dt.time().minute();
  d.sec = dt.time().second() + dt.time().msec() / 1000.0;
  return d;
}

// Lets the early returns of writeWorkbook release the workbook: workbook_close both writes the
// file and frees the memory. Its result is ignored here, since the export has already failed.
struct WorkbookCloser {
  void operator()(lxw_workbook* wb) const {
    if (wb) workbook_close(wb);
  }
};

// Moves a finished file over the destination in one step.
ExportResult replaceFile(const QString& from, const QString& to) {
  // QTemporaryFile creates its file for the owner alone; without this the exported file would keep
  // those permissions after the rename.
  QFile::setPermissions(from, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                                  QFileDevice::ReadOther);
  // std::rename replaces an existing destination, which QFile::rename refuses to do. It needs both
  // paths on one file system, hence the temporary files beside the destination.
  if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
    return fail(ExportStatus::WriteFailed, QStringLiteral("Não foi possível gravar o arquivo %1.").arg(to));
  return {};
}

// Writes all sheets to `file`, stopping at the first error. After a failure the file may hold a
// partial workbook, so the caller must discard it.
ExportResult writeWorkbook(const QString& file, const QList<SheetData>& sheets) {
  const QByteArray fileName = QFile::encodeName(file);
  lxw_workbook* raw = workbook_new(fileName.constData());
  if (!raw) return fail(ExportStatus::WriteFailed, QStringLiteral("Não foi possível criar a planilha."));
  std::unique_ptr<lxw_workbook, WorkbookCloser> wb(raw);

  lxw_format* dateFmt = workbook_add_format(raw);
  format_set_num_format(dateFmt, "dd/mm/yyyy");
  lxw_format* dateTimeFmt = workbook_add_format(raw);
  format_set_num_format(dateTimeFmt, "dd/mm/yyyy hh:mm:ss");

  QSet<QString> used;
  for (int s = 0; s < sheets.size(); ++s) {
    const RowSource* src = sheets.at(s).rows;
    if (!src) return fail(ExportStatus::InvalidInput, QStringLiteral("Planilha sem dados."));
    const QByteArray name = sheetName(sheets.at(s).name, used, s).toUtf8();
    lxw_worksheet* ws = workbook_add_worksheet(raw, name.constData());
    if (!ws) return fail(ExportStatus::InvalidInput, QStringLiteral("Nome de planilha inválido."));
    const int cols = src->columnCount();
    const int rows = src->rowCount();
    if (cols > kMaxColumns) return fail(ExportStatus::InvalidInput, QStringLiteral("Colunas demais para uma planilha."));
    // The title row takes one of the rows: 1048575 data rows fit, 1048576 are refused.
    if (rows + 1 > kMaxRows)
      return fail(ExportStatus::InvalidInput,
                  QStringLiteral("São %1 linhas; uma planilha comporta %2.").arg(rows).arg(kMaxRows - 1));

    for (int c = 0; c < cols; ++c) {
      const QString title = src->columnTitle(c);
      worksheet_write_string(ws, 0, static_cast<lxw_col_t>(c), title.toUtf8().constData(), nullptr);
      const ColumnType t = src->columnType(c);
      // Width in characters: a 6-character title gets the minimum of 10, a 15-character one gets
      // 17. Date-times need 20 because "dd/mm/yyyy hh:mm:ss" is already 19 long.
      double width = std::max<double>(title.size() + 2, 10);
      if (t == ColumnType::DateTime) width = std::max(width, 20.0);
      worksheet_set_column(ws, static_cast<lxw_col_t>(c), static_cast<lxw_col_t>(c), width, nullptr);
    }
    for (int r = 0; r < rows; ++r) {
      const auto row = static_cast<lxw_row_t>(r + 1);
      for (int c = 0; c < cols; ++c) {
        const auto col = static_cast<lxw_col_t>(c);
        const QVariant v = src->value(r, c);
        // A null leaves the cell out, so it stays empty instead of showing a zero.
        if (!v.isValid() || v.isNull()) continue;
        const ColumnType t = src->columnType(c);
        lxw_error err = LXW_NO_ERROR;
        switch (t) {
          case ColumnType::Integer:
          case ColumnType::Number: {
            bool okNum = false;
            const double d = v.toDouble(&okNum);
            // A value that does not convert to a number is written as the source's text, so its
            // content still reaches the sheet.
            if (okNum)
              err = worksheet_write_number(ws, row, col, d, nullptr);
            else
              err = worksheet_write_string(ws, row, col, src->text(r, c).toUtf8().constData(), nullptr);
            break;
          }
          case ColumnType::Date:
          case ColumnType::DateTime: {
            // A plain date becomes midnight, so both column types share one path. The format
            // follows the column's type, not the value's: a time held in a Date column is stored
            // in the cell but not shown.
            const QDateTime dt = v.typeId() == QMetaType::QDate ? QDateTime(v.toDate(), QTime(0, 0)) : v.toDateTime();
            // The spreadsheet's day count starts in 1900; older dates go as text.
            if (dt.isValid() && dt.date().year() >= 1900 && dt.date().year() <= 9999) {
              lxw_datetime d = toLxw(dt);
              err = worksheet_write_datetime(ws, row, col, &d, t == ColumnType::Date ? dateFmt : dateTimeFmt);
            } else {
              err = worksheet_write_string(ws, row, col, src->text(r, c).toUtf8().constData(), nullptr);
            }
            break;
          }
          case ColumnType::Text: {
            const QString text = src->text(r, c);
            // Checked before the write so the message can name the place. Rows are counted from
            // the first data row, without the title row.
            if (text.size() > kMaxCellText)
              return fail(ExportStatus::InvalidInput,
                          QStringLiteral("O texto da linha %1, coluna %2, passa de %3 caracteres.")
                              .arg(r + 1)
                              .arg(src->columnTitle(c))
                              .arg(kMaxCellText));
            if (!text.isEmpty()) err = worksheet_write_string(ws, row, col, text.toUtf8().constData(), nullptr);
            break;
          }
        }
        if (err != LXW_NO_ERROR)
          return fail(ExportStatus::InvalidInput, QStringLiteral("Linha %1, coluna %2: %3")
                                                      .arg(r + 1)
                                                      .arg(src->columnTitle(c), QString::fromUtf8(lxw_strerror(err))));
      }
    }
  }
  // release() takes the workbook from the unique_ptr, otherwise it would be closed and freed
  // twice. The file is written at this point, so a full disk shows up in this result.
  const lxw_error err = workbook_close(wb.release());
  if (err != LXW_NO_ERROR)
    return fail(ExportStatus::WriteFailed,
                QStringLiteral("Não foi possível gravar a planilha: %1").arg(QString::fromUtf8(lxw_strerror(err))));
  return {};
}

}  // namespace

ExportResult writeXlsx(const QString& path, const QList<SheetData>& sheets) {
  if (sheets.isEmpty()) return fail(ExportStatus::InvalidInput, QStringLiteral("Nada a exportar."));
  const QFileInfo dest(path);
  // Written beside the destination under a name of our own, then moved over it.
  QTemporaryFile tmp(dest.absolutePath() + QStringLiteral("/.varno-XXXXXX.part"));
  if (!tmp.open())
    return fail(ExportStatus::WriteFailed, QStringLiteral("Não foi possível gravar o arquivo %1: %2")
                                               .arg(path, tmp.errorString()));
  // Closing keeps the file and its name; libxlsxwriter then opens it again by name.
  tmp.close();
  ExportResult r = writeWorkbook(tmp.fileName(), sheets);
  if (!r.ok()) return r;
  r = replaceFile(tmp.fileName(), dest.absoluteFilePath());
  // After the rename the temporary name no longer belongs to this object. On the failure paths
  // auto-remove stays on and the destructor deletes the leftover.
  if (r.ok()) tmp.setAutoRemove(false);
  return r;
}

QString findOfficeConverter() {
  for (const char* name : {"soffice", "libreoffice"}) {
    const QString exe = QStandardPaths::findExecutable(QString::fromLatin1(name));
    if (!exe.isEmpty()) return exe;
  }
  return {};
}

// Blocks the calling thread while the converter runs. timeoutMs covers the conversion alone;
// starting the process has its own limit of 10 seconds. The intermediate files live in `work` and
// are deleted with it on return.
ExportResult writeXls(const QString& path, const QList<SheetData>& sheets, int timeoutMs) {
  const QString converter = findOfficeConverter();
  if (converter.isEmpty())
    return fail(ExportStatus::NoConverter,
                QStringLiteral("Para gravar no formato .xls é preciso ter o LibreOffice instalado. "
                               "Grave no formato .xlsx."));
  QTemporaryDir work(QDir::tempPath() + QStringLiteral("/varno-xls-XXXXXX"));
  if (!work.isValid())
    return fail(ExportStatus::WriteFailed, QStringLiteral("Não foi possível criar a pasta temporária."));
  const QString in = work.filePath(QStringLiteral("planilha.xlsx"));
  const QString outDir = work.filePath(QStringLiteral("out"));
  QDir().mkpath(outDir);
  ExportResult r = writeXlsx(in, sheets);
  if (!r.ok()) return r;

  QProcess proc;
  proc.setWorkingDirectory(work.path());
  proc.setProgram(converter);
  // A profile of its own, so a running office session neither blocks nor receives the job.
  proc.setArguments({QStringLiteral("-env:UserInstallation=") +
                         QUrl::fromLocalFile(work.filePath(QStringLiteral("profile"))).toString(),
                     QStringLiteral("--headless"), QStringLiteral("--norestore"), QStringLiteral("--convert-to"),
                     QStringLiteral("xls:MS Excel 97"), QStringLiteral("--outdir"), outDir, in});
  // Puts error output into the same stream, so the readAll() below can quote it to the user.
  proc.setProcessChannelMode(QProcess::MergedChannels);
  proc.start();
  if (!proc.waitForStarted(10000))
    return fail(ExportStatus::ConversionFailed,
                QStringLiteral("Não foi possível iniciar o LibreOffice: %1").arg(proc.errorString()));
  if (!proc.waitForFinished(timeoutMs)) {
    proc.kill();
    // Gives the killed process time to end before `work` removes the folder it was using.
    proc.waitForFinished(5000);
    return fail(ExportStatus::ConversionFailed, QStringLiteral("O LibreOffice não terminou a conversão a tempo."));
  }
  // The converter names its result after the input file: planilha.xlsx becomes planilha.xls in
  // outDir.
  const QString out = outDir + QStringLiteral("/planilha.xls");
  // An exit code of 0 is not enough: the output file must exist too.
  if (proc.exitStatus() != QProcess::NormalExit || proc.exitCode() != 0 || !QFileInfo::exists(out)) {
    const QString said = QString::fromLocal8Bit(proc.readAll()).trimmed().left(500);
    return fail(ExportStatus::ConversionFailed,
                QStringLiteral("O LibreOffice não converteu a planilha para .xls.") +
                    (said.isEmpty() ? QString() : QStringLiteral(" ") + said));
  }

  const QFileInfo dest(path);
  // The temporary folder may be on another file system, where a rename fails, so the result is
  // first copied beside the destination.
  QTemporaryFile tmp(dest.absolutePath() + QStringLiteral("/.varno-XXXXXX.part"));
  if (!tmp.open())
    return fail(ExportStatus::WriteFailed, QStringLiteral("Não foi possível gravar o arquivo %1: %2")
                                               .arg(path, tmp.errorString()));
  QFile src(out);
  // flush() brings out write errors still held in the buffer before the destination is replaced.
  if (!src.open(QIODevice::ReadOnly) || tmp.write(src.readAll()) != src.size() || !tmp.flush())
    return fail(ExportStatus::WriteFailed, QStringLiteral("Não foi possível gravar o arquivo %1.").arg(path));
  tmp.close();
  r = replaceFile(tmp.fileName(), dest.absoluteFilePath());
  if (r.ok()) tmp.setAutoRemove(false);
  return r;
}

}  // namespace varno::report
