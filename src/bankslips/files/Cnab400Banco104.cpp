// CNAB 400 remittance and return files of bank 104 (Caixa). The remittance
// registers titles only.
#include <QStringList>

#include "bankslips/files/ArquivosBancos.h"
#include "bankslips/files/Cnab240Banco104.h"
#include "bankslips/files/Comum.h"

namespace varno::bankslips {

using namespace cnab;

namespace cnab104 {

namespace {

// Turns the two-digit occurrence of a return record into the collection's own type. Several bank
// codes share one result, for example 21 and 22 both become toRetornoLiquidado, so the original
// code cannot be recovered from it. Unlisted codes, 0 included, become toRetornoOutrasOcorrencias
// instead of stopping the read. The numbers belong to this bank: 2 is a write-off here but a
// confirmed registration for bank 341.
TTipoOcorrencia OcorrenciaRetorno400(int codigo) {
  switch (codigo) {
    case 1: return toRetornoRegistroConfirmado;
    case 2: case 23: case 24: return toRetornoBaixado;
    case 3: return toRetornoAbatimentoConcedido;
    case 4: return toRetornoAbatimentoCancelado;
    case 5: return toRetornoVencimentoAlterado;
    case 6: case 7: case 8: case 9: case 10: case 11: case 12: case 30: return toRetornoDadosAlterados;
    case 20: return toRetornoTituloEmSer;
    case 21: case 22: return toRetornoLiquidado;
    case 25: return toRetornoProtestado;
    case 26: return toRetornoEncaminhadoACartorio;
    case 27: return toRetornoProtestoSustado;
    case 28: case 29: return toRetornoProtestoOuSustacaoEstornado;
    case 31: case 32: return toRetornoDebitoTarifas;
    case 33: return toRetornoBaixaOuLiquidacaoEstornada;
    case 99: return toRetornoRegistroRecusado;
    default: return toRetornoOutrasOcorrencias;
  }
}

using F = CampoRegistro<Ctx400>;
using P = Preenche;
using C = const Campo&;

// The account comes from the context's title: the first title for the header, each title's own for
// its detail.
const ThvContaBancaria& Conta(const Ctx400& c) { return c.t.Cedente.ContaBancaria; }

// Positions are 1-based and inclusive, and each field starts right after the previous one ends, so
// changing a width means moving its neighbours to keep the record at 400 columns.
constexpr F kHeader[] = {
    F::lit(1, 11, "01REMESSA01"),
    F::lit(12, 26, "COBRANCA", P::Brancos),
    F::val(27, 30, P::Zeros, [](const Ctx400& c, C o) { TextoQueCabe(&c.t, "Agência", Conta(c).CodigoAgencia, o); }),
    F::val(31, 41, P::Zeros, [](const Ctx400& c, C o) { TextoQueCabe(&c.t, "Conta", Conta(c).NumeroConta, o); }),
    F::val(42, 42, P::Brancos, [](const Ctx400& c, C o) { TextoQueCabe(&c.t, "Dígito da conta", Conta(c).DigitoConta, o); }),
    F::brancos(43, 46),
    F::val(47, 76, P::Brancos, [](const Ctx400& c, C o) { o.Texto(c.t.Cedente.Nome); }),
    F::val(77, 79, P::Zeros, [](const Ctx400& c, C o) { o.Texto(Conta(c).Banco.Codigo()); }),
    F::lit(80, 94, "C ECON FEDERAL", P::Brancos),
    F::val(95, 100, P::Exato, [](const Ctx400& c, C o) { EscreverDDMMAA(c.cob.DataArquivo, o); }),
    F::brancos(101, 389),
    F::val(390, 394, P::Zeros, [](const Ctx400& c, C o) {
      // Checked against the field's own width, five digits for columns 390 to 394, before the
      // conversion to unsigned. No title is passed because the number belongs to the whole file.
      CaberNumero(nullptr, "Número do arquivo", c.cob.NumeroArquivo, o.Largura());
      o.Numero(static_cast<std::uint64_t>(c.cob.NumeroArquivo));
    }),
    F::lit(395, 400, "000001"),
};

// Columns 148 to 150 and 161 to 218 are fixed, whatever the title holds. The "01" at 109 is also
// fixed, which holds only because GerarRemessa400 refuses other commands. SeuNumero goes out
// twice, in 25 columns at 38 and in 10 at 111; Converter reads back the wider one. The sequence is
// the index plus 2, as the header is record 1 and the first title has index 0.
constexpr F kDetalhe[] = {
    F::lit(1, 1, "1"),
    F::val(2, 3, P::Exato, [](const Ctx400& c, C o) { o.Ascii(Inscricao400(c.t.Cedente.TipoInscricao)); }),
    F::val(4, 17, P::Zeros, [](const Ctx400& c, C o) { TextoQueCabe(&c.t, "CPF/CNPJ do beneficiário", c.t.Cedente.NumeroCPFCGC, o); }),
    F::val(18, 21, P::Zeros, [](const Ctx400& c, C o) { TextoQueCabe(&c.t, "Agência", Conta(c).CodigoAgencia, o); }),
    F::val(22, 32, P::Zeros, [](const Ctx400& c, C o) { TextoQueCabe(&c.t, "Conta", Conta(c).NumeroConta, o); }),
    F::val(33, 33, P::Brancos, [](const Ctx400& c, C o) { TextoQueCabe(&c.t, "Dígito da conta", Conta(c).DigitoConta, o); }),
    F::brancos(34, 35),
    F::lit(36, 37, "00"),
    F::val(38, 62, P::Brancos, [](const Ctx400& c, C o) { o.Texto(c.t.SeuNumero); }),
    F::val(63, 72, P::Zeros, [](const Ctx400& c, C o) {
      // The number must fit the ten columns 63 to 72, where the return is also read.
      CaberNossoNumero(c.t, o.Largura(), true);
      o.Texto(c.t.NossoNumero);
    }),
    F::val(73, 73, P::Zeros, [](const Ctx400& c, C o) { o.Texto(c.digitoNossoNumero); }),
    F::brancos(74, 76),
    F::val(77, 106, P::Brancos, [](const Ctx400& c, C o) { o.Texto(TextoInstrucoes(c.t.Instrucoes)); }),
    F::val(107, 108, P::Zeros, [](const Ctx400& c, C o) { TextoQueCabe(&c.t, "Carteira", c.t.Carteira, o); }),
    F::lit(109, 110, "01"),
    F::val(111, 120, P::Brancos, [](const Ctx400& c, C o) { o.Texto(c.t.SeuNumero); }),
    F::val(121, 126, P::Exato, [](const Ctx400& c, C o) { EscreverDDMMAA(c.t.DataVencimento, o); }),
    F::val(127, 139, P::Zeros, [](const Ctx400& c, C o) { EscreverCentavos(c.t.ValorDocumento, c.t, "Valor do documento", o); }),
    F::val(140, 142, P::Zeros, [](const Ctx400& c, C o) { o.Texto(Conta(c).Banco.Codigo()); }),
    F::zeros(143, 147),
    F::lit(148, 149, "09"),
    F::lit(150, 150, "N"),
    F::val(151, 156, P::Exato, [](const Ctx400& c, C o) { EscreverDDMMAA(c.t.DataDocumento, o); }),
    F::brancos(157, 160),
    F::zeros(161, 173),
    F::zeros(174, 179),
    F::zeros(180, 192),
    F::zeros(193, 205),
    F::zeros(206, 218),
    F::val(219, 220, P::Exato, [](const Ctx400& c, C o) { o.Ascii(Inscricao400(c.t.Sacado.TipoInscricao)); }),
    F::val(221, 234, P::Zeros, [](const Ctx400& c, C o) { TextoQueCabe(&c.t, "CPF/CNPJ do pagador", c.t.Sacado.NumeroCPFCGC, o); }),
    F::val(235, 274, P::Brancos, [](const Ctx400& c, C o) { o.Texto(c.t.Sacado.Nome); }),
    F::val(275, 314, P::Brancos, [](const Ctx400& c, C o) { EscreverEndereco(c.t.Sacado, o); }),
    F::val(315, 326, P::Brancos, [](const Ctx400& c, C o) { o.Texto(c.t.Sacado.Endereco.Bairro); }),
    F::val(327, 334, P::EsquerdaZeros, [](const Ctx400& c, C o) { o.Texto(c.t.Sacado.Endereco.CEP.Texto()); }),
    F::val(335, 349, P::Brancos, [](const Ctx400& c, C o) { o.Texto(c.t.Sacado.Endereco.Cidade); }),
    F::val(350, 351, P::DireitaBrancos, [](const Ctx400& c, C o) { o.Texto(c.t.Sacado.Endereco.Estado.Texto()); }),
    F::zeros(352, 357),
    F::zeros(358, 367),
    F::brancos(368, 389),
    F::lit(390, 391, "00"),
    F::lit(392, 393, "00"),
    F::lit(394, 394, "1"),
    F::val(395, 400, P::Zeros, [](const Ctx400& c, C o) { o.Numero(static_cast<std::uint64_t>(c.indice) + 2); }),
};

// The trailer's sequence equals the number of records: with 3 titles the details are 2 to 4 and
// the trailer is 5.
constexpr F kTrailer[] = {
    F::lit(1, 1, "9"),
    F::brancos(2, 394),
    F::val(395, 400, P::Zeros, [](const Ctx400& c, C o) { o.Numero(static_cast<std::uint64_t>(c.cob.Titulos.Count()) + 2); }),
};

// The occurrence at 109-110 and, as read, the reason of a refusal at 80-82.
void Converter(QStringView linha, CamposRetorno& c) {
  // The common conversion runs first, so a field that both set ends with this bank's value.
  ConverterComum400(linha, c);
  c.textos[txConta] = Trecho(linha, 22, 32);
  c.textos[txDigitoConta] = Trecho(linha, 33, 33);
  c.textos[txSeuNumero] = Trecho(linha, 38, 62);
  c.textos[txNossoNumero] = Trecho(linha, 63, 72);
  c.textos[txMotivo] = Trecho(linha, 80, 82);
  c.textos[txCarteira] = Trecho(linha, 107, 108);
  c.ocorrencia = OcorrenciaRetorno400(LerInteiro(Trecho(linha, 109, 110)));
  // The credit date starts at column 294 in this layout and at 296 in that of bank 341, so the
  // position is passed in.
  c.credito = DataCreditoDDMMAA(linha, 294);
}

// 63 and 72 repeat the columns from which Converter takes txNossoNumero; change them together.
constexpr Leitor400 kLeitor{DadosRetorno::Leitor::Cnab400Banco104, 63, 72, Converter};

}  // namespace

// The spans view constexpr arrays with static storage, so callers may keep them.
std::span<const F> Header400() { return kHeader; }
std::span<const F> Detalhe400() { return kDetalhe; }
std::span<const F> Trailer400() { return kTrailer; }

// Writes header, details and trailer in that order, and returns true or leaves by exception. A
// title refused midway leaves earlier records already in Remessa, so the caller must discard the
// output on an exception.
bool GerarRemessa400(const ThvCobranca& ACobranca, SaidaRemessa& Remessa) {
  const int n = ACobranca.Titulos.Count();
  if (n == 0) throw Exception(QStringLiteral("Não há títulos para gerar remessa"));
  // Widened before adding, so the sum cannot overflow. 999997 titles give 999999, the last value
  // that fits.
  CaberNumero(nullptr, "Sequência de registros", static_cast<std::int64_t>(n) + 2, 6);
  // Each record takes 400 columns plus CR LF, so 3 titles reserve 5 * 402 = 2010 bytes.
  Remessa.Reservar(static_cast<qsizetype>(n + 2) * 402);
  // The header takes its account and beneficiary from the first title, which is why the empty
  // collection is refused earlier.
  MontarRegistro<Ctx400>(kHeader, Ctx400{ACobranca, ACobranca.Titulos[0], 0, {}}, 400, Remessa);
  const QString nome = QLatin1String(kNome);  // once, not per title
  for (int i = 0; i < n; ++i) {
    // In the last two rounds this index is past the last title, so PrefetchTitulo has to accept
    // that.
    PrefetchTitulo(ACobranca.Titulos, i + 2);
    const ThvTitulo& t = ACobranca.Titulos[i];
    ExigirBancoTitulo(t, kCodigo, nome);
    // The layout carries the registration code only: any other command would reach
    // the bank as a new registration.
    if (t.TipoOcorrencia != toRemessaRegistrar) ErroOcorrenciaInvalida(t);
    ExigirVencimento(t);
    // The check digit is worked out once per title here; the field at column 73 just copies it.
    const Ctx400 ctx{ACobranca, t, i, t.DigitoNossoNumero()};
    MontarRegistro<Ctx400>(kDetalhe, ctx, 400, Remessa);
  }
  // The first title only fills the context's reference; the trailer fields read just the
  // collection's count.
  MontarRegistro<Ctx400>(kTrailer, Ctx400{ACobranca, ACobranca.Titulos[0], 0, {}}, 400, Remessa);
  return true;
}

// Checks the header's width, kind and bank before changing the file date and number, then hands
// the records to LerTitulos400, which uses kLeitor for this bank's columns.
bool LerRetorno400(ThvCobranca& ACobranca, FonteRetorno& Retorno, const ReceberTitulo& receber, NotasLeitura& notas) {
  const QString header = CabecalhoRetorno(ACobranca, Retorno);
  ConferirTamanho(ACobranca, header, 400, laCNAB400);
  // The 19 columns must match exactly, so a remittance, which starts with "01REMESSA01", is
  // refused.
  if (Trecho(header, 1, 19) != QLatin1StringView("02RETORNO01COBRANCA"))
    throw Exception(ACobranca.NomeArquivo +
                    QStringLiteral(" não é um arquivo de retorno de cobrança com layout CNAB400"));
  if (Trecho(header, 77, 79) != QLatin1StringView(kCodigo)) ErroBancoRetorno(kCodigo, QLatin1String(kNome));
  ConverterLinha(1, {}, [&] {
    ACobranca.DataArquivo = DataRetornoDDMMAA(header, 95);
    // The same five columns that kHeader fills with the file number.
    ACobranca.NumeroArquivo = LerInteiro(Trecho(header, 390, 394).trimmed());
  });
  LerTitulos400(ACobranca, header, Retorno, kLeitor, receber, notas);
  return true;
}

}  // namespace cnab104

}  // namespace varno::bankslips
