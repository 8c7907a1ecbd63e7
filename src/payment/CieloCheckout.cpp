/*
 * Runs the payment-link and card operations of an order against the checkout service and records
 * their outcome in the database. Each public method only picks an Operacao; executa then loads the
 * order, checks what the operation needs, renews the token if it has expired, sends the request
 * and hands the answer to the matching GravaRetorno function. The outcome comes back as text, "OK"
 * or a message, and exceptions raised inside executa are turned into such messages. Order update
 * and history row are written in one transaction, and the newest history row supplies the sent
 * amount for later operations.
 */
#include "payment/CieloCheckout.h"

#include <QString>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <optional>
#include <stdexcept>

#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/Transacao.h"
#include "platform/net/HttpClient.h"
#include "platform/net/Limites.h"

namespace varno::payment {

namespace {

// These texts are results, not log entries: executa returns some directly and others reach its
// caller as the text of an exception. Whatever differs from "OK" counts as failure, so none of
// them may become "OK".
const char* const kPedidoNaoEncontrado = "Pedido não foi encontrado, Verifique.";
const char* const kEspecieNaoConfigurada = "Espécie de Cobrança não configurada para Checkout Cielo, Verifique.";
const char* const kSemIdLink = "ID Link Checkout Cielo não localizado, Verifique.";
const char* const kSemOrderNumber = "Order Number Link não gerado para o pedido, Verifique.";
const char* const kJaCancelada = "A Transação já está cancelado no sistema Cielo, Verifique.";
const char* const kValorNotaMaior =
    "O Valor Total da Nota Fiscal é maior que o Valor enviado para Pagamento Cartão de Crédito, Verifique.";
// Replaces whatever made GeraToken fail, kFalhaGerarToken included, because VerificaToken catches
// everything and throws this text instead.
const char* const kFalhaToken = "Falha ao gerar novo token.";
const char* const kFalhaGerarToken = "Falha ao gerar o Token de Autenticação.";
const char* const kRetornoVazio = "Retorno da API vazio. Por favor verifique.";
const char* const kLinkIncompleto = "Retorno da API sem o id ou o endereço (shortUrl) do link de pagamento.";
const char* const kExclusaoSemRecurso =
    "Recurso ExcluirLinkPagamento não configurado para a API de pagamento, Verifique.";

// An authorisation holds for 360 hours.
constexpr double kValidadeAutorizacao = 360.0 / 24.0;

// A new value needs a case in definicao and in the three switches of executa: preconditions,
// address and body, and storage. Left out of the last one, its answer would be dropped and still
// reported as "OK".
enum class Operacao { Criar, Atualizar, Consultar, Excluir, PagamentoIDLink, PagamentoOrderNumber, Capturar, Cancelar };

// Snapshot of the order taken before the request. valorEnviado is the amount of the newest history
// row, 0 when there is none. valorTotalNota is the sum of the receivables tied to the order's
// invoices, or valorEnviado when there are none, so an order without an invoice compares as equal
// and is captured or voided in full.
struct Pedido {
  std::string numero, idLink, orderNumberLink, cartaoSituacao;
  int tipoIntegracao = 0;
  std::string idApi;
  std::string valorTotal, peso, valorEnviado, valorTotalNota;  // integer cents / thousandths as text
  std::string descricaoProdutos;
};

// A text of blanks alone gives an empty string, so trim(x).empty() also catches ids that hold
// nothing but spaces.
std::string trim(const std::string& s) {
  auto b = s.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return {};
  auto e = s.find_last_not_of(" \t\r\n");
  return s.substr(b, e - b + 1);
}

// Rounds to the nearest whole number before writing, because the SQL multiplies by 100 or 1000 and
// the value arrives as a double: 12344.9999999 becomes "12345", where a plain cast would lose a
// cent.
std::string intText(const db::Field& f) { return std::to_string(static_cast<long long>(std::llround(f.asFloat()))); }

// The whole part of a text of digits (0 when it is none).
long long numeroDe(const std::string& s) {
  // Digits followed by other characters keep their leading number ("150x" gives 150). A text
  // without digits and one too large for long long both end in the catch and give 0.
  try {
    size_t pos = 0;
    long long v = std::stoll(trim(s), &pos);
    return v;
  } catch (...) {
    return 0;
  }
}

// Stricter than numeroDe: the whole trimmed text must be a finite number, so "12x" gives 0 and not
// order 12. The 0 is no error by itself; the lookup in abrePedido then decides whether such an
// order exists.
double pedidoNumero(const std::string& AIdPedido) {
  try {
    size_t pos = 0;
    std::string t = trim(AIdPedido);
    double v = std::stod(t, &pos);
    if (pos != t.size() || !std::isfinite(v)) return 0;
    return v;
  } catch (...) {
    return 0;
  }
}

// Text of a JSON value: strings as they are, numbers and booleans written, null "".
std::string textoDe(const ordered_json& v) {
  // Whole floating-point numbers are written without a fraction, so 1500.0 becomes "1500" and can
  // serve as cents or as an id. The limit of 10^15 stays inside the range where a double holds
  // whole numbers exactly; larger ones keep the JSON notation of dump.
  if (v.is_string()) return v.get<std::string>();
  if (v.is_null()) return {};
  if (v.is_number_float()) {
    double d = v.get<double>();
    if (d == std::floor(d) && std::fabs(d) < 1e15) return std::to_string(static_cast<long long>(d));
  }
  return v.dump();
}

// Callers get an object or an exception whose text can be shown to the user. The parser's own
// message is replaced, and arrays or bare values are refused because the callers look members up
// by name.
ordered_json parseObjeto(const std::string& text) {
  // Nothing of the service nests deeper; past the limit the answer is refused unwalked.
  if (!net::jsonDentroDoLimite(text))
    throw std::runtime_error("Retorno da API com aninhamento acima do limite de " +
                             std::to_string(net::kProfundidadeMaxima) + " níveis.");
  ordered_json j;
  try {
    j = ordered_json::parse(text);
  } catch (const std::exception&) {
    throw std::runtime_error("Retorno da API não é um JSON válido.");
  }
  if (!j.is_object()) throw std::runtime_error("Retorno da API não é um objeto JSON.");
  return j;
}

// A missing member and a null one both give "", so callers test for emptiness and need not tell
// the two apart.
std::string membroTexto(const ordered_json& o, const char* name) {
  auto it = o.find(name);
  return it == o.end() ? std::string() : textoDe(*it);
}

// Turns the service's cents into the currency value kept in the history: "12345" becomes 123.45.
// Unreadable text throws instead of becoming 0, so a broken answer cannot be recorded as a payment
// of nothing.
double centavosParaValor(const std::string& cents) {
  double v = 0;
  // Cents beyond 10^15 are no amount of an order.
  if (!db::parseFloatText(trim(cents), v) || !std::isfinite(v) || std::fabs(v) >= 1e15)
    throw std::runtime_error("Valor inválido no retorno da API: " + cents);
  return v / 100.0;
}

// One row of the card history. The optional members that stay unset are stored as NULL, which
// keeps "no date" and "no amount" apart from real values; the texts start empty and status starts
// at 0.
struct Historico {
  std::string operacao;
  std::optional<db::DateTime> data, dataEvento, vigencia;
  std::optional<double> valor;
  int status = 0;
  std::string bandeira, codigoAutorizacao, link;
};

db::Value opt(const std::optional<db::DateTime>& d) { return d ? db::Value(*d) : db::Value(); }
db::Value opt(const std::optional<double>& d) { return d ? db::Value(*d) : db::Value(); }

// Opens no transaction of its own: callers hold a Transacao so that this row and the order's
// update stand or fall together. The key comes from a sequence, and kSqlPedido takes the row with
// the highest key as the newest, so the amount written here is the valorEnviado of the next
// operation.
void insereHistorico(db::Connection& c, double pedido, const Historico& h) {
  db::exec(c,
           "INSERT INTO VARNO_VEN.HISTORICO_TRANSACAO_CARTAO (ID_HISTORICO_TRANSACAO_CARTAO, SEQUENCIAL_PEDIDO, "
           "OPERACAO, DATA, DATA_EVENTO, VIGENCIA_AUTORIZACAO, VALOR, STATUS, BANDEIRA, CODIGO_AUTORIZACAO, "
           "LINK_PREAUTORIZACAO) VALUES (VARNO_VEN.SQ_HISTORICO_TRANSACAO_CARTAO.NEXTVAL, :SEQUENCIAL_PEDIDO, "
           ":OPERACAO, :DATA, :DATA_EVENTO, :VIGENCIA_AUTORIZACAO, :VALOR, :STATUS, :BANDEIRA, "
           ":CODIGO_AUTORIZACAO, :LINK_PREAUTORIZACAO)",
           {{"SEQUENCIAL_PEDIDO", db::Value(pedido)},
            {"OPERACAO", db::Value(h.operacao)},
            {"DATA", opt(h.data)},
            {"DATA_EVENTO", opt(h.dataEvento)},
            {"VIGENCIA_AUTORIZACAO", opt(h.vigencia)},
            {"VALOR", opt(h.valor)},
            {"STATUS", db::Value(h.status)},
            {"BANDEIRA", db::Value(h.bandeira)},
            {"CODIGO_AUTORIZACAO", db::Value(h.codigoAutorizacao)},
            {"LINK_PREAUTORIZACAO", db::Value(h.link)}});
}

// ---- the order -----------------------------------------------------------------------

const char* const kSqlPedido =
    "SELECT X.*, NVL(X.VALOR_TOTAL_NOTA_R, X.VALOR_ENVIADO_R) VALOR_TOTAL_NOTA_X FROM ("
    "SELECT PD.SEQUENCIAL_PEDIDO, PD.NUMERO_PEDIDO, PD.ID_LINK, PD.ORDER_NUMBER_LINK, PD.CARTAO_SITUACAO, "
    "EC.TIPO_INTEGRACAO_API, EC.ID_INTEGRACAO_API, "
    "ROUND(NVL(VARNO_VEN.PKG_PEDIDO.BUSCA_VALOR_PRE_AUTORIZACAO(PD.SEQUENCIAL_PEDIDO), 0), 2) * 100 VALOR_TOTAL, "
    "ROUND(NVL((SELECT SUM(CASE WHEN NVL(IT.EXPEDIDO, 0) = 1 THEN "
    "                             CASE WHEN NVL(IT.QUANTIDADE_PESO, 0) = 0 THEN IT.QUANTIDADE ELSE IT.QUANTIDADE_PESO END "
    "                           WHEN IT.TIPO_UNIDADE_MEDIDA = 'U' THEN "
    "                             IT.QUANTIDADE * NVL(IT.PESO_MEDIO_ESTOQUE, NVL(PR.PESO_LIQUIDO, 0)) "
    "                           ELSE NVL(IT.QUANTIDADE, 0) END) "
    "             FROM VARNO_VEN.ITEM_PEDIDO IT JOIN VARNO_VEN.PRODUTO PR ON PR.SEQUENCIAL_PRODUTO = IT.SEQUENCIAL_PRODUTO "
    "            WHERE IT.SEQUENCIAL_PEDIDO = PD.SEQUENCIAL_PEDIDO), 0), 3) * 1000 PESO, "
    "ROUND(NVL((SELECT H.VALOR FROM VARNO_VEN.HISTORICO_TRANSACAO_CARTAO H "
    "            WHERE H.ID_HISTORICO_TRANSACAO_CARTAO = (SELECT MAX(H2.ID_HISTORICO_TRANSACAO_CARTAO) "
    "                   FROM VARNO_VEN.HISTORICO_TRANSACAO_CARTAO H2 WHERE H2.SEQUENCIAL_PEDIDO = PD.SEQUENCIAL_PEDIDO)), "
    "          0), 2) * 100 VALOR_ENVIADO_R, "
    "ROUND((SELECT SUM(TR.VALOR) FROM VARNO_FIN.TITULO_RECEBER TR "
    "         JOIN VARNO_FIN.RELACIONAMENTO_TITULO_RECEBER RTR ON RTR.SEQUENCIAL_TITULO_RECEBER = TR.SEQUENCIAL_TITULO_RECEBER "
    "         JOIN VARNO_MAT.NOTA_SAIDA NS ON NS.SEQUENCIAL_NOTA_SAIDA = RTR.SEQUENCIAL_NOTA_SAIDA "
    "        WHERE NS.SEQUENCIAL_PEDIDO = PD.SEQUENCIAL_PEDIDO), 2) * 100 VALOR_TOTAL_NOTA_R "
    "FROM VARNO_VEN.PEDIDO PD JOIN VARNO_FIN.ESPECIE_COBRANCA EC ON EC.ID_ESPECIE_COBRANCA = PD.ID_ESPECIE_COBRANCA "
    "WHERE PD.SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO) X";

// One text per item: product, weight and value (the item value every screen shows), ended by "|".
const char* const kSqlDescricaoItens =
    "SELECT RPAD(SUBSTR(NVL(PR.DESCRICAO, ' '), 1, 20), 20, ' ') || ' - ' || "
    "TO_CHAR(CASE WHEN NVL(IT.EXPEDIDO, 0) = 1 AND IT.MODO_EMBARQUE = 'L' THEN "
    "               CASE WHEN NVL(IT.QUANTIDADE_PESO, 0) = 0 THEN IT.QUANTIDADE ELSE IT.QUANTIDADE_PESO END "
    "             WHEN IT.TIPO_UNIDADE_MEDIDA = 'U' THEN IT.QUANTIDADE * NVL(IT.PESO_MEDIO_ESTOQUE, NVL(PR.PESO_LIQUIDO, 0)) "
    "             ELSE NVL(IT.QUANTIDADE, 0) END, '9G999D000') || '(KG) - ' || "
    "TO_CHAR(VARNO_VEN.PKG_ITEM_PEDIDO.CALCULAR_VALOR_TOTAL(IT.EXPEDIDO, IT.TIPO_UNIDADE_MEDIDA, IT.QUANTIDADE_PESO, "
    "          IT.VALOR_UNITARIO, IT.QUANTIDADE_EXPEDIDO, IT.QUANTIDADE, IT.PESO_MEDIO_ESTOQUE, PR.CODIGO_UNIDADE_PESO, "
    "          PR.CODIGO_UNIDADE_MEDIDA, PR.PESO_LIQUIDO, CFG.CODIGO_PAIS_EMPRESA, TP.CODIGO_INDICE, "
    "          CFG.MOEDA_ESTRANGEIRA1, 2, IT.DESCONTO), 'L999G999D00') || '|' TEXTO "
    "FROM VARNO_VEN.ITEM_PEDIDO IT JOIN VARNO_VEN.PRODUTO PR ON PR.SEQUENCIAL_PRODUTO = IT.SEQUENCIAL_PRODUTO "
    "JOIN VARNO_VEN.PEDIDO PD ON PD.SEQUENCIAL_PEDIDO = IT.SEQUENCIAL_PEDIDO "
    "LEFT JOIN VARNO_VEN.TABELA_PRECO TP ON TP.SEQUENCIAL_TABELA_PRECO = PD.SEQUENCIAL_TABELA_PRECO "
    "LEFT JOIN VARNO.CONFIG_VARNO CFG ON 1 = 1 "
    "WHERE IT.SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO ORDER BY IT.SEQUENCIAL_ITEM_PEDIDO";

// Joins the item texts into the description of the link. Item order follows the item key, so the
// same order gives the same text each time.
std::string descricaoProdutos(db::Connection& c, double pedido) {
  QString texto;
  db::withQuery(c, [&](db::Query& q) {
    q.sql().setText(kSqlDescricaoItens);
    q.paramByName("SEQUENCIAL_PEDIDO").setAsFloat(pedido);
    q.open();
    for (q.first(); !q.eof(); q.next()) {
      if (!texto.isEmpty()) texto += QLatin1Char(',');
      texto += QString::fromStdString(q.fieldByName("TEXTO").asString());
    }
  });
  // The cut comes before the commas go, so the limit of 512 counts them too and the result can
  // only get shorter. Each item ends with "|", hence "A|,B|" becomes "A|B|". Cutting a QString
  // counts characters and not UTF-8 bytes, so an accented letter such as "ç" is not split in two.
  texto.truncate(512);
  texto.replace(QStringLiteral("|,"), QStringLiteral("|"));
  return texto.toStdString();
}

// false when the order does not exist.
bool abrePedido(db::Connection& c, double pedido, Pedido& p, bool comDescricao) {
  // Fills p from one query whose amounts are already scaled: 150.00 arrives as 15000 cents and 2.5
  // as 2500 thousandths.
  bool found = db::withQuery(c, [&](db::Query& q) {
    q.sql().setText(kSqlPedido);
    q.paramByName("SEQUENCIAL_PEDIDO").setAsFloat(pedido);
    q.open();
    // The query joins the order to its collection type, so an order without one gives no row
    // either and is reported as not found.
    if (q.isEmpty()) return false;
    p.numero = q.fieldByName("NUMERO_PEDIDO").asString();
    p.idLink = q.fieldByName("ID_LINK").asString();
    p.orderNumberLink = q.fieldByName("ORDER_NUMBER_LINK").asString();
    p.cartaoSituacao = q.fieldByName("CARTAO_SITUACAO").asString();
    p.tipoIntegracao = static_cast<int>(q.fieldByName("TIPO_INTEGRACAO_API").asInteger());
    // A NULL id is kept as empty text and skips the rounding, so it cannot be confused with a
    // numeric id.
    p.idApi = q.fieldByName("ID_INTEGRACAO_API").isNull() ? std::string() : intText(q.fieldByName("ID_INTEGRACAO_API"));
    p.valorTotal = intText(q.fieldByName("VALOR_TOTAL"));
    p.peso = intText(q.fieldByName("PESO"));
    p.valorEnviado = intText(q.fieldByName("VALOR_ENVIADO_R"));
    p.valorTotalNota = intText(q.fieldByName("VALOR_TOTAL_NOTA_X"));
    return true;
  });
  // The items are read by a second query only when the body of a link needs them; the other
  // operations leave descricaoProdutos empty.
  if (found && comDescricao) p.descricaoProdutos = descricaoProdutos(c, pedido);
  return found;
}

// Amount and weight go out as text holding whole numbers, so 150.00 is sent as "15000".
// showDescription goes along only when the link is created; an update leaves it out and sends the
// other members again, not just the changed ones.
ordered_json corpoLink(const Pedido& p, bool criacao) {
  ordered_json j = ordered_json::object();
  j["Type"] = "Asset";
  j["name"] = "Pedido (" + p.numero + ")";
  j["description"] = p.descricaoProdutos;
  if (criacao) j["showDescription"] = "true";
  j["price"] = p.valorTotal;
  j["weight"] = p.peso;
  j["shipping"] = ordered_json::object({{"type", "Free"}});
  j["SoftDescriptor"] = "Pedido" + p.numero;
  return j;
}

// The block commits by itself, so its effect stays even when the creation of the link fails later.
// An empty id or "0" is skipped here without an error and left to the order lookup.
void AtualizaPercentualPreAutorizacao(db::Connection& c, const std::string& AIdPedido) {
  std::string t = trim(AIdPedido);
  if (t.empty() || t == "0") return;
  db::exec(c, "BEGIN varno_ven.pkg_pedido.atualiza_perc_pre_autorizacao(:p_sequencial_pedido); COMMIT; END;",
           {{"p_sequencial_pedido", db::Value(pedidoNumero(AIdPedido))}});
}

// True while the latest expiry among the order's 'A' history rows has not passed; rows without an
// expiry fall back on the delivery date. The HAVING clause drops the group once the moment is
// past, so an expired authorisation and an order without 'A' rows both give no value and thus
// false. The comparison uses the full time; TRUNC touches only the selected column.
bool AutorizacaoVigente(db::Connection& c, double pedido) {
  return !db::scalar(c,
                     "SELECT NVL(MAX(TRUNC(H.VIGENCIA_AUTORIZACAO)),P.DATA_ENTREGA) VIGENCIA_AUTORIZACAO "
                     "FROM VARNO_VEN.HISTORICO_TRANSACAO_CARTAO H, VARNO_VEN.PEDIDO P "
                     "WHERE P.SEQUENCIAL_PEDIDO = H.SEQUENCIAL_PEDIDO AND H.SEQUENCIAL_PEDIDO = :p_sequencial_pedido "
                     "AND H.OPERACAO = 'A' GROUP BY P.DATA_ENTREGA "
                     "HAVING NVL(MAX(H.VIGENCIA_AUTORIZACAO),P.DATA_ENTREGA) >= SYSDATE",
                     {{"p_sequencial_pedido", db::Value(pedido)}})
              .isNull();
}

// ---- token ---------------------------------------------------------------------------

void GeraToken(db::Connection& c, const std::string& AIdPedido, const std::string& idApi) {
  // Declared outside the block so that the answer outlives the connection object that fetched it,
  // which is gone before the token is stored through c.
  std::string retorno;
  {
    TQuimbrelCheckoutConn token;
    if (!token.RecursoHabilitado(idApi, "Token")) throw std::runtime_error(kFalhaGerarToken);
    int status = 0;
    std::string servico = token.RetornaNomeServico(idApi, "Token");
    // No resource name for the log: the token request is never logged.
    std::string r = token.RequestJson(idApi, "I", servico, "", AIdPedido, ordered_json::object(), "", status, retorno,
                                      "I", TAutenticacao::BASIC, false, true);
    // Both tests are needed: the result text must be "OK" and the HTTP status must be in the 2xx
    // range before the body is read as a token.
    if (r != "OK" || status < 200 || status > 299) throw std::runtime_error(kFalhaGerarToken);
  }
  ordered_json j = parseObjeto(retorno);
  std::string accessToken = membroTexto(j, "access_token");
  auto it = j.find("expires_in");
  if (accessToken.empty() || it == j.end()) throw std::runtime_error(kFalhaGerarToken);
  double segundos = 0;
  // expires_in may come as a number or as text. It must be finite and between 0 and 10 years of
  // 366 days, that is 316224000 seconds, so that the date computed from it stays usable.
  if (!(it->is_number() ? (segundos = it->get<double>(), true) : db::parseFloatText(textoDe(*it), segundos)) ||
      !std::isfinite(segundos) || segundos < 0 || segundos > 10.0 * 366 * 86400)
    throw std::runtime_error(kFalhaGerarToken);
  // DateTime counts in days, so seconds are divided down: 1200 seconds add 1200000 / 86400000,
  // about 0.0139 of a day or 20 minutes.
  db::DateTime validade = db::DateTime::now() + static_cast<double>(segundos) * 1000.0 / 86400000.0;
  db::exec(c,
           "UPDATE VARNO_MAT.INTEGRACAO_API SET TOKEN = :TOKEN, VALIDADE_TOKEN = :VALIDADE_TOKEN "
           "WHERE ID_INTEGRACAO_API = :ID_INTEGRACAO_API",
           {{"TOKEN", db::Value(accessToken)},
            {"VALIDADE_TOKEN", db::Value(validade)},
            {"ID_INTEGRACAO_API", db::Value(idApi)}});
  std::fill(accessToken.begin(), accessToken.end(), '\0');
}

// The expiry belongs to the integration and not to the order, so one token serves the orders that
// share an idApi until it runs out. A missing expiry counts as expired.
void VerificaToken(db::Connection& c, const std::string& AIdPedido, const std::string& idApi) {
  db::Value validade = db::scalar(c,
                                  "SELECT VALIDADE_TOKEN FROM VARNO_MAT.INTEGRACAO_API "
                                  "WHERE ID_INTEGRACAO_API = :id_integracao_api",
                                  {{"id_integracao_api", db::Value(idApi)}});
  if (!validade.isNull() && db::DateTime::now() < validade.asDateTime()) return;
  try {
    GeraToken(c, AIdPedido, idApi);
  } catch (...) {
    // The cause is dropped on purpose of a single message: whether the request, the answer or the
    // update failed, the caller sees the same text.
    throw std::runtime_error(kFalhaToken);
  }
}

// ---- storage -------------------------------------------------------------------------

void GravaRetornoLink(db::Connection& c, double pedido, const std::string& resposta, char letra) {
  // Taken once, so that both dates of the history row and the default expiry start from the same
  // instant.
  const db::DateTime agora = db::DateTime::now();
  std::string id, url;
  std::optional<double> valor;
  std::optional<db::DateTime> validade;
  // Only 'D' differs. 'I', 'U' and 'G' are stored alike, so consulting a link also sets the
  // order's states again, adds an 'A' history row and calls the notification.
  const bool link = letra != 'D';
  if (link) {
    if (resposta.empty()) throw std::runtime_error(kRetornoVazio);
    ordered_json j = parseObjeto(resposta);
    id = membroTexto(j, "id");
    url = membroTexto(j, "shortUrl");
    // A link answer without its id or address is no link: nothing is stored or notified.
    if (trim(id).empty() || trim(url).empty()) throw std::runtime_error(kLinkIncompleto);
    // The recorded amount is the price the service confirms, not the one that was sent, and later
    // captures are compared with it.
    valor = centavosParaValor(membroTexto(j, "price"));
    // Only an absent date gets the default of 15 days from now. One that is present but
    // unreadable, null included, stops the storing.
    if (j.contains("expirationDate")) {
      db::DateTime d;
      if (!LeISO8601(membroTexto(j, "expirationDate"), d))
        throw std::runtime_error("Data inválida no retorno da API: " + membroTexto(j, "expirationDate"));
      validade = d;
    } else {
      validade = agora + kValidadeAutorizacao;
    }
  }
  {  // the link on the order, its history row and the notification: all of it or nothing, so
     // that an order marked sent always has the history row that says so
    db::Transacao t(c);
    // For a deletion the empty id and url clear the link, while NVL keeps the order's SITUACAO
    // because Oracle treats an empty text as NULL. The card state changes in both cases: "P" with
    // a link, "C" after a deletion.
    db::exec(c,
             "UPDATE VARNO_VEN.PEDIDO SET ID_LINK = :ID_LINK, URL_LINK = :URL_LINK, "
             "SITUACAO = NVL(:SITUACAO, SITUACAO), CARTAO_SITUACAO = :CARTAO_SITUACAO "
             "WHERE SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO",
             {{"ID_LINK", db::Value(id)},
              {"URL_LINK", db::Value(url)},
              {"SITUACAO", db::Value(link ? "E" : "")},
              {"CARTAO_SITUACAO", db::Value(link ? "P" : "C")},
              {"SEQUENCIAL_PEDIDO", db::Value(pedido)}});
    Historico h;
    h.operacao = link ? "A" : "C";
    h.data = agora;
    h.dataEvento = agora;
    h.vigencia = validade;
    h.valor = valor;
    // The same codes as RetornaStatusTransacao: 1 is pending, for a link that has just been
    // stored, and 5 is cancelled.
    h.status = link ? 1 : 5;
    h.link = url;
    insereHistorico(c, pedido, h);
    if (link)
      db::exec(c, "BEGIN VARNO_VEN.PKG_PEDIDO.INSERIR_NOTIFICACAO_LINK_PGTO(:SEQUENCIAL_PEDIDO); END;",
               {{"SEQUENCIAL_PEDIDO", db::Value(pedido)}});
    t.commit();
  }
}

// For dates an answer must carry: a missing member reads as "" and fails like a malformed one, so
// callers can use the result without a check.
db::DateTime dataObrigatoria(const ordered_json& o, const char* name) {
  db::DateTime d;
  std::string t = membroTexto(o, name);
  if (!LeISO8601(t, d)) throw std::runtime_error("Data inválida no retorno da API: " + t);
  return d;
}

// Stores the payment found through the link. Besides the card state it also changes the order's
// own SITUACAO, which the lookup by order number leaves alone.
void GravaRetornoPagamentoIDLink(db::Connection& c, double pedido, const std::string& resposta) {
  const db::DateTime agora = db::DateTime::now();
  if (resposta.empty()) throw std::runtime_error(kRetornoVazio);
  ordered_json j = parseObjeto(resposta);
  auto orders = j.find("orders");
  if (orders == j.end() || !orders->is_array()) throw std::runtime_error("Retorno da API sem a lista \"orders\".");
  // An empty list means that nobody has paid yet: nothing is stored and executa still reports
  // "OK". With several orders only the first one is read.
  if (orders->empty()) return;
  const ordered_json& first = orders->front();
  if (!first.is_object()) throw std::runtime_error("Retorno da API sem a lista \"orders\".");
  std::string orderNumber = membroTexto(first, "orderNumber");
  auto pay = first.find("payment");
  if (pay == first.end() || !pay->is_object()) throw std::runtime_error("Retorno da API sem o pagamento.");
  db::DateTime evento = dataObrigatoria(*pay, "createdDate");
  int codigo = RetornaStatusTransacao(membroTexto(*pay, "status"));
  double valor = centavosParaValor(membroTexto(*pay, "price"));
  // Pending (1), not finished (6) and unknown (0) settle nothing, so the order stays as it is.
  // Date and amount were read before this test, so a malformed answer is an error even while the
  // payment is pending.
  if (codigo == 1 || codigo == 6 || codigo == 0) return;
  std::string situacao, cartao, operacao;
  // Denied (3) cancels the order with card state "R"; expired (4), cancelled (5) and chargeback
  // (8) cancel it with "C". What is left is paid (2) and authorised (7), and both approve the
  // order.
  if (codigo == 3) {
    situacao = "C", cartao = "R", operacao = "C";
  } else if (codigo == 4 || codigo == 5 || codigo == 8) {
    situacao = "C", cartao = "C", operacao = "C";
  } else {
    situacao = "A", cartao = "A", operacao = "P";
  }
  {  // all of it or nothing
    db::Transacao t(c);
    // Both writes run between this call and the matching disable, which comes before the commit.
    db::exec(c, "BEGIN VARNO.PKG_RPL.ENABLE_REPLICATION_MODE; END;");
    // NVL keeps an order number stored earlier when the answer brings none. Capture and void build
    // their address from this column, so it must not be emptied.
    db::exec(c,
             "UPDATE VARNO_VEN.PEDIDO SET ORDER_NUMBER_LINK = NVL(:ORDER_NUMBER_LINK, ORDER_NUMBER_LINK), "
             "SITUACAO = :SITUACAO, CARTAO_SITUACAO = :CARTAO_SITUACAO, DATA_ALTERACAO = :DATA_ALTERACAO "
             "WHERE SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO",
             {{"ORDER_NUMBER_LINK", db::Value(orderNumber)},
              {"SITUACAO", db::Value(situacao)},
              {"CARTAO_SITUACAO", db::Value(cartao)},
              {"DATA_ALTERACAO", db::Value(agora)},
              {"SEQUENCIAL_PEDIDO", db::Value(pedido)}});
    Historico h;
    h.operacao = operacao;
    h.data = agora;
    h.dataEvento = evento;
    // Counted from now and not from the payment's date. AutorizacaoVigente reads only 'A' rows, so
    // the expiry of this row does not prolong an authorisation there.
    h.vigencia = agora + kValidadeAutorizacao;
    h.valor = valor;
    h.status = codigo;
    insereHistorico(c, pedido, h);
    db::exec(c, "BEGIN VARNO.PKG_RPL.DISABLE_REPLICATION_MODE; END;");
    t.commit();
  }
}

// Stores the details of the transaction, card brand and authorisation code among them, which the
// lookup by link does not record.
void GravaRetornoPagamentoOrderNumber(db::Connection& c, double pedido, const std::string& resposta) {
  const db::DateTime agora = db::DateTime::now();
  if (resposta.empty()) throw std::runtime_error(kRetornoVazio);
  ordered_json j = parseObjeto(resposta);
  // The amount is taken from the first cart item. Without a cart, an item or a price it stays "0",
  // so the history row is written with 0 and the answer is not refused for it.
  std::string unitPrice = "0";
  auto cart = j.find("cart");
  if (cart != j.end() && cart->is_object()) {
    auto items = cart->find("items");
    if (items != cart->end() && items->is_array() && !items->empty() && items->front().is_object()) {
      std::string u = membroTexto(items->front(), "unitPrice");
      if (!u.empty()) unitPrice = u;
    }
  }
  auto pay = j.find("payment");
  if (pay == j.end() || !pay->is_object()) throw std::runtime_error("Retorno da API sem o pagamento.");
  // Both dates must be readable before the status is looked at, since the second one is the base
  // of the authorisation's expiry.
  db::DateTime evento = dataObrigatoria(*pay, "createdDate");
  db::DateTime finalizado = dataObrigatoria(*pay, "finishedDate");
  int codigo = RetornaStatusTransacao(membroTexto(*pay, "status"));
  std::string autorizacao = membroTexto(*pay, "authorizationCode");
  std::string bandeira = membroTexto(*pay, "brand");
  double valor = centavosParaValor(unitPrice);
  // As in the lookup by link, an undecided or unknown status leaves order and history untouched
  // and the operation still ends as "OK".
  if (codigo == 1 || codigo == 6 || codigo == 0) return;
  std::string cartao, operacao;
  if (codigo == 3) {
    cartao = "R", operacao = "C";
  } else if (codigo == 4 || codigo == 5 || codigo == 8) {
    cartao = "C", operacao = "C";
  } else {
    cartao = "A", operacao = "F";
  }
  // An order without a card state never had a link: a history row would describe a
  // payment the order does not have.
  if (db::scalar(c, "SELECT CARTAO_SITUACAO FROM VARNO_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO",
                 {{"SEQUENCIAL_PEDIDO", db::Value(pedido)}})
          .isNull())
    return;
  {  // all of it or nothing
    db::Transacao t(c);
    // The last condition avoids rewriting a state the order already has. The history row below is
    // inserted either way, so repeated lookups add rows even when the order does not change.
    db::exec(c,
             "UPDATE VARNO_VEN.PEDIDO SET CARTAO_SITUACAO = :CARTAO_SITUACAO "
             "WHERE SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO AND CARTAO_SITUACAO <> :CARTAO_SITUACAO",
             {{"CARTAO_SITUACAO", db::Value(cartao)}, {"SEQUENCIAL_PEDIDO", db::Value(pedido)}});
    Historico h;
    h.operacao = operacao;
    h.data = agora;
    h.dataEvento = evento;
    // Counted from the end of the payment, so a late lookup does not lengthen the period: a
    // payment finished on the 1st expires on the 16th, whenever it is read.
    h.vigencia = finalizado + kValidadeAutorizacao;
    h.valor = valor;
    h.status = codigo;
    h.bandeira = bandeira;
    h.codigoAutorizacao = autorizacao;
    insereHistorico(c, pedido, h);
    t.commit();
  }
}

// Shared by capture and void. centavos is the invoice total held in the order snapshot, because
// the amount recorded is the one that was asked for and not one read from the answer.
void GravaRetornoTransacao(db::Connection& c, double pedido, const std::string& resposta, long long centavos,
                           bool captura) {
  const db::DateTime agora = db::DateTime::now();
  if (resposta.empty()) throw std::runtime_error(kRetornoVazio);
  ordered_json j = parseObjeto(resposta);
  double st = 0;
  // The status may come as a number or as text, but it must be whole: "2" passes and "2.5" does
  // not. The limit of 10^9 keeps the cast to int within its range.
  if (!db::parseFloatText(trim(membroTexto(j, "status")), st) || !std::isfinite(st) || st != std::floor(st) ||
      std::fabs(st) > 1e9)
    throw std::runtime_error("Status inválido no retorno da API: " + membroTexto(j, "status"));
  int status = static_cast<int>(st);
  // The same code can mean success for one operation and failure for the other. Paid (2) and
  // authorised (7) let a capture through and block a void; denied (3), expired (4), cancelled (5)
  // and chargeback (8) do the reverse. Pending (1) and not finished (6) block both.
  if (captura) {
    const char* motivo = nullptr;
    switch (status) {
      case 1:
      case 6: motivo = "Transação em processamento"; break;
      case 3: motivo = "Transação não autorizada"; break;
      case 4: motivo = "Transação expirada"; break;
      case 5: motivo = "Transação cancelada pelo logista"; break;
      case 8: motivo = "Transação cancelada pelo cliente"; break;
      default: break;
    }
    if (motivo) throw std::runtime_error(std::string("Erro ao capturar a transação: ") + motivo);
  } else {
    // A void answered with a standing payment did not cancel it: recording 'C' would
    // let the order be cancelled while the customer stays charged.
    const char* motivo = nullptr;
    switch (status) {
      case 1:
      case 6: motivo = "Transação em processamento"; break;
      case 2: motivo = "Transação paga"; break;
      case 7: motivo = "Transação autorizada"; break;
      default: break;
    }
    if (motivo) throw std::runtime_error(std::string("Erro ao cancelar a transação: ") + motivo);
  }
  // A status the service does not define says nothing of the card transaction: never "OK".
  if (status < 1 || status > 8)
    throw std::runtime_error(std::string(captura ? "Erro ao capturar a transação: " : "Erro ao cancelar a transação: ") +
                             "status " + std::to_string(status) + " desconhecido");
  {  // all of it or nothing
    db::Transacao t(c);
    db::exec(c,
             "UPDATE VARNO_VEN.PEDIDO SET CARTAO_SITUACAO = :CARTAO_SITUACAO WHERE SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO",
             {{"CARTAO_SITUACAO", db::Value(captura ? "A" : "C")}, {"SEQUENCIAL_PEDIDO", db::Value(pedido)}});
    // vigencia stays unset, so neither a capture nor a void records an expiry.
    Historico h;
    h.operacao = captura ? "V" : "C";
    h.data = agora;
    h.dataEvento = agora;
    // Back from cents to the currency value: 15000 becomes 150.00. This row is now the newest, so
    // its amount is what a following void is compared with.
    h.valor = static_cast<double>(centavos) / 100.0;
    h.status = status;
    insereHistorico(c, pedido, h);
    t.commit();
  }
}

// ---- the common course -----------------------------------------------------------------

struct Definicao {
  // The name under which the integration's resource is looked up: RecursoHabilitado tests it,
  // RetornaNomeServico turns it into the address, and the request carries it for the log.
  const char* recurso;
  const char* letra;
};

// Several operations share a letter, so the letter does not identify an operation: capture and
// void both use "U", like the update of a link. The switch has no default, which lets the compiler
// warn about an enum value without a case.
Definicao definicao(Operacao op) {
  switch (op) {
    case Operacao::Criar: return {"CriarLinkPagamento", "I"};
    case Operacao::Atualizar: return {"AtualizarLinkPagamento", "U"};
    case Operacao::Consultar: return {"ConsultarLinkPagamento", "G"};
    case Operacao::Excluir: return {"ExcluirLinkPagamento", "D"};
    case Operacao::PagamentoIDLink: return {"ConsultarPagamentoIDLink", "G"};
    case Operacao::PagamentoOrderNumber: return {"ConsultarPagamentoCheckoutOrderNumber", "G"};
    case Operacao::Capturar: return {"CapturarTransacao", "U"};
    case Operacao::Cancelar: return {"CancelarTransacao", "U"};
  }
  // Reached only by a value outside the enum.
  return {"", "G"};
}

// A value that goes into the address as one path segment ("." and ".." too: the HTTP
// client would otherwise fold them into the path).
std::string segmento(const std::string& s) {
  if (s == "." || s == "..") return s == "." ? "%2E" : "%2E%2E";
  return net::urlEncode(s);
}

// The common course of the operations. AJsonRetorno receives the raw answer from the request;
// returns before that point leave it as the caller passed it.
std::string executa(Operacao op, const std::string& AIdPedido, std::string& AJsonRetorno) {
  std::string result = "OK";
  try {
    TQuimbrelCheckoutConn cliente;
    db::Connection& c = cliente.FDConnection();
    // Must run before abrePedido, so that the amount for the new link is read after the percentage
    // has been updated.
    if (op == Operacao::Criar) AtualizaPercentualPreAutorizacao(c, AIdPedido);
    const double pedido = pedidoNumero(AIdPedido);
    Pedido p;
    const bool corpoDeLink = op == Operacao::Criar || op == Operacao::Atualizar;
    // The returns inside the try hand back plain messages. Nothing has been sent up to here, so
    // they leave the service untouched.
    if (!abrePedido(c, pedido, p, corpoDeLink)) return kPedidoNaoEncontrado;
    if (p.tipoIntegracao != 1) return kEspecieNaoConfigurada;

    // Each operation is refused here if the order lacks what its address will need, before a token
    // is renewed or a request goes out. Creation needs nothing beyond the order itself.
    switch (op) {
      case Operacao::Atualizar:
      case Operacao::Consultar:
      case Operacao::Excluir:
      case Operacao::PagamentoIDLink:
        if (trim(p.idLink).empty()) return kSemIdLink;
        break;
      case Operacao::PagamentoOrderNumber:
        if (p.orderNumberLink.empty()) return kSemOrderNumber;
        break;
      case Operacao::Cancelar:
        // Only a void is refused for an order already cancelled. It then falls through, because
        // the amount and order-number rules of a capture hold for it too.
        if (p.cartaoSituacao == "C") return kJaCancelada;
        [[fallthrough]];
      case Operacao::Capturar:
        // The invoice may be lower than the amount sent to the card but not higher: with 10000
        // cents sent, an invoice of 8000 goes on and one of 12000 is refused.
        if (numeroDe(p.valorEnviado) < numeroDe(p.valorTotalNota)) return kValorNotaMaior;
        // Without the checkout's order number the address would name no transaction.
        if (trim(p.orderNumberLink).empty()) return kSemOrderNumber;
        break;
      case Operacao::Criar:
        break;
    }

    const Definicao d = definicao(op);
    // With the resource switched off no request is made. A deletion is refused, and the other
    // operations go on to the storing step, which rejects an empty answer.
    if (cliente.RecursoHabilitado(p.idApi, d.recurso)) {
      VerificaToken(c, AIdPedido, p.idApi);
      std::string sufixo;
      // These defaults hold for the operations that do not look at the authorisation's expiry;
      // only the lookup by link changes them.
      bool verificaVigencia = false, dataVigente = true;
      ordered_json corpo = ordered_json::object();
      switch (op) {
        case Operacao::Criar: corpo = corpoLink(p, true); break;
        case Operacao::Atualizar:
          corpo = corpoLink(p, false);
          sufixo = "/" + segmento(p.idLink);
          break;
        case Operacao::Consultar:
        case Operacao::Excluir: sufixo = "/" + segmento(p.idLink); break;
        case Operacao::PagamentoIDLink:
          sufixo = "/" + segmento(p.idLink) + "/payments";
          verificaVigencia = true;
          // Worked out before the request because RequestJson takes it as an argument.
          dataVigente = AutorizacaoVigente(c, pedido);
          break;
        case Operacao::PagamentoOrderNumber: sufixo = "/" + segmento(p.orderNumberLink); break;
        case Operacao::Capturar:
        case Operacao::Cancelar: {
          sufixo = "/" + segmento(p.orderNumberLink) + (op == Operacao::Capturar ? "/capture" : "/void");
          // The amount is added only when it differs from what was sent: 10000 sent and 8000
          // invoiced gives "?amount=8000". Equal amounts go without it, which is also the case of
          // an order that has no invoice.
          if (numeroDe(p.valorEnviado) != numeroDe(p.valorTotalNota))
            sufixo += "?amount=" + std::to_string(numeroDe(p.valorTotalNota));
          break;
        }
      }
      const std::string servico = cliente.RetornaNomeServico(p.idApi, d.recurso) + sufixo;
      int status = 0;
      result = cliente.RequestJson(p.idApi, d.letra, servico, d.recurso, AIdPedido, corpo, "", status, AJsonRetorno,
                                   d.letra, TAutenticacao::OAUTH2, verificaVigencia, dataVigente);
    } else if (op == Operacao::Excluir) {
      // The link would stay alive at the service while the order forgets it.
      return kExclusaoSemRecurso;
    }
    // Stops before the storing step, so a failed request changes neither the order nor its
    // history.
    if (result != "OK") return result;

    // The service has already answered by now. An error text from this step means that the answer
    // was not recorded, not that the operation did not happen there.
    switch (op) {
      case Operacao::Criar: GravaRetornoLink(c, pedido, AJsonRetorno, 'I'); break;
      case Operacao::Atualizar: GravaRetornoLink(c, pedido, AJsonRetorno, 'U'); break;
      case Operacao::Consultar: GravaRetornoLink(c, pedido, AJsonRetorno, 'G'); break;
      case Operacao::Excluir: GravaRetornoLink(c, pedido, AJsonRetorno, 'D'); break;
      case Operacao::PagamentoIDLink: GravaRetornoPagamentoIDLink(c, pedido, AJsonRetorno); break;
      case Operacao::PagamentoOrderNumber: GravaRetornoPagamentoOrderNumber(c, pedido, AJsonRetorno); break;
      case Operacao::Capturar:
        GravaRetornoTransacao(c, pedido, AJsonRetorno, numeroDe(p.valorTotalNota), true);
        break;
      case Operacao::Cancelar:
        GravaRetornoTransacao(c, pedido, AJsonRetorno, numeroDe(p.valorTotalNota), false);
        break;
    }
  } catch (const std::exception& e) {
    // Message texts thrown by the helpers become the result, so callers handle a single kind of
    // failure and need no try of their own.
    return e.what();
  } catch (...) {
    return "Erro desconhecido.";
  }
  return result;
}

// Depth-first search of getCamposJsonString; throws on a shape it cannot walk.
bool procura(const ordered_json& o, const std::string& chave, std::string& out) {
  // An object value is searched to its end before the next sibling, so with equal names the first
  // in document order wins, even a deeply nested one.
  if (!o.is_object()) throw std::runtime_error("not an object");
  for (auto it = o.begin(); it != o.end(); ++it) {
    const ordered_json& v = it.value();
    if (v.is_object()) {
      if (procura(v, chave, out)) return true;
    } else if (v.is_array()) {
      // Of an array only the first element is searched. An empty array or one of plain values ends
      // the whole search by exception, so in {"a":[],"b":1} the key "b" is not reached.
      if (v.empty() || !v.front().is_object()) throw std::runtime_error("array");
      if (procura(v.front(), chave, out)) return true;
    } else {
      QString nome = QString::fromStdString(trim(it.key()));
      // Case and surrounding blanks of the key do not matter. Only plain values are compared, so a
      // name that belongs to an object or an array is not a match itself.
      if (nome.compare(QString::fromStdString(chave), Qt::CaseInsensitive) == 0) {
        out = textoDe(v);
        return true;
      }
    }
  }
  return false;
}

}  // namespace

// Maps the service's status words, Portuguese or English, to the codes the GravaRetorno functions
// decide on. "paid" and "PAGO" both give 2. An unknown or empty word gives 0, which the payment
// lookups treat as nothing to store.
int RetornaStatusTransacao(const std::string& status) {
  std::string s = status;
  // Raises ASCII letters only; the bytes of accented characters stay as they are.
  for (char& ch : s)
    if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
  struct Codigo {
    int codigo;
    // Up to four spellings for a code; unused places are nullptr and are skipped by the search.
    const char* textos[4];
  };
  static const Codigo kCodigos[] = {
      {1, {"PENDENTE", "PENDING", nullptr, nullptr}},
      {2, {"PAGO", "PAID", nullptr, nullptr}},
      {3, {"NEGADO", "DENIED", nullptr, nullptr}},
      {4, {"EXPIRADO", "EXPIRED", nullptr, nullptr}},
      {5, {"CANCELADO", "CANCELED", "ANULADO", "VOIDED"}},
      {6, {"NÃO FINALIZADO", "NOT FINISHED", nullptr, nullptr}},
      {7, {"AUTORIZADO", "AUTHORIZED", nullptr, nullptr}},
      {8, {"CHARGEBACK", nullptr, nullptr, nullptr}},
  };
  for (const auto& c : kCodigos)
    for (const char* t : c.textos)
      if (t && s == t) return c.codigo;
  return 0;
}

// Reads a date with optional time, fraction and offset and gives it in UTC; a text without an
// offset is taken as it stands. It returns false for anything left over or malformed, and out is
// assigned only on success.
bool LeISO8601(const std::string& text, db::DateTime& out) {
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0, ms = 0;
  const std::string t = trim(text);
  // The separators are tested by position as well, because sscanf accepts fewer digits than the
  // width: "2024-1-005" would otherwise pass as a date.
  if (t.size() < 10 || std::sscanf(t.c_str(), "%4d-%2d-%2d", &y, &mo, &d) != 3 || t[4] != '-' || t[7] != '-')
    return false;
  size_t pos = 10;
  double offsetMin = 0;
  if (pos < t.size() && (t[pos] == 'T' || t[pos] == ' ')) {
    // After the "T" or blank, hours and minutes are required, while seconds may be missing. The 6
    // added below covers that separator and the five characters of "hh:mm".
    if (std::sscanf(t.c_str() + pos + 1, "%2d:%2d", &h, &mi) != 2) return false;
    pos += 6;
    if (pos < t.size() && t[pos] == ':') {
      if (std::sscanf(t.c_str() + pos + 1, "%2d", &s) != 1) return false;
      pos += 3;
    }
    if (pos < t.size() && (t[pos] == '.' || t[pos] == ',')) {
      ++pos;
      int digits = 0;
      // Only the first three digits count and the rest are skipped: ".1234567" gives 123 ms.
      // Shorter fractions are filled up afterwards, so ".5" gives 500 and not 5.
      while (pos < t.size() && std::isdigit(static_cast<unsigned char>(t[pos]))) {
        if (digits < 3) ms = ms * 10 + (t[pos] - '0');
        ++digits;
        ++pos;
      }
      for (int k = digits; k < 3; ++k) ms *= 10;
    }
    if (pos < t.size()) {
      if (t[pos] == 'Z' && pos + 1 == t.size()) {
        // already UTC
      } else if (t[pos] == '+' || t[pos] == '-') {
        int oh = 0, om = 0;
        if (std::sscanf(t.c_str() + pos + 1, "%2d:%2d", &oh, &om) < 1 &&
            std::sscanf(t.c_str() + pos + 1, "%2d%2d", &oh, &om) < 1)
          return false;
        // Minutes east of UTC. Subtracting them gives UTC: 12:00 with "-03:00" has an offset of
        // -180, and taking away -180 / 1440 of a day gives 15:00.
        offsetMin = (t[pos] == '-' ? -1 : 1) * (oh * 60 + om);
      } else {
        return false;
      }
    }
  } else if (pos != t.size()) {
    return false;
  }
  // An exception while the date is built from its parts becomes false, so callers have one kind of
  // failure to handle.
  try {
    out = db::DateTime::fromParts(y, mo, d, h, mi, s, ms) - offsetMin / 1440.0;
  } catch (...) {
    return false;
  }
  return true;
}

std::string TCieloCheckout::CriarLinkPagamento(const std::string& AIdPedido, std::string& AJsonRetorno) {
  return executa(Operacao::Criar, AIdPedido, AJsonRetorno);
}
std::string TCieloCheckout::AtualizarLinkPagamento(const std::string& AIdPedido, std::string& AJsonRetorno) {
  return executa(Operacao::Atualizar, AIdPedido, AJsonRetorno);
}
// Not a pure read: a successful answer is stored as if the link had just been created.
std::string TCieloCheckout::ConsultarLinkPagamento(const std::string& AIdPedido, std::string& AJsonRetorno) {
  return executa(Operacao::Consultar, AIdPedido, AJsonRetorno);
}
// Clears the link on the order once the request has succeeded, and refuses outright when the
// integration has no resource for deletion.
std::string TCieloCheckout::ExcluirLinkPagamento(const std::string& AIdPedido, std::string& AJsonRetorno) {
  return executa(Operacao::Excluir, AIdPedido, AJsonRetorno);
}
// Finds the payment by the link's id and, once it is decided, stores the order number that the
// next three operations depend on.
std::string TCieloCheckout::ConsultarPagamentoIDLink(const std::string& AIdPedido, std::string& AJsonRetorno) {
  return executa(Operacao::PagamentoIDLink, AIdPedido, AJsonRetorno);
}
std::string TCieloCheckout::ConsultarPagamentoCheckoutOrderNumber(const std::string& AIdPedido,
                                                                  std::string& AJsonRetorno) {
  return executa(Operacao::PagamentoOrderNumber, AIdPedido, AJsonRetorno);
}
// Captures the invoice total, which may be below the authorised amount.
std::string TCieloCheckout::CapturarTransacao(const std::string& AIdPedido, std::string& AJsonRetorno) {
  return executa(Operacao::Capturar, AIdPedido, AJsonRetorno);
}
// Voids the transaction by the same amount rule as a capture.
std::string TCieloCheckout::CancelarTransacao(const std::string& AIdPedido, std::string& AJsonRetorno) {
  return executa(Operacao::Cancelar, AIdPedido, AJsonRetorno);
}

// Looks up the first plain value under a name, at whatever depth. An empty result covers several
// cases: name not found, value null or empty, text that is no JSON, or a search given up at an
// array it cannot walk.
std::string TCieloCheckout::getCamposJsonString(const std::string& json, const std::string& value) {
  // Characters outside ASCII become "?" before parsing.
  std::string ascii;
  // Works on UTF-16 units, so "João" becomes "Jo?o" in the returned value, and a name with accents
  // cannot be found under its own spelling.
  for (QChar ch : QString::fromUtf8(json.data(), static_cast<qsizetype>(json.size())))
    ascii += ch.unicode() < 128 ? static_cast<char>(ch.unicode()) : '?';
  // The search walks the answer level by level: past the limit there is nothing to find.
  if (!net::jsonDentroDoLimite(ascii)) return {};
  try {
    ordered_json j = ordered_json::parse(ascii);
    std::string out;
    if (procura(j, value, out)) return out;
  } catch (...) {
  }
  return {};
}

}  // namespace varno::payment
