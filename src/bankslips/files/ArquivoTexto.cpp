/*
 * Turns bank file bytes into lines of text and lines back into bytes. Reading is pulled by the
 * caller: Proxima takes a line from the current block, Encher brings the next block when it runs
 * out, and the bytes are decoded once the line's end is known, except in UTF-16, which is decoded
 * as the block is walked. The block, the position in it and the pending CR flag live in the source
 * object between calls, so one source serves one reader going forward. Writing goes the other way:
 * lines are joined, encoded in one piece, then written through open, write and commit, in that
 * order. Failures are raised as ErroArquivoTexto with a message for the user.
 */
#include "bankslips/files/ArquivoTexto.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <iconv.h>
#include <sys/stat.h>
#include <unistd.h>

namespace varno::bankslips::cnab {

namespace {

// One iconv conversion descriptor per call; closed on every path.
class Iconv {
 public:
  // iconv_open takes the target code page first and the source second, and the parameters here
  // keep that order.
  Iconv(const char* para, const char* de) : cd_(iconv_open(para, de)) {
    // iconv_open reports failure with (iconv_t)-1, not null. Throwing here also means the
    // destructor never runs on that invalid descriptor.
    if (cd_ == reinterpret_cast<iconv_t>(-1))
      throw ErroArquivoTexto(QStringLiteral("Conversão de %1 para %2 não disponível")
                                 .arg(QString::fromLatin1(de), QString::fromLatin1(para)));
  }
  ~Iconv() { iconv_close(cd_); }
  // A copy would close the same descriptor twice.
  Iconv(const Iconv&) = delete;
  Iconv& operator=(const Iconv&) = delete;
  iconv_t get() const { return cd_; }

 private:
  iconv_t cd_;
};

// Bytes below 0x80 mean the same in ASCII, UTF-8 and Windows-1252, so both conversions use this
// test to skip their work on plain text. The cast matters: where char is signed, a byte such as
// 0xE7 would compare as negative.
bool SoAscii(const QByteArray& bytes) {
  for (char c : bytes)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

}  // namespace

QByteArray ParaWindows1252(const QString& texto) {
  QByteArray entrada = texto.toUtf8();
  if (SoAscii(entrada)) return entrada;
  Iconv conv("WINDOWS-1252", "UTF-8");
  QByteArray saida;
  saida.resize(entrada.size());  // never longer than its UTF-8 form
  // iconv advances both pointers and counts down both remainders as it goes; the code below relies
  // on them to find the failing character and the final length.
  char* in = entrada.data();
  size_t inLeft = static_cast<size_t>(entrada.size());
  char* out = saida.data();
  size_t outLeft = static_cast<size_t>(saida.size());
  if (iconv(conv.get(), &in, &inLeft, &out, &outLeft) == static_cast<size_t>(-1)) {
    // Find the character that the code page lacks, for the message.
    const qsizetype pos = in - entrada.data();
    // On a character it cannot convert, iconv leaves the input pointer at that character's first
    // byte, so the rest decodes cleanly from there. A character outside the basic plane takes two
    // UTF-16 units, hence the surrogate test that picks 2 or 1 for the message.
    const QString resto = QString::fromUtf8(entrada.constData() + pos, entrada.size() - pos);
    throw ErroArquivoTexto(
        QStringLiteral("O caractere \"%1\" não pode ser gravado em Windows-1252")
            .arg(resto.isEmpty() ? QString() : resto.left(resto.at(0).isHighSurrogate() ? 2 : 1)));
  }
  // Cuts the unused tail. For "ç" the UTF-8 form has 2 bytes and the output 1, so outLeft is 1 and
  // the size becomes 2 - 1 = 1.
  saida.resize(saida.size() - static_cast<qsizetype>(outLeft));
  return saida;
}

QString DeWindows1252(const QByteArray& bytes) {
  if (SoAscii(bytes)) return QString::fromLatin1(bytes);
  // 0x80-0x9F by the code page's table; the five bytes it leaves undefined (0x81,
  // 0x8D, 0x8F, 0x90, 0x9D) stay the control code points, as Windows keeps them;
  // 0xA0-0xFF are Latin-1.
  static constexpr char16_t k80[32] = {
      0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
      0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
      0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
  // One byte gives exactly one UTF-16 unit, so the result has the input's length and the loop
  // below fills every position left uninitialized here.
  QString r(bytes.size(), Qt::Uninitialized);
  char16_t* d = reinterpret_cast<char16_t*>(r.data());
  for (qsizetype i = 0; i < bytes.size(); ++i) {
    const unsigned char b = static_cast<unsigned char>(bytes[i]);
    // Byte 0x85 reads k80[5], which is 0x2026; byte 0xE7 is outside the table's range and becomes
    // U+00E7 unchanged.
    d[i] = b >= 0x80 && b < 0xA0 ? k80[b - 0x80] : static_cast<char16_t>(b);
  }
  return r;
}

QString DecodificarTexto(const QByteArray& bytes) {
  const auto u = [&](qsizetype i) { return static_cast<unsigned char>(bytes.at(i)); };
  if (bytes.size() >= 3 && u(0) == 0xEF && u(1) == 0xBB && u(2) == 0xBF)
    return QString::fromUtf8(bytes.constData() + 3, bytes.size() - 3);
  if (bytes.size() >= 2 && u(0) == 0xFF && u(1) == 0xFE) {
    QString s;
    // The integer division drops an odd last byte: 7 bytes give (7 - 2) / 2 = 2 characters.
    const qsizetype n = (bytes.size() - 2) / 2;
    s.resize(n);
    for (qsizetype i = 0; i < n; ++i)
      s[i] = QChar(static_cast<char16_t>(u(2 + 2 * i) | (u(3 + 2 * i) << 8)));
    return s;
  }
  if (bytes.size() >= 2 && u(0) == 0xFE && u(1) == 0xFF) {
    QString s;
    const qsizetype n = (bytes.size() - 2) / 2;
    s.resize(n);
    for (qsizetype i = 0; i < n; ++i)
      s[i] = QChar(static_cast<char16_t>((u(2 + 2 * i) << 8) | u(3 + 2 * i)));
    return s;
  }
  return DeWindows1252(bytes);
}

QStringList SepararLinhas(const QString& texto) {
  QStringList linhas;
  const QChar* d = texto.constData();
  const qsizetype n = texto.size();
  qsizetype inicio = 0;
  qsizetype i = 0;
  while (i < n) {
    const char16_t c = d[i].unicode();
    if (c == u'\r' || c == u'\n') {
      linhas.append(QString(d + inicio, i - inicio));
      // Steps over the LF of a CR LF pair so that it does not count as a second line end.
      // "A\r\n\nB" gives "A", an empty line and "B".
      if (c == u'\r' && i + 1 < n && d[i + 1].unicode() == u'\n') ++i;
      ++i;
      inicio = i;
    } else {
      ++i;
    }
  }
  // When the text finishes with a line end, inicio equals n and nothing is added.
  if (inicio < n) linhas.append(QString(d + inicio, n - inicio));
  return linhas;
}

QByteArray JuntarLinhasCRLF(const QStringList& linhas) {
  QString texto;
  qsizetype total = 0;
  // The 2 is the CR LF added to each line, so the text is built in one allocation.
  for (const QString& l : linhas) total += l.size() + 2;
  texto.reserve(total);
  for (const QString& l : linhas) {
    texto += l;
    texto += QLatin1String("\r\n");
  }
  return ParaWindows1252(texto);
}

// The list is held by reference, so it must outlive this source. At the end linha is left as it
// was.
bool FonteLista::Proxima(QString& linha) {
  if (i_ >= linhas_.size()) return false;
  linha = linhas_[i_++];
  return true;
}

bool LinhaEmBranco(QStringView linha) {
  // An empty line never enters the loop and so counts as blank. A tab is not accepted as a blank.
  for (QChar c : linha)
    if (c != u' ' && c != QChar(0x1A)) return false;
  return true;
}

bool FonteSemBrancosFinais::Proxima(QString& linha) {
  // Serves what an earlier call found by reading ahead, before the inner source is touched again:
  // first the remaining blank lines, then the record. Reversing the two would change the order of
  // the file.
  if (brancos_ > 0) {
    --brancos_;
    linha.clear();
    return true;
  }
  if (temDepois_) {
    temDepois_ = false;
    linha = std::move(depois_);
    return true;
  }
  if (!fonte_.Proxima(linha)) return false;
  if (!LinhaEmBranco(linha)) return true;
  // Blank lines: the end of the file, unless a record follows them. Then the first of
  // them is given as it is, the others as empty lines, then the record.
  qint64 n = 1;
  // Only the run's length and the record after it are kept, so a long run takes no memory. For
  // "A", " ", "", "", "B" the second call counts n = 3, returns " " and sets brancos_ to 2; the
  // next calls give two empty lines and then "B".
  while (fonte_.Proxima(depois_)) {
    if (!LinhaEmBranco(depois_)) {
      temDepois_ = true;
      brancos_ = n - 1;
      return true;
    }
    ++n;
  }
  depois_.clear();
  // linha still holds the first blank line here, so a caller must not use it after false.
  return false;
}

namespace {
std::atomic<qint64> gTamanhoMaximo{0};
constexpr qint64 kTamanhoMaximoPadrao = 256LL * 1024 * 1024;
}  // namespace

qint64 TamanhoMaximoRetorno() {
  // The value set for the process wins over the environment, and the environment over the default.
  // A variable that is unset, not a number or not positive falls through to the default.
  const qint64 definido = gTamanhoMaximo.load();
  if (definido > 0) return definido;
  bool ok = false;
  const qint64 ambiente = qEnvironmentVariable("VARNO_RETORNO_TAMANHO_MAXIMO").toLongLong(&ok);
  return ok && ambiente > 0 ? ambiente : kTamanhoMaximoPadrao;
}

// Zero is the mark for "not set". A FonteArquivo copies the limit when it is built, so a change
// here affects only sources created afterwards.
void DefinirTamanhoMaximoRetorno(qint64 bytes) { gTamanhoMaximo.store(bytes > 0 ? bytes : 0); }

FonteArquivo::FonteArquivo(const QString& nomeArquivo, qsizetype bloco)
    : nome_(nomeArquivo), tamanhoBloco_(std::max<qsizetype>(bloco, 1)), limite_(TamanhoMaximoRetorno()) {
  const QByteArray caminho = QFile::encodeName(nomeArquivo);
  // Not blocking: opening a pipe without a writer must not hang; only a regular
  // file is then kept.
  fd_ = ::open(caminho.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd_ < 0)
    throw ErroArquivoTexto(QStringLiteral("Não foi possível abrir o arquivo %1: %2")
                               .arg(nomeArquivo, QString::fromLocal8Bit(std::strerror(errno))));
  struct stat st {};
  // The open descriptor is examined rather than the name, so the file checked is the very one that
  // will be read.
  if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd_);
    fd_ = -1;
    throw ErroArquivoTexto(
        QStringLiteral("O arquivo %1 não é um arquivo comum e não pode ser lido como retorno").arg(nomeArquivo));
  }
  // A file of exactly limite_ bytes is accepted. Encher counts again while reading, as this size
  // is only that of the moment of opening.
  if (st.st_size > limite_) {
    ::close(fd_);
    fd_ = -1;
    throw ErroArquivoTexto(QStringLiteral("O arquivo %1 tem %2 bytes, acima do limite de %3 bytes de um arquivo retorno")
                               .arg(nomeArquivo)
                               .arg(static_cast<qint64>(st.st_size))
                               .arg(limite_));
  }
  ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) & ~O_NONBLOCK);

  // The first block is read now because its leading bytes choose the encoding. An empty file
  // leaves the block empty and fim_ set, and the first Proxima then answers false.
  Encher();
  const auto u = [&](qsizetype i) { return static_cast<unsigned char>(bloco_.at(i)); };
  if (bloco_.size() >= 3 && u(0) == 0xEF && u(1) == 0xBB && u(2) == 0xBF) {
    cod_ = Codificacao::Utf8;
    pos_ = 3;
  } else if (bloco_.size() >= 2 && ((u(0) == 0xFF && u(1) == 0xFE) || (u(0) == 0xFE && u(1) == 0xFF))) {
    // Two bytes a character, decoded as the lines are asked for like the others.
    cod_ = u(0) == 0xFF ? Codificacao::Utf16LE : Codificacao::Utf16BE;
    pos_ = 2;
    // Keeps the block at a whole number of characters. With a first block of 5 bytes, 2 are the
    // mark, 2 a character, and the fifth waits in sobra_ for its other half.
    if (bloco_.size() % 2 != 0) {
      sobra_ = bloco_.back();
      temSobra_ = true;
      bloco_.chop(1);
    }
  }
}

FonteArquivo::~FonteArquivo() {
  if (fd_ >= 0) ::close(fd_);
}

// The next block into bloco_ (pos_ at 0); false at the end of the file.
bool FonteArquivo::Encher() {
  // The first block holds at least a byte-order mark.
  const qsizetype quer = lidos_ == 0 ? std::max<qsizetype>(tamanhoBloco_, 4) : tamanhoBloco_;
  bloco_.resize(quer);
  pos_ = 0;
  // The remembered positions belong to the old block; -1 is below any pos_ and forces a new
  // search.
  proximoCR_ = proximoLF_ = -1;
  for (;;) {
    const ssize_t n = ::read(fd_, bloco_.data(), static_cast<size_t>(quer));
    // A signal interrupted the read before any byte came, so it is simply repeated.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0)
      throw ErroArquivoTexto(QStringLiteral("Não foi possível ler o arquivo %1: %2")
                                 .arg(nome_, QString::fromLocal8Bit(std::strerror(errno))));
    // A read may return fewer bytes than asked without being at the end; only a read of 0 bytes
    // sets fim_.
    bloco_.resize(n);
    lidos_ += n;
    // The file may have grown since it was opened.
    if (lidos_ > limite_)
      throw ErroArquivoTexto(QStringLiteral("O arquivo %1 passou do limite de %2 bytes de um arquivo retorno")
                                 .arg(nome_)
                                 .arg(limite_));
    if (n == 0) fim_ = true;
    return n > 0;
  }
}

// Receives the collected bytes of a line, not of a block, so a UTF-8 character split between two
// blocks is whole again by the time it is decoded.
QString FonteArquivo::Decodificar(const char* p, qsizetype n) const {
  if (cod_ == Codificacao::Utf8) return QString::fromUtf8(p, n);
  if (!QtPrivate::isAscii(QLatin1StringView(p, n))) return DeWindows1252(QByteArray(p, n));
  return QString::fromLatin1(p, n);
}

// The next CR or LF at or after pos_ in the block (its size when none): both are found
// with memchr and remembered, so a block is scanned once for each.
qsizetype FonteArquivo::FimDeLinha() {
  const char* base = bloco_.constData();
  const qsizetype n = bloco_.size();
  const auto proximo = [&](qsizetype& cache, char c) {
    // A remembered position is still good while it is not behind pos_. In "AB\nCD\n" the first
    // call finds no CR and stores 6, the block's size; after the first line only LF is searched
    // again. Without this, a file with LF ends would be scanned to the block's end for a CR at
    // every line.
    if (cache < pos_) {
      const void* achado = std::memchr(base + pos_, c, static_cast<size_t>(n - pos_));
      cache = achado ? static_cast<const char*>(achado) - base : n;
    }
    return cache;
  };
  return std::min(proximo(proximoCR_, '\r'), proximo(proximoLF_, '\n'));
}

// i is a byte offset, and byte i + 1 must be in the block, which holds because UTF-16 blocks are
// kept at an even length. Bytes 41 00 in LE and 00 41 in BE both give 0x0041.
char16_t FonteArquivo::Unidade(qsizetype i) const {
  const auto* p = reinterpret_cast<const unsigned char*>(bloco_.constData());
  const auto b = [p](qsizetype k) { return static_cast<char16_t>(p[k]); };
  return cod_ == Codificacao::Utf16LE ? static_cast<char16_t>(b(i) | (b(i + 1) << 8))
                                      : static_cast<char16_t>((b(i) << 8) | b(i + 1));
}

// A UTF-16 line: the block is walked two bytes at a time; a character cut by the
// block's end waits in sobra_ for the next block, and an odd last byte of the file is
// dropped, as the whole-text decoding drops it.
bool FonteArquivo::Proxima16(QString& linha) {
  const auto encher = [&] {
    // Loops because a one-byte read leaves nothing usable: the byte goes to sobra_ and the block
    // is empty. The next read puts it back in front and completes the character.
    for (;;) {
      if (fim_ || !Encher()) return false;
      if (temSobra_) {
        bloco_.prepend(sobra_);
        temSobra_ = false;
      }
      if (bloco_.size() % 2 != 0) {
        sobra_ = bloco_.back();
        temSobra_ = true;
        bloco_.chop(1);
      }
      if (!bloco_.isEmpty()) return true;
    }
  };
  linha.clear();
  bool temAlgo = false;
  bool cortada = false;
  for (;;) {
    // At the end of the file, a last line without a line end is still returned once; the call
    // after it answers false.
    if (pos_ >= bloco_.size() && !encher()) return temAlgo;
    const qsizetype n = bloco_.size();
    // A CR ends its line at once, and the LF that may follow is looked for only here, since it can
    // lie in the next block. temAlgo stays false while it is skipped, so a file ending in CR LF
    // gives no extra empty line.
    if (crPendente_) {
      crPendente_ = false;
      if (Unidade(pos_) == u'\n') {
        pos_ += 2;
        continue;
      }
    }
    qsizetype i = pos_;
    while (i < n) {
      const char16_t c = Unidade(i);
      if (c == u'\r' || c == u'\n') break;
      i += 2;
    }
    if (!cortada) {
      const qsizetype unidades = (i - pos_) / 2;
      // At most 65537 characters are kept, one above kLinhaMaxima, so an overlong line can still
      // be told from one of exactly 65536. Once cortada is set, the loop goes on only to find the
      // line's end.
      const qsizetype usar = std::min(unidades, kLinhaMaxima + 1 - linha.size());
      const qsizetype antes = linha.size();
      linha.resize(antes + usar);
      char16_t* d = reinterpret_cast<char16_t*>(linha.data()) + antes;
      for (qsizetype k = 0; k < usar; ++k) d[k] = Unidade(pos_ + 2 * k);
      if (usar < unidades) cortada = true;
    }
    temAlgo = true;
    if (i < n) {
      if (Unidade(i) == u'\r') crPendente_ = true;
      pos_ = i + 2;
      return true;
    }
    pos_ = n;
  }
}

bool FonteArquivo::Proxima(QString& linha) {
  if (cod_ == Codificacao::Utf16LE || cod_ == Codificacao::Utf16BE) return Proxima16(linha);
  // parcial_ and cortada_ describe the line being built, so they start afresh at each call;
  // crPendente_ must not be reset, as it carries over from the line before.
  parcial_.clear();
  cortada_ = false;
  bool temAlgo = false;
  for (;;) {
    if (pos_ >= bloco_.size()) {
      if (fim_ || !Encher()) {
        if (!temAlgo) return false;
        linha = Decodificar(parcial_.constData(), parcial_.size());
        return true;
      }
    }
    const char* base = bloco_.constData();
    const qsizetype n = bloco_.size();
    // With 4-byte blocks "ABC\r" and "\nDE\n", the first call returns "ABC" with the flag set; the
    // second loads the next block, skips its LF and returns "DE".
    if (crPendente_) {
      crPendente_ = false;
      if (base[pos_] == '\n') {
        ++pos_;
        // Back to the top, because the LF may have been the block's last byte and another block
        // must then be loaded before base is read again.
        continue;
      }
    }
    // The line's end in this block.
    const qsizetype i = FimDeLinha();
    if (!cortada_) {
      const qsizetype cabe = kLinhaMaxima + 1 - parcial_.size();
      const qsizetype usar = std::min(i - pos_, cabe);
      // Taken only when nothing was carried over from an earlier block and the line is within the
      // limit; it spares the copy into parcial_.
      if (i < n && parcial_.isEmpty() && usar == i - pos_) {
        // The whole line is in the block: decoded straight from it.
        linha = Decodificar(base + pos_, usar);
        pos_ = i + 1;
        if (base[i] == '\r') crPendente_ = true;
        return true;
      }
      parcial_.append(base + pos_, usar);
      if (usar < i - pos_) cortada_ = true;
    }
    temAlgo = true;
    if (i < n) {
      pos_ = i + 1;
      if (base[i] == '\r') crPendente_ = true;
      linha = Decodificar(parcial_.constData(), parcial_.size());
      return true;
    }
    // No line end in this block: marks it as used up so that the next turn loads another.
    pos_ = n;
  }
}

// All lines are held in memory at once, and an error midway raises without returning the lines
// already read.
QStringList LerLinhasArquivo(const QString& nomeArquivo) {
  FonteArquivo fonte(nomeArquivo);
  QStringList linhas;
  QString linha;
  while (fonte.Proxima(linha)) linhas.append(linha);
  return linhas;
}

// QSaveFile writes to a temporary file; if the object is destroyed before its commit, that file is
// discarded and the target stays as it was.
std::unique_ptr<QSaveFile> AbrirArquivoRemessa(const QString& nomeArquivo) {
  auto arquivo = std::make_unique<QSaveFile>(nomeArquivo);
  if (!arquivo->open(QIODevice::WriteOnly))
    throw ErroArquivoTexto(QStringLiteral("Não foi possível criar o arquivo %1: %2")
                               .arg(nomeArquivo, arquivo->errorString()));
  return arquivo;
}

// A short write counts as a failure too. It may be called repeatedly, each call adding after the
// last.
void EscreverArquivoRemessa(QSaveFile& arquivo, const char* dados, qsizetype n) {
  if (arquivo.write(dados, n) != n)
    throw ErroArquivoTexto(QStringLiteral("Não foi possível gravar o arquivo %1: %2")
                               .arg(arquivo.fileName(), arquivo.errorString()));
}

// Must come after the last write. Errors that show only when the data is flushed or the file
// renamed surface here, so its result cannot be ignored.
void ConcluirArquivoRemessa(QSaveFile& arquivo) {
  if (!arquivo.commit())
    throw ErroArquivoTexto(QStringLiteral("Não foi possível gravar o arquivo %1: %2")
                               .arg(arquivo.fileName(), arquivo.errorString()));
}

// If writing raises, the unique_ptr destroys the uncommitted file and the old target survives.
void GravarBytesArquivo(const QString& nomeArquivo, const QByteArray& bytes) {
  auto arquivo = AbrirArquivoRemessa(nomeArquivo);
  EscreverArquivoRemessa(*arquivo, bytes.constData(), bytes.size());
  ConcluirArquivoRemessa(*arquivo);
}

void GravarLinhasArquivo(const QString& nomeArquivo, const QStringList& linhas) {
  // The lines are encoded before any file is opened, so a character that Windows-1252 lacks raises
  // without touching the disk.
  GravarBytesArquivo(nomeArquivo, JuntarLinhasCRLF(linhas));
}

}  // namespace varno::bankslips::cnab
