// The compact title of a return file and the full title built from it.
#include "bankslips/files/TituloRetorno.h"

#include <cstring>
#include <stdexcept>

namespace varno::bankslips {

using namespace cnab;

namespace {

// Upper bound of a field's UTF-8 bytes: no field read from a record is wider than
// 40 characters, and a character takes at most 3 bytes (a surrogate pair, 2 chars, 4).
constexpr qsizetype kMaximoTexto = 255;

// Writes the text as UTF-8, without a terminator, and returns the number of bytes; the caller must
// have left enough room.
qsizetype Utf8(QStringView v, char* destino) {
  // ASCII text takes one byte per character, so it can be copied without building a QByteArray.
  if (QtPrivate::isAscii(v)) {
    for (qsizetype i = 0; i < v.size(); ++i) destino[i] = static_cast<char>(v[i].unicode());
    return v.size();
  }
  const QByteArray b = v.toUtf8();
  std::memcpy(destino, b.constData(), static_cast<size_t>(b.size()));
  return b.size();
}

}  // namespace

// Packs one record's fields into little memory: each enum in one byte, so its values must stay
// below 256, and the texts end to end in a single block. The DadosRetorno object is shared rather
// than copied and must not be null, since the getters dereference it.
TituloRetorno::TituloRetorno(std::shared_ptr<const DadosRetorno> dados, const CamposRetorno& campos)
    : dados_(std::move(dados)),
      vencimento_(campos.vencimento),
      credito_(campos.credito),
      linha_(campos.linha),
      ocorrencia_(static_cast<std::uint8_t>(campos.ocorrencia)),
      especie_(static_cast<std::uint8_t>(campos.especie)),
      inscricaoCedente_(static_cast<std::uint8_t>(campos.inscricaoCedente)),
      inscricaoSacado_(static_cast<std::uint8_t>(campos.inscricaoSacado)) {
  for (int v = 0; v < kValoresRetorno; ++v) valores_[v] = campos.valores[v].Raw();
  char buf[kTextosRetorno * kMaximoTexto];
  qsizetype n = 0;
  for (int t = 0; t < kTextosRetorno; ++t) {
    const QStringView v = campos.textos[t];
    // Checked before the conversion, as Utf8 cannot see the end of buf. A text of 85 UTF-16 units
    // passes with 85 * 3 = 255 and one of 86 throws, so a length fits the single byte that keeps
    // it and buf has room for every text at its longest.
    if (v.size() * 3 > kMaximoTexto) throw std::logic_error("campo de retorno longo demais");
    const qsizetype k = Utf8(v, buf + n);
    if (k > kMaximoTexto) throw std::logic_error("campo de retorno longo demais");
    tamanhos_[t] = static_cast<std::uint8_t>(k);
    n += k;
  }
  // When all texts are empty no block is allocated and texto_ stays null.
  if (n > 0) {
    texto_.reset(new char[static_cast<size_t>(n)]);
    std::memcpy(texto_.get(), buf, static_cast<size_t>(n));
  }
}

QString TituloRetorno::Texto(TextoRetorno t) const {
  qsizetype de = 0;
  // The start of a text is the sum of the lengths before it: with lengths 3, 0 and 5 the third
  // begins at byte 3.
  for (int i = 0; i < t; ++i) de += tamanhos_[i];
  const qsizetype n = tamanhos_[t];
  // Has to come before the block is read, since texto_ is null when no text was stored.
  if (n == 0) return {};
  const char* p = texto_.get() + de;
  for (qsizetype i = 0; i < n; ++i)
    if (static_cast<unsigned char>(p[i]) >= 0x80) return QString::fromUtf8(p, n);
  // With no byte from 0x80 up the text is plain ASCII, which reads the same as Latin-1; the others
  // need decoding as UTF-8.
  return QString::fromLatin1(p, n);
}

qsizetype TituloRetorno::BytesTexto() const {
  qsizetype n = 0;
  for (std::uint8_t t : tamanhos_) n += t;
  return n;
}

namespace {
bool Cnab240(const DadosRetorno& d) { return d.leitor == DadosRetorno::Leitor::Cnab240Banco104; }
}  // namespace

TTipoInscricao TituloRetorno::CedenteTipoInscricao() const {
  return Cnab240(*dados_) ? dados_->inscricaoCedente : static_cast<TTipoInscricao>(inscricaoCedente_);
}
QString TituloRetorno::CedenteNumeroCPFCGC() const {
  return Cnab240(*dados_) ? dados_->cpfCnpjCedente : Texto(txCedenteCPF);
}
// With the 341 reader the account number doubles as the beneficiary's code; a reader that is
// neither of these two gives an empty code.
QString TituloRetorno::CodigoCedente() const {
  switch (dados_->leitor) {
    case DadosRetorno::Leitor::Cnab240Banco104: return dados_->codigoCedente;
    case DadosRetorno::Leitor::Cnab400Banco341: return Texto(txConta);
    default: return {};
  }
}
QString TituloRetorno::DigitoCodigoCedente() const {
  return dados_->leitor == DadosRetorno::Leitor::Cnab400Banco341 ? Texto(txDigitoConta) : QString();
}
QString TituloRetorno::CodigoBanco() const {
  // As the code's setter keeps it: three characters, "000" none.
  ThvBanco b;
  b.SetCodigo(dados_->codigoBanco);
  return b.Codigo();
}
QString TituloRetorno::CodigoAgencia() const { return Cnab240(*dados_) ? dados_->agencia : Texto(txAgencia); }
QString TituloRetorno::DigitoAgencia() const { return Cnab240(*dados_) ? dados_->digitoAgencia : QString(); }
QString TituloRetorno::NumeroConta() const { return Cnab240(*dados_) ? dados_->conta : Texto(txConta); }
QString TituloRetorno::DigitoConta() const { return Cnab240(*dados_) ? dados_->digitoConta : Texto(txDigitoConta); }

// Sets in t the fields that the reader in use supplies and leaves the rest as they were, so a
// reused title would keep old values there.
void TituloRetorno::Preencher(ThvTitulo& t) const {
  const DadosRetorno& d = *dados_;
  ThvContaBancaria& conta = t.Cedente.ContaBancaria;
  t.TipoOcorrencia = TipoOcorrencia();
  t.NossoNumero = NossoNumero();
  t.SeuNumero = SeuNumero();
  t.ValorDocumento = ValorDocumento();
  t.ValorDespesaCobranca = ValorDespesaCobranca();
  t.ValorAbatimento = ValorAbatimento();
  t.ValorDesconto = ValorDesconto();
  t.ValorMoraJuros = ValorMoraJuros();
  t.ValorIOF = ValorIOF();
  t.ValorOutrosCreditos = ValorOutrosCreditos();
  t.DataCredito = DataCredito();
  t.Sacado.Nome = SacadoNome();
  t.Cedente.Nome = d.nomeCedente;
  conta.Banco.SetCodigo(d.codigoBanco);
  // Here the beneficiary and the account come from the shared data, not from the record's own
  // texts.
  if (Cnab240(d)) {
    t.DataVencimento = DataVencimento();
    t.ValorOutrasDespesas = ValorOutrasDespesas();
    t.MotivoRejeicaoComando = MotivoRejeicaoComando();
    t.Sacado.TipoInscricao = SacadoTipoInscricao();
    t.Sacado.NumeroCPFCGC = SacadoNumeroCPFCGC();
    t.Cedente.TipoInscricao = d.inscricaoCedente;
    t.Cedente.NumeroCPFCGC = d.cpfCnpjCedente;
    t.Cedente.CodigoCedente = d.codigoCedente;
    conta.CodigoAgencia = d.agencia;
    conta.DigitoAgencia = d.digitoAgencia;
    conta.NumeroConta = d.conta;
    conta.DigitoConta = d.digitoConta;
    return;
  }
  // CNAB 400: the beneficiary's registration and account come with every record.
  t.Carteira = Carteira();
  t.Cedente.TipoInscricao = CedenteTipoInscricao();
  t.Cedente.NumeroCPFCGC = Texto(txCedenteCPF);
  conta.CodigoAgencia = Texto(txAgencia);
  conta.NumeroConta = Texto(txConta);
  conta.DigitoConta = Texto(txDigitoConta);
  if (d.leitor == DadosRetorno::Leitor::Cnab400Banco341) {
    // Takes the values just stored in conta, so the account must be set first; the result agrees
    // with CodigoCedente() and DigitoCodigoCedente().
    t.Cedente.CodigoCedente = conta.NumeroConta;
    t.Cedente.DigitoCodigoCedente = conta.DigitoConta;
    t.EspecieDocumento = EspecieDocumento();
    t.Sacado.TipoInscricao = SacadoTipoInscricao();
  } else {
    t.MotivoRejeicaoComando = MotivoRejeicaoComando();
  }
}

}  // namespace varno::bankslips
