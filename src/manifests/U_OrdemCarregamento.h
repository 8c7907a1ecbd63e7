#pragma once
// The loading-order editor: the open orders of one manifest in loading sequence, each
// order's position editable, the reorganize question when a position is taken, the FRIG
// closing rule and the listing "Listagem Detalhes Ordem Carregamento".
//
// The opener hands over the manifest and its settings (assembly screen and transshipment
// order mover alike); nothing is read from other screens.
#include <QString>
#include <optional>
#include <vector>

#include "forms/C_Form.h"
#include "platform/db/Query.h"
#include "platform/db/UpdateSql.h"
#include "platform/ui/DataSource.h"

namespace varno::report {
class Report;
class RowSource;
}
namespace varno::ui {
class DataGrid;
}

namespace varno::manifests {

class TF_Romaneio_Detalhe_Ordem_Carregamento : public forms::TF_Single_Form {
  Q_OBJECT
 public:
  explicit TF_Romaneio_Detalhe_Ordem_Carregamento(QWidget* parent = nullptr);

  // ---- set by the opener ----
  double numeroRomaneio = 0;
  double ordemCarregamentoRomaneio = 0;     // ORDEM_CARREGAMENTO_ROMANEIO
  double obrigaHorarioRecebimento = 0;      // OBRIGA_INF_HORARIO_RECEBIMENTO
  double empresa = 0;                       // the company whose line of business decides closing
  std::optional<bool> possuiRoteirizacao;  // read for the manifest when not given

  db::Query Q_Pedido_Romaneio;
  db::UpdateSql Upd_Pedido_Romaneio;
  db::Query Q_Relatorio;
  ui::DataSource DS_Pedido_Romaneio{&Q_Pedido_Romaneio};
  ui::DataGrid* cxgOrdemCarregamento = nullptr;
  QToolButton* B_Visualiza = nullptr;
  QToolButton* B_Print = nullptr;

  void FormShow();
  void FormCloseQuery(bool& canClose);
  // Saves the edited position (only on an order still on the manifest), then asks to
  // reorganize when another order holds it.
  void Q_Pedido_RomaneioAfterPost();
  void ColumnHeaderClick(const QString& campo);
  // Prepares Q_Relatorio with the sort of the listing; the report over it.
  void PreparaRelatorio();
  report::Report MontaRelatorio(const report::RowSource* linhas) const;
  void B_PrintClick(bool visualiza);
  void OnCliqueTitulo(int) {}

  // The fragment name that sorts the listing by a column (empty for other columns).
  static QString TrechoOrdenacao(const QString& campo);

 private:
  void abreLista();
  bool InicializandoForm = false;
  QString vNomeCampoOrdenacao;
};
extern TF_Romaneio_Detalhe_Ordem_Carregamento* F_Romaneio_Detalhe_Ordem_Carregamento;

}  // namespace varno::manifests
