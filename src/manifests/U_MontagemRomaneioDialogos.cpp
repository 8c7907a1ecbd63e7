// The assembly window's two dialogs: the holidays at the delivery places and an order's items.
#include <QColor>
#include <QWidget>
#include <memory>

#include "forms/C_EntryGrid2.h"
#include "manifests/U_MontagemRomaneio.h"
#include "manifests/U_Montagem_Sql.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/FormBinding.h"
#include "ui_U_MontagemRomaneioFeriados.h"
#include "ui_U_MontagemRomaneioItens.h"

namespace varno::manifests {

// Builds two read-only viewing dialogs once, in their constructors, and fills them on demand. The
// holiday dialog has no data of its own: mostra lends its grids the caller's two datasets for as
// long as the modal window is up. The items dialog has its own query, which abre reloads for one
// order, and its grid callbacks read that query while painting. abre only loads; showing the
// window is left to the caller. Both global pointers start null and are not set here.
TF_Romaneio_Detalhe_Pedido_Romaneio_Feriado* F_Romaneio_Detalhe_Pedido_Romaneio_Feriado = nullptr;
TF_Romaneio_Detalhe_Itens_Pedido* F_Romaneio_Detalhe_Itens_Pedido = nullptr;

// Deriving from the generated form class lets ui_ reach the controls by name while the header only
// forward-declares Componentes.
struct TF_Romaneio_Detalhe_Pedido_Romaneio_Feriado::Componentes : Ui::MontagemRomaneioFeriados {};

TF_Romaneio_Detalhe_Pedido_Romaneio_Feriado::TF_Romaneio_Detalhe_Pedido_Romaneio_Feriado(QWidget* parent)
    : forms::TF_Single_Form(parent), ui_(std::make_unique<Componentes>()) {
  setObjectName(QStringLiteral("F_Romaneio_Detalhe_Pedido_Romaneio_Feriado"));
  setWindowTitle(QStringLiteral("Feriados"));
  auto* corpo = new QWidget(this);
  ui_->setupUi(corpo);
  formLayout()->addWidget(corpo, 1);
  // Both grids get the same three columns, so each dataset given to mostra is expected to have
  // DATA, CIDADE and FERIADO.
  for (ui::DataGrid* g : {ui_->grdDisponiveis, ui_->grdCarga}) {
    g->setReadOnly(true);
    g->addColumn(ui::readOnlyColumn("DATA", "Data"));
    g->addColumn(ui::readOnlyColumn("CIDADE", "Cidade"));
    g->addColumn(ui::readOnlyColumn("FERIADO", "Feriado"));
  }
}

// Defaulted here and not in the header because unique_ptr can only destroy Componentes where that
// type is complete.
TF_Romaneio_Detalhe_Pedido_Romaneio_Feriado::~TF_Romaneio_Detalhe_Pedido_Romaneio_Feriado() = default;

struct TF_Romaneio_Detalhe_Itens_Pedido::Componentes : Ui::MontagemRomaneioItens {};

TF_Romaneio_Detalhe_Itens_Pedido::TF_Romaneio_Detalhe_Itens_Pedido(QWidget* parent)
    : forms::TF_Single_Form(parent), ui_(std::make_unique<Componentes>()) {
  setObjectName(QStringLiteral("F_Romaneio_Detalhe_Itens_Pedido"));
  setWindowTitle(QStringLiteral("Itens Pedido"));
  Q_Itens_Pedido.setName("Q_Itens_Pedido");
  Q_Itens_Pedido.sql() = sql::ItensPedido();
  // Set on every open, so the formats are applied again each time abre closes and reopens the
  // query: three decimals for quantities, two for money.
  Q_Itens_Pedido.afterOpen = [](db::Dataset& d) {
    for (const char* c : {"QUANTIDADE", "QUANTIDADE_FATURAR", "QUANTIDADE_CORTE"}) d.fieldByName(c).setDisplayFormat(",0.000");
    for (const char* c : {"VALOR_TOTAL", "VALOR_TOTAL_FATURAR", "VALOR_TOTAL_CORTE"}) d.fieldByName(c).setDisplayFormat(",0.00");
  };
  auto* corpo = new QWidget(this);
  ui_->setupUi(corpo);
  ui::bindDataControls(corpo, papeis());
  ui::DataGrid* DBGrid1 = ui_->DBGrid1;
  DBGrid1->setReadOnly(true);
  for (const auto& [campo, titulo] : std::initializer_list<std::pair<const char*, const char*>>{
           {"CODIGO_PRODUTO", "Código"}, {"DESCRICAO", "Produto"}, {"CODIGO_UNIDADE_MEDIDA", "UN"},
           {"QUANTIDADE", "Quantidade"}, {"QUANTIDADE_FATURAR", "Qtde. Faturar"}, {"QUANTIDADE_CORTE", "Qtde. Corte"},
           {"VALOR_TOTAL", "Valor"}, {"VALOR_TOTAL_FATURAR", "Valor Faturar"}, {"VALOR_TOTAL_CORTE", "Valor Corte"}}) {
    // DESCRICAO gets forty average characters plus 12 pixels: with a 7-pixel average that is 40 *
    // 7 + 12 = 292.
    ui::GridColumn c = ui::readOnlyColumn(campo, titulo);
    // The product's billing description shows whole.
    if (c.fieldName == QLatin1String("DESCRICAO")) c.width = DBGrid1->fontMetrics().averageCharWidth() * 40 + 12;
    DBGrid1->addColumn(c);
  }
  // A line whose quantity to invoice differs from the quantity sold is drawn in red.
  DBGrid1->onRowStyle = [this](int row, ui::CellStyle& s) {
    // A closed query has no row values to compare, so the default style stays.
    if (!Q_Itens_Pedido.active()) return;
    // Values are read by the painted row's index, not from the current record. 8 to invoice
    // against 10 sold is red, 10 against 10 is black; a larger quantity to invoice is red too.
    s.text = Q_Itens_Pedido.fieldByName("QUANTIDADE_FATURAR").asFloatAt(row) !=
                     Q_Itens_Pedido.fieldByName("QUANTIDADE").asFloatAt(row)
                 ? QColor(Qt::red)
                 : QColor(Qt::black);
  };
  // What is to be invoiced stands out: the quantity on the information colour, the value on
  // money green.
  DBGrid1->onCellStyle = [DBGrid1](int, int coluna, ui::CellStyle& s) {
    // Matched by field name, so the colours follow their columns if the order changes. Only the
    // background is set, which leaves the text colour to the row rule.
    const QString campo = DBGrid1->column(coluna).fieldName;
    if (campo == QLatin1String("QUANTIDADE_FATURAR")) s.background = QColor(255, 255, 225);
    else if (campo == QLatin1String("VALOR_TOTAL_FATURAR")) s.background = QColor(192, 220, 192);
  };
  DBGrid1->onTitleClick = [DBGrid1](int coluna) { forms::OrdenaPorColuna(DBGrid1, coluna); };
  formLayout()->addWidget(corpo, 1);
  // Every column and a dozen items in view.
  resize(QSize(1100, 400).boundedTo(QSize(1366, 728)));
}

TF_Romaneio_Detalhe_Itens_Pedido::~TF_Romaneio_Detalhe_Itens_Pedido() = default;

ui::DataSourceRoles TF_Romaneio_Detalhe_Itens_Pedido::papeis() { return {{"DS_Itens_Pedido", &DS_Itens_Pedido}}; }

// Takes the order's SEQUENCIAL_PEDIDO key. The query is closed first so that the new parameter is
// used by the open that follows.
void TF_Romaneio_Detalhe_Itens_Pedido::abre(double pedido) {
  Q_Itens_Pedido.close();
  Q_Itens_Pedido.paramByName("SEQUENCIAL_PEDIDO").setAsFloat(pedido);
  Q_Itens_Pedido.open();
}

void TF_Romaneio_Detalhe_Pedido_Romaneio_Feriado::mostra(db::Dataset& feriados, db::Dataset& feriadosCarga) {
  // The sources live only for this call. The datasets stay the caller's and must outlive the modal
  // loop.
  auto* ds1 = new ui::DataSource(&feriados, this);
  auto* ds2 = new ui::DataSource(&feriadosCarga, this);
  ui_->grdDisponiveis->setDataSource(ds1);
  ui_->grdCarga->setDataSource(ds2);
  showModal();
  // The grids let go of the sources before these are deleted, or they would keep dangling
  // pointers. Without the deletes, each showing would leave two more sources owned by the dialog.
  ui_->grdDisponiveis->setDataSource(nullptr);
  ui_->grdCarga->setDataSource(nullptr);
  delete ds1;
  delete ds2;
}

}  // namespace varno::manifests
