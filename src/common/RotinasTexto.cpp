/*
 * Rewrites text and SQL, rounds numbers on their decimal digits and reads variants as conditions.
 * One left-to-right replacement routine serves the per-line SQL form and the fragment switch,
 * which uses it to halve or double colons. Both rounding functions go through a shared helper that
 * turns a double into a sign and a string of digits, so a tie is decided on the printed digits and
 * not on the binary value. Results depend on the arguments alone.
 */
#include "common/RotinasTexto.h"

#include <QMetaType>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <stdexcept>
#include <string>

namespace varno::common {

QString SubstituiTexto(const QString& texto, const QString& antigo, const QString& novo) {
  // An empty search text would match at length zero, so `from` would never advance and the loop
  // would not end.
  if (antigo.isEmpty()) return texto;
  QString result;
  result.reserve(texto.size());
  qsizetype from = 0;
  for (;;) {
    const qsizetype at = texto.indexOf(antigo, from, Qt::CaseSensitive);
    if (at < 0) break;
    result += QStringView(texto).mid(from, at - from);
    result += novo;
    // Resuming after the match keeps matches from overlapping: "aa" replaced by "b" in "aaa" gives
    // "ba".
    from = at + antigo.size();
  }
  result += QStringView(texto).mid(from);
  return result;
}

void SubstituiTextoSQL(QStringList& sql, const QString& marcador, const QString& substituto) {
  for (QString& line : sql) line = SubstituiTexto(line, marcador, substituto);
}

QString HabilitaTrechoSQL(const QString& sql, const QStringList& nomes, bool ativa) {
  QString text = sql;
  for (const QString& n : nomes) {
    const QString abreR = "/*" + n + "(R)";
    const QString fechaR = n + "(R)*/";
    const QString abreI = "/*" + n + "(I)*/";
    const QString fechaF = "/*" + n + "(F)*/";
    const QString& abre = ativa ? abreR : abreI;
    const QString& fecha = ativa ? fechaR : fechaF;
    const QString& novoAbre = ativa ? abreI : abreR;
    const QString& novoFecha = ativa ? fechaF : fechaR;
    for (;;) {
      const qsizetype i = text.indexOf(abre);
      if (i < 0) break;
      // The closing mark is looked for after the opening one: "XP(R)*/" ends
      // with "P(R)*/", and an earlier fragment of another name must not be
      // taken for this one's end.
      const qsizetype f = text.indexOf(fecha, i + abre.size());
      // A fragment with no closing mark stays as it is, and the next name is tried.
      if (f < 0) break;
      const qsizetype end = f + fecha.size();
      QString trecho = text.mid(i, end - i);
      trecho = novoAbre + trecho.mid(abre.size(), trecho.size() - abre.size() - fecha.size()) + novoFecha;
      // Doubling and halving undo each other, so a "::" already in the SQL survives a round trip:
      // off makes it "::::", on brings back "::".
      trecho = ativa ? SubstituiTexto(trecho, "::", ":") : SubstituiTexto(trecho, ":", "::");
      text = text.left(i) + trecho + text.mid(end);
    }
  }
  return text;
}

void HabilitaTrechoSQL(QStringList& sql, const QStringList& nomes, bool ativa) {
  // Joining first lets a fragment span several lines. An element that itself contains '\n' comes
  // back as several elements.
  sql = HabilitaTrechoSQL(sql.join('\n'), nomes, ativa).split('\n');
}

namespace {

// A value rounded on its shortest decimal form: the integer `digits` (no sign,
// no leading zeros except "0") times 10^-casas, with its sign.
struct Decimal {
  bool negative = false;
  std::string digits;
};

// Half-to-even rounding of the shortest decimal form of v at 10^-casas.
Decimal roundDecimal(double v, int casas) {
  Decimal out;
  char buf[64];
  // Without a precision, to_chars writes the fewest digits that read back as the same double:
  // 0.375 gives "3.75e-01".
  auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
  std::string s(buf, res.ptr);
  std::size_t p = 0;
  if (s[p] == '-') {
    out.negative = true;
    ++p;
  }
  const std::size_t epos = s.find('e');
  std::string mant;
  for (std::size_t k = p; k < epos; ++k)
    if (s[k] != '.') mant += s[k];
  const int exp = std::atoi(s.c_str() + epos + 1);
  // Digit k of `mant` has the place value 10^(exp - k).
  const long keep = static_cast<long>(exp) + casas + 1;
  // `keep` is how many leading digits of `mant` survive: 0.375 at 2 decimals has exp -1, so keep
  // is 2 and "37" stays.
  const long n = static_cast<long>(mant.size());
  std::string kept;
  if (keep >= n) {
    kept = mant + std::string(static_cast<std::size_t>(keep - n), '0');
  } else if (keep < 0) {
    // The value is below a tenth of the last kept place, so it cannot reach half: 0.004 at 1
    // decimal gives 0.
    kept = "0";
  } else {
    kept = keep == 0 ? std::string("0") : mant.substr(0, static_cast<std::size_t>(keep));
    const char first = mant[static_cast<std::size_t>(keep)];
    bool restNonZero = false;
    for (long k = keep + 1; k < n; ++k)
      if (mant[static_cast<std::size_t>(k)] != '0') restNonZero = true;
    const bool lastOdd = (kept.back() - '0') % 2 == 1;
    // A lone 5 is a tie and goes up only from an odd digit: "37|5" gives 38, "12|5" stays 12. A
    // non-zero digit after the 5 means it is past half.
    const bool up = first > '5' || (first == '5' && (restNonZero || lastOdd));
    if (up) {
      long k = static_cast<long>(kept.size()) - 1;
      while (k >= 0 && kept[static_cast<std::size_t>(k)] == '9') kept[static_cast<std::size_t>(k--)] = '0';
      // The carry ran through nines only and needs a new leading digit: 9.96 at 1 decimal goes
      // from "99" to "100", that is 10.0.
      if (k < 0)
        kept.insert(kept.begin(), '1');
      else
        ++kept[static_cast<std::size_t>(k)];
    }
  }
  const auto nz = kept.find_first_not_of('0');
  out.digits = nz == std::string::npos ? std::string("0") : kept.substr(nz);
  if (out.digits == "0") out.negative = false;
  return out;
}

}  // namespace

double ArredondaDecimais(double valor, int casas) {
  // NaN and infinities have no digits to round; a negative zero comes back as plain zero.
  if (!std::isfinite(valor) || valor == 0.0) return valor == 0.0 ? 0.0 : valor;
  // No double has digits beyond 10^-400 or above 10^400: past these the result is the same.
  casas = std::clamp(casas, -400, 400);
  const Decimal d = roundDecimal(valor, casas);
  if (d.digits == "0") return 0.0;
  // Parsing the decimal text, such as "38e-2", gives the double nearest to it without the error of
  // a division by a power of ten.
  const std::string text = (d.negative ? "-" : "") + d.digits + "e" + std::to_string(-casas);
  return std::strtod(text.c_str(), nullptr);
}

std::int64_t ArredondaInteiro(double valor) {
  if (!std::isfinite(valor)) throw std::out_of_range("ArredondaInteiro: valor não finito");
  // A currency amount holds ten-thousandths in 64 bits.
  const Decimal d = roundDecimal(valor, 4);
  static const std::string maxDigits = std::to_string(std::numeric_limits<std::int64_t>::max());
  // Strings of equal length without leading zeros compare like numbers, so the range is checked
  // before stoll could overflow. The limit applies to the magnitude, which also keeps the negation
  // below in range.
  if (d.digits.size() > maxDigits.size() || (d.digits.size() == maxDigits.size() && d.digits > maxDigits))
    throw std::out_of_range("ArredondaInteiro: valor fora da faixa de moeda");
  std::int64_t m = std::stoll(d.digits);
  if (d.negative) m = -m;
  const std::int64_t whole = m / 10000;  // toward zero
  const std::int64_t frac = m % 10000;   // negative for a negative amount
  // 2.5 is 25000, so whole 2 and frac 5000 give 3; -2.5 has frac -5000 and stays at -2.
  return frac >= 5000 ? whole + 1 : whole;
}

QDate PrimeiroDiaMes(const QDate& data) {
  if (!data.isValid()) return {};
  return QDate(data.year(), data.month(), 1);
}

QDateTime PrimeiroDiaMes(const QDateTime& data) {
  if (!data.isValid()) return {};
  return QDateTime(PrimeiroDiaMes(data.date()), QTime(0, 0), data.timeSpec());
}

QString SomenteNumeros(const QString& texto) {
  QString out;
  // Only the ASCII digits pass, not digits of other scripts: "12.345-6" gives "123456".
  for (QChar c : texto)
    if (c >= u'0' && c <= u'9') out += c;
  return out;
}

namespace {

bool variantAsBool(const QVariant& v) {
  switch (v.typeId()) {
    case QMetaType::Bool:
      return v.toBool();
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
      return v.toLongLong() != 0 || v.toULongLong() != 0;
    case QMetaType::Double:
    case QMetaType::Float:
      return v.toDouble() != 0.0;
    case QMetaType::QString: {
      const QString s = v.toString();
      if (s.compare("true", Qt::CaseInsensitive) == 0) return true;
      if (s.compare("false", Qt::CaseInsensitive) == 0) return false;
      bool ok = false;
      // The number is read in the C locale, so "0.5" is true while "0,5" and an empty text throw.
      const double d = s.toDouble(&ok);
      if (ok) return d != 0.0;
      throw std::invalid_argument("Could not convert variant of type (String) into type (Boolean)");
    }
    default:
      break;
  }
  const char* name = v.isValid() ? v.typeName() : "Null";
  throw std::invalid_argument(std::string("Could not convert variant of type (") + (name ? name : "?") +
                              ") into type (Boolean)");
}

}  // namespace

QVariant Iif(const QVariant& condicao, const QVariant& seVerdadeiro, const QVariant& seFalso) {
  // Both values are already evaluated by the caller; only the choice happens here.
  return variantAsBool(condicao) ? seVerdadeiro : seFalso;
}

}  // namespace varno::common
