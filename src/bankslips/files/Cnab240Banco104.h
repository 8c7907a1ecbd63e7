#pragma once
// Record layouts of the CNAB 240 and CNAB 400 files of bank 104 (tests check them).

#include <QString>

#include <span>

#include "bankslips/files/ArquivoTexto.h"
#include "bankslips/files/ArquivosBancos.h"
#include "bankslips/files/Comum.h"
#include "bankslips/files/Registro.h"
#include "bankslips/hvCobranca.h"

namespace varno::bankslips::cnab104 {

inline constexpr const char* kCodigo = "104";
inline constexpr const char* kNome = "Caixa Econ. Federal";

struct Ctx240 {
  const ThvCobranca& cob;
  const ThvTitulo& t;
  int indice;
  const char* movimento;   // movement code of the title
  QString dvContaAgencia;  // agency/account check digit of the title's account
  int registros = 0;       // the trailers' counts
};

// The most titles one CNAB 240 remittance holds: its single batch numbers records
// in five digits, two records a title.
inline constexpr int kMaximoTitulos240 = 49999;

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

// The sequence of a CNAB 400 record has six digits: header, titles, trailer.
inline constexpr int kMaximoTitulos400 = 999997;

std::span<const cnab::CampoRegistro<Ctx400>> Header400();
std::span<const cnab::CampoRegistro<Ctx400>> Detalhe400();
std::span<const cnab::CampoRegistro<Ctx400>> Trailer400();

// The files as bytes (records ended by CR LF) and read from a source of lines.
bool GerarRemessa240(const ThvCobranca& ACobranca, cnab::SaidaRemessa& Remessa);
bool GerarRemessa400(const ThvCobranca& ACobranca, cnab::SaidaRemessa& Remessa);
bool GerarRemessa(const ThvCobranca& ACobranca, cnab::SaidaRemessa& Remessa);  // by LayoutArquivo
// Each title read goes to receber; lines skipped and segments without a title go to notas.
bool LerRetorno240(ThvCobranca& ACobranca, cnab::FonteRetorno& Retorno, const cnab::ReceberTitulo& receber,
                   cnab::NotasLeitura& notas);
bool LerRetorno400(ThvCobranca& ACobranca, cnab::FonteRetorno& Retorno, const cnab::ReceberTitulo& receber,
                   cnab::NotasLeitura& notas);
bool LerRetorno(ThvCobranca& ACobranca, cnab::FonteRetorno& Retorno, const cnab::ReceberTitulo& receber,
                cnab::NotasLeitura& notas);  // by width

}  // namespace varno::bankslips::cnab104
