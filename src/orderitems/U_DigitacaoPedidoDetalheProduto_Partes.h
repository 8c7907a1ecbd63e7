#pragma once
// The item screen's controls, which only its own units see: the page forms and what the screen adds.
#include <QFrame>
#include <QTabWidget>

#include "orderitems/U_DigitacaoPedidoDetalheProduto.h"
#include "ui_U_DigitacaoPedidoDetalheProduto_CriterioExpedicao.h"
#include "ui_U_DigitacaoPedidoDetalheProduto_CriterioFaturamento.h"
#include "ui_U_DigitacaoPedidoDetalheProduto_Observacao.h"
#include "ui_U_DigitacaoPedidoDetalheProduto_Produto.h"
#include "ui_U_DigitacaoPedidoDetalheProduto_Valores.h"

namespace varno::orderitems {

// The forms' default-named controls edit: DBEdit1 the commission (COMISSAO, with Label9 and
// Label12 around it), DBEdit2 the quantity (QUANTIDADE), DBEdit3 the unit price (VALOR_UNITARIO),
// DBEdit4 the billing product (CODIGO_PRODUTO_FATURAMENTO), DBEdit5 the discount (DESCONTO),
// DBEdit6 the billing unit (UNIDADE_MEDIDA_FATURAMENTO), DBEdit7 the billing quantity
// (QUANTIDADE_FATURAMENTO), DBEdit8 the billing unit price (VALOR_UNITARIO_FATURAMENTO), DBEdit9
// the sales order (ID_ORDEM_VENDA), DBEdit10 the auxiliary quantity (QUANTIDADE_AUXILIAR), DBMemo1
// the observation (OBSERVACAO), OstrelDBRadioGroup2 the shipping mode (MODO_EMBARQUE); Label28 and
// DBText15 caption and describe the destination market (ID_DESTINO_ABATE).
struct TF_DigitacaoPedidoDetalheProduto::Componentes : Ui::DigitacaoPedidoDetalheProdutoProduto,
                                                       Ui::DigitacaoPedidoDetalheProdutoValores,
                                                       Ui::DigitacaoPedidoDetalheProdutoCriterioExpedicao,
                                                       Ui::DigitacaoPedidoDetalheProdutoCriterioFaturamento,
                                                       Ui::DigitacaoPedidoDetalheProdutoObservacao {
  QTabWidget* PageControl1 = nullptr;
  QWidget *TabSheet1 = nullptr, *TabSheet2 = nullptr, *TabSheet3 = nullptr, *tabObs = nullptr,
          *TabSheetExport = nullptr;
  QFrame* Panel5expindireta = nullptr;  // the export tab's buttons (the export area puts them in its box)
};

}  // namespace varno::orderitems
