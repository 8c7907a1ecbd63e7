// Random bytes as a return file: decoded (byte-order mark, Windows-1252), split at
// CR LF, CR or LF, and handed to one bank reader. A refusal is an Exception; any
// other outcome (crash, another exception, hang, runaway memory) is a finding.
#include <cstddef>
#include <cstdint>

#include "bankslips/files/ArquivoTexto.h"
#include "bankslips/files/ArquivosBancos.h"

using namespace varno::bankslips;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  ThvCobranca cob;
  cob.NomeArquivo = QStringLiteral("fuzz.ret");
  try {
    const QStringList linhas = cnab::SepararLinhas(cnab::DecodificarTexto(bytes));
#if VARNO_FUZZ_LEITOR == 341
    LerRetorno341(cob, linhas);
#elif VARNO_FUZZ_LEITOR == 240
    AvisosRetorno avisos;
    LerRetornoCNAB240(cob, linhas, &avisos);
#else
    LerRetornoCNAB400(cob, linhas);
#endif
    // Whatever was read must be usable: the report walks every title.
    (void)cob.GerarRelatorio();
  } catch (const Exception&) {
  }
  return 0;
}
