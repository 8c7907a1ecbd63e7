/*
 * Wires one closing path for dialogs on the plain frame: Esc triggers the pop-up item, the item
 * clicks the tool-bar button, and the button's handler closes the form.
 */
#include "forms/C_Form.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>

#include "forms/FormParts.h"
#include "platform/ui/Abort.h"

namespace varno::forms {

TF_Single_Form::TF_Single_Form(QWidget* parent) : TF_Global_Form(parent) {
  setObjectName(QStringLiteral("F_Single_Form"));
  const parts::CloseParts cp = parts::addCloseParts(this, ToolBar1, QStringLiteral("Cerra la pantalla"),
                                                    QStringLiteral("&Salir"));
  B_Sair = cp.button;
  PopupMenu3 = cp.menu;
  Sair1 = cp.item;
  ui::connectGuarded(B_Sair, &QToolButton::clicked, this, [this](auto&&...) { B_SairClick(); });
  ui::connectGuarded(Sair1, &QAction::triggered, this, [this](auto&&...) { Sair1Click(); });
  onEscape = [this] {
    // A disabled Sair1 makes Esc do nothing, so disabling the item is enough to block that way
    // out.
    if (Sair1->isEnabled()) Sair1->trigger();
  };
  // The base constructor has just switched key preview off, so it is switched on again here.
  setKeyPreview(true);
  setEnterKey(EnterKey::NextControl);
  FormCreate();
}

void TF_Single_Form::B_SairClick() { close(); }

void TF_Single_Form::Sair1Click() { B_Sair->click(); }

void TF_Single_Form::FormCreate() { QCoreApplication::processEvents(); }

}  // namespace varno::forms
