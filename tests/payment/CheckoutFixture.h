#pragma once
// The shared connection "Data_Base", the settings file with the application role's
// password, the checkout double and one configured card API with its resources.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "doubles/CieloCheckoutDouble.h"
#include "platform/db/Connection.h"
#include "platform/db/Value.h"

namespace varno::test {

class CheckoutFixture : public ::testing::Test {
 protected:
  static void SetUpTestSuite();
  static void TearDownTestSuite();
  // Every test starts with the order back to its first state, no history, no log, no token.
  void SetUp() override;

  static db::Value scalar(const std::string& sql);
  static long long count(const std::string& sql);
  // Gives the API a token that the double accepts and that is still valid.
  static void tokenValido();

  static constexpr const char* kPedido = "5001";
  static db::Connection* conn_;
  static doubles::CieloCheckoutDouble* double_;
  static std::string configFile_;
};

}  // namespace varno::test
