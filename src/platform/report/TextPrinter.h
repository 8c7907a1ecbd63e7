#pragma once
// Text-printer page: the dot-matrix way of printing fixed forms. A page is a grid
// of lines x columns (both counted from 1, columns in the default pitch); a layout
// writes texts at (line, column), starting there (impF) or ending there (impD),
// each with a set of font attributes. Pages are kept until fechar(), which sends
// the job to its output:
//   - a path ending in ".pdf": a PDF, one page per printed page, drawn in Liberation
//     Mono at the texts' pitches on a page the size of the form;
//   - any other path: a plain text file, the form a raw dot-matrix queue takes:
//     each page exactly `lines` lines of exactly `columns` characters (UTF-8,
//     CR LF line ends), a form feed between pages; fonts are not kept;
//   - empty: the system's default printer through QPrinter (on Linux the CUPS
//     default destination: `lpoptions -d`, or the PRINTER/LPDEST variables),
//     drawn as for the PDF.
// In the text file every character takes one column whatever its font; later texts
// overwrite earlier ones where they meet, and a text is cut at the page's edges.
#include <QString>
#include <QStringList>
#include <vector>

class QPagedPaintDevice;

namespace varno::report {

// Font attributes of a printed text; an empty set prints in the default pitch.
enum TextFont : unsigned {
  tfNormal = 1u << 0,     // 10 characters per inch
  tfBold = 1u << 1,
  tfItalic = 1u << 2,
  tfUnderline = 1u << 3,
  tfExpanded = 1u << 4,   // double width
  tfComp12 = 1u << 5,     // 12 characters per inch
  tfComp17 = 1u << 6,     // 17 characters per inch (condensed)
  tfComp20 = 1u << 7,     // 20 characters per inch
};
using TextFonts = unsigned;

class TextPrinter {
 public:
  // ---- page settings (before abrir) ----
  int linesPerPage = 66;
  int columnsPerLine = 80;
  int linesPerInch = 6;   // 6 or 8
  int defaultPitch = 10;  // characters per inch of a column and of the empty font set
  QString output;         // see above
  QString title = QStringLiteral("Relatório");

  // Starts a job: forgets every page of an earlier one.
  void abrir();
  // Starts a new page (a job that has printed nothing yet gets a blank first page).
  void novaPagina();
  // Prints the text beginning at the column.
  void impF(int line, int column, const QString& text, TextFonts fonts = 0);
  // Prints the text so that its last character sits in the column.
  void impD(int line, int column, const QString& text, TextFonts fonts = 0);
  // Finishes the job: sends the pages to the output. A job with no page writes an
  // empty text file and sends nothing to a printer. ReportError when the output
  // cannot be written or there is no default printer.
  void fechar();

  bool isOpen() const { return open_; }
  int pageCount() const { return static_cast<int>(pages_.size()); }
  // The page's lines, each exactly columnsPerLine characters.
  const QStringList& pageLines(int page) const { return pages_.at(static_cast<size_t>(page)).lines; }

  // Characters per inch of a font set on this printer.
  double pitchOf(TextFonts fonts) const;
  // The plain-text form of the job (see above).
  QByteArray plainText() const;
  // Draws every page on the device (the page size is set by the caller).
  void render(QPagedPaintDevice& device) const;

 private:
  struct Run {
    int line;
    double x;  // left edge in default-pitch columns from the page's left edge
    QString text;
    TextFonts fonts;
  };
  struct Page {
    QStringList lines;
    std::vector<Run> runs;
  };
  Page blankPage() const;
  Page& current();
  void put(int line, int firstColumn, double x, const QString& text, TextFonts fonts);
  void writePdf(const QString& path) const;
  void printDefault() const;

  bool open_ = false;
  std::vector<Page> pages_;
};

}  // namespace varno::report
