// The collection's text report, with the Brazilian Portuguese locale.
#include <gtest/gtest.h>

#include <QLocale>

#include "ImprimirQt.h"
#include "bankslips/files/Relatorio.h"

using namespace varno::bankslips;

namespace {

// Puts the default locale at Brazilian Portuguese for each test, because the expected texts use
// its comma decimals, such as 100,00. The default belongs to the whole process, so TearDown puts
// the old one back; otherwise tests run later in the same program would inherit it.
class Relatorio : public ::testing::Test {
 protected:
  void SetUp() override {
    // A default-constructed QLocale copies the current default, so it has to be taken before
    // setDefault replaces that.
    anterior = QLocale();
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
  }
  void TearDown() override { QLocale::setDefault(anterior); }
  QLocale anterior;
};

// The lines of one title block, without the file block of nine lines.
QStringList BlocoTitulo(const ThvCobranca& cob) { return cob.Relatorio().mid(9); }

}  // namespace

// Without titles the report is just the file block: rule, blank, five data lines, blank, rule.
// BlocoTitulo skips exactly these nine lines, so a line added to the block means changing its
// mid(9) too. Layout and movement are left unset at first, which pins their defaults, CNAB400 and
// Retorno.
TEST_F(Relatorio, FileBlockOfACollectionWithoutTitles) {
  ThvCobranca cob;
  cob.NomeArquivo = QStringLiteral("/tmp/retorno.ret");
  cob.NumeroArquivo = 42;
  cob.DataArquivo = EncodeDateTime(2024, 5, 10, 14, 30, 15);
  const QStringList esperado{QString(80, u'='),
                             QString(),
                             "Nome do arquivo  : /tmp/retorno.ret",
                             "Número do arquivo: 42",
                             "Data do arquivo  : 10/05/2024 14:30:15",
                             "Layout do arquivo: CNAB400",
                             "Tipo de movimento: Retorno",
                             QString(),
                             QString(80, u'=')};
  EXPECT_EQ(cob.Relatorio(), esperado);

  cob.DataArquivo = EncodeDate(2024, 5, 10);  // midnight: no time
  cob.LayoutArquivo = laCNAB240;
  cob.TipoMovimento = tmRemessaTeste;
  const QStringList r = cob.GerarRelatorio();
  EXPECT_EQ(r[4], "Data do arquivo  : 10/05/2024");
  EXPECT_EQ(r[5], "Layout do arquivo: CNAB240");
  EXPECT_EQ(r[6], "Tipo de movimento: Remessa - Teste");
  // The catch-all member of each enum prints as Outro, not as an empty value.
  cob.LayoutArquivo = laOutro;
  cob.TipoMovimento = tmOutro;
  EXPECT_EQ(cob.Relatorio()[5], "Layout do arquivo: Outro");
  EXPECT_EQ(cob.Relatorio()[6], "Tipo de movimento: Outro");
}

// The credit line is the computed one: 100.00 - 2.00 collection cost - 5.00 rebate - 3.00 discount
// + 1.00 interest + 0.50 other credits - 0.25 other expenses = 91.25. The IOF of 7.00 has its own
// line but stays out of the sum.
TEST_F(Relatorio, FullTitleBlock) {
  ThvCobranca cob;
  ThvTitulo t;
  t.TipoOcorrencia = toRetornoLiquidado;
  // A reason made of blanks counts as empty: the expected block has no line for it.
  t.MotivoRejeicaoComando = QStringLiteral("   ");
  t.SeuNumero = QStringLiteral("PED1001");
  t.NossoNumero = QStringLiteral("00001001");
  t.Carteira = QStringLiteral("109");
  t.DataVencimento = EncodeDate(2024, 6, 1);
  t.DataOcorrencia = EncodeDate(2024, 6, 2);
  t.DataCredito = EncodeDate(2024, 6, 3);
  t.ValorDocumento = Currency::FromCents(10000);
  t.ValorDespesaCobranca = Currency::FromCents(200);
  t.ValorAbatimento = Currency::FromCents(500);
  t.ValorDesconto = Currency::FromCents(300);
  // With a discount date the discount takes two lines, the limit date and the amount per day;
  // without one it is the single "Valor desconto" line of the next test.
  t.DataDesconto = EncodeDate(2024, 5, 25);
  t.ValorMoraJuros = Currency::FromCents(100);
  t.ValorOutrosCreditos = Currency::FromCents(50);
  // Other expenses get no line of their own and show up only in the credit amount.
  t.ValorOutrasDespesas = Currency::FromCents(25);
  t.ValorIOF = Currency::FromCents(700);
  t.DataProtesto = EncodeDate(2024, 6, 6);
  t.Cedente.TipoInscricao = tiPessoaJuridica;
  t.Cedente.Nome = QStringLiteral("FRIGORIFICO VARNO LTDA");
  t.Cedente.NumeroCPFCGC = QStringLiteral("12345678000195");
  // The blanks around the code are trimmed before the digit is joined: " 12345 " and "6" print as
  // 12345-6.
  t.Cedente.CodigoCedente = QStringLiteral(" 12345 ");
  t.Cedente.DigitoCodigoCedente = QStringLiteral("6");
  t.Cedente.ContaBancaria.Banco.SetCodigo(QStringLiteral("341"));
  t.Cedente.ContaBancaria.CodigoAgencia = QStringLiteral("1234");
  t.Cedente.ContaBancaria.NumeroConta = QStringLiteral("12345");
  t.Cedente.ContaBancaria.DigitoConta = QStringLiteral("6");
  t.Sacado.TipoInscricao = tiPessoaFisica;
  t.Sacado.Nome = QStringLiteral("José da Conceição");
  t.Sacado.NumeroCPFCGC = QStringLiteral("12345678909");
  t.Sacado.Endereco.Rua = QStringLiteral("Avenida São João");
  t.Sacado.Endereco.Numero = QStringLiteral("1500");
  t.Sacado.Endereco.Complemento = QStringLiteral("Apto 3");
  t.Sacado.Endereco.Bairro = QStringLiteral("Jardim Europa");
  t.Sacado.Endereco.Cidade = QStringLiteral("São Paulo");
  t.Sacado.Endereco.Estado = QStringLiteral("SP");
  t.Sacado.Endereco.CEP = QStringLiteral("01035000");
  // The instructions share one list element, each followed by a line feed, so the block's element
  // count does not grow with them.
  t.Instrucoes = QStringList{QStringLiteral("PROTESTAR"), QStringLiteral("APOS 5 DIAS")};
  cob.Titulos.Add(t);
  // The printed check digit of the title's bank: M10 of 1234 12345 109 00001001.
  cob.Titulos[0].Cedente.ContaBancaria.ImprimirDigitoBoleto = 1;

  const QStringList esperado{
      QString(),
      "Tipo ocorrência  : O título foi liquidado",
      "Seu número       : PED1001",
      "Nosso número     : 00001001-" + cob.Titulos[0].DigitoNossoNumero(),
      "Carteira         : 109",
      "Data vencimento  : 01/06/2024",
      "Data ocorrência  : 02/06/2024",
      "Data crédito     : 03/06/2024",
      "Valor documento  : 100,00",
      "Despesa cobrança : 2,00",
      "Valor abatimento : 5,00",
      "Desconto até     : 25/05/2024",
      "Vr. desconto/dia : 3,00",
      "Valor mora/juros : 1,00",
      "Outros acréscimos: 0,50",
      "Valor IOF        : 7,00",
      "Valor do crédito : 91,25",
      "Protestar em     : 06/06/2024",
      "CEDENTE",
      " Nome / CNPJ     : FRIGORIFICO VARNO LTDA / 12.345.678/0001-95",
      " Banco/Ag./Conta : 341-7 - Banco Itaú S.A. / 1234 / 12345-6",
      " Código cedente  : 12345-6",
      "SACADO",
      " Nome / CPF      : José da Conceição / 123.456.789-09",
      " Endereço        : Avenida São João 1500 Apto 3 - Jardim Europa - São Paulo - SP - 01035-000",
      "<INSTRUÇÕES>     :",
      "PROTESTAR\nAPOS 5 DIAS\n",
      QString(),
      QString(80, u'-'),
  };
  EXPECT_EQ(BlocoTitulo(cob), esperado);
  // The expected line above takes its digit from the same method as the report, so an empty digit
  // would match on both sides. The size check rules that out.
  EXPECT_EQ(cob.Titulos[0].DigitoNossoNumero().size(), 1);
}

// A sparse title: dates, numbers, address and bank lines vanish when empty, while the document
// amount prints even at zero. The label of the registration line follows the kind of party.
TEST_F(Relatorio, OptionalLinesAndPartyVariants) {
  ThvCobranca cob;
  ThvTitulo t;
  t.TipoOcorrencia = toRemessaAlterarNumeroControle;
  t.ValorDesconto = Currency::FromCents(1000);
  t.ValorMoraJuros = Currency::FromCents(50);
  // This date turns the one interest line into two, the starting date and the amount per day.
  t.DataMoraJuros = EncodeDate(2024, 6, 2);
  t.Cedente.TipoInscricao = tiPessoaFisica;
  t.Cedente.Nome = QStringLiteral("Ana");
  t.Cedente.NumeroCPFCGC = QStringLiteral("1234");  // short: fills from the right, loses nothing
  // A party of another kind has its number printed as it stands, without the CPF or CNPJ mask.
  t.Sacado.TipoInscricao = tiOutro;
  t.Sacado.Nome = QStringLiteral("Cooperativa");
  t.Sacado.NumeroCPFCGC = QStringLiteral("ABC123");
  cob.Titulos.Add(t);
  const QStringList esperado{
      QString(),
      "Tipo ocorrência  : Outra ocorrência não identificada",
      "Valor documento  : 0,00",
      "Valor desconto   : 10,00",
      "Juros a partir de: 02/06/2024",
      "Valor juros/dia  : 0,50",
      "CEDENTE",
      " Nome / CPF      : Ana /    .   . 12-34",
      "SACADO",
      " Nome / Inscrição: Cooperativa / ABC123",
      QString(),
      QString(80, u'-'),
  };
  EXPECT_EQ(BlocoTitulo(cob), esperado);
}

TEST_F(Relatorio, OccurrenceTexts) {
  struct Caso {
    TTipoOcorrencia o;
    const char* texto;
  } casos[] = {
      {toRemessaRegistrar, "Registrar o título no banco"},
      {toRemessaOutrasOcorrencias, "Outras ocorrências de remessa"},
      {toRetornoRecebimentoInstrucaoAlterarEnderecoSacado, "Recebimento instrução para alterar endereço do sacado"},
      {toRetornoRecebimentoInstrucaoDispensarJuros, "Recebimento de instrucão para dispensar juros"},
      {toRetornoDebitoTarifas, "Débito de tarifas"},
      {toRetornoOutrasOcorrencias, "Outra ocorrência de retorno"},
      {toRetornoLiquidadoEmCartorio, "Outra ocorrência não identificada"},
      {toRetornoAcertoDepositaria, "Outra ocorrência não identificada"},
  };
  // The last two cases are named members that share the unidentified text, so the sweep below,
  // which asks just for a non-empty text, could not tell them from members with a text of their
  // own.
  for (const Caso& c : casos) EXPECT_EQ(TextoOcorrencia(c.o), QString::fromUtf8(c.texto));
  // Every member has a text.
  for (int o = toRemessaRegistrar; o <= toRetornoOutrasOcorrencias; ++o)
    EXPECT_FALSE(TextoOcorrencia(static_cast<TTipoOcorrencia>(o)).isEmpty());
}

TEST_F(Relatorio, UnknownBankOfAPartyRaisesTheRegistryError) {
  ThvCobranca cob;
  ThvTitulo t;
  // Set on the payer, whose bank the full block above does not print, and outside the try: the
  // error has to come from building the report, not from storing the code.
  t.Sacado.ContaBancaria.Banco.SetCodigo(QStringLiteral("999"));
  cob.Titulos.Add(t);
  try {
    cob.Relatorio();
    FAIL() << "no error";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "O banco 999 não está disponível");
  }
}
