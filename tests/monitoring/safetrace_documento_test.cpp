// The traceability document completed: carcass entries from the local chain, through an
// intermediate cut and through an allowed database link; registry numbers with their
// leading zeros; the declared encoding; pending on generation, sent only when accepted,
// as the manifest list shows it; the editor's tab.
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTextEdit>

#include "TestDb.h"
#include "doubles/SafeTraceServiceDouble.h"
#include "manifests/U_Romaneio.h"
#include "manifests/U_Romaneio_Detalhe.h"
#include "manifests/U_Romaneio_SafeTrace.h"
#include "monitoring/SafeTrace.h"
#include "monitoring/SafeTraceEntradas.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/ui/Abort.h"
#include "platform/ui/testing/ScriptedPrompts.h"

using namespace varno;
using namespace varno::monitoring;
using varno::uitest::ScriptedModalRunner;
using varno::uitest::ScriptedPrompts;

namespace {

constexpr double kEmpresa = 979, kRomaneio = 9901, kRomaneioCorte = 9902;

// Order 99011 on manifest 9901: one batch (box CX99, production table 700) and two
// invoices. Table 700's production order deboned the quarter batch 79001 (band 2 of
// slaughter record 7911, slaughter batch 7931 of farm 7971 bought by purchase order 7951).
// Order 99021 on manifest 9902: its box's table 710 deboned an intermediate batch made by
// table 720, which deboned the same quarter.
void semeia(const std::string& url) {
  // Several rows come in pairs so that the tests can tell which one is chosen: the two carcass
  // weights, 130.5 and 1250.25, the producer notes 10 and 12, GTA1 and GTA9, and two owners, 7981
  // on the purchase order and 7982 on the farm. Product ST1 has a bar code of its own and another
  // one for company 979 that starts with a zero. CNPJ numbers are stored with punctuation, which
  // the document drops.
  test::superExec(R"SQL(
    INSERT INTO varno_fin.cidade (id_cidade, codigo, descricao, uf, codigo_municipio_ibge, latitude, longitude)
      VALUES (9790, 9790, 'Rio Verde', 'GO', 5218805, '-17.79', '-50.92');
    INSERT INTO varno_fin.cep (cep, logradouro, codigo_cidade) VALUES ('75900000', 'Zona Rural', 9790);
    INSERT INTO varno_fis.empresa (codigo_empresa, razao_social, cgc, sif, uf, cidade)
      VALUES (979, 'Frigorifico Zero', '01.234.567/0001-89', '555', 'GO', 'Rio Verde');
    INSERT INTO varno.usuario_empresa (username, codigo_empresa) VALUES ('ADMIN', 979) ON CONFLICT DO NOTHING;
    INSERT INTO varno_fin.cliente (codigo_cliente, razao_social, tipo_pessoa, cgc, ativo_safe_trace)
      VALUES (97901, 'Rede Zero', 'J', '04.321.000/0001-55', 1);
    INSERT INTO varno_ven.produto (codigo_produto, descricao, codigo_barra)
      VALUES ('ST1', 'Contra-filé maturado porção', '7891000000019')
      ON CONFLICT (codigo_produto) DO UPDATE SET codigo_barra = EXCLUDED.codigo_barra;
    INSERT INTO varno_ven.produto_ean (codigo_empresa, codigo_produto, codigo_ean, padrao)
      VALUES (979, 'ST1', '0789123456780', '13');
    INSERT INTO varno_ven.entidade (id_entidade, nome, ativa) VALUES (97990, 'TRANSP ZERO', 1);
    INSERT INTO varno_ven.transportadora (sequencial_transportadora, razao_social, cgc, gerar_conhecimento_transporte,
                                          id_entidade, utiliza_sistema_monitoramento)
      VALUES (97990, 'TRANSP ZERO', '09.999.999/0001-99', 0, 97990, 0);
    INSERT INTO varno_ven.romaneio (sequencial_romaneio, codigo_empresa, data, situacao, transbordo_carga,
                                    possui_romaneio_transbordo, local_expedicao, tipo_transporte,
                                    sequencial_transportadora, codigo_modalidade_frete)
      VALUES (9901, 979, CURRENT_DATE + time '06:00', 'A', 0, 0, 'L', 'PR', 97990, 0),
             (9902, 979, CURRENT_DATE + time '06:10', 'A', 0, 0, 'L', 'PR', 97990, 0);
    INSERT INTO varno_ven.pedido (sequencial_pedido, numero_pedido, codigo_empresa, data_emissao, situacao,
                                  sequencial_romaneio, codigo_cliente)
      VALUES (99011, 'Z11', 979, CURRENT_DATE, 'F', 9901, 97901), (99021, 'Z21', 979, CURRENT_DATE, 'F', 9902, 97901);
    INSERT INTO varno_ven.item_pedido (sequencial_item_pedido, sequencial_pedido, sequencial_produto,
                                       tipo_unidade_medida, modo_embarque, quantidade, quantidade_original)
      SELECT v.k, v.p, pr.sequencial_produto, 'P', 'L', 10, 10
        FROM (VALUES (990111, 99011), (990211, 99021)) v (k, p), varno_ven.produto pr WHERE pr.codigo_produto = 'ST1';
    INSERT INTO varno_pcp.lote_entrada (id_lote_entrada, numero_caixa, data_producao, data_abate, codigo_sif,
                                        id_tabela_pcp, id_pallet_expedicao, id_quarteio)
      VALUES (99011, 'CX99', TIMESTAMP '2026-12-10 08:00:00', DATE '2026-12-08', 'SIF-CX', 700, 'PAL9', NULL),
             (99021, 'CX98', TIMESTAMP '2026-12-11 08:00:00', DATE '2026-12-08', 'SIF-CX', 710, 'PAL9', NULL),
             (79001, 'Q1', TIMESTAMP '2026-12-09 07:00:00', DATE '2026-12-08', 'SIF-D', 690, NULL, 7901),
             (79101, 'INT1', TIMESTAMP '2026-12-10 07:00:00', NULL, 'SIF-I', 720, NULL, NULL);
    INSERT INTO varno_ven.item_pedido_lote (id_item_pedido_lote, sequencial_item_pedido, id_lote_entrada, peso,
                                            quantidade)
      VALUES (99011, 990111, 99011, 12.5, 1), (99021, 990211, 99021, 8, 1);
    INSERT INTO varno_mat.nota_saida (sequencial_nota_saida, codigo_empresa, nota_saida, serie, sequencial_pedido,
                                      sequencial_romaneio, situacao)
      VALUES (99011, 979, '7001', '1', 99011, 9901, 'I'), (99012, 979, '7002', '1', 99011, 9901, 'I'),
             (99021, 979, '7021', '1', 99021, 9902, 'I');
    INSERT INTO varno_pcp.ordem_producao (id_ordem_producao, id_tabela_pcp) VALUES (7000, 700), (7100, 710), (7200, 720);
    INSERT INTO varno_pec.pesagem_desossa (id_pesagem_desossa, id_ordem_producao, id_lote_entrada, data_movimento)
      VALUES (70001, 7000, 79001, TIMESTAMP '2026-12-09 10:30:00'),
             (71001, 7100, 79101, TIMESTAMP '2026-12-10 11:00:00'),
             (72001, 7200, 79001, TIMESTAMP '2026-12-09 12:00:00');
    INSERT INTO varno_pcp.familia_producao (id_familia_producao, descricao) VALUES (7921, 'TRASEIRO');
    INSERT INTO varno_pcp.quarteio (id_quarteio, id_registro_abate, banda, id_familia_producao) VALUES (7901, 7911, 2, 7921);
    INSERT INTO varno_pec.registro_abate (id_registro_abate, sequencia_abate, sexo, numero_dentes, id_lote_abate,
                                          id_qualidade_carcaca) VALUES (7911, 15, 'M', 4, 7931, 7941);
    INSERT INTO varno_pec.qualidade_carcaca (id_qualidade_carcaca, descricao) VALUES (7941, 'MEDIANA');
    INSERT INTO varno_pec.pesagem_carcaca (id_pesagem_carcaca, id_registro_abate, peso1, peso2)
      VALUES (7911, 7911, 130.5, 1250.25);
    INSERT INTO varno_pec.grupo_especie (id_grupo_especie, descricao) VALUES (7961, 'BOVINO');
    INSERT INTO varno_pec.lote_abate (id_lote_abate, sequencia, data_abate, codigo_empresa, id_pedido_compra_gado,
                                      id_grupo_especie) VALUES (7931, 3, TIMESTAMP '2026-12-08 05:00:00', 979, 7951, 7961);
    INSERT INTO varno_pec.pedido_compra_gado (id_pedido_compra_gado, id_propriedade, id_entidade_proprietario)
      VALUES (7951, 7971, 7981);
    INSERT INTO varno_pec.propriedade_rural (id_propriedade, descricao, nirf, numero_car, cep, id_entidade)
      VALUES (7971, 'FAZENDA BOA VISTA', '1234', 'GO-123', '75900000', 7982);
    INSERT INTO varno_ven.entidade (id_entidade, nome, cpf_cnpj)
      VALUES (7981, 'COMPRADOR PROPRIETARIO', '98765432100'), (7982, 'JOSE DONO', '012.345.678-90');
    INSERT INTO varno_pec.nota_produtor (id_nota_produtor, id_pedido_compra_gado, numero_nota)
      VALUES (1, 7951, 10), (2, 7951, 12);
    INSERT INTO varno_pec.recepcao_gado (id_recepcao_gado, id_pedido_compra_gado, numero_gta)
      VALUES (1, 7951, 'GTA1'), (2, 7951, 'GTA9');
    INSERT INTO varno.unidade (id_unidade, descricao, dblink) VALUES (7991, 'UNIDADE SUL', 'UNIDADE_SUL');
    INSERT INTO varno_ven.item_recepcao_produto (id_item_recepcao_produto, codigo_produto) VALUES (7992, 'ST1');
    INSERT INTO varno_ven.consistencia_item_recepcao (id_consistencia_item_recepcao, id_item_recepcao_produto, id_unidade)
      VALUES (7993, 7992, 7991);
  )SQL");
  // This row switches the integration on for company 979 and points it at the double, whose
  // address is known only once it has been started.
  test::superExec(
      "INSERT INTO varno_ven.parametros (codigo_empresa, frete_padrao, integra_safe_trace, url_safe_trace, "
      "usuario_safe_trace, senha_safe_trace, destinatario_safe_trace) VALUES (979, 0, 1, '" + url +
      "', 'st_user', 'st_senha', 'rastreio@example.com')");
}

// Connection, service double and rows live for the whole suite, and the state of manifest 9901
// carries over from test to test. A test that alters a seeded row puts it back, and
// PendingOnGenerationSentOnlyWhenAccepted needs to come before anything else that stores a
// document for 9901, since it starts from N/A.
class SafeTraceDocumento : public ::testing::Test {
 protected:
  // The double is started before the rows go in because semeia stores its address. ADMIN is the
  // user shown later as the one who generated the document.
  static void SetUpTestSuite() {
    conn_ = new db::Connection("Data_Base");
    conn_->setParamLines({"SERVER NAME=" + test::host() + ":" + test::port(), "DATABASE NAME=" + test::databaseName(),
                          "USER NAME=ADMIN", "PASSWORD=" + test::password("ADMIN")});
    conn_->open();
    safe_ = new doubles::SafeTraceServiceDouble;
    safe_->start();
    semeia(safe_->url());
  }
  static void TearDownTestSuite() {
    safe_->stop();
    delete safe_;
    delete conn_;
  }
  // The list of allowed links belongs to the process, so it is emptied here and a test starts with
  // no link allowed, whatever ran before.
  void SetUp() override { setLinksPermitidosSafeTrace({}); }
  // Reads the stored state straight from the table, where P is pending and E is sent, so it checks
  // the database and not what a screen shows.
  static std::string situacao(double romaneio) {
    return db::scalar(*conn_, "SELECT SITUACAO FROM VARNO_VEN.SAFETRACE WHERE SEQUENCIAL_ROMANEIO = :R",
                      {{"R", romaneio}})
        .asString();
  }
  static db::Connection* conn_;
  static doubles::SafeTraceServiceDouble* safe_;
};
// Null until SetUpTestSuite fills them, so nothing connects while the program is still loading.
db::Connection* SafeTraceDocumento::conn_ = nullptr;
doubles::SafeTraceServiceDouble* SafeTraceDocumento::safe_ = nullptr;

TEST_F(SafeTraceDocumento, AnOrderWithOneBatchAndTwoInvoicesHoldsItsCarcassEntries) {
  auto doc = GerarDadosSafeTrace(*conn_, 0, kRomaneio);
  ASSERT_EQ(doc->list("pedidos").size(), 1u);
  const WireObject& p = *doc->list("pedidos")[0];
  EXPECT_EQ(p.list("caixas").size(), 2u);  // the batch once per invoice
  // Boxes are multiplied by the invoices, one batch times two invoices giving two, but the carcass
  // entry isn't: one quarter deboned once gives one entry.
  ASSERT_EQ(p.list("entradas").size(), 1u);
  EXPECT_EQ(p.text("tipoProteina"), "BOVINO");
  const WireObject& e = *p.list("entradas")[0];
  // Not all names say where a value comes from: numeroPedido holds production table 700,
  // loteDesossa the deboning weighing 70001, and sifDesossa the SIF of quarter batch 79001, not
  // the SIF-CX of the box. Times keep the stored clock time with UTC added. Of the two producer
  // notes and the two GTAs, the row with the higher number is expected, which also has the higher
  // id. The blank in front of 1,250.250 is part of the value.
  const std::vector<std::pair<std::string, std::string>> esperado = {
      {"numeroPedido", "700"},
      {"dataAbate", "2026-12-08 05:00:00 UTC"},
      {"loteAbate", "3"},
      {"sequencialAbateLote", "15"},
      {"sexo", "M"},
      {"idBanda", "2"},
      {"acabamento", "MEDIANA"},
      {"pesoCarcacaQuente", " 1,250.250"},  // band 2
      {"dataDesossa", "2026-12-09 10:30:00 UTC"},
      {"loteDesossa", "70001"},
      {"nomeQuarto", "TRASEIRO"},
      {"sifFrigorifico", "555"},
      {"razaosocialFrigorifico", "Frigorifico Zero"},
      {"cnpjFrigorifico", "01234567000189"},  // the leading zero stays
      {"ufFrigorifico", "GO"},
      {"municipioFrigorifico", "Rio Verde"},
      {"nomePropriedade", "FAZENDA BOA VISTA"},
      {"razaoSocialPropriedade", "JOSE DONO"},  // no farm CNPJ: the owner
      {"cnpjPropriedade", "01234567890"},
      {"ufPropriedade", "GO"},
      {"nirfPropriedade", "1234"},
      {"municipioPropriedade", "Rio Verde"},
      {"latitudePropriedade", "-17.79"},
      {"longitudePropriedade", "-50.92"},
      {"CAR", "GO-123"},
      {"codPropriedade", "7971"},
      {"nfPropriedade", "12"},
      {"GTA", "GTA9"},
      {"sifDesossa", "SIF-D"},
  };
  for (const auto& [campo, valor] : esperado) EXPECT_EQ(e.text(campo), valor) << campo;
  EXPECT_EQ(e.integer("qtdeDentes"), 4);
  EXPECT_EQ(e.integer("codigoArquivo"), 1);

  // Registry numbers keep their leading zeros in the boxes too.
  const WireObject& cx = *p.list("caixas")[0];
  // The code is the one registered for company 979 in produto_ean; the product's own bar code,
  // 7891000000019, and its key ST1 are both passed over.
  EXPECT_EQ(cx.text("codigoProduto"), "0789123456780");
  EXPECT_EQ(cx.text("cnpjDestino"), "04321000000155");

  // The written document says how it is encoded and carries the entries.
  std::string xml = GerarEnvelopeSafeTrace(p);
  EXPECT_EQ(xml.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>", 0), 0u) << xml.substr(0, 60);
  pugi::xml_document d;
  ASSERT_TRUE(d.load_string(xml.c_str()));
  // GerarEnvelopeSafeTrace was given one order and not the whole document, so pedido is the root
  // element here.
  EXPECT_STREQ(d.child("pedido").child("entradas").child("entrada").child("cnpjFrigorifico").text().get(),
               "01234567000189");
  EXPECT_STREQ(d.child("pedido").child("caixas").child("caixa").child("codigoProduto").text().get(), "0789123456780");
}

// Box batch 99021 was made by table 710, whose weighing 71001 deboned batch 79101. That batch has
// no quarter of its own but was made by table 720, whose weighing 72001 deboned quarter batch
// 79001. The entry therefore names 720 and 72001, the step where the carcass was cut, and not 710
// and 71001.
TEST_F(SafeTraceDocumento, EntriesThroughAnIntermediateCut) {
  auto doc = GerarDadosSafeTrace(*conn_, 0, kRomaneioCorte);
  ASSERT_EQ(doc->list("pedidos").size(), 1u);
  const WireObject& p = *doc->list("pedidos")[0];
  ASSERT_EQ(p.list("entradas").size(), 1u);
  const WireObject& e = *p.list("entradas")[0];
  EXPECT_EQ(e.text("numeroPedido"), "720");  // the intermediate production table
  EXPECT_EQ(e.text("loteDesossa"), "72001");  // the first deboning
  EXPECT_EQ(e.text("dataDesossa"), "2026-12-09 12:00:00 UTC");
  // The direct path above names the farm's entity 7982 for the same purchase order; through the
  // intermediate cut it is 7981, so a change to the owner lookup has to keep the two paths apart.
  EXPECT_EQ(e.text("razaoSocialPropriedade"), "COMPRADOR PROPRIETARIO");  // the purchase order's owner
  EXPECT_EQ(e.text("cnpjPropriedade"), "98765432100");
}

TEST_F(SafeTraceDocumento, TheUnitsDatabaseLinkMustBeAnAllowedName) {
  EXPECT_FALSE(LinkPermitidoSafeTrace("UNIDADE_SUL"));
  // Two conditions have to hold: the name is on the list, compared without regard to case, and it
  // is a plain identifier. Entries with blanks or semicolons can be listed but are still refused.
  setLinksPermitidosSafeTrace({"unidade_sul", "X;DROP TABLE T", "A B"});
  EXPECT_TRUE(LinkPermitidoSafeTrace("UNIDADE_SUL"));
  EXPECT_TRUE(LinkPermitidoSafeTrace("unidade_sul"));
  EXPECT_FALSE(LinkPermitidoSafeTrace("X;DROP TABLE T"));  // listed, but no plain name
  EXPECT_FALSE(LinkPermitidoSafeTrace("A B"));
  EXPECT_FALSE(LinkPermitidoSafeTrace("OUTRA"));

  // Ties box batch 99011 to reception item 7992, whose consistency row leads to unit 7991 and its
  // link UNIDADE_SUL; from here on, generating manifest 9901 needs that link.
  test::superExec("UPDATE varno_pcp.lote_entrada SET id_item_recepcao_produto = 7992 WHERE id_lote_entrada = 99011");
  // The list set above still holds unidade_sul, so it is emptied to bring about the refusal.
  setLinksPermitidosSafeTrace({});
  try {
    GerarDadosSafeTrace(*conn_, 0, kRomaneio);
    ADD_FAILURE() << "a link that is not allowed was used";
  } catch (const std::exception& e) {
    const std::string m = e.what();
    EXPECT_EQ(m.rfind("Erro na geração dos dados de Integração Safe Trace: ", 0), 0u) << m;
    EXPECT_NE(m.find("\"UNIDADE_SUL\""), std::string::npos) << m;
  }
  // A hostile name in the unit's row is refused even when something like it is listed.
  test::superExec("UPDATE varno.unidade SET dblink = 'UNIDADE_SUL a, VARNO.X' WHERE id_unidade = 7991");
  setLinksPermitidosSafeTrace({"UNIDADE_SUL a, VARNO.X"});
  EXPECT_THROW(GerarDadosSafeTrace(*conn_, 0, kRomaneio), std::runtime_error);
  test::superExec("UPDATE varno.unidade SET dblink = 'UNIDADE_SUL' WHERE id_unidade = 7991");
  setLinksPermitidosSafeTrace({"UNIDADE_SUL"});
  // The batch still has its local table 700, so the quarter can be reached locally as well as
  // through the link; both must end up as one entry.
  auto doc = GerarDadosSafeTrace(*conn_, 0, kRomaneio);
  EXPECT_EQ(doc->list("pedidos")[0]->list("entradas").size(), 1u);  // the same quarter, once
  // Without this, later tests would throw when they generate manifest 9901, since SetUp empties
  // the list of allowed links.
  test::superExec("UPDATE varno_pcp.lote_entrada SET id_item_recepcao_produto = NULL WHERE id_lote_entrada = 99011");
}

// The manifest list's column as the list reads it.
std::string colunaLista(double romaneio) {
  ScriptedPrompts nenhum;
  db::exec("SELECT varno_pkg_varno.set_empresa(979)");
  manifests::TF_Romaneio lista;
  // F_Romaneio points at a form on the stack, so it is set back to null before this function
  // returns.
  manifests::F_Romaneio = &lista;
  lista.showForm();
  std::string v;
  // If the manifest is not in the list the text stays empty, and the caller's comparison fails
  // instead of reading another row.
  if (lista.Q_Romaneio.locate("SEQUENCIAL_ROMANEIO", db::Value(romaneio)))
    v = lista.Q_Romaneio.fieldByName("SITUACAO_SAFETRACE").asString();
  manifests::F_Romaneio = nullptr;
  return v;
}

// The state goes from N/A to P on storing, stays P when the service fails, turns to E on an
// accepted answer and drops back to P when the document is stored again. The manifest, its order
// and the list column are checked together so that they don't drift apart.
TEST_F(SafeTraceDocumento, PendingOnGenerationSentOnlyWhenAccepted) {
  EXPECT_EQ(colunaLista(kRomaneio), "N/A");
  GravarXMLSafeTrace(*conn_, *GerarDadosSafeTrace(*conn_, 0, kRomaneio), kRomaneio);
  EXPECT_EQ(situacao(kRomaneio), "P");
  EXPECT_EQ(db::scalar(*conn_, "SELECT SITUACAO FROM VARNO_VEN.SAFETRACE_PEDIDO WHERE SEQUENCIAL_PEDIDO = 99011")
                .asString(),
            "P");
  EXPECT_EQ(colunaLista(kRomaneio), "Pendente");

  safe_->setFailure(doubles::Failure::Http500);
  // What is sent is the stored text, read back from the database, and not a document generated
  // afresh.
  std::string texto = LerXMLSafeTrace(*conn_, kRomaneio);
  // The error has to reach the caller, and the state must be untouched so that the manifest can be
  // sent again.
  EXPECT_THROW(EnviarRomaneioSafeTrace(*conn_, texto, false, kRomaneio, kEmpresa), std::runtime_error);
  EXPECT_EQ(situacao(kRomaneio), "P");
  EXPECT_EQ(colunaLista(kRomaneio), "Pendente");

  // safe_ is shared by the suite, so the failure is cleared here both for the retry and for the
  // tests that follow.
  safe_->setFailure(doubles::Failure::None);
  safe_->setAnswer("OK");
  texto = LerXMLSafeTrace(*conn_, kRomaneio);
  EnviarRomaneioSafeTrace(*conn_, texto, false, kRomaneio, kEmpresa);
  EXPECT_EQ(situacao(kRomaneio), "E");
  EXPECT_EQ(colunaLista(kRomaneio), "Enviado");
  EXPECT_EQ(db::scalar(*conn_, "SELECT SITUACAO FROM VARNO_VEN.SAFETRACE_PEDIDO WHERE SEQUENCIAL_PEDIDO = 99011")
                .asString(),
            "E");
  // Regenerating makes it pending again.
  GravarXMLSafeTrace(*conn_, *GerarDadosSafeTrace(*conn_, 0, kRomaneio), kRomaneio);
  EXPECT_EQ(situacao(kRomaneio), "P");
}

TEST_F(SafeTraceDocumento, ACompanyWithoutTraceabilityIsToldSo) {
  struct Linhas : ProgressLog {
    std::vector<std::string> l;
    void AdicionarLinhaProgresso(const std::string& t, const std::string&) override { l.push_back(t); }
  } log;
  test::superExec("UPDATE varno_ven.parametros SET integra_safe_trace = 0 WHERE codigo_empresa = 979");
  {
    ScriptedPrompts p;
    // Answered with yes so that the missing integration, and not the user, is what stops the
    // sending.
    p.expect("Deseja transmitir o xml gerado?", ui::mrYes);
    EnviarXMLSafeTrace(*conn_, log, kRomaneio, kEmpresa);
  }
  // Restored before the first ASSERT, which would leave the test with the integration still off
  // for the next one.
  test::superExec("UPDATE varno_ven.parametros SET integra_safe_trace = 1 WHERE codigo_empresa = 979");
  ASSERT_FALSE(log.l.empty());
  EXPECT_EQ(log.l.back(), "A empresa não utiliza a integração Safe Trace: nada foi enviado.");
  for (const auto& x : log.l) EXPECT_EQ(x.find("enviado com sucesso"), std::string::npos) << x;
}

TEST_F(SafeTraceDocumento, TheEditorShowsTheTabAndItsActions) {
  ScriptedPrompts prompts;
  db::exec("SELECT varno_pkg_varno.set_empresa(979)");
  auto lista = std::make_unique<manifests::TF_Romaneio>();
  manifests::F_Romaneio = lista.get();
  lista->showForm();
  // The edit button opens the row the list stands on, so the list is moved to manifest 9901 first.
  ASSERT_TRUE(lista->Q_Romaneio.locate("SEQUENCIAL_ROMANEIO", db::Value(kRomaneio)));
  ScriptedModalRunner r;
  bool rodou = false;
  // The body runs later, from inside B_Altera->click(), when the runner meets a modal form of this
  // name; that name is also what makes the static_cast below valid.
  r.once("F_Romaneio_Detalhe", [&](ui::Form& f) {
    rodou = true;
    auto& ed = static_cast<manifests::TF_Romaneio_Detalhe&>(f);
    auto& abas = ed.componentRef<QTabWidget>("PageControl1");
    EXPECT_TRUE(abas.isTabVisible(abas.indexOf(&ed.componentRef<QWidget>("TabSafeTrace"))));
    manifests::TabSafeTraceRomaneio* aba = manifests::AbaSafeTrace(ed);
    ASSERT_TRUE(aba);
    abas.setCurrentWidget(&ed.componentRef<QWidget>("TabSafeTrace"));
    // A prompt is scripted before the click that raises it, because the click doesn't return until
    // the question is answered.
    prompts.expect("Confirma a geração do XML Integração SafeTrace?", ui::mrYes);
    aba->btnRegrarXMLSafeTrace->click();
    EXPECT_NE(aba->richPregressoSafeTrace->toPlainText().indexOf(
                  "Pedido: 99011 XML de Integração SafeTrace gerado com sucesso!"),
              -1)
        << aba->richPregressoSafeTrace->toPlainText().toStdString();
    EXPECT_EQ(aba->txtSituacaoSafeTrace->text(), "Pendente");
    EXPECT_EQ(aba->txtUsuarioGeracaoSafeTrace->text(), "ADMIN");
    prompts.expect("Atenção! Com esta operação a situação da integração será alterada para Enviado. Confirma?",
                   ui::mrYes);
    aba->btnMarcarEnviadoSafeTrace->click();
    EXPECT_EQ(aba->txtSituacaoSafeTrace->text(), "Enviado");
    if (lista->Q_Romaneio.isEditing()) lista->Q_Romaneio.cancel();
    ed.setModalResult(ui::mrCancel);
  });
  lista->B_Altera->click();
  // Checks inside the callback count for nothing if it never ran; this flag proves that it did.
  EXPECT_TRUE(rodou);
  r.verify();
  // Still E after the cancelled edit, so the two buttons store their result on their own and not
  // through the list's open row.
  EXPECT_EQ(situacao(kRomaneio), "E");
  lista.reset();
  manifests::F_Romaneio = nullptr;
}

}  // namespace
