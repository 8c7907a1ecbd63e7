// The order editor's delivery-place search: it lists the order customer's places, writes the
// chosen one to the order and shows its address; a cancelled search or a missing customer
// leaves the order as it was.
#include <gtest/gtest.h>
#include <QCheckBox>
#include <QLabel>
#include <QToolButton>
#include <memory>
#include <vector>
#include "EditorFixture.h"
#include "TestDb.h"
#include "orders/U_DigitacaoPedido.h"
#include "orders/U_DigitacaoPedidoDetalhe.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/ui/Abort.h"
#include "platform/ui/testing/ScriptedPrompts.h"

using namespace varno;
using namespace varno::orders;
using uitest::ScriptedModalRunner;
using uitest::ScriptedPrompts;

namespace {

// Exercises the delivery-place search inside the order editor, on a list that holds the single
// order 2101 of customer 1. Each test builds a new list, and `mostra` opens the editor under a
// scripted modal runner, runs the test's checks there and closes it. The search dialog is replaced
// by `dialogo`, which runs the editor's real SQL, so the database itself shows which places are
// offered. Rows are shared by the tests, so the one that saves a place clears it again.
class LocalEntrega : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Opened before the seeding check, because the tear-down deletes the connection each time
    // while the rows stay. When the suite is repeated in one process, only the connection is made
    // anew.
    conn_ = test::abreConexaoEditor();
    if (seeded_) return;
    seeded_ = true;
    // Must come first: the order below refers to company 801, customer 1 and other rows that are
    // not inserted here.
    test::semeiaEditorPedido();
    // Places 901 and 902 belong to the order's customer. Place 903 belongs to customer 2 and must
    // never be offered. The order starts without a place.
    test::superExec(R"(
      INSERT INTO varno_ven.pedido (sequencial_pedido, codigo_empresa, codigo_cliente, codigo_representante,
                                    sequencial_tabela_preco, sequencial_regiao_venda, sequencial_categoria_pedido,
                                    situacao, fechado, data_emissao, numero_pedido, sequencial_condicao_pagamento,
                                    id_especie_cobranca, usuario_digitacao)
        VALUES (2101, 801, 1, 1, 1, 1, 1, 'A', 0, trunc(sysdate()), '2101', 1, 1, 'VENDEDOR');
    )" + test::itensComoTela("(21, 2101, 'P1', 1, 10, 'P')") + R"(
      INSERT INTO varno_fin.local_entrega (id_local_entrega, codigo_cliente, endereco, numero, bairro, cidade, cep, uf)
        VALUES (901, 1, 'Rua das Palmeiras', '10', 'Centro', 'Campinas', '13000-000', 'SP'),
               (902, 1, 'Av. Brasil', '200', 'Jardim', 'Santos', '11000-000', 'SP'),
               (903, 2, 'Rua de Outro', '1', 'Outro Bairro', 'Curitiba', '80000-000', 'PR');
    )");
  }
  static void TearDownTestSuite() {
    delete conn_;
    conn_ = nullptr;
  }
  void SetUp() override {
    lista_ = std::make_unique<TF_DigitacaoPedido>();
    F_DigitacaoPedido = lista_.get();
    lista_->selecionaEmpresa(801);
    lista_->ConsultaPedidoRomaneio(801, 2101, 1, db::DateTime::now().date());
    // A fatal failure in SetUp skips the test body, so no test runs on an empty list.
    ASSERT_EQ(lista_->MainTable.recordCount(), 1);
    lista_->origem = "CA";
  }
  // The editor's Itens and Cabecalho are static and would carry over into the next test, so they
  // are emptied once the list is gone.
  void TearDown() override {
    lista_.reset();
    TF_DigitacaoPedidoDetalhe::Itens = {};
    TF_DigitacaoPedidoDetalhe::Cabecalho = {};
  }

  // The checks run inside the handler, while the editor is open. A fatal assertion in `check`
  // leaves only that lambda, and the closing steps still run.
  void mostra(const std::function<void(TF_DigitacaoPedidoDetalhe&)>& check) {
    ScriptedModalRunner runner;
    bool visto = false;
    runner.on("F_DigitacaoPedidoDetalhe", [&](ui::Form& f) {
      check(static_cast<TF_DigitacaoPedidoDetalhe&>(f));
      visto = true;
      // Drops whatever edit the checks left pending, so closing the editor does not leave the
      // order row half changed.
      if (lista_->MainTable.isEditing()) lista_->MainTable.cancel();
      f.setModalResult(ui::mrCancel);
    });
    AbreDetalhePedido(*lista_, false);
    // Without this, an editor that never opened would skip all checks and pass.
    EXPECT_TRUE(visto);
  }

  // A stand-in dialog that runs the search's text with its bound values, remembers the keys it
  // listed and answers with `escolha` when listed (null otherwise: cancelled).
  auto dialogo(std::vector<QString>& vistos, QString escolha, int& chamadas) {
    // The list and the counter are captured by reference and must outlive the editor's use of the
    // dialog; the choice is copied.
    return [&vistos, escolha, &chamadas](const QString&, const QString& sql, int resultado, int, int,
                                         const db::ParamValues& ps) -> db::Value {
      ++chamadas;
      EXPECT_TRUE(sql.contains(QStringLiteral(":CODIGO_CLIENTE"))) << "the customer is bound, not pasted";
      return db::withQuery([&](db::Query& q) -> db::Value {
        q.sql().setText(sql.toStdString());
        // Binds what the editor passed along, so a wrong or missing customer value changes the
        // rows found.
        for (const auto& [n, v] : ps) q.paramByName(n).setValue(v);
        q.open();
        // Keeps only the keys of the latest search.
        vistos.clear();
        db::Value achado;
        for (q.first(); !q.eof(); q.next()) {
          // `resultado` counts columns from 1, the query's fields from 0.
          const QString v = QString::fromStdString(q.field(resultado - 1).asString());
          vistos.push_back(v);
          if (v == escolha) achado = q.field(resultado - 1).value();
        }
        return achado;
      });
    };
  }

  static db::Connection* conn_;
  static bool seeded_;
  std::unique_ptr<TF_DigitacaoPedido> lista_;
};
db::Connection* LocalEntrega::conn_ = nullptr;
bool LocalEntrega::seeded_ = false;

// Neighbourhood, city, postal code and state, in the order the expected lists use.
QStringList rotulos(const TF_DigitacaoPedidoDetalhe& e) {
  return {e.componentRef<QLabel>("lb_bairro_local_entrega").text(), e.componentRef<QLabel>("lb_cidade_local_entrega").text(), e.componentRef<QLabel>("lb_cep_local_entrega").text(),
          e.componentRef<QLabel>("lb_uf_local_entrega").text()};
}

TEST_F(LocalEntrega, SearchListsTheCustomersPlacesAndFillsTheOrder) {
  ScriptedPrompts prompts;
  mostra([&](TF_DigitacaoPedidoDetalhe& e) {
    db::Dataset& p = lista_->MainTable;
    ASSERT_NE(&e.componentRef<QToolButton>("B_Local_Entrega"), nullptr);
    EXPECT_TRUE(p.fieldByName("SEQUENCIAL_LOCAL_ENTREGA").isNull());
    std::vector<QString> vistos;
    int chamadas = 0;
    e.pesquisa = dialogo(vistos, "902", chamadas);
    // The first search goes through the real button; later ones call its handler directly.
    e.componentRef<QToolButton>("B_Local_Entrega").click();
    EXPECT_EQ(chamadas, 1);
    EXPECT_EQ(vistos, (std::vector<QString>{"901", "902"})) << "only the order customer's places";
    EXPECT_EQ(p.fieldByName("SEQUENCIAL_LOCAL_ENTREGA").asInteger(), 902);
    EXPECT_EQ(rotulos(e), (QStringList{"Jardim", "Santos", "11000-000", "SP"}));
    // another choice replaces it
    e.pesquisa = dialogo(vistos, "901", chamadas);
    e.B_Local_EntregaClick();
    EXPECT_EQ(p.fieldByName("SEQUENCIAL_LOCAL_ENTREGA").asInteger(), 901);
    EXPECT_EQ(rotulos(e), (QStringList{"Centro", "Campinas", "13000-000", "SP"}));
    // saved with the order
    prompts.expect("Fechar o pedido?", ui::mrNo, ui::MsgKind::Confirmation);
    // Saving asks whether to close the order, and the script answers no. After that no update may
    // be pending.
    e.B_GravaClick();
    EXPECT_FALSE(p.updatesPending());
    // Puts the row back into editing after the save; `mostra` then cancels that edit.
    p.edit();
    prompts.verify();
  });
  // Read from the database and not from the dataset, which proves that the place was stored.
  EXPECT_EQ(db::scalar("SELECT SEQUENCIAL_LOCAL_ENTREGA FROM VARNO_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO = 2101").asInteger(),
            901);
  // Other tests expect the order to start without a place.
  test::superExec("UPDATE varno_ven.pedido SET sequencial_local_entrega = NULL WHERE sequencial_pedido = 2101");
}

TEST_F(LocalEntrega, CancelledOrEmptySearchChangesNothing) {
  ScriptedPrompts prompts;
  mostra([&](TF_DigitacaoPedidoDetalhe& e) {
    db::Dataset& p = lista_->MainTable;
    std::vector<QString> vistos;
    int chamadas = 0;
    e.pesquisa = dialogo(vistos, "901", chamadas);
    // Sets a place first, so that an unchanged order can be told from one that was cleared.
    e.B_Local_EntregaClick();
    ASSERT_EQ(p.fieldByName("SEQUENCIAL_LOCAL_ENTREGA").asInteger(), 901);
    const QStringList antes = rotulos(e);
    // Both cases end in a null answer: an empty choice matches no key, and 903 is not among the
    // rows of customer 1.
    struct Caso {
      const char* nome;
      QString escolha;
    } casos[] = {{"cancelled", QString()}, {"a place of another customer", QStringLiteral("903")}};
    for (const auto& c : casos) {
      e.pesquisa = dialogo(vistos, c.escolha, chamadas);
      e.B_Local_EntregaClick();
      EXPECT_EQ(p.fieldByName("SEQUENCIAL_LOCAL_ENTREGA").asInteger(), 901) << c.nome;
      EXPECT_EQ(rotulos(e), antes) << c.nome;
    }
    // One search to set the place plus one for each case, so the dialog really ran both times.
    EXPECT_EQ(chamadas, 3);
    prompts.verify();
  });
}

TEST_F(LocalEntrega, WithoutCustomerItWarnsAndDoesNotSearch) {
  ScriptedPrompts prompts;
  mostra([&](TF_DigitacaoPedidoDetalhe& e) {
    db::Dataset& p = lista_->MainTable;
    // Clears the customer only in the row being edited; `mostra` cancels the edit afterwards.
    p.fieldByName("CODIGO_CLIENTE").setValue(db::Value());
    std::vector<QString> vistos;
    int chamadas = 0;
    e.pesquisa = dialogo(vistos, "901", chamadas);
    prompts.expect(QString::fromUtf8("É necessário informar o Cliente!"), ui::mrOk, ui::MsgKind::Warning);
    // The warning is followed by an Abort, which stops the handler before the dialog is called,
    // hence zero calls.
    EXPECT_THROW(e.B_Local_EntregaClick(), ui::Abort);
    EXPECT_EQ(chamadas, 0);
    EXPECT_TRUE(p.fieldByName("SEQUENCIAL_LOCAL_ENTREGA").isNull());
    prompts.verify();
  });
}

TEST_F(LocalEntrega, MainAddressBoxDisablesTheSearch) {
  ScriptedPrompts prompts;
  mostra([&](TF_DigitacaoPedidoDetalhe& e) {
    e.componentRef<QCheckBox>("check_enderecoprincipal").setChecked(true);
    // setChecked does not emit clicked, so the handler is called by hand after each change.
    e.check_enderecoprincipalClick();
    EXPECT_FALSE(e.componentRef<QToolButton>("B_Local_Entrega").isEnabled());
    e.componentRef<QCheckBox>("check_enderecoprincipal").setChecked(false);
    e.check_enderecoprincipalClick();
    EXPECT_TRUE(e.componentRef<QToolButton>("B_Local_Entrega").isEnabled());
    // Clearing the main-address box has to leave the other box ticked.
    EXPECT_TRUE(e.componentRef<QCheckBox>("check_outro").isChecked());
    prompts.verify();
  });
}

}  // namespace
