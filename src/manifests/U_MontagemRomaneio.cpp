/*
 * Runs the screen that assembles a manifest's load: lists of orders to add above, the load itself
 * below. AbreMontagemRomaneio fills contexto and shows the screen; FormShow then reads the
 * manifest and routing state, resets the filter and opens the lists and the load. Adding and
 * removing walk the selected grid rows, hand each assignment function a record of what the screen
 * saw, and show the text of a refusal while the other rows go on. After such a click the load is
 * read again, the totals follow it, and the buttons are re-evaluated by the queries' afterOpen.
 * With contexto.transbordo the same screen serves the order mover, without routing checks, loading
 * positions or the re-delivery page.
 */
#include "manifests/U_MontagemRomaneio.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <algorithm>
#include <map>
#include <memory>
#include <set>

#include "common/RotinasBanco.h"
#include "forms/C_EntryGrid2.h"
#include "manifests/U_MontagemSetor.h"
#include "manifests/U_Montagem_Sql.h"
#include "manifests/U_OrdemCarregamento.h"
#include "manifests/U_Romaneio.h"
#include "manifests/U_Romaneio_Detalhe.h"
#include "platform/db/DbError.h"
#include "platform/ui/Abort.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/FormBinding.h"
#include "platform/ui/Prompts.h"
#include "ui_U_MontagemRomaneio.h"
#include "ui_U_MontagemRomaneioAvulso.h"
#include "ui_U_MontagemRomaneioSetor.h"

namespace varno::manifests {

// The screen currently registered for other code. AbreMontagemRomaneio sets it, and the destructor
// clears it only while it still points to the instance being destroyed.
TF_Romaneio_Detalhe_Pedido_Romaneio* F_Romaneio_Detalhe_Pedido_Romaneio = nullptr;

using db::Value;

namespace {

// Second line of the "nothing selected" warnings, joined to the first by "\r" in nenhumSelecionado
// and b_removeClick.
const QString kCtrl = QStringLiteral(
    "Caso deseje selecionar vários pedidos, mantenha a tecla \"Ctrl\" pressionada e clique nos pedidos desejados.");
const QColor kHabilitado(238, 243, 253);
const QColor kDesabilitado(216, 216, 216);

// Enables or disables a control and tints it to match. Both palette roles are set because edit
// areas paint with Base and push buttons with Button.
void cor(QWidget* w, bool habilitado) {
  w->setEnabled(habilitado);
  QPalette p = w->palette();
  p.setColor(QPalette::Base, habilitado ? kHabilitado : kDesabilitado);
  p.setColor(QPalette::Button, habilitado ? kHabilitado : kDesabilitado);
  w->setPalette(p);
}

// The run-time columns of a list (titles, then hidden fields the screen reads), read-only,
// whole rows selected.
void colunas(ui::DataGrid* g, std::initializer_list<std::pair<const char*, const char*>> visiveis,
             std::initializer_list<const char*> ocultas, bool multipla = true) {
  g->setReadOnly(true);
  // Titles carry accented letters, so they are read as UTF-8; the hidden fields below use their
  // plain field name as title.
  for (const auto& [campo, titulo] : visiveis) g->addColumn(ui::readOnlyColumn(campo, QString::fromUtf8(titulo)));
  for (const char* campo : ocultas) g->addColumn(ui::readOnlyColumn(campo, QString::fromLatin1(campo), 0, false));
  g->view()->setSelectionBehavior(QAbstractItemView::SelectRows);
  // ExtendedSelection is what lets Ctrl and Shift clicks gather several rows, as the kCtrl hint
  // tells the user.
  g->view()->setSelectionMode(multipla ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
}

// "Horário Recebimento" right after the column named `depois`.
void moveHorario(ui::DataGrid* g, const char* depois) {
  // Works on a copy of the columns and writes it back by index. With columns A, H, B, C and
  // `depois` = B, erasing H gives A, B, C and inserting after B gives A, B, H, C; the count never
  // changes, so setColumn is enough.
  std::vector<ui::GridColumn> cols;
  for (int i = 0; i < g->columnCount(); ++i) cols.push_back(g->column(i));
  auto h = std::find_if(cols.begin(), cols.end(),
                        [](const ui::GridColumn& c) { return c.fieldName == QLatin1String("HORARIO_RECEBIMENTO"); });
  // The transshipment lists have dropped this column, so there is nothing to move.
  if (h == cols.end()) return;
  // Copied before the erase, which invalidates `h`.
  const ui::GridColumn horario = *h;
  cols.erase(h);
  auto at = std::find_if(cols.begin(), cols.end(),
                         [&](const ui::GridColumn& c) { return c.fieldName == QLatin1String(depois); });
  // Nothing has been written to the grid yet, so an unknown `depois` leaves its columns as they
  // were.
  if (at == cols.end()) return;
  cols.insert(at + 1, horario);
  for (int i = 0; i < static_cast<int>(cols.size()); ++i) g->setColumn(i, cols[static_cast<size_t>(i)]);
}

// Drops the columns of these fields (those the grid does not have are ignored).
void tiraColunas(ui::DataGrid* g, std::initializer_list<const char*> campos) {
  // Collects the columns to keep, then rebuilds the grid from them.
  std::vector<ui::GridColumn> cols;
  bool tirou = false;
  for (int i = 0; i < g->columnCount(); ++i) {
    const ui::GridColumn& c = g->column(i);
    if (std::any_of(campos.begin(), campos.end(), [&](const char* f) { return c.fieldName == QLatin1String(f); }))
      tirou = true;
    else
      cols.push_back(c);
  }
  // Without a match the grid is not rebuilt, so calling this again on a later show changes
  // nothing.
  if (!tirou) return;
  g->clearColumns();
  for (const ui::GridColumn& c : cols) g->addColumn(c);
}

void formata(db::Dataset& d) {
  // The queries sharing this handler do not all have the same fields, hence the test before each
  // format.
  for (const char* c : {"VALOR_TOTAL", "PESO_BRUTO", "VALOR_TOTAL_FATURAR"})
    if (d.findField(c)) d.fieldByName(c).setDisplayFormat(",0.00");
  if (d.findField("TOTAL_VOLUME")) d.fieldByName("TOTAL_VOLUME").setDisplayFormat(",0.000");
  if (d.findField("ORDEM_CARREGAMENTO")) d.fieldByName("ORDEM_CARREGAMENTO").setDisplayFormat(kFormatoPosicao);
}

// Red for a holiday at the delivery place, green for a billing preference after today,
// blue for early invoicing (available and re-delivery lists), white on navy when selected.
// semPreferencia (read at drawing time): no green (the mover's load).
void pintaPedidos(ui::DataGrid* g, bool antecipado, const bool* semPreferencia = nullptr) {
  // The tests run in order of priority and the first that applies ends the styling: selection,
  // holiday, billing preference, early invoicing, then plain black. Moving one changes which
  // colour wins when an order meets several conditions.
  g->onRowStyle = [g, antecipado, semPreferencia](int row, ui::CellStyle& s) {
    db::Dataset* d = g->dataset();
    if (!d || !d->active()) return;
    if (g->view()->selectionModel() && g->view()->selectionModel()->isRowSelected(row, QModelIndex())) {
      s.text = QColor(Qt::white);
      s.background = QColor(10, 36, 106);
      return;
    }
    if (d->fieldByName("FERIADO_CIDADE").asFloatAt(row) > 0) {
      s.text = QColor(Qt::red);
      return;
    }
    // Kept as a pointer because the style is installed in the constructor, while contexto is
    // filled only before the screen is shown. The flag pointed to must outlive the grid.
    if (semPreferencia && *semPreferencia) {
      s.text = QColor(Qt::black);
      return;
    }
    const db::Field& pref = d->fieldByName("PREFERENCIA_FATURAMENTO");
    // Only the date parts are compared: a preference for later today is not green, one for
    // tomorrow at 00:00 is. A null preference is skipped before it is read.
    if (!pref.isNullAt(row) && pref.valueAt(row).asDateTime().date() > db::DateTime::now().date()) {
      s.text = QColor(Qt::darkGreen);
      return;
    }
    if (antecipado && d->findField("FATURAMENTO_ANTECIPADO") &&
        d->fieldByName("FATURAMENTO_ANTECIPADO").valueAt(row).asString() == "1") {
      s.text = QColor(Qt::blue);
      return;
    }
    s.text = QColor(Qt::black);
  };
}


// Keys travel as double; the cast drops the decimals, so 1234.0 becomes "1234" and not the
// "1234.000000" that std::to_string gives for a double.
std::string chaveTexto(double v) { return std::to_string(static_cast<long long>(v)); }

}  // namespace

// ------------------------------------------------------------------ the screen

struct TF_Romaneio_Detalhe_Pedido_Romaneio::Componentes : Ui::MontagemRomaneio,
                                                          Ui::MontagemRomaneioAvulso,
                                                          Ui::MontagemRomaneioSetor {
  // The base form's tool bar.
  QToolButton* B_Itens = nullptr;
  QToolButton* b_ordem = nullptr;
  // Pop-up menus of the grids.
  QAction* Adiciona1 = nullptr;
  QAction* SelecionaTodos1 = nullptr;
  QAction* Remove1 = nullptr;
  QAction* SelecionaTodos2 = nullptr;
  // The sector list has its own pair of menu items; MenuItem1 runs the same b_adicionaClick as
  // Adiciona1 and is enabled along with b_adiciona.
  QAction* MenuItem1 = nullptr;
  QAction* MenuItem2 = nullptr;
};

// Maps data source names to this screen's members for ui::bindDataControls, which the constructor
// calls once the pages' controls exist.
ui::DataSourceRoles TF_Romaneio_Detalhe_Pedido_Romaneio::papeis() {
  return {{"DS_Pedido_Disponivel", &DS_Pedido_Disponivel},
          {"DS_Reentregas", &DS_Reentregas},
          {"DS_Pedido_Setor", &DS_Pedido_Setor},
          {"DS_Carga", &DS_Carga}};
}

// The order matters: queries and their handlers first, then the tool bar and the pages, then data
// binding and columns, and the menus last. habilitaBotoes copes with the stages in between by
// testing for controls not yet created.
TF_Romaneio_Detalhe_Pedido_Romaneio::TF_Romaneio_Detalhe_Pedido_Romaneio(QWidget* parent)
    : forms::TF_Single_Form(parent), ui_(std::make_unique<Componentes>()) {
  setObjectName(QStringLiteral("F_Romaneio_Detalhe_Pedido_Romaneio"));
  setWindowTitle(QStringLiteral("Pedidos"));
  // tiraLinhas deletes rows from these queries just to take them out of view. Cached updates hold
  // those deletions in the dataset; the real changes to orders go through the assignment
  // functions.
  for (db::Query* q : {&Q_Pedido_Disponivel, &Q_Reentregas, &Q_Pedido_Setor, &Q_Carga}) {
    q->setCachedUpdates(true);
    q->setUpdateObject(&UpdateVazio);
    // Runs on each reopening, because button states depend on whether the lists and the load are
    // empty.
    q->afterOpen = [this](db::Dataset& d) {
      formata(d);
      habilitaBotoes();
    };
  }
  Q_Pedido_Disponivel.setName("Q_Pedido_Disponivel");
  Q_Reentregas.setName("Q_Reentregas");
  Q_Reentregas.sql() = sql::Reentregas();
  Q_Pedido_Setor.setName("Q_Pedido_Setor");
  Q_Pedido_Setor.sql() = sql::PedidoSetor();
  // Replaces the handler set in the loop above: this query returns totals per sector and city
  // under other field names, which formata does not cover. It must still end in habilitaBotoes, as
  // the shared one does.
  Q_Pedido_Setor.afterOpen = [this](db::Dataset& d) {
    d.fieldByName("TOTAL_ENTREGAS").setDisplayFormat("###,###,###");
    d.fieldByName("QUANTIDADE").setDisplayFormat("###,###,###");
    d.fieldByName("PESO").setDisplayFormat(",0.00");
    d.fieldByName("VALOR_TOTAL").setDisplayFormat(",0.00");
    habilitaBotoes();
  };
  Q_Carga.setName("Q_Carga");
  Q_Carga.sql() = sql::Carga();
  sql_pedido_disponivel = textoLista(Lista::Inicial);

  Componentes& c = *ui_;
  c.B_Itens = new QToolButton(this);
  c.B_Itens->setObjectName(QStringLiteral("B_Itens"));
  c.B_Itens->setText(QStringLiteral("&Itens Pedido"));
  c.B_Itens->setEnabled(false);
  c.b_ordem = new QToolButton(this);
  c.b_ordem->setObjectName(QStringLiteral("b_ordem"));
  c.b_ordem->setText(QStringLiteral("&Ordem Carregamento"));
  ToolBar1->addWidget(c.B_Itens);
  ToolBar1->addWidget(c.b_ordem);

  // The window's body, and in its two pages their own forms. The controls below the pages
  // follow the pages' own in the tab order.
  auto* corpo = new QWidget(this);
  // This form goes first because it creates TabSheet1 and TabSheet2, the parents of the next two.
  // The calls are qualified since Componentes inherits a setupUi from each of the three bases.
  c.Ui::MontagemRomaneio::setupUi(corpo);
  c.Ui::MontagemRomaneioAvulso::setupUi(c.TabSheet1);
  c.Ui::MontagemRomaneioSetor::setupUi(c.TabSheet2);
  formLayout()->addWidget(corpo, 1);
  QWidget* antes = c.View_PedidosDisponiveis->view();
  for (QWidget* w : std::initializer_list<QWidget*>{c.b_adiciona, c.b_remove, c.b_Feriados, c.View_Carga->view()}) {
    QWidget::setTabOrder(antes, w);
    antes = w;
  }
  // Needs the three forms already built under `corpo`.
  ui::bindDataControls(corpo, papeis());

  colunasDasListas();
  // The notes of the current order of the list shown.
  for (db::Query* q : {&Q_Pedido_Disponivel, &Q_Reentregas})
    q->afterScroll = [this](db::Dataset& d) {
      // A closed or empty list blanks both notes, so the text of the last order does not linger.
      const bool ok = d.active() && !d.isEmpty();
      ui_->MM_Observacao->setPlainText(ok ? QString::fromStdString(d.fieldByName("OBSERVACAO").asString())
                                          : QString());
      ui_->MM_ObservacaoNota->setPlainText(ok ? QString::fromStdString(d.fieldByName("OBSERVACAO_NOTA").asString())
                                              : QString());
    };

  // ---- handlers ----
  ui::connectGuarded(c.b_adiciona, &QPushButton::clicked, this, [this](bool) { b_adicionaClick(); });
  // Handlers here may leave through ui::silentAbort, for instance after a refused change, so
  // connect new ones with connectGuarded too.
  ui::connectGuarded(c.b_remove, &QPushButton::clicked, this, [this](bool) { b_removeClick(); });
  ui::connectGuarded(c.b_ordem, &QToolButton::clicked, this, [this](bool) { b_ordemClick(); });
  ui::connectGuarded(c.B_Itens, &QToolButton::clicked, this, [this](bool) { B_ItensClick(); });
  ui::connectGuarded(c.b_Feriados, &QPushButton::clicked, this, [this](bool) { b_FeriadosClick(); });
  ui::connectGuarded(c.b_executa, &QPushButton::clicked, this, [this](bool) { b_executaClick(); });
  // `clicked` fires for the user only, not for setChecked. Code that changes the box itself, such
  // as FormShow, must call CheckBox1Click afterwards.
  ui::connectGuarded(c.CheckBox1, &QCheckBox::clicked, this, [this](bool) { CheckBox1Click(); });
  ui::connectGuarded(c.CheckBox2, &QCheckBox::clicked, this, [this](bool) { CheckBox2Click(); });
  // `activated` is likewise emitted only when the user picks an entry, so refilling the combos
  // does not trigger the criterion handlers.
  ui::connectGuarded(c.Criterio1, &QComboBox::activated, this, [this](int) { Criterio1Click(); });
  ui::connectGuarded(c.Criterio2, &QComboBox::activated, this, [this](int) { Criterio2Click(); });
  ui::connectGuarded(c.LookupValor1, &QComboBox::activated, this, [this](int) { LookupValor1CloseUp(); });
  ui::connectGuarded(c.LookupValor2, &QComboBox::activated, this, [this](int) { LookupValor2CloseUp(); });
  // Unlike the signals above, currentChanged also fires when code changes the page; FormShow
  // blocks it while it resets both page controls.
  ui::connectGuarded(c.PageControl1, &QTabWidget::currentChanged, this, [this](int) { PageControl1Change(); });
  ui::connectGuarded(c.PageControl2, &QTabWidget::currentChanged, this, [this](int) { PageControl2Change(); });
  for (ui::DataGrid* g : {c.View_Carga, c.View_Disponiveis, c.View_Reentregas})
    ui::connectGuarded(g, &ui::DataGrid::cellDoubleClicked, this, [this, g](int, int) {
      // The mover shows the items of the load's order only.
      if (contexto.transbordo && g != ui_->View_Carga) return;
      // The grid is passed on so that the items shown belong to the row double-clicked there, not
      // to the load's current row.
      if (ui_->B_Itens->isEnabled()) B_ItensClick(g);
    });
  menusDasListas();
  // Owned by this screen and also published through a global; feriado_ keeps this screen's own
  // dialog apart from one that another screen registers later.
  feriado_ = new TF_Romaneio_Detalhe_Pedido_Romaneio_Feriado(this);
  F_Romaneio_Detalhe_Pedido_Romaneio_Feriado = feriado_;
  onShow = [this] { FormShow(); };
  onClose = [this](CloseAction&) { FormClose(); };
  // Each order list and the load keep six rows in view, however the room is shared.
  for (ui::DataGrid* g : {c.View_Disponiveis, c.View_Reentregas, c.View_PedidosMontados, c.View_PedidosDisponiveis,
                          c.View_Carga}) {
    QTableView* v = g->view();
    // Six default rows plus header, horizontal scroll bar and both frame edges. With rows of 24, a
    // header of 26, a scroll bar of 15 and a frame of 1: 144 + 26 + 15 + 2 = 187 pixels.
    g->setMinimumHeight(v->verticalHeader()->defaultSectionSize() * 6 + v->horizontalHeader()->sizeHint().height() +
                        v->horizontalScrollBar()->sizeHint().height() + 2 * v->frameWidth());
  }
  // Opens as large as a 1366x768 screen allows with a window frame, so both lists show rows.
  resize(QSize(1340, 720).expandedTo(minimumSizeHint()).boundedTo(QSize(1366, 728)));
}

// The lists' run-time columns, their colours and the title-click sort.
void TF_Romaneio_Detalhe_Pedido_Romaneio::colunasDasListas() {
  // Called once, from the constructor. FormShow later adjusts the result: it moves the
  // receiving-hours column, retitles the loading position and drops columns for a transshipment.
  Componentes& c = *ui_;
  const auto listaPedidos = std::initializer_list<std::pair<const char*, const char*>>{
      {"NUMERO_PEDIDO", "Pedido"}, {"DESCRICAO_SETOR_ENTREGA", "Setor Entrega"}, {"DATA_CHEGADA", "Chegada"},
      {"PREFERENCIA_FATURAMENTO", "Pref. Fat."}, {"CIDADE", "Cidade"}, {"NOME_FANTAZIA", "Fantasia"},
      {"RAZAO_SOCIAL", "Cliente"}, {"VALOR_TOTAL", "Total"}, {"TOTAL_VOLUME", "Total Volumes"},
      {"CODIGO_REPRESENTANTE", "Agente"}, {"PESO_BRUTO", "P. Bruto"}, {"CGC", "CNPJ"},
      {"CODIGO_CLIENTE", "Cod. Cliente"}, {"BAIRRO", "Bairro"}, {"ENDERECO", "Endereço"},
      {"CODIGO_SETOR_ENTREGA", "Cód. Setor"}, {"ORDEM", "Cód. Ordem"}, {"SETOR_VENDA", "Setor Venda"},
      {"REPRESENTANTE", "Gerente/Supervisor"}, {"HORARIO_RECEBIMENTO", "Horário Recebimento"}};
  colunas(c.View_Disponiveis, listaPedidos, {"FERIADO_CIDADE", "FATURAMENTO_ANTECIPADO", "SEQUENCIAL_PEDIDO"});
  // Re-deliveries are picked one at a time, hence the final `false`. ID_BOLETIM_OCORRENCIA_DEV
  // forms the row's key together with the order when it is added.
  colunas(c.View_Reentregas, listaPedidos,
          {"FERIADO_CIDADE", "FATURAMENTO_ANTECIPADO", "SEQUENCIAL_PEDIDO", "ID_BOLETIM_OCORRENCIA_DEV"}, false);
  // Shows the same dataset as View_Disponiveis: b_executaClick loads Q_Pedido_Disponivel with the
  // text of whichever page is in front.
  colunas(c.View_PedidosMontados,
          {{"ROMANEIO", "Romaneio"}, {"NUMERO_PEDIDO", "Pedido"}, {"DESCRICAO_REENTREGA", "Reentrega"},
           {"DESCRICAO_SETOR_ENTREGA", "Setor Entrega"}, {"DATA_CHEGADA", "Chegada"},
           {"PREFERENCIA_FATURAMENTO", "Pref. Fat."}, {"CIDADE", "Cidade"}, {"NOME_FANTAZIA", "Fantasia"},
           {"RAZAO_SOCIAL", "Cliente"}, {"VALOR_TOTAL", "Total"}, {"TOTAL_VOLUME", "Total Volumes"},
           {"CODIGO_REPRESENTANTE", "Agente"}, {"PESO_BRUTO", "P. Bruto"}, {"CGC", "CNPJ"},
           {"CODIGO_CLIENTE", "Cod. Cliente"}, {"ENDERECO", "Endereço"}, {"CODIGO_SETOR_ENTREGA", "Cód. Setor"},
           {"ORDEM", "Cód. Ordem"}, {"SETOR_VENDA", "Setor Venda"}, {"REPRESENTANTE", "Gerente/Supervisor"},
           {"HORARIO_RECEBIMENTO", "Horário Recebimento"}},
          {"FERIADO_CIDADE", "SEQUENCIAL_PEDIDO"});
  // One row here stands for all the orders of a sector and city; b_adicionaClick expands it
  // through PedidosDoSetor.
  colunas(c.View_PedidosDisponiveis,
          {{"NOME_SETOR", "Setor Entrega"}, {"ORDEM", "Ordem"}, {"CODIGO_CIDADE", "Cidade"},
           {"NOME_CIDADE", "Nome"}, {"TOTAL_ENTREGAS", "Entregas"}, {"QUANTIDADE", "Quantidade"},
           {"VALOR_TOTAL", "Valor Total"}, {"PESO", "Peso (Kg)"}},
          {"ID_SETOR_ENTREGA", "ID_CIDADE"});
  colunas(c.View_Carga,
          {{"ORDEM_CARREGAMENTO", "Ordem"}, {"NUMERO_PEDIDO", "Pedido"}, {"DESCRICAO_REENTREGA", "Reentrega"},
           {"SETOR_ENTREGA", "Setor Entrega"}, {"DATA_CHEGADA", "Chegada"}, {"PREFERENCIA_FATURAMENTO", "Pref. Fat."},
           {"NOME_FANTAZIA", "Fantasia"}, {"RAZAO_SOCIAL", "Cliente"}, {"VALOR_TOTAL", "Total"},
           {"VALOR_TOTAL_FATURAR", "Faturado"}, {"CODIGO_REPRESENTANTE", "Agente"}, {"PESO_BRUTO", "P. Bruto"},
           {"CODIGO_SETOR_ENTREGA", "Cód. Setor"}, {"ORDEM", "Cód. Ordem"}, {"CIDADE", "Cidade"},
           {"BAIRRO", "Bairro"}, {"SETOR_VENDA", "Setor Venda"}, {"REPRESENTANTE", "Gerente/Supervisor"},
           {"HORARIO_RECEBIMENTO", "Horário Recebimento"}},
          {"FERIADO_CIDADE", "SEQUENCIAL_PEDIDO", "ID_BOLETIM_OCORRENCIA_DEV"});
  pintaPedidos(c.View_Disponiveis, true);
  pintaPedidos(c.View_Reentregas, true);
  pintaPedidos(c.View_PedidosMontados, false);
  // Passes the flag's address, so the mover's load loses the green as soon as contexto says so,
  // without installing the style again.
  pintaPedidos(c.View_Carga, false, &contexto.transbordo);
  // A title click sorts the list by that column.
  for (ui::DataGrid* g : {c.View_Disponiveis, c.View_Reentregas, c.View_PedidosMontados, c.View_PedidosDisponiveis,
                          c.View_Carga})
    g->onTitleClick = [this, g](int coluna) { ordenaPorTitulo(g, coluna); };
}

// The pop-up items of the lists, with their shortcuts.
void TF_Romaneio_Detalhe_Pedido_Romaneio::menusDasListas() {
  Componentes& c = *ui_;
  // Builds one action and shares it among several grids, so enabling or disabling it acts on all
  // their menus at once.
  auto acao = [this](const char* nome, const QString& texto, const QKeySequence& atalho,
                     std::initializer_list<ui::DataGrid*> grades, std::function<void()> faz) {
    auto* a = new QAction(texto, this);
    a->setObjectName(QString::fromLatin1(nome));
    a->setShortcut(atalho);
    // The shortcut answers only while the focus is inside one of the action's grids. Ins and
    // Ctrl+T are each used by more than one action, and a window-wide context would make them
    // ambiguous.
    a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    for (ui::DataGrid* g : grades) {
      // With this policy the pop-up menu is the grid's own action list, so items appear in the
      // order they are created below.
      g->setContextMenuPolicy(Qt::ActionsContextMenu);
      g->addAction(a);
    }
    ui::connectGuarded(a, &QAction::triggered, this, [faz = std::move(faz)](bool) { faz(); });
    return a;
  };
  c.Adiciona1 = acao("Adiciona1", QStringLiteral("&Adiciona"), QKeySequence(Qt::Key_Insert),
                     {c.View_Disponiveis, c.View_Reentregas, c.View_PedidosMontados}, [this] { b_adicionaClick(); });
  c.SelecionaTodos1 = acao("SelecionaTodos1", QStringLiteral("Seleciona Todos"), QKeySequence(Qt::CTRL | Qt::Key_T),
                           {c.View_Disponiveis, c.View_Reentregas, c.View_PedidosMontados}, [this] {
                             selecionaTodos(montados() ? ui_->View_PedidosMontados : ui_->View_Disponiveis);
                           });
  c.Remove1 = acao("Remove1", QStringLiteral("&Remove"), QKeySequence(Qt::CTRL | Qt::Key_Delete), {c.View_Carga},
                   [this] { b_removeClick(); });
  c.SelecionaTodos2 = acao("SelecionaTodos2", QStringLiteral("Seleciona Todos"), QKeySequence(Qt::CTRL | Qt::Key_T),
                           {c.View_Carga}, [this] { selecionaTodos(ui_->View_Carga); });
  c.MenuItem1 = acao("MenuItem1", QStringLiteral("&Adiciona"), QKeySequence(Qt::Key_Insert),
                     {c.View_PedidosDisponiveis}, [this] { b_adicionaClick(); });
  c.MenuItem2 = acao("MenuItem2", QStringLiteral("Seleciona Todos"), QKeySequence(Qt::CTRL | Qt::Key_T),
                     {c.View_PedidosDisponiveis}, [this] { selecionaTodos(ui_->View_PedidosDisponiveis); });
}

TF_Romaneio_Detalhe_Pedido_Romaneio::~TF_Romaneio_Detalhe_Pedido_Romaneio() {
  // Another screen's dialog (the editor's assembly screen and the mover's) stays registered.
  if (F_Romaneio_Detalhe_Pedido_Romaneio_Feriado == feriado_) F_Romaneio_Detalhe_Pedido_Romaneio_Feriado = nullptr;
  // The same rule holds here: an instance registered later keeps its place.
  if (F_Romaneio_Detalhe_Pedido_Romaneio == this) F_Romaneio_Detalhe_Pedido_Romaneio = nullptr;
}

// True while the assembled-orders page is in front. The available and assembled pages share
// Q_Pedido_Disponivel, so grid, remembered sort and parameters are all chosen by this test.
bool TF_Romaneio_Detalhe_Pedido_Romaneio::montados() const {
  return ui_->PageControl2->currentWidget() == ui_->TabSheet4;
}

// Runs on each show, and the editor reuses one instance, so whatever depends on contexto is worked
// out again here. Context-dependent texts and filters come first, the queries after them.
void TF_Romaneio_Detalhe_Pedido_Romaneio::FormShow() {
  // Snapshot of the manifest at opening. vistoNaLista hands it to the assignment functions as the
  // state the user was looking at.
  romaneioVisto = LeEstadoRomaneio(contexto.romaneio);
  // For the mover an empty value stands for "not routed", and the routing query is not run.
  roteirizacao = contexto.transbordo ? Roteirizacao{} : VerificaRoteirizacao(contexto.romaneio, contexto.empresa);
  ui_->PageControl2->setTabVisible(ui_->PageControl2->indexOf(ui_->TbS_Reentregas), !contexto.transbordo);
  Q_Carga.close();
  // The load's query has a different text for the mover; it is closed first because a previous
  // show may have left it open.
  Q_Carga.sql() = contexto.transbordo ? sql::CargaTransbordo() : sql::Carga();
  if (contexto.transbordo) {
    permitiAdicionarPedido = true;
    setWindowTitle(QStringLiteral("Pedidos"));
    ajustaColunasTransbordo();
    ui_->lblRomaneio->setText(QStringLiteral("Romaneio ") + QString::fromStdString(chaveTexto(contexto.romaneio)));
  }
  ui_->lblRomaneio->setVisible(contexto.transbordo);
  // The constructor could not settle this text, since contexto.transbordo was not yet known there.
  sql_pedido_disponivel = textoLista(lista_);
  {
    // Without the blockers, going back to the first pages would run PageControl2Change and query
    // with the filter of the previous show.
    const QSignalBlocker b1(ui_->PageControl1), b2(ui_->PageControl2);
    ui_->PageControl1->setCurrentWidget(ui_->TabSheet1);
    ui_->PageControl2->setCurrentWidget(ui_->TabSheet3);
  }
  // Decides which criteria the combos offer and how their positions are read, so it must be loaded
  // before reconstroiCriterios.
  filtroDigitacao = QString::fromStdString(
      db::scalar("SELECT FILTRO_DIGITACAO_PEDIDO FROM VARNO_VEN.PARAMETROS WHERE CODIGO_EMPRESA = :E",
                 {{"E", Value(contexto.empresa)}})
          .asString());
  reconstroiCriterios();
  ui_->CheckBox1->setChecked(true);
  // Called by hand because setChecked emits no `clicked`; it clears both criteria and enables the
  // filter controls.
  CheckBox1Click();
  // A setting of 1 opens the screen with the billing-preference filter on; any other value leaves
  // it off.
  const bool preferencia = common::RetornaConfiguracao("filtro_preferencia_fat_carga").asFloat() == 1;
  ui_->CheckBox2->setChecked(preferencia);
  CheckBox2Click();
  b_executaClick();
  abreCarga();
  // With a company value of 1 the receiving hours stand right after the delivery sector, otherwise
  // after REPRESENTANTE. The load names its sector column SETOR_ENTREGA, the other lists
  // DESCRICAO_SETOR_ENTREGA.
  for (ui::DataGrid* g : {ui_->View_Disponiveis, ui_->View_PedidosMontados, ui_->View_Carga, ui_->View_Reentregas})
    moveHorario(g, contexto.obrigaHorarioRecebimento == 1 ? (g == ui_->View_Carga ? "SETOR_ENTREGA"
                                                                            : "DESCRICAO_SETOR_ENTREGA")
                                                         : "REPRESENTANTE");
  // The mover's load no longer has this column, hence the index test. A value of 1 titles it
  // "Ordem Carregamento", 100 wide; any other value "Ordem Embarque", 70 wide.
  if (const int i = ui_->View_Carga->columnOf(QStringLiteral("ORDEM_CARREGAMENTO")); i >= 0) {
    ui::GridColumn ordem = ui_->View_Carga->column(i);
    ordem.title = contexto.ordemCarregamentoRomaneio != 1 ? QStringLiteral("Ordem Embarque")
                                                          : QStringLiteral("Ordem Carregamento");
    ordem.width = contexto.ordemCarregamentoRomaneio != 1 ? 70 : 100;
    ui_->View_Carga->setColumn(i, ordem);
  }
  habilitaBotoes();
}

// Removes the columns the mover does not use. colunasDasListas runs only in the constructor, so
// they stay out for the life of this instance.
void TF_Romaneio_Detalhe_Pedido_Romaneio::ajustaColunasTransbordo() {
  for (ui::DataGrid* g : {ui_->View_Disponiveis, ui_->View_PedidosMontados, ui_->View_Carga})
    tiraColunas(g, {"BAIRRO", "HORARIO_RECEBIMENTO", "DESCRICAO_REENTREGA", "REENTREGA", "ORDEM_CARREGAMENTO",
                    "ID_BOLETIM_OCORRENCIA_DEV"});
}

std::string TF_Romaneio_Detalhe_Pedido_Romaneio::textoLista(Lista l) const {
  switch (l) {
    case Lista::Inicial: return sql::PedidoDisponivelInicial(contexto.transbordo);
    case Lista::Disponivel: return sql::PedidoDisponivel(contexto.transbordo);
    case Lista::Montado: return sql::PedidoMontado(contexto.transbordo);
  }
  // Reached only by a value outside the enumeration.
  return {};
}

// Puts the shared query back on the available orders, so the next FormShow starts from that list
// whatever page was open at closing.
void TF_Romaneio_Detalhe_Pedido_Romaneio::FormClose() {
  lista_ = Lista::Disponivel;
  sql_pedido_disponivel = textoLista(lista_);
}

// Besides answering, rewrites the window title, and habilitaBotoes calls it whenever a list opens.
// With manifest 1234 in the load and a routing description X the title reads "Montagem do Romaneio
// 1234- X".
bool TF_Romaneio_Detalhe_Pedido_Romaneio::permiteAlterarCarga() {
  QString titulo = QStringLiteral("Montagem do Romaneio ");
  // The number comes from a row of the load, so with an empty load the title goes without it.
  if (Q_Carga.active() && !Q_Carga.isEmpty())
    titulo += QString::fromStdString(chaveTexto(Q_Carga.fieldByName("SEQUENCIAL_ROMANEIO").asFloat()));
  if (!roteirizacao.descricao.trimmed().isEmpty()) titulo += QStringLiteral("- ") + roteirizacao.descricao;
  setWindowTitle(titulo);
  // The user's right is looked up only for a routed load, since `&&` stops at the first false; an
  // unrouted one costs no query.
  return PermiteAlterarCarga(roteirizacao, roteirizacao.possui && UsuarioAlteraRomaneioIntegrado());
}

// Guards the start of b_adicionaClick and b_removeClick. A refusal ends the whole click through
// silentAbort, which is why the callers test no result.
void TF_Romaneio_Detalhe_Pedido_Romaneio::validaAlteracaoCarga() {
  if (contexto.transbordo || permiteAlterarCarga()) return;
  ui::prompts().warning(MensagemCargaIntegrada(roteirizacao));
  ui::silentAbort();
}

// Derives the buttons and their menu items from the routing lock, the list in front and the load.
// It runs after each list opens, so it must not open a query itself.
void TF_Romaneio_Detalhe_Pedido_Romaneio::habilitaBotoes() {
  // The queries' handlers exist before the pages are built, so this may be reached with no button
  // yet.
  if (!ui_->b_adiciona) return;
  // The mover consults nothing but the lists (no routing lock, no invoice rule, caption kept).
  const bool pode = contexto.transbordo || permiteAlterarCarga();
  db::Query& superior = ui_->PageControl1->currentWidget() == ui_->TabSheet2 ? Q_Pedido_Setor : Q_Pedido_Disponivel;
  const bool temCarga = Q_Carga.active() && !Q_Carga.isEmpty();
  // permitiAdicionarPedido is false once the manifest has an outgoing invoice; that blocks adding
  // but not removing.
  ui_->b_adiciona->setEnabled(pode && superior.active() && !superior.isEmpty() &&
                         (contexto.transbordo || permitiAdicionarPedido));
  ui_->b_remove->setEnabled(pode && temCarga);
  ui_->B_Itens->setEnabled(pode && temCarga);
  // The buttons exist before the menus do. The menu items copy the buttons' state, so a shortcut
  // cannot run what a disabled button refuses.
  if (ui_->Adiciona1) {
    ui_->Adiciona1->setEnabled(ui_->b_adiciona->isEnabled());
    ui_->MenuItem1->setEnabled(ui_->b_adiciona->isEnabled());
    ui_->Remove1->setEnabled(ui_->b_remove->isEnabled());
  }
}

void TF_Romaneio_Detalhe_Pedido_Romaneio::atualizaTotais() {
  // The callback comes first: in the manifest editor it reopens the very dataset whose figures are
  // read next.
  if (contexto.cargaAlterada) contexto.cargaAlterada();
  if (contexto.totais && contexto.totais->active() && !contexto.totais->isEmpty()) {
    db::Dataset& t = *contexto.totais;
    auto texto = [&t](const char* campo) {
      // A field the totals lack shows as an empty text instead of failing.
      return t.findField(campo) ? QString::fromStdString(t.fieldByName(campo).displayText()) : QString();
    };
    // One arg() call with all the texts replaces the marks in a single pass, so a "%" inside a
    // value is not taken for another mark.
    ui_->lblTotais->setText(QStringLiteral("Capacidade %1 Kg  Bruto %2 Kg  Disponível %3 Kg  %4 m³  %5 m³  %6 m³  "
                                      "Valor Total %7  Entregas %8")
                           .arg(texto("CAPACIDADE_CARGA"), texto("PESO_BRUTO"), texto("CAPACIDADE_DISPONIVEL"),
                                texto("CAPACIDADE_M3"), texto("VOLUME_M3"), texto("CAPACIDADE_DISPONIVEL_M3"),
                                texto("VALOR_TOTAL"), texto("QUANTIDADE_TOTAL")));
  } else {
    ui_->lblTotais->clear();
  }
}

// Reads the load again from the database and refreshes the totals. `posicionaEm` puts the cursor
// on that order, normally the last one just added; without it the cursor stays where opening left
// it.
void TF_Romaneio_Detalhe_Pedido_Romaneio::abreCarga(std::optional<double> posicionaEm) {
  Q_Carga.close();
  Q_Carga.paramByName("CODIGO_EMPRESA").setAsFloat(contexto.empresa);
  Q_Carga.paramByName("SEQUENCIAL_ROMANEIO").setAsFloat(contexto.romaneio);
  Q_Carga.paramByName("data_saida").setValue(Value(contexto.dataSaida));
  // The two texts of the load need not both have this parameter, so it is looked up and not
  // assumed.
  if (db::Param* p = Q_Carga.params().find("ordem_carregamento_romaneio"))
    p->setAsFloat(contexto.ordemCarregamentoRomaneio);
  Q_Carga.open();
  if (posicionaEm) Q_Carga.locate("SEQUENCIAL_PEDIDO", Value(*posicionaEm));
  atualizaTotais();
}

// Always a fresh read: called when the re-delivery page comes to the front, when the filter runs
// there and after a removal.
void TF_Romaneio_Detalhe_Pedido_Romaneio::abreReentregas() {
  Q_Reentregas.close();
  Q_Reentregas.paramByName("SEQUENCIAL_ROMANEIO").setAsFloat(contexto.romaneio);
  Q_Reentregas.paramByName("data_saida").setValue(Value(contexto.dataSaida));
  Q_Reentregas.paramByName("CODIGO_EMPRESA").setAsFloat(contexto.empresa);
  Q_Reentregas.open();
}

void TF_Romaneio_Detalhe_Pedido_Romaneio::abreSetor() {
  Q_Pedido_Setor.close();
  Q_Pedido_Setor.paramByName("CODIGO_EMPRESA").setAsFloat(contexto.empresa);
  Q_Pedido_Setor.open();
}

// The sector list is queried only when its page is opened, and again on each return to it. Until
// then Q_Pedido_Setor stays closed, which b_removeClick allows for.
void TF_Romaneio_Detalhe_Pedido_Romaneio::PageControl1Change() {
  if (ui_->PageControl1->currentWidget() == ui_->TabSheet2) abreSetor();
  habilitaBotoes();
}

void TF_Romaneio_Detalhe_Pedido_Romaneio::PageControl2Change() {
  // Re-deliveries have a query of their own and take no filter, so the shared list's text is left
  // alone.
  if (ui_->PageControl2->currentWidget() == ui_->TbS_Reentregas) {
    abreReentregas();
    return;
  }
  // The two remaining pages show one query; switching between them means changing its text and
  // running it again with the current filter.
  lista_ = montados() ? Lista::Montado : Lista::Disponivel;
  sql_pedido_disponivel = textoLista(lista_);
  b_executaClick();
}

// ---- filter ----

void TF_Romaneio_Detalhe_Pedido_Romaneio::reconstroiCriterios() {
  // Refills both criterion combos from the company's setting and leaves them on the last entry. An
  // empty list gives index -1, which selects nothing.
  for (QComboBox* c : {ui_->Criterio1, ui_->Criterio2}) {
    const QSignalBlocker b(c);
    c->clear();
    c->addItems(ItensCriterio(filtroDigitacao));
    c->setCurrentIndex(c->count() - 1);
  }
}

// Prepares the second combo for the criterion just chosen. The old filter is dropped first, so a
// value picked under another criterion cannot reach the list; the list itself changes only when
// the filter is run.
void TF_Romaneio_Detalhe_Pedido_Romaneio::criterioClick(QComboBox* criterio, QComboBox* valor, db::Query& q,
                                                       FiltroCriterio& f) {
  f = FiltroCriterio{};
  f.posicao = criterio->currentIndex();
  q.close();
  valor->clear();
  cor(valor, true);
  const std::string texto = SqlValoresCriterio(filtroDigitacao, f.posicao);
  // This criterion offers no values to choose from, so the value combo is emptied and disabled.
  if (texto.empty()) {
    cor(valor, false);
    return;
  }
  q.sql() = texto;
  q.paramByName("CODIGO_EMPRESA").setAsFloat(contexto.empresa);
  q.open();
  // Each entry carries its row number as data; valorCloseUp uses that to fetch the key from the
  // same query, which therefore has to stay open.
  for (int r = 0; r < q.recordCount(); ++r)
    valor->addItem(QString::fromStdString(q.fieldByName("DESCRICAO").asStringAt(r)), r);
  // Adding items to an empty combo selects the first one. Clearing that keeps the screen from
  // showing a value while f.chave is still null and no condition applies.
  valor->setCurrentIndex(-1);
}

// Turns the chosen entry into the filter's key. The key is cleared first, so leaving early means
// "no value" and b_executaClick ignores this criterion.
void TF_Romaneio_Detalhe_Pedido_Romaneio::valorCloseUp(QComboBox* criterio, QComboBox* valor, FiltroCriterio& f) {
  f.posicao = criterio->currentIndex();
  f.chave = Value();
  db::Query& q = valor == ui_->LookupValor1 ? Q_Valor1 : Q_Valor2;
  const QVariant linha = valor->currentData();
  if (!linha.isValid() || !q.active()) return;
  f.chave = q.fieldByName("CHAVE").valueAt(linha.toInt());
}

void TF_Romaneio_Detalhe_Pedido_Romaneio::Criterio1Click() {
  criterioClick(ui_->Criterio1, ui_->LookupValor1, Q_Valor1, filtro1);
}
void TF_Romaneio_Detalhe_Pedido_Romaneio::Criterio2Click() {
  criterioClick(ui_->Criterio2, ui_->LookupValor2, Q_Valor2, filtro2);
}
void TF_Romaneio_Detalhe_Pedido_Romaneio::LookupValor1CloseUp() {
  valorCloseUp(ui_->Criterio1, ui_->LookupValor1, filtro1);
}
void TF_Romaneio_Detalhe_Pedido_Romaneio::LookupValor2CloseUp() {
  valorCloseUp(ui_->Criterio2, ui_->LookupValor2, filtro2);
}

// Starts the filter over in both directions: criteria, keys and value queries are discarded before
// the controls are enabled or disabled.
void TF_Romaneio_Detalhe_Pedido_Romaneio::CheckBox1Click() {
  filtro1 = FiltroCriterio{};
  filtro2 = FiltroCriterio{};
  reconstroiCriterios();
  Q_Valor1.close();
  Q_Valor2.close();
  const bool ligado = ui_->CheckBox1->isChecked();
  for (QWidget* w : {static_cast<QWidget*>(ui_->Criterio1), static_cast<QWidget*>(ui_->Criterio2),
                     static_cast<QWidget*>(ui_->LookupValor1), static_cast<QWidget*>(ui_->LookupValor2),
                     static_cast<QWidget*>(ui_->b_executa), static_cast<QWidget*>(ui_->CheckBox2)})
    cor(w, ligado);
  // Turning the filter off shows the whole list at once. Turning it on waits for the execute
  // button, as there is no criterion to apply yet.
  if (!ligado) {
    ui_->CheckBox2->setChecked(false);
    CheckBox2Click();
    b_executaClick();
  }
}

// Turning the box on starts with RadioButton1, the preferences up to the manifest date.
void TF_Romaneio_Detalhe_Pedido_Romaneio::CheckBox2Click() {
  const bool ligado = ui_->CheckBox2->isChecked();
  ui_->RadioButton1->setEnabled(ligado);
  ui_->RadioButton2->setEnabled(ligado);
  ui_->RadioButton1->setChecked(ligado);
  ui_->RadioButton2->setChecked(false);
}

// Rebuilds and runs the list in front: base text, conditions in place of the mark, remembered
// sort, then parameters. Parameters are set last because they belong to the text just assigned.
void TF_Romaneio_Detalhe_Pedido_Romaneio::b_executaClick() {
  if (ui_->PageControl2->currentWidget() == ui_->TbS_Reentregas) {
    ui_->View_Reentregas->setFocus();
    abreReentregas();
    return;
  }
  (montados() ? ui_->View_PedidosMontados : ui_->View_Disponiveis)->setFocus();
  QString condicoes;
  db::ParamValues valores;
  if (ui_->CheckBox1->isChecked()) {
    int n = 0;
    for (const FiltroCriterio* f : {&filtro1, &filtro2}) {
      // Counted before the skips, so the parameter name follows the combo: with only the second
      // criterion filled, the sole condition uses VALOR_FILTRO2.
      ++n;
      // A criterion without a chosen value adds no condition; it does not look for null.
      if (!CriterioAplica(filtroDigitacao, f->posicao) || f->chave.isNull()) continue;
      const QString nome = QStringLiteral("VALOR_FILTRO%1").arg(n);
      const QString c = CondicaoCriterio(filtroDigitacao, f->posicao, nome);
      if (c.isEmpty()) continue;
      condicoes += " AND " + c + "\n";
      valores.push_back({nome.toStdString(), f->chave});
    }
    // The comparison is with the manifest's date, not today's, and ignores the time. For a
    // manifest of 10 May, an order preferring 10 May 15:00 falls in the first group and one for 11
    // May in the second; orders without a preference belong to the first only.
    if (ui_->CheckBox2->isChecked()) {
      condicoes += ui_->RadioButton1->isChecked()
                       ? " AND (TRUNC(V.PREFERENCIA_FATURAMENTO) <= TRUNC(:DATA_PREFERENCIA) OR "
                         "V.PREFERENCIA_FATURAMENTO IS NULL)\n"
                       : " AND TRUNC(V.PREFERENCIA_FATURAMENTO) > TRUNC(:DATA_PREFERENCIA)\n";
      valores.push_back({"DATA_PREFERENCIA", Value(contexto.data)});
    }
  }
  std::string texto = sql_pedido_disponivel;
  const std::string marca = "/*FILTRO*/";
  // The conditions each begin with AND, so the mark has to stand after an existing WHERE
  // condition. With no condition the mark just disappears.
  if (const auto p = texto.find(marca); p != std::string::npos) texto.replace(p, marca.size(), condicoes.toStdString());
  // The list keeps the order its title click gave it.
  ui::DataGrid* grade = montados() ? ui_->View_PedidosMontados : ui_->View_Disponiveis;
  const QString& ordem = montados() ? ordemMontados_ : ordemDisponiveis_;
  // The sort is remembered by field name, not by column index, because FormShow may move the
  // columns.
  if (!ordem.isEmpty()) texto = forms::OrdenaSQLPorTitulo(QString::fromStdString(texto), ordem, false).toStdString();
  Q_Pedido_Disponivel.close();
  Q_Pedido_Disponivel.sql() = texto;
  // Holds exactly the parameters whose conditions went into the text above.
  for (const auto& [nome, valor] : valores) Q_Pedido_Disponivel.paramByName(nome).setValue(valor);
  // Set for the assembled list only, whose text refers to the manifest on screen.
  if (montados()) Q_Pedido_Disponivel.paramByName("SEQUENCIAL_ROMANEIO").setAsFloat(contexto.romaneio);
  Q_Pedido_Disponivel.paramByName("data_saida").setValue(Value(contexto.dataSaida));
  Q_Pedido_Disponivel.paramByName("CODIGO_EMPRESA").setAsFloat(contexto.empresa);
  Q_Pedido_Disponivel.open();
  // The new text resets the grid's own sort, so the title marker is put back to match it, or
  // cleared when no title was clicked.
  const int coluna = ordem.isEmpty() ? -1 : grade->columnOf(ordem);
  if (coluna >= 0) grade->setSortMarker(coluna, Qt::AscendingOrder);
  else grade->clearSortMarker();
}

// Sorts at once, then remembers the field for the two lists whose text b_executaClick rebuilds.
// The other grids keep no memory of their sort.
void TF_Romaneio_Detalhe_Pedido_Romaneio::ordenaPorTitulo(ui::DataGrid* grade, int coluna) {
  forms::OrdenaPorColuna(grade, coluna);
  db::Field* f = grade->columnField(coluna);
  if (!f) return;
  if (grade == ui_->View_Disponiveis) ordemDisponiveis_ = QString::fromStdString(f->fieldName());
  if (grade == ui_->View_PedidosMontados) ordemMontados_ = QString::fromStdString(f->fieldName());
}

// ---- selection ----

std::vector<int> TF_Romaneio_Detalhe_Pedido_Romaneio::linhasSelecionadas(ui::DataGrid* g) {
  // Zero-based rows, in the order the selection model gives them, which need not be top to bottom.
  // tiraLinhas therefore sorts them itself.
  std::vector<int> out;
  if (!g->view()->selectionModel()) return out;
  for (const QModelIndex& i : g->view()->selectionModel()->selectedRows()) out.push_back(i.row());
  return out;
}

void TF_Romaneio_Detalhe_Pedido_Romaneio::selecionaTodos(ui::DataGrid* g) { g->view()->selectAll(); }

// Warns, brings the right page to the front, focuses its grid and ends the click. Callers go
// straight on after this call and count on silentAbort not to return.
void TF_Romaneio_Detalhe_Pedido_Romaneio::nenhumSelecionado(const QString& primeiraLinha, QWidget* aba,
                                                           ui::DataGrid* grade) {
  ui::prompts().message(ui::MsgKind::Warning, primeiraLinha + "\r" + kCtrl, ui::MsgButtons::Ok,
                        QStringLiteral(".:: ATENÇÃO ::."));
  // Qt puts a page inside the tab widget's internal stack, so the tab widget is the page's
  // grandparent.
  if (auto* t = qobject_cast<QTabWidget*>(aba->parentWidget() ? aba->parentWidget()->parentWidget() : nullptr))
    t->setCurrentWidget(aba);
  grade->setFocus();
  ui::silentAbort();
}

// Takes the handled rows out of the list without querying it again. The caller passes the whole
// selection, refused rows included; a refused order can show up again only when the list is
// reopened.
void TF_Romaneio_Detalhe_Pedido_Romaneio::tiraLinhas(db::Query& q, ui::DataGrid* g, const std::vector<int>& linhas) {
  g->view()->clearSelection();
  std::vector<int> ordem(linhas);
  // From the bottom up, because each removal shifts the rows below it. For rows 1 and 4, removing
  // 1 first would turn 4 into 3 and the wrong order would go.
  std::sort(ordem.rbegin(), ordem.rend());
  for (int r : ordem) {
    if (r >= q.recordCount()) continue;
    // Record numbers start at 1, grid rows at 0.
    q.setRecNo(r + 1);
    q.remove();
  }
}

// Runs the shared overdue-customer check and keeps the user and date it returns, which the
// assignment calls then store with the order. On a refusal both members keep their former values.
bool TF_Romaneio_Detalhe_Pedido_Romaneio::validaClienteInadimplenteRomaneio(double codigoCliente, double codigoEmpresa) {
  common::InclusaoRomaneio i{usuarioInclusaoRomaneio, dataInclusaoRomaneio};
  if (!common::validaClienteInadimplenteRomaneio(this, codigoCliente, codigoEmpresa, i)) return false;
  usuarioInclusaoRomaneio = i.usuario;
  dataInclusaoRomaneio = i.data;
  return true;
}

// ---- adding ----

Visto TF_Romaneio_Detalhe_Pedido_Romaneio::vistoNaLista(db::Query& lista, int linha, bool adicionando) {
  // Gathers what the screen showed for one row, so the assignment functions can refuse an order
  // that has changed since. Nothing is re-read here: the values come from the list as loaded.
  Visto v;
  // Filled only if the manifest was found at opening. The pointer refers to a member of this
  // screen, so a Visto must not outlive it.
  if (romaneioVisto.existe) {
    v.romaneioTela = contexto.romaneio;
    v.estadoTela = &romaneioVisto;
  }
  v.adicionando = adicionando;
  const double pedido = lista.fieldByName("SEQUENCIAL_PEDIDO").asFloatAt(linha);
  v.pedido.numero = QString::fromStdString(lista.fieldByName("NUMERO_PEDIDO").asStringAt(linha));
  v.pedido.romaneio = lista.fieldByName("SEQUENCIAL_ROMANEIO").asFloatAt(linha);
  v.pedido.situacao = QString::fromStdString(lista.fieldByName("SITUACAO").asStringAt(linha));
  // The assembled list offers only orders without shipped items.
  v.pedido.semItensExpedidos = &lista == &Q_Pedido_Disponivel && montados();
  v.lista = &lista;
  // The order alone identifies the row here; callers handling re-deliveries append the occurrence
  // report to the key.
  v.chaves = {{"SEQUENCIAL_PEDIDO", Value(pedido)}};
  return v;
}

std::vector<int> TF_Romaneio_Detalhe_Pedido_Romaneio::linhasParaAdicionar(ui::DataGrid* g) const {
  std::vector<int> linhas = linhasSelecionadas(g);
  // The mover takes the current row when none is selected.
  if (linhas.empty() && contexto.transbordo) {
    db::Dataset* d = g->dataset();
    // recNo counts from 1, while the result holds zero-based rows.
    if (d && d->active() && !d->isEmpty()) linhas.push_back(d->recNo() - 1);
  }
  return linhas;
}

// Adds the selection of the list in front, in three branches: re-deliveries, single orders, and
// whole sector rows. In each, rows leave the list only after the loop, so the row numbers stay
// valid while it runs, and the load is reopened on the last order accepted.
void TF_Romaneio_Detalhe_Pedido_Romaneio::b_adicionaClick() {
  validaAlteracaoCarga();
  // Empties work list 99 before use; a transshipment does not use it.
  if (!contexto.transbordo) common::LimpaClausulaIn(99);
  // Stays empty if every order was refused, and then abreCarga does not reposition the cursor.
  std::optional<double> ultimo;
  if (ui_->PageControl1->currentWidget() == ui_->TabSheet1 &&
      ui_->PageControl2->currentWidget() == ui_->TbS_Reentregas) {
    const std::vector<int> linhas = linhasSelecionadas(ui_->View_Reentregas);
    if (linhas.empty())
      nenhumSelecionado(QStringLiteral("Selecione pelo menos 1 Pedido Montado para ser adicionado a carga!"),
                        ui_->TbS_Reentregas, ui_->View_Reentregas);
    for (int r : linhas) {
      const double pedido = Q_Reentregas.fieldByName("SEQUENCIAL_PEDIDO").asFloatAt(r);
      // A refused customer skips this order only; the remaining rows are still tried.
      if (!validaClienteInadimplenteRomaneio(Q_Reentregas.fieldByName("CODIGO_CLIENTE").asFloatAt(r), contexto.empresa))
        continue;
      Visto visto = vistoNaLista(Q_Reentregas, r, true);
      const Value boletim = Q_Reentregas.fieldByName("ID_BOLETIM_OCORRENCIA_DEV").valueAt(r);
      // The same order can be told apart by its occurrence report, so both values identify the
      // re-delivery row.
      visto.chaves.emplace_back("ID_BOLETIM_OCORRENCIA_DEV", boletim);
      const auto recusa = AtribuiReentregaRomaneio(pedido, contexto.romaneio, boletim, visto,
                                                   {usuarioInclusaoRomaneio, dataInclusaoRomaneio});
      if (recusa)
        ui::prompts().error(*recusa);
      else
        ultimo = pedido;
    }
    tiraLinhas(Q_Reentregas, ui_->View_Reentregas, linhas);
    abreCarga(ultimo);
  } else if (ui_->PageControl1->currentWidget() == ui_->TabSheet1) {
    ui::DataGrid* g = montados() ? ui_->View_PedidosMontados : ui_->View_Disponiveis;
    const std::vector<int> linhas = linhasParaAdicionar(g);
    // The mover has already fallen back on the current row, so here the list is empty and the
    // click ends without a warning.
    if (linhas.empty() && contexto.transbordo) return;
    if (linhas.empty())
      nenhumSelecionado(montados() ? QStringLiteral("Selecione pelo menos 1 Pedido Montado para ser adicionado a carga!")
                                   : QStringLiteral("Selecione pelo menos 1 Pedido Disponível para ser adicionado a carga!"),
                        montados() ? ui_->TabSheet4 : ui_->TabSheet3, g);
    for (int r : linhas) {
      const double pedido = Q_Pedido_Disponivel.fieldByName("SEQUENCIAL_PEDIDO").asFloatAt(r);
      if (!validaClienteInadimplenteRomaneio(Q_Pedido_Disponivel.fieldByName("CODIGO_CLIENTE").asFloatAt(r),
                                             contexto.empresa))
        continue;
      // The order goes only from where this list saw it, while it is still one of its rows.
      if (auto recusa = AtribuiPedidoRomaneio(pedido, contexto.romaneio, vistoNaLista(Q_Pedido_Disponivel, r, true),
                                              {usuarioInclusaoRomaneio, dataInclusaoRomaneio}))
        ui::prompts().error(*recusa);
      else
        ultimo = pedido;
    }
    tiraLinhas(Q_Pedido_Disponivel, g, linhas);
    // Both grids show this query, and either may hold a selection by row number that now points at
    // other orders.
    ui_->View_Disponiveis->view()->clearSelection();
    ui_->View_PedidosMontados->view()->clearSelection();
    abreCarga(ultimo);
  } else {
    const std::vector<int> linhas = linhasParaAdicionar(ui_->View_PedidosDisponiveis);
    if (linhas.empty() && contexto.transbordo) return;
    if (linhas.empty())
      nenhumSelecionado(QStringLiteral("Selecione pelo menos 1 Pedido Disponível!"), ui_->TabSheet2,
                        ui_->View_PedidosDisponiveis);
    for (int r : linhas) {
      // The row as the user saw it: refused when it no longer counts that, before anyone is asked.
      const SetorVisto visto = SetorDaLinha(Q_Pedido_Setor, r);
      // The orders behind the row as they are now. This same vector goes through both checks and
      // the assignment, so what is confirmed is what is assigned.
      const std::vector<PedidoSetor> pedidos = PedidosDoSetor(contexto.empresa, visto.setor.asFloat(), visto.cidade.asFloat());
      const EstadoRomaneio* tela = romaneioVisto.existe ? &romaneioVisto : nullptr;
      if (auto recusa = ConfereSetorRomaneio(contexto.romaneio, contexto.empresa, visto, Q_Pedido_Setor, pedidos, tela)) {
        ui::prompts().error(*recusa);
        // Only this sector row is given up; the next ones are still processed.
        continue;
      }
      // Every order's customer passes the overdue check; a refused customer's orders stay free.
      std::map<double, std::optional<common::InclusaoRomaneio>> clientes;
      for (const PedidoSetor& p : pedidos) {
        // One question per customer, however many orders they have. With orders 10 and 11 of
        // customer 5 and order 12 of customer 7, the check runs twice; if 7 is refused, its entry
        // is empty and only 10 and 11 are assigned.
        if (clientes.count(p.cliente)) continue;
        clientes[p.cliente] = validaClienteInadimplenteRomaneio(p.cliente, contexto.empresa)
                                  ? std::optional<common::InclusaoRomaneio>({usuarioInclusaoRomaneio, dataInclusaoRomaneio})
                                  : std::nullopt;
      }
      // Again under the locks, then all the row's orders together.
      if (auto recusa = AtribuiSetorRomaneio(contexto.romaneio, contexto.empresa, visto, Q_Pedido_Setor, pedidos,
                                             clientes, tela)) {
        ui::prompts().error(*recusa);
        continue;
      }
      // Looks for the last order whose customer passed, so the cursor does not aim at one that was
      // left out.
      for (const PedidoSetor& p : pedidos)
        if (clientes[p.cliente]) ultimo = p.pedido;
    }
    tiraLinhas(Q_Pedido_Setor, ui_->View_PedidosDisponiveis, linhas);
    abreCarga(ultimo);
  }
  atualizaTotais();
}

// ---- removing ----

void TF_Romaneio_Detalhe_Pedido_Romaneio::b_removeClick() {
  // Checked before anything is touched. The steps after it are: note the positions, ask about
  // shipped orders, undo each assignment, renumber the rest, and reload the lists.
  validaAlteracaoCarga();
  // A transshipment child keeps no loading positions: no work table, no renumbering, and
  // its re-delivery orders come off as any other order (and count as shipped).
  const bool transbordo = contexto.transbordo;
  if (!transbordo) common::LimpaClausulaIn(99);
  const std::vector<int> linhas = linhasSelecionadas(ui_->View_Carga);
  if (linhas.empty()) {
    ui::prompts().message(ui::MsgKind::Warning,
                          QStringLiteral("Selecione pelo menos 1 pedido para ser removido da carga!") + "\r" + kCtrl,
                          ui::MsgButtons::Ok, QStringLiteral(".:: Advertência ::."));
    return;
  }
  for (int r : linhas) {
    if (transbordo) break;
    const db::Field& f = Q_Carga.fieldByName("ORDEM_CARREGAMENTO");
    const double v = f.asFloatAt(r);
    // A null or fractional position counts as 0: 3 stays 3, 2.5 becomes 0. In the renumbering a 0
    // means starting again from 1.
    const int ordem = (f.isNullAt(r) || v != static_cast<int>(v)) ? 0 : static_cast<int>(v);
    common::InsereClausulaIn(99, Value(static_cast<double>(ordem)));
  }
  // Shipped orders among the selected ones are named and confirmed once.
  QStringList numeros;
  std::set<double> expedidos;
  for (int r : linhas) {
    const Value n = db::scalar(sql::PedidoExpedido(transbordo),
                               {{"P", Q_Carga.fieldByName("SEQUENCIAL_PEDIDO").valueAt(r)}});
    // The query gives an order number for shipped orders; null means there is nothing to ask
    // about.
    if (n.isNull()) continue;
    expedidos.insert(Q_Carga.fieldByName("SEQUENCIAL_PEDIDO").asFloatAt(r));
    // Order numbers are listed once each, as the message counts them, while `expedidos` holds the
    // keys compared in the removal loop.
    if (!numeros.contains(QString::fromStdString(n.asString()))) numeros << QString::fromStdString(n.asString());
  }
  if (!numeros.isEmpty()) {
    const QString texto = QStringLiteral("Existem ") + QString::number(numeros.size()) +
                          QStringLiteral(" pedidos selecionados com situação \"expedido/em expedição\".\r") +
                          QStringLiteral("Pedidos => ") + numeros.join(QStringLiteral(", ")) + "\r" +
                          QStringLiteral("Deseja remover esses pedidoS desse romaneio?\r\r") +
                          QStringLiteral("OBSERVAÇÃO: Retirar esses pedidos não anulará a expedição dos mesmos que já "
                                         "se encontra baixado no estoque.");
    // Any answer but Yes leaves the whole selection in the load, orders not shipped included.
    if (ui::prompts().message(ui::MsgKind::Warning, texto, ui::MsgButtons::YesNo,
                              QStringLiteral(".:: Advertência ::.")) != ui::mrYes)
      return;
  }
  std::optional<double> ultimo;
  std::optional<int> menorRemovida;
  int removidas = 0;
  for (int r : linhas) {
    const double pedido = Q_Carga.fieldByName("SEQUENCIAL_PEDIDO").asFloatAt(r);
    // The mover treats every order as an ordinary one, so the description is read only outside a
    // transshipment.
    const bool reentrega = !transbordo && Q_Carga.fieldByName("DESCRICAO_REENTREGA").asStringAt(r) != "Não";
    const Value boletim = Q_Carga.fieldByName("ID_BOLETIM_OCORRENCIA_DEV").valueAt(r);
    Visto visto = vistoNaLista(Q_Carga, r, false);
    visto.chaves.emplace_back("ID_BOLETIM_OCORRENCIA_DEV", boletim);
    // Batch rows the user was not asked about stop the order (re-deliveries were never asked).
    visto.pedido.semLotes = (transbordo || !reentrega) && !expedidos.count(pedido);
    const auto recusa = DesfazAtribuicaoRomaneio(pedido, contexto.romaneio, reentrega, boletim, visto);
    if (recusa) {
      ui::prompts().error(*recusa);
      continue;
    }
    // Compared below with the rows of Q_Carga, which still holds the load as it was before the
    // removals. When everything came off there is nothing left to renumber.
    ++removidas;
    ultimo = pedido;
    if (!transbordo) {
      const db::Field& f = Q_Carga.fieldByName("ORDEM_CARREGAMENTO");
      const double v = f.asFloatAt(r);
      const int ordem = (f.isNullAt(r) || v != static_cast<int>(v)) ? 0 : static_cast<int>(v);
      // Keeps the smallest position taken off. Removing positions 3 and 5 gives 3, so the orders
      // left are renumbered from 3 and positions 1 and 2 are not disturbed.
      menorRemovida = menorRemovida ? std::min(*menorRemovida, ordem) : ordem;
    }
  }
  // Only what was taken off counts: a refused order keeps its place.
  if (!transbordo && removidas > 0 && removidas < Q_Carga.recordCount())
    RenumeraOrdemCarregamento(contexto.romaneio, menorRemovida);
  ui_->View_Carga->view()->clearSelection();
  // Brings the removed orders back into the list in front, as far as the current filter lets them
  // through.
  b_executaClick();
  if (ultimo) Q_Pedido_Disponivel.locate("SEQUENCIAL_PEDIDO", Value(*ultimo));
  // Reloaded only if its page has been opened; otherwise opening the page will query it.
  if (Q_Pedido_Setor.active()) abreSetor();
  if (ui_->PageControl2->currentWidget() == ui_->TbS_Reentregas) abreReentregas();
  // Comes last, since the loops above read Q_Carga by the old row numbers.
  abreCarga();
}

// ---- other buttons ----

void TF_Romaneio_Detalhe_Pedido_Romaneio::b_ordemClick() {
  auto ed = std::make_unique<TF_Romaneio_Detalhe_Ordem_Carregamento>(this);
  F_Romaneio_Detalhe_Ordem_Carregamento = ed.get();
  // Clears the global on every way out, exceptions included. Declared after `ed`, it is destroyed
  // first, so the pointer is gone before the dialog is.
  struct Libera {
    ~Libera() { F_Romaneio_Detalhe_Ordem_Carregamento = nullptr; }
  } libera;
  ed->numeroRomaneio = contexto.romaneio;
  ed->ordemCarregamentoRomaneio = contexto.ordemCarregamentoRomaneio;
  ed->obrigaHorarioRecebimento = contexto.obrigaHorarioRecebimento;
  ed->empresa = contexto.empresa;
  ed->possuiRoteirizacao = roteirizacao.possui;
  ed->showModal();
  // The editor may have changed the positions, so the load is read again however it was closed.
  abreCarga();
}

// Shows the items of the current row of the given grid, or of the load when no grid is given, as
// from the tool bar button. The cursor counts here, not the selection.
void TF_Romaneio_Detalhe_Pedido_Romaneio::B_ItensClick(ui::DataGrid* origem) {
  db::Dataset* d = origem ? origem->dataset() : &Q_Carga;
  if (!d || !d->active() || d->isEmpty()) return;
  const double pedido = d->fieldByName("SEQUENCIAL_PEDIDO").asFloat();
  auto dlg = std::make_unique<TF_Romaneio_Detalhe_Itens_Pedido>(this);
  F_Romaneio_Detalhe_Itens_Pedido = dlg.get();
  // The same order of destruction as in b_ordemClick: the global is cleared before the dialog
  // goes.
  struct Libera {
    ~Libera() { F_Romaneio_Detalhe_Itens_Pedido = nullptr; }
  } libera;
  dlg->abre(pedido);
  dlg->showModal();
}

// Collects the cities to look up from the rows already on screen, for the upper list and for the
// load separately, and shows both results in one dialog.
void TF_Romaneio_Detalhe_Pedido_Romaneio::b_FeriadosClick() {
  // Holidays of the cities of the orders marked in red, in the delivery window of the company.
  auto feriados = [this](db::Query& q, db::Dataset& origem) {
    // A set, so that a city with many orders is listed once.
    std::set<long long> cidades;
    if (origem.active())
      for (int r = 0; r < origem.recordCount(); ++r)
        if (origem.fieldByName("FERIADO_CIDADE").asFloatAt(r) > 0)
          cidades.insert(static_cast<long long>(origem.fieldByName("CODIGO_CIDADE").asFloatAt(r)));
    // Starting with "0" keeps the list from being empty when no order is marked. Cities 3550 and
    // 12 give "0,12,3550".
    std::string lista = "0";
    for (long long c : cidades) lista += "," + std::to_string(c);
    q.close();
    q.sql() = sql::FeriadosCidades(lista);
    q.paramByName("DATA_SAIDA").setValue(Value(contexto.dataSaida));
    q.paramByName("CODIGO_EMPRESA").setAsFloat(contexto.empresa);
    q.open();
  };
  feriados(Q_Feriado, ui_->PageControl2->currentWidget() == ui_->TbS_Reentregas
                          ? static_cast<db::Dataset&>(Q_Reentregas)
                          : Q_Pedido_Disponivel);
  feriados(Q_Feriado_Carga, Q_Carga);
  auto* dlg = feriado_.data();
  if (!dlg) return;
  dlg->resize(484, 401);
  dlg->mostra(Q_Feriado, Q_Feriado_Carga);
}

// ------------------------------------------------------------------ from the manifest editor

void AbreMontagemRomaneio(TF_Romaneio_Detalhe& ed) {
  // The screen is created on the first call and reused afterwards as a child of the editor, so it
  // keeps its title sorts between openings. Everything in contexto set here has to be in place
  // before showModal, because FormShow reads it.
  auto* tela = ed.findChild<TF_Romaneio_Detalhe_Pedido_Romaneio*>(QString(), Qt::FindDirectChildrenOnly);
  if (!tela) tela = new TF_Romaneio_Detalhe_Pedido_Romaneio(&ed);
  F_Romaneio_Detalhe_Pedido_Romaneio = tela;
  db::Dataset& r = ed.Romaneio();
  ContextoMontagem& c = tela->contexto;
  c.romaneio = r.fieldByName("SEQUENCIAL_ROMANEIO").asFloat();
  // A manifest without a company yet takes the editor's.
  c.empresa = r.fieldByName("CODIGO_EMPRESA").isNull() ? ed.Empresa() : r.fieldByName("CODIGO_EMPRESA").asFloat();
  c.data = r.fieldByName("DATA").asDateTime();
  // Without a departure date the manifest's own date takes its place, so the queries' data_saida
  // parameter follows it.
  c.dataSaida = r.fieldByName("DATA_SAIDA").isNull() ? c.data : r.fieldByName("DATA_SAIDA").asDateTime();
  c.situacao = QString::fromStdString(r.fieldByName("SITUACAO").asString());
  c.ordemCarregamentoRomaneio = ed.v_ordem_carregamento_romaneio;
  c.obrigaHorarioRecebimento = ed.v_obriga_inf_horario_recebimento;
  // Points into the editor, as the callback below also does. Both hold because the editor is the
  // screen's parent and outlives it.
  c.totais = &ed.Q_Peso;
  // Called by atualizaTotais before it reads Q_Peso: the set of manifests is rebuilt first, then
  // the weights are opened.
  c.cargaAlterada = [&ed] {
    ed.MontaConjuntoRomaneios();
    ed.AbrePeso();
  };
  // Orders may be added only while the manifest has no outgoing invoice.
  tela->permitiAdicionarPedido = r.fieldByName("SEQUENCIAL_NOTA_SAIDA").asFloat() == 0;
  ed.numero_romaneio = c.romaneio;
  tela->showModal();
}

}  // namespace varno::manifests
