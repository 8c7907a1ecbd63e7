#pragma once
// The day's sales availability of the list's company for the list's sales region or
// sales team (by the company's FILTRO_DIGITACAO_PEDIDO), with a printable report.
#include <QToolButton>
#include <memory>

#include "forms/C_Form5.h"
#include "forms/DatasetRowSource.h"
#include "platform/db/Query.h"
#include "platform/report/Report.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DataSource.h"

namespace varno::orders {

class TF_DigitacaoPedidoConsultaSaldo : public forms::TF_Single_Form5 {
  Q_OBJECT
 public:
  explicit TF_DigitacaoPedidoConsultaSaldo(QWidget* parent = nullptr);
  ~TF_DigitacaoPedidoConsultaSaldo() override;

  QString vFiltro_digitacao_pedido;
  db::Query Q_ConsultaEstoqueR;  // by sales region
  db::Query Q_ConsultaEstoqueE;  // by sales team
  ui::DataSource DS_ConsultaEstoque;
  ui::DataGrid* DBGrid1 = nullptr;
  QToolButton* SpeedButton1 = nullptr;  // "&Imprime"

  // The report of a filter kind ("R" region, "E" team) over its query.
  report::Report montaRelatorio(bool porRegiao, const report::RowSource* linhas) const;

  void FormShow();
  void SpeedButton1Click();

 private:
  void previewRelatorio(db::Query& q, bool porRegiao);
};

extern TF_DigitacaoPedidoConsultaSaldo* F_DigitacaoPedidoConsultaSaldo;

}  // namespace varno::orders
