/*
 * Sets up a small window with OK and Cancela buttons, whose handlers both just close it and record
 * no choice.
 */
#include "forms/C_Filter.h"

#include <QToolBar>
#include <QToolButton>

#include "forms/FormParts.h"
#include "platform/ui/Abort.h"

namespace varno::forms {

TFilter::TFilter(QWidget* parent) : ui::Form(parent) {
  setObjectName(QStringLiteral("Filter"));
  setWindowTitle(QStringLiteral("Filter"));
  const parts::ToolBarPanel p = parts::addToolBarPanel(this, QSize(67, 25));
  Panel_ToolBar = p.panel;
  Bevel_Panel = p.bevel;
  Panel_TopToolBar = p.topPanel;
  ToolBar1 = p.toolBar;
  B_OK = parts::addSpeedButton(ToolBar1, QStringLiteral("B_OK"), QStringLiteral("&OK"), QString());
  B_Cancela = parts::addSpeedButton(ToolBar1, QStringLiteral("B_Cancela"), QStringLiteral("&Cancela"), QString());
  ui::connectGuarded(B_OK, &QToolButton::clicked, this, [this](auto&&...) { B_OKClick(); });
  ui::connectGuarded(B_Cancela, &QToolButton::clicked, this, [this](auto&&...) { B_CancelaClick(); });
  parts::addFormStretch(this);
  // Fixes minimum and maximum size alike, so added controls must fit within 356 by 148.
  setFixedSize(356, 148);
  setKeyPreview(true);
  // Memos are excepted, so Enter isn't taken there to move the focus.
  setEnterKey(EnterKey::NextControlExceptMemo);
}

void TFilter::B_OKClick() { close(); }
void TFilter::B_CancelaClick() { close(); }

}  // namespace varno::forms
