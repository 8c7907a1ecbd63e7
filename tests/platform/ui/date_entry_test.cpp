// Typing dates into date edits as on the original's masked date edits: the typed digits replace
// the section the cursor is in and move on, a whole date typed from any section replaces the
// date, and a date that does not exist is refused with a message instead of becoming another.
#include <gtest/gtest.h>

#include <QCalendarWidget>
#include <QDateEdit>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidget>
#include <QtTest/QTest>

#include "platform/i18n/QtTranslations.h"
#include "platform/ui/DateEntry.h"
#include "platform/ui/testing/ScriptedPrompts.h"

using namespace varno;
using varno::uitest::ScriptedPrompts;

namespace {

QDate d(int dia, int mes, int ano) { return QDate(ano, mes, dia); }

// Where the cursor is when the typing begins.
enum class Onde { Dia, Mes, Ano, Inicio, Fim, Tudo };

struct Tela {
  QWidget janela;
  QDateEdit* data;
  QLineEdit* outro;
  explicit Tela(QDate inicial = d(18, 5, 2026), const QString& formato = QStringLiteral("dd/MM/yyyy")) {
    auto* l = new QVBoxLayout(&janela);
    data = new QDateEdit(&janela);
    data->setDisplayFormat(formato);
    data->setMinimumDate(QDate(1899, 12, 30));
    data->setSpecialValueText(QStringLiteral(" "));
    data->setDate(inicial);
    outro = new QLineEdit(&janela);
    l->addWidget(data);
    l->addWidget(outro);
    ui::installDateEntry();
    janela.show();
    QApplication::setActiveWindow(&janela);
    data->setFocus();
  }
  QLineEdit* linha() const { return data->findChild<QLineEdit*>(); }
  void posiciona(Onde onde) {
    switch (onde) {
      case Onde::Dia: data->setSelectedSection(QDateTimeEdit::DaySection); break;
      case Onde::Mes: data->setSelectedSection(QDateTimeEdit::MonthSection); break;
      case Onde::Ano: data->setSelectedSection(QDateTimeEdit::YearSection); break;
      case Onde::Inicio: QTest::keyClick(data, Qt::Key_Home); break;
      case Onde::Fim: QTest::keyClick(data, Qt::Key_End); break;
      case Onde::Tudo: QTest::keyClick(data, Qt::Key_A, Qt::ControlModifier); break;
    }
  }
  // Text keys, with "\t" for Tab and "\n" for Enter.
  void digita(const QString& teclas) {
    for (QChar c : teclas) {
      if (c == QLatin1Char('\t'))
        QTest::keyClick(data, Qt::Key_Tab);
      else if (c == QLatin1Char('\n'))
        QTest::keyClick(data, Qt::Key_Return);
      else
        QTest::keyClicks(data, QString(c));
    }
  }
  QString texto() const { return linha()->text(); }
};

struct Caso {
  Onde onde;
  const char* teclas;
  QDate esperada;
  const char* texto;  // what the edit shows afterwards
};

TEST(DateEntry, TypingReplacesTheSectionTheCursorIsInAndMovesOn) {
  const Caso casos[] = {
      {Onde::Dia, "07", d(7, 5, 2026), "07/05/2026"},
      {Onde::Inicio, "07", d(7, 5, 2026), "07/05/2026"},
      {Onde::Mes, "12", d(18, 12, 2026), "18/12/2026"},
      {Onde::Ano, "2027", d(18, 5, 2027), "18/05/2027"},
      {Onde::Fim, "2027", d(18, 5, 2027), "18/05/2027"},
      {Onde::Mes, "3\t", d(18, 3, 2026), "18/03/2026"},
      {Onde::Mes, "3/", d(18, 3, 2026), "18/03/2026"},
      {Onde::Mes, "122027", d(18, 12, 2027), "18/12/2027"},
      {Onde::Inicio, "1012\t", d(10, 12, 2026), "10/12/2026"},
      {Onde::Dia, "5/6/2027", d(5, 6, 2027), "05/06/2027"},
      {Onde::Ano, "27\n", d(18, 5, 2027), "18/05/2027"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.teclas);
    ScriptedPrompts semMensagem;
    Tela t;
    t.posiciona(c.onde);
    t.digita(QString::fromLatin1(c.teclas));
    EXPECT_EQ(t.data->date(), c.esperada);
    EXPECT_EQ(t.texto(), QString::fromLatin1(c.texto));
  }
}

TEST(DateEntry, AFullSectionTakesTheDateAtOnceAndTheCursorGoesToTheNextOne) {
  ScriptedPrompts semMensagem;
  Tela t;
  t.posiciona(Onde::Dia);
  t.digita(QStringLiteral("07"));
  EXPECT_EQ(t.data->date(), d(7, 5, 2026));  // before leaving the edit
  EXPECT_EQ(t.linha()->cursorPosition(), 3);
  t.digita(QStringLiteral("1"));
  EXPECT_EQ(t.texto(), "07/1_/2026");
  t.digita(QStringLiteral("1"));
  EXPECT_EQ(t.data->date(), d(7, 11, 2026));
  EXPECT_EQ(t.linha()->cursorPosition(), 6);
}

TEST(DateEntry, AWholeDateTypedFromAnySectionReplacesTheDate) {
  const Caso casos[] = {
      {Onde::Tudo, "20122026", d(20, 12, 2026), "20/12/2026"},
      {Onde::Inicio, "10122026", d(10, 12, 2026), "10/12/2026"},
      {Onde::Dia, "10122026", d(10, 12, 2026), "10/12/2026"},
      {Onde::Mes, "20122026", d(20, 12, 2026), "20/12/2026"},
      {Onde::Ano, "20122026", d(20, 12, 2026), "20/12/2026"},
      {Onde::Fim, "01022027", d(1, 2, 2027), "01/02/2027"},
      {Onde::Tudo, "05/03/2026", d(5, 3, 2026), "05/03/2026"},
      {Onde::Tudo, "5/3/2026", d(5, 3, 2026), "05/03/2026"},
      {Onde::Tudo, "31-01-2025", d(31, 1, 2025), "31/01/2025"},
      {Onde::Tudo, "01.02.2024", d(1, 2, 2024), "01/02/2024"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.teclas);
    ScriptedPrompts semMensagem;
    Tela t;
    t.posiciona(c.onde);
    t.digita(QString::fromLatin1(c.teclas));
    EXPECT_EQ(t.data->date(), c.esperada);
    EXPECT_EQ(t.texto(), QString::fromLatin1(c.texto));
  }
}

TEST(DateEntry, AnImpossibleDateIsRefusedWithAMessageAndTheOldDateStays) {
  const struct {
    Onde onde;
    const char* teclas;
    const char* mensagem;
  } casos[] = {
      {Onde::Tudo, "31022026", "Data inválida: 31/02/2026"},
      {Onde::Mes, "13\t", "Data inválida: 18/13/2026"},
      {Onde::Mes, "201220\t", "Data inválida: 18/20/1220"},
      {Onde::Dia, "32\n", "Data inválida: 32/05/2026"},
      {Onde::Ano, "2\t", "Data inválida: 18/05/2___"},
      {Onde::Ano, "202\n", "Data inválida: 18/05/202_"},
      {Onde::Tudo, "00052026", "Data inválida: 00/05/2026"},
      {Onde::Tudo, "01011800", "Data inválida: 01/01/1800"},  // before the edit's first date
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.teclas);
    ScriptedPrompts p;
    p.expect(QString::fromUtf8(c.mensagem), ui::mrOk, ui::MsgKind::Error);
    Tela t;
    t.posiciona(c.onde);
    t.digita(QString::fromLatin1(c.teclas));
    p.verify();
    EXPECT_EQ(t.data->date(), d(18, 5, 2026));
    EXPECT_EQ(t.texto(), "18/05/2026");
    EXPECT_TRUE(t.data->hasFocus());  // Enter and Tab stay on the refused date
  }
}

TEST(DateEntry, LeavingTheEditSettlesWhatWasTyped) {
  {
    ScriptedPrompts semMensagem;
    Tela t;
    t.posiciona(Onde::Mes);
    t.digita(QStringLiteral("3"));
    t.outro->setFocus();
    EXPECT_EQ(t.data->date(), d(18, 3, 2026));
  }
  {
    ScriptedPrompts p;
    p.expect(QStringLiteral("Data inválida: 05/03/2___"), ui::mrOk, ui::MsgKind::Error);
    Tela t;
    t.posiciona(Onde::Tudo);
    t.digita(QStringLiteral("05032"));
    t.outro->setFocus();
    p.verify();
    EXPECT_EQ(t.data->date(), d(18, 5, 2026));
    EXPECT_EQ(t.texto(), "18/05/2026");
  }
}

TEST(DateEntry, EscapeAndBackspaceGiveBackWhatWasThere) {
  {
    // The month already taken comes back with Esc.
    ScriptedPrompts semMensagem;
    Tela t;
    t.posiciona(Onde::Mes);
    t.digita(QStringLiteral("12"));
    EXPECT_EQ(t.data->date(), d(18, 12, 2026));
    QTest::keyClick(t.data, Qt::Key_Escape);
    EXPECT_EQ(t.data->date(), d(18, 5, 2026));
    EXPECT_EQ(t.texto(), "18/05/2026");
  }
  {
    ScriptedPrompts semMensagem;
    Tela t;
    t.posiciona(Onde::Tudo);
    t.digita(QStringLiteral("059"));
    QTest::keyClick(t.data, Qt::Key_Backspace);
    EXPECT_EQ(t.texto(), "05/05/2026");
    t.digita(QStringLiteral("042026"));
    EXPECT_EQ(t.data->date(), d(5, 4, 2026));
  }
  {
    // Taking back every digit ends the entry with the old date.
    ScriptedPrompts semMensagem;
    Tela t;
    t.posiciona(Onde::Mes);
    t.digita(QStringLiteral("1"));
    QTest::keyClick(t.data, Qt::Key_Backspace);
    t.outro->setFocus();
    EXPECT_EQ(t.data->date(), d(18, 5, 2026));
  }
}

TEST(DateEntry, AnEmptyDateTakesAWholeDateFromTheDay) {
  ScriptedPrompts p;
  Tela t;
  t.data->setDate(t.data->minimumDate());
  t.posiciona(Onde::Ano);
  t.digita(QStringLiteral("01012027"));
  EXPECT_EQ(t.data->date(), d(1, 1, 2027));
  // An incomplete one is refused and the edit stays empty.
  t.data->setDate(t.data->minimumDate());
  p.expect(QStringLiteral("Data inválida: 01/01/____"), ui::mrOk, ui::MsgKind::Error);
  t.digita(QStringLiteral("0101\t"));
  p.verify();
  EXPECT_EQ(t.data->date(), t.data->minimumDate());
}

TEST(DateEntry, ADateAndTimeEditKeepsItsTime) {
  ScriptedPrompts semMensagem;
  Tela t(d(18, 5, 2026), QStringLiteral("dd/MM/yyyy HH:mm"));
  t.data->setTime(QTime(5, 45));
  t.posiciona(Onde::Mes);
  t.digita(QStringLiteral("20122026"));
  EXPECT_EQ(t.data->dateTime(), QDateTime(d(20, 12, 2026), QTime(5, 45)));
  EXPECT_EQ(t.texto(), "20/12/2026 05:45");
}

TEST(DateEntry, OtherFormatsAndReadOnlyEditsAreLeftToQt) {
  ScriptedPrompts semMensagem;
  Tela t;
  t.data->setReadOnly(true);
  t.posiciona(Onde::Tudo);
  t.digita(QStringLiteral("05032026"));
  EXPECT_EQ(t.data->date(), d(18, 5, 2026));
}

// The calendar pop-up speaks the chosen language, not the machine's.
TEST(DateEntry, TheCalendarFollowsTheChosenLanguage) {
  const struct {
    int idioma;
    const char* mes;
  } casos[] = {{1, "dezembro"}, {3, "December"}, {2, "diciembre"}};
  for (const auto& c : casos) {
    SCOPED_TRACE(c.idioma);
    i18n::installQtTranslations(c.idioma);
    Tela t(d(18, 12, 2026));
    t.data->setCalendarPopup(true);
    QCalendarWidget* cal = t.data->calendarWidget();
    cal->show();
    auto* mes = cal->findChild<QToolButton*>(QStringLiteral("qt_calendar_monthbutton"));
    ASSERT_NE(mes, nullptr);
    EXPECT_EQ(mes->text().toLower(), QString::fromUtf8(c.mes).toLower());
    cal->hide();
  }
  i18n::installQtTranslations(1);
}

}  // namespace
namespace {

// Warnings Qt prints while a test runs.
QStringList g_avisos;
void guardaAviso(QtMsgType tipo, const QMessageLogContext&, const QString& m) {
  if (tipo != QtDebugMsg && tipo != QtInfoMsg) g_avisos << m;
}

// Backspace and Delete on a date not being typed: taking a digit back is typing; emptying the
// whole date leaves what the edit can show (no date, or the date again), never an empty text
// over a date still held, and Qt prints nothing.
TEST(DateEntry, BackspaceAndDeleteKeepTheTextAndTheDateTogether) {
  struct CasoApaga {
    bool podeFicarVazia;  // the edit shows a blank for no date
    Onde onde;
    std::vector<int> teclas;  // keys; 0 is Ctrl+X
    const char* digitos;      // typed afterwards ("" none)
    QDate esperada;           // an invalid date: the edit holds no date
    const char* texto;
  };
  const QDate vazia;
  const CasoApaga casos[] = {
      {true, Onde::Tudo, {Qt::Key_Backspace}, "", vazia, " "},
      {true, Onde::Tudo, {Qt::Key_Delete}, "", vazia, " "},
      {true, Onde::Tudo, {0}, "", vazia, " "},
      {true, Onde::Tudo, {Qt::Key_Backspace, Qt::Key_Backspace, Qt::Key_Delete}, "", vazia, " "},
      {false, Onde::Tudo, {Qt::Key_Backspace}, "", d(18, 5, 2026), "18/05/2026"},
      {false, Onde::Tudo, {Qt::Key_Delete, Qt::Key_Backspace}, "", d(18, 5, 2026), "18/05/2026"},
      // one digit taken back is an entry like any other
      {true, Onde::Fim, {Qt::Key_Backspace}, "7", d(18, 5, 2027), "18/05/2027"},
      {false, Onde::Inicio, {Qt::Key_Delete}, "9", d(19, 5, 2026), "19/05/2026"},
      {false, Onde::Fim, {Qt::Key_Backspace, Qt::Key_Backspace}, "31", d(18, 5, 2031), "18/05/2031"},
  };
  for (const CasoApaga& c : casos) {
    SCOPED_TRACE(c.texto);
    ScriptedPrompts semMensagem;
    Tela t;
    if (!c.podeFicarVazia) t.data->setSpecialValueText(QString());
    g_avisos.clear();
    const QtMessageHandler antes = qInstallMessageHandler(guardaAviso);
    t.posiciona(c.onde);
    for (int tecla : c.teclas) {
      if (tecla == 0)
        QTest::keyClick(t.linha(), Qt::Key_X, Qt::ControlModifier);
      else
        QTest::keyClick(t.linha(), static_cast<Qt::Key>(tecla));
    }
    t.digita(QString::fromLatin1(c.digitos));
    // more Backspace over an emptied edit changes nothing
    if (!c.esperada.isValid())
      for (int i = 0; i < 3; ++i) QTest::keyClick(t.linha(), Qt::Key_Backspace);
    t.outro->setFocus();
    qInstallMessageHandler(antes);
    EXPECT_TRUE(g_avisos.isEmpty()) << g_avisos.join("\n").toStdString();
    EXPECT_EQ(t.data->date(), c.esperada.isValid() ? c.esperada : t.data->minimumDate());
    EXPECT_EQ(t.texto(), QString::fromLatin1(c.texto));
  }
}

// A digit typed, then a click on a tool button (which takes no focus): the action the button
// starts reads the date the edit shows.
TEST(DateEntry, AClickElsewhereSettlesTheTyping) {
  ScriptedPrompts p;
  Tela t;
  auto* botao = new QToolButton(&t.janela);
  t.janela.layout()->addWidget(botao);
  QDate lida;
  QObject::connect(botao, &QToolButton::clicked, [&] { lida = t.data->date(); });
  t.posiciona(Onde::Ano);
  t.digita(QStringLiteral("2"));
  EXPECT_EQ(t.texto(), "18/05/2___");
  // no year yet: refused, and the date comes back before the button acts
  p.expect(QStringLiteral("Data inválida: 18/05/2___"), ui::mrOk, ui::MsgKind::Error);
  QTest::mouseClick(botao, Qt::LeftButton);
  p.verify();
  EXPECT_EQ(lida, d(18, 5, 2026));
  EXPECT_EQ(t.texto(), "18/05/2026");
  // a typed day is taken
  t.posiciona(Onde::Dia);
  t.digita(QStringLiteral("2"));
  QTest::mouseClick(botao, Qt::LeftButton);
  EXPECT_EQ(lida, d(2, 5, 2026));
}

}  // namespace
