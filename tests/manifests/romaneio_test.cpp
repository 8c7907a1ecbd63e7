// The manifest list against the server: the rows it shows for a company and period, its
// filters, colours and button captions, cancelling with its rules, deleting, new-row
// defaults and the hooks of the sub-screens.
#include <QComboBox>
#include <QDateEdit>
#include <QRadioButton>
#include <QToolButton>
#include <set>

#include "Fixture.h"
#include "manifests/U_InformaMotivoCancelamento.h"
#include "forms/U_PesquisaGlobal5.h"
#include "manifests/U_Romaneio.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/NumEdit.h"
#include "platform/ui/testing/ScriptedPrompts.h"

using namespace varno;
using namespace varno::manifests;
using namespace varno::manifests::test_support;
using varno::uitest::click;
using varno::uitest::ScriptedModalRunner;
using varno::uitest::ScriptedPrompts;

namespace {

// 97101 today, in assembly; 97102 today, released; 97103 today, cancelled; 97104 yesterday;
// 97105 today, a transshipment child of 97101; 97106 today, invoiced; 97107 today with an
// order; 97108 today with a sanitary certificate.
void semeia() {
  // Company 971 has a parameters row (freight 3, monitoring on, layout R) and 972 has none, which
  // gives the default tests both cases. The hours rise with the manifest numbers, so newest first
  // means 97108 down to 97101 for today. Permissions to cancel are deleted, and a test that needs
  // one inserts it. Invoices, certificates, items and orders are deleted before the manifests they
  // refer to.
  test::superExec(R"SQL(
    INSERT INTO varno_fis.empresa (codigo_empresa, razao_social) VALUES (971, 'Frigorifico Teste')
      ON CONFLICT DO NOTHING;
    INSERT INTO varno_fis.empresa (codigo_empresa, razao_social) VALUES (972, 'Sem Parametros')
      ON CONFLICT DO NOTHING;
    INSERT INTO varno_ven.parametros (codigo_empresa, frete_padrao, utiliza_monitoramento_viagem, layout_integracao,
                                      integra_safe_trace)
      VALUES (971, 3, 1, 'R', 0) ON CONFLICT DO NOTHING;
    INSERT INTO varno.usuario_empresa (username, codigo_empresa) VALUES ('ADMIN', 971), ('ADMIN', 972)
      ON CONFLICT DO NOTHING;
    INSERT INTO varno_ven.motivo_cancelamento_romaneio VALUES (9701, 'Carga desistida'), (9702, 'Veiculo quebrado')
      ON CONFLICT DO NOTHING;
    DELETE FROM varno_ven.permissao_cancelar_romaneio WHERE codigo_empresa = 971;
    DELETE FROM varno_mat.nota_saida WHERE codigo_empresa = 971;
    DELETE FROM varno_ven.romaneio_certificado WHERE sequencial_romaneio BETWEEN 97100 AND 97199;
    DELETE FROM varno_ven.item_pedido WHERE sequencial_pedido BETWEEN 97100 AND 97199;
    DELETE FROM varno_ven.pedido WHERE codigo_empresa = 971;
    DELETE FROM varno_ven.romaneio WHERE codigo_empresa IN (971, 972);
    INSERT INTO varno_ven.romaneio (sequencial_romaneio, codigo_empresa, data, liberado, situacao, transbordo_carga,
                                    sequencial_romaneio_mestre, observacoes) VALUES
      (97101, 971, CURRENT_DATE + time '08:00', 0, 'A', 0, NULL, 'MONTAGEM'),
      (97102, 971, CURRENT_DATE + time '09:00', 1, 'A', 0, NULL, 'LIBERADO'),
      (97103, 971, CURRENT_DATE + time '10:00', 0, 'C', 0, NULL, 'CANCELADO'),
      (97104, 971, CURRENT_DATE - 1 + time '10:00', 0, 'A', 0, NULL, 'ONTEM'),
      (97105, 971, CURRENT_DATE + time '11:00', 0, 'A', 1, 97101, 'FILHO'),
      (97106, 971, CURRENT_DATE + time '12:00', 1, 'A', 0, NULL, 'FATURADO'),
      (97107, 971, CURRENT_DATE + time '13:00', 0, 'A', 0, NULL, 'COM PEDIDO'),
      (97108, 971, CURRENT_DATE + time '14:00', 0, 'A', 0, NULL, 'COM CERTIFICADO');
    INSERT INTO varno_ven.pedido (sequencial_pedido, codigo_empresa, data_emissao, situacao, fechado,
                                  sequencial_romaneio)
      VALUES (97150, 971, CURRENT_DATE, 'F', 1, 97106), (97151, 971, CURRENT_DATE, 'P', 1, 97107);
    INSERT INTO varno_mat.nota_saida (sequencial_nota_saida, codigo_empresa, sequencial_pedido, sequencial_romaneio,
                                      situacao) VALUES (97150, 971, 97150, 97106, 'I');
    INSERT INTO varno_ven.romaneio_certificado VALUES (97108, 97108, 'CERT-1');
  )SQL");
}

// Fixture for the list form itself. Tests change servicos after the form has been built and the
// form calls the new function, so repassaServicos has to forward to this member and not keep what
// it held at construction.
class Romaneio : public RomaneioDb {
 protected:
  void SetUp() override {
    RomaneioDb::SetUp();
    semeia();
    // Sets the company of the database session; the list opens on it when no manifest was preset.
    conn->execute("SELECT varno_pkg_varno.set_empresa(971)");
  }
  // Shows the list as the entry point does.
  std::unique_ptr<TF_Romaneio> abre() {
    // The global F_Romaneio is set before showForm. It owns nothing: the form lives as long as the
    // pointer returned here.
    auto f = std::make_unique<TF_Romaneio>(nullptr, repassaServicos(servicos));
    F_Romaneio = f.get();
    f->showForm();
    return f;
  }
  static void periodo(TF_Romaneio& f, int deslocInicial, int deslocFinal) {
    const QDate base = f.componentRef<QDateEdit>("OstrelDateTimeEdit2").date();
    f.componentRef<QDateEdit>("OstrelDateTimeEdit1").setDate(base.addDays(deslocInicial));
    f.componentRef<QDateEdit>("OstrelDateTimeEdit2").setDate(base.addDays(deslocFinal));
  }
  // ASSERT_TRUE needs a void function and leaves just this helper when the row is missing. The
  // failure is recorded, but the calling test goes on from whatever row is current.
  static void vaiPara(TF_Romaneio& f, double romaneio) {
    ASSERT_TRUE(f.Q_Romaneio.locate("SEQUENCIAL_ROMANEIO", db::Value(romaneio)));
  }
  // Starts out without an editor function, so the buttons that open the editor answer with a
  // message until a test supplies one.
  ServicosRomaneio servicos = servicosSemEditor();
};

TEST_F(Romaneio, OpensOnTheSessionCompanyAndTodayWithoutChildrenOrCancelled) {
  auto f = abre();
  EXPECT_EQ(f->EmpresaSelecionada(), 971);
  EXPECT_EQ(f->componentRef<QComboBox>("combo_empresas").currentText(), "(971) Frigorifico Teste");
  EXPECT_EQ(f->componentRef<QDateEdit>("OstrelDateTimeEdit1").date(), QDate::currentDate());
  // Missing from today's rows are 97105, a transshipment child, and 97103, which is cancelled.
  // 97104 is of yesterday and falls outside the period.
  EXPECT_EQ(coluna(f->Q_Romaneio, "SEQUENCIAL_ROMANEIO"), (std::vector<int>{97108, 97107, 97106, 97102, 97101}));
  EXPECT_EQ(f->componentRef<QTabWidget>("PageControl1").currentWidget(), &f->componentRef<QWidget>("tabRomaneios"));
  // The company uses monitoring (layout R): the column is shown with its title.
  const int mon = f->componentRef<ui::DataGrid>("grdRomaneio").columnOf("SITUACAO_INTEGRACAO");
  EXPECT_TRUE(f->componentRef<ui::DataGrid>("grdRomaneio").column(mon).visible);
  EXPECT_EQ(f->componentRef<ui::DataGrid>("grdRomaneio").column(mon).title, "Ravex");
  EXPECT_FALSE(f->componentRef<ui::DataGrid>("grdRomaneio")
                   .column(f->componentRef<ui::DataGrid>("grdRomaneio").columnOf("SITUACAO_SAFETRACE"))
                   .visible);
  EXPECT_EQ(f->componentRef<ui::DataGrid>("grdRomaneio").column(0).title, "Número");
  EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
}

TEST_F(Romaneio, FiltersOfPeriodStateAndNumber) {
  auto f = abre();
  // ini and fim are day offsets from today, and numero 0 means no filter by number. The filters
  // add up: a number does not lift the rule on children or on the state, so 97105 and, among the
  // active ones, 97103 give an empty list.
  struct Caso {
    const char* nome;
    int ini, fim;
    bool cancelados;
    double numero;
    std::vector<int> esperado;
  } casos[] = {
      {"yesterday and today", -1, 0, false, 0, {97108, 97107, 97106, 97104, 97102, 97101}},
      {"only yesterday", -1, -1, false, 0, {97104}},
      {"cancelled", 0, 0, true, 0, {97103}},
      {"one number", 0, 0, false, 97102, {97102}},
      {"a child by its number", 0, 0, false, 97105, {}},
      {"a number outside the state", 0, 0, false, 97103, {}},
  };
  // Read once before the loop, because the loop itself moves this date field. Taken inside, the
  // offsets would build up: after the "only yesterday" case the base would already be a day back.
  const QDate hoje = f->componentRef<QDateEdit>("OstrelDateTimeEdit2").date();
  for (const Caso& c : casos) {
    f->componentRef<QDateEdit>("OstrelDateTimeEdit1").setDate(hoje.addDays(c.ini));
    f->componentRef<QDateEdit>("OstrelDateTimeEdit2").setDate(hoje.addDays(c.fim));
    f->componentRef<ui::TNumEdit>("NumEdit1").setValue(c.numero);
    if (c.cancelados)
      f->componentRef<QRadioButton>("RB_Cancelados").click();
    else
      f->componentRef<QRadioButton>("RB_Ativos").click();
    // Runs after all filters are set, so the rows compared belong to the whole combination and not
    // to a half-set one.
    f->B_LocalizaClick();
    EXPECT_EQ(coluna(f->Q_Romaneio, "SEQUENCIAL_ROMANEIO"), c.esperado) << c.nome;
  }
}

TEST_F(Romaneio, ColoursAndCaptionsFollowTheRowState) {
  auto f = abre();
  f->componentRef<QRadioButton>("RB_Cancelados").click();  // the radio button reloads
  ASSERT_EQ(f->Q_Romaneio.recordCount(), 1);
  QColor texto, fundo;
  // Row 0 is the current row, so it gets the selection background as well; the red of a cancelled
  // manifest is kept on top of it.
  f->CorDaLinha(0, texto, fundo);
  EXPECT_EQ(texto, QColor(Qt::red)) << "cancelled rows are red, also when selected";
  EXPECT_EQ(fundo, QColor(10, 36, 106));
  // A cancelled manifest can be looked at but not changed, so the caption turns to details and the
  // cancel button is off.
  EXPECT_EQ(f->B_Altera->text(), "&Detalhes");
  EXPECT_FALSE(f->B_Exclui->isEnabled());

  f->componentRef<QRadioButton>("RB_Ativos").click();
  // One manifest for each state: blue in assembly, green when released, black when invoiced. 97106
  // counts as invoiced through the invoice of its order, even though its own state is still 'A'.
  struct Caso {
    double romaneio;
    QColor cor;
    const char* botao;
  } casos[] = {{97101, Qt::blue, "&Altera"}, {97102, QColor(0, 128, 0), "&Altera"}, {97106, Qt::black, "&Detalhes"}};
  for (const Caso& c : casos) {
    vaiPara(*f, c.romaneio);
    EXPECT_EQ(f->B_Altera->text(), c.botao) << c.romaneio;
    // The two buttons go together: a manifest can be cancelled exactly when its caption offers to
    // alter it.
    EXPECT_EQ(f->B_Exclui->isEnabled(), QString(c.botao) == "&Altera") << c.romaneio;
  }
  vaiPara(*f, 97108);  // another row is current: the colours of the others show
  for (const Caso& c : casos) {
    ASSERT_TRUE(f->Q_Romaneio.locate("SEQUENCIAL_ROMANEIO", db::Value(c.romaneio)));
    // The row index is taken while the row is current, then the cursor moves on to 97108.
    // CorDaLinha now treats the row as unselected and gives its state colour; an invalid
    // background means that the grid's own is kept.
    const int row = f->Q_Romaneio.currentRow();
    vaiPara(*f, 97108);
    f->CorDaLinha(row, texto, fundo);
    EXPECT_EQ(texto, c.cor) << c.romaneio;
    EXPECT_FALSE(fundo.isValid());
  }
}

// The seed removed the permissions of 971, so the click must end at the error. No reason dialog is
// scripted, which makes the permission the first thing asked of the user.
TEST_F(Romaneio, CancelNeedsThePermissionOfTheCompany) {
  auto f = abre();
  vaiPara(*f, 97101);
  ScriptedPrompts p;
  p.expect("Usuário sem premissão para Cancelar Romaneios! Por favor, verifique as Permissões nos Parametros "
           "Comerciais!",
           ui::mrOk, ui::MsgKind::Error);
  f->B_Exclui->click();
  p.verify();
  EXPECT_EQ(txt("SELECT situacao FROM varno_ven.romaneio WHERE sequencial_romaneio = 97101"), "A");
}

TEST_F(Romaneio, CancelWithReasonWritesUserTimeAndReason) {
  test::superExec("INSERT INTO varno_ven.permissao_cancelar_romaneio VALUES (971, 'ADMIN')");
  auto f = abre();
  vaiPara(*f, 97101);
  ScriptedPrompts p;
  ScriptedModalRunner r;
  // First OK without a reason, then the reason and a Yes.
  r.once("F_InformaMotivoCancelamento", [&](ui::Form& form) {
    auto& d = dynamic_cast<TF_InformaMotivoCancelamento&>(form);
    EXPECT_EQ(d.windowTitle(), "Informe o Motivo do Cancelamento");
    EXPECT_GE(d.DBLKMotivo->count(), 2);
    p.expect("Por favor, informe o Motivo do Cancelamento!", ui::mrOk, ui::MsgKind::Error);
    click(form, "B_OK");
    // mrNone shows that the dialog stayed open after the first OK; otherwise the second part of
    // the script would act on a closed dialog.
    EXPECT_EQ(form.modalResult(), ui::mrNone);
    // The entry is found by its key and not by position, since the reason table may hold rows from
    // elsewhere. The keys are stored as doubles, hence 9702.0.
    d.DBLKMotivo->setCurrentIndex(d.DBLKMotivo->findData(9702.0));
    p.expect("Confirma o Cancelamento do Romaneio 97101?", ui::mrYes, ui::MsgKind::Confirmation);
    click(form, "B_OK");
  });
  f->B_Exclui->click();
  p.verify();
  r.verify();
  // The four values are compared as one text. The time of cancelling cannot be predicted, so it is
  // just tested for being there.
  EXPECT_EQ(txt("SELECT situacao || '/' || usuario_cancelamento || '/' || id_motivo_cancelamento || '/' || "
                "CASE WHEN data_cancelamento IS NOT NULL THEN 'true' END FROM varno_ven.romaneio WHERE sequencial_romaneio = 97101"),
            "C/ADMIN/9702/true");
  // The list was reloaded: the manifest left the active ones.
  EXPECT_FALSE(f->Q_Romaneio.locate("SEQUENCIAL_ROMANEIO", db::Value(97101.0)));
}

TEST_F(Romaneio, CancelRefusedWhenOrdersAreLinkedOrTheDialogIsLeft) {
  test::superExec("INSERT INTO varno_ven.permissao_cancelar_romaneio VALUES (971, 'ADMIN')");
  auto f = abre();
  ScriptedPrompts p;
  ScriptedModalRunner r;
  vaiPara(*f, 97107);
  r.once("F_InformaMotivoCancelamento", [&](ui::Form& form) {
    auto& d = dynamic_cast<TF_InformaMotivoCancelamento&>(form);
    d.DBLKMotivo->setCurrentIndex(d.DBLKMotivo->findData(9701.0));
    click(form, "B_OK");
  });
  // The link to orders is checked after the reason has been chosen and the Yes given, so the
  // confirmation comes before the refusal. Order 97151 is what holds 97107 back.
  p.expect("Confirma o Cancelamento do Romaneio 97107?", ui::mrYes);
  p.expect("Operação não permitida! O Romaneio 97107 possui Pedidos vinculados a ele!\rPor favor, utilize a opção de "
           "Remover Pedidos do Romaneio e repita a operação!",
           ui::mrOk, ui::MsgKind::Error);
  f->B_Exclui->click();
  p.verify();
  EXPECT_EQ(txt("SELECT situacao FROM varno_ven.romaneio WHERE sequencial_romaneio = 97107"), "A");
  EXPECT_TRUE(f->Q_Romaneio.locate("SEQUENCIAL_ROMANEIO", db::Value(97107.0))) << "list reloaded";

  // Answering No, or leaving with Cancela, changes nothing.
  vaiPara(*f, 97101);
  // The reason at position 0 will do, because the answer is No and nothing is written.
  r.once("F_InformaMotivoCancelamento", [&](ui::Form& form) {
    auto& d = dynamic_cast<TF_InformaMotivoCancelamento&>(form);
    d.DBLKMotivo->setCurrentIndex(0);
    p.expect("Confirma o Cancelamento do Romaneio 97101?", ui::mrNo);
    click(form, "B_OK");
  });
  f->B_Exclui->click();
  vaiPara(*f, 97101);
  // No prompt is expected for this round: leaving by Cancela must not lead to the confirmation.
  r.once("F_InformaMotivoCancelamento", [&](ui::Form& form) { click(form, "B_Cancela"); });
  f->B_Exclui->click();
  p.verify();
  r.verify();
  // One check covers both rounds, since either of them would have left 'C' behind.
  EXPECT_EQ(txt("SELECT situacao FROM varno_ven.romaneio WHERE sequencial_romaneio = 97101"), "A");
}

TEST_F(Romaneio, CancelOnAnEmptyList) {
  auto f = abre();
  // No seeded manifest has number 1, so the list comes up empty.
  f->componentRef<ui::TNumEdit>("NumEdit1").setValue(1);
  f->B_LocalizaClick();
  ASSERT_TRUE(f->Q_Romaneio.isEmpty());
  ScriptedPrompts p;
  // This test grants no permission to cancel, yet the prompt speaks of the missing selection: the
  // empty list is checked before the permission.
  p.expect("Selecione um registro para Cancelar!", ui::mrOk, ui::MsgKind::Error);
  f->B_Exclui->click();
}

// The rules hang on the dataset's remove, not on a button, so they hold for whatever code deletes
// a row. Orders and certificates are counted separately, and the count appears in the message.
TEST_F(Romaneio, DeleteRefusedWithOrdersOrCertificates) {
  auto f = abre();
  ScriptedPrompts p;
  struct Caso {
    double romaneio;
    QString msg;
  } casos[] = {
      {97107, "Este romaneio possui 1 pedidos relacionados em sua carga!\rRemova esses pedidos da carga para excluir "
              "o romaneio."},
      {97108, "Este romaneio possui 1 certificados sanitários relacionados!\rRemova esses certificados sanitários "
              "para excluir o romaneio."},
  };
  for (const Caso& c : casos) {
    vaiPara(*f, c.romaneio);
    p.expect(c.msg, ui::mrOk, ui::MsgKind::Warning);
    // The abort comes before the row is taken out, so the locate on the next line must still find
    // it.
    EXPECT_THROW(f->Q_Romaneio.remove(), ui::Abort);
    EXPECT_TRUE(f->Q_Romaneio.locate("SEQUENCIAL_ROMANEIO", db::Value(c.romaneio)));
  }
  p.verify();
  ASSERT_EQ(p.transcript().at(0).caption, ".:: Advertência ::.");
  vaiPara(*f, 97101);
  // 97101 has the transshipment child 97105 but no orders or certificates of its own, and so it
  // can be deleted: a child does not hold it back.
  f->Q_Romaneio.remove();
  // remove works on the rows held by the dataset; applyUpdates sends the deletion to the server
  // and commitUpdates settles the pending changes. The count reads the server, so it must come
  // after them.
  f->Q_Romaneio.applyUpdates();
  f->Q_Romaneio.commitUpdates();
  EXPECT_EQ(num("SELECT COUNT(*) FROM varno_ven.romaneio WHERE sequencial_romaneio = 97101"), 0);
}

TEST_F(Romaneio, NewRowDefaultsAndTheEditorHook) {
  auto f = abre();
  std::vector<std::pair<bool, int>> chamadas;
  // Stands in for the editor: it notes what the form passed and appends a row when asked for a new
  // one. The values checked below are read from that row.
  servicos.editorRomaneio = [&](TF_Romaneio& form, bool novo, const EstadoEditorRomaneio&) {
    chamadas.emplace_back(novo, form.flag);
    if (novo) form.Q_Romaneio.append();
  };
  f->B_Novo->click();
  ASSERT_EQ(chamadas.size(), 1u);
  // The form sets flag to 1 before it calls the editor, so the editor can already rely on it.
  EXPECT_EQ(chamadas[0], std::make_pair(true, 1));
  db::Query& q = f->Q_Romaneio;
  EXPECT_EQ(q.fieldByName("CODIGO_EMPRESA").asFloat(), 971);
  EXPECT_EQ(q.fieldByName("TIPO_TRANSPORTE").asString(), "PR");
  EXPECT_EQ(q.fieldByName("LOCAL_EXPEDICAO").asString(), "L");
  EXPECT_EQ(q.fieldByName("SITUACAO").asString(), "A");
  // Comes from frete_padrao in the parameters of 971. The number checked next is assigned before
  // the row is posted.
  EXPECT_EQ(q.fieldByName("CODIGO_MODALIDADE_FRETE").asFloat(), 3);
  EXPECT_GT(q.fieldByName("SEQUENCIAL_ROMANEIO").asFloat(), 0);
  // Drops the unposted row, so the next new row starts from a browsing dataset and nothing reaches
  // the server.
  q.cancel();

  // A company without a parameters row gets modality 0.
  f->SelecionaEmpresa(972);
  f->B_Novo->click();
  EXPECT_EQ(f->Q_Romaneio.fieldByName("CODIGO_MODALIDADE_FRETE").asFloat(), 0);
  EXPECT_EQ(f->Q_Romaneio.fieldByName("CODIGO_EMPRESA").asFloat(), 972);
  f->Q_Romaneio.cancel();
}

TEST_F(Romaneio, SubScreensNotThereSayItAndOpeningACancelledManifestLocksTheLoad) {
  auto f = abre();
  {
    // The block ends the life of these prompts before the editor function is replaced. Altering
    // needs a current row, so 97101 is selected first.
    ScriptedPrompts p;
    p.expect("Tela não disponível nesta versão.", ui::mrOk, ui::MsgKind::Information);
    f->B_Novo->click();
    vaiPara(*f, 97101);
    p.expect("Tela não disponível nesta versão.", ui::mrOk, ui::MsgKind::Information);
    f->B_Altera->click();
    // The flag is set to 2 for altering even when there is no editor to open.
    EXPECT_EQ(f->flag, 2);
  }
  // Overwritten by each opening, so every group of checks below speaks of the last click. definido
  // tells that a rule has decided on a control, and valor tells what it decided.
  EstadoEditorRomaneio visto;
  servicos.editorRomaneio = [&](TF_Romaneio&, bool, const EstadoEditorRomaneio& e) { visto = e; };
  f->componentRef<QRadioButton>("RB_Cancelados").click();
  // 97103 is the one cancelled manifest of the day, so it is the current row after the radio
  // button has reloaded the list.
  f->B_Altera->click();
  EXPECT_TRUE(visto.montagemCarga.definido);
  EXPECT_FALSE(visto.montagemCarga.valor);
  EXPECT_FALSE(visto.removerPedido.valor);
  EXPECT_FALSE(visto.ordemCarregamento.valor);
  EXPECT_FALSE(visto.colunaMarcarPedido.valor);

  // Invoicing by manifest: a wholly invoiced manifest opens with the load locked.
  test::superExec("INSERT INTO varno.config_varno (id_config_varno, forma_faturamento) VALUES (1, 'R') "
                  "ON CONFLICT (id_config_varno) DO UPDATE SET forma_faturamento = 'R'");
  f->componentRef<QRadioButton>("RB_Ativos").click();
  vaiPara(*f, 97106);
  // The one order of 97106 is invoiced, so the manifest counts as wholly invoiced. Removing orders
  // and the load details are locked, while assembly stays open because the invoice is at 'I'.
  f->B_Altera->click();
  EXPECT_TRUE(visto.removerPedido.definido);
  EXPECT_FALSE(visto.removerPedido.valor);
  EXPECT_FALSE(visto.detalhesCarga.valor);
  EXPECT_TRUE(visto.montagemCarga.valor) << "its invoice is issued: transshipment may still change";
  test::superExec("UPDATE varno_mat.nota_saida SET situacao = 'X' WHERE sequencial_nota_saida = 97150");
  // The invoice was changed on the server, so the list is read again before the manifest is
  // opened. Without the 'I' on its invoice the assembly and the main panel are locked as well.
  f->B_LocalizaClick();
  vaiPara(*f, 97106);
  f->B_Altera->click();
  EXPECT_FALSE(visto.montagemCarga.valor);
  EXPECT_FALSE(visto.painelPrincipal.valor);
  // 97101 has no invoiced orders, so the same setting leaves its load open. This shows that the
  // lock follows the manifest and not the setting alone.
  vaiPara(*f, 97101);
  f->B_Altera->click();
  EXPECT_TRUE(visto.removerPedido.valor);
  EXPECT_TRUE(visto.colunaMarcarPedido.valor);
  // The configuration row is not renewed by the seed, so the invoicing form is cleared by hand.
  test::superExec("UPDATE varno.config_varno SET forma_faturamento = NULL");
}

TEST_F(Romaneio, PresetManifestOpensOnItsCompanyDayAndNumber) {
  // Built here and not through abre, because the preset fields have to be filled between
  // construction and showForm, which reads them.
  auto f = std::make_unique<TF_Romaneio>(nullptr, repassaServicos(servicos));
  F_Romaneio = f.get();
  f->OrigemAcesso = 1;
  f->vCodEmpresa = 971;
  f->vSequencialRomaneio = 97104;
  // The preset carries 15:30 while the manifest stands at 10:00 of the same day; it is found all
  // the same, so the day counts and the time does not.
  f->vDataRomaneio = db::scalar("SELECT CURRENT_DATE - 1 + time '15:30' FROM dual").asDateTime().days;
  f->showForm();
  EXPECT_EQ(coluna(f->Q_Romaneio, "SEQUENCIAL_ROMANEIO"), std::vector<int>{97104});
  EXPECT_EQ(f->componentRef<QDateEdit>("OstrelDateTimeEdit1").date(), QDate::currentDate().addDays(-1));
}

// Order 97152 hangs on the child 97105 with an invoice at 'C'. Order 97153 is a re-delivery on
// 97102 with an invoice at 'I', and its control row names 97104 as the first manifest and 97102 as
// the one delivering again, still at 'P'.
TEST_F(Romaneio, InvoicesOfTransshipmentChildrenAndRedeliveriesDecideTheInvoicedState) {
  // 97105 is a child of 97101: its invoice makes the parent invoiced.
  test::superExec("INSERT INTO varno_ven.pedido (sequencial_pedido, codigo_empresa, data_emissao, situacao, fechado, "
                  "sequencial_romaneio, reentrega) VALUES (97152, 971, CURRENT_DATE, 'F', 1, 97105, 0), "
                  "(97153, 971, CURRENT_DATE, 'F', 1, 97102, 1);"
                  "INSERT INTO varno_mat.nota_saida (sequencial_nota_saida, codigo_empresa, sequencial_pedido, "
                  "sequencial_romaneio, situacao) VALUES (97152, 971, 97152, 97105, 'C'), "
                  "(97153, 971, 97153, 97102, 'I');"
                  "DELETE FROM varno_ven.controle_pedido_entregas WHERE id_controle_pedido_entrega = 97153;"
                  "INSERT INTO varno_ven.controle_pedido_entregas (id_controle_pedido_entrega, sequencial_pedido, "
                  "sequencial_romaneio, sequencial_romaneio_reentrega, situacao) VALUES (97153, 97153, 97104, 97102, 'P')");
  auto f = abre();
  vaiPara(*f, 97101);
  // Despite its name the field acts as a mark here: 1 when the manifest counts as invoiced and 0
  // when it does not. 97101 has no order of its own, so the 1 comes from its child.
  EXPECT_EQ(f->Q_Romaneio.fieldByName("SEQUENCIAL_NOTA_SAIDA").asFloat(), 1);
  EXPECT_EQ(f->Q_Romaneio.fieldByName("ALTERA_TRANSBORDO").asFloat(), 0) << "the child's invoice is not issued";
  EXPECT_EQ(f->B_Altera->text(), "&Detalhes");
  // 97102 delivers a re-delivery order again: that order's invoice does not count...
  vaiPara(*f, 97102);
  EXPECT_EQ(f->Q_Romaneio.fieldByName("SEQUENCIAL_NOTA_SAIDA").asFloat(), 0);
  // ...until the delivery is finished.
  test::superExec("UPDATE varno_ven.controle_pedido_entregas SET situacao = 'F' WHERE id_controle_pedido_entrega = 97153");
  // The control row was changed on the server; the mark is worked out when the list is read, so it
  // is loaded again.
  f->B_LocalizaClick();
  vaiPara(*f, 97102);
  EXPECT_EQ(f->Q_Romaneio.fieldByName("SEQUENCIAL_NOTA_REENTREGA").asFloat(), 1);
  EXPECT_EQ(f->Q_Romaneio.fieldByName("SEQUENCIAL_NOTA_SAIDA").asFloat(), 1);
  // The seed does not clear this table, so the row is deleted here.
  test::superExec("DELETE FROM varno_ven.controle_pedido_entregas WHERE id_controle_pedido_entrega = 97153");
}

TEST_F(Romaneio, NumberSearchOffersTheCompanysManifestsOfThePeriodAndDoesNotReload) {
  auto f = abre();
  ScriptedModalRunner r;
  // The script gathers the numbers offered and then picks 97102. Columns go by their titles in
  // this query, hence "Código".
  r.once("F_PesquisaGlobal5", [&](ui::Form& form) {
    auto& d = static_cast<forms::TF_PesquisaGlobal5&>(form);
    std::set<int> vistos;
    for (int v : coluna(d.Query, "Código")) vistos.insert(v);
    EXPECT_TRUE(vistos.count(97101));
    EXPECT_TRUE(vistos.count(97103)) << "the search lists every state";
    EXPECT_FALSE(vistos.count(97104)) << "yesterday is outside the period";
    ASSERT_TRUE(d.Query.locate("Código", db::Value(97102.0)));
    click(form, "B_OK");
  });
  // Taken before the search so that the count afterwards can show the list was left alone:
  // choosing a number fills the field, and the filter takes effect with B_Localiza.
  const int antes = f->Q_Romaneio.recordCount();
  f->componentRef<QToolButton>("b_Romaneio").click();
  r.verify();
  EXPECT_EQ(f->componentRef<ui::TNumEdit>("NumEdit1").value(), 97102);
  EXPECT_EQ(f->Q_Romaneio.recordCount(), antes);
  f->componentRef<QToolButton>("B_Localiza").click();
  EXPECT_EQ(coluna(f->Q_Romaneio, "SEQUENCIAL_ROMANEIO"), std::vector<int>{97102});
}

TEST_F(Romaneio, LegendAndListing) {
  auto f = abre();
  ScriptedModalRunner r;
  // The dialog is modal, so the script has to close it itself; otherwise the click below would not
  // return.
  r.once("F_Romaneio_Legenda", [](ui::Form& l) {
    EXPECT_EQ(l.windowTitle(), "Legenda");
    click(l, "B_Sair");
  });
  f->componentRef<QToolButton>("B_Legenda").click();
  r.once("F_Preview", [](ui::Form& p) { click(p, "B_Sair"); });
  // Qt ignores click() on a disabled button. Without this check a disabled print button would show
  // up later as a preview that did not open.
  ASSERT_TRUE(f->B_Print->isEnabled());
  f->B_Print->click();
  r.verify();
  // Compares names and order together, which also shows that no further dialog came up.
  EXPECT_EQ(r.shown(), (QStringList{"F_Romaneio_Legenda", "F_Preview"}));
  EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
}

}  // namespace
