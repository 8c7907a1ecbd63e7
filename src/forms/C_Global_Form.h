#pragma once
// Tool-bar frame of the dialogs: a white tool-bar panel on top, a centred
// fixed-size window. Derived dialogs add their buttons to ToolBar1 and their
// controls below the panel (formLayout()).
#include <QAction>
#include <QFrame>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVBoxLayout>

#include "platform/ui/Form.h"


namespace varno::forms {

class TF_Global_Form : public ui::Form {
  Q_OBJECT
 public:
  explicit TF_Global_Form(QWidget* parent = nullptr);

  QFrame* Panel_ToolBar = nullptr;
  QFrame* Bevel_Panel = nullptr;
  QFrame* Panel_TopToolBar = nullptr;
  QToolBar* ToolBar1 = nullptr;

  // Closes the form.
  void B_SairClick();

  // The layout below the tool-bar panel.
  QVBoxLayout* formLayout() const { return static_cast<QVBoxLayout*>(layout()); }
};

}  // namespace varno::forms
