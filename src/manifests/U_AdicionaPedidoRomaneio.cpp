/*
 * Moves orders between the list of available ones and one manifest, then sends the manifest to
 * expedition. FormShow picks the region or team query text and fills Q_Pedidos; the first add
 * creates or chooses a manifest, and an open Q_Pedido_Romaneio marks from then on that one is in
 * progress. Adding, removing and moving write to the database and then reopen queries, so the
 * grids show what was stored. sequencial_romaneio carries the current manifest as text between
 * these steps. The flag carregamento switches query texts, checks and messages between two
 * variants of the screen. RegistraGerarRomaneio installs the entry point the order list calls.
 */
#include "manifests/U_AdicionaPedidoRomaneio.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QDate>
#include <QDateEdit>
#include <QGroupBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <memory>

#include "common/RotinasBanco.h"
#include "common/RotinasTexto.h"
#include "forms/FormParts.h"
#include "forms/U_PesquisaGlobal.h"
#include "lookup/U_ExpedicaoNovoConsultaClienteSefaz.h"
#include "manifests/U_AdicionaPedidoRomaneioCarregamento.h"
#include "manifests/U_AdicionaPedidoRomaneio_Apoio.h"
#include "manifests/U_AdicionaPedidoRomaneio_Sql.h"
#include "manifests/U_MontagemRegras.h"
#include "manifests/U_MovimentoPedido.h"
#include "orders/U_DigitacaoPedido.h"
#include "platform/db/Transacao.h"
#include "platform/ui/Abort.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/FormBinding.h"
#include "platform/ui/Prompts.h"
#include "ui_U_AdicionaPedidoRomaneio.h"

namespace varno::manifests {

using namespace adiciona;

// Does not own the form: RegistraGerarRomaneio sets it while the plain variant is open, and both
// its guard and the destructor put it back to null.
TF_AdicionaPedidoRomaneio* F_AdicionaPedidoRomaneio = nullptr;

namespace {

// Fixed to the Brazilian locale, whatever the machine uses: 1234.5 with three decimals gives
// "1.234,500".
QString formata(double v, int decimais) {
  return QLocale(QLocale::Portuguese, QLocale::Brazil).toString(v, 'f', decimais);
}

QToolButton* botaoBarra(QToolBar* bar, const char* nome, const QString& texto) {
  QToolButton* b = forms::parts::addSpeedButton(bar, QString::fromLatin1(nome), texto, QString());
  b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  return b;
}


db::DateTime dataDe(const QDate& d) { return db::DateTime::fromDate(d.year(), d.month(), d.day()); }

}  // namespace

// The generated form's widgets plus two toolbar buttons that setupUi does not create; these stay
// null until the constructor makes them.
struct TF_AdicionaPedidoRomaneio::Componentes : Ui::AdicionaPedidoRomaneio {
  QToolButton* b_enviar = nullptr;
  QToolButton* b_Romaneio = nullptr;
};

// The names under which the form's controls look for their data sources. The constructor hands
// this map to bindDataControls, so renaming a source in the form means changing it here too.
ui::DataSourceRoles TF_AdicionaPedidoRomaneio::papeis() {
  return {{"DS_Pedidos", &DS_Pedidos}, {"DS_Pedido_Romaneio", &DS_Pedido_Romaneio}};
}

TF_AdicionaPedidoRomaneio::TF_AdicionaPedidoRomaneio(QWidget* parent)
    : forms::TF_Single_Form5(parent),
      Q_Pedidos("Data_Base"),
      DS_Pedidos(&Q_Pedidos, this),
      Q_Pedido_Romaneio("Data_Base"),
      DS_Pedido_Romaneio(&Q_Pedido_Romaneio, this),
      Q_PedidosRegiao("Data_Base"),
      Q_PedidosEquipe("Data_Base"),
      Q_PedidoRegiaoFiltroData("Data_Base"),
      Q_PedidoEquipeFiltroData("Data_Base"),
      ui_(std::make_unique<Componentes>()) {
  setObjectName(QStringLiteral("F_AdicionaPedidoRomaneio"));
  setWindowTitle(QStringLiteral("Adiciona Pedido ao Romaneio"));

  Componentes& c = *ui_;
  c.b_enviar = botaoBarra(ToolBar1, "b_enviar", QString::fromUtf8("&Enviar Expedição"));
  c.b_enviar->setEnabled(false);
  c.b_Romaneio = botaoBarra(ToolBar1, "b_Romaneio", QStringLiteral("Romaneio"));
  c.b_Romaneio->setEnabled(false);

  auto* corpo = new QWidget(this);
  c.setupUi(corpo);
  formLayout()->addWidget(corpo, 1);
  // Comes after setupUi, because the controls to bind must already exist under corpo.
  ui::bindDataControls(corpo, papeis());

  // The columns come before the variant: configuraVariante changes column 12 of DBGrid1, which has
  // to be there by then.
  colunasDasListas();
  configuraVariante();

  // Shared by both lists, whose queries do not have the same fields. findField lets a missing one
  // pass, so a format is set only where the field exists.
  auto formatos = [](db::Dataset& d) {
    if (db::Field* f = d.findField("VALOR_TOTAL")) f->setDisplayFormat(",0.00");
    if (db::Field* f = d.findField("PESO_TOTAL_PEDIDO")) f->setDisplayFormat("###,###0.000");
    if (db::Field* f = d.findField("ORDEM_CARREGAMENTO")) f->setDisplayFormat(kFormatoPosicao);
  };
  Q_Pedidos.afterOpen = [this, formatos](db::Dataset& d) {
    formatos(d);
    atualizaBotoesLista();
  };
  // Filled at the last moment before opening, so the check box counts however the query is
  // reopened: by a sort, a filter or an add. A query text without this parameter is left as it is.
  Q_Pedidos.beforeOpen = [this](db::Dataset&) {
    if (db::Param* p = Q_Pedidos.params().find("VISUALIZA_PEDIDOS_USUARIO"))
      p->setAsFloat(ui_->chkMeusPedidos->isChecked() ? 1 : 0);
  };
  Q_Pedido_Romaneio.afterOpen = [this, formatos](db::Dataset& d) {
    formatos(d);
    atualizaBotoesLista();
  };
  // Whether the current order can move or leave depends on its own row, so the buttons are worked
  // out again at each change of row.
  Q_Pedido_Romaneio.afterScroll = [this](db::Dataset&) { Q_Pedido_RomaneioAfterScroll(); };

  ui::connectGuarded(c.b_Adiciona, &QPushButton::clicked, this, [this](auto&&...) { b_AdicionaClick(); });
  ui::connectGuarded(c.b_Adiciona_Todos, &QPushButton::clicked, this, [this](auto&&...) { b_Adiciona_TodosClick(); });
  ui::connectGuarded(c.b_Remove, &QPushButton::clicked, this, [this](auto&&...) { b_RemoveClick(); });
  ui::connectGuarded(c.b_Remove_Todos, &QPushButton::clicked, this, [this](auto&&...) { b_Remove_TodosClick(); });
  ui::connectGuarded(c.b_Sobe, &QPushButton::clicked, this, [this](auto&&...) { b_SobeClick(); });
  ui::connectGuarded(c.b_Desce, &QPushButton::clicked, this, [this](auto&&...) { b_DesceClick(); });
  ui::connectGuarded(c.b_enviar, &QToolButton::clicked, this, [this](auto&&...) { b_enviarClick(); });
  ui::connectGuarded(c.b_Romaneio, &QToolButton::clicked, this, [this](auto&&...) { b_RomaneioClick(); });
  ui::connectGuarded(c.chkMeusPedidos, &QCheckBox::toggled, this, [this](auto&&...) { chkMeusPedidosClick(); });
  ui::connectGuarded(c.CHK_FiltroData, &QCheckBox::toggled, this, [this](auto&&...) { CHK_FiltroDataClick(); });
  ui::connectGuarded(c.B_Filtrar, &QPushButton::clicked, this, [this](auto&&...) { B_FiltrarClick(); });
  ui::connectGuarded(c.DBGrid1, &ui::DataGrid::cellDoubleClicked, this, [this](auto&&...) { b_AdicionaClick(); });
  // Column 5 is the customer's name in both lists. The signal also fires when this button is
  // switched off, with razao false, so one connection serves both choices. The column is copied,
  // changed and set back so that its other settings stay.
  ui::connectGuarded(c.rbRazaoSocial, &QRadioButton::toggled, this, [this](bool razao) {
    for (ui::DataGrid* g : {ui_->DBGrid1, ui_->DBGrid2}) {
      ui::GridColumn coluna = g->column(5);
      coluna.fieldName = razao ? QStringLiteral("RAZAO_SOCIAL_CLIENTE") : QStringLiteral("FANTASIA");
      coluna.title = razao ? QString::fromUtf8("Razão Social") : QStringLiteral("Nome Fantasia");
      g->setColumn(5, coluna);
    }
  });
  c.DBGrid1->onTitleClick = [this](int column) { OrdenaColuna(Q_Pedidos, ui_->DBGrid1, column); };
  // The row order of this grid is what renumeraRomaneio passes on as the loading order, so sorting
  // it goes beyond display. Without carregamento a title click here does nothing.
  c.DBGrid2->onTitleClick = [this](int column) {
    if (carregamento) OrdenaColuna(Q_Pedido_Romaneio, ui_->DBGrid2, column);
  };
  onShow = [this] { FormShow(); };
  onCloseQuery = [this](bool& canClose) { FormCloseQuery(canClose); };
  setWindowState(windowState() | Qt::WindowMaximized);
}

// The lists' run-time columns; whole rows are selected.
void TF_AdicionaPedidoRomaneio::colunasDasListas() {
  // Two column positions are used by number elsewhere: 5, the customer's name in both lists, and
  // 12 of DBGrid1, the commission type that configuraVariante hides. Inserting a column before
  // them shifts those uses; adding one at the end does not.
  ui::DataGrid* DBGrid1 = ui_->DBGrid1;
  ui::DataGrid* DBGrid2 = ui_->DBGrid2;
  DBGrid1->addColumn(ui::readOnlyColumn("NUMERO_PEDIDO", QStringLiteral("Pedido"), 70));
  DBGrid1->addColumn(ui::readOnlyColumn("DATA_EMISSAO", QString::fromUtf8("Emissão"), 80));
  DBGrid1->addColumn(ui::readOnlyColumn("DATA_ENTREGA", QStringLiteral("Entrega"), 80));
  DBGrid1->addColumn(ui::readOnlyColumn("VALOR_TOTAL", QStringLiteral("Valor"), 90));
  DBGrid1->addColumn(ui::readOnlyColumn("CODIGO_CLIENTE", QString::fromUtf8("Código"), 60));
  DBGrid1->addColumn(ui::readOnlyColumn("FANTASIA", QStringLiteral("Nome Fantasia Cliente"), 160));
  DBGrid1->addColumn(ui::readOnlyColumn("LOCAL_ENTREGA", QStringLiteral("Local de Entrega"), 220));
  DBGrid1->addColumn(ui::readOnlyColumn("FRETE", QStringLiteral("Frete"), 50));
  DBGrid1->addColumn(ui::readOnlyColumn("CEP", QStringLiteral("CEP"), 80));
  DBGrid1->addColumn(ui::readOnlyColumn("CIDADE", QStringLiteral("Cidade"), 120));
  DBGrid1->addColumn(ui::readOnlyColumn("UF", QStringLiteral("UF"), 30));
  DBGrid1->addColumn(ui::readOnlyColumn("BAIRRO", QStringLiteral("Bairro"), 120));
  DBGrid1->addColumn(ui::readOnlyColumn("DESCRICAO_COMPOSICAO", QString::fromUtf8("Tipo Comissão"), 90));
  DBGrid1->addColumn(ui::readOnlyColumn("DATA_EMBARQUE", QString::fromUtf8("Previsão Embarque"), 100));
  DBGrid1->addColumn(ui::readOnlyColumn("PESO_TOTAL_PEDIDO", QStringLiteral("Peso Pedido"), 80));

  DBGrid2->addColumn(ui::readOnlyColumn("ORDEM_CARREGAMENTO", QStringLiteral("Ord."), 40));
  DBGrid2->addColumn(ui::readOnlyColumn("NUMERO_PEDIDO", QStringLiteral("Pedido"), 70));
  DBGrid2->addColumn(ui::readOnlyColumn("DATA_EMISSAO", QString::fromUtf8("Emissão"), 80));
  DBGrid2->addColumn(ui::readOnlyColumn("VALOR_TOTAL", QStringLiteral("Valor"), 90));
  DBGrid2->addColumn(ui::readOnlyColumn("CODIGO_CLIENTE", QString::fromUtf8("Código"), 60));
  DBGrid2->addColumn(ui::readOnlyColumn("FANTASIA", QStringLiteral("Nome Fantasia Cliente"), 160));
  DBGrid2->addColumn(ui::readOnlyColumn("LOCAL_ENTREGA", QStringLiteral("Local de Entrega"), 220));
  DBGrid2->addColumn(ui::readOnlyColumn("FRETE", QStringLiteral("Frete"), 50));
  DBGrid2->addColumn(ui::readOnlyColumn("DATA_EMBARQUE", QString::fromUtf8("Previsão Embarque"), 100));
  DBGrid2->addColumn(ui::readOnlyColumn("CIDADE", QStringLiteral("Cidade"), 120));
  DBGrid2->addColumn(ui::readOnlyColumn("UF", QStringLiteral("UF"), 30));
  DBGrid2->addColumn(ui::readOnlyColumn("BAIRRO", QStringLiteral("Bairro"), 120));
  DBGrid2->addColumn(ui::readOnlyColumn("PESO_TOTAL_PEDIDO", QStringLiteral("Peso Pedido"), 80));
  for (ui::DataGrid* g : {DBGrid1, DBGrid2}) {
    g->setReadOnly(true);
    g->setRowSelect(true);
    // Extended selection lets one click of add or remove act on several rows; pedidosSelecionados
    // and pedidosRomaneioSelecionados read the result.
    g->view()->setSelectionMode(QAbstractItemView::ExtendedSelection);
    g->view()->setSelectionBehavior(QAbstractItemView::SelectRows);
  }
}

TF_AdicionaPedidoRomaneio::~TF_AdicionaPedidoRomaneio() {
  // The global is cleared only when it points at this instance, so destroying another form leaves
  // it alone.
  if (F_AdicionaPedidoRomaneio == this) F_AdicionaPedidoRomaneio = nullptr;
}

// Writes the query texts from scratch, so a sort or an order restriction put into them before is
// lost. Texts and column visibility depend on the value carregamento has at this moment; after
// changing the flag this has to run again, and before FormShow copies a text.
void TF_AdicionaPedidoRomaneio::configuraVariante() {
  // The first argument chooses region (true) or team (false), the second the text with the extra
  // date range of CHK_FiltroData.
  Q_PedidosRegiao.sql().setText(adiciona_sql::pedidos(true, false, carregamento));
  Q_PedidosEquipe.sql().setText(adiciona_sql::pedidos(false, false, carregamento));
  Q_PedidoRegiaoFiltroData.sql().setText(adiciona_sql::pedidos(true, true, carregamento));
  Q_PedidoEquipeFiltroData.sql().setText(adiciona_sql::pedidos(false, true, carregamento));
  Q_Pedido_Romaneio.sql().setText(adiciona_sql::pedidosRomaneio(carregamento));
  ui_->chkMeusPedidos->setVisible(!carregamento);
  ui_->DBGrid1->setColumn(12, [&] {
    ui::GridColumn c = ui_->DBGrid1->column(12);
    c.visible = !carregamento;
    return c;
  }());
}

// ------------------------------------------------------------------ helpers

db::Value TF_AdicionaPedidoRomaneio::periodoInicial() const {
  // The start of the period the order list is showing, so both screens cover the same dates. With
  // carregamento it comes from the list's own date, otherwise from the DATA parameter of its main
  // query; if that query has no such parameter, the result is null.
  orders::TF_DigitacaoPedido& l = lista();
  if (carregamento) return db::Value(dataDe(l.dataInicial()));
  db::Param* p = l.MainTable.params().find("DATA");
  return p ? p->value() : db::Value();
}

db::Value TF_AdicionaPedidoRomaneio::periodoFinal() const {
  // The end of the same period, found the same way, with DATA_FINAL as the parameter.
  orders::TF_DigitacaoPedido& l = lista();
  if (carregamento) return db::Value(dataDe(l.dataFinal()));
  db::Param* p = l.MainTable.params().find("DATA_FINAL");
  return p ? p->value() : db::Value();
}

// FIsRegiao has to match the text now in Q_Pedidos: the region text is filtered by a number, the
// team text by a trimmed code. FormShow sets the flag and the text together, and B_FiltrarClick
// picks its text by the flag.
void TF_AdicionaPedidoRomaneio::DefineParametrosPedidos() {
  orders::TF_DigitacaoPedido& l = lista();
  Q_Pedidos.paramByName("CODIGO_EMPRESA").setAsFloat(l.empresaSelecionada());
  Q_Pedidos.paramByName("DATA").setValue(periodoInicial());
  Q_Pedidos.paramByName("DATA_FINAL").setValue(periodoFinal());
  if (FIsRegiao)
    Q_Pedidos.paramByName("SEQUENCIAL_REGIAO_VENDA").setAsFloat(l.RegVenda().toLongLong());
  else
    Q_Pedidos.paramByName("CODIGO_EQUIPE_VENDA").setAsString(l.EqpVenda().trimmed().toStdString());
}

// The one way the available orders are loaded after a change of text or data: close, fill the
// parameters, open. Callers put the wanted text in Q_Pedidos first.
void TF_AdicionaPedidoRomaneio::abrePedidos() {
  Q_Pedidos.close();
  // Both conditions are needed. Ticking the box does not change the query text, so until B_Filtrar
  // is pressed the text may still lack the range parameters, and they must not be filled.
  if (ui_->CHK_FiltroData->isChecked() && Q_Pedidos.params().find("DATA_INICIAL_FILTRO")) {
    Q_Pedidos.paramByName("DATA_INICIAL_FILTRO").setValue(db::Value(dataDe(ui_->EDT_DataInicial->date())));
    Q_Pedidos.paramByName("DATA_FINAL_FILTRO").setValue(db::Value(dataDe(ui_->EDT_DataFinal->date())));
  }
  DefineParametrosPedidos();
  Q_Pedidos.open();
}

// Reloads the orders of the manifest in sequencial_romaneio and the count beside them. An empty
// sequencial_romaneio reads as 0.
void TF_AdicionaPedidoRomaneio::abrePedidosRomaneio() {
  Q_Pedido_Romaneio.close();
  Q_Pedido_Romaneio.paramByName("CODIGO_EMPRESA").setAsFloat(lista().empresaSelecionada());
  Q_Pedido_Romaneio.paramByName("ROMANEIO").setAsFloat(sequencial_romaneio.toDouble());
  Q_Pedido_Romaneio.open();
  // The count is taken from a field of the current row, so an empty result has nowhere to read it
  // from and gets its "0" here.
  ui_->Label4->setText(Q_Pedido_Romaneio.isEmpty()
                      ? QStringLiteral("0")
                      : chave(Q_Pedido_Romaneio.fieldByName("QUANTIDADE_REGISTROS").asFloat()));
  // Runs after the open because atualizaBotoesLista, called from afterOpen, enables the remove
  // buttons for any non-empty list; this narrows them by the current row and also switches the
  // arrows off when the list is empty.
  Q_Pedido_RomaneioAfterScroll();
}

// Looks only at whether each list is open and has rows. A closed query counts as empty, so this
// can be called at any time.
void TF_AdicionaPedidoRomaneio::atualizaBotoesLista() {
  const bool disponiveis = Q_Pedidos.active() && !Q_Pedidos.isEmpty();
  const bool noRomaneio = Q_Pedido_Romaneio.active() && !Q_Pedido_Romaneio.isEmpty();
  ui_->b_Adiciona->setEnabled(disponiveis);
  ui_->b_Adiciona_Todos->setEnabled(disponiveis);
  ui_->b_Remove->setEnabled(noRomaneio);
  ui_->b_Remove_Todos->setEnabled(noRomaneio);
}

// Gives 0 while no manifest is chosen, since an empty text converts to 0.
double TF_AdicionaPedidoRomaneio::romaneioAtual() const { return sequencial_romaneio.toDouble(); }

// Both conditions must hold: an order with COMPOSICAO "R" but a QTDE_MARCHANT of 0 is treated as
// an ordinary one.
bool TF_AdicionaPedidoRomaneio::ehMarchant(int row) const {
  return Q_Pedidos.fieldByName("COMPOSICAO").asStringAt(row) == "R" && valorAt(Q_Pedidos, "QTDE_MARCHANT", row) > 0;
}

// Finds the zero-based row of an order by its key, or -1 when the order is not in the list. The
// comparison is exact, which suits whole-number keys.
int TF_AdicionaPedidoRomaneio::linhaPedido(double k) const {
  for (int r = 0; r < Q_Pedidos.recordCount(); ++r)
    if (valorAt(Q_Pedidos, "SEQUENCIAL_PEDIDO", r) == k) return r;
  return -1;
}

QString TF_AdicionaPedidoRomaneio::mensagemMarchantAberto() const {
  return carregamento ? QStringLiteral("O Romaneio já possui um represente Marchant. Crie um novo Romaneio!! ")
                      : QStringLiteral("O Romaneio já possui um representante Marchant. Crie um novo Romaneio!! ");
}

namespace {
// Selects by order key and not by row number, because a reopened query may put an order on another
// row. The old selection goes first, even if the dataset turns out to be closed; keys that are not
// in the list are passed over.
void seleciona(ui::DataGrid* g, const std::vector<double>& chaves) {
  QItemSelectionModel* sm = g->view()->selectionModel();
  sm->clearSelection();
  db::Dataset* d = g->dataset();
  if (!d || !d->active()) return;
  const db::Field& f = d->fieldByName("SEQUENCIAL_PEDIDO");
  for (double k : chaves)
    for (int r = 0; r < d->recordCount(); ++r)
      if (f.asFloatAt(r) == k)
        sm->select(g->view()->model()->index(r, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
}
// Returns the keys in the order the selection model gives them, which need not be the grid's. Rows
// beyond the record count are dropped, and a closed dataset gives an empty list.
std::vector<double> selecionados(const ui::DataGrid* g) {
  std::vector<double> out;
  db::Dataset* d = g->dataset();
  if (!d || !d->active()) return out;
  const db::Field& f = d->fieldByName("SEQUENCIAL_PEDIDO");
  for (const QModelIndex& i : g->view()->selectionModel()->selectedRows())
    if (i.row() < d->recordCount()) out.push_back(f.asFloatAt(i.row()));
  return out;
}
}  // namespace

void TF_AdicionaPedidoRomaneio::selecionaPedidos(const std::vector<double>& c) { seleciona(ui_->DBGrid1, c); }
void TF_AdicionaPedidoRomaneio::selecionaPedidosRomaneio(const std::vector<double>& c) { seleciona(ui_->DBGrid2, c); }
std::vector<double> TF_AdicionaPedidoRomaneio::pedidosSelecionados() const { return selecionados(ui_->DBGrid1); }
std::vector<double> TF_AdicionaPedidoRomaneio::pedidosRomaneioSelecionados() const {
  return selecionados(ui_->DBGrid2);
}

// ------------------------------------------------------------------ title-click sort

std::string OrdenaTexto(const std::string& sql, const QString& campo) {
  // Replaces the sort of a query text. Everything from the ORDER BY marker line on is cut and a
  // new marker and clause are added, so sorting by CEP and then by UF leaves just ORDER BY "UF". A
  // text without the marker is kept whole, so it must not carry an ORDER BY of its own. The sort
  // is ascending; clicking the same title again does not reverse it.
  QStringList linhas = QString::fromStdString(sql).split('\n');
  int corte = -1;
  for (int i = 0; i < linhas.size(); ++i)
    if (linhas[i].contains(QLatin1String("/* Clausula ORDER BY */"))) {
      corte = i;
      break;
    }
  if (corte >= 0) {
    linhas = linhas.mid(0, corte);
  } else {
    linhas << QStringLiteral("/* Clausula WHERE */");
  }
  linhas << QStringLiteral("/* Clausula ORDER BY */") << "ORDER BY \"" + campo + "\"";
  return linhas.join('\n').toStdString();
}

void TF_AdicionaPedidoRomaneio::OrdenaColuna(db::Query& q, ui::DataGrid* grid, int column) {
  if (column < 0 || column >= grid->columnCount()) return;
  // only a field of the grid's own columns reaches the text
  const QString campo = grid->column(column).fieldName;
  // The name goes between double quotes in the SQL, so it must be a plain upper-case identifier:
  // "PESO_TOTAL_PEDIDO" passes, while a name with a quote, a blank or a lower-case letter leaves
  // the query untouched.
  static const QRegularExpression identificador(QStringLiteral("^[A-Z_][A-Z0-9_]*$"));
  if (!identificador.match(campo).hasMatch()) return;
  // Noted before closing, so that a list that was not open yet only gets its new text and is not
  // loaded by a title click.
  const bool aberto = q.active();
  q.close();
  q.sql().setText(OrdenaTexto(q.sql().text(), campo));
  if (aberto) q.open();
}

// ------------------------------------------------------------------ show

void TF_AdicionaPedidoRomaneio::FormShow() {
  existe_romaneio = false;
  FIsRegiao = false;
  FIsEquipe = false;
  orders::TF_DigitacaoPedido& l = lista();
  db::Query* origem = nullptr;
  // Only "R" means region; other values, an empty one included, lead to the team query.
  if (vFiltro_digitacao_pedido != QLatin1String("R")) {
    origem = &Q_PedidosEquipe;
    FIsEquipe = true;
  } else {
    origem = &Q_PedidosRegiao;
    FIsRegiao = true;
  }
  // Kept as the text to go back to. It already holds the order restriction RegistraGerarRomaneio
  // may have put in, but no sort and no date range.
  FSQLRomaneio = QString::fromStdString(origem->sql().text());
  Q_Pedidos.close();
  Q_Pedidos.sql().setText(origem->sql().text());
  if (!carregamento) {
    // a list restricted to the order list's orders is not also restricted by issue date
    const db::Value filtra = db::scalar("select max(1) filtrar_por_pedido from varno.clausula_in where chave = 2");
    // max(1) gives 1 if any row has key 2 and null if there is none, so FILTRAR_DATA becomes 0
    // with a list of orders and 1 without.
    Q_Pedidos.paramByName("FILTRAR_DATA").setAsFloat(!filtra.isNull() && filtra.asFloat() == 1 ? 0 : 1);
  }
  if (!l.Q_VerificaPermissao.active()) l.BuscaPermissaoUsuario();
  // A user restricted to their own orders gets the box ticked and locked below; for others it
  // starts unticked and free. The carregamento variant does not apply this permission.
  const bool soMeus = !carregamento && !l.Q_VerificaPermissao.isEmpty() &&
                      l.Q_VerificaPermissao.fieldByName("VISUALIZA_PEDIDOS_USUARIO").asFloat() == 1;
  {
    // setChecked would otherwise fire toggled and run chkMeusPedidosClick, loading the list once
    // before abrePedidos does it below.
    const QSignalBlocker bloqueio(ui_->chkMeusPedidos);
    ui_->chkMeusPedidos->setChecked(soMeus);
    ui_->chkMeusPedidos->setEnabled(!soMeus);
  }
  abrePedidos();
  AtualizaBotaoRomaneio();
  ui_->EDT_DataInicial->setEnabled(ui_->CHK_FiltroData->isChecked());
  ui_->EDT_DataFinal->setEnabled(ui_->CHK_FiltroData->isChecked());
  ui_->B_Filtrar->setEnabled(ui_->CHK_FiltroData->isChecked());
}

// Offers the manifest button when the database user has a manifest marked as seen by them and not
// yet sent. One row is enough to know, hence ROWNUM = 1.
void TF_AdicionaPedidoRomaneio::AtualizaBotaoRomaneio() {
  const bool pendente =
      !db::scalar("SELECT 1 FROM varno_ven.romaneio WHERE usuario_visto = USER AND expedido = 0 AND ROWNUM = 1")
           .isNull();
  ui_->b_Romaneio->setEnabled(pendente);
  // A widget placed in a QToolBar is shown or hidden through its action, so the action that holds
  // the button has to be found first.
  for (QAction* a : ToolBar1->actions())
    if (ToolBar1->widgetForAction(a) == ui_->b_Romaneio) a->setVisible(pendente);
}

// Sets the six buttons to one common state and so overrides what the current row had decided; call
// it after the manifest's list has been opened, since opening sets them again.
void TF_AdicionaPedidoRomaneio::BloqueiaRomaneioRoteirizado(double romaneio) {
  const bool bloqueia = romaneioRoteirizadoBloqueado(romaneio, nullptr);
  for (QPushButton* b :
       {ui_->b_Adiciona_Todos, ui_->b_Adiciona, ui_->b_Remove_Todos, ui_->b_Remove, ui_->b_Sobe, ui_->b_Desce})
    b->setEnabled(!bloqueia);
}

void TF_AdicionaPedidoRomaneio::ReposicionaRegistro() {
  // The key is taken before the reload, because the reopened query no longer stands on the same
  // row. Locating by key follows the order to its new place: moved from position 3 to 2, it is
  // still the current one.
  const db::Value atual = Q_Pedido_Romaneio.active() && !Q_Pedido_Romaneio.isEmpty()
                              ? Q_Pedido_Romaneio.fieldByName("SEQUENCIAL_PEDIDO").value()
                              : db::Value();
  abrePedidosRomaneio();
  if (!atual.isNull()) Q_Pedido_Romaneio.locate("SEQUENCIAL_PEDIDO", atual);
}

void TF_AdicionaPedidoRomaneio::renumeraRomaneio() {
  // The keys are copied from the grid, top to bottom, before anything is written. The rows on show
  // are thus the wanted order: a grid listing orders 40, 10, 30 passes them on in that sequence.
  // The list is then read again to show the stored positions.
  std::vector<double> ordemGrid;
  for (int r = 0; r < Q_Pedido_Romaneio.recordCount(); ++r)
    ordemGrid.push_back(valorAt(Q_Pedido_Romaneio, "SEQUENCIAL_PEDIDO", r));
  RenumeraRomaneioNaOrdem(romaneioAtual(), ordemGrid);
  abrePedidosRomaneio();
}

// Rebuilds clausula_in from the manifest's rows and asks the database for their total weight.
// Orders 10 and 20 give clausula_in "10,20" but reach the query as the parameters :P0 and :P1,
// each bound to its key.
void TF_AdicionaPedidoRomaneio::atualizaPeso() {
  clausula_in.clear();
  db::ParamValues valores;
  QStringList marcas;
  for (int r = 0; r < Q_Pedido_Romaneio.recordCount(); ++r) {
    const double k = valorAt(Q_Pedido_Romaneio, "SEQUENCIAL_PEDIDO", r);
    clausula_in += (clausula_in.isEmpty() ? QString() : QStringLiteral(",")) + chave(k);
    const std::string nome = "P" + std::to_string(r);
    marcas << ":" + QString::fromStdString(nome);
    valores.emplace_back(nome, db::Value(k));
  }
  double peso = 0;
  // With no orders the list of parameters would be empty, which is not valid in an SQL IN, so the
  // query is skipped and the label shows a weight of zero.
  if (!valores.empty()) {
    const std::string lista = marcas.join(", ").toStdString();
    const std::string sql = adiciona_sql::pesoPedidos(carregamento, lista);
    peso = db::scalar(sql, valores).asFloat();
  }
  ui_->Label5->setText(formata(peso, 3) + " KG");
}

// Returns the right side to the state without a manifest. Closing the query is the essential step:
// b_AdicionaClick takes a closed Q_Pedido_Romaneio as the sign to create or choose a manifest, and
// clears sequencial_romaneio itself at that point.
void TF_AdicionaPedidoRomaneio::limpaLadoRomaneio() {
  Q_Pedido_Romaneio.close();
  ui_->Label4->setText(QStringLiteral("0"));
  ui_->Label5->setText(QStringLiteral("0.000"));
  ui_->GroupBox2->setTitle(QStringLiteral("Romaneio"));
  B_Sair->setEnabled(true);
  ui_->b_enviar->setEnabled(false);
  ui_->b_Romaneio->setEnabled(false);
  for (QAction* a : ToolBar1->actions())
    if (ToolBar1->widgetForAction(a) == ui_->b_Romaneio) a->setVisible(false);
  atualizaBotoesLista();
}

// ------------------------------------------------------------------ adding

void TF_AdicionaPedidoRomaneio::AdicionaPedidos(const std::vector<double>& chaves) {
  // Starts at the highest position stored, 0 for a manifest without orders, and grows by one for
  // each order below: a maximum of 4 and two new orders leave it at 6.
  ordem_carregamento = static_cast<int>(
      db::scalar("SELECT NVL(MAX(ORDEM_CARREGAMENTO), 0) FROM VARNO_VEN.PEDIDO WHERE SEQUENCIAL_ROMANEIO = :ROMANEIO",
                 {{"ROMANEIO", romaneioAtual()}})
          .asFloat());
  sequencialPedidosIncluir.clear();
  count = 0;
  // Positions are given under the manifest's lock as each order goes on, never from this
  // count: another user may be adding to the same manifest.
  for (double k : chaves) {
    clausula_in += (clausula_in.isEmpty() ? QString() : QStringLiteral(",")) + chave(k);
    sequencialPedidosIncluir.push_back(k);
    ++count;
    ++ordem_carregamento;
  }
  if (carregamento)
    IncluiPedidosRomaneioCarregamento(sequencialPedidosIncluir, sequencial_romaneio);
  else
    IncluiPedidosRomaneio(sequencialPedidosIncluir, sequencial_romaneio);
  // Both lists are read again, since the orders have just changed sides. The manifest's list must
  // be fresh before renumeraRomaneio, which takes its sequence from the rows in it.
  abrePedidos();
  abrePedidosRomaneio();
  // With existe_romaneio set, as abreRomaneio does, the positions already stored are kept and the
  // new orders are not followed by a renumbering.
  if (!existe_romaneio) renumeraRomaneio();
}

// Splits the selection into Marchant orders and ordinary ones, because a Marchant order has to be
// alone on its manifest. What follows depends on whether a manifest is already open; both ways end
// in AdicionaPedidos.
void TF_AdicionaPedidoRomaneio::b_AdicionaClick() {
  const std::vector<double> sel = pedidosSelecionados();
  if (sel.empty()) {
    ui::prompts().message(ui::MsgKind::Error, kMsgSelecione);
    return;
  }
  std::vector<double> marchant, outros;
  QString chavesMarchant;
  for (double k : sel) {
    const int r = linhaPedido(k);
    // An order no longer found in the list has row -1 and is handled as an ordinary one.
    if (r >= 0 && ehMarchant(r)) {
      marchant.push_back(k);
      chavesMarchant += chave(k) + ", ";
    } else {
      outros.push_back(k);
    }
  }
  const QString msgMarchantOutros =
      QString::fromUtf8(" É necessário criar um Romaneio para cada Pedido de Representante do tipo Marchant! Os "
                        "pedidos: ") +
      chavesMarchant + QString::fromUtf8("não serão incluidos no romaneio!");
  // With carregamento a Marchant order passes only when it is the whole selection. Two of them, or
  // one next to an ordinary order, stop the whole addition.
  if (carregamento && !marchant.empty() && !(marchant.size() == 1 && outros.empty())) {
    ui::prompts().message(ui::MsgKind::Error, kMsgMarchant);
    return;
  }
  // No manifest is in progress, so what is left of an earlier one is cleared before
  // CriaOuEscolheRomaneio sets the new one.
  if (!Q_Pedido_Romaneio.active()) {
    ordem = 1;
    sequencial_romaneio.clear();
    codigo_empresa = 0;
    clausula_in.clear();
    if (marchant.size() > 1 && outros.empty()) {
      ui::prompts().message(ui::MsgKind::Error, kMsgMarchant);
      return;
    }
    if (!marchant.empty() && !outros.empty())
      ui::prompts().message(ui::MsgKind::Information, msgMarchantOutros);
    // The ordinary orders win when there are any. One Marchant order with two ordinary ones: the
    // message names the first and the two others go on. A single Marchant order alone goes on by
    // itself.
    const std::vector<double>& usar = outros.empty() ? marchant : outros;
    const int r = linhaPedido(usar.front());
    // Rows count from 0 and record numbers from 1, hence the + 1. The current record is put on the
    // first order to be added before CriaOuEscolheRomaneio runs.
    if (r >= 0) Q_Pedidos.setRecNo(r + 1);
    CriaOuEscolheRomaneio();
    ui_->GroupBox2->setTitle(QString::fromUtf8(" Romaneio Número - ") + sequencial_romaneio);
    AdicionaPedidos(usar);
  } else {
    // A manifest that already holds a Marchant order takes nothing more, not even ordinary orders.
    if (!Q_Pedido_Romaneio.isEmpty() && Q_Pedido_Romaneio.fieldByName("MARCHANT").asFloat() > 0) {
      ui::prompts().message(ui::MsgKind::Information, mensagemMarchantAberto());
      return;
    }
    // On an open manifest the Marchant orders are left out with a message; if the selection had
    // nothing else, there is nothing to add.
    if (!marchant.empty()) {
      ui::prompts().message(ui::MsgKind::Information, msgMarchantOutros);
      if (outros.empty()) return;
    }
    AdicionaPedidos(outros);
  }
  atualizaPeso();
  // From here on the manifest has to be sent or emptied before B_Sair is available again.
  B_Sair->setEnabled(false);
  ui_->b_enviar->setEnabled(true);
}

void TF_AdicionaPedidoRomaneio::b_Adiciona_TodosClick() {
  // Reloaded first, so that "all" means the orders available now and not those of an older load.
  abrePedidos();
  if (Q_Pedidos.isEmpty()) return;
  if (carregamento && Q_Pedidos.fieldByName("QTDE_MARCHANT").asFloat() > 1) {
    ui::prompts().message(ui::MsgKind::Error, kMsgMarchant);
    return;
  }
  std::vector<double> todos;
  for (int r = 0; r < Q_Pedidos.recordCount(); ++r) todos.push_back(valorAt(Q_Pedidos, "SEQUENCIAL_PEDIDO", r));
  // Without a manifest the whole list is selected and sent through b_AdicionaClick, which does the
  // Marchant split and creates or chooses the manifest.
  if (!Q_Pedido_Romaneio.active()) {
    selecionaPedidos(todos);
    b_AdicionaClick();
    return;
  }
  if (!Q_Pedido_Romaneio.isEmpty() && Q_Pedido_Romaneio.fieldByName("MARCHANT").asFloat() > 0) {
    ui::prompts().message(ui::MsgKind::Information, mensagemMarchantAberto());
    return;
  }
  std::vector<double> outros;
  QString chavesMarchant;
  for (int r = 0; r < Q_Pedidos.recordCount(); ++r) {
    if (ehMarchant(r))
      chavesMarchant += chave(valorAt(Q_Pedidos, "SEQUENCIAL_PEDIDO", r)) + ", ";
    else
      outros.push_back(valorAt(Q_Pedidos, "SEQUENCIAL_PEDIDO", r));
  }
  if (ehMarchant(0)) {
    ui::prompts().message(
        ui::MsgKind::Information,
        QString::fromUtf8(" É necessário criar um Romaneio para cada Pedido de Representante do tipo Marchant! Os "
                          "pedidos: ") +
            chavesMarchant + QString::fromUtf8("não serão incluidos no romaneio!"));
    if (outros.empty()) return;
  }
  // every order goes through the same checks as a single one (overdue customer, inclusion user)
  AdicionaPedidos(outros);
  atualizaPeso();
  B_Sair->setEnabled(false);
  ui_->b_enviar->setEnabled(true);
}

// ------------------------------------------------------------------ removing

void TF_AdicionaPedidoRomaneio::b_RemoveClick() {
  // The rows under key 0 are cleared before the removal as well as after it, so nothing left from
  // an earlier use is taken along.
  if (!carregamento) common::LimpaClausulaIn(0);
  // Clears the key 0 rows on each way out: the early return, an exception or the normal end. A
  // failure of the clearing itself is swallowed, because an exception leaving a destructor would
  // end the program.
  struct Limpa {
    bool on;
    ~Limpa() {
      if (on) try {
          common::LimpaClausulaIn(0);
        } catch (...) {
        }
    }
  } limpa{!carregamento};
  const std::vector<double> sel = pedidosRomaneioSelecionados();
  if (sel.empty()) {
    ui::prompts().message(ui::MsgKind::Error, kMsgSelecione);
    return;
  }
  removePedidos(sel, false);
  // Asked after the removal. Orders that remain have their weight and positions worked out again;
  // a manifest left without orders is dropped and the screen goes back to its starting state.
  if (!Q_Pedido_Romaneio.isEmpty()) {
    atualizaPeso();
    renumeraRomaneio();
  } else {
    excluiRomaneioVazio();
    limpaLadoRomaneio();
  }
}

void TF_AdicionaPedidoRomaneio::b_Remove_TodosClick() {
  if (!Q_Pedido_Romaneio.active()) return;
  if (!carregamento) common::LimpaClausulaIn(0);
  // With carregamento, orders that already have a dispatched quantity stay: of three orders with
  // quantities 0, 5 and 0, the first and third are removed. Without it every order is taken.
  std::vector<double> todos;
  for (int r = 0; r < Q_Pedido_Romaneio.recordCount(); ++r)
    if (!carregamento || valorAt(Q_Pedido_Romaneio, "QDTE_EXPEDIDO", r) <= 0)
      todos.push_back(valorAt(Q_Pedido_Romaneio, "SEQUENCIAL_PEDIDO", r));
  // A failure still resets the right side and clears the key 0 rows, then goes on to the caller.
  // FormCloseQuery depends on that: the exception is what keeps the form open.
  try {
    removePedidos(todos, carregamento);
  } catch (...) {
    limpaLadoRomaneio();
    if (!carregamento) common::LimpaClausulaIn(0);
    throw;
  }
  // Orders kept because of their dispatched quantity keep the manifest too; in that case only the
  // screen is reset.
  if (Q_Pedido_Romaneio.isEmpty()) excluiRomaneioVazio();
  limpaLadoRomaneio();
  if (!carregamento) common::LimpaClausulaIn(0);
}

// ------------------------------------------------------------------ loading order

void TF_AdicionaPedidoRomaneio::moveOrdem(bool adianta) {
  // The move is done in the database by one block, chosen by direction and bound to the keys of
  // the current row. The list is then reloaded and the same order made current again, so repeated
  // clicks keep moving it.
  if (!Q_Pedido_Romaneio.active() || Q_Pedido_Romaneio.isEmpty()) return;
  const std::string bloco = adiciona_sql::moveOrdemCarregamento(adianta);
  db::exec(bloco, {{"SEQUENCIAL_ROMANEIO", Q_Pedido_Romaneio.fieldByName("SEQUENCIAL_ROMANEIO").value()},
                   {"SEQUENCIAL_PEDIDO", Q_Pedido_Romaneio.fieldByName("SEQUENCIAL_PEDIDO").value()}});
  ReposicionaRegistro();
}

// Up means an earlier position, towards 1; Q_Pedido_RomaneioAfterScroll switches the button off
// once the order is there.
void TF_AdicionaPedidoRomaneio::b_SobeClick() { moveOrdem(true); }
void TF_AdicionaPedidoRomaneio::b_DesceClick() { moveOrdem(false); }

void TF_AdicionaPedidoRomaneio::Q_Pedido_RomaneioAfterScroll() {
  if (!Q_Pedido_Romaneio.active() || Q_Pedido_Romaneio.isEmpty()) {
    ui_->b_Sobe->setEnabled(false);
    ui_->b_Desce->setEnabled(false);
    return;
  }
  // A dispatched quantity on the current order locks both remove buttons, including the one for
  // all orders.
  const bool livre = Q_Pedido_Romaneio.fieldByName("QDTE_EXPEDIDO").asFloat() <= 0;
  ui_->b_Remove->setEnabled(livre);
  ui_->b_Remove_Todos->setEnabled(livre);
  // Every row is scanned because the grid may be sorted by another column, so the last row need
  // not hold the last position. With positions 1, 2 and 3, the order at 1 can only go down and the
  // one at 3 only up; a single order at 1 can do neither.
  double maior = 0;
  for (int r = 0; r < Q_Pedido_Romaneio.recordCount(); ++r)
    maior = std::max(maior, valorAt(Q_Pedido_Romaneio, "ORDEM_CARREGAMENTO", r));
  const double atual = Q_Pedido_Romaneio.fieldByName("ORDEM_CARREGAMENTO").asFloat();
  ui_->b_Sobe->setEnabled(atual != 1);
  ui_->b_Desce->setEnabled(atual != maior);
}

// ------------------------------------------------------------------ manifest of the user

void TF_AdicionaPedidoRomaneio::abreRomaneio(double romaneio) {
  // Comes before any state is changed, so an exception here leaves the manifest now on screen as
  // it was.
  ValidaRomaneioRoteirizado(romaneio);
  sequencial_romaneio = chave(romaneio);
  // Set before any order is added, so that AdicionaPedidos leaves the stored positions of this
  // manifest alone.
  existe_romaneio = true;
  registraRomaneioVisto();
  abrePedidosRomaneio();
  ui_->GroupBox2->setTitle(QString::fromUtf8(" Romaneio Número - ") + sequencial_romaneio);
  atualizaPeso();
  // After abrePedidosRomaneio on purpose: opening the list sets the same buttons by row and would
  // undo the block.
  BloqueiaRomaneioRoteirizado(romaneio);
  B_Sair->setEnabled(false);
  ui_->b_enviar->setEnabled(true);
}

void TF_AdicionaPedidoRomaneio::b_RomaneioClick() {
  std::unique_ptr<forms::TF_PesquisaGlobal> busca(new forms::TF_PesquisaGlobal(this));
  busca->Query.sql().setText(adiciona_sql::romaneiosDoUsuario());
  busca->ResultField = 1;
  const db::Value escolhido = busca->Open();
  // A null result means no manifest was chosen, and the screen stays as it is.
  if (escolhido.isNull()) return;
  abreRomaneio(escolhido.asFloat());
}

// ------------------------------------------------------------------ sending

void TF_AdicionaPedidoRomaneio::b_enviarClick() {
  orders::TF_DigitacaoPedido& l = lista();
  // The key comes from the row on show when there is one; otherwise from sequencial_romaneio,
  // which gives 0 if no manifest is chosen.
  const double romaneio = Q_Pedido_Romaneio.active() && !Q_Pedido_Romaneio.isEmpty()
                              ? Q_Pedido_Romaneio.fieldByName("SEQUENCIAL_ROMANEIO").asFloat()
                              : romaneioAtual();
  // The freight and Sefaz checks come before the transaction, so a refusal by either has no update
  // of this method to undo. Each refusal leaves through Abort, which also stops a closing in
  // progress.
  if (!l.ValidaTipoFretePedidoRomaneio(romaneio)) throw ui::Abort();
  {
    std::unique_ptr<lookup::TF_ExpedicaoNovoConsultaClienteSefaz> sefaz(
        new lookup::TF_ExpedicaoNovoConsultaClienteSefaz(this));
    sefaz->gerenciaConsultaClienteSefaz(romaneio);
    // A blocked customer ends the sending with no choice offered. Orders that could not be
    // consulted are milder: the user may accept them, but validarPedidosSemConsulta still has to
    // agree.
    if (sefaz->bloqueado) {
      ui::prompts().message(ui::MsgKind::Error, QString::fromUtf8("OPERAÇÃO NÃO PERMITIDA! O Romaneio (") +
                                                    chave(romaneio) + ") possui Cliente(s) Bloqueado(s). \r" +
                                                    sefaz->sMsg);
      throw ui::Abort();
    }
    if (sefaz->qtdeNaoConsultado > 0) {
      if (ui::prompts().message(ui::MsgKind::Confirmation,
                                QString::fromUtf8("Existem pedidos que não puderam ser consultados na Sefaz. Deseja "
                                                  "Liberar o Romaneio para Expedição?"),
                                ui::MsgButtons::YesNo) != ui::mrYes)
        throw ui::Abort();
      if (!sefaz->validarPedidosSemConsulta()) throw ui::Abort();
    }
  }
  {
    // The inversion of the delivery order and the sent mark are committed together, so a manifest
    // is not left inverted but unsent.
    db::Transacao t;
    // No order joins or leaves while the manifest is renumbered and sent.
    db::scalar("SELECT SEQUENCIAL_ROMANEIO FROM VARNO_VEN.ROMANEIO WHERE SEQUENCIAL_ROMANEIO = :R FOR UPDATE",
               {{"R", romaneio}});
    if (!carregamento) {
      const db::Value ordemEntrega =
          db::scalar("SELECT NVL(UTILIZA_ORDEM_ENTREGA, 0) FROM VARNO_VEN.PARAMETROS WHERE CODIGO_EMPRESA = :EMPRESA",
                     {{"EMPRESA", l.empresaSelecionada()}});
      // NVL turns an empty column into 0, so a null here means that the company has no parameters
      // row at all. Sending stops, since it is unknown whether the order is to be inverted.
      if (ordemEntrega.isNull()) {
        ui::prompts().message(ui::MsgKind::Warning, QString::fromUtf8("É necessário configurar o tipo da ordem do "
                                                                      "romaneio \rno programa de parâmetros de vendas. "));
        throw ui::Abort();
      }
      if (ordemEntrega.asFloat() == 1) {
        // Q_Inverte_Ordem: the last loaded is delivered first
        db::exec(adiciona_sql::inverteOrdemEntrega(), {{"ROMANEIO", romaneio}});
      }
    }
    // With expedido at 1 the manifest no longer matches the search in AtualizaBotaoRomaneio, which
    // is why that is called again below.
    db::exec(
        "update varno_ven.romaneio set expedido = 1, observacoes = :observacoes where sequencial_romaneio = :romaneio",
        {{"observacoes", ui_->Edit1->text().toStdString()}, {"romaneio", romaneio}});
    t.commit();
  }
  // The screen is reset only after the commit; a failure before it leaves the manifest on show,
  // ready for another try.
  ui_->GroupBox2->setTitle(QStringLiteral("Romaneio"));
  B_Sair->setEnabled(true);
  ui_->b_enviar->setEnabled(false);
  AtualizaBotaoRomaneio();
  // Closing the list makes the next add start a new manifest, and lets FormCloseQuery pass without
  // asking.
  Q_Pedido_Romaneio.close();
  atualizaBotoesLista();
  ui_->Edit1->clear();
  ui_->Label4->setText(QStringLiteral("0"));
  ui_->Label5->setText(QStringLiteral("0.000"));
  existe_romaneio = false;
  sequencial_romaneio.clear();
}

// ------------------------------------------------------------------ filters and closing

void TF_AdicionaPedidoRomaneio::chkMeusPedidosClick() {
  // Goes back to the text kept by FormShow, so a sort or a date range put into the query is
  // dropped. The new state of the box reaches the query through beforeOpen.
  Q_Pedidos.close();
  Q_Pedidos.sql().setText(FSQLRomaneio.toStdString());
  abrePedidos();
  AtualizaBotaoRomaneio();
}

void TF_AdicionaPedidoRomaneio::CHK_FiltroDataClick() {
  // Ticking only sets both dates to today and frees the fields; the list does not change until
  // B_Filtrar is pressed.
  const bool on = ui_->CHK_FiltroData->isChecked();
  if (on) {
    ui_->EDT_DataInicial->setDate(QDate::currentDate());
    ui_->EDT_DataFinal->setDate(QDate::currentDate());
  }
  ui_->EDT_DataInicial->setEnabled(on);
  ui_->EDT_DataFinal->setEnabled(on);
  ui_->B_Filtrar->setEnabled(on);
}

void TF_AdicionaPedidoRomaneio::B_FiltrarClick() {
  // Replaces the whole text, so a sort made by a title click is lost. The region or team choice
  // made at FormShow still holds.
  Q_Pedidos.close();
  if (ui_->CHK_FiltroData->isChecked())
    Q_Pedidos.sql().setText(FIsRegiao ? Q_PedidoRegiaoFiltroData.sql().text() : Q_PedidoEquipeFiltroData.sql().text());
  else
    Q_Pedidos.sql().setText(FSQLRomaneio.toStdString());
  abrePedidos();
}

void TF_AdicionaPedidoRomaneio::FormCloseQuery(bool& canClose) {
  // With no orders on the manifest there is nothing to settle, and canClose keeps the value it
  // came with.
  if (!Q_Pedido_Romaneio.active() || Q_Pedido_Romaneio.isEmpty()) return;
  // This variant does not ask: the form simply stays open while the manifest has orders.
  if (carregamento) {
    canClose = false;
    return;
  }
  // what the user chooses here runs before the form goes away; a failure keeps it open
  canClose = false;
  // Yes sends the manifest; any other answer takes its orders off again, so closing does not leave
  // an undecided one behind.
  if (ui::prompts().message(ui::MsgKind::Confirmation,
                            QString::fromUtf8("Deseja enviar o romaneio gerado para expedição ?"),
                            ui::MsgButtons::YesNo) == ui::mrYes)
    b_enviarClick();
  else
    b_Remove_TodosClick();
  // Reached only if the sending or the removal ended without an exception, an Abort from
  // b_enviarClick included.
  canClose = true;
}

// ------------------------------------------------------------------ the order list's button

void RegistraGerarRomaneio() {
  // The order list calls this through a static hook, so it has no need to know this form. The hook
  // must be registered before the list's button is used.
  orders::TF_DigitacaoPedido::AbreGerarRomaneio = [](orders::TF_DigitacaoPedido& l) {
    const db::Value permite =
        db::scalar("SELECT PERMITE_GERAR_ROM_TELA_PEDIDO FROM VARNO_RH.FUNCIONARIO WHERE USERNAME = USER");
    // A user without an employee row gives null and is refused in the same way as one whose
    // permission is not 1.
    if (permite.isNull() || permite.asFloat() != 1) {
      ui::prompts().message(ui::MsgKind::Warning,
                            QString::fromUtf8("Atenção! Usuário sem permissão para gerar romaneio! Verifique!"));
      throw ui::Abort();
    }
    // The set under key 2 is emptied and refilled with the orders now in the list. FormShow looks
    // for these rows to decide whether the issue date still restricts the orders.
    common::LimpaClausulaIn(2);
    std::vector<double> chaves;
    if (l.MainTable.active() && !l.MainTable.isEmpty()) {
      const db::Field& f = l.MainTable.fieldByName("SEQUENCIAL_PEDIDO");
      for (int r = 0; r < l.MainTable.recordCount(); ++r)
        if (!f.isNullAt(r)) chaves.push_back(f.asFloatAt(r));
    }
    common::InsereClausulaInNumeros(2, chaves);
    // With no orders listed, the restriction is not added to the queries further down and the
    // period alone limits them.
    const bool listou = !chaves.empty();
    const double empresa = l.empresaSelecionada();
    const db::Value usa = db::scalar(
        "SELECT NVL(UTILIZA_ORDEM_CARREGAMENTO, 0) FROM VARNO_VEN.PARAMETROS WHERE CODIGO_EMPRESA = :EMPRESA",
        {{"EMPRESA", empresa}});
    std::unique_ptr<TF_AdicionaPedidoRomaneio> form;
    // The company's parameter chooses the variant. A value of 0, an empty column or a missing row
    // all lead to the plain form.
    if (!usa.isNull() && usa.asFloat() != 0) {
      auto* f = new TF_AdicionaPedidoRomaneioCarregamento();
      // The global needs the derived type, so it is set from f before the base pointer in form
      // takes ownership.
      F_AdicionaPedidoRomaneioCarregamento = f;
      form.reset(f);
    } else {
      form.reset(new TF_AdicionaPedidoRomaneio());
      F_AdicionaPedidoRomaneio = form.get();
    }
    // Destroys the form first and then clears both globals, also when showModal or the refresh
    // throws. It is declared after form, so it is destroyed before it and the reference it holds
    // is still valid.
    struct Libera {
      std::unique_ptr<TF_AdicionaPedidoRomaneio>& f;
      ~Libera() {
        f.reset();
        F_AdicionaPedidoRomaneio = nullptr;
        F_AdicionaPedidoRomaneioCarregamento = nullptr;
      }
    } libera{form};
    // Must be set before showModal, since FormShow reads it to choose between region and team.
    form->vFiltro_digitacao_pedido = l.filtroDigitacaoPedido();
    if (listou) {
      const char* const filtro =
          " AND EXISTS (SELECT 1 FROM VARNO.CLAUSULA_IN WHERE CHAVE = 2 AND NUMERO = PEDIDO.SEQUENCIAL_PEDIDO) ";
      // The marker is replaced in the two source queries and not in Q_Pedidos, because FormShow
      // copies its text from one of them when the form appears.
      for (db::Query* q : {&form->Q_PedidosRegiao, &form->Q_PedidosEquipe}) {
        QStringList linhas;
        for (const std::string& s : q->sql().lines()) linhas << QString::fromStdString(s);
        common::SubstituiTextoSQL(linhas, QStringLiteral("/*FILTRO_PEDIDOS*/"), QString::fromLatin1(filtro));
        q->sql().setText(linhas.join('\n').toStdString());
      }
    }
    form->showModal();
    // The flag is on only while the order list searches again after the form closes. Both the
    // normal path and the catch switch it off, so a failed search does not leave it set.
    l.ChamadaTelaDetalhe = true;
    try {
      l.B_LocalizaClick();
    } catch (...) {
      l.ChamadaTelaDetalhe = false;
      throw;
    }
    l.ChamadaTelaDetalhe = false;
  };
}

}  // namespace varno::manifests
