/*
 * Prints freight bills from an in-memory host into a text file and checks it page by page against
 * stored pages, for two layouts of 36 and 48 lines. Tests adjust the host's rows, selection or
 * filter first and then call a print helper, which builds the callback record from that state. The
 * file is read back with readPages, while the host's call log shows which bills and properties
 * were asked for and that the list was refreshed. One connection and its receivable titles serve
 * the whole suite; the host and the output folder are new for each test.
 */
#include "freightbill/FreteCTRC.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstddef>
#include <stdexcept>
#include <string>

#include "TestDb.h"
#include "TestHost.h"
#include "platform/db/Connection.h"

using namespace varno;
using varno::test::TestHost;

namespace {

// Loads one stored page as lines. A file that cannot be opened is reported here and yields an
// empty list, so the line count check in comparePage stops the comparison as well.
QStringList expectedPage(const char* name) {
  QFile f(QStringLiteral(FRETE_DATA_DIR "/") + QLatin1String(name));
  EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name;
  QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
  // The newline that ends the file leaves one empty piece after the split. Only that piece goes,
  // so blank lines at the foot of the page still count.
  if (!lines.isEmpty() && lines.back().isEmpty()) lines.removeLast();
  return lines;
}

QString rtrim(const QString& s) {
  int e = s.size();
  while (e > 0 && s[e - 1] == QLatin1Char(' ')) --e;
  return s.left(e);
}

// A failed count check returns from this helper alone, not from the calling test, and keeps the
// loop from indexing past either list.
void comparePage(const QStringList& actual, const QStringList& expected, int lines, const char* what) {
  ASSERT_EQ(actual.size(), lines) << what;
  ASSERT_EQ(expected.size(), lines) << what;
  for (int i = 0; i < lines; ++i) {
    // The full width is checked before trimming, since the comparison below drops the padding of
    // the printed line. The stored line is not trimmed, so the expected files must carry no blanks
    // at line ends.
    EXPECT_EQ(actual[i].size(), 140) << what << " line " << i + 1;
    EXPECT_EQ(rtrim(actual[i]).toStdString(), expected[i].toStdString()) << what << " line " << i + 1;
  }
}

// "Data_Base" opened with a test login; the receivable titles that say how the
// freight invoices are charged.
class FreteCTRC : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    conn_ = new db::Connection("Data_Base");
    conn_->setParamLines({"SERVER NAME=" + test::host() + ":" + test::port(),
                          "DATABASE NAME=" + test::databaseName(), "USER NAME=ADMIN",
                          "PASSWORD=" + test::password("ADMIN")});
    conn_->open();
    // Invoice 7001 has no title here, and the tests that expect "AV" for it depend on that.
    test::superExec(
        "INSERT INTO varno_fin.especie_cobranca (id_especie_cobranca, descricao, tipo) VALUES "
        "  (901, 'Boleto', 'CO'), (902, 'Dinheiro', 'av'), (903, 'A vista', 'AV'), (904, 'Cheque', 'CH');"
        "INSERT INTO varno_fin.titulo_receber (sequencial_titulo_receber, id_especie_cobranca) VALUES "
        "  (9001, 901), (9002, 901), (9003, 902), (9004, 903), (9005, 904);"
        // 7002: two titles of one kind; 7004: lower-case 'av'; 7005: an explicit 'AV'; 7006: cheque.
        "INSERT INTO varno_fin.relacionamento_titulo_receber (sequencial_titulo_receber, sequencial_nota_saida) VALUES "
        "  (9001, 7002), (9002, 7002), (9003, 7004), (9004, 7005), (9005, 7006);");
  }
  static void TearDownTestSuite() {
    delete conn_;
    conn_ = nullptr;
  }

  // The output path must be set before a form is built, because the form keeps a pointer into this
  // string. Selection entries are row numbers of the table, so {1, 2} skips row 0 and picks bill A
  // and then bill B.
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    host_.output = path("frete.txt");
    host_.table = {billUnselected(), test::billA(), test::billB()};
    host_.selected = {1, 2};
    host_.properties = test::ruralProperties();
  }

  static TestHost::Row billUnselected() {
    TestHost::Row r = test::billA();
    r["NOME_REMETENTE"] = "NAO SELECIONADO";
    return r;
  }

  std::string path(const char* name) const { return dir_.filePath(QLatin1String(name)).toStdString(); }

  void printPelvarin() {
    VarnoFreightBillForm form = host_.form();
    VarnoFreightBillForm* ref = &form;
    freightbill::ImprimeFreteCTRCPelvarin(ref);
  }
  void printDunmere() {
    VarnoFreightBillForm form = host_.form();
    VarnoFreightBillForm* ref = &form;
    freightbill::ImprimeFreteCTRCDunmere(ref);
  }

  static db::Connection* conn_;
  QTemporaryDir dir_;
  TestHost host_;
};
db::Connection* FreteCTRC::conn_ = nullptr;

// Bill A has both rural flags at 0, so both property lookups come from bill B: 501 for its sender,
// then 502 for its receiver.
TEST_F(FreteCTRC, PelvarinPrintsOnePagePerSelectedBill) {
  printPelvarin();
  auto pages = test::readPages(host_.output);
  ASSERT_EQ(pages.size(), 2u);
  comparePage(pages[0], expectedPage("pelvarin_1.txt"), 36, "page 1");
  comparePage(pages[1], expectedPage("pelvarin_2.txt"), 36, "page 2");
  // The selection's rows in its order, each bill's property looked up, one refresh at the very end.
  EXPECT_EQ(host_.calls, (std::vector<std::string>{"select 0", "select 1", "property 501", "property 502", "reopen"}));
}

TEST_F(FreteCTRC, DunmerePrintsOnePagePerSelectedBill) {
  printDunmere();
  auto pages = test::readPages(host_.output);
  ASSERT_EQ(pages.size(), 2u);
  comparePage(pages[0], expectedPage("dunmere_1.txt"), 48, "page 1");
  comparePage(pages[1], expectedPage("dunmere_2.txt"), 48, "page 2");
  EXPECT_EQ(host_.calls, (std::vector<std::string>{"select 0", "select 1", "property 501", "property 502", "reopen"}));
}

TEST_F(FreteCTRC, SelectionOrderDecidesThePageOrder) {
  host_.selected = {2, 1};
  printDunmere();
  auto pages = test::readPages(host_.output);
  ASSERT_EQ(pages.size(), 2u);
  comparePage(pages[0], expectedPage("dunmere_2.txt"), 48, "page 1");
  comparePage(pages[1], expectedPage("dunmere_1.txt"), 48, "page 2");
}

// Where the payment mark goes: the freight invoice's collection type ("AV", exactly,
// when it has no titles) against who pays.
TEST_F(FreteCTRC, PaymentMarkColumn) {
  // Columns count from 1. Who pays moves the mark in both layouts, but the collection type moves
  // it only in the first: with payer 0, invoice 7001 gives column 24 and 7002 gives 50, while the
  // second layout stays at 12.
  struct Case {
    const char* nota;
    const char* quemPaga;
    int pelvarin, dunmere;
  } cases[] = {
      {"7001", "0", 24, 12},  // no titles: "AV", paid by the sender
      {"7001", "2", 30, 24},  // no titles, a third party pays
      {"7005", "0", 24, 12},  // an explicit "AV" title
      {"7002", "0", 50, 12},  // bank slip
      {"7002", "1", 57, 24},
      {"7004", "0", 50, 12},  // "av" is not "AV"
      {"7006", "1", 57, 24},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.nota) + " quempaga " + c.quemPaga);
    host_.table[1]["SEQUENCIAL_NOTA_SAIDA_FRETE"] = c.nota;
    host_.table[1]["QUEMPAGA"] = c.quemPaga;
    host_.selected = {1};
    printPelvarin();
    auto pages = test::readPages(host_.output);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0][16].indexOf(QLatin1Char('X')), c.pelvarin - 1);
    EXPECT_EQ(pages[0][16].count(QLatin1Char('X')), 1);
    printDunmere();
    pages = test::readPages(host_.output);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0][23].indexOf(QLatin1Char('X')), c.dunmere - 1);
  }
}

TEST_F(FreteCTRC, PaymentTypeOfTheFreightInvoice) {
  EXPECT_EQ(freightbill::TipoPagamentoNotaFrete(7001).toStdString(), "AV");
  EXPECT_EQ(freightbill::TipoPagamentoNotaFrete(7002).toStdString(), "CO");
  EXPECT_EQ(freightbill::TipoPagamentoNotaFrete(7004).toStdString(), "av");
}

// A receiver that is no rural property: each typed field wins on its own over the
// registered one; the rural property's documents always come from the property.
TEST_F(FreteCTRC, ReceiverAddressPrecedence) {
  // A typed value comes first, then the property's if the receiver is rural, else the registered
  // one. The registration starts one column earlier for a property, 80 against 81, counted from 1.
  struct Case {
    const char *rural, *endereco, *cidade, *uf;
    const char *address, *city, *state, *document, *registration;
    int registrationColumn;
  } cases[] = {
      {"0", nullptr, nullptr, nullptr, "Av. Goiás, 5", "Rio Verde", "MS", "987.654.321-00", "ISENTO", 81},
      {"0", "Rua Digitada, 1", "Cidade Digitada", "DF", "Rua Digitada, 1", "Cidade Digitada", "DF", "987.654.321-00",
       "ISENTO", 81},
      {"1", nullptr, nullptr, nullptr, "Sítio Santa Luzia", "Montividiu", "GO", "11.222.333/0001-44", "10.555.111-2",
       80},
      {"1", "Rua Digitada, 1", "Cidade Digitada", "DF", "Rua Digitada, 1", "Cidade Digitada", "DF",
       "11.222.333/0001-44", "10.555.111-2", 80},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("rural ") + c.rural + " typed " + (c.endereco ? "yes" : "no"));
    // Row 2 is bill B, which has a registered address and property 502 at once, so each source
    // gives a different address. An absent typed value is stored as null, not as empty text.
    TestHost::Row& r = host_.table[2];
    r["PROPRIEDADE_RURAL_DESTINATARIO"] = c.rural;
    r["ENDERECO_DESTINATARIO"] = c.endereco ? std::optional<std::string>(c.endereco) : std::nullopt;
    r["CIDADE_DESTINATARIO"] = c.cidade ? std::optional<std::string>(c.cidade) : std::nullopt;
    r["UF_DESTINATARIO"] = c.uf ? std::optional<std::string>(c.uf) : std::nullopt;
    host_.selected = {2};
    printPelvarin();
    auto pages = test::readPages(host_.output);
    ASSERT_EQ(pages.size(), 1u);
    const QStringList& p = pages[0];
    EXPECT_EQ(rtrim(p[8].mid(80)).toStdString(), c.address);
    EXPECT_EQ(rtrim(p[9].mid(80, 49)).toStdString(), c.city);
    EXPECT_EQ(rtrim(p[9].mid(129)).toStdString(), c.state);
    EXPECT_EQ(rtrim(p[10].mid(109)).toStdString(), c.document);
    EXPECT_EQ(rtrim(p[10].mid(c.registrationColumn - 1, 29)).toStdString(), c.registration);
    // Nothing may stand before the registration: for column 81 this takes the two characters at
    // indexes 78 and 79, for column 80 only the one at 78.
    EXPECT_EQ(p[10].mid(78, c.registrationColumn - 79).trimmed().toStdString(), "");
    // The second layout's city beside the payment mark ignores the property.
    printDunmere();
    pages = test::readPages(host_.output);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(rtrim(pages[0][23].mid(62)).toStdString(), c.cidade ? c.cidade : "Rio Verde");
    EXPECT_EQ(rtrim(pages[0][18].mid(10)).toStdString(), c.address);
  }
}

TEST_F(FreteCTRC, NoSelectedBillPrintsNoPageAndStillRefreshes) {
  host_.selected.clear();
  printPelvarin();
  EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(host_.output)));
  EXPECT_EQ(QFileInfo(QString::fromStdString(host_.output)).size(), 0);
  EXPECT_EQ(host_.calls, (std::vector<std::string>{"reopen"}));
}

// A filter flag of 1 becomes its letter and 0 becomes one blank, not an empty string: flags 1, 0,
// 1 arrive as "P", " ", "C". The company and the day numbers pass through unchanged.
TEST_F(FreteCTRC, RefreshParametersFromTheFilter) {
  struct Case {
    int pending, printed, cancelled;
    const char *p, *i, *c;
  } cases[] = {
      {1, 0, 1, "P", " ", "C"},
      {0, 1, 0, " ", "I", " "},
      {0, 0, 0, " ", " ", " "},
      {1, 1, 1, "P", "I", "C"},
  };
  for (const auto& c : cases) {
    host_.reopens.clear();
    host_.pending = c.pending;
    host_.printed = c.printed;
    host_.cancelled = c.cancelled;
    host_.company = 2;
    host_.firstDay = 46001;
    host_.lastDay = 46031;
    VarnoFreightBillForm form = host_.form();
    freightbill::AtualizaConsultaFretes(form);
    ASSERT_EQ(host_.reopens.size(), 1u);
    const auto& r = host_.reopens[0];
    EXPECT_EQ(r.empresa, 2);
    EXPECT_EQ(r.pendentes, c.p);
    EXPECT_EQ(r.impressos, c.i);
    EXPECT_EQ(r.cancelados, c.c);
    EXPECT_EQ(r.d1, 46001);
    EXPECT_EQ(r.d2, 46031);
  }
}

// A host built before the reopen callback existed gets its own refresh.
TEST_F(FreteCTRC, OlderHostRecordIsRefreshedThroughItsOwnCallback) {
  VarnoFreightBillForm form = host_.form();
  // The size says that the record ends just before reopen, so the print has to compare it before
  // touching that member; going by the pointer's own value would read memory an older host never
  // supplied.
  form.struct_size = offsetof(VarnoFreightBillForm, reopen);
  form.reopen = nullptr;  // beyond the host's record: must not be read
  VarnoFreightBillForm* ref = &form;
  freightbill::ImprimeFreteCTRCDunmere(ref);
  EXPECT_EQ(host_.refreshes, 1);
  EXPECT_TRUE(host_.reopens.empty());
  EXPECT_EQ(test::readPages(host_.output).size(), 2u);
}

// An error while printing: the pages printed so far are finished, the list refreshed,
// and then the error goes on.
TEST_F(FreteCTRC, ErrorFinishesTheJobAndRefreshesBeforeItPassesOn) {
  // An erased field is unknown to the host and raises the error, whereas a null one would come
  // back as empty text. Bill B is second, so page 1 is whole and page 2 breaks off, yet still
  // counts as a page in the file.
  host_.table[2].erase("ESPECIE");
  try {
    printPelvarin();
    FAIL() << "no error";
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "Q_Fretes: Campo 'ESPECIE' não encontrado.");
  }
  EXPECT_EQ(host_.calls.back(), "reopen");
  EXPECT_EQ(host_.reopens.size(), 1u);
  auto pages = test::readPages(host_.output);
  ASSERT_EQ(pages.size(), 2u);
  comparePage(pages[0], expectedPage("pelvarin_1.txt"), 36, "page 1");
}

TEST_F(FreteCTRC, HostFailuresPassOnWithTheHostsText) {
  host_.failSelect = true;
  try {
    printDunmere();
    FAIL() << "no error";
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "registro inexistente");
  }
  EXPECT_EQ(host_.reopens.size(), 1u);
  EXPECT_EQ(QFileInfo(QString::fromStdString(host_.output)).size(), 0);

  // An output that cannot be written is an error too, after the refresh.
  host_.failSelect = false;
  host_.error.clear();
  host_.reopens.clear();
  host_.output = path("no/such/folder/frete.txt");
  EXPECT_THROW(printPelvarin(), std::exception);
  EXPECT_EQ(host_.reopens.size(), 1u);
}

TEST_F(FreteCTRC, MissingOrIncompleteHostScreen) {
  VarnoFreightBillForm* none = nullptr;
  EXPECT_THROW(freightbill::ImprimeFreteCTRCPelvarin(none), std::exception);
  VarnoFreightBillForm form = host_.form();
  // Cut off before the output path, the record is too short to print from and is refused before
  // any callback is logged.
  form.struct_size = offsetof(VarnoFreightBillForm, printer_output);
  VarnoFreightBillForm* ref = &form;
  EXPECT_THROW(freightbill::ImprimeFreteCTRCDunmere(ref), std::exception);
  EXPECT_TRUE(host_.calls.empty());
}

// Each break character is replaced on its own, so CR LF leaves two blanks and the text keeps its
// length: the 8 characters of the first sample stay 8.
TEST(RetiraQuebraLinha, EveryBreakBecomesOneBlank) {
  EXPECT_EQ(freightbill::RetiraQuebraLinha("a\r\nb\nc\rd").toStdString(), "a  b c d");
  EXPECT_EQ(freightbill::RetiraQuebraLinha("").toStdString(), "");
  EXPECT_EQ(freightbill::RetiraQuebraLinha("sem quebra").toStdString(), "sem quebra");
}

}  // namespace
