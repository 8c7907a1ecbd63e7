/*
 * Runs the actions offered on an order (cancel, move to another company, delete, look up the stock
 * balance) against a real database and reads the rows back to see what changed. Dialogs and
 * questions are answered by ScriptedModalRunner and ScriptedPrompts, and the card checkout is
 * replaced by a double that logs its calls. The orders are seeded once and shared by the tests, so
 * a test that alters shared rows, rights or the double's answers has to put them back or reset
 * them before use. ConsultaSaldo reuses the same fixture and session and adds the stock
 * allotments.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QLabel>
#include <QToolButton>
#include <chrono>
#include <future>
#include <memory>
#include <thread>

#include "TestDb.h"
#include "common/RotinasBanco.h"
#include "orders/U_DigitacaoPedido.h"
#include "orders/U_DigitacaoPedidoAcoes.h"
#include "orders/U_DigitacaoPedidoCancelamento.h"
#include "orders/U_DigitacaoPedidoConsultaSaldo.h"
#include "orders/U_DigitacaoPedidoExclusao.h"
#include "orders/U_DigitacaoPedidoMover.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/ui/Abort.h"
#include "platform/ui/testing/ScriptedPrompts.h"

using namespace varno;
using namespace varno::orders;
using uitest::ScriptedModalRunner;
using uitest::ScriptedPrompts;

namespace {

// The expected texts carry accents, so they are decoded as UTF-8 before being compared with what a
// form or prompt shows.
QString u(const char* s) { return QString::fromUtf8(s); }

// Reads a single value back through db::scalar. Preparing rows is left to test::superExec, which
// takes several statements at once.
db::Value super(const std::string& sql) { return db::scalar(sql); }

// Card checkout double: records the calls, answers as told, may throw.
struct CheckoutFalso : CheckoutCancelamento {
  // The dialog creates its own checkout object through CriaCheckout and the test never holds it,
  // so the log and the answers are static. They therefore outlive a test and need resetting.
  static inline std::vector<std::string> chamadas;
  // "OK" means the payment was found, and the void then follows. With another text the dialog
  // skips the void and goes on to delete the link.
  static inline std::string respostaConsulta = "OK";
  // Handed back through the lookup's out parameter. The payment test puts an orderNumber in it for
  // the order whose number is not stored yet.
  static inline std::string jsonConsulta;
  static inline bool falhaExclusao = false;
  // A reply saying the transaction is already cancelled counts as success: the tests that keep
  // this default expect the order to end up cancelled. SetUp does not reset this field, so a test
  // that changes it must restore it.
  static inline std::string respostaCancelamento = "A Transação já está cancelado no sistema Cielo, Verifique.";
  // "OK" lets the cancellation go on; the refusal test puts an error text here. Like the reply
  // above, it is not reset by SetUp.
  static inline std::string respostaExclusao = "OK";
  std::string ConsultarPagamentoIDLink(const std::string& id, std::string& json) override {
    // The call is logged before it is answered, together with the id it received, so a test can
    // compare both the order of the calls and their arguments.
    chamadas.push_back("ConsultarPagamentoIDLink " + id);
    json = jsonConsulta;
    return respostaConsulta;
  }
  std::string CancelarTransacao(const std::string& id, std::string&) override {
    // The second argument is left unnamed and untouched; the dialog's decision rests on the
    // returned text.
    chamadas.push_back("CancelarTransacao " + id);
    return respostaCancelamento;
  }
  std::string ExcluirLinkPagamento(const std::string& id, std::string&) override {
    // Logged before the possible throw, so a failing deletion still shows up in the list of calls.
    chamadas.push_back("ExcluirLinkPagamento " + id);
    if (falhaExclusao) throw std::runtime_error("link recusado");
    return respostaExclusao;
  }
  // Looks for the quoted name, a colon and an opening quote, and returns the text up to the next
  // quote. With {"orderNumber":"ON3-PAGO"} and orderNumber, the key is found at position 1 and is
  // 15 characters long, so the value starts at 16, ends before the quote at 24 and gives ON3-PAGO.
  // A missing name gives an empty string. Spaces after the colon, numbers and escaped quotes are
  // not handled, so test JSON has to keep to this form.
  std::string getCamposJsonString(const std::string& json, const std::string& value) override {
    const std::string chave = "\"" + value + "\":\"";
    const auto p = json.find(chave);
    if (p == std::string::npos) return "";
    const auto ini = p + chave.size();
    return json.substr(ini, json.find('"', ini) - ini);
  }
};

// "Data_Base" is the seller's session (VENDEDOR), allowed in companies 901 and 902.
class AcoesPedido : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // ConsultaSaldo calls this set-up again for its own suite. The early return keeps the first
    // session and avoids inserting the same keys twice; the fixture has no suite teardown, so
    // conn_ is still set by then.
    if (conn_) return;
    conn_ = new db::Connection("Data_Base");
    // No company is set on the session here, unlike in the editor's fixture; SetUp chooses 901
    // through the list instead.
    conn_->setParamLines({"SERVER NAME=" + test::host() + ":" + test::port(),
                          "DATABASE NAME=" + test::databaseName(), "USER NAME=VENDEDOR",
                          "PASSWORD=" + test::password("VENDEDOR"), "LANGUAGE=1"});
    conn_->open();
    // The three companies differ in permission and filter kind: 901 has 'R', 902 has 'E', and 903
    // has none and is not open to VENDEDOR. The three species split the cancellation paths: 31 is
    // not a card, 32 is a card with tipo_integracao_api 1, and 33 is a card with 0. Reason 1 is
    // there to prove that the dialog leaves it out.
    test::superExec(R"(
      INSERT INTO varno_fis.empresa (codigo_empresa, razao_social) VALUES (901, 'Carnes Acoes'), (902, 'Filial Dois'),
        (903, 'Sem Permissao');
      INSERT INTO varno_ven.parametros (codigo_empresa, tipo_nome_cliente, filtro_digitacao_pedido)
        VALUES (901, 'R', 'R'), (902, 'F', 'E'), (903, 'R', NULL);
      INSERT INTO varno.usuario_empresa (username, codigo_empresa) VALUES ('VENDEDOR', 901), ('VENDEDOR', 902);
      INSERT INTO varno_rh.funcionario (codigo_funcionario, nome, username, visualizar_pedidos, cancelar_pedido)
        VALUES (9301, 'Vendedor', 'VENDEDOR', 1, 1) ON CONFLICT DO NOTHING;
      -- entity codes (731, 732) differ from the agent's and the customer's codes (31)
      INSERT INTO varno_ven.entidade (id_entidade, nome, codigo_entidade)
        VALUES (31, 'Agente Trinta e Um', 731), (32, 'Cliente Acoes Ltda', 732);
      INSERT INTO varno_fin.representante (codigo_representante, nome_fantasia, id_entidade) VALUES (31, 'AGENTE 31', 31);
      INSERT INTO varno_ven.tabela_preco (sequencial_tabela_preco, numero_tabela, descricao) VALUES (31, 31, 'Tabela');
      INSERT INTO varno_ven.condicao_pagamento (sequencial_condicao_pagamento, codigo_condicao_pagamento, descricao)
        VALUES (31, 31, '28 dias');
      INSERT INTO varno_ven.categoria_pedido (sequencial_categoria_pedido, descricao) VALUES (31, 'Venda');
      INSERT INTO varno_fin.especie_cobranca (id_especie_cobranca, descricao, tipo, tipo_integracao_api)
        VALUES (31, 'Boleto', 'CO', NULL), (32, 'Cartao', 'CT', 1), (33, 'Cartao Maquina', 'CT', 0);
      INSERT INTO varno_fin.regiao_venda (sequencial_regiao_venda, descricao) VALUES (31, 'Oeste');
      INSERT INTO varno_fin.cliente (codigo_cliente, razao_social, nome_fantazia, cgc, sequencial_regiao_venda,
                                     id_entidade)
        VALUES (31, 'Cliente Acoes Ltda', 'ACOES', '11222333000181', 31, 32);
      INSERT INTO varno_ven.motivo_cancelamento (sequencial_motivo_cancelamento, descricao)
        VALUES (1, 'Sistema'), (2, 'Desistencia'), (3, 'Preco');
      INSERT INTO varno_ven.equipe_venda (id_equipe_venda, codigo_equipe_venda, descricao) VALUES (31, 7, 'Equipe Sete');
      INSERT INTO varno_ven.produto (codigo_produto, descricao) VALUES ('5', 'Picanha'), ('12', 'Alcatra'), ('77', 'Costela');
    )");
    // key, species, closed, status, manifest, link, order number
    const char* pedidos[] = {
        "(2001, 31, 1, 'A', NULL, NULL, NULL)",   // ordinary order
        "(2002, 32, 1, 'A', NULL, NULL, NULL)",   // card order whose link was never created
        "(2003, 32, 1, 'A', NULL, 'L3', NULL)",   // link, payment not known yet
        "(2004, 32, 1, 'A', NULL, 'L4', 'ON4')",  // link and payment
        "(2005, 33, 1, 'A', NULL, 'L5', 'ON5')",  // card without the checkout API
        "(2006, 32, 1, 'A', NULL, 'L6', 'ON6')",  // the link deletion fails
        "(2007, 31, 1, 'A', 88, NULL, NULL)",     // on a manifest
        "(2008, 31, 0, 'A', NULL, NULL, NULL)",   // open
        "(2009, 31, 1, 'C', NULL, NULL, NULL)",   // cancelled
        "(2010, 31, 1, 'A', NULL, NULL, NULL)",   // sent to route planning
        "(2011, 31, 1, 'A', NULL, NULL, NULL)",   // deleted in a test
        "(2012, 31, 1, 'A', NULL, NULL, NULL)",   // moved in a test
        "(2013, 31, 1, 'A', NULL, NULL, NULL)",   // not moved: no target company
    };
    // Each tuple becomes one INSERT that selects from a one-row VALUES list, so the key can serve
    // both as the order's key and, cast to text, as its number. The casts on r, l and o are needed
    // because a bare NULL there has no type of its own. For example, the 2007 tuple gives order
    // 2007, number '2007', species 31, closed, status 'A', on manifest 88.
    std::string ins;
    for (const char* p : pedidos)
      ins += std::string(
                 "INSERT INTO varno_ven.pedido (sequencial_pedido, numero_pedido, codigo_empresa, codigo_cliente, "
                 "codigo_representante, sequencial_tabela_preco, sequencial_regiao_venda, sequencial_categoria_pedido, "
                 "sequencial_condicao_pagamento, id_especie_cobranca, fechado, situacao, sequencial_romaneio, id_link, "
                 "order_number_link, data_emissao, usuario_digitacao) "
                 "SELECT v.k, v.k::text, 901, 31, 31, 31, 31, 31, 31, v.e, v.f, v.s, v.r::numeric, v.l::varchar, "
                 "v.o::varchar, trunc(sysdate()), 'VENDEDOR' FROM (VALUES ") +
             p + ") v(k, e, f, s, r, l, o);\n";
    // The orders have to exist before the items, integration rows and routing lines that name them
    // are inserted.
    test::superExec(ins);
    // Order 2011 gets two items and two integration rows and order 2001 one of each, so a deletion
    // that reaches too far shows in the counts. Order 2010 has a routing line in each of two
    // companies: 501 for 901 and 502 for 902.
    test::superExec(R"(
    )" + test::itensComoTela("(3101, 2011, '5', 2, 10, 'U'), (3102, 2011, '12', 1, 20, 'U'), (3103, 2001, '5', 1, 10, 'U'), "
                             "(3104, 2012, '5', 3, 15, 'U'), (3105, 2012, '77', 1, 8, 'U')") + R"(
      INSERT INTO varno_ven.pedido_integracao (id_pedido_integracao, sequencial_pedido) VALUES (1, 2011), (2, 2011), (3, 2001);
      INSERT INTO varno_ven.retorno_roteirizador_pedido (id_retorno_roteirizador_pedido, id_retorno_roteirizador,
                                                         sequencial_pedido, codigo_empresa)
        VALUES (501, 50, 2010, 901), (502, 50, 2010, 902);
      INSERT INTO varno_ven.romaneio (sequencial_romaneio, codigo_empresa, data) VALUES (88, 901, trunc(sysdate()));
    )");
  }
  void SetUp() override {
    // The double's state is static, so what an earlier test logged or set would otherwise be seen
    // here.
    CheckoutFalso::chamadas.clear();
    CheckoutFalso::respostaConsulta = "OK";
    CheckoutFalso::jsonConsulta.clear();
    CheckoutFalso::falhaExclusao = false;
    // Every checkout the dialog asks for is now a new double, and they share their answers and log
    // through the static fields. No test in this fixture reaches a real card service by this
    // route.
    TF_DigitacaoPedidoCancelamento::CriaCheckout = [] {
      return std::unique_ptr<CheckoutCancelamento>(new CheckoutFalso);
    };
    lista_ = std::make_unique<TF_DigitacaoPedido>();
    // The dialogs can find the current list through this global, so it has to point at the new
    // form before a test opens one of them.
    F_DigitacaoPedido = lista_.get();
    lista_->selecionaEmpresa(901);
  }
  void TearDown() override { lista_.reset(); }

  // The list on one order of company 901.
  void abre(double pedido) {
    // The seeded orders are dated with the database's sysdate, so the date is taken from
    // RetornaDataHoraServidor rather than from the local clock.
    lista_->ConsultaPedidoRomaneio(901, pedido, 31, common::RetornaDataHoraServidor().date());
    // A failed ASSERT leaves this helper but not the test that called it, so later lines may still
    // run; the order key in the message tells which lookup failed.
    ASSERT_EQ(lista_->MainTable.recordCount(), 1) << pedido;
  }
  static std::string situacao(int pedido) {
    // Joins status and cancellation reason into one text: "A/-" is an active order without a
    // reason, "C/2" one cancelled for reason 2.
    return super("SELECT situacao || '/' || NVL(TO_CHAR(sequencial_motivo_cancelamento), '-') FROM "
                 "varno_ven.pedido WHERE sequencial_pedido = " + std::to_string(pedido)).asString();
  }
  // Runs the reason dialog for the order choosing the reason (0: the blank one).
  void cancela(int pedido, double motivo, ScriptedPrompts& prompts) {
    // The handler must be registered before showModal, because it runs inside that call in place
    // of the user.
    ScriptedModalRunner runner;
    runner.on("F_DigitacaoPedidoCancelamento", [&](ui::Form& f) {
      auto& d = static_cast<TF_DigitacaoPedidoCancelamento&>(f);
      // The reason is picked by the key stored as item data, not by its position, since the combo
      // starts with a blank entry whose key is 0.
      d.cmbMotivo->setCurrentIndex(d.cmbMotivo->findData(motivo));
      uitest::click(f, "btnConfirmar");
    });
    TF_DigitacaoPedidoCancelamento d;
    // The dialog works on the order named here, so it is set before the form is shown.
    d.pedido = pedido;
    d.showModal();
    (void)prompts;
  }

  // Shared with ConsultaSaldo through inheritance, which is what lets the set-up see that the work
  // has been done.
  static db::Connection* conn_;
  std::unique_ptr<TF_DigitacaoPedido> lista_;
};
db::Connection* AcoesPedido::conn_ = nullptr;

// ------------------------------------------------------------ routing link, deletion, audit

TEST_F(AcoesPedido, RoutingLinkIsReadPerCompanyAndDeletedOneLineAtATime) {
  // An order without a routing line gives zeros in both fields rather than an error.
  const TRetornoPedido sem = verificaPedidoTemRoteirizador(901, 2001);
  EXPECT_EQ(sem.idRoteirizador, 0);
  EXPECT_EQ(sem.idRoteirizadorPedido, 0);
  const TRetornoPedido com = verificaPedidoTemRoteirizador(901, 2010);
  EXPECT_EQ(com.idRoteirizador, 50);
  EXPECT_EQ(com.idRoteirizadorPedido, 501);
  excluiPedidoRoteirizador(901, 502);  // the line belongs to the other company: kept
  EXPECT_EQ(super("SELECT count(*) FROM varno_ven.retorno_roteirizador_pedido WHERE sequencial_pedido = 2010").asInteger(), 2);
  excluiPedidoRoteirizador(902, 502);
  EXPECT_EQ(super("SELECT count(*) FROM varno_ven.retorno_roteirizador_pedido WHERE sequencial_pedido = 2010").asInteger(), 1);
  EXPECT_EQ(verificaPedidoTemRoteirizador(901, 2010).idRoteirizadorPedido, 501);
}

TEST_F(AcoesPedido, DeletingAnOrderTakesItsItemsAndIntegrationRowsAndNothingElse) {
  // Deletes the integration rows of the order alone; the order itself must remain, as the next two
  // checks show.
  excluiIntegracao(0, 2001);
  EXPECT_EQ(super("SELECT count(*) FROM varno_ven.pedido_integracao WHERE sequencial_pedido = 2001").asInteger(), 0);
  EXPECT_EQ(super("SELECT count(*) FROM varno_ven.pedido WHERE sequencial_pedido = 2001").asInteger(), 1);

  excluiPedido(902, 2011);  // no order 2011 in company 902: nothing of company 901's order goes
  EXPECT_EQ(super("SELECT count(*) FROM varno_ven.item_pedido WHERE sequencial_pedido = 2011").asInteger(), 2);
  EXPECT_EQ(super("SELECT count(*) FROM varno_ven.pedido_integracao WHERE sequencial_pedido = 2011").asInteger(), 2);
  EXPECT_EQ(super("SELECT count(*) FROM varno_ven.pedido WHERE sequencial_pedido = 2011").asInteger(), 1);
  // A failure at the last step (a row elsewhere still names the order) leaves the whole order.
  test::superExec("CREATE TABLE public.referencia_pedido (sequencial_pedido numeric REFERENCES varno_ven.pedido);"
                  "INSERT INTO public.referencia_pedido VALUES (2011)");
  // The foreign key makes the delete of the order row fail after its items and integration rows
  // have gone. Unchanged counts of 2 and 2 afterwards show that the steps share one transaction
  // and that it was rolled back.
  EXPECT_THROW(excluiPedido(901, 2011), db::DbError);
  EXPECT_EQ(super("SELECT count(*) FROM varno_ven.item_pedido WHERE sequencial_pedido = 2011").asInteger(), 2);
  EXPECT_EQ(super("SELECT count(*) FROM varno_ven.pedido_integracao WHERE sequencial_pedido = 2011").asInteger(), 2);
  // The failure must also close the transaction. A session left inside it would affect the
  // statements that follow, including the second attempt below.
  EXPECT_FALSE(db::Connection::byName("Data_Base").inTransaction());
  // With the reference gone, the same call has to succeed, so the table was the sole reason for
  // the failure.
  test::superExec("DROP TABLE public.referencia_pedido");
  excluiPedido(901, 2011);
  EXPECT_EQ(super("SELECT count(*) FROM varno_ven.item_pedido WHERE sequencial_pedido = 2011").asInteger(), 0);
  EXPECT_EQ(super("SELECT count(*) FROM varno_ven.pedido_integracao WHERE sequencial_pedido = 2011").asInteger(), 0);
  EXPECT_EQ(super("SELECT count(*) FROM varno_ven.pedido WHERE sequencial_pedido = 2011").asInteger(), 0);
  EXPECT_EQ(super("SELECT count(*) FROM varno_ven.item_pedido WHERE sequencial_pedido = 2001").asInteger(), 1);
}

TEST_F(AcoesPedido, DeletingAnOrderWaitsForAnItemSavedMeanwhileAndTakesItToo) {
  // A separate order is created because it is deleted at the end. It starts with one saved item,
  // 3106; the other session adds a second one, 3107.
  test::superExec("INSERT INTO varno_ven.pedido (sequencial_pedido, numero_pedido, codigo_empresa, codigo_cliente, "
                  "codigo_representante, sequencial_tabela_preco, sequencial_regiao_venda, sequencial_categoria_pedido, "
                  "sequencial_condicao_pagamento, id_especie_cobranca, fechado, situacao, data_emissao, "
                  "usuario_digitacao) VALUES (2014, '2014', 901, 31, 31, 31, 31, 31, 31, 31, 0, 'A', trunc(sysdate()), "
                  "'VENDEDOR');" +
                  test::itensComoTela("(3106, 2014, '5', 1, 10, 'U')"));
  // Another desk saves an item of the order: it holds the order's lock as item saves do.
  db::Connection outra("OutraMesa");
  // A second session is needed because a transaction does not block on its own locks. Its
  // different name keeps "Data_Base" pointing at the seller's session that excluiPedido uses.
  outra.setParamLines({"SERVER NAME=" + test::host() + ":" + test::port(), "DATABASE NAME=" + test::databaseName(),
                       "USER NAME=VENDEDOR", "PASSWORD=" + test::password("VENDEDOR")});
  outra.open();
  outra.execute("BEGIN");
  // This row lock lasts until the COMMIT, and it is what excluiPedido has to wait for.
  outra.execute("SELECT 1 FROM varno_ven.pedido WHERE sequencial_pedido = 2014 FOR UPDATE");
  // The product's internal key is not known to the test, so it is selected by its code '12'. Until
  // the COMMIT no other session can see this item.
  outra.execute("INSERT INTO varno_ven.item_pedido (sequencial_item_pedido, sequencial_pedido, sequencial_produto, "
                "quantidade, quantidade_original, valor_unitario, desconto, tipo_unidade_medida, modo_embarque, "
                "expedido, quantidade_expedido, quantidade_peso) SELECT 3107, 2014, sequencial_produto, 2, 2, 12, 0, "
                "'U', 'L', 0, 0, 0 FROM varno_ven.produto WHERE codigo_produto = '12'");
  // The main thread will be blocked inside excluiPedido, so the commit has to come from another
  // thread. From here until get() returns, that thread alone uses this session.
  auto salva = std::async(std::launch::async, [&] {
    // Gives the main thread time to reach the lock before it is released; without the pause the
    // deletion might find nothing to wait for.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    outra.execute("COMMIT");
  });
  const auto inicio = std::chrono::steady_clock::now();
  excluiPedido(901, 2014);  // waits for the other save, then deletes what it saved too
  // The clock starts after the other thread was launched, so part of its 300 ms may already have
  // passed. The limit of 250 ms leaves room for that and still proves a real wait.
  EXPECT_GE(std::chrono::steady_clock::now() - inicio, std::chrono::milliseconds(250));
  // Waits for the thread to end before the session goes out of scope, and rethrows here if the
  // COMMIT failed.
  salva.get();
  // Item 3107 became visible after the deletion had started. A count of zero shows that the items
  // were deleted after the lock was obtained, not before.
  EXPECT_EQ(super("SELECT count(*) FROM varno_ven.item_pedido WHERE sequencial_pedido = 2014").asInteger(), 0);
  EXPECT_EQ(super("SELECT count(*) FROM varno_ven.pedido WHERE sequencial_pedido = 2014").asInteger(), 0);
}

TEST_F(AcoesPedido, AuditRowOnlyWhenTheLogIsOnAndThenTheTextIsCleared) {
  // The row may or may not exist, depending on which tests ran before, so it is inserted or
  // updated to the same state.
  test::superExec("INSERT INTO varno.config_varno (id_config_varno, ativa_log_auditoria) VALUES (1, 0) "
                  "ON CONFLICT (id_config_varno) DO UPDATE SET ativa_log_auditoria = 0");
  QString log = u("(Alteração): Pedido: 2001 - Usuário: VENDEDOR");
  Registra_Log_Varno(log, "Alteracao", "F_DigitacaoPedido");
  // The text is passed by reference. With the log off it must come back unchanged, and no row may
  // be written.
  EXPECT_EQ(log, u("(Alteração): Pedido: 2001 - Usuário: VENDEDOR"));
  EXPECT_EQ(super("SELECT count(*) FROM varno.log_varno").asInteger(), 0);

  test::superExec("UPDATE varno.config_varno SET ativa_log_auditoria = 1");
  Registra_Log_Varno(log, "Alteracao", "F_DigitacaoPedido");
  EXPECT_TRUE(log.isEmpty());
  // Checks user, form, action, text and date in one comparison; the CASE gives 'hoje' for a row
  // dated today or later.
  EXPECT_EQ(super("SELECT usuario || '|' || form || '|' || action || '|' || observacao || '|' || "
                  "CASE WHEN data >= TRUNC(SYSDATE) THEN 'hoje' END FROM varno.log_varno").asString(),
            "VENDEDOR|F_DigitacaoPedido|Alteracao|(Alteração): Pedido: 2001 - Usuário: VENDEDOR|hoje");
  // an audit row that the server refuses is ignored, and the text is still cleared
  QString longo(5000, 'x');
  // The text of 5000 characters is there to make the insert fail; the caller must not notice the
  // error.
  EXPECT_NO_THROW(Registra_Log_Varno(longo, "Alteracao", "F_DigitacaoPedido"));
  EXPECT_TRUE(longo.isEmpty());
  // Still the one row from the successful call, so the refused insert left nothing behind.
  EXPECT_EQ(super("SELECT count(*) FROM varno.log_varno").asInteger(), 1);
  // Turns the log off again and empties it, so later tests neither write audit rows nor find
  // these.
  test::superExec("UPDATE varno.config_varno SET ativa_log_auditoria = 0; DELETE FROM varno.log_varno");
}

// Needs no fixture because it touches a flag and no database. It ends with false, so the view-only
// mode does not stay on for the tests that follow.
TEST(VisualizaPedido, FlagFollowsTheCall) {
  visualizaPedido(true);
  EXPECT_TRUE(pedidoSomenteVisualizacao());
  visualizaPedido(false);
  EXPECT_FALSE(pedidoSomenteVisualizacao());
}

// ------------------------------------------------------------ cancellation dialog

TEST_F(AcoesPedido, ReasonsLeaveOutTheSystemReasonAndStartBlank) {
  ScriptedPrompts prompts;
  ScriptedModalRunner runner;
  runner.on("F_DigitacaoPedidoCancelamento", [&](ui::Form& f) {
    auto& d = static_cast<TF_DigitacaoPedidoCancelamento&>(f);
    EXPECT_EQ(d.windowTitle(), "Motivo Cancelamento Pedido");
    // Three reasons are seeded and reason 1 is left out, so the count is the blank entry plus
    // reasons 2 and 3. An ASSERT is used because the next lines read entries by index.
    ASSERT_EQ(d.cmbMotivo->count(), 3);
    EXPECT_EQ(d.cmbMotivo->itemData(0).toDouble(), 0);
    EXPECT_EQ(d.cmbMotivo->itemText(0), " ");
    EXPECT_EQ(d.cmbMotivo->itemData(1).toDouble(), 2);
    EXPECT_EQ(d.cmbMotivo->currentIndex(), 0);
    // without a reason the dialog stays open and nothing changes
    prompts.expect(u("É Necessário Informar o Motivo de Cancelamento!"), ui::mrOk, ui::MsgKind::Warning);
    uitest::click(f, "btnConfirmar");
    // A modal result of 0 means that the form has not been asked to close.
    EXPECT_EQ(f.modalResult(), 0);
    // Confirming did not close the dialog, so the handler does it; otherwise showModal would not
    // return.
    f.setModalResult(ui::mrCancel);
  });
  TF_DigitacaoPedidoCancelamento d;
  d.pedido = 2001;
  d.showModal();
  prompts.verify();
  EXPECT_EQ(situacao(2001), "A/-");
}

TEST_F(AcoesPedido, CancellationVoidsTheCardPaymentFirstWhenThereIsOne) {
  // Other tests may have cancelled some of these orders, so the card cases start again from active
  // orders without a reason.
  test::superExec("UPDATE varno_ven.pedido SET situacao = 'A', sequencial_motivo_cancelamento = NULL "
                  "WHERE sequencial_pedido BETWEEN 2001 AND 2006");
  // Order 2003 has a link but no stored order number, so this JSON supplies the number that the
  // payment lookup returns.
  CheckoutFalso::jsonConsulta = R"({"orderNumber":"ON3-PAGO"})";
  // Each case gives an order, the lookup's reply, the expected final state and the exact sequence
  // of service calls. Order 2003 appears twice: when the lookup finds the payment, lookup, void
  // and link deletion follow each other; when it does not, the void is skipped but the link is
  // still deleted. Order 2004 already has its number, so no lookup is made. The calls carry the
  // order's key, such as 2003, and not the link 'L3'.
  struct Caso {
    int pedido;
    const char* respostaConsulta;
    const char* situacaoFinal;
    std::vector<std::string> chamadas;
  } casos[] = {
      {2001, "OK", "C/2", {}},                                     // not a card order
      {2002, "OK", "C/2", {}},                                     // no link was ever created
      {2003, "OK", "C/2", {"ConsultarPagamentoIDLink 2003", "CancelarTransacao 2003", "ExcluirLinkPagamento 2003"}},
      {2003, "Pagamento nao encontrado", "C/2", {"ConsultarPagamentoIDLink 2003", "ExcluirLinkPagamento 2003"}},
      {2004, "OK", "C/2", {"CancelarTransacao 2004", "ExcluirLinkPagamento 2004"}},
      {2005, "OK", "A/-", {}},                                     // card without the API: left as it was
  };
  for (const Caso& c : casos) {
    // The reset belongs inside the loop because order 2003 is cancelled by its first case and used
    // again by the next.
    test::superExec("UPDATE varno_ven.pedido SET situacao = 'A', sequencial_motivo_cancelamento = NULL "
                    "WHERE sequencial_pedido = " + std::to_string(c.pedido));
    // The log is compared as a whole, so calls from the previous case have to be removed first.
    CheckoutFalso::chamadas.clear();
    CheckoutFalso::respostaConsulta = c.respostaConsulta;
    ScriptedPrompts prompts;
    cancela(c.pedido, 2, prompts);
    prompts.verify();
    EXPECT_EQ(situacao(c.pedido), c.situacaoFinal) << c.pedido << " " << c.respostaConsulta;
    EXPECT_EQ(CheckoutFalso::chamadas, c.chamadas) << c.pedido << " " << c.respostaConsulta;
  }
  // A cancellation also stamps the date and the session's user; order 2004 was cancelled in the
  // loop above.
  EXPECT_EQ(super("SELECT CASE WHEN data_cancelamento >= TRUNC(SYSDATE) THEN 'hoje' END || usuario_cancelamento "
                  "FROM varno_ven.pedido WHERE sequencial_pedido = 2004").asString(),
            "hojeVENDEDOR");
}

TEST_F(AcoesPedido, CardServiceFailureIsNamedAndTheOrderStays) {
  ScriptedPrompts prompts;
  ScriptedModalRunner runner;
  std::string erro;
  runner.on("F_DigitacaoPedidoCancelamento", [&](ui::Form& f) {
    auto& d = static_cast<TF_DigitacaoPedidoCancelamento&>(f);
    d.cmbMotivo->setCurrentIndex(d.cmbMotivo->findData(3.0));
    try {
      // Called directly rather than through a click, so that the exception reaches this try block
      // instead of passing through Qt's signal delivery.
      d.btnConfirmarClick();
    } catch (const std::exception& e) {
      erro = e.what();
    }
    // The failed confirmation leaves the dialog open, so it is closed here to let showModal
    // return.
    f.setModalResult(ui::mrCancel);
  });
  CheckoutFalso::falhaExclusao = true;
  TF_DigitacaoPedidoCancelamento d;
  d.pedido = 2006;
  d.showModal();
  // The message names the step that failed and, after a carriage return, carries the text of the
  // double's exception.
  EXPECT_EQ(erro, "Erro cancelamento Cielo(ExcluirLinkPagamento) \rlink recusado");
  EXPECT_EQ(situacao(2006), "A/-");
}

// A refused void or link deletion is a failure: the order stays open while the card
// payment (or a payable link) stands.
TEST_F(AcoesPedido, RefusedVoidOrLinkDeletionKeepsTheOrderOpen) {
  // The two cases refuse at different steps. In the first the void is refused although the link
  // deletion would be accepted; in the second the void passes and the deletion is refused. The
  // expected message names the step in each.
  struct Caso {
    const char* cancelamento;
    const char* exclusao;
    const char* erro;
  } casos[] = {
      {"O Valor Total da Nota Fiscal é maior que o Valor enviado para Pagamento", "OK",
       "Erro cancelamento Cielo (CancelarTransacao) \rO Valor Total da Nota Fiscal é maior que o Valor enviado para "
       "Pagamento"},
      {"OK", "Erro ao executar ", "Erro cancelamento Cielo(ExcluirLinkPagamento) \rErro ao executar "},
  };
  for (const Caso& c : casos) {
    // Order 2004 may have been cancelled by an earlier test, and the check below needs it to start
    // active.
    test::superExec("UPDATE varno_ven.pedido SET situacao = 'A', sequencial_motivo_cancelamento = NULL "
                    "WHERE sequencial_pedido = 2004");
    CheckoutFalso::respostaCancelamento = c.cancelamento;
    CheckoutFalso::respostaExclusao = c.exclusao;
    ScriptedPrompts prompts;
    ScriptedModalRunner runner;
    std::string erro;
    runner.on("F_DigitacaoPedidoCancelamento", [&](ui::Form& f) {
      auto& d = static_cast<TF_DigitacaoPedidoCancelamento&>(f);
      d.cmbMotivo->setCurrentIndex(d.cmbMotivo->findData(3.0));
      try {
        d.btnConfirmarClick();
      } catch (const std::exception& e) {
        erro = e.what();
      }
      f.setModalResult(ui::mrCancel);
    });
    TF_DigitacaoPedidoCancelamento d;
    d.pedido = 2004;
    d.showModal();
    EXPECT_EQ(erro, c.erro);
    // An active status without a reason shows that the order row is not changed when either card
    // step is refused.
    EXPECT_EQ(situacao(2004), "A/-");
  }
  // SetUp does not restore these two replies, so the test puts the accepting defaults back itself.
  CheckoutFalso::respostaCancelamento = "A Transação já está cancelado no sistema Cielo, Verifique.";
  CheckoutFalso::respostaExclusao = "OK";
}

// ------------------------------------------------------------ the list's cancel action

TEST_F(AcoesPedido, CancelActionAsksAboutTheRoutingRunAndNoLeavesTheOrder) {
  // Registration comes first, since it plugs these actions into the list.
  RegistraAcoesDigitacaoPedido();
  abre(2010);
  ScriptedPrompts prompts;
  ScriptedModalRunner runner;
  prompts.expect("Deseja cancelar o pedido selecionado ?", ui::mrYes)
      .expect(u("O pedido que está tentando cancelar está vinculado ao roteirizador 50, deseja realmente cancelar o "
                "pedido?"),
              ui::mrNo);
  // Answering No raises ui::Abort, so nothing after the question runs. The next checks confirm
  // that no dialog was shown and that the order is unchanged.
  EXPECT_THROW(TF_DigitacaoPedido::AbreCancelamentoPedido(*lista_), ui::Abort);
  prompts.verify();
  EXPECT_TRUE(runner.shown().isEmpty());
  EXPECT_EQ(situacao(2010), "A/-");

  // Yes opens the reason dialog, and the list shows the cancelled order afterwards
  prompts.expect("Deseja cancelar o pedido selecionado ?", ui::mrYes)
      .expectContaining("vinculado ao roteirizador 50", ui::mrYes);
  runner.once("F_DigitacaoPedidoCancelamento", [&](ui::Form& f) {
    auto& d = static_cast<TF_DigitacaoPedidoCancelamento&>(f);
    // The action must hand the list's current order to the dialog before showing it.
    EXPECT_EQ(d.pedido, 2010);
    d.cmbMotivo->setCurrentIndex(d.cmbMotivo->findData(2.0));
    uitest::click(f, "btnConfirmar");
  });
  TF_DigitacaoPedido::AbreCancelamentoPedido(*lista_);
  prompts.verify();
  runner.verify();
  EXPECT_EQ(situacao(2010), "C/2");
  // Reads the list's own dataset, so it proves that the list was refreshed and not merely that the
  // database row changed.
  EXPECT_EQ(lista_->MainTable.fieldByName("SITUACAO").asString(), "C");
}

TEST_F(AcoesPedido, CancelAndMoveReadTheRightAgainAtTheClick) {
  RegistraAcoesDigitacaoPedido();
  abre(2008);
  ASSERT_EQ(situacao(2008), "A/-");
  // as the list showed it while the user held the right
  lista_->componentRef<QToolButton>("B_Cancela").setEnabled(true);
  // The right is taken away after the list showed the button enabled.
  test::superExec("UPDATE varno_rh.funcionario SET cancelar_pedido = 0 WHERE username = 'VENDEDOR'");
  {
    ScriptedPrompts prompts;  // no question: refused as the disabled button is
    ScriptedModalRunner runner;
    // The button is enabled but the right is gone in the database, so the click has to end without
    // a question or a dialog.
    TF_DigitacaoPedido::AbreCancelamentoPedido(*lista_);
    EXPECT_TRUE(runner.shown().isEmpty());
    // The refusal also brings the button back in line with the right just read.
    EXPECT_FALSE(lista_->componentRef<QToolButton>("B_Cancela").isEnabled());
    // moving cancels the order in its company: the same right
    prompts.expect(u(kMsgSemPermissaoMover), ui::mrOk, ui::MsgKind::Warning);
    abre(2012);
    // Moving shows a warning where cancelling stayed silent. The warning is queued before the list
    // goes to order 2012.
    TF_DigitacaoPedido::AbreMoverPedido(*lista_);
    prompts.verify();
    EXPECT_TRUE(runner.shown().isEmpty());
  }
  // The right is given back because later tests cancel and move orders as the same user.
  test::superExec("UPDATE varno_rh.funcionario SET cancelar_pedido = 1 WHERE username = 'VENDEDOR'");
  EXPECT_EQ(situacao(2008), "A/-");
  EXPECT_EQ(situacao(2012), "A/-");
  // A cancelled order is not cancelled again, whatever the button showed.
  abre(2009);
  // Enabled by hand to imitate a stale button: order 2009 already has status 'C', so the action
  // itself must notice it and disable the button again.
  lista_->componentRef<QToolButton>("B_Cancela").setEnabled(true);
  ScriptedPrompts prompts;
  ScriptedModalRunner runner;
  TF_DigitacaoPedido::AbreCancelamentoPedido(*lista_);
  EXPECT_TRUE(runner.shown().isEmpty());
  EXPECT_FALSE(lista_->componentRef<QToolButton>("B_Cancela").isEnabled());
}

// ------------------------------------------------------------ company move

TEST_F(AcoesPedido, MoveIsRefusedForOrdersOnAManifestCancelledOrOpen) {
  // Each order breaks one rule: 2007 is on manifest 88, 2009 is cancelled and 2008 is still open.
  // The manifest number in the first text comes from the order's row.
  struct Caso {
    int pedido;
    const char* aviso;
  } casos[] = {
      {2007, "Atenção! Não é possível mover este pedido pois o mesmo já foi adicionado no Romaneio 88! Por favor verifique."},
      {2009, "Atenção! Não é possível mover este pedido pois o mesmo encontra-se cancelado! Por favor verifique."},
      {2008, "Atenção! Não é possível mover este pedido pois o mesmo encontra-se aberto! Por favor verifique."},
  };
  for (const Caso& c : casos) {
    abre(c.pedido);
    ScriptedPrompts prompts;
    ScriptedModalRunner runner;
    prompts.expect(u(c.aviso), ui::mrOk, ui::MsgKind::Warning);
    // through the list's own button, as the registration plugs it in
    RegistraAcoesDigitacaoPedido();
    // The button is enabled for these orders too, so the refusal has to come from the click and
    // tell the user why.
    ASSERT_TRUE(lista_->componentRef<QToolButton>("B_MoverPedido").isEnabled());
    lista_->componentRef<QToolButton>("B_MoverPedido").click();
    prompts.verify();
    EXPECT_TRUE(runner.shown().isEmpty()) << c.pedido;
  }
}

TEST_F(AcoesPedido, MoveShowsTheOrderOffersTheOtherPermittedCompaniesAndMovesOnYes) {
  abre(2012);
  ScriptedPrompts prompts;
  ScriptedModalRunner runner;
  const QString pergunta = u("O Pedido 2012 será cancelado na Empresa 901 e será movido para a Empresa 902. Confirma a operação?");
  runner.on("F_DigitacaoPedidoMover", [&](ui::Form& f) {
    auto& d = static_cast<TF_DigitacaoPedidoMover&>(f);
    EXPECT_TRUE(d.txtEmpresa->text().startsWith("901 - (")) << d.txtEmpresa->text().toStdString();
    EXPECT_TRUE(d.txtEmpresa->text().endsWith(") Carnes Acoes")) << d.txtEmpresa->text().toStdString();
    EXPECT_EQ(d.txtPedido->text(), "2012");
    // 731 is the agent's entity code, while the agent's own code is 31. The seed keeps them apart
    // so that showing the wrong one is noticed; the customer line works the same way with 732.
    EXPECT_EQ(d.txtAgente->text(), "731 - AGENTE 31");
    EXPECT_EQ(d.txtCliente->text(), "732 - ACOES");  // the trade name
    EXPECT_EQ(d.txtCategoria->text(), "31 - Venda");
    ASSERT_EQ(d.ComboEmpresa->count(), 1);  // 903 is not permitted, 901 is the order's own
    EXPECT_EQ(d.ComboEmpresa->itemText(0), "(902) Filial Dois");
    EXPECT_EQ(d.ComboEmpresa->currentIndex(), 0);
    // Each answer is queued right before its click. No must leave the dialog open with result 0
    // and the order untouched; the same question answered with Yes then carries out the move.
    prompts.expect(pergunta, ui::mrNo);
    uitest::click(f, "B_Confirmar");
    EXPECT_EQ(f.modalResult(), 0);
    prompts.expect(pergunta, ui::mrYes);
    uitest::click(f, "B_Confirmar");
  });
  B_MoverPedidoClick(*lista_);
  prompts.verify();
  // The original is cancelled without a reason, so the text ends in "-" and not in a reason number
  // as after the cancellation dialog.
  EXPECT_EQ(situacao(2012), "C/-");
  // Order 2012 has two items with quantities 3 and 1, so the copy in company 902 must give 2 rows
  // and a sum of 4. The copy has a new key, so it is found by company, status and customer.
  EXPECT_EQ(super("SELECT count(*) || '/' || sum(i.quantidade) FROM varno_ven.pedido p JOIN varno_ven.item_pedido i "
                  "ON i.sequencial_pedido = p.sequencial_pedido WHERE p.codigo_empresa = 902 AND p.situacao = 'A' "
                  "AND p.codigo_cliente = 31").asString(),
            "2/4");
}

TEST_F(AcoesPedido, MoveToTheOnlyPermittedCompanyOffersNothingAndTheServerRefuses) {
  // Without this row, 901 is the one company left to the user, and as the order's own company it
  // is not offered as a target.
  db::exec("DELETE FROM VARNO.USUARIO_EMPRESA WHERE USERNAME = 'VENDEDOR' AND CODIGO_EMPRESA = 902");
  abre(2013);
  // Taken before the attempt, so that a copy left behind by a failed move would show as a higher
  // count.
  const int antes = static_cast<int>(super("SELECT count(*) FROM varno_ven.pedido").asInteger());
  ScriptedPrompts prompts;
  ScriptedModalRunner runner;
  std::string erro;
  runner.on("F_DigitacaoPedidoMover", [&](ui::Form& f) {
    auto& d = static_cast<TF_DigitacaoPedidoMover&>(f);
    EXPECT_EQ(d.ComboEmpresa->count(), 0);
    prompts.expectContaining("Confirma a operação?", ui::mrYes);
    try {
      // Called directly so that the database error can be caught here. The combo is empty, so it
      // is the server that has to reject the target company.
      d.B_ConfirmarClick();
    } catch (const db::DbError& e) {
      erro = e.what();
    }
    f.setModalResult(ui::mrCancel);
  });
  B_MoverPedidoClick(*lista_);
  // The permission is restored as soon as the dialog has closed, because the stock balance tests
  // select company 902.
  db::exec("INSERT INTO VARNO.USUARIO_EMPRESA (USERNAME, CODIGO_EMPRESA) VALUES ('VENDEDOR', 902)");
  EXPECT_NE(erro.find("ORA-20001"), std::string::npos) << erro;
  EXPECT_EQ(situacao(2013), "A/-");
  EXPECT_EQ(super("SELECT count(*) FROM varno_ven.pedido").asInteger(), antes);
}

// ------------------------------------------------------------ stock balance

class ConsultaSaldo : public AcoesPedido {
 protected:
  static void SetUpTestSuite() {
    // Connects and seeds the base rows when this suite runs alone; after AcoesPedido it returns at
    // once.
    AcoesPedido::SetUpTestSuite();
    // The rows cover the cases the query must tell apart. Availability 2 is yesterday's, and its
    // 999 would show up if the date were ignored. Product '12' has nulls for reallocated and sold,
    // which must count as zero. Product '77' starts with 0 and has 10 reallocated, and it is
    // expected to be left out. The team row belongs to company 902.
    test::superExec(R"(
      INSERT INTO varno_ven.disponibilidade_venda (id_disponibilidade_venda, codigo_empresa, data)
        VALUES (1, 901, trunc(sysdate())), (2, 901, trunc(sysdate()) - 1), (3, 902, trunc(sysdate()));
      INSERT INTO varno_ven.disponibilidade_produto (id_disponibilidade_produto, id_disponibilidade_venda, codigo_produto)
        VALUES (11, 1, '5'), (12, 1, '12'), (13, 1, '77'), (21, 2, '5'), (31, 3, '5');
      INSERT INTO varno_ven.disponibilidade_regiao (id_disponibilidade_produto, sequencial_regiao_venda,
                                                    quantidade_inicial, quantidade_realocada, vendido)
        VALUES (11, 31, 100, 20, 30), (12, 31, 50, NULL, NULL), (13, 31, 0, 10, 0), (21, 31, 999, 0, 0);
      INSERT INTO varno_ven.disponibilidade_equipe_venda (id_disponibilidade_produto, codigo_equipe_venda,
                                                          quantidade_inicial, quantidade_realocada, vendido)
        VALUES (31, 7, 40, -5, 12);
    )");
  }
  // Turns the rows into texts of product, stock, sold and available, so a whole result can be
  // compared at once. It walks the dataset itself, so the cursor is no longer on the first row
  // afterwards.
  static std::vector<std::string> linhas(db::Dataset& d) {
    std::vector<std::string> r;
    for (d.first(); !d.eof(); d.next())
      r.push_back(d.fieldByName("DESCRICAO_PRODUTO").asString() + "|" +
                  std::to_string(d.fieldByName("ESTOQUE").asInteger()) + "|" +
                  std::to_string(d.fieldByName("VENDIDOS").asInteger()) + "|" +
                  std::to_string(d.fieldByName("DISPONIVEL").asInteger()));
    return r;
  }
};

TEST_F(ConsultaSaldo, ByRegionListsTheDaysProductsWithAnAllotment) {
  lista_->selecionaEmpresa(901);
  // The dialog takes day, filter kind and search text from the list's controls, so they are filled
  // in before it opens. Today matches the availability row seeded for 901.
  lista_->componentRef<QDateEdit>("Data").setDate(QDate::currentDate());
  lista_->componentRef<QComboBox>("ComboCampo").setCurrentIndex(cpRegiaoVenda);
  lista_->componentRef<QLineEdit>("Word_Search").setText("31");
  ScriptedModalRunner runner;
  runner.on("F_DigitacaoPedidoConsultaSaldo", [&](ui::Form& f) {
    auto& d = static_cast<TF_DigitacaoPedidoConsultaSaldo&>(f);
    EXPECT_EQ(d.vFiltro_digitacao_pedido, "R");
    EXPECT_EQ(d.DBGrid1->dataset(), &d.Q_ConsultaEstoqueR);
    // For product '5' the stock is 100 + 20 = 120, less 30 sold leaves 90. For '12' it is 50 with
    // both nulls taken as 0. The codes are shown padded to six digits.
    EXPECT_EQ(linhas(d.Q_ConsultaEstoqueR),
              (std::vector<std::string>{"000005-Picanha|120|30|90", "000012-Alcatra|50|0|50"}));
    EXPECT_EQ(d.Q_ConsultaEstoqueR.fieldByName("REGIAO_VENDA").asString(), "031 - Oeste");
    EXPECT_EQ(d.Q_ConsultaEstoqueR.fieldByName("USUARIO").asString(), "VENDEDOR");
    // "&Imprime" previews the region report
    runner.once("F_Preview", [&](ui::Form& p) { p.setModalResult(ui::mrCancel); });
    // The preview opens as a second modal form from inside this handler, so its own handler has to
    // be registered before the click.
    uitest::click(f, "SpeedButton1");
    f.setModalResult(ui::mrCancel);
  });
  RegistraAcoesDigitacaoPedido();
  ASSERT_TRUE(lista_->B_Pesquisa_Principal->isEnabled());
  lista_->B_Pesquisa_Principal->click();
  // The order matters: the balance dialog comes first and the preview is opened from it.
  EXPECT_EQ(runner.shown(), (QStringList{"F_DigitacaoPedidoConsultaSaldo", "F_Preview"}));
}

TEST_F(ConsultaSaldo, ByTeamAndWithoutAFilterKind) {
  lista_->selecionaEmpresa(902);
  lista_->componentRef<QDateEdit>("Data").setDate(QDate::currentDate());
  lista_->componentRef<QComboBox>("ComboCampo").setCurrentIndex(cpEquipeVenda);
  // The spaces around the 7 are deliberate; the team must still be found.
  lista_->componentRef<QLineEdit>("Word_Search").setText(" 7 ");
  {
    TF_DigitacaoPedidoConsultaSaldo d;
    // Called directly, which fills the form without running it as a modal dialog.
    d.FormShow();
    EXPECT_EQ(d.vFiltro_digitacao_pedido, "E");
    // The stock is 40 - 5 = 35, so a negative reallocation lowers it, and 12 sold leaves 23.
    EXPECT_EQ(linhas(d.Q_ConsultaEstoqueE), (std::vector<std::string>{"000005-Picanha|35|12|23"}));
    EXPECT_EQ(d.Q_ConsultaEstoqueE.fieldByName("EQUIPE_VENDA").asString(), "7 - Equipe Sete");
    const report::Report r = d.montaRelatorio(false, nullptr);
    EXPECT_EQ(r.title, "Saldo Estoque");
  }
  // a company without the filter kind: empty grid, "&Imprime" shows nothing
  db::exec("INSERT INTO VARNO.USUARIO_EMPRESA (USERNAME, CODIGO_EMPRESA) VALUES ('VENDEDOR', 903)");
  // The list is rebuilt after the permission for 903 was added, so the new form starts with that
  // company already allowed.
  lista_.reset();
  lista_ = std::make_unique<TF_DigitacaoPedido>();
  F_DigitacaoPedido = lista_.get();
  lista_->selecionaEmpresa(903);
  ScriptedModalRunner runner;
  TF_DigitacaoPedidoConsultaSaldo d;
  d.FormShow();
  // Removed as soon as the form has loaded, because the move test expects 903 not to be offered.
  db::exec("DELETE FROM VARNO.USUARIO_EMPRESA WHERE USERNAME = 'VENDEDOR' AND CODIGO_EMPRESA = 903");
  EXPECT_EQ(d.vFiltro_digitacao_pedido, "");
  // With no filter kind there is no query to bind, so the grid stays without a dataset and the
  // print button below must cope with that.
  EXPECT_EQ(d.DBGrid1->dataset(), nullptr);
  d.SpeedButton1Click();
  EXPECT_TRUE(runner.shown().isEmpty());
}

TEST_F(ConsultaSaldo, ARegionThatIsNotANumberStopsTheShow) {
  lista_->selecionaEmpresa(901);
  lista_->componentRef<QComboBox>("ComboCampo").setCurrentIndex(cpRegiaoVenda);
  lista_->componentRef<QLineEdit>("Word_Search").setText("NORTE");
  TF_DigitacaoPedidoConsultaSaldo d;
  // The region search expects a number, so "NORTE" must raise an error while the form is loading
  // instead of giving an empty result.
  EXPECT_THROW(d.FormShow(), std::exception);
  // The error has to come before the query is opened, so no half-loaded result is left behind.
  EXPECT_FALSE(d.Q_ConsultaEstoqueR.active());
}

}  // namespace
