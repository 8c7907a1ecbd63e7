// The standard slip form: four parts, their fixed texts, value fields, rules and
// logo slots, transcribed from the form's element tables.
#include "bankslips/print/SlipLayout.h"

namespace varno::bankslips {

namespace {

// Left, top, width and height in form units of 1/96 inch, counted from the band's top-left corner,
// not the page's.
struct R {
  int l, t, w, h;
  // Only the width tells whether a rectangle exists. Left and top may be negative: {1, -1, 132,
  // 32} is a real place, one unit above the band's edge.
  bool ok() const { return w >= 0; }
  QRect rect() const { return QRect(l, t, w, h); }
};
constexpr R NO{0, 0, -1, -1};

SlipAlign alignOf(char a) {
  switch (a) {
    case 'C': return SlipAlign::Center;
    case 'R': return SlipAlign::Right;
    case 'J': return SlipAlign::Justify;
    default: return SlipAlign::Left;
  }
}

SlipElement label(const char* name, double pt, bool bold, char align, R r, const char* text) {
  SlipElement e;
  e.name = QString::fromUtf8(name);
  e.kind = SlipElementKind::Label;
  e.pointSize = pt;
  e.bold = bold;
  e.align = alignOf(align);
  e.rect = r.rect();
  // A null text marks a value field: e.text stays as SlipElement made it, and drawLabel() draws
  // nothing while it is empty.
  if (text) e.text = QString::fromUtf8(text);
  return e;
}

// Delivery receipt, 718 x 187.
struct Row {
  const char* name;
  double pt;
  bool bold;
  char align;
  R r;
  const char* text;  // nullptr: a value field
};

// Row order becomes drawing order. The first two rows have to stay first and in this order,
// because entregaBand() puts one logo at index 1, between bank code and bank name. A caption and
// its value are separate rows: "Beneficiário" has its top at 39 and txtNomeCedenteEntrega below it
// at 49, so moving a field means moving both.
const Row kEntrega[] = {
    {"txtCodigoBancoEntrega", 16, true, 'C', {141, 7, 84, 30}, nullptr},
    {"txtNomeBancoEntrega", 9, true, 'C', {3, 15, 137, 16}, nullptr},
    {"QRLabel7", 11, false, 'R', {226, 15, 481, 19}, "Comprovante de Entrega"},
    {"QRLabel8", 6, false, 'L', {3, 39, 294, 11}, "Beneficiário"},
    {"QRLabel9", 6, false, 'L', {304, 39, 135, 18}, "Agência/Código Beneficiário"},
    {"QRLabel30", 6, false, 'C', {443, 39, 270, 11}, "Motivos de não entrega(para uso da empresa entregadora)"},
    {"txtNomeCedenteEntrega", 7, false, 'L', {3, 49, 294, 13}, nullptr},
    {"txtAgenciaCodigoCedenteEntrega", 7, false, 'L', {304, 49, 135, 14}, nullptr},
    {"QRLabel10", 6, false, 'L', {3, 63, 291, 11}, "Pagador"},
    {"QRLabel12", 6, false, 'L', {304, 63, 89, 11}, "Nosso Número"},
    {"QRLabel31", 6, false, 'L', {445, 63, 67, 11}, "(  ) Mudou-se"},
    {"QRLabel34", 6, false, 'L', {521, 64, 86, 11}, "(  ) Ausente"},
    {"QRLabel37", 6, false, 'L', {616, 65, 97, 11}, "(  ) Não existe n. indicado"},
    {"txtSacadoNomeEntrega", 7, false, 'L', {3, 71, 291, 15}, nullptr},
    {"txtNossoNumeroEntrega", 7, false, 'L', {304, 73, 137, 14}, nullptr},
    {"QRLabel32", 6, false, 'L', {445, 78, 67, 11}, "(  ) Recusado"},
    {"QRLabel35", 6, false, 'L', {521, 79, 86, 11}, "(  ) Não Procurado"},
    {"QRLabel38", 6, false, 'L', {616, 79, 97, 11}, "(  ) Falecido"},
    {"QRLabel14", 6, false, 'L', {3, 87, 80, 11}, "Vencimento"},
    {"QRLabel16", 6, false, 'L', {87, 87, 113, 11}, "N. do Documento"},
    {"QRLabel18", 6, false, 'L', {206, 87, 87, 11}, "Espécie Moeda"},
    {"QRLabel19", 6, false, 'L', {304, 87, 134, 11}, "Valor do Documento"},
    {"QRLabel33", 6, false, 'L', {445, 93, 67, 11}, "(  ) Desconhecido"},
    {"QRLabel36", 6, false, 'L', {521, 93, 86, 11}, "(  ) Endereço insuficiente"},
    {"QRLabel39", 6, false, 'L', {616, 93, 97, 11}, "(  ) Outros(anotar no verso)"},
    {"txtDataVencimentoEntrega", 7, false, 'L', {3, 98, 80, 13}, nullptr},
    {"txtNumeroDocumentoEntrega", 7, false, 'L', {87, 98, 113, 13}, nullptr},
    {"txtEspecieMoedaEntrega", 7, false, 'C', {206, 98, 63, 14}, nullptr},
    {"txtValorDocumentoEntrega", 7, false, 'L', {304, 98, 134, 14}, nullptr},
    {"QRLabel22", 6, false, 'L', {3, 112, 138, 11}, "Recebi(emos) o bloqueto"},
    {"QRLabel23", 6, false, 'L', {145, 112, 86, 11}, "Data"},
    {"QRLabel24", 6, false, 'L', {234, 112, 202, 11}, "Assinatura"},
    {"QRLabel25", 6, false, 'L', {442, 112, 86, 11}, "Data"},
    {"QRLabel26", 6, false, 'L', {532, 112, 184, 11}, "Entregador"},
    {"QRLabel28", 6, false, 'L', {619, 136, 86, 11}, "Data Processamento"},
    {"lblLocalPagamentoEntrega", 6, false, 'L', {3, 137, 613, 11}, "Local de Pagamento"},
    {"txtLocalPagamentoEntrega", 7, false, 'L', {3, 148, 613, 13}, nullptr},
    {"txtDataProcessamentoEntrega", 7, false, 'L', {619, 148, 90, 15}, nullptr},
};

// The common grid of the payer's receipt, register slip and compensation slip,
// named as on the compensation slip (see partName for the other two).
struct GridRow {
  // Written with the final 3; partName() derives the names for the other two parts. A name without
  // that ending is not changed, and such rows have a rectangle on one part only.
  const char* name;
  double pt;
  bool bold;
  char align;
  // One row serves three parts: the place differs by part, while size, weight, alignment and text
  // are shared. A part that needs another font or text gets it in gridBand() after the element is
  // made.
  R p, r, c;  // payer's receipt, register slip, compensation slip
  const char* text;
};

// Read one column at a time: txtLinhaDigitavel3 lies at (224, 17) on the payer's receipt, has NO
// on the register slip and lies at (225, 16) on the compensation slip, so the register slip gets
// no such element at all. The columns are not a fixed distance apart: txtDataVencimento3 has tops
// 45, 42 and 46, txtSacadoRuaNumeroComplemento3 has 270, 265 and 270. A moved field therefore
// needs each rectangle checked, along with the rules listed in gridBand().
const GridRow kGrid[] = {
    {"lblReciboPagador", 10, false, 'R', {224, 0, 481, 19}, NO, NO, "Recibo do Pagador"},
    {"txtNomeBanco3", 10, true, 'C', {5, 8, 128, 25}, {0, 1, 136, 30}, {-1, 6, 136, 30}, nullptr},
    {"txtCodigoBanco3", 18, true, 'C', {136, 5, 84, 30}, {136, 1, 84, 30}, {136, 6, 84, 30}, nullptr},
    {"lblReciboSacado", 11, false, 'R', {225, 12, 481, 19}, NO, NO, "Recibo do Pagador"},
    {"lblFichaCaixa", 12, false, 'R', NO, {224, 13, 481, 19}, NO, "Ficha de Registro"},
    {"txtLinhaDigitavel3", 12, false, 'C', {224, 17, 481, 18}, NO, {225, 16, 481, 19}, nullptr},
    {"lblLocalPagamento3", 6, false, 'L', {2, 37, 510, 19}, {3, 33, 510, 11}, {2, 37, 510, 11},
     "Local de Pagamento (Pagável preferencialmente em qualquer agência até o vencimento)"},
    {"lblDataVencimento3", 6, false, 'L', {516, 36, 53, 11}, {516, 33, 190, 11}, {516, 37, 190, 11}, "Vencimento"},
    {"txtDataVencimento3", 9, true, 'R', {512, 45, 177, 17}, {511, 42, 179, 16}, {510, 46, 179, 16}, nullptr},
    {"txtLocalPagamento3", 8, false, 'L', {8, 45, 502, 15}, {8, 42, 502, 15}, {8, 47, 502, 15}, nullptr},
    {"lblAgenciaCodigoCedente3", 6, false, 'L', {516, 61, 190, 11}, {516, 59, 190, 11}, {516, 61, 190, 11},
     "Agência/Código Beneficiário"},
    {"txtNomeCedente3", 8, false, 'L', {48, 61, 460, 15}, {48, 59, 460, 15}, {48, 63, 457, 15}, nullptr},
    {"lblNomeCedente3", 6, false, 'L', {2, 63, 44, 11}, {3, 61, 43, 11}, {2, 65, 43, 11}, "Beneficiário"},
    {"txtAgenciaCodigoCedente3", 8, false, 'R', {510, 71, 179, 15}, {511, 68, 179, 15}, {510, 72, 179, 15}, nullptr},
    {"txtEnderecoCedente3", 5, false, 'L', {2, 74, 507, 8}, {3, 72, 507, 8}, {2, 76, 503, 8}, nullptr},
    {"lblDataDocumento3", 6, false, 'L', {2, 84, 129, 11}, {3, 81, 129, 11}, {2, 85, 129, 11}, "Data do Documento"},
    {"lblNumeroDocumento3", 6, false, 'L', {132, 84, 95, 11}, {131, 81, 95, 11}, {132, 85, 95, 11}, "Número do Documento"},
    {"lblEspecieDocumento3", 6, false, 'L', {234, 84, 69, 11}, {234, 81, 69, 11}, {234, 85, 69, 11}, "Espécie Doc."},
    {"lblAceite3", 6, false, 'L', {314, 84, 61, 11}, {314, 81, 61, 11}, {314, 85, 61, 11}, "Aceite"},
    {"lblDataProcessamento3", 6, false, 'L', {386, 84, 117, 11}, {386, 81, 117, 11}, {386, 85, 117, 11},
     "Data do Processamento"},
    {"lblNossoNumero3", 6, false, 'L', {516, 84, 190, 13}, {516, 81, 190, 11}, {516, 85, 190, 11}, "Nosso Número"},
    {"txtDataDocumento3", 8, false, 'C', {1, 96, 117, 15}, {8, 92, 117, 15}, {8, 96, 117, 15}, nullptr},
    {"txtNumeroDocumento3", 8, false, 'C', {128, 96, 103, 15}, {128, 92, 103, 15}, {128, 96, 103, 15}, nullptr},
    {"txtEspecieDocumento3", 8, false, 'C', {230, 96, 79, 15}, {230, 92, 79, 15}, {230, 96, 79, 15}, nullptr},
    {"txtAceite3", 8, false, 'C', {309, 95, 71, 15}, {310, 92, 71, 15}, {310, 96, 71, 15}, nullptr},
    {"txtDataProcessamento3", 8, false, 'C', {381, 96, 128, 15}, {381, 92, 128, 15}, {381, 96, 128, 15}, nullptr},
    {"txtNossoNumero3", 8, false, 'R', {514, 96, 175, 15}, {511, 92, 179, 15}, {510, 96, 179, 15}, nullptr},
    {"lblUsoBanco3", 6, false, 'L', {2, 109, 91, 11}, {3, 105, 91, 11}, {2, 109, 91, 11}, "Uso do Banco"},
    {"QRLabel3", 6, false, 'L', {99, 109, 22, 11}, {99, 105, 22, 11}, {99, 109, 22, 11}, "CIP"},
    {"lblCarteira3", 6, false, 'L', {132, 109, 45, 11}, {132, 105, 45, 11}, {132, 109, 45, 11}, "Carteira"},
    {"lblEspecieMoeda3", 6, false, 'L', {184, 109, 47, 33}, {184, 105, 47, 11}, {184, 109, 47, 11}, "Espécie"},
    {"lblQuantidadeMoeda3", 6, false, 'L', {233, 110, 54, 11}, {234, 105, 143, 11}, {234, 109, 143, 11}, "Quantidade"},
    {"lblValorMoeda3", 6, false, 'L', {386, 109, 117, 13}, {386, 105, 117, 11}, {386, 109, 117, 11}, "Valor"},
    {"lblValorDocumento3", 6, false, 'L', {516, 109, 101, 11}, {516, 105, 190, 11}, {516, 109, 190, 11},
     "(=) Valor do Documento"},
    {"txtValorDocumento3", 9, true, 'R', {512, 118, 177, 23}, {511, 115, 179, 16}, {510, 119, 179, 16}, nullptr},
    {"txtUsoBanco3", 8, false, 'C', {3, 120, 91, 15}, {3, 116, 91, 15}, {2, 120, 91, 15}, nullptr},
    {"txtCIP3", 8, false, 'C', {99, 120, 25, 15}, {99, 116, 25, 15}, {99, 120, 25, 15}, nullptr},
    {"txtCarteira3", 8, false, 'C', {128, 120, 53, 15}, {128, 116, 53, 15}, {128, 120, 53, 15}, nullptr},
    {"txtEspecieMoeda3", 8, false, 'C', {179, 120, 52, 15}, {179, 116, 52, 15}, {179, 120, 52, 15}, nullptr},
    {"txtQuantidadeMoeda3", 8, false, 'C', {230, 120, 153, 15}, {230, 116, 153, 15}, {230, 120, 153, 15}, nullptr},
    {"txtValorMoeda3", 8, false, 'C', {381, 120, 128, 15}, {381, 116, 128, 15}, {381, 120, 128, 15}, nullptr},
    {"lblInstrucoes3", 6, false, 'L', {2, 132, 510, 11}, {3, 129, 510, 11}, {2, 134, 510, 11},
     "Instruções (Todas as informações deste bloqueto são de exclusiva responsabilidade do beneficiário.)"},
    {"lblValorDescontoAbatimento3", 6, false, 'L', {516, 133, 190, 11}, {516, 129, 190, 11}, {516, 133, 190, 11},
     "(-) Desconto/Abatimento"},
    {"txtValorDescontoAbatimento3", 8, false, 'R', {510, 144, 179, 15}, {511, 140, 179, 15}, {510, 144, 179, 15},
     nullptr},
    {"txtInstrucoes3", 7, false, 'J', {7, 144, 502, 105}, {8, 141, 502, 105}, {8, 145, 502, 105}, nullptr},
    {"lblOutrasDeducoes3", 6, false, 'L', {516, 157, 190, 11}, {516, 155, 190, 11}, {516, 159, 190, 11},
     "(-) Outras Deduções"},
    {"txtValorDescontoAbatimentoB3", 8, false, 'R', {510, 168, 179, 15}, {511, 164, 179, 15}, {510, 168, 179, 15},
     nullptr},
    {"lblMoraMulta3", 6, false, 'L', {516, 181, 190, 11}, {516, 177, 190, 11}, {516, 181, 190, 11}, "(+) Mora/Multa"},
    {"txtValorMoraMulta3", 8, false, 'R', {510, 192, 179, 15}, {511, 187, 179, 15}, {510, 191, 179, 15}, nullptr},
    {"lblOutrosAcrescimos3", 6, false, 'L', {516, 206, 190, 11}, {516, 202, 190, 11}, {516, 206, 190, 11},
     "(+) Outros Acréscimos"},
    {"txtValorMoraMultaB3", 8, false, 'R', {510, 216, 179, 16}, {511, 212, 179, 16}, {510, 216, 179, 15}, nullptr},
    {"lblValorCobrado3", 6, false, 'L', {516, 229, 190, 11}, {516, 225, 190, 11}, {516, 229, 190, 11},
     "(=) Valor Cobrado"},
    {"txtValorCobrado3", 8, false, 'R', {510, 240, 179, 15}, {511, 236, 179, 15}, {510, 240, 179, 15}, nullptr},
    {"lblSacadoCPFCGC3", 6, false, 'L', {516, 253, 190, 11}, {516, 249, 190, 11}, {516, 253, 190, 11},
     "CPF/CNPJ do Pagador"},
    {"txtSacadoNome3", 8, false, 'L', {32, 256, 475, 15}, {36, 252, 471, 15}, {32, 256, 475, 15}, nullptr},
    {"lblSacado3", 6, false, 'L', {1, 258, 510, 11}, {1, 254, 510, 11}, {1, 258, 510, 11}, "Pagador"},
    {"txtSacadoCPFCGC3", 8, false, 'L', {528, 264, 181, 25}, {528, 260, 181, 25}, {528, 264, 181, 25}, nullptr},
    {"txtSacadoRuaNumeroComplemento3", 8, false, 'L', {32, 270, 475, 15}, {36, 265, 471, 15}, {32, 270, 475, 15},
     nullptr},
    {"lblCodigoBaixa3", 6, false, 'L', {516, 283, 190, 11}, {516, 278, 190, 11}, {516, 282, 190, 11},
     "Código de Baixa"},
    {"txtSacadoCEPBairroCidadeEstado3", 8, false, 'L', {32, 284, 475, 15}, {35, 280, 471, 16}, {32, 284, 475, 16},
     nullptr},
    {"txtCodigoBaixa3", 8, false, 'L', {528, 294, 181, 16}, {528, 290, 181, 16}, {528, 294, 181, 16}, nullptr},
    {"lblSacadoAvalista3", 6, false, 'L', {1, 298, 510, 11}, NO, {2, 298, 510, 11}, "Sacador / Avalista "},
    {"txtSacadoAvalistaNome3", 6, true, 'L', {70, 298, 306, 11}, NO, {70, 298, 306, 11}, nullptr},
    {"txtSacadoAvalistaCPFCGC3", 6, true, 'L', {381, 298, 121, 11}, NO, {381, 298, 121, 11}, nullptr},
    {"lblRecebidoComCheque", 6, false, 'L', {8, 310, 233, 11}, NO, NO,
     "Recebimento através do cheque núm.                             do banco"},
    {"lblAutenticacaoMecanica3", 6, false, 'L', {516, 311, 190, 11}, {516, 307, 190, 11}, {516, 311, 190, 11},
     "Autenticação mecânica"},
    {"lblRecebidoComChequeB", 6, false, 'L', {8, 319, 233, 11}, NO, NO,
     "Esta quitação só terá validade após o pagamento do cheque pelo"},
    {"lblRecebidoComChequeC", 6, false, 'L', {8, 328, 233, 11}, NO, NO, "banco pagador."},
};

// Name of a grid element on one part: 0 payer's receipt, 1 register slip, 2 compensation.
QString partName(const QString& name, int part) {
  // Takes a number on every part: QRLabel1, QRLabel2, QRLabel3. The general rule below would leave
  // the payer's receipt with a bare QRLabel.
  if (name == QLatin1String("QRLabel3")) return QStringLiteral("QRLabel%1").arg(part + 1);
  // The register slip's name is written txtCip2, which differs in case from the txtCIP2 that the
  // general rule would make.
  if (name == QLatin1String("txtCIP3"))
    return part == 0 ? QStringLiteral("txtCIP") : part == 1 ? QStringLiteral("txtCip2") : name;
  if (name == QLatin1String("lblMoraMulta3"))
    return part == 0 ? QStringLiteral("lblValorMoraMulta") : part == 1 ? QStringLiteral("lblMoraMulta2") : name;
  // The compensation slip keeps the table's name, and so does a name without the final 3.
  // Otherwise txtAceite3 becomes txtAceite on the payer's receipt and txtAceite2 on the register
  // slip.
  if (!name.endsWith(QLatin1Char('3')) || part == 2) return name;
  return part == 0 ? name.chopped(1) : name.chopped(1) + QLatin1Char('2');
}

// The arrays run in step: index 0 is the delivery receipt and 1 to 3 are the grid parts, one
// higher than the part number in gridBand().
struct LogoRow {
  // Kept as text so that leading zeros survive, as in 033 and 094.
  const char* bank;
  const char* names[4];  // delivery, payer's, register, compensation; nullptr: none
  R rects[4];
  // Letters as logo() reads them: N draws at natural size and cuts at the rectangle, A draws at
  // natural size without cutting, and S fills the rectangle.
  char modes[4];  // S, N, A
};

// One row per bank, each with its own slots at nearly the same place; a slot with neither picture
// nor text draws nothing in drawPicture(), so the unused ones do not show. Only the first name may
// be null, as in rows 707 and 224: entregaBand() skips those, while gridBand() uses the other
// three without a test. A new bank therefore needs at least its last three names and rectangles.
const LogoRow kLogos[] = {
    {"399",
     {"imgNomeBancoEntrega", "imgNomeBanco", "imgNomeBanco2", "imgNomeBanco03"},
     {{17, 7, 108, 27}, {4, 4, 120, 27}, {17, 2, 108, 27}, {17, 6, 108, 27}},
     {'A', 'A', 'A', 'A'}},
    {"356",
     {"imgNomeBancoEntregaReal", "imgNomeBancoReal", "imgNomeBancoReal2", "imgNomeBancoReal3"},
     {{2, 3, 136, 19}, {3, 2, 120, 32}, {2, 0, 133, 29}, {2, 2, 132, 32}},
     {'S', 'S', 'S', 'S'}},
    {"748",
     {"imgNomeBancoEntregaSicredi", "imgNomeBancoSicredi", "imgNomeBancoSicredi2", "imgNomeBancoSicredi3"},
     {{3, 3, 136, 32}, {1, 2, 134, 33}, {1, -1, 132, 32}, {1, 2, 132, 32}},
     {'S', 'N', 'S', 'S'}},
    {"341",
     {"imgNomeBancoEntregaItau", "imgNomeBancoItau", "imgNomeBancoItau2", "imgNomeBancoItau3"},
     {{1, 3, 136, 32}, {1, 1, 123, 32}, {1, -1, 132, 32}, {1, -1, 132, 32}},
     {'N', 'N', 'N', 'N'}},
    {"653",
     {"imgNomeBancoEntregaVoiter", "imgNomeBancoVoiter", "imgNomeBancoVoiter2", "imgNomeBancoVoiter3"},
     {{7, 3, 96, 29}, {18, 3, 96, 30}, {1, 1, 96, 30}, {7, 2, 96, 32}},
     {'S', 'S', 'S', 'S'}},
    {"033",
     {"imgNomeBancoEntregaSantander", "imgNomeBancoSantander", "imgNomeBancoSantander2", "imgNomeBancoSantander3"},
     {{3, 3, 136, 32}, {2, 2, 130, 32}, {1, -1, 132, 32}, {1, 2, 132, 32}},
     {'S', 'S', 'S', 'S'}},
    {"246",
     {"imgNomeBancoEntregaABC", "imgNomeBancoABC", "imgNomeBancoABC2", "imgNomeBancoABC3"},
     {{3, 3, 136, 32}, {-4, 2, 134, 32}, {1, -1, 132, 32}, {1, 2, 132, 32}},
     {'S', 'S', 'S', 'S'}},
    {"212",
     {"imgNomeBancoEntregaOriginal", "imgNomeBancoOriginal", "imgNomeBancoOriginal2", "imgNomeBancoOriginal3"},
     {{6, 4, 131, 32}, {2, 3, 128, 32}, {4, -1, 132, 32}, {-4, -1, 132, 32}},
     {'S', 'S', 'S', 'S'}},
    {"756",
     {"imgNomeBancoEntregaSicoob", "imgNomeBancoSicoob", "imgNomeBancoSicoob2", "imgNomeBancoSicoob3"},
     {{3, 5, 136, 32}, {1, 2, 134, 32}, {1, -1, 132, 32}, {1, 2, 132, 32}},
     {'S', 'S', 'S', 'S'}},
    {"707",
     {nullptr, "imgNomeBancoDaycoval1", "imgNomeBancoDaycoval2", "imgNomeBancoDaycoval3"},
     {NO, {1, 2, 134, 32}, {4, 4, 130, 27}, {1, 2, 135, 32}},
     {'S', 'S', 'S', 'S'}},
    {"224",
     {nullptr, "imgNomeBancoFibra1", "imgNomebancoFibra2", "imgNomeBancoFibra3"},
     {NO, {1, 2, 134, 32}, {3, 0, 129, 28}, {1, 2, 134, 32}},
     {'S', 'S', 'S', 'S'}},
    {"643",
     {"imgNomeBancoEntregaPine", "imgNomeBancoPine1", "imgNomeBancoPine2", "imgNomeBancoPine3"},
     {{6, 4, 136, 32}, {-4, -1, 134, 32}, {4, -1, 132, 32}, {1, 1, 132, 32}},
     {'S', 'S', 'S', 'S'}},
    {"329",
     {"imgNomeBancoEntregaQI", "imgNomeBancoQI", "imgNomeBancoQI2", "imgNomeBancoQI3"},
     {{7, 5, 127, 27}, {2, 2, 128, 31}, {4, 1, 127, 28}, {5, 1, 127, 33}},
     {'S', 'S', 'S', 'S'}},
    {"604",
     {"imgNomeBancoEntregaIndustrial", "imgNomeBancoIndustrial", "imgNomeBancoIndustrial2", "imgNomeBancoIndustrial3"},
     {{7, 3, 96, 29}, {5, 4, 132, 30}, {1, 1, 132, 30}, {1, 1, 132, 32}},
     {'S', 'S', 'S', 'S'}},
    {"457",
     {"imgNomeBancoEntregaUY3", "imgNomeBancoUY3", "imgNomeBancoUY32", "imgNomeBancoUY33"},
     {{7, 6, 127, 27}, {3, 2, 129, 31}, {2, 2, 128, 31}, {2, 2, 128, 31}},
     {'S', 'S', 'S', 'S'}},
    {"094",
     {"imgNomeBancoEntregaFinaxis", "imgNomeBancoFinaxis", "imgNomeBancoFinaxis2", "imgNomeBancoFinaxis3"},
     {{5, 5, 127, 27}, {3, 2, 129, 31}, {4, 1, 128, 31}, {3, 3, 128, 31}},
     {'S', 'S', 'S', 'S'}},
};

// The helpers fill SlipRule in the order horizontal, position, start, end, dotted. Both ends of a
// solid rule are drawn, so H(0, 0, 716) is 717 units long and V(300, 37, 110) is 74 units high.
SlipRule H(int y, int x0, int x1) { return {true, y, x0, x1, false}; }
SlipRule V(int x, int y0, int y1) { return {false, x, y0, y1, false}; }
SlipRule Dotted(int y, int x0) { return {true, y, x0, x0 + 721, true}; }

// part counts as in LogoRow, with 0 for the delivery receipt, and its name there must not be null.
// No picture is set here, only the slot and the bank it belongs to.
SlipElement logo(const LogoRow& row, int part) {
  SlipElement e;
  e.name = QString::fromUtf8(row.names[part]);
  e.kind = SlipElementKind::Picture;
  e.rect = row.rects[part].rect();
  e.pictureMode = row.modes[part] == 'N'   ? SlipPictureMode::Natural
                  : row.modes[part] == 'A' ? SlipPictureMode::AutoSize
                                           : SlipPictureMode::Stretch;
  e.logoBank = QString::fromLatin1(row.bank);
  return e;
}

SlipBand entregaBand() {
  SlipBand b;
  b.name = QString::fromLatin1(kBandEntrega);
  b.height = 187;
  for (const Row& r : kEntrega) {
    SlipElement e = label(r.name, r.pt, r.bold, r.align, r.r, r.text);
    // box adds a vertical rule at each side of the bank code, which drawBand() draws from the
    // element's own rectangle; these two are not in the rules list below.
    if (e.name == QLatin1String("txtCodigoBancoEntrega")) e.box = true;
    b.elements.push_back(std::move(e));
  }
  // Logos lie above the bank name, except the generic one of this part, which lies below it.
  for (const LogoRow& row : kLogos) {
    if (!row.names[0]) continue;
    SlipElement e = logo(row, 0);
    // Index 1 puts this logo right before txtNomeBancoEntrega. The insert relies on the table rows
    // being in the list already, with the bank code first.
    if (e.name == QLatin1String("imgNomeBancoEntrega"))
      b.elements.insert(b.elements.begin() + 1, std::move(e));
    else
      b.elements.push_back(std::move(e));
  }
  for (int y : {0, 37, 109, 134}) b.rules.push_back(H(y, 0, 716));
  // These two stop at 441, just past the vertical rule at 440, so that the list of reasons for
  // non-delivery to the right stays undivided.
  for (int y : {61, 84}) b.rules.push_back(H(y, 0, 441));
  b.rules.push_back(H(160, 1, 717));
  b.rules.push_back(V(0, 0, 161));
  b.rules.push_back(V(716, 0, 160));
  // The verticals stand in the gaps between the fields: the payee's name ends at 3 + 294 = 297 and
  // the agency starts at 304, with the rule at 300 between them. Moving a field across such a gap
  // means moving its rule as well.
  b.rules.push_back(V(300, 37, 110));
  b.rules.push_back(V(440, 38, 135));
  for (int x : {85, 203}) b.rules.push_back(V(x, 85, 110));
  for (int x : {143, 232, 529}) b.rules.push_back(V(x, 110, 135));
  b.rules.push_back(V(617, 134, 160));
  b.rules.push_back(Dotted(173, 1));
  return b;
}

// part runs from 0 to 2 (payer's receipt, register slip, compensation slip) and picks the name,
// height, rectangle column, logo index and rule list together. The steps build on each other:
// table rows first, then the changes for one part, then the logos, which are thus drawn over the
// texts.
SlipBand gridBand(int part) {
  static const char* const kNames[3] = {kBandRecibo, kBandRegistro, kBandCompensacao};
  // A height has to hold the lowest thing in its band: the bar code on the compensation slip ends
  // at 316 + 49 = 365 of 378, and the dotted rules lie at 343 of 367 and at 333 of 339.
  static const int kHeights[3] = {367, 339, 378};
  SlipBand b;
  b.name = QString::fromLatin1(kNames[part]);
  b.height = kHeights[part];
  for (const GridRow& g : kGrid) {
    const R& r = part == 0 ? g.p : part == 1 ? g.r : g.c;
    if (!r.ok()) continue;
    SlipElement e = label(g.name, g.pt, g.bold, g.align, r, g.text);
    // Renaming comes before the tests and lookups below, which use the part's own name.
    e.name = partName(e.name, part);
    if (e.name.startsWith(QLatin1String("txtCodigoBanco"))) e.box = true;
    // A memo draws a list of lines instead of one text. At 7 pt a line takes about 10.72 units, so
    // the height of 105 holds 9 full lines.
    if (e.name.startsWith(QLatin1String("txtInstrucoes"))) e.kind = SlipElementKind::Memo;
    b.elements.push_back(std::move(e));
  }
  if (part == 0) {
    // The payer's receipt shows this line at 11 pt and to the right, where the shared row says 12
    // pt and centred. The lookup needs the part 0 name, without the 3.
    SlipElement& line = b.element(QStringLiteral("txtLinhaDigitavel"));
    line.pointSize = 11;
    line.align = SlipAlign::Right;
    b.element(QStringLiteral("lblAgenciaCodigoCedente")).text = QStringLiteral("Agência/Código Beneficiario");
  }
  if (part == 2) {
    b.element(QStringLiteral("lblAutenticacaoMecanica3")).text =
        QStringLiteral("Autenticação mecânica - Ficha de Compensação");
    SlipElement bar;
    bar.name = QStringLiteral("imgCodigoBarras3");
    bar.kind = SlipElementKind::BarCode;
    // drawBarCode() spreads the pattern over these 415 units, so a changed width changes the width
    // of every bar. The box starts at 316, below the last horizontal rule at 309.
    bar.rect = QRect(0, 316, 415, 49);
    b.elements.push_back(std::move(bar));
  }
  // part + 1 skips the delivery receipt's slot. Here the logo of row 399 gets no place of its own
  // in the order; it is appended like the others and lies over the bank name.
  for (const LogoRow& row : kLogos) b.elements.push_back(logo(row, part + 1));

  switch (part) {
    case 0:
      // In the right column the short rules at 156, 180, 204 and 228 divide the space between the
      // full rules at 132 and 252 into five boxes of 24 units, one for each amount from discount
      // to amount charged.
      b.rules = {H(35, 0, 717), H(58, 0, 716), H(83, 1, 717), H(108, 1, 717), H(132, 1, 717), H(252, 1, 717),
                 H(309, 0, 717), H(156, 512, 717), H(180, 512, 717), H(204, 512, 717), H(228, 512, 717),
                 V(0, 36, 309), V(716, 36, 309), V(512, 36, 252), V(125, 84, 132), V(229, 84, 132),
                 V(381, 84, 132), V(309, 84, 108), V(96, 109, 134), V(180, 109, 133), Dotted(343, 1)};
      break;
    case 1:
      // The solid rules sit 3 to 5 units higher than on the payer's receipt, unevenly (30 for 35,
      // 55 for 58, 304 for 309), so this list cannot be had by shifting the other.
      b.rules = {H(30, 0, 717), H(55, 0, 716), H(80, 1, 717), H(104, 1, 717), H(128, 1, 717), H(248, 1, 717),
                 H(304, 1, 717), H(153, 512, 717), H(176, 512, 717), H(200, 512, 717), H(224, 512, 717),
                 V(0, 31, 304), V(716, 31, 304), V(512, 31, 248), V(126, 81, 129), V(229, 81, 129),
                 V(381, 81, 129), V(309, 81, 105), V(96, 105, 130), V(180, 105, 129), Dotted(333, -1)};
      break;
    default:
      b.rules = {H(36, 0, 717), H(59, 0, 716), H(84, 0, 716), H(108, 0, 716), H(132, 0, 716), H(252, 0, 716),
                 H(309, 0, 716), H(156, 512, 717), H(180, 512, 717), H(204, 512, 717), H(228, 512, 717),
                 V(0, 37, 310), V(716, 37, 310), V(512, 37, 253), V(125, 85, 133), V(381, 85, 133),
                 V(229, 85, 132), V(309, 85, 109), V(96, 109, 134), V(180, 109, 133)};
      break;
  }
  return b;
}

}  // namespace

TBoleto::TBoleto() : TBoleto(QStringLiteral("TBoleto")) {}

TBoleto::TBoleto(QString className) : SlipForm(std::move(className)) {
  // The order fixes each band's index, and a placement refers to its band by that index. The
  // heights add up to 187 + 367 + 339 + 378 = 1271 units, more than the roughly 1123 of an A4
  // page, so the four parts together cannot share one page; code that needs a part has to ask for
  // its placement instead of assuming page 0.
  bands.push_back(entregaBand());
  bands.push_back(gridBand(0));
  bands.push_back(gridBand(1));
  bands.push_back(gridBand(2));
}

}  // namespace varno::bankslips
