/*
 * Tests the closing and reopening of sales orders and the editor steps around them: enabling by
 * hand, discounts, header fields, searches and the card payment link. Some tests call rule
 * functions on plain values; the others drive the editor against a seeded database. There, SQL
 * prepares rows, abre loads one order, mostra runs a check while the editor is open, and stored
 * columns are read back afterwards. Prompts are scripted before the action that raises them.
 * Orders and customers are shared, so tests reset or restore rows. By default GoogleTest runs the
 * Fechamento tests together, before those of Habilita, wherever they stand in the text.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <cstdlib>
#include <unistd.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <memory>

#include "EditorFixture.h"
#include "TestDb.h"
#include "doubles/CieloCheckoutDouble.h"
#include "payment/CieloCheckout.h"
#include "common/U_Login_Confirmacao.h"
#include "orders/RegrasFechamentoPedido.h"
#include "orders/RegrasPedido.h"
#include "orders/U_DigitacaoPedido.h"
#include "orders/U_DigitacaoPedidoDetalhe.h"
#include "orders/U_MotivoSintegra.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/ui/Abort.h"
#include "platform/ui/DbControls.h"
#include "platform/ui/testing/ScriptedPrompts.h"

using namespace varno;
using namespace varno::orders;
using uitest::ScriptedModalRunner;
using uitest::ScriptedPrompts;

namespace {

// ------------------------------------------------------------ rules

TEST(RegrasFechamento, SpeciesMinimumTextAndVerdict) {
  // The minimum 1000 is printed as 1.000,00, with a dot for thousands and a comma for decimals,
  // and the species key 5.0 as a bare 5. The editor test on order 3004 expects this same sentence,
  // so a change of wording has to be made in both places.
  EXPECT_EQ(MensagemValorMinimoEspecie(1000, db::Value(5.0)),
            QString::fromUtf8("O Valor do pedido está abaixo do valor mínimo ( 1.000,00 ) para a Espécie Pagamento ( 5 )!"));
  EXPECT_TRUE(PerguntaValorMinimoEspecieAoSair(1000, db::Value(5.0)).contains(QString::fromUtf8("exclui")))
      << "the user must know that Cancel deletes the items";
  // The braces fill ValorMinimoEspecie by position: customer's own species, minimum row found,
  // minimum, has items, order total, expedited items, save or close running. Reordering the
  // struct's members would silently change what the rows test. The limit itself passes: a total of
  // 900 against 1000 is Abaixo, exactly 1000 is Atendido.
  struct Case {
    ValorMinimoEspecie v;
    VerdictoMinimo esperado;
  } cases[] = {
      {{0, true, 1000, true, 900, 0, true}, VerdictoMinimo::Abaixo},
      {{0, true, 1000, true, 1000, 0, true}, VerdictoMinimo::Atendido},
      {{0, true, 1000, true, 900, 0, false}, VerdictoMinimo::Atendido},   // no save or close running
      {{0, true, 1000, true, 900, 1, true}, VerdictoMinimo::Atendido},    // an expedited item disables it
      {{0, false, 0, true, 900, 0, true}, VerdictoMinimo::NaoSeAplica},   // no minimum row
      {{0, true, 1000, false, 0, 0, true}, VerdictoMinimo::NaoSeAplica},  // no items
      {{1, true, 1000, true, 900, 0, true}, VerdictoMinimo::NaoSeAplica}, // customer's own species
  };
  for (const auto& c : cases)
    EXPECT_EQ(VerificaValorMinimoEspecie(c.v), c.esperado) << c.v.minimo << " " << c.v.valorTotal;
}

TEST(RegrasFechamento, PlannedQuantityRoundsHalfToEven) {
  // A half goes to the even neighbour, so 10.5 becomes 10 while 11.5 becomes 12. Ordinary rounding
  // would give 11 for the first, which is why both halves are in the table; 9.4 and 9.6 show that
  // other fractions go to the nearest whole number.
  struct Case {
    double total, esperado;
  } cases[] = {{10.5, 10}, {11.5, 12}, {9.4, 9}, {9.6, 10}, {10, 10}};
  for (const auto& c : cases) EXPECT_EQ(QuantidadePrevistaAposFechamento(c.total), c.esperado) << c.total;
  // The arguments are the planned quantity and then the actual one. Only falling short counts as
  // not reached: 9 of 10 is refused, and 10 of 10 passes.
  EXPECT_TRUE(QuantidadePrevistaNaoAtingida(10, 9));
  EXPECT_FALSE(QuantidadePrevistaNaoAtingida(10, 10));
}

TEST(RegrasFechamento, ReopenRefusalsComeInTheirOrder) {
  // Starts with the obstacles present at once. Each step below removes just the one being
  // reported, so the message that appears next shows its rank: missing right, card already sent,
  // transfer order, sealed manifest. Checking them one at a time would not prove that order.
  Reabertura tudo{false, true, true, true, false, true, "77"};
  auto r = VerificaReabertura(tudo);
  // Stops the test when no refusal comes back, because the next lines read through r.
  ASSERT_TRUE(r);
  EXPECT_EQ(r->mensagem, QString::fromUtf8("Atenção! Usuário sem permissão para Reabrir pedido. Verifique!"));
  EXPECT_EQ(r->tipo, ui::MsgKind::Warning);
  tudo.permissao = true;
  EXPECT_EQ(VerificaReabertura(tudo)->mensagem, QString::fromUtf8(kMsgCartaoEnviado));
  EXPECT_EQ(VerificaReabertura(tudo)->tipo, ui::MsgKind::Warning);
  tudo.cartaoEnviado = false;
  EXPECT_EQ(VerificaReabertura(tudo)->mensagem,
            QString::fromUtf8("Operação não permitida! O Pedido 77 é proveniente de uma transferência e não pode ser "
                              "alterado nesta tela."));
  EXPECT_EQ(VerificaReabertura(tudo)->tipo, ui::MsgKind::Error);
  tudo.ordemTransferencia = false;
  EXPECT_EQ(VerificaReabertura(tudo)->mensagem,
            QString::fromUtf8("Operação não permitida! O Pedido 77 já teve seu romaneio encerrado ao receber o lacre."));
  EXPECT_EQ(VerificaReabertura(tudo)->tipo, ui::MsgKind::Error);
  // The manifest is still sealed here. The re-invoicing flag alone lifts the refusal, and an empty
  // result means the order may reopen.
  tudo.refaturamento = true;
  EXPECT_FALSE(VerificaReabertura(tudo)) << "a re-invoicing order on a sealed manifest may reopen";
}

TEST(RegrasFechamento, ConfirmingLoginIsAnotherUserWithTheRight) {
  // The third and fourth values are the session's user and the confirming user, and the last is
  // the confirming user's right. An empty result accepts the confirmation, as with these two
  // different users.
  Habilitacao h{true, true, "VENDEDOR", "SUPERVISOR", true};
  EXPECT_FALSE(VerificaConfirmacaoHabilitacao(h));
  // Surrounding blanks and letter case don't make another user: " vendedor " is still the
  // session's VENDEDOR and is refused.
  h.usuarioConfirmacao = " vendedor ";
  ASSERT_TRUE(VerificaConfirmacaoHabilitacao(h));
  EXPECT_EQ(*VerificaConfirmacaoHabilitacao(h), recusa(ui::MsgKind::Warning, QString::fromUtf8(kMsgConfirmacaoMesmoUsuario)));
  // Goes back to a different user before taking the right away, so that the refusal can only come
  // from the missing right and not from the same-user rule.
  h.usuarioConfirmacao = "SUPERVISOR";
  h.permissaoConfirmacao = false;
  EXPECT_TRUE(VerificaConfirmacaoHabilitacao(h));
}

TEST(RegrasFechamento, SuframaAndDiscountPlan) {
  // The arguments are the registration number, the order's date and the expiry date. An order
  // dated on the day of expiry is still covered, one dated the 11th against an expiry on the 10th
  // is not, and a null number or a null expiry makes the registration invalid.
  const db::Value dia(db::DateTime::fromDate(2026, 3, 10));
  EXPECT_TRUE(SuframaValido(db::Value("123"), dia, dia));
  EXPECT_FALSE(SuframaValido(db::Value("123"), db::Value(db::DateTime::fromDate(2026, 3, 11)), dia));
  EXPECT_FALSE(SuframaValido(db::Value(), dia, dia));
  EXPECT_FALSE(SuframaValido(db::Value("123"), dia, db::Value()));

  DadosDescontos d;
  EXPECT_FALSE(PlanejaDescontos(d).abaVisivel);
  // A valid Suframa registration takes over the promotional discount: the field shows the rate of
  // 7 with a note but can't be edited, and the financial discount becomes 0.
  d.suframaValido = true;
  d.aliquotaSuframa = 7;
  PlanoDescontos p = PlanejaDescontos(d);
  EXPECT_TRUE(p.abaVisivel);
  EXPECT_TRUE(p.promocional.visivel);
  EXPECT_FALSE(p.promocional.habilitado);
  EXPECT_TRUE(p.promocional.nota);
  EXPECT_EQ(p.promocional.valor, 7);
  EXPECT_EQ(p.financeiro.valor, 0);
  // Only the invoiced flag changes, so the Suframa rate of 7 is still in the data. The plan must
  // no longer carry it, or opening an invoiced order would alter its discounts.
  d.faturado = true;
  p = PlanejaDescontos(d);
  EXPECT_FALSE(p.promocional.valor || p.financeiro.valor || p.especial.valor) << "an invoiced order is not rewritten";
  // Clears the Suframa and invoiced flags so that they can't influence the ordinary rule tested
  // next.
  d = {};
  // An agent who grants a promotional discount opens the field for typing, and the plan proposes
  // no value of its own.
  d.agentePromocional = 1;
  p = PlanejaDescontos(d);
  EXPECT_TRUE(p.promocional.visivel);
  EXPECT_TRUE(p.promocional.habilitado);
  EXPECT_FALSE(p.promocional.valor);
  // An agreed financial discount behaves the other way round: the plan supplies the 3 and locks
  // the field against typing.
  d.financeiro = 3;
  p = PlanejaDescontos(d);
  EXPECT_EQ(p.financeiro.valor, 3);
  EXPECT_FALSE(p.financeiro.habilitado);
}

// ------------------------------------------------------------ the editor

class Fechamento : public ::testing::Test {
 protected:
  // Runs once for each suite. Habilita inherits it, so the connection is opened again for that
  // suite, while the static seeded_ keeps the rows from being inserted a second time, when their
  // fixed keys would collide.
  static void SetUpTestSuite() {
    conn_ = test::abreConexaoEditor();
    if (seeded_) return;
    seeded_ = true;
    test::semeiaEditorPedido();
    // Adds what these tests need to the common seed. VENDEDOR gets the rights to reopen and to
    // enable, and SUPERVISOR is the second login. Species 2 is given a service integration and a
    // minimum of 0, species 5 a minimum of 1000. Manifest 71 has a seal number and 72 has none,
    // which decides whether an order on it may be reopened.
    test::superExec(R"(
      UPDATE varno_rh.funcionario SET permite_reabrir_pedido = 1, libera_pedido_sem_sintegra = 1
       WHERE username = 'VENDEDOR';
      INSERT INTO varno_rh.funcionario (codigo_funcionario, nome, username, libera_pedido_sem_sintegra)
        VALUES (9202, 'Supervisor', 'SUPERVISOR', 1);
      UPDATE varno_fin.especie_cobranca SET tipo_integracao_api = 1 WHERE id_especie_cobranca = 2;
      INSERT INTO varno_fin.especie_cobranca (id_especie_cobranca, descricao, tipo) VALUES (5, 'Minimo', 'CO');
      INSERT INTO varno_fin.especie_cobranca_repres (codigo_representante, id_especie_cobranca, pedido_minimo)
        VALUES (1, 2, 0);
      INSERT INTO varno_fin.especie_cobranca_repres (codigo_representante, id_especie_cobranca, pedido_minimo)
        VALUES (1, 5, 1000);
      INSERT INTO varno_fin.especie_cobranca_condicao (sequencial_condicao_pagamento, id_especie_cobranca)
        VALUES (1, 5);
      INSERT INTO varno_ven.tabela_preco_representante (sequencial_tabela_preco, codigo_representante) VALUES (21, 1);
      INSERT INTO varno_ven.romaneio (sequencial_romaneio, codigo_empresa, data, placa_veiculo, numero_lacre)
        VALUES (71, 801, sysdate(), 'ABC1234', 'L-1'), (72, 801, sysdate(), 'ABC1234', NULL);
    )");
    // key, species, closed, table
    const char* pedidos[] = {
        "(3001, 1, 0, 1)", "(3002, 1, 0, 1)", "(3003, 1, 0, 21)", "(3004, 5, 0, 1)", "(3005, 2, 0, 1)",
        "(3006, 1, 0, 1)", "(3010, 1, 1, 1)", "(3011, 1, 1, 1)",  "(3012, 1, 1, 1)", "(3013, 2, 1, 1)",
    };
    std::string ins;
    // Builds one INSERT per order and sends them as a single batch. Orders of species 2 go to
    // customer 2 and the others to customer 1. The issue date is today without a time, which the
    // Suframa test relies on when it compares it with an expiry of today.
    for (const char* p : pedidos)
      ins += std::string(
                 "INSERT INTO varno_ven.pedido (sequencial_pedido, codigo_empresa, codigo_cliente, "
                 "codigo_representante, sequencial_tabela_preco, sequencial_regiao_venda, "
                 "sequencial_categoria_pedido, situacao, fechado, data_emissao, "
                 "numero_pedido, sequencial_condicao_pagamento, id_especie_cobranca, usuario_digitacao) "
                 "SELECT v.k, 801, CASE WHEN v.e = 2 THEN 2 ELSE 1 END, 1, v.t, 1, 1, 'A', v.f, trunc(sysdate()), v.k::text, 1, "
                 "v.e, 'VENDEDOR' "
                 "FROM (VALUES ") +
             p + ") v(k, e, f, t);\n";
    test::superExec(ins);
    // Item keys are the order key plus 100, so order 3001 gets item 3101; 203 and 204 are written
    // out. The price is 10 throughout: order 3004 with 90 units is worth 900, below its species
    // minimum of 1000, and order 3003 has 9 units against a planned 10. Order 3002 is left without
    // items on purpose, and 3006 is put on the unsealed manifest 72.
    test::superExec(R"(
      INSERT INTO varno_ven.produto (codigo_produto, descricao, codigo_unidade_medida, codigo_unidade_peso,
                                     peso_liquido) VALUES ('P1', 'PICANHA', 'KG', 'KG', 1) ON CONFLICT DO NOTHING;
      INSERT INTO varno_ven.item_pedido (sequencial_item_pedido, sequencial_pedido, sequencial_produto, quantidade,
                                         quantidade_original, valor_unitario, desconto, tipo_unidade_medida,
                                         modo_embarque, expedido, quantidade_expedido, quantidade_peso)
        SELECT v.k, v.p, pr.sequencial_produto, v.q, v.q, 10, 0, 'P', 'L', 0, 0, 0
          FROM (SELECT 100 + k k, k p, 1 q FROM unnest(ARRAY[3001, 3005, 3006, 3010, 3011, 3012, 3013]) k
                UNION ALL VALUES (203, 3003, 9), (204, 3004, 90)) v, varno_ven.produto pr
         WHERE pr.codigo_produto = 'P1';
      UPDATE varno_ven.pedido SET quantidade_prevista = 10 WHERE sequencial_pedido = 3003;
      UPDATE varno_ven.pedido SET sequencial_romaneio = 72 WHERE sequencial_pedido = 3006;
    )");
  }
  // Clears the pointer after deleting the connection, since the next suite built on this fixture
  // stores a new one in the same static member.
  static void TearDownTestSuite() {
    delete conn_;
    conn_ = nullptr;
  }
  void SetUp() override {
    // Itens is static and would otherwise carry over from one test to the next.
    TF_DigitacaoPedidoDetalhe::Itens = {};
    links_ = 0;
    // Replaces the card service with a recorder that answers OK and counts the links created. The
    // function captures this fixture, so TearDown has to remove it before the fixture goes away.
    TF_DigitacaoPedidoDetalhe::CriaCheckout = [this] {
      struct Registro : TF_DigitacaoPedidoDetalhe::CheckoutPedido {
        // Points at the fixture's links_. The recorder is handed over to its caller through a
        // unique_ptr, so the count has to live outside it to be readable after the editor has
        // closed.
        int* n;
        explicit Registro(int* c) : n(c) {}
        std::string CriarLinkPagamento(const std::string&, std::string&) override {
          ++*n;
          return "OK";
        }
        std::string AtualizarLinkPagamento(const std::string&, std::string&) override { return "OK"; }
        std::string ExcluirLinkPagamento(const std::string&, std::string&) override { return "OK"; }
      };
      return std::make_unique<Registro>(&links_);
    };
    lista_ = std::make_unique<TF_DigitacaoPedido>();
    // The list form is also reached through this global, so it is set before the company is
    // selected and before any editor opens.
    F_DigitacaoPedido = lista_.get();
    lista_->selecionaEmpresa(801);
  }
  void TearDown() override {
    // Destroys the list form while the checkout function is still in place, and only then removes
    // the function.
    lista_.reset();
    TF_DigitacaoPedidoDetalhe::CriaCheckout = nullptr;
  }

  // Loads exactly one order of company 801 into the list. origem tells the editor where it was
  // opened from: these tests use CA for normal editing, CO for a view that must not close the
  // order, and BO for re-invoicing. A failed ASSERT returns from this helper only, not from the
  // calling test.
  void abre(double chave, const QString& origem) {
    lista_->ConsultaPedidoRomaneio(801, chave, 1, db::DateTime::now().date());
    ASSERT_EQ(lista_->MainTable.recordCount(), 1) << chave;
    lista_->origem = origem;
  }

  // Opens the editor with a scripted answer standing in for the user. AbreDetalhePedido shows the
  // form modally, the handler registered under the form's name runs check on it, and then the form
  // is closed with mrCancel. The editor can't be used after this returns, so tests copy captions
  // and states into their own variables inside check.
  void mostra(ScriptedModalRunner& runner, const std::function<void(TF_DigitacaoPedidoDetalhe&)>& check) {
    bool visto = false;
    runner.on("F_DigitacaoPedidoDetalhe", [&](ui::Form& f) {
      auto& e = static_cast<TF_DigitacaoPedidoDetalhe&>(f);
      check(e);
      visto = true;
      // Drops field changes that a check left pending, so that values set only for an assertion
      // are not carried over into the next opening of the same order.
      if (lista_->MainTable.isEditing()) lista_->MainTable.cancel();
      f.setModalResult(ui::mrCancel);
    });
    AbreDetalhePedido(*lista_, false);
    // Without this, a test whose editor never opened would pass without having checked anything.
    EXPECT_TRUE(visto);
  }
  // For tests in which the editor is the only dialog. Those that also answer a login or a reason
  // dialog bring their own runner.
  void mostra(const std::function<void(TF_DigitacaoPedidoDetalhe&)>& check) {
    ScriptedModalRunner runner;
    mostra(runner, check);
  }

  static double num(const std::string& sql) { return db::scalar(sql).asFloat(); }
  // A NULL column reads as -1, which keeps it apart from a stored 0. An expectation of 0 therefore
  // fails when the column was never filled.
  static double coluna(const char* c, int pedido) {
    return num(std::string("SELECT NVL(") + c + ", -1) FROM VARNO_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO = " +
               std::to_string(pedido));
  }
  // Counts the recorded calls of one routine for one order. No test here clears these rows, so an
  // exact count depends on the closes and reopenings that ran before it for the same order.
  static double chamadas(const char* rotina, int pedido) {
    return num(std::string("SELECT COUNT(1) FROM VARNO_VEN.DISTRIBUICAO_REDE_CHAMADA WHERE ROTINA = '") + rotina +
               "' AND SEQUENCIAL_PEDIDO = " + std::to_string(pedido));
  }
  // Sets what the server's validation answers for an order: a text refuses the close with that
  // message, and nullptr stores NULL, which accepts it. The old row is deleted first so that one
  // answer remains. The text is placed between single quotes in the SQL, so it must not contain an
  // apostrophe.
  static void resposta(int pedido, const char* texto) {
    test::superExec("DELETE FROM varno_ven.validacao_pedido_resposta WHERE sequencial_pedido = " +
                    std::to_string(pedido) + ";INSERT INTO varno_ven.validacao_pedido_resposta VALUES (" +
                    std::to_string(pedido) + ", " + (texto ? "'" + std::string(texto) + "'" : "NULL") + ")");
  }

  // Static because the once-per-suite functions use it. Habilita shares this same variable with
  // Fechamento.
  static db::Connection* conn_;
  // Stays true after the first suite, as the seeded rows outlive the connection that is closed
  // between suites.
  static bool seeded_;
  std::unique_ptr<TF_DigitacaoPedido> lista_;
  int links_ = 0;
};
db::Connection* Fechamento::conn_ = nullptr;
bool Fechamento::seeded_ = false;

TEST_F(Fechamento, ServerRefusalShowsItsTextAndLeavesTheOrderOpenWithoutLink) {
  resposta(3005, "Cliente bloqueado");
  abre(3005, "CA");
  ScriptedPrompts prompts;
  mostra([&](TF_DigitacaoPedidoDetalhe& e) {
    ASSERT_EQ(e.componentRef<QToolButton>("B_FecharPedido").text(), "&Fechar");
    // Has to be scripted before the click, because the message comes up while click() is still
    // running.
    prompts.expect("Cliente bloqueado", ui::mrOk, ui::MsgKind::Error);
    e.componentRef<QToolButton>("B_FecharPedido").click();
    prompts.verify();
    // The caption is the visible sign of the state: it stays on Fechar after a refusal and changes
    // to Reabrir only once the order is closed.
    EXPECT_EQ(e.componentRef<QToolButton>("B_FecharPedido").text(), "&Fechar");
  });
  EXPECT_EQ(coluna("FECHADO", 3005), 0);
  EXPECT_EQ(links_, 0) << "a refused close creates no payment link";
  EXPECT_EQ(chamadas("GERA_PEDIDO_DISTRIBUICAO_REDE", 3005), 0);
}

TEST_F(Fechamento, AcceptedCloseMarksTheOrderCallsTheDistributionOnceAndCreatesTheCardLink) {
  resposta(3005, nullptr);
  // Set to 1 beforehand so that the 0 expected below proves the close cleared it, and not merely
  // that it had never been set.
  test::superExec("UPDATE varno_ven.pedido SET revalidar_pedido = 1 WHERE sequencial_pedido = 3005");
  abre(3005, "CA");
  ScriptedPrompts prompts;
  QString caption;
  mostra([&](TF_DigitacaoPedidoDetalhe& e) {
    e.componentRef<QToolButton>("B_FecharPedido").click();
    prompts.verify();
    caption = e.componentRef<QToolButton>("B_FecharPedido").text();
  });
  EXPECT_EQ(caption, "&Reabrir");
  EXPECT_EQ(coluna("FECHADO", 3005), 1);
  EXPECT_EQ(coluna("REVALIDAR_PEDIDO", 3005), 0);
  // Exactly one call, which also requires that no earlier test has closed order 3005 successfully.
  EXPECT_EQ(chamadas("GERA_PEDIDO_DISTRIBUICAO_REDE", 3005), 1);
  EXPECT_EQ(links_, 1);
}

TEST_F(Fechamento, CardServiceFailureStopsTheClose) {
  resposta(3005, nullptr);
  // The preceding test leaves order 3005 closed, and the button would then reopen it instead of
  // closing it.
  test::superExec("UPDATE varno_ven.pedido SET fechado = 0 WHERE sequencial_pedido = 3005");
  // Both creating and updating a link fail here, so the outcome does not depend on which of the
  // two the editor asks for. The service's answer is shown after a fixed text, and the order has
  // to stay open although the server accepted it.
  TF_DigitacaoPedidoDetalhe::CriaCheckout = [] {
    struct Falha : TF_DigitacaoPedidoDetalhe::CheckoutPedido {
      std::string CriarLinkPagamento(const std::string&, std::string&) override { return "Recusado"; }
      std::string AtualizarLinkPagamento(const std::string&, std::string&) override { return "Recusado"; }
      std::string ExcluirLinkPagamento(const std::string&, std::string&) override { return "OK"; }
    };
    return std::make_unique<Falha>();
  };
  abre(3005, "CA");
  ScriptedPrompts prompts;
  mostra([&](TF_DigitacaoPedidoDetalhe& e) {
    prompts.expect(QString::fromUtf8("Erro ao comunicar com a Cielo \rRecusado"), ui::mrOk);
    e.componentRef<QToolButton>("B_FecharPedido").click();
    prompts.verify();
  });
  EXPECT_EQ(coluna("FECHADO", 3005), 0);
}

TEST_F(Fechamento, OrderWithoutItemsIsNotClosed) {
  // Order 3002 is the one seeded without items.
  abre(3002, "CA");
  ScriptedPrompts prompts;
  mostra([&](TF_DigitacaoPedidoDetalhe& e) {
    prompts.expect(QString::fromUtf8("Atenção! É Necessário informar os itens do pedido."), ui::mrOk,
                   ui::MsgKind::Warning);
    e.componentRef<QToolButton>("B_FecharPedido").click();
    prompts.verify();
  });
  EXPECT_EQ(coluna("FECHADO", 3002), 0);
}

TEST_F(Fechamento, PlannedMixedQuantity) {
  // Nine units against a planned 10 refuse the close and leave the plan alone. Otherwise closing
  // rewrites the plan with the rounded total: 10.5 units give 10 and 11.5 give 12, half to even as
  // in the rule test above.
  struct Case {
    double itens;
    bool fecha;
    double prevista;
  } cases[] = {{9, false, 10}, {10.5, true, 10}, {11.5, true, 12}};
  for (const auto& c : cases) {
    // Each round needs an open order and a plan of 10 again, since a successful close changes
    // both. Without the reset, the round after 10.5 would find the order closed and click Reabrir.
    test::superExec("UPDATE varno_ven.item_pedido SET quantidade = " + std::to_string(c.itens) +
                    " WHERE sequencial_pedido = 3003; UPDATE varno_ven.pedido SET fechado = 0, "
                    "quantidade_prevista = 10 WHERE sequencial_pedido = 3003");
    abre(3003, "CA");
    ScriptedPrompts prompts;
    mostra([&](TF_DigitacaoPedidoDetalhe& e) {
      // The planned quantity only matters while the list has this switch on. If it were off, the
      // refusal for 9 units could not be expected.
      ASSERT_TRUE(lista_->vExibirQtdeNegociadaMixProduto);
      if (!c.fecha) prompts.expect(QString::fromUtf8(kMsgQuantidadePrevista), ui::mrOk, ui::MsgKind::Error);
      e.componentRef<QToolButton>("B_FecharPedido").click();
      prompts.verify();
    });
    EXPECT_EQ(coluna("FECHADO", 3003), c.fecha ? 1 : 0) << c.itens;
    EXPECT_EQ(coluna("QUANTIDADE_PREVISTA", 3003), c.prevista) << c.itens;
  }
}

TEST_F(Fechamento, SpeciesMinimumRefusesTheCloseAndWritesNothing) {
  abre(3004, "CA");
  ScriptedPrompts prompts;
  // The minimum is enforced twice in one session, first on the close button and then on leaving
  // the editor. The second prompt offers a way out that costs the order its items.
  mostra([&](TF_DigitacaoPedidoDetalhe& e) {
    prompts.expect(
        QString::fromUtf8("O Valor do pedido está abaixo do valor mínimo ( 1.000,00 ) para a Espécie Pagamento ( 5 )!"),
        ui::mrOk, ui::MsgKind::Error);
    e.componentRef<QToolButton>("B_FecharPedido").click();
    prompts.verify();
    // A refused close must also end the closing state, so that the steps that follow are not taken
    // for part of a running close.
    EXPECT_FALSE(e.FechandoPedido);
    // Closing the editor below the minimum: OK keeps it open with its items...
    const QString pergunta = PerguntaValorMinimoEspecieAoSair(1000, db::Value(5.0));
    prompts.expect(pergunta, ui::mrOk, ui::MsgKind::Error);
    // Answering OK cancels the closing of the window: the editor stays visible and the single item
    // of the order is still stored.
    e.close();
    prompts.verify();
    EXPECT_TRUE(e.isVisible());
    EXPECT_EQ(num("SELECT COUNT(1) FROM VARNO_VEN.ITEM_PEDIDO WHERE SEQUENCIAL_PEDIDO = 3004"), 1);
    // ...Cancel deletes the items and lets it close.
    prompts.expect(pergunta, ui::mrCancel, ui::MsgKind::Error);
  });
  // Checked out here because the last prompt is raised after the check has returned, when mostra
  // closes the form. Its mrCancel answer is what deletes the item, so the count below is 0.
  prompts.verify();
  EXPECT_EQ(coluna("FECHADO", 3004), 0);
  EXPECT_EQ(chamadas("GERA_PEDIDO_DISTRIBUICAO_REDE", 3004), 0);
  EXPECT_EQ(num("SELECT COUNT(1) FROM VARNO_VEN.ITEM_PEDIDO WHERE SEQUENCIAL_PEDIDO = 3004"), 0);
}

TEST_F(Fechamento, ViewOnlyEditorFromAManifestNeverClosesTheOrder) {
  // 3006 sits on a manifest: opened from the list it would be closed automatically.
  resposta(3006, nullptr);
  // The server would accept this order, so the only thing that can keep it open is the origin CO.
  // The test tries the button handler, the automatic close and leaving the window, and none of
  // them may close it or call the distribution.
  abre(3006, "CO");
  ScriptedPrompts prompts;
  mostra([&](TF_DigitacaoPedidoDetalhe& e) {
    e.B_FecharPedidoClick();
    e.ValidaFecharAutomatico();
    e.close();
  });
  EXPECT_EQ(coluna("FECHADO", 3006), 0);
  EXPECT_EQ(chamadas("GERA_PEDIDO_DISTRIBUICAO_REDE", 3006), 0);
}

TEST_F(Fechamento, SaveClosesAnOrderAlreadyOnAManifest) {
  resposta(3006, nullptr);
  // Makes the starting state independent of what earlier tests did to order 3006. It sits on
  // manifest 72, and that is what turns a plain save into a close.
  test::superExec("UPDATE varno_ven.pedido SET fechado = 0 WHERE sequencial_pedido = 3006");
  abre(3006, "CA");
  ScriptedPrompts prompts;
  mostra([&](TF_DigitacaoPedidoDetalhe& e) {
    e.componentRef<QToolButton>("B_Grava").click();
    prompts.verify();
  });
  EXPECT_EQ(coluna("FECHADO", 3006), 1);
}

TEST_F(Fechamento, ReopenRefusalsAndAPlainReopen) {
  // The rows build on one another and must keep their order. The second gives back the right that
  // the first took away. The fifth finds order 3012 still on sealed manifest 71 from the fourth,
  // yet reopens it because it comes from BO. The last reopens order 3010, which the first row had
  // left closed.
  struct Case {
    const char* preparo;
    int pedido;
    QString origem;
    QString mensagem;  // empty: reopened
  } cases[] = {
      {"UPDATE varno_rh.funcionario SET permite_reabrir_pedido = 0 WHERE username = 'VENDEDOR'", 3010, "CA",
       QString::fromUtf8("Atenção! Usuário sem permissão para Reabrir pedido. Verifique!")},
      {"UPDATE varno_rh.funcionario SET permite_reabrir_pedido = 1 WHERE username = 'VENDEDOR';"
       "UPDATE varno_ven.pedido SET cartao_situacao = 'P' WHERE sequencial_pedido = 3013",
       3013, "CA", QString::fromUtf8(kMsgCartaoEnviado)},
      {"INSERT INTO varno_pcp.ordem_transferencia (id_ordem_transferencia, transf_sequencial_pedido) "
       "VALUES (1, 3011)",
       3011, "CA",
       QString::fromUtf8("Operação não permitida! O Pedido 3011 é proveniente de uma transferência e não pode ser "
                         "alterado nesta tela.")},
      {"UPDATE varno_ven.pedido SET sequencial_romaneio = 71 WHERE sequencial_pedido = 3012", 3012, "CA",
       QString::fromUtf8("Operação não permitida! O Pedido 3012 já teve seu romaneio encerrado ao receber o lacre.")},
      {"SELECT 1", 3012, "BO", QString()},
      {"SELECT 1", 3010, "CA", QString()},
  };
  for (const auto& c : cases) {
    test::superExec(c.preparo);
    abre(c.pedido, c.origem);
    ScriptedPrompts prompts;
    // This notice appears while the editor opens, ahead of the refusal raised by the click, so it
    // has to be scripted first.
    if (c.pedido == 3011)  // a transfer's order opens read-only
      prompts.expectContaining("Ordem de Transferência", ui::mrOk, ui::MsgKind::Information);
    QString caption;
    mostra([&](TF_DigitacaoPedidoDetalhe& e) {
      // Confirms that the order really starts closed. With an open order the same button would try
      // to close it, and the refusal texts below would not apply.
      EXPECT_EQ(e.componentRef<QToolButton>("B_FecharPedido").text(), "&Reabrir") << c.pedido;
      if (!c.mensagem.isEmpty()) prompts.expect(c.mensagem, ui::mrOk);
      e.componentRef<QToolButton>("B_FecharPedido").click();
      prompts.verify();
      caption = e.componentRef<QToolButton>("B_FecharPedido").text();
    });
    EXPECT_EQ(coluna("FECHADO", c.pedido), c.mensagem.isEmpty() ? 0 : 1) << c.pedido;
    EXPECT_EQ(caption, c.mensagem.isEmpty() ? "&Fechar" : "&Reabrir") << c.pedido;
    // A plain reopening marks the order for a new validation. The successful close tested earlier
    // sets the same column back to 0.
    if (c.mensagem.isEmpty()) {
      EXPECT_EQ(coluna("REVALIDAR_PEDIDO", c.pedido), 1) << c.pedido;
    }
  }
}

TEST_F(Fechamento, ChainOrderReopensActiveAndUndoesItsDerivedOrders) {
  // Order 3020 is cancelled, closed and already distributed, and 3021 is an active order derived
  // from it through sequencial_pedido_origem. Customer 1 becomes part of a chain by getting a head
  // office number, which the end of the test removes.
  test::superExec(R"(
    INSERT INTO varno_ven.pedido (sequencial_pedido, codigo_empresa, codigo_cliente, codigo_representante,
      sequencial_tabela_preco, sequencial_regiao_venda, sequencial_categoria_pedido, situacao, fechado,
      data_emissao, numero_pedido, sequencial_condicao_pagamento, id_especie_cobranca, usuario_digitacao,
      distribuicao_rede, data_cancelamento, revalidar_pedido)
    VALUES (3020, 801, 1, 1, 1, 1, 1, 'C', 1, trunc(sysdate()), '3020', 1, 1, 'VENDEDOR', 1, sysdate(), 0),
           (3021, 801, 1, 1, 1, 1, 1, 'A', 1, trunc(sysdate()), '3021', 1, 1, 'VENDEDOR', 0, NULL, 0);
    UPDATE varno_ven.pedido SET sequencial_pedido_origem = 3020 WHERE sequencial_pedido = 3021;
    UPDATE varno_fin.cliente SET cgc_matriz = '11222333000199' WHERE codigo_cliente = 1;  -- a chain customer
  )");
  abre(3020, "CA");
  ScriptedPrompts prompts;
  mostra([&](TF_DigitacaoPedidoDetalhe& e) {
    ASSERT_EQ(e.componentRef<QToolButton>("B_FecharPedido").text(), "&Reabrir");
    EXPECT_TRUE(e.componentRef<QToolButton>("B_FecharPedido").isEnabled()) << lista_->MainTable.fieldByName("CONDICAO_PEDIDO").asString() << "/"
                                                << lista_->MainTable.fieldByName("DISTRIBUICAO_REDE").asString();
    // The editor must already have the record in edit state although the order is cancelled and
    // closed, so that the reopening can write to it.
    EXPECT_EQ(lista_->MainTable.state(), db::DatasetState::Edit);
    e.componentRef<QToolButton>("B_FecharPedido").click();
    prompts.verify();
  });
  // The cancelled order comes back as active and open, with its cancellation date cleared, while
  // the derived order 3021 is cancelled in its place by the undo routine. Unlike a plain
  // reopening, this one leaves REVALIDAR_PEDIDO at 0.
  EXPECT_EQ(db::scalar("SELECT SITUACAO FROM VARNO_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO = 3020").asString(), "A");
  EXPECT_EQ(coluna("FECHADO", 3020), 0);
  EXPECT_EQ(coluna("REVALIDAR_PEDIDO", 3020), 0);
  EXPECT_EQ(num("SELECT COUNT(1) FROM VARNO_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO = 3020 AND DATA_CANCELAMENTO IS NULL"), 1);
  EXPECT_EQ(chamadas("DESFAZ_PEDIDO_DISTRIB_REDE", 3020), 1);
  EXPECT_EQ(db::scalar("SELECT SITUACAO FROM VARNO_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO = 3021").asString(), "C");
  // Customer 1 owns most of the orders used here, and leaving it in a chain would change how later
  // tests treat them.
  test::superExec("UPDATE varno_fin.cliente SET cgc_matriz = NULL WHERE codigo_cliente = 1");
}

// ------------------------------------------------------------ enabling without the registry

class Habilita : public Fechamento {
 protected:
  // Occurrences pile up over the tests, so callers take the number before acting and compare with
  // it afterwards instead of expecting a fixed count.
  static double ocorrencias() {
    return num("SELECT COUNT(1) FROM VARNO_FIN.OCORRENCIA_CLIENTE WHERE CODIGO_CLIENTE = 1 AND TIPO_CONSULTA = 'O'");
  }
  // Prepares one answer to the confirmation login: it fills in the user and that user's test
  // password and presses OK. It must be registered before mostra opens the editor, and it serves a
  // single dialog, so a second login would need another call.
  static void login(ScriptedModalRunner& runner, const char* usuario) {
    runner.once("TF_Login_Confirmacao", [usuario](ui::Form& f) {
      auto& d = static_cast<common::TF_Login_Confirmacao&>(f);
      d.Usuario->setText(QString::fromUtf8(usuario));
      d.Senha->setText(QString::fromStdString(test::password(usuario)));
      d.B_OKClick();
    });
  }
};

TEST_F(Habilita, WithoutTheRightNothingChanges) {
  test::superExec("UPDATE varno_rh.funcionario SET libera_pedido_sem_sintegra = 0 WHERE username = 'VENDEDOR'");
  const double antes = ocorrencias();
  abre(3001, "CA");
  ScriptedPrompts prompts;
  mostra([&](TF_DigitacaoPedidoDetalhe& e) {
    prompts.expect(QString::fromUtf8("Usuário sem permissão para Habilitar o Pedido"), ui::mrOk, ui::MsgKind::Warning);
    // ui::guard absorbs the abort with which the editor ends a refused action. Elsewhere in these
    // tests its result is compared: true when the action ran to its end, false when it was
    // aborted.
    ui::guard([&] { e.btnHabilitaPedidoClick(); });
    prompts.verify();
  });
  // The later Habilita tests start from a VENDEDOR who has this right; without it they would be
  // refused before any login.
  test::superExec("UPDATE varno_rh.funcionario SET libera_pedido_sem_sintegra = 1 WHERE username = 'VENDEDOR'");
  EXPECT_EQ(ocorrencias(), antes);
}

TEST_F(Habilita, AnotherLoginAndAReasonEnableTheOrderAndRecordTheOccurrence) {
  const double antes = ocorrencias();
  abre(3001, "CA");
  ScriptedPrompts prompts;
  ScriptedModalRunner runner;
  // Two dialogs follow one another, first the login of a second user and then the reason. Both
  // answers are registered before the editor opens, and runner.verify() below checks that they
  // were used.
  login(runner, "SUPERVISOR");
  runner.once("F_MotivoSintegra", [&](ui::Form& f) {
    auto& d = static_cast<TF_MotivoSintegra&>(f);
    EXPECT_EQ(d.windowTitle(), QString::fromUtf8("Motivo para Liberação do Pedido"));
    prompts.expect("Informe um Motivo!", ui::mrOk, ui::MsgKind::Warning);
    // The first click comes with an empty reason, so it only raises the warning and ok stays
    // false. The second click, in the same open dialog, succeeds.
    d.B_Sair->click();
    EXPECT_FALSE(d.ok) << "an empty reason keeps the dialog open";
    d.Memo1->setPlainText("   ");  // blanks are a reason
    d.B_Sair->click();
    EXPECT_TRUE(d.ok);
  });
  QString situacao;
  // Starts as true, the opposite of what is expected, so the test fails if the check never gets as
  // far as reading the button.
  bool habilitado = true;
  mostra(runner, [&](TF_DigitacaoPedidoDetalhe& e) {
    ui::guard([&] { e.btnHabilitaPedidoClick(); });
    prompts.verify();
    situacao = e.componentRef<QLabel>("txtSituacaoConsultaSefaz").text();
    habilitado = e.componentRef<QPushButton>("btnHabilitaPedido").isEnabled();
  });
  runner.verify();
  EXPECT_EQ(situacao, QString::fromUtf8("HABILITADO PELO USUÁRIO"));
  EXPECT_FALSE(habilitado);
  // Read from the database and not from the form: mostra cancels pending edits on the way out, so
  // an F found here was saved by the enabling itself.
  EXPECT_EQ(db::scalar("SELECT SITUACAO_SINTEGRA FROM VARNO_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO = 3001").asString(), "F");
  EXPECT_EQ(ocorrencias(), antes + 1);
  // Joins three columns into one text to check them together: the session's user, the user who
  // confirmed, and the type of occurrence. The descending order picks the row just added.
  EXPECT_EQ(db::scalar("SELECT USUARIO || '/' || USUARIO_CONFIRMACAO || '/' || TIPO_OCORRENCIA FROM "
                       "VARNO_FIN.OCORRENCIA_CLIENTE WHERE CODIGO_CLIENTE = 1 AND TIPO_CONSULTA = 'O' "
                       "ORDER BY SEQUENCIAL_OCORRENCIA_CLIENTE DESC LIMIT 1")
                .asString(),
            "VENDEDOR/SUPERVISOR/0");
}

TEST(HabilitaRegras, OnlyAnUncheckedStatusIsEnabledByHand) {
  // N and an empty status may be enabled by hand, while B, H and F are refused. The last row shows
  // that blanks around the letter don't get past the rule.
  struct Case {
    const char* situacao;
    bool recusa;
  } cases[] = {{"N", false}, {"", false}, {"B", true}, {"H", true}, {"F", true}, {" F ", true}};
  for (const auto& c : cases) {
    // The second argument is the caption currently on screen. It is appended to the fixed message,
    // so the refusal tells the user the status in words.
    const auto r = RecusaSituacaoHabilitacao(QString::fromUtf8(c.situacao), QStringLiteral("TEXTO DA CAIXA"));
    EXPECT_EQ(r.has_value(), c.recusa) << c.situacao;
    if (r) {
      EXPECT_EQ(*r, recusa(ui::MsgKind::Warning, QString::fromUtf8(kMsgSituacaoNaoHabilita) + "TEXTO DA CAIXA"));
    }
  }
}

TEST_F(Habilita, AnOrderEnabledOrBlockedAtTheRegistryIsRefusedBeforeAnyLogin) {
  const double antes = ocorrencias();
  // Each status is saved in the order before the editor opens. The refusal has to come first: no
  // login dialog is shown, the status stays as it was and no occurrence is recorded.
  for (const char* situacao : {"B", "H", "F"}) {
    test::superExec(std::string("UPDATE varno_ven.pedido SET situacao_sintegra = '") + situacao +
                    "' WHERE sequencial_pedido = 3002");
    abre(3002, "CA");
    ScriptedPrompts prompts;
    ScriptedModalRunner runner;  // no login dialog may open
    mostra(runner, [&](TF_DigitacaoPedidoDetalhe& e) {
      // The refusal ends with the text of this label, so the test fills it with the wording for
      // the status under test and expects the same wording in the message.
      e.componentRef<QLabel>("txtSituacaoConsultaSefaz").setText(TextoSituacaoSefaz(QString::fromUtf8(situacao)));
      prompts.expect(QString::fromUtf8(kMsgSituacaoNaoHabilita) + TextoSituacaoSefaz(QString::fromUtf8(situacao)),
                     ui::mrOk, ui::MsgKind::Warning);
      ui::guard([&] { e.btnHabilitaPedidoClick(); });
      prompts.verify();
    });
    EXPECT_TRUE(runner.shown().filter("Login").isEmpty()) << situacao;
    EXPECT_EQ(db::scalar("SELECT SITUACAO_SINTEGRA FROM VARNO_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO = 3002").asString(),
              situacao);
  }
  EXPECT_EQ(ocorrencias(), antes);
  // Puts the order back to a status that may be enabled, as it is used again for the login and
  // reason tests.
  test::superExec("UPDATE varno_ven.pedido SET situacao_sintegra = 'N' WHERE sequencial_pedido = 3002");
}

TEST_F(Habilita, TheSessionsOwnLoginDoesNotConfirm) {
  test::superExec("UPDATE varno_ven.pedido SET situacao_sintegra = 'N' WHERE sequencial_pedido = 3002");
  const double antes = ocorrencias();
  abre(3002, "CA");
  ScriptedPrompts prompts;
  ScriptedModalRunner runner;
  // The password is right and this user does have the right to enable. The refusal comes only from
  // being the same user as the session's.
  login(runner, "VENDEDOR");
  mostra(runner, [&](TF_DigitacaoPedidoDetalhe& e) {
    // The warning appears after the login is accepted. No reason dialog is scripted, as the action
    // must stop before that point.
    prompts.expect(QString::fromUtf8(kMsgConfirmacaoMesmoUsuario), ui::mrOk, ui::MsgKind::Warning);
    ui::guard([&] { e.btnHabilitaPedidoClick(); });
    prompts.verify();
  });
  runner.verify();
  EXPECT_EQ(db::scalar("SELECT SITUACAO_SINTEGRA FROM VARNO_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO = 3002").asString(), "N");
  EXPECT_EQ(ocorrencias(), antes);
}

TEST_F(Habilita, CancelledReasonChangesNothing) {
  const double antes = ocorrencias();
  test::superExec("UPDATE varno_ven.pedido SET situacao_sintegra = 'N' WHERE sequencial_pedido = 3002");
  abre(3002, "CA");
  ScriptedPrompts prompts;
  ScriptedModalRunner runner;
  login(runner, "SUPERVISOR");
  // Leaves the reason dialog without a reason, after a valid login. The confirmation alone must
  // neither change the status nor record an occurrence.
  runner.once("F_MotivoSintegra", [&](ui::Form& f) { static_cast<TF_MotivoSintegra&>(f).SpeedButton1->click(); });
  mostra(runner, [&](TF_DigitacaoPedidoDetalhe& e) { ui::guard([&] { e.btnHabilitaPedidoClick(); }); });
  runner.verify();
  EXPECT_EQ(db::scalar("SELECT SITUACAO_SINTEGRA FROM VARNO_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO = 3002").asString(), "N");
  EXPECT_EQ(ocorrencias(), antes);
}

// ------------------------------------------------------------ discounts

TEST_F(Fechamento, SuframaDiscountOnTheIssueDateThenTheOrdinaryRule) {
  // Two tax groups match the customer's region with rates of 4 and 7.5, so the result also shows
  // that the higher one is taken. The registration expires today, which is the issue date of the
  // seeded orders.
  test::superExec(R"(
    INSERT INTO varno_mat.estado (uf, nome, codigo_regiao_uf) VALUES ('AM', 'Amazonas', 9) ON CONFLICT (uf) DO UPDATE
      SET codigo_regiao_uf = 9;
    INSERT INTO varno_ven.item_grupo_icms (id_grupo_icms, destino, sequencial_categoria_pedido, codigo_regiao_uf,
                                           desconto_suframa)
      VALUES (1, 1, 1, 9, 4), (2, 1, 1, 9, 7.5);
    UPDATE varno_fin.cliente SET uf = 'AM', suframa = '2001', data_validade_suframa = trunc(sysdate())
     WHERE codigo_cliente = 1;
    UPDATE varno_ven.pedido SET desconto_promocional = 0 WHERE sequencial_pedido IN (3001, 3002);
  )");
  // With the expiry on the issue date the order gets 7.5 in a locked field. One day earlier the
  // registration no longer counts, and the ordinary rule leaves 0 in an open field. In the third
  // row the registration is valid again, but the invoiced order keeps its own 2 and stays locked.
  struct Case {
    int pedido;
    const char* preparo;
    double esperado;
    bool campoHabilitado;
  } cases[] = {
      {3001, "SELECT 1", 7.5, false},
      {3001, "UPDATE varno_fin.cliente SET data_validade_suframa = trunc(sysdate()) - 1 WHERE codigo_cliente = 1", 0,
       true},
      {3002, "UPDATE varno_fin.cliente SET data_validade_suframa = trunc(sysdate()) WHERE codigo_cliente = 1;"
             "UPDATE varno_ven.pedido SET situacao = 'F', desconto_promocional = 2 WHERE sequencial_pedido = 3002",
       2, false},
  };
  for (const auto& c : cases) {
    test::superExec(c.preparo);
    // The agent grants a promotional discount in each round. That is what opens the field in the
    // second round, where Suframa doesn't apply.
    test::superExec("UPDATE varno_fin.representante SET desconto_promocional = 1 WHERE codigo_representante = 1");
    abre(c.pedido, "CA");
    ScriptedPrompts prompts;
    mostra([&](TF_DigitacaoPedidoDetalhe& e) {
      e.Visualiza_Descontos();
      ASSERT_TRUE(&e.componentRef<QWidget>("TabDescontos"));
      EXPECT_TRUE(e.componentRef<QTabWidget>("PageControl1").isTabVisible(e.componentRef<QTabWidget>("PageControl1").indexOf(&e.componentRef<QWidget>("TabDescontos"))));
      EXPECT_EQ(lista_->MainTable.fieldByName("DESCONTO_PROMOCIONAL").asFloat(), c.esperado) << c.preparo;
      EXPECT_EQ(e.componentRef<ui::DbEdit>("edtDescontoPromocional").isEnabled(), c.campoHabilitado) << c.preparo;
    });
  }
}

}  // namespace

namespace {

// ------------------------------------------------------------ further header fields

TEST_F(Fechamento, PaymentConditionOnlyWithoutItemsAndPortDescription) {
  test::superExec("INSERT INTO varno_ven.porto (sequencial_porto, descricao) VALUES (9, 'Santos')");
  // Order 3001 has one item and 3002 has none. The payment condition may only be chosen while
  // there are no items, and both the field and its search button follow that rule.
  struct Case {
    int pedido;
    bool condicao;
  } cases[] = {{3001, false}, {3002, true}};
  for (const auto& c : cases) {
    abre(c.pedido, "CA");
    ScriptedPrompts prompts;
    mostra([&](TF_DigitacaoPedidoDetalhe& e) {
      EXPECT_EQ(e.QuantidadeItensPedido(c.pedido), c.condicao ? 0 : 1);
      e.HabilitaCondicaoPagamento();
      EXPECT_EQ(e.componentRef<ui::DbEdit>("DBEdit6").isEnabled(), c.condicao) << c.pedido;
      EXPECT_EQ(e.componentRef<QToolButton>("B_CondicaoPagamento").isEnabled(), c.condicao) << c.pedido;
      // The key goes both into the record and into the edit box before the exit handler is called
      // directly, as no real focus change takes place. The handler then looks up the description
      // that belongs to key 9.
      lista_->MainTable.fieldByName("SEQUENCIAL_PORTO").setValue(db::Value(9.0));
      e.componentRef<ui::DbEdit>("DBEdit14").setText("9");
      e.DBEdit14Exit();
      EXPECT_EQ(lista_->MainTable.fieldByName("DESCRICAO_PORTO").asString(), "Santos");
    });
  }
}

TEST_F(Fechamento, TransferOrderIsViewOnly) {
  test::superExec(
      "INSERT INTO varno_pcp.ordem_transferencia (id_ordem_transferencia, transf_sequencial_pedido) VALUES (2, 3002)");
  abre(3002, "CA");
  ScriptedPrompts prompts;
  // Scripted before mostra, because the notice comes up while the editor is opening.
  prompts.expect(QString::fromUtf8("Pedido Gerado Automaticamente através do processo de Ordem de Transferência. "
                                   "Somente é permitido visualizar os dados"),
                 ui::mrOk, ui::MsgKind::Information);
  mostra([&](TF_DigitacaoPedidoDetalhe& e) {
    EXPECT_TRUE(e.v_gerado_automatico_ordem_transferencia);
    EXPECT_TRUE(e.componentRef<QToolButton>("B_Sair").isEnabled());
    // Accepts either way of locking the field, disabled or read-only. Leaving must still be
    // possible, which the line before checks.
    EXPECT_FALSE(e.componentRef<ui::DbEdit>("DBEdit3").isEnabled() && !e.componentRef<ui::DbEdit>("DBEdit3").isReadOnly());
  });
  prompts.verify();
  // Order 3002 is shared with other tests, which would otherwise find it view-only.
  test::superExec("DELETE FROM varno_pcp.ordem_transferencia WHERE id_ordem_transferencia = 2");
}

TEST_F(Fechamento, CustomerRegionAndItsOnlyAgent) {
  abre(3001, "CA");
  ScriptedPrompts prompts;
  mostra([&](TF_DigitacaoPedidoDetalhe& e) {
    db::Dataset& p = lista_->MainTable;
    // the user sees no region of the customer's agents yet
    prompts.expect(QString::fromUtf8("Não existe Representante relacionado com este cliente!"), ui::mrOk,
                   ui::MsgKind::Warning);
    // The call is aborted for want of an agent the user may see, yet by then it has already filled
    // in the customer's region and its name, as the next lines show.
    EXPECT_FALSE(ui::guard([&] { e.defineRegiaoAgenteCliente(); }));
    prompts.verify();
    EXPECT_EQ(p.fieldByName("SEQUENCIAL_REGIAO_VENDA").asFloat(), 1);
    EXPECT_EQ(p.fieldByName("REGIAO_VENDA").asString(), "NORTE");
    test::superExec("INSERT INTO varno_fin.regiao_usuario (sequencial_regiao_venda, username) VALUES (1, 'VENDEDOR')");
    // Emptied so that the 500 below can only have been set by the call. The inserted row now lets
    // the user see region 1, where the customer has a single agent.
    p.fieldByName("CODIGO_ENTIDADE_REPRESENTANTE").setValue(db::Value());
    EXPECT_TRUE(ui::guard([&] { e.defineRegiaoAgenteCliente(); }));
    EXPECT_EQ(p.fieldByName("CODIGO_ENTIDADE_REPRESENTANTE").asFloat(), 500) << "the customer's only agent";
    test::superExec("DELETE FROM varno_fin.regiao_usuario WHERE username = 'VENDEDOR'");
  });
}

}  // namespace

namespace {

TEST_F(Fechamento, PriceTablesOfTheCustomerOrOfTheAgent) {
  abre(3001, "CA");
  ScriptedPrompts prompts;
  // The same function builds two forms of the query: L for the list offered to the user, with
  // readable column titles, and X for reading a table's data. Which tables it covers depends on
  // whether the customer has some of its own.
  mostra([&](TF_DigitacaoPedidoDetalhe& e) {
    db::Dataset& p = lista_->MainTable;
    // customer 1 has no tables of its own: the agent's, for the list and for the reading
    QString sql = TF_DigitacaoPedidoDetalhe::alimentaSqlTabelaPreco(e, "L");
    EXPECT_TRUE(sql.contains(QString::fromUtf8("\"Descrição\""))) << sql.toStdString();
    EXPECT_TRUE(sql.contains("TR.CODIGO_REPRESENTANTE = 1")) << sql.toStdString();
    EXPECT_FALSE(sql.contains("CODIGO_EMPRESA")) << "tables are not decentralised";
    sql = TF_DigitacaoPedidoDetalhe::alimentaSqlTabelaPreco(e, "X");
    EXPECT_TRUE(sql.contains("T.sequencial_tabela_preco")) << sql.toStdString();
    // customer 11 has its own: the customer query in upper case with the code in place
    p.fieldByName("CODIGO_CLIENTE").setValue(db::Value(11.0));
    sql = TF_DigitacaoPedidoDetalhe::alimentaSqlTabelaPreco(e, "L");
    // Comparing the text with its own upper-case form shows that the whole query was converted,
    // not just the keywords. The customer's code is written into the text, so no parameter is left
    // to bind.
    EXPECT_EQ(sql, sql.toUpper());
    EXPECT_TRUE(sql.contains("C.CODIGO_CLIENTE = 11")) << sql.toStdString();
    EXPECT_FALSE(sql.contains(":CODIGO_CLIENTE"));
    // Runs the generated text as it stands, which shows that it is valid SQL after the conversion
    // and that it finds the customer's single table, number 21.
    db::Query q;
    q.sql().setText(sql.toStdString());
    q.open();
    ASSERT_EQ(q.recordCount(), 1);
    EXPECT_EQ(q.fieldByName("NUMERO_TABELA").asFloat(), 21);
  });
}

TEST_F(Fechamento, CustomersPurchaseOrderNumberWhenTheCustomerDemandsIt) {
  // S/N is refused just like an empty number: a note that there is no number doesn't satisfy a
  // customer who demands one.
  struct Case {
    const char* numero;
    bool aceito;
  } cases[] = {{"PC-9", true}, {"S/N", false}, {"", false}};
  abre(3001, "CA");
  ScriptedPrompts prompts;
  mostra([&](TF_DigitacaoPedidoDetalhe& e) {
    // Switches the demand on directly in the editor, so no customer has to be changed in the
    // database.
    e.vExigeInfPedidoCompraXML = 1;
    for (const auto& c : cases) {
      lista_->MainTable.fieldByName("PEDIDO_CLIENTE").setValue(db::Value(c.numero));
      // Reset for each row. Otherwise the true left by the accepted number would hide a refusal
      // that fails to keep the editor open.
      e.sair = false;
      if (!c.aceito)
        prompts.expect(QString::fromUtf8(
                           "Atenção! É obrigatório informar o Pedido Cliente na aba entrega! Por Favor verifique!"),
                       ui::mrOk, ui::MsgKind::Error);
      EXPECT_EQ(ui::guard([&] { e.validaPedidoCliente(); }), c.aceito) << c.numero;
      prompts.verify();
      EXPECT_EQ(e.sair, c.aceito) << c.numero;
    }
    // The last row leaves the number empty. Switching the demand off keeps it from being raised
    // again when mostra closes the form.
    e.vExigeInfPedidoCompraXML = 0;
  });
}

TEST_F(Fechamento, CustomerWithoutRegionKeepsTheAgent) {
  abre(3001, "CA");
  ScriptedPrompts prompts;
  // Changed after the order was loaded but before the editor opens, so the missing region is met
  // when the customer is looked up and the order still has its agent.
  test::superExec("UPDATE varno_fin.cliente SET sequencial_regiao_venda = NULL WHERE codigo_cliente = 1");
  mostra([&](TF_DigitacaoPedidoDetalhe& e) {
    db::Dataset& p = lista_->MainTable;
    const db::Value agente = p.fieldByName("CODIGO_ENTIDADE_REPRESENTANTE").value();
    prompts.expect(MensagemClienteSemRegiao(), ui::mrOk, ui::MsgKind::Information);
    EXPECT_FALSE(ui::guard([&] { e.defineRegiaoAgenteCliente(); }));
    prompts.verify();
    // The refusal must come before the agent is touched; compare the region test above, where a
    // customer with a region gets its agent filled in.
    EXPECT_EQ(p.fieldByName("CODIGO_ENTIDADE_REPRESENTANTE").asFloat(), agente.asFloat());
  });
  test::superExec("UPDATE varno_fin.cliente SET sequencial_regiao_venda = 1 WHERE codigo_cliente = 1");
}

TEST_F(Fechamento, ReturnInvoiceMustBeOpenAndOfTheOrdersCustomer) {
  // The three invoices differ in one point each from what is accepted: 501 is open and belongs to
  // customer 1, 502 is open but belongs to customer 2, and 503 belongs to customer 1 but is not
  // open.
  test::superExec(R"(
    INSERT INTO varno_mat.categoria_entrada (sequencial_categoria_entrada, descricao, solicitar_boletim_ocorrencia)
      VALUES (1, 'Devolucao', 1);
    INSERT INTO varno_mat.nota_entrada (chave, codigo_empresa, serie, numero_nota, codigo_cliente, situacao,
                                        sequencial_categoria_entrada)
      VALUES (501, 801, '1', 7001, 1, 'A', 1), (502, 801, '1', 7002, 2, 'A', 1), (503, 801, '1', 7003, 1, 'F', 1);
  )");
  struct Case {
    double chave;
    bool aceita;
  } cases[] = {{501, true}, {502, false}, {503, false}};
  abre(3001, "CA");
  ScriptedPrompts prompts;
  mostra([&](TF_DigitacaoPedidoDetalhe& e) {
    db::Dataset& p = lista_->MainTable;
    for (const auto& c : cases) {
      // The field holds the invoice's key, such as 501, and not its printed number, 7001. The
      // description below shows the number and the series.
      p.fieldByName("NOTA_DEVOLUCAO").setValue(db::Value(c.chave));
      if (!c.aceita) prompts.expectContaining(QString::fromUtf8("Nota de Devolução não está aberta"), ui::mrOk);
      EXPECT_EQ(ui::guard([&] { e.DBNotaDevolucaoExit(); }), c.aceita) << c.chave;
      prompts.verify();
      EXPECT_EQ(e.NotaDevolucao_Ok, c.aceita) << c.chave;
    }
    // Still describes invoice 501, although 502 and 503 were tried after it: a refused invoice
    // must not replace the text of the last accepted one.
    EXPECT_EQ(p.fieldByName("DESC_ENTRADA_DEV").asString(), QString::fromUtf8("Nota: 7001 Série: 1").toStdString());
  });
}

}  // namespace

namespace {

TEST_F(Fechamento, DeliveryAddressBoxesActAsAPairAndDeliveryDateSetsItsFlag) {
  test::superExec(R"(
    INSERT INTO varno_fin.local_entrega (id_local_entrega, codigo_cliente, bairro, cidade, cep, uf)
      VALUES (61, 1, 'Centro', 'Campinas', '13000-000', 'SP');
  )");
  abre(3001, "CA");
  ScriptedPrompts prompts;
  mostra([&](TF_DigitacaoPedidoDetalhe& e) {
    db::Dataset& p = lista_->MainTable;
    // setChecked doesn't emit Qt's clicked signal, so the test calls the handler itself. Unticking
    // the main address has to tick the other box and so open the choice of a delivery place.
    e.componentRef<QCheckBox>("check_enderecoprincipal").setChecked(false);
    e.check_enderecoprincipalClick();
    EXPECT_TRUE(e.componentRef<QCheckBox>("check_outro").isChecked());
    EXPECT_TRUE(e.componentRef<QCheckBox>("check_outro").isEnabled());
    p.fieldByName("SEQUENCIAL_LOCAL_ENTREGA").setValue(db::Value(61.0));
    e.DBLookupComboBox2Exit();
    EXPECT_EQ(e.componentRef<QLabel>("lb_cidade_local_entrega").text(), "Campinas");
    EXPECT_EQ(e.componentRef<QLabel>("lb_uf_local_entrega").text(), "SP");
    // The reverse direction also tidies up: returning to the main address locks the combo box,
    // removes the stored place 61 and empties the labels that showed its city.
    e.componentRef<QCheckBox>("check_outro").setChecked(false);
    e.check_outroClick();
    EXPECT_TRUE(e.componentRef<QCheckBox>("check_enderecoprincipal").isChecked());
    EXPECT_FALSE(e.componentRef<ui::DbLookupCombo>("DBLookupComboBox2").isEnabled());
    EXPECT_TRUE(p.fieldByName("SEQUENCIAL_LOCAL_ENTREGA").isNull());
    EXPECT_TRUE(e.componentRef<QLabel>("lb_cidade_local_entrega").text().isEmpty());

    // The flag follows the content of the field when it is left: an empty date clears it, and a
    // date two days ahead sets it.
    p.fieldByName("DATA_ENTREGA").setValue(db::Value());
    e.OstrelDBDateTimeEdit1Exit();
    EXPECT_FALSE(e.DataEntrega_OK);
    p.fieldByName("DATA_ENTREGA").setValue(db::Value(db::DateTime::now().date() + 2));
    e.OstrelDBDateTimeEdit1Exit();
    EXPECT_TRUE(e.DataEntrega_OK);
    // Entering the field while its box is unticked clears the date that the step before had
    // stored.
    e.componentRef<QCheckBox>("CheckBox1").setChecked(false);
    e.OstrelDBDateTimeEdit1Enter();
    EXPECT_TRUE(p.fieldByName("DATA_ENTREGA").isNull()) << "an unchecked box leaves no date";
  });
}

}  // namespace

namespace {

// The first column of a search's rows, ordered as text, run as the search dialog runs it.
QStringList primeiraColuna(const QString& sql, const db::ParamValues& ps) {
  QStringList r;
  db::withQuery([&](db::Query& q) {
    q.sql().setText(sql.toStdString());
    for (const auto& [nome, valor] : ps) q.paramByName(nome).setValue(valor);
    q.open();
    // A NULL is kept as an empty text, so the number of entries still equals the number of rows.
    for (; !q.eof(); q.next())
      r << (q.field(0).value().isNull() ? QString() : QString::fromStdString(q.field(0).asString()));
  });
  // Sorting makes the comparison independent of the order in which the query returns its rows.
  r.sort();
  return r;
}

TEST_F(Fechamento, SalesTeamAndShipmentCustomerSearches) {
  // Agent 1 is in both teams, but VENDEDOR only in team 41. Key and code differ on purpose, 41
  // against 14, so a mix-up of the two would show.
  test::superExec(R"(
    INSERT INTO varno_ven.equipe_venda (id_equipe_venda, codigo_equipe_venda, descricao) VALUES (41, 14, 'Norte'),
      (42, 15, 'Sul');
    INSERT INTO varno_ven.equipe_venda_usuario (id_equipe_venda, username) VALUES (41, 'VENDEDOR');
    INSERT INTO varno_ven.equipe_venda_membro (id_equipe_venda, codigo_representante) VALUES (41, 1), (42, 1);
  )");
  abre(3001, "CA");
  ScriptedPrompts prompts;
  mostra([&](TF_DigitacaoPedidoDetalhe& e) {
    db::Dataset& p = lista_->MainTable;
    EXPECT_EQ(TF_DigitacaoPedidoDetalhe::equipeVendaUsuario(e, 1), "14") << "only team 41 has the user";
    QString sqlVisto;
    // Stands in for the search dialog: it keeps the query it was given and returns a code as if
    // the user had picked that row. From the code 14 the editor has to work out the key 41 and the
    // description.
    e.pesquisa = [&](const QString&, const QString& sql, int, int, int, const db::ParamValues&) {
      sqlVisto = sql;
      return db::Value(14.0);
    };
    e.b_EquipeVendaClick();
    EXPECT_TRUE(sqlVisto.contains("USERNAME = USER"));
    EXPECT_EQ(p.fieldByName("DESCRICAO_EQUIPE_VENDA").asString(), "Norte");
    EXPECT_EQ(p.fieldByName("ID_EQUIPE_VENDA").asFloat(), 41);
    // The search lists the agent's current customers, the agent bound as a number; the exit
    // refuses any other customer.
    QStringList listados;
    e.pesquisa = [&](const QString&, const QString& sql, int, int, int, const db::ParamValues& ps) {
      sqlVisto = sql;
      listados = primeiraColuna(sql, ps);
      return db::Value(13.0);
    };
    prompts.expect(QString::fromUtf8("Cliente não Encontrado"), ui::mrOk, ui::MsgKind::Error);
    e.SpeedButton4Click();
    prompts.verify();
    EXPECT_TRUE(sqlVisto.contains(":CODIGO_REPRESENTANTE")) << "bound, not written into the text";
    EXPECT_EQ(listados, QStringList({"301", "302", "311", "312"}).join(',').split(',')) << listados.join(',').toStdString();
    EXPECT_TRUE(p.fieldByName("CODIGO_CLIENTE_REMESSA").isNull());
    // The section search lists the sections of the order's customer, the customer bound.
    test::superExec("INSERT INTO varno_ven.secao_comercial (id_secao_comercial, descricao) VALUES (61, 'Acougue'), "
                    "(62, 'Padaria') ON CONFLICT DO NOTHING;"
                    "INSERT INTO varno_ven.secao_comercial_cliente (id_secao_comercial, codigo_cliente) "
                    "VALUES (61, 1), (62, 2)");
    e.pesquisa = [&](const QString&, const QString& sql, int, int, int, const db::ParamValues& ps) {
      sqlVisto = sql;
      listados = primeiraColuna(sql, ps);
      // An empty value means that nothing was chosen; here only the query and its rows matter.
      // Section 62 belongs to customer 2 and must not appear.
      return db::Value();
    };
    e.b_secaoClick();
    EXPECT_TRUE(sqlVisto.contains(":CODIGO_CLIENTE"));
    EXPECT_EQ(listados, QStringList{"Acougue"});
  });
  test::superExec("DELETE FROM varno_ven.secao_comercial_cliente WHERE id_secao_comercial IN (61, 62)");
}

}  // namespace

namespace {

TEST_F(Fechamento, ClosingAReinvoicingOrderMarksItsBulletinPending) {
  // The order is tied to two bulletins, 81 and 82, so the test can tell marking the latest one
  // from marking both.
  test::superExec(R"(
    INSERT INTO varno_ven.pedido (sequencial_pedido, codigo_empresa, codigo_cliente, codigo_representante,
      sequencial_tabela_preco, sequencial_regiao_venda, sequencial_categoria_pedido, situacao, fechado,
      data_emissao, numero_pedido, sequencial_condicao_pagamento, id_especie_cobranca, usuario_digitacao)
    VALUES (3030, 801, 1, 1, 1, 1, 1, 'A', 0, trunc(sysdate()), '3030', 1, 1, 'VENDEDOR');
    INSERT INTO varno_ven.item_pedido (sequencial_item_pedido, sequencial_pedido, sequencial_produto, quantidade,
                                       quantidade_original, valor_unitario, desconto, tipo_unidade_medida,
                                       expedido, quantidade_expedido, quantidade_peso, modo_embarque)
      SELECT 330, 3030, sequencial_produto, 1, 1, 10, 0, 'P', 1, 0, 0, 'B' FROM varno_ven.produto
       WHERE codigo_produto = 'P1';
    INSERT INTO varno_ven.boletim_ocorrencia_dev (id_boletim_ocorrencia_dev, codigo_empresa, codigo_cliente)
      VALUES (81, 801, 1), (82, 801, 1);
    INSERT INTO varno_ven.boletim_pedido_refaturado (id_boletim_pedido_refaturado, id_boletim_ocorrencia_dev,
                                                     sequencial_pedido)
      VALUES (1, 81, 3030), (2, 82, 3030);
  )");
  resposta(3030, nullptr);
  abre(3030, "BO");
  ScriptedPrompts prompts;
  mostra([&](TF_DigitacaoPedidoDetalhe& e) {
    // Makes sure that the origin BO put the editor in re-invoicing mode. Without that mode the
    // close would prove nothing about the bulletins.
    ASSERT_TRUE(e.refaturamentoVisivel());
    e.componentRef<QToolButton>("B_FecharPedido").click();
    prompts.verify();
  });
  EXPECT_EQ(coluna("FECHADO", 3030), 1);
  EXPECT_EQ(num("SELECT PENDENTE_REFATURAMENTO FROM VARNO_VEN.BOLETIM_OCORRENCIA_DEV WHERE "
                "ID_BOLETIM_OCORRENCIA_DEV = 82"),
            1)
      << "the latest bulletin of the order";
  // The older bulletin of the same order must stay unmarked.
  EXPECT_EQ(num("SELECT PENDENTE_REFATURAMENTO FROM VARNO_VEN.BOLETIM_OCORRENCIA_DEV WHERE "
                "ID_BOLETIM_OCORRENCIA_DEV = 81"),
            0);
}

}  // namespace

namespace {

// The card link through the checkout client and its double on 127.0.0.1.
TEST_F(Fechamento, CardOrderGetsItsLinkFromTheCheckoutServiceOnlyOnceAccepted) {
  // The process number in the name keeps parallel test runs from overwriting each other's
  // configuration.
  const QString conf = QDir::tempPath() + "/varno-fechamento-" + QString::number(::getpid()) + ".conf";
  {
    QFile f(conf);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The access rights are narrowed to the owner before the password is written. The enclosing
    // block then closes the file, so its content is complete before anything reads it.
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    f.write(("[database]\nrole_password=" + test::password("VARNO_USER") + "\n").c_str());
  }
  setenv("VARNO_CONFIG", conf.toStdString().c_str(), 1);
  doubles::CieloCheckoutDouble servico;
  servico.setCredentials("client-id", "client-secret");
  // Started before the SQL below is put together, because the base address stored for the
  // integration comes from the running service. The credentials stored there have to match the
  // ones set on the double, or its requests would be turned down.
  servico.start();
  test::superExec(
      "DELETE FROM varno_mat.integracao_recurso WHERE id_integracao_api = 1;"
      "DELETE FROM varno_mat.integracao_api WHERE id_integracao_api = 1;"
      "INSERT INTO varno_mat.integracao_api (id_integracao_api, nome, url, usuario, senha) VALUES "
      "  (1, 'CIELO CHECKOUT', '" + servico.baseUrl() + "/', 'client-id', 'client-secret');"
      "INSERT INTO varno_mat.integracao_recurso (id_integracao_recurso, id_integracao_api, nome_recurso, "
      "  stored_procedure) VALUES (1, 1, 'Token', 'api/public/v2/token'),"
      "  (2, 1, 'CriarLinkPagamento', 'api/public/v1/products');"
      "UPDATE varno_fin.especie_cobranca SET id_integracao_api = 1, tipo_integracao_api = 1 "
      " WHERE id_especie_cobranca = 2;"
      "INSERT INTO varno_ven.produto (codigo_produto, descricao, codigo_unidade_medida, codigo_unidade_peso, "
      "  peso_liquido) VALUES ('P1', 'PICANHA', 'KG', 'KG', 1) ON CONFLICT (codigo_produto) DO NOTHING;"
      "UPDATE varno_ven.pedido SET fechado = 0, data_entrega = trunc(sysdate()) + 2 "
      " WHERE sequencial_pedido = 3005;");
  // Replaces the recorder installed by SetUp with an adapter that passes each call on to the real
  // checkout client, so requests go over HTTP to the double.
  TF_DigitacaoPedidoDetalhe::CriaCheckout = [] {
    struct Cielo : TF_DigitacaoPedidoDetalhe::CheckoutPedido {
      payment::TCieloCheckout checkout;
      std::string CriarLinkPagamento(const std::string& id, std::string& json) override {
        return checkout.CriarLinkPagamento(id, json);
      }
      std::string AtualizarLinkPagamento(const std::string& id, std::string& json) override {
        return checkout.AtualizarLinkPagamento(id, json);
      }
      std::string ExcluirLinkPagamento(const std::string& id, std::string& json) override {
        return checkout.ExcluirLinkPagamento(id, json);
      }
    };
    return std::unique_ptr<TF_DigitacaoPedidoDetalhe::CheckoutPedido>(std::make_unique<Cielo>());
  };
  // Removes the variable and the file when the test ends, also when an ASSERT returns early from
  // this point on. It is declared after the service and is therefore destroyed before it.
  struct Limpa {
    QString arquivo;
    ~Limpa() {
      unsetenv("VARNO_CONFIG");
      QFile::remove(arquivo);
    }
  } limpa{conf};

  resposta(3005, "Cliente bloqueado");
  abre(3005, "CA");
  {
    ScriptedPrompts prompts;
    mostra([&](TF_DigitacaoPedidoDetalhe& e) {
      prompts.expect("Cliente bloqueado", ui::mrOk, ui::MsgKind::Error);
      e.componentRef<QToolButton>("B_FecharPedido").click();
      prompts.verify();
    });
  }
  // The server's verdict has to come before the card service is contacted. The count covers
  // requests of any kind, so not even a token may have been asked for.
  EXPECT_EQ(servico.requestCount(), 0u) << "a refused order never reaches the card service";
  EXPECT_EQ(coluna("FECHADO", 3005), 0);

  resposta(3005, nullptr);
  // Loads the order afresh for the second attempt. Only the server's answer has changed, so the
  // link can be put down to the acceptance.
  abre(3005, "CA");
  {
    ScriptedPrompts prompts;
    mostra([&](TF_DigitacaoPedidoDetalhe& e) {
      e.componentRef<QToolButton>("B_FecharPedido").click();
      prompts.verify();
    });
  }
  EXPECT_EQ(coluna("FECHADO", 3005), 1);
  bool criou = false;
  // Searches the list of requests instead of looking at the first one, since the integration also
  // has a token resource that may be called before the link is created.
  for (const auto& r : servico.requests())
    if (r.method == "POST" && r.target == doubles::CieloCheckoutDouble::kLinksPath) criou = true;
  EXPECT_TRUE(criou) << "the link was asked of the service";
  // The link's identifier has to be saved with the order, not merely received from the service.
  EXPECT_FALSE(db::scalar("SELECT ID_LINK FROM VARNO_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO = 3005").isNull());
}

}  // namespace

namespace {

TEST_F(Fechamento, RedeliveryHistoryListsTheOrdersRedeliveryBulletinsNewestFirst) {
  // Bulletin 93 is the newest but is a return, operation D, and must be left out; 91 and 92 are
  // redeliveries. Only 92 is tied to a manifest, number 72, and the flag reentrega marks the order
  // as having a history to show.
  test::superExec(R"(
    INSERT INTO varno_ven.motivo_devolucao_venda (id_motivo_devolucao_venda, codigo_motivo_devolucao_venda, descricao)
      VALUES (91, 1, 'Cliente ausente');
    INSERT INTO varno_ven.boletim_ocorrencia_dev (id_boletim_ocorrencia_dev, codigo_empresa, codigo_cliente, data,
                                                  operacao, sequencial_pedido, id_motivo_devolucao_venda, usuario)
      VALUES (91, 801, 1, trunc(sysdate()) - 2, 'R', 3002, 91, 'VENDEDOR'),
             (92, 801, 1, trunc(sysdate()) - 1, 'R', 3002, 91, 'VENDEDOR'),
             (93, 801, 1, trunc(sysdate()), 'D', 3002, 91, 'VENDEDOR');
    INSERT INTO varno_ven.controle_pedido_entregas (id_controle_pedido_entrega, sequencial_pedido,
                                                    sequencial_romaneio_reentrega, id_boletim_ocorrencia_dev)
      VALUES (1, 3002, 72, 92);
    UPDATE varno_ven.pedido SET reentrega = 1 WHERE sequencial_pedido = 3002;
  )");
  abre(3002, "CA");
  ScriptedPrompts prompts;
  mostra([&](TF_DigitacaoPedidoDetalhe& e) {
    EXPECT_TRUE(e.componentRef<QTabWidget>("PgC_LocalEntrega").isTabVisible(e.componentRef<QTabWidget>("PgC_LocalEntrega").indexOf(&e.componentRef<QWidget>("TbS_HistoricoReentrega"))));
    db::Dataset& h = e.Q_HistoricoReentrega;
    ASSERT_EQ(h.recordCount(), 2) << "redeliveries only";
    h.first();
    // Bulletin 92 is from yesterday and 91 from the day before, so 92 comes first. The reason is
    // put together from its code and its description.
    EXPECT_EQ(h.fieldByName("Boletim").asFloat(), 92);
    EXPECT_EQ(h.fieldByName("Romaneio").asFloat(), 72);
    EXPECT_EQ(h.fieldByName("Motivo").asString(), "1 - Cliente ausente");
  });
  test::superExec("UPDATE varno_ven.pedido SET reentrega = 0 WHERE sequencial_pedido = 3002");
}

}  // namespace

namespace {

TEST_F(Fechamento, PromotionalAndSpecialDiscountsAndCapsComeFromTheMostSpecificAgreement) {
  // Agent 1 grants no promotional discount of its own; customer 1 may get a special one.
  test::superExec(R"(
    UPDATE varno_fin.representante SET desconto_promocional = 0, desconto_concedido = 0, desconto_especial = 1
     WHERE codigo_representante = 1;
    UPDATE varno_fin.cliente SET permitir_desconto_especial = 1, suframa = NULL WHERE codigo_cliente = 1;
    UPDATE varno_ven.pedido SET desconto_promocional = 0, desconto_especial = 0, situacao = 'A'
     WHERE sequencial_pedido = 3001;
    INSERT INTO varno_ven.condicao_desconto (id_condicao_desconto, codigo_empresa, codigo_cliente,
                                             desconto_financeiro, desconto_instrucao, desconto_promocional,
                                             desconto_promocional_ate, desconto_especial, desconto_especial_ate)
      VALUES (11, NULL, NULL, 0, 0, 2, NULL, NULL, 10),   -- every order
             (12, NULL, 1, 0, 0, 4, NULL, NULL, NULL),    -- this customer: its promotional discount wins
             (13, NULL, 12, 0, 0, 9, NULL, 9, 1);         -- another customer's
  )");
  abre(3001, "CA");
  ScriptedPrompts prompts;
  mostra([&](TF_DigitacaoPedidoDetalhe& e) {
    e.Visualiza_Descontos();
    db::Dataset& p = lista_->MainTable;
    EXPECT_TRUE(e.componentRef<QTabWidget>("PageControl1").isTabVisible(e.componentRef<QTabWidget>("PageControl1").indexOf(&e.componentRef<QWidget>("TabDescontos"))));
    // Each value is looked up on its own. The promotional discount is the customer's 4 and not the
    // general 2, while the cap of 10 comes from the general agreement, because the customer's own
    // leaves that column empty. Agreement 13 belongs to customer 12 and has no part in either.
    EXPECT_EQ(p.fieldByName("DESCONTO_PROMOCIONAL").asFloat(), 4) << "the customer's agreement, not every order's";
    EXPECT_FALSE(e.componentRef<ui::DbEdit>("edtDescontoPromocional").isEnabled()) << "an agreed discount is not typed";
    EXPECT_FALSE(e.componentRef<ui::DbEdit>("edtDescontoPromocional").isHidden());
    EXPECT_EQ(p.fieldByName("DESCONTO_ESPECIAL").asFloat(), 0);
    EXPECT_TRUE(e.componentRef<ui::DbEdit>("edtDescontoEspecial").isEnabled()) << "no agreed special discount: the user types it";
    EXPECT_EQ(e.especial_ate, 10) << "the cap of the agreement that sets one";
    EXPECT_EQ(e.promocional_ate, 0) << "no cap";
  });
  // Agreement 11 applies to every order, so leaving it behind would add to the agreements that the
  // next test counts.
  test::superExec(R"(
    DELETE FROM varno_ven.condicao_desconto WHERE id_condicao_desconto IN (11, 12, 13);
    UPDATE varno_fin.representante SET desconto_especial = 0 WHERE codigo_representante = 1;
    UPDATE varno_fin.cliente SET permitir_desconto_especial = 0 WHERE codigo_cliente = 1;
    UPDATE varno_ven.pedido SET desconto_promocional = 0 WHERE sequencial_pedido = 3001;
  )");
}

TEST_F(Fechamento, DiscountAgreementsOfTheOrderThenOfItsChain) {
  // Customer 2 gets the same number that customer 1 names as its head office, which makes the two
  // a chain. Agreement 3 reaches order 3001 only because it is marked to include the chain;
  // agreement 2 belongs to customer 12 and must not be listed.
  test::superExec(R"(
    UPDATE varno_fin.cliente SET cgc = '99000000000199' WHERE codigo_cliente = 2;
    UPDATE varno_fin.cliente SET cgc_matriz = '99000000000199' WHERE codigo_cliente = 1;
    INSERT INTO varno_ven.condicao_desconto (id_condicao_desconto, codigo_cliente, desconto_financeiro,
                                             desconto_instrucao, incluir_rede)
      VALUES (1, NULL, 2, 0, 0), (2, 12, 5, 0, 0), (3, 2, 0, 3, 1);
  )");
  abre(3001, "CA");
  ScriptedPrompts prompts;
  mostra([&](TF_DigitacaoPedidoDetalhe& e) {
    e.Visualiza_Descontos();
    db::Dataset& q = e.Q_CondicaoDesconto;
    ASSERT_EQ(q.recordCount(), 2);
    // The order's own agreements, REDE 0, come before those of the chain. VALOR holds whichever
    // discount the agreement grants: the financial 2 in the first row, the instruction 3 in the
    // second.
    q.first();
    EXPECT_EQ(q.fieldByName("REDE").asFloat(), 0);
    EXPECT_EQ(q.fieldByName("VALOR").asFloat(), 2);
    q.next();
    EXPECT_EQ(q.fieldByName("REDE").asFloat(), 1) << "the head office's agreement offered to the chain";
    EXPECT_EQ(q.fieldByName("VALOR").asFloat(), 3);
    EXPECT_EQ(lista_->MainTable.fieldByName("DESCONTO_DUPLICATA").asFloat(), 2) << "the financial discount";
  });
  test::superExec(R"(
    DELETE FROM varno_ven.condicao_desconto WHERE id_condicao_desconto IN (1, 2, 3);
    UPDATE varno_fin.cliente SET cgc_matriz = NULL WHERE codigo_cliente = 1;
  )");
}

}  // namespace

namespace {

TEST_F(Fechamento, ForeignCompanyShowsTheReservedNumberAndReadsThePriceIndex) {
  // Two settings are needed together: a country code on the company, which makes it foreign, and a
  // category that uses reserved invoice numbers. Price table 1 is linked to index 3, the value the
  // editor has to read.
  test::superExec(R"(
    UPDATE varno.config_varno SET codigo_pais_empresa = 5860;
    UPDATE varno_ven.categoria_pedido SET utiliza_numeracao_nf_reservada = 1 WHERE sequencial_categoria_pedido = 1;
    INSERT INTO varno_fin.indice (codigo_indice, descricao) VALUES (3, 'Dolar') ON CONFLICT DO NOTHING;
    UPDATE varno_ven.tabela_preco SET codigo_indice = 3, codigo_empresa = 801 WHERE sequencial_tabela_preco = 1;
  )");
  abre(3001, "CA");
  ScriptedPrompts prompts;
  mostra([&](TF_DigitacaoPedidoDetalhe& e) {
    EXPECT_FALSE(e.componentRef<QFrame>("pnlNumeroReservado").isHidden());
    lista_->MainTable.fieldByName("NUMERO_TABELA").setValue(db::Value(1.0));
    e.ValidaIndiceDolar();
    EXPECT_EQ(IndiceDolarPedido, 3);
  });
  test::superExec(R"(
    UPDATE varno.config_varno SET codigo_pais_empresa = NULL;
    UPDATE varno_ven.categoria_pedido SET utiliza_numeracao_nf_reservada = 0 WHERE sequencial_categoria_pedido = 1;
  )");
  abre(3001, "CA");
  mostra([&](TF_DigitacaoPedidoDetalhe& e) {
    // A 7 that no table holds works as a marker. Price table 1 is still linked to index 3, so a
    // read by mistake would change the 7 to 3.
    IndiceDolarPedido = 7;
    e.ValidaIndiceDolar();
    EXPECT_EQ(IndiceDolarPedido, 7) << "only a foreign company reads it";
  });
  // The index is a global that outlives the editor, so it is cleared for the tests that follow.
  IndiceDolarPedido = 0;
}

}  // namespace
