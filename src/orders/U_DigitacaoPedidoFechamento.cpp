// The order editor's closing and reopening, the automatic close of an order already on a
// manifest, the card-payment link, the enabling of an order without the tax registry and the
// discount fields. The decisions are in RegrasFechamentoPedido; here the values are read and
// the verdicts shown and written.
#include <QCheckBox>
#include <cmath>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>

#include "common/RotinasBanco.h"
#include "common/U_Login_Confirmacao.h"
#include "orders/RegrasFechamentoPedido.h"
#include "orders/U_DigitacaoPedidoDetalhe.h"
#include "orders/U_MotivoSintegra.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/ui/Abort.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DataSource.h"
#include "platform/ui/DbControls.h"
#include "platform/ui/Prompts.h"
#include "forms/RotinasForm.h"

namespace varno::orders {

namespace {

// Null, empty and all-blank values come out as the same empty string, so callers need just one
// isEmpty() test. It also means 'CT' padded with spaces still equals "CT".
QString texto(const db::Value& v) { return v.isNull() ? QString() : QString::fromStdString(v.asString()).trimmed(); }

// Database numbers arrive as doubles, and QString::number on a double would switch to an exponent:
// 1234567 would print as 1.23457e+06. The cast to long long keeps every digit, giving "1234567". A
// null key gives an empty string.
QString chaveTexto(const db::Value& v) {
  if (v.isNull()) return QString();
  return QString::number(static_cast<long long>(v.asFloat()));
}

// The default values double as the answer for a missing species: an empty tipo and 0 make
// cartaoComApi() false, so no payment link is attempted for it.
struct EspecieCobranca {
  QString tipo;
  double tipoIntegracao = 0;
  // Both halves matter. A species of type CT with another integration value is still a card when
  // reopening is judged, which looks at tipo alone, but gets no link from GeraSuperLinkCartao.
  bool cartaoComApi() const { return tipo == "CT" && tipoIntegracao == 1; }
};

// A null id returns the defaults without a query, and an id with no row ends with the same
// defaults, so callers don't have to tell the two apart.
EspecieCobranca leEspecie(const db::Value& id) {
  EspecieCobranca e;
  if (id.isNull()) return e;
  db::Query q;
  q.sql().setText(
      "SELECT TIPO, ID_INTEGRACAO_API, TIPO_INTEGRACAO_API, ID_AUTO_TEXTO_INTEGRACAO\n"
      "  FROM VARNO_FIN.ESPECIE_COBRANCA WHERE ID_ESPECIE_COBRANCA = :ID_ESPECIE_COBRANCA");
  q.paramByName("ID_ESPECIE_COBRANCA").setValue(id);
  q.open();
  if (!q.isEmpty()) {
    e.tipo = texto(q.fieldByName("TIPO").value());
    e.tipoIntegracao = q.fieldByName("TIPO_INTEGRACAO_API").asFloat();
  }
  return e;
}

// The order's items without the cancelled ones.
struct TotaisItens {
  int itens = 0;
  double quantidade = 0, valor = 0;
  // Items flagged EXPEDIDO = 1 whose shipped quantity is null or zero. The count goes into the
  // minimum-value rule and is copied to qtd_item_expedido.
  int expedidosSemQuantidade = 0;
};

// An aggregate query without GROUP BY returns one row even for an order with no items, so the
// fields are read without an isEmpty() check and come back as zero counts and quantities.
TotaisItens totaisItens(const db::Value& pedido) {
  TotaisItens t;
  db::Query q;
  // The NVL around ROTULO keeps the unlabelled items: in Oracle a null compared with 'CANCELADO'
  // is not true, so without it every item with a null label would drop out of the totals. VALOR is
  // asked of the server function for the whole order instead of being added up from these rows.
  q.sql().setText(
      "SELECT COUNT(1) ITENS, NVL(SUM(I.QUANTIDADE), 0) QUANTIDADE,\n"
      "       VARNO_VEN.VALOR_PEDIDO(:SEQUENCIAL_PEDIDO) VALOR,\n"
      "       NVL(SUM(CASE WHEN I.EXPEDIDO = 1 AND NVL(I.QUANTIDADE_EXPEDIDO, 0) = 0 THEN 1 ELSE 0 END), 0) "
      "EXPEDIDOS\n"
      "  FROM VARNO_VEN.ITEM_PEDIDO I\n"
      " WHERE I.SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO\n"
      "   AND NVL(I.ROTULO, ' ') <> 'CANCELADO'");
  q.paramByName("SEQUENCIAL_PEDIDO").setValue(pedido);
  q.open();
  t.itens = static_cast<int>(q.fieldByName("ITENS").asFloat());
  t.quantidade = q.fieldByName("QUANTIDADE").asFloat();
  t.valor = q.fieldByName("VALOR").asFloat();
  t.expedidosSemQuantidade = static_cast<int>(q.fieldByName("EXPEDIDOS").asFloat());
  return t;
}

// A -20001 of the server is its answer to the user: shown as it stands, then the action stops.
template <class F>
void comRespostaDoServidor(F f) {
  try {
    f();
  } catch (const db::DbError& e) {
    // Any other database error travels on unchanged, so only messages raised on purpose with
    // -20001 are shown as plain text.
    if (e.oraCode() != 20001) throw;
    QString msg = QString::fromStdString(e.rawText());
    const int p = msg.indexOf(QStringLiteral("ORA-20001: "));
    // 11 is the length of "ORA-20001: ", so "ORA-20001: Pedido bloqueado" is shown as "Pedido
    // bloqueado". A text without the prefix is shown whole.
    if (p >= 0) msg = msg.mid(p + 11);
    ui::prompts().error(msg);
    // The Abort marks a refusal the user has already read. validaFechamentoPedido depends on this:
    // it lets an Abort through as it is and adds the note about the kept link only to other
    // exceptions.
    throw ui::Abort();
  }
}

// The order's payment link: whether it exists, the amount it asks (its newest creation or
// update in the card history) and the amount the order asks now, both in cents.
struct LinkCartao {
  bool existe = false;
  // Whole cents, so that GeraSuperLinkCartao can compare the two with == and not trip over
  // fractions of a double.
  long long valorEnviado = 0, valorAtual = 0;
};

LinkCartao leLinkCartao(const db::Value& pedido) {
  LinkCartao l;
  db::withQuery([&](db::Query& q) {
    // ENVIADO comes from the history row with the highest id among those with OPERACAO 'A'. When
    // there is no such row it is 0, so an existing link on an order worth more than nothing counts
    // as out of date and is updated.
    q.sql().setText(
        "SELECT P.ID_LINK,\n"
        "       ROUND(NVL(VARNO_VEN.PKG_PEDIDO.BUSCA_VALOR_PRE_AUTORIZACAO(P.SEQUENCIAL_PEDIDO), 0), 2) * 100 ATUAL,\n"
        "       ROUND(NVL((SELECT H.VALOR FROM VARNO_VEN.HISTORICO_TRANSACAO_CARTAO H\n"
        "                   WHERE H.ID_HISTORICO_TRANSACAO_CARTAO =\n"
        "                         (SELECT MAX(H2.ID_HISTORICO_TRANSACAO_CARTAO) FROM VARNO_VEN.HISTORICO_TRANSACAO_CARTAO H2\n"
        "                           WHERE H2.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO AND H2.OPERACAO = 'A')), 0), 2)\n"
        "         * 100 ENVIADO\n"
        "  FROM VARNO_VEN.PEDIDO P WHERE P.SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO");
    q.paramByName("SEQUENCIAL_PEDIDO").setValue(pedido);
    q.open();
    // This return leaves only the lambda. The function then hands back its defaults: no link and
    // both amounts zero.
    if (q.isEmpty()) return;
    l.existe = !QString::fromStdString(q.fieldByName("ID_LINK").asString()).trimmed().isEmpty();
    // Rounding and not truncating: a double such as 1998.9999999 must become 1999 cents, or an
    // unchanged order would look changed and its link would be updated for nothing.
    l.valorAtual = std::llround(q.fieldByName("ATUAL").asFloat());
    l.valorEnviado = std::llround(q.fieldByName("ENVIADO").asFloat());
  });
  return l;
}

// Added below the original error by validaFechamentoPedido, and only when the order's species uses
// the card service.
const char* const kMsgLinkMantido =
    "O pedido não foi fechado. O link de pagamento do cartão já gerado foi mantido e será usado ao fechar o "
    "pedido novamente.";

// Never returns. Callers rely on it: the "return true" after their try block is reached only when
// the service answered "OK".
void erroCartao(const QString& msg) {
  throw std::runtime_error(("Erro ao comunicar com a Cielo \r" + msg).toStdString());
}

QString usuarioSessao() { return QString::fromStdString(common::RetornaUsuario()).trimmed(); }

// A column name can't be a bind variable, so coluna is joined into the SQL text and has to be a
// column name written in the code; the user name is bound. USERNAME is compared exactly, so the
// caller decides on the letter case.
double direitoFuncionario(const char* coluna, const QString& usuario) {
  return db::scalar(std::string("SELECT NVL(") + coluna +
                        ", 0) FROM VARNO_RH.FUNCIONARIO WHERE USERNAME = :USUARIO",
                    {{"USUARIO", db::Value(usuario.toStdString())}})
      .asFloat();
}

}  // namespace

// Empty until other code assigns it. The functions that create and delete links test it first and
// turn an empty factory into a card communication error, so orders paid in other ways are not
// affected.
std::function<std::unique_ptr<TF_DigitacaoPedidoDetalhe::CheckoutPedido>()> TF_DigitacaoPedidoDetalhe::CriaCheckout;

// A replaceable step, so the dialog can be exchanged without touching btnHabilitaPedidoClick. It
// only tells who logged in, or nullopt when nobody did; whether that person may confirm is checked
// by the caller.
std::function<std::optional<QString>(TF_DigitacaoPedidoDetalhe&)> TF_DigitacaoPedidoDetalhe::ConfirmaSupervisor =
    [](TF_DigitacaoPedidoDetalhe& e) -> std::optional<QString> {
  auto dialogo = std::make_unique<common::TF_Login_Confirmacao>(&e);
  common::F_Login_Confirmacao = dialogo.get();
  // Clears the global pointer on every way out, an exception from showModal() included. It is
  // declared after dialogo and so destroyed before it, which means the global is null by the time
  // the dialog is deleted.
  struct Solta {
    ~Solta() { common::F_Login_Confirmacao = nullptr; }
  } solta;
  dialogo->showModal();
  if (!dialogo->conectou) return std::nullopt;
  return dialogo->current_user;
};

// Also replaceable. Here nullopt means the dialog was left without being accepted, and the caller
// then records no occurrence and leaves the registry status alone.
std::function<std::optional<QString>(TF_DigitacaoPedidoDetalhe&)> TF_DigitacaoPedidoDetalhe::PedeMotivoSintegra =
    [](TF_DigitacaoPedidoDetalhe& e) -> std::optional<QString> {
  auto dialogo = std::make_unique<TF_MotivoSintegra>(&e);
  F_MotivoSintegra = dialogo.get();
  dialogo->showModal();
  if (!dialogo->ok) return std::nullopt;
  return dialogo->Memo1->toPlainText();
};

bool TF_DigitacaoPedidoDetalhe::refaturamentoVisivel() const {
  // isVisibleTo asks whether the group would show once the editor is shown, so the answer is right
  // even while the editor itself is still hidden; isVisible() would say false then. An editor
  // without the group counts as not rebilling.
  return ui_.gbAdicionaItensBO && ui_.gbAdicionaItensBO->isVisibleTo(const_cast<TF_DigitacaoPedidoDetalhe*>(this));
}

// ------------------------------------------------------------------ tabs of the category

// The category's tabs on its own (the category's exit): its row read again, its decision applied.
void TF_DigitacaoPedidoDetalhe::configuraAbasCategoria() {
  FatosCamposPedido f = fatosPedido();
  leCategoria(f);
  // One decision feeds both steps below, so the tabs that disappear and the columns that are
  // emptied can't disagree.
  const AbasCategoria abas = abasCategoria(f);
  aplicaAbasCategoria(abas);
  limpaAbasCategoria(abas);
}

// The export tab is set on each call, while remessa and painelRemessaNegativada are optional: when
// unset, the decision has no opinion and the current visibility stays.
void TF_DigitacaoPedidoDetalhe::aplicaAbasCategoria(const AbasCategoria& abas) {
  // Tab positions are looked up by widget each time instead of being stored, since
  // Visualiza_Descontos adds a tab at run time. setTabVisible hides a tab without removing it, so
  // the other positions don't move.
  PageControl1->setTabVisible(PageControl1->indexOf(ui_.Tab_Exp), abas.exportacao);
  if (abas.remessa) PageControl1->setTabVisible(PageControl1->indexOf(ui_.tabRemessaContaOrdem), *abas.remessa);
  if (abas.painelRemessaNegativada)
    ui_.tabRemessaContaOrdemPanelSituacaoSEFAZ->setVisible(*abas.painelRemessaNegativada);
}

// A tab that goes takes its columns with it: the port of an export, the consignment customer and
// its invoice note.
void TF_DigitacaoPedidoDetalhe::limpaAbasCategoria(const AbasCategoria& abas) {
  // A column that is already null is skipped before edit() is called, so a mere change of tabs
  // doesn't put an unchanged order into edit mode.
  auto limpa = [this](const char* coluna) {
    if (val(coluna).isNull()) return;
    if (!editando() && !inserindo()) pedido().edit();
    setVal(coluna, db::Value());
  };
  if (abas.limpaPorto) limpa("SEQUENCIAL_PORTO");
  if (!abas.limpaRemessa) return;
  limpa("CODIGO_CLIENTE_REMESSA");
  // The notes belong to the list form's dataset, which may be absent or closed. The cleared note
  // is only changed in memory here; gravaObservacoesPedido posts it when the order is saved.
  if (F_DigitacaoPedido && F_DigitacaoPedido->Q_Observacoes.active()) {
    db::Dataset& obs = F_DigitacaoPedido->Q_Observacoes;
    if (db::Field* f = obs.findField("OBSERVACAO_NOTA_REMESSA"); f && !texto(f->value()).isEmpty()) {
      if (!obs.isEditing()) obs.edit();
      f->setValue(db::Value());
    }
  }
}

// The notes are saved with the order (its save's commit), not on a deletion.
void TF_DigitacaoPedidoDetalhe::gravaObservacoesPedido() {
  if (F_DigitacaoPedido && F_DigitacaoPedido->Q_Observacoes.state() == db::DatasetState::Edit)
    F_DigitacaoPedido->Q_Observacoes.post();
}

// ------------------------------------------------------------------ minimum of the species

void TF_DigitacaoPedidoDetalhe::validaValorMinimoEspecie() {
  // There are three ways out. If the rule does not apply, exibeMensagem stays true and
  // permiteFechar is untouched. If the minimum is met, or the items were discarded on leaving,
  // permiteFechar becomes true. If the order is below the minimum and the user stays, the flags
  // are reset and an Abort stops the caller.
  exibeMensagem = true;
  // The minimum is looked at only while especie_pagamento_cliente is 0; any other value ends the
  // check before a query is made.
  if (especie_pagamento_cliente != 0) return;
  const TotaisItens t = totaisItens(val("SEQUENCIAL_PEDIDO"));
  db::Query q;
  q.sql().setText(
      "SELECT PEDIDO_MINIMO FROM VARNO_FIN.ESPECIE_COBRANCA_REPRES\n"
      " WHERE ID_ESPECIE_COBRANCA = :ID_ESPECIE_COBRANCA AND CODIGO_REPRESENTANTE = :CODIGO_REPRESENTANTE");
  q.paramByName("ID_ESPECIE_COBRANCA").setValue(val("ID_ESPECIE_COBRANCA"));
  q.paramByName("CODIGO_REPRESENTANTE").setValue(val("CODIGO_REPRESENTANTE"));
  q.open();
  ValorMinimoEspecie v;
  v.especiesCliente = especie_pagamento_cliente;
  // The minimum belongs to the pair of species and representative. A pair without a row is passed
  // on as not found, with a minimum of 0, and the rule decides what that means.
  v.especieEncontrada = !q.isEmpty();
  v.minimo = v.especieEncontrada ? q.fieldByName("PEDIDO_MINIMO").asFloat() : 0;
  v.temItens = t.itens > 0;
  v.valorTotal = t.valor;
  v.itensExpedidosSemQuantidade = t.expedidosSemQuantidade;
  v.gravandoOuFechando = GravandoPedido || FechandoPedido;
  // Stored before the verdict is acted on, so the count is current even when the rule turns out
  // not to apply.
  qtd_item_expedido = t.expedidosSemQuantidade;
  const VerdictoMinimo verdicto = VerificaValorMinimoEspecie(v);
  if (verdicto == VerdictoMinimo::NaoSeAplica) return;
  exibeMensagem = false;
  if (verdicto == VerdictoMinimo::Abaixo) {
    if (!sair) {
      ui::prompts().error(MensagemValorMinimoEspecie(v.minimo, val("ID_ESPECIE_COBRANCA")));
      // The flags must be down before the Abort: this method is also called by the close button,
      // and a flag left true would make the next check believe a save or close is still running.
      GravandoPedido = permiteFechar = FechandoPedido = false;
      throw ui::Abort();
    }
    // OK keeps the user in the editor, with sair withdrawn and an Abort. Any other answer goes on
    // to discard the items and lets the editor close.
    if (ui::prompts().message(ui::MsgKind::Error, PerguntaValorMinimoEspecieAoSair(v.minimo, val("ID_ESPECIE_COBRANCA")),
                              ui::MsgButtons::OkCancel) == ui::mrOk) {
      GravandoPedido = sair = permiteFechar = FechandoPedido = false;
      throw ui::Abort();
    }
    // The block commits by itself, so the items are gone at once and cancelling the order's edit
    // will not bring them back. The order row itself is kept.
    db::exec(
        "BEGIN\n"
        "  DELETE FROM VARNO_VEN.ITEM_PEDIDO WHERE SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO;\n"
        "  COMMIT;\n"
        "END;",
        {{"SEQUENCIAL_PEDIDO", val("SEQUENCIAL_PEDIDO")}});
    // The open dataset still holds the deleted rows, so it is read again.
    if (Q_Item_Pedido.active()) {
      Q_Item_Pedido.close();
      Q_Item_Pedido.open();
    }
    permiteFechar = true;
    FechandoPedido = false;
    return;
  }
  // The order is put back in edit after the save because validaFechamentoPedido does its closing
  // work only while the order is being edited or inserted. When the user is leaving, nothing is
  // saved here.
  if ((editando() || inserindo()) && !sair) {
    Grava();
    pedido().edit();
  }
  permiteFechar = true;
}

// ------------------------------------------------------------------ customer's order number

void TF_DigitacaoPedidoDetalhe::validaPedidoCliente() {
  if (vExigeInfPedidoCompraXML != 1) return;
  // An order without items is let through without a number, and the flags are left as they were.
  if (QuantidadeItensPedido(val("SEQUENCIAL_PEDIDO").asFloat()) <= 0) return;
  if (ui_.DBEdit12 && ui_.DBEdit12->hasFocus()) focusNextChild();
  const QString numero = texto(val("PEDIDO_CLIENTE"));
  // A blank number and the placeholder "S/N" both count as not given; "4500" is accepted.
  if (!numero.isEmpty() && numero != "S/N") {
    sair = true;
    permiteFechar = true;
    return;
  }
  ui::prompts().error(
      QString::fromUtf8("Atenção! É obrigatório informar o Pedido Cliente na aba entrega! Por Favor verifique!"));
  GravandoPedido = sair = permiteFechar = false;
  throw ui::Abort();
}

// Counts every item row, cancelled ones included, unlike totaisItens. An order whose items are all
// cancelled is therefore still not empty for the callers of this method.
double TF_DigitacaoPedidoDetalhe::QuantidadeItensPedido(double seqPedido) {
  return db::scalar("SELECT COUNT(1) FROM VARNO_VEN.ITEM_PEDIDO WHERE SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO",
                    {{"SEQUENCIAL_PEDIDO", db::Value(seqPedido)}})
      .asFloat();
}

// The payment condition can be changed only while the order has no item rows; the first item locks
// the field and its button.
void TF_DigitacaoPedidoDetalhe::HabilitaCondicaoPagamento() {
  setCampoHabilitado(ui_.DBEdit6, ui_.B_CondicaoPagamento,
                     QuantidadeItensPedido(val("SEQUENCIAL_PEDIDO").asFloat()) <= 0);
}

// Derived orders and orders without network distribution answer false without a query. For the
// others, any order naming this one as its origin is enough. reabrePedido uses the answer to
// choose between undoing the distribution and a plain reopening.
bool TF_DigitacaoPedidoDetalhe::possuiPedidosDistribuidos() {
  if (derivado() || val("DISTRIBUICAO_REDE").asFloat() != 1) return false;
  return db::scalar("SELECT COUNT(1) FROM VARNO_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO_ORIGEM = :SEQUENCIAL_PEDIDO",
                    {{"SEQUENCIAL_PEDIDO", val("SEQUENCIAL_PEDIDO")}})
             .asFloat() > 0;
}

// ------------------------------------------------------------------ save and close buttons

void TF_DigitacaoPedidoDetalhe::B_GravaClick() {
  // A view-only order (from a manifest) is never saved or closed here.
  if (origem() == "CO") {
    close();
    return;
  }
  // A distribution row still being edited is posted first, so the checks and the close below work
  // with what the user typed.
  if (Q_ItemDistribuicaoRede.active() && Q_ItemDistribuicaoRede.state() == db::DatasetState::Edit)
    Q_ItemDistribuicaoRede.post();
  // Read by validaValorMinimoEspecie to know that a save is running. Since each check below may
  // throw, the catch block resets both flags and passes the exception on.
  GravandoPedido = true;
  try {
    validaValorMinimoEspecie();
    validaPedidoCliente();
    // Comes before the question about closing: when the order is on a manifest this step may close
    // it and set FECHADO, and the question is then skipped. Orders on a manifest are not asked
    // about in any case.
    ValidaFecharAutomatico();
    if (val("FECHADO").asFloat() != 1 && val("SEQUENCIAL_ROMANEIO").isNull() &&
        ui::prompts().message(ui::MsgKind::Confirmation, QStringLiteral("Fechar o pedido?"), ui::MsgButtons::YesNo) ==
            ui::mrYes) {
      FechandoPedido = true;
      // Called directly and not through B_FecharPedidoClick, because that one would also close the
      // editor, and the inherited save still has to run.
      validaFechamentoPedido();
      FechandoPedido = false;
    }
    forms::TF_DetailGrid5::B_GravaClick();
  } catch (...) {
    GravandoPedido = false;
    FechandoPedido = false;
    throw;
  }
  GravandoPedido = false;
}

void TF_DigitacaoPedidoDetalhe::ValidaFecharAutomatico() {
  if (origem() == "CO" || refaturamentoVisivel()) return;
  // The button's caption carries the state: "&Fechar" means the order is open, anything else that
  // it can be reopened. Changing the caption text means changing every comparison with it.
  if (ui_.B_FecharPedido->text() != "&Fechar") return;
  // Read from the table and not from the loaded row, so an order put on a manifest while the
  // editor was open is noticed too.
  const db::Value romaneio =
      db::scalar("SELECT SEQUENCIAL_ROMANEIO FROM VARNO_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO",
                 {{"SEQUENCIAL_PEDIDO", val("SEQUENCIAL_PEDIDO")}});
  if (romaneio.isNull() || romaneio.asFloat() <= 0) return;
  // Without edit mode the close would pass through validaFechamentoPedido without doing anything.
  if (!editando() && !inserindo()) pedido().edit();
  ui::guard([this] { B_FecharPedidoClick(); });
}

void TF_DigitacaoPedidoDetalhe::B_FecharPedidoClick() {
  if (origem() == "CO") return;
  bool fechaEditor = false;
  if (ui_.B_FecharPedido->text() != "&Fechar") {
    reabrePedido();
  } else {
    if (val("DISTRIBUICAO_REDE").asFloat() == 1 && Q_ItemDistribuicaoRede.active() &&
        Q_ItemDistribuicaoRede.isEditing())
      Q_ItemDistribuicaoRede.post();
    // Raised before the minimum check, which reads it, and lowered again on both the normal and
    // the exceptional way out.
    FechandoPedido = true;
    try {
      validaValorMinimoEspecie();
      validaFechamentoPedido();
    } catch (...) {
      FechandoPedido = false;
      throw;
    }
    FechandoPedido = false;
    // FECHADO is tested again because validaFechamentoPedido can return without closing, for
    // example when the order is not being edited. Only a real close leads to the messages and to
    // the editor being closed.
    if (val("FECHADO").asFloat() == 1) {
      if (val("DISTRIBUICAO_REDE").asFloat() == 1) {
        // The server may change the order's status while generating the distribution, so the
        // status is read again before choosing a message. "Pendente" means the distribution waits
        // for approval; "Cancelado" means it was generated and this order gives way to the new
        // ones.
        atualizaSituacao();
        const QString situacao = Q_BuscaSituacao.isEmpty() ? QString() : texto(Q_BuscaSituacao.fieldByName("SITUACAO_PED").value());
        if (situacao == "Pendente")
          ui::prompts().warning(QString::fromUtf8(
              "Atenção! Para gerar a Distribuição o pedido precisa primeiro ser Aprovado, sendo que no momento da "
              "aprovação a distribuição será gerada automativamente!"));
        else if (situacao == "Cancelado")
          ui::prompts().information(
              QString::fromUtf8("Atenção! A Distribuição Rede foi gerada com sucesso! Este pedido será cancelado."));
      }
      fechaEditor = true;
    }
    // For a rebilled order, only the newest occurrence report linked to it is marked as pending,
    // and only if at least one item has MODO_EMBARQUE 'B'. Otherwise the update touches no row.
    if (refaturamentoVisivel())
      db::exec(
          "UPDATE VARNO_VEN.BOLETIM_OCORRENCIA_DEV SET PENDENTE_REFATURAMENTO = 1\n"
          " WHERE ID_BOLETIM_OCORRENCIA_DEV = (SELECT MAX(B.ID_BOLETIM_OCORRENCIA_DEV)\n"
          "                                      FROM VARNO_VEN.BOLETIM_PEDIDO_REFATURADO B\n"
          "                                     WHERE B.SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO)\n"
          "   AND EXISTS (SELECT 1 FROM VARNO_VEN.ITEM_PEDIDO I\n"
          "                WHERE I.SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO AND I.MODO_EMBARQUE = 'B')",
          {{"SEQUENCIAL_PEDIDO", val("SEQUENCIAL_PEDIDO")}});
  }
  // From here on both branches are refreshed alike. The caption must be set first, as the price
  // release button two lines down is enabled according to it.
  atualizaBotaoFechar();
  opcional(Itens.Q_Item_PedidoAfterScroll);
  btnLiberarPrecoVenda->setEnabled(ui_.B_FecharPedido->text() == "&Fechar" && !derivado());
  atualizaSituacao();
  dblkModalidadeFreteCloseUp();
  if (FEdicaoDoRomaneio) B_Novo->setEnabled(false);
  // Closing comes last, after all the widgets have been updated.
  if (fechaEditor) close();
}

void TF_DigitacaoPedidoDetalhe::atualizaBotaoFechar() { aplicaBotaoFechar(botaoFechar(fatosPedido())); }

// When the negotiated quantity group is hidden, its button and field are left alone; the caption
// and QuantidadePrevista_OK are updated in both cases.
void TF_DigitacaoPedidoDetalhe::aplicaBotaoFechar(const BotaoFechar& b) {
  ui_.gbQtdeNegociadaMixProduto->setVisible(b.quantidadeMix);
  QuantidadePrevista_OK = b.quantidadePrevistaOk;
  if (b.quantidadeMix) {
    btnCalcular->setEnabled(b.calcular);
    if (b.previstaEditavel) {
      setCampoHabilitado(edtQuantidadePrevista, nullptr, true);
      edtQuantidadePrevista->setReadOnly(false);
    } else {
      // Read-only instead of disabled, so the quantity can still be selected and copied. The
      // background is painted by hand to match the other read-only fields.
      edtQuantidadePrevista->setReadOnly(true);
      QPalette p = edtQuantidadePrevista->palette();
      p.setColor(QPalette::Base, forms::corSomenteLeitura());
      edtQuantidadePrevista->setPalette(p);
    }
  }
  ui_.B_FecharPedido->setText(b.texto);
}

// ------------------------------------------------------------------ closing

void TF_DigitacaoPedidoDetalhe::validaFechamentoPedido() {
  if (origem() == "CO") return;
  if (Q_ItemDistribuicaoRede.active() && Q_ItemDistribuicaoRede.state() == db::DatasetState::Edit)
    Q_ItemDistribuicaoRede.post();
  // All the closing work depends on edit or insert mode. Otherwise only the price refresh and the
  // message flag at the end are run, and FECHADO stays as it is.
  if (editando() || inserindo()) {
    // An unticked box means the order has no delivery date, so any date left in the row is removed
    // before the save.
    if (!ui_.CheckBox1->isChecked()) setVal("DATA_ENTREGA", db::Value());
    // Saved before anything is checked: the item totals, the server's validation and the card
    // amount are all read from the database and would otherwise judge the old values.
    Grava();
    pedido().edit();
    const db::Value chave = val("SEQUENCIAL_PEDIDO");
    // The visible tab is what makes the consignment customer mandatory; with the tab hidden, a
    // missing customer is accepted.
    if (PageControl1->isTabVisible(PageControl1->indexOf(ui_.tabRemessaContaOrdem)) &&
        val("CODIGO_CLIENTE_REMESSA").asFloat() <= 0) {
      ui::prompts().warning(QString::fromUtf8(kMsgRemessaSemCliente));
      throw ui::Abort();
    }
    // An empty or closed item list is not trusted straight away: it is read again with the order's
    // key, and only a second empty result refuses the close.
    if (!Q_Item_Pedido.active() || Q_Item_Pedido.isEmpty()) {
      Q_Item_Pedido.close();
      Q_Item_Pedido.paramByName("SEQUENCIAL_PEDIDO").setValue(chave);
      Q_Item_Pedido.open();
      if (Q_Item_Pedido.isEmpty()) {
        ui::prompts().warning(QString::fromUtf8(kMsgSemItens));
        throw ui::Abort();
      }
    }
    const bool mix = F_DigitacaoPedido && F_DigitacaoPedido->vExibirQtdeNegociadaMixProduto;
    const TotaisItens t = totaisItens(chave);
    // The quantity compared leaves out cancelled items, so cancelling an item can bring an order
    // back below its planned quantity.
    if (mix && QuantidadePrevistaNaoAtingida(val("QUANTIDADE_PREVISTA").asFloat(), t.quantidade)) {
      ui::prompts().error(QString::fromUtf8(kMsgQuantidadePrevista));
      throw ui::Abort();
    }
    // The server's verdict comes before the card link: a refused order gets no payment link.
    const db::Value recusa = db::scalar("SELECT VARNO_VEN.PKG_PEDIDO.VALIDAR_PEDIDO(:SEQUENCIAL_PEDIDO) FROM DUAL",
                                        {{"SEQUENCIAL_PEDIDO", chave}});
    if (!texto(recusa).isEmpty()) {
      ui::prompts().error(QString::fromStdString(recusa.asString()));
      throw ui::Abort();
    }
    // A close that fails once the card link exists leaves the order open with that one link,
    // which the next close uses: the user is told so (known before the link, since what fails
    // may be the session itself).
    const bool cartao = leEspecie(val("ID_ESPECIE_COBRANCA")).cartaoComApi();
    // If the link can't be made or updated, the exception leaves here while the order is still
    // open, since FECHADO is written only afterwards. For species without the card service this
    // only saves the order again.
    GeraSuperLinkCartao();
    try {
      comRespostaDoServidor([&] {
        // The validation is repeated inside the block because the order may have changed while the
        // card service was being called. Marking the order closed and generating the distribution
        // share one COMMIT, reached only when both succeed; a refusal raises -20001 with the
        // server's own text.
        db::exec(
            "DECLARE\n"
            "  V_ERRO VARCHAR2(250);\n"
            "BEGIN\n"
            "  V_ERRO ::= VARNO_VEN.PKG_PEDIDO.VALIDAR_PEDIDO(:SEQUENCIAL_PEDIDO);\n"
            "  IF V_ERRO IS NOT NULL THEN\n"
            "    RAISE_APPLICATION_ERROR(-20001, V_ERRO);\n"
            "  ELSE\n"
            "    UPDATE VARNO_VEN.PEDIDO SET FECHADO = 1, REVALIDAR_PEDIDO = 0\n"
            "     WHERE SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO;\n"
            "    VARNO_VEN.PKG_PEDIDO.GERA_PEDIDO_DISTRIBUICAO_REDE(:SEQUENCIAL_PEDIDO);\n"
            "    COMMIT;\n"
            "  END IF;\n"
            "END;",
            {{"SEQUENCIAL_PEDIDO", chave}});
      });
    } catch (const ui::Abort&) {
      throw;
    } catch (const std::exception& e) {
      // Without a card species there is no link to mention, so the original exception goes on
      // untouched.
      if (!cartao) throw;
      throw std::runtime_error(std::string(e.what()) + "\r" + kMsgLinkMantido);
    }
    if (mix) setVal("QUANTIDADE_PREVISTA", db::Value(QuantidadePrevistaAposFechamento(t.quantidade)));
    Grava();
    pedido().edit();
    // The server row is already closed by the block above. This brings the loaded row into line,
    // and B_FecharPedidoClick reads it to learn that the close went through.
    setVal("FECHADO", db::Value(1.0));
    btnCalcular->setEnabled(false);
    ui_.B_FecharPedido->setText(QStringLiteral("&Reabrir"));
  }
  opcional(Itens.atualizaPrecoMinimoItens);
  exibeMensagem = false;
}

// ------------------------------------------------------------------ reopening

void TF_DigitacaoPedidoDetalhe::reabrePedido() {
  if (editando() || inserindo()) {
    const db::Value chave = val("SEQUENCIAL_PEDIDO");
    // All facts are collected first and judged together by VerificaReabertura, so a refused
    // reopening has changed nothing.
    Reabertura r;
    r.permissao = direitoFuncionario("PERMITE_REABRIR_PEDIDO", usuarioSessao()) == 1;
    r.especieCartao = leEspecie(val("ID_ESPECIE_COBRANCA")).tipo == "CT";
    // The table is asked as well as the loaded row, because a card payment status may have been
    // written after the editor read the order. Either one being filled counts as sent.
    r.cartaoEnviado = !texto(db::scalar("SELECT CARTAO_SITUACAO FROM VARNO_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO = :P",
                                        {{"P", chave}}))
                           .isEmpty() ||
                      !texto(val("CARTAO_SITUACAO")).isEmpty();
    r.ordemTransferencia =
        db::scalar("SELECT COUNT(1) FROM VARNO_PCP.ORDEM_TRANSFERENCIA WHERE TRANSF_SEQUENCIAL_PEDIDO = :P",
                   {{"P", chave}})
            .asFloat() > 0;
    r.refaturamento = refaturamentoVisivel();
    // A manifest counts as sealed only with both a vehicle plate and a seal number; with just one
    // of them this fact does not hold.
    r.romaneioLacrado =
        db::scalar("SELECT COUNT(1) FROM VARNO_VEN.PEDIDO P, VARNO_VEN.ROMANEIO R\n"
                   " WHERE P.SEQUENCIAL_PEDIDO = :P AND R.SEQUENCIAL_ROMANEIO = P.SEQUENCIAL_ROMANEIO\n"
                   "   AND R.PLACA_VEICULO IS NOT NULL AND R.NUMERO_LACRE IS NOT NULL",
                   {{"P", chave}})
            .asFloat() > 0;
    r.numeroPedido = texto(val("NUMERO_PEDIDO"));
    if (auto recusa = VerificaReabertura(r)) {
      ui::prompts().message(recusa->tipo, recusa->mensagem);
      throw ui::Abort();
    }
    // An order that produced others may have been cancelled by the close, so reopening it also
    // restores SITUACAO to 'A', clears the cancellation and undoes the distribution, all under one
    // COMMIT.
    if (possuiPedidosDistribuidos()) {
      db::exec(
          "BEGIN\n"
          "  UPDATE VARNO_VEN.PEDIDO SET SITUACAO = 'A', DATA_CANCELAMENTO = NULL,\n"
          "         SEQUENCIAL_MOTIVO_CANCELAMENTO = NULL, FECHADO = 0\n"
          "   WHERE SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO;\n"
          "  VARNO_VEN.PKG_PEDIDO.DESFAZ_PEDIDO_DISTRIB_REDE(:SEQUENCIAL_PEDIDO);\n"
          "  COMMIT;\n"
          "END;",
          {{"SEQUENCIAL_PEDIDO", chave}});
      // The loaded row repeats what the server block wrote, so that the next save does not write
      // the old status and cancellation data back.
      setVal("FECHADO", db::Value(0.0));
      setVal("SITUACAO", db::Value("A"));
      setVal("DATA_CANCELAMENTO", db::Value());
      setVal("SEQUENCIAL_MOTIVO_CANCELAMENTO", db::Value());
    } else {
      db::exec(
          "BEGIN\n"
          "  UPDATE VARNO_VEN.PEDIDO SET FECHADO = 0 WHERE SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO;\n"
          "  COMMIT;\n"
          "END;",
          {{"SEQUENCIAL_PEDIDO", chave}});
      setVal("FECHADO", db::Value(0.0));
      // An ordinary order gets all its fields and the item grid back. A derived order gets only
      // its delivery date panel.
      if (!derivado()) {
        habilitaTudo(true);
        cxGridItens->setEnabled(true);
      } else {
        ui_.pnlDataEntrega->setEnabled(true);
      }
      // Marks the order for validation again after possible changes; a successful close in
      // validaFechamentoPedido sets it back to 0.
      db::exec("UPDATE VARNO_VEN.PEDIDO SET REVALIDAR_PEDIDO = 1 WHERE SEQUENCIAL_PEDIDO = :PEDIDO",
               {{"PEDIDO", chave}});
      setVal("REVALIDAR_PEDIDO", db::Value(1.0));
      if (!editando() && !inserindo()) pedido().edit();
    }
    btnCalcular->setEnabled(false);
  }
  ui_.B_FecharPedido->setText(QStringLiteral("&Fechar"));
  exibeMensagem = true;
}

// ------------------------------------------------------------------ card payment

bool TF_DigitacaoPedidoDetalhe::GeraSuperLinkCartao() {
  // True means the order has a link for its current amount, false that none is needed, and every
  // failure is an exception.
  if (origem() == "CO") return false;
  // The amounts are worked out on the server from the stored order, so pending changes are saved
  // first. Edit mode is then restored for the rest of the close.
  if (editando() || inserindo()) {
    Grava();
    pedido().edit();
  }
  const EspecieCobranca especie = leEspecie(val("ID_ESPECIE_COBRANCA"));
  if (!especie.cartaoComApi()) return false;
  // One link per order: a close that failed after its link was made keeps that link, and the
  // next close uses it (brought to the order's amount when that changed), never a second one.
  const LinkCartao link = leLinkCartao(val("SEQUENCIAL_PEDIDO"));
  // With 15000 cents sent and 15000 due, the link is reused without calling the service. If the
  // order has grown to 18000, the amounts differ and the existing link is updated below.
  if (link.existe && link.valorEnviado == link.valorAtual) return true;
  try {
    // Thrown inside the try on purpose, so it reaches the user with the same heading as an error
    // from the service.
    if (!CriaCheckout) throw std::runtime_error("Serviço de pagamento por cartão não disponível.");
    auto checkout = CriaCheckout();
    std::string json;
    const std::string id = chaveTexto(val("SEQUENCIAL_PEDIDO")).toStdString();
    const std::string r = link.existe ? checkout->AtualizarLinkPagamento(id, json) : checkout->CriarLinkPagamento(id, json);
    // The service reports failure through its return text: anything but "OK" is taken as the error
    // message itself.
    if (r != "OK") throw std::runtime_error(r);
  } catch (const ui::Abort&) {
    throw;
  } catch (const std::exception& e) {
    erroCartao(QString::fromStdString(e.what()));
  }
  return true;
}

// False means there was nothing to delete: the species is not a card, or is a card without the
// service. True means the service confirmed the deletion.
bool TF_DigitacaoPedidoDetalhe::ExcluiSuperLinkCartao() {
  const EspecieCobranca especie = leEspecie(val("ID_ESPECIE_COBRANCA"));
  if (especie.tipo != "CT") return false;
  const db::Value link =
      db::scalar("SELECT ORDER_NUMBER_LINK FROM VARNO_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO",
                 {{"SEQUENCIAL_PEDIDO", val("SEQUENCIAL_PEDIDO")}});
  // An order number on the link forbids the deletion. This is tested before the service is called,
  // and outside the try, so the message appears without the communication heading.
  if (!texto(link).isEmpty()) throw std::runtime_error(kMsgCartaoEnviado);
  if (especie.tipoIntegracao != 1) return false;
  try {
    if (!CriaCheckout) throw std::runtime_error("Serviço de pagamento por cartão não disponível.");
    auto checkout = CriaCheckout();
    std::string json;
    const std::string r = checkout->ExcluirLinkPagamento(chaveTexto(val("SEQUENCIAL_PEDIDO")).toStdString(), json);
    if (r != "OK") throw std::runtime_error(r);
  } catch (const std::exception& e) {
    erroCartao(QString::fromStdString(e.what()));
  }
  return true;
}

void TF_DigitacaoPedidoDetalhe::btnSituacaoPagamentoClick() { AbreHistoricoPagamento(*this); }

// ------------------------------------------------------------------ enabling without the registry

void TF_DigitacaoPedidoDetalhe::registraOcorrenciaCliente(const QString& historico, const db::Value& codigoCliente,
                                                          const QString& usuarioConfirmacao) {
  // Keeps both people on the record: the user of the session and the one who confirmed. The dates
  // are the database server's, so they don't depend on the clock of the workstation.
  db::exec(
      "INSERT INTO VARNO_FIN.OCORRENCIA_CLIENTE\n"
      "  (SEQUENCIAL_OCORRENCIA_CLIENTE, CODIGO_CLIENTE, DATA, TIPO_CONSULTA, TIPO_OCORRENCIA, HISTORICO,\n"
      "   DATA_CRIACAO, USUARIO, USUARIO_CONFIRMACAO)\n"
      "VALUES (VARNO_FIN.SQ_OCORRENCIA_CLIENTE.NEXTVAL, :CODIGO_CLIENTE, SYSDATE, 'O', 0, :HISTORICO,\n"
      "        SYSDATE, :USUARIO, :USUARIO_CONFIRMACAO)",
      {{"CODIGO_CLIENTE", codigoCliente},
       {"HISTORICO", db::Value(historico.toStdString())},
       {"USUARIO", db::Value(usuarioSessao().toStdString())},
       {"USUARIO_CONFIRMACAO", db::Value(usuarioConfirmacao.toStdString())}});
}

// The steps go from cheap to binding: the user's own right, the registry status, the login of a
// second person, that person's right, and the reason. Nothing is written until all of them are
// passed.
void TF_DigitacaoPedidoDetalhe::btnHabilitaPedidoClick() {
  if (direitoFuncionario("LIBERA_PEDIDO_SEM_SINTEGRA", usuarioSessao()) != 1) {
    ui::prompts().warning(QString::fromUtf8(kMsgSemPermissaoHabilitar));
    throw ui::Abort();
  }
  if (auto recusa = RecusaSituacaoHabilitacao(texto(val("SITUACAO_SINTEGRA")), ui_.txtSituacaoConsultaSefaz->text())) {
    ui::prompts().message(recusa->tipo, recusa->mensagem);
    throw ui::Abort();
  }
  const std::optional<QString> confirmador = ConfirmaSupervisor(*this);
  // Giving up the login is a normal way out, so there is no message and no save.
  if (!confirmador) return;
  // The second person must be someone else who holds the right.
  Habilitacao h;
  h.confirmado = true;
  h.usuarioSessao = usuarioSessao();
  // Normalised before both the lookup of the right and the comparison with the session user, so
  // "abc " and "ABC" are taken as the same person.
  h.usuarioConfirmacao = confirmador->trimmed().toUpper();
  h.permissaoConfirmacao = direitoFuncionario("LIBERA_PEDIDO_SEM_SINTEGRA", h.usuarioConfirmacao) == 1;
  if (auto recusa = VerificaConfirmacaoHabilitacao(h)) {
    ui::prompts().message(recusa->tipo, recusa->mensagem);
    throw ui::Abort();
  }
  std::optional<QString> motivo;
  try {
    motivo = PedeMotivoSintegra(*this);
    // Without a reason the registry status is not changed, though the order is still saved at the
    // end.
    if (motivo) {
      // The occurrence first: an order is never enabled without its recorded reason.
      registraOcorrenciaCliente(*motivo, val("CODIGO_CLIENTE"), h.usuarioConfirmacao);
      ui_.txtSituacaoConsultaSefaz->setText(QString::fromUtf8("HABILITADO PELO USUÁRIO"));
      if (!editando() && !inserindo()) pedido().edit();
      setVal("SITUACAO_SINTEGRA", db::Value("F"));
      ui_.btnHabilitaPedido->setEnabled(false);
    }
  } catch (...) {
    // The changes made so far are saved even after a failure, if that is possible. An error in
    // this second attempt is dropped so that the first one, which explains the problem, is the one
    // that goes on.
    try {
      Grava();
      pedido().edit();
    } catch (...) {
    }
    throw;
  }
  Grava();
  pedido().edit();
}

// ------------------------------------------------------------------ discounts

void TF_DigitacaoPedidoDetalhe::abreCondicaoDesconto() {
  // The text is set on the first call only; later calls just close the query, bind new values and
  // open it again.
  if (Q_CondicaoDesconto.sql().text().empty())
    Q_CondicaoDesconto.sql().setText(
        "SELECT X.* FROM (\n"
        "SELECT 0 REDE, CD.CODIGO_EMPRESA, CD.CODIGO_CLIENTE, CD.CODIGO_REPRESENTANTE, CD.SEQ_ESPECIE_COBRANCA,\n"
        "       CD.SEQ_CONDICAO_PAGAMENTO, CD.ID_SECAO_COMERCIAL,\n"
        "       CASE WHEN NVL(CD.DESCONTO_FINANCEIRO, 0) > 0 THEN CD.DESCONTO_FINANCEIRO ELSE CD.DESCONTO_INSTRUCAO END "
        "VALOR,\n"
        "       CASE WHEN NVL(CD.DESCONTO_FINANCEIRO, 0) > 0 THEN CD.DESCONTO_FINANCEIRO_ACRESCIDO\n"
        "            ELSE CD.DESCONTO_INSTRUCAO_ACRESCIDO END ACRESCIDO\n"
        "  FROM VARNO_VEN.CONDICAO_DESCONTO CD\n"
        " WHERE (CD.CODIGO_EMPRESA IS NULL OR CD.CODIGO_EMPRESA = :CODIGO_EMPRESA)\n"
        "   AND (CD.CODIGO_CLIENTE IS NULL OR CD.CODIGO_CLIENTE = :CODIGO_CLIENTE)\n"
        "   AND (CD.CODIGO_REPRESENTANTE IS NULL OR CD.CODIGO_REPRESENTANTE = :CODIGO_REPRESENTANTE)\n"
        "   AND (CD.SEQ_ESPECIE_COBRANCA IS NULL OR CD.SEQ_ESPECIE_COBRANCA = :ID_ESPECIE_COBRANCA)\n"
        "   AND (CD.SEQ_CONDICAO_PAGAMENTO IS NULL OR CD.SEQ_CONDICAO_PAGAMENTO = :SEQUENCIAL_CONDICAO_PAGAMENTO)\n"
        "   AND (NVL(:ID_SECAO_COMERCIAL, 0) = 0 OR NVL(CD.ID_SECAO_COMERCIAL, 0) IN (0, :ID_SECAO_COMERCIAL))\n"
        "UNION ALL\n"
        "SELECT 1 REDE, CD.CODIGO_EMPRESA, CD.CODIGO_CLIENTE, CD.CODIGO_REPRESENTANTE, CD.SEQ_ESPECIE_COBRANCA,\n"
        "       CD.SEQ_CONDICAO_PAGAMENTO, CD.ID_SECAO_COMERCIAL,\n"
        "       CASE WHEN NVL(CD.DESCONTO_FINANCEIRO, 0) > 0 THEN CD.DESCONTO_FINANCEIRO ELSE CD.DESCONTO_INSTRUCAO END "
        "VALOR,\n"
        "       CASE WHEN NVL(CD.DESCONTO_FINANCEIRO, 0) > 0 THEN CD.DESCONTO_FINANCEIRO_ACRESCIDO\n"
        "            ELSE CD.DESCONTO_INSTRUCAO_ACRESCIDO END ACRESCIDO\n"
        "  FROM VARNO_VEN.CONDICAO_DESCONTO CD, VARNO_FIN.CLIENTE C, VARNO_FIN.CLIENTE M\n"
        " WHERE C.CODIGO_CLIENTE = :CODIGO_CLIENTE\n"
        "   AND M.CGC = C.CGC_MATRIZ AND M.CODIGO_CLIENTE <> C.CODIGO_CLIENTE\n"
        "   AND CD.CODIGO_CLIENTE = M.CODIGO_CLIENTE AND NVL(CD.INCLUIR_REDE, 0) = 1) X\n"
        " ORDER BY X.REDE, X.CODIGO_EMPRESA DESC, X.CODIGO_CLIENTE DESC, X.CODIGO_REPRESENTANTE DESC,\n"
        "          X.SEQ_ESPECIE_COBRANCA DESC, X.SEQ_CONDICAO_PAGAMENTO DESC");
  Q_CondicaoDesconto.close();
  // The company chosen in the order list has priority; the order's own company is used when the
  // list or its parameters are not available.
  const db::Value empresa = F_DigitacaoPedido && F_DigitacaoPedido->Q_Parametros.active()
                                ? F_DigitacaoPedido->Q_Parametros.paramByName("CODIGO_EMPRESA").value()
                                : val("CODIGO_EMPRESA");
  Q_CondicaoDesconto.paramByName("CODIGO_EMPRESA").setValue(empresa);
  // These parameters bear the names of the order's columns, which is why one name serves for both.
  // A new entry must exist under the same name on both sides.
  for (const char* n : {"CODIGO_CLIENTE", "CODIGO_REPRESENTANTE", "ID_ESPECIE_COBRANCA", "SEQUENCIAL_CONDICAO_PAGAMENTO",
                        "ID_SECAO_COMERCIAL"})
    Q_CondicaoDesconto.paramByName(n).setValue(val(n));
  Q_CondicaoDesconto.open();
}

void TF_DigitacaoPedidoDetalhe::Visualiza_Descontos() {
  // The tab and its controls are built on the first call and reused afterwards; everything below
  // this block runs again on each call.
  if (!ui_.TabDescontos) {
    ui_.TabDescontos = new QWidget(PageControl1);
    ui_.TabDescontos->setObjectName(QStringLiteral("TabDescontos"));
    auto* g = new QGridLayout(ui_.TabDescontos);
    ui::DataSource* ds = F_DigitacaoPedido ? &F_DigitacaoPedido->DS_MainTable : nullptr;
    // The label and edit pointers are taken by reference, so each call fills the matching members
    // of ui_, which the aplica step below needs.
    auto linha = [&](int l, const char* nome, const QString& caption, const char* campo, QLabel*& lbl,
                     ui::DbEdit*& edt, QLabel*& perc) {
      lbl = new QLabel(caption, ui_.TabDescontos);
      edt = new ui::DbEdit(ds, QString::fromUtf8(campo), ui_.TabDescontos);
      edt->setObjectName(QString::fromUtf8(nome));
      perc = new QLabel(QStringLiteral("%"), ui_.TabDescontos);
      g->addWidget(lbl, l, 0);
      g->addWidget(edt, l, 1);
      g->addWidget(perc, l, 2);
    };
    linha(0, "edtDescontoPromocional", QStringLiteral("Desconto Promocional"), "DESCONTO_PROMOCIONAL",
          ui_.lblDescontoPromocional, ui_.edtDescontoPromocional, ui_.lblPercPromocional);
    linha(1, "edtDescontoFinanceiro", QStringLiteral("Desconto Financeiro"), "DESCONTO_DUPLICATA",
          ui_.lblDescontoFinanceiro, ui_.edtDescontoFinanceiro, ui_.lblPercFinanceiro);
    linha(2, "edtDescontoEspecial", QStringLiteral("Desconto Especial"), "DESCONTO_ESPECIAL", ui_.lblDescontoEspecial,
          ui_.edtDescontoEspecial, ui_.lblPercEspecial);
    ui_.lblNotaSuframa = new QLabel(QString::fromUtf8("* Desconto referênte ao Suframa"), ui_.TabDescontos);
    g->addWidget(ui_.lblNotaSuframa, 3, 0, 1, 3);
    DS_CondicaoDesconto.setDataset(&Q_CondicaoDesconto);
    ui_.cxGridCondicaoDesconto = new ui::DataGrid(ui_.TabDescontos);
    ui_.cxGridCondicaoDesconto->setObjectName(QStringLiteral("cxGridCondicaoDesconto"));
    ui_.cxGridCondicaoDesconto->setDataSource(&DS_CondicaoDesconto);
    g->addWidget(ui_.cxGridCondicaoDesconto, 4, 0, 1, 3);
    g->setRowStretch(4, 1);
    PageControl1->addTab(ui_.TabDescontos, QStringLiteral("&Descontos"));
  }
  abreCondicaoDesconto();
  const db::Value empresa = val("CODIGO_EMPRESA"), agente = val("CODIGO_REPRESENTANTE"),
                  cliente = val("CODIGO_CLIENTE"), especie = val("ID_ESPECIE_COBRANCA"),
                  condicao = val("SEQUENCIAL_CONDICAO_PAGAMENTO");
  db::Query q;
  // The outer join on UF keeps the row of a customer whose state is not registered; only the
  // Suframa rate is then missing. The representative and the customer have no such allowance, so
  // if either is not found the query is empty and the tab is hidden.
  q.sql().setText(
      "SELECT R.DESCONTO_PROMOCIONAL AGENTE_PROMOCIONAL, R.DESCONTO_CONCEDIDO AGENTE_CONCEDIDO,\n"
      "       R.DESCONTO_ESPECIAL AGENTE_ESPECIAL, C.PERMITIR_DESCONTO_ESPECIAL, C.SUFRAMA, C.DATA_VALIDADE_SUFRAMA,\n"
      "       (SELECT MAX(G.DESCONTO_SUFRAMA) FROM VARNO_VEN.ITEM_GRUPO_ICMS G\n"
      "         WHERE G.SEQUENCIAL_CATEGORIA_PEDIDO = :CATEGORIA AND G.CODIGO_REGIAO_UF = UF.CODIGO_REGIAO_UF) "
      "ALIQUOTA_SUFRAMA,\n"
      "       VARNO_VEN.PKG_CONDICAO_DESCONTO.DESCONTO_PROMOCIONAL(:EMPRESA, :AGENTE, :CLIENTE, :ESPECIE, :CONDICAO) "
      "PROMOCIONAL,\n"
      "       VARNO_VEN.PKG_CONDICAO_DESCONTO.DESCONTO_PROMOCIONAL_ATE(:EMPRESA, :AGENTE, :CLIENTE, :ESPECIE, "
      ":CONDICAO) PROMOCIONAL_ATE,\n"
      "       VARNO_VEN.PKG_CONDICAO_DESCONTO.DESCONTO_ESPECIAL(:EMPRESA, :AGENTE, :CLIENTE, :ESPECIE, :CONDICAO) "
      "ESPECIAL,\n"
      "       VARNO_VEN.PKG_CONDICAO_DESCONTO.DESCONTO_ESPECIAL_ATE(:EMPRESA, :AGENTE, :CLIENTE, :ESPECIE, :CONDICAO) "
      "ESPECIAL_ATE,\n"
      "       VARNO_VEN.PKG_CONDICAO_DESCONTO.DESCONTO_FINANCEIRO(:EMPRESA, :AGENTE, :CLIENTE, :ESPECIE, :CONDICAO) "
      "FINANCEIRO,\n"
      "       VARNO_VEN.PKG_CONDICAO_DESCONTO.DESCONTO_FINANCEIRO_ATE(:EMPRESA, :AGENTE, :CLIENTE, :ESPECIE, "
      ":CONDICAO) FINANCEIRO_ATE\n"
      "  FROM VARNO_FIN.REPRESENTANTE R, VARNO_FIN.CLIENTE C, VARNO_MAT.ESTADO UF\n"
      " WHERE R.CODIGO_REPRESENTANTE = :AGENTE\n"
      "   AND C.CODIGO_CLIENTE = :CLIENTE\n"
      "   AND UF.UF (+) = C.UF");
  q.paramByName("CATEGORIA").setValue(val("SEQUENCIAL_CATEGORIA_PEDIDO"));
  q.paramByName("EMPRESA").setValue(empresa);
  q.paramByName("AGENTE").setValue(agente);
  q.paramByName("CLIENTE").setValue(cliente);
  q.paramByName("ESPECIE").setValue(especie);
  q.paramByName("CONDICAO").setValue(condicao);
  q.open();
  const int aba = PageControl1->indexOf(ui_.TabDescontos);
  if (q.isEmpty()) {
    PageControl1->setTabVisible(aba, false);
    return;
  }
  auto f = [&](const char* n) { return q.fieldByName(n).asFloat(); };
  // The upper limits are kept in members of the editor, so they outlive this call, unlike the
  // values gathered in d.
  promocional_ate = f("PROMOCIONAL_ATE");
  especial_ate = f("ESPECIAL_ATE");
  financeiro_ate = f("FINANCEIRO_ATE");
  DadosDescontos d;
  d.agentePromocional = f("AGENTE_PROMOCIONAL");
  d.agenteConcedido = f("AGENTE_CONCEDIDO");
  d.agenteEspecial = f("AGENTE_ESPECIAL");
  d.clientePermiteEspecial = f("PERMITIR_DESCONTO_ESPECIAL");
  // The registration is judged against the order's issue date and not today's, so opening an old
  // order later gives the same answer.
  d.suframaValido =
      SuframaValido(q.fieldByName("SUFRAMA").value(), val("DATA_EMISSAO"), q.fieldByName("DATA_VALIDADE_SUFRAMA").value());
  d.aliquotaSuframa = f("ALIQUOTA_SUFRAMA");
  d.promocional = f("PROMOCIONAL");
  d.especial = f("ESPECIAL");
  d.financeiro = f("FINANCEIRO");
  d.faturado = texto(val("SITUACAO")) == "F";
  // The decision is made entirely by PlanejaDescontos from the facts in d; the code below only
  // carries it out on the controls and the order.
  const PlanoDescontos p = PlanejaDescontos(d);
  PageControl1->setTabVisible(aba, p.abaVisivel);
  // With the tab hidden no discount column is written, so the order's values stay as they are.
  if (!p.abaVisivel) return;
  auto aplica = [&](const CampoDesconto& c, QLabel* lbl, ui::DbEdit* edt, QLabel* perc, const char* coluna) {
    lbl->setVisible(c.visivel);
    edt->setVisible(c.visivel);
    perc->setVisible(c.visivel);
    edt->setEnabled(c.habilitado);
    // A field without a value in the plan keeps what the order holds. Edit mode is entered only
    // when there is something to write, so merely looking at the discounts doesn't alter the
    // order.
    if (c.valor) {
      if (!editando() && !inserindo()) pedido().edit();
      setVal(coluna, db::Value(*c.valor));
    }
  };
  aplica(p.promocional, ui_.lblDescontoPromocional, ui_.edtDescontoPromocional, ui_.lblPercPromocional,
         "DESCONTO_PROMOCIONAL");
  // The Suframa note belongs to the promotional discount, so its visibility comes from that
  // field's plan.
  ui_.lblNotaSuframa->setVisible(p.promocional.nota);
  aplica(p.financeiro, ui_.lblDescontoFinanceiro, ui_.edtDescontoFinanceiro, ui_.lblPercFinanceiro,
         "DESCONTO_DUPLICATA");
  aplica(p.especial, ui_.lblDescontoEspecial, ui_.edtDescontoEspecial, ui_.lblPercEspecial, "DESCONTO_ESPECIAL");
}

}  // namespace varno::orders
