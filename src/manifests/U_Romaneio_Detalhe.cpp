/*
 * Drives the manifest editor: it builds the tabs, binds them to the row owned by the list that
 * opened it, and handles its buttons, load grid and certificates. AbreEditorRomaneio picks the
 * list's editor and applies the list's options; FormShow then gathers facts, turns them into one
 * set of field states through camposRomaneio and opens the dependent queries. The manifest row is
 * reached through R(), so setLista must run before anything reads it. Before a post,
 * ValidaRomaneioAntesDeGravar collects the screen and release state, runs the checks and aborts on
 * a refusal. Actions that depend on a written row call Grava and then Altera.
 */
#include "manifests/U_Romaneio_Detalhe.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>

#include "common/RotinasBanco.h"
#include "manifests/CamposRomaneio.h"
#include "manifests/U_MontagemRegras.h"
#include "manifests/U_MontagemRomaneio.h"
#include "manifests/U_RemocaoPedidoRomaneio.h"
#include "manifests/U_Romaneio.h"
#include "manifests/U_RomaneioCampos.h"
#include "manifests/U_RomaneioTransbordo.h"
#include "manifests/U_RomaneioValidacao.h"
#include "manifests/U_Romaneio_Arquivo.h"
#include "manifests/U_Romaneio_Detalhe_Sql.h"
#include "manifests/U_Romaneio_Detalhe_Totais.h"
#include "manifests/U_Romaneio_Monitoramento.h"
#include "manifests/U_Romaneio_SafeTrace.h"
#include "platform/db/DbError.h"
#include "platform/ui/Abort.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DbControls.h"
#include "platform/ui/FormBinding.h"
#include "platform/ui/Prompts.h"
#include "manifests/U_Romaneio_Detalhe_Interno.h"

namespace varno::manifests {

// The editor opened last. AbreEditorRomaneio sets it on each opening, and the destructor clears it
// only if it still points to the editor being destroyed.
TF_Romaneio_Detalhe* F_Romaneio_Detalhe = nullptr;

namespace {

using db::Value;

QString qs(const std::string& s) { return QString::fromStdString(s); }

const QString kCancelado = QStringLiteral("Não é possível fazer alterações de carga em Romaneios cancelados!");
const QString kAdvertencia = QStringLiteral(".:: Advertência ::.");

// Accepts null, which controle returns for a refusal without a field. A hidden or disabled control
// is skipped, so the focus stays where it was.
void foca(QWidget* w) {
  if (w && w->isVisible() && w->isEnabled() && w->focusPolicy() != Qt::NoFocus) w->setFocus(Qt::OtherFocusReason);
}

// Text made only of blanks counts as empty too.
bool vazio(const db::Field& f) { return QString::fromStdString(f.asString()).trimmed().isEmpty(); }

// A service the list did not give is a screen not there.
template <class F, class... A>
void usa(const std::function<F>& servico, A&&... a) {
  if (servico)
    servico(std::forward<A>(a)...);
  else
    TelaIndisponivel();
}

void corFundo(QWidget* w, const QColor& cor) {
  QPalette p = w->palette();
  p.setColor(QPalette::Base, cor);
  w->setPalette(p);
}
const QColor kJanela(Qt::white);
const QColor kMenu(0xF0, 0xF0, 0xF0);

}  // namespace

// The list's options are applied before the record is opened, because leFatosCampos later reads
// whether b_montagem was left enabled.
void AbreEditorRomaneio(TF_Romaneio& form, bool novo, const EstadoEditorRomaneio& estado) {
  // Each list creates its own editor once and reuses it; the editor reads that list, so two
  // open lists never edit each other's manifest.
  auto* proprio = form.findChild<TF_Romaneio_Detalhe*>(QString(), Qt::FindDirectChildrenOnly);
  if (!proprio) proprio = new TF_Romaneio_Detalhe(&form, form.servicos().editor);
  // R(), empresa() and the release state all go through this pointer, so it is set before the
  // editor touches a record.
  proprio->setLista(&form);
  F_Romaneio_Detalhe = proprio;
  TF_Romaneio_Detalhe& ed = *proprio;
  // An option the list did not define leaves its controls as they are. Since the editor is reused,
  // that can be the state from an earlier opening.
  auto aplica = [&ed](const EstadoEditorRomaneio::Opcao& o, std::initializer_list<const char*> nomes) {
    if (!o.definido) return;
    for (const char* n : nomes) ed.componentRef<QWidget>(QString::fromLatin1(n)).setEnabled(o.valor);
  };
  aplica(estado.montagemCarga, {"B_MontagemCarga"});
  aplica(estado.removerPedido, {"B_RemoverPedido"});
  aplica(estado.detalhesCarga, {"B_DetalhesCarga"});
  aplica(estado.ordemCarregamento, {"B_AdiantarOrdemCarregamento", "B_RetardarOrdemCarregamento"});
  aplica(estado.transbordo, {"b_incluitransbordo", "b_excluitransbordo", "b_montagem"});
  aplica(estado.painelPrincipal, {"TabGeral"});
  aplica(estado.chkTransbordo, {"chk_Transbordo"});
  if (estado.colunaMarcarPedido.definido) {
    auto& grade = ed.componentRef<ui::DataGrid>(QStringLiteral("grdCarga"));
    // Column 0 is the MARCAR tick column, because montaGrades adds it first. The column is copied,
    // changed and set back.
    ui::GridColumn c = grade.column(0);
    c.visible = estado.colunaMarcarPedido.valor;
    grade.setColumn(0, c);
  }
  // novo is set before the record is opened, so code that runs during the opening already sees
  // which case it is in.
  if (novo) {
    ed.novo = true;
    ed.NovoRegistro(form.Q_Romaneio);
  } else {
    ed.novo = false;
    ed.AlteraRegistro(form.Q_Romaneio);
  }
}

// ------------------------------------------------------------------ form

TF_Romaneio_Detalhe::TF_Romaneio_Detalhe(QWidget* parent, ServicosEditorRomaneio servicos)
    : forms::TF_DetailGrid2(parent),
      servicos_(std::move(servicos)),
      ui_(std::make_unique<Componentes>()) {
  setObjectName(QStringLiteral("F_Romaneio_Detalhe"));
  setWindowTitle(QStringLiteral("Detalhes Romaneio"));

  // Sets only SQL, formats and handlers. The queries are opened later by FormShow, when the list
  // and its manifest are known.
  preparaDatasets();

  // ---- panels (the forms hold the layout and which field each control shows) ----
  auto* cabecalho = new QWidget(this);
  // Componentes joins several generated forms, each with its own setupUi, so the call names the
  // one it means.
  ui_->Ui::RomaneioDetalheCabecalho::setupUi(cabecalho);
  // Under the base's tool bar (the form layout's first item), the pages taking the room left.
  formLayout()->insertWidget(1, cabecalho);
  ui_->PageControl1 = new QTabWidget(this);
  ui_->PageControl1->setObjectName(QStringLiteral("PageControl1"));
  formLayout()->insertWidget(2, ui_->PageControl1, 1);

  // Two halves side by side (transport on the left; region, notes and dispatch on the right), so
  // the editor fits a 1366x768 screen.
  ui_->TabGeral = new QWidget(ui_->PageControl1);
  ui_->TabGeral->setObjectName(QStringLiteral("TabGeral"));
  auto* lados = new QHBoxLayout(ui_->TabGeral);
  auto* transporte = new QWidget(ui_->TabGeral);
  ui_->Ui::RomaneioDetalheTransporte::setupUi(transporte);
  lados->addWidget(transporte, 1);
  auto* expedicao = new QWidget(ui_->TabGeral);
  ui_->Ui::RomaneioDetalheExpedicao::setupUi(expedicao);
  lados->addWidget(expedicao, 1);
  ui_->PageControl1->addTab(ui_->TabGeral, QStringLiteral("G&eral"));
  ui_->TabTransbordo = new QWidget(ui_->PageControl1);
  ui_->Ui::RomaneioDetalheTransbordo::setupUi(ui_->TabTransbordo);
  ui_->PageControl1->addTab(ui_->TabTransbordo, QStringLiteral("&Transbordo Carga"));
  ui_->TabCarga = new QWidget(ui_->PageControl1);
  ui_->Ui::RomaneioDetalheCarga::setupUi(ui_->TabCarga);
  // The layout lc exists only after the setupUi call above, so the totals panel is inserted
  // afterwards.
  ui_->lc->insertWidget(3, MontaTotaisCarga(ui_->TabCarga, DS_Peso));
  ui_->PageControl1->addTab(ui_->TabCarga, QStringLiteral("&Carga"));
  ui_->TabCertificado = new QWidget(ui_->PageControl1);
  ui_->Ui::RomaneioDetalheCertificado::setupUi(ui_->TabCertificado);
  ui_->PageControl1->addTab(ui_->TabCertificado, QStringLiteral("Ce&rtificado Sanitário Nacional"));
  // This page and the Safe Trace page start empty and are filled by MontaAbaMonitoramento and
  // MontaAbaSafeTrace further down.
  ui_->TabMonitoramento = new QWidget(ui_->PageControl1);
  ui_->TabMonitoramento->setObjectName(QStringLiteral("TabMonitoramento"));
  ui_->PageControl1->addTab(ui_->TabMonitoramento, QStringLiteral("Monitoramento"));
  ui_->TabSafeTrace = new QWidget(ui_->PageControl1);
  ui_->TabSafeTrace->setObjectName(QStringLiteral("TabSafeTrace"));
  ui_->PageControl1->addTab(ui_->TabSafeTrace, QStringLiteral("Safe Trace"));
  // The header's record is the list's; it is bound when the editor shows.
  ui::bindDataControls(this, papeis(nullptr));

  // Widths the form cannot say: a day and time, a day, a situation and a description at the
  // font in use.
  auto largura = [](QWidget* w, const QString& amostra) {
    // The sample's width in the control's own font plus 16 pixels for frame and margins, so it
    // follows the font size of the desk.
    w->setMinimumWidth(w->fontMetrics().horizontalAdvance(amostra) + 16);
  };
  largura(ui_->edtData, QStringLiteral("00/00/0000 00:00:00"));
  largura(ui_->edtDataSaida, QStringLiteral("00/00/0000"));
  largura(ui_->DBEdit_Situacao, QStringLiteral("CANCELADO"));
  largura(ui_->DBEdit_DataCancelamento, QStringLiteral("00/00/0000 00:00:00"));
  // Room for a vehicle's description with its plate, a carrier's or a person's name.
  for (ui::DbEdit* d : {ui_->DBText_RomaneioMestre, ui_->DBText_Transportadora,
                        ui_->DBText_SetorEntrega, ui_->DBText_Veiculo, ui_->DBText_Motorista,
                        ui_->DBText_Entregador, ui_->DBText_Entregador2, ui_->DBText8})
    d->setMinimumWidth(d->fontMetrics().horizontalAdvance(QLatin1Char('M')) * 24);
  for (ui::DbEdit* e : {ui_->edtPlaca, ui_->edtPlacaCarreta, ui_->edtPlacaCarreta2,
                        ui_->edtSeloNumero, ui_->edtSeloDigito, ui_->edtSeloSerie})
    e->setCharCase(ui::DbEdit::CharCase::Upper);
  for (ui::DbMemo* m : {ui_->DBMemo1, ui_->DBMemo2})
    QObject::connect(m, &QPlainTextEdit::textChanged, m, [m] {
      // At most 512 characters, as the columns are written.
      const QString t = m->toPlainText();
      if (t.size() > 512) {
        // setPlainText fires textChanged again, but the text is then 512 long and fails the test,
        // so the handler does not loop.
        m->setPlainText(t.left(512));
        // Replacing the text puts the cursor at the start; moving it to the end lets the user go
        // on from where the text was cut.
        m->moveCursor(QTextCursor::End);
      }
    });
  ui::connectGuarded(ui_->lblMotivoCancelamento, &QLabel::linkActivated, this,
                     [this](const QString&) { MostraMotivoCancelamentoRomaneio(*this); });

  // The columns must exist before the editor is shown, because AbreEditorRomaneio and FormShow
  // look them up by position and by name.
  montaGrades();
  MontaAbaMonitoramento(*this);
  MontaAbaSafeTrace(*this);

  ligaControles();
  // Our own Grava and Novo: the base's save and insert with the editor's aftercare.
  B_Grava->disconnect(this);
  B_Novo->disconnect(this);
  ui::connectGuarded(B_Grava, &QToolButton::clicked, this, [this](auto&&...) { B_GravaClick(); });
  ui::connectGuarded(B_Novo, &QToolButton::clicked, this, [this](auto&&...) { B_NovoClick(); });
  onShow = [this] { FormShow(); };
  // The base handler can turn the action into None, which means the form stays open. The closing
  // work runs only when it really closes.
  onClose = [this](CloseAction& a) {
    TF_DetailGridBase::FormClose(a);
    if (a != CloseAction::None) FormClose();
  };
  FirstTabField = ui_->edtData;
  recuperarTopComponentes();
  // Opens wide enough for the descriptions and within a 1366x768 screen.
  resize(QSize(1340, 690).expandedTo(minimumSizeHint()).boundedTo(QSize(1366, 768)));
}

// The editor's own datasets: the load, its weights, the scale, the certificates, the
// transshipment children and the lookup lists.
void TF_Romaneio_Detalhe::preparaDatasets() {
  Q_Pedido.setName("Q_Pedido");
  Q_Pedido.sql() = kSqlPedidoCarga;
  // Edits stay in the dataset until they are sent explicitly, which the afterPost handler below
  // does row by row.
  Q_Pedido.setCachedUpdates(true);
  // The load query spans more than the order, and only the place of expedition is written back,
  // found by the order's old key.
  uptPedido.modifySql() =
      "UPDATE VARNO_VEN.PEDIDO SET LOCAL_EXPEDICAO = :LOCAL_EXPEDICAO WHERE SEQUENCIAL_PEDIDO = :OLD_SEQUENCIAL_PEDIDO";
  Q_Pedido.setUpdateObject(&uptPedido);
  uptPedido.setCheckConflicts(true);
  Q_Pedido.afterOpen = [](db::Dataset& d) {
    d.fieldByName("VALOR_PEDIDO").setDisplayFormat("#,###,###,##0.00");
    d.fieldByName("ORDEM_CARREGAMENTO").setDisplayFormat(kFormatoPosicao);
  };
  // A load row is written as soon as its place of expedition changes (not over another desk's
  // change); a tick in the marking column stays on screen and writes nothing.
  Q_Pedido.afterPost = [](db::Dataset& d) {
    // Comparing with the old value tells the two kinds of post apart. Ticks made by MarcaCarga
    // leave LOCAL_EXPEDICAO as it was, so marking a whole load sends no update.
    const db::Field& local = d.fieldByName("LOCAL_EXPEDICAO");
    if (local.value() == local.oldValue()) d.commitUpdates();
    else GravaLinhaJa(d);
  };
  Q_Peso.setName("Q_Peso");
  Q_Peso.sql() = kSqlPesoCarga;
  Q_Peso.afterOpen = [](db::Dataset& d) {
    for (const char* c : {"PESO_BRUTO", "PESO_LIQUIDO", "VALOR_TOTAL", "CAPACIDADE_CARGA", "CAPACIDADE_DISPONIVEL"})
      d.fieldByName(c).setDisplayFormat("###,##0.00");
    for (const char* c : {"CAPACIDADE_M3", "VOLUME_M3", "CAPACIDADE_DISPONIVEL_M3"})
      d.fieldByName(c).setDisplayFormat(",0.00");
  };
  Q_Pesagem.setName("Q_Pesagem");
  Q_Pesagem.sql() = kSqlPesagem;
  Q_Certificado.setName("Q_Certificado");
  Q_Certificado.sql() = kSqlCertificado;
  Q_Certificado.setCachedUpdates(true);
  UpdateSQLCertificado.insertSql() = kSqlInsereCertificado;
  UpdateSQLCertificado.modifySql() = kSqlAlteraCertificado;
  UpdateSQLCertificado.deleteSql() = kSqlExcluiCertificado;
  Q_Certificado.setUpdateObject(&UpdateSQLCertificado);
  UpdateSQLCertificado.setCheckConflicts(true);
  // The new certificate copies the key of the current manifest, so that row has to be saved first;
  // b_adiciona_certificadoClick does this.
  Q_Certificado.onNewRecord = [this](db::Dataset& d) {
    d.fieldByName("ID_ROMANEIO_CERTIFICADO").setAsFloat(common::ProximoSequencial("VARNO_VEN.SQ_ROMANEIO_CERTIFICADO"));
    d.fieldByName("SEQUENCIAL_ROMANEIO").setAsFloat(R().fieldByName("SEQUENCIAL_ROMANEIO").asFloat());
  };
  // Refuses a blank certificate before it reaches the database; the handlers that post one rely on
  // this.
  Q_Certificado.beforePost = [this](db::Dataset&) { Q_CertificadoBeforePost(); };
  // Written at once, never over a certificate another desk changed or deleted meanwhile.
  Q_Certificado.afterPost = [](db::Dataset& d) { GravaLinhaJa(d); };
  Q_Certificado.afterDelete = [](db::Dataset& d) { GravaLinhaJa(d); };
  Q_RomaneioTransbordo.setName("Q_RomaneioTransbordo");
  Q_RomaneioTransbordo.sql() = kSqlFilhosTransbordo;
  Q_UF.setName("Q_UF");
  Q_UF.sql() = kSqlUF;
  Q_ModalidadePadrao.setName("Q_ModalidadePadrao");
  Q_ModalidadePadrao.sql() = kSqlModalidadeFrete;
  Q_TipoOperacaoTransportadora.setName("Q_TipoOperacaoTransportadora");
  Q_TipoOperacaoTransportadora.sql() = kSqlTipoOperacaoTransportadora;
  // This set has no SQL: its two fields are declared here and FormShow fills in its rows.
  Q_DescricaoLocal.addField("LOCAL_EXPEDICAO", db::FieldType::String, 1);
  Q_DescricaoLocal.addField("DESCRICAO", db::FieldType::String, 20);
}

// The columns the load and certificate grids show, and the load's row colours.
void TF_Romaneio_Detalhe::montaGrades() {
  ui::DataGrid* grdCarga = ui_->grdCarga;
  // Columns are read-only unless the caller says otherwise. In the load grid only the tick and
  // "Expedir" columns can be edited.
  auto coluna = [&](const char* campo, const char* titulo, bool somenteLeitura = true) {
    ui::GridColumn c;
    c.fieldName = QString::fromLatin1(campo);
    c.title = QString::fromUtf8(titulo);
    c.readOnly = somenteLeitura;
    return c;
  };
  {
    // Keep this column first: AbreEditorRomaneio shows or hides it by index 0.
    ui::GridColumn marcar = coluna("MARCAR", "Remover", false);
    marcar.checkBox = true;
    grdCarga->addColumn(marcar);
    ui::GridColumn expedir = coluna("DESCRICAO_LOCAL_EXPEDICAO", "Expedir", false);
    // Hidden until aplicaExpedicao decides, on each showing and on each change of the place of
    // expedition.
    expedir.visible = false;
    grdCarga->addColumn(expedir);
    for (const auto& [campo, titulo] : std::initializer_list<std::pair<const char*, const char*>>{
             {"ORDEM_CARREGAMENTO", "Ordem"}, {"SEQUENCIAL_ROMANEIO", "Romaneio"}, {"NUMERO_PEDIDO", "Pedido"},
             {"DESCRICAO_REENTREGA", "Reentrega"}, {"CGC", "CNPJ"}, {"NOME_FANTAZIA", "Fantasia"},
             {"RAZAO_SOCIAL", "Cliente"}, {"VALOR_PEDIDO", "Valor Total"}, {"CODIGO_REPRESENTANTE", "Agente"},
             {"DESCRICAO_SETOR_ENTREGA", "Setor Entrega"}, {"HORARIO_RECEBIMENTO", "Horário Recebimento"},
             {"CIDADE", "Cidade"}})
      grdCarga->addColumn(coluna(campo, titulo));
    ui::GridColumn reentrega = coluna("REENTREGA_PEDIDO", "REENTREGA_PEDIDO");
    reentrega.visible = false;
    grdCarga->addColumn(reentrega);
  }
  // Redeliveries are red and other rows black. The current row is handled last, so its white on
  // dark blue also replaces the red. Values are read by row number, without moving the dataset's
  // cursor while painting.
  grdCarga->onRowStyle = [this](int row, ui::CellStyle& s) {
    if (!Q_Pedido.active()) return;
    if (Q_Pedido.fieldByName("REENTREGA_PEDIDO").asFloatAt(row) >= 1) s.text = QColor(Qt::red);
    else s.text = QColor(Qt::black);
    if (row == Q_Pedido.currentRow()) {
      s.text = QColor(Qt::white);
      s.background = QColor(10, 36, 106);
    }
  };
  // The numbers are the modes of MarcaCarga: 1 ticks all, 0 clears all and 2 inverts each row. The
  // capture copies modo because a structured binding could not be captured by name before C++20.
  for (auto [botao, modo] : std::initializer_list<std::pair<QPushButton*, int>>{
           {ui_->btnMarcarTodos, 1}, {ui_->btnDesmarcarTodos, 0}, {ui_->btnInverterSelecao, 2}})
    ui::connectGuarded(botao, &QPushButton::clicked, this, [this, modo = modo](auto&&...) { MarcaCarga(modo); });
  ui_->grdCertificado->addColumn(coluna("CERTIFICADO_SANITARIO_NACIONAL", "CSN", false));
}

// Field exits, buttons and F3.
void TF_Romaneio_Detalhe::ligaControles() {
  ui_->DBEdit2->onExit = [this](QWidget*) { DBEdit2Exit(); };
  ui_->edtVeiculo->onExit = [this](QWidget*) { edtVeiculoExit(); };
  ui_->edtMotorista->onExit = [this](QWidget*) { edtMotoristaExit(); };
  ui_->edtEntregador->onExit = [this](QWidget*) { edtEntregadorExit(); };
  ui_->edtEntregador2->onExit = [this](QWidget*) { edtEntregador2Exit(); };
  ui_->edtRegiaoVenda->onExit = [this](QWidget*) { edtRegiaoVendaExit(); };
  ui_->edtSetorEntrega->onExit = [this](QWidget*) { edtSetorEntregaExit(); };
  ui_->edtRomaneioMestre->onExit = [this](QWidget*) { edtRomaneioMestreExit(); };
  ui_->edtPesagem->onExit = [this](QWidget*) { edtPesagemExit(); };
  ui_->edtPedidoCTe->onExit = [this](QWidget*) { edtPedidoCTeExit(); };
  ui_->edtArmazem->onExit = [this](QWidget*) { edtArmazemExit(); };
  // A day picked in the calendar takes the time of day it is picked at.
  ui_->edtData->onCalendarPick = [this](ui::DbDateTimeEdit*) {
    db::Field& data = R().fieldByName("DATA");
    // Joins the chosen day with the current time: 10/05 picked at 14:30 becomes 10/05 14:30. A
    // cleared date stays null.
    if (!data.isNull()) data.setAsDateTime(data.asDateTime().date() + db::DateTime::now().timeOfDay());
  };
  // Both time fields share one handler, and the flag tells whether the shipment time is meant.
  ui_->edtHorarioSaida->onExit = [this](QWidget*) { edtHorarioExit(false); };
  ui_->edtHorarioSaidaRemessa->onExit = [this](QWidget*) { edtHorarioExit(true); };
  ui_->cbTipoTransporte->onExit = [this](QWidget*) { cbTipoTransporteExit(); };
  // Both boxes use the same handler, which refreshes the shipment fields and the release state
  // whichever of them was clicked.
  ui::connectGuarded(ui_->DBCheckBox1, &QCheckBox::clicked, this, [this](auto&&...) { DBCheckBox1Click(); });
  ui::connectGuarded(ui_->DBCheckBox2, &QCheckBox::clicked, this, [this](auto&&...) { DBCheckBox1Click(); });
  ui::connectGuarded(ui_->rgLocalExpedicao, &QComboBox::activated, this,
                     [this](int) { rgLocalExpedicaoClick(); });
  ui::connectGuarded(ui_->B_MontagemCarga, &QPushButton::clicked, this,
                     [this](auto&&...) { B_MontagemCargaClick(); });
  ui::connectGuarded(ui_->B_DetalhesCarga, &QPushButton::clicked, this,
                     [this](auto&&...) { B_DetalhesCargaClick(); });
  ui::connectGuarded(ui_->B_RemoverPedido, &QPushButton::clicked, this,
                     [this](auto&&...) { usa(servicos_.removePedidos, *this); });
  // true moves the order forward in the loading sequence, and false, on the button below, moves it
  // back.
  ui::connectGuarded(ui_->B_AdiantarOrdemCarregamento, &QPushButton::clicked, this,
                     [this](auto&&...) { usa(servicos_.moveOrdemCarregamento, *this, true); });
  ui::connectGuarded(ui_->B_RetardarOrdemCarregamento, &QPushButton::clicked, this,
                     [this](auto&&...) { usa(servicos_.moveOrdemCarregamento, *this, false); });
  ConfiguraTransbordo(*this);  // the children list and its add, change and delete buttons
  // The flag chooses the action of the shared service: false for the save button, true for the
  // send button.
  ui::connectGuarded(ui_->btnSalvarArquivo, &QPushButton::clicked, this,
                     [this](auto&&...) { usa(servicos_.arquivoArmazem, *this, false); });
  ui::connectGuarded(ui_->btnEnviarArquivo, &QPushButton::clicked, this,
                     [this](auto&&...) { usa(servicos_.arquivoArmazem, *this, true); });
  ui::connectGuarded(ui_->b_adiciona_certificado, &QPushButton::clicked, this,
                     [this](auto&&...) { b_adiciona_certificadoClick(); });
  ui::connectGuarded(ui_->b_exclui_certificado, &QPushButton::clicked, this,
                     [this](auto&&...) { b_exclui_certificadoClick(); });
  // Each search button is tied to the key field it looks up, so a single handler,
  // PesquisaCampoClick, serves them all.
  for (auto [botao, campo] : std::initializer_list<std::pair<QToolButton*, const char*>>{
           {ui_->b_transportadora, "SEQUENCIAL_TRANSPORTADORA"},
           {ui_->b_veiculo, "CODIGO_VEICULO"},
           {ui_->b_motorista, "CODIGO_MOTORISTA"},
           {ui_->b_entregador, "CODIGO_ENTREGADOR"},
           {ui_->b_entregador2, "CODIGO_ENTREGADOR2"},
           {ui_->b_regiao_venda, "SEQUENCIAL_REGIAO_VENDA"},
           {ui_->b_setor_entrega, "CODIGO_SETOR_ENTREGA"},
           {ui_->b_romaneio_mestre, "SEQUENCIAL_ROMANEIO_MESTRE"},
           {ui_->b_pesagem, "ID_PESAGEM"},
           {ui_->b_pedido_cte, "ID_CTE_PEDIDO"},
           {ui_->b_armazem, "ID_ARMAZEM_EXPORTACAO"}}) {
    const QString c = QString::fromLatin1(campo);
    ui::connectGuarded(botao, &QToolButton::clicked, this, [this, c](auto&&...) { PesquisaCampoClick(c); });
  }
  // F3 in a code field runs its search when the button is enabled.
  onF3 = [this](QWidget* alvo) {
    // Pairs each code field with its search button; F3 in a control outside the table does
    // nothing. A new code field needs an entry here as well as in the button list above.
    const std::pair<QWidget*, QToolButton*> pares[] = {{ui_->DBEdit2, ui_->b_transportadora},
                                                       {ui_->edtVeiculo, ui_->b_veiculo},
                                                       {ui_->edtMotorista, ui_->b_motorista},
                                                       {ui_->edtEntregador, ui_->b_entregador},
                                                       {ui_->edtEntregador2, ui_->b_entregador2},
                                                       {ui_->edtRegiaoVenda, ui_->b_regiao_venda},
                                                       {ui_->edtSetorEntrega, ui_->b_setor_entrega},
                                                       {ui_->edtRomaneioMestre, ui_->b_romaneio_mestre},
                                                       {ui_->edtPesagem, ui_->b_pesagem},
                                                       {ui_->edtPedidoCTe, ui_->b_pedido_cte},
                                                       {ui_->edtArmazem, ui_->b_armazem}};
    for (const auto& [edit, botao] : pares)
      if (alvo == edit && botao->isEnabled()) botao->click();
  };
}

TF_Romaneio_Detalhe::~TF_Romaneio_Detalhe() {
  // A different list may have opened its own editor since, and that pointer must survive.
  if (F_Romaneio_Detalhe == this) F_Romaneio_Detalhe = nullptr;
}

// ------------------------------------------------------------------ helpers

TF_Romaneio& TF_Romaneio_Detalhe::lista() const {
  // Turns use without a list into a clear error instead of a null access. R() and empresa() rely
  // on it.
  if (!lista_) throw db::DbError("A lista de romaneios não está aberta.");
  return *lista_;
}

db::Dataset& TF_Romaneio_Detalhe::R() const { return lista().Q_Romaneio; }

double TF_Romaneio_Detalhe::empresa() const { return lista().EmpresaSelecionada(); }

std::vector<QWidget*> TF_Romaneio_Detalhe::controlesMoveis() const {
  return {ui_->GBExpedicao,    ui_->DBMemo1,        ui_->DBMemo2,
          ui_->b_regiao_venda, ui_->edtRegiaoVenda, ui_->edtEmbarcacao};
}

void TF_Romaneio_Detalhe::recuperarTopComponentes() {
  // The layout places the controls; the designed positions are what it gave them.
  DBMemo1_Top = ui_->DBMemo1->y();
  DBMemo2_Top = ui_->DBMemo2->y();
  GBExpedicao_Top = ui_->GBExpedicao->y();
  b_regiao_venda_Top = ui_->b_regiao_venda->y();
}

void TF_Romaneio_Detalhe::restaurarTopComponentes() {
  seloMovido_ = false;
  layout()->invalidate();
}

void TF_Romaneio_Detalhe::moveTops(int) {
  // Hiding the seal rows lets the layout close the gap; nothing else to move.
  seloMovido_ = true;
}

// The wish is kept in its own flag, because Qt's isVisible is also false while the form or tab is
// not on screen. ValidaRomaneioAntesDeGravar asks for the flag.
void TF_Romaneio_Detalhe::mostraPedidoCTe(bool visivel) {
  ui_->lblPedidoCTe->setVisible(visivel);
  ui_->edtPedidoCTe->setVisible(visivel);
  ui_->b_pedido_cte->setVisible(visivel);
  pedidoCTeVisivel_ = visivel;
}

bool TF_Romaneio_Detalhe::PedidoCTeVisivel() const { return pedidoCTeVisivel_; }

bool TF_Romaneio_Detalhe::PesagemDentroDaTolerancia(double pesoBruto, double pesoBalanca) {
  // Compared in hundredths so that 40.00 off stays inside.
  const double diferenca = std::round(std::abs(pesoBalanca - pesoBruto) * 100.0);
  return diferenca <= 4000.0;
}

// Refills IN-clause list 1 with the manifest and its transshipment children: manifest 500 with
// children 501 and 502 gives 500, 501 and 502. The manifest goes in first, so the list is never
// empty.
void TF_Romaneio_Detalhe::MontaConjuntoRomaneios() {
  const double romaneio = R().fieldByName("SEQUENCIAL_ROMANEIO").asFloat();
  // The list outlasts this call, so the keys of the manifest shown before have to be removed
  // first.
  common::LimpaClausulaIn(1);
  common::InsereClausulaIn(1, Value(romaneio));
  Q_RomaneioTransbordo.close();
  Q_RomaneioTransbordo.paramByName("SEQUENCIAL_ROMANEIO").setAsFloat(romaneio);
  Q_RomaneioTransbordo.open();
  // Reads the children by row number, which leaves the current row of the children grid alone.
  for (int i = 0; i < Q_RomaneioTransbordo.recordCount(); ++i)
    common::InsereClausulaIn(1, Value(Q_RomaneioTransbordo.fieldByName("SEQUENCIAL_ROMANEIO").asFloatAt(i)));
}

// Closed and opened again so the weights follow the current vehicle, transport type and carrier.
// setValue passes a null vehicle or carrier on as null instead of 0.
void TF_Romaneio_Detalhe::AbrePeso() {
  Q_Peso.close();
  Q_Peso.paramByName("CODIGO_VEICULO").setValue(R().fieldByName("CODIGO_VEICULO").value());
  Q_Peso.paramByName("TIPO_TRANSPORTE").setAsString(R().fieldByName("TIPO_TRANSPORTE").asString());
  Q_Peso.paramByName("SEQUENCIAL_TRANSPORTADORA").setValue(R().fieldByName("SEQUENCIAL_TRANSPORTADORA").value());
  Q_Peso.open();
}

// Needs AbrePeso to have run, since the gross weight comes from Q_Peso; with that query closed the
// gross is taken as 0 and its label is blank. The panel stays hidden without a departure date, a
// plate or a weighing.
void TF_Romaneio_Detalhe::MostraPesagem() {
  Q_Pesagem.close();
  if (R().fieldByName("DATA_SAIDA").isNull() || vazio(R().fieldByName("PLACA_VEICULO"))) {
    ui_->pnlPesagem->setVisible(false);
    return;
  }
  Q_Pesagem.paramByName("PLACA_VEICULO").setAsString(R().fieldByName("PLACA_VEICULO").asString());
  Q_Pesagem.paramByName("CODIGO_EMPRESA").setValue(R().fieldByName("CODIGO_EMPRESA").value());
  const db::DateTime saida = R().fieldByName("DATA_SAIDA").asDateTime().date();
  // The limits lie one day to each side of the departure: a truck leaving on 10/05 gives 09/05 and
  // 11/05. The time of day is dropped first so that whole days are compared.
  Q_Pesagem.paramByName("DIA_ANTERIOR").setValue(Value(saida - 1));
  Q_Pesagem.paramByName("DIA_SEGUINTE").setValue(Value(saida + 1));
  Q_Pesagem.open();
  if (Q_Pesagem.isEmpty()) {
    ui_->pnlPesagem->setVisible(false);
    return;
  }
  ui_->pnlPesagem->setVisible(true);
  const double bruto = Q_Peso.active() ? Q_Peso.fieldByName("PESO_BRUTO").asFloat() : 0;
  const double balanca = Q_Pesagem.fieldByName("PESO_LIQUIDO").asFloat();
  ui_->lblPesoBruto->setText(Q_Peso.active() ? qs(Q_Peso.fieldByName("PESO_BRUTO").displayText()) : QString());
  // The format has to be set before displayText is read on the next line.
  Q_Pesagem.fieldByName("PESO_LIQUIDO").setDisplayFormat("###,##0.00");
  ui_->lblPesoBalancao->setText(qs(Q_Pesagem.fieldByName("PESO_LIQUIDO").displayText()));
  ui_->lblPesoBalancao->setStyleSheet(PesagemDentroDaTolerancia(bruto, balanca) ? QStringLiteral("color: navy")
                                                                                       : QStringLiteral("color: red"));
}

// Takes the freight from the company's parameters, as FormShow does when the list's flag is 1.
// B_NovoClick calls it once the new row exists.
void TF_Romaneio_Detalhe::DefineFrete() {
  R().fieldByName("FRETE").setAsString(FreteNovoRomaneio(LeParametrosRomaneio(empresa())).toStdString());
}

// Decides the tab anew from the current row, so it can be called after the load changes without a
// full FormShow. A closed company query counts as no monitoring.
void TF_Romaneio_Detalhe::DecideMonitoramento() {
  db::Dataset& e = lista().Q_Empresa;
  const bool visivel = abaMonitoramentoVisivel(
      e.active() && e.fieldByName("UTILIZA_MONITORAMENTO_VIAGEM").asFloat() == 1,
      R().fieldByName("TRANSBORDO_CARGA").asFloat(), R().fieldByName("POSSUI_PEDIDO_SEM_FATURAR").asFloat());
  ui_->PageControl1->setTabVisible(ui_->PageControl1->indexOf(ui_->TabMonitoramento), visivel);
  if (visivel) AbaMonitoramento(*this)->AtualizaBotoesMonitoramento();
}

// ------------------------------------------------------------------ showing

QWidget* TF_Romaneio_Detalhe::controle(CampoRomaneio campo) const {
  using C = CampoRomaneio;
  // There is no default branch, so the compiler can warn when an enum value is added without a
  // control here.
  switch (campo) {
    case C::Nenhum: return nullptr;
    case C::Data: return ui_->edtData;
    case C::Transportadora: return ui_->DBEdit2;
    case C::PedidoCTe: return ui_->edtPedidoCTe;
    case C::SetorEntrega: return ui_->edtSetorEntrega;
    case C::RomaneioMestre: return ui_->edtRomaneioMestre;
    case C::Veiculo: return ui_->edtVeiculo;
    case C::Motorista: return ui_->edtMotorista;
    case C::Entregador: return ui_->edtEntregador;
    case C::Entregador2: return ui_->edtEntregador2;
    case C::Pesagem: return ui_->edtPesagem;
    case C::UF: return ui_->cbUF;
    case C::Lacre: return ui_->DBEdit9;
    case C::TipoOperacao: return ui_->cbTipoOperacao;
    case C::Armazem: return ui_->edtArmazem;
  }
  return nullptr;
}

void TF_Romaneio_Detalhe::aplicaRecusa(const RecusaRomaneio& recusa, bool focaCampo) {
  ui::mostraRecusa(recusa);
  // Focus is set before the abort, because nothing after silentAbort runs.
  if (focaCampo) foca(controle(recusa.foco));
  ui::silentAbort();
}

// The facts the fields' state follows, each group read once: the manifest row, the list's
// company row, the company's parameters, the configuration, and what the list left enabled.
FatosCamposRomaneio TF_Romaneio_Detalhe::leFatosCampos(const ParametrosRomaneio& parametros) const {
  const db::Dataset& r = R();
  const db::Dataset& emp = lista().Q_Empresa;
  auto empresaCampo = [&](const char* c) -> db::Value {
    // A closed company query or an absent column gives a null value, so the facts below read as
    // off or empty instead of failing.
    return emp.active() && emp.findField(c) ? emp.fieldByName(c).value() : db::Value();
  };
  FatosCamposRomaneio f;
  f.emEdicao = r.isEditing();
  f.faturado = r.fieldByName("SEQUENCIAL_NOTA_SAIDA").asFloat() == 1;
  f.pesagem = !r.fieldByName("ID_PESAGEM").isNull();
  f.possuiRomaneioTransbordo = r.fieldByName("POSSUI_ROMANEIO_TRANSBORDO").asFloat();
  f.alteraTransbordo = r.fieldByName("ALTERA_TRANSBORDO").asFloat();
  f.transbordoCarga = r.fieldByName("TRANSBORDO_CARGA").asFloat();
  f.pedidosSemFaturar = r.fieldByName("POSSUI_PEDIDO_SEM_FATURAR").asFloat();
  f.cancelado = r.fieldByName("SITUACAO").asString() == "C";
  f.exportacao = r.fieldByName("EXPORTACAO").asFloat() == 1;
  f.localExpedicao = qs(r.fieldByName("LOCAL_EXPEDICAO").asString());
  f.multiCte = empresaCampo("ATIVAR_INTEGRACAO_MULTI_CTE").asFloat() == 1;
  f.ramoAtividade = qs(empresaCampo("RAMO_ATIVIDADE").asString());
  f.versaoXmlNfe = qs(empresaCampo("VERSAO_XML_NFE").asString());
  f.monitoramentoViagem = empresaCampo("UTILIZA_MONITORAMENTO_VIAGEM").asFloat() == 1;
  f.parametros = parametros;
  const ConfiguracaoRomaneio config = LeConfiguracaoRomaneio();
  f.ordemCarregamento = config.ordemCarregamento;
  f.usaLiberacao = config.usaLiberacao;
  // True only for the set that MontaConjuntoRomaneios has opened, which is why FormShow calls that
  // first.
  f.temFilhos = !Q_RomaneioTransbordo.isEmpty();
  // Reads a button's state as input, so it must happen before aplicaCampos changes that button.
  f.alteraTransbordoHabilitado = ui_->b_montagem->isEnabled();
  return f;
}

// Puts the computed states on the controls without deciding anything, so a rule change belongs in
// camposRomaneio.
void TF_Romaneio_Detalhe::aplicaCampos(const CamposRomaneio& c) {
  ui_->lblTipoOperacao->setVisible(c.tipoOperacao);
  ui_->cbTipoOperacao->setVisible(c.tipoOperacao);
  for (ui::DbDateTimeEdit* e : {ui_->edtData, ui_->edtDataSaida, ui_->edtDataRemessa})
    e->setReadOnly(!c.editavel);
  ui_->DBCheckBox1->setReadOnly(!c.editavel);
  ui_->grdCarga->setReadOnly(!c.editavel);
  B_Novo->setEnabled(c.editavel);
  Novo1->setEnabled(c.editavel);
  ui_->edtPlaca->setEnabled(c.placa);
  ui_->cbUF->setEnabled(c.placa);
  aplicaRemessa(c.remessa);
  ui_->pnlLiberacao->setVisible(c.painelLiberacao);
  // The caption and field are optional: when one is not given, the box keeps what it had. This
  // comes before FormShow reads the box, since the bound field decides what it shows.
  if (c.legendaLiberacao) ui_->DBCheckBox2->setText(*c.legendaLiberacao);
  if (c.campoLiberacao) ui_->DBCheckBox2->setDataField(*c.campoLiberacao);
  // The general page is selected before the others are shown or hidden, so the editor does not
  // open on a page that is about to disappear.
  ui_->PageControl1->setCurrentWidget(ui_->TabGeral);
  ui_->lblLacre->setVisible(c.lacre);
  ui_->DBEdit9->setVisible(c.lacre);
  ui_->PageControl1->setTabVisible(ui_->PageControl1->indexOf(ui_->TabCertificado), c.certificado);
  ui_->lblCarregamento->setVisible(c.certificado);
  ui_->edtCarregamento->setVisible(c.certificado);
  for (QWidget* w :
       std::initializer_list<QWidget*>{ui_->lblSeloFiscal, ui_->lblSerie, ui_->edtSeloNumero,
                                       ui_->edtSeloDigito, ui_->edtSeloSerie})
    w->setVisible(c.seloFiscal);
  if (!c.seloFiscal) moveTops(-22);
  aplicaExpedicao(c.expedicao);
  ui_->PageControl1->setTabVisible(ui_->PageControl1->indexOf(ui_->TabTransbordo), c.abaTransbordo);
  ui_->chk_Transbordo->setEnabled(c.chkTransbordo);
  // Without a value the button keeps the state the list gave it in AbreEditorRomaneio.
  if (c.alteraTransbordo) ui_->b_montagem->setEnabled(*c.alteraTransbordo);
  ui_->edtRomaneioMestre->setEnabled(c.romaneioMestre);
  ui_->b_romaneio_mestre->setEnabled(c.romaneioMestre);
  ui_->PageControl1->setTabVisible(ui_->PageControl1->indexOf(ui_->TabMonitoramento), c.abaMonitoramento);
  ui_->gbCancelamento->setVisible(c.cancelamento);
  aplicaColunasCarga(c);
  ui_->edtHorarioSaida->setVisible(c.horarios);
  ui_->edtHorarioSaidaRemessa->setVisible(c.horarios);
}

// The position column's title and width, and where the delivery columns go.
void TF_Romaneio_Detalhe::aplicaColunasCarga(const CamposRomaneio& c) {
  ui::DataGrid* grade = ui_->grdCarga;
  {
    const int i = grade->columnOf(QStringLiteral("ORDEM_CARREGAMENTO"));
    ui::GridColumn coluna = grade->column(i);
    coluna.title = c.tituloOrdem;
    coluna.width = c.larguraOrdem;
    grade->setColumn(i, coluna);
  }
  // Works on a copy of the columns and rebuilds the grid at the end. The three delivery columns
  // are taken out first and put back after their anchor, so repeated showings give the same order.
  std::vector<ui::GridColumn> cols;
  for (int i = 0; i < grade->columnCount(); ++i) cols.push_back(grade->column(i));
  auto tira = [&](const QString& campo) {
    for (auto it = cols.begin(); it != cols.end(); ++it)
      if (it->fieldName == campo) {
        ui::GridColumn coluna = *it;
        cols.erase(it);
        return coluna;
      }
    // An absent field yields an empty column instead of an error.
    return ui::GridColumn{};
  };
  ui::GridColumn setor = tira(QStringLiteral("DESCRICAO_SETOR_ENTREGA"));
  ui::GridColumn horario = tira(QStringLiteral("HORARIO_RECEBIMENTO"));
  ui::GridColumn cidade = tira(QStringLiteral("CIDADE"));
  // The anchor is one of two columns. With the redelivery anchor the order runs Pedido, Reentrega,
  // Setor Entrega, Horário Recebimento, Cidade and then CNPJ.
  const QString depois =
      c.colunasEntregaAposReentrega ? QStringLiteral("DESCRICAO_REENTREGA") : QStringLiteral("CODIGO_REPRESENTANTE");
  for (auto it = cols.begin(); it != cols.end(); ++it)
    if (it->fieldName == depois) {
      // Inserting invalidates the loop's iterators, so the loop must end right after it.
      cols.insert(it + 1, {setor, horario, cidade});
      break;
    }
  grade->clearColumns();
  for (const ui::GridColumn& coluna : cols) grade->addColumn(coluna);
}

// Facts read once, every field's state from one function applied once, then the data the
// opening reads and writes, in the order the fields' exits and the totals need it.
void TF_Romaneio_Detalhe::FormShow() {
  TF_Romaneio& l = lista();
  db::Dataset& r = R();
  // Binds again on each showing, because the constructor had no list yet and bound the manifest
  // role to nothing.
  ui::bindDataControls(this, papeis(&l.DS_Romaneio));
  // The manifest set first: whether there are children is a fact of the fields' state.
  MontaConjuntoRomaneios();
  const ParametrosRomaneio parametros = LeParametrosRomaneio(empresa());
  // Parameters and facts are read once and reused below, so the fields and the data written to the
  // row rest on the same values.
  const FatosCamposRomaneio fatos = leFatosCampos(parametros);
  v_ordem_carregamento_romaneio = fatos.ordemCarregamento;
  v_obriga_inf_horario_recebimento = parametros.obrigaHorarioRecebimento;
  V_HoraSaidaFaturamento = parametros.horaSaidaFaturamento;
  const CamposRomaneio campos = camposRomaneio(fatos);
  aplicaCampos(campos);

  Q_Certificado.close();
  Q_Certificado.paramByName("SEQUENCIAL_ROMANEIO").setAsFloat(r.fieldByName("SEQUENCIAL_ROMANEIO").asFloat());
  Q_Certificado.open();
  Q_TipoOperacaoTransportadora.close();
  // The list of operation types is opened only when the company integrates freight documents.
  // Otherwise it stays closed and the combo is reloaded from a closed set.
  if (fatos.multiCte) Q_TipoOperacaoTransportadora.open();
  ui_->cbTipoOperacao->reloadList();
  TF_DetailGridBase::FormShow();
  if (r.state() == db::DatasetState::Insert) {
    // The server's clock is used so that desks with different clocks date their manifests alike.
    // Both dates start from the same reading.
    const db::DateTime agora = common::RetornaDataHoraServidor();
    r.fieldByName("DATA").setAsDateTime(agora);
    r.fieldByName("DATA_SAIDA").setAsDateTime(agora);
    // A company without a default carrier leaves the field null, which is not the same as carrier
    // 0.
    r.fieldByName("SEQUENCIAL_TRANSPORTADORA")
        .setValue(parametros.transportadoraNula ? db::Value() : db::Value(parametros.transportadora));
  } else {
    // Kept only for an existing manifest, as the carrier the edit started with.
    old_transportadora = r.fieldByName("SEQUENCIAL_TRANSPORTADORA").asFloat();
  }
  // Runs the carrier's exit handler as if the user had left the field. It comes after the default
  // carrier is set, so it sees that value.
  DBEdit2Exit();
  Q_Pedido.close();
  Q_Pedido.open();
  // Weights come before the weighing panel, because MostraPesagem compares the scale with Q_Peso.
  AbrePeso();
  MostraPesagem();
  if (l.flag == 1) r.fieldByName("FRETE").setAsString(FreteNovoRomaneio(parametros).toStdString());
  // Done before the release box is read below, so a mark made by the opening belongs to the
  // starting state and not to the user's changes.
  if (campos.marcaLiberado) r.fieldByName("LIBERADO").setAsFloat(1);
  // The release box as the row has it now is the state this edit starts from.
  l.LiberadoOld = ui_->DBCheckBox2->isChecked() ? 1 : 0;
  l.LiberadoNew = l.LiberadoOld;
  Q_UF.close();
  Q_UF.open();
  // The combo is filled from its query, so it is reloaded after the query is opened again.
  ui_->cbUF->reloadList();
  if (campos.abaMonitoramento) AbaMonitoramento(*this)->AtualizaBotoesMonitoramento();
  Q_ModalidadePadrao.close();
  Q_ModalidadePadrao.paramByName("VERSAO_XML_NFE").setAsFloat(campos.versaoModalidade);
  Q_ModalidadePadrao.open();
  ui_->cbModalidadeFrete->reloadList();
  // Offers the first modality only when the row has none and is being edited; writing to a row
  // that is only browsed would fail.
  if (r.fieldByName("CODIGO_MODALIDADE_FRETE").isNull() && !Q_ModalidadePadrao.isEmpty() && r.isEditing())
    r.fieldByName("CODIGO_MODALIDADE_FRETE")
        .setValue(Q_ModalidadePadrao.fieldByName("CODIGO_MODALIDADE_FRETE").valueAt(0));
  DecideSafeTrace(*this);
  // Key and name are cleared together, so no warehouse name stays on screen without its key.
  if (campos.expedicao.limpaArmazem) {
    r.fieldByName("ID_ARMAZEM_EXPORTACAO").clear();
    r.fieldByName("NOME_ARMAZEM").clear();
  }
  Q_DescricaoLocal.close();
  Q_DescricaoLocal.open();
  // Emptied before the two rows are added; otherwise each showing of the reused editor would add
  // "L" and "A" again.
  Q_DescricaoLocal.emptyTable();
  for (auto [codigo, texto] : {std::pair{"L", "Local"}, std::pair{"A", "Armazem"}}) {
    Q_DescricaoLocal.append();
    Q_DescricaoLocal.fieldByName("LOCAL_EXPEDICAO").setAsString(codigo);
    Q_DescricaoLocal.fieldByName("DESCRICAO").setAsString(texto);
    Q_DescricaoLocal.post();
  }
}

void TF_Romaneio_Detalhe::FormClose() { restaurarTopComponentes(); }

// Maps the role names used in the forms to this editor's data sources. Only the manifest's source
// comes from outside, because its row belongs to the list.
ui::DataSourceRoles TF_Romaneio_Detalhe::papeis(ui::DataSource* romaneio) {
  return {{QStringLiteral("Romaneio"), romaneio},
          {QStringLiteral("ModalidadePadrao"), &DS_ModalidadePadrao},
          {QStringLiteral("TipoOperacaoTransportadora"), &DS_TipoOperacaoTransportadora},
          {QStringLiteral("UF"), &DS_UF},
          {QStringLiteral("RomaneioTransbordo"), &DS_RomaneioTransbordo},
          {QStringLiteral("Pedido"), &DS_Pedido},
          {QStringLiteral("Certificado"), &DS_Certificado}};
}

// Sets the tick of each load row by mode and returns to the row the user was on. A closed or empty
// load is left alone.
void TF_Romaneio_Detalhe::MarcaCarga(int modo) {
  if (!Q_Pedido.active() || Q_Pedido.isEmpty()) return;
  const db::Bookmark volta = Q_Pedido.bookmark();
  // The grid is not repainted while the cursor runs through the rows. The controls are enabled
  // again on the error path as well, or the grid would stay frozen.
  Q_Pedido.disableControls();
  try {
    for (Q_Pedido.first(); !Q_Pedido.eof(); Q_Pedido.next()) {
      Q_Pedido.edit();
      db::Field& m = Q_Pedido.fieldByName("MARCAR");
      // Mode 2 turns 1 into 0 and anything else into 1; modes 0 and 1 are themselves the value
      // written.
      m.setAsFloat(modo == 2 ? (m.asFloat() == 1 ? 0 : 1) : modo);
      Q_Pedido.post();
    }
  } catch (...) {
    Q_Pedido.enableControls();
    throw;
  }
  if (Q_Pedido.bookmarkValid(volta)) Q_Pedido.gotoBookmark(volta);
  Q_Pedido.enableControls();
}

// ------------------------------------------------------------------ actions

void TF_Romaneio_Detalhe::B_GravaClick() {
  // A refused check aborts here, so neither certificates nor load rows are written and the editor
  // stays open.
  Grava();
  // Certificates and load rows are written on their own, after the manifest.
  if (Q_Certificado.active()) {
    if (Q_Certificado.isEditing()) {
      // A blank line is cancelled here because posting it would abort in Q_CertificadoBeforePost,
      // and the editor would not close.
      if (vazio(Q_Certificado.fieldByName("CERTIFICADO_SANITARIO_NACIONAL"))) Q_Certificado.cancel();
      else Q_Certificado.post();
    } else if (!Q_Certificado.isEmpty() && vazio(Q_Certificado.fieldByName("CERTIFICADO_SANITARIO_NACIONAL"))) {
      // Only the current certificate is looked at, and its removal is written at once by
      // afterDelete.
      Q_Certificado.remove();
    }
  }
  // Posting runs the load's afterPost, which sends a changed place of expedition.
  if (Q_Pedido.active() && Q_Pedido.state() == db::DatasetState::Edit) Q_Pedido.post();
  close();
}

void TF_Romaneio_Detalhe::B_NovoClick() {
  // Set before the save, so the editor already counts as being on a new manifest. The old row must
  // be written before Novo starts the next one.
  novo = true;
  Grava();
  Novo();
  // The form is already open and will not be shown again by itself, so its showing work is run by
  // hand. This gives the new row its dates, carrier and empty load; the freight follows.
  if (onShow) onShow();
  DefineFrete();
}

void TF_Romaneio_Detalhe::B_MontagemCargaClick() {
  if (R().fieldByName("SITUACAO").asString() == "C") {
    ui::prompts().error(kCancelado);
    ui::silentAbort();
  }
  // The manifest is written and put back in edit before the assembly screen opens, so that screen
  // finds a stored row.
  Grava();
  Altera();
  usa(servicos_.abreMontagem, *this);
  // The assembly can add orders, so the load is read again.
  Q_Pedido.close();
  Q_Pedido.open();
  // With the starting state back at 0, a ticked release box counts as a new release at the next
  // save, because the checks compare the old and new states.
  lista().LiberadoOld = 0;
}

// Opens the current order of the load. Unlike the assembly, it does not save the manifest first.
void TF_Romaneio_Detalhe::B_DetalhesCargaClick() {
  if (!Q_Pedido.active() || Q_Pedido.isEmpty()) {
    ui::prompts().information(QStringLiteral("Não existem pedidos para serem visualizados!"));
    ui::silentAbort();
  }
  if (R().fieldByName("SITUACAO").asString() == "C") {
    ui::prompts().error(kCancelado);
    ui::silentAbort();
  }
  PedidoCarga p;
  p.codigoEmpresa = empresa();
  p.sequencialPedido = Q_Pedido.fieldByName("SEQUENCIAL_PEDIDO").asFloat();
  p.regiaoVenda = Q_Pedido.fieldByName("SQ_REGIAO_VENDA_PEDIDO").asFloat();
  // Only the day is passed on, without the time of issue.
  p.dataEmissao = Q_Pedido.fieldByName("DATA_EMISSAO").asDateTime().date();
  usa(servicos_.abrePedido, *this, p);
}

// Shared by the showing and by a click on the export box. The vessel field also gets a grey
// background while it is disabled.
void TF_Romaneio_Detalhe::aplicaRemessa(bool exportacao) {
  ui_->edtDataRemessa->setEnabled(exportacao);
  ui_->edtHorarioSaidaRemessa->setEnabled(exportacao);
  ui_->edtEmbarcacao->setEnabled(exportacao);
  corFundo(ui_->edtEmbarcacao, exportacao ? kJanela : kMenu);
}

void TF_Romaneio_Detalhe::DBCheckBox1Click() {
  aplicaRemessa(ui_->DBCheckBox1->isChecked());
  // The tick on screen is the new release state; FormShow recorded the starting one, and the two
  // meet in the checks before saving.
  lista().LiberadoNew = ui_->DBCheckBox2->isChecked() ? 1 : 0;
}

// The warehouse field, its search and both file buttons are enabled or disabled together, since
// the file is meant for that warehouse.
void TF_Romaneio_Detalhe::aplicaExpedicao(const CamposExpedicao& c) {
  const int expedir = ui_->grdCarga->columnOf(QStringLiteral("DESCRICAO_LOCAL_EXPEDICAO"));
  ui::GridColumn coluna = ui_->grdCarga->column(expedir);
  coluna.visible = c.colunaExpedir;
  ui_->grdCarga->setColumn(expedir, coluna);
  ui_->edtArmazem->setEnabled(c.armazem);
  corFundo(ui_->edtArmazem, c.armazem ? kJanela : kMenu);
  ui_->b_armazem->setEnabled(c.armazem);
  ui_->btnSalvarArquivo->setEnabled(c.armazem);
  ui_->btnEnviarArquivo->setEnabled(c.armazem);
}

void TF_Romaneio_Detalhe::rgLocalExpedicaoClick() {
  db::Dataset& r = R();
  // Uses the same rule as the opening, so a changed place of expedition gives the same controls as
  // reopening the manifest would.
  const CamposExpedicao c = camposExpedicao(qs(r.fieldByName("LOCAL_EXPEDICAO").asString()), r.isEditing());
  if (c.limpaArmazem) {
    r.fieldByName("ID_ARMAZEM_EXPORTACAO").clear();
    r.fieldByName("NOME_ARMAZEM").clear();
  }
  aplicaExpedicao(c);
}

// ------------------------------------------------------------------ certificates

void TF_Romaneio_Detalhe::Q_CertificadoBeforePost() {
  if (vazio(Q_Certificado.fieldByName("CERTIFICADO_SANITARIO_NACIONAL"))) {
    // The blank row is dropped first, and the abort then stops the post that was under way.
    Q_Certificado.cancel();
    ui::silentAbort();
  }
}

void TF_Romaneio_Detalhe::b_adiciona_certificadoClick() {
  // Saved first so the certificate has a stored manifest to point to, then put back in edit so the
  // user can go on.
  Grava();
  Altera();
  if (Q_Certificado.isEditing()) {
    try {
      Q_Certificado.post();
    } catch (const ui::Abort&) {
    }
  }
  Q_Certificado.append();
  ui_->grdCertificado->setCurrentColumn(0);
  foca(ui_->grdCertificado);
}

void TF_Romaneio_Detalhe::b_exclui_certificadoClick() {
  if (Q_Certificado.active() && !Q_Certificado.isEmpty()) {
    // The deletion is sent at once by afterDelete and does not wait for the manifest's save.
    Q_Certificado.remove();
    return;
  }
  ui::prompts().warning(QStringLiteral("Não existe nenhum registro para ser excluído!"), kAdvertencia);
}

// ------------------------------------------------------------------ validation before saving

void ValidaRomaneioAntesDeGravar(TF_Romaneio& form) {
  // The list's own editor (the controls to focus); none when the list posts by itself.
  TF_Romaneio_Detalhe* ed = form.findChild<TF_Romaneio_Detalhe*>(QString(), Qt::FindDirectChildrenOnly);
  ContextoValidacaoRomaneio c;
  // Without an editor the order controls count as hidden, and the carrier text and caption keep
  // the defaults of the context.
  c.pedidoCTeVisivel = ed && ed->PedidoCTeVisivel();
  if (ed) {
    // Takes the text on screen, which can differ from the field's value while the user is still
    // typing.
    c.textoTransportadora = ed->componentRef<QLineEdit>(QStringLiteral("DBEdit2")).text();
    c.legendaLiberacao = ed->componentRef<QCheckBox>(QStringLiteral("DBCheckBox2")).text();
  }
  // The checks receive both release states and so can tell a new release from one that was already
  // there.
  c.liberadoOld = form.LiberadoOld;
  c.liberadoNew = form.LiberadoNew;
  db::Dataset& emp = form.Q_Empresa;
  c.multiCte = emp.active() && emp.fieldByName("ATIVAR_INTEGRACAO_MULTI_CTE").asFloat() == 1;
  if (form.servicos().consultaClientesSefaz)
    c.consultaSefaz = [&form](double romaneio) { return form.servicos().consultaClientesSefaz(form, romaneio); };
  const std::optional<RecusaRomaneio> recusa = ValidaRomaneio(form.Q_Romaneio, c);
  if (!recusa) return;
  // The same steps as aplicaRecusa, but they also work when the list posts without an editor. The
  // final abort is what keeps the row from being saved.
  ui::mostraRecusa(*recusa);
  if (ed) foca(ed->controle(recusa->foco));
  ui::silentAbort();
}

}  // namespace varno::manifests
