// CNAB 240 remittance and return files of bank 104 (Caixa), and the layout choice
// of the bank's two file operations.
#include <QStringList>

#include <cmath>
#include <cstring>
#include <memory>
#include <optional>
#include <utility>

#include "bankslips/files/ArquivosBancos.h"
#include "bankslips/files/Cnab240Banco104.h"
#include "bankslips/files/Comum.h"

namespace varno::bankslips {

using namespace cnab;

namespace cnab104 {

namespace {

// Null means that the occurrence has no movement code here; GerarRemessa240 tests for it before it
// writes the title's segments. Waiving interest and changing the payer's name or address share
// code 31.
const char* Movimento(TTipoOcorrencia o) {
  switch (o) {
    case toRemessaRegistrar: return "01";
    case toRemessaBaixar: return "02";
    case toRemessaConcederAbatimento: return "04";
    case toRemessaCancelarAbatimento: return "05";
    case toRemessaAlterarVencimento: return "06";
    case toRemessaConcederDesconto: return "07";
    case toRemessaCancelarDesconto: return "08";
    case toRemessaProtestar: return "09";
    case toRemessaCancelarInstrucaoProtesto: return "10";
    case toRemessaDispensarJuros:
    case toRemessaAlterarNomeEnderecoSacado: return "31";
    default: return nullptr;
  }
}

// A kind without a code of its own goes out as "99", so an unlisted kind does not stop the file.
const char* Especie(TEspecieDocumento e) {
  switch (e) {
    case edCheque: return "01";
    case edDuplicataMercantil: return "02";
    case edDuplicataMercantialIndicacao: return "03";
    case edDuplicataServico: return "04";
    case edDuplicataServicoIndicacao: return "05";
    case edDuplicataRural: return "06";
    case edLetraCambio: return "07";
    case edNotaCreditoComercial: return "08";
    case edNotaCreditoExportacao: return "09";
    case edNotaCreditoIndustrial: return "10";
    case edNotaCreditoRural: return "11";
    case edNotaPromissoria: return "12";
    case edNotaPromissoriaRural: return "13";
    case edTriplicataMercantil: return "14";
    case edTriplicataServico: return "15";
    case edNotaSeguro: return "16";
    case edRecibo: return "17";
    case edFatura: return "18";
    case edNotaDebito: return "19";
    case edApoliceSeguro: return "20";
    case edMensalidadeEscolar: return "21";
    case edParcelaConsorcio: return "22";
    default: return "99";
  }
}

// Unlike Especie, there is no fallback code: a value outside the four cases raises with both
// numbers of the title, since who issues the slip cannot be left open.
const char* Emissao(const ThvTitulo& t) {
  switch (t.EmissaoBoleto) {
    case ebBancoEmite: return "11";
    case ebClienteEmite: return "22";
    case ebBancoReemite: return "41";
    case ebBancoNaoReemite: return "52";
  }
  throw Exception(
      QStringLiteral("Identificação inválida de emissão de boleto em remessa - Nosso número: %1 / Seu número: %2")
          .arg(t.NossoNumero, t.SeuNumero));
}

// The fallback differs between the two parties: "3" for the beneficiary here, "9" for the payer in
// InscricaoSacado240. The two functions are therefore not interchangeable.
const char* InscricaoCedente240(TTipoInscricao tipo) {
  return tipo == tiPessoaFisica ? "1" : tipo == tiPessoaJuridica ? "2" : "3";
}

const char* InscricaoSacado240(TTipoInscricao tipo) {
  return tipo == tiPessoaFisica ? "1" : tipo == tiPessoaJuridica ? "2" : "9";
}

// Several codes may share one occurrence, as 6 and 17 do for a settled title and 3 and 30 for a
// refused one. A code not listed becomes toRetornoOutrasOcorrencias, so an unknown number does not
// stop the read; text that is no number has already raised in LerInteiro.
TTipoOcorrencia OcorrenciaRetorno(int codigo) {
  switch (codigo) {
    case 2: return toRetornoRegistroConfirmado;
    case 3: case 30: return toRetornoRegistroRecusado;
    case 6: case 17: return toRetornoLiquidado;
    case 9: return toRetornoBaixado;
    case 12: return toRetornoRecebimentoInstrucaoConcederAbatimento;
    case 13: return toRetornoRecebimentoInstrucaoCancelarAbatimento;
    case 14: return toRetornoRecebimentoInstrucaoAlterarVencimento;
    case 19: return toRetornoRecebimentoInstrucaoProtestar;
    case 20: return toRetornoRecebimentoInstrucaoSustarProtesto;
    case 23: return toRetornoEncaminhadoACartorio;
    case 24: return toRetornoRetiradoDeCartorio;
    case 25: return toRetornoProtestado;
    case 26: return toRetornoComandoRecusado;
    case 27: return toRetornoRecebimentoInstrucaoAlterarDados;
    case 28: return toRetornoDebitoTarifas;
    case 36: return toRetornoRecebimentoInstrucaoConcederDesconto;
    case 37: return toRetornoRecebimentoInstrucaoCancelarDesconto;
    case 43: return toRetornoProtestoOuSustacaoEstornado;
    case 44: return toRetornoBaixaOuLiquidacaoEstornada;
    case 45: return toRetornoDadosAlterados;
    default: return toRetornoOutrasOcorrencias;
  }
}

// Whole days from one date to a later one.
qint64 Dias(TDateTime de, TDateTime ate) { return static_cast<qint64>(std::trunc(ate - de)); }

using C = const Campo&;

// A piece of a field's slot: from its own position `de` (from 0), `n` long.
Campo Parte(C c, int de, int n) { return Campo(c.Dados() + de, n, Preenche::Zeros); }

// "1", the date (zeros for none) and the amount in 15 when there is an amount; else the
// code for none and zeros.
void BlocoValorData(const ThvTitulo& t, Currency valor, TDateTime data, char semValor, const char* campo, C c) {
  // The slot is 24 characters: 1 for the code, 8 for the date and 15 for the amount, which matches
  // positions 118-141 and 142-165 of segment P. A width change there must be repeated in the
  // offsets here. Zero and negative amounts take the path below.
  if (valor > Currency()) {
    c.Dados()[0] = '1';
    if (data == 0)
      Parte(c, 1, 8).Ascii("00000000");
    else
      EscreverDDMMAAAA(data, Parte(c, 1, 8));
    EscreverCentavos(valor, t, campo, Parte(c, 9, 15));
    return;
  }
  c.Dados()[0] = semValor;
  // The 23 zeros cover date and amount together, so a title without interest gives "4" and 23
  // zeros, and one without discount gives 24 zeros.
  std::memset(c.Dados() + 1, '0', 23);
}

// The two blocks share one layout but not the code for none: '4' for interest, '0' for discount.
void BlocoJuros(const Ctx240& x, C c) { BlocoValorData(x.t, x.t.ValorMoraJuros, x.t.DataMoraJuros, '4', "Juros de mora", c); }
void BlocoDesconto(const Ctx240& x, C c) { BlocoValorData(x.t, x.t.ValorDesconto, x.t.DataDesconto, '0', "Desconto", c); }

// "1" and the whole days from the due date to a later date in the given digits (more
// days than the digits hold are refused); else the code for none.
void BlocoPrazo(const ThvTitulo& t, TDateTime data, const char* campo, const char* semPrazo, C c) {
  // A date on or before the due date, the empty date 0 included, means no deadline. Ten days after
  // the due date gives "110" in the three characters for protest and "1010" in the four for
  // write-off.
  if (data > t.DataVencimento) {
    const qint64 dias = Dias(t.DataVencimento, data);
    // One character goes to the leading code, so protest holds up to 99 days and write-off up to
    // 999. The check comes before anything is written, as the cast below would not notice a number
    // that is too wide.
    CaberNumero(&t, campo, dias, c.Largura() - 1);
    c.Dados()[0] = '1';
    Parte(c, 1, c.Largura() - 1).Numero(static_cast<std::uint64_t>(dias));
    return;
  }
  c.Ascii(semPrazo);
}

// The texts for none have the full width of their slot, three and four characters, because they
// replace the code and the days together.
void BlocoProtesto(const Ctx240& x, C c) { BlocoPrazo(x.t, x.t.DataProtesto, "Dias para protesto", "300", c); }
void BlocoBaixa(const Ctx240& x, C c) { BlocoPrazo(x.t, x.t.DataBaixa, "Dias para baixa", "2000", c); }

using F = CampoRegistro<Ctx240>;
using P = Preenche;

// The account belongs to the title in the context, so the same field functions serve the headers,
// where that title is the first one, and segment P, where it is the title being written.
const ThvContaBancaria& Conta(const Ctx240& c) { return c.t.Cedente.ContaBancaria; }

// Account fields of the headers and of segment P (the title's own, or the first
// title's in the headers).
void Agencia(const Ctx240& c, C o) { TextoQueCabe(&c.t, "Agência", Conta(c).CodigoAgencia, o); }
void DigitoAgencia(const Ctx240& c, C o) { TextoQueCabe(&c.t, "Dígito da agência", Conta(c).DigitoAgencia, o); }
void NumeroConta(const Ctx240& c, C o) { TextoQueCabe(&c.t, "Conta", Conta(c).NumeroConta, o); }
void DigitoConta(const Ctx240& c, C o) { TextoQueCabe(&c.t, "Dígito da conta", Conta(c).DigitoConta, o); }
// Taken from the context and not worked out here: whoever builds a Ctx240 for a header or segment
// P must fill dvContaAgencia first. The trailers do not use it.
void DvAgenciaConta(const Ctx240& c, C o) { o.Texto(c.dvContaAgencia); }
void CpfCnpjCedente(const Ctx240& c, C o) { TextoQueCabe(&c.t, "CPF/CNPJ do beneficiário", c.t.Cedente.NumeroCPFCGC, o); }
void CodigoCedente(const Ctx240& c, C o) { TextoQueCabe(&c.t, "Código do beneficiário", c.t.Cedente.CodigoCedente, o); }
void InscricaoCedente(const Ctx240& c, C o) { o.Ascii(InscricaoCedente240(c.t.Cedente.TipoInscricao)); }
void NumeroArquivo(const Ctx240& c, C o) {
  // No title is passed, since the number belongs to the whole file. The slot is 6 wide in the file
  // header and 8 in the batch header, and the file header is built first, so the limit in practice
  // is 999999.
  CaberNumero(nullptr, "Número do arquivo", c.cob.NumeroArquivo, o.Largura());
  o.Numero(static_cast<std::uint64_t>(c.cob.NumeroArquivo));
}
// Each trailer has its own total; GerarRemessa240 raises the count between the two records.
void Registros(const Ctx240& c, C o) { o.Numero(static_cast<std::uint64_t>(c.registros)); }

// File header, with positions from 1 that join without gaps up to 240. LerRetorno240 reads the
// beneficiary back from positions 18 to 102 of a return header, so a change in those fields
// belongs in both places. Position 143 tells the direction: "1" is written here and '2' is
// required on reading.
constexpr F kHeaderArquivo[] = {
    F::lit(1, 3, "104"),
    F::lit(4, 7, "0000"),
    F::lit(8, 8, "0"),
    F::brancos(9, 17),
    F::val(18, 18, P::Exato, InscricaoCedente),
    F::val(19, 32, P::Zeros, CpfCnpjCedente),
    F::val(33, 48, P::Zeros, CodigoCedente),
    F::brancos(49, 52),
    F::val(53, 57, P::Zeros, Agencia),
    F::val(58, 58, P::Zeros, DigitoAgencia),
    F::val(59, 70, P::Zeros, NumeroConta),
    F::val(71, 71, P::Zeros, DigitoConta),
    F::val(72, 72, P::Exato, DvAgenciaConta),
    F::val(73, 102, P::Brancos, [](const Ctx240& c, C o) { o.Texto(c.t.Cedente.Nome); }),
    F::lit(103, 132, "CAIXA ECONOMICA FEDERAL", P::Brancos),
    F::brancos(133, 142),
    F::lit(143, 143, "1"),
    F::val(144, 151, P::Exato, [](const Ctx240& c, C o) { EscreverDDMMAAAA(c.cob.DataArquivo, o); }),
    F::val(152, 157, P::Exato, [](const Ctx240& c, C o) { EscreverHHMMSS(c.cob.DataArquivo, o); }),
    F::val(158, 163, P::Zeros, NumeroArquivo),
    F::lit(164, 166, "030"),
    F::zeros(167, 171),
    F::brancos(172, 191),
    F::val(192, 211, P::Brancos, [](const Ctx240& c, C o) {
      o.Ascii(c.cob.TipoMovimento == tmRemessaTeste ? "REMESSA-TESTE" : "");
    }),
    F::brancos(212, 240),
};

// Batch header. The CPF/CNPJ is 15 wide here against 14 in the file header, so the fields from the
// beneficiary's code to the name sit one position further right than there; positions cannot be
// copied from one table to the other. "R" and "01" at 9-11 mark a remittance, where a return has
// "T01". The file number at 184 and the date at 192 are read from the same positions in a return.
constexpr F kHeaderLote[] = {
    F::lit(1, 3, "104"),
    F::lit(4, 7, "0001"),
    F::lit(8, 8, "1"),
    F::lit(9, 9, "R"),
    F::lit(10, 11, "01"),
    F::lit(12, 13, "00"),
    F::lit(14, 16, "020"),
    F::lit(17, 17, " "),
    F::val(18, 18, P::Exato, InscricaoCedente),
    F::val(19, 33, P::Zeros, CpfCnpjCedente),
    F::val(34, 49, P::Zeros, CodigoCedente),
    F::brancos(50, 53),
    F::val(54, 58, P::Zeros, Agencia),
    F::val(59, 59, P::Zeros, DigitoAgencia),
    F::val(60, 71, P::Zeros, NumeroConta),
    F::val(72, 72, P::Zeros, DigitoConta),
    F::val(73, 73, P::Exato, DvAgenciaConta),
    F::val(74, 103, P::Brancos, [](const Ctx240& c, C o) { o.Texto(c.t.Cedente.Nome); }),
    F::brancos(104, 143),
    F::brancos(144, 183),
    F::val(184, 191, P::Zeros, NumeroArquivo),
    F::val(192, 199, P::Exato, [](const Ctx240& c, C o) { EscreverDDMMAAAA(c.cob.DataArquivo, o); }),
    F::brancos(200, 207),
    F::brancos(208, 240),
};

// Segment P holds the title itself and comes just before its segment Q. The sequence at 9-13 is 2
// * indice + 1, with Q taking the next number: title 0 has 1 and 2, title 3 has 7 and 8. SeuNumero
// is written twice, in 11 zero-filled positions at 63 and in 25 blank-filled ones at 196. The
// blocks at 118, 142, 221 and 224 each fill code and value together, so their widths are tied to
// the code of the Bloco functions.
constexpr F kSegmentoP[] = {
    F::lit(1, 3, "104"),
    F::lit(4, 7, "0001"),
    F::lit(8, 8, "3"),
    F::val(9, 13, P::Zeros, [](const Ctx240& c, C o) { o.Numero(2 * static_cast<std::uint64_t>(c.indice) + 1); }),
    F::lit(14, 14, "P"),
    F::lit(15, 15, " "),
    F::val(16, 17, P::Exato, [](const Ctx240& c, C o) { o.Ascii(c.movimento); }),
    F::val(18, 22, P::Zeros, Agencia),
    F::val(23, 23, P::Zeros, DigitoAgencia),
    F::val(24, 35, P::Zeros, NumeroConta),
    F::val(36, 36, P::Zeros, DigitoConta),
    F::val(37, 37, P::Exato, DvAgenciaConta),
    F::brancos(38, 46),
    F::val(47, 57, P::Zeros, [](const Ctx240& c, C o) {
      CaberNossoNumero(c.t, o.Largura(), true);
      o.Texto(c.t.NossoNumero);
    }),
    F::lit(58, 58, "1"),
    F::lit(59, 59, "1"),
    F::lit(60, 60, "1"),
    F::val(61, 62, P::Exato, [](const Ctx240& c, C o) { o.Ascii(Emissao(c.t)); }),
    F::val(63, 73, P::Zeros, [](const Ctx240& c, C o) { o.Texto(c.t.SeuNumero); }),
    F::brancos(74, 77),
    F::val(78, 85, P::Exato, [](const Ctx240& c, C o) { EscreverDDMMAAAA(c.t.DataVencimento, o); }),
    F::val(86, 100, P::Zeros, [](const Ctx240& c, C o) { EscreverCentavos(c.t.ValorDocumento, c.t, "Valor do documento", o); }),
    F::zeros(101, 105),
    F::lit(106, 106, " "),
    F::val(107, 108, P::Exato, [](const Ctx240& c, C o) { o.Ascii(Especie(c.t.EspecieDocumento)); }),
    F::val(109, 109, P::Exato, [](const Ctx240& c, C o) { o.Ascii(c.t.AceiteDocumento == adSim ? "A" : "N"); }),
    F::val(110, 117, P::Exato, [](const Ctx240& c, C o) { EscreverDDMMAAAA(c.t.DataDocumento, o); }),
    F::val(118, 141, P::Exato, BlocoJuros),
    F::val(142, 165, P::Exato, BlocoDesconto),
    F::val(166, 180, P::Zeros, [](const Ctx240& c, C o) { EscreverCentavos(c.t.ValorIOF, c.t, "IOF", o); }),
    F::val(181, 195, P::Zeros, [](const Ctx240& c, C o) { EscreverCentavos(c.t.ValorAbatimento, c.t, "Abatimento", o); }),
    F::val(196, 220, P::Brancos, [](const Ctx240& c, C o) { o.Texto(c.t.SeuNumero); }),
    F::val(221, 223, P::Exato, BlocoProtesto),
    F::val(224, 227, P::Exato, BlocoBaixa),
    F::lit(228, 229, "09"),
    F::brancos(230, 239),
    F::lit(240, 240, " "),
};

// Segment Q holds the payer. It repeats the movement code of its P and takes the even sequence
// number after it, so the two must be written as a pair from the same context. The CPF/CNPJ goes
// through TextoQueCabe, while name, district and city are written with Texto directly.
constexpr F kSegmentoQ[] = {
    F::lit(1, 3, "104"),
    F::lit(4, 7, "0001"),
    F::lit(8, 8, "3"),
    F::val(9, 13, P::Zeros, [](const Ctx240& c, C o) { o.Numero(2 * static_cast<std::uint64_t>(c.indice) + 2); }),
    F::lit(14, 14, "Q"),
    F::lit(15, 15, " "),
    F::val(16, 17, P::Exato, [](const Ctx240& c, C o) { o.Ascii(c.movimento); }),
    F::val(18, 18, P::Exato, [](const Ctx240& c, C o) { o.Ascii(InscricaoSacado240(c.t.Sacado.TipoInscricao)); }),
    F::val(19, 33, P::Zeros, [](const Ctx240& c, C o) { TextoQueCabe(&c.t, "CPF/CNPJ do pagador", c.t.Sacado.NumeroCPFCGC, o); }),
    F::val(34, 73, P::Brancos, [](const Ctx240& c, C o) { o.Texto(c.t.Sacado.Nome); }),
    F::val(74, 113, P::Brancos, [](const Ctx240& c, C o) { EscreverEndereco(c.t.Sacado, o); }),
    F::val(114, 128, P::Brancos, [](const Ctx240& c, C o) { o.Texto(c.t.Sacado.Endereco.Bairro); }),
    F::val(129, 136, P::EsquerdaZeros, [](const Ctx240& c, C o) { o.Texto(c.t.Sacado.Endereco.CEP.Texto()); }),
    F::val(137, 151, P::Brancos, [](const Ctx240& c, C o) { o.Texto(c.t.Sacado.Endereco.Cidade); }),
    F::val(152, 153, P::DireitaBrancos, [](const Ctx240& c, C o) { o.Texto(c.t.Sacado.Endereco.Estado.Texto()); }),
    F::lit(154, 154, "0"),
    F::zeros(155, 169),
    F::brancos(170, 209),
    F::brancos(210, 212),
    F::brancos(213, 232),
    F::brancos(233, 240),
};

// The count at 18-23 covers this batch: two segments for each title plus the batch header and this
// trailer, so 3 titles give 8.
constexpr F kTrailerLote[] = {
    F::lit(1, 3, "104"),
    F::lit(4, 7, "0001"),
    F::lit(8, 8, "5"),
    F::brancos(9, 17),
    F::val(18, 23, P::Zeros, Registros),
    F::zeros(24, 29),
    F::zeros(30, 46),
    F::brancos(47, 69),
    F::zeros(70, 75),
    F::zeros(76, 92),
    F::brancos(93, 123),
    F::brancos(124, 240),
};

// Here the count sits at 24-29 and covers the whole file, 10 for 3 titles, while 18-23 holds the
// fixed number of batches, 1.
constexpr F kTrailerArquivo[] = {
    F::lit(1, 3, "104"),
    F::lit(4, 7, "9999"),
    F::lit(8, 8, "9"),
    F::brancos(9, 17),
    F::lit(18, 23, "000001"),
    F::val(24, 29, P::Zeros, Registros),
    F::brancos(30, 35),
    F::brancos(36, 240),
};

// Called for the first title before the headers are written and again for each title in the loop,
// because a collection may mix banks and the records carry a fixed "104".
void ExigirBanco104(const ThvTitulo& t) {
  // The code is kept as three characters or empty, so no adjustment is needed.
  if (t.Cedente.ContaBancaria.Banco.Codigo() != QLatin1StringView(kCodigo))
    throw Exception(QStringLiteral("O título (Nosso Número: %1) não pertence ao banco %2 (%3)")
                        .arg(t.NossoNumero, QLatin1String(kCodigo), QLatin1String(kNome)));
}

// Segment T: the title, its due date and face value, and the payer.
void ConverterT(QStringView l, CamposRetorno& c) {
  // Views of l are stored in c.textos, here and below, so c may be used only while the line
  // exists. A blank or non-numeric code raises.
  c.ocorrencia = OcorrenciaRetorno(LerInteiro(Trecho(l, 16, 17)));
  // The our number takes the same eleven positions the remittance writes.
  c.textos[txNossoNumero] = Trecho(l, 47, 57);
  c.textos[txSeuNumero] = Trecho(l, 59, 69);
  // The due date must be a real one: zeros or blanks raise here, unlike the credit date of segment
  // U.
  c.vencimento = DataRetornoDDMMAAAA(l, 74);
  c.valores[vlDocumento] = ValorLido(l, 82, 96);
  c.inscricaoSacado = InscricaoLida(Trecho(l, 133, 133), "1", "2");
  c.textos[txSacadoCPF] = Trecho(l, 134, 148);
  // Trimming a view yields another view of the same line, so the name needs no copy.
  c.textos[txSacadoNome] = Trecho(l, 149, 188).trimmed();
  c.valores[vlDespesaCobranca] = ValorLido(l, 199, 213);
  c.textos[txMotivo] = Trecho(l, 214, 223);
}

// Segment U: what was paid and when it was credited.
void ConverterU(QStringView l, CamposRetorno& c) {
  // These six amounts and the credit date are the fields that LerRetorno240 copies from the U into
  // the title. A field added here is lost unless it is added to that copy as well.
  c.valores[vlMoraJuros] = ValorLido(l, 18, 32);
  c.valores[vlDesconto] = ValorLido(l, 33, 47);
  c.valores[vlAbatimento] = ValorLido(l, 48, 62);
  c.valores[vlIOF] = ValorLido(l, 63, 77);
  c.valores[vlOutrasDespesas] = ValorLido(l, 108, 122, true);
  c.valores[vlOutrosCreditos] = ValorLido(l, 123, 137, true);
  // An occurrence without payment leaves zeros or blanks, which become 0 and not an error.
  c.credito = DataCreditoDDMMAAAA(l, 146);
}

// A segment T or U read and converted, waiting for the other segment of its title.
// The converted texts are views of its line.
struct Segmento {
  // The views in campos point into this text. Moving a Segmento hands over the QString's buffer
  // without moving the characters, so the views stay valid; changing linha after the conversion
  // would break them.
  QString linha;
  int numero = 0;      // line in the file
  int sequencia = 0;   // the record's sequence in the batch (9-13)
  bool t = false;      // T, else U
  CamposRetorno campos;
};

// The record's sequence in the batch: five digits, as the bank numbers its records
// (the pairing of T and U rests on it).
int SequenciaNoLote(QStringView l) {
  // Stricter than LerInteiro, which would take blanks and a sign: "   12" raises here. The caller
  // has already found a segment letter at position 14, so the five characters exist.
  const QStringView s = Trecho(l, 9, 13);
  int v = 0;
  for (QChar c : s) {
    if (c < u'0' || c > u'9')
      throw EConvertError(QStringLiteral("'%1' não é uma sequência de registro válida").arg(s));
    v = v * 10 + (c.unicode() - u'0');
  }
  return v;
}

// Whether a U belongs to a T. The bank numbers the records of a batch, the U right
// after its T; a U before its T is recognised by those numbers as well, and a U
// numbered like its T is taken as its own.
bool MesmoTitulo(const Segmento& t, const Segmento& u) {
  // T 7 pairs with U 8 or U 7, but not with U 9, nor with U 6.
  return u.sequencia == t.sequencia + 1 || u.sequencia == t.sequencia;
}

QStringView NossoNumeroT(QStringView l) { return NossoNumeroDaLinha(l, 47, 57); }

// A detail line that is neither T nor U carries no title of this layout.
QString MotivoIgnorada(const QString& l) {
  // Position 14 is index 13, so a shorter line must leave before the at(13) below.
  if (l.size() < 14)
    return QStringLiteral(": registro de %1 caracteres, curto demais para um segmento; linha ignorada").arg(l.size());
  QString m = QStringLiteral(": segmento \"%1\" não é lido no retorno").arg(l.at(13));
  if (l.size() != 240) m += QStringLiteral(" (registro de %1 caracteres)").arg(l.size());
  return m + QStringLiteral("; linha ignorada");
}

}  // namespace

// The spans refer to constant tables that live as long as the program, so a caller may keep them.
std::span<const F> HeaderArquivo240() { return kHeaderArquivo; }
std::span<const F> HeaderLote240() { return kHeaderLote; }
std::span<const F> SegmentoP() { return kSegmentoP; }
std::span<const F> SegmentoQ() { return kSegmentoQ; }
std::span<const F> TrailerLote240() { return kTrailerLote; }
std::span<const F> TrailerArquivo240() { return kTrailerArquivo; }

QString DigitoAgenciaConta(const ThvContaBancaria& conta) {
  // Both parts are brought to the widths of the record, 5 and 12, before the digit is worked out
  // over the joined text. The result depends on these two fields alone, which is why
  // GerarRemessa240 compares just them to decide whether to work it out again.
  return DigitoMod11(AjustarCampo(conta.CodigoAgencia, 5) + AjustarCampo(conta.NumeroConta, 12), 9, false);
}

bool GerarRemessa240(const ThvCobranca& ACobranca, SaidaRemessa& Remessa) {
  const int n = ACobranca.Titulos.Count();
  // The headers take their account from a title, so an empty collection cannot give even an empty
  // file.
  if (n == 0) throw Exception(QStringLiteral("Não há títulos para gerar remessa"));
  const ThvTitulo& primeiro = ACobranca.Titulos[0];
  ExigirBanco104(primeiro);
  // Two segments for each title must fit the five-digit sequence, hence a limit checked before the
  // first record is written.
  if (n > kMaximoTitulos240)
    throw Exception(QStringLiteral("Uma remessa CNAB 240 comporta até %1 títulos (o lote único numera seus "
                                   "registros com 5 dígitos); a coleção tem %2")
                        .arg(kMaximoTitulos240)
                        .arg(n));
  // n titles give 2n + 4 records: two segments each, two headers and two trailers. At 242 bytes
  // apiece, 3 titles reserve 10 * 242 = 2420 bytes.
  Remessa.Reservar(static_cast<qsizetype>(2 * n + 4) * 242);
  const Ctx240 cab{ACobranca, primeiro, 0, nullptr, DigitoAgenciaConta(primeiro.Cedente.ContaBancaria)};
  MontarRegistro<Ctx240>(kHeaderArquivo, cab, 240, Remessa);
  MontarRegistro<Ctx240>(kHeaderLote, cab, 240, Remessa);
  // Kept as strings of their own and not as references into the first title, which may be freed
  // during the loop.
  QString agencia = primeiro.Cedente.ContaBancaria.CodigoAgencia;
  QString numeroConta = primeiro.Cedente.ContaBancaria.NumeroConta;
  QString dv = cab.dvContaAgencia;
  for (int i = 0; i < n; ++i) {
    PrefetchTitulo(ACobranca.Titulos, i + 2);
    const ThvTitulo& t = ACobranca.Titulos[i];
    // Titles are checked as they are reached. An exception at the fifth one leaves the headers and
    // four titles in Remessa, so the caller must discard it then.
    ExigirBanco104(t);
    Ctx240 ctx{ACobranca, t, i, Movimento(t.TipoOcorrencia), {}};
    // Must come before segment P, whose field at 16-17 would otherwise write a null text.
    if (!ctx.movimento) ErroOcorrenciaInvalida(t);
    // Segment P writes the due date and counts the protest and write-off days from it.
    ExigirVencimento(t);
    // The titles of a file mostly share one account: its digit is worked out once.
    const ThvContaBancaria& conta = t.Cedente.ContaBancaria;
    // Compared with the last account used, not with the first title's: for accounts A, A, B, A the
    // digit is worked out for the header, at B and again at the last A.
    if (conta.CodigoAgencia != agencia || conta.NumeroConta != numeroConta) {
      agencia = conta.CodigoAgencia;
      numeroConta = conta.NumeroConta;
      dv = DigitoAgenciaConta(conta);
    }
    ctx.dvContaAgencia = dv;
    MontarRegistro<Ctx240>(kSegmentoP, ctx, 240, Remessa);
    MontarRegistro<Ctx240>(kSegmentoQ, ctx, 240, Remessa);
  }
  // The first title is reached again: a title built from a return record may have
  // been freed while the others were written (ThvTituloList).
  Ctx240 fim{ACobranca, ACobranca.Titulos[0], 0, nullptr, {}, 2 * n + 2};
  MontarRegistro<Ctx240>(kTrailerLote, fim, 240, Remessa);
  // The batch total becomes the file total by adding the file header and file trailer: 8 becomes
  // 10 for 3 titles.
  fim.registros += 2;
  MontarRegistro<Ctx240>(kTrailerArquivo, fim, 240, Remessa);
  return true;
}

bool LerRetorno240(ThvCobranca& ACobranca, FonteRetorno& Retorno, const ReceberTitulo& receber, NotasLeitura& notas) {
  const QString header = CabecalhoRetorno(ACobranca, Retorno);
  // The length comes first, so the positions tested next belong to a record of the right size;
  // direction, bank and record type follow, each with its own message.
  ConferirTamanho(ACobranca, header, 240, laCNAB240);
  if (CaractereEm(header, 143) != u'2')
    throw Exception(ACobranca.NomeArquivo +
                    QStringLiteral(" não é um arquivo de retorno de cobrança com layout CNAB240"));
  if (Trecho(header, 1, 3) != QLatin1StringView(kCodigo)) ErroBancoRetorno(kCodigo, QLatin1String(kNome));
  if (CaractereEm(header, 8) != u'0')
    throw Exception(QStringLiteral(
        "Este não é um registro HEADER válido para arquivo de retorno de cobrança com layout CNAB240"));

  // Beneficiary of every title, from the file header.
  auto dados = std::make_shared<DadosRetorno>();
  dados->leitor = DadosRetorno::Leitor::Cnab240Banco104;
  dados->inscricaoCedente = InscricaoLida(Trecho(header, 18, 18), "1", "2");
  dados->cpfCnpjCedente = Cortar(header, 19, 32);
  dados->codigoCedente = Cortar(header, 33, 48);
  dados->agencia = Cortar(header, 53, 57);
  dados->digitoAgencia = Cortar(header, 58, 58);
  dados->conta = Cortar(header, 59, 70);
  dados->digitoConta = Cortar(header, 71, 71);
  dados->nomeCedente = Cortar(header, 73, 102).trimmed();
  dados->codigoBanco = Cortar(header, 1, 3);

  QString lote;
  Retorno.Proxima(lote);
  // The batch header is the second line. An empty lote gives an empty slice, which fails this test
  // as well.
  if (Trecho(lote, 9, 11) != QLatin1StringView("T01"))
    throw Exception(QStringLiteral("Este não é um lote de retorno de cobrança"));
  // The batch header gives date and number for the whole collection. Both conversions run under
  // line number 2, and a bad date or number stops the read before the first title.
  ConverterLinha(2, {}, [&] {
    ACobranca.DataArquivo = DataRetornoDDMMAAAA(lote, 192);
    ACobranca.NumeroArquivo = LerInteiro(Trecho(lote, 184, 191).trimmed());
  });

  // Details up to the batch trailer and the file trailer, which close the file. A
  // title is its T and its U together: a segment waits (at most one at a time) for
  // the other one. One that finds no partner is never made into a title with the
  // other segment's values missing or taken from another title: it stops the plain
  // read, and is noted when the caller takes notes.
  JanelaLinhas janela(Retorno, 2, 2);
  std::optional<Segmento> espera;
  // Reached in two ways: another segment arrives that does not pair, or the file ends. Only a T
  // can name its our number. In a strict read the exception ends the work, but titles already
  // given to receber stay delivered.
  const auto sozinho = [&](const Segmento& s) {
    const QString local = s.t ? LocalLinha(s.numero, NossoNumeroT(s.linha)) : LocalLinha(s.numero);
    const QString falta = s.t ? QStringLiteral(": segmento T sem o segmento U do seu título")
                              : QStringLiteral(": segmento U sem o segmento T do seu título");
    if (notas.Estrita()) throw Exception(local + falta);
    notas.Anotar(local + falta + (s.t ? QStringLiteral("; título não lido") : QStringLiteral("; linha ignorada")));
  };
  const auto titulo = [&](const Segmento& t, const Segmento& u) {
    // Starts from the T, so texts, due date and collection expense come from it, and only the U's
    // own values are laid over it. The title carries the line number of its T even when the U came
    // first.
    CamposRetorno c = t.campos;
    for (ValorRetorno v : {vlMoraJuros, vlDesconto, vlAbatimento, vlIOF, vlOutrasDespesas, vlOutrosCreditos})
      c.valores[v] = u.campos.valores[v];
    c.credito = u.campos.credito;
    c.linha = t.numero;
    // The texts in c are views of the T's line, so this call must happen while both segments still
    // exist, before espera is reset.
    receber(TituloRetorno(dados, c));
  };
  Segmento atual;
  const auto detalhe = [&](QString&& linha, int n) {
    RecusarLinhaEmBranco(linha, n);
    atual.linha = std::move(linha);
    const QString& l = atual.linha;
    const QChar segmento = CaractereEm(l, 14);
    if (segmento != u'T' && segmento != u'U') {
      // A waiting segment is left as it is, so a T still finds its U when an ignored line stands
      // between them.
      notas.Anotar(LocalLinha(n) + MotivoIgnorada(l));
      return;
    }
    atual.numero = n;
    atual.t = segmento == u'T';
    // Cleared for each line because atual is reused: after a completed pair it still holds the
    // earlier segment's values.
    atual.campos = CamposRetorno();
    // A U's own record has no our number: its T's, when that T is waiting for it.
    QStringView nosso = atual.t ? NossoNumeroT(l) : QStringView();
    // The sequence is read before length and fields are checked: it shows whether the waiting T is
    // this U's partner, and thus whether its our number may be named in the messages of the checks
    // that follow.
    ConverterLinha(n, nosso, [&] { atual.sequencia = SequenciaNoLote(l); });
    if (!atual.t && espera && espera->t && MesmoTitulo(*espera, atual)) nosso = NossoNumeroT(espera->linha);
    ExigirTamanhoLinha(l, 240, n, nosso);
    ConverterLinha(n, nosso, [&] { (atual.t ? ConverterT : ConverterU)(l, atual.campos); });

    // Two segments of the same kind can never pair. For opposite kinds the order of arrival does
    // not matter, as t and u are sorted out by kind first.
    if (espera && espera->t != atual.t) {
      const Segmento& t = atual.t ? atual : *espera;
      const Segmento& u = atual.t ? *espera : atual;
      if (MesmoTitulo(t, u)) {
        titulo(t, u);
        espera.reset();
        return;
      }
    }
    // The older segment is given up and the new one waits. With T 1, T 3, U 4 the first T is
    // reported alone when T 3 arrives, and then 3 and 4 make a title.
    if (espera) sozinho(*espera);
    espera = std::move(atual);
    atual = Segmento();
  };
  QString linha;
  while (janela.Proxima(linha)) detalhe(std::move(linha), janela.Numero());

  // The file ends with the batch trailer (record type 5) and the file trailer (9).
  const std::deque<QString>& finais = janela.Finais();
  // A last line that is not type 9 means that the file was cut short, which is told apart from a
  // missing batch trailer below.
  if (finais.empty() || CaractereEm(finais.back(), 8) != u'9') ErroArquivoIncompleto(ACobranca);
  const int linhaTrailer = janela.NumeroFinal(finais.size() - 1);
  ExigirTamanhoLinha(finais.back(), 240, linhaTrailer, {});
  if (finais.size() < 2 || CaractereEm(finais.front(), 8) != u'5') {
    // The line before the file trailer is then one more detail, read with the others.
    if (finais.size() == 2) detalhe(QString(finais.front()), janela.NumeroFinal(0));
    throw Exception(LocalLinha(linhaTrailer) +
                    QStringLiteral(": falta o registro trailer do lote antes do registro trailer do arquivo"));
  }
  ExigirTamanhoLinha(finais.front(), 240, janela.NumeroFinal(0), {});
  // Done last, once both trailers are accepted: a segment still waiting here can no longer meet
  // its partner.
  if (espera) sozinho(*espera);
  return true;
}

bool GerarRemessa(const ThvCobranca& ACobranca, SaidaRemessa& Remessa) {
  // The layout is the caller's choice here; any value but these two returns false with nothing
  // written.
  switch (ACobranca.LayoutArquivo) {
    case laCNAB240: return GerarRemessa240(ACobranca, Remessa);
    case laCNAB400: return GerarRemessa400(ACobranca, Remessa);
    default: return false;
  }
}

bool LerRetorno(ThvCobranca& ACobranca, FonteRetorno& Retorno, const ReceberTitulo& receber, NotasLeitura& notas) {
  const QString header = CabecalhoRetorno(ACobranca, Retorno);
  const qsizetype tamanho = header.size();
  // The header has already been taken from Retorno, but the layout readers fetch it again, so this
  // source gives it back before the remaining lines.
  FonteComCabecalho fonte(header, Retorno);
  if (tamanho == 240) {
    // The layout is recorded before the read starts, so it stays set even if the read then raises.
    // The length of the header alone decides it.
    ACobranca.LayoutArquivo = laCNAB240;
    return LerRetorno240(ACobranca, fonte, receber, notas);
  }
  if (tamanho == 400) {
    ACobranca.LayoutArquivo = laCNAB400;
    return LerRetorno400(ACobranca, fonte, receber, notas);
  }
  ACobranca.LayoutArquivo = laOutro;
  throw Exception(QStringLiteral("Tamanho de registro inválido: %1").arg(tamanho));
}

}  // namespace cnab104

namespace {
// The file's bytes as the list of lines of the bank operations.
bool Linhas(bool (*gerar)(const ThvCobranca&, SaidaRemessa&), const ThvCobranca& cob, QStringList& remessa) {
  // Cleared first and filled last: if gerar raises, the list stays empty and the partial bytes
  // vanish with saida.
  remessa.clear();
  SaidaRemessa saida;
  const bool r = gerar(cob, saida);
  saida.Concluir();
  // Latin-1 makes one character of each byte, so record positions stay the same in the lines.
  remessa = SepararLinhas(QString::fromLatin1(saida.Bytes()));
  return r;
}
}  // namespace

// This one and GerarRemessaCNAB400 fix the layout whatever LayoutArquivo says; GerarRemessa104
// goes by LayoutArquivo.
bool GerarRemessaCNAB240(const ThvCobranca& ACobranca, QStringList& Remessa) {
  return Linhas(cnab104::GerarRemessa240, ACobranca, Remessa);
}
bool GerarRemessaCNAB400(const ThvCobranca& ACobranca, QStringList& Remessa) {
  return Linhas(cnab104::GerarRemessa400, ACobranca, Remessa);
}
bool GerarRemessa104(const ThvCobranca& ACobranca, QStringList& Remessa) {
  return Linhas(cnab104::GerarRemessa, ACobranca, Remessa);
}

// The layout is fixed here, so a header of another length is refused, while LerRetorno104 chooses
// by that length. Avisos goes into notas, whose Estrita decides whether an unpaired segment raises
// or is noted.
bool LerRetornoCNAB240(ThvCobranca& ACobranca, const QStringList& Retorno, AvisosRetorno* Avisos) {
  FonteLista fonte(Retorno);
  NotasLeitura notas(Avisos);
  return cnab104::LerRetorno240(ACobranca, fonte, ParaTitulos(ACobranca), notas);
}
bool LerRetornoCNAB400(ThvCobranca& ACobranca, const QStringList& Retorno, AvisosRetorno* Avisos) {
  FonteLista fonte(Retorno);
  NotasLeitura notas(Avisos);
  return cnab104::LerRetorno400(ACobranca, fonte, ParaTitulos(ACobranca), notas);
}
bool LerRetorno104(ThvCobranca& ACobranca, const QStringList& Retorno, AvisosRetorno* Avisos) {
  FonteLista fonte(Retorno);
  NotasLeitura notas(Avisos);
  return cnab104::LerRetorno(ACobranca, fonte, ParaTitulos(ACobranca), notas);
}

}  // namespace varno::bankslips
