#pragma once
// Record layouts of the CNAB 240 and CNAB 400 files of bank 104 (tests check them).

#include <QString>

#include <span>

#include "bankslips/files/Registro.h"
#include "bankslips/hvCobranca.h"

namespace varno::bankslips::cnab104 {

inline constexpr const char* kCodigo = "104";
inline constexpr const char* kNome = "Caixa Econ. Federal";

struct Ctx240 {
  const ThvCobranca& cob;
  const ThvTitulo& t;
  int indice;
  QString movimento;      // movement code of the title
  QString dvContaAgencia; // agency/account check digit of the title's account
  int registros = 0;      // the trailers' counts
};

std::span<const cnab::CampoRegistro<Ctx240>> HeaderArquivo240();
std::span<const cnab::CampoRegistro<Ctx240>> HeaderLote240();
std::span<const cnab::CampoRegistro<Ctx240>> SegmentoP();
std::span<const cnab::CampoRegistro<Ctx240>> SegmentoQ();
std::span<const cnab::CampoRegistro<Ctx240>> TrailerLote240();
std::span<const cnab::CampoRegistro<Ctx240>> TrailerArquivo240();

// DigitoMod11 (base 9) of the agency in 5 and the account in 12 digits.
QString DigitoAgenciaConta(const ThvContaBancaria& conta);

struct Ctx400 {
  const ThvCobranca& cob;
  const ThvTitulo& t;
  int indice;
  QString digitoNossoNumero;
};

std::span<const cnab::CampoRegistro<Ctx400>> Header400();
std::span<const cnab::CampoRegistro<Ctx400>> Detalhe400();
std::span<const cnab::CampoRegistro<Ctx400>> Trailer400();

}  // namespace varno::bankslips::cnab104
