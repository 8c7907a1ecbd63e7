// The manifest editor against the server: opening it from the list on a manifest with a
// load, the rules of the header fields, the checks before a manifest is posted (in order,
// each stopping the post), saving through the record editor and the order button.
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QRadioButton>
#include <QToolButton>

#include "Fixture.h"
#include "manifests/U_RomaneioCampos.h"
#include "manifests/U_Romaneio.h"
#include "manifests/U_Romaneio_Detalhe.h"
#include "orders/U_DigitacaoPedido.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DbControls.h"
#include "platform/ui/FormBinding.h"
#include "platform/ui/testing/ScriptedPrompts.h"

using namespace varno;
using namespace varno::manifests;
using namespace varno::manifests::test_support;
using varno::uitest::ScriptedModalRunner;
using varno::uitest::ScriptedPrompts;

namespace {

// Company code compared with what the editor hands out. The SQL in this file writes 973 as a
// literal, so a change of company has to be made in both places.
constexpr int kEmp = 973;

// Entities 97301 active, 97302 inactive, 97303 active. Carriers: 97310 issues transport
// documents (entity 97301, own plate), 97311 inactive entity, 97312 active without documents
// (entity 97303). Vehicles: 97320 active, 97321 inactive, 97322 default driver only, 97323
// default driver and assistant. Employees 97330 active, 97331 inactive, 97332 active.
// Weighings: 97340 fine, 97341 cancelled, 97342 five days old. Freight-document orders of
// 97310: 97350 open, 97351 closed, 97352 cancelled, 97353 used up; 97354 is 97312's.
// Manifests today: 97360 with order 97370 (shipped), its transshipment child 97361 with
// order 97371 (not shipped) and redelivery order 97372; 97362 empty; 97363 cancelled with a
// redelivery; 97364 invoiced; 97365 empty, created with the cancelled weighing.
void semeia() {
  // Two kinds of rows are seeded. Entities, carriers, vehicles, employees, weighings and
  // freight-document orders are inserted with ON CONFLICT DO NOTHING, so this function neither
  // resets nor duplicates them. Orders, deliveries, invoices and manifests are deleted and
  // inserted again, so a test may change those freely. The company comes first because the rows
  // below carry its code.
  semeiaEmpresa(973, "Editor Teste", "99.999.999/0001-99");
  // The deletes run from dependent rows to their owners: items, deliveries and containers, then
  // orders, invoices and manifests. The two settings are put back (integration 0, loading order
  // NULL) because tests below switch them. Manifest dates derive from CURRENT_DATE, so they are
  // always today's, and weighing 97342 is dated five days back to lie beyond the three days
  // accepted on saving. Manifest 97360 announces a transshipment and has a sector, so it passes
  // the sector check.
  test::superExec(R"SQL(
    INSERT INTO varno_ven.entidade (id_entidade, nome, ativa) VALUES
      (97301, 'Transportes Um', 1), (97302, 'Inativa', 0), (97303, 'Transportes Tres', 1) ON CONFLICT DO NOTHING;
    INSERT INTO varno_ven.transportadora (sequencial_transportadora, razao_social, cgc, gerar_conhecimento_transporte,
                                          id_entidade, placa_veiculo, uf_placa, utiliza_sistema_monitoramento) VALUES
      (97310, 'TRANSPORTES UM', '11.111.111/0001-11', 1, 97301, 'TRP1A23', 'SP', 0),
      (97311, 'TRANSPORTES INATIVA', '22.222.222/0001-22', 0, 97302, NULL, NULL, 0),
      (97312, 'TRANSPORTES TRES', '33.333.333/0001-33', 0, 97303, NULL, NULL, 0) ON CONFLICT DO NOTHING;
    INSERT INTO varno_fro.equipamento (codigo_equipamento, descricao, numero_placa, uf_placa, ativo_inativo) VALUES
      (97320, 'TRUCK', 'ABC-1234', 'MG', 'A'), (97321, 'VELHO', 'OLD-0001', 'MG', 'I'),
      (97322, 'SO MOTORISTA', 'DRV-0002', 'PR', 'A'), (97323, 'EQUIPE', 'CRW-0003', 'RS', 'A') ON CONFLICT DO NOTHING;
    INSERT INTO varno_rh.funcionario (codigo_funcionario, nome, id_entidade) VALUES
      (97330, 'JOAO MOTORISTA', 97301), (97331, 'PEDRO INATIVO', 97302), (97332, 'ANA AJUDANTE', 97303)
      ON CONFLICT DO NOTHING;
    INSERT INTO varno_ven.parametro_equipamento VALUES (97322, 97330, NULL), (97323, 97330, 97332)
      ON CONFLICT DO NOTHING;
    INSERT INTO varno_pec.categoria_pesagem (id_categoria_pesagem, descricao) VALUES (97340, 'SAIDA')
      ON CONFLICT DO NOTHING;
    INSERT INTO varno_pec.pesagem (id_pesagem, codigo_empresa, id_categoria_pesagem, placa, uf_placa, tara,
                                   cancelado, data_criacao) VALUES
      (97340, 973, 97340, 'PES1234', 'GO', 1000, 0, SYSDATE()),
      (97341, 973, 97340, 'CAN1234', 'GO', 1000, 1, SYSDATE()),
      (97342, 973, 97340, 'OLD1234', 'GO', 1000, 0, SYSDATE() - 5) ON CONFLICT DO NOTHING;
    INSERT INTO varno_fis.cte_pedido (id_cte_pedido, codigo_empresa, id_emitente, situacao, valor, valor_utilizado)
      VALUES (97350, 973, 97301, 'A', 100, 0), (97351, 973, 97301, 'F', 100, 0), (97352, 973, 97301, 'C', 100, 0),
             (97353, 973, 97301, 'A', 100, 100), (97354, 973, 97303, 'A', 100, 0) ON CONFLICT DO NOTHING;
    UPDATE varno_ven.parametros SET ativar_integracao_multi_cte = 0 WHERE codigo_empresa = 973;
    UPDATE varno.config_varno SET ordem_carregamento_romaneio = NULL;
    DELETE FROM varno_ven.item_pedido WHERE sequencial_pedido BETWEEN 97370 AND 97379;
    DELETE FROM varno_ven.controle_pedido_entregas WHERE sequencial_pedido BETWEEN 97370 AND 97379;
    DELETE FROM varno_ven.container WHERE sequencial_pedido BETWEEN 97370 AND 97379;
    DELETE FROM varno_ven.pedido WHERE codigo_empresa = 973;
    DELETE FROM varno_mat.nota_saida WHERE codigo_empresa = 973;
    DELETE FROM varno_ven.romaneio WHERE codigo_empresa = 973;
    INSERT INTO varno_ven.romaneio (sequencial_romaneio, codigo_empresa, data, situacao, transbordo_carga,
                                    sequencial_romaneio_mestre, sequencial_transportadora, codigo_modalidade_frete,
                                    local_expedicao, possui_romaneio_transbordo, id_pesagem, tipo_transporte,
                                    id_setor_entrega) VALUES
      (97360, 973, CURRENT_DATE + time '08:00', 'A', 0, NULL, 97310, 0, 'L', 1, NULL, 'PR', 97391),
      (97361, 973, CURRENT_DATE + time '08:30', 'A', 1, 97360, 97310, 0, 'L', 0, NULL, 'PR', NULL),
      (97362, 973, CURRENT_DATE + time '09:00', 'A', 0, NULL, NULL, 0, 'L', 0, NULL, 'PR', NULL),
      (97363, 973, CURRENT_DATE + time '10:00', 'C', 0, NULL, NULL, 0, 'L', 0, NULL, 'PR', NULL),
      (97364, 973, CURRENT_DATE + time '11:00', 'A', 0, NULL, 97312, 0, 'L', 0, NULL, 'PR', NULL),
      (97365, 973, CURRENT_DATE + time '12:00', 'A', 0, NULL, 97312, 0, 'L', 0, 97341, 'PR', NULL);
    INSERT INTO varno_ven.pedido (sequencial_pedido, numero_pedido, codigo_empresa, data_emissao, situacao, fechado,
                                  sequencial_romaneio, ordem_carregamento, expedido, sequencial_regiao_venda) VALUES
      (97370, 'P70', 973, CURRENT_DATE - 2 + time '15:30', 'A', 1, 97360, 1, 1, 7),
      (97371, 'P71', 973, CURRENT_DATE, 'A', 1, 97361, 2, 0, 7),
      (97372, 'P72', 973, CURRENT_DATE, 'A', 1, NULL, 3, 1, 7),
      (97373, 'P73', 973, CURRENT_DATE, 'A', 1, NULL, 1, 1, 7),
      (97374, 'P74', 973, CURRENT_DATE, 'F', 1, 97364, 1, 1, 7);
    INSERT INTO varno_ven.controle_pedido_entregas (id_controle_pedido_entrega, sequencial_pedido,
                                                    sequencial_romaneio_reentrega, situacao)
      VALUES (97372, 97372, 97360, 'P'), (97373, 97373, 97363, 'P');
    INSERT INTO varno_mat.nota_saida (sequencial_nota_saida, codigo_empresa, sequencial_pedido, sequencial_romaneio,
                                      situacao) VALUES (97374, 973, 97374, 97364, 'I');
  )SQL");
}

// Fixture for the editor opened from the list on company 973. List and editor work on the same
// Q_Romaneio, so a test can prepare the row before the editor opens, watch its state while the
// editor is up and look at the result after it closes. Tests that need no editor run the
// before-post checks straight on the list's current row.
class Editor : public ListaRomaneio<> {
 protected:
  // The rows must be in the database before the list opens, since the list's query reads them at
  // that moment. A row seeded later would need the query reopened, as the scale panel test does.
  void SetUp() override {
    RomaneioDb::SetUp();
    semeia();
    abreLista(973);
  }
  // Reverse of SetUp: the list and its open datasets go before the database part of the fixture is
  // torn down.
  void TearDown() override {
    fechaLista();
    RomaneioDb::TearDown();
  }
  // Returns a reference to the list's own dataset, not a copy. Setting a field through it is the
  // same as typing in the editor, but the exit handler of the control does not run; tests call
  // that handler themselves.
  db::Query& R() { return lista->Q_Romaneio; }
  // ASSERT_TRUE ends only the function it stands in, so a manifest that is not found is reported
  // here and the calling test goes on with whatever row is current.
  void vaiPara(double romaneio) { ASSERT_TRUE(R().locate("SEQUENCIAL_ROMANEIO", db::Value(romaneio))); }
  // The checks of the list's before-post on the row as it is now.
  bool valida() { return aborta([&] { ValidaRomaneioAntesDeGravar(*lista); }); }
};

// ------------------------------------------------------------------ opening

TEST_F(Editor, OpensOnTheLoadOfTheManifestAndItsChildren) {
  // The load of 97360 comes from three places: order 97370 (loading order 1) is its own, 97371 (2)
  // belongs to the child 97361, and 97372 (3) belongs to no manifest but has a redelivery entry
  // pointing to 97360. The seeded loading order is NULL, which sorts 3, 2, 1.
  noEditor(97360, [&](TF_Romaneio_Detalhe& ed) {
    EXPECT_EQ(F_Romaneio_Detalhe, &ed);
    EXPECT_EQ(ed.componentRef<ui::DbEdit>("DBEdit1").text(), "97360");
    EXPECT_EQ(R().state(), db::DatasetState::Edit);
    // Own order, the child's order and the redelivery, by descending loading order.
    EXPECT_EQ(coluna(ed.Q_Pedido, "SEQUENCIAL_PEDIDO"), (std::vector<int>{97372, 97371, 97370}));
    // The redelivered order 97372 has a null manifest on its own row; the 97360 shown for it is
    // the manifest of the redelivery. The child's order keeps 97361, so the grid still tells where
    // it is loaded.
    EXPECT_EQ(coluna(ed.Q_Pedido, "SEQUENCIAL_ROMANEIO"), (std::vector<int>{97360, 97361, 97360}));
    EXPECT_EQ(coluna(ed.Q_Pedido, "REENTREGA_PEDIDO"), (std::vector<int>{1, 0, 0}));
    // The redelivery row is red when it is not the current one.
    ed.Q_Pedido.last();
    // After last() the current row is 97370, the third one. Row 0 is the redelivery and takes red;
    // row 1 is the child's order and stays black.
    EXPECT_EQ(ed.componentRef<ui::DataGrid>("grdCarga").cellStyle(0, 3).text, QColor(Qt::red));
    EXPECT_EQ(ed.componentRef<ui::DataGrid>("grdCarga").cellStyle(1, 3).text, QColor(Qt::black));
    EXPECT_EQ(ed.Q_Peso.fieldByName("QUANTIDADE_TOTAL").asFloat(), 0);  // no items
    // The carrier issues transport documents: the order field is shown, its name copied.
    EXPECT_TRUE(ed.PedidoCTeVisivel());
    EXPECT_EQ(R().fieldByName("RAZAO_SOCIAL_TRANSPORTADORA").asString(), "TRANSPORTES UM");
    auto& carga = ed.componentRef<ui::DataGrid>("grdCarga");
    EXPECT_EQ(carga.column(carga.columnOf("ORDEM_CARREGAMENTO")).title, "Ordem Embarque");
    // isVisibleTo asks whether the box would show if the form were shown, so the answer does not
    // depend on the form being on screen. The group is for cancelled manifests and 97360 is open.
    EXPECT_FALSE(ed.componentRef<QGroupBox>("gbCancelamento").isVisibleTo(&ed));
    EXPECT_TRUE(ed.B_Novo->isEnabled());
    EXPECT_FALSE(ed.componentRef<ui::DbDateTimeEdit>("edtData").isReadOnly());
  });
  // Loading order 0: ascending.
  test::superExec("UPDATE varno.config_varno SET ordem_carregamento_romaneio = 0");
  // The update above touches nothing when the settings table is empty. This insert then supplies
  // the row, so that the loading order is 0 in both situations.
  test::superExec("INSERT INTO varno.config_varno (id_config_varno, ordem_carregamento_romaneio) "
                  "SELECT 1, 0 WHERE NOT EXISTS (SELECT 1 FROM varno.config_varno)");
  // The editor is opened anew after the setting changed. The same three orders now come as 1, 2,
  // 3; the column title does not depend on the direction.
  noEditor(97360, [&](TF_Romaneio_Detalhe& ed) {
    EXPECT_EQ(coluna(ed.Q_Pedido, "SEQUENCIAL_PEDIDO"), (std::vector<int>{97370, 97371, 97372}));
    auto& carga = ed.componentRef<ui::DataGrid>("grdCarga");
    EXPECT_EQ(carga.column(carga.columnOf("ORDEM_CARREGAMENTO")).title, "Ordem Embarque");
  });
  // Messages collected while the editor was driven must be none. Joining them into the failure
  // text shows which one appeared.
  EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
}

// Each panel's form names datasets and fields the editor really has: bound again against the
// open datasets, every control shows a field of its dataset and every grid column has its field.
TEST_F(Editor, EveryPanelFormBindsToTheEditorsDatasets) {
  // Manifest 97360 is used as it has a load, a child and a carrier. The datasets behind the panels
  // must be active before the loops below, because a closed one fails the assertions on lists and
  // grids.
  noEditor(97360, [&](TF_Romaneio_Detalhe& ed) {
    // Opened only with the multi-CT-e integration.
    ed.Q_TipoOperacaoTransportadora.open();
    // The panels are named by hand. A new panel with data controls must be added here to be
    // covered.
    for (const char* painel :
         {"pnlCabecalho", "pnlTransporte", "pnlRegiaoExpedicao", "TabTransbordo", "TabCarga", "TabCertificado"}) {
      SCOPED_TRACE(painel);
      QWidget& p = ed.componentRef<QWidget>(painel);
      // The count must be above zero: if nothing were bound, controls without a data source would
      // be skipped by the loop below and the panel would pass without having been checked.
      EXPECT_GT(ui::bindDataControls(&p, ed.papeis(&lista->DS_Romaneio)), 0);
      // findChildren searches the whole tree below the panel, so controls inside nested group
      // boxes and pages are covered too.
      for (QWidget* w : p.findChildren<QWidget*>()) {
        SCOPED_TRACE(w->objectName().toStdString());
        // A control is judged once, at the widget it reports as its own, and only if it has a data
        // source. A null field then means that the form names a column its dataset does not have.
        if (ui::DataAwareControl* c = ui::dataAware(w); c && c->widget() == w && c->dataSource()) {
          EXPECT_NE(c->field(), nullptr) << c->dataField().toStdString();
        }
        // A lookup combo uses two datasets. The check above covers the field it stores; this one
        // covers the list it offers, whose key and display columns are named separately in the
        // form.
        if (auto* l = qobject_cast<ui::DbLookupCombo*>(w)) {
          ASSERT_TRUE(l->listSource() && l->listSource()->dataset()->active());
          EXPECT_NE(l->listSource()->dataset()->findField(l->keyField().toStdString()), nullptr);
          EXPECT_NE(l->listSource()->dataset()->findField(l->listField().toStdString()), nullptr);
        }
        // The dataset is asserted first because the columns can only be matched to the fields of
        // an open query. The index is printed on failure to point at the column.
        if (auto* g = qobject_cast<ui::DataGrid*>(w)) {
          ASSERT_TRUE(g->dataset() && g->dataset()->active());
          for (int i = 0; i < g->columnCount(); ++i) EXPECT_NE(g->columnField(i), nullptr) << i;
        }
      }
    }
  });
}

// The manifest's own status is 'A', the same as that of editable ones. What sets 97364 apart is
// its load: order 97374 has status 'F' and an invoice with status 'I'.
TEST_F(Editor, AnInvoicedManifestOpensFrozen) {
  noEditor(97364, [&](TF_Romaneio_Detalhe& ed) {
    EXPECT_TRUE(ed.componentRef<ui::DbDateTimeEdit>("edtData").isReadOnly());
    EXPECT_TRUE(ed.componentRef<ui::DbDateTimeEdit>("edtDataSaida").isReadOnly());
    EXPECT_TRUE(ed.componentRef<ui::DbCheckBox>("DBCheckBox1").isReadOnly());
    EXPECT_TRUE(ed.componentRef<ui::DataGrid>("grdCarga").isReadOnly());
    EXPECT_FALSE(ed.B_Novo->isEnabled());
    // Unrelated to the freezing: carrier 97312 issues no transport documents, so the order field
    // is hidden for it on any manifest.
    EXPECT_FALSE(ed.PedidoCTeVisivel());
  });
  EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
}

// "Data", "Data Saída" and "Data Saída (Simples Remessa)" take a typed date as the list's date
// fields do: eight digits make the date, an impossible one is refused at once and the field
// keeps what it had, an incomplete one is refused on leaving, an emptied one is no date.
TEST_F(Editor, TypedDatesAreTakenLikeTheListsDates) {
  // One row is one editing session: the database is put into the state "antes", the editor is
  // opened, the keys are typed and the focus leaves the field. The dates are compared as text with
  // their time, so a lost time of day is noticed.
  struct Caso {
    const char* edit;
    const char* campo;
    const char* antes;     // the field before ("" null)
    const char* teclas;    // typed over the whole text; "\b" Backspace, "\t" Tab
    const char* recusa;    // the refusal shown, "" none
    const char* depois;    // the field afterwards ("" null)
  };
  // HOJE is a placeholder that texto() replaces with the date of the server. 09:00 is the time
  // seeded for manifest 97362.
  const char* hoje9 = "HOJE 09:00:00";  // the manifest's own DATA
  // A typed date replaces only the day: 20122026 over today 09:00 gives 20/12/2026 09:00:00, while
  // in an empty field the time is 00:00:00. 31/02 exists in no year and 29/02 not in 2027, so both
  // are refused at the eighth digit. 0501 with Tab is still incomplete, and the message shows the
  // four missing digits as underscores.
  const Caso casos[] = {
      {"edtData", "DATA", hoje9, "20122026", "", "20/12/2026 09:00:00"},
      {"edtData", "DATA", hoje9, "31022026", "Data inválida: 31/02/2026", hoje9},
      {"edtData", "DATA", hoje9, "\b", "", ""},
      {"edtDataSaida", "DATA_SAIDA", "", "05012027", "", "05/01/2027 00:00:00"},
      {"edtDataSaida", "DATA_SAIDA", "", "29022027", "Data inválida: 29/02/2027", ""},
      {"edtDataSaida", "DATA_SAIDA", "", "0501\t", "Data inválida: 05/01/____", ""},
      {"edtDataSaida", "DATA_SAIDA", "18/12/2026 14:30:00", "19122026", "", "19/12/2026 14:30:00"},
      {"edtDataRemessa", "DATA_REMESSA", "", "10012027", "", "10/01/2027 00:00:00"},
      {"edtDataRemessa", "DATA_REMESSA", "10/01/2027 00:00:00", "\b", "", ""},
  };
  // Today is asked of the server because the seed uses CURRENT_DATE there; the clock or time zone
  // of the machine running the test may give another day.
  const std::string hoje = db::scalar("SELECT TO_CHAR(SYSDATE, 'DD/MM/YYYY') FROM DUAL").asString();
  // Used for both the expected values before and after. A text without HOJE passes through
  // unchanged, including the empty one that stands for null.
  auto texto = [&](const char* t) { return QString::fromUtf8(t).replace("HOJE", QString::fromStdString(hoje)).toStdString(); };
  for (const Caso& c : casos) {
    SCOPED_TRACE(std::string(c.edit) + " " + c.teclas);
    // Only the column under test receives its starting value; the other one becomes NULL, so
    // nothing remains from the previous case. DATA is not written here: it keeps its seeded value
    // because each case ends with a cancel. Comparing with a std::string makes the test of the
    // column name one of content, not of pointers.
    test::superExec("UPDATE varno_ven.romaneio SET exportacao = 1, data_saida = " +
                    std::string(c.campo == std::string("DATA_SAIDA") && *c.antes ? "TO_DATE('" + std::string(c.antes) + "', 'DD/MM/YYYY HH24:MI:SS')" : "NULL") +
                    ", data_remessa = " +
                    std::string(c.campo == std::string("DATA_REMESSA") && *c.antes ? "TO_DATE('" + std::string(c.antes) + "', 'DD/MM/YYYY HH24:MI:SS')" : "NULL") +
                    " WHERE sequencial_romaneio = 97362");
    // Repeats the list's search so that its dataset holds the row just updated by SQL. Without it
    // the editor would open on the values read earlier and the comparison with "antes" would fail.
    lista->B_LocalizaClick();
    noEditor(97362, [&](TF_Romaneio_Detalhe& ed) {
      auto& data = ed.componentRef<ui::DbDateTimeEdit>(QString::fromLatin1(c.edit));
      ASSERT_TRUE(data.isEnabled());
      // Reads the field, not the text in the control, so a half-typed date is never taken for a
      // stored one. Null becomes the empty text used in the table.
      auto valor = [&] {
        const db::Field& f = R().fieldByName(c.campo);
        return f.isNull() ? std::string() : f.asDateTime().format("dd/mm/yyyy hh:nn:ss");
      };
      EXPECT_EQ(valor(), texto(c.antes));
      // Qt gives the keyboard focus only to widgets of the active window. Without this call the
      // field would get no focus and so no focus-out, on which the refusal of an incomplete date
      // depends.
      QApplication::setActiveWindow(&ed);
      data.setFocus(Qt::OtherFocusReason);
      // The date control is a composite; the keys have to go to the line edit inside it.
      QLineEdit* linha = data.findChild<QLineEdit*>();
      // With the whole text selected the first digit replaces everything, and a single Backspace
      // empties the field.
      QTest::keyClick(linha, Qt::Key_A, Qt::ControlModifier);
      // The answer must be queued before the typing: an impossible date is refused inside the key
      // loop, at its last digit, and the message is modal.
      if (*c.recusa) prompts->expect(QString::fromUtf8(c.recusa), ui::mrOk, ui::MsgKind::Error);
      for (const char* t = c.teclas; *t; ++t) {
        if (*t == '\b')
          QTest::keyClick(linha, Qt::Key_Backspace);
        else if (*t == '\t')
          QTest::keyClick(linha, Qt::Key_Tab);
        else
          QTest::keyClicks(linha, QString(QLatin1Char(*t)));
      }
      // Verified before the focus moves on, so the refusal has to come from the typing or the Tab
      // and not from the setFocus below.
      prompts->verify();
      ed.componentRef<QWidget>("DBMemo1").setFocus(Qt::OtherFocusReason);  // leaving the date
      EXPECT_EQ(valor(), texto(c.depois));
      // Drops the edit, so DATA is unchanged for the next case and the editor has no altered row
      // left to ask about when it closes.
      R().cancel();
    });
  }
  EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
}

// ------------------------------------------------------------------ header fields

TEST_F(Editor, CarrierField) {
  // Manifest 97362 has neither carrier nor plate, so whatever appears in those fields was filled
  // in by the exit handler. The handler is called directly after the field is set, in place of
  // leaving the control.
  noEditor(97362, [&](TF_Romaneio_Detalhe& ed) {
    db::Dataset& r = R();
    // Found and active: name, plate of the carrier while the manifest has none, order field shown.
    r.fieldByName("SEQUENCIAL_TRANSPORTADORA").setAsFloat(97310);
    // aborta() runs the callback and tells whether it stopped with an abort. False therefore means
    // that the code was accepted and the user may leave the field.
    EXPECT_FALSE(aborta([&] { ed.DBEdit2Exit(); }));
    EXPECT_EQ(r.fieldByName("RAZAO_SOCIAL_TRANSPORTADORA").asString(), "TRANSPORTES UM");
    EXPECT_EQ(r.fieldByName("PLACA_VEICULO").asString(), "TRP1A23");
    EXPECT_EQ(r.fieldByName("UF_PLACA").asString(), "SP");
    EXPECT_TRUE(ed.PedidoCTeVisivel());
    // Another carrier keeps the plate now set, and hides the order field.
    r.fieldByName("SEQUENCIAL_TRANSPORTADORA").setAsFloat(97312);
    ed.DBEdit2Exit();
    EXPECT_EQ(r.fieldByName("PLACA_VEICULO").asString(), "TRP1A23");
    EXPECT_FALSE(ed.PedidoCTeVisivel());
    // Inactive entity: refused.
    {
      ScriptedPrompts p;
      p.expect("Atenção! Essa Transportadora encontra-se inativada no Sistema. Verificar o Cadastro de Entidades! ",
               ui::mrOk, ui::MsgKind::Error);
      // The expected message is registered before the exit handler runs. The handler shows it and
      // then aborts, which keeps the user on the field.
      r.fieldByName("SEQUENCIAL_TRANSPORTADORA").setAsFloat(97311);
      EXPECT_TRUE(aborta([&] { ed.DBEdit2Exit(); }));
    }
    // Unknown: name and order cleared, monitoring flag 0.
    r.fieldByName("ID_CTE_PEDIDO").setAsFloat(97350);
    // The order is filled in just before, so that its clearing can be seen. An unknown carrier is
    // not refused here; it only loses its name, and a manifest without a carrier is stopped later
    // by the checks before saving.
    r.fieldByName("SEQUENCIAL_TRANSPORTADORA").setAsFloat(1);
    ed.DBEdit2Exit();
    EXPECT_TRUE(r.fieldByName("RAZAO_SOCIAL_TRANSPORTADORA").isNull());
    EXPECT_TRUE(r.fieldByName("ID_CTE_PEDIDO").isNull());
    EXPECT_EQ(r.fieldByName("UTILIZA_SISTEMA_MONITORAMENTO").asFloat(), 0);
  });
}

// Leaving the vehicle field overwrites plate and state, drops the weighing and may fill the crew.
// The steps below share one edited row, so each starts from what the one before left behind, and
// their order matters.
TEST_F(Editor, VehicleFieldAndDefaultCrew) {
  noEditor(97362, [&](TF_Romaneio_Detalhe& ed) {
    db::Dataset& r = R();
    // A typed plate and a weighing are replaced by the vehicle's.
    r.fieldByName("PLACA_VEICULO").setAsString("XYZ9999");
    r.fieldByName("ID_PESAGEM").setAsFloat(97340);
    r.fieldByName("CODIGO_VEICULO").setAsFloat(97320);
    EXPECT_FALSE(aborta([&] { ed.edtVeiculoExit(); }));
    // The vehicle is stored as ABC-1234 and arrives as ABC 1234: the hyphen becomes a space.
    EXPECT_EQ(r.fieldByName("PLACA_VEICULO").asString(), "ABC 1234");
    EXPECT_EQ(r.fieldByName("UF_PLACA").asString(), "MG");
    // A weighing brings its own plate, so it cannot stay once the plate comes from a vehicle.
    EXPECT_TRUE(r.fieldByName("ID_PESAGEM").isNull());
    EXPECT_FALSE(r.fieldByName("VEICULO_DESCRICAO").isNull());
    EXPECT_TRUE(r.fieldByName("CODIGO_MOTORISTA").isNull());  // no default crew row
    // Blank: only the description goes.
    r.fieldByName("CODIGO_VEICULO").clear();
    ed.edtVeiculoExit();
    EXPECT_TRUE(r.fieldByName("VEICULO_DESCRICAO").isNull());
    EXPECT_EQ(r.fieldByName("PLACA_VEICULO").asString(), "ABC 1234");
    struct Caso {
      double veiculo;
      QString mensagem;
    } recusas[] = {{1, "Atenção! Veículo não localizado. Verifique!"},
                   {97321, "Atenção! Veículo encontra-se Inativo no sistema. Verifique!"}};
    for (const Caso& c : recusas) {
      ScriptedPrompts p;
      p.expect(c.mensagem, ui::mrOk, ui::MsgKind::Warning);
      r.fieldByName("CODIGO_VEICULO").setAsFloat(c.veiculo);
      EXPECT_TRUE(aborta([&] { ed.edtVeiculoExit(); })) << c.veiculo;
    }
    // A default driver without a default assistant: the crew is taken only when both exist.
    r.fieldByName("CODIGO_VEICULO").setAsFloat(97322);
    // The defaults of 97322 are a driver and a NULL assistant. Taking the driver alone would leave
    // a crew half filled, so neither field is touched.
    ed.edtVeiculoExit();
    EXPECT_TRUE(r.fieldByName("CODIGO_MOTORISTA").isNull());
    EXPECT_TRUE(r.fieldByName("CODIGO_ENTREGADOR").isNull());
    // Both defaults: taken with their names.
    r.fieldByName("CODIGO_VEICULO").setAsFloat(97323);
    ed.edtVeiculoExit();
    EXPECT_EQ(r.fieldByName("CODIGO_MOTORISTA").asFloat(), 97330);
    EXPECT_EQ(r.fieldByName("MOTORISTA_NOME").asString(), "JOAO MOTORISTA");
    EXPECT_EQ(r.fieldByName("CODIGO_ENTREGADOR").asFloat(), 97332);
    EXPECT_EQ(r.fieldByName("ENTREGADOR_NOME").asString(), "ANA AJUDANTE");
    // With a crew already there nothing changes.
    r.fieldByName("CODIGO_MOTORISTA").setAsFloat(97332);
    r.fieldByName("CODIGO_VEICULO").setAsFloat(97320);
    ed.edtVeiculoExit();
    EXPECT_EQ(r.fieldByName("CODIGO_MOTORISTA").asFloat(), 97332);
  });
}

// Driver and both assistants follow the same three rules: an active employee gets a name, an
// unknown code empties it, an inactive one is refused. The table pairs code, name and exit
// handler; the handlers capture the editor by reference and are valid only while it is open.
TEST_F(Editor, CrewFieldsRegionAndSector) {
  noEditor(97362, [&](TF_Romaneio_Detalhe& ed) {
    db::Dataset& r = R();
    struct Caso {
      const char* codigo;
      const char* nome;
      std::function<void()> saida;
    } casos[] = {{"CODIGO_MOTORISTA", "MOTORISTA_NOME", [&] { ed.edtMotoristaExit(); }},
                 {"CODIGO_ENTREGADOR", "ENTREGADOR_NOME", [&] { ed.edtEntregadorExit(); }},
                 {"CODIGO_ENTREGADOR2", "ENTREGADOR_NOME2", [&] { ed.edtEntregador2Exit(); }}};
    for (const Caso& c : casos) {
      r.fieldByName(c.codigo).setAsFloat(97330);
      EXPECT_FALSE(aborta(c.saida)) << c.codigo;
      EXPECT_EQ(r.fieldByName(c.nome).asString(), "JOAO MOTORISTA");
      // A code of no employee: empty name, accepted.
      r.fieldByName(c.codigo).setAsFloat(1);
      // Unlike an inactive employee, an unknown code does not hold the user on the field. The
      // empty name is the only sign that nobody was found.
      EXPECT_FALSE(aborta(c.saida)) << c.codigo;
      EXPECT_TRUE(r.fieldByName(c.nome).isNull());
      ScriptedPrompts p;
      p.expectContaining("inativado no Sistema. Verificar o Cadastro de Entidades! ", ui::mrOk, ui::MsgKind::Error);
      r.fieldByName(c.codigo).setAsFloat(97331);
      EXPECT_TRUE(aborta(c.saida)) << c.codigo;
      // The expectation above covers only the common end of the message. The beginning differs:
      // the driver is called Motorista, and both assistants Entregador, with a number following
      // the space.
      EXPECT_EQ(p.messages().value(0).startsWith(QString::fromUtf8(std::string(c.codigo) == "CODIGO_MOTORISTA"
                                                                       ? "Atenção! Esse Motorista"
                                                                       : "Atenção! Esse Entregador ")),
                true);
    }
    // Inserted while the editor is already open, which works because the exit handlers query the
    // database when they run. Another test inserts the same keys, hence ON CONFLICT DO NOTHING.
    test::superExec("INSERT INTO varno_fin.regiao_venda (sequencial_regiao_venda, descricao) VALUES (97390, 'NORTE') "
                    "ON CONFLICT DO NOTHING;"
                    "INSERT INTO varno_ven.setor_entrega (id_setor_entrega, codigo_empresa, codigo_setor_entrega, descricao) "
                    "VALUES (97391, 973, 'S1', 'CENTRO') ON CONFLICT DO NOTHING");
    r.fieldByName("SEQUENCIAL_REGIAO_VENDA").setAsFloat(97390);
    ed.edtRegiaoVendaExit();
    EXPECT_EQ(r.fieldByName("NOME_REGIAO").asString(), "NORTE");
    r.fieldByName("SEQUENCIAL_REGIAO_VENDA").setAsFloat(1);
    ed.edtRegiaoVendaExit();
    EXPECT_TRUE(r.fieldByName("NOME_REGIAO").isNull());
    // The user types the sector's code, and the manifest stores its id: S1 of company 973 resolves
    // to 97391.
    r.fieldByName("CODIGO_SETOR_ENTREGA").setAsString("S1");
    ed.edtSetorEntregaExit();
    EXPECT_EQ(r.fieldByName("ID_SETOR_ENTREGA").asFloat(), 97391);
    EXPECT_EQ(r.fieldByName("DESCRICAO_SETOR_ENTREGA").asString(), "CENTRO");
    r.fieldByName("CODIGO_SETOR_ENTREGA").clear();
    ed.edtSetorEntregaExit();  // a null code changes nothing
    EXPECT_EQ(r.fieldByName("ID_SETOR_ENTREGA").asFloat(), 97391);
  });
}

// One edited row goes through the weighing first and the freight-document order afterwards. The
// cancelled weighing must come before the empty one, because the refusal is what empties the field
// for the next step.
TEST_F(Editor, WeighingAndFreightDocumentOrder) {
  noEditor(97362, [&](TF_Romaneio_Detalhe& ed) {
    db::Dataset& r = R();
    r.fieldByName("ID_PESAGEM").setAsFloat(97340);
    EXPECT_FALSE(aborta([&] { ed.edtPesagemExit(); }));
    EXPECT_EQ(r.fieldByName("PLACA_VEICULO").asString(), "PES1234");
    EXPECT_EQ(r.fieldByName("UF_PLACA").asString(), "GO");
    // While a weighing supplies the plate, plate and state cannot be typed, so they cannot drift
    // away from the weighing.
    EXPECT_FALSE(ed.componentRef<ui::DbEdit>("edtPlaca").isEnabled());
    EXPECT_FALSE(ed.componentRef<ui::DbLookupCombo>("cbUF").isEnabled());
    // Older than the search offers: accepted when typed.
    r.fieldByName("ID_PESAGEM").setAsFloat(97342);
    // Leaving the field does not look at the age. The three-day limit is applied by the checks
    // before saving, where this same weighing is refused.
    EXPECT_FALSE(aborta([&] { ed.edtPesagemExit(); }));
    EXPECT_EQ(r.fieldByName("PLACA_VEICULO").asString(), "OLD1234");
    // Unknown: nothing changes.
    r.fieldByName("ID_PESAGEM").setAsFloat(1);
    EXPECT_FALSE(aborta([&] { ed.edtPesagemExit(); }));
    EXPECT_EQ(r.fieldByName("PLACA_VEICULO").asString(), "OLD1234");
    {
      ScriptedPrompts p;
      p.expect("ATENÇÃO! Pesagem Balanção informada foi Cancelada.", ui::mrOk, ui::MsgKind::Error);
      // A cancelled weighing is refused and taken out together with the plate and state it would
      // have supplied, so nothing of 97342's plate OLD1234 survives either.
      r.fieldByName("ID_PESAGEM").setAsFloat(97341);
      EXPECT_TRUE(aborta([&] { ed.edtPesagemExit(); }));
      EXPECT_TRUE(r.fieldByName("ID_PESAGEM").isNull());
      EXPECT_TRUE(r.fieldByName("PLACA_VEICULO").isNull());
      EXPECT_TRUE(r.fieldByName("UF_PLACA").isNull());
    }
    // Leaving it empty opens the plate again.
    ed.edtPesagemExit();
    EXPECT_TRUE(ed.componentRef<ui::DbEdit>("edtPlaca").isEnabled());

    // Orders are matched to the carrier through its entity: 97310 has entity 97301, the issuer of
    // 97350 to 97353. Order 97354 is issued by 97303 and therefore counts as another carrier's.
    r.fieldByName("SEQUENCIAL_TRANSPORTADORA").setAsFloat(97310);
    // An empty message marks the accepted order. The balance of 97353 is its value less the used
    // part, 100 - 100 = 0, and a balance of zero is already refused although the order is still
    // open.
    struct Caso {
      double pedido;
      QString mensagem;
    } casos[] = {{97350, ""},
                 {99999, "Atenção! Pedido CT-e não cadastrado."},
                 {97354, "Atenção! O emitente do Pedido CT-e é diferente da transportadora informada."},
                 {97351, "Atenção! O Pedido CT-e informado já está Fechado."},
                 {97352, "Atenção! O Pedido CT-e informado foi Cancelado."},
                 {97353, "Atenção! O Saldo do Pedido CT-e deve ser maior que zero."}};
    for (const Caso& c : casos) {
      ScriptedPrompts p;
      if (!c.mensagem.isEmpty()) p.expect(c.mensagem, ui::mrOk, ui::MsgKind::Information);
      r.fieldByName("ID_CTE_PEDIDO").setAsFloat(c.pedido);
      EXPECT_EQ(aborta([&] { ed.edtPedidoCTeExit(); }), !c.mensagem.isEmpty()) << c.pedido;
    }
    // A cancelled order search clears the field.
    servicos.editor.pesquisa = [](TF_Romaneio_Detalhe&, const PesquisaCampo&) { return db::Value(); };
    r.fieldByName("ID_CTE_PEDIDO").setAsFloat(97350);
    ed.PesquisaCampoClick("ID_CTE_PEDIDO");
    EXPECT_TRUE(r.fieldByName("ID_CTE_PEDIDO").isNull());
    // A cancelled vehicle search leaves the field; a pick runs its exit.
    r.fieldByName("CODIGO_VEICULO").setAsFloat(97320);
    ed.PesquisaCampoClick("CODIGO_VEICULO");
    EXPECT_EQ(r.fieldByName("CODIGO_VEICULO").asFloat(), 97320);
    servicos.editor.pesquisa = [](TF_Romaneio_Detalhe&, const PesquisaCampo& p) {
      // Position of the column in the search result that is returned to the field. The hook stands
      // in for the search window and returns the picked value.
      EXPECT_EQ(p.resultField, 2);
      return db::Value(97323.0);
    };
    ed.PesquisaCampoClick("CODIGO_VEICULO");
    // Only the code was returned by the search. The plate of 97323, with its hyphen turned into a
    // space, shows that the field's exit handler ran after the pick.
    EXPECT_EQ(r.fieldByName("PLACA_VEICULO").asString(), "CRW 0003");
  });
}

// A candidate master is an open manifest of the day with an order still to invoice that is not
// itself a child. The two added manifests both have an order with one item and differ in their
// day, so the date alone decides between them.
TEST_F(Editor, MasterManifestMustBeACandidateOfTheDay) {
  // 97366 has an order to invoice today and no master: a candidate. 97367 is of yesterday.
  test::superExec(R"SQL(
    INSERT INTO varno_ven.romaneio (sequencial_romaneio, codigo_empresa, data, situacao, placa_veiculo,
                                    codigo_motorista) VALUES
      (97366, 973, CURRENT_DATE + time '13:00', 'A', 'MST1234', 97330),
      (97367, 973, CURRENT_DATE - 1 + time '13:00', 'A', 'OLD1234', NULL);
    INSERT INTO varno_ven.pedido (sequencial_pedido, codigo_empresa, data_emissao, situacao, sequencial_romaneio,
                                  id_especie_cobranca, sequencial_categoria_pedido) VALUES
      (97376, 973, CURRENT_DATE, 'A', 97366, 1, 1), (97377, 973, CURRENT_DATE, 'A', 97367, 1, 1);
    INSERT INTO varno_ven.produto (codigo_produto, descricao) VALUES ('P1', 'Produto 1') ON CONFLICT DO NOTHING;
    INSERT INTO varno_ven.item_pedido (sequencial_item_pedido, sequencial_pedido, sequencial_produto, quantidade,
                                       quantidade_original, tipo_unidade_medida, modo_embarque)
      SELECT k, k, pr.sequencial_produto, 1, 1, 'U', 'L' FROM unnest(ARRAY[97376, 97377]) k, varno_ven.produto pr
       WHERE pr.codigo_produto = 'P1';
  )SQL");
  noEditor(97362, [&](TF_Romaneio_Detalhe& ed) {
    db::Dataset& r = R();
    r.fieldByName("SEQUENCIAL_ROMANEIO_MESTRE").setAsFloat(97366);
    EXPECT_FALSE(aborta([&] { ed.edtRomaneioMestreExit(); }));
    // The description is put together from the plate, a dash and the driver's name.
    EXPECT_EQ(r.fieldByName("DESCRICAO_ROMANEIO_MESTRE").asString(), "MST1234 - JOAO MOTORISTA");
    // Refused in turn: 97367 is of yesterday, 97363 is cancelled, 97361 is itself a child of
    // 97360, and 1 does not exist. All four give the same message and empty the field, so it has
    // to be set again on every pass.
    for (double mestre : {97367.0, 97363.0, 97361.0, 1.0}) {
      ScriptedPrompts p;
      p.expect("Atenção! Romaneio mestre incompatível.", ui::mrOk, ui::MsgKind::Information);
      r.fieldByName("SEQUENCIAL_ROMANEIO_MESTRE").setAsFloat(mestre);
      EXPECT_TRUE(aborta([&] { ed.edtRomaneioMestreExit(); })) << mestre;
      EXPECT_TRUE(r.fieldByName("SEQUENCIAL_ROMANEIO_MESTRE").isNull());
    }
    // Invoiced and printed: no longer a candidate.
    test::superExec("UPDATE varno_ven.pedido SET situacao = 'F' WHERE sequencial_pedido = 97376;"
                    "INSERT INTO varno_mat.nota_saida (sequencial_nota_saida, codigo_empresa, sequencial_pedido, "
                    "situacao) VALUES (97376, 973, 97376, 'I')");
    ScriptedPrompts p;
    p.expect("Atenção! Romaneio mestre incompatível.");
    // The same number was accepted at the start of this test. Its refusal now shows that the
    // candidates are read from the database at each exit and not kept from the first one.
    r.fieldByName("SEQUENCIAL_ROMANEIO_MESTRE").setAsFloat(97366);
    EXPECT_TRUE(aborta([&] { ed.edtRomaneioMestreExit(); }));
  });
  EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
}

// ------------------------------------------------------------------ checks before saving

TEST_F(Editor, ChecksBeforeSavingEachStopThePost) {
  // Each case takes a seeded manifest, spoils it through "prepara" and names the message that must
  // stop the post. The checks run on the list's row without an editor, so fields that an exit
  // handler would fill have to be set by hand.
  struct Caso {
    const char* nome;
    double romaneio;
    std::function<void(db::Dataset&)> prepara;
    QString mensagem;  // empty: the row passes
  };
  // The base manifest matters. 97364 has a carrier and passes as seeded, so its message comes from
  // the one change made. 97362 has no carrier and passes only under modality 9. 97360 has a child
  // whose order 97371 is not shipped, which is what the seal check looks for. 97365 is refused
  // unchanged because of its cancelled weighing.
  const Caso casos[] = {
      {"seal with an open order of a child", 97360, [](db::Dataset& r) { r.fieldByName("NUMERO_LACRE").setAsString("L1"); },
       "Não é permitido gravar o número do lacre no romaneio, pois existem pedidos que não foram encerrados na Expedição. "
       "Por favor, verifique!"},
      {"order not registered", 97364, [](db::Dataset& r) { r.fieldByName("ID_CTE_PEDIDO").setAsFloat(99999); },
       "Atenção! Pedido CT-e não cadastrado."},
      {"order of another carrier", 97364, [](db::Dataset& r) { r.fieldByName("ID_CTE_PEDIDO").setAsFloat(97350); },
       "Atenção! O emitente do Pedido CT-e é diferente da transportadora informada."},
      {"warehouse missing", 97364, [](db::Dataset& r) { r.fieldByName("LOCAL_EXPEDICAO").setAsString("A"); },
       "Atenção: Para Local de Expedição Armazem, é necessário informar o Armazem! Por favor, verifique!"},
      {"transshipment without sector", 97364,
       [](db::Dataset& r) { r.fieldByName("POSSUI_ROMANEIO_TRANSBORDO").setAsFloat(1); },
       "Atenção: Para Romaneio que possui Transbordo de Carga é necessário informar o Setor de Entrega! Por favor, "
       "verifique!"},
      {"plate without state", 97364, [](db::Dataset& r) { r.fieldByName("PLACA_VEICULO").setAsString("ABC1234"); },
       "Atenção: Para Romaneio que possui Placa Veículo é necessário informar a UF! Por favor, verifique!"},
      {"modality 9 skips the carrier checks", 97362,
       [](db::Dataset& r) {
         // Plate without state, warehouse without its code and an unregistered order are each
         // refused in other cases. Here all three are present, along with the missing carrier, and
         // the row still passes.
         r.fieldByName("CODIGO_MODALIDADE_FRETE").setAsFloat(9);
         r.fieldByName("PLACA_VEICULO").setAsString("ABC1234");
         r.fieldByName("LOCAL_EXPEDICAO").setAsString("A");
         r.fieldByName("ID_CTE_PEDIDO").setAsFloat(99999);
       },
       ""},
      {"weighing changed and too old", 97364, [](db::Dataset& r) { r.fieldByName("ID_PESAGEM").setAsFloat(97342); },
       "A Pesagem informada foi criada a mais de 3 dias e não pode ser utilizada! Efetue uma nova pesagem!\r\n"},
      {"weighing changed under modality 9 too", 97362,
       [](db::Dataset& r) {
         // The age of a newly entered weighing is not among the checks that modality 9 switches
         // off.
         r.fieldByName("CODIGO_MODALIDADE_FRETE").setAsFloat(9);
         r.fieldByName("ID_PESAGEM").setAsFloat(97342);
       },
       "A Pesagem informada foi criada a mais de 3 dias e não pode ser utilizada! Efetue uma nova pesagem!\r\n"},
      {"inactive carrier with its name", 97364,
       [](db::Dataset& r) {
         r.fieldByName("SEQUENCIAL_TRANSPORTADORA").setAsFloat(97311);
         // The check for an inactive entity applies only when the name is filled. The next case
         // has the same inactive carrier without a name and passes, so whoever sets the code in
         // this table must set the name with it.
         r.fieldByName("RAZAO_SOCIAL_TRANSPORTADORA").setAsString("TRANSPORTES INATIVA");
       },
       "Atenção! Essa Transportadora encontra-se inativada no Sistema. Verificar o Cadastro de Entidades! "},
      {"inactive carrier without its name", 97364,
       [](db::Dataset& r) {
         r.fieldByName("SEQUENCIAL_TRANSPORTADORA").setAsFloat(97311);
         r.fieldByName("RAZAO_SOCIAL_TRANSPORTADORA").clear();
       },
       ""},
      {"inactive driver", 97364,
       [](db::Dataset& r) {
         r.fieldByName("CODIGO_MOTORISTA").setAsFloat(97331);
         r.fieldByName("MOTORISTA_NOME").setAsString("PEDRO INATIVO");
       },
       "Atenção! Esse Motorista encontra-se inativado no Sistema. Verificar o Cadastro de Entidades! "},
      {"inactive assistant 1", 97364,
       [](db::Dataset& r) {
         // The two assistants are told apart by the number in the message, which the exit
         // handlers' test leaves open.
         r.fieldByName("CODIGO_ENTREGADOR").setAsFloat(97331);
         r.fieldByName("ENTREGADOR_NOME").setAsString("PEDRO INATIVO");
       },
       "Atenção! Esse Entregador 1 encontra-se inativado no Sistema. Verificar o Cadastro de Entidades! "},
      {"inactive assistant 2", 97364,
       [](db::Dataset& r) {
         r.fieldByName("CODIGO_ENTREGADOR2").setAsFloat(97331);
         r.fieldByName("ENTREGADOR_NOME2").setAsString("PEDRO INATIVO");
       },
       "Atenção! Esse Entregador 2 encontra-se inativado no Sistema. Verificar o Cadastro de Entidades! "},
      {"vehicle missing", 97364, [](db::Dataset& r) { r.fieldByName("CODIGO_VEICULO").setAsFloat(1); },
       "Atenção! Veículo não localizado. Verifique!"},
      {"vehicle inactive", 97364, [](db::Dataset& r) { r.fieldByName("CODIGO_VEICULO").setAsFloat(97321); },
       "Atenção! Veículo encontra-se Inativo no sistema. Verifique!"},
      {"kept weighing cancelled", 97365, [](db::Dataset&) {},
       "Atenção! Pesagem Informada não encontrada, ou cancelada no Sistema!"},
      {"carrier missing", 97362, [](db::Dataset&) {}, "Atenção! Transportadora não informada, verifique!"},
      {"date missing", 97364, [](db::Dataset& r) { r.fieldByName("DATA").clear(); },
       "Atenção! Data não informada, verifique!"},
      {"several faults: the first one counts", 97362,
       [](db::Dataset& r) {
         // The row has three faults: no warehouse, no date and, as seeded, no carrier. Only the
         // warehouse message may appear, which fixes its place before the other two. Moving a
         // check therefore changes what the user sees.
         r.fieldByName("LOCAL_EXPEDICAO").setAsString("A");
         r.fieldByName("DATA").clear();
       },
       "Atenção: Para Local de Expedição Armazem, é necessário informar o Armazem! Por favor, verifique!"},
  };
  // Every case has to cancel its edit before the next locate; otherwise the spoiled row would be
  // left in edit state and the move to another manifest would try to post it.
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    vaiPara(c.romaneio);
    R().edit();
    c.prepara(R());
    {
      ScriptedPrompts p;
      if (!c.mensagem.isEmpty()) p.expect(c.mensagem);
      EXPECT_EQ(valida(), !c.mensagem.isEmpty());
    }
    R().cancel();
  }
  // The seal refusal empties the seal.
  vaiPara(97360);
  // Repeated outside the table because the loop cancels the edit before anything can be read back
  // from the row. Here the edit stays open until the seal has been examined.
  R().edit();
  R().fieldByName("NUMERO_LACRE").setAsString("L1");
  {
    ScriptedPrompts p;
    p.expectContaining("Não é permitido gravar o número do lacre", ui::mrOk, ui::MsgKind::Warning);
    EXPECT_TRUE(valida());
    EXPECT_EQ(p.transcript().at(0).caption, ".:: Advertência ::.");
  }
  // With the seal emptied by the refusal, the user can save the rest of the manifest without first
  // removing it.
  EXPECT_TRUE(R().fieldByName("NUMERO_LACRE").isNull());
  R().cancel();
}

// Besides refusing, the checks also change the row. This test covers the values they fill in or
// clear, then the question about a changed date and the operation type that the integration
// requires. The container belongs to order 97374, the only order of 97364.
TEST_F(Editor, ChecksNormaliseContainerDateAndOperationType) {
  test::superExec("INSERT INTO varno_ven.container (id_container, sequencial_pedido, numero_container, lacre, lacre_sif) "
                  "VALUES (97374, 97374, 'CONT-1', 'AG-1', 'SIF-1')");
  vaiPara(97364);
  R().edit();
  // A time typed as a blank and a zero counts as no time and is stored as null.
  R().fieldByName("HORARIO_SAIDA").setAsString(" 0");
  R().fieldByName("ID_TIPO_OPERACAO_TRANSP").setAsFloat(5);
  {
    ScriptedPrompts p;
    EXPECT_FALSE(valida());
  }
  EXPECT_TRUE(R().fieldByName("HORARIO_SAIDA").isNull());
  EXPECT_EQ(R().fieldByName("NUMERO_CONTAINER").asString(), "CONT-1");
  EXPECT_EQ(R().fieldByName("NUMERO_LACRE_AGENCIA").asString(), "AG-1");
  // The container's fields do not map by name: its lacre goes to the agency seal, and its
  // lacre_sif becomes the seal of the manifest. The seal is accepted here since order 97374 is
  // already shipped.
  EXPECT_EQ(R().fieldByName("NUMERO_LACRE").asString(), "SIF-1");
  EXPECT_TRUE(R().fieldByName("ID_TIPO_OPERACAO_TRANSP").isNull());  // integration off
  // A changed date asks; No stops.
  const std::string antes = R().fieldByName("DATA").asString();
  R().fieldByName("DATA").setAsDateTime(db::DateTime::fromParts(2030, 1, 2, 0, 0, 0));
  {
    ScriptedPrompts p;
    p.expect(QString::fromStdString("A Data do Romaneio Foi Alterada de: " + antes + " para 02/01/2030 deseja Continuar?"),
             ui::mrNo, ui::MsgKind::Information);
    // No stops the post but leaves the new date in the row. The second run therefore asks again,
    // and Yes lets it through; the answer is not remembered between runs.
    EXPECT_TRUE(valida());
    p.expectContaining("A Data do Romaneio Foi Alterada de: ", ui::mrYes);
    EXPECT_FALSE(valida());
  }
  R().cancel();
  // Integration on: the operation type is required.
  test::superExec("UPDATE varno_ven.parametros SET ativar_integracao_multi_cte = 1 WHERE codigo_empresa = 973");
  // The list holds the company's settings in this query, so the flag changed by SQL is seen only
  // after it is read again. The company has to be selected anew afterwards, and the manifest
  // located once more.
  lista->Q_Empresa.close();
  lista->Q_Empresa.open();
  lista->SelecionaEmpresa(973);
  vaiPara(97364);
  R().edit();
  {
    ScriptedPrompts p;
    p.expect("Operação não permitida! É obrigatório informar o Tipo Operação. Por favor verifique.", ui::mrOk,
             ui::MsgKind::Information);
    EXPECT_TRUE(valida());
    // With the integration on, any filled type satisfies this check; with it off, the same value 5
    // was cleared earlier in this test.
    R().fieldByName("ID_TIPO_OPERACAO_TRANSP").setAsFloat(5);
    EXPECT_FALSE(valida());
  }
  R().cancel();
}

// The consultation runs only when the release goes from 0 to 1 on a manifest with orders. Its
// result decides in this order: blocked customers stop the post, customers that could not be
// consulted lead to a question, and after a Yes a further validation has the last word.
TEST_F(Editor, TaxRegistryStepRunsOnceWhenTheReleaseIsSwitchedOn) {
  int chamadas = 0;
  ResultadoConsultaSefaz resultado;
  // The replacement captures the result by reference, so the test can alter it between runs
  // without installing the hook again. It also counts its calls.
  servicos.consultaClientesSefaz = [&](TF_Romaneio&, double romaneio) {
    ++chamadas;
    EXPECT_EQ(romaneio, 97360);
    return resultado;
  };
  // Sets the old and new release values that the list keeps for the check. The LIBERADO field
  // itself is not changed, so those two members alone decide whether a switch took place.
  auto libera = [&](double romaneio, double antes, double depois) {
    vaiPara(romaneio);
    R().edit();
    lista->LiberadoOld = antes;
    lista->LiberadoNew = depois;
  };
  // Not switched in this edit, or a manifest without orders: no check.
  libera(97360, 1, 1);
  EXPECT_FALSE(valida());
  R().cancel();
  libera(97362, 0, 1);
  // 97362 has no carrier. Under modality 9 that does not matter, so the run reaches its end and
  // the missing consultation can only be due to the missing orders.
  R().fieldByName("CODIGO_MODALIDADE_FRETE").setAsFloat(9);
  EXPECT_FALSE(valida());
  R().cancel();
  EXPECT_EQ(chamadas, 0);

  resultado.bloqueado = true;
  resultado.sMsg = "Cliente 1 bloqueado";
  libera(97360, 0, 1);
  {
    ScriptedPrompts p;
    p.expect("OPERAÇÃO NÃO PERMITIDA! Não é possível Liberar para o Faturamento. O Romaneio possui Cliente(s) "
             "Bloqueado(s). \rCliente 1 bloqueado",
             ui::mrOk, ui::MsgKind::Error);
    EXPECT_TRUE(valida());
  }
  resultado.bloqueado = false;
  resultado.qtdeNaoConsultado = 2;
  bool semConsulta = false;
  // Reads the local flag when called. Turning it to true further down changes the outcome of the
  // same question answered with the same Yes.
  resultado.validarPedidosSemConsulta = [&] { return semConsulta; };
  const QString pergunta =
      "Existem pedidos que não puderam ser consultados na Sefaz. Deseja Liberar o Romaneio para Expedição?";
  {
    ScriptedPrompts p;
    p.expect(pergunta, ui::mrNo);
    // The three runs go through No, Yes with the orders refused, and Yes with the orders accepted.
    // Only the last one passes.
    EXPECT_TRUE(valida());
    p.expect(pergunta, ui::mrYes);
    EXPECT_TRUE(valida());  // the orders may not go unchecked
    semConsulta = true;
    p.expect(pergunta, ui::mrYes);
    EXPECT_FALSE(valida());
  }
  // One call for the blocked customers and three for the question: the consultation is made again
  // on each attempt, whatever the previous one returned.
  EXPECT_EQ(chamadas, 4);
  R().cancel();
}

// ------------------------------------------------------------------ saving and buttons

TEST_F(Editor, SavingThroughTheEditorWritesTheRowOrKeepsItOpen) {
  // The first click is stopped by the check for the carrier, the second succeeds on the same open
  // editor. The remark typed before the refusal has to survive it and reach the database.
  noEditor(97362, [&](TF_Romaneio_Detalhe& ed) {
    R().fieldByName("OBSERVACOES").setAsString("CARGA FRIA");
    {
      // Without a carrier the post is refused and the editor stays in edit state.
      ScriptedPrompts p;
      p.expect("Atenção! Transportadora não informada, verifique!");
      ed.B_Grava->click();
      EXPECT_TRUE(ed.isVisible());
      EXPECT_EQ(R().state(), db::DatasetState::Edit);
    }
    R().fieldByName("SEQUENCIAL_TRANSPORTADORA").setAsFloat(97312);
    ed.componentRef<ui::DbEdit>("DBEdit2").setText("97312");
    ed.B_Grava->click();
    EXPECT_FALSE(ed.isVisible());
  });
  // Read with a separate query, so the values come from the stored row and not from the dataset
  // that was edited.
  EXPECT_EQ(txt("SELECT observacoes FROM varno_ven.romaneio WHERE sequencial_romaneio = 97362"), "CARGA FRIA");
  EXPECT_EQ(num("SELECT sequencial_transportadora FROM varno_ven.romaneio WHERE sequencial_romaneio = 97362"), 97312);
  EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
}

// An order can be opened only from a load that has orders and belongs to a manifest that is not
// cancelled. The list of opened orders shows that a refusal really opens nothing.
TEST_F(Editor, OrderDetailsRefusesAnEmptyOrCancelledLoad) {
  noEditor(97362, [&](TF_Romaneio_Detalhe& ed) {
    ScriptedPrompts p;
    p.expect("Não existem pedidos para serem visualizados!", ui::mrOk, ui::MsgKind::Information);
    EXPECT_TRUE(aborta([&] { ed.B_DetalhesCargaClick(); }));
  });
  std::vector<PedidoCarga> abertos;
  noEditor(97360, [&](TF_Romaneio_Detalhe& ed) {
    // Replaces the opening of the order form and records what would be passed to it.
    servicos.editor.abrePedido = [&](TF_Romaneio_Detalhe&, const PedidoCarga& pc) { abertos.push_back(pc); };
    ed.Q_Pedido.locate("SEQUENCIAL_PEDIDO", db::Value(97370));
    ed.componentRef<QPushButton>("B_DetalhesCarga").click();
  });
  ASSERT_EQ(abertos.size(), 1u);
  EXPECT_EQ(abertos[0].sequencialPedido, 97370);
  EXPECT_EQ(abertos[0].codigoEmpresa, kEmp);
  EXPECT_EQ(abertos[0].regiaoVenda, 7);
  // The order was issued two days ago at 15:30. The expected value is a bare date, so the time of
  // day must have been dropped on the way.
  EXPECT_EQ(abertos[0].dataEmissao, db::DateTime::now().date() - 2);
  // A cancelled manifest with a redelivery on it.
  lista->componentRef<QRadioButton>("RB_Cancelados").click();
  // The filter for cancelled manifests was chosen above so that the list contains 97363. Its
  // redelivery 97373 gives it a load, so both refusals are due to the cancellation and not to an
  // empty grid.
  noEditor(97363, [&](TF_Romaneio_Detalhe& ed) {
    EXPECT_TRUE(ed.componentRef<QGroupBox>("gbCancelamento").isVisibleTo(&ed));
    ScriptedPrompts p;
    p.expect("Não é possível fazer alterações de carga em Romaneios cancelados!", ui::mrOk, ui::MsgKind::Error);
    EXPECT_TRUE(aborta([&] { ed.B_DetalhesCargaClick(); }));
    p.expect("Não é possível fazer alterações de carga em Romaneios cancelados!", ui::mrOk, ui::MsgKind::Error);
    EXPECT_TRUE(aborta([&] { ed.B_MontagemCargaClick(); }));
  });
  EXPECT_EQ(abertos.size(), 1u);
}

// Runs the SQL of each search for real, in place of showing the search window. A wrong column or a
// missing parameter in any of them then fails here and not first at a user's desk.
TEST_F(Editor, EverySearchRunsOnTheServer) {
  std::vector<QString> vistos;
  servicos.editor.pesquisa = [&](TF_Romaneio_Detalhe&, const PesquisaCampo& p) -> db::Value {
    vistos.push_back(p.campo);
    try {
      db::Query q;
      q.sql() = p.sql.toStdString();
      for (const auto& [nome, valor] : p.params) q.paramByName(nome).setValue(valor);
      // Only searches that filter by a typed word have this parameter. The percent sign matches
      // any text.
      if (p.sql.contains("wordsearch")) q.paramByName("wordsearch").setAsString("%");
      q.open();
      // The value handed back is taken from column resultField, so the query must return at least
      // that many columns.
      EXPECT_GE(q.fieldCount(), p.resultField) << p.campo.toStdString();
    } catch (const std::exception& e) {
      // The exception is turned into a recorded failure with the field and its SQL. Letting it
      // escape would leave the remaining searches untried.
      ADD_FAILURE() << p.campo.toStdString() << ": " << e.what() << "\n" << p.sql.toStdString();
    }
    return db::Value();
  };
  const QStringList campos = {"SEQUENCIAL_TRANSPORTADORA", "CODIGO_VEICULO", "CODIGO_MOTORISTA", "CODIGO_ENTREGADOR",
                              "CODIGO_ENTREGADOR2", "SEQUENCIAL_REGIAO_VENDA", "CODIGO_SETOR_ENTREGA",
                              "SEQUENCIAL_ROMANEIO_MESTRE", "ID_PESAGEM", "ID_CTE_PEDIDO", "ID_ARMAZEM_EXPORTACAO"};
  noEditor(97364, [&](TF_Romaneio_Detalhe& ed) {
    R().fieldByName("CODIGO_VEICULO").setAsFloat(97320);
    R().fieldByName("PLACA_VEICULO").setAsString("PES1234");
    R().fieldByName("UF_PLACA").setAsString("GO");
    for (const QString& c : campos) ed.PesquisaCampoClick(c);
    // Cancelled searches leave the fields as they were.
    EXPECT_EQ(R().fieldByName("CODIGO_VEICULO").asFloat(), 97320);
  });
  // One search per listed field, eleven in all. A field whose click opened no search, or opened
  // two, changes the count.
  EXPECT_EQ(vistos.size(), static_cast<size_t>(campos.size()));
  EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
}

// The certificates are stored row by row and not together with the manifest. A row left without
// content is dropped when the next one is added and also when the manifest is saved, so empty
// certificates never reach the table.
TEST_F(Editor, CertificatesAreWrittenAtOnceAndEmptyOnesDisappear) {
  noEditor(97364, [&](TF_Romaneio_Detalhe& ed) {
    {
      ScriptedPrompts p;
      p.expect("Não existe nenhum registro para ser excluído!", ui::mrOk, ui::MsgKind::Warning);
      ed.b_exclui_certificadoClick();
      EXPECT_EQ(p.transcript().at(0).caption, ".:: Advertência ::.");
    }
    ed.b_adiciona_certificadoClick();  // saves the manifest first
    EXPECT_EQ(R().state(), db::DatasetState::Edit);
    // The new row is appended with its manifest number and its own key already set. The manifest
    // has to be stored before that, since the certificate refers to it.
    EXPECT_EQ(ed.Q_Certificado.fieldByName("SEQUENCIAL_ROMANEIO").asFloat(), 97364);
    EXPECT_GT(ed.Q_Certificado.fieldByName("ID_ROMANEIO_CERTIFICADO").asFloat(), 0);
    ed.Q_Certificado.fieldByName("CERTIFICADO_SANITARIO_NACIONAL").setAsString("CSN-1");
    ed.b_adiciona_certificadoClick();  // posts the first, appends a second
    ed.b_adiciona_certificadoClick();  // the empty second one is dropped, a third appended
    // After three clicks the first row is posted, the second was discarded and the third is still
    // open in the grid; only the first is in the table.
    EXPECT_EQ(num("SELECT COUNT(*) FROM varno_ven.romaneio_certificado WHERE sequencial_romaneio = 97364"), 1);
    ed.B_Grava->click();  // the empty row left in the grid is not stored
    EXPECT_FALSE(ed.isVisible());
  });
  EXPECT_EQ(txt("SELECT string_agg(certificado_sanitario_nacional, ',') FROM varno_ven.romaneio_certificado "
                "WHERE sequencial_romaneio = 97364"),
            "CSN-1");
  noEditor(97364, [&](TF_Romaneio_Detalhe& ed) {
    ASSERT_EQ(ed.Q_Certificado.recordCount(), 1);
    ed.b_exclui_certificadoClick();
  });
  EXPECT_EQ(num("SELECT COUNT(*) FROM varno_ven.romaneio_certificado WHERE sequencial_romaneio = 97364"), 0);
  EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
}

// Two ways of leaving the current edit through a save. Assembly saves and goes back to editing the
// same manifest; Novo saves and goes on to an inserted one.
TEST_F(Editor, AssemblySavesFirstAndNewStartsAFreshManifest) {
  test::superExec("UPDATE varno_ven.parametros SET sequencial_transportadora = 97312 WHERE codigo_empresa = 973");
  int montagens = 0;
  servicos.editor.abreMontagem = [&](TF_Romaneio_Detalhe&) {
    ++montagens;
    EXPECT_EQ(R().state(), db::DatasetState::Edit);
    // Checked at the moment the assembly opens: the text typed in the editor is already in the
    // database, so the assembly starts from the stored manifest.
    EXPECT_EQ(txt("SELECT observacoes FROM varno_ven.romaneio WHERE sequencial_romaneio = 97364"), "ANTES DA MONTAGEM");
  };
  noEditor(97364, [&](TF_Romaneio_Detalhe& ed) {
    R().fieldByName("OBSERVACOES").setAsString("ANTES DA MONTAGEM");
    // Set to a value that does not fit the manifest. The 0 read after the click shows that the old
    // release value is taken again when editing resumes after the save, which the release check
    // compares against.
    lista->LiberadoOld = 1;
    ed.componentRef<QPushButton>("B_MontagemCarga").click();
    EXPECT_EQ(montagens, 1);
    EXPECT_EQ(lista->LiberadoOld, 0);
    EXPECT_FALSE(ed.B_Novo->isEnabled());  // invoiced
  });
  noEditor(97360, [&](TF_Romaneio_Detalhe& ed) {
    // Novo saves the manifest and inserts another with the insert defaults.
    R().fieldByName("ID_CTE_PEDIDO").setAsFloat(97350);
    // The save must pass the checks first: order 97350 is open, has a balance of 100 and is issued
    // by the entity of carrier 97310, which 97360 has.
    ed.B_Novo->click();
    EXPECT_TRUE(ed.novo);
    EXPECT_EQ(R().state(), db::DatasetState::Insert);
    EXPECT_NE(R().fieldByName("SEQUENCIAL_ROMANEIO").asFloat(), 97364);
    EXPECT_FALSE(R().fieldByName("DATA").isNull());
    EXPECT_FALSE(R().fieldByName("DATA_SAIDA").isNull());
    // Comes from the company's parameter set at the start of the test, not from the manifest just
    // left, whose carrier is 97310.
    EXPECT_EQ(R().fieldByName("SEQUENCIAL_TRANSPORTADORA").asFloat(), 97312);
    EXPECT_EQ(R().fieldByName("FRETE").asString(), "D");
    EXPECT_EQ(R().fieldByName("CODIGO_EMPRESA").asFloat(), kEmp);
  });
  EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
}

// The panel appears when there is a weighing of the manifest's plate on the day before departure,
// and its colour tells whether that weight agrees with the load within the tolerance.
TEST_F(Editor, ScalePanelShowsTheLastWeighingOfThePlate) {
  // The plate is SCL-1234 on the manifest and SCL 1234 on the weighings, so they must match
  // despite the separator. Departure is today at 06:00, which makes yesterday the day looked at;
  // the 50 kg of two days ago are outside it.
  test::superExec(R"SQL(
    INSERT INTO varno_pec.pesagem (id_pesagem, codigo_empresa, id_categoria_pesagem, placa, tara, peso_bruto,
                                   peso_liquido, data_peso_bruto) VALUES
      (97343, 973, 97340, 'SCL 1234', 1000, 5000, 10, CURRENT_DATE - 1 + time '20:00'),
      (97344, 973, 97340, 'SCL 1234', 1000, 5000, 40, CURRENT_DATE - 1 + time '21:00'),
      (97345, 973, 97340, 'SCL 1234', 1000, 5000, 50, CURRENT_DATE - 2 + time '21:00')
      ON CONFLICT DO NOTHING;
    UPDATE varno_ven.romaneio SET placa_veiculo = 'SCL-1234', data_saida = CURRENT_DATE + time '06:00'
     WHERE sequencial_romaneio = 97364;
  )SQL");
  // The plate and departure were changed by SQL after the list had opened. Reopening the query
  // brings them into the row the editor will use.
  R().close();
  R().open();
  noEditor(97364, [&](TF_Romaneio_Detalhe& ed) {
    // The highest weighing of the day before: 40 kg over an empty load, navy.
    EXPECT_TRUE(ed.componentRef<QWidget>("pnlPesagem").isVisibleTo(&ed));
    EXPECT_EQ(ed.componentRef<QLabel>("lblPesoBalancao").text(), "40,00");
    EXPECT_TRUE(ed.componentRef<QLabel>("lblPesoBalancao").styleSheet().contains("navy"));
  });
  // One hundredth above the 40 kg limit is enough for red. The list is not reopened, because only
  // the weighing changed and the editor reads it when it opens.
  test::superExec("UPDATE varno_pec.pesagem SET peso_liquido = 40.01 WHERE id_pesagem = 97344");
  noEditor(97364, [&](TF_Romaneio_Detalhe& ed) {
    EXPECT_TRUE(ed.componentRef<QLabel>("lblPesoBalancao").styleSheet().contains("red"));
  });
  // With departure in two days the day before it is tomorrow, for which no weighing exists, so the
  // panel is hidden.
  test::superExec("UPDATE varno_ven.romaneio SET data_saida = CURRENT_DATE + 2 WHERE sequencial_romaneio = 97364");
  R().close();
  R().open();
  noEditor(97364,
           [&](TF_Romaneio_Detalhe& ed) { EXPECT_FALSE(ed.componentRef<QWidget>("pnlPesagem").isVisibleTo(&ed)); });
}

// Here abrePedido is not replaced, so the click runs the real path: the order list form is
// created, opens its detail form modally and is freed afterwards.
TEST_F(Editor, OrderDetailsOpensTheOrderViewOnlyThroughTheOrderListForm) {
  QString origem;
  double pedido = 0;
  noEditor(
      97360,
      [&](TF_Romaneio_Detalhe& ed) {
        ed.Q_Pedido.locate("SEQUENCIAL_PEDIDO", db::Value(97370));
        ed.componentRef<QPushButton>("B_DetalhesCarga").click();
      },
      [&](ScriptedModalRunner& r) {
        // The values are read inside the callback because the order list form exists only while
        // its detail form is open. After the click its global pointer is null again.
        r.once("TF_DigitacaoPedidoDetalhe", [&](ui::Form& f) {
          origem = orders::F_DigitacaoPedido ? orders::F_DigitacaoPedido->origem : QString();
          if (orders::F_DigitacaoPedido)
            pedido = orders::F_DigitacaoPedido->MainTable.paramByName("SEQUENCIAL_PEDIDO").value().asFloat();
          // Closes the modal detail form; until then the click on the button does not return.
          f.setModalResult(ui::mrCancel);
        });
      });
  EXPECT_EQ(origem, "CO");
  EXPECT_EQ(pedido, 97370);
  EXPECT_EQ(orders::F_DigitacaoPedido, nullptr);  // freed with the task
  EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
}

TEST_F(Editor, ScaleWeightTolerance) {
  // The difference may be up to 40 in either direction, limit included: 1000 against 1040 or 960
  // is accepted, 1040.01 and 959.99 are not. Two zero weights differ by 0 and pass.
  struct Caso {
    double bruto, balanca;
    bool dentro;
  } casos[] = {{1000, 1040, true}, {1000, 960, true}, {1000, 1040.01, false}, {1000, 959.99, false}, {0, 0, true}};
  for (const Caso& c : casos)
    EXPECT_EQ(TF_Romaneio_Detalhe::PesagemDentroDaTolerancia(c.bruto, c.balanca), c.dentro) << c.balanca;
}

// What leaving the fields that refuse nothing fills in, read without the editor.
TEST_F(Editor, HeaderLookupsThatRefuseNothing) {
  // The region and sector are those another test also inserts, so either test may run first. The
  // two warehouses differ in their form of integration, which is what the web flag is derived
  // from.
  test::superExec(
      "INSERT INTO varno_fin.regiao_venda (sequencial_regiao_venda, descricao) VALUES (97390, 'NORTE') "
      "ON CONFLICT DO NOTHING;"
      "INSERT INTO varno_ven.setor_entrega (id_setor_entrega, codigo_empresa, codigo_setor_entrega, descricao) "
      "VALUES (97391, 973, 'S1', 'CENTRO') ON CONFLICT DO NOTHING;"
      "INSERT INTO varno_ven.armazem_exportacao (id_armazem_exportacao, nome, forma_integracao) VALUES "
      "(97392, 'ARMAZEM WEB', 'W'), (97393, 'ARMAZEM ARQUIVO', 'A') ON CONFLICT DO NOTHING");
  EXPECT_EQ(NomeRegiaoVenda(db::Value(97390.0)).asString(), "NORTE");
  EXPECT_TRUE(NomeRegiaoVenda(db::Value(1.0)).isNull());
  const DadosSetorEntrega s1 = LeSetorEntrega("S1");
  EXPECT_EQ(s1.id.asFloat(), 97391);
  EXPECT_EQ(s1.descricao.asString(), "CENTRO");
  // An unknown code gives an empty result and no error, so the caller has to test the id for null
  // before using it.
  const DadosSetorEntrega nenhum = LeSetorEntrega("NAO EXISTE");
  EXPECT_TRUE(nenhum.id.isNull());
  EXPECT_TRUE(nenhum.descricao.isNull());
  // Only the warehouse with form 'W' counts as web. An unknown one has a null name and the flag
  // false, so false alone does not prove that the warehouse exists.
  struct Caso {
    double armazem;
    const char* nome;  // nullptr: unknown
    bool web;
  } casos[] = {{97392, "ARMAZEM WEB", true}, {97393, "ARMAZEM ARQUIVO", false}, {1, nullptr, false}};
  for (const Caso& c : casos) {
    const DadosArmazem a = LeArmazem(db::Value(c.armazem));
    if (c.nome)
      EXPECT_EQ(a.nome.asString(), c.nome);
    else
      EXPECT_TRUE(a.nome.isNull());
    EXPECT_EQ(a.web, c.web) << c.armazem;
  }
  // Midnight stands for a time that was not filled in. The empty text is not treated this way, so
  // a caller must handle it apart.
  EXPECT_TRUE(HorarioSemValor("00:00"));
  EXPECT_FALSE(HorarioSemValor("07:30"));
  EXPECT_FALSE(HorarioSemValor(""));
}

}  // namespace
