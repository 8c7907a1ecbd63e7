#pragma once
// Asks for the export format (Excel or PDF) and the file, then exports through
// a hidden report-parameter form it owns while it exists.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "forms/C_Consult_Form5.h"

namespace varno::db {
class Dataset;
}
namespace varno::report {
class Report;
}

namespace varno::forms {

class TF_RelatorioExportar : public TF_Consult_Form5 {
  Q_OBJECT
 public:
  explicit TF_RelatorioExportar(QWidget* parent = nullptr);
  ~TF_RelatorioExportar() override;

  QLabel* Label1 = nullptr;  // "Caminho"
  QLabel* Label2 = nullptr;  // "Formato"
  QLineEdit* caminho = nullptr;
  QPushButton* b_arquivo = nullptr;
  QComboBox* cxComboFormaExportar = nullptr;

  db::Dataset* Q_Registro = nullptr;
  report::Report* ppRelatorio = nullptr;
  int NumeroTotalColunas = 0;

  void FormCreate();
  void FormDestroy();
  void FormShow();
  void b_arquivoClick();
  void B_LocalizaClick();
};

extern TF_RelatorioExportar* F_RelatorioExportar;

}  // namespace varno::forms
