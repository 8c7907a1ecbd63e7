/*
 * Loads freight bills into memory, shows them in a grid and lends them to the print library
 * through a table of C callbacks. The search button and the library's own requests both end in
 * openBills, which replaces bills_ and redraws the grid, so grid row i stays bills_.rows[i]. print
 * copies the selected row numbers into a context on its stack, and the callbacks reach a bill
 * through that context, so a bill must be selected before its fields hold anything. The property
 * lookup fills property_ through the same query helper but draws nothing.
 */
#include "FreightBillScreen.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QDateTime>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "HostWindow.h"

namespace {

// With this origin 30 December 1899 is day 0 and 1 January 1900 is day 2.
const QDate kDayZero(1899, 12, 30);  // day counts of the library's dates start here

double dayCount(const QDate& d) { return static_cast<double>(kDayZero.daysTo(d)); }
// The cast drops the time of day: 2.75 gives the same date as 2.
QDate fromDayCount(double days) { return kDayZero.addDays(static_cast<qint64>(days)); }

// The freight query of the screen: company, bill states and issue-date period.
const char* const kFretes =
    "SELECT * FROM varno_fis.conhecimento_frete"
    " WHERE codigo_empresa = $1::numeric"
    "   AND situacao IN ($2, $3, $4)"
    "   AND data_emissao >= $5::timestamp AND data_emissao < $6::timestamp + interval '1 day'"
    " ORDER BY numero_ctrc";

// The aliases matter: property_text finds a column by these names. cpf falls back to the owner's
// number only when the property's cnpj is null, not when it is empty.
const char* const kPropriedade =
    "SELECT p.descricao AS propriedade, p.cidade, p.uf, COALESCE(p.cnpj, p.cpf_cnpj_proprietario) AS cpf,"
    "       p.inscricao_produtor AS inscricao"
    "  FROM varno_pec.propriedade_rural p WHERE p.id_propriedade = $1::numeric";

// A field's display text as a data-aware control shows it: numbers in the general
// form with a decimal comma, dates "dd/mm/yyyy" (with the time when it is not midnight).
QString displayText(Oid type, const char* raw) {
  QString t = QString::fromUtf8(raw);
  switch (type) {
    case 20: case 21: case 23: case 700: case 701: case 1700: {
      char b[64];
      // Fifteen significant digits without trailing zeros: the server's 1234.50 becomes 1234.5
      // here and 1234,5 after the replace.
      std::snprintf(b, sizeof b, "%.15g", t.toDouble());
      return QString::fromLatin1(b).replace(QLatin1Char('.'), QLatin1Char(','));
    }
    case 1082: case 1114: case 1184: {
      // The first 19 characters end at the seconds, so fractions and a zone offset are cut before
      // parsing. Text that is no ISO date, such as infinity, is returned as the server sent it.
      QDateTime dt = QDateTime::fromString(t.left(19), Qt::ISODate);
      if (!dt.isValid()) return t;
      return dt.time() == QTime(0, 0) ? dt.toString("dd/MM/yyyy") : dt.toString("dd/MM/yyyy hh:mm:ss");
    }
    default:
      return t;
  }
}

// State behind the void* of the callbacks. rows holds grid row numbers in print order, and current
// is one of them, or -1 until select_bill succeeds. output owns the bytes that printer_output
// points to.
struct Context {
  FreightBillScreen* screen;
  QList<int> rows;
  int current = -1;
  std::string error;
  QByteArray output;
};

// Returns the full length even when the copy is cut, so the caller can detect truncation: ten
// bytes into a buffer of five copies four plus the terminator and returns 10. A null buffer or
// zero size only asks for the length.
int copyOut(const QByteArray& t, char* buf, size_t size) {
  if (buf && size > 0) {
    size_t n = std::min(size - 1, static_cast<size_t>(t.size()));
    std::memcpy(buf, t.constData(), n);
    buf[n] = 0;
  }
  return static_cast<int>(t.size());
}

// Null means either an unknown column or no valid current bill. The upper bound is checked on each
// call because refresh and reopen can shrink bills_ during a print. The pointer leads into bills_
// and does not survive such a reload.
const FreightBillScreen::Cell* cellOf(Context* c, const char* field) {
  const auto& b = c->screen->bills();
  int col = b.column(field);
  if (col < 0 || c->current < 0 || c->current >= static_cast<int>(b.rows.size())) return nullptr;
  return &b.rows[static_cast<size_t>(c->current)][static_cast<size_t>(col)];
}

}  // namespace

// Case does not matter, since run stores the names in upper case. Gives -1 for an unknown name,
// and for every name after a failed query, which leaves no names.
int FreightBillScreen::Rows::column(const char* field) const {
  return names.indexOf(QString::fromUtf8(field).toUpper());
}

FreightBillScreen::FreightBillScreen(PGconn* conn, LibraryEntryPoints* lib, QWidget* parent)
    : QDialog(parent), conn_(conn), lib_(lib) {
  setObjectName("F_Fretes_CTRC");
  setWindowTitle("Conhecimentos de Frete");
  resize(900, 480);

  DBLookupComboBox1 = new QComboBox(this);
  DBLookupComboBox1->setObjectName("DBLookupComboBox1");
  if (PGresult* r = PQexec(conn_, "SELECT codigo_empresa, razao_social FROM varno_fis.empresa ORDER BY 1")) {
    // If the query fails the list stays empty, and the company code then reads as 0 wherever
    // currentData is converted.
    if (PQresultStatus(r) == PGRES_TUPLES_OK)
      for (int i = 0; i < PQntuples(r); ++i)
        DBLookupComboBox1->addItem(QString::fromUtf8(PQgetvalue(r, i, 1)), QString::fromUtf8(PQgetvalue(r, i, 0)).toDouble());
    PQclear(r);
  }
  cbPendentes = new QCheckBox("Pendentes", this);
  cbImpressos = new QCheckBox("Impressos", this);
  cbCancelados = new QCheckBox("Cancelados", this);
  cbPendentes->setChecked(true);
  cbImpressos->setChecked(true);
  // Both ends count, so the initial period covers 31 days, today included.
  OstrelDateTimeEdit1 = new QDateEdit(QDate::currentDate().addDays(-30), this);
  OstrelDateTimeEdit2 = new QDateEdit(QDate::currentDate(), this);
  for (QDateEdit* e : {OstrelDateTimeEdit1, OstrelDateTimeEdit2}) {
    e->setDisplayFormat("dd/MM/yyyy");
    e->setCalendarPopup(true);
  }
  printerOutput_ = new QLineEdit(this);
  printerOutput_->setPlaceholderText("impressora padrão (ou um arquivo .txt / .pdf)");
  auto* find = new QPushButton("&Localizar", this);

  auto* filter = new QHBoxLayout;
  filter->addWidget(new QLabel("Empresa:", this));
  filter->addWidget(DBLookupComboBox1, 1);
  filter->addWidget(cbPendentes);
  filter->addWidget(cbImpressos);
  filter->addWidget(cbCancelados);
  filter->addWidget(new QLabel("Emissão de", this));
  filter->addWidget(OstrelDateTimeEdit1);
  filter->addWidget(new QLabel("até", this));
  filter->addWidget(OstrelDateTimeEdit2);
  filter->addWidget(find);

  DBGrid1 = new QTableWidget(this);
  DBGrid1->setObjectName("DBGrid1");
  DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
  // Each click toggles a row, so several bills can be picked without a modifier key.
  DBGrid1->setSelectionMode(QAbstractItemView::MultiSelection);
  DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  status_ = new QLabel(this);

  auto* b1 = new QPushButton("Imprimir (Pelvarin)", this);
  auto* b2 = new QPushButton("Imprimir (Dunmere)", this);
  auto* close = new QPushButton("Fechar", this);
  auto* output = new QFormLayout;
  output->addRow("Saída da impressora:", printerOutput_);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(b1);
  buttons->addWidget(b2);
  buttons->addStretch();
  buttons->addWidget(close);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(filter);
  layout->addWidget(DBGrid1);
  layout->addWidget(status_);
  layout->addLayout(output);
  layout->addLayout(buttons);
  connect(find, &QPushButton::clicked, this, [this] { reloadFromFilter(); });
  connect(b1, &QPushButton::clicked, this, [this] { print(true); });
  connect(b2, &QPushButton::clicked, this, [this] { print(false); });
  connect(close, &QPushButton::clicked, this, &QDialog::accept);
  // Must stay last: it reads the filter widgets and writes to the grid and the status label, which
  // all have to exist by now.
  reloadFromFilter();
}

// Runs one query with text parameters and replaces the target in either case: after a failure it
// has no names and no rows. The error is written only on failure, so a success leaves an earlier
// text in place.
bool FreightBillScreen::run(const char* sql, const std::vector<std::string>& params, Rows& into, std::string& error) {
  std::vector<const char*> values;
  // These pointers lead into the strings of params, which must stay unchanged until PQexecParams
  // returns.
  for (const auto& p : params) values.push_back(p.c_str());
  PGresult* r = PQexecParams(conn_, sql, static_cast<int>(values.size()), nullptr, values.data(), nullptr, nullptr, 0);
  bool ok = PQresultStatus(r) == PGRES_TUPLES_OK;
  into = Rows();
  if (ok) {
    int nc = PQnfields(r), nr = PQntuples(r);
    for (int c = 0; c < nc; ++c) into.names << QString::fromUtf8(PQfname(r, c)).toUpper();
    for (int i = 0; i < nr; ++i) {
      std::vector<Cell> row(static_cast<size_t>(nc));
      for (int c = 0; c < nc; ++c) {
        Cell& cell = row[static_cast<size_t>(c)];
        // A null cell keeps raw and display empty, so this flag is all that tells null from an
        // empty string.
        cell.null = PQgetisnull(r, i, c);
        if (!cell.null) {
          cell.raw = QByteArray(PQgetvalue(r, i, c));
          cell.display = displayText(PQftype(r, c), PQgetvalue(r, i, c));
        }
      }
      into.rows.push_back(std::move(row));
    }
  } else {
    // Copied before PQclear, which frees the message together with the result.
    error = PQresultErrorMessage(r);
  }
  PQclear(r);
  return ok;
}

bool FreightBillScreen::openBills(double empresa, const QString& pendentes, const QString& impressos,
                                  const QString& cancelados, double dataInicial, double dataFinal,
                                  std::string& error) {
  char company[64];
  std::snprintf(company, sizeof company, "%.15g", empresa);
  // The query adds one day to the final date and compares with less-than, so bills issued at any
  // hour of the last day are included.
  bool ok = run(kFretes,
                {company, pendentes.toStdString(), impressos.toStdString(), cancelados.toStdString(),
                 fromDayCount(dataInicial).toString(Qt::ISODate).toStdString(),
                 fromDayCount(dataFinal).toString(Qt::ISODate).toStdString()},
                bills_, error);
  // Redrawn after a failure too; otherwise the grid would keep rows that bills_ no longer has.
  fillGrid();
  status_->setText(ok ? QString("%1 conhecimento(s)").arg(bills_.rows.size()) : QString::fromStdString(error));
  return ok;
}

// Finding no property is still a success; property_ then has column names but no rows.
bool FreightBillScreen::openProperty(double id, std::string& error) {
  char key[64];
  std::snprintf(key, sizeof key, "%.15g", id);
  return run(kPropriedade, {key}, property_, error);
}

// Grid order must equal bills_ order because selected row numbers are used as indexes. Turning on
// sorting in the grid would break that. clear also drops the selection, and the table owns the new
// items.
void FreightBillScreen::fillGrid() {
  DBGrid1->clear();
  DBGrid1->setColumnCount(static_cast<int>(bills_.names.size()));
  DBGrid1->setHorizontalHeaderLabels(bills_.names);
  DBGrid1->setRowCount(static_cast<int>(bills_.rows.size()));
  for (size_t i = 0; i < bills_.rows.size(); ++i)
    for (size_t c = 0; c < bills_.rows[i].size(); ++c)
      DBGrid1->setItem(static_cast<int>(i), static_cast<int>(c), new QTableWidgetItem(bills_.rows[i][c].display));
}

void FreightBillScreen::reloadFromFilter() {
  std::string error;
  // An unticked box sends a blank, so the query always gets three states: with only pending ticked
  // they are P, blank and blank. The local error can be dropped because openBills has already
  // shown it in the status label.
  openBills(DBLookupComboBox1->currentData().toDouble(), cbPendentes->isChecked() ? "P" : " ",
            cbImpressos->isChecked() ? "I" : " ", cbCancelados->isChecked() ? "C" : " ",
            dayCount(OstrelDateTimeEdit1->date()), dayCount(OstrelDateTimeEdit2->date()), error);
}

QList<int> FreightBillScreen::selectedRows() const {
  QList<int> rows;
  for (const QModelIndex& idx : DBGrid1->selectionModel()->selectedRows()) rows << idx.row();
  // As the query orders by numero_ctrc, row order also makes the prints follow the bill numbers.
  std::sort(rows.begin(), rows.end());  // the grid's selection list is kept in row order
  return rows;
}

// Lends the screen to the library for one call. The lambdas capture nothing, which lets them
// convert to plain function pointers; their state comes back through host. Context and form live
// on this stack, so the library may use them only until the call returns.
void FreightBillScreen::print(bool pelvarin) {
  Context ctx{this, selectedRows(), -1, {}, printerOutput_->text().trimmed().toUtf8()};
  VarnoFreightBillForm form{};
  form.struct_size = sizeof form;
  form.host = &ctx;
  form.selected_count = [](void* h) { return static_cast<int>(static_cast<Context*>(h)->rows.size()); };
  // The argument is a position in the selection, not a grid row: with rows 2, 5 and 7 selected, 1
  // makes row 5 current. A bad position leaves the current bill as it was.
  form.select_bill = [](void* h, int i) {
    auto* c = static_cast<Context*>(h);
    if (i < 0 || i >= c->rows.size()) {
      c->error = "Conhecimento selecionado inexistente.";
      return -1;
    }
    c->current = c->rows[i];
    return 0;
  };
  form.field_text = [](void* h, const char* field, char* buf, size_t size) {
    auto* c = static_cast<Context*>(h);
    // Checked apart from cellOf so that -1 means only an unknown column; a null field or no
    // current bill gives empty text and length 0.
    if (c->screen->bills().column(field) < 0) return -1;
    const FreightBillScreen::Cell* cell = cellOf(c, field);
    return copyOut(cell ? cell->display.toUtf8() : QByteArray(), buf, size);
  };
  form.field_is_null = [](void* h, const char* field) {
    const FreightBillScreen::Cell* cell = cellOf(static_cast<Context*>(h), field);
    return (!cell || cell->null) ? 1 : 0;
  };
  form.field_number = [](void* h, const char* field) {
    const FreightBillScreen::Cell* cell = cellOf(static_cast<Context*>(h), field);
    return (!cell || cell->null) ? 0.0 : cell->raw.toDouble();
  };
  form.property_open = [](void* h, double id) {
    auto* c = static_cast<Context*>(h);
    return c->screen->openProperty(id, c->error) ? 0 : -1;
  };
  form.property_text = [](void* h, const char* field, char* buf, size_t size) {
    auto* c = static_cast<Context*>(h);
    const auto& p = c->screen->property();
    int col = p.column(field);
    if (col < 0) return -1;
    QByteArray t = p.rows.empty() ? QByteArray() : p.rows.front()[static_cast<size_t>(col)].display.toUtf8();
    return copyOut(t, buf, size);
  };
  form.company_code = DBLookupComboBox1->currentData().toDouble();
  form.pending = cbPendentes->isChecked();
  form.printed = cbImpressos->isChecked();
  form.cancelled = cbCancelados->isChecked();
  form.first_day = dayCount(OstrelDateTimeEdit1->date());
  form.last_day = dayCount(OstrelDateTimeEdit2->date());
  // Uses the filter as it stands on screen and reports nothing back; a failure shows only in the
  // status label.
  form.refresh = [](void* h) { static_cast<Context*>(h)->screen->reloadFromFilter(); };
  form.printer_output = ctx.output.constData();
  // Takes its parameters from the library and leaves the filter widgets alone, so the grid may
  // then show a different period than they do.
  form.reopen = [](void* h, double empresa, const char* p, const char* i, const char* c, double d1, double d2) {
    auto* ctx = static_cast<Context*>(h);
    return ctx->screen->openBills(empresa, QString::fromUtf8(p), QString::fromUtf8(i), QString::fromUtf8(c), d1,
                                  d2, ctx->error)
               ? 0
               : -1;
  };
  // Null until something has failed. The pointer leads into the context's string and holds until
  // the next error is stored.
  form.last_error = [](void* h) {
    auto* c = static_cast<Context*>(h);
    return c->error.empty() ? static_cast<const char*>(nullptr) : c->error.c_str();
  };
  VarnoFreightBillForm* ref = &form;
  if (pelvarin)
    lib_->fretePelvarin(&ref);
  else
    lib_->freteDunmere(&ref);
}
