/*
 * Passes a list's requests on to the shared editor base and sorts the editor's grids by rewriting
 * their SQL. A deletion goes ahead only on ui::mrYes, whether the user or the caller supplied it.
 * The sort marks its ORDER BY with a comment line, so that the next sort can replace it.
 */
#include "forms/C_DetailGrid5.h"

#include <QApplication>

#include "platform/db/Query.h"
#include "platform/i18n/Language.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/Prompts.h"

namespace varno::forms {

TF_DetailGrid5::TF_DetailGrid5(QWidget* parent) : TF_DetailGridBase(Variant::Five, parent) {
  setObjectName(QStringLiteral("F_DetailGrid5"));
}

void TF_DetailGrid5::NovoRegistro(db::Dataset& query) { openNew(query); }
void TF_DetailGrid5::AlteraRegistro(db::Dataset& query) { openChange(query); }
void TF_DetailGrid5::ConsultaRegistro(db::Dataset& query) { openConsult(query); }

void TF_DetailGrid5::ExcluiRegistro(db::Dataset& query, bool pergunta, int retorno) {
  if (pergunta)
    retorno = ui::prompts().message(ui::MsgKind::Confirmation, siLang_->string(QStringLiteral("IDS_0")),
                                    ui::MsgButtons::YesNo);
  if (retorno != ui::mrYes) return;
  MainTable = &query;
  excluiBase();
}

void TF_DetailGrid5::Novo() { novoBase(); }
void TF_DetailGrid5::Grava() { gravaBase(); }

void TF_DetailGrid5::CliqueTitulo(ui::DataGrid& grid, int column) {
  auto* q = dynamic_cast<db::Query*>(grid.dataset());
  db::Field* field = grid.columnField(column);
  if (!q || !field) return;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // Puts the cursor back on every way out, an exception from open() included.
  struct Restore {
    ~Restore() { QApplication::restoreOverrideCursor(); }
  } restore;
  const std::string marker = "/* Clausula ORDER BY */";
  db::SqlText& sql = q->sql();
  int last = -1;
  for (int i = 0; i < sql.count(); ++i)
    if (sql[i].find(marker) != std::string::npos) last = i;
  if (last > 0) {
    while (sql.count() > last) sql.remove(sql.count() - 1);
  } else {
    sql.add("/* Clausula WHERE */");
  }
  sql.add(marker);
  sql.add("ORDER BY \"" + field->fieldName() + "\"");
  q->open();
  grid.setSortMarker(column, Qt::AscendingOrder);
}

}  // namespace varno::forms
