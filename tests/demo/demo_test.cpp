// The demo data set as the product ships it: it loads on the schema, the manifest list opens
// on the machine's real clock, and every demo manifest opens in its editor and saves unchanged
// without a message.
#include <QCoreApplication>
#include <QDateEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <algorithm>
#include <memory>

#include "DemoFixture.h"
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

std::string linha(double romaneio) {
  return db::scalar("SELECT CAST(row_to_json(r) AS TEXT) FROM varno_ven.romaneio r WHERE sequencial_romaneio = " +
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
    const std::string antes = linha(m.numero);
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
    EXPECT_EQ(linha(m.numero), antes);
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
