// The slip model: defaults, copying and the owning title list.
#include <gtest/gtest.h>

#include "bankslips/hvCobranca.h"

using namespace varno::bankslips;

namespace {

TEST(ThvTitulo, DefaultsOfANewTitle) {
  ThvTitulo t;
  EXPECT_EQ(t.LocalPagamento, QStringLiteral("PAGÁVEL EM QUALQUER BANCO ATÉ O VENCIMENTO"));
  EXPECT_EQ(t.TipoOcorrencia, toRemessaRegistrar);
  EXPECT_EQ(t.EspecieDocumento, edRecibo);
  EXPECT_EQ(t.AceiteDocumento, adNao);
  EXPECT_EQ(t.ImprimeComprovanteEntrega, aNao);
  EXPECT_EQ(t.ImprimeFichaRegistro, tNao);
  EXPECT_EQ(t.EmissaoBoleto, ebClienteEmite);
  EXPECT_EQ(t.CobrancaRegistrada, 1);
  EXPECT_EQ(t.TipoIdentificadorBoleto, 4);
  EXPECT_EQ(t.GeraObsevacaoPadraoVariaveis, 0);
  EXPECT_EQ(t.Sacado.TipoInscricao, tiPessoaFisica);
  EXPECT_TRUE(t.Instrucoes.isEmpty());
  EXPECT_EQ(t.DataVencimento, 0);
  EXPECT_TRUE(t.ValorDocumento.IsZero());
}

TEST(Enumeracoes, OrdinalsFollowTheStoredOrder) {
  EXPECT_EQ(static_cast<int>(edWarrant), 30);
  EXPECT_EQ(static_cast<int>(edRecibo), 27);
  EXPECT_EQ(static_cast<int>(toRemessaOutrasOcorrencias), 13);
  EXPECT_EQ(static_cast<int>(toRetornoRegistroConfirmado), 14);
  EXPECT_EQ(static_cast<int>(toRetornoOutrasOcorrencias), 70);
  EXPECT_EQ(static_cast<int>(tmOutro), 4);
  EXPECT_EQ(static_cast<int>(ebBancoNaoReemite), 3);
  EXPECT_EQ(static_cast<int>(laOutro), 2);
}

TEST(ThvEndereco, StateAndPostalCodeAreCut) {
  ThvEndereco e;
  e.Estado = QStringLiteral("SPX");
  e.CEP = QStringLiteral("123456789");
  EXPECT_EQ(e.Estado.Texto(), QStringLiteral("SP"));
  EXPECT_EQ(e.CEP.Texto(), QStringLiteral("12345678"));
}

TEST(ThvBanco, CodeIsThreeCharactersOrEmpty) {
  ThvBanco b;
  b.SetCodigo(QStringLiteral("1"));
  EXPECT_EQ(b.Codigo(), QStringLiteral("001"));
  b.SetCodigo(QStringLiteral("1234"));
  EXPECT_EQ(b.Codigo(), QStringLiteral("234"));
  b.SetCodigo(QStringLiteral("0"));
  EXPECT_TRUE(b.Codigo().isEmpty());
  b.SetCodigo(QString());
  EXPECT_TRUE(b.Codigo().isEmpty());
  EXPECT_TRUE(b.Digito().isEmpty());
  b.SetCodigo(QStringLiteral("341"));
  EXPECT_EQ(b.Digito(), QStringLiteral("7"));
}

// A title with every field the copy rules name filled in.
void Preencher(ThvTitulo& t) {
  t.Name = QStringLiteral("origem");
  t.Tag = 7;
  t.OcorrenciaOriginal = QStringLiteral("02");
  t.TipoOcorrencia = toRetornoLiquidado;
  t.NossoNumero = QStringLiteral("12345678");
  t.ValorDocumento = Currency::FromDouble(150);
  t.ValorCobrado = Currency::FromDouble(151.5);
  t.DataVencimento = EncodeDate(2024, 1, 10);
  t.DataBaixa = EncodeDate(2024, 2, 1);
  t.Instrucoes = QStringList{QStringLiteral("a"), QStringLiteral("b")};
  t.DataJuliana = QStringLiteral("0104");
  t.ChaveASBACE = QStringLiteral("1234567800012345678402103");
  t.GeraObsevacaoPadraoVariaveis = 1;
  t.CobrancaRegistrada = 0;
  ThvCedente& c = t.Cedente;
  c.Nome = QStringLiteral("Cedente");
  c.Endereco.Cidade = QStringLiteral("Cidade");
  c.Endereco.Estado = QStringLiteral("PR");
  c.CodigoConvenio = QStringLiteral("1234567");
  c.IdentificacaoEmpresa = QStringLiteral("ID");
  c.CodigoEmpresaBanco = QStringLiteral("EMP");
  c.Cedente7posicoes = true;
  ThvContaBancaria& cb = c.ContaBancaria;
  cb.Banco.SetCodigo(QStringLiteral("237"));
  cb.CodigoAgencia = QStringLiteral("1234");
  cb.BancoCorrespondente = QStringLiteral("320");
  cb.CIP = QStringLiteral("130");
  cb.ImprimirDigitoBoleto = 1;
  cb.NossoNumeroRegraPadrao = 1;
  cb.BoletoResponsabilidade = QStringLiteral("S");
  cb.UsoBanco = QStringLiteral("uso");
  t.Sacado.Nome = QStringLiteral("Sacado");
  t.SacadoAvalista.NumeroCPFCGC = QStringLiteral("123");
}

TEST(ThvTitulo, AssignCopiesTheListedFieldsOnly) {
  ThvTitulo a;
  Preencher(a);
  ThvTitulo b;
  b.Name = QStringLiteral("destino");
  b.Cedente.ContaBancaria.CIP = QStringLiteral("keep");
  b.Cedente.IdentificacaoEmpresa = QStringLiteral("keep");
  b.Assign(a);
  EXPECT_EQ(b.OcorrenciaOriginal, QStringLiteral("02"));
  EXPECT_EQ(b.TipoOcorrencia, toRetornoLiquidado);
  EXPECT_EQ(b.NossoNumero, a.NossoNumero);
  EXPECT_EQ(b.ValorCobrado, a.ValorCobrado);
  EXPECT_EQ(b.DataBaixa, a.DataBaixa);
  EXPECT_EQ(b.Instrucoes, a.Instrucoes);
  EXPECT_EQ(b.GeraObsevacaoPadraoVariaveis, 1);
  EXPECT_EQ(b.CobrancaRegistrada, 0);
  EXPECT_EQ(b.Cedente.Nome, QStringLiteral("Cedente"));
  EXPECT_EQ(b.Cedente.Endereco.Estado.Texto(), QStringLiteral("PR"));
  EXPECT_EQ(b.Cedente.CodigoConvenio, QStringLiteral("1234567"));
  EXPECT_TRUE(b.Cedente.Cedente7posicoes);
  EXPECT_EQ(b.Cedente.ContaBancaria.Banco.Codigo(), QStringLiteral("237"));
  EXPECT_EQ(b.Cedente.ContaBancaria.UsoBanco, QStringLiteral("uso"));
  EXPECT_EQ(b.Sacado.Nome, QStringLiteral("Sacado"));
  EXPECT_EQ(b.SacadoAvalista.NumeroCPFCGC, QStringLiteral("123"));
  // not copied
  EXPECT_EQ(b.Name, QStringLiteral("destino"));
  EXPECT_EQ(b.Tag, 0);
  EXPECT_TRUE(b.DataJuliana.isEmpty());
  EXPECT_TRUE(b.ChaveASBACE.isEmpty());
  EXPECT_EQ(b.Cedente.IdentificacaoEmpresa, QStringLiteral("keep"));
  EXPECT_TRUE(b.Cedente.CodigoEmpresaBanco.isEmpty());
  EXPECT_EQ(b.Cedente.ContaBancaria.CIP, QStringLiteral("keep"));
  EXPECT_TRUE(b.Cedente.ContaBancaria.BancoCorrespondente.isEmpty());
  EXPECT_EQ(b.Cedente.ContaBancaria.ImprimirDigitoBoleto, 0);
  EXPECT_EQ(b.Cedente.ContaBancaria.NossoNumeroRegraPadrao, 0);
  EXPECT_TRUE(b.Cedente.ContaBancaria.BoletoResponsabilidade.isEmpty());
}

TEST(ThvTitulo, InstructionsAreCopiedNotShared) {
  QStringList linhas{QStringLiteral("um")};
  ThvTitulo t;
  t.SetInstrucoes(linhas);
  linhas << QStringLiteral("dois");
  EXPECT_EQ(t.Instrucoes, QStringList{QStringLiteral("um")});
}

TEST(ThvTituloList, AddCopiesAndTheCallerKeepsItsTitle) {
  ThvTituloList lista;
  ThvTitulo t;
  Preencher(t);
  EXPECT_EQ(lista.Add(t), 0);
  ThvTitulo& e = lista[0];
  EXPECT_NE(&e, &t);
  EXPECT_TRUE(e.Cedente.ContaBancaria.BancoCorrespondente.isEmpty());
  EXPECT_EQ(e.Cedente.ContaBancaria.ImprimirDigitoBoleto, 0);
  EXPECT_TRUE(e.ChaveASBACE.isEmpty());
  EXPECT_EQ(e.Owner(), nullptr);
  t.NossoNumero = QStringLiteral("999");
  EXPECT_EQ(e.NossoNumero, QStringLiteral("12345678"));
}

// Counts live titles, to see who frees what.
struct TituloContado : ThvTitulo {
  static inline int vivos = 0;
  explicit TituloContado(ThvComponent* owner = nullptr) : ThvTitulo(owner) { ++vivos; }
  ~TituloContado() override { --vivos; }
};

TEST(ThvTituloList, InsertSetItemRemoveAndClearOwnTheirTitles) {
  TituloContado::vivos = 0;
  {
    ThvTituloList lista;
    auto* a = new TituloContado;
    auto* b = new TituloContado;
    lista.Insert(0, a);
    lista.Insert(0, b);
    EXPECT_EQ(lista.IndexOf(a), 1);
    EXPECT_EQ(lista.IndexOf(b), 0);
    EXPECT_EQ(TituloContado::vivos, 2);

    // A title put at its own place stays alive and in the list.
    lista.SetItem(1, a);
    EXPECT_EQ(TituloContado::vivos, 2);
    EXPECT_EQ(&lista[1], a);
    a->NossoNumero = QStringLiteral("1");  // still a live object

    // Another title replaces and frees the one that was there.
    auto* c = new TituloContado;
    lista.SetItem(1, c);
    EXPECT_EQ(TituloContado::vivos, 2);
    EXPECT_EQ(lista.IndexOf(a), -1);

    // The same title at a second index would be freed twice: refused.
    EXPECT_THROW(lista.SetItem(0, c), EListError);
    EXPECT_THROW(lista.Insert(0, c), EListError);
    EXPECT_EQ(lista.Count(), 2);

    TituloContado fora;
    EXPECT_EQ(lista.Remove(&fora), -1);
    EXPECT_EQ(TituloContado::vivos, 3);
    EXPECT_EQ(lista.Remove(b), 0);
    EXPECT_EQ(TituloContado::vivos, 2);
    EXPECT_EQ(lista.Count(), 1);
  }
  EXPECT_EQ(TituloContado::vivos, 0);  // the list freed c, "fora" left its scope
}

TEST(ThvTituloList, InsertTakesATitleAwayFromItsOwner) {
  TituloContado::vivos = 0;
  {
    ThvTituloList lista;
    {
      ThvCobranca dono;
      auto* t = new TituloContado(&dono);
      EXPECT_EQ(dono.ComponentCount(), 1);
      lista.Insert(0, t);
      EXPECT_EQ(dono.ComponentCount(), 0);
      EXPECT_EQ(t->Owner(), nullptr);
    }
    EXPECT_EQ(TituloContado::vivos, 1);  // the owner did not free it
  }
  EXPECT_EQ(TituloContado::vivos, 0);
}

TEST(ThvTituloList, OwnerComponentFreesTitlesItOwns) {
  TituloContado::vivos = 0;
  {
    ThvCobranca dono;
    new TituloContado(&dono);
    auto* t = new TituloContado(&dono);
    delete t;  // leaves its owner's list
    EXPECT_EQ(dono.ComponentCount(), 1);
  }
  EXPECT_EQ(TituloContado::vivos, 0);
}

TEST(ThvTituloList, IndexErrorsAndFindInstanceOf) {
  ThvTituloList lista;
  ThvTitulo t;
  lista.Add(t);
  lista.Insert(1, new TituloContado);
  EXPECT_THROW(lista.Items(2), EListError);
  EXPECT_THROW(lista.GetItem(-1), EListError);
  EXPECT_THROW(lista.Insert(5, std::make_unique<ThvTitulo>()), EListError);
  EXPECT_EQ(lista.FindInstanceOf<ThvTitulo>(false, 0), 0);
  EXPECT_EQ(lista.FindInstanceOf<ThvTitulo>(false, 2), -1);
  EXPECT_EQ(lista.FindInstanceOf<ThvTitulo>(true, 1), -1);
  EXPECT_EQ(lista.FindInstanceOf<TituloContado>(true, 0), 1);
  lista.Clear();
  EXPECT_EQ(lista.Count(), 0);
}

// A title kept as a record is built once, when first reached, and then behaves as any
// other title of the list.
class RegistroContado : public ThvTituloAdiado {
 public:
  RegistroContado(const char* nosso, int* feitos, int* vivos, bool* falhar = nullptr)
      : nosso_(nosso), feitos_(feitos), vivos_(vivos), falhar_(falhar) {
    ++*vivos_;
  }
  ~RegistroContado() override { --*vivos_; }
  void Preencher(ThvTitulo& t) const override {
    if (falhar_ && *falhar_) throw Exception(QStringLiteral("falhou"));
    ++*feitos_;
    t.NossoNumero = QString::fromLatin1(nosso_);
  }

 private:
  const char* nosso_;
  int* feitos_;
  int* vivos_;
  bool* falhar_;
};

TEST(ThvTituloList, TitlesKeptAsRecordsAreBuiltOnceWhenReached) {
  int feitos = 0, vivos = 0;
  bool falhar = true;
  {
    ThvTituloList l;
    EXPECT_EQ(l.AddAdiado(std::make_unique<RegistroContado>("1", &feitos, &vivos)), 0);
    EXPECT_EQ(l.AddAdiado(std::make_unique<RegistroContado>("2", &feitos, &vivos, &falhar)), 1);
    EXPECT_EQ(l.AddAdiado(std::make_unique<RegistroContado>("3", &feitos, &vivos)), 2);
    EXPECT_EQ(l.Count(), 3);
    EXPECT_EQ(feitos, 0);
    EXPECT_EQ(l.IndexOf(nullptr), -1);  // a record has no title yet

    ThvTitulo& a = l[0];
    EXPECT_EQ(a.NossoNumero, "1");
    EXPECT_EQ(&l[0], &a);  // the same title on every read
    EXPECT_EQ(feitos, 1);
    EXPECT_EQ(vivos, 2);  // its record is gone
    EXPECT_EQ(l.IndexOf(&a), 0);

    // A failure to build leaves the record for another try.
    EXPECT_THROW(l.Items(1), Exception);
    falhar = false;
    EXPECT_EQ(l.Items(1).NossoNumero, "2");

    // Replacing or clearing a record frees it unbuilt.
    l.SetItem(2, new ThvTitulo);
    EXPECT_EQ(vivos, 0);
    EXPECT_EQ(l.Remove(&a), 0);
    EXPECT_EQ(l.Count(), 2);
    l.AddAdiado(std::make_unique<RegistroContado>("4", &feitos, &vivos));
    EXPECT_EQ(l.FindInstanceOf<ThvTitulo>(true, 2), 2);
    EXPECT_EQ(l[2].NossoNumero, "4");
    l.AddAdiado(std::make_unique<RegistroContado>("5", &feitos, &vivos));
  }
  EXPECT_EQ(vivos, 0);  // the list frees the records it never built
  EXPECT_THROW(ThvTituloList().AddAdiado(nullptr), EListError);
}

TEST(ThvCobranca, DefaultsOfANewCollection) {
  ThvCobranca c;
  EXPECT_EQ(c.LayoutArquivo, laCNAB400);
  EXPECT_EQ(c.TipoMovimento, tmRetorno);
  EXPECT_EQ(c.NumeroArquivo, 0);
  EXPECT_EQ(c.Titulos.Count(), 0);
}

}  // namespace
