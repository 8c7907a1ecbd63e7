// The fills: texts, visibility and positions written into each form.
#include <gtest/gtest.h>

#include <QImage>
#include <QTemporaryDir>

#include "TitulosDeTeste.h"
#include "bankslips/print/BankLogos.h"
#include "bankslips/print/SlipFill.h"

namespace varno::bankslips {
namespace {

using teste::novoTitulo;

// Looks an element up by its Latin-1 name and returns its text. A missing element records a test
// failure and gives an empty string instead of stopping, so a misspelt name still fails a check
// that expects empty text.
QString txt(const SlipForm& f, const char* n) {
  const SlipElement* e = f.find(QString::fromLatin1(n));
  if (!e) ADD_FAILURE() << "no element " << n;
  return e ? e->text : QString();
}

// The logo folder is set through a free function and outlives a single form, so the fixture clears
// it on both sides of each test. With an empty folder setting the forms print the bank's name
// where the logo would go, which is what the tests without a logo expect.
class SlipFill : public ::testing::Test {
 protected:
  void SetUp() override { setBankLogoFolder(QString()); }
  // A test may have pointed the folder at a temporary directory that is deleted when its body
  // ends, so the setting must not outlive it.
  void TearDown() override { setBankLogoFolder(QString()); }
};

// Baseline for the standard form: a slip for bank 341 with only the CIP added. The other tests
// change one or a few fields of the same kind of slip and check what differs.
TEST_F(SlipFill, StandardFormGetsEveryValueOfTheSlip) {
  auto t = novoTitulo(QStringLiteral("341"));
  t->Cedente.ContaBancaria.CIP = QStringLiteral("130");
  TBoleto f;
  PreencherBoleto(*t, f);

  // The title keeps its leading space and the double space before "Banco", and shows the payer's
  // name as stored, while the form itself prints that name in capitals.
  EXPECT_EQ(f.ReportTitle, QStringLiteral(" Cobrança - NF1001  Banco 341 - Sacado: Açougue São João"));
  // Both optional parts start switched off, which leaves a single page. Switching both on gives
  // two.
  EXPECT_FALSE(f.band(QString::fromLatin1(kBandEntrega)).enabled);
  EXPECT_FALSE(f.band(QString::fromLatin1(kBandRegistro)).enabled);
  EXPECT_EQ(f.pageCount(), 1);
  // The suffix selects the copy of each element: none for the payer's receipt, "3" for the
  // compensation slip. Both copies must carry the same values.
  for (const char* part : {"", "3"}) {
    // The joined name is a temporary that lives until the end of the full expression, so its
    // character pointer stays valid during the call to txt().
    auto n = [&](const char* base) { return QByteArray(base) + part; };
    EXPECT_EQ(txt(f, n("txtCodigoBanco")), QStringLiteral("341-7"));
    EXPECT_EQ(txt(f, n("txtDataVencimento")), QStringLiteral("10/01/2024"));
    EXPECT_EQ(txt(f, n("txtDataDocumento")), QStringLiteral("02/01/2024"));
    EXPECT_EQ(txt(f, n("txtDataProcessamento")), QStringLiteral("05/01/2024"));  // today, not DataProcessamento
    EXPECT_EQ(txt(f, n("txtValorDocumento")), QStringLiteral("150,00"));
    EXPECT_EQ(txt(f, n("txtAgenciaCodigoCedente")), QStringLiteral("0057/12345"));
    EXPECT_EQ(txt(f, n("txtNossoNumero")), QStringLiteral("12345678"));
    EXPECT_EQ(txt(f, n("txtCodigoBaixa")), QStringLiteral("12345678"));
    EXPECT_EQ(txt(f, n("txtEspecieDocumento")), QStringLiteral("DM"));
    EXPECT_EQ(txt(f, n("txtUsoBanco")), QStringLiteral("USO"));
    EXPECT_EQ(txt(f, n("txtEspecieMoeda")), QStringLiteral("R$"));
    EXPECT_EQ(txt(f, n("txtAceite")), QStringLiteral("N"));
    EXPECT_EQ(txt(f, n("txtCarteira")), QStringLiteral("109"));
    EXPECT_EQ(txt(f, n("txtLocalPagamento")), QStringLiteral("PAGÁVEL EM QUALQUER BANCO ATÉ O VENCIMENTO"));
    EXPECT_EQ(txt(f, n("lblLocalPagamento")),
              QStringLiteral("Local de Pagamento (ATÉ O VENCIMENTO PAGUE PREFERENCIALMENTE NO ITAU)"));
    EXPECT_EQ(txt(f, n("txtNomeCedente")), QStringLiteral("FRIGORÍFICO EXEMPLO LTDA"));
    EXPECT_EQ(txt(f, n("txtSacadoNome")), QStringLiteral("AÇOUGUE SÃO JOÃO"));
    EXPECT_EQ(txt(f, n("txtSacadoCPFCGC")), QStringLiteral("CPF: 123.456.789-09"));
    // Street and number are joined with a comma, then three spaces come before the complement. The
    // line below it separates its parts with four spaces.
    EXPECT_EQ(txt(f, n("txtSacadoRuaNumeroComplemento")), QStringLiteral("AV. BRASIL, 200   LOJA 2"));
    EXPECT_EQ(txt(f, n("txtSacadoCEPBairroCidadeEstado")),
              QStringLiteral("13010-000    JARDIM    CAMPINAS    SP"));
    EXPECT_EQ(txt(f, n("lblSacadoAvalista")), QString());  // no guarantor: the whole line is empty
    EXPECT_EQ(txt(f, n("txtValorDescontoAbatimento")), QString());
    EXPECT_EQ(txt(f, n("lblInstrucoes")),
              QStringLiteral("Instruções (Todas as informações deste bloqueto são de exclusiva responsabilidade do "
                             "beneficiário.)"));
  }
  EXPECT_EQ(txt(f, "txtCIP"), QStringLiteral("130"));
  EXPECT_EQ(txt(f, "txtCIP3"), QStringLiteral("130"));
  EXPECT_EQ(txt(f, "txtLinhaDigitavel3"), QString::fromLatin1(teste::kLinha341));
  const SlipElement& bar = f.el(QStringLiteral("imgCodigoBarras3"));
  // The pattern counts bars and spaces of an Interleaved 2 of 5 code with 44 digits: 4 for the
  // start, 5 per digit (220) and 3 for the stop, 227 in all.
  EXPECT_EQ(bar.barPattern.size(), 227);
  // With narrow elements 1 pixel wide and wide ones 3, a digit takes 3 + 2 * 3 = 9 pixels. That
  // gives 4 + 44 * 9 + 5 = 405.
  EXPECT_EQ(bar.picture.width(), 405);
  EXPECT_EQ(bar.picture.height(), 50);
  // No logo file: the bank's name shows instead of the logo.
  EXPECT_EQ(txt(f, "txtNomeBanco3"), QStringLiteral("Banco 341"));
  EXPECT_EQ(f.el(QStringLiteral("txtNomeBanco3")).pointSize, 10);
  EXPECT_TRUE(f.el(QStringLiteral("imgNomeBancoItau3")).picture.isNull());
  // Payer's receipt header without the digitable line.
  EXPECT_FALSE(f.el(QStringLiteral("txtLinhaDigitavel")).visible);
  EXPECT_FALSE(f.el(QStringLiteral("lblReciboPagador")).visible);
  // The two receipt captions exclude each other. This one shows while the digitable line is left
  // out of the header, and the other one replaces it when the line is printed.
  EXPECT_TRUE(f.el(QStringLiteral("lblReciboSacado")).visible);
  // Without GeraObsevacaoPadraoVariaveis only the instruction stored in the slip is printed.
  EXPECT_EQ(f.el(QStringLiteral("txtInstrucoes3")).lines, QStringList{QStringLiteral("Não receber após 30 dias")});
}

// Logos are looked up by file name, the three-digit bank code plus ".png", and each goes into the
// slot of its own bank.
TEST_F(SlipFill, LogoFromTheLogoFolderReplacesTheBankName) {
  QTemporaryDir dir;
  QImage logo(111, 34, QImage::Format_RGB32);
  logo.fill(Qt::red);
  // A failed save stops the test here. Otherwise it would show up later as a misleading missing
  // logo.
  ASSERT_TRUE(logo.save(dir.filePath(QStringLiteral("341.png"))));
  setBankLogoFolder(dir.path());
  auto t = novoTitulo(QStringLiteral("341"));
  TBoleto f;
  PreencherBoleto(*t, f);
  // The picture keeps the pixel size of the file, so the fill does not scale it.
  EXPECT_EQ(f.el(QStringLiteral("imgNomeBancoItau3")).picture.size(), QSize(111, 34));
  EXPECT_TRUE(f.el(QStringLiteral("imgNomeBancoSantander3")).picture.isNull());
  // With a logo in place the name is emptied on both copies, not just on the one whose picture is
  // checked.
  EXPECT_EQ(txt(f, "txtNomeBanco3"), QString());
  EXPECT_EQ(txt(f, "txtNomeBanco"), QString());

  // A bank shown only by its logo ends the place-of-payment caption in "Agência )".
  QImage santander(162, 28, QImage::Format_RGB32);
  santander.fill(Qt::green);
  ASSERT_TRUE(santander.save(dir.filePath(QStringLiteral("033.png"))));
  setBankLogoFolder(dir.path());
  auto s = novoTitulo(QStringLiteral("033"));
  TBoleto g;
  PreencherBoleto(*s, g);
  EXPECT_EQ(txt(g, "lblLocalPagamento3"), QStringLiteral("Local de Pagamento (Pagável preferencialmente em qualquer "
                                                         "Agência )"));
}

// Each block builds its own slip for one bank. Where a block fills twice, it changes the slip and
// uses a fresh form, so no text from the first fill can satisfy the second set of checks.
TEST_F(SlipFill, BankRulesOfTheStandardForm) {
  {  // 356 keeps its name under the logo slot, and the caption ends with it.
    auto t = novoTitulo(QStringLiteral("356"));
    TBoleto f;
    PreencherBoleto(*t, f);
    EXPECT_EQ(txt(f, "txtNomeBanco3"), QStringLiteral("Banco 356"));
    // The caption takes its ending from the bank name: "Agência " + "Banco 356" + ")". With an
    // empty name the same rule leaves just the space and the bracket.
    EXPECT_EQ(txt(f, "lblLocalPagamento3"),
              QStringLiteral("Local de Pagamento (Pagável preferencialmente em qualquer Agência Banco 356)"));
  }
  {  // 399 registered: PD, REAL, HSBC caption.
    auto t = novoTitulo(QStringLiteral("399"));
    TBoleto f;
    PreencherBoleto(*t, f);
    EXPECT_EQ(txt(f, "txtEspecieDocumento3"), QStringLiteral("PD"));
    EXPECT_EQ(txt(f, "txtEspecieMoeda3"), QStringLiteral("REAL"));
    EXPECT_EQ(txt(f, "lblLocalPagamento"),
              QStringLiteral("Local de Pagamento (Pagar preferencialmente em agência do HSBC)"));
    EXPECT_EQ(txt(f, "txtAgenciaCodigoCedente3"), QStringLiteral("12345"));  // 399 starts from CodigoCedente
    EXPECT_EQ(txt(f, "txtCodigoBaixa3"), QStringLiteral("12345678"));
    // This calls the standard fill directly. MontarBoleto would choose a different form for an
    // unregistered 399 slip, so this branch is reached only by a direct call.
    t->CobrancaRegistrada = 0;
    TBoleto g;
    PreencherBoleto(*t, g);
    EXPECT_EQ(txt(g, "txtCodigoBaixa3"), QString());
  }
  {  // 341 unregistered: wallet, three values and two captions empty.
    auto t = novoTitulo(QStringLiteral("341"));
    t->CobrancaRegistrada = 0;
    // The amounts are non-zero so that the empty texts below can come only from the missing
    // registration, not from a rule that hides zero values.
    t->DescontoAbatimento = Currency::FromCents(500);
    t->ValorCobrado = Currency::FromCents(700);
    t->ValorOutrosCreditos = Currency::FromCents(900);
    TBoleto f;
    PreencherBoleto(*t, f);
    for (const char* n : {"txtCarteira3", "txtValorDescontoAbatimento3", "txtValorCobrado3", "txtValorMoraMultaB3",
                          "lblOutrasDeducoes3", "lblOutrosAcrescimos3", "txtValorDescontoAbatimentoB3",
                          "txtValorMoraMulta3"})
      EXPECT_EQ(txt(f, n), QString()) << n;
    // Only the registration flag changes, which ties the difference between f and g to it.
    t->CobrancaRegistrada = 1;
    TBoleto g;
    PreencherBoleto(*t, g);
    EXPECT_EQ(txt(g, "txtValorDescontoAbatimento3"), QStringLiteral("5,00"));
    EXPECT_EQ(txt(g, "txtValorCobrado3"), QStringLiteral("7,00"));
    // ValorOutrosCreditos prints in the element with the B suffix: 900 cents become "9,00". The
    // element without the B stays empty even for a registered slip.
    EXPECT_EQ(txt(g, "txtValorMoraMultaB3"), QStringLiteral("9,00"));
    EXPECT_EQ(txt(g, "lblOutrosAcrescimos3"), QStringLiteral("(+) Outros Acréscimos"));
    EXPECT_EQ(txt(g, "txtValorMoraMulta3"), QString());
  }
  {  // 033 wallet 101 prints RCR.
    auto t = novoTitulo(QStringLiteral("033"));
    t->Carteira = QStringLiteral("101");
    TBoleto f;
    PreencherBoleto(*t, f);
    EXPECT_EQ(txt(f, "txtCarteira"), QStringLiteral("RCR"));
  }
  {  // 001: caption without bank, place of payment at 7 pt.
    auto t = novoTitulo(QStringLiteral("001"));
    TBoleto f;
    PreencherBoleto(*t, f);
    EXPECT_EQ(txt(f, "lblLocalPagamento3"), QStringLiteral("Local de Pagamento"));
    // The smaller type applies to the place-of-payment text itself, not to its caption. The bank
    // 021 form prints the same element at 8 pt.
    EXPECT_EQ(f.el(QStringLiteral("txtLocalPagamento3")).pointSize, 7);
  }
  {  // 409 keeps the place of payment as stored.
    auto t = novoTitulo(QStringLiteral("409"));
    // The mixed case matters: it makes any conversion to capitals visible in the result.
    t->LocalPagamento = QStringLiteral("Pagável em qualquer banco");
    TBoleto f;
    PreencherBoleto(*t, f);
    EXPECT_EQ(txt(f, "txtLocalPagamento3"), QStringLiteral("Pagável em qualquer banco"));
    EXPECT_EQ(txt(f, "lblLocalPagamento3"),
              QStringLiteral("Local de Pagamento:   Até o vencimento pagável em qualquer Banco."));
  }
  {  // 237 with correspondent 229, 637 beneficiary line, guarantor, digit printed.
    auto t = novoTitulo(QStringLiteral("237"));
    t->Cedente.ContaBancaria.BancoCorrespondente = QStringLiteral("229");
    // This flag adds the check digit, turning "12345678" into "12345678-7". The slips for 341
    // above print the bare number without it.
    t->Cedente.ContaBancaria.ImprimirDigitoBoleto = 1;
    t->SacadoAvalista.Nome = QStringLiteral("Avalista S/A");
    // Fourteen digits are printed as a CNPJ with its punctuation. The payer's shorter number gets
    // the CPF label and format instead.
    t->SacadoAvalista.NumeroCPFCGC = QStringLiteral("11222333000181");
    t->AceiteDocumento = adSim;
    TBoleto f;
    PreencherBoleto(*t, f);
    EXPECT_EQ(txt(f, "txtCodigoBanco3"), QStringLiteral("237-2"));
    // Correspondent 229 reduces the caption to its bare form, the same text that bank 001 gets.
    EXPECT_EQ(txt(f, "lblLocalPagamento3"), QStringLiteral("Local de Pagamento"));
    EXPECT_EQ(txt(f, "txtNossoNumero3"), QStringLiteral("12345678-7"));
    EXPECT_EQ(txt(f, "txtSacadoAvalistaNome3"), QStringLiteral("AVALISTA S/A"));
    EXPECT_EQ(txt(f, "txtSacadoAvalistaCPFCGC"), QStringLiteral("CNPJ: 11.222.333/0001-81"));
    // The caption ends in a space and appears only with a guarantor. Without one it is empty too,
    // not just the name beside it.
    EXPECT_EQ(txt(f, "lblSacadoAvalista3"), QStringLiteral("Sacador / Avalista "));
    EXPECT_EQ(txt(f, "txtAceite3"), QStringLiteral("S"));
    // The same slip is reused with another correspondent. Bank 637 adds the CNPJ as bare digits to
    // the beneficiary's name on the compensation slip, but not on the delivery receipt.
    t->Cedente.ContaBancaria.BancoCorrespondente = QStringLiteral("637");
    t->ImprimeComprovanteEntrega = aSim;
    TBoleto g;
    PreencherBoleto(*t, g);
    EXPECT_EQ(txt(g, "txtNomeCedente3"), QStringLiteral("FRIGORÍFICO EXEMPLO LTDA      CNPJ: 12345678000190"));
    EXPECT_EQ(txt(g, "txtNomeCedenteEntrega"), QStringLiteral("FRIGORÍFICO EXEMPLO LTDA"));
  }
}

// Covers which instruction lines are generated from the slip's fields and where the stored
// instruction falls among them. The lists are compared whole, so an extra, missing or swapped line
// fails.
TEST_F(SlipFill, InstructionLinesAreGeneratedAndOrderedByBank) {
  auto t = novoTitulo(QStringLiteral("341"));
  // Turns on the lines built from the protest date, rebate, discount and interest.
  t->GeraObsevacaoPadraoVariaveis = 1;
  t->DataProtesto = EncodeDate(2024, 2, 1);
  t->ValorAbatimento = Currency::FromCents(250);
  t->ValorDesconto = Currency::FromCents(1000);
  // Large enough to need a thousands separator: 123456 cents print as "1.234,56".
  t->ValorMoraJuros = Currency::FromCents(123456);
  t->DataMoraJuros = EncodeDate(2024, 1, 11);
  // Correspondent 320 adds the last three lines: the notice of assignment, the beneficiary with
  // CNPJ, and the address. They follow the stored instruction and keep the name in its stored
  // case.
  t->Cedente.ContaBancaria.BancoCorrespondente = QStringLiteral("320");
  TBoleto f;
  PreencherBoleto(*t, f);
  // For bank 341 the generated lines come first, in the order protest, rebate, discount, interest,
  // and the stored instruction follows. The rebate line takes its limit from the due date,
  // 10/01/2024.
  const QStringList esperado = {
      QStringLiteral("Protestar em 01/02/2024"),
      QStringLiteral("Conceder abatimento de R$ 2,50 para pagamento até 10/01/2024"),
      QStringLiteral("Conceder desconto de R$ 10,00"),
      QStringLiteral("Cobrar juros de R$ 1.234,56 por dia de atraso para pagamento a partir de 11/01/2024"),
      QStringLiteral("Não receber após 30 dias"),
      QStringLiteral("Titulo cedido fiduciariamente, não pagar diretamente a Frigorífico Exemplo Ltda"),
      QStringLiteral("Frigorífico Exemplo Ltda CNPJ: 12345678000190"),
      QStringLiteral("Rua das Carnes, 100 - 01001000 Centro São Paulo SP"),
  };
  EXPECT_EQ(f.el(QStringLiteral("txtInstrucoes")).lines, esperado);
  EXPECT_EQ(f.el(QStringLiteral("txtInstrucoes3")).lines, esperado);

  // Bank 329 reverses the order: the stored instruction stands before the generated protest line.
  auto q = novoTitulo(QStringLiteral("329"));
  q->GeraObsevacaoPadraoVariaveis = 1;
  q->DataProtesto = EncodeDate(2024, 2, 1);
  TBoleto g;
  PreencherBoleto(*q, g);
  EXPECT_EQ(g.el(QStringLiteral("txtInstrucoes3")).lines,
            (QStringList{QStringLiteral("Não receber após 30 dias"), QStringLiteral("Protestar em 01/02/2024")}));
  EXPECT_EQ(txt(g, "txtCodigoBanco3"), QStringLiteral("329-8"));
}

// When the beneficiary has an address, the name line shares its field with it and must move. The
// test pins both layouts for the payer's receipt, the register slip and the compensation slip.
TEST_F(SlipFill, BeneficiaryAddressMovesTheNameLine) {
  struct Case {
    const char* nome;
    const char* endereco;
    const char* legenda;
    // "com" means with the address and "sem" without it, here and in the two forms below.
    QPoint com, sem;  // name position with and without address
    int legendaCom, legendaSem;
  };
  // Without an address the name moves left from x 48 to x 8 and down by 9 or 10 units, for example
  // from (48, 61) to (8, 71) in the first row. The caption moves up by 2, 2 and 4 units.
  const Case cases[] = {
      {"txtNomeCedente", "txtEnderecoCedente", "lblNomeCedente", {48, 61}, {8, 71}, 63, 61},
      {"txtNomeCedente2", "txtEnderecoCedente2", "lblNomeCedente2", {48, 59}, {8, 68}, 61, 59},
      {"txtNomeCedente3", "txtEnderecoCedente3", "lblNomeCedente3", {48, 63}, {8, 72}, 65, 61},
  };
  auto t = novoTitulo(QStringLiteral("341"));
  // The second row checks elements of the register slip, so that part is switched on.
  t->ImprimeFichaRegistro = tSim;
  TBoleto sem;
  // This fill must run before the address is set, because both forms are filled from the same slip
  // object.
  PreencherBoleto(*t, sem);
  t->Cedente.EnderecoCedente = QStringLiteral("Rua das Carnes, 100 - São Paulo");
  TBoleto com;
  PreencherBoleto(*t, com);
  for (const auto& c : cases) {
    EXPECT_EQ(com.el(QString::fromLatin1(c.nome)).rect.topLeft(), c.com) << c.nome;
    EXPECT_EQ(sem.el(QString::fromLatin1(c.nome)).rect.topLeft(), c.sem) << c.nome;
    EXPECT_EQ(com.el(QString::fromLatin1(c.legenda)).rect.top(), c.legendaCom) << c.legenda;
    EXPECT_EQ(sem.el(QString::fromLatin1(c.legenda)).rect.top(), c.legendaSem) << c.legenda;
    EXPECT_TRUE(com.el(QString::fromLatin1(c.endereco)).visible);
    EXPECT_EQ(com.el(QString::fromLatin1(c.endereco)).text, QStringLiteral("Rua das Carnes, 100 - São Paulo"));
    // The address element is hidden, not merely left with empty text.
    EXPECT_FALSE(sem.el(QString::fromLatin1(c.endereco)).visible);
  }
}

// Switches on everything the baseline test expects to be off: the delivery receipt, the register
// slip and the digitable line on the payer's receipt.
TEST_F(SlipFill, OptionalPartsAndPayerReceiptHeader) {
  auto t = novoTitulo(QStringLiteral("341"));
  t->ImprimeComprovanteEntrega = aSim;
  t->ImprimeFichaRegistro = tSim;
  // The setting is text, not a number. "1" shows the digitable line and swaps the receipt
  // captions.
  t->Cedente.LinhaDigitavelRecibPagador = QStringLiteral("1");
  TBoleto f;
  PreencherBoleto(*t, f);
  EXPECT_TRUE(f.band(QString::fromLatin1(kBandEntrega)).enabled);
  EXPECT_TRUE(f.band(QString::fromLatin1(kBandRegistro)).enabled);
  EXPECT_EQ(f.pageCount(), 2);
  // Elements of the delivery receipt end in "Entrega" and those of the register slip in "2". They
  // repeat the values of the main slip.
  EXPECT_EQ(txt(f, "txtNossoNumeroEntrega"), QStringLiteral("12345678"));
  EXPECT_EQ(txt(f, "txtValorDocumentoEntrega"), QStringLiteral("150,00"));
  EXPECT_EQ(txt(f, "txtSacadoNomeEntrega"), QStringLiteral("AÇOUGUE SÃO JOÃO"));
  EXPECT_EQ(txt(f, "txtCodigoBancoEntrega"), QStringLiteral("341-7"));
  EXPECT_EQ(txt(f, "txtNossoNumero2"), QStringLiteral("12345678"));
  EXPECT_TRUE(f.el(QStringLiteral("txtLinhaDigitavel")).visible);
  EXPECT_EQ(txt(f, "txtLinhaDigitavel"), QString::fromLatin1(teste::kLinha341));
  EXPECT_EQ(txt(f, "lblReciboPagador"), QStringLiteral("Recibo Pagador"));
  EXPECT_FALSE(f.el(QStringLiteral("lblReciboSacado")).visible);
}

// The check on our number has to come first in the fill, so that a refused slip leaves the form
// with no title and no texts.
TEST_F(SlipFill, EmptyOrZeroOurNumberIsRefusedBeforeTheFormIsTouched) {
  // "000" is refused like "0", so a string made up only of zeros counts as no number. The message
  // repeats the text as entered, which for the empty string gives "()".
  for (const char* nosso : {"", "0", "000"}) {
    auto t = novoTitulo(QStringLiteral("341"));
    t->NossoNumero = QString::fromLatin1(nosso);
    TBoleto f;
    try {
      PreencherBoleto(*t, f);
      // Reached only when the fill returns normally. An error type other than Exception is not
      // caught here and fails the test by itself.
      ADD_FAILURE() << "no error for '" << nosso << "'";
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), QStringLiteral("Nosso Número em branco ou Inválido (%1)!").arg(QLatin1String(nosso)));
    }
    // The form is new for each value, so these texts are empty only if the refused fill wrote
    // nothing into them.
    EXPECT_EQ(f.ReportTitle, QString());
    EXPECT_EQ(txt(f, "txtCodigoBanco3"), QString());
  }
  auto t = novoTitulo(QStringLiteral("341"));
  // A number with a letter is neither blank nor zero. It fails with the conversion error instead
  // of the message above.
  t->NossoNumero = QStringLiteral("12A");
  TBoleto f;
  EXPECT_THROW(PreencherBoleto(*t, f), EConvertError);
}

// The ASBACE key must come from our number of the slip being filled, not from a value already held
// in the slip or from an earlier fill.
TEST_F(SlipFill, Bank021PrintsTheKeyOfTheSlipBeingPrinted) {
  auto t = novoTitulo(QStringLiteral("021"));
  t->ImprimeFichaRegistro = tSim;
  t->Cedente.EnderecoCedente = QStringLiteral("Rua das Carnes, 100");
  t->Cedente.ContaBancaria.BancoCorrespondente = QStringLiteral("707");
  // A key left over from another slip must not print.
  t->ChaveASBACE = QStringLiteral("CHAVE-VELHA");
  TBoleto021 f;
  PreencherBoleto021(*t, f);
  // The expected key is built with AjustarCampo from "12345678", so the test pins the label and
  // the number used, not the exact padding.
  const QString chave = QStringLiteral("CHAVE ASBACE: ") + AjustarCampo(QStringLiteral("12345678"), 25);
  EXPECT_EQ(txt(f, "txtChaveASBACE1"), chave);
  EXPECT_EQ(txt(f, "txtChaveASBACE2"), chave);
  EXPECT_EQ(txt(f, "txtChaveASBACE3"), chave);
  // The fill also writes the new key back into the slip, replacing the old one. The caller's
  // object is therefore changed by printing.
  EXPECT_EQ(t->ChaveASBACE, AjustarCampo(QStringLiteral("12345678"), 25));
  // Address on the payer's receipt and register slip, never on the compensation slip.
  EXPECT_TRUE(f.el(QStringLiteral("txtEnderecoCedente")).visible);
  EXPECT_TRUE(f.el(QStringLiteral("txtEnderecoCedente2")).visible);
  EXPECT_FALSE(f.el(QStringLiteral("txtEnderecoCedente3")).visible);
  // The same position as on the standard form without an address, although this slip has one: the
  // hidden address must not shift the name.
  EXPECT_EQ(f.el(QStringLiteral("txtNomeCedente3")).rect.topLeft(), QPoint(8, 72));
  EXPECT_EQ(f.el(QStringLiteral("lblNomeCedente3")).rect.top(), 61);
  // Name rule: plain on the payer's receipt and compensation slip, full on the register slip.
  EXPECT_EQ(txt(f, "txtNomeCedente"), QStringLiteral("FRIGORÍFICO EXEMPLO LTDA"));
  // Correspondent 707 adds this bank name on the register slip only.
  EXPECT_EQ(txt(f, "txtNomeCedente2"), QStringLiteral("FRIGORÍFICO EXEMPLO LTDA / BANCO DAYCOVAL S.A"));
  // The digit is asked of the bank object, so this checks that the form prints the bank's own
  // digit, not a particular value.
  EXPECT_EQ(txt(f, "txtCodigoBanco3"), QStringLiteral("021-") + t->Cedente.ContaBancaria.Banco.Digito());
  EXPECT_EQ(txt(f, "lblLocalPagamento3"),
            QStringLiteral("Local de Pagamento (Pagável preferencialmente em qualquer agência até o vencimento)"));
  EXPECT_EQ(f.el(QStringLiteral("txtLocalPagamento3")).pointSize, 8);
  // No logo file: the logo slot carries the bank's name.
  EXPECT_EQ(f.el(QStringLiteral("imgNomeBancoBanestes3")).text, QStringLiteral("Banco 021"));

  // Another slip printed with the same form type gets its own key.
  auto u = novoTitulo(QStringLiteral("021"));
  u->NossoNumero = QStringLiteral("99");
  TBoleto021 g;
  PreencherBoleto021(*u, g);
  EXPECT_EQ(txt(g, "txtChaveASBACE3"), QStringLiteral("CHAVE ASBACE: ") + AjustarCampo(QStringLiteral("99"), 25));
}

// On this form the instruction caption depends on BoletoResponsabilidade: "S" names the drawer or
// guarantor, an empty value the beneficiary.
TEST_F(SlipFill, Bank104Form) {
  auto t = novoTitulo(QStringLiteral("104"));
  t->ImprimeFichaRegistro = tSim;
  t->Cedente.ContaBancaria.BoletoResponsabilidade = QStringLiteral("S");
  TBoleto104 f;
  PreencherBoleto104(*t, f);
  EXPECT_EQ(txt(f, "lblInstrucoes"), QStringLiteral("Instruções (Texto de Responsabilidade do Sacador/Avalista)"));
  // The register slip's caption ends with a full stop inside the bracket, unlike the other two, so
  // the three texts are not interchangeable.
  EXPECT_EQ(txt(f, "lblInstrucoes2"), QStringLiteral("Instruções (Texto de Responsabilidade do Sacador/Avalista.)"));
  EXPECT_EQ(txt(f, "lblInstrucoes3"), QStringLiteral("Instruções (Texto de Responsabilidade do Sacador/Avalista)"));
  // The digitable line heads the payer's receipt whatever LinhaDigitavelRecibPagador holds.
  const QString linha = txt(f, "txtLinhaDigitavel3");
  // A formatted digitable line has 47 digits, 3 points and 4 spaces, 54 characters in all.
  // Checking the length first also keeps the comparison below from passing on two empty strings.
  EXPECT_EQ(linha.size(), 54);
  EXPECT_EQ(txt(f, "txtLinhaDigitavel4"), linha);
  EXPECT_EQ(txt(f, "lblLocalPagamento2"), QStringLiteral("Local de Pagamento"));
  EXPECT_EQ(txt(f, "txtEspecieMoeda3"), QStringLiteral("R$"));
  EXPECT_EQ(txt(f, "txtNomeBanco3"), QStringLiteral("Banco 104"));
  EXPECT_EQ(f.el(QStringLiteral("txtNomeBanco3")).pointSize, 10);

  // The same slip with the setting cleared, filled into a new form.
  t->Cedente.ContaBancaria.BoletoResponsabilidade.clear();
  TBoleto104 g;
  PreencherBoleto104(*t, g);
  EXPECT_EQ(txt(g, "lblInstrucoes2"), QStringLiteral("Instruções (Texto de Responsabilidade do Beneficiário)"));
}

// This form has its own rules: it leaves several fields blank on all three parts and uses a title
// without the leading space of the standard form.
TEST_F(SlipFill, UnregisteredBank399Form) {
  auto t = novoTitulo(QStringLiteral("399"));
  t->CobrancaRegistrada = 0;
  t->Parcela = QStringLiteral("1/3");
  t->ImprimeFichaRegistro = tSim;
  // Set on purpose although the form ignores it: the checks below still expect our number without
  // its digit.
  t->Cedente.ContaBancaria.ImprimirDigitoBoleto = 1;
  // The complement is what this form prints on the postcode and state line, so the test stores
  // such a text in it.
  t->Cedente.Endereco.Complemento = QStringLiteral("01001-000 SP");
  TBoletoSemRegistro f;
  PreencherBoletoSemRegistro(*t, f);
  EXPECT_EQ(f.ReportTitle, QStringLiteral("Cobrança - NF1001 - Banco 399 - Sacado: Açougue São João"));
  // Here the register slip, suffix "2", is checked together with the other two parts.
  for (const char* p : {"", "2", "3"}) {
    auto n = [&](const char* base) { return QByteArray(base) + p; };
    EXPECT_EQ(txt(f, n("txtEspecieDocumento")), QString());
    EXPECT_EQ(txt(f, n("txtAceite")), QString());
    EXPECT_EQ(txt(f, n("txtDataProcessamento")), QString());
    EXPECT_EQ(txt(f, n("txtCodigoBaixa")), QString());
    EXPECT_EQ(txt(f, n("txtNossoNumero")), QStringLiteral("12345678"));  // bare, no check digit
    EXPECT_EQ(txt(f, n("txtAgenciaCodigoCedente")), QStringLiteral("12345"));
    EXPECT_EQ(txt(f, n("txtParcela")), QStringLiteral("1/3"));
    EXPECT_EQ(txt(f, n("txtNomeBanco")), QStringLiteral("Banco 399"));
    EXPECT_EQ(txt(f, n("txtEspecieMoeda")), QStringLiteral("REAL"));
    EXPECT_EQ(txt(f, n("lblLocalPagamento")),
              QStringLiteral("Local de Pagamento (Pagar preferencialmente em agência do HSBC)"));
    // The CNPJ follows the name after a single space, as bare digits, on every part. The standard
    // form with correspondent 637 puts six spaces there.
    EXPECT_EQ(txt(f, n("txtNomeCedente")), QStringLiteral("FRIGORÍFICO EXEMPLO LTDA CNPJ: 12345678000190"));
  }
  // Only the street is printed, without number or district, whatever the element's name suggests.
  EXPECT_EQ(txt(f, "txtCedenteRuaNumeroComplementoBairro"), QStringLiteral("Rua das Carnes"));
  EXPECT_EQ(txt(f, "txtCedenteCEPEstado"), QStringLiteral("01001-000 SP"));
  EXPECT_EQ(txt(f, "txtLinhaDigitavel3").size(), 54);
}

// MontarBoleto chooses the form from the bank and, for 399, also from the registration flag. Bank
// 104 gets its own form either way, and an unregistered 341 slip stays on the standard one.
TEST_F(SlipFill, FormChoiceByBank) {
  struct Case {
    const char* banco;
    int registrada;
    const char* form;
  };
  const Case cases[] = {{"399", 0, "TBoletoSemRegistro"}, {"399", 1, "TBoleto"}, {"104", 1, "TBoleto104"},
                        {"104", 0, "TBoleto104"},         {"021", 1, "TBoleto021"}, {"341", 0, "TBoleto"}};
  for (const auto& c : cases) {
    auto t = novoTitulo(QString::fromLatin1(c.banco));
    t->CobrancaRegistrada = c.registrada;
    EXPECT_EQ(MontarBoleto(*t)->className(), QString::fromLatin1(c.form)) << c.banco << c.registrada;
    // MontarBoletoPadrao ignores those choices: each row, including the banks with a form of their
    // own, must give the standard form.
    EXPECT_EQ(MontarBoletoPadrao(*t)->className(), QStringLiteral("TBoleto"));
  }
}

}  // namespace
}  // namespace varno::bankslips
