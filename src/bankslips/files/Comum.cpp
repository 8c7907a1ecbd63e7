#include "bankslips/files/Comum.h"

#include <QDate>
#include <QTime>

#include <algorithm>
#include <cmath>
#include <limits>

namespace varno::bankslips::cnab {

QString CodigoBancoTitulo(const ThvTitulo& t) {
  return AjustarCampo(t.Cedente.ContaBancaria.Banco.Codigo(), 3, false, QLatin1Char('0'));
}

const char* Inscricao400(TTipoInscricao tipo) {
  switch (tipo) {
    case tiPessoaFisica:
      return "01";
    case tiPessoaJuridica:
      return "02";
    default:
      return "03";
  }
}

// The whole text must match, so a blank or padded code gives tiOutro.
TTipoInscricao InscricaoLida(QStringView texto, const char* fisica, const char* juridica) {
  if (texto == QLatin1StringView(fisica)) return tiPessoaFisica;
  if (texto == QLatin1StringView(juridica)) return tiPessoaJuridica;
  return tiOutro;
}

QString EnderecoLinha(const ThvPessoa& p) {
  // Both blanks are written even when Numero or Complemento is empty; EscreverEndereco joins the
  // same five parts, so a change here has to be made there too.
  return p.Endereco.Rua + u' ' + p.Endereco.Numero + u' ' + p.Endereco.Complemento;
}

void EscreverEndereco(const ThvPessoa& p, const Campo& c) {
  // Joined on the stack: the address only lives until it is written.
  const QStringView partes[] = {p.Endereco.Rua, u" ", p.Endereco.Numero, u" ", p.Endereco.Complemento};
  qsizetype total = 0;
  for (QStringView v : partes) total += v.size();
  // The buffer below holds 512 UTF-16 units; a longer address takes the heap string instead, so
  // the copy cannot run past its end.
  if (total > 512) {
    c.Texto(EnderecoLinha(p));
    return;
  }
  char16_t buf[512];
  qsizetype n = 0;
  for (QStringView v : partes) {
    std::copy(v.utf16(), v.utf16() + v.size(), buf + n);
    n += v.size();
  }
  c.Texto(QStringView(buf, n));
}

QString TextoInstrucoes(const QStringList& linhas) {
  QString texto;
  for (const QString& l : linhas) {
    texto += l;
    texto += QLatin1String("\r\n");
  }
  return texto;
}

// ---------------------------------------------------------------------------------

void ErroNaoCabe(const ThvTitulo* t, const char* campo, const QString& valor, int largura) {
  QString msg = QStringLiteral("%1 (%2) não cabe nas %3 posições do arquivo remessa")
                    .arg(QString::fromUtf8(campo), valor)
                    .arg(largura);
  // Both numbers go in through one arg call, so a percent sign inside the first cannot be taken
  // for the second marker.
  if (t) msg += QStringLiteral(" - Nosso número: %1 / Seu número: %2").arg(t->NossoNumero, t->SeuNumero);
  throw Exception(msg);
}

void CaberNumero(const ThvTitulo* t, const char* campo, std::int64_t valor, int largura) {
  // Becomes 10 to the power of largura, the first value too long for the field: for largura 5 it
  // is 100000, so 99999 passes and 100000 is refused. The loop condition stops before the
  // multiplication could overflow, which leaves 10^18 at most.
  std::int64_t maximo = 1;
  for (int i = 0; i < largura && maximo <= INT64_MAX / 10; ++i) maximo *= 10;
  // From 19 positions on there is nothing to compare: a 64-bit value has at most 19 digits.
  if (valor < 0 || (largura < 19 && valor >= maximo)) ErroNaoCabe(t, campo, QString::number(valor), largura);
}

namespace {
// The significant part of a code kept as text: no blanks around, no leading zeros.
QStringView Significativo(QStringView texto) {
  // Blanks go first, since zeros behind them would otherwise not be at the front: " 00120 "
  // becomes "120". A text of only zeros becomes empty and so fits any width. The result is a view
  // into texto and lives no longer than it.
  qsizetype i = 0, f = texto.size();
  while (i < f && texto[i].unicode() <= 0x20) ++i;
  while (f > i && texto[f - 1].unicode() <= 0x20) --f;
  while (i < f && texto[i] == u'0') ++i;
  return texto.mid(i, f - i);
}
}  // namespace

void CaberTexto(const ThvTitulo* t, const char* campo, QStringView texto, int largura) {
  // The message shows the text with its leading zeros, although they are not counted.
  if (Significativo(texto).size() > largura) ErroNaoCabe(t, campo, texto.trimmed().toString(), largura);
}

void TextoQueCabe(const ThvTitulo* t, const char* campo, QStringView texto, const Campo& c) {
  CaberTexto(t, campo, texto, c.Largura());
  c.Texto(texto);
}

// Tries the plain width first and the exception for bank 104 second. With largura 11,
// "14000012345678901" has 17 digits and does not fit, but its positions 3 to 6 are zeros, so it is
// accepted; any other digit there would be lost and is refused.
void CaberNossoNumero(const ThvTitulo& t, int largura, bool banco104) {
  const QStringView s = Significativo(t.NossoNumero);
  if (s.size() <= largura) return;
  if (banco104 && s.size() <= 17) {
    // The 17 digits of the slip: positions 3 up to the field's first must be zeros.
    const qsizetype inicio = 17 - s.size();  // zeros the slip puts in front
    bool soZeros = true;
    // p counts from 0 along the 17 digits of the slip. Below inicio lies the slip's own zero
    // padding, which s does not contain, hence the test before s is indexed.
    for (qsizetype p = 2; p < 17 - largura; ++p)
      if (p >= inicio && s[p - inicio] != u'0') soZeros = false;
    if (soZeros) return;
  }
  ErroNaoCabe(&t, "Nosso número", t.NossoNumero.trimmed(), largura);
}

std::uint64_t CentavosTitulo(Currency valor, int largura, const ThvTitulo& t, const char* campo) {
  const qint64 centavos = valor.Cents();
  // Refused before the cast to unsigned at the end, which would turn a negative amount into a huge
  // one.
  if (centavos < 0)
    throw Exception(QStringLiteral("Valor inválido em remessa - Nosso número: %1 / Seu número: %2")
                        .arg(t.NossoNumero, t.SeuNumero));
  std::int64_t maximo = 1;
  for (int i = 0; i < largura && maximo <= INT64_MAX / 10; ++i) maximo *= 10;
  // The same limit as in CaberNumero, in cents: 13 positions take up to 99999999999,99. The
  // message writes the cents with two digits, so 12305 shows as 123,05.
  if (largura < 19 && centavos >= maximo)
    ErroNaoCabe(&t, campo, QString::number(centavos / 100) + u',' + QString::number(centavos % 100).rightJustified(2, u'0'),
                largura);
  return static_cast<std::uint64_t>(centavos);
}

void EscreverCentavos(Currency valor, const ThvTitulo& t, const char* campo, const Campo& c) {
  c.Numero(CentavosTitulo(valor, c.Largura(), t, campo));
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

namespace {
// Writes the last two digits of v, without a terminator; v must not be negative. 7 gives "07" and
// 123 gives "23".
void Dois(char* p, int v) {
  p[0] = static_cast<char>('0' + v / 10 % 10);
  p[1] = static_cast<char>('0' + v % 10);
}
}  // namespace

namespace {
// The day, month and year of a date, by the civil calendar's arithmetic (the
// proleptic Gregorian calendar, as the component's dates).
struct Dia {
  int dia, mes, ano;
};
// Years are counted from March, which puts the leap day at the end of the year. Day 36526 gives z
// = 730425, era 4, doe 146037, yoe 399, doy 306 and mp 10, which is 1/1/2000. The time of day is
// cut off by trunc.
Dia PartesData(TDateTime data) {
  // Days since 1 March of year 0, counted in 400-year eras.
  const qint64 z = static_cast<qint64>(std::trunc(data)) - 25569 + 719468;  // 30/12/1899 -> 1/1/1970 -> 1/3/0000
  // Integer division rounds towards zero; the shift makes it round down for days before the epoch,
  // so doe stays within 0 to 146096.
  const qint64 era = (z >= 0 ? z : z - 146096) / 146097;
  const qint64 doe = z - era * 146097;
  // Takes out the leap days before dividing by 365. The last term matters only on the final day of
  // an era: 146096 would give year 400 without it, and gives 399 with it.
  const qint64 yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const qint64 doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  // Five months from March on have 153 days, whatever the year; mp is 0 for March and 11 for
  // February.
  const qint64 mp = (5 * doy + 2) / 153;
  const int dia = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  const int mes = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  // January and February belong to the counted year that began the March before, so the civil year
  // is one more.
  const int ano = static_cast<int>(yoe + era * 400 + (mes <= 2 ? 1 : 0));
  return {dia, mes, ano};
}
}  // namespace

void EscreverDDMMAA(TDateTime data, const Campo& c) {
  const Dia d = PartesData(data);
  char b[6];
  Dois(b, d.dia);
  Dois(b + 2, d.mes);
  // The century is dropped: 2024 is written as "24".
  Dois(b + 4, d.ano % 100);
  c.Ascii(b, 6);
}

void EscreverDDMMAAAA(TDateTime data, const Campo& c) {
  const Dia d = PartesData(data);
  char b[8];
  Dois(b, d.dia);
  Dois(b + 2, d.mes);
  // The year goes in as two pairs, 2024 as "20" and "24".
  Dois(b + 4, d.ano / 100);
  Dois(b + 6, d.ano % 100);
  c.Ascii(b, 8);
}

void EscreverHHMMSS(TDateTime data, const Campo& c) {
  const QTime h = QDateTimeFromDateTime(data).time();
  char b[6];
  Dois(b, h.hour());
  Dois(b + 2, h.minute());
  Dois(b + 4, h.second());
  c.Ascii(b, 6);
}

// ---------------------------------------------------------------------------------

bool JanelaLinhas::Proxima(QString& linha) {
  // Reads ahead until one line more than the reserve is held. With a reserve of 1 and two records
  // before the trailer, the first call reads two lines and gives the first; the third call finds
  // only the trailer, answers false and leaves it for Finais(). fim_ keeps the source from being
  // asked again after its end.
  while (!fim_ && static_cast<int>(buffer_.size()) <= reserva_) {
    QString l;
    if (!fonte_.Proxima(l)) {
      fim_ = true;
      break;
    }
    buffer_.push_back(std::move(l));
  }
  if (static_cast<int>(buffer_.size()) <= reserva_) return false;
  linha = std::move(buffer_.front());
  buffer_.pop_front();
  // Counts lines given, not lines read ahead; NumeroFinal relies on this.
  ++numero_;
  return true;
}

ReceberTitulo ParaTitulos(ThvCobranca& cobranca) {
  // The receiver holds a reference, so cobranca must outlive it.
  return [&cobranca](TituloRetorno&& t) { cobranca.Titulos.AddAdiado(std::make_unique<TituloRetorno>(std::move(t))); };
}

void NotasLeitura::Anotar(const QString& nota) {
  if (!destino_) return;
  if (dadas_ < kMaximo) {
    destino_->append(nota);
    ++dadas_;
  } else {
    ++deixadas_;
  }
}

void NotasLeitura::Concluir() {
  if (destino_ && deixadas_ > 0)
    destino_->append(QStringLiteral("... e mais %1 linha(s) ignorada(s) ou sem título").arg(deixadas_));
  // The destructor calls this again; with the count at zero that second call adds nothing.
  deixadas_ = 0;
}

QString LocalLinha(int linha, QStringView nossoNumero) {
  QString s = QStringLiteral("Linha %1 do arquivo retorno").arg(linha);
  if (!nossoNumero.isEmpty()) s += QStringLiteral(" (Nosso número: %1)").arg(nossoNumero);
  return s;
}

QStringView NossoNumeroDaLinha(QStringView linha, int de, int ate) {
  // Callers ask for the number before the width is checked, so that the width error can name it; a
  // line too short to reach it gives an empty view.
  if (linha.size() < ate) return {};
  return Trecho(linha, de, ate).trimmed();
}

void ExigirTamanhoLinha(QStringView linha, int tamanho, int numero, QStringView nossoNumero) {
  if (linha.size() == tamanho) return;
  throw Exception(LocalLinha(numero, nossoNumero) +
                  QStringLiteral(": tamanho de registro diferente de %1 bytes. Tamanho = %2 bytes")
                      .arg(tamanho)
                      .arg(linha.size()));
}

void RecusarLinhaEmBranco(QStringView linha, int numero) {
  if (LinhaEmBranco(linha))
    throw Exception(LocalLinha(numero) + QStringLiteral(": linha em branco no meio do arquivo"));
}

Currency ValorLido(QStringView linha, int de, int ate, bool aparar) {
  QStringView campo = Trecho(linha, de, ate);
  if (aparar) campo = campo.trimmed();
  const std::int64_t valor = LerValor(campo);
  // Looks for the sign in the text, so a negative zero is refused too. The type thrown matters:
  // ConverterLinha catches EConvertError and puts the line in front.
  if (campo.trimmed().startsWith(u'-'))
    throw EConvertError(QStringLiteral("'%1' não é um valor válido: valor negativo").arg(campo));
  return Currency::FromRaw(valor);
}

void ErroArquivoIncompleto(ThvCobranca& cobranca) {
  cobranca.Titulos.Clear();
  throw Exception(cobranca.NomeArquivo +
                  QStringLiteral(" está incompleto: a última linha não é o registro trailer do arquivo"));
}

void ExigirBancoTitulo(const ThvTitulo& t, const char* codigo, const QString& nome) {
  // The code is kept as three characters or empty, so no adjustment is needed.
  if (t.Cedente.ContaBancaria.Banco.Codigo() != QLatin1StringView(codigo))
    throw Exception(QStringLiteral("Titulo não pertence ao banco %1 - %2").arg(QLatin1String(codigo), nome));
}

void ErroBancoRetorno(const char* codigo, const QString& nome) {
  throw Exception(QStringLiteral("Este não é um retorno de cobrança do banco %1 - %2").arg(QLatin1String(codigo), nome));
}

QString CabecalhoRetorno(ThvCobranca& cobranca, FonteRetorno& retorno) {
  // Emptied before the first read, so a refused file leaves no titles of an earlier one behind.
  cobranca.Titulos.Clear();
  QString header;
  if (!retorno.Proxima(header)) throw Exception(QString::fromUtf8(kRetornoVazio));
  return header;
}

void ConferirTamanho(ThvCobranca& cobranca, const QString& header, int tamanho, TLayoutArquivo layout) {
  if (header.size() != tamanho) {
    cobranca.LayoutArquivo = laOutro;
    throw Exception(QStringLiteral("Tamanho de registro diferente de %1 bytes. Tamanho = %2 bytes")
                        .arg(tamanho)
                        .arg(header.size()));
  }
  cobranca.LayoutArquivo = layout;
}

bool FonteComCabecalho::Proxima(QString& linha) {
  if (!dado_) {
    // header_ is moved out below, so the flag makes sure it is given once.
    dado_ = true;
    linha = std::move(header_);
    return true;
  }
  return resto_.Proxima(linha);
}

void ConverterComum400(QStringView linha, CamposRetorno& c) {
  // Positions count from 1 and include both ends: 2 to 3 is two characters, 153 to 165 thirteen.
  c.inscricaoCedente = InscricaoLida(Trecho(linha, 2, 3), "01", "02");
  c.textos[txCedenteCPF] = Trecho(linha, 4, 17);
  c.textos[txAgencia] = Trecho(linha, 18, 21);
  c.valores[vlDocumento] = ValorLido(linha, 153, 165);
  c.valores[vlDespesaCobranca] = ValorLido(linha, 176, 188);
  c.valores[vlIOF] = ValorLido(linha, 215, 227);
  c.valores[vlAbatimento] = ValorLido(linha, 228, 240);
  c.valores[vlDesconto] = ValorLido(linha, 241, 253);
  c.valores[vlMoraJuros] = ValorLido(linha, 267, 279);
  // The one amount here that may have blanks around it.
  c.valores[vlOutrosCreditos] = ValorLido(linha, 280, 292, true);
  c.textos[txSacadoNome] = Trecho(linha, 325, 354);
}

void LerTitulos400(ThvCobranca& cobranca, const QString& header, FonteRetorno& retorno, const Leitor400& leitor,
                   const ReceberTitulo& receber, NotasLeitura& notas) {
  // One object with the header's data, shared by the titles of this file.
  auto dados = std::make_shared<DadosRetorno>();
  dados->leitor = leitor.leitor;
  dados->nomeCedente = Cortar(header, 47, 76).trimmed();
  dados->codigoBanco = Cortar(header, 77, 79);
  JanelaLinhas janela(retorno, 1, 1);
  QString linha;
  while (janela.Proxima(linha)) {
    const int n = janela.Numero();
    RecusarLinhaEmBranco(linha, n);
    // The type is tested before the width: a record of another type is noted and skipped whatever
    // its length.
    if (CaractereEm(linha, 1) != u'1') {
      notas.Anotar(LocalLinha(n) +
                   QStringLiteral(": registro do tipo \"%1\", que não é um detalhe de título; linha ignorada")
                       .arg(linha.at(0)));
      continue;
    }
    // A view into linha, good until the next Proxima replaces it.
    const QStringView nosso = NossoNumeroDaLinha(linha, leitor.nossoDe, leitor.nossoAte);
    ExigirTamanhoLinha(linha, 400, n, nosso);
    CamposRetorno c;
    c.linha = n;
    ConverterLinha(n, nosso, [&] { leitor.converter(linha, c); });
    receber(TituloRetorno(dados, c));
  }
  // The end of the file is known only here, when the titles have already gone to the receiver;
  // hence the collection is emptied on this error. No line after the header counts as incomplete
  // too.
  if (janela.Finais().empty() || CaractereEm(janela.Finais().back(), 1) != u'9') ErroArquivoIncompleto(cobranca);
  // A trailer cut short may be a file cut short.
  ExigirTamanhoLinha(janela.Finais().back(), 400, janela.NumeroFinal(0), {});
}

}  // namespace varno::bankslips::cnab
