// The order editor's state: the facts its enabled and shown fields depend on, and the
// situation pass that applies them.
#include "orders/U_DigitacaoPedidoDetalhe_Interno.h"

namespace varno::orders {

using namespace detalhe;

// Turns the order's facts into what the screen lets the user do. aplicaSituacaoPedido gathers the
// facts, camposPedido decides on them and aplicaSituacao sets the controls, working from broad to
// narrow: everything is switched on or off first, then single fields are corrected, so a later
// step overrides an earlier one. If the pass fails or cannot decide, the order is left read-only.
// The remaining methods supply facts and defaults to that pass and to the show, or apply one part
// of the result, such as a field with its button.
void TF_DigitacaoPedidoDetalhe::habilitaTudo(bool on) {
  forms::HabilitaComponentes(this, on);
  // the walker does not go into tab pages
  for (QTabWidget* pc : {PageControl1, ui_.PgC_LocalEntrega})
    for (int i = 0; i < pc->count(); ++i) forms::HabilitaComponentes(pc->widget(i), on);
  // Enabling an order without tax registration stays for an order the registry did not enable.
  if (on) ui_.btnHabilitaPedido->setEnabled(camposPedido(fatosPedido()).habilitaPedidoSefaz);
}

// The exceptions come after the general switch-off, which would otherwise disable them too.
void TF_DigitacaoPedidoDetalhe::somenteLeituraTotal() {
  habilitaTudo(false);
  B_Sair->setEnabled(true);
  ui_.btnSituacaoPagamento->setEnabled(true);
}

// The situation pass on its own (after a close or a reopen): its facts read again, then applied.
void TF_DigitacaoPedidoDetalhe::aplicaSituacaoPedido() {
  // Only the facts lePedido can read are filled here; those that leCategoria and leExibicao add
  // during the show keep their initial values.
  FatosCamposPedido f = fatosPedido();
  // Must run before camposPedido: it adds the item count and the denied invoice, or marks the
  // situation as unread when a query fails.
  leSituacao(f);
  aplicaSituacao(camposPedido(f));
}

void TF_DigitacaoPedidoDetalhe::aplicaSituacao(const CamposPedido& campos) {
  using Situacao = CamposPedido::Situacao;
  try {
    // An undecided situation is treated like a read-only one, and nothing below may enable a field
    // again.
    if (campos.situacao == Situacao::SomenteLeitura || campos.situacaoIndecisa) {
      somenteLeituraTotal();
      return;
    }
    if (campos.situacao == Situacao::Aberta) {
      ui_.B_FecharPedido->setText(QStringLiteral("&Fechar"));
      // First in this branch, because it enables fields wholesale and the lines below then take
      // back the ones this order may not change.
      if (campos.habilitaTudo) habilitaTudo(true);
      if (campos.travaAgenteCliente) {
        setCampoHabilitado(DBEdit1, b_representante, false);
        setCampoHabilitado(DBEdit4, B_Cliente, false);
      }
      ckbDistribuicaoRede->setEnabled(campos.distribuicaoRedeMarcavel);
      setCampoHabilitado(ui_.DBEdit9, ui_.b_secao, campos.secao);
      setCampoHabilitado(ui_.DBEdit5, ui_.B_TabelaPreco, campos.tabelaPeloCliente);
      setCampoHabilitado(ui_.DBEdit6, ui_.B_CondicaoPagamento, campos.condicaoPagamento);
      setCampoHabilitado(ui_.DBEdit5, ui_.B_TabelaPreco, campos.tabela);
      // An optional without a value means no decision, and the grid keeps its state; the payment
      // kind further down works the same way.
      if (campos.gradeDistribuicao) cxGridDistribuicaoRede->setEnabled(*campos.gradeDistribuicao);
    } else {
      if (campos.reabre) {
        ui_.B_FecharPedido->setText(QStringLiteral("&Reabrir"));
        // Switches off the whole form, so the item grid, the payment status button and whatever
        // else stays usable on a closed order is enabled after it.
        habilitaTudo(false);
        cxGridItens->setEnabled(true);
        ui_.btnSituacaoPagamento->setEnabled(true);
      }
      B_Sair->setEnabled(true);
      ui_.B_FecharPedido->setEnabled(campos.fecharHabilitado);
      exibeMensagem = campos.perguntaAoFechar;
      // Lets one memo be corrected on an order that is otherwise locked; the save button has to
      // come back with it or the correction could not be stored.
      if (campos.notasCorrigiveis) {
        ui_.DBMemo5->setReadOnly(false);
        ui_.DBMemo5->setEnabled(true);
        B_Grava->setEnabled(true);
      }
      if (campos.gradeDistribuicao) cxGridDistribuicaoRede->setEnabled(*campos.gradeDistribuicao);
      opcional(Itens.Q_Item_PedidoAfterScroll);
    }
    if (campos.especie) setCampoHabilitado(ui_.DBEdit11, ui_.B_EspeciePagamento, *campos.especie);
    // Comes after both branches so that it wins over fecharHabilitado and over the general
    // enabling.
    if (campos.fecharBloqueado) ui_.B_FecharPedido->setEnabled(false);
    // Also after both branches: the delivery date stays editable here even when the closed branch
    // has just disabled everything.
    if (campos.dataEntregaDerivado) {
      ui_.CheckBox1->setChecked(campos.dataEntrega);
      ui_.pnlDataEntrega->setEnabled(true);
      ui_.CheckBox1->setEnabled(true);
      ui_.OstrelDBDateTimeEdit1->setEnabled(true);
    }
  } catch (const std::exception&) {
    // The state pass reports nothing; a pass that could not decide leaves nothing editable.
    somenteLeituraTotal();
  }
}

// Counts the customer's distinct payment kinds that the order's payment condition permits.
// carregaExibicao puts a mere 1 or 0 in the same field; leSituacao replaces it with this count
// when the order is open and has a kind.
void TF_DigitacaoPedidoDetalhe::contaEspeciesCliente() {
  especie_pagamento_cliente = static_cast<int>(
      db::scalar("SELECT COUNT(DISTINCT EC.ID_ESPECIE_COBRANCA) FROM VARNO_FIN.ESPECIE_COBRANCA_CLIENTE EC\n"
                 " WHERE EC.CODIGO_CLIENTE = :CLIENTE\n"
                 "   AND VARNO_FIN.PKG_ESPECIE_COBRANCA.ESPECIE_COBRANCA_PERMITIDA(EC.ID_ESPECIE_COBRANCA, "
                 ":SEQUENCIAL_CONDICAO_PAGAMENTO) = 1",
                 {{"CLIENTE", val("CODIGO_CLIENTE")},
                  {"SEQUENCIAL_CONDICAO_PAGAMENTO", db::Value(val("SEQUENCIAL_CONDICAO_PAGAMENTO").asFloat())}})
          .asInteger());
}

void TF_DigitacaoPedidoDetalhe::atualizaSituacao() {
  Q_BuscaSituacao.close();
  Q_BuscaSituacao.paramByName("SEQUENCIAL_PEDIDO").setValue(val("SEQUENCIAL_PEDIDO"));
  Q_BuscaSituacao.open();
  // The fresh values are copied only into an order in edit. Otherwise the colour and the pass
  // below work with what the order already held.
  if (pedido().isEditing() && !Q_BuscaSituacao.isEmpty()) {
    setVal("SITUACAO_PED", Q_BuscaSituacao.fieldByName("SITUACAO_PED").value());
    setVal("CONDICAO_PEDIDO", Q_BuscaSituacao.fieldByName("CONDICAO_PEDIDO").value());
  }
  atualizaCorSituacaoPedido();
  aplicaSituacaoPedido();
}

void TF_DigitacaoPedidoDetalhe::atualizaCorSituacaoPedido() {
  // A situation without a colour of its own leaves the label in the colour it had.
  if (auto cor = CorSituacaoPedido(txt(val("SITUACAO_PED")))) {
    QPalette p = ui_.txtSituacaoPedido->palette();
    p.setColor(QPalette::WindowText, *cor);
    ui_.txtSituacaoPedido->setPalette(p);
  }
}

// An order without a category (0) asks the registry, with no query made; so does a category whose
// setting is null, through the NVL to 1. A failing query is not caught here: leExibicao takes it
// as false.
bool TF_DigitacaoPedidoDetalhe::ativaConsultaSEFAZ(double categoriaPedido) {
  if (categoriaPedido == 0) return true;
  return db::scalar("SELECT NVL(CONSULTA_SIT_CLIENTE_SEFAZ, 1) FROM VARNO_VEN.CATEGORIA_PEDIDO\n"
                    " WHERE SEQUENCIAL_CATEGORIA_PEDIDO = :CATEGORIA",
                    {{"CATEGORIA", db::Value(categoriaPedido)}})
             .asFloat() == 1;
}

// Tries three sources in turn, 0 meaning not found: the customer's permitted kinds, the customer's
// latest order, the company parameter. If the first gives 0 and the latest order has 7, the result
// is 7 and the parameter is not read.
double TF_DigitacaoPedidoDetalhe::buscaEspecieCobrancaPadrao(double codigoEmpresa, double codigoCliente,
                                                             double codigoCategoria, double sequencialCondicao) {
  double r = db::withQuery([&](db::Query& q) {
    q.sql().setText(sql::kEspeciesCliente);
    q.paramByName("CLIENTE").setValue(codigoCliente);
    q.paramByName("SEQUENCIAL_CONDICAO_PAGAMENTO").setValue(sequencialCondicao);
    q.open();
    return q.isEmpty() ? 0.0 : q.fieldByName("ID_ESPECIE_COBRANCA").asFloat();
  });
  // Only orders in situation F of the same customer, category and company count. The sort sits in
  // the inner query because Oracle numbers rows before ORDER BY; ROWNUM = 1 beside it would pick
  // an arbitrary order, not the newest.
  if (r == 0)
    r = db::scalar(
            "SELECT NVL(ID_ESPECIE_COBRANCA, 0) FROM\n"
            " (SELECT P.ID_ESPECIE_COBRANCA FROM VARNO_VEN.PEDIDO P\n"
            "   WHERE P.CODIGO_CLIENTE = :CLIENTE AND P.SITUACAO = 'F'\n"
            "     AND P.SEQUENCIAL_CATEGORIA_PEDIDO = :CATEGORIA AND P.CODIGO_EMPRESA = :EMPRESA\n"
            "   ORDER BY P.DATA_CRIACAO DESC)\n"
            " WHERE ROWNUM = 1",
            {{"CLIENTE", db::Value(codigoCliente)},
             {"CATEGORIA", db::Value(codigoCategoria)},
             {"EMPRESA", db::Value(codigoEmpresa)}})
            .asFloat();
  if (r == 0) r = par("ID_ESPECIE_COBRANCA_PADRAO").asFloat();
  return r;
}

// False without a query for an order that is not derived; for a derived one, true when none of its
// invoices of document type 1 is in situation A.
bool TF_DigitacaoPedidoDetalhe::pedidoDerivadoSemNotaAutorizada() {
  if (!derivado()) return false;
  return db::scalar("SELECT COUNT(1) FROM VARNO_MAT.NOTA_SAIDA NS, VARNO_NFE.NOTA_FISCAL NF\n"
                    " WHERE NS.SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO\n"
                    "   AND NF.SEQUENCIAL_NOTA = NS.SEQUENCIAL_NOTA\n"
                    "   AND NF.TIPO_DOCUMENTO = 1 AND NF.SITUACAO = 'A'",
                    {{"SEQUENCIAL_PEDIDO", val("SEQUENCIAL_PEDIDO")}})
             .asFloat() == 0;
}

// Only takes away and never gives back, so it must follow whatever may enable these buttons;
// aplicaCampos therefore calls it a second time at its end.
void TF_DigitacaoPedidoDetalhe::aplicaSomenteVisualizacao(const CamposPedido& campos) {
  if (!campos.somenteVisualizacao) return;
  B_Sair->setEnabled(true);
  for (QWidget* w : {static_cast<QWidget*>(B_Grava), static_cast<QWidget*>(B_Novo),
                     static_cast<QWidget*>(B_Adiciona), static_cast<QWidget*>(B_Exclui)})
    w->setEnabled(false);
  // A QAction has its own enabled state, so disabling the buttons alone would leave the same
  // commands open in the menus.
  for (QAction* a : {Novo1, Grava1, Adiciona2, Exclui2}) a->setEnabled(false);
}

// Either pointer may be null: aplicaCampos passes DBEdit1 without a button because the agent's
// search button follows a rule of its own. The background is set along with the state, so a locked
// field also looks locked.
void TF_DigitacaoPedidoDetalhe::setCampoHabilitado(QWidget* campo, QWidget* botao, bool on) {
  if (campo) {
    campo->setEnabled(on);
    QPalette p = campo->palette();
    p.setColor(QPalette::Base, on ? QColor(Qt::white) : forms::corSomenteLeitura());
    campo->setPalette(p);
  }
  if (botao) botao->setEnabled(on);
}

}  // namespace varno::orders
