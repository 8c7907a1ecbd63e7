#pragma once
// Tool-bar frame of the dialogs in the second control style (a separator panel
// inside the tool bar).
#include <QAction>
#include <QFrame>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVBoxLayout>

#include "platform/ui/Form.h"


namespace varno::forms {

class TF_Global_Form5 : public ui::Form {
  Q_OBJECT
 public:
  explicit TF_Global_Form5(QWidget* parent = nullptr);

  QFrame* Panel_ToolBar = nullptr;
  QFrame* Bevel_Panel = nullptr;
  QFrame* Panel_TopToolBar = nullptr;
  QToolBar* ToolBar1 = nullptr;
  QFrame* Panel_Separator_1 = nullptr;

  QVBoxLayout* formLayout() const { return static_cast<QVBoxLayout*>(layout()); }
};

}  // namespace varno::forms
