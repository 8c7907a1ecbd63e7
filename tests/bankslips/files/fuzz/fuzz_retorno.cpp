// Random bytes as a return file: decoded (byte-order mark, Windows-1252), split at
// CR LF, CR or LF, and handed to one bank reader. A refusal is an Exception; any
// other outcome (crash, another exception, hang, runaway memory) is a finding. The
// titles a read keeps as records must then build without any error, and the same
// bytes read from disk in tiny blocks must give the same lines.
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include <QFile>

#include "bankslips/files/ArquivoTexto.h"
#include "bankslips/files/ArquivosBancos.h"

using namespace varno::bankslips;

namespace {

// The stream of a file on disk, read 7 bytes at a time, against the whole-text split.
void CompararFonte(const QByteArray& bytes, const QStringList& linhas) {
  static QTemporaryDir dir;
  const QString nome = dir.filePath(QStringLiteral("fuzz.ret"));
  QFile f(nome);
  if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) std::abort();
  f.close();
  cnab::FonteArquivo fonte(nome, 7);
  QString linha;
  qsizetype i = 0;
  while (fonte.Proxima(linha)) {
    if (i >= linhas.size()) std::abort();
    const QString& esperada = linhas[i++];
    if (esperada.size() <= cnab::FonteArquivo::kLinhaMaxima ? linha != esperada
                                                             : linha != esperada.left(linha.size()))
      std::abort();
  }
  if (i != linhas.size()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  ThvCobranca cob;
  cob.NomeArquivo = QStringLiteral("fuzz.ret");
  const QStringList linhas = cnab::SepararLinhas(cnab::DecodificarTexto(bytes));
  CompararFonte(bytes, linhas);
  try {
#if VARNO_FUZZ_LEITOR == 341
    LerRetorno341(cob, linhas);
#elif VARNO_FUZZ_LEITOR == 240
    AvisosRetorno avisos;
    LerRetornoCNAB240(cob, linhas, &avisos);
#else
    LerRetornoCNAB400(cob, linhas);
#endif
  } catch (const Exception&) {
  }
  // Whatever was kept must be usable: every title builds (an exception here escapes
  // and is a finding) and the report walks them all.
  for (int i = 0; i < cob.Titulos.Count(); ++i) (void)cob.Titulos[i].NossoNumero;
  (void)cob.GerarRelatorio();
  return 0;
}
