#pragma once
// The assembly screen's add by delivery sector: every free order of a sector-and-city row goes
// on the manifest together, only while the row still counts what the user saw.
#include <QString>
#include <map>
#include <optional>
#include <vector>

#include "common/ClienteInadimplente.h"
#include "manifests/U_MovimentoPedido.h"
#include "platform/db/Query.h"

namespace varno::manifests {

// A row of the sector list as shown (or as read again): its key, names and figures.
struct SetorVisto {
  db::Value setor;   // ID_SETOR_ENTREGA (null: customers without a sector)
  db::Value cidade;  // ID_CIDADE
  QString nomeSetor, nomeCidade;
  double pedidos = 0;   // QUANTIDADE
  double entregas = 0;  // TOTAL_ENTREGAS
  double valor = 0;     // VALOR_TOTAL
  double peso = 0;      // PESO
};
SetorVisto SetorDaLinha(const db::Dataset& lista, int linha);

// "O Setor de Entrega <setor> - <cidade> <what changed>. Atualize a lista e verifique!" when the
// row read again (`atual`, empty: no longer in the list) differs from what was shown; else empty.
std::optional<QString> MudancaSetor(const SetorVisto& visto, const std::optional<SetorVisto>& atual);

// An order the sector row covers, with its customer.
struct PedidoSetor {
  double pedido = 0;
  double cliente = 0;
};
// The free orders of the company in that sector and city, by number.
std::vector<PedidoSetor> PedidosDoSetor(double empresa, double setor, double cidade,
                                        db::Connection& c = conexaoPadrao());

// In one transaction under the manifest's lock (then the orders'): the screen's manifest not
// closed meanwhile (`tela`), the row of `lista` still as shown (`visto`), the sector's orders
// still those read before the overdue check (`pedidos`); then every order whose customer passed
// (`inclusoes`: the recorded user and moment per customer, none for a refused one) goes on the
// manifest. Otherwise the refusal naming what changed, and nothing is written.
// The same checks alone, written nothing (before the overdue check asks anyone).
std::optional<QString> ConfereSetorRomaneio(double romaneio, double empresa, const SetorVisto& visto, db::Query& lista,
                                            const std::vector<PedidoSetor>& pedidos, const EstadoRomaneio* tela,
                                            db::Connection& c = conexaoPadrao());
std::optional<QString> AtribuiSetorRomaneio(double romaneio, double empresa, const SetorVisto& visto,
                                            db::Query& lista, const std::vector<PedidoSetor>& pedidos,
                                            const std::map<double, std::optional<common::InclusaoRomaneio>>& inclusoes,
                                            const EstadoRomaneio* tela, db::Connection& c = conexaoPadrao());

}  // namespace varno::manifests
