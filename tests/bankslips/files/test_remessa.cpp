// Remittance files: byte-exact against files laid out by hand from the record
// layouts, record widths, sequences and trailer counts, and every refusal.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <functional>

#include "ImprimirQt.h"
#include "Mensagem.h"
#include "TitulosTeste.h"
#include "bankslips/files/ArquivoTexto.h"
#include "bankslips/files/ArquivosBancos.h"
#include "bankslips/files/Cnab240Banco104.h"
#include "bankslips/files/Cnab400Banco341.h"
#include "bankslips/hvCobBancos.h"

using namespace varno::bankslips;
using namespace teste;

namespace {

// Reads without text translation, so CR LF pairs reach the comparison untouched. A file that
// cannot be opened gives the same empty array as an empty file; callers that compare two results
// must first check that one of them has content.
QByteArray LerBytes(const QString& nome) {
  QFile f(nome);
  if (!f.open(QIODevice::ReadOnly)) return {};
  return f.readAll();
}

// The macro must expand to a string literal, since it is joined to the "/" at compile time.
QString Dados(const char* nome) { return QStringLiteral(VARNO_FILES_TEST_DATA "/") + QString::fromLatin1(nome); }

// Each test gets its own temporary directory, removed with the fixture. Checks that a file does
// not exist rely on this: nothing from an earlier test can lie there under the same name.
class Remessa : public ::testing::Test {
 protected:
  // A fatal failure in SetUp keeps the test body from running, so no test writes to an invalid
  // directory.
  void SetUp() override { ASSERT_TRUE(dir.isValid()); }
  QString Arquivo(const char* nome) { return dir.filePath(QString::fromLatin1(nome)); }
  QTemporaryDir dir;
};

}  // namespace

// VerificarLayout answers an empty text when the fields cover the record from position 1 to its
// width, and a description of the problem otherwise. A field edited in one of these tables has to
// keep its neighbours adjoining, or this test fails.
TEST(Layouts, EveryRecordTableCoversItsWidthExactly) {
  using namespace cnab;
  EXPECT_EQ(VerificarLayout(cnab341::Header(), 400), "");
  EXPECT_EQ(VerificarLayout(cnab341::Detalhe(), 400), "");
  EXPECT_EQ(VerificarLayout(cnab341::Trailer(), 400), "");
  EXPECT_EQ(VerificarLayout(cnab104::HeaderArquivo240(), 240), "");
  EXPECT_EQ(VerificarLayout(cnab104::HeaderLote240(), 240), "");
  EXPECT_EQ(VerificarLayout(cnab104::SegmentoP(), 240), "");
  EXPECT_EQ(VerificarLayout(cnab104::SegmentoQ(), 240), "");
  EXPECT_EQ(VerificarLayout(cnab104::TrailerLote240(), 240), "");
  EXPECT_EQ(VerificarLayout(cnab104::TrailerArquivo240(), 240), "");
  EXPECT_EQ(VerificarLayout(cnab104::Header400(), 400), "");
  EXPECT_EQ(VerificarLayout(cnab104::Detalhe400(), 400), "");
  EXPECT_EQ(VerificarLayout(cnab104::Trailer400(), 400), "");
  // The check itself finds a gap and a short record.
  using F = CampoRegistro<int>;
  // Positions count from 1 and both ends are included: these two fields leave position 2
  // uncovered, and the next array stops at 2 of 3.
  const F lacuna[] = {F::lit(1, 1, "A"), F::lit(3, 3, "B")};
  EXPECT_NE(VerificarLayout<int>(lacuna, 3), "");
  const F curto[] = {F::lit(1, 2, "AB")};
  EXPECT_NE(VerificarLayout<int>(curto, 3), "");
}

// One case per kind of file: the written bytes equal the hand-made file.
TEST_F(Remessa, ByteExactFilesOfTheThreeKinds) {
  // largura leaves out the line end. linhas follows from the two titles of PreencherTitulos: CNAB
  // 400 has header, two details and trailer, 4 records; CNAB 240 has two headers, segments P and Q
  // for each title and two trailers, 8 records.
  struct Caso {
    const char* banco;
    TLayoutArquivo layout;
    const char* esperado;
    int largura;
    int linhas;
  } casos[] = {
      {"341", laCNAB400, "remessa_341_cnab400.rem", 400, 4},
      {"104", laCNAB240, "remessa_104_cnab240.rem", 240, 8},
      {"104", laCNAB400, "remessa_104_cnab400.rem", 400, 4},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.esperado);
    ThvCobranca cob;
    PreencherTitulos(cob, c.banco);
    cob.LayoutArquivo = c.layout;
    cob.NomeArquivo = Arquivo(c.esperado);
    ASSERT_TRUE(cob.GerarRemessa());
    const QByteArray escrito = LerBytes(cob.NomeArquivo);
    const QByteArray esperado = LerBytes(Dados(c.esperado));
    // LerBytes gives an empty array for a missing data file; without this stop, an empty written
    // file would equal it and pass.
    ASSERT_FALSE(esperado.isEmpty());
    EXPECT_EQ(escrito, esperado);
    // One byte per character plus CR LF: 4 * 402 = 1608 bytes for CNAB 400 and 8 * 242 = 1936 for
    // CNAB 240. An encoding that spent two bytes on an accented letter would break this.
    EXPECT_EQ(escrito.size(), c.linhas * (c.largura + 2));
    EXPECT_EQ(escrito.count("\r\n"), c.linhas);
    EXPECT_TRUE(escrito.endsWith("\r\n"));
    EXPECT_EQ(escrito.count('\n'), c.linhas);  // no bare line feeds
    const QStringList linhas = cnab::LerLinhasArquivo(cob.NomeArquivo);
    ASSERT_EQ(linhas.size(), c.linhas);
    for (const QString& l : linhas) EXPECT_EQ(l.size(), c.largura);
    EXPECT_EQ(cob.TipoMovimento, tmRemessa);  // the default tmRetorno became a remittance
  }
}

// Calls the bank's writer directly, so the records are checked in memory and no file is involved.
// Offsets given to mid count from 0, while the layout tables count from 1: mid(126, 13) is
// positions 127 to 139.
TEST_F(Remessa, SequencesAndTrailerCountsOfCnab400) {
  ThvCobranca cob;
  PreencherTitulos(cob, "341");
  QStringList r;
  ASSERT_TRUE(GerarRemessa341(cob, r));
  ASSERT_EQ(r.size(), 4);
  EXPECT_EQ(r[0].right(6), "000001");
  EXPECT_EQ(r[1].right(6), "000002");
  EXPECT_EQ(r[2].right(6), "000003");
  // The trailer takes part in the numbering, so its sequence number is also the record count; 1 +
  // 393 + 6 fills the 400 positions.
  EXPECT_EQ(r[3], QStringLiteral("9") + QString(393, u' ') + QStringLiteral("000004"));
  EXPECT_EQ(r[1].mid(126, 13), "0000000123456");  // 1234.56 in cents
  // CNAB 400 dates have a two-digit year, 250524 for 25 May 2024; the same date takes eight digits
  // in CNAB 240.
  EXPECT_EQ(r[1].mid(173, 6), "250524");          // discount date
  EXPECT_EQ(r[2].mid(173, 6), "000000");          // no discount date
  EXPECT_EQ(r[2].mid(326, 8), "10350000");        // short postal code filled on the right
  EXPECT_EQ(r[0].mid(46, 30), QStringLiteral("FRIGORIFICO VARNO LTDA").leftJustified(30));
}

TEST_F(Remessa, SequencesAndTrailerCountsOfCnab240) {
  ThvCobranca cob;
  PreencherTitulos(cob, "104");
  QStringList r;
  ASSERT_TRUE(GerarRemessaCNAB240(cob, r));
  ASSERT_EQ(r.size(), 8);
  // Details start at index 2, after the file and batch headers. Their number runs through the
  // whole batch, 1 to 4, and does not start again with each title.
  const char* segmentos = "PQPQ";
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(r[2 + i].mid(8, 5), QString::number(i + 1).rightJustified(5, u'0'));
    EXPECT_EQ(r[2 + i].at(13), QLatin1Char(segmentos[i]));
  }
  EXPECT_EQ(r[6].mid(17, 6), "000006");  // batch: header, 4 details, trailer
  EXPECT_EQ(r[7].mid(17, 6), "000001");  // one batch
  EXPECT_EQ(r[7].mid(23, 6), "000008");  // every record of the file
  // Interest, discount, protest and write-off blocks of both titles.
  EXPECT_EQ(r[2].mid(117, 24), "102062024000000000000050");
  // A block is one code, an eight-digit date and fifteen digits of cents: 1, 25052024,
  // 000000000001000 is 10.00 until 25 May 2024. The interest block above reads the same way, 0.50
  // from 2 June.
  EXPECT_EQ(r[2].mid(141, 24), "125052024000000000001000");
  // Protest code and two digits of days, then write-off code and three digits of days: 1 05 2 000
  // protests after 5 days with no write-off days. The second title reads 3 00 1 030: no protest,
  // write-off after 30 days.
  EXPECT_EQ(r[2].mid(220, 7), "1052000");
  // Without interest the code is 4 and date and amount are zeros; an absent discount has zero for
  // its code as well.
  EXPECT_EQ(r[4].mid(117, 24), "4" + QString(23, u'0'));
  EXPECT_EQ(r[4].mid(141, 24), QString(24, u'0'));
  EXPECT_EQ(r[4].mid(220, 7), "3001030");
  EXPECT_EQ(r[4].mid(60, 2), "11");  // issued by the bank
  EXPECT_EQ(r[5].at(17), QLatin1Char('1'));  // individual payer
}

TEST(Cnab240, AgencyAccountDigitAndBlocksOfSegmentP) {
  ThvContaBancaria conta;
  conta.CodigoAgencia = QStringLiteral("1");
  conta.NumeroConta = QStringLiteral("1");
  EXPECT_EQ(cnab104::DigitoAgenciaConta(conta), "3");

  ThvCobranca cob;
  PreencherTitulos(cob, "104");
  // A reference into the collection, so the changes below are what the writer reads.
  ThvTitulo& t = cob.Titulos[0];
  t.DataVencimento = EncodeDate(2024, 5, 10);
  // Zero stands for no date. The interest keeps its code 1 and its amount, and just the eight date
  // positions become zeros: 1, 00000000, 000000000000050.
  t.DataMoraJuros = 0;  // interest without a date
  t.DataProtesto = 0;
  t.EmissaoBoleto = ebBancoReemite;
  // The movement code of this occurrence is 31, and it has to stand in both segments of the title,
  // P and Q.
  t.TipoOcorrencia = toRemessaAlterarNomeEnderecoSacado;
  t.Sacado.TipoInscricao = tiOutro;
  t.Cedente.TipoInscricao = tiOutro;
  // A test remittance is told apart by the REMESSA-TESTE text in the file header, checked last.
  cob.TipoMovimento = tmRemessaTeste;
  QStringList r;
  ASSERT_TRUE(GerarRemessaCNAB240(cob, r));
  EXPECT_EQ(r[2].mid(117, 24), "100000000000000000000050");
  EXPECT_EQ(r[2].mid(220, 3), "300");
  EXPECT_EQ(r[2].mid(60, 2), "41");
  EXPECT_EQ(r[2].mid(15, 2), "31");
  EXPECT_EQ(r[3].mid(15, 2), "31");
  EXPECT_EQ(r[3].at(17), QLatin1Char('9'));  // payer of another kind
  EXPECT_EQ(r[0].at(17), QLatin1Char('3'));  // beneficiary of another kind, both headers
  EXPECT_EQ(r[1].at(17), QLatin1Char('3'));
  EXPECT_EQ(r[0].mid(191, 20), QStringLiteral("REMESSA-TESTE").leftJustified(20));
}

// Each case spoils one thing in a valid collection of two titles, so the message shows which rule
// refused it. Several spoil the second title: by then the first one has passed, and still no part
// of a file may be left behind.
TEST_F(Remessa, RefusalsWriteNoFile) {
  struct Caso {
    const char* nome;
    std::function<void(ThvCobranca&)> preparar;
    QString mensagem;
  } casos[] = {
      {"another bank's title in a 341 file",
       [](ThvCobranca& c) { c.Titulos[1].Cedente.ContaBancaria.Banco.SetCodigo("104"); },
       QStringLiteral("Titulo não pertence ao banco 341 - Banco Itaú S.A.")},
      {"occurrence without a 341 code",
       [](ThvCobranca& c) { c.Titulos[1].TipoOcorrencia = toRemessaConcederDesconto; },
       QStringLiteral("Ocorrência inválida em remessa - Nosso número: 1002 / Seu número: PED1002")},
      {"no due date",
       [](ThvCobranca& c) { c.Titulos[1].DataVencimento = 0; },
       QStringLiteral("Título sem data de vencimento em remessa - Nosso número: 1002 / Seu número: PED1002")},
      {"negative amount",
       [](ThvCobranca& c) { c.Titulos[0].ValorAbatimento = Currency::FromCents(-1); },
       QStringLiteral("Valor inválido em remessa - Nosso número: 1001 / Seu número: PED1001")},
      {"unknown bank",
       [](ThvCobranca& c) { c.Titulos[0].Cedente.ContaBancaria.Banco.SetCodigo("999"); },
       QStringLiteral("Processamento de arquivos remessa / retorno para o banco 999 não está disponível")},
      {"bank that refuses",
       [](ThvCobranca& c) { c.Titulos[0].Cedente.ContaBancaria.Banco.SetCodigo("001"); },
       QStringLiteral("Geração de arquivo remessa não está disponível para o banco 001 - Banco do Brasil SA")},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    ThvCobranca cob;
    PreencherTitulos(cob, "341");
    cob.NomeArquivo = Arquivo("recusa.rem");
    // Runs after the titles are filled in, because it changes them through their index.
    c.preparar(cob);
    EXPECT_EQ(Mensagem([&] { cob.GerarRemessa(); }), c.mensagem);
    EXPECT_FALSE(QFile::exists(cob.NomeArquivo));
  }
}

// The bank that writes the file is found by the first title, so a foreign first title and a
// foreign second one end in different messages. The two layouts also word the refusal differently:
// CNAB 240 names the our number of the title, CNAB 400 names the bank alone.
TEST_F(Remessa, Bank104Refusals) {
  struct Caso {
    const char* nome;
    TLayoutArquivo layout;
    std::function<void(ThvCobranca&)> preparar;
    QString mensagem;
  } casos[] = {
      {"first title of another bank", laCNAB240,
       [](ThvCobranca& c) { c.Titulos[0].Cedente.ContaBancaria.Banco.SetCodigo("341"); },
       // The collection finds bank 341 by the first title, which refuses the bank-104 title.
       QStringLiteral("Titulo não pertence ao banco 341 - Banco Itaú S.A.")},
      {"second title of another bank", laCNAB240,
       [](ThvCobranca& c) { c.Titulos[1].Cedente.ContaBancaria.Banco.SetCodigo("341"); },
       QStringLiteral("O título (Nosso Número: 1002) não pertence ao banco 104 (Caixa Econ. Federal)")},
      {"account debit has no movement code", laCNAB240,
       [](ThvCobranca& c) { c.Titulos[0].TipoOcorrencia = toRemessaDebitarEmConta; },
       QStringLiteral("Ocorrência inválida em remessa - Nosso número: 1001 / Seu número: PED1001")},
      {"issue outside its values", laCNAB240,
       [](ThvCobranca& c) { c.Titulos[0].EmissaoBoleto = static_cast<TEmissaoBoleto>(9); },
       QStringLiteral("Identificação inválida de emissão de boleto em remessa - Nosso número: 1001 / "
                      "Seu número: PED1001")},
      {"CNAB 400 registers only", laCNAB400,
       [](ThvCobranca& c) { c.Titulos[1].TipoOcorrencia = toRemessaBaixar; },
       QStringLiteral("Ocorrência inválida em remessa - Nosso número: 1002 / Seu número: PED1002")},
      {"CNAB 400 title of another bank", laCNAB400,
       [](ThvCobranca& c) { c.Titulos[1].Cedente.ContaBancaria.Banco.SetCodigo("341"); },
       QStringLiteral("Titulo não pertence ao banco 104 - Caixa Econ. Federal")},
      {"CNAB 400 without due date", laCNAB400,
       [](ThvCobranca& c) { c.Titulos[0].DataVencimento = 0; },
       QStringLiteral("Título sem data de vencimento em remessa - Nosso número: 1001 / Seu número: PED1001")},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    ThvCobranca cob;
    PreencherTitulos(cob, "104");
    // GerarRemessa picks the bank 104 writer by this field, so both writers are reached through
    // the same call.
    cob.LayoutArquivo = c.layout;
    cob.NomeArquivo = Arquivo("recusa104.rem");
    c.preparar(cob);
    EXPECT_EQ(Mensagem([&] { cob.GerarRemessa(); }), c.mensagem);
    EXPECT_FALSE(QFile::exists(cob.NomeArquivo));
  }
}

// Three outcomes are kept apart here: an empty collection raises an error, a bank without a layout
// answers false with a warning, and a written file answers true with no warning. Callers that look
// just at errors would miss the second.
TEST_F(Remessa, CollectionRulesAroundTheBankWriter) {
  ThvCobranca vazia;
  vazia.NomeArquivo = Arquivo("vazia.rem");
  EXPECT_EQ(Mensagem([&] { vazia.GerarRemessa(); }),
            "Não há títulos para gerar arquivo remessa. A coleção de títulos está vazia");
  EXPECT_FALSE(QFile::exists(vazia.NomeArquivo));

  // Banks without a remittance layout answer false, write no file and say why.
  struct SemLayout {
    const char* banco;
    TLayoutArquivo layout;
    const char* aviso;
  } semLayout[] = {
      {"756", laCNAB400, "Não há layout de arquivo remessa para o banco 756 - SICOOB: nenhum arquivo foi gerado"},
      {"237", laCNAB400, "Não há layout de arquivo remessa para o banco 237 - BRADESCO S.A.: nenhum arquivo foi gerado"},
      {"748", laCNAB240, "Não há layout de arquivo remessa para o banco 748 - SICREDI: nenhum arquivo foi gerado"},
      {"104", laOutro,
       "O banco 104 - Caixa Econ. Federal gera arquivo remessa apenas nos layouts CNAB240 e CNAB400: nenhum arquivo "
       "foi gerado"},
  };
  for (const SemLayout& c : semLayout) {
    SCOPED_TRACE(c.banco);
    ThvCobranca cob;
    PreencherTitulos(cob, c.banco);
    cob.LayoutArquivo = c.layout;
    cob.NomeArquivo = Arquivo("sem-layout.rem");
    // The same collection is tried both ways: GerarRemessaComAvisos gives the reason in the list,
    // GerarRemessa gives the plain false. Neither may create the file.
    AvisosRetorno avisos;
    EXPECT_FALSE(GerarRemessaComAvisos(cob, avisos));
    EXPECT_EQ(avisos, QStringList{QString::fromUtf8(c.aviso)});
    EXPECT_FALSE(QFile::exists(cob.NomeArquivo));
    EXPECT_FALSE(cob.GerarRemessa());
    EXPECT_FALSE(QFile::exists(cob.NomeArquivo));
  }
  // A written file has nothing to say.
  ThvCobranca itau;
  PreencherTitulos(itau, "341");
  itau.NomeArquivo = Arquivo("341.rem");
  AvisosRetorno avisos;
  EXPECT_TRUE(GerarRemessaComAvisos(itau, avisos));
  EXPECT_TRUE(avisos.isEmpty());

  // A test remittance stays a test remittance.
  ThvCobranca teste;
  PreencherTitulos(teste, "341");
  teste.TipoMovimento = tmRemessaTeste;
  teste.NomeArquivo = Arquivo("teste.rem");
  EXPECT_TRUE(teste.GerarRemessa());
  EXPECT_EQ(teste.TipoMovimento, tmRemessaTeste);

  // A refused remittance leaves an existing file as it was.
  QFile antigo(Arquivo("antigo.rem"));
  ASSERT_TRUE(antigo.open(QIODevice::WriteOnly));
  antigo.write("ANTIGO\r\n");
  // Closing flushes the bytes to disk before the remittance is tried; fileName stays valid
  // afterwards.
  antigo.close();
  ThvCobranca falha;
  PreencherTitulos(falha, "341");
  // The second title is the bad one, so the refusal comes after the first title was accepted. The
  // old content survives only if the target is not truncated before the refusal.
  falha.Titulos[1].DataVencimento = 0;
  falha.NomeArquivo = antigo.fileName();
  EXPECT_THROW(falha.GerarRemessa(), Exception);
  EXPECT_EQ(LerBytes(antigo.fileName()), QByteArray("ANTIGO\r\n"));
}

// The same two titles written for both banks. Bank 653 goes through GerarRemessa and is read back
// from disk, bank 341 comes straight from its writer, so the comparison is of records, without
// line ends.
TEST_F(Remessa, Bank653DiffersOnlyInCodeAndName) {
  ThvCobranca cob;
  PreencherTitulos(cob, "653");
  cob.NomeArquivo = Arquivo("653.rem");
  ASSERT_TRUE(cob.GerarRemessa());
  const QStringList l653 = cnab::LerLinhasArquivo(cob.NomeArquivo);
  ThvCobranca itau;
  PreencherTitulos(itau, "341");
  QStringList l341;
  ASSERT_TRUE(GerarRemessa341(itau, l341));
  ASSERT_EQ(l653.size(), l341.size());
  // Three positions of code and fifteen of name, 18 in all; the parts before and after them,
  // left(76) and mid(94), have to be equal in both headers.
  EXPECT_EQ(l653[0].mid(76, 18), "653BANCO INDUSVAL ");
  EXPECT_EQ(l341[0].mid(76, 18), "341BANCO ITAU S.A.");
  EXPECT_EQ(l653[0].left(76), l341[0].left(76));
  EXPECT_EQ(l653[0].mid(94), l341[0].mid(94));
  // The two details differ in the three positions of the bank code, 139 to 141 counted from 0.
  for (int i = 1; i < 3; ++i) {
    EXPECT_EQ(l653[i].mid(139, 3), "653");
    EXPECT_EQ(l653[i].left(139), l341[i].left(139));
    EXPECT_EQ(l653[i].mid(142), l341[i].mid(142));
  }
  // Now the first title is of bank 653 and the second still of 341. Each writer therefore meets a
  // foreign title, the first for one and the second for the other, and both must refuse.
  itau.Titulos[0].Cedente.ContaBancaria.Banco.SetCodigo("653");
  QStringList r;
  EXPECT_EQ(Mensagem([&] { GerarRemessa341(itau, r); }), "Titulo não pertence ao banco 341 - Banco Itaú S.A.");
  EXPECT_EQ(Mensagem([&] { GerarRemessa653(itau, r); }),
            "Titulo não pertence ao banco 653 - Banco Indusval S. A. - Voiter");
}

// The instructions go into one field of 30 positions, parted by two blanks: 9 + 2 + 11 characters,
// then 8 blanks of filling.
TEST(Cnab400Caixa, InstructionsAndFixedFields) {
  ThvCobranca cob;
  PreencherTitulos(cob, "104");
  // Written as document kind 09 in positions 148 and 149.
  cob.Titulos[0].EspecieDocumento = edRecibo;
  QStringList r;
  ASSERT_TRUE(GerarRemessaCNAB400(cob, r));
  EXPECT_EQ(r[1].mid(76, 30), "PROTESTAR  APOS 5 DIAS        ");
  EXPECT_EQ(r[1].mid(108, 2), "01");
  EXPECT_EQ(r[1].mid(147, 2), "09");
  EXPECT_EQ(r[0].mid(79, 15), "C ECON FEDERAL ");
  EXPECT_EQ(r[0].mid(389, 5), "00042");
  EXPECT_EQ(r[1].mid(62, 11), "00000010014");  // our number and its check digit
}

TEST(Cnab400Itau, FieldEdgeCases) {
  ThvCobranca cob;
  PreencherTitulos(cob, "341");
  ThvTitulo& t = cob.Titulos[0];
  // Names go out in capitals without accents, João becoming JOAO, while the ampersand stays;
  // blanks fill the field to 30.
  t.Cedente.Nome = QStringLiteral("João & Cia");
  // A state of one letter is aligned to the right, unlike the names, which start at the left.
  t.Sacado.Endereco.Estado = QStringLiteral("S");
  t.Sacado.Endereco.CEP = QStringLiteral("1234");
  t.EspecieDocumento = edFatura;
  // The raw unit is a ten-thousandth, so 12345650 is 1234.5650, or 123456.5 cents, written as
  // 123457.
  t.ValorDocumento = Currency::FromRaw(12345650);  // 1234.565 rounds half up
  QStringList r;
  ASSERT_TRUE(GerarRemessa341(cob, r));
  EXPECT_EQ(r[0].mid(46, 30), QStringLiteral("JOAO & CIA") + QString(20, u' '));
  EXPECT_EQ(r[1].mid(349, 2), " S");
  EXPECT_EQ(r[1].mid(326, 8), "12340000");
  EXPECT_EQ(r[1].mid(147, 2), "99");
  EXPECT_EQ(r[1].mid(126, 13), "0000000123457");
}

// A value whose significant digits do not fit its field is refused, naming the
// title, instead of losing its leading digits; no file is written.
TEST_F(Remessa, ValuesThatDoNotFitAreRefusedNotCut) {
  // Each value is just past its field or has significant digits beyond it: 120 days in 2
  // positions, 1000 in 3, 10^15 cents (16 digits) in 15. The file number belongs to no title, so
  // its two messages end without naming one. An agency too long for the headers is reported with
  // the first title, which supplies it.
  struct Caso {
    const char* nome;
    const char* banco;
    TLayoutArquivo layout;
    std::function<void(ThvCobranca&)> preparar;
    QString mensagem;
  } casos[] = {
      {"120 days to protest", "104", laCNAB240,
       [](ThvCobranca& c) { c.Titulos[0].DataProtesto = c.Titulos[0].DataVencimento + 120; },
       QStringLiteral("Dias para protesto (120) não cabe nas 2 posições do arquivo remessa - Nosso número: 1001 / "
                      "Seu número: PED1001")},
      {"1000 days to write off", "104", laCNAB240,
       [](ThvCobranca& c) { c.Titulos[1].DataBaixa = c.Titulos[1].DataVencimento + 1000; },
       QStringLiteral("Dias para baixa (1000) não cabe nas 3 posições do arquivo remessa - Nosso número: 1002 / "
                      "Seu número: PED1002")},
      {"amount beyond 15 digits", "104", laCNAB240,
       [](ThvCobranca& c) { c.Titulos[1].ValorDocumento = Currency::FromCents(1000000000000000); },
       QStringLiteral("Valor do documento (10000000000000,00) não cabe nas 15 posições do arquivo remessa - "
                      "Nosso número: 1002 / Seu número: PED1002")},
      {"interest beyond 13 digits", "341", laCNAB400,
       [](ThvCobranca& c) { c.Titulos[0].ValorMoraJuros = Currency::FromCents(12345678901234); },
       QStringLiteral("Juros de mora (123456789012,34) não cabe nas 13 posições do arquivo remessa - "
                      "Nosso número: 1001 / Seu número: PED1001")},
      {"bank 104 our number with digits past the modality", "104", laCNAB240,
       [](ThvCobranca& c) { c.Titulos[1].NossoNumero = QStringLiteral("14123400000000001"); },
       QStringLiteral("Nosso número (14123400000000001) não cabe nas 11 posições do arquivo remessa - "
                      "Nosso número: 14123400000000001 / Seu número: PED1002")},
      {"bank 104 our number of 18 digits", "104", laCNAB400,
       [](ThvCobranca& c) { c.Titulos[0].NossoNumero = QStringLiteral("114000000000000001"); },
       QStringLiteral("Nosso número (114000000000000001) não cabe nas 10 posições do arquivo remessa - "
                      "Nosso número: 114000000000000001 / Seu número: PED1001")},
      {"bank 341 our number of nine digits", "341", laCNAB400,
       [](ThvCobranca& c) { c.Titulos[1].NossoNumero = QStringLiteral("123456789"); },
       QStringLiteral("Nosso número (123456789) não cabe nas 8 posições do arquivo remessa - "
                      "Nosso número: 123456789 / Seu número: PED1002")},
      {"agency of six digits in the headers", "104", laCNAB240,
       [](ThvCobranca& c) { c.Titulos[0].Cedente.ContaBancaria.CodigoAgencia = QStringLiteral("123456"); },
       QStringLiteral("Agência (123456) não cabe nas 5 posições do arquivo remessa - Nosso número: 1001 / "
                      "Seu número: PED1001")},
      {"payer's registration number", "341", laCNAB400,
       [](ThvCobranca& c) { c.Titulos[1].Sacado.NumeroCPFCGC = QStringLiteral("123456789012345"); },
       QStringLiteral("CPF/CNPJ do pagador (123456789012345) não cabe nas 14 posições do arquivo remessa - "
                      "Nosso número: 1002 / Seu número: PED1002")},
      {"file number of seven digits", "104", laCNAB240,
       [](ThvCobranca& c) { c.NumeroArquivo = 1234567; },
       QStringLiteral("Número do arquivo (1234567) não cabe nas 6 posições do arquivo remessa")},
      {"file number of six digits in CNAB 400", "104", laCNAB400,
       [](ThvCobranca& c) { c.NumeroArquivo = 123456; },
       QStringLiteral("Número do arquivo (123456) não cabe nas 5 posições do arquivo remessa")},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    ThvCobranca cob;
    PreencherTitulos(cob, c.banco);
    cob.LayoutArquivo = c.layout;
    cob.NomeArquivo = Arquivo("nao_cabe.rem");
    c.preparar(cob);
    EXPECT_EQ(Mensagem([&] { cob.GerarRemessa(); }), c.mensagem);
    EXPECT_FALSE(QFile::exists(cob.NomeArquivo));
  }
}

// What fits is written: 99 days, leading zeros beyond the field, and the 17-digit our
// number of an ordinary bank 104 slip (modality and zeros beyond the field).
TEST(Remessa104, OrdinarySlipsStillGoIntoTheFile) {
  // r[2] and r[4] are the P segments of the two titles; the Q segments stand between them.
  ThvCobranca cob;
  PreencherTitulos(cob, "104");
  ThvTitulo& a = cob.Titulos[0];
  // The first two digits are the modality. The other fifteen are 000000000000123, whose last
  // eleven make the field; the four dropped ones are zeros, so nothing significant is lost.
  a.NossoNumero = QStringLiteral("14000000000000123");
  // 99 is the largest count the two positions hold. It is written after the protest code as 199,
  // and the 999 days to write-off below give 1999 in the same way.
  a.DataProtesto = a.DataVencimento + 99;
  ThvTitulo& b = cob.Titulos[1];
  b.NossoNumero = QStringLiteral("24000000012345678");
  b.DataBaixa = b.DataVencimento + 999;
  QStringList r;
  ASSERT_TRUE(GerarRemessaCNAB240(cob, r));
  EXPECT_EQ(r[2].mid(46, 11), "00000000123");
  EXPECT_EQ(r[2].mid(220, 3), "199");
  EXPECT_EQ(r[4].mid(46, 11), "00012345678");
  EXPECT_EQ(r[4].mid(223, 4), "1999");
  // r still holds the CNAB 240 records. The detail is expected at index 1, so the writer has to
  // start the list afresh and not append to it.
  ASSERT_TRUE(GerarRemessaCNAB400(cob, r));
  EXPECT_EQ(r[1].mid(62, 11), "00000001231");  // ten digits and the slip's check digit
  EXPECT_EQ(a.DigitoNossoNumero(), "1");

  ThvCobranca itau;
  PreencherTitulos(itau, "341");
  // Twelve digits in a field of 8 are accepted because the four in front are zeros.
  itau.Titulos[0].NossoNumero = QStringLiteral("000012345678");
  ASSERT_TRUE(GerarRemessa341(itau, r));
  EXPECT_EQ(r[1].mid(62, 8), "12345678");
}

namespace {
// A valid title built only if the writer reaches it.
class TituloBarato : public ThvTituloAdiado {
 public:
  // Sets what a record cannot do without, the bank, our number and due date, so a writer that did
  // reach this title would not refuse it for lack of them.
  void Preencher(ThvTitulo& t) const override {
    t.Cedente.ContaBancaria.Banco.SetCodigo(QStringLiteral("104"));
    t.NossoNumero = QStringLiteral("1");
    t.DataVencimento = EncodeDate(2024, 6, 1);
  }
};
}  // namespace

// The single batch of a CNAB 240 remittance numbers its records in five digits:
// 49,999 titles make records up to 99,998 (the benchmark writes such files), one
// more is refused before any record is made.
TEST(Remessa104, Cnab240HoldsAtMost49999Titles) {
  ThvCobranca cob;
  cob.LayoutArquivo = laCNAB240;
  // Deferred titles keep 50000 entries cheap: the list owns small objects, and no title has to be
  // built for the count to be refused. Two records for each would need numbers up to 100000, one
  // past what five digits hold.
  for (int i = 0; i < 50000; ++i) cob.Titulos.AddAdiado(std::make_unique<TituloBarato>());
  QStringList r;
  EXPECT_EQ(Mensagem([&] { GerarRemessaCNAB240(cob, r); }),
            "Uma remessa CNAB 240 comporta até 49999 títulos (o lote único numera seus registros com 5 dígitos); "
            "a coleção tem 50000");
  // The list stays empty, without even the headers, so the count has to be checked before the
  // first record.
  EXPECT_TRUE(r.isEmpty());
}

// Each segment P carries the agency/account digit of its own title's account, also
// when the accounts of a file change from title to title.
TEST(Remessa104, AgencyAccountDigitFollowsEachTitlesAccount) {
  ThvCobranca cob;
  PreencherTitulos(cob, "104");  // agency 1234, account 12345: digit 1
  ThvTitulo t;
  // Copies the first title with its agency digit 5 and account digit 6, which therefore appear
  // again in the changed account below.
  t.Assign(cob.Titulos[0]);
  t.Cedente.ContaBancaria.CodigoAgencia = QStringLiteral("1");
  t.Cedente.ContaBancaria.NumeroConta = QStringLiteral("1");  // digit 3
  // Makes room at index 1, moving the original second title to index 2. The changed account then
  // lies between two equal ones, and a digit carried over from the title before would show in r[4]
  // or r[6].
  cob.Titulos.Insert(1, new ThvTitulo);
  cob.Titulos[1].Assign(t);
  QStringList r;
  ASSERT_TRUE(GerarRemessaCNAB240(cob, r));
  EXPECT_EQ(r[0].at(71), QLatin1Char('1'));  // file header: the first title's
  // Agency 01234 and its digit 5, account 000000012345 and its digit 6, then the agency/account
  // digit 1. In r[4] the same split gives 00001 5, 000000000001 6 and 3.
  EXPECT_EQ(r[2].mid(17, 20), "01234500000001234561");
  EXPECT_EQ(r[4].mid(17, 20), "00001500000000000163");
  EXPECT_EQ(r[6].mid(17, 20), "01234500000001234561");
}

namespace {
// A title of the collection kept as a record: the template with its own our number.
class TituloNumerado : public ThvTituloAdiado {
 public:
  // Keeps a reference to the template, not a copy: the template must outlive every title made from
  // it.
  TituloNumerado(const ThvTitulo& modelo, int numero) : modelo_(modelo), numero_(numero) {}
  // The result depends on the template and the number alone, so a title that was freed can be
  // built again with the same content. The number is set after Assign, which would otherwise
  // overwrite it.
  void Preencher(ThvTitulo& t) const override {
    t.Assign(modelo_);
    t.NossoNumero = QString::number(numero_);
  }

 private:
  const ThvTitulo& modelo_;
  int numero_;
};
}  // namespace

// A collection whose titles are built as reached, more of them than the list keeps
// built at once: every writer goes through all of them and closes the file with the
// first title's data, though that title was freed meanwhile.
TEST(RemessaBancos, TitlesBuiltAsReachedAreWrittenInOrder) {
  // More than twice what the list keeps built, so the first title has been freed by the time the
  // trailer is made, and a writer holding a reference to it would read a dead object.
  constexpr int kTitulos = 2 * ThvTituloList::kConstruidos + 3;
  struct Caso {
    const char* banco;
    TLayoutArquivo layout;
    bool (*gerar)(const ThvCobranca&, QStringList&);
    // nossoDe counts from 0. For CNAB 400 of bank 104 the length is 10, not 11, to leave out the
    // check digit that follows the number.
    int largura, nossoDe, nossoTamanho, registrosPorTitulo;
  } casos[] = {
      {"341", laCNAB400, GerarRemessa341, 400, 62, 8, 1},
      {"104", laCNAB400, GerarRemessaCNAB400, 400, 62, 10, 1},
      {"104", laCNAB240, GerarRemessaCNAB240, 240, 46, 11, 2},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.largura == 240 ? "104 CNAB 240" : c.banco);
    // Declared before cob on purpose: locals are destroyed in reverse order, so the titles that
    // refer to this template go first.
    ThvCobranca modelo;
    PreencherTitulos(modelo, c.banco);
    ThvCobranca cob;
    cob.LayoutArquivo = c.layout;
    // Date and number of the file go into the header, so they have to match the template's for the
    // header comparison below.
    cob.DataArquivo = modelo.DataArquivo;
    cob.NumeroArquivo = modelo.NumeroArquivo;
    for (int i = 1; i <= kTitulos; ++i) cob.Titulos.AddAdiado(std::make_unique<TituloNumerado>(modelo.Titulos[0], i));
    QStringList r;
    ASSERT_TRUE(c.gerar(cob, r));
    // There are as many trailers as headers, hence the factor 2 in the size: n + 2 records for
    // CNAB 400 and 2n + 4 for CNAB 240.
    const int cabecalhos = c.largura == 240 ? 2 : 1;
    ASSERT_EQ(r.size(), kTitulos * c.registrosPorTitulo + 2 * cabecalhos);
    // Looks at the first record of each title, which for CNAB 240 is segment P, and skips Q.
    // Titles are numbered from 1, so index i must carry i + 1; toInt drops the leading zeros.
    for (int i = 0; i < kTitulos; ++i)
      ASSERT_EQ(r[cabecalhos + i * c.registrosPorTitulo].mid(c.nossoDe, c.nossoTamanho).toInt(), i + 1) << i;
    QStringList esperado;
    ASSERT_TRUE(c.gerar(modelo, esperado));  // the same beneficiary in the header
    EXPECT_EQ(r[0], esperado[0]);
    // The total counts headers and trailers too. CNAB 240 has it in the middle of the file
    // trailer, CNAB 400 as the sequence number in the last six positions.
    if (c.largura == 240) EXPECT_EQ(r.last().mid(23, 6), QString::number(r.size()).rightJustified(6, u'0'));
    else EXPECT_EQ(r.last().right(6), QString::number(r.size()).rightJustified(6, u'0'));
  }
}
