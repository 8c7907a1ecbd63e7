#pragma once
// Statements of the order list.
#include <QString>

namespace varno::orders::sql {

// The list of orders: both branches (orders without a team, by region and ownership; orders of
// the user's teams) with their status columns and totals, and the markers /*FILTRO_DATA*/,
// /*FILTRO_PEDIDO*/, /*FILTRO_ROMANEIO*/, /*FILTRO*/ and /*FILTRO_SITUACAO*/.
QString MontaListaPedidos();
// The items of the listed orders with their totals, weights, releases, batches and composition (/*FILTRO*/).
extern const char* const kItensPedidos;
// The header row's own columns (status, number, company, origin and closing change through the
// order's own operations).
extern const char* const kInserePedido;
extern const char* const kAlteraPedido;
// The notes of an order; one not yet stored gets one row of blanks with its key.
extern const char* const kObservacoes;
extern const char* const kAlteraObservacoes;
// SEQUENCIAL_PEDIDO, DIAS to cancellation of the open orders of the session user's agent with no
// manifest; /*CONDICAO*/ says which.
extern const char* const kPedidosPendentes;
// The companies the user may open, with their freight and customer-name defaults.
extern const char* const kEmpresas;
// The company's order parameters.
extern const char* const kParametros;
// The order rights of a user (:USUARIO).
extern const char* const kPermissoesUsuario;
// Records a new order's occurrence when the company numbers orders.
extern const char* const kInsereOcorrenciaPedido;
// NOME of a region; of a region of the session user.
extern const char* const kRegiao;
extern const char* const kRegiaoDoUsuario;
// The word-search dialog's lists of the search panels ("Código" and a name): the session user's
// sales teams; every sales region, or the user's, after a first row 0 "< Todas >".
extern const char* const kPesquisaEquipes;
extern const char* const kPesquisaRegioes;
extern const char* const kPesquisaRegioesDoUsuario;

}  // namespace varno::orders::sql
