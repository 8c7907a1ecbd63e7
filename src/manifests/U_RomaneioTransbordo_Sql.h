#pragma once
// Statements of the transshipment children of a manifest, their editor and the move screen, in the server's dialect.
#include <string>

namespace varno::manifests {

namespace sql {
// The children of a manifest (param SEQUENCIAL_ROMANEIO), newest first.
std::string RomaneioTransbordo();
// The child's own orders and totals (param SEQUENCIAL_ROMANEIO; totals also CODIGO_VEICULO,
// TIPO_TRANSPORTE, SEQUENCIAL_TRANSPORTADORA).
std::string PedidoTransbordo();
std::string PesoTransbordo();
// One row per authorised invoice of a manifest's orders (params CODIGO_EMPRESA,
// SEQUENCIAL_ROMANEIO), re-deliveries sent on that manifest left out: the move screen's lists.
std::string NotasFiscaisAutorizadas();
}  // namespace sql

// The children list's writes: a new child, its header's change, its removal (by OLD_SEQUENCIAL_ROMANEIO).
extern const char* const kSqlInsereTransbordo;
extern const char* const kSqlAlteraTransbordo;
extern const char* const kSqlExcluiTransbordo;
// 1 when the carrier (T) has a transshipment freight method for the company (E); no row otherwise.
extern const char* const kSqlMetodoFreteTransbordo;
// The vehicle's (V) default crew with their names, and its plate: one row or none.
extern const char* const kSqlEquipeVeiculo;
// The child editor's searches (:wordsearch): carriers by name, vehicles with their driver,
// employees by name.
extern const char* const kSqlPesquisaTransportadoraTransbordo;
extern const char* const kSqlPesquisaVeiculoTransbordo;
extern const char* const kSqlPesquisaFuncionarioTransbordo;
// An invoice (N) with its manifest and state, locked for the move: one row or none.
extern const char* const kSqlNotaSaidaTravada;

}  // namespace varno::manifests
