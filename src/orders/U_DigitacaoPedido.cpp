// The order list form: its construction and creation, its company and rights, the routines the
// manifest screens call, and the order row's own events (a new order's defaults, delete, notes).
// The search is in U_DigitacaoPedidoPesquisa.cpp, the header's save in U_DigitacaoPedidoGravacao.cpp,
// the grids and the list's gestures in U_DigitacaoPedidoGrade.cpp.
#include "orders/U_DigitacaoPedido.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "common/ClienteInadimplente.h"
#include "common/RotinasBanco.h"
#include "forms/FormParts.h"
#include "lookup/U_SEFAZ.h"
#include "orders/U_DigitacaoPedido_Partes.h"
#include "orders/U_DigitacaoPedido_Sql.h"
#include "platform/ui/Abort.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/Prompts.h"
// Named here too: AUTOUIC compiles the forms a source file includes itself.
#include "ui_U_DigitacaoPedidoFiltros.h"
#include "ui_U_DigitacaoPedidoGrades.h"
#include "ui_U_DigitacaoPedidoPesquisa.h"

namespace varno::orders {

// The constructor does not assign this pointer. The destructor clears it when it points to the
// form being destroyed, so another instance can be freed without losing the pointer to the first.
TF_DigitacaoPedido* F_DigitacaoPedido = nullptr;

using lista::deQDate;
using lista::paraQDate;

namespace {

const QString kTelaIndisponivel = QString::fromUtf8("Tela não disponível nesta versão.");

// Default target of the screen hooks below. Calling an empty std::function throws
// std::bad_function_call, so a hook nobody has assigned shows a message instead.
void telaIndisponivel(TF_DigitacaoPedido&) { ui::prompts().information(kTelaIndisponivel); }

const char* const kDeletePedido =
    "DELETE /*PRG# 0263*/ FROM VARNO_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO = :OLD_SEQUENCIAL_PEDIDO";

// Runs the handler of a focus change of one control.
class FocoWatcher : public QObject {
 public:
  FocoWatcher(QObject* parent, std::function<void()> entra) : QObject(parent), entra_(std::move(entra)) {}
  // Returning false lets the focus event go on to the control, which still needs it to show its
  // cursor and selection. The callback runs inside ui::guard because it is called from Qt's event
  // dispatch.
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::FocusIn) ui::guard([&] { entra_(); });
    return false;
  }

 private:
  std::function<void()> entra_;
};

}  // namespace

// These hooks are static, so one assignment serves all instances of the form. ligaEventos calls
// several of them without testing for an empty function, so a replacement must be callable and
// never null.
std::function<void(TF_DigitacaoPedido&)> TF_DigitacaoPedido::AbreAlteracaoPedido = telaIndisponivel;
std::function<void(TF_DigitacaoPedido&)> TF_DigitacaoPedido::AbreNovoPedido = telaIndisponivel;
std::function<void(TF_DigitacaoPedido&)> TF_DigitacaoPedido::AbreCancelamentoPedido = telaIndisponivel;
std::function<void(TF_DigitacaoPedido&)> TF_DigitacaoPedido::AbreGerarRomaneio = telaIndisponivel;
std::function<void(TF_DigitacaoPedido&)> TF_DigitacaoPedido::AbreMoverPedido = telaIndisponivel;
std::function<void(TF_DigitacaoPedido&)> TF_DigitacaoPedido::AbreConsultaSaldo = telaIndisponivel;
// The qualified call runs the base form's own print routine, whatever a derived class overrides,
// so printing works before a dedicated screen is assigned to the hook.
std::function<void(TF_DigitacaoPedido&)> TF_DigitacaoPedido::AbreImpressaoPedidos = [](TF_DigitacaoPedido& f) {
  f.TF_EntryGrid5::B_PrintClick();
};
std::function<void()> TF_DigitacaoPedido::ZeraIndicePedido = [] {};

// ------------------------------------------------------------------ the form

TF_DigitacaoPedido::TF_DigitacaoPedido(QWidget* parent)
    : forms::TF_EntryGrid5(parent),
      Q_Empresa("Data_Base"),
      DsQ_Empresa(&Q_Empresa, this),
      Q_Parametros("Data_Base"),
      Q_VerificaPermissao("Data_Base"),
      Q_Funcionario("Data_Base"),
      Q_ItemPedido("Data_Base"),
      DS_ItemPedido(&Q_ItemPedido, this),
      Q_Observacoes("Data_Base"),
      DS_Observacoes(&Q_Observacoes, this),
      ui_(std::make_unique<Componentes>()) {
  // The object name is also the key FormShow passes when it loads the user's saved status boxes,
  // so renaming the form would look under a different key.
  setObjectName(QStringLiteral("F_DigitacaoPedido"));
  setWindowTitle(QString::fromUtf8("Digitação Pedido Venda"));
  // The order of these steps matters. The datasets come first because montaGrades binds controls
  // to their data sources. ligaEventos needs the tool bar buttons and grids to exist. FormCreate
  // comes last because opening Q_Empresa fills ComboEmpresa and retitles a column of grd_Pedido.
  preparaDatasets();
  // Filters on top, the list's buttons on the tool bar, the grids below (the order the Tab key follows).
  montaFiltros();
  botoesDaBarra();
  montaGrades();
  ligaEventos();
  FormCreate();
}

TF_DigitacaoPedido::~TF_DigitacaoPedido() {
  // The shared pointer is cleared only if it still refers to this form's own window, since another
  // instance may have replaced it. The window is deleted here, while this form's members are still
  // alive, rather than later by the QWidget base as one of its children; deleting a child detaches
  // it from its parent, so it is not freed twice.
  if (lookup::F_SEFAZ == sefaz_) lookup::F_SEFAZ = nullptr;
  delete sefaz_;
  sefaz_ = nullptr;
  if (F_DigitacaoPedido == this) F_DigitacaoPedido = nullptr;
}

// Pairs the role names with the form's data sources. montaGrades hands these pairs to
// ui::bindDataControls, so a role renamed here must be renamed in the grids' form as well.
ui::DataSourceRoles TF_DigitacaoPedido::papeis() {
  return {{QStringLiteral("Pedido"), &DS_MainTable}, {QStringLiteral("ItensPedido"), &DS_ItemPedido}};
}

// The order list with the header's writes, and the company, parameter, right, item and note queries.
void TF_DigitacaoPedido::preparaDatasets() {
  MainTable.sql().setText(SqlListaPedidos());
  lista::declaraParametrosLista(MainTable);
  MainTable.afterOpen = [this](db::Dataset& d) { MainTableAfterOpen(d); };
  MainTable.beforeEdit = [this](db::Dataset&) { vSelecao = false; };
  MainTable.afterInsert = [this](db::Dataset& d) { MainTableAfterInsert(d); };
  MainTable.beforeDelete = [this](db::Dataset& d) { MainTableBeforeDelete(d); };
  MainTable.afterCancel = [this](db::Dataset& d) { MainTableAfterCancel(d); };
  MainTable.beforePost = [this](db::Dataset& d) { MainTableBeforePost(d); };
  MainTable.afterPost = [this](db::Dataset& d) { MainTableAfterPost(d); };
  MainTable.setKeyFields("SEQUENCIAL_PEDIDO");
  UPD_MainTable.insertSql().setText(sql::kInserePedido);
  UPD_MainTable.modifySql().setText(sql::kAlteraPedido);
  UPD_MainTable.deleteSql().setText(kDeletePedido);
  // A header saved over another user's change is refused instead of undoing it.
  UPD_MainTable.setCheckConflicts(true);

  Q_Observacoes.setName("Q_Observacoes");
  Q_Observacoes.sql().setText(sql::kObservacoes);
  Q_Observacoes.paramByName("SEQUENCIAL_PEDIDO").setDataType(db::FieldType::Float);
  // A posted note stays in the cache until Q_ObservacoesAfterPost applies it through
  // UPD_Observacoes. Without that handler, posting would not reach the database.
  Q_Observacoes.setCachedUpdates(true);
  Q_Observacoes.setUpdateObject(&UPD_Observacoes);
  UPD_Observacoes.modifySql().setText(sql::kAlteraObservacoes);
  // Observations another desk saved since the editor read them are not overwritten.
  UPD_Observacoes.setCheckConflicts(true);
  Q_Observacoes.afterPost = [this](db::Dataset& d) { Q_ObservacoesAfterPost(d); };

  Q_Empresa.setName("Q_Empresa");
  Q_Empresa.sql().setText(sql::kEmpresas);
  Q_Empresa.afterOpen = [this](db::Dataset& d) { Q_EmpresaAfterOpen(d); };
  Q_Empresa.afterScroll = [this](db::Dataset& d) { Q_EmpresaAfterScroll(d); };

  Q_Parametros.setName("Q_Parametros");
  Q_Parametros.sql().setText(sql::kParametros);
  Q_Parametros.paramByName("CODIGO_EMPRESA").setDataType(db::FieldType::Float);

  Q_VerificaPermissao.setName("Q_VerificaPermissao");
  Q_VerificaPermissao.sql().setText(sql::kPermissoesUsuario);
  Q_Funcionario.setName("Q_Funcionario");
  Q_Funcionario.sql().setText(
      "SELECT /*PRG# 0263*/ NVL(PERMITE_LIBERAR_PRECO_VENDA, 0) PERMITE_LIBERAR_PRECO_VENDA\n"
      "  FROM VARNO_RH.FUNCIONARIO WHERE USERNAME = USER");

  Q_ItemPedido.setName("Q_ItemPedido");
  Q_ItemPedido.sql().setText(sql::kItensPedidos);
  Q_ItemPedido.setReadOnly(true);
  // The items take company and index from the current order just before each open, so the callers
  // need not set these two parameters themselves.
  Q_ItemPedido.beforeOpen = [this](db::Dataset& d) { Q_ItemPedidoBeforeOpen(d); };
}

// The filter panel with the search row set up in its place.
void TF_DigitacaoPedido::montaFiltros() {
  Componentes& c = *ui_;
  auto* filtros = new QFrame(this);
  c.Ui::DigitacaoPedidoFiltros::setupUi(filtros);
  // The search row is built inside pnPesquisa, which the setupUi call above creates, so the two
  // calls cannot be swapped. Both bases of Componentes have a setupUi, hence the qualified names.
  c.Ui::DigitacaoPedidoPesquisa::setupUi(c.Ui::DigitacaoPedidoFiltros::pnPesquisa);
  // The search row is made after the status boxes: Tab goes from the dates to it, then to the boxes.
  QWidget* antes = c.DataFinal;
  // Links the controls in pairs: DataFinal to ComboCampo, ComboCampo to ComboOperador, and so on.
  // Each control becomes the predecessor of the next, so the order of this list is the Tab order.
  for (QWidget* w : std::initializer_list<QWidget*>{c.ComboCampo, c.ComboOperador, c.Word_Search, c.btnPesquisaCliente,
                                                    c.btnPesqEquipeVendas, c.btnPesqRegiaoVenda}) {
    QWidget::setTabOrder(antes, w);
    antes = w;
  }
  // Each status box shows its name in the colour of its rows (its text is the status the search takes).
  for (QCheckBox* cb : caixasSituacao()) {
    QPalette p = cb->palette();
    p.setColor(QPalette::WindowText, lista::corDaSituacao(cb->text()));
    cb->setPalette(p);
  }
  formLayout()->addWidget(filtros);
}

// The list's actions on the base form's tool bar; orders are never deleted from the list.
void TF_DigitacaoPedido::botoesDaBarra() {
  Componentes& c = *ui_;
  c.B_Cancela = forms::parts::addSpeedButton(ToolBar1, QStringLiteral("B_Cancela"), QStringLiteral("&Cancela"),
                                             QStringLiteral("Cancela o pedido corrente"));
  c.B_GerarRomaneio = forms::parts::addSpeedButton(ToolBar1, QStringLiteral("B_Carregamento"),
                                                   QStringLiteral("&Gerar Romaneio"), QStringLiteral("Gerar Romaneio"));
  c.B_MoverPedido = forms::parts::addSpeedButton(ToolBar1, QStringLiteral("B_MoverPedido"), QStringLiteral("&Mover"),
                                                 QStringLiteral("Mover o pedido para outra Empresa"));
  B_Pesquisa_Principal->setText(QStringLiteral("Est&oque"));
  // A widget placed on a QToolBar is shown or hidden through its action; calling setVisible on the
  // button itself has no lasting effect. The loop therefore looks for the action that holds each
  // button.
  for (QAction* a : ToolBar1->actions()) {
    if (ToolBar1->widgetForAction(a) == B_Pesquisa_Principal) a->setVisible(true);
    if (ToolBar1->widgetForAction(a) == B_Exclui) a->setVisible(false);
  }
  Exclui1->setVisible(false);
}

// The grids' form, bound to the list and its items, with their run-time columns.
void TF_DigitacaoPedido::montaGrades() {
  Componentes& c = *ui_;
  auto* grades = new QWidget(this);
  c.Ui::DigitacaoPedidoGrades::setupUi(grades);
  formLayout()->addWidget(grades, 1);
  ui::bindDataControls(grades, papeis());
  cxGridBandTV = c.grd_Pedido;
  colunasDosPedidos();
  colunasDosItens();
}

void TF_DigitacaoPedido::ligaEventos() {
  Componentes& c = *ui_;
  SetClickHandler(B_Localiza, [this] { B_LocalizaClick(); });
  SetClickHandler(B_Novo, [this] { B_NovoClick(); });
  SetClickHandler(B_Altera, [this] { B_AlteraClick(); });
  // The hook is read at the moment of the click, not when the handler is set, so a screen assigned
  // after the form was built is still used.
  SetClickHandler(c.B_Cancela, [this] { AbreCancelamentoPedido(*this); });
  SetClickHandler(c.B_GerarRomaneio, [this] { B_CarregamentoClick(); });
  SetClickHandler(c.B_MoverPedido, [this] { AbreMoverPedido(*this); });
  SetClickHandler(B_Pesquisa_Principal, [this] { AbreConsultaSaldo(*this); });
  SetClickHandler(B_Print, [this] { AbreImpressaoPedidos(*this); });

  SetClickHandler(c.cbSituacoes, [this] { cbSituacoesClick(); });
  for (QCheckBox* cb : caixasSituacao()) SetClickHandler(cb, [this, cb] { cbSituacaoClick(cb); });
  SetClickHandler(c.cb_somente_aguardando_liberacao, [this] { cb_somente_aguardando_liberacaoClick(); });
  SetClickHandler(c.cxButton1, [this] { cxButton1Click(); });
  SetClickHandler(c.btnPesquisaCliente, [this] { btnPesquisaClienteClick(); });
  SetClickHandler(c.btnPesqEquipeVendas, [this] { btnPesqEquipeVendasClick(); });
  SetClickHandler(c.btnPesqRegiaoVenda, [this] { btnPesqRegiaoVendaClick(); });
  // QComboBox::activated is emitted for a choice made by the user, not for setCurrentIndex.
  // selecionaEmpresa can therefore change the company without running ComboEmpresaCloseUp.
  ui::connectGuarded(c.ComboEmpresa, &QComboBox::activated, this, [this](int) { ComboEmpresaCloseUp(); });
  ui::connectGuarded(c.ComboCampo, &QComboBox::activated, this, [this](int) { ComboCampoCloseUp(); });
  ui::connectGuarded(c.ComboPeriodo, &QComboBox::activated, this, [this](int) { ComboPeriodoCloseUp(); });
  // textEdited reports typing only. Text set by code, including the upper-case replacement below,
  // does not run Word_SearchChange.
  ui::connectGuarded(c.Word_Search, &QLineEdit::textEdited, this, [this](const QString&) { Word_SearchChange(); });
  ui::connectGuarded(c.Word_Search, &QLineEdit::editingFinished, this, [this] { Word_SearchExit(); });
  // The watcher is a child of the edit it watches, so it is freed together with it and its
  // callback cannot outlive the control.
  c.Word_Search->installEventFilter(new FocoWatcher(c.Word_Search, [this] { Word_SearchEnter(); }));
  // The search value is typed in upper case.
  QLineEdit* busca = c.Word_Search;
  // setText emits textChanged again, but by then the text equals its upper-case form and the
  // second pass stops. It also moves the cursor to the end, so the position is put back: typing
  // "b" inside "AC" gives "AbC" with the cursor at 2, and without the restore the cursor would
  // jump to 3 in "ABC".
  connect(busca, &QLineEdit::textChanged, this, [busca](const QString& t) {
    const QString up = t.toUpper();
    if (up != t) {
      const int pos = busca->cursorPosition();
      busca->setText(up);
      busca->setCursorPosition(pos);
    }
  });

  SetClickHandler(c.b_SelecionarTodos, [this] { b_SelecionarTodosClick(); });
  SetClickHandler(c.b_DesmarcarTodos, [this] { b_DesmarcarTodosClick(); });
  SetClickHandler(c.b_InverterSelecao, [this] { b_InverterSelecaoClick(); });
  SetClickHandler(c.btnExportaExcel, [this] { btnExportaExcelClick(); });
  SetClickHandler(c.b_Expandir, [this] { b_ExpandirClick(); });
  SetClickHandler(c.b_Retrair, [this] { b_RetrairClick(); });
  ui::connectGuarded(c.grd_Pedido, &ui::DataGrid::cellDoubleClicked, this,
                     [this](int, int) { view_PedidoCellDblClick(); });
  MainTable.afterScroll = [this](db::Dataset&) { view_PedidoFocusedRecordChanged(); };
  onKeyDown = [this](QWidget* t, QKeyEvent* e, bool& h) { keyDown(t, e, h); };
  onShow = [this] { FormShow(); };
}

// Creation: what runs also when the manifest editor creates the form hidden to hold one order.
void TF_DigitacaoPedido::FormCreate() {
  // Starts from the full item statement. FormShow assigns it again, so a variant left from an
  // earlier use does not survive a new showing.
  SqlItemPedido = QString::fromUtf8(sql::kItensPedidos);
  sefaz_ = new lookup::TF_SEFAZ(this);
  sefaz_->hide();
  lookup::F_SEFAZ = sefaz_;
  Q_Empresa.close();
  Q_Empresa.open();
  // Must follow the opening of Q_Empresa, which fills the combo, and precede abreParametros and
  // the CODIGO_EMPRESA parameter below, which both read the selected company.
  selecionaEmpresa(common::RetornaEmpresa().asFloat());
  MainTableOriginal = QString::fromStdString(MainTable.sql().text());
  validarGravacaoPedido = true;
  BuscaPermissaoUsuario();
  // Cancelling needs a permission row with CANCELAR_PEDIDO equal to 1. A user without a row gets
  // the button disabled.
  ui_->B_Cancela->setEnabled(!Q_VerificaPermissao.isEmpty() &&
                             Q_VerificaPermissao.fieldByName("CANCELAR_PEDIDO").asFloat() == 1);
  abreParametros();
  // Stays empty when the company has no parameter row. MainTableAfterInsert compares it with "E"
  // to decide whether a new order takes the team typed in the search.
  vFiltro_digitacao_pedido =
      Q_Parametros.isEmpty() ? QString()
                             : QString::fromStdString(Q_Parametros.fieldByName("FILTRO_DIGITACAO_PEDIDO").asString());
  vGerarRomaneioPedido = static_cast<int>(common::RetornaConfiguracao("GERAR_ROMANEIO_PEDIDO").asInteger());
  for (QAction* a : ToolBar1->actions())
    if (ToolBar1->widgetForAction(a) == ui_->B_GerarRomaneio) a->setVisible(vGerarRomaneioPedido != 0);
  const QDate hoje = paraQDate(common::RetornaDataHoraServidor());
  ui_->Data->setDate(hoje);
  ui_->DataFinal->setDate(hoje);
  // The list is given its dates, company and neutral filters here but is not opened, so a form
  // created hidden does not load the day's orders at this point.
  MainTable.paramByName("DATA").setAsDateTime(deQDate(hoje));
  MainTable.paramByName("DATA_FINAL").setAsDateTime(deQDate(hoje));
  for (const char* n : {"SOMENTE_AGUARDANDO_LIBERACAO", "CONSULTA", "REGIAO_VENDA", "CODIGO_EQUIPE_VENDA"})
    MainTable.paramByName(n).setAsFloat(0);
  MainTable.paramByName("CODIGO_EMPRESA").setAsFloat(empresaSelecionada());
}

// ------------------------------------------------------------------ company and rights

double TF_DigitacaoPedido::empresaSelecionada() const {
  // Returns 0 when no company is selected. Callers pass that 0 on as a company code, so their
  // queries run with it rather than failing.
  const QComboBox* combo = ui_->ComboEmpresa;
  return combo->currentIndex() < 0 ? 0 : combo->currentData().toDouble();
}

// A code missing from the combo gives index -1, which clears the selection and leaves Q_Empresa on
// its current row. Otherwise the dataset is moved along with the combo, because a new order copies
// its freight modality from the current row of Q_Empresa.
void TF_DigitacaoPedido::selecionaEmpresa(double codigoEmpresa) {
  const int i = ui_->ComboEmpresa->findData(codigoEmpresa);
  ui_->ComboEmpresa->setCurrentIndex(i);
  if (i >= 0 && Q_Empresa.active()) Q_Empresa.locate("CODIGO_EMPRESA", db::Value(codigoEmpresa));
}

QDate TF_DigitacaoPedido::dataInicial() const { return ui_->Data->date(); }
QDate TF_DigitacaoPedido::dataFinal() const { return ui_->DataFinal->date(); }

// Reopens the parameters for the company selected now. The methods that need them call this only
// while the query is closed, so after a change of company it must be called again or they go on
// reading the former company's row.
void TF_DigitacaoPedido::abreParametros() {
  Q_Parametros.close();
  Q_Parametros.paramByName("CODIGO_EMPRESA").setAsFloat(empresaSelecionada());
  Q_Parametros.open();
}

void TF_DigitacaoPedido::BuscaPermissaoUsuario() {
  Q_VerificaPermissao.close();
  Q_VerificaPermissao.paramByName("USUARIO").setAsString(common::RetornaUsuario());
  Q_VerificaPermissao.open();
}

void TF_DigitacaoPedido::Q_EmpresaAfterOpen(db::Dataset& d) {
  QComboBox* combo = ui_->ComboEmpresa;
  combo->clear();
  // The walk through the companies is hidden from bound controls. The bookmark taken before it
  // brings the dataset back to its row; without a valid one it goes to the first.
  d.disableControls();
  const db::Bookmark b = d.bookmark();
  d.first();
  while (!d.eof()) {
    combo->addItem(QString::fromStdString(d.fieldByName("RAZAO_SOCIAL").asString()),
                   d.fieldByName("CODIGO_EMPRESA").asFloat());
    d.next();
  }
  if (!b.empty() && d.bookmarkValid(b)) d.gotoBookmark(b);
  else d.first();
  d.enableControls();
  // Worked out after the loop, when the dataset is back on its row; while the loop ran, the
  // current row kept changing. "R" selects the company name, anything else the trade name, and an
  // empty dataset counts as not "R".
  tipoNomeRazao_ = !d.isEmpty() && d.fieldByName("TIPO_NOME_CLIENTE").asString() == "R";
  ui::DataGrid* grade = ui_->grd_Pedido;
  const int c = grade->columnOf("NOME_CLIENTE");
  if (c >= 0) {
    // The column is changed on a copy, so the new title takes effect only through setColumn.
    ui::GridColumn col = grade->column(c);
    col.title = tipoNomeRazao_ ? QString::fromUtf8("Razão Social") : QStringLiteral("Nome Fantasia");
    grade->setColumn(c, col);
  }
  ProcessoSimplificadoExpedicaoManual =
      !d.isEmpty() && d.fieldByName("EXPEDICAO_MANUAL_SIMPLIFICADA").asFloat() != 0;
}

void TF_DigitacaoPedido::Q_EmpresaAfterScroll(db::Dataset& d) {
  // the customer name of the searches follows the chosen company
  tipoNomeRazao_ = !d.isEmpty() && d.fieldByName("TIPO_NOME_CLIENTE").asString() == "R";
  ProcessoSimplificadoExpedicaoManual =
      !d.isEmpty() && d.fieldByName("EXPEDICAO_MANUAL_SIMPLIFICADA").asFloat() != 0;
}

// ------------------------------------------------------------------ routines of the manifest screens

QString TF_DigitacaoPedido::EqpVenda() const {
  // Can return an empty text when the team search is chosen but nothing is typed, unlike RegVenda,
  // which turns that case into "0". MainTableAfterInsert tests for both.
  if (ui_->ComboCampo->currentIndex() == cpEquipeVenda) return ui_->Word_Search->text().trimmed();
  return QStringLiteral("0");
}

QString TF_DigitacaoPedido::RegVenda() const {
  const QString valor = ui_->Word_Search->text().trimmed();
  if (ui_->ComboCampo->currentIndex() == cpRegiaoVenda && !valor.isEmpty()) return valor;
  return QStringLiteral("0");
}

void TF_DigitacaoPedido::setFiltroDigitacaoPedido(const QString& tipo) { vFiltro_digitacao_pedido = tipo; }

bool TF_DigitacaoPedido::ValidaTipoFretePedidoRomaneio(double pSequencialRomaneio) {
  if (!Q_Parametros.active()) abreParametros();
  const double valida =
      Q_Parametros.isEmpty() ? 0 : Q_Parametros.fieldByName("VALIDAR_TIPO_FRETE_ROMANEIO").asFloat();
  // With no parameter row, or with the check switched off, all combinations are accepted and the
  // orders are not counted.
  if (valida == 0) return true;
  // COUNT(DISTINCT) ignores nulls, so NVL turns a missing modality into -1 to make it count as a
  // value of its own. Orders with 1 and 1 give 1 and pass; 1 and null give 2 and are refused. An
  // empty manifest gives 0 and passes. Only orders already stored with this manifest number are
  // counted.
  const int64_t modalidades = db::withQuery([&](db::Query& q) {
    q.sql().setText(
        "SELECT /*PRG# 0263*/ COUNT(DISTINCT NVL(CODIGO_MODALIDADE_FRETE, -1)) QTDE\n"
        "  FROM VARNO_VEN.PEDIDO\n"
        " WHERE SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO");
    q.paramByName("SEQUENCIAL_ROMANEIO").setAsFloat(pSequencialRomaneio);
    q.open();
    return q.fieldByName("QTDE").asInteger();
  });
  if (modalidades <= 1) return true;
  ui::prompts().message(ui::MsgKind::Warning,
                        QString::fromUtf8("Atenção!\nNão podem ser misturados em um mesmo Romaneio pedidos com "
                                          "Modalidades de Frete diferentes. Verifique!"),
                        ui::MsgButtons::Ok, QString::fromUtf8("Atenção"));
  return false;
}

bool TF_DigitacaoPedido::validaClienteInadimplenteRomaneio(double codigoCliente, double codigoEmpresa) {
  // One check for every screen that puts orders on manifests.
  common::InclusaoRomaneio i{usuarioInclusaoRomaneio, dataInclusaoRomaneio};
  if (!common::validaClienteInadimplenteRomaneio(this, codigoCliente, codigoEmpresa, i)) return false;
  usuarioInclusaoRomaneio = i.usuario;
  dataInclusaoRomaneio = i.data;
  return true;
}

// ------------------------------------------------------------------ the order row

void TF_DigitacaoPedido::MainTableAfterInsert(db::Dataset& d) {
  if (ZeraIndicePedido) ZeraIndicePedido();
  Log.clear();
  const double empresa = empresaSelecionada();
  // Each company can name its own sequence in its parameters. When the name is missing or blank,
  // the general sequence is used.
  std::string sequencia = common::RetornaValorCampo("VARNO_VEN.PARAMETROS", "SQ_PEDIDO", "CODIGO_EMPRESA", "",
                                                    db::Value(empresa))
                              .asString();
  if (QString::fromStdString(sequencia).trimmed().isEmpty()) sequencia = "Varno_Ven.SQ_Pedido";
  vExibirQtdeNegociadaMixProduto = false;
  vQtdeNegociadaPorItem = false;
  // The key is drawn while the order is still being entered, because the order number and the
  // occurrence row below use the same value before the order is posted.
  const double chave = common::ProximoSequencial(sequencia);
  auto campo = [&d](const char* n) -> db::Field& { return d.fieldByName(n); };
  campo("SEQUENCIAL_PEDIDO").setValue(db::Value(chave));
  campo("CODIGO_EMPRESA").setValue(db::Value(empresa));
  campo("USUARIO_DIGITACAO").setValue(db::Value(common::RetornaUsuario()));
  // RegVenda gives "0" when the search is not by region, and toLongLong turns text that is not a
  // whole number into 0, so the field then receives 0.
  campo("SEQUENCIAL_REGIAO_VENDA").setValue(db::Value(static_cast<double>(RegVenda().toLongLong())));
  const QString equipe = EqpVenda().trimmed();
  // The team is carried over only when the company filters by team and the search holds a code.
  // The ID is looked up from that code, while the description comes from the label shown beside
  // the search.
  if (vFiltro_digitacao_pedido == "E" && !equipe.isEmpty() && equipe != "0") {
    campo("CODIGO_EQUIPE_VENDA").setValue(db::Value(equipe.toDouble()));
    campo("ID_EQUIPE_VENDA")
        .setValue(common::RetornaValorCampo("VARNO_VEN.EQUIPE_VENDA", "ID_EQUIPE_VENDA", "CODIGO_EQUIPE_VENDA", "",
                                            db::Value(equipe.toStdString())));
    campo("DESCRICAO_EQUIPE_VENDA").setValue(db::Value(ui_->lblEqpVenda->text().toStdString()));
  }
  campo("MERCADO").setValue(db::Value("I"));
  campo("SITUACAO").setValue(db::Value("A"));
  // The server's clock is read once, so the arrival, creation and issue dates of one order agree
  // even around midnight, and do not depend on the workstation's clock.
  const db::DateTime agora = common::RetornaDataHoraServidor();
  campo("DATA_CHEGADA").setValue(db::Value(agora.date()));
  campo("CRIACAO").setValue(db::Value(agora.format("dd/mm/yyyy hh:nn:ss")));
  // never an issue date before the period the list shows
  const db::DateTime inicio = deQDate(dataInicial());
  // Compares whole days, so the time of day plays no part. If today is day 10 and the list starts
  // on day 15, the order gets day 15; if the list starts on day 1, it gets day 10.
  campo("DATA_EMISSAO").setValue(db::Value(agora.date().days >= inicio.days ? agora.date() : inicio));
  campo("PERCENTUAL_FATURAMENTO").setValue(db::Value("0"));
  campo("PERCENTUAL_RECEBIMENTO").setValue(db::Value("0"));
  campo("NUMERO_PEDIDO").setValue(db::Value(lista::chaveTexto(chave).toStdString()));
  campo("ORDEM_CARREGAMENTO").setValue(db::Value(0.0));
  campo("REGIAO_VENDA").setValue(db::Value(ui_->lbRegiaoVenda->text().toStdString()));
  campo("TIPO_FRETE").setValue(db::Value("C"));
  for (const char* n : {"DESCONTO_PROMOCIONAL", "DESCONTO_ESPECIAL", "DESCONTO_DUPLICATA", "PEDIDO_PLATAFORMA",
                        "VALOR_FRETE", "DISTRIBUICAO_REDE", "FECHADO", "COBRAR_FRETE_VENDA", "REENTREGA"})
    campo(n).setValue(db::Value(0.0));
  campo("SITUACAO_PED").setValue(db::Value("Incompleto"));
  if (!Q_Empresa.isEmpty()) campo("CODIGO_MODALIDADE_FRETE").setValue(Q_Empresa.fieldByName("CODIGO_MODALIDADE_FRETE").value());
  campo("DESCRICAO_CARTAO_SITUACAO").setValue(db::Value(QString::fromUtf8("Aguardando geração do link.").toStdString()));
  // FormShow sets origem to "CA", so a caller that wants the "BO" behaviour has to set it after
  // the form is shown. The customer is filled in only when its code is above zero;
  // marcaOrigemPedido marks the origin either way.
  if (origem == "BO" && CODIGO_CLIENTE_REFATURAMENTO > 0)
    campo("CODIGO_ENTIDADE_CLIENTE").setValue(db::Value(CODIGO_CLIENTE_REFATURAMENTO));
  marcaOrigemPedido(d);
  // The setting is loaded in FormShow, not in FormCreate, so a form that is created but never
  // shown does not read it from the configuration. The occurrence is inserted at once, while the
  // order row is still unposted in the dataset.
  if (v_controla_numeracao_pedido == 1) {
    const double ocorrencia = common::ProximoSequencial("VARNO_VEN.SQ_OCORRENCIA_PEDIDO");
    db::withQuery([&](db::Query& q) {
      q.sql().setText(sql::kInsereOcorrenciaPedido);
      q.paramByName("ID_OCORRENCIA_PEDIDO").setAsFloat(ocorrencia);
      q.paramByName("SEQUENCIAL_PEDIDO").setAsFloat(chave);
      q.paramByName("CODIGO_EMPRESA").setAsFloat(empresa);
      q.paramByName("USUARIO").setAsString(common::RetornaUsuario());
      q.execSql();
    });
  }
  // These two checks only inform the user. They return nothing and do not undo the insert, so the
  // defaults above are set before a message can appear.
  verificaPedidoPedentes();
  verificaPedidoEntregaFutura();
}

void TF_DigitacaoPedido::marcaOrigemPedido(db::Dataset& d) {
  if (origem == "BO") d.fieldByName("ORIGEM").setValue(db::Value("R"));
}

void TF_DigitacaoPedido::MainTableBeforeDelete(db::Dataset& d) {
  const double chave = d.fieldByName("SEQUENCIAL_PEDIDO").asFloat();
  // Runs before the order's own DELETE, so rows in INUTILIZACAO_NFE holding its key are gone by
  // the time the order row is removed.
  db::withQuery([&](db::Query& q) {
    q.sql().setText("DELETE /*PRG# 0263*/ FROM VARNO_MAT.INUTILIZACAO_NFE WHERE SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO");
    q.paramByName("SEQUENCIAL_PEDIDO").setAsFloat(chave);
    q.execSql();
  });
}

void TF_DigitacaoPedido::MainTableAfterCancel(db::Dataset&) {
  // Cancelling the order also drops a note edit in progress, which would otherwise stay open and
  // could be posted after the header was abandoned.
  if (Q_Observacoes.active() && Q_Observacoes.isEditing()) Q_Observacoes.cancel();
}

void TF_DigitacaoPedido::Q_ObservacoesAfterPost(db::Dataset& d) {
  // applyUpdates writes the cached note and commitUpdates then closes the cached change. If the
  // write throws, as on a conflict, commitUpdates is not reached.
  d.applyUpdates();
  d.commitUpdates();
}

void TF_DigitacaoPedido::verificaPedidoPedentes() {
  if (!Q_Parametros.active()) abreParametros();
  if (Q_Parametros.isEmpty() || Q_Parametros.fieldByName("EMITIR_ALERTA_PEDIDO_PENDENTE").asFloat() != 1) return;
  const std::optional<int64_t> dias = db::withQuery([&](db::Query& q) -> std::optional<int64_t> {
    // The placeholder is itself an SQL comment, so one statement serves both alerts, each putting
    // in its own condition. TRUNC(SYSDATE) is today at midnight: an order issued yesterday counts
    // as pending, one issued today does not. No row gives nullopt, which means no alert.
    q.sql().setText(QString::fromUtf8(sql::kPedidosPendentes)
                        .replace("/*CONDICAO*/", "PEDIDO.DATA_EMISSAO < TRUNC(SYSDATE)")
                        .toStdString());
    q.paramByName("CODIGO_EMPRESA").setAsFloat(empresaSelecionada());
    q.open();
    if (q.isEmpty()) return std::nullopt;
    return q.fieldByName("DIAS").asInteger();
  });
  if (!dias) return;
  QString texto = QString::fromUtf8(
      "Atenção! Existem pedidos pendentes digitados em dias anteriores, verifique para atualizar as infromações.");
  // The number of days is mentioned only when automatic cancelling is on; a DIAS of 3 ends the
  // message with "3 dias!".
  if (Q_Parametros.fieldByName("CANCELAR_AUT_PEDIDOS").asFloat() == 1)
    texto += QString::fromUtf8(" Não havendo atualizações o pedido será cancelado em ") + QString::number(*dias) +
             " dias!";
  ui::prompts().warning(texto);
}

void TF_DigitacaoPedido::verificaPedidoEntregaFutura() {
  if (!Q_Parametros.active()) abreParametros();
  if (Q_Parametros.isEmpty() || Q_Parametros.fieldByName("EMITIR_ALERT_PEDIDO_DT_FUTURA").asFloat() != 1) return;
  const bool existe = db::withQuery([&](db::Query& q) {
    // Uses the same statement as the pending alert but asks only whether a row exists. An order
    // created yesterday for delivery tomorrow triggers the warning; one created today does not,
    // whatever its delivery date.
    q.sql().setText(QString::fromUtf8(sql::kPedidosPendentes)
                        .replace("/*CONDICAO*/",
                                 "TRUNC(PEDIDO.DATA_CRIACAO) < TRUNC(SYSDATE)\n"
                                 "   AND PEDIDO.DATA_ENTREGA > TRUNC(SYSDATE)")
                        .toStdString());
    q.paramByName("CODIGO_EMPRESA").setAsFloat(empresaSelecionada());
    q.open();
    return !q.isEmpty();
  });
  if (existe)
    ui::prompts().warning(QString::fromUtf8("Atenção! Existem pedidos digitados em dias anteriores com data entrega "
                                            "futura, verifique os pedidos para evitar futuros problemas!"));
}

void TF_DigitacaoPedido::Q_ItemPedidoBeforeOpen(db::Dataset&) {
  // Parameters are looked up with find and tested because the item statement may be replaced by
  // one that lacks some of them. SEQUENCIAL_PEDIDO gets only its type here; its value has to come
  // from the code that opens the query.
  for (const char* n : {"SEQUENCIAL_PEDIDO", "CODIGO_INDICE", "CODIGO_EMPRESA"})
    if (db::Param* p = Q_ItemPedido.params().find(n)) p->setDataType(db::FieldType::Float);
  // With the list closed or empty there is no order to read from, so the parameters keep the
  // values they had.
  if (!MainTable.active() || MainTable.isEmpty()) return;
  if (db::Param* p = Q_ItemPedido.params().find("CODIGO_EMPRESA"))
    p->setAsFloat(MainTable.fieldByName("CODIGO_EMPRESA").asFloat());
  if (db::Param* p = Q_ItemPedido.params().find("CODIGO_INDICE"))
    p->setAsFloat(MainTable.fieldByName("CODIGO_INDICE").asFloat());
}

// ------------------------------------------------------------------ show

void TF_DigitacaoPedido::FormShow() {
  SqlItemPedido = QString::fromUtf8(sql::kItensPedidos);
  origem = QStringLiteral("CA");
  const QDate hoje = paraQDate(common::RetornaDataHoraServidor());
  ui_->Data->setDate(hoje);
  ui_->DataFinal->setDate(hoje);
  // Set before the base class's FormShow, so that whatever the base does with the list finds the
  // company now selected.
  MainTable.paramByName("CODIGO_EMPRESA").setAsFloat(empresaSelecionada());
  forms::TF_EntryGrid5::FormShow();
  Log.clear();
  v_controla_numeracao_pedido =
      static_cast<int>(common::RetornaConfiguracao("CONTROLA_NUMERACAO_PEDIDO").asInteger());
  vCalculoFaturamento = QString::fromStdString(common::RetornaConfiguracao("CALCULO_FATURAMENTO").asString());
  Q_Funcionario.close();
  Q_Funcionario.open();
  ui_->cb_somente_aguardando_liberacao->setChecked(false);
  // The panel's visibility depends on the state of the list, so it is worked out after the check
  // box above has been cleared.
  ui_->pnl_aguardando_liberacao_preco->setVisible(ControlesDaLista(estadoLista()).aguardandoLiberacao);
  ChamadaTelaDetalhe = false;
  try {
    common::CarregaPreferenciaUsuario(objectName(), ui_->gbSituacoes);
  } catch (...) {
    // a broken preference leaves the boxes as they are
  }
}

}  // namespace varno::orders
