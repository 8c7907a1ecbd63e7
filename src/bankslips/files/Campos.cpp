/*
 * Cuts fixed positions out of a record line and turns them into integers, amounts and dates, and
 * writes such values back as padded digits. Trecho and SemBrancos return views, so the line must
 * outlive them; Cortar returns text of its own. A date is read as two or three slices through
 * LerInteiro and put together by CodificarData, which rejects impossible dates; the TDateTime
 * functions wrap that result. A malformed number raises EConvertError with the text as received,
 * outer blanks included. No state is kept between calls.
 */
#include "bankslips/files/Campos.h"

#include <algorithm>
#include <limits>

namespace varno::bankslips::cnab {

namespace {

bool EhBranco(QChar c) { return c == u' ' || c == u'\t'; }

QStringView SemBrancos(QStringView texto) {
  qsizetype i = 0;
  qsizetype f = texto.size();
  while (i < f && EhBranco(texto.at(i))) ++i;
  while (f > i && EhBranco(texto.at(f - 1))) --f;
  return texto.mid(i, f - i);
}

[[noreturn]] void NaoEhInteiro(QStringView texto) {
  throw EConvertError(QStringLiteral("'%1' não é um valor inteiro válido").arg(texto.toString()));
}

[[noreturn]] void NaoEhNumero(QStringView texto) {
  throw EConvertError(QStringLiteral("'%1' não é um valor numérico válido").arg(texto.toString()));
}

QString DoisDigitos(int n) { return QString::number(n).rightJustified(2, u'0'); }

}  // namespace

QStringView Trecho(QStringView linha, int de, int ate) {
  if (de < 1 || ate < de || de > linha.size()) return {};
  // The length is clipped at the end of the line: on "ABCDE", 2 to 4 gives "BCD" and 4 to 9 gives
  // "DE".
  return linha.mid(de - 1, std::min<qsizetype>(ate - de + 1, linha.size() - de + 1));
}

QString Cortar(QStringView linha, int de, int ate) { return Trecho(linha, de, ate).toString(); }

QChar CaractereEm(QStringView linha, int pos) {
  if (pos < 1 || pos > linha.size()) return QChar();
  return linha.at(pos - 1);
}

QString ZerosEsquerda(const QString& digitos, int largura) {
  if (digitos.size() >= largura) return digitos.right(largura);
  return QString(largura - digitos.size(), u'0') + digitos;
}

std::int64_t Centavos(std::int64_t dezMilesimos) {
  // Division truncates toward zero and the remainder keeps the sign of the amount, so each
  // direction needs its own test: 12350 gives 123 and 50, hence 124, and -12350 gives -124.
  const std::int64_t q = dezMilesimos / 100;
  const std::int64_t r = dezMilesimos % 100;
  if (r >= 50) return q + 1;
  if (r <= -50) return q - 1;
  return q;
}

QString EmCentavos(std::int64_t dezMilesimos, int largura) {
  return ZerosEsquerda(QString::number(Centavos(dezMilesimos)), largura);
}

int LerInteiro(QStringView texto) {
  const QStringView t = SemBrancos(texto);
  qsizetype i = 0;
  bool negativo = false;
  if (i < t.size() && (t.at(i) == u'+' || t.at(i) == u'-')) negativo = t.at(i++) == u'-';
  // A blank field or a lone sign is refused, not read as 0.
  if (i >= t.size()) NaoEhInteiro(texto);
  std::int64_t v = 0;
  for (; i < t.size(); ++i) {
    const char16_t c = t.at(i).unicode();
    if (c < u'0' || c > u'9') NaoEhInteiro(texto);
    v = v * 10 + (c - u'0');
    // Tested after each digit, so v stops growing just past the int range and cannot overflow 64
    // bits. The sign is applied later, so -2147483648 is refused too.
    if (v > std::numeric_limits<int>::max()) NaoEhInteiro(texto);
  }
  return static_cast<int>(negativo ? -v : v);
}

std::int64_t LerValor(QStringView texto) {
  // The field's number N is stored as N / 100 in ten-thousandths, that is N * 100.
  const QStringView t = SemBrancos(texto);
  qsizetype i = 0;
  bool negativo = false;
  if (i < t.size() && (t.at(i) == u'+' || t.at(i) == u'-')) negativo = t.at(i++) == u'-';
  std::int64_t inteiro = 0;
  int digitos = 0;
  for (; i < t.size() && t.at(i).isDigit() && t.at(i).unicode() <= u'9'; ++i, ++digitos) {
    // The bound leaves room for this digit and for the factor 100 applied at the end.
    if (inteiro > (std::numeric_limits<std::int64_t>::max() / 10000)) NaoEhNumero(texto);
    inteiro = inteiro * 10 + (t.at(i).unicode() - u'0');
  }
  std::int64_t fracao = 0;  // first two decimals of N, then one for rounding
  int casas = 0;
  bool arredondaCima = false;
  if (i < t.size() && (t.at(i) == u'.' || t.at(i) == u',')) {
    ++i;
    for (; i < t.size() && t.at(i).unicode() >= u'0' && t.at(i).unicode() <= u'9'; ++i, ++digitos) {
      const int d = t.at(i).unicode() - u'0';
      // Two decimals are kept, the third only rounds and later ones are only checked to be digits:
      // "12,345" gives 1200 + 34 + 1 = 1235.
      if (casas < 2) fracao = fracao * 10 + d;
      else if (casas == 2) arredondaCima = d >= 5;
      ++casas;
    }
  }
  if (digitos == 0 || i != t.size()) NaoEhNumero(texto);
  // A single decimal counts as tens: "1,5" has fracao 5, raised to 50, so the result is 150.
  for (int c = casas; c < 2; ++c) fracao *= 10;
  std::int64_t v = inteiro * 100 + fracao + (arredondaCima ? 1 : 0);
  return negativo ? -v : v;
}

int AnoComPivo(int yy) { return yy > 69 ? 1900 + yy : 2000 + yy; }

QDate CodificarData(int ano, int mes, int dia) {
  const QDate d(ano, mes, dia);
  // QDate also accepts years outside 1 to 9999, which would not fit the four digits of a record.
  if (!d.isValid() || ano < 1 || ano > 9999)
    throw EConvertError(QStringLiteral("Data inválida: %1/%2/%3")
                            .arg(DoisDigitos(dia), DoisDigitos(mes), QString::number(ano)));
  return d;
}

QDate LerDataDDMMAA(QStringView linha, int posDia) {
  const int dia = LerInteiro(Trecho(linha, posDia, posDia + 1));
  const int mes = LerInteiro(Trecho(linha, posDia + 2, posDia + 3));
  const int ano = LerInteiro(Trecho(linha, posDia + 4, posDia + 5));
  return CodificarData(AnoComPivo(ano), mes, dia);
}

QDate LerDataDDMMAAAA(QStringView linha, int posDia) {
  const int dia = LerInteiro(Trecho(linha, posDia, posDia + 1));
  const int mes = LerInteiro(Trecho(linha, posDia + 2, posDia + 3));
  const int ano = LerInteiro(Trecho(linha, posDia + 4, posDia + 7));
  return CodificarData(ano, mes, dia);
}

QString DDMMAA(const QDate& data) {
  return DoisDigitos(data.day()) + DoisDigitos(data.month()) + DoisDigitos(data.year() % 100);
}

QString DDMMAAAA(const QDate& data) {
  return DoisDigitos(data.day()) + DoisDigitos(data.month()) +
         QString::number(data.year()).rightJustified(4, u'0');
}

QString HHMMSS(const QTime& hora) {
  return DoisDigitos(hora.hour()) + DoisDigitos(hora.minute()) + DoisDigitos(hora.second());
}

QString DDMMAA(TDateTime data) { return DDMMAA(DateFromDateTime(data)); }
QString DDMMAAAA(TDateTime data) { return DDMMAAAA(DateFromDateTime(data)); }
QString HHMMSS(TDateTime data) { return HHMMSS(QDateTimeFromDateTime(data).time()); }

TDateTime DataRetornoDDMMAA(QStringView linha, int posDia) {
  return DateTimeFromQDate(LerDataDDMMAA(linha, posDia));
}

TDateTime DataRetornoDDMMAAAA(QStringView linha, int posDia) {
  return DateTimeFromQDate(LerDataDDMMAAAA(linha, posDia));
}

namespace {
bool SoZerosOuBrancos(QStringView campo) {
  for (QChar c : campo)
    if (c != u'0' && c != u' ') return false;
  return true;
}
}  // namespace

TDateTime DataCreditoDDMMAA(QStringView linha, int posDia) {
  // Tested before the conversion, which would raise on day 00. A line that ends before the field
  // counts as no date too, while a partly filled "000324" still raises.
  if (SoZerosOuBrancos(Trecho(linha, posDia, posDia + 5))) return 0;
  return DataRetornoDDMMAA(linha, posDia);
}

TDateTime DataCreditoDDMMAAAA(QStringView linha, int posDia) {
  if (SoZerosOuBrancos(Trecho(linha, posDia, posDia + 7))) return 0;
  return DataRetornoDDMMAAAA(linha, posDia);
}

}  // namespace varno::bankslips::cnab
