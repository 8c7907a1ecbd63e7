#pragma once
// Browse base of the manifest list: tool bar (Novo, Altera, Exclui, Filtro,
// Imprime, Sair) with its pop-up menu, the list query set by the derived form,
// the user's denials for the current company, the condition filter dialog, a
// listing of the grid and the title-click sort with a direction toggle.
//
// Derived forms bind their own actions to B_Novo, B_Altera and B_Exclui with
// SetClickHandler (the base leaves them unbound); the menu items click their
// buttons, so they follow whatever is bound. B_Print starts disabled: the
// derived form enables it when its listing makes sense.
//
// FormDestroy closes MainTable: a derived form whose MainTable is its own member
// calls runDestroy() first thing in its destructor.
//
// Typical derived form:
//   MainTable = &Q_Romaneio; Grid = DBGrid1;
//   SetClickHandler(B_Novo, [this] { ... });
//   DBGrid1->onTitleClick = [this](int c) { ui::guard([&] { OnCliqueTitulo(DBGrid1, c); }); };
#include <QAction>
#include <QFrame>
#include <QMenu>
#include <QString>
#include <QStringList>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <functional>

#include "platform/ui/Form.h"

class QAbstractButton;

namespace varno::db {
class Query;
}
namespace varno::ui {
class DataGrid;
}
namespace varno::report {
class Report;
}

namespace varno::forms {

// Ascending sort of a list by a column title: the dataset's SQL gets
// "/* Clausula ORDER BY */" and "ORDER BY "<field>"" (wrapped once as
// "SELECT * FROM (...) X" when it has no such marker), then it is reopened.
// The grid argument only names the column's dataset and field.
void OrdenaPorColuna(ui::DataGrid* Grid, int Column);

// The SQL text after a title click on field (the quoted name is built here).
// toggle: DESC when the text is already sorted ascending by that field.
QString OrdenaSQLPorTitulo(const QString& sql, const QString& field, bool toggle);

class TF_EntryGrid2 : public ui::Form {
  Q_OBJECT
 public:
  explicit TF_EntryGrid2(QWidget* parent = nullptr);
  ~TF_EntryGrid2() override;

  // ---- components ----
  QMenu* PopupMenu1 = nullptr;
  QAction* Novo1 = nullptr;
  QAction* Altera1 = nullptr;
  QAction* Exclui1 = nullptr;
  QAction* N1 = nullptr;
  QAction* Filtro1 = nullptr;
  QAction* Imprime1 = nullptr;
  QAction* N2 = nullptr;
  QAction* Sair1 = nullptr;
  QAction* N3 = nullptr;
  QAction* Permisses1 = nullptr;
  QFrame* Panel_ToolBar = nullptr;
  QFrame* Panel_TopToolBar = nullptr;
  QFrame* Bevel_Panel = nullptr;
  QToolBar* ToolBar1 = nullptr;
  QToolButton* B_Novo = nullptr;
  QToolButton* B_Altera = nullptr;
  QToolButton* B_Exclui = nullptr;
  QToolButton* B_Filtro = nullptr;
  QToolButton* B_Print = nullptr;
  QToolButton* B_Sair = nullptr;

  // ---- fields ----
  QString SQL_INICIAL_Filtro;      // SQL of the filtered query when the form was shown
  QString ULTIMO_CRITERIO_Filtro;  // last condition text of the filter dialog
  QString ULTIMO_ORDER_BY_Filtro;  // last sort list (comma text of quoted names)
  QString ULTIMA_CONDICAO_EXTRA;   // last extra condition given to AplicaFiltro
  bool NO_Insert = false, NO_Update = false, NO_Delete = false;
  db::Query* MainTableFiltro = nullptr;  // the query the filter rewrites (MainTable when unset)
  report::Report* Report = nullptr;      // reserved for derived forms
  ui::DataGrid* Grid = nullptr;          // the grid the listing prints
  // The original's other grid views; a data grid here too, listed with every
  // column (hidden ones included) when Grid is not set.
  ui::DataGrid* cxGridTV = nullptr;
  ui::DataGrid* cxGridBandTV = nullptr;
  db::Query* MainTable = nullptr;  // the list's query, set by the derived form
  QStringList ReportFields;        // reserved for derived forms
  QString Log_Varno;               // reserved for derived forms

  // The layout below the tool bar (derived forms put their controls there).
  QVBoxLayout* formLayout() const;

  // Binds handler to the button's click (replacing what this form had bound);
  // the handler runs inside ui::guard.
  void SetClickHandler(QAbstractButton* button, std::function<void()> handler);

  // ---- interface ----
  void SetMaintableFiltro(db::Query* Query);
  QString GetCriterioFiltro() const { return ULTIMO_CRITERIO_Filtro; }
  QString GetSQLPrincipal() const { return SQL_INICIAL_Filtro; }
  // The current filter again with an extra condition, without showing the dialog.
  void AplicaFiltro(const QString& Condicao);
  // Reloads MainTable's current row from the database by its unique key column.
  void AtualizaValueFields(const QString& pChaveUnica);
  // Title-click sort, ascending then descending on the same column.
  void OnCliqueTitulo(ui::DataGrid* grid, int Column);
  // Reads the user's denials for the current company.
  void LePermissoes();

  // Enter moves to the next control from any control, grids and memos included.
  bool previewKey(QWidget* target, QKeyEvent* event) override;

  // ---- handlers ----
  void FormCreate();
  void FormShow();
  void FormDestroy();
  void B_FiltroClick();
  void B_PrintClick();
  void B_SairClick();
  void B_AlteraClick() {}
  void B_ExcluiClick() {}
  void Novo1Click();
  void Altera1Click();
  void Exclui1Click();
  void Filtro1Click();
  void Imprime1Click();
  void Sair1Click();

 private:
  void runFilter(bool automatic, const QString& condicaoExtra);
  void syncMenu();
};

}  // namespace varno::forms
