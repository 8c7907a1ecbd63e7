/*
 * Turns a typed word, a column, an operator and a letter-case choice into a WHERE line with a
 * bound parameter, and gives the search dialogs their layout and key handling. ColunaPermitida
 * checks the column name against the saved list before it reaches the SQL, MontaPesquisaPalavra
 * builds the line with Predicado, and AplicaPesquisaPalavra swaps it in at the markers. Sorting
 * rewrites only the part from the ORDER BY marker down, so with WHERE above it filter and sort
 * survive each other. Both rewrites leave the query closed, and the dialog reopens it.
 */
#include "forms/U_PesquisaGlobalBase.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <stdexcept>

#include "platform/ui/Abort.h"

namespace varno::forms {

namespace {

std::string utf8(const QString& s) { return s.toStdString(); }

bool isEnter(const QKeyEvent* e) { return e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter; }

bool ehTexto(db::FieldType t) { return t == db::FieldType::String || t == db::FieldType::Memo; }

}  // namespace

// The operator decides where the % signs go: " ana " is trimmed to "ana", then "Contendo" gives
// "%ana%", "Iniciado" gives "ana%" and "Finalizado" gives "%ana". An empty word leaves just the %
// signs.
PredicadoPesquisa Predicado(const QString& operador, const QString& valor) {
  const QString palavra = valor.trimmed();
  const QString param = QStringLiteral(":") + QString::fromLatin1(kParametroPalavra);
  if (operador == QLatin1String("Contendo")) return {"LIKE " + param, "%" + palavra + "%"};
  if (operador == QLatin1String("Iniciado")) return {"LIKE " + param, palavra + "%"};
  if (operador == QLatin1String("Finalizado")) return {"LIKE " + param, "%" + palavra};
  // The operator is pasted into the SQL as text, so only the ones listed here pass; anything else
  // falls through to the exception.
  static const QStringList comparacoes{"=", "<", "<=", ">", ">=", "<>"};
  if (comparacoes.contains(operador)) return {operador + " " + param, palavra};
  throw std::invalid_argument("Operador de pesquisa desconhecido: " + utf8(operador));
}

// Doubling comes before the outer quotes are added, so only inner ones are doubled: a"b becomes
// "a""b". In quotes the server matches the name exactly, letter case included.
QString AspasDuplas(const QString& nome) {
  QString n = nome;
  n.replace(QLatin1Char('"'), QLatin1String("\"\""));
  return QLatin1Char('"') + n + QLatin1Char('"');
}

std::vector<ColunaPesquisa> ColunasDe(const db::Dataset& ds) {
  std::vector<ColunaPesquisa> out;
  out.reserve(static_cast<size_t>(ds.fieldCount()));
  for (const db::Field* f : ds.fields()) out.push_back({QString::fromStdString(f->fieldName()), f->dataType()});
  return out;
}

// The result points into colunas, so it is valid only while that vector lives unchanged. The match
// is case-sensitive, and of two columns with the same name the first is returned.
const ColunaPesquisa& ColunaPermitida(const std::vector<ColunaPesquisa>& colunas, const QString& nome) {
  for (const auto& c : colunas)
    if (c.nome == nome) return c;
  throw std::runtime_error("Campo de pesquisa inválido: " + utf8(nome));
}

// Column and word get the same case change, one in SQL and one here. For the text column NOME,
// Maiusculas, "Iniciado" and "ana", the line is WHERE Upper("NOME") LIKE :PALAVRA_PESQUISA with
// the value "ANA%".
PesquisaPalavra MontaPesquisaPalavra(const ColunaPesquisa& coluna, CaixaPesquisa caixa, const QString& operador,
                                     const QString& palavra) {
  const QString campo = AspasDuplas(coluna.nome);
  const QString comoTexto = ehTexto(coluna.tipo) ? campo : "TO_CHAR(" + campo + ")";
  QString expr;
  QString valor = palavra;
  switch (caixa) {
    case CaixaPesquisa::Maiusculas:
      expr = "Upper(" + comoTexto + ")";
      valor = palavra.toUpper();
      break;
    case CaixaPesquisa::Minusculas:
      expr = "Lower(" + comoTexto + ")";
      valor = palavra.toLower();
      break;
    case CaixaPesquisa::Identico: {
      const bool like = operador == QLatin1String("Contendo") || operador == QLatin1String("Iniciado") ||
                        operador == QLatin1String("Finalizado");
      // a comparison keeps the column's own type; LIKE needs text
      expr = like ? comoTexto : campo;
      break;
    }
  }
  const PredicadoPesquisa p = Predicado(operador, valor);
  return {"WHERE " + expr + " " + p.condicao, p.valor};
}

const db::Field& CampoResultado(const db::Dataset& ds, int i) {
  if (i < 0 || i >= ds.fieldCount())
    throw std::out_of_range("Campo de resultado inválido: " + std::to_string(i + 1) + " (a pesquisa tem " +
                            std::to_string(ds.fieldCount()) + " colunas)");
  return ds.field(i);
}

// Scans upwards so that the last occurrence wins, and accepts the marker anywhere in the line, so
// other text beside it does not matter.
int UltimaLinhaCom(const db::SqlText& sql, const char* marker) {
  for (int i = sql.count() - 1; i >= 0; --i)
    if (sql[i].find(marker) != std::string::npos) return i;
  return -1;
}

int AplicaPesquisaPalavra(db::Query& q, const std::vector<ColunaPesquisa>& colunas, const QString& coluna,
                          CaixaPesquisa caixa, const QString& operador, const QString& palavra) {
  // Built before the query is touched: an unknown column or operator throws here and leaves the
  // query and its SQL unchanged.
  const PesquisaPalavra pp = MontaPesquisaPalavra(ColunaPermitida(colunas, coluna), caixa, operador, palavra);
  q.close();
  db::SqlText& s = q.sql();
  const int w = UltimaLinhaCom(s, "/* Clausula WHERE */");
  const int o = UltimaLinhaCom(s, "/* Clausula ORDER BY */");
  if (w >= 0 && o > w)
    for (int i = o - 1; i >= w; --i) s.remove(i);
  int at = w;
  // Without a WHERE marker, as on a first search, the pair goes just above the ORDER BY marker, or
  // at the end when that is missing too. With ORDER BY at 2, the marker lands at 2, the WHERE line
  // at 3, and 3 is returned.
  if (at < 0) at = o >= 0 ? o : s.count();
  s.insert(at, "/* Clausula WHERE */");
  s.insert(at + 1, utf8(pp.linhaWhere));
  // Set after the insert, because the WHERE line is what names the parameter in the SQL.
  q.paramByName(kParametroPalavra).setAsString(utf8(pp.valor));
  return at + 1;
}

void AplicaOrdemTitulo(db::Query& q, const std::vector<ColunaPesquisa>& colunas, const QString& campo) {
  const ColunaPesquisa& c = ColunaPermitida(colunas, campo);
  q.close();
  db::SqlText& s = q.sql();
  // Everything below the marker counts as sort text, so nothing else may follow it in the SQL.
  // Without a marker nothing is removed and the sort is appended.
  const int o = UltimaLinhaCom(s, "/* Clausula ORDER BY */");
  if (o >= 0)
    while (s.count() > o) s.remove(s.count() - 1);
  s.add("/* Clausula ORDER BY */");
  s.add(utf8("ORDER BY " + AspasDuplas(c.nome)));
}

CursorAmpulheta::CursorAmpulheta() { QApplication::setOverrideCursor(Qt::WaitCursor); }
CursorAmpulheta::~CursorAmpulheta() { QApplication::restoreOverrideCursor(); }

// ---------------------------------------------------------------------------------------

TF_PesquisaPalavraBase::TF_PesquisaPalavraBase(QWidget* parent, const QString& botaoPesquisa,
                                               const QString& legendaPesquisa, const QString& legendaMenuPesquisa,
                                               const QStringList& operadores)
    : ui::Form(parent), DataSource1(&Query, this) {
  setWindowTitle(QStringLiteral("Pesquisa "));
  Query.setName("Query");
  auto* lay = new QVBoxLayout(this);

  Panel1 = new QFrame(this);
  Panel1->setObjectName("Panel1");
  auto* top = new QHBoxLayout(Panel1);
  Word_Search = new QLineEdit(Panel1);
  Word_Search->setObjectName("Word_Search");
  ComboBox1 = new QComboBox(Panel1);
  ComboBox1->setObjectName("ComboBox1");
  ComboBox2 = new QComboBox(Panel1);
  ComboBox2->setObjectName("ComboBox2");
  // The texts must be ones Predicado knows, since the selected text is passed to it as it stands.
  ComboBox2->addItems(operadores);
  RadioMaiuscula = new QRadioButton(QStringLiteral("&Maiúsculas"), Panel1);
  RadioMaiuscula->setObjectName("RadioMaiuscula");
  RadioMaiuscula->setChecked(true);
  RadioMinuscula = new QRadioButton(QStringLiteral("Mi&núsculas"), Panel1);
  RadioMinuscula->setObjectName("RadioMinuscula");
  RadioIdentico = new QRadioButton(QStringLiteral("&Idêntico"), Panel1);
  RadioIdentico->setObjectName("RadioIdentico");
  top->addWidget(Word_Search, 1);
  top->addWidget(ComboBox1);
  top->addWidget(ComboBox2);
  top->addWidget(RadioMaiuscula);
  top->addWidget(RadioMinuscula);
  top->addWidget(RadioIdentico);
  lay->addWidget(Panel1);

  PopupMenu2 = new QMenu(this);
  PopupMenu2->setObjectName("PopupMenu2");
  Localizar1 = PopupMenu2->addAction(QStringLiteral("Localizar"));
  Localizar1->setObjectName("Localizar1");
  Localizar1->setShortcut(QKeySequence(Qt::Key_Return));
  Word_Search->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(Word_Search, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& p) { PopupMenu2->popup(Word_Search->mapToGlobal(p)); });

  DBGrid1 = new ui::DataGrid(this);
  DBGrid1->setObjectName("DBGrid1");
  DBGrid1->setReadOnly(true);
  // Enter in the grid confirms the dialog through onKeyDown, so the grid must not use it to change
  // column.
  DBGrid1->setEnterMovesColumn(false);
  DBGrid1->setDataSource(&DataSource1);
  lay->addWidget(DBGrid1, 1);

  Panel_ToolBar = new QFrame(this);
  Panel_ToolBar->setObjectName("Panel_ToolBar");
  auto* barLay = new QHBoxLayout(Panel_ToolBar);
  ToolBar2 = new QWidget(Panel_ToolBar);
  ToolBar2->setObjectName("ToolBar2");
  auto* tb = new QHBoxLayout(ToolBar2);
  tb->setContentsMargins(0, 0, 0, 0);
  B_OK = new QPushButton(QStringLiteral("&OK"), ToolBar2);
  B_OK->setObjectName("B_OK");
  B_Cancela = new QPushButton(QStringLiteral("&Cancela"), ToolBar2);
  B_Cancela->setObjectName("B_Cancela");
  auto* divisor = new QFrame(ToolBar2);
  divisor->setFrameShape(QFrame::VLine);
  B_Busca = new QPushButton(legendaPesquisa, ToolBar2);
  B_Busca->setObjectName(botaoPesquisa);
  B_Busca->setEnabled(false);
  B_Tabela = new QPushButton(QStringLiteral("&Tabela"), ToolBar2);
  B_Tabela->setObjectName("B_Tabela");
  B_Tabela->hide();
  for (QPushButton* b : {B_OK, B_Cancela, B_Busca, B_Tabela}) b->setAutoDefault(false);
  tb->addWidget(B_OK);
  tb->addWidget(B_Cancela);
  tb->addWidget(divisor);
  tb->addWidget(B_Busca);
  tb->addWidget(B_Tabela);
  tb->addStretch(1);
  barLay->addWidget(ToolBar2);
  lay->addWidget(Panel_ToolBar);

  PopupMenu1 = new QMenu(this);
  PopupMenu1->setObjectName("PopupMenu1");
  Pesquisar1 = PopupMenu1->addAction(legendaMenuPesquisa);
  Pesquisar1->setObjectName("Pesquisar1");
  Pesquisar1->setShortcut(QKeySequence(Qt::Key_F3));
  PopupMenu1->addSeparator()->setObjectName("N1");
  OK1 = PopupMenu1->addAction(QStringLiteral("OK"));
  OK1->setObjectName("OK1");
  OK1->setShortcut(QKeySequence(Qt::Key_Return));
  Cancela1 = PopupMenu1->addAction(QStringLiteral("Cancela"));
  Cancela1->setObjectName("Cancela1");
  Cancela1->setShortcut(QKeySequence(Qt::Key_Escape));
  setContextMenuPolicy(Qt::CustomContextMenu);
  connect(this, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& p) { PopupMenu1->popup(mapToGlobal(p)); });

  // The menus' shortcuts act through the key preview, so that Enter in the word
  // searches and Enter anywhere else confirms.
  ui::connectGuarded(B_OK, &QPushButton::clicked, this, [this](bool) { B_OKClick(); });
  ui::connectGuarded(B_Cancela, &QPushButton::clicked, this, [this](bool) { B_CancelaClick(); });
  // Pesquisa is virtual and is called only on the click, not while this constructor runs, so it
  // reaches the derived dialog's version.
  ui::connectGuarded(B_Busca, &QPushButton::clicked, this, [this](bool) {
    Pesquisa();
  });
  ui::connectGuarded(OK1, &QAction::triggered, this, [this](bool) { OK1Click(); });
  ui::connectGuarded(Cancela1, &QAction::triggered, this, [this](bool) { Cancela1Click(); });
  ui::connectGuarded(Pesquisar1, &QAction::triggered, this, [this](bool) { Pesquisar1Click(); });
  ui::connectGuarded(Localizar1, &QAction::triggered, this, [this](bool) { Localizar1Click(); });
  ui::connectGuarded(Word_Search, &QLineEdit::textChanged, this, [this](const QString&) { Word_SearchChange(); });
  ui::connectGuarded(DBGrid1, &ui::DataGrid::cellDoubleClicked, this, [this](int, int) { B_OK->click(); });
  DBGrid1->onTitleClick = [this](int column) { DBGrid1TitleClick(column); };

  // The keypad's Enter carries KeypadModifier, so that bit is masked out; Enter with Shift, Ctrl
  // or Alt is not taken here.
  onKeyDown = [this](QWidget* target, QKeyEvent* e, bool& handled) {
    if (!isEnter(e) || (e->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) return;
    handled = true;
    if (target == Word_Search)
      ui::guard([this] { Localizar1Click(); });
    else
      ui::guard([this] { OK1Click(); });
  };
  onEscape = [this] { ui::guard([this] { Cancela1Click(); }); };
  onF3 = [this](QWidget*) {
    if (Pesquisar1->isEnabled()) ui::guard([this] { Pesquisar1Click(); });
  };
}

CaixaPesquisa TF_PesquisaPalavraBase::Caixa() const {
  if (RadioMinuscula->isChecked()) return CaixaPesquisa::Minusculas;
  if (RadioIdentico->isChecked()) return CaixaPesquisa::Identico;
  return CaixaPesquisa::Maiusculas;
}

void TF_PesquisaPalavraBase::B_OKClick() { setModalResult(ui::mrOk); }
void TF_PesquisaPalavraBase::B_CancelaClick() { setModalResult(ui::mrCancel); }
// Goes through the button, so a disabled B_OK also blocks the menu item and the Enter key.
void TF_PesquisaPalavraBase::OK1Click() { B_OK->click(); }
void TF_PesquisaPalavraBase::Cancela1Click() { B_Cancela->click(); }

// Calls Pesquisa directly instead of clicking the button, so it must check the button's state
// itself; F3 with an empty word does nothing.
void TF_PesquisaPalavraBase::Pesquisar1Click() {
  if (B_Busca->isEnabled()) Pesquisa();
}

// The focus moves to the grid so that the next Enter confirms instead of searching again. If
// Pesquisa throws, it stays where it was.
void TF_PesquisaPalavraBase::Localizar1Click() {
  Pesquisa();
  if (isVisible()) DBGrid1->view()->setFocus();
}

void TF_PesquisaPalavraBase::Word_SearchChange() { B_Busca->setEnabled(!Word_Search->text().isEmpty()); }

// Reads colunas_, so GuardaColunas must have run first. Clearing lets it be called again without
// doubling the names.
void TF_PesquisaPalavraBase::PreencheColunas() {
  ComboBox1->clear();
  for (const auto& c : colunas_) ComboBox1->addItem(c.nome);
}

int TF_PesquisaPalavraBase::ExecutaPesquisaPalavra() {
  const int at =
      AplicaPesquisaPalavra(Query, colunas_, ComboBox1->currentText(), Caixa(), ComboBox2->currentText(),
                            Word_Search->text());
  Query.open();
  return at;
}

QString TF_PesquisaPalavraBase::CampoDaColuna(int column) const {
  db::Field* f = DBGrid1->columnField(column);
  return f ? QString::fromStdString(f->fieldName()) : QString();
}

// A column without a field is ignored. The hourglass covers the reopening as well, which is where
// the sorted query runs.
void TF_PesquisaPalavraBase::DBGrid1TitleClick(int column) {
  const QString campo = CampoDaColuna(column);
  if (campo.isEmpty()) return;
  CursorAmpulheta ampulheta;
  AplicaOrdemTitulo(Query, colunas_, campo);
  Query.open();
}

}  // namespace varno::forms
