#pragma once
// OK/Cancel dialog base. The buttons only close the form; the derived dialog
// sets the modal result. Enter moves to the next control (memos keep it; in a
// data grid it moves to the next column and wraps).
#include <QAction>
#include <QFrame>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVBoxLayout>

#include "platform/ui/Form.h"


namespace varno::forms {

class TFilter : public ui::Form {
  Q_OBJECT
 public:
  explicit TFilter(QWidget* parent = nullptr);

  QFrame* Panel_ToolBar = nullptr;
  QFrame* Bevel_Panel = nullptr;
  QFrame* Panel_TopToolBar = nullptr;
  QToolBar* ToolBar1 = nullptr;
  QToolButton* B_OK = nullptr;
  QToolButton* B_Cancela = nullptr;

  void B_OKClick();
  void B_CancelaClick();

  QVBoxLayout* formLayout() const { return static_cast<QVBoxLayout*>(layout()); }
};

}  // namespace varno::forms
