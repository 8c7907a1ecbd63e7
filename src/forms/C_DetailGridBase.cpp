/*
 * Runs a modal editor over a list's dataset: each opening sets MainTable, prepares the mode, shows
 * the form and tidies up afterwards. Saving and deleting share applyInTransaction, whose result
 * decides whether the cached rows are settled. Closing goes through FormClose, which asks about
 * unsaved changes. For a user denied updates, openChange sets a flag that FormActivate turns into
 * a locked form, and the recorded states are given back by the next openNew. The variant selects
 * texts, shortcuts and the place where the exit handler runs.
 */
#include "forms/C_DetailGridBase.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <optional>

#include "forms/FormParts.h"
#include "forms/RotinasForm.h"
#include "platform/db/Connection.h"
#include "platform/db/Transacao.h"
#include "platform/db/Dataset.h"
#include "platform/db/Query.h"
#include "platform/i18n/Language.h"
#include "platform/ui/Abort.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DbControls.h"
#include "platform/ui/Prompts.h"

namespace varno::forms {

namespace {
// Runs change in the connection's transaction (its own when none is open); on an
// error the own transaction is rolled back, recover runs and the error goes on.
// Tells whether the rows are settled now (inside a caller's transaction they settle
// when it commits).
template <class Change, class Recover>
bool applyInTransaction(db::Connection* c, Change change, Recover recover) {
  // Stays empty when there is no connection; the change then runs without a transaction and counts
  // as settled.
  std::optional<db::Transacao> t;
  try {
    if (c) t.emplace(*c);
    change();
    if (t) t->commit();
  } catch (...) {
    if (t) t->rollback();
    // An error from recover is swallowed, so that the caller gets the one that made the change
    // fail.
    try {
      recover();
    } catch (...) {
    }
    throw;
  }
  // False only inside a caller's transaction: gravaBase and excluiBase then skip commitUpdates.
  return !t || t->propria();
}
}  // namespace

TF_DetailGridBase::TF_DetailGridBase(Variant variant, QWidget* parent) : ui::Form(parent), variant_(variant) {
  const bool five = variant == Variant::Five;
  PopupMenu1 = new QMenu(this);
  PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
  Novo1 = parts::addMenuItem(PopupMenu1, QStringLiteral("Novo1"), QStringLiteral("&Novo"), QStringLiteral("Ins"));
  Grava1 = parts::addMenuItem(PopupMenu1, QStringLiteral("Grava1"), QStringLiteral("&Grava"), QStringLiteral("Ctrl+S"));
  N1 = PopupMenu1->addSeparator();
  N1->setObjectName(QStringLiteral("N1"));
  Sair1 = parts::addMenuItem(PopupMenu1, QStringLiteral("Sair1"), QStringLiteral("&Sair"));
  Sair1->setShortcut(QKeySequence(Qt::Key_Escape));
  Sair1->setShortcutContext(Qt::WidgetShortcut);  // Esc comes through the key preview
  // The menu's shortcuts work anywhere in the form while the items are enabled.
  addAction(Novo1);
  addAction(Grava1);

  PopupMenu2 = new QMenu(this);
  PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
  Adiciona1 = parts::addMenuItem(PopupMenu2, QStringLiteral("Adiciona1"), QStringLiteral("&Adiciona"));
  Modifica1 = parts::addMenuItem(PopupMenu2, QStringLiteral("Modifica1"), QStringLiteral("&Modifica"));
  Exclui1 = parts::addMenuItem(PopupMenu2, QStringLiteral("Exclui1"), QStringLiteral("&Exclui"));
  // Shown in the menu; a derived form that gives the menu to a grid decides where they act.
  for (QAction* a : {Adiciona1, Modifica1, Exclui1}) a->setShortcutContext(Qt::WidgetShortcut);
  Adiciona1->setShortcut(QKeySequence(Qt::Key_Insert));
  Modifica1->setShortcut(five ? QKeySequence(Qt::Key_Return) : QKeySequence(Qt::ALT | Qt::Key_Return));
  Exclui1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Delete));

  const parts::ToolBarPanel p = parts::addToolBarPanel(this, QSize(70, 26));
  Panel_ToolBar = p.panel;
  Bevel_Panel = p.bevel;
  Panel_TopToolBar = p.topPanel;
  ToolBar1 = p.toolBar;
  if (five) parts::addSeparator(ToolBar1, QStringLiteral("Template_Separator1"));
  B_Novo = parts::addSpeedButton(ToolBar1, QStringLiteral("B_Novo"), QStringLiteral("&Novo"),
                                 five ? QStringLiteral("Gravar e inserir um registro")
                                      : QStringLiteral("Grava e insere um novo registro"));
  B_Grava = parts::addSpeedButton(ToolBar1, QStringLiteral("B_Grava"), QStringLiteral("&Grava"),
                                  five ? QStringLiteral("Gravar e fechar a tela") : QStringLiteral("Grava e fecha a tela"));
  if (five) parts::addSeparator(ToolBar1, QStringLiteral("Template_Separator2"));
  B_Sair = parts::addSpeedButton(ToolBar1, QStringLiteral("B_Sair"), QStringLiteral("&Sair"),
                                 five ? QStringLiteral("Fechar a janela") : QStringLiteral("Fechar a tela"));
  parts::addFormStretch(this);

  siLang_ = new i18n::FormTranslation(five ? QStringLiteral("siLang_F_DetailGrid5") : QStringLiteral("siLang_F_DetailGrid2"),
                                      this);
  siLang_->setObjectName(five ? QStringLiteral("siLang_F_DetailGrid5") : QStringLiteral("siLang_F_DetailGrid2"));
  siLang_->addString(QStringLiteral("IDS_0"), QStringLiteral("Deseja excluir registro?"),
                     QStringLiteral("Desea borrar el registro?"), QStringLiteral("Do you delete record?"));
  siLang_->addString(QStringLiteral("IDS_1"), QStringLiteral("Dados alterados. Deseja gravar o registro?"),
                     QStringLiteral("Desea gravar el registro?"), QStringLiteral("Do you save record?"));

  ui::connectGuarded(B_Novo, &QToolButton::clicked, this, [this](auto&&...) { B_NovoClick(); });
  ui::connectGuarded(B_Grava, &QToolButton::clicked, this, [this](auto&&...) { B_GravaClick(); });
  ui::connectGuarded(B_Sair, &QToolButton::clicked, this, [this](auto&&...) { B_SairClick(); });
  ui::connectGuarded(Novo1, &QAction::triggered, this, [this](auto&&...) { Novo1Click(); });
  ui::connectGuarded(Grava1, &QAction::triggered, this, [this](auto&&...) { Grava1Click(); });
  ui::connectGuarded(Sair1, &QAction::triggered, this, [this](auto&&...) { Sair1Click(); });
  setContextMenuPolicy(Qt::CustomContextMenu);
  ui::connectGuarded(this, &QWidget::customContextMenuRequested, this,
                     [this](const QPoint& pos) { PopupMenu1->popup(mapToGlobal(pos)); });

  onShow = [this] { FormShow(); };
  onActivate = [this] { FormActivate(); };
  onClose = [this](CloseAction& a) { FormClose(a); };
  // Esc takes the same path as the button: Sair1 clicks B_Sair, which closes the form and so
  // reaches FormClose.
  onEscape = [this] {
    if (Sair1->isEnabled()) Sair1->trigger();
  };
  setKeyPreview(true);
  setEnterKey(EnterKey::NextControlExceptMemo);
  setWindowFlags(windowFlags() | Qt::WindowMinimizeButtonHint | Qt::WindowSystemMenuHint);
  // Runs before the body of a derived constructor, so an OnCommit or OnCancel assigned there
  // replaces the empty one set in FormCreate.
  FormCreate();
}

TF_DetailGridBase::~TF_DetailGridBase() = default;

QVBoxLayout* TF_DetailGridBase::formLayout() const { return static_cast<QVBoxLayout*>(layout()); }

// Cached changes waiting to be applied. A new row not yet posted is not one of
// them (the dataset counts it already): a new record counts only through
// DadosAlterados. Deleted rows are not visible, so while inserting only the
// other visible rows are looked at.
bool TF_DetailGridBase::changesPending(const db::Dataset& ds) {
  if (!ds.updatesPending()) return false;
  if (ds.state() != db::DatasetState::Insert) return true;
  // With the new row at 3 and row 1 modified, the loop stops at row 1 with true; with the new row
  // as the only change it runs out and the answer is false.
  for (int row = 0; row < ds.recordCount(); ++row)
    if (row != ds.currentRow() && ds.updateStatusAt(row) != db::UpdateStatus::Unmodified) return true;
  return false;
}

db::Connection* TF_DetailGridBase::connectionOf(db::Dataset* ds) {
  // Null for a dataset that is not a db::Query, which makes the save and the delete run without a
  // transaction.
  auto* q = dynamic_cast<db::Query*>(ds);
  return q ? &q->connection() : nullptr;
}

// ---------------------------------------------------------------- operations

void TF_DetailGridBase::novoBase() {
  if (MainTable) MainTable->insert();
}

void TF_DetailGridBase::Altera() {
  if (MainTable) MainTable->edit();
}

void TF_DetailGridBase::Cancela() {
  if (MainTable) MainTable->cancelUpdates();
}

void TF_DetailGridBase::ExecutaOnExit() {
  QWidget* w = focusWidget();
  // The cast gives null when nothing has the focus or another kind of control has it, and then
  // nothing runs.
  if (qobject_cast<ui::DbEdit*>(w)) ui::runExitHandler(w);
}

void TF_DetailGridBase::gravaBase() {
  if (!MainTable) return;
  db::Connection* c = connectionOf(MainTable);
  const bool settled = applyInTransaction(
      c,
      [&] {
        // The row must be posted before the cached updates are applied. OnCommit comes last but
        // still before the commit, so an exception from it also takes the rollback path.
        MainTable->post();
        MainTable->applyUpdates();
        if (OnCommit) OnCommit(false);
      },
      // Back to editing with the typed values.
      [&] { Altera(); });
  // Waits for the commit, because until then a rollback could still undo the written rows.
  if (settled) MainTable->commitUpdates();
}

void TF_DetailGridBase::excluiBase() {
  // MainTable must be set by now; ExcluiRegistro assigns it just before the call. On an error
  // Cancela drops all cached updates, not just this deletion.
  db::Connection* c = connectionOf(MainTable);
  const bool settled = applyInTransaction(
      c,
      [&] {
        MainTable->remove();
        MainTable->applyUpdates();
        if (OnCommit) OnCommit(true);
      },
      [&] { Cancela(); });
  if (settled) MainTable->commitUpdates();
}

void TF_DetailGridBase::LePermissoes() {
  db::withQuery([&](db::Query& q) {
    q.sql().setText(
        "SELECT NVL(varno.pkg_varno.get_NO_INSERT,0) NO_INSERT, NVL(varno.pkg_varno.get_NO_UPDATE,0) NO_UPDATE, "
        "NVL(varno.pkg_varno.get_NO_DELETE,0) NO_DELETE from DUAL");
    q.open();
    // Only the value 1 is a denial. A null from the package becomes 0 through NVL and so denies
    // nothing.
    NO_Insert = q.fieldByName("NO_INSERT").asInteger() == 1;
    NO_Update = q.fieldByName("NO_UPDATE").asInteger() == 1;
    NO_Delete = q.fieldByName("NO_DELETE").asInteger() == 1;
  });
}

// ---------------------------------------------------------------- openings

void TF_DetailGridBase::reattachShow() {
  if (showDetached_) {
    // A handler assigned while the original was set aside wins, and the kept one is dropped.
    if (!onShow) onShow = std::move(keptOnShow_);
    keptOnShow_ = nullptr;
    showDetached_ = false;
  }
}

void TF_DetailGridBase::restoreSaved() {
  reattachShow();
  for (const SavedObject& s : saved_) {
    // The pointer is null if the object was destroyed after it was recorded.
    if (!s.object) continue;
    if (auto* b = qobject_cast<QToolButton*>(s.object.data())) b->setEnabled(s.enabled);
    else if (auto* a = qobject_cast<QAction*>(s.object.data())) a->setEnabled(s.enabled);
    else if (auto* g = qobject_cast<ui::DataGrid*>(s.object.data())) g->setReadOnly(s.readOnly);
  }
  // With the list empty, the next read-only opening records the states afresh.
  saved_.clear();
}

void TF_DetailGridBase::cancelIfEditing() {
  if (MainTable && MainTable->active() && MainTable->isEditing()) MainTable->cancel();
}

void TF_DetailGridBase::openNew(db::Dataset& query) {
  MainTable = &query;
  LePermissoes();
  // Closing the form does not lift a read-only mode from an earlier opening, so it is undone here
  // before a new record is entered.
  restoreSaved();
  saveObjectsNow_ = false;
  try {
    // The insert comes before the show, so that show handlers already find the new row.
    callNovo();
    showModal();
  } catch (...) {
    cancelIfEditing();
    throw;
  }
  // A row still being edited when the dialog ends is abandoned, so that the list does not get its
  // query back in edit or insert state.
  cancelIfEditing();
}

void TF_DetailGridBase::openChange(db::Dataset& query) {
  MainTable = &query;
  LePermissoes();
  // An earlier read-only opening leaves onShow empty; without this the show handler would not run
  // for the present one.
  if (!onShow) reattachShow();
  // This is just the request. FormActivate does the locking once the form is up, when the controls
  // of derived forms exist as well.
  saveObjectsNow_ = NO_Update;
  try {
    Altera();
    showModal();
  } catch (...) {
    cancelIfEditing();
    throw;
  }
  cancelIfEditing();
}

void TF_DetailGridBase::openConsult(db::Dataset& query) {
  MainTable = &query;
  QAction* novo1 = Novo1;
  QAction* grava1 = Grava1;
  // The four states are noted before they are switched off, and giveBack returns them on the
  // normal and the exception path alike.
  struct State {
    bool novo, grava, novo1, grava1;
  } before{B_Novo->isEnabled(), B_Grava->isEnabled(), novo1->isEnabled(), grava1->isEnabled()};
  B_Grava->setEnabled(false);
  B_Novo->setEnabled(false);
  Grava1->setEnabled(false);
  Novo1->setEnabled(false);
  auto giveBack = [&] {
    // Variant Two turns all four on again whatever they were: a B_Novo disabled before the opening
    // comes back enabled there, but disabled in variant Five.
    if (variant_ == Variant::Two) before = {true, true, true, true};
    B_Novo->setEnabled(before.novo);
    B_Grava->setEnabled(before.grava);
    Novo1->setEnabled(before.novo1);
    Grava1->setEnabled(before.grava1);
  };
  try {
    showModal();
  } catch (...) {
    giveBack();
    throw;
  }
  giveBack();
}

bool TF_DetailGridBase::registroAlterado() const { return DadosAlterados(MainTable); }

QString TF_DetailGridBase::closeQuestion() const {
  return variant_ == Variant::Five ? siLang_->string(QStringLiteral("IDS_1"))
                                   : QStringLiteral("Dados alterados. Deseja gravar o registro?");
}

// ---------------------------------------------------------------- handlers

void TF_DetailGridBase::FormCreate() {
  OnCommit = [](bool) {};
  OnCancel = [] {};
  if (variant_ == Variant::Two) saved_.clear();
  else FirstTabField = focusWidget();
}

void TF_DetailGridBase::FormShow() {
  QWidget* f = FirstTabField.data();
  if (!f) return;
  if (variant_ == Variant::Two && !f->isEnabled()) return;
  // A hidden or disabled control, or one that takes no focus, is passed over and the focus stays
  // where it is.
  if (f->isVisible() && f->isEnabled() && f->focusPolicy() != Qt::NoFocus) f->setFocus(Qt::OtherFocusReason);
}

void TF_DetailGridBase::FormActivate() {
  // Set for one opening and cleared at the end, so that coming back to the window later does not
  // lock it again.
  if (!saveObjectsNow_) return;
  if (!showDetached_) {
    // The show handler is set aside here until reattachShow returns it at a later openNew or
    // openChange.
    keptOnShow_ = std::move(onShow);
    onShow = nullptr;
    showDetached_ = true;
  }
  auto recorded = [this](QObject* o) {
    for (const SavedObject& s : saved_)
      if (s.object == o) return true;
    return false;
  };
  // A second read-only opening before the next new record keeps the states
  // recorded first, so that they are the ones given back.
  for (QObject* o : findChildren<QObject*>()) {
    // Comparing meta-objects matches the exact class, so a subclass of QToolButton is left alone.
    // B_Sair, and Sair1 below, stay usable so that the form can be left.
    if (o->metaObject() == &QToolButton::staticMetaObject && o->objectName() != QLatin1String("B_Sair")) {
      auto* b = static_cast<QToolButton*>(o);
      if (!recorded(o)) saved_.push_back({o, QStringLiteral("TSpeedButton"), b->isEnabled(), false});
      b->setEnabled(false);
    } else if (o->metaObject() == &QAction::staticMetaObject && qobject_cast<QMenu*>(o->parent()) &&
               o->objectName() != QLatin1String("Sair1") && !static_cast<QAction*>(o)->isSeparator()) {
      auto* a = static_cast<QAction*>(o);
      if (!recorded(o)) saved_.push_back({o, QStringLiteral("TMenuItem"), a->isEnabled(), false});
      a->setEnabled(false);
    } else if (o->metaObject() == &ui::DataGrid::staticMetaObject) {
      auto* g = static_cast<ui::DataGrid*>(o);
      if (!recorded(o)) saved_.push_back({o, QStringLiteral("TDBGrid"), true, g->isReadOnly()});
      // A grid is made read-only, not disabled, so its rows can still be browsed.
      g->setReadOnly(true);
    }
  }
  saveObjectsNow_ = false;
}

void TF_DetailGridBase::FormClose(CloseAction& action) {
  // A user denied updates is asked nothing; openChange cancels the open edit once the dialog has
  // ended.
  if (!MainTable || NO_Update) return;
  if (MainTable->active() && MainTable->isEditing()) {
    if (variant_ == Variant::Five) ExecutaOnExit();
    // Text still being typed in the focused control belongs to the record before the question
    // is asked: closing with Esc, the window's close box or "Sair" must not drop it unasked.
    if (ui::DataAwareControl* d = ui::dataAware(focusWidget())) d->updateData();
  }
  // The question concerns cached changes only, since a No is carried out by cancelling the cache.
  if (!MainTable->cachedUpdates() || !MainTable->active()) return;
  if (!changesPending(*MainTable) && !registroAlterado()) return;
  const int answer = ui::prompts().message(ui::MsgKind::Confirmation, closeQuestion(), ui::MsgButtons::YesNoCancel);
  if (answer == ui::mrYes) {
    callGrava();  // an error keeps the form open and reaches the error handler
  } else if (answer == ui::mrNo) {
    Cancela();
  } else {
    // Any reply other than Yes or No keeps the form open with the changes untouched.
    action = CloseAction::None;
  }
}

void TF_DetailGridBase::B_NovoClick() {
  // Variant Five's Grava does not run the exit handler itself; variant Two's does, so running it
  // here too would run it twice.
  if (variant_ == Variant::Five) ExecutaOnExit();
  // An error in the save leaves the method here, before the insert, so no new row is started over
  // a failed one.
  callGrava();
  callNovo();
  // The derived form prepares the new row in its show handler.
  if (onShow) onShow();
}

void TF_DetailGridBase::B_GravaClick() {
  if (variant_ == Variant::Five) ExecutaOnExit();
  // An error here skips close(), which leaves the form open with the values.
  callGrava();
  close();
}

void TF_DetailGridBase::B_SairClick() { close(); }
// click() does nothing on a disabled button, so disabling a button also stops its menu item.
void TF_DetailGridBase::Novo1Click() { B_Novo->click(); }
void TF_DetailGridBase::Grava1Click() { B_Grava->click(); }
void TF_DetailGridBase::Sair1Click() { B_Sair->click(); }

}  // namespace varno::forms
