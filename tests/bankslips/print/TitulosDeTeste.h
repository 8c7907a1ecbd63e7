#pragma once
// Titles for the print tests, over test banks registered under the codes the print
// rules single out, so the tests depend only on the print forms and fills.

#include <QString>

#include <memory>
#include <ostream>

#include "bankslips/hvCobranca.h"

// Readable QString values in test failures.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace varno::bankslips::teste {

// Free field of every test bank, and the digitable line of a standard test title
// (due 10/01/2024, 150,00) of bank 341.
inline constexpr const char* kCampoLivre = "1091234567800057123457000";
inline constexpr const char* kLinha341 = "34191.09123 34567.800056 71234.570001 4 95910000015000";

// Registers the test banks (once) and pins the clock to 05/01/2024 14:30:15.
void prepararBancos();

// A complete title of bank `banco` with both optional parts off.
std::unique_ptr<ThvTitulo> novoTitulo(const QString& banco);

}  // namespace varno::bankslips::teste
