// The order editor's layout: its panels' form files placed in the base form, bound by role.
#include "orders/U_DigitacaoPedidoDetalhe_Paineis.h"

#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QTabWidget>
#include <QVBoxLayout>

#include "platform/ui/FormBinding.h"

namespace varno::orders {

ui::DataSourceRoles TF_DigitacaoPedidoDetalhe::papeisDados() {
  TF_DigitacaoPedido* l = lista_.data();
  return {{"Pedido", l ? &l->DS_MainTable : nullptr},
          {"Empresa", l ? &l->DsQ_Empresa : nullptr},
          {"Observacoes", l ? &l->DS_Observacoes : nullptr},
          {"Credito", &DS_Credito_Cliente},
          {"ItensPedido", &DSQ_Item_Pedido},
          {"ModalidadesFrete", &DS_ModalidadePadrao},
          {"HistoricoReentrega", &DS_HistoricoReentrega},
          {"ItemComissao", &DS_ItemComissao},
          {"ItemDistribuicaoRede", &DS_ItemDistribuicaoRede}};
}

void TF_DigitacaoPedidoDetalhe::montaPaineis() {
  Paineis& f = *paineis_;
  // Header, then agent and customer on the left with category, prices and payment on the right.
  Panel7 = new QFrame(this);
  f.cabecalho.setupUi(Panel7);
  formLayout()->addWidget(Panel7);
  Panel_Agente_Cliente = new QFrame(this);
  f.emissao.setupUi(Panel_Agente_Cliente);
  formLayout()->addWidget(Panel_Agente_Cliente);
  Panel_Abaixo_DbEdits = new QFrame(this);
  f.partes.setupUi(Panel_Abaixo_DbEdits);
  Panel_Categoria_Tabela_Condi_Esp = new QFrame(Panel_Abaixo_DbEdits);
  f.condicoes.setupUi(Panel_Categoria_Tabela_Condi_Esp);
  f.partes.gPanel_Abaixo_DbEdits->addWidget(Panel_Categoria_Tabela_Condi_Esp, 0, 1, 4, 1);
  formLayout()->addWidget(Panel_Abaixo_DbEdits);

  // The pages, with the customer's credit and registry boxes on their right.
  auto* meio = new QWidget(this);
  auto* hm = new QHBoxLayout(meio);
  hm->setContentsMargins(0, 0, 0, 0);
  PageControl1 = new QTabWidget(meio);
  PageControl1->setObjectName(QStringLiteral("PageControl1"));
  hm->addWidget(PageControl1, 1);
  auto pagina = [this](auto& form, const QString& titulo) {
    auto* w = new QWidget(PageControl1);
    form.setupUi(w);
    PageControl1->addTab(w, titulo);
    return w;
  };
  Tab_Produto = pagina(f.produtos, QStringLiteral("&Produtos"));
  TabSheet1 = pagina(f.descontos, QStringLiteral("&Descontos"));
  Tab_LocalEntrega = pagina(f.entrega, QStringLiteral("&Entrega"));
  TabFretes = pagina(f.fretes, QStringLiteral("&Fretes"));
  Tab_Exp = pagina(f.exportacao, QString::fromUtf8("E&xportação"));
  tabRemessaContaOrdem = pagina(f.remessa, QStringLiteral("Remessa por Conta e Ordem"));
  tabDistribuicaoRede = pagina(f.distribuicao, QString::fromUtf8("Distribuição Rede"));
  tabComissao = pagina(f.comissao, QString::fromUtf8("Comissão"));
  auto* direita = new QVBoxLayout();
  gbSituacaoCliente = new QGroupBox(meio);
  f.credito.setupUi(gbSituacaoCliente);
  // The registry box sits right under the credit panel.
  direita->setSpacing(0);
  direita->addWidget(gbSituacaoCliente);
  gbConsultaSefaz = new QGroupBox(meio);
  f.sefaz.setupUi(gbConsultaSefaz);
  direita->addWidget(gbConsultaSefaz);
  direita->addStretch();
  hm->addLayout(direita);
  formLayout()->addWidget(meio, 1);

  pnObervacao = new QFrame(this);
  f.observacoes.setupUi(pnObervacao);
  formLayout()->addWidget(pnObervacao);

  // The controls the editor's routines and the item screens reach.
  DBText13 = f.cabecalho.DBText13; txtSituacaoPedido = f.cabecalho.txtSituacaoPedido;
  DBText17 = f.emissao.DBText17; DBText15 = f.emissao.DBText15; DBText14 = f.emissao.DBText14;
  dbCriacao = f.emissao.dbCriacao;
  Panel_EquipeVenda = f.partes.Panel_EquipeVenda; dbEquipeVenda = f.partes.dbEquipeVenda;
  b_EquipeVenda = f.partes.b_EquipeVenda; DBText31 = f.partes.DBText31;
  Panel_AgenteCliente = f.partes.Panel_AgenteCliente; DBEdit1 = f.partes.DBEdit1;
  b_representante = f.partes.b_representante; DBText16 = f.partes.DBText16; DBEdit4 = f.partes.DBEdit4;
  B_Cliente = f.partes.B_Cliente; DBText2 = f.partes.DBText2; Panel_Secao = f.partes.Panel_Secao;
  DBEdit9 = f.partes.DBEdit9; b_secao = f.partes.b_secao; DBText30 = f.partes.DBText30;
  Panel4 = f.condicoes.Panel4; DBEdit3 = f.condicoes.DBEdit3; B_Categoria = f.condicoes.B_Categoria;
  DBText1 = f.condicoes.DBText1; DBEdit5 = f.condicoes.DBEdit5; B_TabelaPreco = f.condicoes.B_TabelaPreco;
  DBText3 = f.condicoes.DBText3; DBEdit6 = f.condicoes.DBEdit6;
  B_CondicaoPagamento = f.condicoes.B_CondicaoPagamento; DBText4 = f.condicoes.DBText4;
  DBEdit11 = f.condicoes.DBEdit11; B_EspeciePagamento = f.condicoes.B_EspeciePagamento;
  DBText5 = f.condicoes.DBText5; pnlNotaDevolucao = f.condicoes.pnlNotaDevolucao;
  DBNotaDevolucao = f.condicoes.DBNotaDevolucao; b_nota_dev = f.condicoes.b_nota_dev; DBtDev = f.condicoes.DBtDev;
  pnlDataEntrega = f.condicoes.pnlDataEntrega; CheckBox1 = f.condicoes.CheckBox1;
  OstrelDBDateTimeEdit1 = f.condicoes.OstrelDBDateTimeEdit1;
  cxDBDateEdit1 = f.produtos.cxDBDateEdit1; gbQtdeNegociadaMixProduto = f.produtos.gbQtdeNegociadaMixProduto;
  edtQuantidadePrevista = f.produtos.edtQuantidadePrevista; DBText9 = f.produtos.DBText9;
  btnCalcular = f.produtos.btnCalcular; ckbDistribuicaoRede = f.produtos.ckbDistribuicaoRede;
  cxGridItens = f.produtos.cxGridItens; B_Adiciona = f.produtos.B_Adiciona; B_Altera = f.produtos.B_Altera;
  B_Exclui = f.produtos.B_Exclui; btnListaCortesProdutos = f.produtos.btnListaCortesProdutos;
  btnCortarProdutoPedido = f.produtos.btnCortarProdutoPedido; btnLiberarPrecoVenda = f.produtos.btnLiberarPrecoVenda;
  gbAdicionaItensBO = f.produtos.gbAdicionaItensBO; b_Composicao = f.produtos.b_Composicao;
  B_AdicionaItens = f.produtos.B_AdicionaItens; pnlMensagemGrid = f.produtos.pnlMensagemGrid;
  DBEdit2 = f.descontos.DBEdit2; DBEdit7 = f.descontos.DBEdit7; DBEdit8 = f.descontos.DBEdit8;
  pnlOrdem = f.entrega.pnlOrdem; DBEdit10 = f.entrega.DBEdit10; panelPedidoCliente = f.entrega.panelPedidoCliente;
  DBEdit12 = f.entrega.DBEdit12; DBEdit16 = f.entrega.DBEdit16; pnlNumeroReservado = f.entrega.pnlNumeroReservado;
  dbtnumres = f.entrega.dbtnumres; dbEdtSerieRes = f.entrega.dbEdtSerieRes;
  PgC_LocalEntrega = f.entrega.PgC_LocalEntrega; TbS_Local = f.entrega.TbS_Local;
  lb_bairro_local_entrega = f.entrega.lb_bairro_local_entrega;
  lb_cidade_local_entrega = f.entrega.lb_cidade_local_entrega; lb_cep_local_entrega = f.entrega.lb_cep_local_entrega;
  lb_uf_local_entrega = f.entrega.lb_uf_local_entrega; check_enderecoprincipal = f.entrega.check_enderecoprincipal;
  check_outro = f.entrega.check_outro; DBLookupComboBox2 = f.entrega.DBLookupComboBox2;
  B_Local_Entrega = f.entrega.B_Local_Entrega; TbS_HistoricoReentrega = f.entrega.TbS_HistoricoReentrega;
  cxGrid_HistoricoReentrega = f.entrega.cxGrid_HistoricoReentrega;
  dblkModalidadeFrete = f.fretes.dblkModalidadeFrete; chkCobrarFrete = f.fretes.chkCobrarFrete;
  lblValorFrete = f.fretes.lblValorFrete; edtValorFrete = f.fretes.edtValorFrete;
  DBEdit14 = f.exportacao.DBEdit14; b_porto = f.exportacao.b_porto; DBText7 = f.exportacao.DBText7;
  DBEdit15 = f.remessa.DBEdit15; SpeedButton4 = f.remessa.SpeedButton4; DBText8 = f.remessa.DBText8;
  DBMemo6 = f.remessa.DBMemo6;
  tabRemessaContaOrdemPanelSituacaoSEFAZ = f.remessa.tabRemessaContaOrdemPanelSituacaoSEFAZ;
  btnDestinos = f.distribuicao.btnDestinos; cxGridDistribuicaoRede = f.distribuicao.cxGridDistribuicaoRede;
  cxGridComissao = f.comissao.cxGridComissao;
  pnlSituacao = f.credito.pnlSituacao; dbLimiteCreditoC = f.credito.dbLimiteCreditoC;
  dbLimiteCreditoR = f.credito.dbLimiteCreditoR; dbTolLimiteCreditoC = f.credito.dbTolLimiteCreditoC;
  dbTolLimiteCreditoR = f.credito.dbTolLimiteCreditoR; dbDebitoC = f.credito.dbDebitoC;
  dbDebitoR = f.credito.dbDebitoR; dbSaldoC = f.credito.dbSaldoC; dbSaldoR = f.credito.dbSaldoR;
  Label20 = f.credito.Label20; dbLimitePedidoC = f.credito.dbLimitePedidoC;
  dbLimitePedidoR = f.credito.dbLimitePedidoR; dbPedPendenteC = f.credito.dbPedPendenteC;
  dbPedPendenteR = f.credito.dbPedPendenteR; pnlVencimentos = f.credito.pnlVencimentos;
  dbSitVencimento = f.credito.dbSitVencimento; B_SolicitaCredito = f.credito.B_SolicitaCredito;
  dbObsAtualizacaoLimiteCredito = f.credito.dbObsAtualizacaoLimiteCredito;
  pnlLogoAnaliseCredito = f.credito.pnlLogoAnaliseCredito; imgFoto = f.credito.imgFoto;
  pnlSituacaoPagamento = f.credito.pnlSituacaoPagamento; btnSituacaoPagamento = f.credito.btnSituacaoPagamento;
  btnAtualizaLimiteCredito = f.credito.btnAtualizaLimiteCredito;
  txtSituacaoConsultaSefaz = f.sefaz.txtSituacaoConsultaSefaz; btnHabilitaPedido = f.sefaz.btnHabilitaPedido;
  gbObservacaoPedido = f.observacoes.gbObservacaoPedido; DBMemo5 = f.observacoes.DBMemo5;
  gbObservacaoExpedicao = f.observacoes.gbObservacaoExpedicao; DBMemo1 = f.observacoes.DBMemo1;
  gbObservacaoCorpoNota = f.observacoes.gbObservacaoCorpoNota; DBMemo2 = f.observacoes.DBMemo2;
  gbObservacaoFaturamento = f.observacoes.gbObservacaoFaturamento; DBMemo3 = f.observacoes.DBMemo3;
}

}  // namespace varno::orders
