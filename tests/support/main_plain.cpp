#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <exception>

#include "TestDb.h"

int main(int argc, char** argv) {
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
