/*
 * Checks the text, SQL fragment, rounding, date and condition helpers against literal values. Most
 * tests run a table of inputs and expected results through one function and add the input or a
 * case name to the failure message. The SQL helpers are tested on single texts and on line lists,
 * which they change in place. Nothing is shared between the tests, so they can run alone and in
 * any order.
 */
#include "common/RotinasTexto.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>

using namespace varno::common;

namespace {

struct ReplaceCase {
  const char* text;
  const char* old;
  const char* repl;
  const char* expected;
};

TEST(SubstituiTexto, Table) {
  const ReplaceCase cases[] = {
      {"a/*F*/b/*F*/", "/*F*/", " AND X=1 ", "a AND X=1 b AND X=1 "},
      {"abc", "", "X", "abc"},                 // empty old text: unchanged
      {"abc", "z", "X", "abc"},                // not found
      {"aaa", "aa", "b", "ba"},                // no overlap, left to right
      {"a-a", "a", "aa", "aa-aa"},             // replacement not scanned again
      {"/*filtro*/ /*FILTRO*/", "/*FILTRO*/", "Y", "/*filtro*/ Y"},  // case-sensitive
      {"", "x", "y", ""},
      {"xx", "xx", "", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(SubstituiTexto(c.text, c.old, c.repl), QString(c.expected)) << c.text << " / " << c.old;
}

TEST(SubstituiTextoSQL, ReplacesPerLineAndMissesASplitMarker) {
  QStringList sql{"SELECT * FROM VARNO_VEN.PEDIDO PEDIDO", "WHERE 1 = 1 /*FILTRO_DATA*/",
                  "/*FILTRO_PEDIDO*/ AND /*FILTRO_", "DATA*/"};
  SubstituiTextoSQL(sql, "/*FILTRO_DATA*/", " AND PEDIDO.DATA_EMISSAO = :DATA ");
  SubstituiTextoSQL(sql, "/*FILTRO_PEDIDO*/", " AND PEDIDO.SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO ");
  const QStringList expected{"SELECT * FROM VARNO_VEN.PEDIDO PEDIDO",
                             "WHERE 1 = 1  AND PEDIDO.DATA_EMISSAO = :DATA ",
                             " AND PEDIDO.SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO  AND /*FILTRO_", "DATA*/"};
  EXPECT_EQ(sql, expected);
}

struct FragmentCase {
  const char* name;
  const char* before;
  QStringList names;
  bool on;
  const char* after;
};

// A fragment changes only when both of its marks are found and it is in the opposite state;
// otherwise the text comes back unchanged. That protects "already on" from having its colons
// halved a second time.
TEST(HabilitaTrechoSQL, Table) {
  const FragmentCase cases[] = {
      {"on halves colons", "SELECT 1 /*P(R) AND A = ::X P(R)*/ FROM DUAL", {"P"}, true,
       "SELECT 1 /*P(I)*/ AND A = :X /*P(F)*/ FROM DUAL"},
      {"off doubles colons", "SELECT 1 /*P(I)*/ AND A = :X /*P(F)*/ FROM DUAL", {"P"}, false,
       "SELECT 1 /*P(R) AND A = ::X P(R)*/ FROM DUAL"},
      {"every occurrence", "/*P(R) ::A P(R)*/ x /*P(R) ::B P(R)*/", {"P"}, true,
       "/*P(I)*/ :A /*P(F)*/ x /*P(I)*/ :B /*P(F)*/"},
      {"colons outside untouched", "A = ::Z /*P(R) ::X P(R)*/ B = :Y", {"P"}, true,
       "A = ::Z /*P(I)*/ :X /*P(F)*/ B = :Y"},
      {"no closing mark", "SELECT /*P(R) ::X FROM DUAL", {"P"}, true, "SELECT /*P(R) ::X FROM DUAL"},
      {"unknown name", "SELECT /*P(R) ::X P(R)*/", {"Q"}, true, "SELECT /*P(R) ::X P(R)*/"},
      {"already on", "SELECT /*P(I)*/ :X /*P(F)*/", {"P"}, true, "SELECT /*P(I)*/ :X /*P(F)*/"},
      {"names in order", "/*A(R) ::X A(R)*/ /*B(I)*/ :Y /*B(F)*/", {"A", "B"}, true,
       "/*A(I)*/ :X /*A(F)*/ /*B(I)*/ :Y /*B(F)*/"},
      // A name that ends another name: XP's end mark must not close P.
      {"suffix name", "/*XP(R) ::A XP(R)*/ /*P(R) ::B P(R)*/", {"P"}, true,
       "/*XP(R) ::A XP(R)*/ /*P(I)*/ :B /*P(F)*/"},
  };
  for (const auto& c : cases) EXPECT_EQ(HabilitaTrechoSQL(QString(c.before), c.names, c.on), QString(c.after)) << c.name;
}

// Unlike the split marker of SubstituiTextoSQL, a fragment may open on one list item and close on
// a later one, and the number of items stays the same.
TEST(HabilitaTrechoSQL, FragmentOverLinesAndGroupSwitch) {
  // The alternative sorts of a listing: the whole group off, then one member on.
  QStringList sql{"SELECT * FROM T",
                  "/*ORD1(I)*/ ORDER BY A /*ORD1(F)*/",
                  "/*ORD2(R)",
                  " ORDER BY B, :C",
                  "ORD2(R)*/"};
  // ORD2 is already off, so its single ":C" is not doubled; only a real change from on to off
  // touches the colons.
  HabilitaTrechoSQL(sql, {"ORD1", "ORD2"}, false);
  EXPECT_EQ(sql, (QStringList{"SELECT * FROM T", "/*ORD1(R) ORDER BY A ORD1(R)*/", "/*ORD2(R)", " ORDER BY B, :C",
                              "ORD2(R)*/"}));
  // Halving works on pairs, so the single ":C" comes through unchanged.
  HabilitaTrechoSQL(sql, {"ORD2"}, true);
  EXPECT_EQ(sql, (QStringList{"SELECT * FROM T", "/*ORD1(R) ORDER BY A ORD1(R)*/", "/*ORD2(I)*/", " ORDER BY B, :C",
                              "/*ORD2(F)*/"}));
  // This time ORD2 does go from on to off, and ":C" becomes "::C". Switching it off before ORD1
  // goes on keeps two ORDER BY clauses from being live together.
  HabilitaTrechoSQL(sql, {"ORD2"}, false);
  HabilitaTrechoSQL(sql, {"ORD1"}, true);
  EXPECT_EQ(sql, (QStringList{"SELECT * FROM T", "/*ORD1(I)*/ ORDER BY A /*ORD1(F)*/", "/*ORD2(R)",
                              " ORDER BY B, ::C", "ORD2(R)*/"}));
}

struct RoundCase {
  double value;
  int decimals;
  double expected;
};

// Ties are judged on the decimal number as written, not on its binary neighbour, and go to the
// even digit. 1.005 lies between 1.00 and 1.01 and gives 1.00, while 1.015 gives 1.02. With
// negative decimals the same rule works left of the point: 125 at -1 lies between 120 and 130 and
// gives 120.
TEST(ArredondaDecimais, TiesToEvenOnTheDecimalValue) {
  const RoundCase cases[] = {
      {0.125, 2, 0.12},    {0.375, 2, 0.38},   {2.5, 0, 2.0},      {3.5, 0, 4.0},
      {-2.5, 0, -2.0},     {-0.125, 2, -0.12}, {1.005, 2, 1.0},    {1.015, 2, 1.02},
      {2.675, 2, 2.68},    // binary 2.67499999... but the decimal value is a tie
      {0.1 + 0.2, 2, 0.3}, {12.3456, 4, 12.3456}, {12.34565, 4, 12.3456}, {12.34575, 4, 12.3458},
      {0.5, 0, 0.0},       {1.5, 0, 2.0},      {0.05, 1, 0.0},     {0.15, 1, 0.2},
      {9.995, 2, 10.0},    {99.5, 0, 100.0},   {0.0049, 2, 0.0},   {0.0051, 2, 0.01},
      {1e-20, 2, 0.0},     {123456789.125, 2, 123456789.12},     {1e20, 2, 1e20},
      {7.0, 3, 7.0},       {0.000125, 5, 0.00012},               {125.0, -1, 120.0},
  };
  // Compared exactly, without a tolerance, so the result must be the very double that the expected
  // literal denotes.
  for (const auto& c : cases)
    EXPECT_EQ(ArredondaDecimais(c.value, c.decimals), c.expected) << c.value << " @" << c.decimals;
}

TEST(ArredondaDecimais, SpecialValues) {
  EXPECT_FALSE(std::signbit(ArredondaDecimais(-0.001, 2)));  // no "-0" on screen
  EXPECT_TRUE(std::isnan(ArredondaDecimais(std::nan(""), 2)));
  EXPECT_EQ(ArredondaDecimais(std::numeric_limits<double>::infinity(), 2), std::numeric_limits<double>::infinity());
  EXPECT_EQ(ArredondaDecimais(0.0, 2), 0.0);
  EXPECT_EQ(ArredondaDecimais(0.1, 255), 0.1);  // the widest the original's byte allows
  // The smallest positive double must survive when more decimals are asked for than it has.
  EXPECT_EQ(ArredondaDecimais(5e-324, 400), 5e-324);
  // An extreme count of decimals must neither overflow nor change the value.
  EXPECT_EQ(ArredondaDecimais(1.5, std::numeric_limits<int>::max()), 1.5);
  // Rounding to a multiple of 10 to the power 1000 leaves nothing of 1e300.
  EXPECT_EQ(ArredondaDecimais(1e300, -1000), 0.0);
}

// The value is first rounded to four decimals, ties to even; then the fraction is cut and one is
// added if it was at least 0.5. So 0.49985 becomes 0.4998 and gives 0, while 0.49996 becomes
// 0.5000 and gives 1. Negative values never get the extra one, so -2.7 and -2.5 both give -2.
TEST(ArredondaInteiro, HalvesUpNegativesTowardZero) {
  const std::pair<double, std::int64_t> cases[] = {
      {2.5, 3},    {-2.7, -2}, {-2.5, -2}, {-0.5, 0},  {0.5, 1},   {0.4999, 0}, {0.49995, 1},  // a tie at the fourth decimal goes to the even 0.5000
      {0.49985, 0},
      {0.49996, 1}, {2.4, 2},  {7.0, 7},   {0.0, 0},   {-7.0, -7}, {1234567.5, 1234568},
      {0.1 + 0.4, 1},  // 0.5 in decimal
      {922337203685477.0, 922337203685477},
  };
  for (const auto& [v, expected] : cases) EXPECT_EQ(ArredondaInteiro(v), expected) << v;
}

// Currency is a 64-bit integer scaled by 10000, so its whole part ends at 922337203685477, the
// last value accepted in the table above. 1e15 is past that limit, and NaN and infinity are
// refused with the same exception.
TEST(ArredondaInteiro, RefusesWhatACurrencyCannotHold) {
  EXPECT_THROW(ArredondaInteiro(1e15), std::out_of_range);
  EXPECT_THROW(ArredondaInteiro(std::nan("")), std::out_of_range);
  EXPECT_THROW(ArredondaInteiro(-std::numeric_limits<double>::infinity()), std::out_of_range);
}

TEST(PrimeiroDiaMes, DropsDayAndTime) {
  EXPECT_EQ(PrimeiroDiaMes(QDate(2024, 2, 29)), QDate(2024, 2, 1));
  EXPECT_EQ(PrimeiroDiaMes(QDate(2023, 12, 31)), QDate(2023, 12, 1));
  EXPECT_EQ(PrimeiroDiaMes(QDate(2023, 1, 1)), QDate(2023, 1, 1));
  // The QDateTime overload also sets the time to midnight, so the result can serve as the lower
  // bound of a month.
  EXPECT_EQ(PrimeiroDiaMes(QDateTime(QDate(2023, 7, 15), QTime(23, 59, 59))),
            QDateTime(QDate(2023, 7, 1), QTime(0, 0)));
  // An invalid date stays invalid instead of turning into some first day.
  EXPECT_FALSE(PrimeiroDiaMes(QDate()).isValid());
}

TEST(SomenteNumeros, KeepsAsciiDigitsInOrder) {
  EXPECT_EQ(SomenteNumeros("12.345.678/0001-90"), "12345678000190");
  EXPECT_EQ(SomenteNumeros("(11) 9 8765-4321"), "11987654321");
  EXPECT_EQ(SomenteNumeros("abc"), "");
  EXPECT_EQ(SomenteNumeros(""), "");
  // QChar::isDigit would also accept the Arabic digit, so the filter has to compare with '0' to
  // '9'.
  EXPECT_EQ(SomenteNumeros(QString::fromUtf8("٣½²7")), "7");  // other digit characters are not 0-9
}

// Numbers count as true when they are not zero, and texts are read as Boolean words in any case or
// as numbers. A condition that cannot be read this way throws instead of silently choosing the
// second value.
TEST(Iif, ReadsTheConditionAsAVariant) {
  EXPECT_EQ(Iif(true, 1, 2), QVariant(1));
  EXPECT_EQ(Iif(false, 1, 2), QVariant(2));
  EXPECT_EQ(Iif(0, "a", "b"), QVariant("b"));
  EXPECT_EQ(Iif(-3, "a", "b"), QVariant("a"));
  // The fraction counts: cutting 0.5 to an integer first would make it false.
  EXPECT_EQ(Iif(0.5, "a", "b"), QVariant("a"));
  EXPECT_EQ(Iif(QString("TRUE"), "a", "b"), QVariant("a"));
  EXPECT_EQ(Iif(QString("false"), "a", "b"), QVariant("b"));
  EXPECT_EQ(Iif(QString("0"), "a", "b"), QVariant("b"));
  EXPECT_THROW(Iif(QString("talvez"), 1, 2), std::invalid_argument);
  EXPECT_THROW(Iif(QVariant(), 1, 2), std::invalid_argument);
  EXPECT_THROW(Iif(QDate(2024, 1, 1), 1, 2), std::invalid_argument);
}

}  // namespace
