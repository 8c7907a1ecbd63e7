// Typing a whole date into a date edit: a typed date replaces the selected one, as on the
// original's masked date edits.
#include <gtest/gtest.h>

#include <QDateEdit>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QWidget>
#include <QtTest/QTest>

#include "platform/ui/DateEntry.h"

using namespace varno;

namespace {

struct Tela {
  QWidget janela;
  QDateEdit* data;
  QLineEdit* outro;
  Tela() {
    auto* l = new QVBoxLayout(&janela);
    data = new QDateEdit(&janela);
    data->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    data->setMinimumDate(QDate(1899, 12, 30));
    data->setSpecialValueText(QStringLiteral(" "));
    data->setDate(QDate(2026, 12, 20));
    outro = new QLineEdit(&janela);
    l->addWidget(data);
    l->addWidget(outro);
    ui::installDateEntry();
    janela.show();
    QApplication::setActiveWindow(&janela);
    data->setFocus();
  }
  void selecionaTudo() { QTest::keyClick(data, Qt::Key_A, Qt::ControlModifier); }
  QString texto() const { return data->findChild<QLineEdit*>()->text(); }
};

QDate d(int dia, int mes, int ano) { return QDate(ano, mes, dia); }

TEST(DateEntry, ATypedDateReplacesTheSelectedOne) {
  struct Caso {
    const char* digitado;
    QDate esperada;
  } casos[] = {
      {"05/03/2026", d(5, 3, 2026)}, {"05032026", d(5, 3, 2026)}, {"5/3/2026", d(5, 3, 2026)},
      {"31-01-2025", d(31, 1, 2025)}, {"01.02.2024", d(1, 2, 2024)},
  };
  for (const Caso& c : casos) {
    Tela t;
    t.selecionaTudo();
    QTest::keyClicks(t.data, QString::fromLatin1(c.digitado));
    EXPECT_EQ(t.data->date(), c.esperada) << c.digitado;
    EXPECT_EQ(t.texto(), c.esperada.toString(QStringLiteral("dd/MM/yyyy"))) << c.digitado;
  }
}

TEST(DateEntry, TheDaySectionSelectedOnArrivalAlsoTakesAWholeDate) {
  Tela t;
  t.data->setSelectedSection(QDateTimeEdit::DaySection);
  QTest::keyClicks(t.data, QStringLiteral("07/08/2027"));
  EXPECT_EQ(t.data->date(), d(7, 8, 2027));
}

TEST(DateEntry, PartialEntryShowsWhatWasTypedAndSettlesOnLeaving) {
  Tela t;
  t.selecionaTudo();
  QTest::keyClicks(t.data, QStringLiteral("0503"));
  EXPECT_EQ(t.texto(), "05/03/____");
  EXPECT_EQ(t.data->date(), d(20, 12, 2026));  // nothing set until the year is there
  QTest::keyClicks(t.data, QStringLiteral("26"));
  QTest::keyClick(t.data, Qt::Key_Return);  // two-digit year: 2026
  EXPECT_EQ(t.data->date(), d(5, 3, 2026));
}

TEST(DateEntry, EscapeBackspaceAndImpossibleDatesGiveBackTheOldDate) {
  {
    Tela t;
    t.selecionaTudo();
    QTest::keyClicks(t.data, QStringLiteral("0503"));
    QTest::keyClick(t.data, Qt::Key_Escape);
    EXPECT_EQ(t.data->date(), d(20, 12, 2026));
    EXPECT_EQ(t.texto(), "20/12/2026");
  }
  {
    Tela t;
    t.selecionaTudo();
    QTest::keyClicks(t.data, QStringLiteral("059"));
    QTest::keyClick(t.data, Qt::Key_Backspace);
    EXPECT_EQ(t.texto(), "05/__/____");
    QTest::keyClicks(t.data, QStringLiteral("042026"));
    EXPECT_EQ(t.data->date(), d(5, 4, 2026));
  }
  {
    Tela t;
    t.selecionaTudo();
    QTest::keyClicks(t.data, QStringLiteral("31022026"));
    EXPECT_EQ(t.data->date(), d(20, 12, 2026));
    EXPECT_EQ(t.texto(), "20/12/2026");
  }
  {
    // Leaving in the middle with no usable year keeps the old date.
    Tela t;
    t.selecionaTudo();
    QTest::keyClicks(t.data, QStringLiteral("0503"));
    t.outro->setFocus();
    EXPECT_EQ(t.data->date(), d(20, 12, 2026));
    EXPECT_EQ(t.texto(), "20/12/2026");
  }
}

TEST(DateEntry, AnEmptyDateTakesAWholeDate) {
  Tela t;
  t.data->setDate(t.data->minimumDate());
  QTest::keyClicks(t.data, QStringLiteral("01012027"));
  EXPECT_EQ(t.data->date(), d(1, 1, 2027));
}

TEST(DateEntry, OtherFormatsAndReadOnlyEditsAreLeftToQt) {
  Tela t;
  t.data->setReadOnly(true);
  t.selecionaTudo();
  QTest::keyClicks(t.data, QStringLiteral("05032026"));
  EXPECT_EQ(t.data->date(), d(20, 12, 2026));
}

}  // namespace
