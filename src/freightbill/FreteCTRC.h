#pragma once
// The two customer layouts of the freight-bill print.
#include <QString>

#include "freightbill/VarnoFreightBillForm.h"

namespace varno::freightbill {

// Print every bill selected on the host's freight-bill screen, one page a bill, on
// the text printer; then close the printer and refresh the screen's list. An error
// passes on to the caller after those two steps.
void ImprimeFreteCTRCPelvarin(VarnoFreightBillForm*& form);  // 36 lines x 140 columns
void ImprimeFreteCTRCDunmere(VarnoFreightBillForm*& form);   // 48 lines x 140 columns

// Reopens the screen's freight list from its filter.
void AtualizaConsultaFretes(VarnoFreightBillForm& form);

// Every CR and every LF becomes one blank; the length does not change.
QString RetiraQuebraLinha(const QString& text);

// How the bill's freight invoice is charged: the collection type of its receivable
// titles, "AV" when it has none. Runs on "Data_Base".
QString TipoPagamentoNotaFrete(double sequencialNotaFrete);

}  // namespace varno::freightbill
