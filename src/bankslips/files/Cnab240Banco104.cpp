// CNAB 240 remittance and return files of bank 104 (Caixa), and the layout choice
// of the bank's two file operations.
#include <QStringList>

#include <cmath>
#include <utility>

#include "bankslips/files/ArquivosBancos.h"
#include "bankslips/files/Cnab240Banco104.h"
#include "bankslips/files/Comum.h"

namespace varno::bankslips {

using namespace cnab;

namespace cnab104 {

namespace {

QString Movimento(TTipoOcorrencia o) {
  switch (o) {
    case toRemessaRegistrar: return QStringLiteral("01");
    case toRemessaBaixar: return QStringLiteral("02");
    case toRemessaConcederAbatimento: return QStringLiteral("04");
    case toRemessaCancelarAbatimento: return QStringLiteral("05");
    case toRemessaAlterarVencimento: return QStringLiteral("06");
    case toRemessaConcederDesconto: return QStringLiteral("07");
    case toRemessaCancelarDesconto: return QStringLiteral("08");
    case toRemessaProtestar: return QStringLiteral("09");
    case toRemessaCancelarInstrucaoProtesto: return QStringLiteral("10");
    case toRemessaDispensarJuros:
    case toRemessaAlterarNomeEnderecoSacado: return QStringLiteral("31");
    default: return {};
  }
}

QString Especie(TEspecieDocumento e) {
  switch (e) {
    case edCheque: return QStringLiteral("01");
    case edDuplicataMercantil: return QStringLiteral("02");
    case edDuplicataMercantialIndicacao: return QStringLiteral("03");
    case edDuplicataServico: return QStringLiteral("04");
    case edDuplicataServicoIndicacao: return QStringLiteral("05");
    case edDuplicataRural: return QStringLiteral("06");
    case edLetraCambio: return QStringLiteral("07");
    case edNotaCreditoComercial: return QStringLiteral("08");
    case edNotaCreditoExportacao: return QStringLiteral("09");
    case edNotaCreditoIndustrial: return QStringLiteral("10");
    case edNotaCreditoRural: return QStringLiteral("11");
    case edNotaPromissoria: return QStringLiteral("12");
    case edNotaPromissoriaRural: return QStringLiteral("13");
    case edTriplicataMercantil: return QStringLiteral("14");
    case edTriplicataServico: return QStringLiteral("15");
    case edNotaSeguro: return QStringLiteral("16");
    case edRecibo: return QStringLiteral("17");
    case edFatura: return QStringLiteral("18");
    case edNotaDebito: return QStringLiteral("19");
    case edApoliceSeguro: return QStringLiteral("20");
    case edMensalidadeEscolar: return QStringLiteral("21");
    case edParcelaConsorcio: return QStringLiteral("22");
    default: return QStringLiteral("99");
  }
}

QString Emissao(const ThvTitulo& t) {
  switch (t.EmissaoBoleto) {
    case ebBancoEmite: return QStringLiteral("11");
    case ebClienteEmite: return QStringLiteral("22");
    case ebBancoReemite: return QStringLiteral("41");
    case ebBancoNaoReemite: return QStringLiteral("52");
  }
  throw Exception(
      QStringLiteral("Identificação inválida de emissão de boleto em remessa - Nosso número: %1 / Seu número: %2")
          .arg(t.NossoNumero, t.SeuNumero));
}

QString InscricaoCedente240(TTipoInscricao tipo) {
  return tipo == tiPessoaFisica ? QStringLiteral("1") : tipo == tiPessoaJuridica ? QStringLiteral("2") : QStringLiteral("3");
}

QString InscricaoSacado240(TTipoInscricao tipo) {
  return tipo == tiPessoaFisica ? QStringLiteral("1") : tipo == tiPessoaJuridica ? QStringLiteral("2") : QStringLiteral("9");
}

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

// "1", the date (zeros for none) and the amount in 15 when there is an amount; else the
// code for none and zeros.
QString BlocoValorData(const ThvTitulo& t, Currency valor, TDateTime data, char16_t semValor) {
  if (valor > Currency())
    return u'1' + (data == 0 ? QStringLiteral("00000000") : DDMMAAAA(data)) + CentavosTitulo(valor, 15, t);
  return semValor + QString(23, u'0');
}

QString BlocoJuros(const Ctx240& c) { return BlocoValorData(c.t, c.t.ValorMoraJuros, c.t.DataMoraJuros, u'4'); }
QString BlocoDesconto(const Ctx240& c) { return BlocoValorData(c.t, c.t.ValorDesconto, c.t.DataDesconto, u'0'); }

// "1" and the whole days from the due date to a later date in the given digits; else the
// code for none.
QString BlocoPrazo(const ThvTitulo& t, TDateTime data, int digitos, const QString& semPrazo) {
  if (data > t.DataVencimento) return u'1' + ZerosEsquerda(QString::number(Dias(t.DataVencimento, data)), digitos);
  return semPrazo;
}

QString BlocoProtesto(const Ctx240& c) { return BlocoPrazo(c.t, c.t.DataProtesto, 2, QStringLiteral("300")); }
QString BlocoBaixa(const Ctx240& c) { return BlocoPrazo(c.t, c.t.DataBaixa, 3, QStringLiteral("2000")); }

using F = CampoRegistro<Ctx240>;
using P = Preenche;

const ThvContaBancaria& Conta(const Ctx240& c) { return c.t.Cedente.ContaBancaria; }

constexpr F kHeaderArquivo[] = {
    F::lit(1, 3, "104"),
    F::lit(4, 7, "0000"),
    F::lit(8, 8, "0"),
    F::brancos(9, 17),
    F::val(18, 18, P::Exato, [](const Ctx240& c) { return InscricaoCedente240(c.t.Cedente.TipoInscricao); }),
    F::val(19, 32, P::Zeros, [](const Ctx240& c) { return c.t.Cedente.NumeroCPFCGC; }),
    F::val(33, 48, P::Zeros, [](const Ctx240& c) { return c.t.Cedente.CodigoCedente; }),
    F::brancos(49, 52),
    F::val(53, 57, P::Zeros, [](const Ctx240& c) { return Conta(c).CodigoAgencia; }),
    F::val(58, 58, P::Zeros, [](const Ctx240& c) { return Conta(c).DigitoAgencia; }),
    F::val(59, 70, P::Zeros, [](const Ctx240& c) { return Conta(c).NumeroConta; }),
    F::val(71, 71, P::Zeros, [](const Ctx240& c) { return Conta(c).DigitoConta; }),
    F::val(72, 72, P::Exato, [](const Ctx240& c) { return c.dvContaAgencia; }),
    F::val(73, 102, P::Brancos, [](const Ctx240& c) { return c.t.Cedente.Nome; }),
    F::lit(103, 132, "CAIXA ECONOMICA FEDERAL", P::Brancos),
    F::brancos(133, 142),
    F::lit(143, 143, "1"),
    F::val(144, 151, P::Exato, [](const Ctx240& c) { return DDMMAAAA(c.cob.DataArquivo); }),
    F::val(152, 157, P::Exato, [](const Ctx240& c) { return HHMMSS(c.cob.DataArquivo); }),
    F::val(158, 163, P::Zeros, [](const Ctx240& c) { return QString::number(c.cob.NumeroArquivo); }),
    F::lit(164, 166, "030"),
    F::zeros(167, 171),
    F::brancos(172, 191),
    F::val(192, 211, P::Brancos, [](const Ctx240& c) {
      return c.cob.TipoMovimento == tmRemessaTeste ? QStringLiteral("REMESSA-TESTE") : QString();
    }),
    F::brancos(212, 240),
};

constexpr F kHeaderLote[] = {
    F::lit(1, 3, "104"),
    F::lit(4, 7, "0001"),
    F::lit(8, 8, "1"),
    F::lit(9, 9, "R"),
    F::lit(10, 11, "01"),
    F::lit(12, 13, "00"),
    F::lit(14, 16, "020"),
    F::lit(17, 17, " "),
    F::val(18, 18, P::Exato, [](const Ctx240& c) { return InscricaoCedente240(c.t.Cedente.TipoInscricao); }),
    F::val(19, 33, P::Zeros, [](const Ctx240& c) { return c.t.Cedente.NumeroCPFCGC; }),
    F::val(34, 49, P::Zeros, [](const Ctx240& c) { return c.t.Cedente.CodigoCedente; }),
    F::brancos(50, 53),
    F::val(54, 58, P::Zeros, [](const Ctx240& c) { return Conta(c).CodigoAgencia; }),
    F::val(59, 59, P::Zeros, [](const Ctx240& c) { return Conta(c).DigitoAgencia; }),
    F::val(60, 71, P::Zeros, [](const Ctx240& c) { return Conta(c).NumeroConta; }),
    F::val(72, 72, P::Zeros, [](const Ctx240& c) { return Conta(c).DigitoConta; }),
    F::val(73, 73, P::Exato, [](const Ctx240& c) { return c.dvContaAgencia; }),
    F::val(74, 103, P::Brancos, [](const Ctx240& c) { return c.t.Cedente.Nome; }),
    F::brancos(104, 143),
    F::brancos(144, 183),
    F::val(184, 191, P::Zeros, [](const Ctx240& c) { return QString::number(c.cob.NumeroArquivo); }),
    F::val(192, 199, P::Exato, [](const Ctx240& c) { return DDMMAAAA(c.cob.DataArquivo); }),
    F::brancos(200, 207),
    F::brancos(208, 240),
};

constexpr F kSegmentoP[] = {
    F::lit(1, 3, "104"),
    F::lit(4, 7, "0001"),
    F::lit(8, 8, "3"),
    F::val(9, 13, P::Zeros, [](const Ctx240& c) { return QString::number(2 * c.indice + 1); }),
    F::lit(14, 14, "P"),
    F::lit(15, 15, " "),
    F::val(16, 17, P::Exato, [](const Ctx240& c) { return c.movimento; }),
    F::val(18, 22, P::Zeros, [](const Ctx240& c) { return Conta(c).CodigoAgencia; }),
    F::val(23, 23, P::Zeros, [](const Ctx240& c) { return Conta(c).DigitoAgencia; }),
    F::val(24, 35, P::Zeros, [](const Ctx240& c) { return Conta(c).NumeroConta; }),
    F::val(36, 36, P::Zeros, [](const Ctx240& c) { return Conta(c).DigitoConta; }),
    F::val(37, 37, P::Exato, [](const Ctx240& c) { return c.dvContaAgencia; }),
    F::brancos(38, 46),
    F::val(47, 57, P::Zeros, [](const Ctx240& c) { return c.t.NossoNumero; }),
    F::lit(58, 58, "1"),
    F::lit(59, 59, "1"),
    F::lit(60, 60, "1"),
    F::val(61, 62, P::Exato, [](const Ctx240& c) { return Emissao(c.t); }),
    F::val(63, 73, P::Zeros, [](const Ctx240& c) { return c.t.SeuNumero; }),
    F::brancos(74, 77),
    F::val(78, 85, P::Exato, [](const Ctx240& c) { return DDMMAAAA(c.t.DataVencimento); }),
    F::val(86, 100, P::Exato, [](const Ctx240& c) { return CentavosTitulo(c.t.ValorDocumento, 15, c.t); }),
    F::zeros(101, 105),
    F::lit(106, 106, " "),
    F::val(107, 108, P::Exato, [](const Ctx240& c) { return Especie(c.t.EspecieDocumento); }),
    F::val(109, 109, P::Exato, [](const Ctx240& c) { return QString(c.t.AceiteDocumento == adSim ? u'A' : u'N'); }),
    F::val(110, 117, P::Exato, [](const Ctx240& c) { return DDMMAAAA(c.t.DataDocumento); }),
    F::val(118, 141, P::Exato, BlocoJuros),
    F::val(142, 165, P::Exato, BlocoDesconto),
    F::val(166, 180, P::Exato, [](const Ctx240& c) { return CentavosTitulo(c.t.ValorIOF, 15, c.t); }),
    F::val(181, 195, P::Exato, [](const Ctx240& c) { return CentavosTitulo(c.t.ValorAbatimento, 15, c.t); }),
    F::val(196, 220, P::Brancos, [](const Ctx240& c) { return c.t.SeuNumero; }),
    F::val(221, 223, P::Exato, BlocoProtesto),
    F::val(224, 227, P::Exato, BlocoBaixa),
    F::lit(228, 229, "09"),
    F::brancos(230, 239),
    F::lit(240, 240, " "),
};

constexpr F kSegmentoQ[] = {
    F::lit(1, 3, "104"),
    F::lit(4, 7, "0001"),
    F::lit(8, 8, "3"),
    F::val(9, 13, P::Zeros, [](const Ctx240& c) { return QString::number(2 * c.indice + 2); }),
    F::lit(14, 14, "Q"),
    F::lit(15, 15, " "),
    F::val(16, 17, P::Exato, [](const Ctx240& c) { return c.movimento; }),
    F::val(18, 18, P::Exato, [](const Ctx240& c) { return InscricaoSacado240(c.t.Sacado.TipoInscricao); }),
    F::val(19, 33, P::Zeros, [](const Ctx240& c) { return c.t.Sacado.NumeroCPFCGC; }),
    F::val(34, 73, P::Brancos, [](const Ctx240& c) { return c.t.Sacado.Nome; }),
    F::val(74, 113, P::Brancos, [](const Ctx240& c) { return EnderecoLinha(c.t.Sacado); }),
    F::val(114, 128, P::Brancos, [](const Ctx240& c) { return c.t.Sacado.Endereco.Bairro; }),
    F::val(129, 136, P::EsquerdaZeros, [](const Ctx240& c) { return c.t.Sacado.Endereco.CEP.Texto(); }),
    F::val(137, 151, P::Brancos, [](const Ctx240& c) { return c.t.Sacado.Endereco.Cidade; }),
    F::val(152, 153, P::DireitaBrancos, [](const Ctx240& c) { return c.t.Sacado.Endereco.Estado.Texto(); }),
    F::lit(154, 154, "0"),
    F::zeros(155, 169),
    F::brancos(170, 209),
    F::brancos(210, 212),
    F::brancos(213, 232),
    F::brancos(233, 240),
};

constexpr F kTrailerLote[] = {
    F::lit(1, 3, "104"),
    F::lit(4, 7, "0001"),
    F::lit(8, 8, "5"),
    F::brancos(9, 17),
    F::val(18, 23, P::Zeros, [](const Ctx240& c) { return QString::number(c.registros); }),
    F::zeros(24, 29),
    F::zeros(30, 46),
    F::brancos(47, 69),
    F::zeros(70, 75),
    F::zeros(76, 92),
    F::brancos(93, 123),
    F::brancos(124, 240),
};

constexpr F kTrailerArquivo[] = {
    F::lit(1, 3, "104"),
    F::lit(4, 7, "9999"),
    F::lit(8, 8, "9"),
    F::brancos(9, 17),
    F::lit(18, 23, "000001"),
    F::val(24, 29, P::Zeros, [](const Ctx240& c) { return QString::number(c.registros); }),
    F::brancos(30, 35),
    F::brancos(36, 240),
};

void ExigirBanco104(const ThvTitulo& t) {
  if (CodigoBancoTitulo(t) != QLatin1String(kCodigo))
    throw Exception(QStringLiteral("O título (Nosso Número: %1) não pertence ao banco %2 (%3)")
                        .arg(t.NossoNumero, QLatin1String(kCodigo), QLatin1String(kNome)));
}

void LerSegmentoT(const QString& l, ThvTitulo& t) {
  t.TipoOcorrencia = OcorrenciaRetorno(LerInteiro(Cortar(l, 16, 17)));
  t.NossoNumero = Cortar(l, 47, 56);
  t.SeuNumero = Cortar(l, 59, 69);
  t.DataVencimento = DataRetornoDDMMAAAA(l, 74);
  t.ValorDocumento = Currency::FromRaw(LerValor(Cortar(l, 82, 96)));
  t.Sacado.TipoInscricao = InscricaoLida(Cortar(l, 133, 133), "1", "2");
  t.Sacado.NumeroCPFCGC = Cortar(l, 134, 148);
  t.Sacado.Nome = Cortar(l, 149, 188).trimmed();
  t.ValorDespesaCobranca = Currency::FromRaw(LerValor(Cortar(l, 199, 213)));
  t.MotivoRejeicaoComando = Cortar(l, 214, 223);
}

void LerSegmentoU(const QString& l, ThvTitulo& t) {
  t.ValorMoraJuros = Currency::FromRaw(LerValor(Cortar(l, 18, 32)));
  t.ValorDesconto = Currency::FromRaw(LerValor(Cortar(l, 33, 47)));
  t.ValorAbatimento = Currency::FromRaw(LerValor(Cortar(l, 48, 62)));
  t.ValorIOF = Currency::FromRaw(LerValor(Cortar(l, 63, 77)));
  t.ValorOutrasDespesas = Currency::FromRaw(LerValor(Cortar(l, 108, 122).trimmed()));
  t.ValorOutrosCreditos = Currency::FromRaw(LerValor(Cortar(l, 123, 137).trimmed()));
  t.DataCredito = DataCreditoDDMMAAAA(l, 146);
}

}  // namespace

std::span<const F> HeaderArquivo240() { return kHeaderArquivo; }
std::span<const F> HeaderLote240() { return kHeaderLote; }
std::span<const F> SegmentoP() { return kSegmentoP; }
std::span<const F> SegmentoQ() { return kSegmentoQ; }
std::span<const F> TrailerLote240() { return kTrailerLote; }
std::span<const F> TrailerArquivo240() { return kTrailerArquivo; }

QString DigitoAgenciaConta(const ThvContaBancaria& conta) {
  return DigitoMod11(AjustarCampo(conta.CodigoAgencia, 5) + AjustarCampo(conta.NumeroConta, 12), 9, false);
}

}  // namespace cnab104

using namespace cnab104;

bool GerarRemessaCNAB240(const ThvCobranca& ACobranca, QStringList& Remessa) {
  Remessa.clear();
  if (ACobranca.Titulos.Count() == 0) throw Exception(QStringLiteral("Não há títulos para gerar remessa"));
  const ThvTitulo& primeiro = ACobranca.Titulos[0];
  ExigirBanco104(primeiro);
  Remessa.reserve(2 * ACobranca.Titulos.Count() + 4);
  Ctx240 cab{ACobranca, primeiro, 0, {}, DigitoAgenciaConta(primeiro.Cedente.ContaBancaria)};
  Remessa.append(MontarRegistro<Ctx240>(kHeaderArquivo, cab, 240));
  Remessa.append(MontarRegistro<Ctx240>(kHeaderLote, cab, 240));
  for (int i = 0; i < ACobranca.Titulos.Count(); ++i) {
    const ThvTitulo& t = ACobranca.Titulos[i];
    ExigirBanco104(t);
    Ctx240 ctx{ACobranca, t, i, Movimento(t.TipoOcorrencia), {}};
    if (ctx.movimento.isEmpty()) ErroOcorrenciaInvalida(t);
    ExigirVencimento(t);
    ctx.dvContaAgencia = DigitoAgenciaConta(t.Cedente.ContaBancaria);
    Remessa.append(MontarRegistro<Ctx240>(kSegmentoP, ctx, 240));
    Remessa.append(MontarRegistro<Ctx240>(kSegmentoQ, ctx, 240));
  }
  cab.registros = static_cast<int>(Remessa.size());
  Remessa.append(MontarRegistro<Ctx240>(kTrailerLote, cab, 240));
  cab.registros += 2;
  Remessa.append(MontarRegistro<Ctx240>(kTrailerArquivo, cab, 240));
  return true;
}

bool LerRetornoCNAB240(ThvCobranca& ACobranca, const QStringList& Retorno, AvisosRetorno* Avisos) {
  const QString& header = CabecalhoRetorno(ACobranca, Retorno, 240, laCNAB240);
  if (CaractereEm(header, 143) != u'2')
    throw Exception(ACobranca.NomeArquivo +
                    QStringLiteral(" não é um arquivo de retorno de cobrança com layout CNAB240"));
  if (Cortar(header, 1, 3) != QLatin1String(kCodigo)) ErroBancoRetorno(kCodigo, QLatin1String(kNome));
  if (CaractereEm(header, 8) != u'0')
    throw Exception(QStringLiteral(
        "Este não é um registro HEADER válido para arquivo de retorno de cobrança com layout CNAB240"));

  // Beneficiary of every title, from the file header.
  const TTipoInscricao inscricao = InscricaoLida(Cortar(header, 18, 18), "1", "2");
  const QString cpfCnpj = Cortar(header, 19, 32);
  const QString codigoCedente = Cortar(header, 33, 48);
  const QString agencia = Cortar(header, 53, 57);
  const QString digitoAgencia = Cortar(header, 58, 58);
  const QString conta = Cortar(header, 59, 70);
  const QString digitoConta = Cortar(header, 71, 71);
  const QString nome = Cortar(header, 73, 102).trimmed();
  const QString codigoBanco = Cortar(header, 1, 3);

  const QString lote = Retorno.value(1);
  if (Cortar(lote, 9, 11) != QLatin1String("T01"))
    throw Exception(QStringLiteral("Este não é um lote de retorno de cobrança"));
  // The batch trailer and the file trailer close the file; without them records were lost.
  const qsizetype n = Retorno.size();
  if (n < 4 || CaractereEm(Retorno[n - 1], 8) != u'9' || CaractereEm(Retorno[n - 2], 8) != u'5')
    ErroArquivoIncompleto(ACobranca);
  ACobranca.DataArquivo = DataRetornoDDMMAAAA(lote, 192);
  ACobranca.NumeroArquivo = LerInteiro(Cortar(lote, 184, 191).trimmed());

  int ignoradas = 0;
  qsizetype i = 2;
  while (i < n - 2) {
    auto t = NovoTituloRetorno();
    bool lida = false;
    if (CaractereEm(Retorno[i], 14) == u'T') {
      LerSegmentoT(Retorno[i], *t);
      t->Cedente.TipoInscricao = inscricao;
      t->Cedente.NumeroCPFCGC = cpfCnpj;
      t->Cedente.CodigoCedente = codigoCedente;
      ThvContaBancaria& c = t->Cedente.ContaBancaria;
      c.Banco.SetCodigo(codigoBanco);
      c.CodigoAgencia = agencia;
      c.DigitoAgencia = digitoAgencia;
      c.NumeroConta = conta;
      c.DigitoConta = digitoConta;
      t->Cedente.Nome = nome;
      ++i;
      lida = true;
    }
    if (i < n - 2 && CaractereEm(Retorno[i], 14) == u'U') {
      LerSegmentoU(Retorno[i], *t);
      ++i;
      lida = true;
    }
    if (!lida) {
      // Neither T nor U: another segment or a damaged line carries no title.
      ++ignoradas;
      ++i;
      continue;
    }
    AnexarTitulo(ACobranca, std::move(t));
  }
  if (ignoradas > 0 && Avisos)
    Avisos->append(QStringLiteral("%1 linha(s) de detalhe sem segmento T ou U ignorada(s)").arg(ignoradas));
  return true;
}

bool GerarRemessa104(const ThvCobranca& ACobranca, QStringList& Remessa) {
  switch (ACobranca.LayoutArquivo) {
    case laCNAB240: return GerarRemessaCNAB240(ACobranca, Remessa);
    case laCNAB400: return GerarRemessaCNAB400(ACobranca, Remessa);
    default: return false;
  }
}

bool LerRetorno104(ThvCobranca& ACobranca, const QStringList& Retorno, AvisosRetorno* Avisos) {
  const qsizetype tamanho = CabecalhoRetorno(ACobranca, Retorno).size();
  if (tamanho == 240) {
    ACobranca.LayoutArquivo = laCNAB240;
    return LerRetornoCNAB240(ACobranca, Retorno, Avisos);
  }
  if (tamanho == 400) {
    ACobranca.LayoutArquivo = laCNAB400;
    return LerRetornoCNAB400(ACobranca, Retorno);
  }
  ACobranca.LayoutArquivo = laOutro;
  throw Exception(QStringLiteral("Tamanho de registro inválido: %1").arg(tamanho));
}

}  // namespace varno::bankslips
