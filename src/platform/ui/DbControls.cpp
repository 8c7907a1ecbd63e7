/*
 * Binds Qt widgets to a database field in both directions. A notice from the data source reaches
 * sourceEvent, which reloads the control through load and the widget's own readField. User input
 * goes the other way: userTyped opens the record for editing and marks the control modified,
 * leaving the write to updateData when the focus leaves, while userChose writes at once through
 * writeField. Both paths share loading_, which keeps a control from taking its own reloads and
 * writes for user input or for news from the source.
 */
#include "platform/ui/DbControls.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCalendarWidget>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QRadioButton>
#include <QRegularExpression>
#include <QVBoxLayout>
#include <stdexcept>

#include "platform/db/DateTime.h"
#include "platform/db/Field.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Form.h"
#include "platform/ui/Prompts.h"

namespace varno::ui {

namespace {
QString qs(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

// Tells whether a stored value is the one an item or check value stands for. Number and flag
// fields compare as numbers, so a stored 1 matches both "1" and "True"; other types compare as
// text without regard to case.
bool valueMatches(const db::Value& v, db::FieldType type, const QString& text) {
  // Null equals no text, not even an empty one, so a null field leaves a check box unchecked and a
  // radio group with no button chosen.
  if (v.isNull()) return false;
  switch (type) {
    case db::FieldType::Float:
    case db::FieldType::Integer:
    case db::FieldType::Boolean: {
      double n = 0;
      if (!db::parseFloatText(text.toStdString(), n)) {
        // "True"/"False" style values on a number or flag field
        const QString t = text.trimmed().toLower();
        if (t == QLatin1String("true"))
          n = 1;
        else if (t == QLatin1String("false"))
          n = 0;
        else
          return false;
      }
      return v.asFloat() == n;
    }
    default:
      return qs(v.asString()).compare(text, Qt::CaseInsensitive) == 0;
  }
}

// Stores text in a field according to its type. Blank text on a flag field, or text without digits
// on a date field, becomes null; a date that cannot be parsed throws before the field is touched,
// and updateData relies on that to keep the typed text.
void setFieldText(db::Field& f, const QString& text) {
  if (f.dataType() == db::FieldType::Boolean) {
    const QString t = text.trimmed().toLower();
    if (t.isEmpty()) f.clear();
    else f.setAsBoolean(t == QLatin1String("1") || t == QLatin1String("true") || t == QLatin1String("s"));
    return;
  }
  if (f.dataType() == db::FieldType::DateTime) {
    QString digits = text;
    // Looks at the digits alone because a masked edit still returns its separators when nothing is
    // typed: "//" is not empty text, yet it means no date.
    digits.remove(QRegularExpression(QStringLiteral("[^0-9]")));
    if (digits.isEmpty()) {
      f.clear();
      return;
    }
    db::DateTime d;
    if (!db::DateTime::parse(text.trimmed().toStdString(), d))
      throw std::runtime_error("'" + text.trimmed().toStdString() + "' não é uma data válida");
    f.setAsDateTime(d);
    return;
  }
  f.setAsString(text.toStdString());
}

// ---------------------------------------------------------------------------

DataAwareControl::DataAwareControl(QWidget* self) : self_(self) {}

// Takes this control off the source's list so that no dangling link stays there. The signal
// connections have self_ as their context object, so Qt drops them with the widget.
DataAwareControl::~DataAwareControl() {
  if (source_) source_->removeLink(this);
}

// Moves the control to another source, or to none with null. The old link and connections must go
// first, or the old source would go on reloading the control. Text typed but not yet written is
// dropped by rebind.
void DataAwareControl::setDataSource(DataSource* source) {
  if (source_) source_->removeLink(this);
  for (auto& c : connections_) QObject::disconnect(c);
  connections_.clear();
  source_ = source;
  if (source) {
    source->addLink(this);
    // A new dataset state or another row reloads whatever the control holds, typed text included;
    // a change of record values reloads it only when it concerns this control's field or names
    // none.
    connections_.push_back(QObject::connect(source, &DataSource::datasetChanged, self_,
                                            [this] { sourceEvent(nullptr, true); }));
    connections_.push_back(QObject::connect(source, &DataSource::rowScrolled, self_,
                                            [this] { sourceEvent(nullptr, true); }));
    connections_.push_back(QObject::connect(source, &DataSource::recordValuesChanged, self_,
                                            [this](const db::Field* f) { sourceEvent(f, false); }));
    connections_.push_back(QObject::connect(source, &DataSource::fieldLayoutChanged, self_,
                                            [this] { sourceEvent(nullptr, false); }));
    connections_.push_back(QObject::connect(source, &QObject::destroyed, self_, [this] { rebind(); }));
  }
  rebind();
}

void DataAwareControl::setDataField(const QString& name) {
  fieldName_ = name;
  rebind();
}

void DataAwareControl::rebind() {
  modified_ = false;
  load();
}

// Looks the field up again on each call instead of keeping a pointer, so a dataset that is closed
// or exchanged gives null or the new field. The writeField methods dereference the result
// unchecked because updateData has tested it just before.
db::Field* DataAwareControl::field() const {
  if (!source_ || fieldName_.isEmpty()) return nullptr;
  db::Dataset* ds = source_->dataset();
  if (!ds || !ds->active()) return nullptr;
  return ds->findField(fieldName_.toStdString());
}

bool DataAwareControl::canModify() const {
  db::Field* f = field();
  return f && !controlReadOnly() && !f->readOnly() && !f->dataset().readOnly();
}

// Shows the field's value with loading_ set, so the change signals that readField causes are not
// taken for typing. It does not nest: it leaves loading_ false, so a caller that set the flag
// itself must be finished with it before calling.
void DataAwareControl::load() {
  loading_ = true;
  try {
    readField();
  } catch (...) {
    // Without this reset, a failed read would leave the control deaf to both the user and the
    // source.
    loading_ = false;
    throw;
  }
  loading_ = false;
}

void DataAwareControl::reset() {
  modified_ = false;
  load();
}

void DataAwareControl::sourceEvent(const db::Field* f, bool everything) {
  if (loading_) return;  // our own edit() or write is under way
  if (everything || f == nullptr) {
    modified_ = false;
    load();
  } else if (f == field()) {
    modified_ = false;
    load();
  }
}

// Makes sure the dataset is in edit mode before a change is accepted, and returns false if the
// control or field is read-only or edit() fails.
bool DataAwareControl::beginChange() {
  if (!canModify()) return false;
  if (source_->dataset()->isEditing()) return true;
  bool ok = false;
  // Going into edit mode can send notices back to this control; reloading on them would wipe out
  // the character the user has just typed.
  loading_ = true;
  guard([&] { ok = source_->edit(); });
  loading_ = false;
  return ok;
}

void DataAwareControl::userTyped() {
  if (loading_) return;
  // Only the first keystroke has to open the record; once modified_ is set, later ones skip it. If
  // the record cannot be edited, load puts the field's value back over what was typed.
  if (!modified_ && !beginChange()) {
    load();
    return;
  }
  modified_ = true;
  if (onChange) guard([&] { onChange(self_); });
}

// For a complete choice such as a click or a picked item, which is written immediately. When the
// write fails the control goes back to the field's value, unlike typed text, which stays for the
// user to correct.
void DataAwareControl::userChose() {
  if (loading_) return;
  if (!beginChange()) {
    load();
    return;
  }
  modified_ = true;
  if (!guard([&] { updateData(); })) {
    modified_ = false;
    load();
    return;
  }
  if (onChange) guard([&] { onChange(self_); });
}

// Writes a pending change to the field and does nothing when there is none, so it can be called
// repeatedly. With no field to write to, the change is simply forgotten. Exceptions from
// writeField reach the caller.
void DataAwareControl::updateData() {
  if (!modified_) return;
  db::Field* f = field();
  if (!f) {
    modified_ = false;
    return;
  }
  loading_ = true;  // the field's change notice must not reload the control mid-write
  try {
    writeField();
  } catch (...) {
    loading_ = false;
    throw;  // the control keeps the text and stays modified
  }
  loading_ = false;
  modified_ = false;
  // Reads the value back so the control shows it as the field now formats it, not as it was typed.
  load();
}

// Runs onEnter once per visit. entered_ is still true when the focus comes back from a pop-up, a
// prompt or another window, because focusOut returned early, and refocusing_ marks a return forced
// by a failed exit. Modified text is never reloaded here.
void DataAwareControl::focusIn(QFocusEvent*) {
  if (entered_ || refocusing_) {
    entered_ = true;
    if (!modified_) load();
    return;
  }
  entered_ = true;
  if (!modified_) load();  // the edit text replaces the display text
  if (onEnter) guard([&] { onEnter(self_); });
}

// Ends a visit: writes the pending change, then runs onExit, so the handler already finds the new
// value in the field. If either fails, the focus comes back to the control with the typed text
// kept.
void DataAwareControl::focusOut(QFocusEvent* e) {
  if (!entered_) return;
  // A form freed while shown: its exit handlers belong to what is being destroyed.
  if (auto* f = qobject_cast<Form*>(self_->window()); f && f->isBeingDestroyed()) return;
  // A prompt, a pop-up or another window took the focus: it comes back here.
  if (e->reason() == Qt::ActiveWindowFocusReason || e->reason() == Qt::PopupFocusReason || promptShowing()) return;
  QWidget* now = QApplication::focusWidget();
  if (now && now != self_ && self_->isAncestorOf(now)) return;  // moved inside this control
  // Cleared before the write and the handler run, so that a focus change they cause does not start
  // a second exit.
  entered_ = false;
  // A guarded pointer, because the handler may delete the widget that was receiving the focus.
  QPointer<QWidget> goingTo = now;
  const bool ok = guard([&] {
    updateData();
    if (onExit) {
      auto handler = onExit;  // the handler may detach itself
      handler(self_);
    }
  });
  if (ok) {
    if (!modified_) load();  // back to the display text
    return;
  }
  // A handler that put the focus somewhere itself (its own field, another one) has the last word.
  if (QApplication::focusWidget() != goingTo) return;
  if (self_->isVisible() && self_->isEnabled()) {
    entered_ = true;
    // Keeps focusIn from running onEnter again, since for the user the control was never left.
    refocusing_ = true;
    self_->setFocus(Qt::OtherFocusReason);
    refocusing_ = false;
  }
}

// Finds the data control that a widget is or sits inside, going up no further than its window; a
// radio button leads to its DbRadioGroup. The cast is dynamic because DataAwareControl is a second
// base beside the Qt widget.
DataAwareControl* dataAware(QWidget* w) {
  for (; w; w = w->isWindow() ? nullptr : w->parentWidget())
    if (auto* c = dynamic_cast<DataAwareControl*>(w)) return c;
  return nullptr;
}

// Runs the exit steps on demand, without the focus leaving. Unlike focusOut it has no guard, so an
// exception from the write or the handler goes to the caller.
void runExitHandler(QWidget* w) {
  DataAwareControl* c = dataAware(w);
  if (!c) return;
  QWidget* control = c->widget();
  // Detached while it runs: if the handler moves the focus, for instance by showing a message,
  // focusOut finds no onExit and cannot run it a second time.
  auto handler = std::exchange(c->onExit, nullptr);
  struct Restore {
    DataAwareControl* c;
    QWidget* control;
    std::function<void(QWidget*)> handler;
    // A destructor, so that the handler and the focus are put back even when the write or the
    // handler throws.
    ~Restore() {
      c->onExit = std::move(handler);
      if (control->isVisible() && control->isEnabled() && !control->hasFocus()) control->setFocus(Qt::OtherFocusReason);
    }
  } restore{c, control, handler};
  c->updateData();
  if (handler) handler(control);
}

// ---------------------------------------------------------------------------

DbEdit::DbEdit(QWidget* parent) : QLineEdit(parent), DataAwareControl(this) {
  // Qt sends textEdited for user edits only, not for setText, so a reload cannot come back as
  // typing.
  connect(this, &QLineEdit::textEdited, this, [this] { typed(); });
}

void DbEdit::typed() {
  if (charCase_ != CharCase::Normal && !loading_) {
    const QString t = charCase_ == CharCase::Upper ? text().toUpper() : text().toLower();
    if (t != text()) {
      // setText moves the cursor to the end, so it is put back where the user was. With upper
      // case, "x" typed between B and C of "ABC" gives "ABxC", then "ABXC" with the cursor still
      // at 3.
      const int pos = cursorPosition();
      loading_ = true;
      setText(t);
      setCursorPosition(pos);
      loading_ = false;
    }
  }
  userTyped();
}

DbEdit::DbEdit(DataSource* source, const QString& field, QWidget* parent) : DbEdit(parent) {
  // Safe to load from here: the delegated constructor has finished, so the virtual readField is
  // already this class's own. This first call finds no field name yet and shows an empty control;
  // setDataField then loads the value.
  setDataSource(source);
  setDataField(field);
}

void DbEdit::focusInEvent(QFocusEvent* e) {
  QLineEdit::focusInEvent(e);
  focusIn(e);
}

void DbEdit::focusOutEvent(QFocusEvent* e) {
  QLineEdit::focusOutEvent(e);
  focusOut(e);
}

void DbEdit::readField() {
  db::Field* f = field();
  if (!f) {
    setText(QString());
    return;
  }
  // The limit goes in before the text, since QLineEdit cuts text to the length in force when it is
  // set.
  if (f->dataType() == db::FieldType::String && f->size() > 0) setMaxLength(f->size());
  // The edit text is for typing and the display text for reading; focusIn and focusOut reload the
  // control to switch between the two.
  setText(qs(hasFocus() ? f->editText() : f->displayText()));
  setAlignment(f->alignment() == db::Alignment::Right    ? Qt::AlignRight | Qt::AlignVCenter
               : f->alignment() == db::Alignment::Center ? Qt::AlignHCenter | Qt::AlignVCenter
                                                         : Qt::AlignLeft | Qt::AlignVCenter);
  // A value wider than the box shows its beginning, not its tail.
  if (!hasFocus()) setCursorPosition(0);
}

void DbEdit::writeField() { setFieldText(*field(), text()); }

// ---------------------------------------------------------------------------

DbMemo::DbMemo(QWidget* parent) : QPlainTextEdit(parent), DataAwareControl(this) {
  setTabChangesFocus(true);  // Tab leaves the memo, as in every other control
  // This signal also fires for setPlainText, so here it is loading_ alone that separates a reload
  // from typing.
  connect(this, &QPlainTextEdit::textChanged, this, [this] { userTyped(); });
}

DbMemo::DbMemo(DataSource* source, const QString& field, QWidget* parent) : DbMemo(parent) {
  setDataSource(source);
  setDataField(field);
}

void DbMemo::focusInEvent(QFocusEvent* e) {
  QPlainTextEdit::focusInEvent(e);
  focusIn(e);
}

void DbMemo::focusOutEvent(QFocusEvent* e) {
  QPlainTextEdit::focusOutEvent(e);
  focusOut(e);
}

void DbMemo::readField() {
  db::Field* f = field();
  setPlainText(f ? qs(f->asString()) : QString());
}

// Stores the text as it stands, without setFieldText's conversions, so an emptied memo is written
// as an empty string.
void DbMemo::writeField() { field()->setAsString(toPlainText().toStdString()); }

// ---------------------------------------------------------------------------

DbCheckBox::DbCheckBox(QWidget* parent) : QCheckBox(parent), DataAwareControl(this) {
  connect(this, &QCheckBox::clicked, this, [this] { userChose(); });
}

DbCheckBox::DbCheckBox(const QString& caption, DataSource* source, const QString& field, QWidget* parent)
    : DbCheckBox(parent) {
  setText(caption);
  setDataSource(source);
  setDataField(field);
}

void DbCheckBox::setValues(const QString& checked, const QString& unchecked) {
  checked_ = checked;
  unchecked_ = unchecked;
  // The box's state depends on checked_, so the same field value may now read differently.
  load();
}

void DbCheckBox::focusInEvent(QFocusEvent* e) {
  QCheckBox::focusInEvent(e);
  focusIn(e);
}

void DbCheckBox::focusOutEvent(QFocusEvent* e) {
  QCheckBox::focusOutEvent(e);
  focusOut(e);
}

void DbCheckBox::readField() {
  db::Field* f = field();
  // Whatever does not match checked_ shows as unchecked, including null, a missing field and
  // values that are neither of the two.
  setChecked(f && valueMatches(f->value(), f->dataType(), checked_));
}

void DbCheckBox::writeField() { setFieldText(*field(), isChecked() ? checked_ : unchecked_); }

// ---------------------------------------------------------------------------

DbComboBox::DbComboBox(QWidget* parent) : QComboBox(parent), DataAwareControl(this) {
  connect(this, QOverload<int>::of(&QComboBox::activated), this, [this](int) { userChose(); });
  connect(this, &QComboBox::editTextChanged, this, [this] {
    // editTextChanged also fires when an item is selected or text is set by code; the line edit
    // counts as modified only after the user has typed in it.
    if (isEditable() && lineEdit() && lineEdit()->isModified()) userTyped();
  });
}

DbComboBox::DbComboBox(DataSource* source, const QString& field, QWidget* parent) : DbComboBox(parent) {
  setDataSource(source);
  setDataField(field);
}

// Replaces the list. values runs parallel to items and holds what is stored for each; left empty,
// the item text itself is stored. Filling changes the current index, so loading_ is held until the
// field's value is selected again.
void DbComboBox::setItems(const QStringList& items, const QStringList& values) {
  loading_ = true;
  clear();
  addItems(items);
  values_ = values;
  loading_ = false;
  load();
}

void DbComboBox::focusInEvent(QFocusEvent* e) {
  QComboBox::focusInEvent(e);
  focusIn(e);
}

void DbComboBox::focusOutEvent(QFocusEvent* e) {
  QComboBox::focusOutEvent(e);
  focusOut(e);
}

void DbComboBox::readField() {
  db::Field* f = field();
  const QString v = f ? qs(f->asString()) : QString();
  // With items "Ativo" and "Inativo" and values "A" and "I", a field holding "I" selects index 1.
  // An unknown value gives -1, which an editable combo shows as plain text and a fixed one as no
  // selection.
  int i = values_.isEmpty() ? findText(v) : static_cast<int>(values_.indexOf(v));
  if (isEditable() && i < 0)
    setEditText(v);
  else
    setCurrentIndex(i);
}

void DbComboBox::writeField() {
  const int i = currentIndex();
  QString v = currentText();
  // In an editable combo the index can still point to an earlier item after other text has been
  // typed, so the stored value is used only if the text is still that item's.
  if (!values_.isEmpty() && i >= 0 && i < values_.size() && (!isEditable() || itemText(i) == v)) v = values_[i];
  setFieldText(*field(), v);
}

// ---------------------------------------------------------------------------

DbLookupCombo::DbLookupCombo(QWidget* parent) : QComboBox(parent), DataAwareControl(this) {
  connect(this, QOverload<int>::of(&QComboBox::activated), this, [this](int) { userChose(); });
}

// Sets where the choices come from, which is separate from the field being edited. The previous
// list is disconnected first, so that its changes no longer refill this combo.
void DbLookupCombo::setListSource(DataSource* list, const QString& keyField, const QString& listField) {
  QObject::disconnect(listConn_);
  list_ = list;
  keyField_ = keyField;
  listField_ = listField;
  if (list) listConn_ = connect(list, &DataSource::datasetChanged, this, [this] { reloadList(); });
  reloadList();
}

// Rebuilds the items and keys_ together, so that item i always has its key at keys_[i]; readField
// and writeField depend on that. A closed list or an unknown field name leaves both empty.
void DbLookupCombo::reloadList() {
  loading_ = true;
  clear();
  keys_.clear();
  db::Dataset* ds = list_ ? list_->dataset() : nullptr;
  db::Field* key = ds && ds->active() ? ds->findField(keyField_.toStdString()) : nullptr;
  db::Field* shown = ds && ds->active() ? ds->findField(listField_.toStdString()) : nullptr;
  if (key && shown) {
    const int n = ds->recordCount();
    keys_.reserve(static_cast<size_t>(n));
    for (int r = 0; r < n; ++r) {
      keys_.push_back(key->valueAt(r));
      addItem(qs(shown->displayTextAt(r)));
    }
  }
  // Released before load, which then selects the entry for the field's current value in the new
  // list.
  loading_ = false;
  load();
}

void DbLookupCombo::focusInEvent(QFocusEvent* e) {
  QComboBox::focusInEvent(e);
  focusIn(e);
}

void DbLookupCombo::focusOutEvent(QFocusEvent* e) {
  QComboBox::focusOutEvent(e);
  focusOut(e);
}

void DbLookupCombo::readField() {
  db::Field* f = field();
  int found = -1;
  if (f && !f->isNull()) {
    const db::Value v = f->value();
    // The first matching key wins if the list repeats one; with no match, or a null field, nothing
    // is selected.
    for (size_t i = 0; i < keys_.size(); ++i)
      if (keys_[i] == v) {
        found = static_cast<int>(i);
        break;
      }
  }
  setCurrentIndex(found);
}

// Stores the key itself, not the text shown, so its type is kept; no selection clears the field.
void DbLookupCombo::writeField() {
  const int i = currentIndex();
  if (i < 0 || static_cast<size_t>(i) >= keys_.size())
    field()->clear();
  else
    field()->setValue(keys_[static_cast<size_t>(i)]);
}

// ---------------------------------------------------------------------------

DbDateEdit::DbDateEdit(QWidget* parent) : QLineEdit(parent), DataAwareControl(this) {
  setInputMask(QStringLiteral("00/00/0000;_"));
  connect(this, &QLineEdit::textEdited, this, [this] { userTyped(); });
}

DbDateEdit::DbDateEdit(DataSource* source, const QString& field, QWidget* parent) : DbDateEdit(parent) {
  setDataSource(source);
  setDataField(field);
}

void DbDateEdit::focusInEvent(QFocusEvent* e) {
  QLineEdit::focusInEvent(e);
  focusIn(e);
}

void DbDateEdit::focusOutEvent(QFocusEvent* e) {
  QLineEdit::focusOutEvent(e);
  focusOut(e);
}

void DbDateEdit::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_F4 || (e->key() == Qt::Key_Down && (e->modifiers() & Qt::AltModifier))) {
    popupCalendar();
    return;
  }
  QLineEdit::keyPressEvent(e);
}

void DbDateEdit::popupCalendar() {
  // Checked before the calendar opens, so a read-only field offers no choice; the record is put
  // into edit mode only when a day is clicked.
  if (!canModify()) return;
  auto* cal = new QCalendarWidget(this);
  cal->setWindowFlags(Qt::Popup);
  // The calendar is made anew each time, and Qt deletes it when it closes, whether or not a day
  // was picked.
  cal->setAttribute(Qt::WA_DeleteOnClose);
  if (db::Field* f = field(); f && !f->isNull()) {
    const auto p = f->asDateTime().decode();
    cal->setSelectedDate(QDate(p.year, p.month, p.day));
  }
  connect(cal, &QCalendarWidget::clicked, this, [this, cal](QDate d) {
    cal->close();
    loading_ = true;
    // Qt needs MM for the month, since mm means minutes there; DateTime::format in readField is
    // given mm instead.
    setText(d.toString(QStringLiteral("dd/MM/yyyy")));
    loading_ = false;
    userChose();
  });
  cal->move(mapToGlobal(QPoint(0, height())));
  cal->show();
  cal->setFocus(Qt::PopupFocusReason);
}

void DbDateEdit::readField() {
  db::Field* f = field();
  if (!f || f->isNull()) {
    setText(QString());
    return;
  }
  setText(qs(f->asDateTime().format("dd/mm/yyyy")));
}

// Turns the masked text into a date, or into null when it has no digits. With 18/05/2026 14:30 in
// the field, typing 20/05/2026 stores 20/05/2026 14:30.
void DbDateEdit::writeField() {
  db::Field& f = *field();
  QString t = text();
  QString digits = t;
  digits.remove(QRegularExpression(QStringLiteral("[^0-9]")));
  if (digits.isEmpty()) {
    f.clear();
    return;
  }
  db::DateTime d;
  if (!db::DateTime::parse(t.toStdString(), d))
    throw std::runtime_error("'" + t.toStdString() + "' não é uma data válida");
  // the time of day the field had stays (a date edit changes the day only)
  if (!f.isNull()) d = d.date() + f.asDateTime().timeOfDay();
  f.setAsDateTime(d);
}

// ---------------------------------------------------------------------------

DbDateTimeEdit::DbDateTimeEdit(QWidget* parent) : QDateTimeEdit(parent), DataAwareControl(this) {
  setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
  setCalendarPopup(true);
  // The minimum must be in place before setDateTime uses it below. Qt shows the special text when
  // the value equals the minimum, and only if that text is not empty, hence the single space.
  setMinimumDateTime(QDateTime(QDate(1899, 12, 30), QTime(0, 0)));
  setSpecialValueText(QStringLiteral(" "));  // the minimum: no date
  setDateTime(minimumDateTime());
  connect(this, &QDateTimeEdit::dateTimeChanged, this, [this] {
    // readField's setDateTime fires this signal too, and must not count as the user's change.
    if (loading_) return;
    // The calendar sets the date while it is up: a day picked there is a choice.
    QCalendarWidget* c = calendarWidget();
    if (!c || !c->window()->isVisible()) {
      userTyped();
      return;
    }
    // The pick is written first, so that onCalendarPick runs with the field already updated.
    userChose();
    if (onCalendarPick) guard([this] { onCalendarPick(this); });
  });
}

void DbDateTimeEdit::focusInEvent(QFocusEvent* e) {
  QDateTimeEdit::focusInEvent(e);
  focusIn(e);
}

void DbDateTimeEdit::focusOutEvent(QFocusEvent* e) {
  QDateTimeEdit::focusOutEvent(e);
  focusOut(e);
}

void DbDateTimeEdit::readField() {
  db::Field* f = field();
  if (!f || f->isNull()) {
    // Null has no value of its own in a QDateTimeEdit, so it is shown as the minimum, which
    // appears blank.
    setDateTime(minimumDateTime());
    return;
  }
  const auto p = f->asDateTime().decode();
  setDateTime(QDateTime(QDate(p.year, p.month, p.day), QTime(p.hour, p.minute, p.second, p.msec)));
}

void DbDateTimeEdit::writeField() {
  db::Field& f = *field();
  if (isBlank()) {
    f.clear();
    return;
  }
  const QDate d = date();
  db::DateTime v = db::DateTime::fromDate(d.year(), d.month(), d.day());
  // The time comes from the edit only if its format shows one. Otherwise the edit's time is
  // nothing the user chose, and the field keeps its own: 14:30 stays 14:30 when the day changes.
  if (displayedSections() & QDateTimeEdit::TimeSections_Mask) {
    const QTime t = time();
    v = db::DateTime::fromParts(d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second(), t.msec());
  } else if (!f.isNull()) {
    v = v + f.asDateTime().timeOfDay();  // a date edit changes the day only
  }
  f.setAsDateTime(v);
}

// ---------------------------------------------------------------------------

DbRadioGroup::DbRadioGroup(QWidget* parent) : QGroupBox(parent), DataAwareControl(this) {
  group_ = new QButtonGroup(this);
  new QVBoxLayout(this);
  connect(group_, &QButtonGroup::idClicked, this, [this](int) { userChose(); });
}

DbRadioGroup::DbRadioGroup(const QString& caption, DataSource* source, const QString& field, QWidget* parent)
    : DbRadioGroup(parent) {
  setTitle(caption);
  setDataSource(source);
  setDataField(field);
}

// Rebuilds the buttons, with each one's group id equal to its index, which the read and write
// methods use to find its value. The group's object name should be set beforehand, as the buttons'
// names are built from it here.
void DbRadioGroup::setItems(const QStringList& items, const QStringList& values) {
  for (QRadioButton* b : buttons_) delete b;
  buttons_.clear();
  values_ = values;
  for (int i = 0; i < items.size(); ++i) {
    auto* b = new QRadioButton(items[i], this);
    b->setObjectName(objectName() + QStringLiteral("_Item%1").arg(i));
    // The focus goes to the buttons and not to the group box, so their focus events are watched to
    // run the group's enter and exit steps.
    b->installEventFilter(this);
    group_->addButton(b, i);
    layout()->addWidget(b);
    buttons_.push_back(b);
  }
  load();
}

QRadioButton* DbRadioGroup::button(int i) const {
  return i >= 0 && static_cast<size_t>(i) < buttons_.size() ? buttons_[static_cast<size_t>(i)] : nullptr;
}

int DbRadioGroup::itemIndex() const { return group_->checkedId(); }

bool DbRadioGroup::eventFilter(QObject* watched, QEvent* event) {
  // Moving to another button of the group comes through here as well, but entered_ is still set,
  // so onEnter does not run again.
  if (event->type() == QEvent::FocusIn) focusIn(static_cast<QFocusEvent*>(event));
  if (event->type() == QEvent::FocusOut) {
    // Moving between the group's own buttons is not an exit.
    QWidget* now = QApplication::focusWidget();
    if (!(now && isAncestorOf(now))) focusOut(static_cast<QFocusEvent*>(event));
  }
  return QGroupBox::eventFilter(watched, event);
}

void DbRadioGroup::readField() {
  db::Field* f = field();
  int found = -1;
  if (f && !f->isNull())
    for (int i = 0; i < static_cast<int>(buttons_.size()); ++i) {
      // A button without an entry in values_ stands for its caption, and writeField applies the
      // same rule.
      const QString v = i < values_.size() ? values_[i] : buttons_[static_cast<size_t>(i)]->text();
      if (valueMatches(f->value(), f->dataType(), v)) {
        found = i;
        break;
      }
    }
  // An exclusive group does not let its checked button be unchecked, so the old choice could not
  // be removed for a null or unknown value without lifting this first.
  group_->setExclusive(false);
  for (QRadioButton* b : buttons_) b->setChecked(false);
  if (found >= 0) buttons_[static_cast<size_t>(found)]->setChecked(true);
  group_->setExclusive(true);
}

void DbRadioGroup::writeField() {
  const int i = itemIndex();
  // checkedId gives -1 when no button is checked, which is stored as null.
  if (i < 0) {
    field()->clear();
    return;
  }
  setFieldText(*field(), i < values_.size() ? values_[i] : buttons_[static_cast<size_t>(i)]->text());
}

// ---------------------------------------------------------------------------

DbText::DbText(QWidget* parent) : QLabel(parent), DataAwareControl(this) {}

DbText::DbText(DataSource* source, const QString& field, QWidget* parent) : DbText(parent) {
  setDataSource(source);
  setDataField(field);
}

// Shows the field formatted for display, or nothing when there is no field; the label has no user
// input, so data flows only this way.
void DbText::readField() {
  db::Field* f = field();
  setText(f ? qs(f->displayText()) : QString());
}

}  // namespace varno::ui
