/*
 * Entry point for test binaries without Qt; runAllTests supplies the exit code.
 */
#include "TestDb.h"

int main(int argc, char** argv) { return varno::test::runAllTests(argc, argv); }
