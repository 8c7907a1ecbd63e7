// The manifest list's planning tab: one day's loads planned by delivery sector (the planned
// manifests, their orders, and the orders still available).
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTabWidget>

#include "common/RotinasBanco.h"
#include "manifests/U_MontagemRegras.h"
#include "manifests/U_MovimentoPedido.h"
#include "manifests/U_Romaneio.h"
#include "manifests/U_Romaneio_Partes.h"
#include "platform/db/DateTime.h"
#include "platform/db/Transacao.h"
#include "platform/ui/Abort.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/FormBinding.h"
#include "platform/ui/Prompts.h"
#include "platform/ui/WaitCursor.h"
#include "manifests/U_Romaneio_Interno.h"
#include "manifests/U_Romaneio_Sql.h"

namespace varno::manifests {

using namespace lista;

namespace {

// The checkbox column for SELECIONADO, shared by the sector, available-order and planned-order
// grids. A value of 1 means marked, which is what the loops over marked rows test.
ui::GridColumn colMarca() {
  ui::GridColumn c;
  c.fieldName = QStringLiteral("SELECIONADO");
  c.title = QStringLiteral(" ");
  c.width = 24;
  c.checkBox = true;
  return c;
}

// Restores a dataset's row when the block ends (also on error).
struct VoltaPosicao {
  // The bookmark is taken on construction and stays empty for a closed dataset, in which case the
  // destructor does nothing. It also checks the bookmark again, since the dataset may have been
  // closed or reopened meanwhile. Exceptions are swallowed because one leaving a destructor would
  // end the program.
  db::Dataset& d;
  db::Bookmark b;
  explicit VoltaPosicao(db::Dataset& ds) : d(ds), b(ds.active() ? ds.bookmark() : db::Bookmark{}) {}
  ~VoltaPosicao() {
    try {
      if (d.active() && !b.empty() && d.bookmarkValid(b)) d.gotoBookmark(b);
    } catch (...) {
    }
  }
};

// Refreshes the planning lists when adding or removing planned orders ends, however it ends.
struct AtualizaPlanejamentoAoSair {
  // Sectors are refreshed first because the available orders are filtered by the current sector
  // row. The guard keeps an error in a refresh from escaping the destructor.
  TF_Romaneio* f;
  ~AtualizaPlanejamentoAoSair() {
    ui::guard([this] {
      f->AtualizaSetoresEntrega();
      f->AtualizaPedidosDisponiveis();
      f->AtualizaRomaneiosPlanejados();
    });
  }
};

// Runs acao on every marked row of d: a row that fails shows its error and the others go on;
// an Abort stops the run.
void paraCadaMarcado(db::Dataset& d, const std::function<void()>& acao) {
  // Walks d with its own cursor, so acao can read the current row but must not move, close or
  // reopen d. Marks are left as they are.
  d.first();
  while (!d.eof()) {
    if (d.fieldByName("SELECIONADO").asFloat() == 1) {
      try {
        // Abort is caught first and passed on, so that the general handler below cannot turn it
        // into an error message and continue with the next row.
        acao();
      } catch (const ui::Abort&) {
        throw;
      } catch (const std::exception& e) {
        ui::prompts().error(QString::fromUtf8(e.what()));
      }
    }
    d.next();
  }
}

}  // namespace

// Builds the page from three generated forms, then adds grid columns, then connects the handlers.
// The order matters: the ui_ pointers used further down are filled by the setupUi calls. No data
// is loaded here; PageControl1Change does that when the page is first opened.
QWidget* TF_Romaneio::montaAbaPlanejamento() {
  auto* aba = new QWidget(this);
  aba->setObjectName(QStringLiteral("tabPlanejamentoDia"));
  auto* lay = new QHBoxLayout(aba);
  auto* planejados = new QWidget(aba);
  // ui_ combines several generated form classes that each have a setupUi, so the call names the
  // class whose controls are to be built.
  ui_->Ui::RomaneioPlanejados::setupUi(planejados);
  auto* acoes = new QWidget(aba);
  ui_->Ui::RomaneioAcoesPlanejamento::setupUi(acoes);
  auto* setores = new QWidget(aba);
  ui_->Ui::RomaneioSetoresPedidos::setupUi(setores);
  for (QWidget* w : {planejados, acoes, setores}) {
    dataVaziaEmBranco(w);
    ui::bindDataControls(w, papeis());
  }
  // Sectors and orders on the left, the planned manifests on the right: the arrows point
  // where the orders go.
  lay->addWidget(setores, 3);
  lay->addWidget(acoes);
  lay->addWidget(planejados, 2);
  // The dates start blank. PageControl1Change later fills the base date with the server's day, and
  // ckbplanDataEntregaClick fills the delivery period.
  for (QDateEdit* e :
       {ui_->edtplanDataBase, ui_->edtplanDataEntregaInicial, ui_->edtplanDataEntregaFinal})
    poeData(e, 0);

  ui::DataGrid* planejado = ui_->grdRomaneioPlanejado;
  planejado->addColumn(ui::readOnlyColumn("SEQUENCIAL_ROMANEIO", QStringLiteral("Romaneio"), 70));
  planejado->addColumn(ui::readOnlyColumn("DATA", QStringLiteral("Data"), 80));
  ui::GridColumn obs = ui::readOnlyColumn("OBSERVACOES", QStringLiteral("Observações"), 220);
  // Observações is the one column of this grid that can be typed into. AtualizaRomaneiosPlanejados
  // posts an unfinished edit before it reopens the query.
  obs.readOnly = false;
  planejado->addColumn(obs);
  planejado->addColumn(ui::readOnlyColumn("CAPACIDADE_CARGA", QStringLiteral("Capacidade (Kg)"), 100));
  planejado->addColumn(ui::readOnlyColumn("PESO_BRUTO", QStringLiteral("Peso Bruto"), 90));
  planejado->addColumn(ui::readOnlyColumn("CAPACIDADE_DISPONIVEL", QStringLiteral("Disponível"), 90));
  planejado->addColumn(ui::readOnlyColumn("QUANTIDADE_TOTAL", QStringLiteral("Pedidos"), 60));
  planejado->addColumn(ui::readOnlyColumn("QUANTIDADE_ENTREGAS", QStringLiteral("Entregas"), 60));
  planejado->addColumn(ui::readOnlyColumn("PESO_LIQUIDO", QStringLiteral("Peso Líquido"), 90, false));
  planejado->addColumn(ui::readOnlyColumn("VALOR_TOTAL", QStringLiteral("Valor"), 90, false));
  planejado->addColumn(ui::readOnlyColumn("CAPACIDADE_M3", QStringLiteral("Capacidade (m³)"), 90, false));
  planejado->addColumn(ui::readOnlyColumn("VOLUME_M3", QStringLiteral("Volume (m³)"), 90, false));
  planejado->addColumn(ui::readOnlyColumn("CAPACIDADE_DISPONIVEL_M3", QStringLiteral("Disponível (m³)"), 90, false));
  // Page 1 holds the orders of the current manifest. It is hidden while no manifest is planned, so
  // its visibility is checked before switching.
  ui::connectGuarded(planejado, &ui::DataGrid::cellDoubleClicked, this, [this](int, int) {
    QTabWidget* abas = ui_->cxPageControl1;
    if (abas->isTabVisible(1)) abas->setCurrentIndex(1);
  });

  ui::DataGrid* pedidos = ui_->grdPedidoRomaneioPlanejado;
  pedidos->addColumn(colMarca());
  pedidos->addColumn(ui::readOnlyColumn("ORDEM_CARREGAMENTO", QStringLiteral("Ord."), 40));
  pedidos->addColumn(ui::readOnlyColumn("NUMERO_PEDIDO", QStringLiteral("Pedido"), 70));
  pedidos->addColumn(ui::readOnlyColumn("DATA_EMISSAO", QStringLiteral("Emissão"), 80));
  pedidos->addColumn(ui::readOnlyColumn("VALOR_TOTAL_PEDIDO", QStringLiteral("Valor"), 90));
  pedidos->addColumn(ui::readOnlyColumn("CODIGO_CLIENTE", QStringLiteral("Código"), 60));
  pedidos->addColumn(ui::readOnlyColumn("RAZAO_SOCIAL_CLIENTE", QStringLiteral("Razão Social"), 200, false));
  pedidos->addColumn(ui::readOnlyColumn("FANTASIA", QStringLiteral("Nome Fantasia"), 160));
  pedidos->addColumn(ui::readOnlyColumn("CEP_CLIENTE", QStringLiteral("CEP"), 80));
  pedidos->addColumn(ui::readOnlyColumn("LOCAL_ENTREGA", QStringLiteral("Local de Entrega"), 220));
  pedidos->addColumn(ui::readOnlyColumn("FRETE", QStringLiteral("Frete"), 40));
  pedidos->addColumn(ui::readOnlyColumn("CIDADE", QStringLiteral("Cidade"), 120));
  pedidos->addColumn(ui::readOnlyColumn("BAIRRO", QStringLiteral("Bairro"), 120));
  pedidos->addColumn(ui::readOnlyColumn("PESO_TOTAL_PEDIDO", QStringLiteral("Peso Pedido"), 80));
  pedidos->addColumn(ui::readOnlyColumn("HORARIO_ENTREGA", QStringLiteral("Horário de Entrega"), 110));
  pedidos->addColumn(ui::readOnlyColumn("DESCRICAO_ESPECIE_COBRANCA", QStringLiteral("Espécie de Cobrança"), 150));
  // Hidden until AtualizaRomaneiosPlanejados finds at least one planned manifest.
  ui_->cxPageControl1->setTabVisible(1, false);
  // The arrows need no more room than their glyph: the tab fits beside the sectors at 1366 pixels.
  for (QPushButton* b : {ui_->btnRomaneioAnterior, ui_->btnRomaneioProximo,
                         ui_->btnAdiantaOrdemPedido, ui_->btnAtrasaOrdemPedido})
    b->setFixedWidth(b->fontMetrics().horizontalAdvance(b->text()) + 2 * b->fontMetrics().height());

  ui::DataGrid* setor = ui_->grdSetorEntrega;
  setor->addColumn(colMarca());
  setor->addColumn(ui::readOnlyColumn("CODIGO_SETOR_ENTREGA", QStringLiteral("Setor"), 60));
  setor->addColumn(ui::readOnlyColumn("DESCRICAO_SETOR", QStringLiteral("Descrição"), 200));
  setor->addColumn(ui::readOnlyColumn("QTDE_PEDIDO", QStringLiteral("Pedidos"), 60));
  setor->addColumn(ui::readOnlyColumn("TOTAL_ENTREGAS", QStringLiteral("Entregas"), 60));
  setor->addColumn(ui::readOnlyColumn("PESO_BRUTO", QStringLiteral("Peso Bruto"), 90));

  ui::DataGrid* disponivel = ui_->grdPedidoDisponivel;
  disponivel->addColumn(colMarca());
  disponivel->addColumn(ui::readOnlyColumn("NUMERO_PEDIDO", QStringLiteral("Pedido"), 70));
  disponivel->addColumn(ui::readOnlyColumn("DATA_EMISSAO", QStringLiteral("Emissão"), 80));
  disponivel->addColumn(ui::readOnlyColumn("DATA_ENTREGA", QStringLiteral("Entrega"), 80));
  disponivel->addColumn(ui::readOnlyColumn("VALOR_TOTAL", QStringLiteral("Valor"), 90));
  disponivel->addColumn(ui::readOnlyColumn("CODIGO_CLIENTE", QStringLiteral("Código"), 60));
  disponivel->addColumn(ui::readOnlyColumn("FANTASIA", QStringLiteral("Nome Fantasia"), 160));
  // This column and Nome Fantasia are alternatives: rgdFiltroIdentificarClientesClick shows one
  // and hides the other, here and in the planned-order grid.
  disponivel->addColumn(ui::readOnlyColumn("RAZAO_SOCIAL_CLIENTE", QStringLiteral("Razão Social"), 200, false));
  disponivel->addColumn(ui::readOnlyColumn("LOCAL_ENTREGA", QStringLiteral("Local de Entrega"), 220));
  disponivel->addColumn(ui::readOnlyColumn("DESCRICAO_MODALIDADE_FRETE", QStringLiteral("Frete"), 120));
  disponivel->addColumn(ui::readOnlyColumn("CEP", QStringLiteral("CEP"), 80));
  disponivel->addColumn(ui::readOnlyColumn("CIDADE", QStringLiteral("Cidade"), 120));
  disponivel->addColumn(ui::readOnlyColumn("BAIRRO", QStringLiteral("Bairro"), 120));
  disponivel->addColumn(ui::readOnlyColumn("DESCRICAO_COMPOSICAO", QStringLiteral("Tipo Comissão"), 90));
  disponivel->addColumn(ui::readOnlyColumn("PESO_TOTAL_PEDIDO", QStringLiteral("Peso Bruto"), 80));
  disponivel->addColumn(ui::readOnlyColumn("DATA_EMBARQUE", QStringLiteral("Previsão Embarque"), 100));
  disponivel->addColumn(ui::readOnlyColumn("SETOR_ENTREGA", QStringLiteral("Setor Entrega"), 120));
  disponivel->addColumn(ui::readOnlyColumn("HORARIO_ENTREGA", QStringLiteral("Horário de Entrega"), 110));
  disponivel->addColumn(ui::readOnlyColumn("DESCRICAO_ESPECIE_COBRANCA", QStringLiteral("Espécie de Cobrança"), 150));

  // Each list's Todos / Nenhum / Inverter buttons.
  for (auto [prefixo, dataset] :
       std::initializer_list<std::pair<const char*, db::Dataset*>>{{"PedidoPlanejado", &Q_PedidoRomaneioPlanejado},
                                                                   {"Setor", &Q_SetorEntrega},
                                                                   {"PedidoDisponivel", &Q_PedidoDisponivel}})
    for (auto [sufixo, modo] : std::initializer_list<std::pair<const char*, int>>{
             {"SelecionarTodos", 0}, {"DesmarcarTodos", 1}, {"InverterSelecao", 2}}) {
      // The button name is put together from list and action, for example "btn" + "Setor" +
      // "SelecionarTodos". Renaming a button in the form therefore breaks this lookup without a
      // compile error.
      auto* botao =
          aba->findChild<QPushButton*>(QStringLiteral("btn%1%2").arg(QLatin1String(prefixo), QLatin1String(sufixo)));
      // The structured bindings are copied into named captures, so the handler holds the dataset
      // pointer and mode of its own pass. The pointer refers to a member of this form. Mode 0
      // marks, 1 unmarks and 2 inverts.
      SetClickHandler(botao, [this, d = dataset, modo = modo] { MarcaRegistros(*d, modo); });
    }
  SetClickHandler(ui_->btnAdicionarRomaneio, [this] { btnAdicionarRomaneioClick(); });
  SetClickHandler(ui_->btnAdicionarPedidosRomaneio, [this] { btnAdicionarPedidosRomaneioClick(); });
  SetClickHandler(ui_->btnRemoverPedidosRomaneio, [this] { btnRemoverPedidosRomaneioClick(); });
  SetClickHandler(ui_->btnAdiantaOrdemPedido, [this] { btnAdiantaOrdemPedidoClick(); });
  SetClickHandler(ui_->btnAtrasaOrdemPedido, [this] { btnAtrasaOrdemPedidoClick(); });
  // Moving the cursor is not enough: the explicit call reloads the orders and title for the
  // manifest now current when the orders page is showing.
  SetClickHandler(ui_->btnRomaneioAnterior, [this] {
    Q_RomaneioPlanejado.prior();
    cxPageControl1Change();
  });
  SetClickHandler(ui_->btnRomaneioProximo, [this] {
    Q_RomaneioPlanejado.next();
    cxPageControl1Change();
  });
  SetClickHandler(ui_->ckbplanDataEntrega, [this] { ckbplanDataEntregaClick(); });
  ui::connectGuarded(ui_->edtplanDataBase, &QDateEdit::editingFinished, this,
                     [this] { edtplanDataBaseExit(); });
  ui::connectGuarded(ui_->edtplanDataEntregaFinal, &QDateEdit::editingFinished, this,
                     [this] { edtplanDataEntregaFinalExit(); });
  // activated is emitted for a choice by the user, not when code sets the index, so setting the
  // filter from code does not trigger a query.
  ui::connectGuarded(ui_->rgdplanFiltroSetorEntrega, &QComboBox::activated, this,
                     [this](int) { AtualizaSetoresEntrega(); });
  ui::connectGuarded(ui_->rgdFiltroIdentificarClientes, &QComboBox::activated, this,
                     [this](int) { rgdFiltroIdentificarClientesClick(); });
  ui::connectGuarded(ui_->cxPageControl1, &QTabWidget::currentChanged, this,
                     [this](int) { cxPageControl1Change(); });
  return aba;
}

// ------------------------------------------------------------------ planning tab

bool TF_Romaneio::PlanejamentoAtivo() const { return ui_->PageControl1->currentWidget() == ui_->tabPlanejamentoDia; }

// The first visit loads the lists; later visits keep the data already there, because the sector
// query is then active. A blank base date is filled before loading, since the planned manifests
// are selected by it. Each visit returns to the planning page.
void TF_Romaneio::PageControl1Change() {
  if (!PlanejamentoAtivo()) return;
  if (dataDe(ui_->edtplanDataBase).days <= 0)
    poeData(ui_->edtplanDataBase, common::RetornaDataHoraServidor().date().days);
  if (!Q_SetorEntrega.active()) {
    AtualizaSetoresEntrega();
    AtualizaPedidosDisponiveis();
    AtualizaRomaneiosPlanejados();
  }
  ui_->cxPageControl1->setCurrentWidget(ui_->tabRomaneioPlanejamento);
}

// Reopens the sector query with the current filters. It does not reload the available orders, so
// callers that need them to match the new sector row call AtualizaPedidosDisponiveis afterwards.
void TF_Romaneio::AtualizaSetoresEntrega() {
  Selecionando = true;
  // Lowers the flag even when the query fails to open; otherwise the form would remain in its
  // selecting state.
  struct Fim {
    bool& s;
    ~Fim() { s = false; }
  } fim{Selecionando};
  Q_SetorEntrega.close();
  Q_SetorEntrega.paramByName("CODIGO_EMPRESA").setAsFloat(EmpresaSelecionada());
  Q_SetorEntrega.paramByName("EXIBIR_TODOS").setAsFloat(ui_->rgdplanFiltroSetorEntrega->currentIndex());
  // DATA_ENTREGA is a 1 or 0 switch for the delivery filter, not a date. The period goes in the
  // two parameters below, where a blank end becomes 31/12/9999.
  Q_SetorEntrega.paramByName("DATA_ENTREGA").setAsFloat(ui_->ckbplanDataEntrega->isChecked() ? 1 : 0);
  Q_SetorEntrega.paramByName("DATA_ENTREGA_INICIAL").setAsDateTime(dataDe(ui_->edtplanDataEntregaInicial));
  Q_SetorEntrega.paramByName("DATA_ENTREGA_FINAL").setAsDateTime(fimDe(ui_->edtplanDataEntregaFinal));
  Q_SetorEntrega.open();
  // Lowered before the page update and not just by fim, so that cxPageControl1Change no longer
  // runs under the flag.
  Selecionando = false;
  cxPageControl1Change();
}

// Loads the orders still available for the current sector row. Without a sector the query runs
// with sector 0. The delivery filter is passed exactly as in AtualizaSetoresEntrega, so both lists
// describe the same period; a change to one belongs in the other too.
void TF_Romaneio::AtualizaPedidosDisponiveis() {
  const double setor = Q_SetorEntrega.active() && !Q_SetorEntrega.isEmpty()
                           ? Q_SetorEntrega.fieldByName("ID_SETOR_ENTREGA").asFloat()
                           : 0;
  Q_PedidoDisponivel.close();
  Q_PedidoDisponivel.paramByName("CODIGO_EMPRESA").setAsFloat(EmpresaSelecionada());
  Q_PedidoDisponivel.paramByName("ID_SETOR_ENTREGA").setAsFloat(setor);
  Q_PedidoDisponivel.paramByName("DATA_ENTREGA").setAsFloat(ui_->ckbplanDataEntrega->isChecked() ? 1 : 0);
  Q_PedidoDisponivel.paramByName("DATA_ENTREGA_INICIAL").setAsDateTime(dataDe(ui_->edtplanDataEntregaInicial));
  Q_PedidoDisponivel.paramByName("DATA_ENTREGA_FINAL").setAsDateTime(fimDe(ui_->edtplanDataEntregaFinal));
  Q_PedidoDisponivel.open();
  cxPageControl1Change();
}

// Reloads the manifests planned for the base date and shows or hides the orders page to match. The
// page update at the end also reloads the orders if that page is the one on display.
void TF_Romaneio::AtualizaRomaneiosPlanejados() {
  // Posting first keeps an Observações text that is still being typed; closing the query straight
  // away would drop it.
  if (Q_RomaneioPlanejado.isEditing()) Q_RomaneioPlanejado.post();
  Q_RomaneioPlanejado.close();
  Q_RomaneioPlanejado.paramByName("CODIGO_EMPRESA").setAsFloat(EmpresaSelecionada());
  Q_RomaneioPlanejado.paramByName("DATA_BASE").setAsDateTime(dataDe(ui_->edtplanDataBase));
  Q_RomaneioPlanejado.open();
  ui_->cxPageControl1->setTabVisible(1, !Q_RomaneioPlanejado.isEmpty());
  cxPageControl1Change();
}

// Reloads the orders of the current planned manifest and returns to the order that was current
// before. With no manifest it queries for 0 and clears the title.
void TF_Romaneio::AtualizaPedidosRomaneioPlanejado() {
  db::Value atual;
  // The key has to be read before the query is closed. A locate by key is used because the row may
  // stand elsewhere after the reload, for example after its loading position changed.
  if (Q_PedidoRomaneioPlanejado.active() && !Q_PedidoRomaneioPlanejado.isEmpty())
    atual = Q_PedidoRomaneioPlanejado.fieldByName("SEQUENCIAL_PEDIDO").value();
  const double romaneio = Q_RomaneioPlanejado.active() && !Q_RomaneioPlanejado.isEmpty()
                              ? Q_RomaneioPlanejado.fieldByName("SEQUENCIAL_ROMANEIO").asFloat()
                              : 0;
  Q_PedidoRomaneioPlanejado.close();
  Q_PedidoRomaneioPlanejado.paramByName("CODIGO_EMPRESA").setAsFloat(EmpresaSelecionada());
  Q_PedidoRomaneioPlanejado.paramByName("ROMANEIO").setAsFloat(romaneio);
  Q_PedidoRomaneioPlanejado.open();
  if (!atual.isNull()) Q_PedidoRomaneioPlanejado.locate("SEQUENCIAL_PEDIDO", atual);
  // The description may be long: the label takes the room the tab has and shows it whole as a hint.
  const QString titulo = romaneio > 0 ? QString::fromStdString(db::floatText(romaneio)) + " - " +
                                            QString::fromStdString(Q_RomaneioPlanejado.fieldByName("DESCRICAO").asString())
                                      : QString();
  ui_->lblRomaneioPlanejado->setText(titulo);
  ui_->lblRomaneioPlanejado->setToolTip(titulo);
}

// Sets the three action buttons for the page on display: creating manifests and adding orders
// belong to the planning page, removing orders to the orders page. The refresh methods call it
// too, so the buttons follow the lists. On the orders page the reload must come first, because the
// remove button depends on its result.
void TF_Romaneio::cxPageControl1Change() {
  if (ui_->cxPageControl1->currentWidget() == ui_->tabRomaneioPlanejamento) {
    ui_->btnAdicionarRomaneio->setEnabled(Q_SetorEntrega.active() && !Q_SetorEntrega.isEmpty());
    ui_->btnRemoverPedidosRomaneio->setEnabled(false);
    ui_->btnAdicionarPedidosRomaneio->setEnabled(Q_PedidoDisponivel.active() && !Q_PedidoDisponivel.isEmpty());
  } else if (Q_RomaneioPlanejado.active()) {
    AtualizaPedidosRomaneioPlanejado();
    ui_->btnAdicionarRomaneio->setEnabled(false);
    ui_->btnAdicionarPedidosRomaneio->setEnabled(false);
    ui_->btnRemoverPedidosRomaneio->setEnabled(!Q_PedidoRomaneioPlanejado.isEmpty());
  }
}

// Changes the mark on all rows of a list according to modo. Locals are destroyed in reverse order,
// so volta restores the row while the controls are still disabled; fim then enables them and
// lowers the flag. The user's current row stays current and the grid does not scroll through the
// list.
void TF_Romaneio::MarcaRegistros(db::Dataset& dataset, int modo) {
  if (!dataset.active() || dataset.isEmpty()) return;
  Selecionando = true;
  struct Fim {
    TF_Romaneio* f;
    db::Dataset& d;
    ~Fim() {
      d.enableControls();
      f->Selecionando = false;
    }
  } fim{this, dataset};
  VoltaPosicao volta(dataset);
  dataset.disableControls();
  dataset.first();
  while (!dataset.eof()) {
    db::Field& marca = dataset.fieldByName("SELECIONADO");
    const double atual = marca.asFloat();
    // Mode 0 gives 1, mode 1 gives 0, and any other mode flips the mark: 1 becomes 0 and
    // everything else becomes 1.
    const double novo = modo == 0 ? 1 : modo == 1 ? 0 : (atual == 1 ? 0 : 1);
    // Rows that already have the wanted mark are skipped, which saves an edit and a post for each.
    if (novo != atual) {
      dataset.edit();
      marca.setAsFloat(novo);
      dataset.post();
    }
    dataset.next();
  }
}

// Creates one planned manifest for a sector. The date is the server's day without the time, so the
// workstation clock has no influence, and texto becomes the manifest's observations.
void TF_Romaneio::InserirRomaneioSetor(const QString& texto, double setor) {
  db::exec(
      kSqlInsereRomaneioSetor,
      {{"CODIGO_EMPRESA", db::Value(EmpresaSelecionada())},
       {"DATA_SAIDA", db::Value(common::RetornaDataHoraServidor().date())},
       {"USUARIO_VISTO", db::Value(common::RetornaUsuario())},
       {"ID_SETOR_ENTREGA", db::Value(setor)},
       {"OBSERVACOES", db::Value(texto.toStdString())}});
}

namespace {

// The planned manifest is still one of the planning list's: not cancelled, no order invoiced.
std::optional<QString> confereRomaneioPlanejado(db::Connection& c, db::Query& planejados, double romaneio) {
  // Still being in the planning list is the whole test. The queries after it run just for a
  // refusal, to tell the user what changed.
  if (AindaNaLista(c, planejados, {{"SEQUENCIAL_ROMANEIO", db::Value(romaneio)}})) return std::nullopt;
  const EstadoRomaneio e = LeEstadoRomaneio(c, romaneio);
  const QString r =
      QStringLiteral("O Romaneio ") + QString::number(static_cast<long long>(romaneio)) + QLatin1Char(' ');
  QString mudou;
  // The checks go from the most to the least specific reason: deleted, cancelled, an invoiced
  // order. The last text covers any other change that took the manifest off the list.
  if (!e.existe)
    mudou = QStringLiteral("foi excluído por outro usuário");
  else if (e.situacao == QLatin1String("C"))
    mudou = QStringLiteral("foi cancelado por outro usuário");
  else if (!db::scalar(c, "SELECT 1 FROM VARNO_VEN.PEDIDO WHERE SEQUENCIAL_ROMANEIO = :R AND SITUACAO = 'F'",
                       {{"R", db::Value(romaneio)}})
                .isNull())
    mudou = QStringLiteral("possui pedido faturado");
  else
    mudou = QStringLiteral("foi alterado por outro usuário e não está mais entre os romaneios planejados");
  return r + mudou + QStringLiteral(". Atualize a lista e verifique!");
}

}  // namespace

// Takes the order number from the current row of Q_PedidoDisponivel, so the cursor must stand on
// the order given in pedido, as it does inside paraCadaMarcado. A refusal is shown to the user and
// returned as false; it is not thrown, so the remaining marked orders still get their turn.
bool TF_Romaneio::AtribuirPedidoPlanejado(double ordem, double pedido, double romaneio) {
  // Taken only while the order is still available and the manifest still planned: another
  // user may have changed either since the lists were read. The position is `ordem` unless
  // someone else numbered beyond it meanwhile.
  Visto visto;
  visto.pedido.numero = QString::fromStdString(Q_PedidoDisponivel.fieldByName("NUMERO_PEDIDO").asString());
  visto.lista = &Q_PedidoDisponivel;
  visto.chaves = {{"SEQUENCIAL_PEDIDO", db::Value(pedido)}};
  // The condition concerns the manifest, while lista and chaves concern the order. The manifest
  // number is captured by value, so the check keeps to the manifest chosen at the start.
  visto.condicao = [this, romaneio](db::Connection& c) {
    return confereRomaneioPlanejado(c, Q_RomaneioPlanejado, romaneio);
  };
  const auto recusa = GravaPedidoNoRomaneio(
      pedido, romaneio, visto, {QString::fromStdString(common::RetornaUsuario()), common::RetornaDataHoraServidor()},
      ordem);
  if (!recusa) return true;
  ui::prompts().error(*recusa);
  return false;
}

// Takes one order off its planned manifest. The expected manifest, status and number come from the
// current row of Q_PedidoRomaneioPlanejado, so the cursor must stand on that order. As with
// adding, a refusal is shown and returned as false.
bool TF_Romaneio::RemoverPedidoPlanejado(double pedido) {
  // Off only from the planned manifest the list shows it on, while that manifest is still planned.
  const double romaneio = Q_PedidoRomaneioPlanejado.fieldByName("SEQUENCIAL_ROMANEIO").asFloat();
  Visto visto;
  visto.pedido.numero = QString::fromStdString(Q_PedidoRomaneioPlanejado.fieldByName("NUMERO_PEDIDO").asString());
  visto.pedido.romaneio = romaneio;
  visto.pedido.situacao = QString::fromStdString(Q_PedidoRomaneioPlanejado.fieldByName("SITUACAO").asString());
  visto.lista = &Q_PedidoRomaneioPlanejado;
  visto.chaves = {{"SEQUENCIAL_PEDIDO", db::Value(pedido)}};
  visto.condicao = [this, romaneio](db::Connection& c) {
    return confereRomaneioPlanejado(c, Q_RomaneioPlanejado, romaneio);
  };
  Movimento m;
  m.pedido = pedido;
  m.romaneios = {romaneio};
  // confere compares the order with what the list showed, and grava does the update. Both lambdas
  // refer to locals of this method, so m must not be kept beyond this call.
  m.confere = [&](db::Connection& c) { return ConfereVisto(c, pedido, visto); };
  m.grava = [&](db::Connection& c) {
    db::exec(c,
             kSqlTiraPedidoPlanejado,
             {{"sequencial_pedido", db::Value(pedido)}, {"sequencial_romaneio", db::Value(romaneio)}});
  };
  const auto recusa = ExecutaMovimento(m);
  if (!recusa) return true;
  ui::prompts().error(*recusa);
  return false;
}

// Creates one manifest for each marked sector after a confirmation. The planned manifests are
// refreshed on leaving, including after an error part of the way through, so those already created
// appear.
void TF_Romaneio::btnAdicionarRomaneioClick() {
  // cxPageControl1Change decides when this action is possible; testing the button applies the same
  // conditions to a call that does not come from a click.
  if (!ui_->btnAdicionarRomaneio->isEnabled()) return;
  if (!ui::prompts().confirm(
          QStringLiteral("Confirma a geração do(s) romaneio(s) para o(s) Setor(es) Selecionado(s)? ")))
    return;
  struct Fim {
    TF_Romaneio* f;
    ~Fim() {
      ui::guard([this] { f->AtualizaRomaneiosPlanejados(); });
    }
  } fim{this};
  {
    // This inner block ends before fim runs, so the sector row is restored and the flag lowered by
    // the time the manifests are reloaded.
    Selecionando = true;
    struct Livre {
      bool& s;
      ~Livre() { s = false; }
    } livre{Selecionando};
    VoltaPosicao volta(Q_SetorEntrega);
    Q_SetorEntrega.first();
    while (!Q_SetorEntrega.eof()) {
      if (Q_SetorEntrega.fieldByName("SELECIONADO").asFloat() == 1) {
        // The observations receive code and description, such as "12 - Centro".
        InserirRomaneioSetor(QString::fromStdString(Q_SetorEntrega.fieldByName("CODIGO_SETOR_ENTREGA").asString()) +
                                 " - " +
                                 QString::fromStdString(Q_SetorEntrega.fieldByName("DESCRICAO_SETOR").asString()),
                             Q_SetorEntrega.fieldByName("ID_SETOR_ENTREGA").asFloat());
        // The mark is cleared right after its manifest is inserted. If a later sector fails, the
        // marks left are those not yet handled, and a second run does not repeat the earlier ones.
        Q_SetorEntrega.edit();
        Q_SetorEntrega.fieldByName("SELECIONADO").setAsFloat(0);
        Q_SetorEntrega.post();
      }
      Q_SetorEntrega.next();
    }
  }
}

// Adds the marked available orders to the current planned manifest, in the order in which the list
// shows them.
void TF_Romaneio::btnAdicionarPedidosRomaneioClick() {
  if (!ui_->btnAdicionarPedidosRomaneio->isEnabled()) return;
  if (!Q_RomaneioPlanejado.active() || Q_RomaneioPlanejado.isEmpty()) {
    ui::prompts().error(QStringLiteral("Selecione um romaneio para antes de adicionar o pedido!"));
    return;
  }
  // Manifest and last loading position are read once, before the loop. With ORDEM_CARREGAMENTO at
  // 4 and three marked orders, positions 5, 6 and 7 are requested.
  const double romaneio = Q_RomaneioPlanejado.fieldByName("SEQUENCIAL_ROMANEIO").asFloat();
  double n = Q_RomaneioPlanejado.fieldByName("ORDEM_CARREGAMENTO").asFloat();
  // Declared before volta so that it is destroyed after it: the cursor goes back first, then the
  // lists are reloaded.
  AtualizaPlanejamentoAoSair fim{this};
  VoltaPosicao volta(Q_PedidoDisponivel);
  paraCadaMarcado(Q_PedidoDisponivel, [&] {
    n += 1;
    AtribuirPedidoPlanejado(n, Q_PedidoDisponivel.fieldByName("SEQUENCIAL_PEDIDO").asFloat(), romaneio);
  });
}

// Removes the marked orders one at a time, so one that is refused does not hold back the others.
// The refresh object comes before the active test, so the lists are reloaded even when there is
// nothing to remove.
void TF_Romaneio::btnRemoverPedidosRomaneioClick() {
  if (!ui_->btnRemoverPedidosRomaneio->isEnabled()) return;
  AtualizaPlanejamentoAoSair fim{this};
  if (!Q_PedidoRomaneioPlanejado.active()) return;
  paraCadaMarcado(Q_PedidoRomaneioPlanejado, [this] {
    RemoverPedidoPlanejado(Q_PedidoRomaneioPlanejado.fieldByName("SEQUENCIAL_PEDIDO").asFloat());
  });
}

// Acts on the current order, not on the marked ones. The database block does the move and commits
// it itself. The reload then returns to the same order at its new position, so repeated clicks
// keep moving that order.
void TF_Romaneio::btnAdiantaOrdemPedidoClick() {
  if (!Q_PedidoRomaneioPlanejado.active() || Q_PedidoRomaneioPlanejado.isEmpty()) return;
  db::exec(
      "BEGIN VARNO_VEN.PKG_PEDIDO.ADIANTA_ORDEM_CARREGAMENTO(:SEQUENCIAL_ROMANEIO, :SEQUENCIAL_PEDIDO); COMMIT; END;",
      {{"SEQUENCIAL_ROMANEIO", Q_PedidoRomaneioPlanejado.fieldByName("SEQUENCIAL_ROMANEIO").value()},
       {"SEQUENCIAL_PEDIDO", Q_PedidoRomaneioPlanejado.fieldByName("SEQUENCIAL_PEDIDO").value()}});
  AtualizaPedidosRomaneioPlanejado();
}

// The counterpart of btnAdiantaOrdemPedidoClick, with the same current-row rule, commit and
// reload.
void TF_Romaneio::btnAtrasaOrdemPedidoClick() {
  if (!Q_PedidoRomaneioPlanejado.active() || Q_PedidoRomaneioPlanejado.isEmpty()) return;
  db::exec(
      "BEGIN VARNO_VEN.PKG_PEDIDO.RETARDA_ORDEM_CARREGAMENTO(:SEQUENCIAL_ROMANEIO, :SEQUENCIAL_PEDIDO); COMMIT; END;",
      {{"SEQUENCIAL_ROMANEIO", Q_PedidoRomaneioPlanejado.fieldByName("SEQUENCIAL_ROMANEIO").value()},
       {"SEQUENCIAL_PEDIDO", Q_PedidoRomaneioPlanejado.fieldByName("SEQUENCIAL_PEDIDO").value()}});
  AtualizaPedidosRomaneioPlanejado();
}

// The sectors come first because the available orders are read for the current sector row. The
// planned manifests are the list that depends on the base date itself.
void TF_Romaneio::edtplanDataBaseExit() {
  AtualizaSetoresEntrega();
  AtualizaRomaneiosPlanejados();
  AtualizaPedidosDisponiveis();
}

// The base date plays no part in the delivery period, so the planned manifests are not reloaded.
void TF_Romaneio::edtplanDataEntregaFinalExit() {
  AtualizaSetoresEntrega();
  AtualizaPedidosDisponiveis();
}

// Switching the filter on sets both ends of the period to the base date: a base of 10 March gives
// 10 to 10 March. Switching it off makes both blank and disabled. Setting a date from code does
// not emit editingFinished, so the lists are refreshed here explicitly.
void TF_Romaneio::ckbplanDataEntregaClick() {
  const bool on = ui_->ckbplanDataEntrega->isChecked();
  ui_->edtplanDataEntregaInicial->setEnabled(on);
  ui_->edtplanDataEntregaFinal->setEnabled(on);
  const double base = on ? dataDe(ui_->edtplanDataBase).days : 0;
  poeData(ui_->edtplanDataEntregaInicial, base);
  poeData(ui_->edtplanDataEntregaFinal, base);
  AtualizaSetoresEntrega();
  AtualizaPedidosDisponiveis();
}

// Index 0 identifies customers by trade name; any other choice shows the company name. Both order
// grids are changed together so that they agree.
void TF_Romaneio::rgdFiltroIdentificarClientesClick() {
  const bool fantasia = ui_->rgdFiltroIdentificarClientes->currentIndex() == 0;
  for (ui::DataGrid* g : {ui_->grdPedidoDisponivel, ui_->grdPedidoRomaneioPlanejado}) {
    mostraColuna(g, "FANTASIA", fantasia);
    mostraColuna(g, "RAZAO_SOCIAL_CLIENTE", !fantasia);
  }
}

// Makes the manifest chosen in the planning tab the current row of the main list, so that an
// operation on that list applies to it. Outside the planning tab it does nothing and the list's
// own selection stands.
void TF_Romaneio::SelecionaRomaneioPlanejado() {
  if (!PlanejamentoAtivo()) return;
  if (!Q_RomaneioPlanejado.active() || Q_RomaneioPlanejado.isEmpty()) {
    ui::prompts().error(QStringLiteral("Selecione um romaneio para realizar esta operação!"));
    // silentAbort has to leave the method here, since the lines below read the current row of a
    // query that may be closed or empty.
    ui::silentAbort();
  }
  const db::Value romaneio = Q_RomaneioPlanejado.fieldByName("SEQUENCIAL_ROMANEIO").value();
  // The time of day is dropped so that the comparisons below are made between whole days.
  const double dia = db::DateTime(Q_RomaneioPlanejado.fieldByName("DATA").value().asDateTime()).date().days;
  // Widens the list's period just enough to include the manifest: with 10 to 12 March and a
  // manifest of the 15th, the period becomes 10 to 15. A blank start reads as 0 and stays blank,
  // while a blank end is set to the manifest's day.
  if (dataDe(ui_->OstrelDateTimeEdit1).days > dia) poeData(ui_->OstrelDateTimeEdit1, dia);
  if (dataDe(ui_->OstrelDateTimeEdit2).days < dia) poeData(ui_->OstrelDateTimeEdit2, dia);
  B_LocalizaClick();
  // Other filters of the list may still leave the manifest out. The operation then stops, so that
  // it cannot act on whichever row happens to be current.
  if (!Q_Romaneio.locate("SEQUENCIAL_ROMANEIO", romaneio)) {
    ui::prompts().error(
        QStringLiteral("Romaneio não localizado! Por favor abra a aba Romaneios e altere o romaneio desejado por "
                       "esta aba."));
    ui::silentAbort();
  }
}

}  // namespace varno::manifests
