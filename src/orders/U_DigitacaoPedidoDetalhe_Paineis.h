/*
 * Holds the generated form objects of the order editor's panels in one struct nested in the editor
 * class. The class itself needs only a forward declaration, so the generated headers stay out of
 * its own header. montaPaineis runs setupUi on each object and then copies the widget pointers
 * into the editor's members.
 */
#pragma once
// The order editor's panels as compiled form files (private to the editor's units).
#include "ui_U_DigitacaoPedidoDetalhe_Cabecalho.h"
#include "ui_U_DigitacaoPedidoDetalhe_Emissao.h"
#include "ui_U_DigitacaoPedidoDetalhe_Partes.h"
#include "ui_U_DigitacaoPedidoDetalhe_Condicoes.h"
#include "ui_U_DigitacaoPedidoDetalhe_Produtos.h"
#include "ui_U_DigitacaoPedidoDetalhe_Descontos.h"
#include "ui_U_DigitacaoPedidoDetalhe_Entrega.h"
#include "ui_U_DigitacaoPedidoDetalhe_Fretes.h"
#include "ui_U_DigitacaoPedidoDetalhe_Exportacao.h"
#include "ui_U_DigitacaoPedidoDetalhe_RemessaContaOrdem.h"
#include "ui_U_DigitacaoPedidoDetalhe_DistribuicaoRede.h"
#include "ui_U_DigitacaoPedidoDetalhe_Comissao.h"
#include "ui_U_DigitacaoPedidoDetalhe_Credito.h"
#include "ui_U_DigitacaoPedidoDetalhe_Sefaz.h"
#include "ui_U_DigitacaoPedidoDetalhe_Observacoes.h"
#include "orders/U_DigitacaoPedidoDetalhe.h"

namespace varno::orders {

// The form objects own no widgets: setupUi fills them with pointers to children of the host
// widget. Until montaPaineis has run, those pointers must not be read.
struct TF_DigitacaoPedidoDetalhe::Paineis {
  Ui::DigitacaoPedidoDetalheCabecalho cabecalho;
  Ui::DigitacaoPedidoDetalheEmissao emissao;
  Ui::DigitacaoPedidoDetalhePartes partes;
  Ui::DigitacaoPedidoDetalheCondicoes condicoes;
  Ui::DigitacaoPedidoDetalheProdutos produtos;
  Ui::DigitacaoPedidoDetalheDescontos descontos;
  Ui::DigitacaoPedidoDetalheEntrega entrega;
  Ui::DigitacaoPedidoDetalheFretes fretes;
  Ui::DigitacaoPedidoDetalheExportacao exportacao;
  Ui::DigitacaoPedidoDetalheRemessaContaOrdem remessa;
  Ui::DigitacaoPedidoDetalheDistribuicaoRede distribuicao;
  Ui::DigitacaoPedidoDetalheComissao comissao;
  Ui::DigitacaoPedidoDetalheCredito credito;
  Ui::DigitacaoPedidoDetalheSefaz sefaz;
  Ui::DigitacaoPedidoDetalheObservacoes observacoes;
};

}  // namespace varno::orders
