#pragma once
// The carcass entries of a traceability order document: slaughter, animal, farm and
// transport documents of every carcass quarter that fed the production tables of the
// order's boxes, from the local chain, the chain of the unit the batches came from
// (through its database link) and the chain through an intermediate cut.
#include <string>
#include <vector>

#include "monitoring/WireObject.h"
#include "platform/db/Connection.h"

namespace varno::monitoring {

// Database links the entries may be read through (names compared without letter case).
// Empty, the default: no link is allowed.
void setLinksPermitidosSafeTrace(std::vector<std::string> nomes);
// A plain link name (letters, digits, '_', '$', '#', dotted domain parts) that is on the list.
bool LinkPermitidoSafeTrace(const std::string& nome);

// The production tables of the order's boxes (batches of its items, invoiced).
std::vector<double> TabelasProducaoPedidoSafeTrace(db::Connection& c, double pedido);
// Fills `entradas` and `tipoProteina` of a pedido. Throws when a unit's link is not allowed.
void MontarEntradasSafeTrace(db::Connection& c, WireObject& pedido, double numeroPedido);

}  // namespace varno::monitoring
