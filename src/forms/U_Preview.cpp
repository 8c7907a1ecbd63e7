/*
 * Shows a prepared report in a page viewer and turns toolbar, menu and keyboard input into calls
 * on that viewer. The viewer holds the current page: a button or a typed number only asks it to
 * move, and its pageChanged signal then updates the number field and the status text through
 * ppViewer1PageChange. The viewer counts pages from 0 and the number field from 1, so one is added
 * or subtracted between them. Execute loads the document before showing the window, because
 * FormShow reads the page count from the viewer.
 */
#include "forms/U_Preview.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPrintDialog>
#include <QPrinter>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>

#include "forms/FormParts.h"
#include "platform/ui/Abort.h"
#include "platform/ui/NumEdit.h"
#include "platform/ui/Prompts.h"

namespace varno::forms {

TF_Preview* F_Preview = nullptr;

TF_Preview::TF_Preview(QWidget* parent) : ui::Form(parent) {
  setObjectName(QStringLiteral("F_Preview"));
  setWindowTitle(QStringLiteral("Visualização"));
  auto* lay = new QVBoxLayout(this);
  lay->setContentsMargins(0, 0, 0, 0);
  lay->setSpacing(0);

  ToolBar1 = new QToolBar(this);
  ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
  ToolBar1->setProperty("buttonSize", QSize(50, 30));
  B_Sair = parts::addSpeedButton(ToolBar1, QStringLiteral("B_Sair"), QStringLiteral("&Sair"),
                                 QStringLiteral("Fechar a janela"));
  B_Imprime = parts::addSpeedButton(ToolBar1, QStringLiteral("B_Imprime"), QStringLiteral("&Imprime"),
                                    QStringLiteral("Imprimir o relatório"));
  parts::addSeparator(ToolBar1);
  SpeedButton3 = parts::addSpeedButton(ToolBar1, QStringLiteral("SpeedButton3"), QStringLiteral("|<"),
                                       QStringLiteral("Primeira página"), false);
  SpeedButton4 = parts::addSpeedButton(ToolBar1, QStringLiteral("SpeedButton4"), QStringLiteral("<"),
                                       QStringLiteral("Página anterior"), false);
  SpeedButton5 = parts::addSpeedButton(ToolBar1, QStringLiteral("SpeedButton5"), QStringLiteral(">"),
                                       QStringLiteral("Próxima página"), false);
  SpeedButton6 = parts::addSpeedButton(ToolBar1, QStringLiteral("SpeedButton6"), QStringLiteral(">|"),
                                       QStringLiteral("Última página"), false);
  Label1 = new QLabel(QStringLiteral("Paginação"), ToolBar1);
  Label1->setObjectName(QStringLiteral("Label1"));
  ToolBar1->addWidget(Label1);
  NumEdit1 = new ui::TNumEdit(ToolBar1);
  NumEdit1->setObjectName(QStringLiteral("NumEdit1"));
  NumEdit1->setDecimals(0);
  NumEdit1->setToolTip(QStringLiteral("Ir para a página ..."));
  NumEdit1->setMaximumWidth(60);
  ToolBar1->addWidget(NumEdit1);
  Label2 = new QLabel(QStringLiteral("Zoom"), ToolBar1);
  Label2->setObjectName(QStringLiteral("Label2"));
  ToolBar1->addWidget(Label2);
  OstrelComboBox1 = new QComboBox(ToolBar1);
  OstrelComboBox1->setObjectName(QStringLiteral("OstrelComboBox1"));
  // OstrelComboBox1Change depends on this order: indexes 0 to 2 have fixed meanings, and later
  // items must be a whole number followed by one % sign.
  OstrelComboBox1->addItems({QStringLiteral("Largura da Página"), QStringLiteral("Página Inteira"),
                             QStringLiteral("Tamanho Normal"), QStringLiteral("10%"), QStringLiteral("25%"),
                             QStringLiteral("50%"), QStringLiteral("75%"), QStringLiteral("100%"),
                             QStringLiteral("150%")});
  ToolBar1->addWidget(OstrelComboBox1);
  lay->addWidget(ToolBar1);

  ppViewer1 = new report::PageView(this);
  ppViewer1->setObjectName(QStringLiteral("ppViewer1"));
  lay->addWidget(ppViewer1, 1);

  Panel1 = new QFrame(this);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  auto* pl = new QHBoxLayout(Panel1);
  pl->setContentsMargins(4, 2, 4, 2);
  L_Status = new QLabel(Panel1);
  L_Status->setObjectName(QStringLiteral("L_Status"));
  pl->addWidget(L_Status);
  lay->addWidget(Panel1);

  PopupMenu1 = new QMenu(this);
  PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
  Imprime1 = parts::addMenuItem(PopupMenu1, QStringLiteral("Imprime1"), QStringLiteral("Imprime"),
                                QStringLiteral("Ctrl+P"));
  Irparapgina1 = parts::addMenuItem(PopupMenu1, QStringLiteral("Irparapgina1"), QStringLiteral("Ir para página ..."),
                                    QStringLiteral("Ctrl+G"));
  Zoom1 = parts::addMenuItem(PopupMenu1, QStringLiteral("Zoom1"), QStringLiteral("Zoom"), QStringLiteral("Ctrl+Z"));
  Sair1 = parts::addMenuItem(PopupMenu1, QStringLiteral("Sair1"), QStringLiteral("Sair"));
  Sair1->setShortcut(QKeySequence(Qt::Key_Escape));
  Sair1->setShortcutContext(Qt::WidgetShortcut);  // Esc goes through the key preview
  // Adding the actions to the form makes their shortcuts work with the menu closed. Sair1 is left
  // out because onEscape triggers it.
  addActions({Imprime1, Irparapgina1, Zoom1});
  setContextMenuPolicy(Qt::CustomContextMenu);
  connect(this, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& pos) { PopupMenu1->popup(mapToGlobal(pos)); });

  ui::connectGuarded(B_Sair, &QToolButton::clicked, this, [this](bool) { B_SairClick(); });
  ui::connectGuarded(B_Imprime, &QToolButton::clicked, this, [this](bool) { B_ImprimeClick(); });
  ui::connectGuarded(Imprime1, &QAction::triggered, this, [this](bool) { B_ImprimeClick(); });
  ui::connectGuarded(Sair1, &QAction::triggered, this, [this](bool) { B_SairClick(); });
  ui::connectGuarded(Irparapgina1, &QAction::triggered, this, [this](bool) { NumEdit1->setFocus(); });
  ui::connectGuarded(Zoom1, &QAction::triggered, this, [this](bool) { OstrelComboBox1->setFocus(); });
  ui::connectGuarded(SpeedButton3, &QToolButton::clicked, this, [this](bool) { ppViewer1->firstPage(); });
  ui::connectGuarded(SpeedButton4, &QToolButton::clicked, this, [this](bool) { ppViewer1->previousPage(); });
  ui::connectGuarded(SpeedButton5, &QToolButton::clicked, this, [this](bool) { ppViewer1->nextPage(); });
  ui::connectGuarded(SpeedButton6, &QToolButton::clicked, this, [this](bool) { ppViewer1->lastPage(); });
  // Connected after the items were added, since adding the first one changes the index and would
  // run the zoom handler during construction.
  ui::connectGuarded(OstrelComboBox1, qOverload<int>(&QComboBox::currentIndexChanged), this,
                     [this](int) { OstrelComboBox1Change(); });
  connect(ppViewer1, &report::PageView::pageChanged, this,
          [this](int page, int count) { ppViewer1PageChange(page, count); });
  NumEdit1->onEnter = [this](QWidget*) { NumEdit1Enter(); };
  NumEdit1->onExit = [this](QWidget*) { NumEdit1Exit(); };

  onShow = [this] { FormShow(); };
  onEscape = [this] { Sair1->trigger(); };
  onKeyDown = [this](QWidget* target, QKeyEvent* e, bool& handled) {
    if (target == NumEdit1) handled = NumEdit1KeyDown(e->key(), e->modifiers());
  };
  // The dialog writes the choices into the same printer that B_ImprimeClick then prints to. A
  // report without pages would give the range 1 to 0, so the upper end is held at 1 or more.
  configuraImpressora = [this](QPrinter& printer) {
    QPrintDialog dialog(&printer, this);
    dialog.setMinMax(1, std::max(1, ppViewer1->pageCount()));
    return dialog.exec() == QDialog::Accepted;
  };
  resize(900, 700);
}

TF_Preview::~TF_Preview() { runDestroy(); }

void TF_Preview::Execute(const report::Document& Report) {
  ppViewer1->setDocument(Report);
  setWindowState(windowState() | Qt::WindowMaximized);
  showModal();
}

// The prepared document is a temporary that lives until the inner Execute returns, so it lasts
// through the modal display.
void TF_Preview::Execute(const report::Report& Report) { Execute(Report.prepare()); }

int TF_Preview::paginaAtual() const { return ppViewer1->currentPage() + 1; }

void TF_Preview::FormShow() {
  Executed = false;
  // Without the blocker, going back to item 0 could run OstrelComboBox1Change, which also takes
  // the focus.
  const QSignalBlocker bloqueio(OstrelComboBox1);
  OstrelComboBox1->setCurrentIndex(0);
  // Called directly so that the number and the status are filled in even when no page change was
  // signalled.
  ppViewer1PageChange(ppViewer1->currentPage(), ppViewer1->pageCount());
}

// The percentage comes from the item's text: index 6 is "75%", which loses its last character and
// gives 75. An index of -1, no selection, leaves the zoom alone.
void TF_Preview::OstrelComboBox1Change() {
  const int i = OstrelComboBox1->currentIndex();
  if (i == 0)
    ppViewer1->setZoom(report::PageView::ZoomMode::PageWidth);
  else if (i == 1)
    ppViewer1->setZoom(report::PageView::ZoomMode::WholePage);
  else if (i == 2)
    ppViewer1->setZoom(report::PageView::ZoomMode::Percent, 100);
  else if (i > 2)
    ppViewer1->setZoom(report::PageView::ZoomMode::Percent, OstrelComboBox1->itemText(i).chopped(1).toInt());
  NumEdit1->setFocus();
}

void TF_Preview::NumEdit1Enter() {
  // The pages are laid out before the preview opens; this only marks them produced.
  Executed = true;
}

void TF_Preview::NumEdit1Exit() { IrParaPagina(static_cast<int>(NumEdit1->value())); }

// Page 1 on screen is page 0 in the viewer. The range is not checked here but left to setPage.
void TF_Preview::IrParaPagina(int pagina) { ppViewer1->setPage(pagina - 1); }

// Moves by the bar's own step: with a step of 20, passos = -10 scrolls up by 200. QScrollBar holds
// the value inside its range, so callers need no check.
void TF_Preview::rola(int passos) {
  QScrollBar* b = ppViewer1->verticalScrollBar();
  b->setValue(b->value() + passos * b->singleStep());
}

// Keys reported as handled scroll or turn the page even though the focus is in a text field, so
// Home, End and the arrows do not move its cursor. Digits reach default and are left to the field.
bool TF_Preview::NumEdit1KeyDown(int key, Qt::KeyboardModifiers mods) {
  QScrollBar* b = ppViewer1->verticalScrollBar();
  const bool ctrl = mods & Qt::ControlModifier;
  switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      IrParaPagina(static_cast<int>(NumEdit1->value()));
      return true;
    case Qt::Key_PageUp:
      // Scrolls inside the page first; only at the top does it go to the previous page, and then
      // to its bottom, so reading continues upwards. At the top of the first page nothing moves,
      // but the key still counts as handled. A page that fits the window has minimum equal to
      // maximum and turns at once.
      if (b->value() > b->minimum()) {
        rola(-10);
      } else if (ppViewer1->currentPage() > 0) {
        ppViewer1->previousPage();
        b->setValue(b->maximum());
      }
      return true;
    case Qt::Key_PageDown:
      // The mirror of PageUp, landing at the top of the next page. With 3 pages the last index is
      // 2, and 2 < 2 fails, so it stops there.
      if (b->value() < b->maximum()) {
        rola(10);
      } else if (ppViewer1->currentPage() < ppViewer1->pageCount() - 1) {
        ppViewer1->nextPage();
        b->setValue(b->minimum());
      }
      return true;
    case Qt::Key_Home:
      if (ctrl)
        ppViewer1->firstPage();
      else
        b->setValue(b->minimum());
      return true;
    case Qt::Key_End:
      if (ctrl)
        ppViewer1->lastPage();
      else
        b->setValue(b->maximum());
      return true;
    case Qt::Key_Up:
      rola(-1);
      return true;
    case Qt::Key_Down:
      rola(1);
      return true;
    case Qt::Key_Left:
    case Qt::Key_Right: {
      QScrollBar* h = ppViewer1->horizontalScrollBar();
      h->setValue(h->value() + (key == Qt::Key_Left ? -1 : 1) * h->singleStep());
      return true;
    }
    default:
      return false;
  }
}

void TF_Preview::B_ImprimeClick() {
  const report::Document& doc = ppViewer1->document();
  QPrinter printer(QPrinter::HighResolution);
  printer.setDocName(doc.title());
  // Set before the print dialog, so that it starts from the report's own page layout.
  printer.setPageLayout(doc.pageLayout());
  // The function is public and replaceable, and calling an empty std::function throws, so an empty
  // one counts as a cancel.
  if (!configuraImpressora || !configuraImpressora(printer)) return;
  // Only ReportError becomes a message here; other exceptions pass on to the caller.
  try {
    doc.print(printer);
  } catch (const report::ReportError& e) {
    ui::prompts().error(QString::fromUtf8(e.what()));
  }
}

void TF_Preview::B_SairClick() { close(); }

// page is 0-based: page 2 with count 10 puts 3 in the field and shows "Página 3 de 10". With no
// pages the status is blank.
void TF_Preview::ppViewer1PageChange(int page, int count) {
  NumEdit1->setValue(page + 1);
  L_Status->setText(count > 0 ? QStringLiteral("Página %1 de %2").arg(page + 1).arg(count) : QString());
}

}  // namespace varno::forms
