// The print forms over the registered bank rules of all 28 banks (no test banks here).
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QTemporaryDir>

#include "bankslips/hvCobBancos.h"
#include "bankslips/print/SlipFill.h"
#include "bankslips/print/SlipOutput.h"

// GoogleTest finds PrintTo by argument-dependent lookup, so this overload has to stay in the
// global namespace, where QString is declared.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace varno::bankslips {
namespace {

// A fixed moment five days before the due date used below, so results cannot shift with the day
// the tests run.
TDateTime relogio() { return EncodeDateTime(2024, 1, 5, 14, 30, 15); }

// Pins the clock before building the title, so a test needs no setup of its own. The caller owns
// the result and may change fields before filling a form.
std::unique_ptr<ThvTitulo> titulo(const QString& banco) {
  DefinirRelogio(&relogio);
  auto t = std::make_unique<ThvTitulo>();
  t->Cedente.Nome = QStringLiteral("Frigorífico Exemplo Ltda");
  t->Cedente.NumeroCPFCGC = QStringLiteral("12345678000190");
  t->Cedente.CodigoCedente = QStringLiteral("12345");
  t->Cedente.DigitoCodigoCedente = QStringLiteral("6");
  t->Cedente.CodigoConvenio = QStringLiteral("1234567");
  t->Cedente.ContaBancaria.Banco.SetCodigo(banco);
  // Given without leading zeros; the bank 341 test expects the form to widen it to 0057.
  t->Cedente.ContaBancaria.CodigoAgencia = QStringLiteral("57");
  t->Cedente.ContaBancaria.DigitoAgencia = QStringLiteral("1");
  t->Cedente.ContaBancaria.NumeroConta = QStringLiteral("12345");
  t->Cedente.ContaBancaria.DigitoConta = QStringLiteral("6");
  t->Cedente.ContaBancaria.PostoAgencia = QStringLiteral("02");
  t->Sacado.Nome = QStringLiteral("Açougue São João");
  t->Sacado.NumeroCPFCGC = QStringLiteral("12345678909");
  t->NossoNumero = QStringLiteral("12345678");
  t->NumeroDocumento = QStringLiteral("NF1001");
  t->Carteira = QStringLiteral("109");
  t->DataDocumento = EncodeDate(2024, 1, 2);
  t->DataVencimento = EncodeDate(2024, 1, 10);
  t->ValorDocumento = Currency::FromCents(15000);
  t->DataJuliana = QStringLiteral("0104");
  return t;
}

TEST(SlipRealBanks, Bank341PrintsItsAgencyOurNumberAndBarCode) {
  auto t = titulo(QStringLiteral("341"));
  const auto f = MontarBoleto(*t);
  EXPECT_EQ(f->className(), QStringLiteral("TBoleto"));
  // The check digit comes from the title itself, so this test proves that the form prints the
  // calculated digit, not that the digit is right.
  const QString dv = t->CalcularDigitoNossoNumero();
  EXPECT_EQ(f->el(QStringLiteral("txtAgenciaCodigoCedente3")).text, QStringLiteral("0057/12345-6"));
  EXPECT_EQ(f->el(QStringLiteral("txtNossoNumero3")).text, QStringLiteral("109/12345678-") + dv);
  EXPECT_EQ(f->el(QStringLiteral("txtCarteira3")).text, QStringLiteral("109"));
  EXPECT_EQ(f->el(QStringLiteral("txtCodigoBanco3")).text, QStringLiteral("341-7"));
  EXPECT_EQ(f->el(QStringLiteral("txtLinhaDigitavel3")).text, t->CodigoBarra().LinhaDigitavel());
  EXPECT_EQ(f->ReportTitle, QStringLiteral(" Cobrança - NF1001  Banco Itaú S.A. - Sacado: Açougue São João"));
}

// Every registered bank fills its form and writes a PDF with its digitable line.
TEST(SlipRealBanks, EveryBankFillsItsForm) {
  QTemporaryDir tmp;
  const QByteArray oldTmp = qgetenv("TMPDIR");
  // On Unix, Qt takes its temporary folder from TMPDIR, so temporary output lands in a folder that
  // QTemporaryDir deletes when the test ends.
  qputenv("TMPDIR", QFile::encodeName(tmp.path()));
  const QStringList bancos = CodigosBancosPadrao();
  // Registering or dropping a bank has to change this number too; a mismatch ends the test before
  // any form is filled.
  ASSERT_EQ(bancos.size(), 28);
  for (const QString& b : bancos) {
    for (int registrada : {1, 0}) {
      auto t = titulo(b);
      t->CobrancaRegistrada = registrada;
      // Bank 399's registered free field has 25 digits with a two-digit account digit.
      if (b == QLatin1String("399")) t->Cedente.ContaBancaria.DigitoConta = QStringLiteral("16");
      t->ImprimeComprovanteEntrega = aSim;
      t->ImprimeFichaRegistro = tSim;
      // An exception becomes a failure that names the bank and the mode, and the loop goes on, so
      // one run reports every bank that fails.
      try {
        const auto f = MontarBoleto(*t);
        const QString linha = f->el(QStringLiteral("txtLinhaDigitavel3")).text;
        // 54 characters are the 47 digits plus 3 dots and 4 blanks, in blocks of 11, 12, 12, 1 and
        // 14 with a blank between them.
        EXPECT_EQ(linha.size(), 54) << b.toStdString();
        EXPECT_FALSE(f->el(QStringLiteral("txtNossoNumero3")).text.isEmpty()) << b.toStdString();
        // Two pages are expected with both optional parts switched on above.
        EXPECT_EQ(f->pageCount(), 2) << b.toStdString();
        QStringList m;
        const QString path = t->GerarPDF(QString(), QString(), m);
        // A rough size check: it tells a drawn page from an empty file but says nothing about the
        // content.
        EXPECT_GT(QFileInfo(path).size(), 1000) << b.toStdString();
        EXPECT_EQ(t->ImagemFichaCompensacao().size(), QSize(718, 378)) << b.toStdString();
      } catch (const std::exception& e) {
        ADD_FAILURE() << "bank " << b.toStdString() << " registered " << registrada << ": " << e.what();
      }
    }
  }
  qputenv("TMPDIR", oldTmp);
}

}  // namespace
}  // namespace varno::bankslips
