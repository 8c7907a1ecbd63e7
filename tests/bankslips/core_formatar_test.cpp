// Printed texts of the 28 banks (FormatarBoleto).
#include <gtest/gtest.h>

#include "TituloBase.h"
#include "bankslips/hvCobBancos.h"

using namespace varno::bankslips;

namespace {

// The shared base with a bank-use text that has blanks around it.
void Base(ThvTitulo& t, const QString& banco) {
  teste::PreencherBase(t, banco);
  // The blanks tell apart what a bank does with this text: 001 trims it to "12", 237 shows " 12 "
  // as it stands, 094 trims it and pads with zeros to "0000012".
  t.Cedente.ContaBancaria.UsoBanco = QStringLiteral(" 12 ");
}

// The five texts FormatarBoleto receives by reference. The starting values are markers: one that
// comes back unchanged shows that the bank did not write that text.
struct Textos {
  QString agencia = QStringLiteral("AG"), nosso = QStringLiteral("NN"), carteira = QStringLiteral("CART"),
          especie = QStringLiteral("ESP"), uso = QStringLiteral("USO");
};

// Builds the bank's class from the title's own code, "341" giving "ThvBanco341", so a test changes
// bank just by setting the code. Each call starts from new markers, and nothing written by an
// earlier call can hide a text left alone.
Textos Formatar(const ThvTitulo& t) {
  Textos x;
  auto banco = CriarClasseBanco(QStringLiteral("ThvBanco") + t.Cedente.ContaBancaria.Banco.Codigo());
  banco->FormatarBoleto(t, x.agencia, x.nosso, x.carteira, x.especie, x.uso);
  return x;
}

// One row of the table: a bank, an optional change to the base title and the five texts expected
// from it.
struct CasoFormatar {
  const char* banco;
  // Runs on the filled base title; null leaves it as it is. With ImprimirDigitoBoleto set to 1,
  // for example, bank 001's number goes from "00000000012345678" to "00000000012345678-9".
  void (*ajuste)(ThvTitulo&);
  const char* agencia;
  const char* nosso;
  const char* carteira;
  // An empty string and "ESP" mean different things here: 275 overwrites the caller's text with
  // nothing, while 745 leaves it alone for the base title.
  const char* especie;
  // The padding width depends on the bank: "12" becomes seven digits for 094 and ten for 453. When
  // the title holds only blanks, 094 keeps the caller's "USO".
  const char* uso;
};

// The caller's texts are "AG", "NN", "CART", "ESP" and "USO": a bank that keeps one
// shows it unchanged.
const CasoFormatar kCasos[] = {
    {"001", nullptr, "1234-5/07654321-9", "00000000012345678", "09", "DM", "12"},
    {"004", nullptr, "1234-5/7654321-9", "2345678-7", "09", "DM", "12"},
    {"021", nullptr, "1234/00007654321-9", "12345678-90", "09", "DM", "12"},
    {"033", nullptr, "1234/7654321", "000012345678-9", "109", "DM", "12"},
    {"094", nullptr, "1234-5/7654321-9", "0012345678-6", "09", "DM", "0000012"},
    {"104", nullptr, "1234/654321-9", "00000000012345678-9", "10", "RC", "12"},
    {"212", nullptr, "01234/076543219", "12345/109/0012345678-7", "109", "DM", "12"},
    {"224", nullptr, "1234/0076543219", "1234/109/0012345678-7", "109", "DM", " 12 "},
    {"237", nullptr, "1234-5/7654321-9", "09/00012345678-8", "09", "DM", " 12 "},
    {"246", nullptr, "01234/076543219", "12345/109/0012345678-7", "109", "DM", "12"},
    {"275", nullptr, "1234/1234567-8", "000000012345678-6", "9", "", "12"},
    {"329", nullptr, "1234/7654321-9", "00012345678-8", "109", "DM", "0000012"},
    {"341", nullptr, "1234/54321-9", "109/12345678-9", "109", "DM", "12"},
    {"347", nullptr, "1234.7654321.6", "0000012345678", "10", "05", "12"},
    {"356", nullptr, "1234/1234567-8", "2345678", "09", "DM", "12"},
    {"399", nullptr, "1234/34567-08", "0012345678-5", "CART", "", "12"},
    {"409", nullptr, "1234-5/654321-9", "1/00123456789/2", "109", "DM", "12"},
    {"422", nullptr, "01234/07654321-9", "12345678-9", "09", "DM", "12"},
    {"453", nullptr, "1234 00.1234567-8", "2345678-7", "CV", "DM", "0000000012"},
    {"457", nullptr, "1234-5/7654321-9", "09/00012345678-8", "09", "DM", " 12 "},
    {"479", nullptr, "1234/7654321", "      12345678-9", "109", "DM", "12"},
    {"604", nullptr, "12345/076543219", "12345/109/0012345678-7", "109", "DM", "12"},
    {"643", nullptr, "1234/7654321", "1234/109/00123456787", "109", "DM", " 12 "},
    {"653", nullptr, "1234/007654321-9", "12345678", "109", "DM", "12"},
    {"707", nullptr, "1234-5/7654321-9", "12345/109/0012345678-7", "109", "DM", " 12 "},
    {"745", nullptr, "1234/001234567", "0012345678-9", "CART", "ESP", "12"},
    {"748", nullptr, "1234.07.54321", "12/345678-3", "109", "DM", "0000012"},
    {"756", nullptr, "1234/6543219", "2345678", "9", "DM", "12"},
    {"001", [](ThvTitulo& t) { t.Cedente.ContaBancaria.ImprimirDigitoBoleto = 1; }, "1234-5/07654321-9", "00000000012345678-9", "09", "DM", "12"},
    {"756", [](ThvTitulo& t) { t.Cedente.ContaBancaria.ImprimirDigitoBoleto = 1; }, "1234/6543219", "2345678-9", "9", "DM", "12"},
    {"237", [](ThvTitulo& t) { t.Cedente.ContaBancaria.NossoNumeroRegraPadrao = 1; }, "1234-5/7654321-9", "109/1234/2345678-8", "109", "DM", "0000012"},
    {"399", [](ThvTitulo& t) { t.CobrancaRegistrada = 0; }, "AG", "NN", "CART", "", "USO"},
    {"399", [](ThvTitulo& t) { t.Cedente.ContaBancaria.BancoCorrespondente = QStringLiteral("637"); }, "1234/234567-8", "0012345678-5", "CART", "", "12"},
    {"104", [](ThvTitulo& t) { t.EspecieDocumento = edAluguel; }, "1234/654321-9", "00000000012345678-9", "10", "", "12"},
    {"094", [](ThvTitulo& t) { t.Cedente.ContaBancaria.UsoBanco = QStringLiteral("  "); }, "1234-5/7654321-9", "0012345678-6", "09", "DM", "USO"},
};

class FormatarPorBanco : public ::testing::TestWithParam<CasoFormatar> {};

// The five checks are EXPECTs, so one wrong text does not hide the result of the others.
TEST_P(FormatarPorBanco, WritesTheBanksFiveTexts) {
  const CasoFormatar& c = GetParam();
  ThvTitulo t;
  Base(t, QString::fromLatin1(c.banco));
  // Must come after Base, which sets UsoBanco itself and would undo the change made by the last
  // 094 row.
  if (c.ajuste) c.ajuste(t);
  const Textos x = Formatar(t);
  EXPECT_EQ(x.agencia, QString::fromLatin1(c.agencia));
  EXPECT_EQ(x.nosso, QString::fromLatin1(c.nosso));
  EXPECT_EQ(x.carteira, QString::fromLatin1(c.carteira));
  EXPECT_EQ(x.especie, QString::fromLatin1(c.especie));
  EXPECT_EQ(x.uso, QString::fromLatin1(c.uso));
}

INSTANTIATE_TEST_SUITE_P(Bancos, FormatarPorBanco, ::testing::ValuesIn(kCasos),
                         [](const ::testing::TestParamInfo<CasoFormatar>& i) {
                           // Test names must be unique, and 001, 094, 104, 237, 399 and 756 have
                           // more than one row, so the row index is added: "b001_0" and "b001_28".
                           return std::string("b") + i.param.banco + "_" + std::to_string(i.index);
                         });

// Fills the title by hand instead of through Base, so that the short agency "57" shows its padding
// to "0057".
TEST(FormatarBoleto, Bank341Example) {
  ThvTitulo t;
  ThvContaBancaria& c = t.Cedente.ContaBancaria;
  c.Banco.SetCodigo(QStringLiteral("341"));
  c.CodigoAgencia = QStringLiteral("57");
  t.Cedente.CodigoCedente = QStringLiteral("12345");
  t.Cedente.DigitoCodigoCedente = QStringLiteral("6");
  t.Carteira = QStringLiteral("109");
  t.NossoNumero = QStringLiteral("12345678");
  const Textos x = Formatar(t);
  EXPECT_EQ(x.agencia, QStringLiteral("0057/12345-6"));
  EXPECT_EQ(x.nosso, QStringLiteral("109/12345678-") + t.DigitoNossoNumero());
  // Pins the digit that the line above takes from the title itself. Its input is agency 0057, five
  // zeros, wallet 109 and number 12345678; the beneficiary code 12345, though printed, does not
  // enter it.
  EXPECT_EQ(t.DigitoNossoNumero(), DigitoMod10(u"0057000001091234567" u"8"));
}

// A fixed clock for the test below, whose printed number contains the year.
TDateTime Em2024() { return EncodeDate(2024, 6, 1); }

TEST(FormatarBoleto, Bank237WithCorrespondent422) {
  ThvTitulo t;
  Base(t, QStringLiteral("237"));
  t.Cedente.ContaBancaria.BancoCorrespondente = QStringLiteral("422");
  // With only blanks here, the correspondent's "CIP130" is expected in the bank-use text.
  t.Cedente.ContaBancaria.UsoBanco = QStringLiteral("   ");
  t.Carteira = QStringLiteral("09");
  // Has to be set before formatting: the "24" after the slash in the expected number comes from
  // this clock.
  DefinirRelogio(Em2024);
  const Textos x = Formatar(t);
  // Taken off before the checks, so that later tests in the same process do not run in 2024.
  DefinirRelogio(nullptr);
  EXPECT_EQ(x.uso, QStringLiteral("CIP130"));
  EXPECT_EQ(x.carteira, QStringLiteral("09"));
  // wallet / year + our number(8) + Safra digit of the number as stored - check digit
  EXPECT_EQ(x.nosso, QStringLiteral("09/24123456789-6"));
}

// The letter in the number makes the formatting throw. The agency text does not depend on that
// number, yet it must stay "AG" too: a bank may not hand back half of its texts.
TEST(FormatarBoleto, ErrorLeavesTheCallersTexts) {
  ThvTitulo t;
  Base(t, QStringLiteral("341"));
  t.NossoNumero = QStringLiteral("12A45678");
  Textos x;
  // Called directly rather than through Formatar, whose texts would be lost with the exception.
  auto banco = CriarClasseBanco(QStringLiteral("ThvBanco341"));
  EXPECT_THROW(banco->FormatarBoleto(t, x.agencia, x.nosso, x.carteira, x.especie, x.uso), EConvertError);
  EXPECT_EQ(x.agencia, QStringLiteral("AG"));
  EXPECT_EQ(x.nosso, QStringLiteral("NN"));
}

// Only the two kinds of duplicata tried here get a text of their own; edRecibo leaves the caller's
// "ESP", which is also what the 745 row of the table expects.
TEST(FormatarBoleto, Bank745DocumentKinds) {
  ThvTitulo t;
  Base(t, QStringLiteral("745"));
  t.EspecieDocumento = edDuplicataMercantil;
  EXPECT_EQ(Formatar(t).especie, QStringLiteral("DM"));
  t.EspecieDocumento = edDuplicataMercantialIndicacao;
  EXPECT_EQ(Formatar(t).especie, QStringLiteral("DMI"));
  t.EspecieDocumento = edRecibo;
  EXPECT_EQ(Formatar(t).especie, QStringLiteral("ESP"));
}

// Bank 104 prints letters and 347 two-digit codes, where a kind and its "Indicacao" form share
// one: both mercantil kinds give "01". A kind without an entry must give an empty text, not the
// caller's "ESP".
TEST(FormatarBoleto, DocumentKindTablesOf104And347) {
  const struct {
    TEspecieDocumento e;
    const char* b104;
    const char* b347;
  } casos[] = {{edAluguel, "", ""},          {edApoliceSeguro, "AP", ""},   {edDuplicataMercantil, "DM", "01"},
               {edDuplicataMercantialIndicacao, "DMI", "01"}, {edDuplicataServico, "DS", "08"},
               {edDuplicataServicoIndicacao, "DSI", "08"},    {edNotaSeguro, "NS", "03"},
               {edRecibo, "RC", "05"},       {edFatura, "FAT", ""},         {edTriplicataServico, "TS", ""},
               {edWarrant, "", ""},          {edOutros, "", ""}};
  for (const auto& c : casos) {
    ThvTitulo t;
    Base(t, QStringLiteral("104"));
    t.EspecieDocumento = c.e;
    EXPECT_EQ(Formatar(t).especie, QString::fromLatin1(c.b104)) << c.e;
    // The same title goes to the other bank: Formatar reads the code anew and picks the class for
    // 347.
    t.Cedente.ContaBancaria.Banco.SetCodigo(QStringLiteral("347"));
    EXPECT_EQ(Formatar(t).especie, QString::fromLatin1(c.b347)) << c.e;
  }
}

}  // namespace
