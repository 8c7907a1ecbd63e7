#pragma once
// The host's freight-bill screen: lists the bills of a company and period and hands
// the selected ones to the library's two freight-bill prints.
#include <QDialog>
#include <libpq-fe.h>

#include "host/varno_library.h"

class QTableWidget;
struct LibraryEntryPoints;

class FreightBillScreen : public QDialog {
  Q_OBJECT
 public:
  FreightBillScreen(PGconn* conn, LibraryEntryPoints* lib, QWidget* parent = nullptr);

 private:
  void reload();
  void print(bool pelvarin);
  PGconn* conn_;
  LibraryEntryPoints* lib_;
  QTableWidget* grid_;
};
