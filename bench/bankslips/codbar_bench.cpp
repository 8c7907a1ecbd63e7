// Bar code plus digitable line per second, over 1,000,000 slips per run, for a few
// banks of different rule shapes; the bare general check digit over 43 digits is the
// floor underneath.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "bankslips/hvCobBancos.h"

using namespace varno::bankslips;

namespace {

constexpr int kSlips = 1000000;
constexpr int kTitulos = 1024;

std::vector<std::unique_ptr<ThvTitulo>> Titulos(const char* banco) {
  std::vector<std::unique_ptr<ThvTitulo>> v;
  for (int i = 0; i < kTitulos; ++i) {
    auto t = std::make_unique<ThvTitulo>();
    ThvContaBancaria& c = t->Cedente.ContaBancaria;
    c.Banco.SetCodigo(QString::fromLatin1(banco));
    c.CodigoAgencia = QStringLiteral("1234");
    c.PostoAgencia = QStringLiteral("07");
    c.NumeroConta = QStringLiteral("1234567");
    c.DigitoConta = QStringLiteral("8");
    t->Cedente.CodigoCedente = QStringLiteral("7654321");
    t->Cedente.DigitoCodigoCedente = QStringLiteral("9");
    t->Cedente.CodigoConvenio = QStringLiteral("1234567");
    t->Carteira = QStringLiteral("109");
    t->NossoNumero = QString::number(10000000 + i * 7919);
    t->DataVencimento = EncodeDate(2025, 3, 15) + i % 60;
    t->ValorDocumento = Currency::FromCents(1000 + i * 37);
    v.push_back(std::move(t));
  }
  return v;
}

void CodigoELinha(benchmark::State& state, const char* banco) {
  auto titulos = Titulos(banco);
  size_t i = 0;
  for (auto _ : state) {
    ThvTitulo& t = *titulos[i++ % kTitulos];
    const ThvCobCodBar cb = t.CodigoBarra();
    QString linha = cb.LinhaDigitavel();
    benchmark::DoNotOptimize(linha);
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["slips/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_CodigoBarraLinha_341(benchmark::State& s) { CodigoELinha(s, "341"); }
void BM_CodigoBarraLinha_104(benchmark::State& s) { CodigoELinha(s, "104"); }
void BM_CodigoBarraLinha_237(benchmark::State& s) { CodigoELinha(s, "237"); }
void BM_CodigoBarraLinha_748(benchmark::State& s) { CodigoELinha(s, "748"); }
void BM_CodigoBarraLinha_021(benchmark::State& s) { CodigoELinha(s, "021"); }

void BM_DigitoGeral43(benchmark::State& state) {
  const QString c = QStringLiteral("3419959100000150001091234567800057123457000");
  for (auto _ : state) {
    QString d = DigitoMod11(c, 9, false);
    benchmark::DoNotOptimize(d);
  }
  state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_CodigoBarraLinha_341)->Iterations(kSlips)->Unit(benchmark::kNanosecond);
BENCHMARK(BM_CodigoBarraLinha_104)->Iterations(kSlips)->Unit(benchmark::kNanosecond);
BENCHMARK(BM_CodigoBarraLinha_237)->Iterations(kSlips)->Unit(benchmark::kNanosecond);
BENCHMARK(BM_CodigoBarraLinha_748)->Iterations(kSlips)->Unit(benchmark::kNanosecond);
BENCHMARK(BM_CodigoBarraLinha_021)->Iterations(kSlips)->Unit(benchmark::kNanosecond);
BENCHMARK(BM_DigitoGeral43)->Iterations(kSlips)->Unit(benchmark::kNanosecond);

}  // namespace

BENCHMARK_MAIN();
