// CNAB 400 remittance and return files of bank 341 (Itaú), shared by bank 653
// (Indusval), which differs only in its code and name.
#include <QStringList>

#include "bankslips/files/ArquivosBancos.h"
#include "bankslips/files/Cnab400Banco341.h"
#include "bankslips/files/Comum.h"
#include "bankslips/files/Registro.h"

namespace varno::bankslips {

using namespace cnab;

namespace cnab341 {

namespace {

// Null means the layout has no code for the command. GerarRemessa must test for it before building
// the record, because the field at 109 passes the pointer straight to Ascii.
const char* OcorrenciaRemessa(TTipoOcorrencia o) {
  switch (o) {
    case toRemessaRegistrar: return "01";
    case toRemessaBaixar: return "02";
    case toRemessaConcederAbatimento: return "04";
    case toRemessaCancelarAbatimento: return "05";
    case toRemessaAlterarVencimento: return "06";
    case toRemessaAlterarNumeroControle: return "08";
    case toRemessaProtestar: return "09";
    case toRemessaCancelarInstrucaoProtesto: return "18";
    case toRemessaDispensarJuros: return "47";
    default: return nullptr;
  }
}

// Unlike an unknown command, an unlisted document kind does not stop the file: it goes out as
// "99". The plain and "Indicacao" kinds share a code, so the difference is lost in the file.
const char* EspecieRemessa(TEspecieDocumento e) {
  switch (e) {
    case edDuplicataMercantil:
    case edDuplicataMercantialIndicacao: return "01";
    case edNotaPromissoria:
    case edNotaPromissoriaRural: return "02";
    case edNotaSeguro: return "03";
    case edMensalidadeEscolar: return "04";
    case edRecibo: return "05";
    case edContrato: return "06";
    case edCosseguros: return "07";
    case edDuplicataServico:
    case edDuplicataServicoIndicacao: return "08";
    case edLetraCambio: return "09";
    case edNotaDebito: return "13";
    default: return "99";
  }
}

// Groups the bank's codes under the collection's types; 6 and 8, for example, both count as
// settled. The long list of charges has gaps: 31, 47, 49 and 50 are not in it and fall to
// toRetornoOutrasOcorrencias, as does any other unlisted code.
TTipoOcorrencia OcorrenciaRetorno(int codigo) {
  switch (codigo) {
    case 2: return toRetornoRegistroConfirmado;
    case 3: return toRetornoRegistroRecusado;
    case 6: case 8: return toRetornoLiquidado;
    case 9: return toRetornoBaixado;
    case 11: return toRetornoTituloEmSer;
    case 12: return toRetornoAbatimentoConcedido;
    case 13: return toRetornoAbatimentoCancelado;
    case 14: return toRetornoVencimentoAlterado;
    case 16: case 17: return toRetornoComandoRecusado;
    case 19: return toRetornoRecebimentoInstrucaoProtestar;
    case 20: return toRetornoRecebimentoInstrucaoSustarProtesto;
    case 23: return toRetornoEncaminhadoACartorio;
    case 32: return toRetornoProtestado;
    case 34: case 45: return toRetornoDespesasProtesto;
    case 35: case 46: return toRetornoDespesasSustacaoProtesto;
    case 26: case 27: case 28: case 29: case 30: case 33:
    case 36: case 37: case 38: case 39: case 40: case 41: case 42: case 43: case 44:
    case 48: case 51: case 52: case 53: case 54: case 55: case 56:
      return toRetornoDebitoTarifas;
    default: return toRetornoOutrasOcorrencias;
  }
}

// Reverses EspecieRemessa as far as possible: "01" gives edDuplicataMercantil even where the
// "Indicacao" kind was sent, and "99" gives edOutros. A blank field is answered before LerInteiro,
// so it never goes through the number conversion.
TEspecieDocumento EspecieRetorno(QStringView campo) {
  if (campo.trimmed().isEmpty()) return edOutros;
  switch (LerInteiro(campo)) {
    case 1: return edDuplicataMercantil;
    case 2: return edNotaPromissoria;
    case 3: return edNotaSeguro;
    case 4: return edMensalidadeEscolar;
    case 5: return edRecibo;
    case 6: return edContrato;
    case 7: return edCosseguros;
    case 8: return edDuplicataServico;
    case 9: return edLetraCambio;
    case 13: return edNotaDebito;
    default: return edOutros;
  }
}

using F = CampoRegistro<Ctx>;
using P = Preenche;
using C = const Campo&;

const ThvContaBancaria& Conta(const Ctx& c) { return c.t.Cedente.ContaBancaria; }
// The header's context carries the first title, so this is the title handed to TextoQueCabe when
// an account field of the header is checked.
const ThvTitulo* Primeiro(const Ctx& c) { return &c.t; }

// The bank's code and name come from the context, so one table serves both banks. Fields are
// 1-based, inclusive and leave no gap up to column 400. The file number is not written: columns
// 101 to 394 are blank.
constexpr F kHeader[] = {
    F::lit(1, 1, "0"),
    F::lit(2, 2, "1"),
    F::lit(3, 9, "REMESSA"),
    F::lit(10, 11, "01"),
    F::lit(12, 26, "COBRANCA", P::Brancos),
    F::val(27, 30, P::Zeros, [](const Ctx& c, C o) { TextoQueCabe(Primeiro(c), "Agência", Conta(c).CodigoAgencia, o); }),
    F::lit(31, 32, "00"),
    F::val(33, 37, P::Zeros, [](const Ctx& c, C o) { TextoQueCabe(Primeiro(c), "Conta", Conta(c).NumeroConta, o); }),
    F::val(38, 38, P::Brancos, [](const Ctx& c, C o) { TextoQueCabe(Primeiro(c), "Dígito da conta", Conta(c).DigitoConta, o); }),
    F::brancos(39, 46),
    F::val(47, 76, P::Brancos, [](const Ctx& c, C o) { o.Texto(c.t.Cedente.Nome); }),
    F::val(77, 79, P::Zeros, [](const Ctx& c, C o) { o.Ascii(c.banco.codigo); }),
    F::val(80, 94, P::Brancos, [](const Ctx& c, C o) { o.Texto(c.banco.nome); }),
    F::val(95, 100, P::Exato, [](const Ctx& c, C o) { EscreverDDMMAA(c.cob.DataArquivo, o); }),
    F::brancos(101, 394),
    F::lit(395, 400, "000001"),
};

// The account has five columns here, 24 to 28, after a fixed "00". SeuNumero goes to 38 to 62,
// where Converter reads it back, while 111 to 120 carry NumeroDocumento. The sequence is the index
// plus 2: the title at index 0 is record 2, after the header.
constexpr F kDetalhe[] = {
    F::lit(1, 1, "1"),
    F::val(2, 3, P::Exato, [](const Ctx& c, C o) { o.Ascii(Inscricao400(c.t.Cedente.TipoInscricao)); }),
    F::val(4, 17, P::Zeros, [](const Ctx& c, C o) { TextoQueCabe(&c.t, "CPF/CNPJ do beneficiário", c.t.Cedente.NumeroCPFCGC, o); }),
    F::val(18, 21, P::Zeros, [](const Ctx& c, C o) { TextoQueCabe(&c.t, "Agência", Conta(c).CodigoAgencia, o); }),
    F::lit(22, 23, "00"),
    F::val(24, 28, P::Zeros, [](const Ctx& c, C o) { TextoQueCabe(&c.t, "Conta", Conta(c).NumeroConta, o); }),
    F::val(29, 29, P::Brancos, [](const Ctx& c, C o) { TextoQueCabe(&c.t, "Dígito da conta", Conta(c).DigitoConta, o); }),
    F::brancos(30, 37),
    F::val(38, 62, P::Brancos, [](const Ctx& c, C o) { o.Texto(c.t.SeuNumero); }),
    F::val(63, 70, P::Zeros, [](const Ctx& c, C o) {
      // Here the number has eight columns, 63 to 70, and must fit them before it is written.
      CaberNossoNumero(c.t, o.Largura(), false);
      o.Texto(c.t.NossoNumero);
    }),
    F::zeros(71, 83),
    F::val(84, 86, P::Zeros, [](const Ctx& c, C o) { TextoQueCabe(&c.t, "Carteira", c.t.Carteira, o); }),
    F::brancos(87, 107),
    F::lit(108, 108, "I"),
    F::val(109, 110, P::Exato, [](const Ctx& c, C o) { o.Ascii(c.ocorrencia); }),
    F::val(111, 120, P::Brancos, [](const Ctx& c, C o) { o.Texto(c.t.NumeroDocumento); }),
    F::val(121, 126, P::Exato, [](const Ctx& c, C o) { EscreverDDMMAA(c.t.DataVencimento, o); }),
    F::val(127, 139, P::Zeros, [](const Ctx& c, C o) { EscreverCentavos(c.t.ValorDocumento, c.t, "Valor do documento", o); }),
    F::val(140, 142, P::Zeros, [](const Ctx& c, C o) { o.Ascii(c.banco.codigo); }),
    F::zeros(143, 147),
    F::val(148, 149, P::Exato, [](const Ctx& c, C o) { o.Ascii(EspecieRemessa(c.t.EspecieDocumento)); }),
    F::val(150, 150, P::Exato, [](const Ctx& c, C o) { o.Ascii(c.t.AceiteDocumento == adSim ? "A" : "N"); }),
    F::val(151, 156, P::Exato, [](const Ctx& c, C o) { EscreverDDMMAA(c.t.DataDocumento, o); }),
    F::brancos(157, 160),
    F::val(161, 173, P::Zeros, [](const Ctx& c, C o) { EscreverCentavos(c.t.ValorMoraJuros, c.t, "Juros de mora", o); }),
    F::val(174, 179, P::Exato, [](const Ctx& c, C o) {
      // A zero date means there is no discount date. The field still needs its six characters, so
      // zeros are written instead of formatting the zero as a date.
      if (c.t.DataDesconto == 0)
        o.Ascii("000000");
      else
        EscreverDDMMAA(c.t.DataDesconto, o);
    }),
    F::val(180, 192, P::Zeros, [](const Ctx& c, C o) { EscreverCentavos(c.t.ValorDesconto, c.t, "Desconto", o); }),
    F::val(193, 205, P::Zeros, [](const Ctx& c, C o) { EscreverCentavos(c.t.ValorIOF, c.t, "IOF", o); }),
    F::val(206, 218, P::Zeros, [](const Ctx& c, C o) { EscreverCentavos(c.t.ValorAbatimento, c.t, "Abatimento", o); }),
    F::val(219, 220, P::Exato, [](const Ctx& c, C o) { o.Ascii(Inscricao400(c.t.Sacado.TipoInscricao)); }),
    F::val(221, 234, P::Zeros, [](const Ctx& c, C o) { TextoQueCabe(&c.t, "CPF/CNPJ do pagador", c.t.Sacado.NumeroCPFCGC, o); }),
    F::val(235, 264, P::Brancos, [](const Ctx& c, C o) { o.Texto(c.t.Sacado.Nome); }),
    F::brancos(265, 274),
    F::val(275, 314, P::Brancos, [](const Ctx& c, C o) { EscreverEndereco(c.t.Sacado, o); }),
    F::val(315, 326, P::Brancos, [](const Ctx& c, C o) { o.Texto(c.t.Sacado.Endereco.Bairro); }),
    F::val(327, 334, P::EsquerdaZeros, [](const Ctx& c, C o) { o.Texto(c.t.Sacado.Endereco.CEP.Texto()); }),
    F::val(335, 349, P::Brancos, [](const Ctx& c, C o) { o.Texto(c.t.Sacado.Endereco.Cidade); }),
    F::val(350, 351, P::DireitaBrancos, [](const Ctx& c, C o) { o.Texto(c.t.Sacado.Endereco.Estado.Texto()); }),
    F::brancos(352, 394),
    F::val(395, 400, P::Zeros, [](const Ctx& c, C o) { o.Numero(static_cast<std::uint64_t>(c.indice) + 2); }),
};

// Counts the header and itself besides the titles: 10 titles give sequence 12.
constexpr F kTrailer[] = {
    F::lit(1, 1, "9"),
    F::brancos(2, 394),
    F::val(395, 400, P::Zeros, [](const Ctx& c, C o) { o.Numero(static_cast<std::uint64_t>(c.cob.Titulos.Count()) + 2); }),
};

}  // namespace

// These views point at constexpr arrays with static storage and stay valid for the whole run.
std::span<const F> Header() { return kHeader; }
std::span<const F> Detalhe() { return kDetalhe; }
std::span<const F> Trailer() { return kTrailer; }

// The code is used in the records, in the check of each title's bank and in the check of a
// return's header. As nome is a QString, both objects are built at start-up, so static
// initialisers in other source files must not rely on them.
const Banco400 kItau{"341", "Banco Itaú S.A."};
const Banco400 kIndusval{"653", "Banco Indusval S. A. - Voiter"};

// Builds the file for whichever bank is passed in. Titles are checked one by one as their records
// are made, so an exception can leave the header and earlier titles in remessa; the output counts
// only when true is returned.
bool GerarRemessa(const Banco400& banco, const ThvCobranca& cob, SaidaRemessa& remessa) {
  const int n = cob.Titulos.Count();
  if (n == 0)
    throw Exception(QStringLiteral("Não há títulos para gerar arquivo remessa. A coleção de títulos está vazia"));
  // The record sequence has six digits: header, titles and trailer.
  CaberNumero(nullptr, "Sequência de registros", static_cast<std::int64_t>(n) + 2, 6);
  // 402 is a record of 400 columns with its CR LF. The limit checked above also keeps n + 2 small
  // enough for int.
  remessa.Reservar(static_cast<qsizetype>(n + 2) * 402);
  // The null occurrence is harmless because no header field reads it; the trailer relies on the
  // same. The first title supplies the beneficiary and account.
  MontarRegistro<Ctx>(kHeader, Ctx{cob, cob.Titulos[0], 0, banco, nullptr}, 400, remessa);
  for (int i = 0; i < n; ++i) {
    // Looks two titles ahead. With 3 titles, i = 1 already asks for index 3, past the end, so
    // PrefetchTitulo must accept such indexes.
    PrefetchTitulo(cob.Titulos, i + 2);
    const ThvTitulo& t = cob.Titulos[i];
    // The header names a single bank, so each title must belong to it.
    ExigirBancoTitulo(t, banco.codigo, banco.nome);
    const Ctx ctx{cob, t, i, banco, OcorrenciaRemessa(t.TipoOcorrencia)};
    // Has to come before MontarRegistro, which would otherwise pass the null code to the field at
    // 109.
    if (!ctx.ocorrencia) ErroOcorrenciaInvalida(t);
    ExigirVencimento(t);
    MontarRegistro<Ctx>(kDetalhe, ctx, 400, remessa);
  }
  MontarRegistro<Ctx>(kTrailer, Ctx{cob, cob.Titulos[0], 0, banco, nullptr}, 400, remessa);
  return true;
}

namespace {

// Fills the fields shared by CNAB 400 returns, then those whose columns depend on this bank. The
// order matters, since a later assignment replaces what the common step left.
void Converter(QStringView linha, CamposRetorno& c) {
  ConverterComum400(linha, c);
  c.textos[txConta] = Trecho(linha, 24, 28);
  c.textos[txDigitoConta] = Trecho(linha, 29, 29);
  c.textos[txSeuNumero] = Trecho(linha, 38, 62);
  c.textos[txNossoNumero] = Trecho(linha, 63, 70);
  // The return record holds this one column earlier than the 84 to 86 of kDetalhe, so the
  // remittance positions cannot be reused.
  c.textos[txCarteira] = Trecho(linha, 83, 85);
  c.ocorrencia = OcorrenciaRetorno(LerInteiro(Trecho(linha, 109, 110)));
  // The document kind also moves: 148 to 149 in the remittance, 174 to 175 in the return.
  c.especie = EspecieRetorno(Trecho(linha, 174, 175));
  c.credito = DataCreditoDDMMAA(linha, 296);
  // The payer's registration type is not taken from the line but fixed as tiOutro.
  c.inscricaoSacado = tiOutro;
}

// The column pair matches the one Converter uses for txNossoNumero and must follow it if the
// layout changes.
constexpr Leitor400 kLeitor{DadosRetorno::Leitor::Cnab400Banco341, 63, 70, Converter};

}  // namespace

// The header is accepted only as a collection return of the given bank; then its date and number
// are stored and LerTitulos400 passes each title to receber. The checks come first, so a file of
// another bank is refused before cob's date and number change.
bool LerRetorno(const Banco400& banco, ThvCobranca& cob, FonteRetorno& retorno, const ReceberTitulo& receber,
                NotasLeitura& notas) {
  const QString header = CabecalhoRetorno(cob, retorno);
  if (Trecho(header, 1, 19) != QLatin1StringView("02RETORNO01COBRANCA"))
    throw Exception(cob.NomeArquivo + QStringLiteral(" não é um arquivo de retorno de cobrança"));
  if (Trecho(header, 77, 79) != QLatin1StringView(banco.codigo)) ErroBancoRetorno(banco.codigo, banco.nome);
  ConverterLinha(1, {}, [&] {
    cob.DataArquivo = DataRetornoDDMMAA(header, 95);
    // The file number is at 109 to 113 in this layout, not at 390 to 394 as in that of bank 104.
    cob.NumeroArquivo = LerInteiro(Trecho(header, 109, 113).trimmed());
  });
  LerTitulos400(cob, header, retorno, kLeitor, receber, notas);
  return true;
}

}  // namespace cnab341

namespace {
// Adapts a generator that writes bytes to the callers that want a list of lines.
bool Linhas(bool (*gerar)(const cnab341::Banco400&, const ThvCobranca&, SaidaRemessa&),
            const cnab341::Banco400& banco, const ThvCobranca& cob, QStringList& remessa) {
  // Cleared before generating, so an exception leaves an empty list and not the lines of an
  // earlier call.
  remessa.clear();
  SaidaRemessa saida;
  const bool r = gerar(banco, cob, saida);
  // Must come before Bytes, which is read as the finished file.
  saida.Concluir();
  // Latin-1 maps each byte to one character, so an accented letter still takes one column and the
  // positions hold.
  remessa = SepararLinhas(QString::fromLatin1(saida.Bytes()));
  return r;
}
}  // namespace

bool GerarRemessa341(const ThvCobranca& ACobranca, QStringList& Remessa) {
  return Linhas(cnab341::GerarRemessa, cnab341::kItau, ACobranca, Remessa);
}
// Reads from a list already in memory and delivers the titles to ACobranca through ParaTitulos.
// Avisos may be null, as it is for a plain read that takes no notes.
bool LerRetorno341(ThvCobranca& ACobranca, const QStringList& Retorno, AvisosRetorno* Avisos) {
  FonteLista fonte(Retorno);
  NotasLeitura notas(Avisos);
  return cnab341::LerRetorno(cnab341::kItau, ACobranca, fonte, ParaTitulos(ACobranca), notas);
}
bool GerarRemessa653(const ThvCobranca& ACobranca, QStringList& Remessa) {
  return Linhas(cnab341::GerarRemessa, cnab341::kIndusval, ACobranca, Remessa);
}
// Follows the same path with kIndusval, so the header must carry 653 at columns 77 to 79; a return
// of bank 341 is refused although its layout is the same.
bool LerRetorno653(ThvCobranca& ACobranca, const QStringList& Retorno, AvisosRetorno* Avisos) {
  FonteLista fonte(Retorno);
  NotasLeitura notas(Avisos);
  return cnab341::LerRetorno(cnab341::kIndusval, ACobranca, fonte, ParaTitulos(ACobranca), notas);
}

}  // namespace varno::bankslips
