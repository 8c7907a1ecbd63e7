/*
 * Checks how the dialog judges the customers of one shipping manifest against the tax registry,
 * using a seeded database and a service double in place of the registry. Tests set the manifest
 * number and run the query directly, or enter through the method that first decides whether a
 * check is needed. They then compare the coloured result lines, the blocked flag and the unchecked
 * counter with the status columns, occurrences and blocking rows written to the database. The last
 * test covers the release of unchecked orders, which depends on a user right and a password.
 */
#include <gtest/gtest.h>

#include <QDate>
#include <QLineEdit>
#include <map>

#include "LookupFixture.h"
#include "TestDb.h"
#include "lookup/U_ExpedicaoNovoConsultaClienteSefaz.h"
#include "lookup/U_SEFAZ.h"
#include "platform/db/Query.h"
#include "platform/ui/Abort.h"
#include "platform/ui/testing/ScriptedPrompts.h"

using namespace varno;
using namespace varno::lookup;
using doubles::Cadastro;
using doubles::EdocServiceDouble;
using lookuptest::LookupDb;

namespace {

// Green marks enabled or exempt customers and red marks blocked ones and failed rows. Black is
// used for the frame and for a customer who could not be checked but is not blocked.
const QColor kPreto(0, 0, 0), kVerde(0, 0x80, 0), kVermelho(0xFF, 0, 0);
// Compared as a whole string, so the widths must agree with the rows. The customer cell, for
// example, holds an 8-wide code, a hyphen and 22 characters of name, which makes 31 dashes.
const QString kRegua = "+--------+-------------------------------+-----------------+------------+";

// Builds an answer with exactly one registration. Just the CNPJ and cSit vary between callers: "1"
// leads to HABILITADO and "0" to BLOQUEADO in the rows expected below.
std::string registro(const std::string& cnpj, const std::string& cSit) {
  Cadastro c;
  c.cSit = cSit;
  c.CNPJ = cnpj;
  c.xNome = "CLIENTE " + cnpj;
  c.IE = "1";
  c.UF = "SP";
  c.xLgr = "RUA A";
  c.nro = "1";
  c.xBairro = "B";
  c.xMun = "SAO PAULO";
  c.CEP = "01001000";
  return EdocServiceDouble::registryAnswer("111", "Consulta cadastro com uma ocorrência", "SP", {c});
}

// Every test starts from the same rows, because SetUp deletes its own id ranges and inserts them
// again. The expected texts, counts and codes in the tests depend on this seed, so a changed row
// usually means changed expectations too.
class ConsultaClienteSefaz : public LookupDb {
 protected:
  void SetUp() override {
    LookupDb::SetUp();
    // Rows that refer to customers, manifests and categories are deleted before the rows they
    // refer to. Category 9101 leaves the check flag NULL and is still checked, 9102 switches it
    // off with 0, and 9103 adds the remittance customer. Manifest 7001 carries the main scenario,
    // 7002 and 7003 vary the shipping place, and 7004 has one order whose category asks for no
    // check.
    test::superExec(R"SQL(
      DELETE FROM varno_fin.ocorrencia_cliente WHERE codigo_cliente BETWEEN 5001 AND 5099;
      DELETE FROM varno_fin.historico_bloqueio_cliente WHERE codigo_cliente BETWEEN 5001 AND 5099;
      DELETE FROM varno_ven.pedido WHERE sequencial_pedido BETWEEN 70000 AND 79999;
      DELETE FROM varno_ven.romaneio WHERE sequencial_romaneio BETWEEN 7000 AND 7999;
      DELETE FROM varno_fin.cliente WHERE codigo_cliente BETWEEN 5001 AND 5099;
      DELETE FROM varno_ven.categoria_pedido WHERE sequencial_categoria_pedido BETWEEN 9101 AND 9199;
      INSERT INTO varno_ven.categoria_pedido (sequencial_categoria_pedido, descricao, consulta_sit_cliente_sefaz,
                                              gerar_nota_remessa) VALUES
        (9101, 'VENDA', NULL, NULL), (9102, 'SEM CONSULTA', 0, 0), (9103, 'CONTA E ORDEM', 1, 1);
      INSERT INTO varno_fin.cliente (codigo_cliente, razao_social, nome_fantazia, tipo_pessoa, cgc, uf) VALUES
        (5001, 'C1', 'HABILITADO COM NOME MUITO LONGO', 'J', '01.000.000/0001-01', 'SP'),
        (5002, 'C2', 'INATIVO', 'J', '02000000000102', 'SP'),
        (5003, 'C3', NULL, 'F', '123.456.789-09', 'SP'),
        (5004, 'C4', 'BLOQUEADO ANTES', 'J', '04000000000104', 'SP'),
        (5005, 'C5', 'ISENTO', 'J', '05000000000105', 'SP'),
        (5006, 'C6', 'FALHA', 'J', '06000000000106', 'SP'),
        (5007, 'C7', 'REMESSA', 'J', '07000000000107', 'SP'),
        (5008, 'C8', 'DESBLOQUEADO', 'J', '08000000000108', 'SP');
      -- 5004: the latest date has two rows, the higher id says 'B'; 5008: the higher id says 'D'.
      INSERT INTO varno_fin.historico_bloqueio_cliente (id_historico_bloqueio, codigo_cliente, data, tipo) VALUES
        (900001, 5004, '2026-01-01 10:00:00', 'D'),
        (900003, 5004, '2026-02-01 10:00:00', 'B'),
        (900002, 5004, '2026-02-01 10:00:00', 'D'),
        (900004, 5008, '2026-01-01 10:00:00', 'B'),
        (900006, 5008, '2026-02-01 10:00:00', 'D'),
        (900005, 5008, '2026-02-01 10:00:00', 'B');
      INSERT INTO varno_ven.romaneio (sequencial_romaneio, codigo_empresa, data, local_expedicao) VALUES
        (7001, 901, current_date, 'L'), (7002, 901, current_date, 'M'), (7003, 901, current_date, NULL),
        (7004, 901, current_date, 'L');
      INSERT INTO varno_ven.pedido (sequencial_pedido, codigo_empresa, data_emissao, codigo_cliente,
                                    codigo_cliente_remessa, sequencial_categoria_pedido, sequencial_romaneio,
                                    local_expedicao) VALUES
        (70011, 901, current_date, 5001, NULL, 9101, 7001, 'L'),
        (70012, 901, current_date, 5002, NULL, 9101, 7001, 'L'),
        (70013, 901, current_date, 5003, NULL, 9101, 7001, 'L'),
        (70014, 901, current_date, 5004, NULL, 9101, 7001, 'L'),
        (70015, 901, current_date, 5005, NULL, 9101, 7001, 'L'),
        (70016, 901, current_date, 5006, NULL, 9101, 7001, 'L'),
        (70017, 901, current_date, 5001, 5007, 9103, 7001, 'L'),
        (70018, 901, current_date, 5008, NULL, 9102, 7001, 'L'),
        (70019, 901, current_date, 5008, NULL, 9101, 7001, 'L'),
        (70020, 901, current_date, 5004, NULL, 9101, 7001, 'L'),
        (70021, 901, current_date, 5001, NULL, 9101, 7002, 'L'),
        (70022, 901, current_date, 5002, NULL, 9101, 7002, 'A'),
        (70031, 901, current_date, 5001, NULL, 9101, 7003, 'L'),
        (70041, 901, current_date, 5002, NULL, 9102, 7004, 'L');
      DELETE FROM varno_rh.funcionario WHERE username = 'ADMIN';
      INSERT INTO varno_rh.funcionario (codigo_funcionario, nome, username, codigo_empresa, libera_pedido_sem_sintegra)
        VALUES (99001, 'Administrador', 'ADMIN', 901, 0);
    )SQL");
    // The key has the punctuation stored in the customer row, so the number must reach the service
    // as stored. Customer 5005 gets no answer here on purpose: that is the row expected to come
    // out as ISENTO. 5003 and 5004 need none, as they are not queried.
    edoc.setAnswer("01.000.000/0001-01", "SP", registro("01000000000101", "1"));
    edoc.setAnswer("02000000000102", "SP", registro("02000000000102", "0"));
    edoc.setAnswer("06000000000106", "SP", EdocServiceDouble::exceptionAnswer("Falha ao consultar a SEFAZ"));
    edoc.setAnswer("07000000000107", "SP", registro("07000000000107", "1"));
    edoc.setAnswer("08000000000108", "SP", registro("08000000000108", "1"));
    dlg = std::make_unique<TF_ExpedicaoNovoConsultaClienteSefaz>();
    // A one-second read limit keeps the time-out case short.
    F_SEFAZ->readTimeoutMs = 1000;
  }
  // The line of an order (and the row's customer), with its colour.
  std::pair<QString, QColor> linha(int pedido, int cliente) {
    // Both numbers are needed, since order 70017 yields one line for customer 5001 and another for
    // 5007. Padding to eight places gives "|   70011|    5001-" for the first order, and the
    // trailing hyphen closes the customer code.
    QString prefixo = QString::asprintf("|%8d|%8d-", pedido, cliente);
    for (const auto& l : dlg->linhasResultado())
      if (l.first.startsWith(prefixo)) return l;
    // Records the failure without ending the test, so the remaining rows are still compared; the
    // empty pair returned next then fails the caller's comparison as well.
    ADD_FAILURE() << "no line for " << pedido << "/" << cliente;
    return {};
  }
  // An order whose status was not written reads as an empty string, because the seed leaves both
  // status columns out. Tests use that to tell "left alone" from "N", which means a check was
  // tried and failed.
  std::string situacao(int pedido, const char* coluna = "SITUACAO_SEFAZ_EXPEDICAO") {
    return value("SELECT " + std::string(coluna) + " FROM VARNO_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO = " +
                 std::to_string(pedido))
        .asString();
  }
  // SetUp clears the occurrences of these customers, so the number covers what the current test
  // has caused, including all passes of a loop inside it.
  long long ocorrencias(int cliente) {
    return count("SELECT COUNT(*) FROM VARNO_FIN.OCORRENCIA_CLIENTE WHERE CODIGO_CLIENTE = " +
                 std::to_string(cliente));
  }
  std::unique_ptr<TF_ExpedicaoNovoConsultaClienteSefaz> dlg;
};

TEST_F(ConsultaClienteSefaz, EachRowIsJudgedRecordedAndShown) {
  dlg->romaneioConsulta = 7001;
  dlg->executaConsultaSefaz();

  const auto& linhas = dlg->linhasResultado();
  // Three heading lines, ten rows and the closing rule. Manifest 7001 has ten orders; 70018 drops
  // out because of its category, and 70017 counts twice, once for the customer and once for the
  // remittance customer. A wrong size stops the test here, before the fixed indexes below are
  // used.
  ASSERT_EQ(linhas.size(), 3u + 10u + 1u);
  EXPECT_EQ(linhas[0], std::make_pair(kRegua, kPreto));
  EXPECT_EQ(linhas[1].first, QString("| PEDIDO | CLIENTE                       | SITUAÇÃO SEFAZ  |  BLOQUEADO |"));
  EXPECT_EQ(linhas[2].first, kRegua);
  EXPECT_EQ(linhas.back(), std::make_pair(kRegua, kPreto));

  // The last two fields are the expected status codes of the order for its customer and for its
  // remittance customer. "H" covers enabled, exempt and the individual 5003, "B" is newly blocked,
  // "N" is a failed query, and empty means nothing was written, as for 5004, which was blocked
  // beforehand. Both lines of 70017 check the same order, so they carry the same pair of codes.
  struct Esperado {
    int pedido, cliente;
    QString texto;
    QColor cor;
    std::string exp, rem;
  } esperados[] = {
      {70011, 5001, "|   70011|    5001-HABILITADO COM NOME MU| HABILITADO      |     NÃO    |", kVerde, "H", ""},
      {70012, 5002, "|   70012|    5002-INATIVO               | BLOQUEADO       |     SIM    |", kVermelho, "B", ""},
      {70013, 5003, "|   70013|    5003-                      | HABILITADO      |     NÃO    |", kVerde, "H", ""},
      {70014, 5004, "|   70014|    5004-BLOQUEADO ANTES       | NAO CONSULTADO  |     SIM    |", kVermelho, "", ""},
      {70015, 5005, "|   70015|    5005-ISENTO                | ISENTO          |     NÃO    |", kVerde, "H", ""},
      {70016, 5006, "|   70016|    5006-FALHA                 | NAO CONSULTADO  |     NÃO    |", kPreto, "N", ""},
      {70017, 5001, "|   70017|    5001-HABILITADO COM NOME MU| HABILITADO      |     NÃO    |", kVerde, "H", "H"},
      {70017, 5007, "|   70017|    5007-REMESSA               | HABILITADO      |     NÃO    |", kVerde, "H", "H"},
      {70019, 5008, "|   70019|    5008-DESBLOQUEADO          | HABILITADO      |     NÃO    |", kVerde, "H", ""},
      {70020, 5004, "|   70020|    5004-BLOQUEADO ANTES       | NAO CONSULTADO  |     SIM    |", kVermelho, "", ""},
  };
  for (const auto& e : esperados) {
    SCOPED_TRACE(e.pedido);
    EXPECT_EQ(linha(e.pedido, e.cliente), std::make_pair(e.texto, e.cor));
    EXPECT_EQ(situacao(e.pedido), e.exp);
    EXPECT_EQ(situacao(e.pedido, "SITUACAO_SEFAZ_REMESSA"), e.rem);
  }
  EXPECT_EQ(situacao(70018), "");  // its category asks for no check

  EXPECT_TRUE(dlg->bloqueado);
  // The message holds one customer code per blocked row, separated by carriage returns. Sorting
  // leaves the row order out of the test. 5004 appears twice because two of its orders, 70014 and
  // 70020, are on the manifest.
  QStringList bloqueados = dlg->sMsg.split('\r');
  bloqueados.sort();
  EXPECT_EQ(bloqueados, QStringList({"5002", "5004", "5004"}));
  // This is the failed query of 5006. The two rows of 5004 also read NAO CONSULTADO, but they are
  // blocked already and do not add to the counter.
  EXPECT_EQ(dlg->qtdeNaoConsultado, 1);

  // Occurrences: one per registry query (5001 twice, the second answered from the cache).
  std::map<int, long long> esperadas = {{5001, 2}, {5002, 1}, {5003, 0}, {5004, 0},
                                        {5005, 1}, {5006, 1}, {5007, 1}, {5008, 1}};
  // 5003, an individual, and 5004, already blocked, have no occurrence because no registry query
  // is made for them. 5008 has two orders but gets one occurrence, since the category of 70018
  // switches the check off.
  for (const auto& [cliente, n] : esperadas) EXPECT_EQ(ocorrencias(cliente), n) << cliente;
  // The expected occurrences add up to seven, but the second query for 5001 is served from the
  // cache, which leaves six requests.
  EXPECT_EQ(edoc.requestCount(), 6u);
  // The second LIKE pattern has no closing percent sign, so the stored answer must end in a
  // carriage return and line feed. The file name joins the CNPJ as stored, punctuation included,
  // and the day as ddMMyyyy. Both occurrences of 5001 must match, so an answer from the cache is
  // attached just like a fresh one.
  EXPECT_EQ(count("SELECT COUNT(*) FROM VARNO_FIN.OCORRENCIA_CLIENTE WHERE CODIGO_CLIENTE = 5001 "
                  "AND HISTORICO = 'Consulta Automática Sefaz' AND TIPO_CONSULTA = 'Z' AND TIPO_OCORRENCIA = 0 "
                  "AND USUARIO = 'ADMIN' AND ARQUIVO LIKE '%<cStat>111</cStat>%' AND ARQUIVO LIKE '%' || chr(13) || chr(10) "
                  "AND NOME_ARQUIVO = '01.000.000/0001-01" +
                  QDate::currentDate().toString("ddMMyyyy").toStdString() + ".xml'"),
            2);
  // A failed query still leaves an occurrence, but with this fixed text in place of the usual
  // 'Consulta Automática Sefaz'.
  EXPECT_EQ(value("SELECT HISTORICO FROM VARNO_FIN.OCORRENCIA_CLIENTE WHERE CODIGO_CLIENTE = 5006").asString(),
            "Não foi possível efetuar a consulta na Sefaz no momento da Expedição por problemas com conexão na "
            "Internet.");
  // The inactive customer gets one blocking row.
  EXPECT_EQ(count("SELECT COUNT(*) FROM VARNO_FIN.HISTORICO_BLOQUEIO_CLIENTE WHERE CODIGO_CLIENTE = 5002 "
                  "AND TIPO = 'B' AND MOTIVO = 'NEGATIVADO - INATIVO NA SEFAZ' AND TIPO_MOTIVO = 7 "
                  "AND USUARIO = 'ADMIN'"),
            1);
  // The seeded history uses ids from 900001 up, so the id filter leaves those rows out and counts
  // what the run added. Zero shows that 5004, blocked before the run, is not blocked a second
  // time.
  EXPECT_EQ(count("SELECT COUNT(*) FROM VARNO_FIN.HISTORICO_BLOQUEIO_CLIENTE WHERE CODIGO_CLIENTE <> 5002 "
                  "AND CODIGO_CLIENTE BETWEEN 5001 AND 5099 AND ID_HISTORICO_BLOQUEIO < 900000"),
            0);
}

// Manifest 7002 has two orders, 70021 shipped from 'L' and 70022 from 'A'. Five lines, the
// heading, one row and the closing rule, mean that 70022 was left out.
TEST_F(ConsultaClienteSefaz, ShippingPlaceChoosesTheOrders) {
  dlg->romaneioConsulta = 7002;  // shipped from 'M': only its orders shipped from 'L'
  dlg->executaConsultaSefaz();
  EXPECT_EQ(dlg->linhasResultado().size(), 5u);
  EXPECT_EQ(linha(70021, 5001).second, kVerde);

  dlg->romaneioConsulta = 7003;  // no shipping place: nothing to check
  dlg->executaConsultaSefaz();
  // Five lines from the first run plus the message make six: a run adds to the lines already
  // there. Order 70031 is not picked up although it ships from 'L', because its manifest has no
  // place.
  ASSERT_EQ(dlg->linhasResultado().size(), 6u);
  EXPECT_EQ(dlg->linhasResultado().back().first, QString("NÃO EXISTEM PEDIDOS PARA CONSULTAR"));
  EXPECT_FALSE(dlg->bloqueado);
}

// A registry that cannot be read must not pass for one that does not know the customer. The row
// therefore ends as "N" in black, and neither exempts nor blocks the customer.
TEST_F(ConsultaClienteSefaz, UnreachableRegistryIsNotCheckedNeverExempt) {
  for (auto f : {doubles::Failure::Timeout, doubles::Failure::Http500, doubles::Failure::Malformed}) {
    SCOPED_TRACE(static_cast<int>(f));
    // A cached answer would hide the failure, and a status left by the previous pass would satisfy
    // the check for "N" even if this pass wrote nothing.
    test::superExec("DELETE FROM varno.cache_cadastro; UPDATE varno_ven.pedido SET situacao_sefaz_expedicao = NULL");
    edoc.setFailure(f);
    dlg->romaneioConsulta = 7002;
    dlg->executaConsultaSefaz();
    EXPECT_EQ(linha(70021, 5001),
              std::make_pair(QString("|   70021|    5001-HABILITADO COM NOME MU| NAO CONSULTADO  |     NÃO    |"), kPreto));
    EXPECT_EQ(situacao(70021), "N");
    // The value stays 1 in the second and third pass too, so each run starts counting again.
    EXPECT_EQ(dlg->qtdeNaoConsultado, 1);
    EXPECT_FALSE(dlg->bloqueado);
  }
  // Without an answer text the occurrence carries no file.
  EXPECT_EQ(count("SELECT COUNT(*) FROM VARNO_FIN.OCORRENCIA_CLIENTE WHERE CODIGO_CLIENTE = 5001 "
                  "AND ARQUIVO IS NULL AND NOME_ARQUIVO IS NULL"),
            2);  // the time-out and the HTTP error left no answer text; the malformed text is attached
}

// The trigger refuses the insert for one customer, so the failure comes from the database in the
// middle of a row's writes, after the registry has answered normally. The run must carry on to its
// closing line instead of stopping with the exception.
TEST_F(ConsultaClienteSefaz, ARowWhoseWritesFailIsReportedAndCountedAsNotChecked) {
  // The occurrence of customer 5001 cannot be written.
  test::superExec(R"SQL(
    CREATE OR REPLACE FUNCTION public.test_recusa_ocorrencia() RETURNS trigger LANGUAGE plpgsql AS $$
    BEGIN
      IF NEW.codigo_cliente = 5001 THEN RAISE EXCEPTION 'ocorrência recusada'; END IF;
      RETURN NEW;
    END $$;
    CREATE TRIGGER test_recusa_ocorrencia BEFORE INSERT ON varno_fin.ocorrencia_cliente
      FOR EACH ROW EXECUTE FUNCTION public.test_recusa_ocorrencia();
  )SQL");
  dlg->romaneioConsulta = 7002;
  dlg->executaConsultaSefaz();
  // Removed before the assertions, because a failing ASSERT leaves the test at once and the
  // trigger would then go on refusing inserts in later tests.
  test::superExec("DROP TRIGGER test_recusa_ocorrencia ON varno_fin.ocorrencia_cliente;"
                  "DROP FUNCTION public.test_recusa_ocorrencia();");
  ASSERT_EQ(dlg->linhasResultado().size(), 5u);
  // Index 3 is the first line after the heading. The error text takes the place of the row, so a
  // search by order and customer would not find it.
  EXPECT_EQ(dlg->linhasResultado()[3], std::make_pair(QString("***ERRO NA CONSULTA A SEFAZ***"), kVermelho));
  EXPECT_EQ(situacao(70021), "");  // the row's remaining writes are skipped
  EXPECT_EQ(dlg->qtdeNaoConsultado, 1);
  EXPECT_FALSE(dlg->bloqueado);
}

// The one order of manifest 7004 belongs to category 9102, whose flag is 0, so the decision must
// be made without opening the dialog.
TEST_F(ConsultaClienteSefaz, ManifestNeedingNoCheckShowsNothing) {
  uitest::ScriptedModalRunner runner;  // a dialog shown without a driver would fail the test
  // These leftovers of an earlier manifest show what the entry method resets even when no check is
  // needed: the flag and the counter go back, while the message keeps its text.
  dlg->sMsg = "antes";
  dlg->bloqueado = true;
  dlg->qtdeNaoConsultado = 5;
  dlg->gerenciaConsultaClienteSefaz(7004);
  EXPECT_EQ(dlg->romaneioConsulta, 7004);
  EXPECT_FALSE(dlg->bloqueado);
  EXPECT_EQ(dlg->qtdeNaoConsultado, 0);
  EXPECT_EQ(dlg->sMsg, "antes");
  EXPECT_TRUE(runner.shown().isEmpty());
  dlg->gerenciaConsultaClienteSefaz(7999);  // no orders at all
  EXPECT_TRUE(runner.shown().isEmpty());
}

// The test does not start the query itself. The five lines are already there when the driver runs
// inside the modal loop, so showing the dialog has run the check.
TEST_F(ConsultaClienteSefaz, ManifestNeedingTheCheckRunsItWhenTheDialogIsActivated) {
  uitest::ScriptedModalRunner runner;
  runner.once("F_ExpedicaoNovoConsultaClienteSefaz", [](ui::Form& f) {
    auto& d = static_cast<TF_ExpedicaoNovoConsultaClienteSefaz&>(f);
    EXPECT_EQ(d.linhasResultado().size(), 5u);
    // The modal call returns to gerenciaConsultaClienteSefaz when the dialog is closed, so the
    // driver has to leave through this button.
    uitest::click(f, "B_Sair");
  });
  dlg->gerenciaConsultaClienteSefaz(7002);
  runner.verify();
  EXPECT_EQ(situacao(70021), "H");
}

// The seed gives ADMIN the value 0 for the right, so the first call ends with a message and
// ui::Abort before any login. With the right granted, the result depends on the login dialog: true
// for the right password, false for a wrong one or for cancelling.
TEST_F(ConsultaClienteSefaz, ReleaseWithoutCheckNeedsTheRightAndThePassword) {
  {
    uitest::ScriptedPrompts prompts;
    prompts.expect("Usuário sem permissão para Liberar Romaneio");
    EXPECT_THROW(dlg->validarPedidosSemConsulta(), ui::Abort);
  }
  test::superExec("UPDATE varno_rh.funcionario SET libera_pedido_sem_sintegra = 1 WHERE username = 'ADMIN'");
  // The driver plays the user in the login dialog. The wrongPassword flag adds the expected
  // message, which separates a refused password from a cancel, as both return false.
  struct Case {
    const char* name;
    std::function<void(ui::Form&)> driver;
    bool wrongPassword;
    bool expected;
  } cases[] = {
      {"right password",
       [](ui::Form& f) {
         f.componentRef<QLineEdit>("Senha").setText(QString::fromStdString(test::password("ADMIN")));
         uitest::click(f, "B_OK");
       },
       false, true},
      {"wrong password",
       [](ui::Form& f) {
         f.componentRef<QLineEdit>("Senha").setText("errada");
         uitest::click(f, "B_OK");
       },
       true, false},
      {"cancel", [](ui::Form& f) { uitest::click(f, "B_Cancela"); }, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    uitest::ScriptedPrompts prompts;
    if (c.wrongPassword) prompts.expect("Senha e usuário não combinam !");
    uitest::ScriptedModalRunner runner;
    runner.once("F_ExpedicaoLogin", [&](ui::Form& f) {
      // The user name is already filled in with the current user, so the drivers enter just the
      // password.
      EXPECT_EQ(f.componentRef<QLineEdit>("Usuario").text(), "ADMIN");
      c.driver(f);
    });
    EXPECT_EQ(dlg->validarPedidosSemConsulta(), c.expected);
    runner.verify();
    prompts.verify();
  }
}

}  // namespace
