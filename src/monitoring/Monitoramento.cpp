/*
 * Turns a loading manifest into a trip object, sends it to the monitoring web service or cancels
 * it there, and keeps the outcome on the manifest row. MontarViagem fills the tree from the top:
 * header, deliveries, then fillNotas for the invoices of each delivery and fillItens for the items
 * of each invoice, while values and weights are summed on the way back up. The send and cancel
 * routines first read the company's settings, stop early when the integration is off or
 * incomplete, and turn exceptions from the later steps into a message. GerarXMLViagem takes the
 * same building path without calling the service.
 */
#include "monitoring/Monitoramento.h"

#include <QFile>
#include <cmath>

#include "platform/db/Query.h"

namespace varno::monitoring {

namespace {

// Codes arrive as doubles. Rounding to the nearest whole number first gives "1234" for 1234.0 and
// also for 1233.9999999, with no decimal point or exponent in the text.
std::string key(double v) { return std::to_string(static_cast<long long>(std::llround(v))); }

// Keeps null apart from zero: a null column leaves the decimal unset, so its element is left out
// of the request, while a stored 0 goes out as a number.
std::optional<double> decimalOf(const db::Field& f) {
  if (f.isNull()) return std::nullopt;
  return f.asFloat();
}
// The same rule for dates. fillItens also relies on the empty result to skip the shelf-life days
// of an item without an expiry date.
std::optional<db::DateTime> dateOf(const db::Field& f) {
  if (f.isNull()) return std::nullopt;
  return f.asDateTime();
}

// The manifest itself unless it was split, plus its transshipment children.
constexpr const char* kRomaneiosCobertos =
    "(SELECT RC.SEQUENCIAL_ROMANEIO FROM VARNO_VEN.ROMANEIO RC "
    "WHERE (RC.SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO AND NVL(RC.POSSUI_ROMANEIO_TRANSBORDO, 0) = 0) "
    "OR (RC.SEQUENCIAL_ROMANEIO_MESTRE = :SEQUENCIAL_ROMANEIO AND RC.TRANSBORDO_CARGA = 1))";

// Adds the items of one invoice to nota. The item rows come from the invoice, but dates, lot
// weights and tares exist only on the order, so both numbers are needed and must belong together.
// An invoice whose SITUACAO is not 'I' yields no rows.
void fillItens(db::Connection& c, WireObject& nota, double notaSaida, double pedido) {
  db::Query q(c);
  // Both subqueries group by product, so the left joins neither multiply nor drop invoice items; a
  // product absent from the order keeps its line, with null dates and a PESO_LOTES of 0. For
  // PESO_BRUTO_EMBARCADO, mode 'B' takes the recorded gross quantity, other modes add tare to the
  // net quantity, and class 'CCO' adds none. With net 100, individual packaging 0.1, 10 packs,
  // E3.PESO 0.5, TARA_PRODUCAO 0.5 and 3 to invoice, the tare is (0.1 * 10 + 0.5 + 0.5) * 3 = 6
  // and the result 106.
  q.sql().setText(
      "SELECT I.CODIGO_PRODUTO, PR.DESCRICAO, U.DESCRICAO UNIDADE, I.QUANTIDADE, I.PESO, I.VALOR_UNITARIO, "
      "L.DATA_PRODUCAO, L.DATA_VALIDADE, NVL(L.PESO_LOTES, 0) PESO_LOTES, L.TARA_LOTES, L.TARA_EMBALAGEM, "
      "G.PESO_BRUTO_EMBARCADO, COUNT(1) OVER () QTDE "
      "FROM VARNO_VEN.ITEM_SAIDA_PRODUTO I "
      "JOIN VARNO_MAT.NOTA_SAIDA N ON N.SEQUENCIAL_NOTA_SAIDA = I.SEQUENCIAL_NOTA_SAIDA AND N.SITUACAO = 'I' "
      "JOIN VARNO_VEN.PRODUTO PR ON PR.CODIGO_PRODUTO = I.CODIGO_PRODUTO "
      "LEFT JOIN VARNO_MAT.UNIDADE_MEDIDA U ON U.CODIGO_UNIDADE = NVL(I.CODIGO_UNIDADE, PR.CODIGO_UNIDADE) "
      "LEFT JOIN (SELECT IP.CODIGO_PRODUTO, MIN(LE.DATA_PRODUCAO) DATA_PRODUCAO, MIN(LE.DATA_VALIDADE) DATA_VALIDADE, "
      "  SUM(NVL(IPL.PESO, 0)) PESO_LOTES, SUM(LE.TARA_TOTAL) TARA_LOTES, "
      "  SUM(NVL(IPL.QUANTIDADE, 0) * NVL(P2.EMBALAGEM_INDIVIDUAL, 0) + NVL(E.PESO, 0) + NVL(P2.EMBALAGEM_COLETIVA, 0)) "
      "  TARA_EMBALAGEM "
      "  FROM VARNO_VEN.ITEM_PEDIDO IP JOIN VARNO_VEN.PRODUTO P2 ON P2.CODIGO_PRODUTO = IP.CODIGO_PRODUTO "
      "  LEFT JOIN VARNO_VEN.EMBALAGEM E ON E.ID_EMBALAGEM = P2.ID_EMBALAGEM "
      "  LEFT JOIN VARNO_VEN.ITEM_PEDIDO_LOTE IPL ON IPL.SEQUENCIAL_ITEM_PEDIDO = IP.SEQUENCIAL_ITEM_PEDIDO "
      "  LEFT JOIN VARNO_PCP.LOTE_ENTRADA LE ON LE.ID_LOTE_ENTRADA = IPL.ID_LOTE_ENTRADA "
      "  WHERE IP.SEQUENCIAL_PEDIDO = :PEDIDO GROUP BY IP.CODIGO_PRODUTO) L ON L.CODIGO_PRODUTO = I.CODIGO_PRODUTO "
      "LEFT JOIN (SELECT IP.CODIGO_PRODUTO, SUM(CASE WHEN IP.MODO_EMBARQUE = 'B' THEN NVL(IP.QUANTIDADE_PESO_BRUTO, 0) "
      "  ELSE NVL(IP.QUANTIDADE_PESO, 0) + CASE WHEN NVL(P3.TIPO_CLASSIFICACAO, ' ') = 'CCO' THEN 0 ELSE "
      "  (NVL(P3.EMBALAGEM_INDIVIDUAL, 0) * NVL(IP.QUANTIDADE_EMBALAGEM, 0) + NVL(E3.PESO, 0) + "
      "  NVL(P3.TARA_PRODUCAO, 0)) * NVL(IP.QUANTIDADE_FATURAR, 0) END END) PESO_BRUTO_EMBARCADO "
      "  FROM VARNO_VEN.ITEM_PEDIDO IP JOIN VARNO_VEN.PRODUTO P3 ON P3.CODIGO_PRODUTO = IP.CODIGO_PRODUTO "
      "  LEFT JOIN VARNO_VEN.EMBALAGEM E3 ON E3.ID_EMBALAGEM = P3.ID_EMBALAGEM "
      "  WHERE IP.SEQUENCIAL_PEDIDO = :PEDIDO GROUP BY IP.CODIGO_PRODUTO) G ON G.CODIGO_PRODUTO = I.CODIGO_PRODUTO "
      "WHERE I.SEQUENCIAL_NOTA_SAIDA = :NOTA ORDER BY I.SEQUENCIAL_ITEM_SAIDA");
  q.paramByName("NOTA").setAsFloat(notaSaida);
  // PEDIDO stands in both subqueries and is bound once, by name.
  q.paramByName("PEDIDO").setAsFloat(pedido);
  q.open();
  // Assigned before the first row is read, so that an invoice without items still sends an empty
  // Itens element instead of none.
  nota.assignList("Itens");
  // One clock reading for the whole invoice, so the remaining days of all its items are measured
  // from the same instant.
  db::DateTime agora = db::DateTime::now();
  int seq = 0;
  for (q.first(); !q.eof(); q.next()) {
    WireObject& it = nota.add("Itens");
    it.setInt("Sequencia", ++seq);
    it.setText("Codigo", q.fieldByName("CODIGO_PRODUTO").asString());
    it.setText("Descricao", q.fieldByName("DESCRICAO").asString());
    it.setText("Unidade", q.fieldByName("UNIDADE").asString());
    it.setDecimal("Quantidade", decimalOf(q.fieldByName("QUANTIDADE")));
    it.setDecimal("PesoUnitario", decimalOf(q.fieldByName("PESO")));
    it.setDecimal("ValorUnitario", decimalOf(q.fieldByName("VALOR_UNITARIO")));
    it.setDecimal("PesoTotalLiquido", decimalOf(q.fieldByName("PESO")));
    double pesoLotes = q.fieldByName("PESO_LOTES").asFloat();
    // No lot weight on the order for this product, so the gross weight falls back to the shipped
    // weight worked out from the order lines in the query.
    if (pesoLotes == 0) {
      it.setDecimal("PesoTotalBruto", q.fieldByName("PESO_BRUTO_EMBARCADO").asFloat());
    } else {
      // The tare of the lots wins when it is there and not zero; otherwise the packaging tare is
      // used. Lots of 500 with TARA_LOTES 12 give 512; with TARA_LOTES null and TARA_EMBALAGEM 9
      // they give 509.
      const db::Field& taraLotes = q.fieldByName("TARA_LOTES");
      double tara = taraLotes.isNull() || taraLotes.asFloat() == 0 ? q.fieldByName("TARA_EMBALAGEM").asFloat()
                                                                    : taraLotes.asFloat();
      it.setDecimal("PesoTotalBruto", tara + pesoLotes);
    }
    it.setDecimal("CubagemUnitaria", 0.0);
    it.setDecimal("PesoLiquidoUnitario", 0.0);
    it.setText("Lote", " ");
    it.setDateTime("FabricadoEm", dateOf(q.fieldByName("DATA_PRODUCAO")));
    auto validade = dateOf(q.fieldByName("DATA_VALIDADE"));
    it.setDateTime("ValidoAte", validade);
    // Whole days left, cut toward zero: 10.7 days give 10, and a lot that expired 1.5 days ago
    // gives -1.
    if (validade) it.setInt("DiasValidade", static_cast<int64_t>(std::trunc(*validade - agora)));
  }
}

// Invoices of one delivery: its place, or its customer's orders without a place.
double fillNotas(db::Connection& c, WireObject& entrega, double romaneio, const db::Value& local, double cliente,
                 double& pesoTotal) {
  // Returns the summed value of the delivery's invoices and hands back their summed gross weight
  // through pesoTotal. A null local selects the customer branch of the query; otherwise the place
  // alone decides and cliente plays no part.
  db::Query q(c);
  // The window MAX puts the same ESTIMATIVA on each row: the latest date among this delivery's
  // invoices, where the order's delivery date goes before the invoice's exit date. The covered
  // manifests are spliced in as a subquery, which shares the SEQUENCIAL_ROMANEIO parameter bound
  // below.
  q.sql().setText(std::string(
                      "SELECT N.SEQUENCIAL_NOTA_SAIDA, N.NOTA_SAIDA, N.SERIE, N.PESO_BRUTO, N.PESO_LIQUIDO, N.VALOR_TOTAL, "
                      "N.OBSERVACOES_CORPO, N.OBSERVACOES_ADICIONAIS, P.SEQUENCIAL_PEDIDO, P.CODIGO_REPRESENTANTE, "
                      "P.ORDEM_CARREGAMENTO, C.RAZAO_SOCIAL, RP.E_MAIL, RP.FONE, RP.RAZAO_SOCIAL NOME_VENDEDOR, "
                      "MAX(NVL(P.DATA_ENTREGA, N.DATA_SAIDA)) OVER () ESTIMATIVA, COUNT(1) OVER () QTDE "
                      "FROM VARNO_MAT.NOTA_SAIDA N "
                      "JOIN VARNO_VEN.PEDIDO P ON P.SEQUENCIAL_PEDIDO = N.SEQUENCIAL_PEDIDO "
                      "JOIN VARNO_FIN.CLIENTE C ON C.CODIGO_CLIENTE = P.CODIGO_CLIENTE "
                      "LEFT JOIN VARNO_FIN.REPRESENTANTE RP ON RP.CODIGO_REPRESENTANTE = P.CODIGO_REPRESENTANTE "
                      "WHERE N.SITUACAO = 'I' AND N.SEQUENCIAL_ROMANEIO IN ") +
                  kRomaneiosCobertos +
                  // A delivery place takes its own orders' invoices, a customer its orders without a
                  // place: each invoice counts once in the trip.
                  " AND (P.SEQUENCIAL_LOCAL_ENTREGA = :LOCAL_ENTREGA "
                  "OR (:LOCAL_ENTREGA IS NULL AND P.CODIGO_CLIENTE = :CODIGO_CLIENTE "
                  "AND P.SEQUENCIAL_LOCAL_ENTREGA IS NULL)) "
                  "ORDER BY P.ORDEM_CARREGAMENTO, N.SEQUENCIAL_NOTA_SAIDA");
  q.paramByName("SEQUENCIAL_ROMANEIO").setAsFloat(romaneio);
  // local is null for a delivery without a place. Naming the type first gives the parameter a
  // numeric type even then, when the value itself tells none.
  q.paramByName("LOCAL_ENTREGA").setDataType(db::FieldType::Float);
  q.paramByName("LOCAL_ENTREGA").setValue(local);
  q.paramByName("CODIGO_CLIENTE").setAsFloat(cliente);
  q.open();
  entrega.assignList("NotasFiscais");
  double valorTotal = 0;
  // pesoTotal is an output and not a running total, so whatever the caller had in it is discarded.
  pesoTotal = 0;
  for (q.first(); !q.eof(); q.next()) {
    WireObject& nf = entrega.add("NotasFiscais");
    nf.setInt("DivisaoEmpresarial", 1);
    // The null test comes before the conversion, so an order without a representative sends empty
    // text and not a number.
    nf.setText("CodigoVendedor", q.fieldByName("CODIGO_REPRESENTANTE").isNull()
                                     ? std::string()
                                     : key(q.fieldByName("CODIGO_REPRESENTANTE").asFloat()));
    // None of these has a column in the query. Setting a blank still marks the text as assigned,
    // so the request carries an element for each.
    for (const char* n : {"CodigoPromotor", "CodigoSupervisor", "CodigoGerente", "EmailGerente", "EmailPromotor",
                          "EmailSupervisor", "FoneGerente", "FonePromotor", "FoneSupervisor", "NomeGerente",
                          "NomePromotor", "NomeSupervisor"})
      nf.setText(n, " ");
    nf.setText("EmailVendedor", q.fieldByName("E_MAIL").asString());
    nf.setText("FoneVendedor", q.fieldByName("FONE").asString());
    nf.setText("NomeVendedor", q.fieldByName("NOME_VENDEDOR").asString());
    nf.setDecimal("Cubagem", 0.0);
    nf.setDateTime("EstimativaInicio", dateOf(q.fieldByName("ESTIMATIVA")));
    nf.setDateTime("EstimativaFim", dateOf(q.fieldByName("ESTIMATIVA")));
    nf.setText("Numero", q.fieldByName("NOTA_SAIDA").asString());
    nf.setText("Observacoes",
               q.fieldByName("OBSERVACOES_CORPO").asString() + " " + q.fieldByName("OBSERVACOES_ADICIONAIS").asString());
    nf.setDecimal("Peso", decimalOf(q.fieldByName("PESO_BRUTO")));
    nf.setDecimal("PesoLiquido", decimalOf(q.fieldByName("PESO_LIQUIDO")));
    nf.setText("Referencia", q.fieldByName("RAZAO_SOCIAL").asString());
    nf.setInt("Sequencia", q.fieldByName("ORDEM_CARREGAMENTO").asInteger());
    nf.setDecimal("Valor", decimalOf(q.fieldByName("VALOR_TOTAL")));
    nf.setText("TipoOperacao", "E");
    // The series is text in the database but an integer in the trip. atoll reads the leading
    // digits: "001" gives 1, and a series that starts with a letter gives 0.
    nf.setInt("Serie", std::atoll(q.fieldByName("SERIE").asString().c_str()));
    valorTotal += q.fieldByName("VALOR_TOTAL").asFloat();
    pesoTotal += q.fieldByName("PESO_BRUTO").asFloat();
    // Runs a query of its own for each invoice while q is still open on the same connection.
    fillItens(c, nf, q.fieldByName("SEQUENCIAL_NOTA_SAIDA").asFloat(), q.fieldByName("SEQUENCIAL_PEDIDO").asFloat());
  }
  return valorTotal;
}

}  // namespace

// The fixed order decides which message wins: with user and password both empty, the one about the
// user comes back. The senders stop on a non-empty text, so the empty string has to stay reserved
// for complete settings. Only address, user and password are looked at, not the cancellation code
// or the export path.
std::string ConfiguracaoMonitoramento::faltando() const {
  if (webServiceUrl.empty()) return "URL do webservice não está parametrizado!";
  if (webServiceUsuario.empty()) return "O Usuário do webservice não está parametrizado!";
  if (webServiceSenha.empty()) return "A Senha do webservice não está parametrizado!";
  return {};
}

// Copies the company's parameter row into the struct as stored and judges nothing; the senders ask
// ativa() and faltando() about it afterwards.
ConfiguracaoMonitoramento LerConfiguracaoMonitoramento(db::Connection& c, double empresa) {
  ConfiguracaoMonitoramento cfg;
  db::Query q(c);
  q.sql().setText(
      "SELECT UTILIZA_MONITORAMENTO_VIAGEM, WEB_SERVICE_HOST, WEB_SERVICE_URL, WEB_SERVICE_USUARIO, "
      "WEB_SERVICE_SENHA, CAMINHO_EXPORTACAO_XML, CODIGO_CANCELAMENTO, TIPO_MONITORAMENTO, LAYOUT_INTEGRACAO "
      "FROM VARNO_VEN.PARAMETROS WHERE CODIGO_EMPRESA = :codigo_empresa");
  q.paramByName("codigo_empresa").setAsFloat(empresa);
  q.open();
  // A company without a row keeps the defaults: encontrada is false and utilizaMonitoramentoViagem
  // 0, so ativa() is false and the senders do nothing.
  if (q.isEmpty()) return cfg;
  cfg.encontrada = true;
  cfg.utilizaMonitoramentoViagem = static_cast<int>(q.fieldByName("UTILIZA_MONITORAMENTO_VIAGEM").asInteger());
  cfg.webServiceHost = q.fieldByName("WEB_SERVICE_HOST").asString();
  cfg.webServiceUrl = q.fieldByName("WEB_SERVICE_URL").asString();
  cfg.webServiceUsuario = q.fieldByName("WEB_SERVICE_USUARIO").asString();
  cfg.webServiceSenha = q.fieldByName("WEB_SERVICE_SENHA").asString();
  cfg.caminhoExportacaoXml = q.fieldByName("CAMINHO_EXPORTACAO_XML").asString();
  cfg.codigoCancelamento = q.fieldByName("CODIGO_CANCELAMENTO").asString();
  cfg.tipoMonitoramento = q.fieldByName("TIPO_MONITORAMENTO").asString();
  cfg.layoutIntegracao = q.fieldByName("LAYOUT_INTEGRACAO").asString();
  return cfg;
}

// Reads the header, the deliveries and the shared date estimate with one query each, then lets
// fillNotas add the invoices delivery by delivery. Expects a fresh object from NovaViagem, and
// throws before setting anything on it when the header row is missing.
void MontarViagem(db::Connection& c, WireObject& viagem, double romaneio) {
  db::Query h(c);
  // The inner joins make the company's postal code and city, the sales region and the parameters
  // mandatory. Driver, phone and weighing hang on left joins, so a manifest without them can still
  // be sent.
  h.sql().setText(
      "SELECT R.SEQUENCIAL_ROMANEIO, E.CGC, R.SEQUENCIAL_TRANSPORTADORA, CI.CODIGO_MUNICIPIO_IBGE, "
      "RV.SEQUENCIAL_REGIAO_VENDA, RV.DESCRICAO NOME_REGIAO, PA.TEMPERATURA_MINIMA, PA.TEMPERATURA_MAXIMA, "
      "F.NOME MOTORISTA, R.PLACA_VEICULO, EN.FONE, PA.TIPO_MONITORAMENTO, PS.PESO_BRUTO "
      "FROM VARNO_VEN.ROMANEIO R "
      "JOIN VARNO_FIS.EMPRESA E ON E.CODIGO_EMPRESA = R.CODIGO_EMPRESA "
      "JOIN VARNO_FIN.CEP CP ON CP.CEP = E.CEP "
      "JOIN VARNO_FIN.CIDADE CI ON CI.CODIGO = CP.CODIGO_CIDADE "
      "JOIN VARNO_FIN.REGIAO_VENDA RV ON RV.SEQUENCIAL_REGIAO_VENDA = R.SEQUENCIAL_REGIAO_VENDA "
      "JOIN VARNO_VEN.PARAMETROS PA ON PA.CODIGO_EMPRESA = R.CODIGO_EMPRESA "
      "LEFT JOIN VARNO_RH.FUNCIONARIO F ON F.CODIGO_FUNCIONARIO = R.CODIGO_MOTORISTA "
      "LEFT JOIN VARNO_VEN.ENTIDADE EN ON EN.ID_ENTIDADE = F.ID_ENTIDADE "
      "LEFT JOIN VARNO_PEC.PESAGEM PS ON PS.ID_PESAGEM = R.ID_PESAGEM "
      "WHERE R.SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO");
  h.paramByName("SEQUENCIAL_ROMANEIO").setAsFloat(romaneio);
  h.open();
  // Without its header (company postal code and city, sales region, parameters) the
  // trip would go out empty: refuse it.
  if (h.isEmpty())
    throw std::runtime_error("Não foi possível montar a viagem do romaneio " + key(romaneio) +
                             ": verifique o CEP e a cidade da empresa, a região de venda do romaneio e os "
                             "parâmetros da empresa.");

  viagem.setText("Identificador", key(h.fieldByName("SEQUENCIAL_ROMANEIO").asFloat()));
  for (const char* n : {"IdCliente", "IdEmbarcador", "IdUnidade", "IdCooperativa"}) viagem.setInt(n, 0);
  viagem.setText("CNPJUnidade", h.fieldByName("CGC").asString());
  viagem.setInt("IdTransportadora", h.fieldByName("SEQUENCIAL_TRANSPORTADORA").asInteger());
  viagem.setText("CodigoOrigem", h.fieldByName("CODIGO_MUNICIPIO_IBGE").isNull()
                                     ? std::string()
                                     : key(h.fieldByName("CODIGO_MUNICIPIO_IBGE").asFloat()));
  for (const char* n : {"Origem", "Produto", "Observacoes"}) viagem.setText(n, " ");
  // The destination is the manifest's sales region, with its number as code, while the origin
  // above is the municipality code of the company's own city.
  viagem.setText("CodigoDestino", key(h.fieldByName("SEQUENCIAL_REGIAO_VENDA").asFloat()));
  viagem.setText("Destino", h.fieldByName("NOME_REGIAO").asString());
  viagem.setInt("TemperaturaMinima", h.fieldByName("TEMPERATURA_MINIMA").asInteger());
  viagem.setInt("TemperaturaMaxima", h.fieldByName("TEMPERATURA_MAXIMA").asInteger());
  viagem.setText("Motorista", h.fieldByName("MOTORISTA").asString());
  viagem.setText("Placa", h.fieldByName("PLACA_VEICULO").asString());
  viagem.setText("FoneMotorista", h.fieldByName("FONE").asString());
  viagem.setText("Tipo", h.fieldByName("TIPO_MONITORAMENTO").asString());
  // The trip's weight is the gross weight of the manifest's weighing, not the sum of the invoice
  // weights, which goes on the deliveries. Without a weighing it stays unset.
  viagem.setDecimal("Peso", decimalOf(h.fieldByName("PESO_BRUTO")));
  viagem.setDecimal("Cubagem", 0.0);
  viagem.setInt("ViagemPrioritaria", 0);

  // Deliveries: one per delivery place, or per customer for orders without one.
  db::Query d(c);
  // The second grouping key is the customer only when the place is null. Orders of customers 10
  // and 20 that share place 5 form one delivery; the same orders without a place form two. For a
  // shared place, MAX takes the greatest value of each customer column. An order without an
  // invoice in SITUACAO 'I' opens no delivery. This split has to match the WHERE in fillNotas, or
  // invoices would be missed or counted twice.
  d.sql().setText(std::string(
                      "SELECT P.SEQUENCIAL_LOCAL_ENTREGA, "
                      "MAX(P.CODIGO_CLIENTE) CODIGO_CLIENTE, MAX(P.ORDEM_CARREGAMENTO) SEQUENCIA, "
                      "MAX(CASE WHEN L.SEQUENCIAL_LOCAL_ENTREGA IS NULL THEN C.CGC ELSE L.CODIGO_LOCAL END) CODIGO, "
                      "MAX(C.RAZAO_SOCIAL) REFERENCIA, "
                      "MAX(CASE WHEN L.SEQUENCIAL_LOCAL_ENTREGA IS NULL THEN NVL(C.LATITUDE, 0) ELSE NVL(L.LATITUDE, 0) END) LATITUDE, "
                      "MAX(CASE WHEN L.SEQUENCIAL_LOCAL_ENTREGA IS NULL THEN NVL(C.LONGITUDE, 0) ELSE NVL(L.LONGITUDE, 0) END) LONGITUDE, "
                      "MAX(CASE WHEN L.SEQUENCIAL_LOCAL_ENTREGA IS NULL THEN C.ENDERECO || ' ' || C.NUMERO "
                      "    ELSE L.ENDERECO || ' ' || L.NUMERO END) ENDERECO, "
                      "MAX(CASE WHEN L.SEQUENCIAL_LOCAL_ENTREGA IS NULL THEN C.BAIRRO ELSE L.BAIRRO END) BAIRRO, "
                      "MAX(CASE WHEN L.SEQUENCIAL_LOCAL_ENTREGA IS NULL THEN CI.DESCRICAO ELSE L.CIDADE END) CIDADE, "
                      "COUNT(1) OVER () QTDE "
                      "FROM VARNO_VEN.PEDIDO P "
                      "JOIN VARNO_FIN.CLIENTE C ON C.CODIGO_CLIENTE = P.CODIGO_CLIENTE "
                      "LEFT JOIN VARNO_FIN.CIDADE CI ON CI.ID_CIDADE = C.ID_CIDADE "
                      "LEFT JOIN VARNO_VEN.LOCAL_ENTREGA L ON L.SEQUENCIAL_LOCAL_ENTREGA = P.SEQUENCIAL_LOCAL_ENTREGA "
                      "WHERE P.SEQUENCIAL_ROMANEIO IN ") +
                  kRomaneiosCobertos +
                  " AND EXISTS (SELECT 1 FROM VARNO_MAT.NOTA_SAIDA N WHERE N.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO "
                  "AND N.SITUACAO = 'I') "
                  "GROUP BY P.SEQUENCIAL_LOCAL_ENTREGA, "
                  "CASE WHEN P.SEQUENCIAL_LOCAL_ENTREGA IS NULL THEN P.CODIGO_CLIENTE END "
                  "ORDER BY MAX(P.ORDEM_CARREGAMENTO), MAX(P.CODIGO_CLIENTE)");
  d.paramByName("SEQUENCIAL_ROMANEIO").setAsFloat(romaneio);
  d.open();

  // The latest delivery estimate over every covered order (the same for every delivery).
  db::Value estimativa = db::scalar(
      c,
      std::string("SELECT MAX(NVL(P.DATA_ENTREGA, N.DATA_SAIDA)) FROM VARNO_VEN.PEDIDO P "
                  "JOIN VARNO_MAT.NOTA_SAIDA N ON N.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO AND N.SITUACAO = 'I' "
                  "WHERE P.SEQUENCIAL_ROMANEIO IN ") +
          kRomaneiosCobertos,
      {{"SEQUENCIAL_ROMANEIO", romaneio}});
  std::optional<db::DateTime> est;
  // MAX over no rows is null. est then stays empty, and the estimates of the trip and of its
  // deliveries stay unset.
  if (!estimativa.isNull()) est = estimativa.asDateTime();

  viagem.assignList("Entregas");
  double valorViagem = 0;
  std::optional<db::DateTime> inicio, fim;
  for (d.first(); !d.eof(); d.next()) {
    WireObject& e = viagem.add("Entregas");
    e.setInt("Sequencia", d.fieldByName("SEQUENCIA").asInteger());
    e.setText("Codigo", d.fieldByName("CODIGO").asString());
    e.setText("Referencia", d.fieldByName("REFERENCIA").asString());
    e.setDecimal("Latitude", d.fieldByName("LATITUDE").asFloat());
    e.setDecimal("Longitude", d.fieldByName("LONGITUDE").asFloat());
    e.setDateTime("EstimativaInicio", est);
    e.setDateTime("EstimativaFim", est);
    e.setDecimal("Cubagem", 0.0);
    e.setText("Endereco", d.fieldByName("ENDERECO").asString());
    e.setText("Bairro", d.fieldByName("BAIRRO").asString());
    e.setText("Cidade", d.fieldByName("CIDADE").asString());
    double peso = 0;
    // The place goes on as the raw value, null included, because a null is what makes fillNotas
    // select the customer's orders without a place. peso is filled by the call.
    double valor = fillNotas(c, e, romaneio, d.fieldByName("SEQUENCIAL_LOCAL_ENTREGA").value(),
                             d.fieldByName("CODIGO_CLIENTE").asFloat(), peso);
    e.setDecimal("Valor", roundedDecimal(valor, 1));
    e.setDecimal("Peso", roundedDecimal(peso, 1));
    // Adds the unrounded value, so the trip total is rounded once and does not collect the
    // rounding differences of its deliveries.
    valorViagem += valor;
    // est does not change between deliveries, so the start and the end of the trip both end up
    // equal to it. Without deliveries both stay unset.
    if (est) {
      if (!inicio || inicio->days == 0 || *est < *inicio) inicio = est;
      if (!fim || *est > *fim) fim = est;
    }
  }
  viagem.setDecimal("Valor", roundedDecimal(valorViagem, 1));
  viagem.setDateTime("EstimativaInicio", inicio);
  viagem.setDateTime("EstimativaFim", fim);
}

// The order of steps matters: settings, building, request copy, service call, and the manifest row
// last, so the row changes only after the service has answered. If building or sending fails, the
// row keeps what it had. The settings are read before the try, so a database error there reaches
// the caller as an exception.
EnvioViagem EnviarViagemMonitoramento(db::Connection& c, bool gravar, double romaneio, double empresa) {
  EnvioViagem r;
  ConfiguracaoMonitoramento cfg = LerConfiguracaoMonitoramento(c, empresa);
  // An inactive integration returns the default result, with idViagem -1 and an empty mensagem,
  // whereas incomplete settings return a text.
  if (!cfg.ativa()) return r;
  r.mensagem = cfg.faltando();
  if (!r.mensagem.empty()) return r;
  try {
    auto cliente = GetSiviraFullWebServiceSoap(cfg.webServiceUrl);
    auto viagem = NovaViagem();
    MontarViagem(c, *viagem, romaneio);
    // Made before the call, so that a failed call still leaves the request copy in the result.
    r.xmlEnvio = GerarEnvelopeSOAP(*viagem, cfg.webServiceUsuario, cfg.webServiceUrl, false, TServico::ImportarViagem);
    Retorno2 ret = cliente->ImportarViagem(cfg.webServiceUsuario, cfg.webServiceSenha, *viagem);
    // The object from toWire() is a temporary that lives until the end of this statement, long
    // enough for the copy to be written from it.
    r.xmlRetorno = GerarEnvelopeSOAP(*ret.toWire(), {}, cfg.webServiceUrl, true, TServico::ImportarViagem);
    r.idViagem = ret.Id;
    r.mensagem = std::to_string(ret.Id) + " - " + ret.Mensagem;
    // Also runs when the service answered with an Id of 0 or less; the update then stores both
    // copies but resets the sending status.
    if (gravar) AtualizarEnvioMonitoramento(c, r.xmlEnvio, r.xmlRetorno, r.idViagem, romaneio);
  } catch (const std::exception& e) {
    r.mensagem = std::string("Falha no envio do XML. Erro: ") + e.what();
  }
  return r;
}

// Follows the same path as EnviarViagemMonitoramento, with the cancellation code from the settings
// as the last argument of the service call. Only the answer is copied, not the request, and the
// copy goes to the caller but not to the manifest row.
CancelamentoViagem CancelarViagemMonitoramento(db::Connection& c, int idViagem, const std::string& identificador,
                                               const std::string& cnpj, bool gravar, double empresa) {
  CancelamentoViagem r;
  ConfiguracaoMonitoramento cfg = LerConfiguracaoMonitoramento(c, empresa);
  if (!cfg.ativa()) return r;
  r.mensagem = cfg.faltando();
  if (!r.mensagem.empty()) return r;
  try {
    auto cliente = GetSiviraFullWebServiceSoap(cfg.webServiceUrl);
    Retorno2 ret = cliente->CancelarViagem(cfg.webServiceUsuario, cfg.webServiceSenha, idViagem, identificador, cnpj,
                                           cfg.codigoCancelamento);
    r.xmlRetorno = GerarEnvelopeSOAP(*ret.toWire(), {}, cfg.webServiceUrl, true, TServico::CancelarViagem);
    r.idRetorno = ret.Id;
    r.mensagem = std::to_string(ret.Id) + " - " + ret.Mensagem;
    if (gravar) {
      double romaneio = 0;
      // The service takes the identifier as text, but the row is found by number. std::stod
      // reports bad text with a bare library message, so it is replaced by one that names the
      // identifier, which the outer catch then puts into mensagem.
      try {
        romaneio = std::stod(identificador);
      } catch (const std::exception&) {
        throw std::runtime_error("Identificador de romaneio inválido: " + identificador);
      }
      AtualizarCancelamentoMonitoramento(c, r.idRetorno, romaneio);
    }
  } catch (const std::exception& e) {
    r.mensagem = std::string("Falha no envio do XML. Erro: ") + e.what();
  }
  return r;
}

// Asks neither ativa() nor faltando(), so a copy can be made while the integration is off. Unlike
// the senders it catches nothing: a missing header or a file that cannot be written reaches the
// caller as an exception.
std::string GerarXMLViagem(db::Connection& c, const std::string& arquivo, double romaneio, double empresa) {
  ConfiguracaoMonitoramento cfg = LerConfiguracaoMonitoramento(c, empresa);
  auto viagem = NovaViagem();
  MontarViagem(c, *viagem, romaneio);
  return GerarEnvelopeSOAP(*viagem, cfg.webServiceUsuario, cfg.webServiceUrl, false, TServico::ImportarViagem, arquivo);
}

// With retorno the copy of the answer is read, otherwise that of the request. A manifest number
// without a row gives an empty string.
std::string LerXMLMonitoramento(db::Connection& c, bool retorno, double romaneio) {
  db::Query q(c);
  q.sql().setText(
      "SELECT XML_ENVIO_MONITORAMENTO, XML_RETORNO_MONITORAMENTO FROM VARNO_VEN.ROMANEIO "
      "WHERE SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO");
  q.paramByName("SEQUENCIAL_ROMANEIO").setAsFloat(romaneio);
  q.open();
  if (q.isEmpty()) return {};
  return q.fieldByName(retorno ? "XML_RETORNO_MONITORAMENTO" : "XML_ENVIO_MONITORAMENTO").asString();
}

// Replaces one of the two copies and leaves the other, the status, the date and the protocol
// alone, unlike AtualizarEnvioMonitoramento.
void GravarXMLMonitoramento(db::Connection& c, const std::string& xml, bool retorno, double romaneio) {
  db::Query q(c);
  q.sql().setText(retorno ? "UPDATE VARNO_VEN.ROMANEIO SET XML_RETORNO_MONITORAMENTO = :XML "
                            "WHERE SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO"
                          : "UPDATE VARNO_VEN.ROMANEIO SET XML_ENVIO_MONITORAMENTO = :XML "
                            "WHERE SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO");
  q.paramByName("XML").setAsMemo(xml);
  q.paramByName("SEQUENCIAL_ROMANEIO").setAsFloat(romaneio);
  q.execSql();
}

// An id above 0 sets status 'A' with the database's time and user and the id as protocol: 8123 is
// stored as "8123". With 0 or -1 the status becomes 'P' and those three columns are cleared, so a
// refused resend also wipes the protocol of an earlier one. Both copies are stored either way.
void AtualizarEnvioMonitoramento(db::Connection& c, const std::string& xmlEnvio, const std::string& xmlRetorno,
                                 int idViagem, double romaneio) {
  db::Query q(c);
  if (idViagem > 0)
    q.sql().setText(
        "UPDATE VARNO_VEN.ROMANEIO SET XML_ENVIO_MONITORAMENTO = :XML_ENVIO, XML_RETORNO_MONITORAMENTO = :XML_RETORNO, "
        "STATUS_MONITORAMENTO = 'A', DATA_ENVIO_MONITORAMENTO = SYSDATE, USUARIO_ENVIO_MONITORAMENTO = USER, "
        "PROTOCOLO_ENVIO_MONI = :PROTOCOLO WHERE SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO");
  else
    q.sql().setText(
        "UPDATE VARNO_VEN.ROMANEIO SET XML_ENVIO_MONITORAMENTO = :XML_ENVIO, XML_RETORNO_MONITORAMENTO = :XML_RETORNO, "
        "STATUS_MONITORAMENTO = 'P', DATA_ENVIO_MONITORAMENTO = NULL, USUARIO_ENVIO_MONITORAMENTO = NULL, "
        "PROTOCOLO_ENVIO_MONI = NULL WHERE SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO");
  q.paramByName("XML_ENVIO").setAsMemo(xmlEnvio);
  q.paramByName("XML_RETORNO").setAsMemo(xmlRetorno);
  // The second statement has no PROTOCOLO parameter, so this test must stay the same as the one
  // that chose the text.
  if (idViagem > 0) q.paramByName("PROTOCOLO").setAsString(std::to_string(idViagem));
  q.paramByName("SEQUENCIAL_ROMANEIO").setAsFloat(romaneio);
  q.execSql();
}

// Status, date and user are written only for a positive id; with 0 or less the manifest keeps the
// status it had.
void AtualizarCancelamentoMonitoramento(db::Connection& c, int idRetorno, double romaneio) {
  if (idRetorno <= 0) return;
  db::Query q(c);
  q.sql().setText(
      "UPDATE VARNO_VEN.ROMANEIO SET STATUS_MONITORAMENTO = 'C', DATA_CANCELAMENTO_MONI = SYSDATE, "
      "USUARIO_CANCELAMENTO_MONI = USER WHERE SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO");
  q.paramByName("SEQUENCIAL_ROMANEIO").setAsFloat(romaneio);
  q.execSql();
}

void SalvarTextoArquivo(const std::string& arquivo, const std::string& texto) {
  QFile f(QString::fromStdString(arquivo));
  // Opened without text mode, so the bytes and the final '\n' reach the file unchanged, with no
  // carriage return added on Windows.
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
    throw std::runtime_error("Não foi possível gravar o arquivo " + arquivo + ": " + f.errorString().toStdString());
  QByteArray data = QByteArray::fromStdString(texto);
  data.append('\n');
  // write returns the number of bytes taken, or -1 on an error, so comparing with the full size
  // catches a short write as well.
  if (f.write(data) != data.size())
    throw std::runtime_error("Não foi possível gravar o arquivo " + arquivo + ": " + f.errorString().toStdString());
}

}  // namespace varno::monitoring
