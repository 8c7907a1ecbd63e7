#include <gtest/gtest.h>

#include <QApplication>
#include <QLocale>
#include <cstdio>
#include <cstdlib>
#include <exception>

#include "TestDb.h"

// Qt runs on the offscreen platform with the Brazilian Portuguese locale pinned,
// so number and date texts are the same on every machine.
int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  try {
    varno::test::setUpDatabase(argv[0]);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  int rc = RUN_ALL_TESTS();
  try {
    varno::test::tearDownDatabase();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
  }
  return rc;
}
