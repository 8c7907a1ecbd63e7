/*
 * Takes a slip form to the screen, a printer, a PDF file or a picture. The title's operations
 * build their form first and then hand it to preview(), print(), SlipPdfDocument or
 * renderSlipPageImage(), so the drawing itself stays in the renderer. The chosen printer name and
 * three replaceable hooks are process-wide state, read when an output runs; a caller has to set
 * them beforehand. PDF files get an exclusively created name in a per-user folder, and a file
 * whose writing fails is removed again before the exception goes on.
 */
#include "bankslips/print/SlipOutput.h"

#include <QDate>
#include <QDateTime>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPixmap>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "bankslips/hvCobranca.h"
#include "bankslips/print/SlipFill.h"
#include "bankslips/print/SlipRenderer.h"

namespace varno::bankslips {

namespace {

SlipPreviewRunner& previewRunner() {
  static SlipPreviewRunner r;
  return r;
}
SlipPrintFunction& printFunction() {
  static SlipPrintFunction f;
  return f;
}
SlipPrinterList& printerList() {
  static SlipPrinterList l;
  return l;
}
QString& printerName() {
  static QString n;
  return n;
}

// A replacement function receives the printer with its name and document name already set. The A4
// layout is set only in printSlipForm(), so a replacement that draws has to set its own.
void print(const SlipForm& form) {
  QPrinter printer(QPrinter::HighResolution);
  if (!slipPrinterName().isEmpty()) printer.setPrinterName(slipPrinterName());
  printer.setDocName(form.ReportTitle);
  if (printFunction()) printFunction()(form, printer);
  else printSlipForm(form, printer);
}

// The preview window: the pages at screen size, page buttons and a print button.
class SlipPreviewDialog : public QDialog {
 public:
  // The dialog keeps a reference, not a copy: the form must outlive it, since every page change
  // and the print button read it again.
  explicit SlipPreviewDialog(const SlipForm& form) : m_form(form) {
    setWindowTitle(form.ReportTitle.trimmed());
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    auto* imprimir = new QPushButton(QStringLiteral("&Imprimir"), this);
    auto* anterior = new QPushButton(QStringLiteral("<"), this);
    m_pagina = new QLabel(this);
    auto* proxima = new QPushButton(QStringLiteral(">"), this);
    auto* fechar = new QPushButton(QStringLiteral("&Fechar"), this);
    bar->addWidget(imprimir);
    bar->addStretch();
    bar->addWidget(anterior);
    bar->addWidget(m_pagina);
    bar->addWidget(proxima);
    bar->addStretch();
    bar->addWidget(fechar);
    layout->addLayout(bar);
    auto* scroll = new QScrollArea(this);
    m_imagem = new QLabel;
    m_imagem->setAlignment(Qt::AlignCenter);
    scroll->setWidget(m_imagem);
    scroll->setWidgetResizable(true);
    scroll->setBackgroundRole(QPalette::Dark);
    layout->addWidget(scroll);
    resize(860, 900);
    connect(anterior, &QPushButton::clicked, this, [this] { mostrar(m_atual - 1); });
    connect(proxima, &QPushButton::clicked, this, [this] { mostrar(m_atual + 1); });
    connect(fechar, &QPushButton::clicked, this, &QDialog::accept);
    connect(imprimir, &QPushButton::clicked, this, [this] {
      // Nothing may escape into the event loop: a failed print is shown here.
      try {
        print(m_form);
      } catch (const std::exception& e) {
        QMessageBox::warning(this, windowTitle(), QString::fromUtf8(e.what()));
      }
    });
    // Comes last, since mostrar() writes to both labels.
    mostrar(0);
  }

  int paginaAtual() const { return m_atual; }

 private:
  // Page numbers count from 0 and out-of-range requests are clamped, so the buttons need no
  // checks: of 3 pages, -1 shows page 0 and 3 shows page 2. The form must have at least one page,
  // or the clamp range is upside down.
  void mostrar(int pagina) {
    const int n = m_form.pageCount();
    m_atual = std::clamp(pagina, 0, n - 1);
    m_imagem->setPixmap(QPixmap::fromImage(renderSlipPageImage(m_form, m_atual, 96, SlipBars::Vector)));
    m_pagina->setText(QStringLiteral("Página %1 de %2").arg(m_atual + 1).arg(n));
  }

  const SlipForm& m_form;
  QLabel* m_pagina = nullptr;
  QLabel* m_imagem = nullptr;
  int m_atual = 0;
};

void preview(const SlipForm& form) {
  SlipPreviewDialog dlg(form);
  if (previewRunner()) previewRunner()(dlg, form);
  else dlg.exec();
}

QString digitsOf(const QString& s) {
  QString out;
  for (QChar c : s)
    if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) out += c;
  return out;
}

// Reads errno at the time of the call, so nothing that may change it can come between the failure
// and this.
QString errnoText() { return QString::fromLocal8Bit(std::strerror(errno)); }

// Opens a new file exclusively with mode 0600; a name that exists gets a suffix.
QString createExclusive(const QString& folder, const QString& base, int& fd) {
  for (int n = 1; n <= 1000; ++n) {
    const QString name = base + (n > 1 ? QStringLiteral("_%1").arg(n) : QString()) + QStringLiteral(".pdf");
    const QString path = folder + QLatin1Char('/') + name;
    // O_EXCL makes the test for an existing name and the creation one step, so two runs cannot
    // take the same file. A taken name leads to the next suffix (base.pdf, base_2.pdf, up to
    // base_1000.pdf); another error ends the search at once. The caller owns the descriptor left
    // in fd.
    fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) return path;
    if (errno != EEXIST) throw Exception(QStringLiteral("Não foi possível criar o arquivo %1: %2").arg(path, errnoText()));
  }
  throw Exception(QStringLiteral("Não foi possível criar o arquivo PDF em %1").arg(folder));
}

}  // namespace

void setSlipPreviewRunner(SlipPreviewRunner runner) { previewRunner() = std::move(runner); }
void setSlipPrintFunction(SlipPrintFunction f) { printFunction() = std::move(f); }
void setSlipPrinterList(SlipPrinterList list) { printerList() = std::move(list); }
void setSlipPrinterName(const QString& name) { printerName() = name; }
QString slipPrinterName() { return printerName(); }

QStringList slipPrinterNames() {
  if (printerList()) return printerList()();
  return QPrinterInfo::availablePrinterNames();
}

QString slipTempFolder() {
  const QString folder =
      QDir::tempPath() + QStringLiteral("/varno-%1-boletos").arg(static_cast<qulonglong>(::getuid()));
  const QByteArray path = QFile::encodeName(folder);
  if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST)
    throw Exception(QStringLiteral("Não foi possível criar a pasta %1: %2").arg(folder, errnoText()));
  struct stat st {};
  // lstat() looks at the name itself, so a link fails the directory test instead of being
  // followed. Mode 0750 fails as well: 0750 & 077 leaves 050.
  if (::lstat(path.constData(), &st) != 0)
    throw Exception(QStringLiteral("Não foi possível ler a pasta %1: %2").arg(folder, errnoText()));
  // Someone else's folder, a link or a folder others can read is not used.
  if (!S_ISDIR(st.st_mode) || st.st_uid != ::getuid() || (st.st_mode & 077) != 0)
    throw Exception(QStringLiteral("A pasta %1 não é uma pasta privada deste usuário").arg(folder));
  return folder;
}

QString slipFileNamePart(const QString& text) {
  QString out;
  for (QChar c : text) {
    const char16_t u = c.unicode();
    if ((u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || u == u'-' || u == u'_')
      out += c;
  }
  return out;
}

void printSlipForm(const SlipForm& form, QPrinter& printer) {
  printer.setFullPage(true);
  printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
  QPainter p;
  if (!p.begin(&printer)) throw Exception(QStringLiteral("Não foi possível iniciar a impressão do boleto"));
  renderSlipPages(form, printer, p);
  if (!p.end()) throw Exception(QStringLiteral("Não foi possível concluir a impressão do boleto"));
}

// ---------------------------------------------------------------------------
// The title's output operations

void ThvTitulo::Visualizar() {
  const auto form = MontarBoleto(*this);
  preview(*form);
}

void ThvTitulo::Imprimir() {
  const auto form = MontarBoleto(*this);
  print(*form);
}

QString ThvTitulo::GerarPDF(const QString& Operacao, const QString& OrigemGeracao, QStringList& MensagemInstrucao) {
  // The PDF is written directly; no printer is switched (OrigemGeracao no longer
  // steers a printer choice), so later prints go where they went before.
  Q_UNUSED(OrigemGeracao);
  const auto form = MontarBoleto(*this);
  // Handed out before a file exists, so the caller has the lines even if writing then throws.
  MensagemInstrucao = form->el(QStringLiteral("txtInstrucoes")).lines;

  const QDateTime agora = QDateTimeFromDateTime(Agora());
  // Keeps only the digits of date and time: 05/03/2024 14:07:09 gives 05032024140709. Order and
  // length of the date part follow the locale.
  const QString carimbo = digitsOf(QLocale().toString(agora.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
                                   agora.time().toString(QStringLiteral("HH:mm:ss")));
  const QString base = QStringLiteral("Tit") + slipFileNamePart(NossoNumero) + slipFileNamePart(NumeroDocumento) +
                       carimbo;
  int fd = -1;
  const QString path = createExclusive(slipTempFolder(), base, fd);
  // From here the file exists, so whatever fails must remove it. After a successful open() the
  // QFile owns the descriptor; before that it has to be closed by hand.
  try {
    QFile file;
    if (!file.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
      ::close(fd);
      throw Exception(QStringLiteral("Não foi possível gravar o arquivo %1").arg(path));
    }
    SlipPdfDocument doc(&file, form->ReportTitle.trimmed());
    doc.add(*form);
    // finish() writes the end of the PDF and must precede close(). The error is read after
    // close(), because flushing the last buffered bytes can still fail.
    doc.finish();
    file.close();
    if (file.error() != QFileDevice::NoError)
      throw Exception(QStringLiteral("Não foi possível gravar o arquivo %1: %2").arg(path, file.errorString()));
  } catch (...) {
    QFile::remove(path);
    throw;
  }

  // Outside the try block: if printing or previewing throws, the finished PDF stays. The first
  // letter decides, in upper case only; other values just write the file.
  if (Operacao.startsWith(QLatin1Char('I'))) print(*form);
  else if (Operacao.startsWith(QLatin1Char('V'))) preview(*form);
  return path;
}

QImage ThvTitulo::ImagemBoleto() {
  const auto form = MontarBoletoPadrao(*this);
  // Thresholding turns each pixel plainly black or white, without dither patterns in the bars.
  return renderSlipPageImage(*form, 0, 96, SlipBars::Bitmap).convertToFormat(QImage::Format_Mono, Qt::ThresholdDither);
}

QImage ThvTitulo::ImagemFichaCompensacao() {
  const auto form = MontarBoletoPadrao(*this);
  // The compensation slip wherever the layout put it (page and band rectangle).
  const SlipPlacement pl = form->placement(QString::fromLatin1(kBandCompensacao));
  const QImage page = renderSlipPageImage(*form, pl.page, 96, SlipBars::Bitmap);
  // At 96 dpi one pixel is one form unit, so the band rectangle serves directly as the pixel crop;
  // another dpi would need it scaled.
  const QRect crop(static_cast<int>(std::lround(pl.rect.x())), static_cast<int>(std::lround(pl.rect.y())),
                   static_cast<int>(std::lround(pl.rect.width())), static_cast<int>(std::lround(pl.rect.height())));
  return page.copy(crop).convertToFormat(QImage::Format_Mono, Qt::ThresholdDither);
}

QString firstPdfPrinter(const QStringList& printers) {
  for (const QString& name : printers)
    if (name.toUpper().contains(QStringLiteral("PDF"))) return name;
  return QString();
}

// Changes only the printer passed in, and leaves it alone when no name contains PDF.
void ThvTitulo::EscolherImpressoraPDF(QPrinter& ARelatorio) const {
  const QString name = firstPdfPrinter(slipPrinterNames());
  if (!name.isEmpty() && ARelatorio.printerName() != name) ARelatorio.setPrinterName(name);
}

}  // namespace varno::bankslips
