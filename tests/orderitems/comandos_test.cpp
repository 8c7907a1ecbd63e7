// The item commands over a fake editor and a fake item screen: add, change and delete frame,
// the header lock, composition in one transaction, re-invoicing of a return bulletin.
#include <gtest/gtest.h>

#include "Fixture.h"
#include "orderitems/ComandosItens.h"
#include "platform/db/Transacao.h"
#include "platform/ui/Abort.h"
#include "platform/ui/testing/ScriptedPrompts.h"

using namespace varno;
using namespace varno::orderitems;
using itens_teste::FakeEditor;
using uitest::ScriptedPrompts;

namespace {

// The item screen: what the user types is a closure run on the item dataset.
class FakeTela : public TelaItem {
 public:
  // The answers are constants and the checks do nothing, so the values that reach the item dataset
  // are those of the test's closure and of the components, with no prompt raised by the screen.
  bool visivel() const override { return true; }
  double xPeso() const override { return 1; }
  int MediaQuantidade() const override { return 1; }
  double MediaPeso() const override { return 1; }
  double Quantidade() const override { return 0; }
  QString vUnidadeMedida() const override { return "KG"; }
  int vVisualizaCriterioFat() const override { return 0; }
  QString textoMedia() const override { return texto; }
  void setTextoMedia(const QString& t) override { texto = t; }
  // An empty optional gives the components no stock figures to work with.
  std::optional<std::pair<double, double>> estoqueVenda() const override { return std::nullopt; }
  void validaTabelaPrecoItem() override {}
  bool ValidaPermissaoUsuario(double) override { return true; }
  void VerificaExpedicao() override {}
  void FocaEditAposMensagem() override {}
  void foca(CampoItem) override {}
  // The one thing this screen remembers: setTextoMedia replaces it and textoMedia gives it back.
  QString texto = "1";
};

// Takes the place of the form and of the person at it. It puts the dataset into insert or edit and
// runs the closure, which has to end with a post or a cancel because the form does neither. The
// closure is kept by value, so assigning a new one to the fixture later does not alter a form
// already created.
class FakeFormulario : public FormularioItem {
 public:
  explicit FakeFormulario(std::function<void(db::Dataset&)> usuario) : usuario_(std::move(usuario)) {}
  TelaItem& tela() override { return tela_; }
  // The append comes first so that the closure writes into a new row, not over the current one.
  void NovoRegistro(db::Dataset& q) override {
    q.append();
    usuario_(q);
  }
  void AlteraRegistro(db::Dataset& q) override {
    q.edit();
    usuario_(q);
  }
  // Runs no closure: deleting needs no typing. The commit is reached only if the removal did not
  // throw.
  void ExcluiRegistro(db::Dataset& q, bool, int) override {
    db::Transacao t;
    q.remove();
    t.commit();
  }
  FakeTela tela_;
  std::function<void(db::Dataset&)> usuario_;
};

// Builds connection, editor, item list and commands in that order, each needing the one before.
// total() reads the header held in memory while itensNoBanco() asks the database, so a test can
// check both sides of a command.
class ComandosTest : public ::testing::Test {
 protected:
  void SetUp() override {
    itens_teste::semeia();
    conexao = itens_teste::conecta();
    // All tests share order 9001, so what an earlier one left is removed first: its items, and the
    // expedido flag that the re-invoicing test sets. The editor is built afterwards because it
    // reads the header in its constructor.
    test::superExec("DELETE FROM varno_ven.item_pedido WHERE sequencial_pedido = 9001;"
                    "UPDATE varno_ven.pedido SET distribuicao_rede = 0, situacao_sintegra = NULL,"
                    " expedido = 0 WHERE sequencial_pedido = 9001;");
    editor = std::make_unique<FakeEditor>(9001);
    itens = std::make_unique<ItensPedido>(*editor);
    comandos = std::make_unique<ComandosItens>(*itens);
    // Each form the commands ask for raises the counter, which lets a test prove that a form was,
    // or was not, opened. usuario is read at this moment, so it has to be assigned before the
    // click.
    comandos->criaFormulario = [this] {
      ++formularios;
      return std::make_unique<FakeFormulario>(usuario);
    };
    itens->reabreItens();
  }
  void TearDown() override {
    // Taken down in the reverse of the building order: the commands refer to the item list, the
    // list to the editor, and the editor's datasets use the session.
    comandos.reset();
    itens.reset();
    editor.reset();
    conexao.reset();
  }
  // Types a complete item and posts it. The line total is worked out here and rounded to two
  // decimals, as in 5 x 10 = 50. It is static so that closures without a capture can call it.
  static void digita(db::Dataset& q, const char* codigo, double quantidade, double valor) {
    q.fieldByName("CODIGO_PRODUTO").setAsString(codigo);
    q.fieldByName("TIPO_UNIDADE_MEDIDA").setAsString("KG");
    q.fieldByName("QUANTIDADE").setAsFloat(quantidade);
    q.fieldByName("VALOR_UNITARIO").setAsFloat(valor);
    q.fieldByName("VALOR_TOTAL").setAsFloat(ArredondaValor(2, quantidade * valor));
    q.post();
  }
  double total() { return editor->pedido().fieldByName("VALOR_TOTAL").asFloat(); }
  double itensNoBanco() {
    return db::scalar("SELECT COUNT(*) FROM VARNO_VEN.ITEM_PEDIDO WHERE SEQUENCIAL_PEDIDO = 9001").asFloat();
  }

  std::unique_ptr<db::Connection> conexao;
  std::unique_ptr<FakeEditor> editor;
  std::unique_ptr<ItensPedido> itens;
  std::unique_ptr<ComandosItens> comandos;
  std::function<void(db::Dataset&)> usuario;
  int formularios = 0;
};

// Follows one item through its life, with the order total going from 50 to 30 to 0, and then
// repeats change and delete on the empty order.
TEST_F(ComandosTest, IncluirAlterarExcluir) {
  ScriptedPrompts prompts;
  usuario = [](db::Dataset& q) { digita(q, "2001", 5, 10); };
  comandos->B_AdicionaClick();
  EXPECT_EQ(formularios, 1);
  EXPECT_EQ(itensNoBanco(), 1);
  EXPECT_DOUBLE_EQ(total(), 50);
  // With an item in the order, the lock handed to the editor has its three flags down.
  EXPECT_EQ(editor->trava, (TravaCabecalho{false, false, false}));
  EXPECT_EQ(editor->gravacoes, 1) << "the header is saved before the item";
  // The form dies with the command, so the list must not keep a pointer to its screen.
  EXPECT_EQ(itens->tela, nullptr);

  // The closure writes the line total itself, 3 x 10 = 30, as the screen would.
  usuario = [](db::Dataset& q) {
    q.fieldByName("QUANTIDADE").setAsFloat(3);
    q.fieldByName("VALOR_TOTAL").setAsFloat(30);
    q.post();
  };
  comandos->B_AlteraClick();
  EXPECT_DOUBLE_EQ(total(), 30);
  // Read from the table, which proves that the change was written and not merely shown.
  EXPECT_DOUBLE_EQ(db::scalar("SELECT QUANTIDADE FROM VARNO_VEN.ITEM_PEDIDO WHERE SEQUENCIAL_PEDIDO = 9001").asFloat(), 3);

  comandos->B_ExcluiClick();
  EXPECT_EQ(itensNoBanco(), 0);
  EXPECT_DOUBLE_EQ(total(), 0);
  // The editor's header UPDATE does not carry VALOR_TOTAL, so this zero cannot come from Grava.
  EXPECT_DOUBLE_EQ(db::scalar("SELECT VALOR_TOTAL FROM VARNO_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO = 9001").asFloat(), 0);

  // Change and delete with no item find nothing to do.
  comandos->B_AlteraClick();
  EXPECT_EQ(editor->realiza_consulta(), 1);
  // Taken after the empty change above, so the comparison covers the delete alone.
  const int antes = formularios;
  comandos->B_ExcluiClick();
  EXPECT_EQ(formularios, antes);
}

TEST_F(ComandosTest, SegundoCliqueDuranteOComandoNaoFazNada) {
  ScriptedPrompts prompts;
  usuario = [this](db::Dataset& q) {
    // If this inner click were obeyed, it would open a second form that runs the same closure,
    // which would click again without end. One form and one stored item show that it was ignored.
    comandos->B_AdicionaClick();  // the handler is detached while the command runs
    digita(q, "2001", 1, 10);
  };
  comandos->B_AdicionaClick();
  EXPECT_EQ(formularios, 1);
  EXPECT_EQ(itensNoBanco(), 1);
}

// With origin "CO" the change command may not save the header, so a value typed there and not
// saved has to disappear.
TEST_F(ComandosTest, AlterarSemPoderGravarDescartaOCabecalho) {
  ScriptedPrompts prompts;
  usuario = [](db::Dataset& q) { digita(q, "2001", 1, 10); };
  comandos->B_AdicionaClick();
  editor->pedido().fieldByName("QUANTIDADE_PREVISTA").setAsFloat(77);
  editor->origem_ = "CO";
  // The user gives up the item, so the header is the only thing that could still be written.
  usuario = [](db::Dataset& q) { q.cancel(); };
  const int gravacoes = editor->gravacoes;
  comandos->B_AlteraClick();
  EXPECT_EQ(editor->gravacoes, gravacoes);
  // The order was seeded without this quantity, so NULL is the stored value coming back in place
  // of 77.
  EXPECT_TRUE(editor->pedido().fieldByName("QUANTIDADE_PREVISTA").isNull());
  EXPECT_TRUE(editor->modifica_item());
}

TEST_F(ComandosTest, PedidoMixSemQuantidadePrevista) {
  ScriptedPrompts prompts;
  // The seeded order has no expected quantity, so switching the mix on is enough to be refused.
  // The abort comes before the form is created, hence the zero below.
  editor->mix = true;
  prompts.expect(QString::fromUtf8("Por favor Informe a Quantidade Prevista, não pode ser 0"));
  EXPECT_THROW(comandos->B_AdicionaClick(), ui::Abort);
  EXPECT_EQ(formularios, 0);
}

TEST_F(ComandosTest, ComposicaoNumaTransacao) {
  ScriptedPrompts prompts;
  // Product 51 gets three components. The constraint lets 52 and 53 in and rejects 666, so the
  // failure strikes while a composition is being written.
  test::superExec("DELETE FROM varno_ven.composicao; INSERT INTO varno_ven.composicao (sequencial_produto, "
                  "sequencial_produto_filho, quantidade) VALUES (51, 52, 1), (51, 53, 2), (51, 666, 3);"
                  "INSERT INTO varno_ven.produto (codigo_produto, descricao, sequencial_produto) "
                  "VALUES ('666', 'Sem Registro', 666) ON CONFLICT DO NOTHING;"
                  "ALTER TABLE varno_ven.item_pedido ADD CONSTRAINT teste_falha CHECK (sequencial_produto <> 666);");
  usuario = [](db::Dataset& q) { digita(q, "2001", 5, 10); };
  comandos->B_AdicionaClick();
  EXPECT_DOUBLE_EQ(total(), 50);
  // A component that cannot be written: nothing is lost, the item stays.
  try {
    comandos->b_ComposicaoClick();
    // Reached only if the command did not throw, which would mean that the constraint did not stop
    // it.
    ADD_FAILURE() << "the failing component was written";
  } catch (const std::exception& e) {
    // The constraint's name in the text proves that the command failed for the intended reason.
    EXPECT_NE(std::string(e.what()).find("teste_falha"), std::string::npos) << e.what();
  }
  // One row, still product 51: neither 52 nor 53 stayed behind, and the parent line was not lost.
  EXPECT_EQ(itensNoBanco(), 1);
  EXPECT_DOUBLE_EQ(db::scalar("SELECT SEQUENCIAL_PRODUTO FROM VARNO_VEN.ITEM_PEDIDO WHERE SEQUENCIAL_PEDIDO = 9001")
                       .asFloat(), 51);
  EXPECT_DOUBLE_EQ(total(), 50);
  // The constraint is part of the schema and would outlive the test; without it the same command
  // now goes through.
  test::superExec("ALTER TABLE varno_ven.item_pedido DROP CONSTRAINT teste_falha");
  comandos->b_ComposicaoClick();
  // Keeping the parent would give 1 + 3 = 4 rows; three means that the components took its place.
  EXPECT_EQ(itensNoBanco(), 3);
  // The quantities 1, 2 and 3 of the composition are not copied: the new lines start with no
  // quantity and no price, which is why the order total falls to 0.
  EXPECT_EQ(db::scalar("SELECT COUNT(*) FROM VARNO_VEN.ITEM_PEDIDO WHERE SEQUENCIAL_PEDIDO = 9001 AND QUANTIDADE = 0 "
                       "AND VALOR_UNITARIO = 0 AND MODO_EMBARQUE = 'B'").asFloat(), 3);
  EXPECT_DOUBLE_EQ(total(), 0);
  // A product without components.
  test::superExec("DELETE FROM varno_ven.composicao");
  prompts.expect(QString::fromUtf8("Este produto não possui composição!"));
  // Refused before anything is touched, so the three items remain.
  EXPECT_THROW(comandos->b_ComposicaoClick(), ui::Abort);
  EXPECT_EQ(itensNoBanco(), 3);
}

// Counts the calls and can be told to fail. It only borrows the order dataset it is given.
class FakeRefaturamento : public ContextoRefaturamento {
 public:
  double boletim() const override { return 77; }
  void setPedido(db::Dataset* p) override { pedido = p; }
  void GerarRomaneioRefaturamento(double, double) override {
    // Counted before the possible throw, so a failed attempt counts as well.
    ++gerados;
    if (falha) throw std::runtime_error("Problemas ao Gerar o Romaneio!");
  }
  void DesfazerRefaturamento(double) override { ++desfeitos; }
  db::Dataset* pedido = nullptr;
  int gerados = 0, desfeitos = 0;
  bool falha = false;
};

TEST_F(ComandosTest, RefaturamentoDoBoletim) {
  ScriptedPrompts prompts;
  // Three bulletin lines, each a case of its own: 52 has a quantity and a weight, 53 has neither,
  // and 51 is about to become an item of the order.
  test::superExec(
      "DELETE FROM varno_ven.boletim_ocorrencia_dev_item; DELETE FROM varno_ven.boletim_ocorrencia_dev WHERE "
      "id_boletim_ocorrencia_dev = 77; DELETE FROM varno_ven.motivo_devolucao_venda;"
      "INSERT INTO varno_ven.motivo_devolucao_venda (id_motivo_devolucao_venda, codigo_motivo_devolucao_venda, "
      "descricao) VALUES (1, 1, 'Avaria');"
      "INSERT INTO varno_ven.boletim_ocorrencia_dev (id_boletim_ocorrencia_dev, codigo_empresa, codigo_cliente) "
      "VALUES (77, 861, 711);"
      "INSERT INTO varno_ven.boletim_ocorrencia_dev_item (id_boletim_ocorrencia_dev, sequencial_produto, "
      "codigo_motivo_devolucao_venda, quantidade, peso, valor_unitario, codigo_unidade_medida) VALUES "
      "(77, 52, 1, 2.5, 5, 10, 'KG'), (77, 53, 1, 0, 0, 10, 'KG'), (77, 51, 1, 2, 3, 10, 'KG');");
  usuario = [](db::Dataset& q) { digita(q, "2001", 1, 10); };
  comandos->B_AdicionaClick();  // product 51 is already an item
  EXPECT_DOUBLE_EQ(total(), 10);
  FakeRefaturamento ctx;
  comandos->refaturamento = &ctx;
  // This origin sends the add command to the bulletin, using the context set just above.
  editor->origem_ = "BO";
  comandos->B_AdicionaItensClick();
  EXPECT_EQ(ctx.gerados, 1);
  // Only product 52 is added to the item already there: 53 brings nothing to ship and 51 is not
  // repeated.
  EXPECT_EQ(itensNoBanco(), 2);
  db::Query r;
  r.sql().setText("SELECT * FROM VARNO_VEN.ITEM_PEDIDO WHERE SEQUENCIAL_PEDIDO = 9001 AND SEQUENCIAL_PRODUTO = 52");
  r.open();
  // The field checks below need a row to read, so the test stops here without one.
  ASSERT_EQ(r.recordCount(), 1);
  EXPECT_DOUBLE_EQ(r.fieldByName("EXPEDIDO").asFloat(), 1);
  EXPECT_DOUBLE_EQ(r.fieldByName("QUANTIDADE").asFloat(), 5) << "a weight item takes the weight";
  EXPECT_DOUBLE_EQ(r.fieldByName("QUANTIDADE_EXPEDIDO").asFloat(), 3) << "2.5 stored as a whole number";
  EXPECT_EQ(r.fieldByName("MODO_EMBARQUE").asString(), "B");
  // The order is marked too, not just its item; SetUp clears this mark for the next test.
  EXPECT_DOUBLE_EQ(db::scalar("SELECT EXPEDIDO FROM VARNO_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO = 9001").asFloat(), 1);
  EXPECT_DOUBLE_EQ(total(), 10) << "a line without a sold item has no price";

  // The manifest cannot be made: the re-invoicing is undone and nothing more is added.
  ctx.falha = true;
  editor->pedido().edit();
  prompts.expect(QString::fromUtf8("Não foi possível incluir o pedido. \rProblemas ao Gerar o Romaneio!"));
  comandos->B_AdicionaItensClick();
  // The first run left this counter at 0, so the single undo belongs to the failed one.
  EXPECT_EQ(ctx.desfeitos, 1);
  prompts.verify();
}

}  // namespace
