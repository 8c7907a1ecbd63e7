#include "platform/ui/DateEntry.h"

#include <QApplication>
#include <QDate>
#include <QDateTimeEdit>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>

namespace varno::ui {

namespace {

const QString kFormato = QStringLiteral("dd/MM/yyyy");

// The entry under way on one edit (a child object, so it dies with the edit).
class Entrada : public QObject {
 public:
  explicit Entrada(QDateTimeEdit* e) : QObject(e), antes(e->dateTime()) {
    setObjectName(QStringLiteral("varno_date_entry"));
  }
  QDateTime antes;   // what the edit held before the entry began
  QString partes[3];  // day, month, year as typed
  int atual = 0;

  QString texto() const {
    auto campo = [](const QString& s, int n) { return s + QString(n - s.size(), QLatin1Char('_')); };
    return campo(partes[0], 2) + '/' + campo(partes[1], 2) + '/' + campo(partes[2], 4);
  }
  bool vazia() const { return partes[0].isEmpty() && partes[1].isEmpty() && partes[2].isEmpty(); }
  // The typed date, with a two-digit year read as 20yy when the entry is settled early.
  QDate data(bool completa) const {
    if (partes[0].isEmpty() || partes[1].isEmpty()) return {};
    int ano = partes[2].toInt();
    if (partes[2].size() != 4) {
      if (completa || partes[2].size() != 2) return {};
      ano += 2000;
    }
    return QDate(ano, partes[1].toInt(), partes[0].toInt());
  }
};

QLineEdit* linha(QDateTimeEdit* e) { return e->findChild<QLineEdit*>(); }

bool aplicavel(QDateTimeEdit* e) {
  return e->isEnabled() && !e->isReadOnly() && e->displayFormat() == kFormato && linha(e);
}

Entrada* entradaDe(QDateTimeEdit* e) {
  return e->findChild<Entrada*>(QStringLiteral("varno_date_entry"), Qt::FindDirectChildrenOnly);
}

void mostra(QDateTimeEdit* e, const Entrada& s) {
  QLineEdit* l = linha(e);
  const QSignalBlocker b(l);
  const int pos = s.atual * 3 + s.partes[s.atual].size();
  l->setText(s.texto());
  l->setCursorPosition(pos);
}

// Ends the entry: the typed date when there is one, else the old value again.
void termina(QDateTimeEdit* e, Entrada* s, bool aceita) {
  const QDate d = aceita ? s->data(false) : QDate();
  const QDateTime antes = s->antes;
  const bool vazia = s->vazia();
  delete s;
  if (aceita && d.isValid() && d >= e->minimumDate() && d <= e->maximumDate()) {
    QDateTime novo = antes.isValid() ? antes : QDateTime(d, QTime(0, 0));
    novo.setDate(d);
    e->setDateTime(novo);
  } else {
    if (aceita && !vazia) QApplication::beep();
    // Setting the same value does not redraw: force the old text back.
    const QSignalBlocker b(e);
    e->setDateTime(e->minimumDateTime() == antes ? e->maximumDateTime() : e->minimumDateTime());
    e->setDateTime(antes);
  }
}

bool ehDigito(const QKeyEvent* k) {
  const QString t = k->text();
  return t.size() == 1 && t[0].isDigit() && !(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
}

bool ehSeparador(const QKeyEvent* k) {
  const QString t = k->text();
  return t == QLatin1String("/") || t == QLatin1String("-") || t == QLatin1String(".");
}

// A digit over a selection that starts at the day begins a new entry.
bool comecaEntrada(QDateTimeEdit* e) {
  QLineEdit* l = linha(e);
  if (l->hasSelectedText() && l->selectionStart() == 0) return true;
  // An empty date (the minimum shown as its special text) takes a whole date too.
  return !e->specialValueText().isEmpty() && e->dateTime() == e->minimumDateTime();
}

bool trataTecla(QDateTimeEdit* e, QKeyEvent* k) {
  Entrada* s = entradaDe(e);
  if (!s) {
    if (!ehDigito(k) || !comecaEntrada(e)) return false;
    s = new Entrada(e);
  }
  if (ehDigito(k)) {
    const int limite = s->atual == 2 ? 4 : 2;
    if (s->partes[s->atual].size() >= limite) return true;
    s->partes[s->atual] += k->text();
    if (s->partes[s->atual].size() == limite) {
      if (s->atual == 2) {
        termina(e, s, true);
        return true;
      }
      ++s->atual;
    }
    mostra(e, *s);
    return true;
  }
  if (ehSeparador(k)) {
    if (s->atual < 2 && !s->partes[s->atual].isEmpty()) {
      if (s->partes[s->atual].size() == 1) s->partes[s->atual].prepend(QLatin1Char('0'));
      ++s->atual;
      mostra(e, *s);
    }
    return true;
  }
  switch (k->key()) {
    case Qt::Key_Backspace:
      if (s->partes[s->atual].isEmpty() && s->atual > 0) --s->atual;
      s->partes[s->atual].chop(1);
      if (s->vazia()) {
        termina(e, s, false);
      } else {
        mostra(e, *s);
      }
      return true;
    case Qt::Key_Escape:
      termina(e, s, false);
      return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
      termina(e, s, true);
      return false;  // the key goes on (Enter as Tab, focus moves)
    default:
      // Any other key (arrows, Delete...) ends the entry with what was typed.
      termina(e, s, true);
      return false;
  }
}

class FiltroData : public QObject {
 public:
  explicit FiltroData(QObject* parent) : QObject(parent) {}
  bool eventFilter(QObject* o, QEvent* ev) override {
    const QEvent::Type t = ev->type();
    if (t != QEvent::KeyPress && t != QEvent::FocusOut && t != QEvent::ShortcutOverride) return false;
    QDateTimeEdit* e = qobject_cast<QDateTimeEdit*>(o);
    if (!e && o->parent()) {
      e = qobject_cast<QDateTimeEdit*>(o->parent());
      if (e && o != linha(e)) e = nullptr;
    }
    if (!e || !aplicavel(e)) return false;
    if (t == QEvent::FocusOut) {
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
