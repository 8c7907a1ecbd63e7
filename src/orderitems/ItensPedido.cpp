// The order editor's item dataset: statements, events and the checks of an item.
#include "orderitems/ItensPedido.h"

#include <stdexcept>

#include "common/RotinasBanco.h"
#include "orderitems/ItensPedido_Sql.h"
#include "platform/db/Format.h"
#include "platform/db/Transacao.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Prompts.h"

namespace varno::orderitems {

using db::Value;

namespace {
QString qs(const std::string& s) { return QString::fromStdString(s); }
std::string ss(const QString& s) { return s.toStdString(); }
QString configuracao(const char* coluna) { return qs(common::RetornaConfiguracao(coluna).asString()); }
double configuracaoNum(const char* coluna) { return common::RetornaConfiguracao(coluna).asFloat(); }
const QString kAdvertencia = QStringLiteral(".:: Advertência ::.");
// A product code read as a number (0 when it is not one).
double numeroOuZero(const std::string& texto) {
  double d = 0;
  return db::parseFloatText(texto, d) ? d : 0;
}
}  // namespace

ItensPedido::ItensPedido(EditorItens& editor) : editor_(editor) {
  auto& q = editor_.Q_Item_Pedido();
  q.setName("Q_Item_Pedido");
  q.sql().setText(sql::ItemPedido);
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
    gravacao_.reset();
    try {
      Q_Item_PedidoBeforePost();
    } catch (...) {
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
  if (q.updateObject() == &UpdQ_Item_Pedido) q.setUpdateObject(nullptr);
  editor_.Q_Peso().afterOpen = nullptr;
}

db::Dataset& ItensPedido::item() { return editor_.Q_Item_Pedido(); }

void ItensPedido::escolheAtualizacao(bool alteraComissao) {
  UpdQ_Item_Pedido.modifySql().setText(alteraComissao ? sql::ItemPedidoModifyComissao : sql::ItemPedidoModify);
}
double ItensPedido::fp(const char* campo) { return pedido().fieldByName(campo).asFloat(); }
QString ItensPedido::sp(const char* campo) { return qs(pedido().fieldByName(campo).asString()); }

void ItensPedido::focaVolta() {
  if (tela && tela->visivel()) tela->FocaEditAposMensagem();
}

void ItensPedido::recusa(const RecusaItem& r) {
  ui::mostraRecusa(r);
  if (tela && tela->visivel()) {
    if (r.foco == CampoItem::Volta)
      tela->FocaEditAposMensagem();
    else if (r.foco != CampoItem::Nenhum)
      tela->foca(r.foco);
  }
  ui::silentAbort();
}

void ItensPedido::abortaComAviso(const QString& texto) { recusa({.mensagem = texto, .foco = CampoItem::Volta}); }

bool ItensPedido::moedaEstrangeira() {
  return configuracaoNum("CODIGO_PAIS_EMPRESA") == 5860 &&
         configuracaoNum("MOEDA_ESTRANGEIRA1") == editor_.indiceDolar();
}

// ---- open, insert, delete, scroll ----

void ItensPedido::Q_Item_PedidoBeforeOpen() {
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
  if (moedaEstrangeira()) {
    q.fieldByName("VALOR_TOTAL").setDisplayFormat("###,###0.000");
    q.fieldByName("VALOR_TOTAL_GERAL_PEDIDO").setDisplayFormat("###,##0.000");
  } else {
    q.fieldByName("VALOR_TOTAL").setDisplayFormat("#,###,###,##0.00");
    q.fieldByName("VALOR_TOTAL_GERAL_PEDIDO").setDisplayFormat("###,##0.00");
  }
  if (editor_.vExibirQtdeNegociadaMixProduto()) {
    auto& p = pedido();
    if (!p.isEditing()) p.edit();
    p.fieldByName("RESTANTE_MIX_PRODUTO")
        .setAsFloat(RestanteMix(fp("QUANTIDADE_PREVISTA"), q.fieldByName("TOTAL_QUANTIDADE_ITEM").asFloat()));
  }
  atualizaPrecoMinimoItens();
}

void ItensPedido::Q_Item_PedidoBeforeInsert() {
  if (sp("SITUACAO_SINTEGRA") == QLatin1String("B")) {
    ui::prompts().error(QStringLiteral("Operação não permitida! O Cliente está com a Situação Bloqueado na Sefaz"));
    ui::silentAbort();
  }
  if (editor_.vExibirQtdeNegociadaMixProduto() && fp("QUANTIDADE_PREVISTA") <= 0) {
    ui::prompts().error(QStringLiteral(
        "Operação não permitida, foi utilizado Tabela de Preço que possui Quantidade Negociada por Pedido (Mix de "
        "Produtos) e não foi informado a Quantidade Prevista!"));
    ui::silentAbort();
  }
}

void ItensPedido::Q_Item_PedidoAfterInsert() {
  auto& q = item();
  q.fieldByName("SEQUENCIAL_ITEM_PEDIDO").setAsFloat(common::ProximoSequencial("varno_ven.SQ_ITEM_PEDIDO"));
  q.fieldByName("SEQUENCIAL_PEDIDO").setValue(pedido().fieldByName("SEQUENCIAL_PEDIDO").value());
  q.fieldByName("TIPO_UNIDADE_MEDIDA").setAsString("U");
  q.fieldByName("DESCONTO").setAsFloat(0);
  q.fieldByName("PRECO_CUSTO").setAsFloat(0);
  q.fieldByName("DESATIVAR_CONTRATO").setAsFloat(0);
  const bool manual = editor_.ProcessoSimplificadoExpedicaoManual() || editor_.painelNotaDevolucaoVisivel();
  q.fieldByName("MODO_EMBARQUE").setAsString(manual ? "B" : "L");
  q.fieldByName("PERMITE_CARREGAR_PRODUCAO_DIA").setAsFloat(configuracao("CALCULO_FATURAMENTO") == "METODO_J" ? 0 : 1);
  editor_.reabreCreditoCliente();
}

// The item's export and distribution rows go with it, and the order total drops by its value,
// all in the transaction of the item's own delete (the delete command opens it).
void ItensPedido::Q_Item_PedidoBeforeDelete() {
  auto& q = item();
  auto& c = editor_.campos();
  c.old_sequencial_produto = q.fieldByName("SEQUENCIAL_PRODUTO").asFloat();
  auto& p = pedido();
  if (!p.isEditing()) p.edit();
  valorAntesExclusao_ = fp("VALOR_TOTAL");
  // One transaction from here to the item's own delete (joined when the caller has one open).
  exclusao_ = std::make_unique<db::Transacao>();
  try {
    // The order, then the item, locked as an item's save locks them; an item another session
    // changed or deleted since it was read is not deleted.
    const double gravado = totalGravado(true);
    if (q.updateStatus() != db::UpdateStatus::Inserted)
      editor_.Q_Item_Pedido().checkRowUnchanged("VARNO_VEN.ITEM_PEDIDO", "SEQUENCIAL_ITEM_PEDIDO");
    p.fieldByName("VALOR_TOTAL").setAsFloat(ArredondaValor(2, gravado - q.fieldByName("VALOR_TOTAL").asFloat()));
    editor_.Grava();
    if (!p.isEditing()) p.edit();
    const Value chave = q.fieldByName("SEQUENCIAL_ITEM_PEDIDO").value();
    db::exec("delete from varno_ven.item_pedido_exportacao where sequencial_item_pedido = :sequencial_item_pedido",
             {{"sequencial_item_pedido", chave}});
    db::exec("begin DELETE FROM VARNO_VEN.PEDIDO_DISTRIBUICAO_REDE WHERE SEQUENCIAL_ITEM_PEDIDO = "
             ":SEQUENCIAL_ITEM_PEDIDO; end;",
             {{"SEQUENCIAL_ITEM_PEDIDO", chave}});
  } catch (...) {
    desfazExclusao();
    throw;
  }
}

// A delete that did not reach its end leaves the order total as it was.
void ItensPedido::desfazExclusao() {
  exclusao_.reset();
  auto& p = pedido();
  if (!p.isEditing()) p.edit();
  p.fieldByName("VALOR_TOTAL").setAsFloat(valorAntesExclusao_);
}

void ItensPedido::Q_Item_PedidoAfterDelete() {
  auto& q = item();
  try {
    if (q.updatesPending()) q.applyUpdates();
    if (exclusao_) exclusao_->commit();
  } catch (...) {
    desfazExclusao();
    throw;
  }
  exclusao_.reset();
  mostraTotalGravado();
  editor_.HabilitaCondicaoPagamento();
  editor_.vExecutouAtualizacaoLimiteCredCliente() = false;
  editor_.atualizaCreditoCliente();
}

// The stored total is the sum of the order's items (the database keeps it with every item
// write); locking it makes another session's item of the same order wait for this one.
double ItensPedido::totalGravado(bool bloqueia) {
  const db::ParamValues chave{{"SEQUENCIAL_PEDIDO", pedido().fieldByName("SEQUENCIAL_PEDIDO").value()}};
  return db::scalar(bloqueia ? std::string(sql::TotalPedidoBloqueado)
                             : "SELECT VALOR_TOTAL FROM VARNO_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO",
                    chave)
      .asFloat();
}

// The header shows the total the database holds for the order.
void ItensPedido::mostraTotalGravado() {
  auto& p = pedido();
  const double total = totalGravado(false);
  if (p.fieldByName("VALOR_TOTAL").asFloat() == total) return;
  if (!p.isEditing()) p.edit();
  p.fieldByName("VALOR_TOTAL").setAsFloat(total);
}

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

void ItensPedido::Q_Item_PedidoAfterScroll() {
  auto& q = item();
  EntradaBotoes e;
  e.pedido = estadoPedido();
  if (!(e.pedido.fechado == 1 || e.pedido.derivado)) {
    e.calculoFaturamento = configuracao("CALCULO_FATURAMENTO");
    if (e.calculoFaturamento != QLatin1String("METODO_C")) e.formaFaturamento = configuracao("FORMA_FATURAMENTO");
  }
  e.expedidoItem = q.isEmpty() ? 0 : q.fieldByName("EXPEDIDO").asFloat();
  e.mix = editor_.vExibirQtdeNegociadaMixProduto();
  e.itensVazio = q.isEmpty();
  editor_.aplicaBotoes(BotoesAposRolagem(e));
}

void ItensPedido::Q_PesoAfterOpen() { editor_.Q_Peso().fieldByName("PESO_BRUTO").setDisplayFormat("#,###,###,##0.000"); }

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
  if (!q.fieldByName("SEQUENCIAL_PRODUTO_BASE").isNull()) p.SEQUENCIAL_PRODUTO_BASE = f("SEQUENCIAL_PRODUTO_BASE");
  return p;
}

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
  if (fp("FECHADO") > 0) return;
  if (fp("VARIACAO_UNIDADE_VENDIDA") > 0) editor_.mostraMensagemGrid(false);
  auto& q = item();
  if (!q.active()) return;
  const bool mix = editor_.vExibirQtdeNegociadaMixProduto();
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
    a.QUANTIDADE_PREVISTA = mix ? QuantidadeMix(q.asFloatAt(linha, fTotal), fp("QUANTIDADE_PREVISTA"))
                                : q.asFloatAt(linha, fFator);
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

void ItensPedido::Q_Item_PedidoBeforePost() {
  auto& q = item();
  auto& c = editor_.campos();
  const bool inserindo = q.state() == db::DatasetState::Insert;
  const bool editando = q.state() == db::DatasetState::Edit;
  const QString origem = editor_.origem();
  const auto F = [&q](const char* n) -> db::Field& { return q.fieldByName(n); };
  const auto mudou = [&F](const char* n) { return !(F(n).value() == F(n).oldValue()); };

  // The item's own price table, or the order's; the order's one is not stored on the item.
  double T;
  if (F("SEQUENCIAL_TABELA_PRECO").isNull()) {
    T = fp("SEQUENCIAL_TABELA_PRECO");
  } else {
    T = F("SEQUENCIAL_TABELA_PRECO").asFloat();
    if (T == fp("SEQUENCIAL_TABELA_PRECO")) F("SEQUENCIAL_TABELA_PRECO").setValue(Value());
    if (tela && !F("SEQUENCIAL_TABELA_PRECO").isNull()) tela->validaTabelaPrecoItem();
  }
  if (tela) tela->setTextoMedia(tela->textoMedia().remove('.'));
  if (inserindo || (editando && mudou("VALOR_TOTAL"))) editor_.vExecutouAtualizacaoLimiteCredCliente() = false;

  if (c.limite_itens_pedido > 0 && inserindo &&
      editor_.QuantidadeItensPedido(fp("SEQUENCIAL_PEDIDO")) >= c.limite_itens_pedido)
    abortaComAviso(QStringLiteral("Quantidade de itens maior que a quantidade permitida."));

  if (c.old_sequencial_produto == 0) c.old_sequencial_produto = F("SEQUENCIAL_PRODUTO").asFloat();

  if (editando && mudou("MODO_EMBARQUE") &&
      !db::scalar("SELECT 1 FROM VARNO_VEN.ITEM_PEDIDO_LOTE IL WHERE IL.SEQUENCIAL_ITEM_PEDIDO = :SEQUENCIAL_ITEM_PEDIDO",
                  {{"SEQUENCIAL_ITEM_PEDIDO", F("SEQUENCIAL_ITEM_PEDIDO").value()}})
           .isNull()) {
    focaVolta();
    throw std::runtime_error(
        "Existe Expedição efetuada para este item!\rFaça o estorno para poder alterar a \"Forma de Expedição\"!");
  }

  if (F("QUANTIDADE").asFloat() <= 0)
    abortaComAviso(QStringLiteral("Valor inválido para o campo quantidade.\rValor informado: ") +
                   qs(F("QUANTIDADE").isNull() ? std::string() : db::generalFloatText(F("QUANTIDADE").asFloat())));

  const Value codigoProduto = Value(F("CODIGO_PRODUTO").asString());
  if (db::scalar(" select /*PRG#270*/ l.sequencial_linha from varno_ven.produto p, varno_ven.linha_representante l "
                 "where p.sequencial_linha = l.sequencial_linha and l.codigo_representante = :codigo_representante "
                 "and p.codigo_produto = :codigo_produto",
                 {{"codigo_representante", pedido().fieldByName("CODIGO_REPRESENTANTE").value()},
                  {"codigo_produto", codigoProduto}})
          .isNull())
    abortaComAviso(QStringLiteral("Este produto pertence a uma linha que não está liberada para o agente.\r"
                                  "Verifique as preferências do cadastro do agente."));

  // Units and weight of the item.
  const bool unidades = F("TIPO_UNIDADE_MEDIDA").asString() == "U" || F("TIPO_UNIDADE_MEDIDA").asString() == "UN";
  double qtdUnidades = 0, peso = 0;
  if (unidades) {
    qtdUnidades = F("QUANTIDADE").asFloat();
    peso = tela ? tela->MediaPeso() : 0;
  } else {
    qtdUnidades = tela ? tela->MediaQuantidade() : 0;
    peso = F("QUANTIDADE").asFloat();
  }

  {
    db::Query p;
    p.sql().setText("SELECT P.sequencial_produto SEQUENCIAL, P.PESO_LIQUIDO, M.TIPO_MATERIAL FROM VARNO_VEN.Produto p, "
                    "VARNO_MAT.MATERIAL M WHERE (p.Codigo_Produto = :cod) AND m.codigo_material = p.codigo_material");
    p.paramByName("cod").setValue(codigoProduto);
    p.open();
    F("SEQUENCIAL_PRODUTO").setValue(p.isEmpty() ? Value() : p.fieldByName("SEQUENCIAL").value());
    if (p.fieldByName("PESO_LIQUIDO").asFloat() <= 0 && p.fieldByName("TIPO_MATERIAL").asString() != "S")
      abortaComAviso(QStringLiteral("Produto sem Peso Líquido Cadastrado!"));
  }

  // The pricing quantity.
  double quantidadePreco;
  if (editor_.vExibirQtdeNegociadaMixProduto()) {
    quantidadePreco = QuantidadeMix(F("QUANTIDADE").asFloat(), fp("QUANTIDADE_PREVISTA"));
  } else if (inserindo || (editando && mudou("QUANTIDADE"))) {
    double base = F("QUANTIDADE").asFloat();
    if (QStringLiteral("KG,P").contains(qs(F("TIPO_UNIDADE_MEDIDA").asString())) && tela)
      base = NumeroMedia(tela->textoMedia()).value_or(0);
    quantidadePreco = db::scalar("SELECT varno_ven.pkg_item_preco.calcula_fator(:sequencial_tabela_preco, "
                                 ":sequencial_produto, :quantidade) quantidade_fator FROM dual",
                                 {{"sequencial_tabela_preco", T},
                                  {"sequencial_produto", F("SEQUENCIAL_PRODUTO").value()},
                                  {"quantidade", base}})
                          .asFloat();
  } else {
    quantidadePreco = F("QUANTIDADE_ITEM_FATOR").asFloat();
  }

  auto a = argumentosPedido();
  a.SEQ_TABELA_PRECO = T;
  a.SEQ_PRODUTO = F("SEQUENCIAL_PRODUTO").asFloat();
  a.SEQUENCIAL_LINHA = c.sequencial_linha;
  a.QUANTIDADE_PREVISTA = quantidadePreco;
  a.SEQUENCIAL_ITEM_PEDIDO = F("SEQUENCIAL_ITEM_PEDIDO").asFloat();
  a.ID_CAMPANHA_FIFO = F("ID_CAMPANHA_FIFO").asFloat();
  buscaPrecoTabela(a);
  const LinhaPreco preco = linhaPreco();
  if (preco.VENDA_LIBERADA != 1) {
    focaVolta();
    ui::prompts().warning(QStringLiteral("Este produto não está liberado na tabela de preço ! "));
    ui::silentAbort();
  }

  const double campanha = F("ID_CAMPANHA_FIFO").asFloat();
  const double precoFifo = (numeroOuZero(F("CODIGO_PRODUTO").asString()) > 0 && campanha > 0) ? preco.PRECO_FIFO : 0;
  if (auto r = VerificaPrecoFifo(numeroOuZero(F("CODIGO_PRODUTO").asString()), campanha, F("VALOR_UNITARIO").asFloat(), precoFifo)) {
    ui::prompts().warning(r->mensagem);
    F("QUANTIDADE").setValue(Value());
    F("VALOR_UNITARIO").setValue(Value());
    focaVolta();
    ui::silentAbort();
  }

  EntradaPiso e;
  e.itemPedidoAbaixoTabela = editor_.parametros().itemPedidoAbaixoTabela;
  e.condicaoDescontoAcrescer = fp("CONDICAO_DESCONTO_ACRESCER");
  e.idCampanhaFifo = campanha;
  e.valorUnitario = F("VALOR_UNITARIO").asFloat();
  e.codigoProduto = qs(F("CODIGO_PRODUTO").asString());
  if (e.itemPedidoAbaixoTabela == 0 && e.condicaoDescontoAcrescer != 1) e.usaTabelaPreco = editor_.ValidaTabelaPreco();
  const PisoPreco piso = VerificaPisoPreco(e, preco);
  if (piso.pesoMinimoNegociado) F("PESO_MINIMO_NEGOCIADO").setAsFloat(*piso.pesoMinimoNegociado);
  if (piso.recusa) recusa(*piso.recusa);
  if (piso.valorUnitarioTabela) F("VALOR_UNITARIO_TABELA").setAsFloat(*piso.valorUnitarioTabela);
  if (piso.valorUnitarioMinimo) F("VALOR_UNITARIO_MINIMO").setAsFloat(*piso.valorUnitarioMinimo);
  if (piso.validaMaximo) {
    c.necessitaAprovacao = editor_.categoriaNecessitaAprovacao();
    const auto teto = validaValorMaximoItem(e.valorUnitario, preco.PRECO_LIBERADO, preco.PRECO_MAXIMO, campanha,
                                            c.necessitaAprovacao, configuracao("CALCULO_FATURAMENTO"));
    if (!teto.aviso.isEmpty()) ui::prompts().warning(teto.aviso);
    if (teto.recusa) recusa(*teto.recusa);
  }

  // The table price of a composed commission.
  const Value composicao = db::scalar(sql::TipoComissao, {{"codigo_representante",
                                                           pedido().fieldByName("CODIGO_REPRESENTANTE").value()}});
  if (composicao.asString() == "O") {
    if (configuracao("VALOR_UNITARIO_TABELA_PRECO") != QLatin1String("T")) {
      F("VALOR_UNITARIO_TABELA").setAsFloat(preco.PRECO_MINIMO_TABELA);
    } else {
      F("VALOR_UNITARIO_TABELA")
          .setValue(db::scalar("SELECT /*PRG#270*/ VARNO_VEN.PKG_TABELA_PRECO.valor_unitario_tabela("
                               ":SEQUENCIAL_TABELA_PRECO, :SEQUENCIAL_PRODUTO, :SEQUENCIAL_LINHA, "
                               ":SEQUENCIAL_CONDICAO_PAGAMENTO, :CODIGO_CLIENTE, :SEQUENCIAL_REGIAO_VENDA) valor_tabela "
                               "FROM DUAL",
                               {{"SEQUENCIAL_TABELA_PRECO", T},
                                {"SEQUENCIAL_PRODUTO", F("SEQUENCIAL_PRODUTO").value()},
                                {"SEQUENCIAL_LINHA", c.sequencial_linha},
                                {"SEQUENCIAL_CONDICAO_PAGAMENTO", pedido().fieldByName("SEQUENCIAL_CONDICAO_PAGAMENTO").value()},
                                {"CODIGO_CLIENTE", pedido().fieldByName("CODIGO_CLIENTE").value()},
                                {"SEQUENCIAL_REGIAO_VENDA", pedido().fieldByName("SEQUENCIAL_REGIAO_VENDA").value()}}));
    }
  }

  // The order's row is locked until the save ends, so two sessions adding to one order check
  // their limits one after the other, each against the total the other left; a changed item is
  // saved only while nobody else changed or deleted it since it was read.
  gravacao_ = std::make_unique<db::Transacao>();
  const double totalPedido = totalGravado(true);
  if (editando && q.updateStatus() != db::UpdateStatus::Inserted)
    editor_.Q_Item_Pedido().checkRowUnchanged("VARNO_VEN.ITEM_PEDIDO", "SEQUENCIAL_ITEM_PEDIDO");
  {
    auto& p = pedido();
    if (!p.isEditing()) p.edit();
    p.fieldByName("VALOR_TOTAL").setAsFloat(totalPedido);
  }

  // What the item adds to the order; written to the order only once every check has passed.
  double D = inserindo ? F("VALOR_TOTAL").asFloat() : F("VALOR_TOTAL").asFloat() - F("VALOR_TOTAL").oldValue().asFloat();
  D = ArredondaValor(2, D);
  if (inserindo || (editando && D > 0)) {
    const QString tipoLimite = editor_.reabreCliente();
    const auto limite = [&](const QString& texto) {
      ui::prompts().message(ui::MsgKind::Warning, texto, ui::MsgButtons::Ok, kAdvertencia);
      focaVolta();
      ui::silentAbort();
    };
    if (editor_.UltrapassouLimiteCredito(D, true))
      limite(QStringLiteral("Valor do Pedido Ultrapassou o limite de Crédito do Cliente !"));
    else if (tipoLimite == QLatin1String("D")) {
      if (editor_.UltrapassouLimiteDia(D)) limite(QStringLiteral("Valor do Pedido Ultrapassou o limite por Dia do Cliente !"));
    } else if (editor_.UltrapassouLimitePedido(D)) {
      limite(QStringLiteral("Valor do Pedido Ultrapassou o limite por Pedido do Cliente !"));
    }
  }

  if (db::scalar(" select /*PRG#270*/ 1 from varno_ven.item_preco where sequencial_produto = :sequencial_produto "
                 "and sequencial_tabela_preco = :sequencial_tabela_preco",
                 {{"sequencial_produto", F("SEQUENCIAL_PRODUTO").value()}, {"sequencial_tabela_preco", T}})
          .isNull())
    abortaComAviso(QStringLiteral("Este produto não pertence à esta tabela! "));

  if (origem != QLatin1String("BO")) {
    db::Query x;
    x.sql().setText(sql::ExpedidoItem);
    x.paramByName("sequencial_item_pedido").setValue(F("SEQUENCIAL_ITEM_PEDIDO").value());
    x.open();
    if (!x.isEmpty() && x.fieldByName("tem_item_lote").asFloat() > 0) {
      F("QUANTIDADE_EXPEDIDO").setValue(x.fieldByName("quantidade_expedido").value());
      F("QUANTIDADE_PESO").setValue(x.fieldByName("quantidade_peso").value());
      F("EXPEDIDO_ITEM").setValue(x.fieldByName("expedido").value());
    } else {
      F("QUANTIDADE_EXPEDIDO").setAsFloat(0);
      F("QUANTIDADE_PESO").setAsFloat(0);
      F("EXPEDIDO_ITEM").setAsFloat(0);
    }
  }
  if (tela && F("QUANTIDADE").asFloat() > tela->Quantidade()) F("EXPEDIDO_ITEM").setAsFloat(0);
  if (!editor_.ProcessoSimplificadoExpedicaoManual()) {
    const auto modo = F("MODO_EMBARQUE").asString();
    if (modo == "B")
      F("EXPEDIDO_ITEM").setAsFloat(1);
    else if (modo == "L" && F("QUANTIDADE_EXPEDIDO").asFloat() == 0 && F("QUANTIDADE_PESO").asFloat() == 0)
      F("EXPEDIDO_ITEM").setAsFloat(0);
  }

  // The price is kept with four decimals (cut), or raised to the campaign price.
  if (F("VALOR_UNITARIO").asFloat() < precoFifo && campanha > 0)
    F("VALOR_UNITARIO").setAsFloat(precoFifo);
  else
    F("VALOR_UNITARIO").setAsFloat(TruncaValor(4, F("VALOR_UNITARIO").asFloat()));
  if (F("VALOR_UNITARIO").asFloat() == 0) {
    ui::prompts().error(QStringLiteral("O item está com o valor unitário zerado. Verifique!"));
    if (tela && tela->visivel()) tela->foca(CampoItem::ValorUnitario);
    ui::silentAbort();
  }

  const auto codigoFat = QString::fromStdString(F("CODIGO_PRODUTO_FATURAMENTO").asString()).trimmed();
  if (F("CODIGO_PRODUTO_FATURAMENTO").isNull())
    F("SEQUENCIAL_PRODUTO_FATURAMENTO").setValue(Value());
  else
    F("SEQUENCIAL_PRODUTO_FATURAMENTO")
        .setValue(common::RetornaValorCampo("varno_ven.produto", "sequencial_produto", "codigo_produto", "",
                                            F("CODIGO_PRODUTO_FATURAMENTO").value()));
  const auto unidadeFat = QString::fromStdString(F("UNIDADE_MEDIDA_FATURAMENTO").asString()).trimmed();
  if (!unidadeFat.isEmpty()) {
    const QString produto = codigoFat.isEmpty() ? qs(F("CODIGO_PRODUTO").asString()).trimmed() : codigoFat;
    if (db::scalar(sql::UnidadeFaturamento,
                   {{"CODIGO_UNIDADE_FATURAMENTO", ss(unidadeFat)}, {"CODIGO_PRODUTO", ss(produto)}})
            .isNull())
      abortaComAviso(QStringLiteral("Unidade de Medida não permitida! É preciso cadastrar esta unidade de medida nas "
                                    "conversões de unidade do cadastro de produto."));
  }
  if (tela && tela->vVisualizaCriterioFat() == 1 && unidadeFat == tela->vUnidadeMedida()) {
    ui::prompts().error(QStringLiteral("A unidade de medida do critério de faturamento tem que ser diferente da unidade "
                                       "de medida informada no folder geral opção \"Tipo de Medida\"."));
    tela->foca(CampoItem::UnidadeFaturamento);
    ui::silentAbort();
  }
  if (tela) tela->VerificaExpedicao();
  if (editando && origem != QLatin1String("BO") && tela && !tela->ValidaPermissaoUsuario(F("COMISSAO").asFloat()))
    ui::silentAbort();

  if (editando && (mudou("SEQUENCIAL_PRODUTO_FATURAMENTO") || mudou("UNIDADE_MEDIDA_FATURAMENTO") ||
                   mudou("QUANTIDADE_FATURAMENTO") || mudou("VALOR_UNITARIO_FATURAMENTO") ||
                   mudou("SEQUENCIAL_PRODUTO") || mudou("QUANTIDADE") ||
                   (mudou("VALOR_UNITARIO") && tela && tela->vVisualizaCriterioFat() == 1)) &&
      configuracao("UTILIZA_PEDIDO_PLATAFORMA") == QLatin1String("1")) {
    const Value chave = F("SEQUENCIAL_PEDIDO").value();
    if (fp("PEDIDO_PLATAFORMA") == 1) {
      db::Query g;
      g.sql().setText(sql::PedidoAgrupadoPlataforma);
      g.paramByName("SEQUENCIAL_PEDIDO").setValue(chave);
      g.open();
      if (!g.isEmpty()) {
        ui::prompts().error(QStringLiteral("Alteração não permitida! O Pedido já foi agrupado pelo programa de "
                                           "Agrupamento de Pedidos!"));
        ui::silentAbort();
      }
    } else if (!db::scalar(sql::PedidoAgrupado, {{"SEQUENCIAL_PEDIDO", chave}}).isNull()) {
      ui::prompts().error(QStringLiteral("Alteração não permitida! Este Pedido foi gerado pelo Agrupamento de Pedidos. "
                                         "É necessário Desfazer o Agrupamento para efetuar a alteração!"));
      ui::silentAbort();
    }
  }

  if (db::scalar("SELECT P.SITUACAO FROM VARNO_VEN.PEDIDO P WHERE P.SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO",
                 {{"SEQUENCIAL_PEDIDO", F("SEQUENCIAL_PEDIDO").value()}})
          .asString() == "F") {
    ui::prompts().error(QStringLiteral("Alteração não permitida! O Pedido já foi faturado!"));
    ui::silentAbort();
  }

  if (origem == QLatin1String("BO") && mudou("QUANTIDADE")) {
    const double quantidade = F("QUANTIDADE").asFloat(), pesoBruto = F("PESO_BRUTO").asFloat();
    if (F("TIPO_UNIDADE_MEDIDA").asString() != "P" && F("TIPO_UNIDADE_MEDIDA").asString() != "KG") {
      F("QUANTIDADE_EXPEDIDO").setAsFloat(quantidade);
      const auto unidadeProduto = db::scalar("SELECT CODIGO_UNIDADE_MEDIDA FROM VARNO_VEN.PRODUTO WHERE "
                                             "SEQUENCIAL_PRODUTO = :p", {{"p", F("SEQUENCIAL_PRODUTO").value()}});
      const double embalagem = F("QUANTIDADE_EMBALAGEM").asFloat();
      F("QUANTIDADE_PESO").setAsFloat(unidadeProduto.asString() == "P" || embalagem == 0
                                          ? quantidade * pesoBruto
                                          : quantidade * pesoBruto / embalagem);
    } else {
      F("QUANTIDADE_PESO").setAsFloat(quantidade);
      F("QUANTIDADE_EXPEDIDO").setAsFloat(pesoBruto == 0 ? 0 : ArredondaValor(0, quantidade / pesoBruto));
    }
    const double bruto = db::scalar(" SELECT varno_ven.peso_bruto_produto(:p_sequencial_produto,:p_peso_refaturar,0,"
                                    ":p_quantidade_refaturar) qtde_peso_bruto FROM dual",
                                    {{"p_sequencial_produto", F("SEQUENCIAL_PRODUTO").value()},
                                     {"p_peso_refaturar", F("QUANTIDADE").value()},
                                     {"p_quantidade_refaturar", F("QUANTIDADE_EXPEDIDO").value()}})
                             .asFloat();
    if (bruto > 0) F("QUANTIDADE_PESO_BRUTO").setAsFloat(bruto);
  }

  if (c.v_codigo_pais_empresa == 5860 && c.v_total_itens_nota > 0) {
    const double itens = db::scalar(" select count(1) + 1 quantidade_itens from varno_ven.item_pedido where "
                                    "sequencial_pedido = :sequencial_pedido and sequencial_item_pedido <> "
                                    ":sequencial_item_pedido",
                                    {{"sequencial_pedido", F("SEQUENCIAL_PEDIDO").value()},
                                     {"sequencial_item_pedido", F("SEQUENCIAL_ITEM_PEDIDO").value()}})
                             .asFloat();
    if (itens > c.v_total_itens_nota) {
      ui::prompts().error(QStringLiteral("Este pedido excedeu o total de %1 itens! Por favor, gere um novo pedido! ")
                              .arg(static_cast<long long>(c.v_total_itens_nota)));
      focaVolta();
      ui::silentAbort();
    }
  }

  if (c.vExigeInfPedidoCompraXML == 1) {
    if (F("CODIGO_ITEM_PEDIDO_CLIENTE").asFloat() <= 0)
      recusa({.mensagem = QStringLiteral("ATENÇÃO! É obrigatório informar o Item Pedido Cliente. Por favor verifique!"),
              .foco = CampoItem::ItemPedidoCliente});
    if (F("CODIGO_PRODUTO_CLIENTE").asString().empty())
      recusa({.mensagem = QStringLiteral("ATENÇÃO! É obrigatório informar o Código Produto Cliente. Por favor verifique!"),
              .foco = CampoItem::CodigoProdutoCliente});
  }
  if (c.vExigeInfQtdeAuxiliar == 1 && F("MODO_EMBARQUE").asString() == "B" && F("QUANTIDADE_AUXILIAR").asFloat() <= 0)
    recusa({.mensagem = QStringLiteral("ATENÇÃO! É obrigatório informar a Quantidade Auxiliar. Por favor verifique!"),
            .foco = CampoItem::QuantidadeAuxiliar});

  // Derived columns and the stored measure codes.
  const auto tipo = F("TIPO_UNIDADE_MEDIDA").asString();
  if ((tipo == "P" || tipo == "KG") && tela) F("PESO_MEDIO_ESTOQUE").setAsFloat(tela->xPeso());
  // Units of a product sold by the kilogram are valued at an average weight: the item keeps
  // the one the screen valued it with, so every reader values it alike.
  if ((tipo == "U" || tipo == "UN") && tela && F("CODIGO_UNIDADE_MEDIDA").asString() == "KG" &&
      F("PESO_MEDIO_ESTOQUE").isNull() && tela->xPeso() > 0)
    F("PESO_MEDIO_ESTOQUE").setAsFloat(tela->xPeso());
  F("QUANTIDADE_ITEM").setAsFloat(qtdUnidades);
  F("PESO_ITEM").setAsFloat(peso);
  if (tipo == "KG") F("TIPO_UNIDADE_MEDIDA").setAsString("P");
  if (tipo == "UN") F("TIPO_UNIDADE_MEDIDA").setAsString("U");

  // Every check passed: the order total grows by the item's value (a refused post added nothing).
  auto& p = pedido();
  if (!p.isEditing()) p.edit();
  p.fieldByName("VALOR_TOTAL").setAsFloat(ArredondaValor(2, totalPedido + D));
}

// ---- after post ----

void ItensPedido::Q_Item_PedidoAfterPost() {
  auto& q = item();
  auto& c = editor_.campos();
  try {
    if (q.updatesPending()) q.applyUpdates();
    if (fp("DISTRIBUICAO_REDE") == 1)
      db::exec(sql::DistribuicaoRedeItem, {{"SEQUENCIAL_ITEM_PEDIDO", q.fieldByName("SEQUENCIAL_ITEM_PEDIDO").value()},
                                           {"SEQUENCIAL_PEDIDO", pedido().fieldByName("SEQUENCIAL_PEDIDO").value()}});
    if (gravacao_) gravacao_->commit();
  } catch (...) {
    gravacao_.reset();
    throw;
  }
  gravacao_.reset();
  mostraTotalGravado();
  reabrePeso();
  editor_.vExecutouAtualizacaoLimiteCredCliente() = false;
  editor_.HabilitaCondicaoPagamento();
  editor_.atualizaCreditoCliente();

  if (editor_.parametros().corteAutomaticoPedido == 1 && q.fieldByName("MODO_EMBARQUE").asString() == "L" && tela) {
    double disponivel = 0;
    if (const auto estoque = tela->estoqueVenda())
      disponivel = q.fieldByName("TIPO_UNIDADE_MEDIDA").asString() == "U" ? estoque->first : estoque->second;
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
  const double total = item().active() ? item().fieldByName("TOTAL_QUANTIDADE_ITEM").asFloat() : 0;
  p.fieldByName("RESTANTE_MIX_PRODUTO").setAsFloat(RestanteMix(fp("QUANTIDADE_PREVISTA"), total));
  atualizaPrecoMinimoItens();
}

void ItensPedido::btnCalcularClick() {
  if (!editor_.botaoHabilitado("btnCalcular")) return;
  auto& p = pedido();
  auto& c = editor_.campos();
  const auto salvaOuDescarta = [&] {
    if (alterarPedido())
      editor_.Grava();
    else
      p.cancel();
    p.edit();
  };
  if (fp("RESTANTE_MIX_PRODUTO") > 0) {
    if (ui::prompts().message(ui::MsgKind::Confirmation,
                              QStringLiteral("ATENÇÃO! A Quantidade Prevista Negociada não foi atingida. Deseja "
                                             "atualizar a quantidade prevista e prosseguir?\r\n(Obs: O Valor Unitário "
                                             "Mínimo será calculado com base na nova quantidade prevista)."),
                              ui::MsgButtons::YesNo) != ui::mrYes)
      ui::silentAbort();
    if (p.isEditing()) {
      editor_.modifica_item() = true;
      salvaOuDescarta();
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
  if (q.updatesPending()) q.cancelUpdates();
  q.disableControls();
  try {
    const auto base = argumentosPedido();
    for (q.first(); !q.eof(); q.next()) {
      auto a = base;
      a.SEQ_PRODUTO = q.fieldByName("SEQUENCIAL_PRODUTO").asFloat();
      a.SEQUENCIAL_LINHA = c.sequencial_linha;
      a.QUANTIDADE_PREVISTA = q.fieldByName("TOTAL_QUANTIDADE_ITEM").asFloat();
      a.SEQUENCIAL_ITEM_PEDIDO = q.fieldByName("SEQUENCIAL_ITEM_PEDIDO").asFloat();
      a.ID_CAMPANHA_FIFO = q.fieldByName("ID_CAMPANHA_FIFO").asFloat();
      buscaPrecoTabela(a);
      const auto preco = linhaPreco();
      if (preco.PRECO_MINIMO > 0)
        db::exec("UPDATE VARNO_VEN.ITEM_PEDIDO SET VALOR_UNITARIO = :VALOR_UNITARIO, PESO_MINIMO_NEGOCIADO = "
                 ":PESO_MINIMO_NEGOCIADO, VALOR_UNITARIO_TABELA = :VALOR_UNITARIO_TABELA, VALOR_UNITARIO_MINIMO = "
                 ":VALOR_UNITARIO_MINIMO WHERE SEQUENCIAL_ITEM_PEDIDO = :SEQUENCIAL_ITEM_PEDIDO",
                 {{"VALOR_UNITARIO", preco.PRECO_MINIMO},
                  {"PESO_MINIMO_NEGOCIADO", q.fieldByName("PESO_MINIMO_NEGOCIADO").value()},
                  {"VALOR_UNITARIO_TABELA", preco.PRECO_MINIMO_TABELA},
                  {"VALOR_UNITARIO_MINIMO", preco.PRECO_MINIMO},
                  {"SEQUENCIAL_ITEM_PEDIDO", q.fieldByName("SEQUENCIAL_ITEM_PEDIDO").value()}});
      if (q.updatesPending()) q.cancelUpdates();
    }
  } catch (...) {
    q.enableControls();
    reabreItens();
    throw;
  }
  q.enableControls();
  reabreItens();
  // The order total follows its re-priced items (the database kept it with each update).
  mostraTotalGravado();
}

}  // namespace varno::orderitems
