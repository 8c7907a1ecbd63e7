#pragma once
// Dialog base: a close button ("&Sair", also Esc through the pop-up item Sair1)
// and Enter as Tab (in a data grid Enter moves to the next column and wraps).
// Enter also leaves memos.
#include <QAction>
#include <QFrame>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include "forms/C_Global_Form.h"


namespace varno::forms {

class TF_Single_Form : public TF_Global_Form {
  Q_OBJECT
 public:
  explicit TF_Single_Form(QWidget* parent = nullptr);

  QToolButton* B_Sair = nullptr;
  QMenu* PopupMenu3 = nullptr;
  QAction* Sair1 = nullptr;

  // Closes the form.
  void B_SairClick();
  // Clicks B_Sair.
  void Sair1Click();
  // Lets pending window messages run.
  void FormCreate();
  void FormShow() {}
  void FormDestroy() {}
};

}  // namespace varno::forms
