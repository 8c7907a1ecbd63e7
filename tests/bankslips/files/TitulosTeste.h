/*
 * Fills a ThvCobranca with fixed test data. PreencherTitulos is the entry point: it stamps the
 * batch with a date and number, then builds two titles in separate blocks, each calling
 * PreencherCedente and one of the payer helpers before it sets its own fields and is added to
 * cob.Titulos. The bank code is the one input that varies, and it changes only the beneficiary's
 * bank and the Carteira. Since the results are compared with stored files, a changed value here
 * needs the same change there.
 */
#pragma once
// The two titles of the expected remittance files in data/ (make_expected.py lays
// out the same data field by field): a company payer, and an individual payer
// with accents in the address. The file benchmark writes the same beneficiary and
// individual payer.
#include <QString>
#include <QStringList>

#include "bankslips/hvCobranca.h"

namespace teste {

using namespace varno::bankslips;

inline void PreencherCedente(ThvTitulo& t, const char* banco) {
  // The type and the number must agree: 14 digits for a company here and in the company payer, 11
  // for the individual payer.
  t.Cedente.TipoInscricao = tiPessoaJuridica;
  t.Cedente.NumeroCPFCGC = QStringLiteral("12345678000195");
  t.Cedente.Nome = QStringLiteral("Frigorífico Varno Ltda");
  t.Cedente.CodigoCedente = QStringLiteral("654321");
  t.Cedente.ContaBancaria.Banco.SetCodigo(QString::fromLatin1(banco));
  t.Cedente.ContaBancaria.CodigoAgencia = QStringLiteral("1234");
  t.Cedente.ContaBancaria.DigitoAgencia = QStringLiteral("5");
  t.Cedente.ContaBancaria.NumeroConta = QStringLiteral("12345");
  t.Cedente.ContaBancaria.DigitoConta = QStringLiteral("6");
}

inline void PreencherSacadoEmpresa(ThvPessoa& s) {
  s.TipoInscricao = tiPessoaJuridica;
  s.NumeroCPFCGC = QStringLiteral("11222333000181");
  s.Nome = QStringLiteral("Açougue Boi Gordo Ltda");
  s.Endereco.Rua = QStringLiteral("Rua das Flores");
  s.Endereco.Numero = QStringLiteral("100");
  s.Endereco.Complemento = QStringLiteral("Sala 2");
  s.Endereco.Bairro = QStringLiteral("Centro");
  s.Endereco.Cidade = QStringLiteral("Curitiba");
  s.Endereco.Estado = QStringLiteral("PR");
  s.Endereco.CEP = QStringLiteral("80010000");
}

// A short postal code: the layouts fill it with zeros on the right.
inline void PreencherSacadoPessoaFisica(ThvPessoa& s) {
  s.TipoInscricao = tiPessoaFisica;
  s.NumeroCPFCGC = QStringLiteral("12345678909");
  s.Nome = QStringLiteral("José da Conceição");
  s.Endereco.Rua = QStringLiteral("Avenida São João");
  s.Endereco.Numero = QStringLiteral("1500");
  // The º is not an accented letter, so it tests more than the stripping of accents.
  s.Endereco.Complemento = QStringLiteral("Apto 3º andar");
  s.Endereco.Bairro = QStringLiteral("Jardim Europa");
  s.Endereco.Cidade = QStringLiteral("São Paulo");
  s.Endereco.Estado = QStringLiteral("SP");
  s.Endereco.CEP = QStringLiteral("1035");
}

// Carteira "109" for banks 341 and 653, "1" (written "01") for bank 104.
inline void PreencherTitulos(ThvCobranca& cob, const char* banco) {
  // The code is wrapped in a QString because == on two const char pointers would compare
  // addresses, not text.
  const QString carteira = QString::fromLatin1(banco) != QLatin1String("104") ? QStringLiteral("109")
                                                                              : QStringLiteral("1");
  // A fixed moment rather than the current time keeps each run's output the same.
  cob.DataArquivo = EncodeDateTime(2024, 5, 10, 14, 30, 15);
  cob.NumeroArquivo = 42;
  {
    ThvTitulo t;
    PreencherCedente(t, banco);
    PreencherSacadoEmpresa(t.Sacado);
    t.SeuNumero = QStringLiteral("PED1001");
    t.NossoNumero = QStringLiteral("1001");
    t.NumeroDocumento = QStringLiteral("NF1001");
    t.Carteira = carteira;
    t.EspecieDocumento = edDuplicataMercantil;
    t.AceiteDocumento = adNao;
    t.EmissaoBoleto = ebClienteEmite;
    t.DataDocumento = EncodeDate(2024, 5, 2);
    t.DataVencimento = EncodeDate(2024, 6, 1);
    // Amounts are given in cents: 123456 is 1234.56.
    t.ValorDocumento = Currency::FromCents(123456);
    t.ValorMoraJuros = Currency::FromCents(50);
    t.DataMoraJuros = EncodeDate(2024, 6, 2);
    t.ValorDesconto = Currency::FromCents(1000);
    t.DataDesconto = EncodeDate(2024, 5, 25);
    // Five days after the due date of 1 June, in step with the "APOS 5 DIAS" instruction.
    t.DataProtesto = EncodeDate(2024, 6, 6);
    t.Instrucoes = QStringList{QStringLiteral("PROTESTAR"), QStringLiteral("APOS 5 DIAS")};
    cob.Titulos.Add(t);
  }
  {
    // A fresh title, so the interest, discount, protest date and instructions of the first one do
    // not carry over.
    ThvTitulo t;
    PreencherCedente(t, banco);
    PreencherSacadoPessoaFisica(t.Sacado);
    t.SeuNumero = QStringLiteral("PED1002");
    t.NossoNumero = QStringLiteral("1002");
    t.NumeroDocumento = QStringLiteral("NF1002");
    t.Carteira = carteira;
    t.EspecieDocumento = edRecibo;
    t.AceiteDocumento = adSim;
    t.EmissaoBoleto = ebBancoEmite;
    t.DataDocumento = EncodeDate(2024, 5, 3);
    t.DataVencimento = EncodeDate(2024, 6, 15);
    t.ValorDocumento = Currency::FromCents(8990);
    // This title uses amounts the first leaves unset: 1.25 of IOF and a reduction of 5.00. Its
    // DataBaixa falls 30 days after the due date.
    t.ValorIOF = Currency::FromCents(125);
    t.ValorAbatimento = Currency::FromCents(500);
    t.DataBaixa = EncodeDate(2024, 7, 15);
    cob.Titulos.Add(t);
  }
}

}  // namespace teste
