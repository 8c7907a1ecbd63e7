#pragma once
// The host's freight-bill screen: lists the bills of a company, bill states and period,
// and hands the selected ones to the library's two freight-bill prints.
#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>
#include <libpq-fe.h>
#include <string>
#include <vector>

#include "host/varno_library.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QTableWidget;
struct LibraryEntryPoints;

class FreightBillScreen : public QDialog {
  Q_OBJECT
 public:
  FreightBillScreen(PGconn* conn, LibraryEntryPoints* lib, QWidget* parent = nullptr);

  // The freight query's rows as the library reads them.
  struct Cell {
    bool null = true;
    QByteArray raw;   // the server's text
    QString display;  // the field's display text
  };
  struct Rows {
    QStringList names;  // upper case
    std::vector<std::vector<Cell>> rows;
    int column(const char* field) const;
  };

  // Runs the freight query with these parameters; false with `error` set on failure. Not
  // named open(): that would hide QDialog::open().
  bool openBills(double empresa, const QString& pendentes, const QString& impressos, const QString& cancelados,
                 double dataInicial, double dataFinal, std::string& error);
  // The rural-property lookup.
  bool openProperty(double id, std::string& error);

  const Rows& bills() const { return bills_; }
  const Rows& property() const { return property_; }
  QList<int> selectedRows() const;

 private:
  void reloadFromFilter();
  void print(bool pelvarin);
  void fillGrid();
  bool run(const char* sql, const std::vector<std::string>& params, Rows& into, std::string& error);

  PGconn* conn_;
  LibraryEntryPoints* lib_;
  QComboBox* DBLookupComboBox1;
  QCheckBox* cbPendentes;
  QCheckBox* cbImpressos;
  QCheckBox* cbCancelados;
  QDateEdit* OstrelDateTimeEdit1;
  QDateEdit* OstrelDateTimeEdit2;
  QLineEdit* printerOutput_;
  QLabel* status_;
  QTableWidget* DBGrid1;
  Rows bills_;
  Rows property_;
};
