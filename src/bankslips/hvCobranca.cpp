// The slip model: construction, copying and the owning title list.
#include "bankslips/hvCobranca.h"
#include "bankslips/hvInterno.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <charconv>
#include <ctime>
#include <cmath>

namespace varno::bankslips {

Exception::Exception(const QString& AMessage) : FMessage(AMessage), FUtf8(AMessage.toUtf8()) {}

// ---------------------------------------------------------------------------

Currency Currency::FromDouble(double AValue) {
  // Beyond +-922,337,203,685,477 the count of ten-thousandths overflows.
  if (!std::isfinite(AValue) || std::fabs(AValue) >= 922337203685477.0)
    throw EConvertError(QStringLiteral("%1 is not a valid currency value").arg(AValue));
  // Round on the shortest decimal text of the value, so 1.00005 is a half.
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, AValue, std::chars_format::fixed);
  if (r.ec != std::errc()) return Currency(static_cast<qint64>(std::llround(AValue * 10000.0)));
  const char* p = buf;
  bool negative = false;
  if (p < r.ptr && *p == '-') {
    negative = true;
    ++p;
  }
  qint64 whole = 0;
  for (; p < r.ptr && *p != '.'; ++p) whole = whole * 10 + (*p - '0');
  qint64 frac = 0;
  int digits = 0;
  bool roundUp = false;
  if (p < r.ptr && *p == '.') {
    ++p;
    for (; p < r.ptr; ++p, ++digits) {
      if (digits < 4) {
        frac = frac * 10 + (*p - '0');
      } else {
        if (digits == 4) roundUp = *p >= '5';
      }
    }
  }
  for (; digits < 4; ++digits) frac *= 10;
  qint64 raw = whole * 10000 + frac + (roundUp ? 1 : 0);
  return Currency(negative ? -raw : raw);
}

// ---------------------------------------------------------------------------

namespace {
const QDate kDia0(1899, 12, 30);
TRelogio gRelogio = nullptr;

TDateTime RelogioSistema() { return DateTimeFromQDateTime(QDateTime::currentDateTime()); }
}  // namespace

TDateTime EncodeDate(int AYear, int AMonth, int ADay) {
  const QDate d(AYear, AMonth, ADay);
  if (!d.isValid()) throw EConvertError(QStringLiteral("Invalid argument to date encode"));
  return DateTimeFromQDate(d);
}

TDateTime EncodeDateTime(int AYear, int AMonth, int ADay, int AHour, int AMinute, int ASecond) {
  const QTime h(AHour, AMinute, ASecond);
  if (!h.isValid()) throw EConvertError(QStringLiteral("Invalid argument to time encode"));
  return EncodeDate(AYear, AMonth, ADay) + h.msecsSinceStartOfDay() / 86400000.0;
}

TDateTime DateTimeFromQDate(const QDate& ADate) {
  if (!ADate.isValid()) return 0;
  return static_cast<double>(kDia0.daysTo(ADate));
}

TDateTime DateTimeFromQDateTime(const QDateTime& ADateTime) {
  if (!ADateTime.isValid()) return 0;
  const double dias = DateTimeFromQDate(ADateTime.date());
  const double fracao = ADateTime.time().msecsSinceStartOfDay() / 86400000.0;
  // Before the epoch the fraction still counts forward from the day.
  return dias >= 0 ? dias + fracao : dias - fracao;
}

QDate DateFromDateTime(TDateTime AValue) {
  return kDia0.addDays(static_cast<qint64>(std::trunc(AValue)));
}

QDateTime QDateTimeFromDateTime(TDateTime AValue) {
  const double fracao = std::fabs(AValue - std::trunc(AValue));
  const int ms = static_cast<int>(std::llround(fracao * 86400000.0));
  QDateTime dt(DateFromDateTime(AValue), QTime(0, 0));
  return dt.addMSecs(std::min(ms, 86399999));
}

TDateTime Agora() { return gRelogio ? gRelogio() : RelogioSistema(); }
void DefinirRelogio(TRelogio ARelogio) { gRelogio = ARelogio; }

namespace interno {
int AnoAtual() {
  if (gRelogio) return DateFromDateTime(gRelogio()).year();
  // Reading the local clock as a date is slow; the year is kept for the second.
  static thread_local std::time_t segundo = -1;
  static thread_local int ano = 0;
  const std::time_t agora = std::time(nullptr);
  if (agora != segundo) {
    ano = DateFromDateTime(RelogioSistema()).year();
    segundo = agora;
  }
  return ano;
}
}  // namespace interno

// ---------------------------------------------------------------------------

void ThvEndereco::Assign(const ThvEndereco& Source) {
  Rua = Source.Rua;
  Numero = Source.Numero;
  Complemento = Source.Complemento;
  Bairro = Source.Bairro;
  Cidade = Source.Cidade;
  Estado = Source.Estado.Texto();
  CEP = Source.CEP.Texto();
  EMail = Source.EMail;
}

void ThvBanco::Assign(const ThvBanco& Source) { SetCodigo(Source.Codigo()); }

void ThvBanco::SetCodigo(const QString& Value) {
  // Three digits are their own adjustment: the text is shared, not copied.
  if (Value.size() == 3 && Value != QLatin1String("000") &&
      std::all_of(Value.begin(), Value.end(), [](QChar c) { return c >= u'0' && c <= u'9'; })) {
    FCodigo = Value;
    return;
  }
  const QString codigo = AjustarCampo(Value, 3, false, QLatin1Char('0'));
  if (codigo == QLatin1String("000"))
    FCodigo.clear();
  else
    FCodigo = codigo;
}

QString ThvBanco::Digito() const {
  if (FCodigo.isEmpty()) return QString();
  return DigitoMod11(FCodigo, 9, false);
}

void ThvContaBancaria::Assign(const ThvContaBancaria& Source) {
  Banco.Assign(Source.Banco);
  CodigoAgencia = Source.CodigoAgencia;
  DigitoAgencia = Source.DigitoAgencia;
  PostoAgencia = Source.PostoAgencia;
  NumeroConta = Source.NumeroConta;
  DigitoConta = Source.DigitoConta;
  NomeCliente = Source.NomeCliente;
  TipoConta = Source.TipoConta;
  UsoBanco = Source.UsoBanco;
  TipoContrato = Source.TipoContrato;
  NumeroContrato = Source.NumeroContrato;
  DigitoContrato = Source.DigitoContrato;
}

void ThvPessoa::Assign(const ThvPessoa& Source) {
  TipoInscricao = Source.TipoInscricao;
  NumeroCPFCGC = Source.NumeroCPFCGC;
  Nome = Source.Nome;
  EnderecoCedente = Source.EnderecoCedente;
  RazaoSocial = Source.RazaoSocial;
  Endereco.Assign(Source.Endereco);
  ContaBancaria.Assign(Source.ContaBancaria);
}

void ThvCedente::Assign(const ThvCedente& Source) {
  ThvPessoa::Assign(Source);
  CodigoConvenio = Source.CodigoConvenio;
  CodigoCedente = Source.CodigoCedente;
  DigitoCodigoCedente = Source.DigitoCodigoCedente;
  LinhaDigitavelRecibPagador = Source.LinhaDigitavelRecibPagador;
  Cedente7posicoes = Source.Cedente7posicoes;
}

// ---------------------------------------------------------------------------

ThvComponent::ThvComponent(ThvComponent* AOwner) {
  if (AOwner) AOwner->InsertComponent(this);
}

ThvComponent::~ThvComponent() {
  // Free what we own (each one leaves our list as it goes), then leave our owner.
  while (!FComponents.empty()) delete FComponents.back();
  if (FOwner) FOwner->RemoveComponent(this);
}

void ThvComponent::InsertComponent(ThvComponent* AComponent) {
  if (!AComponent || AComponent->FOwner == this) return;
  if (AComponent->FOwner) AComponent->FOwner->RemoveComponent(AComponent);
  FComponents.push_back(AComponent);
  AComponent->FOwner = this;
}

void ThvComponent::RemoveComponent(ThvComponent* AComponent) {
  if (!AComponent || AComponent->FOwner != this) return;
  FComponents.erase(std::find(FComponents.begin(), FComponents.end(), AComponent));
  AComponent->FOwner = nullptr;
}

// ---------------------------------------------------------------------------

ThvTitulo::ThvTitulo(ThvComponent* AOwner) : ThvComponent(AOwner) {
  LocalPagamento = QStringLiteral("PAGÁVEL EM QUALQUER BANCO ATÉ O VENCIMENTO");
}

ThvTitulo::~ThvTitulo() = default;

void ThvTitulo::Assign(const ThvTitulo& Source) {
  if (&Source == this) return;
  OcorrenciaOriginal = Source.OcorrenciaOriginal;
  TipoOcorrencia = Source.TipoOcorrencia;
  MotivoRejeicaoComando = Source.MotivoRejeicaoComando;
  Cedente.Assign(Source.Cedente);
  Sacado.Assign(Source.Sacado);
  SacadoAvalista.Assign(Source.SacadoAvalista);
  LocalPagamento = Source.LocalPagamento;
  SeuNumero = Source.SeuNumero;
  NossoNumero = Source.NossoNumero;
  NumeroDocumento = Source.NumeroDocumento;
  Carteira = Source.Carteira;
  AceiteDocumento = Source.AceiteDocumento;
  ImprimeComprovanteEntrega = Source.ImprimeComprovanteEntrega;
  ImprimeFichaRegistro = Source.ImprimeFichaRegistro;
  EspecieDocumento = Source.EspecieDocumento;
  DataProcessamento = Source.DataProcessamento;
  DataDocumento = Source.DataDocumento;
  DataVencimento = Source.DataVencimento;
  DataOcorrencia = Source.DataOcorrencia;
  DataCredito = Source.DataCredito;
  DataAbatimento = Source.DataAbatimento;
  DataDesconto = Source.DataDesconto;
  DataMoraJuros = Source.DataMoraJuros;
  DataProtesto = Source.DataProtesto;
  DataBaixa = Source.DataBaixa;
  ValorDocumento = Source.ValorDocumento;
  ValorDespesaCobranca = Source.ValorDespesaCobranca;
  ValorAbatimento = Source.ValorAbatimento;
  ValorDesconto = Source.ValorDesconto;
  ValorMoraJuros = Source.ValorMoraJuros;
  ValorIOF = Source.ValorIOF;
  ValorOutrasDespesas = Source.ValorOutrasDespesas;
  ValorOutrosCreditos = Source.ValorOutrosCreditos;
  DescontoAbatimento = Source.DescontoAbatimento;
  ValorCobrado = Source.ValorCobrado;
  Instrucoes = Source.Instrucoes;
  EmissaoBoleto = Source.EmissaoBoleto;
  Parcela = Source.Parcela;
  TipoIdentificadorBoleto = Source.TipoIdentificadorBoleto;
  CobrancaRegistrada = Source.CobrancaRegistrada;
  GeraObsevacaoPadraoVariaveis = Source.GeraObsevacaoPadraoVariaveis;
}

// ---------------------------------------------------------------------------

ThvTituloList::~ThvTituloList() { Clear(); }

void ThvTituloList::CheckIndex(int Index) const {
  if (Index < 0 || Index >= Count())
    throw EListError(QStringLiteral("List index out of bounds (%1)").arg(Index));
}

int ThvTituloList::AddAdiado(std::unique_ptr<ThvTituloAdiado> ATitulo) {
  if (!ATitulo) throw EListError(QStringLiteral("Título nulo"));
  FItems.push_back({nullptr, ATitulo.get()});
  ATitulo.release();
  return Count() - 1;
}

int ThvTituloList::Add(const ThvTitulo& ATitulo) {
  auto copia = std::make_unique<ThvTitulo>();
  copia->Assign(ATitulo);
  FItems.push_back({copia.get(), nullptr});
  copia.release();
  return Count() - 1;
}

void ThvTituloList::Insert(int Index, ThvTitulo* ATitulo) {
  if (Index < 0 || Index > Count())
    throw EListError(QStringLiteral("List index out of bounds (%1)").arg(Index));
  if (!ATitulo) throw EListError(QStringLiteral("Título nulo"));
  if (IndexOf(ATitulo) >= 0) throw EListError(QStringLiteral("O título já está na lista"));
  // The list is now the one owner: an owner component would free it a second time.
  if (ATitulo->Owner()) ATitulo->Owner()->RemoveComponent(ATitulo);
  FItems.insert(FItems.begin() + Index, Item{ATitulo, nullptr});
}

ThvTitulo* ThvTituloList::GetItem(int Index) const {
  CheckIndex(Index);
  Item& item = FItems[static_cast<size_t>(Index)];
  if (!item.titulo && item.adiado) {
    auto t = std::make_unique<ThvTitulo>();
    item.adiado->Preencher(*t);  // a failure leaves the record for another try
    delete item.adiado;
    item.adiado = nullptr;
    item.titulo = t.release();
  }
  if (!item.titulo) throw Exception(QStringLiteral("Invalid class typecast"));
  return item.titulo;
}

void ThvTituloList::SetItem(int Index, ThvTitulo* ATitulo) {
  CheckIndex(Index);
  Item& slot = FItems[static_cast<size_t>(Index)];
  if (slot.titulo == ATitulo && ATitulo) return;
  if (!ATitulo) throw EListError(QStringLiteral("Título nulo"));
  if (IndexOf(ATitulo) >= 0)
    throw EListError(QStringLiteral("O título já está na lista"));
  if (ATitulo->Owner()) ATitulo->Owner()->RemoveComponent(ATitulo);
  const Item antigo = slot;
  slot = {ATitulo, nullptr};
  delete antigo.titulo;
  delete antigo.adiado;
}

int ThvTituloList::Remove(ThvTitulo* ATitulo) {
  const int i = IndexOf(ATitulo);
  if (i < 0) return -1;
  FItems.erase(FItems.begin() + i);
  delete ATitulo;
  return i;
}

int ThvTituloList::IndexOf(const ThvTitulo* ATitulo) const {
  if (!ATitulo) return -1;
  for (size_t i = 0; i < FItems.size(); ++i)
    if (FItems[i].titulo == ATitulo) return static_cast<int>(i);
  return -1;
}

void ThvTituloList::Clear() {
  std::vector<Item> itens;
  itens.swap(FItems);
  for (const Item& t : itens) {
    delete t.titulo;
    delete t.adiado;
  }
}

// ---------------------------------------------------------------------------

ThvCobranca::ThvCobranca(ThvComponent* AOwner) : ThvComponent(AOwner) {}
ThvCobranca::~ThvCobranca() = default;

}  // namespace varno::bankslips
