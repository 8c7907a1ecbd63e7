// The 28 built-in banks: name, remittance behaviour, our-number check digit, bar-code
// free field and printed texts. One row per bank in kBancos; banks that share a rule
// share its function.
#include "bankslips/hvCobBancos.h"

#include <QDate>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "bankslips/hvInterno.h"

namespace varno::bankslips {

using namespace interno;

namespace {

// ---------------------------------------------------------------------------
// Helpers

// P(s): remainder of the weights 2-7; 1 gives "P", 0 gives "0", otherwise 11 - r.
char DigitoP(const Texto& s) {
  // The remainder runs from 0 to 10. From 2 up, 11 - r is a single digit (2 gives '9', 10 gives
  // '1'), but 1 would give 10, hence the letter. A caller must therefore treat the result as a
  // character, not as a number.
  const int r = Mod11Resto(s.c, s.n, 7);
  if (r == 1) return 'P';
  if (r == 0) return '0';
  return static_cast<char>('0' + (11 - r));
}

// The text as it is stored (no adjustment); characters beyond ASCII become '?', which
// no digit routine accepts.
void AddCru(Texto& o, QStringView s) {
  for (QChar x : s) {
    const char16_t u = x.unicode();
    // One character is written per UTF-16 unit, so the text grows by exactly s.size(). No width is
    // applied, which leaves the caller to bound the length first, as Dv399 and Cl399 do.
    o.Ch(u < 0x80 ? static_cast<char>(u) : '?');
  }
}

// CortarZerosEsquerda as a view.
QStringView SemZerosEsquerda(QStringView s) {
  // The scan stops at the first 1-9 or minus sign and drops whatever precedes it, not only zeros:
  // "0012034" gives "12034" and "00A12" gives "12". The result points into s and is valid only
  // while that text lives.
  for (qsizetype i = 0; i < s.size(); ++i)
    if (s[i] == u'-' || (s[i] >= u'1' && s[i] <= u'9')) return s.mid(i);
  // Nothing significant was found: an empty text and "000" both end here with an empty view.
  return {};
}

// Two digits of the current year.
void AddAnoAtual(Texto& o) {
  // The year comes from AnoAtual, not from a date of the title. It is written as two separate
  // digits so that a year such as 2007 gives "07" and the width stays at two.
  const int ano = AnoAtual() % 100;
  o.Dig(ano / 10);
  o.Dig(ano % 10);
}

// S11(NossoNumero(8)).
int Safra8(const ThvTitulo& t) {
  // Dv422 and Cl237 write this digit out, while Dv237 puts it inside the text it computes its own
  // digit over. A change here alters the fields of bank 422 and those of bank 237 with
  // correspondent 422.
  Texto s;
  s.Add(t.NossoNumero, 8);
  return Mod11Safra(s.c, s.n, 9);
}

// Returns a reference into the title, so it must not outlive the title it was taken from.
const ThvContaBancaria& Conta(const ThvTitulo& t) { return t.Cedente.ContaBancaria; }

bool Eh(const QString& s, const char* lit) { return s == QLatin1String(lit); }

// ---------------------------------------------------------------------------
// Our-number check digits (appended to o)

using FnTexto = void (*)(const ThvTitulo&, Texto&);

// M11 (base 9) of the our number at the bank's width.
void DvNossoMod11(const ThvTitulo& t, int largura, Texto& o) {
  // The digit is worked out over the number at the given width, not over the text as stored, so
  // each caller has to pass the width its bank uses.
  Texto s;
  s.Add(t.NossoNumero, largura);
  o.Dig(Mod11(s.c, s.n, 9));
}
// A CodigoConvenio of seven characters selects the 17-position our number; any other length, an
// empty one included, selects 11. Cl001 and Fm001 make the same test, so the three have to change
// together or the digit will not belong to the number shown.
void Dv001(const ThvTitulo& t, Texto& o) { DvNossoMod11(t, t.Cedente.CodigoConvenio.size() == 7 ? 17 : 11, o); }
void Dv004(const ThvTitulo& t, Texto& o) { DvNossoMod11(t, 7, o); }
void Dv021(const ThvTitulo& t, Texto& o) {
  Texto s;
  // The two digits are chained: the first is computed over the eight positions with base 9, then
  // appended, and the second covers all nine with base 10. Appending d1 after computing d2 would
  // change the second digit.
  s.Add(t.NossoNumero, 8);
  const int d1 = Mod11(s.c, s.n, 9);
  s.Dig(d1);
  const int d2 = Mod11(s.c, s.n, 10);
  o.Dig(d1);
  o.Dig(d2);
}
// More than seven stored characters means the 12-position number, otherwise the 7-position one.
// Cl033 and Fm033 choose their widths by the same test.
void Dv033(const ThvTitulo& t, Texto& o) { DvNossoMod11(t, t.NossoNumero.size() > 7 ? 12 : 7, o); }
// The result may be the letter P. The free fields of the banks that use DigitoP (094, 237, 329 and
// 457) leave this digit out, so the letter reaches only the printed text.
void Dv094(const ThvTitulo& t, Texto& o) {
  Texto s;
  s.Add(t.Carteira, 2);
  s.Add(t.NossoNumero, 10);
  o.Ch(DigitoP(s));
}
void Dv104(const ThvTitulo& t, Texto& o) { DvNossoMod11(t, 17, o); }
// 212, 224, 246, 604, 643, 707
void DvAgCarteira(const ThvTitulo& t, Texto& o) {
  // Seventeen positions go into the digit: 4 + 3 + 10. ClAgCarteira writes the same parts with
  // CodigoConvenio between wallet and number, and that code has no part in the digit.
  Texto s;
  s.Add(Conta(t).CodigoAgencia, 4);
  s.Add(t.Carteira, 3);
  s.Add(t.NossoNumero, 10);
  o.Dig(Mod10(s.c, s.n));
}
void Dv237(const ThvTitulo& t, Texto& o) {
  const QString& corr = Conta(t).BancoCorrespondente;
  Texto s;
  s.Add(t.Carteira, 2);
  // Each branch puts 11 positions after the wallet, so the digit always covers 13: agency(2) +
  // number(9) for "320", year(2) + number(8) + its own digit(1) for "422", and the plain
  // number(11) otherwise.
  if (Eh(corr, "320")) {
    s.Add(Conta(t).CodigoAgenciaCorrespondente, 2);
    s.Add(t.NossoNumero, 9);
  } else if (Eh(corr, "422")) {
    AddAnoAtual(s);
    s.Add(t.NossoNumero, 8);
    s.Dig(Safra8(t));
  } else {
    s.Add(t.NossoNumero, 11);
  }
  o.Ch(DigitoP(s));
}
// 275, 356
void DvNossoAgConta(const ThvTitulo& t, Texto& o) {
  Texto s;
  // The number enters at 15 positions, ahead of agency and account, 26 in all. The free fields of
  // these two banks take the number at 13 and do not use this digit; Fm275 prints it.
  s.Add(t.NossoNumero, 15);
  s.Add(Conta(t).CodigoAgencia, 4);
  s.Add(Conta(t).NumeroConta, 7);
  o.Dig(Mod10(s.c, s.n));
}
// 329, 457
void DvCarteiraP(const ThvTitulo& t, Texto& o) {
  Texto s;
  s.Add(t.Carteira, 2);
  s.Add(t.NossoNumero, 11);
  o.Ch(DigitoP(s));
}
// Carteiras 126, 131, 146, 150 and 168: the bank computes the digit from the wallet
// and the our number only; every other wallet adds agency and account in front.
bool CarteiraSemAgenciaConta341(const Texto& carteira3) {
  static const char* const kCarteiras[] = {"126", "131", "146", "150", "168"};
  // Exactly three characters are compared and no terminator is looked for, so the caller must have
  // written the wallet at width 3 beforehand.
  for (const char* c : kCarteiras)
    if (std::memcmp(carteira3.c, c, 3) == 0) return true;
  return false;
}
void Dv341(const ThvTitulo& t, Texto& o) {
  // The wallet is brought to three positions first, so that the list is searched with the same
  // text that enters the digit.
  Texto carteira;
  carteira.Add(t.Carteira, 3);
  Texto s;
  // Wallet 126 gives an 11-position text (3 + 8); a wallet outside the list gives 20 (4 + 5 + 3 +
  // 8). Agency and account have to be added before the wallet because the weights depend on
  // position.
  if (!CarteiraSemAgenciaConta341(carteira)) {
    s.Add(Conta(t).CodigoAgencia, 4);
    s.Add(Conta(t).NumeroConta, 5);
  }
  s.Raw(carteira.c, 3);
  s.Add(t.NossoNumero, 8);
  o.Dig(Mod10(s.c, s.n));
}
void Dv347(const ThvTitulo& t, Texto& o) {
  Texto s;
  s.Add(t.Carteira, 2);
  s.Add(t.NossoNumero, 6);
  o.Dig(Mod11(s.c, s.n, 9));
}
void Dv399(const ThvTitulo& t, Texto& o) {
  // Registered collection uses ten positions and base 7. Otherwise the number is taken at its
  // stored length with base 9, without filling or cutting.
  if (t.CobrancaRegistrada != 0) {
    Texto s;
    s.Add(t.NossoNumero, 10);
    o.Dig(Mod11(s.c, s.n, 7));
  } else {
    Texto s;
    // The length is checked before the copy because AddCru has no limit of its own.
    if (t.NossoNumero.size() > 150) ErroConversao(t.NossoNumero);
    AddCru(s, t.NossoNumero);
    o.Dig(Mod11(s.c, s.n, 9));
  }
}
void Dv409(const ThvTitulo& t, Texto& o) { DvNossoMod11(t, 10, o); }
void Dv422(const ThvTitulo& t, Texto& o) { o.Dig(Safra8(t)); }
void Dv453(const ThvTitulo& t, Texto& o) {
  const ThvContaBancaria& c = Conta(t);
  Texto s;
  s.Add(c.CodigoAgencia, 4);
  s.Add(c.TipoContrato, 2);
  s.Add(c.NumeroContrato, 7);
  s.Add(c.DigitoContrato, 1);
  s.Add(t.NossoNumero, 7);
  // Pesos1973 may give 0, and 10 - 0 would be two digits; the outer remainder turns that into 0. A
  // result of 3 gives 7.
  o.Dig((10 - Pesos1973(s.c, s.n)) % 10);
}
void Dv479(const ThvTitulo& t, Texto& o) { DvNossoMod11(t, 8, o); }
void Dv653(const ThvTitulo& t, Texto& o) {
  Texto s;
  s.Add(t.NossoNumero, 8);
  o.Dig(Mod10(s.c, s.n));
}
void Dv745(const ThvTitulo& t, Texto& o) { DvNossoMod11(t, 11, o); }
// X of bank 748: the beneficiary code, or the account number when that code is zero.
void Add748X(const ThvTitulo& t, Texto& s) {
  // The start of X is remembered because s may already hold text: the zero test looks only at the
  // five characters just written, and setting the length back to i lets the account number take
  // their place.
  const int i = s.n;
  s.Add(t.Cedente.CodigoCedente, 5);
  if (std::memcmp(s.c + i, "00000", 5) == 0) {
    s.n = i;
    s.Add(Conta(t).NumeroConta, 5);
  }
}
// Agency, post, X and our number: the digit of bank 748, with X already worked out.
int Dv748Com(const ThvTitulo& t, const Texto& x) {
  // X comes in as an argument so that Cl748 can use one result both for this digit and for the
  // field itself. The text has 19 positions: 4 + 2 + 5 + 8.
  Texto s;
  s.Add(Conta(t).CodigoAgencia, 4);
  s.Add(Conta(t).PostoAgencia, 2);
  s.Raw(x.c, x.n);
  s.Add(t.NossoNumero, 8);
  return Mod11(s.c, s.n, 9);
}
void Dv748(const ThvTitulo& t, Texto& o) {
  Texto x;
  Add748X(t, x);
  o.Dig(Dv748Com(t, x));
}
// DigitoNossoNumeroSicoob: weights 3, 1, 9, 7 from the left over agency(4),
// beneficiary(10) and our number(7).
int DigitoNossoNumeroSicoob(const Texto& s) {
  static const int pesos[4] = {3, 1, 9, 7};
  int soma = 0;
  for (int i = 0; i < s.n; ++i) {
    // The subtraction is unsigned, so a character below '0' wraps to a huge value and the single
    // test d > 9 rejects characters on both sides of the digits.
    const unsigned d = static_cast<unsigned char>(s.c[i]) - '0';
    if (d > 9) ErroConversao(s.c, s.n);
    soma += static_cast<int>(d) * pesos[i % 4];
  }
  // Remainders 0 and 1 both give 0, since 11 - r would not be one digit. For agency 0001, an
  // all-zero beneficiary and number 0000001, the sum is 1*7 + 1*3 = 10, the remainder is 10 and
  // the digit is 1.
  const int r = soma % 11;
  return r <= 1 ? 0 : 11 - r;
}
void Dv756(const ThvTitulo& t, Texto& o) {
  Texto s;
  // The weights repeat every four positions from the left, so each width here matters: one
  // position more or less in any part would shift the weights of all that follow. The text has 21
  // positions, 4 + 9 + 1 + 7.
  s.Add(Conta(t).CodigoAgencia, 4);
  s.Add(t.Cedente.CodigoCedente, 9);
  s.Add(t.Cedente.DigitoCodigoCedente, 1);
  s.Add(t.NossoNumero, 7);
  o.Dig(DigitoNossoNumeroSicoob(s));
}

// ---------------------------------------------------------------------------
// Free fields (appended to o)

void Cl001(const ThvTitulo& t, Texto& o) {
  // A free field has 25 positions, and both layouts add up to it: 6 + 17 + 2 with a
  // seven-character CodigoConvenio, 11 + 4 + 8 + 2 without. The long number leaves no room for
  // agency and beneficiary code. Whoever changes a width in one of these functions must make up
  // for it in the same function.
  if (t.Cedente.CodigoConvenio.size() == 7) {
    o.Lit("000000");
    o.Add(t.NossoNumero, 17);
    o.Add(t.Carteira, 2);
  } else {
    o.Add(t.NossoNumero, 11);
    o.Add(Conta(t).CodigoAgencia, 4);
    o.Add(t.Cedente.CodigoCedente, 8);
    o.Add(t.Carteira, 2);
  }
}
void Cl004(const ThvTitulo& t, Texto& o) {
  o.Add(Conta(t).CodigoAgencia, 4);
  o.Add(Conta(t).NumeroConta, 7);
  o.Add(Conta(t).DigitoConta, 1);
  o.Add(t.NossoNumero, 7);
  Dv004(t, o);
  o.Add(t.Carteira, 2);
  o.Lit("000");
}
// DigitosChaveASBACE of the 23-digit key in k.
void DigitosChaveASBACE(const Texto& k, Texto& o) {
  // The first digit weighs the key 2, 1, 2, 1 from the right. A product above 9 loses 9, which
  // equals adding its two digits: 8 * 2 = 16 counts as 7. A sum of 34 gives 6, and a sum ending in
  // 0 gives 0.
  int soma = 0;
  int peso = 2;
  for (int i = k.n - 1; i >= 0; --i) {
    const unsigned d = static_cast<unsigned char>(k.c[i]) - '0';
    if (d > 9) ErroConversao(k.c, k.n);
    int v = static_cast<int>(d) * peso;
    if (v > 9) v -= 9;
    soma += v;
    peso = 3 - peso;
  }
  int d1 = soma % 10 == 0 ? 0 : 10 - soma % 10;
  int d2 = 0;
  Texto s = k;
  // This adds a last position for d1, which the loop rewrites at every turn. The work is done on
  // the copy s, so the caller's key keeps its length.
  s.Dig(d1);
  for (int volta = 0; volta < 11; ++volta) {
    s.c[s.n - 1] = static_cast<char>('0' + d1);
    const int r = Mod11Resto(s.c, s.n, 7);
    // A remainder of 1 would need a second digit of 10. The first digit is then raised by one,
    // with 9 going to 0, and the remainder is taken again; the second digit thus depends on the
    // final value of the first. A remainder of 4 gives 7, and 0 gives 0.
    if (r == 1) {
      d1 = (d1 + 1) % 10;
      continue;
    }
    d2 = r > 1 ? 11 - r : 0;
    break;
  }
  o.Dig(d1);
  o.Dig(d2);
}
void Cl021(const ThvTitulo& t, Texto& o) {
  Texto k;
  // The key has 23 positions: number(8), account with its digit(11) and the fixed "4021". The two
  // digits that follow cover all of it and complete the 25.
  k.Add(t.NossoNumero, 8);
  const Juncao conta(Conta(t).NumeroConta, Conta(t).DigitoConta);
  // When account and digit together are longer than 11 characters, the leftmost 11 are kept.
  k.Add(conta.Vista().left(11), 11);
  k.Lit("4021");
  o.Raw(k.c, k.n);
  DigitosChaveASBACE(k, o);
}
void Cl033(const ThvTitulo& t, Texto& o) {
  o.Ch('9');
  o.Add(t.Cedente.CodigoCedente, 7);
  // Both branches fill 12 positions, the short number behind five fixed zeros, so the digit, the
  // '0' and the wallet stay in the same places. The test must match the one in Dv033.
  if (t.NossoNumero.size() > 7) {
    o.Add(t.NossoNumero, 12);
  } else {
    o.Lit("00000");
    o.Add(t.NossoNumero, 7);
  }
  Dv033(t, o);
  o.Ch('0');
  o.Add(t.Carteira, 3);
}
void Cl094(const ThvTitulo& t, Texto& o) {
  o.Add(t.Cedente.CodigoCedente, 12);
  o.Add(t.NossoNumero, 10);
  o.Add(t.Carteira, 2);
  o.Ch('3');
}
void Cl104(const ThvTitulo& t, Texto& o) {
  Texto n;
  n.Add(t.NossoNumero, 17);
  Texto s;
  // Seven positions are used either way: the seven-position code alone, or the six-position code
  // followed by its digit.
  if (t.Cedente.Cedente7posicoes) {
    s.Add(t.Cedente.CodigoCedente, 7);
  } else {
    s.Add(t.Cedente.CodigoCedente, 6);
    s.Add(t.Cedente.DigitoCodigoCedente, 1);
  }
  // The number is split up and its first two characters move behind later groups:
  // 12345678901234567 becomes 345 1 678 2 901234567. The fixed offsets need n to hold all 17
  // positions.
  s.Raw(n.c + 2, 3);  // N[3..5]
  s.Ch(n.c[0]);       // N[1]
  s.Raw(n.c + 5, 3);  // N[6..8]
  s.Ch(n.c[1]);       // N[2]
  s.Raw(n.c + 8, 9);  // N[9..17]
  // The last digit covers the 24 positions before it, beneficiary included. It is a different
  // digit from Dv104, which covers the our number alone.
  const int dv = Mod11(s.c, s.n, 9);
  o.Raw(s.c, s.n);
  o.Dig(dv);
}
void ClAgCarteira(const ThvTitulo& t, Texto& o) {
  o.Add(Conta(t).CodigoAgencia, 4);
  o.Add(t.Carteira, 3);
  o.Add(t.Cedente.CodigoConvenio, 7);
  o.Add(t.NossoNumero, 10);
  DvAgCarteira(t, o);
}
// Agency, wallet(2), our number(11), X(7) and "0".
void ClAgCarteiraNossoX(const ThvTitulo& t, const QString& x, Texto& o) {
  // The banks differ only in x: the account number, or the beneficiary code for bank 237 with
  // correspondents 229 and 707. The total is 4 + 2 + 11 + 7 + 1 = 25.
  o.Add(Conta(t).CodigoAgencia, 4);
  o.Add(t.Carteira, 2);
  o.Add(t.NossoNumero, 11);
  o.Add(x, 7);
  o.Ch('0');
}
// 237 without a special correspondent, 329 and 457.
void ClAgCarteiraConta(const ThvTitulo& t, Texto& o) { ClAgCarteiraNossoX(t, Conta(t).NumeroConta, o); }
void Cl237(const ThvTitulo& t, Texto& o) {
  const QString& corr = Conta(t).BancoCorrespondente;
  // Correspondents 229 and 707 put the beneficiary code where the account would go. For 422,
  // year(2), number(8) and that number's digit(1) fill the 11 positions of the usual number, so
  // the rest of the layout does not move.
  if (Eh(corr, "229") || Eh(corr, "707")) {
    ClAgCarteiraNossoX(t, t.Cedente.CodigoCedente, o);
  } else if (Eh(corr, "422")) {
    o.Add(Conta(t).CodigoAgencia, 4);
    o.Add(t.Carteira, 2);
    AddAnoAtual(o);
    o.Add(t.NossoNumero, 8);
    o.Dig(Safra8(t));
    o.Add(Conta(t).NumeroConta, 7);
    o.Ch('0');
  } else {
    ClAgCarteiraConta(t, o);
  }
}
void Cl275(const ThvTitulo& t, Texto& o) {
  o.Add(Conta(t).CodigoAgencia, 4);
  o.Add(Conta(t).NumeroConta, 7);
  o.Add(Conta(t).DigitoConta, 1);
  o.Add(t.NossoNumero, 13);
}
void Cl341(const ThvTitulo& t, Texto& o) {
  o.Add(t.Carteira, 3);
  o.Add(t.NossoNumero, 8);
  Dv341(t, o);
  // The second digit covers only agency and account, the nine characters written from here on.
  // Their start is remembered because o already holds wallet, number and first digit, and perhaps
  // text of the caller.
  const int i = o.n;
  o.Add(Conta(t).CodigoAgencia, 4);
  o.Add(Conta(t).NumeroConta, 5);
  o.Dig(Mod10(o.c + i, 9));
  o.Lit("000");
}
// 347 and 356: agency, code X, M10(our number(13) + agency + X), our number(13).
void ClAgXNosso(const ThvTitulo& t, const QString& x, Texto& o) {
  Texto s;
  // The digit is computed with the number in front, but the field carries it at the end. The text
  // is therefore built once in the order of the computation and copied out in two pieces: from
  // offset 13 agency and X (11 characters), then the digit, then the first 13.
  s.Add(t.NossoNumero, 13);
  s.Add(Conta(t).CodigoAgencia, 4);
  s.Add(x, 7);
  o.Raw(s.c + 13, 11);
  o.Dig(Mod10(s.c, s.n));
  o.Raw(s.c, 13);
}
void Cl347(const ThvTitulo& t, Texto& o) { ClAgXNosso(t, t.Cedente.CodigoCedente, o); }
void Cl356(const ThvTitulo& t, Texto& o) { ClAgXNosso(t, Conta(t).NumeroConta, o); }
void Cl399(const ThvTitulo& t, Texto& o) {
  const ThvContaBancaria& c = Conta(t);
  if (t.CobrancaRegistrada != 0) {
    // The digit must cover this field's ten characters only, so their start is kept in case o was
    // not empty.
    const int i = o.n;
    o.Add(t.NossoNumero, 10);
    o.Dig(Mod11(o.c + i, 10, 7));
    o.Add(c.CodigoAgencia, 4);
    // Account and digit share seven positions: 6 + 1 for correspondent 637 with a one-character
    // digit, 5 + 2 otherwise. Fm399 prints by the same test.
    o.Add(c.NumeroConta, Eh(c.BancoCorrespondente, "637") && c.DigitoConta.size() == 1 ? 6 : 5);
    // As stored: only its length decides whether the field has 25 characters.
    if (c.DigitoConta.size() > 40) {
      o.Lit("??");
    } else {
      AddCru(o, c.DigitoConta);
    }
    o.Lit("001");
  } else {
    o.Add(t.Cedente.CodigoCedente, 7);
    // The last three characters of the number are dropped: "12345678" leaves "12345". The lower
    // bound of 0 matters because QString::left returns the whole text for a negative length, so a
    // number of two characters would otherwise go in uncut.
    o.Add(t.NossoNumero.left(std::max<qsizetype>(0, t.NossoNumero.size() - 3)), 13);
    o.Add(t.DataJuliana, 4);
    o.Ch('2');
  }
}
void Cl409(const ThvTitulo& t, Texto& o) {
  o.Lit("04");
  // The due date goes in as year, month and day, two digits each: 5 March 2026 gives 260305.
  const PartesDia v = Partes(t.DataVencimento);
  const int aa = v.ano % 100, mm = v.mes, dd = v.dia;
  o.Dig(aa / 10);
  o.Dig(aa % 10);
  o.Dig(mm / 10);
  o.Dig(mm % 10);
  o.Dig(dd / 10);
  o.Dig(dd % 10);
  o.Add(Conta(t).CodigoAgencia, 4);
  o.Add(Conta(t).DigitoAgencia, 1);
  Texto s;
  // The leading '1' takes part only in the last digit. The first digit covers the ten positions
  // after it and is appended; the last one covers all twelve. The field receives the number and
  // its first digit without the '1', then the last digit.
  s.Ch('1');
  s.Add(t.NossoNumero, 10);
  s.Dig(Mod11(s.c + 1, 10, 9));  // d
  o.Raw(s.c + 1, 11);
  o.Dig(Mod11(s.c, s.n, 9));
}
void Cl422(const ThvTitulo& t, Texto& o) {
  o.Ch('7');
  o.Add(Conta(t).CodigoAgencia, 5);
  o.Add(Conta(t).NumeroConta, 8);
  o.Add(t.Cedente.DigitoCodigoCedente, 1);
  o.Add(t.NossoNumero, 8);
  Dv422(t, o);
  o.Ch('2');
}
void Cl453(const ThvTitulo& t, Texto& o) {
  const ThvContaBancaria& c = Conta(t);
  o.Ch('0');
  // The agency has three positions in the field, while Dv453 takes it at four. The total is 1 + 3
  // + 2 + 7 + 1 + 7 + 1 + 3 = 25.
  o.Add(c.CodigoAgencia, 3);
  o.Add(c.TipoContrato, 2);
  o.Add(c.NumeroContrato, 7);
  o.Add(c.DigitoContrato, 1);
  o.Add(t.NossoNumero, 7);
  Dv453(t, o);
  o.Lit("000");
}
void Cl479(const ThvTitulo& t, Texto& o) {
  o.Add(t.Cedente.CodigoCedente, 9);
  o.Add(t.NossoNumero, 14);
  Dv479(t, o);
  o.Ch('8');
}
void Cl653(const ThvTitulo& t, Texto& o) {
  o.Lit("30000");
  o.Add(t.NossoNumero, 8);
  o.Add(t.Cedente.CodigoEmpresaBanco, 8);
  o.Lit("0000");
}
void Cl745(const ThvTitulo& t, Texto& o) {
  o.Ch('3');
  o.Add(t.Carteira, 3);
  // Surrounding blanks are removed before the width is applied, so they do not take up any of the
  // nine positions. Fm745 does the same for the printed text.
  o.Add(t.Cedente.CodigoConvenio.trimmed(), 9);
  o.Add(t.NossoNumero, 11);
  Dv745(t, o);
}
void Cl748(const ThvTitulo& t, Texto& o) {
  Texto x;
  Add748X(t, x);
  Texto s;
  // Only the value 1 counts as registered here; anything else gives '3'.
  s.Ch(t.CobrancaRegistrada == 1 ? '1' : '3');
  s.Add(t.Carteira, 1);
  // The number's digit is joined to the number before the width is applied, so the nine positions
  // hold number and digit together. The view refers to this local variable, which has to exist
  // until Add has run.
  const char16_t digito = static_cast<char16_t>('0' + Dv748Com(t, x));
  s.Add(Juncao(t.NossoNumero, QStringView(&digito, 1)).Vista(), 9);
  s.Add(Conta(t).CodigoAgencia, 4);
  s.Add(Conta(t).PostoAgencia, 2);
  s.Raw(x.c, x.n);
  s.Lit("10");
  // The closing digit covers the 24 positions before it, the number's own digit among them, so
  // that one must be in place first.
  const int d = Mod11(s.c, s.n, 9);
  o.Raw(s.c, s.n);
  o.Dig(d);
}
void Cl756(const ThvTitulo& t, Texto& o) {
  // The wallet appears twice, at one position and at two, with the agency between. The total is 1
  // + 4 + 2 + 6 + 1 + 7 + 1 + 3 = 25.
  o.Add(t.Carteira, 1);
  o.Add(Conta(t).CodigoAgencia, 4);
  o.Add(t.Carteira, 2);
  // A code kept with leading zeros has to lose them to fit six positions: "000123456" becomes
  // "123456". Dv756 takes the same code at nine positions, so the two widths are not
  // interchangeable.
  o.Add(SemZerosEsquerda(t.Cedente.CodigoCedente), 6);
  o.Add(t.Cedente.DigitoCodigoCedente, 1);
  o.Add(t.NossoNumero, 7);
  Dv756(t, o);
  o.Add(t.Parcela, 3, true, '0');
}

// ---------------------------------------------------------------------------
// Printed texts

struct Textos {
  // These start out as the caller's texts, so a field that a formatter does not assign keeps what
  // the caller passed. FormatarBoleto fills them by position; changing their order here would mix
  // up the texts.
  QString agencia, nosso, carteira, especie, uso;
};

QString Z(const QString& s, int n) { return AjustarCampo(s, n, false, QLatin1Char('0')); }
QString ZB(const QString& s, int n) { return AjustarCampo(s, n, false, QLatin1Char(' ')); }
QString LB(const QString& s, int n) { return AjustarCampo(s, n, true, QLatin1Char(' ')); }
QString Dv(const ThvTitulo& t) { return t.CalcularDigitoNossoNumero(); }
// The width is at least seven and grows with the code, so a longer one is printed whole: 5
// characters give 7, 9 give 9.
int W(const ThvTitulo& t) {
  const qsizetype n = t.Cedente.CodigoCedente.size();
  return n < 8 ? 7 : static_cast<int>(n);
}
QString M10(const QString& s) { return DigitoMod10(s); }
QString M11(const QString& s, int b) { return DigitoMod11(s, b, false); }
// UsoBanco(n) when it has something besides blanks, else the caller's text.
void UsoSeHouver(const ThvTitulo& t, Textos& x, int n) {
  // A blank UsoBanco leaves the caller's text alone. The formatters that assign the trimmed
  // UsoBanco directly replace it with an empty text instead.
  if (!Conta(t).UsoBanco.trimmed().isEmpty()) x.uso = Z(Conta(t).UsoBanco, n);
}

using FnFormatar = void (*)(const ThvTitulo&, Textos&);

void Fm001(const ThvTitulo& t, Textos& x) {
  const ThvContaBancaria& c = Conta(t);
  x.agencia = Z(c.CodigoAgencia, 4) + u'-' + c.DigitoAgencia + u'/' + Z(t.Cedente.CodigoCedente, 8) + u'-' +
              t.Cedente.DigitoCodigoCedente;
  // The width follows the same test as Dv001, so the printed digit belongs to the number as
  // printed. The digit itself appears only when ImprimirDigitoBoleto is exactly 1.
  x.nosso = Z(t.NossoNumero, t.Cedente.CodigoConvenio.size() == 7 ? 17 : 11);
  if (c.ImprimirDigitoBoleto == 1) x.nosso += u'-' + Dv(t);
  x.carteira = Z(t.Carteira, 2);
  x.especie = QStringLiteral("DM");
  x.uso = c.UsoBanco.trimmed();
}
void Fm004(const ThvTitulo& t, Textos& x) {
  const ThvContaBancaria& c = Conta(t);
  x.agencia = Z(c.CodigoAgencia, 4) + u'-' + c.DigitoAgencia + u'/' + Z(t.Cedente.CodigoCedente, 7) + u'-' +
              t.Cedente.DigitoCodigoCedente;
  x.nosso = Z(t.NossoNumero, 7) + u'-' + Dv(t);
  x.carteira = Z(t.Carteira, 2);
  x.especie = QStringLiteral("DM");
  x.uso = c.UsoBanco.trimmed();
}
void Fm021(const ThvTitulo& t, Textos& x) {
  const ThvContaBancaria& c = Conta(t);
  x.agencia = Z(c.CodigoAgencia, 4) + u'/' + Z(t.Cedente.CodigoCedente, 11) + u'-' + t.Cedente.DigitoCodigoCedente;
  x.nosso = Z(t.NossoNumero, 8) + u'-' + Dv(t);
  x.carteira = Z(t.Carteira, 2);
  x.especie = QStringLiteral("DM");
  x.uso = c.UsoBanco.trimmed();
}
void Fm033(const ThvTitulo& t, Textos& x) {
  const ThvContaBancaria& c = Conta(t);
  x.agencia = Z(c.CodigoAgencia, 4) + u'/' + Z(t.Cedente.CodigoCedente, t.Cedente.CodigoCedente.size() > 7 ? 9 : 7);
  x.nosso = Z(t.NossoNumero, t.NossoNumero.size() > 7 ? 12 : 7) + u'-' + Dv(t);
  x.carteira = Z(t.Carteira, 3);
  x.especie = QStringLiteral("DM");
  x.uso = c.UsoBanco.trimmed();
}
void Fm094(const ThvTitulo& t, Textos& x) {
  const ThvContaBancaria& c = Conta(t);
  x.agencia = Z(c.CodigoAgencia, 4) + u'-' + c.DigitoAgencia + u'/' + Z(t.Cedente.CodigoCedente, W(t)) + u'-' +
              t.Cedente.DigitoCodigoCedente;
  // The number is cut to its first ten characters before the width is applied.
  x.nosso = Z(t.NossoNumero.left(10), 10) + u'-' + Dv(t);
  x.carteira = Z(t.Carteira, 2);
  x.especie = QStringLiteral("DM");
  UsoSeHouver(t, x, 7);
}
QString Especie104(TEspecieDocumento e) {
  switch (e) {
    case edApoliceSeguro: return QStringLiteral("AP");
    case edCheque: return QStringLiteral("CH");
    case edDuplicataMercantil: return QStringLiteral("DM");
    case edDuplicataMercantialIndicacao: return QStringLiteral("DMI");
    case edDuplicataRural: return QStringLiteral("DR");
    case edDuplicataServico: return QStringLiteral("DS");
    case edDuplicataServicoIndicacao: return QStringLiteral("DSI");
    case edFatura: return QStringLiteral("FAT");
    case edLetraCambio: return QStringLiteral("LC");
    case edMensalidadeEscolar: return QStringLiteral("ME");
    case edNotaCreditoComercial: return QStringLiteral("NCC");
    case edNotaCreditoExportacao: return QStringLiteral("NCE");
    case edNotaCreditoIndustrial: return QStringLiteral("NCI");
    case edNotaCreditoRural: return QStringLiteral("NCR");
    case edNotaDebito: return QStringLiteral("ND");
    case edNotaPromissoria: return QStringLiteral("NP");
    case edNotaPromissoriaRural: return QStringLiteral("NPR");
    case edNotaSeguro: return QStringLiteral("NS");
    case edParcelaConsorcio: return QStringLiteral("PC");
    case edRecibo: return QStringLiteral("RC");
    case edTriplicataMercantil: return QStringLiteral("TM");
    case edTriplicataServico: return QStringLiteral("TS");
    // A kind outside the list gives an empty text, and since Fm104 assigns the result, the
    // caller's text is cleared and not kept.
    default: return QString();
  }
}
void Fm104(const ThvTitulo& t, Textos& x) {
  const ThvContaBancaria& c = Conta(t);
  // The width depends on the flag that Cl104 reads, so slip and bar code show the same form of the
  // beneficiary code.
  x.agencia = Z(c.CodigoAgencia, 4) + u'/' + Z(t.Cedente.CodigoCedente, t.Cedente.Cedente7posicoes ? 7 : 6) + u'-' +
              t.Cedente.DigitoCodigoCedente;
  x.nosso = Z(t.NossoNumero, 17) + u'-' + Dv(t);
  x.carteira = LB(t.Carteira, 2);
  x.especie = Especie104(t.EspecieDocumento);
  x.uso = c.UsoBanco.trimmed();
}
void Fm212(const ThvTitulo& t, Textos& x) {  // and 246
  const ThvContaBancaria& c = Conta(t);
  x.agencia = Z(c.CodigoAgencia, 5) + u'/' + Z(t.Cedente.CodigoCedente, 8) + t.Cedente.DigitoCodigoCedente;
  x.nosso = Z(c.CodigoAgencia, 4) + Z(c.DigitoAgencia, 1) + u'/' + Z(t.Carteira, 3) + u'/' + Z(t.NossoNumero, 10) +
            u'-' + Dv(t);
  x.carteira = Z(t.Carteira, 3);
  x.especie = QStringLiteral("DM");
  x.uso = c.UsoBanco.trimmed();
}
void Fm224(const ThvTitulo& t, Textos& x) {
  const ThvContaBancaria& c = Conta(t);
  x.agencia = Z(c.CodigoAgencia, 4) + u'/' + Z(t.Cedente.CodigoCedente, 9) + t.Cedente.DigitoCodigoCedente;
  x.nosso = Z(c.CodigoAgencia, 4) + u'/' + Z(t.Carteira, 3) + u'/' + Z(t.NossoNumero, 10) + u'-' + Dv(t);
  x.carteira = Z(t.Carteira, 3);
  x.especie = QStringLiteral("DM");
  x.uso = c.UsoBanco;
}
void Fm237(const ThvTitulo& t, Textos& x) {
  const ThvContaBancaria& c = Conta(t);
  x.agencia = Z(c.CodigoAgencia, 4) + u'-' + c.DigitoAgencia + u'/' + Z(t.Cedente.CodigoCedente, W(t)) + u'-' +
              t.Cedente.DigitoCodigoCedente;
  x.especie = QStringLiteral("DM");
  // The four-and-seven split needs both an empty correspondent and NossoNumeroRegraPadrao equal to
  // 1. It prints the wallet at three positions, while the other two layouts print it at two.
  if (c.BancoCorrespondente.isEmpty() && c.NossoNumeroRegraPadrao == 1) {
    x.nosso = Z(t.Carteira, 3) + u'/' + Z(t.NossoNumero.left(4), 4) + u'/' + Z(t.NossoNumero, 7) + u'-' + Dv(t);
    x.carteira = Z(t.Carteira, 3);
    UsoSeHouver(t, x, 7);
  } else if (Eh(c.BancoCorrespondente, "422")) {
    Texto aa;
    AddAnoAtual(aa);
    // The text before the hyphen shows the year, the number and the number's own digit, the parts
    // that Dv237 covers for this correspondent; the digit after the hyphen is that of Dv237.
    x.nosso = Z(t.Carteira, 2) + u'/' + aa.ToQString() + Z(t.NossoNumero, 8) +
              DigitoMod11Safra(t.NossoNumero, 9, false) + u'-' + Dv(t);
    x.carteira = Z(t.Carteira, 2);
    x.uso = c.UsoBanco.trimmed();
    // For this correspondent a blank UsoBanco prints a fixed text, whatever the caller passed.
    if (x.uso.isEmpty()) x.uso = QStringLiteral("CIP130");
  } else {
    x.nosso = Z(t.Carteira, 2) + u'/' + Z(t.NossoNumero, 11) + u'-' + Dv(t);
    x.carteira = Z(t.Carteira, 2);
    x.uso = c.UsoBanco;
  }
}
void Fm275(const ThvTitulo& t, Textos& x) {
  const ThvContaBancaria& c = Conta(t);
  x.agencia = Z(c.CodigoAgencia, 4) + u'/' + Z(c.NumeroConta, 7) + u'-' + c.DigitoConta;
  x.nosso = Z(t.NossoNumero, 15) + u'-' + Dv(t);
  x.carteira = Z(t.Carteira, 1);
  // The kind is cleared on purpose of the layout: leaving it unassigned would print the caller's
  // text.
  x.especie.clear();
  x.uso = c.UsoBanco.trimmed();
}
void Fm329(const ThvTitulo& t, Textos& x) {
  const ThvContaBancaria& c = Conta(t);
  x.agencia = Z(c.CodigoAgencia, 4) + u'/' + Z(t.Cedente.CodigoCedente, W(t)) + u'-' + t.Cedente.DigitoCodigoCedente;
  x.nosso = Z(t.NossoNumero.left(11), 11) + u'-' + Dv(t);
  x.carteira = Z(t.Carteira, 3);
  x.especie = QStringLiteral("DM");
  UsoSeHouver(t, x, 7);
}
void Fm341(const ThvTitulo& t, Textos& x) {
  const ThvContaBancaria& c = Conta(t);
  x.agencia = Z(c.CodigoAgencia, 4) + u'/' + Z(t.Cedente.CodigoCedente, 5) + u'-' + t.Cedente.DigitoCodigoCedente;
  x.nosso = Z(t.Carteira, 3) + u'/' + Z(t.NossoNumero, 8) + u'-' + Dv(t);
  x.carteira = Z(t.Carteira, 3);
  x.especie = QStringLiteral("DM");
  x.uso = c.UsoBanco.trimmed();
}
QString Especie347(TEspecieDocumento e) {
  switch (e) {
    // A title and its by-indication form share one code. Kinds outside the list give an empty
    // text, which Fm347 then assigns.
    case edDuplicataMercantil:
    case edDuplicataMercantialIndicacao: return QStringLiteral("01");
    case edDuplicataServico:
    case edDuplicataServicoIndicacao: return QStringLiteral("08");
    case edNotaSeguro: return QStringLiteral("03");
    case edRecibo: return QStringLiteral("05");
    default: return QString();
  }
}
void Fm347(const ThvTitulo& t, Textos& x) {
  const ThvContaBancaria& c = Conta(t);
  // The digit printed last is the one ClAgXNosso puts in the free field: same parts, same widths,
  // same order. A width changed in one place only would make slip and bar code disagree.
  x.agencia = Z(c.CodigoAgencia, 4) + u'.' + Z(t.Cedente.CodigoCedente, 7) + u'.' +
              M10(Z(t.NossoNumero, 13) + Z(c.CodigoAgencia, 4) + Z(t.Cedente.CodigoCedente, 7));
  x.nosso = Z(t.NossoNumero, 13);
  x.carteira = LB(t.Carteira, 2);
  x.especie = Especie347(t.EspecieDocumento);
  x.uso = c.UsoBanco.trimmed();
}
void Fm356(const ThvTitulo& t, Textos& x) {
  const ThvContaBancaria& c = Conta(t);
  x.agencia = Z(c.CodigoAgencia, 4) + u'/' + Z(c.NumeroConta, 7) + u'-' +
              M10(Z(t.NossoNumero, 7) + Z(c.CodigoAgencia, 4) + Z(c.NumeroConta, 7));
  x.nosso = Z(t.NossoNumero, 7);
  x.carteira = Z(t.Carteira, 2);
  x.especie = QStringLiteral("DM");
  x.uso = c.UsoBanco.trimmed();
}
void Fm399(const ThvTitulo& t, Textos& x) {
  const ThvContaBancaria& c = Conta(t);
  x.especie.clear();
  // Unless CobrancaRegistrada is exactly 1, only the kind is cleared and the other four texts stay
  // as the caller passed them. The wallet is not assigned in either case.
  if (t.CobrancaRegistrada != 1) return;
  if (Eh(c.BancoCorrespondente, "637") && c.DigitoConta.size() == 1)
    x.agencia = Z(c.CodigoAgencia, 4) + u'/' + Z(c.NumeroConta, 6) + u'-' + c.DigitoConta;
  else
    x.agencia = Z(c.CodigoAgencia, 4) + u'/' + Z(c.NumeroConta, 5) + u'-' + Z(c.DigitoConta, 2);
  x.nosso = Z(t.NossoNumero, 10) + u'-' + Dv(t);
  x.uso = c.UsoBanco.trimmed();
}
void Fm409(const ThvTitulo& t, Textos& x) {
  const ThvContaBancaria& c = Conta(t);
  x.agencia = ZB(c.CodigoAgencia, 4) + u'-' + Z(c.DigitoAgencia, 1) + u'/' + Z(t.Cedente.CodigoCedente, 6) + u'-' +
              Z(t.Cedente.DigitoCodigoCedente, 1);
  // Number and digit are kept together because the second digit covers both, with "1" in front. It
  // equals the last digit written by Cl409, which uses the same twelve positions.
  const QString nd = Z(t.NossoNumero, 10) + Dv(t);
  x.nosso = QStringLiteral("1/") + nd + u'/' + M11(QStringLiteral("1") + nd, 9);
  x.carteira = LB(t.Carteira, 3);
  x.especie = QStringLiteral("DM");
  x.uso = c.UsoBanco.trimmed();
}
void Fm422(const ThvTitulo& t, Textos& x) {
  const ThvContaBancaria& c = Conta(t);
  x.agencia = Z(c.CodigoAgencia, 5) + u'/' + Z(t.Cedente.CodigoCedente, 8) + u'-' + Z(t.Cedente.DigitoCodigoCedente, 1);
  x.nosso = Z(t.NossoNumero, 8) + u'-' + Dv(t);
  x.carteira = Z(t.Carteira, 2);
  x.especie = QStringLiteral("DM");
  x.uso = c.UsoBanco.trimmed();
}
void Fm453(const ThvTitulo& t, Textos& x) {
  const ThvContaBancaria& c = Conta(t);
  x.agencia = Z(c.CodigoAgencia, 4) + u' ' + Z(c.TipoConta, 2) + u'.' + Z(c.NumeroConta, 7) + u'-' + c.DigitoConta;
  x.nosso = Z(t.NossoNumero, 7) + u'-' + Dv(t);
  x.carteira = QStringLiteral("CV");
  x.especie = QStringLiteral("DM");
  x.uso = Z(c.UsoBanco, 10);
}
void Fm457(const ThvTitulo& t, Textos& x) {
  const ThvContaBancaria& c = Conta(t);
  x.agencia = Z(c.CodigoAgencia, 4) + u'-' + c.DigitoAgencia + u'/' + Z(t.Cedente.CodigoCedente, W(t)) + u'-' +
              t.Cedente.DigitoCodigoCedente;
  x.nosso = Z(t.Carteira, 2) + u'/' + Z(t.NossoNumero, 11) + u'-' + Dv(t);
  x.carteira = Z(t.Carteira, 2);
  x.especie = QStringLiteral("DM");
  x.uso = c.UsoBanco;
}
void Fm479(const ThvTitulo& t, Textos& x) {
  const ThvContaBancaria& c = Conta(t);
  // Agency and code are printed as stored, with no filling or cutting.
  x.agencia = c.CodigoAgencia + u'/' + t.Cedente.CodigoCedente;
  x.nosso = ZB(t.NossoNumero, 14) + u'-' + Dv(t);
  x.carteira = LB(t.Carteira, 3);
  x.especie = QStringLiteral("DM");
  x.uso = c.UsoBanco.trimmed();
}
void Fm604(const ThvTitulo& t, Textos& x) {
  const ThvContaBancaria& c = Conta(t);
  x.agencia = Z(c.CodigoAgencia, 4) + Z(c.DigitoAgencia, 1) + u'/' + Z(t.Cedente.CodigoCedente, 8) +
              Z(t.Cedente.DigitoCodigoCedente, 1);
  x.nosso = Z(c.CodigoAgencia, 4) + Z(c.DigitoAgencia, 1) + u'/' + Z(t.Carteira, 3) + u'/' + Z(t.NossoNumero, 10) +
            u'-' + Dv(t);
  x.carteira = Z(t.Carteira, 3);
  x.especie = QStringLiteral("DM");
  x.uso = c.UsoBanco.trimmed();
}
void Fm643(const ThvTitulo& t, Textos& x) {
  const ThvContaBancaria& c = Conta(t);
  x.agencia = Z(c.CodigoAgencia, 4) + u'/' + Z(t.Cedente.CodigoCedente, 7);
  x.nosso = Z(c.CodigoAgencia, 4) + u'/' + Z(t.Carteira, 3) + u'/' + Z(t.NossoNumero, 10) + Dv(t);
  x.carteira = Z(t.Carteira, 3);
  x.especie = QStringLiteral("DM");
  x.uso = c.UsoBanco;
}
void Fm653(const ThvTitulo& t, Textos& x) {
  const ThvContaBancaria& c = Conta(t);
  x.agencia = Z(c.CodigoAgencia, 4) + u'/' + Z(t.Cedente.CodigoCedente, 9) + u'-' + t.Cedente.DigitoCodigoCedente;
  // The number is printed without its check digit.
  x.nosso = Z(t.NossoNumero, 8);
  x.carteira = Z(t.Carteira, 3);
  x.especie = QStringLiteral("DM");
  x.uso = c.UsoBanco.trimmed();
}
void Fm707(const ThvTitulo& t, Textos& x) {
  const ThvContaBancaria& c = Conta(t);
  x.agencia = Z(c.CodigoAgencia, 4) + u'-' + c.DigitoAgencia + u'/' + Z(t.Cedente.CodigoCedente, 7) + u'-' +
              t.Cedente.DigitoCodigoCedente;
  x.nosso = Z(c.CodigoAgencia, 4) + c.DigitoAgencia + u'/' + Z(t.Carteira, 3) + u'/' + Z(t.NossoNumero, 10) + u'-' +
            Dv(t);
  x.carteira = Z(t.Carteira, 3);
  x.especie = QStringLiteral("DM");
  x.uso = c.UsoBanco;
}
void Fm745(const ThvTitulo& t, Textos& x) {
  const ThvContaBancaria& c = Conta(t);
  x.agencia = Z(c.CodigoAgencia, 4) + u'/' + Z(t.Cedente.CodigoConvenio.trimmed(), 9);
  x.nosso = Z(t.NossoNumero, 10) + u'-' + Dv(t);
  // Kinds other than these two leave the caller's text in place, and so does the wallet, which is
  // not assigned in this function.
  if (t.EspecieDocumento == edDuplicataMercantil)
    x.especie = QStringLiteral("DM");
  else if (t.EspecieDocumento == edDuplicataMercantialIndicacao)
    x.especie = QStringLiteral("DMI");
  x.uso = c.UsoBanco.trimmed();
}
void Fm748(const ThvTitulo& t, Textos& x) {
  const ThvContaBancaria& c = Conta(t);
  x.agencia = Z(c.CodigoAgencia, 4) + u'.' + c.PostoAgencia + u'.' + Z(t.Cedente.CodigoCedente, 5);
  // The number is split after its second character: "07200003" prints as 07/200003 and the digit.
  // Characters after the eighth are not printed.
  x.nosso = Z(t.NossoNumero.mid(0, 2), 2) + u'/' + Z(t.NossoNumero.mid(2, 6), 6) + u'-' + Dv(t);
  x.carteira = Z(t.Carteira, 3);
  x.especie = QStringLiteral("DM");
  UsoSeHouver(t, x, 7);
}
void Fm756(const ThvTitulo& t, Textos& x) {
  const ThvContaBancaria& c = Conta(t);
  // Leading zeros are dropped before the width of six is applied, as in Cl756, so both show the
  // same code.
  x.agencia = Z(c.CodigoAgencia, 4) + u'/' + Z(CortarZerosEsquerda(t.Cedente.CodigoCedente), 6) +
              t.Cedente.DigitoCodigoCedente;
  x.nosso = Z(t.NossoNumero, 7);
  if (c.ImprimirDigitoBoleto == 1) x.nosso += u'-' + Dv(t);
  x.carteira = Z(t.Carteira, 1);
  x.especie = QStringLiteral("DM");
  x.uso = c.UsoBanco.trimmed();
}

// ---------------------------------------------------------------------------
// The table

enum class Arquivos {
  Recusa,        // GerarRemessa and LerRetorno raise
  RecusaRemessa, // the same, with "remessa" in the return text too
  Falso,         // both answer false
  Proprios,      // files of their own (files library)
};

struct RegraBanco {
  // A code has to be three decimal digits, because IndiceBanco uses it as a number below 1000.
  // Names are read as UTF-8. The digito and campoLivre functions append to the text they are
  // given; formatar changes the texts in place.
  const char* codigo;
  const char* nome;
  Arquivos arquivos;
  FnTexto digito;
  FnTexto campoLivre;
  FnFormatar formatar;
};

const RegraBanco kBancos[] = {
    {"001", "Banco do Brasil SA", Arquivos::Recusa, Dv001, Cl001, Fm001},
    {"004", "BANCO DO NORDESTE", Arquivos::Recusa, Dv004, Cl004, Fm004},
    {"021", "BANESTES", Arquivos::Recusa, Dv021, Cl021, Fm021},
    {"033", "Santander", Arquivos::Recusa, Dv033, Cl033, Fm033},
    {"094", "Banco FINAXIS", Arquivos::Falso, Dv094, Cl094, Fm094},
    {"104", "Caixa Econ. Federal", Arquivos::Proprios, Dv104, Cl104, Fm104},
    {"212", " Banco Original S/A", Arquivos::Recusa, DvAgCarteira, ClAgCarteira, Fm212},
    {"224", "BANCO FIBRA", Arquivos::Falso, DvAgCarteira, ClAgCarteira, Fm224},
    {"237", "BRADESCO S.A.", Arquivos::Falso, Dv237, Cl237, Fm237},
    {"246", "ABC do Brasil", Arquivos::Recusa, DvAgCarteira, ClAgCarteira, Fm212},
    {"275", "Banco Real S.A.", Arquivos::Recusa, DvNossoAgConta, Cl275, Fm275},
    {"329", "QI SCD", Arquivos::Falso, DvCarteiraP, ClAgCarteiraConta, Fm329},
    {"341", "Banco Itaú S.A.", Arquivos::Proprios, Dv341, Cl341, Fm341},
    {"347", "SUDAMERIS", Arquivos::RecusaRemessa, Dv347, Cl347, Fm347},
    {"356", "Banco Real ABN AMRO", Arquivos::Recusa, DvNossoAgConta, Cl356, Fm356},
    {"399", "HSBC", Arquivos::Recusa, Dv399, Cl399, Fm399},
    {"409", "UNIBANCO", Arquivos::Recusa, Dv409, Cl409, Fm409},
    {"422", "Banco Safra", Arquivos::Recusa, Dv422, Cl422, Fm422},
    {"453", "BANCO RURAL", Arquivos::Recusa, Dv453, Cl453, Fm453},
    {"457", "UY3", Arquivos::Falso, DvCarteiraP, ClAgCarteiraConta, Fm457},
    {"479", "Bank Boston", Arquivos::Recusa, Dv479, Cl479, Fm479},
    {"604", "BANCO INDUSTRIAL DO BRASIL", Arquivos::RecusaRemessa, DvAgCarteira, ClAgCarteira, Fm604},
    {"643", "Banco Pine S/A", Arquivos::Recusa, DvAgCarteira, ClAgCarteira, Fm643},
    {"653", "Banco Indusval S. A. - Voiter", Arquivos::Proprios, Dv653, Cl653, Fm653},
    {"707", "DAYCOVAL", Arquivos::Falso, DvAgCarteira, ClAgCarteira, Fm707},
    {"745", "CITIBANK", Arquivos::Recusa, Dv745, Cl745, Fm745},
    {"748", "SICREDI", Arquivos::Falso, Dv748, Cl748, Fm748},
    {"756", "SICOOB", Arquivos::Falso, Dv756, Cl756, Fm756},
};
constexpr int kNumBancos = sizeof kBancos / sizeof kBancos[0];
// Adding a row stops the build here until the count is raised. The bank also needs a class and an
// entry in RegistrarBancosPadrao, which the compiler does not check against the table.
static_assert(kNumBancos == 28);

// Row of a bank code in kBancos (-1 for none), by the code's number: a bank class is
// made for every slip, so this must not search.
int IndiceBanco(const char* codigo) {
  struct Indices {
    short porNumero[1000];
    Indices() {
      std::fill(std::begin(porNumero), std::end(porNumero), static_cast<short>(-1));
      // Every slot must already be -1 at this point, so that numbers without a bank stay unknown.
      // The code "001" lands in slot 1; were two rows to have the same code, the later one would
      // win.
      for (int i = 0; i < kNumBancos; ++i) porNumero[std::atoi(kBancos[i].codigo)] = static_cast<short>(i);
    }
  };
  // A function-local static is built once, on the first call, and the language makes that first
  // call thread-safe.
  static const Indices indices;
  int v = 0;
  for (int i = 0; i < 3; ++i) {
    // A code shorter than three characters fails here on its terminator, so nothing after the end
    // is read.
    if (codigo[i] < '0' || codigo[i] > '9') return -1;
    v = v * 10 + (codigo[i] - '0');
  }
  // The fourth character must be the terminator: "341" becomes 3, 34, 341 and is looked up, while
  // "3410" is refused rather than taken for 341.
  return codigo[3] == '\0' ? indices.porNumero[v] : -1;
}

// Each bank class gets its own plain function from this template, whose address fits the
// registry's factory type. Every call makes a new object, which belongs to the caller.
template <class T>
std::unique_ptr<ThvClasseBanco> Fabrica() {
  return std::make_unique<T>();
}

}  // namespace

// Entered once, explicitly, by the registry when it is first used.
void RegistrarBancosPadrao(void (*registrar)(const QString&, TFabricaBanco)) {
// The code is used as a token and not as a number, so its leading zeros survive: 001 gives the
// name "ThvBanco001" and the class ThvBanco001.
#define VARNO_REG(cod) registrar(QStringLiteral("ThvBanco" #cod), &Fabrica<ThvBanco##cod>);
  VARNO_REG(001) VARNO_REG(004) VARNO_REG(021) VARNO_REG(033) VARNO_REG(094) VARNO_REG(104) VARNO_REG(212)
  VARNO_REG(224) VARNO_REG(237) VARNO_REG(246) VARNO_REG(275) VARNO_REG(329) VARNO_REG(341) VARNO_REG(347)
  VARNO_REG(356) VARNO_REG(399) VARNO_REG(409) VARNO_REG(422) VARNO_REG(453) VARNO_REG(457) VARNO_REG(479)
  VARNO_REG(604) VARNO_REG(643) VARNO_REG(653) VARNO_REG(707) VARNO_REG(745) VARNO_REG(748) VARNO_REG(756)
#undef VARNO_REG
}

QStringList CodigosBancosPadrao() {
  QStringList r;
  // The codes come out in the order of the table rows, so reordering kBancos also reorders this
  // list.
  for (const RegraBanco& b : kBancos) r << QString::fromLatin1(b.codigo);
  return r;
}

namespace {
// The codes as texts made once: a bank class is made for every slip, and its code is
// then shared instead of copied.
const QString& TextoCodigo(int indice) {
  // The array is filled on first use. Handing out a QString from it shares its buffer, since
  // copies of a QString are made only when one of them is changed.
  static const auto textos = [] {
    std::array<QString, kNumBancos> t;
    for (int i = 0; i < kNumBancos; ++i) t[static_cast<size_t>(i)] = QString::fromLatin1(kBancos[i].codigo);
    return t;
  }();
  return textos[static_cast<size_t>(indice)];
}
}  // namespace

ThvBancoPadrao::ThvBancoPadrao(const char* ACodigo) : FIndice(IndiceBanco(ACodigo)) {
  // An unknown code ends construction here. The other methods index kBancos with FIndice without
  // checking it, and TextoCodigo does the same on the next line, so this test has to come first.
  if (FIndice < 0) throw Exception(QStringLiteral("Banco sem regras: %1").arg(QString::fromLatin1(ACodigo)));
  FCodigo = TextoCodigo(FIndice);
}

bool ThvBancoPadrao::Oferece(TOperacaoBanco AOperacao) const {
  // False is the answer only for the file operations of banks whose row says Proprios. True does
  // not promise a file: for the other rows GerarRemessa and LerRetorno return false or raise.
  if (AOperacao == TOperacaoBanco::GerarRemessa || AOperacao == TOperacaoBanco::LerRetorno)
    return kBancos[FIndice].arquivos != Arquivos::Proprios;
  return true;
}

QString ThvBancoPadrao::GetNomeBanco() { return QString::fromUtf8(kBancos[FIndice].nome); }

QString ThvBancoPadrao::CalcularDigitoNossoNumero(const ThvTitulo& ATitulo) {
  Texto o;
  // The text is not necessarily one digit: bank 021 gives two, and the DigitoP banks may give "P".
  kBancos[FIndice].digito(ATitulo, o);
  return o.ToQString();
}

QString ThvBancoPadrao::GetCampoLivreCodigoBarra(const ThvTitulo& ATitulo) {
  Texto o;
  kBancos[FIndice].campoLivre(ATitulo, o);
  return o.ToQString();
}

int ThvBancoPadrao::CampoLivre(const ThvTitulo& ATitulo, char* out) {
  Texto o;
  kBancos[FIndice].campoLivre(ATitulo, o);
  // At most 64 characters are copied, without a terminator, so out needs room for 64. The full
  // length is returned even when the copy was cut, which lets the caller notice a field of the
  // wrong size.
  const int n = std::min(o.n, 64);
  std::memcpy(out, o.c, static_cast<size_t>(n));
  return o.n;
}

void ThvBancoPadrao::FormatarBoleto(const ThvTitulo& ATitulo, QString& AAgenciaCodigoCedente, QString& ANossoNumero,
                                    QString& ACarteira, QString& AEspecieDocumento, QString& AUsoBanco) {
  // Worked on copies, so an error leaves the caller's texts as they were.
  Textos x{AAgenciaCodigoCedente, ANossoNumero, ACarteira, AEspecieDocumento, AUsoBanco};
  // A formatter that raises leaves before the assignments below, which is why they all come after
  // this call.
  kBancos[FIndice].formatar(ATitulo, x);
  AAgenciaCodigoCedente = x.agencia;
  ANossoNumero = x.nosso;
  ACarteira = x.carteira;
  AEspecieDocumento = x.especie;
  AUsoBanco = x.uso;
}

bool ThvBancoPadrao::GerarRemessa(ThvCobranca& ACobranca, QStringList& Remessa) {
  const RegraBanco& b = kBancos[FIndice];
  // The answer is false and Remessa is left untouched. Of the remaining rows, Proprios goes to the
  // base class and both refusing kinds reach the exception below.
  if (b.arquivos == Arquivos::Falso) return false;
  if (b.arquivos == Arquivos::Proprios) return ThvClasseBanco::GerarRemessa(ACobranca, Remessa);
  // Both values are passed in one arg call, so a percent sign in a bank's name could not be taken
  // for a placeholder.
  throw Exception(QStringLiteral("Geração de arquivo remessa não está disponível para o banco %1 - %2")
                      .arg(FCodigo, GetNomeBanco()));
}

bool ThvBancoPadrao::LerRetorno(ThvCobranca& ACobranca, const QStringList& Retorno) {
  const RegraBanco& b = kBancos[FIndice];
  if (b.arquivos == Arquivos::Falso) return false;
  if (b.arquivos == Arquivos::Proprios) return ThvClasseBanco::LerRetorno(ACobranca, Retorno);
  // The two refusing kinds differ only in this message; neither touches ACobranca.
  const char* texto = b.arquivos == Arquivos::RecusaRemessa
                          ? "Processamento de arquivo remessa não está disponível para o banco %1 - %2"
                          : "Processamento de arquivo retorno não está disponível para o banco %1 - %2";
  throw Exception(QString::fromUtf8(texto).arg(FCodigo, GetNomeBanco()));
}

}  // namespace varno::bankslips
