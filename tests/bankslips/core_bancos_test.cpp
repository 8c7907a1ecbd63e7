// Bank registry, dispatch, our-number check digits, free fields and whole bar codes of
// the 28 banks.
#include <gtest/gtest.h>

#include <QDate>

#include "TituloBase.h"
#include "bankslips/hvCobBancos.h"

using namespace varno::bankslips;

namespace {

// The shared base with a Julian date and an amount for the bar code.
void Base(ThvTitulo& t, const QString& banco) {
  // Overwrites the fields it knows and leaves others, such as ChaveASBACE and BancoCorrespondente,
  // as they were. Tests that call it again on the same title rely on both.
  teste::PreencherBase(t, banco);
  t.DataJuliana = QStringLiteral("0104");
  // Appears as 0000123456 in the bar code: ten digits, in cents.
  t.ValorDocumento = Currency::FromDouble(1234.56);
}

// One bank case: what to change in the base title and the four results expected from it. The table
// is constant data, so the texts are plain literals and the change is a function pointer.
struct CasoBanco {
  const char* banco;
  // Applied after the base data. Null means the base is used unchanged; a lambda given here cannot
  // capture anything.
  void (*ajuste)(ThvTitulo&);
  // Text rather than a number, because bank 021 has two digits ("90") and bank 237 can answer "P".
  const char* digito;
  // 25 characters in a layout of the bank's own. For 341 the value 1091234567891234345674000 reads
  // as wallet 109, our number 12345678, its digit 9, agency 1234, the last five account digits
  // 34567, a computed digit 4 and 000.
  const char* campoLivre;
  // 44 digits: bank (3), currency 9, check digit, due-date factor (4), value in cents (10) and
  // free field (25). The first case splits into 001, 9, 1, 1021, 0000123456 and its free field.
  const char* codigo;
  // The same data regrouped for typing: bank, currency and the first 5 digits of the free field,
  // then two groups of 10 more, each of these three closed by its own check digit; after them the
  // bar code's check digit and last the factor with the value.
  const char* linha;
};

// Derived by hand from the bank rules (one case per rule branch of each bank).
const CasoBanco kCasos[] = {
    {"001", nullptr,
     "9", "0000000000000001234567809",
     "00191102100001234560000000000000001234567809",
     "00190.00009 00000.000000 12345.678093 1 10210000123456"},
    {"001", [](ThvTitulo& t) { t.Cedente.CodigoConvenio = QStringLiteral("123456"); t.Cedente.CodigoCedente = QStringLiteral("12345678"); },
     "9", "0001234567812341234567809",
     "00191102100001234560001234567812341234567809",
     "00190.00124 34567.812341 12345.678093 1 10210000123456"},
    {"004", nullptr,
     "7", "1234123456782345678709000",
     "00491102100001234561234123456782345678709000",
     "00491.23417 23456.782343 56787.090002 1 10210000123456"},
    {"021", nullptr,
     "90", "1234567800012345678402103",
     "02191102100001234561234567800012345678402103",
     "02191.23452 67800.012345 56784.021034 1 10210000123456"},
    {"033", nullptr,
     "9", "9765432100001234567890109",
     "03391102100001234569765432100001234567890109",
     "03399.76540 32100.001232 45678.901096 1 10210000123456"},
    {"033", [](ThvTitulo& t) { t.NossoNumero = QStringLiteral("1234567"); },
     "9", "9765432100000123456790109",
     "03391102100001234569765432100000123456790109",
     "03399.76540 32100.000127 34567.901094 1 10210000123456"},
    {"094", nullptr,
     "6", "0000076543210012345678093",
     "09497102100001234560000076543210012345678093",
     "09490.00004 76543.210017 23456.780933 7 10210000123456"},
    {"104", nullptr,
     "9", "6543219000000000123456784",
     "10491102100001234566543219000000000123456784",
     "10496.54328 19000.000000 01234.567848 1 10210000123456"},
    {"104", [](ThvTitulo& t) { t.Cedente.Cedente7posicoes = true; },
     "9", "7654321000000000123456780",
     "10494102100001234567654321000000000123456780",
     "10497.65439 21000.000006 01234.567806 4 10210000123456"},
    {"212", nullptr,
     "7", "1234109123456700123456787",
     "21291102100001234561234109123456700123456787",
     "21291.23416 09123.456700 01234.567871 1 10210000123456"},
    {"224", nullptr,
     "7", "1234109123456700123456787",
     "22495102100001234561234109123456700123456787",
     "22491.23411 09123.456700 01234.567871 5 10210000123456"},
    {"237", nullptr,
     "8", "1234090001234567812345670",
     "23791102100001234561234090001234567812345670",
     "23791.23405 90001.234567 78123.456705 1 10210000123456"},
    {"237", [](ThvTitulo& t) { t.Cedente.ContaBancaria.BancoCorrespondente = QStringLiteral("707"); },
     "8", "1234090001234567876543210",
     "23791102100001234561234090001234567876543210",
     "23791.23405 90001.234567 78765.432105 1 10210000123456"},
    {"246", nullptr,
     "7", "1234109123456700123456787",
     "24696102100001234561234109123456700123456787",
     "24691.23414 09123.456700 01234.567871 6 10210000123456"},
    {"275", nullptr,
     "6", "1234123456780000012345678",
     "27596102100001234561234123456780000012345678",
     "27591.23413 23456.780008 00123.456782 6 10210000123456"},
    {"329", nullptr,
     "8", "1234090001234567812345670",
     "32997102100001234561234090001234567812345670",
     "32991.23400 90001.234567 78123.456705 7 10210000123456"},
    {"341", nullptr,
     "9", "1091234567891234345674000",
     "34196102100001234561091234567891234345674000",
     "34191.09123 34567.891238 43456.740000 6 10210000123456"},
    {"347", nullptr,
     "6", "1234765432160000012345678",
     "34791102100001234561234765432160000012345678",
     "34791.23477 65432.160003 00123.456782 1 10210000123456"},
    {"356", nullptr,
     "6", "1234123456760000012345678",
     "35699102100001234561234123456760000012345678",
     "35691.23411 23456.760000 00123.456782 9 10210000123456"},
    {"399", [](ThvTitulo& t) { t.Cedente.ContaBancaria.DigitoConta = QStringLiteral("89"); },
     "5", "0012345678512343456789001",
     "39993102100001234560012345678512343456789001",
     "39990.01237 45678.512349 34567.890016 3 10210000123456"},
    {"399", [](ThvTitulo& t) { t.CobrancaRegistrada = 0; t.NossoNumero = QStringLiteral("1234567890123"); },
     "0", "7654321000123456789001042",
     "39999102100001234567654321000123456789001042",
     "39997.65435 21000.123451 67890.010423 9 10210000123456"},
    {"409", nullptr,
     "9", "0425031512345001234567892",
     "40998102100001234560425031512345001234567892",
     "40990.42501 31512.345005 12345.678929 8 10210000123456"},
    {"422", nullptr,
     "9", "7012340123456791234567892",
     "42291102100001234567012340123456791234567892",
     "42297.01232 40123.456796 12345.678929 1 10210000123456"},
    {"453", nullptr,
     "7", "0234027654321323456787000",
     "45394102100001234560234027654321323456787000",
     "45390.23400 27654.321325 34567.870000 4 10210000123456"},
    {"457", nullptr,
     "8", "1234090001234567812345670",
     "45799102100001234561234090001234567812345670",
     "45791.23409 90001.234567 78123.456705 9 10210000123456"},
    {"479", nullptr,
     "9", "0076543210000001234567898",
     "47998102100001234560076543210000001234567898",
     "47990.07655 43210.000006 12345.678986 8 10210000123456"},
    {"604", nullptr,
     "7", "1234109123456700123456787",
     "60496102100001234561234109123456700123456787",
     "60491.23414 09123.456700 01234.567871 6 10210000123456"},
    {"643", nullptr,
     "7", "1234109123456700123456787",
     "64397102100001234561234109123456700123456787",
     "64391.23412 09123.456700 01234.567871 7 10210000123456"},
    {"653", nullptr,
     "2", "3000012345678876543210000",
     "65399102100001234563000012345678876543210000",
     "65393.00001 12345.678879 65432.100009 9 10210000123456"},
    {"707", nullptr,
     "7", "1234109123456700123456787",
     "70797102100001234561234109123456700123456787",
     "70791.23415 09123.456700 01234.567871 7 10210000123456"},
    {"745", [](ThvTitulo& t) { t.Cedente.CodigoConvenio = QStringLiteral(" 1234567 "); },
     "9", "3109001234567000123456789",
     "74595102100001234563109001234567000123456789",
     "74593.10905 01234.567004 01234.567897 5 10210000123456"},
    {"748", nullptr,
     "3", "1912345678312340754321105",
     "74894102100001234561912345678312340754321105",
     "74891.91234 45678.312344 07543.211051 4 10210000123456"},
    {"748", [](ThvTitulo& t) { t.Cedente.CodigoCedente = QStringLiteral(""); },
     "5", "1912345678512340734567106",
     "74892102100001234561912345678512340734567106",
     "74891.91234 45678.512349 07345.671064 2 10210000123456"},
    {"756", [](ThvTitulo& t) { t.Cedente.CodigoCedente = QStringLiteral("0076543"); t.Parcela = QStringLiteral("12"); },
     "2", "9123409076543923456782120",
     "75698102100001234569123409076543923456782120",
     "75699.12343 09076.543926 34567.821201 8 10210000123456"},
};

// Carries no state of its own; the parameter holds the case, and the test builds a new title for
// it.
class CodigoBarraPorBanco : public ::testing::TestWithParam<CasoBanco> {};

TEST_P(CodigoBarraPorBanco, CheckDigitFreeFieldCodeAndLine) {
  const CasoBanco& c = GetParam();
  ThvTitulo t;
  Base(t, QString::fromLatin1(c.banco));
  // Has to follow Base, which would otherwise overwrite the change.
  if (c.ajuste) c.ajuste(t);
  EXPECT_EQ(t.DigitoNossoNumero(), QString::fromLatin1(c.digito));
  // The registry key is "ThvBanco" plus the three-digit code. Asking the class directly for its
  // free field tells a wrong free field from a wrong assembly of the whole code further down.
  auto banco = CriarClasseBanco(QStringLiteral("ThvBanco") + QString::fromLatin1(c.banco));
  ASSERT_TRUE(banco);
  EXPECT_EQ(banco->GetCampoLivreCodigoBarra(t), QString::fromLatin1(c.campoLivre));
  const ThvCobCodBar cb = t.CodigoBarra();
  EXPECT_EQ(cb.Codigo, QString::fromLatin1(c.codigo));
  EXPECT_EQ(cb.LinhaDigitavel(), QString::fromLatin1(c.linha));
}

// Some banks have several cases, so the table index is added to keep the test names unique:
// b001_0, b001_1 and so on.
INSTANTIATE_TEST_SUITE_P(Bancos, CodigoBarraPorBanco, ::testing::ValuesIn(kCasos),
                         [](const ::testing::TestParamInfo<CasoBanco>& i) {
                           return std::string("b") + i.param.banco + "_" + std::to_string(i.index);
                         });

// The free field is 109, 12345678, digit 0, agency 0057, account 12345, digit 7 and 000; agency
// and account are padded or cut to 4 and 5 digits. For the bar code's check digit the other 43
// digits are weighted 2 to 9 from the right: the sum is 766, 766 mod 11 is 7, and 11 - 7 gives the
// 4 in fifth place.
TEST(CodigoBarra, WorkedExampleOfBank341) {
  ThvTitulo t;
  ThvContaBancaria& c = t.Cedente.ContaBancaria;
  c.Banco.SetCodigo(QStringLiteral("341"));
  c.CodigoAgencia = QStringLiteral("57");
  c.NumeroConta = QStringLiteral("12345");
  t.Carteira = QStringLiteral("109");
  t.NossoNumero = QStringLiteral("12345678");
  t.DataVencimento = EncodeDate(2024, 1, 10);
  t.ValorDocumento = Currency::FromDouble(150.00);
  const ThvCobCodBar cb = t.CodigoBarra();
  EXPECT_EQ(cb.Codigo, QStringLiteral("34194959100000150001091234567800057123457000"));
  EXPECT_EQ(cb.LinhaDigitavel(), QStringLiteral("34191.09123 34567.800056 71234.570001 4 95910000015000"));
}

// The factor counts days and has four digits. It reaches 9999 on 21/02/2025 and goes on with 1000
// the next day, so 15/03/2025 in the base data, 21 days later, is 1021. The zero date lies 35710
// days before 07/10/1997 and shows the last four digits of that distance, 5710.
TEST(CodigoBarra, FactorAndValueFields) {
  ThvTitulo t;
  Base(t, QStringLiteral("341"));
  struct {
    TDateTime venc;
    const char* fator;
  } fatores[] = {{EncodeDate(2024, 1, 10), "9591"},
                 {EncodeDate(2025, 2, 21), "9999"},
                 {EncodeDate(2025, 2, 22), "1000"},
                 {0, "5710"}};
  for (const auto& f : fatores) {
    t.DataVencimento = f.venc;
    // Position 5 follows bank (3), currency (1) and check digit (1).
    EXPECT_EQ(t.CodigoBarra().Codigo.mid(5, 4), QString::fromLatin1(f.fator));
  }
  struct {
    double valor;
    const char* campo;
  } valores[] = {{150.00, "0000015000"}, {0, "0000000000"}, {0.005, "0000000001"}, {99999999.99, "9999999999"}};
  // Half a cent is rounded up to 0000000001, and 99999999.99 is the largest amount that fits the
  // ten digits.
  for (const auto& v : valores) {
    t.ValorDocumento = Currency::FromDouble(v.valor);
    EXPECT_EQ(t.CodigoBarra().Codigo.mid(9, 10), QString::fromLatin1(v.campo)) << v.valor;
  }
}

// The limit applies to the rounded amount: 99999999.995 becomes 100000000.00, which needs eleven
// digits. A negative amount is refused as well, since the field has no place for a sign.
TEST(CodigoBarra, ValueThatDoesNotFitTenDigitsIsRefused) {
  ThvTitulo t;
  Base(t, QStringLiteral("341"));
  for (double v : {100000000.00, 99999999.995, -0.01, 123456789012.0}) {
    t.ValorDocumento = Currency::FromDouble(v);
    EXPECT_THROW(t.CodigoBarra(), Exception) << v;
  }
}

// Without a two-character account digit the parts of bank 399 add up to 11 + 4 + 5 + 1 + 3 = 24.
// The code must then be refused, not padded, because a shorter free field would give a bar code of
// 43 digits.
TEST(CodigoBarra, FreeFieldOfAnotherLengthIsRefusedAndTheTitleKept) {
  ThvTitulo t;
  Base(t, QStringLiteral("399"));
  // A marker that shows whether the failed call has touched the title.
  t.ChaveASBACE = QStringLiteral("antes");
  t.Cedente.ContaBancaria.DigitoConta = QStringLiteral("8");  // one character, no correspondent 637: 24
  try {
    t.CodigoBarra();
    // Reached when nothing was thrown; it ends the test, so the checks below do not run on a wrong
    // assumption.
    FAIL();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("O campo livre do código de barras do banco 399 tem 24 caracteres em vez de 25"));
  }
  EXPECT_EQ(t.ChaveASBACE, QStringLiteral("antes"));
  // With correspondent 637 the one-character digit gives 25.
  t.Cedente.ContaBancaria.BancoCorrespondente = QStringLiteral("637");
  // 3 + 1 + 1 + 4 + 10 + 25 = 44, so the length proves that the free field now has its 25
  // characters.
  EXPECT_EQ(t.CodigoBarra().Codigo.size(), 44);
}

// Banks 004 and 021 meet the letter while the bar code is being built, bank 341 already when the
// digit of our number is computed.
TEST(CodigoBarra, LetterInTheFreeFieldRaisesTheConversionError) {
  ThvTitulo t;
  Base(t, QStringLiteral("004"));
  t.Cedente.ContaBancaria.DigitoConta = QStringLiteral("X");
  EXPECT_THROW(t.CodigoBarra(), EConvertError);
  // Also puts the account digit back to 8, so the X of the previous bank is gone before the next
  // one is set.
  Base(t, QStringLiteral("021"));
  t.Cedente.ContaBancaria.DigitoConta = QStringLiteral("X");
  EXPECT_THROW(t.CodigoBarra(), EConvertError);
  Base(t, QStringLiteral("341"));
  t.NossoNumero = QStringLiteral("1234A678");
  EXPECT_THROW(t.DigitoNossoNumero(), EConvertError);
}

// Both calls use one title. After the change to bank 001 the key of bank 021 must not stay behind,
// or it would belong to a slip of another bank.
TEST(CodigoBarra, Bank021KeepsTheKeyAndOtherBanksClearIt) {
  ThvTitulo t;
  Base(t, QStringLiteral("021"));
  t.CodigoBarra();
  EXPECT_EQ(t.ChaveASBACE, QStringLiteral("1234567800012345678402103"));
  t.Cedente.ContaBancaria.Banco.SetCodigo(QStringLiteral("001"));
  t.CodigoBarra();
  EXPECT_TRUE(t.ChaveASBACE.isEmpty());
}

// --- rule examples -----------------------------------------------------------

QString CampoLivre(ThvTitulo& t) {
  // Goes to the bank class directly, without CodigoBarra and its check of the length. The class is
  // looked up by the bank code of the title, so the code has to be set first; the object lives
  // until the end of the statement.
  return CriarClasseBanco(QStringLiteral("ThvBanco") + t.Cedente.ContaBancaria.Banco.Codigo())
      ->GetCampoLivreCodigoBarra(t);
}

// Wallet and our number, padded to 2 + 11 digits, are weighted 2 to 7 from the right. Wallet 19
// with number 2 gives 2*2 + 9*7 + 1*2 = 69, remainder 3, digit 8. Wallet 09 gives 67, remainder 1;
// 11 - 1 = 10 does not fit one digit and is written as P.
TEST(RegrasBancos, Bank237WalletAndPDigit) {
  ThvTitulo t;
  t.Cedente.ContaBancaria.Banco.SetCodigo(QStringLiteral("237"));
  t.Carteira = QStringLiteral("19");
  t.NossoNumero = QStringLiteral("2");
  EXPECT_EQ(t.DigitoNossoNumero(), QStringLiteral("8"));
  t.Carteira = QStringLiteral("09");
  EXPECT_EQ(t.DigitoNossoNumero(), QStringLiteral("P"));
  // Correspondent 320 weighs in the correspondent's agency.
  t.Cedente.ContaBancaria.BancoCorrespondente = QStringLiteral("320");
  t.Cedente.ContaBancaria.CodigoAgenciaCorrespondente = QStringLiteral("7");
  // P("09" "07" "000000002"): 2*2 + 7*5 + 9*7 = 102, remainder 3 -> 8
  EXPECT_EQ(t.DigitoNossoNumero(), QStringLiteral("8"));
}

// Fixed clocks for DefinirRelogio. The tests pass them by name as plain functions.
TDateTime Em2024() { return EncodeDate(2024, 6, 1); }
TDateTime Em2025() { return EncodeDate(2025, 6, 1); }

// The year is part of both the free field and the digit, so the same slip gets other numbers in
// another year. For 2024 the weighted sum is 269, remainder 5, digit 6; for 2025 it is 274,
// remainder 10, digit 1.
TEST(RegrasBancos, Bank237WithCorrespondent422UsesTheCurrentYear) {
  ThvTitulo t;
  Base(t, QStringLiteral("237"));
  t.Cedente.ContaBancaria.BancoCorrespondente = QStringLiteral("422");
  t.Carteira = QStringLiteral("09");
  // The clock is shared by the whole program. The results are therefore collected first and the
  // clock is put back before they are compared.
  DefinirRelogio(Em2024);
  const QString dv24 = t.DigitoNossoNumero();
  const QString cl24 = CampoLivre(t);
  DefinirRelogio(Em2025);
  const QString dv25 = t.DigitoNossoNumero();
  const QString cl25 = CampoLivre(t);
  DefinirRelogio(nullptr);
  // agency, wallet, year, our number(8), Safra digit, account(7), "0"
  EXPECT_EQ(cl24, QStringLiteral("12340924123456789") + QStringLiteral("12345670"));
  EXPECT_EQ(cl25, QStringLiteral("12340925123456789") + QStringLiteral("12345670"));
  EXPECT_EQ(dv24, QStringLiteral("6"));  // P("09" "24" "12345678" "9")
  EXPECT_EQ(dv25, QStringLiteral("1"));  // P("09" "25" "12345678" "9")
}

// Seven characters select the layout of six zeros, our number in 17 digits and the wallet. Six
// select our number in 11 digits, agency, beneficiary code in 8 digits and the wallet. Trimming
// the code first would move " 123456" from the first layout to the second.
TEST(RegrasBancos, Bank001ConvenioLengthIsMeasuredUntrimmed) {
  ThvTitulo t;
  Base(t, QStringLiteral("001"));
  EXPECT_TRUE(CampoLivre(t).startsWith(QStringLiteral("000000")));
  t.Cedente.CodigoConvenio = QStringLiteral("123456");
  EXPECT_EQ(CampoLivre(t), QStringLiteral("00012345678") + QStringLiteral("1234") + QStringLiteral("07654321") +
                               QStringLiteral("09"));
  t.Cedente.CodigoConvenio = QStringLiteral(" 123456");  // seven characters with the blank
  EXPECT_TRUE(CampoLivre(t).startsWith(QStringLiteral("000000")));
}

// Unlike bank 001, the blanks are dropped before the code is padded to nine digits; it stands
// behind the leading 3 and the three wallet digits.
TEST(RegrasBancos, Bank745TrimsTheConvenio) {
  ThvTitulo t;
  Base(t, QStringLiteral("745"));
  t.Cedente.CodigoConvenio = QStringLiteral("  12345  ");
  EXPECT_EQ(CampoLivre(t).mid(4, 9), QStringLiteral("000012345"));
}

// The 17 digits of our number are taken apart: after 1234567 come 000, its first digit 1, 000, its
// second digit 4, and its last nine digits 000000123. The closing 1 covers the 24 digits before
// it: weighted 2 to 9 from the right they sum to 175, remainder 10, 11 - 10 = 1.
TEST(RegrasBancos, Bank104WorkedExample) {
  ThvTitulo t;
  t.Cedente.ContaBancaria.Banco.SetCodigo(QStringLiteral("104"));
  t.Cedente.CodigoCedente = QStringLiteral("123456");
  t.Cedente.DigitoCodigoCedente = QStringLiteral("7");
  t.NossoNumero = QStringLiteral("14000000000000123");
  EXPECT_EQ(CampoLivre(t), QStringLiteral("1234567000100040000001231"));
  EXPECT_EQ(t.DigitoNossoNumero(), QStringLiteral("1"));
}

// Two digits, the second computed with the first included. 12345678 weighted 2 to 9 from the right
// gives 156, remainder 2, digit 9; 123456789 weighted 2 to 10 gives 210, remainder 1, and the
// resulting 10 is written as 0.
TEST(RegrasBancos, Bank021WorkedExample) {
  ThvTitulo t;
  t.Cedente.ContaBancaria.Banco.SetCodigo(QStringLiteral("021"));
  t.NossoNumero = QStringLiteral("12345678");
  t.Cedente.ContaBancaria.NumeroConta = QStringLiteral("1234567");
  t.Cedente.ContaBancaria.DigitoConta = QStringLiteral("8");
  EXPECT_EQ(t.DigitoNossoNumero(), QStringLiteral("90"));
  // Our number 12345678, account with digit in 11 places, 4, 021 and two check digits. The 23
  // digits before them give 80 by modulo 10, hence 0; with that 0 added, the weights 2 to 7 give
  // 371, remainder 8, hence 3.
  EXPECT_EQ(CampoLivre(t), QStringLiteral("1234567800012345678402103"));
}

TEST(RegrasBancos, Bank453WorkedExample) {
  ThvTitulo t;
  ThvContaBancaria& c = t.Cedente.ContaBancaria;
  c.Banco.SetCodigo(QStringLiteral("453"));
  c.CodigoAgencia = QStringLiteral("57");
  c.TipoContrato = QStringLiteral("2");
  c.NumeroContrato = QStringLiteral("7654321");
  c.DigitoContrato = QStringLiteral("3");
  t.NossoNumero = QStringLiteral("98765");
  // Agency 0057, contract type 02, contract 7654321, its digit 3 and our number 0098765 in one
  // string. The weights 3, 1, 9, 7 repeated from the left sum to 422, of which the last digit, 2,
  // is returned.
  EXPECT_EQ(SomaPesos1973(u"005702765432130098765"), QStringLiteral("2"));
  // 10 - 2, from the sum above.
  EXPECT_EQ(t.DigitoNossoNumero(), QStringLiteral("8"));
  // 0, the last three agency digits 057, contract type 02, contract 7654321 with digit 3, our
  // number 0098765 with digit 8, and 000.
  EXPECT_EQ(CampoLivre(t), QStringLiteral("0057027654321300987658000"));
}

TEST(RegrasBancos, Bank748WorkedExample) {
  ThvTitulo t;
  ThvContaBancaria& c = t.Cedente.ContaBancaria;
  c.Banco.SetCodigo(QStringLiteral("748"));
  c.CodigoAgencia = QStringLiteral("0710");
  c.PostoAgencia = QStringLiteral("05");
  c.NumeroConta = QStringLiteral("54321");
  t.Cedente.CodigoCedente = QStringLiteral("12345");
  t.NossoNumero = QStringLiteral("22345678");
  t.Carteira = QStringLiteral("1");
  t.CobrancaRegistrada = 1;
  // Agency 0710, post 05, beneficiary 12345 and our number 22345678 in one string, weighted 2 to 9
  // from the right: sum 273, remainder 9, digit 2.
  EXPECT_EQ(t.DigitoNossoNumero(), QStringLiteral("2"));
  // 1 and wallet 1, our number with its digit, 0710, 05, 12345, then 1, 0 and the check digit of
  // the 24 digits before it: sum 409, remainder 2, digit 9.
  EXPECT_EQ(CampoLivre(t), QStringLiteral("1122345678207100512345109"));
  t.Cedente.CodigoCedente.clear();  // the account number takes its place
  // The beneficiary code starts after 1 + 1 + 9 + 4 + 2 = 17 digits.
  EXPECT_EQ(CampoLivre(t).mid(17, 5), QStringLiteral("54321"));
}

TEST(RegrasBancos, Bank409WorkedExample) {
  ThvTitulo t;
  ThvContaBancaria& c = t.Cedente.ContaBancaria;
  c.Banco.SetCodigo(QStringLiteral("409"));
  c.CodigoAgencia = QStringLiteral("123");
  c.DigitoAgencia = QStringLiteral("4");
  t.NossoNumero = QStringLiteral("1234567");
  // The due date goes into the free field of this bank as 240110, so it must be set for a fixed
  // result.
  t.DataVencimento = EncodeDate(2024, 1, 10);
  // 04, the date 240110, agency 0123 with digit 4, our number in ten digits, its digit 9 and a
  // further check digit 2. The 9 comes from 1234567 weighted 2 to 8 from the right: 112, remainder
  // 2, 11 - 2.
  EXPECT_EQ(CampoLivre(t), QStringLiteral("0424011001234000123456792"));
}

// Without registration the last three characters of our number are left out: 1234567890123 enters
// the free field as 0001234567890. Nothing remains of "12", so the 13 places are zeros. They are
// followed by the Julian date 0104 and a 2.
TEST(RegrasBancos, Bank399UnregisteredWithAShortOurNumber) {
  ThvTitulo t;
  Base(t, QStringLiteral("399"));
  t.CobrancaRegistrada = 0;
  t.NossoNumero = QStringLiteral("12");
  EXPECT_EQ(CampoLivre(t), QStringLiteral("7654321") + QStringLiteral("0000000000000") + QStringLiteral("01042"));
}

// Both lengths are padded to twelve places, and the check digit follows directly after them.
TEST(RegrasBancos, Bank033SevenOrTwelveDigits) {
  ThvTitulo t;
  Base(t, QStringLiteral("033"));
  t.NossoNumero = QStringLiteral("1234567");
  EXPECT_EQ(CampoLivre(t).mid(8, 12), QStringLiteral("000001234567"));
  t.NossoNumero = QStringLiteral("12345678");
  EXPECT_EQ(CampoLivre(t).mid(8, 12), QStringLiteral("000012345678"));
}

// --- registry and dispatch ---------------------------------------------------

TEST(RegistroBancos, TheTwentyEightBanksAndTheirNames) {
  // Names are compared to the letter, including the blank in front of bank 212's, which shows
  // again in its error messages.
  const struct {
    const char* codigo;
    const char* nome;
  } nomes[] = {{"001", "Banco do Brasil SA"},
               {"004", "BANCO DO NORDESTE"},
               {"021", "BANESTES"},
               {"033", "Santander"},
               {"094", "Banco FINAXIS"},
               {"104", "Caixa Econ. Federal"},
               {"212", " Banco Original S/A"},
               {"224", "BANCO FIBRA"},
               {"237", "BRADESCO S.A."},
               {"246", "ABC do Brasil"},
               {"275", "Banco Real S.A."},
               {"329", "QI SCD"},
               {"341", "Banco Itaú S.A."},
               {"347", "SUDAMERIS"},
               {"356", "Banco Real ABN AMRO"},
               {"399", "HSBC"},
               {"409", "UNIBANCO"},
               {"422", "Banco Safra"},
               {"453", "BANCO RURAL"},
               {"457", "UY3"},
               {"479", "Bank Boston"},
               {"604", "BANCO INDUSTRIAL DO BRASIL"},
               {"643", "Banco Pine S/A"},
               {"653", "Banco Indusval S. A. - Voiter"},
               {"707", "DAYCOVAL"},
               {"745", "CITIBANK"},
               {"748", "SICREDI"},
               {"756", "SICOOB"}};
  // The loop below finds a missing or renamed bank; this count finds one that was added without a
  // line in the table.
  EXPECT_EQ(CodigosBancosPadrao().size(), 28);
  for (const auto& n : nomes) {
    ThvBanco b;
    b.SetCodigo(QString::fromLatin1(n.codigo));
    EXPECT_EQ(b.Nome(), QString::fromUtf8(n.nome));
    EXPECT_TRUE(ClasseBancoRegistrada(QStringLiteral("ThvBanco") + QString::fromLatin1(n.codigo)));
  }
}

// Expects a call to fail with this exact message. A call that does not throw is recorded as a
// failure without ending the test, so the remaining messages are still checked.
void EsperaErro(const std::function<void()>& f, const QString& texto) {
  try {
    f();
    ADD_FAILURE() << "no error, expected: " << texto.toStdString();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), texto);
  }
}

TEST(RegistroBancos, MissingBankMessages) {
  ThvBanco b;
  b.SetCodigo(QStringLiteral("999"));
  EsperaErro([&] { b.Nome(); }, QStringLiteral("O banco 999 não está disponível"));
  b.SetCodigo(QString());
  EsperaErro([&] { b.Nome(); }, QStringLiteral("O banco 000 não está disponível"));

  // The same lookup seen from a slip has a wording of its own, shared by the bar code and the
  // digit of our number.
  ThvTitulo t;
  Base(t, QStringLiteral("998"));
  EsperaErro([&] { t.CodigoBarra(); }, QStringLiteral("Os boletos para o banco 998 não estão disponíveis"));
  EsperaErro([&] { t.DigitoNossoNumero(); }, QStringLiteral("Os boletos para o banco 998 não estão disponíveis"));
}

// A bank class of another component that offers only a few operations.
class ThvBancoTeste : public ThvClasseBanco {
 public:
  // Static because the factory creates the object inside the call under test, where the test
  // cannot reach it. A test that switches it off has to switch it on again for those that follow.
  static inline bool comCampoLivre = true;
  // Tells the caller which operations may be called; for the others the caller raises its own
  // message instead of calling the class.
  bool Oferece(TOperacaoBanco op) const override {
    return op == TOperacaoBanco::GetCampoLivreCodigoBarra && comCampoLivre;
  }
  // 25 digits, the length the bar code demands, in a sequence easy to recognise at its end.
  QString GetCampoLivreCodigoBarra(const ThvTitulo&) override { return QStringLiteral("1234567890123456789012345"); }
};

// Takes the bank class of the test out again, whatever the test's outcome.
struct RegistroTemporario {
  QString nome;
  // Registers at once. The object must stay alive as long as the test needs the class.
  RegistroTemporario(const QString& n, TFabricaBanco f) : nome(n) { RegistrarClasseBanco(n, f); }
  // Also runs when a check ends the test early or an exception passes through, so the class does
  // not leak into later tests.
  ~RegistroTemporario() { RemoverClasseBanco(nome); }
};

// The class is looked up by the account's own code, 229, while messages and bar code carry 237.
// Bank 237 is built in, yet the slip is refused until a class is registered under 229.
TEST(RegistroBancos, AccountCode229IsShownAs237AndFoundOnlyWhenRegistered) {
  ThvTitulo t;
  Base(t, QStringLiteral("229"));
  t.ChaveASBACE = QStringLiteral("x");
  EsperaErro([&] { t.CodigoBarra(); }, QStringLiteral("Os boletos para o banco 237 não estão disponíveis"));
  EsperaErro([&] { t.CalcularDigitoNossoNumero(); },
             QStringLiteral("Os boletos para o banco 237 não estão disponíveis"));
  EXPECT_EQ(t.ChaveASBACE, QStringLiteral("x"));  // left as it was

  RegistroTemporario reg(QStringLiteral("ThvBanco229"),
                         [] { return std::unique_ptr<ThvClasseBanco>(new ThvBancoTeste); });
  const ThvCobCodBar cb = t.CodigoBarra();
  // Bank 237 followed by the currency digit 9.
  EXPECT_TRUE(cb.Codigo.startsWith(QStringLiteral("2379")));
  EXPECT_TRUE(cb.Codigo.endsWith(QStringLiteral("1234567890123456789012345")));
  // The class is found now but does not offer this operation, so the message is another one than
  // for a missing bank.
  EsperaErro([&] { t.DigitoNossoNumero(); },
             QStringLiteral("O cálculo do dígito do nosso número para o banco 237 não está disponível"));
  ThvBanco b;
  b.SetCodigo(QStringLiteral("229"));
  // The bank object, unlike the slip, reports the code as it was set.
  EsperaErro([&] { b.Nome(); }, QStringLiteral("O nome do banco 229 não está disponível"));
  // Takes away the one operation the class offers, to reach the message for a bank without bar
  // codes.
  ThvBancoTeste::comCampoLivre = false;
  EsperaErro([&] { t.CodigoBarra(); },
             QStringLiteral("A geração de código de barras para títulos do banco 237 não está disponível"));
  ThvBancoTeste::comCampoLivre = true;
}

TEST(RegistroBancos, ARegisteredClassReplacesABuiltInOne) {
  {
    // The registry takes the newest class for a name. The inner block limits its life to the check
    // below.
    RegistroTemporario reg(QStringLiteral("ThvBanco341"),
                           [] { return std::unique_ptr<ThvClasseBanco>(new ThvBancoTeste); });
    ThvTitulo t;
    Base(t, QStringLiteral("341"));
    EXPECT_TRUE(t.CodigoBarra().Codigo.endsWith(QStringLiteral("1234567890123456789012345")));
  }
  // Leaving the block took the name out of the registry. The built-in class is registered again,
  // so that the tests for bank 341 do not depend on running before this one.
  RegistrarClasseBanco(QStringLiteral("ThvBanco341"), [] { return std::unique_ptr<ThvClasseBanco>(new ThvBanco341); });
  ThvBanco b;
  b.SetCodigo(QStringLiteral("341"));
  EXPECT_EQ(b.Nome(), QStringLiteral("Banco Itaú S.A."));
}

TEST(RegistroBancos, RemittanceAndReturnOfBanksWithoutFiles) {
  ThvCobranca cobranca;
  // One marker line, to see whether a bank that does nothing leaves the list as it was.
  QStringList linhas{QStringLiteral("x")};
  EsperaErro([&] { CriarClasseBanco(QStringLiteral("ThvBanco275"))->GerarRemessa(cobranca, linhas); },
             QStringLiteral("Geração de arquivo remessa não está disponível para o banco 275 - Banco Real S.A."));
  EsperaErro([&] { CriarClasseBanco(QStringLiteral("ThvBanco275"))->LerRetorno(cobranca, linhas); },
             QStringLiteral("Processamento de arquivo retorno não está disponível para o banco 275 - Banco Real S.A."));
  EsperaErro([&] { CriarClasseBanco(QStringLiteral("ThvBanco347"))->LerRetorno(cobranca, linhas); },
             QStringLiteral("Processamento de arquivo remessa não está disponível para o banco 347 - SUDAMERIS"));
  EsperaErro([&] { CriarClasseBanco(QStringLiteral("ThvBanco604"))->LerRetorno(cobranca, linhas); },
             QStringLiteral("Processamento de arquivo remessa não está disponível para o banco 604 - BANCO INDUSTRIAL "
                            "DO BRASIL"));
  EsperaErro([&] { CriarClasseBanco(QStringLiteral("ThvBanco212"))->GerarRemessa(cobranca, linhas); },
             QStringLiteral("Geração de arquivo remessa não está disponível para o banco 212 -  Banco Original S/A"));
  // These eight banks neither write nor read files, but report it by returning false instead of
  // raising an error.
  for (const char* falso : {"094", "224", "237", "329", "457", "707", "748", "756"}) {
    auto b = CriarClasseBanco(QStringLiteral("ThvBanco") + QLatin1String(falso));
    EXPECT_FALSE(b->GerarRemessa(cobranca, linhas)) << falso;
    EXPECT_FALSE(b->LerRetorno(cobranca, linhas)) << falso;
    EXPECT_EQ(linhas, QStringList{QStringLiteral("x")});
  }
  int recusam = 0;
  for (const QString& cod : CodigosBancosPadrao()) {
    auto b = CriarClasseBanco(QStringLiteral("ThvBanco") + cod);
    try {
      // The result is ignored; what counts here is whether the call throws.
      b->GerarRemessa(cobranca, linhas);
    } catch (const Exception&) {
      ++recusam;
    }
  }
  // 17 refuse; 104, 341 and 653 write their own files (not offered by the core classes).
  EXPECT_EQ(recusam, 17 + 3);
  // These three refuse the file but still take part in printing the slip.
  for (const char* proprio : {"104", "341", "653"}) {
    auto b = CriarClasseBanco(QStringLiteral("ThvBanco") + QLatin1String(proprio));
    EXPECT_TRUE(b->Oferece(TOperacaoBanco::FormatarBoleto));
  }
}

}  // namespace

// Itaú computes the our-number digit of five wallets from wallet and our number
// alone; every other wallet puts agency and account in front.
TEST(RegrasBancos, Bank341WalletsWithoutAgencyAndAccount) {
  // Wallet 126 with 12345678 alone, doubling every second digit from the right, sums to 45, digit
  // 5. Wallet 109 takes 1234 and 34567 in front and sums to 91, digit 9.
  struct Caso {
    const char* carteira;
    const char* digito;
  } casos[] = {{"126", "5"}, {"131", "5"}, {"146", "3"}, {"150", "5"}, {"168", "7"},
               {"109", "9"}, {"175", "0"}, {"26", "5"}};
  for (const Caso& c : casos) {
    ThvTitulo t;
    teste::PreencherBase(t, QStringLiteral("341"));
    t.Carteira = QString::fromLatin1(c.carteira);
    EXPECT_EQ(t.DigitoNossoNumero(), c.digito) << c.carteira;
  }
  // The free field and the printed our number carry the same digit.
  ThvTitulo t;
  teste::PreencherBase(t, QStringLiteral("341"));
  t.Carteira = QStringLiteral("126");
  // PreencherBase sets no amount, so it is given here before the bar code is built.
  t.ValorDocumento = Currency::FromDouble(1234.56);
  const ThvCobCodBar cb = t.CodigoBarra();
  // The free field starts at position 19: wallet 126, our number, digit 5, agency 1234, account
  // 34567, its digit 4 and 000.
  EXPECT_EQ(cb.Codigo.mid(19), QStringLiteral("1261234567851234345674000"));
  QString ag, nosso, carteira, especie, uso;
  auto banco = CriarClasseBanco(QStringLiteral("ThvBanco341"));
  // Fills the five strings passed to it; just the one with our number is checked here.
  banco->FormatarBoleto(t, ag, nosso, carteira, especie, uso);
  EXPECT_EQ(nosso, QStringLiteral("126/12345678-5"));
}
