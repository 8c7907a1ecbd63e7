#pragma once
// Statements of the order moves between manifests.

namespace varno::manifests::sql {

// NUMERO_PEDIDO, SEQUENCIAL_ROMANEIO (0: none), SITUACAO, ITENS_EXPEDIDOS and LOTES (0/1) of
// one order (param P); no row when it is gone.
extern const char* const kEstadoPedido;

// SITUACAO, LIBERADO, EXPEDIDO, LACRADO and FATURADO (0/1) of one manifest (param R), invoiced
// by the manifest list's rule, and PEDIDOS_SEM_FATURAR (its POSSUI_PEDIDO_SEM_FATURAR); no row
// when it is gone.
extern const char* const kEstadoRomaneio;

}  // namespace varno::manifests::sql
