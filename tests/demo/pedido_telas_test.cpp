// An order entered through the screens, as a clerk enters it on the demo data, is the order
// every other screen reads: "&Novo" in the order list, agent and customer, items typed in the
// item screen (kilos, units of a kilogram product, a composition, a discount), save, "&Fechar"
// with the card species against the checkout double, the list's row, the printout, then the
// assembly screen puts it on a manifest whose load totals and warehouse file follow its items.
// No row of the order is written by the test.
#include <libpq-fe.h>

#include <QDir>
#include <QProcess>
#include <QFile>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "DemoFixture.h"
#include "TestDb.h"
#include "doubles/CieloCheckoutDouble.h"
#include "lookup/U_ExpedicaoNovoConsultaClienteSefaz.h"
#include "manifests/U_MontagemRomaneio.h"
#include "manifests/U_Romaneio.h"
#include "manifests/U_Romaneio_Detalhe.h"
#include "orderitems/U_DigitacaoPedidoDetalheProduto.h"
#include "orders/U_DigitacaoPedido.h"
#include "orders/U_DigitacaoPedidoDetalhe.h"
#include "orders/U_DigitacaoPedidoParametroRelatorio.h"
#include "payment/CieloCheckout.h"
#include "payment/QuimbrelCheckoutConn.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DbControls.h"
#include "platform/ui/testing/ScriptedPrompts.h"

using namespace varno;
using varno::uitest::ScriptedModalRunner;
using varno::uitest::ScriptedPrompts;

namespace varno::demo_test {
namespace {

doubles::CieloCheckoutDouble* g_cielo = nullptr;

std::string chave(double v) { return std::to_string(static_cast<long long>(std::llround(v))); }
std::string g_config;

// Types into a control and leaves it, as the user does (its exit runs once, here).
void digita(QWidget* campo, const QString& texto) {
  if (auto* e = qobject_cast<QLineEdit*>(campo)) {
    e->selectAll();
    QTest::keyClicks(e, texto);
  }
  ui::guard([campo] { ui::runExitHandler(campo); });
}

// Clicks the radio button of a group that shows the given caption.
void escolhe(QWidget* grupo, const QString& texto) {
  for (auto* b : grupo->findChildren<QRadioButton*>())
    if (b->text() == texto) {
      b->click();
      return;
    }
  ADD_FAILURE() << "no option " << texto.toStdString();
}

class PedidoPelasTelas : public DemoDb {
 protected:
  static void SetUpTestSuite() {
    DemoDb::SetUpTestSuite();
    // The checkout's own connection takes the application role's password from the settings file.
    g_config = QDir::tempPath().toStdString() + "/varno-demo-pedido-" + std::to_string(::getpid()) + ".conf";
    QFile f(QString::fromStdString(g_config));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    f.write(("[database]\nrole_password=" + test::password("VARNO_USER") + "\n").c_str());
    f.close();
    setenv("VARNO_CONFIG", g_config.c_str(), 1);
    g_cielo = new doubles::CieloCheckoutDouble;
    g_cielo->setCredentials("client-id", "client-secret");
    g_cielo->start();
    payment::setCheckoutTimeouts(std::chrono::milliseconds(3000), std::chrono::milliseconds(2000));
    // The demo's card species takes its links from the card service (the double); the kit of
    // the demo's chuck box is two cuts; the agent may give a discount on the beef line.
    test::superExec(
        "INSERT INTO varno_mat.integracao_api (id_integracao_api, nome, url, usuario, senha) VALUES "
        "  (1, 'CIELO CHECKOUT', '" + g_cielo->baseUrl() + "/', 'client-id', 'client-secret');"
        "INSERT INTO varno_mat.integracao_recurso (id_integracao_recurso, id_integracao_api, nome_recurso, "
        "  stored_procedure) VALUES (1, 1, 'Token', 'api/public/v2/token'),"
        "  (2, 1, 'CriarLinkPagamento', 'api/public/v1/products'),"
        "  (3, 1, 'AtualizarLinkPagamento', 'api/public/v1/products'),"
        "  (4, 1, 'ConsultarLinkPagamento', 'api/public/v1/products'),"
        "  (5, 1, 'ConsultarPagamentoIDLink', 'api/public/v1/products');"
        "UPDATE varno_fin.especie_cobranca SET tipo_integracao_api = 1, id_integracao_api = 1 "
        " WHERE id_especie_cobranca = 603;"
        "INSERT INTO varno_ven.composicao (sequencial_produto, sequencial_produto_filho, quantidade) "
        "  SELECT k.sequencial_produto, f.sequencial_produto, 10 FROM varno_ven.produto k, varno_ven.produto f "
        "   WHERE k.codigo_produto = '1060' AND f.codigo_produto IN ('1020', '1040');"
        "UPDATE varno_ven.linha_representante SET desconto = 10 WHERE codigo_representante = 2;"
        // no tax-registry service here: the categories do not ask it
        "UPDATE varno_ven.categoria_pedido SET consulta_sit_cliente_sefaz = 0;"
        // the card history's numbering past the demo's own rows
        "SELECT setval('varno_ven.sq_historico_transacao_cartao', GREATEST((SELECT max(id_historico_transacao_cartao)::bigint "
        "  FROM varno_ven.historico_transacao_cartao), (SELECT last_value FROM varno_ven.sq_historico_transacao_cartao)));");
  }
  static void TearDownTestSuite() {
    delete g_cielo;
    g_cielo = nullptr;
    QFile::remove(QString::fromStdString(g_config));
  }
};

TEST_F(PedidoPelasTelas, UmPedidoDigitadoEOPedidoQueAsOutrasTelasLeem) {
  ScriptedPrompts prompts;
  ScriptedModalRunner telas;
  orders::TF_DigitacaoPedido lista;
  orders::F_DigitacaoPedido = &lista;
  lista.selecionaEmpresa(1);
  lista.showForm();  // order entry
  double pedido = 0;

  // One item typed in the item screen: product, measure ("Quilos" or "Unidade"), quantity,
  // and a discount when given; "Novo" goes on to the next one, "Grava" ends.
  struct Item {
    const char* produto;
    const char* medida;
    const char* quantidade;
    const char* preco;
    const char* desconto = nullptr;
  };
  const auto digitaItens = [&](std::vector<Item> itens) {
    telas.once("F_DigitacaoPedidoDetalheProduto", [&, itens](ui::Form& f) {
      auto& t = static_cast<orderitems::TF_DigitacaoPedidoDetalheProduto&>(f);
      for (const Item& it : itens) {
        SCOPED_TRACE(it.produto);
        ASSERT_EQ(t.MainTable->state(), db::DatasetState::Insert);
        digita(&t.componentRef<ui::DbEdit>("Codigo_Produto"), QString::fromUtf8(it.produto));
        escolhe(&t.componentRef<ui::DbRadioGroup>("dbRgTipoUnidadeMedida"), QString::fromUtf8(it.medida));
        digita(&t.componentRef<ui::DbEdit>("DBEdit2"), QString::fromUtf8(it.quantidade));
        // the discount box of this layout is hidden; the agent's line with a discount enables it
        if (it.desconto) {
          EXPECT_TRUE(t.componentRef<ui::DbEdit>("DBEdit5").isEnabled());
          digita(&t.componentRef<ui::DbEdit>("DBEdit5"), QString::fromUtf8(it.desconto));
        }
        // leaving the price saves the item and starts the next one
        digita(&t.componentRef<ui::DbEdit>("DBEdit3"), QString::fromUtf8(it.preco));
        EXPECT_TRUE(t.MainTable->fieldByName("CODIGO_PRODUTO").isNull()) << "the item was not saved";
      }
      // Enter on an empty product leaves the screen
      prompts.expect("Dados alterados. Deseja gravar o registro?", ui::mrNo);
      t.componentRef<ui::DbEdit>("Codigo_Produto").setFocus();
      QTest::keyClick(&t.componentRef<ui::DbEdit>("Codigo_Produto"), Qt::Key_Return);
      if (f.isVisible()) f.setModalResult(ui::mrCancel);
    });
  };

  telas.once("F_DigitacaoPedidoDetalhe", [&](ui::Form& f) {
    auto& e = static_cast<orders::TF_DigitacaoPedidoDetalhe&>(f);
    db::Dataset& p = lista.MainTable;
    ASSERT_EQ(p.state(), db::DatasetState::Insert);
    pedido = p.fieldByName("SEQUENCIAL_PEDIDO").asFloat();
    digita(&e.componentRef<ui::DbEdit>("DBEdit1"), "9002");  // CARLOS VENDEDOR
    digita(&e.componentRef<ui::DbEdit>("DBEdit4"), "3101");  // Supermercado Bom Preço
    EXPECT_EQ(p.fieldByName("CODIGO_CLIENTE").asInteger(), 101);
    digita(&e.componentRef<ui::DbEdit>("DBEdit3"), "1");
    digita(&e.componentRef<ui::DbEdit>("DBEdit5"), "1");
    digita(&e.componentRef<ui::DbEdit>("DBEdit6"), "1");
    // 10 kg of picanha at 24,00; 3 units of alcatra (1 kg each) at 14,00; a 20 kg chuck box
    // that becomes its kit; 5 kg of fraldinha at 15,05 less 10% (67,725: 67,72). A complete
    // header opens the item screen at once.
    digitaItens({{"1010", "Quilos", "10", "24"}, {"1040", "Quilos", "5", "15,05", "10"},
                 {"1020", "Unidade", "3", "14"}, {"1060", "Quilos", "20", "15"}});
    digita(&e.componentRef<ui::DbEdit>("DBEdit11"), "603");
    ASSERT_EQ(e.Q_Item_Pedido.recordCount(), 4);
    EXPECT_EQ(txt("SELECT string_agg(codigo_produto || ' ' || tipo_unidade_medida || ' ' || ROUND(quantidade * 1000) || "
                  "' ' || ROUND(valor_unitario * 100) || ' ' || ROUND(desconto), ', ' ORDER BY sequencial_item_pedido) "
                  "FROM varno_ven.item_pedido WHERE sequencial_pedido = " + chave(pedido)),
              "1010 P 10000 2400 0, 1040 P 5000 1505 10, 1020 U 3000 1400 0, 1060 P 20000 1500 0");
    // 240,00 + 67,72 + 42,00 + 300,00, stored with the items and shown
    EXPECT_DOUBLE_EQ(num("SELECT valor_total FROM varno_ven.pedido WHERE sequencial_pedido = " + chave(pedido)), 649.72);
    EXPECT_DOUBLE_EQ(p.fieldByName("VALOR_TOTAL").asFloat(), 649.72);

    // The chuck box becomes its kit: its two cuts, then each typed in the item screen.
    ASSERT_TRUE(e.Q_Item_Pedido.locate("CODIGO_PRODUTO", db::Value("1060")));
    ASSERT_TRUE(e.componentRef<QPushButton>("b_Composicao").isEnabled());
    e.componentRef<QPushButton>("b_Composicao").click();
    ASSERT_EQ(e.Q_Item_Pedido.recordCount(), 5);
    EXPECT_DOUBLE_EQ(num("SELECT valor_total FROM varno_ven.pedido WHERE sequencial_pedido = " + chave(pedido)), 349.72);
    for (auto [produto, preco] : {std::pair{"1020", "14,5"}, std::pair{"1040", "15,25"}}) {
      SCOPED_TRACE(produto);
      bool achou = false;
      for (e.Q_Item_Pedido.first(); !achou && !e.Q_Item_Pedido.eof();) {
        achou = e.Q_Item_Pedido.fieldByName("CODIGO_PRODUTO").asString() == produto &&
                e.Q_Item_Pedido.fieldByName("QUANTIDADE").asFloat() == 0;
        if (!achou) e.Q_Item_Pedido.next();
      }
      ASSERT_TRUE(achou);
      telas.once("F_DigitacaoPedidoDetalheProduto", [&, preco = preco](ui::Form& f2) {
        auto& t = static_cast<orderitems::TF_DigitacaoPedidoDetalheProduto&>(f2);
        EXPECT_EQ(t.MainTable->state(), db::DatasetState::Edit);
        digita(&t.componentRef<ui::DbEdit>("DBEdit2"), "10");
        digita(&t.componentRef<ui::DbEdit>("DBEdit3"), QString::fromUtf8(preco));  // leaving the price saves the change
        if (f2.isVisible()) f2.setModalResult(ui::mrCancel);
      });
      e.componentRef<QPushButton>("B_Altera").click();
    }
    // 240,00 + 67,72 + 42,00 + 145,00 + 152,50
    EXPECT_DOUBLE_EQ(num("SELECT valor_total FROM varno_ven.pedido WHERE sequencial_pedido = " + chave(pedido)), 647.22);
    EXPECT_DOUBLE_EQ(p.fieldByName("VALOR_TOTAL").asFloat(), 647.22);

    // Saved, then closed: the card link asks the stored total.
    prompts.expect("Fechar o pedido?", ui::mrNo, ui::MsgKind::Confirmation);
    e.componentRef<QToolButton>("B_Grava").click();
    prompts.verify();
    EXPECT_EQ(p.state(), db::DatasetState::Browse);
    e.componentRef<QToolButton>("B_Sair").click();
    if (f.isVisible()) f.setModalResult(ui::mrCancel);
  });
  lista.B_Novo->click();
  telas.verify();
  prompts.verify();
  ASSERT_GT(pedido, 0);

  // Opened again from the list, "&Fechar": the card link asks the stored total.
  ASSERT_TRUE(lista.MainTable.locate("SEQUENCIAL_PEDIDO", db::Value(pedido)));
  g_cielo->clearRequests();
  telas.once("F_DigitacaoPedidoDetalhe", [&](ui::Form& f) {
    auto& e = static_cast<orders::TF_DigitacaoPedidoDetalhe&>(f);
    ASSERT_EQ(lista.MainTable.state(), db::DatasetState::Edit);
    EXPECT_DOUBLE_EQ(e.Q_Peso.fieldByName("PESO_BRUTO").asFloat(), 10 + 5 + 3 + 10 + 10);
    ASSERT_EQ(e.componentRef<QToolButton>("B_FecharPedido").text(), "&Fechar");
    e.componentRef<QToolButton>("B_FecharPedido").click();  // a closed order closes the editor
    EXPECT_EQ(e.componentRef<QToolButton>("B_FecharPedido").text(), "&Reabrir");
    if (f.isVisible()) f.setModalResult(ui::mrCancel);
  });
  lista.B_Altera->click();
  telas.verify();
  prompts.verify();

  const std::string onde = " FROM varno_ven.pedido WHERE sequencial_pedido = " + chave(pedido);
  EXPECT_EQ(num("SELECT fechado" + onde), 1);
  EXPECT_DOUBLE_EQ(num("SELECT valor_total" + onde), 647.22);
  {
    int criados = 0;
    for (const auto& r : g_cielo->requests())
      if (r.method == "POST" && r.path == doubles::CieloCheckoutDouble::kLinksPath) {
        ++criados;
        EXPECT_NE(r.body.find("\"price\":\"64722\""), std::string::npos) << r.body;
      }
    EXPECT_EQ(criados, 1);
  }
  EXPECT_FALSE(txt("SELECT id_link" + onde).empty());

  // The list's row: the stored total and the status that follows it.
  ASSERT_TRUE(lista.MainTable.locate("SEQUENCIAL_PEDIDO", db::Value(pedido)));
  EXPECT_DOUBLE_EQ(lista.MainTable.fieldByName("VALOR_TOTAL").asFloat(), 647.22);
  EXPECT_DOUBLE_EQ(lista.MainTable.fieldByName("VALOR_TOTAL_GRID").asFloat(), 647.22);
  EXPECT_EQ(lista.MainTable.fieldByName("SITUACAO_PED").asString(), "Pendente");  // closed, waiting for the card
  // below the species' minimum for the agent (with no automatic cut to make up for it), the
  // same total makes it incomplete; at the minimum it is pending again
  test::superExec("UPDATE varno_fin.especie_cobranca_repres SET pedido_minimo = 647.23 "
                  "WHERE codigo_representante = 2 AND id_especie_cobranca = 603;"
                  "UPDATE varno_ven.parametros SET corte_automatico_pedido = 0 WHERE codigo_empresa = 1");
  lista.MainTable.refresh();
  ASSERT_TRUE(lista.MainTable.locate("SEQUENCIAL_PEDIDO", db::Value(pedido)));
  EXPECT_EQ(lista.MainTable.fieldByName("SITUACAO_PED").asString(), "Incompleto");
  test::superExec("UPDATE varno_fin.especie_cobranca_repres SET pedido_minimo = 647.22 "
                  "WHERE codigo_representante = 2 AND id_especie_cobranca = 603");
  lista.MainTable.refresh();
  ASSERT_TRUE(lista.MainTable.locate("SEQUENCIAL_PEDIDO", db::Value(pedido)));
  EXPECT_EQ(lista.MainTable.fieldByName("SITUACAO_PED").asString(), "Pendente");
  test::superExec("UPDATE varno_fin.especie_cobranca_repres SET pedido_minimo = 0 "
                  "WHERE codigo_representante = 2 AND id_especie_cobranca = 603;"
                  "UPDATE varno_ven.parametros SET corte_automatico_pedido = 1 WHERE codigo_empresa = 1");


  // The printout: each product with its code and description, its unit, its value.
  struct Linha {
    std::string produto, unidade;
    double valor;
  };
  std::vector<Linha> linhas;
  double totalImpresso = 0;
  QString texto;
  QTemporaryDir pasta;
  auto saida = orders::TF_DigitacaoPedidoParametroRelatorio::SaidaRelatorio;
  orders::TF_DigitacaoPedidoParametroRelatorio::SaidaRelatorio =
      [&](orders::TF_DigitacaoPedidoParametroRelatorio& r, const report::Document& doc, bool) {
        for (r.Q_Relatorio.first(); !r.Q_Relatorio.eof(); r.Q_Relatorio.next()) {
          linhas.push_back({r.Q_Relatorio.fieldByName("COD_NOME_PRODUTO").asString(),
                            r.Q_Relatorio.fieldByName("TIPO_UNIDADE_MEDIDA_PRODUTO").asString(),
                            r.Q_Relatorio.fieldByName("VALOR_TOTAL").asFloat()});
          totalImpresso = r.Q_Relatorio.fieldByName("TOTAL_ITEM_GERAL").asFloat();
        }
        const QString pdf = pasta.filePath("pedido.pdf");
        doc.writePdf(pdf);
        QProcess p;
        p.start("pdftotext", {"-layout", pdf, "-"});
        p.waitForFinished();
        texto = QString::fromUtf8(p.readAllStandardOutput());
      };
  telas.once("F_DigitacaoPedidoParametroRelatorio", [&](ui::Form& f) {
    auto& r = static_cast<orders::TF_DigitacaoPedidoParametroRelatorio&>(f);
    r.B_Visualiza->click();
    if (f.isVisible()) f.setModalResult(ui::mrCancel);
  });
  ASSERT_TRUE(lista.MainTable.locate("SEQUENCIAL_PEDIDO", db::Value(pedido)));
  lista.B_Print->click();
  orders::TF_DigitacaoPedidoParametroRelatorio::SaidaRelatorio = saida;
  telas.verify();
  std::vector<std::string> produtos;
  for (const Linha& l : linhas) produtos.push_back(l.produto + " " + l.unidade + " " + QString::number(l.valor, 'f', 2).toStdString());
  EXPECT_EQ(produtos, (std::vector<std::string>{
                          "1010 PICANHA BOVINA RESFRIADA KG KG 240.00", "1040 FRALDINHA BOVINA RESFRIADA KG KG 67.72",
                          "1020 ALCATRA BOVINA RESFRIADA KG CX 42.00", "1020 ALCATRA BOVINA RESFRIADA KG KG 145.00",
                          "1040 FRALDINHA BOVINA RESFRIADA KG KG 152.50"}));
  EXPECT_DOUBLE_EQ(totalImpresso, 647.22);
  for (const char* t : {"1010", "PICANHA BOVINA RESFRIADA", "647,22"}) EXPECT_TRUE(texto.contains(t)) << t;
  orders::F_DigitacaoPedido = nullptr;

  // The customer pays through the link; the card service's answer approves the order.
  const std::string link = txt("SELECT id_link" + onde);
  g_cielo->setLinkPayments(link, R"({"orders":[{"orderNumber":"ON-1","createdDate":"2026-12-17T13:45:10.25-03:00",)"
                                 R"("payment":{"price":"64722","status":"Pago",)"
                                 R"("createdDate":"2026-12-17T13:45:10.25-03:00"}}]})");
  std::string resposta;
  ASSERT_EQ(payment::TCieloCheckout().ConsultarPagamentoIDLink(chave(pedido), resposta), "OK");
  ASSERT_EQ(txt("SELECT situacao" + onde), "A");

  // Today's export manifest 1009, already released for expedition: the assembly screen puts the
  // order on it; the load totals grow by the order's value and weight; dispatched from the
  // warehouse, the file has one line per item of the order.
  manifests::TF_Romaneio romaneios;
  manifests::F_Romaneio = &romaneios;
  romaneios.showForm();
  ASSERT_TRUE(romaneios.Q_Romaneio.locate("SEQUENCIAL_ROMANEIO", db::Value(1009.0)));
  QTemporaryDir arquivos;
  const QString arquivo = arquivos.filePath("Romaneio1009.TXT");
  telas.once("F_Romaneio_Detalhe", [&](ui::Form& f) {
    auto& ed = static_cast<manifests::TF_Romaneio_Detalhe&>(f);
    const auto total = [&](const char* c) { return ed.Q_Peso.fieldByName(c).asFloat(); };
    const double valor = total("VALOR_TOTAL"), bruto = total("PESO_BRUTO"), liquido = total("PESO_LIQUIDO"),
                 pedidos = total("QUANTIDADE_TOTAL");
    // dispatched from here and from the warehouse ("Ambos"): each order says from where
    ed.componentRef<ui::DbComboBox>("rgLocalExpedicao").setCurrentIndex(2);
    emit ed.componentRef<ui::DbComboBox>("rgLocalExpedicao").activated(2);
    EXPECT_EQ(ed.MainTable->fieldByName("ID_ARMAZEM_EXPORTACAO").asInteger(), 1);
    telas.once("F_Romaneio_Detalhe_Pedido_Romaneio", [&](ui::Form& m) {
      auto& t = static_cast<manifests::TF_Romaneio_Detalhe_Pedido_Romaneio&>(m);
      auto& disponiveis = t.componentRef<ui::DataGrid>(QStringLiteral("View_Disponiveis"));
      db::Dataset* d = disponiveis.dataset();
      disponiveis.view()->clearSelection();
      int linha = -1;
      for (int r = 0; r < d->recordCount(); ++r)
        if (d->fieldByName("SEQUENCIAL_PEDIDO").asFloatAt(r) == pedido) linha = r;
      ASSERT_GE(linha, 0) << "the order is not available to the assembly";
      disponiveis.view()->selectionModel()->select(disponiveis.view()->model()->index(linha, 0),
                                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
      t.componentRef<QPushButton>(QStringLiteral("b_adiciona")).click();
      m.setModalResult(ui::mrOk);
    });
    ed.componentRef<QPushButton>("B_MontagemCarga").click();
    EXPECT_DOUBLE_EQ(num("SELECT sequencial_romaneio" + onde), 1009);
    EXPECT_NEAR(total("VALOR_TOTAL") - valor, 647.22, 1e-6);
    EXPECT_NEAR(total("PESO_BRUTO") - bruto, 38, 1e-6);
    EXPECT_NEAR(total("PESO_LIQUIDO") - liquido, 38, 1e-6);
    EXPECT_EQ(total("QUANTIDADE_TOTAL") - pedidos, 1);
    // "Expedir": Armazem for this order
    ASSERT_TRUE(ed.Q_Pedido.locate("SEQUENCIAL_PEDIDO", db::Value(pedido)));
    EXPECT_DOUBLE_EQ(ed.Q_Pedido.fieldByName("VALOR_PEDIDO").asFloat(), 647.22);
    ed.Q_Pedido.edit();
    ed.Q_Pedido.fieldByName("LOCAL_EXPEDICAO").setAsString("A");
    ed.Q_Pedido.post();
    EXPECT_EQ(txt("SELECT local_expedicao" + onde), "A");
    EXPECT_TRUE(ed.componentRef<ui::DbCheckBox>("DBCheckBox2").isChecked()) << "released for expedition";
    // saving a released manifest checks its customers with the tax registry (no customer here needs it)
    telas.once("F_ExpedicaoNovoConsultaClienteSefaz", [](ui::Form& c) {
      auto& d = static_cast<lookup::TF_ExpedicaoNovoConsultaClienteSefaz&>(c);
      EXPECT_FALSE(d.bloqueado);
      d.B_Sair->click();
      if (c.isVisible()) c.setModalResult(ui::mrCancel);
    });
    prompts.expectSaveFile(arquivo);
    prompts.expect(QStringLiteral("Arquivo Gerado com Sucesso! "), ui::mrOk, ui::MsgKind::Information);
    ed.componentRef<QPushButton>("btnSalvarArquivo").click();
    prompts.verify();
    if (f.isVisible()) ed.B_Sair->click();
    if (f.isVisible()) f.setModalResult(ui::mrCancel);
  });
  romaneios.B_Altera->click();
  telas.verify();
  prompts.verify();
  manifests::F_Romaneio = nullptr;
  QFile f(arquivo);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  QList<QByteArray> linhasArquivo = f.readAll().split('\n');
  ASSERT_EQ(linhasArquivo.takeLast(), QByteArray());
  std::vector<std::string> codigos;
  for (const QByteArray& l : linhasArquivo)
    if (l.mid(81, 20).trimmed().toStdString() == chave(pedido)) codigos.push_back(l.left(20).trimmed().toStdString());
  EXPECT_EQ(linhasArquivo.size(),
            num("SELECT COUNT(*) FROM varno_ven.item_pedido i JOIN varno_ven.pedido p ON p.sequencial_pedido = "
                "i.sequencial_pedido WHERE p.sequencial_romaneio = 1009 AND p.local_expedicao = 'A'"));
  EXPECT_EQ(codigos, (std::vector<std::string>{"1010", "1040", "1020", "1020", "1040"}));
}

}  // namespace
}  // namespace varno::demo_test

namespace varno::demo_test {
namespace {

// The session dies inside "&Fechar" right after the card service made the link: the order is
// not closed, keeps that one link and says so; closed again from a new session, it uses that
// link and the card service is never asked for a second one.
TEST_F(PedidoPelasTelas, ConexaoPerdidaNoFechamentoNaoGeraSegundoLink) {
  const std::string onde = " FROM varno_ven.pedido WHERE sequencial_pedido = 5013";
  ASSERT_EQ(num("SELECT fechado" + onde), 0);
  ASSERT_TRUE(txt("SELECT NVL(id_link, ' ')" + onde) == " ");
  const auto links = [] {
    int criados = 0, alterados = 0;
    for (const auto& r : g_cielo->requests()) {
      if (r.path == doubles::CieloCheckoutDouble::kLinksPath && r.method == "POST") ++criados;
      if (r.path.rfind(std::string(doubles::CieloCheckoutDouble::kLinksPath) + "/", 0) == 0 && r.method == "PUT")
        ++alterados;
    }
    return std::make_pair(criados, alterados);
  };
  const auto abre = [&](const std::function<void(orders::TF_DigitacaoPedidoDetalhe&)>& acao) {
    orders::TF_DigitacaoPedido lista;
    orders::F_DigitacaoPedido = &lista;
    lista.selecionaEmpresa(1);
    listaNoPedido(lista, 5013);
    ScriptedModalRunner telas;
    telas.once("F_DigitacaoPedidoDetalhe", [&](ui::Form& f) {
      acao(static_cast<orders::TF_DigitacaoPedidoDetalhe&>(f));
      if (f.isVisible()) f.setModalResult(ui::mrCancel);
    });
    orders::AbreDetalhePedido(lista, false);
    telas.verify();
    orders::F_DigitacaoPedido = nullptr;
  };

  // The session's server process is ended once the service answered the link's creation.
  const int pid = pidSessaoHost();
  g_cielo->clearRequests();
  g_cielo->setAfterAnswer([pid](const std::string& metodo, const std::string& caminho, int status) {
    if (metodo != "POST" || caminho != doubles::CieloCheckoutDouble::kLinksPath || status != 201) return;
    PGconn* c = PQconnectdb(test::superConninfo(test::databaseName()).c_str());
    PQclear(PQexec(c, ("SELECT pg_terminate_backend(" + std::to_string(pid) + ")").c_str()));
    PQfinish(c);
  });
  {
    ScriptedPrompts prompts;
    abre([&](orders::TF_DigitacaoPedidoDetalhe& e) {
      digita(&e.componentRef<ui::DbEdit>("DBEdit11"), "603");  // paid by card
      ASSERT_EQ(e.componentRef<QToolButton>("B_FecharPedido").text(), "&Fechar");
      e.componentRef<QToolButton>("B_FecharPedido").click();
      EXPECT_TRUE(e.isVisible()) << "the order was not closed: the editor stays";
      // the lost session does not keep the editor open
      e.componentRef<QToolButton>("B_Sair").click();
      EXPECT_FALSE(e.isVisible());
    });
  }
  g_cielo->setAfterAnswer(nullptr);
  ASSERT_FALSE(errors.isEmpty());
  EXPECT_TRUE(errors.front().contains(QString::fromUtf8("O pedido não foi fechado. O link de pagamento do cartão já "
                                                        "gerado foi mantido e será usado ao fechar o pedido novamente.")))
      << errors.join("\n").toStdString();
  errors.clear();
  EXPECT_EQ(links(), std::make_pair(1, 0));

  // A new session: the order is still open, with its link; closing it uses that link.
  novaSessaoHost();
  EXPECT_EQ(num("SELECT fechado" + onde), 0);
  EXPECT_FALSE(txt("SELECT NVL(id_link, ' ')" + onde) == " ");
  {
    ScriptedPrompts prompts;
    abre([&](orders::TF_DigitacaoPedidoDetalhe& e) {
      ASSERT_EQ(e.componentRef<QToolButton>("B_FecharPedido").text(), "&Fechar");
      e.componentRef<QToolButton>("B_FecharPedido").click();
    });
  }
  EXPECT_EQ(num("SELECT fechado" + onde), 1);
  EXPECT_EQ(links(), std::make_pair(1, 0)) << "the retried close asked the card service again";
}

}  // namespace
}  // namespace varno::demo_test
