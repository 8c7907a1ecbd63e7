// Text and check-digit routines, the due-date factor and the bar-code object.
#include <QChar>
#include <QDate>
#include <QLocale>

#include <cmath>
#include <cstdlib>

#include "bankslips/hvCobranca.h"
#include "bankslips/hvInterno.h"

namespace varno::bankslips {
namespace interno {

namespace {

// Folds one UTF-16 unit to an unaccented ASCII capital, or to a space when it has no counterpart.
// Each unit gives exactly one character, so widths counted in units still hold after the mapping;
// control characters and '?' become spaces too.
char MapearCaractereLento(char16_t u) {
  if (u < 0x80) {
    if (u < 0x20 || u == 0x7F || u == u'?') return ' ';
    if (u >= u'a' && u <= u'z') return static_cast<char>(u - 32);
    return static_cast<char>(u);
  }
  // Raising to upper case first lets the ranges below cover capitals only: U+00E9 (é) becomes
  // U+00C9 and then 'E'.
  char16_t m = QChar(u).toUpper().unicode();
  if (m >= 0xC0 && m <= 0xC4) return 'A';
  if (m == 0xC7) return 'C';
  if (m >= 0xC8 && m <= 0xCB) return 'E';
  if (m >= 0xCC && m <= 0xCF) return 'I';
  if (m == 0xD1) return 'N';
  if (m >= 0xD2 && m <= 0xD6) return 'O';
  if (m >= 0xD9 && m <= 0xDC) return 'U';
  return ' ';
}

// The first 256 code points, the ones bank files meet, from a table.
struct TabelaLatin1 {
  char c[256];
  TabelaLatin1() {
    // Filled by the slow function itself, so the table and the direct path cannot disagree on a
    // character.
    for (int i = 0; i < 256; ++i) c[i] = MapearCaractereLento(static_cast<char16_t>(i));
  }
};

// The table is built on the first call and lives until the program ends, so the pointer stays
// valid. Loops fetch it once and pass it on instead of asking for it per character.
const char* Tabela() {
  static const TabelaLatin1 tabela;
  return tabela.c;
}

inline char MapearCaractere(const char* tabela, char16_t u) {
  return u < 256 ? tabela[u] : MapearCaractereLento(u);
}

// s and n serve only the error text. The subtraction is unsigned, so a character below '0' wraps
// to a huge value and one comparison rejects both sides of the digit range.
inline int ValorDigito(char c, const char* s, int n) {
  const unsigned d = static_cast<unsigned char>(c) - '0';
  if (d > 9) ErroConversao(s, n);
  return static_cast<int>(d);
}

}  // namespace

// Writes exactly Tamanho characters to out, without a terminator, so the caller must supply that
// much room; with zero or less nothing is written. Text that is too long loses its end when
// left-aligned and its start when right-aligned: "12345" in 3 gives "123" or "345".
void Ajustar(QStringView Texto, int Tamanho, bool AlinharEsquerda, char Caractere, char* out) {
  if (Tamanho <= 0) return;
  char fill = Caractere;
  // Only ASCII letters and digits may pad; any other fill becomes a space, and a lower-case letter
  // is raised so that the output has one case.
  if (!((fill >= '0' && fill <= '9') || (fill >= 'A' && fill <= 'Z') || (fill >= 'a' && fill <= 'z'))) fill = ' ';
  if (fill >= 'a' && fill <= 'z') fill = static_cast<char>(fill - 32);
  // Trim: everything up to and including the space is cut at both ends.
  qsizetype ini = 0, fim = Texto.size();
  while (ini < fim && Texto[ini].unicode() <= 0x20) ++ini;
  while (fim > ini && Texto[fim - 1].unicode() <= 0x20) --fim;
  const qsizetype n = fim - ini;
  const qsizetype tam = Tamanho;
  const qsizetype p = tam > n ? tam - n : 0;
  const qsizetype usar = tam < n ? tam : n;
  const char* tabela = Tabela();
  if (AlinharEsquerda) {
    for (qsizetype i = 0; i < usar; ++i) out[i] = MapearCaractere(tabela, Texto[ini + i].unicode());
    for (qsizetype i = 0; i < p; ++i) out[usar + i] = fill;
  } else {
    for (qsizetype i = 0; i < p; ++i) out[i] = fill;
    // Right alignment keeps the last usar characters, so copying starts that far before the
    // trimmed end.
    const qsizetype de = fim - usar;
    for (qsizetype i = 0; i < usar; ++i) out[p + i] = MapearCaractere(tabela, Texto[de + i].unicode());
  }
}

// Turns a day number into year, month and day with integers only. Years are counted from March,
// which puts the leap day at the end of the year. Day 45658 gives z = 739557, era 5, doe 9072, yoe
// 24, doy 306 and mp 10, hence 1 January 2025.
PartesDia Partes(TDateTime Data) {
  const qint64 z = static_cast<qint64>(std::trunc(Data)) - 25569 + 719468;  // days from 1 March of year 0
  // Division truncates toward zero, so negative days are shifted first to get a floor: z = -1 must
  // fall in era -1, not 0, to keep doe from going negative.
  const qint64 era = (z >= 0 ? z : z - 146096) / 146097;
  const qint64 doe = z - era * 146097;
  const qint64 yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const qint64 doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const qint64 mp = (5 * doy + 2) / 153;
  const int dia = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  const int mes = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  // January and February close a March-based year, so they belong to the next calendar year.
  return {static_cast<int>(yoe + era * 400 + (mes <= 2 ? 1 : 0)), mes, dia};
}

Juncao::Juncao(QStringView a, QStringView b) {
  // n_ decides where the joined text lives: up to 64 units go into c_, a longer text goes into
  // grande_ and c_ is left unfilled.
  n_ = a.size() + b.size();
  if (n_ > 64) {
    grande_ = a.toString() + b.toString();
    return;
  }
  for (qsizetype i = 0; i < a.size(); ++i) c_[i] = a[i].unicode();
  for (qsizetype i = 0; i < b.size(); ++i) c_[a.size() + i] = b[i].unicode();
}

void ErroConversao(QStringView Texto) {
  throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(Texto.toString()));
}

// Does not return. The digit routines rely on that, since they go on to compute with the character
// they have just tested.
void ErroConversao(const char* Texto, int n) {
  throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(QString::fromLatin1(Texto, n)));
}

namespace {
// Every character a digit, or the conversion error naming the text.
inline void SoDigitosOuErro(const char* s, int n) {
  // Failures are gathered without leaving the loop and tested once at the end. An empty text
  // passes, so the sums below start from zero digits.
  unsigned ruim = 0;
  for (int i = 0; i < n; ++i) ruim |= static_cast<unsigned>(static_cast<unsigned char>(s[i]) - '0') > 9u;
  if (ruim) ErroConversao(s, n);
}
}  // namespace

// For "237" the sum from the right is 5 (7 doubled is 14, 1+4) + 3 + 4 = 12, and the digit is 10 -
// 2 = 8. An empty text gives 0.
int Mod10(const char* s, int n) {
  SoDigitosOuErro(s, n);
  // From the right, digits alternately doubled (a two-digit product counts its digits).
  static constexpr int kDobro[10] = {0, 2, 4, 6, 8, 1, 3, 5, 7, 9};
  int soma = 0;
  for (int i = n - 1, k = 0; i >= 0; --i, ++k) {
    const int d = s[i] - '0';
    soma += (k & 1) ? d : kDobro[d];
  }
  const int d = 10 - soma % 10;
  return d == 10 ? 0 : d;
}

// Returns the raw weighted sum; the callers take the remainder. "1234" with Base 9 gives 4*2 + 3*3
// + 2*4 + 1*5 = 30, with Base 3 the weights are 2, 3, 2, 3 and the sum is 24. A Base of 2 or less
// makes every weight 2.
int Mod11Soma(const char* s, int n, int Base) {
  SoDigitosOuErro(s, n);
  // Weights from the right: 2, 3, ... up to Base, then again from 2. The usual bases
  // and lengths come from a table, so the sum has no chain from digit to digit.
  struct Pesos {
    unsigned char p[17][192];
    Pesos() {
      for (int b = 0; b < 17; ++b) {
        int peso = 2;
        for (int k = 0; k < 192; ++k) {
          p[b][k] = static_cast<unsigned char>(peso);
          // Must step exactly as the loop at the end of the function does, or results would change
          // with the length of the text.
          peso = peso >= b ? 2 : peso + 1;
        }
      }
    }
  };
  static const Pesos tabela;
  int soma = 0;
  // Bases or lengths outside the table take the loop below, which gives the same sum digit by
  // digit.
  if (Base >= 0 && Base < 17 && n <= 192) {
    const unsigned char* w = tabela.p[Base];
    for (int k = 0; k < n; ++k) soma += (s[n - 1 - k] - '0') * w[k];
    return soma;
  }
  int peso = 2;
  for (int i = n - 1; i >= 0; --i) {
    soma += (s[i] - '0') * peso;
    peso = peso >= Base ? 2 : peso + 1;
  }
  return soma;
}

int Mod11Resto(const char* s, int n, int Base) { return Mod11Soma(s, n, Base) % 11; }

// Remainders 0 and 1 would give 11 and 10, which are not single digits, so both become 0. A sum of
// 30 leaves 8 and gives 3.
int Mod11(const char* s, int n, int Base) {
  const int d = 11 - Mod11Resto(s, n, Base);
  return d >= 10 ? 0 : d;
}

// Differs from Mod11 only at remainder 0, which gives 1 here instead of 0.
int Mod11Safra(const char* s, int n, int Base) {
  const int r = Mod11Resto(s, n, Base);
  if (r == 0) return 1;
  if (r == 1) return 0;
  return 11 - r;
}

// Weights run from the left, unlike the modulus routines. The first character weighs nothing but
// must still be a digit; the others take 1, 9, 7, 3 in turn. "12345" gives 2 + 27 + 28 + 15 = 72,
// so the result is 2.
int Pesos1973(const char* s, int n) {
  static const int pesos[4] = {1, 9, 7, 3};
  int soma = 0;
  for (int i = 0; i < n; ++i) {
    const int peso = i == 0 ? 0 : pesos[(i - 1) % 4];
    soma += ValorDigito(s[i], s, n) * peso;
  }
  return soma % 10;
}

// Writes the factor without padding or terminator and returns its length; out needs room for a
// sign and up to 19 digits. Day 18999 gives 9999 and day 19000 starts again at 1000. Dates before
// the base day come out with a minus sign.
int FatorTexto(TDateTime Data, char* out) {
  static const double base = DateTimeFromQDate(QDate(1997, 10, 7));
  long long n = static_cast<long long>(std::trunc(Data - base));
  // The factor restarted at 1000 on 22 Feb 2025 (day 10000) and cycles through 9000 values.
  if (n >= 10000) n = (n - 10000) % 9000 + 1000;
  char tmp[24];
  int len = 0;
  const bool neg = n < 0;
  unsigned long long u = neg ? static_cast<unsigned long long>(-n) : static_cast<unsigned long long>(n);
  // Digits come out lowest first and are reversed below; the do-while makes day zero print "0"
  // rather than nothing.
  do {
    tmp[len++] = static_cast<char>('0' + u % 10);
    u /= 10;
  } while (u);
  int k = 0;
  if (neg) out[k++] = '-';
  while (len) out[k++] = tmp[--len];
  return k;
}

}  // namespace interno

using namespace interno;

namespace {

// Digit routines take any text: non-ASCII characters are not digits.
struct Ascii {
  char c[256];
  std::unique_ptr<char[]> grande;
  // Points into c or into grande, so the object has to stay where it was built: once moved, p
  // would still aim at the old c.
  const char* p = c;
  int n = 0;
  explicit Ascii(QStringView s) {
    n = static_cast<int>(s.size());
    char* dst = c;
    if (n > static_cast<int>(sizeof c)) {
      grande.reset(new char[static_cast<size_t>(n)]);
      dst = grande.get();
    }
    for (int i = 0; i < n; ++i) {
      const char16_t u = s[i].unicode();
      // Refused here because the narrowing below would turn it into some other character. ASCII
      // characters that are not digits pass and are refused by the digit routine, with the same
      // error.
      if (u >= 0x80) ErroConversao(s);
      dst[i] = static_cast<char>(u);
    }
    p = dst;
  }
};

QString Digito(int d) { return QString(QChar(u'0' + d)); }

}  // namespace

// Gives Ajustar a plain character buffer and widens the result. The string starts uninitialized,
// which works because Ajustar fills every one of the Tamanho positions. A size of zero or less
// gives a null string.
QString AjustarCampo(const QString& Texto, int Tamanho, bool AlinharEsquerda, QChar Caractere) {
  if (Tamanho <= 0) return QString();
  QString r(Tamanho, Qt::Uninitialized);
  char buf[256];
  char* out = buf;
  std::unique_ptr<char[]> grande;
  if (Tamanho > static_cast<int>(sizeof buf)) {
    grande.reset(new char[static_cast<size_t>(Tamanho)]);
    out = grande.get();
  }
  const char16_t f = Caractere.unicode();
  Ajustar(Texto, Tamanho, AlinharEsquerda, f < 0x80 ? static_cast<char>(f) : ' ', out);
  QChar* d = r.data();
  for (int i = 0; i < Tamanho; ++i) d[i] = QLatin1Char(out[i]);
  return r;
}

// The minus sign counts as a character of the text: -5 right-aligned in 4 with '0' gives "00-5".
QString AjustarCampo(qint64 Valor, int Tamanho, bool AlinharEsquerda, QChar Caractere) {
  return AjustarCampo(QString::number(Valor), Tamanho, AlinharEsquerda, Caractere);
}

QString DigitoMod10(QStringView Valor) {
  Ascii a(Valor);
  return Digito(Mod10(a.p, a.n));
}

QString DigitoMod11(QStringView Valor, int Base, bool Resto) {
  Ascii a(Valor);
  // A remainder can be 10, two characters, so it is printed as a number; Digito handles 0 to 9
  // only.
  if (Resto) return QString::number(Mod11Resto(a.p, a.n, Base));
  return Digito(Mod11(a.p, a.n, Base));
}

QString DigitoMod11Safra(QStringView Valor, int Base, bool Resto) {
  Ascii a(Valor);
  if (Resto) return QString::number(Mod11Resto(a.p, a.n, Base));
  return Digito(Mod11Safra(a.p, a.n, Base));
}

QString SomaPesos1973(QStringView Valor) {
  Ascii a(Valor);
  return Digito(Pesos1973(a.p, a.n));
}

QString FatorDiasVencimento(TDateTime Data) {
  char buf[24];
  const int n = FatorTexto(Data, buf);
  return QString::fromLatin1(buf, n);
}

// Skips anything before the first '-' or digit 1 to 9, not just zeros: "00A12" gives "12" and
// "00-5" gives "-5". A text with neither gives an empty string.
QString CortarZerosEsquerda(const QString& Texto) {
  for (qsizetype i = 0; i < Texto.size(); ++i) {
    const QChar c = Texto[i];
    if (c == u'-' || (c >= u'1' && c <= u'9')) return Texto.mid(i);
  }
  return QString();
}

// Edit masks: "<mask>;<save literals 0/1>;<blank>". In the mask "0 9 # L l A a C c" are
// input slots, "\x" is the literal x, "_" a literal space, "> <" switch case (ignored
// here), "!" makes the text fill the slots from the right (missing characters become
// leading blanks) instead of from the left (trailing blanks); any other character is a
// literal. With save 0 the text carries no literals, so they are put in; with save 1
// the text already has them and comes back unchanged. Characters beyond the slots are
// kept at the end (left fill) or at the front (right fill).
QString AplicarMascara(const QString& Mascara, const QString& Texto) {
  // Split off the ";save;blank" suffix (an escaped ';' stays in the mask).
  QString mascara;
  QStringList partes;
  {
    QString atual;
    for (qsizetype i = 0; i < Mascara.size(); ++i) {
      const QChar c = Mascara[i];
      // The backslash is kept along with its character, because the second pass over the mask
      // needs it to see a literal. Escapes count only in the mask section, before the first ';'.
      if (c == u'\\' && i + 1 < Mascara.size() && partes.isEmpty()) {
        atual += c;
        atual += Mascara[++i];
      } else if (c == u';') {
        partes << atual;
        atual.clear();
      } else {
        atual += c;
      }
    }
    partes << atual;
  }
  mascara = partes.value(0);
  // Any second section other than "0", even an empty one, means the literals are already in the
  // text; a mask without that section has them put in.
  const bool salvaLiterais = partes.size() > 1 && partes.at(1) != QLatin1String("0");
  QChar branco = u' ';
  if (partes.size() > 2 && !partes.at(2).isEmpty()) branco = partes.at(2).at(0);
  if (salvaLiterais) return Texto;

  // Elements of the mask: a slot (null char) or a literal.
  struct Elemento {
    bool slot;
    QChar literal;
  };
  std::vector<Elemento> elementos;
  bool direita = false;
  for (qsizetype i = 0; i < mascara.size(); ++i) {
    const QChar c = mascara[i];
    switch (c.unicode()) {
      case u'!': direita = true; break;
      case u'>': case u'<': break;
      case u'\\':
        if (i + 1 < mascara.size()) elementos.push_back({false, mascara[++i]});
        break;
      case u'_': elementos.push_back({false, QChar(u' ')}); break;
      case u'0': case u'9': case u'#': case u'L': case u'l': case u'A': case u'a': case u'C': case u'c':
        elementos.push_back({true, QChar()});
        break;
      default: elementos.push_back({false, c}); break;
    }
  }

  QString r;
  if (!direita) {
    // With "00000-000" the text "01310100" becomes "01310-100", while "0131" leaves blanks in the
    // open slots and keeps the hyphen.
    qsizetype k = 0;
    for (const Elemento& e : elementos) {
      if (!e.slot) r += e.literal;
      else r += k < Texto.size() ? Texto[k++] : branco;
    }
    if (k < Texto.size()) r += Texto.mid(k);
  } else {
    // Built from the last element backwards and then reversed, so the last character of the text
    // meets the last slot. With "!00/00" the text "123" gives " 1/23", and "12345" gives "123/45",
    // the surplus 1 going in front.
    qsizetype k = Texto.size();
    QString invertido;
    for (auto it = elementos.rbegin(); it != elementos.rend(); ++it) {
      if (!it->slot) invertido += it->literal;
      else invertido += k > 0 ? Texto[--k] : branco;
    }
    std::reverse(invertido.begin(), invertido.end());
    r = Texto.left(k) + invertido;
  }
  return r;
}

// Adds three numbers read in the default locale; an empty or unreadable one raises the conversion
// error. The sum is written with up to 15 significant digits and no digit grouping, with the
// locale's decimal sign in place of the point.
QString ThvTitulo::ModuloHsbc(const QString& Valor1, const QString& Valor2, const QString& Valor3) const {
  const QLocale loc;
  double soma = 0;
  for (const QString* v : {&Valor1, &Valor2, &Valor3}) {
    bool ok = false;
    const double x = loc.toDouble(v->trimmed(), &ok);
    if (!ok) throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(*v));
    soma += x;
  }
  QString s = QString::number(soma, 'g', 15);
  s.replace(u'.', loc.decimalPoint());
  return s;
}

// ---------------------------------------------------------------------------
// ThvCobCodBar

namespace {

// Five elements per digit, '1' wide and '0' narrow, with exactly two wide ones in each.
const char* const kPadroes[10] = {"00110", "10001", "01001", "11000", "00101",
                                  "10100", "01100", "00011", "10010", "01010"};

// Copy semantics of the original's substring: 1-based start, short at the end.
QStringView Trecho(QStringView s, qsizetype inicio, qsizetype tamanho) {
  const qsizetype i = inicio - 1;
  if (i >= s.size() || tamanho <= 0) return {};
  return s.mid(i, std::min(tamanho, s.size() - i));
}

void AnexarCampo(QString& r, QStringView campo, qsizetype primeira, qsizetype segunda) {
  r += Trecho(campo, 1, primeira);
  r += u'.';
  r += Trecho(campo, primeira + 1, segunda);
}

bool SoDigitos44(QStringView c) {
  if (c.size() != 44) return false;
  for (QChar x : c)
    if (x.unicode() < u'0' || x.unicode() > u'9') return false;
  return true;
}

}  // namespace

// Rearranges the code: characters 1-4 with 20-24, then 25-34, then 35-44, each field followed by
// its Mod10 digit; then character 5 alone and 6-19 as they stand. For 44 digits this takes 12 + 13
// + 13 + 2 + 14 = 54 characters, which fills l exactly.
QString ThvCobCodBar::LinhaDigitavel() const {
  const QStringView c(Codigo);
  if (SoDigitos44(c)) {
    // The usual case, in one buffer.
    char a[44];
    for (int i = 0; i < 44; ++i) a[i] = static_cast<char>(c[i].unicode());
    char l[54];
    char f[11];
    int k = 0;
    auto campo = [&](int n, int primeira) {
      // The check digit goes right behind the n digits it covers, so f needs one place more than
      // the longest field.
      f[n] = static_cast<char>('0' + Mod10(f, n));
      for (int i = 0; i < primeira; ++i) l[k++] = f[i];
      l[k++] = '.';
      for (int i = primeira; i <= n; ++i) l[k++] = f[i];
      l[k++] = ' ';
    };
    for (int i = 0; i < 4; ++i) f[i] = a[i];
    for (int i = 0; i < 5; ++i) f[4 + i] = a[19 + i];
    campo(9, 5);
    for (int i = 0; i < 10; ++i) f[i] = a[24 + i];
    campo(10, 5);
    for (int i = 0; i < 10; ++i) f[i] = a[34 + i];
    campo(10, 5);
    l[k++] = a[4];
    l[k++] = ' ';
    for (int i = 5; i < 19; ++i) l[k++] = a[i];
    return QString::fromLatin1(l, k);
  }
  // Whatever is there: the fields are cut out as they come.
  QString f1 = Trecho(c, 1, 4).toString() + Trecho(c, 20, 5).toString();
  // DigitoMod10 raises the conversion error for a non-digit in the three fields, and gives "0" for
  // an empty one. Characters 5 to 19 are copied without a check.
  f1 += DigitoMod10(f1);
  QString f2 = Trecho(c, 25, 10).toString();
  f2 += DigitoMod10(f2);
  QString f3 = Trecho(c, 35, 10).toString();
  f3 += DigitoMod10(f3);
  QString r;
  AnexarCampo(r, f1, 5, 5);
  r += u' ';
  AnexarCampo(r, f2, 5, 6);
  r += u' ';
  AnexarCampo(r, f3, 5, 6);
  r += u' ';
  r += Trecho(c, 5, 1);
  r += u' ';
  r += Trecho(c, 6, 14);
  return r;
}

// Interleaves digits in pairs, the first drawn in bars and the second in the spaces between them:
// "12" mixes 10001 and 01001 into 1001000011. Start 0000 and stop 100 go around the pairs, so 44
// digits give 227 elements. A non-digit makes the whole result the word "Erro", which Imagem tests
// for.
QString ThvCobCodBar::MontarPadraoBarras() const {
  QByteArray trabalho;
  trabalho.reserve(Codigo.size() * 5 + 5);
  for (QChar x : Codigo) {
    const char16_t u = x.unicode();
    if (u < u'0' || u > u'9') return QStringLiteral("Erro");
    trabalho.append(kPadroes[u - u'0'], 5);
  }
  // Pairs need an even count, so an odd code gets a leading zero.
  if (Codigo.size() % 2 == 1) trabalho.prepend(kPadroes[0], 5);
  QByteArray r("0000");
  r.reserve(trabalho.size() + 7);
  const qsizetype len = trabalho.size();
  for (qsizetype p = 0; p + 9 < len; p += 10)
    for (int j = 0; j < 5; ++j) {
      r.append(trabalho[p + j]);
      r.append(trabalho[p + 5 + j]);
    }
  r.append("100");
  return QString::fromLatin1(r);
}

// Draws each element as 3 columns when wide and 1 when narrow, starting with a bar and
// alternating. A 44-digit code takes 4 + 22*18 + 5 = 405 columns. On "Erro" the word goes into
// FTexto and no column is added.
ThvBitmap ThvCobCodBar::Imagem() const {
  ThvBitmap img;
  img.FHeight = 50;
  const QString padrao = MontarPadraoBarras();
  if (padrao == QLatin1String("Erro")) {
    img.FTexto = padrao;
    return img;
  }
  img.FColunas.reserve(static_cast<size_t>(padrao.size()) * 3);
  for (qsizetype i = 0; i < padrao.size(); ++i) {
    const bool barra = i % 2 == 0;  // odd positions, counting from 1
    const int largura = padrao[i] == u'1' ? 3 : 1;
    for (int k = 0; k < largura; ++k) img.FColunas.push_back(barra);
  }
  return img;
}

}  // namespace varno::bankslips
