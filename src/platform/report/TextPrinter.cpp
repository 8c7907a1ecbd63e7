/*
 * Collects text placed by line and column on fixed-size pages, then delivers the job to a PDF, the
 * default printer or a plain text file. Each placement is kept twice: in a character grid that
 * plainText() reads, and as a positioned run that render() draws with its fonts. abrir() has to
 * come first, as placing text and starting pages throw without it; fechar() ends the job and
 * chooses the target from output.
 */
#include "platform/report/TextPrinter.h"

#include <QFile>
#include <QFont>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QSaveFile>
#include <cmath>

#include "platform/report/Report.h"

namespace varno::report {

namespace {

// Liberation Mono's advance is 0.6 em: a font of this many points gives one
// character per 1/cpi inch.
double pointsForPitch(double cpi) { return 72.0 / (cpi * 0.6); }

}  // namespace

void TextPrinter::abrir() {
  // These values are later divisors and grid bounds, so a zero must be stopped here.
  if (linesPerPage < 1 || columnsPerLine < 1 || linesPerInch < 1 || defaultPitch < 1)
    throw ReportError("Configuração de página da impressora inválida.");
  pages_.clear();
  open_ = true;
}

TextPrinter::Page TextPrinter::blankPage() const {
  Page p;
  p.lines.reserve(linesPerPage);
  for (int i = 0; i < linesPerPage; ++i) p.lines << QString(columnsPerLine, QLatin1Char(' '));
  return p;
}

TextPrinter::Page& TextPrinter::current() {
  if (!open_) throw ReportError("A impressão não foi iniciada.");
  if (pages_.empty()) pages_.push_back(blankPage());
  return pages_.back();
}

void TextPrinter::novaPagina() {
  if (!open_) throw ReportError("A impressão não foi iniciada.");
  // A new page before anything was printed leaves a blank first page, as on paper.
  if (pages_.empty()) pages_.push_back(blankPage());
  pages_.push_back(blankPage());
}

// With several pitch flags set, the narrowest pitch wins. tfExpanded then halves the result:
// tfComp20 with tfExpanded gives 20 / 2 = 10 characters per inch.
double TextPrinter::pitchOf(TextFonts fonts) const {
  double cpi = defaultPitch;
  if (fonts & tfComp20)
    cpi = 20;
  else if (fonts & tfComp17)
    cpi = 17;
  else if (fonts & tfComp12)
    cpi = 12;
  else if (fonts & tfNormal)
    cpi = 10;
  if (fonts & tfExpanded) cpi /= 2;
  return cpi;
}

// firstColumn is the 1-based place in the grid; x is the drawing offset in default-pitch columns,
// counted from 0 at the left edge.
void TextPrinter::put(int line, int firstColumn, double x, const QString& text, TextFonts fonts) {
  Page& page = current();
  if (line < 1 || line > linesPerPage)
    throw ReportError(QStringLiteral("Linha %1 fora da página (1 a %2).").arg(line).arg(linesPerPage).toStdString());
  QString& row = page.lines[line - 1];
  for (int i = 0; i < text.size(); ++i) {
    int col = firstColumn + i;
    // Text that starts left of the page loses its leading characters in the grid: with firstColumn
    // -1, "ABCD" leaves C in column 1 and D in column 2.
    if (col < 1) continue;
    if (col > columnsPerLine) break;
    QChar c = text[i];
    row[col - 1] = (c.isPrint() ? c : QLatin1Char(' '));
  }
  // The run keeps the whole text, including characters the grid clipped or blanked.
  if (!text.isEmpty()) page.runs.push_back(Run{line, x, text, fonts});
}

void TextPrinter::impF(int line, int column, const QString& text, TextFonts fonts) {
  put(line, column, column - 1, text, fonts);
}

void TextPrinter::impD(int line, int column, const QString& text, TextFonts fonts) {
  // On paper the text ends at the column's right edge whatever its pitch.
  double width = text.size() * defaultPitch / pitchOf(fonts);
  // At defaultPitch 10, five tfComp20 characters are 5 * 10 / 20 = 2.5 columns wide, so at column
  // 20 they are drawn from 17.5 to 20, while the grid fills columns 16 to 20.
  put(line, column - static_cast<int>(text.size()) + 1, column - width, text, fonts);
}

QByteArray TextPrinter::plainText() const {
  QByteArray out;
  for (size_t p = 0; p < pages_.size(); ++p) {
    const QStringList& lines = pages_[p].lines;
    for (int i = 0; i < lines.size(); ++i) {
      out += lines[i].toUtf8();
      if (i + 1 < lines.size()) out += "\r\n";
    }
    // The form feed takes the place of the last line feed, so the printer moves
    // straight to the next form.
    out += (p + 1 < pages_.size()) ? "\r\f" : "\r\n";
  }
  return out;
}

void TextPrinter::render(QPagedPaintDevice& device) const {
  if (pages_.empty()) return;
  QPainter painter;
  if (!painter.begin(&device)) throw ReportError("Não foi possível iniciar a impressão.");
  const double dpiX = device.logicalDpiX();
  const double dpiY = device.logicalDpiY();
  const double column = dpiX / defaultPitch;
  const double lineHeight = dpiY / linesPerInch;
  for (size_t p = 0; p < pages_.size(); ++p) {
    if (p > 0 && !device.newPage()) throw ReportError("Não foi possível iniciar uma nova página.");
    for (const Run& r : pages_[p].runs) {
      double cpi = pitchOf(r.fonts);
      double charWidth = dpiX / cpi;
      QFont font(QStringLiteral("Liberation Mono"));
      font.setStyleHint(QFont::Monospace);
      // Expanded letters are the pitch's letters drawn twice as wide.
      double glyphCpi = (r.fonts & tfExpanded) ? cpi * 2 : cpi;
      // tfComp20 with tfExpanded has cpi 10 but glyphCpi 20, so a 6-point font is drawn at double
      // width.
      font.setPointSizeF(pointsForPitch(glyphCpi));
      font.setBold(r.fonts & tfBold);
      font.setItalic(r.fonts & tfItalic);
      font.setUnderline(r.fonts & tfUnderline);
      painter.setFont(font);
      painter.setPen(Qt::black);
      double baseline = (r.line - 1) * lineHeight + lineHeight * 0.78;
      double x = r.x * column;
      // Placing one character at a time in charWidth steps keeps columns aligned even if the
      // font's own advance differs.
      for (QChar c : r.text) {
        if (c != QLatin1Char(' ')) {
          painter.save();
          // Moving the origin first makes the scale widen the letter in place instead of shifting
          // it along the line.
          painter.translate(x, baseline);
          if (r.fonts & tfExpanded) painter.scale(2, 1);
          painter.drawText(QPointF(0, 0), QString(c));
          painter.restore();
        }
        x += charWidth;
      }
    }
  }
  painter.end();
}

namespace {

// For example, 80 columns at 10 per inch and 66 lines at 6 per inch give a form of 8 by 11 inches.
QPageSize formSize(int columns, int pitch, int lines, int lpi) {
  return QPageSize(QSizeF(double(columns) / pitch, double(lines) / lpi), QPageSize::Inch, QString(),
                   QPageSize::ExactMatch);
}

}  // namespace

void TextPrinter::writePdf(const QString& path) const {
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly))
    throw ReportError(QStringLiteral("Não foi possível gravar o arquivo %1: %2").arg(path, file.errorString()).toStdString());
  {
    // The inner scope destroys the writer before commit() replaces the target; an exception before
    // that leaves an existing file as it was.
    QPdfWriter pdf(&file);
    pdf.setTitle(title);
    pdf.setResolution(600);
    pdf.setPageLayout(QPageLayout(formSize(columnsPerLine, defaultPitch, linesPerPage, linesPerInch),
                                  QPageLayout::Portrait, QMarginsF()));
    if (pages_.empty()) {
      // An empty job still leaves a valid document behind.
      QPainter blank(&pdf);
    } else {
      render(pdf);
    }
  }
  if (!file.commit())
    throw ReportError(QStringLiteral("Não foi possível gravar o arquivo %1: %2").arg(path, file.errorString()).toStdString());
}

void TextPrinter::printDefault() const {
  if (pages_.empty()) return;
  QPrinterInfo info = QPrinterInfo::defaultPrinter();
  if (info.isNull()) throw ReportError("Nenhuma impressora padrão está configurada.");
  QPrinter printer(info, QPrinter::HighResolution);
  printer.setDocName(title);
  // Full page puts the origin at the paper's corner, which the run positions are measured from.
  printer.setFullPage(true);
  printer.setPageLayout(QPageLayout(formSize(columnsPerLine, defaultPitch, linesPerPage, linesPerInch),
                                    QPageLayout::Portrait, QMarginsF()));
  render(printer);
}

void TextPrinter::fechar() {
  if (!open_) return;
  // Cleared before the output step, so a failure still leaves the job closed and a second fechar()
  // does nothing. The pages stay until the next abrir().
  open_ = false;
  if (output.isEmpty()) {
    printDefault();
  } else if (output.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive)) {
    writePdf(output);
  } else {
    QSaveFile file(output);
    if (!file.open(QIODevice::WriteOnly) || file.write(plainText()) < 0 || !file.commit())
      throw ReportError(
          QStringLiteral("Não foi possível gravar o arquivo %1: %2").arg(output, file.errorString()).toStdString());
  }
}

}  // namespace varno::report
