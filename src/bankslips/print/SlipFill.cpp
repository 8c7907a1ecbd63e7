/*
 * Fills the printable slip of a title: texts, logos, positions and bar code are written into named
 * elements of a form with up to four parts. MontarBoleto picks the form by bank and runs its fill.
 * Each fill first checks the title's number, so a bad one raises before the form is touched, then
 * lets the bank's class rewrite some texts and hands lambdas to preencherPartes, which runs them
 * part by part. The typed line and the bars come last, from one bar-code object read once per
 * fill. The title is not const, because reading its bar code may change it.
 */
#include "bankslips/print/SlipFill.h"

#include <QDate>
#include <QLocale>

#include <cstring>
#include <optional>

#include "bankslips/hvCobBancos.h"
#include "bankslips/print/BankLogos.h"

namespace varno::bankslips {

namespace {

// Parts: 0 delivery receipt, 1 payer's receipt, 2 register slip, 3 compensation slip.
constexpr int kEntrega = 0, kRecibo = 1, kRegistro = 2, kCompensacao = 3;

// Read as UTF-8 because many of the literals carry accents.
QString S(const char* s) { return QString::fromUtf8(s); }

// Name of an element of the bank parts: payer's receipt bare, register "2", compensation "3".
QString nm(const char* base, int part) {
  // Meant for the three bank parts only: the delivery receipt would fall into the default and get
  // the suffix "3", so names that exist there too are chosen before nm is called.
  const QString b = S(base);
  switch (part) {
    case kRecibo: return b;
    case kRegistro: return b + QLatin1Char('2');
    default: return b + QLatin1Char('3');
  }
}
QString nomeCIP(int part) {
  // Spelled out because the register slip's name differs in case, which a suffix on a common base
  // could not give.
  return part == kRecibo ? S("txtCIP") : part == kRegistro ? S("txtCip2") : S("txtCIP3");
}
QString nomeBancoTexto(int part) {
  return part == kEntrega ? S("txtNomeBancoEntrega") : nm("txtNomeBanco", part);
}
QString nomeCodigoBanco(int part) {
  return part == kEntrega ? S("txtCodigoBancoEntrega") : nm("txtCodigoBanco", part);
}
QString nomeLblLocal(int part) {
  return part == kEntrega ? S("lblLocalPagamentoEntrega") : nm("lblLocalPagamento", part);
}
QString nomeTxtLocal(int part) {
  return part == kEntrega ? S("txtLocalPagamentoEntrega") : nm("txtLocalPagamento", part);
}
QString nomeCedente(int part) {
  return part == kEntrega ? S("txtNomeCedenteEntrega") : nm("txtNomeCedente", part);
}
// Indexed by part number, so the order must follow the constants above.
const char* const kBandas[4] = {kBandEntrega, kBandRecibo, kBandRegistro, kBandCompensacao};

QString upper(const QString& s) { return QLocale().toUpper(s); }

// Changes the text alone; visibility, font and position keep what the form had.
void setText(SlipForm& f, const QString& name, const QString& text) { f.el(name).text = text; }

// The texts the bank writes (agency/beneficiary, our number, wallet, kind, bank use).
struct Textos {
  // All six start from the title's and account's own values. The bank's class gets the first five
  // to rewrite; cip is not passed to it.
  QString agencia, nosso, carteira, especie, uso, cip;
};

void formatarPeloBanco(const ThvTitulo& t, Textos& x) {
  // The class is looked up by a name made of "ThvBanco" and the bank's code. Without such a class,
  // or when it does not offer this operation, the starting texts stay.
  auto banco = CriarClasseBanco(QStringLiteral("ThvBanco") +
                                CodigoBancoConsulta(t.Cedente.ContaBancaria.Banco.Codigo()));
  if (banco && banco->Oferece(TOperacaoBanco::FormatarBoleto))
    banco->FormatarBoleto(t, x.agencia, x.nosso, x.carteira, x.especie, x.uso);
}

// Three ways to fail: an empty number and one equal to zero, such as "000", raise the
// blank-or-invalid message, while text that is not a number in the default locale raises the
// conversion error. Blanks alone count as the last case.
void checarNossoNumero(const QString& nosso) {
  const QString erro = QStringLiteral("Nosso Número em branco ou Inválido (") + nosso + QStringLiteral(")!");
  if (nosso.isEmpty()) throw Exception(erro);
  bool ok = false;
  const double v = QLocale().toDouble(nosso.trimmed(), &ok);
  if (!ok) throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(nosso));
  if (v == 0) throw Exception(erro);
}

QString textoNossoNumero(ThvTitulo& t) {
  // The check digit is worked out only when the account asks for it, and follows a hyphen.
  return t.Cedente.ContaBancaria.ImprimirDigitoBoleto == 1
             ? t.NossoNumero + QLatin1Char('-') + t.CalcularDigitoNossoNumero()
             : t.NossoNumero;
}

QString rs(const Currency& v) { return QStringLiteral("R$ ") + FormatarValor(v); }

// Builds the instruction lines that follow from the title's own dates and amounts, in the order
// protest, rebate, discount, interest. The title must ask for them with the value 1; a zero date
// or amount means there is none.
QStringList linhasGeradas(const ThvTitulo& t) {
  QStringList l;
  if (t.GeraObsevacaoPadraoVariaveis != 1) return l;
  if (t.DataProtesto != 0) l << QStringLiteral("Protestar em ") + FormatarData(t.DataProtesto);
  // A rebate without its own date borrows the due date, whereas discount and interest without one
  // simply drop the date phrase.
  if (!t.ValorAbatimento.IsZero())
    l << QStringLiteral("Conceder abatimento de ") + rs(t.ValorAbatimento) + QStringLiteral(" para pagamento até ") +
             FormatarData(t.DataAbatimento != 0 ? t.DataAbatimento : t.DataVencimento);
  if (!t.ValorDesconto.IsZero()) {
    QString s = QStringLiteral("Conceder desconto de ") + rs(t.ValorDesconto);
    if (t.DataDesconto != 0) s += QStringLiteral(" para pagamento até ") + FormatarData(t.DataDesconto);
    l << s;
  }
  if (!t.ValorMoraJuros.IsZero()) {
    QString s = QStringLiteral("Cobrar juros de ") + rs(t.ValorMoraJuros) + QStringLiteral(" por dia de atraso");
    if (t.DataMoraJuros != 0) s += QStringLiteral(" para pagamento a partir de ") + FormatarData(t.DataMoraJuros);
    l << s;
  }
  return l;
}

QString linhaEnderecoCedente(const ThvTitulo& t) {
  const ThvEndereco& e = t.Cedente.Endereco;
  return e.Rua + QStringLiteral(", ") + e.Numero + QStringLiteral(" - ") + e.CEP.Texto() + QLatin1Char(' ') +
         e.Bairro + QLatin1Char(' ') + e.Cidade + QLatin1Char(' ') + e.Estado.Texto();
}

// How many lines the assignment notice for correspondent 320 takes: the warning plus two
// identification lines, those two alone, or none.
enum class Fiduciario { Tres, Duas, Nenhuma };

// Joins the generated lines and the title's own instructions. Generated lines come first, except
// for bank 329 when ordem329 is set, where the title's own lead. The assignment notice always
// closes the list.
QStringList listaInstrucoes(const ThvTitulo& t, bool ordem329, Fiduciario fid) {
  const QString banco = t.Cedente.ContaBancaria.Banco.Codigo();
  QStringList l;
  const bool proprias329 = ordem329 && banco == QLatin1String("329");
  if (proprias329) l << t.Instrucoes;
  l << linhasGeradas(t);
  if (!proprias329) l << t.Instrucoes;
  if (t.Cedente.ContaBancaria.BancoCorrespondente == QLatin1String("320")) {
    const ThvCedente& c = t.Cedente;
    if (fid == Fiduciario::Tres)
      l << QStringLiteral("Titulo cedido fiduciariamente, não pagar diretamente a ") + c.RazaoSocial;
    // Not an else branch: the three-line form adds its warning above and then these same two
    // lines.
    if (fid != Fiduciario::Nenhuma) {
      l << c.RazaoSocial + QStringLiteral(" CNPJ: ") + c.NumeroCPFCGC;
      l << linhaEnderecoCedente(t);
    }
  }
  return l;
}

// Some banks print a fixed code text, and for bank 237 it depends on the correspondent: 229 gives
// "237-2" and 707 gives "237-4". The rest join the code and the bank's own digit.
QString codigoBancoTexto(const ThvTitulo& t) {
  const ThvContaBancaria& c = t.Cedente.ContaBancaria;
  const QString b = c.Banco.Codigo();
  if (b == QLatin1String("237") && c.BancoCorrespondente == QLatin1String("229")) return S("237-2");
  if (b == QLatin1String("094")) return S("094-1");
  if (b == QLatin1String("237") && c.BancoCorrespondente == QLatin1String("707")) return S("237-4");
  if (b == QLatin1String("748")) return S("748-X");
  if (b == QLatin1String("329")) return S("329-8");
  return b + QLatin1Char('-') + c.Banco.Digito();
}

// The caption depends on the bank, and for 237 on the correspondent as well. nomeBancoParte is
// used only in the last, general wording; the fills pass the text standing in the part's name
// element, so that element must be written first.
QString legendaLocal(const ThvTitulo& t, const QString& nomeBancoParte) {
  const ThvContaBancaria& c = t.Cedente.ContaBancaria;
  const QString b = c.Banco.Codigo();
  if (b == QLatin1String("341")) return S("Local de Pagamento (ATÉ O VENCIMENTO PAGUE PREFERENCIALMENTE NO ITAU)");
  if (b == QLatin1String("399")) return S("Local de Pagamento (Pagar preferencialmente em agência do HSBC)");
  if (b == QLatin1String("409")) return S("Local de Pagamento:   Até o vencimento pagável em qualquer Banco.");
  if (b == QLatin1String("001") || b == QLatin1String("329")) return S("Local de Pagamento");
  if (b == QLatin1String("237") &&
      (c.BancoCorrespondente == QLatin1String("229") || c.BancoCorrespondente == QLatin1String("707")))
    return S("Local de Pagamento");
  return S("Local de Pagamento (Pagável preferencialmente em qualquer Agência ") + nomeBancoParte + QLatin1Char(')');
}

QString localPagamentoValor(const ThvTitulo& t) {
  // Bank 409 prints the place of payment as typed; the other banks get it in capitals.
  return t.Cedente.ContaBancaria.Banco.Codigo() == QLatin1String("409") ? t.LocalPagamento : upper(t.LocalPagamento);
}

// Beneficiary name; the "637" form is not used on the delivery receipt.
QString nomeBeneficiario(const ThvTitulo& t, bool com637) {
  const QString corr = t.Cedente.ContaBancaria.BancoCorrespondente;
  const QString nome = upper(t.Cedente.Nome);
  // Correspondent 707 is tested first and applies whatever com637 says. Only the name is raised to
  // capitals; the addition is printed as written here.
  if (corr == QLatin1String("707")) return nome + QStringLiteral(" / BANCO DAYCOVAL S.A");
  if (com637 && corr == QLatin1String("637") && !t.Cedente.NumeroCPFCGC.isEmpty())
    return nome + QStringLiteral("      CNPJ: ") + t.Cedente.NumeroCPFCGC;
  return nome;
}

// The masks fill from the right, so a short number gets blanks in front and its last digits stay
// behind the hyphen. Eleven digits 12345678901 become 123.456.789-01. Other kinds of registration
// are printed unmasked.
QString inscricaoPagador(const ThvPessoa& p) {
  switch (p.TipoInscricao) {
    case tiPessoaFisica: return QStringLiteral("CPF: ") + AplicarMascara(S("!000\\.000\\.000\\-00;0; "), p.NumeroCPFCGC);
    case tiPessoaJuridica:
      return QStringLiteral("CNPJ: ") + AplicarMascara(S("!00\\.000\\.000\\/0000\\-00;0; "), p.NumeroCPFCGC);
    default: return p.NumeroCPFCGC;
  }
}

QImage bitmapParaImagem(const ThvBitmap& b) {
  if (b.Width() == 0 || b.Height() == 0) return {};
  // One bit per pixel, each an index into the two colours set below: 0 white, 1 black.
  QImage img(b.Width(), b.Height(), QImage::Format_Mono);
  img.setColor(0, qRgb(255, 255, 255));
  img.setColor(1, qRgb(0, 0, 0));
  img.fill(0);
  // Every row is the same: build the first and copy it down.
  uchar* first = img.scanLine(0);
  for (int x = 0; x < b.Width(); ++x)
    if (b.Colunas()[static_cast<size_t>(x)]) first[x >> 3] |= static_cast<uchar>(0x80 >> (x & 7));
  // Copies whole scan lines, padding included, so the loop over the columns runs once instead of
  // once per row.
  for (int y = 1; y < b.Height(); ++y) std::memcpy(img.scanLine(y), first, static_cast<size_t>(img.bytesPerLine()));
  return img;
}

// Logo step of one part: every logo emptied, then the bank's own restored when its
// file is there. Returns whether a logo shows.
bool mostrarLogo(SlipBand& band, const QString& banco) {
  // A logo element is one with a bank code in logoBank; the others are skipped. For the same
  // reason an empty banco matches no element, and callers pass it to clear every logo. The text of
  // logo elements is emptied as well.
  bool mostrou = false;
  for (SlipElement& e : band.elements) {
    if (e.logoBank.isEmpty()) continue;
    e.picture = QImage();
    e.text.clear();
    if (e.logoBank == banco) {
      e.picture = bankLogo(banco);
      mostrou = mostrou || !e.picture.isNull();
    }
  }
  return mostrou;
}

// Banks whose logo the standard form looks for. For any other bank it does not try, even if the
// folder holds a file.
bool bancoComLogo(const QString& b) {
  static const QStringList kBancos = {S("399"), S("356"), S("033"), S("246"), S("212"), S("748"),
                                      S("341"), S("653"), S("756"), S("707"), S("224"), S("643"),
                                      S("329"), S("604"), S("457"), S("094")};
  return kBancos.contains(b);
}

// Bank name and logo of a part by the standard rule.
void nomeELogoPadrao(SlipForm& f, int part, const ThvTitulo& t, const QString& nomeBanco) {
  const QString b = t.Cedente.ContaBancaria.Banco.Codigo();
  SlipBand& band = f.band(S(kBandas[part]));
  SlipElement& nome = band.element(nomeBancoTexto(part));
  nome.text = nomeBanco;
  // The logo is looked for only when the bank is listed; the next line still empties the other
  // banks' logos for one that is not.
  const bool logo = bancoComLogo(b) && mostrarLogo(band, b);
  if (!bancoComLogo(b)) mostrarLogo(band, QString());
  // These two leave before the name is cleared, so their name stays even beside a logo.
  if (b == QLatin1String("399") || b == QLatin1String("356")) return;  // name kept at its design size
  if (logo) {
    nome.text.clear();
    return;
  }
  // No logo to show: the name identifies the bank.
  nome.pointSize = b == QLatin1String("004") ? 8 : 10;
  nome.bold = true;
}

// Beneficiary address and the position of the name line (bank parts).
void enderecoBeneficiario(SlipForm& f, int part, const ThvTitulo& t, bool forcarSemEndereco = false) {
  struct Pos {
    // Top of the name, top of the address, left edge of the name and top of the name's caption.
    int nomeT, endT, nomeL, legT;
  };
  // One row per part number, with the address shown here and without it below. The zero row of the
  // delivery receipt only keeps the index aligned, as just the bank parts come here. On the
  // payer's receipt the name sits at left 48, top 61 with an address, and at left 8, top 71
  // without.
  static const Pos kCom[4] = {{0, 0, 0, 0}, {61, 74, 48, 63}, {59, 72, 48, 61}, {63, 76, 48, 65}};
  static const Pos kSem[4] = {{0, 0, 0, 0}, {71, 74, 8, 61}, {68, 72, 8, 59}, {72, 76, 8, 61}};
  SlipBand& band = f.band(S(kBandas[part]));
  // forcarSemEndereco gives the layout without address even when the title has one.
  const bool tem = !forcarSemEndereco && !t.Cedente.EnderecoCedente.isEmpty();
  const Pos& p = tem ? kCom[part] : kSem[part];
  SlipElement& end = band.element(nm("txtEnderecoCedente", part));
  if (tem) {
    end.text = t.Cedente.EnderecoCedente;
    end.visible = true;
  } else {
    end.text.clear();
    end.visible = false;
  }
  // Moves the box without changing its size; the same holds for the name and its caption below.
  end.rect.moveTop(p.endT);
  SlipElement& nome = band.element(nm("txtNomeCedente", part));
  nome.rect.moveTopLeft(QPoint(p.nomeL, p.nomeT));
  band.element(nm("lblNomeCedente", part)).rect.moveTop(p.legT);
  if (!tem) band.sendToBack(nm("txtEnderecoCedente", part));
}

// Writes the payer's block of one bank part, in capitals except for the registration line.
void pagador(SlipForm& f, int part, const ThvTitulo& t) {
  const ThvPessoa& s = t.Sacado;
  const ThvEndereco& e = s.Endereco;
  setText(f, nm("txtSacadoNome", part), upper(s.Nome));
  setText(f, nm("txtSacadoCPFCGC", part), inscricaoPagador(s));
  setText(f, nm("txtSacadoRuaNumeroComplemento", part),
          upper(e.Rua + QStringLiteral(", ") + e.Numero + QStringLiteral("   ") + e.Complemento));
  // The mask puts the hyphen into the postal code, so the code is expected as bare digits:
  // 01310100 prints as 01310-100.
  setText(f, nm("txtSacadoCEPBairroCidadeEstado", part),
          upper(AplicarMascara(S("00000-000;0; "), e.CEP.Texto()) + QStringLiteral("    ") + e.Bairro +
                QStringLiteral("    ") + e.Cidade + QStringLiteral("    ") + e.Estado.Texto()));
}

void avalista(SlipForm& f, int part, const ThvTitulo& t) {
  // The register slip is left as it is; only the payer's receipt and the compensation slip are
  // written.
  if (part != kRecibo && part != kCompensacao) return;
  const ThvPessoa& a = t.SacadoAvalista;
  if (!a.Nome.isEmpty()) {
    setText(f, nm("txtSacadoAvalistaNome", part), upper(a.Nome));
    setText(f, nm("txtSacadoAvalistaCPFCGC", part),
            QStringLiteral("CNPJ: ") + AplicarMascara(S("!00\\.000\\.000\\/0000\\-00;0; "), a.NumeroCPFCGC));
  } else {
    // Without a guarantor the caption is emptied too, so no label stands over a blank.
    setText(f, nm("lblSacadoAvalista", part), QString());
    setText(f, nm("txtSacadoAvalistaNome", part), QString());
    setText(f, nm("txtSacadoAvalistaCPFCGC", part), QString());
  }
}

// Zero and negative amounts print nothing, which leaves the box free.
QString valorPositivo(const Currency& v) { return v > Currency() ? FormatarValor(v) : QString(); }

// Right-hand value column; regra341 applies the standard form's rule for unregistered 341.
void colunaValores(SlipForm& f, int part, const ThvTitulo& t, const QString& carteira, bool regra341,
                   const QString& lblOutrasDeducoes, const QString& lblOutrosAcrescimos) {
  const QString b = t.Cedente.ContaBancaria.Banco.Codigo();
  // The values are held back only when all three hold: the rule is switched on, the bank is 341
  // and the title is unregistered. The two caption names are used in that case alone, so callers
  // that switch the rule off pass empty ones.
  if (!regra341 || b != QLatin1String("341") || t.CobrancaRegistrada != 0) {
    setText(f, nm("txtCarteira", part), carteira);
    setText(f, nm("txtValorDescontoAbatimento", part), valorPositivo(t.DescontoAbatimento));
    setText(f, nm("txtValorCobrado", part), valorPositivo(t.ValorCobrado));
    setText(f, nm("txtValorMoraMultaB", part), valorPositivo(t.ValorOutrosCreditos));
  } else {
    setText(f, nm("txtCarteira", part), QString());
    setText(f, nm("txtValorDescontoAbatimento", part), QString());
    setText(f, nm("txtValorCobrado", part), QString());
    setText(f, nm("txtValorMoraMultaB", part), QString());
    setText(f, lblOutrasDeducoes, QString());
    setText(f, lblOutrosAcrescimos, QString());
  }
  // Blank in both cases, whatever amounts the title has.
  setText(f, nm("txtValorDescontoAbatimentoB", part), QString());
  setText(f, nm("txtValorMoraMulta", part), QString());
}

// Bank 033 prints its wallet 101 as letters. Runs after the bank's class has had its turn, so it
// tests the rewritten wallet.
QString carteiraRCR(const ThvTitulo& t, const QString& carteira) {
  return t.Cedente.ContaBancaria.Banco.Codigo() == QLatin1String("033") && carteira == QLatin1String("101")
             ? S("RCR")
             : carteira;
}

// What differs between the fills in the values of a bank part.
struct Valores {
  QString especieDoc, especieMoeda, codigoBaixa, aceite, dataProc;
  // Switched off by the fills for bank 104 and for unregistered slips, which then leave the CIP
  // elements untouched.
  bool comCIP = true;
};

// Writes the fields whose place is the same on every form. Differences between forms arrive ready
// in v, so no bank is tested here.
void valoresParte(SlipForm& f, int part, const ThvTitulo& t, const Textos& x, const Valores& v,
                  const QStringList& instrucoes) {
  setText(f, nm("txtDataVencimento", part), FormatarData(t.DataVencimento));
  setText(f, nm("txtAgenciaCodigoCedente", part), x.agencia);
  setText(f, nm("txtDataDocumento", part), FormatarData(t.DataDocumento));
  setText(f, nm("txtNumeroDocumento", part), t.NumeroDocumento);
  if (v.comCIP) setText(f, nomeCIP(part), x.cip);
  setText(f, nm("txtEspecieDocumento", part), v.especieDoc);
  setText(f, nm("txtAceite", part), v.aceite);
  setText(f, nm("txtDataProcessamento", part), v.dataProc);
  setText(f, nm("txtNossoNumero", part), x.nosso);
  setText(f, nm("txtUsoBanco", part), x.uso);
  setText(f, nm("txtEspecieMoeda", part), v.especieMoeda);
  // Quantity and unit value are cleared on every bank part.
  setText(f, nm("txtQuantidadeMoeda", part), QString());
  setText(f, nm("txtValorMoeda", part), QString());
  setText(f, nm("txtValorDocumento", part), FormatarValor(t.ValorDocumento));
  // Handed over as a list of lines, not joined into one text.
  f.el(nm("txtInstrucoes", part)).lines = instrucoes;
  setText(f, nm("txtCodigoBaixa", part), v.codigoBaixa);
}

QString legendaInstrucoes(const ThvTitulo& t) {
  return t.Cedente.ContaBancaria.BoletoResponsabilidade == QLatin1String("S")
             ? S("Instruções (Todas as informações deste bloqueto são de exclusiva responsabilidade do "
                 "Sacador/Avalista.)")
             : S("Instruções (Todas as informações deste bloqueto são de exclusiva responsabilidade do "
                 "beneficiário.)");
}

// The cast to a whole number cuts off the time of day and leaves the date.
QString hoje() { return FormatarData(static_cast<TDateTime>(static_cast<qint64>(Agora()))); }

// Writes the delivery receipt's own fields. Currency, processing date and beneficiary come from
// the caller, since they differ between the forms.
void entrega(SlipForm& f, const ThvTitulo& t, const Textos& x, const QString& especieMoeda, const QString& dataProc,
             const QString& nomeCedenteTexto) {
  setText(f, S("txtLocalPagamentoEntrega"), localPagamentoValor(t));
  setText(f, S("txtDataVencimentoEntrega"), FormatarData(t.DataVencimento));
  setText(f, S("txtNomeCedenteEntrega"), nomeCedenteTexto);
  setText(f, S("txtAgenciaCodigoCedenteEntrega"), x.agencia);
  setText(f, S("txtNumeroDocumentoEntrega"), t.NumeroDocumento);
  setText(f, S("txtDataProcessamentoEntrega"), dataProc);
  setText(f, S("txtNossoNumeroEntrega"), x.nosso);
  setText(f, S("txtEspecieMoedaEntrega"), especieMoeda);
  setText(f, S("txtValorDocumentoEntrega"), FormatarValor(t.ValorDocumento));
  setText(f, S("txtSacadoNomeEntrega"), upper(t.Sacado.Nome));
}

// The bar code is read once per fill (it sets the title's ASBACE key on bank 021).
struct CodigoBarras {
  ThvTitulo& t;
  std::optional<ThvCobCodBar> cb;
  const ThvCobCodBar& get() {
    // Read on first use and kept, so the typed line, the pattern and the picture come from the
    // same code.
    if (!cb) cb = t.CodigoBarra();
    return *cb;
  }
};

// Only the compensation slip carries bars. The pattern and the picture are both set from the same
// object, so they show the same code.
void barras(SlipForm& f, CodigoBarras& cb) {
  SlipElement& bar = f.el(S("imgCodigoBarras3"));
  bar.barPattern = cb.get().MontarPadraoBarras();
  bar.picture = bitmapParaImagem(cb.get().Imagem());
}

void parteHabilitada(SlipForm& f, const char* banda, bool on) { f.band(S(banda)).enabled = on; }

// Shows the typed line on the payer's receipt only when the beneficiary's setting is "1", and
// swaps the receipt's title to match. Both branches set every property involved, so nothing
// remains from an earlier fill of the form.
void cabecalhoRecibo(SlipForm& f, const ThvTitulo& t, CodigoBarras& cb) {
  SlipElement& linha = f.el(S("txtLinhaDigitavel"));
  SlipElement& pagador = f.el(S("lblReciboPagador"));
  SlipElement& sacado = f.el(S("lblReciboSacado"));
  if (t.Cedente.LinhaDigitavelRecibPagador == QLatin1String("1")) {
    linha.text = cb.get().LinhaDigitavel();
    linha.visible = true;
    pagador.text = S("Recibo Pagador");
    pagador.visible = true;
    sacado.visible = false;
  } else {
    linha.text.clear();
    linha.visible = false;
    pagador.text.clear();
    pagador.visible = false;
    sacado.visible = true;
  }
}

// Starting texts before the bank's class sees them. The agency field reads agency/beneficiary, but
// with agencia399 set bank 399 shows the beneficiary code alone.
Textos textosIniciais(ThvTitulo& t, bool agencia399) {
  Textos x;
  const ThvContaBancaria& c = t.Cedente.ContaBancaria;
  x.agencia = agencia399 && c.Banco.Codigo() == QLatin1String("399")
                  ? t.Cedente.CodigoCedente
                  : c.CodigoAgencia + QLatin1Char('/') + t.Cedente.CodigoCedente;
  x.nosso = textoNossoNumero(t);
  x.carteira = t.Carteira;
  x.cip = c.CIP;
  return x;
}

// The bank's texts of a registered slip; the our number is checked before anything is read.
Textos textosDoBanco(ThvTitulo& t, bool agencia399) {
  // Checks the title's bare number, before a check digit and hyphen are added; with those it would
  // no longer read as a number.
  checarNossoNumero(t.NossoNumero);
  Textos x = textosIniciais(t, agencia399);
  formatarPeloBanco(t, x);
  return x;
}

QString tituloRelatorio(const ThvTitulo& t, const QString& nomeBanco) {
  return QStringLiteral(" Cobrança - ") + t.NumeroDocumento + QStringLiteral("  ") + nomeBanco +
         QStringLiteral(" - Sacado: ") + t.Sacado.Nome;
}

QString aceite(const ThvTitulo& t) { return t.AceiteDocumento == adSim ? S("S") : S("N"); }

// The parts in print order. The delivery receipt and the register slip are filled (and their
// bands switched on) only when the title asks for them. comuns(part) writes what every part
// of the form shows; entregaParte() and parte(part) the rest of the delivery receipt and of a
// bank part.
template <class Comuns, class Entrega, class Parte>
void preencherPartes(SlipForm& f, const ThvTitulo& t, Comuns&& comuns, Entrega&& entregaParte, Parte&& parte) {
  // Each optional band is set to on or off every time, so a form filled again does not keep an old
  // choice. The payer's receipt and the compensation slip have no switch and are always filled.
  const bool comEntrega = t.ImprimeComprovanteEntrega == aSim;
  parteHabilitada(f, kBandEntrega, comEntrega);
  if (comEntrega) {
    comuns(kEntrega);
    entregaParte();
  }
  const bool comRegistro = t.ImprimeFichaRegistro == tSim;
  parteHabilitada(f, kBandRegistro, comRegistro);
  for (int part : {kRecibo, kRegistro, kCompensacao}) {
    if (part == kRegistro && !comRegistro) continue;
    // The common step goes first, so a form's own step may overwrite what it wrote.
    comuns(part);
    parte(part);
  }
}

}  // namespace

// Works in whole cents, so no rounding takes place. With Brazilian settings 123456 cents print as
// 1.234,56 and 5 cents as 0,05.
QString FormatarValor(const Currency& AValor) {
  const QLocale loc;
  const qint64 cents = AValor.Cents();
  // The sign is taken off first and put back at the end: -5 / 100 is 0, so a small negative amount
  // would otherwise lose it.
  const qint64 a = cents < 0 ? -cents : cents;
  QString s = loc.toString(a / 100) + loc.decimalPoint() + QStringLiteral("%1").arg(a % 100, 2, 10, QLatin1Char('0'));
  if (cents < 0) s.prepend(loc.negativeSign());
  return s;
}

QString FormatarData(TDateTime AData) {
  // No date prints nothing (rather than 30/12/1899).
  if (AData == 0) return QString();
  const QDate d = DateFromDateTime(AData);
  // The locale chooses only the separator: a point if its short format has one, otherwise a slash.
  // The order stays day, month, year, with two, two and four digits.
  const QString sep = QLocale().dateFormat(QLocale::ShortFormat).contains(QLatin1Char('.')) ? S(".") : S("/");
  auto two = [](int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
  return two(d.day()) + sep + two(d.month()) + sep + QStringLiteral("%1").arg(d.year(), 4, 10, QLatin1Char('0'));
}

// Standard form, for the banks without one of their own and for registered titles of bank 399.
void PreencherBoleto(ThvTitulo& t, TBoleto& f) {
  const ThvContaBancaria& conta = t.Cedente.ContaBancaria;
  const QString b = conta.Banco.Codigo();
  // Comes before any write to f, because an invalid number raises from here.
  const Textos x = textosDoBanco(t, true);
  const QStringList instr = listaInstrucoes(t, true, Fiduciario::Tres);
  const QString nomeBanco = conta.Banco.Nome();
  f.ReportTitle = tituloRelatorio(t, nomeBanco);
  CodigoBarras cb{t, {}};
  const bool b399 = b == QLatin1String("399");
  const QString especieMoeda = b399 ? S("REAL") : S("R$");
  const QString hj = hoje();
  // Bank 399 has its own rules: kind "PD" in place of the bank's text, and no number in the
  // write-off field while the title is unregistered.
  const Valores v{.especieDoc = b399 ? S("PD") : x.especie,
                  .especieMoeda = especieMoeda,
                  .codigoBaixa = (!b399 || t.CobrancaRegistrada != 0) ? x.nosso : QString(),
                  .aceite = aceite(t),
                  .dataProc = hj};
  const QString carteira = carteiraRCR(t, x.carteira);

  preencherPartes(
      f, t,
      [&](int part) {
        nomeELogoPadrao(f, part, t, nomeBanco);
        setText(f, nomeCodigoBanco(part), codigoBancoTexto(t));
        // Reads the name element back, so it has to follow the logo step, which may empty that
        // text.
        setText(f, nomeLblLocal(part), legendaLocal(t, f.el(nomeBancoTexto(part)).text));
        SlipElement& local = f.el(nomeTxtLocal(part));
        local.text = localPagamentoValor(t);
        // Bank 001 prints the place of payment one point smaller; the size is set for the others
        // too, so a reused form returns to 8.
        local.pointSize = b == QLatin1String("001") ? 7 : 8;
      },
      [&] { entrega(f, t, x, especieMoeda, hj, nomeBeneficiario(t, false)); },
      [&](int part) {
        setText(f, nomeCedente(part), nomeBeneficiario(t, true));
        enderecoBeneficiario(f, part, t);
        pagador(f, part, t);
        avalista(f, part, t);
        colunaValores(f, part, t, carteira, true, nm("lblOutrasDeducoes", part), nm("lblOutrosAcrescimos", part));
        setText(f, nm("lblInstrucoes", part), legendaInstrucoes(t));
        valoresParte(f, part, t, x, v, instr);
        // The typed line at the head exists on the payer's receipt only; it reads the same cached
        // bar code as the lines below.
        if (part == kRecibo) cabecalhoRecibo(f, t, cb);
      });
  setText(f, S("txtLinhaDigitavel3"), cb.get().LinhaDigitavel());
  barras(f, cb);
}

void PreencherBoleto021(ThvTitulo& t, TBoleto021& f) {
  const ThvContaBancaria& conta = t.Cedente.ContaBancaria;
  const Textos x = textosDoBanco(t, false);
  const QStringList instr = listaInstrucoes(t, false, Fiduciario::Nenhuma);
  const QString nomeBanco = conta.Banco.Nome();
  f.ReportTitle = tituloRelatorio(t, nomeBanco);
  // The key lines must show this slip's key: read the bar code before writing them.
  CodigoBarras cb{t, {}};
  cb.get();
  const QString hj = hoje();
  const QString codigo = conta.Banco.Codigo() + QLatin1Char('-') + conta.Banco.Digito();
  // Copied here once, after the bar code has been read, and then printed on all three bank parts.
  const QString chave = QStringLiteral("CHAVE ASBACE: ") + t.ChaveASBACE;
  const Valores v{.especieDoc = x.especie, .especieMoeda = S("R$"), .codigoBaixa = x.nosso, .aceite = aceite(t),
                  .dataProc = hj};
  // Indexed by part number. The delivery receipt's entry is empty and not used, since only bank
  // parts reach the step that reads it.
  const QString chaves[4] = {QString(), S("txtChaveASBACE1"), S("txtChaveASBACE2"), S("txtChaveASBACE3")};

  preencherPartes(
      f, t,
      [&](int part) {
        SlipBand& band = f.band(S(kBandas[part]));
        // The logo step has emptied the texts of the logo elements, so the name written here is
        // all they show when the picture is missing.
        if (!mostrarLogo(band, S("021")))
          for (SlipElement& e : band.elements)
            if (!e.logoBank.isEmpty()) e.text = nomeBanco;  // no logo file: the name in its place
        setText(f, nomeCodigoBanco(part), codigo);
        SlipElement& local = f.el(nomeTxtLocal(part));
        local.text = upper(t.LocalPagamento);
        local.pointSize = 8;
      },
      [&] { entrega(f, t, x, S("R$"), hj, upper(t.Cedente.Nome)); },
      [&](int part) {
        // Only the register slip goes through the rule that adds text for correspondents; the
        // other two parts print the plain name.
        setText(f, nomeCedente(part), part == kRegistro ? nomeBeneficiario(t, true) : upper(t.Cedente.Nome));
        // The compensation slip takes the layout without address, even when the title has one.
        enderecoBeneficiario(f, part, t, part == kCompensacao);
        if (part == kCompensacao) f.el(S("lblNomeCedente3")).rect.moveTop(61);
        pagador(f, part, t);
        avalista(f, part, t);
        colunaValores(f, part, t, x.carteira, false, QString(), QString());
        setText(f, nm("lblInstrucoes", part), legendaInstrucoes(t));
        valoresParte(f, part, t, x, v, instr);
        setText(f, chaves[part], chave);
        if (part == kRecibo) cabecalhoRecibo(f, t, cb);
      });
  setText(f, S("txtLinhaDigitavel3"), cb.get().LinhaDigitavel());
  barras(f, cb);
}

void PreencherBoleto104(ThvTitulo& t, TBoleto104& f) {
  const ThvContaBancaria& conta = t.Cedente.ContaBancaria;
  const QString b = conta.Banco.Codigo();
  const Textos x = textosDoBanco(t, false);
  const QStringList instr = listaInstrucoes(t, false, Fiduciario::Tres);
  const QString nomeBanco = conta.Banco.Nome();
  f.ReportTitle = tituloRelatorio(t, nomeBanco);
  CodigoBarras cb{t, {}};
  const QString hj = hoje();
  const QString codigo = b + QLatin1Char('-') + conta.Banco.Digito();
  const bool responsavelAvalista = conta.BoletoResponsabilidade == QLatin1String("S");
  // The CIP field is left out here.
  const Valores v{.especieDoc = x.especie, .especieMoeda = S("R$"), .codigoBaixa = x.nosso, .aceite = aceite(t),
                  .dataProc = hj, .comCIP = false};

  preencherPartes(
      f, t,
      [&](int part) {
        SlipBand& band = f.band(S(kBandas[part]));
        SlipElement& nome = band.element(nomeBancoTexto(part));
        nome.text = nomeBanco;
        // The logo is tried for bank 104 alone. Any other bank passed to this fill gets its logos
        // emptied by the next line and shows its name.
        const bool logo = b == QLatin1String("104") && mostrarLogo(band, b);
        if (b != QLatin1String("104")) mostrarLogo(band, QString());
        if (logo) {
          nome.text.clear();
        } else {
          // Sets the size only; unlike the standard form it does not make the name bold.
          nome.pointSize = 10;
        }
        setText(f, nomeCodigoBanco(part), codigo);
        setText(f, nomeLblLocal(part), S("Local de Pagamento"));
        setText(f, nomeTxtLocal(part), upper(t.LocalPagamento));
      },
      [&] { entrega(f, t, x, S("R$"), hj, nomeBeneficiario(t, false)); },
      [&](int part) {
        setText(f, nomeCedente(part), nomeBeneficiario(t, true));
        enderecoBeneficiario(f, part, t);
        pagador(f, part, t);
        avalista(f, part, t);
        colunaValores(f, part, t, x.carteira, false, QString(), QString());
        setText(f, nm("lblInstrucoes", part),
                responsavelAvalista
                    ? (part == kRegistro ? S("Instruções (Texto de Responsabilidade do Sacador/Avalista.)")
                                         : S("Instruções (Texto de Responsabilidade do Sacador/Avalista)"))
                    : S("Instruções (Texto de Responsabilidade do Beneficiário)"));
        valoresParte(f, part, t, x, v, instr);
      });
  // The same line goes to two elements, so it is built once.
  const QString linha = cb.get().LinhaDigitavel();
  setText(f, S("txtLinhaDigitavel4"), linha);
  setText(f, S("txtLinhaDigitavel3"), linha);
  barras(f, cb);
}

void PreencherBoletoSemRegistro(ThvTitulo& t, TBoletoSemRegistro& f) {
  const ThvContaBancaria& conta = t.Cedente.ContaBancaria;
  const QString b = conta.Banco.Codigo();
  // False only for bank 399 with an unregistered title, the one case MontarBoleto sends here. A
  // direct call with another bank counts as registered and fills the fields left blank below.
  const bool registrado = b != QLatin1String("399") || t.CobrancaRegistrada != 0;
  checarNossoNumero(t.NossoNumero);
  Textos x;
  if (registrado) {
    x = textosIniciais(t, false);
  } else {
    // Unregistered titles show the beneficiary code without the agency and the number without a
    // check digit, whatever the account asks for.
    x.agencia = t.Cedente.CodigoCedente;
    x.nosso = t.NossoNumero;
    x.carteira = t.Carteira;
    x.cip = conta.CIP;
  }
  // The bank's class still has its turn in both cases and may replace these texts.
  formatarPeloBanco(t, x);
  const QStringList instr = listaInstrucoes(t, false, Fiduciario::Duas);
  const QString nomeBanco = conta.Banco.Nome();
  f.ReportTitle = QStringLiteral("Cobrança - ") + t.NumeroDocumento + QStringLiteral(" - ") + nomeBanco +
                  QStringLiteral(" - Sacado: ") + t.Sacado.Nome;
  CodigoBarras cb{t, {}};
  const bool b399 = b == QLatin1String("399");
  const QString especieMoeda = b399 ? S("REAL") : S("R$");
  // An empty date leaves the processing field blank on the delivery receipt as well as on the bank
  // parts.
  const QString hj = registrado ? hoje() : QString();
  const Valores v{.especieDoc = registrado ? (b399 ? S("PD") : x.especie) : QString(),
                  .especieMoeda = especieMoeda,
                  .codigoBaixa = registrado ? x.nosso : QString(),
                  .aceite = registrado ? aceite(t) : QString(),
                  .dataProc = hj,
                  .comCIP = false};
  const QString carteira = carteiraRCR(t, x.carteira);
  // Correspondent 707 goes first; otherwise the registration number follows the name whenever
  // there is one, without asking for correspondent 637 as the other forms do.
  const QString nomeCed = t.Cedente.ContaBancaria.BancoCorrespondente == QLatin1String("707")
                              ? upper(t.Cedente.Nome) + QStringLiteral(" / BANCO DAYCOVAL S.A")
                          : !t.Cedente.NumeroCPFCGC.isEmpty()
                              ? upper(t.Cedente.Nome) + QStringLiteral(" CNPJ: ") + t.Cedente.NumeroCPFCGC
                              : upper(t.Cedente.Nome);

  preencherPartes(
      f, t,
      [&](int part) {
        SlipBand& band = f.band(S(kBandas[part]));
        SlipElement& nome = band.element(nomeBancoTexto(part));
        nome.text = nomeBanco;
        // Banks 399 and 356 may show their logo; for the rest the empty code clears them all. The
        // name stays in either case.
        mostrarLogo(band, b == QLatin1String("399") || b == QLatin1String("356") ? b : QString());
        // Banks 399 and 356 are in none of these branches and keep the form's own size.
        if (b == QLatin1String("033")) nome.pointSize = 15;
        else if (b == QLatin1String("004")) nome.pointSize = 8;
        else if (b == QLatin1String("748")) {
          nome.pointSize = 10;
          nome.bold = true;
          nome.family = S("Arial");
        } else if (b != QLatin1String("399") && b != QLatin1String("356")) {
          nome.pointSize = 10;
        }
        setText(f, nomeCodigoBanco(part), codigoBancoTexto(t));
        setText(f, nomeLblLocal(part), legendaLocal(t, nome.text));
        setText(f, nomeTxtLocal(part), localPagamentoValor(t));
      },
      [&] { entrega(f, t, x, especieMoeda, hj, nomeBeneficiario(t, false)); },
      [&](int part) {
        setText(f, nomeCedente(part), nomeCed);
        pagador(f, part, t);
        avalista(f, part, t);
        colunaValores(f, part, t, carteira, false, QString(), QString());
        setText(f, nm("lblInstrucoes", part), legendaInstrucoes(t));
        valoresParte(f, part, t, x, v, instr);
        // This form alone writes the instalment. It does not call enderecoBeneficiario, so the
        // name keeps the position it has on the form.
        setText(f, nm("txtParcela", part), t.Parcela);
      });
  setText(f, S("txtCedenteRuaNumeroComplementoBairro"), t.Cedente.Endereco.Rua);
  setText(f, S("txtCedenteCEPEstado"), t.Cedente.Endereco.Complemento);
  setText(f, S("txtLinhaDigitavel3"), cb.get().LinhaDigitavel());
  barras(f, cb);
}

// Chooses the form, fills it and passes ownership to the caller. An error raised by the fill goes
// on to the caller, and the half-filled form is released on the way.
std::unique_ptr<SlipForm> MontarBoleto(ThvTitulo& t) {
  const QString b = t.Cedente.ContaBancaria.Banco.Codigo();
  // Needs both conditions: a registered title of bank 399 goes on to the standard form.
  if (b == QLatin1String("399") && t.CobrancaRegistrada == 0) {
    auto f = std::make_unique<TBoletoSemRegistro>();
    PreencherBoletoSemRegistro(t, *f);
    return f;
  }
  if (b == QLatin1String("104")) {
    auto f = std::make_unique<TBoleto104>();
    PreencherBoleto104(t, *f);
    return f;
  }
  if (b == QLatin1String("021")) {
    auto f = std::make_unique<TBoleto021>();
    PreencherBoleto021(t, *f);
    return f;
  }
  return MontarBoletoPadrao(t);
}

// Builds the standard form whatever the bank, for callers that do not want the choice made by
// MontarBoleto.
std::unique_ptr<SlipForm> MontarBoletoPadrao(ThvTitulo& t) {
  auto f = std::make_unique<TBoleto>();
  PreencherBoleto(t, *f);
  return f;
}

}  // namespace varno::bankslips
