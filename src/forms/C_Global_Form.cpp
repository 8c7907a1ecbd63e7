/*
 * Builds the bare frame that derived dialogs fill, a tool-bar panel above a stretch in a 400 by
 * 212 window, leaving key preview off until a derived constructor turns it on.
 */
#include "forms/C_Global_Form.h"

#include "forms/FormParts.h"

namespace varno::forms {

TF_Global_Form::TF_Global_Form(QWidget* parent) : ui::Form(parent) {
  setObjectName(QStringLiteral("F_Global_Form"));
  setWindowTitle(QStringLiteral("<Inserir um Título>"));
  setKeyPreview(false);
  const parts::ToolBarPanel p = parts::addToolBarPanel(this, QSize(70, 26));
  Panel_ToolBar = p.panel;
  Bevel_Panel = p.bevel;
  Panel_TopToolBar = p.topPanel;
  ToolBar1 = p.toolBar;
  parts::addFormStretch(this);
  // Single border: the size is fixed.
  setFixedSize(400, 212);
}

void TF_Global_Form::B_SairClick() { close(); }

}  // namespace varno::forms
