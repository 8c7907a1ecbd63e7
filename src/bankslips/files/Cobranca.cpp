// The collection's remittance and return files: layout detection and dispatch to
// the bank's class. Banks 104, 341 and 653 get their file operations here, by
// replacing their built-in classes in the registry with derived ones.
#include <QFileInfo>
#include <QSaveFile>

#include <mutex>

#include "bankslips/files/ArquivoTexto.h"
#include "bankslips/files/ArquivosBancos.h"
#include "bankslips/files/Campos.h"
#include "bankslips/files/Cnab240Banco104.h"
#include "bankslips/files/Cnab400Banco341.h"
#include "bankslips/files/Comum.h"
#include "bankslips/files/TituloRetorno.h"
#include "bankslips/hvCobBancos.h"

namespace varno::bankslips {

namespace {

// Where a reader called through the list-of-lines operation leaves its notes during
// LerRetornoComAvisos.
thread_local AvisosRetorno* tAvisos = nullptr;

bool OfereceArquivos(TOperacaoBanco op) {
  return op == TOperacaoBanco::GerarRemessa || op == TOperacaoBanco::LerRetorno;
}

// The file operations of the built-in banks also work on bytes and on a stream of
// lines, which the collection uses; a class registered by someone else in their place
// is called through the list-of-lines operations.
class ArquivosProprios {
 public:
  virtual ~ArquivosProprios() = default;
  virtual bool GerarRemessaBytes(const ThvCobranca& c, cnab::SaidaRemessa& r) = 0;
  virtual bool LerRetornoFonte(ThvCobranca& c, cnab::FonteRetorno& r, const cnab::ReceberTitulo& receber,
                              cnab::NotasLeitura& notas) = 0;
};

class ThvBanco341Arquivos : public ThvBanco341, public ArquivosProprios {
 public:
  bool Oferece(TOperacaoBanco op) const override { return OfereceArquivos(op) || ThvBanco341::Oferece(op); }
  bool GerarRemessa(ThvCobranca& c, QStringList& r) override { return GerarRemessa341(c, r); }
  bool LerRetorno(ThvCobranca& c, const QStringList& r) override { return LerRetorno341(c, r, tAvisos); }
  bool GerarRemessaBytes(const ThvCobranca& c, cnab::SaidaRemessa& r) override {
    return cnab341::GerarRemessa(cnab341::kItau, c, r);
  }
  bool LerRetornoFonte(ThvCobranca& c, cnab::FonteRetorno& r, const cnab::ReceberTitulo& receber,
                       cnab::NotasLeitura& notas) override {
    return cnab341::LerRetorno(cnab341::kItau, c, r, receber, notas);
  }
};

class ThvBanco653Arquivos : public ThvBanco653, public ArquivosProprios {
 public:
  bool Oferece(TOperacaoBanco op) const override { return OfereceArquivos(op) || ThvBanco653::Oferece(op); }
  bool GerarRemessa(ThvCobranca& c, QStringList& r) override { return GerarRemessa653(c, r); }
  bool LerRetorno(ThvCobranca& c, const QStringList& r) override { return LerRetorno653(c, r, tAvisos); }
  bool GerarRemessaBytes(const ThvCobranca& c, cnab::SaidaRemessa& r) override {
    return cnab341::GerarRemessa(cnab341::kIndusval, c, r);
  }
  bool LerRetornoFonte(ThvCobranca& c, cnab::FonteRetorno& r, const cnab::ReceberTitulo& receber,
                       cnab::NotasLeitura& notas) override {
    return cnab341::LerRetorno(cnab341::kIndusval, c, r, receber, notas);
  }
};

class ThvBanco104Arquivos : public ThvBanco104, public ArquivosProprios {
 public:
  bool Oferece(TOperacaoBanco op) const override { return OfereceArquivos(op) || ThvBanco104::Oferece(op); }
  bool GerarRemessa(ThvCobranca& c, QStringList& r) override { return GerarRemessa104(c, r); }
  bool LerRetorno(ThvCobranca& c, const QStringList& r) override { return LerRetorno104(c, r, tAvisos); }
  bool GerarRemessaBytes(const ThvCobranca& c, cnab::SaidaRemessa& r) override { return cnab104::GerarRemessa(c, r); }
  bool LerRetornoFonte(ThvCobranca& c, cnab::FonteRetorno& r, const cnab::ReceberTitulo& receber,
                       cnab::NotasLeitura& notas) override {
    return cnab104::LerRetorno(c, r, receber, notas);
  }
};

// The lines already looked at, then the rest of the file.
class FonteComInicio : public cnab::FonteRetorno {
 public:
  FonteComInicio(QStringList inicio, cnab::FonteRetorno& resto) : inicio_(std::move(inicio)), resto_(resto) {}
  bool Proxima(QString& linha) override {
    if (i_ < inicio_.size()) {
      linha = std::move(inicio_[i_++]);
      return true;
    }
    return resto_.Proxima(linha);
  }

 private:
  QStringList inicio_;
  qsizetype i_ = 0;
  cnab::FonteRetorno& resto_;
};

template <class T>
std::unique_ptr<ThvClasseBanco> Fabrica() {
  return std::make_unique<T>();
}

const QString kIndisponivel =
    QStringLiteral("Processamento de arquivos remessa / retorno para o banco %1 não está disponível");

std::unique_ptr<ThvClasseBanco> ClasseDoBanco(const QString& codigo) {
  RegistrarArquivosBancos();
  auto banco = CriarClasseBanco(QStringLiteral("ThvBanco") + codigo);
  if (!banco) throw Exception(kIndisponivel.arg(codigo));
  return banco;
}

}  // namespace

void RegistrarArquivosBancos() {
  static std::once_flag feito;
  std::call_once(feito, [] {
    RegistrarClasseBanco(QStringLiteral("ThvBanco104"), Fabrica<ThvBanco104Arquivos>);
    RegistrarClasseBanco(QStringLiteral("ThvBanco341"), Fabrica<ThvBanco341Arquivos>);
    RegistrarClasseBanco(QStringLiteral("ThvBanco653"), Fabrica<ThvBanco653Arquivos>);
  });
}

namespace {
// "104 - Caixa Econ. Federal": the bank as the system's messages name it.
QString BancoComNome(ThvClasseBanco& banco, const QString& codigo) {
  if (!banco.Oferece(TOperacaoBanco::GetNomeBanco)) return codigo;
  return codigo + QStringLiteral(" - ") + banco.GetNomeBanco();
}
}  // namespace

bool GerarRemessaComAvisos(ThvCobranca& ACobranca, AvisosRetorno& Avisos) {
  if (ACobranca.Titulos.Count() == 0)
    throw Exception(QStringLiteral("Não há títulos para gerar arquivo remessa. A coleção de títulos está vazia"));
  QStringList remessa;
  if (ACobranca.TipoMovimento != tmRemessa && ACobranca.TipoMovimento != tmRemessaTeste)
    ACobranca.TipoMovimento = tmRemessa;
  const QString codigo =
      AjustarCampo(ACobranca.Titulos[0].Cedente.ContaBancaria.Banco.Codigo(), 3, false, QLatin1Char('0'));
  auto banco = ClasseDoBanco(codigo);
  if (!banco->Oferece(TOperacaoBanco::GerarRemessa))
    throw Exception(QStringLiteral("A geração de arquivo remessa para o banco %1 não está disponível").arg(codigo));
  bool gerado = false;
  auto* proprios = dynamic_cast<ArquivosProprios*>(banco.get());
  if (proprios) {
    // A large file goes out in blocks as its records are made; the target is only
    // replaced once every record was written (a refusal leaves no file).
    std::unique_ptr<QSaveFile> arquivo;
    const auto escrever = [&](const char* dados, qsizetype n) {
      if (!arquivo) arquivo = cnab::AbrirArquivoRemessa(ACobranca.NomeArquivo);
      cnab::EscreverArquivoRemessa(*arquivo, dados, n);
    };
    cnab::SaidaRemessa saida(escrever);
    gerado = proprios->GerarRemessaBytes(ACobranca, saida);
    if (gerado) {
      saida.Concluir();
      if (!arquivo) arquivo = cnab::AbrirArquivoRemessa(ACobranca.NomeArquivo);
      cnab::ConcluirArquivoRemessa(*arquivo);
    }
  } else {
    gerado = banco->GerarRemessa(ACobranca, remessa);
    if (gerado) cnab::GravarLinhasArquivo(ACobranca.NomeArquivo, remessa);
  }
  // A bank that answers false wrote nothing; the caller is told why.
  if (!gerado) {
    if (proprios)
      Avisos.append(QStringLiteral("O banco %1 gera arquivo remessa apenas nos layouts CNAB240 e CNAB400: "
                                   "nenhum arquivo foi gerado")
                        .arg(BancoComNome(*banco, codigo)));
    else
      Avisos.append(QStringLiteral("Não há layout de arquivo remessa para o banco %1: nenhum arquivo foi gerado")
                        .arg(BancoComNome(*banco, codigo)));
  }
  return gerado;
}

bool ThvCobranca::GerarRemessa() {
  AvisosRetorno avisos;
  return GerarRemessaComAvisos(*this, avisos);
}

namespace {

// Avisos null: the plain read, which takes no notes and stops where a record would be
// left without its title.
bool LerRetornoPara(ThvCobranca& ACobranca, const cnab::ReceberTitulo* receber, AvisosRetorno* Avisos) {
  ACobranca.Titulos.Clear();
  // The name is the caller's, used as it stands; nothing read from the file names a path.
  const QString& nome = ACobranca.NomeArquivo;
  if (nome.isEmpty() || !QFileInfo::exists(nome))
    throw Exception(QStringLiteral("O arquivo %1 não foi localizado").arg(nome));
  // Read as a stream: only a regular file, within the size limit (FonteArquivo).
  cnab::FonteArquivo arquivo(nome);
  // Blank lines after the last record are not counted.
  cnab::FonteSemBrancosFinais semBrancos(arquivo);
  QStringList linhas;
  QString linha;
  while (linhas.size() < 3 && semBrancos.Proxima(linha)) linhas.append(linha);
  if (linhas.size() < 3) {
    if (Avisos)
      Avisos->append(QStringLiteral("O arquivo %1 tem menos de 3 linhas: nenhum título foi lido").arg(nome));
    return false;
  }

  const QString& primeira = linhas.first();
  QString codigo;
  switch (primeira.size()) {
    case 240:
      ACobranca.LayoutArquivo = laCNAB240;
      if (cnab::CaractereEm(primeira, 143) != u'2')
        throw Exception(nome + QStringLiteral(" não é um arquivo de retorno de cobrança com layout CNAB240"));
      codigo = cnab::Cortar(primeira, 1, 3);
      break;
    case 400:
      ACobranca.LayoutArquivo = laCNAB400;
      if (cnab::Cortar(primeira, 1, 19) != QLatin1String("02RETORNO01COBRANCA"))
        throw Exception(nome + QStringLiteral(" não é um arquivo de retorno de cobrança com layout CNAB400"));
      codigo = cnab::Cortar(primeira, 77, 79);
      break;
    default:
      ACobranca.LayoutArquivo = laOutro;
      throw Exception(nome + QStringLiteral(" não é um arquivo de retorno de cobrança com layout CNAB240 ou CNAB400"));
  }
  ACobranca.TipoMovimento = tmRetorno;

  auto banco = ClasseDoBanco(codigo);
  if (!banco->Oferece(TOperacaoBanco::LerRetorno))
    throw Exception(QStringLiteral("O processamento de arquivo retorno do banco %1 não está disponível").arg(codigo));
  FonteComInicio fonte(linhas, semBrancos);
  if (auto* proprios = dynamic_cast<ArquivosProprios*>(banco.get())) {
    cnab::NotasLeitura notas(Avisos);
    return proprios->LerRetornoFonte(ACobranca, fonte, receber ? *receber : cnab::ParaTitulos(ACobranca), notas);
  }
  // Another bank class takes the whole file as a list of lines.
  QStringList todas;
  while (fonte.Proxima(linha)) todas.append(linha);
  struct Avisar {
    explicit Avisar(AvisosRetorno* a) : anterior(tAvisos) { tAvisos = a; }
    ~Avisar() { tAvisos = anterior; }
    AvisosRetorno* anterior;
  } avisar(Avisos);
  const bool lido = banco->LerRetorno(ACobranca, todas);
  // A bank that answers false read nothing; the caller is told why.
  if (!lido && Avisos)
    Avisos->append(QStringLiteral("Não há layout de arquivo retorno para o banco %1: nenhum título foi lido")
                      .arg(BancoComNome(*banco, codigo)));
  return lido;
}

}  // namespace

bool LerRetornoComAvisos(ThvCobranca& ACobranca, AvisosRetorno& Avisos) {
  return LerRetornoPara(ACobranca, nullptr, &Avisos);
}

bool LerRetornoTitulos(ThvCobranca& ACobranca, const std::function<void(TituloRetorno&&)>& Receber,
                       AvisosRetorno& Avisos) {
  return LerRetornoPara(ACobranca, &Receber, &Avisos);
}

bool ThvCobranca::LerRetorno() { return LerRetornoPara(*this, nullptr, nullptr); }

}  // namespace varno::bankslips
