#pragma once
// Remittance and return files of the banks that have them: CNAB 400 of banks 341
// and 653, CNAB 240 and CNAB 400 of bank 104. Each writer fills Remessa with the
// records of the whole file and answers true, or raises for a title it cannot
// write; each reader appends one title per detail record to the collection.

#include <QStringList>

#include <functional>

#include "bankslips/hvCobranca.h"

namespace varno::bankslips {

class TituloRetorno;

// Notes of a read or a remittance that did not stop it: each line skipped and each
// record left without a title, with its line number and why; why a bank wrote or
// read nothing.
using AvisosRetorno = QStringList;

// The readers stop at the first line whose record has the wrong width or a field that
// is not what the layout says (a negative amount included), and at a blank line between
// records, with the line number and, where the record shows it, the our number in the
// message; the titles of the lines before stay read. Blank lines, lines of blanks and
// Ctrl-Z after the trailer are no part of the file. Without Avisos (the plain read) a
// CNAB 240 segment without its partner stops the read the same way; with Avisos it is
// noted and the read goes on.
bool GerarRemessa341(const ThvCobranca& ACobranca, QStringList& Remessa);
bool LerRetorno341(ThvCobranca& ACobranca, const QStringList& Retorno, AvisosRetorno* Avisos = nullptr);
bool GerarRemessa653(const ThvCobranca& ACobranca, QStringList& Remessa);
bool LerRetorno653(ThvCobranca& ACobranca, const QStringList& Retorno, AvisosRetorno* Avisos = nullptr);

// Bank 104 chooses the layout: by the collection's LayoutArquivo when writing
// (laOutro answers false), by the length of the first line when reading.
bool GerarRemessa104(const ThvCobranca& ACobranca, QStringList& Remessa);
bool LerRetorno104(ThvCobranca& ACobranca, const QStringList& Retorno,
                   AvisosRetorno* Avisos = nullptr);
bool GerarRemessaCNAB240(const ThvCobranca& ACobranca, QStringList& Remessa);
bool LerRetornoCNAB240(ThvCobranca& ACobranca, const QStringList& Retorno,
                       AvisosRetorno* Avisos = nullptr);
bool GerarRemessaCNAB400(const ThvCobranca& ACobranca, QStringList& Remessa);
bool LerRetornoCNAB400(ThvCobranca& ACobranca, const QStringList& Retorno, AvisosRetorno* Avisos = nullptr);

// Puts the file operations of banks 104, 341 and 653 into the bank registry (the
// collection's file operations do it themselves on first use).
void RegistrarArquivosBancos();

// ThvCobranca::LerRetorno with the notes of the read (also why a bank without a return
// layout read nothing): a line skipped or a segment left without its title is noted
// and the read goes on, where the plain read stops at such a segment.
bool LerRetornoComAvisos(ThvCobranca& ACobranca, AvisosRetorno& Avisos);

// ThvCobranca::LerRetorno without building a list: every title goes to Receber as
// the reader's compact title (a couple of hundred bytes; TituloRetorno.h), in file
// order, and Titulos is left empty. The checks, the messages and the collection's
// LayoutArquivo, TipoMovimento, DataArquivo and NumeroArquivo are those of
// LerRetorno, so a return of any size is read in the memory of what the caller keeps.
// When the read raises, drop what was received: a file without its trailer is
// refused whole. A bank class registered by another component reads into Titulos as
// always.
bool LerRetornoTitulos(ThvCobranca& ACobranca, const std::function<void(TituloRetorno&&)>& Receber,
                       AvisosRetorno& Avisos);

// ThvCobranca::GerarRemessa with the notes (why a bank wrote no file).
bool GerarRemessaComAvisos(ThvCobranca& ACobranca, AvisosRetorno& Avisos);

}  // namespace varno::bankslips
