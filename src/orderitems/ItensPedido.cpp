// The order editor's item dataset: statements, events and the checks of an item.
#include "orderitems/ItensPedido.h"

#include <stdexcept>

#include "common/RotinasBanco.h"
#include "orderitems/ItensPedido_Sql.h"
#include "orderitems/RegrasItemGravacao.h"
#include "platform/db/Format.h"
#include "platform/db/Transacao.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Prompts.h"

namespace varno::orderitems {

using db::Value;

namespace {
// Drives the order editor's item dataset: it attaches the SQL and the events, prices the rows and
// keeps the order total in step with the database. On a save, the checks run before the post,
// travaGravacao opens the transaction and locks the order, and the after-post step writes the
// cached row and commits. A delete follows the same pattern with its own transaction, opened
// before and committed after. When a step fails, the open transaction is dropped without a commit.
// After either one, the header total, the payment-condition state and the client's credit are
// refreshed.
QString qs(const std::string& s) { return QString::fromStdString(s); }
QString configuracao(const char* coluna) { return qs(common::RetornaConfiguracao(coluna).asString()); }
double configuracaoNum(const char* coluna) { return common::RetornaConfiguracao(coluna).asFloat(); }
}  // namespace

ItensPedido::ItensPedido(EditorItens& editor) : editor_(editor) {
  auto& q = editor_.Q_Item_Pedido();
  q.setName("Q_Item_Pedido");
  q.sql().setText(sql::ItemPedido);
  // With cached updates a post or delete changes only memory; the database is written by
  // applyUpdates in the after-post and after-delete handlers.
  q.setCachedUpdates(true);
  UpdQ_Item_Pedido.insertSql().setText(sql::ItemPedidoInsert);
  UpdQ_Item_Pedido.modifySql().setText(sql::ItemPedidoModify);
  UpdQ_Item_Pedido.deleteSql().setText(sql::ItemPedidoDelete);
  q.setUpdateObject(&UpdQ_Item_Pedido);
  q.setKeyFields("SEQUENCIAL_ITEM_PEDIDO");
  q.beforeOpen = [this](db::Dataset&) { Q_Item_PedidoBeforeOpen(); };
  q.afterOpen = [this](db::Dataset&) { Q_Item_PedidoAfterOpen(); };
  q.beforeInsert = [this](db::Dataset&) { Q_Item_PedidoBeforeInsert(); };
  q.afterInsert = [this](db::Dataset&) { Q_Item_PedidoAfterInsert(); };
  q.beforeDelete = [this](db::Dataset&) { Q_Item_PedidoBeforeDelete(); };
  q.afterDelete = [this](db::Dataset&) { Q_Item_PedidoAfterDelete(); };
  q.afterScroll = [this](db::Dataset&) { Q_Item_PedidoAfterScroll(); };
  // A save runs in one transaction from the order's lock in the checks to the item's write.
  q.beforePost = [this](db::Dataset&) {
    // Drops a transaction left by an earlier post that passed the checks but never reached its
    // end, before new checks start.
    gravacao_.reset();
    try {
      Q_Item_PedidoBeforePost();
    } catch (...) {
      // A refusal or error in the checks releases the order's lock at once, so other sessions do
      // not wait while the user corrects the item.
      gravacao_.reset();
      throw;
    }
  };
  q.afterPost = [this](db::Dataset&) { Q_Item_PedidoAfterPost(); };
  auto& peso = editor_.Q_Peso();
  peso.setName("Q_Peso");
  peso.sql().setText(sql::Peso);
  peso.afterOpen = [this](db::Dataset&) { Q_PesoAfterOpen(); };
  Q_PPL_TABELA_PRECO.setName("Q_PPL_TABELA_PRECO");
  Q_PPL_TABELA_PRECO.sql().setText(sql::PplTabelaPreco);
}

ItensPedido::~ItensPedido() {
  // The editor's queries outlive this object: detach what points here.
  auto& q = editor_.Q_Item_Pedido();
  q.beforeOpen = q.afterOpen = q.beforeInsert = q.afterInsert = nullptr;
  q.beforeDelete = q.afterDelete = q.afterScroll = q.beforePost = q.afterPost = nullptr;
  // The statements are detached only if they are still this object's, so another update object set
  // meanwhile is kept.
  if (q.updateObject() == &UpdQ_Item_Pedido) q.setUpdateObject(nullptr);
  editor_.Q_Peso().afterOpen = nullptr;
}

db::Dataset& ItensPedido::item() { return editor_.Q_Item_Pedido(); }

// Swaps the statement used for changed items. The choice stays until the next call, so it has to
// be made before the row is applied.
void ItensPedido::escolheAtualizacao(bool alteraComissao) {
  UpdQ_Item_Pedido.modifySql().setText(alteraComissao ? sql::ItemPedidoModifyComissao : sql::ItemPedidoModify);
}
double ItensPedido::fp(const char* campo) { return pedido().fieldByName(campo).asFloat(); }
QString ItensPedido::sp(const char* campo) { return qs(pedido().fieldByName(campo).asString()); }

// The open screen puts the focus where the user corrects.
void ItensPedido::foca(CampoItem campo) {
  // There may be no screen, or a hidden one, while items are being posted; the focus is then left
  // alone.
  if (tela && tela->visivel()) tela->foca(campo);
}

// The message comes first, then the focus, then the abort, which ends the caller's post.
void ItensPedido::recusa(const RecusaItem& r) {
  ui::mostraRecusa(r);
  foca(r.foco);
  ui::silentAbort();
}

// Both settings must match. Q_Item_PedidoBeforeOpen sets the dollar index to 0 when the country
// differs, so it has to run before this test is used for the formats.
bool ItensPedido::moedaEstrangeira() {
  return configuracaoNum("CODIGO_PAIS_EMPRESA") == 5860 &&
         configuracaoNum("MOEDA_ESTRANGEIRA1") == editor_.indiceDolar();
}

// ---- open, insert, delete, scroll ----

void ItensPedido::Q_Item_PedidoBeforeOpen() {
  // The parameter is settled before the statement runs. In the other branch it is sent as null and
  // the editor's own index is set to 0, because indiceDolar gives write access to it.
  auto& p = editor_.Q_Item_Pedido().paramByName("V_INDICE_DOLAR");
  if (configuracaoNum("CODIGO_PAIS_EMPRESA") == 5860) {
    p.setAsFloat(editor_.indiceDolar());
  } else {
    editor_.indiceDolar() = 0;
    p.clear();
  }
}

void ItensPedido::Q_Item_PedidoAfterOpen() {
  auto& q = item();
  q.fieldByName("DESCONTO").setDisplayFormat("#,###,###,##0.00");
  for (const char* f : {"VALOR_UNITARIO", "VALOR_UNITARIO_FATURAMENTO"})
    q.fieldByName(f).setDisplayFormat("###,##0.0000");
  for (const char* f : {"PRECO_CUSTO", "PESO_MINIMO_EXPEDICAO", "VALOR_TOTAL_FATURAMENTO"})
    q.fieldByName(f).setDisplayFormat("###,##0.00");
  for (const char* f : {"QUANTIDADE_FATURAMENTO", "QUANTIDADE_AUXILIAR", "QUANTIDADE_EXPEDIDO", "PESO_ITEM"})
    q.fieldByName(f).setDisplayFormat("###,###0.000");
  q.fieldByName("QUANTIDADE_ITEM").setDisplayFormat("###,##0.#");
  // In the foreign-currency case the item and order totals show three decimals instead of two.
  if (moedaEstrangeira()) {
    q.fieldByName("VALOR_TOTAL").setDisplayFormat("###,###0.000");
    q.fieldByName("VALOR_TOTAL_GERAL_PEDIDO").setDisplayFormat("###,##0.000");
  } else {
    q.fieldByName("VALOR_TOTAL").setDisplayFormat("#,###,###,##0.00");
    q.fieldByName("VALOR_TOTAL_GERAL_PEDIDO").setDisplayFormat("###,##0.00");
  }
  // TOTAL_QUANTIDADE_ITEM has just been read with the items, so the quantity still missing from a
  // mix order is recalculated here. This puts the order into edit.
  if (editor_.vExibirQtdeNegociadaMixProduto()) {
    auto& p = pedido();
    if (!p.isEditing()) p.edit();
    p.fieldByName("RESTANTE_MIX_PRODUTO")
        .setAsFloat(RestanteMix(fp("QUANTIDADE_PREVISTA"), q.fieldByName("TOTAL_QUANTIDADE_ITEM").asFloat()));
  }
  // Runs last, when the rows are loaded, and prices them one by one.
  atualizaPrecoMinimoItens();
}

// Refusing here, before the insert, means no empty row is created and no sequence number is used.
void ItensPedido::Q_Item_PedidoBeforeInsert() {
  if (sp("SITUACAO_SINTEGRA") == QLatin1String("B")) {
    ui::prompts().error(QStringLiteral("Operação não permitida! O Cliente está com a Situação Bloqueado na Sefaz"));
    ui::silentAbort();
  }
  // Prices of a mix order depend on the planned quantity, so the first item cannot be entered
  // while it is 0 or negative.
  if (editor_.vExibirQtdeNegociadaMixProduto() && fp("QUANTIDADE_PREVISTA") <= 0) {
    ui::prompts().error(QStringLiteral(
        "Operação não permitida, foi utilizado Tabela de Preço que possui Quantidade Negociada por Pedido (Mix de "
        "Produtos) e não foi informado a Quantidade Prevista!"));
    ui::silentAbort();
  }
}

void ItensPedido::Q_Item_PedidoAfterInsert() {
  auto& q = item();
  // The key is drawn at once and not at the save, so it is available to whatever refers to the
  // item while it is being entered.
  q.fieldByName("SEQUENCIAL_ITEM_PEDIDO").setAsFloat(common::ProximoSequencial("varno_ven.SQ_ITEM_PEDIDO"));
  q.fieldByName("SEQUENCIAL_PEDIDO").setValue(pedido().fieldByName("SEQUENCIAL_PEDIDO").value());
  q.fieldByName("TIPO_UNIDADE_MEDIDA").setAsString("U");
  q.fieldByName("DESCONTO").setAsFloat(0);
  q.fieldByName("PRECO_CUSTO").setAsFloat(0);
  q.fieldByName("DESATIVAR_CONTRATO").setAsFloat(0);
  // Either the simplified manual dispatch or a visible return-note panel makes the item start with
  // embark mode "B"; otherwise it starts with "L".
  const bool manual = editor_.ProcessoSimplificadoExpedicaoManual() || editor_.painelNotaDevolucaoVisivel();
  q.fieldByName("MODO_EMBARQUE").setAsString(manual ? "B" : "L");
  // The item starts with 0 under "METODO_J" and with 1 under other methods.
  q.fieldByName("PERMITE_CARREGAR_PRODUCAO_DIA").setAsFloat(configuracao("CALCULO_FATURAMENTO") == "METODO_J" ? 0 : 1);
  editor_.reabreCreditoCliente();
}

// The item's export and distribution rows go with it, and the order total drops by its value,
// all in the transaction of the item's own delete (the delete command opens it).
void ItensPedido::Q_Item_PedidoBeforeDelete() {
  auto& q = item();
  auto& c = editor_.campos();
  // The product is noted now because the row is no longer current once the delete is done.
  c.old_sequencial_produto = q.fieldByName("SEQUENCIAL_PRODUTO").asFloat();
  auto& p = pedido();
  if (!p.isEditing()) p.edit();
  // Kept so that desfazExclusao can put the header back when the delete fails at this or the later
  // stage.
  valorAntesExclusao_ = fp("VALOR_TOTAL");
  // One transaction from here to the item's own delete (joined when the caller has one open).
  exclusao_ = std::make_unique<db::Transacao>();
  try {
    // The order, then the item, locked as an item's save locks them; an item another session
    // changed or deleted since it was read is not deleted.
    const double gravado = totalGravado(true);
    // A row that was inserted and never written has no stored version to compare with.
    if (q.updateStatus() != db::UpdateStatus::Inserted)
      editor_.Q_Item_Pedido().checkRowUnchanged("VARNO_VEN.ITEM_PEDIDO", "SEQUENCIAL_ITEM_PEDIDO");
    // Starts from the locked stored total and not from the header, which may be out of date. A
    // stored 1500.00 less an item of 250.50 gives 1249.50.
    p.fieldByName("VALOR_TOTAL").setAsFloat(ArredondaValor(2, gravado - q.fieldByName("VALOR_TOTAL").asFloat()));
    editor_.Grava();
    // Grava may take the order out of edit, so it is put back for the changes that follow.
    if (!p.isEditing()) p.edit();
    const Value chave = q.fieldByName("SEQUENCIAL_ITEM_PEDIDO").value();
    // The dependent rows go before the item itself, whose delete is sent later by applyUpdates in
    // the after-delete step.
    db::exec(sql::ExcluiExportacaoItem, {{"sequencial_item_pedido", chave}});
    db::exec(sql::ExcluiDistribuicaoItem, {{"SEQUENCIAL_ITEM_PEDIDO", chave}});
  } catch (...) {
    // Covers failures up to this point; a failure while the item's own delete is applied is
    // handled in the after-delete step.
    desfazExclusao();
    throw;
  }
}

// A delete that did not reach its end leaves the order total as it was.
void ItensPedido::desfazExclusao() {
  // Dropping the uncommitted transaction comes first, which undoes the database work and frees the
  // lock; then the header gets its remembered total back.
  exclusao_.reset();
  auto& p = pedido();
  if (!p.isEditing()) p.edit();
  p.fieldByName("VALOR_TOTAL").setAsFloat(valorAntesExclusao_);
}

void ItensPedido::Q_Item_PedidoAfterDelete() {
  auto& q = item();
  try {
    // The item's delete is written here and then committed together with the export, distribution
    // and header changes made before it.
    if (q.updatesPending()) q.applyUpdates();
    if (exclusao_) exclusao_->commit();
  } catch (...) {
    desfazExclusao();
    throw;
  }
  // Released before the total is read again, so the refresh below works on committed data outside
  // the transaction.
  exclusao_.reset();
  mostraTotalGravado();
  editor_.HabilitaCondicaoPagamento();
  editor_.vExecutouAtualizacaoLimiteCredCliente() = false;
  editor_.atualizaCreditoCliente();
}

// The stored total is the sum of the order's items (the database keeps it with every item
// write); locking it makes another session's item of the same order wait for this one.
double ItensPedido::totalGravado(bool bloqueia) {
  // Returns the stored total by the order's key. The locking form belongs inside an open
  // transaction, since the lock lasts only as long as that does.
  const db::ParamValues chave{{"SEQUENCIAL_PEDIDO", pedido().fieldByName("SEQUENCIAL_PEDIDO").value()}};
  return db::scalar(bloqueia ? sql::TotalPedidoBloqueado : sql::TotalPedido, chave).asFloat();
}

// The header shows the total the database holds for the order.
void ItensPedido::mostraTotalGravado() {
  auto& p = pedido();
  const double total = totalGravado(false);
  // An equal total returns before edit(), so the order is not put into edit for nothing.
  if (p.fieldByName("VALOR_TOTAL").asFloat() == total) return;
  if (!p.isEditing()) p.edit();
  p.fieldByName("VALOR_TOTAL").setAsFloat(total);
}

// Collects the order's state in one value for both alterarPedido and the button rules. An order
// counts as derived when it has an origin order.
EstadoPedido ItensPedido::estadoPedido() {
  EstadoPedido e;
  e.derivado = !pedido().fieldByName("SEQUENCIAL_PEDIDO_ORIGEM").isNull();
  e.fechado = fp("FECHADO");
  e.situacaoPed = sp("SITUACAO_PED");
  e.condicaoPedido = sp("CONDICAO_PEDIDO");
  e.origem = editor_.origem();
  e.pedidoRefaturado = fp("PEDIDO_REFATURADO");
  e.lacreVazio = pedido().fieldByName("NUMERO_LACRE").isNull();
  e.modoEmbarque = fp("MODO_EMBARQUE");
  return e;
}

bool ItensPedido::alterarPedido() {
  auto e = estadoPedido();
  // Only a cancelled order asks whether it has derived store-chain orders.
  if (e.condicaoPedido == QLatin1String("CANCELADO") && !e.derivado && e.fechado != 1 &&
      e.situacaoPed != QLatin1String("Faturado"))
    e.possuiPedidosDistribuidos = editor_.possuiPedidosDistribuidos();
  return orderitems::alterarPedido(e);
}

// Runs on each change of the current item, so the settings are read only when the order is neither
// closed nor derived.
void ItensPedido::Q_Item_PedidoAfterScroll() {
  auto& q = item();
  EntradaBotoes e;
  e.pedido = estadoPedido();
  if (!(e.pedido.fechado == 1 || e.pedido.derivado)) {
    e.calculoFaturamento = configuracao("CALCULO_FATURAMENTO");
    // Under "METODO_C" the billing form is not read and keeps its default.
    if (e.calculoFaturamento != QLatin1String("METODO_C")) e.formaFaturamento = configuracao("FORMA_FATURAMENTO");
  }
  // An empty list has no current row, so the dispatched value is taken as 0.
  e.expedidoItem = q.isEmpty() ? 0 : q.fieldByName("EXPEDIDO").asFloat();
  e.mix = editor_.vExibirQtdeNegociadaMixProduto();
  e.itensVazio = q.isEmpty();
  editor_.aplicaBotoes(BotoesAposRolagem(e));
}

void ItensPedido::Q_PesoAfterOpen() { editor_.Q_Peso().fieldByName("PESO_BRUTO").setDisplayFormat("#,###,###,##0.000"); }

// Reopening fires the before-open and after-open handlers, so the formats, the mix remainder and
// the minimum prices are redone as well.
void ItensPedido::reabreItens() {
  auto& q = editor_.Q_Item_Pedido();
  q.close();
  q.paramByName("SEQUENCIAL_PEDIDO").setValue(pedido().fieldByName("SEQUENCIAL_PEDIDO").value());
  q.open();
}

void ItensPedido::reabrePeso() {
  auto& q = editor_.Q_Peso();
  q.close();
  q.paramByName("sequencial_pedido").setValue(pedido().fieldByName("SEQUENCIAL_PEDIDO").value());
  q.open();
}

// ---- prices ----

void ItensPedido::buscaPrecoTabela(const ArgumentosPreco& a) {
  // Holds one price result at a time. Callers must read it through linhaPreco before asking for
  // the next product, since a new call closes the previous result.
  auto& q = Q_PPL_TABELA_PRECO;
  q.close();
  q.paramByName("SEQ_TABELA_PRECO").setAsFloat(a.SEQ_TABELA_PRECO);
  q.paramByName("SEQ_PRODUTO").setAsFloat(a.SEQ_PRODUTO);
  q.paramByName("CODIGO_EMPRESA").setAsFloat(a.CODIGO_EMPRESA);
  q.paramByName("CODIGO_CLIENTE").setAsFloat(a.CODIGO_CLIENTE);
  q.paramByName("SEQ_CONDICAO_PAGAMENTO").setAsFloat(a.SEQ_CONDICAO_PAGAMENTO);
  q.paramByName("DATA").setAsDateTime(a.DATA.asDateTime());
  q.paramByName("SEQUENCIAL_LINHA").setAsFloat(a.SEQUENCIAL_LINHA);
  q.paramByName("SEQUENCIAL_REGIAO_VENDA").setAsFloat(a.SEQUENCIAL_REGIAO_VENDA);
  q.paramByName("CODIGO_REPRESENTANTE").setAsFloat(a.CODIGO_REPRESENTANTE);
  q.paramByName("SEQ_ESPECIE_COBRANCA").setAsFloat(a.SEQ_ESPECIE_COBRANCA);
  q.paramByName("ID_SECAO_COMERCIAL").setAsFloat(a.ID_SECAO_COMERCIAL);
  q.paramByName("PESO").setAsFloat(a.PESO);
  q.paramByName("QUANTIDADE_PREVISTA").setAsFloat(a.QUANTIDADE_PREVISTA);
  q.paramByName("SEQUENCIAL_ITEM_PEDIDO").setAsFloat(a.SEQUENCIAL_ITEM_PEDIDO);
  q.paramByName("ID_CAMPANHA_FIFO").setAsFloat(a.ID_CAMPANHA_FIFO);
  q.open();
}

LinhaPreco ItensPedido::linhaPreco() const {
  const auto& q = Q_PPL_TABELA_PRECO;
  LinhaPreco p;
  // No open price query, or no row in it, gives a default price line instead of an error.
  if (!q.active() || q.isEmpty()) return p;
  const auto f = [&q](const char* n) { return q.fieldByName(n).asFloat(); };
  p.VENDA_LIBERADA = f("VENDA_LIBERADA");
  p.PRECO_FIFO = f("PRECO_FIFO");
  p.PRECO_TABELA = f("PRECO_TABELA");
  p.PRECO_LIBERADO = f("PRECO_LIBERADO");
  p.PRECO_ACORDO = f("PRECO_ACORDO");
  p.PRECO_MAXIMO = f("PRECO_MAXIMO");
  p.PRECO_MINIMO = f("PRECO_MINIMO");
  p.PRECO_MINIMO_TABELA = f("PRECO_MINIMO_TABELA");
  p.PESO_MINIMO_NEGOCIADO = f("PESO_MINIMO_NEGOCIADO");
  p.TABELA_PRECO_BASE = f("TABELA_PRECO_BASE");
  p.NUMERO_TABELA_BASE = f("NUMERO_TABELA_BASE");
  p.PRECO_BASE = f("PRECO_BASE");
  p.PRECO_PROMOCAO = f("PRECO_PROMOCAO");
  // A null base product is left at its default, so it is not confused with a product numbered 0.
  if (!q.fieldByName("SEQUENCIAL_PRODUTO_BASE").isNull()) p.SEQUENCIAL_PRODUTO_BASE = f("SEQUENCIAL_PRODUTO_BASE");
  return p;
}

// Fills the arguments that are the same for the whole order; product, line, item, campaign and
// planned quantity are left to the caller. The const_cast is there because pedido() is not const,
// and the order is only read.
ArgumentosPreco ItensPedido::argumentosPedido() const {
  auto& p = const_cast<ItensPedido*>(this)->pedido();
  const auto f = [&p](const char* n) { return p.fieldByName(n).asFloat(); };
  ArgumentosPreco a;
  a.SEQ_TABELA_PRECO = f("SEQUENCIAL_TABELA_PRECO");
  a.CODIGO_EMPRESA = editor_.codigoEmpresa();
  a.CODIGO_CLIENTE = f("CODIGO_CLIENTE");
  a.SEQ_CONDICAO_PAGAMENTO = f("SEQUENCIAL_CONDICAO_PAGAMENTO");
  a.SEQUENCIAL_REGIAO_VENDA = f("SEQUENCIAL_REGIAO_VENDA");
  a.CODIGO_REPRESENTANTE = f("CODIGO_REPRESENTANTE");
  a.SEQ_ESPECIE_COBRANCA = f("ID_ESPECIE_COBRANCA");
  a.ID_SECAO_COMERCIAL = f("ID_SECAO_COMERCIAL");
  a.DATA = p.fieldByName("DATA_EMISSAO").value();
  return a;
}

void ItensPedido::atualizaPrecoMinimoItens() {
  // A closed order keeps its prices, so no lookup is made for its items.
  if (fp("FECHADO") > 0) return;
  // The below-minimum message is hidden before the new minimums arrive; painting the grid can
  // bring it up again.
  if (fp("VARIACAO_UNIDADE_VENDIDA") > 0) editor_.mostraMensagemGrid(false);
  auto& q = item();
  if (!q.active()) return;
  const bool mix = editor_.vExibirQtdeNegociadaMixProduto();
  // The fields are looked up once and the rows are read by index, so the current item does not
  // move and no scroll event fires.
  const auto& fTotal = q.fieldByName("TOTAL_QUANTIDADE_ITEM");
  const auto& fFator = q.fieldByName("QUANTIDADE_ITEM_FATOR");
  const auto& fTabela = q.fieldByName("SEQUENCIAL_TABELA_PRECO");
  const auto& fProduto = q.fieldByName("SEQUENCIAL_PRODUTO");
  const auto& fLinha = q.fieldByName("SEQUENCIAL_LINHA");
  const auto& fItem = q.fieldByName("SEQUENCIAL_ITEM_PEDIDO");
  const auto& fCampanha = q.fieldByName("ID_CAMPANHA_FIFO");
  const auto base = argumentosPedido();
  for (int linha = 0; linha < q.recordCount(); ++linha) {
    auto a = base;
    // A mix order is priced by a quantity derived from the total of its items and the planned
    // quantity; other orders use the row's own factor quantity.
    a.QUANTIDADE_PREVISTA = mix ? QuantidadeMix(q.asFloatAt(linha, fTotal), fp("QUANTIDADE_PREVISTA"))
                                : q.asFloatAt(linha, fFator);
    // An item with its own price table is priced by that one instead of the order's.
    if (!q.isNullAt(linha, fTabela)) a.SEQ_TABELA_PRECO = q.asFloatAt(linha, fTabela);
    a.SEQ_PRODUTO = q.asFloatAt(linha, fProduto);
    a.SEQUENCIAL_LINHA = q.asFloatAt(linha, fLinha);
    a.SEQUENCIAL_ITEM_PEDIDO = q.asFloatAt(linha, fItem);
    a.ID_CAMPANHA_FIFO = q.asFloatAt(linha, fCampanha);
    buscaPrecoTabela(a);
    editor_.mostraPrecoMinimo(linha, qs(db::formatFloat("###,##0.0000", linhaPreco().PRECO_MINIMO)));
  }
}

// ---- before post: the gate of an item ----

// The facts of the row being saved: the row, the order, the editor's settings and what the open
// screen shows.
FatosItem ItensPedido::fatosGravacao() {
  // Gathers a snapshot of values, so the checks work on plain facts and do not read the screen.
  // Without a screen, the screen part stays unset.
  FatosItem f;
  f.item = LinhaItem::de(item());
  f.pedido = LinhaItem::de(pedido());
  f.inserindo = item().state() == db::DatasetState::Insert;
  f.origem = editor_.origem();
  f.simplificado = editor_.ProcessoSimplificadoExpedicaoManual();
  f.mix = editor_.vExibirQtdeNegociadaMixProduto();
  f.campos = editor_.campos();
  f.parametros = editor_.parametros();
  if (tela) {
    TelaFatos t;
    t.visivel = tela->visivel();
    t.xPeso = tela->xPeso();
    t.MediaPeso = tela->MediaPeso();
    t.MediaQuantidade = tela->MediaQuantidade();
    t.Quantidade = tela->Quantidade();
    t.vUnidadeMedida = tela->vUnidadeMedida();
    t.vVisualizaCriterioFat = tela->vVisualizaCriterioFat();
    t.textoMedia = tela->textoMedia();
    f.tela = t;
  }
  // Gives the checks a way back to this object for what the snapshot does not hold.
  f.itens = this;
  return f;
}

// Opens the save's transaction, locks the order and returns its stored total. The transaction
// stays open in gravacao_ after the return, until the after-post step commits it or a failure
// drops it.
double ItensPedido::travaGravacao(bool editando) {
  gravacao_ = std::make_unique<db::Transacao>();
  const double total = totalGravado(true);
  // The comparison comes after the lock, so another session saving an item of this order through
  // the same lock cannot slip in between. New rows have no stored version to compare.
  if (editando && item().updateStatus() != db::UpdateStatus::Inserted)
    editor_.Q_Item_Pedido().checkRowUnchanged("VARNO_VEN.ITEM_PEDIDO", "SEQUENCIAL_ITEM_PEDIDO");
  return total;
}

// Warnings are shown through the callback and do not stop the save. A refusal stops it in one of
// two ways: as an exception carrying the message, or as a message followed by a silent abort.
void ItensPedido::Q_Item_PedidoBeforePost() {
  FatosItem f = fatosGravacao();
  const VereditoItem v = ValidaGravacaoItem(f, [](const RecusaItem& aviso) { ui::mostraRecusa(aviso); });
  if (!v.recusa) return;
  if (v.erro) {
    // The application's error dialog tells it; the focus is where the user corrects.
    foca(v.recusa->foco);
    throw std::runtime_error(v.recusa->mensagem.toStdString());
  }
  recusa(*v.recusa);
}

// ---- after post ----

void ItensPedido::Q_Item_PedidoAfterPost() {
  auto& q = item();
  try {
    if (q.updatesPending()) q.applyUpdates();
    // The distribution statement works from the item's stored row, so it runs after applyUpdates
    // and inside the same transaction.
    if (fp("DISTRIBUICAO_REDE") == 1)
      db::exec(sql::DistribuicaoRedeItem, {{"SEQUENCIAL_ITEM_PEDIDO", q.fieldByName("SEQUENCIAL_ITEM_PEDIDO").value()},
                                           {"SEQUENCIAL_PEDIDO", pedido().fieldByName("SEQUENCIAL_PEDIDO").value()}});
    // There is a transaction to commit only when the checks opened one.
    if (gravacao_) gravacao_->commit();
  } catch (...) {
    gravacao_.reset();
    throw;
  }
  // The save is finished from here on; what follows refreshes the display and cannot undo it.
  gravacao_.reset();
  mostraTotalGravado();
  reabrePeso();
  editor_.vExecutouAtualizacaoLimiteCredCliente() = false;
  editor_.HabilitaCondicaoPagamento();
  editor_.atualizaCreditoCliente();

  // The stock notice needs automatic cutting switched on, an item with embark mode "L" and an open
  // screen to supply the stock figures.
  if (editor_.parametros().corteAutomaticoPedido == 1 && q.fieldByName("MODO_EMBARQUE").asString() == "L" && tela) {
    double disponivel = 0;
    // The first figure is used for items in "U", the second for other types. Without stock figures
    // the available amount stays 0.
    if (const auto estoque = tela->estoqueVenda())
      disponivel = q.fieldByName("TIPO_UNIDADE_MEDIDA").asString() == "U" ? estoque->first : estoque->second;
    // A changed item gets its former quantity added back. With 30 available and an old quantity of
    // 20, a new quantity of 45 is within 30 + 20 = 50 and no notice appears.
    if (editor_.modifica_item()) disponivel += q.fieldByName("QUANTIDADE").oldValue().asFloat();
    if (q.fieldByName("QUANTIDADE").asFloat() > disponivel)
      ui::prompts().information(QStringLiteral(
          "Estoque disponível insuficiente, a quantidade remanescente será incluída no corte de pedidos!"));
  }

}

// ---- mix orders ----

void ItensPedido::edtQuantidadePrevistaExit() {
  if (!editor_.vExibirQtdeNegociadaMixProduto()) return;
  auto& p = pedido();
  if (!p.isEditing()) p.edit();
  // With the items closed, nothing counts as ordered yet.
  const double total = item().active() ? item().fieldByName("TOTAL_QUANTIDADE_ITEM").asFloat() : 0;
  p.fieldByName("RESTANTE_MIX_PRODUTO").setAsFloat(RestanteMix(fp("QUANTIDADE_PREVISTA"), total));
  // The planned quantity takes part in the price lookup, so the minimum prices shown must be
  // looked up again.
  atualizaPrecoMinimoItens();
}

// Settles the planned quantity, stores the order, then writes the new minimum price into each item
// that has one and reopens the list.
void ItensPedido::btnCalcularClick() {
  if (!editor_.botaoHabilitado("btnCalcular")) return;
  auto& p = pedido();
  auto& c = editor_.campos();
  // Stores the order when it may be altered and discards its changes otherwise. Both paths end
  // with the order in edit, which the assignments after it rely on.
  const auto salvaOuDescarta = [&] {
    if (alterarPedido())
      editor_.Grava();
    else
      p.cancel();
    p.edit();
  };
  if (fp("RESTANTE_MIX_PRODUTO") > 0) {
    // An answer other than yes aborts before anything has been stored or changed.
    if (ui::prompts().message(ui::MsgKind::Confirmation,
                              QStringLiteral("ATENÇÃO! A Quantidade Prevista Negociada não foi atingida. Deseja "
                                             "atualizar a quantidade prevista e prosseguir?\r\n(Obs: O Valor Unitário "
                                             "Mínimo será calculado com base na nova quantidade prevista)."),
                              ui::MsgButtons::YesNo) != ui::mrYes)
      ui::silentAbort();
    if (p.isEditing()) {
      editor_.modifica_item() = true;
      salvaOuDescarta();
      // The total is rounded to a whole number, for example 1234.6 to 1235. It is set after the
      // first save, so the save in the next block is what stores it.
      p.fieldByName("QUANTIDADE_PREVISTA")
          .setAsFloat(ArredondaValor(0, item().fieldByName("TOTAL_QUANTIDADE_ITEM").asFloat()));
      p.fieldByName("RESTANTE_MIX_PRODUTO").setAsFloat(0);
    }
  }
  if (p.isEditing()) {
    editor_.modifica_item() = false;
    salvaOuDescarta();
  }
  auto& q = item();
  // Item changes not yet written are dropped, so the loop starts from the rows as last read.
  if (q.updatesPending()) q.cancelUpdates();
  // Keeps the bound controls from following the loop row by row; both the normal and the failing
  // path must enable them again.
  q.disableControls();
  try {
    const auto base = argumentosPedido();
    for (q.first(); !q.eof(); q.next()) {
      auto a = base;
      a.SEQ_PRODUTO = q.fieldByName("SEQUENCIAL_PRODUTO").asFloat();
      a.SEQUENCIAL_LINHA = c.sequencial_linha;
      // The whole order's item total is passed, not the row's quantity, so the items are priced on
      // the same volume.
      a.QUANTIDADE_PREVISTA = q.fieldByName("TOTAL_QUANTIDADE_ITEM").asFloat();
      a.SEQUENCIAL_ITEM_PEDIDO = q.fieldByName("SEQUENCIAL_ITEM_PEDIDO").asFloat();
      a.ID_CAMPANHA_FIFO = q.fieldByName("ID_CAMPANHA_FIFO").asFloat();
      buscaPrecoTabela(a);
      const auto preco = linhaPreco();
      // A product with no minimum price found keeps its stored values.
      if (preco.PRECO_MINIMO > 0)
        db::exec(sql::PrecoMinimoItem, {{"VALOR_UNITARIO", preco.PRECO_MINIMO},
                                        {"PESO_MINIMO_NEGOCIADO", q.fieldByName("PESO_MINIMO_NEGOCIADO").value()},
                                        {"VALOR_UNITARIO_TABELA", preco.PRECO_MINIMO_TABELA},
                                        {"VALOR_UNITARIO_MINIMO", preco.PRECO_MINIMO},
                                        {"SEQUENCIAL_ITEM_PEDIDO", q.fieldByName("SEQUENCIAL_ITEM_PEDIDO").value()}});
      if (q.updatesPending()) q.cancelUpdates();
    }
  } catch (...) {
    q.enableControls();
    // Updates already made before the failure may be stored, so the list is reread before the
    // error goes on.
    reabreItens();
    throw;
  }
  q.enableControls();
  // The prices were written directly to the database, so the dataset shows them only after being
  // reopened.
  reabreItens();
  // The order total follows its re-priced items (the database kept it with each update).
  mostraTotalGravado();
}

}  // namespace varno::orderitems
