#pragma once
// One renderer for every output of a slip form: preview pages, printer, PDF and
// pictures. Pages are A4; a form unit is 1/96 inch.

#include <QImage>
#include <QString>

#include <memory>

#include "bankslips/print/SlipLayout.h"

class QIODevice;
class QPainter;
class QPagedPaintDevice;
class QPdfWriter;

namespace varno::bankslips {

class SlipFaces;  // fonts of a document, made once

// Bars as vector rectangles (sharp in PDF and print) or the bar-code bitmap
// stretched to its box (the picture outputs).
enum class SlipBars { Vector, Bitmap };

// Maps "Arial" to the metric-compatible Liberation Sans once per process.
void ensureSlipFonts();

// Draws one page (from 0). The painter's device must have a logical resolution of
// 96 * dotsPerUnit; (0, 0) is the paper's top-left corner.
void renderSlipPage(const SlipForm& form, int page, QPainter& painter, double dotsPerUnit,
                    SlipBars bars = SlipBars::Vector);

// Draws every page of the form on a paged device (printer or PDF), starting a new
// device page before each page but the first when firstOnDevice is true.
void renderSlipPages(const SlipForm& form, QPagedPaintDevice& device, QPainter& painter, bool firstOnDevice = true);

// Page as a picture at dpi; white background.
QImage renderSlipPageImage(const SlipForm& form, int page, double dpi = 96, SlipBars bars = SlipBars::Bitmap);

// Several forms into one PDF document (one A4 page per prepared page).
class SlipPdfDocument {
 public:
  explicit SlipPdfDocument(QIODevice* out, const QString& title = QString());
  ~SlipPdfDocument();
  SlipPdfDocument(const SlipPdfDocument&) = delete;
  SlipPdfDocument& operator=(const SlipPdfDocument&) = delete;

  void add(const SlipForm& form);
  // Ends the document; throws std::runtime_error when it could not be written.
  void finish();
  int pages() const { return m_pages; }

 private:
  std::unique_ptr<QPdfWriter> m_writer;
  std::unique_ptr<QPainter> m_painter;
  QIODevice* m_out = nullptr;
  std::unique_ptr<SlipFaces> m_faces;
  int m_pages = 0;
};

}  // namespace varno::bankslips
