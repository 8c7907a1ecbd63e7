// Slip PDFs: 1,000 filled slips into one PDF document through the slip forms and renderer,
// against the same pages drawn with bare QPainter calls on QPdfWriter in the same run.
// Reports the ratio, slips per second and the process's peak resident memory.
#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QGuiApplication>
#include <QLocale>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <chrono>
#include <cstdlib>
#include <map>
#include <tuple>
#include <vector>
#include <memory>
#include <sys/resource.h>

#include "bankslips/hvCobBancos.h"
#include "bankslips/print/SlipFill.h"
#include "bankslips/print/SlipRenderer.h"

using namespace varno::bankslips;

namespace {

// Compares two ways of making one PDF of 1,000 bank slips and reports the cost of the slip layer
// as a ratio. titulo makes the titles, MontarBoleto fills a form from each, and the forms go
// either to SlipPdfDocument or through barePdf and bareSlip, which draw the same elements by hand.
// The bare side reuses forms filled once beforehand, while the layer side fills them again in each
// pass. prepararBanco runs before the first fill so that bank 341 has a class. A second benchmark
// times the fill alone.
constexpr int kSlips = 1000;

// Stands in for bank 341 when the bank rules are not registered.
class BancoBench : public ThvClasseBanco {
 public:
  // The free field operation is among those offered, so once this class is registered the test in
  // prepararBanco finds it sufficient.
  bool Oferece(TOperacaoBanco op) const override {
    return op != TOperacaoBanco::GerarRemessa && op != TOperacaoBanco::LerRetorno;
  }
  QString GetNomeBanco() override { return QStringLiteral("Banco Itaú S.A."); }
  QString CalcularDigitoNossoNumero(const ThvTitulo&) override { return QStringLiteral("7"); }
  // For title 1 this joins "109", "10000001" and "00057123457000": 3 + 8 + 14 = 25 characters, the
  // length of the free field in a Brazilian slip's bar code.
  QString GetCampoLivreCodigoBarra(const ThvTitulo& t) override {
    return QStringLiteral("109") + AjustarCampo(t.NossoNumero, 8) + QStringLiteral("00057123457000");
  }
  void FormatarBoleto(const ThvTitulo&, QString&, QString&, QString&, QString&, QString&) override {}
};

void prepararBanco() {
  // The order matters: the class is created only if its name is registered. A registered class
  // that doesn't offer the free field also leads to BancoBench being registered.
  if (!ClasseBancoRegistrada(QStringLiteral("ThvBanco341")) ||
      !CriarClasseBanco(QStringLiteral("ThvBanco341"))->Oferece(TOperacaoBanco::GetCampoLivreCodigoBarra))
    RegistrarClasseBanco(QStringLiteral("ThvBanco341"),
                         [] { return std::unique_ptr<ThvClasseBanco>(std::make_unique<BancoBench>()); });
}

// The index goes into the payer, address number, our number, document and amount, so the slips
// differ: titulo(1) has 10000001, NF1 and 150.01.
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

// Linux gives ru_maxrss in KB. It is the peak of the whole process, so both sides of the
// comparison count in it.
long peakRssKb() {
  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  return ru.ru_maxrss;
}

// ---- the floor: the same pages drawn with bare QPainter calls on QPdfWriter, from the filled
// forms: each text, memo line, bar, rule and logo name where the slip has it, one QFont for
// each face (what a hand-written drawing of this slip does).

struct BareFonts {
  std::map<std::tuple<QString, double, bool>, QFont> fonts;
  // The returned reference points into the map and stays good when more fonts are added, because
  // std::map doesn't move its nodes.
  const QFont& get(const SlipElement& e) {
    auto key = std::make_tuple(e.family, e.pointSize, e.bold);
    auto it = fonts.find(key);
    if (it != fonts.end()) return it->second;
    QFont f(e.family);
    f.setPointSizeF(e.pointSize);
    f.setBold(e.bold);
    return fonts.emplace(key, f).first->second;
  }
};

int alignOf(SlipAlign a) {
  return a == SlipAlign::Center ? Qt::AlignHCenter : a == SlipAlign::Right ? Qt::AlignRight : Qt::AlignLeft;
}

void bareSlip(QPainter& p, QPdfWriter& w, const SlipForm& form, BareFonts& fonts, bool first) {
  // Forms are laid out at 96 units an inch, so one unit is 12.5 dots. The 1200 must equal the
  // resolution set in barePdf, or the drawing is scaled wrongly.
  const double k = 1200 / 96.0;
  int page = -1;
  for (const SlipPlacement& pl : form.paginate()) {
    if (pl.page != page) {
      // A QPdfWriter starts with its first page open, so only the very first page of the first
      // form goes without newPage. page restarts at -1 for each form, which makes later forms
      // begin on a fresh page.
      if (!first || page >= 0) w.newPage();
      page = pl.page;
    }
    const SlipBand& b = form.bands[static_cast<size_t>(pl.band)];
    const double ox = pl.rect.x(), oy = pl.rect.y();
    // Element positions are relative to their band, so its origin is added before scaling: x 10 in
    // a band at 20 lands on dot 375.
    auto box = [&](const QRect& r) { return QRectF((ox + r.x()) * k, (oy + r.y()) * k, r.width() * k, r.height() * k); };
    // Draws a line one form unit thick as a filled rectangle. to is included, hence the + 1: from
    // 0 to 99 is 100 units, or 1250 dots.
    auto rule = [&](bool horizontal, double at, double from, double to) {
      p.fillRect(horizontal ? QRectF((ox + from) * k, (oy + at) * k, (to - from + 1) * k, k)
                            : QRectF((ox + at) * k, (oy + from) * k, k, (to - from + 1) * k),
                 Qt::black);
    };
    for (const SlipElement& e : b.elements) {
      if (!e.visible) continue;
      const QRectF r = box(e.rect);
      switch (e.kind) {
        case SlipElementKind::Label:
          // Leaves only the switch, so an empty label still gets the sides of its box below.
          if (e.text.isEmpty()) break;
          p.setFont(fonts.get(e));
          p.drawText(r, alignOf(e.align) | Qt::AlignTop | Qt::TextWordWrap, e.text);
          break;
        case SlipElementKind::Memo: {
          p.setFont(fonts.get(e));
          // Points become form units, then a line height, then dots: 10 pt gives 13.33, 15.32 and
          // about 191.5.
          const double pitch = e.pointSize * 96.0 / 72.0 * 1.149 * k;
          double y = r.top();
          for (const QString& line : e.visibleLines()) {
            p.drawText(QRectF(r.left(), y, r.width(), pitch), alignOf(e.align), line);
            y += pitch;
          }
          break;
        }
        case SlipElementKind::Picture:
          if (e.text.isEmpty()) break;
          p.setFont(fonts.get(e));
          p.drawText(r, Qt::AlignCenter | Qt::TextWordWrap, e.text);
          break;
        case SlipElementKind::BarCode: {
          // A '1' is an element three modules wide, anything else one. "1010" has 3 + 1 + 3 + 1 =
          // 8 modules, so a width of 800 gives 100 dots a module. The max keeps an empty pattern
          // from dividing by zero.
          int modules = 0;
          for (QChar c : e.barPattern) modules += c == QLatin1Char('1') ? 3 : 1;
          const double unit = r.width() / std::max(1, modules);
          double x = r.left();
          for (int i = 0; i < e.barPattern.size(); ++i) {
            const double step = (e.barPattern[i] == QLatin1Char('1') ? 3 : 1) * unit;
            // Even positions are bars and odd ones gaps; x moves on for both.
            if (i % 2 == 0) p.fillRect(QRectF(x, r.top(), step, r.height()), Qt::black);
            x += step;
          }
          break;
        }
      }
      if (e.box) {
        // QRect's right and bottom are the last units inside it, which suits the inclusive end of
        // rule. Only the two sides are drawn here.
        rule(false, e.rect.left(), e.rect.top(), e.rect.bottom());
        rule(false, e.rect.right(), e.rect.top(), e.rect.bottom());
      }
    }
    for (const SlipRule& r : b.rules) rule(r.horizontal, r.at, r.from, r.to);
  }
}

qint64 barePdf(const std::vector<std::unique_ptr<SlipForm>>& forms) {
  QBuffer out;
  out.open(QIODevice::WriteOnly);
  QPdfWriter w(&out);
  w.setResolution(1200);
  w.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
  QPainter p(&w);
  p.setPen(Qt::black);
  BareFonts fonts;
  bool first = true;
  for (const auto& f : forms) {
    bareSlip(p, w, *f, fonts, first);
    first = false;
  }
  // Ending the painter completes the PDF, so the size has to be read after it.
  p.end();
  return out.size();
}

// 1,000 slips filled into their forms and added to one PDF document, against the bare drawing
// of the same filled forms ("vs_bare_drawing"; the slips' fill is part of the layer's time).
void BM_SlipsToOnePdf_vs_BareDrawing(benchmark::State& state) {
  prepararBanco();
  std::vector<std::unique_ptr<ThvTitulo>> titulos;
  for (int i = 0; i < kSlips; ++i) titulos.push_back(titulo(i));
  std::vector<std::unique_ptr<SlipForm>> forms;
  for (auto& t : titulos) forms.push_back(MontarBoleto(*t));
  double layer = 0, bare = 0;
  qint64 bytes = 0;
  auto layerPdf = [&] {
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    SlipPdfDocument doc(&out, QStringLiteral("Boletos"));
    for (auto& t : titulos) doc.add(*MontarBoleto(*t));
    doc.finish();
    bytes = out.size();
  };
  // Which side goes first turns from iteration to iteration.
  int64_t iteration = 0;
  for (auto _ : state) {
    const bool bareFirst = iteration++ % 2 == 0;
    for (int side = 0; side < 2; ++side) {
      // With bareFirst true, side 0 is bare and side 1 the layer; with it false, the two swap.
      const bool isBare = (side == 0) == bareFirst;
      auto a = std::chrono::steady_clock::now();
      if (isBare) benchmark::DoNotOptimize(barePdf(forms));
      else layerPdf();
      (isBare ? bare : layer) += std::chrono::duration<double>(std::chrono::steady_clock::now() - a).count();
    }
  }
  state.counters["vs_bare_drawing"] = layer / bare;
  // Divided by the layer's own seconds, not the loop's time, which also holds the bare drawing.
  state.counters["slips/s"] = static_cast<double>(kSlips) * static_cast<double>(state.iterations()) / layer;
  state.counters["pdf_MB"] = static_cast<double>(bytes) / 1e6;
  state.counters["peak_rss_MB"] = static_cast<double>(peakRssKb()) / 1024.0;
}
// An even number of iterations lets each side go first equally often, three times here.
BENCHMARK(BM_SlipsToOnePdf_vs_BareDrawing)->Unit(benchmark::kMillisecond)->Iterations(6);

// Only the fills (no drawing): the model's share of the cost.
void BM_FillOnly(benchmark::State& state) {
  prepararBanco();
  auto t = titulo(1);
  for (auto _ : state) benchmark::DoNotOptimize(MontarBoleto(*t));
  state.counters["slips/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FillOnly);

}  // namespace

int main(int argc, char** argv) {
  // Has to come before QGuiApplication, which picks its platform plugin when constructed;
  // offscreen needs no display.
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
