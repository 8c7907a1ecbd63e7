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
  B_Sair = parts::addSpeedButton(ToolBar1, QStringLiteral("B_Sair"), QStringLiteral("&Sair"),
                                 QStringLiteral("Cerra la pantalla"));
  PopupMenu3 = new QMenu(this);
  PopupMenu3->setObjectName(QStringLiteral("PopupMenu3"));
  Sair1 = parts::addMenuItem(PopupMenu3, QStringLiteral("Sair1"), QStringLiteral("&Salir"));
  Sair1->setShortcut(QKeySequence(Qt::Key_Escape));
  // The key preview turns Esc into the menu item (a real shortcut would beat it).
  Sair1->setShortcutContext(Qt::WidgetShortcut);
  setContextMenuPolicy(Qt::CustomContextMenu);
  ui::connectGuarded(this, &QWidget::customContextMenuRequested, this,
                     [this](const QPoint& pos) { PopupMenu3->popup(mapToGlobal(pos)); });
  ui::connectGuarded(B_Sair, &QToolButton::clicked, this, [this](auto&&...) { B_SairClick(); });
  ui::connectGuarded(Sair1, &QAction::triggered, this, [this](auto&&...) { Sair1Click(); });
  onEscape = [this] {
    if (Sair1->isEnabled()) Sair1->trigger();
  };
  // Sizeable with system menu and minimize icons.
  setMinimumSize(0, 0);
  setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  resize(width(), height());
  setWindowFlags(windowFlags() | Qt::WindowMinimizeButtonHint | Qt::WindowSystemMenuHint);
  setKeyPreview(true);
  setEnterKey(EnterKey::NextControl);
  FormCreate();
}

void TF_Single_Form::B_SairClick() { close(); }

void TF_Single_Form::Sair1Click() { B_Sair->click(); }

void TF_Single_Form::FormCreate() { QCoreApplication::processEvents(); }

}  // namespace varno::forms
