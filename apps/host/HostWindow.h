#pragma once
#include <QMainWindow>
#include <libpq-fe.h>

#include "host/varno_library.h"

// The library's five entry points, looked up by name after loading it by path.
struct LibraryEntryPoints {
  void* handle = nullptr;
  decltype(&DBSync) dbSync = nullptr;
  decltype(&executa_romaneio) executaRomaneio = nullptr;
  decltype(&ex_Impressao_Frete_CTRC_Pelvarin) fretePelvarin = nullptr;
  decltype(&ex_impressao_frete_ctrc_dunmere) freteDunmere = nullptr;
  decltype(&LibExit) libExit = nullptr;

  // Loads the library from an absolute path; an error text on failure.
  QString load(const QString& path);
  void unload();
};

class HostWindow : public QMainWindow {
  Q_OBJECT
 public:
  HostWindow(PGconn* conn, LibraryEntryPoints* lib);

 protected:
  void closeEvent(QCloseEvent* e) override;

 private:
  PGconn* conn_;
  LibraryEntryPoints* lib_;
};
