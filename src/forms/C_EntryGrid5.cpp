/*
 * Builds a list window around one query, keeps its buttons in step with the rows and the user's
 * denials, and offers sorting, filtering and a printed listing. Showing the form opens the
 * criteria table, reads the denials and then opens MainTable, whose hooks refresh the buttons
 * after each open, post and delete. A title click rewrites the SQL text behind marker comments and
 * reopens the query, so it passes through the same hook. Filter criteria travel by row copy into
 * the dialog and come back only on OK. Menu items click their buttons, so each action has a single
 * path.
 */
#include "forms/C_EntryGrid5.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>

#include "forms/EntryGridComum.h"
#include "forms/FormParts.h"
#include "forms/U_FiltroGlobal2.h"
#include "forms/U_Listagem.h"
#include "forms/U_PesquisaGlobalBase.h"
#include "platform/i18n/Language.h"
#include "platform/ui/Abort.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/WaitCursor.h"

namespace varno::forms {

namespace {

// Both markers are SQL comments, so the database skips them while the code finds its own clauses
// again by text search. The match is exact, so a change of spelling here would leave already
// sorted texts unrecognised.
const std::string kMarcaOrdem = "/* Clausula ORDER BY */";
const std::string kMarcaWhere = "/* Clausula WHERE */";

// Cuts at the last sort marker, makes sure of the WHERE marker, adds the sort.
std::vector<std::string> ordenaLinhas(std::vector<std::string> linhas, const std::string& ordem) {
  // A new sort replaces the old one instead of piling up. With five lines, the WHERE marker at
  // index 2 and the last sort marker at index 3, the resize keeps 0 to 2 and the two lines added
  // at the end make five again.
  int ultima = -1;
  for (int i = 0; i < static_cast<int>(linhas.size()); ++i)
    if (linhas[static_cast<size_t>(i)].find(kMarcaOrdem) != std::string::npos) ultima = i;
  if (ultima > 0) linhas.resize(static_cast<size_t>(ultima));
  // Checked after the cut, since a WHERE marker below the old sort has gone with it. It is added
  // ahead of the sort because SQL wants conditions before ORDER BY.
  bool temWhere = false;
  for (const std::string& l : linhas)
    if (l.find(kMarcaWhere) != std::string::npos) temWhere = true;
  if (!temWhere) linhas.push_back(kMarcaWhere);
  linhas.push_back(kMarcaOrdem);
  linhas.push_back(ordem);
  return linhas;
}

void reabreOrdenado(db::Query& q, const std::vector<std::string>& linhas) {
  q.close();
  std::string texto;
  for (const std::string& l : linhas) texto += l + "\n";
  q.sql() = texto;  // parameter values of surviving names are kept
  q.open();
}

}  // namespace

// No direction word is written, so SQL's default ascending order applies. The helper takes its
// list by value, which leaves the caller's lines unchanged.
std::vector<std::string> OrdenaLinhasPorColuna(const std::vector<std::string>& linhas, const QString& field) {
  return ordenaLinhas(linhas, "ORDER BY " + AspasDuplas(field).toStdString());
}

void CopiaCriterios(db::Dataset& origem, db::Dataset& destino) {
  destino.close();
  destino.open();
  // An inactive source still leaves destino open, just without copied rows.
  if (!origem.active()) return;
  origem.checkBrowseMode();
  const db::Bookmark marca = origem.bookmark();
  // Controls stay disabled during the walk so that bound views don't follow the cursor; both the
  // normal and the exception path must enable them again.
  origem.disableControls();
  try {
    origem.first();
    while (!origem.eof()) {
      destino.append();
      // The shorter side sets the limit: with five fields in one and four in the other, the first
      // four are copied. Matching is by position, so both queries must list their columns in the
      // same order.
      const int n = std::min(origem.fieldCount(), destino.fieldCount());
      for (int i = 0; i < n; ++i) destino.field(i).setValue(origem.field(i).value());
      destino.post();
      origem.next();
    }
  } catch (...) {
    origem.enableControls();
    throw;
  }
  if (!marca.empty() && origem.bookmarkValid(marca)) origem.gotoBookmark(marca);
  origem.enableControls();
}

TF_EntryGrid5::TF_EntryGrid5(QWidget* parent)
    : ui::Form(parent), MainTable("Data_Base"), DS_MainTable(&MainTable, this), Q_Criterio_Filtro2("Data_base") {
  setObjectName(QStringLiteral("F_EntryGrid5"));
  auto* lay = new QVBoxLayout(this);
  lay->setContentsMargins(0, 0, 0, 0);
  lay->setSpacing(0);

  MainTable.setName("MainTable");
  MainTable.setCachedUpdates(true);
  MainTable.setUpdateObject(&UPD_MainTable);
  // These hooks also fire when a sort reopens the query, which is how the buttons get refreshed
  // after a title click without a call of their own.
  MainTable.afterOpen = [this](db::Dataset& d) { MainTableAfterOpen(d); };
  MainTable.afterPost = [this](db::Dataset& d) { MainTableAfterPost(d); };
  MainTable.afterDelete = [this](db::Dataset& d) { MainTableAfterDelete(d); };

  Q_Criterio_Filtro2.setName("Q_Criterio_Filtro2");
  Q_Criterio_Filtro2.setCachedUpdates(true);
  Q_Criterio_Filtro2.setUpdateObject(&Upd_Criterio);
  // The condition is false for every row, so opening gives only the five column definitions. Rows
  // come from appends alone, and a close and reopen therefore empties the table.
  Q_Criterio_Filtro2.sql().setText(
      "select  rpad(' ',2) conector, \n"
      "           rpad(' ',30) campo,\n"
      "           rpad(' ',15) operador,\n"
      "           rpad(' ',40) valor1,\n"
      "           rpad(' ',40) valor2\n"
      "    from dual\n"
      "where 1 = 0");
  Upd_Criterio.modifySql().setText("/* inserido para permitir alterar */");
  Upd_Criterio.insertSql().setText("/* inserido para permitir inserir */");
  Upd_Criterio.deleteSql().setText("/* inserido para permitir excluir */");

  Template_Panel1 = new QFrame(this);
  Template_Panel1->setObjectName(QStringLiteral("Template_Panel1"));
  auto* tl = new QVBoxLayout(Template_Panel1);
  tl->setContentsMargins(0, 0, 0, 0);
  tl->setSpacing(0);
  lay->addWidget(Template_Panel1);
  const parts::ToolBarPanel p = parts::addToolBarPanel(Template_Panel1, QSize(60, 30));
  Panel_ToolBar = p.panel;
  Panel_TopToolBar = p.topPanel;
  Bevel_Panel = p.bevel;
  ToolBar1 = p.toolBar;
  parts::addSeparator(ToolBar1, QStringLiteral("ToolButton3"));
  B_Novo = parts::addSpeedButton(ToolBar1, QStringLiteral("B_Novo"), QStringLiteral("&Novo"),
                                 QStringLiteral("Cria um novo registro"));
  B_Altera = parts::addSpeedButton(ToolBar1, QStringLiteral("B_Altera"), QStringLiteral("&Altera"),
                                   QStringLiteral("Altera o registro corrente"));
  B_Exclui = parts::addSpeedButton(ToolBar1, QStringLiteral("B_Exclui"), QStringLiteral("&Exclui"),
                                   QStringLiteral("Exclui o registro corrente"));
  parts::addSeparator(ToolBar1, QStringLiteral("ToolButton1"));
  B_Localiza = parts::addSpeedButton(ToolBar1, QStringLiteral("B_Localiza"), QStringLiteral("&Localiza"),
                                     QStringLiteral("Localiza um registro"));
  B_Pesquisa_Principal = parts::addSpeedButton(ToolBar1, QStringLiteral("B_Pesquisa_Principal"),
                                               QStringLiteral("&Pesquisa"), QString());
  B_Pesquisa_Principal->setVisible(false);
  // a tool-bar widget is hidden through its action
  for (QAction* a : ToolBar1->actions())
    if (ToolBar1->widgetForAction(a) == B_Pesquisa_Principal) a->setVisible(false);
  B_Filtro = parts::addSpeedButton(ToolBar1, QStringLiteral("B_Filtro"), QStringLiteral("&Filtro"),
                                   QStringLiteral("Filtra os dados"));
  B_Print = parts::addSpeedButton(ToolBar1, QStringLiteral("B_Print"), QStringLiteral("&Imprime"),
                                  QStringLiteral("Imprime relatório de conferência"));
  parts::addSeparator(ToolBar1, QStringLiteral("ToolButton2"));
  B_Sair = parts::addSpeedButton(ToolBar1, QStringLiteral("B_Sair"), QStringLiteral("&Sair"),
                                 QStringLiteral("Fechar a janela"));

  MenuBrowse menu = CriaMenuBrowse(this);
  PopupMenu1 = menu.menu;
  Novo1 = menu.Novo1;
  Altera1 = menu.Altera1;
  Exclui1 = menu.Exclui1;
  N1 = menu.N1;
  Filtro1 = menu.Filtro1;
  Imprime1 = menu.Imprime1;
  N2 = menu.N2;
  Sair1 = menu.Sair1;
  // The actions are added to the form as well as the menu, so any shortcut they carry works while
  // the menu is closed.
  addActions(PopupMenu1->actions());

  siLang_F_EntryGrid5 = new i18n::FormTranslation(QStringLiteral("siLang_F_EntryGrid5"), this);
  siLang_F_EntryGrid5->addString(QStringLiteral("IDS_0"), QStringLiteral("Listagem "), QStringLiteral("Listado"),
                                 QStringLiteral("Report"));

  SetClickHandler(B_Filtro, [this] { B_FiltroClick(); });
  SetClickHandler(B_Localiza, [this] { B_LocalizaClick(); });
  SetClickHandler(B_Print, [this] { B_PrintClick(); });
  SetClickHandler(B_Sair, [this] { B_SairClick(); });
  ui::connectGuarded(Novo1, &QAction::triggered, this, [this](bool) { Novo1Click(); });
  ui::connectGuarded(Altera1, &QAction::triggered, this, [this](bool) { Altera1Click(); });
  ui::connectGuarded(Exclui1, &QAction::triggered, this, [this](bool) { Exclui1Click(); });
  ui::connectGuarded(Filtro1, &QAction::triggered, this, [this](bool) { Filtro1Click(); });
  ui::connectGuarded(Imprime1, &QAction::triggered, this, [this](bool) { Imprime1Click(); });
  ui::connectGuarded(Sair1, &QAction::triggered, this, [this](bool) { Sair1Click(); });

  // The position arrives in form coordinates, whereas popup expects screen coordinates.
  setContextMenuPolicy(Qt::CustomContextMenu);
  connect(this, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& pos) { PopupMenu1->popup(mapToGlobal(pos)); });
  setKeyPreview(true);
  // FormKeyPress: Enter in a data grid goes to the next column (wrapping), elsewhere to the next control.
  setEnterKey(EnterKey::NextControl);
  onShow = [this] { FormShow(); };
  onClose = [this](CloseAction& a) { FormClose(a); };
  onDestroy = [this] { FormDestroy(); };
  // Called during construction, so this class's version runs and members of a derived form don't
  // exist yet.
  FormCreate();
}

// FormDestroy has to close MainTable while it still exists; members are destroyed only after this
// body ends.
TF_EntryGrid5::~TF_EntryGrid5() { runDestroy(); }

// The cast holds because the constructor installs a QVBoxLayout; a layout of another type would
// make it invalid.
QVBoxLayout* TF_EntryGrid5::formLayout() const { return static_cast<QVBoxLayout*>(layout()); }

void TF_EntryGrid5::SetClickHandler(QAbstractButton* button, std::function<void()> handler) {
  BindClick(this, button, std::move(handler));
}

void TF_EntryGrid5::FormCreate() {}

void TF_EntryGrid5::LePermissoes() { LePermissoesUsuario(NO_Insert, NO_Update, NO_Delete); }

// Denials are read before MainTable opens because its afterOpen hook already uses them to set the
// buttons. The last call covers a derived form that has bound afterOpen to something else.
void TF_EntryGrid5::FormShow() {
  Q_Criterio_Filtro2.open();
  QCoreApplication::processEvents();
  LePermissoes();
  MainTable.open();
  Ativa_Desativa_Botoes();
}

// Criteria last only while the form stays open: the next FormShow reopens the table with no rows.
void TF_EntryGrid5::FormClose(CloseAction&) { Q_Criterio_Filtro2.close(); }

void TF_EntryGrid5::FormDestroy() { MainTable.close(); }

void TF_EntryGrid5::Ativa_Desativa_Botoes() {
  B_Novo->setEnabled(!NO_Insert);
  auto visivel = [](QWidget* b) { return BotaoVisivel(b); };
  // An open list with rows and NO_Delete set gives Altera and Imprime enabled and Exclui disabled.
  // An empty or closed list turns all three off, while Novo depends on NO_Insert alone.
  if (MainTable.active() && !MainTable.isEmpty()) {
    if (visivel(B_Altera)) B_Altera->setEnabled(true);
    if (visivel(B_Print)) B_Print->setEnabled(true);
    // a delete denial disables the button here too (it would otherwise keep any earlier state)
    if (visivel(B_Exclui)) B_Exclui->setEnabled(!NO_Delete);
  } else {
    if (visivel(B_Altera)) B_Altera->setEnabled(false);
    if (visivel(B_Exclui)) B_Exclui->setEnabled(false);
    if (visivel(B_Print)) B_Print->setEnabled(false);
  }
  // Copied last, because the menu items mirror the final button states.
  Novo1->setEnabled(B_Novo->isEnabled());
  Altera1->setEnabled(B_Altera->isEnabled());
  Exclui1->setEnabled(B_Exclui->isEnabled());
  Imprime1->setEnabled(B_Print->isEnabled());
}

void TF_EntryGrid5::CliqueTitulo(ui::DataGrid* grid, int Column) {
  auto* q = grid ? dynamic_cast<db::Query*>(grid->dataset()) : nullptr;
  db::Field* campo = grid ? grid->columnField(Column) : nullptr;
  // A missing grid, a dataset that isn't a Query or a column without a field makes the click do
  // nothing.
  if (!q || !campo) return;
  ui::WaitCursor ampulheta;
  reabreOrdenado(*q, OrdenaLinhasPorColuna(q->sql().lines(), QString::fromStdString(campo->fieldName())));
  grid->setSortMarker(Column, Qt::AscendingOrder);
}

void TF_EntryGrid5::CliqueTituloCxGrid(ui::DataGrid* pGrid, int Column) {
  auto* q = pGrid ? dynamic_cast<db::Query*>(pGrid->dataset()) : nullptr;
  db::Field* campo = pGrid ? pGrid->columnField(Column) : nullptr;
  if (!q || !campo) return;
  ui::WaitCursor ampulheta;
  // The direction comes from the grid's marker, not from the SQL. Three clicks on one column give
  // ASC, DESC, ASC; another column starts at ASC. It must be read before the reopen, and the new
  // marker is set only once the reopen has succeeded.
  const bool ascendente = pGrid->sortColumn() == Column && pGrid->sortOrder() == Qt::AscendingOrder;
  const std::string direcao = ascendente ? "DESC" : "ASC";
  const std::string f = AspasDuplas(QString::fromStdString(campo->fieldName())).toStdString();
  reabreOrdenado(*q, ordenaLinhas(q->sql().lines(), "ORDER BY " + f + " " + direcao));
  pGrid->setSortMarker(Column, ascendente ? Qt::DescendingOrder : Qt::AscendingOrder);
}

void TF_EntryGrid5::B_FiltroClick() {
  F_FiltroGlobal2 = new TF_FiltroGlobal2(this);
  // Holds a reference to the member, so every exit, exceptions included, deletes the dialog and
  // makes filtroAberto return nullptr again.
  struct Libera {
    TF_FiltroGlobal2*& f;
    ~Libera() {
      delete f;
      f = nullptr;
    }
  } libera{F_FiltroGlobal2};
  // The dialog starts from the criteria last accepted. Without OK nothing is copied back, so those
  // remain for the next run.
  CopiaCriterios(Q_Criterio_Filtro2, F_FiltroGlobal2->Q_Criterio);
  F_FiltroGlobal2->Filtro(MainTable);
  if (F_FiltroGlobal2->OK) CopiaCriterios(F_FiltroGlobal2->Q_Criterio, Q_Criterio_Filtro2);
}

void TF_EntryGrid5::B_LocalizaClick() {
  // A pending exit handler of an edit runs before the search.
  if (QWidget* w = focusWidget()) {
    // Moving the focus to the form makes the edit lose it. If the same widget still holds it,
    // clearFocus takes it away.
    setFocus();
    if (focusWidget() == w) w->clearFocus();
  }
}

void TF_EntryGrid5::B_PrintClick() {
  ui::DataGrid* fonte = Grid ? Grid : cxGridTV ? cxGridTV : cxGridBandTV;
  if (!fonte) return;
  // Must test the grids in the same order as the choice of fonte, or the listing would treat one
  // kind of grid as another.
  const TF_Listagem5::Origem origem = Grid ? TF_Listagem5::Origem::Grid
                                      : cxGridTV ? TF_Listagem5::Origem::TableView
                                                 : TF_Listagem5::Origem::BandedTableView;
  TF_Listagem5 listagem;
  F_Listagem5 = &listagem;
  // Declared after listagem and so destroyed before it, which keeps the shared pointer from
  // outliving the object.
  struct Limpa {
    ~Limpa() { F_Listagem5 = nullptr; }
  } limpa;
  listagem.CriaRelatorio(fonte, origem);
  listagem.QRLabel1 = siLang_F_EntryGrid5->string(QStringLiteral("IDS_0")) + windowTitle();
  listagem.Preview();
}

void TF_EntryGrid5::B_SairClick() { close(); }

// Qt ignores click() on a disabled button, so these handlers respect the button's state as well as
// its binding.
void TF_EntryGrid5::Novo1Click() { B_Novo->click(); }
void TF_EntryGrid5::Altera1Click() { B_Altera->click(); }
void TF_EntryGrid5::Exclui1Click() { B_Exclui->click(); }
void TF_EntryGrid5::Filtro1Click() { B_Filtro->click(); }
void TF_EntryGrid5::Imprime1Click() { B_Print->click(); }
void TF_EntryGrid5::Sair1Click() { B_Sair->click(); }

}  // namespace varno::forms
