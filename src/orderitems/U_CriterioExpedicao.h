#pragma once
// The item screen's "Critério Expedição" tab: shipping criteria and loading attributes.
// The criteria (FIFO/FEFO dates or batch, each with a quantity), the criterion dialog, the sales
// order with its check switch and the destination market.
#include <QString>
#include <optional>

#include "forms/C_DetailGrid5.h"
#include "platform/db/Query.h"
#include "platform/db/UpdateSql.h"
#include "platform/ui/DataSource.h"
#include "platform/ui/Recusa.h"

class QFrame;
class QRadioButton;
class QPushButton;

namespace varno::ui {
class DataGrid;
class DbCheckBox;
class DbDateEdit;
class DbEdit;
class DbText;
}  // namespace varno::ui

namespace varno::orderitems {

class TF_DigitacaoPedidoDetalheProduto;

// A number as the system prints it in messages: no trailing zeros, decimal comma.
QString numeroTexto(double v);

// The criterion dialog's fields a refusal puts the focus on: the dates (OstrelDBDateTimeEdit1
// and 2) and the batch (DBEdit1).
enum class CampoCriterio { Nenhum, DataInicial, DataFinal, NumeroLote };
using RecusaCriterio = ui::Recusa<CampoCriterio>;

// The cap of the criteria of an item counted in units: what is stored (less the changed
// criterion's old quantity) plus the dialog's may not pass the order's quantity counted
// through the product's composition. Compared in thousandths.
std::optional<RecusaCriterio> recusaQuantidadeCriterio(double somaGravada, double pesoAnterior,
                                                       double quantidadeDialogo, double quantidadePedido,
                                                       bool alterando);

// The dialog's own date and batch checks (empty dates, order of the dates, empty batch).
std::optional<RecusaCriterio> recusaDialogoCriterio(bool comData, bool comLote, const db::Value& dataInicial,
                                                    const db::Value& dataFinal, const QString& numeroLote);

class TF_DigitacaoPedidoDetalheProdutoCriterioExpedicao : public forms::TF_DetailGrid5 {
  Q_OBJECT
 public:
  TF_DigitacaoPedidoDetalheProdutoCriterioExpedicao(ui::DataSource& ds, bool comData, QWidget* owner);
  void FormShow();
  void B_GravaClick();

 private:
  // The dates (DATA_INICIAL, DATA_FINAL) or the batch (DBEdit1: NUMERO_LOTE), and the quantity (DBEdit4: QUANTIDADE).
  struct Componentes {
    QFrame *pnlData = nullptr, *pnlNumeroLote = nullptr;
    ui::DbDateEdit *OstrelDBDateTimeEdit1 = nullptr, *OstrelDBDateTimeEdit2 = nullptr;
    ui::DbEdit *DBEdit1 = nullptr, *DBEdit4 = nullptr;
  } ui_;
};

// The criteria part of the item screen; owned by the screen.
class CriteriosItem : public QObject {
  Q_OBJECT
 public:
  explicit CriteriosItem(TF_DigitacaoPedidoDetalheProduto& tela);

  db::Query Q_CriterioExpedicao;
  db::UpdateSql Upd_CriterioExpedicao;
  ui::DataSource DS_CriterioExpedicao;
  // The item's quantity in units counted through the product's composition.
  db::Query Q_PesoComposicao;
  // The dialog while it is open (its date edits give the dates written).
  TF_DigitacaoPedidoDetalheProdutoCriterioExpedicao* dialogo = nullptr;

  void b_adicionaClick();
  void b_alteraClick();
  void B_ExcluiClick();
  void AbreCriterioExpedicao();
  void AtualizaCriterio();
  void AjustaColunasCriterio();
  void DBCheckBox2Click();
  void b_OrdemVendaClick();
  void DBEdit9Exit();
  void btnDestinoAbateClick();
  void dbedtDestinoAbateExit();
  double quantidadeComposicao();

 private:
  // The tab's controls: DBCheckBox1 loads the day's production (PERMITE_CARREGAR_PRODUCAO_DIA), DBCheckBox2 turns the
  // sales-order check off (DESATIVAR_CONTRATO), the criteria kind, buttons and grid.
  struct Componentes {
    ui::DbCheckBox *DBCheckBox1 = nullptr, *DBCheckBox2 = nullptr;
    ui::DbText* DescOrdemVenda = nullptr;
    QRadioButton *RBDataProducao = nullptr, *RbDataValidade = nullptr;
    QPushButton *B_Adiciona = nullptr, *B_Altera = nullptr, *B_Exclui = nullptr;
    ui::DataGrid* DBGrid1 = nullptr;
  } ui_;
  db::Dataset& item();
  void gravaItemAntes();
  void Q_CriterioExpedicaoAfterInsert();
  void Q_CriterioExpedicaoBeforePost();
  TF_DigitacaoPedidoDetalheProduto& tela_;
};

}  // namespace varno::orderitems
