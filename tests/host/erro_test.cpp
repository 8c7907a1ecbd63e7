// The error dialog and the accounting-inconsistency list against the server stand-ins.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <stdexcept>

#include "TestDb.h"
#include "host/U_Erro.h"
#include "host/U_ProcessarContabilizacaoInconsistencia.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/SqlTranslator.h"
#include "platform/db/Query.h"
#include "platform/db/Transacao.h"
#include "platform/ui/Abort.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/testing/ScriptedPrompts.h"

using namespace varno;
using host::F_Erro;
using host::TF_ProcessarContabilizacaoInconsistencia;

namespace {

// Stand-ins of the server side: an application error with the server's stack line after it,
// the online accounting that notes inconsistencies and refuses the document, and a step
// that only notes them (committed on its own, as an earlier statement of the same work).
const char* const kStandIns = R"SQL(
INSERT INTO varno_fis.empresa (codigo_empresa, razao_social) VALUES (901, 'Frigorifico Teste Ltda')
  ON CONFLICT DO NOTHING;
CREATE OR REPLACE FUNCTION public.teste_falha(p_texto text) RETURNS void LANGUAGE plpgsql AS $$
BEGIN
  RAISE EXCEPTION USING ERRCODE = 'P0001', MESSAGE = p_texto;
END $$;
CREATE OR REPLACE FUNCTION public.teste_anota(p_notas integer) RETURNS void LANGUAGE plpgsql AS $$
BEGIN
  FOR i IN 1..p_notas LOOP
    PERFORM varno_fis_pkg_inconsistencia_contabil.registra_inconsistencia(
      901, timestamp '2026-12-01' + (i % 3) * interval '1 day', 'NF-' || lpad(i::text, 4, '0'), 'NFS',
      'DOC ' || i,
      CASE WHEN i = 1 THEN 'Conta contábil não parametrizada para o CFOP 5101. ' || repeat('Verifique o plano. ', 20)
                           || 'FIMDADESCRICAO'
           ELSE 'Centro de custo ausente no lançamento ' || i END);
  END LOOP;
END $$;
CREATE OR REPLACE FUNCTION public.teste_contabiliza(p_notas integer) RETURNS void LANGUAGE plpgsql AS $$
BEGIN
  PERFORM public.teste_anota(p_notas);
  RAISE EXCEPTION USING ERRCODE = 'P0001',
    MESSAGE = 'ORA-20500: CTB_ONLINE - Documento não contabilizado' || chr(10)
              || 'ORA-06512: em "VARNO_FIS.PKG_CTB", linha 88';
END $$;
)SQL";

// This is what the memo must show for an error raised by teste_contabiliza: its first line without
// the ORA-20500 prefix, the ORA-06512 stack line dropped.
const QString kCtbMensagem = QStringLiteral("CTB_ONLINE - Documento não contabilizado");

// One connection and one F_Erro serve the whole suite, so a test that closes the connection or
// takes away a right has to put it back. SetUp repairs only the connection, the current company
// and the noted rows.
class ErroTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    test::superExec(kStandIns);
    conn_ = new db::Connection("Data_Base");
    conn_->setParamLines({"SERVER NAME=" + test::host() + ":" + test::port(),
                          "DATABASE NAME=" + test::databaseName(), "USER NAME=ADMIN",
                          "PASSWORD=" + test::password("ADMIN")});
    conn_->open();
    F_Erro = new host::TF_Erro();
    // The handler captures nothing and reads the global F_Erro when an error arrives, so F_Erro
    // has to be created first. The handler it replaces is kept for TearDownTestSuite.
    previous_ = ui::setErrorHandler([](std::exception_ptr e) { F_Erro->Translate(e); });
  }
  static void TearDownTestSuite() {
    // The order mirrors the set-up: the handler goes before F_Erro, because an error arriving in
    // between would be sent through a null pointer.
    ui::setErrorHandler(previous_);
    delete std::exchange(F_Erro, nullptr);
    delete std::exchange(conn_, nullptr);
  }
  void SetUp() override {
    // LookupFailureIsShownPlainly closes the shared connection. Should it stop halfway, the next
    // test still starts connected.
    if (!conn_->connected()) conn_->open();
    // Company 901 is the one teste_anota writes its notes for. It is set again for each test
    // because the connection may have been reopened since the last one.
    db::exec("BEGIN VARNO.PKG_VARNO.SET_EMPRESA(:empresa); END;", {{"empresa", 901.0}});
    // The tests compare exact row counts, such as 0, 2 and 110, so rows left by an earlier test
    // would break them.
    db::exec("DELETE VARNO_FIS.INCONSISTENCIA_CONTABILIZACAO");
    db::exec("BEGIN VARNO_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia; END;");
  }

  // An error that escapes a handler, as the screens raise them.
  static void falhaNoServidor(const std::string& sql, const db::ParamValues& params = {}) {
    // ui::guard hands the exception to the installed handler, which is F_Erro->Translate here. The
    // box opens inside this call, so the scripted answers must be registered before it.
    ui::guard([&] { db::exec(sql, params); });
  }
  static int64_t linhasLista() {
    return db::scalar("select count(*) from varno_fis.inconsistencia_contabilizacao").asInteger();
  }
  static int64_t linhasPendentes() {
    // Read together with linhasLista: once an error has been dealt with both counts must be 0, or
    // the same notes would turn up again with the next refusal.
    return db::scalar("select count(*) from varno_fis.inconsistencia_contabil_pendente").asInteger();
  }

  static db::Connection* conn_;
  static ui::ErrorHandler previous_;
};
db::Connection* ErroTest::conn_ = nullptr;
ui::ErrorHandler ErroTest::previous_;

// Reads the shared form without showing it, so no modal runner is needed.
TEST_F(ErroTest, BoxLayout) {
  EXPECT_EQ(F_Erro->windowTitle(), "Mensagem");
  EXPECT_TRUE(F_Erro->windowFlags() & Qt::FramelessWindowHint);
  EXPECT_EQ(F_Erro->size(), QSize(479, 208));
  EXPECT_TRUE(F_Erro->Memo1->isReadOnly());
  EXPECT_EQ(F_Erro->Memo1->size(), QSize(305, 90));
  EXPECT_EQ(F_Erro->SpeedButton1->text(), "&OK");
  EXPECT_EQ(F_Erro->Copiarinformaestcnicas1->text(), "Copiar informações técnicas");
  EXPECT_EQ(F_Erro->Fechar1->text(), "Fechar");
  // Enter belongs to the Fechar1 action and not to the OK button, which lets the key work while
  // the memo has the focus.
  EXPECT_EQ(F_Erro->Fechar1->shortcut(), QKeySequence(Qt::Key_Return));
}

// ORA-20001 from a server routine: the box shows the server's user text, the technical
// information keeps the raw text, the clipboard gets both under their headings, Enter closes.
TEST_F(ErroTest, ApplicationErrorShowsServerTextAndCopiesBoth) {
  const QString bruto = QStringLiteral(
      "ORA-20001: Cliente 15 bloqueado para faturamento\nORA-06512: em \"VARNO_VEN.PKG_PEDIDO\", linha 12");
  uitest::ScriptedPrompts prompts;
  uitest::ScriptedModalRunner runner;
  QString memo;
  bool fechou = false;
  // The callback plays the user while the box is open. It only stores what it sees, and the
  // comparisons follow once the call that raised the error has returned.
  runner.once("F_Erro", [&](ui::Form& f) {
    auto& erro = static_cast<host::TF_Erro&>(f);
    memo = erro.Memo1->toPlainText();
    erro.Copiarinformaestcnicas1->trigger();
    // The key goes to the memo on purpose: being read-only it has no use for Enter, and the box
    // must close from there too. Visibility is read at once, so the closing may not be deferred.
    QTest::keyClick(erro.Memo1, Qt::Key_Return);
    fechou = !erro.isVisible();
  });
  // Text left from earlier must not be able to satisfy the clipboard check.
  QApplication::clipboard()->clear();
  // Bound as a parameter, the line break and the double quotes reach RAISE unchanged, so the
  // technical text can be compared with bruto as a whole.
  falhaNoServidor("select teste_falha(:texto) from dual", {{"texto", bruto.toStdString()}});
  runner.verify();
  EXPECT_EQ(runner.shown(), QStringList{"F_Erro"});
  EXPECT_EQ(memo, "Cliente 15 bloqueado para faturamento");
  EXPECT_TRUE(fechou) << "Enter must close the box";
  EXPECT_EQ(F_Erro->modalResult(), ui::mrOk);
  EXPECT_EQ(F_Erro->mensagemTecnica(), bruto);
  EXPECT_EQ(QApplication::clipboard()->text(),
            "****** Mensagem Exibida ******\nCliente 15 bloqueado para faturamento\n\n"
            "****** Mensagem Técnica ******\n" +
                bruto);
}

// The exceptions are built here instead of raised by a statement, which fixes text and SQLSTATE
// for each case. A unique violation gets a general sentence, a runtime_error keeps its own text,
// and an ORA-20001 error only loses its prefix.
TEST_F(ErroTest, MessageIsWhatTheServerMakesOfTheRawText) {
  struct Case {
    std::exception_ptr error;
    QString shown;
  } cases[] = {
      {std::make_exception_ptr(db::DbError("ORA-00001: unique constraint violated", "23505")),
       "Registro já cadastrado!"},
      {std::make_exception_ptr(std::runtime_error("Tipo de dado inválido!")), "Tipo de dado inválido!"},
      {std::make_exception_ptr(db::DbError("ORA-20001: Pedido sem itens!", "P0001")), "Pedido sem itens!"},
  };
  uitest::ScriptedPrompts prompts;
  for (const auto& c : cases) {
    // A new runner for each case makes verify() prove that this very error opened the box.
    uitest::ScriptedModalRunner runner;
    QString memo;
    runner.once("F_Erro", [&](ui::Form& f) {
      memo = static_cast<host::TF_Erro&>(f).Memo1->toPlainText();
      uitest::click(f, "SpeedButton1");
    });
    F_Erro->Translate(c.error);
    runner.verify();
    EXPECT_EQ(memo, c.shown);
  }
}

// A fault of the program itself (a screen that cannot bind its form, a statement it cannot
// build) reaches the user in Portuguese; the programmer's text stays technical information.
TEST_F(ErroTest, AProgramFaultIsShownInPortugueseKeepingItsText) {
  // The exception type decides here: the runtime_error of the test above is shown with its own
  // words, while a logic_error, or an out_of_range derived from it, is replaced by the general
  // sentence.
  const std::exception_ptr casos[] = {
      std::make_exception_ptr(std::logic_error("form binding: F_X.edtY: unknown data source role DS_Z")),
      std::make_exception_ptr(std::out_of_range("vector::_M_range_check")),
      std::make_exception_ptr(db::SqlTranslateError("a colon outside a literal (not part of \":=\") in SQL text")),
  };
  uitest::ScriptedPrompts prompts;
  for (const auto& erro : casos) {
    uitest::ScriptedModalRunner runner;
    QString memo;
    runner.once("F_Erro", [&](ui::Form& f) {
      memo = static_cast<host::TF_Erro&>(f).Memo1->toPlainText();
      uitest::click(f, "SpeedButton1");
    });
    F_Erro->Translate(erro);
    runner.verify();
    // Only the beginning is compared, so the rest of the sentence may change without breaking the
    // test.
    EXPECT_TRUE(memo.startsWith(QString::fromUtf8("Erro interno do programa"))) << memo.toStdString();
    try {
      // An exception_ptr gives no access to its text. Throwing it again is the way to read what()
      // and compare it with the technical message.
      std::rethrow_exception(erro);
    } catch (const std::exception& e) {
      EXPECT_EQ(F_Erro->mensagemTecnica(), QString::fromUtf8(e.what()));
    }
  }
}

TEST_F(ErroTest, AbortStaysSilent) {
  uitest::ScriptedPrompts prompts;
  uitest::ScriptedModalRunner runner;
  // Abort is tried on both routes, first thrown inside a guard and then handed straight to
  // Translate. With nothing scripted, a box would appear in shown() and a plain message in the
  // transcript.
  ui::guard([] { ui::silentAbort(); });
  F_Erro->Translate(std::make_exception_ptr(ui::Abort()));
  EXPECT_TRUE(runner.shown().isEmpty());
  EXPECT_TRUE(prompts.transcript().empty());
}

// Without the server's text the box is not shown; the new error still reaches the user.
TEST_F(ErroTest, LookupFailureIsShownPlainly) {
  uitest::ScriptedPrompts prompts;
  uitest::ScriptedModalRunner runner;
  prompts.expectContaining(QString(), ui::mrOk, ui::MsgKind::Error);
  // Translate asks the server for the user text, so closing the connection makes that lookup fail
  // while the first error is being handled.
  conn_->close();
  F_Erro->Translate(std::make_exception_ptr(std::runtime_error("Falha qualquer")));
  // Reopened before the checks, so that a failing ASSERT cannot leave the shared connection
  // closed.
  conn_->open();
  prompts.verify();
  EXPECT_TRUE(runner.shown().isEmpty());
  ASSERT_EQ(prompts.messages().size(), 1);
  // The prompt carries the failure of the lookup and not the text that was handed to Translate.
  EXPECT_NE(prompts.messages().front(), "Falha qualquer");
}

// The accounting refused the document and noted nothing to list: the user still gets the message.
TEST_F(ErroTest, OnlineAccountingWithoutRowsShowsTheMessage) {
  uitest::ScriptedPrompts prompts;
  uitest::ScriptedModalRunner runner;
  QString memo;
  runner.once("F_Erro", [&](ui::Form& f) {
    memo = static_cast<host::TF_Erro&>(f).Memo1->toPlainText();
    uitest::click(f, "SpeedButton1");
  });
  // With 0 notes the loop over 1..0 does not run, so the function only raises its error and there
  // is nothing to list.
  falhaNoServidor("select teste_contabiliza(0) from dual");
  runner.verify();
  EXPECT_EQ(runner.shown(), QStringList{"F_Erro"});
  EXPECT_EQ(memo, kCtbMensagem);
  EXPECT_TRUE(F_Erro->mensagemTecnica().startsWith("ORA-20500: CTB_ONLINE"));
  EXPECT_EQ(linhasLista(), 0);
  EXPECT_EQ(linhasPendentes(), 0);
}

// The notes the accounting wrote inside the failing statement outlive it and its
// transaction, as the original's autonomous notes did.
TEST_F(ErroTest, OnlineAccountingListsTheRowsThenClearsThem) {
  uitest::ScriptedPrompts prompts;
  uitest::ScriptedModalRunner runner;
  // Starting at -1 tells a callback that did not run from a list that was empty.
  int linhas = -1;
  QString rodape, caption, descricao;
  runner.once("TF_ProcessarContabilizacaoInconsistencia", [&](ui::Form& f) {
    // Everything is read from the form here, because it no longer exists when the guard returns.
    auto& lista = static_cast<TF_ProcessarContabilizacaoInconsistencia&>(f);
    caption = lista.windowTitle();
    linhas = lista.cxGrid1->dataset()->recordCount();
    rodape = lista.cxGrid1->footerText(0);
    descricao = QString::fromStdString(lista.Q_Inconsistencia.fieldByName("DESCRICAO").asString());
    uitest::click(f, "B_Sair");
  });
  ui::guard([&] {
    db::Transacao t;
    // This statement throws, so commit() is not reached. The Transacao object is destroyed during
    // unwinding, before the handler runs, and the list is therefore read outside the failed
    // transaction.
    db::exec("select teste_contabiliza(2) from dual");
    t.commit();
  });
  runner.verify();
  EXPECT_EQ(runner.shown(), QStringList{"F_ProcessarContabilizacaoInconsistencia"});
  EXPECT_EQ(caption, "Inconsistências Contábeis");
  EXPECT_EQ(linhas, 2);
  EXPECT_EQ(rodape, "Total:2");
  // In note 1 the repeated sentence alone gives 20 x 19 = 380 characters, so a length of exactly
  // 250 can only come from cutting.
  EXPECT_EQ(descricao.size(), 250);  // the grid's column is cut; the report prints it whole
  EXPECT_EQ(host::F_ProcessarContabilizacaoInconsistencia, nullptr);
  EXPECT_EQ(linhasLista(), 0);
  EXPECT_EQ(linhasPendentes(), 0);
}

// A failure while listing: the form goes, the clean-up runs, then the failure is shown.
TEST_F(ErroTest, FailureWhileListingStillCleansUp) {
  // These two notes are committed by their own statement. The later refusal with 0 notes adds
  // none, yet the pending ones are enough to send the error to the list instead of the plain box.
  db::exec("select teste_anota(2) from dual");
  // Only the right to read is taken away, so the failure comes when the list is queried.
  test::superExec("REVOKE SELECT ON varno_fis.inconsistencia_contabilizacao FROM \"VARNO_USER\"");
  uitest::ScriptedPrompts prompts;
  uitest::ScriptedModalRunner runner;
  prompts.expectContaining("inconsistencia_contabilizacao", ui::mrOk, ui::MsgKind::Error);
  falhaNoServidor("select teste_contabiliza(0) from dual");
  // Given back before the checks, because linhasLista reads the same table.
  test::superExec("GRANT SELECT ON varno_fis.inconsistencia_contabilizacao TO \"VARNO_USER\"");
  prompts.verify();
  EXPECT_TRUE(runner.shown().isEmpty());
  EXPECT_EQ(host::F_ProcessarContabilizacaoInconsistencia, nullptr);
  EXPECT_EQ(linhasLista(), 0);
  EXPECT_EQ(linhasPendentes(), 0);
}

// The same number for -f and -l limits pdftotext to one page, and the final "-" sends the text to
// standard output. If the tool is missing the result is empty, and the contains() checks fail.
QString pdfText(const QString& path, int page) {
  QProcess p;
  p.start("pdftotext", {"-layout", "-f", QString::number(page), "-l", QString::number(page), path, "-"});
  p.waitForFinished(30000);
  return QString::fromUtf8(p.readAllStandardOutput());
}

// Takes the number after the six characters of "Pages:" in the pdfinfo output. Without such a line
// the result is -1, which cannot pass for a page count.
int pdfPages(const QString& path) {
  QProcess p;
  p.start("pdfinfo", {path});
  p.waitForFinished(30000);
  for (const QString& line : QString::fromUtf8(p.readAllStandardOutput()).split('\n'))
    if (line.startsWith("Pages:")) return line.mid(6).trimmed().toInt();
  return -1;
}

TEST_F(ErroTest, ReportPrintsEveryRowOnNumberedPages) {
  db::exec("select teste_anota(110) from dual");
  // The form is used directly here, without the error path, so the test itself has to call
  // grava_inconsistencia before Q_Inconsistencia is opened.
  db::exec("BEGIN VARNO_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia; END;");
  QTemporaryDir dir;
  const QString pdf = dir.filePath("inconsistencias.pdf");
  TF_ProcessarContabilizacaoInconsistencia lista;
  lista.Q_Inconsistencia.open();
  ASSERT_EQ(lista.Q_Inconsistencia.recordCount(), 110);
  int paginas = 0;
  // Takes the place of the printer: the finished document is counted and written to the temporary
  // folder, where the PDF tools can read it.
  lista.dispositivoImpressao = [&](const report::Document& d) {
    paginas = d.pageCount();
    d.writePdf(pdf);
  };
  uitest::ScriptedPrompts prompts;
  lista.show();
  uitest::click(lista, "B_Imprime");
  lista.close();
  ASSERT_EQ(paginas, 3);
  ASSERT_EQ(pdfPages(pdf), 3);
  // The heading must give today as both ends of the period, although teste_anota spreads its notes
  // over three other days. The period is thus not taken from the rows.
  const QString hoje = QDate::currentDate().toString("dd/MM/yyyy");
  QString todo;
  for (int p = 1; p <= 3; ++p) {
    const QString t = pdfText(pdf, p);
    // The pages are joined because the checks after the loop do not care on which page a row
    // lands.
    todo += t;
    EXPECT_TRUE(t.contains("Relação Inconsistências Contabilização")) << p;
    EXPECT_TRUE(t.contains("FRIGORIFICO TESTE LTDA")) << p;
    EXPECT_TRUE(t.contains(hoje + " a " + hoje)) << p;
    EXPECT_TRUE(t.contains(QStringLiteral("Pag.: %1").arg(p))) << p;
    EXPECT_TRUE(t.contains("Emissão: " + hoje)) << p;
    // A page must carry its own number and neither of the other two, which catches a counter that
    // stands still.
    for (int other = 1; other <= 3; ++other) {
      if (other != p) {
        EXPECT_FALSE(t.contains(QStringLiteral("Pag.: %1").arg(other))) << p;
      }
    }
  }
  // The marker ends the description of note 1, far beyond the 250 characters that the grid keeps.
  EXPECT_TRUE(todo.contains("FIMDADESCRICAO")) << "the memo must print the whole description";
  for (int i : {1, 55, 110}) EXPECT_TRUE(todo.contains(QStringLiteral("DOC %1").arg(i))) << i;
}

}  // namespace
