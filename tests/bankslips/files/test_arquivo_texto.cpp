// Text files of the bank files: encoding, line ends, field conventions, and the
// dataset-to-API field maps.
#include <gtest/gtest.h>

#include <iconv.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "bankslips/files/ArquivoTexto.h"
#include "bankslips/files/Campos.h"
#include "bankslips/files/DeDadosParaJSON.h"
#include "ImprimirQt.h"

using namespace varno::bankslips;
using namespace varno::bankslips::cnab;

namespace {

// Builds raw bytes from ints, so values above 127 need no cast at the call and zero bytes are
// kept, as the UTF-16 cases require.
QByteArray Bytes(std::initializer_list<int> bs) {
  QByteArray b;
  for (int x : bs) b.append(static_cast<char>(x));
  return b;
}

}  // namespace

// The euro sign has its own byte, 0x80. A character without a place in the code page raises an
// error; it is not replaced by a question mark, which would change the data unnoticed.
TEST(Windows1252, EncodesAccentsAndRefusesWhatTheCodePageLacks) {
  EXPECT_EQ(ParaWindows1252(QStringLiteral("São João €")),
            Bytes({'S', 0xE3, 'o', ' ', 'J', 'o', 0xE3, 'o', ' ', 0x80}));
  EXPECT_EQ(ParaWindows1252(QStringLiteral("ABC 123")), QByteArray("ABC 123"));
  EXPECT_THROW(ParaWindows1252(QStringLiteral("Ação ✓")), ErroArquivoTexto);
}

TEST(Windows1252, DecodesEveryByteIncludingTheUndefinedOnes) {
  EXPECT_EQ(DeWindows1252(Bytes({'S', 0xE3, 'o', 0x80, 0x96})), QStringLiteral("São€–"));
  // 0x81 is undefined in the code page: kept as U+0081, and the text after it survives.
  const QString s = DeWindows1252(Bytes({'A', 0x81, 'B', 0x9D, 0xE7}));
  ASSERT_EQ(s.size(), 5);
  EXPECT_EQ(s.at(1).unicode(), 0x81);
  EXPECT_EQ(s.at(3).unicode(), 0x9D);
  EXPECT_EQ(s.at(4), QChar(0xE7));
}

// The mark is consumed and does not appear in the text. Without one the bytes are taken as
// Windows-1252 even when they form valid UTF-8, so C3 A7 gives two characters.
TEST(TextoArquivo, ByteOrderMarkSelectsTheEncoding) {
  struct Caso {
    const char* nome;
    QByteArray bytes;
    QString esperado;
  } casos[] = {
      {"utf8 bom", Bytes({0xEF, 0xBB, 0xBF, 'A', 0xC3, 0xA7}), QStringLiteral("Aç")},
      {"utf16 le", Bytes({0xFF, 0xFE, 'A', 0, 0xE7, 0}), QStringLiteral("Aç")},
      {"utf16 be", Bytes({0xFE, 0xFF, 0, 'A', 0, 0xE7}), QStringLiteral("Aç")},
      {"utf16 odd byte dropped", Bytes({0xFF, 0xFE, 'A', 0, 'B'}), QStringLiteral("A")},
      {"no bom is cp1252", Bytes({'A', 0xE7}), QStringLiteral("Aç")},
      {"utf8 without bom read as cp1252", Bytes({0xC3, 0xA7}), QStringLiteral("Ã§")},
      {"empty", QByteArray(), QString()},
  };
  for (const Caso& c : casos) EXPECT_EQ(DecodificarTexto(c.bytes), c.esperado) << c.nome;
}

// A line end closes a line and does not open another, so "a\r\nb\r\n" has two lines, "\n" has one
// empty line and "" has none. CR followed by LF is a single end; LF followed by CR is two, which
// leaves an empty line between them.
TEST(TextoArquivo, SplitsAtCrLfCrAndLf) {
  struct Caso {
    QString texto;
    QStringList linhas;
  } casos[] = {
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\rb\nc", {"a", "b", "c"}},
      {"a\n\nb", {"a", "", "b"}},
      {"a\r\n\r\n", {"a", ""}},
      {"\n", {""}},
      {"", {}},
      {"a\n\rb", {"a", "", "b"}},
  };
  for (const Caso& c : casos) EXPECT_EQ(SepararLinhas(c.texto), c.linhas) << c.texto.toStdString();
}

// Every encoding is read as a stream, UTF-16 included: whatever the block size (line
// ends, characters and surrogate pairs cut between blocks), the lines are those of
// the whole text, and a line past the longest record is cut, not held.
TEST(TextoArquivo, EveryEncodingIsReadAsAStream) {
  // Eight lines: the fourth and sixth are empty, the fifth holds a character that takes a
  // surrogate pair, the seventh is ten characters too long and the last has no line end.
  const QString texto = QStringLiteral("AÇÃO €\r\nB\rC\n\nD \U0001F600 E\r\n\r") +
                        QString(FonteArquivo::kLinhaMaxima + 10, u'L') + QStringLiteral("\nfim");
  // Writes each UTF-16 code unit as two bytes after the matching mark. The character outside the
  // basic plane is already two QChars, so it needs no special handling.
  const auto utf16 = [&](bool le) {
    QByteArray b = le ? Bytes({0xFF, 0xFE}) : Bytes({0xFE, 0xFF});
    for (QChar c : texto) {
      const char lo = static_cast<char>(c.unicode() & 0xFF), hi = static_cast<char>(c.unicode() >> 8);
      b.append(le ? lo : hi).append(le ? hi : lo);
    }
    return b;
  };
  // The Windows-1252 row drops the emoji, which that code page lacks and ParaWindows1252 would
  // refuse; the number of lines stays the same.
  struct Caso {
    const char* nome;
    QByteArray bytes;
  } casos[] = {
      {"utf-16 le", utf16(true)},
      {"utf-16 be", utf16(false)},
      {"utf-16 le, odd last byte", utf16(true) + "X"},
      {"utf-8", Bytes({0xEF, 0xBB, 0xBF}) + texto.toUtf8()},
      {"cp1252", ParaWindows1252(QString(texto).remove(QStringLiteral("\U0001F600")))},
  };
  QTemporaryDir dir;
  const QString nome = dir.filePath(QStringLiteral("retorno.ret"));
  for (const Caso& c : casos) {
    QFile f(nome);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(c.bytes);
    // Closing flushes the buffered bytes, so the reader below sees the complete file.
    f.close();
    // The expected lines come from the whole-text path, so the test checks that both ways of
    // reading agree.
    QStringList esperadas = SepararLinhas(DecodificarTexto(c.bytes));
    ASSERT_EQ(esperadas.size(), 8) << c.nome;
    // The stream returns one character more than kLinhaMaxima for an overlong line, so a caller
    // can still tell it from a line of exactly the longest length.
    esperadas[6].truncate(FonteArquivo::kLinhaMaxima + 1);
    // A block of 1 splits every CR LF, UTF-16 unit and UTF-8 sequence; the other small sizes move
    // the cuts to different places, and the large ones take in much of the file at once.
    for (qsizetype bloco : {qsizetype(1), qsizetype(2), qsizetype(3), qsizetype(4), qsizetype(5), qsizetype(7),
                            qsizetype(4096), FonteArquivo::kBlocoPadrao}) {
      SCOPED_TRACE(std::string(c.nome) + ", block " + std::to_string(bloco));
      // A new source for each block size starts again from the first byte, mark included.
      FonteArquivo fonte(nome, bloco);
      QStringList lidas;
      QString linha;
      while (fonte.Proxima(linha)) lidas << linha;
      EXPECT_EQ(lidas, esperadas);
    }
  }
}

TEST(TextoArquivo, WritesCrLfAfterEveryLineAndReplacesTheFile) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString nome = dir.filePath(QStringLiteral("remessa ção.rem"));
  {
    QFile f(nome);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Longer than the new content, so old bytes left behind would show up in the comparison below.
    f.write("old content that is longer than the new one\r\n");
  }
  // The last line gets its CR LF too, and Ç is written as the single byte 0xC7.
  GravarLinhasArquivo(nome, {QStringLiteral("AB"), QStringLiteral("Ç")});
  QFile f(nome);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), Bytes({'A', 'B', '\r', '\n', 0xC7, '\r', '\n'}));
  EXPECT_EQ(LerLinhasArquivo(nome), (QStringList{"AB", "Ç"}));
  // Only the file itself is there: the temporary one was renamed over it.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1);
}

TEST(TextoArquivo, UnwritableOrMissingFilesSaySo) {
  QTemporaryDir dir;
  EXPECT_THROW(LerLinhasArquivo(dir.filePath("none.ret")), ErroArquivoTexto);
  // A missing folder is reported, not created.
  EXPECT_THROW(GravarLinhasArquivo(dir.filePath("no/such/folder/x.rem"), {"A"}), ErroArquivoTexto);
  // A line that the code page cannot hold leaves the old file as it was.
  const QString nome = dir.filePath("keep.rem");
  GravarLinhasArquivo(nome, {"OLD"});
  EXPECT_THROW(GravarLinhasArquivo(nome, {"NEW ✓"}), ErroArquivoTexto);
  EXPECT_EQ(LerLinhasArquivo(nome), QStringList{"OLD"});
}

// Both positions are inclusive: 2 to 4 of "ABCDEF" is "BCD". A range that runs past the end gives
// what is there, possibly nothing, and a single position past the end gives a null QChar, so short
// lines raise no error here.
TEST(Campos, CutsByPositionsFromOneWithShortLines) {
  EXPECT_EQ(Cortar("ABCDEF", 2, 4), "BCD");
  EXPECT_EQ(Cortar("ABCDEF", 5, 9), "EF");
  EXPECT_EQ(Cortar("ABCDEF", 7, 9), "");
  EXPECT_EQ(Cortar("", 1, 1), "");
  EXPECT_EQ(CaractereEm("ABC", 3), QChar(u'C'));
  EXPECT_EQ(CaractereEm("ABC", 4), QChar());
}

// Input is in ten-thousandths, so 12350 is 123.5 cents and becomes 124. A value wider than the
// field loses its high digits without an error: 1234567890123456 cents in 13 places keeps
// 4567890123456.
TEST(Campos, CentsAreRoundedHalvesAwayFromZeroAndZeroFilled) {
  struct Caso {
    std::int64_t dezMilesimos;
    int largura;
    const char* esperado;
  } casos[] = {
      {12345600, 13, "0000000123456"},  // 1234.56
      {0, 15, "000000000000000"},
      {5000, 15, "000000000000050"},  // 0.50
      {12349, 13, "0000000000123"},   // 1.2349 -> 123
      {12350, 13, "0000000000124"},   // 1.2350 -> 124 (half up)
      {12351, 13, "0000000000124"},
      {123456789012345600LL, 13, "4567890123456"},  // rightmost digits kept
  };
  for (const Caso& c : casos) EXPECT_EQ(EmCentavos(c.dezMilesimos, c.largura), c.esperado);
  EXPECT_EQ(Centavos(-12350), -124);
}

// The result is in ten-thousandths, so the digits read as cents are multiplied by 100. A written
// point does not replace the implied decimals: "12.5" is 12.5 cents, hence 1250.
TEST(Campos, AmountsOfReturnFilesHaveTwoImpliedDecimals) {
  EXPECT_EQ(LerValor("0000000012345"), 1234500);  // 123.45
  EXPECT_EQ(LerValor("000000000000000"), 0);
  EXPECT_EQ(LerValor("   12345"), 1234500);
  EXPECT_EQ(LerValor("999999999999999"), 99999999999999900LL);
  EXPECT_EQ(LerValor("12.5"), 1250);
  EXPECT_EQ(LerValor("-100"), -10000);
  // A blank field is an error, not zero, so a caller that accepts blanks has to test for them
  // first.
  for (const char* ruim : {"", "   ", "12A45", "1 2", "+", "."})
    EXPECT_THROW(LerValor(ruim), EConvertError) << ruim;
  EXPECT_THROW(LerValor("9999999999999999999999"), EConvertError);
}

// Outer spaces and leading zeros are accepted; a decimal point is not, even for a whole value. The
// eleven nines do not fit a 32-bit int and raise the error instead of wrapping.
TEST(Campos, IntegersAreStrict) {
  EXPECT_EQ(LerInteiro("06"), 6);
  EXPECT_EQ(LerInteiro(" 42 "), 42);
  EXPECT_EQ(LerInteiro("00042"), 42);
  for (const char* ruim : {"", "  ", "0A", "1.0", "99999999999"})
    EXPECT_THROW(LerInteiro(ruim), EConvertError) << ruim;
}

TEST(Campos, TwoDigitYearsPivotAt69) {
  EXPECT_EQ(AnoComPivo(69), 2069);
  EXPECT_EQ(AnoComPivo(70), 1970);
  EXPECT_EQ(AnoComPivo(0), 2000);
  EXPECT_EQ(AnoComPivo(99), 1999);
  // The second argument is the position, from one, where the date starts; the X shows that what
  // stands before it is ignored.
  EXPECT_EQ(LerDataDDMMAA("X311269", 2), QDate(2069, 12, 31));
  EXPECT_EQ(LerDataDDMMAA("010170", 1), QDate(1970, 1, 1));
  EXPECT_EQ(LerDataDDMMAAAA("10052024", 1), QDate(2024, 5, 10));
  // Zeros and blanks, common ways to write "no date", raise the error just as 31 February and a
  // cut-off field do, so optional dates must be checked before the call.
  for (const char* ruim : {"000000", "      ", "310224", "1503", "AB0324"})
    EXPECT_THROW(LerDataDDMMAA(ruim, 1), EConvertError) << ruim;
  EXPECT_THROW(LerDataDDMMAAAA("00000000", 1), EConvertError);
}

TEST(Campos, DatePatterns) {
  // Two digits drop the century: 1899 is written as 99, which AnoComPivo would read back as 1999.
  EXPECT_EQ(DDMMAA(QDate(1899, 12, 30)), "301299");
  EXPECT_EQ(DDMMAA(QDate(2024, 3, 5)), "050324");
  EXPECT_EQ(DDMMAAAA(QDate(2024, 3, 5)), "05032024");
  EXPECT_EQ(HHMMSS(QTime(9, 5, 7)), "090507");
}

// In the title list the string of an entry equals its dataset column name, which may be empty,
// while the API name is always set. Positions count from zero, so the map's row 23 is index 22.
TEST(CamposJSON, ListsHoldTheirEntriesInOrder) {
  const TListaCamposJSON& t = ListaCamposTitulo();
  ASSERT_EQ(t.Count(), 58);
  int vazias = 0;
  int naoTexto = 0;
  for (int i = 0; i < t.Count(); ++i) {
    EXPECT_EQ(t.Strings(i), t.Objects(i)->NomeColunaDataSet());
    EXPECT_FALSE(t.Objects(i)->NomeColunaAPI().isEmpty());
    if (t.Strings(i).isEmpty()) ++vazias;
    if (t.Objects(i)->TipoDoCampoJSON() != TJSONTipoCampo::tpString) ++naoTexto;
  }
  EXPECT_EQ(vazias, 26);  // rows 26, 29-34 and 40-58 of the map
  EXPECT_EQ(naoTexto, 1);
  const int valor = t.IndexOf("VALOR");
  ASSERT_EQ(valor, 22);
  EXPECT_EQ(t.Objects(valor)->NomeColunaAPI(), "TituloValor");
  EXPECT_EQ(t.Objects(valor)->TipoDoCampoJSON(), TJSONTipoCampo::tpMoney);
  EXPECT_EQ(t.Strings(0), "LOCAL_PAGAMENTO");
  EXPECT_EQ(t.Objects(57)->NomeColunaAPI(), "TituloTipoCobranca");

  ASSERT_EQ(ListaCamposImpressao().Count(), 1);
  EXPECT_EQ(ListaCamposImpressao().Objects(0)->TipoDoCampoJSON(), TJSONTipoCampo::tpInteger);
  EXPECT_EQ(ListaCamposImpressao().Objects(0)->NomeColunaAPI(), "TipoImpressao");

  // These three lists work the other way round from the title list: the string is the key itself,
  // and both column names in the object are empty.
  struct Lista {
    const TListaCamposJSON& lista;
    int tamanho;
    const char* ultima;
  } listas[] = {{ListaCamposCedente(), 11, "CedenteEmail"},
                {ListaCamposConta(), 10, "ContaImpressaoAtualizada"},
                {ListaCamposConvenio(), 15, "ConvenioNossoNumeroBanco"}};
  for (const Lista& l : listas) {
    ASSERT_EQ(l.lista.Count(), l.tamanho);
    EXPECT_EQ(l.lista.Strings(l.tamanho - 1), l.ultima);
    for (int i = 0; i < l.lista.Count(); ++i) {
      EXPECT_TRUE(l.lista.Objects(i)->NomeColunaDataSet().isEmpty());
      EXPECT_TRUE(l.lista.Objects(i)->NomeColunaAPI().isEmpty());
    }
  }
  // The index is used unchecked, so k must be a key of the list.
  const auto tipo = [](const TListaCamposJSON& l, const char* k) {
    return l.Objects(l.IndexOf(k))->TipoDoCampoJSON();
  };
  EXPECT_EQ(tipo(ListaCamposConta(), "ContaValidacaoAtiva"), TJSONTipoCampo::tpBoolean);
  EXPECT_EQ(tipo(ListaCamposConta(), "ContaTipo"), TJSONTipoCampo::tpString);
  EXPECT_EQ(tipo(ListaCamposConvenio(), "Conta"), TJSONTipoCampo::tpInteger);
  EXPECT_EQ(tipo(ListaCamposConvenio(), "ConvenioDensidaDeRemessa"), TJSONTipoCampo::tpInteger);
  EXPECT_EQ(tipo(ListaCamposConvenio(), "ConvenioUtilizaVan"), TJSONTipoCampo::tpBoolean);
}

TEST(CamposJSON, FillsApiFieldsFromARow) {
  // The lower-case "valor" still finds VALOR, and its money type rounds 150.456 to 150.46. OUTRA
  // has no entry in the map and is skipped, which with the null CEP leaves two fields.
  const LinhaDados linha = {{"valor", QVariant(150.456)},
                            {"NOME_CLIENTE", QVariant(QStringLiteral("Açougue Boi"))},
                            {"CEP", QVariant()},
                            {"OUTRA", QVariant(1)}};
  const QJsonObject j = PreencherJSON(ListaCamposTitulo(), linha);
  EXPECT_EQ(j.size(), 2);
  EXPECT_DOUBLE_EQ(j.value("TituloValor").toDouble(), 150.46);
  EXPECT_EQ(j.value("SacadoNome").toString(), QStringLiteral("Açougue Boi"));
  EXPECT_FALSE(j.contains("SacadoEnderecoCep"));  // null value left out
  // The text "2" must arrive as a JSON number: toInteger() on a JSON string would return 0.
  EXPECT_EQ(PreencherJSON(ListaCamposImpressao(), {{"TIPO_IMPRESSAO_VESTRANIC", "2"}})
                .value("TipoImpressao")
                .toInteger(),
            2);
}

// Every byte decodes as the system's converter says (the five bytes the code page
// leaves undefined stay their control code points).
TEST(Windows1252, EveryByteAgreesWithIconv) {
  iconv_t cd = iconv_open("UTF-8", "WINDOWS-1252");
  ASSERT_NE(cd, reinterpret_cast<iconv_t>(-1));
  for (int b = 1; b < 256; ++b) {
    // iconv advances the pointers and lowers the counts it is given, so they are set up anew for
    // every byte.
    char entrada[1] = {static_cast<char>(b)};
    char saida[8];
    char* in = entrada;
    char* out = saida;
    size_t inLeft = 1, outLeft = sizeof saida;
    const QString obtido = DeWindows1252(QByteArray(1, static_cast<char>(b)));
    // Stops here if the byte was dropped or expanded, since at(0) below needs a character to
    // exist.
    ASSERT_EQ(obtido.size(), 1) << b;
    if (iconv(cd, &in, &inLeft, &out, &outLeft) == static_cast<size_t>(-1)) {
      EXPECT_EQ(obtido.at(0).unicode(), b) << b;  // undefined in the code page
      continue;
    }
    // The output has no terminator; its length is the buffer size less what iconv left free.
    EXPECT_EQ(obtido, QString::fromUtf8(saida, static_cast<qsizetype>(sizeof saida - outLeft))) << b;
  }
  iconv_close(cd);
}
