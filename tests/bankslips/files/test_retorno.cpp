// Return files built field by field from the record layouts, read back through
// the collection: occurrences, amounts, dates, numbers, and every refusal.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>

#include <vector>

#include "ImprimirQt.h"
#include "Mensagem.h"
#include "bankslips/files/ArquivoTexto.h"
#include "TitulosTeste.h"
#include "bankslips/files/ArquivosBancos.h"
#include "bankslips/files/Comum.h"
#include "bankslips/files/TituloRetorno.h"

using namespace varno::bankslips;
using teste::Mensagem;

namespace {

// A record of blanks with fields put at their positions (from 1).
class Linha {
 public:
  // The record starts as blanks, so a position no em call fills reads back as a space. The width
  // given here is the one the readers measure, which is why the builders below pass 400 or 240 and
  // nothing in between.
  explicit Linha(int largura) : s_(largura, u' ') {}
  // Replaces as many characters as texto has, from index de - 1, so the width stays fixed while
  // the text ends inside the record: em(77, "341") rewrites positions 77 to 79. An empty text
  // changes nothing; one that runs past the end makes the record longer. Later calls overwrite
  // earlier ones, so em(1, record) followed by em(153, ...) copies a whole record and then changes
  // a single field.
  Linha& em(int de, const QString& texto) {
    s_.replace(de - 1, texto.size(), texto);
    return *this;
  }
  // Being implicit, it lets the builders return a chain of em calls as a QString and lets such
  // chains sit directly in a QStringList. It returns a copy, so the text outlives the temporary
  // Linha of the chain.
  operator QString() const { return s_; }  // NOLINT

 private:
  QString s_;
};

// Lets the expectations compare with a QDate written as year, month and day. A date that was not
// filled is compared with 0 directly instead, as DataCredito is below.
QDate Dia(TDateTime d) { return DateFromDateTime(d); }

// ---- CNAB 400 of bank 341 -------------------------------------------------

QString Header341(const char* banco = "341") {
  // The three characters at 77 decide the bank, so tests change them to reach another bank's
  // reader or a refusal. The date at 95 has a two-digit year, and the file number is at 109; the
  // CNAB 400 header of bank 104 below keeps its number at 390 instead.
  return Linha(400)
      .em(1, "02RETORNO01COBRANCA")
      .em(47, "FRIGORIFICO VARNO LTDA")
      .em(77, banco)
      .em(80, "BANCO ITAU SA")
      .em(95, "311269")
      .em(109, "00042");
}

// Amounts are 13 characters of cents with no decimal point: "0000000123456" is 1234.56. The
// parameters are the fields the tests vary; the others hold a different amount each, so a value
// read from the wrong positions shows up as the wrong property. nosso has eight positions from 63,
// and a shorter text leaves blanks after it.
QString Detalhe341(const char* ocorrencia, const char* valor, const char* especie, const char* credito,
                   const char* nosso, const char* desconto = "0000000001000") {
  // The amount at 280 is padded with blanks instead of zeros: "          300" has to read as 300
  // cents. The credit date at 296 is day, month and two-digit year, and "000000" stands for no
  // credit date.
  return Linha(400)
      .em(1, "1")
      .em(2, "02")
      .em(4, "12345678000195")
      .em(18, "1234")
      .em(22, "00")
      .em(24, "12345")
      .em(29, "6")
      .em(38, "PED1001")
      .em(63, nosso)
      .em(83, "109")
      .em(109, ocorrencia)
      .em(153, valor)
      .em(174, especie)
      .em(176, "0000000000250")
      .em(215, "0000000000125")
      .em(228, "0000000000500")
      .em(241, desconto)
      .em(267, "0000000000050")
      .em(280, "          300")
      .em(296, credito)
      .em(325, "ACOUGUE BOI GORDO LTDA");
}

// The 9 in the first position is what marks the trailer. The 000004 ends at position 400, exactly
// the record's width. The same text closes files of three records and of two thousand, so the
// readers under test do not compare it with the number of lines.
QString Trailer400() { return Linha(400).em(1, "9").em(395, "000004"); }

// ---- CNAB 240 of bank 104 ---------------------------------------------------

QString Header240(const char* tipo = "2") {
  // Position 143 tells a return from other files: the default "2" is accepted and "1" is refused
  // in CollectionMessages. This header carries no file date and no file number in the fields set
  // here; the tests find both in the batch header. The account holder's data here is repeated on
  // the titles read from the file.
  return Linha(240)
      .em(1, "10400000")
      .em(18, "2")
      .em(19, "12345678000195")
      .em(33, "0000000000654321")
      .em(53, "01234")
      .em(58, "5")
      .em(59, "000000012345")
      .em(71, "6")
      .em(73, "FRIGORIFICO VARNO LTDA")
      .em(103, "CAIXA ECONOMICA FEDERAL")
      .em(143, tipo);
}

// Source of the collection's NumeroArquivo (184) and DataArquivo (192) for CNAB 240. The date has
// a four-digit year, so "10052024" is 10 May 2024 with no century to choose. T01 at 9 to 11 marks
// a return batch; a T02 there is refused in ReaderMessages.
QString Lote240() { return Linha(240).em(1, "00010001T01").em(184, "00000042").em(192, "10052024"); }

// The bank numbers the records of the batch: a title's T, then its U.
QString Sequencia(int seq) { return QString::number(seq).rightJustified(5, u'0'); }

// nosso fills up to eleven positions from 47; a short one such as "1" comes back with trailing
// blanks, and tests using it trim before comparing. valor is 15 characters of cents. The sequence
// defaults to 1 and that of SegU to 2, so a T and a U built with the defaults form one title.
QString SegT(const char* ocorrencia, const char* nosso, const char* valor, int seq = 1) {
  return Linha(240)
      .em(1, "10400013")
      .em(9, Sequencia(seq))
      .em(14, "T ")
      .em(16, ocorrencia)
      .em(47, nosso)
      .em(59, "PED1001    ")
      .em(74, "01062024")
      .em(82, valor)
      .em(133, "1")
      .em(134, "000012345678909")
      .em(149, "JOSE DA CONCEICAO")
      .em(199, "000000000000250")
      .em(214, "AA01      ");
}

// Carries what the T lacks: interest, discount, rebate, IOF, other expenses, other credits and the
// credit date. It has no number of its own for the title, so it can be tied to a T just by its
// place and sequence. The blanks before 025 at 108 must read as 25 cents.
QString SegU(const char* juros, const char* credito, int seq = 2) {
  return Linha(240)
      .em(1, "10400013")
      .em(9, Sequencia(seq))
      .em(14, "U ")
      .em(18, juros)
      .em(33, "000000000001000")
      .em(48, "000000000000500")
      .em(63, "000000000000125")
      .em(108, "            025")
      .em(123, "000000000000050")
      .em(146, credito);
}

// The 5 in position 8 closes the batch and the 9 in the next builder closes the file. Both records
// are required, in this order: a file trailer that comes without the batch trailer before it is
// refused.
QString TrailerLote240() { return Linha(240).em(1, "10400015"); }
QString TrailerArquivo240() { return Linha(240).em(1, "10499999").em(18, "000001"); }

// ---- CNAB 400 of bank 104 ---------------------------------------------------

QString Header104() {
  // Same opening text as bank 341, but the bank code runs straight into its name at 77, so just
  // the first three characters may be taken as the code. The date "010170" is the other side of
  // the century rule: it reads as 1970.
  return Linha(400)
      .em(1, "02RETORNO01COBRANCA")
      .em(47, "FRIGORIFICO VARNO LTDA")
      .em(77, "104C ECON FEDERAL")
      .em(95, "010170")
      .em(390, "00042");
}

QString Detalhe104(const char* ocorrencia, const char* credito, const char* motivo = "   ") {
  // Differs from the 341 detail where it is easy to slip: the credit date is at 294 instead of
  // 296, our number has ten positions instead of eight, the portfolio is at 107, and 80 to 82 hold
  // a reason code beside the occurrence at 109. The reason can look like an occurrence, which the
  // tests check.
  return Linha(400)
      .em(1, "102")
      .em(4, "12345678000195")
      .em(18, "1234")
      .em(22, "00000012345")
      .em(33, "6")
      .em(38, "PED1002")
      .em(63, "0000001002")
      .em(80, motivo)
      .em(107, "01")
      .em(109, ocorrencia)
      .em(153, "0000000008990")
      .em(176, "0000000000250")
      .em(215, "0000000000000")
      .em(228, "0000000000500")
      .em(241, "0000000000000")
      .em(267, "0000000000000")
      .em(280, "0000000000000")
      .em(294, credito)
      .em(325, "JOSE DA CONCEICAO");
}

// Each test gets a new temporary folder and a new collection, so neither files nor titles pass
// from one test to the next. Within a test the collection is reused for several reads, so those
// tests also check that a read replaces the titles left by the one before.
class Retorno : public ::testing::Test {
 protected:
  // A fatal failure in SetUp keeps the test body from running, so nothing tries to write into a
  // folder that was not created.
  void SetUp() override { ASSERT_TRUE(dir.isValid()); }

  // Writes the lines in Windows-1252 with CR LF and points the collection at them.
  QString Gravar(const QStringList& linhas, const char* nome = "retorno.ret") {
    // The name is decoded from UTF-8, so names with accents in the source reach the file system as
    // written. The default name is the same in each call, so a second Gravar in a test replaces
    // the file.
    const QString arquivo = dir.filePath(QString::fromUtf8(nome));
    cnab::GravarLinhasArquivo(arquivo, linhas);
    cob.NomeArquivo = arquivo;
    return arquivo;
  }
  // Takes the bytes as they are, for files whose encoding, line ends or tail are what is being
  // tested. It returns nothing because ASSERT_TRUE can be used just in functions that return void;
  // callers that need the path read it from cob.NomeArquivo. The file is closed when f goes out of
  // scope, so the bytes are written out before any read.
  void GravarBytes(const QByteArray& bytes, const char* nome = "retorno.ret") {
    const QString arquivo = dir.filePath(QString::fromUtf8(nome));
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    cob.NomeArquivo = arquivo;
  }

  QTemporaryDir dir;
  ThvCobranca cob;
};

}  // namespace

// Follows each field of Detalhe341 to its property, with a foreign record and a second title
// between the header and the trailer. The second title differs wherever a value carried over from
// the first would show.
TEST_F(Retorno, Cnab400OfBank341) {
  Gravar({Header341(), Detalhe341("06", "0000000123456", "01", "150324", "00001001"),
          Linha(400).em(1, "4XYZ"),  // not a detail record: skipped
          Detalhe341("02", "0000000008990", "  ", "000000", "00001002", "0000000000000"), Trailer400()});
  ASSERT_TRUE(cob.LerRetorno());
  EXPECT_EQ(cob.LayoutArquivo, laCNAB400);
  EXPECT_EQ(cob.TipoMovimento, tmRetorno);
  // The header has 311269: year 69 is taken as 2069, while 70 is taken as 1970 in the bank 104
  // test, so the century changes between those two values.
  EXPECT_EQ(Dia(cob.DataArquivo), QDate(2069, 12, 31));
  EXPECT_EQ(cob.NumeroArquivo, 42);
  // Fatal, because the lines below index titles 0 and 1. The 4XYZ record between the details must
  // not be counted.
  ASSERT_EQ(cob.Titulos.Count(), 2);

  const ThvTitulo& a = cob.Titulos[0];
  EXPECT_EQ(a.TipoOcorrencia, toRetornoLiquidado);
  EXPECT_EQ(a.NossoNumero, "00001001");
  // The text keeps the full 25 positions of its field, blanks included. The name of the Sacado
  // further down keeps its 30 in the same way, but the name of the Cedente, taken from the header,
  // comes back trimmed.
  EXPECT_EQ(a.SeuNumero, QStringLiteral("PED1001").leftJustified(25));
  EXPECT_EQ(a.Carteira, "109");
  EXPECT_EQ(a.ValorDocumento, Currency::FromCents(123456));
  EXPECT_EQ(a.ValorDespesaCobranca, Currency::FromCents(250));
  EXPECT_EQ(a.ValorIOF, Currency::FromCents(125));
  EXPECT_EQ(a.ValorAbatimento, Currency::FromCents(500));
  EXPECT_EQ(a.ValorDesconto, Currency::FromCents(1000));
  EXPECT_EQ(a.ValorMoraJuros, Currency::FromCents(50));
  EXPECT_EQ(a.ValorOutrosCreditos, Currency::FromCents(300));
  EXPECT_EQ(a.EspecieDocumento, edDuplicataMercantil);
  EXPECT_EQ(Dia(a.DataCredito), QDate(2024, 3, 15));
  EXPECT_EQ(a.Sacado.Nome, QStringLiteral("ACOUGUE BOI GORDO LTDA").leftJustified(30));
  // The detail built here gives no inscription type for the Sacado, so the title says tiOutro. The
  // 02 at position 2 belongs to the Cedente and becomes tiPessoaJuridica.
  EXPECT_EQ(a.Sacado.TipoInscricao, tiOutro);
  EXPECT_EQ(a.Cedente.TipoInscricao, tiPessoaJuridica);
  EXPECT_EQ(a.Cedente.NumeroCPFCGC, "12345678000195");
  EXPECT_EQ(a.Cedente.Nome, "FRIGORIFICO VARNO LTDA");
  EXPECT_EQ(a.Cedente.CodigoCedente, "12345");
  EXPECT_EQ(a.Cedente.DigitoCodigoCedente, "6");
  EXPECT_EQ(a.Cedente.ContaBancaria.Banco.Codigo(), "341");
  EXPECT_EQ(a.Cedente.ContaBancaria.CodigoAgencia, "1234");

  const ThvTitulo& b = cob.Titulos[1];
  EXPECT_EQ(b.TipoOcorrencia, toRetornoRegistroConfirmado);
  EXPECT_EQ(b.EspecieDocumento, edOutros);  // two blanks
  EXPECT_EQ(b.DataCredito, 0);              // no payment, no credit date
  EXPECT_EQ(b.ValorDesconto, Currency());   // nothing of the first title
  EXPECT_EQ(b.ValorDocumento, Currency::FromCents(8990));
}

// Calls the bank's reader with lines in memory, so no file and no choice of reader by the
// collection is involved. Codes may share a meaning (06 and 08, 27 and 56), and 07 and 99 show the
// fallback to toRetornoOutrasOcorrencias for well-formed numbers.
TEST(Retorno341, OccurrenceAndKindCodes) {
  struct Caso {
    const char* codigo;
    TTipoOcorrencia esperado;
  } casos[] = {{"02", toRetornoRegistroConfirmado}, {"03", toRetornoRegistroRecusado},
               {"06", toRetornoLiquidado},          {"08", toRetornoLiquidado},
               {"09", toRetornoBaixado},            {"17", toRetornoComandoRecusado},
               {"27", toRetornoDebitoTarifas},      {"56", toRetornoDebitoTarifas},
               {"45", toRetornoDespesasProtesto},   {"46", toRetornoDespesasSustacaoProtesto},
               {"32", toRetornoProtestado},         {"07", toRetornoOutrasOcorrencias},
               {"99", toRetornoOutrasOcorrencias}};
  for (const Caso& c : casos) {
    ThvCobranca cob;
    ASSERT_TRUE(LerRetorno341(cob, {Header341(), Detalhe341(c.codigo, "0000000000100", "13", "010124", "1"),
                                    Trailer400()}));
    ASSERT_EQ(cob.Titulos.Count(), 1);
    EXPECT_EQ(cob.Titulos[0].TipoOcorrencia, c.esperado) << c.codigo;
    // The kind at 174 is 13 in each of these records, so the result must stay edNotaDebito
    // whatever the occurrence is.
    EXPECT_EQ(cob.Titulos[0].EspecieDocumento, edNotaDebito);
  }
  // 653 reads the same layout under its own code.
  ThvCobranca cob;
  // The default header says 341, so the 653 reader must refuse it even though the layout is the
  // same. With 653 at position 77 the same kind of file is accepted, and the titles carry 653 as
  // their bank.
  EXPECT_EQ(Mensagem([&] { LerRetorno653(cob, {Header341(), Trailer400()}); }),
            "Este não é um retorno de cobrança do banco 653 - Banco Indusval S. A. - Voiter");
  EXPECT_TRUE(LerRetorno653(cob, {Header341("653"), Detalhe341("06", "0000000000100", "01", "010124", "1"),
                                  Trailer400()}));
  EXPECT_EQ(cob.Titulos[0].Cedente.ContaBancaria.Banco.Codigo(), "653");
}

TEST_F(Retorno, Cnab240OfBank104) {
  // Both pairs use the default sequences 1 and 2, so the numbers repeat within the batch. They
  // still give two titles, because each U comes right after its T.
  Gravar({Header240(), Lote240(), SegT("06", "00000001001", "000000000123456"),
          SegU("000000000000050", "03062024"), SegT("30", "00000001002", "000000000008990"),
          SegU("000000000000000", "00000000"), TrailerLote240(), TrailerArquivo240()});
  ASSERT_TRUE(cob.LerRetorno());
  EXPECT_EQ(cob.LayoutArquivo, laCNAB240);
  EXPECT_EQ(Dia(cob.DataArquivo), QDate(2024, 5, 10));
  EXPECT_EQ(cob.NumeroArquivo, 42);
  ASSERT_EQ(cob.Titulos.Count(), 2);
  const ThvTitulo& a = cob.Titulos[0];
  EXPECT_EQ(a.TipoOcorrencia, toRetornoLiquidado);
  EXPECT_EQ(a.NossoNumero, "00000001001");
  // SeuNumero keeps the blanks of its eleven positions, whereas the name of the Sacado in this
  // layout comes back trimmed, unlike in CNAB 400.
  EXPECT_EQ(a.SeuNumero, "PED1001    ");
  EXPECT_EQ(Dia(a.DataVencimento), QDate(2024, 6, 1));
  EXPECT_EQ(a.ValorDocumento, Currency::FromCents(123456));
  EXPECT_EQ(a.Sacado.TipoInscricao, tiPessoaFisica);
  EXPECT_EQ(a.Sacado.NumeroCPFCGC, "000012345678909");
  EXPECT_EQ(a.Sacado.Nome, "JOSE DA CONCEICAO");
  EXPECT_EQ(a.ValorDespesaCobranca, Currency::FromCents(250));
  EXPECT_EQ(a.MotivoRejeicaoComando, "AA01      ");
  EXPECT_EQ(a.ValorMoraJuros, Currency::FromCents(50));
  EXPECT_EQ(a.ValorDesconto, Currency::FromCents(1000));
  EXPECT_EQ(a.ValorAbatimento, Currency::FromCents(500));
  EXPECT_EQ(a.ValorIOF, Currency::FromCents(125));
  EXPECT_EQ(a.ValorOutrasDespesas, Currency::FromCents(25));
  EXPECT_EQ(a.ValorOutrosCreditos, Currency::FromCents(50));
  EXPECT_EQ(Dia(a.DataCredito), QDate(2024, 6, 3));
  EXPECT_EQ(a.Cedente.CodigoCedente, "0000000000654321");
  EXPECT_EQ(a.Cedente.ContaBancaria.DigitoAgencia, "5");
  EXPECT_EQ(a.Cedente.ContaBancaria.NumeroConta, "000000012345");
  EXPECT_EQ(a.Cedente.ContaBancaria.Banco.Codigo(), "104");
  EXPECT_EQ(a.Cedente.Nome, "FRIGORIFICO VARNO LTDA");
  const ThvTitulo& b = cob.Titulos[1];
  EXPECT_EQ(b.TipoOcorrencia, toRetornoRegistroRecusado);
  // Zeros in the credit date of a U mean no date and give 0. Zeros in the due date of a T are
  // refused as an invalid date, so the two fields must not share one rule.
  EXPECT_EQ(b.DataCredito, 0);
  EXPECT_EQ(b.ValorMoraJuros, Currency());
}

// A title is its segment T with its own U. A U before its T is found by the records'
// sequence in the batch; a segment left without its partner is noted with its line
// instead of becoming a title that lacks the other's values or takes another title's.
TEST(Retorno240, EachUIsPairedWithItsOwnT) {
  // The sequences 1 to 4 are fixed here, and the cases below just change the order of these four
  // records. The amounts follow the numbers: title 1 has 100 cents, title 2 has 200, and each U
  // has its own interest and day, so a wrong pairing changes at least one value.
  const QString t1 = SegT("06", "1", "000000000000100", 1), u1 = SegU("000000000000050", "03062024", 2);
  const QString t2 = SegT("06", "2", "000000000000200", 3), u2 = SegU("000000000000070", "04062024", 4);
  struct Titulo {
    const char* nosso;
    qint64 juros;
    int dia;  // of the credit date, June 2024
  };
  // In "a U next to another title's T" the order is 1, 4, 3, 2. The U numbered 4 does not belong
  // to the T numbered 1 just before it, so it pairs with T 3. The last U, numbered 2, would fit T
  // 1, but that T has already been given up: pairing is not a search through the whole batch.
  // Equal numbers, 7 and 7, are also accepted as a pair.
  struct Caso {
    const char* nome;
    QStringList detalhes;
    std::vector<Titulo> titulos;
    // The notes are expected in line order and with their exact text. A segment of another kind
    // and a three-character line are noted too, but they do not come between a T and its U: in the
    // case with R, T 1 still finds U 2 after it.
    QStringList avisos;
  } casos[] = {
      {"in order", {t1, u1, t2, u2}, {{"1", 50, 3}, {"2", 70, 4}}, {}},
      {"every U before its T", {u1, t1, u2, t2}, {{"1", 50, 3}, {"2", 70, 4}}, {}},
      {"second pair swapped", {t1, u1, u2, t2}, {{"1", 50, 3}, {"2", 70, 4}}, {}},
      {"T without U",
       {t1, t2, u2},
       {{"2", 70, 4}},
       {"Linha 3 do arquivo retorno (Nosso número: 1): segmento T sem o segmento U do seu título; título não lido"}},
      {"T without U at the end",
       {t1, u1, t2},
       {{"1", 50, 3}},
       {"Linha 5 do arquivo retorno (Nosso número: 2): segmento T sem o segmento U do seu título; título não lido"}},
      {"U without T",
       {t1, u1, u2},
       {{"1", 50, 3}},
       {"Linha 5 do arquivo retorno: segmento U sem o segmento T do seu título; linha ignorada"}},
      {"a U next to another title's T",
       {t1, u2, t2, u1},
       {{"2", 70, 4}},
       {"Linha 3 do arquivo retorno (Nosso número: 1): segmento T sem o segmento U do seu título; título não lido",
        "Linha 6 do arquivo retorno: segmento U sem o segmento T do seu título; linha ignorada"}},
      {"segments numbered alike", {SegT("06", "1", "000000000000100", 7), SegU("000000000000050", "03062024", 7)},
       {{"1", 50, 3}}, {}},
      {"another segment between",
       {t1, Linha(240).em(1, "1040001300002R"), u1},
       {{"1", 50, 3}},
       {"Linha 4 do arquivo retorno: segmento \"R\" não é lido no retorno; linha ignorada"}},
      {"a short line",
       {QStringLiteral("104"), t1, u1},
       {{"1", 50, 3}},
       {"Linha 3 do arquivo retorno: registro de 3 caracteres, curto demais para um segmento; linha ignorada"}},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    ThvCobranca cob;
    QStringList linhas{Header240(), Lote240()};
    linhas += c.detalhes;
    linhas << TrailerLote240() << TrailerArquivo240();
    AvisosRetorno avisos;
    // Passing a place for notes makes the reader go on after a segment without its partner.
    // Without that argument, as further down, the same lines stop the read.
    ASSERT_TRUE(LerRetornoCNAB240(cob, linhas, &avisos));
    // Fatal, because the loop indexes the expected titles with the count that was read.
    ASSERT_EQ(cob.Titulos.Count(), static_cast<int>(c.titulos.size()));
    for (int i = 0; i < cob.Titulos.Count(); ++i) {
      const ThvTitulo& t = cob.Titulos[i];
      EXPECT_EQ(t.NossoNumero.trimmed(), c.titulos[i].nosso);
      EXPECT_EQ(t.ValorMoraJuros, Currency::FromCents(c.titulos[i].juros));
      EXPECT_EQ(Dia(t.DataCredito), QDate(2024, 6, c.titulos[i].dia));
      // Each T has its number times 100 as its amount in cents: number 2 goes with 200. This ties
      // the amount, which is in the T, to the same title as the interest and date, which are in
      // the U.
      EXPECT_EQ(t.ValorDocumento, Currency::FromCents(QString::fromLatin1(c.titulos[i].nosso).toInt() * 100));
    }
    EXPECT_EQ(avisos, c.avisos);
    // The plain read never answers with a title left out: it stops at the first
    // segment without its partner, naming it as the note does.
    QString semPar;
    // Takes the first note about a missing partner and cuts it at the semicolon: "Linha 3 ... do
    // seu título; título não lido" becomes the text before "; título não lido", which is the
    // message the plain read must raise. Notes on an R segment or a short line are passed over,
    // since they do not stop that read.
    for (const QString& a : c.avisos)
      if (semPar.isEmpty() && a.contains(QStringLiteral(" sem o segmento "))) semPar = a.section(u';', 0, 0);
    ThvCobranca plana;
    if (semPar.isEmpty()) {
      ASSERT_TRUE(LerRetornoCNAB240(plana, linhas));
      EXPECT_EQ(plana.Titulos.Count(), cob.Titulos.Count());
    } else {
      EXPECT_EQ(Mensagem([&] { LerRetornoCNAB240(plana, linhas); }), semPar);
    }
  }
}

// The meaning of a code depends on the layout. Here 17 is a payment, while for bank 341 it is a
// refused command, and 02 confirms a registration, while in the CNAB 400 of this same bank it is a
// write-off. The tables cannot be merged.
TEST(Retorno240, OccurrenceCodes) {
  struct Caso {
    const char* codigo;
    TTipoOcorrencia esperado;
  } casos[] = {{"02", toRetornoRegistroConfirmado}, {"03", toRetornoRegistroRecusado},
               {"30", toRetornoRegistroRecusado},   {"17", toRetornoLiquidado},
               {"28", toRetornoDebitoTarifas},      {"44", toRetornoBaixaOuLiquidacaoEstornada},
               {"45", toRetornoDadosAlterados},     {"99", toRetornoOutrasOcorrencias}};
  for (const Caso& c : casos) {
    ThvCobranca cob;
    ASSERT_TRUE(LerRetornoCNAB240(cob, {Header240(), Lote240(), SegT(c.codigo, "1", "000000000000100"),
                                        SegU("000000000000000", "00000000"), TrailerLote240(),
                                        TrailerArquivo240()}));
    EXPECT_EQ(cob.Titulos[0].TipoOcorrencia, c.esperado) << c.codigo;
  }
}

// Each detail combines an occurrence with a different reason, so reading one field in place of the
// other gives a wrong result. A credit date of zeros and one of six blanks must both be accepted.
TEST_F(Retorno, Cnab400OfBank104) {
  // The occurrence is at 109-110; 80-82 carries the reason of a refusal, kept as read.
  Gravar({Header104(), Detalhe104("99", "000000", "099"), Detalhe104("21", "150324", "012"),
          Detalhe104("15", "      "), Detalhe104("02", "      ", "021"), Trailer400()});
  ASSERT_TRUE(cob.LerRetorno());
  // The header's 010170 gives 1970, the first year value taken as belonging to the twentieth
  // century in these tests.
  EXPECT_EQ(Dia(cob.DataArquivo), QDate(1970, 1, 1));
  EXPECT_EQ(cob.NumeroArquivo, 42);
  ASSERT_EQ(cob.Titulos.Count(), 4);
  EXPECT_EQ(cob.Titulos[0].TipoOcorrencia, toRetornoRegistroRecusado);
  EXPECT_EQ(cob.Titulos[0].MotivoRejeicaoComando, "099");
  EXPECT_EQ(cob.Titulos[1].TipoOcorrencia, toRetornoLiquidado);
  EXPECT_EQ(cob.Titulos[1].MotivoRejeicaoComando, "012");
  EXPECT_EQ(Dia(cob.Titulos[1].DataCredito), QDate(2024, 3, 15));
  EXPECT_EQ(cob.Titulos[2].TipoOcorrencia, toRetornoOutrasOcorrencias);
  EXPECT_EQ(cob.Titulos[2].MotivoRejeicaoComando, "   ");
  // "021" where a refusal's reason goes is not a liquidation.
  EXPECT_EQ(cob.Titulos[3].TipoOcorrencia, toRetornoBaixado);
  const ThvTitulo& t = cob.Titulos[1];
  EXPECT_EQ(t.NossoNumero, "0000001002");
  EXPECT_EQ(t.Carteira, "01");
  EXPECT_EQ(t.ValorDocumento, Currency::FromCents(8990));
  EXPECT_EQ(t.ValorAbatimento, Currency::FromCents(500));
  EXPECT_EQ(t.Cedente.ContaBancaria.NumeroConta, "00000012345");
  EXPECT_EQ(t.Cedente.ContaBancaria.Banco.Codigo(), "104");
  EXPECT_EQ(t.Sacado.Nome, QStringLiteral("JOSE DA CONCEICAO").leftJustified(30));
}

// Code 15 has no entry of its own and becomes toRetornoOutrasOcorrencias. A blank field must not
// reach that same fallback, which is checked after the loop.
TEST(Retorno104, Cnab400OccurrenceCodes) {
  struct Caso {
    const char* codigo;
    TTipoOcorrencia esperado;
  } casos[] = {{"01", toRetornoRegistroConfirmado}, {"02", toRetornoBaixado},     {"24", toRetornoBaixado},
               {"03", toRetornoAbatimentoConcedido}, {"05", toRetornoVencimentoAlterado},
               {"07", toRetornoDadosAlterados},      {"30", toRetornoDadosAlterados},
               {"20", toRetornoTituloEmSer},         {"21", toRetornoLiquidado},  {"22", toRetornoLiquidado},
               {"25", toRetornoProtestado},          {"29", toRetornoProtestoOuSustacaoEstornado},
               {"32", toRetornoDebitoTarifas},       {"33", toRetornoBaixaOuLiquidacaoEstornada},
               {"99", toRetornoRegistroRecusado},    {"15", toRetornoOutrasOcorrencias}};
  for (const Caso& c : casos) {
    ThvCobranca cob;
    ASSERT_TRUE(LerRetornoCNAB400(cob, {Header104(), Detalhe104(c.codigo, "      "), Trailer400()}));
    EXPECT_EQ(cob.Titulos[0].TipoOcorrencia, c.esperado) << c.codigo;
  }
  // A blank or damaged occurrence is a conversion error, not another occurrence.
  ThvCobranca cob;
  EXPECT_THROW(LerRetornoCNAB400(cob, {Header104(), Detalhe104("  ", "      "), Trailer400()}), EConvertError);
}

// Our numbers that differ only in their last digit come back distinct: the return
// reads the eleven positions the remittance writes.
TEST(Retorno104, Cnab240OurNumbersRoundTripThroughTheRemittancePositions) {
  // Builds a real remittance first, so the positions compared are the ones the writer uses and not
  // a copy of them in this test. Reading one digit too few from the left would turn both numbers
  // into 1400000000 and make the two titles look the same.
  ThvCobranca remessa;
  remessa.LayoutArquivo = laCNAB240;
  ThvTitulo t;
  teste::PreencherCedente(t, "104");
  teste::PreencherSacadoPessoaFisica(t.Sacado);
  t.DataVencimento = EncodeDate(2024, 6, 1);
  t.ValorDocumento = Currency::FromCents(1000);
  for (const char* nosso : {"14000000001", "14000000002"}) {
    t.NossoNumero = QString::fromLatin1(nosso);
    remessa.Titulos.Add(t);
  }
  QStringList linhas;
  ASSERT_TRUE(GerarRemessaCNAB240(remessa, linhas));
  QStringList retorno{Header240(), Lote240()};
  // The details start at index 2, after the two headers, and each title takes two records, so the
  // second title starts at index 4. A change in the number of records per title would need other
  // indexes here.
  for (int p : {2, 4}) {
    const QString nosso = linhas[p].mid(46, 11);  // 47-57 of segment P
    // The empty number leaves positions 47 to 57 blank, and the em call that follows puts the
    // remittance's eleven characters there unchanged.
    retorno << Linha(240).em(1, SegT("06", "", "000000000001000")).em(47, nosso)
            << SegU("000000000000000", "03062024");
  }
  retorno << TrailerLote240() << TrailerArquivo240();
  ThvCobranca cob;
  ASSERT_TRUE(LerRetornoCNAB240(cob, retorno));
  ASSERT_EQ(cob.Titulos.Count(), 2);
  EXPECT_EQ(cob.Titulos[0].NossoNumero, "14000000001");
  EXPECT_EQ(cob.Titulos[1].NossoNumero, "14000000002");
}

TEST_F(Retorno, CollectionMessages) {
  // Leaves a title in the collection before a read that gives nothing, so a count of 0 afterwards
  // proves that the read emptied the list, and not merely that it added nothing.
  const auto titulosAntes = [&] {
    ThvTitulo t;
    cob.Titulos.Add(t);
  };
  // Missing file; the name is the caller's, as given.
  cob.NomeArquivo = dir.filePath(QStringLiteral("não existe %1.ret"));
  EXPECT_EQ(Mensagem([&] { cob.LerRetorno(); }), "O arquivo " + cob.NomeArquivo + " não foi localizado");

  // Empty and two-line files answer false and leave no titles.
  for (const QStringList& linhas : {QStringList{}, QStringList{Header341(), Trailer400()}}) {
    Gravar(linhas);
    titulosAntes();
    EXPECT_FALSE(cob.LerRetorno());
    EXPECT_EQ(cob.Titulos.Count(), 0);
  }

  // The caller's file name, odd characters and all, is used and shown as given.
  const char* kNome = "ret %1 ção & ;x.ret";
  // Three lines, so the file is not turned away for being too short, and 399 characters, one less
  // than a CNAB 400 record, so neither layout fits. The layout must then be laOutro.
  const QString nome = Gravar({QString(399, u'0'), QString(399, u'0'), QString(399, u'0')}, kNome);
  EXPECT_EQ(Mensagem([&] { cob.LerRetorno(); }),
            nome + " não é um arquivo de retorno de cobrança com layout CNAB240 ou CNAB400");
  EXPECT_EQ(cob.LayoutArquivo, laOutro);

  // The width already settles the layout, so the message names CNAB240 and LayoutArquivo keeps it,
  // even though the header's type makes the file unacceptable. The CNAB 400 case below is alike.
  Gravar({Header240("1"), Lote240(), TrailerArquivo240()}, kNome);
  EXPECT_EQ(Mensagem([&] { cob.LerRetorno(); }),
            nome + " não é um arquivo de retorno de cobrança com layout CNAB240");
  EXPECT_EQ(cob.LayoutArquivo, laCNAB240);

  Gravar({Linha(400).em(1, "01REMESSA01COBRANCA"), Trailer400(), Trailer400()}, kNome);
  EXPECT_EQ(Mensagem([&] { cob.LerRetorno(); }),
            nome + " não é um arquivo de retorno de cobrança com layout CNAB400");

  // The second trailer just brings the file to three lines; with two, the read would answer false
  // before looking at the bank. The same filler is used in the cases that follow.
  Gravar({Header341("999"), Trailer400(), Trailer400()});
  EXPECT_EQ(Mensagem([&] { cob.LerRetorno(); }),
            "Processamento de arquivos remessa / retorno para o banco 999 não está disponível");

  // A bank code read from the file only ever names a registered class.
  Gravar({Header341("../"), Trailer400(), Trailer400()});
  EXPECT_EQ(Mensagem([&] { cob.LerRetorno(); }),
            "Processamento de arquivos remessa / retorno para o banco ../ não está disponível");

  // Three outcomes differ here: 999 is not known at all, 001 is known but has no return processing
  // and raises an error, and 237 below answers false without an error.
  Gravar({Header341("001"), Trailer400(), Trailer400()});
  EXPECT_EQ(Mensagem([&] { cob.LerRetorno(); }),
            "Processamento de arquivo retorno não está disponível para o banco 001 - Banco do Brasil SA");

  // A bank that reads nothing answers false, and the collection passes that on.
  Gravar({Header341("237"), Detalhe341("06", "0000000000100", "01", "010124", "1"), Trailer400()});
  EXPECT_FALSE(cob.LerRetorno());
  EXPECT_EQ(cob.Titulos.Count(), 0);
}

TEST_F(Retorno, TruncatedFilesAreRefused) {
  const QString d341 = Detalhe341("06", "0000000000100", "01", "010124", "1");
  // The fourth case ends with the batch trailer, which does not count as the end of the file. In
  // the same case the T has no U, yet the missing file trailer is what gets reported.
  const QStringList casos[] = {
      {Header341(), d341, d341},
      {Header104(), Detalhe104("21", "150324"), Detalhe104("21", "150324")},
      {Header240(), Lote240(), SegT("06", "1", "000000000000100"), SegU("000000000000050", "00000000")},
      {Header240(), Lote240(), SegT("06", "1", "000000000000100"), TrailerLote240()},
  };
  for (const QStringList& linhas : casos) {
    const QString nome = Gravar(linhas);
    EXPECT_EQ(Mensagem([&] { cob.LerRetorno(); }),
              nome + " está incompleto: a última linha não é o registro trailer do arquivo");
    // Unlike a bad line in the middle, a missing trailer leaves no titles at all, although the
    // first details of these files are good.
    EXPECT_EQ(cob.Titulos.Count(), 0);
  }
}

// Banks end their files in their own ways: a blank line, a line of blanks or the DOS
// end-of-file mark (Ctrl-Z) after the trailer carry nothing, and every title is read.
TEST_F(Retorno, FilesAsBanksWriteThemAreReadWhole) {
  const QByteArray crlf("\r\n");
  // The line end goes after the trailer too, so the bytes of each ending start on a new line. The
  // blank-line case is therefore a trailer, its line end and one more empty line.
  const auto bytes = [&](const QStringList& linhas) { return cnab::ParaWindows1252(linhas.join(crlf)) + crlf; };
  struct Arquivo {
    const char* nome;
    QStringList linhas;
    int titulos;
  } arquivos[] = {
      {"341", {Header341(), Detalhe341("06", "0000000000100", "01", "010124", "1"),
               Detalhe341("06", "0000000000200", "01", "010124", "2"), Trailer400()}, 2},
      {"104 CNAB 400", {Header104(), Detalhe104("21", "150324"), Trailer400()}, 1},
      {"104 CNAB 240", {Header240(), Lote240(), SegT("06", "1", "000000000000100"), SegU("000000000000050", "03062024"),
                        TrailerLote240(), TrailerArquivo240()}, 1},
  };
  // The line of blanks is 400 characters wide, as wide as a record, so it has to be recognised by
  // its content. The lone Ctrl-Z has no line end after it.
  struct Fim {
    const char* nome;
    QByteArray bytes;  // after the trailer's line end
  } fins[] = {
      {"a blank line", crlf},
      {"a line of blanks", QByteArray(400, ' ') + crlf},
      {"Ctrl-Z", "\x1A"},
      {"a Ctrl-Z line", "\x1A\r\n"},
      {"blank lines, blanks and Ctrl-Z", crlf + "   " + crlf + crlf + "\x1A"},
  };
  for (const Arquivo& a : arquivos)
    for (const Fim& f : fins) {
      SCOPED_TRACE(std::string(a.nome) + ", " + f.nome);
      GravarBytes(bytes(a.linhas) + f.bytes);
      ASSERT_TRUE(cob.LerRetorno());
      EXPECT_EQ(cob.Titulos.Count(), a.titulos);
      AvisosRetorno avisos;
      // Reads the same file again into the same collection. The count must not double, and the
      // ignored tail must not produce a note.
      ASSERT_TRUE(LerRetornoComAvisos(cob, avisos));
      EXPECT_EQ(avisos, QStringList());
      EXPECT_EQ(cob.Titulos.Count(), a.titulos);
    }
  // Only two records and blank lines: too short to be a return, as without them.
  GravarBytes(bytes({Header341(), Trailer400()}) + crlf + crlf);
  EXPECT_FALSE(cob.LerRetorno());
}

// A file that cannot be read whole is refused with the line where it goes wrong and,
// where the record shows it, its our number: a record of the wrong width, a field that
// is not what the layout says, a blank line between records, a trailer cut short, a
// missing batch trailer; and the plain read also stops at a segment that has no
// partner instead of leaving its title out (the read with notes notes it and goes on).
// The titles of the lines before stay read.
TEST_F(Retorno, BadLinesAndValuesAreRefusedNamingTheLine) {
  // The variants below are made by cutting one of these records, adding to it or overwriting one
  // field, so each case has a single thing wrong. Numbers 00001001 and 00001002 tell the good
  // record from the damaged one in the messages.
  const QString d1 = Detalhe341("06", "0000000000100", "01", "010124", "00001001");
  const QString d2 = Detalhe341("06", "0000000000200", "01", "010124", "00001002");
  const QString c1 = Detalhe104("21", "150324");
  const QString t1 = SegT("06", "1", "000000000000100", 1), u1 = SegU("000000000000050", "03062024", 2);
  const QString t2 = SegT("06", "2", "000000000000200", 3), u2 = SegU("000000000000070", "04062024", 4);
  const QStringList h240{Header240(), Lote240()};
  const QStringList fim240{TrailerLote240(), TrailerArquivo240()};
  // A U has no number of its own. In "a segment U one long" the message still says number 2, taken
  // from the T it pairs with, while a U with a blank sequence is named just by its line, since it
  // cannot be paired. A 341 record cut to 60 characters ends before position 63, so its message
  // has no number either.
  struct Caso {
    const char* nome;
    QStringList linhas;
    const char* mensagem;
    // True when the text of a field could not be turned into a value, as with '00000000001A0' or
    // 31/02/2024. Wrong widths, blank lines, missing partners and missing trailers are plain
    // errors, even though they carry the same "Linha N" opening.
    bool conversao;    // the platform's conversion error
    // Counts complete titles. For T, T, U, U it is 0, because the first T is refused before any
    // pair is closed; for a U left alone after a good pair it is 1. With a trailer cut short, all
    // titles before it remain.
    int titulos;       // read before the failing line
    // Set in the three cases about segments without their partner. In the others the read with
    // notes has to fail with exactly the same message.
    bool soNaLeitura;  // only the plain read stops; the read with notes goes on
  } casos[] = {
      // Records of the wrong width, fields that are not numbers or dates.
      {"341: a record one short", {Header341(), d1, d2.left(399), Trailer400()},
       "Linha 3 do arquivo retorno (Nosso número: 00001002): tamanho de registro diferente de 400 bytes. "
       "Tamanho = 399 bytes", false, 1, false},
      {"341: a record three long", {Header341(), d1, d2 + "XYZ", Trailer400()},
       "Linha 3 do arquivo retorno (Nosso número: 00001002): tamanho de registro diferente de 400 bytes. "
       "Tamanho = 403 bytes", false, 1, false},
      {"341: cut before its our number", {Header341(), d1, d2.left(60), Trailer400()},
       "Linha 3 do arquivo retorno: tamanho de registro diferente de 400 bytes. Tamanho = 60 bytes", false, 1, false},
      {"341: an amount that is not a number",
       {Header341(), d1, Linha(400).em(1, d2).em(153, "00000000001A0"), Trailer400()},
       "Linha 3 do arquivo retorno (Nosso número: 00001002): '00000000001A0' não é um valor numérico válido", true, 1,
       false},
      {"341: a credit date that does not exist",
       {Header341(), d1, Linha(400).em(1, d2).em(296, "310224"), Trailer400()},
       "Linha 3 do arquivo retorno (Nosso número: 00001002): Data inválida: 31/02/2024", true, 1, false},
      {"341: the header's date", {Linha(400).em(1, Header341()).em(95, "320124"), d1, Trailer400()},
       "Linha 1 do arquivo retorno: Data inválida: 32/01/2024", true, 0, false},
      {"104 CNAB 400: a record one short", {Header104(), c1, c1.left(399), Trailer400()},
       "Linha 3 do arquivo retorno (Nosso número: 0000001002): tamanho de registro diferente de 400 bytes. "
       "Tamanho = 399 bytes", false, 1, false},
      {"104 CNAB 400: a blank occurrence", {Header104(), c1, Detalhe104("  ", "      "), Trailer400()},
       "Linha 3 do arquivo retorno (Nosso número: 0000001002): '  ' não é um valor inteiro válido", true, 1, false},
      {"240: a segment T one short", h240 + QStringList{t1, u1, t2.left(239), u2} + fim240,
       "Linha 5 do arquivo retorno (Nosso número: 2): tamanho de registro diferente de 240 bytes. Tamanho = 239 bytes",
       false, 1, false},
      {"240: a segment U one long, named by its T", h240 + QStringList{t1, u1, t2, u2 + "X"} + fim240,
       "Linha 6 do arquivo retorno (Nosso número: 2): tamanho de registro diferente de 240 bytes. Tamanho = 241 bytes",
       false, 1, false},
      {"240: a due date of zeros", h240 + QStringList{t1, u1, Linha(240).em(1, t2).em(74, "00000000"), u2} + fim240,
       "Linha 5 do arquivo retorno (Nosso número: 2): Data inválida: 00/00/0", true, 1, false},
      {"240: the batch header's date",
       QStringList{Header240(), Linha(240).em(1, Lote240()).em(192, "31042024"), t1, u1} + fim240,
       "Linha 2 do arquivo retorno: Data inválida: 31/04/2024", true, 0, false},
      // Blank lines between records.
      {"341: a blank line between details", {Header341(), d1, QString(), d2, Trailer400()},
       "Linha 3 do arquivo retorno: linha em branco no meio do arquivo", false, 1, false},
      {"341: a line of blanks before the trailer", {Header341(), d1, d2, QString(400, u' '), Trailer400()},
       "Linha 4 do arquivo retorno: linha em branco no meio do arquivo", false, 2, false},
      {"104 CNAB 400: a Ctrl-Z line before the trailer", {Header104(), c1, QStringLiteral("\x1A"), Trailer400()},
       "Linha 3 do arquivo retorno: linha em branco no meio do arquivo", false, 1, false},
      {"240: a blank line between a T and its U", h240 + QStringList{t1, QString(), u1} + fim240,
       "Linha 4 do arquivo retorno: linha em branco no meio do arquivo", false, 0, false},
      {"240: blank lines before the trailers", h240 + QStringList{t1, u1, QString(), QString()} + fim240,
       "Linha 5 do arquivo retorno: linha em branco no meio do arquivo", false, 1, false},
      // Segments without their partner.
      {"240: T T U U", h240 + QStringList{t1, t2, u1, u2} + fim240,
       "Linha 3 do arquivo retorno (Nosso número: 1): segmento T sem o segmento U do seu título", false, 0, true},
      {"240: a U alone", h240 + QStringList{t1, u1, u2} + fim240,
       "Linha 5 do arquivo retorno: segmento U sem o segmento T do seu título", false, 1, true},
      {"240: a T alone before the trailers", h240 + QStringList{t1, u1, t2} + fim240,
       "Linha 5 do arquivo retorno (Nosso número: 2): segmento T sem o segmento U do seu título", false, 1, true},
      // Values that are not what the layout says.
      {"341: a negative amount", {Header341(), d1, Linha(400).em(1, d2).em(153, "-000000001234"), Trailer400()},
       "Linha 3 do arquivo retorno (Nosso número: 00001002): '-000000001234' não é um valor válido: valor negativo",
       true, 1, false},
      {"104 CNAB 400: a negative amount with blanks",
       {Header104(), c1, Linha(400).em(1, c1).em(280, "        -1234"), Trailer400()},
       "Linha 3 do arquivo retorno (Nosso número: 0000001002): '-1234' não é um valor válido: valor negativo", true, 1,
       false},
      {"240: a negative amount in a U",
       h240 + QStringList{t1, u1, t2, Linha(240).em(1, u2).em(18, "-00000000001234")} + fim240,
       "Linha 6 do arquivo retorno (Nosso número: 2): '-00000000001234' não é um valor válido: valor negativo", true,
       1, false},
      {"240: a sequence that is not a number in a T",
       h240 + QStringList{t1, u1, Linha(240).em(1, t2).em(9, "0000A"), u2} + fim240,
       "Linha 5 do arquivo retorno (Nosso número: 2): '0000A' não é uma sequência de registro válida", true, 1, false},
      {"240: a blank sequence in a U", h240 + QStringList{t1, Linha(240).em(1, u1).em(9, "     ")} + fim240,
       "Linha 4 do arquivo retorno: '     ' não é uma sequência de registro válida", true, 0, false},
      // Trailers.
      {"341: a trailer cut short", {Header341(), d1, d2, Trailer400().left(50)},
       "Linha 4 do arquivo retorno: tamanho de registro diferente de 400 bytes. Tamanho = 50 bytes", false, 2, false},
      {"104 CNAB 400: a trailer one long", {Header104(), c1, Trailer400() + "0"},
       "Linha 3 do arquivo retorno: tamanho de registro diferente de 400 bytes. Tamanho = 401 bytes", false, 1, false},
      {"240: a file trailer cut short", h240 + QStringList{t1, u1, TrailerLote240(), TrailerArquivo240().left(50)},
       "Linha 6 do arquivo retorno: tamanho de registro diferente de 240 bytes. Tamanho = 50 bytes", false, 1, false},
      {"240: a batch trailer cut short", h240 + QStringList{t1, u1, TrailerLote240().left(50), TrailerArquivo240()},
       "Linha 5 do arquivo retorno: tamanho de registro diferente de 240 bytes. Tamanho = 50 bytes", false, 1, false},
      {"240: no batch trailer", h240 + QStringList{t1, u1, t2, u2, TrailerArquivo240()},
       "Linha 7 do arquivo retorno: falta o registro trailer do lote antes do registro trailer do arquivo", false, 2,
       false},
      {"240: no batch trailer and no details", h240 + QStringList{TrailerArquivo240()},
       "Linha 3 do arquivo retorno: falta o registro trailer do lote antes do registro trailer do arquivo", false, 0,
       false},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    Gravar(c.linhas);
    bool conversao = false;
    // Starts with a text no case expects, so a read that wrongly succeeds fails the comparison and
    // shows it in the output.
    QString mensagem = QStringLiteral("<no error>");
    // The conversion handler has to come first: placed after the general one, it would not be
    // reached, and conversao would stay false in each case.
    try {
      cob.LerRetorno();
    } catch (const EConvertError& e) {
      conversao = true;
      mensagem = e.Message();
    } catch (const Exception& e) {
      mensagem = e.Message();
    }
    EXPECT_EQ(mensagem, QString::fromUtf8(c.mensagem));
    EXPECT_EQ(conversao, c.conversao);
    // The collection is shared by all the cases, so this also shows that the titles of the
    // previous case were dropped before the failing read began.
    EXPECT_EQ(cob.Titulos.Count(), c.titulos);
    // With notes: the same refusal, or the note and the read goes on.
    AvisosRetorno avisos;
    // The expected note is the plain read's message with an ending added: "; título não lido" for
    // a lone T and "; linha ignorada" for a lone U. T, T, U, U can give more notes than this one,
    // so the test looks for it in the list instead of comparing the list.
    if (c.soNaLeitura) {
      EXPECT_TRUE(LerRetornoComAvisos(cob, avisos));
      EXPECT_TRUE(avisos.contains(QString::fromUtf8(c.mensagem) + QStringLiteral("; título não lido")) ||
                  avisos.contains(QString::fromUtf8(c.mensagem) + QStringLiteral("; linha ignorada")))
          << avisos.join(u'\n').toStdString();
    } else {
      EXPECT_EQ(Mensagem([&] { LerRetornoComAvisos(cob, avisos); }), QString::fromUtf8(c.mensagem));
    }
  }
}

TEST(RetornoBanco, ReaderMessages) {
  // The readers get their lines directly, so ret.txt need not exist: the name is used just in the
  // message. These errors come without a line number, unlike those raised for damaged records in
  // the test above.
  ThvCobranca cob;
  cob.NomeArquivo = QStringLiteral("ret.txt");
  EXPECT_EQ(Mensagem([&] { LerRetorno341(cob, {}); }), "O retorno está vazio. Não há dados para processar");
  EXPECT_EQ(Mensagem([&] { LerRetorno104(cob, {}); }), "O retorno está vazio. Não há dados para processar");
  EXPECT_EQ(Mensagem([&] { LerRetorno341(cob, {Linha(400).em(1, "02RETORNO01COBRANCX"), Trailer400()}); }),
            "ret.txt não é um arquivo de retorno de cobrança");
  EXPECT_EQ(Mensagem([&] { LerRetorno341(cob, {Header341("104"), Trailer400()}); }),
            "Este não é um retorno de cobrança do banco 341 - Banco Itaú S.A.");
  // Bank 104 has two layouts, chosen by the width of the first line: 240 or 400. With 250 there is
  // none to choose, and the layout stays laOutro.
  EXPECT_EQ(Mensagem([&] { LerRetorno104(cob, {QString(250, u'x')}); }), "Tamanho de registro inválido: 250");
  EXPECT_EQ(cob.LayoutArquivo, laOutro);
  // The text is all x, so the header is wrong as well, but the width is checked first and decides
  // the message.
  EXPECT_EQ(Mensagem([&] { LerRetornoCNAB240(cob, {QString(400, u'x')}); }),
            "Tamanho de registro diferente de 240 bytes. Tamanho = 400 bytes");
  EXPECT_EQ(Mensagem([&] { LerRetornoCNAB400(cob, {QString(240, u'x')}); }),
            "Tamanho de registro diferente de 400 bytes. Tamanho = 240 bytes");
  // The bank is checked before the record's type: positions 4 to 8 are blank here, so this is no
  // valid header either, yet the message is about the bank. The next case has the right bank and
  // an X in position 8, and gets the message about the header.
  EXPECT_EQ(Mensagem([&] { LerRetornoCNAB240(cob, {Linha(240).em(1, "341").em(143, "2")}); }),
            "Este não é um retorno de cobrança do banco 104 - Caixa Econ. Federal");
  EXPECT_EQ(Mensagem([&] { LerRetornoCNAB240(cob, {Linha(240).em(1, "1040000X").em(143, "2")}); }),
            "Este não é um registro HEADER válido para arquivo de retorno de cobrança com layout CNAB240");
  EXPECT_EQ(Mensagem([&] {
              LerRetornoCNAB240(cob, {Header240(), Linha(240).em(9, "T02"), TrailerLote240(), TrailerArquivo240()});
            }),
            "Este não é um lote de retorno de cobrança");
  EXPECT_EQ(Mensagem([&] { LerRetornoCNAB400(cob, {Header341(), Trailer400()}); }),
            "Este não é um retorno de cobrança do banco 104 - Caixa Econ. Federal");
}

TEST(RetornoBanco, ConversionErrorsKeepTheTitlesReadBefore) {
  ThvCobranca cob;
  const QString bom = Detalhe341("06", "0000000000100", "01", "010124", "1");
  // Each record differs from the good one in a single field, so the error can come from that field
  // alone. The document kind is included: 1X is an error, although two blanks there are accepted
  // as edOutros.
  const QString ruins[] = {
      Linha(400).em(1, bom).em(153, "00000000001A0"),  // amount
      Linha(400).em(1, bom).em(109, "0X"),             // occurrence
      Linha(400).em(1, bom).em(296, "310224"),         // 31 February
      Linha(400).em(1, bom).em(174, "1X"),             // document kind
  };
  for (const QString& ruim : ruins) {
    EXPECT_THROW(LerRetorno341(cob, {Header341(), bom, ruim, Trailer400()}), EConvertError);
    // The good record comes first and stays in the list; the failing one must not be added half
    // filled. The count stays 1 in each round because each read starts from an empty list.
    EXPECT_EQ(cob.Titulos.Count(), 1);
  }
  EXPECT_THROW(LerRetorno341(cob, {Linha(400).em(1, Header341()).em(95, "320124"), Trailer400()}), EConvertError);
  // Index 73 is position 74, where the due date starts. The T also has no U here, and a missing
  // partner is not a conversion error, so the test shows that the T's date is converted before its
  // missing partner is reported.
  EXPECT_THROW(LerRetornoCNAB240(cob, {Header240(), Lote240(), SegT("06", "1", "000000000000100").replace(73, 8, "00000000"),
                                       TrailerLote240(), TrailerArquivo240()}),
               EConvertError);  // a due date of zeros
}

TEST_F(Retorno, EncodingsAndLineEnds) {
  // The accents show whether the encoding was recognised. In UTF-8 this record takes 403 bytes,
  // because É, Ç and Ã need two each, yet it must pass as 400 wide: the width counts decoded
  // characters and not bytes.
  const QString sacado = QStringLiteral("JOSÉ DA CONCEIÇÃO").leftJustified(30);
  const QStringList linhas{Header341(),
                           Linha(400).em(1, Detalhe341("06", "0000000000100", "01", "010124", "1")).em(325, sacado),
                           Trailer400()};
  const QString crlf = linhas.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
  // FF FE is the mark for little-endian order. The units are copied as the machine holds them, two
  // bytes per character, so the data agrees with the mark on a little-endian machine.
  QByteArray utf16("\xFF\xFE");
  utf16.append(reinterpret_cast<const char*>(crlf.utf16()), crlf.size() * 2);

  // The first case has no mark, so it must be taken as Windows-1252; its lines end in CR alone,
  // and the trailer has no end at all but still has to be recognised as the last record.
  struct Caso {
    const char* nome;
    QByteArray bytes;
  } casos[] = {
      {"cp1252, CR only, no final line end", cnab::ParaWindows1252(linhas.join(u'\r'))},
      {"utf-8 BOM, LF", QByteArray("\xEF\xBB\xBF") + linhas.join(u'\n').toUtf8() + "\n"},
      {"utf-16 LE BOM, CR LF", utf16},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    GravarBytes(c.bytes);
    ASSERT_TRUE(cob.LerRetorno());
    ASSERT_EQ(cob.Titulos.Count(), 1);
    EXPECT_EQ(cob.Titulos[0].Sacado.Nome, sacado);
  }
}

// Only regular files are read: a pipe (which would block), a device (which would
// never end) and a folder are refused before anything is read.
TEST_F(Retorno, OnlyRegularFilesAreRead) {
  // Opening a pipe for reading waits until someone opens it for writing, and nobody does here. The
  // kind of file therefore has to be checked before opening, or this test would hang instead of
  // failing.
  const QString fifo = dir.filePath(QStringLiteral("retorno.fifo"));
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  for (const QString& nome : {fifo, QStringLiteral("/dev/zero"), dir.path()}) {
    cob.NomeArquivo = nome;
    EXPECT_EQ(Mensagem([&] { cob.LerRetorno(); }),
              "O arquivo " + nome + " não é um arquivo comum e não pode ser lido como retorno");
    EXPECT_EQ(cob.Titulos.Count(), 0);
  }
}

TEST_F(Retorno, FilesAboveTheSizeLimitAreRefused) {
  EXPECT_EQ(cnab::TamanhoMaximoRetorno(), 256LL * 1024 * 1024);
  // The value changes although the limit was already asked for above, so the variable is looked up
  // at each call and not kept from the first one. It is removed right away so that other tests do
  // not inherit it.
  qputenv("VARNO_RETORNO_TAMANHO_MAXIMO", "5000");
  EXPECT_EQ(cnab::TamanhoMaximoRetorno(), 5000);
  qunsetenv("VARNO_RETORNO_TAMANHO_MAXIMO");

  const QString nome = Gravar({Header341(), Detalhe341("06", "0000000000100", "01", "010124", "1"), Trailer400()});
  // Three records of 400 characters, each with CR LF, make 3 * 402 = 1206 bytes. A limit of 1205
  // refuses the file and 1206 accepts it, so the limit itself is still allowed.
  cnab::DefinirTamanhoMaximoRetorno(1205);
  EXPECT_EQ(Mensagem([&] { cob.LerRetorno(); }),
            "O arquivo " + nome + " tem 1206 bytes, acima do limite de 1205 bytes de um arquivo retorno");
  cnab::DefinirTamanhoMaximoRetorno(1206);
  EXPECT_TRUE(cob.LerRetorno());
  EXPECT_EQ(cob.Titulos.Count(), 1);
  // Zero takes the limit back to the default. The setting lasts beyond this test, so without this
  // line later reads would still be held to 1206 bytes; the checks above are not fatal, so a
  // failed one does not skip it.
  cnab::DefinirTamanhoMaximoRetorno(0);
  EXPECT_EQ(cnab::TamanhoMaximoRetorno(), 256LL * 1024 * 1024);
}

// A line without an end is held only up to a record's plausible length.
TEST_F(Retorno, EndlessLinesAreNotHeldWhole) {
  // The three lines are each three times the longest line kept. The first two have line ends and
  // the last has none, so both ways of finishing a long line are covered.
  const QByteArray longa(3 * cnab::FonteArquivo::kLinhaMaxima, 'A');
  GravarBytes(longa + "\r\n" + longa + "\r\n" + longa);
  EXPECT_EQ(Mensagem([&] { cob.LerRetorno(); }),
            cob.NomeArquivo + " não é um arquivo de retorno de cobrança com layout CNAB240 ou CNAB400");
  cnab::FonteArquivo fonte(cob.NomeArquivo);
  QString linha;
  int linhas = 0;
  while (fonte.Proxima(linha)) {
    // One character more than the maximum is kept, enough to tell a line that is too long from one
    // that just fits. The rest is dropped up to the line end, so the next call starts at the next
    // line and the total is three, not nine.
    EXPECT_EQ(linha.size(), cnab::FonteArquivo::kLinhaMaxima + 1);
    ++linhas;
  }
  EXPECT_EQ(linhas, 3);
}

// A file of many blocks: records that cross a block's end, and line ends split
// between two blocks, read the same with every kind of line end.
TEST_F(Retorno, LargeFilesAreReadAsAStream) {
  // Each record takes 401 or 402 bytes with its line end, so block boundaries fall at changing
  // places inside the records and, with CR LF, can fall between the two characters.
  constexpr int kDetalhes = 2000;  // about 800 KB, several read blocks
  QStringList linhas{Header341()};
  for (int i = 1; i <= kDetalhes; ++i)
    linhas << Detalhe341("06", "0000000000100", "01", "010124", QString::number(i).rightJustified(8, u'0').toLatin1());
  linhas << Trailer400();
  for (const char* fim : {"\r\n", "\r", "\n"}) {
    SCOPED_TRACE(fim);
    GravarBytes(linhas.join(QLatin1String(fim)).toLatin1() + fim);
    ASSERT_TRUE(cob.LerRetorno());
    ASSERT_EQ(cob.Titulos.Count(), kDetalhes);
    // The title at index i carries the number i + 1, so index 654 must hold 00000655. A record
    // lost, read twice or cut at a block boundary would shift or spoil the ones after it, and the
    // last index would show it.
    for (int i : {0, 654, 655, 1310, kDetalhes - 1})
      EXPECT_EQ(cob.Titulos[i].NossoNumero, QString::number(i + 1).rightJustified(8, u'0'));
  }
}

// Lines that carry no title are skipped as the layouts say, each one noted.
TEST_F(Retorno, SkippedLinesAreNoted) {
  // The X is one character wide and is noted, not refused: the width rule is applied to details
  // and trailers, while a record of another type is skipped whatever its length.
  Gravar({Header341(), Detalhe341("06", "0000000000100", "01", "150324", "00001001"), Linha(400).em(1, "4XYZ"),
          QStringLiteral("X"), Trailer400()});
  AvisosRetorno avisos;
  ASSERT_TRUE(LerRetornoComAvisos(cob, avisos));
  EXPECT_EQ(cob.Titulos.Count(), 1);
  EXPECT_EQ(avisos, (QStringList{
                        "Linha 3 do arquivo retorno: registro do tipo \"4\", que não é um detalhe de título; linha "
                        "ignorada",
                        "Linha 4 do arquivo retorno: registro do tipo \"X\", que não é um detalhe de título; linha "
                        "ignorada"}));

  // A file damaged throughout keeps only the first notes and counts the rest.
  QStringList linhas{Header104()};
  // Adds five lines more than the notes that are kept. The first kMaximo are written out and the
  // other five become one closing line, so the list has kMaximo + 1 entries. The good detail after
  // them must still be read.
  for (int i = 0; i < cnab::NotasLeitura::kMaximo + 5; ++i) linhas << QStringLiteral("X");
  linhas << Detalhe104("21", "150324") << Trailer400();
  Gravar(linhas);
  // The list still holds the two notes of the first read; it is emptied so that the size below
  // counts this read alone.
  avisos.clear();
  ASSERT_TRUE(LerRetornoComAvisos(cob, avisos));
  EXPECT_EQ(cob.Titulos.Count(), 1);
  ASSERT_EQ(avisos.size(), cnab::NotasLeitura::kMaximo + 1);
  EXPECT_EQ(avisos.last(), "... e mais 5 linha(s) ignorada(s) ou sem título");
}

// A bank whose returns the component does not read, and a file too short to be a
// return, answer false and say why.
TEST_F(Retorno, ReadsThatGiveNothingSayWhy) {
  // An empty aviso stands for the short file, whose message contains the path and so can be put
  // together just after the file is written. The other three have three lines each, to get past
  // the check on length and reach the bank.
  struct Caso {
    QStringList linhas;
    QString aviso;
  } casos[] = {
      {{Header341("237"), Detalhe341("06", "0000000000100", "01", "010124", "1"), Trailer400()},
       "Não há layout de arquivo retorno para o banco 237 - BRADESCO S.A.: nenhum título foi lido"},
      {{Linha(240).em(1, "75600000").em(143, "2"), Lote240(), TrailerArquivo240()},
       "Não há layout de arquivo retorno para o banco 756 - SICOOB: nenhum título foi lido"},
      {{Header341("748"), Trailer400(), Trailer400()},
       "Não há layout de arquivo retorno para o banco 748 - SICREDI: nenhum título foi lido"},
      {{Header341(), Trailer400()}, QString()},
  };
  for (const Caso& c : casos) {
    const QString nome = Gravar(c.linhas);
    const QString aviso =
        c.aviso.isEmpty() ? "O arquivo " + nome + " tem menos de 3 linhas: nenhum título foi lido" : c.aviso;
    SCOPED_TRACE(aviso.toStdString());
    AvisosRetorno avisos;
    EXPECT_FALSE(LerRetornoComAvisos(cob, avisos));
    EXPECT_EQ(avisos, QStringList{aviso});
    EXPECT_EQ(cob.Titulos.Count(), 0);
    // The plain read gives the same answer but has nowhere to put the reason, so a caller that
    // needs it has to use the read with notes.
    EXPECT_FALSE(cob.LerRetorno());
  }
}

namespace {

// Every property the compact title reports agrees with the title the list builds.
void MesmoTitulo(const ThvTitulo& a, const TituloRetorno& b) {
  EXPECT_EQ(a.TipoOcorrencia, b.TipoOcorrencia());
  EXPECT_EQ(a.MotivoRejeicaoComando, b.MotivoRejeicaoComando());
  EXPECT_EQ(a.SeuNumero, b.SeuNumero());
  EXPECT_EQ(a.NossoNumero, b.NossoNumero());
  EXPECT_EQ(a.Carteira, b.Carteira());
  EXPECT_EQ(a.EspecieDocumento, b.EspecieDocumento());
  EXPECT_EQ(a.DataVencimento, b.DataVencimento());
  EXPECT_EQ(a.DataCredito, b.DataCredito());
  EXPECT_EQ(a.ValorDocumento, b.ValorDocumento());
  EXPECT_EQ(a.ValorDespesaCobranca, b.ValorDespesaCobranca());
  EXPECT_EQ(a.ValorAbatimento, b.ValorAbatimento());
  EXPECT_EQ(a.ValorDesconto, b.ValorDesconto());
  EXPECT_EQ(a.ValorMoraJuros, b.ValorMoraJuros());
  EXPECT_EQ(a.ValorIOF, b.ValorIOF());
  EXPECT_EQ(a.ValorOutrasDespesas, b.ValorOutrasDespesas());
  EXPECT_EQ(a.ValorOutrosCreditos, b.ValorOutrosCreditos());
  EXPECT_EQ(a.Sacado.TipoInscricao, b.SacadoTipoInscricao());
  EXPECT_EQ(a.Sacado.NumeroCPFCGC, b.SacadoNumeroCPFCGC());
  EXPECT_EQ(a.Sacado.Nome, b.SacadoNome());
  EXPECT_EQ(a.Cedente.TipoInscricao, b.CedenteTipoInscricao());
  EXPECT_EQ(a.Cedente.NumeroCPFCGC, b.CedenteNumeroCPFCGC());
  EXPECT_EQ(a.Cedente.Nome, b.CedenteNome());
  EXPECT_EQ(a.Cedente.CodigoCedente, b.CodigoCedente());
  EXPECT_EQ(a.Cedente.DigitoCodigoCedente, b.DigitoCodigoCedente());
  const ThvContaBancaria& c = a.Cedente.ContaBancaria;
  EXPECT_EQ(c.Banco.Codigo(), b.CodigoBanco());
  EXPECT_EQ(c.CodigoAgencia, b.CodigoAgencia());
  EXPECT_EQ(c.DigitoAgencia, b.DigitoAgencia());
  EXPECT_EQ(c.NumeroConta, b.NumeroConta());
  EXPECT_EQ(c.DigitoConta, b.DigitoConta());
}

}  // namespace

// The compact titles of a read are the titles the collection's list builds, and the
// collection is set alike; the list stays empty.
TEST_F(Retorno, CompactTitlesAreTheListsTitles) {
  // The euro sign exists in Windows-1252 but not in Latin-1, so it can be written to the file yet
  // would be lost if the compact title kept its text as Latin-1.
  const QString sacado = QStringLiteral("JOSÉ DA CONCEIÇÃO €").leftJustified(30);
  struct Caso {
    const char* nome;
    QStringList linhas;
    std::vector<int> linhasDosTitulos;
    int avisos;
  } casos[] = {
      {"341",
       {Header341(), Detalhe341("06", "0000000123456", "01", "150324", "00001001"), Linha(400).em(1, "4"),
        Linha(400).em(1, Detalhe341("02", "0000000008990", "  ", "000000", "00001002")).em(325, sacado), Trailer400()},
       {2, 4},
       1},
      {"104 CNAB 400", {Header104(), Detalhe104("99", "000000", "099"), Detalhe104("21", "150324", "012"), Trailer400()},
       {2, 3},
       0},
      {"104 CNAB 240",
       {Header240(), Lote240(), SegU("000000000000050", "03062024", 2), SegT("06", "00000001001", "000000000123456", 1),
        SegT("30", "2", "000000000008990", 3), SegU("000000000000000", "00000000", 4), SegT("06", "3", "1", 5),
        TrailerLote240(), TrailerArquivo240()},
       {4, 5},
       1},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    Gravar(c.linhas);
    AvisosRetorno notas;
    ASSERT_TRUE(LerRetornoComAvisos(cob, notas));
    // A second collection is used because the first already has its list filled. The compact read
    // must set layout, movement, date and number here while leaving the list empty.
    ThvCobranca compacta;
    compacta.NomeArquivo = cob.NomeArquivo;
    std::vector<TituloRetorno> lidos;
    AvisosRetorno avisos;
    // Titles are handed over one at a time and moved into the vector, so the reader itself does
    // not need to hold them all. The order of the calls has to match the order of the list, since
    // the two are compared by index.
    ASSERT_TRUE(LerRetornoTitulos(compacta, [&](TituloRetorno&& t) { lidos.push_back(std::move(t)); }, avisos));
    EXPECT_EQ(compacta.Titulos.Count(), 0);
    EXPECT_EQ(compacta.LayoutArquivo, cob.LayoutArquivo);
    EXPECT_EQ(compacta.TipoMovimento, tmRetorno);
    EXPECT_EQ(compacta.DataArquivo, cob.DataArquivo);
    EXPECT_EQ(compacta.NumeroArquivo, cob.NumeroArquivo);
    EXPECT_EQ(avisos.size(), c.avisos);
    ASSERT_EQ(static_cast<int>(lidos.size()), cob.Titulos.Count());
    // Fatal, like the check before it, because the loop indexes the list, the vector and the
    // expected lines together.
    ASSERT_EQ(lidos.size(), c.linhasDosTitulos.size());
    for (size_t i = 0; i < lidos.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(lidos[i].Linha(), c.linhasDosTitulos[i]);
      MesmoTitulo(cob.Titulos[static_cast<int>(i)], lidos[i]);
      // A title filled from it by hand is the same as well.
      ThvTitulo t;
      // Starts from a new ThvTitulo, so a property that Preencher left out would keep its initial
      // value and differ wherever the record holds another one.
      lidos[i].Preencher(t);
      MesmoTitulo(t, lidos[i]);
    }
    // Text outside Latin-1 comes back as read.
    if (c.linhasDosTitulos[1] == 4 && cob.LayoutArquivo == laCNAB400) {
      EXPECT_EQ(lidos[1].SacadoNome(), sacado);
    }
  }
}
