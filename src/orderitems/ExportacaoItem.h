#pragma once
// The item screen's export area: the "Exportação" tab.
// The drawback number and, for indirect export, the entry invoices the goods come from, whose
// quantities must add up to the item's kilograms before the item can be saved or its screen closed.
#include <QString>
#include <functional>
#include <optional>

#include "forms/C_DetailGrid5.h"
#include "platform/db/Query.h"
#include "platform/db/UpdateSql.h"
#include "platform/ui/DataSource.h"
#include "platform/ui/Recusa.h"

class QGroupBox;
class QLabel;
class QPushButton;
class QToolButton;

namespace varno::ui {
class DataGrid;
class DbEdit;
}  // namespace varno::ui

namespace varno::orderitems {

class TF_DigitacaoPedidoDetalheProduto;

// Where the export refusals put the focus: the item screen's field to correct, or the reference
// dialog's R.E. (DBEditRE) or exported quantity (DBEditqtd).
enum class CampoExportacao { Nenhum, Volta, NumeroRe, QuantidadeExportada };
using RecusaExportacao = ui::Recusa<CampoExportacao>;

// The exact-quantity rule, compared in thousandths: the references' sum (already rounded to
// three decimals) against the item's expected kilograms.
std::optional<RecusaExportacao> recusaQuantidadeExportacao(double exportado, double esperado);
// The two refusals of a reference before it is posted (R.E. first, then the quantity).
std::optional<RecusaExportacao> recusaReferenciaExportacao(const QString& numeroRe, double quantidadeExportada);

class TF_DigitacaoPedidoDetalheProdutoExportacao : public forms::TF_DetailGrid5 {
  Q_OBJECT
 public:
  TF_DigitacaoPedidoDetalheProdutoExportacao(ui::DataSource& ds, TF_DigitacaoPedidoDetalheProduto& tela);
  // The invoice search with bound values (tests replace it); null when cancelled.
  std::function<db::Value(const QString& sql, const db::ParamValues& params)> pesquisa;
  void btnNEClick();
  void DBEditnotaExit();
  // Puts the focus on the reference's field a refusal names.
  void foca(CampoExportacao campo);

 private:
  // The reference's R.E. (NUMERO_RE), entry invoice (SEQUENCIAL_NOTA_ENTRADA) with its search, and quantity
  // (QUANTIDADE_EXPORTADA).
  struct Componentes {
    ui::DbEdit *DBEditRE = nullptr, *DBEditnota = nullptr, *DBEditqtd = nullptr;
    QToolButton* btnNE = nullptr;
  } ui_;
  TF_DigitacaoPedidoDetalheProduto& tela_;
};

// The export part of the item screen; owned by the screen.
class ExportacaoItem : public QObject {
  Q_OBJECT
 public:
  explicit ExportacaoItem(TF_DigitacaoPedidoDetalheProduto& tela);

  db::Query Q_ItemPedidoExportacao;
  db::UpdateSql Upd_ItemPedidoExportacao;
  ui::DataSource DS_ItemPedidoExportacao;
  TF_DigitacaoPedidoDetalheProdutoExportacao* F_DigitacaoPedidoDetalheProdutoExportacao = nullptr;

  void ConfiguraAbaExportacao();
  void validaQuantidadeExpIndireta();
  bool abaComNotaVisivel() const;
  void PageControl1Change();
  void btnincluiNEEXPClick();
  void btnAlteraItemExpClick();
  void btnexcluiItemExpClick();
  void abreReferencias();
  // The item's kilograms the references must add up to.
  double quantidadeEsperada();

 private:
  // The export tab's controls: the item's figures, its drawback number (NUMERO_DRAWNBACK), the entry-invoice box with
  // its grid and buttons.
  struct Componentes {
    QLabel *lblNomeExp = nullptr, *lblQuantExpt = nullptr, *lblpesoexpr = nullptr;
    ui::DbEdit* DBEditdrAWN = nullptr;
    QGroupBox* GroupBoxExp = nullptr;
    ui::DataGrid* grdExportacao = nullptr;
    QPushButton *btnincluiNEEXP = nullptr, *btnAlteraItemExp = nullptr, *btnexcluiItemExp = nullptr;
  } ui_;
  db::Dataset& item();
  db::Dataset& pedido();
  bool emQuilos();
  double pesoMedioGravado();
  void gravaItemAntes();
  TF_DigitacaoPedidoDetalheProduto& tela_;
};

}  // namespace varno::orderitems
