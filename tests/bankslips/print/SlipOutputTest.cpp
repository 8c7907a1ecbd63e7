// Output operations of a title: PDF file, print, preview and pictures.
#include <gtest/gtest.h>

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <sys/stat.h>

#include "TitulosDeTeste.h"
#include "bankslips/print/SlipFill.h"
#include "bankslips/print/SlipOutput.h"
#include "bankslips/print/SlipRenderer.h"

namespace varno::bankslips {
namespace {

using teste::novoTitulo;

// Takes a title through its output operations, writes real PDF files into a temporary folder and
// reads them back with external tools. The fixture replaces the hooks for printing, previewing and
// listing printers with lambdas that record what they receive, so a test calls the title first and
// then looks at the records or the files. Some tests put their own lambda over the fixture's to
// inspect a dialog or redirect a printer. Teardown clears the hooks and puts the environment back
// before the next test.
mode_t modeOf(const QString& path) {
  struct stat st {};
  // lstat() does not follow a symbolic link, so a link would report its own mode and not that of
  // its target. A path that cannot be read gives 0, which matches neither of the modes expected
  // below.
  if (::lstat(QFile::encodeName(path).constData(), &st) != 0) return 0;
  // The mask drops the file type bits and keeps the permissions together with the setuid, setgid
  // and sticky bits, so a stray special bit would show as a difference.
  return st.st_mode & 07777;
}

QString run(const QString& program, const QStringList& args) {
  QProcess p;
  p.start(program, args);
  // A timeout after 60 seconds or a non-zero exit code gives an empty string, so the text searches
  // on the result fail instead of the test hanging.
  if (!p.waitForFinished(60000) || p.exitCode() != 0) return QString();
  return QString::fromUtf8(p.readAllStandardOutput());
}

// Keeps what the hooks saw as plain strings and numbers, so checks after the call do not depend on
// the form or the dialog still existing.
class SlipOutput : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_tmp.isValid());
    m_oldTmp = qgetenv("TMPDIR");
    // slipTempFolder() ends up below this directory, so each test starts with no earlier exports,
    // and the files go away with the QTemporaryDir.
    qputenv("TMPDIR", QFile::encodeName(m_tmp.path()));
    setSlipPrintFunction([this](const SlipForm& f, QPrinter& p) {
      m_prints << p.printerName();
      m_printedForms << f.className();
    });
    setSlipPreviewRunner([this](QDialog& d, const SlipForm& f) {
      m_previews << d.windowTitle();
      m_previewModal = d.isModal();
      // The page count is taken while the preview runs, because the form is only at hand as a
      // reference during the call.
      m_previewPages = f.pageCount();
    });
    // Two of these names contain PDF, so a choice of PDF printer has something to find in every
    // test that keeps this list.
    setSlipPrinterList([] { return QStringList{QStringLiteral("HP LaserJet"), QStringLiteral("Microsoft Print to PDF"),
                                               QStringLiteral("Outro PDF")}; });
    setSlipPrinterName(QString());
  }
  void TearDown() override {
    // The lambdas capture the fixture, so they must be dropped before it is destroyed.
    setSlipPrintFunction(nullptr);
    setSlipPreviewRunner(nullptr);
    setSlipPrinterList(nullptr);
    setSlipPrinterName(QString());
    qputenv("TMPDIR", m_oldTmp);
  }

  // Gives bare file names in name order; a folder that does not exist yields an empty list.
  QStringList pdfsIn(const QString& folder) const {
    return QDir(folder).entryList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Name);
  }

  QTemporaryDir m_tmp;
  QByteArray m_oldTmp;
  QStringList m_prints, m_printedForms, m_previews;
  bool m_previewModal = false;
  int m_previewPages = 0;
};

TEST_F(SlipOutput, PdfGoesToAPrivateFolderUnderASafeName) {
  struct Case {
    const char* documento;
    const char* nome;
  };
  // Clock pinned at 05/01/2024 14:30:15.
  const Case cases[] = {{"1234/2", "Tit12345678123420501202414301"},
                        {"../x", "Tit12345678x05012024143015"},
                        {"NF 1001-a_b", "Tit12345678NF1001-a_b05012024143015"}};
  // Only the first 20 characters of the expected name are compared. "1234/2" loses its slash,
  // giving Tit + 12345678 + 12342 + 0501, which is the start of the date. "../x" shrinks to x, so
  // a document number cannot lead out of the folder, while "-" and "_" are kept.
  for (const auto& c : cases) {
    auto t = novoTitulo(QStringLiteral("341"));
    t->NumeroDocumento = QString::fromUtf8(c.documento);
    // Starts with an old entry to show that the export replaces the list and does not append to
    // it.
    QStringList mensagem{QStringLiteral("velha")};
    const QString path = t->GerarPDF(QString(), QString(), mensagem);
    const QFileInfo fi(path);
    const QString folder = slipTempFolder();
    EXPECT_EQ(fi.absolutePath(), folder) << c.documento;
    EXPECT_TRUE(fi.fileName().startsWith(QLatin1String(c.nome).left(20))) << fi.fileName().toStdString();
    EXPECT_TRUE(fi.fileName().endsWith(QLatin1String(".pdf")));
    EXPECT_TRUE(folder.startsWith(m_tmp.path()));
    // The folder is open to its owner alone, and the file inside can be read and written by the
    // owner alone.
    EXPECT_EQ(modeOf(folder), 0700u);
    EXPECT_EQ(modeOf(path), 0600u);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.read(5) == "%PDF-");
    EXPECT_EQ(mensagem, QStringList{QStringLiteral("Não receber após 30 dias")});
  }
  auto t = novoTitulo(QStringLiteral("341"));
  QStringList m;
  // Checks the whole name once, including the time down to the second: day, month, year, hour,
  // minute, second.
  EXPECT_EQ(QFileInfo(t->GerarPDF(QString(), QString(), m)).fileName(),
            QStringLiteral("Tit12345678NF100105012024143015.pdf"));
}

TEST_F(SlipOutput, TwoExportsInTheSameSecondGetTwoFiles) {
  auto t = novoTitulo(QStringLiteral("341"));
  QStringList m;
  // With the clock pinned both calls see the same second and the same document, so the names would
  // be equal unless the second export picks another one instead of overwriting the first.
  const QString a = t->GerarPDF(QString(), QString(), m);
  const QString b = t->GerarPDF(QString(), QString(), m);
  EXPECT_NE(a, b);
  EXPECT_TRUE(QFileInfo::exists(a));
  EXPECT_TRUE(QFileInfo::exists(b));
  EXPECT_EQ(pdfsIn(slipTempFolder()).size(), 2);
}

TEST_F(SlipOutput, FolderThatIsNotPrivateIsRefused) {
  // The path is built by hand so that the folder already exists, with the wrong mode, before the
  // export looks for it. It has to match the name the export uses, user id included; otherwise a
  // new folder would be made and nothing thrown.
  const QString folder = m_tmp.path() + QStringLiteral("/varno-%1-boletos").arg(::getuid());
  ASSERT_TRUE(QDir().mkpath(folder));
  ::chmod(QFile::encodeName(folder).constData(), 0755);
  auto t = novoTitulo(QStringLiteral("341"));
  QStringList m;
  EXPECT_THROW(t->GerarPDF(QString(), QString(), m), Exception);
  EXPECT_TRUE(pdfsIn(folder).isEmpty());
}

TEST_F(SlipOutput, FillErrorLeavesNoFile) {
  auto t = novoTitulo(QStringLiteral("341"));
  t->NossoNumero = QStringLiteral("0");
  QStringList m{QStringLiteral("mantida")};
  // A try block is used in place of EXPECT_THROW because the message is checked as well, and it
  // quotes the rejected number.
  try {
    t->GerarPDF(QStringLiteral("I"), QString(), m);
    ADD_FAILURE() << "no error";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Nosso Número em branco ou Inválido (0)!"));
  }
  // The operation asked for a print, yet the error comes before any file is left behind or the
  // print hook is reached.
  EXPECT_TRUE(pdfsIn(slipTempFolder()).isEmpty());
  EXPECT_TRUE(m_prints.isEmpty());
  EXPECT_THROW(t->Imprimir(), Exception);
  EXPECT_THROW(t->Visualizar(), Exception);
  EXPECT_TRUE(m_prints.isEmpty());
  EXPECT_TRUE(m_previews.isEmpty());
}

TEST_F(SlipOutput, OperationPrintsOrPreviewsAfterWriting) {
  struct Case {
    const char* operacao;
    int prints, previews;
  };
  // The PDF is written in all five cases; the operation only decides what follows. The lower-case
  // "i" does nothing, so the letter case matters.
  const Case cases[] = {{"Imprimir", 1, 0}, {"Visualizar", 0, 1}, {"", 0, 0}, {"X", 0, 0}, {"i", 0, 0}};
  for (const auto& c : cases) {
    // The records belong to the fixture and outlive one pass of the loop, so they are emptied for
    // each case.
    m_prints.clear();
    m_previews.clear();
    auto t = novoTitulo(QStringLiteral("104"));
    QStringList m;
    const QString path = t->GerarPDF(QString::fromLatin1(c.operacao), QStringLiteral("B"), m);
    EXPECT_TRUE(QFileInfo::exists(path));
    EXPECT_EQ(m_prints.size(), c.prints) << c.operacao;
    EXPECT_EQ(m_previews.size(), c.previews) << c.operacao;
    if (c.previews) {
      // The title is put together from document number, bank and payer, with two spaces before
      // "Banco". value(0) gives an empty string when nothing was recorded, where indexing would be
      // out of range.
      EXPECT_EQ(m_previews.value(0), QStringLiteral("Cobrança - NF1001  Banco 104 - Sacado: Açougue São João"));
      EXPECT_TRUE(m_previewModal);
    }
  }
}

TEST_F(SlipOutput, MakingAPdfDoesNotMoveLaterPrints) {
  setSlipPrinterName(QStringLiteral("HP LaserJet"));
  auto t = novoTitulo(QStringLiteral("341"));
  QStringList m;
  // Exporting and printing in one call comes first, so a printer choice that leaked out of it
  // would show up in the plain print that follows.
  t->GerarPDF(QStringLiteral("Imprimir"), QStringLiteral("B"), m);  // a PDF printer is installed
  t->Imprimir();
  EXPECT_EQ(slipPrinterName(), QStringLiteral("HP LaserJet"));
  ASSERT_EQ(m_prints.size(), 2);
  // The recorded names come from the QPrinter itself, so they are compared with each other and not
  // with a literal. Upper-casing makes the PDF check below independent of letter case.
  EXPECT_EQ(m_prints[0], m_prints[1]);
  EXPECT_FALSE(m_prints[1].toUpper().contains(QStringLiteral("PDF")));
}

TEST_F(SlipOutput, ChoosingThePdfPrinterTakesTheFirstWhoseNameSaysPdf) {
  // The search ignores letter case and keeps the order of the list: "cute-pdf writer" wins because
  // it stands before the Microsoft entry. No match, or an empty list, gives an empty name.
  EXPECT_EQ(firstPdfPrinter({QStringLiteral("HP LaserJet"), QStringLiteral("cute-pdf writer"),
                             QStringLiteral("Microsoft Print to PDF")}),
            QStringLiteral("cute-pdf writer"));
  EXPECT_EQ(firstPdfPrinter({QStringLiteral("HP LaserJet"), QStringLiteral("Epson")}), QString());
  EXPECT_EQ(firstPdfPrinter({}), QString());
  // Without a PDF printer the report keeps its printer.
  setSlipPrinterList([] { return QStringList{QStringLiteral("HP LaserJet")}; });
  auto t = novoTitulo(QStringLiteral("341"));
  QPrinter printer;
  const QString before = printer.printerName();
  t->EscolherImpressoraPDF(printer);
  EXPECT_EQ(printer.printerName(), before);
}

TEST_F(SlipOutput, PreviewAndPrintUseTheFormOfTheBank) {
  struct Case {
    const char* banco;
    int registrada;
    const char* form;
  };
  const Case cases[] = {{"399", 0, "TBoletoSemRegistro"}, {"104", 1, "TBoleto104"}, {"021", 1, "TBoleto021"},
                        {"341", 1, "TBoleto"}};
  for (const auto& c : cases) {
    auto t = novoTitulo(QString::fromLatin1(c.banco));
    t->CobrancaRegistrada = c.registrada;
    t->Imprimir();
    // The list grows through the loop, so its last entry is the one made by this title.
    EXPECT_EQ(m_printedForms.last(), QString::fromLatin1(c.form));
  }
  auto t = novoTitulo(QStringLiteral("341"));
  t->ImprimeComprovanteEntrega = aSim;
  t->ImprimeFichaRegistro = tSim;
  t->Visualizar();
  ASSERT_EQ(m_previews.size(), 1);
  EXPECT_EQ(m_previews[0], QStringLiteral("Cobrança - NF1001  Banco 341 - Sacado: Açougue São João"));
  // With both optional parts the bands need 187 + 367 + 339 + 378 = 1271 units, more than one A4
  // page holds, hence two pages.
  EXPECT_EQ(m_previewPages, 2);
}

TEST_F(SlipOutput, PreviewShowsThePageAndPrinterPathWritesEveryPage) {
  QSize shown;
  // Replaces the recording runner with one that acts like a user: it notes the size of the page
  // picture and presses the print button. The button is found by its exact text, in which "&"
  // marks the shortcut key.
  setSlipPreviewRunner([&](QDialog& d, const SlipForm&) {
    for (QLabel* l : d.findChildren<QLabel*>())
      if (!l->pixmap().isNull()) shown = l->pixmap().size();
    for (QPushButton* b : d.findChildren<QPushButton*>())
      if (b->text() == QLatin1String("&Imprimir")) b->click();
  });
  auto t = novoTitulo(QStringLiteral("341"));
  t->ImprimeComprovanteEntrega = aSim;
  t->ImprimeFichaRegistro = tSim;
  t->Visualizar();
  // A4 at 96 dots per inch: 210 mm gives 793.7 and 297 mm gives 1122.5, rounded up.
  EXPECT_EQ(shown, QSize(794, 1123));
  EXPECT_EQ(m_printedForms, QStringList{QStringLiteral("TBoleto")});  // the preview's print button

  // The default print function, on a printer that writes to a file.
  const QString out = m_tmp.filePath(QStringLiteral("impresso.pdf"));
  setSlipPrintFunction([&](const SlipForm& f, QPrinter& p) {
    // Format and file name are set before printSlipForm() starts painting, since a QPrinter does
    // not accept such changes while it is active.
    p.setOutputFormat(QPrinter::PdfFormat);
    p.setOutputFileName(out);
    printSlipForm(f, p);
  });
  t->Imprimir();
  // Skipping this late still leaves the preview checks above in force; only the page count needs
  // the tool.
  if (QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty()) GTEST_SKIP() << "no pdfinfo";
  EXPECT_TRUE(run(QStringLiteral("pdfinfo"), {out}).contains(QStringLiteral("Pages:           2\n")));
}

TEST_F(SlipOutput, PicturesUseTheStandardFormAndCropWhereTheSlipIs) {
  auto t = novoTitulo(QStringLiteral("104"));
  const QImage page = t->ImagemBoleto();
  EXPECT_EQ(page.size(), QSize(794, 1123));
  EXPECT_EQ(page.format(), QImage::Format_Mono);

  const QImage ficha = t->ImagemFichaCompensacao();
  // The title belongs to bank 104, whose own compensation slip is 380 high, so a height of 378
  // shows that the picture comes from the standard form.
  EXPECT_EQ(ficha.size(), QSize(718, 378));
  EXPECT_EQ(ficha.format(), QImage::Format_Mono);
  // Bars in the bar-code box.
  int black = 0;
  // Row 340 runs through the bar-code box, which covers x 0 to 414 and y 316 to 364. Counting dark
  // pixels shows that bars were drawn without tying the test to their exact pattern.
  for (int x = 0; x < 415; ++x) black += qGray(ficha.pixel(x, 340)) < 128;
  EXPECT_GT(black, 100);

  // With both optional parts on, the slip is on page 2 and still comes out the same.
  t->ImprimeComprovanteEntrega = aSim;
  t->ImprimeFichaRegistro = tSim;
  // The crop has to follow the slip's placement. Its top moves from 367 below the margin to the
  // margin itself on page 2, and to 706 below it in the last case. These are whole units, so the
  // pictures can be compared pixel for pixel.
  EXPECT_EQ(t->ImagemFichaCompensacao(), ficha);
  // Only the register slip: the compensation slip sits lower on page 1.
  t->ImprimeComprovanteEntrega = aNao;
  EXPECT_EQ(t->ImagemFichaCompensacao(), ficha);
}

TEST_F(SlipOutput, SeveralSlipsGoIntoOneDocument) {
  if (QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty()) GTEST_SKIP() << "no pdfinfo";
  const QString out = m_tmp.filePath(QStringLiteral("lote.pdf"));
  QFile file(out);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  SlipPdfDocument doc(&file, QStringLiteral("Lote"));
  auto a = novoTitulo(QStringLiteral("341"));
  auto b = novoTitulo(QStringLiteral("104"));
  b->ImprimeComprovanteEntrega = aSim;
  b->ImprimeFichaRegistro = tSim;
  doc.add(*MontarBoleto(*a));
  doc.add(*MontarBoleto(*b));
  // The document is finished before the file is closed, because it writes through that file; only
  // then can the external tools read a complete PDF.
  doc.finish();
  file.close();
  // One page from the first title and two from the second, whose optional parts are on.
  EXPECT_EQ(doc.pages(), 3);
  EXPECT_TRUE(run(QStringLiteral("pdfinfo"), {out}).contains(QStringLiteral("Pages:           3\n")));
  const QString text = run(QStringLiteral("pdftotext"), {out, QStringLiteral("-")});
  // The first text comes from the first title and the second from the register slip of the other,
  // so both forms must have reached the file. The "-" argument sends the extracted text to
  // standard output, where run() reads it.
  EXPECT_TRUE(text.contains(QString::fromLatin1(teste::kLinha341)));
  EXPECT_TRUE(text.contains(QStringLiteral("Ficha de Registro")));
}

// One export to check: partes switches both optional bands on together, and paginas is the page
// count expected from that.
struct PdfCase {
  const char* banco;
  int registrada;
  bool partes;
  int paginas;
};

TEST_F(SlipOutput, PdfOfEveryFormHasA4PagesAndTheDigitableLine) {
  if (QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty() ||
      QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
    GTEST_SKIP() << "poppler-utils not installed";
  const PdfCase cases[] = {{"341", 1, false, 1}, {"341", 1, true, 2}, {"021", 1, false, 1},
                           {"104", 1, true, 2},  {"399", 0, false, 1}, {"399", 0, true, 2}};
  for (const auto& c : cases) {
    auto t = novoTitulo(QString::fromLatin1(c.banco));
    t->CobrancaRegistrada = c.registrada;
    if (c.partes) {
      t->ImprimeComprovanteEntrega = aSim;
      t->ImprimeFichaRegistro = tSim;
    }
    QStringList m;
    const QString path = t->GerarPDF(QString(), QString(), m);
    const QString info = run(QStringLiteral("pdfinfo"), {path});
    EXPECT_TRUE(info.contains(QStringLiteral("Pages:           %1\n").arg(c.paginas))) << info.toStdString();
    // A4 is 595.28 by 841.89 points, so the pattern accepts 841 or 842, with or without decimals.
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Page size: +595(\\.\\d+)? x 84[12](\\.\\d+)? pts \\(A4\\)"))))
        << info.toStdString();
    const QString text = run(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
    // The expected line is read from a second form built from the same title. The compensation
    // slip's element is used because two of the forms tested here have no txtLinhaDigitavel.
    const QString linha = MontarBoleto(*t)->el(QStringLiteral("txtLinhaDigitavel3")).text;
    // 47 digits with three dots and four spaces make 54 characters. The check is fatal because
    // contains() is true for an empty string, so an empty line would pass the search below.
    ASSERT_EQ(linha.size(), 54);
    EXPECT_TRUE(text.contains(linha)) << c.banco << "\n" << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Nosso Número"))) << c.banco;
  }
}

}  // namespace
}  // namespace varno::bankslips
