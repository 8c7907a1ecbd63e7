#pragma once
// Filter dialog of the browse forms with criteria rows (connector, column,
// operator, one or two values). On OK it rewrites the list query's WHERE part at
// the "/* Clausula WHERE */" marker, tries it, and reopens the list.
//
// Every value is a bound parameter typed by its column; a column enters the SQL
// text only when it is one of the list's own columns, an operator and a
// connector only from their fixed lists.
#include <QString>
#include <QStringList>
#include <string>
#include <vector>

#include "platform/db/MemTable.h"
#include "platform/db/Query.h"
#include "platform/ui/DataSource.h"
#include "platform/ui/Form.h"

class QPushButton;

namespace varno::ui {
class DataGrid;
class DbComboBox;
class DbEdit;
}  // namespace varno::ui

namespace varno::forms {

// One criteria row as the dialog reads it.
struct CriterioFiltro {
  QString conector, campo, operador, valor1, valor2;
};

// The WHERE lines and their parameters for a list of criteria rows.
struct ClausulaFiltro {
  std::vector<std::string> linhas;        // "/* Clausula WHERE */", "WHERE ", one line per row
  db::ParamValues parametros;             // name -> typed value
  QString erroData;                       // set when a date value cannot be read
};
// Throws std::runtime_error for a row that names no column of the list, an unknown
// operator or connector, or a value that is not a number for a number column.
ClausulaFiltro MontaClausulaFiltro(const std::vector<CriterioFiltro>& criterios,
                                   const std::vector<std::pair<QString, db::FieldType>>& campos);

class TF_FiltroGlobal2 : public ui::Form {
  Q_OBJECT
 public:
  explicit TF_FiltroGlobal2(QWidget* parent = nullptr);

  db::MemTable Q_Criterio;  // CONECTOR 2, CAMPO 30, OPERADOR 15, VALOR1 40, VALOR2 40
  ui::DataSource DS_Criterio;
  db::Query QryTeste;
  QWidget* DBCtrlGrid1;
  ui::DataGrid* GridCriterios;
  ui::DbComboBox* DBComboBox3;  // CONECTOR
  ui::DbComboBox* DBComboBox1;  // CAMPO
  ui::DbComboBox* DBComboBox2;  // OPERADOR
  ui::DbEdit* DBEdit1;          // VALOR1
  ui::DbEdit* DBEdit2;          // VALOR2
  QWidget* DBNavigator1;
  QPushButton* nbInsert;
  QPushButton* nbDelete;
  QPushButton* B_OK;
  QPushButton* B_Cancela;

  bool OK = false;  // the filter was applied

  static const QStringList& Operadores();

  // Shows the dialog; on OK rewrites and reopens MTable and sets OK.
  void Filtro(db::Query& MTable);
  // The rewrite and reopen alone (what OK does once the dialog is closed).
  void AplicaCriterios(db::Query& MTable);

  void B_OKClick();
  void B_CancelaClick();
  void AtualizaEdicaoValores();

 private:
  std::vector<std::pair<QString, db::FieldType>> campos_;
  QString CampoDefault;
};

}  // namespace varno::forms
