#pragma once
// Moving an order on or off a manifest acting only on what is still true. A move locks the
// manifests it touches and then the order, checks that the order is still where the user's
// list showed it and that the list's conditions still hold, and writes in one transaction;
// otherwise it writes nothing and says what changed. Every screen that moves orders between
// manifests goes through here: the assembly screen and the transshipment mover, the editor's
// removals, day planning and the order list's manifest forms.
#include <QString>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/ClienteInadimplente.h"
#include "platform/db/Query.h"

namespace varno::db {
class Connection;
}

namespace varno::manifests {

// ---- what changed (rules, no database) ----

// An order as read now, under its lock.
struct EstadoPedido {
  bool existe = false;
  QString numero;
  double romaneio = 0;  // 0: on no manifest
  QString situacao;
  bool itensExpedidos = false;  // some item with QUANTIDADE_EXPEDIDO above 0
  bool lotes = false;           // some item with batch rows (shipped or being shipped)
};

// What a list showed of an order when the user picked it.
struct PedidoVisto {
  QString numero;
  double romaneio = 0;     // the manifest it was shown on (0: none)
  QString situacao;        // empty: the list does not tell
  bool semItensExpedidos = false;  // the list shows only orders without shipped items
  bool semLotes = false;           // the user was not asked about batch rows of this order
};

// "O Pedido <n> <what changed>. Atualize a lista e verifique!": every change from what the
// list showed, or a plain "changed" when the order no longer meets a condition the state
// here does not cover.
QString MensagemMudancaPedido(const PedidoVisto& visto, const EstadoPedido& atual);

// A manifest as a screen read it, and as it is now.
struct EstadoRomaneio {
  bool existe = false;
  QString situacao;  // 'A' or 'C'
  bool liberado = false;
  bool expedido = false;
  bool faturado = false;  // an outgoing invoice on it or on a transshipment child
  // Invoiced and no order with items left without an invoice: the manifest list shuts its load.
  bool faturadoTodo = false;
  bool lacrado = false;   // a seal number is set
};

// What happened to the manifest since the screen read it that a move must not pass over:
// deleted, cancelled, released, shipped, sealed (when `contaLacre`) and invoiced: when orders
// are being added, any invoice; when they are taken off, the whole manifest (an invoice on part
// of it leaves its other orders free to go). Empty: nothing of that.
std::optional<QString> MudancaRomaneio(double romaneio, const EstadoRomaneio& visto, const EstadoRomaneio& atual,
                                       bool adicionando, bool contaLacre = false);

// ---- reading and locking (on the given connection) ----

db::Connection& conexaoPadrao();  // "Data_Base"

EstadoPedido LeEstadoPedido(db::Connection& c, double pedido);
EstadoRomaneio LeEstadoRomaneio(db::Connection& c, double romaneio);
inline EstadoRomaneio LeEstadoRomaneio(double romaneio) { return LeEstadoRomaneio(conexaoPadrao(), romaneio); }

// The list re-read with its own text and parameter values for the rows of these key columns
// (a null key matches a null column): the values of `campo` in those rows.
std::vector<db::Value> LinhasDaLista(db::Connection& c, db::Query& lista, const db::ParamValues& chaves,
                                     const std::string& campo);
// The first such row's values of `campos`, in that order; empty when the list has no such row.
std::optional<std::vector<db::Value>> LinhaDaLista(db::Connection& c, db::Query& lista, const db::ParamValues& chaves,
                                                   const std::vector<std::string>& campos);
// True while the row of these keys is still in the list.
bool AindaNaLista(db::Connection& c, db::Query& lista, const db::ParamValues& chaves);

// The next loading position of the manifest (call under the manifest's lock): one past the
// highest position of its orders not cancelled.
double ProximaOrdemCarregamento(db::Connection& c, double romaneio);

// The orders whose loading position counts: all but the invoiced and the cancelled ones. The
// database refuses two of them of one manifest on one position above 0.
inline constexpr const char* kPedidoACarregar = "NVL(SITUACAO, 'A') NOT IN ('C', 'F')";
// Another order still to load of the manifest at that position: its number, else empty.
std::optional<QString> PedidoNaMesmaOrdem(double romaneio, double pedido, double posicao,
                                          db::Connection& c = conexaoPadrao());

// One move: the manifests are locked first, in ascending order (each once, 0 ignored), then
// the order; `confere` runs under the locks and returns the refusal, if any; `grava` writes.
// All in one transaction (joined when the connection already has one open).
struct Movimento {
  double pedido = 0;  // the order row locked (0: none)
  std::vector<double> romaneios;
  std::function<std::optional<QString>(db::Connection&)> confere;
  std::function<void(db::Connection&)> grava;
};
std::optional<QString> ExecutaMovimento(const Movimento& m, db::Connection& c);
inline std::optional<QString> ExecutaMovimento(const Movimento& m) { return ExecutaMovimento(m, conexaoPadrao()); }

// What a screen saw when the user asked for a move.
struct Visto {
  PedidoVisto pedido;
  // The screen's own manifest as the screen read it (null: not checked).
  double romaneioTela = 0;
  const EstadoRomaneio* estadoTela = nullptr;
  bool adicionando = true;
  bool contaLacre = false;
  // The list the order was picked from and its row's key columns (null: no list).
  db::Query* lista = nullptr;
  db::ParamValues chaves;
  // A further condition of the screen, checked first (empty: none).
  std::function<std::optional<QString>(db::Connection&)> condicao;
};
// The usual check of a move from a list, under the locks: the screen's manifest has not been
// closed meanwhile, the order still exists, is still on the manifest the list showed it on,
// shows the list's status and, when a list is given, is still one of the list's rows.
std::optional<QString> ConfereVisto(db::Connection& c, double pedido, const Visto& visto);

// Puts an order on a manifest for the screens that write the order row themselves (day
// planning, order entry): under the manifest's lock, at position `ordemMinima` or, when the
// manifest already goes beyond it, at the next free position (no `ordemMinima`: position 0,
// for a caller that renumbers the manifest afterwards); only while what the screen saw still
// holds and the manifest is not cancelled. The refusal otherwise, nothing written.
std::optional<QString> GravaPedidoNoRomaneio(double pedido, double romaneio, const Visto& visto,
                                             const common::InclusaoRomaneio& inclusao,
                                             std::optional<double> ordemMinima = 0.0,
                                             db::Connection& c = conexaoPadrao());

// Numbers the manifest's orders 1, 2, 3... under its lock: first those of `ordem` still on it,
// in that order, then any other (one another user added meanwhile) in its loading order.
void RenumeraRomaneioNaOrdem(double romaneio, const std::vector<double>& ordem, db::Connection& c = conexaoPadrao());

// The positions a loading-order editor shows on opening (the customer's delivery sequence of an
// order that had none), written under the manifest's lock: each only while its order is still on
// the manifest with the position the editor read (`lida`), so an order moved or a position given
// by another user meanwhile stays as that user left it. A shown position another order already
// holds (two customers with one delivery sequence) goes to the end of the load instead. The
// number of positions written as shown.
struct PosicaoMostrada {
  double pedido = 0;
  db::Value posicao;
  double lida = 0;  // NVL(ORDEM_CARREGAMENTO, 0) as read
};
int GravaPosicoesMostradas(double romaneio, const std::vector<PosicaoMostrada>& posicoes,
                           db::Connection& c = conexaoPadrao());

// ---- the moves of the assembly screen and the transshipment mover (PKG_PEDIDO) ----

// Puts an order on the manifest through ATRIBUI_ROMANEIO at its next loading position and
// records who and when, only while what the screen saw still holds (ConfereVisto).
std::optional<QString> AtribuiPedidoRomaneio(double pedido, double romaneio, const Visto& visto,
                                             const common::InclusaoRomaneio& inclusao,
                                             db::Connection& c = conexaoPadrao());
// The write of AtribuiPedidoRomaneio alone, for a caller that checked under the locks itself
// (`romaneioVisto`: the manifest the order was seen on, 0 when free).
void GravaAtribuicaoRomaneio(db::Connection& c, double pedido, double romaneio, double romaneioVisto,
                             const common::InclusaoRomaneio& inclusao);
// Sends an invoiced order out again on the manifest under its return bulletin
// (ATRIBUI_ROMANEIO_REENTREGA), on the same terms.
std::optional<QString> AtribuiReentregaRomaneio(double pedido, double romaneio, const db::Value& boletim,
                                                const Visto& visto, const common::InclusaoRomaneio& inclusao,
                                                db::Connection& c = conexaoPadrao());
// Takes an order off the manifest: a re-delivery through DESFAZ_ROMANEIO_REENTREGA with its
// bulletin, any other through DESFAZ_ATRIBUI_ROMANEIO from that manifest only; on the same terms.
std::optional<QString> DesfazAtribuicaoRomaneio(double pedido, double romaneio, bool reentrega,
                                                const db::Value& boletim, const Visto& visto,
                                                db::Connection& c = conexaoPadrao());

}  // namespace varno::manifests
