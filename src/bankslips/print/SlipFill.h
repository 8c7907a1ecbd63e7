#pragma once
// The fills: write one title into a fresh print form. Each raises
// Exception("Nosso Número em branco ou Inválido (...)!") for an empty or zero our
// number before it touches the form.

#include <QString>
#include <QStringList>

#include <memory>

#include "bankslips/hvCobranca.h"
#include "bankslips/print/SlipLayout.h"

namespace varno::bankslips {

void PreencherBoleto(ThvTitulo& ATitulo, TBoleto& ABoleto);
void PreencherBoleto021(ThvTitulo& ATitulo, TBoleto021& ABoleto);
void PreencherBoleto104(ThvTitulo& ATitulo, TBoleto104& ABoleto);
void PreencherBoletoSemRegistro(ThvTitulo& ATitulo, TBoletoSemRegistro& ABoleto);

// Form choice for preview, print and PDF: unregistered 399, 104, 021, else standard;
// the form comes back filled.
std::unique_ptr<SlipForm> MontarBoleto(ThvTitulo& ATitulo);
// The standard form, filled, whatever the bank (the pictures use it).
std::unique_ptr<SlipForm> MontarBoletoPadrao(ThvTitulo& ATitulo);

// Formats used on the slips (running locale): "#,##0.00" and "dd/mm/yyyy" (an empty
// text for no date).
QString FormatarValor(const Currency& AValor);
QString FormatarData(TDateTime AData);

}  // namespace varno::bankslips
