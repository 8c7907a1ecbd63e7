#include "platform/ui/DateEntry.h"

#include <QApplication>
#include <QDate>
#include <QDateTimeEdit>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <algorithm>

#include "platform/ui/Abort.h"
#include "platform/ui/Prompts.h"

namespace varno::ui {

namespace {

const QString kFormato = QStringLiteral("dd/MM/yyyy");
constexpr int kTamanho[3] = {2, 2, 4};  // day, month, year
constexpr int kPosicao[3] = {0, 3, 6};

QLineEdit* linha(QDateTimeEdit* e) { return e->findChild<QLineEdit*>(); }

// The section of the date part under a cursor position; -1 in the time part.
int secaoDe(int pos) { return pos <= 2 ? 0 : pos <= 5 ? 1 : pos <= 10 ? 2 : -1; }

// The edit shows no date (its minimum drawn as the special text).
bool semData(const QDateTimeEdit* e) {
  return !e->specialValueText().isEmpty() && e->dateTime() == e->minimumDateTime();
}

// The entry under way on one edit (a child object, so it dies with the edit).
class Entrada : public QObject {
 public:
  Entrada(QDateTimeEdit* e, int secao) : QObject(e), antes(e->dateTime()), inicio(secao), atual(secao) {
    setObjectName(QStringLiteral("varno_date_entry"));
    const QString texto = linha(e)->text();
    sufixo = texto.mid(kFormato.size());
    if (!semData(e)) {
      const QDate d = antes.date();
      velho[0] = d.toString(QStringLiteral("dd"));
      velho[1] = d.toString(QStringLiteral("MM"));
      velho[2] = d.toString(QStringLiteral("yyyy"));
    }
  }
  QDateTime antes;   // what the edit held before the entry began
  QString velho[3];  // its sections (empty when it showed no date)
  QString sufixo;    // the time part of a date-time edit, as shown
  QString partes[3];  // the digits typed into each section
  int inicio;         // the section the entry began in
  int atual;          // the section being typed

  bool vazia() const { return partes[0].isEmpty() && partes[1].isEmpty() && partes[2].isEmpty(); }
  bool cheia(int i) const { return partes[i].size() == kTamanho[i]; }

  QString texto() const {
    QString out;
    for (int i = 0; i < 3; ++i) {
      if (i) out += QLatin1Char('/');
      const QString& s = partes[i].isEmpty() ? velho[i] : partes[i];
      out += s + QString(kTamanho[i] - s.size(), QLatin1Char('_'));
    }
    return out;
  }
  int cursor() const { return kPosicao[atual] + partes[atual].size(); }

  // The date the sections make: typed ones as typed, the others as they were. A year of two
  // digits is 20yy only when the entry is settled; a year of one or three digits is no date.
  QDate data(bool final) const {
    int v[3];
    for (int i = 0; i < 3; ++i) {
      const QString& s = partes[i].isEmpty() ? velho[i] : partes[i];
      if (s.isEmpty()) return {};
      v[i] = s.toInt();
      if (i == 2 && s.size() != 4) {
        if (!final || s.size() != 2) return {};
        v[i] += 2000;
      }
    }
    return QDate(v[2], v[1], v[0]);
  }

  // One digit into the current section; a full section moves the entry on.
  void poe(QChar digito) {
    partes[atual] += digito;
    if (cheia(atual) && atual < 2) ++atual;
  }
  // Digits past the year: the whole typed text starts over from the day.
  void recomeca(QChar digito) {
    QString todos;
    for (int i = inicio; i < 3; ++i) todos += partes[i];
    todos += digito;
    for (QString& p : partes) p.clear();
    inicio = atual = 0;
    for (QChar c : todos) poe(c);
  }
};

Entrada* entradaDe(QDateTimeEdit* e) {
  return e->findChild<Entrada*>(QStringLiteral("varno_date_entry"), Qt::FindDirectChildrenOnly);
}

bool aplicavel(QDateTimeEdit* e) {
  return e->isEnabled() && !e->isReadOnly() && e->displayFormat().startsWith(kFormato) && linha(e);
}

void mostra(QDateTimeEdit* e, const Entrada& s) {
  QLineEdit* l = linha(e);
  const QSignalBlocker b(l);
  l->setText(s.texto() + s.sufixo);
  l->setCursorPosition(s.cursor());
}

bool aceitavel(const QDateTimeEdit* e, const QDate& d) {
  return d.isValid() && d >= e->minimumDate() && d <= e->maximumDate();
}

// Gives the edit a value, redrawn also when it already held it (the entry's text goes).
void mostraValor(QDateTimeEdit* e, const QDateTime& valor) {
  if (e->dateTime() != valor) {
    e->setDateTime(valor);
    return;
  }
  const QSignalBlocker b(e);
  e->setDateTime(e->minimumDateTime() == valor ? e->maximumDateTime() : e->minimumDateTime());
  e->setDateTime(valor);
}

// The typed day with the time the edit had.
QDateTime comHora(const QDateTime& antes, const QDate& d) {
  QDateTime novo = antes.isValid() ? antes : QDateTime(d, QTime(0, 0));
  novo.setDate(d);
  return novo;
}

// The sections typed so far make a date: the edit takes it at once (the entry goes on).
void tenta(QDateTimeEdit* e, Entrada& s) {
  const QDate d = s.data(false);
  if (aceitavel(e, d) && e->dateTime() != comHora(s.antes, d)) e->setDateTime(comHora(s.antes, d));
  mostra(e, s);
}

// Ends the entry. Accepted: the typed date, or the message and the old date when there is
// none; false when the date was refused. Not accepted: the old date again.
bool termina(QDateTimeEdit* e, Entrada* s, bool aceita) {
  const QDateTime antes = s->antes;
  const bool vazia = s->vazia();
  const QDate d = s->data(true);
  const QString texto = s->texto();
  delete s;
  if (aceita && vazia) return true;
  if (aceita && aceitavel(e, d)) {
    mostraValor(e, comHora(antes, d));
    return true;
  }
  mostraValor(e, antes);
  if (aceita) guard([&] { prompts().error(QStringLiteral("Data inválida: %1").arg(texto)); });
  return !aceita;
}

bool ehDigito(const QKeyEvent* k) {
  const QString t = k->text();
  return t.size() == 1 && t[0].isDigit() && !(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
}

bool ehSeparador(const QKeyEvent* k) {
  const QString t = k->text();
  return t == QLatin1String("/") || t == QLatin1String("-") || t == QLatin1String(".");
}

// The section a new entry begins in: where the selection or the cursor is (the day on an
// edit that shows no date); -1 when that is the time part.
int secaoInicial(QDateTimeEdit* e) {
  if (semData(e)) return 0;
  QLineEdit* l = linha(e);
  return secaoDe(l->hasSelectedText() ? l->selectionStart() : l->cursorPosition());
}

bool temDigito(const QString& t) {
  for (QChar c : t)
    if (c.isDigit()) return true;
  return false;
}

// Backspace, Delete or Cut with no entry under way. Emptying the date part leaves the edit
// showing what it holds: no date when it can show none, otherwise the date again. Taking one
// digit back begins an entry in that digit's section, as typing does, so the text and the value
// never part.
bool apagaSemEntrada(QDateTimeEdit* e, QKeyEvent* k) {
  QLineEdit* l = linha(e);
  const bool recorta = k->matches(QKeySequence::Cut);
  const bool volta = k->key() == Qt::Key_Backspace;
  const int tamanho = kFormato.size();
  QString data = l->text().left(tamanho);
  int pos = l->cursorPosition();
  if (l->hasSelectedText()) {
    const int inicio = l->selectionStart(), fim = inicio + l->selectedText().size();
    if (inicio >= tamanho) return false;  // the time part is Qt's
    if (recorta) l->copy();
    data.remove(inicio, std::min(fim, tamanho) - inicio);
    pos = inicio;
  } else if (recorta) {
    return true;
  } else {
    const int apagado = volta ? pos - 1 : pos;
    if (apagado < 0 || apagado >= tamanho) return apagado >= tamanho ? false : true;
    data.remove(apagado, 1);
    pos = apagado;
  }
  if (semData(e) || !temDigito(data)) {
    mostraValor(e, e->specialValueText().isEmpty() ? e->dateTime() : e->minimumDateTime());
    return true;
  }
  const int secao = secaoDe(pos);
  if (secao < 0) return false;
  auto* s = new Entrada(e, secao);
  s->partes[secao] = s->velho[secao];
  s->partes[secao].chop(1);
  tenta(e, *s);
  return true;
}

bool ehApagar(const QKeyEvent* k) {
  if (k->matches(QKeySequence::Cut)) return true;
  return (k->key() == Qt::Key_Backspace || k->key() == Qt::Key_Delete) &&
         !(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
}

bool trataTecla(QDateTimeEdit* e, QKeyEvent* k) {
  Entrada* s = entradaDe(e);
  if (!s) {
    if (ehApagar(k)) return apagaSemEntrada(e, k);
    if (!ehDigito(k)) return false;
    const int secao = secaoInicial(e);
    if (secao < 0) return false;
    s = new Entrada(e, secao);
  }
  if (ehDigito(k)) {
    const QChar c = k->text()[0];
    if (s->atual == 2 && s->cheia(2)) {
      s->recomeca(c);
    } else {
      const int antes = s->atual;
      s->poe(c);
      if (!s->cheia(antes)) {
        mostra(e, *s);
        return true;
      }
    }
    // A whole date from the day ends the entry; otherwise the date so far is taken.
    if (s->inicio == 0 && s->cheia(2)) {
      termina(e, s, true);
      return true;
    }
    tenta(e, *s);
    return true;
  }
  if (ehSeparador(k)) {
    if (s->atual < 2 && !s->partes[s->atual].isEmpty()) {
      if (s->partes[s->atual].size() == 1) s->partes[s->atual].prepend(QLatin1Char('0'));
      ++s->atual;
      tenta(e, *s);
    }
    return true;
  }
  switch (k->key()) {
    case Qt::Key_Backspace:
      if (s->partes[s->atual].isEmpty() && s->atual > s->inicio) --s->atual;
      s->partes[s->atual].chop(1);
      if (s->vazia()) {
        termina(e, s, false);
      } else {
        tenta(e, *s);
      }
      return true;
    case Qt::Key_Escape:
      termina(e, s, false);
      return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
      // A refused date keeps the focus here; an accepted one lets the key go on.
      return !termina(e, s, true);
    default:
      // Any other key (arrows, Delete...) ends the entry with what was typed.
      termina(e, s, true);
      return false;
  }
}

// The focused date edit when an entry is under way in it.
QDateTimeEdit* editComEntrada() {
  QWidget* f = QApplication::focusWidget();
  auto* e = qobject_cast<QDateTimeEdit*>(f);
  if (!e && f) e = qobject_cast<QDateTimeEdit*>(f->parentWidget());
  return e && entradaDe(e) ? e : nullptr;
}

class FiltroData : public QObject {
 public:
  explicit FiltroData(QObject* parent) : QObject(parent) {}
  bool eventFilter(QObject* o, QEvent* ev) override {
    const QEvent::Type t = ev->type();
    if (t != QEvent::KeyPress && t != QEvent::FocusOut && t != QEvent::ShortcutOverride &&
        t != QEvent::MouseButtonPress)
      return false;
    QDateTimeEdit* e = qobject_cast<QDateTimeEdit*>(o);
    if (!e && o->parent()) {
      e = qobject_cast<QDateTimeEdit*>(o->parent());
      if (e && o != linha(e)) e = nullptr;
    }
    if (!e && t == QEvent::MouseButtonPress) {
      // A click anywhere else (a tool button takes no focus) settles what is being typed, so
      // the action it starts reads the date the edit shows.
      e = editComEntrada();
      if (e && o->isWidgetType() && (static_cast<QWidget*>(o) == e || e->isAncestorOf(static_cast<QWidget*>(o)) ||
                                     static_cast<QWidget*>(o)->window() != e->window()))
        e = nullptr;
      if (e) termina(e, entradaDe(e), true);
      return false;
    }
    if (!e || !aplicavel(e)) return false;
    if (t == QEvent::FocusOut || t == QEvent::MouseButtonPress) {
      // A click moves the cursor: what was typed is settled first.
      if (Entrada* s = entradaDe(e)) termina(e, s, true);
      return false;
    }
    auto* k = static_cast<QKeyEvent*>(ev);
    if (t == QEvent::ShortcutOverride) {
      // Esc during an entry belongs to the edit, not to a form's close shortcut.
      if (entradaDe(e) && k->key() == Qt::Key_Escape) {
        ev->accept();
        return true;
      }
      return false;
    }
    return trataTecla(e, k);
  }
};

}  // namespace

void installDateEntry() {
  static QPointer<FiltroData> global;
  if (global || !qApp) return;
  global = new FiltroData(qApp);
  qApp->installEventFilter(global);
}

void installDateEntry(QDateTimeEdit* edit) {
  if (!edit || edit->findChild<FiltroData*>(QString(), Qt::FindDirectChildrenOnly)) return;
  auto* f = new FiltroData(edit);
  edit->installEventFilter(f);
  if (QLineEdit* l = linha(edit)) l->installEventFilter(f);
}

}  // namespace varno::ui
