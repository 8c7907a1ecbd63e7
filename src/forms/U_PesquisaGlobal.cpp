/*
 * Runs a modal lookup over a query whose SQL the caller supplies, and holds the helpers that
 * re-sort such a query when a grid title is clicked. Open shows the form, and showing it runs
 * FormShow, which binds :WordSearch if the word search is on and opens the query. A search rebinds
 * that parameter and reopens the same text, whereas a title click rewrites the text itself. On
 * confirmation Open copies the current row into Results before the query is closed, so GetResults
 * still answers afterwards.
 */
#include "forms/U_PesquisaGlobal.h"

#include <QAction>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "forms/U_PesquisaGlobalBase.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Prompts.h"

namespace varno::forms {

TF_PesquisaGlobal* F_PesquisaGlobal = nullptr;

namespace {

// Changes bytes one for one, so a position found in the lowered copy is valid in the original text
// too. The cast to unsigned char is needed because std::tolower is undefined for negative values,
// which the bytes of accented UTF-8 letters can be.
std::string lowerAscii(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::string trimmed(const std::string& s) { return QString::fromStdString(s).trimmed().toStdString(); }

}  // namespace

// Cuts the text at the first "where" and the first "order by", then joins base, condition and a
// new order. For field NOME, "select * from T where A = 1" gains an ascending order with its
// marker; passing that result in again finds the marker and writes DESC, and a third pass returns
// to ASC. An earlier order by another column is replaced, not extended.
std::string OrdenaSQLTexto(const std::string& sql, const QString& field) {
  const std::string lower = lowerAscii(sql);
  const size_t w = lower.find("where");
  const size_t o = lower.find("order by");
  std::string base, condicao, ordemAntiga;
  if (w != std::string::npos) {
    base = sql.substr(0, w);
    // Five letters plus one separator. When the text stops right at the keyword this position lies
    // past the end, where substr would throw, hence the size checks below.
    const size_t ini = w + 6;  // after "where "
    if (o != std::string::npos && o > w)
      condicao = ini < o ? sql.substr(ini, o - ini) : std::string();
    else if (o == std::string::npos)
      condicao = ini < sql.size() ? sql.substr(ini) : std::string();
  } else if (o != std::string::npos) {
    base = sql.substr(0, o);
  } else {
    base = sql;
  }
  if (o != std::string::npos) {
    const size_t ini = o + 9;  // after "order by "
    ordemAntiga = ini < sql.size() ? sql.substr(ini) : std::string();
    // A line break left at the end of the text would spoil the comparison of the old order with f
    // below.
    if (!ordemAntiga.empty() && ordemAntiga.back() == '\n') ordemAntiga.pop_back();
    if (!ordemAntiga.empty() && ordemAntiga.back() == '\r') ordemAntiga.pop_back();
  }
  const std::string f = AspasDuplas(field).toStdString();
  // Searches for the clause exactly as this function writes it, lower-case "order by" included. A
  // caller's own order clause without the marker does not match, so the first click on a title
  // sorts ascending.
  const std::string direcao = sql.find(" order by " + f + " ASC /* ORDER ASC */") != std::string::npos
                                  ? " DESC /* ORDER DESC */"
                                  : " ASC /* ORDER ASC */";
  std::string novo = base;
  const std::string c = trimmed(condicao);
  // A blank condition must not leave a bare "where" in the text.
  if (!c.empty()) novo += " where " + c;
  if (ordemAntiga != f) novo += " order by " + f + direcao;
  return novo;
}

// Works on the open query in a fixed order: save text and parameter values, close, set the new
// text, rebind, reopen.
void OrdenaSQLPorColuna(ui::DataGrid* Grid, int Column) {
  auto* q = Grid ? dynamic_cast<db::Query*>(Grid->dataset()) : nullptr;
  if (!q) return;
  db::Field* campo = Grid->columnField(Column);
  if (!campo) return;
  CursorAmpulheta ampulheta;
  const std::string antigo = q->sql().text();
  // the parameter values survive the new text
  std::vector<std::pair<std::string, db::Param>> params;
  for (const auto& p : q->params()) params.emplace_back(p->name(), *p);
  const std::string novo = OrdenaSQLTexto(antigo, QString::fromStdString(campo->fieldName()));
  q->close();
  q->sql() = novo;
  // Values are matched by name; one whose parameter is not in the new text is skipped.
  for (const auto& [nome, p] : params)
    if (db::Param* alvo = q->params().find(nome)) *alvo = p;
  // Only the database can tell whether the new text is valid. On refusal the old text and its
  // values go back together before reopening; if that second open fails too, its exception passes
  // to the caller.
  try {
    q->open();
  } catch (...) {
    ui::prompts().error(QStringLiteral("Erro no filtro!"));
    q->close();
    q->sql() = antigo;
    for (const auto& [nome, p] : params)
      if (db::Param* alvo = q->params().find(nome)) *alvo = p;
    q->open();
    ui::silentAbort();
  }
}

TF_PesquisaGlobal::TF_PesquisaGlobal(QWidget* parent) : ui::Form(parent), DataSource1(&Query, this) {
  setObjectName("F_PesquisaGlobal");
  setWindowTitle(QStringLiteral("Pesquisa "));
  Query.setName("Query");
  auto* lay = new QVBoxLayout(this);

  Panel1 = new QFrame(this);
  Panel1->setObjectName("Panel1");
  auto* top = new QHBoxLayout(Panel1);
  Label1 = new QLabel(QStringLiteral("Modo de Pesquisa:"), Panel1);
  Word_Search = new QLineEdit(Panel1);
  Word_Search->setObjectName("Word_Search");
  RadioButton1 = new QRadioButton(QStringLiteral("Conteúdo"), Panel1);
  RadioButton1->setObjectName("RadioButton1");
  RadioButton1->setChecked(true);
  RadioButton2 = new QRadioButton(QStringLiteral("Iniciado por"), Panel1);
  RadioButton2->setObjectName("RadioButton2");
  RadioButton3 = new QRadioButton(QStringLiteral("Finalizado por"), Panel1);
  RadioButton3->setObjectName("RadioButton3");
  top->addWidget(Word_Search, 1);
  top->addWidget(Label1);
  top->addWidget(RadioButton1);
  top->addWidget(RadioButton2);
  top->addWidget(RadioButton3);
  lay->addWidget(Panel1);

  DBGrid1 = new ui::DataGrid(this);
  DBGrid1->setObjectName("DBGrid1");
  DBGrid1->setReadOnly(true);
  DBGrid1->setEnterMovesColumn(false);
  DBGrid1->setDataSource(&DataSource1);
  lay->addWidget(DBGrid1, 1);

  auto* bar = new QHBoxLayout;
  B_OK = new QPushButton(QStringLiteral("&OK"), this);
  B_OK->setObjectName("B_OK");
  B_Cancela = new QPushButton(QStringLiteral("&Cancela"), this);
  B_Cancela->setObjectName("B_Cancela");
  B_Pesquisa = new QPushButton(QStringLiteral("&Pesquisar"), this);
  B_Pesquisa->setObjectName("B_Pesquisa");
  // Enter is dealt with in onKeyDown, so no button may claim it as the automatic default.
  for (QPushButton* b : {B_OK, B_Cancela, B_Pesquisa}) {
    b->setAutoDefault(false);
    bar->addWidget(b);
  }
  bar->addStretch(1);
  lay->addLayout(bar);

  PopupMenu1 = new QMenu(this);
  PopupMenu1->setObjectName("PopupMenu1");
  Pesquisar1 = PopupMenu1->addAction(QStringLiteral("&Pesquisar"));
  Pesquisar1->setObjectName("Pesquisar1");
  Pesquisar1->setShortcut(QKeySequence(Qt::Key_F3));
  Pesquisar2 = PopupMenu1->addAction(QStringLiteral("&Localizar"));
  Pesquisar2->setObjectName("Pesquisar2");
  OK1 = PopupMenu1->addAction(QStringLiteral("OK"));
  OK1->setObjectName("OK1");
  OK1->setShortcut(QKeySequence(Qt::Key_Return));
  Cancela1 = PopupMenu1->addAction(QStringLiteral("Cancela"));
  Cancela1->setObjectName("Cancela1");
  Cancela1->setShortcut(QKeySequence(Qt::Key_Escape));
  setContextMenuPolicy(Qt::CustomContextMenu);
  connect(this, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& p) { PopupMenu1->popup(mapToGlobal(p)); });

  ui::connectGuarded(B_OK, &QPushButton::clicked, this, [this](bool) { B_OKClick(); });
  ui::connectGuarded(B_Cancela, &QPushButton::clicked, this, [this](bool) { B_CancelaClick(); });
  ui::connectGuarded(B_Pesquisa, &QPushButton::clicked, this, [this](bool) { B_PesquisaClick(); });
  ui::connectGuarded(Pesquisar1, &QAction::triggered, this, [this](bool) { B_PesquisaClick(); });
  ui::connectGuarded(Pesquisar2, &QAction::triggered, this, [this](bool) { Pesquisar2Click(); });
  ui::connectGuarded(OK1, &QAction::triggered, this, [this](bool) { B_OKClick(); });
  ui::connectGuarded(Cancela1, &QAction::triggered, this, [this](bool) { B_CancelaClick(); });
  ui::connectGuarded(DBGrid1, &ui::DataGrid::cellDoubleClicked, this, [this](int, int) { B_OK->click(); });
  DBGrid1->onTitleClick = [this](int column) { DBGrid1TitleClick(column); };
  onShow = [this] { FormShow(); };
  // Plain Enter searches while the word field has the focus and confirms anywhere else. The
  // keypad's Enter carries KeypadModifier, which is masked out so that both keys act alike; with
  // Ctrl, Shift or Alt the key is left alone.
  onKeyDown = [this](QWidget* target, QKeyEvent* e, bool& handled) {
    if ((e->key() != Qt::Key_Return && e->key() != Qt::Key_Enter) ||
        (e->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
      return;
    handled = true;
    if (target == Word_Search)
      ui::guard([this] { Pesquisar2Click(); });
    else
      ui::guard([this] { B_OKClick(); });
  };
  onEscape = [this] { ui::guard([this] { B_CancelaClick(); }); };
  // Follows the enabled state that FormShow gives Pesquisar1, so F3 does nothing when the word
  // search is off.
  onF3 = [this](QWidget*) {
    if (Pesquisar1->isEnabled()) ui::guard([this] { B_PesquisaClick(); });
  };
}

// The form object is reused, so each showing clears the last word and reopens the query with the
// SQL the caller has just set. The parameter is bound before the open, and only when WordSearch is
// on, as other SQL need not have it.
void TF_PesquisaGlobal::FormShow() {
  Pesquisar1->setEnabled(WordSearch);
  Word_Search->clear();
  if (WordSearch) {
    Panel1->show();
    Word_Search->setFocus();
    Query.paramByName("WordSearch").setAsString(Word_Search->text().toStdString());
  } else {
    Panel1->hide();
  }
  Query.close();
  Query.open();
}

// Puts the wildcards into the bound value, not into the SQL. The word " ab " becomes "%AB%", "AB%"
// or "%AB" by the chosen mode; upper case is needed because the caller's SQL compares its column
// in upper case.
void TF_PesquisaGlobal::B_PesquisaClick() {
  const QString palavra = Word_Search->text().trimmed().toUpper();
  QString valor;
  if (RadioButton2->isChecked())
    valor = palavra + "%";
  else if (RadioButton3->isChecked())
    valor = "%" + palavra;
  else
    valor = "%" + palavra + "%";
  Query.paramByName("WordSearch").setAsString(valor.toStdString());
  Query.close();
  Query.open();
}

void TF_PesquisaGlobal::Pesquisar2Click() {
  B_PesquisaClick();
  DBGrid1->view()->setFocus();
}

void TF_PesquisaGlobal::B_OKClick() { setModalResult(ui::mrOk); }
void TF_PesquisaGlobal::B_CancelaClick() { setModalResult(ui::mrCancel); }

void TF_PesquisaGlobal::DBGrid1TitleClick(int column) { OrdenaSQLPorColuna(DBGrid1, column); }

// Results is emptied first, so after a cancel GetResults finds nothing from an earlier call. An OK
// on an empty or closed query also returns null.
db::Value TF_PesquisaGlobal::Open() {
  // Closes the query on every way out, exceptions included; the field values have been copied by
  // then.
  struct Fecha {
    db::Query& q;
    ~Fecha() { q.close(); }
  } fecha{Query};
  Results.clear();
  db::Value resultado;
  if (showModal() == ui::mrOk && Query.active() && !Query.isEmpty()) {
    for (const db::Field* f : Query.fields()) Results.push_back(f->value());
    // ResultField counts from 1, CampoResultado from 0.
    resultado = CampoResultado(Query, ResultField - 1).value();
  }
  return resultado;
}

// With three columns saved, index 1 gives Results[0] and index 3 gives Results[2]; 0 or 4 gives
// null.
db::Value TF_PesquisaGlobal::GetResults(int index) const {
  if (index < 1 || index > static_cast<int>(Results.size())) return {};
  return Results[static_cast<size_t>(index - 1)];
}

}  // namespace varno::forms
