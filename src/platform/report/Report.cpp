/*
 * Turns a report definition, bands of elements fed by the rows of a source, into pages and paints
 * them on the screen image, a PDF or a printer. prepare() copies the definition, resolves field
 * names to columns and makes the fonts; pagination then records which slice of which band sits at
 * which height of which page. Painting replays those records and reads the texts from the source
 * again, while positions and heights stay as laid out. Layout and painting share one coordinate
 * system in page units from the paper's corner, and each output only scales the painter to its own
 * resolution.
 */
#include "platform/report/Report.h"

#include <QFont>
#include <QFontMetricsF>
#include <QLocale>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QSaveFile>
#include <QTextLayout>
#include <QTextOption>
#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/report/RowSource.h"

namespace varno::report {

namespace {

// At 720 units per inch a millimetre is about 28.35 units, so an A4 width of 210 mm is about 5953.
constexpr double kDotsPerMm = Document::kUnitsPerInch / 25.4;
// Slack in page units for comparing positions: a band that exactly fills the page must not be
// pushed off it by rounding in the millimetre conversion.
constexpr double kEps = 0.01;

double dots(double mm) { return mm * kDotsPerMm; }
QRectF dots(const QRectF& mm) { return {dots(mm.x()), dots(mm.y()), dots(mm.width()), dots(mm.height())}; }

// Pixel sizes in page units make the text the same on every device: the PDF at
// 720 dpi, the printer and the preview only scale the painter.
QFont makeFont(const FontSpec& spec) {
  QFont f(spec.family);
  // A point is 1/72 inch, hence 10 units: 8.25 pt gives 82.5, rounded to 83. The floor of 1 is
  // there because QFont accepts no pixel size of zero.
  f.setPixelSize(std::max(1, static_cast<int>(std::lround(spec.pointSize * 10))));
  f.setBold(spec.bold);
  f.setItalic(spec.italic);
  f.setUnderline(spec.underline);
  // Hinting would fit glyphs to one device's pixels and change their widths, so line breaks would
  // no longer hold at another scale.
  f.setHintingPreference(QFont::PreferNoHinting);
  f.setStyleStrategy(QFont::ForceOutline);
  return f;
}

// QTextLayout breaks lines only at the Unicode line separator.
QString memoText(QString s) {
  // The pair must go first: otherwise "a\r\nb" would get two separators and an empty line between
  // a and b.
  s.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  s.replace(QChar('\r'), QChar::LineSeparator);
  s.replace(QChar('\n'), QChar::LineSeparator);
  s.replace(QChar('\t'), QChar(' '));
  return s;
}

// QTextLine objects only refer to their layout, so the layout is kept alongside the height for
// callers that draw or inspect its lines.
struct MemoLayout {
  std::unique_ptr<QTextLayout> layout;
  double height = 0;
};

// Breaks the text into lines of the element's width and stacks them from y = 0, all in page units.
// Pagination takes the height and the line positions from here and painting draws the same lines,
// so both must use the same text, font and options.
MemoLayout layoutMemo(const QString& text, const Element& e, const QFont& font) {
  MemoLayout m;
  m.layout = std::make_unique<QTextLayout>(memoText(text), font);
  QTextOption opt;
  // A single word wider than the box is broken inside the word rather than running out of it.
  opt.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  opt.setAlignment(e.alignment & Qt::AlignHorizontal_Mask);
  m.layout->setTextOption(opt);
  m.layout->setCacheEnabled(true);
  const double width = dots(e.rect.width());
  double y = 0;
  m.layout->beginLayout();
  for (;;) {
    QTextLine line = m.layout->createLine();
    if (!line.isValid()) break;
    line.setLineWidth(width);
    line.setPosition(QPointF(0, y));
    y += line.height();
  }
  m.layout->endLayout();
  m.height = y;
  return m;
}

// The enum's numeric values are band ids and array indexes here, so reordering BandKind moves
// bands.
int bandIndex(BandKind k) { return static_cast<int>(k); }

// What a text of one element's font needs, learned once: the advance of each character the
// font draws itself. A text of such characters is as wide as their sum give or take kerning,
// so most texts are known to fit their box without being shaped twice (once to measure,
// once to draw).
class Measure {
 public:
  explicit Measure(const QFont& font) : fm_(font), em_(font.pixelSize()) {}
  const QFontMetricsF& metrics() const { return fm_; }
  // True when the text surely fits in width on one line; false when it may not.
  bool surelyFits(const QString& text, double width) const {
    double sum = 0;
    for (const QChar ch : text) {
      const char16_t u = ch.unicode();
      // Characters beyond the table, surrogate halves among them, make the answer "may not fit",
      // and the caller then measures or lays out the text properly.
      if (u >= kChars) return false;
      float& a = advance_[u];
      // Control characters and those the font lacks are marked once as not its own: a line break
      // or a substitute font makes the sum of advances meaningless. This is also why a memo
      // containing a newline never passes as a single line.
      if (a == kUnknown) a = u < 0x20 || !fm_.inFont(ch) ? kNotOwn : static_cast<float>(fm_.horizontalAdvance(ch));
      if (a == kNotOwn) return false;
      sum += a;
    }
    // The margin of 8 percent and a quarter em covers kerning and overhang. With a 100 unit font,
    // advances adding up to 500 need 500 * 1.08 + 25 = 565 units of width.
    return sum * 1.08 + em_ * 0.25 <= width;
  }

 private:
  static constexpr char16_t kChars = 0x250;  // Latin, Latin-1 and Latin Extended-A
  // Markers in the advance table, negative so that they can't be mistaken for a measured width.
  static constexpr float kUnknown = -1, kNotOwn = -2;
  QFontMetricsF fm_;
  double em_;
  mutable std::vector<float> advance_ = std::vector<float>(kChars, kUnknown);
};

}  // namespace

// ---------------------------------------------------------------- elements

Element Element::label(QRectF rectMm, QString caption, FontSpec font, Qt::Alignment align) {
  Element e;
  e.kind = Kind::Label;
  e.rect = rectMm;
  e.text = std::move(caption);
  e.font = std::move(font);
  e.alignment = align;
  return e;
}

// The name is kept as text; prepare() looks it up and throws when the source has no such column.
Element Element::fieldText(QRectF rectMm, QString fieldName, FontSpec font, Qt::Alignment align) {
  Element e;
  e.kind = Kind::Field;
  e.rect = rectMm;
  e.field = std::move(fieldName);
  e.font = std::move(font);
  e.alignment = align;
  return e;
}

Element Element::memo(QRectF rectMm, QString fieldName, FontSpec font, Qt::Alignment align) {
  // A memo is a field that may grow: its rectangle's height is the least room it takes, and longer
  // text makes the band taller.
  Element e = fieldText(rectMm, std::move(fieldName), std::move(font), align);
  e.stretch = true;
  return e;
}

// A count without a field name counts rows; with one it counts the rows whose value isn't null. A
// sum needs the name.
Element Element::total(QRectF rectMm, QString fieldName, Aggregate what, int decimals, FontSpec font,
                       Qt::Alignment align) {
  Element e;
  e.kind = Kind::Total;
  e.rect = rectMm;
  e.field = std::move(fieldName);
  e.aggregate = what;
  e.decimals = decimals;
  e.font = std::move(font);
  e.alignment = align;
  return e;
}

Element Element::system(QRectF rectMm, SysData what, QString prefix, FontSpec font, Qt::Alignment align) {
  Element e;
  e.kind = Kind::System;
  e.rect = rectMm;
  e.sys = what;
  e.text = std::move(prefix);
  e.font = std::move(font);
  e.alignment = align;
  return e;
}

Element Element::hline(double y, double x1, double x2, double penWidthMm) {
  Element e;
  e.kind = Kind::Line;
  e.rect = QRectF(x1, y, x2 - x1, 0);
  e.penWidth = penWidthMm;
  return e;
}

Element Element::box(QRectF rectMm, double penWidthMm) {
  Element e;
  e.kind = Kind::Box;
  e.rect = rectMm;
  e.penWidth = penWidthMm;
  return e;
}

Element Element::picture(QRectF rectMm, QImage image) {
  Element e;
  e.kind = Kind::Image;
  e.rect = rectMm;
  e.image = std::move(image);
  return e;
}

// ---------------------------------------------------------------- report

Report::Report() = default;

QSizeF Report::pageSize() const {
  // A4 is the only paper; landscape swaps its sides, 210 x 297 to 297 x 210.
  const QSizeF a4 = QPageSize(QPageSize::A4).size(QPageSize::Millimeter);
  return orientation_ == QPageLayout::Landscape ? a4.transposed() : a4;
}

double Report::bodyWidth() const { return pageSize().width() - margins_.left() - margins_.right(); }

Band& Report::band(BandKind kind) { return bands_[bandIndex(kind)]; }
const Band& Report::band(BandKind kind) const { return bands_[bandIndex(kind)]; }

// Groups nest in the order they are added, the first being the outermost. Fill in the returned
// group before adding another, since the list may move its items when it grows.
Group& Report::addGroup(QString keyField) {
  Group g;
  g.field = std::move(keyField);
  groups_.append(std::move(g));
  return groups_.last();
}

// ---------------------------------------------------------------- layout

namespace {

// Built on first use and shared by all numbers: 1234.5 with two decimals comes out as 1.234,50,
// whatever the system's locale.
const QLocale& brazil() {
  static const QLocale loc(QLocale::Portuguese, QLocale::Brazil);
  return loc;
}

QString fixedNumber(double v, int decimals) { return brazil().toString(v, 'f', decimals); }

enum class Scope { All, Group, Page };

}  // namespace

struct Document::Impl {
  // The band pointers in BandRt lead into this copy, so its bands and groups must not change once
  // prepare() has filled the list.
  Report def;
  QDateTime printTime;

  // Bands by id: 0..5 the BandKind bands, then each group's header and footer.
  struct BandRt {
    // The vectors below run parallel to the band's elements: entry i of each belongs to element i.
    const Band* band = nullptr;
    Scope scope = Scope::All;
    std::vector<int> columns;  // per element: the source column of a field or total, else -1
    std::vector<QFont> fonts;
    std::vector<Measure> measures;
    // Memo elements: the height of one line of their font (laid out once), and of an empty text.
    mutable std::vector<double> lineHeight, emptyHeight;
  };
  std::vector<BandRt> bands;
  std::vector<int> groupKeys;  // source column of each group's key
  // Group 0 has ids 6 and 7, group 1 has 8 and 9. prepare() must append the bands in just this
  // order.
  static int headerId(int g) { return 6 + 2 * g; }
  static int footerId(int g) { return 7 + 2 * g; }

  // One band, or one slice of it, on a page. A band 9000 units high cut at 5000 gives a record
  // with slice 0 to 5000 on one page and another with 5000 to 9000 on the next, both with height
  // 9000.
  struct Placed {
    int band;
    int row;            // the row whose fields the band shows, -1 for none
    int from, to;       // rows its totals cover (to < from: none)
    double y;           // page units from the paper's top
    double sliceStart;  // part of the band shown on this page
    double sliceEnd;
    double height;      // whole band
  };
  struct Page {
    QList<Placed> bands;
  };
  QList<Page> pages;

  const RowSource* source() const { return def.source_; }
  const Band& band(int id) const { return *bands[static_cast<std::size_t>(id)].band; }

  QString elementText(int id, int i, int row, int from, int to, int page) const;
  // The height of a memo's text: one line when it surely fits on one, else laid out.
  double memoHeight(int id, int i, const QString& text) const;
  bool oneLine(int id, int i, const QString& text) const;
  double bandHeight(int id, int row) const;
  std::vector<std::pair<double, double>> memoLines(int id, int row) const;
  bool sameGroup(int r, int level) const;
  void paginate();
  void paintBand(QPainter& p, const Placed& pl, int page) const;
};

// Builds an element's text on demand, for measuring as well as painting. Totals are added up from
// the source at each call, over the rows from..to, and nothing is accumulated during layout.
QString Document::Impl::elementText(int id, int i, int row, int from, int to, int page) const {
  const BandRt& rt = bands[static_cast<std::size_t>(id)];
  const Element& e = rt.band->elements.at(i);
  const int col = rt.columns[static_cast<std::size_t>(i)];
  switch (e.kind) {
    case Element::Kind::Label:
      return e.text;
    case Element::Kind::Field: {
      // A source that lost rows since the layout shows them empty rather than reading past its end.
      if (row < 0 || col < 0 || !source() || row >= source()->rowCount()) return {};
      // A format function comes before the decimals setting and gets the raw value, null included.
      if (e.format) return e.format(source()->value(row, col));
      if (e.decimals >= 0) {
        const QVariant v = source()->value(row, col);
        bool ok = false;
        const double d = v.toDouble(&ok);
        // Only real numbers get fixed decimals. A string such as "007" would convert too, but goes
        // on to the source's own text and keeps its zeros; a null doesn't turn into 0.
        if (v.isValid() && !v.isNull() && ok && v.typeId() != QMetaType::QString) return fixedNumber(d, e.decimals);
      }
      return source()->text(row, col);
    }
    case Element::Kind::Total: {
      double sum = 0;
      qint64 count = 0;
      // Rows 3 to 7 give 5; the empty range 0 to -1 gives 0.
      if (col < 0) count = std::max(0, to - std::max(0, from) + 1);  // a count of rows
      if (source() && col >= 0)
        for (int r = std::max(0, from), last = std::min(to, source()->rowCount() - 1); r <= last; ++r) {
          const QVariant v = source()->value(r, col);
          // Nulls are left out of both the sum and the count.
          if (!v.isValid() || v.isNull()) continue;
          ++count;
          sum += v.toDouble();
        }
      const QVariant value = e.aggregate == Aggregate::Count ? QVariant(count) : QVariant(sum);
      // The function's result stands alone: the prefix in e.text is added only to the built-in
      // formats below.
      if (e.format) return e.format(value);
      if (e.aggregate == Aggregate::Count) return e.text + brazil().toString(count);
      return e.text + (e.decimals >= 0 ? fixedNumber(sum, e.decimals) : defaultText(sum, ColumnType::Number));
    }
    case Element::Kind::System: {
      QString v;
      switch (e.sys) {
        case SysData::Date:
          v = printTime.toString("dd/MM/yyyy");
          break;
        case SysData::Time:
          v = printTime.toString("hh:mm:ss");
          break;
        case SysData::DateTime:
          v = printTime.toString("dd/MM/yyyy hh:mm:ss");
          break;
        case SysData::PageNumber:
          v = QString::number(page + 1);
          break;
        case SysData::PageCount:
          // The number of pages is final only after paginate() has ended, which is why such texts
          // are made while painting.
          v = QString::number(pages.size());
          break;
        case SysData::PageNofM:
          v = QStringLiteral("%1 de %2").arg(page + 1).arg(pages.size());
          break;
        case SysData::RowNumber:
          v = row >= 0 ? QString::number(row + 1) : QString();
          break;
      }
      return e.text + v;
    }
    default:
      return {};
  }
}

// Both memoHeight() and paintBand() ask this, so the height reserved for a memo and the way it is
// drawn agree. Empty text answers false and has its own height.
bool Document::Impl::oneLine(int id, int i, const QString& text) const {
  const BandRt& rt = bands[static_cast<std::size_t>(id)];
  const Element& e = rt.band->elements.at(i);
  return !text.isEmpty() && rt.measures[static_cast<std::size_t>(i)].surelyFits(text, dots(e.rect.width()));
}

double Document::Impl::memoHeight(int id, int i, const QString& text) const {
  const BandRt& rt = bands[static_cast<std::size_t>(id)];
  const Element& e = rt.band->elements.at(i);
  const auto idx = static_cast<std::size_t>(i);
  if (oneLine(id, i, text)) {
    // A negative entry means not measured yet. One-line texts of an element share this height, so
    // a long list of short memos costs a single layout.
    if (rt.lineHeight[idx] < 0) rt.lineHeight[idx] = layoutMemo(QStringLiteral("X"), e, rt.fonts[idx]).height;
    return rt.lineHeight[idx];
  }
  if (text.isEmpty()) {
    if (rt.emptyHeight[idx] < 0) rt.emptyHeight[idx] = layoutMemo(QString(), e, rt.fonts[idx]).height;
    return rt.emptyHeight[idx];
  }
  return layoutMemo(text, e, rt.fonts[idx]).height;
}

// The declared height plus the largest excess of a stretching element over its own box. A box of
// 150 units whose text needs 400 adds 250; shorter text never shrinks the band, since grow starts
// at 0.
double Document::Impl::bandHeight(int id, int row) const {
  const BandRt& rt = bands[static_cast<std::size_t>(id)];
  const Band& b = *rt.band;
  if (!b.visible) return 0;
  const double fixed = dots(b.height);
  double grow = 0;
  for (int i = 0; i < b.elements.size(); ++i) {
    const Element& e = b.elements.at(i);
    if (!e.stretch) continue;
    // The row range 0 to -1 is empty and the page is 0: a height may depend on the row's fields
    // but not on totals or page numbers.
    grow = std::max(grow, memoHeight(id, i, elementText(id, i, row, 0, -1, 0)) - dots(e.rect.height()));
  }
  return fixed + grow;
}

// Top and bottom of each memo line, measured from the band's top. paginate() uses them to find
// heights where a cut goes through no line.
std::vector<std::pair<double, double>> Document::Impl::memoLines(int id, int row) const {
  std::vector<std::pair<double, double>> lines;
  const BandRt& rt = bands[static_cast<std::size_t>(id)];
  const Band& b = *rt.band;
  for (int i = 0; i < b.elements.size(); ++i) {
    const Element& e = b.elements.at(i);
    if (!e.stretch) continue;
    const MemoLayout m = layoutMemo(elementText(id, i, row, 0, -1, 0), e, rt.fonts[static_cast<std::size_t>(i)]);
    const double top = dots(e.rect.y());
    for (int l = 0; l < m.layout->lineCount(); ++l) {
      const QTextLine line = m.layout->lineAt(l);
      lines.emplace_back(top + line.y(), top + line.y() + line.height());
    }
  }
  return lines;
}

// Row r continues the group of level `level` that row r - 1 is in.
bool Document::Impl::sameGroup(int r, int level) const {
  // The first row has no predecessor, so it opens a group at every level.
  if (r <= 0) return false;
  // Outer keys are compared too: city "A" under one state and city "A" under the next are
  // different groups, although the city itself didn't change.
  for (int g = 0; g <= level; ++g) {
    const int c = groupKeys[static_cast<std::size_t>(g)];
    const QVariant a = source()->value(r - 1, c);
    const QVariant b = source()->value(r, c);
    const bool na = !a.isValid() || a.isNull();
    const bool nb = !b.isValid() || b.isNull();
    // Two nulls count as equal, a null and a value as different.
    if (na != nb || (!na && a != b)) return false;
  }
  return true;
}

// Walks the rows once and places bands from top to bottom, opening a page when the next band
// doesn't fit. Page footers are added in a second pass, as their totals need to know which rows
// each page received.
void Document::Impl::paginate() {
  const QSizeF size = def.pageSize();
  const QMarginsF m = def.margins();
  const double top = dots(m.top());
  const Band& footer = def.band(BandKind::PageFooter);
  const double footerHeight = footer.visible ? dots(footer.height) : 0;
  // The page footer's height is taken off in advance, so body bands can't run into it.
  const double bodyBottom = dots(size.height() - m.bottom()) - footerHeight;
  const int rows = source() ? source()->rowCount() : 0;
  const int levels = static_cast<int>(groupKeys.size());
  auto id = [](BandKind k) { return static_cast<int>(k); };

  // Last row of the group of each level that starts at each row.
  std::vector<std::vector<int>> groupEnd(static_cast<std::size_t>(levels), std::vector<int>(static_cast<std::size_t>(rows)));
  // Going backwards, a row takes over the end already found for the row after it: keys A, A, B
  // give 1, 1, 2. Headers need this, as they are placed before the group's rows are reached.
  for (int g = 0; g < levels; ++g)
    for (int r = rows - 1; r >= 0; --r)
      groupEnd[static_cast<std::size_t>(g)][static_cast<std::size_t>(r)] =
          (r == rows - 1 || !sameGroup(r + 1, g)) ? r : groupEnd[static_cast<std::size_t>(g)][static_cast<std::size_t>(r + 1)];

  double y = 0;
  // Tells a page with only headings from one with content. A band that doesn't fit moves to a new
  // page only when this is true; otherwise it would ask for fresh pages forever.
  bool pageHasBody = false;
  int nextRow = 0;
  std::vector<int> groupStart(static_cast<std::size_t>(levels), -1);  // -1: no open group
  // Counts groups over the whole report; a new outer group doesn't restart the inner numbers.
  std::vector<int> groupCount(static_cast<std::size_t>(levels), 0);

  auto place = [&](int band, int row, int from, int to, double start, double end, double height) {
    pages.last().bands.append(Placed{band, row, from, to, y, start, end, height});
    y += end - start;
  };
  // For headings: placed whole at the current y with no check for room, and skipped when hidden or
  // without height.
  auto placeFixed = [&](int band, int row, int from, int to) {
    const double h = bandHeight(band, row);
    if (h > 0) place(band, row, from, to, 0, h, h);
  };
  auto newPage = [&] {
    pages.append(Page{});
    y = top;
    pageHasBody = false;
    // Fields in the page headings show the row about to be placed; after the last row, the last
    // one. An empty source gives -1 and empty fields.
    const int ctx = rows ? std::min(nextRow, rows - 1) : -1;
    placeFixed(id(BandKind::PageHeader), ctx, 0, rows - 1);
    if (pages.size() == 1) placeFixed(id(BandKind::Title), ctx, 0, rows - 1);
    placeFixed(id(BandKind::ColumnHeader), ctx, 0, rows - 1);
    for (int g = 0; g < levels; ++g) {
      // Only groups still open have a start row, so a finished group's header isn't repeated.
      const int s = groupStart[static_cast<std::size_t>(g)];
      if (s >= 0 && def.groups_.at(g).repeatHeader)
        placeFixed(headerId(g), s, s, groupEnd[static_cast<std::size_t>(g)][static_cast<std::size_t>(s)]);
    }
    // Body placement relies on some room being left: without this check a cut band would advance
    // by nothing on each new page and never end.
    if (y >= bodyBottom - kEps) throw ReportError("Relatório: cabeçalho e rodapé não deixam espaço na página");
  };
  auto placeBody = [&](int band, int row, int from, int to) {
    const double h = bandHeight(band, row);
    if (h <= 0) return;
    // On a page that has no body yet a new one would offer no more room, so the band is cut below
    // instead.
    if (y + h > bodyBottom + kEps && pageHasBody) newPage();
    if (y + h <= bodyBottom + kEps) {
      place(band, row, from, to, 0, h, h);
      pageHasBody = true;
      return;
    }
    // Taller than a whole page body: continue on the next pages, cutting
    // between the lines of its memos.
    const auto lines = memoLines(band, row);
    double start = 0;
    for (;;) {
      const double avail = bodyBottom - y;
      double cut = start + avail;
      if (cut >= h - kEps) {
        place(band, row, from, to, start, h, h);
        pageHasBody = true;
        return;
      }
      // Repeats until the cut crosses no line, because moving it for one memo may hit a memo
      // beside it. With the cut at 500, a line from 480 to 520 moves it to 480; a neighbour's line
      // from 470 to 490 then moves it to 470.
      for (bool changed = true; changed;) {
        changed = false;
        for (const auto& [t, b] : lines)
          if (t > start + kEps && t < cut - kEps && b > cut + kEps) {
            cut = t;
            changed = true;
          }
      }
      if (cut <= start + kEps) cut = start + avail;  // one line taller than the page
      place(band, row, from, to, start, cut, h);
      pageHasBody = true;
      start = cut;
      newPage();
    }
  };
  auto closeGroups = [&](int fromLevel, int lastRow) {
    // Inner groups close first, so their footers stand above those of the groups around them.
    for (int g = levels - 1; g >= fromLevel; --g) {
      const int s = groupStart[static_cast<std::size_t>(g)];
      if (s < 0) continue;
      // Cleared before the footer is placed: if the footer moves to a new page, the closing
      // group's header must not be repeated there.
      groupStart[static_cast<std::size_t>(g)] = -1;
      placeBody(footerId(g), lastRow, s, lastRow);
    }
  };

  // Comes before the loop, so a report without rows still has a page with its headings.
  newPage();
  for (int r = 0; r < rows; ++r) {
    nextRow = r;
    // Finds the outermost level at which this row starts a new group. That level and those inside
    // it are closed and opened again, while the ones outside it go on.
    int level = 0;
    while (level < levels && sameGroup(r, level)) ++level;
    closeGroups(level, r - 1);
    for (int g = level; g < levels; ++g) {
      const Group& grp = def.groups_.at(g);
      const int n = groupCount[static_cast<std::size_t>(g)]++;
      // A newPageBefore function overrides the flag and gets the number of groups already begun at
      // this level. The flag alone doesn't break before the first group.
      const bool breakPage = grp.newPageBefore ? grp.newPageBefore(n) : (grp.newPage && n > 0);
      // Without body on the page a break would only leave a page of headings behind.
      if (breakPage && pageHasBody) newPage();
      groupStart[static_cast<std::size_t>(g)] = r;
      placeBody(headerId(g), r, r, groupEnd[static_cast<std::size_t>(g)][static_cast<std::size_t>(r)]);
    }
    if (def.band(BandKind::Detail).visible) placeBody(id(BandKind::Detail), r, r, r);
  }
  closeGroups(0, rows - 1);
  nextRow = rows;
  // The totals of the summary cover all rows; without rows the range 0 to -1 is empty.
  placeBody(id(BandKind::Summary), rows ? rows - 1 : -1, 0, rows - 1);

  if (footer.visible && footer.height > 0) {
    const double fy = dots(size.height() - m.bottom()) - footerHeight;
    for (Page& pg : pages) {
      // The first and last detail row found on the page become the range of the footer's totals,
      // which therefore are per page. With no detail both stay -1.
      int first = -1;
      int last = -1;
      for (const Placed& pl : pg.bands)
        if (pl.band == id(BandKind::Detail)) {
          if (first < 0) first = pl.row;
          last = pl.row;
        }
      // The footer's fields show the page's last detail row, or the row of its first band when it
      // has none.
      const int ctx = last >= 0 ? last : (pg.bands.isEmpty() ? -1 : pg.bands.first().row);
      pg.bands.append(Placed{id(BandKind::PageFooter), ctx, first, last, fy, 0, footerHeight, footerHeight});
    }
  }
}

// Draws the part of a band that its record assigns to this page. Element positions are relative to
// the band, so they are shifted by the left margin and by dy; nothing outside the slice is clipped
// away, elements are chosen by their top.
void Document::Impl::paintBand(QPainter& p, const Placed& pl, int page) const {
  const BandRt& rt = bands[static_cast<std::size_t>(pl.band)];
  const Band& b = *rt.band;
  const double left = dots(def.margins().left());
  const bool firstSlice = pl.sliceStart <= kEps;
  const bool lastSlice = pl.sliceEnd >= pl.height - kEps;
  // Band-local y to page y.
  const double dy = pl.y - pl.sliceStart;
  // Gives a top edge on a cut to one slice only: with slices 0 to 5000 and 5000 to 9000, a top at
  // 5000 belongs to the second. The first and last slice also take tops that lie outside the
  // band's height.
  auto inSlice = [&](double top) {
    return (top >= pl.sliceStart - kEps || firstSlice) && (top < pl.sliceEnd - kEps || lastSlice);
  };

  // The painter's font and pen are set again only when an element needs others.
  const QFont* font = nullptr;
  QColor pen = p.pen().color();
  for (int i = 0; i < b.elements.size(); ++i) {
    const Element& e = b.elements.at(i);
    const auto idx = static_cast<std::size_t>(i);
    const QRectF r = dots(e.rect).translated(left, 0);
    switch (e.kind) {
      case Element::Kind::Line:
      case Element::Kind::Box: {
        if (!inSlice(r.top())) break;
        // At least one unit wide: in Qt a width of 0 means a cosmetic pen, one device pixel thick
        // at any scale.
        p.setPen(QPen(e.color, std::max(1.0, dots(e.penWidth))));
        pen = QColor();  // a wide pen now: set again before text
        p.setBrush(Qt::NoBrush);
        if (e.kind == Element::Kind::Line)
          p.drawLine(QPointF(r.left(), r.top() + dy), QPointF(r.right(), r.top() + dy));
        else
          p.drawRect(r.translated(0, dy));
        break;
      }
      case Element::Kind::Image: {
        if (!inSlice(r.top()) || e.image.isNull()) break;
        QSizeF s = e.image.size();
        // The picture keeps its proportions and is centred in what remains of its box.
        s.scale(r.size(), Qt::KeepAspectRatio);
        const QRectF target(r.left() + (r.width() - s.width()) / 2, r.top() + dy + (r.height() - s.height()) / 2,
                            s.width(), s.height());
        p.drawImage(target, e.image);
        break;
      }
      default: {
        // A memo can't be dismissed by its top, as its later lines may belong to this slice; they
        // are tested one by one below.
        if (!e.stretch && !inSlice(r.top())) break;
        const QString text = elementText(pl.band, i, pl.row, pl.from, pl.to, page);
        if (text.isEmpty()) break;
        if (e.color != pen) {
          pen = e.color;
          p.setPen(pen);
        }
        if (e.stretch && !oneLine(pl.band, i, text)) {
          const MemoLayout m = layoutMemo(text, e, rt.fonts[idx]);
          for (int l = 0; l < m.layout->lineCount(); ++l) {
            const QTextLine line = m.layout->lineAt(l);
            if (!inSlice(r.top() + line.y())) continue;
            line.draw(&p, QPointF(r.left(), r.top() + dy));
          }
          break;
        }
        // Comparing addresses is enough, because the fonts stay in place once the document is
        // prepared.
        if (font != &rt.fonts[idx]) {
          font = &rt.fonts[idx];
          p.setFont(*font);
        }
        const Measure& measure = rt.measures[idx];
        if (e.stretch) {
          // A memo on one line: its line at the top of its box.
          p.drawText(QRectF(r.left(), r.top() + dy, r.width(), memoHeight(pl.band, i, text)),
                     static_cast<int>(e.alignment & Qt::AlignHorizontal_Mask) | Qt::AlignTop, text);
          break;
        }
        const QFontMetricsF& fm = measure.metrics();
        const QRectF target = r.translated(0, dy);
        const int flags = static_cast<int>(e.alignment);
        bool overflow;
        // Text with line breaks needs its bounding box measured. For a single line the cheap width
        // test comes first, and the full measurement only runs when that can't vouch for it.
        if (text.contains(QChar('\n'))) {
          const QRectF need = fm.boundingRect(target, flags, text);
          overflow = need.width() > target.width() + kEps || need.height() > target.height() + kEps;
        } else {
          overflow = fm.height() > target.height() + kEps ||
                     (!measure.surelyFits(text, target.width()) && fm.horizontalAdvance(text) > target.width() + kEps);
        }
        if (overflow) {
          // A fixed-size text keeps to its box, as the layout drew it.
          p.save();
          // Intersecting keeps any clip the caller has set, and save and restore limit this one to
          // a single text.
          p.setClipRect(target, Qt::IntersectClip);
          p.drawText(target, flags, text);
          p.restore();
        } else {
          p.drawText(target, flags, text);
        }
        break;
      }
    }
  }
}

Document Report::prepare() const {
  auto impl = std::make_shared<Document::Impl>();
  impl->def = *this;
  // Fixed once, so all pages, and a later print of the same document, carry the same time.
  impl->printTime = printTime_.isValid() ? printTime_ : QDateTime::currentDateTime();
  const Report& def = impl->def;  // the copy the document keeps: its bands are the ones referenced
  auto column = [&](const QString& field) {
    // Without a source a field isn't found, so such a report may hold only elements that need no
    // column.
    const int c = source_ ? source_->columnIndex(field) : -1;
    if (c < 0) throw ReportError("Relatório: campo inexistente: " + field.toStdString());
    return c;
  };
  auto addBand = [&](const Band& b, Scope scope) {
    Document::Impl::BandRt rt;
    rt.band = &b;
    rt.scope = scope;
    for (const Element& e : b.elements) {
      // A count with an empty name gets -1, which elementText() takes as counting rows. A sum
      // without a name goes through the lookup like any other field.
      const bool needsColumn = e.kind == Element::Kind::Field ||
                               (e.kind == Element::Kind::Total && e.aggregate == Aggregate::Sum) ||
                               (e.kind == Element::Kind::Total && !e.field.isEmpty());
      rt.columns.push_back(needsColumn ? column(e.field) : -1);
      rt.fonts.push_back(makeFont(e.font));
      rt.measures.emplace_back(rt.fonts.back());
      rt.lineHeight.push_back(-1);
      rt.emptyHeight.push_back(-1);
    }
    impl->bands.push_back(std::move(rt));
  };
  // The six fixed bands come first and each group's header and footer follow, so that positions in
  // the list equal the ids used by the layout.
  for (int k = 0; k < 6; ++k)
    addBand(def.bands_[k], k == bandIndex(BandKind::PageFooter) ? Scope::Page : Scope::All);
  for (const Group& g : def.groups_) {
    impl->groupKeys.push_back(column(g.field));
    addBand(g.header, Scope::Group);
    addBand(g.footer, Scope::Group);
  }
  // Needs the complete band list and the group keys, so it comes last.
  impl->paginate();
  Document doc;
  doc.d_ = std::move(impl);
  return doc;
}

// ---------------------------------------------------------------- output

int Document::pageCount() const { return d_ ? static_cast<int>(d_->pages.size()) : 0; }

QPageLayout Document::pageLayout() const {
  // No margins here: positions are already measured from the paper's edge with the report's
  // margins included, and a second set would shift the page.
  return QPageLayout(QPageSize(QPageSize::A4), d_ ? d_->def.orientation() : QPageLayout::Portrait,
                     QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

QSizeF Document::pageSize() const { return d_ ? d_->def.pageSize() : QSizeF(); }

QString Document::title() const { return d_ ? d_->def.title : QString(); }

// Expects a painter scaled so that one unit is a page unit. A page number out of range paints
// nothing, and the painter's state is given back as it was.
void Document::paintPage(QPainter& painter, int page) const {
  if (!d_ || page < 0 || page >= d_->pages.size()) return;
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setRenderHint(QPainter::TextAntialiasing, true);
  painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
  for (const auto& pl : d_->pages.at(page).bands) d_->paintBand(painter, pl, page);
  painter.restore();
}

QImage Document::pageImage(int page, double dpi) const {
  const QSizeF mm = pageSize();
  const double scale = dpi / kUnitsPerInch;
  // A4 at 96 dpi gives 793.7 x 1122.5, rounded up to 794 x 1123 pixels. The floor of 1 covers a
  // document without pages, whose size is invalid.
  QImage img(std::max(1, static_cast<int>(std::ceil(dots(mm.width()) * scale))),
             std::max(1, static_cast<int>(std::ceil(dots(mm.height()) * scale))), QImage::Format_RGB32);
  // QImage wants dots per metre: 96 dpi is 3780.
  img.setDotsPerMeterX(static_cast<int>(std::lround(dpi / 0.0254)));
  img.setDotsPerMeterY(static_cast<int>(std::lround(dpi / 0.0254)));
  img.fill(Qt::white);
  QPainter p(&img);
  p.scale(scale, scale);
  paintPage(p, page);
  p.end();
  return img;
}

void Document::writePdf(QIODevice* device) const {
  QPdfWriter writer(device);
  // With the resolution equal to the page units the painter needs no scaling.
  writer.setResolution(static_cast<int>(kUnitsPerInch));
  writer.setPageLayout(pageLayout());
  writer.setTitle(title());
  writer.setCreator(QStringLiteral("Varno"));
  QPainter p;
  if (!p.begin(&writer)) throw ReportError("Não foi possível gerar o PDF");
  for (int i = 0; i < pageCount(); ++i) {
    // Starting the painter already opens the first page, so a new one is begun only between pages.
    if (i > 0) writer.newPage();
    paintPage(p, i);
  }
  p.end();
}

void Document::writePdf(const QString& path) const {
  // QSaveFile writes to a temporary file and replaces the target on commit, so an error on the way
  // leaves an existing file as it was.
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly))
    throw ReportError(("Não foi possível gravar o arquivo " + path + ": " + file.errorString()).toStdString());
  writePdf(&file);
  // Write errors that came up along the way also surface here.
  if (!file.commit())
    throw ReportError(("Não foi possível gravar o arquivo " + path + ": " + file.errorString()).toStdString());
}

void Document::print(QPrinter& printer) const {
  // Puts the origin at the paper's corner rather than at the printable area, to match the page
  // units.
  printer.setFullPage(true);
  printer.setPageLayout(pageLayout());
  if (!printer.docName().size()) printer.setDocName(title());
  int from = 1;
  int to = pageCount();
  // Printer pages count from 1, and 0 means not set. With 10 pages, from 3 and no end prints 3 to
  // 10; an end past the last page is cut to it.
  if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
    from = std::max(1, printer.fromPage());
    to = std::min(pageCount(), printer.toPage() > 0 ? printer.toPage() : pageCount());
  }
  QPainter p;
  if (!p.begin(&printer)) throw ReportError("Não foi possível abrir a impressora");
  // A printer at 1200 dpi gives 1200 / 720, about 1.67 dots per page unit.
  const double scale = printer.resolution() / kUnitsPerInch;
  p.scale(scale, scale);
  for (int i = from; i <= to; ++i) {
    if (i > from) printer.newPage();
    paintPage(p, i - 1);
  }
  p.end();
}

}  // namespace varno::report
