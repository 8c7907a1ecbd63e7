/*
 * Lets the user put a selection condition and a sort order on a list's SQL and hands back the
 * finished select as text. Filtro copies the parameters and fields of the list's query, fills the
 * field lists, and then shows the form or, when Oculto is set, runs B_OKClick directly. The
 * operator buttons append pieces to MemoWhere, and the sort page moves names between its two
 * lists. B_OKClick joins both into ResultCommand and tries it through Query1; only if that works
 * does Filtro return the new text. The condition and the sort entries stay in the form, so a later
 * call starts from them.
 */
#include "forms/U_FiltroGlobal.h"

#include <QCheckBox>
#include <QDate>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QVBoxLayout>
#include <stdexcept>

#include "forms/U_PesquisaGlobalBase.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Prompts.h"

namespace varno::forms {

namespace {

QPushButton* botao(const QString& legenda, const QString& nome, const QString& dica, QWidget* pai) {
  auto* b = new QPushButton(legenda, pai);
  b->setObjectName(nome);
  if (!dica.isEmpty()) b->setToolTip(dica);
  // Qt makes push buttons in a dialog auto-default, which would let Enter click one of them by
  // accident.
  b->setAutoDefault(false);
  return b;
}

// Doubles inner quotes so that the value stays one SQL literal: O'Brien becomes 'O''Brien'.
QString aspasSimples(const QString& v) {
  QString s = v;
  s.replace(QLatin1Char('\''), QLatin1String("''"));
  return QLatin1Char('\'') + s + QLatin1Char('\'');
}

// Takes day and month with or without a leading zero and ignores outer spaces. A date that does
// not exist, such as 31/02/2024, fails in both formats; d is then left invalid.
bool leData(const QString& texto, QDate& d) {
  const QString t = texto.trimmed();
  for (const char* f : {"dd/MM/yyyy", "d/M/yyyy"}) {
    d = QDate::fromString(t, QString::fromLatin1(f));
    if (d.isValid()) return true;
  }
  return false;
}

bool ehTexto(db::FieldType t) { return t == db::FieldType::String || t == db::FieldType::Memo; }

// A sort entry written as comma text: quoted when it is not a plain name.
QString itemComma(const QString& item) {
  static const QRegularExpression simples(QStringLiteral("^[A-Za-z_][A-Za-z0-9_$#]*$"));
  if (simples.match(item).hasMatch()) return item;
  QString s = item;
  // A quote inside a quoted name is doubled; nomeDaEntrada reverses this when it reads an entry
  // back.
  s.replace(QLatin1Char('"'), QLatin1String("\"\""));
  return QLatin1Char('"') + s + QLatin1Char('"');
}

// The column an entry of "Classificar por" names: " desc" and enclosing quotes dropped.
QString nomeDaEntrada(const QString& entrada, bool* desc = nullptr) {
  QString nome = entrada.trimmed();
  // The direction is cut off before the quotes are looked at, because it stands outside them:
  // "DATA NOTA" desc, quotes included, loses 5 characters and then its quotes, leaving DATA NOTA
  // with desc true.
  const bool d = nome.endsWith(QLatin1String(" desc"), Qt::CaseInsensitive);
  if (d) nome = nome.left(nome.size() - 5).trimmed();
  if (nome.size() >= 2 && nome.startsWith(QLatin1Char('"')) && nome.endsWith(QLatin1Char('"')))
    nome = nome.mid(1, nome.size() - 2).replace(QLatin1String("\"\""), QLatin1String("\""));
  if (desc) *desc = d;
  return nome;
}

}  // namespace

// Turns a typed value into SQL text according to the column type. On failure it returns false with
// the message in erro and leaves literal untouched. Text keeps its outer spaces, while dates and
// numbers are trimmed.
bool LiteralFiltro(db::FieldType tipo, const QString& valor, QString& literal, QString& erro) {
  if (ehTexto(tipo)) {
    literal = aspasSimples(valor);
    return true;
  }
  if (tipo == db::FieldType::DateTime) {
    QDate d;
    if (!leData(valor, d)) {
      erro = QStringLiteral("Data Inválida!\nEstilo válido : DD/MM/AAAA");
      return false;
    }
    literal = "TO_DATE('" + d.toString(QStringLiteral("dd/MM/yyyy")) + "', 'DD-MM-YYYY')";
    return true;
  }
  // Any other column took the value as typed; only a number may enter the text.
  double n = 0;
  if (!db::parseFloatText(valor.trimmed().toStdString(), n)) {
    erro = QStringLiteral("Número Inválido!");
    return false;
  }
  // Written back from the parsed number, so the SQL gets the program's spelling and not the user's
  // characters.
  literal = QString::fromStdString(db::floatText(n));
  return true;
}

// Checks each entry against the known columns and uses the column's own spelling, so no free text
// reaches the order by. An exact match wins over one that differs only in case, and an unknown
// name throws. The entries "NOME desc" and "CIDADE" give "NOME" desc,CIDADE, with the quotes
// around NOME; no entries give an empty string.
QString ClausulaOrdemFiltro(const QStringList& entradas, const QStringList& campos) {
  QStringList itens;
  for (const QString& entrada : entradas) {
    bool desc = false;
    const QString nome = nomeDaEntrada(entrada, &desc);
    QString campo;
    for (const QString& c : campos)
      if (c == nome) campo = c;
    if (campo.isEmpty())
      for (const QString& c : campos)
        if (c.compare(nome, Qt::CaseInsensitive) == 0) campo = c;
    if (campo.isEmpty()) throw std::runtime_error("Campo de classificação inválido: " + entrada.toStdString());
    // The blank before desc makes itemComma quote the whole item, giving "NOME desc" with desc
    // inside the quotes. The next step cuts the last 6 characters, the blank, desc and the quote,
    // and adds them again with the quote in front.
    QString item = itemComma(campo + (desc ? QStringLiteral(" desc") : QString()));
    // the closing quote goes before " desc"
    if (desc && item.endsWith(QLatin1String(" desc\""))) item = item.left(item.size() - 6) + "\" desc";
    itens << item;
  }
  return itens.join(QLatin1Char(',')).trimmed();
}

TF_FiltroGlobal::TF_FiltroGlobal(QWidget* parent) : ui::Form(parent) {
  setObjectName("F_FiltroGlobal");
  setWindowTitle(QStringLiteral("Filtro"));
  Query1.setName("Query1");
  auto* lay = new QVBoxLayout(this);
  PageControl1 = new QTabWidget(this);
  PageControl1->setObjectName("PageControl1");
  lay->addWidget(PageControl1, 1);

  // "Critério de Seleção"
  auto* pgWhere = new QWidget;
  pgWhere->setObjectName("TabSheet1");
  auto* lw = new QGridLayout(pgWhere);
  lw->addWidget(new QLabel(QStringLiteral("Campos disponíveis")), 0, 0);
  lw->addWidget(new QLabel(QStringLiteral("Critério")), 0, 1);
  ListFieldWhere = new QListWidget(pgWhere);
  ListFieldWhere->setObjectName("ListFieldWhere");
  lw->addWidget(ListFieldWhere, 1, 0);
  MemoWhere = new QPlainTextEdit(pgWhere);
  MemoWhere->setObjectName("MemoWhere");
  lw->addWidget(MemoWhere, 1, 1);
  auto* limpa = new QHBoxLayout;
  SpeedButton1 = botao(QStringLiteral("&Limpar"), "SpeedButton1", {}, pgWhere);
  SpeedButton2 = botao(QStringLiteral("&Restaurar"), "SpeedButton2", {}, pgWhere);
  limpa->addWidget(SpeedButton1);
  limpa->addWidget(SpeedButton2);
  limpa->addStretch(1);
  lw->addLayout(limpa, 2, 1);
  auto* ops = new QGroupBox(QStringLiteral("Operadores"), pgWhere);
  ops->setObjectName("GroupBox1");
  auto* lo = new QGridLayout(ops);
  B_Igual = botao("=", "B_Igual", QStringLiteral("Igual"), ops);
  B_AbreParenteses = botao("(", "B_AbreParenteses", QStringLiteral("Abre Parênteses"), ops);
  B_FechaParenteses = botao(")", "B_FechaParenteses", QStringLiteral("Fecha Parênteses"), ops);
  B_Diferente = botao("<>", "B_Diferente", QStringLiteral("Diferente"), ops);
  B_IniciadoPor = botao(QStringLiteral("Iniciado por"), "B_IniciadoPor", {}, ops);
  B_Ou = botao(QStringLiteral("OU"), "B_Ou", {}, ops);
  B_E = botao(QStringLiteral("E"), "B_E", {}, ops);
  B_FinalizadoPor = botao(QStringLiteral("Finalizado por"), "B_FinalizadoPor", {}, ops);
  B_Contendo = botao(QStringLiteral("Contendo"), "B_Contendo", {}, ops);
  B_Periodo = botao(QStringLiteral("Período"), "B_Periodo", {}, ops);
  B_MenorIgual = botao("<=", "B_MenorIgual", QStringLiteral("Menor ou Igual"), ops);
  B_Menor = botao("<", "B_Menor", QStringLiteral("Menor"), ops);
  B_MaiorIgual = botao(">=", "B_MaiorIgual", QStringLiteral("Maior ou Igual"), ops);
  B_Maior = botao(">", "B_Maior", QStringLiteral("Maior"), ops);
  int k = 0;
  for (QPushButton* b : {B_Igual, B_AbreParenteses, B_FechaParenteses, B_Diferente, B_IniciadoPor, B_Ou, B_E,
                         B_FinalizadoPor, B_Contendo, B_Periodo, B_MenorIgual, B_Menor, B_MaiorIgual, B_Maior}) {
    // Four buttons to a row, in list order: k = 5 lands in row 1, column 1, and the last two of
    // the fourteen begin row 3.
    lo->addWidget(b, k / 4, k % 4);
    ++k;
  }
  lw->addWidget(ops, 3, 0, 1, 2);
  PageControl1->addTab(pgWhere, QStringLiteral("Critério de Seleção"));

  // "Classificação"
  auto* pgOrder = new QWidget;
  pgOrder->setObjectName("TabSheet2");
  auto* lc = new QGridLayout(pgOrder);
  lc->addWidget(new QLabel(QStringLiteral("Campos disponíveis")), 0, 0);
  lc->addWidget(new QLabel(QStringLiteral("Classificar por")), 0, 2);
  ListFieldOrder = new QListWidget(pgOrder);
  ListFieldOrder->setObjectName("ListFieldOrder");
  ListFieldOrderSelect = new QListWidget(pgOrder);
  ListFieldOrderSelect->setObjectName("ListFieldOrderSelect");
  auto* meio = new QVBoxLayout;
  B_adiciona = botao(QStringLiteral("&Adiciona >>"), "B_adiciona", {}, pgOrder);
  B_Remove = botao(QStringLiteral("<< &Remove"), "B_Remove", {}, pgOrder);
  ckDesc = new QCheckBox(QStringLiteral("Decrescente"), pgOrder);
  ckDesc->setObjectName("ckDesc");
  meio->addWidget(B_adiciona);
  meio->addWidget(B_Remove);
  meio->addWidget(ckDesc);
  meio->addStretch(1);
  lc->addWidget(ListFieldOrder, 1, 0);
  lc->addLayout(meio, 1, 1);
  lc->addWidget(ListFieldOrderSelect, 1, 2);
  PageControl1->addTab(pgOrder, QStringLiteral("Classificação"));

  auto* bar = new QHBoxLayout;
  B_OK = botao(QStringLiteral("&OK"), "B_OK", {}, this);
  B_Cancela = botao(QStringLiteral("&Cancela"), "B_Cancela", {}, this);
  bar->addWidget(B_OK);
  bar->addWidget(B_Cancela);
  bar->addStretch(1);
  // Inserted at position 0, so the OK and cancel buttons stand above the pages although they are
  // built last.
  lay->insertLayout(0, bar);

  using ui::connectGuarded;
  // Drops the checked flag of clicked and connects through connectGuarded. Handlers such as Padrao
  // can throw, and Qt does not support exceptions leaving a slot, so a new button should be
  // connected this way too.
  auto on = [this](QPushButton* b, std::function<void()> f) {
    connectGuarded(b, &QPushButton::clicked, this, [f](bool) { f(); });
  };
  on(B_Igual, [this] { Comparacao("=", QStringLiteral("Valor igual a")); });
  on(B_Diferente, [this] { Comparacao("<>", QStringLiteral("Diferente de")); });
  on(B_Menor, [this] { Comparacao("<", QStringLiteral("Menor que")); });
  on(B_Maior, [this] { Comparacao(">", QStringLiteral("Maior que")); });
  on(B_MenorIgual, [this] { Comparacao("<=", QStringLiteral("Menor ou igual a")); });
  on(B_MaiorIgual, [this] { Comparacao(">=", QStringLiteral("Maior ou igual a")); });
  on(B_IniciadoPor, [this] { Padrao(0, B_IniciadoPor->text()); });
  on(B_Contendo, [this] { Padrao(1, B_Contendo->text()); });
  on(B_FinalizadoPor, [this] { Padrao(2, B_FinalizadoPor->text()); });
  on(B_Periodo, [this] { Periodo(); });
  on(B_E, [this] { Anexa(" AND "); });
  on(B_Ou, [this] { Anexa(" OR "); });
  on(B_AbreParenteses, [this] { Anexa(" ( "); });
  on(B_FechaParenteses, [this] { Anexa(" ) "); });
  on(SpeedButton1, [this] { MemoWhere->clear(); });
  // Goes back to the condition as it was when Filtro was last called, not to the last one
  // accepted.
  on(SpeedButton2, [this] { MemoWhere->setPlainText(StrWhere); });
  on(B_adiciona, [this] { B_adicionaClick(); });
  on(B_Remove, [this] { B_RemoveClick(); });
  on(B_OK, [this] { B_OKClick(); });
  on(B_Cancela, [this] { B_CancelaClick(); });
  connectGuarded(ListFieldOrder, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem*) { B_adicionaClick(); });
  connectGuarded(ListFieldOrderSelect, &QListWidget::itemDoubleClicked, this,
                 [this](QListWidgetItem*) { B_RemoveClick(); });
}

QStringList TF_FiltroGlobal::NomesCampos() const {
  QStringList out;
  for (const auto& c : campos_) out << c.first;
  return out;
}

QString TF_FiltroGlobal::Filtro(db::Query& MainTable, bool Oculto) {
  // The pointer is kept for B_OKClick, so MainTable must outlive the use of the form. The
  // parameter values are copied here, and the trial runs with these copies.
  MTable = &MainTable;
  ParametersValues.clear();
  ParametersCount = MainTable.params().count();
  for (const auto& p : MainTable.params()) ParametersValues.push_back({p->value(), p->name(), p->dataType()});

  campos_.clear();
  for (const db::Field* f : MainTable.fields())
    campos_.emplace_back(QString::fromStdString(f->fieldName()), f->dataType());
  ListFieldWhere->clear();
  ListFieldOrder->clear();
  // Sort entries chosen in an earlier call are kept, so their columns are held back from the
  // available list; otherwise a column could be added twice.
  QStringList escolhidos;
  for (int i = 0; i < ListFieldOrderSelect->count(); ++i)
    escolhidos << nomeDaEntrada(ListFieldOrderSelect->item(i)->text());
  for (const auto& c : campos_) {
    ListFieldWhere->addItem(c.first);
    if (!escolhidos.contains(c.first)) ListFieldOrder->addItem(c.first);
  }
  StrWhere = MemoWhere->toPlainText();

  const QString atual = QString::fromStdString(MainTable.sql().text());
  testeFalhou_ = false;
  // Without the form there is no modal result to go by, so testeFalhou_ tells whether the trial
  // passed. Either way a failure gives the caller its current SQL back.
  if (Oculto) {
    B_OKClick();
    return testeFalhou_ ? atual : ResultCommand;
  }
  return showModal() == ui::mrOk ? ResultCommand : atual;
}

bool TF_FiltroGlobal::CampoSelecionado(QString& nome, db::FieldType& tipo) const {
  QListWidgetItem* it = ListFieldWhere->currentItem();
  // A list can have a current item that is not selected, so both are checked. The outputs are set
  // only when true is returned; callers pass an uninitialised tipo and must test the result first.
  if (!it || !it->isSelected()) return false;
  for (const auto& c : campos_)
    if (c.first == it->text()) {
      nome = c.first;
      tipo = c.second;
      return true;
    }
  return false;
}

QString TF_FiltroGlobal::Literal(db::FieldType tipo, const QString& valor) {
  QString literal, erro;
  if (!LiteralFiltro(tipo, valor, literal, erro)) {
    ui::prompts().error(erro);
    ui::silentAbort();
  }
  return literal;
}

// Adds at the end of the text, wherever the cursor is. Setting the whole text also clears the
// memo's undo history.
void TF_FiltroGlobal::Anexa(const QString& texto) { MemoWhere->setPlainText(MemoWhere->toPlainText() + texto); }

void TF_FiltroGlobal::Comparacao(const QString& op, const QString& titulo) {
  QString campo;
  db::FieldType tipo;
  if (!CampoSelecionado(campo, tipo)) {
    ui::prompts().error(QStringLiteral("Selecione um campo disponível!"));
    return;
  }
  const auto valor = ui::prompts().inputText(titulo, titulo);
  // A cancelled prompt and an empty answer both leave the condition as it is.
  if (!valor || valor->isEmpty()) return;
  Anexa(" " + AspasDuplas(campo) + " " + op + " " + Literal(tipo, *valor));
}

// Builds a like test: for the value Ana, 0 gives 'Ana%', 1 gives '%Ana%' and 2 gives '%Ana'. The
// pattern is quoted as text whatever the column type, so LiteralFiltro is not used. A missing
// selection is thrown here, where Comparacao and Periodo show the message themselves.
void TF_FiltroGlobal::Padrao(int tipoPadrao, const QString& titulo) {
  QString campo;
  db::FieldType tipo;
  if (!CampoSelecionado(campo, tipo)) throw std::runtime_error("Nenhum campo foi selecionado !");
  const auto valor = ui::prompts().inputText(titulo, titulo);
  if (!valor || valor->isEmpty()) return;
  const QString v = valor->trimmed();
  const QString padrao = tipoPadrao == 0 ? v + "%" : tipoPadrao == 1 ? "%" + v + "%" : "%" + v;
  Anexa(" " + AspasDuplas(campo) + " like " + aspasSimples(padrao));
}

void TF_FiltroGlobal::Periodo() {
  QString campo;
  db::FieldType tipo;
  if (!CampoSelecionado(campo, tipo)) {
    ui::prompts().error(QStringLiteral("Selecione um campo disponível!"));
    return;
  }
  const auto inicial = ui::prompts().inputText(QStringLiteral("Valor Inicial"), QStringLiteral("Valor Inicial"));
  if (!inicial || inicial->isEmpty()) return;
  const auto final_ = ui::prompts().inputText(QStringLiteral("Valor Final"), QStringLiteral("Valor Final"));
  if (!final_ || final_->isEmpty()) return;
  // Converted in two separate statements so that the start value is checked, and complained about,
  // before the end value.
  const QString a = Literal(tipo, *inicial);
  const QString b = Literal(tipo, *final_);
  Anexa(" " + AspasDuplas(campo) + " BETWEEN " + a + " AND " + b);
}

void TF_FiltroGlobal::B_adicionaClick() {
  QListWidgetItem* it = ListFieldOrder->currentItem();
  if (!it) return;
  // The name is copied first because the item is deleted on the next line. Taking it out of the
  // available list keeps a column from being sorted on twice.
  const QString nome = it->text();
  delete ListFieldOrder->takeItem(ListFieldOrder->row(it));
  // The direction is fixed at this moment; ticking ckDesc later does not change entries already in
  // the list.
  ListFieldOrderSelect->addItem(ckDesc->isChecked() ? nome + " desc" : nome);
}

void TF_FiltroGlobal::B_RemoveClick() {
  QListWidgetItem* it = ListFieldOrderSelect->currentItem();
  if (!it) return;
  // The available list holds bare names, so the direction is dropped before the name goes back. It
  // is added at the end; the next Filtro call restores the field order.
  const QString nome = nomeDaEntrada(it->text());
  delete ListFieldOrderSelect->takeItem(ListFieldOrderSelect->row(it));
  ListFieldOrder->addItem(nome);
}

void TF_FiltroGlobal::B_OKClick() {
  testeFalhou_ = false;
  const QString memo = MemoWhere->toPlainText().trimmed();
  const QString extra = CONDICAO_EXTRA.trimmed();
  // Each part gets its own parentheses because AND binds tighter than OR: A = 1 OR B = 2 with the
  // extra C = 3 must become (A = 1 OR B = 2) AND (C = 3).
  QString condicao;
  if (!memo.isEmpty() && !extra.isEmpty())
    condicao = "(" + memo + ") AND (" + extra + ")";
  else if (!memo.isEmpty())
    condicao = "(" + memo + ")";
  else if (!extra.isEmpty())
    condicao = "(" + extra + ")";

  QStringList entradas;
  for (int i = 0; i < ListFieldOrderSelect->count(); ++i) entradas << ListFieldOrderSelect->item(i)->text();
  QString ordem;
  try {
    ordem = ClausulaOrdemFiltro(entradas, NomesCampos());
  } catch (const std::exception& e) {
    testeFalhou_ = true;
    ui::prompts().error("Erro no filtro!\n" + QString::fromUtf8(e.what()));
    return;
  }
  // SQL_MAINTABLE must already hold the list's select. As a subquery it can have its own where or
  // grouping, and the condition and order work on the columns it returns.
  const QString base = "SELECT * FROM ( " + SQL_MAINTABLE + ") X";
  const QString parteOrdem = ordem.isEmpty() ? QString() : "/* Clausula ORDER BY */ order by " + ordem;
  // Set before the trial, so after a failure it holds the rejected text. Read it only after
  // success, as Filtro does.
  ResultCommand = base + (condicao.isEmpty() ? QString() : " where " + condicao) + parteOrdem;

  // Tried with no rows before the list gets it.
  const QString teste = base + (condicao.isEmpty() ? " where 1 = 0" : " where " + condicao + " and 1 = 0") + parteOrdem;
  // Opening the statement makes the database check it, while 1 = 0 keeps rows out. The parentheses
  // around the condition are needed here too, or an OR in it would escape the added test.
  try {
    CursorAmpulheta ampulheta;
    // Uses the list's own database; the fixed name serves only when Filtro has not yet supplied a
    // query.
    Query1.setDatabaseName(MTable ? MTable->databaseName() : std::string("Data_Base"));
    Query1.close();
    Query1.sql() = teste.toStdString();
    // Done after the SQL is assigned, since the parameters are looked up in Query1 by name. Saved
    // ones that are not found there are skipped.
    for (const auto& p : ParametersValues)
      if (db::Param* alvo = Query1.params().find(p.nome)) {
        alvo->setDataType(p.tipo);
        alvo->setValue(p.valor);
      }
    Query1.open();
    Query1.close();
  } catch (const std::exception& e) {
    Query1.close();
    testeFalhou_ = true;
    ui::prompts().error(QStringLiteral("Erro no filtro!\nVerifique se o CRITÉRIO DE SELEÇÃO não possui erros.\n") +
                        QString::fromUtf8(e.what()));
    return;
  }
  // Reached only after a successful trial. The failure paths return earlier, so the form stays
  // open and the user can correct the condition.
  setModalResult(ui::mrOk);
}

// Makes Filtro return the SQL the list already had, even if an earlier try filled ResultCommand.
void TF_FiltroGlobal::B_CancelaClick() { setModalResult(ui::mrCancel); }

}  // namespace varno::forms
