#pragma once
// Banded report on QPainter: title, page header, column header, detail (one
// band per row, memo elements make it grow), summary and page footer, on A4
// portrait or landscape. prepare() lays the pages out once; the prepared
// document paints any page to PDF, a printer or an image for the preview.
//
// Geometry is in millimetres from the band's top-left corner (the band sits
// inside the page margins). Fonts are given in points; layouts may name Arial,
// which fontconfig maps to the metric-compatible Liberation Sans.
#include <QColor>
#include <QDateTime>
#include <QImage>
#include <QList>
#include <QMarginsF>
#include <QPageLayout>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <stdexcept>

class QPainter;
class QPrinter;
class QIODevice;

namespace varno::report {

class RowSource;

class ReportError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

enum class BandKind { Title, PageHeader, ColumnHeader, Detail, Summary, PageFooter };

// System values; an element's text is written before the value ("Página: " 3).
enum class SysData {
  Date,          // dd/MM/yyyy of the print moment
  Time,          // hh:mm:ss
  DateTime,      // dd/MM/yyyy hh:mm:ss
  PageNumber,    // 3
  PageCount,     // 7
  PageNofM,      // 3 de 7
  RowNumber,     // running number of the detail row (1-based)
};

struct FontSpec {
  QString family = QStringLiteral("Arial");
  double pointSize = 9;
  bool bold = false;
  bool italic = false;
  bool underline = false;
};

// Totals over the rows of the band's scope: a group's rows in its header and
// footer, the page's rows in the page footer, all rows elsewhere.
enum class Aggregate { Sum, Count };

struct Element {
  enum class Kind { Label, Field, System, Total, Line, Box, Image };
  Kind kind = Kind::Label;
  QRectF rect;                 // mm, relative to the band
  QString text;                // Label: caption; System: prefix
  QString field;               // Field, Total: column name (any case)
  Aggregate aggregate = Aggregate::Sum;
  // Numbers (Field, Total) with this many decimals and thousands dots ("#,0.00");
  // -1: the row source's text for fields, all decimals for totals.
  int decimals = -1;
  SysData sys = SysData::PageNumber;
  FontSpec font;
  QColor color = Qt::black;
  Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
  // Memo: the text wraps at the element's width and the band grows to hold it
  // (a band taller than a page continues on the next, cut between lines).
  bool stretch = false;
  // Field and Total text from the value; default: see decimals.
  std::function<QString(const QVariant&)> format;
  double penWidth = 0.2;       // mm, Line and Box
  QImage image;                // Image: drawn inside rect, aspect ratio kept

  static Element label(QRectF rectMm, QString caption, FontSpec font = {},
                       Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter);
  static Element fieldText(QRectF rectMm, QString fieldName, FontSpec font = {},
                           Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter);
  static Element memo(QRectF rectMm, QString fieldName, FontSpec font = {},
                      Qt::Alignment align = Qt::AlignLeft | Qt::AlignTop);
  static Element total(QRectF rectMm, QString fieldName, Aggregate what = Aggregate::Sum, int decimals = 2,
                       FontSpec font = {}, Qt::Alignment align = Qt::AlignRight | Qt::AlignVCenter);
  static Element system(QRectF rectMm, SysData what, QString prefix = {}, FontSpec font = {},
                        Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter);
  // A horizontal line at y from x1 to x2 (mm).
  static Element hline(double y, double x1, double x2, double penWidthMm = 0.2);
  static Element box(QRectF rectMm, double penWidthMm = 0.2);
  static Element picture(QRectF rectMm, QImage image);
};

struct Band {
  double height = 0;  // mm; 0 or !visible: the band is not printed
  bool visible = true;
  QList<Element> elements;
  Element& add(Element e) {
    elements.append(std::move(e));
    return elements.last();
  }
};

// Rows with the same key value in a run form a group: its header prints before
// them and its footer after. Groups nest in the order they were added.
struct Group {
  QString field;  // key column
  Band header;
  Band footer;
  // Every group after the first starts a new page.
  bool newPage = false;
  // When set, decides instead: called with the 0-based number of the group about to start.
  std::function<bool(int group)> newPageBefore;
  // The header prints again at the top of a page the group continues on.
  bool repeatHeader = false;
};

class Document;

class Report {
 public:
  Report();

  // Document title (PDF metadata, preview caption).
  QString title;

  void setOrientation(QPageLayout::Orientation o) { orientation_ = o; }
  QPageLayout::Orientation orientation() const { return orientation_; }
  void setMargins(QMarginsF mm) { margins_ = mm; }
  QMarginsF margins() const { return margins_; }
  QSizeF pageSize() const;    // mm, A4 in the current orientation
  double bodyWidth() const;   // mm between the side margins

  Band& band(BandKind kind);
  const Band& band(BandKind kind) const;

  Group& addGroup(QString keyField);
  QList<Group>& groups() { return groups_; }
  const QList<Group>& groups() const { return groups_; }

  // Not owned; must outlive the prepared document. Null: no detail rows.
  void setSource(const RowSource* source) { source_ = source; }
  const RowSource* source() const { return source_; }

  // The moment printed by the date/time system values (default: when prepare() runs).
  void setPrintDateTime(QDateTime when) { printTime_ = std::move(when); }

  // Lays the pages out. Throws ReportError for a field the source does not have
  // or a layout that cannot be placed (a band wider or a fixed band taller than the page body).
  Document prepare() const;

 private:
  friend class Document;
  QPageLayout::Orientation orientation_ = QPageLayout::Portrait;
  QMarginsF margins_{10, 10, 10, 10};
  Band bands_[6];
  QList<Group> groups_;
  const RowSource* source_ = nullptr;
  QDateTime printTime_;
};

// Laid-out pages of a report. Cheap to copy.
class Document {
 public:
  int pageCount() const;
  QPageLayout pageLayout() const;  // A4, orientation, no margins (the report draws its own)
  QSizeF pageSize() const;         // mm
  QString title() const;

  // Paints one page (0-based) with the painter in page units of 1/720 inch
  // from the paper's top-left corner; scale the painter for other resolutions.
  void paintPage(QPainter& painter, int page) const;
  static constexpr double kUnitsPerInch = 720.0;

  // The page as an image at `dpi` on white (for the preview).
  QImage pageImage(int page, double dpi) const;

  // PDF with text that can be extracted. The file is replaced only when the
  // whole document was written; throws ReportError naming the file otherwise.
  void writePdf(const QString& path) const;
  void writePdf(QIODevice* device) const;

  // Prints on the printer as set up (page range of the print dialog honoured).
  // Throws ReportError when the printer cannot be opened.
  void print(QPrinter& printer) const;

  struct Impl;

 private:
  friend class Report;
  std::shared_ptr<const Impl> d_;
};

}  // namespace varno::report
