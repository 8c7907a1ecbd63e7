#include "freightbill/FreteCTRC.h"

#include <stdexcept>

namespace varno::freightbill {

// The layouts are not built yet: say so instead of printing nothing.
void ImprimeFreteCTRCPelvarin(VarnoFreightBillForm*&) {
  throw std::runtime_error("Impressão do conhecimento de frete (layout Pelvarin) não disponível nesta versão.");
}

void ImprimeFreteCTRCDunmere(VarnoFreightBillForm*&) {
  throw std::runtime_error("Impressão do conhecimento de frete (layout Dunmere) não disponível nesta versão.");
}

}  // namespace varno::freightbill
