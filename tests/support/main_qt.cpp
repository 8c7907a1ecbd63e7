#include <QApplication>
#include <QLocale>
#include <cstdlib>

#include "TestDb.h"

// Qt runs on the offscreen platform with the Brazilian Portuguese locale pinned,
// so number and date texts are the same on every machine.
int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
  QApplication app(argc, argv);
  return varno::test::runAllTests(argc, argv);
}
