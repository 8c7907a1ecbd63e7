#pragma once
// The cut list ("Lista de Cortes de Produtos").
// The pending cuts of the order's customer (or of the order alone) with today's stock, ticked and
// discarded or recovered into the order; the discarded cuts on their own tab.
#include "forms/C_Form5.h"
#include "platform/db/Query.h"
#include "platform/db/UpdateSql.h"
#include "platform/ui/DataSource.h"

class QButtonGroup;
class QPushButton;
class QTabWidget;
class QToolButton;
class QWidget;

namespace varno::ui {
class DataGrid;
}

namespace varno::orderitems {

class EditorItens;

// Shown when every ticked cut lacks stock today.
extern const char* const MsgNadaRecuperado;

class TF_DigitacaoPedidoListaCortesProdutos : public forms::TF_Single_Form5 {
  Q_OBJECT
 public:
  TF_DigitacaoPedidoListaCortesProdutos(EditorItens& editor, QWidget* parent = nullptr);
  ~TF_DigitacaoPedidoListaCortesProdutos() override;

  db::Query Q_Pendentes, Q_Descartados;
  db::UpdateSql UPD_Pendentes;  // no statements: FLAG lives in the dataset only
  ui::DataSource DS_Pendentes, DS_Descartados;

  void FormShow();
  void carregaListas();  // closes and opens both lists (the filter's click)
  void btnSelecionarTodosClick();
  void btnDesmarcarTodosClick();
  void btnInverterSelecaoClick();
  void btnDescartarClick();
  void btnRecuperarClick();

 private:
  // The tool bar's buttons, the filter, the two lists and the marking buttons.
  struct Componentes {
    QToolButton *btnRecuperar = nullptr, *btnDescartar = nullptr;
    QButtonGroup* rdgTipoFiltro = nullptr;
    QTabWidget* pgCtlListaCortesProdutos = nullptr;
    ui::DataGrid *cxGridPendentes = nullptr, *cxGridDescartes = nullptr;
    QWidget* pnlBotoes = nullptr;
    QPushButton *btnSelecionarTodos = nullptr, *btnDesmarcarTodos = nullptr, *btnInverterSelecao = nullptr;
  } ui_;
  void marca(int modo);  // 0 select, 1 unselect, 2 invert
  void parametros(db::Dataset& d);
  EditorItens& editor_;
};

extern TF_DigitacaoPedidoListaCortesProdutos* F_DigitacaoPedidoListaCortesProdutos;

}  // namespace varno::orderitems
