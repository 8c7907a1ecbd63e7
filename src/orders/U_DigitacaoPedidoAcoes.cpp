/*
 * Carries out cancelling, moving, the stock balance and printing from the order list.
 * RegistraAcoesDigitacaoPedido has to run first, because the list reaches these routines only
 * through its hooks. Cancelling and moving check the current row of the list's MainTable and hand
 * over to a modal dialog once no check refuses. MainTable is shared with the list: cancelling
 * reopens it, and printing walks it and puts the cursor back. The orders to print do not travel as
 * arguments but through the CLAUSULA_IN rows of key 2, which the report query then looks up.
 */
#include "orders/U_DigitacaoPedidoAcoes.h"

#include <memory>

#include "common/RotinasBanco.h"
#include "common/RotinasTexto.h"
#include "orders/U_DigitacaoPedidoCancelamento.h"
#include "orders/U_DigitacaoPedidoConsultaSaldo.h"
#include "orders/U_DigitacaoPedidoExclusao.h"
#include "orders/U_DigitacaoPedidoMover.h"
#include "orders/U_DigitacaoPedidoParametroRelatorio.h"
#include "platform/db/Value.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Prompts.h"

namespace varno::orders {

namespace {

QString texto(db::Dataset& d, const char* campo) { return QString::fromStdString(d.fieldByName(campo).asString()); }
// The cast keeps long keys readable in messages: 1234567.0 becomes "1234567", where
// QString::number on the double would give "1.23457e+06".
QString chave(double v) { return QString::number(static_cast<qlonglong>(v)); }

// Shows a form modally and frees it, also on error.
template <class F>
void mostraModal(F* form) {
  std::unique_ptr<F> dono(form);
  form->showModal();
}

// The rights are read again at the click: the button's state may be older than a change of
// the user's rights. Moving cancels the order in its company, so it asks for the same right.
bool podeCancelarPedidos(TF_DigitacaoPedido& lista) {
  lista.BuscaPermissaoUsuario();
  // No permission row counts as no right, and only the exact value 1 grants it.
  return !lista.Q_VerificaPermissao.isEmpty() && lista.Q_VerificaPermissao.fieldByName("CANCELAR_PEDIDO").asFloat() == 1;
}

bool cancelado(db::Dataset& m) {
  // One of the three fields is enough to count as cancelled.
  return m.fieldByName("SITUACAO").asString() == "C" || m.fieldByName("SITUACAO_PEDIDO").asString() == "CA" ||
         m.fieldByName("CONDICAO_PEDIDO").asString() == "CANCELADO";
}

}  // namespace

void RegistraAcoesDigitacaoPedido() {
  // The hooks are static, so one registration serves every list form, and running it again merely
  // replaces each hook with the same action.
  TF_DigitacaoPedido::AbreCancelamentoPedido = [](TF_DigitacaoPedido& l) { B_CancelaClick(l); };
  TF_DigitacaoPedido::AbreMoverPedido = [](TF_DigitacaoPedido& l) { B_MoverPedidoClick(l); };
  TF_DigitacaoPedido::AbreConsultaSaldo = [](TF_DigitacaoPedido& l) { B_Pesquisa_PrincipalClick(l); };
  TF_DigitacaoPedido::AbreImpressaoPedidos = [](TF_DigitacaoPedido& l) { B_PrintClick(l); };
}

void B_CancelaClick(TF_DigitacaoPedido& lista) {
  db::Query& m = lista.MainTable;
  if (!m.active() || m.isEmpty()) return;
  // What disables the button refuses the click too, silently as the disabled button does.
  if (cancelado(m) || !podeCancelarPedidos(lista)) {
    // The click may have been refused by rights just read again, so the button is brought into
    // line with them.
    lista.atualizaBotaoCancela();
    return;
  }
  if (ui::prompts().message(ui::MsgKind::Confirmation, QStringLiteral("Deseja cancelar o pedido selecionado ?"),
                            ui::MsgButtons::YesNo) != ui::mrYes)
    return;
  const double pedido = m.fieldByName("SEQUENCIAL_PEDIDO").asFloat();
  // With several bulletins the ORDER BY makes the one with the lowest ID_BOLETIM_PEDIDO_REFATURADO
  // the one named in the warning; one bulletin is enough to refuse.
  const db::Value boletim = db::scalar(
      "SELECT ID_BOLETIM_OCORRENCIA_DEV FROM VARNO_VEN.BOLETIM_PEDIDO_REFATURADO WHERE SEQUENCIAL_PEDIDO = "
      ":SEQUENCIAL_PEDIDO ORDER BY ID_BOLETIM_PEDIDO_REFATURADO",
      {{"SEQUENCIAL_PEDIDO", pedido}});
  if (!boletim.isNull()) {
    ui::prompts().warning(QString::fromUtf8("Não é possivel Cancelar o Pedido ") + chave(pedido) +
                          ", ele esta vinculado ao Boletim de Ocorrencia " + chave(boletim.asFloat()));
    return;
  }
  // An order that is not invoiced needs neither the invoice count nor the second confirmation
  // below.
  if (texto(m, "CONDICAO_PEDIDO") != "FATURADO") {
    Cancela_Pedido(lista, pedido);
    atualizaListaPedidos(lista);
    return;
  }
  // Every invoice must already be cancelled: with two invoices, one 'C' and one in another status,
  // the count is 1 and the order is refused.
  const double notas = db::scalar(
                           "SELECT COUNT(*) FROM VARNO_MAT.NOTA_SAIDA WHERE SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO "
                           "AND SITUACAO <> 'C'",
                           {{"SEQUENCIAL_PEDIDO", pedido}})
                           .asFloat();
  if (notas > 0) {
    ui::prompts().warning(QString::fromUtf8("É necessário cancelar a(s) nota(s) referente(s) a este pedido! "));
    return;
  }
  if (ui::prompts().message(ui::MsgKind::Confirmation, QStringLiteral("Confirma o cancelamento do pedido?"),
                            ui::MsgButtons::YesNo) == ui::mrYes) {
    Cancela_Pedido(lista, pedido);
    atualizaListaPedidos(lista);
  }
}

void Cancela_Pedido(TF_DigitacaoPedido& lista, double pedido) {
  db::Query& m = lista.MainTable;
  const TRetornoPedido r =
      verificaPedidoTemRoteirizador(static_cast<int>(m.fieldByName("CODIGO_EMPRESA").asInteger()),
                                    static_cast<int>(m.fieldByName("SEQUENCIAL_PEDIDO").asInteger()));
  // Declining has to leave through the abort: a plain return would let B_CancelaClick go on and
  // reopen the list.
  if (r.idRoteirizador > 0 &&
      ui::prompts().message(ui::MsgKind::Confirmation,
                            QString::fromUtf8("O pedido que está tentando cancelar está vinculado ao roteirizador ") +
                                QString::number(r.idRoteirizador) + ", deseja realmente cancelar o pedido?",
                            ui::MsgButtons::YesNo) != ui::mrYes)
    ui::silentAbort();
  auto* dialogo = new TF_DigitacaoPedidoCancelamento(nullptr);
  dialogo->pedido = pedido;
  mostraModal(dialogo);
}

void atualizaListaPedidos(TF_DigitacaoPedido& lista) {
  db::Query& m = lista.MainTable;
  // The key is copied before the close, since the row can no longer be read afterwards; it stays
  // null for an empty list, and then no locate is tried.
  const db::Value atual = m.isEmpty() ? db::Value() : m.fieldByName("SEQUENCIAL_PEDIDO").value();
  m.close();
  m.open();
  if (!atual.isNull()) m.locate("SEQUENCIAL_PEDIDO", atual);
}

void B_MoverPedidoClick(TF_DigitacaoPedido& lista) {
  db::Query& m = lista.MainTable;
  if (!m.active() || m.isEmpty()) return;
  // The checks run in a fixed order and only the first that applies is reported, so an order both
  // on a manifest and cancelled gets the manifest warning. The user's right is read last.
  if (m.fieldByName("SEQUENCIAL_ROMANEIO").asFloat() > 0) {
    ui::prompts().warning(QString::fromUtf8("Atenção! Não é possível mover este pedido pois o mesmo já foi adicionado "
                                            "no Romaneio ") +
                          chave(m.fieldByName("SEQUENCIAL_ROMANEIO").asFloat()) + "! Por favor verifique.");
    return;
  }
  if (texto(m, "CONDICAO_PEDIDO") == "CANCELADO") {
    ui::prompts().warning(QString::fromUtf8(
        "Atenção! Não é possível mover este pedido pois o mesmo encontra-se cancelado! Por favor verifique."));
    return;
  }
  if (m.fieldByName("FECHADO").asFloat() == 0) {
    ui::prompts().warning(QString::fromUtf8(
        "Atenção! Não é possível mover este pedido pois o mesmo encontra-se aberto! Por favor verifique."));
    return;
  }
  if (!podeCancelarPedidos(lista)) {
    ui::prompts().warning(QString::fromUtf8(kMsgSemPermissaoMover));
    return;
  }
  mostraModal(new TF_DigitacaoPedidoMover(&lista));
}

// Unlike the other three actions, this one opens its dialog without requiring a current order.
void B_Pesquisa_PrincipalClick(TF_DigitacaoPedido& lista) { mostraModal(new TF_DigitacaoPedidoConsultaSaldo(&lista)); }

void B_PrintClick(TF_DigitacaoPedido& lista) {
  db::Query& m = lista.MainTable;
  if (!m.active() || m.isEmpty()) return;
  // Key 2 is emptied first, otherwise orders left from an earlier print would be printed again.
  common::LimpaClausulaIn(2);
  lista.b_RetrairClick();
  // Marked rows hidden by the list's filter are not printed; with none marked, the current order is.
  const int marcados = lista.contaSelecionados();
  const db::Value atual = m.fieldByName("SEQUENCIAL_PEDIDO").value();
  auto form = std::make_unique<TF_DigitacaoPedidoParametroRelatorio>(nullptr);
  form->lista = &lista;
  if (marcados > 0) {
    // The walk below moves the list's own cursor, so the position is kept. Both exits, normal and
    // by exception, restore it and enable the controls again; without that the grid would stay
    // frozen on another row.
    const int linha = m.recNo();
    m.disableControls();
    try {
      for (m.first(); !m.eof(); m.next())
        if (m.fieldByName("SELECIONA").asFloat() == 1)
          common::InsereClausulaIn(2, m.fieldByName("SEQUENCIAL_PEDIDO").value());
    } catch (...) {
      m.setRecNo(linha);
      m.enableControls();
      throw;
    }
    m.setRecNo(linha);
    m.enableControls();
  } else {
    common::InsereClausulaIn(2, atual);
  }
  QStringList sql = QString::fromStdString(form->Q_Pedidos.sql().text()).split('\n');
  // The condition names PEDIDO.SEQUENCIAL_PEDIDO, so the form's query must expose the orders under
  // the name PEDIDO at the marker. Three marked orders mean three rows of key 2 and three orders
  // printed.
  common::SubstituiTextoSQL(sql, QStringLiteral("/*FILTRO*/"),
                            QStringLiteral(" AND EXISTS (SELECT 1 FROM VARNO.CLAUSULA_IN WHERE CHAVE = 2 AND NUMERO = "
                                           "PEDIDO.SEQUENCIAL_PEDIDO) "));
  form->Q_Pedidos.sql() = sql.join('\n').toStdString();
  form->showModal();
}

}  // namespace varno::orders
