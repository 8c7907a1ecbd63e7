#pragma once
// Layout model of a printed bank slip: bands (parts) stacked on A4 pages, each with
// text elements, memos, pictures, a bar code and ruled lines. Positions are in form
// units of 1/96 inch relative to the band's top-left corner. The fills write into
// this model; one renderer draws it for the preview, the printer, the PDF and the
// pictures.

#include <QImage>
#include <QRect>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <vector>

namespace varno::bankslips {

enum class SlipAlign { Left, Center, Right, Justify };
enum class SlipElementKind { Label, Memo, Picture, BarCode };
// Pictures: stretched to the element, natural size, or element sized to the picture.
enum class SlipPictureMode { Stretch, Natural, AutoSize };

struct SlipElement {
  QString name;
  SlipElementKind kind = SlipElementKind::Label;
  QRect rect;  // units, relative to the band
  double pointSize = 8;
  bool bold = false;
  QString family = QStringLiteral("Arial");
  SlipAlign align = SlipAlign::Left;
  bool box = false;  // vertical rules on the left and right edges (bank code)
  bool visible = true;
  QString text;       // labels
  QStringList lines;  // memos: one item a line
  QImage picture;     // pictures; the bar-code bitmap for the picture outputs
  SlipPictureMode pictureMode = SlipPictureMode::Stretch;
  QString logoBank;    // logo elements: the bank code whose logo this element holds
  QString barPattern;  // bar code: "0"/"1" elements, odd positions bars (narrow 1, wide 3)

  // Memo lines that fit the fixed height; the rest is cut.
  int memoCapacity() const;
  QStringList visibleLines() const;
};

struct SlipRule {
  bool horizontal = true;
  int at = 0;  // y of a horizontal rule, x of a vertical one
  int from = 0;
  int to = 0;
  bool dotted = false;
};

struct SlipBand {
  QString name;
  int height = 0;
  bool enabled = true;
  std::vector<SlipElement> elements;  // drawing order: later above earlier
  std::vector<SlipRule> rules;

  SlipElement* find(const QString& name);
  const SlipElement* find(const QString& name) const;
  SlipElement& element(const QString& name);  // throws std::out_of_range
  void remove(const QString& name);
  void bringToFront(const QString& name);
  void sendToBack(const QString& name);
  void removeRule(bool horizontal, int at);
};

// Where a band landed: page (from 0) and its top-left corner on the page in units.
struct SlipPlacement {
  int band = -1;
  int page = 0;
  QRectF rect;
};

// A4 portrait, margins top 5 mm, bottom 0, left 10 mm, right 10 mm.
struct SlipPage {
  static constexpr double kUnitsPerMm = 96.0 / 25.4;
  static constexpr double kWidthMm = 210.0;
  static constexpr double kHeightMm = 297.0;
  static constexpr double kTopMm = 5.0;
  static constexpr double kBottomMm = 0.0;
  static constexpr double kLeftMm = 10.0;
  static constexpr double kRightMm = 10.0;
  static double width() { return kWidthMm * kUnitsPerMm; }
  static double height() { return kHeightMm * kUnitsPerMm; }
  static double top() { return kTopMm * kUnitsPerMm; }
  static double left() { return kLeftMm * kUnitsPerMm; }
  static double usableBottom() { return height() - kBottomMm * kUnitsPerMm; }
};

class SlipForm {
 public:
  explicit SlipForm(QString className) : m_className(std::move(className)) {}
  virtual ~SlipForm() = default;

  const QString& className() const { return m_className; }
  QString ReportTitle;
  std::vector<SlipBand> bands;

  SlipBand& band(const QString& name);  // throws std::out_of_range
  const SlipBand& band(const QString& name) const;
  // Element by name across all bands.
  SlipElement* find(const QString& name);
  const SlipElement* find(const QString& name) const;
  SlipElement& el(const QString& name);  // throws std::out_of_range

  // Parts follow each other from the top margin; a part never splits and one that
  // does not fit the rest of the page starts the next page.
  std::vector<SlipPlacement> paginate() const;
  int pageCount() const;
  // The band's rectangle and page after pagination; page -1 when it does not print.
  SlipPlacement placement(const QString& bandName) const;

 private:
  QString m_className;
};

// Band names of every form.
inline constexpr const char* kBandEntrega = "QRBandComprovanteEntrega";
inline constexpr const char* kBandRecibo = "QRSubDetail1";
inline constexpr const char* kBandRegistro = "QRFichaRegistro";
inline constexpr const char* kBandCompensacao = "bandDetalhe";

// The four print forms.
class TBoleto : public SlipForm {
 public:
  TBoleto();

 protected:
  explicit TBoleto(QString className);
};

class TBoleto021 : public TBoleto {
 public:
  TBoleto021();
};

class TBoleto104 : public TBoleto {
 public:
  TBoleto104();
};

class TBoletoSemRegistro : public TBoleto {
 public:
  TBoletoSemRegistro();
};

}  // namespace varno::bankslips
