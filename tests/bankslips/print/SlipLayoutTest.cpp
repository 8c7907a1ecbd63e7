// The print forms as data: element rectangles, fixed texts, rules and pagination.
#include <gtest/gtest.h>

#include "bankslips/print/SlipLayout.h"

namespace varno::bankslips {
namespace {

// Checks the printed slip forms as plain data, without painting anything. Each test builds the
// standard form or one of three variants and reads its ordered bands, their elements and their
// rules. Looking up an absent name with find() gives null, while el() and band() hand out
// references that can also be written to. The pagination test relies on this to switch bands on
// and off before it asks for pages and placements. Rectangles are x, y, width and height counted
// from the top of their own band, so small y values recur from band to band.
struct RectCase {
  const char* element;
  QRect rect;
};

TEST(SlipLayout, StandardFormElementsSitWhereTheTablesPutThem) {
  TBoleto f;
  const RectCase cases[] = {
      {"txtCodigoBancoEntrega", {141, 7, 84, 30}},
      {"txtCodigoBanco", {136, 5, 84, 30}},
      {"txtCodigoBanco2", {136, 1, 84, 30}},
      {"txtCodigoBanco3", {136, 6, 84, 30}},
      {"txtLinhaDigitavel", {224, 17, 481, 18}},
      {"txtLinhaDigitavel3", {225, 16, 481, 19}},
      {"txtInstrucoes", {7, 144, 502, 105}},
      {"txtInstrucoes3", {8, 145, 502, 105}},
      {"QRLabel1", {99, 109, 22, 11}},
      {"QRLabel2", {99, 105, 22, 11}},
      {"txtCIP", {99, 120, 25, 15}},
      {"txtCip2", {99, 116, 25, 15}},
      {"lblValorMoraMulta", {516, 181, 190, 11}},
      {"lblMoraMulta2", {516, 177, 190, 11}},
      {"imgCodigoBarras3", {0, 316, 415, 49}},
      {"imgNomeBanco03", {17, 6, 108, 27}},
      {"imgNomebancoFibra2", {3, 0, 129, 28}},
      {"txtSacadoCEPBairroCidadeEstado2", {35, 280, 471, 16}},
  };
  // The fatal null check must come before the rectangle check, because it leaves the test instead
  // of dereferencing a missing element. A wrong rectangle only records a failure, so one run
  // reports them all.
  for (const auto& c : cases) {
    const SlipElement* e = f.find(QString::fromLatin1(c.element));
    ASSERT_NE(e, nullptr) << c.element;
    EXPECT_EQ(e->rect, c.rect) << c.element;
  }
  // Elements that the register slip or the delivery receipt do not have.
  for (const char* missing : {"lblSacadoAvalista2", "txtLinhaDigitavel2", "imgNomeBancoEntregaDaycoval",
                              "lblRecebidoComCheque2"})
    EXPECT_EQ(f.find(QString::fromLatin1(missing)), nullptr) << missing;

  // Texts are compared exactly, so the 29 spaces between the two halves belong to the expected
  // value and cannot be collapsed.
  EXPECT_EQ(f.el(QStringLiteral("lblRecebidoComCheque")).text,
            QStringLiteral("Recebimento através do cheque núm.") + QString(29, QLatin1Char(' ')) +
                QStringLiteral("do banco"));
  EXPECT_EQ(f.el(QStringLiteral("lblAgenciaCodigoCedente")).text, QStringLiteral("Agência/Código Beneficiario"));
  EXPECT_EQ(f.el(QStringLiteral("lblAgenciaCodigoCedente2")).text, QStringLiteral("Agência/Código Beneficiário"));
  EXPECT_EQ(f.el(QStringLiteral("lblAutenticacaoMecanica3")).text,
            QStringLiteral("Autenticação mecânica - Ficha de Compensação"));
  // The trailing space is part of the stored text.
  EXPECT_EQ(f.el(QStringLiteral("lblSacadoAvalista3")).text, QStringLiteral("Sacador / Avalista "));
  const SlipElement& linha = f.el(QStringLiteral("txtLinhaDigitavel"));
  EXPECT_EQ(linha.pointSize, 11);
  EXPECT_EQ(linha.align, SlipAlign::Right);
  EXPECT_EQ(f.el(QStringLiteral("txtLinhaDigitavel3")).align, SlipAlign::Center);
  EXPECT_TRUE(f.el(QStringLiteral("txtCodigoBanco3")).box);
  EXPECT_EQ(f.el(QStringLiteral("txtInstrucoes2")).kind, SlipElementKind::Memo);

  // Heights follow the order of the bands: delivery receipt, payer's receipt, register slip,
  // compensation slip. The pagination test below adds up these same numbers, so changing one of
  // them moves the expected tops there too.
  const int heights[] = {187, 367, 339, 378};
  // Fatal, because the loop after it indexes four bands.
  ASSERT_EQ(f.bands.size(), 4u);
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(f.bands[i].height, heights[i]);
  // Every part is as wide as the printable area.
  for (const auto& b : f.bands)
    for (const auto& e : b.elements) EXPECT_LE(e.rect.right(), 718) << e.name.toStdString();
}

TEST(SlipLayout, LogoLayersFollowTheForm) {
  TBoleto f;
  const SlipBand& entrega = f.band(QString::fromLatin1(kBandEntrega));
  // The position in a band's element list stands for the layer: a higher index lies above a lower
  // one. The index is cast to int so that -1 can report a name that is not in the band.
  auto index = [](const SlipBand& b, const char* n) {
    for (size_t i = 0; i < b.elements.size(); ++i)
      if (b.elements[i].name == QLatin1String(n)) return static_cast<int>(i);
    return -1;
  };
  // The generic logo lies below the bank name on the delivery receipt, the others above it.
  EXPECT_LT(index(entrega, "imgNomeBancoEntrega"), index(entrega, "txtNomeBancoEntrega"));
  EXPECT_GT(index(entrega, "imgNomeBancoEntregaReal"), index(entrega, "txtNomeBancoEntrega"));
  const SlipBand& recibo = f.band(QString::fromLatin1(kBandRecibo));
  EXPECT_GT(index(recibo, "imgNomeBanco"), index(recibo, "txtNomeBanco"));
  EXPECT_EQ(f.el(QStringLiteral("imgNomeBancoItau3")).pictureMode, SlipPictureMode::Natural);
  EXPECT_EQ(f.el(QStringLiteral("imgNomeBanco")).pictureMode, SlipPictureMode::AutoSize);
  // The logo's bank is kept as a three-character text code, not as a number, which lets codes such
  // as 021 keep their leading zero.
  EXPECT_EQ(f.el(QStringLiteral("imgNomeBancoSicoob3")).logoBank, QStringLiteral("756"));
}

struct PageCase {
  bool entrega;
  bool registro;
  int pages;
  int compensacaoPage;
  double compensacaoTop;  // units from the paper's top edge
};

// Shows that a band which does not fit in the rest of a page moves whole to the next one. The
// payer's receipt and the compensation slip stay enabled throughout; the two flags switch the
// delivery receipt and the register slip.
TEST(SlipLayout, PartsNeverSplitAndOverflowStartsANewPage) {
  // A 5 mm top margin in units of 1/96 inch, about 18.9. A4 is about 1122.5 units high. With the
  // register slip alone added, the bands end at 18.9 + 367 + 339 + 378 = 1102.9 and still fit.
  // With both optional bands they would end at 1289.9, so the compensation slip starts again at
  // the top margin of page 2.
  const double top = 5 * 96 / 25.4;
  const PageCase cases[] = {
      {false, false, 1, 0, top + 367},
      {true, false, 1, 0, top + 187 + 367},
      {false, true, 1, 0, top + 367 + 339},
      {true, true, 2, 1, top},
  };
  for (const auto& c : cases) {
    TBoleto f;
    // Both flags are set before any page is asked for, on a new form for each case, so no state
    // carries over from the case before.
    f.band(QString::fromLatin1(kBandEntrega)).enabled = c.entrega;
    f.band(QString::fromLatin1(kBandRegistro)).enabled = c.registro;
    EXPECT_EQ(f.pageCount(), c.pages) << c.entrega << c.registro;
    // Pages count from zero, so page 1 here is the second sheet.
    const SlipPlacement comp = f.placement(QString::fromLatin1(kBandCompensacao));
    EXPECT_EQ(comp.page, c.compensacaoPage);
    EXPECT_NEAR(comp.rect.top(), c.compensacaoTop, 1e-6);
    // The left margin is 10 mm, about 37.8 units, and does not depend on which bands are enabled.
    EXPECT_NEAR(comp.rect.left(), 10 * 96 / 25.4, 1e-6);
    if (c.pages == 2) {
      // The compensation slip is alone on page 2.
      for (const auto& p : f.paginate()) {
        // The band field of a placement is an index into the form's bands, which is how the name
        // is recovered here.
        if (p.page == 1) {
          EXPECT_EQ(f.bands[static_cast<size_t>(p.band)].name, QString::fromLatin1(kBandCompensacao));
        }
      }
    }
    const SlipPlacement recibo = f.placement(QString::fromLatin1(kBandRecibo));
    EXPECT_EQ(recibo.page, 0);
    // Only the delivery receipt comes before the payer's receipt, so it alone can push that band
    // down, by its height of 187.
    EXPECT_NEAR(recibo.rect.top(), top + (c.entrega ? 187 : 0), 1e-6);
  }
  TBoleto f;
  f.band(QString::fromLatin1(kBandRegistro)).enabled = false;
  // Asking for the placement of a disabled band is allowed and answers with page -1, so a caller
  // has to test the page before using the rectangle.
  EXPECT_EQ(f.placement(QString::fromLatin1(kBandRegistro)).page, -1);
}

TEST(SlipLayout, MemoHoldsNineLinesAndCutsTheRest) {
  TBoleto f;
  SlipElement& memo = f.el(QStringLiteral("txtInstrucoes3"));
  for (int i = 1; i <= 12; ++i) memo.lines << QStringLiteral("linha %1").arg(i);
  // Twelve lines go in and the first nine come out. The size check is fatal because last() needs a
  // list that is not empty.
  ASSERT_EQ(memo.visibleLines().size(), 9);
  EXPECT_EQ(memo.visibleLines().last(), QStringLiteral("linha 9"));
}

TEST(SlipLayout, Variant021HasKeyLinesOneLogoAndNoBankName) {
  TBoleto021 f;
  EXPECT_EQ(f.className(), QStringLiteral("TBoleto021"));
  // The key lines take their room from the instruction boxes, which are lower here than the
  // standard 105. In the second band the box starts at 140 and is 96 high, so it ends at 236,
  // exactly where that band's key line begins.
  EXPECT_EQ(f.el(QStringLiteral("txtChaveASBACE1")).rect, QRect(5, 240, 504, 12));
  EXPECT_EQ(f.el(QStringLiteral("txtChaveASBACE2")).rect, QRect(5, 236, 504, 12));
  EXPECT_EQ(f.el(QStringLiteral("txtChaveASBACE3")).rect, QRect(5, 239, 504, 12));
  EXPECT_TRUE(f.el(QStringLiteral("txtChaveASBACE3")).bold);
  EXPECT_EQ(f.el(QStringLiteral("txtInstrucoes2")).rect, QRect(8, 140, 502, 96));
  EXPECT_EQ(f.el(QStringLiteral("txtInstrucoes3")).rect.height(), 95);
  EXPECT_EQ(f.el(QStringLiteral("txtCodigoBanco")).rect, QRect(135, 6, 84, 30));
  EXPECT_EQ(f.el(QStringLiteral("lblLocalPagamento")).rect.height(), 20);
  for (const char* n : {"txtNomeBancoEntrega", "txtNomeBanco", "txtNomeBanco2", "txtNomeBanco3", "imgNomeBancoItau"})
    EXPECT_EQ(f.find(QString::fromLatin1(n)), nullptr) << n;
  // Counts elements tied to a bank across all bands. The total of four and the code check inside
  // the loop together show that no other bank's logo is left in this variant.
  int logos = 0;
  for (const auto& b : f.bands)
    for (const auto& e : b.elements)
      if (!e.logoBank.isEmpty()) {
        ++logos;
        EXPECT_EQ(e.logoBank, QStringLiteral("021"));
      }
  EXPECT_EQ(logos, 4);
}

TEST(SlipLayout, Variant104DropsTheCipCellAndMovesTheRowsLeft) {
  TBoleto104 f;
  for (const char* n : {"QRLabel1", "QRLabel2", "QRLabel3", "txtCIP", "txtCip2", "txtCIP3", "lblReciboPagador",
                        "txtLinhaDigitavel"})
    EXPECT_EQ(f.find(QString::fromLatin1(n)), nullptr) << n;
  // The payer's receipt is 390 high against 367 on the standard form, and the compensation slip
  // 380 against 378, so pagination of this variant works with other sums.
  EXPECT_EQ(f.band(QString::fromLatin1(kBandRecibo)).height, 390);
  EXPECT_EQ(f.band(QString::fromLatin1(kBandCompensacao)).height, 380);
  EXPECT_EQ(f.el(QStringLiteral("txtLinhaDigitavel4")).rect, QRect(224, 16, 481, 19));
  EXPECT_EQ(f.el(QStringLiteral("lblReciboSacado")).rect, QRect(581, 1, 125, 19));
  EXPECT_EQ(f.el(QStringLiteral("imgCodigoBarras3")).rect, QRect(21, 316, 413, 50));
  EXPECT_EQ(f.el(QStringLiteral("lblCarteira3")).rect, QRect(116, 109, 46, 11));
  EXPECT_EQ(f.el(QStringLiteral("lblCarteira2")).rect.left(), 114);
  EXPECT_EQ(f.el(QStringLiteral("lblDataDocumento2")).rect.width(), 107);
  EXPECT_EQ(f.el(QStringLiteral("txtEspecieMoeda")).rect, QRect(172, 120, 55, 15));
  EXPECT_EQ(f.el(QStringLiteral("lblEspecieMoeda3")).text, QStringLiteral("Espécie Moeda"));
  EXPECT_EQ(f.el(QStringLiteral("lblValorMoeda2")).text, QStringLiteral("xValor"));
  EXPECT_EQ(f.el(QStringLiteral("lblValorMoraMulta")).text, QStringLiteral("(+) Mora/Multa/Juros"));
  EXPECT_EQ(f.el(QStringLiteral("txtInstrucoes2")).rect, QRect(8, 140, 500, 105));
  EXPECT_EQ(f.el(QStringLiteral("txtInstrucoes")).pointSize, 6);
  EXPECT_EQ(f.el(QStringLiteral("QRMemo1")).lines.size(), 3);
  for (const char* band : {kBandRecibo, kBandRegistro, kBandCompensacao}) {
    const SlipBand& b = f.band(QString::fromLatin1(band));
    // Both flags start again for each band, so a column line found in one band cannot stand in for
    // a missing one in the next.
    bool has110 = false, has168 = false;
    for (const auto& r : b.rules) {
      // Only vertical rules are compared, since the numbers below are column positions. With the
      // CIP cell gone the lines stand at 110 and 168, and the cells follow them: the third band's
      // wallet label starts at 116 and the currency field at 172.
      if (r.horizontal) continue;
      EXPECT_NE(r.at, 96) << band;
      EXPECT_NE(r.at, 180) << band;
      has110 = has110 || r.at == 110;
      has168 = has168 || r.at == 168;
    }
    EXPECT_TRUE(has110 && has168) << band;
  }
}

TEST(SlipLayout, UnregisteredFormUsesTheOlderWordingAndInstalmentCell) {
  TBoletoSemRegistro f;
  // The payer's receipt is 21 units higher than the standard 367.
  EXPECT_EQ(f.band(QString::fromLatin1(kBandRecibo)).height, 388);
  EXPECT_EQ(f.el(QStringLiteral("QRLabel5")).text, QStringLiteral("CNR - COBRANÇA NÃO REGISTRADA"));
  EXPECT_EQ(f.el(QStringLiteral("lblReciboSacado")).text, QStringLiteral("Recibo do Sacado"));
  EXPECT_EQ(f.el(QStringLiteral("QRLabel8")).text, QStringLiteral("Cedente"));
  EXPECT_EQ(f.el(QStringLiteral("lblSacadoCPFCGC3")).text, QStringLiteral("CPF/CNPJ do Sacado"));
  EXPECT_EQ(f.el(QStringLiteral("lblDataDocumento2")).text, QStringLiteral("Data de Emissão"));
  // The payer's receipt grid moved down by 30.
  const RectCase cases[] = {
      {"txtDataDocumento", {1, 126, 117, 15}},
      {"txtInstrucoes", {7, 174, 502, 105}},
      {"txtCodigoBaixa", {528, 324, 181, 16}},
      {"lblAutenticacaoMecanica", {516, 341, 190, 11}},
      {"QRLabel1", {516, 187, 190, 11}},
      {"QRLabel2", {516, 236, 190, 11}},
      {"txtParcela", {519, 46, 78, 17}},
      {"txtDataVencimento", {615, 46, 98, 17}},
      {"txtUsoBanco", {8, 150, 117, 15}},
      {"txtParcela2", {519, 43, 78, 18}},
      {"QRLabel11", {516, 155, 190, 11}},
      {"txtNomeCedente3", {6, 72, 502, 15}},
      {"QRLabel4", {516, 206, 190, 11}},
      {"imgCodigoBarras3", {0, 316, 389, 49}},
      {"imgNomeBanco", {17, 6, 108, 27}},
  };
  // Names are not tied to one place across forms: QRLabel1 sits at 99, 109 on the standard form
  // but at 516, 187 here. The shift by 30 shows in txtInstrucoes, whose y goes from 144 to 174,
  // while fields of other bands in the table do not follow it.
  for (const auto& c : cases) {
    const SlipElement* e = f.find(QString::fromLatin1(c.element));
    ASSERT_NE(e, nullptr) << c.element;
    EXPECT_EQ(e->rect, c.rect) << c.element;
  }
  for (const char* n : {"txtCIP", "txtCIP3", "txtEnderecoCedente", "txtEnderecoCedente3", "txtLinhaDigitavel",
                        "imgNomeBancoItau3"})
    EXPECT_EQ(f.find(QString::fromLatin1(n)), nullptr) << n;
  EXPECT_EQ(f.el(QStringLiteral("txtDataVencimento3")).align, SlipAlign::Center);
}

}  // namespace
}  // namespace varno::bankslips
