// The order editor's shell: construction, life cycle, the show set-up, toolbar and the list's save.
// Its panels are form files (U_DigitacaoPedidoDetalhe_Paineis.cpp); parties, terms, credit, state,
// delivery and freight, closing and further header fields live in units of their own.
#include "orders/U_DigitacaoPedidoDetalhe_Interno.h"

namespace varno::orders {

using namespace detalhe;

// Set by AbreDetalhePedido just after construction, so code run from the constructor does not find
// the new editor here yet. The destructor clears it only when it still points to the editor being
// destroyed, so one editor cannot wipe the pointer of another.
TF_DigitacaoPedidoDetalhe* F_DigitacaoPedidoDetalhe = nullptr;
double IndiceDolarPedido = 0;
bool TF_DigitacaoPedidoDetalhe::VisualizaPedido = false;

// Splits the value into whole part, cents and third decimal, then adds a cent when that third
// decimal is 5 or more. For 12.345 the scaled fraction is 34.5001, which gives 34 cents and a
// third decimal of 5: 12.34 + 0.01 = 12.35.
double Truncar(double valor) {
  const double frac = valor - std::trunc(valor);
  const double inteiro = valor - frac;
  // The small addition lifts fractions that binary storage leaves just below their decimal value.
  // 1.005 is held as slightly less, so its scaled fraction is 0.49999...; with the addition it
  // becomes 0.5001, the third decimal reads 5 and the result is 1.01 instead of 1.00.
  const double a = frac * 100 + 0.0001;
  const auto centavos = static_cast<int16_t>(std::trunc(a));
  const double terceira = std::trunc((a - std::trunc(a)) * 10);
  double r = centavos / 100.0 + inteiro;
  // For a negative value the third decimal comes out zero or negative, so this test fails and the
  // extra digits are just dropped: -12.349 gives -12.34.
  if (terceira >= 5) r += 0.01;
  return std::round(r * 100) / 100;  // drop the binary noise of the sum
}

// The comparison is exact, including case and accents, so a status text that is reworded elsewhere
// silently loses its colour here.
std::optional<QColor> CorSituacaoPedido(const QString& s) {
  if (s == "Pendente") return QColor(30, 144, 255);
  if (s == "Incompleto") return QColor(Qt::red);
  if (s == QString::fromUtf8("Em Expedição")) return QColor(60, 179, 113);
  if (s == "Expedido") return QColor(0, 128, 0);
  if (s == "Aprovado") return QColor(Qt::blue);
  if (s == "Cancelado") return QColor(140, 0, 140);
  if (s == "Faturado") return QColor(128, 128, 128);
  if (s == "Reprovado") return QColor(255, 111, 40);
  return std::nullopt;
}

// One table serves every editor and starts with all members empty. Because it is read at the
// moment of each call, a routine plugged in after an editor was built still takes effect.
TF_DigitacaoPedidoDetalhe::RotinasItens TF_DigitacaoPedidoDetalhe::Itens;
// The initialisers are matched by position to the members of RotinasCabecalho. Both have the same
// type, so swapping them, or reordering the struct, would still compile and run the wrong routine.
const TF_DigitacaoPedidoDetalhe::RotinasCabecalho TF_DigitacaoPedidoDetalhe::Cabecalho = {
    [](TF_DigitacaoPedidoDetalhe& e) { e.HabilitaCondicaoPagamento(); },
    [](TF_DigitacaoPedidoDetalhe& e) { e.Visualiza_Descontos(); }};

RotinaNaoDisponivel::RotinaNaoDisponivel(const char* nome)
    : std::runtime_error(std::string("Rotina não disponível nesta versão: ") + nome) {}
// The default forwards to a private method of the editor, which a lambda may call here because the
// initialiser of a static member is in class scope. A replacement set from outside has only the
// public members to work with.
std::function<QString(TF_DigitacaoPedidoDetalhe&, double)> TF_DigitacaoPedidoDetalhe::equipeVendaUsuario =
    [](TF_DigitacaoPedidoDetalhe& e, double agente) { return e.equipeVendaDoUsuario(agente); };
std::function<QString(TF_DigitacaoPedidoDetalhe&, const QString&)> TF_DigitacaoPedidoDetalhe::alimentaSqlTabelaPreco =
    [](TF_DigitacaoPedidoDetalhe& e, const QString& tipo) { return e.sqlTabelasPreco(tipo); };
// Does nothing rather than being left empty: FormCreate calls it without a test, and calling an
// empty std::function throws. The same holds for LiberaLiberacaoPreco, which FormDestroy calls.
std::function<void(TF_DigitacaoPedidoDetalhe&)> TF_DigitacaoPedidoDetalhe::CriaLiberacaoPreco =
    [](TF_DigitacaoPedidoDetalhe&) {};
std::function<void(TF_DigitacaoPedidoDetalhe&)> TF_DigitacaoPedidoDetalhe::LiberaLiberacaoPreco =
    [](TF_DigitacaoPedidoDetalhe&) {};
std::function<void(TF_DigitacaoPedidoDetalhe&)> TF_DigitacaoPedidoDetalhe::AbreHistoricoPagamento =
    [](TF_DigitacaoPedidoDetalhe&) { ui::prompts().information(kTelaIndisponivel); };
// Unlike the hooks above it has no default, so it must be tested before it is called.
std::function<void(TF_DigitacaoPedidoDetalhe&, double)> TF_DigitacaoPedidoDetalhe::SolicitaCredito;

// ------------------------------------------------------------------ construction

TF_DigitacaoPedidoDetalhe::TF_DigitacaoPedidoDetalhe(QWidget* parent)
    : forms::TF_DetailGrid5(parent), paineis_(std::make_unique<Paineis>()) {
  setObjectName(QStringLiteral("F_DigitacaoPedidoDetalhe"));
  setWindowTitle(QStringLiteral("Detalhe Pedido"));
  resize(1016, 712);
  // The list comes from the global, not from the parent, so the global has to be set before an
  // editor is constructed; AbreDetalhePedido does so. Without a list the constructor still goes
  // on, but later calls to lista() throw.
  TF_DigitacaoPedido* l = F_DigitacaoPedido;
  lista_ = l;
  if (l) l->editor = this;

  ui_.B_FecharPedido = new QToolButton(ToolBar1);
  ui_.B_FecharPedido->setObjectName(QStringLiteral("B_FecharPedido"));
  ui_.B_FecharPedido->setText(QStringLiteral("&Fechar"));
  ui_.B_FecharPedido->setToolTip(QStringLiteral("Fechar Pedido"));
  // Places the button before the toolbar's last action. On an empty toolbar the null position
  // makes Qt append it.
  ToolBar1->insertWidget(ToolBar1->actions().isEmpty() ? nullptr : ToolBar1->actions().last(), ui_.B_FecharPedido);

  DSQ_Item_Pedido.setDataset(&Q_Item_Pedido);
  DS_LocalEntrega.setDataset(&Q_LocalEntrega);
  DS_HistoricoReentrega.setDataset(&Q_HistoricoReentrega);
  DS_ModalidadePadrao.setDataset(&Q_ModalidadePadrao);
  DS_ItemDistribuicaoRede.setDataset(&Q_ItemDistribuicaoRede);
  DS_ItemComissao.setDataset(&Q_ItemComissao);
  DS_Credito_Cliente.setDataset(&Q_Credito_Cliente);
  // Creates the panel controls that the ui_ pointers refer to. The binding, the lines below that
  // use ui_ and ligaEventos all depend on it, so it has to stay ahead of them.
  montaPaineis();
  ui::bindDataControls(this, papeisDados());
  // What the forms cannot say: the stored values of the freight box, the customer's order number's length.
  ui_.chkCobrarFrete->setValues(QStringLiteral("1"), QStringLiteral("0"));
  ui_.DBEdit12->setMaxLength(15);

  // The order of the entries matters: abreEntradaItens reaches two of them by position, and
  // separators count. Positions 0 to 2 are add, modify and delete, 3 a separator, 4 and 5 the
  // cuts, 6 a separator, 7 and 8 the bulletin and composition entries. An entry inserted before
  // those last two shifts both.
  PopupMenu5 = new QMenu(this);
  PopupMenu5->setObjectName(QStringLiteral("PopupMenu5"));
  Adiciona2 = PopupMenu5->addAction(QStringLiteral("&Adiciona"));
  Adiciona2->setObjectName(QStringLiteral("Adiciona2"));
  Adiciona2->setShortcut(QKeySequence(Qt::Key_Insert));
  Modifica2 = PopupMenu5->addAction(QStringLiteral("&Modifica"));
  Modifica2->setObjectName(QStringLiteral("Modifica2"));
  Exclui2 = PopupMenu5->addAction(QStringLiteral("Exclui"));
  Exclui2->setObjectName(QStringLiteral("Exclui2"));
  PopupMenu5->addSeparator();
  PopupMenu5->addAction(QStringLiteral("Lista de Cortes de Produtos"))->setObjectName("ListadeCortesdeProdutos1");
  PopupMenu5->addAction(QStringLiteral("Cortar Produto"))->setObjectName("CortarProduto1");
  PopupMenu5->addSeparator();
  PopupMenu5->addAction(QString::fromUtf8("Incluir Produto do Boletim Ocorrência"))
      ->setObjectName("IncluirProdutodoBoletimOcorrncia1");
  PopupMenu5->addAction(QString::fromUtf8("Incluir Produto Composição"))->setObjectName("IncluirProdutoComposio1");

  preparaConsultas();
  ligaEventos();

  // The dialog lives only for the call: it is destroyed on return, once its answer has been taken,
  // although the editor is its parent. Otherwise every search would leave a dialog behind until
  // the editor goes.
  pesquisa = [this](const QString& caption, const QString& sql, int result, int def, int op,
                    const db::ParamValues& params) -> db::Value {
    auto dialogo = std::make_unique<forms::TF_PesquisaGlobal5>(this);
    dialogo->setWindowTitle(caption);
    return dialogo->Open(sql, result, def, op, forms::pgWordSearch, QString(), params);
  };
  // Comes last because it hands the editor to CriaLiberacaoPreco, which may then use the controls,
  // queries and events set up above.
  FormCreate();
}

// The editor's queries: their names, texts and after-open handlers.
void TF_DigitacaoPedidoDetalhe::preparaConsultas() {
  Q_Item_Pedido.setName("Q_Item_Pedido");
  Q_Item_Pedido.sql().setText(sql::kItensPedido);
  Q_Peso.setName("Q_Peso");
  Q_Peso.sql().setText(sql::kPesoPedido);
  Q_Cliente.setName("Q_Cliente");
  Q_Cliente.sql().setText(sql::kClienteEntidade);
  Q_Entidade.setName("Q_Entidade");
  Q_Entidade.sql().setText(sql::kEntidade);
  Q_Categoria.setName("Q_Categoria");
  Q_Categoria.sql().setText(sql::kCategoriaPedido);
  Q_Categoria.afterOpen = [this](db::Dataset& d) { Q_CategoriaAfterOpen(d); };
  Q_LocalEntrega.setName("Q_LocalEntrega");
  Q_LocalEntrega.sql().setText(sql::kLocaisEntrega);
  Q_ModalidadePadrao.setName("Q_ModalidadePadrao");
  Q_ModalidadePadrao.sql().setText(sql::kModalidadesFrete);
  Q_LogoAnaliseCredito.setName("Q_LogoAnaliseCredito");
  Q_LogoAnaliseCredito.sql().setText(sql::kLogoAnaliseCredito);
  Q_ValidaBotaoSolicitaCredito.setName("Q_ValidaBotaoSolicitaCredito");
  Q_ValidaBotaoSolicitaCredito.sql().setText(sql::kPermissaoSolicitaCredito);
  // Gets no text here, unlike its neighbours: its statement is one of two templates and has to be
  // set before the query is opened.
  Q_Credito_Cliente.setName("Q_Credito_Cliente");
  Q_Credito_Cliente.afterOpen = [this](db::Dataset& d) { Q_Credito_ClienteAfterOpen(d); };
  Q_Pedidos_Dia.setName("Q_Pedidos_Dia");
  Q_Pedidos_Dia.sql().setText(sql::kPedidosDia);
  prcAtualizaHistCreditoCliente = [](double cliente, double empresa) {
    return db::scalar(
               "SELECT VARNO_VEN.ATUALIZA_HIST_CREDITO_CLIENTE(:P_CODIGO_CLIENTE, 0, :P_EMPRESA_LOCAL) FROM DUAL",
               {{"P_CODIGO_CLIENTE", db::Value(cliente)}, {"P_EMPRESA_LOCAL", db::Value(empresa)}})
        .asFloat();
  };
  Q_BuscaSituacao.setName("Q_BuscaSituacao");
  Q_BuscaSituacao.sql().setText(sql::kSituacaoPedido);
  Q_HistoricoReentrega.setName("Q_HistoricoReentrega");
  Q_HistoricoReentrega.sql().setText(sql::kHistoricoReentrega);
  Q_ItemComissao.setName("Q_ItemComissao");
  Q_ItemComissao.sql().setText(sql::kComissaoPedido);
  Q_ItemComissao.afterOpen = [this](db::Dataset& d) { Q_ItemComissaoAfterOpen(d); };
  Q_ItemDistribuicaoRede.setName("Q_ItemDistribuicaoRede");
  Q_ItemDistribuicaoRede.sql().setText(sql::kDistribuicaoRede);
}

// The controls' and the form's events, to their handlers.
void TF_DigitacaoPedidoDetalhe::ligaEventos() {
  // Drops any connection from these buttons to this form made before this point, so that one click
  // does not run two handlers. It must precede the connections below, as it would cut those too.
  QObject::disconnect(B_Sair, &QToolButton::clicked, this, nullptr);
  QObject::disconnect(B_Novo, &QToolButton::clicked, this, nullptr);
  QObject::disconnect(B_Grava, &QToolButton::clicked, this, nullptr);
  ui::connectGuarded(B_Grava, &QToolButton::clicked, this, [this](auto&&...) { B_GravaClick(); });
  ui::connectGuarded(ui_.B_FecharPedido, &QToolButton::clicked, this, [this](auto&&...) { B_FecharPedidoClick(); });
  ui::connectGuarded(ui_.btnHabilitaPedido, &QPushButton::clicked, this, [this](bool) { btnHabilitaPedidoClick(); });
  ligaCamposCabecalho();
  ui::connectGuarded(B_Sair, &QToolButton::clicked, this, [this](auto&&...) { B_SairClick(); });
  ui::connectGuarded(B_Novo, &QToolButton::clicked, this, [this](auto&&...) { B_NovoClick(); });
  // Reacts to clicked, which Qt emits for the user's action but not for setChecked. Code that
  // ticks the box itself therefore has to enable the date field too, as aplicaRecusa does.
  ui::connectGuarded(ui_.CheckBox1, &QCheckBox::clicked, this, [this](bool) { CheckBox1Click(); });
  ui::connectGuarded(ui_.btnSituacaoPagamento, &QPushButton::clicked, this,
                     [this](bool) { btnSituacaoPagamentoClick(); });
  // The item routine is looked up at the click, not here, so an editor can be built without it;
  // the click then raises RotinaNaoDisponivel.
  ui::connectGuarded(B_Adiciona, &QPushButton::clicked, this,
                     [this](bool) { exige(Itens.B_AdicionaClick, "B_AdicionaClick"); });
  ui::connectGuarded(PageControl1, &QTabWidget::currentChanged, this, [this](int) { PageControl1Change(); });
  ui::connectGuarded(ui_.dblkModalidadeFrete, &QComboBox::activated, this,
                     [this](int) { dblkModalidadeFreteCloseUp(); });
  ui::connectGuarded(ui_.chkCobrarFrete, &QCheckBox::clicked, this, [this](bool) { cxDBCheckBox1PropertiesChange(); });
  ui_.DBEdit12->onExit = [this](QWidget*) { DBEdit12Exit(); };
  ligaPartes();
  ligaCondicoes();
  ligaCredito();
  // F3 on a code field acts as a click on its search button. A locked button is passed over, so
  // the key cannot get past a field that the order's state has closed.
  onF3 = [this](QWidget* alvo) {
    const std::pair<QWidget*, QAbstractButton*> pares[] = {{DBEdit1, b_representante},
                                                           {DBEdit4, B_Cliente},
                                                           {ui_.DBEdit3, ui_.B_Categoria},
                                                           {ui_.DBEdit5, ui_.B_TabelaPreco},
                                                           {ui_.DBEdit6, ui_.B_CondicaoPagamento},
                                                           {ui_.DBEdit11, ui_.B_EspeciePagamento},
                                                           {ui_.DBEdit9, ui_.b_secao},
                                                           {dbEquipeVenda, ui_.b_EquipeVenda},
                                                           {ui_.DBEdit14, ui_.b_porto},
                                                           {ui_.DBNotaDevolucao, ui_.b_nota_dev}};
    for (const auto& [campo, botao] : pares)
      if (alvo == campo && botao->isEnabled()) botao->click();
    if (alvo == ui_.DBEdit15) ui_.SpeedButton4->click();
  };
  onShow = [this] { FormShow(); };
  onActivate = [this] { FormActivate(); };
  // A database error lets the editor close only if the session is really gone. With a session that
  // still answers the error is rethrown, and exceptions of other types are not caught here.
  onCloseQuery = [this](bool& c) {
    try {
      FormCloseQuery(c);
    } catch (const db::DbError&) {
      if (!sessaoPerdida()) throw;
      c = true;  // nothing can be written any more: the editor closes (FormClose says why)
    }
  };
  onClose = [this](CloseAction& a) { FormClose(a); };
  onDestroy = [this] { FormDestroy(); };
}

TF_DigitacaoPedidoDetalhe::~TF_DigitacaoPedidoDetalhe() {
  // Puts the list's earlier new-record handler back, as the present one belongs to this editor and
  // would be called after its end. lista_ is a QPointer and turns null when the list is destroyed
  // first, in which case there is nothing to restore.
  if (lista_ && ligouNewRecord_) lista_->MainTable.onNewRecord = std::move(anteriorNewRecord_);
  if (lista_ && lista_->editor == this) lista_->editor = nullptr;
  // The items hook into the datasets and controls below: they go first, not with the children.
  opcional(Itens.liberaItens);
  // Has to be called from this destructor: by the time the base destructor runs, the members of
  // this class no longer exist.
  runDestroy();
  if (F_DigitacaoPedidoDetalhe == this) F_DigitacaoPedidoDetalhe = nullptr;
}

// ------------------------------------------------------------------ helpers

void TF_DigitacaoPedidoDetalhe::opcional(const Rotina& r) {
  // For routines whose absence merely leaves a display unrefreshed. Where the work must not be
  // skipped silently use exige, which throws with the routine's name.
  if (r) r(*this);
}

void TF_DigitacaoPedidoDetalhe::exige(const Rotina& r, const char* nome) {
  if (!r) throw RotinaNaoDisponivel(nome);
  r(*this);
}

// Throws when no list is set, while origem() and par() answer with an empty value in that case.
// Use those where the code may run without a list.
TF_DigitacaoPedido& TF_DigitacaoPedidoDetalhe::lista() const {
  if (!F_DigitacaoPedido) throw std::logic_error("F_DigitacaoPedido is not created");
  return *F_DigitacaoPedido;
}

// The editor's own MainTable is assigned after construction, so until then the row is taken from
// the global list's table. Without either, lista() throws.
db::Dataset& TF_DigitacaoPedidoDetalhe::pedido() const {
  if (MainTable) return *MainTable;
  return lista().MainTable;
}

// A column missing from the dataset gives the same null as an empty column, so a misspelt name
// raises no error. setVal likewise ignores a name it does not find.
db::Value TF_DigitacaoPedidoDetalhe::val(const char* nome) const {
  db::Field* f = pedido().findField(nome);
  return f ? f->value() : db::Value();
}

void TF_DigitacaoPedidoDetalhe::setVal(const char* nome, const db::Value& v) {
  if (db::Field* f = pedido().findField(nome)) f->setValue(v);
}

// Null can mean that there is no list, that the parameter query is closed, that the column is
// absent or that the parameter is empty. Callers cannot tell these apart.
db::Value TF_DigitacaoPedidoDetalhe::par(const char* nome) const {
  if (!F_DigitacaoPedido || !F_DigitacaoPedido->Q_Parametros.active()) return db::Value();
  db::Field* f = F_DigitacaoPedido->Q_Parametros.findField(nome);
  return f ? f->value() : db::Value();
}

QString TF_DigitacaoPedidoDetalhe::origem() const { return F_DigitacaoPedido ? F_DigitacaoPedido->origem : QString(); }
bool TF_DigitacaoPedidoDetalhe::inserindo() const { return pedido().state() == db::DatasetState::Insert; }
bool TF_DigitacaoPedidoDetalhe::editando() const { return pedido().state() == db::DatasetState::Edit; }
bool TF_DigitacaoPedidoDetalhe::derivado() const { return !val("SEQUENCIAL_PEDIDO_ORIGEM").isNull(); }
// isVisible is false for a control on a tab that is not the current one, so the tab has to be
// switched before asking, as aplicaRecusa does for the port.
bool TF_DigitacaoPedidoDetalhe::podeFocar(QWidget* w) const { return w && w->isEnabled() && w->isVisible(); }

// ------------------------------------------------------------------ life cycle

void TF_DigitacaoPedidoDetalhe::FormCreate() {
  FConsultaRomaneio = false;
  FEdicaoDoRomaneio = false;
  v_gerado_automatico_ordem_transferencia = false;
  forms::TF_DetailGrid5::FormCreate();
  promocional_ate = especial_ate = financeiro_ate = 0;
  CriaLiberacaoPreco(*this);
}

void TF_DigitacaoPedidoDetalhe::FormDestroy() { LiberaLiberacaoPreco(*this); }

// A lost session never keeps the editor open: nothing can be written any more, so the user is
// told why and the editor closes without its checks. Any other refusal keeps it, as always.
bool TF_DigitacaoPedidoDetalhe::sessaoPerdida() {
  try {
    // The answer is not used; what counts is whether the round trip throws. It tells a failed
    // statement on a live session from a session that is gone.
    db::scalar("SELECT 1 FROM DUAL");
    return false;
  } catch (...) {
    return true;
  }
}

void TF_DigitacaoPedidoDetalhe::FormClose(CloseAction& action) {
  try {
    // Skipped after FormCloseQuery has deleted a re-invoicing order, as it clears exibeMensagem
    // then.
    if (exibeMensagem) forms::TF_DetailGrid5::FormClose(action);
    // The base form has refused to close, so neither the automatic closing of the order nor the
    // clean-up below may run.
    if (action == CloseAction::None) return;
    ValidaFecharAutomatico();
  } catch (const db::DbError&) {
    if (!sessaoPerdida()) throw;
    ui::handleError(std::current_exception());
    // The pending change cannot be written without a session, so it is discarded and the row
    // leaves its edit state before the editor goes.
    if (pedido().isEditing()) pedido().cancel();
  }
  // Origins "CA" and "BO" leave by raising sair, and "CA" also unlocks the agent and customer
  // fields again. With any other origin the form ends with a cancel result.
  const QString o = origem();
  if (o == "CA") {
    sair = true;
    for (QWidget* w : {static_cast<QWidget*>(DBEdit1), static_cast<QWidget*>(b_representante),
                       static_cast<QWidget*>(DBEdit4), static_cast<QWidget*>(B_Cliente)})
      w->setEnabled(true);
  } else if (o == "BO") {
    sair = true;
  } else {
    setModalResult(ui::mrCancel);
  }
}

void TF_DigitacaoPedidoDetalhe::B_SairClick() {
  // Both flags are set before the base handler, so whatever it triggers already finds the editor
  // in its leaving state.
  GravandoPedido = false;
  sair = true;
  forms::TF_DetailGrid5::B_SairClick();
}

void TF_DigitacaoPedidoDetalhe::B_NovoClick() {
  for (QWidget* w : {static_cast<QWidget*>(DBEdit1), static_cast<QWidget*>(b_representante),
                     static_cast<QWidget*>(DBEdit4), static_cast<QWidget*>(B_Cliente)})
    w->setEnabled(true);
  // Marks the save as running while the present order is checked. If a check refuses, the mark is
  // taken back before the exception goes on, so the user returns to an editor that is not held as
  // saving.
  GravandoPedido = true;
  try {
    validaValorMinimoEspecie();
    validaPedidoCliente();
  } catch (...) {
    GravandoPedido = false;
    throw;
  }
  lista().altera = false;
  if (!ui_.Panel_EquipeVenda->isHidden()) dbEquipeVenda->setFocus();
  else DBEdit1->setFocus();
  // Asks for the items to be read again when their query is closed or holds no rows; with rows
  // loaded it is 0. Once the base has started the new order it is set to 1 regardless.
  realiza_consulta = (!Q_Item_Pedido.active() || Q_Item_Pedido.isEmpty()) ? 1 : 0;
  atualizaBotaoFechar();
  ValidaFecharAutomatico();
  // An order that belongs to a manifest is not offered for closing: the null test comes first, so
  // the question is not even shown for it.
  if (val("SEQUENCIAL_ROMANEIO").isNull() &&
      ui::prompts().message(ui::MsgKind::Confirmation, QStringLiteral("Fechar o pedido?"), ui::MsgButtons::YesNo) ==
          ui::mrYes) {
    // the card link is created inside the close, once the server accepted the order
    validaFechamentoPedido();
  }
  forms::TF_DetailGrid5::B_NovoClick();
  realiza_consulta = 1;
  GravandoPedido = false;
  lista().novo = true;
  lista().altera = false;
  vExecutouAtualizacaoLimiteCredCliente = false;
}

void TF_DigitacaoPedidoDetalhe::habilitaDataEntrega() {
  ui_.OstrelDBDateTimeEdit1->setEnabled(ui_.CheckBox1->isChecked());
  // Unticking the box also empties the delivery date, but only while the row is being inserted or
  // edited; a row merely on display is left as it is.
  if (!ui_.CheckBox1->isChecked() && pedido().isEditing()) setVal("DATA_ENTREGA", db::Value());
}

void TF_DigitacaoPedidoDetalhe::CheckBox1Click() {
  habilitaDataEntrega();
  atualizaCreditoCliente();
}

void TF_DigitacaoPedidoDetalhe::DBEdit12Exit() {
  // Writes the number straight to the table, for derived orders without an authorised invoice.
  // Other orders return here, as does an empty number.
  if (!pedidoDerivadoSemNotaAutorizada() || val("PEDIDO_CLIENTE").isNull()) return;
  // The number goes as text: it may hold letters ("S/N") and up to 15 characters.
  db::exec(
      "update varno_ven.pedido\n"
      "set PEDIDO_CLIENTE = :PEDIDO_CLIENTE\n"
      "where sequencial_pedido = :sequencial_pedido",
      {{"PEDIDO_CLIENTE", db::Value(val("PEDIDO_CLIENTE").asString())},
       {"sequencial_pedido", val("SEQUENCIAL_PEDIDO")}});
}

// ------------------------------------------------------------------ other handlers

void TF_DigitacaoPedidoDetalhe::FormActivate() {
  forms::TF_DetailGrid5::FormActivate();
  // A new order, or one with no species typed yet, has nothing to check; without this the message
  // would appear before the user could fill in the field.
  if (inserindo() || ui_.DBEdit11->text().trimmed().isEmpty()) return;
  if (par("BUSCA_ESPECIE_COBRANCA_VENDA").asFloat() != 0) return;
  const double cliente = val("CODIGO_CLIENTE").asFloat();
  const double especie = ui_.DBEdit11->text().toDouble();
  // The customer's own list of species takes precedence. If the customer has rows for 3 and 5,
  // species 7 is refused even when the agent has it; the agent's list decides only when the
  // customer has no rows at all.
  const bool temEspecies =
      db::scalar("SELECT COUNT(1) FROM VARNO_FIN.ESPECIE_COBRANCA_CLIENTE WHERE CODIGO_CLIENTE = :CLIENTE",
                 {{"CLIENTE", db::Value(cliente)}})
          .asFloat() > 0;
  bool ok;
  if (!temEspecies)
    ok = db::scalar("SELECT COUNT(1) FROM VARNO_FIN.ESPECIE_COBRANCA_REPRES\n"
                    " WHERE CODIGO_REPRESENTANTE = :REPRESENTANTE AND ID_ESPECIE_COBRANCA = :ESPECIE",
                    {{"REPRESENTANTE", val("CODIGO_REPRESENTANTE")}, {"ESPECIE", db::Value(especie)}})
             .asFloat() > 0;
  else
    ok = db::scalar("SELECT COUNT(1) FROM VARNO_FIN.ESPECIE_COBRANCA_CLIENTE\n"
                    " WHERE CODIGO_CLIENTE = :CLIENTE AND ID_ESPECIE_COBRANCA = :ESPECIE",
                    {{"CLIENTE", db::Value(cliente)}, {"ESPECIE", db::Value(especie)}})
             .asFloat() > 0;
  if (ok || origem() == "CO") return;  // a view-only order is never corrected here
  ui::prompts().error(QString::fromUtf8("Essa Espécie Cobrança não é autorizada para este Cliente!"));
  // The field is unlocked before the abort, since the order's state may have locked it and the
  // user needs it to correct the species.
  setCampoHabilitado(ui_.DBEdit11, ui_.B_EspeciePagamento, true);
  ui_.DBEdit11->setReadOnly(false);
  ui_.DBEdit11->setFocus();
  throw ui::Abort();
}

void TF_DigitacaoPedidoDetalhe::FormCloseQuery(bool& canClose) {
  sair = true;
  GravandoPedido = true;
  // A closed order or one on view skips the checks below. The view-only one may always be left,
  // while a closed one still depends on permiteFechar.
  if (val("FECHADO").asFloat() == 1 || origem() == "CO") {
    canClose = origem() == "CO" || permiteFechar;
    return;
  }
  validaValorMinimoEspecie();
  validaPedidoCliente();
  if (origem() == "BO" && Q_Item_Pedido.active()) {
    // Drops a half-typed item change, so the walk below judges the items without it.
    if (Q_Item_Pedido.isEditing()) Q_Item_Pedido.cancel();
    for (Q_Item_Pedido.first(); !Q_Item_Pedido.eof(); Q_Item_Pedido.next()) {
      // Any price that is not above zero stops the walk, negative ones included. The first such
      // item puts the question for the whole order: "no" keeps the editor open, "yes" deletes the
      // order and ends the loop, so the user is asked once at most.
      if (Q_Item_Pedido.fieldByName("VALOR_UNITARIO").asFloat() > 0) continue;
      if (ui::prompts().message(ui::MsgKind::Confirmation,
                                QString::fromUtf8("Há produto(s) com valor unitário zerado! Se abandonar a tela seu "
                                                  "pedido será excluído. Deseja continuar?"),
                                ui::MsgButtons::YesNo) != ui::mrYes) {
        canClose = false;
        return;
      }
      const db::Value chave = val("SEQUENCIAL_PEDIDO");
      // The rows that refer to the order are deleted before the order itself. The block commits,
      // so the deletion is final even if a later step of the closing fails.
      db::exec(
          "BEGIN\n"
          "  DELETE FROM VARNO_VEN.BOLETIM_PEDIDO_REFATURADO WHERE SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO;\n"
          "  DELETE FROM VARNO_VEN.ITEM_PEDIDO WHERE SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO;\n"
          "  DELETE FROM VARNO_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO;\n"
          "  COMMIT;\n"
          "END;",
          {{"SEQUENCIAL_PEDIDO", chave}});
      // Tells FormClose to leave out the base form's closing step, as the order it would deal with
      // has just been deleted.
      exibeMensagem = false;
      break;
    }
  }
  canClose = permiteFechar;
}

void TF_DigitacaoPedidoDetalhe::PageControl1Change() {
  // Worked out anew at each tab change, so the two notes follow the order's present state and not
  // the state it had when the editor was shown.
  const bool notas = camposPedido(fatosPedido()).observacoesEditaveis;
  ui_.DBMemo5->setEnabled(notas);
  ui_.DBMemo2->setEnabled(notas);
  QWidget* atual = PageControl1->currentWidget();
  if (atual == tabDistribuicaoRede) {
    exige(Itens.montaGridDistribuicaoRede, "montaGridDistribuicaoRede");
  } else if (atual == ui_.tabComissao) {
    // Closed and reopened at each visit to the tab, with the key of the current order, so
    // commissions changed since the last visit are shown.
    Q_ItemComissao.close();
    Q_ItemComissao.paramByName("SEQUENCIAL_PEDIDO").setValue(val("SEQUENCIAL_PEDIDO"));
    Q_ItemComissao.open();
  }
}

void TF_DigitacaoPedidoDetalhe::Q_CategoriaAfterOpen(db::Dataset& d) {
  // A category that is not found switches both settings off, so nothing is carried over from the
  // category before. The auxiliary quantity also needs the list's invoicing method to be
  // "METODO_M"; with another method the column is not read.
  const bool tem = !d.isEmpty();
  vExigeInfQtdeAuxiliar = tem && F_DigitacaoPedido && F_DigitacaoPedido->vCalculoFaturamento == "METODO_M"
                              ? static_cast<int>(d.fieldByName("INFORMAR_QTDE_AUX_MOV_ESTOQUE").asInteger())
                              : 0;
  vValidarCotaEstoqueComercial = tem && d.fieldByName("UTILIZA_COTA_ESTOQUE").asFloat() == 1;
}

void TF_DigitacaoPedidoDetalhe::Q_ItemComissaoAfterOpen(db::Dataset& d) {
  for (const char* n : {"VALOR_BASE", "ALIQUOTA_COMISSAO", "VALOR_COMISSAO"})
    if (db::Field* f = d.findField(n)) f->setDisplayFormat("###,###0.00");
}

void TF_DigitacaoPedidoDetalhe::ajustaAlturaCabecalho() {
  int h = 0;
  // isHidden asks whether a panel was itself hidden, so it also works before the form is on
  // screen, when isVisible would be false for all three. With hints of 60 and 30 and the return
  // panel hidden, the minimum height becomes 90.
  for (QWidget* w : {static_cast<QWidget*>(ui_.Panel4), static_cast<QWidget*>(pnlNotaDevolucao),
                     static_cast<QWidget*>(ui_.pnlDataEntrega)})
    if (!w->isHidden()) h += w->sizeHint().height();
  ui_.Panel_Categoria_Tabela_Condi_Esp->setMinimumHeight(h);
  QCoreApplication::processEvents();
}

// ------------------------------------------------------------------ field rules

void TF_DigitacaoPedidoDetalhe::avancaSeCompleto() {
  // Opens the item entry once all nine flags below hold, and only for an order being inserted.
  // adiaAvanco_ holds it back while the customer's exit proposes the terms, since each exit run
  // there could otherwise open the entry early. Secao_OK is not among the conditions.
  if (!inserindo() || adiaAvanco_) return;
  if (!(Agente_OK && Cliente_OK && Categoria_OK && TabelaPreco_OK && CondicaoPagamento_OK && EspeciePagamento_OK &&
        NotaDevolucao_Ok && QuantidadePrevista_OK && DataEntrega_OK))
    return;
  abreEntradaItens();
}

// The header is complete: the item entry opens; a return bulletin's order also shows its
// bulletin tools.
void TF_DigitacaoPedidoDetalhe::abreEntradaItens() {
  // Goes through the button and not the routine, so a disabled button opens nothing and the
  // guarded handler of ligaEventos is used.
  B_Adiciona->click();
  if (origem() != "BO") return;
  ui_.gbAdicionaItensBO->show();
  // Positions 7 and 8 are the bulletin and composition entries, in the order in which the
  // constructor adds them, separators included.
  PopupMenu5->actions().at(7)->setVisible(true);
  PopupMenu5->actions().at(8)->setVisible(true);
  forms::HabilitaComponentes(ui_.gbAdicionaItensBO, txt(val("SITUACAO_PED")) != "Faturado");
}

// ------------------------------------------------------------------ opening

void AbreDetalhePedido(TF_DigitacaoPedido& lista, bool novo) {
  // Kept because an editor may be opened while another list is the current one. On both ways out
  // the global goes back to that list, or stays on this one when there was none.
  TF_DigitacaoPedido* anterior = F_DigitacaoPedido;
  F_DigitacaoPedido = &lista;
  auto editor = std::make_unique<TF_DigitacaoPedidoDetalhe>(&lista);
  F_DigitacaoPedidoDetalhe = editor.get();
  editor->MainTable = &lista.MainTable;
  // the items are read afresh; the Sefaz release waits for the order's own situation
  editor->realiza_consulta = 1;
  editor->ui_.btnHabilitaPedido->setEnabled(false);
  try {
    if (!lista.MainTable.active()) lista.MainTable.open();
    // An existing order goes straight into edit state. With an empty list there is no row to edit
    // and the editor is shown without one.
    if (novo) lista.MainTable.append();
    else if (!lista.MainTable.isEmpty()) lista.MainTable.edit();
    editor->showModal();
  } catch (...) {
    // The editor goes before the global is put back: its destructor runs hooks that may call
    // lista(), and these must still find this editor's own list.
    editor.reset();
    F_DigitacaoPedido = anterior ? anterior : &lista;
    throw;
  }
  editor.reset();
  F_DigitacaoPedido = anterior ? anterior : &lista;
}

void RegistraDetalhePedido() {
  TF_DigitacaoPedido::AbreAlteracaoPedido = [](TF_DigitacaoPedido& l) { AbreDetalhePedido(l, false); };
  TF_DigitacaoPedido::AbreNovoPedido = [](TF_DigitacaoPedido& l) { AbreDetalhePedido(l, true); };
  TF_DigitacaoPedido::ZeraIndicePedido = [] { IndiceDolarPedido = 0; };
}

// ------------------------------------------------------------------ the list's save

void TF_DigitacaoPedidoDetalhe::preencheContexto(ContextoGravacao& ctx) {
  ctx.especiePagamentoCliente = especie_pagamento_cliente;
  ctx.promocionalAte = promocional_ate;
  ctx.especialAte = especial_ate;
  ctx.financeiroAte = financeiro_ate;
  ctx.modificaItem = modifica_item;
  // The panels are shown on these grounds by the exits and the show set-up.
  ctx.reservaNumeroNota = !ui_.pnlNumeroReservado->isHidden();
  ctx.exigeNotaDevolucao = !pnlNotaDevolucao->isHidden();
  ctx.pedidoExportacao = PageControl1->isTabVisible(PageControl1->indexOf(ui_.Tab_Exp));
  ctx.itensPedido = Q_Item_Pedido.active() ? Q_Item_Pedido.recordCount() : 0;
  ctx.tabelaAlteravel = ui_.B_TabelaPreco->isEnabled();
  ctx.localEntrega = val("SEQUENCIAL_LOCAL_ENTREGA");
  // The three functions hold a pointer to this editor and do their work when called, so the checks
  // see the state of that moment. The context must not be used once the editor is gone.
  ctx.ativaConsultaSEFAZ = [this](double categoria) { return ativaConsultaSEFAZ(categoria); };
  ctx.ultrapassouLimiteCredito = [this] { return UltrapassouLimiteCredito(0, false); };
  ctx.ultrapassouLimitePedido = [this] { return UltrapassouLimitePedido(0); };
}

void TF_DigitacaoPedidoDetalhe::mostraEfeitos(const EfeitosTela& e) {
  // Each effect is optional: one that is not set leaves its control as it was. The enabling button
  // is open for situation "N" and locked for any other that is given.
  if (e.situacaoSefaz) {
    ui_.txtSituacaoConsultaSefaz->setText(TextoSituacaoSefaz(*e.situacaoSefaz));
    ui_.btnHabilitaPedido->setEnabled(*e.situacaoSefaz == "N");
  }
  if (e.painelRemessa) ui_.tabRemessaContaOrdemPanelSituacaoSEFAZ->setVisible(*e.painelRemessa);
}

void TF_DigitacaoPedidoDetalhe::aplicaRecusa(const RecusaPedido& r, bool invalidaCategoria) {
  // Clearing the flag keeps avancaSeCompleto from opening the item entry until the category has
  // been accepted again.
  if (invalidaCategoria) Categoria_OK = false;
  switch (r.foco) {
    case CampoPedido::Nenhum: break;
    case CampoPedido::Categoria:
      if (podeFocar(ui_.DBEdit3)) ui_.DBEdit3->setFocus();
      break;
    case CampoPedido::EquipeVenda:
      if (podeFocar(dbEquipeVenda)) dbEquipeVenda->setFocus();
      break;
    case CampoPedido::Agente:
      // The agent field may be locked, for instance while items are typed, so the focus then goes
      // to the tabs.
      if (podeFocar(DBEdit1)) DBEdit1->setFocus();
      else PageControl1->setFocus();
      break;
    case CampoPedido::EspecieCobranca:
      // Unlocks the field first, as podeFocar turns down a disabled control and the user could not
      // correct the species.
      setCampoHabilitado(ui_.DBEdit11, ui_.B_EspeciePagamento, true);
      ui_.DBEdit11->setReadOnly(false);
      if (podeFocar(ui_.DBEdit11)) ui_.DBEdit11->setFocus();
      break;
    case CampoPedido::Porto:
      // The port field is on the export tab, which has to be in front before podeFocar can find
      // the field visible.
      PageControl1->setCurrentWidget(ui_.Tab_Exp);
      if (podeFocar(ui_.DBEdit14)) ui_.DBEdit14->setFocus();
      break;
    case CampoPedido::NotaDevolucao:
      if (podeFocar(ui_.DBNotaDevolucao)) ui_.DBNotaDevolucao->setFocus();
      break;
    case CampoPedido::DataEntrega:
      // Ticking the box from code does not run CheckBox1Click, so the date field is enabled here
      // by hand before it takes the focus.
      ui_.CheckBox1->setChecked(true);
      ui_.OstrelDBDateTimeEdit1->setEnabled(true);
      if (podeFocar(ui_.OstrelDBDateTimeEdit1)) ui_.OstrelDBDateTimeEdit1->setFocus();
      break;
  }
}

bool TF_DigitacaoPedidoDetalhe::dataEntregaMarcada() const { return ui_.CheckBox1->isChecked(); }

void TF_DigitacaoPedidoDetalhe::depoisDePostar(bool marcada) {
  // Once the order is stored its price table can no longer be changed here, and the field takes
  // the button colour to look locked.
  setCampoHabilitado(ui_.DBEdit5, ui_.B_TabelaPreco, false);
  QPalette p = ui_.DBEdit5->palette();
  p.setColor(QPalette::Base, palette().color(QPalette::Button));
  ui_.DBEdit5->setPalette(p);
  // With the delivery date ticked the focus stays where it is. Otherwise it goes to the first of
  // the controls below that can take it: agent, sales team, the agent and customer panel, then the
  // tabs.
  if (marcada) return;
  for (QWidget* w : {static_cast<QWidget*>(DBEdit1), static_cast<QWidget*>(dbEquipeVenda),
                     static_cast<QWidget*>(Panel_AgenteCliente), static_cast<QWidget*>(PageControl1)})
    if (podeFocar(w)) {
      w->setFocus();
      break;
    }
}

}  // namespace varno::orders
