// Transshipment children against the server: the editor's tab (add with the child's checks,
// delete), the child editor, the order mover in its two modes and the parent's trip.
#include <QAbstractItemView>
#include <QLabel>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <pugixml.hpp>

#include "Fixture.h"
#include "manifests/U_MontagemRomaneio.h"
#include "manifests/U_OrdemCarregamento.h"
#include "manifests/U_Romaneio.h"
#include "manifests/U_RomaneioTransbordo.h"
#include "manifests/U_Romaneio_Detalhe.h"
#include "manifests/U_TransbordoMover.h"
#include "monitoring/Monitoramento.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DbControls.h"
#include "platform/ui/testing/ScriptedPrompts.h"

using namespace varno;
using namespace varno::manifests;
using namespace varno::manifests::test_support;
using varno::uitest::ScriptedModalRunner;
using varno::uitest::ScriptedPrompts;

namespace {

// Company 979. Carriers: 97910 with a transshipment freight method, 97911 without one,
// 97912 inactive entity (with a method). Employees 97930 active, 97931 inactive.
// Manifests: 97960 parent (split, sector given) with child 97961 holding order 97971 and
// its own order 97970; 97962 parent without children; 97964 parent with authorised
// invoices 97981, 97982 (orders 97980, 97982) and an empty child 97965.
void semeia() {
  // Rows kept with ON CONFLICT DO NOTHING survive from earlier runs, so editing their values here
  // has no effect on a database that already holds them. Manifests, orders, items and invoices are
  // deleted and written again, which gives every test the same starting load. The deletes go from
  // invoices and items to orders and then manifests, because the later tables are referred to by
  // the earlier ones. Items are removed by order number, so a test that adds items must hang them
  // on orders 97970 to 97989.
  test::superExec(R"SQL(
    INSERT INTO varno_fin.cidade (id_cidade, codigo, descricao, uf, codigo_municipio_ibge)
      VALUES (9790, 9790, 'Goiânia', 'GO', 5208707) ON CONFLICT DO NOTHING;
    INSERT INTO varno_fin.cep (cep, logradouro, codigo_cidade) VALUES ('74000000', 'Centro', 9790)
      ON CONFLICT DO NOTHING;
    INSERT INTO varno_fis.empresa (codigo_empresa, razao_social, cgc, ramo_atividade, cep)
      VALUES (979, 'Transbordo Teste', '79.797.979/0001-79', 'DIST', '74000000') ON CONFLICT DO NOTHING;
    INSERT INTO varno_ven.parametros (codigo_empresa, frete_padrao, ativar_integracao_multi_cte)
      VALUES (979, 0, 0) ON CONFLICT DO NOTHING;
    INSERT INTO varno.usuario_empresa (username, codigo_empresa) VALUES ('ADMIN', 979) ON CONFLICT DO NOTHING;
    INSERT INTO varno_ven.parametro_exportacao (codigo_empresa) VALUES (979) ON CONFLICT DO NOTHING;
    INSERT INTO varno_fin.regiao_venda (sequencial_regiao_venda, descricao, codigo_empresa)
      VALUES (9790, 'Região Transbordo', 979) ON CONFLICT DO NOTHING;
    INSERT INTO varno_ven.entidade (id_entidade, nome, ativa) VALUES
      (97901, 'Transbordo Um', 1), (97902, 'Inativa', 0) ON CONFLICT DO NOTHING;
    INSERT INTO varno_ven.transportadora (sequencial_transportadora, razao_social, cgc, gerar_conhecimento_transporte,
                                          id_entidade, placa_veiculo, uf_placa, utiliza_sistema_monitoramento) VALUES
      (97910, 'TRANSBORDO UM', '11.111.111/0001-79', 0, 97901, 'TRB1A23', 'GO', 1),
      (97911, 'SEM METODO', '22.222.222/0001-79', 0, 97901, NULL, NULL, 0),
      (97912, 'TRANSP INATIVA', '33.333.333/0001-79', 0, 97902, NULL, NULL, 0) ON CONFLICT DO NOTHING;
    INSERT INTO varno_ven.transportadora_frete_venda (sequencial_transportadora, codigo_empresa, id_calculo_transbordo)
      VALUES (97910, 979, 1), (97912, 979, 1), (97911, 979, NULL) ON CONFLICT DO NOTHING;
    INSERT INTO varno_rh.funcionario (codigo_funcionario, nome, id_entidade) VALUES
      (97930, 'MOTORISTA ATIVO', 97901), (97931, 'AJUDANTE INATIVO', 97902) ON CONFLICT DO NOTHING;
    INSERT INTO varno_fro.equipamento (codigo_equipamento, descricao, numero_placa, uf_placa, ativo_inativo) VALUES
      (97920, 'TRUCK TRANSBORDO', 'TRB-0001', 'GO', 'I') ON CONFLICT DO NOTHING;
    INSERT INTO varno_ven.parametro_equipamento VALUES (97920, 97930, NULL) ON CONFLICT DO NOTHING;
    INSERT INTO varno_fin.cliente (codigo_cliente, razao_social, tipo_pessoa, cgc, endereco, numero, bairro, id_cidade)
      VALUES (97901, 'Mercado Transbordo', 'J', '11.111.333/0001-79', 'Rua 9', '90', 'Centro', 9790)
      ON CONFLICT DO NOTHING;
    UPDATE varno.config_varno SET ordem_carregamento_romaneio = NULL;
    DELETE FROM varno_mat.nota_saida WHERE codigo_empresa = 979;
    DELETE FROM varno_ven.item_pedido WHERE sequencial_pedido BETWEEN 97970 AND 97989;
    DELETE FROM varno_ven.pedido WHERE codigo_empresa = 979;
    DELETE FROM varno_ven.romaneio WHERE codigo_empresa = 979;
    INSERT INTO varno_ven.romaneio (sequencial_romaneio, codigo_empresa, data, data_saida, situacao, transbordo_carga,
                                    sequencial_romaneio_mestre, sequencial_transportadora, codigo_modalidade_frete,
                                    local_expedicao, possui_romaneio_transbordo, tipo_transporte, id_setor_entrega,
                                    sequencial_regiao_venda, frete, expedido, liberado, placa_veiculo, uf_placa) VALUES
      (97960, 979, CURRENT_DATE + time '08:00', CURRENT_DATE + 1, 'A', 0, NULL, 97910, 0, 'L', 1, 'PR', 97991, 7,
       'C', 0, 1, 'PAI0A01', 'GO'),
      (97961, 979, CURRENT_DATE + time '08:00', CURRENT_DATE + 1, 'A', 1, 97960, 97910, 0, 'L', 0, 'PR', NULL, 7,
       'C', 0, 1, 'FIL0A01', 'GO'),
      (97962, 979, CURRENT_DATE + time '09:00', CURRENT_DATE + 1, 'A', 0, NULL, 97910, 0, 'L', 1, 'TE', 97991, 0,
       'F', 1, 0, 'PAI0A02', 'GO'),
      (97964, 979, CURRENT_DATE + time '10:00', CURRENT_DATE, 'A', 0, NULL, 97910, 0, 'L', 1, 'PR', 97991, 9790,
       'C', 0, 1, 'PAI0A04', 'GO'),
      (97965, 979, CURRENT_DATE + time '10:00', CURRENT_DATE, 'A', 1, 97964, 97910, 0, 'L', 0, 'PR', NULL, 9790,
       'C', 0, 1, 'FIL0A05', 'GO');
    INSERT INTO varno_ven.pedido (sequencial_pedido, numero_pedido, codigo_empresa, data_emissao, data_entrega,
                                  situacao, fechado, sequencial_romaneio, ordem_carregamento, codigo_cliente,
                                  sequencial_regiao_venda) VALUES
      (97970, 'T70', 979, CURRENT_DATE, CURRENT_DATE + 1, 'A', 1, 97960, 1, 97901, 7),
      (97971, 'T71', 979, CURRENT_DATE, CURRENT_DATE + 1, 'A', 1, 97961, 1, 97901, 7),
      (97980, 'T80', 979, CURRENT_DATE, CURRENT_DATE + 1, 'F', 1, 97964, 1, 97901, 7),
      (97982, 'T82', 979, CURRENT_DATE, CURRENT_DATE + 1, 'F', 1, 97964, 2, 97901, 7);
    INSERT INTO varno_mat.nota_saida (sequencial_nota_saida, codigo_empresa, nota_saida, serie, especie,
                                      sequencial_pedido, sequencial_romaneio, situacao, valor_total, peso_bruto,
                                      peso_liquido, data_saida, data_emissao)
    VALUES (97981, 979, '7981', '1', 'NFE', 97980, 97964, 'I', 100, 10, 9, CURRENT_DATE, CURRENT_DATE),
           (97982, 979, '7982', '1', 'NFE', 97982, 97964, 'I', 50, 5, 4, CURRENT_DATE, CURRENT_DATE);
  )SQL");
}

// Fixture for the tests that start from the manifest list of company 979. Drivers and form
// handlers run nested inside button clicks, so an ASSERT in one of them leaves just that lambda;
// the code after the click still runs.
class Transbordo : public ListaRomaneio<> {
 protected:
  // The rows must be in place before the list opens, because the list reads them then. A test that
  // later changes something the list itself shows has to close and reopen R().
  void SetUp() override {
    RomaneioDb::SetUp();
    semeia();
    abreLista(979);
  }
  // The list is closed before the base fixture is torn down, the reverse of the order in SetUp.
  void TearDown() override {
    fechaLista();
    RomaneioDb::TearDown();
  }
  // The list's manifest query, which is also the parent record the editor works on: the checkbox
  // test reads a change made in the editor through it, and noEditor cancels a pending edit on it.
  db::Query& R() { return lista->Q_Romaneio; }
  // Opens the editor on the manifest through the list and runs the driver inside it.
  void noEditor(double romaneio, const std::function<void(TF_Romaneio_Detalhe&, ScriptedModalRunner&)>& driver) {
    // B_Altera opens the current row, so the list must stand on the wanted manifest first. If it
    // is not found, the ASSERT leaves noEditor without running the driver, and the calling test
    // goes on with a failure recorded.
    ASSERT_TRUE(R().locate("SEQUENCIAL_ROMANEIO", db::Value(romaneio)));
    ScriptedModalRunner r;
    // Set inside the handler and checked after the click. Without it, a click that opened no
    // editor would skip the driver's checks and the test would still pass.
    bool rodou = false;
    // The handler is registered before the click below, since the click runs the whole life of the
    // editor and returns after it is closed.
    r.once("F_Romaneio_Detalhe", [&](ui::Form& f) {
      rodou = true;
      auto& ed = static_cast<TF_Romaneio_Detalhe&>(f);
      driver(ed, r);
      // A driver may leave the editor open with the parent in edit, as the checkbox test does. The
      // pending change is dropped before closing, so it does not reach the database.
      if (ed.isVisible()) {
        if (R().isEditing()) R().cancel();
        ed.setModalResult(ui::mrCancel);
      }
    });
    lista->B_Altera->click();
    EXPECT_TRUE(rodou);
    r.verify();
  }
};

// ------------------------------------------------------------------ the tab

TEST_F(Transbordo, TheTabListsTheChildrenNewestFirst) {
  // Both rows go in after the list was opened, yet the editor shows 97963, because its child query
  // is read when the editor opens. The two rows differ in transbordo_carga alone, 1 against 0, so
  // that column decides which one is listed.
  test::superExec(
      "INSERT INTO varno_ven.romaneio (sequencial_romaneio, codigo_empresa, data, situacao, transbordo_carga, "
      "sequencial_romaneio_mestre, sequencial_transportadora) VALUES "
      "(97963, 979, CURRENT_DATE, 'A', 1, 97960, 97910), (97966, 979, CURRENT_DATE, 'A', 0, 97960, 97910)");
  noEditor(97960, [&](TF_Romaneio_Detalhe& ed, ScriptedModalRunner&) {
    auto& abas = ed.componentRef<QTabWidget>("PageControl1");
    // The tab shows because parent 97960 is seeded with possui_romaneio_transbordo = 1.
    EXPECT_TRUE(abas.isTabVisible(abas.indexOf(&ed.componentRef<QWidget>("TabTransbordo"))));
    // 97966 points to the parent but is not a transshipment child.
    EXPECT_EQ(coluna(ed.Q_RomaneioTransbordo, "SEQUENCIAL_ROMANEIO"), (std::vector<int>{97963, 97961}));
    // Both listed children have carrier 97910, so the expected name holds whichever of them is the
    // current row.
    EXPECT_EQ(ed.Q_RomaneioTransbordo.fieldByName("RAZAO_SOCIAL_TRANSPORTADORA").asString(), "TRANSBORDO UM");
    EXPECT_TRUE(ed.componentRef<QPushButton>("b_montagem").isEnabled());
    EXPECT_EQ(ed.componentRef<QPushButton>("b_montagem").toolTip(), "Altera Romaneio Transbordo");
    // The parent's load holds its own and its children's orders.
    EXPECT_EQ(ed.Q_Pedido.recordCount(), 2);
  });
  EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
}

TEST_F(Transbordo, ANewChildCopiesTheParentAndPassesItsChecksInOrder) {
  // Each refused row satisfies the checks before the one it aims at. Carrier 97912 has a freight
  // method, so the method check lets it through to the inactive check; the second assistant's row
  // carries the active driver 97930, so the driver check passes first. A new check needs a row
  // placed by the same rule.
  struct Caso {
    const char* nome;
    double transportadora;  // 0: none
    // As with the carrier, 0 leaves the field untouched.
    double motorista, entregador2;
    QString mensagem;  // empty: posted
  } casos[] = {
      {"no carrier", 0, 0, 0, "Atenção! É obrigatório informar uma transportadora!"},
      {"no freight method", 97911, 0, 0,
       "Atenção! É necessário configurar o Método de Cálculo Frete Transbordo para esta Transportadora! Verifique "
       "cadastro de Transportadora, aba Frete Venda!"},
      {"inactive carrier", 97912, 0, 0,
       "Atenção! Essa Transportadora encontra-se inativada no Sistema. Verificar o Cadastro de Entidades! "},
      {"inactive driver", 97910, 97931, 0,
       "Atenção! Esse Motorista encontra-se inativado no Sistema. Verificar o Cadastro de Entidades! "},
      {"inactive second assistant", 97910, 97930, 97931,
       "Atenção! Esse Entregador encontra-se inativado no Sistema. Verificar o Cadastro de Entidades! "},
      {"fine", 97910, 97930, 0, ""},
  };
  // The editor is opened afresh for each case. A refused case writes nothing, so the next one
  // meets the same parent and the same single child.
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    // Declared outside the handlers because the number is needed after the child form has closed:
    // once to find the row in the tab, and once to prove that the child form ran at all.
    double novo = 0;
    noEditor(97960, [&](TF_Romaneio_Detalhe& ed, ScriptedModalRunner& r) {
      r.once("F_Romaneio_Detalhe_Transbordo", [&](ui::Form& f) {
        auto& filho = static_cast<TF_Romaneio_Detalhe_Transbordo&>(f);
        db::Dataset& d = filho.Filho();
        // The new manifest has its number before it is saved. That lets the refused cases look for
        // exactly this number in the table and find no row.
        novo = d.fieldByName("SEQUENCIAL_ROMANEIO").asFloat();
        // These values are there before anything is typed. The first two make the record a child
        // of 97960; region 7, freight 'C' and released 1 come from the parent's seeded row.
        EXPECT_EQ(d.fieldByName("TRANSBORDO_CARGA").asFloat(), 1);
        EXPECT_EQ(d.fieldByName("SEQUENCIAL_ROMANEIO_MESTRE").asFloat(), 97960);
        EXPECT_EQ(d.fieldByName("SEQUENCIAL_REGIAO_VENDA").asFloat(), 7);
        EXPECT_EQ(d.fieldByName("FRETE").asString(), "C");
        EXPECT_EQ(d.fieldByName("LIBERADO").asFloat(), 1);
        EXPECT_EQ(d.fieldByName("CODIGO_EMPRESA").asFloat(), 979);
        if (c.transportadora > 0) d.fieldByName("SEQUENCIAL_TRANSPORTADORA").setAsFloat(c.transportadora);
        if (c.motorista > 0) d.fieldByName("CODIGO_MOTORISTA").setAsFloat(c.motorista);
        if (c.entregador2 > 0) d.fieldByName("CODIGO_ENTREGADOR2").setAsFloat(c.entregador2);
        {
          // The script covers the save click alone, in a block of its own, so a message at another
          // moment is not taken for the expected one.
          ScriptedPrompts p;
          if (!c.mensagem.isEmpty()) p.expect(c.mensagem, ui::mrOk, ui::MsgKind::Error);
          // Leaving the carrier field reports a missing method too, then the post refuses it.
          if (c.transportadora == 97911) p.expect(c.mensagem, ui::mrOk, ui::MsgKind::Error);
          filho.B_Grava->click();
          p.verify();
        }
        if (c.mensagem.isEmpty()) {
          // Reads the row back from the table rather than from the form. The departure date of
          // tomorrow was not typed here, so it shows that the parent's data_saida was copied,
          // while driver 97930 shows that a typed value was kept.
          EXPECT_EQ(num("SELECT COUNT(*) FROM varno_ven.romaneio WHERE sequencial_romaneio = " +
                        std::to_string(static_cast<long long>(novo)) +
                        " AND transbordo_carga = 1 AND sequencial_romaneio_mestre = 97960"
                        " AND data_saida = CURRENT_DATE + 1 AND frete = 'C' AND codigo_motorista = 97930"),
                    1);
        } else {
          // Kept open with the typed values, nothing written.
          EXPECT_TRUE(d.isEditing());
          EXPECT_EQ(num("SELECT COUNT(*) FROM varno_ven.romaneio WHERE sequencial_romaneio = " +
                        std::to_string(static_cast<long long>(novo))),
                    0);
        }
        // A refused child is still in insert state. It is cancelled before the form closes so that
        // closing has no unsaved record to deal with.
        if (d.isEditing()) d.cancel();
        f.setModalResult(ui::mrCancel);
      });
      ed.componentRef<QPushButton>("b_incluitransbordo").click();
      // After a successful save the tab has been read again and stands on the new child, not on
      // 97961, so the change button next acts on the new one.
      if (c.mensagem.isEmpty()) {
        EXPECT_EQ(ed.Q_RomaneioTransbordo.fieldByName("SEQUENCIAL_ROMANEIO").asFloat(), novo);
        EXPECT_TRUE(ed.componentRef<QPushButton>("b_montagem").isEnabled());
      }
    });
    // Still 0 if the child editor did not open, in which case none of the checks inside it ran.
    EXPECT_GT(novo, 0);
  }
  EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
}

TEST_F(Transbordo, TheBoxShowsTheTabAndLocksTheMasterField) {
  noEditor(97960, [&](TF_Romaneio_Detalhe& ed, ScriptedModalRunner&) {
    // Children and no authorised invoice: the box may not change.
    EXPECT_FALSE(ed.componentRef<ui::DbCheckBox>("chk_Transbordo").isEnabled());
  });
  noEditor(97962, [&](TF_Romaneio_Detalhe& ed, ScriptedModalRunner&) {
    // A hidden tab keeps its index in a QTabWidget, so the index taken here stays valid while the
    // page is hidden and shown again below.
    const int aba = ed.componentRef<QTabWidget>("PageControl1").indexOf(&ed.componentRef<QWidget>("TabTransbordo"));
    // An ASSERT, because a click on a disabled box does nothing and the checks that follow would
    // fail for a misleading reason. Manifest 97962 has no children, so its box is free, unlike
    // that of 97960 above.
    ASSERT_TRUE(ed.componentRef<ui::DbCheckBox>("chk_Transbordo").isEnabled());
    // The box and the master number exclude each other: a manifest that has children cannot be
    // given a master while the box is ticked. Clearing the box frees the field, and ticking it
    // again locks the field's search button too.
    EXPECT_FALSE(ed.componentRef<ui::DbEdit>("edtRomaneioMestre").isEnabled());
    ed.componentRef<ui::DbCheckBox>("chk_Transbordo").click();
    EXPECT_FALSE(ed.componentRef<QTabWidget>("PageControl1").isTabVisible(aba));
    EXPECT_TRUE(ed.componentRef<ui::DbEdit>("edtRomaneioMestre").isEnabled());
    // The new value is so far just in the parent record being edited. noEditor cancels that edit
    // at the end, so the stored row keeps its 1.
    EXPECT_EQ(R().fieldByName("POSSUI_ROMANEIO_TRANSBORDO").asFloat(), 0);
    ed.componentRef<ui::DbCheckBox>("chk_Transbordo").click();
    EXPECT_TRUE(ed.componentRef<QTabWidget>("PageControl1").isTabVisible(aba));
    EXPECT_FALSE(ed.componentRef<QToolButton>("b_romaneio_mestre").isEnabled());
    // No children yet: nothing to change.
    EXPECT_FALSE(ed.componentRef<QPushButton>("b_montagem").isEnabled());
  });
  EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
}

TEST_F(Transbordo, ASecondRegionOfZeroIsNotCopied) {
  // Parent 97962 is seeded with region 0, which must arrive in the child as null and not as 0.
  // Transport type 'TE' and shipped 1 are checked next to it, to show that the other fields are
  // still copied; parent 97960 with region 7 covers the copied case.
  noEditor(97962, [&](TF_Romaneio_Detalhe& ed, ScriptedModalRunner& r) {
    r.once("F_Romaneio_Detalhe_Transbordo", [&](ui::Form& f) {
      db::Dataset& d = static_cast<TF_Romaneio_Detalhe_Transbordo&>(f).Filho();
      EXPECT_TRUE(d.fieldByName("SEQUENCIAL_REGIAO_VENDA").isNull());
      EXPECT_EQ(d.fieldByName("TIPO_TRANSPORTE").asString(), "TE");
      EXPECT_EQ(d.fieldByName("EXPEDIDO").asFloat(), 1);
      // The child is in insert state from the moment the form opens, so it is cancelled before the
      // form closes and no row is left behind.
      d.cancel();
      f.setModalResult(ui::mrCancel);
    });
    ed.componentRef<QPushButton>("b_incluitransbordo").click();
  });
  EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
}

TEST_F(Transbordo, DeletingAsksFirstAndAChildWithOrdersIsRefused) {
  // Manifest 97962 has no children, so the button gives the warning straight away and the
  // confirmation question is not asked.
  noEditor(97962, [&](TF_Romaneio_Detalhe& ed, ScriptedModalRunner&) {
    ScriptedPrompts p;
    p.expect("Não existe nenhum registro para ser excluído!", ui::mrOk, ui::MsgKind::Warning);
    ed.componentRef<QPushButton>("b_excluitransbordo").click();
    p.verify();
  });
  noEditor(97960, [&](TF_Romaneio_Detalhe& ed, ScriptedModalRunner&) {
    // No: nothing goes.
    {
      // Each click has its own script in its own block, so the answer meant for one deletion
      // cannot serve the next, which expects the same question.
      ScriptedPrompts p;
      p.expect("Deseja excluir registro?", ui::mrNo, ui::MsgKind::Confirmation);
      ed.componentRef<QPushButton>("b_excluitransbordo").click();
      p.verify();
    }
    EXPECT_EQ(num("SELECT COUNT(*) FROM varno_ven.romaneio WHERE sequencial_romaneio = 97961"), 1);
    // Yes, but order 97971 is still on the child: the server refuses and the child stays.
    {
      ScriptedPrompts p;
      p.expect("Deseja excluir registro?", ui::mrYes, ui::MsgKind::Confirmation);
      ed.componentRef<QPushButton>("b_excluitransbordo").click();
      p.verify();
    }
    EXPECT_EQ(num("SELECT COUNT(*) FROM varno_ven.romaneio WHERE sequencial_romaneio = 97961"), 1);
    // The server's refusal arrives in the fixture's error list and not as a prompt, which is why
    // the script above holds the question alone.
    EXPECT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors.value(0).contains("child record found")) << errors.join("\n").toStdString();
    // A deletion the server refuses must also leave the row in the tab, so that the screen does
    // not differ from the table.
    EXPECT_EQ(coluna(ed.Q_RomaneioTransbordo, "SEQUENCIAL_ROMANEIO"), (std::vector<int>{97961}));
    // The expected error is taken out here, so the check at the end of the test speaks for the
    // later steps alone.
    errors.clear();
    // Without orders it goes; the box is enabled again.
    test::superExec("UPDATE varno_ven.pedido SET sequencial_romaneio = 97960, ordem_carregamento = 2 "
                    "WHERE sequencial_pedido = 97971");
    {
      ScriptedPrompts p;
      p.expect("Deseja excluir registro?", ui::mrYes, ui::MsgKind::Confirmation);
      // The order was moved by SQL behind the open editor. The deletion works without reopening
      // anything, because it is the server and not a list read earlier that decides whether the
      // child is free.
      ed.componentRef<QPushButton>("b_excluitransbordo").click();
      p.verify();
    }
    EXPECT_EQ(num("SELECT COUNT(*) FROM varno_ven.romaneio WHERE sequencial_romaneio = 97961"), 0);
    EXPECT_TRUE(ed.Q_RomaneioTransbordo.isEmpty());
    // The box was locked by the child. With the last child gone and no authorised invoice on
    // 97960, it can be changed again.
    EXPECT_TRUE(ed.componentRef<ui::DbCheckBox>("chk_Transbordo").isEnabled());
  });
  EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
}

// ------------------------------------------------------------------ child editor

TEST_F(Transbordo, ChangingAChildShowsItsOwnLoadAndCarrierRules) {
  noEditor(97960, [&](TF_Romaneio_Detalhe& ed, ScriptedModalRunner& r) {
    r.once("F_Romaneio_Detalhe_Transbordo", [&](ui::Form& f) {
      auto& filho = static_cast<TF_Romaneio_Detalhe_Transbordo&>(f);
      db::Dataset& d = filho.Filho();
      EXPECT_EQ(d.fieldByName("SEQUENCIAL_ROMANEIO").asFloat(), 97961);
      // The child editor loads its own order alone; order 97970 of the parent is left out, while
      // the parent's editor shows both.
      EXPECT_EQ(coluna(filho.Q_Pedido, "SEQUENCIAL_PEDIDO"), (std::vector<int>{97971}));
      EXPECT_EQ(filho.Q_Peso.fieldByName("QUANTIDADE_TOTAL").asFloat(), 0);  // no items
      // Holds the carrier the child had on opening, so it is still 97910 before anything is typed.
      EXPECT_EQ(filho.old_transportadora, 97910);
      // A carrier without a method is reported on exit, not refused.
      {
        // The exit handler is called directly, without moving the focus, and the message must be
        // scripted before the call. It returns normally after the message, unlike the exit of an
        // inactive assistant, which throws ui::Abort.
        ScriptedPrompts p;
        p.expectContaining("Método de Cálculo Frete Transbordo", ui::mrOk, ui::MsgKind::Error);
        d.fieldByName("SEQUENCIAL_TRANSPORTADORA").setAsFloat(97911);
        filho.DBEdit2Exit();
        p.verify();
      }
      // The carrier's name is filled in although its freight method is missing: the exit warns but
      // does not take the value back.
      EXPECT_EQ(d.fieldByName("RAZAO_SOCIAL_TRANSPORTADORA").asString(), "SEM METODO");
      // Back to its carrier: the plate stays as the child has one.
      d.fieldByName("SEQUENCIAL_TRANSPORTADORA").setAsFloat(97910);
      // Carrier 97910 has a plate of its own, TRB1A23. It would fill a blank plate at most; here
      // the child's FIL0A01 must stand.
      filho.DBEdit2Exit();
      EXPECT_EQ(d.fieldByName("PLACA_VEICULO").asString(), "FIL0A01");
      d.fieldByName("OBSERVACOES").setAsString("SEGUE NO SEGUNDO VEICULO");
      // The save passes because the carrier is 97910 again. With 97911 still in the field it would
      // be refused, as the case without a freight method shows.
      filho.B_Grava->click();
      f.setModalResult(ui::mrCancel);
    });
    // Opens the current row of the tab, which is 97961, the one seeded child of 97960.
    ed.componentRef<QPushButton>("b_montagem").click();
  });
  EXPECT_EQ(txt("SELECT observacoes FROM varno_ven.romaneio WHERE sequencial_romaneio = 97961"),
            "SEGUE NO SEGUNDO VEICULO");
  // The parent's own carrier data are untouched.
  EXPECT_EQ(txt("SELECT placa_veiculo FROM varno_ven.romaneio WHERE sequencial_romaneio = 97960"), "PAI0A01");
  EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
}

// Another desk changes the child's plate while this desk edits the child: this desk's save is
// refused, nothing of it is written, the other desk's plate stands.
TEST_F(Transbordo, AChildChangedMeanwhileByAnotherDeskIsNotOverwritten) {
  // A second connection stands for the other desk, so its update reaches the table without passing
  // through this desk's datasets.
  auto outra = outraMesa();
  noEditor(97960, [&](TF_Romaneio_Detalhe& ed, ScriptedModalRunner& r) {
    r.once("F_Romaneio_Detalhe_Transbordo", [&](ui::Form& f) {
      auto& filho = static_cast<TF_Romaneio_Detalhe_Transbordo&>(f);
      // The child was read, and its edit begun, before the other desk writes. This order makes the
      // conflict: with the update made before the editor opened, the child would have been read
      // with the new plate and the save would go through. The two desks change different columns,
      // and the save is refused all the same.
      filho.Filho().fieldByName("OBSERVACOES").setAsString("SEGUE NO SEGUNDO VEICULO");
      db::exec(*outra, "UPDATE VARNO_VEN.ROMANEIO SET PLACA_VEICULO = 'OUT0A02' WHERE SEQUENCIAL_ROMANEIO = 97961");
      filho.B_Grava->click();
      // ASSERT because errors.at(0) below needs an entry. It leaves this handler alone, not the
      // test.
      ASSERT_EQ(errors.size(), 1) << errors.join("\n").toStdString();
      EXPECT_EQ(errors.at(0).toStdString(), db::kMsgRegistroAlterado);
      errors.clear();
      // The refused save leaves the typed note pending, so an answer to the save question is
      // scripted before the form is closed. Answering No leaves the row as the other desk wrote
      // it.
      ScriptedPrompts sai;
      sai.expectContaining("Deseja gravar", ui::mrNo);
      f.setModalResult(ui::mrCancel);
    });
    ed.componentRef<QPushButton>("b_montagem").click();
  });
  // One string proves both halves: the other desk's plate is there, and NVL turns the missing note
  // into '-'. Without NVL a null note would make the whole concatenation null under standard SQL.
  EXPECT_EQ(txt("SELECT placa_veiculo || ':' || NVL(observacoes, '-') FROM varno_ven.romaneio "
                "WHERE sequencial_romaneio = 97961"),
            "OUT0A02:-");
}

TEST_F(Transbordo, TheChildsTotalsWeighShippedItemsByTheirOwnGrossWeight) {
  // The product is found through its code, since its sequence number is not known here. Two items
  // go on order 97971 of the child: one shipped, with its own weights of 100 net and 110 gross,
  // and one unshipped of type 'P' with quantity 50. A third, on order 97970, must count for the
  // parent alone.
  test::superExec(R"SQL(
    INSERT INTO varno_ven.produto (codigo_produto, descricao, peso_bruto, peso_liquido, quantidade_caixa,
                                   quantidade_embalagem, codigo_unidade_medida)
      VALUES ('TRB1', 'CAIXA TRANSBORDO', 2, 1.5, 1, 1, 'CX') ON CONFLICT DO NOTHING;
    INSERT INTO varno_ven.item_pedido (sequencial_item_pedido, sequencial_pedido, sequencial_produto, quantidade,
                                       quantidade_original, quantidade_peso, quantidade_peso_bruto, expedido,
                                       tipo_unidade_medida, modo_embarque, valor_unitario, desconto)
    SELECT v.k, v.p, pr.sequencial_produto, v.q, v.q, v.peso, v.bruto, v.e, v.t, 'B', 1, 0
      FROM (VALUES (979711, 97971, 10, 100, 110, 1, 'U'), (979712, 97971, 50, 0, 0, 0, 'P'),
                   (979701, 97970, 7, 0, 0, 0, 'P')) v (k, p, q, peso, bruto, e, t)
      JOIN varno_ven.produto pr ON pr.codigo_produto = 'TRB1';
  )SQL");
  noEditor(97960, [&](TF_Romaneio_Detalhe& ed, ScriptedModalRunner& r) {
    r.once("F_Romaneio_Detalhe_Transbordo", [&](ui::Form& f) {
      auto& filho = static_cast<TF_Romaneio_Detalhe_Transbordo&>(f);
      // Only the child's order; shipped: 110 gross, 100 net; unshipped 'P': its quantity.
      EXPECT_EQ(filho.Q_Peso.fieldByName("QUANTIDADE_TOTAL").asFloat(), 1);
      // 110 + 50 = 160. The shipped item counts with its recorded gross weight; taken from the
      // product it would be 10 x 2 = 20 and the sum 70.
      EXPECT_DOUBLE_EQ(filho.Q_Peso.fieldByName("PESO_BRUTO").asFloat(), 160);
      // 100 + 50 = 150. The net weight recorded on the shipped item is used and not the product's
      // 1.5 per unit, which would give 15 + 50 = 65. QUANTIDADE_TOTAL is 1 for these two items, so
      // it counts orders and not items.
      EXPECT_DOUBLE_EQ(filho.Q_Peso.fieldByName("PESO_LIQUIDO").asFloat(), 150);
      EXPECT_FALSE(filho.lblTotais->text().isEmpty());
      f.setModalResult(ui::mrCancel);
    });
    // The parent counts both loads.
    EXPECT_EQ(ed.Q_Peso.fieldByName("QUANTIDADE_TOTAL").asFloat(), 2);
    // The parent's total of 2 is checked before this click, and the child's figures are checked
    // inside the handler that the click runs.
    ed.componentRef<QPushButton>("b_montagem").click();
  });
  EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
}

TEST_F(Transbordo, AnInvoiceNotYetAuthorisedOpensTheChildReadOnly) {
  // Situation 'G' differs from the 'I' of the authorised invoices in the seed. The invoice belongs
  // to the parent's own order 97970, so an invoice on the parent is enough to lock the child.
  test::superExec("INSERT INTO varno_mat.nota_saida (sequencial_nota_saida, codigo_empresa, nota_saida, "
                  "sequencial_pedido, sequencial_romaneio, situacao) VALUES (97970, 979, '7970', 97970, 97960, 'G')");
  // The list was read in SetUp, before the invoice existed. It is read again so that the two
  // columns checked below take the invoice into account.
  R().close();
  R().open();
  noEditor(97960, [&](TF_Romaneio_Detalhe& ed, ScriptedModalRunner& r) {
    // The value is 1 although the invoice is 97970: in this query the column acts as a flag and
    // does not carry the invoice's number.
    EXPECT_EQ(R().fieldByName("SEQUENCIAL_NOTA_SAIDA").asFloat(), 1);
    // A 0 here does not lock the child by itself: the orders-mode test has the same 0 and can
    // still change the load. It is the 0 together with an invoice on the manifest that makes the
    // child read-only.
    EXPECT_EQ(R().fieldByName("ALTERA_TRANSBORDO").asFloat(), 0);
    r.once("F_Romaneio_Detalhe_Transbordo", [&](ui::Form& f) {
      auto& filho = static_cast<TF_Romaneio_Detalhe_Transbordo&>(f);
      // The editor still opens, so the child can be looked at and left: fields and the assembly
      // button are locked while the exit button stays enabled.
      EXPECT_TRUE(filho.DBEdit2->isReadOnly());
      EXPECT_FALSE(filho.DBMemo1->isEnabled());
      EXPECT_FALSE(filho.B_Montagem->isEnabled());
      EXPECT_TRUE(filho.B_Sair->isEnabled());
      f.setModalResult(ui::mrCancel);
    });
    // Called directly rather than through b_montagem, so the test does not depend on whether that
    // button is enabled.
    AlteraRomaneioTransbordo(ed);
    // A new child afterwards is editable again.
    r.once("F_Romaneio_Detalhe_Transbordo", [&](ui::Form& f) {
      auto& filho = static_cast<TF_Romaneio_Detalhe_Transbordo&>(f);
      // The read-only state must not carry over from the child shown before. The carrier's name
      // stays read-only even in a new child, because it follows from the carrier's code.
      EXPECT_FALSE(filho.DBEdit2->isReadOnly());
      EXPECT_TRUE(filho.edtRazaoSocial->isReadOnly());
      filho.Filho().cancel();
      f.setModalResult(ui::mrCancel);
    });
    IncluiRomaneioTransbordo(ed);
  });
  EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
}

TEST_F(Transbordo, TheVehicleFillsTheChildsCrewAndPlateOnlyWhereBlank) {
  noEditor(97960, [&](TF_Romaneio_Detalhe& ed, ScriptedModalRunner& r) {
    r.once("F_Romaneio_Detalhe_Transbordo", [&](ui::Form& f) {
      auto& filho = static_cast<TF_Romaneio_Detalhe_Transbordo&>(f);
      db::Dataset& d = filho.Filho();
      // An inactive vehicle is taken as it is: the child's own plate stays.
      d.fieldByName("CODIGO_VEICULO").setAsFloat(97920);
      // The seed gives child 97961 no driver, so the one linked to the vehicle in
      // parametro_equipamento, 97930, is taken over. The plate is already filled and is left
      // alone.
      filho.edtVeiculoExit();
      EXPECT_FALSE(d.fieldByName("VEICULO_DESCRICAO").isNull());
      EXPECT_EQ(d.fieldByName("CODIGO_MOTORISTA").asFloat(), 97930);
      EXPECT_EQ(d.fieldByName("MOTORISTA_NOME").asString(), "MOTORISTA ATIVO");
      EXPECT_EQ(d.fieldByName("PLACA_VEICULO").asString(), "FIL0A01");
      // Without a plate and a crew, the vehicle's.
      d.fieldByName("CODIGO_MOTORISTA").clear();
      // Driver and plate are blanked while the vehicle code stays the same. The second exit must
      // fill them again, so the handler may not skip its work just because the code has not
      // changed.
      d.fieldByName("PLACA_VEICULO").clear();
      filho.edtVeiculoExit();
      // The vehicle is stored with plate TRB-0001; the hyphen becomes a space on its way into the
      // child.
      EXPECT_EQ(d.fieldByName("PLACA_VEICULO").asString(), "TRB 0001");
      EXPECT_EQ(d.fieldByName("UF_PLACA").asString(), "GO");
      // An inactive second assistant is refused on exit.
      {
        ScriptedPrompts p;
        p.expect("Atenção! Esse Entregador encontra-se inativado no Sistema. Verificar o Cadastro de Entidades! ",
                 ui::mrOk, ui::MsgKind::Error);
        // Employee 97931 belongs to the inactive entity 97902. The message is scripted before the
        // handler runs, because it appears before the exception leaves the handler.
        d.fieldByName("CODIGO_ENTREGADOR2").setAsFloat(97931);
        // The handler shows the message and then throws ui::Abort, so a caller must expect its own
        // remaining steps to be skipped. The field names and the message are parameters, which
        // lets one handler serve several crew fields.
        EXPECT_THROW(filho.funcionarioExit("CODIGO_ENTREGADOR2", "ENTREGADOR_NOME2",
                                           QStringLiteral("Atenção! Esse Entregador encontra-se inativado no Sistema. "
                                                          "Verificar o Cadastro de Entidades! ")),
                     ui::Abort);
        p.verify();
      }
      // The vehicle, crew and plate typed above are dropped, so the stored child is unchanged.
      d.cancel();
      f.setModalResult(ui::mrCancel);
    });
    ed.componentRef<QPushButton>("b_montagem").click();
  });
  EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
}

// ------------------------------------------------------------------ the mover

TEST_F(Transbordo, OrdersModeIsTheAssemblyScreenOnTheChild) {
  // The seeded order 97971 has no items and would count as 0 in the totals. With one item it
  // counts as 1, which gives the removal below a change to show.
  test::superExec("INSERT INTO varno_ven.produto (codigo_produto, descricao) VALUES ('X', 'Produto X') "
                  "ON CONFLICT DO NOTHING;"
                  "INSERT INTO varno_ven.item_pedido (sequencial_item_pedido, sequencial_pedido, sequencial_produto, "
                  "quantidade, quantidade_original, valor_unitario, desconto, tipo_unidade_medida, modo_embarque) "
                  "SELECT 97971, 97971, sequencial_produto, 1, 1, 10, 0, 'U', 'L' FROM varno_ven.produto "
                  "WHERE codigo_produto = 'X'");
  noEditor(97960, [&](TF_Romaneio_Detalhe& ed, ScriptedModalRunner& r) {
    // With no authorised invoice on 97960 this is 0, and the child's assembly button opens the
    // screen for orders. The invoices tests check for 1 before they expect the other mover.
    EXPECT_EQ(R().fieldByName("ALTERA_TRANSBORDO").asFloat(), 0);
    bool montou = false, ordem = false;
    // Points to the child editor for use in the mover's handler. It is valid there because the
    // mover runs inside the click on B_Montagem, while the child editor is still open beneath it;
    // after that form closes it must not be used.
    TF_Romaneio_Detalhe_Transbordo* cabecalho = nullptr;
    r.once("F_Romaneio_Detalhe_Transbordo", [&](ui::Form& f) {
      auto& filho = static_cast<TF_Romaneio_Detalhe_Transbordo&>(f);
      cabecalho = &filho;
      filho.B_Montagem->click();
      f.setModalResult(ui::mrCancel);
    });
    r.once("F_Romaneio_Detalhe_Pedido_Transbordo_Pedidos", [&](ui::Form& f) {
      montou = true;
      // The form carries a name of its own but is the ordinary assembly class, so it is cast to
      // that. What makes it work on the child is its context: manifest 97961 and the transbordo
      // mark.
      auto& m = static_cast<TF_Romaneio_Detalhe_Pedido_Romaneio&>(f);
      EXPECT_EQ(m.contexto.romaneio, 97961);
      EXPECT_TRUE(m.contexto.transbordo);
      auto& paginas = m.componentRef<QTabWidget>("PageControl2");
      EXPECT_FALSE(paginas.isTabVisible(paginas.indexOf(&m.componentRef<QWidget>("TbS_Reentregas"))));
      EXPECT_EQ(coluna(m.Q_Carga, "SEQUENCIAL_PEDIDO"), (std::vector<int>{97971}));
      EXPECT_EQ(m.windowTitle(), "Pedidos");
      EXPECT_EQ(m.componentRef<QLabel>("lblRomaneio").text(), "Romaneio 97961");
      EXPECT_TRUE(m.windowFlags() & Qt::WindowMinimizeButtonHint);
      EXPECT_FALSE(m.windowFlags() & Qt::WindowMaximizeButtonHint);
      // The totals are the child editor's, reopened as the child's load changes.
      ASSERT_TRUE(cabecalho);
      // Compares addresses: the mover works with the child editor's own totals query and not with
      // a copy. The child editor must therefore outlive the mover.
      EXPECT_EQ(m.contexto.totais, &cabecalho->Q_Peso);
      // Reads the total at the moment of the call, so the same check serves before and after the
      // removal: the label must end in the count of 1 first and of 0 later.
      auto entregas = [&] {
        return QStringLiteral("Entregas ") +
               QString::fromStdString(cabecalho->Q_Peso.fieldByName("QUANTIDADE_TOTAL").displayText());
      };
      EXPECT_EQ(cabecalho->Q_Peso.fieldByName("QUANTIDADE_TOTAL").asFloat(), 1);
      auto& totais = m.componentRef<QLabel>("lblTotais");
      EXPECT_TRUE(totais.text().endsWith(entregas())) << totais.text().toStdString();
      // Opens the loading-order editor at once. Its handler is registered further down in the text
      // but earlier in time, because nothing here runs until b_montagem is clicked at the end.
      m.componentRef<QToolButton>("b_ordem").click();
      // Removing an order from the child puts it on no manifest.
      QTableView* carga = m.componentRef<ui::DataGrid>("View_Carga").view();
      // The remove button works on the selected rows of the grid. Row 0 is the child's one order,
      // and the Rows flag extends the selection over the whole row.
      carga->selectionModel()->select(carga->model()->index(0, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
      m.componentRef<QPushButton>("b_remove").click();
      EXPECT_EQ(num("SELECT COUNT(*) FROM varno_ven.pedido WHERE sequencial_pedido = 97971 "
                    "AND sequencial_romaneio IS NULL"),
                1);
      EXPECT_TRUE(m.Q_Carga.isEmpty());
      // Removal must refresh more than the mover's own list: the shared totals fall from 1 to 0
      // and the label follows.
      EXPECT_EQ(cabecalho->Q_Peso.fieldByName("QUANTIDADE_TOTAL").asFloat(), 0);
      EXPECT_TRUE(totais.text().endsWith(entregas())) << totais.text().toStdString();
      f.setModalResult(ui::mrCancel);
    });
    // The loading-order editor opens on the child, not on a manifest number left behind.
    ed.numero_romaneio = 12345;
    // Registered before the click that starts the chain. The 12345 set just above would show up
    // here if the editor took its number from the parent's form.
    r.once("F_Romaneio_Detalhe_Ordem_Carregamento", [&](ui::Form& f) {
      ordem = true;
      EXPECT_EQ(static_cast<TF_Romaneio_Detalhe_Ordem_Carregamento&>(f).numeroRomaneio, 97961);
      f.setModalResult(ui::mrCancel);
    });
    ed.componentRef<QPushButton>("b_montagem").click();
    // Both flags are needed, because the checks inside the handlers do not run at all if their
    // form does not open.
    EXPECT_TRUE(montou);
    EXPECT_TRUE(ordem);
  });
  EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
}

// Parent 97964 has authorised invoices, so assembling its child 97965 opens the mover for invoices
// instead of the one for orders. An order and its invoices have to end up on the same manifest,
// and the tests check both tables for that.
class TransbordoNotas : public Transbordo {
 protected:
  // Runs the driver with the mover in invoices mode on parent 97964 and child 97965.
  void noMover(const std::function<void(TF_Romaneio_Detalhe_Pedido_Transbordo&)>& driver) {
    noEditor(97964, [&](TF_Romaneio_Detalhe& ed, ScriptedModalRunner& r) {
      // Decides which mover opens. If it were 0, the handler registered below for the invoices
      // form would not be reached.
      EXPECT_EQ(R().fieldByName("ALTERA_TRANSBORDO").asFloat(), 1);
      bool rodou = false;
      // The forms are nested: the editor's button opens the child, the child's button opens the
      // mover, and the driver runs while all three are open. They close in the reverse order once
      // the driver returns.
      r.once("F_Romaneio_Detalhe_Transbordo", [&](ui::Form& f) {
        static_cast<TF_Romaneio_Detalhe_Transbordo&>(f).B_Montagem->click();
        f.setModalResult(ui::mrCancel);
      });
      r.once("F_Romaneio_Detalhe_Pedido_Transbordo", [&](ui::Form& f) {
        rodou = true;
        auto& m = static_cast<TF_Romaneio_Detalhe_Pedido_Transbordo&>(f);
        EXPECT_EQ(m.windowTitle(), "Transbordo de Notas Autorizadas");
        // The captions tell the two lists apart by manifest number, so they also prove that the
        // mover was given the right parent and child.
        EXPECT_EQ(m.gbNotasFiscaisAutorizadas->title(), " Romaneio 97964 - Notas Fiscais Disponíveis ");
        EXPECT_EQ(m.gbNovoRomaneio->title(), " Romaneio 97965 (Novo Romaneio) - Notas Transferidas ");
        driver(m);
        f.setModalResult(ui::mrCancel);
      });
      ed.componentRef<QPushButton>("b_montagem").click();
      EXPECT_TRUE(rodou);
    });
  }
  // Reads the table and not the mover's lists, so a move that changed the screen alone would be
  // caught.
  static double romaneioDoPedido(int pedido) {
    return num("SELECT sequencial_romaneio FROM varno_ven.pedido WHERE sequencial_pedido = " + std::to_string(pedido));
  }
  // An invoice has its own manifest column beside that of its order, so it is read separately; the
  // two agree just when the move wrote both.
  static double romaneioDaNota(int nota) {
    return num("SELECT sequencial_romaneio FROM varno_mat.nota_saida WHERE sequencial_nota_saida = " +
               std::to_string(nota));
  }
};

TEST_F(TransbordoNotas, MarkedInvoicesMoveWithTheirOrdersAndBack) {
  noMover([&](TF_Romaneio_Detalhe_Pedido_Transbordo& m) {
    EXPECT_EQ(coluna(m.Q_NotasFiscaisAutorizadas, "SEQUENCIAL_NOTA_SAIDA"), (std::vector<int>{97981, 97982}));
    EXPECT_TRUE(m.Q_NovoRomaneio.isEmpty());
    // Nothing marked: the message, nothing moves.
    {
      ScriptedPrompts p;
      p.expect("Atenção! É ncessário selecionar ao menos um pedido para realizar o Transbordo.", ui::mrOk,
               ui::MsgKind::Warning);
      // Both directions are tried with no mark set. They have different messages, and the lists
      // stay as they were for the steps below.
      m.B_AdicionaNovoRomaneio->click();
      p.verify();
    }
    {
      ScriptedPrompts p;
      p.expect("Atenção! É ncessário selecionar ao menos um pedido para Desfazer o Transbordo.", ui::mrOk,
               ui::MsgKind::Warning);
      m.B_RemoveNovoRomaneio->click();
      p.verify();
    }
    // Marks: all, none, invert.
    m.b_SelecionarTodosNotasFiscaisAutorizadas->click();
    // contaNotas counts the marked rows: 2 after marking all, 0 after clearing, and 2 again after
    // inverting from none.
    EXPECT_EQ(TF_Romaneio_Detalhe_Pedido_Transbordo::contaNotas(m.Q_NotasFiscaisAutorizadas), 2);
    m.b_DesmarcarTodosNotasFiscaisAutorizadas->click();
    EXPECT_EQ(TF_Romaneio_Detalhe_Pedido_Transbordo::contaNotas(m.Q_NotasFiscaisAutorizadas), 0);
    m.b_InverterSelecaoNotasFiscaisAutorizadas->click();
    EXPECT_EQ(TF_Romaneio_Detalhe_Pedido_Transbordo::contaNotas(m.Q_NotasFiscaisAutorizadas), 2);
    // Moves the two invoices left marked by the inversion, so the marks made by that button are
    // used and not just counted.
    m.B_AdicionaNovoRomaneio->click();
    EXPECT_TRUE(m.Q_NotasFiscaisAutorizadas.isEmpty());
    EXPECT_EQ(coluna(m.Q_NovoRomaneio, "SEQUENCIAL_NOTA_SAIDA"), (std::vector<int>{97981, 97982}));
    // One order and one invoice from different pairs are checked: order 97980 belongs to invoice
    // 97981, and order 97982 to invoice 97982.
    EXPECT_EQ(romaneioDoPedido(97980), 97965);
    EXPECT_EQ(romaneioDaNota(97982), 97965);
    // One back.
    m.Q_NovoRomaneio.first();
    // Marks a single row through the dataset. The first row is 97981, and the mark must be posted
    // before the button is clicked.
    m.Q_NovoRomaneio.edit();
    m.Q_NovoRomaneio.fieldByName("SELECIONA").setAsString("1");
    m.Q_NovoRomaneio.post();
    m.B_RemoveNovoRomaneio->click();
    EXPECT_EQ(romaneioDoPedido(97980), 97964);
    EXPECT_EQ(romaneioDaNota(97981), 97964);
    // The pair that was not marked stays on the child, so the return moves marked rows and not the
    // whole list.
    EXPECT_EQ(romaneioDoPedido(97982), 97965);
    EXPECT_EQ(coluna(m.Q_NotasFiscaisAutorizadas, "SEQUENCIAL_NOTA_SAIDA"), (std::vector<int>{97981}));
  });
  // The parent's trip holds only the child's invoices.
  std::string xml = monitoring::GerarXMLViagem(*conn, "", 97964, 979);
  pugi::xml_document doc;
  // On a parse failure the text itself is printed, and the test stops before searching an empty
  // document.
  ASSERT_TRUE(doc.load_string(xml.c_str())) << xml;
  std::vector<std::string> numeros;
  // The search finds invoices at any depth of the document. An entry without a number would add an
  // empty string and fail the comparison, so it cannot pass unnoticed.
  for (auto e : doc.select_nodes("//NotaFiscal")) numeros.push_back(e.node().child("Numero").text().get());
  // Invoice 7981 went back to parent 97964 and must be missing here; 7982 is still on child 97965
  // and is the one the trip carries.
  EXPECT_EQ(numeros, (std::vector<std::string>{"7982"}));
  EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
}

TEST_F(TransbordoNotas, AFailedInvoiceMoveMovesNeitherTheOrderNorTheInvoice) {
  // The trigger makes the update of invoice 97982 fail on the server, after the first pair has
  // gone through. The function can be replaced on a later run, but CREATE TRIGGER would fail if
  // the trigger were still there, so the test has to drop it.
  test::superExec(R"SQL(
    CREATE OR REPLACE FUNCTION varno_mat.falha_nota_teste() RETURNS trigger LANGUAGE plpgsql AS $$
    BEGIN
      IF NEW.sequencial_nota_saida = 97982 THEN RAISE EXCEPTION 'nota travada'; END IF;
      RETURN NEW;
    END $$;
    CREATE TRIGGER falha_nota_teste BEFORE UPDATE ON varno_mat.nota_saida
      FOR EACH ROW EXECUTE FUNCTION varno_mat.falha_nota_teste();
  )SQL");
  noMover([&](TF_Romaneio_Detalhe_Pedido_Transbordo& m) {
    m.b_SelecionarTodosNotasFiscaisAutorizadas->click();
    // Each order moves together with its invoice as one unit. When invoice 97982 fails, the change
    // to order 97982 is undone with it, while the finished move of order 97980 stays.
    m.B_AdicionaNovoRomaneio->click();
    // The first pair moved, the second neither its order nor its invoice; both lists reloaded.
    EXPECT_EQ(romaneioDoPedido(97980), 97965);
    EXPECT_EQ(romaneioDaNota(97981), 97965);
    EXPECT_EQ(romaneioDoPedido(97982), 97964);
    EXPECT_EQ(romaneioDaNota(97982), 97964);
    // The lists must show the partial result after the error: 97982 still available and 97981
    // transferred.
    EXPECT_EQ(coluna(m.Q_NotasFiscaisAutorizadas, "SEQUENCIAL_NOTA_SAIDA"), (std::vector<int>{97982}));
    EXPECT_EQ(coluna(m.Q_NovoRomaneio, "SEQUENCIAL_NOTA_SAIDA"), (std::vector<int>{97981}));
  });
  // Dropped before the ASSERT below, which could leave the test early. A trigger left behind would
  // make other tests that move invoice 97982 fail.
  test::superExec("DROP TRIGGER falha_nota_teste ON varno_mat.nota_saida");
  ASSERT_EQ(errors.size(), 1);
  EXPECT_TRUE(errors.value(0).contains("nota travada")) << errors.join("\n").toStdString();
}

TEST_F(TransbordoNotas, AnOrderMovedMeanwhileMovesNothingAndTheMessageSaysSo) {
  noMover([&](TF_Romaneio_Detalhe_Pedido_Transbordo& m) {
    // Another desk puts the order on manifest 97960 after the list was read.
    test::superExec("UPDATE varno_ven.pedido SET sequencial_romaneio = 97960 WHERE sequencial_pedido = 97980");
    // Marks both invoices, including 97981, whose order has already left the parent. The list does
    // not know this yet; the move finds out when it checks the order's present manifest.
    m.b_SelecionarTodosNotasFiscaisAutorizadas->click();
    ScriptedPrompts p;
    // One message reports both outcomes: the order that was refused, with the manifest it is on
    // now, and then the orders that did move.
    p.expect("O Pedido 97980 já foi incluído no Romaneio 97960 por outro usuário. Atualize a lista e verifique!\r\r"
             "Pedidos transferidos: 97982.",
             ui::mrOk, ui::MsgKind::Warning);
    m.B_AdicionaNovoRomaneio->click();
    p.verify();
    // The marked invoice stays on the parent, because it may not move without its order, and the
    // order stays where the other desk put it. Order 97982 and its invoice are moved all the same.
    EXPECT_EQ(romaneioDaNota(97981), 97964);
    EXPECT_EQ(romaneioDoPedido(97980), 97960);
    EXPECT_EQ(romaneioDaNota(97982), 97965);
    EXPECT_EQ(romaneioDoPedido(97982), 97965);
  });
  EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
}

// An order with two authorised invoices on the parent: both marked, the order and both
// invoices go to the child in one move and both lists show it.
TEST_F(TransbordoNotas, BothInvoicesOfOneOrderMoveWithIt) {
  // Adds a second authorised invoice, 97983, to order 97980. It is inserted before the mover
  // opens, so the list already shows it.
  test::superExec(
      "INSERT INTO varno_mat.nota_saida (sequencial_nota_saida, codigo_empresa, nota_saida, serie, especie, "
      "sequencial_pedido, sequencial_romaneio, situacao, valor_total, peso_bruto, peso_liquido, data_saida, "
      "data_emissao) VALUES (97983, 979, '7983', '1', 'NFE', 97980, 97964, 'I', 30, 3, 2, CURRENT_DATE, CURRENT_DATE)");
  noMover([&](TF_Romaneio_Detalhe_Pedido_Transbordo& m) {
    EXPECT_EQ(coluna(m.Q_NotasFiscaisAutorizadas, "SEQUENCIAL_NOTA_SAIDA"), (std::vector<int>{97981, 97982, 97983}));
    // Marks the two invoices of order 97980 and leaves 97982 unmarked, to show that the whole of
    // one order moves and nothing of the other.
    for (int nota : {97981, 97983}) {
      ASSERT_TRUE(m.Q_NotasFiscaisAutorizadas.locate("SEQUENCIAL_NOTA_SAIDA", db::Value(double(nota))));
      m.Q_NotasFiscaisAutorizadas.edit();
      m.Q_NotasFiscaisAutorizadas.fieldByName("SELECIONA").setAsString("1");
      m.Q_NotasFiscaisAutorizadas.post();
    }
    // A script without expectations: it records messages, and its list must still be empty after
    // the move. The second invoice must not be refused because its order already went to the child
    // with the first.
    ScriptedPrompts nenhum;
    m.B_AdicionaNovoRomaneio->click();
    EXPECT_TRUE(nenhum.messages().isEmpty());
    EXPECT_EQ(romaneioDoPedido(97980), 97965);
    EXPECT_EQ(romaneioDaNota(97981), 97965);
    EXPECT_EQ(romaneioDaNota(97983), 97965);
    EXPECT_EQ(coluna(m.Q_NotasFiscaisAutorizadas, "SEQUENCIAL_NOTA_SAIDA"), (std::vector<int>{97982}));
    EXPECT_EQ(coluna(m.Q_NovoRomaneio, "SEQUENCIAL_NOTA_SAIDA"), (std::vector<int>{97981, 97983}));
    // And back, both with the order.
    m.b_SelecionarTodosNovoRomaneio->click();
    // The return follows the same rule: the order and both invoices go back in one step, and the
    // child's list ends up empty.
    m.B_RemoveNovoRomaneio->click();
    EXPECT_EQ(romaneioDoPedido(97980), 97964);
    EXPECT_EQ(romaneioDaNota(97983), 97964);
    EXPECT_TRUE(m.Q_NovoRomaneio.isEmpty());
  });
  EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
}

// Only one of an order's two invoices marked: the order would leave the other behind where no
// list shows it again, so nothing of that order moves and the message names the invoice.
TEST_F(TransbordoNotas, AnOrderMovesOnlyWithAllItsInvoicesMarked) {
  // The same second invoice as in the test above, but this time it is left unmarked.
  test::superExec(
      "INSERT INTO varno_mat.nota_saida (sequencial_nota_saida, codigo_empresa, nota_saida, serie, especie, "
      "sequencial_pedido, sequencial_romaneio, situacao, valor_total, peso_bruto, peso_liquido, data_saida, "
      "data_emissao) VALUES (97983, 979, '7983', '1', 'NFE', 97980, 97964, 'I', 30, 3, 2, CURRENT_DATE, CURRENT_DATE)");
  noMover([&](TF_Romaneio_Detalhe_Pedido_Transbordo& m) {
    m.Q_NotasFiscaisAutorizadas.first();  // 97981 of order 97980
    m.Q_NotasFiscaisAutorizadas.edit();
    m.Q_NotasFiscaisAutorizadas.fieldByName("SELECIONA").setAsString("1");
    m.Q_NotasFiscaisAutorizadas.post();
    ScriptedPrompts p;
    // The message names the unmarked invoice by its printed number, 7983, and not by its key
    // 97983. Since 97980 was the one marked order, the second part says that nothing was
    // transferred.
    p.expect("O Pedido 97980 possui Nota(s) Fiscal(is) autorizada(s) não marcada(s) (7983): marque todas as notas do "
             "pedido para transferi-lo.\r\rNenhum pedido foi transferido.",
             ui::mrOk, ui::MsgKind::Warning);
    m.B_AdicionaNovoRomaneio->click();
    p.verify();
    EXPECT_EQ(romaneioDoPedido(97980), 97964);
    // The marked invoice stays as well: the refusal covers the whole order and does not move part
    // of it.
    EXPECT_EQ(romaneioDaNota(97981), 97964);
    EXPECT_EQ(romaneioDaNota(97983), 97964);
    // An invoice cancelled meanwhile is named too.
    test::superExec("UPDATE varno_mat.nota_saida SET situacao = 'C' WHERE sequencial_nota_saida = 97982");
    ASSERT_TRUE(m.Q_NotasFiscaisAutorizadas.locate("SEQUENCIAL_NOTA_SAIDA", db::Value(97982.0)));
    // Clears the mark on 97981 first. Left in place, it would bring back the message about order
    // 97980 and the one expected below would not stand alone.
    m.b_DesmarcarTodosNotasFiscaisAutorizadas->click();
    // The mark is set on the current row, so the query is placed on 97982 again after the button
    // has worked on the list.
    ASSERT_TRUE(m.Q_NotasFiscaisAutorizadas.locate("SEQUENCIAL_NOTA_SAIDA", db::Value(97982.0)));
    m.Q_NotasFiscaisAutorizadas.edit();
    m.Q_NotasFiscaisAutorizadas.fieldByName("SELECIONA").setAsString("1");
    m.Q_NotasFiscaisAutorizadas.post();
    ScriptedPrompts q;
    // The list was read before the cancellation and still offers the invoice. The move checks its
    // situation on the server, refuses, and leaves order 97982 on the parent.
    q.expect("A Nota Fiscal 7982 do Pedido 97982 não está mais autorizada. Atualize a lista e verifique!\r\r"
             "Nenhum pedido foi transferido.",
             ui::mrOk, ui::MsgKind::Warning);
    m.B_AdicionaNovoRomaneio->click();
    q.verify();
    EXPECT_EQ(romaneioDoPedido(97982), 97964);
  });
}

}  // namespace
