// Two users on one order header: the later save over the other user's change is refused
// and writes nothing; status changes made by the server procedures of the user's own steps
// (columns the header save does not write) never count as a conflict.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <memory>

#include "TestDb.h"
#include "orders/U_DigitacaoPedido.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/Transacao.h"
#include "platform/ui/testing/ScriptedPrompts.h"

using namespace varno;
using namespace varno::orders;

namespace {

db::Connection* abre(const char* nome, const char* login) {
  auto* c = new db::Connection(nome);
  c->setParamLines({"SERVER NAME=" + test::host() + ":" + test::port(), "DATABASE NAME=" + test::databaseName(),
                    std::string("USER NAME=") + login, "PASSWORD=" + test::password(login), "LANGUAGE=1"});
  c->open();
  return c;
}

class ConflitoPedido : public ::testing::Test {
 protected:
  void SetUp() override {
    test::superExec(R"(
      INSERT INTO varno_fis.empresa (codigo_empresa, razao_social) VALUES (801, 'Carnes Pedido') ON CONFLICT DO NOTHING;
      INSERT INTO varno_ven.parametros (codigo_empresa, tipo_nome_cliente, corte_automatico_pedido)
        VALUES (801, 'R', 0) ON CONFLICT DO NOTHING;
      INSERT INTO varno.usuario_empresa (username, codigo_empresa) VALUES ('VENDEDOR', 801) ON CONFLICT DO NOTHING;
      INSERT INTO varno_rh.funcionario (codigo_funcionario, nome, username, visualizar_pedidos)
        VALUES (9201, 'Vendedor', 'VENDEDOR', 1) ON CONFLICT DO NOTHING;
      INSERT INTO varno_ven.entidade (id_entidade, nome, codigo_entidade)
        VALUES (1, 'Agente Um', 701), (101, 'Cliente Um Ltda', 901) ON CONFLICT DO NOTHING;
      INSERT INTO varno_fin.representante (codigo_representante, nome_fantasia, id_entidade)
        VALUES (1, 'AGENTE 1', 1) ON CONFLICT DO NOTHING;
      INSERT INTO varno_ven.tabela_preco (sequencial_tabela_preco, numero_tabela, descricao, variacao_unidade_vendida)
        VALUES (1, 1, 'Tabela', 0) ON CONFLICT DO NOTHING;
      INSERT INTO varno_ven.condicao_pagamento (sequencial_condicao_pagamento, codigo_condicao_pagamento, descricao)
        VALUES (1, 1, '30 dias') ON CONFLICT DO NOTHING;
      INSERT INTO varno_ven.categoria_pedido (sequencial_categoria_pedido, descricao) VALUES (1, 'Venda')
        ON CONFLICT DO NOTHING;
      INSERT INTO varno_fin.especie_cobranca (id_especie_cobranca, descricao, tipo) VALUES (1, 'Boleto', 'CO')
        ON CONFLICT DO NOTHING;
      INSERT INTO varno_fin.regiao_venda (sequencial_regiao_venda, descricao) VALUES (1, 'Norte') ON CONFLICT DO NOTHING;
      INSERT INTO varno_fin.cliente (codigo_cliente, razao_social, nome_fantazia, cgc, sequencial_regiao_venda,
                                     id_entidade)
        VALUES (1, 'Cliente Um Ltda', 'UM', '11222333000199', 1, 101) ON CONFLICT DO NOTHING;
      DELETE FROM varno_ven.item_pedido WHERE sequencial_pedido = 1002;
      DELETE FROM varno_ven.pedido WHERE sequencial_pedido = 1002;
      INSERT INTO varno_ven.pedido (sequencial_pedido, numero_pedido, codigo_empresa, codigo_cliente,
                                    codigo_representante, sequencial_tabela_preco, sequencial_regiao_venda,
                                    sequencial_categoria_pedido, situacao, fechado, data_emissao,
                                    sequencial_condicao_pagamento, id_especie_cobranca, usuario_digitacao,
                                    pedido_cliente)
        VALUES (1002, '1002', 801, 1, 1, 1, 1, 1, 'A', 0, trunc(sysdate()), 1, 1, 'OUTRO', 'PC-1');
    )" + test::itensComoTela("(2, 1002, 'P1', 1, 10, 'P')"));
    nossa.reset(abre("Data_Base", "VENDEDOR"));
    outra.reset(abre("Outra", "VENDEDOR"));
    form = std::make_unique<TF_DigitacaoPedido>();
    F_DigitacaoPedido = form.get();
    // The order by its number, as the list's search finds it.
    form->selecionaEmpresa(801);
    form->componentRef<QComboBox>("ComboCampo").setCurrentIndex(cpNumeroPedido);
    form->componentRef<QComboBox>("ComboOperador").setCurrentIndex(opIgual);
    form->componentRef<QLineEdit>("Word_Search").setText(QStringLiteral("1002"));
    form->componentRef<QComboBox>("ComboPeriodo").setCurrentIndex(6);
    form->componentRef<QDateEdit>("Data").setDate(QDate::currentDate().addDays(-7));
    form->componentRef<QDateEdit>("DataFinal").setDate(QDate::currentDate().addDays(1));
    form->B_LocalizaClick();
    ASSERT_TRUE(form->MainTable.locate("SEQUENCIAL_PEDIDO", db::Value(1002)));
    // The header statements themselves, without the header rules of the editor.
    form->validarGravacaoPedido = false;
  }
  void TearDown() override {
    form.reset();
    F_DigitacaoPedido = nullptr;
    outra.reset();
    nossa.reset();
  }
  // The header save as the editor does it: post, write in one transaction, settle.
  void grava() {
    db::Query& q = form->MainTable;
    if (q.isEditing()) q.post();
    db::Transacao t(*nossa);
    q.applyUpdates();
    t.commit();
    q.commitUpdates();
  }
  void naOutra(const std::string& sql) {
    db::Query q(*outra);
    q.sql().setText(sql);
    q.execSql();
  }
  static std::string coluna(const char* c) {
    return db::scalar(std::string("SELECT ") + c + " FROM varno_ven.pedido WHERE sequencial_pedido = 1002").asString();
  }
  uitest::ScriptedPrompts semPrompts;  // a prompt no test expects fails it
  std::unique_ptr<db::Connection> nossa, outra;
  std::unique_ptr<TF_DigitacaoPedido> form;
};

TEST_F(ConflitoPedido, TheSecondSaveIsRefusedAndTheFirstChangeStands) {
  struct Caso {
    const char* nome;
    const char* outraSql;  // what the other user saved after our read
    const char* mensagem;
  } casos[] = {
      {"customer's order number", "UPDATE varno_ven.pedido SET pedido_cliente = 'PC-OUTRA' WHERE sequencial_pedido = 1002",
       db::kMsgRegistroAlterado},
      {"cancelled", "UPDATE varno_ven.pedido SET data_cancelamento = sysdate() WHERE sequencial_pedido = 1002",
       db::kMsgRegistroAlterado},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    test::superExec("UPDATE varno_ven.pedido SET pedido_cliente = 'PC-1', data_cancelamento = NULL "
                    "WHERE sequencial_pedido = 1002");
    form->B_LocalizaClick();
    db::Query& q = form->MainTable;
    ASSERT_TRUE(q.locate("SEQUENCIAL_PEDIDO", db::Value(1002)));
    q.edit();
    q.fieldByName("PEDIDO_CLIENTE").setAsString("PC-NOSSA");
    naOutra(c.outraSql);
    const std::string depoisDaOutra =
        coluna("pedido_cliente || '/' || COALESCE(to_char(data_cancelamento, 'yyyymmddhh24miss'), '-')");
    try {
      grava();
      ADD_FAILURE() << "saved over the other user's change";
    } catch (const db::ConflictError& e) {
      EXPECT_STREQ(e.what(), c.mensagem);
    }
    EXPECT_FALSE(nossa->inTransaction());
    EXPECT_TRUE(q.updatesPending());  // the typed value stays for the user to redo
    EXPECT_EQ(coluna("pedido_cliente || '/' || COALESCE(to_char(data_cancelamento, 'yyyymmddhh24miss'), '-')"),
              depoisDaOutra);
    q.cancelUpdates();
  }
}

// The order's observations, saved with the header, are not written over what another desk
// saved meanwhile; nothing of the save is written.
TEST_F(ConflitoPedido, ObservationsSavedMeanwhileByAnotherDeskAreNotOverwritten) {
  test::superExec("UPDATE varno_ven.pedido SET observacao = 'ENTREGAR CEDO' WHERE sequencial_pedido = 1002");
  db::Query& o = form->Q_Observacoes;
  o.close();
  o.paramByName("SEQUENCIAL_PEDIDO").setAsFloat(1002);
  o.open();
  o.edit();
  o.fieldByName("OBSERVACAO").setAsString("ENTREGAR A TARDE");
  naOutra("UPDATE varno_ven.pedido SET observacao = 'PORTARIA 2' WHERE sequencial_pedido = 1002");
  db::Transacao t(*nossa);
  EXPECT_THROW(o.post(), db::ConflictError);
  t.rollback();
  EXPECT_EQ(coluna("observacao"), "PORTARIA 2");
  // Read again, the change goes through.
  o.close();
  o.open();
  o.edit();
  o.fieldByName("OBSERVACAO").setAsString("ENTREGAR A TARDE");
  o.post();
  EXPECT_EQ(coluna("observacao"), "ENTREGAR A TARDE");
}

TEST_F(ConflitoPedido, StatusChangedByTheUsersOwnStepsIsNoConflict) {
  db::Query& q = form->MainTable;
  // Closing and approving run server procedures that change the status columns of the
  // header; the header save does not write them, so a later save goes through.
  test::superExec("UPDATE varno_ven.pedido SET situacao = 'E', fechado = 1 "
                  "WHERE sequencial_pedido = 1002");
  naOutra("UPDATE varno_ven.pedido SET situacao = 'E' WHERE sequencial_pedido = 1002");
  q.edit();
  q.fieldByName("PEDIDO_CLIENTE").setAsString("PC-NOSSA");
  grava();
  EXPECT_EQ(coluna("pedido_cliente"), "PC-NOSSA");
  EXPECT_EQ(coluna("situacao || fechado"), "E1");
  // A second change of the same read, after our own save, goes through too.
  q.edit();
  q.fieldByName("PEDIDO_CLIENTE").setAsString("PC-DE-NOVO");
  grava();
  EXPECT_EQ(coluna("pedido_cliente"), "PC-DE-NOVO");
}

TEST_F(ConflitoPedido, AValueOurOwnSaveFilledInIsNoConflictOnTheNextSave) {
  // Read without the customer's order number: the save stores "S/N" in its place, and
  // the next save of the same read must not take that for another user's change.
  test::superExec("UPDATE varno_ven.pedido SET pedido_cliente = NULL WHERE sequencial_pedido = 1002");
  form->B_LocalizaClick();
  db::Query& q = form->MainTable;
  ASSERT_TRUE(q.locate("SEQUENCIAL_PEDIDO", db::Value(1002)));
  ASSERT_TRUE(q.fieldByName("PEDIDO_CLIENTE").isNull());
  q.edit();
  q.fieldByName("OBS_CONT").setAsString("primeira");
  grava();
  EXPECT_EQ(coluna("pedido_cliente"), "S/N");
  q.edit();
  q.fieldByName("OBS_CONT").setAsString("segunda");
  grava();
  EXPECT_EQ(coluna("obs_cont"), "segunda");
  // Another user's number in its place is a change, though.
  naOutra("UPDATE varno_ven.pedido SET pedido_cliente = 'PC-OUTRA' WHERE sequencial_pedido = 1002");
  q.edit();
  q.fieldByName("OBS_CONT").setAsString("terceira");
  EXPECT_THROW(grava(), db::ConflictError);
  EXPECT_EQ(coluna("obs_cont || pedido_cliente"), "segundaPC-OUTRA");
}

}  // namespace
