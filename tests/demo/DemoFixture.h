#pragma once
// The demo data set (database/demo) loaded into this binary's database, and the library
// on a host session as the host program runs it: DBSync on an ADMIN session, every screen
// plugged in. Errors that reach the error dialog are collected instead of shown.
#include <gtest/gtest.h>

#include <QStringList>
#include <string>

#include "platform/ui/Abort.h"

typedef struct pg_conn PGconn;

namespace varno::orders {
class TF_DigitacaoPedido;
}

namespace varno::demo_test {

inline const QString kDadosAlterados = QStringLiteral("Dados alterados. Deseja gravar o registro?");

class DemoDb : public ::testing::Test {
 protected:
  static void SetUpTestSuite();
  void SetUp() override;
  void TearDown() override;

  // A new session of the host (after the previous one was lost): its rows and DBSync.
  static void novaSessaoHost();
  // The server process of the host's session.
  static int pidSessaoHost();
  // The host's session (the library works on it).
  static PGconn* sessaoHost();
  // The error of loading the demo files, empty when they loaded.
  static const std::string& loadError();
  static double num(const std::string& sql);
  static std::string txt(const std::string& sql);
  // The order list on one order of the first company, opened from the manifest screens ("CA").
  static void listaNoPedido(orders::TF_DigitacaoPedido& lista, double sequencialPedido);

  QStringList errors;
  ui::ErrorHandler previous;
};

}  // namespace varno::demo_test
