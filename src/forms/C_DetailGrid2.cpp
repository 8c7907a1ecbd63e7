/*
 * Forwards a list's requests to the shared editor base, adding a confirmation before a deletion
 * and the focused edit's exit handler before a save.
 */
#include "forms/C_DetailGrid2.h"

#include "platform/ui/Prompts.h"

namespace varno::forms {

TF_DetailGrid2::TF_DetailGrid2(QWidget* parent) : TF_DetailGridBase(Variant::Two, parent) {
  setObjectName(QStringLiteral("F_DetailGrid2"));
}

void TF_DetailGrid2::NovoRegistro(db::Dataset& query) { openNew(query); }
void TF_DetailGrid2::AlteraRegistro(db::Dataset& query) { openChange(query); }
void TF_DetailGrid2::ConsultaRegistro(db::Dataset& query) { openConsult(query); }

void TF_DetailGrid2::ExcluiRegistro(db::Dataset& query) {
  if (ui::prompts().message(ui::MsgKind::Confirmation, QStringLiteral("Deseja excluir registro?"),
                            ui::MsgButtons::YesNo) != ui::mrYes)
    return;
  MainTable = &query;
  excluiBase();
}

void TF_DetailGrid2::Novo() { novoBase(); }

void TF_DetailGrid2::Grava() {
  // An exit handler that changes the row must do so before gravaBase posts it.
  ExecutaOnExit();
  gravaBase();
}

}  // namespace varno::forms
