// The store chooser, the cut dialog and the cut list driven offscreen over the real database:
// order 9201 of chain head 520 (CNPJ 21), stores 521..524 of the chain.
#include <gtest/gtest.h>

#include <QButtonGroup>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

#include "Fixture.h"
#include "orderitems/DistribuicaoRede.h"
#include "orderitems/U_DigitacaoPedidoCorteProduto.h"
#include "orderitems/U_DigitacaoPedidoDetalhesRedeLojas.h"
#include "orderitems/U_DigitacaoPedidoListaCortesProdutos.h"
#include "platform/ui/Abort.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/NumEdit.h"
#include "platform/ui/testing/ScriptedPrompts.h"

using namespace varno;
using namespace varno::orderitems;
using itens_teste::FakeEditor;
using uitest::ScriptedModalRunner;
using uitest::ScriptedPrompts;

namespace {

// Fixture for the cut and store screens: order 9201 with one item, 92011, of 10 units at 10 each.
// The forms are built directly on the editor or the order number and the tests call FormShow
// themselves, so no command and no modal runner takes part.
class TelasCorteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    itens_teste::semeia();
    // The chain, its blocking history and the order are inserted once per run of the program; a
    // second plain insert would repeat the same keys. What the tests change is rebuilt below for
    // each of them.
    static bool feito = false;
    if (!feito) {
      feito = true;
      test::superExec(R"(
        INSERT INTO varno_fin.cliente (codigo_cliente, razao_social, nome_fantazia, cgc, cgc_matriz) VALUES
          (520, 'Rede Sul', 'Sul', '21', NULL), (521, 'Loja A', 'Alfa', '22', '21'), (522, 'Loja B', 'Beta', '23', '21'),
          (523, 'Loja C', 'Gama', '24', '21'), (524, 'Loja D', 'Delta', '25', '21');
        INSERT INTO varno_fin.historico_bloqueio_cliente (id_historico_bloqueio, codigo_cliente, data, tipo) VALUES
          (9201, 524, DATE '2026-01-01', 'D'), (9202, 524, DATE '2026-02-01', 'B'), (9203, 523, DATE '2026-02-01', 'B'),
          (9204, 523, DATE '2026-02-01', 'D');
        INSERT INTO varno_ven.pedido (sequencial_pedido, codigo_empresa, data_emissao, codigo_cliente, numero_pedido,
                                      distribuicao_rede, situacao)
          VALUES (9201, 861, DATE '2026-12-01', 520, '9201', 1, 'A');
      )");
    }
    // Distributions, stock and the item go back to a known start: no store chosen, nothing
    // available, 10 units and none shipped. A test that needs stock inserts it itself.
    test::superExec("DELETE FROM varno_ven.pedido_distribuicao_rede; DELETE FROM varno_mat.saldo_disponivel;"
                    "DELETE FROM varno_ven.item_pedido WHERE sequencial_pedido = 9201;"
                    "INSERT INTO varno_ven.item_pedido (sequencial_item_pedido, sequencial_pedido, "
                    "sequencial_produto, quantidade, quantidade_original, tipo_unidade_medida, peso_medio_estoque, "
                    "valor_unitario, expedido, modo_embarque) VALUES (92011, 9201, 51, 10, 10, 'U', 1.5, 10, 0, 'L');");
    conexao = itens_teste::conecta();
    editor = std::make_unique<FakeEditor>(9201);
    // The editor's item query is set up by hand for this order. The unit description and the
    // product name are literals, so the screens find the columns they read without any joins.
    auto& q = editor->itens_;
    q.sql().setText("SELECT I.*, 'UN' DESC_UNIDADE, 'Costela' NOME FROM VARNO_VEN.ITEM_PEDIDO I "
                    "WHERE I.SEQUENCIAL_PEDIDO = 9201 ORDER BY I.SEQUENCIAL_ITEM_PEDIDO");
    q.open();
  }
  void TearDown() override {
    // The editor's open query belongs to the connection, so the editor goes first.
    editor.reset();
    conexao.reset();
  }
  // Reads one column of item 92011 straight from the table, so the tests see what was really
  // written and not what an open dataset still holds.
  db::Value campo(const char* coluna) {
    return db::scalar(std::string("SELECT ") + coluna + " FROM VARNO_VEN.ITEM_PEDIDO WHERE SEQUENCIAL_ITEM_PEDIDO = 92011");
  }
  // Ticks or unticks the row of a store as a click on the check column does.
  static void marca(TF_DigitacaoPedidoDetalhesRedeLojas& f, double loja, bool on) {
    auto& q = f.Q_RedesLojas;
    // The row is found by store code through asFloatAt, which takes the row number, so the search
    // does not depend on the sort order or on the current record.
    for (int row = 0; row < q.recordCount(); ++row)
      if (q.fieldByName("CODIGO_CLIENTE").asFloatAt(row) == loja) {
        auto* m = f.componentRef<ui::DataGrid>("cxGridRedesLojas").view()->model();
        // Going through the grid's model with the check role on column 0 makes the screen's own
        // rules run; they may refuse the tick.
        m->setData(m->index(row, 0), on ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
        return;
      }
    // An unknown store is reported as a failure, as otherwise the test would go on with nothing
    // ticked.
    ADD_FAILURE() << "no store " << loja;
  }
  std::unique_ptr<db::Connection> conexao;
  std::unique_ptr<FakeEditor> editor;
};

// Opens the chooser on a distribution with gaps, checks the order and colours of the stores, tries
// two ticks that must be refused and one that is accepted, and then saves.
TEST_F(TelasCorteTest, EscolhaDeLojas) {
  // Slots 1 and 50 are taken and 2 to 49 are free, which tests both the sorting by slot and the
  // search for a free one.
  test::superExec("INSERT INTO varno_ven.pedido_distribuicao_rede (id_pedido_distribuicao_rede, sequencial_item_pedido, "
                  "codigo_cliente_1, codigo_cliente_50, quantidade_1, quantidade_50) VALUES (1, 92011, 521, 522, 3, 4)");
  TF_DigitacaoPedidoDetalhesRedeLojas f(9201);
  f.FormShow();
  auto& q = f.Q_RedesLojas;
  ASSERT_EQ(q.recordCount(), 4);  // the chain's stores; the head office has no parent CNPJ of its own
  // Stores in the distribution first, in slot order, then by company name.
  EXPECT_DOUBLE_EQ(q.fieldByName("CODIGO_CLIENTE").asFloatAt(0), 521);
  // Store 522 sits in slot 50 and still comes second: chosen stores are sorted by slot, however
  // far apart the slots are.
  EXPECT_DOUBLE_EQ(q.fieldByName("CODIGO_CLIENTE").asFloatAt(1), 522);
  EXPECT_DOUBLE_EQ(q.fieldByName("CODIGO_CLIENTE").asFloatAt(2), 523);
  EXPECT_EQ(q.fieldByName("SELECIONADO").asStringAt(1), "1");
  // The latest blocking row counts; on the same date the highest key.
  EXPECT_EQ(q.fieldByName("DESCRICAO_SIT_CLIENTE").asStringAt(2), "Desbloqueado");
  // Row 3 is store 524: D in January, then B in February, so it is blocked. Store 523 in row 2 has
  // B and D on the same day, and the higher key, 9204, makes it unblocked.
  EXPECT_EQ(q.fieldByName("DESCRICAO_SIT_CLIENTE").asStringAt(3), "Bloqueado");
  EXPECT_EQ(f.componentRef<ui::DataGrid>("cxGridRedesLojas").cellStyle(3, 3).text, QColor(Qt::red));
  // The selected row white on dark blue, a blocked store's too.
  for (int row : {1, 3}) {
    // setRecNo counts from 1 and the grid's rows from 0, hence the + 1.
    q.setRecNo(row + 1);
    for (int col : {3, 5}) {
      EXPECT_EQ(f.componentRef<ui::DataGrid>("cxGridRedesLojas").cellStyle(row, col).text, QColor(Qt::white)) << row;
      EXPECT_EQ(f.componentRef<ui::DataGrid>("cxGridRedesLojas").cellStyle(row, col).background, QColor(10, 36, 106))
          << row;
    }
    // A row that is not current must keep its own background: row 2 is checked while row 1 is
    // current, and row 1 while row 3 is.
    EXPECT_NE(f.componentRef<ui::DataGrid>("cxGridRedesLojas").cellStyle(row == 1 ? 2 : 1, 3).background,
              QColor(10, 36, 106));
  }
  q.first();
  // The counter starts with the stores already in the distribution, 521 and 522.
  EXPECT_EQ(f.qtdeAdicionada, 2);
  {
    ScriptedPrompts prompts;
    prompts.expect(QString::fromUtf8(MsgLojaBloqueada), ui::mrOk, ui::MsgKind::Error);
    // Store 524 is blocked, so the tick is undone: the row stays at 0 and the counter does not
    // move.
    marca(f, 524, true);
    prompts.verify();
    EXPECT_EQ(q.fieldByName("SELECIONADO").asStringAt(3), "0");
    EXPECT_EQ(f.qtdeAdicionada, 2);
    // The counter is raised by hand to reach the limit without fifty stores, and put back
    // afterwards so that the accepted tick below counts from 2 to 3.
    f.qtdeAdicionada = 50;
    prompts.expect(QString::fromUtf8(MsgLimiteLojas), ui::mrOk, ui::MsgKind::Error);
    marca(f, 523, true);
    prompts.verify();
    EXPECT_EQ(f.qtdeAdicionada, 50);
    f.qtdeAdicionada = 2;
  }
  marca(f, 523, true);
  EXPECT_EQ(f.qtdeAdicionada, 3);
  f.B_AdicionarClick();
  // Store 523 takes the first free slot, 2, while 522 keeps slot 50 together with its quantity of
  // 4: saving does not move stores that were already placed.
  EXPECT_DOUBLE_EQ(db::scalar("SELECT CODIGO_CLIENTE_2 FROM VARNO_VEN.PEDIDO_DISTRIBUICAO_REDE").asFloat(), 523);
  EXPECT_DOUBLE_EQ(db::scalar("SELECT CODIGO_CLIENTE_50 FROM VARNO_VEN.PEDIDO_DISTRIBUICAO_REDE").asFloat(), 522);
  EXPECT_DOUBLE_EQ(db::scalar("SELECT QUANTIDADE_50 FROM VARNO_VEN.PEDIDO_DISTRIBUICAO_REDE").asFloat(), 4);
}

// Three dialogs in turn: the refusals and a cut by Enter, a cut by Tab that first fails on the
// stored row, and the number of decimals for an item measured by weight.
TEST_F(TelasCorteTest, DialogoDeCorte) {
  ScriptedPrompts prompts;
  TF_DigitacaoPedidoCorteProduto f(*editor);
  f.FormShow();
  // The item is counted in units (U), so whole numbers only; the last dialog, with measure P,
  // allows three decimals.
  EXPECT_EQ(f.componentRef<ui::TNumEdit>("nedtQtdeCortar").decimals(), 0);
  // The quantity is checked before the justification: both are missing here and only the first
  // message comes.
  prompts.expect(QString::fromUtf8("A quantidade à cortar deve ser maior que zero!"), ui::mrOk, ui::MsgKind::Information);
  f.componentRef<QToolButton>("btnCortarProduto").click();
  f.componentRef<ui::TNumEdit>("nedtQtdeCortar").setValue(4);
  prompts.expect("A Justificativa deve ser preenchida!", ui::mrOk, ui::MsgKind::Information);
  f.componentRef<QToolButton>("btnCortarProduto").click();
  prompts.verify();
  // Neither refusal may have touched the item.
  EXPECT_DOUBLE_EQ(campo("QUANTIDADE").asFloat(), 10);
  // The justification is cut to 100 characters even when the text is set by the program and not
  // typed.
  f.componentRef<QPlainTextEdit>("mmJustificativa").setPlainText(QString(120, QChar('j')));
  EXPECT_EQ(f.componentRef<QPlainTextEdit>("mmJustificativa").toPlainText().size(), 100);
  // Enter with a quantity and a justification cuts.
  f.componentRef<ui::TNumEdit>("nedtQtdeCortar").setFocus();
  QTest::keyClick(&f.componentRef<ui::TNumEdit>("nedtQtdeCortar"), Qt::Key_Return);
  EXPECT_TRUE(f.cortou);
  // 10 - 4 leaves 6 on the item, and the 4 are kept in QUANTIDADE_CORTE, from which the cut list
  // can later recover them.
  EXPECT_DOUBLE_EQ(campo("QUANTIDADE").asFloat(), 6);
  EXPECT_DOUBLE_EQ(campo("QUANTIDADE_CORTE").asFloat(), 4);

  // Tab also cuts; a cut refused by the stored row (another user cut meanwhile) keeps the dialog open.
  editor->itens_.close();
  // The query is reopened so that the next dialog starts from the 6 units just stored.
  editor->itens_.open();
  TF_DigitacaoPedidoCorteProduto h(*editor);
  h.FormShow();
  h.show();
  h.componentRef<ui::TNumEdit>("nedtQtdeCortar").setValue(2);
  h.componentRef<QPlainTextEdit>("mmJustificativa").setPlainText("Tab");
  // The dialog was opened with 6 units and now the row holds 1, so a cut of 2 passes the dialog's
  // view but not the stored quantity.
  test::superExec("UPDATE varno_ven.item_pedido SET quantidade = 1 WHERE sequencial_item_pedido = 92011");
  // The refusal reaches the error handler as an exception. An empty handler swallows it for this
  // one key press, and the previous handler is put back right after.
  ui::ErrorHandler anterior = ui::setErrorHandler([](std::exception_ptr) {});
  h.componentRef<ui::TNumEdit>("nedtQtdeCortar").setFocus();
  QTest::keyClick(&h.componentRef<ui::TNumEdit>("nedtQtdeCortar"), Qt::Key_Tab);
  ui::setErrorHandler(anterior);
  EXPECT_FALSE(h.cortou);
  EXPECT_TRUE(h.isVisible());
  EXPECT_DOUBLE_EQ(campo("QUANTIDADE").asFloat(), 1);
  test::superExec("UPDATE varno_ven.item_pedido SET quantidade = 6 WHERE sequencial_item_pedido = 92011");
  // The same dialog, with its values untouched, succeeds once the row holds 6 again: 6 - 2 = 4.
  QTest::keyClick(&h.componentRef<ui::TNumEdit>("nedtQtdeCortar"), Qt::Key_Tab);
  EXPECT_TRUE(h.cortou);
  EXPECT_DOUBLE_EQ(campo("QUANTIDADE").asFloat(), 4);

  test::superExec("UPDATE varno_ven.item_pedido SET tipo_unidade_medida = 'P' WHERE sequencial_item_pedido = 92011");
  editor->itens_.close();
  editor->itens_.open();
  TF_DigitacaoPedidoCorteProduto g(*editor);
  g.FormShow();
  EXPECT_EQ(g.componentRef<ui::TNumEdit>("nedtQtdeCortar").decimals(), 3);
}

// Recovers a cut into the order it came from, in three tries: nothing ticked, ticked but without
// stock, and ticked with enough stock.
TEST_F(TelasCorteTest, ListaDeCortesRecuperaNoMeuPedido) {
  // The state that a cut of 4 from 10 units leaves behind, written directly so that the test does
  // not depend on the cut dialog.
  test::superExec("UPDATE varno_ven.item_pedido SET quantidade = 6, quantidade_corte = 4 WHERE sequencial_item_pedido = 92011");
  ScriptedPrompts prompts;
  TF_DigitacaoPedidoListaCortesProdutos f(*editor);
  f.FormShow();
  EXPECT_EQ(f.Q_Pendentes.recordCount(), 1);
  const auto& pendentes = f.componentRef<ui::DataGrid>("cxGridPendentes");
  EXPECT_EQ(pendentes.footerText(pendentes.columnOf("QTDE_CORTE")), "4");
  // The filter for the editor's own order must keep this cut, since the item belongs to order
  // 9201.
  f.componentRef<QRadioButton>("MeuPedido").click();
  EXPECT_EQ(f.Q_Pendentes.recordCount(), 1);
  // Nothing ticked.
  prompts.expect(QString::fromUtf8("Não há itens selecionados para recuperar!"), ui::mrOk, ui::MsgKind::Warning);
  f.componentRef<QToolButton>("btnRecuperar").click();
  // Ticked without stock: nothing recovered, the user is told and the list stays.
  f.componentRef<QPushButton>("btnSelecionarTodos").click();
  // The tick lives in the FLAG column of the pending query, not just in the grid.
  EXPECT_EQ(f.Q_Pendentes.fieldByName("FLAG").asInteger(), 1);
  prompts.expect(QString::fromUtf8(MsgNadaRecuperado), ui::mrOk, ui::MsgKind::Information);
  f.componentRef<QToolButton>("btnRecuperar").click();
  prompts.verify();
  EXPECT_DOUBLE_EQ(campo("QUANTIDADE").asFloat(), 6);
  // With stock: 4 back on the item, recorded, the cut leaves the list.
  test::superExec("INSERT INTO varno_mat.saldo_disponivel (codigo_empresa, sequencial_produto, codigo_material, "
                  "qtde_disponivel_producao, peso_disponivel_producao) VALUES (861, 51, '1', 10, 15)");
  // The lists are loaded again after the stock is inserted. That also clears the ticks, so
  // inverting the selection ticks the one row.
  f.carregaListas();
  f.componentRef<QPushButton>("btnInverterSelecao").click();
  f.componentRef<QToolButton>("btnRecuperar").click();
  prompts.verify();
  // 6 + 4 = 10: the item has its original quantity back, and QUANTIDADE_RESGATADA records how much
  // was recovered.
  EXPECT_DOUBLE_EQ(campo("QUANTIDADE").asFloat(), 10);
  EXPECT_DOUBLE_EQ(campo("QUANTIDADE_RESGATADA").asFloat(), 4);
  EXPECT_TRUE(f.Q_Pendentes.isEmpty());
}

// The credit check on recovering, with stock enough for it, and then the discard with its question
// answered No and Yes.
TEST_F(TelasCorteTest, ListaDeCortesDescartaEConfereCredito) {
  test::superExec("UPDATE varno_ven.item_pedido SET quantidade = 6, quantidade_corte = 4 WHERE sequencial_item_pedido = 92011;"
                  "INSERT INTO varno_mat.saldo_disponivel (codigo_empresa, sequencial_produto, codigo_material, "
                  "qtde_disponivel_producao, peso_disponivel_producao) VALUES (861, 51, '1', 10, 15)");
  ScriptedPrompts prompts;
  TF_DigitacaoPedidoListaCortesProdutos f(*editor);
  f.FormShow();
  f.componentRef<QPushButton>("btnSelecionarTodos").click();
  // Over the credit limit nothing is recovered (the value of 4 units at 10).
  editor->limiteCredito = 39;
  prompts.expect("Valor do Pedido Ultrapassou o limite de Crédito do Cliente !", ui::mrOk, ui::MsgKind::Warning);
  f.componentRef<QToolButton>("btnRecuperar").click();
  prompts.verify();
  EXPECT_DOUBLE_EQ(campo("QUANTIDADE").asFloat(), 6);
  // Discard: asked, and answered No writes nothing.
  const QString pergunta = QString::fromUtf8(
      "Os itens selecionados serão descartados e não aparecerão mais como corte a ser resgatado. Confirma Operação?");
  prompts.expect(pergunta, ui::mrNo);
  f.componentRef<QToolButton>("btnDescartar").click();
  // The discard date marks a cut as given up; it stays null after No.
  EXPECT_TRUE(campo("DATA_DESCARTE").isNull());
  // With the selection cleared the discard stops at the warning and does not get as far as the
  // question.
  f.componentRef<QPushButton>("btnDesmarcarTodos").click();
  prompts.expect(QString::fromUtf8("Não há itens selecionados para realizar o descarte!"), ui::mrOk, ui::MsgKind::Warning);
  f.componentRef<QToolButton>("btnDescartar").click();
  f.componentRef<QPushButton>("btnSelecionarTodos").click();
  prompts.expect(pergunta, ui::mrYes);
  f.componentRef<QToolButton>("btnDescartar").click();
  prompts.verify();
  EXPECT_FALSE(campo("DATA_DESCARTE").isNull());
  EXPECT_TRUE(f.Q_Pendentes.isEmpty());
  // With the last pending cut gone there is nothing left to recover, so the button is disabled,
  // while the cut moves to the discarded list.
  EXPECT_FALSE(f.componentRef<QToolButton>("btnRecuperar").isEnabled());
  EXPECT_EQ(f.Q_Descartados.recordCount(), 1);
}

}  // namespace

namespace {

// Builds the distribution grid twice on the same object, first without stores and then with two,
// so the second build must replace the bands and columns of the first.
TEST_F(TelasCorteTest, GradeDeDistribuicaoMostraUmaColunaPorLoja) {
  ui::DataGrid grade;
  db::Query q;
  DistribuicaoRede d(q, editor->pedido());
  // No store: only the left band.
  EXPECT_TRUE(d.montaGridDistribuicaoRede(&grade).empty());
  ASSERT_EQ(grade.bands().size(), 1u);
  int visiveis = 0;
  // The store columns are recognised by their field name. QUANTIDADE_ITEM shares the prefix but is
  // the item's own quantity, so it is left out of the count.
  for (int i = 0; i < grade.columnCount(); ++i)
    if (grade.column(i).visible && grade.column(i).fieldName.startsWith("QUANTIDADE_") &&
        grade.column(i).fieldName != "QUANTIDADE_ITEM")
      ++visiveis;
  EXPECT_EQ(visiveis, 0);
  // Stores 521 and 523 are written as the selection, so they take slots 1 and 2 and should show as
  // two columns.
  gravaLojasSelecionadas(9201, 2, {{521, true, false}, {523, true, false}});
  ASSERT_EQ(d.montaGridDistribuicaoRede(&grade).size(), 2u);
  // A fatal check, because the next line reads the second band and would go out of range without
  // it.
  ASSERT_EQ(grade.bands().size(), 2u);
  EXPECT_EQ(grade.bands()[1].caption, QString::fromUtf8("Distribuição"));
  // Columns are looked up by field name, so the test does not depend on their position in the
  // grid.
  const int c1 = grade.columnOf("QUANTIDADE_1"), c2 = grade.columnOf("QUANTIDADE_2"), c3 = grade.columnOf("QUANTIDADE_3");
  EXPECT_TRUE(grade.column(c1).visible);
  EXPECT_TRUE(grade.column(c2).visible);
  EXPECT_FALSE(grade.column(c3).visible);
  // The title is the store's code, a carriage return and its trade name; 523 in the second column
  // confirms the slot order.
  EXPECT_EQ(grade.column(c2).title, QString("523") + QChar(13) + "Gama");
  EXPECT_EQ(grade.column(grade.columnOf("TOTAL_DISTRIBUIDO")).title, "Total   Distribuido");
  EXPECT_TRUE(grade.column(grade.columnOf("DESCRICAO")).readOnly);
  EXPECT_EQ(grade.frozenColumns(), 6);
}

}  // namespace
