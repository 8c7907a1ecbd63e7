// Bar code plus digitable line per second, over 1,000,000 slips per run, for every
// one of the 28 banks (and the second rule of the banks that have two); the bare
// general check digit over 43 digits is the floor underneath.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "bankslips/hvCobBancos.h"

using namespace varno::bankslips;

namespace {

// Set as a fixed iteration count, so the library does not choose its own and each benchmark does
// equal work.
constexpr int kSlips = 1000000;
// Enough titles to vary the input while building them stays cheap; a run goes round them about 976
// times.
constexpr int kTitulos = 1024;

using Ajuste = void (*)(ThvTitulo&);

// Builds the titles with common default fields and lets the adjustment, if there is one, change
// each of them.
std::vector<std::unique_ptr<ThvTitulo>> Titulos(const QString& banco, Ajuste ajuste) {
  std::vector<std::unique_ptr<ThvTitulo>> v;
  for (int i = 0; i < kTitulos; ++i) {
    auto t = std::make_unique<ThvTitulo>();
    ThvContaBancaria& c = t->Cedente.ContaBancaria;
    c.Banco.SetCodigo(banco);
    c.CodigoAgencia = QStringLiteral("1234");
    c.DigitoAgencia = QStringLiteral("5");
    c.PostoAgencia = QStringLiteral("07");
    c.NumeroConta = QStringLiteral("1234567");
    c.DigitoConta = QStringLiteral("8");
    c.TipoContrato = QStringLiteral("02");
    c.NumeroContrato = QStringLiteral("7654321");
    c.DigitoContrato = QStringLiteral("3");
    t->Cedente.CodigoCedente = QStringLiteral("7654321");
    t->Cedente.DigitoCodigoCedente = QStringLiteral("9");
    t->Cedente.CodigoConvenio = QStringLiteral("1234567");
    t->Cedente.CodigoEmpresaBanco = QStringLiteral("87654321");
    t->Carteira = QStringLiteral("109");
    t->Parcela = QStringLiteral("1");
    t->DataJuliana = QStringLiteral("0104");
    // The step keeps the numbers distinct and eight digits long, from 10000000 to 18101137.
    t->NossoNumero = QString::number(10000000 + i * 7919);
    // Spreads the due dates over 60 days, 15 March to 13 May 2025.
    t->DataVencimento = EncodeDate(2025, 3, 15) + i % 60;
    // Values run from 10.00 to 388.51.
    t->ValorDocumento = Currency::FromCents(1000 + i * 37);
    // Must follow the defaults, because an adjustment may derive from them: 033_nosso7 cuts the
    // number set above to its last seven digits.
    if (ajuste) ajuste(*t);
    v.push_back(std::move(t));
  }
  return v;
}

void CodigoELinha(benchmark::State& state, const QString& banco, Ajuste ajuste) {
  // Built before the timed loop, so the cost of creating titles is not measured.
  auto titulos = Titulos(banco, ajuste);
  size_t i = 0;
  for (auto _ : state) {
    ThvTitulo& t = *titulos[i++ % kTitulos];
    const ThvCobCodBar cb = t.CodigoBarra();
    QString linha = cb.LinhaDigitavel();
    // Uses the result, so the compiler cannot drop the work that made it.
    benchmark::DoNotOptimize(linha);
  }
  state.SetItemsProcessed(state.iterations());
  // The rate flag divides the count by the measured time, which turns it into slips per second.
  state.counters["slips/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_DigitoGeral43(benchmark::State& state) {
  // Built once outside the loop; each pass then times the check digit and its result string alone.
  const QString c = QStringLiteral("3419959100000150001091234567800057123457000");
  for (auto _ : state) {
    QString d = DigitoMod11(c, 9, false);
    benchmark::DoNotOptimize(d);
  }
  state.SetItemsProcessed(state.iterations());
}

// The banks whose rules branch get their second branch too.
struct Variante {
  const char* nome;
  const char* banco;
  Ajuste ajuste;
};
// Each adjustment starts from the defaults of Titulos and replaces the per-bank one of Registrar.
// The 399 entry therefore keeps the one-character account digit.
const Variante kVariantes[] = {
    {"001_convenio6", "001", [](ThvTitulo& t) { t.Cedente.CodigoConvenio = QStringLiteral("123456"); }},
    {"033_nosso7", "033", [](ThvTitulo& t) { t.NossoNumero = t.NossoNumero.right(7); }},
    {"104_cedente7", "104", [](ThvTitulo& t) { t.Cedente.Cedente7posicoes = true; }},
    {"237_corresp707", "237", [](ThvTitulo& t) { t.Cedente.ContaBancaria.BancoCorrespondente = QStringLiteral("707"); }},
    {"237_corresp422", "237", [](ThvTitulo& t) { t.Cedente.ContaBancaria.BancoCorrespondente = QStringLiteral("422"); }},
    {"341_carteira126", "341", [](ThvTitulo& t) { t.Carteira = QStringLiteral("126"); }},
    {"399_semRegistro", "399",
     [](ThvTitulo& t) {
       t.CobrancaRegistrada = 0;
       t.NossoNumero = QStringLiteral("1234567890123");
     }},
    {"748_semCedente", "748", [](ThvTitulo& t) { t.Cedente.CodigoCedente.clear(); }},
};

void Registrar() {
  for (const QString& codigo : CodigosBancosPadrao()) {
    // Registered 399 needs a two-character account digit for its 25 characters.
    const Ajuste ajuste = codigo == QLatin1String("399")
                              ? Ajuste([](ThvTitulo& t) { t.Cedente.ContaBancaria.DigitoConta = QStringLiteral("89"); })
                              : nullptr;
    // The lambda copies the code and the adjustment because it runs after Registrar has returned.
    // The bank code ends the name, as in CodigoBarraLinha/341, so a filter can pick one bank.
    benchmark::RegisterBenchmark(("CodigoBarraLinha/" + codigo.toStdString()).c_str(),
                                 [codigo, ajuste](benchmark::State& s) { CodigoELinha(s, codigo, ajuste); })
        ->Iterations(kSlips)
        ->Unit(benchmark::kNanosecond);
  }
  // Copying v is enough: its strings are literals and its adjustment is a plain function pointer.
  for (const Variante& v : kVariantes)
    benchmark::RegisterBenchmark((std::string("CodigoBarraLinha/") + v.nome).c_str(),
                                 [v](benchmark::State& s) { CodigoELinha(s, QString::fromLatin1(v.banco), v.ajuste); })
        ->Iterations(kSlips)
        ->Unit(benchmark::kNanosecond);
  benchmark::RegisterBenchmark("DigitoGeral43", BM_DigitoGeral43)->Iterations(kSlips)->Unit(benchmark::kNanosecond);
}

}  // namespace

int main(int argc, char** argv) {
  // Has to come before the run, which sees only the benchmarks registered by then.
  Registrar();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
