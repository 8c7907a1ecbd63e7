/*
 * Asks the document manager over HTTP for a taxpayer's registration, or takes a recent answer from
 * the database cache, and reduces the XML to a small result code plus the fields in XMLCadastro.
 * ConsultaCNPJ drives this: it resets the state, has ConsultaCadastroManager fill a local record,
 * then decides by the returned status. The dialog wraps the same query: ConsultaNovoCNPJ stores
 * the document and shows the form, cxButton1Click runs the query and a postal code lookup, and
 * b_confirmarClick writes the chosen address back. XMLCadastro and _Resultado are shared by these
 * steps and overwritten by the next query, so callers read them before asking again.
 */
#include "lookup/U_SEFAZ.h"

#include "platform/net/Limites.h"

#include <pugixml.hpp>

#include <QComboBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QVBoxLayout>
#include <chrono>

#include "common/RotinasTexto.h"
#include "lookup/U_CEP.h"
#include "platform/db/Query.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Prompts.h"

namespace varno::lookup {

TF_SEFAZ* F_SEFAZ = nullptr;

namespace {

// Longest answer that is written to the cache, counted in Unicode characters and not in bytes; a
// longer one is still used, just not kept.
constexpr int kMaxCache = 4000;

// The order here is the order in the combo box, whose first entry is preselected. The chosen text
// goes unchanged into the request and the cache key.
const char* const kUFs[] = {"AC", "AL", "AM", "AP", "BA", "CE", "DF", "ES", "GO", "MA", "MG", "MS", "MT", "PA",
                            "PB", "PE", "PI", "PR", "RJ", "RN", "RO", "RR", "RS", "SC", "SE", "SP", "TO"};

// Marks are removed one after the other in list order, ignoring case, so a mark that contains
// another one must come before it.
QString removeNoCase(QString s, const QStringList& marcas) {
  for (const auto& m : marcas) s.remove(m, Qt::CaseInsensitive);
  return s;
}

// Address fields of a registration block (or of the whole infCad).
QString enderecoDe(const QString& bloco) {
  // Tags are cut out first and entities decoded afterwards, so a decoded "<" cannot be mistaken
  // for markup. A street "Rua A" with complement "Sala 2" gives "Rua A, Sala 2".
  QString e = DecodificaEntidades(TF_SEFAZ::GetValueTag("xLgr", bloco));
  QString cpl = DecodificaEntidades(TF_SEFAZ::GetValueTag("xCpl", bloco));
  if (!cpl.isEmpty()) e += ", " + cpl;
  return e;
}

// Prefers the city name in the block and falls back to the city table by municipality code. The
// state is part of the lookup, so a code filed under another state does not match.
QString cidadeDe(const QString& bloco, const QString& uf) {
  QString cidade;
  if (bloco.contains("<xMun>")) cidade = DecodificaEntidades(TF_SEFAZ::GetValueTag("xMun", bloco));
  // A lone "-" counts as no name. Without a cMun tag the database is not asked and the result
  // stays as it was, empty or "-".
  if ((cidade.isEmpty() || cidade == "-") && bloco.contains("<cMun>")) {
    db::Value v = db::scalar(
        "SELECT DESCRICAO FROM VARNO_FIN.CIDADE WHERE CODIGO_MUNICIPIO_IBGE = :1 AND (UF = :UF)",
        {{"1", TF_SEFAZ::GetValueTag("cMun", bloco).toStdString()}, {"UF", uf.toStdString()}});
    cidade = QString::fromStdString(v.asString());
  }
  return cidade;
}

// An empty postal code stays empty because cxButton1Click takes a non-empty CEP as the sign that
// there is something to look up.
QString comHifen(const QString& cep) { return cep.isEmpty() ? cep : FormataCep(cep); }

// Both searches respect case: "EXCEPTION" in capitals or the exact class name marks the text,
// while a bare "Exception" does not.
bool ehExcecaoDoManager(const QString& texto) {
  return TF_SEFAZ::FindString("EXCEPTION", texto) || TF_SEFAZ::FindString("EspdManNFeException", texto);
}

}  // namespace

// Checks run from the most telling to the least: HTML page, broken XML, missing status. The first
// that applies gives the message shown to the user, so their order decides the wording.
std::string DefeitoRespostaCadastro(const std::string& texto) {
  // Only the first 2048 bytes are searched for HTML marks, on a lower-cased copy, so "<HTML" is
  // found as well. This comes before the parser because a well-formed page would otherwise be
  // reported merely as lacking cStat.
  std::string inicio = texto.substr(0, 2048);
  for (char& c : inicio) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (inicio.find("<html") != std::string::npos || inicio.find("<!doctype html") != std::string::npos)
    return "Resposta do eDoc é uma página HTML, não o XML do cadastro";
  // The parsed document serves only to prove that the text is complete and well formed; the values
  // are read later by GetValueTag from the raw text.
  pugi::xml_document doc;
  const pugi::xml_parse_result lido = doc.load_buffer(texto.data(), texto.size());
  if (!lido)
    return std::string("Resposta do eDoc malformada ou incompleta (") + lido.description() + " na posição " +
           std::to_string(lido.offset) + " de " + std::to_string(texto.size()) + " bytes)";
  if (TF_SEFAZ::GetValueTag("cStat", QString::fromStdString(texto)).isEmpty())
    return "Resposta do eDoc sem o status da consulta (cStat)";
  return {};
}

// Works in a single pass over the original text, so replaced text is not decoded again: "&amp;lt;"
// becomes "&lt;" and not "<". Unknown names and unusable numbers stay as written.
QString DecodificaEntidades(const QString& texto) {
  if (!texto.contains('&')) return texto;
  static const QRegularExpression ref("&(#[0-9]+|#[xX][0-9a-fA-F]+|[a-zA-Z][a-zA-Z0-9]*);");
  static const QHash<QString, QString> nomes = {
      {"amp", "&"},       {"lt", "<"},         {"gt", ">"},        {"quot", "\""},     {"apos", "'"},
      {"nbsp", "\u00A0"}, {"aacute", "á"},     {"eacute", "é"},    {"iacute", "í"},    {"oacute", "ó"},
      {"uacute", "ú"},    {"atilde", "ã"},     {"otilde", "õ"},    {"ccedil", "ç"},    {"acirc", "â"},
      {"ecirc", "ê"},     {"ocirc", "ô"},      {"agrave", "à"},    {"Aacute", "Á"},    {"Eacute", "É"},
      {"Iacute", "Í"},    {"Oacute", "Ó"},     {"Uacute", "Ú"},    {"Atilde", "Ã"},    {"Otilde", "Õ"},
      {"Ccedil", "Ç"},    {"Acirc", "Â"},      {"Ecirc", "Ê"},     {"Ocirc", "Ô"},     {"Agrave", "À"}};
  QString out;
  // Index in the source just after the last reference handled; the text between it and the next
  // match is copied unchanged.
  qsizetype at = 0;
  auto it = ref.globalMatch(texto);
  while (it.hasNext()) {
    auto m = it.next();
    out += texto.mid(at, m.capturedStart() - at);
    QString name = m.captured(1);
    QString rep;
    if (name.startsWith("#x") || name.startsWith("#X")) {
      bool ok = false;
      uint cp = name.mid(2).toUInt(&ok, 16);
      // A number that overflows leaves ok false; zero and values above the last Unicode code point
      // are refused too. In these cases rep stays empty and the reference is kept. "&#xE7;" gives
      // 231, which is "ç".
      if (ok && cp > 0 && cp <= 0x10FFFF) rep = QString::fromUcs4(reinterpret_cast<const char32_t*>(&cp), 1);
    } else if (name.startsWith('#')) {
      bool ok = false;
      uint cp = name.mid(1).toUInt(&ok, 10);
      if (ok && cp > 0 && cp <= 0x10FFFF) rep = QString::fromUcs4(reinterpret_cast<const char32_t*>(&cp), 1);
    } else {
      rep = nomes.value(name);
    }
    // An empty replacement means the reference could not be resolved, so its original text goes
    // out instead of being lost.
    out += rep.isEmpty() ? m.captured(0) : rep;
    at = m.capturedEnd();
  }
  out += texto.mid(at);
  return out;
}

TF_SEFAZ::TF_SEFAZ(QWidget* parent) : ui::Form(parent) {
  setObjectName("F_SEFAZ");
  setWindowTitle("Consulta Cadastro");
  setStyleSheet("QDialog { background: white; }");

  auto* root = new QVBoxLayout(this);
  auto* linha = new QHBoxLayout;
  cmbUF = new QComboBox(this);
  cmbUF->setObjectName("cmbUF");
  cmbUF->setEditable(false);  // the state is chosen from the list, typing is ignored
  for (const char* uf : kUFs) cmbUF->addItem(uf);
  LTipoDocumento = new QLabel("CNPJ", this);
  LTipoDocumento->setObjectName("LTipoDocumento");
  edDocumento = new QLineEdit(this);
  edDocumento->setObjectName("edDocumento");
  edDocumento->setReadOnly(true);
  cxButton1 = new QPushButton("&Prosseguir", this);
  cxButton1->setObjectName("cxButton1");
  linha->addWidget(new QLabel("UF", this));
  linha->addWidget(cmbUF);
  linha->addWidget(LTipoDocumento);
  linha->addWidget(edDocumento, 1);
  linha->addWidget(cxButton1);
  root->addLayout(linha);
  LProgresso = new QLabel("Selecione a UF do cadastro que deseja consultar e clique em \"Prosseguir\".", this);
  LProgresso->setObjectName("LProgresso");
  LProgresso->setWordWrap(true);
  root->addWidget(LProgresso);

  Panel1 = new QWidget(this);
  Panel1->setObjectName("Panel1");
  auto* p = new QVBoxLayout(Panel1);
  auto* ln = new QHBoxLayout;
  ln->addWidget(new QLabel("Nome:", Panel1));
  L_nome = new QLabel(Panel1);
  L_nome->setObjectName("L_nome");
  ln->addWidget(L_nome, 1);
  p->addLayout(ln);
  p->addWidget(new QLabel("Endereço:", Panel1));
  R_endereco1 = new QRadioButton(Panel1);
  R_endereco1->setObjectName("R_endereco1");
  // The registry's address is the default choice. Both radio buttons have Panel1 as parent, which
  // makes them exclude each other.
  R_endereco1->setChecked(true);
  p->addWidget(R_endereco1);
  auto* lc = new QHBoxLayout;
  lc->addWidget(new QLabel("Endereço referente ao CEP:", Panel1));
  L_cep = new QLabel("00000-000", Panel1);
  L_cep->setObjectName("L_cep");
  lc->addWidget(L_cep, 1);
  p->addLayout(lc);
  R_endereco2 = new QRadioButton(Panel1);
  R_endereco2->setObjectName("R_endereco2");
  p->addWidget(R_endereco2);
  b_confirmar = new QPushButton("C&onfirmar", Panel1);
  b_confirmar->setObjectName("b_confirmar");
  p->addWidget(b_confirmar);
  Panel1->hide();
  root->addWidget(Panel1);
  resize(520, 300);
  // Full height with the address panel open. FormShow subtracts the panel from it and
  // cxButton1Click restores it, so it must be taken after the resize.
  v_Height = height();

  // Created without a parent, so Qt does not free it; the destructor does.
  _F_CEP = new TF_CEP(nullptr);

  onShow = [this] { FormShow(); };
  ui::connectGuarded(cxButton1, &QPushButton::clicked, this, [this](bool) { cxButton1Click(); });
  ui::connectGuarded(b_confirmar, &QPushButton::clicked, this, [this](bool) { b_confirmarClick(); });
}

TF_SEFAZ::~TF_SEFAZ() {
  runDestroy();
  delete _F_CEP;
  _F_CEP = nullptr;
  // The global is cleared only when it points to this instance, so destroying a second form leaves
  // it intact.
  if (F_SEFAZ == this) F_SEFAZ = nullptr;
}

// Pending events are processed here so that the label is repainted before the blocking request
// that follows it.
void TF_SEFAZ::progresso(const QString& texto) {
  LProgresso->setText(texto);
  QCoreApplication::processEvents();
}

// Drops everything from the previous query, so a failed one cannot leave an earlier customer's
// data behind, and sets the result to "no usable answer".
void TF_SEFAZ::Inicializa(double) {
  XMLCadastro = TXMLCadastro{};
  _Resultado = -1;
}

QString TF_SEFAZ::NomeDocumento() const {
  switch (_TipoDocumento) {
    case tdCNPJ: return "CNPJ";
    case tdIE: return "IE";
    case tdCPF: return "CPF";
  }
  return {};
}

// Plain text search for the first opening and the first closing tag, without parsing.
// "<UF>SP</UF>" has its value from 4 to 6, giving "SP". A missing tag, an empty element and a
// closing tag that comes first all give an empty string. An opening tag with attributes is not
// found, since the search includes the ">".
QString TF_SEFAZ::GetValueTag(const QString& sTag, const QString& sXML) {
  QString abre = "<" + sTag + ">", fecha = "</" + sTag + ">";
  qsizetype i = sXML.indexOf(abre);
  qsizetype f = sXML.indexOf(fecha);
  if (i < 0 || f < 0) return {};
  i += abre.size();
  return f > i ? sXML.mid(i, f - i) : QString();
}

bool TF_SEFAZ::FindString(const QString& sSubString, const QString& sString) { return sString.contains(sSubString); }

void TF_SEFAZ::mostraEndereco(const TXMLCadastro& c) {
  L_nome->setText(c.Nome);
  R_endereco1->setText(c.Endereco + " " + c.Numero + " " + c.Bairro + " " + c.Cidade + "-" + c.UF);
  L_cep->setText(c.CEP);
}

// Fills r and reports failure through an empty SituacaoRetorno with the reason in MotivoRetorno.
// The two database reads before the try block are the exception: what they throw passes to
// ConsultaCNPJ, which catches it.
void TF_SEFAZ::ConsultaCadastroManager(const QString& documento, const QString& uf, TXMLCadastro& r) {
  // 1. Settings of the session's current company.
  struct Parametros {
    std::string cgc, host, porta, grupo, usuario, senha;
  };
  // An empty optional means the company has no settings row, which is told apart from a row with
  // blank fields.
  std::optional<Parametros> par = db::withQuery([](db::Query& q) -> std::optional<Parametros> {
    q.sql().setText(
        "SELECT E.CGC, P.EDOC_HOST, P.EDOC_PORTA, P.EDOC_GRUPO, P.EDOC_USUARIO, P.EDOC_SENHA "
        "FROM VARNO_NFE.PARAMETROS P, VARNO_FIS.EMPRESA E "
        "WHERE E.CODIGO_EMPRESA = P.CODIGO_EMPRESA AND P.CODIGO_EMPRESA = VARNO.PKG_VARNO.GET_EMPRESA");
    q.open();
    if (q.isEmpty()) return std::nullopt;
    return Parametros{q.fieldByName("CGC").asString(),        q.fieldByName("EDOC_HOST").asString(),
                      q.fieldByName("EDOC_PORTA").asString(), q.fieldByName("EDOC_GRUPO").asString(),
                      q.fieldByName("EDOC_USUARIO").asString(), q.fieldByName("EDOC_SENHA").asString()};
  });
  if (!par) {
    r.SituacaoCadastro.clear();
    r.SituacaoRetorno.clear();
    r.MotivoRetorno = "Parametros NFE não configurado para a empresa";
    return;
  }
  // 2. Base address: a bare host is plain http at the configured port.
  QString host = QString::fromStdString(par->host);
  // The port is appended in both cases, so a host configured with its scheme must have neither a
  // port nor a trailing slash of its own.
  QString base = host.trimmed().left(4) != "http" ? "http://" + host + ":" + QString::fromStdString(par->porta)
                                                   : host + ":" + QString::fromStdString(par->porta);
  // 3. Cache of the last day.
  QString cache = QString::fromStdString(
      db::scalar("SELECT XML FROM VARNO.CACHE_CADASTRO WHERE CNPJ = :CNPJ AND UF = :UF AND DATA >= SYSDATE - 1 "
                 "ORDER BY DATA DESC",
                 {{"CNPJ", documento.toStdString()}, {"UF", uf.toStdString()}})
          .asString());
  // A cached text is put through the same check as a fresh one; if it fails, the manager is asked
  // again instead of the bad copy being used until it ages out.
  bool usaCache = !cache.isEmpty() && DefeitoRespostaCadastro(cache.toStdString()).empty();
  // 4. The request: the manager's headers and credentials, TLS verified.
  IdHTTP1.reset();
  IdHTTP1.setHeader("encode", "true");
  IdHTTP1.setHeader("cnpj", par->cgc);
  IdHTTP1.setHeader("grupo", par->grupo);
  IdHTTP1.setHeader("Accept", "text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8");
  IdHTTP1.setBasicAuth(par->usuario, par->senha);
  IdHTTP1.setReadTimeout(std::chrono::milliseconds(readTimeoutMs));
  IdHTTP1.setConnectTimeout(std::chrono::milliseconds(connectTimeoutMs));
  IdHTTP1.setDeadline(std::chrono::milliseconds(deadlineMs));
  // Blanks this local copy of the password, so it must stay after setBasicAuth. The group and CGC
  // are left alone because the address below still needs them.
  std::fill(par->senha.begin(), par->senha.end(), '\0');

  try {
    // 5. Answer from the cache or from the manager; short answers with a status are kept.
    if (usaCache) {
      r.XML = cache;
    } else {
      std::string url = base.toStdString() + "/ManagerAPIWeb/nfe/conscad?" +
                        net::queryString({{"grupo", par->grupo},
                                          {"cnpj", par->cgc},
                                          {"CNPJConsCad", documento.toStdString()},
                                          {"UF", uf.toStdString()}});
      const net::HttpResponse resposta = IdHTTP1.get(url);
      // Anything but the registry's XML is a failure that says what came: a redirect is not
      // followed (the manager's address is a setting), an HTML page, a text cut short.
      if (resposta.status != 200) {
        // The status goes into the reason, and for a 3xx answer the target as well, so that a
        // wrong host setting can be recognised from the message. The exception is caught at the
        // end of this method and becomes MotivoRetorno.
        std::string motivo = "Resposta HTTP " + std::to_string(resposta.status) + " do eDoc";
        if (resposta.status >= 300 && resposta.status < 400)
          motivo += " (redirecionamento para " + resposta.header("Location") + ", não seguido)";
        throw net::NetError(net::NetErrorKind::BadAnswer, motivo, resposta.status);
      }
      const std::string& corpo = resposta.body;
      // The registry's answer is a few levels deep; a text nested past the limit is no answer.
      if (net::profundidadeXmlTexto(corpo) > net::kProfundidadeMaxima)
        throw net::NetError(net::NetErrorKind::BadAnswer, "Resposta do eDoc com aninhamento acima do limite de " +
                                                              std::to_string(net::kProfundidadeMaxima) + " níveis");
      r.XML = QString::fromUtf8(corpo);
      // The manager's own exception text is not XML, so it skips the check; otherwise the user
      // would get a parser complaint instead of the manager's message.
      if (!ehExcecaoDoManager(r.XML))
        if (const std::string defeito = DefeitoRespostaCadastro(corpo); !defeito.empty())
          throw net::NetError(net::NetErrorKind::BadAnswer, defeito);
      // Length is measured in code points, so "ã" counts once although it takes two bytes in
      // UTF-8. The cStat test keeps exception texts out of the cache. Any status is enough, so a
      // negative registry answer is kept as well.
      if (r.XML.toUcs4().size() <= kMaxCache && !GetValueTag("cStat", r.XML).isEmpty()) {
        // One block purges old rows for everybody, removes this CNPJ and state's row and inserts
        // the new answer, so a repeated query replaces its row.
        db::withQuery([&](db::Query& q) {
          q.sql().setText(
              "BEGIN\n"
              "  DELETE VARNO.CACHE_CADASTRO WHERE DATA <= TRUNC(SYSDATE - 2);\n"
              "  DELETE VARNO.CACHE_CADASTRO WHERE CNPJ = :CNPJ AND UF = :UF;\n"
              "  INSERT INTO VARNO.CACHE_CADASTRO (CNPJ, UF, XML) VALUES (:CNPJ, :UF, :XML);\n"
              "END;");
          q.paramByName("CNPJ").setAsString(documento.toStdString());
          q.paramByName("UF").setAsString(uf.toStdString());
          q.paramByName("XML").setAsString(r.XML.toStdString());
          q.execSql();
        });
      }
    }
    if (!ehExcecaoDoManager(r.XML)) {
      // 6. A registry answer: the inner fields from the first registration.
      r.SituacaoRetorno = GetValueTag("cStat", r.XML);
      r.MotivoRetorno = GetValueTag("xMotivo", r.XML);
      // Only the first infCad is read here, and its absence leaves the fields below empty. With
      // several registrations ConsultaCNPJ goes through r.XML itself, which is why the raw text is
      // kept.
      QString cad = GetValueTag("infCad", r.XML);
      r.SituacaoCadastro = GetValueTag("cSit", cad);
      r.Nome = DecodificaEntidades(GetValueTag("xNome", cad));
      r.Fantasia = DecodificaEntidades(GetValueTag("xFant", cad));
      r.CNPJ = GetValueTag("CNPJ", cad);
      r.IE = GetValueTag("IE", cad);
      r.Endereco = enderecoDe(cad);
      r.Numero = GetValueTag("nro", cad);
      r.Bairro = DecodificaEntidades(GetValueTag("xBairro", cad));
      r.UF = GetValueTag("UF", cad);
      r.Cidade = cidadeDe(cad, r.UF);
      // Reduced to digits here; ConsultaCNPJ formats it when it copies the record.
      r.CEP = common::SomenteNumeros(GetValueTag("CEP", cad));
      r.RegimeApuracao = GetValueTag("xRegApur", cad);
      r.CNAE = GetValueTag("CNAE", cad);
    } else {
      // 7. The manager's own failure.
      r.SituacaoCadastro.clear();
      r.SituacaoRetorno.clear();
      // The class name has to go before "EXCEPTION": matching ignores case, so the other order
      // would cut its tail and leave "EspdManNFe" in the message.
      // "EXCEPTION|EspdManNFeException|Timeout;" ends as "Timeout".
      r.MotivoRetorno = removeNoCase(r.XML, {"EspdManNFeException", "EXCEPTION", "|", ";"});
    }
  } catch (const std::exception& e) {
    // 8. Request, cache write, parsing or city lookup failed.
    r.SituacaoCadastro.clear();
    // The empty status is what makes ConsultaCNPJ return -1, even if part of the record was
    // already filled when the error came.
    r.SituacaoRetorno.clear();
    r.MotivoRetorno = QString::fromUtf8(e.what());
  }
}

// The status decides the result: "111" copies the record already read, "112" searches all
// registrations, anything else, including empty, is -1. Registration fields of XMLCadastro are
// filled only in the first two cases.
int TF_SEFAZ::ConsultaCNPJ(double CodigoEmpresa, const QString& CNPJ, const QString& UF) {
  progresso("Incializando variáveis de ambiente");
  Inicializa(CodigoEmpresa);
  _TipoDocumento = tdCNPJ;
  _Documento = CNPJ;
  progresso("Manager eDoc Consultando Sefaz");
  // A separate record receives the answer, so that its registration fields reach XMLCadastro only
  // once the status has been judged.
  TXMLCadastro resposta;
  try {
    ConsultaCadastroManager(_Documento, UF, resposta);
    XMLCadastro.XML = resposta.XML;
    XMLCadastro.SituacaoRetorno = resposta.SituacaoRetorno;
    XMLCadastro.MotivoRetorno = resposta.MotivoRetorno;
    progresso("Analisando retorno");
    progresso("Retorno: " + XMLCadastro.SituacaoRetorno + " - " + XMLCadastro.MotivoRetorno);
  } catch (const std::exception&) {
    // Reached when the settings or the cache could not be read; the cleared status leads to -1
    // below.
    XMLCadastro.SituacaoRetorno.clear();
    progresso("Conexão com eDoc falhou");
  }

  if (XMLCadastro.SituacaoRetorno == "111") {
    XMLCadastro.SituacaoCadastro = resposta.SituacaoCadastro;
    XMLCadastro.Nome = resposta.Nome;
    XMLCadastro.Fantasia = resposta.Fantasia;
    XMLCadastro.CNPJ = resposta.CNPJ;
    XMLCadastro.IE = resposta.IE;
    XMLCadastro.Endereco = resposta.Endereco;
    XMLCadastro.Numero = resposta.Numero;
    XMLCadastro.Bairro = resposta.Bairro;
    XMLCadastro.Cidade = resposta.Cidade;
    XMLCadastro.CEP = comHifen(resposta.CEP);
    XMLCadastro.UF = resposta.UF;
    XMLCadastro.RegimeApuracao = resposta.RegimeApuracao;
    XMLCadastro.CNAE = resposta.CNAE;
    mostraEndereco(XMLCadastro);
    // Any situation other than "1", an empty one included, counts as registered but not enabled.
    return XMLCadastro.SituacaoCadastro == "1" ? 0 : 1;
  }
  if (XMLCadastro.SituacaoRetorno == "112") {
    // Several registrations: the enabled one, or the one with the customer's own IE.
    QString ieCliente = QString::fromStdString(
        db::scalar("SELECT VARNO.SO_NUMERO(INSCRICAO_ESTADUAL) IE FROM VARNO_FIN.CLIENTE "
                   "WHERE VARNO.SO_NUMERO(CGC) = VARNO.SO_NUMERO(:CNPJ)",
                   {{"CNPJ", CNPJ.toStdString()}})
            .asString());
    const QString abre = "<infCad>", fecha = "</infCad>";
    int resultado = 2;  // no readable registration
    qsizetype pos = 0;
    // Each block overwrites XMLCadastro, so it ends up describing the block where the search
    // stopped, or the last one read if none matched. An opening tag without its closing tag ends
    // the search.
    while (true) {
      qsizetype i = XMLCadastro.XML.indexOf(abre, pos);
      if (i < 0) break;
      qsizetype f = XMLCadastro.XML.indexOf(fecha, i);
      if (f < 0) break;
      QString bloco = XMLCadastro.XML.mid(i + abre.size(), f - i - abre.size());
      // Continues after the closing tag, so each block is read once and the loop must come to an
      // end.
      pos = f + fecha.size();
      XMLCadastro.SituacaoCadastro = GetValueTag("cSit", bloco);
      XMLCadastro.Nome = DecodificaEntidades(GetValueTag("xNome", bloco));
      XMLCadastro.Fantasia = DecodificaEntidades(GetValueTag("xFant", bloco));
      XMLCadastro.CNPJ = GetValueTag("CNPJ", bloco);
      XMLCadastro.IE = GetValueTag("IE", bloco);
      XMLCadastro.RegimeApuracao = GetValueTag("xRegApur", bloco);
      XMLCadastro.CNAE = GetValueTag("CNAE", bloco);
      XMLCadastro.UF = GetValueTag("UF", bloco);
      if (bloco.contains("<ender>")) {
        XMLCadastro.Endereco = enderecoDe(bloco);
        XMLCadastro.Numero = GetValueTag("nro", bloco);
        XMLCadastro.Bairro = DecodificaEntidades(GetValueTag("xBairro", bloco));
        XMLCadastro.Cidade = cidadeDe(bloco, XMLCadastro.UF);
        XMLCadastro.CEP = comHifen(GetValueTag("CEP", bloco));
        mostraEndereco(XMLCadastro);
      }
      resultado = XMLCadastro.SituacaoCadastro == "1" ? 0 : 1;
      // Stops at whichever comes first, the enabled registration or the customer's own. With
      // situations 0 then 1 and neither IE the customer's, the first block gives 1 and the search
      // goes on; the second gives 0 and ends it. The customer's IE was reduced to digits by the
      // query, so it matches an IE that the registry writes without punctuation.
      if (resultado == 0 || XMLCadastro.IE == ieCliente) break;
    }
    return resultado;
  }
  return -1;
}

// Runs on showing, through onShow, and returns the form to its collapsed state, so the address
// panel of an earlier query is not displayed for a new document.
void TF_SEFAZ::FormShow() {
  LTipoDocumento->setText(NomeDocumento());
  edDocumento->setText(_Documento);
  Panel1->hide();
  resize(width(), v_Height - Panel1->sizeHint().height());
}

// The document and its type are set before showModal because FormShow displays them. The call
// blocks until the dialog closes, and the result is what cxButton1Click last stored.
int TF_SEFAZ::ConsultaNovoCNPJ(double CodigoEmpresa, const QString& CNPJ) {
  _CodigoEmpresa = CodigoEmpresa;
  _Documento = CNPJ;
  _TipoDocumento = tdCNPJ;
  showModal();
  return _Resultado;
}

void TF_SEFAZ::cxButton1Click() {
  _Resultado = ConsultaCNPJ(_CodigoEmpresa, _Documento, cmbUF->currentText());
  // Inicializa emptied the CEP, so a value here belongs to the query just made; without one the
  // postal code step is skipped and the registry result stands.
  if (!XMLCadastro.CEP.isEmpty()) {
    progresso("Validando CEP...");
    switch (_F_CEP->Consulta(XMLCadastro.CEP)) {
      case -1:
        LProgresso->setText("CEP não encontrado!");
        R_endereco2->setText("CEP não encontrado!");
        // With no postal address to offer, the second choice is disabled. Result 3 still opens the
        // panel below, so the registry's address can be confirmed.
        R_endereco2->setEnabled(false);
        _Resultado = 3;
        break;
      case 0: {
        const TDadosCEP& d = _F_CEP->Dados;
        LProgresso->setText("Escolha o endereço e clique em \"Confirmar\".");
        R_endereco2->setEnabled(true);
        R_endereco2->setText(d.Endereco + " " + d.Bairro + " " + d.Municipio + "-" + d.UF);
        _Resultado = 0;
        break;
      }
      case 9:
        LProgresso->setText(
            "Problema de comunicação com WebService CEP. Verifique sua conexão com a Internet e tente consultar "
            "novamente.");
        // A communication failure replaces the registry result, so the user is asked about another
        // attempt instead of being shown the panel.
        _Resultado = 9;
        break;
    }
  }
  if (_Resultado == 0 || _Resultado == 1 || _Resultado == 3) {
    resize(width(), v_Height);
    Panel1->show();
    b_confirmar->setEnabled(true);
  } else if (_Resultado == 9 || _Resultado == -1) {
    // Accepting keeps the dialog open with the focus on the state, ready for another query;
    // declining closes it as cancelled.
    if (ui::prompts().confirm("Deseja efetuar nova consulta?"))
      cmbUF->setFocus();
    else
      setModalResult(ui::mrCancel);
  }
}

// The registry's address is already in XMLCadastro, so only the second choice needs copying. It
// relies on _F_CEP still holding the data from the lookup in cxButton1Click.
void TF_SEFAZ::b_confirmarClick() {
  if (R_endereco2->isChecked()) {
    const TDadosCEP& d = _F_CEP->Dados;
    XMLCadastro.Endereco = d.Endereco;
    XMLCadastro.Bairro = d.Bairro;
    XMLCadastro.Cidade = d.Municipio;
    XMLCadastro.UF = d.UF;
    // The number belonged to the registry's street and would be wrong beside the other address, so
    // it is left blank.
    XMLCadastro.Numero.clear();
  }
  setModalResult(ui::mrOk);
}

}  // namespace varno::lookup
