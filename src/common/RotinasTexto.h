#pragma once
// Shared text, SQL-marker, rounding and date routines. No database, no widgets:
// the dataset and form overloads live with the datasets and forms and call these.
//
// SQL text is a list of lines, as a query keeps it. Strings are QString.
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <cstdint>

namespace varno::common {

// Every occurrence of `antigo` (case-sensitive, left to right, no overlap, the
// replacement is not scanned again). An empty `antigo` leaves the text as it is.
QString SubstituiTexto(const QString& texto, const QString& antigo, const QString& novo);

// SubstituiTexto on each line of the SQL; a marker split over two lines is not found.
void SubstituiTextoSQL(QStringList& sql, const QString& marcador, const QString& substituto);

// Switches the optional fragments named in `nomes` on (/*N(R) ... N(R)*/ becomes
// /*N(I)*/ ... /*N(F)*/, "::" halved) or off (the reverse, ":" doubled), over the
// whole text. The text form joins lines with '\n'.
void HabilitaTrechoSQL(QStringList& sql, const QStringList& nomes, bool ativa);
QString HabilitaTrechoSQL(const QString& sql, const QStringList& nomes, bool ativa);

// Rounds to `casas` decimals, a tie going to the even neighbour, deciding on the
// shortest decimal form of the value (0.125 -> 0.12, 0.375 -> 0.38, 2.5 -> 2).
// NaN and infinities come back unchanged.
double ArredondaDecimais(double valor, int casas);

// Whole units of a currency amount (four decimals): a positive amount goes up
// from half a unit, a negative one is cut toward zero (2.5 -> 3, -2.5 -> -2).
// Throws std::out_of_range when the amount is not finite or beyond the currency range.
std::int64_t ArredondaInteiro(double valor);

// First day of the date's month (time dropped).
QDate PrimeiroDiaMes(const QDate& data);
QDateTime PrimeiroDiaMes(const QDateTime& data);

// The characters '0'..'9' of the text, in order.
QString SomenteNumeros(const QString& texto);

// The value matching the condition, read as a Boolean the way a variant is:
// a Boolean, a number (non-zero is true) or the text "True"/"False" (any case)
// or a number in text. Anything else throws std::invalid_argument.
QVariant Iif(const QVariant& condicao, const QVariant& seVerdadeiro, const QVariant& seFalso);

}  // namespace varno::common
