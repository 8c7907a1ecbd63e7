#pragma once
// Data-aware controls bound to a DataSource and a field name.
//
// When values reach the field:
//   - typed text (DbEdit, DbMemo, the typed text of DbComboBox and DbDateEdit)
//     is written when the control is left and when the dataset posts (the data
//     source asks every control before a post), as the original did; the first
//     keystroke already puts the dataset in edit state (DataSource::autoEdit);
//   - a choice (DbCheckBox, DbRadioGroup, DbLookupCombo, an item picked in
//     DbComboBox, a day picked in DbDateEdit's calendar) is written at once.
// A change the dataset refuses (read-only field or dataset, a BeforeEdit that
// aborts) is undone on the control.
//
// Exit handler (onExit, the original's OnExit): a closure run with the control
// as sender when the focus moves to another control of the same window, right
// after the control's text went into the field. It does not run when the focus
// goes to a prompt, a pop-up (a calendar, a combo list) or another window; it
// runs when the focus comes back and then leaves for another control. If
// writing the field or the handler throws, the focus stays on the control (an
// Abort silently, any other error through the application's error handler),
// unless the handler itself put the focus on a third control.
// onEnter runs when the focus arrives from another control.
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

#include "platform/db/Value.h"
#include "platform/ui/DataSource.h"

class QButtonGroup;
class QRadioButton;

namespace varno::ui {

class DataAwareControl : public DataLink {
 public:
  ~DataAwareControl() override;

  DataSource* dataSource() const { return source_; }
  void setDataSource(DataSource* source);
  const QString& dataField() const { return fieldName_; }
  void setDataField(const QString& name);
  // The bound field; nullptr when unbound, the dataset is closed or has no such field.
  db::Field* field() const;
  // True when a change typed now could be written.
  bool canModify() const;
  // The control holds a change not yet written into the field.
  bool modified() const { return modified_; }

  std::function<void(QWidget* sender)> onEnter;
  std::function<void(QWidget* sender)> onExit;
  // After the user changed the value (typing or a choice).
  std::function<void(QWidget* sender)> onChange;

  // Writes a pending change into the field (runs before every post).
  void updateData() override;
  // Reads the field again, dropping a pending change.
  void reset();

  QWidget* widget() const { return self_; }

 protected:
  explicit DataAwareControl(QWidget* self);
  virtual void readField() = 0;   // field -> control (loading_ is set)
  virtual void writeField() = 0;  // control -> field
  virtual bool controlReadOnly() const { return false; }
  // Dataset into edit state before a user change; false: undo the change.
  bool beginChange();
  // A user change: typed (written later) or chosen (written now).
  void userTyped();
  void userChose();
  void focusIn(QFocusEvent* event);
  void focusOut(QFocusEvent* event);
  void load();

  QWidget* self_;
  bool loading_ = false;

 private:
  void rebind();
  void sourceEvent(const db::Field* field, bool everything);

  QPointer<DataSource> source_;
  QString fieldName_;
  std::vector<QMetaObject::Connection> connections_;
  bool modified_ = false;
  bool entered_ = false;
  bool refocusing_ = false;
};

// Writes a text typed by the user into a field: blank is null, dates as
// dd/mm/yyyy, numbers with ',' or '.', flags as 1/0, S/N or True/False.
// Throws a clear error for a text the field cannot take.
void setFieldText(db::Field& field, const QString& text);

// True when a field value equals a control's value text (numbers compared as
// numbers, "True"/"False" as 1/0 on number fields, texts without case).
bool valueMatches(const db::Value& value, db::FieldType type, const QString& text);

// The control's data-aware part, or nullptr (also for a child of a control).
DataAwareControl* dataAware(QWidget* w);

// The original's ExecutaOnExit for the record editors: when w is a data-aware
// control, its exit handler is detached, the control's text goes into the field,
// the kept handler runs once with the control as sender, then the handler is
// attached again and the focus given back (also when it throws; the error
// propagates). Nothing happens for other controls.
void runExitHandler(QWidget* w);

class DbEdit : public QLineEdit, public DataAwareControl {
  Q_OBJECT
 public:
  // The original's CharCase: typed letters become upper or lower case.
  enum class CharCase { Normal, Upper, Lower };

  explicit DbEdit(QWidget* parent = nullptr);
  DbEdit(DataSource* source, const QString& field, QWidget* parent = nullptr);
  CharCase charCase() const { return charCase_; }
  void setCharCase(CharCase c) { charCase_ = c; }

 protected:
  void focusInEvent(QFocusEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;
  void readField() override;
  void writeField() override;
  bool controlReadOnly() const override { return isReadOnly(); }

 private:
  void typed();
  CharCase charCase_ = CharCase::Normal;
};

class DbMemo : public QPlainTextEdit, public DataAwareControl {
  Q_OBJECT
 public:
  explicit DbMemo(QWidget* parent = nullptr);
  DbMemo(DataSource* source, const QString& field, QWidget* parent = nullptr);

 protected:
  void focusInEvent(QFocusEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;
  void readField() override;
  void writeField() override;
  bool controlReadOnly() const override { return isReadOnly(); }
};

// Checked when the field holds valueChecked ("1" by default; compared as a
// number on number fields, as text without case otherwise).
class DbCheckBox : public QCheckBox, public DataAwareControl {
  Q_OBJECT
 public:
  explicit DbCheckBox(QWidget* parent = nullptr);
  DbCheckBox(const QString& caption, DataSource* source, const QString& field, QWidget* parent = nullptr);
  void setValues(const QString& checked, const QString& unchecked);
  const QString& valueChecked() const { return checked_; }
  const QString& valueUnchecked() const { return unchecked_; }
  bool isReadOnly() const { return readOnly_; }
  void setReadOnly(bool on) { readOnly_ = on; }

 protected:
  void focusInEvent(QFocusEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;
  void readField() override;
  void writeField() override;
  bool controlReadOnly() const override { return readOnly_; }

 private:
  QString checked_ = QStringLiteral("1");
  QString unchecked_ = QStringLiteral("0");
  bool readOnly_ = false;
};

// The field holds the item's text (values, when given, map item i to values[i]).
class DbComboBox : public QComboBox, public DataAwareControl {
  Q_OBJECT
 public:
  explicit DbComboBox(QWidget* parent = nullptr);
  DbComboBox(DataSource* source, const QString& field, QWidget* parent = nullptr);
  void setItems(const QStringList& items, const QStringList& values = {});
  const QStringList& itemValues() const { return values_; }
  bool isReadOnly() const { return readOnly_; }
  void setReadOnly(bool on) { readOnly_ = on; }

 protected:
  void focusInEvent(QFocusEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;
  void readField() override;
  void writeField() override;
  bool controlReadOnly() const override { return readOnly_; }

 private:
  QStringList values_;
  bool readOnly_ = false;
};

// Shows listField of the rows of listSource and writes the chosen row's keyField
// into the bound field. The list is read straight from the list dataset.
class DbLookupCombo : public QComboBox, public DataAwareControl {
  Q_OBJECT
 public:
  explicit DbLookupCombo(QWidget* parent = nullptr);
  void setListSource(DataSource* list, const QString& keyField, const QString& listField);
  DataSource* listSource() const { return list_; }
  const QString& keyField() const { return keyField_; }
  const QString& listField() const { return listField_; }
  bool isReadOnly() const { return readOnly_; }
  void setReadOnly(bool on) { readOnly_ = on; }
  // Reads the list dataset again.
  void reloadList();

 protected:
  void focusInEvent(QFocusEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;
  void readField() override;
  void writeField() override;
  bool controlReadOnly() const override { return readOnly_; }

 private:
  QPointer<DataSource> list_;
  QString keyField_, listField_;
  std::vector<db::Value> keys_;
  QMetaObject::Connection listConn_;
  bool readOnly_ = false;
};

// A date typed as dd/mm/yyyy (blank: null); Alt+Down or F4 opens a calendar.
class DbDateEdit : public QLineEdit, public DataAwareControl {
  Q_OBJECT
 public:
  explicit DbDateEdit(QWidget* parent = nullptr);
  DbDateEdit(DataSource* source, const QString& field, QWidget* parent = nullptr);
  // Opens the calendar pop-up.
  void popupCalendar();

 protected:
  void focusInEvent(QFocusEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void readField() override;
  void writeField() override;
  bool controlReadOnly() const override { return isReadOnly(); }
};

// A date field typed as every date edit of the application is (DateEntry: eight digits, an
// impossible date refused at once with "Data inválida: ..."), with the calendar pop-up. The
// format is "dd/MM/yyyy" unless set (a time part after it is Qt's own typing). A null field
// shows blank; emptying the edit clears the field. A date-only edit keeps the field's time of
// day. A typed date is written when the edit is left and before a post; a day picked in the
// calendar at once.
class DbDateTimeEdit : public QDateTimeEdit, public DataAwareControl {
  Q_OBJECT
 public:
  explicit DbDateTimeEdit(QWidget* parent = nullptr);
  // Runs after a day picked in the calendar went into the field.
  std::function<void(DbDateTimeEdit* sender)> onCalendarPick;
  // The edit shows no date.
  bool isBlank() const { return dateTime() == minimumDateTime(); }

 protected:
  void focusInEvent(QFocusEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;
  void readField() override;
  void writeField() override;
  bool controlReadOnly() const override { return isReadOnly(); }
};

// Radio buttons for items; the field holds values[i] (or the item's caption).
class DbRadioGroup : public QGroupBox, public DataAwareControl {
  Q_OBJECT
 public:
  explicit DbRadioGroup(QWidget* parent = nullptr);
  DbRadioGroup(const QString& caption, DataSource* source, const QString& field, QWidget* parent = nullptr);
  void setItems(const QStringList& items, const QStringList& values = {});
  int itemIndex() const;  // -1 when none is chosen
  QRadioButton* button(int i) const;
  bool isReadOnly() const { return readOnly_; }
  void setReadOnly(bool on) { readOnly_ = on; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void readField() override;
  void writeField() override;
  bool controlReadOnly() const override { return readOnly_; }

 private:
  QButtonGroup* group_;
  QStringList values_;
  std::vector<QRadioButton*> buttons_;
  bool readOnly_ = false;
};

// The field's display text.
class DbText : public QLabel, public DataAwareControl {
  Q_OBJECT
 public:
  explicit DbText(QWidget* parent = nullptr);
  DbText(DataSource* source, const QString& field, QWidget* parent = nullptr);

 protected:
  void readField() override;
  void writeField() override {}
};

}  // namespace varno::ui
