// The order list's own actions over a real list: change rights, focused-row buttons,
// one row per order, selection walks and what "&Imprime" hands to the printout.
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <memory>

#include "TestDb.h"
#include "common/RotinasBanco.h"
#include "orders/U_DigitacaoPedido.h"
#include "orders/U_DigitacaoPedidoAcoes.h"
#include "orders/U_DigitacaoPedidoParametroRelatorio.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/FormBinding.h"
#include "platform/ui/testing/ScriptedPrompts.h"

using namespace varno;
using namespace varno::orders;
using uitest::ScriptedModalRunner;
using uitest::ScriptedPrompts;

namespace {

// Checks the order list's actions against seeded orders of company 961. The suite opens one
// connection and inserts the rows once. Before each test the fixture resets the seller's rights,
// swaps the static hook that opens the editor for a recorder, builds a new list and runs its
// search. Tests then focus an order by key, trigger a button, double click or Enter, and read back
// the grid, the prompts and the recorder. Database rows outlive each test, so the tests that add
// an order or change its print model undo that themselves. The change-right rule is also checked
// alone, from a table of cases.
QString u(const char* s) { return QString::fromUtf8(s); }

// The table cases point at these texts and the scripted prompts expect them, so a wording change
// in the program has to be matched here exactly, accents included.
const QString kAprovado = u("ATENÇÃO! Usuário sem permissão para alterar pedido Aprovado! Verifique as permissões do funcionário!");
const QString kExpedido = u("ATENÇÃO! Usuário sem permissão para alterar pedido Expedido! Verifique as permissões do funcionário!");

// Each row fills a PedidoParaAlterar and names the refusal it must produce. The first two rows
// separate the two rights: with alterar 1 but aprovado 0 an approved open order is still refused,
// and with aprovado 1 but alterar 0 it passes.
TEST(RecusaAlteracao, RightsByShippedStateAndApproval) {
  struct Caso {
    const char* condicao;
    double modo;
    const char* catg;
    const char* sit;
    const char* sitPed;
    double aprovado, alterar;
    // Null means the change must be allowed.
    const QString* esperado;
  } casos[] = {
      {"ABERTO", 0, "S", "A", "Aprovado", 0, 1, &kAprovado},
      {"ABERTO", 0, "S", "A", "Aprovado", 1, 0, nullptr},
      {"ABERTO", 0, "N", "A", "Aprovado", 0, 0, nullptr},      // category without approval
      {"ABERTO", 0, "S", "A", "Pendente", 0, 0, nullptr},      // not approved yet
      {"ABERTO", 0, "S", "E", "Aprovado", 0, 0, nullptr},
      {"EXPEDIDO", 0, "N", "A", "Aprovado", 1, 0, &kExpedido},
      {"EXPEDIDO", 0, "S", "A", "Aprovado", 0, 1, nullptr},    // shipped: only ALTERAR_PEDIDOS counts
      {"ABERTO", 2, "N", "A", "Aprovado", 1, 0, &kExpedido},   // items in bulk mode count as shipped
      {"FATURADO", 0, "N", "F", "Faturado", 0, 0, nullptr},
  };
  // Iterating by reference is required: &c - casos gives the row's index for the failure message,
  // and a copy would not lie inside the array.
  for (const Caso& c : casos) {
    PedidoParaAlterar p;
    p.condicaoPedido = c.condicao;
    p.modoEmbarque = c.modo;
    p.catgNecessitaAprovacao = c.catg;
    p.situacao = c.sit;
    p.situacaoPed = c.sitPed;
    p.alteraPedidoAprovado = c.aprovado;
    p.alterarPedidos = c.alterar;
    const auto r = RecusaAlteracaoPedido(p);
    if (c.esperado) {
      // Fatal on purpose, because the next checks dereference the optional.
      ASSERT_TRUE(r.has_value()) << (&c - casos);
      EXPECT_EQ(r->mensagem, *c.esperado) << (&c - casos);
      EXPECT_EQ(r->tipo, ui::MsgKind::Warning) << (&c - casos);
    } else {
      EXPECT_FALSE(r.has_value()) << (&c - casos);
    }
  }
}

// "Data_Base" is the seller (VENDEDOR) in company 961; every order is of today.
class ListaAcoes : public ::testing::Test {
 protected:
  // Runs once for the whole suite, so every test sees the same six orders, and whatever a test
  // changes in the database stays for the next one.
  static void SetUpTestSuite() {
    conn_ = new db::Connection("Data_Base");
    conn_->setParamLines({"SERVER NAME=" + test::host() + ":" + test::port(),
                          "DATABASE NAME=" + test::databaseName(), "USER NAME=VENDEDOR",
                          "PASSWORD=" + test::password("VENDEDOR"), "LANGUAGE=1"});
    conn_->open();
    // Later tests rely on the differences planted here: category 61 needs approval and 62 does
    // not, manifest 96 is marked as sent and 97 is not. Agent and customer point at separate
    // entity rows, 61 and 62.
    test::superExec(R"(
      INSERT INTO varno_fis.empresa (codigo_empresa, razao_social) VALUES (961, 'Carnes Lista');
      INSERT INTO varno_ven.parametros (codigo_empresa, tipo_nome_cliente) VALUES (961, 'R');
      INSERT INTO varno.usuario_empresa (username, codigo_empresa) VALUES ('VENDEDOR', 961);
      INSERT INTO varno_rh.funcionario (codigo_funcionario, nome, username, visualizar_pedidos, cancelar_pedido)
        VALUES (9611, 'Vendedor', 'VENDEDOR', 1, 1) ON CONFLICT DO NOTHING;
      INSERT INTO varno_ven.entidade (id_entidade, nome, codigo_entidade) VALUES (61, 'Agente 61', 761), (62, 'Cliente 61', 762);
      INSERT INTO varno_fin.representante (codigo_representante, nome_fantasia, id_entidade) VALUES (61, 'AGENTE 61', 61);
      INSERT INTO varno_ven.tabela_preco (sequencial_tabela_preco, numero_tabela, descricao) VALUES (61, 61, 'Tabela');
      INSERT INTO varno_ven.condicao_pagamento (sequencial_condicao_pagamento, codigo_condicao_pagamento, descricao)
        VALUES (61, 28, '28 dias');
      INSERT INTO varno_ven.categoria_pedido (sequencial_categoria_pedido, descricao, necessita_aprovacao)
        VALUES (61, 'Venda Aprovada', 1), (62, 'Venda', 0);
      INSERT INTO varno_fin.especie_cobranca (id_especie_cobranca, descricao, tipo) VALUES (61, 'Boleto', 'CO');
      INSERT INTO varno_fin.regiao_venda (sequencial_regiao_venda, descricao) VALUES (61, 'Norte');
      INSERT INTO varno_fin.cliente (codigo_cliente, razao_social, nome_fantazia, cgc, sequencial_regiao_venda, id_entidade)
        VALUES (61, 'Cliente Lista Ltda', 'LISTA', '11222333000181', 61, 62);
      INSERT INTO varno_ven.produto (codigo_produto, descricao) VALUES ('61', 'Picanha');
      INSERT INTO varno_ven.romaneio (sequencial_romaneio, codigo_empresa, data, expedido)
        VALUES (96, 961, trunc(sysdate()), 1), (97, 961, trunc(sysdate()), 0);
    )");
    // key, category, status, manifest, contract
    const char* pedidos[] = {
        "(4001, 61, 'A', NULL, NULL)",  // approved, category needs approval
        "(4002, 62, 'A', 96, NULL)",    // shipped, manifest sent to the warehouse
        "(4003, 62, 'A', NULL, 5)",     // contract order
        "(4004, 62, 'C', NULL, NULL)",  // cancelled
        "(4005, 62, 'F', 97, NULL)",    // two invoices
        "(4006, 62, 'A', NULL, NULL)",  // ordinary
    };
    // One INSERT per order, gathered into a single script. The manifest and contract columns are
    // cast to numeric because a one-row VALUES list types a bare NULL as text, which a numeric
    // column would reject. The order number is the key as text, so typing 4001 in the search finds
    // order 4001.
    std::string ins;
    for (const char* p : pedidos)
      ins += std::string(
                 "INSERT INTO varno_ven.pedido (sequencial_pedido, numero_pedido, codigo_empresa, codigo_cliente, "
                 "codigo_representante, sequencial_tabela_preco, sequencial_regiao_venda, sequencial_categoria_pedido, "
                 "sequencial_condicao_pagamento, id_especie_cobranca, fechado, situacao, sequencial_romaneio, "
                 "id_contrato, data_emissao, usuario_digitacao) "
                 "SELECT v.k, v.k::text, 961, 61, 61, 61, 61, v.c, 61, 61, 1, v.s, v.r::numeric, v.t::numeric, "
                 "trunc(sysdate()), 'VENDEDOR' FROM (VALUES ") +
             p + ") v(k, c, s, r, t);\n";
    test::superExec(ins);
    // Each order gets one item with key 6100 + order key, so order 4002 owns item 10102, and each
    // is worth 2 x 10 = 20. Order 4005 gets invoices 501 with status C and 502 with status I. Only
    // category 62 receives a document model, which leaves 4001 without one.
    test::superExec(R"(
      INSERT INTO varno_ven.item_pedido (sequencial_item_pedido, sequencial_pedido, sequencial_produto, quantidade,
                                         quantidade_original, valor_unitario, desconto, tipo_unidade_medida,
                                         modo_embarque)
        SELECT 6100 + k, k, pr.sequencial_produto, 2, 2, 10, 0, 'U', 'L'
          FROM generate_series(4001, 4006) k, varno_ven.produto pr WHERE pr.codigo_produto = '61';
      INSERT INTO varno_mat.nota_saida (sequencial_nota_saida, codigo_empresa, numero_nota, serie, sequencial_pedido, situacao)
        VALUES (6501, 961, 501, '1', 4005, 'C'), (6502, 961, 502, '1', 4005, 'I');
      -- document models: the cancelled invoice's is not the one shown
      UPDATE varno_mat.nota_saida SET modelo_documento = CASE numero_nota WHEN 501 THEN '65' ELSE '55' END
       WHERE sequencial_nota_saida IN (6501, 6502);
      UPDATE varno_ven.categoria_pedido SET modelo_documento = '01' WHERE sequencial_categoria_pedido = 62;
    )");
  }
  // Releases the connection only; the seeded rows stay in the database.
  static void TearDownTestSuite() {
    delete conn_;
    conn_ = nullptr;
  }
  void SetUp() override {
    // Tests grant and revoke these rights in the shared employee row, so each one starts from the
    // same base: no change rights, cancelling allowed. It runs before the list is built.
    test::superExec("UPDATE varno_rh.funcionario SET alterar_pedidos = 0, altera_pedido_aprovado = 0, "
                    "cancelar_pedido = 1 WHERE username = 'VENDEDOR'");
    editorAberto_ = 0;
    // The hook is a static member shared by all lists, so the previous one is kept for TearDown to
    // put back.
    anterior_ = TF_DigitacaoPedido::AbreAlteracaoPedido;
    // Stands in for the editor: it counts the openings and notes which order was focused at that
    // moment. It captures this fixture and must not outlive it.
    TF_DigitacaoPedido::AbreAlteracaoPedido = [this](TF_DigitacaoPedido& f) {
      ++editorAberto_;
      pedidoAberto_ = f.MainTable.fieldByName("SEQUENCIAL_PEDIDO").asInteger();
    };
    lista_ = std::make_unique<TF_DigitacaoPedido>();
    F_DigitacaoPedido = lista_.get();
    lista_->origem = "CA";
    lista_->selecionaEmpresa(961);
    // The search fills MainTable, so each test body starts with the list open.
    lista_->B_LocalizaClick();
  }
  // The list goes first, then the hook is put back, since the recorder holds a pointer to a
  // fixture that is about to be destroyed.
  void TearDown() override {
    lista_.reset();
    TF_DigitacaoPedido::AbreAlteracaoPedido = anterior_;
  }
  // Moves the list's current row, which is what sets the button states. An unknown key is a
  // failure, but the fatal assertion leaves only this helper and the calling test goes on.
  void vaiPara(int pedido) { ASSERT_TRUE(lista_->MainTable.locate("SEQUENCIAL_PEDIDO", db::Value(pedido))) << pedido; }
  // Reads the key by row index instead of stepping the cursor, so the focused order stays the same
  // while counting.
  int linhas(int pedido) {
    int n = 0;
    db::Query& m = lista_->MainTable;
    for (int r = 0; r < m.recordCount(); ++r)
      if (m.fieldByName("SEQUENCIAL_PEDIDO").asFloatAt(r) == pedido) ++n;
    return n;
  }
  // Returns the numbers stored under key 2 as one comma-separated string, sorted so that it can be
  // compared with a literal. No rows give an empty string.
  static std::string clausula() {
    std::string r;
    db::withQuery([&](db::Query& q) {
      q.sql() = "SELECT NUMERO FROM VARNO.CLAUSULA_IN WHERE CHAVE = 2 ORDER BY NUMERO";
      q.open();
      for (; !q.eof(); q.next()) r += (r.empty() ? "" : ",") + std::to_string(q.fieldByName("NUMERO").asInteger());
    });
    return r;
  }
  // Enter on the order number field with the number typed.
  void enterNoNumero(int pedido) {
    // Column and operator are chosen before the key press, because Return starts the search with
    // whatever the row holds then.
    lista_->componentRef<QComboBox>("ComboCampo").setCurrentIndex(cpNumeroPedido);
    lista_->componentRef<QComboBox>("ComboOperador").setCurrentIndex(opIgual);
    lista_->componentRef<QLineEdit>("Word_Search").setFocus();
    lista_->componentRef<QLineEdit>("Word_Search").setText(QString::number(pedido));
    // The key goes to the field itself, so the test covers the Enter path and not a direct call of
    // the search handler.
    QTest::keyClick(&lista_->componentRef<QLineEdit>("Word_Search"), Qt::Key_Return);
    // back to the whole list
    lista_->componentRef<QLineEdit>("Word_Search").clear();
    lista_->B_LocalizaClick();
  }

  // Static because the suite-level set-up and tear-down are static and share it with every test.
  static db::Connection* conn_;
  std::unique_ptr<TF_DigitacaoPedido> lista_;
  std::function<void(TF_DigitacaoPedido&)> anterior_;
  // Number of editor openings since SetUp. pedidoAberto_ has a meaning only once this has risen.
  int editorAberto_ = 0;
  long long pedidoAberto_ = 0;
};
db::Connection* ListaAcoes::conn_ = nullptr;

// Order 4005 has two invoices, so a plain join would list it twice and give seven rows and a total
// of 140.
TEST_F(ListaAcoes, OneRowPerOrderWhateverItsInvoices) {
  EXPECT_EQ(lista_->MainTable.recordCount(), 6);
  EXPECT_EQ(linhas(4005), 1);
  vaiPara(4005);
  // the live invoice is the one shown
  EXPECT_EQ(lista_->MainTable.fieldByName("NR_NF").asInteger(), 502);
  EXPECT_EQ(lista_->MainTable.fieldByName("SITUACAO_NF").asString(), "Autorizada");
  // "Modelo": the shown invoice's document model, else the category's, else none
  EXPECT_EQ(lista_->MainTable.fieldByName("MODELO_NF").asString(), "55");
  // Order 4006 has no invoice, so the model comes from its category 62.
  vaiPara(4006);
  EXPECT_EQ(lista_->MainTable.fieldByName("MODELO_NF").asString(), "01");
  // Order 4001 has neither an invoice nor a model on category 61, so the field must be null.
  vaiPara(4001);
  EXPECT_TRUE(lista_->MainTable.fieldByName("MODELO_NF").isNull());
  vaiPara(4005);
  // The search leaves the keys of all listed orders in the table, cancelled order 4004 included.
  EXPECT_EQ(clausula(), "4001,4002,4003,4004,4005,4006");
  const ui::DataGrid& grade = lista_->componentRef<ui::DataGrid>("grd_Pedido");
  // Six orders of 2 x 10 give 120. The cancelled order counts too.
  EXPECT_EQ(grade.footerText(grade.columnOf("VALOR_TOTAL_GRID")), "120,00");
  EXPECT_EQ(grade.footerText(grade.columnOf("NUMERO_PEDIDO")), "6 Pedidos");
  EXPECT_EQ(grade.footerText(grade.columnOf("CODIGO_EMPRESA")), "Quantidade->");
  // nothing found: no count under the order number
  lista_->componentRef<QComboBox>("ComboCampo").setCurrentIndex(cpNumeroPedido);
  // No seeded order has this number, so the search ends with an empty list.
  lista_->componentRef<QLineEdit>("Word_Search").setText("999999");
  lista_->B_LocalizaClick();
  EXPECT_EQ(lista_->MainTable.recordCount(), 0);
  EXPECT_EQ(grade.footerText(grade.columnOf("NUMERO_PEDIDO")), "");
}

// Button, double click and Enter must each apply the same rule, first without the right and then
// with it.
TEST_F(ListaAcoes, ApprovedOrderNeedsTheRightOnEveryWayIn) {
  vaiPara(4001);
  // Focusing the row does not turn the button off; the refusal comes on the click, and only
  // afterwards is the button disabled.
  ASSERT_TRUE(lista_->B_Altera->isEnabled());
  {
    // The block ends this script before the next one is created.
    ScriptedPrompts prompts;
    prompts.expect(kAprovado, ui::mrOk, ui::MsgKind::Warning);
    lista_->B_Altera->click();
    prompts.verify();
  }
  EXPECT_EQ(editorAberto_, 0);
  // back on the same order after the refresh, and the button stays off there
  EXPECT_EQ(lista_->MainTable.fieldByName("SEQUENCIAL_PEDIDO").asInteger(), 4001);
  EXPECT_FALSE(lista_->B_Altera->isEnabled());
  // The log line is filled even though the change was refused. It is compared in pieces because
  // the date and the weight are not fixed here; the value 20 is the single item's 2 x 10.
  EXPECT_TRUE(lista_->logAlteracao().startsWith(u("(Alteração): Pedido: 4001 - Usuário: VENDEDOR; Data: ")))
      << lista_->logAlteracao().toStdString();
  EXPECT_TRUE(lista_->logAlteracao().contains(u("; Cliente: 61-LISTA; Agente: 61-AGENTE 61; Valor: 20; "
                                                "Cond Pagto: 28-28 dias; Peso: ")))
      << lista_->logAlteracao().toStdString();
  EXPECT_TRUE(lista_->logAlteracao().endsWith(u("; Qtde Itens: 1; Categoria Pedido: 61")));
  {
    ScriptedPrompts prompts;
    prompts.expect(kAprovado, ui::mrOk, ui::MsgKind::Warning);
    lista_->view_PedidoCellDblClick();
    // Queued only after the double click has used up the first expectation, so each way in must
    // raise its own warning.
    prompts.expect(kAprovado, ui::mrOk, ui::MsgKind::Warning);
    enterNoNumero(4001);
    prompts.verify();
  }
  EXPECT_EQ(editorAberto_, 0);
  // another row turns the button on again
  vaiPara(4006);
  // The disabled state belongs to the refused row and not to the list.
  EXPECT_TRUE(lista_->B_Altera->isEnabled());
  lista_->B_Altera->click();
  EXPECT_EQ(editorAberto_, 1);
  EXPECT_EQ(pedidoAberto_, 4006);

  // The right changes in the database while the list is open. The test neither rebuilds the list
  // nor searches again, so the new right must be picked up on focusing or opening the order.
  test::superExec("UPDATE varno_rh.funcionario SET altera_pedido_aprovado = 1 WHERE username = 'VENDEDOR'");
  vaiPara(4001);
  lista_->view_PedidoCellDblClick();
  EXPECT_EQ(editorAberto_, 2);
  EXPECT_EQ(pedidoAberto_, 4001);
}

// Order 4002 is in category 62, which needs no approval, so the refusal can come only from its
// sent manifest 96.
TEST_F(ListaAcoes, ShippedOrderNeedsTheChangeRight) {
  vaiPara(4002);
  // Stays in force to the end of the test, so the second click must pass without a message.
  ScriptedPrompts prompts;
  prompts.expect(kExpedido, ui::mrOk, ui::MsgKind::Warning);
  lista_->B_Altera->click();
  prompts.verify();
  EXPECT_EQ(editorAberto_, 0);
  test::superExec("UPDATE varno_rh.funcionario SET alterar_pedidos = 1 WHERE username = 'VENDEDOR'");
  // Leaving the row and coming back turns the button on again after the refusal. Without this,
  // click() on a disabled button would do nothing and the count would stay 0.
  vaiPara(4006);
  vaiPara(4002);
  lista_->B_Altera->click();
  EXPECT_EQ(editorAberto_, 1);
}

TEST_F(ListaAcoes, NewOrderRefreshesTheListAndGerarRomaneioOnlyWhileEnabled) {
  // Kept so that the static hook can be put back; the replacement refers to locals of this test.
  auto novo = TF_DigitacaoPedido::AbreNovoPedido;
  bool comoNovo = false;
  TF_DigitacaoPedido::AbreNovoPedido = [&](TF_DigitacaoPedido& f) {
    // Flags are read inside the hook, since they matter at the moment the editor would open.
    comoNovo = f.novo && !f.altera;
    // the editor saved a new order
    test::superExec("INSERT INTO varno_ven.pedido (sequencial_pedido, numero_pedido, codigo_empresa, codigo_cliente, "
                    "codigo_representante, sequencial_tabela_preco, sequencial_regiao_venda, sequencial_categoria_pedido, "
                    "sequencial_condicao_pagamento, id_especie_cobranca, fechado, situacao, data_emissao, usuario_digitacao) "
                    "VALUES (4007, '4007', 961, 61, 61, 61, 61, 62, 61, 61, 0, 'A', trunc(sysdate()), 'VENDEDOR')");
  };
  // Gives the refresh a row to return to that is neither the first one nor the new order.
  vaiPara(4003);
  lista_->B_Novo->click();
  TF_DigitacaoPedido::AbreNovoPedido = novo;
  EXPECT_TRUE(comoNovo);
  // Six seeded orders plus 4007 show that the list was read again after the editor returned.
  EXPECT_EQ(lista_->MainTable.recordCount(), 7);
  EXPECT_EQ(lista_->MainTable.fieldByName("SEQUENCIAL_PEDIDO").asInteger(), 4003);
  EXPECT_FALSE(lista_->ChamadaTelaDetalhe);
  // Other tests count six orders and compare the full key list, so the extra one must go.
  test::superExec("DELETE FROM varno_ven.pedido WHERE sequencial_pedido = 4007");

  auto gera = TF_DigitacaoPedido::AbreGerarRomaneio;
  int geradas = 0;
  TF_DigitacaoPedido::AbreGerarRomaneio = [&](TF_DigitacaoPedido&) { ++geradas; };
  vaiPara(4004);  // cancelled: button off
  // Calls the handler directly, past the disabled button, so the handler itself has to refuse. Of
  // the two calls only the one on 4006 may count.
  lista_->B_CarregamentoClick();
  vaiPara(4006);
  lista_->B_CarregamentoClick();
  TF_DigitacaoPedido::AbreGerarRomaneio = gera;
  EXPECT_EQ(geradas, 1);
}

TEST_F(ListaAcoes, OrdersAreNeverDeletedFromTheList) {
  // Finds the toolbar action that carries a widget, because a QToolBar shows and hides an added
  // widget through its action. Returns null when the widget is not on the toolbar.
  auto acao = [&](QWidget* b) -> QAction* {
    for (QAction* a : lista_->ToolBar1->actions())
      if (lista_->ToolBar1->widgetForAction(a) == b) return a;
    return nullptr;
  };
  // Must hold before the action is dereferenced below.
  ASSERT_NE(acao(lista_->B_Exclui), nullptr);
  EXPECT_FALSE(acao(lista_->B_Exclui)->isVisible());
  // A visible button as a counter-check, so the hidden one is not just the effect of a toolbar
  // that shows nothing.
  EXPECT_TRUE(acao(lista_->B_Altera)->isVisible());
  EXPECT_FALSE(lista_->Exclui1->isVisible());
}

TEST_F(ListaAcoes, FocusedRowSetsTheButtons) {
  // With both change rights granted, a disabled change button can come only from the order's own
  // state.
  test::superExec("UPDATE varno_rh.funcionario SET altera_pedido_aprovado = 1, alterar_pedidos = 1 "
                  "WHERE username = 'VENDEDOR'");
  vaiPara(4003);  // contract
  EXPECT_FALSE(lista_->B_Altera->isEnabled());
  EXPECT_TRUE(lista_->componentRef<QToolButton>("B_Cancela").isEnabled());
  // nor does a double click or Enter open it
  lista_->view_PedidoCellDblClick();
  enterNoNumero(4003);
  EXPECT_EQ(editorAberto_, 0);
  vaiPara(4002);  // manifest sent to the warehouse
  // Manifest 96 is already sent, which blocks a new loading but not the change, since the right is
  // granted.
  EXPECT_FALSE(lista_->componentRef<QToolButton>("B_Carregamento").isEnabled());
  EXPECT_TRUE(lista_->B_Altera->isEnabled());
  vaiPara(4004);  // cancelled
  EXPECT_FALSE(lista_->componentRef<QToolButton>("B_Cancela").isEnabled());
  EXPECT_FALSE(lista_->componentRef<QToolButton>("B_Carregamento").isEnabled());
  vaiPara(4006);
  EXPECT_TRUE(lista_->componentRef<QToolButton>("B_Cancela").isEnabled());
  EXPECT_TRUE(lista_->componentRef<QToolButton>("B_Carregamento").isEnabled());
  test::superExec("UPDATE varno_rh.funcionario SET cancelar_pedido = 0 WHERE username = 'VENDEDOR'");
  // Moving to another row makes the list work out the buttons again after the right was taken
  // away.
  vaiPara(4005);
  EXPECT_FALSE(lista_->componentRef<QToolButton>("B_Cancela").isEnabled());
  EXPECT_TRUE(lista_->componentRef<QToolButton>("B_Carregamento").isEnabled());  // its manifest is not sent yet
}

// Marking edits and posts rows of the order dataset, which must not set off the checks or the
// saving that a real order change brings.
TEST_F(ListaAcoes, SelectionWalksRunNoHeaderRule) {
  db::Query& m = lista_->MainTable;
  vaiPara(4003);
  ScriptedPrompts prompts;  // any rule's message would fail here
  uitest::click(*lista_, "b_SelecionarTodos");
  // All six rows count, cancelled and contract orders included.
  EXPECT_EQ(lista_->contaSelecionados(), 6);
  EXPECT_FALSE(m.updatesPending());  // marks are never saved with an order
  EXPECT_EQ(m.fieldByName("SEQUENCIAL_PEDIDO").asInteger(), 4003);  // back on the row it was on
  uitest::click(*lista_, "b_InverterSelecao");
  EXPECT_EQ(lista_->contaSelecionados(), 0);
  vaiPara(4001);
  // Marks a single row by hand, so the inversion has a mixed start: one marked of six becomes
  // five.
  m.edit();
  m.fieldByName("SELECIONA").setValue(db::Value(1.0));
  m.post();
  uitest::click(*lista_, "b_InverterSelecao");
  EXPECT_EQ(lista_->contaSelecionados(), 5);
  // The cursor is back on 4001, the one row that was marked and is now clear.
  EXPECT_EQ(m.fieldByName("SELECIONA").asFloat(), 0);
  uitest::click(*lista_, "b_DesmarcarTodos");
  EXPECT_EQ(lista_->contaSelecionados(), 0);
  prompts.verify();
  // nothing reached the database
  EXPECT_EQ(db::scalar("SELECT COUNT(*) FROM VARNO_VEN.PEDIDO WHERE CODIGO_EMPRESA = 961 AND USUARIO_ALTERACAO IS NOT NULL")
                .asInteger(),
            0);
}

// Prints three times: with nothing marked, with some marked rows visible, and with every marked
// row hidden. The runner stands in for the modal parameter form and records the keys that form
// would print.
TEST_F(ListaAcoes, PrintHandsTheMarkedVisibleOrdersOrOnlyTheCurrentOne) {
  RegistraAcoesDigitacaoPedido();
  std::vector<std::string> vistos;
  ScriptedModalRunner runner;
  runner.on("F_DigitacaoPedidoParametroRelatorio", [&](ui::Form& f) {
    auto& p = static_cast<TF_DigitacaoPedidoParametroRelatorio&>(f);
    // Opens the query as the form prepared it, so the recorded keys are what the list really
    // handed over.
    p.Q_Pedidos.open();
    std::string ks;
    for (; !p.Q_Pedidos.eof(); p.Q_Pedidos.next())
      ks += (ks.empty() ? "" : ",") + std::to_string(p.Q_Pedidos.fieldByName("SEQUENCIAL_PEDIDO").asInteger());
    vistos.push_back(ks);
    // Ends the modal form so that the click on the print button can return.
    f.close();
  });
  db::Query& m = lista_->MainTable;
  vaiPara(4002);
  lista_->B_Print->click();  // nothing marked: the current order only
  // Marks three orders; 4003 is marked precisely so that the filter can hide it.
  for (int k : {4001, 4003, 4006}) {
    vaiPara(k);
    m.edit();
    m.fieldByName("SELECIONA").setValue(db::Value(1.0));
    m.post();
  }
  // the list's filter hides 4003
  m.setFilter([](db::Dataset& d) { return d.fieldByName("SEQUENCIAL_PEDIDO").asFloat() != 4003; });
  m.setFiltered(true);
  // The current order is visible but unmarked, so its absence from the second result shows that
  // marks take precedence.
  vaiPara(4005);
  lista_->B_Print->click();
  // marked rows all hidden: back to the current order
  m.setFilter([](db::Dataset& d) {
    const double k = d.fieldByName("SEQUENCIAL_PEDIDO").asFloat();
    // Keeps only two unmarked orders, so no marked row is left to print.
    return k == 4002 || k == 4005;
  });
  m.setFiltered(true);
  vaiPara(4005);
  lista_->B_Print->click();
  // Fatal, because the checks below index three entries.
  ASSERT_EQ(vistos.size(), 3u);
  EXPECT_EQ(vistos[0], "4002");
  EXPECT_EQ(vistos[1], "4001,4006");
  EXPECT_EQ(vistos[2], "4005");
  // Collecting the marked rows must leave the cursor on the order it started from.
  EXPECT_EQ(m.fieldByName("SEQUENCIAL_PEDIDO").asInteger(), 4005);
}

TEST_F(ListaAcoes, PrintFormOverAModelBOrderFixesSaleOnePerPage) {
  RegistraAcoesDigitacaoPedido();
  // SetUp had pointed this global at the list. With it null, the form can only work from the list
  // that opened it.
  F_DigitacaoPedido = nullptr;  // the form reads the list that opened it
  test::superExec("UPDATE varno_ven.pedido SET modelo_impressao_pedido = 'B' WHERE sequencial_pedido = 4006");
  // The list was filled before the update, so it must search again to see the new print model.
  lista_->B_LocalizaClick();
  int vistos = 0;
  ScriptedModalRunner runner;
  runner.on("F_DigitacaoPedidoParametroRelatorio", [&](ui::Form& f) {
    auto& p = static_cast<TF_DigitacaoPedidoParametroRelatorio&>(f);
    ++vistos;
    // The focused order decides what to expect, so one handler serves both openings: 4006 with the
    // fixed choices and 4001 with free ones.
    const bool b = lista_->MainTable.fieldByName("SEQUENCIAL_PEDIDO").asInteger() == 4006;
    EXPECT_EQ(p.RadioGroup1->isEnabled(), !b);
    EXPECT_EQ(p.RadioGroup2->isEnabled(), !b);
    if (b) {
      EXPECT_EQ(p.RadioGroup1->itemIndex(), lpVenda);
      EXPECT_EQ(p.RadioGroup2->itemIndex(), fpUmPorPagina);
    }
    // Only the end is compared, so the part before the closing bracket is left open.
    EXPECT_TRUE(p.lbEmpresa->text().endsWith(u(") Carnes Lista"))) << p.lbEmpresa->text().toStdString();
    f.close();
  });
  vaiPara(4006);
  lista_->B_Print->click();
  vaiPara(4001);
  lista_->B_Print->click();
  // The seeded order must not keep model B for other tests.
  test::superExec("UPDATE varno_ven.pedido SET modelo_impressao_pedido = NULL WHERE sequencial_pedido = 4006");
  // Without this count, a form that never opened would skip every check in the handler and still
  // pass.
  EXPECT_EQ(vistos, 2);
}

TEST_F(ListaAcoes, ItemDetailFollowsTheFocusedOrder) {
  // Item 10102 is the one of order 4002 (6100 + 4002). Two log rows against one lot show whether
  // the counts are kept apart: a join of both would give two lots.
  test::superExec("INSERT INTO varno_ven.item_pedido_log (id_item_pedido_log, sequencial_item_pedido) VALUES (1, 10102), (2, 10102);"
                  "INSERT INTO varno_ven.item_pedido_lote (id_item_pedido_lote, sequencial_item_pedido, lote) "
                  "VALUES (1, 10102, 'L1');"
                  "UPDATE varno_ven.item_pedido SET peso_medio_estoque = 1.5 WHERE sequencial_item_pedido = 10102");
  lista_->B_LocalizaClick();
  const ui::DataGrid& itens = lista_->componentRef<ui::DataGrid>("view_ItemPedido");
  // isVisibleTo asks whether the grid would show if the list did, so the window itself need not be
  // on screen.
  EXPECT_FALSE(itens.isVisibleTo(lista_.get()));
  vaiPara(4002);
  uitest::click(*lista_, "b_Expandir");
  EXPECT_TRUE(itens.isVisibleTo(lista_.get()));
  EXPECT_EQ(lista_->Q_ItemPedido.recordCount(), 1);
  EXPECT_EQ(lista_->Q_ItemPedido.fieldByName("SEQUENCIAL_PEDIDO").asInteger(), 4002);
  EXPECT_EQ(itens.footerText(itens.columnOf("VALOR_TOTAL")), "20,00");
  // Quantity 2 times the average weight 1.5 gives 3.
  EXPECT_EQ(itens.footerText(itens.columnOf("PESO")), "3,000");
  EXPECT_EQ(lista_->Q_ItemPedido.fieldByName("QTDE_LIBERACOES").asInteger(), 2);
  EXPECT_EQ(lista_->Q_ItemPedido.fieldByName("QTDE_LOTES").asInteger(), 1);
  EXPECT_EQ(lista_->Q_ItemPedido.fieldByName("POSSUI_COMPOSICAO").asInteger(), 0);
  // another order brings its own items
  vaiPara(4006);
  EXPECT_EQ(lista_->Q_ItemPedido.recordCount(), 1);
  EXPECT_EQ(lista_->Q_ItemPedido.fieldByName("SEQUENCIAL_PEDIDO").asInteger(), 4006);
  // Item 10106 has no log rows, so the count of the previous order must not linger.
  EXPECT_EQ(lista_->Q_ItemPedido.fieldByName("QTDE_LIBERACOES").asInteger(), 0);
  uitest::click(*lista_, "b_Retrair");
  EXPECT_FALSE(itens.isVisibleTo(lista_.get()));
}

// Each of the list's forms binds again over the list and its items open, so the grids' roles
// are checked against the datasets the list really shows.
TEST_F(ListaAcoes, TheListsFormsBindToItsOpenDatasets) {
  ASSERT_GT(lista_->MainTable.recordCount(), 0);
  // The items must be open as well, since an inactive dataset would make the field check below
  // pointless.
  ASSERT_TRUE(lista_->Q_ItemPedido.active());
  const ui::DataSourceRoles papeis = lista_->papeis();
  for (const char* papel : {"Pedido", "ItensPedido"}) {
    const ui::DataSource* s = papeis.find(QString::fromLatin1(papel));
    // Both the role and its dataset are needed before the field count can be read.
    ASSERT_TRUE(s && s->dataset()) << papel;
    EXPECT_GT(s->dataset()->fieldCount(), 0) << papel << " is not open";
  }
  // form (its root control), data-aware controls it binds: the filters and the search row have none
  const std::pair<const char*, int> formularios[] = {{"pnFiltros", 0}, {"pnPesquisa", 0}, {"pnGrades", 2}};
  for (const auto& [raiz, controles] : formularios) {
    SCOPED_TRACE(raiz);
    // The return value is the number of controls bound, so a control that gains or loses its data
    // role shows up as a different count. The two under pnGrades are the grids compared below.
    EXPECT_EQ(ui::bindDataControls(&lista_->componentRef<QWidget>(QString::fromLatin1(raiz)), papeis), controles);
  }
  // Compares addresses: after the second binding each grid must still sit on the list's own
  // dataset and not on another one.
  EXPECT_EQ(lista_->componentRef<ui::DataGrid>("grd_Pedido").dataset(), &lista_->MainTable);
  EXPECT_EQ(lista_->componentRef<ui::DataGrid>("view_ItemPedido").dataset(), &lista_->Q_ItemPedido);
}

}  // namespace
