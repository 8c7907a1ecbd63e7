#pragma once
// The manifest editor's tab "Safe Trace": the state of the manifest's traceability
// document and its four actions (regenerate, send, export, mark sent).
#include <QObject>
#include <memory>

class QLabel;
class QPushButton;
class QTextEdit;
class QWidget;

namespace varno::monitoring {
class ProgressLog;
}

namespace varno::manifests {

class TF_Romaneio_Detalhe;

class TabSafeTraceRomaneio : public QObject {
  Q_OBJECT
 public:
  TabSafeTraceRomaneio(TF_Romaneio_Detalhe& ed, QWidget* tab);
  ~TabSafeTraceRomaneio() override;

  QLabel* txtSituacaoSafeTrace = nullptr;
  QLabel* txtDataGeracaoSafeTrace = nullptr;
  QLabel* txtUsuarioGeracaoSafeTrace = nullptr;
  QLabel* txtDataEnvioSafeTrace = nullptr;
  QLabel* txtUsuarioEnvioSafeTrace = nullptr;
  QPushButton* btnRegrarXMLSafeTrace = nullptr;
  QPushButton* btnEnviarXMLSafeTrace = nullptr;
  QPushButton* btnExportarXMLSafeTrace = nullptr;
  QPushButton* btnMarcarEnviadoSafeTrace = nullptr;
  QTextEdit* richPregressoSafeTrace = nullptr;

  void btnRegrarXMLSafeTraceClick();
  void btnEnviarXMLSafeTraceClick();
  void btnExportarXMLSafeTraceClick();
  void btnMarcarEnviadoSafeTraceClick();
  // Shows the state of the manifest's SAFETRACE row.
  void AbreSituacaoSafeTrace();
  // The tab became the active one.
  void PageControl1Change();

 private:
  void gravaEAltera();
  double romaneio() const;
  double empresa() const;
  TF_Romaneio_Detalhe& ed_;
  std::unique_ptr<monitoring::ProgressLog> log_;
};

TabSafeTraceRomaneio* AbaSafeTrace(TF_Romaneio_Detalhe& ed);
void MontaAbaSafeTrace(TF_Romaneio_Detalhe& ed);
// Shows the tab when the company uses traceability and the manifest has a participating order.
void DecideSafeTrace(TF_Romaneio_Detalhe& ed);

}  // namespace varno::manifests
