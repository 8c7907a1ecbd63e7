// Remittance and return files of 100,000 titles: written through the collection
// (records, Windows-1252, disk) and read back (decoding, records, titles), next to
// the bare file I/O of the same bytes. The titles are the file tests' beneficiary
// and individual payer.
#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>

#include "TitulosTeste.h"
#include "bankslips/files/ArquivoTexto.h"
#include "bankslips/files/ArquivosBancos.h"
#include "bankslips/files/Cnab240Banco104.h"
#include "bankslips/files/Cnab400Banco341.h"

using namespace varno::bankslips;

namespace {

constexpr int kTitulos = 100000;

QTemporaryDir& Pasta() {
  static QTemporaryDir dir;
  return dir;
}

void Encher(ThvCobranca& cob, const char* banco, TLayoutArquivo layout, int titulos) {
  cob.LayoutArquivo = layout;
  cob.DataArquivo = EncodeDateTime(2024, 5, 10, 14, 30, 15);
  cob.NumeroArquivo = 42;
  ThvTitulo t;
  teste::PreencherCedente(t, banco);
  teste::PreencherSacadoPessoaFisica(t.Sacado);
  t.Carteira = QStringLiteral("109");
  t.DataDocumento = EncodeDate(2024, 5, 2);
  t.DataVencimento = EncodeDate(2024, 6, 1);
  t.ValorMoraJuros = Currency::FromCents(50);
  for (int i = 0; i < titulos; ++i) {
    t.NossoNumero = QString::number(i + 1);
    t.SeuNumero = QStringLiteral("PED") + QString::number(i + 1);
    t.ValorDocumento = Currency::FromCents(1000 + i);
    cob.Titulos.Add(t);
  }
}

QString Linha(int largura, std::initializer_list<std::pair<int, QString>> campos) {
  QString s(largura, u' ');
  for (const auto& [de, texto] : campos) s.replace(de - 1, texto.size(), texto);
  return s;
}

// A return file of kTitulos detail records of the layout, on disk.
QString Retorno(int largura) {
  const QString nome = Pasta().filePath(QStringLiteral("retorno%1.ret").arg(largura));
  if (QFile::exists(nome)) return nome;
  QStringList l;
  const QString valor = QStringLiteral("000000000123456");
  if (largura == 240) {
    l << Linha(240, {{1, "10400000"}, {18, "212345678000195"}, {73, "FRIGORIFICO VARNO LTDA"}, {143, "2"}})
      << Linha(240, {{9, "T01"}, {184, "0000004210052024"}});
    for (int i = 0; i < kTitulos; ++i) {
      l << Linha(240, {{14, "T"}, {16, "06"}, {47, QString::number(i).rightJustified(11, u'0')},
                       {74, "01062024"}, {82, valor}, {199, valor}});
      l << Linha(240, {{14, "U"}, {18, valor}, {33, valor}, {48, valor}, {63, valor}, {108, valor},
                       {123, valor}, {146, "03062024"}});
    }
    l << Linha(240, {{8, "5"}}) << Linha(240, {{8, "9"}});
  } else {
    l << Linha(400, {{1, "02RETORNO01COBRANCA"}, {47, "FRIGORIFICO VARNO LTDA"}, {77, "341"},
                     {95, "150324"}, {109, "00042"}});
    const QString v = valor.right(13);
    for (int i = 0; i < kTitulos; ++i)
      l << Linha(400, {{1, "102"}, {63, QString::number(i).rightJustified(8, u'0')}, {109, "06"},
                       {153, v}, {174, "01"}, {176, v}, {215, v}, {228, v}, {241, v}, {267, v}, {280, v},
                       {296, "150324"}});
    l << Linha(400, {{1, "9"}});
  }
  cnab::GravarLinhasArquivo(nome, l);
  return nome;
}

// CNAB 240 numbers the records of its single batch in five digits (at most 49,999
// titles a file), so its titles go out as two files of 49,999.
void GerarRemessa(benchmark::State& state) {
  const bool cnab240 = state.range(0) == 240;
  const int arquivos = cnab240 ? 2 : 1;
  const int porArquivo = kTitulos / arquivos - (cnab240 ? 1 : 0);
  ThvCobranca cob;
  Encher(cob, cnab240 ? "104" : "341", cnab240 ? laCNAB240 : laCNAB400, porArquivo);
  cob.NomeArquivo = Pasta().filePath(QStringLiteral("remessa.rem"));
  for (auto _ : state)
    for (int a = 0; a < arquivos; ++a) benchmark::DoNotOptimize(cob.GerarRemessa());
  const double registros = arquivos * (cnab240 ? 2.0 * porArquivo + 4 : porArquivo + 2.0);
  state.counters["registros/s"] =
      benchmark::Counter(registros, benchmark::Counter::kIsIterationInvariantRate);
  state.counters["titulos/s"] =
      benchmark::Counter(arquivos * porArquivo, benchmark::Counter::kIsIterationInvariantRate);
}

// The records alone, into memory: what the writer costs without the disk.
void MontarRemessa(benchmark::State& state) {
  const bool cnab240 = state.range(0) == 240;
  const int porArquivo = cnab240 ? cnab104::kMaximoTitulos240 : kTitulos;
  ThvCobranca cob;
  Encher(cob, cnab240 ? "104" : "341", cnab240 ? laCNAB240 : laCNAB400, porArquivo);
  for (auto _ : state) {
    cnab::SaidaRemessa saida;
    if (cnab240)
      cnab104::GerarRemessa240(cob, saida);
    else
      cnab341::GerarRemessa(cnab341::kItau, cob, saida);
    saida.Concluir();
    benchmark::DoNotOptimize(saida.Bytes().size());
  }
  const double registros = cnab240 ? 2.0 * porArquivo + 4 : porArquivo + 2.0;
  state.counters["registros/s"] = benchmark::Counter(registros, benchmark::Counter::kIsIterationInvariantRate);
}

// Reading keeps every title as its record until it is reached; with range(1) set,
// every title is also reached (built) after the read.
void LerRetorno(benchmark::State& state) {
  const int largura = static_cast<int>(state.range(0));
  const bool todos = state.range(1) != 0;
  ThvCobranca cob;
  cob.NomeArquivo = Retorno(largura);
  for (auto _ : state) {
    benchmark::DoNotOptimize(cob.LerRetorno());
    if (cob.Titulos.Count() != kTitulos) state.SkipWithError("wrong title count");
    if (todos)
      for (int i = 0; i < cob.Titulos.Count(); ++i) benchmark::DoNotOptimize(cob.Titulos[i].ValorDocumento);
  }
  const double registros = largura == 240 ? 2.0 * kTitulos + 4 : kTitulos + 2.0;
  state.counters["registros/s"] =
      benchmark::Counter(registros, benchmark::Counter::kIsIterationInvariantRate);
  state.counters["titulos/s"] = benchmark::Counter(kTitulos, benchmark::Counter::kIsIterationInvariantRate);
}

// The bare tool: the same bytes written with QFile and read back into lines.
void ArquivoPuro(benchmark::State& state) {
  const int largura = static_cast<int>(state.range(0));
  const QString origem = Retorno(largura);
  QFile f(origem);
  f.open(QIODevice::ReadOnly);
  const QByteArray bytes = f.readAll();
  const QString destino = Pasta().filePath(QStringLiteral("puro.txt"));
  qsizetype linhas = 0;
  for (auto _ : state) {
    QFile out(destino);
    out.open(QIODevice::WriteOnly);
    out.write(bytes);
    out.close();
    QFile in(destino);
    in.open(QIODevice::ReadOnly);
    linhas = QString::fromLatin1(in.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts).size();
    benchmark::DoNotOptimize(linhas);
  }
  state.counters["registros/s"] =
      benchmark::Counter(static_cast<double>(linhas), benchmark::Counter::kIsIterationInvariantRate);
}

}  // namespace

BENCHMARK(GerarRemessa)->Arg(240)->Arg(400)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(MontarRemessa)->Arg(240)->Arg(400)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(LerRetorno)->Args({240, 0})->Args({400, 0})->Args({240, 1})->Args({400, 1})->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(ArquivoPuro)->Arg(240)->Arg(400)->Unit(benchmark::kMillisecond)->Iterations(3);

BENCHMARK_MAIN();
