#include "FreightBillScreen.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <cstring>
#include <string>

#include "HostWindow.h"

namespace {

struct Context {
  QTableWidget* grid;
  QList<int> rows;
  int current = -1;
  FreightBillScreen* screen;
};

int colOf(QTableWidget* g, const char* field) {
  for (int c = 0; c < g->columnCount(); ++c)
    if (g->horizontalHeaderItem(c)->text().compare(QString::fromUtf8(field), Qt::CaseInsensitive) == 0) return c;
  return -1;
}

}  // namespace

FreightBillScreen::FreightBillScreen(PGconn* conn, LibraryEntryPoints* lib, QWidget* parent)
    : QDialog(parent), conn_(conn), lib_(lib) {
  setObjectName("F_Fretes_CTRC");
  setWindowTitle("Conhecimentos de Frete");
  resize(800, 400);
  grid_ = new QTableWidget(this);
  grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid_->setSelectionMode(QAbstractItemView::MultiSelection);
  grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  auto* b1 = new QPushButton("Imprimir (Pelvarin)", this);
  auto* b2 = new QPushButton("Imprimir (Dunmere)", this);
  auto* close = new QPushButton("Fechar", this);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(b1);
  buttons->addWidget(b2);
  buttons->addStretch();
  buttons->addWidget(close);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(grid_);
  layout->addLayout(buttons);
  connect(b1, &QPushButton::clicked, this, [this] { print(true); });
  connect(b2, &QPushButton::clicked, this, [this] { print(false); });
  connect(close, &QPushButton::clicked, this, &QDialog::accept);
  reload();
}

void FreightBillScreen::reload() {
  grid_->clear();
  grid_->setRowCount(0);
  PGresult* r = PQexec(conn_,
                       "SELECT * FROM varno_fis.conhecimento_frete ORDER BY numero_ctrc");
  if (PQresultStatus(r) == PGRES_TUPLES_OK) {
    int nc = PQnfields(r), nr = PQntuples(r);
    grid_->setColumnCount(nc);
    QStringList titles;
    for (int c = 0; c < nc; ++c) titles << QString::fromUtf8(PQfname(r, c)).toUpper();
    grid_->setHorizontalHeaderLabels(titles);
    grid_->setRowCount(nr);
    for (int i = 0; i < nr; ++i)
      for (int c = 0; c < nc; ++c)
        grid_->setItem(i, c, new QTableWidgetItem(PQgetisnull(r, i, c) ? QString() : QString::fromUtf8(PQgetvalue(r, i, c))));
  } else {
    grid_->setColumnCount(1);
    grid_->setHorizontalHeaderLabels({"NUMERO_CTRC"});
  }
  PQclear(r);
}

void FreightBillScreen::print(bool pelvarin) {
  Context ctx{grid_, {}, -1, this};
  for (const QModelIndex& idx : grid_->selectionModel()->selectedRows()) ctx.rows << idx.row();
  VarnoFreightBillForm form{};
  form.struct_size = sizeof form;
  form.host = &ctx;
  form.selected_count = [](void* h) { return static_cast<int>(static_cast<Context*>(h)->rows.size()); };
  form.select_bill = [](void* h, int i) {
    auto* c = static_cast<Context*>(h);
    if (i < 0 || i >= c->rows.size()) return -1;
    c->current = c->rows[i];
    return 0;
  };
  form.field_text = [](void* h, const char* field, char* buf, size_t size) {
    auto* c = static_cast<Context*>(h);
    int col = colOf(c->grid, field);
    if (col < 0 || c->current < 0) return -1;
    QByteArray t = c->grid->item(c->current, col) ? c->grid->item(c->current, col)->text().toUtf8() : QByteArray();
    if (size > 0) {
      size_t n = std::min(size - 1, static_cast<size_t>(t.size()));
      std::memcpy(buf, t.constData(), n);
      buf[n] = 0;
    }
    return static_cast<int>(t.size());
  };
  form.field_is_null = [](void* h, const char* field) {
    auto* c = static_cast<Context*>(h);
    int col = colOf(c->grid, field);
    return (col < 0 || c->current < 0 || !c->grid->item(c->current, col) || c->grid->item(c->current, col)->text().isEmpty()) ? 1 : 0;
  };
  form.field_number = [](void* h, const char* field) {
    auto* c = static_cast<Context*>(h);
    int col = colOf(c->grid, field);
    if (col < 0 || c->current < 0 || !c->grid->item(c->current, col)) return 0.0;
    return c->grid->item(c->current, col)->text().toDouble();
  };
  form.refresh = [](void* h) { static_cast<Context*>(h)->screen->reload(); };
  form.printer_output = "";
  VarnoFreightBillForm* ref = &form;
  if (pelvarin)
    lib_->fretePelvarin(&ref);
  else
    lib_->freteDunmere(&ref);
}
