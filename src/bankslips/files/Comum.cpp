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

}  // namespace varno::bankslips::cnab
