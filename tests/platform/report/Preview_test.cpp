#include "platform/report/PreviewDialog.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QSpinBox>

#include "ReportFixture.h"

using namespace varno::report;
using namespace varno::report::test;

namespace {

TEST(PreviewDialog, NavigatesPagesAndShowsThem) {
  const MemRowSource rows = inconsistencyRows(120);
  PreviewDialog dlg(inconsistencyReport(rows).prepare());
  PageView* view = dlg.view();
  auto* page = dlg.findChild<QSpinBox*>();
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(view->pageCount(), 3);
  EXPECT_EQ(page->maximum(), 3);
  EXPECT_EQ(view->currentPage(), 0);

  view->nextPage();
  EXPECT_EQ(view->currentPage(), 1);
  EXPECT_EQ(page->value(), 2);
  view->lastPage();
  view->nextPage();  // stays on the last page
  EXPECT_EQ(view->currentPage(), 2);
  view->previousPage();
  EXPECT_EQ(view->currentPage(), 1);
  page->setValue(1);  // typing a page number goes there
  EXPECT_EQ(view->currentPage(), 0);
  view->setPage(99);
  EXPECT_EQ(view->currentPage(), 2);

  auto* shown = qobject_cast<QLabel*>(view->widget());
  ASSERT_NE(shown, nullptr);
  EXPECT_FALSE(shown->pixmap().isNull());
  auto* zoom = dlg.findChild<QComboBox*>();
  ASSERT_NE(zoom, nullptr);
  zoom->setCurrentText("50%");
  EXPECT_EQ(view->zoomMode(), PageView::ZoomMode::Percent);
  EXPECT_DOUBLE_EQ(view->zoomFactor(), 0.5);
  const int halfWidth = shown->pixmap().width();
  zoom->setCurrentText("100%");
  EXPECT_NEAR(shown->pixmap().width(), 2 * halfWidth, 2);
}

}  // namespace
