#pragma once
// Bank files on disk: Windows-1252 text, one record per line, CR LF after every
// line. Return files may also come as UTF-8 or UTF-16 with a byte-order mark and
// with CR LF, CR or LF line ends.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>

class QSaveFile;

#include "bankslips/hvCobranca.h"

namespace varno::bankslips::cnab {

// A file that cannot be read or written, or text that cannot be encoded.
class ErroArquivoTexto : public Exception {
 public:
  using Exception::Exception;
};

// Windows-1252 through iconv. Encoding refuses a character the code page lacks;
// decoding maps the five bytes the code page leaves undefined to U+0080..U+009F as
// Windows does.
QByteArray ParaWindows1252(const QString& texto);
QString DeWindows1252(const QByteArray& bytes);

// Bytes of a text file: a byte-order mark selects UTF-8, UTF-16 LE or UTF-16 BE;
// without one the bytes are Windows-1252.
QString DecodificarTexto(const QByteArray& bytes);

// Lines end at CR LF, CR or LF; a final line without an end still counts, a final
// line end does not add an empty line.
QStringList SepararLinhas(const QString& texto);

// The lines in Windows-1252, each followed by CR LF (the last one too).
QByteArray JuntarLinhasCRLF(const QStringList& linhas);

// The lines of a return file, one at a time.
class FonteRetorno {
 public:
  virtual ~FonteRetorno() = default;
  // The next line without its end; false when there is none.
  virtual bool Proxima(QString& linha) = 0;
};

// The lines of a list.
class FonteLista : public FonteRetorno {
 public:
  explicit FonteLista(const QStringList& linhas) : linhas_(linhas) {}
  bool Proxima(QString& linha) override;

 private:
  const QStringList& linhas_;
  qsizetype i_ = 0;
};

// A blank line: empty, blanks only, or the DOS end-of-file mark (Ctrl-Z) that some
// banks' programs still put after the last line.
bool LinhaEmBranco(QStringView linha);

// The lines of a source without the blank lines after its last record, which banks
// write and which carry nothing. Blank lines with a record after them are given (the
// readers refuse them).
class FonteSemBrancosFinais : public FonteRetorno {
 public:
  explicit FonteSemBrancosFinais(FonteRetorno& fonte) : fonte_(fonte) {}
  bool Proxima(QString& linha) override;

 private:
  FonteRetorno& fonte_;
  // After the first of a run of blank lines with a record after it: how many lines
  // of the run are still to give (as empty lines: they are refused all the same),
  // then the record.
  qint64 brancos_ = 0;
  QString depois_;
  bool temDepois_ = false;
};

// Largest return file read, in bytes: the setting VARNO_RETORNO_TAMANHO_MAXIMO of
// the environment, else 256 MiB (a bank's daily file is a few megabytes).
qint64 TamanhoMaximoRetorno();
// Replaces the setting for this process; 0 or less goes back to it.
void DefinirTamanhoMaximoRetorno(qint64 bytes);

// A return file on disk, read in blocks as its lines are asked for, in every
// encoding (UTF-16 too: nothing is decoded whole). Only a regular file is opened (a
// pipe, a device or a folder is refused before anything is read) and only up to
// TamanhoMaximoRetorno() bytes. A line longer than kLinhaMaxima characters keeps its
// first kLinhaMaxima + 1: no record is that long, and the rest of such a line is
// skipped without being held. The name is used as given.
class FonteArquivo : public FonteRetorno {
 public:
  static constexpr qsizetype kLinhaMaxima = 65536;
  static constexpr qsizetype kBlocoPadrao = 256 * 1024;

  // bloco: bytes read at a time (tests use small blocks to put line ends across them).
  explicit FonteArquivo(const QString& nomeArquivo, qsizetype bloco = kBlocoPadrao);
  ~FonteArquivo() override;
  FonteArquivo(const FonteArquivo&) = delete;
  FonteArquivo& operator=(const FonteArquivo&) = delete;
  bool Proxima(QString& linha) override;

 private:
  enum class Codificacao { Windows1252, Utf8, Utf16LE, Utf16BE };
  bool Encher();
  qsizetype FimDeLinha();
  QString Decodificar(const char* p, qsizetype n) const;
  bool Proxima16(QString& linha);
  char16_t Unidade(qsizetype i) const;

  QString nome_;
  qsizetype tamanhoBloco_;
  int fd_ = -1;
  qint64 limite_ = 0;
  qint64 lidos_ = 0;
  bool fim_ = false;
  bool crPendente_ = false;
  Codificacao cod_ = Codificacao::Windows1252;
  QByteArray bloco_;
  qsizetype pos_ = 0;
  qsizetype proximoCR_ = -1;  // where the next CR and LF of the block are
  qsizetype proximoLF_ = -1;
  QByteArray parcial_;  // a line that runs over a block's end
  bool cortada_ = false;
  char sobra_ = 0;      // UTF-16: the first byte of a character cut by a block's end
  bool temSobra_ = false;
};

// Reads a whole text file into lines (through FonteArquivo, with its checks).
QStringList LerLinhasArquivo(const QString& nomeArquivo);

// Writes bytes that are already the file's content, in the same safe way as
// GravarLinhasArquivo.
void GravarBytesArquivo(const QString& nomeArquivo, const QByteArray& bytes);
// The same in steps: the target is replaced only by ConcluirArquivoRemessa.
std::unique_ptr<QSaveFile> AbrirArquivoRemessa(const QString& nomeArquivo);
void EscreverArquivoRemessa(QSaveFile& arquivo, const char* dados, qsizetype n);
void ConcluirArquivoRemessa(QSaveFile& arquivo);

// Writes the lines to the file through a temporary file that replaces the target
// only once everything was written, so a failure never leaves half a file.
void GravarLinhasArquivo(const QString& nomeArquivo, const QStringList& linhas);

}  // namespace varno::bankslips::cnab
