// The manifest editor's monitoring tab against the server and a trip-monitoring double:
// the pending pre-check, sending, marking sent with a protocol, cancelling, exporting the
// copies, the button states; the trip's refusal without its header and invoices counted once.
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTimer>
#include <pugixml.hpp>

#include "Fixture.h"
#include "doubles/RavexServiceDouble.h"
#include "manifests/U_Romaneio.h"
#include "manifests/U_RomaneioDetalheMonitoramento.h"
#include "manifests/U_Romaneio_Detalhe.h"
#include "manifests/U_Romaneio_Monitoramento.h"
#include "monitoring/Monitoramento.h"
#include "monitoring/Ravex.h"
#include "platform/ui/DbControls.h"
#include "platform/ui/testing/ScriptedPrompts.h"

using namespace varno;
using namespace varno::manifests;
using namespace varno::manifests::test_support;
using varno::uitest::ScriptedModalRunner;
using varno::uitest::ScriptedPrompts;

namespace {

// ------------------------------------------------------------------ rules without the server

TEST(MonitoramentoRegras, ButtonStatesByStatus) {
  // Each row lists the status, then the six button flags in the order of the struct fields, then
  // the colour. Empty and 'P' give the same result, so a manifest with no status yet counts as
  // pending. 'M' and 'A' differ only in the last flag: the protocol stays editable only after
  // marking by hand.
  struct Caso {
    std::string status;
    bool enviar, marcar, cancelar, envio, retorno, editavel;
    std::string cor;
  } casos[] = {
      {"", true, true, false, true, false, false, "#000080"},
      {"P", true, true, false, true, false, false, "#000080"},
      {"C", false, false, false, true, true, false, "#ff0000"},
      {"M", false, false, true, true, true, true, "#008000"},
      {"A", false, false, true, true, true, false, "#008000"},
  };
  for (const auto& c : casos) {
    EstadoBotoesMonitoramento e = BotoesMonitoramento(c.status);
    EXPECT_EQ(e.enviar, c.enviar) << c.status;
    EXPECT_EQ(e.marcarEnviado, c.marcar) << c.status;
    EXPECT_EQ(e.cancelar, c.cancelar) << c.status;
    EXPECT_EQ(e.exportarEnvio, c.envio) << c.status;
    EXPECT_EQ(e.exportarRetorno, c.retorno) << c.status;
    EXPECT_EQ(e.protocoloEditavel, c.editavel) << c.status;
    EXPECT_EQ(e.corStatus, c.cor) << c.status;
  }
}

TEST(MonitoramentoRegras, ProtocolMustBeAPositiveNumberThatFits) {
  // A row has either a number or a refusal, never both. 2147483647 is the largest 32-bit int and
  // is accepted, while 2147483648 must be refused rather than wrap to a negative value.
  // Surrounding blanks are dropped, so " 12 " reads as 12.
  struct Caso {
    QString texto;
    std::optional<int> numero;
    QString recusa;
  } casos[] = {
      {"4711", 4711, ""},
      {"2147483647", 2147483647, ""},
      {" 12 ", 12, ""},
      {"", std::nullopt, "Atenção! É necessário informar o número do protocolo."},
      {"12a", std::nullopt, "O número do protocolo deverá conter apenas caracteres numéricos."},
      {"2147483648", std::nullopt, "O número do protocolo não poderá ser maior que o valor 2147483647."},
      {"-5", std::nullopt, "O número do protocolo deverá ser maior que zero."},
      {"0", std::nullopt, "O número do protocolo deverá ser maior que zero."},
  };
  for (const auto& c : casos) {
    ProtocoloLido p = LeProtocolo(c.texto);
    EXPECT_EQ(p.numero, c.numero) << c.texto.toStdString();
    // An accepted text has no refusal, which is turned into an empty string here so that both
    // kinds of row compare against the same column.
    EXPECT_EQ(p.recusa ? p.recusa->mensagem : QString(), c.recusa) << c.texto.toStdString();
    if (p.recusa) { EXPECT_EQ(p.recusa->foco, CampoProtocolo::Protocolo); }
  }
}

// ------------------------------------------------------------------ the tab

constexpr int kEmp = 978;

// Company 978 with monitoring on; manifest 9801 (carrier with monitoring, order 98011
// invoiced and transmitted); 9802 with an order not invoiced; 9803 with an invoice not
// transmitted ('G'); 9804 of the same customer twice, one order at a delivery place.
void semeia(const std::string& url) {
  // Shared base rows are inserted with ON CONFLICT DO NOTHING and survive between tests, so a test
  // that changes one must put it back. Invoices, orders and manifests of company 978 are deleted,
  // in that order from dependent to parent, and inserted again, so each test starts with no
  // status, protocol or stored copies on its manifests.
  test::superExec(R"SQL(
    INSERT INTO varno_fin.cidade (id_cidade, codigo, descricao, uf, codigo_municipio_ibge)
      VALUES (9780, 9780, 'Goiânia', 'GO', 5208707) ON CONFLICT DO NOTHING;
    INSERT INTO varno_fin.cep (cep, logradouro, codigo_cidade) VALUES ('74000000', 'Centro', 9780)
      ON CONFLICT DO NOTHING;
    INSERT INTO varno_fis.empresa (codigo_empresa, razao_social, cgc, ramo_atividade, cep)
      VALUES (978, 'Monitora Teste', '78.787.878/0001-78', 'DIST', '74000000') ON CONFLICT DO NOTHING;
    INSERT INTO varno_ven.parametros (codigo_empresa, frete_padrao) VALUES (978, 0) ON CONFLICT DO NOTHING;
    INSERT INTO varno.usuario_empresa (username, codigo_empresa) VALUES ('ADMIN', 978) ON CONFLICT DO NOTHING;
    INSERT INTO varno_ven.parametro_exportacao (codigo_empresa) VALUES (978) ON CONFLICT DO NOTHING;
    INSERT INTO varno_fin.regiao_venda (sequencial_regiao_venda, descricao, codigo_empresa)
      VALUES (9780, 'Região Centro', 978) ON CONFLICT DO NOTHING;
    INSERT INTO varno_ven.entidade (id_entidade, nome, ativa) VALUES (97801, 'TRANSP MONITORA', 1)
      ON CONFLICT DO NOTHING;
    INSERT INTO varno_ven.transportadora (sequencial_transportadora, razao_social, cgc, gerar_conhecimento_transporte,
                                          id_entidade, utiliza_sistema_monitoramento)
      VALUES (97801, 'TRANSP MONITORA', '98.989.898/0001-98', 0, 97801, 1) ON CONFLICT DO NOTHING;
    INSERT INTO varno_fin.cliente (codigo_cliente, razao_social, tipo_pessoa, cgc, endereco, numero, bairro, id_cidade)
      VALUES (97801, 'Mercado Goiás', 'J', '11.111.222/0001-33', 'Rua 1', '100', 'Setor Sul', 9780)
      ON CONFLICT DO NOTHING;
    INSERT INTO varno_ven.local_entrega (sequencial_local_entrega, codigo_cliente, codigo_local, endereco, numero,
                                         bairro, cidade) VALUES (97801, 97801, 'LOJA2', 'Av 2', '200', 'Norte', 'Anápolis')
      ON CONFLICT DO NOTHING;
    DELETE FROM varno_mat.nota_saida WHERE codigo_empresa = 978;
    DELETE FROM varno_ven.pedido WHERE codigo_empresa = 978;
    DELETE FROM varno_ven.romaneio WHERE codigo_empresa = 978;
    INSERT INTO varno_ven.romaneio (sequencial_romaneio, codigo_empresa, data, situacao, transbordo_carga,
                                    possui_romaneio_transbordo, sequencial_transportadora, codigo_modalidade_frete,
                                    local_expedicao, tipo_transporte, sequencial_regiao_venda, placa_veiculo, uf_placa)
    VALUES (9801, 978, CURRENT_DATE + time '07:00', 'A', 0, 0, 97801, 0, 'L', 'PR', 9780, 'GOI1A11', 'GO'),
           (9802, 978, CURRENT_DATE + time '07:10', 'A', 0, 0, 97801, 0, 'L', 'PR', 9780, 'GOI1A12', 'GO'),
           (9803, 978, CURRENT_DATE + time '07:20', 'A', 0, 0, 97801, 0, 'L', 'PR', 9780, 'GOI1A13', 'GO'),
           (9804, 978, CURRENT_DATE + time '07:30', 'A', 0, 0, 97801, 0, 'L', 'PR', 9780, 'GOI1A14', 'GO');
    INSERT INTO varno_ven.pedido (sequencial_pedido, numero_pedido, codigo_empresa, data_emissao, data_entrega,
                                  situacao, sequencial_romaneio, ordem_carregamento, codigo_cliente,
                                  sequencial_local_entrega) VALUES
      (98011, 'M11', 978, CURRENT_DATE, CURRENT_DATE + 1, 'F', 9801, 1, 97801, NULL),
      (98021, 'M21', 978, CURRENT_DATE, CURRENT_DATE + 1, 'A', 9802, 1, 97801, NULL),
      (98031, 'M31', 978, CURRENT_DATE, CURRENT_DATE + 1, 'F', 9803, 1, 97801, NULL),
      (98041, 'M41', 978, CURRENT_DATE, CURRENT_DATE + 1, 'F', 9804, 1, 97801, NULL),
      (98042, 'M42', 978, CURRENT_DATE, CURRENT_DATE + 1, 'F', 9804, 2, 97801, 97801);
    INSERT INTO varno_mat.nota_saida (sequencial_nota_saida, codigo_empresa, nota_saida, serie, sequencial_pedido,
                                      sequencial_romaneio, situacao, valor_total, peso_bruto, peso_liquido, data_saida)
    VALUES (98011, 978, '5001', '1', 98011, 9801, 'I', 100, 10, 9, CURRENT_DATE),
           (98031, 978, '5031', '1', 98031, 9803, 'G', 100, 10, 9, CURRENT_DATE),
           (98041, 978, '5041', '1', 98041, 9804, 'I', 100, 10, 9, CURRENT_DATE),
           (98042, 978, '5042', '1', 98042, 9804, 'I', 50, 5, 4, CURRENT_DATE);
  )SQL");
  // A separate UPDATE, because the INSERT above skips an existing parameter row and would leave
  // the previous run's address in it. The url is that of the double started for the current test.
  test::superExec(
      "UPDATE varno_ven.parametros SET utiliza_monitoramento_viagem = 1, layout_integracao = 'R', "
      "tipo_monitoramento = 'FRIO', web_service_url = '" + url + "', web_service_usuario = 'ravex', "
      "web_service_senha = 'segredo', codigo_cancelamento = 'CAN9' WHERE codigo_empresa = 978");
}

std::string txt1(const std::string& sql) { return db::scalar(sql).asString(); }

class Monitoramento : public ListaRomaneio<> {
 protected:
  // The order matters: the double must be running before semeia stores its url in the company
  // parameters, and the rows must exist before the list for company 978 is opened on them.
  void SetUp() override {
    RomaneioDb::SetUp();
    ravex.start();
    // Limits of 2 and 1.5 seconds keep a call that gets no answer from holding up the test run for
    // long.
    monitoring::setServiceTimeouts({std::chrono::milliseconds(2000), std::chrono::milliseconds(1500)});
    monitoring::setRavexNamespace("http://monitoramento.example/sivirafull/Service.asmx");
    semeia(ravex.url());
    abreLista(978);
  }
  // Undoes SetUp in reverse: the list closes while the double and the database are still there.
  void TearDown() override {
    fechaLista();
    ravex.stop();
    RomaneioDb::TearDown();
  }
  // Opens the editor on one manifest through the list's edit button and runs the driver on its
  // monitoring tab. The editor is modal, so the driver runs from the scripted callback inside the
  // click, and the helper returns only once the editor has closed. Further dialogs that the driver
  // will open are scripted through outras.
  void noEditor(double romaneio, const std::function<void(TF_Romaneio_Detalhe&, TabMonitoramentoRomaneio&)>& driver,
                const std::function<void(ScriptedModalRunner&)>& outras = {}) {
    // A failed ASSERT leaves only this helper, not the calling test, so the checks that follow the
    // call in the test still run.
    ASSERT_TRUE(lista->Q_Romaneio.locate("SEQUENCIAL_ROMANEIO", db::Value(romaneio)));
    ScriptedModalRunner r;
    if (outras) outras(r);
    // Set by the callback and checked after the click. Without it, an editor that never opened
    // would skip all the driver's expectations and the test could still pass.
    bool rodou = false;
    r.once("F_Romaneio_Detalhe", [&](ui::Form& f) {
      rodou = true;
      auto& ed = static_cast<TF_Romaneio_Detalhe&>(f);
      TabMonitoramentoRomaneio* aba = AbaMonitoramento(ed);
      // EXPECT instead of ASSERT, since an early return from the callback would skip the closing
      // code below and leave the modal editor open.
      EXPECT_TRUE(aba);
      if (aba) driver(ed, *aba);
      // The driver may have closed the editor itself. Otherwise a pending edit is dropped and the
      // form ends with cancel, so whatever col() reads afterwards was saved by the tab's own
      // actions and not by confirming the editor.
      if (ed.isVisible()) {
        if (lista->Q_Romaneio.isEditing()) lista->Q_Romaneio.cancel();
        ed.setModalResult(ui::mrCancel);
      }
    });
    lista->B_Altera->click();
    EXPECT_TRUE(rodou);
    r.verify();
  }
  static std::string log(TabMonitoramentoRomaneio& aba) { return aba.richProgresso->toPlainText().toStdString(); }
  static bool contem(const std::string& s, const std::string& parte) { return s.find(parte) != std::string::npos; }
  // Reads straight from the database, past the list and the editor. The text c goes into the
  // SELECT as it is, so an expression such as NVL(...) works too. The cast to int makes the key
  // 9801, where std::to_string on the double would give 9801.000000.
  std::string col(double rom, const char* c) {
    return txt1("SELECT " + std::string(c) + " FROM VARNO_VEN.ROMANEIO WHERE SEQUENCIAL_ROMANEIO = " +
                std::to_string(static_cast<int>(rom)));
  }
  // GoogleTest builds a new fixture object for every test, so the recorded calls and the set
  // answer do not carry over from one test to the next.
  doubles::RavexServiceDouble ravex;
};

TEST_F(Monitoramento, TabShownWithButtonsAndActivatingItEmptiesTheLog) {
  noEditor(9801, [&](TF_Romaneio_Detalhe& ed, TabMonitoramentoRomaneio& aba) {
    auto& abas = ed.componentRef<QTabWidget>("PageControl1");
    EXPECT_TRUE(abas.isTabVisible(abas.indexOf(&ed.componentRef<QWidget>("TabMonitoramento"))));
    EXPECT_TRUE(aba.btnEnvia->isEnabled());
    EXPECT_TRUE(aba.btnMarcarEnviado->isEnabled());
    EXPECT_FALSE(aba.btnCancelar->isEnabled());
    EXPECT_FALSE(aba.btnExportarXMLRetorno->isEnabled());
    EXPECT_TRUE(aba.edtProtocoloMonitoramento->isReadOnly());
    // Old text is planted first, so that the empty log after switching tabs proves the clearing
    // and not merely a log that was never written.
    aba.richProgresso->setPlainText("antigo");
    abas.setCurrentWidget(&ed.componentRef<QWidget>("TabMonitoramento"));
    EXPECT_EQ(log(aba), "");
    // The progress dots: one more each second.
    aba.timerTag = 0;
    // The handler is called directly, so the test need not wait for real seconds. Starting from
    // tag 0, the first call adds a line with one dot and the second a line with two.
    aba.Timer1Timer();
    aba.Timer1Timer();
    EXPECT_EQ(log(aba), ".\n..");
  });
  EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
}

TEST_F(Monitoramento, PendingOrdersOrInvoicesStopTheSend) {
  // Order M21 has situation 'A' and no invoice, so the pre-check stops on the order.
  noEditor(9802, [&](TF_Romaneio_Detalhe&, TabMonitoramentoRomaneio& aba) {
    aba.btnEnvia->click();
    EXPECT_TRUE(contem(log(aba), "Iniciando o envio do XML da Viagem..."));
    EXPECT_TRUE(contem(log(aba), "todos os pedidos estejam faturados e as notas fiscais transmitidas."));
    EXPECT_TRUE(contem(log(aba), "Pedidos pendentes: M21")) << log(aba);
    EXPECT_TRUE(contem(aba.richProgresso->toHtml().toStdString(), "#ff0000"));
  });
  // Here the order is invoiced ('F') and passes. What stops the send is invoice 5031, which is
  // still in situation 'G'.
  noEditor(9803, [&](TF_Romaneio_Detalhe&, TabMonitoramentoRomaneio& aba) {
    aba.btnEnvia->click();
    EXPECT_TRUE(contem(log(aba), "Notas Fiscais pendentes: 5031")) << log(aba);
  });
  // The pre-check has to come before any contact with the service, so neither attempt may reach
  // the double.
  EXPECT_TRUE(ravex.calls().empty());
  // NVL turns a null column into 'nada': a send stopped by the pre-check must not store a copy of
  // the trip either.
  EXPECT_EQ(col(9802, "NVL(XML_ENVIO_MONITORAMENTO, 'nada')"), "nada");
}

TEST_F(Monitoramento, AcceptedSendSetsStatusAndProtocolRefusedKeepsIt) {
  // An answer id of 0 means the service refused the trip. A positive id, such as 4711 further
  // down, means it was accepted and becomes the protocol.
  ravex.setAnswer(0, "Placa não cadastrada");
  noEditor(9801, [&](TF_Romaneio_Detalhe& ed, TabMonitoramentoRomaneio& aba) {
    aba.btnEnvia->click();
    EXPECT_TRUE(contem(log(aba), "Erro: 0 - Placa não cadastrada")) << log(aba);
    EXPECT_EQ(ed.MainTable->fieldByName("STATUS_MONITORAMENTO").asString(), "");
    EXPECT_TRUE(aba.btnEnvia->isEnabled());
  });
  // A refused send still replaces the copies.
  EXPECT_TRUE(contem(col(9801, "XML_RETORNO_MONITORAMENTO"), "<Id>0</Id>"));
  // Passes for a null status as well as for 'P', as both mean pending and leave the manifest free
  // to be sent again.
  EXPECT_EQ(col(9801, "NVL(STATUS_MONITORAMENTO, 'P')"), "P");

  ravex.setAnswer(4711, "Viagem importada");
  noEditor(9801, [&](TF_Romaneio_Detalhe& ed, TabMonitoramentoRomaneio& aba) {
    aba.btnEnvia->click();
    EXPECT_TRUE(contem(log(aba), "Envio do XML Concluído!")) << log(aba);
    EXPECT_TRUE(contem(log(aba), "4711 - Viagem importada"));
    db::Dataset& r = *ed.MainTable;
    EXPECT_EQ(r.fieldByName("STATUS_MONITORAMENTO").asString(), "A");
    EXPECT_EQ(r.fieldByName("PROTOCOLO_ENVIO_MONI").asString(), "4711");
    EXPECT_EQ(r.fieldByName("SITUACAO_INTEGRACAO").asString(), "Integrado");
    // The send saves its result but must leave the dataset in edit state, so the user can go on
    // working in the open editor.
    EXPECT_EQ(r.state(), db::DatasetState::Edit);
    EXPECT_FALSE(aba.btnEnvia->isEnabled());
    EXPECT_TRUE(aba.btnCancelar->isEnabled());
    EXPECT_TRUE(aba.edtProtocoloMonitoramento->isReadOnly());
  });
  // The editor was closed with cancel, so these values show that the send itself saved them.
  EXPECT_EQ(col(9801, "STATUS_MONITORAMENTO"), "A");
  EXPECT_EQ(col(9801, "PROTOCOLO_ENVIO_MONI"), "4711");
  EXPECT_EQ(col(9801, "USUARIO_ENVIO_MONITORAMENTO"), "ADMIN");
  EXPECT_TRUE(contem(col(9801, "XML_ENVIO_MONITORAMENTO"), "<Viagem>"));
  EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();

  // Cancelled by the service: status 'C' with date and user.
  ravex.setAnswer(5, "Viagem cancelada");
  noEditor(9801, [&](TF_Romaneio_Detalhe&, TabMonitoramentoRomaneio& aba) {
    // Prompts must be scripted before the click, because the question is asked and answered while
    // the click is still being handled.
    prompts->expect("Deseja cancelar a Integração da Viagem?", ui::mrYes);
    aba.btnCancelar->click();
    EXPECT_TRUE(contem(log(aba), "Integração Viagem Cancelada! 5 - Viagem cancelada")) << log(aba);
    EXPECT_FALSE(aba.btnCancelar->isEnabled());
  });
  EXPECT_EQ(col(9801, "STATUS_MONITORAMENTO"), "C");
  EXPECT_EQ(col(9801, "USUARIO_CANCELAMENTO_MONI"), "ADMIN");
  auto calls = ravex.calls();
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls.back().operation, "CancelarViagem");
  // The request carries the protocol stored by the earlier send, which is how the service is told
  // which trip to cancel.
  EXPECT_TRUE(contem(calls.back().body, "4711"));
  EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
}

TEST_F(Monitoramento, MarkSentAcceptsOnlyAPositiveProtocolThatFits) {
  // Builds one refused attempt: type the text, confirm, expect the given message and kind, and
  // find the dialog still open for correction. The inner lambda copies its captures because it
  // runs after this one has returned and its reference parameters are gone.
  auto tenta = [&](const QString& texto, const QString& recusa, ui::MsgKind tipo) {
    return [=](ui::Form& f) {
      auto& d = static_cast<TF_RomaneioDetalheMonitoramento&>(f);
      ScriptedPrompts p;
      d.edtProtocolo->setText(texto);
      p.expect(recusa, ui::mrOk, tipo);
      d.B_Confirmar->click();
      EXPECT_TRUE(d.isVisible());
    };
  };
  noEditor(
      9801,
      [&](TF_Romaneio_Detalhe& ed, TabMonitoramentoRomaneio& aba) {
        // Answering no must not open the protocol dialog. That dialog is scripted for a single
        // opening, which the yes answer below needs.
        prompts->expect("Deseja marcar como enviado o romaneio?", ui::mrNo);
        aba.btnMarcarEnviado->click();
        prompts->expect("Deseja marcar como enviado o romaneio?", ui::mrYes);
        aba.btnMarcarEnviado->click();
        EXPECT_EQ(ed.MainTable->fieldByName("STATUS_MONITORAMENTO").asString(), "M");
        EXPECT_EQ(ed.MainTable->fieldByName("PROTOCOLO_ENVIO_MONI").asString(), "2147483647");
        EXPECT_EQ(ed.MainTable->fieldByName("SITUACAO_INTEGRACAO").asString(), "Enviado Manualmente");
        EXPECT_TRUE(contem(log(aba), "Romaneio Integrado!"));
        EXPECT_FALSE(aba.edtProtocoloMonitoramento->isReadOnly());  // 'M' keeps the protocol editable
        EXPECT_TRUE(aba.btnCancelar->isEnabled());
        // The global form pointer must be null again once the dialog has closed, so nothing can
        // reach a dialog that is gone.
        EXPECT_EQ(F_RomaneioDetalheMonitoramento, nullptr);
      },
      [&](ScriptedModalRunner& r) {
        // All four refusals happen in one opening of the dialog, each with its own message kind:
        // information for letters, warning for a number out of range, error for an empty field.
        // The fifth text is valid, and confirming it ends the dialog.
        r.once("F_RomaneioDetalheMonitoramento", [&](ui::Form& f) {
          auto& d = static_cast<TF_RomaneioDetalheMonitoramento&>(f);
          tenta("12a", "O número do protocolo deverá conter apenas caracteres numéricos.", ui::MsgKind::Information)(f);
          tenta("-5", "O número do protocolo deverá ser maior que zero.", ui::MsgKind::Warning)(f);
          tenta("2147483648", "O número do protocolo não poderá ser maior que o valor 2147483647.",
                ui::MsgKind::Warning)(f);
          tenta("", "Atenção! É necessário informar o número do protocolo.", ui::MsgKind::Error)(f);
          d.edtProtocolo->setText("2147483647");
          d.B_Confirmar->click();
        });
      });
  EXPECT_EQ(col(9801, "STATUS_MONITORAMENTO"), "M");
  EXPECT_EQ(col(9801, "PROTOCOLO_ENVIO_MONI"), "2147483647");
  EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
}

TEST_F(Monitoramento, ExportWritesTheStoredCopyOrOffersToRebuildIt) {
  QTemporaryDir dir;
  const QString envio = dir.filePath("viagem.xml"), retorno = dir.filePath("retorno.xml");
  test::superExec("UPDATE varno_ven.romaneio SET xml_envio_monitoramento = '<guardado/>', "
                  "status_monitoramento = 'A' WHERE sequencial_romaneio = 9801");
  // The row was changed behind the list's back, so the list has to search again before the editor
  // is opened on it. The same is done after the later status change to 'P'.
  lista->componentRef<QToolButton>("B_Localiza").click();
  noEditor(9801, [&](TF_Romaneio_Detalhe&, TabMonitoramentoRomaneio& aba) {
    // No answer copy yet.
    aba.btnExportarXMLRetorno->click();
    EXPECT_TRUE(contem(log(aba), "Não foi localizado o Arquivo de Retorno! ")) << log(aba);
    prompts->expectSaveFile(envio);
    aba.btnExportarXMLEnvio->click();
    EXPECT_TRUE(contem(log(aba), "Arquivo XML da Viagem gerado com sucesso! " + envio.toStdString())) << log(aba);
    // The progress timer must have stopped once the export is done, or dots would keep being added
    // below the final message.
    EXPECT_FALSE(aba.Timer1->isActive());
    // The answer copy is written while the editor is already open and nothing is reloaded, so the
    // export has to fetch it from the database at the moment of the click.
    test::superExec("UPDATE varno_ven.romaneio SET xml_retorno_monitoramento = '<resposta/>' "
                    "WHERE sequencial_romaneio = 9801");
    prompts->expectSaveFile(retorno);
    aba.btnExportarXMLRetorno->click();
    EXPECT_TRUE(contem(log(aba), "Arquivo Retorno XML da Viagem gerado com sucesso! " + retorno.toStdString()))
        << log(aba);
  });
  QFile f(envio);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  // The line break at the end comes from the export, as the stored text has none.
  EXPECT_EQ(f.readAll(), "<guardado/>\n");  // sent: the stored copy, not rebuilt

  // Pending with a stored copy: asked; declining writes nothing and reports nothing.
  test::superExec("UPDATE varno_ven.romaneio SET status_monitoramento = 'P' WHERE sequencial_romaneio = 9801");
  lista->componentRef<QToolButton>("B_Localiza").click();
  const QString novo = dir.filePath("novo.xml");
  noEditor(9801, [&](TF_Romaneio_Detalhe&, TabMonitoramentoRomaneio& aba) {
    aba.richProgresso->clear();  // the editor and its tab live on between openings
    // Both prompts are expected whichever answer is given, so a file name is asked for even when
    // the rebuild is declined. The check below that the file does not exist shows that choosing a
    // name alone creates nothing.
    prompts->expectSaveFile(novo);
    prompts->expect("Deseja regerar o arquivo Viagem XML?", ui::mrNo);
    aba.btnExportarXMLEnvio->click();
    EXPECT_FALSE(contem(log(aba), "gerado com sucesso"));
    EXPECT_FALSE(QFile::exists(novo));
    prompts->expectSaveFile(novo);
    prompts->expect("Deseja regerar o arquivo Viagem XML?", ui::mrYes);
    aba.btnExportarXMLEnvio->click();
    EXPECT_TRUE(contem(log(aba), "Arquivo XML da Viagem gerado com sucesso! ")) << log(aba);
    EXPECT_FALSE(aba.btnExportarXMLRetorno->isEnabled());  // pending: no answer export
  });
  QFile n(novo);
  ASSERT_TRUE(n.open(QIODevice::ReadOnly));
  // The stored copy was only '<guardado/>', so finding a Viagem element proves that the file was
  // built anew.
  EXPECT_TRUE(n.readAll().contains("<Viagem>"));
  EXPECT_TRUE(contem(col(9801, "XML_ENVIO_MONITORAMENTO"), "<Viagem>"));  // the rebuilt copy is stored
  QFile r(retorno);
  ASSERT_TRUE(r.open(QIODevice::ReadOnly));
  EXPECT_EQ(r.readAll(), "<resposta/>\n");
  EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
}

// ------------------------------------------------------------------ the trip

TEST_F(Monitoramento, ATripWithoutItsHeaderIsRefusedNotSentEmpty) {
  // No seeded postal code row matches 99999999, so the company's address lookup finds nothing and
  // the trip header cannot be built.
  test::superExec("UPDATE varno_fis.empresa SET cep = '99999999' WHERE codigo_empresa = 978");
  monitoring::EnvioViagem r = monitoring::EnviarViagemMonitoramento(*conn, false, 9801, 978);
  // -1 marks a trip that failed before the service answered, as distinct from the 0 of a refusal
  // by the service. The empty call list below confirms that nothing was sent.
  EXPECT_EQ(r.idViagem, -1);
  EXPECT_TRUE(contem(r.mensagem, "Falha no envio do XML. Erro: Não foi possível montar a viagem do romaneio 9801"))
      << r.mensagem;
  EXPECT_TRUE(ravex.calls().empty());
  // The company row outlives the test and semeia does not overwrite it, so without this reset the
  // later tests would find no trip header either.
  test::superExec("UPDATE varno_fis.empresa SET cep = '74000000' WHERE codigo_empresa = 978");
}

TEST_F(Monitoramento, EachInvoiceCountsOnceInTheTrip) {
  // Manifest 9804 has two orders of one customer: M41 without a delivery place and M42 with place
  // 97801. They must become two deliveries, each with its own invoice.
  std::string xml = monitoring::GerarXMLViagem(*conn, "", 9804, 978);
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_string(xml.c_str()));
  // pugixml returns an empty node for a missing child, so a wrong path does not crash here but
  // shows up below as zero deliveries.
  auto v = doc.document_element().child("Body").child("ImportarViagem").child("Viagem");
  std::vector<std::string> numeros;
  int entregas = 0;
  for (auto e : v.child("Entregas").children("Entrega")) {
    ++entregas;
    for (auto n : e.child("NotasFiscais").children("NotaFiscal")) numeros.push_back(n.child("Numero").text().get());
  }
  EXPECT_EQ(entregas, 2);
  // Vector equality checks order as well as content, so 5041 of the first loaded order must come
  // before 5042 of the second.
  EXPECT_EQ(numeros, (std::vector<std::string>{"5041", "5042"}));
  // 100 from invoice 5041 plus 50 from 5042. If both invoices were listed under both deliveries,
  // there would be four numbers and a total of 300.
  EXPECT_STREQ(v.child("Valor").text().get(), "150");
}

}  // namespace
