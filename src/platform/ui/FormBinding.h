#pragma once
// Binds the data-aware controls of a Designer form to their datasets.
//
// A form file names, on each data-aware control (DbEdit & co., DataGrid), the dataset it
// shows by a role (dynamic property "dataSource", e.g. "Romaneio") and the field (dynamic
// property "dataField"; grids have none). A lookup combo names its list the same way
// ("listSource", "keyField", "listField"); a combo box may map its items to stored values
// ("itemValues", a string list). After setupUi the screen calls bindDataControls with the
// data sources its roles stand for; the routine walks the children and binds each one.
//
// Names fail loudly: a role the screen did not register, a control that names a field but
// no role, or a field its dataset does not have (checked when the dataset has fields: open,
// or a table with fields defined) throws std::logic_error naming the control.
#include <QString>
#include <initializer_list>
#include <utility>
#include <vector>

class QWidget;

namespace varno::ui {

class DataSource;

// The data sources a screen offers its forms, by role name.
class DataSourceRoles {
 public:
  DataSourceRoles() = default;
  DataSourceRoles(std::initializer_list<std::pair<QString, DataSource*>> roles);

  // Registers (or replaces) a role. A null source declares a role whose source comes later
  // (a record another screen owns): its controls are left unbound until bound again.
  void add(const QString& role, DataSource* source);
  // The source of a role; nullptr when the role is not registered or has no source yet.
  DataSource* find(const QString& role) const;
  bool contains(const QString& role) const;

 private:
  std::vector<std::pair<QString, DataSource*>> roles_;
};

// Binds every control under root (root included) that carries a "dataSource" property.
// Controls without one are left as they are, and so is every window living under root (a
// dialog kept as a child binds its own forms). Binding again with the same sources changes
// nothing. Returns how many controls were bound.
int bindDataControls(QWidget* root, const DataSourceRoles& roles);

}  // namespace varno::ui
