// The demo data set as the product ships it: it loads on the schema, the manifest list opens
// on the machine's real clock, and every demo manifest opens in its editor and saves unchanged
// without a message.
#include <QCalendarWidget>
#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QDateEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <algorithm>
#include <set>
#include <memory>

#include "DemoFixture.h"
#include "TestDb.h"
#include "forms/C_DetailGridBase.h"
#include "host/varno_library.h"
#include "manifests/U_Romaneio.h"
#include "manifests/U_Romaneio_Detalhe.h"
#include "orders/U_DigitacaoPedido.h"
#include "orders/U_DigitacaoPedidoDetalhe.h"
#include "payment/U_HistoricoTransacaoPagamento.h"
#include "platform/db/Query.h"
#include "platform/ui/testing/ScriptedPrompts.h"

using namespace varno;
using namespace varno::manifests;
using varno::uitest::ScriptedModalRunner;
using varno::uitest::ScriptedPrompts;

namespace varno::demo_test {
namespace {

TEST_F(DemoDb, TheDemoLoadsAndTellsAWeek) {
  // Two companies, manifests in every state, orders on several days.
  EXPECT_EQ(num("SELECT COUNT(*) FROM varno_fis.empresa"), 2);
  for (const char* situacao : {"A", "C"})
    EXPECT_GT(num(std::string("SELECT COUNT(*) FROM varno_ven.romaneio WHERE situacao = '") + situacao + "'"), 0)
        << situacao;
  EXPECT_GT(num("SELECT COUNT(*) FROM varno_ven.romaneio WHERE liberado = 1"), 0);
  EXPECT_GT(num("SELECT COUNT(*) FROM varno_ven.romaneio WHERE expedido = 1"), 0);
  EXPECT_GT(num("SELECT COUNT(*) FROM varno_ven.romaneio WHERE transbordo_carga = 1"), 0);
  EXPECT_GT(num("SELECT COUNT(DISTINCT trunc(data_emissao)) FROM varno_ven.pedido"), 2);
  // What the editor's pickers and checks read: states, carriers' entities, vehicles' plates
  // and capacities, the default carrier of a new manifest.
  EXPECT_EQ(num("SELECT COUNT(*) FROM varno_mat.estado"), 27);
  EXPECT_EQ(num("SELECT COUNT(*) FROM varno_ven.transportadora t WHERE NOT EXISTS "
                "(SELECT 1 FROM varno_ven.entidade e WHERE e.id_entidade = t.id_entidade AND e.ativa = 1)"),
            0);
  EXPECT_EQ(num("SELECT COUNT(*) FROM varno_fro.equipamento WHERE ativo_inativo = 'A' "
                "AND (numero_placa IS NULL OR uf_placa IS NULL OR NVL(capacidade_carga, 0) = 0)"),
            0);
  EXPECT_EQ(num("SELECT COUNT(*) FROM varno_ven.parametros WHERE sequencial_transportadora IS NULL"), 0);
  EXPECT_GT(num("SELECT COUNT(*) FROM varno_fin.feriado WHERE data > SYSDATE"), 0);
}

// The text colours of the list's rows (each seen while another row is the current one).
std::set<QRgb> coresDaLista(TF_Romaneio& l) {
  std::set<QRgb> out;
  const int n = l.Q_Romaneio.recordCount();
  for (bool ultima : {false, true}) {
    ultima ? l.Q_Romaneio.last() : l.Q_Romaneio.first();
    for (int r = 0; r < n; ++r) {
      QColor texto, fundo;
      l.CorDaLinha(r, texto, fundo);
      if (texto != QColor(Qt::white)) out.insert(texto.rgb());
    }
  }
  return out;
}

// The list the dispatcher opens (the first company, today) shows manifests being assembled,
// released and released for expedition; over the week also invoiced ones, and cancelled ones
// under "Cancelados": every colour of the legend.
// Runs before the tests that open and save the demo manifests (opening one in the first company
// sets LIBERADO to 1).
TEST_F(DemoDb, TheFirstCompanysListShowsEveryState) {
  ScriptedPrompts semPrompts;
  TF_Romaneio lista;
  F_Romaneio = &lista;
  lista.showForm();
  ASSERT_EQ(lista.Q_Empresa.fieldByName("CODIGO_EMPRESA").asFloat(), 1);
  const QRgb azul = QColor(Qt::blue).rgb(), verde = QColor(0, 128, 0).rgb(), preto = QColor(Qt::black).rgb(),
             vermelho = QColor(Qt::red).rgb();
  std::set<QRgb> hoje = coresDaLista(lista);
  EXPECT_TRUE(hoje.count(azul)) << "no manifest being assembled today";
  EXPECT_TRUE(hoje.count(verde)) << "no manifest released today";
  bool expedido = false;
  for (int r = 0; r < lista.Q_Romaneio.recordCount(); ++r)
    expedido = expedido || lista.Q_Romaneio.fieldByName("EXPEDIDO").asFloatAt(r) == 1;
  EXPECT_TRUE(expedido) << "no manifest released for expedition today";

  const QDate dia = QDate::currentDate();
  lista.OstrelDateTimeEdit1->setDate(dia.addDays(-2));
  lista.OstrelDateTimeEdit2->setDate(dia.addDays(1));
  lista.B_LocalizaClick();
  const std::set<QRgb> semana = coresDaLista(lista);
  for (QRgb c : {azul, verde, preto}) EXPECT_TRUE(semana.count(c)) << std::hex << c;
  lista.RB_Cancelados->setChecked(true);
  lista.B_LocalizaClick();
  ASSERT_GT(lista.Q_Romaneio.recordCount(), 0);
  EXPECT_EQ(coresDaLista(lista), std::set<QRgb>{vermelho});
  F_Romaneio = nullptr;
}

// The server runs in the machine's time zone, so the modal list opens on real clocks.
TEST_F(DemoDb, TheModalManifestListOpensOnTheMachinesClock) {
  ScriptedPrompts semPrompts;
  ScriptedModalRunner r;
  bool abriu = false;
  r.once("TF_Romaneio", [&](ui::Form& f) {
    abriu = true;
    f.setModalResult(ui::mrCancel);
  });
  executa_romaneio(nullptr, 1);
  EXPECT_TRUE(abriu);
}

// Qt's own buttons speak the host's language (Portuguese in the demo).
TEST_F(DemoDb, QtsOwnTextsArePortuguese) {
  EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), "Cancelar");
  // The period's calendar names months and days in Portuguese, whatever the machine's locale.
  ScriptedPrompts semPrompts;
  TF_Romaneio lista;
  F_Romaneio = &lista;
  lista.showForm();
  QDateEdit* periodo = lista.OstrelDateTimeEdit1;
  periodo->setCalendarPopup(true);
  periodo->setDate(QDate(2026, 12, 18));
  QCalendarWidget* cal = periodo->calendarWidget();
  cal->setCurrentPage(2026, 12);
  cal->show();
  auto* mes = cal->findChild<QToolButton*>(QStringLiteral("qt_calendar_monthbutton"));
  ASSERT_NE(mes, nullptr);
  EXPECT_EQ(mes->text().toLower(), "dezembro");
  EXPECT_EQ(cal->locale().dayName(1, QLocale::ShortFormat).toLower(), "seg.");
  cal->hide();
  F_Romaneio = nullptr;
}

struct Romaneio {
  double numero, empresa, dia;
  std::string situacao;
  double mestre;  // a transshipment child's master (the list shows it through the master)
};

std::vector<Romaneio> romaneiosDemo() {
  std::vector<Romaneio> out;
  db::withQuery([&](db::Query& q) {
    q.sql() = "SELECT SEQUENCIAL_ROMANEIO, CODIGO_EMPRESA, TRUNC(DATA) DIA, SITUACAO, "
              "NVL(SEQUENCIAL_ROMANEIO_MESTRE, 0) MESTRE FROM VARNO_VEN.ROMANEIO "
              "ORDER BY CODIGO_EMPRESA, SEQUENCIAL_ROMANEIO";
    q.open();
    for (; !q.eof(); q.next())
      out.push_back({q.fieldByName("SEQUENCIAL_ROMANEIO").asFloat(), q.fieldByName("CODIGO_EMPRESA").asFloat(),
                     q.fieldByName("DIA").asDateTime().days, q.fieldByName("SITUACAO").asString(), q.fieldByName("MESTRE").asFloat()});
  });
  return out;
}

// The row as it is, and as the editor saves it back untouched: in a company whose line of
// business is "FRIG" the editor binds its release box to EXPEDIDO and sets LIBERADO to 1 when it
// opens a manifest, so a manifest nobody opened yet (drawn "Em Montagem") comes back with LIBERADO 1.
std::string linhaJson(double romaneio) {
  return db::scalar("SELECT CAST(to_jsonb(r) AS TEXT) FROM varno_ven.romaneio r WHERE sequencial_romaneio = " +
                    std::to_string(static_cast<long>(romaneio)))
      .asString();
}
std::string linhaGravadaPeloEditor(double romaneio) {
  return db::scalar("SELECT CAST(jsonb_set(to_jsonb(r), '{liberado}', COALESCE(to_jsonb(CASE WHEN e.ramo_atividade = "
                    "'FRIG' THEN 1 ELSE r.liberado END), CAST('null' AS jsonb))) AS TEXT) FROM varno_ven.romaneio r "
                    "JOIN varno_fis.empresa e ON e.codigo_empresa = r.codigo_empresa WHERE r.sequencial_romaneio = " +
                    std::to_string(static_cast<long>(romaneio)))
      .asString();
}

TEST_F(DemoDb, EveryDemoManifestOpensInItsEditorAndSavesUnchanged) {
  const std::vector<Romaneio> todos = romaneiosDemo();
  ASSERT_GE(todos.size(), 5u);
  std::vector<double> filhos;
  for (const Romaneio& m : todos)
    if (m.mestre > 0) filhos.push_back(m.numero);
  ASSERT_FALSE(filhos.empty());
  for (const Romaneio& m : todos) {
    if (m.mestre > 0) continue;
    SCOPED_TRACE("manifest " + std::to_string(static_cast<long>(m.numero)));
    ScriptedPrompts semPrompts;  // any message fails
    TF_Romaneio lista;
    F_Romaneio = &lista;
    lista.showForm();
    lista.SelecionaEmpresa(m.empresa);
    const auto d = db::DateTime(m.dia).decode();
    lista.OstrelDateTimeEdit1->setDate(QDate(d.year, d.month, d.day));
    lista.OstrelDateTimeEdit2->setDate(QDate(d.year, d.month, d.day));
    lista.RB_Cancelados->setChecked(m.situacao == "C");
    lista.B_LocalizaClick();
    ASSERT_TRUE(lista.Q_Romaneio.locate("SEQUENCIAL_ROMANEIO", db::Value(m.numero)));
    const std::string antes = linhaGravadaPeloEditor(m.numero);
    ScriptedModalRunner r;
    bool abriu = false;
    r.once("F_Romaneio_Detalhe", [&](ui::Form& f) {
      abriu = true;
      auto& ed = static_cast<TF_Romaneio_Detalhe&>(f);
      // A master lists its transshipment children.
      std::erase_if(filhos, [&](double filho) {
        return ed.Q_RomaneioTransbordo.active() &&
               ed.Q_RomaneioTransbordo.locate("SEQUENCIAL_ROMANEIO", db::Value(filho));
      });
      if (ed.B_Grava->isEnabled())
        ed.B_Grava->click();
      else
        ed.B_Sair->click();
      EXPECT_FALSE(ed.isVisible());
    });
    lista.B_Altera->click();
    r.verify();
    EXPECT_TRUE(abriu);
    EXPECT_EQ(linhaJson(m.numero), antes);
    F_Romaneio = nullptr;
  }
  EXPECT_TRUE(filhos.empty()) << "transshipment children not shown by their master";
}

}  // namespace
}  // namespace varno::demo_test

namespace varno::demo_test {
namespace {

struct Pedido {
  double numero, empresa, regiao, emissao;
};

std::string linhaPedido(double pedido) {
  // What the user sees and saves; the audit stamps of a save may move.
  return db::scalar("SELECT CAST(row_to_json(x) AS TEXT) FROM (SELECT p.sequencial_pedido, p.codigo_cliente, "
                    "p.codigo_representante, p.sequencial_regiao_venda, p.sequencial_categoria_pedido, p.situacao, "
                    "p.fechado, p.sequencial_romaneio, p.valor_total, p.tipo_frete, p.sequencial_tabela_preco, "
                    "p.sequencial_condicao_pagamento, p.id_especie_cobranca, p.data_entrega, p.observacao "
                    "FROM varno_ven.pedido p WHERE p.sequencial_pedido = " +
                    std::to_string(static_cast<long>(pedido)) + ") x")
      .asString();
}

TEST_F(DemoDb, EveryDemoOrderOpensInItsEditorAndSavesUnchanged) {
  std::vector<Pedido> todos;
  db::withQuery([&](db::Query& q) {
    q.sql() = "SELECT SEQUENCIAL_PEDIDO, CODIGO_EMPRESA, SEQUENCIAL_REGIAO_VENDA, TRUNC(DATA_EMISSAO) EMISSAO "
              "FROM VARNO_VEN.PEDIDO ORDER BY SEQUENCIAL_PEDIDO";
    q.open();
    for (; !q.eof(); q.next())
      todos.push_back({q.fieldByName("SEQUENCIAL_PEDIDO").asFloat(), q.fieldByName("CODIGO_EMPRESA").asFloat(),
                       q.fieldByName("SEQUENCIAL_REGIAO_VENDA").asFloat(),
                       q.fieldByName("EMISSAO").asDateTime().days});
  });
  ASSERT_GE(todos.size(), 10u);
  int gravados = 0;
  for (const Pedido& p : todos) {
    SCOPED_TRACE("order " + std::to_string(static_cast<long>(p.numero)));
    ScriptedPrompts semPrompts;  // any message fails
    orders::TF_DigitacaoPedido lista;
    orders::F_DigitacaoPedido = &lista;
    lista.selecionaEmpresa(p.empresa);
    lista.ConsultaPedidoRomaneio(p.empresa, p.numero, p.regiao, db::DateTime(p.emissao));
    ASSERT_EQ(lista.MainTable.recordCount(), 1);
    lista.origem = QStringLiteral("CA");  // opened from the order list, where it may be saved
    const std::string antes = linhaPedido(p.numero);
    ScriptedModalRunner r;
    bool abriu = false;
    r.once("F_DigitacaoPedidoDetalhe", [&](ui::Form& f) {
      abriu = true;
      auto& ed = static_cast<orders::TF_DigitacaoPedidoDetalhe&>(f);
      if (ed.B_Grava->isEnabled()) {
        ++gravados;
        // an open order off any manifest is offered to be closed: the demo keeps it as it is
        if (lista.MainTable.fieldByName("FECHADO").asFloat() != 1 &&
            lista.MainTable.fieldByName("SEQUENCIAL_ROMANEIO").isNull())
          semPrompts.expect("Fechar o pedido?", ui::mrNo, ui::MsgKind::Confirmation);
        ed.B_Grava->click();
      } else {
        ed.B_Sair->click();
      }
      if (f.isVisible()) {
        ADD_FAILURE() << "the editor stayed open";
        f.setModalResult(ui::mrCancel);
      }
    });
    orders::AbreDetalhePedido(lista, false);
    r.verify();
    EXPECT_TRUE(abriu);
    EXPECT_EQ(linhaPedido(p.numero), antes);
    orders::F_DigitacaoPedido = nullptr;
  }
  EXPECT_GT(gravados, 0) << "no demo order could be saved";
}

}  // namespace
}  // namespace varno::demo_test

namespace varno::demo_test {
namespace {

// "Solicitar Crédito" of the order editor opens the credit request for the order's customer.
TEST_F(DemoDb, TheCreditRequestButtonOpensTheRequestForTheOrdersCustomer) {
  ScriptedPrompts semPrompts;
  orders::TF_DigitacaoPedido lista;
  orders::F_DigitacaoPedido = &lista;
  lista.selecionaEmpresa(1);
  const double hoje = db::scalar("SELECT TRUNC(SYSDATE) FROM DUAL").asDateTime().days;
  lista.ConsultaPedidoRomaneio(1, 5013, 1, db::DateTime(hoje));
  ASSERT_EQ(lista.MainTable.recordCount(), 1);
  lista.origem = QStringLiteral("CA");
  ScriptedModalRunner r;
  double cliente = 0;
  r.once("F_Solicita_Alteracao_Limite_Credito_Detalhe", [&](ui::Form& f) {
    auto& ed = static_cast<forms::TF_DetailGridBase&>(f);
    cliente = ed.MainTable->fieldByName("CODIGO_CLIENTE").asFloat();
    ed.MainTable->cancel();
    f.setModalResult(ui::mrCancel);
  });
  r.once("F_DigitacaoPedidoDetalhe", [&](ui::Form& f) {
    auto& ed = static_cast<orders::TF_DigitacaoPedidoDetalhe&>(f);
    ASSERT_TRUE(ed.B_SolicitaCredito->isVisible());
    ASSERT_TRUE(ed.B_SolicitaCredito->isEnabled());
    ed.B_SolicitaCredito->click();
    if (lista.MainTable.isEditing()) lista.MainTable.cancel();
    f.setModalResult(ui::mrCancel);
  });
  orders::AbreDetalhePedido(lista, false);
  r.verify();
  EXPECT_EQ(cliente, 104);
  orders::F_DigitacaoPedido = nullptr;
}

}  // namespace
}  // namespace varno::demo_test

namespace varno::demo_test {
namespace {

// The card-paid demo order shows its payment state, and its button opens the transactions.
TEST_F(DemoDb, TheCardPaymentButtonShowsTheOrdersTransactions) {
  ScriptedPrompts semPrompts;
  orders::TF_DigitacaoPedido lista;
  orders::F_DigitacaoPedido = &lista;
  lista.selecionaEmpresa(1);
  const double hoje = db::scalar("SELECT TRUNC(SYSDATE) FROM DUAL").asDateTime().days;
  lista.ConsultaPedidoRomaneio(1, 5005, 1, db::DateTime(hoje));
  ASSERT_EQ(lista.MainTable.recordCount(), 1);
  ScriptedModalRunner r;
  int transacoes = -1;
  r.once("F_HistoricoTransacaoPagamento", [&](ui::Form& f) {
    transacoes = static_cast<payment::TF_HistoricoTransacaoPagamento&>(f).Q_HistoricoTransacaoPagamento.recordCount();
    f.setModalResult(ui::mrOk);
  });
  r.once("F_DigitacaoPedidoDetalhe", [&](ui::Form& f) {
    auto& ed = static_cast<orders::TF_DigitacaoPedidoDetalhe&>(f);
    EXPECT_TRUE(ed.pnlSituacaoPagamento->isVisibleTo(&ed));
    EXPECT_TRUE(ed.btnSituacaoPagamento->isEnabled());
    ed.btnSituacaoPagamento->click();
    if (lista.MainTable.isEditing()) lista.MainTable.cancel();
    f.setModalResult(ui::mrCancel);
  });
  orders::AbreDetalhePedido(lista, false);
  r.verify();
  EXPECT_EQ(transacoes, 2);
  orders::F_DigitacaoPedido = nullptr;
}

}  // namespace
}  // namespace varno::demo_test

namespace varno::demo_test {
namespace {

// The export-warehouse manifest writes its warehouse file from the editor: one line of the
// fixed layout per item of its orders, the same bytes kept on the manifest.
TEST_F(DemoDb, TheExportManifestWritesItsWarehouseFile) {
  ScriptedPrompts p;
  TF_Romaneio lista;
  F_Romaneio = &lista;
  lista.showForm();
  double romaneio = 0;
  for (int r = 0; r < lista.Q_Romaneio.recordCount() && romaneio == 0; ++r)
    if (lista.Q_Romaneio.fieldByName("LOCAL_EXPEDICAO").asStringAt(r) == "A")
      romaneio = lista.Q_Romaneio.fieldByName("SEQUENCIAL_ROMANEIO").asFloatAt(r);
  ASSERT_GT(romaneio, 0) << "no manifest of today's list leaves from the export warehouse";
  ASSERT_TRUE(lista.Q_Romaneio.locate("SEQUENCIAL_ROMANEIO", db::Value(romaneio)));
  const std::string n = std::to_string(static_cast<long>(romaneio));
  const int itens = static_cast<int>(num("SELECT COUNT(*) FROM varno_ven.item_pedido i JOIN varno_ven.pedido p "
                                         "ON p.sequencial_pedido = i.sequencial_pedido WHERE p.local_expedicao = 'A' "
                                         "AND p.sequencial_romaneio = " + n));
  ASSERT_GE(itens, 2);
  QTemporaryDir pasta;
  ASSERT_TRUE(pasta.isValid());
  const QString arquivo = pasta.filePath(QString::fromStdString("Romaneio" + n + ".TXT"));
  ScriptedModalRunner r;
  r.once("F_Romaneio_Detalhe", [&](ui::Form& f) {
    auto& ed = static_cast<TF_Romaneio_Detalhe&>(f);
    ASSERT_TRUE(ed.btnSalvarArquivo->isEnabled());
    p.expectSaveFile(arquivo);
    p.expect(QStringLiteral("Arquivo Gerado com Sucesso! "), ui::mrOk, ui::MsgKind::Information);
    ed.btnSalvarArquivo->click();
    ed.B_Sair->click();
    if (f.isVisible()) f.setModalResult(ui::mrCancel);
  });
  lista.B_Altera->click();
  r.verify();
  p.verify();
  QFile f(arquivo);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray bytes = f.readAll();
  QList<QByteArray> linhas = bytes.split('\n');
  ASSERT_EQ(linhas.takeLast(), QByteArray());  // the last line ends too
  ASSERT_EQ(linhas.size(), itens);
  for (const QByteArray& l : linhas) {
    ASSERT_TRUE(l.endsWith('\r'));
    EXPECT_EQ(l.size() - 1, 165) << l.toStdString();
    EXPECT_EQ(l.mid(59, 20).trimmed().toStdString(), n);  // the load
  }
  EXPECT_EQ(num("SELECT octet_length(arquivo_gerado) FROM varno_ven.romaneio WHERE sequencial_romaneio = " + n),
            bytes.size());
  F_Romaneio = nullptr;
}

}  // namespace
}  // namespace varno::demo_test

namespace varno::demo_test {
namespace {

// Every demo item is stored the way the item screen stores it: a product by its key with its
// code, a measure, the quantity it was ordered with, and each order's total is its items'.
// Every item of an order still being entered goes through the item screen's "Grava" unchanged.
TEST_F(DemoDb, EveryDemoItemIsStoredAsTheItemScreenStoresIt) {
  EXPECT_EQ(num("SELECT COUNT(*) FROM varno_ven.item_pedido i LEFT JOIN varno_ven.produto p "
                "ON p.sequencial_produto = i.sequencial_produto WHERE p.codigo_produto IS DISTINCT FROM "
                "i.codigo_produto OR i.tipo_unidade_medida NOT IN ('U', 'P') OR i.quantidade_original IS NULL "
                "OR i.modo_embarque NOT IN ('L', 'B') OR i.valor_unitario IS NULL OR i.desconto IS NULL"),
            0);
  EXPECT_EQ(num("SELECT COUNT(*) FROM varno_ven.pedido p WHERE p.valor_total <> varno_ven.valor_pedido(p.sequencial_pedido)"),
            0);
  EXPECT_GT(num("SELECT COUNT(*) FROM varno_ven.item_pedido"), 10);

  // Every item of the first company not yet shipped nor invoiced, through the screen (its order
  // opened for the while: closed orders are read-only there). The second company's orders carry
  // a payment condition their customers are not given, which the header's save refuses.
  struct Item {
    double pedido, item, empresa, fechado;
  };
  std::vector<Item> itens;
  db::withQuery([&](db::Query& q) {
    q.sql() = "SELECT I.SEQUENCIAL_PEDIDO, I.SEQUENCIAL_ITEM_PEDIDO, P.CODIGO_EMPRESA, P.FECHADO "
              "FROM VARNO_VEN.ITEM_PEDIDO I JOIN VARNO_VEN.PEDIDO P ON P.SEQUENCIAL_PEDIDO = I.SEQUENCIAL_PEDIDO "
              "WHERE P.SITUACAO NOT IN ('F', 'C') AND NVL(I.EXPEDIDO, 0) = 0 AND P.CODIGO_EMPRESA = 1 ORDER BY 1, 2";
    q.open();
    for (; !q.eof(); q.next())
      itens.push_back({q.fieldByName("SEQUENCIAL_PEDIDO").asFloat(), q.fieldByName("SEQUENCIAL_ITEM_PEDIDO").asFloat(),
                       q.fieldByName("CODIGO_EMPRESA").asFloat(), q.fieldByName("FECHADO").asFloat()});
  });
  ASSERT_GE(itens.size(), 5u);
  const auto linha = [](double item) {
    return db::scalar("SELECT CAST(row_to_json(i) AS VARCHAR(4000)) FROM varno_ven.item_pedido i "
                      "WHERE sequencial_item_pedido = :I",
                      {{"I", db::Value(item)}})
        .asString();
  };
  const auto versao = [](double item) {  // the row's version: changes with every write
    return db::scalar("SELECT CAST(xmin AS VARCHAR(20)) FROM varno_ven.item_pedido WHERE sequencial_item_pedido = :I",
                      {{"I", db::Value(item)}})
        .asString();
  };
  for (const auto& [pedido, item, empresa, fechado] : itens) {
    SCOPED_TRACE("item " + std::to_string(static_cast<long>(item)));
    const std::string chavePedido = std::to_string(static_cast<long>(pedido));
    test::superExec("UPDATE varno_ven.pedido SET fechado = 0 WHERE sequencial_pedido = " + chavePedido);
    const std::string antes = linha(item), versaoAntes = versao(item);
    ScriptedPrompts semPrompts;
    orders::TF_DigitacaoPedido lista;
    orders::F_DigitacaoPedido = &lista;
    lista.selecionaEmpresa(empresa);
    lista.ConsultaPedidoRomaneio(empresa, pedido, 1,
                                 db::DateTime(db::scalar("SELECT TRUNC(DATA_EMISSAO) FROM VARNO_VEN.PEDIDO WHERE "
                                                         "SEQUENCIAL_PEDIDO = :P", {{"P", db::Value(pedido)}})
                                                  .asDateTime()));
    ASSERT_EQ(lista.MainTable.recordCount(), 1);
    lista.origem = QStringLiteral("CA");
    ScriptedModalRunner r;
    r.once("F_DigitacaoPedidoDetalhe", [&](ui::Form& f) {
      auto& ed = static_cast<orders::TF_DigitacaoPedidoDetalhe&>(f);
      ASSERT_TRUE(ed.Q_Item_Pedido.locate("SEQUENCIAL_ITEM_PEDIDO", db::Value(item)));
      r.once("F_DigitacaoPedidoDetalheProduto", [&](ui::Form& t) {
        static_cast<forms::TF_DetailGridBase&>(t).B_Grava->click();
        if (t.isVisible()) t.setModalResult(ui::mrCancel);
      });
      ed.B_Altera->click();
      if (lista.MainTable.isEditing()) lista.MainTable.cancel();
      f.setModalResult(ui::mrCancel);
    });
    orders::AbreDetalhePedido(lista, false);
    r.verify();
    EXPECT_NE(versao(item), versaoAntes) << "the screen wrote nothing";
    EXPECT_EQ(linha(item), antes);
    orders::F_DigitacaoPedido = nullptr;
    test::superExec("UPDATE varno_ven.pedido SET fechado = " + std::to_string(static_cast<int>(fechado)) +
                    " WHERE sequencial_pedido = " + chavePedido);
  }
}

}  // namespace
}  // namespace varno::demo_test
