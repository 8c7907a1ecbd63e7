/*
 * Runs the trip monitoring and traceability functions against a real database connection and two
 * local service doubles, then checks the returned values, the stored rows and the requests the
 * doubles received. One suite-wide set-up opens the connection, starts both doubles and inserts a
 * single data set whose company row points at the doubles' URLs. Tests change those shared rows
 * and the doubles' answers, so each starts from what the previous ones left; those that alter a
 * setting put it back at their end. Definition order matters: the test that sends without a stored
 * document relies on a manifest row written by earlier traceability tests.
 */
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <pugixml.hpp>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "TestDb.h"
#include "doubles/RavexServiceDouble.h"
#include "doubles/SafeTraceServiceDouble.h"
#include "monitoring/Monitoramento.h"
#include "monitoring/SafeTrace.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/ui/testing/ScriptedPrompts.h"

using namespace varno;
using namespace varno::monitoring;

namespace {

// Keys of the rows inserted in SetUpTestSuite, where they are written again as SQL literals, so
// both places must change together. They are doubles because the functions and the bound
// parameters take them that way; whole numbers of this size are exact in a double. 1002 is the
// split manifest and 1003 points to it as its master.
constexpr double kEmpresa = 901, kRomaneio = 1001, kRomaneioMestre = 1002, kRomaneioFilho = 1003;

// Stands in for the progress window: it keeps each reported line with its colour, in order, so a
// test can look for them afterwards.
struct LogLines : ProgressLog {
  std::vector<std::pair<std::string, std::string>> lines;
  void AdicionarLinhaProgresso(const std::string& t, const std::string& cor) override { lines.emplace_back(t, cor); }
  // Text and colour must match within the same line. The text may be any part of the line, but the
  // colour must be equal, so a success text logged in the failure colour does not count.
  bool has(const std::string& part, const std::string& cor) const {
    for (const auto& [t, c] : lines)
      if (c == cor && t.find(part) != std::string::npos) return true;
    return false;
  }
};

// Returns the names in document order, so comparing the result with a list checks the sequence of
// the elements as well as their presence. Text nodes and other non-element nodes are skipped,
// since they have no element name to compare.
std::vector<std::string> childNames(pugi::xml_node n) {
  std::vector<std::string> out;
  for (auto c : n.children())
    if (c.type() == pugi::node_element) out.push_back(c.name());
  return out;
}

// A company with monitoring and traceability switched on, one manifest with two
// customers' orders, a split manifest whose child carries a third order.
class Monitoring : public ::testing::Test {
 protected:
  // Runs once, before the first test of the suite. The order counts: the doubles are started
  // before the insert, because the company row stores ravex_->url() and safe_->url() and the
  // functions under test read their target address from that row.
  static void SetUpTestSuite() {
    conn_ = new db::Connection("Data_Base");
    conn_->setParamLines({"SERVER NAME=" + test::host() + ":" + test::port(), "DATABASE NAME=" + test::databaseName(),
                          "USER NAME=ADMIN", "PASSWORD=" + test::password("ADMIN")});
    conn_->open();
    ravex_ = new doubles::RavexServiceDouble;
    ravex_->start();
    safe_ = new doubles::SafeTraceServiceDouble;
    safe_->start();
    // The Timeout and SlowDrip cases end by running into these limits, so the values also decide
    // how long those cases take.
    setServiceTimeouts({std::chrono::milliseconds(2000), std::chrono::milliseconds(700), std::chrono::milliseconds(1500)});
    setRavexNamespace("http://monitoramento.example/sivirafull/Service.asmx");
    // The callback records what the send does with the session it is given: how often set-up runs
    // and which blob parameters the connection carries at that moment. It captures nothing and
    // writes to static members, so it stays valid for the whole suite.
    setSafeTraceSessionSetUp([](db::Connection& c) {
      ++setUps_;
      blobSize_ = c.param("BLOB SIZE") + "/" + c.param("BLOBS TO CACHE");
      db::exec(c, "BEGIN VARNO.SET_NLS_PARAMETERS; END;");
    });
    // The rows are paired so that rules show a difference. Customer 501 takes part in traceability
    // and 502 does not; invoice 3003 is cancelled ('C') beside the issued 3001 on the same order;
    // batch 6002 has no slaughter date while 6001 has one; order 2002 has a delivery place and a
    // later delivery date than 2001. The traceability user is stored with spaces around it to show
    // trimming, and customer 501's tax number with punctuation to show where that is removed. The
    // expected sums and texts in the tests are derived from these values.
    test::superExec(
        "INSERT INTO varno_fin.cidade (id_cidade, codigo, descricao, uf, codigo_municipio_ibge) VALUES "
        "(10, 10, 'São Paulo', 'SP', 3550308);"
        "INSERT INTO varno_fin.cep (cep, logradouro, codigo_cidade) VALUES ('01001000', 'Praça da Sé', 10);"
        "INSERT INTO varno_fis.empresa (codigo_empresa, razao_social, cgc, cep, sif) VALUES "
        "(901, 'Frigorifico Teste', '11222333000144', '01001000', '1234');"
        "INSERT INTO varno_fin.regiao_venda (sequencial_regiao_venda, descricao, codigo_empresa) VALUES "
        "(5, 'Região Sul', 901);"
        "INSERT INTO varno_ven.parametros (codigo_empresa, utiliza_monitoramento_viagem, layout_integracao, "
        " tipo_monitoramento, temperatura_minima, temperatura_maxima, web_service_url, web_service_usuario, "
        " web_service_senha, codigo_cancelamento, integra_safe_trace, url_safe_trace, usuario_safe_trace, "
        " senha_safe_trace, destinatario_safe_trace, id_auto_texto_safe_trace) VALUES "
        "(901, 1, 'R', 'FRIO', -18, -12, '" + ravex_->url() + "', 'ravex', 'segredo', 'CAN01', 1, '" +
        safe_->url() + "', ' st_user ', 'st_senha', 'rastreio@example.com', 1);"
        "INSERT INTO varno_ven.entidade (id_entidade, nome, fone) VALUES (78, 'Joao', '11 99999-0000');"
        "INSERT INTO varno_rh.funcionario (codigo_funcionario, nome, username, id_entidade) VALUES "
        "(77, 'JOAO MOTORISTA', 'JOAO', 78);"
        "INSERT INTO varno_pec.pesagem (id_pesagem, codigo_empresa, peso_bruto) VALUES (55, 901, 12345.678);"
        "INSERT INTO varno_fin.cliente (codigo_cliente, razao_social, tipo_pessoa, cgc, endereco, numero, bairro, "
        " id_cidade, ativo_safe_trace, latitude, longitude) VALUES "
        "(501, 'Mercado Um', 'J', '12.345.678/0001-90', 'Rua A', '10', 'Centro', 10, 1, -23.5, -46.6),"
        "(502, 'Mercado Dois', 'J', '98765432000100', 'Rua B', '20', 'Bairro B', 10, 0, NULL, NULL);"
        "INSERT INTO varno_ven.local_entrega (sequencial_local_entrega, codigo_cliente, codigo_local, endereco, "
        " numero, bairro, cidade, latitude, longitude) VALUES (9, 502, 'LOC9', 'Av C', '30', 'Bairro C', "
        " 'Campinas', -22.9, -47.06);"
        "INSERT INTO varno_ven.romaneio (sequencial_romaneio, codigo_empresa, data, placa_veiculo, codigo_motorista, "
        " sequencial_regiao_venda, id_pesagem, sequencial_transportadora, possui_romaneio_transbordo, "
        " transbordo_carga, sequencial_romaneio_mestre) VALUES "
        "(1001, 901, DATE '2026-12-17', 'ABC1D23', 77, 5, 55, 3, 0, 0, NULL),"
        "(1002, 901, DATE '2026-12-17', 'XYZ9A87', 77, 5, NULL, 3, 1, 0, NULL),"
        "(1003, 901, DATE '2026-12-17', 'XYZ9A88', 77, 5, NULL, 3, 0, 1, 1002);"
        "INSERT INTO varno_ven.pedido (sequencial_pedido, codigo_empresa, data_emissao, data_entrega, codigo_cliente, "
        " sequencial_romaneio, ordem_carregamento, sequencial_local_entrega, codigo_representante) VALUES "
        "(2001, 901, DATE '2026-12-16', DATE '2026-12-18', 501, 1001, 1, NULL, 40),"
        "(2002, 901, DATE '2026-12-16', DATE '2026-12-19', 502, 1001, 2, 9, 40),"
        "(2003, 901, DATE '2026-12-16', DATE '2026-12-18', 501, 1002, 1, NULL, 40),"
        "(2004, 901, DATE '2026-12-16', DATE '2026-12-18', 501, 1003, 1, NULL, 40);"
        "INSERT INTO varno_fin.representante (codigo_representante, razao_social, fone, e_mail) VALUES "
        "(40, 'Vendedor Quarenta', '11 3333-4444', 'v40@example.com');"
        "INSERT INTO varno_mat.nota_saida (sequencial_nota_saida, codigo_empresa, nota_saida, serie, sequencial_pedido, "
        " sequencial_romaneio, situacao, valor_total, peso_bruto, peso_liquido, data_saida) VALUES "
        "(3001, 901, '1234', '1', 2001, 1001, 'I', 1500.55, 100.25, 95.5, DATE '2026-12-17'),"
        "(3002, 901, '1235', '1', 2002, 1001, 'I', 200.04, 50.5, 48, DATE '2026-12-17'),"
        "(3003, 901, '1236', '1', 2001, 1001, 'C', 999, 9, 9, DATE '2026-12-17'),"
        "(3004, 901, '1237', '2', 2004, 1003, 'I', 10, 1, 1, DATE '2026-12-17'),"
        "(3005, 901, '1238', '2', 2003, 1002, 'I', 20, 2, 2, DATE '2026-12-17');"
        "INSERT INTO varno_mat.unidade_medida (codigo_unidade, descricao) VALUES ('KG', 'QUILOGRAMA');"
        "INSERT INTO varno_ven.produto (codigo_produto, descricao, codigo_barra, codigo_unidade, tipo_classificacao) "
        " VALUES ('P1', 'Picanha bovina resfriada a vácuo', '7891234567895', 'KG', 'X');"
        "INSERT INTO varno_ven.item_saida_produto (sequencial_item_saida, sequencial_nota_saida, codigo_produto, "
        " quantidade, peso, valor_unitario) VALUES (1, 3001, 'P1', 10, 100, 15.5);"
        "INSERT INTO varno_ven.item_pedido (sequencial_item_pedido, sequencial_pedido, sequencial_produto, "
        " tipo_unidade_medida, modo_embarque, quantidade, quantidade_original) "
        " SELECT k, k - 2000, sequencial_produto, 'P', 'L', 10, 10 FROM unnest(ARRAY[4001, 4002]) k, "
        " varno_ven.produto WHERE codigo_produto = 'P1';"
        "INSERT INTO varno_pcp.lote_entrada (id_lote_entrada, numero_caixa, data_producao, data_validade, data_abate, "
        " codigo_sif, id_tabela_pcp, id_pallet_expedicao, tara_total) VALUES "
        "(6001, 'CX0001', TIMESTAMP '2026-12-01 10:20:30', DATE '2027-01-30', DATE '2026-11-30', '4321', 88, 'PAL1', 0.5),"
        "(6002, 'CX0002', TIMESTAMP '2026-12-02 11:00:00', DATE '2027-02-01', NULL, '4321', 88, 'PAL1', 0.5);"
        "INSERT INTO varno_pcp.ordem_producao (id_ordem_producao, id_tabela_pcp, data_abate, sif) VALUES "
        "(1, 88, DATE '2026-11-28', 'SIF-OP');"
        "INSERT INTO varno_ven.item_recepcao_produto (id_item_recepcao_produto, codigo_produto, data_abate, sif) "
        " VALUES (1, 'P1', DATE '2026-11-20', 'SIF-IR');"
        "INSERT INTO varno_ven.item_pedido_lote (id_item_pedido_lote, sequencial_item_pedido, id_lote_entrada, peso, "
        " quantidade) VALUES (1, 4001, 6001, 10.5, 1), (2, 4001, 6002, 1234.5, 1), (3, 4002, 6001, 3, 1);"
        "INSERT INTO varno.processo_notificacao (id_processo_notificacao, descricao, remetente_default) VALUES "
        "(3, 'Safe Trace', 'sistema@example.com');"
        "INSERT INTO varno.auto_texto (id_auto_texto, id_processo_notificacao, assunto, mensagem) VALUES "
        "(1, 3, NULL, 'Romaneio <sequencial_romaneio> recusado: ');");
  }
  static void TearDownTestSuite() {
    safe_->stop();
    ravex_->stop();
    delete safe_;
    delete ravex_;
    delete conn_;
  }
  // Only the manifest key is bound. The column text is pasted into the statement, which lets
  // callers pass an expression such as NVL(STATUS_MONITORAMENTO, 'P') as well as a plain name.
  static db::Value romaneioCol(double rom, const std::string& col) {
    return db::scalar(*conn_, "SELECT " + col + " FROM VARNO_VEN.ROMANEIO WHERE SEQUENCIAL_ROMANEIO = :R", {{"R", rom}});
  }
  static int64_t count(const std::string& sql) { return db::scalar(*conn_, sql).asInteger(); }

  // The suite owns these objects: SetUpTestSuite creates them and TearDownTestSuite deletes them.
  // Being shared, an answer or failure set on a double stays in force for later tests until it is
  // set again, which is why tests that inject failures finish by setting Failure::None.
  static db::Connection* conn_;
  static doubles::RavexServiceDouble* ravex_;
  static doubles::SafeTraceServiceDouble* safe_;
  // Counts runs of the session set-up callback since the suite began. Tests compare it with a
  // value taken just before the call, not with an absolute number.
  static int setUps_;
  // The blob size and blob cache settings seen by the latest callback run, joined with a slash.
  static std::string blobSize_;
};
db::Connection* Monitoring::conn_ = nullptr;
doubles::RavexServiceDouble* Monitoring::ravex_ = nullptr;
doubles::SafeTraceServiceDouble* Monitoring::safe_ = nullptr;
int Monitoring::setUps_ = 0;
std::string Monitoring::blobSize_;

}  // namespace

// Checks the generated trip against the rows of manifest 1001: company, driver and vehicle data
// first, then the deliveries, their invoices and the items.
TEST_F(Monitoring, TripBuiltFromTheManifest) {
  std::string xml = GerarXMLViagem(*conn_, "", kRomaneio, kEmpresa);
  pugi::xml_document doc;
  // By default pugixml drops text that is only white space. The extra flag keeps it, so the fields
  // that must hold a single space, Origem and Lote, can be told apart from empty ones.
  ASSERT_TRUE(doc.load_string(xml.c_str(), pugi::parse_default | pugi::parse_ws_pcdata));
  auto v = doc.document_element().child("Body").child("ImportarViagem").child("Viagem");
  ASSERT_TRUE(v);
  EXPECT_STREQ(v.child("Identificador").text().get(), "1001");
  EXPECT_STREQ(v.child("CNPJUnidade").text().get(), "11222333000144");
  EXPECT_STREQ(v.child("CodigoOrigem").text().get(), "3550308");
  EXPECT_STREQ(v.child("Destino").text().get(), "Região Sul");
  EXPECT_STREQ(v.child("Motorista").text().get(), "JOAO MOTORISTA");
  EXPECT_STREQ(v.child("FoneMotorista").text().get(), "11 99999-0000");
  EXPECT_STREQ(v.child("TemperaturaMinima").text().get(), "-18");
  EXPECT_STREQ(v.child("Tipo").text().get(), "FRIO");
  EXPECT_STREQ(v.child("Peso").text().get(), "12345.678");
  EXPECT_STREQ(v.child("Origem").text().get(), " ");
  // Sum of the issued invoices (the cancelled one left out), one decimal.
  EXPECT_STREQ(v.child("Valor").text().get(), "1700.6");
  // This is the delivery date of order 2002, the later of the manifest's two orders. Order 2001 is
  // due on the 18th and the manifest itself is dated the 17th.
  EXPECT_STREQ(v.child("EstimativaInicio").text().get(), "2026-12-19 00:00:00");

  std::vector<pugi::xml_node> entregas;
  for (auto e : v.child("Entregas").children("Entrega")) entregas.push_back(e);
  // Fatal on purpose: the checks below index entregas[0] and entregas[1], which would read past
  // the end of a shorter vector.
  ASSERT_EQ(entregas.size(), 2u);
  // Ordered by loading order: the customer without a place first, then the place.
  EXPECT_STREQ(entregas[0].child("Codigo").text().get(), "12.345.678/0001-90");
  EXPECT_STREQ(entregas[0].child("Endereco").text().get(), "Rua A 10");
  EXPECT_STREQ(entregas[0].child("Cidade").text().get(), "São Paulo");
  // Delivery totals are rounded to one decimal with halves going up: 1500.55 becomes 1500.6 and
  // the weight 100.25 becomes 100.3. Rounding halves to the even digit would give 100.2 for the
  // weight.
  EXPECT_STREQ(entregas[0].child("Valor").text().get(), "1500.6");
  EXPECT_STREQ(entregas[0].child("Peso").text().get(), "100.3");
  // Order 2002 names delivery place 9, so code, coordinates and city come from that place and not
  // from customer 502, whose own city is São Paulo and whose coordinates are null.
  EXPECT_STREQ(entregas[1].child("Codigo").text().get(), "LOC9");
  EXPECT_STREQ(entregas[1].child("Latitude").text().get(), "-22.9");
  EXPECT_STREQ(entregas[1].child("Cidade").text().get(), "Campinas");

  auto nf = entregas[0].child("NotasFiscais").child("NotaFiscal");
  EXPECT_STREQ(nf.child("Numero").text().get(), "1234");
  EXPECT_STREQ(nf.child("Valor").text().get(), "1500.55");  // each invoice keeps its exact value
  EXPECT_STREQ(nf.child("NomeVendedor").text().get(), "Vendedor Quarenta");
  EXPECT_STREQ(nf.child("CodigoVendedor").text().get(), "40");
  EXPECT_STREQ(nf.child("TipoOperacao").text().get(), "E");
  // Order 2001 has two invoices, 3001 and the cancelled 3003. A count of one shows that the
  // cancelled invoice is missing from the list itself and not just from the totals.
  EXPECT_EQ(std::distance(entregas[0].child("NotasFiscais").children("NotaFiscal").begin(),
                          entregas[0].child("NotasFiscais").children("NotaFiscal").end()),
            1);
  auto item = nf.child("Itens").child("Item");
  EXPECT_STREQ(item.child("Sequencia").text().get(), "1");
  EXPECT_STREQ(item.child("Unidade").text().get(), "QUILOGRAMA");
  EXPECT_STREQ(item.child("ValorUnitario").text().get(), "15.5");
  // Batches' net weight 1245 plus their tare 1.
  EXPECT_STREQ(item.child("PesoTotalBruto").text().get(), "1246");
  // The item is made up of two batches; the expected time is that of batch 6001, the earlier one.
  EXPECT_STREQ(item.child("FabricadoEm").text().get(), "2026-12-01 10:20:30");
  EXPECT_STREQ(item.child("Lote").text().get(), " ");
}

// For a split manifest the trip is built from the manifests that name it as master. Manifest 1002
// also has an order of its own, 2003 with invoice 1238, and that one must not appear: only 1237,
// from order 2004 on child 1003, is expected.
TEST_F(Monitoring, SplitManifestSendsItsChildrensOrders) {
  std::string xml = GerarXMLViagem(*conn_, "", kRomaneioMestre, kEmpresa);
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_string(xml.c_str(), pugi::parse_default | pugi::parse_ws_pcdata));
  auto v = doc.document_element().child("Body").child("ImportarViagem").child("Viagem");
  auto nf = v.child("Entregas").child("Entrega").child("NotasFiscais");
  std::vector<std::string> numeros;
  for (auto n : nf.children("NotaFiscal")) numeros.push_back(n.child("Numero").text().get());
  EXPECT_EQ(numeros, std::vector<std::string>{"1237"});
}

// Walks one manifest through refused, failed and finally accepted sends, then cancels it. A
// refusal by the service gives trip id 0 with the service's text, while a send that fails gives -1
// with a fixed opening text.
TEST_F(Monitoring, SendAcceptedRefusedAndFailed) {
  struct Case {
    doubles::Failure failure;
    int id;
    std::string status, mensagemPart;
    // The accepted case stands last because acceptance moves the manifest to 'A', and the cases
    // before it expect the pending state.
    int idViagem;
  } cases[] = {
      {doubles::Failure::None, 0, "P", "0 - Placa não cadastrada", 0},
      {doubles::Failure::Fault, 0, "P", "Falha no envio do XML. Erro: Servidor indisponível", -1},
      {doubles::Failure::Http500, 0, "P", "Falha no envio do XML. Erro: HTTP 500", -1},
      {doubles::Failure::Malformed, 0, "P", "Falha no envio do XML. Erro: ", -1},
      {doubles::Failure::Timeout, 0, "P", "Falha no envio do XML. Erro: ", -1},
      // Bytes that keep coming end at the call's deadline; bytes that make no answer fail.
      {doubles::Failure::SlowDrip, 0, "P", "Falha no envio do XML. Erro: Tempo", -1},
      {doubles::Failure::Garbage, 0, "P", "Falha no envio do XML. Erro: ", -1},
      {doubles::Failure::None, 4711, "A", "4711 - Viagem importada", 4711},
  };
  for (const auto& c : cases) {
    ravex_->setFailure(c.failure);
    ravex_->setAnswer(c.id, c.id > 0 ? "Viagem importada" : "Placa não cadastrada");
    EnvioViagem r = EnviarViagemMonitoramento(*conn_, true, kRomaneio, kEmpresa);
    EXPECT_EQ(r.idViagem, c.idViagem) << c.mensagemPart;
    // rfind with start position 0 is a starts-with test. Several cases leave the rest of the
    // message open because it depends on how the transport failed; the full message is printed on
    // a mismatch.
    EXPECT_EQ(r.mensagem.rfind(c.mensagemPart, 0), 0u) << r.mensagem;
    // NVL reads a null status as 'P', so the check holds both when a failed send writes 'P' and
    // when it leaves the column untouched.
    EXPECT_EQ(romaneioCol(kRomaneio, "NVL(STATUS_MONITORAMENTO, 'P')").asString(), c.status) << c.mensagemPart;
  }
  ravex_->setFailure(doubles::Failure::None);
  EXPECT_EQ(romaneioCol(kRomaneio, "PROTOCOLO_ENVIO_MONI").asString(), "4711");
  EXPECT_EQ(romaneioCol(kRomaneio, "USUARIO_ENVIO_MONITORAMENTO").asString(), "ADMIN");
  EXPECT_FALSE(romaneioCol(kRomaneio, "DATA_ENVIO_MONITORAMENTO").isNull());
  // The flag picks the stored copy: false reads the request that was sent, true the answer that
  // came back.
  std::string envio = LerXMLMonitoramento(*conn_, false, kRomaneio);
  std::string retorno = LerXMLMonitoramento(*conn_, true, kRomaneio);
  EXPECT_NE(envio.find("<Viagem>"), std::string::npos);
  EXPECT_EQ(envio.find("segredo"), std::string::npos);  // the password is never kept
  EXPECT_NE(retorno.find("<Id>4711</Id>"), std::string::npos);
  // The copies can be rewritten one at a time.
  GravarXMLMonitoramento(*conn_, "<a/>", true, kRomaneio);
  EXPECT_EQ(LerXMLMonitoramento(*conn_, true, kRomaneio), "<a/>");
  EXPECT_EQ(LerXMLMonitoramento(*conn_, false, kRomaneio), envio);
  // A manifest key that does not exist gives an empty text instead of an error.
  EXPECT_EQ(LerXMLMonitoramento(*conn_, false, 424242), "");
  // The service got the real password.
  EXPECT_EQ(ravex_->calls().back().senha, "segredo");

  // Cancelling with the record flag marks the manifest cancelled.
  CancelamentoViagem cv = CancelarViagemMonitoramento(*conn_, 4711, "1001", "11222333000144", true, kEmpresa);
  EXPECT_EQ(cv.idRetorno, 4711);
  EXPECT_EQ(romaneioCol(kRomaneio, "STATUS_MONITORAMENTO").asString(), "C");
  EXPECT_EQ(romaneioCol(kRomaneio, "USUARIO_CANCELAMENTO_MONI").asString(), "ADMIN");
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_string(cv.xmlRetorno.c_str()));
  EXPECT_TRUE(doc.document_element().child("Body").child("CancelarViagemResponse").child("CancelarViagemResponse").child("Id"));
  pugi::xml_document req;
  ASSERT_TRUE(req.load_string(ravex_->calls().back().body.c_str()));
  // pugixml does not resolve namespaces; it compares names as written. The raw request therefore
  // needs "soap:Body", whereas the answer kept in xmlRetorno is read with a plain "Body". CAN01 is
  // the cancellation code from the company's settings.
  EXPECT_STREQ(req.document_element().child("soap:Body").child("CancelarViagem").child("Anomalia").text().get(), "CAN01");
}

// The record flag is true here as in the accepted cancellation, so the status staying 'A' shows
// that the refusal, not the flag, held back the write. The status is set by hand first because
// nothing has sent manifest 1002.
TEST_F(Monitoring, RefusedCancellationWritesNothing) {
  db::exec(*conn_, "UPDATE VARNO_VEN.ROMANEIO SET STATUS_MONITORAMENTO = 'A' WHERE SEQUENCIAL_ROMANEIO = 1002");
  ravex_->setAnswer(0, "Viagem não encontrada");
  CancelamentoViagem cv = CancelarViagemMonitoramento(*conn_, 5, "1002", "", true, kEmpresa);
  EXPECT_EQ(cv.idRetorno, 0);
  EXPECT_EQ(cv.mensagem, "0 - Viagem não encontrada");
  EXPECT_EQ(romaneioCol(kRomaneioMestre, "STATUS_MONITORAMENTO").asString(), "A");
}

// Breaks one setting at a time and expects -1 each time. The number of calls received is compared
// at the end, which shows that the checks stop the send before anything reaches the service.
TEST_F(Monitoring, SettingsSwitchOffOrMissing) {
  struct Case {
    std::string set, mensagem;
  } cases[] = {
      {"layout_integracao = 'X'", ""},
      {"utiliza_monitoramento_viagem = 0", ""},
      {"web_service_url = NULL", "URL do webservice não está parametrizado!"},
      {"web_service_usuario = NULL", "O Usuário do webservice não está parametrizado!"},
      {"web_service_senha = ''", "A Senha do webservice não está parametrizado!"},
  };
  std::size_t before = ravex_->calls().size();
  for (const auto& c : cases) {
    test::superExec("UPDATE varno_ven.parametros SET " + c.set + " WHERE codigo_empresa = 901");
    EnvioViagem r = EnviarViagemMonitoramento(*conn_, true, kRomaneio, kEmpresa);
    EXPECT_EQ(r.mensagem, c.mensagem);
    EXPECT_EQ(r.idViagem, -1);
    // Puts back all the settings the cases touch, so the next case differs from a working company
    // in one setting only and later tests find the company complete.
    test::superExec(std::string("UPDATE varno_ven.parametros SET layout_integracao = 'R', "
                                "utiliza_monitoramento_viagem = 1, web_service_url = '") +
                    ravex_->url() + "', web_service_usuario = 'ravex', web_service_senha = 'segredo' "
                                    "WHERE codigo_empresa = 901");
  }
  EXPECT_EQ(ravex_->calls().size(), before);
}

// Follows one document through its whole life: built in memory, stored, read back, generated again
// and exported to files.
TEST_F(Monitoring, TraceabilityDocumentsPerManifestAndOrder) {
  // With 0 as the order, the data covers the whole manifest. Order 2002 is on it too, but its
  // customer 502 is not active for traceability.
  auto doc = GerarDadosSafeTrace(*conn_, 0, kRomaneio);
  // Only the participating customer's order.
  ASSERT_EQ(doc->list("pedidos").size(), 1u);
  // One call stores the data twice: a document for the manifest with root "pedidos", and one for
  // each order with root "pedido". The per-order copy is the one exported further down.
  GravarXMLSafeTrace(*conn_, *doc, kRomaneio);
  std::string manifesto = LerXMLSafeTrace(*conn_, kRomaneio);
  EXPECT_EQ(manifesto.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?><pedidos><pedido>", 0), 0u) << manifesto;
  std::string pedido = db::scalar(*conn_, "SELECT XML_REMESSA FROM VARNO_VEN.SAFETRACE_PEDIDO WHERE SEQUENCIAL_PEDIDO = 2001")
                           .asString();
  ASSERT_EQ(pedido.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?><pedido>", 0), 0u) << pedido;
  pugi::xml_document x;
  ASSERT_TRUE(x.load_string(pedido.c_str()));
  auto p = x.child("pedido");
  EXPECT_EQ(childNames(p), (std::vector<std::string>{"tipoProteina", "numeroPedido", "emailRetorno", "sifFrigorifico",
                                                     "siglaWebService", "entradas", "caixas"}));
  EXPECT_STREQ(p.child("siglaWebService").text().get(), "SAFETRACE");
  EXPECT_STREQ(p.child("emailRetorno").text().get(), "rastreio@example.com");
  std::vector<pugi::xml_node> caixas;
  for (auto c : p.child("caixas").children("caixa")) caixas.push_back(c);
  // Two batches times the two invoices of the order (also the cancelled one).
  ASSERT_EQ(caixas.size(), 4u);
  // The exact sequence of the elements is compared, so moving or adding a field in the generated
  // box fails here.
  EXPECT_EQ(childNames(caixas[0]),
            (std::vector<std::string>{"codigoArquivo", "numeroPedido", "codigoProduto", "nomeProduto",
                                      "pesoLiquidoProduto", "idCaixa", "dataDesossa", "loteDesossa", "sifFrigorifico",
                                      "numeroNota", "palete", "cnpjDestino"}));
  // The code sent is the product's bar code, not its own key P1.
  EXPECT_STREQ(caixas[0].child("codigoProduto").text().get(), "7891234567895");
  // The description is cut to 25 characters; here the cut falls right after a space, which is
  // kept.
  EXPECT_STREQ(caixas[0].child("nomeProduto").text().get(), "Picanha bovina resfriada ");
  // Weights are right-aligned in ten characters with three decimals and a comma for thousands:
  // 10.5 takes four leading spaces and 1234.5 takes one. The first two boxes are batches 6001 and
  // 6002 in that order.
  EXPECT_STREQ(caixas[0].child("pesoLiquidoProduto").text().get(), "    10.500");
  EXPECT_STREQ(caixas[1].child("pesoLiquidoProduto").text().get(), " 1,234.500");
  EXPECT_STREQ(caixas[0].child("dataDesossa").text().get(), "2026-12-01 10:20:30 UTC");
  EXPECT_STREQ(caixas[0].child("loteDesossa").child("inter").text().get(), "2026-11-30 UTC");
  // The punctuation of 12.345.678/0001-90 is removed here, while the trip sends the same number as
  // stored.
  EXPECT_STREQ(caixas[0].child("cnpjDestino").text().get(), "12345678000190");
  // No slaughter records: the raw material tells the slaughter date (when the batch has
  // none) and the registration.
  EXPECT_STREQ(caixas[0].child("sifFrigorifico").text().get(), "SIF-OP");
  EXPECT_STREQ(caixas[1].child("loteDesossa").child("inter").text().get(), "2026-11-28 UTC");

  // Regenerating keeps one row per manifest and per order.
  GravarXMLSafeTrace(*conn_, *GerarDadosSafeTrace(*conn_, 0, kRomaneio), kRomaneio);
  EXPECT_EQ(count("SELECT COUNT(1) FROM VARNO_VEN.SAFETRACE WHERE SEQUENCIAL_ROMANEIO = 1001"), 1);
  EXPECT_EQ(count("SELECT COUNT(1) FROM VARNO_VEN.SAFETRACE_PEDIDO WHERE SEQUENCIAL_PEDIDO = 2001"), 1);

  // Export: one file per order document, named from the chosen file.
  QTemporaryDir dir;
  // The order number goes between base name and extension, Saida.xml becoming Saida_PED2001.xml.
  // The returned list holds one full path for each file written, each ended by a line break.
  std::string lista = ExportarXMLSafeTrace(*conn_, dir.filePath("Saida.xml").toStdString(), kRomaneio);
  EXPECT_EQ(lista, dir.filePath("Saida_PED2001.xml").toStdString() + "\n");
  QFile f(dir.filePath("Saida_PED2001.xml"));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll().toStdString(), pedido + "\n");
}

// The cases build on each other: the reception link set by the first is still there when the
// second adds a slaughter record. The second result therefore shows precedence, since with a
// slaughter record present the batch's own registration 4321 wins over SIF-IR from the reception.
// A record holding only its id is enough to switch the source.
TEST_F(Monitoring, SlaughterDataBySource) {
  struct Case {
    std::string setUp, inter, sif;
  } cases[] = {
      {"UPDATE varno_pcp.lote_entrada SET id_item_recepcao_produto = 1", "2026-11-20 UTC", "SIF-IR"},
      {"INSERT INTO varno_pec.registro_abate (id_registro_abate) VALUES (1)", "", "4321"},
  };
  for (const auto& c : cases) {
    test::superExec(c.setUp);
    auto doc = GerarDadosSafeTrace(*conn_, 2001, kRomaneio);
    // This is a reference into data owned by doc, so doc has to stay alive while cx is used.
    const WireObject& cx = *doc->list("pedidos").at(0)->list("caixas").at(1);  // the batch without its own date
    EXPECT_EQ(cx.prop("loteDesossa").object->text("inter"), c.inter) << c.setUp;
    EXPECT_EQ(cx.text("sifFrigorifico"), c.sif) << c.setUp;
  }
  // Removes both sources again, so that later tests find the batches as first inserted.
  test::superExec("DELETE FROM varno_pec.registro_abate; UPDATE varno_pcp.lote_entrada SET id_item_recepcao_produto = NULL");
}

// The bar code must be numeric; the X makes the generation throw. The error is caught by hand, not
// with EXPECT_THROW, because its opening text is checked too. ADD_FAILURE does not leave the test,
// so the product row is restored in either case.
TEST_F(Monitoring, BadProductCodeFailsTheOrdersData) {
  test::superExec("UPDATE varno_ven.produto SET codigo_barra = '78912X' WHERE codigo_produto = 'P1'");
  try {
    GerarDadosSafeTrace(*conn_, 2001, kRomaneio);
    ADD_FAILURE() << "no error";
  } catch (const std::exception& e) {
    EXPECT_EQ(std::string(e.what()).rfind("Erro na geração dos dados de Integração Safe Trace: ", 0), 0u) << e.what();
  }
  test::superExec("UPDATE varno_ven.produto SET codigo_barra = '7891234567895' WHERE codigo_produto = 'P1'");
}

// Sends the same stored document under different answers. The word "falha", in upper or lower case
// and anywhere in the answer, means refusal, and an HTTP error counts as failure even when the
// configured answer is OK.
TEST_F(Monitoring, TraceabilitySendJudgesTheAnswer) {
  GravarXMLSafeTrace(*conn_, *GerarDadosSafeTrace(*conn_, 0, kRomaneio), kRomaneio);
  // Taken after storing and before sending. The loop raises it by one per failed case, so a
  // failure that writes no notice, or two, is caught.
  int64_t notices = count("SELECT COUNT(1) FROM VARNO.NOTIFICACAO");
  struct Case {
    std::string answer;
    doubles::Failure failure;
    bool ok;
  } cases[] = {
      {"falha na estrutura do XML", doubles::Failure::None, false},
      {"Resultado: FALHA", doubles::Failure::None, false},
      {"", doubles::Failure::None, false},  // an empty answer is no receipt
      {"OK", doubles::Failure::Http500, false},
      {"Recebido com sucesso", doubles::Failure::None, true},
  };
  for (const auto& c : cases) {
    safe_->setAnswer(c.answer);
    safe_->setFailure(c.failure);
    std::string texto = LerXMLSafeTrace(*conn_, kRomaneio);
    int before = setUps_;
    std::string erro;
    try {
      EnviarRomaneioSafeTrace(*conn_, texto, false, kRomaneio, kEmpresa);
    } catch (const std::exception& e) {
      erro = e.what();
    }
    // The session set-up runs once for each send, failed ones included.
    EXPECT_EQ(setUps_, before + 1);
    EXPECT_EQ(blobSize_, "32768/32768");
    std::string situacao =
        db::scalar(*conn_, "SELECT SITUACAO FROM VARNO_VEN.SAFETRACE WHERE SEQUENCIAL_ROMANEIO = 1001").asString();
    if (c.ok) {
      EXPECT_EQ(erro, "") << c.answer;
      EXPECT_EQ(situacao, "E");
    } else {
      EXPECT_EQ(erro.rfind("Falha no envio do XML. Erro: ", 0), 0u) << erro;
      // The error names the order, because a manifest can carry several and the user has to know
      // which one was not delivered.
      EXPECT_NE(erro.find("Pedido: 2001"), std::string::npos) << erro;
      EXPECT_EQ(situacao, "P");
      EXPECT_EQ(count("SELECT COUNT(1) FROM VARNO.NOTIFICACAO"), ++notices);
    }
  }
  safe_->setFailure(doubles::Failure::None);
  // The user is sent trimmed, with the password, as Basic authentication.
  auto auth = safe_->requests().back().basicAuth();
  EXPECT_EQ(auth, std::make_pair(std::string("st_user"), std::string("st_senha")));
  EXPECT_NE(safe_->requests().back().body.find("<pedido>"), std::string::npos);

  db::Query n(*conn_);
  n.sql().setText("SELECT * FROM VARNO.NOTIFICACAO ORDER BY ID_NOTIFICACAO DESC");
  n.open();
  // The newest notice belongs to the HTTP 500 case, as the accepted send after it adds none. The
  // text is the stored template with <sequencial_romaneio> replaced by 1001, followed by the
  // service's answer. The template has no subject, so a fixed one is used.
  EXPECT_EQ(n.fieldByName("MENSAGEM").asString(), "Romaneio 1001 recusado: FALHA na comunicação com o serviço Safe Trace: HTTP 500");
  EXPECT_EQ(n.fieldByName("ASSUNTO").asString(), "Falha envio/estrutura Integração Safe Trace");
  EXPECT_EQ(n.fieldByName("REMETENTE").asString(), "sistema@example.com");
  EXPECT_EQ(n.fieldByName("DESTINATARIO").asString(), "rastreio@example.com");
  EXPECT_EQ(n.fieldByName("TIPO").asString(), "E");
  EXPECT_EQ(n.fieldByName("TABELA").asString(), "VARNO_VEN.SAFETRACE");
  EXPECT_EQ(n.fieldByName("ENVIADO").asInteger(), 0);
  // The key ties the notice to the manifest's traceability row, in the table named by TABELA.
  EXPECT_EQ(n.fieldByName("CHAVE").asFloat(),
            db::scalar(*conn_, "SELECT ID_SAFETRACE FROM VARNO_VEN.SAFETRACE WHERE SEQUENCIAL_ROMANEIO = 1001").asFloat());
  // Credentials never reach the notice.
  EXPECT_EQ(n.fieldByName("MENSAGEM").asString().find("st_senha"), std::string::npos);
}

// Deletes only the per-order documents; the manifest's row from earlier tests stays, marked sent.
// Even with the service ready to answer OK, the send must throw and take the row back to 'P',
// since nothing was delivered.
TEST_F(Monitoring, SendWithoutStoredDocumentIsNotASuccess) {
  db::exec(*conn_, "DELETE FROM VARNO_VEN.SAFETRACE_PEDIDO");
  safe_->setAnswer("OK");
  std::string texto;
  EXPECT_THROW(EnviarRomaneioSafeTrace(*conn_, texto, false, kRomaneio, kEmpresa), std::runtime_error);
  EXPECT_EQ(db::scalar(*conn_, "SELECT SITUACAO FROM VARNO_VEN.SAFETRACE WHERE SEQUENCIAL_ROMANEIO = 1001").asString(), "P");
  // With regeneration the document is built, stored and sent.
  std::size_t before = safe_->requestCount();
  // The third argument asks for regeneration. One request is expected because the manifest has one
  // participating order.
  EnviarRomaneioSafeTrace(*conn_, texto, true, kRomaneio, kEmpresa);
  EXPECT_EQ(safe_->requestCount(), before + 1);
  EXPECT_EQ(db::scalar(*conn_, "SELECT SITUACAO FROM VARNO_VEN.SAFETRACE WHERE SEQUENCIAL_ROMANEIO = 1001").asString(), "E");
}

// Exercises the actions behind the screen, which ask first and report in the log. Each prompt is
// scripted before the action that raises it, with the exact text and the reply to give.
TEST_F(Monitoring, TraceabilityActionsLogAndAsk) {
  uitest::ScriptedPrompts prompts;
  LogLines log;
  prompts.expect("Confirma a geração do XML Integração SafeTrace?", ui::mrYes);
  RegerarXMLSafeTrace(*conn_, log, kRomaneio);
  EXPECT_TRUE(log.has("Pedido: 2001 XML de Integração SafeTrace gerado com sucesso!", "#008000"));
  safe_->setAnswer("OK");
  prompts.expect("Deseja transmitir o xml gerado?", ui::mrYes);
  EnviarXMLSafeTrace(*conn_, log, kRomaneio, kEmpresa);
  EXPECT_TRUE(log.has("XML de Integração SafeTrace enviado com sucesso!", "#008000"));
  safe_->setAnswer("FALHA: CNPJ inválido");
  prompts.expect("Deseja transmitir o xml gerado?", ui::mrYes);
  // The document was already sent successfully above, and it can still be sent again; this time
  // the service refuses it.
  EnviarXMLSafeTrace(*conn_, log, kRomaneio, kEmpresa);
  EXPECT_TRUE(log.has("Falha no envio do XML. Erro: FALHA: CNPJ inválido Pedido: 2001", "#ff0000"));
  prompts.expect("Atenção! Com esta operação a situação da integração será alterada para Enviado. Confirma?", ui::mrYes);
  MarcarEnviadoSafeTrace(*conn_, kRomaneio);
  // The send just before was refused, so the description "Enviado" comes from marking it by hand.
  SituacaoSafeTrace s = AbreSituacaoSafeTrace(*conn_, kRomaneio);
  EXPECT_EQ(s.descricao, "Enviado");
  EXPECT_TRUE(UtilizaSafeTrace(*conn_, kEmpresa, kRomaneio));
  EXPECT_FALSE(UtilizaSafeTrace(*conn_, kEmpresa, 9999));

  QTemporaryDir dir;
  prompts.expectSaveFile(dir.filePath("Romaneio.xml"));
  EXPECT_TRUE(ExportarXMLSafeTraceAcao(*conn_, log, kRomaneio, kEmpresa));
  EXPECT_TRUE(log.has(dir.filePath("Romaneio_PED2001.xml").toStdString(), "#008000"));
  // No file name stands for a cancelled save dialog; the action then returns false.
  prompts.expectSaveFile(std::nullopt);
  EXPECT_FALSE(ExportarXMLSafeTraceAcao(*conn_, log, kRomaneio, kEmpresa));
  // Nothing stored yet for the child manifest's order: a warning, no file.
  prompts.expectSaveFile(dir.filePath("Filho.xml"));
  prompts.expect("Atenção! O XML de Integração Safe Trace ainda não foi gerado! ");
  ExportarXMLSafeTraceAcao(*conn_, log, kRomaneioFilho, kEmpresa);
  EXPECT_FALSE(QFile::exists(dir.filePath("Filho_PED2004.xml")));
  prompts.verify();
}

// Regeneration is requested as well, so the company switch has to stop the whole operation: no
// error and no request.
TEST_F(Monitoring, CompanyWithoutTraceabilityDoesNothing) {
  test::superExec("UPDATE varno_ven.parametros SET integra_safe_trace = 0 WHERE codigo_empresa = 901");
  std::size_t before = safe_->requestCount();
  std::string texto;
  EXPECT_NO_THROW(EnviarRomaneioSafeTrace(*conn_, texto, true, kRomaneio, kEmpresa));
  EXPECT_EQ(safe_->requestCount(), before);
  test::superExec("UPDATE varno_ven.parametros SET integra_safe_trace = 1 WHERE codigo_empresa = 901");
}

// Guards how the sender library is loaded: by full path from the program's folder, so that a
// library of the same name on the search path cannot take its place.
TEST_F(Monitoring, SenderLoadedByAbsolutePathOnly) {
  // The environment does offer a same-named library: a search by name finds the fake
  // (also showing that the earlier sends left no copy of the real one loaded).
  void* byName = dlopen("libDLLSafeTrace.so", RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(byName, nullptr) << "LD_LIBRARY_PATH should offer the fake library";
  using Fn = const char* (*)(const char*, const char*, const char*, const char*);
  // dlsym returns an untyped pointer, so Fn has to match the exported function exactly. The
  // returned text is compared before dlclose, because it may live inside the library.
  EXPECT_STREQ(reinterpret_cast<Fn>(dlsym(byName, "envioXML"))("", "", "", ""), "FAKE");
  dlclose(byName);

  // The system takes the one next to the program and reaches the service.
  safe_->setAnswer("Recebido");
  EXPECT_EQ(ChamarEnvioXMLSafeTrace(safe_->url(), "<pedido/>", "st_user", "st_senha"), "Recebido");
  // A folder without the library is an error, never the fake.
  QTemporaryDir empty;
  try {
    // The last argument replaces the folder in which the library is looked for; the call above
    // leaves it out and uses the program's own folder.
    ChamarEnvioXMLSafeTrace(safe_->url(), "<pedido/>", "st_user", "st_senha", empty.path().toStdString());
    ADD_FAILURE() << "no error";
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "DLLSafeTrace não localizada na raiz da aplicação! Por favor verifique.");
  }
  // An unreachable service is a failure answer.
  doubles::SafeTraceServiceDouble gone;
  // Starting and stopping a second double yields a well-formed address on which nothing listens
  // any more.
  gone.start();
  std::string url = gone.url();
  gone.stop();
  std::string answer = ChamarEnvioXMLSafeTrace(url, "<pedido/>", "u", "p");
  // An unreachable service is reported as text beginning with FALHA, not as an exception.
  // EnviarRomaneioSafeTrace judges answers by that word, so a connection failure takes the same
  // path as a refusal.
  EXPECT_EQ(answer.rfind("FALHA", 0), 0u) << answer;
}
