#pragma once
// Statements of the manifest editor, in the server's dialect.
#include <string>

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
// The manifest's national sanitary certificates (param SEQUENCIAL_ROMANEIO), in the order written.
extern const char* const kSqlCertificado;
// The certificates' writes: a new one, its number changed, its removal (by the OLD_ key and manifest).
extern const char* const kSqlInsereCertificado;
extern const char* const kSqlAlteraCertificado;
extern const char* const kSqlExcluiCertificado;
// The manifest's transshipment children (param SEQUENCIAL_ROMANEIO), whole rows, oldest first.
extern const char* const kSqlFilhosTransbordo;
// The states' codes for the plate, a blank one first.
extern const char* const kSqlUF;
// The carriers' operation types (key, code and description).
extern const char* const kSqlTipoOperacaoTransportadora;
// The vehicle's (CODIGO_VEICULO) default driver and helper, both registered employees: one row or none.
extern const char* const kSqlEquipePadraoVeiculo;
// The master manifest's (MESTRE) plate and driver's name: one row or none.
extern const char* const kSqlDescricaoMestre;
// The editor's searches (:wordsearch): carriers by trade name, active vehicles with their driver,
// sales regions, delivery sectors.
extern const char* const kSqlPesquisaTransportadora;
extern const char* const kSqlPesquisaVeiculo;
extern const char* const kSqlPesquisaRegiaoVenda;
extern const char* const kSqlPesquisaSetorEntrega;
// The carrier's (SEQUENCIAL_TRANSPORTADORA) freight-document orders of the company with a balance left.
extern const char* const kSqlPesquisaPedidoCTe;
// The candidate masters as a search (CODIGO_EMPRESA, DATA_REFERENCIA), the manifest itself
// (SEQUENCIAL_ROMANEIO) left out, newest first.
std::string SqlPesquisaMestre();
// The company's (CODIGO_EMPRESA) uncancelled weighings with a tare of the last three days; the
// caller may narrow it to a plate and state and orders it.
extern const char* const kSqlPesquisaPesagem;

}  // namespace varno::manifests
