// The item entry screen's field exits.
// The product and its price table, quantity, price, discount and commission, the measure, and the
// billing criterion's product, unit and figures.
#include "orderitems/U_DigitacaoPedidoDetalheProduto.h"

#include "orderitems/U_DigitacaoPedidoDetalheProduto_Partes.h"
#include "orderitems/U_DigitacaoPedidoDetalheProduto_Sql.h"

#include <QLabel>
#include <QTabWidget>
#include <QToolButton>

#include "common/RotinasBanco.h"
#include "platform/db/Format.h"
#include "platform/ui/Abort.h"
#include "platform/ui/DbControls.h"
#include "platform/ui/Prompts.h"

namespace varno::orderitems {

using db::Value;

namespace {
QString qs(const std::string& s) { return QString::fromStdString(s); }
std::string ss(const QString& s) { return s.toStdString(); }

// A field that shows its state: the window colour while it may be typed in, silver while not.
void corCampo(QWidget* w, bool habilitado) {
  w->setEnabled(habilitado);
  // The palette is copied, changed and set back because `palette()` gives a read-only reference;
  // changing the enabled state alone would leave the base colour as it was.
  QPalette p = w->palette();
  p.setColor(QPalette::Base, habilitado ? QColor(Qt::white) : QColor(0xC0, 0xC0, 0xC0));
  w->setPalette(p);
}
}  // namespace

// ---- product entry ----

void TF_DigitacaoPedidoDetalheProduto::Codigo_ProdutoEnter() {
  // Keeps the code held before typing starts. Codigo_ProdutoExit compares against it to tell a new
  // product from a mere pass through the field, so it has to be taken before the field changes.
  Old_produto = qs(item().fieldByName("CODIGO_PRODUTO").asString());
  ui_->DBEdit3->setEnabled(true);
}

// Validates the typed product and fills the item from it, in this order: price table, shipping and
// unit defaults, the agent's product line, blocked material, discount right, price. B_ProdutoClick
// and cmbTabelaPrecoCloseUp also call it directly after writing the field. With an empty code all
// those steps are skipped, but the commission, the campaign panel and the shipping mode are still
// brought up to date.
void TF_DigitacaoPedidoDetalheProduto::Codigo_ProdutoExit() {
  auto& q = item();
  auto& c = editor().campos();
  const QString codigo = textoProduto();
  const Value valorCodigo = Value(ss(codigo));
  // The sales quota is closed before any check, so a refused product leaves no figures of the
  // previous one on show. It is reopened further down, once the product has passed the checks.
  if (disponibilidade) disponibilidade(false);
  if (!codigo.isEmpty()) {
    New_produto = qs(q.fieldByName("CODIGO_PRODUTO").asString());
    // The product must be priced in the table (for the order's condition, of the return invoice).
    std::string sql = sql::kProdutoNaTabela;
    // The parameter list grows together with the SQL text: each fragment appended below brings its
    // own parameter, C for the payment condition and N for the return invoice. Adding one without
    // the other would break the query.
    db::ParamValues pv{{"CODIGO_PRODUTO", valorCodigo}, {"T", vSequencialTabelaPreco}};
    if (pedido().fieldByName("TIPO_PRECO").asString() == "CO") {
      sql += sql::kProdutoNaTabelaCondicao;
      pv.push_back({"C", pedido().fieldByName("SEQUENCIAL_CONDICAO_PAGAMENTO").value()});
    }
    const double nota = fp("NOTA_DEVOLUCAO");
    if (nota > 0) {
      sql += sql::kProdutoNaTabelaNota;
      pv.push_back({"N", nota});
    }
    // No row means the product has no price under these filters. The code and name are cleared
    // first, then the focus goes back, and `silentAbort` must leave the handler, since nothing
    // else stops the steps below from running.
    if (db::scalar(sql, pv).isNull()) {
      q.fieldByName("CODIGO_PRODUTO").setValue(Value());
      q.fieldByName("NOME").setValue(Value());
      ui_->Codigo_Produto->setFocus();
      ui::prompts().warning(QString::fromUtf8("Este produto não pertence à tabela de preço selecionada ! "));
      ui::silentAbort();
    }
    db::Query p;
    p.sql().setText(sql::kProduto);
    p.paramByName("CODIGO_PRODUTO").setValue(valorCodigo);
    p.open();
    const auto P = [&p](const char* n) { return p.fieldByName(n).value(); };
    // Defaults are proposed only for a new item whose code really changed, on an order without a
    // return invoice. Going from an empty code to 100 writes them; passing again through a field
    // that still holds 100 does not, so a shipping mode or measure chosen by the user survives.
    if (q.state() == db::DatasetState::Insert && New_produto != Old_produto && pedido().fieldByName("NOTA_DEVOLUCAO").isNull()) {
      // In this case the mode is fixed at B and the radio group is disabled; in the next one the
      // mode is also B, but this method leaves the radio group as it is.
      if (P("TIPO_MATERIAL").asString() == "S" || editor().ProcessoSimplificadoExpedicaoManual()) {
        ui_->OstrelDBRadioGroup2->setEnabled(false);
        q.fieldByName("MODO_EMBARQUE").setAsString("B");
      } else if (exportacaoComNotaVisivel && exportacaoComNotaVisivel()) {
        q.fieldByName("MODO_EMBARQUE").setAsString("B");
      } else {
        // Only L is taken over from the product; a blank or other default becomes B, so the item
        // gets one of the two values.
        q.fieldByName("MODO_EMBARQUE").setAsString(P("FORMA_EXPEDICAO_PADRAO").asString() == "L" ? "L" : "B");
      }
      q.fieldByName("DESC_UNIDADE_PRODUTO").setValue(P("DESCRICAO_UNIDADE"));
      q.fieldByName("TIPO_UNIDADE_MEDIDA").setValue(P("TIPO_UNIDADE_EXPEDICAO"));
      q.fieldByName("CODIGO_UNIDADE_MEDIDA").setValue(P("UNIDADE"));
    }
    // A null answer means the product's line is not released to the order's agent. Unlike the
    // price table refusal, this one returns instead of aborting, so a caller such as
    // cmbTabelaPrecoCloseUp carries on with its next step.
    if (db::scalar(sql::kLinhaDoAgente,
                   {{"L", P("SEQUENCIAL_LINHA")}, {"R", pedido().fieldByName("CODIGO_REPRESENTANTE").value()}})
            .isNull()) {
      ui::prompts().warning(QString::fromUtf8("Este produto pertence a uma linha que não está liberada para o agente.\r"
                                              "Verifique as preferências do cadastro do agente."));
      q.fieldByName("CODIGO_PRODUTO").setValue(Value());
      ui_->Codigo_Produto->setFocus();
      return;
    }
    // This test ignores the dataset state, so an existing item whose product is changed also takes
    // the new product's values here, while the shipping defaults above are for inserted items
    // only.
    if (qs(q.fieldByName("CODIGO_PRODUTO").asString()) != Old_produto) {
      q.fieldByName("PERMITE_CARREGAR_PRODUCAO_DIA").setValue(P("PERMITE_CARREGAR_PRODUCAO_DIA"));
      const bool cco = P("TIPO_CLASSIFICACAO").asString() == "CCO";
      for (QWidget* w : std::initializer_list<QWidget*>{ui_->Label28, ui_->dbedtDestinoAbate, ui_->btnDestinoAbate, ui_->DBText15})
        w->setVisible(cco);
      // The destination market is shown for CCO products only. For others its key and description
      // are emptied, otherwise a value chosen for the previous product would stay in the row
      // behind hidden controls.
      if (!cco) {
        q.fieldByName("ID_DESTINO_ABATE").setValue(Value());
        q.fieldByName("DESCRICAO_DESTINO_ABATE").setValue(Value());
      }
    }
    q.fieldByName("NOME").setValue(P("DESCRICAO"));
    const Value bloqueio = db::scalar(
        sql::kBloqueioMaterial,
        {{"codigo_material", P("CODIGO_MATERIAL")}});
    // Status B stops the entry by an abort, before the discount, product key and price are
    // touched.
    if (bloqueio.asString() == "B") {
      ui::prompts().message(ui::MsgKind::Warning,
                            QString::fromUtf8("Não é possível realizar esta operação com um material bloqueado"),
                            ui::MsgButtons::Ok, QStringLiteral("Material bloqueado"));
      ui_->Codigo_Produto->setFocus();
      ui::silentAbort();
    }
    const double desconto =
        db::scalar(sql::kDescontoDaLinha,
                   {{"L", P("SEQUENCIAL_LINHA")}, {"R", pedido().fieldByName("CODIGO_REPRESENTANTE").value()}})
            .asFloat();
    // The discount field can be typed in only when the product's line has a nonzero discount for
    // this agent.
    corCampo(ui_->DBEdit5, desconto != 0);
    if (!p.isEmpty()) c.sequencial_linha = static_cast<int>(P("SEQUENCIAL_LINHA").asFloat());
    // The key must be set before the quota is reopened below, because that hook works from the
    // item's product. It is 0 when the product query found no row, and the quota then stays
    // closed.
    sequencial_produto = p.isEmpty() ? 0 : P("SEQUENCIAL_PRODUTO").asFloat();
    if (!p.isEmpty()) {
      q.fieldByName("SEQUENCIAL_PRODUTO").setValue(P("SEQUENCIAL_PRODUTO"));
      if (disponibilidade) disponibilidade(true);
    }

    // False only when the table lets the user change the price and the order's
    // CONDICAO_DESCONTO_ACRESCER is not 1. With AlteraPreco true and a value of 0, the price is
    // left to the user; with AlteraPreco false, or a value of 1, the screen may compute it.
    const bool livre = !(AlteraPreco && fp("CONDICAO_DESCONTO_ACRESCER") != 1);
    // Items with a negotiated quantity are repriced on every exit. Otherwise a new item is priced
    // when `livre` allows it, and an existing one by the stricter test below.
    if (editor().vQtdeNegociadaPorItem()) {
      q.fieldByName("VALOR_UNITARIO").setAsFloat(calculaPrecoItem());
    } else if (q.state() == db::DatasetState::Insert) {
      if (c.vExigeInfQtdeAuxiliar == 1) q.fieldByName("CODIGO_UNIDADE_MEDIDA").setValue(P("UNIDADE"));
      if (livre) q.fieldByName("VALOR_UNITARIO").setAsFloat(calculaPrecoItem());
    } else if ((q.fieldByName("VALOR_UNITARIO").isNull() && livre) ||
               !(q.fieldByName("CODIGO_PRODUTO").value() == q.fieldByName("CODIGO_PRODUTO").oldValue())) {
      q.fieldByName("VALOR_UNITARIO").setAsFloat(calculaPrecoItem());
    }
  }
  propoeComissao();
  if (!codigo.isEmpty() && Estoque_Vendas) Estoque_Vendas(codigo.toDouble());
  // The client's own code for the product is proposed from an earlier record only while the field
  // is null, so a code already entered is never replaced.
  if (c.vExigeInfPedidoCompraXML == 1 && !codigo.isEmpty() && q.fieldByName("CODIGO_PRODUTO_CLIENTE").isNull()) {
    const Value anterior = db::scalar(
        sql::kCodigoProdutoClienteAnterior,
        {{"CODIGO_PRODUTO", valorCodigo},
         {"CODIGO_CLIENTE", pedido().fieldByName("CODIGO_CLIENTE").value()},
         {"CODIGO_EMPRESA", pedido().fieldByName("CODIGO_EMPRESA").value()},
         {"SEQUENCIAL_PEDIDO", pedido().fieldByName("SEQUENCIAL_PEDIDO").value()}});
    if (!anterior.isNull()) q.fieldByName("CODIGO_PRODUTO_CLIENTE").setValue(anterior);
  }
  // The campaign panel is left to the hook only when the item has a product; with no product, or
  // with no hook installed, it is hidden.
  if (q.fieldByName("CODIGO_PRODUTO").isNull()) {
    ui_->PnlItemPedidoCampanhaFIFO->hide();
  } else if (ofertaCampanha) {
    ofertaCampanha();
  } else {
    ui_->PnlItemPedidoCampanhaFIFO->hide();
  }
  // Runs last because the steps above may have changed the shipping mode and disabled its radio
  // group.
  HabilitaFormaExpedicao();
}

// The commission the agent's type proposes for the product, where the company lets items carry
// their own and the user may see it.
void TF_DigitacaoPedidoDetalheProduto::propoeComissao() {
  auto& q = item();
  db::Query com;
  com.sql().setText(sql::kComissaoPedido);
  com.paramByName("sequencial_pedido").setValue(pedido().fieldByName("SEQUENCIAL_PEDIDO").value());
  com.open();
  // All three must hold: the order's commission settings exist, they let items carry their own
  // commission, and the user may see it. Otherwise neither the commission nor its controls are
  // touched.
  if (!com.isEmpty() && com.fieldByName("ALTERA_COMISSAO_ITEM_PEDIDO").asFloat() == 1 && permiteVisualizarComissao == 1) {
    const Value comissao = db::scalar(
        sql::kComissaoProduto,
        {{"sequencial_pedido", pedido().fieldByName("SEQUENCIAL_PEDIDO").value()},
         {"codigo_produto", Value(q.fieldByName("CODIGO_PRODUTO").asString())},
         {"sequencial_tabela_preco", q.fieldByName("SEQUENCIAL_TABELA_PRECO").value()}});
    // A missing commission is refused only when the order's own commission is not used, a
    // commission type is set and its composition is not R. In the remaining cases a null
    // commission is accepted and may be written to the item.
    if (com.fieldByName("UTILIZA_COMISSAO_PEDIDO").asFloat() == 0 && !com.fieldByName("ID_TIPO_COMISSAO").isNull() &&
        com.fieldByName("COMPOSICAO").asString() != "R" && comissao.isNull()) {
      ui::prompts().warning(QString::fromUtf8("Verifique a configuração do Tipo de Comissão do Agente: !"));
      ui::silentAbort();
    }
    if (!q.isEditing()) q.edit();
    // A new item takes the proposal, as does one without a commission. An existing commission is
    // kept, but OldComissao still moves to the proposal, as ValidaPermissaoUsuario compares
    // against it: with 3 stored and 5 proposed, the item keeps 3 and the reference becomes 5.
    if (q.state() == db::DatasetState::Insert || q.fieldByName("COMISSAO").isNull()) {
      q.fieldByName("COMISSAO").setValue(comissao);
      OldComissao = comissao.asFloat();
    } else {
      OldComissao = comissao.asFloat();
    }
    // Showing this field also changes the flow of the screen: DBEdit3Exit and DBEdit5Exit move on
    // to the next item only while it is hidden.
    ui_->DBEdit1->show();
    ui_->Label9->show();
    ui_->Label12->show();
  }
}

void TF_DigitacaoPedidoDetalheProduto::B_ProdutoClick() {
  // The button's state is tested here because a direct call to this handler is not stopped by a
  // disabled button.
  if (!ui_->B_Produto->isEnabled()) return;
  ui_->Codigo_Produto->setFocus();
  // Numbers are written into the text from numbers, never from typed text.
  const std::string sql = sql::pesquisaProdutos(
      fp("CODIGO_REPRESENTANTE"), vSequencialTabelaPreco,
      pedido().fieldByName("TIPO_PRECO").asString() == "CO" ? std::optional(fp("SEQUENCIAL_CONDICAO_PAGAMENTO"))
                                                            : std::nullopt,
      fp("NOTA_DEVOLUCAO") > 0 ? std::optional(fp("NOTA_DEVOLUCAO")) : std::nullopt);
  // A null answer means the search was cancelled, and the item is left untouched.
  const Value v = pesquisa(QStringLiteral("Produtos"), qs(sql), 2, 1, 3);
  if (v.isNull()) return;
  auto& q = item();
  if (!q.isEditing()) q.edit();
  q.fieldByName("CODIGO_PRODUTO").setValue(Value(v.asString()));
  // Run by hand so that a product picked from the search passes the same checks and pricing as a
  // typed one.
  Codigo_ProdutoExit();
}

// Takes the chosen price table into force. The item's product is dropped, since it was checked and
// priced against the former table, and the product exit then runs with no code to close the quota
// and hide the campaign panel.
void TF_DigitacaoPedidoDetalheProduto::cmbTabelaPrecoCloseUp() {
  if (!vMultiTabelaAppPedido || Q_TabelaPreco.isEmpty()) return;
  const double t = Q_TabelaPreco.fieldByName("SEQUENCIAL_TABELA_PRECO").asFloat();
  const Value escolhida = item().fieldByName("SEQUENCIAL_TABELA_PRECO").value();
  if (!escolhida.isNull()) Q_TabelaPreco.locate("SEQUENCIAL_TABELA_PRECO", escolhida);
  // An item without a table of its own falls back to the row the list stood on.
  const double atual = escolhida.isNull() ? t : escolhida.asFloat();
  if (atual == vSequencialTabelaPreco) return;
  // Must be set before the calls below: validaTabelaPrecoItem checks the table held in this field,
  // not the one in the item row.
  vSequencialTabelaPreco = atual;
  item().fieldByName("CODIGO_PRODUTO").setValue(Value());
  item().fieldByName("NOME").setValue(Value());
  Codigo_ProdutoExit();
  validaTabelaPrecoItem();
}

void TF_DigitacaoPedidoDetalheProduto::cmbTabelaPrecoExit() {
  if (!vMultiTabelaAppPedido || Q_TabelaPreco.isEmpty()) return;
  const Value escolhida = item().fieldByName("SEQUENCIAL_TABELA_PRECO").value();
  // Catches a choice that the close-up handler did not process. After a close-up the two values
  // are already equal and nothing is done twice; otherwise the product would be cleared again
  // after being typed.
  if (escolhida.isNull() || escolhida.asFloat() == vSequencialTabelaPreco) return;
  Q_TabelaPreco.locate("SEQUENCIAL_TABELA_PRECO", escolhida);
  vSequencialTabelaPreco = escolhida.asFloat();
  item().fieldByName("CODIGO_PRODUTO").setValue(Value());
  item().fieldByName("NOME").setValue(Value());
  validaTabelaPrecoItem();
}

// The table chosen for the item must take the order's condition, be unblocked and belong to
// the client (or, for a client without tables of its own, to the agent).
void TF_DigitacaoPedidoDetalheProduto::validaTabelaPrecoItem() {
  // The table in force for the item: the combo's row when it shows that one.
  const bool daLista = Q_TabelaPreco.active() && !Q_TabelaPreco.isEmpty() &&
                       Q_TabelaPreco.fieldByName("SEQUENCIAL_TABELA_PRECO").asFloat() == vSequencialTabelaPreco;
  // The number is taken from the list when its current row is the table in force, which saves a
  // query; otherwise it is read from the database.
  const Value numero = daLista
                           ? Q_TabelaPreco.fieldByName("NUMERO_TABELA").value()
                           : db::scalar("SELECT NUMERO_TABELA FROM VARNO_VEN.TABELA_PRECO WHERE SEQUENCIAL_TABELA_PRECO = :T",
                                        {{"T", vSequencialTabelaPreco}});
  // Each refusal warns and aborts, so the checks below run in order and the user sees only the
  // first that fails.
  const auto recusa = [](const char* texto) {
    ui::prompts().warning(QString::fromUtf8(texto));
    ui::silentAbort();
  };
  const Value condicao = pedido().fieldByName("SEQUENCIAL_CONDICAO_PAGAMENTO").value();
  if (db::scalar(sql::kCondicaoDaTabela,
                 {{"N", numero}, {"C", condicao}})
          .isNull())
    recusa("Esta Condição de Pagamento informada no Pedido não está cadastrada para a tabela de preço informada neste Item !");
  if (db::scalar(sql::kSituacaoTabela,
                 {{"N", numero}})
          .asString() == "B")
    recusa("Não é possível realizar esta operação com uma Tabela Bloqueada!");
  const bool descentralizada = editor().parametros().tabelaPrecoDescentralizada == 1;
  const Value cliente = pedido().fieldByName("CODIGO_CLIENTE").value();
  // One row is enough to count as having tables of its own; such a client is then checked against
  // those alone, and the agent's tables are not consulted.
  const bool temPropria = !db::scalar("SELECT 1 FROM VARNO_FIN.CLIENTE_TABELA_PRECO WHERE CODIGO_CLIENTE = :CL",
                                      {{"CL", cliente}})
                               .isNull();
  std::string sql = temPropria
                        ? std::string(sql::kTabelaDoCliente)
                        : sql::kTabelaDoAgente;
  // Both queries name their owner parameter D, so the same list serves the client or the agent.
  db::ParamValues pv{{"D", temPropria ? cliente : pedido().fieldByName("CODIGO_REPRESENTANTE").value()}, {"N", numero}};
  if (descentralizada) {
    sql += " AND T.CODIGO_EMPRESA = :E";
    pv.push_back({"E", pedido().fieldByName("CODIGO_EMPRESA").value()});
  }
  if (db::scalar(sql, pv).isNull()) recusa("Essa Tabela de Preço não pertence ao Cliente ou ao Representante!");
}

bool TF_DigitacaoPedidoDetalheProduto::ValidaPermissaoUsuario(double comissao) {
  // A value returned here is the refusal to show; an empty result means the commission is allowed.
  // The judgement rests on the user's rights and on OldComissao, so propoeComissao has to have run
  // for the current product.
  if (const auto r = PermissaoComissao(permiteVisualizarComissao, modoAlteracaoComissao, comissao, OldComissao)) {
    ui::mostraRecusa(*r);
    return false;
  }
  return true;
}

// ---- quantity, price, discount, commission and measure ----

void TF_DigitacaoPedidoDetalheProduto::DBEdit2Enter() {
  auto& q = item();
  // Any measure other than U, including a blank one, counts as kilograms.
  vUnidadeMedida_ = q.fieldByName("TIPO_UNIDADE_MEDIDA").asString() == "U" ? QStringLiteral("UN") : QStringLiteral("KG");
  if (textoProduto().isEmpty() && podeFocar(ui_->Codigo_Produto)) ui_->Codigo_Produto->setFocus();
  // The reference for DBEdit2Exit, which recomputes only when the quantity differs from it.
  Old_quantidade = q.fieldByName("QUANTIDADE").asFloat();
}

void TF_DigitacaoPedidoDetalheProduto::DBEdit2Exit() {
  auto& q = item();
  // Leaving the field within the screen checks the shipped quantity (the save checks it anyway).
  if (focusWidget()) VerificaExpedicao();
  New_quantidade = q.fieldByName("QUANTIDADE").asFloat();
  // An unchanged quantity ends here, so passing through the field does not replace a price typed
  // by hand.
  if (!q.isEditing() || New_quantidade == Old_quantidade) return;
  const bool livre = !(AlteraPreco && fp("CONDICAO_DESCONTO_ACRESCER") != 1);
  auto& valor = q.fieldByName("VALOR_UNITARIO");
  // A negotiated quantity always reprices. A new item reprices only when vExigeInfQtdeAuxiliar is
  // 1 and `livre` holds, and an existing one only when it has no price yet. So a new item with
  // that setting at 0 going from 10 to 20 keeps its price, and just the total changes.
  if (editor().vQtdeNegociadaPorItem())
    valor.setAsFloat(calculaPrecoItem());
  else if (q.state() == db::DatasetState::Insert) {
    if (editor().campos().vExigeInfQtdeAuxiliar == 1 && livre) valor.setAsFloat(calculaPrecoItem());
  } else if (livre && valor.isNull()) {
    valor.setAsFloat(calculaPrecoItem());
  }
  // An item in a FIFO campaign is repriced whatever the branches above decided, and this must come
  // before the total, which depends on the price.
  if (q.fieldByName("ID_CAMPANHA_FIFO").asFloat() != 0) valor.setAsFloat(calculaPrecoItem());
  Valor_Total();
}

void TF_DigitacaoPedidoDetalheProduto::DBEdit3Exit() {
  Valor_Total();
  auto& q = item();
  // The price counts as the last field only when the discount, the commission and the export tab
  // are all hidden, the order's origin is not BO, and both price and quantity are above zero.
  // Otherwise the user simply goes on to the next field.
  if (editor().origem() != QLatin1String("BO") && !ui_->DBEdit5->isVisible() && !ui_->DBEdit1->isVisible() &&
      q.fieldByName("VALOR_UNITARIO").asFloat() > 0 && q.fieldByName("QUANTIDADE").asFloat() > 0 &&
      !ui_->PageControl1->isTabVisible(ui_->PageControl1->indexOf(ui_->TabSheetExport))) {
    if (!ui_->Codigo_Produto->isEnabled()) ui_->Codigo_Produto->setEnabled(ui_->B_Produto->isEnabled());
    // An existing item is saved directly, while any other state goes through AvancaProximoItem.
    if (q.state() == db::DatasetState::Edit)
      B_GravaClick();
    else
      AvancaProximoItem(true);
  }
}

void TF_DigitacaoPedidoDetalheProduto::DBEdit5Exit() {
  Valor_Total();
  // With the commission visible there is still a field to fill, so the discount's exit does not
  // advance.
  if (!ui_->DBEdit1->isVisible() && item().fieldByName("VALOR_UNITARIO").asFloat() > 0) {
    if (!ui_->Codigo_Produto->isEnabled()) ui_->Codigo_Produto->setEnabled(true);
    AvancaProximoItem(true);
  }
}

// The commission closes the entry, so its exit advances without testing visibility or price.
void TF_DigitacaoPedidoDetalheProduto::DBEdit1Exit() {
  Valor_Total();
  if (!ui_->Codigo_Produto->isEnabled()) ui_->Codigo_Produto->setEnabled(true);
  AvancaProximoItem(true);
}

// A figure typed in one measure means nothing in the other, so changing the measure empties the
// quantity.
void TF_DigitacaoPedidoDetalheProduto::dbRgTipoUnidadeMedidaClick() { item().fieldByName("QUANTIDADE").setValue(Value()); }

void TF_DigitacaoPedidoDetalheProduto::dbRgTipoUnidadeMedidaExit() {
  auto& q = item();
  if (q.isEditing()) {
    q.fieldByName("QUANTIDADE").setDisplayFormat("###,###,##0.000");
    q.fieldByName("DESC_UNIDADE").setAsString(q.fieldByName("TIPO_UNIDADE_MEDIDA").asString() == "U" ? "UNIDADE" : "QUILOS");
    // Called after the quantity's format and the unit's description have been set for the chosen
    // measure.
    CalculaMedia();
  }
  q.fieldByName("NOME").setValue(db::scalar("SELECT DESCRICAO FROM VARNO_VEN.PRODUTO WHERE CODIGO_PRODUTO = :C",
                                            {{"C", Value(ss(textoProduto()))}}));
}

// Shared by the exits of both factors, so either change refreshes the total: 2.5 times 4 gives 10.
// No rounding is applied here.
void TF_DigitacaoPedidoDetalheProduto::CalculaValorFaturamento() {
  auto& q = item();
  q.fieldByName("VALOR_TOTAL_FATURAMENTO")
      .setAsFloat(q.fieldByName("VALOR_UNITARIO_FATURAMENTO").asFloat() * q.fieldByName("QUANTIDADE_FATURAMENTO").asFloat());
}

void TF_DigitacaoPedidoDetalheProduto::b_DescFaturamentoClick() {
  const Value v = pesquisa(QStringLiteral("Produtos"), QString::fromUtf8(sql::kPesquisaProdutosFaturamento), 2, 2, 3);
  if (v.isNull()) return;
  auto& q = item();
  if (!q.isEditing()) q.edit();
  q.fieldByName("CODIGO_PRODUTO_FATURAMENTO").setValue(Value(v.asString()));
  // Fills in the billing product's name, as leaving the field would.
  DBEdit4Exit();
}

void TF_DigitacaoPedidoDetalheProduto::DBEdit4Exit() {
  auto& q = item();
  q.fieldByName("NOME_PRODUTO_FATURAMENTO")
      .setValue(common::RetornaValorCampo("varno_ven.produto", "descricao", "codigo_produto", "",
                                          Value(q.fieldByName("CODIGO_PRODUTO_FATURAMENTO").asString())));
}


void TF_DigitacaoPedidoDetalheProduto::btnUnidadeClick() {
  auto& q = item();
  const auto fat = q.fieldByName("CODIGO_PRODUTO_FATURAMENTO").asString();
  // Without a billing product the item's own product decides which units are offered; DBEdit6Exit
  // applies the same fallback, so the list and the check agree.
  const std::string produto = fat.empty() ? q.fieldByName("CODIGO_PRODUTO").asString() : fat;
  // The search dialog takes a plain text: the product goes in as its key, a number written from a number.
  const double chave = db::scalar(sql::kSequencialDoProduto, {{"C", Value(produto)}}).asFloat();
  QString sql = QString::fromUtf8(sql::kUnidadesConversao);
  // The replacement works only while the SQL constant contains exactly this text; if its spelling
  // or spacing changes, the parameter stays in the query. The cast to an integer matters too:
  // `QString::number` on the double 1234567 would give 1.23457e+06.
  sql.replace(QStringLiteral("P.CODIGO_PRODUTO = :CODIGO_PRODUTO"),
              QStringLiteral("P.SEQUENCIAL_PRODUTO = ") + QString::number(static_cast<long long>(chave)));
  const Value v = pesquisa(QStringLiteral("Unidades"), sql, 2, 1, 3);
  if (v.isNull()) return;
  if (!q.isEditing()) q.edit();
  q.fieldByName("UNIDADE_MEDIDA_FATURAMENTO").setValue(Value(v.asString()));
  DBEdit6Exit();
}

void TF_DigitacaoPedidoDetalheProduto::DBEdit6Exit() {
  auto& q = item();
  // Trimmed and upper-cased for the lookup only, so " kg " is searched as KG while the field keeps
  // what was typed.
  const auto unidade = qs(q.fieldByName("UNIDADE_MEDIDA_FATURAMENTO").asString()).trimmed().toUpper();
  // An empty unit is accepted; only its description is cleared.
  if (unidade.isEmpty()) {
    q.fieldByName("DESC_UNIDADE_MEDIDA_FAT").setValue(Value());
    return;
  }
  const auto fat = q.fieldByName("CODIGO_PRODUTO_FATURAMENTO").asString();
  const std::string produto = fat.empty() ? q.fieldByName("CODIGO_PRODUTO").asString() : fat;
  const Value descricao =
      db::scalar(sql::descricaoUnidadeConversao(), {{"CODIGO_PRODUTO", Value(produto)}, {"U", Value(ss(unidade))}});
  // The unit must be among the product's conversions. The description is cleared before the abort,
  // so the previous unit's text does not remain beside the refused one.
  if (descricao.isNull()) {
    ui::prompts().warning(QString::fromUtf8("Unidade de Medida não permitida! É preciso cadastrar esta unidade de medida "
                                            "nas conversões de unidade do cadastro de produto."));
    q.fieldByName("DESC_UNIDADE_MEDIDA_FAT").setValue(Value());
    ui::silentAbort();
  }
  q.fieldByName("DESC_UNIDADE_MEDIDA_FAT").setValue(descricao);
}

void TF_DigitacaoPedidoDetalheProduto::DBEdit7Exit() { CalculaValorFaturamento(); }
void TF_DigitacaoPedidoDetalheProduto::DBEdit8Exit() { CalculaValorFaturamento(); }
}  // namespace varno::orderitems
