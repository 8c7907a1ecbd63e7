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

QString OcorrenciaRemessa(TTipoOcorrencia o) {
  switch (o) {
    case toRemessaRegistrar: return QStringLiteral("01");
    case toRemessaBaixar: return QStringLiteral("02");
    case toRemessaConcederAbatimento: return QStringLiteral("04");
    case toRemessaCancelarAbatimento: return QStringLiteral("05");
    case toRemessaAlterarVencimento: return QStringLiteral("06");
    case toRemessaAlterarNumeroControle: return QStringLiteral("08");
    case toRemessaProtestar: return QStringLiteral("09");
    case toRemessaCancelarInstrucaoProtesto: return QStringLiteral("18");
    case toRemessaDispensarJuros: return QStringLiteral("47");
    default: return {};
  }
}

QString EspecieRemessa(TEspecieDocumento e) {
  switch (e) {
    case edDuplicataMercantil:
    case edDuplicataMercantialIndicacao: return QStringLiteral("01");
    case edNotaPromissoria:
    case edNotaPromissoriaRural: return QStringLiteral("02");
    case edNotaSeguro: return QStringLiteral("03");
    case edMensalidadeEscolar: return QStringLiteral("04");
    case edRecibo: return QStringLiteral("05");
    case edContrato: return QStringLiteral("06");
    case edCosseguros: return QStringLiteral("07");
    case edDuplicataServico:
    case edDuplicataServicoIndicacao: return QStringLiteral("08");
    case edLetraCambio: return QStringLiteral("09");
    case edNotaDebito: return QStringLiteral("13");
    default: return QStringLiteral("99");
  }
}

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

TEspecieDocumento EspecieRetorno(const QString& campo) {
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

const ThvContaBancaria& Conta(const Ctx& c) { return c.t.Cedente.ContaBancaria; }

constexpr F kHeader[] = {
    F::lit(1, 1, "0"),
    F::lit(2, 2, "1"),
    F::lit(3, 9, "REMESSA"),
    F::lit(10, 11, "01"),
    F::lit(12, 26, "COBRANCA", P::Brancos),
    F::val(27, 30, P::Zeros, [](const Ctx& c) { return Conta(c).CodigoAgencia; }),
    F::lit(31, 32, "00"),
    F::val(33, 37, P::Zeros, [](const Ctx& c) { return Conta(c).NumeroConta; }),
    F::val(38, 38, P::Brancos, [](const Ctx& c) { return Conta(c).DigitoConta; }),
    F::brancos(39, 46),
    F::val(47, 76, P::Brancos, [](const Ctx& c) { return c.t.Cedente.Nome; }),
    F::val(77, 79, P::Zeros, [](const Ctx& c) { return Conta(c).Banco.Codigo(); }),
    F::val(80, 94, P::Brancos, [](const Ctx& c) { return c.banco.nome; }),
    F::val(95, 100, P::Exato, [](const Ctx& c) { return DDMMAA(c.cob.DataArquivo); }),
    F::brancos(101, 394),
    F::lit(395, 400, "000001"),
};

constexpr F kDetalhe[] = {
    F::lit(1, 1, "1"),
    F::val(2, 3, P::Exato, [](const Ctx& c) { return Inscricao400(c.t.Cedente.TipoInscricao); }),
    F::val(4, 17, P::Zeros, [](const Ctx& c) { return c.t.Cedente.NumeroCPFCGC; }),
    F::val(18, 21, P::Zeros, [](const Ctx& c) { return Conta(c).CodigoAgencia; }),
    F::lit(22, 23, "00"),
    F::val(24, 28, P::Zeros, [](const Ctx& c) { return Conta(c).NumeroConta; }),
    F::val(29, 29, P::Brancos, [](const Ctx& c) { return Conta(c).DigitoConta; }),
    F::brancos(30, 37),
    F::val(38, 62, P::Brancos, [](const Ctx& c) { return c.t.SeuNumero; }),
    F::val(63, 70, P::Zeros, [](const Ctx& c) { return c.t.NossoNumero; }),
    F::zeros(71, 83),
    F::val(84, 86, P::Zeros, [](const Ctx& c) { return c.t.Carteira; }),
    F::brancos(87, 107),
    F::lit(108, 108, "I"),
    F::val(109, 110, P::Exato, [](const Ctx& c) { return c.ocorrencia; }),
    F::val(111, 120, P::Brancos, [](const Ctx& c) { return c.t.NumeroDocumento; }),
    F::val(121, 126, P::Exato, [](const Ctx& c) { return DDMMAA(c.t.DataVencimento); }),
    F::val(127, 139, P::Exato, [](const Ctx& c) { return CentavosTitulo(c.t.ValorDocumento, 13, c.t); }),
    F::val(140, 142, P::Zeros, [](const Ctx& c) { return Conta(c).Banco.Codigo(); }),
    F::zeros(143, 147),
    F::val(148, 149, P::Exato, [](const Ctx& c) { return EspecieRemessa(c.t.EspecieDocumento); }),
    F::val(150, 150, P::Exato, [](const Ctx& c) { return QString(c.t.AceiteDocumento == adSim ? u'A' : u'N'); }),
    F::val(151, 156, P::Exato, [](const Ctx& c) { return DDMMAA(c.t.DataDocumento); }),
    F::brancos(157, 160),
    F::val(161, 173, P::Exato, [](const Ctx& c) { return CentavosTitulo(c.t.ValorMoraJuros, 13, c.t); }),
    F::val(174, 179, P::Exato, [](const Ctx& c) {
      return c.t.DataDesconto == 0 ? QStringLiteral("000000") : DDMMAA(c.t.DataDesconto);
    }),
    F::val(180, 192, P::Exato, [](const Ctx& c) { return CentavosTitulo(c.t.ValorDesconto, 13, c.t); }),
    F::val(193, 205, P::Exato, [](const Ctx& c) { return CentavosTitulo(c.t.ValorIOF, 13, c.t); }),
    F::val(206, 218, P::Exato, [](const Ctx& c) { return CentavosTitulo(c.t.ValorAbatimento, 13, c.t); }),
    F::val(219, 220, P::Exato, [](const Ctx& c) { return Inscricao400(c.t.Sacado.TipoInscricao); }),
    F::val(221, 234, P::Zeros, [](const Ctx& c) { return c.t.Sacado.NumeroCPFCGC; }),
    F::val(235, 264, P::Brancos, [](const Ctx& c) { return c.t.Sacado.Nome; }),
    F::brancos(265, 274),
    F::val(275, 314, P::Brancos, [](const Ctx& c) { return EnderecoLinha(c.t.Sacado); }),
    F::val(315, 326, P::Brancos, [](const Ctx& c) { return c.t.Sacado.Endereco.Bairro; }),
    F::val(327, 334, P::EsquerdaZeros, [](const Ctx& c) { return c.t.Sacado.Endereco.CEP.Texto(); }),
    F::val(335, 349, P::Brancos, [](const Ctx& c) { return c.t.Sacado.Endereco.Cidade; }),
    F::val(350, 351, P::DireitaBrancos, [](const Ctx& c) { return c.t.Sacado.Endereco.Estado.Texto(); }),
    F::brancos(352, 394),
    F::val(395, 400, P::Zeros, [](const Ctx& c) { return QString::number(c.indice + 2); }),
};

constexpr F kTrailer[] = {
    F::lit(1, 1, "9"),
    F::brancos(2, 394),
    F::val(395, 400, P::Zeros, [](const Ctx& c) { return QString::number(c.cob.Titulos.Count() + 2); }),
};

}  // namespace

std::span<const F> Header() { return kHeader; }
std::span<const F> Detalhe() { return kDetalhe; }
std::span<const F> Trailer() { return kTrailer; }

const Banco400 kItau{"341", "Banco Itaú S.A."};
const Banco400 kIndusval{"653", "Banco Indusval S. A. - Voiter"};

bool GerarRemessa(const Banco400& banco, const ThvCobranca& cob, QStringList& remessa) {
  remessa.clear();
  if (cob.Titulos.Count() == 0)
    throw Exception(QStringLiteral("Não há títulos para gerar arquivo remessa. A coleção de títulos está vazia"));
  remessa.reserve(cob.Titulos.Count() + 2);
  remessa.append(MontarRegistro<Ctx>(kHeader, Ctx{cob, cob.Titulos[0], 0, banco, {}}, 400));
  for (int i = 0; i < cob.Titulos.Count(); ++i) {
    const ThvTitulo& t = cob.Titulos[i];
    ExigirBancoTitulo(t, banco.codigo, banco.nome);
    Ctx ctx{cob, t, i, banco, OcorrenciaRemessa(t.TipoOcorrencia)};
    if (ctx.ocorrencia.isEmpty()) ErroOcorrenciaInvalida(t);
    ExigirVencimento(t);
    remessa.append(MontarRegistro<Ctx>(kDetalhe, ctx, 400));
  }
  remessa.append(MontarRegistro<Ctx>(kTrailer, Ctx{cob, cob.Titulos[0], 0, banco, {}}, 400));
  return true;
}

bool LerRetorno(const Banco400& banco, ThvCobranca& cob, const QStringList& retorno) {
  const QString& header = CabecalhoRetorno(cob, retorno);
  if (Cortar(header, 1, 19) != QLatin1String("02RETORNO01COBRANCA"))
    throw Exception(cob.NomeArquivo + QStringLiteral(" não é um arquivo de retorno de cobrança"));
  ConferirRetorno400(cob, retorno, banco.codigo, banco.nome);
  cob.DataArquivo = DataRetornoDDMMAA(header, 95);
  cob.NumeroArquivo = LerInteiro(Cortar(header, 109, 113).trimmed());

  LerTitulos400(cob, retorno, [](const QString& linha, ThvTitulo& t) {
    ThvContaBancaria& conta = t.Cedente.ContaBancaria;
    LerCedente400(linha, t);
    conta.NumeroConta = Cortar(linha, 24, 28);
    t.Cedente.CodigoCedente = conta.NumeroConta;
    conta.DigitoConta = Cortar(linha, 29, 29);
    t.Cedente.DigitoCodigoCedente = conta.DigitoConta;
    t.SeuNumero = Cortar(linha, 38, 62);
    t.NossoNumero = Cortar(linha, 63, 70);
    t.Carteira = Cortar(linha, 83, 85);
    t.TipoOcorrencia = OcorrenciaRetorno(LerInteiro(Cortar(linha, 109, 110)));
    t.ValorDocumento = Currency::FromRaw(LerValor(Cortar(linha, 153, 165)));
    t.EspecieDocumento = EspecieRetorno(Cortar(linha, 174, 175));
    LerValores400(linha, t);
    t.DataCredito = DataCreditoDDMMAA(linha, 296);
    t.Sacado.TipoInscricao = tiOutro;
  });
  return true;
}

}  // namespace cnab341

bool GerarRemessa341(const ThvCobranca& ACobranca, QStringList& Remessa) {
  return cnab341::GerarRemessa(cnab341::kItau, ACobranca, Remessa);
}
bool LerRetorno341(ThvCobranca& ACobranca, const QStringList& Retorno) {
  return cnab341::LerRetorno(cnab341::kItau, ACobranca, Retorno);
}
bool GerarRemessa653(const ThvCobranca& ACobranca, QStringList& Remessa) {
  return cnab341::GerarRemessa(cnab341::kIndusval, ACobranca, Remessa);
}
bool LerRetorno653(ThvCobranca& ACobranca, const QStringList& Retorno) {
  return cnab341::LerRetorno(cnab341::kIndusval, ACobranca, Retorno);
}

}  // namespace varno::bankslips
