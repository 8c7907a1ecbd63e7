#pragma once
// "Data_Base" as the library has it, with a company of the manifest tests and its rows.
#include <gtest/gtest.h>

#include <QStringList>
#include <memory>
#include <string>
#include <vector>

#include "TestDb.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/ui/Abort.h"

namespace varno::manifests::test_support {

constexpr int kEmpresa = 971;

// A company of its own for a suite: freight and export parameters, and ADMIN may use it.
inline void semeiaEmpresa(int codigo, const std::string& razao, const std::string& cgc) {
  const std::string c = std::to_string(codigo);
  test::superExec("INSERT INTO varno_fis.empresa (codigo_empresa, razao_social, cgc, ramo_atividade)"
                  " VALUES (" + c + ", '" + razao + "', '" + cgc + "', 'FRIG') ON CONFLICT DO NOTHING;"
                  "INSERT INTO varno_ven.parametros (codigo_empresa, frete_padrao, ativar_integracao_multi_cte)"
                  " VALUES (" + c + ", 0, 0) ON CONFLICT DO NOTHING;"
                  "INSERT INTO varno.usuario_empresa (username, codigo_empresa) VALUES ('ADMIN', " + c +
                  ") ON CONFLICT DO NOTHING;"
                  "INSERT INTO varno_ven.parametro_exportacao (codigo_empresa) VALUES (" + c +
                  ") ON CONFLICT DO NOTHING;");
}

class RomaneioDb : public ::testing::Test {
 protected:
  void SetUp() override {
    conn = std::make_unique<db::Connection>("Data_Base");
    conn->setParamLines({"SERVER NAME=" + test::host() + ":" + test::port(), "DATABASE NAME=" + test::databaseName(),
                         "USER NAME=ADMIN", "PASSWORD=" + test::password("ADMIN")});
    conn->open();
    previous = ui::setErrorHandler([this](std::exception_ptr e) {
      try {
        std::rethrow_exception(e);
      } catch (const std::exception& x) {
        errors << QString::fromUtf8(x.what());
      }
    });
  }
  void TearDown() override {
    ui::setErrorHandler(previous);
    conn.reset();
  }
  static double num(const std::string& sql) { return db::scalar(sql).asFloat(); }
  static std::string txt(const std::string& sql) { return db::scalar(sql).asString(); }
  static std::vector<int> coluna(db::Dataset& d, const char* campo) {
    std::vector<int> out;
    const db::Field& f = d.fieldByName(campo);
    for (int r = 0; r < d.recordCount(); ++r) out.push_back(static_cast<int>(f.asFloatAt(r)));
    return out;
  }
  std::unique_ptr<db::Connection> conn;
  ui::ErrorHandler previous;
  QStringList errors;
};

}  // namespace varno::manifests::test_support
