// The collection's plain-text report: the file's data, then every title with its
// occurrence, numbers, dates, amounts, beneficiary and payer.
#include <QLocale>
#include <QTime>

#include "bankslips/files/Relatorio.h"
#include "bankslips/hvCobBancos.h"

namespace varno::bankslips {

namespace {

// Every label is 19 characters long, its text padded with blanks before ": ".
QString Rotulo(const char* texto) { return QString::fromUtf8(texto).leftJustified(17) + QStringLiteral(": "); }
// The leading blank indents a party's lines under its CEDENTE or SACADO heading and counts within
// the 17, so a text here can have at most 16 characters before the colons stop lining up;
// leftJustified pads but does not cut.
QString RotuloParte(const char* texto) {
  return (u' ' + QString::fromUtf8(texto)).leftJustified(17) + QStringLiteral(": ");
}

// The date is written in the application's default locale, so the same title can read differently
// under another one; the time of day is dropped.
QString Data(TDateTime d) { return QLocale().toString(DateFromDateTime(d), QLocale::ShortFormat); }

QString DataHora(TDateTime d) {
  const QDateTime dt = QDateTimeFromDateTime(d);
  QString s = QLocale().toString(dt.date(), QLocale::ShortFormat);
  // Midnight counts as no time given, so a file date without a time prints as the date alone.
  if (dt.time() != QTime(0, 0)) s += u' ' + QLocale().toString(dt.time(), QStringLiteral("HH:mm:ss"));
  return s;
}

// The amount goes from cents to a double only for display, with the locale's separators: 123456
// cents reads 1,234.56 in US English.
QString Valor(Currency v) { return QLocale().toString(static_cast<double>(v.Cents()) / 100.0, 'f', 2); }

bool Preenchido(const QString& s) { return !s.trimmed().isEmpty(); }

// Masks of the tax numbers and the postal code: an individual's 11 digits, a
// company's 14 and the postal code's 8 all fit.
constexpr const char* kMascaraCPF = "!###\\.###\\.###\\-##;0; ";
// A doubled backslash in the C++ text is a single one in the mask, set before a character that is
// written as it stands; the # places number 2+3+3+4+2 = 14.
constexpr const char* kMascaraCNPJ = "!##\\.###\\.###\\/####\\-##;0; ";
constexpr const char* kMascaraCEP = "#####\\-###;0; ";

// Serves both beneficiary and payer: the line with name and tax number is always added, those of
// address and bank account only when there is something to show.
void LinhasParte(QStringList& r, const ThvPessoa& p) {
  switch (p.TipoInscricao) {
    case tiPessoaFisica:
      r << RotuloParte("Nome / CPF") + p.Nome + QStringLiteral(" / ") +
               AplicarMascara(QString::fromLatin1(kMascaraCPF), p.NumeroCPFCGC);
      break;
    case tiPessoaJuridica:
      r << RotuloParte("Nome / CNPJ") + p.Nome + QStringLiteral(" / ") +
               AplicarMascara(QString::fromLatin1(kMascaraCNPJ), p.NumeroCPFCGC);
      break;
    // Without a known kind of person no mask can be chosen, so the number is printed as stored.
    default:
      r << RotuloParte("Nome / Inscrição") + p.Nome + QStringLiteral(" / ") + p.NumeroCPFCGC;
      break;
  }
  const ThvEndereco& e = p.Endereco;
  // The parts are joined for the test, so one filled part is enough to print the line. Its
  // separators are then written even around empty parts.
  if (Preenchido(e.Rua + e.Numero + e.Complemento + e.Bairro + e.Cidade + e.Estado.Texto() + e.CEP.Texto()))
    r << RotuloParte("Endereço") + e.Rua + u' ' + e.Numero + u' ' + e.Complemento + QStringLiteral(" - ") +
             e.Bairro + QStringLiteral(" - ") + e.Cidade + QStringLiteral(" - ") + e.Estado.Texto() +
             QStringLiteral(" - ") + AplicarMascara(QString::fromLatin1(kMascaraCEP), e.CEP.Texto());
  const ThvContaBancaria& c = p.ContaBancaria;
  // The bank code alone decides: an agency or account without it is not printed.
  if (!c.Banco.Codigo().isEmpty())
    r << RotuloParte("Banco/Ag./Conta") + c.Banco.Codigo() + u'-' + c.Banco.Digito() + QStringLiteral(" - ") +
             c.Banco.Nome() + QStringLiteral(" / ") + c.CodigoAgencia.trimmed() + QStringLiteral(" / ") +
             c.NumeroConta.trimmed() + u'-' + c.DigitoConta.trimmed();
}

}  // namespace

QString TextoOcorrencia(TTipoOcorrencia o) {
  const char* t = nullptr;
  switch (o) {
    case toRemessaRegistrar: t = "Registrar o título no banco"; break;
    case toRemessaBaixar: t = "Baixar o título no banco"; break;
    case toRemessaDebitarEmConta: t = "Debitar em conta"; break;
    case toRemessaConcederAbatimento: t = "Conceder abatimento"; break;
    case toRemessaCancelarAbatimento: t = "Cancelar abatimento"; break;
    case toRemessaConcederDesconto: t = "Conceder desconto"; break;
    case toRemessaCancelarDesconto: t = "Cancelar desconto"; break;
    case toRemessaAlterarVencimento: t = "Alterar vencimento"; break;
    case toRemessaProtestar: t = "Protestar o título"; break;
    case toRemessaCancelarInstrucaoProtesto: t = "Cancelar instrução de protesto"; break;
    case toRemessaDispensarJuros: t = "Dispensar juros"; break;
    case toRemessaAlterarNomeEnderecoSacado: t = "Alterar nome e endereço do sacado"; break;
    case toRemessaOutrasOcorrencias: t = "Outras ocorrências de remessa"; break;
    case toRetornoRegistroConfirmado: t = "Registro do título foi confirmado"; break;
    case toRetornoRegistroRecusado: t = "Registro do título foi recusado"; break;
    case toRetornoComandoRecusado: t = "Comando recusado"; break;
    case toRetornoLiquidado: t = "O título foi liquidado"; break;
    case toRetornoBaixado: t = "O título foi baixado"; break;
    case toRetornoRecebimentoInstrucaoBaixar: t = "Recebimento de instrução para baixar título"; break;
    case toRetornoBaixaOuLiquidacaoEstornada: t = "Baixa / liquidação estornada"; break;
    case toRetornoTituloEmSer: t = "Título em ser"; break;
    // Many orders have two texts from here on: "Recebimento de instrução" tells that the bank
    // received the order, and the one after it, such as "Abatimento concedido", that it took
    // effect.
    case toRetornoRecebimentoInstrucaoConcederAbatimento: t = "Recebimento de instrução para conceder abatimento"; break;
    case toRetornoAbatimentoConcedido: t = "Abatimento concedido"; break;
    case toRetornoRecebimentoInstrucaoCancelarAbatimento: t = "Recebimento de instrução para cancelar abatimento"; break;
    case toRetornoAbatimentoCancelado: t = "Abatimento cancelado"; break;
    case toRetornoRecebimentoInstrucaoConcederDesconto: t = "Recebimento de instrução para conceder desconto"; break;
    case toRetornoDescontoConcedido: t = "Desconto concedido"; break;
    case toRetornoRecebimentoInstrucaoCancelarDesconto: t = "Recebimento de instrução para cancelar desconto"; break;
    case toRetornoDescontoCancelado: t = "Desconto cancelado"; break;
    case toRetornoRecebimentoInstrucaoAlterarDados: t = "Recebimento de instrução para alterar dados"; break;
    case toRetornoDadosAlterados: t = "Dados alterados"; break;
    case toRetornoRecebimentoInstrucaoAlterarVencimento: t = "Recebimento de instrução para alterar vencimento"; break;
    case toRetornoVencimentoAlterado: t = "Vencimento alterado"; break;
    case toRetornoRecebimentoInstrucaoProtestar: t = "Recebimento de instrução para protestar título"; break;
    case toRetornoProtestado: t = "Título protestado"; break;
    case toRetornoRecebimentoInstrucaoSustarProtesto: t = "Recebimento de instrução para sustar protesto"; break;
    case toRetornoProtestoSustado: t = "Protesto sustado"; break;
    case toRetornoDebitoEmConta: t = "Debitado em conta"; break;
    case toRetornoRecebimentoInstrucaoAlterarNomeSacado: t = "Recebimento de instrução para alterar nome do sacado"; break;
    case toRetornoNomeSacadoAlterado: t = "Nome do sacado alterado"; break;
    case toRetornoRecebimentoInstrucaoAlterarEnderecoSacado: t = "Recebimento instrução para alterar endereço do sacado"; break;
    case toRetornoEnderecoSacadoAlterado: t = "Endereço do sacado alterado"; break;
    case toRetornoEncaminhadoACartorio: t = "Título encaminhado para cartório"; break;
    case toRetornoRetiradoDeCartorio: t = "Título retirado do cartório"; break;
    case toRetornoRecebimentoInstrucaoDispensarJuros: t = "Recebimento de instrucão para dispensar juros"; break;
    case toRetornoJurosDispensados: t = "Juros dispensados"; break;
    case toRetornoManutencaoTituloVencido: t = "Manutenção de título vencido"; break;
    case toRetornoRecebimentoInstrucaoAlterarTipoCobranca: t = "Recebimento de instrução para alterar tipo de cobrança"; break;
    case toRetornoTipoCobrancaAlterado: t = "Tipo de cobrança alterado"; break;
    case toRetornoDespesasProtesto: t = "Despesas com protesto"; break;
    case toRetornoDespesasSustacaoProtesto: t = "Despesas com sustação de protesto"; break;
    case toRetornoProtestoOuSustacaoEstornado: t = "Protesto ou sustação estornado"; break;
    case toRetornoDebitoTarifas: t = "Débito de tarifas"; break;
    case toRetornoOutrasOcorrencias: t = "Outra ocorrência de retorno"; break;
    // Catches the values without a case of their own, so a new occurrence still compiles but shows
    // up under this text until it gets one.
    default: t = "Outra ocorrência não identificada"; break;
  }
  return QString::fromUtf8(t);
}

// Returns the report as a list in which an empty entry is a blank line. The file's data come
// first, then one block per title; with no titles the result ends at the ruler that closes the
// file's data.
QStringList ThvCobranca::GerarRelatorio() const {
  const QString igual(80, u'=');
  const QString traco(80, u'-');
  QStringList r;
  r << igual << QString();
  r << Rotulo("Nome do arquivo") + NomeArquivo;
  r << Rotulo("Número do arquivo") + QString::number(NumeroArquivo);
  r << Rotulo("Data do arquivo") + DataHora(DataArquivo);
  // These labels have 17 characters before the colon, so they line up with the padded ones without
  // going through Rotulo.
  switch (LayoutArquivo) {
    case laCNAB240: r << QStringLiteral("Layout do arquivo: CNAB240"); break;
    case laCNAB400: r << QStringLiteral("Layout do arquivo: CNAB400"); break;
    default: r << QStringLiteral("Layout do arquivo: Outro"); break;
  }
  switch (TipoMovimento) {
    case tmRemessa: r << QStringLiteral("Tipo de movimento: Remessa"); break;
    case tmRetorno: r << QStringLiteral("Tipo de movimento: Retorno"); break;
    case tmRemessaTeste: r << QStringLiteral("Tipo de movimento: Remessa - Teste"); break;
    case tmRetornoTeste: r << QStringLiteral("Tipo de movimento: Retorno - Teste"); break;
    default: r << QStringLiteral("Tipo de movimento: Outro"); break;
  }
  r << QString() << igual;

  for (int i = 0; i < Titulos.Count(); ++i) {
    const ThvTitulo& t = Titulos[i];
    r << QString();
    r << Rotulo("Tipo ocorrência") + TextoOcorrencia(t.TipoOcorrencia);
    if (Preenchido(t.MotivoRejeicaoComando)) r << Rotulo("Motivo rejeição") + t.MotivoRejeicaoComando;
    if (Preenchido(t.SeuNumero)) r << Rotulo("Seu número") + t.SeuNumero;
    if (Preenchido(t.NossoNumero)) {
      QString linha = Rotulo("Nosso número") + t.NossoNumero;
      // The check digit comes from DigitoNossoNumero and is shown, with its hyphen, only when the
      // beneficiary's account is set to print it.
      if (t.Cedente.ContaBancaria.ImprimirDigitoBoleto == 1) linha += u'-' + t.DigitoNossoNumero();
      r << linha;
    }
    if (Preenchido(t.Carteira)) r << Rotulo("Carteira") + t.Carteira;
    if (Preenchido(t.NumeroDocumento)) r << Rotulo("Número documento") + t.NumeroDocumento;
    // A zero date stands for one not given, here and for the title's other dates, and its line is
    // left out.
    if (t.DataDocumento != 0) r << Rotulo("Data documento") + Data(t.DataDocumento);
    if (t.DataVencimento != 0) r << Rotulo("Data vencimento") + Data(t.DataVencimento);
    if (t.DataOcorrencia != 0) r << Rotulo("Data ocorrência") + Data(t.DataOcorrencia);
    if (t.DataCredito != 0) r << Rotulo("Data crédito") + Data(t.DataCredito);
    // The document's amount is printed even at zero, unlike the charge, abatement, discount,
    // interest, other credits and IOF below, which appear only when above zero.
    r << Rotulo("Valor documento") + Valor(t.ValorDocumento);
    const Currency zero;
    if (t.ValorDespesaCobranca > zero) r << Rotulo("Despesa cobrança") + Valor(t.ValorDespesaCobranca);
    // The abatement's date and amount are tested apart, so either can appear without the other.
    if (t.DataAbatimento != 0) r << Rotulo("Abatimento até") + Data(t.DataAbatimento);
    if (t.ValorAbatimento > zero) r << Rotulo("Valor abatimento") + Valor(t.ValorAbatimento);
    if (t.ValorDesconto > zero) {
      // With a date, the amount is labelled as a rate per day and the date as its limit; without
      // one it is labelled as a plain discount. A date with no discount amount prints nothing.
      if (t.DataDesconto != 0) {
        r << Rotulo("Desconto até") + Data(t.DataDesconto);
        r << Rotulo("Vr. desconto/dia") + Valor(t.ValorDesconto);
      } else {
        r << Rotulo("Valor desconto") + Valor(t.ValorDesconto);
      }
    }
    if (t.ValorMoraJuros > zero) {
      // Split as for the discount, except that the date is labelled as the day from which interest
      // starts to run.
      if (t.DataMoraJuros != 0) {
        r << Rotulo("Juros a partir de") + Data(t.DataMoraJuros);
        r << Rotulo("Valor juros/dia") + Valor(t.ValorMoraJuros);
      } else {
        r << Rotulo("Valor mora/juros") + Valor(t.ValorMoraJuros);
      }
    }
    if (t.ValorOutrosCreditos > zero) r << Rotulo("Outros acréscimos") + Valor(t.ValorOutrosCreditos);
    if (t.ValorIOF > zero) r << Rotulo("Valor IOF") + Valor(t.ValorIOF);
    // The credited amount is worked out here from the title's other amounts, and only when there
    // is a credit date. A document of 100.00 with a charge of 2.50, a discount of 10.00 and
    // interest of 1.20 gives 88.70. ValorOutrasDespesas is subtracted too and has no line of its
    // own; the IOF does not enter the sum.
    if (t.DataCredito != 0)
      r << Rotulo("Valor do crédito") +
               Valor(t.ValorDocumento - t.ValorDespesaCobranca - t.ValorAbatimento - t.ValorDesconto +
                     t.ValorMoraJuros + t.ValorOutrosCreditos - t.ValorOutrasDespesas);
    if (t.DataProtesto != 0) r << Rotulo("Protestar em") + Data(t.DataProtesto);
    if (t.DataBaixa != 0) r << Rotulo("Baixar em") + Data(t.DataBaixa);

    r << QStringLiteral("CEDENTE");
    LinhasParte(r, t.Cedente);
    // Code and digit are tested together, and the hyphen is written either way: a code of 123 with
    // no digit gives "123-".
    if (Preenchido(t.Cedente.CodigoCedente + t.Cedente.DigitoCodigoCedente))
      r << RotuloParte("Código cedente") + t.Cedente.CodigoCedente.trimmed() + u'-' +
               t.Cedente.DigitoCodigoCedente.trimmed();
    r << QStringLiteral("SACADO");
    LinhasParte(r, t.Sacado);

    // The instructions are joined, each with its line break, and tested as a whole: blank ones
    // among filled ones are kept, while a set that is all blank drops the heading too.
    QString instrucoes;
    for (const QString& l : t.Instrucoes) instrucoes += l + u'\n';
    if (Preenchido(instrucoes)) {
      r << QStringLiteral("<INSTRUÇÕES>     :");
      // This single entry holds all the instructions and ends in a line break, so the number of
      // entries in the list is not the number of printed lines.
      r << instrucoes;
    }
    r << QString() << traco;
  }
  return r;
}

}  // namespace varno::bankslips
