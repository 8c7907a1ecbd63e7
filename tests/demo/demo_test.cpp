// The demo data set as the product ships it: it loads on the schema, the manifest list opens
// on the machine's real clock, and every demo record (manifest, transshipment child, order, item,
// price release, credit request) opens in its editor and saves unchanged without a message; every
// manifest released from the warehouse writes its warehouse file.
#include <QCalendarWidget>
#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QDateEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>
#include <QDate>
#include <algorithm>
#include <map>
#include <set>
#include <memory>
#include <optional>

#include "DemoFixture.h"
#include "TestDb.h"
#include "approvals/U_LiberacaoPreco.h"
#include "approvals/U_LiberacaoPrecoDetalhe.h"
#include "approvals/U_Solicita_Alteracao_Limite_Credito.h"
#include "approvals/U_Solicita_Alteracao_Limite_Credito_Detalhe.h"
#include "forms/C_DetailGridBase.h"
#include "host/varno_library.h"
#include "manifests/U_Romaneio.h"
#include "manifests/U_RomaneioTransbordo.h"
#include "manifests/U_Romaneio_Detalhe.h"
#include "orders/U_DigitacaoPedido.h"
#include "orders/U_DigitacaoPedidoDetalhe.h"
#include "payment/U_HistoricoTransacaoPagamento.h"
#include "platform/db/Query.h"
#include "platform/ui/DbControls.h"
#include "platform/ui/NumEdit.h"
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
  // Delivery sectors: a code of digits that fits the warehouse file's twenty, one sector per code
  // (the manifest's sector field finds the sector by it).
  EXPECT_EQ(num("SELECT COUNT(*) FROM varno_ven.setor_entrega WHERE codigo_setor_entrega IS NULL "
                "OR NOT regexp_like(codigo_setor_entrega, '^[0-9]{1,20}$')"),
            0);
  EXPECT_EQ(num("SELECT COUNT(*) - COUNT(DISTINCT codigo_setor_entrega) FROM varno_ven.setor_entrega"), 0);
  // A customer's sector serves the customer's city (the assembly's sector page orders by it).
  EXPECT_EQ(num("SELECT COUNT(*) FROM varno_fin.cliente c WHERE c.id_setor_entrega IS NOT NULL AND NOT EXISTS "
                "(SELECT 1 FROM varno_ven.setor_entrega_cidade s WHERE s.id_setor_entrega = c.id_setor_entrega "
                "AND s.id_cidade = c.id_cidade)"),
            0);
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
  lista.componentRef<QDateEdit>("OstrelDateTimeEdit1").setDate(dia.addDays(-2));
  lista.componentRef<QDateEdit>("OstrelDateTimeEdit2").setDate(dia.addDays(1));
  lista.B_LocalizaClick();
  const std::set<QRgb> semana = coresDaLista(lista);
  for (QRgb c : {azul, verde, preto}) EXPECT_TRUE(semana.count(c)) << std::hex << c;
  lista.componentRef<QRadioButton>("RB_Cancelados").setChecked(true);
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
  QDateEdit* periodo = &lista.componentRef<QDateEdit>("OstrelDateTimeEdit1");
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

// The warehouse file of a manifest as "Salvar Arquivo" wrote it: one line per item (and per
// reservation row) of its orders leaving from the warehouse, each of the fixed width with the
// load and the manifest's delivery sector (twenty digits, zeros without a sector) in their
// columns, and the same bytes kept on the manifest.
void confereArquivoArmazem(const QString& arquivo, double romaneio) {
  const std::string n = std::to_string(static_cast<long>(romaneio));
  const int linhasEsperadas = static_cast<int>(db::scalar(
      "SELECT COUNT(*) FROM varno_ven.item_pedido i JOIN varno_ven.pedido p ON p.sequencial_pedido = "
      "i.sequencial_pedido LEFT JOIN varno_ven.estoque_reservado er ON er.sequencial_item_pedido = "
      "i.sequencial_item_pedido WHERE p.local_expedicao = 'A' AND p.sequencial_romaneio = " + n).asFloat());
  const std::string setor = db::scalar("SELECT NVL(MAX(s.codigo_setor_entrega), '0') FROM varno_ven.romaneio r LEFT "
                                       "JOIN varno_ven.setor_entrega s ON s.id_setor_entrega = r.id_setor_entrega "
                                       "WHERE r.sequencial_romaneio = " + n).asString();
  QFile f(arquivo);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << arquivo.toStdString();
  const QByteArray bytes = f.readAll();
  QList<QByteArray> linhas = bytes.split('\n');
  ASSERT_EQ(linhas.takeLast(), QByteArray());  // the last line ends too
  ASSERT_EQ(linhas.size(), linhasEsperadas);
  for (const QByteArray& l : linhas) {
    ASSERT_TRUE(l.endsWith('\r'));
    EXPECT_EQ(l.size() - 1, 165) << l.toStdString();
    EXPECT_EQ(l.mid(59, 20).trimmed().toStdString(), n);  // the load
    EXPECT_EQ(l.mid(103, 20).toStdString(), std::string(20 - std::min<size_t>(20, setor.size()), '0') + setor);
  }
  EXPECT_EQ(db::scalar("SELECT octet_length(arquivo_gerado) FROM varno_ven.romaneio WHERE sequencial_romaneio = " + n)
                .asFloat(),
            bytes.size());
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
// The copy of the warehouse file kept on the row is left out: writing the file stores it.
std::string linhaJson(double romaneio) {
  return db::scalar("SELECT CAST(to_jsonb(r) - 'arquivo_gerado' AS TEXT) FROM varno_ven.romaneio r "
                    "WHERE sequencial_romaneio = " +
                    std::to_string(static_cast<long>(romaneio)))
      .asString();
}
std::string linhaGravadaPeloEditor(double romaneio) {
  return db::scalar("SELECT CAST(jsonb_set(to_jsonb(r) - 'arquivo_gerado', '{liberado}', COALESCE(to_jsonb(CASE WHEN "
                    "e.ramo_atividade = 'FRIG' THEN 1 ELSE r.liberado END), CAST('null' AS jsonb))) AS TEXT) FROM "
                    "varno_ven.romaneio r "
                    "JOIN varno_fis.empresa e ON e.codigo_empresa = r.codigo_empresa WHERE r.sequencial_romaneio = " +
                    std::to_string(static_cast<long>(romaneio)))
      .asString();
}

// Every manifest opens in its editor and saves unchanged; a transshipment child through its
// master's "Altera Romaneio Transbordo". Where the editor offers "Salvar Arquivo" on a manifest
// released for expedition, the warehouse file is written.
TEST_F(DemoDb, EveryDemoManifestOpensInItsEditorAndSavesUnchanged) {
  const std::vector<Romaneio> todos = romaneiosDemo();
  ASSERT_GE(todos.size(), 5u);
  std::set<double> filhos, filhosGravados;
  for (const Romaneio& m : todos)
    if (m.mestre > 0) filhos.insert(m.numero);
  ASSERT_FALSE(filhos.empty());
  std::map<double, std::string> filhosAntes;
  for (double filho : filhos) filhosAntes[filho] = linhaJson(filho);
  QTemporaryDir pasta;
  ASSERT_TRUE(pasta.isValid());
  int arquivos = 0;
  for (const Romaneio& m : todos) {
    if (m.mestre > 0) continue;
    SCOPED_TRACE("manifest " + std::to_string(static_cast<long>(m.numero)));
    ScriptedPrompts semPrompts;  // any message fails
    TF_Romaneio lista;
    F_Romaneio = &lista;
    lista.showForm();
    lista.SelecionaEmpresa(m.empresa);
    const auto d = db::DateTime(m.dia).decode();
    lista.componentRef<QDateEdit>("OstrelDateTimeEdit1").setDate(QDate(d.year, d.month, d.day));
    lista.componentRef<QDateEdit>("OstrelDateTimeEdit2").setDate(QDate(d.year, d.month, d.day));
    lista.componentRef<QRadioButton>("RB_Cancelados").setChecked(m.situacao == "C");
    lista.B_LocalizaClick();
    ASSERT_TRUE(lista.Q_Romaneio.locate("SEQUENCIAL_ROMANEIO", db::Value(m.numero)));
    const std::string antes = linhaGravadaPeloEditor(m.numero);
    const QString arquivo = pasta.filePath(QStringLiteral("Romaneio%1.TXT").arg(static_cast<long>(m.numero)));
    bool escreveu = false;
    ScriptedModalRunner r;
    bool abriu = false;
    r.once("F_Romaneio_Detalhe", [&](ui::Form& f) {
      abriu = true;
      auto& ed = static_cast<TF_Romaneio_Detalhe&>(f);
      // The warehouse file, where the editor offers it for a manifest released for expedition.
      if (ed.componentRef<QPushButton>("btnSalvarArquivo").isEnabled() &&
          ed.componentRef<QPushButton>("btnSalvarArquivo").isVisibleTo(&ed) &&
          lista.Q_Romaneio.fieldByName("EXPEDIDO").asFloat() == 1) {
        semPrompts.expectSaveFile(arquivo);
        semPrompts.expect(QStringLiteral("Arquivo Gerado com Sucesso! "), ui::mrOk, ui::MsgKind::Information);
        ed.componentRef<QPushButton>("btnSalvarArquivo").click();
        semPrompts.verify();
        escreveu = true;
      }
      // Its transshipment children, each in the child's editor, saved unchanged.
      if (ed.Q_RomaneioTransbordo.active())
        for (double filho : filhos) {
          if (!ed.Q_RomaneioTransbordo.locate("SEQUENCIAL_ROMANEIO", db::Value(filho))) continue;
          SCOPED_TRACE("child " + std::to_string(static_cast<long>(filho)));
          ed.componentRef<QTabWidget>("PageControl1").setCurrentWidget(&ed.componentRef<QWidget>("TabTransbordo"));
          ASSERT_TRUE(ed.componentRef<QPushButton>("b_montagem").isEnabled());
          r.once("F_Romaneio_Detalhe_Transbordo", [&](ui::Form& t) {
            auto& filhoEd = static_cast<TF_Romaneio_Detalhe_Transbordo&>(t);
            EXPECT_TRUE(filhoEd.B_Grava->isEnabled());
            filhoEd.B_Grava->click();
            if (t.isVisible()) {
              ADD_FAILURE() << "the child's editor stayed open";
              t.setModalResult(ui::mrCancel);
            } else {
              filhosGravados.insert(filho);
            }
          });
          ed.componentRef<QPushButton>("b_montagem").click();
        }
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
    if (escreveu) {
      ++arquivos;
      confereArquivoArmazem(arquivo, m.numero);
    }
    F_Romaneio = nullptr;
  }
  EXPECT_EQ(filhosGravados, filhos) << "transshipment children not opened and saved through their master";
  for (const auto& [filho, antes] : filhosAntes) EXPECT_EQ(linhaJson(filho), antes) << filho;
  EXPECT_EQ(arquivos, num("SELECT COUNT(*) FROM varno_ven.romaneio WHERE local_expedicao IN ('A', 'M') AND expedido = 1 "
                          "AND NVL(situacao, 'A') <> 'C' AND sequencial_romaneio_mestre IS NULL"));
  EXPECT_GT(arquivos, 0) << "no demo manifest writes its warehouse file";
}

}  // namespace
}  // namespace varno::demo_test

namespace varno::demo_test {
namespace {

struct Pedido {
  double numero, empresa, regiao, emissao, fechado;
  bool faturado;  // invoiced or cancelled: the editor only shows it
};

std::string linhaPedido(double pedido) {
  // What the user sees and saves; the audit stamps of a save may move.
  return db::scalar("SELECT CAST(row_to_json(x) AS TEXT) FROM (SELECT p.sequencial_pedido, p.codigo_cliente, "
                    "p.codigo_representante, p.sequencial_regiao_venda, p.sequencial_categoria_pedido, p.situacao, "
                    "p.fechado, p.sequencial_romaneio, p.valor_total, p.tipo_frete, p.sequencial_tabela_preco, "
                    "p.sequencial_condicao_pagamento, p.id_especie_cobranca, p.data_entrega, p.observacao, "
                    "p.local_expedicao, p.codigo_modalidade_frete, p.situacao_sintegra "
                    "FROM varno_ven.pedido p WHERE p.sequencial_pedido = " +
                    std::to_string(static_cast<long>(pedido)) + ") x")
      .asString();
}

std::vector<Pedido> pedidosDemo() {
  std::vector<Pedido> todos;
  db::withQuery([&](db::Query& q) {
    q.sql() = "SELECT P.SEQUENCIAL_PEDIDO, P.CODIGO_EMPRESA, P.SEQUENCIAL_REGIAO_VENDA, TRUNC(P.DATA_EMISSAO) EMISSAO, "
              "NVL(P.FECHADO, 0) FECHADO, CASE WHEN P.SITUACAO IN ('F', 'C') OR EXISTS (SELECT 1 FROM "
              "VARNO_MAT.NOTA_SAIDA N WHERE N.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO) THEN 1 ELSE 0 END FATURADO "
              "FROM VARNO_VEN.PEDIDO P ORDER BY P.SEQUENCIAL_PEDIDO";
    q.open();
    for (; !q.eof(); q.next())
      todos.push_back({q.fieldByName("SEQUENCIAL_PEDIDO").asFloat(), q.fieldByName("CODIGO_EMPRESA").asFloat(),
                       q.fieldByName("SEQUENCIAL_REGIAO_VENDA").asFloat(), q.fieldByName("EMISSAO").asDateTime().days,
                       q.fieldByName("FECHADO").asFloat(), q.fieldByName("FATURADO").asFloat() == 1});
  });
  return todos;
}

// A closed order is read-only in its editor: it is opened for the while (as "Reabrir" does) so
// that its header goes through every rule of the save, and closed again afterwards.
class PedidoAbertoParaTeste {
 public:
  PedidoAbertoParaTeste(double pedido, double fechado) : chave_(std::to_string(static_cast<long>(pedido))), fechado_(fechado) {
    if (fechado_ == 1) test::superExec("UPDATE varno_ven.pedido SET fechado = 0 WHERE sequencial_pedido = " + chave_);
  }
  ~PedidoAbertoParaTeste() {
    if (fechado_ == 1) test::superExec("UPDATE varno_ven.pedido SET fechado = 1 WHERE sequencial_pedido = " + chave_);
  }

 private:
  std::string chave_;
  double fechado_;
};

// Every demo order opens in its editor; every one not invoiced goes through the header's save
// (all its rules) unchanged, and an invoiced one is shown read-only.
TEST_F(DemoDb, EveryDemoOrderOpensInItsEditorAndSavesUnchanged) {
  const std::vector<Pedido> todos = pedidosDemo();
  ASSERT_GE(todos.size(), 10u);
  std::set<double> empresas;
  for (const Pedido& p : todos) {
    SCOPED_TRACE("order " + std::to_string(static_cast<long>(p.numero)));
    const std::string antes = linhaPedido(p.numero);
    {
      std::optional<PedidoAbertoParaTeste> aberto;
      if (!p.faturado) aberto.emplace(p.numero, p.fechado);
      ScriptedPrompts semPrompts;  // any message fails
      // The list is created on the session's company, as a manifest's "Detalhes do Pedido" does;
      // the order's own company is what it holds and the editor shows.
      orders::TF_DigitacaoPedido lista;
      orders::F_DigitacaoPedido = &lista;
      lista.ConsultaPedidoRomaneio(p.empresa, p.numero, p.regiao, db::DateTime(p.emissao));
      ASSERT_EQ(lista.MainTable.recordCount(), 1);
      lista.origem = QStringLiteral("CA");  // opened from the order list, where it may be saved
      ScriptedModalRunner r;
      bool abriu = false, gravou = false;
      r.once("F_DigitacaoPedidoDetalhe", [&](ui::Form& f) {
        abriu = true;
        auto& ed = static_cast<orders::TF_DigitacaoPedidoDetalhe&>(f);
        EXPECT_TRUE(ed.componentRef<ui::DbText>("DBText14").text().startsWith(
            QStringLiteral("(%1) ").arg(static_cast<int>(p.empresa), 2, 10, QChar('0'))))
            << ed.componentRef<ui::DbText>("DBText14").text().toStdString();
        EXPECT_EQ(ed.componentRef<QToolButton>("B_Grava").isEnabled(), !p.faturado);
        if (ed.componentRef<QToolButton>("B_Grava").isEnabled()) {
          // an open order off any manifest is offered to be closed: the demo keeps it as it is
          if (lista.MainTable.fieldByName("SEQUENCIAL_ROMANEIO").isNull())
            semPrompts.expect("Fechar o pedido?", ui::mrNo, ui::MsgKind::Confirmation);
          ed.componentRef<QToolButton>("B_Grava").click();
          gravou = !f.isVisible();
        } else {
          ed.componentRef<QToolButton>("B_Sair").click();
        }
        if (f.isVisible()) {
          ADD_FAILURE() << "the editor stayed open";
          if (lista.MainTable.isEditing()) lista.MainTable.cancel();
          f.setModalResult(ui::mrCancel);
        }
      });
      orders::AbreDetalhePedido(lista, false);
      r.verify();
      semPrompts.verify();
      EXPECT_TRUE(abriu);
      EXPECT_EQ(gravou, !p.faturado);
      if (gravou) empresas.insert(p.empresa);
      orders::F_DigitacaoPedido = nullptr;
    }
    EXPECT_EQ(linhaPedido(p.numero), antes);
  }
  EXPECT_EQ(empresas, (std::set<double>{1, 2})) << "orders of both companies go through the save";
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
  listaNoPedido(lista, 5013);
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
    ASSERT_TRUE(ed.componentRef<QPushButton>("B_SolicitaCredito").isVisible());
    ASSERT_TRUE(ed.componentRef<QPushButton>("B_SolicitaCredito").isEnabled());
    ed.componentRef<QPushButton>("B_SolicitaCredito").click();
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
    EXPECT_TRUE(ed.componentRef<QFrame>("pnlSituacaoPagamento").isVisibleTo(&ed));
    EXPECT_TRUE(ed.componentRef<QPushButton>("btnSituacaoPagamento").isEnabled());
    ed.componentRef<QPushButton>("btnSituacaoPagamento").click();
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
  ASSERT_GE(num("SELECT COUNT(*) FROM varno_ven.item_pedido i JOIN varno_ven.pedido p ON p.sequencial_pedido = "
                "i.sequencial_pedido WHERE p.local_expedicao = 'A' AND p.sequencial_romaneio = " + n),
            2);
  QTemporaryDir pasta;
  ASSERT_TRUE(pasta.isValid());
  const QString arquivo = pasta.filePath(QString::fromStdString("Romaneio" + n + ".TXT"));
  ScriptedModalRunner r;
  r.once("F_Romaneio_Detalhe", [&](ui::Form& f) {
    auto& ed = static_cast<TF_Romaneio_Detalhe&>(f);
    ASSERT_TRUE(ed.componentRef<QPushButton>("btnSalvarArquivo").isEnabled());
    p.expectSaveFile(arquivo);
    p.expect(QStringLiteral("Arquivo Gerado com Sucesso! "), ui::mrOk, ui::MsgKind::Information);
    ed.componentRef<QPushButton>("btnSalvarArquivo").click();
    ed.B_Sair->click();
    if (f.isVisible()) f.setModalResult(ui::mrCancel);
  });
  lista.B_Altera->click();
  r.verify();
  p.verify();
  confereArquivoArmazem(arquivo, romaneio);
  // The manifest leaves from its sector: the lines carry the sector's code.
  EXPECT_FALSE(db::scalar("SELECT id_setor_entrega FROM varno_ven.romaneio WHERE sequencial_romaneio = " + n).isNull());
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

  // Every item opens in the item screen from its order's editor; every item of an order not
  // invoiced goes through the screen's save unchanged (its order opened for the while: closed
  // orders are read-only there), an invoiced one is only looked at. Saving a shipped item sold by
  // the kilo stores the weight read as its average weight, as the item screen does.
  const auto linha = [](double item) {
    return db::scalar("SELECT CAST(row_to_json(i) AS VARCHAR(4000)) FROM varno_ven.item_pedido i "
                      "WHERE sequencial_item_pedido = :I",
                      {{"I", db::Value(item)}})
        .asString();
  };
  const auto comoATelaGrava = [](double item) {
    return db::scalar("SELECT CAST(jsonb_set(to_jsonb(i), '{peso_medio_estoque}', to_jsonb(CASE WHEN i.expedido = 1 "
                      "AND i.tipo_unidade_medida = 'P' AND EXISTS (SELECT 1 FROM varno_ven.item_pedido_lote l WHERE "
                      "l.sequencial_item_pedido = i.sequencial_item_pedido) THEN CAST(i.quantidade_peso AS NUMERIC(15, 4)) ELSE "
                      "i.peso_medio_estoque END)) AS VARCHAR(4000)) FROM varno_ven.item_pedido i "
                      "WHERE sequencial_item_pedido = :I",
                      {{"I", db::Value(item)}})
        .asString();
  };
  const auto gravado = [](double item) {
    return db::scalar("SELECT CAST(to_jsonb(i) AS VARCHAR(4000)) FROM varno_ven.item_pedido i "
                      "WHERE sequencial_item_pedido = :I",
                      {{"I", db::Value(item)}})
        .asString();
  };
  const auto versao = [](double item) {  // the row's version: changes with every write
    return db::scalar("SELECT CAST(xmin AS VARCHAR(20)) FROM varno_ven.item_pedido WHERE sequencial_item_pedido = :I",
                      {{"I", db::Value(item)}})
        .asString();
  };
  int listados = 0, gravados = 0;
  for (const Pedido& p : pedidosDemo()) {
    SCOPED_TRACE("order " + std::to_string(static_cast<long>(p.numero)));
    std::vector<double> itens;
    db::withQuery([&](db::Query& q) {
      q.sql() = "SELECT SEQUENCIAL_ITEM_PEDIDO FROM VARNO_VEN.ITEM_PEDIDO WHERE SEQUENCIAL_PEDIDO = :P ORDER BY 1";
      q.paramByName("P").setAsFloat(p.numero);
      q.open();
      for (; !q.eof(); q.next()) itens.push_back(q.field(0).asFloat());
    });
    std::optional<PedidoAbertoParaTeste> aberto;
    if (!p.faturado) aberto.emplace(p.numero, p.fechado);
    ScriptedPrompts semPrompts;
    orders::TF_DigitacaoPedido lista;
    orders::F_DigitacaoPedido = &lista;
    lista.selecionaEmpresa(p.empresa);
    lista.ConsultaPedidoRomaneio(p.empresa, p.numero, p.regiao, db::DateTime(p.emissao));
    ASSERT_EQ(lista.MainTable.recordCount(), 1);
    lista.origem = QStringLiteral("CA");
    ScriptedModalRunner r;
    r.once("F_DigitacaoPedidoDetalhe", [&](ui::Form& f) {
      auto& ed = static_cast<orders::TF_DigitacaoPedidoDetalhe&>(f);
      for (double item : itens) {
        SCOPED_TRACE("item " + std::to_string(static_cast<long>(item)));
        ASSERT_TRUE(ed.Q_Item_Pedido.locate("SEQUENCIAL_ITEM_PEDIDO", db::Value(item)));
        ++listados;
        const std::string antes = p.faturado ? linha(item) : comoATelaGrava(item), versaoAntes = versao(item);
        bool abriu = false;
        r.once("F_DigitacaoPedidoDetalheProduto", [&](ui::Form& t) {
          abriu = true;
          auto& tela = static_cast<forms::TF_DetailGridBase&>(t);
          if (p.faturado) {
            // The invoiced item is only looked at: leaving it unchanged asks nothing.
            tela.B_Sair->click();
          } else {
            tela.B_Grava->click();
          }
          if (t.isVisible()) {
            ADD_FAILURE() << "the item screen stayed open";
            t.setModalResult(ui::mrCancel);
          }
        });
        ed.componentRef<QPushButton>("B_Altera").click();
        EXPECT_TRUE(abriu);
        if (p.faturado) {
          EXPECT_EQ(versao(item), versaoAntes) << "an invoiced item was written";
          EXPECT_EQ(linha(item), antes);
        } else {
          EXPECT_NE(versao(item), versaoAntes) << "the screen wrote nothing";
          EXPECT_EQ(gravado(item), antes);
          ++gravados;
        }
      }
      if (lista.MainTable.isEditing()) lista.MainTable.cancel();
      f.setModalResult(ui::mrCancel);
    });
    orders::AbreDetalhePedido(lista, false);
    r.verify();
    orders::F_DigitacaoPedido = nullptr;
  }
  EXPECT_EQ(listados, num("SELECT COUNT(*) FROM varno_ven.item_pedido"));
  EXPECT_EQ(gravados, num("SELECT COUNT(*) FROM varno_ven.item_pedido i JOIN varno_ven.pedido p ON p.sequencial_pedido "
                          "= i.sequencial_pedido WHERE p.situacao NOT IN ('F', 'C') AND NOT EXISTS (SELECT 1 FROM "
                          "varno_mat.nota_saida n WHERE n.sequencial_pedido = p.sequencial_pedido)"));
}

}  // namespace
}  // namespace varno::demo_test

namespace varno::demo_test {
namespace {

std::vector<std::pair<double, double>> chaves(const std::string& sql) {
  std::vector<std::pair<double, double>> out;
  db::withQuery([&](db::Query& q) {
    q.sql() = sql;
    q.open();
    for (; !q.eof(); q.next()) out.emplace_back(q.field(0).asFloat(), q.field(1).asFloat());
  });
  return out;
}

// Every price release opens in the release editor from its company's list and saves unchanged
// (the approval bands of the user who saves accept it).
TEST_F(DemoDb, EveryDemoPriceReleaseOpensInItsEditorAndSavesUnchanged) {
  const auto liberacoes = chaves("SELECT ID_LIBERACAO_PRECO, CODIGO_EMPRESA FROM VARNO_VEN.LIBERACAO_PRECO ORDER BY 1");
  ASSERT_FALSE(liberacoes.empty());
  const auto linha = [](double id) {
    return db::scalar("SELECT CAST(to_jsonb(l) AS VARCHAR(4000)) FROM varno_ven.liberacao_preco l "
                      "WHERE id_liberacao_preco = :I",
                      {{"I", db::Value(id)}})
        .asString();
  };
  for (const auto& [id, empresa] : liberacoes) {
    SCOPED_TRACE("price release " + std::to_string(static_cast<long>(id)));
    ScriptedPrompts semPrompts;
    approvals::TF_LiberacaoPreco lista;
    approvals::F_LiberacaoPreco = &lista;
    lista.SetEmpresa(empresa);
    lista.B_LocalizaClick();
    ASSERT_TRUE(lista.MainTable.locate("ID_LIBERACAO_PRECO", db::Value(id)));
    const std::string antes = linha(id);
    ScriptedModalRunner r;
    bool gravou = false;
    r.once("F_LiberacaoPrecoDetalhe", [&](ui::Form& f) {
      static_cast<approvals::TF_LiberacaoPrecoDetalhe&>(f).B_Grava->click();
      gravou = !f.isVisible();
      if (f.isVisible()) f.setModalResult(ui::mrCancel);
    });
    lista.B_NovoClick(lista.B_Altera);
    r.verify();
    EXPECT_TRUE(gravou);
    EXPECT_EQ(linha(id), antes);
    approvals::F_LiberacaoPreco = nullptr;
  }
}

// Every credit-limit request opens in its editor from the list of its period; one still open
// saves unchanged, an approved one is only shown.
TEST_F(DemoDb, EveryDemoCreditRequestOpensInItsEditorAndSavesUnchanged) {
  const auto pedidos = chaves("SELECT ID_LIMITE_SOLICITACAO, TRUNC(DATA) FROM VARNO_FIN.LIMITE_SOLICITACAO ORDER BY 1");
  ASSERT_FALSE(pedidos.empty());
  const auto linha = [](double id) {
    return db::scalar("SELECT CAST(to_jsonb(l) AS VARCHAR(4000)) FROM varno_fin.limite_solicitacao l "
                      "WHERE id_limite_solicitacao = :I",
                      {{"I", db::Value(id)}})
        .asString();
  };
  int gravados = 0;
  for (const auto& [id, dia] : pedidos) {
    SCOPED_TRACE("credit request " + std::to_string(static_cast<long>(id)));
    ScriptedPrompts semPrompts;
    approvals::TF_Solicita_Alteracao_Limite_Credito lista;
    const auto d = db::DateTime(dia).decode();
    lista.edtDataInicial->setDate(QDate(d.year, d.month, d.day));
    lista.edtDataFinal->setDate(QDate(d.year, d.month, d.day));
    lista.edtCliente->setValue(0);
    lista.B_LocalizaClick();
    ASSERT_TRUE(lista.MainTable.locate("ID_LIMITE_SOLICITACAO", db::Value(id)));
    const bool aprovado = lista.MainTable.fieldByName("SITUACAO").asString() == "A";
    const std::string antes = linha(id);
    ScriptedModalRunner r;
    bool fechou = false;
    r.once("F_Solicita_Alteracao_Limite_Credito_Detalhe", [&](ui::Form& f) {
      auto& ed = static_cast<approvals::TF_Solicita_Alteracao_Limite_Credito_Detalhe&>(f);
      EXPECT_EQ(ed.B_Grava->isEnabled(), !aprovado);
      if (ed.B_Grava->isEnabled()) {
        ed.B_Grava->click();
        if (!f.isVisible()) ++gravados;
      } else {
        ed.B_Sair->click();
      }
      fechou = !f.isVisible();
      if (f.isVisible()) f.setModalResult(ui::mrCancel);
    });
    lista.B_AlteraClick();
    r.verify();
    EXPECT_TRUE(fechou);
    EXPECT_EQ(linha(id), antes);
  }
  EXPECT_EQ(gravados, num("SELECT COUNT(*) FROM varno_fin.limite_solicitacao WHERE situacao <> 'A'"));
}

}  // namespace
}  // namespace varno::demo_test
