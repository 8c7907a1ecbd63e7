/*
 * Runs a modal lookup that returns a list of texts, configured through parametrosPesquisa, which
 * the caller fills before Open. Open runs the query once to learn its columns, finds the active
 * flag and builds the grid; FormShow then searches at once, so the first rows shown are already
 * filtered. ativoVisivel_ and campoAtivo_, set by Open, steer the filter, the row colour and the
 * grid columns. With multiple selection, field 0 holds the mark that the selection methods write
 * and Open reads back.
 */
#include "forms/U_PesquisaGlobal5Report.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "platform/ui/Abort.h"
#include "platform/ui/Prompts.h"

namespace varno::forms {

TF_PesquisaGlobal5Report* F_PesquisaGlobal5Report = nullptr;

TF_PesquisaGlobal5Report::TF_PesquisaGlobal5Report(QWidget* parent)
    : TF_PesquisaPalavraBase(parent, QStringLiteral("B_Localiza"), QStringLiteral("&Localizar"),
                             QStringLiteral("&Localizar"),
                             {"Iniciado", "Finalizado", "Contendo", "=", "<", "<=", ">", ">=", "<>"}) {
  setObjectName("F_PesquisaGlobal5Report");
  B_Localiza = B_Busca;
  B_Localiza->setToolTip(QStringLiteral("Localiza um registro"));
  cxGrid1 = DBGrid1;
  cxGrid1->setObjectName("cxGrid1");
  // Marks are posted like ordinary edits but stay in the cache, as UPD_Query has no statements to
  // write them with.
  Query.setCachedUpdates(true);
  Query.setUpdateObject(&UPD_Query);

  // The cast relies on the base class having set a QVBoxLayout.
  auto* lay = static_cast<QVBoxLayout*>(layout());
  pnlAtivo = new QFrame(this);
  pnlAtivo->setObjectName("pnlAtivo");
  auto* la = new QHBoxLayout(pnlAtivo);
  chkAtivos = new QCheckBox(QStringLiteral("Ativos"), pnlAtivo);
  chkAtivos->setObjectName("chkAtivos");
  chkAtivos->setChecked(true);
  chkInativos = new QCheckBox(QStringLiteral("Inativos"), pnlAtivo);
  chkInativos->setObjectName("chkInativos");
  la->addWidget(chkAtivos);
  la->addWidget(chkInativos);
  la->addStretch(1);
  lay->insertWidget(1, pnlAtivo);

  pnlMultiplasSelecao = new QFrame(this);
  pnlMultiplasSelecao->setObjectName("pnlMultiplasSelecao");
  auto* lm = new QHBoxLayout(pnlMultiplasSelecao);
  b_SelecionarTodos = new QPushButton(QStringLiteral("Selecionar Todos"), pnlMultiplasSelecao);
  b_SelecionarTodos->setObjectName("b_SelecionarTodos");
  b_DesmarcarTodos = new QPushButton(QStringLiteral("Desmarcar Todos"), pnlMultiplasSelecao);
  b_DesmarcarTodos->setObjectName("b_DesmarcarTodos");
  b_InverterSelecao = new QPushButton(QStringLiteral("Inverter Seleção"), pnlMultiplasSelecao);
  b_InverterSelecao->setObjectName("b_InverterSelecao");
  for (QPushButton* b : {b_SelecionarTodos, b_DesmarcarTodos, b_InverterSelecao}) {
    b->setAutoDefault(false);
    lm->addWidget(b);
  }
  lm->addStretch(1);
  // The position counts pnlAtivo, inserted just before: base items A, B, C end up as A, pnlAtivo,
  // B, pnlMultiplasSelecao, C.
  lay->insertWidget(3, pnlMultiplasSelecao);

  // clicked is emitted for the user's action and not for setChecked, so FormShow can reset both
  // boxes without starting searches.
  ui::connectGuarded(chkAtivos, &QCheckBox::clicked, this, [this](bool) { B_LocalizaClick(); });
  ui::connectGuarded(chkInativos, &QCheckBox::clicked, this, [this](bool) { B_LocalizaClick(); });
  ui::connectGuarded(b_SelecionarTodos, &QPushButton::clicked, this, [this](bool) { SelecionaTodos(1); });
  ui::connectGuarded(b_DesmarcarTodos, &QPushButton::clicked, this, [this](bool) { SelecionaTodos(0); });
  ui::connectGuarded(b_InverterSelecao, &QPushButton::clicked, this, [this](bool) { SelecionaTodos(-1); });
  // the base's double click confirms; here it marks the row first
  disconnect(DBGrid1, &ui::DataGrid::cellDoubleClicked, this, nullptr);
  // Must follow the disconnect, which would remove this connection as well.
  ui::connectGuarded(DBGrid1, &ui::DataGrid::cellDoubleClicked, this, [this](int, int) { cxGrid1DblClick(); });

  cxGrid1->onRowStyle = [this](int row, ui::CellStyle& style) {
    if (!ativoVisivel_) return;
    db::Field* f = Query.findField(campoAtivo_.toStdString());
    // Every flag value other than "1" turns the row's text red, not just "0".
    if (f && f->asStringAt(row) != "1") style.text = QColor(Qt::red);
  };
  QPalette pal = cxGrid1->view()->palette();
  pal.setColor(QPalette::Highlight, QColor(0x0A, 0x24, 0x6A));
  pal.setColor(QPalette::HighlightedText, Qt::white);
  cxGrid1->view()->setPalette(pal);
  onShow = [this] { FormShow(); };
}

// Starts again from the caller's Sql each time, so conditions of an earlier search do not pile up.
void TF_PesquisaGlobal5Report::MontaQuery() {
  Query.close();
  Query.sql() = ("SELECT T.*  FROM (\n" + parametrosPesquisa.Sql + "\n) T \n/* Clausula WHERE */\n/* Clausula ORDER BY */")
                    .toStdString();
}

// Needs the query open, since the columns come from its fields. With multiple selection and five
// fields, field 0 becomes the check column and fields 1 to 4 the data columns; without it, twelve
// fields give columns for fields 0 to 8 only.
void TF_PesquisaGlobal5Report::MontaColunas() {
  cxGrid1->clearColumns();
  const bool multi = parametrosPesquisa.utilizaMultiplasSelecao;
  const int n = Query.fieldCount();
  int primeiro = 0;
  if (multi) {
    ui::GridColumn sel;
    sel.fieldName = n > 0 ? QString::fromStdString(Query.field(0).fieldName()) : QStringLiteral("SEL");
    sel.title = QString();
    sel.checkBox = true;
    sel.checkedValue = QStringLiteral("1");
    sel.uncheckedValue = QStringLiteral("0");
    cxGrid1->addColumn(sel);  // grdColunSelecionado
    primeiro = 1;
  }
  for (int i = 0; i < kColunasDados; ++i) {
    ui::GridColumn c;
    const int campo = primeiro + i;
    if (campo < n) {
      c.fieldName = QString::fromStdString(Query.field(campo).fieldName());
    } else {
      c.visible = false;
    }
    c.readOnly = true;
    if (campo < n) cxGrid1->addColumn(c);
  }
  if (ativoVisivel_) {
    ui::GridColumn a;  // grdAtivo
    a.fieldName = campoAtivo_;
    a.visible = false;
    a.readOnly = true;
    cxGrid1->addColumn(a);
  }
  // With multiple selection the grid must accept edits for the check column; the data columns are
  // read-only one by one.
  cxGrid1->setReadOnly(!multi);
  // more than three columns: each as wide as its content; otherwise they share the width
  QHeaderView* h = cxGrid1->view()->horizontalHeader();
  // n counts the query's fields, the mark included. The resize mode is set first because a header
  // left on Stretch by an earlier Open would go on sizing the columns itself.
  if (n > 3) {
    h->setSectionResizeMode(QHeaderView::Interactive);
    cxGrid1->view()->resizeColumnsToContents();
  } else {
    h->setSectionResizeMode(QHeaderView::Stretch);
  }
}

std::optional<QStringList> TF_PesquisaGlobal5Report::Open() {
  // Declared outside the try, so parameters and query are reset on every way out, after an error
  // has been reported as well.
  struct Reinicia {
    TF_PesquisaGlobal5Report* f;
    ~Reinicia() {
      f->parametrosPesquisa = TParametrosPesquisa{};
      f->Query.close();
    }
  } reinicia{this};
  try {
    const bool multi = parametrosPesquisa.utilizaMultiplasSelecao;
    pnlMultiplasSelecao->setVisible(multi);

    // Only a guess from the text, which "INATIVO" would also satisfy; findField below decides
    // whether such a column exists, and without one there is no filter.
    if (parametrosPesquisa.nomeCampoAtivo.isEmpty() && parametrosPesquisa.Sql.toUpper().contains("ATIVO"))
      parametrosPesquisa.nomeCampoAtivo = QStringLiteral("ATIVO");

    MontaQuery();
    Query.open();
    GuardaColunas();

    // The flag column enters the SQL text, so it must be one of the query's own columns.
    campoAtivo_.clear();
    if (!parametrosPesquisa.nomeCampoAtivo.isEmpty())
      if (db::Field* f = Query.findField(parametrosPesquisa.nomeCampoAtivo.trimmed().toStdString()))
        campoAtivo_ = QString::fromStdString(f->fieldName());
    // Must be settled before MontaColunas and showModal, as both the grid and the first search
    // depend on it.
    ativoVisivel_ = !campoAtivo_.isEmpty();
    pnlAtivo->setVisible(ativoVisivel_);

    B_Localiza->show();
    Panel1->show();
    Pesquisar1->setEnabled(true);
    MontaColunas();
    ComboBox1->clear();
    for (const auto& c : colunas_) {
      if (c.nome == campoAtivo_) continue;
      if (multi && c.nome == QLatin1String("SEL")) continue;
      ComboBox1->addItem(c.nome);
    }
    // DefaultField counts the entries left after the flag and SEL are skipped: from SEL, CODIGO,
    // ATIVO, NOME the list keeps CODIGO and NOME, so the default 2 picks NOME.
    ComboBox1->setCurrentIndex(parametrosPesquisa.DefaultField - 1);
    ComboBox2->setCurrentIndex(parametrosPesquisa.DefaultOperator - 1);
    Tag = 1;

    if (showModal() != ui::mrOk) return std::nullopt;

    QStringList lista;
    // An OK without rows gives an empty list, which callers can tell from the nullopt of a cancel.
    if (!Query.active() || Query.isEmpty()) return lista;
    if (!multi) {
      lista << QString::fromStdString(CampoResultado(Query, parametrosPesquisa.ResultField - 1).asString());
    } else {
      // No minus one here: SEL occupies field 0, so ResultField 1 is the first column after it.
      const db::Field& r = CampoResultado(Query, parametrosPesquisa.ResultField);
      // A single row counts as chosen even if it is not marked. Among several rows only the marked
      // ones are returned, possibly none.
      if (Query.recordCount() == 1) {
        lista << QString::fromStdString(r.asStringAt(0));
      } else {
        const db::Field& sel = Query.field(0);
        for (int row = 0; row < Query.recordCount(); ++row)
          if (sel.asFloatAt(row) == 1) lista << QString::fromStdString(r.asStringAt(row));
      }
    }
    return lista;
  } catch (const ui::Abort&) {
    return std::nullopt;
  } catch (...) {
    // nothing is returned; the user is told why
    ui::handleError(std::current_exception());
    return std::nullopt;
  }
}

// The closing search may find exactly one row and confirm the dialog straight away, without the
// user choosing.
void TF_PesquisaGlobal5Report::FormShow() {
  chkAtivos->setChecked(true);
  chkInativos->setChecked(false);
  Word_Search->setFocus();
  Word_Search->selectAll();
  B_LocalizaClick();
}

void TF_PesquisaGlobal5Report::B_LocalizaClick() {
  // With both boxes off, the comparison further down would see them as equal and add no filter, so
  // the case is stopped here and the rows stay as they are.
  if (ativoVisivel_ && !chkAtivos->isChecked() && !chkInativos->isChecked()) {
    ui::prompts().information(QStringLiteral("Informe uma das situações, \"Ativo\" ou \"Inativo\" !"));
    return;
  }
  {
    CursorAmpulheta ampulheta;
    MontaQuery();
    const int at = AplicaPesquisaPalavra(Query, colunas_, ComboBox1->currentText(), Caixa(),
                                         ComboBox2->currentText(), Word_Search->text());
    // Both boxes on means no condition at all. With only chkAtivos on and the flag ATIVO, a line
    // requiring ATIVO = 1 goes in right after line at; it begins with AND, so it relies on a
    // condition already standing there.
    if (ativoVisivel_ && chkAtivos->isChecked() != chkInativos->isChecked())
      Query.sql().insert(at + 1, (" AND " + AspasDuplas(campoAtivo_) +
                                  (chkAtivos->isChecked() ? " = 1 " : " = 0 "))
                                     .toStdString());
    // Opened only now, with the text complete; MontaQuery had closed the query.
    Query.open();
  }
  if (Query.recordCount() == 1)
    B_OK->click();
  else if (Query.recordCount() > 1)
    Query.first();
}

// Acts on the current row, so the caller must have positioned the query on it.
void TF_PesquisaGlobal5Report::MarcaLinha(double valor) {
  Query.edit();
  Query.field(0).setAsFloat(valor);
  Query.post();
}

// Walks the query itself, with the controls disabled so that the grid does not follow each step,
// then returns to the row the user was on. With modo -1 a mark of 1 becomes 0 and any other value
// becomes 1.
void TF_PesquisaGlobal5Report::SelecionaTodos(int modo) {
  if (!parametrosPesquisa.utilizaMultiplasSelecao || !Query.active() || Query.isEmpty()) return;
  const int atual = Query.recNo();
  Query.disableControls();
  try {
    for (Query.first(); !Query.eof(); Query.next()) {
      const double v = modo < 0 ? (Query.field(0).asFloat() == 1 ? 0 : 1) : modo;
      MarcaLinha(v);
    }
    Query.setRecNo(atual);
  } catch (...) {
    // disableControls must be matched on the error path too, or the grid would stay cut off from
    // the query.
    Query.enableControls();
    throw;
  }
  Query.enableControls();
}

void TF_PesquisaGlobal5Report::cxGrid1DblClick() {
  // Marking first puts this row in the returned list beside those already marked.
  if (parametrosPesquisa.utilizaMultiplasSelecao && Query.active() && !Query.isEmpty()) MarcaLinha(1);
  B_OK->click();
}

}  // namespace varno::forms
