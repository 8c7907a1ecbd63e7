// The order-entry manifest forms: orders put on a manifest and taken off it one statement at a
// time, the loading order, the Marchant rule, the overdue-customer check with the supervisor's
// release, the freight check when sending, and the loading variant's differences.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <future>
#include <map>
#include <memory>

#include "Fixture.h"
#include "TestDb.h"
#include "common/U_Login_Confirmacao.h"
#include "forms/U_PesquisaGlobal.h"
#include "lookup/U_ExpedicaoNovoConsultaClienteSefaz.h"
#include "manifests/U_AdicionaPedidoRomaneio.h"
#include "manifests/U_AdicionaPedidoRomaneioCarregamento.h"
#include "manifests/U_DigitacaoPedidoSelecionaRomaneio.h"
#include "manifests/U_MovimentoPedido.h"
#include "orders/U_DigitacaoPedido.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/ui/Abort.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/FormBinding.h"
#include "platform/ui/testing/ScriptedPrompts.h"

using namespace varno;
using namespace varno::manifests;
using uitest::ScriptedModalRunner;
using uitest::ScriptedPrompts;

namespace {

// Text of the refusal when Marchant orders would have to share a manifest, used for both the plain
// and the loading form. The spaces at both ends and before the exclamation mark belong to the
// message. The notice for a mixed selection is worded differently and is spelled out in its own
// test.
const QString kMarchant =
    QString::fromUtf8(" É necessário criar um Romaneio para cada Pedido de Representante do tipo Marchant ! ");

// Session user VENDEDOR. Company 901 (plain form): orders 9101-9103 of customer 91, 9104 of the
// overdue customer 92, 9105-9106 of the Marchant agent, 9107 with another freight modality,
// 9108 invoiced on manifest 9190 of another user. Company 902 (loading form): 9201-9202 with
// cost object 5, 9203 with cost object 6.
class AdicionaPedido : public ::testing::Test {
 protected:
  // One session serves the whole suite, because logging in for each test would gain nothing: SetUp
  // resets the rows. It is logged in as VENDEDOR, so the rights the forms check are those of that
  // user, while the tests write their rows through superExec.
  static void SetUpTestSuite() {
    conn_ = new db::Connection("Data_Base");
    conn_->setParamLines({"SERVER NAME=" + test::host() + ":" + test::port(), "DATABASE NAME=" + test::databaseName(),
                          "USER NAME=VENDEDOR", "PASSWORD=" + test::password("VENDEDOR"), "LANGUAGE=1"});
    conn_->open();
  }
  // By now TearDown has destroyed the forms of the last test, so no dataset still uses the
  // connection when it is deleted.
  static void TearDownTestSuite() {
    delete conn_;
    conn_ = nullptr;
  }
  // Rebuilds the starting state in three steps whose order matters: master data and manifest 9190,
  // then the orders that refer to them, then the order list. A test may therefore change or delete
  // its orders and manifests freely.
  void SetUp() override {
    // Items go before orders and orders before manifests, so that no row loses the one it points
    // to. Manifests are deleted by company because the forms generate their keys. Rows inserted
    // with ON CONFLICT DO NOTHING survive from earlier tests with their values, which is why
    // VENDEDOR's rights need an explicit UPDATE. The trigger is dropped first in case a test ended
    // before dropping it. Customer 92 is overdue through an unpaid title due yesterday in both
    // companies, and agent 92 differs from agent 91 by composicao 'R'.
    test::superExec(R"SQL(
      DROP TRIGGER IF EXISTS falha_9103 ON varno_ven.pedido;
      DELETE FROM varno_ven.item_pedido WHERE sequencial_pedido BETWEEN 9100 AND 9299;
      DELETE FROM varno_ven.pedido WHERE sequencial_pedido BETWEEN 9100 AND 9299;
      DELETE FROM varno_ven.romaneio WHERE codigo_empresa IN (901, 902);
      INSERT INTO varno_fis.empresa (codigo_empresa, razao_social) VALUES (901, 'Carnes Um'), (902, 'Carnes Dois')
        ON CONFLICT DO NOTHING;
      INSERT INTO varno_ven.parametros (codigo_empresa, validar_tipo_frete_romaneio, valida_cliente_dev_romaneio,
                                        utiliza_ordem_carregamento, utiliza_ordem_entrega, frete_padrao)
        VALUES (901, 1, 1, 0, 1, 3), (902, 1, 1, 1, 0, 3) ON CONFLICT DO NOTHING;
      INSERT INTO varno.usuario_empresa (username, codigo_empresa) VALUES ('VENDEDOR', 901), ('VENDEDOR', 902)
        ON CONFLICT DO NOTHING;
      INSERT INTO varno_rh.funcionario (codigo_funcionario, nome, username, permite_cliente_dev_romaneio,
                                        visualizar_pedidos, alterar_pedidos, visualiza_pedidos_usuario)
        VALUES (9301, 'Vendedor', 'VENDEDOR', 0, 1, 0, 0), (9302, 'Supervisor', 'SUPERVISOR', 1, 1, 0, 0)
        ON CONFLICT DO NOTHING;
      UPDATE varno_rh.funcionario SET permite_gerar_rom_tela_pedido = 1, alterar_pedidos = 0, visualizar_pedidos = 1,
                                      visualiza_pedidos_usuario = 0
       WHERE username = 'VENDEDOR';
      INSERT INTO varno_ven.categoria_pedido (sequencial_categoria_pedido, descricao, consulta_sit_cliente_sefaz,
                                              codigo_objeto_custo)
        VALUES (91, 'Venda', 0, 5), (92, 'Outra', 0, 6) ON CONFLICT DO NOTHING;
      INSERT INTO varno_fin.especie_cobranca (id_especie_cobranca, descricao, tipo) VALUES (91, 'Boleto', 'CO')
        ON CONFLICT DO NOTHING;
      INSERT INTO varno_fin.regiao_venda (sequencial_regiao_venda, descricao) VALUES (91, 'Norte')
        ON CONFLICT DO NOTHING;
      INSERT INTO varno_fin.cliente (codigo_cliente, razao_social, nome_fantazia, sequencial_regiao_venda)
        VALUES (91, 'Cliente Em Dia', 'EM DIA', 91), (92, 'Atrasado', 'ATRASADO', 91) ON CONFLICT DO NOTHING;
      INSERT INTO varno_fin.titulo_receber (sequencial_titulo_receber, codigo_empresa, codigo_empresa_local,
                                            id_especie_cobranca, codigo_cliente, numero_titulo, data_vencimento,
                                            valor, data_baixa)
        VALUES (9101, 901, 901, 91, 92, 'T91', trunc(sysdate()) - 1, 100, NULL),
               (9102, 902, 902, 91, 92, 'T92', trunc(sysdate()) - 1, 100, NULL) ON CONFLICT DO NOTHING;
      INSERT INTO varno_ven.entidade (id_entidade, nome) VALUES (91, 'Agente'), (92, 'Marchant')
        ON CONFLICT DO NOTHING;
      INSERT INTO varno_fin.representante (codigo_representante, nome_fantasia, id_entidade, composicao)
        VALUES (91, 'AGENTE', 91, 'S'), (92, 'MARCHANT', 92, 'R') ON CONFLICT DO NOTHING;
      INSERT INTO varno_ven.romaneio (sequencial_romaneio, codigo_empresa, data, usuario_visto, expedido)
        VALUES (9190, 901, sysdate(), 'OUTRO', 0);
      INSERT INTO varno_ven.tabela_preco (sequencial_tabela_preco, numero_tabela, descricao)
        VALUES (91, 91, 'Tabela') ON CONFLICT DO NOTHING;
      INSERT INTO varno_ven.condicao_pagamento (sequencial_condicao_pagamento, codigo_condicao_pagamento, descricao)
        VALUES (91, 91, '30 dias') ON CONFLICT DO NOTHING;
    )SQL");
    // key, company, customer, agent, category, freight modality, status, manifest, loading order
    const char* pedidos[] = {
        "(9101, 901, 91, 91, 91, 1, 'A', NULL, 0)", "(9102, 901, 91, 91, 91, 1, 'A', NULL, 0)",
        "(9103, 901, 91, 91, 91, 1, 'A', NULL, 0)", "(9104, 901, 92, 91, 91, 1, 'A', NULL, 0)",
        "(9105, 901, 91, 92, 91, 1, 'A', NULL, 0)", "(9106, 901, 91, 92, 91, 1, 'A', NULL, 0)",
        "(9107, 901, 91, 91, 91, 2, 'A', NULL, 0)", "(9108, 901, 91, 91, 91, 1, 'F', 9190, 1)",
        "(9109, 901, 91, 91, 91, 1, 'A', 9190, 2)", "(9201, 902, 91, 91, 91, 1, 'A', NULL, 0)",
        "(9202, 902, 91, 91, 91, 1, 'A', NULL, 0)", "(9203, 902, 91, 91, 92, 1, 'A', NULL, 0)",
    };
    // Collects the order inserts and the item insert in one script, so that they reach the
    // database in a single call.
    std::string ins;
    // The cast of v.r is needed because a VALUES column holding nothing but NULL is typed as text,
    // which a numeric column does not accept. The order number is the key as text, so sorting by
    // number equals sorting by key. The issue date is today, which keeps the orders inside the
    // date window that abre sets.
    for (const char* p : pedidos)
      ins += std::string(
                 "INSERT INTO varno_ven.pedido (sequencial_pedido, codigo_empresa, codigo_cliente, "
                 "codigo_representante, sequencial_categoria_pedido, codigo_modalidade_frete, situacao, "
                 "sequencial_romaneio, ordem_carregamento, fechado, sequencial_regiao_venda, data_emissao, "
                 "numero_pedido, id_especie_cobranca, usuario_digitacao, sequencial_tabela_preco, "
                 "sequencial_condicao_pagamento) SELECT v.k, v.e, v.c, v.a, v.cat, v.m, v.s, "
                 "v.r::numeric, v.o, 1, 91, trunc(sysdate()), v.k::text, 91, 'VENDEDOR', 91, 91 FROM (VALUES ") +
             p + ") v(k, e, c, a, cat, m, s, r, o);\n";
    // One item per order, as the item screen stores it: 10 kg of P1 at 2,00.
    ins += "INSERT INTO varno_ven.produto (codigo_produto, descricao) VALUES ('P1', 'Produto 1')\n"
           "  ON CONFLICT DO NOTHING;\n"
           "INSERT INTO varno_ven.item_pedido (sequencial_item_pedido, sequencial_pedido, sequencial_produto, "
           "tipo_unidade_medida, modo_embarque, quantidade, quantidade_original, valor_unitario, desconto, expedido, "
           "quantidade_expedido, quantidade_peso) SELECT p.sequencial_pedido, p.sequencial_pedido, pr.sequencial_produto, "
           "'P', 'L', 10, 10, 2, 0, 0, 0, 0 FROM varno_ven.pedido p, varno_ven.produto pr "
           "WHERE p.sequencial_pedido BETWEEN 9100 AND 9299 AND pr.codigo_produto = 'P1';\n";
    // The items are selected from the orders just inserted, so their insert stands last in the
    // script. Each item reuses its order's key, and the orders start with equal totals of 10 x 2 =
    // 20.
    test::superExec(ins);
    // The list is created after the rows exist. The manifest form is constructed in abre without
    // being handed a list, so the global has to point at this one before that happens.
    lista_ = std::make_unique<orders::TF_DigitacaoPedido>();
    orders::F_DigitacaoPedido = lista_.get();
  }
  // The manifest form was opened over the list, so it is destroyed first, in the reverse order of
  // creation.
  void TearDown() override {
    form_.reset();
    lista_.reset();
  }

  // The order list of a company over the last week, and the form opened over it.
  TF_AdicionaPedidoRomaneio& abre(int empresa) {
    // The company, the period and both dates have to be set before ComboEmpresaCloseUp, which runs
    // the search with them. The window from seven days ago to tomorrow takes in the seeded orders,
    // all issued today.
    orders::TF_DigitacaoPedido& l = *lista_;
    l.selecionaEmpresa(empresa);
    l.componentRef<QComboBox>("ComboPeriodo").setCurrentIndex(6);
    l.componentRef<QDateEdit>("Data").setDate(QDate::currentDate().addDays(-7));
    l.componentRef<QDateEdit>("DataFinal").setDate(QDate::currentDate().addDays(1));
    l.ComboEmpresaCloseUp();  // searches and takes the company's parameters
    // Assigning form_ destroys the form of an earlier call, so a test that calls abre again must
    // drop the reference it got before. The loading form is held through the plain form's type,
    // which lets both variants share the tests' code.
    if (empresa == 902)
      form_ = std::make_unique<TF_AdicionaPedidoRomaneioCarregamento>();
    else
      form_ = std::make_unique<TF_AdicionaPedidoRomaneio>();
    // The mode is set before FormShow because the lists are loaded there according to it; a test
    // that changes the mode later has to call FormShow again. The handler is called directly,
    // without putting the form on screen.
    form_->vFiltro_digitacao_pedido = "R";
    form_->FormShow();
    return *form_;
  }
  // Reads the orders' manifest and loading position straight from the table, so the tests compare
  // what was stored and not what the form displays. A NULL manifest becomes 0, so an order taken
  // off compares equal to Linha(0, 0). The condition is pasted into the statement as it stands,
  // and an order it does not match makes at() throw in the caller.
  static std::map<int, std::pair<double, double>> noRomaneio(const char* onde) {
    std::map<int, std::pair<double, double>> r;
    db::withQuery([&](db::Query& q) {
      q.sql().setText(std::string("SELECT SEQUENCIAL_PEDIDO, NVL(SEQUENCIAL_ROMANEIO, 0) R, ORDEM_CARREGAMENTO O "
                                  "FROM VARNO_VEN.PEDIDO WHERE ") +
                      onde);
      q.open();
      for (; !q.eof(); q.next())
        r[static_cast<int>(q.fieldByName("SEQUENCIAL_PEDIDO").asFloat())] = {q.fieldByName("R").asFloat(),
                                                                           q.fieldByName("O").asFloat()};
    });
    return r;
  }
  static double num(const std::string& sql) { return db::scalar(sql).asFloat(); }
  static std::string txt(const std::string& sql) { return db::scalar(sql).asString(); }
  // Reads the rows by index instead of moving the cursor, so a check in the middle of a test
  // leaves the current order, on which the move buttons act, where it was.
  static bool naLista(db::Dataset& d, double k) {
    for (int r = 0; r < d.recordCount(); ++r)
      if (d.fieldByName("SEQUENCIAL_PEDIDO").asFloatAt(r) == k) return true;
    return false;
  }

  // Static because SetUpTestSuite runs before any test object exists. It is a plain pointer, owned
  // by the suite and released in TearDownTestSuite.
  static db::Connection* conn_;
  std::unique_ptr<orders::TF_DigitacaoPedido> lista_;
  std::unique_ptr<TF_AdicionaPedidoRomaneio> form_;
};
db::Connection* AdicionaPedido::conn_ = nullptr;

using Linha = std::pair<double, double>;

// The orders are picked as 9102, 9101 but numbered 9101 = 1 and 9102 = 2: on a new manifest the
// positions follow the rows of the grid, not the order of selection.
TEST_F(AdicionaPedido, AddingCreatesTheManifestAndNumbersTheLoadingOrderByPosition) {
  ScriptedPrompts prompts;  // ALTERAR_PEDIDOS 0: no question, a new manifest
  TF_AdicionaPedidoRomaneio& f = abre(901);
  EXPECT_TRUE(naLista(f.Q_Pedidos, 9101));
  EXPECT_FALSE(naLista(f.Q_Pedidos, 9108));  // already on a manifest
  f.selecionaPedidos({9102, 9101});
  f.b_AdicionaClick();
  const double rom = f.sequencial_romaneio.toDouble();
  ASSERT_GT(rom, 0);
  // std::to_string writes a double with six decimals, such as 7.000000. That still equals the
  // numeric key in a comparison, so no cast is needed here.
  EXPECT_EQ(txt("SELECT usuario_visto FROM varno_ven.romaneio WHERE sequencial_romaneio = " + std::to_string(rom)),
            "VENDEDOR");
  // The 5 comes from category 91 of the selected orders. The loading form compares this cost
  // object when it adds orders.
  EXPECT_EQ(num("SELECT codigo_objeto_custo FROM varno_ven.romaneio WHERE sequencial_romaneio = " +
                std::to_string(rom)),
            5);
  // The modality is taken from the orders, which have 1. The company's frete_padrao is 3, so a 3
  // here would mean that the default had replaced the orders' value.
  EXPECT_EQ(num("SELECT codigo_modalidade_frete FROM varno_ven.romaneio WHERE sequencial_romaneio = " +
                std::to_string(rom)),
            1);
  const auto rows = noRomaneio("sequencial_pedido IN (9101, 9102)");
  EXPECT_EQ(rows.at(9101), Linha(rom, 1));  // grid order: by number
  EXPECT_EQ(rows.at(9102), Linha(rom, 2));
  EXPECT_EQ(txt("SELECT usuario_inclusao_romaneio FROM varno_ven.pedido WHERE sequencial_pedido = 9101"), "VENDEDOR");
  EXPECT_FALSE(naLista(f.Q_Pedidos, 9101));
  EXPECT_EQ(f.componentRef<QLabel>("Label4").text(), "2");
  EXPECT_TRUE(f.componentRef<QLabel>("Label5").text().endsWith(" KG"));
  EXPECT_EQ(f.componentRef<QGroupBox>("GroupBox2").title(),
            QString::fromUtf8(" Romaneio Número - ") + f.sequencial_romaneio);
  // While the manifest holds orders it can be sent but the form cannot be left by its button.
  // Sending it or removing all its orders reverses both states.
  EXPECT_TRUE(f.componentRef<QToolButton>("b_enviar").isEnabled());
  EXPECT_FALSE(f.B_Sair->isEnabled());

  // a second action continues after the highest position
  f.selecionaPedidos({9103});
  f.b_AdicionaClick();
  EXPECT_EQ(noRomaneio("sequencial_pedido = 9103").at(9103), Linha(rom, 3));
  prompts.verify();
}

// Both variants' form binds each list by its role to the dataset whose fields its shown columns
// read; a role the form does not offer fails loudly.
TEST_F(AdicionaPedido, TheFormBindsItsListsToTheFormsDatasets) {
  // No message is expected in either variant, so verify at the end also proves that adding and
  // removing went through without questions.
  ScriptedPrompts prompts;
  for (const int empresa : {901, 902}) {
    TF_AdicionaPedidoRomaneio& f = abre(empresa);
    // An order is added first so that the manifest's own list has an open dataset with fields to
    // compare; without a manifest the second grid would have nothing to check.
    f.selecionaPedidos({empresa == 901 ? 9101.0 : 9201.0});
    f.b_AdicionaClick();
    // The result counts the lists bound, one for the available orders and one for the manifest.
    // Any other number means that a grid was missed or that an extra control now asks for a role.
    EXPECT_EQ(ui::bindDataControls(&f, f.papeis()), 2) << empresa;
    const std::pair<const char*, db::Dataset*> grades[] = {{"DBGrid1", &f.Q_Pedidos},
                                                           {"DBGrid2", &f.Q_Pedido_Romaneio}};
    for (const auto& [nome, dados] : grades) {
      auto& g = f.componentRef<ui::DataGrid>(nome);
      ASSERT_EQ(g.dataset(), dados) << nome;
      ASSERT_TRUE(dados->active()) << nome;
      // (the loading form hides the commission type, which its list does not read)
      for (int i = 0; i < g.columnCount(); ++i)
        if (g.column(i).visible) {
          // A column whose field is missing from the statement would show up empty on screen
          // without an error, so each visible column is looked up by name in the dataset behind
          // its grid.
          EXPECT_NE(dados->findField(g.column(i).fieldName.toStdString()), nullptr)
              << empresa << " " << nome << " " << g.column(i).fieldName.toStdString();
        }
    }
    // This map offers one role of the two, so the grid of the manifest finds no source and the
    // binding throws instead of leaving that grid empty.
    EXPECT_THROW(ui::bindDataControls(&f, {{"DS_Pedidos", &f.DS_Pedidos}}), std::logic_error);
    // Empties the manifest, and so deletes it, before the next round replaces the form.
    f.b_Remove_TodosClick();
  }
  prompts.verify();
}

// The refusal comes before a manifest is created: the count of 1 is the seeded manifest 9190.
TEST_F(AdicionaPedido, NothingSelectedIsRefused) {
  ScriptedPrompts prompts;
  prompts.expect(QString::fromUtf8("Selecione o(s) pedido(s) mantendo a tecla CTRL pressionada e clicando na linha "
                                   "desejada !"),
                 ui::mrOk, ui::MsgKind::Error);
  TF_AdicionaPedidoRomaneio& f = abre(901);
  f.selecionaPedidos({});
  f.b_AdicionaClick();
  EXPECT_EQ(num("SELECT COUNT(*) FROM varno_ven.romaneio WHERE codigo_empresa = 901"), 1);
  prompts.verify();
}

TEST_F(AdicionaPedido, EachOrderCommitsOnItsOwnSoAFailureLeavesTheEarlierOnes) {
  // The trigger makes the database fail for 9103 alone, and only when it is put on a manifest. The
  // condition on NOT NULL lets updates that clear the manifest through.
  test::superExec(R"SQL(
    CREATE OR REPLACE FUNCTION pg_temp_falha_9103() RETURNS trigger LANGUAGE plpgsql AS $$
    BEGIN RAISE EXCEPTION 'falha no pedido 9103'; END $$;
    CREATE TRIGGER falha_9103 BEFORE UPDATE OF sequencial_romaneio ON varno_ven.pedido
      FOR EACH ROW WHEN (NEW.sequencial_pedido = 9103 AND NEW.sequencial_romaneio IS NOT NULL)
      EXECUTE FUNCTION pg_temp_falha_9103();
  )SQL");
  ScriptedPrompts prompts;
  TF_AdicionaPedidoRomaneio& f = abre(901);
  // 9103 stands in the middle on purpose. The orders are written in the sequence of selection, so
  // 9101 comes before the failure and 9102 after it; with 9103 last, the test could not show that
  // the action stops.
  f.selecionaPedidos({9101, 9103, 9102});
  EXPECT_ANY_THROW(f.b_AdicionaClick());
  // The trigger goes before its function, since the database refuses to drop a function that a
  // trigger still uses. Both are gone before the results are read.
  test::superExec("DROP TRIGGER falha_9103 ON varno_ven.pedido; DROP FUNCTION pg_temp_falha_9103();");
  // The form keeps the key of the new manifest although the action threw, because the manifest and
  // its first order were already stored.
  const double rom = f.sequencial_romaneio.toDouble();
  const auto rows = noRomaneio("sequencial_pedido IN (9101, 9102, 9103)");
  EXPECT_EQ(rows.at(9101).first, rom);  // done before the failure, and kept
  EXPECT_EQ(rows.at(9103).first, 0);
  EXPECT_EQ(rows.at(9102).first, 0);    // never reached
  prompts.verify();
}

TEST_F(AdicionaPedido, OverdueCustomerStaysOffUnlessASupervisorReleasesIt) {
  // The date is that of the unpaid title, which SetUp sets to the day before today. The same
  // question is answered twice below, first with No and then with Yes.
  const QString pergunta = QString::fromUtf8("O cliente \"92 - Atrasado\" possui título vencido desde ") +
                           QDate::currentDate().addDays(-1).toString("dd/MM/yyyy") +
                           QString::fromUtf8(". Confirma a inclusão deste pedido no Romaneio?");
  ScriptedPrompts prompts;
  // A No leaves out the order of that customer and lets the action go on: 9101 is added, which
  // gives the count of 1 below, and 9104 stays among the available orders.
  prompts.expect(pergunta, ui::mrNo, ui::MsgKind::Confirmation);
  TF_AdicionaPedidoRomaneio& f = abre(901);
  f.selecionaPedidos({9101, 9104});
  f.b_AdicionaClick();
  EXPECT_EQ(noRomaneio("sequencial_pedido = 9104").at(9104).first, 0);
  EXPECT_TRUE(naLista(f.Q_Pedidos, 9104));
  EXPECT_EQ(f.componentRef<QLabel>("Label4").text(), "1");

  // Yes is not enough for VENDEDOR, whose permite_cliente_dev_romaneio is 0, so the login form
  // follows. SUPERVISOR has the value 1 and can release the order.
  prompts.expect(pergunta, ui::mrYes, ui::MsgKind::Confirmation);
  ScriptedModalRunner runner;
  // The script for the login has to be in place before b_AdicionaClick, because the form opens and
  // closes inside that call.
  runner.once("F_Login_Confirmacao", [](ui::Form& form) {
    auto& d = static_cast<common::TF_Login_Confirmacao&>(form);
    d.Usuario->setText("SUPERVISOR");
    d.Senha->setText(QString::fromStdString(test::password("SUPERVISOR")));
    uitest::click(d, "B_OK");
  });
  f.selecionaPedidos({9104});
  f.b_AdicionaClick();
  // 9101 already holds position 1, so the released order becomes 2. The user stored with it is the
  // one who released it, not the user of the session.
  EXPECT_EQ(noRomaneio("sequencial_pedido = 9104").at(9104), Linha(f.sequencial_romaneio.toDouble(), 2));
  EXPECT_EQ(txt("SELECT usuario_inclusao_romaneio FROM varno_ven.pedido WHERE sequencial_pedido = 9104"),
            "SUPERVISOR");
  runner.verify();
  prompts.verify();
}

// Covers both outcomes of the rule. A selection made of two Marchant orders is refused as a whole,
// while in a mixed one the Marchant order is named in a notice and the others go on.
TEST_F(AdicionaPedido, MarchantOrdersGetAManifestOfTheirOwn) {
  ScriptedPrompts prompts;
  TF_AdicionaPedidoRomaneio& f = abre(901);
  // two Marchant orders alone
  prompts.expect(kMarchant, ui::mrOk, ui::MsgKind::Error);
  f.selecionaPedidos({9105, 9106});
  f.b_AdicionaClick();
  // Still the seeded manifest alone: the refusal came before a new one was created.
  EXPECT_EQ(num("SELECT COUNT(*) FROM varno_ven.romaneio WHERE codigo_empresa = 901"), 1);
  // Marchant with others: only the others
  prompts.expect(QString::fromUtf8(" É necessário criar um Romaneio para cada Pedido de Representante do tipo "
                                   "Marchant! Os pedidos: 9105, não serão incluidos no romaneio!"),
                 ui::mrOk, ui::MsgKind::Information);
  f.selecionaPedidos({9105, 9101});
  f.b_AdicionaClick();
  EXPECT_GT(noRomaneio("sequencial_pedido = 9101").at(9101).first, 0);
  EXPECT_EQ(noRomaneio("sequencial_pedido = 9105").at(9105).first, 0);
  prompts.verify();
}

TEST_F(AdicionaPedido, RemovingRenumbersAndTheLastOrderTakesTheManifestAway) {
  ScriptedPrompts prompts;
  TF_AdicionaPedidoRomaneio& f = abre(901);
  f.selecionaPedidos({9101, 9102, 9103});
  f.b_AdicionaClick();
  const double rom = f.sequencial_romaneio.toDouble();
  // Removing the first of the positions 1, 2, 3 closes the gap: 9102 moves from 2 to 1 and 9103
  // from 3 to 2, while 9101 loses both its manifest and its position.
  f.selecionaPedidosRomaneio({9101});
  f.b_RemoveClick();
  auto rows = noRomaneio("sequencial_pedido IN (9101, 9102, 9103)");
  EXPECT_EQ(rows.at(9101), Linha(0, 0));
  EXPECT_EQ(rows.at(9102), Linha(rom, 1));
  EXPECT_EQ(rows.at(9103), Linha(rom, 2));
  EXPECT_TRUE(naLista(f.Q_Pedidos, 9101));
  // The removal must leave no rows under key 0 in this work table once it is done.
  EXPECT_EQ(num("SELECT COUNT(*) FROM varno.clausula_in WHERE chave = 0"), 0);

  // Taking off the last orders deletes the manifest as well, and the form returns to its starting
  // state: plain title, count 0, leaving allowed and sending disabled.
  f.b_Remove_TodosClick();
  rows = noRomaneio("sequencial_pedido IN (9102, 9103)");
  EXPECT_EQ(rows.at(9102), Linha(0, 0));
  EXPECT_EQ(rows.at(9103), Linha(0, 0));
  EXPECT_EQ(num("SELECT COUNT(*) FROM varno_ven.romaneio WHERE sequencial_romaneio = " + std::to_string(rom)), 0);
  EXPECT_EQ(f.componentRef<QGroupBox>("GroupBox2").title(), "Romaneio");
  EXPECT_EQ(f.componentRef<QLabel>("Label4").text(), "0");
  EXPECT_TRUE(f.B_Sair->isEnabled());
  EXPECT_FALSE(f.componentRef<QToolButton>("b_enviar").isEnabled());
  prompts.verify();
}

TEST_F(AdicionaPedido, InvoicedOrderStopsRemovalAndAnotherUsersManifestStays) {
  ScriptedPrompts prompts;
  TF_AdicionaPedidoRomaneio& f = abre(901);
  f.abreRomaneio(9190);
  // The order that may be removed is selected before the invoiced one. It keeps its manifest
  // afterwards, which shows that the whole selection is checked before the first write.
  f.selecionaPedidosRomaneio({9109, 9108});
  prompts.expect(QString::fromUtf8("Operação não Permitida! O Pedido (9108), está Faturado!"), ui::mrOk,
                 ui::MsgKind::Error);
  EXPECT_THROW(f.b_RemoveClick(), ui::Abort);
  EXPECT_EQ(noRomaneio("sequencial_pedido = 9109").at(9109).first, 9190);  // nothing written
  // Takes the invoiced order off behind the form's back, so that 9109 is the last one. The
  // manifest is then opened again because the form still holds the list it read before.
  test::superExec("UPDATE varno_ven.pedido SET sequencial_romaneio = NULL WHERE sequencial_pedido = 9108");
  f.abreRomaneio(9190);
  f.selecionaPedidosRomaneio({9109});
  f.b_RemoveClick();
  EXPECT_EQ(noRomaneio("sequencial_pedido = 9109").at(9109), Linha(0, 0));
  // The manifest is empty now but stays, because its usuario_visto is OUTRO and not the session's
  // user. An emptied manifest of the user's own is deleted, as the removal test above shows.
  EXPECT_EQ(num("SELECT COUNT(*) FROM varno_ven.romaneio WHERE sequencial_romaneio = 9190"), 1);
  prompts.verify();
}

TEST_F(AdicionaPedido, LoadingOrderMovesOneStep) {
  ScriptedPrompts prompts;
  TF_AdicionaPedidoRomaneio& f = abre(901);
  f.selecionaPedidos({9101, 9102, 9103});
  f.b_AdicionaClick();
  const double rom = f.sequencial_romaneio.toDouble();
  // The move buttons act on the current row of the manifest's list, so the row is located first.
  // This also updates the buttons: the last order cannot go further down.
  ASSERT_TRUE(f.Q_Pedido_Romaneio.locate("SEQUENCIAL_PEDIDO", db::Value(9103.0)));
  EXPECT_FALSE(f.componentRef<QPushButton>("b_Desce").isEnabled());  // already last
  // With positions 1, 2, 3 the move swaps 9103 with its neighbour: 9103 gets 2 and 9102 gets 3.
  // The list then has to stay on 9103, or the move down that follows would act on another order.
  f.b_SobeClick();
  auto rows = noRomaneio("sequencial_pedido IN (9102, 9103)");
  EXPECT_EQ(rows.at(9103), Linha(rom, 2));
  EXPECT_EQ(rows.at(9102), Linha(rom, 3));
  EXPECT_EQ(f.Q_Pedido_Romaneio.fieldByName("SEQUENCIAL_PEDIDO").asFloat(), 9103);  // stays on the moved order
  f.b_DesceClick();
  EXPECT_EQ(noRomaneio("sequencial_pedido = 9103").at(9103), Linha(rom, 3));
  prompts.verify();
}

// Another desk has moved 9102 up and not committed when this desk presses "b_Sobe" on 9103:
// this desk's move waits and then swaps 9103 with the order before it now (9101), so no position
// is held twice.
TEST_F(AdicionaPedido, TwoDesksMovingTheLoadingOrderTakeTurns) {
  ScriptedPrompts prompts;
  TF_AdicionaPedidoRomaneio& f = abre(901);
  f.selecionaPedidos({9101, 9102, 9103});
  f.b_AdicionaClick();
  const double rom = f.sequencial_romaneio.toDouble();
  ASSERT_TRUE(f.Q_Pedido_Romaneio.locate("SEQUENCIAL_PEDIDO", db::Value(9103.0)));
  // A second session is required, since a session does not wait for its own locks. The transaction
  // stays open after the move, so the other desk keeps the rows locked until it commits.
  auto outra = test_support::outraMesa("OutraMesa", "VENDEDOR");
  outra->startTransaction();
  db::exec(*outra, "BEGIN VARNO_VEN.PKG_PEDIDO.ADIANTA_ORDEM_CARREGAMENTO(:R, :P); END;",
           {{"R", db::Value(rom)}, {"P", db::Value(9102.0)}});
  // Has to start before the click, which blocks this thread until the other desk commits. The
  // future is declared after the connection, so it is destroyed first, and its destructor waits
  // for the task that still uses the connection.
  auto confirma = test_support::confirmaAoEsperar(*outra);
  auto& sobe = f.componentRef<QPushButton>("b_Sobe");
  // A click on a disabled button does nothing in Qt, so without this check the test would fail
  // later with a misleading message about the wait.
  ASSERT_TRUE(sobe.isEnabled());
  sobe.click();
  // get also waits for the task to end, so the other desk has committed by the time the rows are
  // read.
  EXPECT_TRUE(confirma.get()) << "this desk's move waited for the other desk's";
  // The start is 9101 = 1, 9102 = 2, 9103 = 3. The other desk's move gives 9102 = 1 and 9101 = 2.
  // This desk then swaps 9103 with the holder of position 2, now 9101, which ends at 3. A
  // neighbour read before the wait would have been 9102.
  auto rows = noRomaneio("sequencial_pedido IN (9101, 9102, 9103)");
  EXPECT_EQ(rows.at(9102), Linha(rom, 1));
  EXPECT_EQ(rows.at(9103), Linha(rom, 2));
  EXPECT_EQ(rows.at(9101), Linha(rom, 3));
  prompts.verify();
}

TEST_F(AdicionaPedido, SendingChecksTheFreightAndReversesTheOrderForDelivery) {
  ScriptedPrompts prompts;
  TF_AdicionaPedidoRomaneio& f = abre(901);
  // 9107 has freight modality 2 and the others 1. Adding them together is accepted; the mix is
  // refused when the manifest is sent, and the manifest stays unsent.
  f.selecionaPedidos({9101, 9102, 9107});
  f.b_AdicionaClick();
  const std::string rom = f.sequencial_romaneio.toStdString();
  prompts.expect(QString::fromUtf8("Atenção!\nNão podem ser misturados em um mesmo Romaneio pedidos com Modalidades "
                                   "de Frete diferentes. Verifique!"),
                 ui::mrOk, ui::MsgKind::Warning);
  EXPECT_THROW(f.b_enviarClick(), ui::Abort);
  EXPECT_EQ(num("SELECT expedido FROM varno_ven.romaneio WHERE sequencial_romaneio = " + rom), 0);

  // With 9107 gone the remaining orders share modality 1, so the same manifest can be sent. The
  // text in Edit1 is stored as its remarks.
  f.selecionaPedidosRomaneio({9107});
  f.b_RemoveClick();
  f.componentRef<QLineEdit>("Edit1").setText("Doca 3");
  f.b_enviarClick();
  EXPECT_EQ(num("SELECT expedido FROM varno_ven.romaneio WHERE sequencial_romaneio = " + rom), 1);
  EXPECT_EQ(txt("SELECT observacoes FROM varno_ven.romaneio WHERE sequencial_romaneio = " + rom), "Doca 3");
  // Company 901 has utiliza_ordem_entrega 1, so sending turns the positions around: 1, 2 become 2,
  // 1.
  const auto rows = noRomaneio("sequencial_pedido IN (9101, 9102)");
  EXPECT_EQ(rows.at(9101).second, 2);  // loaded first, delivered last
  EXPECT_EQ(rows.at(9102).second, 1);
  // After sending, the form lets go of the manifest: its list is closed, the remarks are cleared
  // and the form can be left.
  EXPECT_FALSE(f.Q_Pedido_Romaneio.active());
  EXPECT_TRUE(f.B_Sair->isEnabled());
  EXPECT_TRUE(f.componentRef<QLineEdit>("Edit1").text().isEmpty());
  prompts.verify();
}

TEST_F(AdicionaPedido, SendingWithoutParametersIsRefusedAndNothingChanges) {
  ScriptedPrompts prompts;
  TF_AdicionaPedidoRomaneio& f = abre(901);
  f.selecionaPedidos({9101});
  f.b_AdicionaClick();
  test::superExec("UPDATE varno_ven.parametros SET validar_tipo_frete_romaneio = 0 WHERE codigo_empresa = 901");
  // The row is deleted after the manifest was built, so it is the sending step that finds it
  // missing. SetUp inserts it again for the next test.
  test::superExec("DELETE FROM varno_ven.parametros WHERE codigo_empresa = 901");
  prompts.expect(QString::fromUtf8("É necessário configurar o tipo da ordem do romaneio \rno programa de parâmetros "
                                   "de vendas. "),
                 ui::mrOk, ui::MsgKind::Warning);
  EXPECT_THROW(f.b_enviarClick(), ui::Abort);
  // The refusal must not leave a transaction open on the shared connection, or later statements of
  // the session would run inside it and keep its locks.
  EXPECT_FALSE(db::Connection::byName("Data_Base").inTransaction());
  EXPECT_EQ(num("SELECT expedido FROM varno_ven.romaneio WHERE sequencial_romaneio = " +
                f.sequencial_romaneio.toStdString()),
            0);
  prompts.verify();
}

TEST_F(AdicionaPedido, ClosingWithOrdersAsksToSendOrRemoveThem) {
  ScriptedPrompts prompts;
  TF_AdicionaPedidoRomaneio& f = abre(901);
  f.selecionaPedidos({9101});
  f.b_AdicionaClick();
  const std::string rom = f.sequencial_romaneio.toStdString();
  // The test answers No, which takes the orders off and deletes the manifest, and the form may
  // then close. No manifest is left behind half finished.
  prompts.expect(QString::fromUtf8("Deseja enviar o romaneio gerado para expedição ?"), ui::mrNo,
                 ui::MsgKind::Confirmation);
  // Starts as true, as for a close that nobody objects to, so the handler has to set it to false
  // to keep the form open.
  bool pode = true;
  f.FormCloseQuery(pode);
  EXPECT_TRUE(pode);
  EXPECT_EQ(noRomaneio("sequencial_pedido = 9101").at(9101), Linha(0, 0));
  EXPECT_EQ(num("SELECT COUNT(*) FROM varno_ven.romaneio WHERE sequencial_romaneio = " + rom), 0);
  prompts.verify();
}

// ---- the loading variant

TEST_F(AdicionaPedido, LoadingFormChecksTheCostObjectBeforeWritingAnything) {
  ScriptedPrompts prompts;
  TF_AdicionaPedidoRomaneio& f = abre(902);
  EXPECT_EQ(f.windowTitle(), "-");
  // 9201 brings cost object 5 through category 91 and 9203 brings 6 through category 92. Although
  // 9201 comes first and is acceptable, it is not written either, since the comparison covers the
  // whole selection before the first update.
  f.selecionaPedidos({9201, 9203});
  prompts.expect(QString::fromUtf8("A categoria do pedido (9203) não possui o mesmo objeto de custo do romaneio!"),
                 ui::mrOk, ui::MsgKind::Error);
  EXPECT_THROW(f.b_AdicionaClick(), ui::Abort);
  const auto rows = noRomaneio("sequencial_pedido IN (9201, 9203)");
  EXPECT_EQ(rows.at(9201).first, 0);
  EXPECT_EQ(rows.at(9203).first, 0);
  prompts.verify();
}

TEST_F(AdicionaPedido, LoadingFormAddsRemovesByKeyAndRefusesToCloseWithOrders) {
  ScriptedPrompts prompts;
  TF_AdicionaPedidoRomaneio& f = abre(902);
  f.selecionaPedidos({9202, 9201});
  f.b_AdicionaClick();
  const double rom = f.sequencial_romaneio.toDouble();
  auto rows = noRomaneio("sequencial_pedido IN (9201, 9202)");
  EXPECT_EQ(rows.at(9201), Linha(rom, 1));  // new manifest: renumbered by position
  EXPECT_EQ(rows.at(9202), Linha(rom, 2));
  // Unlike the plain form, the loading form asks nothing: it just refuses to close while the
  // manifest has orders. Any message would be one the test did not expect.
  bool pode = true;
  f.FormCloseQuery(pode);
  EXPECT_FALSE(pode);  // silently
  f.selecionaPedidosRomaneio({9201});
  f.b_RemoveClick();
  rows = noRomaneio("sequencial_pedido IN (9201, 9202)");
  EXPECT_EQ(rows.at(9201), Linha(0, 0));
  EXPECT_EQ(rows.at(9202), Linha(rom, 1));
  // an emptied manifest with items of its own stays
  test::superExec("INSERT INTO varno_ven.item_romaneio (id_item_romaneio, sequencial_romaneio) VALUES (1, " +
                  std::to_string(static_cast<long long>(rom)) + ")");
  // The item row still belongs to the manifest, so emptying it of orders is no longer a reason to
  // delete it.
  f.b_Remove_TodosClick();
  EXPECT_EQ(num("SELECT COUNT(*) FROM varno_ven.romaneio WHERE sequencial_romaneio = " +
                std::to_string(static_cast<long long>(rom))),
            1);
  // SetUp does not clear this table, so the row has to be removed here, or it would be left
  // pointing at a manifest that the next SetUp deletes.
  test::superExec("DELETE FROM varno_ven.item_romaneio");
  prompts.verify();
}

// ---- the order list's button

TEST_F(AdicionaPedido, ListButtonOpensTheFormOfTheCompanyAndNeedsTheRight) {
  RegistraGerarRomaneio();
  ScriptedPrompts prompts;
  ScriptedModalRunner runner;
  QStringList vistos;
  runner.on("F_AdicionaPedidoRomaneio", [&](ui::Form& form) {
    vistos << form.objectName();
    // The global points at the form while it is open and is null again after the call, as checked
    // at the end, so code that uses it cannot reach a destroyed form.
    EXPECT_EQ(F_AdicionaPedidoRomaneio, &form);
    // the list's own orders only: the marker holds the key-2 condition, and the statement runs
    auto& f = static_cast<TF_AdicionaPedidoRomaneio&>(form);
    // The condition ties the available orders to the keys stored under key 2, which is how the
    // form is limited to the orders shown in the list.
    EXPECT_NE(f.Q_PedidosRegiao.sql().text().find("CHAVE = 2 AND NUMERO = PEDIDO.SEQUENCIAL_PEDIDO"),
              std::string::npos);
    f.FormShow();
    EXPECT_TRUE(naLista(f.Q_Pedidos, 9101));
    form.close();
  });
  runner.on("F_AdicionaPedidoRomaneioCarregamento", [&](ui::Form& form) {
    vistos << form.objectName();
    EXPECT_EQ(F_AdicionaPedidoRomaneioCarregamento, &form);
    form.close();
  });
  // abre is used here to fill the order list. The form it also makes is dropped, so that the forms
  // seen by the runner come from the button.
  abre(901);
  form_.reset();
  EXPECT_GT(lista_->MainTable.recordCount(), 0);
  orders::TF_DigitacaoPedido::AbreGerarRomaneio(*lista_);
  // The button picks the form by the list's current company, so changing to 902 and searching
  // again is enough to get the loading form from the same list.
  lista_->selecionaEmpresa(902);
  lista_->ComboEmpresaCloseUp();
  orders::TF_DigitacaoPedido::AbreGerarRomaneio(*lista_);
  EXPECT_EQ(vistos, QStringList({"F_AdicionaPedidoRomaneio", "F_AdicionaPedidoRomaneioCarregamento"}));
  EXPECT_EQ(F_AdicionaPedidoRomaneio, nullptr);

  // The right is withdrawn without reloading the list and the next call already refuses, so it is
  // read from the database at each use. The count of forms seen stays at 2.
  test::superExec("UPDATE varno_rh.funcionario SET permite_gerar_rom_tela_pedido = 0 WHERE username = 'VENDEDOR'");
  prompts.expect(QString::fromUtf8("Atenção! Usuário sem permissão para gerar romaneio! Verifique!"), ui::mrOk,
                 ui::MsgKind::Warning);
  EXPECT_THROW(orders::TF_DigitacaoPedido::AbreGerarRomaneio(*lista_), ui::Abort);
  EXPECT_EQ(vistos.size(), 2);
  prompts.verify();
}

}  // namespace

namespace {

TEST_F(AdicionaPedido, ChosenManifestContinuesItsLoadingOrder) {
  // With alterar_pedidos 1 the form asks whether to create a new manifest, and a No leads to the
  // picker. Manifest 9191 belongs to the session's user and already has 9103 at position 4, well
  // above its count of orders, which makes continuing distinguishable from renumbering.
  test::superExec(R"SQL(
    UPDATE varno_rh.funcionario SET alterar_pedidos = 1 WHERE username = 'VENDEDOR';
    INSERT INTO varno_fin.regiao_usuario (sequencial_regiao_venda, username) VALUES (91, 'VENDEDOR')
      ON CONFLICT DO NOTHING;
    INSERT INTO varno_ven.romaneio (sequencial_romaneio, codigo_empresa, data, usuario_visto, expedido,
                                    sequencial_regiao_venda)
      VALUES (9191, 901, sysdate(), 'VENDEDOR', 0, 91);
    UPDATE varno_ven.pedido SET sequencial_romaneio = 9191, ordem_carregamento = 4 WHERE sequencial_pedido = 9103;
  )SQL");
  ScriptedPrompts prompts;
  ScriptedModalRunner runner;
  TF_AdicionaPedidoRomaneio& f = abre(901);
  // first a number that is not offered, then the manifest
  prompts.expect(QStringLiteral("Deseja gerar um novo romaneio? "), ui::mrNo, ui::MsgKind::Confirmation);
  prompts.expect(QString::fromUtf8("Atenção! Romaneio não encontrado."), ui::mrOk, ui::MsgKind::Information);
  runner.once("F_DigitacaoPedidoSelecionaRomaneio", [](ui::Form& form) {
    auto* n = form.findChild<QLineEdit*>("NumEdit1");
    n->setText("9190");  // another user's
    uitest::click(form, "B_Sair");
    // The refused number must leave the picker open, so that the user can type another one.
    EXPECT_TRUE(form.isVisible() || form.modalResult() == ui::mrNone);
    n->setText("9191");
    uitest::click(form, "B_Sair");
  });
  f.selecionaPedidos({9101, 9102});
  f.b_AdicionaClick();
  EXPECT_TRUE(f.existe_romaneio);
  EXPECT_EQ(f.sequencial_romaneio, "9191");
  // Numbering goes on from the highest position, 4 + 1 = 5 and then 6, and 9103 keeps its 4. On a
  // new manifest the positions would start at 1 by grid row.
  const auto rows = noRomaneio("sequencial_pedido IN (9101, 9102, 9103)");
  EXPECT_EQ(rows.at(9103), Linha(9191, 4));
  EXPECT_EQ(rows.at(9101), Linha(9191, 5));
  EXPECT_EQ(rows.at(9102), Linha(9191, 6));
  runner.verify();
  prompts.verify();

  // cancelling the picker ends the action with nothing written
  f.B_Sair->setEnabled(true);
  f.Q_Pedido_Romaneio.close();
  runner.once("F_DigitacaoPedidoSelecionaRomaneio", [](ui::Form& form) { uitest::click(form, "B_Cancel"); });
  prompts.expect(QStringLiteral("Deseja gerar um novo romaneio? "), ui::mrNo, ui::MsgKind::Confirmation);
  // 9104 is of the overdue customer, yet no question about it is expected: the manifest is chosen
  // first, and cancelling that choice ends the action before the customer is checked.
  f.selecionaPedidos({9104});
  EXPECT_THROW(f.b_AdicionaClick(), ui::Abort);
  EXPECT_EQ(noRomaneio("sequencial_pedido = 9104").at(9104), Linha(0, 0));
  runner.verify();
  prompts.verify();
}

TEST_F(AdicionaPedido, RoutedManifestNeedsTheRight) {
  // Three things together trigger the check: the company's export layout, an integration row for
  // an order on the manifest, and a user without the right. Order 9109 is on 9190, so one such
  // order is enough to cover the whole manifest.
  test::superExec(R"SQL(
    UPDATE varno_ven.parametros SET layout_exportacao_dados = 3 WHERE codigo_empresa = 901;
    INSERT INTO varno_ven.pedido_integracao (id_pedido_integracao, sequencial_pedido, situacao_integracao)
      VALUES (9101, 9109, 'R') ON CONFLICT DO NOTHING;
  )SQL");
  ScriptedPrompts prompts;
  TF_AdicionaPedidoRomaneio& f = abre(901);
  prompts.expect(QString::fromUtf8("Atenção! Usuário sem permissão para alterar a carga de um romaneio que já foi "
                                   "integrado no Pathfind! Verifique!"),
                 ui::mrOk, ui::MsgKind::Warning);
  // The check runs on opening and not at the first change, so the list stays closed and there is
  // nothing to edit.
  EXPECT_THROW(f.abreRomaneio(9190), ui::Abort);
  EXPECT_FALSE(f.Q_Pedido_Romaneio.active());
  prompts.verify();

  test::superExec("UPDATE varno_rh.funcionario SET permite_alterar_rom_integrado = 1 WHERE username = 'VENDEDOR'");
  f.abreRomaneio(9190);
  EXPECT_TRUE(f.componentRef<QPushButton>("b_Adiciona").isEnabled());
  EXPECT_TRUE(f.componentRef<QPushButton>("b_Remove").isEnabled());
  // SetUp does not touch this right or the integration rows, so they are put back here; otherwise
  // later tests would start with them.
  test::superExec("UPDATE varno_rh.funcionario SET permite_alterar_rom_integrado = 0 WHERE username = 'VENDEDOR';"
                  "DELETE FROM varno_ven.pedido_integracao");
}

TEST_F(AdicionaPedido, AddingAllToAnOpenManifestSkipsMarchantAndChecksEachCustomer) {
  ScriptedPrompts prompts;
  TF_AdicionaPedidoRomaneio& f = abre(901);
  f.selecionaPedidos({9101});
  f.b_AdicionaClick();
  const double rom = f.sequencial_romaneio.toDouble();
  // the overdue customer's question comes once, for its own order
  prompts.expect(QString::fromUtf8("O cliente \"92 - Atrasado\" possui título vencido desde ") +
                     QDate::currentDate().addDays(-1).toString("dd/MM/yyyy") +
                     QString::fromUtf8(". Confirma a inclusão deste pedido no Romaneio?"),
                 ui::mrNo, ui::MsgKind::Confirmation);
  // 9102 and 9103 continue after 9101 as 2 and 3. The Marchant orders are passed over without a
  // message, unlike in a selection made by hand, and 9107 goes in despite its other freight
  // modality, which is checked on sending.
  f.b_Adiciona_TodosClick();
  const auto rows = noRomaneio("sequencial_pedido BETWEEN 9101 AND 9107");
  EXPECT_EQ(rows.at(9101), Linha(rom, 1));
  EXPECT_EQ(rows.at(9102), Linha(rom, 2));
  EXPECT_EQ(rows.at(9103), Linha(rom, 3));
  EXPECT_EQ(rows.at(9104).first, 0);  // refused
  EXPECT_EQ(rows.at(9105).first, 0);  // Marchant
  EXPECT_EQ(rows.at(9106).first, 0);
  EXPECT_EQ(rows.at(9107).first, rom);
  prompts.verify();
}

}  // namespace

namespace {

// Works on the text alone, without a database. What follows the marker is replaced by the quoted
// column; a statement without markers gets both of them appended first, so a second sort finds its
// place.
TEST(AdicionaPedidoOrdena, TitleSortReplacesTheOrderAfterItsMarker) {
  EXPECT_EQ(OrdenaTexto("SELECT 1\n/* Clausula ORDER BY */\n ORDER BY A", "NUMERO_PEDIDO"),
            "SELECT 1\n/* Clausula ORDER BY */\nORDER BY \"NUMERO_PEDIDO\"");
  EXPECT_EQ(OrdenaTexto("SELECT 1", "B"), "SELECT 1\n/* Clausula WHERE */\n/* Clausula ORDER BY */\nORDER BY \"B\"");
}

TEST_F(AdicionaPedido, TitleClickSortsTheAvailableOrders) {
  ScriptedPrompts prompts;
  TF_AdicionaPedidoRomaneio& f = abre(901);
  const int col = f.componentRef<ui::DataGrid>("DBGrid1").columnOf("VALOR_TOTAL");
  // The price becomes 9300 minus the key: 199 for 9101 down to 193 for 9107. With equal quantities
  // the totals fall as the keys rise, so sorting by total reverses the order by number and cannot
  // be mistaken for it.
  test::superExec("UPDATE varno_ven.item_pedido SET valor_unitario = 200 - sequencial_pedido + 9100 "
                  "WHERE sequencial_pedido BETWEEN 9101 AND 9107");
  f.OrdenaColuna(f.Q_Pedidos, &f.componentRef<ui::DataGrid>("DBGrid1"), col);
  // Stops here on an empty list, where the loop would pass without comparing anything and row 0
  // could not be read.
  ASSERT_FALSE(f.Q_Pedidos.isEmpty());
  double anterior = -1;
  for (int r = 0; r < f.Q_Pedidos.recordCount(); ++r) {
    const double v = f.Q_Pedidos.fieldByName("VALOR_TOTAL").asFloatAt(r);
    EXPECT_GE(v, anterior);
    anterior = v;
  }
  EXPECT_EQ(f.Q_Pedidos.fieldByName("SEQUENCIAL_PEDIDO").asFloatAt(0), 9107);
}

TEST_F(AdicionaPedido, LoadingFormRefusesAddingAllWhenSeveralMarchantOrdersWait) {
  // The agent is changed before abre, because the form reads its list there. 9203 keeps its
  // ordinary agent, so two Marchant orders among three are enough to refuse the whole action.
  test::superExec("UPDATE varno_ven.pedido SET codigo_representante = 92 WHERE sequencial_pedido IN (9201, 9202)");
  ScriptedPrompts prompts;
  TF_AdicionaPedidoRomaneio& f = abre(902);
  prompts.expect(kMarchant, ui::mrOk, ui::MsgKind::Error);
  f.b_Adiciona_TodosClick();
  // Company 902 has no seeded manifest, so 0 shows that none was created.
  EXPECT_EQ(num("SELECT COUNT(*) FROM varno_ven.romaneio WHERE codigo_empresa = 902"), 0);
  // one Marchant order alone is allowed
  f.selecionaPedidos({9201});
  f.b_AdicionaClick();
  EXPECT_GT(noRomaneio("sequencial_pedido = 9201").at(9201).first, 0);
  prompts.verify();
}

}  // namespace

namespace {

TEST_F(AdicionaPedido, SendingStopsOnTheTaxRegistryStep) {
  // The registry step depends on the orders' category. With the value 1 on category 91, sending
  // opens the query form first, and what that form reports decides whether the manifest goes out.
  test::superExec("UPDATE varno_ven.categoria_pedido SET consulta_sit_cliente_sefaz = 1 "
                  "WHERE sequencial_categoria_pedido = 91");
  ScriptedPrompts prompts;
  ScriptedModalRunner runner;
  TF_AdicionaPedidoRomaneio& f = abre(901);
  f.selecionaPedidos({9101});
  f.b_AdicionaClick();
  const std::string rom = f.sequencial_romaneio.toStdString();
  // Stands in for the query: it writes the result into the form's fields and closes it, so no
  // outside service is called. The inner function copies both values because it runs after this
  // one has returned.
  auto resultado = [](bool bloqueado, double naoConsultados) {
    return [=](ui::Form& form) {
      auto& d = static_cast<lookup::TF_ExpedicaoNovoConsultaClienteSefaz&>(form);
      d.bloqueado = bloqueado;
      d.qtdeNaoConsultado = naoConsultados;
      d.sMsg = bloqueado ? QStringLiteral("Cliente 91 bloqueado") : QString();
      form.close();
    };
  };
  runner.once("F_ExpedicaoNovoConsultaClienteSefaz", resultado(true, 0));
  prompts.expect(QString::fromUtf8("OPERAÇÃO NÃO PERMITIDA! O Romaneio (") + QString::fromStdString(rom) +
                     ") possui Cliente(s) Bloqueado(s). \rCliente 91 bloqueado",
                 ui::mrOk, ui::MsgKind::Error);
  EXPECT_THROW(f.b_enviarClick(), ui::Abort);

  // A customer that could not be queried is treated more mildly than a blocked one: the user is
  // asked, and No ends the sending.
  runner.once("F_ExpedicaoNovoConsultaClienteSefaz", resultado(false, 1));
  const QString pergunta = QString::fromUtf8("Existem pedidos que não puderam ser consultados na Sefaz. Deseja "
                                             "Liberar o Romaneio para Expedição?");
  prompts.expect(pergunta, ui::mrNo, ui::MsgKind::Confirmation);
  EXPECT_THROW(f.b_enviarClick(), ui::Abort);

  runner.once("F_ExpedicaoNovoConsultaClienteSefaz", resultado(false, 1));
  // Yes still needs a right that VENDEDOR lacks, so the answer is followed by a refusal and the
  // sending stops for the third time.
  prompts.expect(pergunta, ui::mrYes, ui::MsgKind::Confirmation);
  prompts.expect(QString::fromUtf8("Usuário sem permissão para Liberar Romaneio"), ui::mrOk, ui::MsgKind::Warning);
  EXPECT_ANY_THROW(f.b_enviarClick());
  // After three stops the manifest is unsent and the button still enabled, so the user can try
  // again with the same manifest, as the next step does.
  EXPECT_EQ(num("SELECT expedido FROM varno_ven.romaneio WHERE sequencial_romaneio = " + rom), 0);
  EXPECT_TRUE(f.componentRef<QToolButton>("b_enviar").isEnabled());

  // all consulted and none blocked: sent
  runner.once("F_ExpedicaoNovoConsultaClienteSefaz", resultado(false, 0));
  f.b_enviarClick();
  EXPECT_EQ(num("SELECT expedido FROM varno_ven.romaneio WHERE sequencial_romaneio = " + rom), 1);
  runner.verify();
  prompts.verify();
}

}  // namespace

namespace {

TEST_F(AdicionaPedido, RomaneioButtonOpensOneOfTheUsersPendingManifests) {
  ScriptedPrompts prompts;
  ScriptedModalRunner runner;
  TF_AdicionaPedidoRomaneio& f = abre(901);
  // only another user's manifest is pending
  EXPECT_FALSE(f.componentRef<QToolButton>("b_Romaneio").isEnabled());
  test::superExec(R"SQL(
    INSERT INTO varno_ven.romaneio (sequencial_romaneio, codigo_empresa, data, usuario_visto, expedido)
      VALUES (9191, 901, sysdate(), 'VENDEDOR', 0), (9192, 901, sysdate(), 'VENDEDOR', 1);
    UPDATE varno_ven.pedido SET sequencial_romaneio = 9191, ordem_carregamento = 1 WHERE sequencial_pedido = 9103;
  )SQL");
  // The button's state is worked out when the form is shown, so the handler has to run again to
  // notice the new rows.
  f.FormShow();
  EXPECT_TRUE(f.componentRef<QToolButton>("b_Romaneio").isEnabled());
  runner.once("F_PesquisaGlobal", [](ui::Form& form) {
    auto& d = static_cast<forms::TF_PesquisaGlobal&>(form);
    EXPECT_EQ(d.Query.recordCount(), 1);  // sent manifests and other users' are not offered
    uitest::click(form, "B_OK");
  });
  // Choosing a manifest puts the form in the same state as creating one: its orders are listed and
  // counted, it can be sent and the form cannot be left. existe_romaneio is true because the
  // manifest was there before.
  f.b_RomaneioClick();
  EXPECT_EQ(f.sequencial_romaneio, "9191");
  EXPECT_TRUE(f.existe_romaneio);
  EXPECT_TRUE(naLista(f.Q_Pedido_Romaneio, 9103));
  EXPECT_EQ(f.componentRef<QLabel>("Label4").text(), "1");
  EXPECT_TRUE(f.componentRef<QToolButton>("b_enviar").isEnabled());
  EXPECT_FALSE(f.B_Sair->isEnabled());
  runner.verify();
  prompts.verify();
}

}  // namespace

namespace {

TEST_F(AdicionaPedido, DeliveryDateFilterNarrowsTheAvailableOrders) {
  // 9102 alone gets a delivery date, in two days. The others have none, so a date filter leaves
  // them out.
  test::superExec("UPDATE varno_ven.pedido SET data_entrega = trunc(sysdate()) + 2 WHERE sequencial_pedido = 9102");
  ScriptedPrompts prompts;
  TF_AdicionaPedidoRomaneio& f = abre(901);
  EXPECT_TRUE(naLista(f.Q_Pedidos, 9101));
  f.componentRef<QCheckBox>("CHK_FiltroData").setChecked(true);
  EXPECT_EQ(f.componentRef<QDateEdit>("EDT_DataInicial").date(), QDate::currentDate());
  EXPECT_TRUE(f.componentRef<QPushButton>("B_Filtrar").isEnabled());
  // The range becomes today to today + 3, which takes in today + 2. Changing the dates does not
  // reload the list; B_FiltrarClick does.
  f.componentRef<QDateEdit>("EDT_DataFinal").setDate(QDate::currentDate().addDays(3));
  f.B_FiltrarClick();
  EXPECT_EQ(f.Q_Pedidos.recordCount(), 1);
  EXPECT_TRUE(naLista(f.Q_Pedidos, 9102));
  // Clearing the box also needs a filter run to bring the other orders back. The handler is called
  // directly, so it does not depend on whether the button is still enabled.
  f.componentRef<QCheckBox>("CHK_FiltroData").setChecked(false);
  f.B_FiltrarClick();
  EXPECT_TRUE(naLista(f.Q_Pedidos, 9101));
  EXPECT_FALSE(f.componentRef<QPushButton>("B_Filtrar").isEnabled());
}

}  // namespace

namespace {

TEST_F(AdicionaPedido, SalesTeamModeListsTheSameOrdersAndEveryStatementRuns) {
  ScriptedPrompts prompts;
  for (const char* modo : {"R", "E"}) {
    for (int empresa : {901, 902}) {
      TF_AdicionaPedidoRomaneio& f = abre(empresa);
      // abre has already shown the form in mode R, so the mode is changed and the form shown again
      // to build the statements of the mode under test.
      f.vFiltro_digitacao_pedido = modo;
      f.FormShow();
      EXPECT_TRUE(naLista(f.Q_Pedidos, empresa == 901 ? 9101 : 9201)) << modo << empresa;
      f.componentRef<QCheckBox>("CHK_FiltroData").setChecked(true);
      f.B_FiltrarClick();  // the delivery-date statement of the mode
      // The seeded orders have no delivery date, so an empty list is a correct result here. What
      // counts is that the database accepted the statement.
      EXPECT_TRUE(f.Q_Pedidos.active());
      for (bool numero : {false, true}) {
        db::withQuery([&](db::Query& q) {
          // The picker has one statement that lists manifests and one that looks up a number, for
          // each mode. The parameter is set for the second alone, and opening the query is the
          // test, whatever rows it returns.
          q.sql().setText(TF_DigitacaoPedidoSelecionaRomaneio::SqlRomaneios(modo, numero));
          if (numero) q.paramByName("ROMANEIO").setAsFloat(9190);
          EXPECT_NO_THROW(q.open()) << modo;
        });
      }
    }
  }
}

}  // namespace

namespace {

TEST_F(AdicionaPedido, AnOrderAnotherUserJustTookIsRefusedNotMoved) {
  ScriptedPrompts prompts;
  TF_AdicionaPedidoRomaneio& f = abre(901);
  // After the list was read, another user put 9101 on 9108's manifest.
  test::superExec("UPDATE varno_ven.pedido SET sequencial_romaneio = (SELECT sequencial_romaneio FROM varno_ven.pedido "
                  "WHERE sequencial_pedido = 9108) WHERE sequencial_pedido = 9101");
  // This is 9190, the manifest of 9108. It is read from the table so that the check does not
  // depend on the number.
  const double outro = num("SELECT sequencial_romaneio FROM varno_ven.pedido WHERE sequencial_pedido = 9108");
  prompts.expectContaining("já foi incluído no Romaneio", ui::mrOk, ui::MsgKind::Error);
  // The form's list still offers 9101. The order is checked again when it is written, refused with
  // a message and left where the other user put it, and the action goes on with 9102.
  f.selecionaPedidos({9101, 9102});
  f.b_AdicionaClick();
  prompts.verify();
  const double rom = f.sequencial_romaneio.toDouble();
  const auto rows = noRomaneio("sequencial_pedido IN (9101, 9102)");
  EXPECT_EQ(rows.at(9101).first, outro);
  EXPECT_EQ(rows.at(9102).first, rom);
}

// Two desks build manifests from order entry at once: what the other desk did since this form
// read its lists is never undone or duplicated, positions are never shared, and a manifest the
// other desk sent takes nothing more off.
TEST_F(AdicionaPedido, TwoDesksOnOneManifestNeverUndoEachOther) {
  auto outra = std::make_unique<db::Connection>("OutraMesa");
  outra->setParamLines({"SERVER NAME=" + test::host() + ":" + test::port(), "DATABASE NAME=" + test::databaseName(),
                        "USER NAME=VENDEDOR", "PASSWORD=" + test::password("VENDEDOR")});
  outra->open();
  const common::InclusaoRomaneio vendedor{"VENDEDOR", db::DateTime::now()};
  ScriptedPrompts prompts;
  TF_AdicionaPedidoRomaneio& f = abre(901);
  f.selecionaPedidos({9101, 9102});
  f.b_AdicionaClick();
  const double rom = f.sequencial_romaneio.toDouble();
  ASSERT_GT(rom, 0);
  // The other desk: 9103 onto another manifest, 9107 onto this one (after its last position).
  ASSERT_FALSE(GravaPedidoNoRomaneio(9103, 9190, Visto{}, vendedor, 0.0, *outra).has_value());
  ASSERT_FALSE(GravaPedidoNoRomaneio(9107, rom, Visto{}, vendedor, 0.0, *outra).has_value());
  const QString r = QString::number(static_cast<long long>(rom));
  prompts.expect("O Pedido 9103 já foi incluído no Romaneio 9190 por outro usuário. Atualize a lista e verifique!",
                 ui::mrOk, ui::MsgKind::Error);
  prompts.expect("O Pedido 9107 já foi incluído no Romaneio " + r + " por outro usuário. Atualize a lista e verifique!",
                 ui::mrOk, ui::MsgKind::Error);
  // Both orders are still in this form's list. 9107 is refused although it is on this very
  // manifest, because adding it again would give it a second position; it keeps 3.
  f.selecionaPedidos({9103, 9107});
  f.b_AdicionaClick();
  prompts.verify();
  auto rows = noRomaneio("sequencial_pedido IN (9101, 9102, 9103, 9107)");
  EXPECT_EQ(rows.at(9101), Linha(rom, 1));
  EXPECT_EQ(rows.at(9102), Linha(rom, 2));
  EXPECT_EQ(rows.at(9103), Linha(9190, 3));
  EXPECT_EQ(rows.at(9107), Linha(rom, 3));

  // The other desk takes 9102 off; removing it here too changes nothing at all.
  db::exec(*outra, "UPDATE VARNO_VEN.PEDIDO SET SEQUENCIAL_ROMANEIO = NULL, ORDEM_CARREGAMENTO = 0 "
                   "WHERE SEQUENCIAL_PEDIDO = 9102");
  prompts.expect("O Pedido 9102 foi retirado do Romaneio " + r + " por outro usuário. Atualize a lista e verifique!",
                 ui::mrOk, ui::MsgKind::Error);
  // One order that is no longer there stops the whole removal, so 9101 keeps its place as well.
  // When adding, a conflict skips just the order concerned.
  f.selecionaPedidosRomaneio({9101, 9102});
  EXPECT_THROW(f.b_RemoveClick(), ui::Abort);
  prompts.verify();
  rows = noRomaneio("sequencial_pedido IN (9101, 9102)");
  EXPECT_EQ(rows.at(9101), Linha(rom, 1));
  EXPECT_EQ(rows.at(9102), Linha(0, 0));

  // Sent to the warehouse by the other desk: nothing comes off any more.
  db::exec(*outra, "UPDATE VARNO_VEN.ROMANEIO SET EXPEDIDO = 1 WHERE SEQUENCIAL_ROMANEIO = " + r.toStdString());
  prompts.expect("O Romaneio " + r + " foi expedido por outro usuário. Atualize a lista e verifique!", ui::mrOk,
                 ui::MsgKind::Error);
  // The form read the manifest before it was sent and still offers 9101 for removal. The state is
  // checked again in the database, so the order stays on at position 1.
  f.selecionaPedidosRomaneio({9101});
  EXPECT_THROW(f.b_RemoveClick(), ui::Abort);
  prompts.verify();
  EXPECT_EQ(noRomaneio("sequencial_pedido = 9101").at(9101), Linha(rom, 1));
}

}  // namespace
