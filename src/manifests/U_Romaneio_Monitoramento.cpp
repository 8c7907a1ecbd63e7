/*
 * Drives the monitoring tab of one manifest editor. MontaAbaMonitoramento attaches a single
 * TabMonitoramentoRomaneio to the tab page, and that object works directly on the editor's current
 * MainTable row. Sending, marking by hand and cancelling write their result into the row's status
 * fields, save through Grava and reopen the row through Altera; then AtualizaBotoesMonitoramento
 * derives the buttons from STATUS_MONITORAMENTO. The two exports leave the row alone and work with
 * the stored XML copies. Progress goes to one shared log, and the exports also share Timer1 and
 * its counter.
 */
#include "manifests/U_Romaneio_Monitoramento.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

#include "common/RotinasBanco.h"
#include "manifests/U_Romaneio.h"
#include "manifests/U_RomaneioDetalheMonitoramento.h"
#include "manifests/U_Romaneio_Detalhe.h"
#include "monitoring/Monitoramento.h"
#include "monitoring/ProgressLogTextEdit.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/ui/Abort.h"
#include "platform/ui/DbControls.h"
#include "platform/ui/Prompts.h"

namespace varno::manifests {

namespace {

// In the log, black is for progress, red for failures and green for success. Navy is used just as
// the status colour of a manifest that has not been sent.
constexpr const char* kPreto = "#000000";
constexpr const char* kVermelho = "#ff0000";
constexpr const char* kVerde = "#008000";
constexpr const char* kMarinho = "#000080";

// Keys come out of the datasets as doubles. Rounding to an integer first makes 12345.0 read
// "12345", where std::to_string on the double would give "12345.000000".
std::string chave(double v) { return std::to_string(static_cast<long long>(std::llround(v))); }

// Orders of the manifest still to be invoiced (status 'E', 'A' or 'F', no invoice) and
// invoices of the manifest not yet transmitted ('G' or no status).
constexpr const char* kSqlPendencias =
    "SELECT 'P' TIPO, NVL(P.NUMERO_PEDIDO, TO_CHAR(P.SEQUENCIAL_PEDIDO)) NUMERO\n"
    "  FROM VARNO_VEN.PEDIDO P\n"
    " WHERE P.SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO\n"
    "   AND NVL(P.SITUACAO, 'E') IN ('E', 'A', 'F')\n"
    "   AND NOT EXISTS (SELECT 1 FROM VARNO_MAT.NOTA_SAIDA N WHERE N.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO)\n"
    "UNION ALL\n"
    "SELECT 'N' TIPO, NVL(N.NOTA_SAIDA, TO_CHAR(N.NUMERO_NOTA)) NUMERO\n"
    "  FROM VARNO_MAT.NOTA_SAIDA N\n"
    " WHERE N.SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO\n"
    "   AND NVL(N.SITUACAO, 'G') = 'G'\n"
    " ORDER BY 1, 2";

}  // namespace

// Runs one query for both kinds of pending document and splits the rows by TIPO. Two empty strings
// mean that nothing holds the manifest back, which is what btnEnviaClick tests before it sends.
PendenciasMonitoramento VerificaPendenciasMonitoramento(db::Connection& c, double romaneio) {
  PendenciasMonitoramento p;
  db::Query q(c);
  q.sql().setText(kSqlPendencias);
  q.paramByName("SEQUENCIAL_ROMANEIO").setAsFloat(romaneio);
  q.open();
  for (q.first(); !q.eof(); q.next()) {
    // The reference picks the list this row belongs to. The separator is added only when that list
    // already has an entry, so 10 and 11 become "10 / 11".
    std::string& lista = q.fieldByName("TIPO").asString() == "P" ? p.pedidos : p.notas;
    lista += (lista.empty() ? "" : " / ") + q.fieldByName("NUMERO").asString();
  }
  // The cut is made after joining and counts bytes of the string, so the last number shown may be
  // incomplete.
  if (p.pedidos.size() > 100) p.pedidos.resize(100);
  if (p.notas.size() > 100) p.notas.resize(100);
  return p;
}

// The braces fill EstadoBotoesMonitoramento by position, so reordering its fields would silently
// shift these flags. Empty or "P" allows sending, marking and exporting the request. "C" leaves
// just the two exports. "M" allows cancelling and exporting, and is the one state with an editable
// protocol. Other values, such as the "A" written after a successful send, behave like "M" with
// the protocol locked.
EstadoBotoesMonitoramento BotoesMonitoramento(const std::string& status) {
  if (status.empty() || status == "P") return {true, true, false, true, false, kMarinho, false};
  if (status == "C") return {false, false, false, true, true, kVermelho, false};
  if (status == "M") return {false, false, true, true, true, kVerde, true};
  return {false, false, true, true, true, kVerde, false};
}

// ------------------------------------------------------------------ the tab

TabMonitoramentoRomaneio::TabMonitoramentoRomaneio(TF_Romaneio_Detalhe& ed, QWidget* tab)
    : QObject(tab), ed_(ed) {
  // AbaMonitoramento finds this object by this exact name among the direct children of the tab
  // page. The page is also its QObject parent, so it is destroyed together with the page.
  setObjectName(QStringLiteral("MonitoramentoRomaneio"));
  auto* v = new QVBoxLayout(tab);
  auto* dados = new QGridLayout();
  // Each field takes two grid columns, label then value: col 1 puts the label in column 2 and the
  // text in column 3. The protocol editor below is placed at 2 and 3 by hand to line up with them.
  auto texto = [&](const char* nome, const char* campo, const char* rotulo, int linha, int col) {
    auto* t = new ui::DbText(nullptr, QString::fromLatin1(campo), tab);
    t->setObjectName(QString::fromLatin1(nome));
    dados->addWidget(new QLabel(QString::fromUtf8(rotulo), tab), linha, col * 2);
    dados->addWidget(t, linha, col * 2 + 1);
    return t;
  };
  txtSituacao = texto("txtSituacao", "SITUACAO_INTEGRACAO", "Status", 0, 0);
  edtProtocoloMonitoramento = new ui::DbEdit(nullptr, QStringLiteral("PROTOCOLO_ENVIO_MONI"), tab);
  edtProtocoloMonitoramento->setObjectName(QStringLiteral("edtProtocoloMonitoramento"));
  dados->addWidget(new QLabel(QStringLiteral("Protocolo"), tab), 0, 2);
  dados->addWidget(edtProtocoloMonitoramento, 0, 3);
  txtDataEnvio = texto("txtDataEnvio", "DATA_ENVIO_MONITORAMENTO", "Data Envio", 1, 0);
  txtUsuarioEnvio = texto("txtUsuarioEnvio", "USUARIO_ENVIO_MONITORAMENTO", "Usuário Envio", 1, 1);
  txtDataCancelamento = texto("txtDataCancelamento", "DATA_CANCELAMENTO_MONI", "Data Cancelamento", 2, 0);
  txtUsuarioCancelamento = texto("txtUsuarioCancelamento", "USUARIO_CANCELAMENTO_MONI", "Usuário Cancelamento", 2, 1);
  v->addLayout(dados);

  auto* botoes = new QHBoxLayout();
  auto* operacoes = new QGroupBox(QStringLiteral("Operações"), tab);
  auto* ho = new QHBoxLayout(operacoes);
  auto botao = [&](const char* nome, const char* rotulo, QWidget* pai, QBoxLayout* l) {
    auto* b = new QPushButton(QString::fromUtf8(rotulo), pai);
    b->setObjectName(QString::fromLatin1(nome));
    l->addWidget(b);
    return b;
  };
  btnEnvia = botao("btnEnvia", "Enviar", operacoes, ho);
  btnMarcarEnviado = botao("btnMarcarEnviado", "Marcar Enviado", operacoes, ho);
  btnCancelar = botao("btnCancelar", "Cancelar", operacoes, ho);
  botoes->addWidget(operacoes);
  auto* exportar = new QGroupBox(QStringLiteral("Exportar XML"), tab);
  auto* he = new QHBoxLayout(exportar);
  btnExportarXMLEnvio = botao("btnExportarXMLEnvio", "Envio", exportar, he);
  btnExportarXMLRetorno = botao("btnExportarXMLRetorno", "Retorno", exportar, he);
  botoes->addWidget(exportar);
  botoes->addStretch(1);
  v->addLayout(botoes);

  auto* progresso = new QGroupBox(QStringLiteral("Progresso"), tab);
  auto* vp = new QVBoxLayout(progresso);
  richProgresso = new QTextEdit(progresso);
  richProgresso->setObjectName(QStringLiteral("richProgresso"));
  richProgresso->setReadOnly(true);
  vp->addWidget(richProgresso);
  v->addWidget(progresso, 1);
  // linha() writes through log_, so it has to exist before any handler can run. It is therefore
  // created before the signals are connected.
  log_ = std::make_unique<monitoring::ProgressLogTextEdit>(richProgresso);

  // The timer is only configured here. The export handlers start it and stop it again on both
  // success and failure.
  Timer1 = new QTimer(this);
  Timer1->setObjectName(QStringLiteral("Timer1"));
  Timer1->setInterval(1000);

  ui::connectGuarded(btnEnvia, &QPushButton::clicked, this, [this](auto&&...) { btnEnviaClick(); });
  ui::connectGuarded(btnMarcarEnviado, &QPushButton::clicked, this, [this](auto&&...) { btnMarcarEnviadoClick(); });
  ui::connectGuarded(btnCancelar, &QPushButton::clicked, this, [this](auto&&...) { btnCancelarClick(); });
  ui::connectGuarded(btnExportarXMLEnvio, &QPushButton::clicked, this,
                     [this](auto&&...) { btnExportarXMLEnvioClick(); });
  ui::connectGuarded(btnExportarXMLRetorno, &QPushButton::clicked, this,
                     [this](auto&&...) { btnExportarXMLRetornoClick(); });
  ui::connectGuarded(Timer1, &QTimer::timeout, this, [this](auto&&...) { Timer1Timer(); });
  // currentChanged is emitted for every page of the editor's tab control, so the handler compares
  // the current page and reacts just when this tab has been opened.
  auto* abas = &ed.componentRef<QTabWidget>(QStringLiteral("PageControl1"));
  ui::connectGuarded(abas, &QTabWidget::currentChanged, this, [this, abas, tab](int) {
    if (abas->currentWidget() == tab) PageControl1Change();
  });
}

// Defaulted here and not in the header, because destroying the unique_ptr needs the complete
// ProgressLog type, which the header only forward-declares.
TabMonitoramentoRomaneio::~TabMonitoramentoRomaneio() = default;

void TabMonitoramentoRomaneio::linha(const std::string& texto, const char* cor) {
  log_->AdicionarLinhaProgresso(texto, cor);
}

double TabMonitoramentoRomaneio::romaneio() const {
  return ed_.MainTable->fieldByName("SEQUENCIAL_ROMANEIO").asFloat();
}

// Prefers the company row of the originating list and falls back to the manifest's own
// CODIGO_EMPRESA when there is no list, its query is closed or it has no rows.
double TabMonitoramentoRomaneio::empresa() const {
  // The company row of the list this editor was opened from.
  TF_Romaneio* l = ed_.ListaOrigem();
  if (l && l->Q_Empresa.active() && !l->Q_Empresa.isEmpty())
    return l->Q_Empresa.fieldByName("CODIGO_EMPRESA").asFloat();
  return ed_.MainTable->fieldByName("CODIGO_EMPRESA").asFloat();
}

// Uses the connection of the editor's own query, so the tab's reads and writes go through the same
// connection as the record being edited. The named connection serves when MainTable is not a
// Query.
db::Connection& TabMonitoramentoRomaneio::conexao() const {
  if (auto* q = dynamic_cast<db::Query*>(ed_.MainTable)) return q->connection();
  return db::Connection::byName("Data_Base");
}

// Saves what the user has typed so far and leaves the row in edit state, which the callers need
// before they assign status fields.
void TabMonitoramentoRomaneio::gravaEAltera() {
  db::Dataset& r = *ed_.MainTable;
  if (r.isEditing()) {
    ed_.Grava();
    ed_.Altera();
  }
  // Covers both a row that was not being edited on entry and one that Altera did not put back into
  // edit state.
  if (!r.isEditing()) r.edit();
}

// Reads the status from the current row, so it has to run after the fields are written. The action
// handlers and the tab switch both end up here.
void TabMonitoramentoRomaneio::AtualizaBotoesMonitoramento() {
  const EstadoBotoesMonitoramento e =
      BotoesMonitoramento(ed_.MainTable->fieldByName("STATUS_MONITORAMENTO").asString());
  btnEnvia->setEnabled(e.enviar);
  btnMarcarEnviado->setEnabled(e.marcarEnviado);
  btnCancelar->setEnabled(e.cancelar);
  btnExportarXMLEnvio->setEnabled(e.exportarEnvio);
  btnExportarXMLRetorno->setEnabled(e.exportarRetorno);
  txtSituacao->setStyleSheet(QStringLiteral("color: %1;").arg(QString::fromLatin1(e.corStatus)));
  edtProtocoloMonitoramento->setReadOnly(!e.protocoloEditavel);
  // Editable in the window colour, read-only in the button-face colour.
  QPalette pal = edtProtocoloMonitoramento->palette();
  // The colours are taken from a default QPalette and not from the widget's own, whose Base colour
  // may already have been replaced by an earlier call.
  pal.setColor(QPalette::Base, QPalette().color(e.protocoloEditavel ? QPalette::Base : QPalette::Button));
  edtProtocoloMonitoramento->setPalette(pal);
}

// Opening the tab starts with an empty log, so messages from an earlier visit do not linger.
void TabMonitoramentoRomaneio::PageControl1Change() {
  AtualizaBotoesMonitoramento();
  richProgresso->clear();
}

// Adds the interval in whole seconds and writes that many dots: at 1000 ms the third tick writes
// "...". The division is integral, so an interval below 1000 would add nothing. The lower bound of
// 0 keeps a negative counter from becoming a huge size_t length.
void TabMonitoramentoRomaneio::Timer1Timer() {
  timerTag += Timer1->interval() / 1000;
  linha(std::string(static_cast<size_t>(std::max(timerTag, 0)), '.'), kPreto);
}

// Pending orders are reported before pending invoices, and either stops the send before the
// service is contacted. Otherwise the trip is sent, both XML copies are stored and, on success,
// the row is updated.
void TabMonitoramentoRomaneio::btnEnviaClick() {
  db::Connection& c = conexao();
  const double rom = romaneio();
  linha("", kPreto);
  linha("Iniciando o envio do XML da Viagem...", kPreto);
  const PendenciasMonitoramento p = VerificaPendenciasMonitoramento(c, rom);
  if (!p.pedidos.empty()) {
    linha("Erro! Antes de Enviar o Romaneio para o Monitoramento é necessário que todos os pedidos estejam "
          "faturados e as notas fiscais transmitidas.\r\nPedidos pendentes: " +
              p.pedidos,
          kVermelho);
  } else if (!p.notas.empty()) {
    linha("Erro! Antes de Enviar o Romaneio para o Monitoramento é necessário que todas as notas fiscais estejam "
          "transmitidas.\r\nNotas Fiscais pendentes: " +
              p.notas,
          kVermelho);
  } else {
    const monitoring::EnvioViagem r = monitoring::EnviarViagemMonitoramento(c, false, rom, empresa());
    // Both copies replace the earlier ones, whatever the outcome.
    monitoring::GravarXMLMonitoramento(c, r.xmlEnvio, false, rom);
    monitoring::GravarXMLMonitoramento(c, r.xmlRetorno, true, rom);
    // A trip id below 1 means failure: the message is logged and the manifest row keeps its former
    // status, so the buttons stay as they were.
    if (r.idViagem < 1) {
      linha("Erro: " + r.mensagem, kVermelho);
    } else {
      linha("Envio do XML Concluído!", kVerde);
      linha(r.mensagem, kVerde);
      // The row must be in edit state before the assignments below, and changes typed before the
      // send are saved first.
      gravaEAltera();
      db::Dataset& d = *ed_.MainTable;
      d.fieldByName("SITUACAO_INTEGRACAO").setAsString("Integrado");
      d.fieldByName("STATUS_MONITORAMENTO").setAsString("A");
      d.fieldByName("DATA_ENVIO_MONITORAMENTO").setAsDateTime(common::RetornaDataHoraServidor());
      d.fieldByName("USUARIO_ENVIO_MONITORAMENTO").setAsString(common::RetornaUsuario());
      d.fieldByName("PROTOCOLO_ENVIO_MONI").setAsString(std::to_string(r.idViagem));
      ed_.Grava();
      ed_.Altera();
    }
  }
  AtualizaBotoesMonitoramento();
}

// Records a shipment made outside this tab: no service call takes place, and the protocol comes
// from the dialog.
void TabMonitoramentoRomaneio::btnMarcarEnviadoClick() {
  if (ui::prompts().message(ui::MsgKind::Confirmation, QStringLiteral("Deseja marcar como enviado o romaneio?"),
                            ui::MsgButtons::YesNo) != ui::mrYes)
    return;
  // This happens before the dialog opens, so pending edits are saved even if the user then cancels
  // it.
  gravaEAltera();
  linha("", kPreto);
  // Runs on every way out from here on, exceptions included: it frees the dialog, clears the
  // global pointer and refreshes the buttons. If creating the dialog throws, the pointer still has
  // its former value when this runs.
  struct Libera {
    TabMonitoramentoRomaneio* aba;
    ~Libera() {
      delete F_RomaneioDetalheMonitoramento;
      F_RomaneioDetalheMonitoramento = nullptr;
      aba->AtualizaBotoesMonitoramento();
    }
  } libera{this};
  F_RomaneioDetalheMonitoramento = new TF_RomaneioDetalheMonitoramento(&ed_);
  if (F_RomaneioDetalheMonitoramento->showModal() == ui::mrOk) {
    db::Dataset& d = *ed_.MainTable;
    d.fieldByName("SITUACAO_INTEGRACAO").setAsString("Enviado Manualmente");
    d.fieldByName("STATUS_MONITORAMENTO").setAsString("M");
    d.fieldByName("DATA_ENVIO_MONITORAMENTO").setAsDateTime(common::RetornaDataHoraServidor());
    d.fieldByName("USUARIO_ENVIO_MONITORAMENTO").setAsString(common::RetornaUsuario());
    // The number is read from the dialog object, which stays alive until libera is destroyed at
    // the end of the function.
    d.fieldByName("PROTOCOLO_ENVIO_MONI").setAsString(std::to_string(F_RomaneioDetalheMonitoramento->numeroProtocolo));
    ed_.Grava();
    ed_.Altera();
    linha("Romaneio Integrado!", kVerde);
  }
}

// Asks the service to cancel the trip and changes the row only when it accepts. The protocol and
// the sending fields are kept, so the history of the shipment remains next to the cancellation
// data.
void TabMonitoramentoRomaneio::btnCancelarClick() {
  if (ui::prompts().message(ui::MsgKind::Confirmation, QStringLiteral("Deseja cancelar a Integração da Viagem?"),
                            ui::MsgButtons::YesNo) != ui::mrYes)
    return;
  gravaEAltera();
  linha("", kPreto);
  linha("Iniciando o cancelamento da Integração da Viagem...", kPreto);
  const double rom = romaneio();
  // The stored protocol is a trip id of the service (1 to 2147483647); anything else is none.
  const ProtocoloLido protocolo =
      LeProtocolo(QString::fromStdString(ed_.MainTable->fieldByName("PROTOCOLO_ENVIO_MONI").asString()));
  // A protocol that cannot be read as a trip id is passed as 0; the manifest number goes along as
  // text in either case.
  const monitoring::CancelamentoViagem r = monitoring::CancelarViagemMonitoramento(
      conexao(), protocolo.numero.value_or(0), chave(rom), std::string(), false, empresa());
  if (r.idRetorno < 1) {
    linha(r.mensagem, kVermelho);
  } else {
    db::Dataset& d = *ed_.MainTable;
    d.fieldByName("SITUACAO_INTEGRACAO").setAsString("Cancelado");
    d.fieldByName("STATUS_MONITORAMENTO").setAsString("C");
    d.fieldByName("DATA_CANCELAMENTO_MONI").setAsDateTime(common::RetornaDataHoraServidor());
    d.fieldByName("USUARIO_CANCELAMENTO_MONI").setAsString(common::RetornaUsuario());
    ed_.Grava();
    ed_.Altera();
    linha("Integração Viagem Cancelada! " + r.mensagem, kVerde);
  }
  AtualizaBotoesMonitoramento();
}

// Returns no value when the user cancels the dialog. The chosen name is kept in ultimoArquivo_,
// which the answer export quotes when it finds no stored answer.
std::optional<QString> TabMonitoramentoRomaneio::arquivoExportacao(const QString& nome) {
  ui::FileDialogSpec spec;
  TF_Romaneio* l = ed_.ListaOrigem();
  // The folder is a suggestion only: it is looked up with findField first because the company
  // query may not carry that column.
  if (l && l->Q_Empresa.active() && l->Q_Empresa.findField("CAMINHO_EXPORTACAO_XML"))
    spec.initialDir = QString::fromStdString(l->Q_Empresa.fieldByName("CAMINHO_EXPORTACAO_XML").asString());
  spec.filter = QStringLiteral(
      "Rich Text Files (*.RTF)|*.RTF|Text Files (*.TXT)|*.TXT|EXtensible Markup Language(*.XML)|*.XML");
  spec.fileName = nome;
  spec.defaultExt = QStringLiteral("xml");
  std::optional<QString> escolhido = ui::prompts().saveFileName(spec);
  if (escolhido) ultimoArquivo_ = *escolhido;
  return escolhido;
}

// Writes the request XML to a file picked by the user. The file name is asked for before the timer
// starts, so cancelling leaves neither log lines nor a running timer.
void TabMonitoramentoRomaneio::btnExportarXMLEnvioClick() {
  db::Connection& c = conexao();
  const double rom = romaneio();
  std::optional<QString> arquivo =
      arquivoExportacao(QString::fromStdString("XMLViagemRavex-Identificador(" + chave(rom) + ")"));
  if (!arquivo) return;
  linha("", kPreto);
  linha("Iniciando a geração XML da Viagem...", kPreto);
  timerTag = 0;
  Timer1->start();
  try {
    const std::string nome = arquivo->toStdString();
    const std::string guardado = monitoring::LerXMLMonitoramento(c, false, rom);
    const std::string status = ed_.MainTable->fieldByName("STATUS_MONITORAMENTO").asString();
    bool escrito = true;
    // For a manifest past the unsent state the stored copy is written unchanged, so the file
    // matches what was stored at sending. With a copy but an empty or "P" status the user is asked
    // about regenerating. Without a copy the XML is generated with no question, since the first
    // test of each condition already fails.
    if (!guardado.empty() && !status.empty() && status != "P") {
      monitoring::SalvarTextoArquivo(nome, guardado);
    } else if (!guardado.empty() && !ui::prompts().confirm(QStringLiteral("Deseja regerar o arquivo Viagem XML?"))) {
      // Declined: nothing is written, so nothing is reported as generated.
      escrito = false;
    } else {
      const std::string xml = monitoring::GerarXMLViagem(c, nome, rom, empresa());
      // The fresh XML replaces the stored copy, so the next export starts from this one.
      monitoring::GravarXMLMonitoramento(c, xml, false, rom);
    }
    Timer1->stop();
    if (escrito) linha("Arquivo XML da Viagem gerado com sucesso! " + nome, kVerde);
  } catch (const std::exception& e) {
    Timer1->stop();
    linha(std::string("Falha na geração do arquivo! ") + e.what(), kVermelho);
  }
}

// Looks for the stored answer before opening the dialog, so no file name is requested when there
// is nothing to write. Unlike the request, an answer cannot be regenerated here.
void TabMonitoramentoRomaneio::btnExportarXMLRetornoClick() {
  db::Connection& c = conexao();
  const double rom = romaneio();
  const std::string guardado = monitoring::LerXMLMonitoramento(c, true, rom);
  if (guardado.empty()) {
    linha("Não foi localizado o Arquivo de Retorno! " + ultimoArquivo_.toStdString(), kVermelho);
    return;
  }
  std::optional<QString> arquivo =
      arquivoExportacao(QString::fromStdString("XMLRetornoViagemRavex-Identificador(" + chave(rom) + ")"));
  if (!arquivo) return;
  linha("", kPreto);
  linha("Iniciando a geração do XML de Retorno Viagem...", kPreto);
  timerTag = 0;
  Timer1->start();
  try {
    monitoring::SalvarTextoArquivo(arquivo->toStdString(), guardado);
    Timer1->stop();
    linha("Arquivo Retorno XML da Viagem gerado com sucesso! " + arquivo->toStdString(), kVerde);
  } catch (const std::exception& e) {
    Timer1->stop();
    linha(std::string("Falha na geração do arquivo! ") + e.what(), kVermelho);
  }
}

// Returns null both when the editor has no such tab page and when the page has not been set up
// yet; callers have to check.
TabMonitoramentoRomaneio* AbaMonitoramento(TF_Romaneio_Detalhe& ed) {
  auto* tab = ed.component(QStringLiteral("TabMonitoramento"));
  return tab ? tab->findChild<TabMonitoramentoRomaneio*>(QStringLiteral("MonitoramentoRomaneio"),
                                                         Qt::FindDirectChildrenOnly)
             : nullptr;
}

// Can be called repeatedly: a second call finds the existing object and does nothing. The result
// of new is not kept because the tab page owns the object.
void MontaAbaMonitoramento(TF_Romaneio_Detalhe& ed) {
  auto* tab = ed.component(QStringLiteral("TabMonitoramento"));
  if (tab && !AbaMonitoramento(ed)) new TabMonitoramentoRomaneio(ed, tab);
}

}  // namespace varno::manifests
