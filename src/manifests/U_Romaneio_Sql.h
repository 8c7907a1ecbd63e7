#pragma once
// Statements of the manifest list and its planning tab, in the server's dialect.

namespace varno::manifests {

// The company's manifests of a period (CODIGO_EMPRESA, DATA_INICIAL, DATA_FINAL, SITUACAO, or one
// SEQUENCIAL_ROMANEIO), with carrier, crew and the state of their invoices: one row per manifest.
extern const char* const kSqlRomaneio;
// The companies the user may use, with their manifest settings (monitoring, Safe Trace, XML version).
extern const char* const kSqlEmpresa;
// The company's delivery sectors with the count, weight and deliveries of their orders waiting
// for a manifest: one row per sector.
extern const char* const kSqlSetorEntrega;
// The orders of the chosen sectors waiting for a manifest, with customer, place and value.
extern const char* const kSqlPedidoDisponivel;
// The company's open manifests of a day (DATA_BASE) with no invoiced order, with their weights,
// volumes and the capacity left.
extern const char* const kSqlRomaneioPlanejado;
// The orders of a planned manifest (ROMANEIO) in loading order, with customer, place and weight.
extern const char* const kSqlPedidoRomaneioPlanejado;
// The writes of a manifest row: insert, modify and delete.
extern const char* const kSqlRomaneioInsert;
extern const char* const kSqlRomaneioModify;
extern const char* const kSqlRomaneioDelete;
// Cancels a manifest (SEQUENCIAL_ROMANEIO) for a reason (ID_MOTIVO_CANCELAMENTO), by the user now.
extern const char* const kSqlCancelaRomaneio;
// How many orders and certificates a manifest (SEQUENCIAL_ROMANEIO) holds: one row or none.
extern const char* const kSqlDependentesRomaneio;
// The search of the number filter: the company's manifests of the period, with their notes.
extern const char* const kSqlPesquisaRomaneio;
// A released planned manifest of the company for a sector (0: none), leaving today.
extern const char* const kSqlInsereRomaneioSetor;
// Takes an order off a planned manifest, if it is still there.
extern const char* const kSqlTiraPedidoPlanejado;

}  // namespace varno::manifests
