/*
 * Tests the order editor in two layers: pure helper functions against literal tables, then the
 * real form, run modally over a seeded database. A database test calls abre to load one order into
 * the list form's MainTable and set its origin, then mostra to open the editor and run a lambda on
 * it while it is shown. The lambda writes columns, calls exit or click handlers and reads back
 * controls, flags and columns. Messages are queued in ScriptedPrompts before the call that raises
 * them. Orders are seeded once for the suite, so several tests put back shared rows they changed
 * with direct SQL.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QBuffer>
#include <QCheckBox>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <memory>
#include <optional>

#include "EditorFixture.h"
#include "TestDb.h"
#include "orders/U_DigitacaoPedido.h"
#include "orders/U_DigitacaoPedidoDetalhe.h"
#include "orders/U_DigitacaoPedidoExclusao.h"
#include "orders/RegrasPedido.h"
#include "platform/db/Transacao.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DbControls.h"
#include "platform/ui/FormBinding.h"
#include "platform/ui/testing/ScriptedPrompts.h"

using namespace varno;
using namespace varno::orders;
using uitest::ScriptedModalRunner;
using uitest::ScriptedPrompts;

namespace {

// ------------------------------------------------------------ pure pieces

TEST(EditorPedido, TruncarRoundsHalfUpOnTheThirdDecimal) {
  // The halves go towards positive infinity, not away from zero: 1.235 gives 1.24, but -1.235
  // gives -1.23. 10.999 checks the carry into the whole part, and 2.0 that a value with nothing to
  // round is left alone. Decimals such as 1.235 have no exact binary form, so the rows that end in
  // 5 are the first to break when the rounding formula changes.
  struct Case {
    double valor, esperado;
  } cases[] = {{1.235, 1.24}, {1.234, 1.23}, {2.0, 2.0}, {0.005, 0.01}, {-1.235, -1.23}, {10.999, 11.0}};
  // EXPECT_DOUBLE_EQ accepts a difference of a few units in the last binary place, which hides
  // representation noise but never a wrong cent. The input is streamed so that a failure names its
  // row.
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(Truncar(c.valor), c.esperado) << c.valor;
}

TEST(EditorPedido, StatusColours) {
  // The function is keyed by the status text shown to the user, not by the one-letter code that
  // the order stores in situacao. The known names are dereferenced at once; a caller with an
  // arbitrary text must test the optional first, as the last line shows.
  EXPECT_EQ(*CorSituacaoPedido("Pendente"), QColor(30, 144, 255));
  EXPECT_EQ(*CorSituacaoPedido(QString::fromUtf8("Em Expedição")), QColor(60, 179, 113));
  EXPECT_EQ(*CorSituacaoPedido("Cancelado"), QColor(140, 0, 140));
  EXPECT_EQ(*CorSituacaoPedido("Reprovado"), QColor(255, 111, 40));
  EXPECT_FALSE(CorSituacaoPedido("Outro").has_value());
}

TEST(EditorPedido, CustomerPanelHeights) {
  // The second argument is the button's height. With the button the due-date panel is 25 + 10 = 35
  // high, and without it only the 10 remain.
  EXPECT_EQ(AlturasPainelSituacaoCliente(true, 25).vencimentos, 35);
  EXPECT_EQ(AlturasPainelSituacaoCliente(false, 25).vencimentos, 10) << "the button's room goes";
  EXPECT_EQ(AlturasPainelSituacaoCliente(false, 25).situacao, 116);
  // payment panel shown, its height, due dates shown, their height: group height
  struct Case {
    bool pagamento;
    int alturaPagamento;
    bool vencimentos;
    int alturaVencimentos, esperado;
  } cases[] = {
      {false, 30, true, 35, 203},  // 168 + 35
      {true, 30, true, 35, 233},   // card orders show the payment state
      {true, 30, false, 35, 198},  // no due-date panel
      {false, 30, false, 10, 168},
  };
  // A group is 168 high plus the panels that show: 168 + 30 + 35 = 233 with both, 168 + 30 = 198
  // without due dates, 168 with neither. Hidden panels are passed with heights that are not zero,
  // so a sum that forgets to look at the flags fails.
  for (const auto& c : cases)
    EXPECT_EQ(AlturaGrupoSituacaoCliente(c.pagamento, c.alturaPagamento, c.vencimentos, c.alturaVencimentos),
              c.esperado);
}

// ------------------------------------------------------------ with the database

class EditorDetalhe : public test::ListaDePedidos {
 protected:
  // GoogleTest calls this before the first test of the suite, and again when the suite is repeated
  // in the same process. abreSuite runs each time, but the inserts use fixed keys and may run only
  // once, which is what seeded_ guards.
  static void SetUpTestSuite() {
    abreSuite();
    if (seeded_) return;
    // Set before the inserts, so a seeding that stops half way is not tried again over the rows it
    // already wrote.
    seeded_ = true;
    test::semeiaEditorPedido();
    // key, category, status, closed, origin order
    const char* pedidos[] = {
        "(2001, 1, 'A', 0, NULL, 1)",  // open
        "(2002, 1, 'A', 1, NULL, 1)",  // closed
        "(2003, 2, 'F', 1, NULL, 1)",  // invoiced
        "(2004, 1, 'A', 0, 2001, 1)",  // derived from 2001
        "(2005, 1, 'A', 0, NULL, 2)",  // customer with one species of its own
    };
    // One INSERT per row. A VALUES list holding a bare NULL gives that column a text type in
    // PostgreSQL, hence the cast of v.o to numeric. The order number is the key as text, and
    // customer 2 gets charge species 2 where the others get 1. The issue date is today because
    // abre consults with today's date.
    std::string ins;
    for (const char* p : pedidos)
      ins += std::string(
                 "INSERT INTO varno_ven.pedido (sequencial_pedido, codigo_empresa, codigo_cliente, "
                 "codigo_representante, sequencial_tabela_preco, sequencial_regiao_venda, "
                 "sequencial_categoria_pedido, situacao, fechado, sequencial_pedido_origem, data_emissao, "
                 "numero_pedido, sequencial_condicao_pagamento, id_especie_cobranca, usuario_digitacao) "
                 "SELECT v.k, 801, v.c, 1, 1, 1, v.cat, v.s, v.f, v.o::numeric, trunc(sysdate()), v.k::text, 1, "
                 "CASE WHEN v.c = 2 THEN 2 ELSE 1 END, 'VENDEDOR' FROM (VALUES ") +
             p + ") v(k, cat, s, f, o, c);\n";
    // The items come after the orders they name. Orders 2001, 2002 and 2003 get one item each and
    // the other two get none. The limits test depends on this: it counts 10 for order 2001 and 20
    // for the customer's two other orders of the day.
    test::superExec(ins);
    test::superExec(test::itensComoTela("(1, 2001, 'P1', 1, 10, 'P'), (2, 2002, 'P1', 1, 10, 'P'), "
                                        "(3, 2003, 'P1', 1, 10, 'P')") +
                    // the third was read at shipping
                    "UPDATE varno_ven.item_pedido SET expedido = 1, quantidade_expedido = 1 "
                    "WHERE sequencial_item_pedido = 3;");
  }

  // Opens the order the way the manifest editor does, then sets the origin.
  void abre(double chave, const QString& origem) {
    // The order must have been issued today to be found. The origin set at the end decides how the
    // editor behaves: with "CA" an open order can be edited, with "CO" the same order is locked. A
    // failed ASSERT returns from this helper only, so the calling test goes on and the message
    // here is the first one to read.
    lista_->ConsultaPedidoRomaneio(801, chave, 1, db::DateTime::now().date());
    ASSERT_EQ(lista_->MainTable.recordCount(), 1) << chave;
    lista_->origem = origem;
  }

  // Runs the editor modally; check runs inside with the shown editor.
  void mostra(const std::function<void(TF_DigitacaoPedidoDetalhe&)>& check) {
    // The runner takes the user's place. Its callback has to be registered before the editor is
    // opened, because AbreDetalhePedido returns only after the modal form has been given a result.
    ScriptedModalRunner runner;
    // Tells a passing check from one that never ran: without this flag an editor that failed to
    // open would skip the expectations in the lambda without a word.
    bool visto = false;
    runner.on("F_DigitacaoPedidoDetalhe", [&](ui::Form& f) {
      auto& e = static_cast<TF_DigitacaoPedidoDetalhe&>(f);
      // While the editor is shown, the global pointer must refer to this very instance; after the
      // modal call it must be null again, so that it does not outlive the form.
      EXPECT_EQ(F_DigitacaoPedidoDetalhe, &e);
      check(e);
      visto = true;
      // Drops what check wrote and did not save, so column edits of one test do not reach the
      // database. A test that saved is back in browse state and is passed over. A failed ASSERT in
      // check leaves only that lambda, so this step and the closing still run.
      if (lista_->MainTable.isEditing()) lista_->MainTable.cancel();
      f.setModalResult(ui::mrCancel);
    });
    // False opens the order already loaded in the list. The test of a new order passes true and
    // finds MainTable in insert state.
    AbreDetalhePedido(*lista_, false);
    EXPECT_TRUE(visto);
    EXPECT_EQ(F_DigitacaoPedidoDetalhe, nullptr);
  }

  static bool seeded_;
};
bool EditorDetalhe::seeded_ = false;

// Each panel's form binds against the datasets its roles stand for, every one open so that each
// control's field is checked against the dataset's columns.
TEST_F(EditorDetalhe, EachPanelFormBindsToTheEditorsOpenDatasets) {
  abre(2001, "CA");
  ScriptedPrompts prompts;
  mostra([](TF_DigitacaoPedidoDetalhe& e) {
    // Opened by hand with the order's key, because a control's field can be compared with the
    // columns only on an open dataset. Each is closed first, so that opening runs the query with
    // the key given here and not with an earlier one.
    for (db::Query* q : {&e.Q_HistoricoReentrega, &e.Q_ItemComissao, &e.Q_ItemDistribuicaoRede}) {
      q->close();
      q->paramByName("SEQUENCIAL_PEDIDO").setValue(db::Value(2001));
      q->open();
    }
    // This query keeps the parameters the editor gave it, so it is opened only when the show
    // set-up has not done so; closing and reopening it would test nothing more.
    if (!e.Q_Credito_Cliente.active()) e.Q_Credito_Cliente.open();
    const ui::DataSourceRoles papeis = e.papeisDados();
    for (const char* papel : {"Pedido", "Empresa", "Observacoes", "Credito", "ItensPedido", "ModalidadesFrete",
                              "HistoricoReentrega", "ItemComissao", "ItemDistribuicaoRede"}) {
      // find may give null for an unknown role, and a source may have no dataset. The ASSERT ends
      // the lambda in both cases, before the next line dereferences them.
      const ui::DataSource* s = papeis.find(QString::fromLatin1(papel));
      ASSERT_TRUE(s && s->dataset()) << papel;
      EXPECT_GT(s->dataset()->fieldCount(), 0) << papel << " is not open: its fields would go unchecked";
    }
    // form (its root control), controls it binds
    const std::pair<const char*, int> paineis[] = {
        {"Panel7", 2},           {"Panel_Agente_Cliente", 4},
        {"Panel_Abaixo_DbEdits", 19},  // the parties with the terms inside
        {"Panel_Categoria_Tabela_Condi_Esp", 11},
        {"Tab_Produto", 5},      {"TabSheet1", 3},
        {"Tab_LocalEntrega", 7}, {"TabFretes", 3},
        {"Tab_Exp", 2},          {"tabRemessaContaOrdem", 3},
        {"tabDistribuicaoRede", 1}, {"tabComissao", 1},
        {"gbSituacaoCliente", 15}, {"gbConsultaSefaz", 0},
        {"pnObervacao", 4},
    };
    // The counts are exact, so a data-bound control added to or taken from a panel needs its
    // number changed here. Zero is a case too: gbConsultaSefaz has no bound control and its form
    // must still go through the binding. SCOPED_TRACE puts the panel's name in a failure raised
    // inside the call.
    for (const auto& [painel, controles] : paineis) {
      SCOPED_TRACE(painel);
      EXPECT_EQ(ui::bindDataControls(&e.componentRef<QWidget>(QString::fromLatin1(painel)), papeis), controles);
    }
    // Bound again, the controls still show the order.
    EXPECT_EQ(e.componentRef<ui::DbText>("DBText13").text(), "2001");
  });
}

// Tab and Enter go through the editor's fields in the order of its panels, whatever order the form
// files create them in.
TEST_F(EditorDetalhe, TheFocusGoesThroughTheFieldsInTheOrderOfThePanels) {
  abre(2001, "CA");
  ScriptedPrompts prompts;
  mostra([](TF_DigitacaoPedidoDetalhe& e) {
    QStringList cadeia;
    // The focus chain is a ring, so the walk ends when it is back at the form. It holds every
    // child widget, also those the Tab key skips, and the filter keeps the named ones that accept
    // Tab. Names that begin with qt_ belong to Qt's internal children. Disabled and hidden widgets
    // stay in the list, so the result does not depend on the order's state.
    for (QWidget* w = e.nextInFocusChain(); w != &e; w = w->nextInFocusChain())
      if ((w->focusPolicy() & Qt::TabFocus) && !w->objectName().isEmpty() && !w->objectName().startsWith("qt_"))
        cadeia << w->objectName();
    // ScrollLeftButton and ScrollRightButton are the names Qt gives to the scroll buttons of a tab
    // bar, which is why the pair follows both PageControl1 and PgC_LocalEntrega. The name view
    // also repeats, so for those entries it is the position among their neighbours that counts.
    const QString esperada = QStringLiteral(
        "B_Novo B_Grava B_Sair B_FecharPedido dbEquipeVenda b_EquipeVenda DBEdit1 b_representante DBEdit4 B_Cliente "
        "DBEdit9 b_secao DBEdit3 B_Categoria DBEdit5 B_TabelaPreco DBEdit6 B_CondicaoPagamento DBEdit11 "
        "B_EspeciePagamento DBNotaDevolucao b_nota_dev CheckBox1 OstrelDBDateTimeEdit1 PageControl1 ScrollLeftButton "
        "ScrollRightButton cxDBDateEdit1 edtQuantidadePrevista btnCalcular ckbDistribuicaoRede view B_Adiciona "
        "B_Altera B_Exclui btnListaCortesProdutos btnCortarProdutoPedido btnLiberarPrecoVenda b_Composicao "
        "B_AdicionaItens DBEdit2 DBEdit7 DBEdit8 DBEdit10 DBEdit12 DBEdit16 PgC_LocalEntrega ScrollLeftButton "
        "ScrollRightButton DBLookupComboBox2 check_enderecoprincipal check_outro B_Local_Entrega view "
        "dblkModalidadeFrete chkCobrarFrete edtValorFrete DBEdit14 b_porto DBEdit15 SpeedButton4 DBMemo6 btnDestinos "
        "view view B_SolicitaCredito btnSituacaoPagamento btnAtualizaLimiteCredito dbObsAtualizacaoLimiteCredito "
        "btnHabilitaPedido DBMemo5 DBMemo1 DBMemo2 DBMemo3 edtDescontoPromocional edtDescontoFinanceiro "
        "edtDescontoEspecial view");
    // Compared as std::string because GoogleTest prints that type as readable text when the two
    // differ.
    EXPECT_EQ(cadeia.join(' ').toStdString(), esperada.toStdString());
  });
}

// Order 2001 is open and can be edited when it comes from the list, as the next test shows. What
// locks it here is therefore the origin "CO" and nothing in the order itself.
TEST_F(EditorDetalhe, FromAManifestEverythingIsReadOnlyButSairAndPaymentHistory) {
  abre(2001, "CO");
  ScriptedPrompts prompts;
  mostra([](TF_DigitacaoPedidoDetalhe& e) {
    EXPECT_EQ(e.windowTitle(), "Detalhe Pedido");
    EXPECT_TRUE(e.componentRef<QToolButton>("B_Sair").isEnabled());
    EXPECT_TRUE(e.componentRef<QPushButton>("btnSituacaoPagamento").isEnabled());
    // A field may be locked by being read-only or by being disabled. Either keeps the user from
    // typing, so both are accepted and the editor is free to choose.
    for (QLineEdit* ed : {static_cast<QLineEdit*>(&e.componentRef<ui::DbEdit>("DBEdit1")), static_cast<QLineEdit*>(&e.componentRef<ui::DbEdit>("DBEdit4")),
                          static_cast<QLineEdit*>(&e.componentRef<ui::DbEdit>("DBEdit3")), static_cast<QLineEdit*>(&e.componentRef<ui::DbEdit>("DBEdit6")),
                          static_cast<QLineEdit*>(&e.componentRef<ui::DbEdit>("DBEdit11")), static_cast<QLineEdit*>(&e.componentRef<ui::DbEdit>("DBEdit12"))})
      EXPECT_TRUE(ed->isReadOnly() || !ed->isEnabled()) << ed->objectName().toStdString();
    // The casts give the braced list one element type; buttons, tool buttons and a check box would
    // otherwise not deduce to a common pointer.
    for (QAbstractButton* b : {static_cast<QAbstractButton*>(&e.componentRef<QToolButton>("B_Grava")), static_cast<QAbstractButton*>(&e.componentRef<QToolButton>("B_Novo")),
                               static_cast<QAbstractButton*>(&e.componentRef<QPushButton>("B_Adiciona")), static_cast<QAbstractButton*>(&e.componentRef<QPushButton>("B_Exclui")),
                               static_cast<QAbstractButton*>(&e.componentRef<QToolButton>("B_Cliente")), static_cast<QAbstractButton*>(&e.componentRef<QToolButton>("B_FecharPedido")),
                               static_cast<QAbstractButton*>(&e.componentRef<QCheckBox>("CheckBox1"))})
      EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
    // The menu actions are objects apart from the buttons and carry their own enabled state. One
    // left enabled would still offer the operation whose button is greyed out.
    EXPECT_FALSE(e.componentRef<QAction>("Novo1").isEnabled());
    EXPECT_FALSE(e.componentRef<QAction>("Grava1").isEnabled());
    EXPECT_FALSE(e.componentRef<QAction>("Adiciona2").isEnabled());
    EXPECT_FALSE(e.componentRef<QAction>("Exclui2").isEnabled());
  });
}

TEST_F(EditorDetalhe, FromTheListAnOpenOrderIsEditableExceptAgentAndCustomer) {
  abre(2001, "CA");
  ScriptedPrompts prompts;
  mostra([](TF_DigitacaoPedidoDetalhe& e) {
    // The caption follows the order: "&Fechar" while it is open, "&Reabrir" once it is closed. One
    // button serves both operations.
    EXPECT_EQ(e.componentRef<QToolButton>("B_FecharPedido").text(), "&Fechar");
    EXPECT_TRUE(e.componentRef<QToolButton>("B_Grava").isEnabled());
    EXPECT_TRUE(e.componentRef<ui::DbEdit>("DBEdit3").isEnabled());  // category
    EXPECT_FALSE(e.componentRef<ui::DbEdit>("DBEdit3").isReadOnly());
    EXPECT_FALSE(e.componentRef<ui::DbEdit>("DBEdit1").isEnabled());  // an existing order keeps agent and customer
    EXPECT_FALSE(e.componentRef<ui::DbEdit>("DBEdit4").isEnabled());
    EXPECT_FALSE(e.componentRef<QToolButton>("B_Cliente").isEnabled());
    EXPECT_FALSE(e.componentRef<ui::DbEdit>("DBEdit5").isEnabled()) << "price table locked: the order has items";
    EXPECT_TRUE(e.componentRef<QPushButton>("B_Adiciona").isEnabled());
    EXPECT_FALSE(e.sair);
    // Opening does not count as validating the agent, so Agente_OK is false although the order has
    // one; DBEdit1Exit is what sets it. NotaDevolucao_Ok is the other way round: true from the
    // start, and false once a category asks for the return invoice.
    EXPECT_FALSE(e.Agente_OK);
    EXPECT_TRUE(e.NotaDevolucao_Ok);
    EXPECT_TRUE(e.DataEntrega_OK);
    // This single seeded item is also what locks the price table above.
    EXPECT_EQ(e.Q_Item_Pedido.recordCount(), 1);
  });
}

TEST_F(EditorDetalhe, ClosedAndInvoicedOrdersAreReadOnly) {
  abre(2002, "CA");
  {
    // The inner block ends this script object before the second editor's is created, so that one
    // at a time is alive.
    ScriptedPrompts prompts;
    mostra([](TF_DigitacaoPedidoDetalhe& e) {
      EXPECT_EQ(e.componentRef<QToolButton>("B_FecharPedido").text(), "&Reabrir");
      EXPECT_TRUE(e.componentRef<QToolButton>("B_FecharPedido").isEnabled());
      // The grid is the exception on a closed order: it stays enabled, while the fields around it
      // refuse input and the button offers to reopen.
      EXPECT_TRUE(e.componentRef<ui::DataGrid>("cxGridItens").isEnabled());
      EXPECT_TRUE(e.componentRef<ui::DbEdit>("DBEdit3").isReadOnly());
      EXPECT_FALSE(e.exibeMensagem);
    });
  }
  abre(2003, "CA");
  ScriptedPrompts prompts;
  // Order 2003 differs from 2002 in two ways, and each has its own effect: status 'F' locks the
  // category button, and category 2 hides the registry box.
  mostra([](TF_DigitacaoPedidoDetalhe& e) {
    EXPECT_EQ(e.componentRef<QToolButton>("B_FecharPedido").text(), "&Reabrir");
    EXPECT_FALSE(e.componentRef<QToolButton>("B_Categoria").isEnabled()) << "invoiced: category locked";
    EXPECT_FALSE(e.componentRef<QGroupBox>("gbConsultaSefaz").isVisibleTo(&e)) << "category 2 asks for no registry check";
  });
}

TEST_F(EditorDetalhe, ShowSetUpFollowsTheCompanyAndUser) {
  abre(2001, "CA");
  ScriptedPrompts prompts;
  mostra([](TF_DigitacaoPedidoDetalhe& e) {
    // cuts on, invoice-body notes on, billing notes off: three groups share the panel
    EXPECT_TRUE(e.componentRef<QPushButton>("btnListaCortesProdutos").isVisibleTo(&e));
    EXPECT_TRUE(e.componentRef<QGroupBox>("gbObservacaoCorpoNota").isVisibleTo(&e));
    EXPECT_FALSE(e.componentRef<QGroupBox>("gbObservacaoFaturamento").isVisibleTo(&e));
    // The hidden billing group is given the same maximum width as the visible ones. Three visible
    // groups share the panel at about a third each, so the width has to fall below half of the
    // editor's; with two groups it would come out near the half.
    for (QGroupBox* g : {&e.componentRef<QGroupBox>("gbObservacaoExpedicao"), &e.componentRef<QGroupBox>("gbObservacaoCorpoNota"), &e.componentRef<QGroupBox>("gbObservacaoFaturamento")})
      EXPECT_EQ(g->maximumWidth(), e.componentRef<QGroupBox>("gbObservacaoPedido").maximumWidth());
    EXPECT_LT(e.componentRef<QGroupBox>("gbObservacaoPedido").maximumWidth(), e.width() / 2);
    // isHidden reads the widget's own flag, while isVisibleTo also needs each parent up to the
    // editor to be shown. The first is therefore the one to use for a control on a tab page that
    // may not be in front.
    EXPECT_FALSE(e.componentRef<ui::DbEdit>("edtValorFrete").isHidden());  // freight used and shown to the user
    EXPECT_TRUE(e.componentRef<QPushButton>("btnLiberarPrecoVenda").isVisibleTo(&e));
    EXPECT_TRUE(e.componentRef<QGroupBox>("gbConsultaSefaz").isVisibleTo(&e)) << "a null registry switch counts as 1";
    // Without the permission the request button is greyed out and its hint says why, but it stays
    // on view. It is hidden only in another case, tested further down, when an outside supplier
    // does the credit analysis.
    EXPECT_FALSE(e.componentRef<QPushButton>("B_SolicitaCredito").isEnabled());
    EXPECT_EQ(e.componentRef<QPushButton>("B_SolicitaCredito").toolTip(), QString::fromUtf8("Você não possui permissão para Solicitar Crédito!"));
    EXPECT_TRUE(e.componentRef<QPushButton>("B_SolicitaCredito").isVisibleTo(&e));
    EXPECT_FALSE(e.componentRef<QFrame>("Panel_EquipeVenda").isVisibleTo(&e));
    EXPECT_FALSE(e.vRepresentanteDigitando);
  });
}

TEST_F(EditorDetalhe, DerivedOrderLocksCloseAndSpecies) {
  abre(2004, "CA");
  ScriptedPrompts prompts;
  mostra([](TF_DigitacaoPedidoDetalhe& e) {
    // Order 2004 is open like 2001, and what sets it apart is its origin order. CheckBox1 is still
    // enabled, which shows that these are single locks and not the whole editor turned read-only.
    EXPECT_FALSE(e.componentRef<QToolButton>("B_FecharPedido").isEnabled());
    EXPECT_FALSE(e.componentRef<QToolButton>("B_EspeciePagamento").isEnabled());
    EXPECT_FALSE(e.componentRef<ui::DbCheckBox>("ckbDistribuicaoRede").isEnabled());
    EXPECT_TRUE(e.componentRef<QCheckBox>("CheckBox1").isEnabled());
  });
}

TEST_F(EditorDetalhe, CustomerWithOneSpeciesLocksTheSpeciesField) {
  abre(2005, "CA");
  ScriptedPrompts prompts;
  mostra([](TF_DigitacaoPedidoDetalhe& e) {
    // This is a count, not the key of a species: 1 here, although the order carries species 2, and
    // 2 in the customer exit test, where the customer has two. With one there is nothing to
    // choose, so both the field and its search button are locked.
    EXPECT_EQ(e.especie_pagamento_cliente, 1);
    EXPECT_FALSE(e.componentRef<ui::DbEdit>("DBEdit11").isEnabled());
    EXPECT_FALSE(e.componentRef<QToolButton>("B_EspeciePagamento").isEnabled());
  });
}

TEST_F(EditorDetalhe, SpeciesExitChecksPermissionAndOwner) {
  abre(2001, "CA");
  ScriptedPrompts prompts;
  mostra([&](TF_DigitacaoPedidoDetalhe& e) {
    db::Dataset& p = lista_->MainTable;
    // species 3 is not admitted by condition 1
    p.fieldByName("ID_ESPECIE_COBRANCA").setValue(db::Value(3));
    // The handler is called directly, with no key press or focus change before it, so the test
    // puts both the column and the control's text in the state that typing would leave.
    e.componentRef<ui::DbEdit>("DBEdit11").setText("3");
    prompts.expect(QString::fromUtf8("Essa Espécie Cobrança não localizada ou não permitida para a Condição de Pagamento!"),
                   ui::mrOk, ui::MsgKind::Warning);
    // A refusal has two parts: a message, queued beforehand because the handler waits for its
    // answer, and then ui::Abort, which unwinds the action that caused the exit so that it does
    // not go on with a bad value.
    EXPECT_THROW(e.DBEdit11Exit(), ui::Abort);
    // species 2 is admitted but not the agent's (the customer has none of its own)
    p.fieldByName("ID_ESPECIE_COBRANCA").setValue(db::Value(2));
    e.componentRef<ui::DbEdit>("DBEdit11").setText("2");
    // Zero says that the customer has no species of its own, and this makes the agent's list the
    // one that decides.
    e.especie_pagamento_cliente = 0;
    prompts.expect(QString::fromUtf8("Essa Espécie Cobrança não é deste Representante!"), ui::mrOk,
                   ui::MsgKind::Warning);
    EXPECT_THROW(e.DBEdit11Exit(), ui::Abort);
    // The species' columns are filled between the first check and the second, so a refused species
    // can still be read in them. Whether one was accepted has to be taken from EspeciePagamento_OK
    // and not from the columns.
    EXPECT_EQ(p.fieldByName("TIPO_ESPECIE_COBRANCA").asString(), "CT") << "written before the refusal";
    // species 1: accepted, minimum instalment shown
    p.fieldByName("ID_ESPECIE_COBRANCA").setValue(db::Value(1));
    e.componentRef<ui::DbEdit>("DBEdit11").setText("1");
    // Cleared first, so that the true expected below can come only from this exit.
    e.EspeciePagamento_OK = false;
    e.DBEdit11Exit();
    EXPECT_TRUE(e.EspeciePagamento_OK);
    // The column holds text already formatted with a point for thousands and a comma for decimals.
    // It is meant for display, and has to be compared as text rather than as a number.
    EXPECT_EQ(QString::fromStdString(p.fieldByName("DESCR_VALOR_MIN_PARCELA").asString()), "1.234,50");
    EXPECT_EQ(p.fieldByName("DESCRICAO_ESPECIE_COBRANCA").asString(), "Boleto");
    prompts.verify();
  });
}

TEST_F(EditorDetalhe, FreightModalityOtherThanZeroOrThreeClearsTheCharge) {
  abre(2001, "CA");
  ScriptedPrompts prompts;
  mostra([&](TF_DigitacaoPedidoDetalhe& e) {
    db::Dataset& p = lista_->MainTable;
    // Charge 1 and value 50 are written first so that the clearing can be seen. Modality 0 keeps
    // the charge open to input; modality 1 must then set both columns to 0 as well as lock their
    // controls, or a charge the user can no longer see as editable would be saved with the order.
    p.fieldByName("COBRAR_FRETE_VENDA").setValue(db::Value(1));
    p.fieldByName("VALOR_FRETE").setValue(db::Value(50.0));
    p.fieldByName("CODIGO_MODALIDADE_FRETE").setValue(db::Value(0));
    e.dblkModalidadeFreteCloseUp();
    EXPECT_TRUE(e.componentRef<ui::DbCheckBox>("chkCobrarFrete").isEnabled());
    EXPECT_FALSE(e.componentRef<ui::DbEdit>("edtValorFrete").isReadOnly());
    p.fieldByName("CODIGO_MODALIDADE_FRETE").setValue(db::Value(1));
    e.dblkModalidadeFreteCloseUp();
    EXPECT_FALSE(e.componentRef<ui::DbCheckBox>("chkCobrarFrete").isEnabled());
    EXPECT_EQ(p.fieldByName("COBRAR_FRETE_VENDA").asFloat(), 0);
    EXPECT_EQ(p.fieldByName("VALOR_FRETE").asFloat(), 0);
    EXPECT_TRUE(e.componentRef<ui::DbEdit>("edtValorFrete").isReadOnly());
  });
}

TEST_F(EditorDetalhe, RoutinesOfTheEditor) {
  abre(2001, "CA");
  ScriptedPrompts prompts;
  mostra([&](TF_DigitacaoPedidoDetalhe& e) {
    // Of the three values tried, only 2 turns the registry consultation off. A null switch is
    // counted as 1 and so leaves it on.
    EXPECT_TRUE(e.ativaConsultaSEFAZ(0));
    EXPECT_TRUE(e.ativaConsultaSEFAZ(1));
    EXPECT_FALSE(e.ativaConsultaSEFAZ(2));
    struct Case {
      const char* valor;
      bool esperado;
    } casos[] = {{"NULL", false}, {"0", false}, {"1", true}};
    // The setting is changed while the editor is open and each call has to see the new value, so
    // ValidaTabelaPreco cannot work from one remembered at opening. Null means off, like 0.
    for (const auto& c : casos) {
      test::superExec(std::string("UPDATE varno.config_varno SET utiliza_tabela_preco = ") + c.valor);
      EXPECT_EQ(e.ValidaTabelaPreco(), c.esperado) << c.valor;
    }
    // the customer's species first, else the company's default
    EXPECT_EQ(e.buscaEspecieCobrancaPadrao(801, 2, 1, 1), 2);
    EXPECT_EQ(e.buscaEspecieCobrancaPadrao(801, 1, 1, 1), 0);  // company default not set
    // the status pass shows the colour of the derived status
    e.atualizaSituacao();
    // This status is derived, not read: the order is stored with situacao 'A' and still shows as
    // "Incompleto". The label's colour has to follow the derived text, here red.
    EXPECT_EQ(lista_->MainTable.fieldByName("SITUACAO_PED").asString(), "Incompleto");
    EXPECT_EQ(e.componentRef<ui::DbText>("txtSituacaoPedido").palette().color(QPalette::WindowText), QColor(Qt::red));
    // an order that is not derived: leaving "Pedido Cliente" writes nothing
    EXPECT_FALSE(e.pedidoDerivadoSemNotaAutorizada());
  });
}

TEST_F(EditorDetalhe, CustomerExitChecksTheAgentAndProposesConditionAndSpecies) {
  abre(2001, "CA");
  ScriptedPrompts prompts;
  mostra([&](TF_DigitacaoPedidoDetalhe& e) {
    db::Dataset& p = lista_->MainTable;
    // The customer is checked against the order's agent, so a null agent would make the refusal
    // below happen for another reason than the removed link.
    ASSERT_FALSE(p.fieldByName("CODIGO_ENTIDADE_REPRESENTANTE").isNull());
    // a link that was removed does not count
    p.fieldByName("CODIGO_ENTIDADE_CLIENTE").setValue(db::Value(313));
    prompts.expect(QString::fromUtf8("Este Cliente não é deste Representante!"), ui::mrOk, ui::MsgKind::Warning);
    EXPECT_THROW(e.DBEdit4Exit(), ui::Abort);
    // The two refusals of this exit treat the field differently: when the link to the agent is
    // missing the typed code stays for correction, while the refusal by region further down
    // empties it.
    EXPECT_EQ(e.componentRef<ui::DbEdit>("DBEdit4").text(), "313") << "the typed code stays";
    EXPECT_FALSE(e.Cliente_OK);
    // a linked customer: its row, region, single condition and default species
    p.fieldByName("CODIGO_ENTIDADE_CLIENTE").setValue(db::Value(311));
    // The user types an entity code, and the exit turns it into the customer code: 311 becomes 11.
    // The same call goes on to fill region, payment condition, species and price table, and sets
    // the flags that belong to them, which is why so many columns are checked after one line.
    e.DBEdit4Exit();
    EXPECT_TRUE(e.Cliente_OK);
    EXPECT_EQ(p.fieldByName("CODIGO_CLIENTE").asInteger(), 11);
    EXPECT_EQ(p.fieldByName("REGIAO_VENDA").asString(), "NORTE");
    EXPECT_EQ(p.fieldByName("SEQUENCIAL_CONDICAO_PAGAMENTO").asInteger(), 1);
    EXPECT_TRUE(e.CondicaoPagamento_OK);
    EXPECT_FALSE(e.componentRef<ui::DbEdit>("DBEdit6").isEnabled()) << "a single condition is locked";
    EXPECT_EQ(p.fieldByName("ID_ESPECIE_COBRANCA").asInteger(), 2) << "the default species";
    // Two counts work together: the customer has two species, and one of them is marked as
    // default. That one is proposed in the column, but with two to choose from the field stays
    // open and EspeciePagamento_OK stays false until the choice is confirmed.
    EXPECT_EQ(e.especie_pagamento_cliente, 2);
    EXPECT_EQ(e.especie_pagamento_cliente_padrao, 1);
    EXPECT_TRUE(e.componentRef<ui::DbEdit>("DBEdit11").isEnabled()) << "two species: the field stays open";
    EXPECT_FALSE(e.EspeciePagamento_OK);
    EXPECT_FALSE(e.componentRef<QFrame>("pnlSituacaoPagamento").isHidden()) << "card species";
    EXPECT_EQ(p.fieldByName("NUMERO_TABELA").asInteger(), 21) << "the customer's only table";
    EXPECT_FALSE(e.componentRef<ui::DbEdit>("DBEdit5").isEnabled());
    EXPECT_TRUE(e.TabelaPreco_OK);
    // the customer's postal code must be registered, with a city that has an IBGE code
    test::superExec("UPDATE varno_fin.cliente SET cep = '02000-000' WHERE codigo_cliente = 11");
    p.fieldByName("CODIGO_ENTIDADE_CLIENTE").setValue(db::Value(311));
    p.fieldByName("NUMERO_TABELA").setValue(db::Value());
    // The new postal code leads to city 71, which has no IBGE code. The text names the city, so
    // the expected message depends on the seeded row as well as on the editor's wording.
    prompts.expect(QString::fromUtf8("Verifique o cadastro de cidade!\rCódigo do município no IBGE não informado!\r"
                                     "Cidade: 71 - Sem IBGE"),
                   ui::mrOk, ui::MsgKind::Warning);
    EXPECT_THROW(e.DBEdit4Exit(), ui::Abort);
    // The valid postal code goes back at once; otherwise the next exit could be stopped by the
    // address before it reached the region.
    test::superExec("UPDATE varno_fin.cliente SET cep = '01000-000' WHERE codigo_cliente = 11");
    // orders by region: a customer of the agent in another region is refused and the field emptied
    e.vFiltro_digitacao_pedido = "R";
    p.fieldByName("CODIGO_ENTIDADE_CLIENTE").setValue(db::Value(312));
    e.vcodClienteAntigo = 12;
    prompts.expect(QString::fromUtf8(
                       "Este Cliente não é deste Representante ou o Cliente não pertence a Região de Venda informada!"),
                   ui::mrOk, ui::MsgKind::Warning);
    EXPECT_THROW(e.DBEdit4Exit(), ui::Abort);
    EXPECT_TRUE(e.componentRef<ui::DbEdit>("DBEdit4").text().isEmpty());
    // an empty field clears the customer's code and name
    e.DBEdit4Exit();
    // The field emptied by the refusal can be left: this second exit raises no message and no
    // Abort, it only clears the customer. If it refused again, the user could not get out of the
    // field.
    EXPECT_EQ(p.fieldByName("CODIGO_CLIENTE").asString(), "");
    prompts.verify();
  });
}

TEST_F(EditorDetalhe, CategoryExitAcceptsTheAgentsActiveCategories) {
  abre(2001, "CA");
  ScriptedPrompts prompts;
  mostra([&](TF_DigitacaoPedidoDetalhe& e) {
    db::Dataset& p = lista_->MainTable;
    const QString recusa = QString::fromUtf8(
        "Categoria não localizada! Verifique se a Categoria pertence a este Cliente ou Representante, ou se está ativa!");
    ASSERT_EQ(e.vFiltroCategoriaVenda, 0);  // the agent's categories
    for (int outra : {9, 10}) {           // inactive; another agent's
      p.fieldByName("SEQUENCIAL_CATEGORIA_PEDIDO").setValue(db::Value(outra));
      // Set to true beforehand, because a refusal must take the flag back and not just fail to set
      // it. A category accepted earlier would otherwise vouch for the one now in the field.
      e.Categoria_OK = true;
      prompts.expect(recusa, ui::mrOk, ui::MsgKind::Warning);
      EXPECT_THROW(e.DBEdit3Exit(), ui::Abort) << outra;
      EXPECT_FALSE(e.Categoria_OK) << outra;
    }
    p.fieldByName("SEQUENCIAL_CATEGORIA_PEDIDO").setValue(db::Value(8));
    e.DBEdit3Exit();
    EXPECT_TRUE(e.Categoria_OK);
    EXPECT_FALSE(e.componentRef<QFrame>("pnlNotaDevolucao").isHidden()) << "invoicing missing products asks for the return invoice";
    EXPECT_FALSE(e.NotaDevolucao_Ok);
    // Going from category 8 to 7 has to undo what 8 asked for. If NotaDevolucao_Ok stayed false
    // while its panel was hidden, the editor would hold an unmet condition that the user has no
    // field to meet.
    p.fieldByName("SEQUENCIAL_CATEGORIA_PEDIDO").setValue(db::Value(7));
    e.DBEdit3Exit();
    EXPECT_EQ(p.fieldByName("DESCRICAO_CATEGORIA").asString(), "Do agente");
    EXPECT_TRUE(e.componentRef<QFrame>("pnlNotaDevolucao").isHidden());
    EXPECT_TRUE(e.NotaDevolucao_Ok);
    prompts.verify();
  });
}

// The customer exit proposes a category among every category linked to the agent, active or
// not: one category (or the default one) is proposed, and the category exit then refuses an
// inactive one; two without a default leave the field empty.
TEST_F(EditorDetalhe, CustomerExitProposesACategoryWhateverItsActiveFlag) {
  // Four agents, entity codes 561 to 564, each linked to customer 11 so that the customer exit
  // gets past its agent check and only the categories differ. Agent 61 has an active and an
  // inactive one, 62 a single inactive one, 63 an active default beside an inactive one, 64 a
  // single active one. The column name default is quoted because it is a reserved word in SQL.
  test::superExec(R"(
    INSERT INTO varno_ven.entidade (id_entidade, nome, codigo_entidade, fantasia)
      VALUES (61, 'Agente A', 561, 'A'), (62, 'Agente B', 562, 'B'), (63, 'Agente C', 563, 'C'),
             (64, 'Agente D', 564, 'D');
    INSERT INTO varno_fin.representante (codigo_representante, razao_social, id_entidade)
      VALUES (61, 'Agente A', 61), (62, 'Agente B', 62), (63, 'Agente C', 63), (64, 'Agente D', 64);
    INSERT INTO varno_fin.cliente_representante (codigo_cliente, codigo_representante)
      VALUES (11, 61), (11, 62), (11, 63), (11, 64);
    INSERT INTO varno_ven.categoria_pedido (sequencial_categoria_pedido, descricao, ativa)
      VALUES (71, 'Ativa', 1), (72, 'Inativa', 0), (73, 'So inativa', 0), (74, 'Ativa padrao', 1),
             (75, 'Inativa outra', 0), (76, 'Unica ativa', 1);
    INSERT INTO varno_ven.categoria_pedido_representante (sequencial_categoria_pedido, codigo_representante, "default")
      VALUES (71, 61, 0), (72, 61, 0), (73, 62, 0), (74, 63, 1), (75, 63, 0), (76, 64, 0);
  )");
  const QString recusa = QString::fromUtf8(
      "Categoria não localizada! Verifique se a Categoria pertence a este Cliente ou Representante, ou se está ativa!");
  struct Caso {
    int agente;                 // entity code
    std::optional<int> proposta;  // the category left in the field
    bool aceita;                // the category exit accepted it
  } casos[] = {
      {561, std::nullopt, false},  // an active and an inactive one, neither default: none
      {562, 73, false},            // a single inactive one: proposed, then refused
      {563, 74, true},             // the default one
      {564, 76, true},             // a single active one
  };
  // Each case loads the order again and gets an editor of its own. mostra cancels the edit at its
  // end, so agent, category and flags of one case do not leak into the next.
  for (const Caso& c : casos) {
    abre(2001, "CA");
    ScriptedPrompts prompts;
    mostra([&](TF_DigitacaoPedidoDetalhe& e) {
      db::Dataset& p = lista_->MainTable;
      p.fieldByName("CODIGO_ENTIDADE_REPRESENTANTE").setValue(db::Value(c.agente));
      // The agent's exit comes before the customer's, because the customer exit needs the new
      // agent both to check the link and to look for a category.
      e.DBEdit1Exit();
      // The seeded order already has category 1. It is emptied so that whatever stands in the
      // column afterwards was proposed by the customer exit.
      p.fieldByName("SEQUENCIAL_CATEGORIA_PEDIDO").setValue(db::Value());
      p.fieldByName("CODIGO_ENTIDADE_CLIENTE").setValue(db::Value(311));
      // Holds only for agent 562. The customer exit puts 73 in the field and the category check
      // that follows refuses it, so message and Abort come out of DBEdit4Exit although no category
      // exit was called here. The category stays in the field, as the comparison below requires.
      if (c.proposta && !c.aceita) {
        prompts.expect(recusa, ui::mrOk, ui::MsgKind::Warning);
        EXPECT_THROW(e.DBEdit4Exit(), ui::Abort) << c.agente;
      } else {
        e.DBEdit4Exit();
      }
      prompts.verify();
      // Taken as a db::Value so that an empty column can be told from the number 0.
      const db::Value categoria = p.fieldByName("SEQUENCIAL_CATEGORIA_PEDIDO").value();
      if (c.proposta)
        EXPECT_EQ(categoria.asInteger(), *c.proposta) << c.agente;
      else
        EXPECT_TRUE(categoria.isNull()) << c.agente;
      EXPECT_EQ(e.Categoria_OK, c.aceita) << c.agente;
    });
  }
}

TEST_F(EditorDetalhe, PaymentConditionExitChecksAuthorisationInstalmentsAndTable) {
  abre(2001, "CA");
  ScriptedPrompts prompts;
  mostra([&](TF_DigitacaoPedidoDetalhe& e) {
    db::Dataset& p = lista_->MainTable;
    p.fieldByName("CODIGO_CLIENTE").setValue(db::Value(13));
    struct Caso {
      int codigo;
      const char* mensagem;
      ui::MsgKind tipo;
    } casos[] = {
        {3, "Esta Condição de Pagamento não é autorizada para este Cliente!", ui::MsgKind::Error},  // other company
        {2, "Esta Condição de Pagamento não é autorizada para este Cliente!", ui::MsgKind::Error},  // no instalments
    };
    // Two different causes, another company's condition and one without instalments, give the same
    // text and the same Error kind. The user cannot tell them apart, and the rows' own comments
    // are what does so here.
    for (const auto& c : casos) {
      p.fieldByName("CODIGO_CONDICAO_PAGAMENTO").setValue(db::Value(c.codigo));
      prompts.expect(QString::fromUtf8(c.mensagem), ui::mrOk, c.tipo);
      EXPECT_THROW(e.DBEdit6Exit(), ui::Abort) << c.codigo;
    }
    // a code that does not exist: nothing happens and no message
    p.fieldByName("CODIGO_CONDICAO_PAGAMENTO").setValue(db::Value(0));
    e.DBEdit6Exit();
    p.fieldByName("CODIGO_CONDICAO_PAGAMENTO").setValue(db::Value(1));
    e.CondicaoPagamento_OK = false;
    e.DBEdit6Exit();
    EXPECT_TRUE(e.CondicaoPagamento_OK);
    // A condition has a code that the user types and a key that the order stores. The exit looks
    // the first up and writes the second with the description; in the seeded data both are 1.
    EXPECT_EQ(p.fieldByName("SEQUENCIAL_CONDICAO_PAGAMENTO").asInteger(), 1);
    EXPECT_EQ(p.fieldByName("DESCRICAO_CONDICAO_PAGAMENTO").asString(), "30 dias");
    prompts.verify();
  });
}

TEST_F(EditorDetalhe, PriceTableExitRefusesBlockedAndForeignTables) {
  abre(2001, "CA");
  ScriptedPrompts prompts;
  mostra([&](TF_DigitacaoPedidoDetalhe& e) {
    db::Dataset& p = lista_->MainTable;
    const QString bloqueada = QString::fromUtf8("Não é possível realizar esta operação com uma Tabela Bloqueada!");
    const QString alheia = QString::fromUtf8("Essa Tabela de Preço não pertence ao Cliente ou ao Representante!");
    struct Caso {
      int cliente, tabela;
      QString mensagem;  // empty: accepted
    } casos[] = {
        {13, 22, bloqueada},  // blocked by its latest occurrence although released before
        {13, 23, {}},         // released by a newer occurrence; the customer has no tables: the agent's
        {11, 20, alheia},     // the customer has its own tables
        {11, 21, {}},
    };
    // Two rules meet here. Blocking follows the latest occurrence, whatever came before it: 22 is
    // refused and 23 accepted. Ownership depends on the customer: 13 has no tables, so the agent's
    // count, but 11 has its own and these replace the agent's, so 20 is foreign to it and 21 is
    // not. Clearing TabelaPreco_OK for each row keeps one result from passing for the next.
    for (const auto& c : casos) {
      p.fieldByName("CODIGO_CLIENTE").setValue(db::Value(c.cliente));
      p.fieldByName("NUMERO_TABELA").setValue(db::Value(c.tabela));
      e.TabelaPreco_OK = false;
      if (!c.mensagem.isEmpty()) {
        prompts.expect(c.mensagem, ui::mrOk, ui::MsgKind::Warning);
        EXPECT_THROW(e.DBEdit5Exit(), ui::Abort) << c.tabela;
        EXPECT_FALSE(e.TabelaPreco_OK);
      } else {
        e.DBEdit5Exit();
        EXPECT_TRUE(e.TabelaPreco_OK) << c.tabela;
      }
    }
    // These last checks read what table 21 left behind, so that row has to stay the last one in
    // the list.
    EXPECT_EQ(p.fieldByName("DESCRICAO_TABELA_PRECO").asString(), "Do cliente");
    EXPECT_TRUE(lista_->vExibirQtdeNegociadaMixProduto) << "table 21 negotiates the whole mix";
    EXPECT_FALSE(lista_->vQtdeNegociadaPorItem);
    prompts.verify();
  });
}

TEST_F(EditorDetalhe, AgentExitChecksRegionsAndFillsTheAgent) {
  abre(2001, "CA");
  ScriptedPrompts prompts;
  mostra([&](TF_DigitacaoPedidoDetalhe& e) {
    db::Dataset& p = lista_->MainTable;
    e.vFiltro_digitacao_pedido = "R";
    p.fieldByName("SEQUENCIAL_REGIAO_VENDA").setValue(db::Value(1));
    // a user who sees every region: the agent serves region 1, linked to some user
    test::superExec("UPDATE varno_rh.funcionario SET visualizar_pedidos = 1 WHERE username = 'VENDEDOR'");
    // The list keeps the user's rights in memory. Each UPDATE of visualizar_pedidos in this test
    // has to be followed by this call, or the exit would still judge by the former right.
    lista_->BuscaPermissaoUsuario();
    p.fieldByName("CODIGO_ENTIDADE_REPRESENTANTE").setValue(db::Value(500));
    e.DBEdit1Exit();
    EXPECT_TRUE(e.Agente_OK);
    EXPECT_EQ(p.fieldByName("CODIGO_REPRESENTANTE").asInteger(), 1);
    EXPECT_EQ(p.fieldByName("NOME_FANTASIA_REPRESENTANTE").asString(), "AGENTE UM");
    // without the right, the region must be linked to this user
    test::superExec("UPDATE varno_rh.funcionario SET visualizar_pedidos = 0 WHERE username = 'VENDEDOR'");
    lista_->BuscaPermissaoUsuario();
    prompts.expect(QString::fromUtf8("Este representante não está relacionado com pelo a região de venda ou \rnão há "
                                     "permissões nas região de venda para o usuário ! "),
                   ui::mrOk, ui::MsgKind::Warning);
    EXPECT_THROW(e.DBEdit1Exit(), ui::Abort);
    // no region on the order: an agent serving no region
    test::superExec("UPDATE varno_rh.funcionario SET visualizar_pedidos = 1 WHERE username = 'VENDEDOR'");
    lista_->BuscaPermissaoUsuario();
    // Zero stands for no region on the order. The question then changes from whether the agent
    // serves this region to whether it serves at least one, and the expected message changes with
    // it.
    p.fieldByName("SEQUENCIAL_REGIAO_VENDA").setValue(db::Value(0));
    p.fieldByName("CODIGO_ENTIDADE_REPRESENTANTE").setValue(db::Value(502));
    prompts.expect(QString::fromUtf8("Este representante não está relacionado com pelo menos uma região de venda ou "
                                     "\rnão há permissões nas regiões de venda para o usuário ! "),
                   ui::mrOk, ui::MsgKind::Warning);
    EXPECT_THROW(e.DBEdit1Exit(), ui::Abort);
    // orders by agent: an inactive agent is filled in, then refused
    e.vFiltro_digitacao_pedido = "";
    p.fieldByName("CODIGO_ENTIDADE_REPRESENTANTE").setValue(db::Value(501));
    prompts.expect(QString::fromUtf8("Atenção! Esse Agente encontra-se inativado no Sistema. Verificar o Cadastro de "
                                     "Entidades! "),
                   ui::mrOk, ui::MsgKind::Error);
    EXPECT_THROW(e.DBEdit1Exit(), ui::Abort);
    EXPECT_EQ(p.fieldByName("CODIGO_REPRESENTANTE").asInteger(), 3);
    // clearing the agent empties its columns; no agent is no valid agent, whatever entity
    // row the field loaded last
    p.fieldByName("CODIGO_ENTIDADE_REPRESENTANTE").setValue(db::Value());
    e.DBEdit1Exit();
    EXPECT_FALSE(e.Agente_OK);
    EXPECT_TRUE(p.fieldByName("CODIGO_REPRESENTANTE").isNull());
    EXPECT_EQ(p.fieldByName("NOME_FANTASIA_REPRESENTANTE").asString(), "");
    prompts.verify();
  });
}

// Each search runs its text; the stand-in dialog answers with the result column of the
// row whose first result matches, and the field's exit then runs on the choice.
TEST_F(EditorDetalhe, SearchesListWhatTheExitsAccept) {
  abre(2001, "CA");
  ScriptedPrompts prompts;
  mostra([&](TF_DigitacaoPedidoDetalhe& e) {
    db::Dataset& p = lista_->MainTable;
    p.fieldByName("CODIGO_CLIENTE").setValue(db::Value(13));
    std::vector<QString> vistos;
    // Builds a function with the signature the editor expects of its search dialog. escolha is
    // captured by copy because the parameter is only a reference and is gone by the time the
    // search runs; the other captures outlive the call, since they belong to the surrounding
    // lambda.
    auto dialogo = [&](const QString& escolha) {
      return [&, escolha](const QString&, const QString& sql, int resultado, int, int,
                          const db::ParamValues& ps) -> db::Value {
        return db::withQuery([&](db::Query& q) -> db::Value {
          // The search text is really executed, with the parameters handed over beside it, so bad
          // SQL or a parameter without a value fails here and not in front of a user.
          q.sql().setText(sql.toStdString());
          for (const auto& [n, v] : ps) q.paramByName(n).setValue(v);
          q.open();
          // Emptied for each search, so vistos holds the rows of the latest one.
          vistos.clear();
          db::Value achado;
          for (q.first(); !q.eof(); q.next()) {
            // resultado counts columns from 1 and q.field from 0, hence the subtraction.
            const QString v = QString::fromStdString(q.field(resultado - 1).asString());
            vistos.push_back(v);
            // The loop goes on after a match because vistos must hold the full list. If no row
            // matches, achado stays an empty value, which the editor takes as a cancelled search.
            if (v == escolha) achado = q.field(resultado - 1).value();
          }
          return achado;
        });
      };
    };
    e.pesquisa = dialogo("7");
    e.B_CategoriaClick();
    // The comparison includes the order of the rows: 7 and 8 stand before 1 and 2, so the list is
    // not sorted by key. Categories 9 and 10, which the category exit refuses, must not be offered
    // either.
    EXPECT_EQ(vistos, (std::vector<QString>{"7", "8", "1", "2"})) << "active categories of the agent";
    EXPECT_EQ(p.fieldByName("SEQUENCIAL_CATEGORIA_PEDIDO").asInteger(), 7);
    EXPECT_TRUE(e.Categoria_OK);
    p.fieldByName("NUMERO_TABELA").setValue(db::Value(1));
    e.pesquisa = dialogo("1");
    e.B_CondicaoPagamentoClick();
    EXPECT_EQ(vistos, (std::vector<QString>{"1"})) << "with instalments, of this company";
    EXPECT_TRUE(e.CondicaoPagamento_OK);
    e.pesquisa = dialogo("23");
    e.B_TabelaPrecoClick();
    EXPECT_EQ(p.fieldByName("NUMERO_TABELA").asInteger(), 23);
    EXPECT_TRUE(e.TabelaPreco_OK);
    // As in the species exit, zero hands the choice to the agent's list.
    e.especie_pagamento_cliente = 0;
    e.pesquisa = dialogo("1");
    e.B_EspeciePagamentoClick();
    EXPECT_EQ(vistos, (std::vector<QString>{"1"})) << "the agent's species admitted by the condition";
    EXPECT_TRUE(e.EspeciePagamento_OK);
    e.pesquisa = dialogo("311");
    // the customer chosen takes its region, then the agents of that region the user works with:
    // none here
    prompts.expect(QString::fromUtf8("Não existe Representante relacionado com este cliente!"), ui::mrOk,
                   ui::MsgKind::Warning);
    EXPECT_THROW(e.B_ClienteClick(), ui::Abort);
    EXPECT_EQ(vistos, (std::vector<QString>{"302", "312", "311", "301"})) << "current links of the agent, by trade name";
    // The Abort comes after the customer and its region were written, so both remain in the order
    // although the click ended in a refusal.
    EXPECT_EQ(p.fieldByName("CODIGO_ENTIDADE_CLIENTE").asInteger(), 311);
    EXPECT_EQ(p.fieldByName("SEQUENCIAL_REGIAO_VENDA").asInteger(), 1) << "the customer's region";
    e.pesquisa = [](const QString&, const QString&, int, int, int, const db::ParamValues&) { return db::Value(); };
    e.B_CategoriaClick();  // cancelled: nothing changes
    EXPECT_EQ(p.fieldByName("SEQUENCIAL_CATEGORIA_PEDIDO").asInteger(), 7);
    prompts.verify();
  });
}

TEST_F(EditorDetalhe, GravaSavesTheOrderAndTheNotes) {
  abre(2001, "CA");
  ScriptedPrompts prompts;
  mostra([&](TF_DigitacaoPedidoDetalhe& e) {
    db::Dataset& p = lista_->MainTable;
    // An existing order is already in edit state when the editor shows it. Column writes and the
    // save below start from there.
    ASSERT_EQ(p.state(), db::DatasetState::Edit);
    p.fieldByName("PEDIDO_CLIENTE").setValue(db::Value("PC-77"));
    prompts.expect("Fechar o pedido?", ui::mrNo, ui::MsgKind::Confirmation);
    e.B_GravaClick();
    // Browse state alone would show only that the edit was posted; the next line adds that no
    // posted change is still waiting to be sent to the database.
    EXPECT_EQ(p.state(), db::DatasetState::Browse);
    EXPECT_FALSE(p.updatesPending());
    p.edit();  // the driver leaves it as the editor found it
  });
  // Read with its own SQL after the editor has closed, so the value comes from the table and not
  // from the dataset's buffer.
  EXPECT_EQ(db::scalar("SELECT PEDIDO_CLIENTE FROM VARNO_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO = 2001").asString(), "PC-77");
}

TEST_F(EditorDetalhe, ListHooksOpenTheEditor) {
  RegistraDetalhePedido();
  abre(2001, "CA");
  ScriptedPrompts prompts;
  // mostra cannot be used here because it opens the editor directly. This test has to enter
  // through the list's own call, which reaches the editor by the hook registered at the top, so it
  // needs a runner of its own.
  ScriptedModalRunner runner;
  bool visto = false;
  runner.on("F_DigitacaoPedidoDetalhe", [&](ui::Form& f) {
    visto = true;
    EXPECT_EQ(lista_->MainTable.state(), db::DatasetState::Edit);
    lista_->MainTable.cancel();
    f.setModalResult(ui::mrCancel);
  });
  TF_DigitacaoPedido::AbreAlteracaoPedido(*lista_);
  EXPECT_TRUE(visto);
}

TEST_F(EditorDetalhe, ExistingOrderOpensWithItsCustomerRowAndCredit) {
  abre(2001, "CA");
  ScriptedPrompts prompts;
  mostra([&](TF_DigitacaoPedidoDetalhe& e) {
    EXPECT_EQ(e.componentRef<ui::DbEdit>("DBEdit4").text(), "301") << "the customer's entity code, not the customer code";
    ASSERT_TRUE(e.Q_Cliente.active());
    ASSERT_FALSE(e.Q_Cliente.isEmpty());
    // The customer and credit rows are in place as soon as the editor shows, with no exit run yet.
    // Checks that need the customer can therefore be made on an order whose fields nobody has
    // touched.
    EXPECT_EQ(e.Q_Cliente.fieldByName("CODIGO_CLIENTE").asInteger(), 1);
    ASSERT_TRUE(e.Q_Credito_Cliente.active());
    EXPECT_EQ(e.Q_Credito_Cliente.fieldByName("CODIGO_CLIENTE").asInteger(), 1);
  });
}

TEST_F(EditorDetalhe, ViewOnlySwitchDisablesSaveNewAddAndDelete) {
  abre(2001, "CA");
  ScriptedPrompts prompts;
  // The switch is global, not part of the editor, and stays on until someone turns it off. It has
  // to be reset below or the editors of later tests would open locked too.
  visualizaPedido(true);
  mostra([&](TF_DigitacaoPedidoDetalhe& e) {
    for (QWidget* w : {static_cast<QWidget*>(&e.componentRef<QToolButton>("B_Grava")), static_cast<QWidget*>(&e.componentRef<QToolButton>("B_Novo")),
                       static_cast<QWidget*>(&e.componentRef<QPushButton>("B_Adiciona")), static_cast<QWidget*>(&e.componentRef<QPushButton>("B_Exclui"))})
      EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    for (QAction* a : {&e.componentRef<QAction>("Novo1"), &e.componentRef<QAction>("Grava1"), &e.componentRef<QAction>("Adiciona2"), &e.componentRef<QAction>("Exclui2")}) EXPECT_FALSE(a->isEnabled());
    EXPECT_TRUE(e.componentRef<QToolButton>("B_Sair").isEnabled());
  });
  visualizaPedido(false);
  EXPECT_FALSE(pedidoSomenteVisualizacao());
  // The order is still loaded, so no new abre is needed. This second editor shows that the switch
  // is looked at on each opening.
  mostra([&](TF_DigitacaoPedidoDetalhe& e) { EXPECT_TRUE(e.componentRef<QAction>("Grava1").isEnabled()); });
}

TEST_F(EditorDetalhe, ObservationParametersOutsideZeroAndOneStillOpen) {
  test::superExec("UPDATE varno_ven.parametros SET ped_exibir_obs_corpo = -1, ped_exibir_obs_faturamento = -1 "
                  "WHERE codigo_empresa = 801");
  lista_->Q_Parametros.close();  // read again when the editor shows
  abre(2001, "CA");
  ScriptedPrompts prompts;
  mostra([&](TF_DigitacaoPedidoDetalhe& e) {
    // A negative parameter hides its group just as 0 does. The point is that such a value is not
    // used as a number of groups or as a truth value, either of which would upset the panel.
    EXPECT_FALSE(e.componentRef<QGroupBox>("gbObservacaoCorpoNota").isVisibleTo(&e));
    EXPECT_FALSE(e.componentRef<QGroupBox>("gbObservacaoFaturamento").isVisibleTo(&e));
  });
  // Back to invoice-body notes on and billing notes off, the setting that the show set-up test
  // counts on.
  test::superExec("UPDATE varno_ven.parametros SET ped_exibir_obs_corpo = 1, ped_exibir_obs_faturamento = 0 "
                  "WHERE codigo_empresa = 801");
}

TEST_F(EditorDetalhe, OrderAndDayLimitsOfTheCustomer) {
  abre(2001, "CA");
  ScriptedPrompts prompts;
  mostra([&](TF_DigitacaoPedidoDetalhe& e) {
    db::Dataset& p = lista_->MainTable;
    // order 2001 is worth 10; the customer's other orders of the day (2002, 2003) 20
    test::superExec("UPDATE varno_fin.cliente SET limite_pedido = 1000 WHERE codigo_cliente = 1");
    // The limit checks work on the credit row that this call loads, so each UPDATE of the customer
    // in this test is followed by it; without it they would still compare with the previous limit.
    e.atualizaCreditoCliente();
    // The argument is added to what the order is already worth: 10 + 990 = 1000 meets the limit
    // and passes, while 10 + 990.01 goes over it.
    EXPECT_FALSE(e.UltrapassouLimitePedido(990)) << "equal passes";
    EXPECT_TRUE(e.UltrapassouLimitePedido(990.01));
    EXPECT_FALSE(e.UltrapassouLimiteDia(970)) << "20 + 10 + 970 = 1000";
    EXPECT_TRUE(e.UltrapassouLimiteDia(970.01));
    // the other orders already reach the limit: refused
    test::superExec("UPDATE varno_fin.cliente SET limite_pedido = 20 WHERE codigo_cliente = 1");
    e.atualizaCreditoCliente();
    // Adding nothing does not help here: 20 from the other orders and 10 from this one make 30
    // against a limit of 20.
    EXPECT_TRUE(e.UltrapassouLimiteDia(0));
    // the head office's limit when the customer's is 0; none when it is negative
    test::superExec("UPDATE varno_fin.cliente SET limite_pedido = 500, cgc = 'MATRIZ1' WHERE codigo_cliente = 2;"
                    "UPDATE varno_fin.cliente SET limite_pedido = 0, cgc_matriz = 'MATRIZ1' WHERE codigo_cliente = 1");
    e.atualizaCreditoCliente();
    // The head office is found by matching the customer's cgc_matriz with another customer's cgc.
    // Its limit of 500 applies, and 10 + 490 meets it exactly. So 0 means "look further up", while
    // a negative limit ends the search with no limit at all.
    EXPECT_FALSE(e.UltrapassouLimitePedido(490));
    EXPECT_TRUE(e.UltrapassouLimitePedido(490.01));
    test::superExec("UPDATE varno_fin.cliente SET limite_pedido = -1 WHERE codigo_cliente = 1");
    e.atualizaCreditoCliente();
    EXPECT_FALSE(e.UltrapassouLimitePedido(1e6));
    // card species: no order limit
    test::superExec("UPDATE varno_fin.cliente SET limite_pedido = 5 WHERE codigo_cliente = 1");
    e.atualizaCreditoCliente();
    // With a limit of 5 the order's own 10 are already too much. The same limit is then lifted by
    // type CT alone, which is set on the open row without saving it, and the credit limit gives
    // way as well.
    EXPECT_TRUE(e.UltrapassouLimitePedido(0));
    p.fieldByName("TIPO_ESPECIE_COBRANCA").setValue(db::Value("CT"));
    EXPECT_FALSE(e.UltrapassouLimitePedido(100));
    EXPECT_FALSE(e.UltrapassouLimiteCredito(1e6, false));
    // These rows were changed by direct SQL, outside the edit that mostra cancels, so the test has
    // to put them back itself.
    test::superExec("UPDATE varno_fin.cliente SET limite_pedido = NULL, cgc_matriz = NULL WHERE codigo_cliente = 1;"
                    "UPDATE varno_fin.cliente SET limite_pedido = NULL, cgc = '22' WHERE codigo_cliente = 2");
  });
}

TEST_F(EditorDetalhe, HistoryProcedureRetriesWithoutCommittingTheOpenSave) {
  abre(2001, "CA");
  ScriptedPrompts prompts;
  mostra([&](TF_DigitacaoPedidoDetalhe& e) {
    int chamadas = 0;
    // No pause between attempts, so that the two failures do not slow the suite down.
    e.esperaTentativaMs = 0;
    // The procedure is called only when both hold: the replicated credit limit is in use and the
    // refresh has not run yet for this customer.
    e.vUtilizaLimiteCreditoRpl = db::Value(1);
    e.vExecutouAtualizacaoLimiteCredCliente = false;
    // Writes a row on each call and then fails twice, so the retries have real work to undo inside
    // a transaction that is not theirs. The third call returns 0, meaning that it ran but brought
    // nothing up to date.
    e.prcAtualizaHistCreditoCliente = [&](double, double) -> double {
      ++chamadas;
      db::exec("UPDATE VARNO_VEN.PEDIDO SET OBS_CONT = 'TENTATIVA' WHERE SEQUENCIAL_PEDIDO = 2005");
      if (chamadas < 3) throw std::runtime_error("procedure failed");
      return 0;  // ran, refreshed nothing
    };
    db::Connection& c = db::Connection::byName("Data_Base");
    {
      // Never committed in this block, so its end rolls everything back. The retries may undo
      // their own failed writes, but must neither commit nor end this outer transaction.
      db::Transacao salvamento;  // the editor's save, still open
      db::exec("UPDATE VARNO_VEN.PEDIDO SET PEDIDO_CLIENTE = 'NAO-GRAVAR' WHERE SEQUENCIAL_PEDIDO = 2005");
      e.atualizaCreditoCliente();
      EXPECT_TRUE(c.inTransaction()) << "the retries never end the open save";
    }  // the save fails: everything rolls back
    EXPECT_EQ(chamadas, 3);
    EXPECT_TRUE(e.vExecutouAtualizacaoLimiteCredCliente);
    // This is the real proof: had a retry committed, the value written before it would have become
    // permanent and would survive the rollback. NVL gives the comparison a text even when the
    // column is null.
    EXPECT_NE(db::scalar("SELECT NVL(PEDIDO_CLIENTE, '-') FROM VARNO_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO = 2005")
                  .asString(),
              "NAO-GRAVAR");
    ASSERT_TRUE(e.Q_Credito_Cliente.active());
    // A refresh that ran without effect is not an error: the credit row is loaded all the same,
    // and its observation and status 0 tell the user that the figures are old.
    EXPECT_EQ(e.Q_Credito_Cliente.fieldByName("OBSERVACAO_ATUALIZACAO").asString(), "LIMITE DESATUALIZADO!!!");
    EXPECT_EQ(e.Q_Credito_Cliente.fieldByName("SITUACAO_ATUALIZACAO").asInteger(), 0);
    // replicated mode shows the observation, in red while the history is outdated, and the refresh button
    EXPECT_FALSE(e.componentRef<ui::DbMemo>("dbObsAtualizacaoLimiteCredito").isHidden());
    EXPECT_EQ(e.componentRef<ui::DbMemo>("dbObsAtualizacaoLimiteCredito").palette().color(QPalette::Text), QColor(Qt::red));
    EXPECT_FALSE(e.componentRef<QPushButton>("btnAtualizaLimiteCredito").isHidden());
    EXPECT_EQ(e.componentRef<ui::DbText>("dbSaldoC").palette().color(QPalette::WindowText), QColor(Qt::red)) << "no balance without history";
    // marked as run: the next reload does not call it again
    e.atualizaCreditoCliente();
    EXPECT_EQ(chamadas, 3);
  });
}

TEST_F(EditorDetalhe, NewOrderFromTheListIsStoredCompleteAndListed) {
  abre(2001, "CA");
  // abre served only to fill the list. The editor is opened with true below and starts an insert,
  // so the loaded order is left first.
  lista_->MainTable.cancel();
  ScriptedPrompts prompts;
  // Replaced by a function that does nothing, so that no item screen opens on top of the editor.
  // Itens is static, so the replacement also holds for editors opened later in the process.
  TF_DigitacaoPedidoDetalhe::Itens.B_AdicionaClick = [](TF_DigitacaoPedidoDetalhe&) {};  // the item screens
  ScriptedModalRunner runner;
  long long chave = 0;
  runner.on("F_DigitacaoPedidoDetalhe", [&](ui::Form& f) {
    auto& e = static_cast<TF_DigitacaoPedidoDetalhe&>(f);
    db::Dataset& p = lista_->MainTable;
    ASSERT_EQ(p.state(), db::DatasetState::Insert);
    // The key is already there in insert state, before anything is saved. It is kept outside the
    // callback to find the stored row once the editor is gone.
    chave = p.fieldByName("SEQUENCIAL_PEDIDO").asInteger();
    p.fieldByName("CODIGO_ENTIDADE_REPRESENTANTE").setValue(db::Value(500));
    e.DBEdit1Exit();
    EXPECT_EQ(p.fieldByName("CODIGO_REPRESENTANTE").asInteger(), 1);
    p.fieldByName("CODIGO_ENTIDADE_CLIENTE").setValue(db::Value(301));
    e.DBEdit4Exit();
    EXPECT_EQ(p.fieldByName("CODIGO_CLIENTE").asInteger(), 1) << "the customer behind entity 301";
    // Five values the user would enter one by one, written here without calling their exits. The
    // stored row below shows what the save must make of them, such as freight type F for modality
    // 2.
    for (auto [n, v] : std::initializer_list<std::pair<const char*, double>>{
             {"SEQUENCIAL_CATEGORIA_PEDIDO", 1}, {"NUMERO_TABELA", 1}, {"CODIGO_CONDICAO_PAGAMENTO", 1},
             {"ID_ESPECIE_COBRANCA", 1}, {"CODIGO_MODALIDADE_FRETE", 2}})
      p.fieldByName(n).setValue(db::Value(v));
    prompts.expect("Fechar o pedido?", ui::mrNo, ui::MsgKind::Confirmation);
    e.B_GravaClick();
    EXPECT_EQ(p.state(), db::DatasetState::Browse);
    f.setModalResult(ui::mrCancel);
  });
  AbreDetalhePedido(*lista_, true);
  prompts.verify();
  ASSERT_GT(chave, 0);
  const std::string onde = " FROM varno_ven.pedido WHERE sequencial_pedido = " + std::to_string(chave);
  // Eight columns joined into one text, so a single comparison covers the row. In PostgreSQL a
  // null operand makes the whole concatenation null, so one column left empty is enough to fail
  // it.
  EXPECT_EQ(db::scalar("SELECT codigo_cliente || '/' || codigo_representante || '/' || sequencial_categoria_pedido || "
                       "'/' || sequencial_tabela_preco || '/' || sequencial_condicao_pagamento || '/' || "
                       "id_especie_cobranca || '/' || sequencial_regiao_venda || '/' || tipo_frete" +
                       onde)
                .asString(),
            "1/1/1/1/1/1/1/F");
  // The date is read from the stored order, so the consultation asks for the day that was really
  // written.
  lista_->ConsultaPedidoRomaneio(801, static_cast<double>(chave), 1, db::scalar("SELECT data_emissao" + onde).asDateTime());
  ASSERT_EQ(lista_->MainTable.recordCount(), 1) << "the list shows the new order";
  EXPECT_EQ(lista_->MainTable.fieldByName("CODIGO_ENTIDADE_CLIENTE").asInteger(), 301);
  EXPECT_EQ(lista_->MainTable.fieldByName("CODIGO_ENTIDADE_REPRESENTANTE").asInteger(), 500);
}

TEST_F(EditorDetalhe, AgentSearchTakesTheTeamCodeAsABoundNumber) {
  abre(2001, "CA");
  ScriptedPrompts prompts;
  mostra([&](TF_DigitacaoPedidoDetalhe& e) {
    db::Dataset& p = lista_->MainTable;
    QString texto;
    db::ParamValues valores;
    e.pesquisa = [&](const QString&, const QString& sql, int, int, int, const db::ParamValues& ps) {
      texto = sql;
      valores = ps;
      // Capturing the text is not enough: running it with its values shows that the parameter name
      // and the SQL fit together.
      db::withQuery([&](db::Query& q) {  // the text runs with its values
        q.sql().setText(sql.toStdString());
        for (const auto& [n, v] : ps) q.paramByName(n).setValue(v);
        q.open();
      });
      return db::Value();
    };
    e.vFiltro_digitacao_pedido = "E";
    p.fieldByName("CODIGO_EQUIPE_VENDA").setValue(db::Value(12));
    e.b_representanteClick();
    EXPECT_TRUE(texto.contains(":CODIGO_EQUIPE_VENDA"));
    // The team code must travel as a bound value. This looks for the digits anywhere in the text,
    // so a change to the query that brings in a 12 for another reason would fail here too.
    EXPECT_FALSE(texto.contains("12"));
    // An ASSERT, because the next line reads the first element and must not do so on an empty
    // list.
    ASSERT_EQ(valores.size(), 1u);
    EXPECT_EQ(valores[0].second.asFloat(), 12);
  });
}

TEST_F(EditorDetalhe, FailingStatePassLeavesTheOrderReadOnly) {
  abre(2001, "CA");
  ScriptedPrompts prompts;
  // the invoices cannot be read: the pass cannot tell a denied invoice
  test::superExec("ALTER TABLE varno_nfe.nota_fiscal RENAME TO nota_fiscal_fora");
  // Puts the table's name back in its destructor, which also runs when the test leaves early by an
  // ASSERT or an exception. Without the name the later tests could not read invoices. It is
  // declared after the rename, so there is always something to undo.
  struct Devolve {
    ~Devolve() { test::superExec("ALTER TABLE varno_nfe.nota_fiscal_fora RENAME TO nota_fiscal"); }
  } devolve;
  mostra([&](TF_DigitacaoPedidoDetalhe& e) {
    // The editor still opens when its state pass fails, but in the most restrictive state. It
    // cannot know whether an invoice forbids changes, so fields and save are locked and leaving
    // stays possible.
    for (QLineEdit* ed : {static_cast<QLineEdit*>(&e.componentRef<ui::DbEdit>("DBEdit3")), static_cast<QLineEdit*>(&e.componentRef<ui::DbEdit>("DBEdit2")),
                          static_cast<QLineEdit*>(&e.componentRef<ui::DbEdit>("DBEdit6"))})
      EXPECT_TRUE(ed->isReadOnly() || !ed->isEnabled()) << ed->objectName().toStdString();
    EXPECT_FALSE(e.componentRef<QToolButton>("B_Grava").isEnabled());
    EXPECT_TRUE(e.componentRef<QToolButton>("B_Sair").isEnabled());
  });
}

// Runs last: once its new row is dropped, a later consultation of the same order in this
// session came back empty (not yet explained), so no other test follows it.
TEST_F(EditorDetalhe, NovoAsksToCloseAnOrderOnNoManifestThenShowsTheNewOrder) {
  abre(2001, "CA");
  ScriptedPrompts prompts;
  mostra([&](TF_DigitacaoPedidoDetalhe& e) {
    prompts.expect("Fechar o pedido?", ui::mrNo, ui::MsgKind::Confirmation);
    // A real click and not a call to the handler, so the button's connection is tested as well.
    // The order left behind is dealt with first, which is why the question about closing it comes
    // before the new row.
    e.componentRef<QToolButton>("B_Novo").click();
    prompts.verify();
    db::Dataset& p = lista_->MainTable;
    EXPECT_EQ(p.state(), db::DatasetState::Insert);
    EXPECT_TRUE(lista_->novo);
    EXPECT_FALSE(lista_->altera);
    // The save made on the way to the new order is over. A flag left at true would make the editor
    // treat the fresh insert as a save still running.
    EXPECT_FALSE(e.GravandoPedido);
    EXPECT_TRUE(e.componentRef<ui::DbEdit>("DBEdit1").isEnabled()) << "a new order takes agent and customer";
    EXPECT_TRUE(e.componentRef<ui::DbEdit>("DBEdit4").isEnabled());
    // The page is looked up by its widget, so the check does not depend on the order of the tabs.
    EXPECT_FALSE(e.componentRef<QTabWidget>("PageControl1").isTabVisible(e.componentRef<QTabWidget>("PageControl1").indexOf(&e.componentRef<QWidget>("TabSheet1"))));
  });
  // "&Novo" saved the order it left as it was: its agent and customer stay
  EXPECT_EQ(db::scalar("SELECT codigo_representante || '/' || codigo_cliente FROM varno_ven.pedido "
                       "WHERE sequencial_pedido = 2001")
                .asString(),
            "1/1");
}

}  // namespace

namespace {

// Gives a small PNG, built in memory, as hexadecimal text that an SQL literal can carry and decode
// back to bytes. The image has to be a real one: the customer panel test expects a pixmap that is
// not null, which arbitrary bytes would not produce.
std::string logoHex() {
  QImage img(40, 20, QImage::Format_RGB32);
  img.fill(Qt::darkGreen);
  QByteArray png;
  QBuffer b(&png);
  b.open(QIODevice::WriteOnly);
  img.save(&b, "PNG");
  return png.toHex().toStdString();
}

}  // namespace

TEST_F(EditorDetalhe, CustomerPanelFollowsTheRequestButtonAndTheCreditSupplier) {
  // ON CONFLICT lets the insert be repeated over a row that already exists. Limit type 'D' is what
  // turns the caption checked below into the daily one.
  test::superExec("INSERT INTO varno_fin.tipo_analise_credito (id_tipo_analise_credito, descricao, supplier_logotipo) "
                  "VALUES (1, 'Bureau', decode('" + logoHex() + "', 'hex')) ON CONFLICT DO NOTHING;"
                  "UPDATE varno_fin.cliente SET tipo_limite_pedido = 'D' WHERE codigo_cliente = 1");
  abre(2001, "CA");
  ScriptedPrompts prompts;
  mostra([&](TF_DigitacaoPedidoDetalhe& e) {
    EXPECT_EQ(e.componentRef<QLabel>("Label20").text(), "Limite p/ Dia") << "the caption of the limit row follows the customer";
    EXPECT_TRUE(e.componentRef<QFrame>("pnlSituacao").isAncestorOf(&e.componentRef<QLabel>("Label20")));
    // The request button sits on the due-date panel, which makes room for it.
    ASSERT_TRUE(e.componentRef<QFrame>("pnlVencimentos").isAncestorOf(&e.componentRef<QPushButton>("B_SolicitaCredito")));
    ASSERT_FALSE(e.componentRef<QPushButton>("B_SolicitaCredito").isHidden());
    // The heights with the button are kept as measured, to compare with the states that follow.
    // They are checked as lower bounds because 35 belongs to a button 25 high, and the height of
    // the button shown is not fixed here.
    const int comBotao = e.componentRef<QFrame>("pnlVencimentos").maximumHeight();
    const int grupoComBotao = e.componentRef<QGroupBox>("gbSituacaoCliente").minimumHeight();
    EXPECT_GE(comBotao, 35);
    EXPECT_GE(e.componentRef<QFrame>("pnlSituacao").maximumHeight(), 116);
    EXPECT_GE(grupoComBotao, 168 + comBotao);
    // The registry box starts where the credit panel ends.
    e.resize(1366, 768);
    // Layouts normally settle when events are processed, which does not happen between these
    // lines. Both the form's layout and that of the group's parent are activated by hand, or the
    // geometry read next would be the old one. The + 1 is there because QRect::bottom is the last
    // row inside the rectangle.
    e.layout()->activate();
    e.componentRef<QGroupBox>("gbSituacaoCliente").parentWidget()->layout()->activate();
    EXPECT_EQ(e.componentRef<QGroupBox>("gbConsultaSefaz").geometry().top(), e.componentRef<QGroupBox>("gbSituacaoCliente").geometry().bottom() + 1);

    // An outside credit supplier: its logo, and neither the refresh nor the request.
    test::superExec("UPDATE varno_fin.cliente SET forma_analise_credito = 2, id_tipo_analise_credito = 1 "
                    "WHERE codigo_cliente = 1");
    // The same call that reloads the credit row also lays the panel out again, so the supplier's
    // appearance takes effect without reopening the editor.
    e.atualizaCreditoCliente();
    EXPECT_FALSE(e.componentRef<QFrame>("pnlLogoAnaliseCredito").isHidden());
    EXPECT_FALSE(e.componentRef<QLabel>("imgFoto").pixmap().isNull());
    EXPECT_TRUE(e.componentRef<QPushButton>("B_SolicitaCredito").isHidden());
    EXPECT_TRUE(e.componentRef<QPushButton>("btnAtualizaLimiteCredito").isHidden());
    EXPECT_TRUE(e.componentRef<ui::DbMemo>("dbObsAtualizacaoLimiteCredito").isHidden());
    EXPECT_LT(e.componentRef<QFrame>("pnlVencimentos").maximumHeight(), comBotao) << "without the button the due-date panel shrinks";
    EXPECT_LT(e.componentRef<QGroupBox>("gbSituacaoCliente").minimumHeight(), grupoComBotao);

    // Back to the company's own analysis: the logo goes, the request button comes back.
    test::superExec("UPDATE varno_fin.cliente SET forma_analise_credito = NULL WHERE codigo_cliente = 1");
    // Only forma_analise_credito was cleared; the supplier's key is still on the customer. The
    // logo must therefore follow the form of analysis, not the mere presence of a supplier. The
    // panel has to return to exactly the first height, so repeated passes may not add up.
    e.atualizaCreditoCliente();
    EXPECT_TRUE(e.componentRef<QFrame>("pnlLogoAnaliseCredito").isHidden());
    EXPECT_TRUE(e.componentRef<QLabel>("imgFoto").pixmap().isNull());
    EXPECT_FALSE(e.componentRef<QPushButton>("B_SolicitaCredito").isHidden());
    EXPECT_EQ(e.componentRef<QFrame>("pnlVencimentos").maximumHeight(), comBotao);
  });
  test::superExec("UPDATE varno_fin.cliente SET tipo_limite_pedido = NULL, id_tipo_analise_credito = NULL "
                  "WHERE codigo_cliente = 1");
}

TEST_F(EditorDetalhe, AnOrderOpenedFromAnotherCompanysManifestShowsItsOwnCompany) {
  // The user is linked to company 802 but not to 803. Their parameters differ in the order filter,
  // 'E' against 'R', so the value read later tells whose parameters were loaded.
  test::superExec(R"(
    INSERT INTO varno_fis.empresa (codigo_empresa, razao_social) VALUES (802, 'Filial Pedido'), (803, 'Alheia');
    INSERT INTO varno_ven.parametros (codigo_empresa, tipo_nome_cliente, filtro_digitacao_pedido)
      VALUES (802, 'F', 'E'), (803, 'F', 'R');
    INSERT INTO varno.usuario_empresa (username, codigo_empresa) VALUES ('VENDEDOR', 802);
    INSERT INTO varno_ven.pedido (sequencial_pedido, codigo_empresa, codigo_cliente, codigo_representante,
      sequencial_tabela_preco, sequencial_regiao_venda, sequencial_categoria_pedido, situacao, fechado, data_emissao,
      numero_pedido, sequencial_condicao_pagamento, id_especie_cobranca, usuario_digitacao)
    VALUES (2102, 802, 1, 1, 1, 1, 1, 'A', 1, trunc(sysdate()), '2102', 1, 1, 'VENDEDOR'),
           (2103, 803, 1, 1, 1, 1, 1, 'A', 1, trunc(sysdate()), '2103', 1, 1, 'VENDEDOR');
  )");
  // The list form is created with the session's company (801), as the manifest editor creates it.
  lista_ = std::make_unique<TF_DigitacaoPedido>();
  // The assignment above destroyed the list it replaced, so the global pointer has to be set to
  // the new one before anything uses it.
  F_DigitacaoPedido = lista_.get();
  ASSERT_EQ(lista_->empresaSelecionada(), 801);
  lista_->ConsultaPedidoRomaneio(802, 2102, 1, db::DateTime::now().date());
  ASSERT_EQ(lista_->MainTable.recordCount(), 1);
  EXPECT_EQ(lista_->empresaSelecionada(), 802);
  EXPECT_EQ(lista_->Q_Parametros.fieldByName("FILTRO_DIGITACAO_PEDIDO").asString(), "E") << "the order's company's";
  ScriptedPrompts prompts;
  // (codes above 99 do not fit the list's two-digit company format)
  mostra([&](TF_DigitacaoPedidoDetalhe& e) { EXPECT_TRUE(e.componentRef<ui::DbText>("DBText14").text().endsWith(") Filial Pedido")); });
  // A company the user may not work in is not chosen (the list keeps its own).
  lista_->ConsultaPedidoRomaneio(803, 2103, 1, db::DateTime::now().date());
  // The company stays at 802, the one chosen by the previous consultation, and does not fall back
  // to the session's 801.
  EXPECT_EQ(lista_->empresaSelecionada(), 802);
}

TEST_F(EditorDetalhe, EachEditorTakesItsLinkOffTheListsNewRecordHandlerWhenItGoes) {
  // A marker captured by the list's own handler: every link chained after it holds a copy.
  auto marca = std::make_shared<int>(0);
  // The capture copies the present handler before the assignment replaces it, so the new one can
  // still call it. An empty handler is allowed for by the check.
  lista_->MainTable.onNewRecord = [marca, anterior = lista_->MainTable.onNewRecord](db::Dataset& d) {
    ++*marca;
    if (anterior) anterior(d);
  };
  // Taken after the handler is installed, so it already counts the copy held there. Any rise from
  // here on comes from links that were chained later.
  const long base = marca.use_count();
  abre(2001, "CA");
  ScriptedPrompts prompts;
  // An open editor's link holds a copy of the handler before it, and with it the marker, so the
  // count must rise while the editor is shown. Three rounds make a link left behind add up and
  // stand out.
  for (int i = 0; i < 3; ++i) mostra([&](TF_DigitacaoPedidoDetalhe&) { EXPECT_GT(marca.use_count(), base); });
  EXPECT_EQ(marca.use_count(), base) << "the chain is back to the list's own handler";
  // Calls the restored handler once. The marker must read exactly 1: the three openings inserted
  // no record, and the list's handler is still in place and not chained to itself.
  lista_->MainTable.onNewRecord(lista_->MainTable);
  EXPECT_EQ(*marca, 1);
}
