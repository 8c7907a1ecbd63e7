// The order editor's show: the order's data read, then its facts (each group once), then every
// field's state from camposPedido, applied once in the order the screen needs.
#include "orders/U_DigitacaoPedidoDetalhe_Interno.h"

namespace varno::orders {

using namespace detalhe;

void TF_DigitacaoPedidoDetalhe::FormShow() {
  FatosCamposPedido fatos;
  carregaExibicao(fatos);
  aplicaCampos(camposPedido(fatos));
}

// ------------------------------------------------------------------ the order's data

// The datasets and the editor's settings the show reads, in the order they depend on each other.
// The category and the rows read on the way leave their facts; the order's own are read last,
// once the agent of a new order is filled in.
void TF_DigitacaoPedidoDetalhe::carregaExibicao(FatosCamposPedido& fatos) {
  TF_DigitacaoPedido& l = lista();
  // The list created hidden by a manifest has not read the company's parameters yet.
  if (!l.Q_Parametros.active() ||
      l.Q_Parametros.paramByName("CODIGO_EMPRESA").asFloat() != val("CODIGO_EMPRESA").asFloat()) {
    l.Q_Parametros.close();
    l.Q_Parametros.paramByName("CODIGO_EMPRESA").setValue(db::Value(val("CODIGO_EMPRESA").asFloat()));
    l.Q_Parametros.open();
  }
  forms::TF_DetailGrid5::FormShow();
  OnCommit = [this](bool exclusao) {
    if (!exclusao) gravaObservacoesPedido();
  };
  l.Q_Observacoes.close();
  if (l.Q_Observacoes.params().find("SEQUENCIAL_PEDIDO"))
    l.Q_Observacoes.paramByName("SEQUENCIAL_PEDIDO").setValue(val("SEQUENCIAL_PEDIDO"));
  l.Q_Observacoes.open();
  if (!l.Q_Observacoes.isEmpty() && l.Q_Observacoes.state() != db::DatasetState::Edit) l.Q_Observacoes.edit();
  ValidaIndiceDolar();
  vExigeInfPedidoCompraXML = 0;
  vExigeInfQtdeAuxiliar = 0;
  GravandoPedido = false;
  permiteFechar = true;
  exibeMensagem = true;
  const QString tipoQtde = txt(val("TIPO_QTDE_NEGOCIADA"));
  const double variacao = val("VARIACAO_UNIDADE_VENDIDA").asFloat();
  l.vExibirQtdeNegociadaMixProduto = tipoQtde == "P" && variacao == 1;
  l.vQtdeNegociadaPorItem = tipoQtde == "I" && variacao == 1;
  // The customer's state as the order was shown (a new order keeps the one shown before).
  if (!inserindo())
    vUf_Cliente = txt(db::scalar(sql::kUfCliente, {{"p_codigo_cliente", val("CODIGO_CLIENTE")}}));
  leCategoria(fatos);
  fatos.ufCliente = vUf_Cliente;
  limpaAbasCategoria(abasCategoria(fatos));
  if (Itens.escolheAtualizacaoItens)
    Itens.escolheAtualizacaoItens(*this, par("ALTERA_COMISSAO_ITEM_PEDIDO").asFloat() != 0);
  leParametros();
  reiniciaProntidao();
  DataEntrega_OK = par("LAYOUT_EXPORTACAO_DADOS").asFloat() != 3;
  if (editando()) {
    Visualiza_Descontos();
    vExigeInfQtdeAuxiliar = static_cast<int>(val("INFORMAR_QTDE_AUX_MOV_ESTOQUE").asInteger());
    reabreCliente();
    exibeLimitesRede();
  }
  abreLocalEntrega();
  vExecutouAtualizacaoLimiteCredCliente = false;
  atualizaCreditoCliente();
  Q_Item_Pedido.close();
  Q_Item_Pedido.paramByName("SEQUENCIAL_PEDIDO").setValue(val("SEQUENCIAL_PEDIDO"));
  Q_Item_Pedido.open();
  Q_Peso.close();
  Q_Peso.paramByName("SEQUENCIAL_PEDIDO").setValue(val("SEQUENCIAL_PEDIDO"));
  Q_Peso.open();
  sair = false;
  if (editando()) {
    const bool tem = db::withQuery([&](db::Query& q) {
      q.sql().setText(sql::kEspeciesCliente);
      q.paramByName("CLIENTE").setValue(val("CODIGO_CLIENTE"));
      q.paramByName("SEQUENCIAL_CONDICAO_PAGAMENTO").setValue(val("SEQUENCIAL_CONDICAO_PAGAMENTO").asFloat());
      q.open();
      return !q.isEmpty();
    });
    especie_pagamento_cliente = tem ? 1 : 0;
  }
  leUsuario();
  preencheAgenteDoUsuario();
  v_codigo_pais_empresa = common::RetornaConfiguracao("CODIGO_PAIS_EMPRESA").asFloat();
  v_total_itens_nota = common::RetornaConfiguracao("TOTAL_ITENS_NOTA").asFloat();
  verificaOrdemTransferencia();
  vValidarCotaEstoqueComercial = val("UTILIZA_COTA_ESTOQUE").asFloat() == 1;
  lePedido(fatos);
  leExibicao(fatos);
}

// The company's parameters the editor keeps, and the configuration's.
void TF_DigitacaoPedidoDetalhe::leParametros() {
  const db::Value empresa = val("CODIGO_EMPRESA");
  vFiltroCategoriaVenda = static_cast<int>(
      common::RetornaValorCampo("VARNO_VEN.PARAMETROS", "FILTRO_CATEGORIA_PEDIDO", "CODIGO_EMPRESA", "", empresa)
          .asInteger());
  vFiltro_digitacao_pedido = txt(
      common::RetornaValorCampo("VARNO_VEN.PARAMETROS", "FILTRO_DIGITACAO_PEDIDO", "CODIGO_EMPRESA", "", empresa));
  vCota_Estoque_Segmentar = txt(
      common::RetornaValorCampo("VARNO_VEN.PARAMETROS", "COTA_ESTOQUE_SEGMENTAR", "CODIGO_EMPRESA", "", empresa));
  limite_itens_pedido = static_cast<int>(common::RetornaConfiguracao("LIMITE_ITENS_PEDIDO").asInteger());
  vUtilizaReplicacaoDados = common::RetornaConfiguracao("UTILIZA_REPLICACAO_DADOS");
  if (vUtilizaReplicacaoDados.isNull()) vUtilizaReplicacaoDados = db::Value(0);
  vUtilizaLimiteCreditoRpl = par("UTILIZA_LIMITE_CREDITO_RPL");
  vcodClienteAntigo = val("CODIGO_ENTIDADE_CLIENTE").asFloat();
  v_UF_Cliente = txt(val("UF"));
}

// Every header field of a new order waits for its exit, but the ones that may be left empty.
void TF_DigitacaoPedidoDetalhe::reiniciaProntidao() {
  modifica_item = inseriu = false;
  Agente_OK = Cliente_OK = Categoria_OK = TabelaPreco_OK = CondicaoPagamento_OK = EspeciePagamento_OK = Secao_OK =
      false;
  NotaDevolucao_Ok = QuantidadePrevista_OK = true;
}

// What the user may see and do: freight, the invoicing method and form, price release.
void TF_DigitacaoPedidoDetalhe::leUsuario() {
  usuarioVeFrete_ =
      par("UTILIZA_FRETE_PEDIDO").asFloat() == 1 &&
      db::scalar("SELECT NVL(VISUALIZA_FRETE_PEDIDO, 0) FROM VARNO_RH.FUNCIONARIO WHERE USERNAME = USER").asFloat() == 1;
  calculoFaturamento_ = txt(common::RetornaConfiguracao("CALCULO_FATURAMENTO"));
  formaFaturamento_ =
      calculoFaturamento_ != "METODO_C" ? txt(common::RetornaConfiguracao("FORMA_FATURAMENTO")) : QString();
  vPERMITE_LIBERAR_PRECO_VENDA =
      db::scalar(sql::kPermiteLiberarPreco, {{"USUARIO", db::Value(common::RetornaUsuario())}}).asFloat() == 1;
  multiTabela_ = common::RetornaConfiguracao("MULTI_TABELA_APP_PEDIDO").asFloat() == 1;
}

// The user's agent row: a new order starts with the user's own agent and sales team.
void TF_DigitacaoPedidoDetalhe::preencheAgenteDoUsuario() {
  struct Agente {
    db::Value entidade, representante, tipo, fantasia, vendaPadrao;
  };
  const std::optional<Agente> ag = db::withQuery([](db::Query& q) -> std::optional<Agente> {
    q.sql().setText(sql::kAgenteDoUsuario);
    q.open();
    if (q.isEmpty()) return std::nullopt;
    return Agente{q.field(0).value(), q.field(1).value(), q.field(2).value(), q.field(3).value(), q.field(4).value()};
  });
  vRepresentanteDigitando = ag.has_value();
  vCodigoRepresentanteConectado = 0;
  vTipoRepresentante.clear();
  if (!ag) {
    if (inserindo()) {
      setVal("CODIGO_ENTIDADE_REPRESENTANTE", db::Value());
      setVal("NOME_FANTASIA_REPRESENTANTE", db::Value(""));
      setVal("CODIGO_REPRESENTANTE", db::Value());
      setVal("FORMA_PEDIDO", db::Value(""));
    }
    return;
  }
  vCodigoRepresentanteConectado = ag->entidade.asFloat();
  vTipoRepresentante = txt(ag->tipo);
  if (!inserindo()) return;
  setVal("CODIGO_ENTIDADE_REPRESENTANTE", ag->entidade);
  setVal("CODIGO_REPRESENTANTE", ag->representante);
  setVal("NOME_FANTASIA_REPRESENTANTE", ag->fantasia);
  setVal("FORMA_PEDIDO", ag->vendaPadrao);
  if (txt(val("CODIGO_EQUIPE_VENDA")).isEmpty() && vFiltro_digitacao_pedido == "E") {
    setVal("CODIGO_EQUIPE_VENDA", db::Value(equipeVendaUsuario(*this, ag->representante.asFloat()).toStdString()));
    dbEquipeVendaExit();
  }
}

// ------------------------------------------------------------------ facts

// The order's row, the editor's settings and the list's: nothing is read from the database.
FatosCamposPedido TF_DigitacaoPedidoDetalhe::fatosPedido() const {
  FatosCamposPedido f;
  lePedido(f);
  return f;
}

void TF_DigitacaoPedidoDetalhe::lePedido(FatosCamposPedido& f) const {
  f.origem = origem();
  f.visualizaPedido = VisualizaPedido;
  f.faturamento = !val("DATA_FATURAMENTO").isNull();
  f.inserindo = inserindo();
  f.editando = editando();
  f.emEdicao = pedido().isEditing();
  f.situacao = txt(val("SITUACAO"));
  f.situacaoPed = txt(val("SITUACAO_PED"));
  f.condicao = txt(val("CONDICAO_PEDIDO"));
  f.situacaoSintegra = txt(val("SITUACAO_SINTEGRA"));
  f.tipoEspecieCobranca = txt(val("TIPO_ESPECIE_COBRANCA"));
  f.ufCliente = vUf_Cliente;
  f.fechado = val("FECHADO").asFloat() == 1;
  f.derivado = derivado();
  f.refaturado = val("PEDIDO_REFATURADO").asFloat() == 1;
  f.distribuicaoRede = val("DISTRIBUICAO_REDE").asFloat() == 1;
  f.semLacre = val("NUMERO_LACRE").isNull();
  f.modoEmbarque = val("MODO_EMBARQUE").asFloat() > 0;
  f.notaDevolucao = !val("NOTA_DEVOLUCAO").isNull();
  f.tabelaDoCliente = !val("TABELA_CLIENTE").isNull();
  f.dataEntrega = !val("DATA_ENTREGA").isNull();
  f.quantidadePrevista = val("QUANTIDADE_PREVISTA").asFloat() > 0;
  f.especieInformada = !val("ID_ESPECIE_COBRANCA").isNull();
  f.temItens = Q_Item_Pedido.active() && !Q_Item_Pedido.isEmpty();
  f.primeiroItemExpedido =
      f.temItens && Q_Item_Pedido.findField("EXPEDIDO") && Q_Item_Pedido.fieldByName("EXPEDIDO").asFloat() > 0;
  f.matrizConhecida = !Q_Cliente.active() || !Q_Cliente.fieldByName("CGC_MATRIZ").isNull();
  f.especiesCliente = especie_pagamento_cliente;
  f.mixProduto = F_DigitacaoPedido && F_DigitacaoPedido->vExibirQtdeNegociadaMixProduto;
  f.transferencia = v_gerado_automatico_ordem_transferencia;
  const bool cliente = Q_Cliente.active() && !Q_Cliente.isEmpty();
  f.clienteTemSecao = cliente && Q_Cliente.fieldByName("TEM_SECAO").asFloat() > 0;
  f.limitePorDia = cliente && txt(Q_Cliente.fieldByName("TIPO_LIMITE_PEDIDO").value()) == "D";
  f.representanteDigitando = vRepresentanteDigitando;
  f.tipoRepresentante = vTipoRepresentante;
  f.corteAutomatico = par("CORTE_AUTOMATICO_PEDIDO").asFloat() != 0;
  f.obsCorpoNota = static_cast<int>(par("PED_EXIBIR_OBS_CORPO").asInteger());
  f.obsFaturamento = static_cast<int>(par("PED_EXIBIR_OBS_FATURAMENTO").asInteger());
  f.filtroDigitacao = vFiltro_digitacao_pedido;
  f.gerarRomaneioPedido = F_DigitacaoPedido ? F_DigitacaoPedido->vGerarRomaneioPedido : 0;
  f.freteNoPedido = par("UTILIZA_FRETE_PEDIDO").asFloat() == 1;
  f.usuarioVeFrete = usuarioVeFrete_;
  f.calculoFaturamento = calculoFaturamento_;
  f.formaFaturamento = formaFaturamento_;
  f.buscaEspecieCobranca = par("BUSCA_ESPECIE_COBRANCA_VENDA").asFloat() == 1;
  f.permiteLiberarPreco = vPERMITE_LIBERAR_PRECO_VENDA;
  f.multiTabela = multiTabela_;
}

// The order's category (Q_Categoria reopened), what it says of the consignment customer and of
// the reserved invoice number, and whether it asks the registry.
void TF_DigitacaoPedidoDetalhe::leCategoria(FatosCamposPedido& f) {
  Q_Categoria.close();
  Q_Categoria.paramByName("SEQUENCIAL_CATEGORIA_PEDIDO").setValue(val("SEQUENCIAL_CATEGORIA_PEDIDO"));
  Q_Categoria.open();
  f.categoriaLida = !Q_Categoria.isEmpty();
  leNumeracao(f);
  if (!f.categoriaLida) return;
  f.subOperacao = txt(Q_Categoria.fieldByName("SUB_OPERACAO").value()).trimmed();
  f.geraNotaRemessa = Q_Categoria.fieldByName("GERAR_NOTA_REMESSA").asFloat() == 1;
  f.remessaNegativada =
      f.geraNotaRemessa && !val("CODIGO_CLIENTE_REMESSA").isNull() &&
      db::scalar(sql::kRemessaNegativada, {{"CODIGO_CLIENTE", val("CODIGO_CLIENTE_REMESSA")}}).asFloat() > 0;
}

// What only the show asks: the registry, a derived order's invoice, a denied invoice, the items
// stored, the redelivery history.
void TF_DigitacaoPedidoDetalhe::leExibicao(FatosCamposPedido& f) {
  try {
    f.consultaSefaz = ativaConsultaSEFAZ(val("SEQUENCIAL_CATEGORIA_PEDIDO").asFloat());
  } catch (...) {
    f.consultaSefaz = false;  // the group is hidden and the failure goes no further
  }
  f.derivadoSemNotaAutorizada = pedidoDerivadoSemNotaAutorizada();
  leSituacao(f);
  f.reentregaComHistorico = false;
  if (val("REENTREGA").asFloat() == 1) {
    Q_HistoricoReentrega.close();
    Q_HistoricoReentrega.paramByName("SEQUENCIAL_PEDIDO").setValue(val("SEQUENCIAL_PEDIDO"));
    Q_HistoricoReentrega.open();
    f.reentregaComHistorico = !Q_HistoricoReentrega.isEmpty();
  }
}

// What the situation pass asks besides the order's row. It reports no failure: the pass then
// leaves nothing editable.
void TF_DigitacaoPedidoDetalhe::leSituacao(FatosCamposPedido& f) {
  try {
    if (!val("ID_ESPECIE_COBRANCA").isNull() && val("FECHADO").asFloat() == 0) contaEspeciesCliente();
    f.especiesCliente = especie_pagamento_cliente;
    f.itensGravados = static_cast<int>(QuantidadeItensPedido(val("SEQUENCIAL_PEDIDO").asFloat()));
    f.notaDenegada = db::scalar(sql::kNotaDenegada, {{"SEQUENCIAL_PEDIDO", val("SEQUENCIAL_PEDIDO")}}).asFloat() > 0;
  } catch (const std::exception&) {
    f.situacaoLida = false;
  }
}

// ------------------------------------------------------------------ applying

// Every field's state, in the order the screen needs it: a later state pass overrides an earlier
// field's, and the items' own refresh comes where the items decide their buttons.
void TF_DigitacaoPedidoDetalhe::aplicaCampos(const CamposPedido& campos) {
  aplicaAbasCategoria(campos.abas);
  for (QWidget* b : {btnListaCortesProdutos, btnCortarProdutoPedido}) {
    b->setEnabled(campos.cortes);
    b->setVisible(campos.cortes);
  }
  PopupMenu5->actions().at(4)->setVisible(campos.cortes);
  PopupMenu5->actions().at(5)->setVisible(campos.cortes);
  ui_.gbObservacaoCorpoNota->setVisible(campos.obsCorpoNota);
  ui_.gbObservacaoFaturamento->setVisible(campos.obsFaturamento);
  const int largura = ui_.pnObervacao->width() / campos.colunasObservacao;
  for (QGroupBox* g :
       {ui_.gbObservacaoPedido, ui_.gbObservacaoExpedicao, ui_.gbObservacaoCorpoNota, ui_.gbObservacaoFaturamento})
    g->setFixedWidth(largura);
  ui_.Panel_EquipeVenda->setVisible(campos.equipeVenda);
  FirstTabField = campos.equipeVenda ? static_cast<QWidget*>(dbEquipeVenda) : DBEdit1;
  ui_.pnlNumeroReservado->setVisible(campos.numeroReservado);
  ui_.pnlOrdem->setVisible(campos.ordemCarregamento);
  setCampoHabilitado(ui_.DBEdit3, ui_.B_Categoria, campos.categoria);
  ui_.Panel_Secao->setVisible(campos.secaoVisivel);
  if (campos.limitePorDia)
    ui_.Label20->setText(*campos.limitePorDia ? QStringLiteral("Limite p/ Dia") : QStringLiteral("Limite p/ Pedido"));
  if (campos.abasDescontoRemessa) {
    PageControl1->setTabVisible(PageControl1->indexOf(ui_.TabSheet1), *campos.abasDescontoRemessa);
    PageControl1->setTabVisible(PageControl1->indexOf(ui_.tabRemessaContaOrdem), *campos.abasDescontoRemessa);
  }
  ui_.CheckBox1->setChecked(campos.dataEntrega);
  ui_.OstrelDBDateTimeEdit1->setEnabled(campos.dataEntrega);
  ui_.btnHabilitaPedido->setEnabled(campos.habilitaPedidoSefaz);
  ui_.txtSituacaoConsultaSefaz->setText(txt(val("DESCRICAO_SITUACAO_SINTEGRA")));
  for (QWidget* w : {static_cast<QWidget*>(ui_.chkCobrarFrete), static_cast<QWidget*>(ui_.lblValorFrete),
                     static_cast<QWidget*>(ui_.edtValorFrete)})
    w->setVisible(campos.cobrarFrete);
  if (campos.adicionaItem) B_Adiciona->setEnabled(*campos.adicionaItem);
  if (campos.alteraItem) B_Altera->setEnabled(*campos.alteraItem);
  if (campos.excluiItem) B_Exclui->setEnabled(*campos.excluiItem);
  if (campos.agenteSomenteLeitura) DBEdit1->setReadOnly(*campos.agenteSomenteLeitura);
  if (campos.buscaAgenteDoUsuario) b_representante->setEnabled(*campos.buscaAgenteDoUsuario);
  PageControl1->setTabVisible(PageControl1->indexOf(ui_.TabFretes), true);
  setCampoHabilitado(DBEdit1, nullptr, campos.agente);
  b_representante->setEnabled(campos.buscaAgente);
  setCampoHabilitado(DBEdit4, B_Cliente, campos.cliente);
  B_Altera->setEnabled(true);
  ui_.gbAdicionaItensBO->setVisible(campos.boletim);
  PopupMenu5->actions().at(7)->setVisible(campos.boletim);
  PopupMenu5->actions().at(8)->setVisible(campos.boletim);
  forms::HabilitaComponentes(ui_.gbAdicionaItensBO, campos.boletimHabilitado);
  ui_.gbConsultaSefaz->setVisible(campos.consultaSefaz);
  ajustaPainelSituacaoCliente();
  // The items decide their buttons on their first row.
  if (Q_Item_Pedido.active()) Q_Item_Pedido.first();
  pnlNotaDevolucao->setVisible(campos.notaDevolucao);
  NotaDevolucao_Ok = !campos.notaDevolucao;
  aplicaSomenteVisualizacao(campos);
  bloqueiaPedidoOrdemTransferencia();
  aplicaBotaoFechar(campos.fechar);
  btnLiberarPrecoVenda->setEnabled(campos.liberarPrecoHabilitado);
  btnLiberarPrecoVenda->setVisible(campos.liberarPrecoVisivel);
  opcional(Itens.atualizaPrecoMinimoItens);
  // Here, once the item grid has its columns: each item's own price table shows only where
  // items carry one.
  for (const char* campo : {"NUMERO_TABELA", "DESCRICAO_TABELA"}) {
    const int i = cxGridItens->columnOf(QString::fromUtf8(campo));
    if (i < 0) continue;
    ui::GridColumn c = cxGridItens->column(i);
    c.visible = campos.colunasTabela;
    cxGridItens->setColumn(i, c);
  }
  if (campos.abaDistribuicao) {
    Q_ItemDistribuicaoRede.close();
    Q_ItemDistribuicaoRede.paramByName("SEQUENCIAL_PEDIDO").setValue(val("SEQUENCIAL_PEDIDO"));
    Q_ItemDistribuicaoRede.open();
  }
  PageControl1->setTabVisible(PageControl1->indexOf(tabDistribuicaoRede), campos.abaDistribuicao);
  aplicaSituacao(campos);
  atualizaCorSituacaoPedido();
  buscaModalidadeFretePadrao();
  dblkModalidadeFreteCloseUp();
  ajustaAlturaCabecalho();
  ajustaBotaoSolicitaCredito();
  if (campos.especieBloqueada) setCampoHabilitado(ui_.DBEdit11, ui_.B_EspeciePagamento, false);
  if (campos.pedidoClienteEditavel) {
    ui_.DBEdit12->setReadOnly(false);
    ui_.DBEdit12->setEnabled(true);
  }
  if (PageControl1->isTabVisible(PageControl1->indexOf(ui_.Tab_LocalEntrega)))
    PageControl1->setCurrentWidget(ui_.Tab_LocalEntrega);
  PageControl1->setCurrentWidget(ui_.Tab_Produto);
  ui_.pnlSituacaoPagamento->setVisible(campos.situacaoPagamento);
  ajustaPainelSituacaoCliente();
  ui_.PgC_LocalEntrega->setCurrentWidget(ui_.TbS_Local);
  ui_.PgC_LocalEntrega->setTabVisible(ui_.PgC_LocalEntrega->indexOf(ui_.TbS_HistoricoReentrega),
                                      campos.historicoReentrega);
  if (campos.historicoReentrega) ui_.cxGrid_HistoricoReentrega->setEnabled(true);
  // The state passes above may enable controls again: a view-only order stays view-only.
  aplicaSomenteVisualizacao(campos);
}

}  // namespace varno::orders
