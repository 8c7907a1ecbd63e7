#pragma once
// Output of a slip: preview, printer, PDF file and pictures (the ThvTitulo operations
// Visualizar, Imprimir, GerarPDF, ImagemBoleto, ImagemFichaCompensacao and
// EscolherImpressoraPDF are defined in SlipOutput.cpp). The hooks below let callers
// and tests replace what would block or needs hardware.

#include <QString>
#include <QStringList>

#include <functional>

#include "bankslips/print/SlipLayout.h"

class QDialog;
class QPrinter;

namespace varno::bankslips {

// Shows the modal preview and returns when it is closed; nullptr restores exec().
using SlipPreviewRunner = std::function<void(QDialog& dialog, const SlipForm& form)>;
void setSlipPreviewRunner(SlipPreviewRunner runner);

// Sends a form to a printer; nullptr restores printing through QPainter.
using SlipPrintFunction = std::function<void(const SlipForm& form, QPrinter& printer)>;
void setSlipPrintFunction(SlipPrintFunction print);

// Names of the installed printers, in order; nullptr restores QPrinterInfo.
using SlipPrinterList = std::function<QStringList()>;
void setSlipPrinterList(SlipPrinterList list);
QStringList slipPrinterNames();
// The first name whose upper-cased text contains "PDF"; empty when none does.
QString firstPdfPrinter(const QStringList& printers);

// The printer slips are printed on (empty: the system's default printer). Making a
// PDF never changes it.
void setSlipPrinterName(const QString& name);
QString slipPrinterName();

// The per-user private folder of the slip PDFs (mode 0700), created when missing.
// Throws Exception when it cannot be made or is not a private folder of this user.
QString slipTempFolder();

// The file-name part of a text: only letters, digits, "-" and "_" are kept.
QString slipFileNamePart(const QString& text);

// Prints a form on a printer (the default print function).
void printSlipForm(const SlipForm& form, QPrinter& printer);

}  // namespace varno::bankslips
