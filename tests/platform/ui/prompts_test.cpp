/*
 * Exercises the prompt layer from both ends: the scripted double that answers dialogs in tests,
 * and the Qt implementation that shows real message boxes. A scripted object queues expected
 * prompts with their answers and is what prompts() returns while it lives, so the tests drive it
 * through prompts(). Its failures are themselves under test, inside EXPECT_NONFATAL_FAILURE, which
 * accepts exactly one nonfatal failure containing the given text. The Qt test needs a
 * QApplication, because a timer presses the button while the box is modal.
 */
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include "platform/ui/Prompts.h"
#include "platform/ui/testing/ScriptedPrompts.h"

using namespace varno::ui;
using varno::uitest::ScriptedPrompts;
using varno::uitest::UnexpectedPrompt;

TEST(ScriptedPrompts, AnswersExpectedPromptsInOrderAndKeepsATranscript) {
  ScriptedPrompts p;
  // One queue holds messages, an input and a file dialog; the calls below come in this same order.
  p.expect("Deseja excluir registro?", mrYes, MsgKind::Confirmation)
      .expectContaining("Dados alterados", mrCancel)
      .expect("Exportação do grid concluída.")
      .expectInput("Valor", QString("12"))
      .expectSaveFile(std::nullopt);

  EXPECT_TRUE(prompts().confirm("Deseja excluir registro?"));
  EXPECT_EQ(prompts().message(MsgKind::Confirmation, "Dados alterados. Deseja gravar o registro?",
                              MsgButtons::YesNoCancel),
            mrCancel);
  prompts().information("Exportação do grid concluída.");
  EXPECT_EQ(prompts().inputText("Valor igual a", "Valor:"), std::optional<QString>("12"));
  // The nullopt scripted above plays a cancelled dialog, which the transcript records as
  // "<cancel>".
  EXPECT_EQ(prompts().saveFileName({"Exportar dados do grid", "", "Null", "", ""}), std::nullopt);

  EXPECT_EQ(p.pending(), 0u);
  ASSERT_EQ(p.transcript().size(), 5u);
  EXPECT_EQ(p.transcript()[0].caption, "Confirmação");
  EXPECT_EQ(p.transcript()[0].answer, "mrYes");
  EXPECT_EQ(p.transcript()[4].answer, "<cancel>");
  // Three texts against five transcript entries: the input and file prompts are left out of
  // messages().
  EXPECT_EQ(p.messages(), QStringList({"Deseja excluir registro?", "Dados alterados. Deseja gravar o registro?",
                                       "Exportação do grid concluída."}));
}

TEST(ScriptedPrompts, InstallsItselfAndRestoresThePreviousInstance) {
  Prompts* before = &prompts();
  {
    ScriptedPrompts outer;
    EXPECT_EQ(&prompts(), &outer);
    {
      ScriptedPrompts inner;
      EXPECT_EQ(&prompts(), &inner);
    }
    // Leaving the inner scope must bring back outer, not the instance that was there before both.
    EXPECT_EQ(&prompts(), &outer);
  }
  EXPECT_EQ(&prompts(), before);
}

TEST(ScriptedPrompts, PromptShowingIsTrueOnlyWhileAPromptIsUp) {
  // Samples promptShowing() from inside the call, then hands on to the base so that the
  // expectation is still met.
  struct Probe : ScriptedPrompts {
    bool seen = false;
    int doMessage(MsgKind k, const QString& t, MsgButtons b, const QString& c) override {
      seen = promptShowing();
      return ScriptedPrompts::doMessage(k, t, b, c);
    }
  } p;
  p.expect("x");
  EXPECT_FALSE(promptShowing());
  prompts().information("x");
  EXPECT_TRUE(p.seen);
  EXPECT_FALSE(promptShowing());
}

// Each of these must fail the enclosing test (checked with a nested expectation).
TEST(ScriptedPrompts, UnexpectedPromptFailsTheTestAndStopsTheAction) {
  // The failure must be recorded and the exception thrown. Without the throw, EXPECT_THROW would
  // add a second failure and the outer check would reject the pair.
  EXPECT_NONFATAL_FAILURE(
      {
        ScriptedPrompts p;
        EXPECT_THROW(prompts().warning("Atenção! Cliente bloqueado"), UnexpectedPrompt);
      },
      "unexpected prompt: message \"Atenção! Cliente bloqueado\"");
}

TEST(ScriptedPrompts, MismatchesFailTheTest) {
  // The block ends with "Texto A" never shown, yet only one failure is accepted, so destroying p
  // after a mismatch must not report again.
  EXPECT_NONFATAL_FAILURE(
      {
        ScriptedPrompts p;
        p.expect("Texto A");
        EXPECT_THROW(prompts().information("Texto B"), UnexpectedPrompt);
      },
      "expected message \"Texto A\"");
  // Here the text matches and only the kind differs.
  EXPECT_NONFATAL_FAILURE(
      {
        ScriptedPrompts p;
        p.expect("Texto", mrOk, MsgKind::Error);
        EXPECT_THROW(prompts().warning("Texto"), UnexpectedPrompt);
      },
      "shown as warning, expected error");
  // No kind is scripted, so the clash is the answer: an information prompt has no Yes button.
  EXPECT_NONFATAL_FAILURE(
      {
        ScriptedPrompts p;
        p.expect("Pergunta?", mrYes);
        EXPECT_THROW(prompts().information("Pergunta?"), UnexpectedPrompt);
      },
      "no button for the scripted answer mrYes");
  // Partial matching is case-sensitive: "atenção" does not satisfy "Atenção".
  EXPECT_NONFATAL_FAILURE(
      {
        ScriptedPrompts p;
        p.expectContaining("Atenção");
        EXPECT_THROW(prompts().information("atenção minúsculo"), UnexpectedPrompt);
      },
      "expected message containing \"Atenção\"");
}

TEST(ScriptedPrompts, ExpectationNeverShownFailsTheTest) {
  // No prompt is raised at all, so p has to go out of scope inside the macro for its failure to be
  // caught.
  EXPECT_NONFATAL_FAILURE(
      {
        ScriptedPrompts p;
        p.expect("Nunca mostrado");
      },
      "never shown: \"Nunca mostrado\"");
}

TEST(Prompts, OriginalFilterTextBecomesQtFilter) {
  // The pattern after the bar replaces the one in the label's parentheses, hence "*.XLSX" in place
  // of "*.xlsx".
  EXPECT_EQ(toQtFilter("Excel XLSX (*.xlsx)|*.XLSX|Excel XLS (*.xls)|*.XLS"),
            "Excel XLSX (*.XLSX);;Excel XLS (*.XLS)");
  // A label without parentheses gains them, and semicolons between patterns become spaces.
  EXPECT_EQ(toQtFilter("Textos|*.txt;*.csv"), "Textos (*.txt *.csv)");
  // Text without bars, already in Qt form, passes through unchanged.
  EXPECT_EQ(toQtFilter("Text (*.txt);;All (*)"), "Text (*.txt);;All (*)");
}

// The Qt boxes: Portuguese buttons, the kind's caption, the pressed button returned.
TEST(QtPrompts, ReturnsThePressedButton) {
  struct Case {
    MsgButtons buttons;
    const char* press;
    int expect;
  };
  const Case cases[] = {
      {MsgButtons::Ok, "OK", mrOk},
      {MsgButtons::YesNo, "&Sim", mrYes},
      {MsgButtons::YesNo, "&Não", mrNo},
      {MsgButtons::YesNoCancel, "Cancelar", mrCancel},
      {MsgButtons::OkCancel, "Cancelar", mrCancel},
  };
  QtPrompts qt;
  for (const Case& c : cases) {
    QString title, text;
    QStringList labels;
    // message() blocks until the box closes, so the press is queued beforehand and runs from the
    // box's own event loop. The captured locals outlive it for the same reason.
    QTimer::singleShot(0, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      ASSERT_NE(box, nullptr);
      title = box->windowTitle();
      text = box->text();
      // Title, text and labels are read before the click, since that closes the box.
      for (QAbstractButton* b : box->buttons()) labels << b->text();
      for (QAbstractButton* b : box->buttons())
        if (b->text() == c.press) b->click();
    });
    EXPECT_EQ(qt.message(MsgKind::Warning, "Atenção! Teste", c.buttons), c.expect) << c.press;
    EXPECT_EQ(title, "Aviso");
    EXPECT_EQ(text, "Atenção! Teste");
    EXPECT_TRUE(labels.contains(QString::fromUtf8(c.press))) << labels.join(",").toStdString();
  }
}
