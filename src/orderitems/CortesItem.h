#pragma once
// Cuts of order items, and the cut lists' discard and recovery.
// The expedition check, the cut rules and the cut itself. Rules take plain values; the writes run
// in one transaction each, with the cut columns written in the server's replication mode, always
// switched off again.
#include <QString>
#include <functional>
#include <optional>
#include <vector>

#include "platform/db/Value.h"
#include "platform/ui/Recusa.h"

namespace varno::orderitems {

// Decimals of a cut quantity: three for a weight item ('P', shown as "KG"), none otherwise.
int CasasCorte(const QString& tipoUnidade);
QString MascaraCorte(const QString& tipoUnidade);

// The cut dialog's field a refusal puts the focus on (mmJustificativa).
enum class CampoCorte { Nenhum, Justificativa };
using RecusaCorte = ui::Recusa<CampoCorte>;
// The cut dialog's checks: a quantity above 0, a justification, and no more than what may
// still be cut: what the item was created with less what was cut, and never above what it holds now.
std::optional<RecusaCorte> VerificaCorte(double quantidadeCortar, const QString& justificativa, double quantidade,
                                         double quantidadeOriginal, double quantidadeCorte);

// The item may be cut: no batch assigned. Otherwise shows why and answers false.
bool validaCorteProduto(const db::Value& sequencialItemPedido);

// Cuts the quantity from the item: QUANTIDADE lowered (not below 0), QUANTIDADE_CORTE grown,
// date, user and justification of this cut, EXPEDIDO 1 when nothing is left. What was already
// recovered stays recorded. One transaction.
void CortaItem(const db::Value& sequencialItemPedido, double quantidadeCortar, const QString& justificativa);

// Runs fn with the session's replication mode on, and off again on every way out.
void EmModoReplicacao(const std::function<void()>& fn);

// Discards the cuts (key 19 of the key list): they stop being pending. One transaction.
void DescartaCortes(const std::vector<double>& itens);

// A ticked cut of the pending list.
struct CorteMarcado {
  double sequencialItemPedido = 0;
  double disponivelCaixa = 0, disponivelPeso = 0;
  double valorTotalItem = 0;
};
// What recovery would take: the cuts with stock and their value.
struct SelecaoRecuperacao {
  int marcados = 0;
  std::vector<double> comEstoque;
  double valorPendente = 0;
};
SelecaoRecuperacao SelecionaRecuperacao(const std::vector<CorteMarcado>& marcados);

// Recovers the cuts into the order: what is still pending of each cut, as far as today's stock
// goes (in the cut's unit), is added to one item of the order with the product (converted to
// that item's unit) or to a new item, and recorded as recovered on the cut. One transaction.
// Returns how many cuts received something.
int RecuperaCortes(double sequencialPedido, const std::vector<double>& itens);

}  // namespace varno::orderitems
