#pragma once
// Modal preview of a prepared report: page navigation (buttons, page number,
// keyboard paging in the page number), zoom and printing.
#include <QAction>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>
#include <functional>

#include "platform/report/PreviewDialog.h"
#include "platform/report/Report.h"
#include "platform/ui/Form.h"

class QPrinter;

namespace varno::ui {
class TNumEdit;
}

namespace varno::forms {

class TF_Preview : public ui::Form {
  Q_OBJECT
 public:
  explicit TF_Preview(QWidget* parent = nullptr);
  ~TF_Preview() override;

  report::PageView* ppViewer1 = nullptr;
  QFrame* Panel1 = nullptr;
  QLabel* L_Status = nullptr;
  QToolBar* ToolBar1 = nullptr;
  QToolButton* B_Sair = nullptr;
  QToolButton* B_Imprime = nullptr;
  QToolButton* SpeedButton3 = nullptr;  // first page
  QToolButton* SpeedButton4 = nullptr;  // previous page
  QToolButton* SpeedButton5 = nullptr;  // next page
  QToolButton* SpeedButton6 = nullptr;  // last page
  QLabel* Label1 = nullptr;             // "Paginação"
  ui::TNumEdit* NumEdit1 = nullptr;
  QLabel* Label2 = nullptr;             // "Zoom"
  QComboBox* OstrelComboBox1 = nullptr;
  QMenu* PopupMenu1 = nullptr;
  QAction* Imprime1 = nullptr;
  QAction* Irparapgina1 = nullptr;
  QAction* Zoom1 = nullptr;
  QAction* Sair1 = nullptr;

  // Sets up the printer before printing; false cancels. Default: the print
  // dialog (tests point the printer at a file instead).
  std::function<bool(QPrinter&)> configuraImpressora;

  // Shows the report's pages modally.
  void Execute(const report::Document& Report);
  void Execute(const report::Report& Report);

  // Pages were produced (the page number was entered once).
  bool executed() const { return Executed; }
  int paginaAtual() const;  // 1-based

  // ---- handlers ----
  void FormShow();
  void OstrelComboBox1Change();
  void NumEdit1Enter();
  void NumEdit1Exit();
  // A key in the page number; true when handled.
  bool NumEdit1KeyDown(int key, Qt::KeyboardModifiers mods);
  void B_ImprimeClick();
  void B_SairClick();
  void ppViewer1PageChange(int page, int count);
  void IrParaPagina(int pagina);  // 1-based, clamped

 private:
  void rola(int passos);
  bool Executed = false;
};

extern TF_Preview* F_Preview;

}  // namespace varno::forms
