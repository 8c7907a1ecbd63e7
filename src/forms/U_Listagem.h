#pragma once
// Listings built at run time from a list screen's grid: the grid's titles in a
// column-header band, its values in a detail band, the standard page header
// (company logo, title) and footer (product label, print moment, page number)
// on A4 in millimetres.
//
// Widths: grid columns are measured in screen pixels; the listing keeps them at
// 96 pixels per inch and puts each column 10 pixels right of the previous one.
// A column that does not fit a portrait page turns the page to landscape (once);
// one that does not fit even then is left out.
#include <QImage>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "platform/report/Report.h"

namespace varno::ui {
class DataGrid;
}

namespace varno::forms {

class DatasetRowSource;

// Pixels of the grid to millimetres of the listing (96 dpi).
double PixelsParaMm(double pixels);

// The report base of the listings: page header QRBand2 (QRImage1 logo, QRLabel1
// title, QRShape1) and page footer QRBand4 (QRShape2, QRLabel4, "Emissão:" with
// QRSysData1, "Página:" with QRSysData2).
class TF_Relatorio_Default {
 public:
  TF_Relatorio_Default();
  virtual ~TF_Relatorio_Default();
  TF_Relatorio_Default(const TF_Relatorio_Default&) = delete;
  TF_Relatorio_Default& operator=(const TF_Relatorio_Default&) = delete;

  report::Report QuickRep1;       // the layout; detail and column-header bands are the derived forms'
  QString QRLabel1 = QStringLiteral("Título do Relatório");
  QString QRLabel4;               // product label
  report::FontSpec FonteTitulo;   // QRLabel1's font
  bool QRImage1Enabled = true;
  int QRImage1Tag = 0;            // 1 once the logo was loaded
  QImage QRImage1;
  bool QRShape1Enabled = true;    // line under the title
  bool QRShape2Enabled = true;    // line above the footer

  // The company logo is read by this (default: RetornaLogotipoEmpresa).
  std::function<std::optional<QImage>()> carregaLogotipo;

  // Loads the logo (once), lays out the page header and footer for the current
  // orientation and prepares the pages.
  report::Document Prepara();
  // Prepara, then the preview form (modal).
  void Preview();

 protected:
  void QuickRep1BeforePrint();
  void MontaCabecalhoRodape();
};

// The same base in the second control style (title in Arial).
class TF_Relatorio_Default5 : public TF_Relatorio_Default {
 public:
  TF_Relatorio_Default5();
};

// Listing from the platform's data grid: visible columns only, the title's and
// the column's alignment.
class TF_Listagem : public TF_Relatorio_Default {
 public:
  TF_Listagem();
  ~TF_Listagem() override;
  void CriaRelatorio(ui::DataGrid* Grid);
  // Number of columns that made it into the listing.
  int colunas() const { return colunas_; }

 private:
  std::unique_ptr<DatasetRowSource> source_;
  int colunas_ = 0;
};

// Listing from a grid or one of the original's other grid views: every column,
// hidden ones included; numbers right-aligned (for the views also text and
// date-time columns, as the original did).
class TF_Listagem5 : public TF_Relatorio_Default5 {
 public:
  enum class Origem { Grid, TableView, BandedTableView };
  TF_Listagem5();
  ~TF_Listagem5() override;
  void CriaRelatorio(ui::DataGrid* Grid, Origem origem = Origem::Grid);
  int colunas() const { return colunas_; }

 private:
  std::unique_ptr<DatasetRowSource> source_;
  int colunas_ = 0;
};

// The listing kept while it is built (the original's globals).
extern TF_Listagem* F_Listagem;
extern TF_Listagem5* F_Listagem5;

}  // namespace varno::forms
