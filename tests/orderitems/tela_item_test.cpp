// The item entry screen driven offscreen through the add command: three items typed, saved
// with "Novo" and "Grava", stored with their totals and weight; the screen's own refusals.
#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>

#include "Fixture.h"
#include "orderitems/ComandosItens.h"
#include "orderitems/U_DigitacaoPedidoDetalheProduto.h"
#include "platform/ui/Abort.h"
#include "platform/ui/DbControls.h"
#include "platform/ui/testing/ScriptedPrompts.h"

using namespace varno;
using namespace varno::orderitems;
using itens_teste::FakeEditor;
using uitest::ScriptedModalRunner;
using uitest::ScriptedPrompts;

namespace {

// Fixture for the tests below: order 9001 is opened in a fake editor, the item logic is built on
// that editor, and the commands on the item logic. A test queues a script for the screen first and
// then calls a command; the command opens the screen, and the script runs while it is open. That
// is why runner and prompts are verified after the command returns.
class TelaItemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The seed data and the connection come first, because the statements and the objects below
    // work on the seeded order.
    itens_teste::semeia();
    conexao = itens_teste::conecta();
    // The database outlives a test, so the items an earlier test stored on order 9001 are removed
    // here. The counts and the single-row reads further down rely on this empty start.
    test::superExec("DELETE FROM varno_ven.item_pedido WHERE sequencial_pedido = 9001;"
                    "UPDATE varno_ven.pedido SET distribuicao_rede = 0 WHERE sequencial_pedido = 9001;");
    editor = std::make_unique<FakeEditor>(9001);
    itens = std::make_unique<ItensPedido>(*editor);
    comandos = std::make_unique<ComandosItens>(*itens);
    // The command calls this factory when it needs the screen, so each opening gets a new form. It
    // reads the itens member at that moment, which must therefore outlive comandos.
    comandos->criaFormulario = [this] { return std::make_unique<TF_DigitacaoPedidoDetalheProduto>(*itens); };
    itens->reabreItens();
  }
  void TearDown() override {
    // Reverse order of creation: the commands were built on itens, itens on the editor, and the
    // connection goes last so that the others can still use it while they are destroyed.
    comandos.reset();
    itens.reset();
    editor.reset();
    conexao.reset();
  }
  // Types into a control and leaves it for the next one, as the user does.
  static void digita(QWidget* campo, const QString& texto, QWidget* proximo) {
    (void)proximo;
    // A control that is not a line edit gets no keys, but its exit handler still runs below.
    if (auto* e = qobject_cast<QLineEdit*>(campo)) {
      // Selecting everything makes the keys replace the shown value: typing "5" over "4" gives 5,
      // not 45.
      e->selectAll();
      QTest::keyClicks(e, texto);
    }
    // Leaving the field runs its exit handler, whatever the platform does with the focus.
    ui::guard([campo] { ui::runExitHandler(campo); });
  }

  std::unique_ptr<db::Connection> conexao;
  std::unique_ptr<FakeEditor> editor;
  std::unique_ptr<ItensPedido> itens;
  std::unique_ptr<ComandosItens> comandos;
};

// The first two items are saved with B_Novo, which stores the item and starts another on the same
// screen; the third is saved with B_Grava, which closes it. The checks after the command read the
// rows, the totals and the editor's datasets.
TEST_F(TelaItemTest, TresItensDigitadosNaTela) {
  ScriptedPrompts prompts;
  ScriptedModalRunner runner;
  // This queues the script under the form's name and does not run it yet; it runs inside
  // B_AdicionaClick further down, so everything it expects must be in place before that call.
  runner.once("F_DigitacaoPedidoDetalheProduto", [](ui::Form& f) {
    auto& t = static_cast<TF_DigitacaoPedidoDetalheProduto&>(f);
    EXPECT_EQ(t.windowTitle(), "Detalhe Itens");
    // Costela: counted in units of a product sold by the kilogram (1,5 kg each), price from the table.
    digita(&t.componentRef<ui::DbEdit>("Codigo_Produto"), "2001", &t.componentRef<ui::DbEdit>("DBEdit2"));
    EXPECT_EQ(t.componentRef<QLabel>("lbDescMedia").text(), QString::fromUtf8("Peso Médio :"));
    digita(&t.componentRef<ui::DbEdit>("DBEdit2"), "5", &t.componentRef<ui::DbEdit>("DBEdit3"));
    // The price was not typed: entering the product and the quantity brought it in from the price
    // table.
    EXPECT_DOUBLE_EQ(t.MainTable->fieldByName("VALOR_UNITARIO").asFloat(), 10);
    t.B_Novo->click();
    EXPECT_TRUE(t.isVisible());
    // After a successful save the dataset is already inserting the next item, so the following
    // product can be typed without another command.
    EXPECT_EQ(t.MainTable->state(), db::DatasetState::Insert);
    digita(&t.componentRef<ui::DbEdit>("Codigo_Produto"), "2003", &t.componentRef<ui::DbEdit>("DBEdit2"));
    digita(&t.componentRef<ui::DbEdit>("DBEdit2"), "2", &t.componentRef<ui::DbEdit>("DBEdit3"));
    // The unit price keeps four decimals here; rounding to cents shows up later, in the item
    // totals.
    EXPECT_DOUBLE_EQ(t.MainTable->fieldByName("VALOR_UNITARIO").asFloat(), 12.3456);
    t.B_Novo->click();
    digita(&t.componentRef<ui::DbEdit>("Codigo_Produto"), "2002", &t.componentRef<ui::DbEdit>("DBEdit2"));
    digita(&t.componentRef<ui::DbEdit>("DBEdit2"), "1", &t.componentRef<ui::DbEdit>("DBEdit3"));
    t.B_Grava->click();
    EXPECT_FALSE(t.isVisible());
  });
  comandos->B_AdicionaClick();
  runner.verify();
  // No prompt was queued in this test, so the three saves must go through without a question or a
  // refusal.
  prompts.verify();

  db::Query r;
  // Column 2 of the result is the first column of ITEM_PEDIDO, because I.* follows the product
  // code. The checks rely on this order: the first row is the first product typed, the last row
  // the third.
  r.sql().setText("SELECT P.CODIGO_PRODUTO, I.* FROM VARNO_VEN.ITEM_PEDIDO I, VARNO_VEN.PRODUTO P WHERE "
                  "I.SEQUENCIAL_PRODUTO = P.SEQUENCIAL_PRODUTO AND I.SEQUENCIAL_PEDIDO = 9001 ORDER BY 2");
  r.open();
  ASSERT_EQ(r.recordCount(), 3);
  EXPECT_EQ(r.fieldByName("CODIGO_PRODUTO").asString(), "2001");
  EXPECT_EQ(r.fieldByName("TIPO_UNIDADE_MEDIDA").asString(), "U");
  EXPECT_DOUBLE_EQ(r.fieldByName("QUANTIDADE").asFloat(), 5);
  EXPECT_DOUBLE_EQ(r.fieldByName("VALOR_UNITARIO").asFloat(), 10);
  EXPECT_EQ(r.fieldByName("MODO_EMBARQUE").asString(), "L");
  r.last();
  // How the 119.94 below is made up: 5 units x 1.5 kg x 10 = 75; 2 x 12.3456 = 24.6912, rounded to
  // 24.69; and 20.25 for this item, which is 2 x 10.1235 = 20.247 rounded. Each item is rounded
  // before the sum.
  EXPECT_DOUBLE_EQ(r.fieldByName("VALOR_UNITARIO").asFloat(), 10.1235);
  // 75 + 24.69 + 20.25: the order's stored total is its items'.
  EXPECT_DOUBLE_EQ(editor->pedido().fieldByName("VALOR_TOTAL").asFloat(), 119.94);
  // The same total is read again from the stored row, since the editor's dataset could hold a
  // value that had not been written.
  EXPECT_DOUBLE_EQ(db::scalar("SELECT VALOR_TOTAL FROM VARNO_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO = 9001").asFloat(), 119.94);
  auto& q = editor->Q_Item_Pedido();
  EXPECT_DOUBLE_EQ(q.fieldByName("VALOR_TOTAL_GERAL_PEDIDO").asFloat(), 119.94);
  EXPECT_DOUBLE_EQ(editor->Q_Peso().fieldByName("PESO_BRUTO").asFloat(), 11.5);
  EXPECT_EQ(editor->trava, (TravaCabecalho{false, false, false}));
  EXPECT_TRUE(editor->inseriu());
}

// Two ways of getting nowhere with an empty item: saving is refused and the screen stays, while
// Enter on the empty product closes it after the question about unsaved data is answered No.
TEST_F(TelaItemTest, GravarSemProdutoESairComEnter) {
  ScriptedPrompts prompts;
  ScriptedModalRunner runner;
  // The prompts are listed in the order the script causes them: the refusal from B_Grava, then the
  // question on leaving.
  prompts.expect("Informe os dados antes de gravar !");
  prompts.expect("Dados alterados. Deseja gravar o registro?", ui::mrNo);
  runner.once("F_DigitacaoPedidoDetalheProduto", [](ui::Form& f) {
    auto& t = static_cast<TF_DigitacaoPedidoDetalheProduto&>(f);
    t.B_Grava->click();
    EXPECT_TRUE(t.isVisible());
    t.componentRef<ui::DbEdit>("Codigo_Produto").setFocus();
    // Enter on the product is sent as a real key press, because the key handling is under test
    // here and not the exit handler that digita calls.
    QTest::keyClick(&t.componentRef<ui::DbEdit>("Codigo_Produto"), Qt::Key_Return);
    EXPECT_FALSE(t.isVisible()) << "Enter on an empty product leaves";
  });
  comandos->B_AdicionaClick();
  runner.verify();
  prompts.verify();
  // The No answer must also hold in the database: the inserted row is dropped, not posted.
  EXPECT_EQ(db::scalar("SELECT COUNT(*) FROM VARNO_VEN.ITEM_PEDIDO WHERE SEQUENCIAL_PEDIDO = 9001").asFloat(), 0);
}

// First a product without a price is refused and another one is stored in its place; then the same
// item, now partly shipped, is reopened and its quantity lowered as far as the shipped amount
// allows.
TEST_F(TelaItemTest, ProdutoForaDaTabelaEQuantidadeExpedida) {
  ScriptedPrompts prompts;
  ScriptedModalRunner runner;
  // The product gets a row but no price, so the code is found and the refusal comes from the price
  // table. ON CONFLICT DO NOTHING lets the statement run again when the product is already there.
  test::superExec("INSERT INTO varno_ven.produto (codigo_produto, descricao, sequencial_produto, sequencial_linha) "
                  "VALUES ('2999', 'Sem preço', 59, 5) ON CONFLICT DO NOTHING");
  prompts.expect(QString::fromUtf8("Este produto não pertence à tabela de preço selecionada ! "));
  runner.once("F_DigitacaoPedidoDetalheProduto", [](ui::Form& f) {
    auto& t = static_cast<TF_DigitacaoPedidoDetalheProduto&>(f);
    digita(&t.componentRef<ui::DbEdit>("Codigo_Produto"), "2999", &t.componentRef<ui::DbEdit>("DBEdit2"));
    // A refusal empties the product field, and the screen stays usable: the next line types a
    // valid code into it.
    EXPECT_TRUE(t.MainTable->fieldByName("CODIGO_PRODUTO").isNull());
    digita(&t.componentRef<ui::DbEdit>("Codigo_Produto"), "2001", &t.componentRef<ui::DbEdit>("DBEdit2"));
    digita(&t.componentRef<ui::DbEdit>("DBEdit2"), "6", &t.componentRef<ui::DbEdit>("DBEdit3"));
    t.B_Grava->click();
  });
  comandos->B_AdicionaClick();
  runner.verify();
  // 5 of the 6 units were shipped: 4 is refused, 5 accepted.
  test::superExec("UPDATE varno_ven.item_pedido SET quantidade_expedido = 5, expedido = 1 WHERE sequencial_pedido = 9001");
  // The shipped quantity was written behind the editor's back, so the items are read again before
  // the screen opens on them.
  itens->reabreItens();
  // One refusal is queued for two entries: 4 is below the 5 shipped and is refused, while 5 equals
  // it and passes without a prompt. A second message would fail the test.
  prompts.expect(QString::fromUtf8("Este Item está Expedido. Somente quantidades maiores do que a expedida (5,000) serão aceitas."));
  runner.once("F_DigitacaoPedidoDetalheProduto", [](ui::Form& f) {
    auto& t = static_cast<TF_DigitacaoPedidoDetalheProduto&>(f);
    EXPECT_FALSE(t.componentRef<ui::DbEdit>("Codigo_Produto").isEnabled()) << "an existing item keeps its product";
    digita(&t.componentRef<ui::DbEdit>("DBEdit2"), "4", &t.componentRef<ui::DbEdit>("DBEdit3"));
    digita(&t.componentRef<ui::DbEdit>("DBEdit2"), "5", &t.componentRef<ui::DbEdit>("DBEdit3"));
    t.B_Grava->click();
  });
  // This command opens the current item instead of inserting one; the order has a single item, so
  // no positioning is needed.
  comandos->B_AlteraClick();
  runner.verify();
  prompts.verify();
  EXPECT_DOUBLE_EQ(db::scalar("SELECT QUANTIDADE FROM VARNO_VEN.ITEM_PEDIDO WHERE SEQUENCIAL_PEDIDO = 9001").asFloat(), 5);
}

// The product comes from the search button instead of the keyboard, and then the database itself
// rejects the row. The screen has to survive that error and save the same item once the quantity
// is corrected.
TEST_F(TelaItemTest, PesquisaDeProdutoESalvarENovoComErroDoBanco) {
  ScriptedPrompts prompts;
  ScriptedModalRunner runner;
  // A temporary rule that only the database knows: 7 passes the screen's own checks and fails when
  // the row is posted, which is the path wanted here.
  test::superExec("ALTER TABLE varno_ven.item_pedido ADD CONSTRAINT teste_quantidade CHECK (quantidade <> 7)");
  // Declared outside the script, because the search fills it while the screen is open and it is
  // checked after the command has returned.
  QString sqlPesquisa;
  runner.once("F_DigitacaoPedidoDetalheProduto", [&](ui::Form& f) {
    auto& t = static_cast<TF_DigitacaoPedidoDetalheProduto&>(f);
    // The search runs its text (the agent's line, the table) and the chosen code goes through the product exit.
    t.pesquisa = [&](const QString&, const QString& sql, int resultado, int, int) -> db::Value {
      // This replaces the search window. It runs the text it receives against the database, so a
      // malformed query fails the test, and it returns the code in the first row as if the user
      // had picked it.
      sqlPesquisa = sql;
      db::Query q;
      q.sql().setText(sql.toStdString());
      q.open();
      EXPECT_EQ(q.recordCount(), 3);
      EXPECT_EQ(resultado, 2);
      q.first();
      return q.fieldByName(QString::fromUtf8("Código").toStdString()).value();
    };
    t.componentRef<QToolButton>("B_Produto").click();
    // The code and the name are both filled, which shows that the chosen value went through the
    // product lookup and was not merely copied into the field.
    EXPECT_EQ(t.MainTable->fieldByName("CODIGO_PRODUTO").asString(), "2001");
    EXPECT_EQ(t.MainTable->fieldByName("NOME").asString(), "Costela");
    digita(&t.componentRef<ui::DbEdit>("DBEdit2"), "7", &t.componentRef<ui::DbEdit>("DBEdit3"));
    // The database refuses the row: the error is shown and the screen stays on the item.
    prompts.expectContaining("teste_quantidade");
    t.B_Novo->click();
    EXPECT_TRUE(t.isVisible());
    // After the failed post the screen must not count the item as saved; the same row is then
    // corrected to 6 and posted.
    EXPECT_FALSE(t.Gravou);
    digita(&t.componentRef<ui::DbEdit>("DBEdit2"), "6", &t.componentRef<ui::DbEdit>("DBEdit3"));
    t.B_Grava->click();
  });
  comandos->B_AdicionaClick();
  // The table is shared with the other tests, so the rule is dropped as soon as the command
  // returns, ahead of the checks.
  test::superExec("ALTER TABLE varno_ven.item_pedido DROP CONSTRAINT teste_quantidade");
  runner.verify();
  prompts.verify();
  // The search text must limit the product lines to the order's agent, 811.
  EXPECT_TRUE(sqlPesquisa.contains("L.CODIGO_REPRESENTANTE = 811"));
  EXPECT_DOUBLE_EQ(db::scalar("SELECT QUANTIDADE FROM VARNO_VEN.ITEM_PEDIDO WHERE SEQUENCIAL_PEDIDO = 9001").asFloat(), 6);
}

// Two refusals on leaving the product that differ in what they leave behind: a blocked material
// holds the focus on the field, and a product of another line has its code emptied.
TEST_F(TelaItemTest, SaidaDoProdutoBloqueioELinha) {
  ScriptedPrompts prompts;
  ScriptedModalRunner runner;
  test::superExec("INSERT INTO varno_mat.material (codigo_material, descricao, tipo_material) VALUES ('9', 'Bloq', 'P') "
                  "ON CONFLICT DO NOTHING;"
                  "INSERT INTO varno_ven.produto (codigo_produto, descricao, sequencial_produto, sequencial_linha, "
                  "codigo_material, peso_liquido) VALUES ('2004', 'Bloqueado', 54, 5, '9', 1), "
                  "('2005', 'Outra linha', 55, 6, '1', 1) ON CONFLICT DO NOTHING;"
                  "INSERT INTO varno_ven.item_preco (sequencial_tabela_preco, sequencial_produto, preco) "
                  "VALUES (41, 54, 10), (41, 55, 10);"
                  "INSERT INTO varno_mat.historico_bloqueio_material (codigo_material, data, tipo) VALUES "
                  "('9', TIMESTAMP '2026-01-01 00:00:00', 'L'), ('9', TIMESTAMP '2026-02-01 00:00:00', 'B')");
  prompts.expect(QString::fromUtf8("Não é possível realizar esta operação com um material bloqueado"));
  prompts.expect(QString::fromUtf8("Este produto pertence a uma linha que não está liberada para o agente.\r"
                                   "Verifique as preferências do cadastro do agente."));
  runner.once("F_DigitacaoPedidoDetalheProduto", [](ui::Form& f) {
    auto& t = static_cast<TF_DigitacaoPedidoDetalheProduto&>(f);
    digita(&t.componentRef<ui::DbEdit>("Codigo_Produto"), "2004", &t.componentRef<ui::DbEdit>("DBEdit2"));
    EXPECT_TRUE(t.componentRef<ui::DbEdit>("Codigo_Produto").hasFocus())
        << "the blocked material keeps the focus on the product";
    // The test empties the code itself after the first refusal, so the second product starts from
    // an empty field.
    t.MainTable->fieldByName("CODIGO_PRODUTO").setValue(db::Value());
    digita(&t.componentRef<ui::DbEdit>("Codigo_Produto"), "2005", &t.componentRef<ui::DbEdit>("DBEdit2"));
    EXPECT_TRUE(t.MainTable->fieldByName("CODIGO_PRODUTO").isNull()) << "the product of another line is emptied";
    // Product 2005 does have a price of 10 in the table; a 0 here shows that the exit handler
    // stopped before the price was looked up.
    EXPECT_DOUBLE_EQ(t.MainTable->fieldByName("VALOR_UNITARIO").asFloat(), 0) << "and nothing else runs";
    t.B_Sair->click();
  });
  // Queued after the two refusals because leaving the screen is the last step of the script.
  prompts.expect("Dados alterados. Deseja gravar o registro?", ui::mrNo);
  comandos->B_AdicionaClick();
  runner.verify();
  prompts.verify();
}

// Closing the screen gives the focus back to the order editor's header.
TEST_F(TelaItemTest, FecharDevolveOFocoAoCabecalho) {
  ScriptedPrompts prompts;
  ScriptedModalRunner runner;
  runner.once("F_DigitacaoPedidoDetalheProduto", [&](ui::Form& f) {
    auto& t = static_cast<TF_DigitacaoPedidoDetalheProduto&>(f);
    // Nothing has been typed, yet the question is expected: an item just being inserted counts as
    // unsaved data.
    prompts.expect("Dados alterados. Deseja gravar o registro?", ui::mrNo);
    t.B_Sair->click();
  });
  comandos->B_AdicionaClick();
  runner.verify();
  prompts.verify();
  // Exactly one return of the focus for one opening of the screen.
  EXPECT_EQ(editor->focosDevolvidos, 1);
}

// Enter in the discount goes on to the next item, also where the commission follows it.
TEST_F(TelaItemTest, EnterNoDescontoPassaAoProximoItem) {
  ScriptedPrompts prompts;
  ScriptedModalRunner runner;
  runner.once("F_DigitacaoPedidoDetalheProduto", [&](ui::Form& f) {
    auto& t = static_cast<TF_DigitacaoPedidoDetalheProduto&>(f);
    digita(&t.componentRef<ui::DbEdit>("Codigo_Produto"), "2003", &t.componentRef<ui::DbEdit>("DBEdit2"));
    digita(&t.componentRef<ui::DbEdit>("DBEdit2"), "2", &t.componentRef<ui::DbEdit>("DBEdit3"));
    // the discount and the commission shown (leaving the discount then goes on to the commission)
    t.componentRef<ui::DbEdit>("DBEdit1").show();
    // In Qt a widget inside a hidden parent is not visible and does not take the focus, so the
    // parent is shown before the field itself.
    t.componentRef<ui::DbEdit>("DBEdit5").parentWidget()->show();
    t.componentRef<ui::DbEdit>("DBEdit5").show();
    // A disabled widget refuses the focus as well, and the key press below has to find the field
    // ready for it.
    t.componentRef<ui::DbEdit>("DBEdit5").setEnabled(true);
    t.componentRef<ui::DbEdit>("DBEdit5").setFocus();
    QTest::keyClick(&t.componentRef<ui::DbEdit>("DBEdit5"), Qt::Key_Return);
    EXPECT_EQ(t.MainTable->state(), db::DatasetState::Insert);
    // Insert state together with an empty product means that the first item was posted and a new
    // one begun, not that the first is still being edited.
    EXPECT_TRUE(t.MainTable->fieldByName("CODIGO_PRODUTO").isNull()) << "the next item";
    prompts.expect("Dados alterados. Deseja gravar o registro?", ui::mrNo);
    t.B_Sair->click();
  });
  comandos->B_AdicionaClick();
  runner.verify();
  prompts.verify();
  // One row: the item saved by Enter. The second, still empty, was dropped by the No answer.
  EXPECT_EQ(db::scalar("SELECT COUNT(*) FROM VARNO_VEN.ITEM_PEDIDO WHERE SEQUENCIAL_PEDIDO = 9001").asFloat(), 1);
}

// The price's weight factor: an average of 0 is computed first; a caption that is no number is
// taken as factor 1 as it stands (the average is not computed over it).
TEST_F(TelaItemTest, FatorDoPesoDaLegendaDaMedia) {
  ScriptedPrompts prompts;
  ScriptedModalRunner runner;
  runner.once("F_DigitacaoPedidoDetalheProduto", [&](ui::Form& f) {
    auto& t = static_cast<TF_DigitacaoPedidoDetalheProduto&>(f);
    digita(&t.componentRef<ui::DbEdit>("Codigo_Produto"), "2001", &t.componentRef<ui::DbEdit>("DBEdit2"));
    // The factor is read from the label's text, so the test steers the calculation by changing the
    // caption.
    t.componentRef<QLabel>("lbMedia").setText(QStringLiteral("sem média"));
    t.calculaPrecoItem();
    EXPECT_EQ(t.componentRef<QLabel>("lbMedia").text(), QString::fromUtf8("sem média"));
    t.componentRef<QLabel>("lbMedia").setText(QStringLiteral("0,000"));
    t.calculaPrecoItem();
    // The caption uses a decimal comma. "0,000" reads as zero, so the average of 2001 is computed
    // and written back as 1.5 kg.
    EXPECT_EQ(t.componentRef<QLabel>("lbMedia").text(), QStringLiteral("1,500")) << "computed first";
    prompts.expect("Dados alterados. Deseja gravar o registro?", ui::mrNo);
    t.B_Sair->click();
  });
  comandos->B_AdicionaClick();
  runner.verify();
  prompts.verify();
}

// The shipping mode may change unless the order locks it: the order row as the editor holds it,
// a lock set and not yet saved included.
TEST_F(TelaItemTest, AFormaDeExpedicaoSegueOPedidoEmMemoria) {
  // Both values of the lock go through the same steps, each pass with its own prompts and runner,
  // so that a leftover expectation cannot reach the next one.
  for (int trava : {0, 1}) {
    db::Dataset& p = editor->pedido();
    // The order row is not posted in either pass, so the second one may find it still in edit
    // mode; edit() is called only when it is needed.
    if (!p.isEditing()) p.edit();
    p.fieldByName("BLOQUEIA_FORMA_EXPEDICAO").setAsFloat(trava);
    ScriptedPrompts prompts;
    ScriptedModalRunner runner;
    runner.once("F_DigitacaoPedidoDetalheProduto", [&](ui::Form& f) {
      auto& t = static_cast<TF_DigitacaoPedidoDetalheProduto&>(f);
      // With 0 the shipping mode can be chosen, with 1 the group is disabled.
      EXPECT_EQ(t.componentRef<ui::DbRadioGroup>("OstrelDBRadioGroup2").isEnabled(), trava == 0) << trava;
      prompts.expect("Dados alterados. Deseja gravar o registro?", ui::mrNo);
      t.B_Sair->click();
    });
    comandos->B_AdicionaClick();
    runner.verify();
    prompts.verify();
    // The stored lock is still 0 (or null, which NVL turns into 0) even in the pass that set 1.
    // The disabled group can therefore only have come from the editor's row in memory.
    EXPECT_EQ(db::scalar("SELECT NVL(BLOQUEIA_FORMA_EXPEDICAO, 0) FROM VARNO_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO = 9001")
                  .asFloat(),
              0);
  }
}

// The destination market of a product classified "CCO" shows with its description; for other
// products the whole group hides.
TEST_F(TelaItemTest, MercadoDestinoComSuaDescricaoSoParaCCO) {
  // The seeded product is changed for this test and set back to NULL at its end, because the other
  // tests use the same row.
  test::superExec("UPDATE varno_ven.produto SET tipo_classificacao = 'CCO' WHERE codigo_produto = '2003'");
  ScriptedPrompts prompts;
  ScriptedModalRunner runner;
  runner.once("F_DigitacaoPedidoDetalheProduto", [&](ui::Form& f) {
    auto& t = static_cast<TF_DigitacaoPedidoDetalheProduto&>(f);
    digita(&t.componentRef<ui::DbEdit>("Codigo_Produto"), "2003", &t.componentRef<ui::DbEdit>("DBEdit2"));
    // isHidden() reports whether the widget itself was hidden, whatever the state of its parents,
    // so the result does not depend on which page or panel is showing.
    for (QWidget* w : {static_cast<QWidget*>(&t.componentRef<QLabel>("Label28")),
                       static_cast<QWidget*>(&t.componentRef<ui::DbEdit>("dbedtDestinoAbate")),
                       static_cast<QWidget*>(&t.componentRef<ui::DbText>("DBText15"))})
      EXPECT_FALSE(w->isHidden()) << w->objectName().toStdString();
    // Changing the product on the same screen must hide the group again; a new screen would not
    // show that.
    digita(&t.componentRef<ui::DbEdit>("Codigo_Produto"), "2001", &t.componentRef<ui::DbEdit>("DBEdit2"));
    for (QWidget* w : {static_cast<QWidget*>(&t.componentRef<QLabel>("Label28")),
                       static_cast<QWidget*>(&t.componentRef<ui::DbEdit>("dbedtDestinoAbate")),
                       static_cast<QWidget*>(&t.componentRef<ui::DbText>("DBText15"))})
      EXPECT_TRUE(w->isHidden()) << w->objectName().toStdString();
    prompts.expect("Dados alterados. Deseja gravar o registro?", ui::mrNo);
    t.B_Sair->click();
  });
  comandos->B_AdicionaClick();
  runner.verify();
  prompts.verify();
  test::superExec("UPDATE varno_ven.produto SET tipo_classificacao = NULL WHERE codigo_produto = '2003'");
}

// Leaving the quantity checks it against what was shipped only while the screen has a control
// with the focus; the save checks it in any case.
TEST_F(TelaItemTest, AQuantidadeExpedidaConferidaAoSairSoComControleAtivo) {
  // An item of 6 units with 5 shipped, stored directly so that the screen opens on an existing
  // row.
  test::superExec(test::itensComoTela("(96001, 9001, '2001', 6, 10, 'U')") +
                  "UPDATE varno_ven.item_pedido SET quantidade_expedido = 5, expedido = 1 "
                  "WHERE sequencial_item_pedido = 96001;");
  itens->reabreItens();
  const QString expedido =
      QString::fromUtf8("Este Item está Expedido. Somente quantidades maiores do que a expedida (5,000) serão aceitas.");
  ScriptedPrompts prompts;
  ScriptedModalRunner runner;
  runner.once("F_DigitacaoPedidoDetalheProduto", [&](ui::Form& f) {
    auto& t = static_cast<TF_DigitacaoPedidoDetalheProduto&>(f);
    // The quantity is set on the dataset and not typed, since typing would involve the focus that
    // this test needs to control.
    t.MainTable->fieldByName("QUANTIDADE").setAsFloat(4);
    if (QWidget* w = t.focusWidget()) w->clearFocus();
    // A failed ASSERT here leaves just the script, not the whole test; the steps after it make
    // sense only when no control has the focus.
    ASSERT_EQ(t.focusWidget(), nullptr);
    ui::guard([&t] { ui::runExitHandler(&t.componentRef<ui::DbEdit>("DBEdit2")); });  // nothing asked
    prompts.expect(expedido);
    t.B_Grava->click();
    EXPECT_TRUE(t.isVisible()) << "the save refuses it";
    // The same handler with the same quantity of 4, now with a focused control: this time the
    // message has to appear.
    t.componentRef<ui::DbEdit>("DBEdit2").setFocus();
    prompts.expect(expedido);
    ui::guard([&t] { ui::runExitHandler(&t.componentRef<ui::DbEdit>("DBEdit2")); });
    t.MainTable->fieldByName("QUANTIDADE").setAsFloat(5);  // the shipped quantity is accepted
    prompts.expect("Dados alterados. Deseja gravar o registro?", ui::mrNo);
    t.B_Sair->click();
  });
  comandos->B_AlteraClick();
  runner.verify();
  prompts.verify();
}

// An existing item opened and closed untouched asks nothing, whatever its measure: the screen
// reads the measure as the stored code ("P" for "KG", "U" for "UN") without changing the item.
TEST_F(TelaItemTest, ItemExistenteFechadoSemMudarNadaNaoPerguntaNada) {
  // One item stored with each measure code, so the loop covers both ways the screen translates it.
  test::superExec(test::itensComoTela("(96001, 9001, '2001', 6, 10, 'P'), (96002, 9001, '2003', 2, 10, 'U')"));
  for (const char* codigo : {"2001", "2003"}) {
    itens->reabreItens();
    // The alter command opens the item the editor's query stands on, so the right row is located
    // after each reopening.
    ASSERT_TRUE(editor->Q_Item_Pedido().locate("CODIGO_PRODUTO", db::Value(std::string(codigo))));
    const bool quilos = std::string(codigo) == "2001";
    ScriptedPrompts prompts;  // nothing expected: any question fails the test
    ScriptedModalRunner runner;
    runner.once("F_DigitacaoPedidoDetalheProduto", [&](ui::Form& f) {
      auto& t = static_cast<TF_DigitacaoPedidoDetalheProduto&>(f);
      EXPECT_EQ(t.MainTable->fieldByName("TIPO_UNIDADE_MEDIDA").asString(), quilos ? "P" : "U") << codigo;
      // Three views of one value must agree: code P is radio index 1 and "KG", code U is index 0
      // and "UN".
      EXPECT_EQ(t.componentRef<ui::DbRadioGroup>("dbRgTipoUnidadeMedida").itemIndex(), quilos ? 1 : 0) << codigo;
      EXPECT_EQ(t.vUnidadeMedida(), quilos ? QStringLiteral("KG") : QStringLiteral("UN")) << codigo;
      t.B_Sair->click();
      EXPECT_FALSE(t.isVisible()) << codigo;
    });
    comandos->B_AlteraClick();
    runner.verify();
    prompts.verify();
    // Read from the table, to show that opening and closing did not rewrite the measure either.
    EXPECT_EQ(db::scalar("SELECT TIPO_UNIDADE_MEDIDA FROM VARNO_VEN.ITEM_PEDIDO WHERE SEQUENCIAL_ITEM_PEDIDO = " +
                         std::string(quilos ? "96001" : "96002"))
                  .asString(),
              quilos ? "P" : "U");
  }
  // A measure really changed is a change: leaving asks.
  itens->reabreItens();
  ASSERT_TRUE(editor->Q_Item_Pedido().locate("CODIGO_PRODUTO", db::Value(std::string("2001"))));
  ScriptedPrompts prompts;
  ScriptedModalRunner runner;
  runner.once("F_DigitacaoPedidoDetalheProduto", [&](ui::Form& f) {
    auto& t = static_cast<TF_DigitacaoPedidoDetalheProduto&>(f);
    // Item 2001 was stored with P, so U is a real difference and the question on leaving is now
    // expected.
    t.MainTable->fieldByName("TIPO_UNIDADE_MEDIDA").setAsString("U");
    prompts.expect("Dados alterados. Deseja gravar o registro?", ui::mrNo);
    t.B_Sair->click();
  });
  comandos->B_AlteraClick();
  runner.verify();
  prompts.verify();
}

}  // namespace
