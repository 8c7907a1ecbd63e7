// The slip model: defaults, copying and the owning title list.
#include <gtest/gtest.h>

#include <string>
#include <vector>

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

// A title kept as a record: built when reached, counting how often it was filled.
class RegistroContado : public ThvTituloAdiado {
 public:
  RegistroContado(QString nosso, int* feitos, int* vivos, bool* falhar = nullptr)
      : nosso_(std::move(nosso)), feitos_(feitos), vivos_(vivos), falhar_(falhar) {
    ++*vivos_;
  }
  ~RegistroContado() override { --*vivos_; }
  void Preencher(ThvTitulo& t) const override {
    if (falhar_ && *falhar_) throw Exception(QStringLiteral("falhou"));
    ++*feitos_;
    t.NossoNumero = nosso_;
    t.Sacado.Nome = QStringLiteral("PAGADOR ") + nosso_;
    t.ValorDocumento = Currency::FromCents(nosso_.toLongLong());
  }

 private:
  QString nosso_;
  int* feitos_;
  int* vivos_;
  bool* falhar_;
};

// A list of n records numbered from 0; feitos[i] counts how often record i was filled.
struct ListaDeRegistros {
  explicit ListaDeRegistros(int n) : feitos(static_cast<size_t>(n)) {
    for (int i = 0; i < n; ++i)
      l.AddAdiado(std::make_unique<RegistroContado>(QString::number(i), &feitos[static_cast<size_t>(i)], &vivos));
  }
  int vivos = 0;
  std::vector<int> feitos;
  ThvTituloList l;
};

constexpr int kJanela = ThvTituloList::kConstruidos;

TEST(ThvTituloList, TitlesKeptAsRecordsAreBuiltWhenReached) {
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
    EXPECT_EQ(l.IndexOf(&a), 0);

    // A failure to build leaves the record for another try.
    EXPECT_THROW(l.Items(1), Exception);
    falhar = false;
    EXPECT_EQ(l.Items(1).NossoNumero, "2");

    // Replacing or clearing a record frees it, built or not.
    l.SetItem(2, new ThvTitulo);
    EXPECT_EQ(vivos, 2);
    EXPECT_EQ(l.Remove(&a), 0);
    EXPECT_EQ(vivos, 1);
    EXPECT_EQ(l.Count(), 2);
    l.AddAdiado(std::make_unique<RegistroContado>("4", &feitos, &vivos));
    EXPECT_EQ(l.FindInstanceOf<ThvTitulo>(true, 2), 2);
    EXPECT_EQ(l[2].NossoNumero, "4");
    l.AddAdiado(std::make_unique<RegistroContado>("5", &feitos, &vivos));
  }
  EXPECT_EQ(vivos, 0);  // the list frees every record
  EXPECT_THROW(ThvTituloList().AddAdiado(nullptr), EListError);
}

// Reaching every title of a large return keeps only the last titles built: one
// reached after that is built again, with the same values; the ones built last stay
// where their references point.
TEST(ThvTituloList, OnlyTheTitlesBuiltLastAreKept) {
  ListaDeRegistros r(3 * kJanela);
  const int n = r.l.Count();
  for (int volta = 0; volta < 2; ++volta)
    for (int i = 0; i < n; ++i) {
      const int k = volta == 0 ? i : n - 1 - i;  // forwards, then backwards
      ASSERT_EQ(r.l[k].NossoNumero, QString::number(k));
      ASSERT_EQ(r.l[k].ValorDocumento, Currency::FromCents(k));
    }
  // Backwards last: titles kJanela-1 .. 0 are built, 0 the newest; the others were freed.
  const int antes0 = r.feitos[0], antesN = r.feitos[static_cast<size_t>(n - 1)];
  std::vector<const ThvTitulo*> guardados;
  for (int i = 0; i < kJanela - 1; ++i) guardados.push_back(&r.l[i]);
  EXPECT_EQ(r.feitos[0], antes0);  // still built
  EXPECT_EQ(r.l[n - 1].Sacado.Nome, QStringLiteral("PAGADOR %1").arg(n - 1));
  EXPECT_GT(r.feitos[static_cast<size_t>(n - 1)], antesN);  // built again
  // One title more built: the kJanela - 1 titles built just before it stay where
  // their references point.
  for (int i = 0; i < kJanela - 1; ++i) {
    EXPECT_EQ(guardados[static_cast<size_t>(i)]->NossoNumero, QString::number(i));
    EXPECT_EQ(r.l.IndexOf(guardados[static_cast<size_t>(i)]), i);
  }
}

// A title a caller changed is never freed: its record would build it without the
// change. Every kind of property counts, also those Assign leaves alone.
TEST(ThvTituloList, ChangedTitlesAreKeptForGood) {
  struct Caso {
    const char* nome;
    void (*mudar)(ThvTitulo&);
  } casos[] = {
      {"nothing changed", [](ThvTitulo&) {}},
      {"our number", [](ThvTitulo& t) { t.NossoNumero = QStringLiteral("X"); }},
      {"payer name", [](ThvTitulo& t) { t.Sacado.Nome += u'.'; }},
      {"guarantor postal code", [](ThvTitulo& t) { t.SacadoAvalista.Endereco.CEP = "01310100"; }},
      {"payer e-mail", [](ThvTitulo& t) { t.Sacado.Endereco.EMail = QStringLiteral("a@b.com.br"); }},
      {"correspondent bank", [](ThvTitulo& t) { t.Cedente.ContaBancaria.BancoCorrespondente = "320"; }},
      {"print our-number digit", [](ThvTitulo& t) { t.Cedente.ContaBancaria.ImprimirDigitoBoleto = 1; }},
      {"bank code", [](ThvTitulo& t) { t.Cedente.ContaBancaria.Banco.SetCodigo("341"); }},
      {"company code", [](ThvTitulo& t) { t.Cedente.IdentificacaoEmpresa = QStringLiteral("7"); }},
      {"seven-digit beneficiary", [](ThvTitulo& t) { t.Cedente.Cedente7posicoes = true; }},
      {"occurrence", [](ThvTitulo& t) { t.TipoOcorrencia = toRetornoLiquidado; }},
      {"document kind", [](ThvTitulo& t) { t.EspecieDocumento = edFatura; }},
      {"due date", [](ThvTitulo& t) { t.DataVencimento = EncodeDate(2024, 6, 1); }},
      {"amount", [](ThvTitulo& t) { t.ValorIOF = Currency::FromCents(1); }},
      {"charged amount", [](ThvTitulo& t) { t.ValorCobrado = Currency::FromCents(1); }},
      {"instructions", [](ThvTitulo& t) { t.Instrucoes << QStringLiteral("PROTESTAR"); }},
      {"Julian date", [](ThvTitulo& t) { t.DataJuliana = QStringLiteral("24153"); }},
      {"ASBACE key", [](ThvTitulo& t) { t.ChaveASBACE = QStringLiteral("1"); }},
      {"name and tag", [](ThvTitulo& t) { t.Name = QStringLiteral("T1"); }},
      {"tag", [](ThvTitulo& t) { t.Tag = 7; }},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    ListaDeRegistros r(kJanela + 2);
    ThvTitulo* t = &r.l[0];
    c.mudar(*t);
    for (int i = 1; i <= kJanela + 1; ++i) r.l[i];
    const bool mudou = std::string(c.nome) != "nothing changed";
    // Only pointers are compared: an unchanged title was freed.
    EXPECT_EQ(r.l.IndexOf(t) == 0, mudou);
    if (mudou) {
      EXPECT_EQ(&r.l[0], t);
    }
  }
  // A kept title is the caller's as the others are: removed and freed with the list.
  ListaDeRegistros r(kJanela + 2);
  r.l[1].NossoNumero = QStringLiteral("MUDADO");
  for (int i = 2; i <= kJanela + 1; ++i) r.l[i];
  EXPECT_EQ(r.l[1].NossoNumero, "MUDADO");
  EXPECT_EQ(r.l.Remove(&r.l[1]), 1);
  EXPECT_EQ(r.vivos, kJanela + 1);
}

// Removing, replacing, inserting and clearing work on built, unbuilt and kept titles
// alike, and titles built later never free one that left the list.
TEST(ThvTituloList, ListOperationsOverBuiltRecords) {
  ListaDeRegistros r(2 * kJanela);
  ThvTitulo* um = &r.l[1];
  ThvTitulo* dois = &r.l[2];
  dois->Parcela = QStringLiteral("1/2");  // kept for good
  EXPECT_EQ(r.l.Remove(um), 1);
  r.l.SetItem(1, new ThvTitulo);  // record 2, changed, replaced
  auto novo = std::make_unique<ThvTitulo>();
  novo->NossoNumero = QStringLiteral("NOVO");
  r.l.Insert(0, std::move(novo));
  EXPECT_EQ(r.vivos, 2 * kJanela - 2);
  // Now: the inserted title, record 0, the replacing title, records 3 on; every
  // record reached, twice over the window.
  for (int volta = 0; volta < 2; ++volta)
    for (int i = 3; i < r.l.Count(); ++i) EXPECT_EQ(r.l[i].NossoNumero, QString::number(i));
  EXPECT_EQ(r.l[0].NossoNumero, "NOVO");
  EXPECT_EQ(r.l[1].NossoNumero, "0");
  EXPECT_EQ(r.l[2].NossoNumero, "");
  const int fim = r.l.Count() - 1;
  EXPECT_EQ(r.l.Remove(&r.l[fim]), fim);
  r.l.Clear();
  EXPECT_EQ(r.vivos, 0);
  EXPECT_EQ(r.l.Count(), 0);
  // The list works on after a clear.
  r.l.AddAdiado(std::make_unique<RegistroContado>("9", &r.feitos[0], &r.vivos));
  EXPECT_EQ(r.l[0].NossoNumero, "9");
}

TEST(ThvCobranca, DefaultsOfANewCollection) {
  ThvCobranca c;
  EXPECT_EQ(c.LayoutArquivo, laCNAB400);
  EXPECT_EQ(c.TipoMovimento, tmRetorno);
  EXPECT_EQ(c.NumeroArquivo, 0);
  EXPECT_EQ(c.Titulos.Count(), 0);
}

}  // namespace
