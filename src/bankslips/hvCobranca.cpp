// The slip model: construction, copying and the owning title list.
#include "bankslips/hvCobranca.h"
#include "bankslips/hvInterno.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <charconv>
#include <cstring>
#include <ctime>
#include <cmath>

namespace varno::bankslips {

// The UTF-8 bytes are made here and held beside the text, so they live as long as the exception
// object does.
Exception::Exception(const QString& AMessage) : FMessage(AMessage), FUtf8(AMessage.toUtf8()) {}

// ---------------------------------------------------------------------------

Currency Currency::FromDouble(double AValue) {
  // Beyond +-922,337,203,685,477 the count of ten-thousandths overflows.
  if (!std::isfinite(AValue) || std::fabs(AValue) >= 922337203685477.0)
    throw EConvertError(QStringLiteral("%1 is not a valid currency value").arg(AValue));
  // Round on the shortest decimal text of the value, so 1.00005 is a half.
  char buf[64];
  // Fixed notation keeps an exponent out of the text, which the digit loops below could not read.
  auto r = std::to_chars(buf, buf + sizeof buf, AValue, std::chars_format::fixed);
  // The range check leaves at most 15 whole digits, so the text outgrows the buffer for tiny
  // values such as 1e-100, whose many leading zeros do not fit. Those round to zero here.
  if (r.ec != std::errc()) return Currency(static_cast<qint64>(std::llround(AValue * 10000.0)));
  const char* p = buf;
  bool negative = false;
  if (p < r.ptr && *p == '-') {
    negative = true;
    ++p;
  }
  qint64 whole = 0;
  // The digits are gathered without a sign, so a half rounds away from zero on both sides: 1.00005
  // gives 10001 ten-thousandths and -1.00005 gives -10001.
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
        // The fifth decimal alone decides the rounding. Later digits cannot move the value across
        // the half: 0.00004999 has a 4 there and stays at zero.
        if (digits == 4) roundUp = *p >= '5';
      }
    }
  }
  // Pads a short fraction to four places: "2.5" arrives with frac 5 and one digit, and three more
  // steps make it 5000. Without this, 2.5 would count as 2.0005.
  for (; digits < 4; ++digits) frac *= 10;
  // The round-up is added to the joined count so that it carries into the whole part: 1.99999 is
  // 10000 + 9999 + 1 = 20000, which is 2.0000.
  qint64 raw = whole * 10000 + frac + (roundUp ? 1 : 0);
  return Currency(negative ? -raw : raw);
}

// ---------------------------------------------------------------------------

namespace {
// Day zero of TDateTime. Whole days are counted from here, so 1900-01-01 is 2 and 1899-12-29 is
// -1.
const QDate kDia0(1899, 12, 30);
// While this is null, Agora and AnoAtual use the system clock.
TRelogio gRelogio = nullptr;

TDateTime RelogioSistema() { return DateTimeFromQDateTime(QDateTime::currentDateTime()); }
}  // namespace

// A date that is not in the calendar, such as 30 February, raises here. DateTimeFromQDate would
// turn it silently into 0.
TDateTime EncodeDate(int AYear, int AMonth, int ADay) {
  const QDate d(AYear, AMonth, ADay);
  if (!d.isValid()) throw EConvertError(QStringLiteral("Invalid argument to date encode"));
  return DateTimeFromQDate(d);
}

TDateTime EncodeDateTime(int AYear, int AMonth, int ADay, int AHour, int AMinute, int ASecond) {
  // QTime takes hours 0 to 23 and minutes and seconds 0 to 59, so 24:00:00 raises. This check runs
  // before the date is looked at.
  const QTime h(AHour, AMinute, ASecond);
  if (!h.isValid()) throw EConvertError(QStringLiteral("Invalid argument to time encode"));
  return EncodeDate(AYear, AMonth, ADay) + h.msecsSinceStartOfDay() / 86400000.0;
}

// An invalid date becomes 0, the same value as 1899-12-30 itself, so a caller cannot tell the two
// apart afterwards.
TDateTime DateTimeFromQDate(const QDate& ADate) {
  if (!ADate.isValid()) return 0;
  return static_cast<double>(kDia0.daysTo(ADate));
}

// The whole part is the day and the size of the fraction is the time of day. For 1899-12-29 06:00
// the day is -1 and the time 0.25, giving -1.25; adding the fraction would give -0.75, which reads
// back as 18:00 on day zero.
TDateTime DateTimeFromQDateTime(const QDateTime& ADateTime) {
  if (!ADateTime.isValid()) return 0;
  const double dias = DateTimeFromQDate(ADateTime.date());
  const double fracao = ADateTime.time().msecsSinceStartOfDay() / 86400000.0;
  // Before the epoch the fraction still counts forward from the day.
  return dias >= 0 ? dias + fracao : dias - fracao;
}

QDate DateFromDateTime(TDateTime AValue) {
  // Truncation goes toward zero and so matches the way negative values are built: -1.25 belongs to
  // day -1. Rounding down would give day -2.
  return kDia0.addDays(static_cast<qint64>(std::trunc(AValue)));
}

QDateTime QDateTimeFromDateTime(TDateTime AValue) {
  const double fracao = std::fabs(AValue - std::trunc(AValue));
  // Rounded to the nearest millisecond, because most times of day have no exact binary fraction
  // and a plain cast could lose one millisecond.
  const int ms = static_cast<int>(std::llround(fracao * 86400000.0));
  QDateTime dt(DateFromDateTime(AValue), QTime(0, 0));
  // A fraction just below 1 can round to 86400000, a full day. The cap holds the result at
  // 23:59:59.999 of the same date, in step with DateFromDateTime.
  return dt.addMSecs(std::min(ms, 86399999));
}

TDateTime Agora() { return gRelogio ? gRelogio() : RelogioSistema(); }
// Passing nullptr brings the system clock back.
void DefinirRelogio(TRelogio ARelogio) { gRelogio = ARelogio; }

namespace interno {
// An installed clock is asked on each call and skips the cache, so a change of clock shows at
// once.
int AnoAtual() {
  if (gRelogio) return DateFromDateTime(gRelogio()).year();
  // Reading the local clock as a date is slow; the year is kept for the second.
  static thread_local std::time_t segundo = -1;
  // The cache belongs to the thread, so no lock is needed. The -1 in segundo makes the first call
  // on each thread read the clock.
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

// Goes through the setter, so a copied code obeys the same rules as one that is typed in.
void ThvBanco::Assign(const ThvBanco& Source) { SetCodigo(Source.Codigo()); }

// Stores the adjusted code, with "no bank" held as an empty text. Both an empty value and "000"
// end that way, since an empty one is adjusted to "000". The shortcut leaves "000" out so that it
// reaches the clearing branch below.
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
  // An account without a bank, which includes one whose code was set to "000", has no digit rather
  // than the digit of "000".
  if (FCodigo.isEmpty()) return QString();
  return DigitoMod11(FCodigo, 9, false);
}

// The correspondent bank fields, CIP, ImprimirDigitoBoleto, NossoNumeroRegraPadrao and
// BoletoResponsabilidade are not copied: the target keeps its own values. Iguais does compare
// them, so an assigned account can still count as different from its source.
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

// IdentificacaoEmpresa and CodigoEmpresaBanco keep the target's values.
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
  // An owner given here will delete this component in its own destructor, so such a component must
  // be on the heap.
  if (AOwner) AOwner->InsertComponent(this);
}

ThvComponent::~ThvComponent() {
  // Free what we own (each one leaves our list as it goes), then leave our owner.
  while (!FComponents.empty()) delete FComponents.back();
  // Without this the owner would keep a dangling pointer and delete it again later.
  if (FOwner) FOwner->RemoveComponent(this);
}

// Moves the component from its former owner, if it has one, so that it stands in one list at a
// time and is freed once.
void ThvComponent::InsertComponent(ThvComponent* AComponent) {
  if (!AComponent || AComponent->FOwner == this) return;
  if (AComponent->FOwner) AComponent->FOwner->RemoveComponent(AComponent);
  FComponents.push_back(AComponent);
  AComponent->FOwner = this;
}

// Gives up ownership without deleting: afterwards the caller, or a new owner, must free the
// component. The owner check also guarantees that the search below finds an entry to erase.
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

// Copies the slip data but not the identity: owner, Name and Tag stay, as do DataJuliana and
// ChaveASBACE. A new field must be added here and in Iguais, unless it is meant to stay out of
// copies.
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

namespace {

// Whether two titles hold the same data, every property of the model counted (also
// those Assign leaves alone): the list frees a title built from a record only when it
// is still what the record builds.
// Most texts of a title are empty: those need no call into Qt to compare.
inline bool Mesmo(const QString& a, const QString& b) { return a.size() == b.size() && (a.isEmpty() || a == b); }

// Texts are compared through Mesmo, where a null and an empty text count as the same because both
// have size 0.
bool Iguais(const ThvEndereco& a, const ThvEndereco& b) {
  return Mesmo(a.Rua, b.Rua) && Mesmo(a.Numero, b.Numero) && Mesmo(a.Complemento, b.Complemento) &&
         Mesmo(a.Bairro, b.Bairro) && Mesmo(a.Cidade, b.Cidade) && Mesmo(a.Estado, b.Estado) && Mesmo(a.CEP, b.CEP) &&
         Mesmo(a.EMail, b.EMail);
}

bool Iguais(const ThvContaBancaria& a, const ThvContaBancaria& b) {
  return Mesmo(a.Banco.Codigo(), b.Banco.Codigo()) && Mesmo(a.CodigoAgencia, b.CodigoAgencia) &&
         Mesmo(a.DigitoAgencia, b.DigitoAgencia) && Mesmo(a.PostoAgencia, b.PostoAgencia) &&
         Mesmo(a.NumeroConta, b.NumeroConta) && Mesmo(a.DigitoConta, b.DigitoConta) &&
         Mesmo(a.BancoCorrespondente, b.BancoCorrespondente) &&
         Mesmo(a.CodigoAgenciaCorrespondente, b.CodigoAgenciaCorrespondente) &&
         Mesmo(a.DigitoAgenciaCorrespondente, b.DigitoAgenciaCorrespondente) &&
         Mesmo(a.NumeroContaCorrespondente, b.NumeroContaCorrespondente) &&
         Mesmo(a.DigitoContaCorrespondente, b.DigitoContaCorrespondente) && Mesmo(a.CIP, b.CIP) &&
         Mesmo(a.NomeCliente, b.NomeCliente) && Mesmo(a.TipoConta, b.TipoConta) && Mesmo(a.UsoBanco, b.UsoBanco) &&
         Mesmo(a.TipoContrato, b.TipoContrato) && Mesmo(a.NumeroContrato, b.NumeroContrato) &&
         Mesmo(a.DigitoContrato, b.DigitoContrato) && a.ImprimirDigitoBoleto == b.ImprimirDigitoBoleto &&
         a.NossoNumeroRegraPadrao == b.NossoNumeroRegraPadrao &&
         Mesmo(a.BoletoResponsabilidade, b.BoletoResponsabilidade);
}

bool Iguais(const ThvPessoa& a, const ThvPessoa& b) {
  return typeid(a) == typeid(b) && a.TipoInscricao == b.TipoInscricao && Mesmo(a.NumeroCPFCGC, b.NumeroCPFCGC) &&
         Mesmo(a.Nome, b.Nome) && Mesmo(a.EnderecoCedente, b.EnderecoCedente) && Mesmo(a.RazaoSocial, b.RazaoSocial) &&
         Iguais(a.Endereco, b.Endereco) && Iguais(a.ContaBancaria, b.ContaBancaria);
}

bool Iguais(const ThvCedente& a, const ThvCedente& b) {
  // The casts choose the ThvPessoa overload. Without them this call would pick the ThvCedente one,
  // which is this function, and recurse without end.
  return Iguais(static_cast<const ThvPessoa&>(a), static_cast<const ThvPessoa&>(b)) &&
         Mesmo(a.CodigoConvenio, b.CodigoConvenio) && Mesmo(a.IdentificacaoEmpresa, b.IdentificacaoEmpresa) &&
         Mesmo(a.CodigoEmpresaBanco, b.CodigoEmpresaBanco) && Mesmo(a.CodigoCedente, b.CodigoCedente) &&
         Mesmo(a.DigitoCodigoCedente, b.DigitoCodigoCedente) &&
         Mesmo(a.LinhaDigitavelRecibPagador, b.LinhaDigitavelRecibPagador) && a.Cedente7posicoes == b.Cedente7posicoes;
}

// A member added to the model must be compared here as well.
static_assert(sizeof(ThvTitulo) == 3000, "compare the new member in Iguais");

bool Iguais(const ThvTitulo& a, const ThvTitulo& b) {
  // Dates compared by their bits: a NaN a caller put in is a change too.
  const auto data = [](TDateTime x, TDateTime y) { return std::memcmp(&x, &y, sizeof x) == 0; };
  // Owner, Name and Tag count because a freshly filled title has none of the caller's settings,
  // and losing them would be a change. A title with child components never compares equal, since
  // deleting it would delete the children too.
  return typeid(a) == typeid(b) && a.ComponentCount() == 0 && b.ComponentCount() == 0 && a.Owner() == b.Owner() &&
         Mesmo(a.Name, b.Name) && a.Tag == b.Tag && a.TipoOcorrencia == b.TipoOcorrencia &&
         Mesmo(a.OcorrenciaOriginal, b.OcorrenciaOriginal) && Mesmo(a.MotivoRejeicaoComando, b.MotivoRejeicaoComando) &&
         Mesmo(a.LocalPagamento, b.LocalPagamento) && Iguais(a.Cedente, b.Cedente) && Iguais(a.Sacado, b.Sacado) &&
         Iguais(a.SacadoAvalista, b.SacadoAvalista) && Mesmo(a.SeuNumero, b.SeuNumero) &&
         Mesmo(a.NossoNumero, b.NossoNumero) && Mesmo(a.NumeroDocumento, b.NumeroDocumento) &&
         Mesmo(a.Carteira, b.Carteira) && a.AceiteDocumento == b.AceiteDocumento &&
         a.ImprimeComprovanteEntrega == b.ImprimeComprovanteEntrega &&
         a.ImprimeFichaRegistro == b.ImprimeFichaRegistro && a.EspecieDocumento == b.EspecieDocumento &&
         data(a.DataProcessamento, b.DataProcessamento) && data(a.DataDocumento, b.DataDocumento) &&
         data(a.DataVencimento, b.DataVencimento) && data(a.DataOcorrencia, b.DataOcorrencia) &&
         data(a.DataCredito, b.DataCredito) && data(a.DataAbatimento, b.DataAbatimento) &&
         data(a.DataDesconto, b.DataDesconto) && data(a.DataMoraJuros, b.DataMoraJuros) &&
         data(a.DataProtesto, b.DataProtesto) && data(a.DataBaixa, b.DataBaixa) &&
         a.ValorDocumento == b.ValorDocumento && a.ValorDespesaCobranca == b.ValorDespesaCobranca &&
         a.ValorAbatimento == b.ValorAbatimento && a.ValorDesconto == b.ValorDesconto &&
         a.ValorMoraJuros == b.ValorMoraJuros && a.ValorIOF == b.ValorIOF &&
         a.ValorOutrasDespesas == b.ValorOutrasDespesas && a.ValorOutrosCreditos == b.ValorOutrosCreditos &&
         a.Instrucoes == b.Instrucoes && a.EmissaoBoleto == b.EmissaoBoleto &&
         a.DescontoAbatimento == b.DescontoAbatimento && a.ValorCobrado == b.ValorCobrado &&
         Mesmo(a.Parcela, b.Parcela) && a.TipoIdentificadorBoleto == b.TipoIdentificadorBoleto &&
         a.CobrancaRegistrada == b.CobrancaRegistrada && Mesmo(a.DataJuliana, b.DataJuliana) &&
         Mesmo(a.ChaveASBACE, b.ChaveASBACE) && a.GeraObsevacaoPadraoVariaveis == b.GeraObsevacaoPadraoVariaveis;
}

}  // namespace

// The list owns its titles and records, so pointers obtained from it end with it.
ThvTituloList::~ThvTituloList() { Clear(); }

void ThvTituloList::CheckIndex(int Index) const {
  if (Index < 0 || Index >= Count())
    throw EListError(QStringLiteral("List index out of bounds (%1)").arg(Index));
}

// Frees whichever form the item holds: a title, or a record together with the title built from it.
// The built title goes first, because its pointer is read from the record.
void ThvTituloList::Liberar(const Item& AItem) {
  if (AItem.adiado) delete AItem.adiado->FConstruido;
  delete AItem.adiado;
  delete AItem.titulo;
}

// Notes a record whose title has just been built and limits how many built titles are remembered.
// Until kConstruidos entries exist the list grows; then it is a ring. With room for three, A, B
// and C fill it, and D takes A's place while FProximo moves from 0 to 1. A's title is freed if
// unchanged, so a pointer from GetItem may end after kConstruidos further builds.
void ThvTituloList::Guardar(ThvTituloAdiado* ARegistro) const {
  if (FConstruidos.size() < static_cast<size_t>(kConstruidos)) {
    FConstruidos.push_back(ARegistro);
    return;
  }
  ThvTituloAdiado*& vaga = FConstruidos[FProximo];
  FProximo = (FProximo + 1) % FConstruidos.size();
  // A slot emptied by Esquecer is simply reused.
  if (ThvTituloAdiado* antigo = vaga) {
    ThvTitulo novo;
    // The old record is filled into a scratch title to see whether the built one still matches it.
    // If filling raises, the slot still names the old record and its title is untouched.
    antigo->Preencher(novo);
    // A title the caller changed is kept: its record would build it without the change.
    if (Iguais(*antigo->FConstruido, novo)) {
      delete antigo->FConstruido;
      antigo->FConstruido = nullptr;
    }
  }
  // A changed title leaves the ring here but stays attached to its record, so it is not checked
  // again and lives until its item is freed.
  vaga = ARegistro;
}

// Must run before Liberar: a slot still naming a deleted record would be read by a later Guardar.
// A record with no built title is in no slot and needs no search.
void ThvTituloList::Esquecer(const ThvTituloAdiado* ARegistro) {
  if (!ARegistro || !ARegistro->FConstruido) return;
  for (ThvTituloAdiado*& r : FConstruidos)
    if (r == ARegistro) r = nullptr;
}

// Takes over the record without filling a title; that waits until GetItem asks for it.
int ThvTituloList::AddAdiado(std::unique_ptr<ThvTituloAdiado> ATitulo) {
  if (!ATitulo) throw EListError(QStringLiteral("Título nulo"));
  // A record that already has a built title has been used by a list; taking it again would give
  // the title two owners.
  if (ATitulo->FConstruido) throw EListError(QStringLiteral("O título já está na lista"));
  FItems.push_back({nullptr, ATitulo.get()});
  // Released after push_back, so that if the vector cannot grow the pointer still frees the
  // record. Add follows the same order.
  ATitulo.release();
  return Count() - 1;
}

// Stores a copy made with Assign, so the caller keeps its own title and later changes to it do not
// reach the list. Fields that Assign skips start at their defaults.
int ThvTituloList::Add(const ThvTitulo& ATitulo) {
  auto copia = std::make_unique<ThvTitulo>();
  copia->Assign(ATitulo);
  FItems.push_back({copia.get(), nullptr});
  copia.release();
  return Count() - 1;
}

// Takes ownership of the pointer itself, unlike Add. Index may equal Count(), which appends. The
// argument checks come before any change, so after one of these errors the title still belongs to
// the caller.
void ThvTituloList::Insert(int Index, ThvTitulo* ATitulo) {
  if (Index < 0 || Index > Count())
    throw EListError(QStringLiteral("List index out of bounds (%1)").arg(Index));
  if (!ATitulo) throw EListError(QStringLiteral("Título nulo"));
  if (IndexOf(ATitulo) >= 0) throw EListError(QStringLiteral("O título já está na lista"));
  // The list is now the one owner: an owner component would free it a second time.
  if (ATitulo->Owner()) ATitulo->Owner()->RemoveComponent(ATitulo);
  FItems.insert(FItems.begin() + Index, Item{ATitulo, nullptr});
}

// Returns the title at Index, building it from its record on first use. Although const, it changes
// the record and the ring, so threads sharing a list need a lock of their own.
ThvTitulo* ThvTituloList::GetItem(int Index) const {
  CheckIndex(Index);
  Item& item = FItems[static_cast<size_t>(Index)];
  if (ThvTitulo* t = item.Atual()) return t;
  if (!item.adiado) throw Exception(QStringLiteral("Invalid class typecast"));
  auto t = std::make_unique<ThvTitulo>();
  item.adiado->Preencher(*t);  // a failure leaves the record for another try
  // Called while the unique_ptr still holds the new title: if Guardar raises, the title is freed
  // and the record stays unbuilt. The assignment that follows cannot fail.
  Guardar(item.adiado);
  item.adiado->FConstruido = t.release();
  return item.adiado->FConstruido;
}

// Replaces the title at Index, takes ownership of the new one and frees the old. An unbuilt record
// is dropped without being filled.
void ThvTituloList::SetItem(int Index, ThvTitulo* ATitulo) {
  CheckIndex(Index);
  Item& slot = FItems[static_cast<size_t>(Index)];
  // Putting back the title already there does nothing. Without this test the duplicate check below
  // would refuse it.
  if (ATitulo && slot.Atual() == ATitulo) return;
  if (!ATitulo) throw EListError(QStringLiteral("Título nulo"));
  if (IndexOf(ATitulo) >= 0)
    throw EListError(QStringLiteral("O título já está na lista"));
  if (ATitulo->Owner()) ATitulo->Owner()->RemoveComponent(ATitulo);
  const Item antigo = slot;
  // The slot gets its new title before the old one is freed, so the list never points at deleted
  // memory.
  slot = {ATitulo, nullptr};
  Esquecer(antigo.adiado);
  Liberar(antigo);
}

// Deletes the title as well as taking it out, so ATitulo must not be used afterwards. Returns its
// former index, or -1 with nothing freed when it is not in the list.
int ThvTituloList::Remove(ThvTitulo* ATitulo) {
  const int i = IndexOf(ATitulo);
  if (i < 0) return -1;
  // Copied out first, because erase overwrites this position with the items that follow.
  const Item item = FItems[static_cast<size_t>(i)];
  FItems.erase(FItems.begin() + i);
  Esquecer(item.adiado);
  Liberar(item);
  return i;
}

// Compares addresses, not contents, and builds nothing: a record not yet turned into a title
// cannot match.
int ThvTituloList::IndexOf(const ThvTitulo* ATitulo) const {
  if (!ATitulo) return -1;
  for (size_t i = 0; i < FItems.size(); ++i)
    if (FItems[i].Atual() == ATitulo) return static_cast<int>(i);
  return -1;
}

void ThvTituloList::Clear() {
  std::vector<Item> itens;
  // The items move to a local vector first, so the list is already empty while the titles are
  // being destroyed.
  itens.swap(FItems);
  // The ring points into the records about to be deleted and must be emptied too, with its cursor
  // back at 0 for the next fill.
  FConstruidos.clear();
  FProximo = 0;
  for (const Item& t : itens) Liberar(t);
}

// ---------------------------------------------------------------------------

ThvCobranca::ThvCobranca(ThvComponent* AOwner) : ThvComponent(AOwner) {}
ThvCobranca::~ThvCobranca() = default;

}  // namespace varno::bankslips
