#pragma once
// Bank files on disk: Windows-1252 text, one record per line, CR LF after every
// line. Return files may also come as UTF-8 or UTF-16 with a byte-order mark and
// with CR LF, CR or LF line ends.

#include <QByteArray>
#include <QString>
#include <QStringList>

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

// Reads a whole text file into lines. The name is used as given.
QStringList LerLinhasArquivo(const QString& nomeArquivo);

// Writes the lines to the file through a temporary file that replaces the target
// only once everything was written, so a failure never leaves half a file.
void GravarLinhasArquivo(const QString& nomeArquivo, const QStringList& linhas);

}  // namespace varno::bankslips::cnab
