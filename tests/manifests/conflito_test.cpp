// Two users on one manifest: a save over the other user's change is refused and writes
// nothing; what the user's own session changed (the stored warehouse file, the monitoring
// messages, an earlier save of the same editor) never counts as a conflict.
#include <QToolButton>

#include "Fixture.h"
#include "manifests/U_Romaneio.h"
#include "manifests/U_Romaneio_Arquivo.h"
#include "manifests/U_Romaneio_Detalhe.h"
#include "monitoring/Monitoramento.h"
#include "platform/db/DbError.h"
#include "platform/ui/testing/ScriptedPrompts.h"

using namespace varno;
using namespace varno::manifests;
using namespace varno::manifests::test_support;
using varno::uitest::ScriptedModalRunner;
using varno::uitest::ScriptedPrompts;

namespace {

constexpr double kRomaneio = 97660;

void semeia() {
  semeiaEmpresa(976, "Conflito Teste", "99.999.976/0001-99");
  test::superExec(R"SQL(
    INSERT INTO varno_ven.entidade (id_entidade, nome, ativa) VALUES (97603, 'Transportes Conflito', 1)
      ON CONFLICT DO NOTHING;
    INSERT INTO varno_ven.transportadora (sequencial_transportadora, razao_social, cgc, gerar_conhecimento_transporte,
                                          id_entidade, utiliza_sistema_monitoramento)
      VALUES (97612, 'TRANSPORTES CONFLITO', '33.333.976/0001-33', 0, 97603, 0) ON CONFLICT DO NOTHING;
    DELETE FROM varno_ven.romaneio WHERE codigo_empresa = 976;
    INSERT INTO varno_ven.romaneio (sequencial_romaneio, codigo_empresa, data, situacao, transbordo_carga,
                                    sequencial_transportadora, codigo_modalidade_frete, local_expedicao,
                                    possui_romaneio_transbordo, tipo_transporte, liberado, observacoes)
      VALUES (97660, 976, CURRENT_DATE + time '08:00', 'A', 0, 97612, 0, 'L', 0, 'PR', 0, 'CARGA');
  )SQL");
}

class Conflito : public ListaRomaneio<> {
 protected:
  void SetUp() override {
    RomaneioDb::SetUp();
    semeia();
    // The other workstation: its own session of the same login.
    outra = std::make_unique<db::Connection>("Outra");
    outra->setParamLines({"SERVER NAME=" + test::host() + ":" + test::port(),
                          "DATABASE NAME=" + test::databaseName(), "USER NAME=ADMIN",
                          "PASSWORD=" + test::password("ADMIN")});
    outra->open();
    abreLista(976);
  }
  void TearDown() override {
    fechaLista();
    outra.reset();
    RomaneioDb::TearDown();
  }
  db::Query& R() { return lista->Q_Romaneio; }
  void noEditor(const std::function<void(TF_Romaneio_Detalhe&)>& driver) {
    ListaRomaneio<>::noEditor(kRomaneio, driver);
  }
  void naOutra(const std::string& sql) {
    db::Query q(*outra);
    q.sql().setText(sql);
    q.execSql();
  }
  static std::string coluna(const char* c) {
    return txt(std::string("SELECT ") + c + " FROM varno_ven.romaneio WHERE sequencial_romaneio = 97660");
  }
  std::unique_ptr<db::Connection> outra;
};

TEST_F(Conflito, TheSecondSaveIsRefusedAndTheFirstUsersCancellationStands) {
  noEditor([&](TF_Romaneio_Detalhe& ed) {
    R().fieldByName("OBSERVACOES").setAsString("CARGA CONFERIDA");
    R().fieldByName("LIBERADO").setAsFloat(1);
    // Meanwhile the other user cancels the manifest from the list.
    naOutra(
        "UPDATE VARNO_VEN.ROMANEIO SET USUARIO_CANCELAMENTO = USER, DATA_CANCELAMENTO = SYSDATE,\n"
        "       ID_MOTIVO_CANCELAMENTO = NULL, SITUACAO = 'C'\n"
        " WHERE SEQUENCIAL_ROMANEIO = 97660");
    ed.B_Grava->click();
    // The editor stays open with the typed values for the user to redo.
    EXPECT_TRUE(ed.isVisible());
    EXPECT_EQ(R().state(), db::DatasetState::Edit);
    EXPECT_EQ(R().fieldByName("OBSERVACOES").asString(), "CARGA CONFERIDA");
    // Leaving without saving drops the refused change.
    ScriptedPrompts p;
    p.expect("Dados alterados. Deseja gravar o registro?", ui::mrNo);
    ed.setModalResult(ui::mrCancel);
    EXPECT_FALSE(ed.isVisible());
  });
  EXPECT_FALSE(R().updatesPending());
  ASSERT_EQ(errors.size(), 1) << errors.join("\n").toStdString();
  EXPECT_EQ(errors.at(0).toStdString(), db::kMsgRegistroAlterado);
  EXPECT_EQ(coluna("situacao"), "C");
  EXPECT_EQ(coluna("observacoes"), "CARGA");
  EXPECT_EQ(coluna("liberado"), "0");
  EXPECT_EQ(coluna("usuario_cancelamento"), "ADMIN");
}

TEST_F(Conflito, WhatTheUsersOwnSessionChangedIsNoConflict) {
  noEditor([&](TF_Romaneio_Detalhe& ed) {
    // The warehouse file and the monitoring messages are stored on the row by the editor's
    // own buttons, outside the row being edited.
    GravarArquivoGerado(*conn, kRomaneio, "ARQUIVO DO ARMAZEM");
    monitoring::GravarXMLMonitoramento(*conn, "<envio/>", false, kRomaneio);
    // A column this save does not write, changed by the other user: nothing of it is lost.
    naOutra("UPDATE varno_ven.romaneio SET xml_retorno_monitoramento = '<retorno/>' WHERE sequencial_romaneio = 97660");
    // Saved once and edited again (as the assembly button does), then saved again.
    R().fieldByName("OBSERVACOES").setAsString("PRIMEIRA");
    ed.Grava();
    ed.Altera();
    R().fieldByName("OBSERVACOES").setAsString("SEGUNDA");
    R().fieldByName("LIBERADO").setAsFloat(1);
    ed.B_Grava->click();
    EXPECT_FALSE(ed.isVisible());
  });
  EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
  EXPECT_EQ(coluna("observacoes"), "SEGUNDA");
  EXPECT_EQ(coluna("liberado"), "1");
  EXPECT_EQ(coluna("situacao"), "A");
  EXPECT_EQ(coluna("xml_envio_monitoramento"), "<envio/>");
  EXPECT_EQ(coluna("xml_retorno_monitoramento"), "<retorno/>");
  EXPECT_EQ(num("SELECT COUNT(*) FROM varno_ven.romaneio WHERE sequencial_romaneio = 97660 AND arquivo_gerado IS NOT NULL"),
            1);
}

// The certificates tab writes each certificate as it is posted or deleted, never over what
// another desk changed or deleted meanwhile: refused, and the tab shows what it read.
TEST_F(Conflito, ACertificateChangedOrDeletedMeanwhileIsNotOverwritten) {
  test::superExec("DELETE FROM varno_ven.romaneio_certificado WHERE sequencial_romaneio = 97660;"
                  "INSERT INTO varno_ven.romaneio_certificado (id_romaneio_certificado, sequencial_romaneio, "
                  "certificado_sanitario_nacional) VALUES (97661, 97660, 'CSN-1'), (97662, 97660, 'CSN-2')");
  noEditor([&](TF_Romaneio_Detalhe& ed) {
    db::Query& c = ed.Q_Certificado;
    ASSERT_EQ(c.recordCount(), 2);
    naOutra("UPDATE VARNO_VEN.ROMANEIO_CERTIFICADO SET CERTIFICADO_SANITARIO_NACIONAL = 'CSN-1B' "
            "WHERE ID_ROMANEIO_CERTIFICADO = 97661");
    naOutra("DELETE FROM VARNO_VEN.ROMANEIO_CERTIFICADO WHERE ID_ROMANEIO_CERTIFICADO = 97662");
    ASSERT_TRUE(c.locate("ID_ROMANEIO_CERTIFICADO", db::Value(97661.0)));
    c.edit();
    c.fieldByName("CERTIFICADO_SANITARIO_NACIONAL").setAsString("CSN-1A");
    EXPECT_THROW(c.post(), db::ConflictError);
    EXPECT_EQ(c.fieldByName("CERTIFICADO_SANITARIO_NACIONAL").asString(), "CSN-1");
    ASSERT_TRUE(c.locate("ID_ROMANEIO_CERTIFICADO", db::Value(97662.0)));
    c.edit();
    c.fieldByName("CERTIFICADO_SANITARIO_NACIONAL").setAsString("CSN-2A");
    EXPECT_THROW(c.post(), db::ConflictError);
    EXPECT_FALSE(c.updatesPending());
  });
  EXPECT_EQ(txt("SELECT STRING_AGG(certificado_sanitario_nacional, ',') FROM varno_ven.romaneio_certificado "
                "WHERE sequencial_romaneio = 97660"),
            "CSN-1B");
}

}  // namespace
