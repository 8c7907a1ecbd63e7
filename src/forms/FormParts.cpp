/*
 * Builds the common parts of the dialogs: the white tool-bar panel, its buttons, menu items, the
 * closing parts and the stretch below the content. The panel comes before the buttons, because the
 * button size travels as a property on the tool bar. The stretch is provisional: an event filter
 * waits for the first show, when the derived controls are in the layout, then removes it or fits
 * the window to the content. Widgets and actions are owned by their Qt parents.
 */
#include "forms/FormParts.h"

#include <algorithm>

#include <QAction>
#include <QEvent>
#include <QFont>
#include <QFrame>
#include <QKeySequence>
#include <QMenu>
#include <QToolBar>
#include <QSpacerItem>
#include <QToolButton>
#include <QVBoxLayout>

#include "platform/ui/Abort.h"

namespace varno::forms::parts {

namespace {

void whiteBackground(QWidget* w) {
  QPalette pal = w->palette();
  pal.setColor(QPalette::Window, Qt::white);
  w->setPalette(pal);
  // Without auto-fill a child widget normally leaves its background to the parent, and the white
  // would not show.
  w->setAutoFillBackground(true);
}

// Returns the form's existing vertical layout or creates one without margins, so the panel and the
// stretch share it whichever is added first.
QVBoxLayout* formLayout(QWidget* form) {
  if (auto* l = qobject_cast<QVBoxLayout*>(form->layout())) return l;
  auto* l = new QVBoxLayout(form);
  l->setContentsMargins(0, 0, 0, 0);
  l->setSpacing(0);
  return l;
}

// Settles the base's stretch once, when the form is first shown (its derived parts are all there;
// not at polishing, which a base constructor may already trigger by running pending events).
class SobraDoFormulario : public QObject {
 public:
  SobraDoFormulario(QWidget* form, QSpacerItem* sobra) : QObject(form), form_(form), sobra_(sobra) {}
  bool eventFilter(QObject* o, QEvent* e) override {
    if (o == form_ && e->type() == QEvent::Show) {
      // Removed before the adjustment, so later shows do not repeat it. The object is deleted
      // later because it is still running its own event filter.
      form_->removeEventFilter(this);
      ajusta();
      deleteLater();
    }
    // The event is only watched; the form still handles its show as usual.
    return false;
  }

 private:
  void ajusta() {
    auto* l = qobject_cast<QVBoxLayout*>(form_->layout());
    const int i = l ? l->indexOf(sobra_) : -1;
    if (i < 0) return;
    // Takes the spacer out before the search, since it expands itself and would always count as a
    // growing item. From here this method must delete it or put it back.
    l->takeAt(i);
    bool cresce = false;
    for (int k = 0; k < l->count(); ++k) {
      QLayoutItem* item = l->itemAt(k);
      // The tool-bar panel has a fixed height: it never takes room, whatever its policy says.
      const bool fixa = item->maximumSize().height() <= item->minimumSize().height();
      if (!fixa && (l->stretch(k) > 0 || (item->expandingDirections() & Qt::Vertical))) cresce = true;
    }
    if (cresce) {
      delete sobra_;
      return;
    }
    // Goes back at the end, below the controls that derived constructors added after it.
    l->addItem(sobra_);
    // Only as tall as the content: a fixed-size dialog keeps its width unless the content needs more.
    l->activate();
    const QSize conteudo = l->sizeHint();
    // The width only grows: a form 400 wide stays at 400 for content of 380 and becomes 450 for
    // content of 450. The height follows the content and may shrink.
    const int largura = std::max(form_->width(), conteudo.width());
    const int altura = std::max(conteudo.height(), form_->minimumSizeHint().height());
    // Equal minimum and maximum sizes mark a fixed-size form, which has to be fixed again at the
    // new size.
    if (form_->minimumSize() == form_->maximumSize())
      form_->setFixedSize(largura, altura);
    else
      form_->resize(largura, altura);
  }
  QWidget* form_;
  QSpacerItem* sobra_;
};

}  // namespace

void addFormStretch(QWidget* form) {
  QVBoxLayout* l = formLayout(form);
  auto* sobra = new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding);
  l->addItem(sobra);
  form->installEventFilter(new SobraDoFormulario(form, sobra));
}

ToolBarPanel addToolBarPanel(QWidget* form, QSize buttonSize) {
  ToolBarPanel p;
  p.panel = new QFrame(form);
  p.panel->setObjectName(QStringLiteral("Panel_ToolBar"));
  p.panel->setFixedHeight(37);
  whiteBackground(p.panel);
  auto* v = new QVBoxLayout(p.panel);
  v->setContentsMargins(0, 0, 0, 0);
  v->setSpacing(0);
  p.topPanel = new QFrame(p.panel);
  p.topPanel->setObjectName(QStringLiteral("Panel_TopToolBar"));
  p.topPanel->setFixedHeight(5);
  whiteBackground(p.topPanel);
  p.toolBar = new QToolBar(p.panel);
  p.toolBar->setObjectName(QStringLiteral("ToolBar1"));
  p.toolBar->setIconSize(QSize(16, 16));
  // addSpeedButton reads this property when it creates a button, so a later change does not reach
  // existing buttons.
  p.toolBar->setProperty("buttonSize", buttonSize);
  p.toolBar->setMovable(false);
  p.toolBar->setFloatable(false);
  whiteBackground(p.toolBar);
  p.bevel = new QFrame(p.panel);
  p.bevel->setObjectName(QStringLiteral("Bevel_Panel"));
  p.bevel->setFrameShape(QFrame::HLine);
  p.bevel->setFrameShadow(QFrame::Sunken);
  p.bevel->setFixedHeight(3);
  v->addWidget(p.topPanel);
  // The tool bar takes what the fixed strips leave: 37 minus 5 minus 3 gives 29 pixels.
  v->addWidget(p.toolBar, 1);
  v->addWidget(p.bevel);
  QVBoxLayout* fl = formLayout(form);
  // Index 0 keeps the panel on top even when the layout already holds controls.
  fl->insertWidget(0, p.panel);
  return p;
}

QToolButton* addSpeedButton(QToolBar* bar, const QString& name, const QString& caption, const QString& hint,
                            bool boldNavy) {
  auto* b = new QToolButton(bar);
  b->setObjectName(name);
  b->setText(caption);
  b->setToolTip(hint);
  b->setAutoRaise(true);  // flat
  b->setToolButtonStyle(Qt::ToolButtonTextOnly);
  const QSize size = bar->property("buttonSize").toSize();
  // A bar without the property yields an invalid size, and the button then keeps its natural
  // minimum.
  if (size.isValid()) b->setMinimumSize(size);
  if (boldNavy) {
    QFont f = b->font();
    f.setBold(true);
    b->setFont(f);
    QPalette pal = b->palette();
    // Navy only while enabled: a disabled button keeps the style's grey, so it looks disabled.
    pal.setColor(QPalette::Active, QPalette::ButtonText, QColor(0, 0, 128));
    pal.setColor(QPalette::Inactive, QPalette::ButtonText, QColor(0, 0, 128));
    b->setPalette(pal);
  }
  bar->addWidget(b);
  return b;
}

void addSeparator(QToolBar* bar, const QString& name) {
  QAction* a = bar->addSeparator();
  if (!name.isEmpty()) a->setObjectName(name);
}

QAction* addMenuItem(QMenu* menu, const QString& name, const QString& caption, const QString& shortcut) {
  auto* a = new QAction(caption, menu);
  a->setObjectName(name);
  if (!shortcut.isEmpty()) {
    a->setShortcut(QKeySequence(shortcut));
    a->setShortcutContext(Qt::WindowShortcut);
  }
  menu->addAction(a);
  return a;
}

CloseParts addCloseParts(QWidget* form, QToolBar* bar, const QString& hint, const QString& itemCaption) {
  CloseParts p;
  p.button = addSpeedButton(bar, QStringLiteral("B_Sair"), QStringLiteral("&Sair"), hint);
  p.menu = new QMenu(form);
  p.menu->setObjectName(QStringLiteral("PopupMenu3"));
  p.item = addMenuItem(p.menu, QStringLiteral("Sair1"), itemCaption);
  p.item->setShortcut(QKeySequence(Qt::Key_Escape));
  // The key preview turns Esc into the menu item (a real shortcut would beat it).
  p.item->setShortcutContext(Qt::WidgetShortcut);
  // This policy is what makes the form emit the signal connected below.
  form->setContextMenuPolicy(Qt::CustomContextMenu);
  QMenu* menu = p.menu;
  ui::connectGuarded(form, &QWidget::customContextMenuRequested, form,
                     [form, menu](const QPoint& pos) { menu->popup(form->mapToGlobal(pos)); });
  // Lifts a fixed size set by the base constructor but keeps the current dimensions. The form then
  // counts as resizable when the stretch is settled at first show.
  form->setMinimumSize(0, 0);
  form->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  form->resize(form->width(), form->height());
  form->setWindowFlags(form->windowFlags() | Qt::WindowMinimizeButtonHint | Qt::WindowSystemMenuHint);
  return p;
}

}  // namespace varno::forms::parts
