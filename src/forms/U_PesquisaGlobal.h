#pragma once
// Search dialog over a query that the caller prepares (the manifest screens);
// created once when the library loads.
#include <QString>
#include <vector>

#include "platform/db/Query.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DataSource.h"
#include "platform/ui/Form.h"

class QAction;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;

namespace varno::forms {

// Re-sorts the free SQL of the query shown in grid by the column's field,
// toggling ASC/DESC through the " ASC /* ORDER ASC */" marker. Nothing happens
// when the grid's dataset is not a query. When the database refuses the new text
// the error box "Erro no filtro!" is shown, the old text is opened again and the
// action ends silently.
void OrdenaSQLPorColuna(ui::DataGrid* Grid, int Column);
// The text rewrite alone (field: the column's field name, unquoted).
std::string OrdenaSQLTexto(const std::string& sql, const QString& field);

class TF_PesquisaGlobal : public ui::Form {
  Q_OBJECT
 public:
  explicit TF_PesquisaGlobal(QWidget* parent = nullptr);

  ui::DataGrid* DBGrid1;
  QFrame* Panel1;
  QLabel* Label1;
  QLineEdit* Word_Search;
  QRadioButton* RadioButton1;
  QRadioButton* RadioButton2;
  QRadioButton* RadioButton3;
  QPushButton* B_OK;
  QPushButton* B_Cancela;
  QPushButton* B_Pesquisa;
  QMenu* PopupMenu1;
  QAction* Pesquisar1;
  QAction* Pesquisar2;
  QAction* OK1;
  QAction* Cancela1;
  // The caller sets its SQL (comparing its column in upper case with :WordSearch
  // when WordSearch is on) and parameters before Open.
  db::Query Query;
  ui::DataSource DataSource1;

  int ResultField = 1;     // 1-based column of the result
  bool WordSearch = false; // show the word search
  QWidget* TableForm = nullptr;

  // Shows the dialog; column ResultField of the chosen row, or null on cancel.
  db::Value Open();
  // Column index (1-based) of the row chosen by the last Open; null when none.
  db::Value GetResults(int index) const;

  void FormShow();
  void B_PesquisaClick();
  void B_OKClick();
  void B_CancelaClick();
  void Pesquisar2Click();
  void DBGrid1TitleClick(int column);

 private:
  std::vector<db::Value> Results;
};

extern TF_PesquisaGlobal* F_PesquisaGlobal;

}  // namespace varno::forms
