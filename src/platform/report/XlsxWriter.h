#pragma once
// Spreadsheet export of row sources: .xlsx written directly (libxlsxwriter), a
// sheet per table, the column titles in the first row and typed cells below
// (numbers, dates with a date format, text). .xls is the same workbook converted
// by LibreOffice headless when it is installed.
#include <QList>
#include <QString>

namespace varno::report {

class RowSource;

enum class ExportStatus {
  Ok,
  NoConverter,       // .xls asked and neither soffice nor libreoffice is on the PATH
  ConversionFailed,  // the converter ran and produced no file (or timed out)
  WriteFailed,       // the file could not be written
  InvalidInput,      // the rows do not fit a sheet (text too long, too many rows, no sheets)
};

struct ExportResult {
  ExportStatus status = ExportStatus::Ok;
  QString message;  // for the user; empty when Ok
  bool ok() const { return status == ExportStatus::Ok; }
};

struct SheetData {
  QString name;  // made valid for a sheet name (31 characters, no []:*?/\), unique
  const RowSource* rows = nullptr;
};

// Writes the workbook; an existing file is replaced only when the new one is complete.
ExportResult writeXlsx(const QString& path, const QList<SheetData>& sheets);

// Writes .xls through LibreOffice in a private temporary folder; no shell is involved.
ExportResult writeXls(const QString& path, const QList<SheetData>& sheets, int timeoutMs = 120000);

// soffice or libreoffice found on the PATH; empty when neither is.
QString findOfficeConverter();

}  // namespace varno::report
