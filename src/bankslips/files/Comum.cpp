#include "bankslips/files/Comum.h"

namespace varno::bankslips::cnab {

QString CodigoBancoTitulo(const ThvTitulo& t) {
  return AjustarCampo(t.Cedente.ContaBancaria.Banco.Codigo(), 3, false, QLatin1Char('0'));
}

QString Inscricao400(TTipoInscricao tipo) {
  switch (tipo) {
    case tiPessoaFisica:
      return QStringLiteral("01");
    case tiPessoaJuridica:
      return QStringLiteral("02");
    default:
      return QStringLiteral("03");
  }
}

TTipoInscricao InscricaoLida(const QString& texto, const char* fisica, const char* juridica) {
  if (texto == QLatin1String(fisica)) return tiPessoaFisica;
  if (texto == QLatin1String(juridica)) return tiPessoaJuridica;
  return tiOutro;
}

QString EnderecoLinha(const ThvPessoa& p) {
  return p.Endereco.Rua + u' ' + p.Endereco.Numero + u' ' + p.Endereco.Complemento;
}

QString TextoInstrucoes(const QStringList& linhas) {
  QString texto;
  for (const QString& l : linhas) {
    texto += l;
    texto += QLatin1String("\r\n");
  }
  return texto;
}

QString CentavosTitulo(Currency valor, int largura, const ThvTitulo& t) {
  const qint64 centavos = valor.Cents();
  const QString digitos = QString::number(centavos);
  if (centavos < 0 || digitos.size() > largura)
    throw Exception(QStringLiteral("Valor inválido em remessa - Nosso número: %1 / Seu número: %2")
                        .arg(t.NossoNumero, t.SeuNumero));
  return ZerosEsquerda(digitos, largura);
}

void ExigirVencimento(const ThvTitulo& t) {
  if (t.DataVencimento == 0)
    throw Exception(
        QStringLiteral("Título sem data de vencimento em remessa - Nosso número: %1 / Seu número: %2")
            .arg(t.NossoNumero, t.SeuNumero));
}

void ErroOcorrenciaInvalida(const ThvTitulo& t) {
  throw Exception(QStringLiteral("Ocorrência inválida em remessa - Nosso número: %1 / Seu número: %2")
                      .arg(t.NossoNumero, t.SeuNumero));
}

std::unique_ptr<ThvTitulo> NovoTituloRetorno() { return std::make_unique<ThvTitulo>(); }

void AnexarTitulo(ThvCobranca& cobranca, std::unique_ptr<ThvTitulo> t) {
  cobranca.Titulos.Add(*t);
}

void ErroArquivoIncompleto(const ThvCobranca& cobranca) {
  throw Exception(cobranca.NomeArquivo +
                  QStringLiteral(" está incompleto: a última linha não é o registro trailer do arquivo"));
}

void ExigirBancoTitulo(const ThvTitulo& t, const char* codigo, const QString& nome) {
  if (CodigoBancoTitulo(t) != QLatin1String(codigo))
    throw Exception(QStringLiteral("Titulo não pertence ao banco %1 - %2").arg(QLatin1String(codigo), nome));
}

void ErroBancoRetorno(const char* codigo, const QString& nome) {
  throw Exception(QStringLiteral("Este não é um retorno de cobrança do banco %1 - %2").arg(QLatin1String(codigo), nome));
}

const QString& CabecalhoRetorno(ThvCobranca& cobranca, const QStringList& retorno) {
  cobranca.Titulos.Clear();
  if (retorno.isEmpty()) throw Exception(QString::fromUtf8(kRetornoVazio));
  return retorno.first();
}

const QString& CabecalhoRetorno(ThvCobranca& cobranca, const QStringList& retorno, int tamanho,
                                TLayoutArquivo layout) {
  const QString& header = CabecalhoRetorno(cobranca, retorno);
  if (header.size() != tamanho) {
    cobranca.LayoutArquivo = laOutro;
    throw Exception(QStringLiteral("Tamanho de registro diferente de %1 bytes. Tamanho = %2 bytes")
                        .arg(tamanho)
                        .arg(header.size()));
  }
  cobranca.LayoutArquivo = layout;
  return header;
}

void ConferirRetorno400(const ThvCobranca& cobranca, const QStringList& retorno, const char* codigo,
                        const QString& nome) {
  if (Cortar(retorno.first(), 77, 79) != QLatin1String(codigo)) ErroBancoRetorno(codigo, nome);
  if (retorno.size() < 2 || CaractereEm(retorno.last(), 1) != u'9') ErroArquivoIncompleto(cobranca);
}

void LerCedente400(const QString& linha, ThvTitulo& t) {
  t.Cedente.TipoInscricao = InscricaoLida(Cortar(linha, 2, 3), "01", "02");
  t.Cedente.NumeroCPFCGC = Cortar(linha, 4, 17);
  t.Cedente.ContaBancaria.CodigoAgencia = Cortar(linha, 18, 21);
}

void LerValores400(const QString& linha, ThvTitulo& t) {
  t.ValorDespesaCobranca = Currency::FromRaw(LerValor(Cortar(linha, 176, 188)));
  t.ValorIOF = Currency::FromRaw(LerValor(Cortar(linha, 215, 227)));
  t.ValorAbatimento = Currency::FromRaw(LerValor(Cortar(linha, 228, 240)));
  t.ValorDesconto = Currency::FromRaw(LerValor(Cortar(linha, 241, 253)));
  t.ValorMoraJuros = Currency::FromRaw(LerValor(Cortar(linha, 267, 279)));
  t.ValorOutrosCreditos = Currency::FromRaw(LerValor(Cortar(linha, 280, 292).trimmed()));
}

}  // namespace varno::bankslips::cnab
