#pragma once
// Statements of the manifest editor, in the server's dialect.

namespace varno::manifests {

// The load's orders (the manifest set and redeliveries): one row per order, with its customer.
extern const char* const kSqlPedidoCarga;
// The load's weights, value and the vehicle's capacities: one row.
extern const char* const kSqlPesoCarga;
// The candidate masters of the reference day, with their state: one row per manifest.
extern const char* const kSqlCandidatosMestre;
// The freight-document order with its carrier: one row or none.
extern const char* const kSqlPedidoCTe;
// The net weight of the vehicle's last weighing around the day: one row or none.
extern const char* const kSqlPesagem;
// The freight modes (code, description) the invoice layout version allows.
extern const char* const kSqlModalidadeFrete;
// The company's manifest parameters: one row or none.
extern const char* const kSqlParametrosRomaneio;
// The configuration the editor follows (loading order, release box): one row.
extern const char* const kSqlConfiguracaoRomaneio;
// Employees with an entity, by name (:wordsearch): the searches of driver and helpers.
extern const char* const kSqlPesquisaFuncionario;

}  // namespace varno::manifests
