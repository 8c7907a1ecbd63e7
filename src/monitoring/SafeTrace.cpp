/*
 * Builds the Safe Trace documents of a manifest's orders from the database, stores them, and later
 * sends or exports the stored text. Data runs from Oracle queries into WireObject trees, then
 * through pugixml into XML kept in SAFETRACE (manifest) and SAFETRACE_PEDIDO (order). Sending and
 * exporting read those rows back over a second connection, so a document has to be stored before
 * either can use it. Transmission goes through a shared library loaded for the call. SITUACAO
 * moves between 'P' and 'E' as documents are generated, sent or fail. The last functions wrap
 * these steps with prompts and a progress log.
 */
#include "monitoring/SafeTrace.h"

#include <dlfcn.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <cctype>
#include <cmath>
#include <mutex>
#include <sstream>

#include "monitoring/SafeTraceEntradas.h"
#include "platform/db/Query.h"
#include "platform/net/HttpClient.h"
#include "platform/ui/Prompts.h"

namespace varno::monitoring {

namespace {

using K = PropKind;

// Turns a numeric database key into plain digits, since std::to_string on the double itself would
// add decimals: 1234.0 gives "1234", not "1234.000000".
std::string key(double v) { return std::to_string(static_cast<long long>(std::llround(v))); }

// Guards gSessionSetUp, which setSafeTraceSessionSetUp may replace while another thread is opening
// a connection.
std::mutex setUpMutex;
std::function<void(db::Connection&)> gSessionSetUp;

// Colours of the progress log: green for success, red for failures and refusals, black for neutral
// progress lines.
constexpr const char* kGreen = "#008000";
constexpr const char* kRed = "#ff0000";
constexpr const char* kBlack = "#000000";

// The customer's group (same root CNPJ) has a customer that wants traceability.
constexpr const char* kClienteParticipa =
    "EXISTS (SELECT 1 FROM VARNO_FIN.CLIENTE C2 WHERE NVL(C2.CGC_MATRIZ, C2.CGC) = NVL(C.CGC_MATRIZ, C.CGC) "
    "AND C2.ATIVO_SAFE_TRACE = 1)";

// Oracle's TO_CHAR(v, '9G990D000') with ',' groups and '.' decimals: ten characters,
// blank-padded on the left, '#' when the value does not fit.
std::string formatoPeso(const db::Field& f) {
  // A null weight gives an empty text, not a blank-padded zero.
  if (f.isNull()) return {};
  double v = f.asFloat();
  // Works on the absolute value so that the digit count and the group comma don't have to allow
  // for a sign. 1234.5 becomes "1234.500", then "1,234.500", and is padded to " 1,234.500".
  std::string t = fixedText(std::fabs(v), 3);
  auto dot = t.find('.');
  std::string inteiro = t.substr(0, dot), frac = t.substr(dot + 1);
  // The mask has room for four integer digits, so 12345 yields ten '#' characters, as Oracle would
  // show it.
  if (inteiro.size() > 4) return std::string(10, '#');
  if (inteiro.size() == 4) inteiro.insert(1, ",");
  // The sign is added only if some digit other than zero is left after formatting: -0.0001 reads
  // "0.000", not "-0.000".
  std::string s = (v < 0 && t.find_first_not_of("0.") != std::string::npos ? "-" : "") + inteiro + "." + frac;
  if (s.size() < 10) s.insert(0, 10 - s.size(), ' ');
  return s;
}

// Formats a date as "yyyy-mm-dd UTC", or with the time before the suffix when comHora is set. The
// suffix is appended as text and the stored clock value is not shifted. Null gives an empty text.
std::string dataUtc(const db::Field& f, bool comHora) {
  if (f.isNull()) return {};
  db::DateTime d = f.asDateTime();
  return d.format("yyyy-mm-dd") + (comHora ? " " + d.format("hh:nn:ss") : std::string()) + " UTC";
}

// The digits of a code or registry number, leading zeros kept; anything else is refused.
std::string numero(const std::string& text, const char* what) {
  // Eighteen digits is the longest text accepted. Empty text is refused as well, so a missing code
  // stops the document with a message naming the field instead of going out blank.
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos || text.size() > 18)
    throw std::runtime_error("'" + text + "' não é um número válido (" + what + ")");
  return text;
}

// Keeps the decimal digits and drops punctuation, so a registry number written as
// "12.345.678/0001-00" becomes "12345678000100". Text without digits gives an empty string, which
// numero then refuses.
std::string digitos(const std::string& s) {
  std::string out;
  for (char ch : s)
    if (std::isdigit(static_cast<unsigned char>(ch))) out += ch;
  return out;
}

// Fills the order's "caixas" list with one entry per row of the query. An exception from numero
// leaves the list half filled, so the caller must drop the whole document, as GerarDadosSafeTrace
// does by letting its pointer go out of scope.
void fillCaixas(db::Connection& c, WireObject& ped, double pedido, bool temRegistroAbate) {
  db::Query q(c);
  // The joins to ITEM_PEDIDO_LOTE, LOTE_ENTRADA and NOTA_SAIDA are inner ones: an order without a
  // NOTA_SAIDA row gets an empty list. ORDEM_PRODUCAO is grouped to one row per ID_TABELA_PCP
  // first, otherwise several production orders would repeat the same box.
  q.sql().setText(
      "SELECT P.SEQUENCIAL_PEDIDO, NVL(EAN.CODIGO_EAN, PR.CODIGO_BARRA) CODIGO_PRODUTO, PR.DESCRICAO, IPL.PESO, "
      "LE.NUMERO_CAIXA, LE.DATA_PRODUCAO, LE.DATA_ABATE, LE.CODIGO_SIF, LE.ID_PALLET_EXPEDICAO, LE.ID_TABELA_PCP, "
      "LE.ID_ITEM_RECEPCAO_PRODUTO, OP.DATA_ABATE DATA_ABATE_OP, OP.SIF SIF_OP, IR.DATA_ABATE DATA_ABATE_IR, "
      "IR.SIF SIF_IR, "
      "N.NOTA_SAIDA, C.CGC, COUNT(1) OVER () QTDE "
      "FROM VARNO_VEN.PEDIDO P "
      "JOIN VARNO_FIN.CLIENTE C ON C.CODIGO_CLIENTE = P.CODIGO_CLIENTE "
      "JOIN VARNO_VEN.ITEM_PEDIDO IP ON IP.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO "
      "JOIN VARNO_VEN.ITEM_PEDIDO_LOTE IPL ON IPL.SEQUENCIAL_ITEM_PEDIDO = IP.SEQUENCIAL_ITEM_PEDIDO "
      "JOIN VARNO_PCP.LOTE_ENTRADA LE ON LE.ID_LOTE_ENTRADA = IPL.ID_LOTE_ENTRADA "
      "JOIN VARNO_VEN.PRODUTO PR ON PR.CODIGO_PRODUTO = IP.CODIGO_PRODUTO "
      "LEFT JOIN VARNO_VEN.PRODUTO_EAN EAN ON EAN.CODIGO_PRODUTO = PR.CODIGO_PRODUTO "
      "  AND EAN.CODIGO_EMPRESA = P.CODIGO_EMPRESA AND EAN.PADRAO = '13' "
      "JOIN VARNO_MAT.NOTA_SAIDA N ON N.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO "
      "LEFT JOIN (SELECT O.ID_TABELA_PCP, MIN(O.DATA_ABATE) DATA_ABATE, MIN(O.SIF) SIF "
      "  FROM VARNO_PCP.ORDEM_PRODUCAO O GROUP BY O.ID_TABELA_PCP) OP ON OP.ID_TABELA_PCP = LE.ID_TABELA_PCP "
      "LEFT JOIN VARNO_VEN.ITEM_RECEPCAO_PRODUTO IR ON IR.ID_ITEM_RECEPCAO_PRODUTO = LE.ID_ITEM_RECEPCAO_PRODUTO "
      "WHERE P.SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO "
      "ORDER BY N.SEQUENCIAL_NOTA_SAIDA, IP.SEQUENCIAL_ITEM_PEDIDO, LE.ID_LOTE_ENTRADA");
  q.paramByName("SEQUENCIAL_PEDIDO").setAsFloat(pedido);
  q.open();
  ped.assignList("caixas");
  for (q.first(); !q.eof(); q.next()) {
    WireObject& cx = ped.add("caixas");
    cx.setInt("codigoArquivo", 2);
    cx.setText("numeroPedido", key(q.fieldByName("SEQUENCIAL_PEDIDO").asFloat()).substr(0, 10));
    // Digits as text: an EAN starting with 0 keeps its zero.
    cx.setText("codigoProduto", numero(q.fieldByName("CODIGO_PRODUTO").asString().substr(0, 13), "código do produto"));
    cx.setText("nomeProduto", q.fieldByName("DESCRICAO").asString().substr(0, 25));
    cx.setText("pesoLiquidoProduto", formatoPeso(q.fieldByName("PESO")));
    cx.setText("idCaixa", q.fieldByName("NUMERO_CAIXA").asString().substr(0, 15));
    cx.setText("dataDesossa", dataUtc(q.fieldByName("DATA_PRODUCAO"), true));
    // In a box, loteDesossa is a nested object holding just "inter". In an entrada the property of
    // the same name is plain text, so the two are serialized along different paths.
    auto lote = std::make_unique<WireObject>("loteDesossa");
    lote->declare("inter", K::Text);
    // With slaughter records the batch carries its slaughter; without them it comes from
    // the raw material: the production order made in-house, or the received item.
    std::string abate = "DATA_ABATE", sif = "CODIGO_SIF";
    // Without slaughter records the date and the SIF follow different rules. A DATA_ABATE on the
    // batch is kept and only a null one falls back, while the SIF is taken from the source row in
    // either case. For example, a received item whose batch has a date uses DATA_ABATE together
    // with SIF_IR.
    if (!temRegistroAbate) {
      bool recebido = !q.fieldByName("ID_ITEM_RECEPCAO_PRODUTO").isNull();
      if (q.fieldByName("DATA_ABATE").isNull()) abate = recebido ? "DATA_ABATE_IR" : "DATA_ABATE_OP";
      sif = recebido ? "SIF_IR" : "SIF_OP";
    }
    // The column name chosen above selects the field. If the fallback column is null too, dataUtc
    // returns an empty text and the element goes out empty.
    lote->setText("inter", dataUtc(q.fieldByName(abate), false));
    cx.setObject("loteDesossa", std::move(lote));
    cx.setText("sifFrigorifico", q.fieldByName(sif).asString());
    cx.setText("numeroNota", q.fieldByName("NOTA_SAIDA").asString());
    cx.setText("palete", q.fieldByName("ID_PALLET_EXPEDICAO").asString());
    cx.setText("cnpjDestino", numero(digitos(q.fieldByName("CGC").asString()), "CNPJ do cliente"));
  }
}

// Opens the list of orders of the manifest that take part: the company has INTEGRA_SAFE_TRACE = 1
// and the customer passes kClienteParticipa. That fragment refers to the alias C, so a query using
// it must join CLIENTE under that name. Passing pedido 0 switches the order filter off and returns
// all of them, sorted by number.
db::Query* pedidosQuery(db::Query& q, double romaneio, double pedido) {
  q.sql().setText(std::string(
                      "SELECT P.SEQUENCIAL_PEDIDO, PA.DESTINATARIO_SAFE_TRACE, E.SIF, COUNT(1) OVER () QTDE "
                      "FROM VARNO_VEN.PEDIDO P "
                      "JOIN VARNO_VEN.PARAMETROS PA ON PA.CODIGO_EMPRESA = P.CODIGO_EMPRESA "
                      "JOIN VARNO_FIS.EMPRESA E ON E.CODIGO_EMPRESA = P.CODIGO_EMPRESA "
                      "JOIN VARNO_FIN.CLIENTE C ON C.CODIGO_CLIENTE = P.CODIGO_CLIENTE "
                      "WHERE P.SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO AND NVL(PA.INTEGRA_SAFE_TRACE, 0) = 1 "
                      "AND (:SEQUENCIAL_PEDIDO = 0 OR P.SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO) AND ") +
                  kClienteParticipa + " ORDER BY P.SEQUENCIAL_PEDIDO");
  q.paramByName("SEQUENCIAL_ROMANEIO").setAsFloat(romaneio);
  q.paramByName("SEQUENCIAL_PEDIDO").setAsFloat(pedido);
  q.open();
  return &q;
}

// Opens a separate session with the parameters of the shared connection. Being another Oracle
// session, it sees only committed rows, so documents written through the shared connection must be
// committed before they can be read here. The caller owns the result.
std::unique_ptr<db::Connection> abreConexaoSafeTrace(db::Connection& shared) {
  auto st = std::make_unique<db::Connection>("SafeTrace");
  st->setParamLines(shared.paramLines());
  // Set after the copied lines, so that these two values hold for this session whatever the shared
  // connection uses.
  st->setParam("BLOB SIZE", "32768");
  st->setParam("BLOBS TO CACHE", "32768");
  std::function<void(db::Connection&)> setUp;
  {
    // Copies the callback under the lock and lets go before connecting, so the mutex is not held
    // while the session opens and the callback may itself call setSafeTraceSessionSetUp without
    // deadlock.
    std::lock_guard l(setUpMutex);
    setUp = gSessionSetUp;
  }
  // Must be assigned before open(), because it is the hook for the new session. Without a
  // registered callback the session's NLS settings come from the database procedure.
  st->afterConnect = setUp ? setUp : [](db::Connection& cn) {
    db::Query q(cn);
    q.sql().setText("BEGIN VARNO.SET_NLS_PARAMETERS; END;");
    q.execSql();
  };
  st->open();
  return st;
}

// Stored order documents of the manifest (of one order unless pedido is 0).
void documentosPedidos(db::Query& q, double romaneio, double pedido) {
  q.sql().setText(std::string(
                      "SELECT SP.SEQUENCIAL_PEDIDO, SP.XML_REMESSA FROM VARNO_VEN.SAFETRACE_PEDIDO SP "
                      "JOIN VARNO_VEN.PEDIDO P ON P.SEQUENCIAL_PEDIDO = SP.SEQUENCIAL_PEDIDO "
                      "JOIN VARNO_FIN.CLIENTE C ON C.CODIGO_CLIENTE = P.CODIGO_CLIENTE "
                      "WHERE P.SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO AND SP.XML_REMESSA IS NOT NULL "
                      "AND (:SEQUENCIAL_PEDIDO = 0 OR SP.SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO) AND ") +
                  kClienteParticipa + " ORDER BY SP.SEQUENCIAL_PEDIDO");
  q.paramByName("SEQUENCIAL_ROMANEIO").setAsFloat(romaneio);
  q.paramByName("SEQUENCIAL_PEDIDO").setAsFloat(pedido);
  q.open();
}

// Used to search the service's answer without regard to case. It works byte by byte, which is
// enough for the plain ASCII word looked for.
std::string upper(std::string s) {
  for (char& ch : s) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  return s;
}

// Removes the first occurrence, matching case exactly. Text that does not contain it is left as it
// is, which lets GerarEnvelopeSafeTrace try the wrappers of both document types in turn.
void removeFirst(std::string& s, const std::string& what) {
  auto at = s.find(what);
  if (at != std::string::npos) s.erase(at, what.size());
}

// Safe Trace settings of one company. The default integra of 0 means "not integrated", so a
// company without a PARAMETROS row is treated like one that has the integration switched off.
struct ConfigSafeTrace {
  int integra = 0;
  std::string url, usuario, senha, destinatario;
  double idAutoTexto = 0;
};

ConfigSafeTrace lerConfig(db::Connection& c, double empresa) {
  ConfigSafeTrace cfg;
  db::Query q(c);
  q.sql().setText(
      "SELECT INTEGRA_SAFE_TRACE, HOST_SAFE_TRACE, URL_SAFE_TRACE, USUARIO_SAFE_TRACE, SENHA_SAFE_TRACE, "
      "DESTINATARIO_SAFE_TRACE, ID_AUTO_TEXTO_SAFE_TRACE FROM VARNO_VEN.PARAMETROS "
      "WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA");
  q.paramByName("CODIGO_EMPRESA").setAsFloat(empresa);
  q.open();
  if (q.isEmpty()) return cfg;
  cfg.integra = static_cast<int>(q.fieldByName("INTEGRA_SAFE_TRACE").asInteger());
  cfg.url = q.fieldByName("URL_SAFE_TRACE").asString();
  cfg.usuario = q.fieldByName("USUARIO_SAFE_TRACE").asString();
  cfg.senha = q.fieldByName("SENHA_SAFE_TRACE").asString();
  cfg.destinatario = q.fieldByName("DESTINATARIO_SAFE_TRACE").asString();
  cfg.idAutoTexto = q.fieldByName("ID_AUTO_TEXTO_SAFE_TRACE").asFloat();
  return cfg;
}

// Strips blanks at both ends but not tabs or line breaks. A text made up of blanks alone becomes
// empty.
std::string trim(const std::string& s) {
  auto a = s.find_first_not_of(' ');
  if (a == std::string::npos) return {};
  auto b = s.find_last_not_of(' ');
  return s.substr(a, b - a + 1);
}

// Tells whether the order has a stored document. A row whose XML_REMESSA is null does not count,
// because there would be nothing to send from it.
bool temDocumentoPedido(db::Connection& c, double pedido) {
  return db::scalar(c,
                    "SELECT COUNT(1) FROM VARNO_VEN.SAFETRACE_PEDIDO WHERE SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO "
                    "AND XML_REMESSA IS NOT NULL",
                    {{"SEQUENCIAL_PEDIDO", key(pedido)}})
             .asInteger() > 0;
}

}  // namespace

// The root of the document tree. The factory passed to declareList is that of the item type, so an
// entry added to "pedidos" starts with its own properties declared.
std::unique_ptr<WireObject> NovoRomaneioSafeTrace() {
  auto o = std::make_unique<WireObject>("romaneio");
  o->declareList("pedidos", "pedido", NovoPedidoSafeTrace);
  return o;
}

// The order of the declarations here and in the factories below is the order of the elements in
// the XML, because SerializarObjetoSafeTrace walks the properties in sequence. Moving a line
// changes the document.
std::unique_ptr<WireObject> NovoPedidoSafeTrace() {
  auto o = std::make_unique<WireObject>("pedido");
  o->declare("tipoProteina", K::Text).declare("numeroPedido", K::Text).declare("emailRetorno", K::Text);
  o->declare("sifFrigorifico", K::Text).declare("siglaWebService", K::Text);
  o->declareList("entradas", "entrada", NovaEntradaSafeTrace).declareList("caixas", "caixa", NovaCaixaSafeTrace);
  return o;
}

// Weights, dates and codes are declared as text because fillCaixas has already formatted them. A
// numeric kind would lose the padding and the leading zeros.
std::unique_ptr<WireObject> NovaCaixaSafeTrace() {
  auto o = std::make_unique<WireObject>("caixa");
  o->declare("codigoArquivo", K::Integer).declare("numeroPedido", K::Text).declare("codigoProduto", K::Text);
  o->declare("nomeProduto", K::Text).declare("pesoLiquidoProduto", K::Text).declare("idCaixa", K::Text);
  o->declare("dataDesossa", K::Text).declare("loteDesossa", K::Object).declare("sifFrigorifico", K::Text);
  o->declare("numeroNota", K::Text).declare("palete", K::Text).declare("cnpjDestino", K::Text);
  return o;
}

// The entries are filled by MontarEntradasSafeTrace. loteDesossa is text here, unlike in a caixa.
std::unique_ptr<WireObject> NovaEntradaSafeTrace() {
  auto o = std::make_unique<WireObject>("entrada");
  o->declare("codigoArquivo", K::Integer).declare("numeroPedido", K::Text).declare("dataAbate", K::Text);
  o->declare("loteAbate", K::Text).declare("sequencialAbateLote", K::Text).declare("sexo", K::Text);
  o->declare("idBanda", K::Text).declare("qtdeDentes", K::Integer).declare("acabamento", K::Text);
  o->declare("pesoCarcacaQuente", K::Text).declare("dataDesossa", K::Text).declare("loteDesossa", K::Text);
  o->declare("nomeQuarto", K::Text).declare("sifFrigorifico", K::Text).declare("razaosocialFrigorifico", K::Text);
  o->declare("cnpjFrigorifico", K::Text).declare("ufFrigorifico", K::Text).declare("municipioFrigorifico", K::Text);
  o->declare("nomePropriedade", K::Text).declare("razaoSocialPropriedade", K::Text);
  o->declare("cnpjPropriedade", K::Text).declare("ufPropriedade", K::Text).declare("nirfPropriedade", K::Text);
  o->declare("municipioPropriedade", K::Text).declare("latitudePropriedade", K::Text);
  o->declare("longitudePropriedade", K::Text).declare("CAR", K::Text).declare("codPropriedade", K::Text);
  o->declare("nfPropriedade", K::Text).declare("GTA", K::Text).declare("sifDesossa", K::Text);
  return o;
}

// Adds one "pedido" per participating order to doc, each complete with its boxes and entries. With
// pedido 0 the document covers the whole manifest, otherwise at most that one order. An order that
// does not take part leaves the list empty without an error.
void MontarRomaneioSafeTrace(db::Connection& c, WireObject& doc, double pedido, double romaneio) {
  // Counts the whole table, not the records of this order: one slaughter record anywhere makes
  // fillCaixas use the batch's own date and SIF for all boxes. It is read once here to spare a
  // query per order.
  bool temRegistroAbate = db::scalar(c, "SELECT COUNT(1) FROM VARNO_PEC.REGISTRO_ABATE").asInteger() > 0;
  db::Query q(c);
  pedidosQuery(q, romaneio, pedido);
  doc.assignList("pedidos");
  for (q.first(); !q.eof(); q.next()) {
    WireObject& p = doc.add("pedidos");
    double numeroPedido = q.fieldByName("SEQUENCIAL_PEDIDO").asFloat();
    p.setText("numeroPedido", key(numeroPedido));
    p.setText("emailRetorno", q.fieldByName("DESTINATARIO_SAFE_TRACE").asString());
    p.setText("sifFrigorifico", q.fieldByName("SIF").asString());
    p.setText("siglaWebService", "SAFETRACE");
    fillCaixas(c, p, numeroPedido, temRegistroAbate);
    MontarEntradasSafeTrace(c, p, numeroPedido);
  }
}

// Builds a fresh document and puts the context in front of any error. The result is in memory
// only; GravarXMLSafeTrace has to store it before it can be sent or exported.
std::unique_ptr<WireObject> GerarDadosSafeTrace(db::Connection& c, double pedido, double romaneio) {
  try {
    auto doc = NovoRomaneioSafeTrace();
    MontarRomaneioSafeTrace(c, *doc, pedido, romaneio);
    return doc;
  } catch (const std::exception& e) {
    throw std::runtime_error(std::string("Erro na geração dos dados de Integração Safe Trace: ") + e.what());
  }
}

// Writes obj as an element named after its type and descends into its lists: romaneio, then
// pedidos, then each pedido with its entradas and caixas. Simple values are left to
// SerializarValorSimples, which returns false for lists and objects, so only those two kinds need
// handling in the switch.
void SerializarObjetoSafeTrace(pugi::xml_node parent, const WireObject& obj) {
  pugi::xml_node e = parent.append_child(obj.type().c_str());
  for (const auto& p : obj.props()) {
    const char* n = p.name.c_str();
    if (SerializarValorSimples(e, p)) continue;
    switch (p.kind) {
      case K::List: {
        auto ch = e.append_child(n);
        // The list's own element is written even when it has no items. A list that is not named
        // here would come out as an empty element, so a new list property has to be added to this
        // test.
        bool known = (obj.type() == "romaneio" && p.name == "pedidos") ||
                     (obj.type() == "pedido" && (p.name == "entradas" || p.name == "caixas"));
        if (known)
          for (const auto& item : p.list) SerializarObjetoSafeTrace(ch, *item);
        break;
      }
      case K::Object:
        // Only loteDesossa is supported as a nested object. When it was not set, no element is
        // written, whereas an unset simple value still gives an empty one.
        if (p.name == "loteDesossa" && p.object) {
          auto ch = e.append_child(n);
          ch.append_child("inter").text().set(p.object->text("inter").c_str());
        }
        break;
      default:  // written above
        break;
    }
  }
}

// Returns the document's text without its Envelope and Body wrapper, and for a romaneio without
// that element too. The optional file is saved with the wrapper still in place, so file and
// returned text differ.
std::string GerarEnvelopeSafeTrace(const WireObject& obj, const std::string& arquivo) {
  pugi::xml_document doc;
  auto decl = doc.append_child(pugi::node_declaration);
  decl.append_attribute("version") = "1.0";
  // The text goes out as it is stored, in UTF-8: say so.
  decl.append_attribute("encoding") = "UTF-8";
  SerializarObjetoSafeTrace(doc.append_child("Envelope").append_child("Body"), obj);
  if (!arquivo.empty()) {
    QString file = QString::fromStdString(arquivo);
    // A trailing slash or backslash marks arquivo as a folder, and the default file name is used
    // there. Otherwise "x.xml" without a path has the folder ".", the current directory.
    bool onlyFolder = file.endsWith('/') || file.endsWith('\\');
    QString folder = onlyFolder ? file : QFileInfo(file).path();
    // A folder that does not exist is skipped without an error and the text is still returned. A
    // failed write into an existing folder does raise.
    if (QDir(folder).exists()) {
      QString target = onlyFolder ? QDir(folder).filePath("XMLEnvioSafeTrace.xml") : file;
      if (!doc.save_file(target.toStdString().c_str(), "", pugi::format_raw, pugi::encoding_utf8))
        throw std::runtime_error("Não foi possível gravar o arquivo " + target.toStdString());
    }
  }
  std::ostringstream out;
  doc.save(out, "", pugi::format_raw, pugi::encoding_utf8);
  std::string s = out.str();
  // The longest wrapper has to go first. For a romaneio the first two calls leave the declaration
  // followed by "<pedidos>...</pedidos>", and the last two find nothing. For a pedido the first
  // two find nothing and the last two leave "<pedido>...</pedido>". The search relies on
  // format_raw, since indented output would put line breaks between the tags.
  removeFirst(s, "<Envelope><Body><romaneio>");
  removeFirst(s, "</romaneio></Body></Envelope>");
  removeFirst(s, "<Envelope><Body>");
  removeFirst(s, "</Body></Envelope>");
  return s;
}

// Stores the document on the manifest's row and each order's own part on that order's row,
// updating rows that exist and inserting the others. Both kinds go back to SITUACAO 'P', so a
// regenerated document counts as not sent yet.
void GravarXMLSafeTrace(db::Connection& c, const WireObject& doc, double romaneio) {
  std::string texto;
  std::vector<std::pair<std::string, std::string>> pedidos;
  try {
    // All texts are produced before the first statement runs, so a serialization error leaves the
    // tables untouched and gets its own message.
    texto = GerarEnvelopeSafeTrace(doc);
    for (const auto& p : doc.list("pedidos")) pedidos.emplace_back(p->text("numeroPedido"), GerarEnvelopeSafeTrace(*p));
  } catch (const std::exception& e) {
    throw std::runtime_error(std::string("Erro na gravação do XML de Integração Safe Trace - Serialização dos dados - ") +
                             e.what());
  }
  try {
    db::Value id = db::scalar(c,
                              "SELECT MAX(ID_SAFETRACE) FROM VARNO_VEN.SAFETRACE "
                              "WHERE SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO",
                              {{"SEQUENCIAL_ROMANEIO", romaneio}});
    db::Query q(c);
    // The id is used for order rows inserted further down. The UPDATE itself goes by
    // SEQUENCIAL_ROMANEIO and reaches all rows of the manifest, not just the one with the highest
    // id.
    if (!id.isNull()) {
      q.sql().setText(
          "UPDATE VARNO_VEN.SAFETRACE SET XML_REMESSA = :XML_REMESSA, DATA_GERACAO = SYSDATE, USUARIO_GERACAO = USER, "
          "SITUACAO = 'P' WHERE SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO");
    } else {
      // The number is fetched beforehand instead of being taken inside the INSERT, because the
      // order rows need the same value as their ID_SAFETRACE.
      id = db::scalar(c, "SELECT VARNO_VEN.SQ_SAFETRACE.NEXTVAL FROM DUAL");
      q.sql().setText(
          "INSERT INTO VARNO_VEN.SAFETRACE (ID_SAFETRACE, SEQUENCIAL_ROMANEIO, XML_REMESSA, DATA_GERACAO, "
          "USUARIO_GERACAO, SITUACAO, ENVIADO_MANUAL) VALUES (:ID_SAFETRACE, :SEQUENCIAL_ROMANEIO, :XML_REMESSA, "
          "SYSDATE, USER, 'P', 0)");
      q.paramByName("ID_SAFETRACE").setValue(id);
    }
    // These two parameters occur in both statements. ID_SAFETRACE exists in the INSERT alone,
    // which is why it is set inside that branch.
    q.paramByName("SEQUENCIAL_ROMANEIO").setAsFloat(romaneio);
    q.paramByName("XML_REMESSA").setAsMemo(texto);
    q.execSql();

    for (const auto& [pedido, xml] : pedidos) {
      db::Query p(c);
      bool existe = db::scalar(c,
                               "SELECT COUNT(1) FROM VARNO_VEN.SAFETRACE_PEDIDO "
                               "WHERE SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO",
                               {{"SEQUENCIAL_PEDIDO", pedido}})
                        .asInteger() > 0;
      // An existing order row keeps the ID_SAFETRACE it was created with; only its text,
      // generation data and status change.
      if (existe) {
        p.sql().setText(
            "UPDATE VARNO_VEN.SAFETRACE_PEDIDO SET XML_REMESSA = :XML_REMESSA, DATA_GERACAO = SYSDATE, "
            "USUARIO_GERACAO = USER, SITUACAO = 'P' WHERE SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO");
      } else {
        p.sql().setText(
            "INSERT INTO VARNO_VEN.SAFETRACE_PEDIDO (ID_SAFETRACE_PEDIDO, ID_SAFETRACE, SEQUENCIAL_PEDIDO, "
            "XML_REMESSA, DATA_GERACAO, USUARIO_GERACAO, SITUACAO, ENVIADO_MANUAL) VALUES "
            "(VARNO_VEN.SQ_SAFETRACE_PEDIDO.NEXTVAL, :ID_SAFETRACE, :SEQUENCIAL_PEDIDO, :XML_REMESSA, SYSDATE, USER, "
            "'P', 0)");
        p.paramByName("ID_SAFETRACE").setValue(id);
      }
      p.paramByName("SEQUENCIAL_PEDIDO").setAsString(pedido);
      p.paramByName("XML_REMESSA").setAsMemo(xml);
      p.execSql();
    }
  } catch (const std::exception& e) {
    throw std::runtime_error(std::string("Erro na gravação do XML de Integração Safe Trace ") + e.what());
  }
}

// Returns the text of the manifest's row with the lowest ID_SAFETRACE, or an empty string when
// there is no row. EnviarXMLSafeTrace takes empty to mean that the document must be generated
// first.
std::string LerXMLSafeTrace(db::Connection& c, double romaneio) {
  db::Query q(c);
  q.sql().setText(
      "SELECT XML_REMESSA FROM VARNO_VEN.SAFETRACE WHERE SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO "
      "ORDER BY ID_SAFETRACE");
  q.paramByName("SEQUENCIAL_ROMANEIO").setAsFloat(romaneio);
  q.open();
  return q.isEmpty() ? std::string() : q.fieldByName("XML_REMESSA").asString();
}

// Sets the status on the manifest's rows and stamps the sending date and user whatever the new
// status is. The rows of the single orders are not touched.
void AtualizarSituacaoSafeTrace(db::Connection& c, const std::string& situacao, double romaneio) {
  db::exec(c,
           "UPDATE VARNO_VEN.SAFETRACE SET SITUACAO = :SITUACAO, DATA_ENVIO = SYSDATE, USUARIO_ENVIO = USER "
           "WHERE SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO",
           {{"SITUACAO", situacao}, {"SEQUENCIAL_ROMANEIO", romaneio}});
}

// Numbers of the participating orders in ascending order. Empty when the company has no
// integration or no customer of the manifest qualifies.
std::vector<double> PedidosSafeTrace(db::Connection& c, double romaneio) {
  std::vector<double> out;
  db::Query q(c);
  pedidosQuery(q, romaneio, 0);
  for (q.first(); !q.eof(); q.next()) out.push_back(q.fieldByName("SEQUENCIAL_PEDIDO").asFloat());
  return out;
}

bool UtilizaSafeTrace(db::Connection& c, double empresa, double romaneio) {
  db::Value integra = db::scalar(c, "SELECT INTEGRA_SAFE_TRACE FROM VARNO_VEN.PARAMETROS WHERE CODIGO_EMPRESA = :E",
                                 {{"E", empresa}});
  // The setting is tested first, so the query over the orders is skipped for companies that do not
  // use the integration.
  return integra.asInteger() == 1 && !PedidosSafeTrace(c, romaneio).empty();
}

// Reads the status shown for a manifest from its row with the lowest id. Without a row the default
// object is returned, with existe not set here.
SituacaoSafeTrace AbreSituacaoSafeTrace(db::Connection& c, double romaneio) {
  SituacaoSafeTrace s;
  db::Query q(c);
  q.sql().setText(
      "SELECT ID_SAFETRACE, DATA_GERACAO, USUARIO_GERACAO, DATA_ENVIO, USUARIO_ENVIO, SITUACAO, ENVIADO_MANUAL "
      "FROM VARNO_VEN.SAFETRACE WHERE SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO ORDER BY ID_SAFETRACE");
  q.paramByName("SEQUENCIAL_ROMANEIO").setAsFloat(romaneio);
  q.open();
  if (q.isEmpty()) return s;
  s.existe = true;
  s.idSafeTrace = q.fieldByName("ID_SAFETRACE").asFloat();
  s.situacao = q.fieldByName("SITUACAO").asString();
  // Any status other than "E" is described as pending, including an empty one.
  s.descricao = s.situacao == "E" ? "Enviado" : "Pendente";
  s.usuarioGeracao = q.fieldByName("USUARIO_GERACAO").asString();
  s.usuarioEnvio = q.fieldByName("USUARIO_ENVIO").asString();
  // Null dates leave the member at its default instead of being converted.
  if (!q.fieldByName("DATA_GERACAO").isNull()) s.dataGeracao = q.fieldByName("DATA_GERACAO").asDateTime();
  if (!q.fieldByName("DATA_ENVIO").isNull()) s.dataEnvio = q.fieldByName("DATA_ENVIO").asDateTime();
  s.enviadoManual = static_cast<int>(q.fieldByName("ENVIADO_MANUAL").asInteger());
  return s;
}

// Takes effect for connections opened afterwards. An empty function brings back the NLS procedure
// of abreConexaoSafeTrace.
void setSafeTraceSessionSetUp(std::function<void(db::Connection&)> setUp) {
  std::lock_guard l(setUpMutex);
  gSessionSetUp = std::move(setUp);
}

// Sends the manifest's orders one by one, generating missing documents when regerar is set, and
// stops at the first failure. texto is the manifest's stored document: it works as a flag for
// "already generated", its content is not what gets sent, and it may be cleared for the caller
// too.
void EnviarRomaneioSafeTrace(db::Connection& c, std::string& texto, bool regerar, double romaneio, double empresa) {
  ConfigSafeTrace cfg = lerConfig(c, empresa);
  // Returns silently without sending. A caller that reports success must test the setting itself,
  // as EnviarXMLSafeTrace does.
  if (cfg.integra != 1) return;
  // These checks stand outside the try block: a missing setting raises as it is, with no change of
  // status and no notification, which could not be addressed without a recipient.
  if (cfg.url.empty()) throw std::runtime_error("URL do webservice não está parametrizado!");
  if (cfg.usuario.empty()) throw std::runtime_error("O Usuário do webservice não está parametrizado!");
  if (cfg.senha.empty()) throw std::runtime_error("A Senha do webservice não está parametrizado!");
  if (cfg.destinatario.empty())
    throw std::runtime_error(
        "O email do destinatário de Notificação em caso de falha de envio/estrutura não está parametrizado!");
  std::string usuario = trim(cfg.usuario), senha = trim(cfg.senha);
  // Declared outside the try block so that the handler can put the last answer of the service into
  // the notification. It is still empty if nothing was answered.
  std::string resposta;
  try {
    for (double pedido : PedidosSafeTrace(c, romaneio)) {
      // Once cleared, texto stays empty for the rest of the loop. With orders 101, 102 and 103 and
      // no document for 102, 101 goes out as stored, while 102 and 103 are generated anew if
      // regerar is set; otherwise 102 ends the run with an error.
      if (!temDocumentoPedido(c, pedido)) texto.clear();
      if (texto.empty()) {
        auto doc = GerarDadosSafeTrace(c, pedido, romaneio);
        if (!regerar)
          // Without a stored document there is nothing to send: never count that as sent.
          throw std::runtime_error("XML de Integração Safe Trace não gerado. Pedido: " + key(pedido));
        // Must come before the call below, which does not receive doc but reads the text back from
        // SAFETRACE_PEDIDO.
        GravarXMLSafeTrace(c, *doc, romaneio);
      }
      resposta = EnviarPedidoSafeTrace(c, cfg.url, usuario, senha, pedido, romaneio);
      // The service reports a refusal inside a normal answer, so the word is searched for in any
      // case. Raising here takes the same path as a transport error.
      if (upper(resposta).find("FALHA") != std::string::npos)
        throw std::runtime_error(resposta + " Pedido: " + key(pedido));
      AtualizarSituacaoSafeTrace(c, "E", romaneio);
      // The order's own document is sent too.
      db::exec(c, "UPDATE VARNO_VEN.SAFETRACE_PEDIDO SET SITUACAO = 'E' WHERE SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO",
               {{"SEQUENCIAL_PEDIDO", pedido}});
    }
  } catch (const std::exception& e) {
    // One failure makes the whole manifest pending again, although orders sent earlier in the loop
    // keep 'E' on their own rows. A new run sends those orders again, because the loop does not
    // look at their status.
    db::exec(c, "UPDATE VARNO_VEN.SAFETRACE SET SITUACAO = 'P' WHERE SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO",
             {{"SEQUENCIAL_ROMANEIO", romaneio}});
    GerarNotificacaoFalhaSafeTrace(c, cfg.destinatario, resposta, empresa, cfg.idAutoTexto, romaneio);
    throw std::runtime_error(std::string("Falha no envio do XML. Erro: ") + e.what());
  }
}

// Reads the stored documents over its own session and passes each to the library. Normally that is
// one document; with pedido 0 all of the manifest are sent and their answers joined, as in "a, b".
// An exception ends the loop, and the connection is then released by its owner.
std::string EnviarPedidoSafeTrace(db::Connection& shared, const std::string& url, const std::string& usuario,
                                  const std::string& senha, double pedido, double romaneio) {
  auto st = abreConexaoSafeTrace(shared);
  std::string respostas;
  {
    db::Query q(*st);
    documentosPedidos(q, romaneio, pedido);
    for (q.first(); !q.eof(); q.next()) {
      std::string xml = q.fieldByName("XML_REMESSA").asString();
      // Makes sure the text handed over ends in a line break, adding one only where it is missing.
      if (xml.empty() || xml.back() != '\n') xml += '\n';
      std::string r = ChamarEnvioXMLSafeTrace(url, xml, usuario, senha);
      respostas += (respostas.empty() ? "" : ", ") + r;
    }
  }
  st->close();
  return respostas;
}

namespace {
// Guards gLimites. Both accessors copy the structure under the lock, so a sender works with one
// consistent set even if the limits change during its call.
std::mutex gLimitesMutex;
LimitesEnvioSafeTrace gLimites;
}  // namespace

void setLimitesEnvioSafeTrace(LimitesEnvioSafeTrace l) {
  std::lock_guard lock(gLimitesMutex);
  gLimites = l;
}

LimitesEnvioSafeTrace limitesEnvioSafeTrace() {
  std::lock_guard lock(gLimitesMutex);
  return gLimites;
}

// Loads the sender library from pasta, or from the application's folder when pasta is empty, makes
// one call and unloads it again. Failures to find, load or resolve raise; the answer's text is
// returned for the caller to judge.
std::string ChamarEnvioXMLSafeTrace(const std::string& url, const std::string& xml, const std::string& usuario,
                                    const std::string& senha, const std::string& pasta) {
  QString folder = pasta.empty() ? QCoreApplication::applicationDirPath() : QString::fromStdString(pasta);
  // absoluteFilePath resolves a relative folder against the current directory, because a bare file
  // name would make dlopen search the system's paths.
  QString path = QDir(QFileInfo(folder).absoluteFilePath()).filePath(kSafeTraceLibrary);
  if (!QFileInfo(path).isAbsolute() || !QFileInfo::exists(path))
    throw std::runtime_error("DLLSafeTrace não localizada na raiz da aplicação! Por favor verifique.");
  // An absolute path: the loader never searches LD_LIBRARY_PATH or the system folders for it.
  void* handle = dlopen(path.toStdString().c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    // dlerror clears its message when read, so it is called once and the pointer kept; a second
    // call would return null.
    const char* err = dlerror();
    throw std::runtime_error(err ? err : "dlopen falhou");
  }
  // Unloads the library on each way out, including the exceptions below. Function pointers and the
  // answer's text become invalid at that point.
  struct Unload {
    void* h;
    ~Unload() { dlclose(h); }
  } unload{handle};
  using EnvioXML = const char* (*)(const char*, const char*, const char*, const char*);
  using EnvioXMLLimites = const char* (*)(const char*, const char*, const char*, const char*, long, long, long,
                                          unsigned long long);
  using Libera = void (*)(const char*);
  // The casts are not checked by the loader: these signatures must match the library's exactly, or
  // the call is undefined behaviour.
  auto fn = reinterpret_cast<EnvioXML>(dlsym(handle, "envioXML"));
  auto comLimites = reinterpret_cast<EnvioXMLLimites>(dlsym(handle, "envioXMLLimites"));
  auto libera = reinterpret_cast<Libera>(dlsym(handle, "liberaRetornoXML"));
  // Both functions are required before anything is sent, since an answer that could not be handed
  // back would leak. envioXMLLimites is optional and is just preferred when present.
  if (!fn || !libera)
    throw std::runtime_error(std::string("Falha na comunicação com o WebService Safe Trace ") +
                             (fn ? "liberaRetornoXML" : "envioXML") + " não encontrada na biblioteca");
  const char* answer = nullptr;
  if (comLimites) {
    // The sender works within our limits, so a service that drips its answer cannot hold the screen.
    LimitesEnvioSafeTrace l = limitesEnvioSafeTrace();
    // A deadline of zero or less means "not set" and takes the network layer's default.
    auto prazo = l.prazo.count() > 0 ? l.prazo : net::defaultLimits().deadline;
    answer = comLimites(url.c_str(), xml.c_str(), usuario.c_str(), senha.c_str(), static_cast<long>(l.conexao.count()),
                        static_cast<long>(l.inatividade.count()), static_cast<long>(prazo.count()), l.maxResposta);
  } else {
    answer = fn(url.c_str(), xml.c_str(), usuario.c_str(), senha.c_str());
  }
  // The library owns the text: copy it, then hand it back before unloading.
  std::string out = answer ? std::string(answer) : std::string();
  if (answer) libera(answer);
  return out;
}

// Writes each stored order document to a file of its own beside arquivo and returns the paths, one
// per line. arquivo itself is not written: "out/rom.v1.xml" with order 101 gives
// "out/rom.v1_PED101.xml", because completeBaseName cuts at the last dot only. Without an
// extension none is added.
std::string ExportarXMLSafeTrace(db::Connection& shared, const std::string& arquivo, double romaneio) {
  auto st = abreConexaoSafeTrace(shared);
  QFileInfo info(QString::fromStdString(arquivo));
  QString folder = info.path(), base = info.completeBaseName(), ext = info.suffix();
  std::string lista;
  {
    db::Query q(*st);
    documentosPedidos(q, romaneio, 0);
    for (q.first(); !q.eof(); q.next()) {
      QString name = QDir(folder).filePath(base + "_PED" + QString::fromStdString(key(q.fieldByName("SEQUENCIAL_PEDIDO").asFloat())) +
                                           (ext.isEmpty() ? QString() : "." + ext));
      SalvarTextoArquivo(name.toStdString(), q.fieldByName("XML_REMESSA").asString());
      lista += name.toStdString() + "\n";
    }
  }
  st->close();
  return lista;
}

// Records a failed transmission as a row in NOTIFICACAO with ENVIADO 0; it sends nothing itself.
// Subject and text come from the configured AUTO_TEXTO, with built-in wording when that is missing
// or empty.
void GerarNotificacaoFalhaSafeTrace(db::Connection& c, const std::string& destinatario, const std::string& resposta,
                                    double empresa, double idAutoTexto, double romaneio) {
  try {
    db::Query m(c);
    m.sql().setText(
        "SELECT A.ASSUNTO, A.MENSAGEM, PN.ID_PROCESSO_NOTIFICACAO, PN.REMETENTE_DEFAULT FROM VARNO.AUTO_TEXTO A "
        "LEFT JOIN VARNO.PROCESSO_NOTIFICACAO PN ON PN.ID_PROCESSO_NOTIFICACAO = A.ID_PROCESSO_NOTIFICACAO "
        "WHERE A.ID_AUTO_TEXTO = :ID_AUTO_TEXTO");
    m.paramByName("ID_AUTO_TEXTO").setAsFloat(idAutoTexto);
    m.open();
    std::string mensagem = m.isEmpty() ? std::string() : m.fieldByName("MENSAGEM").asString();
    std::string assunto = m.isEmpty() ? std::string() : m.fieldByName("ASSUNTO").asString();
    if (mensagem.empty())
      mensagem = "Falha ao enviar o XML de Integração Safe Trace para o romanenio <SEQUENCIAL_ROMANEIO>.";
    // The answer is appended before the placeholder is replaced, so a placeholder inside the
    // answer is filled in as well. The match ignores case because the template is edited text.
    mensagem += resposta;
    mensagem = QString::fromStdString(mensagem)
                   .replace(QRegularExpression("<SEQUENCIAL_ROMANEIO>", QRegularExpression::CaseInsensitiveOption),
                            QString::fromStdString(key(romaneio)))
                   .toStdString();
    if (assunto.empty()) assunto = "Falha envio/estrutura Integração Safe Trace";
    // Links the notification to the manifest's row. NVL gives 0 when the failure came before any
    // document was stored.
    db::Value chave = db::scalar(c,
                                 "SELECT NVL(MAX(ID_SAFETRACE), 0) FROM VARNO_VEN.SAFETRACE "
                                 "WHERE SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO",
                                 {{"SEQUENCIAL_ROMANEIO", romaneio}});
    db::Value id = db::scalar(c, "SELECT VARNO.SQ_NOTIFICACAO.NEXTVAL FROM DUAL");
    db::Query q(c);
    q.sql().setText(
        "INSERT INTO VARNO.NOTIFICACAO (ID_NOTIFICACAO, ID_PROCESSO_NOTIFICACAO, DATA_CRIACAO, USUARIO_CRIACAO, TIPO, "
        "REMETENTE, DESTINATARIO, ASSUNTO, MENSAGEM, ENVIADO, TABELA, CHAVE, CODIGO_EMPRESA) VALUES "
        "(:ID_NOTIFICACAO, :ID_PROCESSO_NOTIFICACAO, TRUNC(SYSDATE), TRIM(USER), 'E', :REMETENTE, :DESTINATARIO, "
        ":ASSUNTO, :MENSAGEM, 0, 'VARNO_VEN.SAFETRACE', :CHAVE, :CODIGO_EMPRESA)");
    q.paramByName("ID_NOTIFICACAO").setValue(id);
    // The types are declared up front because both parameters stay without a value when no
    // template was found, and the null must still be bound with a type.
    q.paramByName("ID_PROCESSO_NOTIFICACAO").setDataType(db::FieldType::Float);
    q.paramByName("REMETENTE").setDataType(db::FieldType::String);
    if (!m.isEmpty()) {
      q.paramByName("ID_PROCESSO_NOTIFICACAO").setValue(m.fieldByName("ID_PROCESSO_NOTIFICACAO").value());
      q.paramByName("REMETENTE").setValue(m.fieldByName("REMETENTE_DEFAULT").value());
    }
    q.paramByName("DESTINATARIO").setAsString(destinatario);
    q.paramByName("ASSUNTO").setAsString(assunto);
    q.paramByName("MENSAGEM").setAsMemo(mensagem);
    q.paramByName("CHAVE").setValue(chave);
    q.paramByName("CODIGO_EMPRESA").setAsFloat(empresa);
    q.execSql();
  } catch (const std::exception& e) {
    // Errors are shown here and not raised: the caller is already handling a failed transmission,
    // and an exception from this point would replace the original message.
    ui::prompts().error(QString::fromStdString(std::string("Erro ao gerar Notificação. Erro: ") + e.what()));
  }
}

// Regenerates and stores the documents after confirmation, one order at a time. The try block is
// inside the loop, so an order that fails gets a red line in the log and the next ones still run.
// An error while listing the orders goes to the caller.
void RegerarXMLSafeTrace(db::Connection& c, ProgressLog& log, double romaneio) {
  if (!ui::prompts().confirm("Confirma a geração do XML Integração SafeTrace?")) return;
  log.AdicionarLinhaProgresso("", kBlack);
  log.AdicionarLinhaProgresso("Iniciando a geração do XML de Integração SafeTrace...", kBlack);
  for (double pedido : PedidosSafeTrace(c, romaneio)) {
    try {
      auto doc = GerarDadosSafeTrace(c, pedido, romaneio);
      GravarXMLSafeTrace(c, *doc, romaneio);
      log.AdicionarLinhaProgresso("Pedido: " + key(pedido) + " XML de Integração SafeTrace gerado com sucesso!", kGreen);
    } catch (const std::exception& e) {
      log.AdicionarLinhaProgresso(e.what(), kRed);
    }
  }
}

// Sends from the screen after confirmation. The manifest's stored text decides the mode: when it
// is there, an order without a document is an error; when it is missing, the user is asked and the
// documents are generated on the way. Errors end up in the log and are not passed on.
void EnviarXMLSafeTrace(db::Connection& c, ProgressLog& log, double romaneio, double empresa) {
  if (!ui::prompts().confirm("Deseja transmitir o xml gerado?")) return;
  log.AdicionarLinhaProgresso("", kBlack);
  log.AdicionarLinhaProgresso("Iniciando o envio do XML de Integração SafeTrace...", kBlack);
  try {
    // Nothing is sent for a company without the integration: never report that as sent.
    if (lerConfig(c, empresa).integra != 1) {
      log.AdicionarLinhaProgresso("A empresa não utiliza a integração Safe Trace: nada foi enviado.", kRed);
      return;
    }
    std::string texto = LerXMLSafeTrace(c, romaneio);
    if (!texto.empty()) {
      EnviarRomaneioSafeTrace(c, texto, false, romaneio, empresa);
    } else {
      if (!ui::prompts().confirm("Não foi localizado o arquivo XML, deseja regerar?")) return;  // nothing sent
      EnviarRomaneioSafeTrace(c, texto, true, romaneio, empresa);
    }
    log.AdicionarLinhaProgresso("XML de Integração SafeTrace enviado com sucesso!", kGreen);
  } catch (const std::exception& e) {
    log.AdicionarLinhaProgresso(e.what(), kRed);
  }
}

// Changes the status to 'E' without transmitting anything. Only the manifest's rows change; those
// in SAFETRACE_PEDIDO keep their status.
void MarcarEnviadoSafeTrace(db::Connection& c, double romaneio) {
  if (!ui::prompts().confirm("Atenção! Com esta operação a situação da integração será alterada para Enviado. Confirma?"))
    return;
  AtualizarSituacaoSafeTrace(c, "E", romaneio);
}

// Asks for a file name and exports the stored documents. Returns false only when the dialog is
// cancelled; a manifest without documents and a failed export both return true, having told the
// user by a warning or in the log.
bool ExportarXMLSafeTraceAcao(db::Connection& c, ProgressLog& log, double romaneio, double empresa) {
  ui::FileDialogSpec spec;
  spec.initialDir = QString::fromStdString(LerConfiguracaoMonitoramento(c, empresa).caminhoExportacaoXml);
  // The chosen name is just the pattern for the files: manifest 55 and order 101 give
  // "XMLIntegracaoSafeTrace_ROM55_PED101.xml" if the dialog returns the suggested name with its
  // extension.
  spec.fileName = QString::fromStdString("XMLIntegracaoSafeTrace_ROM" + key(romaneio));
  spec.defaultExt = "xml";
  spec.filter = "XML (*.xml)";
  std::optional<QString> arquivo = ui::prompts().saveFileName(spec);
  if (!arquivo) return false;
  log.AdicionarLinhaProgresso("", kBlack);
  log.AdicionarLinhaProgresso("Iniciando a geração XML de Integração Safe Trace...", kBlack);
  try {
    db::Query q(c);
    // This query serves only to find out whether there is anything to export. It is closed first,
    // since ExportarXMLSafeTrace runs its own over a separate session.
    documentosPedidos(q, romaneio, 0);
    if (q.isEmpty()) {
      ui::prompts().warning("Atenção! O XML de Integração Safe Trace ainda não foi gerado! ");
    } else {
      q.close();
      std::string lista = ExportarXMLSafeTrace(c, arquivo->toStdString(), romaneio);
      log.AdicionarLinhaProgresso("Arquivo XML de Integração Safe Trace gerado com sucesso! \n" + lista, kGreen);
    }
  } catch (const std::exception& e) {
    log.AdicionarLinhaProgresso(std::string("Falha na geração do arquivo! ") + e.what(), kRed);
  }
  return true;
}

}  // namespace varno::monitoring
