/*
 * Shows a prepared report one page at a time, with paging, zoom and printing around it. The view
 * holds the document, page number and zoom; when one of them changes it draws the page afresh as
 * an image in a label, then announces it. The dialog's controls call into the view, and the
 * announcement brings the page number back to the spin box and status line. Printing paints the
 * document anew, so the zoom has no effect on paper.
 */
#include "platform/report/PreviewDialog.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>
#include <QScrollBar>
#include <QSpinBox>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>

namespace varno::report {

PageView::PageView(QWidget* parent) : QScrollArea(parent) {
  label_ = new QLabel;
  label_->setAlignment(Qt::AlignCenter);
  setWidget(label_);
  // The label keeps the size render() gives it, so a page larger than the viewport gets scroll
  // bars.
  setWidgetResizable(false);
  setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  setBackgroundRole(QPalette::Dark);
}

// Renders directly, because setPage(0) would return early while page 0 of the previous document is
// still in the label.
void PageView::setDocument(Document doc) {
  doc_ = std::move(doc);
  page_ = 0;
  render();
}

void PageView::setPage(int page) {
  // nextPage() and previousPage() may step past either end. Without pages the inner max keeps the
  // range at 0..0, since std::clamp needs low <= high.
  page = std::clamp(page, 0, std::max(0, pageCount() - 1));
  if (page == page_ && !label_->pixmap().isNull()) return;
  page_ = page;
  render();
  verticalScrollBar()->setValue(0);
}

void PageView::setZoom(ZoomMode mode, int percent) {
  mode_ = mode;
  percent_ = std::clamp(percent, 5, 800);
  render();
}

double PageView::zoomFactor() const {
  const QSizeF mm = doc_.pageSize();
  if (mm.isEmpty()) return 1.0;
  const double dpi = logicalDpiX() > 0 ? logicalDpiX() : 96;
  // An A4 page 210 mm wide at 96 dpi takes 793.7 pixels; in a viewport of 920 the width mode gives
  // 900 / 793.7, about 1.13.
  const double pxW = mm.width() / 25.4 * dpi;
  const double pxH = mm.height() / 25.4 * dpi;
  const QSize vp = viewport()->size();
  switch (mode_) {
    case ZoomMode::PageWidth:
      return std::max(0.05, (vp.width() - 20) / pxW);
    case ZoomMode::WholePage:
      return std::max(0.05, std::min((vp.width() - 20) / pxW, (vp.height() - 20) / pxH));
    case ZoomMode::Percent:
      break;
  }
  return percent_ / 100.0;
}

void PageView::render() {
  if (pageCount() == 0) {
    label_->clear();
    return;
  }
  // At 96 dpi, zoom 1.5 and pixel ratio 2 the image is drawn at 288 dpi, then tagged with the
  // ratio so that it takes the room of 144 dpi and stays sharp.
  const double dpi = (logicalDpiX() > 0 ? logicalDpiX() : 96) * zoomFactor();
  const double ratio = devicePixelRatioF();
  QImage img = doc_.pageImage(page_, dpi * ratio);
  img.setDevicePixelRatio(ratio);
  label_->setPixmap(QPixmap::fromImage(img));
  label_->resize(label_->pixmap().deviceIndependentSize().toSize());
  emit pageChanged(page_, pageCount());
}

void PageView::resizeEvent(QResizeEvent* e) {
  QScrollArea::resizeEvent(e);
  if (mode_ != ZoomMode::Percent) render();
}

PreviewDialog::PreviewDialog(Document doc, QWidget* parent) : QDialog(parent) {
  setWindowTitle(doc.title().isEmpty() ? QStringLiteral("Visualização") : doc.title());
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* bar = new QToolBar(this);
  view_ = new PageView(this);
  status_ = new QLabel(this);

  QAction* print = bar->addAction(QStringLiteral("&Imprime"), this, &PreviewDialog::printReport);
  print->setToolTip(QStringLiteral("Imprimir o relatório"));
  print->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
  bar->addSeparator();
  bar->addAction(QStringLiteral("|<"), view_, &PageView::firstPage)->setToolTip(QStringLiteral("Primeira página"));
  bar->addAction(QStringLiteral("<"), view_, &PageView::previousPage)->setToolTip(QStringLiteral("Página anterior"));
  bar->addAction(QStringLiteral(">"), view_, &PageView::nextPage)->setToolTip(QStringLiteral("Próxima página"));
  bar->addAction(QStringLiteral(">|"), view_, &PageView::lastPage)->setToolTip(QStringLiteral("Última página"));
  bar->addWidget(new QLabel(QStringLiteral(" Paginação "), bar));
  pageBox_ = new QSpinBox(bar);
  pageBox_->setToolTip(QStringLiteral("Ir para a página ..."));
  bar->addWidget(pageBox_);
  bar->addWidget(new QLabel(QStringLiteral(" Zoom "), bar));
  zoomBox_ = new QComboBox(bar);
  zoomBox_->addItems({QStringLiteral("Largura da Página"), QStringLiteral("Página Inteira"),
                      QStringLiteral("Tamanho Normal"), QStringLiteral("10%"), QStringLiteral("25%"),
                      QStringLiteral("50%"), QStringLiteral("75%"), QStringLiteral("100%"), QStringLiteral("150%")});
  bar->addWidget(zoomBox_);
  bar->addSeparator();
  QAction* close = bar->addAction(QStringLiteral("&Sair"), this, &QDialog::reject);
  close->setToolTip(QStringLiteral("Fechar a janela"));

  layout->addWidget(bar);
  layout->addWidget(view_, 1);
  layout->addWidget(status_);

  // Connected before setDocument() below, whose first render already fills the status line.
  connect(view_, &PageView::pageChanged, this, &PreviewDialog::updateStatus);
  connect(pageBox_, qOverload<int>(&QSpinBox::valueChanged), this, [this](int v) { view_->setPage(v - 1); });
  // Connected after the items are added, so preselecting the first entry makes no call; that entry
  // agrees with the view's initial mode. "75%" loses its last character and gives 75.
  connect(zoomBox_, qOverload<int>(&QComboBox::currentIndexChanged), this, [this](int i) {
    if (i == 0)
      view_->setZoom(PageView::ZoomMode::PageWidth);
    else if (i == 1)
      view_->setZoom(PageView::ZoomMode::WholePage);
    else if (i == 2)
      view_->setZoom(PageView::ZoomMode::Percent, 100);
    else
      view_->setZoom(PageView::ZoomMode::Percent, zoomBox_->itemText(i).chopped(1).toInt());
  });

  // The count must be read before doc is moved into the view.
  pageBox_->setRange(1, std::max(1, doc.pageCount()));
  view_->setDocument(std::move(doc));
  resize(900, 700);
  setWindowState(windowState() | Qt::WindowMaximized);
}

void PreviewDialog::updateStatus(int page, int count) {
  // The box follows the view here; unblocked, its valueChanged would call setPage() again from
  // inside the page's own announcement.
  const QSignalBlocker block(pageBox_);
  pageBox_->setValue(page + 1);
  status_->setText(QStringLiteral("Página %1 de %2").arg(page + 1).arg(count));
}

void PreviewDialog::printReport() {
  QPrinter printer(QPrinter::HighResolution);
  printer.setDocName(view_->document().title());
  // Set before the print dialog is built, so that it opens with the report's orientation.
  printer.setPageLayout(view_->document().pageLayout());
  QPrintDialog dialog(&printer, this);
  dialog.setMinMax(1, std::max(1, view_->pageCount()));
  if (dialog.exec() != QDialog::Accepted) return;
  try {
    view_->document().print(printer);
  } catch (const ReportError& e) {
    const QString msg = QString::fromStdString(e.what());
    if (onError_)
      onError_(msg);
    else
      status_->setText(msg);
  }
}

}  // namespace varno::report
