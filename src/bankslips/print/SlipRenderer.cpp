/*
 * Draws the bands of a slip form with a QPainter, the same way for pictures, printers and PDF.
 * renderPage() asks the form for its placements, takes those of the wanted page and passes each
 * band to drawBand(), which picks a drawing function per element kind and then draws the rules.
 * Coordinates stay in units of 1/96 inch until Mapper turns them into device pixels, while fonts
 * are sized in points and follow the device's resolution. Both must agree, so the scale has to be
 * the device's logical dpi divided by 96. A SlipPdfDocument takes its add() calls first and
 * finish() at the end.
 */
#include "bankslips/print/SlipRenderer.h"

#include <QFont>
#include <QFontMetricsF>
#include <QIODevice>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPen>
#include <QTextLayout>
#include <QTextOption>

#include <algorithm>
#include <map>
#include <tuple>
#include <vector>
#include <cmath>
#include <mutex>
#include <stdexcept>

namespace varno::bankslips {

namespace {

// Row distance in units for each point of font size: 7 pt gives 7 * 1.532, about 10.72 units.
constexpr double kLinePitchPerPoint = 96.0 / 72.0 * 1.149;

int alignFlags(SlipAlign a) {
  switch (a) {
    case SlipAlign::Center: return Qt::AlignHCenter;
    case SlipAlign::Right: return Qt::AlignRight;
    case SlipAlign::Justify: return Qt::AlignJustify;
    default: return Qt::AlignLeft;
  }
}

// Adds the band origin before scaling: with k = 12.5 and origin (10, 20), a box at (3, 15) of 137
// x 16 units becomes (162.5, 437.5) of 1712.5 x 200 pixels.
struct Mapper {
  double k;   // device pixels per unit
  QPointF o;  // band origin in units on the page
  QRectF r(const QRectF& u) const {
    return QRectF((o.x() + u.x()) * k, (o.y() + u.y()) * k, u.width() * k, u.height() * k);
  }
};

QFont fontOf(const SlipElement& e) {
  QFont f(e.family);
  f.setPointSizeF(e.pointSize);
  f.setBold(e.bold);
  f.setStyleStrategy(QFont::PreferOutline);
  return f;
}

// What a page of slips draws with, made once per face and not again for each element of
// each slip: fonts, and the advances of the characters each draws itself (a text of them is
// as wide as their sum give or take kerning, so most lines are known to fit without being
// laid out to find out).
}  // namespace

// Stands outside the unnamed namespace because the header declares it for SlipPdfDocument, which
// keeps one for all its forms; the free functions make one per call.
class SlipFaces {
 public:
  struct Face {
    QFont font;
    QFontMetricsF metrics;
    // Advances are measured when a character first appears: -1 is not yet measured, -2 marks
    // control characters and glyphs the font lacks. Characters from U+0250 up have no entry.
    std::vector<float> advance = std::vector<float>(0x250, -1);
    explicit Face(const QFont& f) : font(f), metrics(f) {}
    // True when the text surely fits in width (device pixels) on one line.
    bool surelyFits(const QString& text, double width) {
      double sum = 0;
      for (const QChar ch : text) {
        const char16_t u = ch.unicode();
        if (u >= advance.size()) return false;
        float& a = advance[u];
        if (a == -1) a = u < 0x20 || !metrics.inFont(ch) ? -2 : static_cast<float>(metrics.horizontalAdvance(ch));
        if (a == -2) return false;
        sum += a;
      }
      // The margin covers what a plain sum misses, such as kerning. For 7 pt and a width of 502, a
      // sum of 460 gives 499.25 and passes; 463 gives 502.49 and fails. False only means that the
      // text must be laid out to know.
      return sum * 1.08 + font.pointSizeF() * 0.35 <= width;
    }
  };
  Face& of(const SlipElement& e, QPainter& p) {
    // The device resolution is part of the key, since the same font has other advances at 96 dpi
    // than at 1200.
    const auto key = std::make_tuple(e.family, e.pointSize, e.bold, p.device()->logicalDpiX(), p.device()->logicalDpiY());
    auto it = faces_.find(key);
    if (it == faces_.end()) {
      // Metrics of the painter's device: its resolution sets the advances.
      QFont f = fontOf(e);
      it = faces_.emplace(key, Face(QFont(f, p.device()))).first;
    }
    // Map nodes do not move, so references returned earlier, and current_, stay valid as faces are
    // added.
    return it->second;
  }
  // Sets the painter's font unless it is the one set last.
  void use(QPainter& p, const Face& f) {
    // Comparing the pointer is not enough: drawPicture() sets a font of its own, and restore()
    // brings back an older one.
    if (current_ == &f && p.font() == f.font) return;
    p.setFont(f.font);
    current_ = &f;
  }

 private:
  std::map<std::tuple<QString, double, bool, int, int>, Face> faces_;
  const Face* current_ = nullptr;
};

namespace {
using Faces = SlipFaces;

void drawLabel(QPainter& p, const SlipElement& e, const Mapper& m, Faces& faces) {
  if (e.text.isEmpty()) return;
  faces.use(p, faces.of(e, p));
  // Long texts wrap at blanks inside the box; QPainter clips them to the box only
  // when they do not fit.
  p.drawText(m.r(e.rect), alignFlags(e.align) | Qt::AlignTop | Qt::TextWordWrap, e.text);
}

void drawMemo(QPainter& p, const SlipElement& e, const Mapper& m, Faces& faces) {
  const QStringList lines = e.visibleLines();
  if (lines.isEmpty()) return;
  Faces::Face& face = faces.of(e, p);
  const QFont& f = face.font;
  const QRectF box = m.r(e.rect);
  // The pitch comes from the point size, not the font metrics, so both branches space rows alike.
  // In a 105-unit box 7 pt text fits 9 lines (96.5 units); a tenth needs 107.2 and leads to the
  // slower branch.
  const double pitch = e.pointSize * kLinePitchPerPoint * m.k;
  // Items that each fit on one line, lines that fit the box: each drawn as it stands, with
  // nothing to cut (an item's only line is its last: never justified).
  bool plain = lines.size() * pitch <= box.height();
  for (int i = 0; plain && i < lines.size(); ++i) plain = face.surelyFits(lines[i], box.width());
  if (plain) {
    faces.use(p, face);
    const int flags = (e.align == SlipAlign::Justify ? Qt::AlignLeft : alignFlags(e.align)) | Qt::AlignTop;
    double y = box.top();
    for (const QString& item : lines) {
      if (!item.isEmpty()) p.drawText(QRectF(box.left(), y, box.width(), pitch), flags, item);
      y += pitch;
    }
    return;
  }
  QTextOption option(e.align == SlipAlign::Justify ? Qt::AlignJustify : Qt::Alignment(alignFlags(e.align)));
  option.setWrapMode(QTextOption::WordWrap);
  p.save();
  p.setClipRect(box, Qt::IntersectClip);
  double y = 0;
  // One item a line; an item longer than the box wraps, its wrapped rows justified.
  for (const QString& item : lines) {
    QTextLayout layout(item, f, p.device());
    layout.setTextOption(option);
    layout.beginLayout();
    int rows = 0;
    for (QTextLine row = layout.createLine(); row.isValid(); row = layout.createLine()) {
      row.setLineWidth(box.width());
      row.setPosition(QPointF(0, y + rows * pitch));
      ++rows;
    }
    layout.endLayout();
    // Only the item's first row is tested; later rows of a wrapped item that pass the bottom are
    // cut by the clip. Half a unit of overrun is allowed.
    if (box.top() + y + pitch > box.bottom() + 0.5 * m.k) break;
    layout.draw(&p, box.topLeft());
    y += std::max(rows, 1) * pitch;
  }
  p.restore();
}

void drawPicture(QPainter& p, const SlipElement& e, const Mapper& m) {
  const QRectF box = m.r(e.rect);
  if (e.picture.isNull()) {
    // A logo slot without its picture may carry the bank's name instead.
    if (e.text.isEmpty()) return;
    QFont f(e.family);
    f.setPointSizeF(10);
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::black);
    p.drawText(box, Qt::AlignCenter | Qt::TextWordWrap, e.text);
    return;
  }
  switch (e.pictureMode) {
    case SlipPictureMode::Stretch:
      p.drawImage(box, e.picture);
      break;
    case SlipPictureMode::Natural: {
      // Picture pixels at 96 per inch, cut at the element's edges.
      p.save();
      // A picture 150 pixels wide in a 120-unit box loses its right 30 pixels; AutoSize draws it
      // whole, past the edge.
      p.setClipRect(box, Qt::IntersectClip);
      p.drawImage(QRectF(box.topLeft(), QSizeF(e.picture.width() * m.k, e.picture.height() * m.k)), e.picture);
      p.restore();
      break;
    }
    case SlipPictureMode::AutoSize:
      p.drawImage(QRectF(box.topLeft(), QSizeF(e.picture.width() * m.k, e.picture.height() * m.k)), e.picture);
      break;
  }
}

void drawBarCode(QPainter& p, const SlipElement& e, const Mapper& m, SlipBars bars) {
  const QRectF box = m.r(e.rect);
  if (bars == SlipBars::Bitmap && !e.picture.isNull()) {
    p.drawImage(box, e.picture);
    return;
  }
  const QString& pat = e.barPattern;
  if (pat.isEmpty() || pat == QLatin1String("Erro")) return;
  int modules = 0;
  // Bars and spaces alternate, starting with a bar; '1' is three modules wide, any other character
  // one. Over 415 pixels the pattern "100" has 5 modules of 83: a bar of 249, a space of 83 and a
  // bar of 83.
  for (QChar c : pat) modules += c == QLatin1Char('1') ? 3 : 1;
  const double w = box.width() / modules;
  double x = box.left();
  p.save();
  p.setPen(Qt::NoPen);
  p.setBrush(Qt::black);
  for (int i = 0; i < pat.size(); ++i) {
    const double step = (pat[i] == QLatin1Char('1') ? 3 : 1) * w;
    if (i % 2 == 0) p.drawRect(QRectF(x, box.top(), step, box.height()));
    x += step;
  }
  p.restore();
}

void drawRule(QPainter& p, const SlipRule& r, const Mapper& m) {
  if (r.dotted) {
    QPen pen(Qt::black, std::max(1.0, m.k * 0.75), Qt::DotLine);
    p.setPen(pen);
    const QRectF a = m.r(QRectF(r.from, r.at, r.to - r.from, 0));
    p.drawLine(QPointF(a.left(), a.top()), QPointF(a.right(), a.top()));
    return;
  }
  // Both ends belong to a solid rule, hence the + 1: from 0 to 716 fills 717 units.
  const QRectF line = r.horizontal ? m.r(QRectF(r.from, r.at, r.to - r.from + 1, 1))
                                   : m.r(QRectF(r.at, r.from, 1, r.to - r.from + 1));
  p.fillRect(line, Qt::black);
}

void drawBand(QPainter& p, const SlipBand& b, const Mapper& m, SlipBars bars, Faces& faces) {
  // List order is drawing order, so a later element covers an earlier one, and the band's rules
  // lie on top of them all.
  for (const SlipElement& e : b.elements) {
    if (!e.visible) continue;
    switch (e.kind) {
      case SlipElementKind::Label: drawLabel(p, e, m, faces); break;
      case SlipElementKind::Memo: drawMemo(p, e, m, faces); break;
      case SlipElementKind::Picture: drawPicture(p, e, m); break;
      case SlipElementKind::BarCode: drawBarCode(p, e, m, bars); break;
    }
    if (e.box) {
      drawRule(p, SlipRule{false, e.rect.left(), e.rect.top(), e.rect.bottom(), false}, m);
      drawRule(p, SlipRule{false, e.rect.right(), e.rect.top(), e.rect.bottom(), false}, m);
    }
  }
  for (const SlipRule& r : b.rules) drawRule(p, r, m);
}

}  // namespace

void ensureSlipFonts() {
  static std::once_flag once;
  std::call_once(once, [] {
    if (QFont::substitute(QStringLiteral("Arial")) != QLatin1String("Liberation Sans"))
      QFont::insertSubstitution(QStringLiteral("Arial"), QStringLiteral("Liberation Sans"));
  });
}

namespace {

void renderPage(const SlipForm& form, int page, QPainter& painter, double dotsPerUnit, SlipBars bars, SlipFaces& faces) {
  ensureSlipFonts();
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.setRenderHint(QPainter::TextAntialiasing, true);
  painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
  painter.setPen(Qt::black);
  for (const SlipPlacement& pl : form.paginate()) {
    if (pl.page != page) continue;
    const SlipBand& b = form.bands[static_cast<size_t>(pl.band)];
    drawBand(painter, b, Mapper{dotsPerUnit, pl.rect.topLeft()}, bars, faces);
  }
  painter.restore();
}

void renderPages(const SlipForm& form, QPagedPaintDevice& device, QPainter& painter, bool firstOnDevice, SlipFaces& faces) {
  const double k = device.logicalDpiY() / 96.0;
  const int n = form.pageCount();
  for (int i = 0; i < n; ++i) {
    // A device opens with a page ready, so only the first page of its first form skips newPage().
    if (i > 0 || !firstOnDevice) device.newPage();
    renderPage(form, i, painter, k, SlipBars::Vector, faces);
  }
}

}  // namespace

void renderSlipPage(const SlipForm& form, int page, QPainter& painter, double dotsPerUnit, SlipBars bars) {
  SlipFaces faces;
  renderPage(form, page, painter, dotsPerUnit, bars, faces);
}

void renderSlipPages(const SlipForm& form, QPagedPaintDevice& device, QPainter& painter, bool firstOnDevice) {
  SlipFaces faces;
  renderPages(form, device, painter, firstOnDevice, faces);
}

QImage renderSlipPageImage(const SlipForm& form, int page, double dpi, SlipBars bars) {
  const double k = dpi / 96.0;
  QImage img(static_cast<int>(std::lround(SlipPage::width() * k)), static_cast<int>(std::lround(SlipPage::height() * k)),
             QImage::Format_RGB32);
  // The image must carry its resolution, or point-sized fonts would not match the scale k; 96 dpi
  // is stored as 3780 dots per metre.
  const int dpm = static_cast<int>(std::lround(dpi / 0.0254));
  img.setDotsPerMeterX(dpm);
  img.setDotsPerMeterY(dpm);
  img.fill(Qt::white);
  QPainter p(&img);
  renderSlipPage(form, page, p, k, bars);
  p.end();
  return img;
}

SlipPdfDocument::SlipPdfDocument(QIODevice* out, const QString& title) : m_out(out), m_faces(std::make_unique<SlipFaces>()) {
  ensureSlipFonts();
  m_writer = std::make_unique<QPdfWriter>(out);
  m_writer->setResolution(1200);
  m_writer->setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0),
                                      QPageLayout::Millimeter));
  m_writer->setTitle(title);
  m_writer->setCreator(QStringLiteral("varno"));
}

SlipPdfDocument::~SlipPdfDocument() {
  // Closes a document that never reached finish(), for example after an exception, while the
  // writer the painter draws on still exists.
  if (m_painter && m_painter->isActive()) m_painter->end();
}

void SlipPdfDocument::add(const SlipForm& form) {
  if (!m_painter) {
    m_painter = std::make_unique<QPainter>();
    // The painter stays active over all forms, because ending it would end the PDF.
    if (!m_painter->begin(m_writer.get())) throw std::runtime_error("não foi possível iniciar o documento PDF");
    renderPages(form, *m_writer, *m_painter, true, *m_faces);
  } else {
    renderPages(form, *m_writer, *m_painter, false, *m_faces);
  }
  m_pages += form.pageCount();
}

void SlipPdfDocument::finish() {
  if (!m_painter) {
    // An empty document still needs one page to be a valid PDF.
    m_painter = std::make_unique<QPainter>();
    if (!m_painter->begin(m_writer.get())) throw std::runtime_error("não foi possível iniciar o documento PDF");
  }
  // end() writes out the rest of the file. A second finish() finds the painter inactive and does
  // nothing.
  if (m_painter->isActive() && !m_painter->end()) throw std::runtime_error("não foi possível gravar o documento PDF");
}

}  // namespace varno::bankslips
