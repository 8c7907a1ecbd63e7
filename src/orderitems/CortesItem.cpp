// Cuts of order items and the cut lists' discard and recovery.
#include "orderitems/CortesItem.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "common/RotinasBanco.h"
#include "orderitems/CortesItem_Sql.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/Transacao.h"
#include "platform/ui/Prompts.h"

namespace varno::orderitems {

namespace {
// Both the stored code "P" and the shown "KG" count as weight, so callers may pass either form.
// Any other text, an empty one included, is treated as a unit item.
bool peso(const QString& tipo) { return tipo == QLatin1String("P") || tipo == QLatin1String("KG"); }
long long mil(double v) { return std::llround(v * 1000.0); }
double tres(double v) { return static_cast<double>(mil(v)) / 1000.0; }
}  // namespace

int CasasCorte(const QString& tipoUnidade) { return peso(tipoUnidade) ? 3 : 0; }
QString MascaraCorte(const QString& tipoUnidade) {
  return peso(tipoUnidade) ? QStringLiteral("###,##0.000") : QStringLiteral("###,##0");
}

// The checks run in order and the first failure is returned; nullopt means the cut may go ahead.
// With an original quantity of 10, 4 already cut and 5 still held, the limit is min(10 - 4, 5) =
// 5, so 5 passes and 5.001 is refused. CortaItem calls it again with the values of the locked row.
std::optional<RecusaCorte> VerificaCorte(double quantidadeCortar, const QString& justificativa, double quantidade,
                                         double quantidadeOriginal, double quantidadeCorte) {
  // Tested after rounding, so 0.0004 is refused as zero rather than recorded as an empty cut.
  if (mil(quantidadeCortar) <= 0)
    return RecusaCorte::de(ui::MsgKind::Information, QString::fromUtf8("A quantidade à cortar deve ser maior que zero!"));
  if (justificativa.isEmpty())
    return RecusaCorte::de(ui::MsgKind::Information, QStringLiteral("A Justificativa deve ser preenchida!"),
                           CampoCorte::Justificativa);
  // Goods the item no longer holds cannot be cut again.
  const long long podeCortar = std::min(mil(quantidadeOriginal) - mil(quantidadeCorte), mil(quantidade));
  if (mil(quantidadeCortar) > podeCortar)
    return RecusaCorte::de(ui::MsgKind::Warning,
                           QString::fromUtf8("Operação não permitida! A Quantidade de Corte não pode ser "
                                             "maior que a Quantidade Original do item do pedido!"));
  return std::nullopt;
}

// An item that is not found leaves the batch count at 0 and also answers true; CortaItem is the
// one that raises an error for a missing item.
bool validaCorteProduto(const db::Value& sequencialItemPedido) {
  QString descricao;
  double lotes = 0;
  db::withQuery([&](db::Query& q) {
    q.sql().setText(sql::ItemEmExpedicao);
    q.paramByName("SEQUENCIAL_ITEM_PEDIDO").setValue(sequencialItemPedido);
    q.open();
    if (q.isEmpty()) return;
    descricao = QString::fromStdString(q.fieldByName("DESCRICAO").asString());
    lotes = q.fieldByName("TEM_ITEM_LOTE").asFloat();
  });
  if (lotes <= 0) return true;
  ui::prompts().information(QStringLiteral("ATENÇÃO: O produto ") + descricao +
                            QString::fromUtf8(" encontra-se em expedição! Não será possível realizar o corte de produtos."));
  return false;
}

// Calls must not be nested: the inner call would switch the mode off while the outer fn is still
// writing. The result of fn, or its exception, reaches the caller only after the switch-off
// statement was issued.
void EmModoReplicacao(const std::function<void()>& fn) {
  db::exec(sql::LigaReplicacao);
  try {
    fn();
  } catch (...) {
    db::exec(sql::DesligaReplicacao);
    throw;
  }
  db::exec(sql::DesligaReplicacao);
}

// Reads the item with its row locked, checks the cut against those values, lowers the quantity and
// then records the cut. An error at any step undoes all of it and is thrown on to the caller.
// Cutting 2.5 from an item of 10 with 1 already cut stores a quantity of 7.5 and a cut of 3.5.
void CortaItem(const db::Value& sequencialItemPedido, double quantidadeCortar, const QString& justificativa) {
  db::Transacao t;
  try {
    double quantidade = 0, original = 0, corte = 0;
    bool achou = false;
    db::withQuery(t.connection(), [&](db::Query& q) {
      q.sql().setText(sql::ItemACortar);
      q.paramByName("SEQUENCIAL_ITEM_PEDIDO").setValue(sequencialItemPedido);
      q.open();
      if (q.isEmpty()) return;
      achou = true;
      quantidade = q.fieldByName("QUANTIDADE").asFloat();
      original = q.fieldByName("QUANTIDADE_ORIGINAL").asFloat();
      corte = q.fieldByName("QUANTIDADE_CORTE").asFloat();
    });
    if (!achou) throw db::DbError("Item do pedido não encontrado.");
    // The stored row decides: another workstation may have cut the item meanwhile.
    if (const auto r = VerificaCorte(quantidadeCortar, justificativa, quantidade, original, corte))
      throw db::DbError(r->mensagem.toStdString());
    // The limit was checked in thousandths, so the raw difference can still fall a hair below 0;
    // the clamp keeps a negative quantity out of the row.
    const double nova = std::max(0.0, tres(quantidade - quantidadeCortar));
    const double novoCorte = tres(corte + quantidadeCortar);
    // The new quantity is written first with replication mode off, then the same value again
    // beside the cut columns with the mode on. Both statements must use the same rounded figure.
    db::exec(t.connection(), sql::QuantidadeCortada,
             {{"QUANTIDADE", nova}, {"SEQUENCIAL_ITEM_PEDIDO", sequencialItemPedido}});
    EmModoReplicacao([&] {
      db::exec(t.connection(), sql::RegistraCorte,
               {{"QUANTIDADE_CORTE", novoCorte},
                {"JUSTIFICATIVA_CORTE", justificativa.toStdString()},
                {"QUANTIDADE", nova},
                {"SEQUENCIAL_ITEM_PEDIDO", sequencialItemPedido}});
    });
    // Committed only after the mode is off again, so a failure to switch it off also rolls the cut
    // back.
    t.commit();
  } catch (...) {
    t.rollback();
    // The rollback may bring back a mode left on before: the session leaves the cut with it off.
    db::exec(sql::DesligaReplicacao);
    throw;
  }
}

void DescartaCortes(const std::vector<double>& itens) {
  db::Transacao t;
  // Key 19 is emptied before it is filled, otherwise ids left by an earlier discard or recovery
  // would be discarded too. With an empty list the update touches no row.
  common::LimpaClausulaIn(19);
  for (double i : itens) common::InsereClausulaIn(19, db::Value(i));
  db::exec(t.connection(), sql::DescartaCortes);
  t.commit();
}

// Every ticked cut is counted, but only those with stock in both boxes and kilograms are passed on
// and valued. Of three ticked cuts, one with 5 boxes and 0 kg, marcados is 3 and comEstoque holds
// two ids.
SelecaoRecuperacao SelecionaRecuperacao(const std::vector<CorteMarcado>& marcados) {
  SelecaoRecuperacao s;
  for (const auto& m : marcados) {
    ++s.marcados;
    if (m.disponivelPeso > 0 && m.disponivelCaixa > 0) {
      s.comEstoque.push_back(m.sequencialItemPedido);
      s.valorPendente += m.valorTotalItem;
    }
  }
  return s;
}

// Works in a fixed order: list the ids under key 19, lock the stock of their products, read the
// cuts, then hand out the stock cut by cut. The order given is the one that receives the goods;
// each cut stays recorded on its own item.
int RecuperaCortes(double sequencialPedido, const std::vector<double>& itens) {
  struct Corte {
    db::Value item, produto, valorUnitario, modoEmbarque, valorTabela, empresa;
    QString tipo;
    double pendente, pesoMedio, caixa, peso;
  };
  db::Transacao t;
  auto& c = t.connection();
  common::LimpaClausulaIn(19);
  for (double i : itens) common::InsereClausulaIn(19, db::Value(i));
  // The stock of every product recovered is held, in one order, before it is read: a second
  // recovery of the same product waits and then sees what this one left.
  db::withQuery(c, [&](db::Query& q) {
    q.sql().setText(sql::ProdutosARecuperar);
    q.open();
    for (; !q.eof(); q.next())
      db::exec(c, "BEGIN VARNO_MAT.PKG_SALDO_ESTOQUE.TRAVA_SALDO_DISPONIVEL(:CODIGO_EMPRESA, :SEQUENCIAL_PRODUTO); END;",
               {{"CODIGO_EMPRESA", q.fieldByName("CODIGO_EMPRESA").value()},
                {"SEQUENCIAL_PRODUTO", q.fieldByName("SEQUENCIAL_PRODUTO").value()}});
  });
  // All cuts are read before the first write, so their stock figures are those from before this
  // recovery. The running balance is kept in resta instead.
  std::vector<Corte> cortes;
  db::withQuery(c, [&](db::Query& q) {
    q.sql().setText(sql::CortesARecuperar);
    q.open();
    for (; !q.eof(); q.next())
      cortes.push_back({q.fieldByName("SEQUENCIAL_ITEM_PEDIDO").value(), q.fieldByName("SEQUENCIAL_PRODUTO").value(),
                        q.fieldByName("VALOR_UNITARIO").value(), q.fieldByName("MODO_EMBARQUE").value(),
                        q.fieldByName("VALOR_UNITARIO_TABELA").value(), q.fieldByName("CODIGO_EMPRESA").value(),
                        QString::fromStdString(q.fieldByName("TIPO_UNIDADE_MEDIDA").asString()),
                        q.fieldByName("PENDENTE").asFloat(), q.fieldByName("PESO_MEDIO_ESTOQUE").asFloat(),
                        q.fieldByName("DISPONIVEL_CAIXA").asFloat(), q.fieldByName("DISPONIVEL_PESO").asFloat()});
  });
  // What is left of each product's stock as this recovery takes from it (units, kilograms).
  std::map<std::pair<double, double>, std::pair<double, double>> resta;
  // Cuts of the same product repeat the same stock, and try_emplace keeps just the first copy.
  // With 10 boxes and two cuts of 6, the first takes 6 and the second gets the remaining 4.
  for (const auto& k : cortes) resta.try_emplace({k.empresa.asFloat(), k.produto.asFloat()}, k.caixa, k.peso);
  int recuperados = 0;
  for (const auto& k : cortes) {
    // These are references into resta, so the subtractions below are seen by the next cut of the
    // product.
    auto& [caixas, quilos] = resta.at({k.empresa.asFloat(), k.produto.asFloat()});
    // Stock in the cut's own unit; never more than is still pending.
    const double disponivel = peso(k.tipo) ? quilos : caixas;
    const double resgate = tres(std::min(k.pendente, disponivel));
    // A cut with nothing pending or no stock left is passed over without a write and stays as it
    // was. This also covers a balance that an earlier cut pushed below 0.
    if (mil(resgate) <= 0) continue;
    // The goods taken, in units and kilograms, come off the stock.
    const double unidades =
        peso(k.tipo) ? (k.pesoMedio > 0 ? std::round(resgate / k.pesoMedio + 0.499) : 0) : resgate;
    const double kg = peso(k.tipo) ? resgate : tres(resgate * k.pesoMedio);
    // For a weight cut the boxes are rounded up: 25 kg at an average of 10 kg is 2.5 + 0.499 =
    // 2.999, so 3 boxes, while 20 kg gives 2.499, so 2. The box balance can therefore drop below 0
    // while kilograms remain.
    caixas -= unidades;
    quilos -= kg;
    db::exec(
        c, sql::BaixaSaldoDisponivel,
        {{"CODIGO_EMPRESA", k.empresa}, {"SEQUENCIAL_PRODUTO", k.produto}, {"QUANTIDADE", unidades}, {"PESO", kg}});
    // Looked up anew for each cut, so a second cut of the same product is added to the item that
    // the first one inserted.
    const db::Value alvo = db::scalar(c, sql::ItemDoProdutoNoPedido,
                                      {{"SEQUENCIAL_PEDIDO", sequencialPedido}, {"SEQUENCIAL_PRODUTO", k.produto}});
    if (!alvo.isNull()) {
      const QString tipoAlvo = QString::fromStdString(
          db::scalar(c, "SELECT TIPO_UNIDADE_MEDIDA FROM VARNO_VEN.ITEM_PEDIDO WHERE SEQUENCIAL_ITEM_PEDIDO = :S",
                     {{"S", alvo}})
              .asString());
      // The amount is converted when the receiving item uses the other unit. At an average of 2.5
      // kg, 3 units become 7.5 kg on a weight item, and 7.5 kg become 3 units, since 3 + 0.499
      // rounds to 3.
      double acrescimo = resgate;
      if (peso(tipoAlvo) != peso(k.tipo) && k.pesoMedio > 0)
        acrescimo = peso(tipoAlvo) ? tres(resgate * k.pesoMedio) : std::round(resgate / k.pesoMedio + 0.499);
      db::exec(c, sql::AcrescentaRecuperado, {{"ACRESCIMO", acrescimo}, {"ALVO", alvo}});
    } else {
      // A new item takes the cut's own unit, prices and shipping mode, so its quantity needs no
      // conversion.
      db::exec(c, sql::InsereItemRecuperado,
               {{"SEQUENCIAL_PRODUTO", k.produto},
                {"SEQUENCIAL_PEDIDO", sequencialPedido},
                {"QUANTIDADE", resgate},
                {"VALOR_UNITARIO", k.valorUnitario},
                {"MODO_EMBARQUE", k.modoEmbarque},
                {"VALOR_UNITARIO_TABELA", k.valorTabela},
                {"TIPO_UNIDADE_MEDIDA", k.tipo.toStdString()}});
    }
    EmModoReplicacao([&] {
      // Refused when another session recovered the same goods meanwhile.
      const auto n = db::exec(c, sql::RegistraResgate, {{"RESGATE", resgate}, {"ITEM", k.item}});
      // Leaves before t.commit(), so the stock and items already written for earlier cuts are not
      // committed either.
      if (n != 1) throw db::DbError("O corte já foi resgatado por outra sessão.");
    });
    ++recuperados;
  }
  t.commit();
  return recuperados;
}

}  // namespace varno::orderitems
