#include <gtest/gtest.h>

#include <QString>
#include <vector>

#include "approvals/U_LiberacaoPreco.h"

using namespace varno::approvals;

namespace {

const QString kSemFaixa = QString::fromUtf8("Usuário não tem permissão para liberação de preço.");
QString fora(const char* medida) {
  return QString::fromUtf8("Usuário não tem permissão de liberação de preço de ") + QString::fromUtf8(medida);
}

struct Usuario {
  const char* nome;
  std::vector<FaixaLiberacao> faixas;  // ordered by minimum, as read
  bool permiteFora;
};

// Users x discounts: the release's walk over a user's bands.
TEST(Alcada, UsersTimesDiscounts) {
  const Usuario semFaixa{"sem faixa", {}, false};
  const Usuario semFaixaLivre{"sem faixa, livre", {}, true};
  const Usuario ate10{"0 a 10%", {{0, 10, "P"}}, false};
  const Usuario buraco{"0-5% e 8-12%", {{0, 5, "P"}, {8, 12, "P"}}, false};
  const Usuario valor{"R$ 0,50 a 2,00", {{0.5, 2, "V"}}, false};
  const Usuario misto{"5-10% e R$ 10-20", {{5, 10, "P"}, {10, 20, "V"}}, false};
  const Usuario ate10Livre{"0 a 10%, livre", {{0, 10, "P"}}, true};

  struct Caso {
    const Usuario* u;
    double anterior, liberado;
    Alcada esperado;
    QString mensagem;
  } casos[] = {
      // no discount: no band needed, whoever saves
      {&semFaixa, 10, 10, Alcada::SemDesconto, {}},
      {&semFaixa, 10, 12, Alcada::SemDesconto, {}},
      {&semFaixa, 0, 5, Alcada::SemDesconto, {}},
      // no band at all
      {&semFaixa, 10, 9, Alcada::Recusada, kSemFaixa},
      {&semFaixaLivre, 10, 9, Alcada::ForaDaFaixa, kSemFaixa},
      // bounds are inclusive (10% exactly after rounding)
      {&ate10, 100, 90, Alcada::NaFaixa, {}},
      {&ate10, 100, 89.99, Alcada::Recusada, fora("10,01%")},
      {&ate10, 3, 2.7, Alcada::NaFaixa, {}},  // 0.3/3 is 9.999...%: rounded to 10
      {&ate10, 100, 0, Alcada::Recusada, fora("100%")},  // a price of 0 is a 100% discount
      // a discount between two bands matches none of them
      {&buraco, 100, 95, Alcada::NaFaixa, {}},
      {&buraco, 100, 93.5, Alcada::Recusada, fora("6,5%")},
      {&buraco, 100, 92, Alcada::NaFaixa, {}},
      // amount bands compare the amount and report the released price
      {&valor, 10, 9.5, Alcada::NaFaixa, {}},
      {&valor, 10, 7.5, Alcada::Recusada, fora("R$ 7,5000")},
      {&valor, 10, 9.6, Alcada::Recusada, fora("R$ 9,6000")},
      // both kinds: each band its own measure; the last band's kind words the refusal
      {&misto, 200, 190, Alcada::NaFaixa, {}},   // 5% and R$ 10
      {&misto, 200, 185, Alcada::NaFaixa, {}},   // 7.5% (and R$ 15)
      {&misto, 1000, 985, Alcada::NaFaixa, {}},  // 1.5% but R$ 15
      {&misto, 1000, 995, Alcada::Recusada, fora("R$ 995,0000")},
      // outside the bands with the permission: granted, marked
      {&ate10Livre, 100, 80, Alcada::ForaDaFaixa, fora("20%")},
  };
  for (const Caso& c : casos) {
    const ResultadoAlcada r = AvaliaAlcada(c.u->faixas, c.anterior, c.liberado, c.u->permiteFora);
    EXPECT_EQ(r.alcada, c.esperado) << c.u->nome << " " << c.anterior << " -> " << c.liberado;
    if (c.esperado == Alcada::Recusada || c.esperado == Alcada::ForaDaFaixa) {
      EXPECT_EQ(r.mensagem, c.mensagem) << c.u->nome << " " << c.anterior << " -> " << c.liberado;
    }
  }
}

TEST(Alcada, MeasuresAreRoundedToTwoDecimals) {
  EXPECT_DOUBLE_EQ(PercentualDesconto(3, 2), 33.33);
  EXPECT_DOUBLE_EQ(PercentualDesconto(3, 1), 66.67);
  EXPECT_DOUBLE_EQ(ValorDesconto(10.125, 10), 0.12);  // ties to even
  EXPECT_DOUBLE_EQ(ValorDesconto(1.236, 1), 0.24);
}

// The batch release groups a user's bands per type and only the group with the
// highest minimum decides; inside a group, gaps between bands pass.
TEST(Alcada, BatchRuleJudgesByTheLastGroupOnly) {
  const std::vector<FaixaLiberacao> buraco{{0, 5, "P"}, {8, 12, "P"}};
  EXPECT_EQ(AvaliaAlcadaAgrupada(buraco, 100, 93.5, false).alcada, Alcada::NaFaixa);  // 6.5% inside 0..12
  EXPECT_EQ(AvaliaAlcadaAgrupada(buraco, 100, 87, false).alcada, Alcada::Recusada);
  EXPECT_EQ(AvaliaAlcadaAgrupada(buraco, 100, 87, false).mensagem, fora("13%"));

  // Percentage group starts at 5, amount group at 10: only the amount group counts.
  const std::vector<FaixaLiberacao> misto{{5, 10, "P"}, {10, 20, "V"}};
  const auto grupos = AgrupaFaixasPorTipo(misto);
  ASSERT_EQ(grupos.size(), 2u);
  EXPECT_EQ(grupos.back().tipo, "V");
  EXPECT_EQ(AvaliaAlcadaAgrupada(misto, 200, 190, false).alcada, Alcada::NaFaixa);   // R$ 10
  EXPECT_EQ(AvaliaAlcadaAgrupada(misto, 1000, 940, false).alcada, Alcada::Recusada);  // 6% but R$ 60
  EXPECT_EQ(AvaliaAlcadaAgrupada(misto, 1000, 940, true).alcada, Alcada::ForaDaFaixa);
  EXPECT_EQ(AvaliaAlcadaAgrupada({}, 10, 9, false).mensagem, kSemFaixa);
  EXPECT_EQ(AvaliaAlcadaAgrupada({}, 10, 10, false).alcada, Alcada::SemDesconto);
}

}  // namespace
