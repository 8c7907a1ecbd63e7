#include "bankslips/files/ArquivoTexto.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <iconv.h>

namespace varno::bankslips::cnab {

namespace {

// One iconv conversion descriptor per call; closed on every path.
class Iconv {
 public:
  Iconv(const char* para, const char* de) : cd_(iconv_open(para, de)) {
    if (cd_ == reinterpret_cast<iconv_t>(-1))
      throw ErroArquivoTexto(QStringLiteral("Conversão de %1 para %2 não disponível")
                                 .arg(QString::fromLatin1(de), QString::fromLatin1(para)));
  }
  ~Iconv() { iconv_close(cd_); }
  Iconv(const Iconv&) = delete;
  Iconv& operator=(const Iconv&) = delete;
  iconv_t get() const { return cd_; }

 private:
  iconv_t cd_;
};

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
  char* in = entrada.data();
  size_t inLeft = static_cast<size_t>(entrada.size());
  char* out = saida.data();
  size_t outLeft = static_cast<size_t>(saida.size());
  if (iconv(conv.get(), &in, &inLeft, &out, &outLeft) == static_cast<size_t>(-1)) {
    // Find the character that the code page lacks, for the message.
    const qsizetype pos = in - entrada.data();
    const QString resto = QString::fromUtf8(entrada.constData() + pos, entrada.size() - pos);
    throw ErroArquivoTexto(
        QStringLiteral("O caractere \"%1\" não pode ser gravado em Windows-1252")
            .arg(resto.isEmpty() ? QString() : resto.left(resto.at(0).isHighSurrogate() ? 2 : 1)));
  }
  saida.resize(saida.size() - static_cast<qsizetype>(outLeft));
  return saida;
}

QString DeWindows1252(const QByteArray& bytes) {
  if (SoAscii(bytes)) return QString::fromLatin1(bytes);
  Iconv conv("UTF-8", "WINDOWS-1252");
  QByteArray entrada = bytes;
  QByteArray saida;
  saida.resize(entrada.size() * 3 + 4);  // at most three UTF-8 bytes per code-page byte
  char* in = entrada.data();
  size_t inLeft = static_cast<size_t>(entrada.size());
  char* out = saida.data();
  size_t outLeft = static_cast<size_t>(saida.size());
  while (inLeft > 0) {
    if (iconv(conv.get(), &in, &inLeft, &out, &outLeft) != static_cast<size_t>(-1)) break;
    if (errno != EILSEQ && errno != EINVAL)
      throw ErroArquivoTexto(QStringLiteral("Falha na conversão do texto de Windows-1252"));
    // 0x81, 0x8D, 0x8F, 0x90 and 0x9D: Windows keeps them as the control code points.
    const unsigned char b = static_cast<unsigned char>(*in);
    *out++ = static_cast<char>(0xC0 | (b >> 6));
    *out++ = static_cast<char>(0x80 | (b & 0x3F));
    outLeft -= 2;
    ++in;
    --inLeft;
  }
  saida.resize(saida.size() - static_cast<qsizetype>(outLeft));
  return QString::fromUtf8(saida);
}

QString DecodificarTexto(const QByteArray& bytes) {
  const auto u = [&](qsizetype i) { return static_cast<unsigned char>(bytes.at(i)); };
  if (bytes.size() >= 3 && u(0) == 0xEF && u(1) == 0xBB && u(2) == 0xBF)
    return QString::fromUtf8(bytes.constData() + 3, bytes.size() - 3);
  if (bytes.size() >= 2 && u(0) == 0xFF && u(1) == 0xFE) {
    QString s;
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
      if (c == u'\r' && i + 1 < n && d[i + 1].unicode() == u'\n') ++i;
      ++i;
      inicio = i;
    } else {
      ++i;
    }
  }
  if (inicio < n) linhas.append(QString(d + inicio, n - inicio));
  return linhas;
}

QByteArray JuntarLinhasCRLF(const QStringList& linhas) {
  QString texto;
  qsizetype total = 0;
  for (const QString& l : linhas) total += l.size() + 2;
  texto.reserve(total);
  for (const QString& l : linhas) {
    texto += l;
    texto += QLatin1String("\r\n");
  }
  return ParaWindows1252(texto);
}

QStringList LerLinhasArquivo(const QString& nomeArquivo) {
  QFile arquivo(nomeArquivo);
  if (!arquivo.open(QIODevice::ReadOnly))
    throw ErroArquivoTexto(QStringLiteral("Não foi possível abrir o arquivo %1: %2")
                               .arg(nomeArquivo, arquivo.errorString()));
  const QByteArray bytes = arquivo.readAll();
  if (arquivo.error() != QFileDevice::NoError)
    throw ErroArquivoTexto(QStringLiteral("Não foi possível ler o arquivo %1: %2")
                               .arg(nomeArquivo, arquivo.errorString()));
  return SepararLinhas(DecodificarTexto(bytes));
}

void GravarLinhasArquivo(const QString& nomeArquivo, const QStringList& linhas) {
  const QByteArray bytes = JuntarLinhasCRLF(linhas);
  QSaveFile arquivo(nomeArquivo);
  if (!arquivo.open(QIODevice::WriteOnly))
    throw ErroArquivoTexto(QStringLiteral("Não foi possível criar o arquivo %1: %2")
                               .arg(nomeArquivo, arquivo.errorString()));
  if (arquivo.write(bytes) != bytes.size() || !arquivo.commit())
    throw ErroArquivoTexto(QStringLiteral("Não foi possível gravar o arquivo %1: %2")
                               .arg(nomeArquivo, arquivo.errorString()));
}

}  // namespace varno::bankslips::cnab
