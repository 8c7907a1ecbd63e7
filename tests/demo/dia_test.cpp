// A dispatcher's whole day in one session of the host, on the demo data, through the real
// screens: one manifest list, its editor and assembly window reused as the host reuses them,
// the order editor and its item screen opened again and again, and no error box the user did
// not cause (the fixture fails on any error that reaches the error dialog).
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include "DemoFixture.h"
#include "TestDb.h"
#include "common/U_ExpedicaoLogin.h"
#include "doubles/EdocServiceDouble.h"
#include "lookup/U_ExpedicaoNovoConsultaClienteSefaz.h"
#include "lookup/U_SEFAZ.h"
#include "manifests/U_MontagemRomaneio.h"
#include "manifests/U_RemocaoPedidoRomaneio.h"
#include "manifests/U_Romaneio.h"
#include "manifests/U_RomaneioTransbordo.h"
#include "manifests/U_Romaneio_Detalhe.h"
#include "orderitems/U_DigitacaoPedidoDetalheProduto.h"
#include "orders/U_DigitacaoPedido.h"
#include "orders/U_DigitacaoPedidoDetalhe.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DbControls.h"
#include "platform/ui/testing/ScriptedPrompts.h"

using namespace varno;
using namespace varno::manifests;
using varno::uitest::ScriptedModalRunner;
using varno::uitest::ScriptedPrompts;

namespace varno::demo_test {
namespace {

doubles::Cadastro habilitado(const std::string& cnpj, const std::string& ie, const std::string& nome) {
  doubles::Cadastro c;
  c.CNPJ = cnpj;
  c.IE = ie;
  c.UF = "GO";
  c.xNome = nome;
  c.xLgr = "AVENIDA ANHANGUERA";
  c.nro = "1000";
  c.xBairro = "CENTRO";
  c.xMun = "GOIANIA";
  c.CEP = "74000000";
  return c;
}

class DiaDoExpedidor : public DemoDb {
 protected:
  // The document manager of the first company asks the registry double; one customer's state
  // is out of reach today, so that releasing asks whether to go on and the supervisor confirms.
  static void SetUpTestSuite() {
    DemoDb::SetUpTestSuite();
    edoc = new doubles::EdocServiceDouble;
    edoc->setCredentials("edoc", "edoc-senha");
    edoc->start();
    test::superExec("INSERT INTO varno_nfe.parametros (codigo_empresa, edoc_host, edoc_porta, edoc_grupo, edoc_usuario, "
                    "edoc_senha) VALUES (1, '127.0.0.1', " +
                    std::to_string(edoc->port()) + ", 'GRUPO 1', 'edoc', 'edoc-senha');"
                    "DELETE FROM varno.cache_cadastro;");
    for (const auto& [cnpj, ie, nome] :
         {std::tuple{"11.222.333/0001-44", "101010101", "SUPERMERCADO BOM PRECO LTDA"},
          std::tuple{"11.222.333/0002-25", "101010102", "SUPERMERCADO BOM PRECO LTDA"}})
      edoc->setAnswer(cnpj, "GO",
                      doubles::EdocServiceDouble::registryAnswer("111", "Consulta cadastro com uma ocorrência", "GO",
                                                                 {habilitado(cnpj, ie, nome)}));
    edoc->setAnswer("22.333.444/0001-55", "GO", doubles::EdocServiceDouble::exceptionAnswer("Falha ao consultar a SEFAZ"));
  }
  static void TearDownTestSuite() {
    delete edoc;
    edoc = nullptr;
  }

  // Selects the grid's row of the order (the assembly lists select by row).
  static void seleciona(ui::DataGrid& g, double pedido) {
    db::Dataset* d = g.dataset();
    ASSERT_NE(d, nullptr);
    g.view()->clearSelection();
    for (int r = 0; r < d->recordCount(); ++r)
      if (d->fieldByName("SEQUENCIAL_PEDIDO").asFloatAt(r) == pedido) {
        g.view()->selectionModel()->select(g.view()->model()->index(r, 0),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
        return;
      }
    ADD_FAILURE() << "order " << pedido << " is not in " << g.objectName().toStdString();
  }
  static TF_Romaneio_Detalhe& editor(ui::Form& f) { return static_cast<TF_Romaneio_Detalhe&>(f); }
  static void aba(TF_Romaneio_Detalhe& ed, const char* nome) {
    ed.componentRef<QTabWidget>("PageControl1").setCurrentWidget(&ed.componentRef<QWidget>(QString::fromLatin1(nome)));
  }
  static double romaneioDe(double pedido) {
    return num("SELECT NVL(sequencial_romaneio, 0) FROM varno_ven.pedido WHERE sequencial_pedido = " +
               std::to_string(static_cast<long>(pedido)));
  }
  static double ordemDe(double pedido) {
    return num("SELECT NVL(ordem_carregamento, 0) FROM varno_ven.pedido WHERE sequencial_pedido = " +
               std::to_string(static_cast<long>(pedido)));
  }
  // The list shows the company's manifests of a day, active or cancelled, as the user sets it.
  static void mostraDia(TF_Romaneio& lista, int diasAtras, bool cancelados = false) {
    const QDate dia = QDate::currentDate().addDays(-diasAtras);
    lista.componentRef<QDateEdit>("OstrelDateTimeEdit1").setDate(dia);
    lista.componentRef<QDateEdit>("OstrelDateTimeEdit2").setDate(dia);
    lista.componentRef<QRadioButton>(cancelados ? "RB_Cancelados" : "RB_Ativos").setChecked(true);
    lista.B_LocalizaClick();
  }
  // Opens the manifest in the list's editor; the driver works in it and leaves it.
  void abre(TF_Romaneio& lista, double romaneio, const std::function<void(TF_Romaneio_Detalhe&)>& driver) {
    SCOPED_TRACE(romaneio);
    ASSERT_TRUE(lista.Q_Romaneio.locate("SEQUENCIAL_ROMANEIO", db::Value(romaneio)));
    bool abriu = false;
    telas.once("F_Romaneio_Detalhe", [&](ui::Form& f) {
      abriu = true;
      auto& ed = editor(f);
      EXPECT_EQ(ed.Romaneio().fieldByName("SEQUENCIAL_ROMANEIO").asFloat(), romaneio);
      driver(ed);
      EXPECT_FALSE(ed.isVisible()) << "the driver left the editor open";
    });
    lista.B_Altera->click();
    telas.verify();
    prompts.verify();
    EXPECT_TRUE(abriu) << "the editor did not open";
  }

  // Opens a screen twice in a row (abre shows it), the driver working in it each time.
  void duasVezes(const char* tela, const std::function<void()>& abre, const std::function<void(ui::Form&)>& driver) {
    for (int vez = 0; vez < 2; ++vez) {
      SCOPED_TRACE(std::string(tela) + " #" + std::to_string(vez + 1));
      bool abriu = false;
      telas.once(QString::fromLatin1(tela), [&](ui::Form& f) {
        abriu = true;
        driver(f);
      });
      abre();
      telas.verify();
      EXPECT_TRUE(abriu);
    }
  }

  static doubles::EdocServiceDouble* edoc;
  ScriptedPrompts prompts;
  ScriptedModalRunner telas;
};
doubles::EdocServiceDouble* DiaDoExpedidor::edoc = nullptr;

TEST_F(DiaDoExpedidor, UmDiaInteiroNumaSessao) {
  TF_Romaneio lista;
  F_Romaneio = &lista;
  lista.showForm();

  // Morning: today's manifest being assembled gets the order that came in overnight; its
  // assembly window stays with the editor when it closes.
  abre(lista, 1001, [&](TF_Romaneio_Detalhe& ed) {
    telas.once("F_Romaneio_Detalhe_Pedido_Romaneio", [&](ui::Form& m) {
      seleciona(m.componentRef<ui::DataGrid>(QStringLiteral("View_Disponiveis")), 5005);
      m.componentRef<QPushButton>(QStringLiteral("b_adiciona")).click();
      static_cast<TF_Romaneio_Detalhe_Pedido_Romaneio&>(m).B_Sair->click();
    });
    aba(ed, "TabCarga");
    ed.componentRef<QPushButton>("B_MontagemCarga").click();
    EXPECT_TRUE(ed.Q_Pedido.locate("SEQUENCIAL_PEDIDO", db::Value(5005.0)));
    ed.B_Sair->click();
  });
  EXPECT_EQ(romaneioDe(5005), 1001);

  // The same manifest again, then another: each opens. The first takes the overnight order off
  // again (password and reason) and moves an order up the loading order.
  abre(lista, 1001, [&](TF_Romaneio_Detalhe& ed) {
    aba(ed, "TabCarga");
    ASSERT_TRUE(ed.Q_Pedido.locate("SEQUENCIAL_PEDIDO", db::Value(5005.0)));
    ed.Q_Pedido.edit();
    ed.Q_Pedido.fieldByName("MARCAR").setAsFloat(1);
    ed.Q_Pedido.post();
    prompts.expect(QStringLiteral("Deseja remover o(s) Pedido do Romaneio selecionado?"), ui::mrYes);
    telas.once("F_Login_Romaneio", [](ui::Form& f) {
      auto& d = static_cast<TF_Login_Romaneio&>(f);
      d.EDT_Senha->setText(QString::fromStdString(test::password("ADMIN")));
      d.B_OK->click();
    });
    telas.once("F_InformarMotivoRemocaoPedido", [](ui::Form& f) {
      auto& d = static_cast<TF_InformarMotivoRemocaoPedido&>(f);
      d.DBLKMotivo->setCurrentIndex(1);
      d.B_OK->click();
    });
    ed.componentRef<QPushButton>("B_RemoverPedido").click();
    EXPECT_FALSE(ed.Q_Pedido.locate("SEQUENCIAL_PEDIDO", db::Value(5005.0)));
    ASSERT_TRUE(ed.Q_Pedido.locate("SEQUENCIAL_PEDIDO", db::Value(5002.0)));
    const double antes = ordemDe(5002);
    ed.componentRef<QPushButton>("B_AdiantarOrdemCarregamento").click();
    EXPECT_LT(ordemDe(5002), antes);
    ed.B_Sair->click();
  });
  EXPECT_EQ(romaneioDe(5005), 0);
  abre(lista, 1002, [&](TF_Romaneio_Detalhe& ed) { ed.B_Sair->click(); });

  // An order of the load, view-only, twice in a row; its notes take no typing.
  abre(lista, 1001, [&](TF_Romaneio_Detalhe& ed) {
    aba(ed, "TabCarga");
    ASSERT_TRUE(ed.Q_Pedido.locate("SEQUENCIAL_PEDIDO", db::Value(5001.0)));
    duasVezes(
        "F_DigitacaoPedidoDetalhe", [&] { ed.componentRef<QPushButton>("B_DetalhesCarga").click(); },
        [&](ui::Form& f) {
          auto& e = static_cast<orders::TF_DigitacaoPedidoDetalhe&>(f);
          EXPECT_EQ(e.pedido().fieldByName("SEQUENCIAL_PEDIDO").asFloat(), 5001);
          // view-only: the order's notes take no typing; the payment history says what it is
          auto& notas = e.componentRef<ui::DbMemo>("DBMemo5");
          const QString antes = notas.toPlainText();
          QApplication::setActiveWindow(&e);
          notas.setFocus(Qt::MouseFocusReason);
          QTest::keyClicks(&notas, "x");
          EXPECT_EQ(notas.toPlainText(), antes);
          EXPECT_FALSE(notas.isEnabled() && !notas.isReadOnly());
          EXPECT_TRUE(e.componentRef<QPushButton>("btnSituacaoPagamento").isEnabled());
          EXPECT_EQ(e.componentRef<QPushButton>("btnSituacaoPagamento").toolTip(), "Consultar Histórico das Transações de Pagamento");
          e.B_Sair->click();
        });
    ed.B_Sair->click();
  });

  // Released for expedition: the customers' registry is asked; one could not be, the
  // dispatcher goes on and confirms with the password.
  abre(lista, 1001, [&](TF_Romaneio_Detalhe& ed) {
    auto& liberar = ed.componentRef<ui::DbCheckBox>("DBCheckBox2");
    ASSERT_TRUE(liberar.isVisible());
    ASSERT_FALSE(liberar.isChecked());
    liberar.click();
    telas.once("F_ExpedicaoNovoConsultaClienteSefaz", [](ui::Form& c) {
      auto& d = static_cast<lookup::TF_ExpedicaoNovoConsultaClienteSefaz&>(c);
      EXPECT_FALSE(d.bloqueado);
      EXPECT_EQ(d.qtdeNaoConsultado, 1);
      d.B_Sair->click();
    });
    prompts.expect(QStringLiteral("Existem pedidos que não puderam ser consultados na Sefaz. Deseja Liberar o Romaneio "
                                  "para Expedição?"),
                   ui::mrYes);
    telas.once("F_ExpedicaoLogin", [](ui::Form& f) {
      auto& d = static_cast<common::TF_ExpedicaoLogin&>(f);
      d.Senha->setText(QString::fromStdString(test::password("ADMIN")));
      d.B_OK->click();
    });
    ed.B_Grava->click();
  });
  EXPECT_EQ(num("SELECT expedido FROM varno_ven.romaneio WHERE sequencial_romaneio = 1001"), 1);

  // The export load's warehouse file.
  QTemporaryDir pasta;
  const QString arquivo = pasta.filePath("Romaneio1009.TXT");
  abre(lista, 1009, [&](TF_Romaneio_Detalhe& ed) {
    prompts.expectSaveFile(arquivo);
    prompts.expect(QStringLiteral("Arquivo Gerado com Sucesso! "), ui::mrOk, ui::MsgKind::Information);
    ed.componentRef<QPushButton>("btnSalvarArquivo").click();
    ed.B_Sair->click();
  });
  EXPECT_TRUE(QFile::exists(arquivo));

  // Yesterday's invoiced manifest (frozen) and the split one with its transshipment child;
  // today's cancelled one.
  mostraDia(lista, 1);
  abre(lista, 1004, [&](TF_Romaneio_Detalhe& ed) {
    EXPECT_TRUE(ed.componentRef<ui::DbDateTimeEdit>("edtData").isReadOnly());
    ed.B_Sair->click();
  });
  abre(lista, 1005, [&](TF_Romaneio_Detalhe& ed) {
    telas.once("F_Romaneio_Detalhe_Transbordo", [](ui::Form& f) { f.setModalResult(ui::mrCancel); });
    aba(ed, "TabTransbordo");
    ed.componentRef<QPushButton>("b_montagem").click();
    ed.B_Sair->click();
  });
  mostraDia(lista, 0, true);
  abre(lista, 1003, [&](TF_Romaneio_Detalhe& ed) { ed.B_Sair->click(); });
  mostraDia(lista, 0);

  // Day planning, both inner tabs.
  lista.componentRef<QTabWidget>("PageControl1").setCurrentWidget(&lista.componentRef<QWidget>("tabPlanejamentoDia"));
  auto& internas = lista.componentRef<QTabWidget>("cxPageControl1");
  ASSERT_TRUE(internas.isTabVisible(1)) << "no planned manifest today";
  internas.setCurrentIndex(1);
  EXPECT_GT(lista.Q_PedidoRomaneioPlanejado.recordCount(), 0);
  internas.setCurrentIndex(0);
  lista.componentRef<QTabWidget>("PageControl1").setCurrentIndex(0);

  // After all that, the first manifest of the day and its assembly window once more.
  abre(lista, 1001, [&](TF_Romaneio_Detalhe& ed) {
    telas.once("F_Romaneio_Detalhe_Pedido_Romaneio", [&](ui::Form& m) {
      static_cast<TF_Romaneio_Detalhe_Pedido_Romaneio&>(m).B_Sair->click();
    });
    aba(ed, "TabCarga");
    ed.componentRef<QPushButton>("B_MontagemCarga").click();
    ed.B_Sair->click();
  });
  F_Romaneio = nullptr;
}

// An emptied date of the list's period gives its day back: "Localiza" (a tool button, which
// takes no focus) never searches by a day the user no longer sees. An emptied end of the
// planning's delivery period means no end.
TEST_F(DiaDoExpedidor, UmPeriodoEsvaziadoNaoBuscaPeloQueSumiu) {
  TF_Romaneio lista;
  F_Romaneio = &lista;
  lista.showForm();
  QApplication::setActiveWindow(&lista);
  const QString hoje = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
  for (auto [nome, tecla] : {std::pair{"OstrelDateTimeEdit1", Qt::Key_Backspace}, std::pair{"OstrelDateTimeEdit2", Qt::Key_Delete}}) {
    SCOPED_TRACE(nome);
    auto& data = lista.componentRef<QDateEdit>(nome);
    QLineEdit* linha = data.findChild<QLineEdit*>();
    data.setFocus(Qt::OtherFocusReason);
    QTest::keyClick(linha, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(linha, tecla);
    EXPECT_EQ(linha->text(), hoje);
    QTest::mouseClick(&lista.componentRef<QToolButton>("B_Localiza"), Qt::LeftButton);
    EXPECT_TRUE(lista.Q_Romaneio.locate("SEQUENCIAL_ROMANEIO", db::Value(1001.0)));
    EXPECT_FALSE(lista.Q_Romaneio.locate("SEQUENCIAL_ROMANEIO", db::Value(1004.0)));  // yesterday's
  }
  // The planning's delivery period from today with its end emptied: every order due from today.
  lista.componentRef<QTabWidget>("PageControl1").setCurrentWidget(&lista.componentRef<QWidget>("tabPlanejamentoDia"));
  lista.componentRef<QCheckBox>("ckbplanDataEntrega").click();
  auto& fim = lista.componentRef<QDateEdit>("edtplanDataEntregaFinal");
  fim.setFocus(Qt::OtherFocusReason);
  QTest::keyClick(fim.findChild<QLineEdit*>(), Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(fim.findChild<QLineEdit*>(), Qt::Key_Delete);
  EXPECT_EQ(fim.findChild<QLineEdit*>()->text().trimmed(), "");
  lista.componentRef<QDateEdit>("edtplanDataBase").setFocus(Qt::OtherFocusReason);
  const double devidos = num("SELECT COUNT(*) FROM varno_ven.pedido p JOIN varno_ven.item_pedido i ON i.sequencial_pedido = "
                             "p.sequencial_pedido WHERE p.codigo_empresa = 1 AND p.sequencial_romaneio IS NULL AND "
                             "p.situacao = 'A' AND TRUNC(p.data_entrega) >= TRUNC(SYSDATE)");
  ASSERT_GT(devidos, 0) << "the demo has no order due from today";
  EXPECT_GT(lista.Q_PedidoDisponivel.recordCount(), 0);
  F_Romaneio = nullptr;
}

// Goes to a header field of the order editor, types over it and leaves it with Tab, as the
// clerk does (its exit runs as the focus leaves).
void digita(QLineEdit* campo, const QString& texto) {
  QApplication::setActiveWindow(campo->window());
  campo->setFocus(Qt::TabFocusReason);
  campo->selectAll();
  QTest::keyClicks(campo, texto);
  QTest::keyClick(campo, Qt::Key_Tab);
}

// A customer the registry check blocked: each action on his new order is refused once. Leaving
// the customer with the header complete opens the item entry, whose save is refused; leaving the
// editor from the customer's field asks to save and refuses once (the customer's exit, run as the
// editor leaves, opens no item entry to be refused first).
TEST_F(DiaDoExpedidor, UmClienteBloqueadoERecusadoUmaVezPorAcao) {
  db::exec("INSERT INTO VARNO_FIN.HISTORICO_BLOQUEIO_CLIENTE (ID_HISTORICO_BLOQUEIO, DATA, MOTIVO, TIPO, "
           "CODIGO_CLIENTE, USUARIO, TIPO_MOTIVO) VALUES (VARNO_FIN.SQ_HISTORICO_BLOQUEIO_CLIENTE.NEXTVAL, SYSDATE, "
           "'NEGATIVADO - INATIVO NA SEFAZ', 'B', 108, USER, 7)");
  // his one collection species, so the header is complete once he is typed
  test::superExec("INSERT INTO varno_fin.especie_cobranca_cliente (codigo_cliente, id_especie_cobranca, padrao) "
                  "VALUES (108, 602, 1)");
  const QString recusa = QStringLiteral("Não é possível realizar esta operação com um Cliente Bloqueado!");
  orders::TF_DigitacaoPedido lista;
  orders::F_DigitacaoPedido = &lista;
  lista.selecionaEmpresa(2);
  lista.showForm();
  telas.once("F_DigitacaoPedidoDetalhe", [&](ui::Form& f) {
    auto& e = static_cast<orders::TF_DigitacaoPedidoDetalhe&>(f);
    digita(&e.componentRef<ui::DbEdit>("DBEdit1"), "9002");
    prompts.expect(recusa, ui::mrOk, ui::MsgKind::Error);
    digita(&e.componentRef<ui::DbEdit>("DBEdit4"), "3108");
    prompts.verify();
    // Back in the customer's field (a refusal keeps the focus there), "Sair".
    e.componentRef<ui::DbEdit>("DBEdit4").setFocus(Qt::TabFocusReason);
    prompts.expect(kDadosAlterados, ui::mrYes);
    prompts.expect(recusa, ui::mrOk, ui::MsgKind::Error);
    e.B_Sair->click();
    prompts.verify();
    EXPECT_TRUE(e.isVisible()) << "the refused save keeps the editor open";
    if (lista.MainTable.isEditing()) lista.MainTable.cancel();
    f.setModalResult(ui::mrCancel);
  });
  lista.B_Novo->click();
  telas.verify();
  orders::F_DigitacaoPedido = nullptr;
}

// "&Habilitar Pedido" is offered only for an order whose customer the registry did not enable
// ('N'): never on a new order, also after the editor's state pass enabled everything else.
TEST_F(DiaDoExpedidor, HabilitarPedidoSoParaOPedidoQueARecusou) {
  orders::TF_DigitacaoPedido lista;
  orders::F_DigitacaoPedido = &lista;
  lista.selecionaEmpresa(1);
  lista.showForm();
  telas.once("F_DigitacaoPedidoDetalhe", [&](ui::Form& f) {
    auto& e = static_cast<orders::TF_DigitacaoPedidoDetalhe&>(f);
    EXPECT_FALSE(e.componentRef<QPushButton>("btnHabilitaPedido").isEnabled());
    for (auto [campo, texto] : {std::pair{"DBEdit1", "9002"}, std::pair{"DBEdit4", "3101"}, std::pair{"DBEdit3", "1"},
                                std::pair{"DBEdit5", "1"}, std::pair{"DBEdit6", "1"}}) {
      SCOPED_TRACE(campo);
      digita(&e.componentRef<ui::DbEdit>(campo), texto);
      EXPECT_FALSE(e.componentRef<QPushButton>("btnHabilitaPedido").isEnabled());
    }
    if (lista.MainTable.isEditing()) lista.MainTable.cancel();
    f.setModalResult(ui::mrCancel);
  });
  lista.B_Novo->click();
  telas.verify();
  // An open order the registry did not enable, from the list: offered.
  test::superExec("UPDATE varno_ven.pedido SET situacao_sintegra = 'N' WHERE sequencial_pedido = 5013");
  listaNoPedido(lista, 5013);
  telas.once("F_DigitacaoPedidoDetalhe", [&](ui::Form& f) {
    auto& e = static_cast<orders::TF_DigitacaoPedidoDetalhe&>(f);
    EXPECT_TRUE(e.componentRef<QPushButton>("btnHabilitaPedido").isEnabled());
    if (lista.MainTable.isEditing()) lista.MainTable.cancel();
    f.setModalResult(ui::mrCancel);
  });
  orders::AbreDetalhePedido(lista, false);
  telas.verify();
  test::superExec("UPDATE varno_ven.pedido SET situacao_sintegra = NULL WHERE sequencial_pedido = 5013");
  orders::F_DigitacaoPedido = nullptr;
}

// The order list's editor and its item screen, each opened twice in a row in one session.
TEST_F(DiaDoExpedidor, OEditorDoPedidoEATelaDeItensDuasVezes) {
  orders::TF_DigitacaoPedido lista;
  orders::F_DigitacaoPedido = &lista;
  lista.selecionaEmpresa(1);
  listaNoPedido(lista, 5013);
  duasVezes("F_DigitacaoPedidoDetalhe", [&] { orders::AbreDetalhePedido(lista, false); }, [&](ui::Form& f) {
    auto& e = static_cast<orders::TF_DigitacaoPedidoDetalhe&>(f);
    ASSERT_FALSE(e.Q_Item_Pedido.isEmpty());
    duasVezes("F_DigitacaoPedidoDetalheProduto", [&] { e.componentRef<QPushButton>("B_Altera").click(); },
              [&](ui::Form& t) {
                auto& itens = static_cast<orderitems::TF_DigitacaoPedidoDetalheProduto&>(t);
                EXPECT_EQ(itens.MainTable->state(), db::DatasetState::Edit);
                itens.B_Sair->click();
              });
    e.B_Sair->click();
  });
  prompts.verify();
  orders::F_DigitacaoPedido = nullptr;
}

}  // namespace
}  // namespace varno::demo_test
