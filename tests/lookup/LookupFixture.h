#pragma once
// "Data_Base" as the library has it (a test login), the current company 901 with its
// document-manager settings pointing at the registry double, and the postal-code
// service settings pointing at the postal-code double.
#include <gtest/gtest.h>

#include <string>

#include "doubles/CepServiceDouble.h"
#include "doubles/EdocServiceDouble.h"
#include "platform/db/Value.h"

namespace lookuptest {

constexpr const char* kEmpresaCgc = "11.222.333/0001-81";
constexpr const char* kEdocUser = "edoc";
constexpr const char* kEdocPassword = "Pa55&word;x";

class LookupDb : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Points VARNO_NFE.PARAMETROS of company 901 at host/port.
  void setEdocHost(const std::string& host, int port);
  static varno::db::Value value(const std::string& sql);
  static long long count(const std::string& sql);

  varno::doubles::EdocServiceDouble edoc;
  varno::doubles::CepServiceDouble cep;
};

}  // namespace lookuptest
