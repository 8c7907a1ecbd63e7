#pragma once
// Base of the forms where a user sets a report's parameters and then previews,
// prints or exports it. Visualiza and Imprime are guarded against a second
// click while the first one runs: derived forms put their handlers in
// EventoVisualizaFilho / EventoImprimeFilho instead of on the buttons.
//
// Exports: a query's rows to a spreadsheet written directly (.xlsx; .xls through
// the office converter), a query's rows typed by their texts (exportar_excel,
// written directly as well: there is no office automation on this platform),
// and a report to PDF.
#include <QAction>
#include <QFrame>
#include <QString>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <functional>

#include "platform/report/Report.h"
#include "platform/ui/Form.h"

namespace varno::db {
class Dataset;
class Query;
}  // namespace varno::db
namespace varno::i18n {
class FormTranslation;
}

namespace varno::forms {

class TF_Print_Form5 : public ui::Form {
  Q_OBJECT
 public:
  explicit TF_Print_Form5(QWidget* parent = nullptr);
  ~TF_Print_Form5() override;

  QFrame* Panel_ToolBar = nullptr;
  QFrame* Panel_TopToolBar = nullptr;
  QFrame* Bevel_Panel = nullptr;
  QToolBar* ToolBar1 = nullptr;
  QToolButton* B_Visualiza = nullptr;
  QToolButton* B_Imprime = nullptr;
  QToolButton* B_Exportar = nullptr;  // hidden
  QToolButton* B_Envia = nullptr;     // hidden
  QToolButton* B_Sair = nullptr;
  i18n::FormTranslation* siLang_F_Print_Form5 = nullptr;

  // The derived form's click handlers of B_Visualiza and B_Imprime.
  std::function<void()> EventoVisualizaFilho;
  std::function<void()> EventoImprimeFilho;

  db::Query* MainTable = nullptr;         // reserved for derived forms
  report::Report* ppRelatorio = nullptr;  // reserved for derived forms
  int QuantidadeColunas = 0;
  int forma_exportar = 0;
  QString caminho;

  // Opens the file just written (default: the desktop's program for it);
  // false when nothing could open it.
  std::function<bool(const QString& path)> abreArquivo;

  QVBoxLayout* formLayout() const { return static_cast<QVBoxLayout*>(layout()); }

  // True while a preview or print runs.
  bool botaoClicado() const { return BotaoClicado; }

  // The report in a new preview form, released afterwards.
  void Preview(QObject* Sender, const report::Report& Report);
  void Preview(QObject* Sender, const report::Document& Report);
  // Every field of the rows to a spreadsheet ("Relatório"), typed by the fields.
  void exportar_excel2(db::Dataset& Q_Registro, const QString& caminho);
  // The first NumeroTotalColunas fields (0: all), typed by their texts.
  void exportar_excel(db::Dataset& Q_Registro, const QString& caminho, int NumeroTotalColunas);
  void exportar_pdf(const report::Report& ppRelatorio, const QString& caminho);
  // The export dialog for these rows and this report.
  void exportar_relatorio(db::Dataset* Q_Registro, report::Report* ppRelatorio, int NumeroTotalColunas);

  // ---- handlers ----
  void FormCreate();
  void FormShow() {}
  void B_VisualizaClick() {}
  void B_ImprimeClick() {}
  void B_ConfiguraClick();
  void B_SairClick();
  void ToolButton6Click() { B_SairClick(); }

 private:
  void guarda(const std::function<void()>& evento);
  bool BotaoClicado = false;
};

extern TF_Print_Form5* F_Print_Form5;

}  // namespace varno::forms
