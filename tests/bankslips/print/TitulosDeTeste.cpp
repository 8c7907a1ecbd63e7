/*
 * Supplies the print tests with predictable bank rules and a filled title. One template,
 * BancoTeste, is instantiated for eleven bank codes and registered through factory functions.
 * novoTitulo registers the rules and pins the clock before it sets the title's bank code, so a
 * test can start from that single call. The answers of the rules are mostly fixed texts, which
 * lets a test write its expected output as literals.
 */
#include "TitulosDeTeste.h"

#include <mutex>

#include "bankslips/hvCobBancos.h"

namespace varno::bankslips::teste {

namespace {

// Writes a recognisable bank use and kind; the other texts stay as the fill preset them.
template <int Codigo>
class BancoTeste : public ThvClasseBanco {
 public:
  // Remittance and return files are declared as not offered; the class overrides only what filling
  // and printing a slip needs.
  bool Oferece(TOperacaoBanco op) const override {
    return op != TOperacaoBanco::GerarRemessa && op != TOperacaoBanco::LerRetorno;
  }
  // The code is padded to three digits in base 10, so 1 gives "Banco 001" and 341 gives "Banco
  // 341".
  QString GetNomeBanco() override { return QStringLiteral("Banco %1").arg(Codigo, 3, 10, QLatin1Char('0')); }
  // The same digit for every title, so expected texts do not depend on a check digit calculation.
  QString CalcularDigitoNossoNumero(const ThvTitulo&) override { return QStringLiteral("7"); }
  // The free field takes 25 positions of the bar code. kCampoLivre already has 25 digits, and the
  // our number is adjusted to that width.
  QString GetCampoLivreCodigoBarra(const ThvTitulo& t) override {
    // Bank 021 gets a free field that depends on the our number, so keys differ.
    if (Codigo == 21) return AjustarCampo(t.NossoNumero, 25);
    return QString::fromLatin1(kCampoLivre);
  }
  void FormatarBoleto(const ThvTitulo&, QString&, QString&, QString&, QString& especie, QString& uso) override {
    especie = QStringLiteral("DM");
    uso = QStringLiteral("USO");
  }
};

// Each instantiation is a separate function without parameters, so the bank code travels in the
// function pointer that the registry receives.
template <int Codigo>
std::unique_ptr<ThvClasseBanco> fabrica() {
  return std::make_unique<BancoTeste<Codigo>>();
}

TDateTime relogio() { return EncodeDateTime(2024, 1, 5, 14, 30, 15); }

}  // namespace

void prepararBancos() {
  // Every novoTitulo call comes through here, and the flag keeps repeated calls from registering
  // the same class names again.
  static std::once_flag once;
  std::call_once(once, [] {
    RegistrarClasseBanco(QStringLiteral("ThvBanco001"), &fabrica<1>);
    RegistrarClasseBanco(QStringLiteral("ThvBanco004"), &fabrica<4>);
    RegistrarClasseBanco(QStringLiteral("ThvBanco021"), &fabrica<21>);
    RegistrarClasseBanco(QStringLiteral("ThvBanco033"), &fabrica<33>);
    RegistrarClasseBanco(QStringLiteral("ThvBanco104"), &fabrica<104>);
    RegistrarClasseBanco(QStringLiteral("ThvBanco237"), &fabrica<237>);
    RegistrarClasseBanco(QStringLiteral("ThvBanco329"), &fabrica<329>);
    RegistrarClasseBanco(QStringLiteral("ThvBanco341"), &fabrica<341>);
    RegistrarClasseBanco(QStringLiteral("ThvBanco356"), &fabrica<356>);
    RegistrarClasseBanco(QStringLiteral("ThvBanco399"), &fabrica<399>);
    RegistrarClasseBanco(QStringLiteral("ThvBanco409"), &fabrica<409>);
  });
  // Outside the call_once on purpose of order: a test that set another clock gets the fixed one
  // back with its next title.
  DefinirRelogio(&relogio);
}

std::unique_ptr<ThvTitulo> novoTitulo(const QString& banco) {
  prepararBancos();
  auto t = std::make_unique<ThvTitulo>();
  ThvCedente& c = t->Cedente;
  c.Nome = QStringLiteral("Frigorífico Exemplo Ltda");
  c.RazaoSocial = QStringLiteral("Frigorífico Exemplo Ltda");
  c.NumeroCPFCGC = QStringLiteral("12345678000190");
  c.TipoInscricao = tiPessoaJuridica;
  c.CodigoCedente = QStringLiteral("12345");
  c.DigitoCodigoCedente = QStringLiteral("6");
  c.Endereco.Rua = QStringLiteral("Rua das Carnes");
  c.Endereco.Numero = QStringLiteral("100");
  c.Endereco.CEP = QStringLiteral("01001000");
  c.Endereco.Bairro = QStringLiteral("Centro");
  c.Endereco.Cidade = QStringLiteral("São Paulo");
  c.Endereco.Estado = QStringLiteral("SP");
  c.ContaBancaria.Banco.SetCodigo(banco);
  // Carteira, our number, agency and account also appear inside kCampoLivre, which is a constant.
  // Changing them here alters the printed fields but not the free field, except for bank 021.
  c.ContaBancaria.CodigoAgencia = QStringLiteral("0057");
  c.ContaBancaria.NumeroConta = QStringLiteral("12345");
  c.ContaBancaria.DigitoConta = QStringLiteral("6");
  ThvPessoa& s = t->Sacado;
  s.Nome = QStringLiteral("Açougue São João");
  s.TipoInscricao = tiPessoaFisica;
  s.NumeroCPFCGC = QStringLiteral("12345678909");
  s.Endereco.Rua = QStringLiteral("Av. Brasil");
  s.Endereco.Numero = QStringLiteral("200");
  s.Endereco.Complemento = QStringLiteral("Loja 2");
  s.Endereco.Bairro = QStringLiteral("Jardim");
  s.Endereco.Cidade = QStringLiteral("Campinas");
  s.Endereco.Estado = QStringLiteral("SP");
  s.Endereco.CEP = QStringLiteral("13010000");
  t->NossoNumero = QStringLiteral("12345678");
  t->NumeroDocumento = QStringLiteral("NF1001");
  t->Carteira = QStringLiteral("109");
  t->DataDocumento = EncodeDate(2024, 1, 2);
  // Bar codes count the due date in days from 07/10/1997. 10/01/2024 is day 9591, the first four
  // digits of the last block of kLinha341.
  t->DataVencimento = EncodeDate(2024, 1, 10);
  // In cents, written with ten digits in that same block: 0000015000.
  t->ValorDocumento = Currency::FromCents(15000);
  t->Instrucoes = {QStringLiteral("Não receber após 30 dias")};
  return t;
}

}  // namespace varno::bankslips::teste
