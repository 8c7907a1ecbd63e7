#pragma once
// Small pieces the manifest list and its planning tab share: date boxes that show a blank
// day, and read-only grid columns.
#include <QDate>
#include <QDateEdit>
#include <QString>

#include "platform/db/DateTime.h"
#include "platform/ui/DataGrid.h"

namespace varno::manifests::lista {

inline db::DateTime dataDe(const QDateEdit* e) {
  const QDate d = e->date();
  if (!d.isValid() || d == e->minimumDate()) return db::DateTime(0);
  return db::DateTime::fromDate(d.year(), d.month(), d.day());
}

// The last day of a period whose blank end means "no end".
inline db::DateTime fimDe(const QDateEdit* e) {
  const db::DateTime d = dataDe(e);
  return d.days > 0 ? d : db::DateTime::fromDate(9999, 12, 31);
}

inline void poeData(QDateEdit* e, double dias) {
  if (dias <= 0) {
    e->setDate(e->minimumDate());
    return;
  }
  const auto p = db::DateTime(dias).decode();
  e->setDate(QDate(p.year, p.month, p.day));
}

// A blank date shows as empty: the minimum date's special text is one space, which a form
// file cannot hold (whitespace-only texts are dropped).
inline void dataVaziaEmBranco(QWidget* painel) {
  for (QDateEdit* e : painel->findChildren<QDateEdit*>()) e->setSpecialValueText(QStringLiteral(" "));
}

inline void mostraColuna(ui::DataGrid* g, const char* campo, bool visivel, const QString* titulo = nullptr) {
  const int i = g->columnOf(QString::fromLatin1(campo));
  if (i < 0) return;
  ui::GridColumn c = g->column(i);
  c.visible = visivel;
  if (titulo) c.title = *titulo;
  g->setColumn(i, c);
}

}  // namespace varno::manifests::lista
