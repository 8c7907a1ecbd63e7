/*
 * Builds a printable listing from a data grid and shows it in a preview window. CriaRelatorio
 * picks and measures the grid's columns, and Montagem places them from left to right in the title
 * and detail bands, turning the page to landscape when they need the room. Prepara then adds the
 * page header and footer and produces the document that Preview displays. CriaRelatorio has to run
 * before Prepara, because header and footer are laid out to the page width that the columns
 * settled.
 */
#include "forms/U_Listagem.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QTableView>
#include <algorithm>

#include "common/RotinasBanco.h"
#include "forms/DatasetRowSource.h"
#include "forms/U_Preview.h"
#include "platform/db/Dataset.h"
#include "platform/db/Field.h"
#include "platform/ui/DataGrid.h"

namespace varno::forms {

TF_Listagem* F_Listagem = nullptr;
TF_Listagem5* F_Listagem5 = nullptr;

using report::BandKind;
using report::Element;
using report::FontSpec;

// Takes 96 pixels to the inch, so a 192 pixel column prints 50.8 mm wide.
double PixelsParaMm(double pixels) { return pixels * 25.4 / 96.0; }

namespace {

constexpr double kAlturaCabecalho = 18;  // mm, page header band
constexpr double kAlturaRodape = 8;      // mm, page footer band
constexpr double kAlturaTitulos = 6;     // mm, column header band
constexpr double kAlturaDetalhe = 5;     // mm, detail band
constexpr int kEspaco = 10;              // pixels between columns

// Width of a column in pixels as the grid shows it (hidden ones as they would be).
int larguraColuna(const ui::DataGrid& grid, int i) {
  const ui::GridColumn& c = grid.column(i);
  // A width set on the column wins, then the width on screen, then an estimate from the field.
  if (c.width > 0) return c.width;
  const int mostrada = grid.view()->columnWidth(i);
  // Qt reports a width of 0 for a hidden column, so such columns go on to the estimate.
  if (mostrada > 0 && !grid.view()->isColumnHidden(i)) return mostrada;
  const db::Field* f = grid.columnField(i);
  // With 6 pixel characters a field of 10 gives 68 pixels; a field of 100 gives 608 and is held to
  // 400.
  const int w = (f ? f->displayWidth() : 10) * grid.view()->fontMetrics().averageCharWidth() + 8;
  return std::clamp(w, 30, 400);
}

Qt::Alignment alinhamentoCampo(const ui::GridColumn& c, const db::Field* f) {
  // The column's own horizontal setting comes first, then the field's, then left. Vertical flags
  // are dropped, as the result is always centred vertically.
  Qt::Alignment h = c.alignment & Qt::AlignHorizontal_Mask;
  if (!h && f) {
    switch (f->alignment()) {
      case db::Alignment::Right:
        h = Qt::AlignRight;
        break;
      case db::Alignment::Center:
        h = Qt::AlignHCenter;
        break;
      default:
        h = Qt::AlignLeft;
    }
  }
  if (!h) h = Qt::AlignLeft;
  return h | Qt::AlignVCenter;
}

bool numerico(db::FieldType t) { return t == db::FieldType::Float || t == db::FieldType::Integer; }

// Lays the grid's columns into the column-header and detail bands.
struct Montagem {
  report::Report& rel;
  // A negative value means no column is placed yet, so the first starts at 0 without a gap. Widths
  // of 100 and 80 then occupy 0 to 100 and 110 to 190.
  int rightmostPx = -1;  // right edge of the last element, pixels
  bool virou = false;

  // Adds one column; false when it was left out.
  bool adiciona(const QString& titulo, const QString& campo, int larguraPx, Qt::Alignment alTitulo,
                Qt::Alignment alValor) {
    const int esquerda = rightmostPx < 0 ? 0 : rightmostPx + kEspaco;
    // Reads the page width on each call, so the same test gives a new answer after the page is
    // turned. The small tolerance absorbs rounding in the conversion to millimetres.
    auto cabe = [&] { return PixelsParaMm(esquerda + larguraPx) <= rel.bodyWidth() + 1e-6; };
    if (!cabe() && rel.orientation() == QPageLayout::Portrait) {
      rel.setOrientation(QPageLayout::Landscape);
      virou = true;
    }
    // A column that does not fit even in landscape is skipped without moving the right edge, so a
    // narrower one after it may still be placed.
    if (!cabe()) return false;
    FontSpec negrito;
    negrito.bold = true;
    // The box starts 0.5 mm down and is 5 mm high, leaving 0.5 mm free below it in the 6 mm band.
    const QRectF rTitulo(PixelsParaMm(esquerda), 0.5, PixelsParaMm(larguraPx), kAlturaTitulos - 1);
    const QRectF rValor(PixelsParaMm(esquerda), 0.3, PixelsParaMm(larguraPx), kAlturaDetalhe - 0.6);
    rel.band(BandKind::ColumnHeader).add(Element::label(rTitulo, titulo, negrito, alTitulo));
    rel.band(BandKind::Detail).add(Element::fieldText(rValor, campo, FontSpec{}, alValor));
    rightmostPx = esquerda + larguraPx;
    return true;
  }
};

// Clears what an earlier CriaRelatorio left, which would otherwise print under the new columns.
void preparaBandas(report::Report& rel) {
  rel.band(BandKind::ColumnHeader).elements.clear();
  rel.band(BandKind::ColumnHeader).height = kAlturaTitulos;
  rel.band(BandKind::Detail).elements.clear();
  rel.band(BandKind::Detail).height = kAlturaDetalhe;
}

}  // namespace

// ---------------------------------------------------------------- report base

TF_Relatorio_Default::TF_Relatorio_Default() {
  FonteTitulo.family = QStringLiteral("Tahoma");
  FonteTitulo.pointSize = 14;
  FonteTitulo.bold = true;
  carregaLogotipo = [] { return common::RetornaLogotipoEmpresa(); };
}

TF_Relatorio_Default::~TF_Relatorio_Default() = default;

TF_Relatorio_Default5::TF_Relatorio_Default5() { FonteTitulo.family = QStringLiteral("Arial"); }

void TF_Relatorio_Default::QuickRep1BeforePrint() {
  if (!QRImage1Enabled || QRImage1Tag != 0) return;
  // Set before loading, so a load that fails is not tried again by later calls on this report.
  QRImage1Tag = 1;
  try {
    if (carregaLogotipo)
      if (std::optional<QImage> logo = carregaLogotipo()) QRImage1 = *logo;
  } catch (...) {
    QRImage1 = QImage();  // no logo is no reason to stop the listing
  }
}

void TF_Relatorio_Default::MontaCabecalhoRodape() {
  const double largura = QuickRep1.bodyWidth();
  report::Band& cab = QuickRep1.band(BandKind::PageHeader);
  // Prepara may run more than once on a report; without clearing, each run would add another title
  // and line.
  cab.elements.clear();
  cab.height = kAlturaCabecalho;
  double xTitulo = 0;
  if (QRImage1Enabled && !QRImage1.isNull()) {
    cab.add(Element::picture(QRectF(0, 1, 35, kAlturaCabecalho - 3), QRImage1));
    // The logo takes 35 mm, so the title starts 3 mm to its right; without a logo it starts at the
    // left edge.
    xTitulo = 38;
  }
  cab.add(Element::label(QRectF(xTitulo, 3, largura - xTitulo, 10), QRLabel1, FonteTitulo));
  if (QRShape1Enabled) cab.add(Element::hline(kAlturaCabecalho - 1, 0, largura, 0.4));

  report::Band& rod = QuickRep1.band(BandKind::PageFooter);
  rod.elements.clear();
  rod.height = kAlturaRodape;
  FontSpec pequena;
  pequena.pointSize = 7;
  // a line above the footer (the listings' own; QRShape2 is the base's)
  rod.add(Element::hline(0.5, 0, largura, QRShape2Enabled ? 0.4 : 0.2));
  rod.add(Element::label(QRectF(0, 1.5, largura / 2, 5), QRLabel4, pequena));
  // the print moment and the page number stay at the right edge in either orientation
  rod.add(Element::system(QRectF(largura - 95, 1.5, 60, 5), report::SysData::DateTime, QStringLiteral("Emissão: "),
                          pequena));
  // On a body 190 mm wide the print moment spans 95 to 155 mm and the page number 160 to 190.
  rod.add(Element::system(QRectF(largura - 30, 1.5, 30, 5), report::SysData::PageNumber, QStringLiteral("Página: "),
                          pequena, Qt::AlignRight | Qt::AlignVCenter));
}

report::Document TF_Relatorio_Default::Prepara() {
  QuickRep1BeforePrint();
  MontaCabecalhoRodape();
  QuickRep1.title = QRLabel1;
  return QuickRep1.prepare();
}

void TF_Relatorio_Default::Preview() {
  // Prepared before the window exists, so a failure here leaves no window behind.
  const report::Document doc = Prepara();
  auto* preview = new TF_Preview();
  F_Preview = preview;
  // Frees the window on leaving the method, also when Execute throws. F_Preview is reset only if
  // it still points to this window, so a newer one is not lost.
  struct Libera {
    TF_Preview* p;
    ~Libera() {
      if (F_Preview == p) F_Preview = nullptr;
      delete p;
    }
  } libera{preview};
  preview->Execute(doc);
}

// ---------------------------------------------------------------- listings

TF_Listagem::TF_Listagem() = default;
TF_Listagem::~TF_Listagem() = default;

void TF_Listagem::CriaRelatorio(ui::DataGrid* Grid) {
  colunas_ = 0;
  db::Dataset* ds = Grid ? Grid->dataset() : nullptr;
  if (!ds) return;
  QList<DatasetRowSource::Column> cols;
  struct Col {
    int i;
    QString titulo;
    int largura;
    Qt::Alignment alValor;
  };
  std::vector<Col> escolhidas;
  for (int i = 0; i < Grid->columnCount(); ++i) {
    const ui::GridColumn& c = Grid->column(i);
    const db::Field* f = Grid->columnField(i);
    // Columns without a field or hidden in either the grid's settings or its view are not listed.
    if (!f || !c.visible || Grid->view()->isColumnHidden(i)) continue;
    const QString titulo = c.title.isEmpty() ? QString::fromStdString(f->displayLabel()) : c.title;
    escolhidas.push_back({i, titulo, larguraColuna(*Grid, i), alinhamentoCampo(c, f)});
    cols.append({QString::fromStdString(f->fieldName()), titulo});
  }
  // The source holds all chosen columns, while colunas_ counts only those that found room. The
  // report receives a plain pointer, so source_ keeps ownership.
  source_ = std::make_unique<DatasetRowSource>(*ds, cols);
  QuickRep1.setSource(source_.get());
  preparaBandas(QuickRep1);
  Montagem m{QuickRep1};
  for (const Col& c : escolhidas) {
    const QString campo = QString::fromStdString(Grid->columnField(c.i)->fieldName());
    // the title as the grid's header draws it
    const Qt::Alignment alTitulo =
        (Grid->view()->horizontalHeader()->defaultAlignment() & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter;
    if (m.adiciona(c.titulo, campo, c.largura, alTitulo, c.alValor)) ++colunas_;
  }
}

TF_Listagem5::TF_Listagem5() = default;
TF_Listagem5::~TF_Listagem5() = default;

void TF_Listagem5::CriaRelatorio(ui::DataGrid* Grid, Origem origem) {
  colunas_ = 0;
  db::Dataset* ds = Grid ? Grid->dataset() : nullptr;
  if (!ds) return;
  QList<DatasetRowSource::Column> cols;
  struct Col {
    QString campo;
    QString titulo;
    int largura;
    Qt::Alignment al;
  };
  std::vector<Col> todas;
  for (int i = 0; i < Grid->columnCount(); ++i) {
    const ui::GridColumn& c = Grid->column(i);
    const db::Field* f = Grid->columnField(i);
    // Only a missing field excludes a column here; hidden ones are listed too, with the width
    // larguraColuna estimates.
    if (!f) continue;
    const QString titulo = c.title.isEmpty() ? QString::fromStdString(f->displayLabel()) : c.title;
    bool direita = numerico(f->dataType());
    // For a Grid origin only numbers go to the right; for the others texts and dates do as well,
    // which leaves types such as Memo on the left.
    if (origem != Origem::Grid)
      direita = direita || f->dataType() == db::FieldType::String || f->dataType() == db::FieldType::DateTime;
    const Qt::Alignment al = (direita ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
    todas.push_back({QString::fromStdString(f->fieldName()), titulo, larguraColuna(*Grid, i), al});
    cols.append({todas.back().campo, titulo});
  }
  source_ = std::make_unique<DatasetRowSource>(*ds, cols);
  QuickRep1.setSource(source_.get());
  preparaBandas(QuickRep1);
  Montagem m{QuickRep1};
  // Title and values share one alignment here, whatever the grid's header uses.
  for (const Col& c : todas)
    if (m.adiciona(c.titulo, c.campo, c.largura, c.al, c.al)) ++colunas_;
}

}  // namespace varno::forms
