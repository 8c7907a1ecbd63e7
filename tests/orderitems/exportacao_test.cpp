// Export data of an item: the tab shown by configuration and category, the exact-quantity rule
// in thousandths (closed orders exempt), the reference dialog's refusals and the invoice search.
#include <gtest/gtest.h>

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>

#include "AreasFixture.h"
#include "orderitems/AreasItem.h"
#include "orderitems/ComandosItens.h"
#include "orderitems/U_ReservaCaixaPalete.h"
#include "orderitems/ExportacaoItem.h"
#include "platform/db/DbError.h"
#include "orderitems/ItensPedido.h"
#include "orderitems/U_DigitacaoPedidoDetalheProduto.h"
#include "platform/ui/DbControls.h"
#include "platform/ui/ModalResult.h"
#include "platform/ui/testing/ScriptedPrompts.h"

using namespace varno;
using namespace varno::orderitems;
using itens_teste::FakeEditor;
using uitest::ScriptedModalRunner;
using uitest::ScriptedPrompts;

namespace {

// Builds the refusal text that the quantity rule is expected to produce, so the tests compare
// whole messages. Both figures are passed as text because the message shows them with a decimal
// comma and no padding: 999.99 appears as "999,99" and 1000 as "1000".
QString recusa(const char* comparacao, const char* exportado, const char* pedido) {
  return QStringLiteral("Atenção! Na aba exportação, a quantidade informada que será exportada está ") + comparacao +
         QStringLiteral(" a quantidade do item do Pedido! Quantidade exportada:") + exportado +
         QStringLiteral(", Quantidade do pedido:") + pedido + QStringLiteral(".  Por Favor verifique!");
}

// Checks the two refusal functions with plain numbers, without a screen or a database. An empty
// result means accepted.
TEST(RegraExportacao, QuantidadeExataEmMilesimos) {
  // Turns an accepted result into an empty string, so accepted and refused cases can go through
  // the same comparison.
  const auto texto = [](const std::optional<RecusaExportacao>& r) { return r ? r->mensagem : QString(); };
  EXPECT_FALSE(recusaQuantidadeExportacao(1000, 1000));
  // Both sides come to 2100 thousandths, so the binary tail of 3 * 0.7 does not count as a
  // shortage. A direct comparison of the doubles would refuse this pair.
  EXPECT_FALSE(recusaQuantidadeExportacao(2.1, 3 * 0.7));  // 2.0999999999999996
  EXPECT_FALSE(recusaQuantidadeExportacao(0, 0));
  EXPECT_EQ(texto(recusaQuantidadeExportacao(999.99, 1000)), recusa("menor que", "999,99", "1000"));
  EXPECT_EQ(texto(recusaQuantidadeExportacao(1000.5, 1000)), recusa("maior que", "1000,5", "1000"));
  EXPECT_EQ(texto(recusaQuantidadeExportacao(0, 12)), recusa("menor que", "0", "12"));
  EXPECT_EQ(recusaQuantidadeExportacao(0, 12)->tipo, ui::MsgKind::Error);
  EXPECT_EQ(recusaQuantidadeExportacao(0, 12)->foco, CampoExportacao::Volta);
  const QString semRe =
      QStringLiteral("Atenção! É obrigatório informar o Número Registro de Exportação (R.E.)! Por favor verifique!");
  const QString semQuantidade =
      QStringLiteral("Atenção! A quantidade exportada deve ser maior que zero! Por favor verifique!");
  // The second case lacks both the number and the quantity and expects the message about the
  // number, which fixes the order of the two checks. The last case shows that one thousandth is
  // already a quantity above zero.
  struct Caso {
    const char* re;
    double quantidade;
    QString recusa;  // empty: accepted
    CampoExportacao foco;
  } casos[] = {{"", 5, semRe, CampoExportacao::NumeroRe},
               {"", 0, semRe, CampoExportacao::NumeroRe},
               {"RE1", 0, semQuantidade, CampoExportacao::QuantidadeExportada},
               {"RE1", 0.001, QString(), CampoExportacao::Nenhum}};
  for (const auto& c : casos) {
    const auto r = recusaReferenciaExportacao(QString::fromUtf8(c.re), c.quantidade);
    EXPECT_EQ(texto(r), c.recusa) << c.re << " " << c.quantidade;
    // An accepted reference has no kind or focus to read, so the focus given in the last case is
    // not compared.
    if (!r) continue;
    EXPECT_EQ(r->tipo, ui::MsgKind::Error);
    EXPECT_EQ(r->foco, c.foco) << c.re << " " << c.quantidade;
  }
}

// Order 9001 in category 961 (export, indirect); item 95001 of 1000 kg and 95002 of 3 units
// averaging 0.7 kg; entry invoice 7001 of 1500 kg of material '1' (nature 1501).
class ExportacaoTest : public itens_teste::TelaComAreas {
 protected:
  // The order matters here: rows are seeded, then the state that tests change is put back, and the
  // screen opens after that, so it starts from the reset configuration and category.
  void SetUp() override {
    semeiaUmaVez<ExportacaoTest>(
        "INSERT INTO varno_ven.categoria_pedido (sequencial_categoria_pedido, descricao, sub_operacao, "
        "venda_exportacao_indireta) VALUES (961, 'Exportacao', 'EXP', 1), (962, 'Exp direta', 'EXP', 0);"
        "INSERT INTO varno_ven.item_pedido (sequencial_item_pedido, sequencial_pedido, sequencial_produto, "
        "quantidade, valor_unitario, tipo_unidade_medida, modo_embarque, expedido, peso_medio_estoque) VALUES "
        "(95001, 9001, 53, 1000, 12.3456, 'P', 'B', 0, NULL), (95002, 9001, 53, 3, 10, 'U', 'B', 0, 0.7);"
        "INSERT INTO varno_mat.fornecedor (codigo_fornecedor, razao_social) VALUES (31, 'Frigorifico Sul');"
        "INSERT INTO varno_nfe.nota_fiscal (sequencial_nota, id_nota_fiscal) VALUES (7001, 7001);"
        "INSERT INTO varno_mat.nota_entrada (chave, sequencial_nota_entrada, nota_entrada, especie, serie, data_entrada, "
        "codigo_fornecedor, id_nota_fiscal) VALUES (7001, 7001, 555, 'NFE', '1', DATE '2026-11-20', 31, 7001);"
        "INSERT INTO varno_mat.item_entrada (sequencial_nota_entrada, codigo_material, quantidade, "
        "codigo_natureza_operacao, codigo_unidade_medida) VALUES (7001, '1', 1500, 1501.001, 'KG');");
    // Runs before each test because the tests below insert references and change the
    // configuration. Without it, references left by one test would enter the sums of the next.
    test::superExec("DELETE FROM varno_ven.item_pedido_exportacao;"
                    "UPDATE varno.config_varno SET utiliza_exportacao = 0;"
                    "UPDATE varno_ven.pedido SET sequencial_categoria_pedido = 961, fechado = 0 WHERE sequencial_pedido = 9001");
    abreTela();
    exportacao = tela->findChild<ExportacaoItem*>();
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no test goes on to use a
    // null pointer.
    ASSERT_NE(exportacao, nullptr);
  }
  // Moves the item cursor and then has the screen work out the export tab again for that item. The
  // assertion leaves just this helper: if the item is not found, the tab is not refreshed and the
  // calling test still continues.
  void vaiPara(double item) {
    ASSERT_TRUE(editor->Q_Item_Pedido().locate("SEQUENCIAL_ITEM_PEDIDO", std::vector<db::Value>{db::Value(item)}));
    tela->configuraExportacao();
  }
  // Inserts references straight into the table, behind the open dataset. Ids start from the item
  // number times ten: 95001 gives 950011, 950012 and so on, which leaves room for ten rows before
  // item 95002 begins at 950021. A second call for the same item would repeat the ids. Quantities
  // are text so that the database receives the decimals exactly as written.
  static void referencias(double item, std::initializer_list<const char*> quantidades) {
    int id = static_cast<int>(item) * 10;
    for (const char* q : quantidades)
      test::superExec("INSERT INTO varno_ven.item_pedido_exportacao (id_item_pedido_exportacao, sequencial_item_pedido, "
                      "sequencial_nota_entrada, codigo_material, quantidade_exportada, numero_re) VALUES (" +
                      std::to_string(++id) + ", " + std::to_string(static_cast<long long>(item)) + ", 7001, '1', " + q +
                      ", 'RE')");
  }
  // Reads the visibility flag of the tab itself, which does not depend on which page is current. A
  // page that is not in the tab widget gives index -1, which Qt reports as not visible.
  bool abaVisivel() const {
    return tela->componentRef<QTabWidget>("PageControl1")
        .isTabVisible(
            tela->componentRef<QTabWidget>("PageControl1").indexOf(&tela->componentRef<QWidget>("TabSheetExport")));
  }

  // Borrowed from the screen's object tree and looked up again in each SetUp; the fixture does not
  // delete it.
  ExportacaoItem* exportacao = nullptr;
};

TEST_F(ExportacaoTest, SomaDasReferenciasIgualAoItem) {
  vaiPara(95001);
  EXPECT_TRUE(abaVisivel());
  EXPECT_TRUE(tela->exportacaoComNotaVisivel());
  ScriptedPrompts prompts;
  // No reference: refused.
  prompts.expect(recusa("menor que", "0", "1000"), ui::mrOk, ui::MsgKind::Error);
  EXPECT_ANY_THROW(tela->validaQuantidadeExpIndireta());
  // The sum is 999.9995, half a thousandth short of 1000, and is accepted because it is rounded to
  // thousandths first. The rows go in after the tab was configured, so the rule has to see what is
  // stored now, not what the tab read earlier.
  referencias(95001, {"600", "399.9995"});
  EXPECT_NO_THROW(tela->validaQuantidadeExpIndireta());
  // Lowers just the second reference, giving 600 + 399.99 = 999.99. That is ten thousandths short,
  // which rounding no longer hides.
  test::superExec("UPDATE varno_ven.item_pedido_exportacao SET quantidade_exportada = 399.99 "
                  "WHERE quantidade_exportada = 399.9995");
  prompts.expect(recusa("menor que", "999,99", "1000"), ui::mrOk, ui::MsgKind::Error);
  EXPECT_ANY_THROW(tela->validaQuantidadeExpIndireta());
  // A closed order runs no rule.
  editor->pedido().fieldByName("FECHADO").setAsFloat(1);
  // The stored sum is still 999.99 and no further prompt is scripted, so the closed flag alone
  // lets the call through. The flag is set on the editor's order and not in the table.
  EXPECT_NO_THROW(tela->validaQuantidadeExpIndireta());
  prompts.verify();
}

// The item is counted in units while its references are weights, so the rule compares 3 units x
// 0.7 kg = 2.1 kg with the exported 2.100. Compared with the bare quantity of 3, the reference
// would be refused.
TEST_F(ExportacaoTest, ItemEmUnidadesPeloPesoMedio) {
  vaiPara(95002);
  referencias(95002, {"2.100"});
  EXPECT_NO_THROW(tela->validaQuantidadeExpIndireta());
  tela->componentRef<QTabWidget>("PageControl1").setCurrentWidget(&tela->componentRef<QWidget>("TabSheetExport"));
  EXPECT_EQ(tela->componentRef<QLabel>("lblpesoexpr").text(), "Unidade");
  // The label shows the converted quantity, 2.1, and not the item's 3 units.
  EXPECT_EQ(tela->componentRef<QLabel>("lblQuantExpt").text(), "2,1");
}

// The flag works the other way round from what its name suggests: utiliza_exportacao = 1 hides the
// tab and 0 lets it appear. No references exist in this test, so an active rule would refuse the
// item.
TEST_F(ExportacaoTest, AbaPelaConfiguracaoEPelaCategoria) {
  test::superExec("UPDATE varno.config_varno SET utiliza_exportacao = 1");
  vaiPara(95001);
  EXPECT_FALSE(abaVisivel());
  EXPECT_NO_THROW(tela->validaQuantidadeExpIndireta());  // no tab, no rule
  test::superExec("UPDATE varno.config_varno SET utiliza_exportacao = 0");
  // Category 962 has the same sub_operacao as 961 but venda_exportacao_indireta = 0. The tab
  // therefore stays, while the invoice group is hidden and the quantity rule does not apply.
  editor->pedido().fieldByName("SEQUENCIAL_CATEGORIA_PEDIDO").setAsFloat(962);
  tela->configuraExportacao();
  EXPECT_TRUE(abaVisivel());
  EXPECT_TRUE(tela->componentRef<QGroupBox>("GroupBoxExp").isHidden());
  EXPECT_NO_THROW(tela->validaQuantidadeExpIndireta());
}

TEST_F(ExportacaoTest, ReferenciaPeloDialogo) {
  vaiPara(95001);
  ScriptedPrompts prompts;
  ScriptedModalRunner runner;
  db::ParamValues recebidos;
  // Stands in for the search window: it runs the dialog's own SQL with the values the dialog
  // bound, then returns the code of the single row found, as if the user had picked it. This also
  // proves that the statement is valid on the real database.
  exportacao->F_DigitacaoPedidoDetalheProdutoExportacao->pesquisa = [&](const QString& sql, const db::ParamValues& p) {
    recebidos = p;
    db::Query q;
    q.sql().setText(sql.toStdString());
    for (const auto& [n, v] : p) q.paramByName(n).setValue(v);
    q.open();
    EXPECT_EQ(q.recordCount(), 1);
    // No reference has used the invoice yet, so its balance is the full 1500 of the entry.
    EXPECT_EQ(q.fieldByName("Saldo").asFloat(), 1500);
    return q.fieldByName("Código").value();
  };
  tela->componentRef<ui::DbEdit>("Codigo_Produto").setText("2003");
  prompts.expect(QStringLiteral("Atenção! É obrigatório informar o Número Registro de Exportação (R.E.)! Por favor verifique!"),
                 ui::mrOk, ui::MsgKind::Error);
  prompts.expect(QStringLiteral("Atenção! A quantidade exportada deve ser maior que zero! Por favor verifique!"), ui::mrOk,
                 ui::MsgKind::Error);
  // The callback runs while the dialog is open, inside the click on the include button further
  // down. It saves three times: without a number, without a quantity, and with both, and the third
  // save closes the dialog.
  runner.once("F_DigitacaoPedidoDetalheProdutoExportacao", [](ui::Form& f) {
    auto& d = static_cast<TF_DigitacaoPedidoDetalheProdutoExportacao&>(f);
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Detalhe Itens Exportação"));
    d.componentRef<QToolButton>("btnNE").click();
    EXPECT_EQ(d.MainTable->fieldByName("SERIE").asString(), "1");
    EXPECT_EQ(d.MainTable->fieldByName("FORNECEDOR").asString(), "31-Frigorifico Sul");
    d.B_Grava->click();
    EXPECT_EQ(d.focusWidget(), &d.componentRef<ui::DbEdit>("DBEditRE")) << "a missing R.E. is typed in its own field";
    // Only a missing R.E. is refused: blanks are a number as typed (the quantity is refused next).
    d.MainTable->fieldByName("NUMERO_RE").setAsString("   ");
    d.B_Grava->click();
    EXPECT_EQ(d.focusWidget(), &d.componentRef<ui::DbEdit>("DBEditqtd"));
    d.MainTable->fieldByName("NUMERO_RE").setAsString("RE-77");
    d.MainTable->fieldByName("QUANTIDADE_EXPORTADA").setAsFloat(1000);
    d.B_Grava->click();
  });
  tela->componentRef<QPushButton>("btnincluiNEEXP").click();
  prompts.verify();
  ASSERT_EQ(recebidos.size(), 2u);
  // Joins the three stored columns into one text, so a single comparison covers the number typed,
  // the material taken from the invoice and the quantity.
  EXPECT_EQ(db::scalar("SELECT NUMERO_RE || '/' || CODIGO_MATERIAL || '/' || QUANTIDADE_EXPORTADA FROM "
                       "VARNO_VEN.ITEM_PEDIDO_EXPORTACAO WHERE SEQUENCIAL_ITEM_PEDIDO = 95001")
                .asString(),
            "RE-77/1/1000");
  EXPECT_EQ(exportacao->Q_ItemPedidoExportacao.recordCount(), 1);
  // The one reference of 1000 now equals the item's quantity, so the rule that refuses an item
  // without references accepts it.
  EXPECT_NO_THROW(tela->validaQuantidadeExpIndireta());
}

// An export reference another desk changed since the tab read it is not overwritten by a change
// here, nor deleted.
TEST_F(ExportacaoTest, ReferenciaAlteradaPorOutraMesaNaoESobrescrita) {
  // The reference must exist before the tab reads it; the update below then makes the copy on
  // screen stale.
  referencias(95001, {"1000"});
  vaiPara(95001);
  ASSERT_EQ(exportacao->Q_ItemPedidoExportacao.recordCount(), 1);
  test::superExec("UPDATE varno_ven.item_pedido_exportacao SET numero_re = 'RE-OUTRA' WHERE sequencial_item_pedido = 95001");
  ScriptedPrompts prompts;
  ScriptedModalRunner runner;
  // Prompts are scripted in the order they must appear: the conflict on saving, then the question
  // asked when the dialog closes with its change still unsaved, answered with no.
  prompts.expect(QString::fromUtf8(db::kMsgRegistroAlterado), ui::mrOk, ui::MsgKind::Error);
  prompts.expect(QStringLiteral("Dados alterados. Deseja gravar o registro?"), ui::mrNo);
  runner.once("F_DigitacaoPedidoDetalheProdutoExportacao", [](ui::Form& f) {
    auto& d = static_cast<TF_DigitacaoPedidoDetalheProdutoExportacao&>(f);
    d.MainTable->fieldByName("NUMERO_RE").setAsString("RE-NOSSA");
    d.B_Grava->click();
    EXPECT_TRUE(d.MainTable->isEditing()) << "refused: the typed value stays to redo";
    d.setModalResult(ui::mrCancel);
  });
  tela->componentRef<QPushButton>("btnAlteraItemExp").click();
  // The tab reads the references again afterwards; the other desk changes the quantity meanwhile.
  test::superExec("UPDATE varno_ven.item_pedido_exportacao SET quantidade_exportada = 900 "
                  "WHERE sequencial_item_pedido = 95001");
  prompts.expect(QStringLiteral("Deseja excluir registro?"), ui::mrYes);
  prompts.expect(QString::fromUtf8(db::kMsgRegistroAlterado), ui::mrOk, ui::MsgKind::Error);
  tela->componentRef<QPushButton>("btnexcluiItemExp").click();
  prompts.verify();
  // Both values are the other desk's: the number from its first change and the quantity from its
  // second. Neither the refused save nor the refused delete left a trace.
  EXPECT_EQ(db::scalar("SELECT NUMERO_RE || '/' || QUANTIDADE_EXPORTADA FROM VARNO_VEN.ITEM_PEDIDO_EXPORTACAO "
                       "WHERE SEQUENCIAL_ITEM_PEDIDO = 95001")
                .asString(),
            "RE-OUTRA/900");
}

// The item screen opened by the change command with its parts installed: the show fills the
// reservation figures and the export tab, and the save is refused until the references match.
TEST_F(ExportacaoTest, TelaDoItemComAsPartes) {
  test::superExec("INSERT INTO varno_ven.item_reserva_caixa (sequencial_item_pedido, id_lote_entrada) VALUES "
                  "(95001, 1), (95001, 2), (95001, 3)");
  ComandosItens comandos(*itens);
  // The command creates the form through this hook, so the parts have to be installed here, before
  // the form is shown; the show is what fills their figures.
  comandos.criaFormulario = [this]() -> std::unique_ptr<FormularioItem> {
    auto t = std::make_unique<TF_DigitacaoPedidoDetalheProduto>(*itens);
    instalaAreasItem(*t);
    return t;
  };
  ASSERT_TRUE(editor->Q_Item_Pedido().locate("SEQUENCIAL_ITEM_PEDIDO", std::vector<db::Value>{db::Value(95001.0)}));
  ScriptedPrompts prompts;
  ScriptedModalRunner runner;
  prompts.expect(recusa("menor que", "600", "1000"), ui::mrOk, ui::MsgKind::Error);
  runner.once("F_DigitacaoPedidoDetalheProduto", [this](ui::Form& f) {
    auto& t = static_cast<TF_DigitacaoPedidoDetalheProduto&>(f);
    auto* r = t.findChild<ReservasItem*>();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(t.componentRef<QLabel>("lblTotalDoITemValor").text(), "1000");
    // Three boxes are reserved for this item, which leaves 1000 - 3 = 997.
    EXPECT_EQ(t.componentRef<QLabel>("lblFaltamValor").text(), "997");
    EXPECT_TRUE(
        t.componentRef<QTabWidget>("PageControl1")
            .isTabVisible(
                t.componentRef<QTabWidget>("PageControl1").indexOf(&t.componentRef<QWidget>("TabSheetExport"))));
    // Inserted while the screen is open: 600 of 1000 makes the first save fail with the message
    // scripted above. Raising the row to 1000 lets the second save pass and close the screen.
    referencias(95001, {"600"});
    t.B_Grava->click();
    EXPECT_TRUE(t.isVisible()) << "the save is refused while the references do not add up";
    test::superExec("UPDATE varno_ven.item_pedido_exportacao SET quantidade_exportada = 1000");
    t.B_Grava->click();
    EXPECT_FALSE(t.isVisible());
  });
  comandos.B_AlteraClick();
  runner.verify();
  prompts.verify();
}

}  // namespace
