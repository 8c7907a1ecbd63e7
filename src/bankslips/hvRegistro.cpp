// The bank registry and the dispatch from an account or a title to its bank's class.
#include <QHash>

#include <array>
#include <atomic>
#include <mutex>
#include <shared_mutex>

#include "bankslips/hvCobBancos.h"
#include "bankslips/hvInterno.h"

namespace varno::bankslips {

// Turns the bank code of an account into a freshly built bank class and lets that class do the
// bank-specific part of the work. Factories sit in one shared registry, by class name and, for
// names ending in three digits, also in a table indexed by the code. Title operations pick the
// factory, build a bank object for that one call, ask Oferece whether it supports the operation
// and only then run it; failures surface as Exception with the bank code in the text. CodigoBarra
// adds the fields common to all banks around the bank's free field and closes the code with the
// general check digit.
void RegistrarBancosPadrao(void (*registrar)(const QString&, TFabricaBanco));  // hvCobBancos.cpp

using namespace interno;

namespace {

// "ThvBanco" + three digits also lands in a table by code, which keeps the bar code
// free of text lookups.
int IndiceNumerico(QStringView nome) {
  static constexpr QLatin1StringView prefixo("ThvBanco");
  // The exact length matters: a longer name that merely starts the same way must not claim a slot
  // in the table. "ThvBanco033" gives 33, while "ThvBanco0331" and "ThvBanco03A" give -1 and are
  // found by name only.
  if (nome.size() != prefixo.size() + 3 || !nome.startsWith(prefixo)) return -1;
  int v = 0;
  for (qsizetype i = prefixo.size(); i < nome.size(); ++i) {
    const char16_t u = nome[i].unicode();
    if (u < u'0' || u > u'9') return -1;
    v = v * 10 + (u - u'0');
  }
  return v;
}

// Invariant: a name with a numeric code has the same factory in porNome and porCodigo. Both are
// changed under the exclusive lock, so writers cannot leave them disagreeing; change them only
// through Registrar and Remover.
struct Registro {
  mutable std::shared_mutex trava;
  QHash<QString, TFabricaBanco> porNome;
  // Read for every slip without the lock: each entry is one atomic pointer.
  std::array<std::atomic<TFabricaBanco>, 1000> porCodigo{};

  void Registrar(const QString& nome, TFabricaBanco fabrica) {
    std::unique_lock lock(trava);
    // Insert replaces an earlier factory of the same name, so the last registration wins.
    porNome.insert(nome, fabrica);
    const int i = IndiceNumerico(nome);
    // The release store pairs with the acquire load in ProcurarCodigo, which reads without taking
    // the lock.
    if (i >= 0) porCodigo[static_cast<size_t>(i)].store(fabrica, std::memory_order_release);
  }
  void Remover(const QString& nome) {
    std::unique_lock lock(trava);
    porNome.remove(nome);
    const int i = IndiceNumerico(nome);
    if (i >= 0) porCodigo[static_cast<size_t>(i)].store(nullptr, std::memory_order_release);
  }
  TFabricaBanco Procurar(const QString& nome) const {
    std::shared_lock lock(trava);
    // The pointer is returned by value and the lock ends here, so factories run outside it.
    return porNome.value(nome, nullptr);
  }
  // The code as three ASCII characters.
  TFabricaBanco ProcurarCodigo(const char* cod) const {
    bool digitos = true;
    int v = 0;
    for (int i = 0; i < 3; ++i) {
      if (cod[i] < '0' || cod[i] > '9') digitos = false;
      // With a non-digit the sum is meaningless, but it is then never used as an index. Three
      // digits keep it within 0 to 999, the size of the table.
      v = v * 10 + (cod[i] - '0');
    }
    if (digitos) return porCodigo[static_cast<size_t>(v)].load(std::memory_order_acquire);
    // A code such as "1A3" has no slot in the table, so it goes through the name lookup and its
    // lock.
    return Procurar(QStringLiteral("ThvBanco") + QString::fromLatin1(cod, 3));
  }
};

Registro& ORegistro() {
  // The built-in banks are entered when the registry is first used, before any other
  // registration can replace one of them.
  static Registro* r = [] {
    auto* novo = new Registro;
    // The callback is a plain function pointer and cannot capture, so the new registry reaches it
    // through this static. Calling ORegistro from the callback instead would re-enter the
    // initialization of r while it is still running.
    static Registro* alvo = nullptr;
    alvo = novo;
    RegistrarBancosPadrao([](const QString& nome, TFabricaBanco f) { alvo->Registrar(nome, f); });
    return novo;
  }();
  return *r;
}

// Lookup code (3 chars) of an account's bank code, and the code shown in messages and
// written into the bar code ("229" is shown as "237").
struct CodigosBanco {
  char consulta[3];
  char mostrado[3];
  explicit CodigosBanco(const QString& codigoConta) {
    // Writes exactly three characters and no terminator, hence the explicit lengths wherever these
    // arrays become text. "33" becomes "033", and an empty code becomes "000".
    Ajustar(codigoConta, 3, false, '0', consulta);
    for (int i = 0; i < 3; ++i) mostrado[i] = consulta[i];
    // Only the shown code changes: 229 still looks up its own class, while its messages and bar
    // code carry 237.
    if (consulta[0] == '2' && consulta[1] == '2' && consulta[2] == '9') {
      mostrado[1] = '3';
      mostrado[2] = '7';
    }
  }
  QString Mostrado() const { return QString::fromLatin1(mostrado, 3); }
};

[[noreturn]] void Falha(const char* texto, const QString& codigo) {
  throw Exception(QString::fromUtf8(texto).arg(codigo));
}

const char* const kSemBoletos = "Os boletos para o banco %1 não estão disponíveis";

}  // namespace

// ---------------------------------------------------------------------------

const char* NomeOperacaoBanco(TOperacaoBanco AOperacao) {
  switch (AOperacao) {
    case TOperacaoBanco::GetNomeBanco: return "GetNomeBanco";
    case TOperacaoBanco::CalcularDigitoNossoNumero: return "CalcularDigitoNossoNumero";
    case TOperacaoBanco::GetCampoLivreCodigoBarra: return "GetCampoLivreCodigoBarra";
    case TOperacaoBanco::FormatarBoleto: return "FormatarBoleto";
    case TOperacaoBanco::GerarRemessa: return "GerarRemessa";
    case TOperacaoBanco::LerRetorno: return "LerRetorno";
  }
  return "";
}

namespace {
[[noreturn]] void NaoOferecida(TOperacaoBanco op) {
  throw Exception(QStringLiteral("A operação %1 não está disponível nesta classe de banco")
                      .arg(QLatin1String(NomeOperacaoBanco(op))));
}
}  // namespace

// The base offers nothing. A bank class that implements an operation must also report it here,
// because the title operations ask first and raise their own message on false.
bool ThvClasseBanco::Oferece(TOperacaoBanco) const { return false; }
QString ThvClasseBanco::GetNomeBanco() { NaoOferecida(TOperacaoBanco::GetNomeBanco); }
QString ThvClasseBanco::CalcularDigitoNossoNumero(const ThvTitulo&) {
  NaoOferecida(TOperacaoBanco::CalcularDigitoNossoNumero);
}
QString ThvClasseBanco::GetCampoLivreCodigoBarra(const ThvTitulo&) {
  NaoOferecida(TOperacaoBanco::GetCampoLivreCodigoBarra);
}
void ThvClasseBanco::FormatarBoleto(const ThvTitulo&, QString&, QString&, QString&, QString&, QString&) {
  NaoOferecida(TOperacaoBanco::FormatarBoleto);
}
bool ThvClasseBanco::GerarRemessa(ThvCobranca&, QStringList&) { NaoOferecida(TOperacaoBanco::GerarRemessa); }
bool ThvClasseBanco::LerRetorno(ThvCobranca&, const QStringList&) { NaoOferecida(TOperacaoBanco::LerRetorno); }

// Adapts the text form of the free field to a char buffer. At most 64 characters are copied, but
// the full length is returned, so a 70-character field is still seen as 70 and rejected by
// CodigoBarra.
int ThvClasseBanco::CampoLivre(const ThvTitulo& ATitulo, char* out) {
  const QString s = GetCampoLivreCodigoBarra(ATitulo);
  const int n = static_cast<int>(std::min<qsizetype>(s.size(), 64));
  for (int i = 0; i < n; ++i) {
    const char16_t u = s[i].unicode();
    // A non-ASCII character is replaced, not dropped, so the length stays true.
    out[i] = u < 0x80 ? static_cast<char>(u) : '?';
  }
  return static_cast<int>(s.size());
}

void RegistrarClasseBanco(const QString& ANomeClasse, TFabricaBanco AFabrica) {
  // A null factory is refused because lookups use null to mean "not registered".
  if (!AFabrica) throw Exception(QStringLiteral("Classe de banco sem fábrica: %1").arg(ANomeClasse));
  ORegistro().Registrar(ANomeClasse, AFabrica);
}

void RemoverClasseBanco(const QString& ANomeClasse) { ORegistro().Remover(ANomeClasse); }

std::unique_ptr<ThvClasseBanco> CriarClasseBanco(const QString& ANomeClasse) {
  TFabricaBanco f = ORegistro().Procurar(ANomeClasse);
  // An unknown name yields null rather than an exception; callers must test the result.
  return f ? f() : nullptr;
}

bool ClasseBancoRegistrada(const QString& ANomeClasse) { return ORegistro().Procurar(ANomeClasse) != nullptr; }

QString CodigoBancoConsulta(const QString& ACodigo) { return AjustarCampo(ACodigo, 3, false, QLatin1Char('0')); }

// ---------------------------------------------------------------------------

QString ThvBanco::Nome() const {
  // Uses the account's code as it stands, without the 229 to 237 change, for both the lookup and
  // the messages.
  const QString codigo = CodigoBancoConsulta(FCodigo);
  auto banco = CriarClasseBanco(QStringLiteral("ThvBanco") + codigo);
  if (!banco) Falha("O banco %1 não está disponível", codigo);
  if (!banco->Oferece(TOperacaoBanco::GetNomeBanco)) Falha("O nome do banco %1 não está disponível", codigo);
  return banco->GetNomeBanco();
}

QString ThvTitulo::CalcularDigitoNossoNumero() const {
  const CodigosBanco cod(Cedente.ContaBancaria.Banco.Codigo());
  TFabricaBanco f = ORegistro().ProcurarCodigo(cod.consulta);
  if (!f) Falha(kSemBoletos, cod.Mostrado());
  auto banco = f();
  if (!banco->Oferece(TOperacaoBanco::CalcularDigitoNossoNumero))
    Falha("O cálculo do dígito do nosso número para o banco %1 não está disponível", cod.Mostrado());
  return banco->CalcularDigitoNossoNumero(*this);
}

ThvCobCodBar ThvTitulo::CodigoBarra() {
  const CodigosBanco cod(Cedente.ContaBancaria.Banco.Codigo());
  // Holds the 43 characters without the check digit: bank 0-2, currency 3, factor 4-7, value 8-17,
  // free field 18-42. The size leaves room for the 64 characters CampoLivre may write from 18.
  char c[128];
  // bank, currency
  c[0] = cod.mostrado[0];
  c[1] = cod.mostrado[1];
  c[2] = cod.mostrado[2];
  c[3] = '9';
  // due-date factor (last four characters)
  char fator[24];
  const int nf = FatorTexto(DataVencimento, fator);
  // Takes the last four characters and pads a shorter text on the left: "123" would give "0123".
  for (int i = 0; i < 4; ++i) c[4 + i] = nf - 4 + i >= 0 ? fator[nf - 4 + i] : '0';
  // value in cents, ten digits
  const qint64 centavos = ValorDocumento.Cents();
  // The sign is tested on the raw amount because -0.0040 rounds to zero cents and would otherwise
  // pass.
  if (ValorDocumento.Raw() < 0 || centavos > Q_INT64_C(9999999999))
    throw Exception(QStringLiteral("O valor do documento (%1) não cabe no código de barras: deve estar entre "
                                   "0,00 e 99.999.999,99")
                        .arg(QString::number(ValorDocumento.ToDouble(), 'f', 2)));
  qint64 v = centavos;
  // Fills from the right, so leading zeros come by themselves: 1234.56 is 123456 cents and becomes
  // "0000123456".
  for (int i = 17; i >= 8; --i) {
    c[i] = static_cast<char>('0' + v % 10);
    v /= 10;
  }
  // free field of the bank
  TFabricaBanco f = ORegistro().ProcurarCodigo(cod.consulta);
  if (!f) Falha(kSemBoletos, cod.Mostrado());
  int nl = 0;
  {
    auto banco = f();
    if (!banco->Oferece(TOperacaoBanco::GetCampoLivreCodigoBarra))
      Falha("A geração de código de barras para títulos do banco %1 não está disponível", cod.Mostrado());
    nl = banco->CampoLivre(*this, c + 18);
  }
  // Checked before ChaveASBACE is touched, so a wrong length leaves the title unchanged. Exactly
  // 25 characters are needed for the 43 that the check digit covers.
  if (nl != 25)
    throw Exception(QStringLiteral("O campo livre do código de barras do banco %1 tem %2 caracteres em vez de 25")
                        .arg(cod.Mostrado())
                        .arg(nl));
  const QString& contaBanco = Cedente.ContaBancaria.Banco.Codigo();
  if (contaBanco == QLatin1String("021")) {
    // Kept when it is already the key (a slip printed again): no new text.
    if (ChaveASBACE != QLatin1StringView(c + 18, 25)) ChaveASBACE = QString::fromLatin1(c + 18, 25);
  }
  else if (!ChaveASBACE.isEmpty())
    ChaveASBACE.clear();
  // general check digit over the 43 characters, put in as position 5
  int dv = Mod11(c, 43, 9);
  // The general digit of a bar code is never 0, so 0 becomes 1 and the result stays a single digit
  // from 1 to 9.
  if (dv == 0) dv = 1;
  ThvCobCodBar r;
  // The text starts uninitialized, so the writes below must cover all 44 positions: 0-3, the check
  // digit at 4, then 5-43.
  r.Codigo = QString(44, Qt::Uninitialized);
  QChar* d = r.Codigo.data();
  for (int i = 0; i < 4; ++i) d[i] = QLatin1Char(c[i]);
  d[4] = QLatin1Char(static_cast<char>('0' + dv));
  // Shifts the rest one place right to make room for the check digit: the factor, at 4-7 in c,
  // lands at 5-8.
  for (int i = 4; i < 43; ++i) d[i + 1] = QLatin1Char(c[i]);
  return r;
}

}  // namespace varno::bankslips
