#pragma once
// Record layouts of the CNAB 400 files of banks 341 and 653 (tests check them).

#include <QString>

#include <span>

#include "bankslips/files/ArquivoTexto.h"
#include "bankslips/files/Comum.h"
#include "bankslips/files/Registro.h"
#include "bankslips/hvCobranca.h"

namespace varno::bankslips::cnab341 {

struct Banco400 {
  const char* codigo;
  QString nome;
};
extern const Banco400 kItau;
extern const Banco400 kIndusval;

// What one record is built from: the collection, the title (the first one for
// the header and the trailer), its index and its mapped codes.
struct Ctx {
  const ThvCobranca& cob;
  const ThvTitulo& t;
  int indice;
  const Banco400& banco;
  const char* ocorrencia;
};

std::span<const cnab::CampoRegistro<Ctx>> Header();
std::span<const cnab::CampoRegistro<Ctx>> Detalhe();
std::span<const cnab::CampoRegistro<Ctx>> Trailer();

// The whole file's bytes, records ended by CR LF.
bool GerarRemessa(const Banco400& banco, const ThvCobranca& cob, cnab::SaidaRemessa& remessa);
// Each title read goes to receber; skipped lines go to notas.
bool LerRetorno(const Banco400& banco, ThvCobranca& cob, cnab::FonteRetorno& retorno, const cnab::ReceberTitulo& receber,
                cnab::NotasLeitura& notas);

}  // namespace varno::bankslips::cnab341
