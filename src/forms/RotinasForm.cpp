/*
 * Tests whether a dataset record was changed, switches the controls of a form between editable and
 * locked, and exports a grid to a spreadsheet file. The two walkers, HabilitaComponentes and
 * HabilitaEdicaoComponentes, share childControls to go down the widget tree and the small class
 * tests to pick a treatment for each control. The second passes edit controls on to
 * HabilitaEdicaoCampo, which also sets colour and tab stop. The export gathers columns from the
 * grid and rows from its dataset, and reports failure by throwing.
 */
#include "forms/RotinasForm.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QRadioButton>
#include <QScrollArea>
#include <QTabBar>
#include <QTextEdit>
#include <QPalette>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

#include "forms/DatasetRowSource.h"
#include "platform/db/Dataset.h"
#include "platform/report/RowSource.h"
#include "platform/report/XlsxWriter.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DbControls.h"
#include "platform/ui/Prompts.h"

namespace varno::forms {

namespace {

// Accepts classes derived from T as well, and gives false for a null pointer. Tests built on it
// can therefore overlap: a QDateTimeEdit is also a QAbstractSpinBox, so the order of the branches
// that use them matters.
template <class T>
bool is(const QObject* o) {
  return qobject_cast<const T*>(o) != nullptr;
}
// Compares meta-objects, so a derived class that declares Q_OBJECT does not match T. Unlike is(),
// it needs a non-null object.
template <class T>
bool exactly(const QObject* o) {
  return o->metaObject() == &T::staticMetaObject;
}

// Controls that are one control to the user, however many inner widgets Qt
// builds them from: never walked into.
bool isLeafControl(const QWidget* w) {
  if (is<QScrollArea>(w)) return false;
  return is<QLineEdit>(w) || is<QAbstractButton>(w) || is<QAbstractSpinBox>(w) || is<QComboBox>(w) ||
         is<QAbstractScrollArea>(w) || is<ui::DataGrid>(w) || is<ui::DbRadioGroup>(w) || is<QLabel>(w) ||
         is<QAbstractSlider>(w) || is<QProgressBar>(w) || is<QTabBar>(w);
}

// The child controls of a container, in creation order.
std::vector<QWidget*> childControls(const QWidget* w) {
  std::vector<QWidget*> out;
  if (isLeafControl(w)) return out;
  // children() also returns layouts, actions and other objects that are no widgets; the cast turns
  // those into null and they are skipped.
  for (QObject* o : w->children()) {
    auto* c = qobject_cast<QWidget*>(o);
    if (!c || c->isWindow() || c->objectName().startsWith(QLatin1String("qt_"))) continue;
    out.push_back(c);
  }
  return out;
}

bool isDateEdit(const QWidget* w) { return is<ui::DbDateEdit>(w) || is<QDateTimeEdit>(w); }
bool isEditBox(const QWidget* w) {
  return is<QLineEdit>(w) || is<QPlainTextEdit>(w) || is<QTextEdit>(w) || is<QAbstractSpinBox>(w);
}
// Push buttons, speed buttons and check boxes (a radio button alone is none of them).
bool isButtonOrCheck(const QWidget* w) { return is<QAbstractButton>(w) && !is<QRadioButton>(w); }

// The classes share no common setReadOnly, hence the chain of casts. A control that matches none
// of them, such as a plain QComboBox, is left as it is.
void setReadOnly(QWidget* w, bool on) {
  if (auto* e = qobject_cast<QLineEdit*>(w)) e->setReadOnly(on);
  else if (auto* m = qobject_cast<QPlainTextEdit*>(w)) m->setReadOnly(on);
  else if (auto* t = qobject_cast<QTextEdit*>(w)) t->setReadOnly(on);
  else if (auto* s = qobject_cast<QAbstractSpinBox*>(w)) s->setReadOnly(on);
  else if (auto* l = qobject_cast<ui::DbLookupCombo*>(w)) l->setReadOnly(on);
  else if (auto* c = qobject_cast<ui::DbComboBox*>(w)) c->setReadOnly(on);
  else if (auto* r = qobject_cast<ui::DbRadioGroup*>(w)) r->setReadOnly(on);
}

// Changes only the Tab bit and keeps the rest of the policy, so a control taken out of the tab
// order can still get focus by mouse. StrongFocus is 11: switching off gives 10, switching on
// again gives 11.
void setTabStop(QWidget* w, bool on) {
  const int p = w->focusPolicy();
  w->setFocusPolicy(static_cast<Qt::FocusPolicy>(on ? (p | Qt::TabFocus) : (p & ~Qt::TabFocus)));
}

void setBaseColour(QWidget* w, const QColor& c) {
  QPalette pal = w->palette();
  pal.setColor(QPalette::Base, c);
  // A combo box may be painted with the Button colour rather than Base, so both are set.
  if (is<QComboBox>(w)) pal.setColor(QPalette::Button, c);
  w->setPalette(pal);
}

}  // namespace

QColor corSomenteLeitura() { return QColor(240, 240, 240); }

bool DadosAlterados(const db::Dataset* query) { return DadosAlterados(query, nullptr); }

bool DadosAlterados(const db::Dataset* query, const db::Field* comoLido) {
  if (!query || !query->active() || query->currentRow() < 0) return false;
  const db::DatasetState state = query->state();
  for (const db::Field* f : query->fields()) {
    // Compared by address, so the caller must pass the field object of this same dataset, not one
    // with an equal name.
    if (f == comoLido) continue;
    const bool blob = f->dataType() == db::FieldType::Memo || f->dataType() == db::FieldType::Blob;
    if (blob) {
      // Memos and blobs are compared by value and before the state is looked at, so they count
      // even outside edit and insert. For the other fields, a state that is neither of the two
      // never reports a change.
      if (!(f->value() == f->oldValue())) return true;
    } else if (state == db::DatasetState::Edit) {
      if (f->value().asString() != f->oldValue().asString()) return true;
    } else if (state == db::DatasetState::Insert) {
      if (!f->isNull()) return true;
    }
  }
  return false;
}

void HabilitaComponentes(QWidget* container, bool enabled) {
  if (!container) return;
  for (QWidget* c : childControls(container)) {
    // Goes down first and then tests the container itself, which normally matches no branch below.
    // That matters, because disabling a parent in Qt disables everything inside it, including the
    // edit boxes that must stay enabled for copying.
    if (!childControls(c).empty()) HabilitaComponentes(c, enabled);
    // The order of the tests decides the result: date edits come first and are disabled, then line
    // edits become read-only, and only then does isEditBox, which would also match a line edit,
    // disable memos and spin boxes.
    if (isDateEdit(c)) {
      c->setEnabled(enabled);
    } else if (is<QLineEdit>(c)) {
      // Plain and data-aware edit boxes stay enabled (their text can be copied).
      static_cast<QLineEdit*>(c)->setReadOnly(!enabled);
    } else if (isEditBox(c)) {
      c->setEnabled(enabled);
    } else if (isButtonOrCheck(c) || is<ui::DbRadioGroup>(c) || is<ui::DbLookupCombo>(c) ||
               is<ui::DataGrid>(c)) {
      c->setEnabled(enabled);
    }
  }
}

// Pass only 0 or 1. The branches test modo differently, so with 2 the edits would become editable
// while the buttons were disabled.
void HabilitaEdicaoComponentes(QWidget* container, int modo) {
  if (!container) return;
  for (QWidget* c : childControls(container)) {
    // A container with a single control inside is treated as a control (and
    // so left alone): only containers of two or more are walked.
    if (childControls(c).size() > 1) {
      HabilitaEdicaoComponentes(c, modo);
      continue;
    }
    if (isDateEdit(c) || isEditBox(c) || is<ui::DbLookupCombo>(c) || is<ui::DbComboBox>(c)) {
      // HabilitaEdicaoCampo filters again by exact class, so a QTextEdit or a spin box gets this
      // far but is not changed.
      HabilitaEdicaoCampo(c, modo);
    } else if (isButtonOrCheck(c)) {
      c->setEnabled(modo == 1);
    } else if (auto* r = qobject_cast<ui::DbRadioGroup*>(c)) {
      r->setReadOnly(modo == 0);
    }
  }
}

void HabilitaEdicaoCampo(QWidget* control, int editavel) {
  if (!control) return;
  const bool known = exactly<QLineEdit>(control) || exactly<ui::DbEdit>(control) || exactly<QPlainTextEdit>(control) ||
                     exactly<ui::DbMemo>(control) || exactly<QDateEdit>(control) || exactly<ui::DbDateEdit>(control) ||
                     exactly<ui::DbLookupCombo>(control) || exactly<ui::DbComboBox>(control);
  if (!known) return;
  const bool memo = exactly<QPlainTextEdit>(control) || exactly<ui::DbMemo>(control);
  if (editavel != 0) {
    // Only the editable branch touches the enabled flag, so it also undoes an earlier
    // HabilitaComponentes(false); the read-only branch leaves the flag alone.
    control->setEnabled(true);
    setReadOnly(control, false);
    setTabStop(control, true);
    setBaseColour(control, Qt::white);
  } else {
    setReadOnly(control, true);
    // Memos keep their tab stop so that a long text can still be scrolled.
    setTabStop(control, memo);
    setBaseColour(control, corSomenteLeitura());
  }
}

void ExportaGridExcel(ui::DataGrid& grid) {
  ui::FileDialogSpec spec;
  spec.title = QStringLiteral("Exportar dados do grid");
  spec.filter = QStringLiteral("Excel XLSX (*.xlsx)|*.XLSX|Excel XLS (*.xls)|*.XLS");
  spec.defaultExt = QStringLiteral("Null");
  const std::optional<QString> chosen = ui::prompts().saveFileName(spec);
  if (!chosen || chosen->isEmpty()) return;
  QString path = *chosen;
  // A name without extension gets the dialog's default one, which is refused below.
  if (QFileInfo(path).suffix().isEmpty()) path += QStringLiteral(".Null");
  // Asked after the extension was completed, so the question is about the path that will really be
  // written.
  if (QFileInfo::exists(path) &&
      ui::prompts().message(ui::MsgKind::Confirmation, QStringLiteral("Arquivo já existe. Deseja substituí-lo?"),
                            ui::MsgButtons::YesNo) != ui::mrYes)
    return;
  // Upper case makes the test independent of spelling: "dados.xlsx" gives ".XLSX".
  const QString ext = QStringLiteral(".") + QFileInfo(path).suffix().toUpper();
  if (ext != QLatin1String(".XLS") && ext != QLatin1String(".XLSX"))
    throw std::runtime_error("Extensão de arquivo não suportada!");

  // The grid's visible columns with their titles, every row of its dataset.
  std::unique_ptr<report::RowSource> rows;
  if (db::Dataset* ds = grid.dataset(); ds && ds->active()) {
    QList<DatasetRowSource::Column> cols;
    for (int i = 0; i < grid.columnCount(); ++i) {
      const ui::GridColumn& c = grid.column(i);
      // Hidden columns, columns bound to no field and columns whose field the dataset lacks are
      // left out.
      if (c.visible && !c.fieldName.isEmpty() && ds->findField(c.fieldName.toStdString()))
        cols.push_back({c.fieldName, c.title});
    }
    rows = cols.isEmpty() ? std::make_unique<DatasetRowSource>(*ds) : std::make_unique<DatasetRowSource>(*ds, cols);
  } else {
    // Without an open dataset the export still runs, with a source that has no columns.
    rows = std::make_unique<report::MemRowSource>(QList<report::MemRowSource::Column>{});
  }
  const QString sheet = grid.objectName().isEmpty() ? QStringLiteral("Dados") : grid.objectName();
  // The sheet holds a bare pointer to the row source, so rows must stay alive until the writer has
  // returned.
  const QList<report::SheetData> sheets{{sheet, rows.get()}};
  const report::ExportResult r =
      ext == QLatin1String(".XLSX") ? report::writeXlsx(path, sheets) : report::writeXls(path, sheets);
  if (!r.ok()) {
    const QString msg = r.message.isEmpty() ? QStringLiteral("Não foi possível gravar o arquivo %1.").arg(path)
                                            : r.message;
    throw std::runtime_error(msg.toStdString());
  }
  ui::prompts().information(QStringLiteral("Exportação do grid concluída."));
}

}  // namespace varno::forms
