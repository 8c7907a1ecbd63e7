#pragma once
// Browse base of the order list and the other list screens of the second
// control style. It carries its list query (MainTable, cached updates, an empty
// update object the derived form fills) and an in-memory table of filter
// criteria rows that the criteria filter dialog edits. The buttons follow the
// list: Altera, Exclui and Imprime need a current row, Novo and Exclui the
// user's rights (Ativa_Desativa_Botoes, run after open, post and delete).
//
// Derived forms bind their own actions to B_Novo, B_Altera, B_Exclui and
// B_Localiza with SetClickHandler; the menu items click their buttons. A search
// bound to B_Localiza calls B_LocalizaClick() first (pending exit handlers).
// Tool-bar buttons are hidden with MostraBotao (EntryGridComum.h): a hidden
// button is left alone by Ativa_Desativa_Botoes.
// MainTable's afterOpen/afterPost/afterDelete are bound here; a derived form
// that needs its own handler calls Ativa_Desativa_Botoes from it.
#include <QAction>
#include <QFrame>
#include <QMenu>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <functional>

#include "platform/db/Query.h"
#include "platform/db/UpdateSql.h"
#include "platform/ui/DataSource.h"
#include "platform/ui/Form.h"

class QAbstractButton;

namespace varno::ui {
class DataGrid;
}
namespace varno::report {
class Report;
}
namespace varno::i18n {
class FormTranslation;
}

namespace varno::forms {

class TF_FiltroGlobal2;

// Copies the rows of origem into destino (closed and reopened first), field by
// position.
void CopiaCriterios(db::Dataset& origem, db::Dataset& destino);

// The SQL lines after an ascending title click of TF_EntryGrid5 on field.
std::vector<std::string> OrdenaLinhasPorColuna(const std::vector<std::string>& linhas, const QString& field);

class TF_EntryGrid5 : public ui::Form {
  Q_OBJECT
 public:
  explicit TF_EntryGrid5(QWidget* parent = nullptr);
  ~TF_EntryGrid5() override;

  // ---- components ----
  QFrame* Template_Panel1 = nullptr;
  QFrame* Panel_ToolBar = nullptr;
  QFrame* Panel_TopToolBar = nullptr;
  QFrame* Bevel_Panel = nullptr;
  QToolBar* ToolBar1 = nullptr;
  QToolButton* B_Novo = nullptr;
  QToolButton* B_Altera = nullptr;
  QToolButton* B_Exclui = nullptr;
  QToolButton* B_Localiza = nullptr;
  QToolButton* B_Pesquisa_Principal = nullptr;  // hidden
  QToolButton* B_Filtro = nullptr;
  QToolButton* B_Print = nullptr;
  QToolButton* B_Sair = nullptr;
  QMenu* PopupMenu1 = nullptr;
  QAction* Novo1 = nullptr;
  QAction* Altera1 = nullptr;
  QAction* Exclui1 = nullptr;
  QAction* N1 = nullptr;
  QAction* Filtro1 = nullptr;
  QAction* Imprime1 = nullptr;
  QAction* N2 = nullptr;
  QAction* Sair1 = nullptr;

  db::Query MainTable;          // on "Data_Base", cached updates, UPD_MainTable
  ui::DataSource DS_MainTable;  // over MainTable
  db::UpdateSql UPD_MainTable;  // empty here; the derived form writes its statements
  db::Query Q_Criterio_Filtro2; // criteria rows kept between filter runs (never written)
  db::UpdateSql Upd_Criterio;   // comment-only statements
  i18n::FormTranslation* siLang_F_EntryGrid5 = nullptr;

  // ---- fields ----
  bool NO_Insert = false, NO_Update = false, NO_Delete = false;
  report::Report* Report = nullptr;  // reserved for derived forms
  ui::DataGrid* Grid = nullptr;      // the grid the listing prints
  ui::DataGrid* cxGridTV = nullptr;  // other grid views (listed with hidden columns too)
  ui::DataGrid* cxGridBandTV = nullptr;
  QStringList ReportFields;  // reserved for derived forms
  QString Log_Varno;         // reserved for derived forms

  QVBoxLayout* formLayout() const;
  void SetClickHandler(QAbstractButton* button, std::function<void()> handler);

  // ---- interface ----
  void Ativa_Desativa_Botoes();
  // Ascending sort of the grid's dataset by the column's field.
  void CliqueTitulo(ui::DataGrid* grid, int Column);
  // Sort with direction: DESC when the grid shows that column sorted ascending.
  void CliqueTituloCxGrid(ui::DataGrid* pGrid, int Column);
  void LePermissoes();
  // The filter dialog while it is open (nullptr otherwise).
  TF_FiltroGlobal2* filtroAberto() const { return F_FiltroGlobal2; }

  // ---- handlers ----
  void FormCreate();
  void FormShow();
  void FormClose(CloseAction& action);
  void FormDestroy();
  void B_FiltroClick();
  void B_LocalizaClick();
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
  void MainTableAfterOpen(db::Dataset&) { Ativa_Desativa_Botoes(); }
  void MainTableAfterPost(db::Dataset&) { Ativa_Desativa_Botoes(); }
  void MainTableAfterDelete(db::Dataset&) { Ativa_Desativa_Botoes(); }

 private:
  TF_FiltroGlobal2* F_FiltroGlobal2 = nullptr;
};

}  // namespace varno::forms
