#pragma once
// The two customer layouts of the freight-bill print.
#include "host/varno_library.h"

namespace varno::freightbill {

// Print every bill selected on the host's freight-bill screen, one page a bill.
void ImprimeFreteCTRCPelvarin(VarnoFreightBillForm*& form);
void ImprimeFreteCTRCDunmere(VarnoFreightBillForm*& form);

}  // namespace varno::freightbill
