#pragma once
// Building blocks the base forms share: the white tool-bar panel and the flat
// speed buttons that sit on it.
#include <QSize>
#include <QString>

class QFrame;
class QToolBar;
class QToolButton;
class QWidget;
class QMenu;
class QAction;

namespace varno::forms::parts {

struct ToolBarPanel {
  QFrame* panel = nullptr;     // Panel_ToolBar
  QFrame* bevel = nullptr;     // Bevel_Panel
  QFrame* topPanel = nullptr;  // Panel_TopToolBar
  QToolBar* toolBar = nullptr; // ToolBar1
};

// Panel_ToolBar (white, 37 pixels, on top of the form's layout) with its bevel,
// top strip and tool bar whose buttons are buttonSize.
ToolBarPanel addToolBarPanel(QWidget* form, QSize buttonSize);

// The room below the tool bar that the form's content leaves free. Call it where the bases add
// their stretch (derived forms add their content after it). When the form is first shown: if
// some content grows (a grid, a page control, a stretch factor), it takes the room; otherwise
// the content sits right under the tool bar and the form is no taller than its content (a small
// dialog shows no empty block above or below its fields).
void addFormStretch(QWidget* form);

// A flat speed button on the tool bar; bold navy text when boldNavy.
QToolButton* addSpeedButton(QToolBar* bar, const QString& name, const QString& caption, const QString& hint,
                            bool boldNavy = true);
// A thin divider on the tool bar.
void addSeparator(QToolBar* bar, const QString& name = QString());

// A menu item of a pop-up menu (parented to the menu, as the read-only mode expects).
QAction* addMenuItem(QMenu* menu, const QString& name, const QString& caption, const QString& shortcut = QString());

struct CloseParts {
  QToolButton* button = nullptr;  // B_Sair
  QMenu* menu = nullptr;          // PopupMenu3, the form's pop-up menu
  QAction* item = nullptr;        // Sair1, on Esc
};
// The close button and its Esc menu item of the dialog bases; the form becomes
// sizeable with system menu and minimize icons. The caller connects the clicks.
CloseParts addCloseParts(QWidget* form, QToolBar* bar, const QString& hint, const QString& itemCaption);

}  // namespace varno::forms::parts
