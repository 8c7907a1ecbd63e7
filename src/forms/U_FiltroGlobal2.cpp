/*
 * Turns rows of search criteria into a WHERE clause with bound parameters and puts it into a
 * list's SQL. The constructor ties a memory table to the edit controls; Filtro notes the list's
 * columns and shows the dialog, and AplicaCriterios then reads the table, gets the clause from
 * MontaClausulaFiltro and tries it on QryTeste before touching the list. The list is closed only
 * after that trial succeeds, so refused criteria leave it with its old SQL and rows. The criteria
 * table is a member that is not emptied between runs, so a dialog object that is reused still
 * holds the earlier rows.
 */
#include "forms/U_FiltroGlobal2.h"

#include <QDate>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <stdexcept>

#include "forms/U_PesquisaGlobalBase.h"
#include "platform/ui/Abort.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DbControls.h"
#include "platform/ui/Prompts.h"

namespace varno::forms {

namespace {

bool ehTexto(db::FieldType t) { return t == db::FieldType::String || t == db::FieldType::Memo; }

struct OperadorSql {
  const char* nome;
  const char* sql;
};
// CONTENDO, INICIADO and FINALIZADO share LIKE, so code that places the wildcards must test the
// name and not the SQL. The order here is also the order of the operator combo, which is filled
// from this table.
constexpr OperadorSql kOperadores[] = {
    {"CONTENDO", "LIKE"},   {"DENTRO", "IN"},       {"DIFERENTE", "<>"}, {"ENTRE", "BETWEEN"},
    {"FINALIZADO", "LIKE"}, {"IGUAL", "="},         {"INICIADO", "LIKE"}, {"MAIOR", ">"},
    {"MAIOR IGUAL", ">="},  {"MENOR", "<"},         {"MENOR IGUAL", "<="}, {"NULO", "IS NULL"},
};

// Ends the build by exception. AplicaCriterios catches it and shows one general message, so this
// text reaches only other callers.
[[noreturn]] void invalido(const QString& o) { throw std::runtime_error(o.toStdString()); }

}  // namespace

// Works row by row and fails in two ways: a bad column, operator, connector or number throws at
// once, while a bad date only fills erroData. A caller must therefore check erroData before using
// the result, because the parameter of the bad date is still in the list without its value.
ClausulaFiltro MontaClausulaFiltro(const std::vector<CriterioFiltro>& criterios,
                                   const std::vector<std::pair<QString, db::FieldType>>& campos) {
  ClausulaFiltro r;
  int n = 0;
  // A value typed by its column; false (with erroData set) when a date does not read.
  auto valor = [&](db::FieldType tipo, bool comoTexto, const QString& texto) -> QString {
    // The counter runs across all rows, so each value gets its own name: an ENTRE row followed by
    // an IGUAL row gives FILTRO2_1, FILTRO2_2 and FILTRO2_3.
    const QString nome = QStringLiteral("FILTRO2_%1").arg(++n);
    const QString t = texto.trimmed();
    db::Value v;
    if (comoTexto || ehTexto(tipo)) {
      v = db::Value(t.toStdString());
    } else if (tipo == db::FieldType::DateTime) {
      QDate d = QDate::fromString(t, QStringLiteral("dd/MM/yyyy"));
      // The second pattern accepts a day or month without its leading zero, such as 5/3/2024 for 5
      // March. Empty text matches neither pattern and counts as a bad date.
      if (!d.isValid()) d = QDate::fromString(t, QStringLiteral("d/M/yyyy"));
      if (!d.isValid()) {
        // Only the first bad date sets the message; later ones do not overwrite it.
        if (r.erroData.isEmpty()) r.erroData = QStringLiteral("Data Inválida!\nFormato válido : DD/MM/AAAA");
      } else {
        v = db::Value(db::DateTime::fromDate(d.year(), d.month(), d.day()));
      }
    } else if (!t.isEmpty()) {
      double x = 0;
      if (!db::parseFloatText(t.toStdString(), x)) invalido("Valor inválido: " + t);
      v = db::Value(x);
    }
    r.parametros.emplace_back(nome.toStdString(), v);
    return ":" + nome;
  };

  for (size_t i = 0; i < criterios.size(); ++i) {
    const CriterioFiltro& c = criterios[i];
    QString conector;
    // The connector of the first row is ignored, since nothing stands before it to join to.
    if (i > 0) {
      const QString k = c.conector.trimmed();
      if (k == QLatin1String("E"))
        conector = QStringLiteral("AND");
      else if (k == QLatin1String("OU"))
        conector = QStringLiteral("OR");
      else
        invalido("Conector inválido: " + k);
    }
    const QString nomeCampo = c.campo.trimmed();
    const std::pair<QString, db::FieldType>* campo = nullptr;
    // An exact match is tried before one that ignores case, so a list with both "Nome" and "NOME"
    // still gets the column that was asked for. The name written to the SQL comes from the list's
    // field, not from the criterion.
    for (const auto& f : campos)
      if (f.first == nomeCampo) campo = &f;
    if (!campo)
      for (const auto& f : campos)
        if (f.first.compare(nomeCampo, Qt::CaseInsensitive) == 0) campo = &f;
    if (!campo) invalido("Campo inválido: " + nomeCampo);
    const QString op = c.operador.trimmed();
    const OperadorSql* o = nullptr;
    for (const auto& x : kOperadores)
      if (op == QLatin1String(x.nome)) o = &x;
    if (!o) invalido("Operador inválido: " + op);

    // The marker goes in with the clause so that the next run can find and replace it. Without
    // criteria no line is produced, and the list ends up without this WHERE part.
    if (i == 0) {
      r.linhas.emplace_back("/* Clausula WHERE */");
      r.linhas.emplace_back("WHERE ");
    }
    const bool like = QLatin1String(o->sql) == QLatin1String("LIKE");
    QString coluna = AspasDuplas(campo->first);
    // LIKE compares text: a column of another type is read as text
    if (like && !ehTexto(campo->second)) coluna = "TO_CHAR(" + coluna + ")";
    QString expr;
    // The wildcard travels inside the bound value: INICIADO with ANA binds "ANA%". Passing true
    // keeps the value as text even for a number or date column, where "12%" would otherwise fail
    // to parse.
    if (op == QLatin1String("INICIADO"))
      expr = valor(campo->second, true, c.valor1.trimmed() + "%");
    else if (op == QLatin1String("CONTENDO"))
      expr = valor(campo->second, true, "%" + c.valor1.trimmed() + "%");
    else if (op == QLatin1String("FINALIZADO"))
      expr = valor(campo->second, true, "%" + c.valor1.trimmed());
    else if (op == QLatin1String("ENTRE")) {
      // Two separate statements fix the order of the calls, so the lower bound takes the lower
      // parameter number.
      expr = valor(campo->second, false, c.valor1);
      expr += " AND " + valor(campo->second, false, c.valor2);
    } else if (op == QLatin1String("DENTRO")) {
      QStringList itens;
      // Each comma starts a new parameter: "1,2,3" on a number column becomes (:FILTRO2_1,
      // :FILTRO2_2, :FILTRO2_3). A comma therefore cannot be part of an item.
      for (const QString& v : c.valor1.split(QLatin1Char(','))) itens << valor(campo->second, false, v);
      expr = "(" + itens.join(", ") + ")";
    } else if (op != QLatin1String("NULO")) {
      expr = valor(campo->second, false, c.valor1);
    }
    // Rows are joined flat, without parentheses, so SQL precedence applies: A OU B E C is read as
    // A or (B and C).
    r.linhas.push_back((conector + "  " + coluna + " " + QLatin1String(o->sql) + " " + expr).toStdString());
  }
  return r;
}

const QStringList& TF_FiltroGlobal2::Operadores() {
  static const QStringList l = [] {
    QStringList x;
    for (const auto& o : kOperadores) x << QString::fromLatin1(o.nome);
    return x;
  }();
  return l;
}

// DS_Criterio takes the address of Q_Criterio, which the class declares first; keep that order so
// the table is built before its data source and destroyed after it.
TF_FiltroGlobal2::TF_FiltroGlobal2(QWidget* parent) : ui::Form(parent), DS_Criterio(&Q_Criterio, this) {
  setObjectName("F_FiltroGlobal2");
  setWindowTitle(QStringLiteral("Filtro"));
  setEnterKey(EnterKey::NextControlExceptMemo);
  Q_Criterio.setName("Q_Criterio");
  QryTeste.setName("QryTeste");
  Q_Criterio.addField("CONECTOR", db::FieldType::String, 2);
  Q_Criterio.addField("CAMPO", db::FieldType::String, 30);
  Q_Criterio.addField("OPERADOR", db::FieldType::String, 15);
  Q_Criterio.addField("VALOR1", db::FieldType::String, 40);
  Q_Criterio.addField("VALOR2", db::FieldType::String, 40);
  Q_Criterio.setCachedUpdates(true);
  Q_Criterio.open();
  // A new row starts as "E, first column, IGUAL". CampoDefault is read when the row is created, so
  // it follows the list given to the latest Filtro call.
  Q_Criterio.onNewRecord = [this](db::Dataset& d) {
    d.fieldByName("CONECTOR").setAsString("E");
    d.fieldByName("OPERADOR").setAsString("IGUAL");
    if (d.fieldByName("CAMPO").asString().empty()) d.fieldByName("CAMPO").setAsString(CampoDefault.toStdString());
  };
  // Values the new operator does not use are cleared, so a second bound typed for ENTRE does not
  // stay in the row after a change to IGUAL.
  Q_Criterio.fieldByName("OPERADOR").onChange = [this](db::Field& f) {
    const std::string op = f.asString();
    db::Dataset& d = f.dataset();
    if (op == "NULO") {
      d.fieldByName("VALOR1").clear();
      d.fieldByName("VALOR2").clear();
    } else if (op != "ENTRE") {
      d.fieldByName("VALOR2").clear();
    }
    AtualizaEdicaoValores();
  };

  auto* lay = new QVBoxLayout(this);
  auto* bar = new QHBoxLayout;
  B_OK = new QPushButton(QStringLiteral("&OK"), this);
  B_OK->setObjectName("B_OK");
  B_Cancela = new QPushButton(QStringLiteral("&Cancela"), this);
  B_Cancela->setObjectName("B_Cancela");
  for (QPushButton* b : {B_OK, B_Cancela}) {
    b->setAutoDefault(false);
    bar->addWidget(b);
  }
  bar->addStretch(1);
  lay->addLayout(bar);
  lay->addWidget(new QLabel(QStringLiteral("Critério de Seleção"), this));

  DBCtrlGrid1 = new QWidget(this);
  DBCtrlGrid1->setObjectName("DBCtrlGrid1");
  auto* cg = new QVBoxLayout(DBCtrlGrid1);
  auto* linha = new QHBoxLayout;
  DBComboBox3 = new ui::DbComboBox(&DS_Criterio, "CONECTOR", DBCtrlGrid1);
  DBComboBox3->setObjectName("DBComboBox3");
  DBComboBox3->setItems({"E", "OU"});
  DBComboBox1 = new ui::DbComboBox(&DS_Criterio, "CAMPO", DBCtrlGrid1);
  DBComboBox1->setObjectName("DBComboBox1");
  DBComboBox2 = new ui::DbComboBox(&DS_Criterio, "OPERADOR", DBCtrlGrid1);
  DBComboBox2->setObjectName("DBComboBox2");
  DBComboBox2->setItems(Operadores());
  DBEdit1 = new ui::DbEdit(&DS_Criterio, "VALOR1", DBCtrlGrid1);
  DBEdit1->setObjectName("DBEdit1");
  DBEdit2 = new ui::DbEdit(&DS_Criterio, "VALOR2", DBCtrlGrid1);
  DBEdit2->setObjectName("DBEdit2");
  linha->addWidget(DBComboBox3);
  linha->addWidget(new QLabel(QStringLiteral("Campo"), DBCtrlGrid1));
  linha->addWidget(DBComboBox1);
  linha->addWidget(new QLabel(QStringLiteral("Operador"), DBCtrlGrid1));
  linha->addWidget(DBComboBox2);
  linha->addWidget(new QLabel(QStringLiteral("Valor"), DBCtrlGrid1));
  linha->addWidget(DBEdit1);
  linha->addWidget(DBEdit2);
  cg->addLayout(linha);
  GridCriterios = new ui::DataGrid(DBCtrlGrid1);
  GridCriterios->setObjectName("GridCriterios");
  GridCriterios->setReadOnly(true);
  GridCriterios->setDataSource(&DS_Criterio);
  cg->addWidget(GridCriterios, 1);
  lay->addWidget(DBCtrlGrid1, 1);

  DBNavigator1 = new QWidget(this);
  DBNavigator1->setObjectName("DBNavigator1");
  auto* nav = new QHBoxLayout(DBNavigator1);
  nbInsert = new QPushButton(QStringLiteral("+"), DBNavigator1);
  nbInsert->setObjectName("nbInsert");
  nbDelete = new QPushButton(QStringLiteral("-"), DBNavigator1);
  nbDelete->setObjectName("nbDelete");
  nav->addWidget(nbInsert);
  nav->addWidget(nbDelete);
  nav->addStretch(1);
  lay->addWidget(DBNavigator1);

  ui::connectGuarded(nbInsert, &QPushButton::clicked, this, [this](bool) {
    Q_Criterio.checkBrowseMode();
    Q_Criterio.insert();
  });
  ui::connectGuarded(nbDelete, &QPushButton::clicked, this, [this](bool) {
    // An edit in progress is dropped first; that can leave the table empty, hence the check before
    // removing.
    if (Q_Criterio.isEditing()) Q_Criterio.cancel();
    if (!Q_Criterio.isEmpty()) Q_Criterio.remove();
  });
  ui::connectGuarded(B_OK, &QPushButton::clicked, this, [this](bool) { B_OKClick(); });
  ui::connectGuarded(B_Cancela, &QPushButton::clicked, this, [this](bool) { B_CancelaClick(); });
  connect(&DS_Criterio, &ui::DataSource::rowScrolled, this, [this] { AtualizaEdicaoValores(); });
  connect(&DS_Criterio, &ui::DataSource::datasetChanged, this, [this] { AtualizaEdicaoValores(); });
}

// With no row the operator is empty, which leaves the first value editable and the second locked.
void TF_FiltroGlobal2::AtualizaEdicaoValores() {
  const std::string op = Q_Criterio.active() && !Q_Criterio.isEmpty() ? Q_Criterio.fieldByName("OPERADOR").asString()
                                                                     : std::string();
  DBEdit1->setReadOnly(op == "NULO");
  DBEdit2->setReadOnly(op != "ENTRE");
}

void TF_FiltroGlobal2::B_OKClick() {
  // The row still being typed must be settled before the dialog closes, because AplicaCriterios
  // reads the stored rows. If this throws, the result is not set and the dialog stays open.
  Q_Criterio.checkBrowseMode();
  setModalResult(ui::mrOk);
}

void TF_FiltroGlobal2::B_CancelaClick() { setModalResult(ui::mrCancel); }

void TF_FiltroGlobal2::Filtro(db::Query& MTable) {
  // AplicaCriterios fills this list only when it is empty, so the columns of a previous list must
  // go here.
  campos_.clear();
  QStringList nomes;
  for (const db::Field* f : MTable.fields()) {
    campos_.emplace_back(QString::fromStdString(f->fieldName()), f->dataType());
    nomes << campos_.back().first;
  }
  DBComboBox1->setItems(nomes);
  CampoDefault = nomes.isEmpty() ? QString() : nomes.first();
  AtualizaEdicaoValores();
  OK = false;
  if (showModal() != ui::mrOk) return;
  AplicaCriterios(MTable);
}

void TF_FiltroGlobal2::AplicaCriterios(db::Query& MTable) {
  if (campos_.empty())
    for (const db::Field* f : MTable.fields())
      campos_.emplace_back(QString::fromStdString(f->fieldName()), f->dataType());
  if (Q_Criterio.isEditing()) Q_Criterio.checkBrowseMode();

  // the list's own parameter values, kept across the new text
  std::vector<db::Param> guardados;
  // These are copies, because the parameters of MTable are used again after its SQL has been
  // replaced.
  for (const auto& p : MTable.params()) guardados.push_back(*p);
  std::vector<std::string> linhas = MTable.sql().lines();

  // Searches from the end, so a marker inside an earlier subquery is not taken for the outer one.
  // Gives -1 when the marker is absent.
  const auto ultima = [&](const char* marca) {
    for (int i = static_cast<int>(linhas.size()) - 1; i >= 0; --i)
      if (linhas[static_cast<size_t>(i)].find(marca) != std::string::npos) return i;
    return -1;
  };
  const int w = ultima("/* Clausula WHERE */");
  const int o = ultima("/* Clausula ORDER BY */");
  std::vector<std::string> cauda;
  if (o > 0) {
    cauda.assign(linhas.begin() + o, linhas.end());
    linhas.erase(linhas.begin() + o, linhas.end());
  }
  // The size test covers a WHERE marker that stood after the ORDER BY marker and went away with
  // the tail.
  if (w > 0 && w < static_cast<int>(linhas.size())) linhas.erase(linhas.begin() + w, linhas.end());

  std::vector<CriterioFiltro> criterios;
  const auto campo = [&](const char* n) -> const db::Field& { return Q_Criterio.fieldByName(n); };
  for (int row = 0; row < Q_Criterio.recordCount(); ++row)
    criterios.push_back({QString::fromStdString(campo("CONECTOR").asStringAt(row)),
                         QString::fromStdString(campo("CAMPO").asStringAt(row)),
                         QString::fromStdString(campo("OPERADOR").asStringAt(row)),
                         QString::fromStdString(campo("VALOR1").asStringAt(row)),
                         QString::fromStdString(campo("VALOR2").asStringAt(row))});

  ClausulaFiltro clausula;
  bool falhou = false;
  try {
    clausula = MontaClausulaFiltro(criterios, campos_);
  } catch (const std::runtime_error&) {
    falhou = true;
  }
  if (!falhou && !clausula.erroData.isEmpty()) {
    ui::prompts().error(clausula.erroData);
    ui::silentAbort();
  }
  linhas.insert(linhas.end(), clausula.linhas.begin(), clausula.linhas.end());

  const auto poeParametros = [&](db::Query& q) {
    // Old values go in first and the new ones after them. After an earlier filter guardados also
    // holds FILTRO2_ names, and in the other order their old values would overwrite the new
    // criteria.
    for (const db::Param& p : guardados)
      if (db::Param* alvo = q.params().find(p.name())) *alvo = p;
    for (const auto& [nome, valor] : clausula.parametros) {
      db::Param& alvo = q.paramByName(nome);
      // Drops the type restored from an earlier filter, where the same name may have held a date
      // and now holds text.
      alvo.setDataType(db::FieldType::Unknown);
      alvo.setValue(valor);
    }
  };
  if (!falhou) {
    try {
      CursorAmpulheta ampulheta;
      QryTeste.setDatabaseName(MTable.databaseName());
      QryTeste.close();
      std::string teste;
      for (const auto& l : linhas) teste += l + "\n";
      // Without criteria the text has no WHERE of its own here, so the added condition must bring
      // one. The ORDER BY tail is still off, which lets the condition end the statement.
      teste += criterios.empty() ? "WHERE 1 = 0" : "AND 1 = 0";
      QryTeste.sql() = teste;
      poeParametros(QryTeste);
      QryTeste.open();
      QryTeste.close();
    } catch (const std::exception&) {
      QryTeste.close();
      falhou = true;
    }
  }
  if (falhou) {
    ui::prompts().error(QStringLiteral("Erro no Critério de Seleção!"));
    return;
  }
  CursorAmpulheta ampulheta;
  MTable.close();
  // The tail returns after the new clause, and the parameters are set only once the full text is
  // in place, since they are looked up by name in it.
  linhas.insert(linhas.end(), cauda.begin(), cauda.end());
  std::string texto;
  for (const auto& l : linhas) texto += l + "\n";
  MTable.sql() = texto;
  poeParametros(MTable);
  MTable.open();
  // Reached only when the reopen did not throw.
  OK = true;
}

}  // namespace varno::forms
