// Peak memory of reading a return file: writes a CNAB 240 (bank 104) or CNAB 400
// (bank 341 or 104) return file of N detail records line by line, then reads it
// through the collection and reports the process's peak resident size (VmHWM)
// before and after the read, and the bytes per title.
// With "todos", every title is then reached (built from its record) and the peak
// reported again.
//   bankslips_memoria_retorno 240|400|400-104 [records] [todos]
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "bankslips/hvCobranca.h"

using namespace varno::bankslips;

namespace {

// Measures how much memory reading a return file takes, on a file the program first makes up
// itself. Escrever builds each record as a blank line of fixed width, puts fields at their columns
// with Por and Num, and Gravar ends it with CR LF. main then lets ThvCobranca read that file and
// compares StatusKb before and after. StatusKb gives -1 when the status file can't be opened or
// holds no such field.
long StatusKb(const char* campo) {
  FILE* f = std::fopen("/proc/self/status", "r");
  if (!f) return -1;
  char linha[256];
  long kb = -1;
  const size_t n = std::strlen(campo);
  // The match is on the start of the line, and n + 1 skips the name and its colon; atol passes
  // over the blanks and stops at the unit.
  while (std::fgets(linha, sizeof linha, f))
    if (std::strncmp(linha, campo, n) == 0) kb = std::atol(linha + n + 1);
  std::fclose(f);
  return kb;
}

// de counts columns from 1, as bank layouts do, so column 143 is index 142. As many characters are
// replaced as are written, which keeps the record's length while the field ends inside it.
void Por(std::string& l, int de, const std::string& texto) { l.replace(de - 1, texto.size(), texto); }

// Pads with zeros on the left and doesn't cut: Num(42, 8) gives "00000042", while a number wider
// than largura comes back whole and would run into the next field.
std::string Num(long v, int largura) {
  std::string s = std::to_string(v);
  return std::string(largura > static_cast<int>(s.size()) ? largura - s.size() : 0, '0') + s;
}

void Gravar(FILE* f, const std::string& l) {
  std::fwrite(l.data(), 1, l.size(), f);
  std::fwrite("\r\n", 1, 2, f);
}

void Escrever(const char* nome, const std::string& layout, long registros) {
  FILE* f = std::fopen(nome, "wb");
  const std::string valor = "000000000123456";
  if (layout == "240") {
    std::string h(240, ' ');
    Por(h, 1, "10400000");
    Por(h, 18, "212345678000195");
    Por(h, 73, "FRIGORIFICO VARNO LTDA");
    Por(h, 143, "2");
    Gravar(f, h);
    std::string lote(240, ' ');
    Por(lote, 9, "T01");
    Por(lote, 184, "0000004210052024");
    Gravar(f, lote);
    // A title takes two records here, T and U, so registros is halved: 100000 records make 50000
    // titles, and an odd last one is dropped.
    for (long i = 0; i < registros / 2; ++i) {
      std::string t(240, ' ');
      Por(t, 14, "T");
      Por(t, 16, "06");
      Por(t, 47, Num(14000000000 + i, 11));
      Por(t, 59, Num(i, 11));
      Por(t, 74, "01062024");
      Por(t, 82, valor);
      Por(t, 149, "ACOUGUE BOI GORDO LTDA");
      Por(t, 199, valor);
      Gravar(f, t);
      std::string u(240, ' ');
      Por(u, 14, "U");
      for (int p : {18, 33, 48, 63, 108, 123}) Por(u, p, valor);
      Por(u, 146, "03062024");
      Gravar(f, u);
    }
    std::string tl(240, ' ');
    Por(tl, 8, "5");
    Gravar(f, tl);
    std::string ta(240, ' ');
    Por(ta, 8, "9");
    Gravar(f, ta);
  } else {
    const bool caixa = layout == "400-104";
    std::string h(400, ' ');
    Por(h, 1, "02RETORNO01COBRANCA");
    Por(h, 47, "FRIGORIFICO VARNO LTDA");
    Por(h, 77, caixa ? "104" : "341");
    Por(h, 95, "150324");
    Por(h, caixa ? 390 : 109, "00042");
    Gravar(f, h);
    // Amounts have 13 digits in this layout against 15 in the other, so two leading zeros go. The
    // fields at 215, 228 and 241 touch, and a longer text would overwrite its neighbour.
    const std::string v = valor.substr(2);
    for (long i = 0; i < registros; ++i) {
      std::string d(400, ' ');
      Por(d, 1, "102");
      Por(d, 4, "12345678000195");
      Por(d, 18, "1234");
      Por(d, 38, "PEDIDO " + std::to_string(i));
      Por(d, 63, caixa ? Num(i, 10) : Num(i, 8));
      Por(d, caixa ? 107 : 83, caixa ? "01" : "109");
      Por(d, 109, caixa ? "21" : "06");
      for (int p : {153, 176, 215, 228, 241, 267, 280}) Por(d, p, v);
      Por(d, 174, caixa ? "  " : "01");
      Por(d, caixa ? 294 : 296, "150324");
      Por(d, 325, "ACOUGUE BOI GORDO LTDA");
      Gravar(f, d);
    }
    std::string t(400, ' ');
    Por(t, 1, "9");
    Gravar(f, t);
  }
  std::fclose(f);
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const std::string layout = argc > 1 ? argv[1] : "400";
  const long registros = argc > 2 ? std::atol(argv[2]) : 100000;
  QTemporaryDir dir;
  const QString nome = dir.filePath(QStringLiteral("retorno.ret"));
  Escrever(nome.toLocal8Bit().constData(), layout, registros);

  // The peak only rises, so it is taken after the file is written; what the writing used then
  // counts as baseline.
  const long antes = StatusKb("VmHWM");
  ThvCobranca cob;
  cob.NomeArquivo = nome;
  QElapsedTimer relogio;
  relogio.start();
  cob.LerRetorno();
  const qint64 ms = relogio.elapsed();
  const long depois = StatusKb("VmHWM");
  const int titulos = cob.Titulos.Count();
  std::printf("layout %s: %ld detail records, %d titles read in %lld ms; peak %.1f MB before, %.1f MB after the read"
              " (%.0f bytes per title)\n",
              layout.c_str(), registros, titulos, static_cast<long long>(ms), antes / 1024.0, depois / 1024.0,
              titulos ? (depois - antes) * 1024.0 / titulos : 0.0);
  if (argc > 3 && std::strcmp(argv[3], "todos") == 0) {
    relogio.restart();
    qint64 soma = 0;
    for (int i = 0; i < titulos; ++i) soma += cob.Titulos[i].ValorDocumento.Raw();
    const qint64 msTodos = relogio.elapsed();
    const long pico = StatusKb("VmHWM");
    // Still measured from antes, so the bytes per title cover the read and the building together.
    std::printf("  every title built in %lld ms (sum %lld); peak %.1f MB (%.0f bytes per title)\n",
                static_cast<long long>(msTodos), static_cast<long long>(soma), pico / 1024.0,
                titulos ? (pico - antes) * 1024.0 / titulos : 0.0);
  }
  return 0;
}
