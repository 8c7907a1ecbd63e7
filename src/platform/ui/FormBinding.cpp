// Binds the data-aware controls of a Designer form to their datasets by role.
#include "platform/ui/FormBinding.h"

#include <QStringList>
#include <QVariant>
#include <QWidget>
#include <stdexcept>
#include <string>

#include "platform/db/Dataset.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DataSource.h"
#include "platform/ui/DbControls.h"

namespace varno::ui {

// Goes through add(), so a role listed twice ends up with its last source.
DataSourceRoles::DataSourceRoles(std::initializer_list<std::pair<QString, DataSource*>> roles) {
  for (const auto& [role, source] : roles) add(role, source);
}

// Replacing in place keeps one entry per role, which lets find() and contains() stop at the first
// match.
void DataSourceRoles::add(const QString& role, DataSource* source) {
  for (auto& r : roles_)
    if (r.first == role) {
      r.second = source;
      return;
    }
  roles_.emplace_back(role, source);
}

DataSource* DataSourceRoles::find(const QString& role) const {
  for (const auto& r : roles_)
    if (r.first == role) return r.second;
  return nullptr;
}

bool DataSourceRoles::contains(const QString& role) const {
  for (const auto& r : roles_)
    if (r.first == role) return true;
  return false;
}

namespace {

// Names the control with its window, as in "form binding: Window.edit: no field named". The search
// starts at the parent, so a control without a parent window is reported by its own name alone.
[[noreturn]] void fail(const QWidget* w, const std::string& what) {
  QString where = w->objectName();
  for (const QWidget* p = w->parentWidget(); p; p = p->parentWidget())
    if (p->isWindow()) {
      where = p->objectName() + QLatin1Char('.') + where;
      break;
    }
  throw std::logic_error("form binding: " + where.toStdString() + ": " + what);
}

// A property that was never set gives an empty string, which the callers report as a missing role
// or field.
QString textProperty(const QWidget* w, const char* name) { return w->property(name).toString(); }

// Asks contains() before find(), because a null from find() may also mean a registered role whose
// source comes later; that null is passed on and is no error.
DataSource* sourceOf(const QWidget* w, const char* property, const DataSourceRoles& roles) {
  const QString role = textProperty(w, property);
  if (role.isEmpty()) fail(w, std::string("no role in ") + property);
  if (!roles.contains(role)) fail(w, "unknown data source role " + role.toStdString());
  return roles.find(role);
}

// A field is checked when the dataset knows its fields (open, or a table with fields defined).
// A role without a source yet checks nothing.
void checkField(const QWidget* w, const DataSource* source, const QString& field) {
  // An empty name fails even while the source is still null; only the lookup in the dataset has to
  // wait.
  if (field.isEmpty()) fail(w, "no field named");
  const db::Dataset* d = source ? source->dataset() : nullptr;
  if (!d || d->fieldCount() == 0) return;
  if (!d->findField(field.toStdString()))
    fail(w, "no field " + field.toStdString() + " in " + d->name());
}

void bindLookupList(DbLookupCombo* combo, const DataSourceRoles& roles) {
  if (!combo->property("listSource").isValid()) return;
  DataSource* list = sourceOf(combo, "listSource", roles);
  const QString key = textProperty(combo, "keyField");
  const QString shown = textProperty(combo, "listField");
  checkField(combo, list, key);
  checkField(combo, list, shown);
  if (combo->listSource() != list || combo->keyField() != key || combo->listField() != shown)
    combo->setListSource(list, key, shown);
}

// Pairs the items already in the combo with stored values by position: items "Yes", "No" with
// itemValues "S", "N" make the field hold "S" for "Yes". The counts must therefore be equal.
void bindItemValues(DbComboBox* combo) {
  const QVariant values = combo->property("itemValues");
  if (!values.isValid()) return;
  QStringList items;
  for (int i = 0; i < combo->count(); ++i) items << combo->itemText(i);
  const QStringList v = values.toStringList();
  if (v.size() != items.size()) fail(combo, "itemValues does not match the items");
  if (combo->itemValues() != v) combo->setItems(items, v);
}

// The widgets of root's own window, in the order findChildren gives: a window living under
// root (a dialog the screen keeps as its child) has forms and roles of its own.
void ownWidgets(QWidget* parent, QList<QWidget*>& out) {
  // Recurses by hand because findChildren would also enter child windows; skipping a window here
  // leaves out its whole subtree.
  for (QObject* o : parent->children()) {
    auto* w = qobject_cast<QWidget*>(o);
    if (!w || w->isWindow()) continue;
    out << w;
    ownWidgets(w, out);
  }
}

}  // namespace

// Validation happens control by control, so when one throws, those before it in the walk stay
// bound.
int bindDataControls(QWidget* root, const DataSourceRoles& roles) {
  QList<QWidget*> widgets{root};
  ownWidgets(root, widgets);
  int bound = 0;
  for (QWidget* w : widgets) {
    const bool named = w->property("dataSource").isValid();
    // Grids are handled first since they have no dataField; a grid without a role is skipped.
    if (auto* grid = qobject_cast<DataGrid*>(w)) {
      if (!named) continue;
      DataSource* s = sourceOf(w, "dataSource", roles);
      if (grid->dataSource() != s) grid->setDataSource(s);
      ++bound;
      continue;
    }
    DataAwareControl* c = dataAware(w);
    // dataAware() also answers for a child of a control, such as the line edit inside a combo, so
    // only the widget that is the control itself goes on.
    if (!c || c->widget() != w) {
      if (named || w->property("dataField").isValid()) fail(w, "not a data-aware control");
      continue;
    }
    // Items and lists are set before the field is bound, so a value read on binding can already be
    // matched to an entry. This also happens for combos without a dataSource role.
    if (auto* combo = qobject_cast<DbComboBox*>(w)) bindItemValues(combo);
    if (auto* lookup = qobject_cast<DbLookupCombo*>(w)) bindLookupList(lookup, roles);
    if (!named) {
      if (w->property("dataField").isValid()) fail(w, "a field without a data source role");
      continue;
    }
    DataSource* s = sourceOf(w, "dataSource", roles);
    const QString field = textProperty(w, "dataField");
    checkField(w, s, field);
    // The field name goes in before the source, so a newly attached source meets the right name.
    // The comparisons leave an unchanged binding alone.
    if (c->dataField() != field) c->setDataField(field);
    if (c->dataSource() != s) c->setDataSource(s);
    // Counts controls that were already bound and those whose role has no source yet.
    ++bound;
  }
  return bound;
}

}  // namespace varno::ui
