#pragma once
// The manifest editor's tab "Monitoramento": sends the manifest's trip to the monitoring
// service, marks it sent by hand with a protocol, cancels it, exports the stored request
// and answer copies; every action writes coloured lines into the tab's progress log.
#include <QObject>
#include <QString>
#include <memory>
#include <optional>
#include <string>

class QPushButton;
class QTextEdit;
class QTimer;
class QWidget;

namespace varno::db {
class Connection;
}
namespace varno::ui {
class DbEdit;
class DbText;
}  // namespace varno::ui
namespace varno::monitoring {
class ProgressLog;
}

namespace varno::manifests {

class TF_Romaneio_Detalhe;

// Orders of the manifest not yet invoiced and invoices not yet transmitted, each list
// joined with " / " and cut to 100 characters ("" when none).
struct PendenciasMonitoramento {
  std::string pedidos, notas;
};
PendenciasMonitoramento VerificaPendenciasMonitoramento(db::Connection& c, double romaneio);

// Button states of the tab by STATUS_MONITORAMENTO.
struct EstadoBotoesMonitoramento {
  bool enviar, marcarEnviado, cancelar, exportarEnvio, exportarRetorno;
  const char* corStatus;  // "#000080" navy, "#ff0000" red, "#008000" green
  bool protocoloEditavel;
};
EstadoBotoesMonitoramento BotoesMonitoramento(const std::string& status);

class TabMonitoramentoRomaneio : public QObject {
  Q_OBJECT
 public:
  // Builds the tab's controls inside tab (the editor's TabMonitoramento).
  TabMonitoramentoRomaneio(TF_Romaneio_Detalhe& ed, QWidget* tab);
  ~TabMonitoramentoRomaneio() override;

  ui::DbText* txtSituacao = nullptr;
  ui::DbText* txtDataEnvio = nullptr;
  ui::DbText* txtUsuarioEnvio = nullptr;
  ui::DbText* txtDataCancelamento = nullptr;
  ui::DbText* txtUsuarioCancelamento = nullptr;
  ui::DbEdit* edtProtocoloMonitoramento = nullptr;
  QPushButton* btnEnvia = nullptr;
  QPushButton* btnMarcarEnviado = nullptr;
  QPushButton* btnCancelar = nullptr;
  QPushButton* btnExportarXMLEnvio = nullptr;
  QPushButton* btnExportarXMLRetorno = nullptr;
  QTextEdit* richProgresso = nullptr;
  QTimer* Timer1 = nullptr;
  int timerTag = 0;

  void btnEnviaClick();
  void btnMarcarEnviadoClick();
  void btnCancelarClick();
  void btnExportarXMLEnvioClick();
  void btnExportarXMLRetornoClick();
  void Timer1Timer();
  // The tab became the active one.
  void PageControl1Change();
  void AtualizaBotoesMonitoramento();

  monitoring::ProgressLog& log() { return *log_; }

 private:
  void linha(const std::string& texto, const char* cor);
  void gravaEAltera();
  double romaneio() const;
  double empresa() const;
  db::Connection& conexao() const;
  std::optional<QString> arquivoExportacao(const QString& nome);
  TF_Romaneio_Detalhe& ed_;
  std::unique_ptr<monitoring::ProgressLog> log_;
  QString ultimoArquivo_;  // the export dialog's last file name
};

// The tab object of an editor (created by MontaAbaMonitoramento).
TabMonitoramentoRomaneio* AbaMonitoramento(TF_Romaneio_Detalhe& ed);
void MontaAbaMonitoramento(TF_Romaneio_Detalhe& ed);

}  // namespace varno::manifests
