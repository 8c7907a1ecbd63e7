#pragma once
// Screen preview of a prepared report: a page view with zoom modes, and a small
// dialog with page navigation and printing around it. The preview form of the
// forms layer can use PageView alone with its own tool bar.
#include <QDialog>
#include <QScrollArea>
#include <functional>

#include "platform/report/Report.h"

class QLabel;
class QSpinBox;
class QComboBox;

namespace varno::report {

class PageView : public QScrollArea {
  Q_OBJECT
 public:
  enum class ZoomMode { PageWidth, WholePage, Percent };

  explicit PageView(QWidget* parent = nullptr);
  void setDocument(Document doc);
  const Document& document() const { return doc_; }

  int currentPage() const { return page_; }  // 0-based
  int pageCount() const { return doc_.pageCount(); }
  void setZoom(ZoomMode mode, int percent = 100);
  ZoomMode zoomMode() const { return mode_; }
  double zoomFactor() const;  // 1.0 = actual size on screen

 public slots:
  void setPage(int page);  // clamped
  void firstPage() { setPage(0); }
  void previousPage() { setPage(page_ - 1); }
  void nextPage() { setPage(page_ + 1); }
  void lastPage() { setPage(pageCount() - 1); }

 signals:
  void pageChanged(int page, int pageCount);

 protected:
  void resizeEvent(QResizeEvent* e) override;

 private:
  void render();
  Document doc_;
  QLabel* label_ = nullptr;
  int page_ = 0;
  ZoomMode mode_ = ZoomMode::PageWidth;
  int percent_ = 100;
};

class PreviewDialog : public QDialog {
  Q_OBJECT
 public:
  explicit PreviewDialog(Document doc, QWidget* parent = nullptr);
  PageView* view() const { return view_; }
  // How a print failure reaches the user; by default it is written in the status line.
  void setErrorHandler(std::function<void(const QString&)> handler) { onError_ = std::move(handler); }

 public slots:
  void printReport();

 private:
  void updateStatus(int page, int count);
  PageView* view_ = nullptr;
  QSpinBox* pageBox_ = nullptr;
  QComboBox* zoomBox_ = nullptr;
  QLabel* status_ = nullptr;
  std::function<void(const QString&)> onError_;
};

}  // namespace varno::report
