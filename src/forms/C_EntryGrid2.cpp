/*
 * Drives a list screen over MainTable: the show records the starting SQL, reads the permissions
 * and opens the query, and the destruction closes it. Title sorts and filters both replace the
 * statement text and reopen the query. Each filter starts from the SQL recorded at the show, so
 * filters replace one another instead of piling up, and a title sort leaves its field behind for
 * the next filter. Menu items work through their buttons, so the buttons' enabled states govern
 * both.
 */
#include "forms/C_EntryGrid2.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <stdexcept>

#include "forms/EntryGridComum.h"
#include "forms/FormParts.h"
#include "forms/U_FiltroGlobal.h"
#include "forms/U_Listagem.h"
#include "forms/U_PesquisaGlobalBase.h"
#include "platform/db/Query.h"
#include "platform/ui/Abort.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/WaitCursor.h"

namespace varno::forms {

namespace {

const QString kMarcaOrdem = QStringLiteral("/* Clausula ORDER BY */");
// Each direction carries its own comment, and the toggle recognises an earlier sort by this exact
// text.
const QString kAsc = QStringLiteral(" ASC /* ORDER ASC */");
const QString kDesc = QStringLiteral(" DESC /* ORDER DESC */");

db::Query* queryDaGrade(ui::DataGrid* grid) { return grid ? dynamic_cast<db::Query*>(grid->dataset()) : nullptr; }

// The title sort of the list grids; returns the quoted field name, empty when
// the column has no field.
QString ordenaGrade(ui::DataGrid* grid, int column, bool toggle) {
  db::Query* q = queryDaGrade(grid);
  db::Field* campo = grid ? grid->columnField(column) : nullptr;
  if (!q || !campo) return {};
  ui::WaitCursor ampulheta;
  const QString nome = QString::fromStdString(campo->fieldName());
  const QString novo = OrdenaSQLPorTitulo(QString::fromStdString(q->sql().text()), nome, toggle);
  q->close();
  q->sql() = novo.toStdString();  // parameter values of surviving names are kept
  q->open();
  // The arrow is derived from the end of the new statement, so it agrees with the order the query
  // really has.
  const bool desc = novo.endsWith(kDesc + "\n") || novo.endsWith(kDesc);
  grid->setSortMarker(column, desc ? Qt::DescendingOrder : Qt::AscendingOrder);
  const QString f = AspasDuplas(nome);
  // The next filter keeps the sort when this is the list's filtered query.
  if (auto* dono = qobject_cast<TF_EntryGrid2*>(grid->window()))
    if (dono->MainTableFiltro == q) dono->ULTIMO_ORDER_BY_Filtro = f;
  return f;
}

}  // namespace

QString OrdenaSQLPorTitulo(const QString& sql, const QString& field, bool toggle) {
  const QString f = AspasDuplas(field);
  // Three clicks on one field give ASC, DESC, ASC; a click on another field starts at ASC. Without
  // toggle no direction is written, which SQL takes as ascending.
  const QString direcao =
      toggle ? (sql.contains("ORDER BY " + f + kAsc) ? kDesc : kAsc) : QString();
  QString base;
  const int marca = sql.indexOf(kMarcaOrdem);
  if (marca >= 0) {
    // Any wrapper from an earlier sort lies before the marker and is reused, so repeated sorts do
    // not nest deeper.
    base = sql.left(marca);
  } else {
    // SELECT A FROM T becomes SELECT * FROM (SELECT A FROM T) X, so the new ORDER BY can follow
    // whatever clauses the statement already ends with.
    base = "SELECT * FROM (" + sql + ") X";
  }
  if (!base.endsWith('\n')) base += '\n';
  return base + kMarcaOrdem + "\nORDER BY " + f + direcao + "\n";
}

void OrdenaPorColuna(ui::DataGrid* Grid, int Column) { ordenaGrade(Grid, Column, false); }

// ---------------------------------------------------------------- form

TF_EntryGrid2::TF_EntryGrid2(QWidget* parent) : ui::Form(parent) {
  setObjectName(QStringLiteral("F_EntryGrid2"));
  auto* lay = new QVBoxLayout(this);
  lay->setContentsMargins(0, 0, 0, 0);
  lay->setSpacing(0);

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
  N3 = PopupMenu1->addSeparator();
  N3->setObjectName(QStringLiteral("N3"));
  Permisses1 = parts::addMenuItem(PopupMenu1, QStringLiteral("Permisses1"), QStringLiteral("Permissões"));
  // The shortcuts work without opening the menu.
  addActions(PopupMenu1->actions());

  const parts::ToolBarPanel p = parts::addToolBarPanel(this, QSize(60, 30));
  Panel_ToolBar = p.panel;
  Panel_TopToolBar = p.topPanel;
  Bevel_Panel = p.bevel;
  ToolBar1 = p.toolBar;
  B_Novo = parts::addSpeedButton(ToolBar1, QStringLiteral("B_Novo"), QStringLiteral("&Novo"),
                                 QStringLiteral("Cria um novo registro"));
  B_Altera = parts::addSpeedButton(ToolBar1, QStringLiteral("B_Altera"), QStringLiteral("&Altera"),
                                   QStringLiteral("Altera o registro corrente"));
  B_Exclui = parts::addSpeedButton(ToolBar1, QStringLiteral("B_Exclui"), QStringLiteral("&Exclui"),
                                   QStringLiteral("Exclui o registro corrente"));
  parts::addSeparator(ToolBar1, QStringLiteral("ToolButton1"));
  B_Filtro = parts::addSpeedButton(ToolBar1, QStringLiteral("B_Filtro"), QStringLiteral("&Filtro"),
                                   QStringLiteral("Filtra os dados"));
  B_Print = parts::addSpeedButton(ToolBar1, QStringLiteral("B_Print"), QStringLiteral("&Imprime"),
                                  QStringLiteral("Imprime relatório de conferência"));
  // While this is disabled Imprime1 does nothing either, because it works through
  // B_Print->click().
  B_Print->setEnabled(false);
  parts::addSeparator(ToolBar1, QStringLiteral("ToolButton2"));
  B_Sair = parts::addSpeedButton(ToolBar1, QStringLiteral("B_Sair"), QStringLiteral("&Sair"),
                                 QStringLiteral("Fechar a tela"));

  // Novo, Altera and Exclui get no click handler here; a form built on this one has to bind them.
  SetClickHandler(B_Filtro, [this] { B_FiltroClick(); });
  SetClickHandler(B_Print, [this] { B_PrintClick(); });
  SetClickHandler(B_Sair, [this] { B_SairClick(); });
  ui::connectGuarded(Novo1, &QAction::triggered, this, [this](bool) { Novo1Click(); });
  ui::connectGuarded(Altera1, &QAction::triggered, this, [this](bool) { Altera1Click(); });
  ui::connectGuarded(Exclui1, &QAction::triggered, this, [this](bool) { Exclui1Click(); });
  ui::connectGuarded(Filtro1, &QAction::triggered, this, [this](bool) { Filtro1Click(); });
  ui::connectGuarded(Imprime1, &QAction::triggered, this, [this](bool) { Imprime1Click(); });
  ui::connectGuarded(Sair1, &QAction::triggered, this, [this](bool) { Sair1Click(); });

  setContextMenuPolicy(Qt::CustomContextMenu);
  connect(this, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& pos) { PopupMenu1->popup(mapToGlobal(pos)); });
  setKeyPreview(true);
  setEnterKey(EnterKey::NextControl);  // FormKeyPress: Enter moves on, memos included
  onShow = [this] { FormShow(); };
  onDestroy = [this] { FormDestroy(); };
  FormCreate();
  syncMenu();
}

// FormDestroy reads MainTable, so it has to run before this class's members go, and this is the
// last chance.
TF_EntryGrid2::~TF_EntryGrid2() { runDestroy(); }

QVBoxLayout* TF_EntryGrid2::formLayout() const { return static_cast<QVBoxLayout*>(layout()); }

void TF_EntryGrid2::SetClickHandler(QAbstractButton* button, std::function<void()> handler) {
  BindClick(this, button, std::move(handler));
}

void TF_EntryGrid2::syncMenu() {
  // A one-time copy: whoever enables or disables one of these buttons later has to call this
  // again.
  Novo1->setEnabled(B_Novo->isEnabled());
  Altera1->setEnabled(B_Altera->isEnabled());
  Exclui1->setEnabled(B_Exclui->isEnabled());
}

void TF_EntryGrid2::FormCreate() {}

// Only the pointer is kept, so the query must outlive its use here. Call this before the show,
// which otherwise falls back to MainTable.
void TF_EntryGrid2::SetMaintableFiltro(db::Query* Query) { MainTableFiltro = Query; }

void TF_EntryGrid2::LePermissoes() { LePermissoesUsuario(NO_Insert, NO_Update, NO_Delete); }

void TF_EntryGrid2::FormShow() {
  if (!MainTableFiltro) MainTableFiltro = MainTable;
  // Filters and AtualizaValueFields build on this text, so a form that adapts the query's SQL has
  // to do it before this point.
  if (MainTableFiltro) SQL_INICIAL_Filtro = QString::fromStdString(MainTableFiltro->sql().text());
  // Pending events, painting included, are handled before the permissions are queried, so other
  // handlers can run at this point.
  QCoreApplication::processEvents();
  LePermissoes();
  B_Novo->setEnabled(!NO_Insert);
  // A denied update changes the caption only; the button is not disabled, so the record can still
  // be opened for viewing.
  B_Altera->setText(NO_Update ? QStringLiteral("&Visualiza") : QStringLiteral("&Altera"));
  B_Exclui->setEnabled(!NO_Delete);
  syncMenu();
  if (MainTable) MainTable->open();
}

void TF_EntryGrid2::FormDestroy() {
  if (MainTable) MainTable->close();
}

void TF_EntryGrid2::runFilter(bool automatic, const QString& condicaoExtra) {
  if (!MainTableFiltro) MainTableFiltro = MainTable;
  if (!MainTableFiltro) return;
  db::Query& alvo = *MainTableFiltro;
  const QString sqlAnterior = QString::fromStdString(alvo.sql().text());

  QString novoSql, criterio, ordem, extra;
  std::vector<ParametroFiltro> parametros;
  {
    // The dialog lives in this block only. What is needed later is copied out, so it is gone
    // before the query is reopened.
    TF_FiltroGlobal filtro(this);
    filtro.SQL_MAINTABLE = SQL_INICIAL_Filtro;
    filtro.MemoWhere->setPlainText(ULTIMO_CRITERIO_Filtro);
    filtro.CONDICAO_EXTRA = condicaoExtra;
    filtro.ListFieldOrderSelect->clear();
    for (const QString& item : LeCommaText(ULTIMO_ORDER_BY_Filtro)) filtro.ListFieldOrderSelect->addItem(item);
    novoSql = filtro.Filtro(alvo, automatic);
    parametros = filtro.ParametersValues;
    criterio = filtro.MemoWhere->toPlainText();
    QStringList itens;
    for (int i = 0; i < filtro.ListFieldOrderSelect->count(); ++i) itens << filtro.ListFieldOrderSelect->item(i)->text();
    ordem = EscreveCommaText(itens);
    extra = filtro.CONDICAO_EXTRA;
  }
  // A statement that differs at most in letter case or outer blanks leaves the query open as it
  // is, and the remembered criteria too.
  if (novoSql.trimmed().compare(sqlAnterior.trimmed(), Qt::CaseInsensitive) == 0) return;

  ULTIMO_CRITERIO_Filtro = criterio;
  ULTIMO_ORDER_BY_Filtro = ordem;
  // Only AplicaFiltro sets the lasting extra condition. B_FiltroClick passes it in again, so the
  // user's own filter starts with it.
  if (automatic) ULTIMA_CONDICAO_EXTRA = extra;
  ui::WaitCursor ampulheta;
  alvo.close();
  alvo.sql() = novoSql.toStdString();
  // The values go in after the new text, because they are matched by name to its parameters; a
  // name the text does not have is skipped.
  for (const ParametroFiltro& p : parametros)
    if (db::Param* destino = alvo.params().find(p.nome)) {
      destino->setDataType(p.tipo);
      destino->setValue(p.valor);
    }
  alvo.open();
}

void TF_EntryGrid2::B_FiltroClick() { runFilter(false, ULTIMA_CONDICAO_EXTRA); }

void TF_EntryGrid2::AplicaFiltro(const QString& Condicao) { runFilter(true, Condicao); }

// Refreshes the current row from the database without a real update: the row is read again by its
// key, its values are copied into MainTable's record, and the statement that applying would send
// is swapped for one that changes nothing. FormShow must have run first, since the query wraps
// SQL_INICIAL_Filtro.
void TF_EntryGrid2::AtualizaValueFields(const QString& pChaveUnica) {
  if (!MainTable) return;
  // The key column goes into the statement text: a plain column name only.
  static const QRegularExpression nomeColuna(QStringLiteral("^[A-Za-z_][A-Za-z0-9_$#]*$"));
  // COD_ITEM passes, while A.COD, 1X and an empty name throw before anything is touched.
  if (!nomeColuna.match(pChaveUnica).hasMatch())
    throw std::invalid_argument("Nome de coluna inválido: " + pChaveUnica.toStdString());

  db::UpdateSql vazio;
  db::UpdateSql* upd = MainTable->updateObject();
  const bool proprio = upd == nullptr;
  // A table without an update object borrows the local one for the duration of the call.
  if (proprio) {
    upd = &vazio;
    MainTable->setUpdateObject(upd);
  }
  const std::string modificaAnterior = upd->modifySql().text();
  // Puts the old statement back on every way out, the early return and exceptions included. Being
  // declared after vazio it is destroyed first, so MainTable lets go of that object while it still
  // exists.
  struct Restaura {
    db::Query* tabela;
    db::UpdateSql* upd;
    std::string texto;
    bool proprio;
    ~Restaura() {
      upd->modifySql().setText(texto);
      if (proprio) tabela->setUpdateObject(nullptr);
    }
  } restaura{MainTable, upd, modificaAnterior, proprio};

  db::Query q(MainTable->connection());
  q.sql() = ("SELECT * FROM ( " + SQL_INICIAL_Filtro + " )" + " WHERE " + pChaveUnica + " = :pChaveUnica")
                .toStdString();
  db::Params& ps = q.params();
  for (int i = 0; i < ps.count(); ++i) {
    db::Param& p = ps[i];
    // The key value comes from the row the list stands on, so the current record decides which row
    // is read.
    if (db::equalsNoCase(p.name(), "pChaveUnica")) {
      const db::Field& f = MainTable->fieldByName(pChaveUnica.toStdString());
      p.setDataType(f.dataType());
      p.setValue(f.value());
    } else {
      const db::Param* origem = MainTable->params().find(p.name());
      // A parameter not found by name takes the one at the same position, if MainTable has that
      // many.
      if (!origem && i < MainTable->params().count()) origem = &MainTable->params()[i];
      if (origem) {
        p.setDataType(origem->dataType());
        p.setValue(origem->value());
      }
    }
  }
  q.open();
  // If the key no longer finds a row, the values on screen are left as they are.
  if (q.isEmpty()) return;
  // Sets DUMMY to itself, so applyUpdates() has a statement to run but no table of the application
  // is written.
  upd->modifySql().setText("UPDATE DUAL SET DUMMY = DUMMY");
  MainTable->edit();
  try {
    // Columns are paired by position, not by name, so both statements must list them in the same
    // order. With 12 and 10 columns the first 10 are copied.
    const int n = std::min(MainTable->fieldCount(), q.fieldCount());
    for (int i = 0; i < n; ++i) MainTable->field(i).setValue(q.field(i).value());
    MainTable->post();
    MainTable->applyUpdates();
    MainTable->commitUpdates();
  } catch (...) {
    // The half-copied record is given up before the error goes on, so the list is not left in edit
    // state.
    if (MainTable->isEditing()) MainTable->cancel();
    throw;
  }
}

bool TF_EntryGrid2::previewKey(QWidget* target, QKeyEvent* event) {
  // The keypad's Enter carries KeypadModifier, which is masked out so that it counts as plain
  // Enter; Shift+Enter or Ctrl+Enter goes to the base form.
  const bool enter = (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
                     (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
  if (!enter) return ui::Form::previewKey(target, event);
  // The form's own handler comes first and can consume the key; otherwise Enter presses a button
  // or moves on to the next control.
  if (onKeyDown) {
    bool handled = false;
    onKeyDown(target, event, handled);
    if (handled) return true;
  }
  if (auto* b = qobject_cast<QAbstractButton*>(target)) {
    b->click();
    return true;
  }
  focusNextPrevChild(true);
  return true;
}

// Repeated clicks alternate the direction here, whereas OrdenaPorColuna sorts ascending each time.
void TF_EntryGrid2::OnCliqueTitulo(ui::DataGrid* grid, int Column) { ordenaGrade(grid, Column, true); }

void TF_EntryGrid2::B_PrintClick() {
  const QString titulo = QStringLiteral("Listagem ") + windowTitle();
  // Grid takes precedence over the two views below; with none of the three set, nothing is
  // printed.
  if (Grid) {
    TF_Listagem listagem;
    F_Listagem = &listagem;
    // The global points at a local report. Limpa is destroyed before the report, so the pointer is
    // cleared first, even when the preview throws.
    struct Limpa {
      ~Limpa() { F_Listagem = nullptr; }
    } limpa;
    listagem.CriaRelatorio(Grid);
    listagem.QRLabel1 = titulo;
    listagem.Preview();
    return;
  }
  ui::DataGrid* vista = cxGridTV ? cxGridTV : cxGridBandTV;
  if (!vista) return;
  TF_Listagem5 listagem;
  F_Listagem5 = &listagem;
  struct Limpa {
    ~Limpa() { F_Listagem5 = nullptr; }
  } limpa;
  listagem.CriaRelatorio(vista, cxGridTV ? TF_Listagem5::Origem::TableView : TF_Listagem5::Origem::BandedTableView);
  listagem.QRLabel1 = titulo;
  listagem.Preview();
}

void TF_EntryGrid2::B_SairClick() { close(); }

void TF_EntryGrid2::Novo1Click() { B_Novo->click(); }
void TF_EntryGrid2::Altera1Click() { B_Altera->click(); }
void TF_EntryGrid2::Exclui1Click() { B_Exclui->click(); }
void TF_EntryGrid2::Filtro1Click() { B_Filtro->click(); }
void TF_EntryGrid2::Imprime1Click() { B_Print->click(); }
void TF_EntryGrid2::Sair1Click() { B_Sair->click(); }

}  // namespace varno::forms
