// Text, check-digit and factor routines.
#include <gtest/gtest.h>

#include <QDate>
#include <QDateTime>
#include <QLocale>

#include <cmath>

#include "bankslips/hvCobranca.h"

using namespace varno::bankslips;

namespace {

// One row of the AjustarCampo table. tamanho counts characters, not the UTF-8 bytes of texto. With
// esquerda true the text stays left, so fill and cutting happen on the right; with false both
// happen on the left.
struct CasoAjustar {
  const char* texto;
  int tamanho;
  bool esquerda;
  char16_t fill;
  const char* esperado;
};

// Trimming and replacing come before fitting to the width: " São João " trims to 8 characters,
// becomes "SAO JOAO" and then takes four zeros to reach 12. Were the width applied first, the
// outer spaces would use up places in the field.
TEST(AjustarCampo, FitsTrimsUppercasesAndStripsAccents) {
  const CasoAjustar casos[] = {
      {"123456", 4, false, u'0', "3456"},               // a longer text loses its left part
      {"12", 5, false, u'0', "00012"},
      {" São João ", 12, true, u'0', "SAO JOAO0000"},
      {"Ação", 6, false, u'*', "  ACAO"},               // a fill that is no letter/digit is a space
      {"a?b", 3, true, u' ', "A B"},                     // question mark becomes a space
      {"abc", 5, true, u'x', "ABCXX"},                   // the fill is upper-cased too
      {"àéîõüçñ", 7, true, u' ', "AEIOUCN"},
      {"ÅÆØ×Ð", 5, true, u' ', "     "},                // no plain letter for these
      {"\t x \n", 3, false, u'0', "00X"},                // control characters are trimmed
      {"a\tb", 3, false, u'0', "A B"},                   // ...and replaced inside
      {"abcdef", 3, true, u'0', "ABC"},                  // left-aligned keeps the left part
      {"", 3, false, u'0', "000"},
      {"x", 0, false, u'0', ""},
  };
  for (const auto& c : casos) {
    EXPECT_EQ(AjustarCampo(QString::fromUtf8(c.texto), c.tamanho, c.esquerda, QChar(c.fill)),
              QString::fromUtf8(c.esperado))
        << c.texto;
  }
  // A number goes in as its decimal digits; with only the width given it is right-aligned, so the
  // high digits are the ones lost.
  EXPECT_EQ(AjustarCampo(123456, 4), QStringLiteral("3456"));
}

TEST(DigitosVerificadores, Mod10Mod11SafraAnd1973) {
  // Weights run 2, 3, 4 from the right. "341" gives 1*2 + 4*3 + 3*4 = 26, remainder 4, digit 11 -
  // 4 = 7. "104" gives 12, remainder 1, and the resulting 10 is written as 0; remainder 0 ("0")
  // also ends as 0.
  struct {
    const char* valor;
    int base;
    const char* esperado;
  } mod11[] = {{"341", 9, "7"}, {"001", 9, "9"}, {"237", 9, "2"}, {"104", 9, "0"}, {"748", 9, "0"},
               {"0", 9, "0"}};
  for (const auto& c : mod11) EXPECT_EQ(DigitoMod11(QString::fromLatin1(c.valor), c.base, false), c.esperado) << c.valor;
  // The remainder switch can give 10; the digit itself never has two characters
  // ("5": sum 10, digit 1; "6": sum 12, remainder 1, 11 - 1 = 10 gives 0).
  EXPECT_EQ(DigitoMod11(u"5", 9, true), QStringLiteral("10"));
  EXPECT_EQ(DigitoMod11(u"5", 9, false), QStringLiteral("1"));
  EXPECT_EQ(DigitoMod11(u"6", 9, false), QStringLiteral("0"));
  EXPECT_EQ(DigitoMod11(u"1", 9, true), QStringLiteral("2"));
  EXPECT_EQ(DigitoMod11(u"1", 9, false), QStringLiteral("9"));

  // No digits means a sum of 0, and 10 - 0 has to fold to the single character 0.
  EXPECT_EQ(DigitoMod10(u""), QStringLiteral("0"));
  EXPECT_EQ(DigitoMod10(u"7"), QStringLiteral("5"));    // 14 -> 1+4 = 5 -> 10 - 5
  // Weights 2, 1, 2, ... from the right, with the digits of each product added: 4+1+9+0+2+9+2+4+6
  // = 37, and 3 more reach the next multiple of ten.
  EXPECT_EQ(DigitoMod10(u"341910912"), QStringLiteral("3"));  // field 1 of the worked example

  // Safra: remainder 0 -> 1, remainder 1 -> 0, else 11 - r.
  EXPECT_EQ(DigitoMod11Safra(u"0", 9, false), QStringLiteral("1"));
  EXPECT_EQ(DigitoMod11Safra(u"5", 9, false), QStringLiteral("1"));  // 10 -> 11 - 10
  EXPECT_EQ(DigitoMod11Safra(u"6", 9, false), QStringLiteral("0"));  // 12 -> r 1
  EXPECT_EQ(DigitoMod11Safra(u"1", 9, false), QStringLiteral("9"));
  // The last argument again asks for the bare remainder, so the Safra substitutions for 0 and 1 do
  // not apply.
  EXPECT_EQ(DigitoMod11Safra(u"5", 9, true), QStringLiteral("10"));

  // Weights 0 1 9 7 3 1 9 7 3 ... from the left.
  EXPECT_EQ(SomaPesos1973(u"911"), QStringLiteral("0"));   // 0 + 1 + 9
  // The products add up to 422 and the result is the sum modulo 10 itself, not its complement to
  // ten (which would be 8).
  EXPECT_EQ(SomaPesos1973(u"005702765432130098765"), QStringLiteral("2"));
}

// Input is not trimmed or skipped over: a leading space raises the error as a letter does. The
// superscript two has a digit value in Unicode but is no decimal digit, and it is refused too.
TEST(DigitosVerificadores, NonDigitsRaiseTheConversionError) {
  EXPECT_THROW(DigitoMod10(u"12a"), EConvertError);
  EXPECT_THROW(DigitoMod11(u"1-2", 9, false), EConvertError);
  EXPECT_THROW(DigitoMod11Safra(u" 1", 9, false), EConvertError);
  EXPECT_THROW(SomaPesos1973(u"1²"), EConvertError);
  // EXPECT_THROW checks the type alone, so the message needs its own try block. It quotes the
  // whole text, not just the failing character.
  try {
    DigitoMod10(u"12a");
    // Without this the test would pass silently when nothing is thrown.
    FAIL();
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("'12a' is not a valid integer value"));
  }
}

// The factor is the day count from 7 October 1997. Past 9999 it runs in cycles of 9000: day 10000
// gives 1000 + (10000 - 1000) mod 9000 = 1000. Counts below 1000 are left as they are, without
// zero filling, which is why the bar code passes the result through AjustarCampo.
TEST(FatorDiasVencimento, CountsDaysAndRestartsAt1000AfterDay9999) {
  struct {
    TDateTime data;
    const char* esperado;
  } casos[] = {
      {EncodeDate(1997, 10, 7), "0"},
      {EncodeDate(2000, 7, 3), "1000"},
      {EncodeDate(2024, 1, 10), "9591"},
      {EncodeDate(2025, 2, 21), "9999"},
      {EncodeDate(2025, 2, 22), "1000"},  // the restart: not "0000"
      {EncodeDate(2025, 2, 23), "1001"},
      {EncodeDate(2049, 10, 13), "9999"},  // 9000 days later the cycle ends ...
      {EncodeDate(2049, 10, 14), "1000"},  // ... and starts again
      {EncodeDate(2024, 1, 10) + 0.75, "9591"},  // the time of day does not count
      {0, "-35710"},                             // no date: a negative count
  };
  for (const auto& c : casos) EXPECT_EQ(FatorDiasVencimento(c.data), QString::fromLatin1(c.esperado)) << c.esperado;
  // The bar code takes the last four characters.
  EXPECT_EQ(AjustarCampo(FatorDiasVencimento(0), 4), QStringLiteral("5710"));
}

// Everything before the first digit 1 to 9 or minus sign goes, so the letter in "00A7" is lost
// with the zeros. A text of zeros alone becomes empty, not "0".
TEST(CortarZerosEsquerda, DropsUpToFirstSignificantCharacter) {
  EXPECT_EQ(CortarZerosEsquerda(QStringLiteral("000120")), QStringLiteral("120"));
  EXPECT_EQ(CortarZerosEsquerda(QStringLiteral("00A7")), QStringLiteral("7"));
  EXPECT_EQ(CortarZerosEsquerda(QStringLiteral("00-5")), QStringLiteral("-5"));
  EXPECT_EQ(CortarZerosEsquerda(QStringLiteral("000")), QString());
}

// A mask has three parts split by semicolons: the slots, a flag (0 when the text comes without the
// literals, 1 when it has them) and the character for unfilled slots. Filling "123" from the right
// puts 23 after the dash and 1 before it.
TEST(AplicarMascara, FillsSlotsFromTheRightWithBangElseFromTheLeft) {
  struct {
    const char* mascara;
    const char* texto;
    const char* esperado;
  } casos[] = {
      {"!000\\.000\\.000\\-00;0; ", "12345678901", "123.456.789-01"},
      {"!000\\.000\\.000\\-00;0; ", "123", "   .   .  1-23"},
      {"!000\\.000\\.000\\-00;0; ", "", "   .   .   -  "},
      {"!00\\.000\\.000\\/0000\\-00;0; ", "12345678000190", "12.345.678/0001-90"},
      {"!00\\.000\\.000\\/0000\\-00;0; ", "5678000190", "  .  5.678/0001-90"},
      {"00000-000;0; ", "12345678", "12345-678"},
      {"00000-000;0; ", "123", "123  -   "},
      {"00000-000;0;_", "123", "123__-___"},
      {"00000-000;0; ", "1234567890", "12345-67890"},  // extra characters stay at the end
      {"00000-000;1; ", "12345-678", "12345-678"},     // literals already in the text
  };
  for (const auto& c : casos)
    EXPECT_EQ(AplicarMascara(QString::fromLatin1(c.mascara), QString::fromLatin1(c.texto)),
              QString::fromLatin1(c.esperado))
        << c.mascara << " / " << c.texto;
}

// Raw() counts ten-thousandths, so 150.0 is 1500000. A double cannot hold 1.00005 exactly;
// rounding from its shortest decimal text makes it a true half. 1e16 would need 1e20 units, more
// than 64 bits can hold.
TEST(Currency, RoundsOnTheShortestDecimalForm) {
  EXPECT_EQ(Currency::FromDouble(150.0).Raw(), 1500000);
  EXPECT_EQ(Currency::FromDouble(1.00005).Raw(), 10001);  // a half, away from zero
  EXPECT_EQ(Currency::FromDouble(-1.00005).Raw(), -10001);
  EXPECT_EQ(Currency::FromDouble(0.1 + 0.2).Raw(), 3000);
  EXPECT_EQ(Currency::FromRaw(12345).Cents(), 123);  // 1.2345 -> 1.23
  EXPECT_EQ(Currency::FromRaw(12350).Cents(), 124);  // 1.2350 -> 1.24
  EXPECT_EQ(Currency::FromCents(15000).Raw(), 1500000);
  EXPECT_THROW(Currency::FromDouble(1e16), EConvertError);
  EXPECT_THROW(Currency::FromDouble(std::nan("")), EConvertError);
}

// The whole part counts days and the fraction is the time of day: 0.75 is 18:00. An impossible day
// such as 30 February raises an error instead of rolling into March.
TEST(Datas, DayCountFrom30December1899) {
  EXPECT_EQ(EncodeDate(1899, 12, 30), 0);
  EXPECT_EQ(EncodeDate(1997, 10, 7), 35710);
  EXPECT_DOUBLE_EQ(EncodeDateTime(2024, 1, 10, 18, 0, 0), 45301.75);
  EXPECT_EQ(DateFromDateTime(45301.75), QDate(2024, 1, 10));
  EXPECT_EQ(QDateTimeFromDateTime(45301.75).time(), QTime(18, 0));
  EXPECT_THROW(EncodeDate(2024, 2, 30), EConvertError);
}

TEST(ModuloHsbc, AddsThreeNumbersOfTheRunningLocale) {
  // Keeps the current default locale so the last line can restore it; otherwise later tests in
  // this process would read and write numbers with a decimal comma.
  const QLocale antes;
  QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
  ThvTitulo t;
  EXPECT_EQ(t.ModuloHsbc(QStringLiteral("1"), QStringLiteral("2,5"), QStringLiteral("10")), QStringLiteral("13,5"));
  // Leading zeros vanish because the texts are added as numbers, and the sum is written without a
  // thousands separator.
  EXPECT_EQ(t.ModuloHsbc(QStringLiteral("0012345"), QStringLiteral("100"), QStringLiteral("0")),
            QStringLiteral("12445"));
  EXPECT_THROW(t.ModuloHsbc(QStringLiteral("x"), QStringLiteral("1"), QStringLiteral("1")), EConvertError);
  QLocale::setDefault(antes);
}

}  // namespace
