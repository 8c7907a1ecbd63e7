// Fixture of the dialog suites that run against the server: the same five customers in a
// schema of the suite's own, and the "Data_Base" connection the dialogs use.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestDb.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"

namespace varno::test {

class ClientesServidor : public ::testing::Test {
 protected:
  // esquema names the schema and tipoData the type of the DATA column.
  static void criaClientesEConecta(const std::string& esquema, const std::string& tipoData) {
    superExec("CREATE SCHEMA IF NOT EXISTS " + esquema + ";" +
              "DROP TABLE IF EXISTS " + esquema + ".cliente;" +
              "CREATE TABLE " + esquema + ".cliente (codigo numeric PRIMARY KEY, nome varchar(60), cidade varchar(40),"
              "  ativo numeric, data " + tipoData + ");" +
              "INSERT INTO " + esquema + ".cliente VALUES"
              " (1, 'ANA SOUZA', 'CAMPINAS', 1, '2024-02-01'),"
              " (2, 'BRUNO LIMA', 'SANTOS', 1, '2024-02-15'),"
              " (3, 'CARLA D''AVILA', 'SAO PAULO', 0, '2024-03-01'),"
              " (4, 'ana maria', 'Santos', 1, '2024-02-29'),"
              " (5, 'DANIEL SANTOS', 'CAMPINAS', 0, NULL);"
              "GRANT USAGE ON SCHEMA " + esquema + " TO \"VARNO_USER\";" +
              "GRANT SELECT, INSERT, UPDATE, DELETE ON " + esquema + ".cliente TO \"VARNO_USER\";");
    conn_ = new db::Connection("Data_Base");
    conn_->setParamLines({"SERVER NAME=" + host() + ":" + port(), "DATABASE NAME=" + databaseName(),
                          "USER NAME=ADMIN", "PASSWORD=" + password("ADMIN")});
    conn_->open();
  }
  static void TearDownTestSuite() {
    delete conn_;
    conn_ = nullptr;
  }

  // CODIGO of every row of a dataset, in order.
  static std::vector<int> codigos(db::Dataset& ds) {
    std::vector<int> out;
    const db::Field& f = ds.fieldByName("CODIGO");
    for (int r = 0; r < ds.recordCount(); ++r) out.push_back(static_cast<int>(f.asFloatAt(r)));
    return out;
  }

  static inline db::Connection* conn_ = nullptr;
};

}  // namespace varno::test
