#pragma once
// The accounting inconsistencies of this session (VARNO_FIS.INCONSISTENCIA_CONTABILIZACAO),
// listed when the online accounting refused a document, with a printable report.
#include <QString>
#include <functional>
#include <memory>

#include "forms/C_Form5.h"
#include "platform/db/Query.h"
#include "platform/report/Report.h"

class QToolButton;
class QWidget;

namespace varno::ui {
class DataGrid;
class DataSource;
}  // namespace varno::ui

namespace varno::report {
class RowSource;
}

namespace varno::host {

class TF_ProcessarContabilizacaoInconsistencia : public forms::TF_Single_Form5 {
  Q_OBJECT
 public:
  explicit TF_ProcessarContabilizacaoInconsistencia(QWidget* parent = nullptr);
  ~TF_ProcessarContabilizacaoInconsistencia() override;

  void FormCreate();
  void FormShow();
  void B_ImprimeClick();
  void RelatorioBeforePrint();

  // Where B_Imprime sends the prepared report: the print dialog and the chosen
  // printer unless replaced (tests write a PDF instead).
  std::function<void(const report::Document&)> dispositivoImpressao;

  QToolButton* B_Imprime = nullptr;
  ui::DataGrid* cxGrid1 = nullptr;
  ui::DataSource* DS_Inconsistencia = nullptr;
  db::Query Q_Inconsistencia;
  report::Report Relatorio;

  const QString& empresaContabil() const { return sEmpresaContabil; }
  const QString& periodoContabil() const { return sPeriodoContabil; }

 private:
  void montaRelatorio();

  std::unique_ptr<report::RowSource> Q_Relatorio;
  int pplbEmpresa_ = -1;  // elements of the page header band
  int pplbPeriodo_ = -1;
  QString sEmpresaContabil;
  QString sPeriodoContabil;
};

extern TF_ProcessarContabilizacaoInconsistencia* F_ProcessarContabilizacaoInconsistencia;

// Prints on a printer chosen in the print dialog; false when the user cancels.
bool ImprimeNaImpressora(const report::Document& documento, QWidget* parent);

}  // namespace varno::host
