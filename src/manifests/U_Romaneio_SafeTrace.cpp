/*
 * Builds the SafeTrace tab of the manifest editor and runs its actions: regenerate, send, export
 * and mark as sent. Each button first saves the open edit, then calls the monitoring code with the
 * key of the current record, and finally reloads the status labels from the database. Regenerating
 * and sending also load the permitted database links beforehand. The panel object is a child of
 * the tab widget and is found again by its object name, so mounting twice does nothing. A separate
 * check shows or hides the tab according to the company's setting and the manifest.
 */
#include "manifests/U_Romaneio_SafeTrace.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStringList>
#include <QTabWidget>
#include <QTextEdit>
#include <QVBoxLayout>

#include "common/Configuracao.h"
#include "manifests/U_Romaneio.h"
#include "manifests/U_Romaneio_Detalhe.h"
#include "monitoring/ProgressLogTextEdit.h"
#include "monitoring/SafeTrace.h"
#include "monitoring/SafeTraceEntradas.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/ui/Abort.h"

namespace varno::manifests {

namespace {

// Prefers the connection of the editor's own query, so the monitoring calls work on the same
// connection as the data being edited. If the main table is not a db::Query, the cast gives null
// and the connection named Data_Base is used.
db::Connection& conexaoDe(TF_Romaneio_Detalhe& ed) {
  if (auto* q = dynamic_cast<db::Query*>(ed.MainTable)) return q->connection();
  return db::Connection::byName("Data_Base");
}

// A missing date gives an empty string, which blanks the label instead of leaving an old date
// there.
QString dataHora(const std::optional<db::DateTime>& d) {
  return d ? QString::fromStdString(d->format("dd/mm/yyyy hh:nn:ss")) : QString();
}

// The database links the traceability entries may read through: a setting, never a
// name taken from the data alone.
void configuraLinks() {
  std::vector<std::string> nomes;
  // SkipEmptyParts drops only truly empty pieces, so the trim test is needed for pieces made of
  // blanks: "A, B, ,C" gives A, B and C. An empty setting passes on an empty list. The setting is
  // read again at each call.
  for (const QString& n : common::setting(QStringLiteral("safetrace/database_links")).split(',', Qt::SkipEmptyParts))
    if (!n.trimmed().isEmpty()) nomes.push_back(n.trimmed().toStdString());
  monitoring::setLinksPermitidosSafeTrace(std::move(nomes));
}

}  // namespace

// The tab is the QObject parent, so this object is destroyed with it. The editor is held by
// reference and must outlive the panel.
TabSafeTraceRomaneio::TabSafeTraceRomaneio(TF_Romaneio_Detalhe& ed, QWidget* tab) : QObject(tab), ed_(ed) {
  // AbaSafeTrace searches for this exact name; changing it here alone would let MontaAbaSafeTrace
  // build a second panel.
  setObjectName(QStringLiteral("SafeTraceRomaneio"));
  auto* v = new QVBoxLayout(tab);
  auto* dados = new QGridLayout();
  // Each logical column takes two grid columns, caption then value: col 1 puts the caption in grid
  // column 2 and the value in column 3.
  auto texto = [&](const char* nome, const char* rotulo, int linha, int col) {
    auto* l = new QLabel(tab);
    l->setObjectName(QString::fromLatin1(nome));
    dados->addWidget(new QLabel(QString::fromUtf8(rotulo), tab), linha, col * 2);
    dados->addWidget(l, linha, col * 2 + 1);
    return l;
  };
  txtSituacaoSafeTrace = texto("txtSituacaoSafeTrace", "Situação", 0, 0);
  txtDataGeracaoSafeTrace = texto("txtDataGeracaoSafeTrace", "Data geração XML", 1, 0);
  txtUsuarioGeracaoSafeTrace = texto("txtUsuarioGeracaoSafeTrace", "Usuário geração XML", 1, 1);
  txtDataEnvioSafeTrace = texto("txtDataEnvioSafeTrace", "Data envio XML", 2, 0);
  txtUsuarioEnvioSafeTrace = texto("txtUsuarioEnvioSafeTrace", "Usuário envio XML", 2, 1);
  v->addLayout(dados);
  auto* operacoes = new QGroupBox(QStringLiteral("Operações"), tab);
  auto* ho = new QHBoxLayout(operacoes);
  auto botao = [&](const char* nome, const char* rotulo) {
    auto* b = new QPushButton(QString::fromUtf8(rotulo), operacoes);
    b->setObjectName(QString::fromLatin1(nome));
    ho->addWidget(b);
    return b;
  };
  btnRegrarXMLSafeTrace = botao("btnRegrarXMLSafeTrace", "Regerar XML");
  btnEnviarXMLSafeTrace = botao("btnEnviarXMLSafeTrace", "Enviar XML");
  btnExportarXMLSafeTrace = botao("btnExportarXMLSafeTrace", "Exportar XML");
  btnMarcarEnviadoSafeTrace = botao("btnMarcarEnviadoSafeTrace", "Marcar Enviado");
  ho->addStretch(1);
  v->addWidget(operacoes);
  auto* progresso = new QGroupBox(QStringLiteral("Progresso"), tab);
  auto* vp = new QVBoxLayout(progresso);
  richPregressoSafeTrace = new QTextEdit(progresso);
  richPregressoSafeTrace->setObjectName(QStringLiteral("richPregressoSafeTrace"));
  richPregressoSafeTrace->setReadOnly(true);
  vp->addWidget(richPregressoSafeTrace);
  v->addWidget(progresso, 1);
  // The log writes into the text box, so it can be created only once the box exists.
  log_ = std::make_unique<monitoring::ProgressLogTextEdit>(richPregressoSafeTrace);

  ui::connectGuarded(btnRegrarXMLSafeTrace, &QPushButton::clicked, this,
                     [this](auto&&...) { btnRegrarXMLSafeTraceClick(); });
  ui::connectGuarded(btnEnviarXMLSafeTrace, &QPushButton::clicked, this,
                     [this](auto&&...) { btnEnviarXMLSafeTraceClick(); });
  ui::connectGuarded(btnExportarXMLSafeTrace, &QPushButton::clicked, this,
                     [this](auto&&...) { btnExportarXMLSafeTraceClick(); });
  ui::connectGuarded(btnMarcarEnviadoSafeTrace, &QPushButton::clicked, this,
                     [this](auto&&...) { btnMarcarEnviadoSafeTraceClick(); });
  // The signal fires for every tab change, so the handler compares the current widget with this
  // tab. Comparing widgets rather than the index keeps working if tabs are moved.
  auto* abas = &ed.componentRef<QTabWidget>(QStringLiteral("PageControl1"));
  ui::connectGuarded(abas, &QTabWidget::currentChanged, this, [this, abas, tab](int) {
    if (abas->currentWidget() == tab) PageControl1Change();
  });
}

// Defined here, where ProgressLogTextEdit is a complete type, which the unique_ptr needs in order
// to delete it.
TabSafeTraceRomaneio::~TabSafeTraceRomaneio() = default;

// Read from the current record at each call, so a handler that saves first gets the key as it
// stands after the save.
double TabSafeTraceRomaneio::romaneio() const {
  return ed_.MainTable->fieldByName("SEQUENCIAL_ROMANEIO").asFloat();
}

double TabSafeTraceRomaneio::empresa() const { return ed_.MainTable->fieldByName("CODIGO_EMPRESA").asFloat(); }

// Saves pending changes so the action sees in the database what the user sees on screen, then
// reopens the edit so work can go on. Outside edit mode it does nothing. An exception from the
// save stops the handler before its action starts.
void TabSafeTraceRomaneio::gravaEAltera() {
  if (ed_.MainTable->isEditing()) {
    ed_.Grava();
    ed_.Altera();
  }
}

void TabSafeTraceRomaneio::AbreSituacaoSafeTrace() {
  const monitoring::SituacaoSafeTrace s = monitoring::AbreSituacaoSafeTrace(conexaoDe(ed_), romaneio());
  txtSituacaoSafeTrace->setText(QString::fromStdString(s.descricao));
  txtDataGeracaoSafeTrace->setText(dataHora(s.dataGeracao));
  txtUsuarioGeracaoSafeTrace->setText(QString::fromStdString(s.usuarioGeracao));
  txtDataEnvioSafeTrace->setText(dataHora(s.dataEnvio));
  txtUsuarioEnvioSafeTrace->setText(QString::fromStdString(s.usuarioEnvio));
}

// Entering the tab reloads the status and clears the log left by earlier actions.
void TabSafeTraceRomaneio::PageControl1Change() {
  AbreSituacaoSafeTrace();
  richPregressoSafeTrace->clear();
}

// The order matters: save, set the links, run, reload. If the action throws, the labels are not
// reloaded.
void TabSafeTraceRomaneio::btnRegrarXMLSafeTraceClick() {
  gravaEAltera();
  configuraLinks();
  monitoring::RegerarXMLSafeTrace(conexaoDe(ed_), *log_, romaneio());
  AbreSituacaoSafeTrace();
}

void TabSafeTraceRomaneio::btnEnviarXMLSafeTraceClick() {
  gravaEAltera();
  configuraLinks();
  monitoring::EnviarXMLSafeTrace(conexaoDe(ed_), *log_, romaneio(), empresa());
  AbreSituacaoSafeTrace();
}

void TabSafeTraceRomaneio::btnExportarXMLSafeTraceClick() {
  gravaEAltera();
  monitoring::ExportarXMLSafeTraceAcao(conexaoDe(ed_), *log_, romaneio(), empresa());
  AbreSituacaoSafeTrace();
}

void TabSafeTraceRomaneio::btnMarcarEnviadoSafeTraceClick() {
  gravaEAltera();
  monitoring::MarcarEnviadoSafeTrace(conexaoDe(ed_), romaneio());
  AbreSituacaoSafeTrace();
}

// Returns null when the editor has no such tab or the panel is not mounted yet. Searching direct
// children is enough because the constructor makes the tab its parent.
TabSafeTraceRomaneio* AbaSafeTrace(TF_Romaneio_Detalhe& ed) {
  auto* tab = ed.component(QStringLiteral("TabSafeTrace"));
  return tab ? tab->findChild<TabSafeTraceRomaneio*>(QStringLiteral("SafeTraceRomaneio"), Qt::FindDirectChildrenOnly)
             : nullptr;
}

// Can be called repeatedly; the bare new does not leak, as the tab owns the panel.
void MontaAbaSafeTrace(TF_Romaneio_Detalhe& ed) {
  auto* tab = ed.component(QStringLiteral("TabSafeTrace"));
  if (tab && !AbaSafeTrace(ed)) new TabSafeTraceRomaneio(ed, tab);
}

// The tab shows only if the company row of the originating list has INTEGRA_SAFE_TRACE equal to 1
// and UtilizaSafeTrace then agrees for this manifest. Without a list, or with its company query
// closed or empty, the tab is hidden and UtilizaSafeTrace is not called.
void DecideSafeTrace(TF_Romaneio_Detalhe& ed) {
  db::Dataset& r = *ed.MainTable;
  bool visivel = false;
  TF_Romaneio* l = ed.ListaOrigem();  // the company row of the list the editor belongs to
  if (l && l->Q_Empresa.active() && !l->Q_Empresa.isEmpty() &&
      l->Q_Empresa.fieldByName("INTEGRA_SAFE_TRACE").asFloat() == 1)
    visivel = monitoring::UtilizaSafeTrace(conexaoDe(ed), r.fieldByName("CODIGO_EMPRESA").asFloat(),
                                           r.fieldByName("SEQUENCIAL_ROMANEIO").asFloat());
  auto& abas = ed.componentRef<QTabWidget>(QStringLiteral("PageControl1"));
  // Hiding keeps the page and its panel alive, so a later call can show them again without
  // rebuilding.
  abas.setTabVisible(abas.indexOf(&ed.componentRef<QWidget>(QStringLiteral("TabSafeTrace"))), visivel);
}

}  // namespace varno::manifests
