// Peak memory of a large bank return: writes a bank-341 CNAB 400 return of N titles
// into a private temporary folder (removed at the end), reads it in a process of its
// own, reaches every title and reads every field it got, and prints the process's
// peak resident size (VmHWM) and the bytes a title over what the process held before.
//
//   bankslips_retorno_memoria                         every case below, each against its limits
//   bankslips_retorno_memoria <case> <file> <N> <MB>  one case on a file already written
//                                                     (what the first form runs)
// A case fails (exit status not 0) when it reads another number of titles, its peak
// passes its limit (MB of 1,000,000 bytes) or a title costs more than 400 bytes.
//
// Cases:
//   lista     ThvCobranca::LerRetorno, then every title reached through cob.Titulos[i]:
//             the interface every caller uses (the list keeps each title as its record
//             and only the titles built last in full).
//   compacto  LerRetornoTitulos keeps every title as the reader's compact title; then
//             each one builds a full ThvTitulo (one at a time).
//   utf16     the same from a UTF-16 file (decoded as a stream, like the others).
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bankslips/files/ArquivosBancos.h"
#include "bankslips/files/TituloRetorno.h"
#include "bankslips/hvCobranca.h"

extern char** environ;

using namespace varno::bankslips;

namespace {

// Peak resident size of this process so far, in KB.
long PicoKb() {
  FILE* f = std::fopen("/proc/self/status", "r");
  if (!f) return -1;
  char linha[256];
  long kb = -1;
  while (std::fgets(linha, sizeof linha, f))
    if (std::strncmp(linha, "VmHWM:", 6) == 0) kb = std::atol(linha + 6);
  std::fclose(f);
  return kb;
}

void Por(std::string& l, int de, const std::string& texto) { l.replace(static_cast<size_t>(de - 1), texto.size(), texto); }

std::string Num(long v, int largura) {
  std::string s = std::to_string(v);
  return std::string(largura > static_cast<int>(s.size()) ? static_cast<size_t>(largura) - s.size() : 0, '0') + s;
}

// A bank-341 return of n titles as a bank sends it: liquidations, confirmations and
// write-offs, varied our and own numbers, amounts and payers.
void Escrever(const std::string& nome, long n, bool utf16) {
  FILE* f = std::fopen(nome.c_str(), "wb");
  if (!f) {
    std::perror(nome.c_str());
    std::exit(2);
  }
  const auto gravar = [&](const std::string& l) {
    if (!utf16) {
      std::fwrite(l.data(), 1, l.size(), f);
      std::fwrite("\r\n", 1, 2, f);
      return;
    }
    std::string b;
    b.reserve(2 * l.size() + 4);
    for (char c : l + "\r\n") b.append({c, '\0'});
    std::fwrite(b.data(), 1, b.size(), f);
  };
  if (utf16) std::fwrite("\xFF\xFE", 1, 2, f);
  std::string h(400, ' ');
  Por(h, 1, "02RETORNO01COBRANCA");
  Por(h, 27, "1234");
  Por(h, 47, "FRIGORIFICO VARNO LTDA");
  Por(h, 77, "341BANCO ITAU SA");
  Por(h, 95, "150324");
  Por(h, 109, "00042");
  Por(h, 395, "000001");
  gravar(h);
  const char* ocorrencias[] = {"06", "02", "09", "06", "03", "06", "14", "06"};
  const char* pagadores[] = {"ACOUGUE BOI GORDO LTDA", "MERCADO SAO JOAO", "SUPERMERCADO BOA VISTA LTDA",
                             "CASA DE CARNES PARANA", "RESTAURANTE DO PORTO"};
  for (long i = 0; i < n; ++i) {
    std::string d(400, ' ');
    Por(d, 1, "102");
    Por(d, 4, "12345678000195");
    Por(d, 18, "123400123456");
    Por(d, 38, "PEDIDO " + std::to_string(100000 + i));
    Por(d, 63, Num(i % 100000000, 8));
    Por(d, 83, "109");
    Por(d, 109, ocorrencias[i % 8]);
    Por(d, 111, Num(i, 10));
    Por(d, 117, "150424");
    Por(d, 153, Num(10000 + i % 900000, 13));
    Por(d, 174, "01");
    for (int p : {176, 215, 228, 241, 267, 280}) Por(d, p, Num(i % 997, 13));
    Por(d, 296, i % 8 == 1 ? "000000" : "15032" + std::to_string(4));
    Por(d, 325, pagadores[i % 5]);
    Por(d, 395, Num(i + 2, 6));
    gravar(d);
  }
  std::string t(400, ' ');
  Por(t, 1, "9");
  Por(t, 395, Num(n + 2, 6));
  gravar(t);
  if (std::fclose(f) != 0) {
    std::perror(nome.c_str());
    std::exit(2);
  }
}

double Ms(std::chrono::steady_clock::time_point desde) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - desde).count();
}

// One case in this process: 0 when every title was read and the peak stayed under
// the limit.
constexpr double kBytesTituloMaximo = 400;

// Every field a return gives a title, summed, so that nothing is left unread.
struct Leitura {
  qint64 soma = 0;
  qint64 caracteres = 0;
  void Ler(const ThvTitulo& t) {
    soma += t.ValorDocumento.Raw() + t.ValorDespesaCobranca.Raw() + t.ValorIOF.Raw() + t.ValorAbatimento.Raw() +
            t.ValorDesconto.Raw() + t.ValorMoraJuros.Raw() + t.ValorOutrosCreditos.Raw() +
            static_cast<qint64>(t.DataCredito) + t.TipoOcorrencia + t.EspecieDocumento + t.Sacado.TipoInscricao +
            t.Cedente.TipoInscricao;
    caracteres += t.NossoNumero.size() + t.SeuNumero.size() + t.Carteira.size() + t.Sacado.Nome.size() +
                  t.Cedente.Nome.size() + t.Cedente.NumeroCPFCGC.size() + t.Cedente.CodigoCedente.size() +
                  t.Cedente.DigitoCodigoCedente.size() + t.Cedente.ContaBancaria.Banco.Codigo().size() +
                  t.Cedente.ContaBancaria.CodigoAgencia.size() + t.Cedente.ContaBancaria.NumeroConta.size() +
                  t.Cedente.ContaBancaria.DigitoConta.size();
  }
};

// One case in this process: 0 when every title was read and reached, and the peak and
// the bytes a title stayed under their limits.
int Caso(const std::string& caso, const std::string& nome, long n, long limiteMB) {
  const long antes = PicoKb();
  ThvCobranca cob;
  cob.NomeArquivo = QString::fromStdString(nome);
  AvisosRetorno avisos;
  auto relogio = std::chrono::steady_clock::now();
  long lidos = 0;
  Leitura leitura;
  double msLeitura = 0, msTitulos = 0;
  try {
    if (caso == "lista") {
      if (!cob.LerRetorno()) throw Exception(QStringLiteral("nothing read"));
      msLeitura = Ms(relogio);
      lidos = cob.Titulos.Count();
      relogio = std::chrono::steady_clock::now();
      for (int i = 0; i < cob.Titulos.Count(); ++i) leitura.Ler(cob.Titulos[i]);
      msTitulos = Ms(relogio);
    } else {
      std::vector<TituloRetorno> titulos;
      LerRetornoTitulos(cob, [&](TituloRetorno&& t) { titulos.push_back(std::move(t)); }, avisos);
      msLeitura = Ms(relogio);
      lidos = static_cast<long>(titulos.size());
      relogio = std::chrono::steady_clock::now();
      for (const TituloRetorno& r : titulos) {
        ThvTitulo t;
        r.Preencher(t);
        leitura.Ler(t);
      }
      msTitulos = Ms(relogio);
    }
  } catch (const Exception& e) {
    std::printf("  %s: %s\n", caso.c_str(), e.what());
    return 2;
  }
  const double pico = PicoKb() * 1024.0;
  const double porTitulo = lidos ? (pico - antes * 1024.0) / static_cast<double>(lidos) : 0.0;
  const bool cabe = pico < limiteMB * 1e6;
  const bool titulosCabem = porTitulo <= kBytesTituloMaximo;
  std::printf("  %-8s %7ld titles: read %5.0f ms, every title reached %5.0f ms; peak %6.1f MB, limit %ld MB: %s\n"
              "           %.0f bytes a title, limit %.0f: %s (over the %.1f MB before the read; checksum %lld/%lld;"
              " %lld notes)\n",
              caso.c_str(), lidos, msLeitura, msTitulos, pico / 1e6, limiteMB, cabe ? "ok" : "OVER", porTitulo,
              kBytesTituloMaximo, titulosCabem ? "ok" : "OVER", antes * 1024.0 / 1e6,
              static_cast<long long>(leitura.soma), static_cast<long long>(leitura.caracteres),
              static_cast<long long>(avisos.size()));
  std::fflush(stdout);
  if (lidos != n) return 3;
  return cabe && titulosCabem ? 0 : 4;
}

// Runs one case in a process of its own: its peak is its own.
int EmProcesso(const char* programa, const std::string& caso, const std::string& nome, long n, long limiteMB) {
  const std::string titulos = std::to_string(n);
  const std::string limite = std::to_string(limiteMB);
  const char* argv[] = {programa, caso.c_str(), nome.c_str(), titulos.c_str(), limite.c_str(), nullptr};
  pid_t pid = 0;
  if (posix_spawn(&pid, "/proc/self/exe", nullptr, nullptr, const_cast<char* const*>(argv), environ) != 0) {
    std::perror("posix_spawn");
    return 2;
  }
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return 2;
  return WEXITSTATUS(status);
}

struct Limite {
  const char* caso;
  long titulos;
  bool utf16;
  long limiteMB;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc == 5) return Caso(argv[1], argv[2], std::atol(argv[3]), std::atol(argv[4]));

  // 652,097 titles make a 262 MB file, just under the default size limit of a return
  // (256 MiB); a UTF-16 file of about the same size holds half as many.
  const Limite casos[] = {
      {"lista", 100000, false, 100},  {"lista", 652097, false, 400},  {"compacto", 100000, false, 100},
      {"compacto", 652097, false, 400}, {"utf16", 320000, true, 400},
  };
  QTemporaryDir dir;  // private (0700), removed with everything in it at the end
  if (!dir.isValid()) {
    std::fprintf(stderr, "no temporary folder\n");
    return 2;
  }
  int falhas = 0;
  std::printf("Bank-341 return files read and every title reached (peak resident size of each case's process):\n");
  for (const Limite& c : casos) {
    const std::string nome =
        dir.filePath(QStringLiteral("retorno-%1-%2.ret").arg(c.titulos).arg(c.utf16 ? "utf16" : "cp1252"))
            .toStdString();
    Escrever(nome, c.titulos, c.utf16);
    std::printf("  %s file of %ld titles, %lld bytes:\n", c.utf16 ? "UTF-16" : "Windows-1252", c.titulos,
                static_cast<long long>(QFileInfo(QString::fromStdString(nome)).size()));
    std::fflush(stdout);
    const int r = EmProcesso(argv[0], c.caso, nome, c.titulos, c.limiteMB);
    std::remove(nome.c_str());
    if (r != 0) {
      ++falhas;
      std::printf("  FAILED (status %d)\n", r);
    }
  }
  return falhas == 0 ? 0 : 1;
}
