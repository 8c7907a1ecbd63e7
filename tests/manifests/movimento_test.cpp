// Moves of orders between manifests with two desks at work: a move from a list another user
// made stale is refused saying what changed, leaves the order where the other user put it and
// writes no history; the same move on a fresh list goes through. Also the rules that word the
// refusals, positions given under the manifest lock to two sessions at once, positions shown as
// whole numbers, and the editor's load totals on the "&Carga" tab.
#include <QComboBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <chrono>
#include <future>

#include "Fixture.h"
#include "TestDb.h"
#include "platform/db/DbError.h"
#include "manifests/U_MontagemRegras.h"
#include "manifests/U_MontagemRomaneio.h"
#include "manifests/U_MovimentoPedido.h"
#include "manifests/U_OrdemCarregamento.h"
#include "manifests/U_RemocaoPedidoRomaneio.h"
#include "manifests/U_Romaneio_Detalhe.h"
#include "platform/db/Transacao.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/testing/ScriptedPrompts.h"

using namespace varno;
using namespace varno::manifests;
using namespace varno::manifests::test_support;
using varno::uitest::ScriptedModalRunner;
using varno::uitest::ScriptedPrompts;

namespace {

// An order item as the item screen stores it: the product by its key, the unit type, the quantity
// ordered. Every item of these tests goes through here.
struct Item {
  int item, pedido;
  const char* produto;
  double quantidade, valor;
  const char* tipo = "U";  // 'U' unit, 'P' weight
  double expedido = 0;     // QUANTIDADE_EXPEDIDO
};
std::string insereItens(std::initializer_list<Item> itens) {
  std::string sql;
  for (const Item& i : itens) {
    const std::string q = std::to_string(i.quantidade), v = std::to_string(i.valor), t = i.tipo;
    sql += "INSERT INTO varno_ven.item_pedido (sequencial_item_pedido, sequencial_pedido, sequencial_produto, "
           "quantidade, quantidade_original, valor_unitario, desconto, tipo_unidade_medida, modo_embarque, expedido, "
           "quantidade_peso, quantidade_expedido) SELECT " +
           std::to_string(i.item) + ", " + std::to_string(i.pedido) + ", p.sequencial_produto, " + q + ", " + q +
           ", " + v + ", 0, '" + t + "', 'L', 0, 0, " + std::to_string(i.expedido) +
           " FROM varno_ven.produto p WHERE p.codigo_produto = '" + i.produto + "';";
  }
  return sql;
}

// Company 981, today. Manifests: 98160 with C70-C72 at positions 1-3, 98161 empty, 98162 routed
// with C73 and C74; C77 and C78 free. Carrier 98190 carries 1.000 kg and 10 m³.
void semeia() {
  test::superExec(R"SQL(
    INSERT INTO varno_fis.empresa (codigo_empresa, razao_social, cgc, ramo_atividade)
      VALUES (981, 'Movimento Teste', '81.818.181/0001-81', 'COML') ON CONFLICT DO NOTHING;
    INSERT INTO varno_ven.parametros (codigo_empresa, frete_padrao, filtro_digitacao_pedido, valida_cliente_dev_romaneio)
      VALUES (981, 0, 'E', 0) ON CONFLICT DO NOTHING;
    INSERT INTO varno.usuario_empresa (username, codigo_empresa) VALUES ('ADMIN', 981) ON CONFLICT DO NOTHING;
    INSERT INTO varno_ven.motivo_remocao_rom_pedido VALUES (1, 'CLIENTE CANCELOU') ON CONFLICT DO NOTHING;
    INSERT INTO varno_ven.permissao_remover_pedido_rom VALUES (981, 'ADMIN') ON CONFLICT DO NOTHING;
    INSERT INTO varno.config_varno (id_config_varno, ordem_carregamento_romaneio) VALUES (1, 0)
      ON CONFLICT (id_config_varno) DO UPDATE SET ordem_carregamento_romaneio = 0;
    INSERT INTO varno_ven.entidade (id_entidade, nome, ativa) VALUES (98195, 'TRANSP MOVIMENTO', 1)
      ON CONFLICT DO NOTHING;
    INSERT INTO varno_ven.transportadora (sequencial_transportadora, razao_social, id_entidade, gerar_conhecimento_transporte,
                                          capacidade_carga, capacidade_m3)
      VALUES (98190, 'TRANSP MOVIMENTO', 98195, 0, 1000, 10) ON CONFLICT DO NOTHING;
    INSERT INTO varno_fin.cliente (codigo_cliente, razao_social, nome_fantazia)
      VALUES (98180, 'CLIENTE MOVIMENTO', 'MOVIMENTO') ON CONFLICT DO NOTHING;
    INSERT INTO varno_ven.produto (codigo_produto, descricao, sequencial_produto, codigo_material, codigo_unidade_medida,
                                   peso_bruto, peso_liquido, quantidade_caixa, quantidade_embalagem, volume) VALUES
      ('M9UN', 'UNIDADE SIMPLES', 98101, 'M9UN', 'UN', 1, 1, 1, 1, 0),
      ('M9KG', 'PECA KG', 98102, 'M9KG', 'KG', 2.5, 2.5, 1, 1, 0.01),
      ('M9CX', 'UNIDADE DA CAIXA', 98103, 'M9CXM', 'UN', 2, 1.8, 10, 1, 0.004),
      ('M9CXU', 'CAIXA FECHADA', 98104, 'M9CXM', 'UN', 20, 18, 1, 1, 0.04)
      ON CONFLICT DO NOTHING;
    DELETE FROM varno_ven.historico_remocao_pedidos;
    DELETE FROM varno_mat.nota_saida WHERE sequencial_pedido BETWEEN 98170 AND 98179;
    DELETE FROM varno_ven.item_pedido WHERE sequencial_pedido BETWEEN 98170 AND 98179;
    DELETE FROM varno_ven.retorno_roteirizador_pedido WHERE sequencial_pedido BETWEEN 98170 AND 98179;
    DELETE FROM varno_ven.pedido WHERE codigo_empresa = 981;
    DELETE FROM varno_ven.romaneio WHERE codigo_empresa = 981;
    INSERT INTO varno_ven.romaneio (sequencial_romaneio, codigo_empresa, data, data_saida, situacao, tipo_transporte,
                                    sequencial_transportadora, liberado, expedido, codigo_modalidade_frete,
                                    local_expedicao, transbordo_carga, possui_romaneio_transbordo) VALUES
      (98160, 981, CURRENT_DATE + time '08:00', CURRENT_DATE, 'A', 'TE', 98190, 0, 0, 9, 'L', 0, 0),
      (98161, 981, CURRENT_DATE + time '09:00', CURRENT_DATE, 'A', 'TE', 98190, 0, 0, 9, 'L', 0, 0),
      (98162, 981, CURRENT_DATE + time '10:00', CURRENT_DATE, 'A', 'TE', 98190, 0, 0, 9, 'L', 0, 0);
    INSERT INTO varno_ven.pedido (sequencial_pedido, numero_pedido, codigo_empresa, data_emissao, data_chegada, situacao,
                                  fechado, codigo_cliente, codigo_representante, sequencial_romaneio,
                                  ordem_carregamento) VALUES
      (98170, 'C70', 981, CURRENT_DATE, CURRENT_DATE, 'A', 1, 98180, 1, 98160, 1),
      (98171, 'C71', 981, CURRENT_DATE, CURRENT_DATE, 'A', 1, 98180, 1, 98160, 2),
      (98172, 'C72', 981, CURRENT_DATE, CURRENT_DATE, 'A', 1, 98180, 1, 98160, 3),
      (98173, 'C73', 981, CURRENT_DATE, CURRENT_DATE, 'A', 1, 98180, 1, 98162, 1),
      (98174, 'C74', 981, CURRENT_DATE, CURRENT_DATE, 'A', 1, 98180, 1, 98162, 2),
      (98177, 'C77', 981, CURRENT_DATE, CURRENT_DATE - 1, 'A', 1, 98180, 1, NULL, 0),
      (98178, 'C78', 981, CURRENT_DATE, CURRENT_DATE - 2, 'A', 1, 98180, 1, NULL, 0);
    INSERT INTO varno_ven.retorno_roteirizador_pedido VALUES (98173, 1, 98173, 981);
  )SQL");
  test::superExec(insereItens({{98170, 98170, "M9UN", 1, 10},
                               {98171, 98171, "M9UN", 1, 10},
                               {98172, 98172, "M9UN", 1, 10},
                               {98173, 98173, "M9UN", 1, 10},
                               {98174, 98174, "M9UN", 1, 10},
                               {98177, 98177, "M9UN", 1, 10},
                               {98178, 98178, "M9UN", 1, 10}}));
}

double historicos() { return db::scalar("SELECT COUNT(*) FROM varno_ven.historico_remocao_pedidos").asFloat(); }

// The other desk moves an order from the manifest it sees it on to another one through the
// assembly screen's own routine.
void outraMesaMove(db::Connection& c, double pedido, double de, double para) {
  Visto v;
  v.pedido.romaneio = de;
  const auto recusa = AtribuiPedidoRomaneio(pedido, para, v, {"ADMIN", db::DateTime::now()}, c);
  ASSERT_FALSE(recusa.has_value()) << recusa->toStdString();
}

void seleciona(ui::DataGrid* g, std::initializer_list<double> pedidos) {
  db::Dataset* d = g->dataset();
  g->view()->clearSelection();
  for (double p : pedidos)
    for (int r = 0; r < d->recordCount(); ++r)
      if (d->fieldByName("SEQUENCIAL_PEDIDO").asFloatAt(r) == p)
        g->view()->selectionModel()->select(g->view()->model()->index(r, 0),
                                            QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

// ------------------------------------------------------------------ the wording of refusals

TEST(MudancaPedido, TheRefusalNamesEveryChangeFromWhatTheListShowed) {
  auto atual = [](double romaneio, const char* situacao, bool expedidos = false, bool existe = true) {
    EstadoPedido e;
    e.existe = existe;
    e.numero = "P1";
    e.romaneio = romaneio;
    e.situacao = situacao;
    e.itensExpedidos = expedidos;
    e.lotes = expedidos;
    return e;
  };
  struct Caso {
    PedidoVisto visto;
    EstadoPedido atual;
    const char* texto;
  } casos[] = {
      {{"P1", 0, "A"}, atual(7, "A"), "O Pedido P1 já foi incluído no Romaneio 7 por outro usuário"},
      {{"P1", 7, "A"}, atual(0, "A"), "O Pedido P1 foi retirado do Romaneio 7 por outro usuário"},
      {{"P1", 7, "A", true}, atual(8, "F", true),
       "O Pedido P1 já foi incluído no Romaneio 8 por outro usuário, foi faturado e possui itens expedidos"},
      {{"P1", 7, "A"}, atual(7, "C"), "O Pedido P1 foi cancelado"},
      {{"P1", 7, "A"}, atual(7, "R"), "O Pedido P1 passou para a situação R"},
      {{"P1", 7, ""}, atual(7, "F"), "O Pedido P1 foi alterado por outro usuário e não atende mais às condições da lista"},
      {{"P1", 7, "A", false, true}, atual(7, "A", true), "O Pedido P1 possui itens expedidos"},
      {{"P1", 7, "A"}, atual(0, "", false, false), "O Pedido P1 foi excluído por outro usuário"},
  };
  for (const Caso& c : casos)
    EXPECT_EQ(MensagemMudancaPedido(c.visto, c.atual), QString::fromUtf8(c.texto) + ". Atualize a lista e verifique!");
}

TEST(MudancaRomaneio, OnlyWhatClosesTheManifestStopsAMove) {
  auto estado = [](const char* situacao, bool liberado, bool expedido, bool faturado, bool lacrado) {
    EstadoRomaneio e;
    e.existe = true;
    e.situacao = situacao;
    e.liberado = liberado;
    e.expedido = expedido;
    e.faturado = faturado;
    e.lacrado = lacrado;
    return e;
  };
  const EstadoRomaneio aberto = estado("A", false, false, false, false);
  EstadoRomaneio todoFaturado = estado("A", false, false, true, false);
  todoFaturado.faturadoTodo = true;
  struct Caso {
    EstadoRomaneio visto, atual;
    bool adicionando, contaLacre;
    const char* texto;  // null: no refusal
  } casos[] = {
      {aberto, aberto, true, true, nullptr},
      {aberto, estado("A", true, true, false, false), true, false, "foi liberado e foi expedido"},
      {aberto, estado("C", false, false, false, false), false, false, "foi cancelado"},
      {estado("A", true, false, false, false), aberto, true, false, nullptr},  // a release undone closes nothing
      {aberto, estado("A", false, false, true, false), false, false, nullptr},  // invoiced: removals go on
      {aberto, todoFaturado, false, false, "foi faturado"},                    // unless it is wholly invoiced
      {todoFaturado, todoFaturado, false, false, nullptr},
      {aberto, estado("A", false, false, true, false), true, false, "foi faturado"},
      {aberto, estado("A", false, false, false, true), true, false, nullptr},
      {aberto, estado("A", false, false, false, true), true, true, "foi lacrado"},
  };
  for (const Caso& c : casos) {
    const auto r = MudancaRomaneio(12, c.visto, c.atual, c.adicionando, c.contaLacre);
    if (!c.texto) {
      EXPECT_FALSE(r.has_value()) << r->toStdString();
      continue;
    }
    ASSERT_TRUE(r.has_value()) << c.texto;
    EXPECT_EQ(*r, "O Romaneio 12 " + QString::fromUtf8(c.texto) + " por outro usuário. Atualize a lista e verifique!");
  }
  EXPECT_EQ(*MudancaRomaneio(12, aberto, EstadoRomaneio{}, false),
            "O Romaneio 12 foi excluído por outro usuário. Atualize a lista e verifique!");
}

TEST(PosicaoCarregamento, OnlyWholePositionsAreTyped) {
  for (const char* bom : {"", " ", "0", "3", "  12 ", "99999"}) EXPECT_FALSE(RecusaPosicao(bom).has_value()) << bom;
  for (const char* ruim : {"2,5", "-1", "abc", "100000", "1.5e3"}) {
    const auto r = RecusaPosicao(ruim);
    ASSERT_TRUE(r.has_value()) << ruim;
    EXPECT_TRUE(r->startsWith("A ordem de carregamento deve ser um número inteiro")) << r->toStdString();
  }
}

// ------------------------------------------------------------------ two desks

class Movimento : public ListaRomaneio<> {
 protected:
  void SetUp() override {
    RomaneioDb::SetUp();
    semeia();
    abreLista(981);
    outra = outraMesa();
  }
  void TearDown() override {
    tela.reset();
    outra.reset();
    fechaLista();
    RomaneioDb::TearDown();
  }
  static void senhaEMotivo(ScriptedModalRunner& r) {
    r.once("F_Login_Romaneio", [](ui::Form& f) {
      auto& d = static_cast<TF_Login_Romaneio&>(f);
      d.EDT_Senha->setText(QString::fromStdString(test::password("ADMIN")));
      d.B_OK->click();
    });
    r.once("F_InformarMotivoRemocaoPedido", [](ui::Form& f) {
      auto& d = static_cast<TF_InformarMotivoRemocaoPedido&>(f);
      d.DBLKMotivo->setCurrentIndex(0);
      d.B_OK->click();
    });
  }
  TF_Romaneio_Detalhe_Pedido_Romaneio& abreMontagem(double romaneio) {
    tela = std::make_unique<TF_Romaneio_Detalhe_Pedido_Romaneio>();
    ContextoMontagem& c = tela->contexto;
    c.romaneio = romaneio;
    c.empresa = 981;
    c.data = db::DateTime::now();
    c.dataSaida = db::DateTime::now().date();
    tela->FormShow();
    return *tela;
  }
  std::unique_ptr<db::Connection> outra;
  std::unique_ptr<TF_Romaneio_Detalhe_Pedido_Romaneio> tela;
};

// The editor's "Remover Pedido do Romaneio" from a load read before another desk moved the order
// to its manifest and released that: refused, the order stays on the other manifest, no history.
TEST_F(Movimento, TheEditorsRemovalFromAStaleLoadLeavesTheOtherManifestAlone) {
  noEditor(
      98160,
      [&](TF_Romaneio_Detalhe& ed) {
        marca(ed, {98170});
        outraMesaMove(*outra, 98170, 98160, 98161);
        db::exec(*outra, "UPDATE VARNO_VEN.ROMANEIO SET LIBERADO = 1 WHERE SEQUENCIAL_ROMANEIO = 98161");
        ScriptedPrompts p;
        p.expect("Deseja remover o(s) Pedido do Romaneio selecionado?", ui::mrYes);
        p.expect("O Pedido C70 já foi incluído no Romaneio 98161 por outro usuário. Atualize a lista e verifique!",
                 ui::mrOk, ui::MsgKind::Error);
        EXPECT_TRUE(aborta([&] { RemovePedidosRomaneio(ed); }));
        p.verify();
        // The load is read again: the order shows where it is now.
        EXPECT_FALSE(ed.Q_Pedido.locate("SEQUENCIAL_PEDIDO", db::Value(98170.0)));
      },
      senhaEMotivo);
  EXPECT_EQ(romaneioDe(98170), 98161);
  EXPECT_EQ(historicos(), 0);
  // A fresh load removes, with its history row.
  noEditor(
      98160,
      [&](TF_Romaneio_Detalhe& ed) {
        marca(ed, {98171});
        ScriptedPrompts p;
        p.expect("Deseja remover o(s) Pedido do Romaneio selecionado?", ui::mrYes);
        RemovePedidosRomaneio(ed);
        p.verify();
      },
      senhaEMotivo);
  EXPECT_EQ(romaneioDe(98171), 0);
  EXPECT_EQ(db::scalar("SELECT romaneio FROM varno_ven.historico_remocao_pedidos WHERE sequencial_pedido = 98171")
                .asFloat(),
            98160);
  EXPECT_EQ(historicos(), 1);
}

// The editor's "Remover Pedido do Romaneio" after another desk invoiced the ticked order, released
// and shipped the manifest, or invoiced the whole manifest (every order 'F' with its invoice on
// the manifest): refused as the assembly refuses, naming the change; the order, its invoice and
// the history stay as they were.
TEST_F(Movimento, TheEditorsRemovalRefusesWhatAnotherDeskClosedMeanwhile) {
  const std::string nota =
      "INSERT INTO varno_mat.nota_saida (sequencial_nota_saida, codigo_empresa, nota_saida, serie, especie, "
      "sequencial_pedido, sequencial_romaneio, situacao, valor_total, data_emissao) SELECT sequencial_pedido, 981, "
      "sequencial_pedido::text, '1', 'NFE', sequencial_pedido, 98160, 'I', 10, CURRENT_DATE FROM varno_ven.pedido ";
  struct Caso {
    const char* nome;
    std::string outraMesa;  // what the other desk commits between the load's read and the click
    const char* recusa;
  } casos[] = {
      {"order invoiced",
       "UPDATE varno_ven.pedido SET situacao = 'F' WHERE sequencial_pedido = 98170; " + nota +
           "WHERE sequencial_pedido = 98170",
       "O Pedido C70 foi faturado. Atualize a lista e verifique!"},
      {"manifest released and shipped",
       "UPDATE varno_ven.romaneio SET liberado = 1, expedido = 1 WHERE sequencial_romaneio = 98160",
       "O Romaneio 98160 foi liberado e foi expedido por outro usuário. Atualize a lista e verifique!"},
      {"whole manifest invoiced",
       "UPDATE varno_ven.pedido SET situacao = 'F' WHERE sequencial_romaneio = 98160; " + nota +
           "WHERE sequencial_romaneio = 98160",
       "O Romaneio 98160 foi faturado por outro usuário. Atualize a lista e verifique!"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    semeia();
    lista->B_LocalizaClick();
    noEditor(
        98160,
        [&](TF_Romaneio_Detalhe& ed) {
          marca(ed, {98170});
          test::superExec(c.outraMesa);
          ScriptedPrompts p;
          p.expect("Deseja remover o(s) Pedido do Romaneio selecionado?", ui::mrYes);
          p.expect(QString::fromUtf8(c.recusa), ui::mrOk, ui::MsgKind::Error);
          auto& remover = ed.componentRef<QPushButton>("B_RemoverPedido");
          ASSERT_TRUE(remover.isEnabled());
          remover.click();
          p.verify();
        },
        senhaEMotivo);
    EXPECT_EQ(romaneioDe(98170), 98160);
    EXPECT_EQ(ordens(98160), "C70:1 C71:2 C72:3");
    EXPECT_EQ(historicos(), 0);
    EXPECT_EQ(db::scalar("SELECT COUNT(*) FROM varno_mat.nota_saida WHERE sequencial_pedido = 98170 "
                         "AND sequencial_romaneio <> 98160")
                  .asFloat(),
              0);
  }
}

// The load's place of expedition is written as it is posted, never over another desk's choice;
// ticking an order in the load writes nothing.
TEST_F(Movimento, TheLoadsPlaceOfExpeditionIsNotWrittenOverAnotherDesks) {
  noEditor(98160, [&](TF_Romaneio_Detalhe& ed) {
    // The load read 'L' (local); the other desk sends the order through the warehouse.
    db::exec(*outra, "UPDATE VARNO_VEN.PEDIDO SET LOCAL_EXPEDICAO = 'A' WHERE SEQUENCIAL_PEDIDO = 98170");
    marca(ed, {98170});
    EXPECT_EQ(db::scalar("SELECT local_expedicao FROM varno_ven.pedido WHERE sequencial_pedido = 98170").asString(),
              "A")
        << "a tick writes nothing back";
    ASSERT_TRUE(ed.Q_Pedido.locate("SEQUENCIAL_PEDIDO", db::Value(98170.0)));
    ed.Q_Pedido.edit();
    ed.Q_Pedido.fieldByName("LOCAL_EXPEDICAO").setAsString("A");
    EXPECT_THROW(ed.Q_Pedido.post(), db::ConflictError);
    EXPECT_FALSE(ed.Q_Pedido.updatesPending());
    EXPECT_EQ(ed.Q_Pedido.fieldByName("LOCAL_EXPEDICAO").asString(), "L") << "the refused choice is dropped";
  });
}

// Desk B has moved C71 up and not committed yet when the editor's "Adianta" is pressed on C72:
// the editor's move waits for B's and then swaps C72 with the order before it now (C70), never
// with C71 where the load showed it: no position is held twice.
TEST_F(Movimento, TwoDesksMovingTheLoadingOrderTakeTurnsOnTheManifest) {
  noEditor(98160, [&](TF_Romaneio_Detalhe& ed) {
    ASSERT_TRUE(ed.Q_Pedido.locate("SEQUENCIAL_PEDIDO", db::Value(98172.0)));
    outra->startTransaction();
    db::exec(*outra, "BEGIN VARNO_VEN.PKG_PEDIDO.ADIANTA_ORDEM_CARREGAMENTO(:R, :P); END;",
             {{"R", db::Value(98160.0)}, {"P", db::Value(98171.0)}});
    auto confirma = confirmaAoEsperar(*outra);
    ScriptedPrompts nenhum;
    auto& adianta = ed.componentRef<QPushButton>("B_AdiantarOrdemCarregamento");
    ASSERT_TRUE(adianta.isEnabled());
    adianta.click();
    EXPECT_TRUE(confirma.get()) << "the editor's move waited for the other desk";
    EXPECT_TRUE(nenhum.messages().isEmpty());
  });
  EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
  EXPECT_EQ(ordens(98160), "C71:1 C72:2 C70:3");
}

// Removing every order of a routed manifest takes exactly the orders the load showed.
TEST_F(Movimento, RemovingAllOfARoutedManifestRefusesALoadChangedMeanwhile) {
  const QString todos = QStringLiteral(
      "Não é permitido remover individualmente os pedidos desse Romaneio porque ele foi roteirizado automaticamente. "
      "Será necessário remover TODOS os pedidos de uma só vez. Confirma a operação?");
  noEditor(
      98162,
      [&](TF_Romaneio_Detalhe& ed) {
        marca(ed, {98174});
        Visto livre;
        ASSERT_FALSE(AtribuiPedidoRomaneio(98177, 98162, livre, {"ADMIN", db::DateTime::now()}, *outra).has_value());
        ScriptedPrompts p;
        p.expect("Deseja remover o(s) Pedido do Romaneio selecionado?", ui::mrYes);
        p.expect(todos, ui::mrYes);
        p.expect("A carga do Romaneio 98162 foi alterada por outro usuário (incluídos os Pedidos C77). Atualize a "
                 "lista e verifique!",
                 ui::mrOk, ui::MsgKind::Error);
        EXPECT_TRUE(aborta([&] { RemovePedidosRomaneio(ed); }));
        p.verify();
      },
      senhaEMotivo);
  EXPECT_EQ(ordens(98162), "C73:1 C74:2 C77:3");
  EXPECT_EQ(historicos(), 0);
  noEditor(
      98162,
      [&](TF_Romaneio_Detalhe& ed) {
        marca(ed, {98174});
        ScriptedPrompts p;
        p.expect("Deseja remover o(s) Pedido do Romaneio selecionado?", ui::mrYes);
        p.expect(todos, ui::mrYes);
        RemovePedidosRomaneio(ed);
        p.verify();
      },
      senhaEMotivo);
  EXPECT_EQ(ordens(98162), "");
  EXPECT_EQ(historicos(), 3);
}

// The assembly screen's removal: the order another desk moved stays with it, the rest of the
// selection comes off and the positions close up.
TEST_F(Movimento, TheAssemblyRemovesOnlyWhatIsStillOnItsLoad) {
  auto& t = abreMontagem(98160);
  outraMesaMove(*outra, 98171, 98160, 98161);
  ScriptedPrompts p;
  p.expect("O Pedido C71 já foi incluído no Romaneio 98161 por outro usuário. Atualize a lista e verifique!", ui::mrOk,
           ui::MsgKind::Error);
  seleciona(&t.componentRef<ui::DataGrid>("View_Carga"), {98171, 98172});
  t.b_removeClick();
  p.verify();
  EXPECT_EQ(ordens(98160), "C70:1");
  EXPECT_EQ(ordens(98161), "C71:1");
  EXPECT_EQ(romaneioDe(98172), 0);
  // The load was reloaded: what the other desk did shows.
  EXPECT_EQ(t.Q_Carga.recordCount(), 1);
}

// A manifest another user released after the screen read it takes no order and loses none; a
// manifest released before the screen opened works as any other (the assembly asks nothing).
TEST_F(Movimento, TheAssemblyStopsOnceItsManifestWasReleasedMeanwhile) {
  auto& t = abreMontagem(98160);
  db::exec(*outra, "UPDATE VARNO_VEN.ROMANEIO SET LIBERADO = 1, EXPEDIDO = 1 WHERE SEQUENCIAL_ROMANEIO = 98160");
  const QString recusa =
      QStringLiteral("O Romaneio 98160 foi liberado e foi expedido por outro usuário. Atualize a lista e verifique!");
  ScriptedPrompts p;
  p.expect(recusa, ui::mrOk, ui::MsgKind::Error);
  p.expect(recusa, ui::mrOk, ui::MsgKind::Error);
  seleciona(&t.componentRef<ui::DataGrid>("View_Disponiveis"), {98177});
  t.b_adicionaClick();
  seleciona(&t.componentRef<ui::DataGrid>("View_Carga"), {98172});
  t.b_removeClick();
  p.verify();
  EXPECT_EQ(romaneioDe(98177), 0);
  EXPECT_EQ(ordens(98160), "C70:1 C71:2 C72:3");
  // Shown again on the released manifest: both go through without a question.
  auto& t2 = abreMontagem(98160);
  ScriptedPrompts nenhum;
  seleciona(&t2.componentRef<ui::DataGrid>("View_Disponiveis"), {98177});
  t2.b_adicionaClick();
  seleciona(&t2.componentRef<ui::DataGrid>("View_Carga"), {98170});
  t2.b_removeClick();
  EXPECT_TRUE(nenhum.messages().isEmpty());
  EXPECT_EQ(ordens(98160), "C71:1 C72:2 C77:3");
}

// "Pedidos Montados" after the order was invoiced with a shipped item and its manifest released,
// shipped and invoiced: refused, the order and its invoice stay; a fresh row still moves.
TEST_F(Movimento, AnAssembledOrderInvoicedMeanwhileStaysWithItsInvoice) {
  auto& t = abreMontagem(98161);
  t.componentRef<QTabWidget>("PageControl2").setCurrentWidget(&t.componentRef<QWidget>("TabSheet4"));
  ASSERT_TRUE(t.Q_Pedido_Disponivel.locate("SEQUENCIAL_PEDIDO", db::Value(98170.0)));
  db::exec(*outra,
           "UPDATE VARNO_VEN.ITEM_PEDIDO SET QUANTIDADE_EXPEDIDO = 1, EXPEDIDO = 1 WHERE SEQUENCIAL_PEDIDO = 98170");
  db::exec(*outra, "UPDATE VARNO_VEN.PEDIDO SET SITUACAO = 'F' WHERE SEQUENCIAL_PEDIDO = 98170");
  db::exec(*outra, "UPDATE VARNO_VEN.ROMANEIO SET LIBERADO = 1, EXPEDIDO = 1 WHERE SEQUENCIAL_ROMANEIO = 98160");
  test::superExec(
      "INSERT INTO varno_mat.nota_saida (sequencial_nota_saida, codigo_empresa, nota_saida, serie, especie, "
      "sequencial_pedido, sequencial_romaneio, situacao, valor_total, data_emissao) "
      "VALUES (98175, 981, '8175', '1', 'NFE', 98170, 98160, 'I', 10, CURRENT_DATE)");
  ScriptedPrompts p;
  p.expect("O Pedido C70 foi faturado e possui itens expedidos. Atualize a lista e verifique!", ui::mrOk,
           ui::MsgKind::Error);
  seleciona(&t.componentRef<ui::DataGrid>("View_PedidosMontados"), {98170, 98171});
  t.b_adicionaClick();
  p.verify();
  EXPECT_EQ(romaneioDe(98170), 98160);
  EXPECT_EQ(db::scalar("SELECT sequencial_romaneio FROM varno_mat.nota_saida WHERE sequencial_nota_saida = 98175")
                .asFloat(),
            98160);
  EXPECT_EQ(ordens(98161), "C71:1");
  EXPECT_EQ(db::scalar("SELECT sequencial_romaneio_anterior FROM varno_ven.pedido WHERE sequencial_pedido = 98171")
                .asFloat(),
            98160);
}

// The sector page's add, row by row, only while the row counts what the user saw. Sector 98150 in
// city 98155 holds the free orders C75 and C76 of customer 98181 (one item of 10,00 each).
TEST_F(Movimento, TheSectorAddTakesARowOnlyAsShown) {
  test::superExec(
      "INSERT INTO varno_fin.cidade (id_cidade, codigo, descricao, uf) VALUES (98155, 98155, 'CIDADE MOV', 'SP') "
      "ON CONFLICT DO NOTHING;"
      "INSERT INTO varno_ven.setor_entrega (id_setor_entrega, codigo_empresa, codigo_setor_entrega, descricao, ativo) "
      "VALUES (98150, 981, 'SM', 'SETOR MOV', 1) ON CONFLICT DO NOTHING;"
      "INSERT INTO varno_fin.cliente (codigo_cliente, razao_social, nome_fantazia, id_setor_entrega, id_cidade) "
      "VALUES (98181, 'CLIENTE SETOR', 'SETOR', 98150, 98155) ON CONFLICT DO NOTHING;"
      "INSERT INTO varno_ven.pedido (sequencial_pedido, numero_pedido, codigo_empresa, data_emissao, data_chegada, "
      "situacao, fechado, codigo_cliente, codigo_representante, sequencial_romaneio, ordem_carregamento) VALUES "
      "(98175, 'C75', 981, CURRENT_DATE, CURRENT_DATE, 'A', 1, 98181, 1, NULL, 0),"
      "(98176, 'C76', 981, CURRENT_DATE, CURRENT_DATE, 'A', 1, 98181, 1, NULL, 0),"
      "(98179, 'C79', 981, CURRENT_DATE, CURRENT_DATE, 'A', 1, 98180, 1, NULL, 0);" +
      insereItens({{98175, 98175, "M9UN", 1, 10}, {98176, 98176, "M9UN", 1, 10}, {98179, 98179, "M9UN", 1, 10}}));
  auto& t = abreMontagem(98160);
  auto setor = [&] {
    // Choosing the page reads the sector list again.
    t.componentRef<QTabWidget>("PageControl1").setCurrentWidget(&t.componentRef<QWidget>("TabSheet1"));
    t.componentRef<QTabWidget>("PageControl1").setCurrentWidget(&t.componentRef<QWidget>("TabSheet2"));
    ui::DataGrid& g = t.componentRef<ui::DataGrid>("View_PedidosDisponiveis");
    g.view()->clearSelection();
    for (int r = 0; r < t.Q_Pedido_Setor.recordCount(); ++r)
      if (t.Q_Pedido_Setor.fieldByName("ID_SETOR_ENTREGA").asFloatAt(r) == 98150)
        g.view()->selectionModel()->select(g.view()->model()->index(r, 0),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
    ASSERT_EQ(g.view()->selectionModel()->selectedRows().size(), 1);
  };
  struct Caso {
    const char* nome;
    std::function<void()> outraMesa;  // between the list's read and the click
    const char* recusa;
  } casos[] = {
      {"an order of the row taken", [&] { outraMesaMove(*outra, 98175, 0, 98161); },
       "O Setor de Entrega SETOR MOV - CIDADE MOV foi alterado por outro usuário: os pedidos passaram de 2 para 1, o "
       "valor total passou de 20,00 para 10,00 e o peso passou de 2,00 para 1,00 Kg. Atualize a lista e verifique!"},
      {"another order of the sector's customer",
       [&] { db::exec(*outra, "UPDATE VARNO_VEN.PEDIDO SET CODIGO_CLIENTE = 98181 WHERE SEQUENCIAL_PEDIDO = 98179"); },
       "O Setor de Entrega SETOR MOV - CIDADE MOV foi alterado por outro usuário: os pedidos passaram de 2 para 3, o "
       "valor total passou de 20,00 para 30,00 e o peso passou de 2,00 para 3,00 Kg. Atualize a lista e verifique!"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    setor();
    c.outraMesa();
    ScriptedPrompts p;
    p.expect(QString::fromUtf8(c.recusa), ui::mrOk, ui::MsgKind::Error);
    t.componentRef<QPushButton>("b_adiciona").click();
    p.verify();
    EXPECT_EQ(ordens(98160), "C70:1 C71:2 C72:3") << "nothing of the row was added";
    // The other desk's change undone for the next case.
    test::superExec("UPDATE varno_ven.pedido SET sequencial_romaneio = NULL, ordem_carregamento = 0 "
                    "WHERE sequencial_pedido IN (98175, 98176);"
                    "UPDATE varno_ven.pedido SET codigo_cliente = 98180 WHERE sequencial_pedido = 98179");
  }
  // The row as it is now: both orders go on, after the load.
  setor();
  ScriptedPrompts nenhum;
  t.componentRef<QPushButton>("b_adiciona").click();
  EXPECT_TRUE(nenhum.messages().isEmpty()) << nenhum.messages().join("\n").toStdString();
  EXPECT_EQ(ordens(98160), "C70:1 C71:2 C72:3 C75:4 C76:5");
}

// Two sessions put orders on one manifest at once: the second waits for the first and numbers
// after it; the same order twice goes on once, the second desk told where it went.
TEST_F(Movimento, TwoSessionsAddingToOneManifestAreSerialisedWithoutDuplicates) {
  auto a = outraMesa("MesaA");
  auto b = outraMesa("MesaB");
  const common::InclusaoRomaneio inclusao{"ADMIN", db::DateTime::now()};
  a->startTransaction();
  ASSERT_FALSE(GravaPedidoNoRomaneio(98177, 98161, Visto{}, inclusao, 0.0, *a).has_value());
  auto segunda = std::async(std::launch::async, [&] { return GravaPedidoNoRomaneio(98178, 98161, Visto{}, inclusao, 0.0, *b); });
  EXPECT_EQ(segunda.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout);
  a->commit();
  EXPECT_FALSE(segunda.get().has_value());
  EXPECT_EQ(ordens(98161), "C77:1 C78:2");

  // The same order from both desks.
  test::superExec("UPDATE varno_ven.pedido SET sequencial_romaneio = NULL, ordem_carregamento = 0 "
                  "WHERE sequencial_pedido IN (98177, 98178)");
  a->startTransaction();
  ASSERT_FALSE(GravaPedidoNoRomaneio(98177, 98161, Visto{}, inclusao, 0.0, *a).has_value());
  auto repetida = std::async(std::launch::async, [&] { return GravaPedidoNoRomaneio(98177, 98161, Visto{}, inclusao, 0.0, *b); });
  EXPECT_EQ(repetida.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout);
  a->commit();
  const auto recusa = repetida.get();
  ASSERT_TRUE(recusa.has_value());
  EXPECT_EQ(*recusa, "O Pedido C77 já foi incluído no Romaneio 98161 por outro usuário. Atualize a lista e verifique!");
  EXPECT_EQ(ordens(98161), "C77:1");

  // The assembly's routine between two desks the same way.
  a->startTransaction();
  ASSERT_FALSE(AtribuiPedidoRomaneio(98178, 98161, Visto{}, inclusao, *a).has_value());
  auto assembly = std::async(std::launch::async, [&] { return AtribuiPedidoRomaneio(98178, 98161, Visto{}, inclusao, *b); });
  EXPECT_EQ(assembly.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout);
  a->commit();
  EXPECT_TRUE(assembly.get().has_value());
  EXPECT_EQ(ordens(98161), "C77:1 C78:2");
}

// ------------------------------------------------------------------ whole positions

TEST_F(Movimento, PositionsAreShownAsWholeNumbers) {
  TF_Romaneio_Detalhe_Ordem_Carregamento ed;
  ed.numeroRomaneio = 98160;
  ed.empresa = 981;
  ed.FormShow();
  ASSERT_EQ(ed.Q_Pedido_Romaneio.recordCount(), 3);
  EXPECT_EQ(ed.cxgOrdemCarregamento->displayText(0, 0), "1");
  EXPECT_EQ(ed.cxgOrdemCarregamento->displayText(1, 0), "2");
  auto& t = abreMontagem(98160);
  const int ordem = t.componentRef<ui::DataGrid>("View_Carga").columnOf(QStringLiteral("ORDEM_CARREGAMENTO"));
  ASSERT_GE(ordem, 0);
  EXPECT_EQ(t.componentRef<ui::DataGrid>("View_Carga").displayText(2, ordem), "3");
  noEditor(98160, [&](TF_Romaneio_Detalhe& ed) {
    auto& carga = ed.componentRef<ui::DataGrid>("grdCarga");
    EXPECT_EQ(carga.displayText(0, carga.columnOf(QStringLiteral("ORDEM_CARREGAMENTO"))), "1");
  });
}

// ------------------------------------------------------------------ the editor's load totals

// A unit item of a kilogram product, a weighed item and a product packed ten to a box.
TEST_F(Movimento, TheCargaTabShowsTheSixLoadTotals) {
  test::superExec("DELETE FROM varno_ven.item_pedido WHERE sequencial_pedido IN (98170, 98171, 98172);" +
                  insereItens({{98180, 98170, "M9KG", 4, 10},         // 4 × 2,5 kg: 10 kg, 0,1 m³
                               {98181, 98171, "M9KG", 30, 10, "P"},   // 30 kg weighed: 0,3 m³
                               {98182, 98172, "M9CX", 25, 2}}));      // 2 boxes of 20 kg + 5 × 2 kg: 0,1 m³
  auto texto = [](TF_Romaneio_Detalhe& ed, const char* campo) {
    auto* l = ed.findChild<QLabel*>(QStringLiteral("DBText") + QString::fromLatin1(campo));
    return l ? l->text() : QStringLiteral("<sem rótulo>");
  };
  noEditor(
      98160,
      [&](TF_Romaneio_Detalhe& ed) {
        EXPECT_EQ(texto(ed, "PESO_BRUTO"), "90,00");
        EXPECT_EQ(texto(ed, "CAPACIDADE_CARGA"), "1.000,00");
        EXPECT_EQ(texto(ed, "CAPACIDADE_DISPONIVEL"), "910,00");
        EXPECT_EQ(texto(ed, "VOLUME_M3"), "0,50");
        EXPECT_EQ(texto(ed, "CAPACIDADE_M3"), "10,00");
        EXPECT_EQ(texto(ed, "CAPACIDADE_DISPONIVEL_M3"), "9,50");
        // Taken off the load: the totals follow the reopened Q_Peso.
        marca(ed, {98172});
        ScriptedPrompts p;
        p.expect("Deseja remover o(s) Pedido do Romaneio selecionado?", ui::mrYes);
        RemovePedidosRomaneio(ed);
        p.verify();
        EXPECT_EQ(texto(ed, "PESO_BRUTO"), "40,00");
        EXPECT_EQ(texto(ed, "CAPACIDADE_DISPONIVEL"), "960,00");
        EXPECT_EQ(texto(ed, "VOLUME_M3"), "0,40");
        EXPECT_EQ(texto(ed, "CAPACIDADE_DISPONIVEL_M3"), "9,60");
      },
      senhaEMotivo);
}

}  // namespace
