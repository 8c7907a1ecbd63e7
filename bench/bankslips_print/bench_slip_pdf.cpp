// Slip PDFs: 1,000 filled slips into one PDF document through the slip forms and
// renderer, against the same pages drawn with bare QPainter calls on QPdfWriter.
// Reports slips per second and the process's peak resident memory.
#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QGuiApplication>
#include <QLocale>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <cstdlib>
#include <memory>
#include <sys/resource.h>

#include "bankslips/hvCobBancos.h"
#include "bankslips/print/SlipFill.h"
#include "bankslips/print/SlipRenderer.h"

using namespace varno::bankslips;

namespace {

constexpr int kSlips = 1000;

// Stands in for bank 341 when the bank rules are not registered.
class BancoBench : public ThvClasseBanco {
 public:
  bool Oferece(TOperacaoBanco op) const override {
    return op != TOperacaoBanco::GerarRemessa && op != TOperacaoBanco::LerRetorno;
  }
  QString GetNomeBanco() override { return QStringLiteral("Banco Itaú S.A."); }
  QString CalcularDigitoNossoNumero(const ThvTitulo&) override { return QStringLiteral("7"); }
  QString GetCampoLivreCodigoBarra(const ThvTitulo& t) override {
    return QStringLiteral("109") + AjustarCampo(t.NossoNumero, 8) + QStringLiteral("00057123457000");
  }
  void FormatarBoleto(const ThvTitulo&, QString&, QString&, QString&, QString&, QString&) override {}
};

void prepararBanco() {
  if (!ClasseBancoRegistrada(QStringLiteral("ThvBanco341")) ||
      !CriarClasseBanco(QStringLiteral("ThvBanco341"))->Oferece(TOperacaoBanco::GetCampoLivreCodigoBarra))
    RegistrarClasseBanco(QStringLiteral("ThvBanco341"),
                         [] { return std::unique_ptr<ThvClasseBanco>(std::make_unique<BancoBench>()); });
}

std::unique_ptr<ThvTitulo> titulo(int i) {
  auto t = std::make_unique<ThvTitulo>();
  t->Cedente.Nome = QStringLiteral("Frigorífico Exemplo Ltda");
  t->Cedente.CodigoCedente = QStringLiteral("12345");
  t->Cedente.DigitoCodigoCedente = QStringLiteral("6");
  t->Cedente.EnderecoCedente = QStringLiteral("Rua das Carnes, 100 - Centro - São Paulo/SP");
  t->Cedente.ContaBancaria.Banco.SetCodigo(QStringLiteral("341"));
  t->Cedente.ContaBancaria.CodigoAgencia = QStringLiteral("0057");
  t->Sacado.Nome = QStringLiteral("Açougue São João %1").arg(i);
  t->Sacado.NumeroCPFCGC = QStringLiteral("12345678909");
  t->Sacado.Endereco.Rua = QStringLiteral("Av. Brasil");
  t->Sacado.Endereco.Numero = QString::number(i);
  t->Sacado.Endereco.Cidade = QStringLiteral("Campinas");
  t->Sacado.Endereco.Estado = QStringLiteral("SP");
  t->Sacado.Endereco.CEP = QStringLiteral("13010000");
  t->NossoNumero = QString::number(10000000 + i);
  t->NumeroDocumento = QStringLiteral("NF%1").arg(i);
  t->Carteira = QStringLiteral("109");
  t->DataDocumento = EncodeDate(2024, 1, 2);
  t->DataVencimento = EncodeDate(2024, 1, 10);
  t->ValorDocumento = Currency::FromCents(15000 + i);
  t->GeraObsevacaoPadraoVariaveis = 1;
  t->ValorMoraJuros = Currency::FromCents(50);
  t->Instrucoes = {QStringLiteral("Não receber após 30 dias do vencimento")};
  return t;
}

long peakRssKb() {
  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  return ru.ru_maxrss;
}

// 1,000 slips: fill each into its form and add it to one PDF document.
void BM_SlipsToOnePdf(benchmark::State& state) {
  prepararBanco();
  std::vector<std::unique_ptr<ThvTitulo>> titulos;
  for (int i = 0; i < kSlips; ++i) titulos.push_back(titulo(i));
  qint64 bytes = 0;
  for (auto _ : state) {
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    SlipPdfDocument doc(&out, QStringLiteral("Boletos"));
    for (auto& t : titulos) doc.add(*MontarBoleto(*t));
    doc.finish();
    bytes = out.size();
    benchmark::DoNotOptimize(bytes);
  }
  state.counters["slips/s"] = benchmark::Counter(static_cast<double>(kSlips) * state.iterations(),
                                                 benchmark::Counter::kIsRate);
  state.counters["pdf_MB"] = static_cast<double>(bytes) / 1e6;
  state.counters["peak_rss_MB"] = static_cast<double>(peakRssKb()) / 1024.0;
}
BENCHMARK(BM_SlipsToOnePdf)->Unit(benchmark::kMillisecond)->Iterations(3);

// Only the fills (no drawing): the model's share of the cost.
void BM_FillOnly(benchmark::State& state) {
  prepararBanco();
  auto t = titulo(1);
  for (auto _ : state) benchmark::DoNotOptimize(MontarBoleto(*t));
  state.counters["slips/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FillOnly);

// The raw tool: the same number of pages with the slip's texts and rules drawn by
// hand-placed QPainter calls on QPdfWriter.
void BM_RawQPdfWriter(benchmark::State& state) {
  prepararBanco();
  auto t = titulo(1);
  const auto form = MontarBoleto(*t);
  for (auto _ : state) {
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    QPdfWriter w(&out);
    w.setResolution(1200);
    w.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
    QPainter p(&w);
    const double k = 1200 / 96.0;
    for (int i = 0; i < kSlips; ++i) {
      if (i) w.newPage();
      double top = 19;
      for (const auto& b : form->bands) {
        if (!b.enabled) continue;
        for (const auto& e : b.elements) {
          if (e.text.isEmpty()) continue;
          QFont f(QStringLiteral("Arial"));
          f.setPointSizeF(e.pointSize);
          p.setFont(f);
          p.drawText(QRectF((38 + e.rect.x()) * k, (top + e.rect.y()) * k, e.rect.width() * k, e.rect.height() * k),
                     Qt::TextWordWrap, e.text);
        }
        for (const auto& r : b.rules)
          p.fillRect(r.horizontal ? QRectF((38 + r.from) * k, (top + r.at) * k, (r.to - r.from) * k, k)
                                  : QRectF((38 + r.at) * k, (top + r.from) * k, k, (r.to - r.from) * k),
                     Qt::black);
        top += b.height;
      }
    }
    p.end();
    benchmark::DoNotOptimize(out.size());
  }
  state.counters["slips/s"] = benchmark::Counter(static_cast<double>(kSlips) * state.iterations(),
                                                 benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RawQPdfWriter)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
