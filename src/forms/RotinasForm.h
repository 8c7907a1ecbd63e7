#pragma once
// Shared routines that work on datasets and on the controls of a form: the
// changed-record test, the three enabling walkers and the grid export.
//
// Control kinds the walkers know (the original's classes they stand for):
//   plain edit            QLineEdit (and classes derived from it, but see below)
//   data-aware edit       ui::DbEdit
//   memo                  QPlainTextEdit; data-aware memo: ui::DbMemo
//   other edit controls   QTextEdit, spin boxes (numeric edits)
//   date edit             QDateEdit / QDateTimeEdit; data-aware: ui::DbDateEdit
//   lookup combo          ui::DbLookupCombo;  data-aware combo: ui::DbComboBox
//   data-aware radio group ui::DbRadioGroup (its buttons are part of it)
//   buttons               QPushButton, QToolButton (speed buttons)
//   check boxes           QCheckBox, ui::DbCheckBox
//   grid                  ui::DataGrid (a control, never walked into)
// Anything else that holds child widgets is a container; Qt's own inner
// widgets (names beginning "qt_") and pop-up windows are not controls.
#include <QWidget>

namespace varno::db {
class Dataset;
class Field;
}
namespace varno::ui {
class DataGrid;
}

namespace varno::forms {

// True when the current record really changed: a memo or blob field whose value
// differs from the value as read (any state); in edit state any other field
// whose text differs from its old text; in insert state any other field that is
// not null (values a new-record handler put in count). False for a missing or
// closed dataset or one without a current record.
bool DadosAlterados(const db::Dataset* query);
// The same, leaving out a field the caller knows to hold what was read in another
// spelling (a code shown one way and written back the way it is stored).
bool DadosAlterados(const db::Dataset* query, const db::Field* comoLido);

// Enables or disables the controls under container (edits: read-only instead).
void HabilitaComponentes(QWidget* container, bool enabled);
// Switches the controls under container between editable (modo 1) and read-only (0).
void HabilitaEdicaoComponentes(QWidget* container, int modo);
// Editable (non-zero) or read-only look and behaviour of one edit control;
// only the exact edit classes are touched.
void HabilitaEdicaoCampo(QWidget* control, int editavel);

// Colour of a read-only field (the original's clMenu).
QColor corSomenteLeitura();

// Asks for a file and writes the grid's rows there (.xlsx, or .xls through the
// office converter): the grid's visible columns and titles, every row.
void ExportaGridExcel(ui::DataGrid& grid);

}  // namespace varno::forms
