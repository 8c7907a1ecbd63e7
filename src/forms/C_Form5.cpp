/*
 * Gives dialogs on the separator-style frame one closing path, from Esc to the pop-up item to the
 * button to close(), with an Enter key that stays inside memos.
 */
#include "forms/C_Form5.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>

#include "forms/FormParts.h"
#include "platform/ui/Abort.h"

namespace varno::forms {

TF_Single_Form5::TF_Single_Form5(QWidget* parent) : TF_Global_Form5(parent) {
  setObjectName(QStringLiteral("F_Single_Form5"));
  const parts::CloseParts cp = parts::addCloseParts(this, ToolBar1, QStringLiteral("Fechar a tela"),
                                                    QStringLiteral("&Sair"));
  B_Sair = cp.button;
  PopupMenu3 = cp.menu;
  Sair1 = cp.item;
  // Must follow addCloseParts, which creates the button with text only.
  B_Sair->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);  // glyph above the text
  ui::connectGuarded(B_Sair, &QToolButton::clicked, this, [this](auto&&...) { B_SairClick(); });
  ui::connectGuarded(Sair1, &QAction::triggered, this, [this](auto&&...) { Sair1Click(); });
  onEscape = [this] {
    if (Sair1->isEnabled()) Sair1->trigger();
  };
  setKeyPreview(true);
  setEnterKey(EnterKey::NextControlExceptMemo);
  // The palette is changed in a copy and set back, so the other colours stay.
  QPalette pal = palette();
  pal.setColor(QPalette::WindowText, Qt::black);
  setPalette(pal);
  // Runs last because it lets pending events in, which then find the buttons and handlers in
  // place.
  FormCreate();
}

void TF_Single_Form5::B_SairClick() { close(); }

void TF_Single_Form5::Sair1Click() { B_Sair->click(); }

void TF_Single_Form5::FormCreate() { QCoreApplication::processEvents(); }

}  // namespace varno::forms
