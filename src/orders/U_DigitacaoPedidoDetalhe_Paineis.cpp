// The order editor's layout: its panels' form files placed in the base form, bound by role.
#include "orders/U_DigitacaoPedidoDetalhe_Paineis.h"

#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QTabWidget>
#include <QVBoxLayout>

#include "platform/ui/FormBinding.h"

namespace varno::orders {

// Maps the role names to the data sources they stand for. Three of them belong to the order list
// form and are null when lista_ holds no form, so a caller must accept null entries; the other six
// are reached without the list. The table holds addresses only, so it keeps no data source alive.
ui::DataSourceRoles TF_DigitacaoPedidoDetalhe::papeisDados() {
  TF_DigitacaoPedido* l = lista_.data();
  // The address of a member is taken only after l is known to be set. Taking it through a null l
  // would give a small address that is not null, and later null tests would take it for a real
  // data source.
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

// Builds each area the same way: create the host widget, let the form's setupUi fill it, then add
// it to the layout. The order of the addWidget calls is the order on screen. The last part copies
// the widget pointers out of the form objects, so it must come after every setupUi call; a pointer
// copied earlier would not yet name a widget.
void TF_DigitacaoPedidoDetalhe::montaPaineis() {
  Paineis& f = *paineis_;
  // Header, then agent and customer on the left with category, prices and payment on the right.
  ui_.Panel7 = new QFrame(this);
  f.cabecalho.setupUi(ui_.Panel7);
  formLayout()->addWidget(ui_.Panel7);
  ui_.Panel_Agente_Cliente = new QFrame(this);
  f.emissao.setupUi(ui_.Panel_Agente_Cliente);
  formLayout()->addWidget(ui_.Panel_Agente_Cliente);
  ui_.Panel_Abaixo_DbEdits = new QFrame(this);
  f.partes.setupUi(ui_.Panel_Abaixo_DbEdits);
  // This panel is a child of Panel_Abaixo_DbEdits and goes into that panel's grid. The grid is
  // created by partes.setupUi, which therefore has to run first.
  ui_.Panel_Categoria_Tabela_Condi_Esp = new QFrame(ui_.Panel_Abaixo_DbEdits);
  f.condicoes.setupUi(ui_.Panel_Categoria_Tabela_Condi_Esp);
  // Row 0, column 1, four rows high and one column wide: the panel stands beside rows 0 to 3 of
  // the parties' fields instead of stretching the first row.
  f.partes.gPanel_Abaixo_DbEdits->addWidget(ui_.Panel_Categoria_Tabela_Condi_Esp, 0, 1, 4, 1);
  formLayout()->addWidget(ui_.Panel_Abaixo_DbEdits);

  // The pages, with the customer's credit and registry boxes on their right.
  auto* meio = new QWidget(this);
  // The middle band is a horizontal pair. The pages get stretch 1 and the side column is added
  // without one, so extra width goes to the pages.
  auto* hm = new QHBoxLayout(meio);
  hm->setContentsMargins(0, 0, 0, 0);
  PageControl1 = new QTabWidget(meio);
  PageControl1->setObjectName(QStringLiteral("PageControl1"));
  hm->addWidget(PageControl1, 1);
  // The parameter is generic because the generated form classes share no common base. Tabs appear
  // in the order of the calls below, and the page is returned so that its tab can later be found
  // by indexOf instead of by a fixed number, which would break when a page is inserted.
  auto pagina = [this](auto& form, const QString& titulo) {
    auto* w = new QWidget(PageControl1);
    form.setupUi(w);
    PageControl1->addTab(w, titulo);
    return w;
  };
  ui_.Tab_Produto = pagina(f.produtos, QStringLiteral("&Produtos"));
  ui_.TabSheet1 = pagina(f.descontos, QStringLiteral("&Descontos"));
  ui_.Tab_LocalEntrega = pagina(f.entrega, QStringLiteral("&Entrega"));
  ui_.TabFretes = pagina(f.fretes, QStringLiteral("&Fretes"));
  // The ampersand marks the Alt shortcut. This title marks the x because the E is already taken by
  // the Entrega page; the three pages after this one have no shortcut.
  ui_.Tab_Exp = pagina(f.exportacao, QString::fromUtf8("E&xportação"));
  ui_.tabRemessaContaOrdem = pagina(f.remessa, QStringLiteral("Remessa por Conta e Ordem"));
  tabDistribuicaoRede = pagina(f.distribuicao, QString::fromUtf8("Distribuição Rede"));
  ui_.tabComissao = pagina(f.comissao, QString::fromUtf8("Comissão"));
  auto* direita = new QVBoxLayout();
  // Both side boxes have meio as their parent, while direita holds only their positions. Once
  // direita is added to hm it belongs to that layout and needs no delete.
  ui_.gbSituacaoCliente = new QGroupBox(meio);
  f.credito.setupUi(ui_.gbSituacaoCliente);
  // The registry box sits right under the credit panel.
  direita->setSpacing(0);
  direita->addWidget(ui_.gbSituacaoCliente);
  ui_.gbConsultaSefaz = new QGroupBox(meio);
  f.sefaz.setupUi(ui_.gbConsultaSefaz);
  direita->addWidget(ui_.gbConsultaSefaz);
  // The stretch takes the height left over below the two boxes, so they stay together at the top
  // instead of spreading down the column.
  direita->addStretch();
  hm->addLayout(direita);
  // Stretch 1 gives the pages the spare height of the form; the panels above and the notes below
  // are added without a stretch factor.
  formLayout()->addWidget(meio, 1);

  ui_.pnObervacao = new QFrame(this);
  f.observacoes.setupUi(ui_.pnObervacao);
  formLayout()->addWidget(ui_.pnObervacao);

  // The controls the editor's routines and the item screens reach.
  ui_.DBText13 = f.cabecalho.DBText13; ui_.txtSituacaoPedido = f.cabecalho.txtSituacaoPedido;
  // From here on only pointers are copied. Each one names the same widget as the form object, and
  // the widget still belongs to its Qt parent, so nothing here may be deleted through these names.
  ui_.DBText17 = f.emissao.DBText17; ui_.DBText15 = f.emissao.DBText15; ui_.DBText14 = f.emissao.DBText14;
  ui_.dbCriacao = f.emissao.dbCriacao;
  ui_.Panel_EquipeVenda = f.partes.Panel_EquipeVenda; dbEquipeVenda = f.partes.dbEquipeVenda;
  ui_.b_EquipeVenda = f.partes.b_EquipeVenda; ui_.DBText31 = f.partes.DBText31;
  // ligaPartes puts its handlers on DBEdit1, DBEdit4, B_Cliente and b_representante, so it may run
  // only after these members have been set.
  Panel_AgenteCliente = f.partes.Panel_AgenteCliente; DBEdit1 = f.partes.DBEdit1;
  b_representante = f.partes.b_representante; ui_.DBText16 = f.partes.DBText16; DBEdit4 = f.partes.DBEdit4;
  B_Cliente = f.partes.B_Cliente; ui_.DBText2 = f.partes.DBText2; ui_.Panel_Secao = f.partes.Panel_Secao;
  ui_.DBEdit9 = f.partes.DBEdit9; ui_.b_secao = f.partes.b_secao; ui_.DBText30 = f.partes.DBText30;
  ui_.Panel4 = f.condicoes.Panel4; ui_.DBEdit3 = f.condicoes.DBEdit3; ui_.B_Categoria = f.condicoes.B_Categoria;
  ui_.DBText1 = f.condicoes.DBText1; ui_.DBEdit5 = f.condicoes.DBEdit5; ui_.B_TabelaPreco = f.condicoes.B_TabelaPreco;
  ui_.DBText3 = f.condicoes.DBText3; ui_.DBEdit6 = f.condicoes.DBEdit6;
  // The payment condition field and its button are switched on and off as a pair by
  // propoeCondicao, and the species field and button below in the same way by propoeEspecie.
  ui_.B_CondicaoPagamento = f.condicoes.B_CondicaoPagamento; ui_.DBText4 = f.condicoes.DBText4;
  ui_.DBEdit11 = f.condicoes.DBEdit11; ui_.B_EspeciePagamento = f.condicoes.B_EspeciePagamento;
  ui_.DBText5 = f.condicoes.DBText5; pnlNotaDevolucao = f.condicoes.pnlNotaDevolucao;
  ui_.DBNotaDevolucao = f.condicoes.DBNotaDevolucao;
  ui_.b_nota_dev = f.condicoes.b_nota_dev;
  ui_.DBtDev = f.condicoes.DBtDev;
  ui_.pnlDataEntrega = f.condicoes.pnlDataEntrega; ui_.CheckBox1 = f.condicoes.CheckBox1;
  ui_.OstrelDBDateTimeEdit1 = f.condicoes.OstrelDBDateTimeEdit1;
  ui_.cxDBDateEdit1 = f.produtos.cxDBDateEdit1; ui_.gbQtdeNegociadaMixProduto = f.produtos.gbQtdeNegociadaMixProduto;
  edtQuantidadePrevista = f.produtos.edtQuantidadePrevista; ui_.DBText9 = f.produtos.DBText9;
  btnCalcular = f.produtos.btnCalcular; ckbDistribuicaoRede = f.produtos.ckbDistribuicaoRede;
  cxGridItens = f.produtos.cxGridItens; B_Adiciona = f.produtos.B_Adiciona; B_Altera = f.produtos.B_Altera;
  B_Exclui = f.produtos.B_Exclui; btnListaCortesProdutos = f.produtos.btnListaCortesProdutos;
  btnCortarProdutoPedido = f.produtos.btnCortarProdutoPedido; btnLiberarPrecoVenda = f.produtos.btnLiberarPrecoVenda;
  ui_.gbAdicionaItensBO = f.produtos.gbAdicionaItensBO; b_Composicao = f.produtos.b_Composicao;
  B_AdicionaItens = f.produtos.B_AdicionaItens; pnlMensagemGrid = f.produtos.pnlMensagemGrid;
  ui_.DBEdit2 = f.descontos.DBEdit2; ui_.DBEdit7 = f.descontos.DBEdit7; ui_.DBEdit8 = f.descontos.DBEdit8;
  ui_.pnlOrdem = f.entrega.pnlOrdem;
  ui_.DBEdit10 = f.entrega.DBEdit10;
  ui_.panelPedidoCliente = f.entrega.panelPedidoCliente;
  ui_.DBEdit12 = f.entrega.DBEdit12;
  ui_.DBEdit16 = f.entrega.DBEdit16;
  ui_.pnlNumeroReservado = f.entrega.pnlNumeroReservado;
  ui_.dbtnumres = f.entrega.dbtnumres; ui_.dbEdtSerieRes = f.entrega.dbEdtSerieRes;
  ui_.PgC_LocalEntrega = f.entrega.PgC_LocalEntrega; ui_.TbS_Local = f.entrega.TbS_Local;
  ui_.lb_bairro_local_entrega = f.entrega.lb_bairro_local_entrega;
  ui_.lb_cidade_local_entrega = f.entrega.lb_cidade_local_entrega;
  ui_.lb_cep_local_entrega = f.entrega.lb_cep_local_entrega;
  ui_.lb_uf_local_entrega = f.entrega.lb_uf_local_entrega;
  ui_.check_enderecoprincipal = f.entrega.check_enderecoprincipal;
  ui_.check_outro = f.entrega.check_outro; ui_.DBLookupComboBox2 = f.entrega.DBLookupComboBox2;
  ui_.B_Local_Entrega = f.entrega.B_Local_Entrega; ui_.TbS_HistoricoReentrega = f.entrega.TbS_HistoricoReentrega;
  ui_.cxGrid_HistoricoReentrega = f.entrega.cxGrid_HistoricoReentrega;
  ui_.dblkModalidadeFrete = f.fretes.dblkModalidadeFrete; ui_.chkCobrarFrete = f.fretes.chkCobrarFrete;
  ui_.lblValorFrete = f.fretes.lblValorFrete; ui_.edtValorFrete = f.fretes.edtValorFrete;
  ui_.DBEdit14 = f.exportacao.DBEdit14; ui_.b_porto = f.exportacao.b_porto; ui_.DBText7 = f.exportacao.DBText7;
  ui_.DBEdit15 = f.remessa.DBEdit15; ui_.SpeedButton4 = f.remessa.SpeedButton4; ui_.DBText8 = f.remessa.DBText8;
  ui_.DBMemo6 = f.remessa.DBMemo6;
  ui_.tabRemessaContaOrdemPanelSituacaoSEFAZ = f.remessa.tabRemessaContaOrdemPanelSituacaoSEFAZ;
  btnDestinos = f.distribuicao.btnDestinos; cxGridDistribuicaoRede = f.distribuicao.cxGridDistribuicaoRede;
  ui_.cxGridComissao = f.comissao.cxGridComissao;
  ui_.pnlSituacao = f.credito.pnlSituacao; ui_.dbLimiteCreditoC = f.credito.dbLimiteCreditoC;
  ui_.dbLimiteCreditoR = f.credito.dbLimiteCreditoR; ui_.dbTolLimiteCreditoC = f.credito.dbTolLimiteCreditoC;
  ui_.dbTolLimiteCreditoR = f.credito.dbTolLimiteCreditoR; ui_.dbDebitoC = f.credito.dbDebitoC;
  ui_.dbDebitoR = f.credito.dbDebitoR; ui_.dbSaldoC = f.credito.dbSaldoC; ui_.dbSaldoR = f.credito.dbSaldoR;
  // The caption of Label20 is not fixed: leClienteEscolhido rewrites it to say whether the limit
  // applies per day or per order.
  ui_.Label20 = f.credito.Label20; ui_.dbLimitePedidoC = f.credito.dbLimitePedidoC;
  ui_.dbLimitePedidoR = f.credito.dbLimitePedidoR; ui_.dbPedPendenteC = f.credito.dbPedPendenteC;
  ui_.dbPedPendenteR = f.credito.dbPedPendenteR; ui_.pnlVencimentos = f.credito.pnlVencimentos;
  ui_.dbSitVencimento = f.credito.dbSitVencimento; ui_.B_SolicitaCredito = f.credito.B_SolicitaCredito;
  ui_.dbObsAtualizacaoLimiteCredito = f.credito.dbObsAtualizacaoLimiteCredito;
  ui_.pnlLogoAnaliseCredito = f.credito.pnlLogoAnaliseCredito; ui_.imgFoto = f.credito.imgFoto;
  // DBEdit4Exit shows this panel only while the order's species type is CT.
  ui_.pnlSituacaoPagamento = f.credito.pnlSituacaoPagamento; ui_.btnSituacaoPagamento = f.credito.btnSituacaoPagamento;
  ui_.btnAtualizaLimiteCredito = f.credito.btnAtualizaLimiteCredito;
  ui_.txtSituacaoConsultaSefaz = f.sefaz.txtSituacaoConsultaSefaz; ui_.btnHabilitaPedido = f.sefaz.btnHabilitaPedido;
  ui_.gbObservacaoPedido = f.observacoes.gbObservacaoPedido; ui_.DBMemo5 = f.observacoes.DBMemo5;
  ui_.gbObservacaoExpedicao = f.observacoes.gbObservacaoExpedicao; ui_.DBMemo1 = f.observacoes.DBMemo1;
  ui_.gbObservacaoCorpoNota = f.observacoes.gbObservacaoCorpoNota; ui_.DBMemo2 = f.observacoes.DBMemo2;
  ui_.gbObservacaoFaturamento = f.observacoes.gbObservacaoFaturamento; ui_.DBMemo3 = f.observacoes.DBMemo3;
}

}  // namespace varno::orders
