/*
 * Builds the same kind of frame as the plain one, but puts a one-pixel separator into the tool bar
 * and fixes the window at 398 by 210.
 */
#include "forms/C_Global_Form5.h"

#include <QFrame>
#include <QToolBar>

#include "forms/FormParts.h"

namespace varno::forms {

TF_Global_Form5::TF_Global_Form5(QWidget* parent) : ui::Form(parent) {
  setObjectName(QStringLiteral("F_Global_Form5"));
  setWindowTitle(QStringLiteral("<Inserir um Título>"));
  setKeyPreview(false);
  const parts::ToolBarPanel p = parts::addToolBarPanel(this, QSize(70, 26));
  Panel_ToolBar = p.panel;
  Bevel_Panel = p.bevel;
  Panel_TopToolBar = p.topPanel;
  ToolBar1 = p.toolBar;
  Panel_Separator_1 = new QFrame(ToolBar1);
  Panel_Separator_1->setObjectName(QStringLiteral("Panel_Separator_1"));
  Panel_Separator_1->setFixedWidth(1);
  // Added before a derived constructor appends its buttons, so the separator comes first in the
  // bar.
  ToolBar1->addWidget(Panel_Separator_1);
  parts::addFormStretch(this);
  setFixedSize(398, 210);
}

}  // namespace varno::forms
