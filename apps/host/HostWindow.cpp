/*
 * Binds the library's entry points at run time and offers its screens, and the host's own freight
 * screen, from a menu. The menu actions call through pointers that load filled in, so the library
 * must stay loaded while the window can be used.
 */
#include "HostWindow.h"

#include <dlfcn.h>

#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QMenuBar>

#include "FreightBillScreen.h"

QString LibraryEntryPoints::load(const QString& path) {
  // RTLD_NOW makes unresolved functions fail here instead of at their first call; RTLD_LOCAL keeps
  // the library's symbols from satisfying those of libraries loaded later.
  handle = dlopen(path.toLocal8Bit().constData(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) return QString::fromLocal8Bit(dlerror());
  auto sym = [&](const char* name) -> void* { return dlsym(handle, name); };
  dbSync = reinterpret_cast<decltype(dbSync)>(sym("DBSync"));
  executaRomaneio = reinterpret_cast<decltype(executaRomaneio)>(sym("executa_romaneio"));
  fretePelvarin = reinterpret_cast<decltype(fretePelvarin)>(sym("ex_Impressao_Frete_CTRC_Pelvarin"));
  freteDunmere = reinterpret_cast<decltype(freteDunmere)>(sym("ex_impressao_frete_ctrc_dunmere"));
  libExit = reinterpret_cast<decltype(libExit)>(sym("LibExit"));
  // All five or none: a null handle after a failure makes a later unload do nothing.
  if (!dbSync || !executaRomaneio || !fretePelvarin || !freteDunmere || !libExit) {
    dlclose(handle);
    handle = nullptr;
    return "the library lacks an entry point";
  }
  return {};
}

void LibraryEntryPoints::unload() {
  if (handle) dlclose(handle);
  handle = nullptr;
}

HostWindow::HostWindow(PGconn* conn, LibraryEntryPoints* lib) : conn_(conn), lib_(lib) {
  setWindowTitle("Varno - Distribuição");
  resize(900, 600);
  auto* label = new QLabel("Use o menu Expedição para abrir os romaneios.", this);
  label->setAlignment(Qt::AlignCenter);
  setCentralWidget(label);
  QMenu* exp = menuBar()->addMenu("&Expedição");
  exp->addAction("&Romaneios", this, [this] { lib_->executaRomaneio(nullptr, 1); });
  exp->addAction("Romaneios (&não modal)", this, [this] { lib_->executaRomaneio(nullptr, 0); });
  exp->addSeparator();
  exp->addAction("&Conhecimentos de Frete", this, [this] {
    // The screen lives on the stack and is destroyed once exec returns, so each opening starts
    // with a fresh filter.
    FreightBillScreen screen(conn_, lib_, this);
    screen.exec();
  });
  exp->addSeparator();
  exp->addAction("&Sair", this, &QWidget::close);
}

// Closing the host ends the program, also while library screens are still open.
void HostWindow::closeEvent(QCloseEvent* e) {
  e->accept();
  QCoreApplication::quit();
}
