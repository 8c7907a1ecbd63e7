#pragma once
// Remittance and return files of the banks that have them: CNAB 400 of banks 341
// and 653, CNAB 240 and CNAB 400 of bank 104. Each writer fills Remessa with the
// records of the whole file and answers true, or raises for a title it cannot
// write; each reader appends one title per detail record to the collection.

#include <QStringList>

#include "bankslips/hvCobranca.h"

namespace varno::bankslips {

// Notes of a read that did not stop it (lines skipped and why).
using AvisosRetorno = QStringList;

bool GerarRemessa341(const ThvCobranca& ACobranca, QStringList& Remessa);
bool LerRetorno341(ThvCobranca& ACobranca, const QStringList& Retorno);
bool GerarRemessa653(const ThvCobranca& ACobranca, QStringList& Remessa);
bool LerRetorno653(ThvCobranca& ACobranca, const QStringList& Retorno);

// Bank 104 chooses the layout: by the collection's LayoutArquivo when writing
// (laOutro answers false), by the length of the first line when reading.
bool GerarRemessa104(const ThvCobranca& ACobranca, QStringList& Remessa);
bool LerRetorno104(ThvCobranca& ACobranca, const QStringList& Retorno,
                   AvisosRetorno* Avisos = nullptr);
bool GerarRemessaCNAB240(const ThvCobranca& ACobranca, QStringList& Remessa);
bool LerRetornoCNAB240(ThvCobranca& ACobranca, const QStringList& Retorno,
                       AvisosRetorno* Avisos = nullptr);
bool GerarRemessaCNAB400(const ThvCobranca& ACobranca, QStringList& Remessa);
bool LerRetornoCNAB400(ThvCobranca& ACobranca, const QStringList& Retorno);

// Puts the file operations of banks 104, 341 and 653 into the bank registry (the
// collection's file operations do it themselves on first use).
void RegistrarArquivosBancos();

// ThvCobranca::LerRetorno with the notes of the read.
bool LerRetornoComAvisos(ThvCobranca& ACobranca, AvisosRetorno& Avisos);

}  // namespace varno::bankslips
