// The order editor's item commands.
#include "orderitems/ComandosItens.h"

#include "common/RotinasBanco.h"
#include "orderitems/ComandosItens_Sql.h"
#include "platform/db/Transacao.h"
#include "platform/ui/Abort.h"
#include "platform/ui/ModalResult.h"
#include "platform/ui/Prompts.h"

namespace varno::orderitems {

using db::Value;

namespace {

const QString kAdvertencia = QStringLiteral(".:: Advertência ::.");
}  // namespace

// Prepares the two re-invoicing datasets: one lists the bulletin's products, the other inserts
// them as order items. The event handlers capture this, so the object must stay at its address
// while the datasets can fire them.
ComandosItens::ComandosItens(ItensPedido& itens) : itens_(itens) {
  Q_boletim_ocorrencia_dev_item.setName("Q_boletim_ocorrencia_dev_item");
  Q_boletim_ocorrencia_dev_item.sql().setText(sql::BoletimItens);
  Q_IncluirItemRefaturamento.setName("Q_IncluirItemRefaturamento");
  Q_IncluirItemRefaturamento.sql().setText(sql::ItensRefaturados);
  // With cached updates a post does not reach the database by itself. The after-post handler
  // applies it, using the insert statement of UpdQ_Item_Refaturado.
  Q_IncluirItemRefaturamento.setCachedUpdates(true);
  UpdQ_Item_Refaturado.insertSql().setText(sql::InsereItemRefaturado);
  Q_IncluirItemRefaturamento.setUpdateObject(&UpdQ_Item_Refaturado);
  Q_IncluirItemRefaturamento.beforePost = [this](db::Dataset&) { Q_IncluirItemRefaturamentoBeforePost(); };
  Q_IncluirItemRefaturamento.afterPost = [this](db::Dataset&) { Q_IncluirItemRefaturamentoAfterPost(); };
}

ComandosItens::~ComandosItens() = default;

void ComandosItens::comando(bool& executando, const std::function<void(FormularioItem&)>& trabalho,
                            bool reabreSempre) {
  // Shared frame of the add, change and delete commands. Each passes its own flag, so a second
  // click while the same command runs is ignored. An early return inside trabalho still goes
  // through the normal clean-up and the weight re-read below.
  if (executando || !criaFormulario) return;
  executando = true;
  std::unique_ptr<FormularioItem> form;
  // The order matters: itens_ lets go of the screen before the form that owns it is destroyed, and
  // the flag is released last, so the command cannot start again while its form is being torn
  // down.
  const auto fim = [&] {
    itens_.tela = nullptr;
    form.reset();
    executando = false;
  };
  try {
    // Creation is inside the try, so a form that fails to build also releases the flag.
    form = criaFormulario();
    itens_.tela = &form->tela();
    trabalho(*form);
  } catch (...) {
    // Aborts and errors take the same clean-up as success and are then passed on. The re-reads
    // come after the form is gone, so they run with itens_.tela null.
    fim();
    itens_.reabrePeso();
    if (reabreSempre) itens_.reabreItens();
    throw;
  }
  fim();
  itens_.reabrePeso();
  if (reabreSempre) itens_.reabreItens();
}

void ComandosItens::B_AdicionaClick() {
  // The planned quantity is required only when vExibirQtdeNegociadaMixProduto is on. The check
  // runs before comando, so a refusal creates no form and changes neither the header nor the
  // items.
  const QString previsto = editor().textoQuantidadePrevista().trimmed();
  if (editor().vExibirQtdeNegociadaMixProduto() && (previsto == QLatin1String("0") || previsto.isEmpty())) {
    ui::prompts().information(QStringLiteral("Por favor Informe a Quantidade Prevista, não pode ser 0"));
    ui::silentAbort();
  }
  editor().Visualiza_Descontos();
  comando(adicionando_, [this](FormularioItem& form) {
    if (!editor().botaoHabilitado("B_Adiciona")) return;
    auto& pedido = editor().pedido();
    // Header edits are saved before the new item is entered, and the header then returns to edit
    // mode so the user can go on. modifica_item is set before Grava: false here, true when an
    // existing item is changed.
    if (pedido.isEditing()) {
      editor().modifica_item() = false;
      editor().Grava();
      pedido.edit();
    }
    auto& q = editor().Q_Item_Pedido();
    // Drops changes still cached from earlier work, so they are not carried along with the new
    // record.
    if (q.updatesPending()) q.cancelUpdates();
    form.NovoRegistro(q);
  }, true);
  // Runs after comando has re-read the items, so the lock reflects the list as it now stands. An
  // exception from comando skips it.
  travaCabecalho();
}

void ComandosItens::travaCabecalho() {
  auto& c = editor().campos();
  // The lock depends on whether the order has items, together with the filter and representative
  // settings of the screen. realiza_consulta is cleared when there are items and left as it was
  // when there are none.
  const bool temItens = !editor().Q_Item_Pedido().isEmpty();
  editor().aplicaTravaCabecalho(
      TravaCabecalhoItens(temItens, c.vFiltro_digitacao_pedido, c.vRepresentanteDigitando, c.vTipoRepresentante));
  if (temItens) editor().realiza_consulta() = 0;
}

void ComandosItens::B_AlteraClick() {
  auto& q = editor().Q_Item_Pedido();
  // With no item to change, the click only sets realiza_consulta to 1. B_ExcluiClick does the
  // same.
  if (q.isEmpty()) {
    editor().realiza_consulta() = 1;
    return;
  }
  editor().realiza_consulta() = 0;
  comando(alterando_, [this, &q](FormularioItem& form) {
    if (!editor().botaoHabilitado("B_Altera")) return;
    auto& pedido = editor().pedido();
    if (pedido.isEditing()) {
      editor().modifica_item() = true;
      // alterarPedido decides what happens to unsaved header edits: true stores them, false
      // discards them. Either way the header is put back in edit mode before the item form opens.
      if (itens_.alterarPedido())
        editor().Grava();
      else
        pedido.cancel();
      pedido.edit();
    }
    form.AlteraRegistro(q);
    // Re-read here, not by comando, whose last argument is false: a disabled button or a failed
    // change therefore leaves the item list as it is.
    itens_.reabreItens();
  }, false);
}

void ComandosItens::B_ExcluiClick() {
  auto& q = editor().Q_Item_Pedido();
  if (q.isEmpty()) {
    editor().realiza_consulta() = 1;
    return;
  }
  editor().realiza_consulta() = 0;
  comando(excluindo_, [this, &q](FormularioItem& form) {
    if (!editor().botaoHabilitado("B_Exclui")) return;
    auto& pedido = editor().pedido();
    if (pedido.isEditing()) {
      editor().Grava();
      pedido.edit();
    }
    // Read after the header was saved and before the delete lowers it, so the catch below has the
    // right value to put back.
    const double total = pedido.fieldByName("VALOR_TOTAL").asFloat();
    try {
      form.ExcluiRegistro(q, true, 0);
    } catch (...) {
      // The delete was rolled back: so is the order total it had lowered.
      if (!pedido.isEditing()) pedido.edit();
      pedido.fieldByName("VALOR_TOTAL").setAsFloat(total);
      throw;
    }
    itens_.reabreItens();
  }, false);
}

// Replaces the current item by its product's components, all of it in one transaction.
void ComandosItens::b_ComposicaoClick() {
  auto& q = editor().Q_Item_Pedido();
  // An item still being inserted is refused, since the command replaces an item that is already in
  // the list.
  if (!editor().botaoHabilitado("b_Composicao") || q.isEmpty() || q.state() == db::DatasetState::Insert) return;
  auto& pedido = editor().pedido();
  db::Query composicao;
  composicao.sql().setText(sql::Composicao);
  // Kept from before the transaction, because removing the item can change the header total and a
  // rollback in the database does not reset the field on screen.
  const double total = pedido.fieldByName("VALOR_TOTAL").asFloat();
  {
    // The inner block ends the transaction object's life before the re-reads that follow it.
    db::Transacao t;
    try {
      if (pedido.isEditing()) {
        editor().Grava();
        if (refaturamento) refaturamento->setPedido(&pedido);
        pedido.edit();
      }
      composicao.paramByName("SEQUENCIAL_PRODUTO").setValue(q.fieldByName("SEQUENCIAL_PRODUTO").value());
      composicao.open();
      if (composicao.isEmpty()) {
        ui::prompts().information(QStringLiteral("Este produto não possui composição!"));
        // The commit keeps the header saved above even though nothing is replaced. The abort then
        // leaves through its own catch, which skips the rollback and the restoring of the total.
        t.commit();
        ui::silentAbort();
      }
      // Removed only once the composition is known to have rows, so a product without components
      // keeps its item.
      q.remove();
      // The measure of the bulletin's product the re-invoicing command listed; without that list,
      // each component's own measure (an item is never stored without one).
      const Value tipoBoletim = Q_boletim_ocorrencia_dev_item.active() && !Q_boletim_ocorrencia_dev_item.isEmpty()
                                    ? Q_boletim_ocorrencia_dev_item.fieldByName("TIPO_UNIDADE_MEDIDA").value()
                                    : Value();
      // Components enter with quantity and unit price 0, so they add nothing to the order's value.
      // A null load permission is stored as null, not as 0.
      for (composicao.first(); !composicao.eof(); composicao.next()) {
        const Value filho = composicao.fieldByName("SEQUENCIAL_PRODUTO_FILHO").value();
        const Value permite = db::scalar(sql::PermiteCarregarComponente, {{"SEQUENCIAL_PRODUTO", filho}});
        const Value tipo = !tipoBoletim.isNull()
                               ? tipoBoletim
                               : db::scalar(sql::TipoUnidadeComponente, {{"SEQUENCIAL_PRODUTO", filho}});
        db::exec(sql::InsereComponente,
                 {{"SEQUENCIAL_PEDIDO", pedido.fieldByName("SEQUENCIAL_PEDIDO").value()},
                  {"SEQUENCIAL_PRODUTO", filho},
                  {"QUANTIDADE", 0},
                  {"VALOR_UNITARIO", 0},
                  {"TIPO_UNIDADE_MEDIDA", tipo},
                  {"PERMITE_CARREGAR_PRODUCAO_DIA", permite.isNull() ? Value() : Value(permite.asInteger())}});
      }
      t.commit();
    } catch (const ui::Abort&) {
      throw;
    } catch (...) {
      t.rollback();  // before the items are read again
      if (!pedido.isEditing()) pedido.edit();
      pedido.fieldByName("VALOR_TOTAL").setAsFloat(total);
      itens_.reabreItens();
      throw;
    }
  }
  // Reached only after the commit, so items, weight and total are shown from what was stored.
  itens_.reabreItens();
  itens_.reabrePeso();
  itens_.mostraTotalGravado();
}

// ---- re-invoicing of a return bulletin ----

void ComandosItens::B_AdicionaItensClick() {
  // Adds the products of a return bulletin to the order. The header is saved and the romaneio
  // generated first, then the client's SITUACAO_SINTEGRA is checked, and last each listed product
  // becomes an item in its own transaction. One product's failure therefore does not undo the
  // items before it.
  const bool habilitado = editor().botaoHabilitado("B_AdicionaItens");
  auto& pedido = editor().pedido();
  if (habilitado && refaturamento && pedido.isEditing()) {
    try {
      editor().Grava();
      refaturamento->setPedido(&pedido);
    } catch (const ui::Abort&) {
      // An abort ends the command with no further message, while other errors are shown by the
      // next handler. In both cases no item is added.
      return;
    } catch (...) {
      // The header could not be saved: say why, and add nothing.
      ui::handleError(std::current_exception());
      return;
    }
    pedido.edit();
    // Read after Grava, so it is the key of the saved order. The same key serves to generate the
    // romaneio and, if that fails, to undo it.
    const double chavePedido = pedido.fieldByName("SEQUENCIAL_PEDIDO").asFloat();
    try {
      refaturamento->GerarRomaneioRefaturamento(refaturamento->boletim(), chavePedido);
    } catch (const std::exception& e) {
      refaturamento->DesfazerRefaturamento(chavePedido);
      ui::prompts().error(QStringLiteral("Não foi possível incluir o pedido. \r") + QString::fromUtf8(e.what()));
      return;
    }
  }
  const QString sintegra = QString::fromStdString(pedido.fieldByName("SITUACAO_SINTEGRA").asString());
  if (sintegra == QLatin1String("B")) {
    ui::prompts().error(QStringLiteral("Operação não permitida! O Cliente está com a Situação Bloqueado na Sefaz."));
    ui::silentAbort();
  }
  // "N" asks the user. A yes turns the value into "F", which matches neither check, so a later
  // click with that value does not ask again.
  if (sintegra == QLatin1String("N")) {
    if (ui::prompts().message(ui::MsgKind::Confirmation,
                              QStringLiteral("Não foi possível consultar o Cliente na Sefaz.\rDeseja continuar a "
                                             "digitação do pedido?\rObs.: Pode ocasionar problema ao enviar a nota para "
                                             "a Sefaz caso o cliente tenha restrição."),
                              ui::MsgButtons::YesNo, QStringLiteral(" ")) != ui::mrYes)
      ui::silentAbort();
    if (!pedido.isEditing()) pedido.edit();
    pedido.fieldByName("SITUACAO_SINTEGRA").setAsString("F");
  }
  if (habilitado && refaturamento) {
    const double boletim = refaturamento->boletim();
    const Value chavePedido = pedido.fieldByName("SEQUENCIAL_PEDIDO").value();
    auto& lista = Q_boletim_ocorrencia_dev_item;
    // Closed and reopened so that the list is read again with the current bulletin and client.
    lista.close();
    lista.paramByName("ID_BOLETIM_OCORRENCIA_DEV").setAsFloat(boletim);
    lista.paramByName("CLIENTE_REFATURAMENTO").setValue(pedido.fieldByName("CODIGO_CLIENTE").value());
    lista.open();
    auto& inc = Q_IncluirItemRefaturamento;
    for (lista.first(); !lista.eof(); lista.next()) {
      const Value produto = lista.fieldByName("SEQUENCIAL_PRODUTO").value();
      const Value permite = db::scalar(sql::PermiteCarregarRefaturado, {{"sequencial_produto", produto}});
      // A failed lookup is an error, not a product that is not yet on the order.
      if (!common::RetornaValorCampo("VARNO_VEN.ITEM_PEDIDO", "SEQUENCIAL_ITEM_PEDIDO", "SEQUENCIAL_PRODUTO",
                                     " SEQUENCIAL_PEDIDO = " + std::to_string(static_cast<long long>(chavePedido.asFloat())),
                                     produto)
               .isNull())
        continue;
      db::StoredProc sp;
      sp.setStoredProcName("VARNO_VEN.PKG_BOLETIM_PEDIDO_REFATURADO.QUANTIDADEREFATURAMENTO");
      sp.params().add("p_id_boletim_ocorrencia", db::FieldType::Float).setAsFloat(boletim);
      sp.params().add("p_sequencial_produto", db::FieldType::Float).setValue(produto);
      sp.params().add("p_sequencial_pedido_refatura", db::FieldType::Float).setAsFloat(0);
      sp.params().add("p_cliente_destino", db::FieldType::Float).setValue(lista.fieldByName("CLIENTE_DESTINO_REFATURAMENTO").value());
      for (const char* saida : {"p_quantidade_refaturar", "p_peso_refaturar", "p_qtde_peso_bruto_refatura"})
        sp.params().add(saida, db::FieldType::Float).setDirection(db::ParamDirection::Output);
      sp.execProc();
      const double quantidade = sp.paramByName("p_quantidade_refaturar").asFloat();
      const double peso = sp.paramByName("p_peso_refaturar").asFloat();
      // Both amounts must be positive. With quantity 5 and weight 0, for example, the product is
      // passed over and the loop goes on to the next.
      if (quantidade <= 0 || peso <= 0) continue;
      try {
        const double chave = common::ProximoSequencial("VARNO_VEN.SQ_ITEM_PEDIDO");
        // Opened by the first product that needs it and kept open for the following ones.
        if (!inc.active()) {
          inc.paramByName("P_SEQUENCIAL_PEDIDO").setValue(chavePedido);
          inc.open();
        }
        if (inc.state() != db::DatasetState::Insert) inc.append();
        const auto L = [&lista](const char* n) { return lista.fieldByName(n).value(); };
        const auto I = [&inc](const char* n) -> db::Field& { return inc.fieldByName(n); };
        const QString tipo = QString::fromStdString(L("TIPO_UNIDADE_MEDIDA").asString());
        I("SEQUENCIAL_ITEM_PEDIDO").setAsFloat(chave);
        I("SEQUENCIAL_PEDIDO").setValue(chavePedido);
        I("SEQUENCIAL_PRODUTO").setValue(produto);
        // The quantity follows the item's measure, because the before-post handler multiplies it
        // by the unit price. With quantity 10 and weight 152.5, measure "P" stores 152.5 and any
        // other stores 10.
        I("QUANTIDADE").setAsFloat(tipo == QLatin1String("P") ? peso : quantidade);
        I("QUANTIDADE_PESO_BRUTO").setValue(sp.paramByName("p_qtde_peso_bruto_refatura").value());
        I("VALOR_UNITARIO").setValue(L("VALOR_UNITARIO"));
        I("TIPO_UNIDADE_MEDIDA").setValue(L("TIPO_UNIDADE_MEDIDA"));
        I("PERMITE_CARREGAR_PRODUCAO_DIA").setValue(permite.isNull() ? Value() : Value(permite.asInteger()));
        I("VALOR_UNITARIO_TABELA").setValue(L("VALOR_UNITARIO_TABELA"));
        // Two ways to ship. "B" records the item as already shipped, with its full quantity and
        // weight and no quantity lock. "L" starts both shipped amounts at 0 and locks the item's
        // quantity with TRAVA_QTDE_ITEM_REFATURADO.
        if (L("RASTREABILIDADE_REFATURAMENTO").asFloat() == 0 || L("MODO_EMBARQUE").asString() == "B") {
          I("MODO_EMBARQUE").setAsString("B");
          I("TRAVA_QTDE_ITEM_REFATURADO").setAsFloat(0);
          I("QUANTIDADE_EXPEDIDO").setAsFloat(quantidade);
          I("QUANTIDADE_PESO").setAsFloat(peso);
        } else {
          I("MODO_EMBARQUE").setAsString("L");
          I("TRAVA_QTDE_ITEM_REFATURADO").setAsFloat(1);
          I("QUANTIDADE_EXPEDIDO").setAsFloat(0);
          I("QUANTIDADE_PESO").setAsFloat(0);
        }
        I("UNIDADE_MEDIDA_FATURAMENTO").setValue(L("UNIDADE_MEDIDA_FATURAMENTO"));
        I("VALOR_UNITARIO_FATURAMENTO").setValue(L("VALOR_UNITARIO_FATURAMENTO"));
        I("SEQUENCIAL_PRODUTO_FATURAMENTO").setValue(L("SEQUENCIAL_PRODUTO_FATURAMENTO"));
        // The list's own billing quantity only decides whether there is one. The stored figure
        // comes from the bulletin: PESO_BO when its unit is KG, otherwise QUANTIDADE_BO.
        if (L("QUANTIDADE_FATURAMENTO").isNull())
          I("QUANTIDADE_FATURAMENTO").setValue(Value());
        else
          I("QUANTIDADE_FATURAMENTO").setValue(L("CODIGO_UNIDADE_MEDIDA_BO").asString() == "KG" ? L("PESO_BO")
                                                                                               : L("QUANTIDADE_BO"));
        // Each item with the order's lock and its total, in a transaction of its own.
        db::Transacao t;
        // The post fires both handlers inside t: the first locks the order, checks the limits and
        // raises the total, the second sends the insert. The commit then releases them together.
        inc.post();
        t.commit();
      } catch (...) {
        // The limit check may have cancelled the record already, hence the test. The error stops
        // here and ends the loop: if the second of three products fails, the first stays on the
        // order and the third is not tried.
        if (inc.state() == db::DatasetState::Insert) inc.cancel();
        itens_.reabreItens();
        break;
      }
    }
    // The loop leaves the cursor elsewhere, so it goes back: the first row decides for the whole
    // order whether EXPEDIDO is set.
    lista.first();
    if (!lista.isEmpty() && lista.fieldByName("RASTREABILIDADE_REFATURAMENTO").asFloat() == 0)
      db::exec("UPDATE /*PRG #270*/ VARNO_VEN.PEDIDO SET EXPEDIDO = 1 WHERE SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO",
               {{"SEQUENCIAL_PEDIDO", chavePedido}});
  }
  itens_.reabreItens();
  itens_.reabrePeso();
}

void ComandosItens::Q_IncluirItemRefaturamentoBeforePost() {
  auto& inc = Q_IncluirItemRefaturamento;
  auto& pedido = editor().pedido();
  // The limits are checked against the total stored now, the order locked until the item is written.
  const double total = itens_.totalGravado(true);
  if (!pedido.isEditing()) pedido.edit();
  // The header gets the stored total before the limit checks, replacing a value on screen that may
  // be out of date.
  pedido.fieldByName("VALOR_TOTAL").setAsFloat(total);
  // The item's value, rounded to 2 places: 12.5 at 8.30 gives 103.75. A stored total of 1000.00
  // then becomes 1103.75 at the end of this handler.
  const double V = ArredondaValor(2, inc.fieldByName("QUANTIDADE").asFloat() * inc.fieldByName("VALOR_UNITARIO").asFloat());
  if (inc.state() == db::DatasetState::Insert && V > 0) {
    const QString tipoLimite = editor().reabreCliente();
    // Warns, drops the record and aborts, which stops the post before anything is sent to the
    // database.
    const auto limite = [&](const QString& texto) {
      ui::prompts().message(ui::MsgKind::Warning, texto, ui::MsgButtons::Ok, kAdvertencia);
      inc.cancel();
      ui::silentAbort();
    };
    // The credit limit is checked first, for every client. After it only one more applies: the
    // daily limit when tipoLimite is "D", the per-order limit otherwise.
    if (editor().UltrapassouLimiteCredito(V, true))
      limite(QStringLiteral("Valor do Pedido Ultrapassou o limite de Crédito do Cliente !"));
    else if (tipoLimite == QLatin1String("D")) {
      if (editor().UltrapassouLimiteDia(V)) limite(QStringLiteral("Valor do Pedido Ultrapassou o limite por Dia do Cliente !"));
    } else if (editor().UltrapassouLimitePedido(V)) {
      limite(QStringLiteral("Valor do Pedido Ultrapassou o limite por Pedido do Cliente !"));
    }
  }
  // Tested again because the client re-read and the limit checks ran since the header was put in
  // edit mode.
  if (!pedido.isEditing()) pedido.edit();
  pedido.fieldByName("VALOR_TOTAL").setAsFloat(ArredondaValor(2, pedido.fieldByName("VALOR_TOTAL").asFloat() + V));
}

void ComandosItens::Q_IncluirItemRefaturamentoAfterPost() {
  // Sends the cached insert while the caller's transaction is still open, so the item and the
  // order lock end with the same commit.
  if (Q_IncluirItemRefaturamento.updatesPending()) Q_IncluirItemRefaturamento.applyUpdates();
  itens_.mostraTotalGravado();
}

// ---- price release of the current item ----

void ComandosItens::btnLiberarPrecoVendaClick() {
  auto& q = editor().Q_Item_Pedido();
  if (q.isEmpty() || !liberacao) return;
  auto& pedido = editor().pedido();
  const auto P = [&pedido](const char* n) { return pedido.fieldByName(n).value(); };
  // A release is refused while part of the negotiated mix is still to be distributed.
  if (P("RESTANTE_MIX_PRODUTO").asFloat() > 0) {
    ui::prompts().error(QStringLiteral(
        "Não é permitido lançar Liberação de Preço enquanto a quantidade restante for maior que zero"));
    return;
  }
  // Looks for a release that already fits this client, representative, price table, company,
  // product and item. The issue date goes in without its time of day.
  const Value existente = db::scalar(
      sql::LiberacaoDoItem, {{"CODIGO_CLIENTE", P("CODIGO_CLIENTE")},
                             {"CODIGO_REPRESENTANTE", P("CODIGO_REPRESENTANTE")},
                             {"SEQUENCIAL_TABELA_PRECO", P("SEQUENCIAL_TABELA_PRECO")},
                             {"CODIGO_EMPRESA", P("CODIGO_EMPRESA")},
                             {"SEQUENCIAL_PRODUTO", q.fieldByName("SEQUENCIAL_PRODUTO").value()},
                             {"SEQUENCIAL_ITEM_PEDIDO", q.fieldByName("SEQUENCIAL_ITEM_PEDIDO").value()},
                             {"DATA_VENCIMENTO", Value(pedido.fieldByName("DATA_EMISSAO").asDateTime().date())},
                             {"QUANTIDADE", P("QUANTIDADE_PREVISTA")}});
  LiberacaoItem d;
  // The item's current unit price is passed in both cases. When a release exists, its id is the
  // only other thing passed; the remaining fields are filled just for a new one.
  d.PRECO_LIBERADO = q.fieldByName("VALOR_UNITARIO").asFloat();
  std::optional<double> id;
  if (!existente.isNull()) {
    id = existente.asFloat();
  } else {
    // The release takes the CODIGO_ENTIDADE_ codes of client and representative, while the search
    // above uses CODIGO_CLIENTE and CODIGO_REPRESENTANTE. The two sets must not be swapped.
    d.CODIGO_CLIENTE = P("CODIGO_ENTIDADE_CLIENTE").asFloat();
    d.CODIGO_EMPRESA = P("CODIGO_EMPRESA").asFloat();
    d.CODIGO_REPRESENTANTE = P("CODIGO_ENTIDADE_REPRESENTANTE").asFloat();
    d.SEQUENCIAL_TABELA_PRECO = P("SEQUENCIAL_TABELA_PRECO").asFloat();
    d.NUMERO_TABELA = P("NUMERO_TABELA").asFloat();
    d.CODIGO_PRODUTO = QString::fromStdString(q.fieldByName("CODIGO_PRODUTO").asString());
    d.DATA = P("DATA_EMISSAO");
    d.SEQUENCIAL_ITEM_PEDIDO = q.fieldByName("SEQUENCIAL_ITEM_PEDIDO").asFloat();
    const auto tipo = P("TIPO_QTDE_NEGOCIADA").asString();
    // The minimum weight follows the negotiation type: "P" takes the order's planned quantity, "I"
    // this item's own. Another type leaves the field at its default.
    if (tipo == "P")
      d.PESO_MINIMO_LIBERACAO = P("QUANTIDADE_PREVISTA").asFloat();
    else if (tipo == "I")
      d.PESO_MINIMO_LIBERACAO = q.fieldByName("QUANTIDADE_ITEM_FATOR").asFloat();
    d.SEQUENCIAL_CONDICAO_PAGAMENTO = P("SEQUENCIAL_CONDICAO_PAGAMENTO").asFloat();
    d.CODIGO_CONDICAO_PAGAMENTO = P("CODIGO_CONDICAO_PAGAMENTO").asFloat();
  }
  try {
    liberacao->abre(P("CODIGO_EMPRESA").asFloat(), d, id);
  } catch (...) {
    // The items are re-read on failure too, so the list shows what is stored before the error goes
    // on.
    itens_.reabreItens();
    throw;
  }
  itens_.reabreItens();
}

}  // namespace varno::orderitems
