// The three variant forms, built from the standard form and the differences of each.
#include "bankslips/print/SlipLayout.h"

namespace varno::bankslips {

namespace {

// Leaves the kind at its default, so an element that needs another kind and several lines, such as
// QRMemo1 below, is built by hand instead. The name matters: it is the key by which el(),
// element() and remove() address the element afterwards.
SlipElement makeLabel(const QString& name, double pt, bool bold, SlipAlign align, QRect r, const QString& text) {
  SlipElement e;
  e.name = name;
  e.pointSize = pt;
  e.bold = bold;
  e.align = align;
  e.rect = r;
  e.text = text;
  return e;
}

// A non-empty bank code is what marks an element as a logo for removeLogos(). Old logos therefore
// have to be cleared before the new one is added, or the new one would be dropped with them.
SlipElement makeLogo(const QString& name, QRect r, const QString& bank) {
  SlipElement e;
  e.name = name;
  e.kind = SlipElementKind::Picture;
  e.rect = r;
  e.pictureMode = SlipPictureMode::Stretch;
  e.logoBank = bank;
  return e;
}

// Moves the elements without a bank code into a fresh list, keeping their relative order, and
// replaces the band's list with it. References taken earlier into the band's elements no longer
// hold afterwards.
void removeLogos(SlipBand& b) {
  std::vector<SlipElement> kept;
  for (auto& e : b.elements)
    if (e.logoBank.isEmpty()) kept.push_back(std::move(e));
  b.elements = std::move(kept);
}

// Looks the element up through the whole form, not one band, so the name has to carry the suffix
// of the band that is meant.
void setRect(SlipForm& f, const QString& name, int l, int t, int w, int h) { f.el(name).rect = QRect(l, t, w, h); }
// Uses moveTop, which shifts the rectangle and keeps its height; QRect::setTop would hold the
// bottom edge still and change the height instead.
void setTop(SlipForm& f, const QString& name, int t) { f.el(name).rect.moveTop(t); }

// Shifts the vertical rules that stand at exactly the given x; with no match the band stays as it
// is. Their extent along y is kept, and horizontal rules at the same number are skipped.
void replaceVerticalRule(SlipBand& b, int from, int to) {
  for (auto& r : b.rules)
    if (!r.horizontal && r.at == from) r.at = to;
}

}  // namespace

// The base constructor runs first, so this body edits a form that already has its elements. In
// each of the four bands the bank name text and the logos give way to a single logo tagged 021,
// then three empty key labels are added and the instruction memos are resized to leave room for
// them.
TBoleto021::TBoleto021() : TBoleto(QStringLiteral("TBoleto021")) {
  // The three arrays run parallel to bands: entry i of each belongs to bands[i]. Reordering one
  // means reordering the others.
  const char* nameTexts[4] = {"txtNomeBancoEntrega", "txtNomeBanco", "txtNomeBanco2", "txtNomeBanco3"};
  const char* logos[4] = {"imgNomeBancoEntregaBanestes", "imgNomeBancoBanestes1", "imgNomeBancoBanestes2",
                          "imgNomeBancoBanestes3"};
  const QRect logoRects[4] = {{2, 3, 136, 32}, {2, 2, 131, 32}, {1, 0, 132, 28}, {4, 5, 128, 26}};
  for (int i = 0; i < 4; ++i) {
    SlipBand& b = bands[static_cast<size_t>(i)];
    removeLogos(b);
    b.remove(QString::fromLatin1(nameTexts[i]));
    b.elements.push_back(makeLogo(QString::fromLatin1(logos[i]), logoRects[i], QStringLiteral("021")));
  }
  // Created with empty text, so the key has to be filled in by name later. The three labels differ
  // in name and in top edge: 240, 236 and 239.
  band(QString::fromLatin1(kBandRecibo))
      .elements.push_back(makeLabel(QStringLiteral("txtChaveASBACE1"), 6, true, SlipAlign::Left,
                                    QRect(5, 240, 504, 12), QString()));
  band(QString::fromLatin1(kBandRegistro))
      .elements.push_back(makeLabel(QStringLiteral("txtChaveASBACE2"), 6, true, SlipAlign::Left,
                                    QRect(5, 236, 504, 12), QString()));
  band(QString::fromLatin1(kBandCompensacao))
      .elements.push_back(makeLabel(QStringLiteral("txtChaveASBACE3"), 6, true, SlipAlign::Left,
                                    QRect(5, 239, 504, 12), QString()));
  el(QStringLiteral("txtInstrucoes")).rect.setHeight(96);
  // With top 140 and height 96 the memo covers rows 140 to 235, ending just above txtChaveASBACE2,
  // which starts at 236. Raising either number makes the two overlap.
  setTop(*this, QStringLiteral("txtInstrucoes2"), 140);
  el(QStringLiteral("txtInstrucoes2")).rect.setHeight(96);
  el(QStringLiteral("txtInstrucoes3")).rect.setHeight(95);
  el(QStringLiteral("txtCodigoBanco")).rect.moveTopLeft(QPoint(135, 6));
  el(QStringLiteral("lblLocalPagamento")).rect.setHeight(20);
}

// Starts from the standard form, swaps the logos, then applies one set of cell changes to the
// three slip bands in a loop. What differs for the payer's receipt and the compensation slip
// follows after the loop.
TBoleto104::TBoleto104() : TBoleto(QStringLiteral("TBoleto104")) {
  const char* logos[4] = {"imgNomeBancoEntrega", "imgNomeBanco", "imgNomeBanco2", "imgNomeBanco3"};
  const QRect logoRects[4] = {{3, 3, 136, 32}, {1, 2, 134, 32}, {1, -1, 132, 32}, {1, 2, 132, 32}};
  for (int i = 0; i < 4; ++i) {
    SlipBand& b = bands[static_cast<size_t>(i)];
    // Clearing first also avoids two elements with one name, since the standard form has logos
    // under some of the names used here. Unlike in the 021 form, the bank name texts stay and two
    // of them are resized below.
    removeLogos(b);
    b.elements.push_back(makeLogo(QString::fromLatin1(logos[i]), logoRects[i], QStringLiteral("104")));
  }
  setRect(*this, QStringLiteral("txtNomeBanco"), 0, 10, 136, 19);
  setRect(*this, QStringLiteral("txtNomeBanco3"), 0, 10, 136, 19);

  // No CIP cell: rows 3 and 4 move left.
  const QString sfx[3] = {QString(), QStringLiteral("2"), QStringLiteral("3")};
  const char* bandNames[3] = {kBandRecibo, kBandRegistro, kBandCompensacao};
  const int dataDocWidth[3] = {99, 107, 106};
  for (int p = 0; p < 3; ++p) {
    SlipBand& b = band(QString::fromLatin1(bandNames[p]));
    b.remove(QStringLiteral("QRLabel%1").arg(p + 1));
    // The names are spelled out because their case differs: txtCip2 against txtCIP and txtCIP3. A
    // name built from the suffix would miss the middle one.
    b.remove(p == 0 ? QStringLiteral("txtCIP") : p == 1 ? QStringLiteral("txtCip2") : QStringLiteral("txtCIP3"));
    b.removeRule(false, 96);
    // The register slip has this rule at 126, the other two bands at 125. Matching is exact, so a
    // single value would leave one rule unmoved and cutting through the shifted cells.
    replaceVerticalRule(b, p == 1 ? 126 : 125, 110);
    replaceVerticalRule(b, 180, 168);
    const QString& s = sfx[p];
    b.element(QStringLiteral("lblDataDocumento") + s).rect.setWidth(dataDocWidth[p]);
    b.element(QStringLiteral("txtDataDocumento") + s).rect.setWidth(100);
    b.element(QStringLiteral("lblNumeroDocumento") + s).rect.moveLeft(113);
    b.element(QStringLiteral("txtNumeroDocumento") + s).rect.moveLeft(113);
    // References into the band's elements can be held here because nothing is added to or removed
    // from the list while they are in use.
    SlipElement& carteira = b.element(QStringLiteral("lblCarteira") + s);
    carteira.rect.moveLeft(p == 2 ? 116 : 114);
    // From 116 a width of 46 reaches 161, which keeps the label left of the rule moved to 168.
    if (p == 2) carteira.rect.setWidth(46);
    b.element(QStringLiteral("txtCarteira") + s).rect.moveLeft(113);
    SlipElement& especie = b.element(QStringLiteral("lblEspecieMoeda") + s);
    especie.rect.moveLeft(172);
    especie.rect.setWidth(55);
    especie.text = QStringLiteral("Espécie Moeda");
    SlipElement& especieValor = b.element(QStringLiteral("txtEspecieMoeda") + s);
    especieValor.rect.moveLeft(172);
    especieValor.rect.setWidth(55);
    b.element(QStringLiteral("lblLocalPagamento") + s).text = QStringLiteral("Local de Pagamento");
    b.element(QStringLiteral("lblQuantidadeMoeda") + s).text = QStringLiteral("Quantidade Moeda ");
    b.element(QStringLiteral("lblValorMoeda") + s).text = QStringLiteral("xValor");
    b.element(QStringLiteral("lblValorDescontoAbatimento") + s).text = QStringLiteral("(-) Desconto");
    b.element(QStringLiteral("lblOutrasDeducoes") + s).text = QStringLiteral("(-) Outras Deduções/Abatimentos");
    // The + binds tighter than ?:, so the suffix is appended only to lblMoraMulta, giving
    // lblMoraMulta2 and lblMoraMulta3. The receipt uses a different base name, lblValorMoraMulta.
    b.element(p == 0 ? QStringLiteral("lblValorMoraMulta") : QStringLiteral("lblMoraMulta") + s).text =
        QStringLiteral("(+) Mora/Multa/Juros");
    SlipElement& memo = b.element(QStringLiteral("txtInstrucoes") + s);
    memo.pointSize = 6;
    memo.rect.setWidth(500);
  }
  setTop(*this, QStringLiteral("txtInstrucoes2"), 140);

  // Payer's receipt: own header, service memo at the foot.
  SlipBand& recibo = band(QString::fromLatin1(kBandRecibo));
  recibo.height = 390;
  recibo.remove(QStringLiteral("lblReciboPagador"));
  recibo.remove(QStringLiteral("txtLinhaDigitavel"));
  // The reference is finished with before the push_back below, which may reallocate the vector and
  // leave it dangling.
  SlipElement& sacado = recibo.element(QStringLiteral("lblReciboSacado"));
  sacado.pointSize = 9;
  sacado.rect = QRect(581, 1, 125, 19);
  // Takes the place of txtLinhaDigitavel, removed above, under a new name. Whatever fills in this
  // form has to address txtLinhaDigitavel4 in the receipt.
  recibo.elements.push_back(makeLabel(QStringLiteral("txtLinhaDigitavel4"), 12, false, SlipAlign::Center,
                                      QRect(224, 16, 481, 19), QString()));
  SlipElement sac;
  sac.name = QStringLiteral("QRMemo1");
  sac.kind = SlipElementKind::Memo;
  sac.pointSize = 7;
  sac.align = SlipAlign::Center;
  // Top 343 and height 36 end at row 378, just above the dotted line set to 380 below, which in
  // turn lies inside the band height of 390. These three values have to change together.
  sac.rect = QRect(43, 343, 633, 36);
  sac.lines = {QStringLiteral("SAC CAIXA: 0800 726 0101 (informações, reclamações, sugestões e elogios)"),
               QStringLiteral("Para pessoas com deficiência auditiva ou de fala: 0800 726 2492"),
               QStringLiteral("Ouvidoria: 0800 725 7474    www.caixa.gov.br")};
  recibo.elements.push_back(std::move(sac));
  for (auto& r : recibo.rules)
    if (r.dotted) r.at = 380;

  setRect(*this, QStringLiteral("lblFichaCaixa"), 222, 11, 483, 19);

  SlipBand& comp = band(QString::fromLatin1(kBandCompensacao));
  comp.height = 380;
  // Moves the field without changing its size, while the barcode below gets a complete new
  // rectangle: 316 plus 50 ends at 366, within the band height of 380.
  comp.element(QStringLiteral("txtLinhaDigitavel3")).rect.moveTopLeft(QPoint(224, 17));
  comp.element(QStringLiteral("imgCodigoBarras3")).rect = QRect(21, 316, 413, 50);
}

// Filters the existing logos instead of replacing them, then reworks the bands one after another.
// The receipt is shifted down and gets a new set of rules; the register and compensation slips
// keep their grid apart from a few rules. Several elements are renamed on the way, so the order of
// lookups, removals and renames matters.
TBoletoSemRegistro::TBoletoSemRegistro() : TBoleto(QStringLiteral("TBoletoSemRegistro")) {
  // Shared by the instruction labels of the three slip bands, so an edit here changes them
  // together.
  const QString instr =
      QStringLiteral("Instruções (Todas as informações deste bloqueto são de exclusiva responsabilidade do cedente.)");
  // Logos: the generic and the Real elements only.
  const char* generic[4] = {"imgNomeBancoEntrega", "imgNomeBanco", "imgNomeBanco2", "imgNomeBanco03"};
  const char* real[4] = {"imgNomeBancoEntregaReal", "imgNomeBancoReal", "imgNomeBancoReal2", "imgNomeBancoReal3"};
  const QRect genericRects[4] = {{17, 7, 108, 27}, {17, 6, 108, 27}, {17, 2, 108, 27}, {17, 6, 108, 27}};
  const QRect realRects[4] = {{2, 3, 136, 19}, {2, 2, 132, 32}, {2, 0, 133, 29}, {2, 2, 132, 32}};
  for (int i = 0; i < 4; ++i) {
    SlipBand& b = bands[static_cast<size_t>(i)];
    // Non-logo elements pass through unchanged, the two named logos get new rectangles but keep
    // their bank code, and other logos are dropped. Names are compared exactly, so a misspelt
    // entry in the tables loses the logo silently.
    std::vector<SlipElement> kept;
    for (auto& e : b.elements) {
      if (e.logoBank.isEmpty()) {
        kept.push_back(std::move(e));
      } else if (e.name == QLatin1String(generic[i])) {
        e.rect = genericRects[i];
        kept.push_back(std::move(e));
      } else if (e.name == QLatin1String(real[i])) {
        e.rect = realRects[i];
        kept.push_back(std::move(e));
      }
    }
    b.elements = std::move(kept);
  }

  // Delivery receipt: older wording.
  setRect(*this, QStringLiteral("txtNomeBancoEntrega"), 2, 5, 137, 29);
  el(QStringLiteral("QRLabel7")).rect.moveTopLeft(QPoint(223, 15));
  el(QStringLiteral("QRLabel8")).text = QStringLiteral("Cedente");
  el(QStringLiteral("QRLabel9")).text = QStringLiteral("Agência/Código Cedente");
  el(QStringLiteral("QRLabel10")).text = QStringLiteral("Sacado");

  // Payer's receipt: instalment cell, two beneficiary address lines, grid 30 lower.
  {
    SlipBand& b = band(QString::fromLatin1(kBandRecibo));
    b.height = 388;
    b.remove(QStringLiteral("lblReciboPagador"));
    b.remove(QStringLiteral("txtLinhaDigitavel"));
    b.remove(QStringLiteral("txtEnderecoCedente"));
    b.remove(QStringLiteral("QRLabel1"));
    b.remove(QStringLiteral("txtCIP"));
    // Makes room for the two address lines by lowering what starts at 80 or below: a top of 80
    // becomes 110, while 79 stays. It has to run before the new labels are added, since those use
    // final coordinates; the address line at 86 would otherwise land at 116. Logos are exempt.
    for (auto& e : b.elements)
      if (e.logoBank.isEmpty() && e.rect.top() >= 80) e.rect.translate(0, 30);
    setRect(*this, QStringLiteral("txtNomeBanco"), 0, 5, 136, 30);
    setRect(*this, QStringLiteral("txtCodigoBanco"), 136, 5, 84, 30);
    b.elements.push_back(makeLabel(QStringLiteral("QRLabel5"), 12, false, SlipAlign::Right, QRect(225, 14, 285, 19),
                                   QStringLiteral("CNR - COBRANÇA NÃO REGISTRADA")));
    SlipElement& sacado = b.element(QStringLiteral("lblReciboSacado"));
    sacado.pointSize = 12;
    sacado.rect = QRect(406, 14, 296, 19);
    sacado.text = QStringLiteral("Recibo do Sacado");
    b.bringToFront(QStringLiteral("lblReciboSacado"));
    setTop(*this, QStringLiteral("txtLocalPagamento"), 46);
    b.elements.push_back(makeLabel(QStringLiteral("lblParcela"), 6, false, SlipAlign::Left, QRect(516, 36, 84, 11),
                                   QStringLiteral("Parcela")));
    b.elements.push_back(
        makeLabel(QStringLiteral("txtParcela"), 9, true, SlipAlign::Center, QRect(519, 46, 78, 17), QString()));
    setRect(*this, QStringLiteral("lblDataVencimento"), 608, 36, 100, 11);
    // Fetched after the two push_back calls above, because growing the vector can invalidate
    // references. The same order is kept for the other references in this constructor.
    SlipElement& venc = b.element(QStringLiteral("txtDataVencimento"));
    venc.rect = QRect(615, 46, 98, 17);
    venc.align = SlipAlign::Center;
    setRect(*this, QStringLiteral("lblNomeCedente"), 2, 61, 510, 11);
    b.element(QStringLiteral("lblNomeCedente")).text = QStringLiteral("Cedente");
    setRect(*this, QStringLiteral("txtNomeCedente"), 8, 71, 502, 15);
    SlipElement& ag = b.element(QStringLiteral("lblAgenciaCodigoCedente"));
    ag.text = QStringLiteral("Agência/Código Cedente");
    b.elements.push_back(makeLabel(QStringLiteral("txtCedenteRuaNumeroComplementoBairro"), 8, false, SlipAlign::Left,
                                   QRect(8, 86, 475, 15), QString()));
    b.elements.push_back(makeLabel(QStringLiteral("txtCedenteCEPEstado"), 8, false, SlipAlign::Left,
                                   QRect(8, 100, 475, 15), QString()));
    // Named lbUsoBanco, one letter short of the existing lblUsoBanco that is widened below. They
    // are two separate elements, and both stay in the band.
    b.elements.push_back(makeLabel(QStringLiteral("lbUsoBanco"), 6, false, SlipAlign::Left, QRect(516, 86, 190, 13),
                                   QStringLiteral("Para Uso do Banco")));
    b.element(QStringLiteral("lblDataDocumento")).text = QStringLiteral("Data de Emissão");
    b.element(QStringLiteral("lblUsoBanco")).rect.setWidth(129);
    SlipElement& uso = b.element(QStringLiteral("txtUsoBanco"));
    // Left 8 and width 117 end at 124, just before the vertical rule at 125. The row keeps the top
    // it got from the shift, as only x and width change.
    uso.rect.moveLeft(8);
    uso.rect.setWidth(117);
    b.element(QStringLiteral("lblSacadoCPFCGC")).text = QStringLiteral("CPF/CNPJ do Sacado");
    b.element(QStringLiteral("lblSacado")).text = QStringLiteral("Sacado");
    b.element(QStringLiteral("lblRecebidoComChequeC")).text = QStringLiteral("banco sacado.");
    // From here on this band no longer answers to lblOutrasDeducoes or lblOutrosAcrescimos. The
    // original QRLabel1 was removed above, which leaves the name free; removing it after this line
    // would hit the renamed element.
    b.element(QStringLiteral("lblOutrasDeducoes")).name = QStringLiteral("QRLabel1");
    b.element(QStringLiteral("lblOutrosAcrescimos")).name = QStringLiteral("QRLabel2");
    b.element(QStringLiteral("lblInstrucoes")).text = instr;
    // The rule fields are: horizontal flag, position, start, end, dotted flag. For a horizontal
    // rule the position is y and the range runs along x; for a vertical one it is the reverse.
    auto full = [](int y) { return SlipRule{true, y, 0, 717, false}; };
    auto right = [](int y) { return SlipRule{true, y, 511, 717, false}; };
    auto vert = [](int x, int y0, int y1) { return SlipRule{false, x, y0, y1, false}; };
    // The list is replaced as a whole because the shift by 30 moved elements but no rules. The
    // short rules start at 511, where the right-hand column begins, and the vertical at 603
    // separates the instalment cell from the due date. The dotted line at 383 stays inside the
    // band height of 388.
    b.rules = {full(35), full(59), full(83), full(113), full(138), full(162), full(282), full(340),
               right(186), right(210), right(234), right(258),
               vert(0, 35, 341), vert(716, 35, 341), vert(511, 36, 282), vert(603, 35, 60),
               vert(125, 114, 162), vert(229, 114, 162), vert(382, 114, 162), vert(309, 114, 138),
               vert(181, 139, 163), SlipRule{true, 383, 1, 722, true}};
  }

  // Register slip.
  {
    SlipBand& b = band(QString::fromLatin1(kBandRegistro));
    b.remove(QStringLiteral("txtEnderecoCedente2"));
    // Acts on this band alone, so the receipt element that was just renamed to QRLabel2 is not
    // affected.
    b.remove(QStringLiteral("QRLabel2"));
    b.remove(QStringLiteral("txtCip2"));
    b.elements.push_back(makeLabel(QStringLiteral("lblParcela2"), 6, false, SlipAlign::Left, QRect(516, 33, 84, 11),
                                   QStringLiteral("Parcela")));
    b.elements.push_back(
        makeLabel(QStringLiteral("txtParcela2"), 9, true, SlipAlign::Center, QRect(519, 43, 78, 18), QString()));
    setRect(*this, QStringLiteral("lblDataVencimento2"), 608, 33, 100, 11);
    SlipElement& venc = b.element(QStringLiteral("txtDataVencimento2"));
    venc.rect = QRect(615, 43, 98, 16);
    venc.align = SlipAlign::Center;
    // Divides the instalment cell, whose label ends at 599, from the due date label that starts at
    // 608.
    b.rules.push_back(SlipRule{false, 603, 30, 58, false});
    setTop(*this, QStringLiteral("txtLocalPagamento2"), 44);
    setRect(*this, QStringLiteral("lblNomeCedente2"), 3, 58, 510, 11);
    b.element(QStringLiteral("lblNomeCedente2")).text = QStringLiteral("Cedente");
    setRect(*this, QStringLiteral("txtNomeCedente2"), 8, 68, 502, 15);
    SlipElement& ag = b.element(QStringLiteral("lblAgenciaCodigoCedente2"));
    ag.rect = QRect(516, 59, 190, 18);
    ag.text = QStringLiteral("Agência/Código Cedente");
    b.element(QStringLiteral("txtAgenciaCodigoCedente2")).rect.moveLeft(517);
    b.element(QStringLiteral("txtAgenciaCodigoCedente2")).rect.moveTop(68);
    b.element(QStringLiteral("lblDataDocumento2")).text = QStringLiteral("Data de Emissão");
    b.element(QStringLiteral("lblUsoBanco2")).rect.setWidth(129);
    setRect(*this, QStringLiteral("txtUsoBanco2"), 8, 116, 117, 15);
    // Held by reference because the element is renamed first and positioned afterwards; a second
    // lookup by the old name would no longer find it.
    SlipElement& od = b.element(QStringLiteral("lblOutrasDeducoes2"));
    od.name = QStringLiteral("QRLabel11");
    od.rect.moveTopLeft(QPoint(516, 155));
    SlipElement& oa = b.element(QStringLiteral("lblOutrosAcrescimos2"));
    oa.name = QStringLiteral("QRLabel13");
    oa.rect.moveTopLeft(QPoint(516, 202));
    b.element(QStringLiteral("lblSacadoCPFCGC2")).text = QStringLiteral("CPF/CNPJ do Sacado");
    SlipElement& sac = b.element(QStringLiteral("lblSacado2"));
    sac.text = QStringLiteral("Sacado");
    sac.rect.moveTopLeft(QPoint(3, 254));
    setRect(*this, QStringLiteral("txtSacadoNome2"), 32, 252, 475, 15);
    setRect(*this, QStringLiteral("txtSacadoRuaNumeroComplemento2"), 32, 265, 475, 15);
    setRect(*this, QStringLiteral("txtSacadoCEPBairroCidadeEstado2"), 31, 280, 475, 16);
    b.removeRule(true, 55);
    // Replaces the rule at 55 two units lower, so that it sits directly above the beneficiary
    // label, which now starts at 58.
    b.rules.push_back(SlipRule{true, 57, 0, 716, false});
    // The widened txtUsoBanco2 spans 8 to 124, so the old divider at 96 would run through its
    // text. The cell it bounded lost its contents with QRLabel2 and txtCip2.
    b.removeRule(false, 96);
    b.element(QStringLiteral("lblInstrucoes2")).text = instr;
  }

  // Compensation slip.
  {
    SlipBand& b = band(QString::fromLatin1(kBandCompensacao));
    b.remove(QStringLiteral("txtEnderecoCedente3"));
    // Must come before the rename below, which gives the name QRLabel3 to the former
    // lblOutrasDeducoes3. In the reverse order the deductions label would be removed.
    b.remove(QStringLiteral("QRLabel3"));
    b.remove(QStringLiteral("txtCIP3"));
    b.elements.push_back(makeLabel(QStringLiteral("lblParcela3"), 6, false, SlipAlign::Left, QRect(516, 37, 84, 11),
                                   QStringLiteral("Parcela")));
    b.elements.push_back(
        makeLabel(QStringLiteral("txtParcela3"), 9, true, SlipAlign::Center, QRect(519, 47, 78, 16), QString()));
    setRect(*this, QStringLiteral("lblDataVencimento3"), 608, 37, 100, 11);
    SlipElement& venc = b.element(QStringLiteral("txtDataVencimento3"));
    venc.rect = QRect(615, 47, 98, 16);
    venc.align = SlipAlign::Center;
    b.rules.push_back(SlipRule{false, 603, 37, 61, false});
    setTop(*this, QStringLiteral("txtLocalPagamento3"), 48);
    setRect(*this, QStringLiteral("lblNomeCedente3"), 2, 61, 510, 11);
    b.element(QStringLiteral("lblNomeCedente3")).text = QStringLiteral("Cedente");
    setRect(*this, QStringLiteral("txtNomeCedente3"), 6, 72, 502, 15);
    b.element(QStringLiteral("lblAgenciaCodigoCedente3")).text = QStringLiteral("Agência/Código Cedente");
    b.element(QStringLiteral("lblDataDocumento3")).text = QStringLiteral("Data de Emissão");
    b.element(QStringLiteral("lblUsoBanco3")).rect.setWidth(129);
    // Covers 8 to 124 and so crosses x 96, which is why the vertical rule there is removed further
    // down.
    setRect(*this, QStringLiteral("txtUsoBanco3"), 8, 120, 117, 15);
    SlipElement& od = b.element(QStringLiteral("lblOutrasDeducoes3"));
    od.name = QStringLiteral("QRLabel3");
    od.rect.moveTopLeft(QPoint(516, 159));
    SlipElement& oa = b.element(QStringLiteral("lblOutrosAcrescimos3"));
    oa.name = QStringLiteral("QRLabel4");
    oa.rect.moveTopLeft(QPoint(516, 206));
    b.element(QStringLiteral("lblSacadoCPFCGC3")).text = QStringLiteral("CPF/CNPJ do Sacado");
    b.element(QStringLiteral("lblSacado3")).text = QStringLiteral("Sacado");
    b.removeRule(true, 59);
    // One unit lower than the rule at 59 it replaces, and directly above the beneficiary label at
    // 61. The vertical rule at 603 ends at 61 so that it meets this line.
    b.rules.push_back(SlipRule{true, 60, 0, 716, false});
    b.removeRule(false, 96);
    b.element(QStringLiteral("imgCodigoBarras3")).rect = QRect(0, 316, 389, 49);
    b.element(QStringLiteral("lblInstrucoes3")).text = instr;
  }
}

}  // namespace varno::bankslips
