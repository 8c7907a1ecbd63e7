#pragma once
// Field conventions shared by every record layout of the bank files: positions
// from 1 with both ends included, cents, dates and the two-digit year rule.

#include <QDate>
#include <QString>
#include <QTime>

#include <cstdint>

#include "bankslips/hvCobranca.h"

namespace varno::bankslips::cnab {

// Characters de..ate (from 1, both included); a short line gives a shorter or
// empty text.
QString Cortar(QStringView linha, int de, int ate);
QStringView Trecho(QStringView linha, int de, int ate);

// The character at position pos (from 1), or a null character past the end.
QChar CaractereEm(QStringView linha, int pos);
inline QString Cortar(const QString& linha, int de, int ate) { return Cortar(QStringView(linha), de, ate); }
inline QChar CaractereEm(const QString& linha, int pos) { return CaractereEm(QStringView(linha), pos); }

// Digits right-aligned and zero-filled; a longer text keeps its rightmost part.
QString ZerosEsquerda(const QString& digitos, int largura);

// An amount in ten-thousandths as cents: times 100, rounded (halves away from
// zero), written as digits and zero-filled to the width.
std::int64_t Centavos(std::int64_t dezMilesimos);
QString EmCentavos(std::int64_t dezMilesimos, int largura);

// Reading: a decimal integer (blanks around it allowed); anything else raises
// EConvertError.
int LerInteiro(QStringView texto);
inline int LerInteiro(const QString& texto) { return LerInteiro(QStringView(texto)); }
// An amount with two implied decimals, as ten-thousandths.
std::int64_t LerValor(QStringView texto);
inline std::int64_t LerValor(const QString& texto) { return LerValor(QStringView(texto)); }

// YY greater than 69 is 19YY, otherwise 20YY.
int AnoComPivo(int yy);

// A date from its parts; a date that does not exist raises EConvertError.
QDate CodificarData(int ano, int mes, int dia);
// DD, MM and YY (year rule) or YYYY read at the given positions of a line.
QDate LerDataDDMMAA(QStringView linha, int posDia);
inline QDate LerDataDDMMAA(const QString& linha, int posDia) { return LerDataDDMMAA(QStringView(linha), posDia); }
QDate LerDataDDMMAAAA(QStringView linha, int posDia);
inline QDate LerDataDDMMAAAA(const QString& linha, int posDia) { return LerDataDDMMAAAA(QStringView(linha), posDia); }

// Writing dates.
QString DDMMAA(const QDate& data);
QString DDMMAAAA(const QDate& data);
QString HHMMSS(const QTime& hora);

// The same for the component's date values (0 is 30 December 1899).
QString DDMMAA(TDateTime data);
QString DDMMAAAA(TDateTime data);
QString HHMMSS(TDateTime data);
TDateTime DataRetornoDDMMAA(QStringView linha, int posDia);
inline TDateTime DataRetornoDDMMAA(const QString& linha, int posDia) { return DataRetornoDDMMAA(QStringView(linha), posDia); }
TDateTime DataRetornoDDMMAAAA(QStringView linha, int posDia);
inline TDateTime DataRetornoDDMMAAAA(const QString& linha, int posDia) { return DataRetornoDDMMAAAA(QStringView(linha), posDia); }
// A credit date left as zeros or blanks (occurrences without a payment) is no date.
TDateTime DataCreditoDDMMAA(QStringView linha, int posDia);
inline TDateTime DataCreditoDDMMAA(const QString& linha, int posDia) { return DataCreditoDDMMAA(QStringView(linha), posDia); }
TDateTime DataCreditoDDMMAAAA(QStringView linha, int posDia);
inline TDateTime DataCreditoDDMMAAAA(const QString& linha, int posDia) { return DataCreditoDDMMAAAA(QStringView(linha), posDia); }

}  // namespace varno::bankslips::cnab
