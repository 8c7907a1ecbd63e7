// The host's hand-over rows become name=value lines of the connection's parameter list:
// a name or value with a line break would smuggle in parameters the host never wrote,
// so such a hand-over is refused whole (the rows are gone all the same) and the refusal
// names the parameter, never its value.
#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <string>

#include "TestDb.h"
#include "host/DataModule_Library.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"

using namespace varno;

namespace {

class HandOver : public ::testing::Test {
 protected:
  void SetUp() override {
    pg_ = PQconnectdb(test::conninfo("ADMIN", test::password("ADMIN")).c_str());
    ASSERT_EQ(PQstatus(pg_), CONNECTION_OK) << PQerrorMessage(pg_);
    conn_.attach(pg_);
  }
  void TearDown() override {
    conn_.detach();
    PQfinish(pg_);
  }
  void row(const std::string& name, const std::string& value, int position) {
    db::exec(conn_, "INSERT INTO varno.varno_session (name, c_value, n_value) VALUES (:n, :v, :p)",
             {{"n", db::Value(name)}, {"v", db::Value(value)}, {"p", db::Value(position)}});
  }
  long long rows() { return db::scalar(conn_, "SELECT count(*) FROM varno.varno_session").asInteger(); }
  PGconn* pg_ = nullptr;
  db::Connection conn_{"HandOverTest"};
};

TEST_F(HandOver, ValuesWithLineBreaksAreRefusedNamingOnlyTheParameter) {
  struct Case {
    std::string name, value, named;
  } cases[] = {
      {"*BDE*PASSWORD", "s3cr3t\nSERVER NAME=evil:5432", "PASSWORD"},
      {"*BDE*USER NAME", "ADMIN\r", "USER NAME"},
      {"*BDE*SERVER NAME\nPASSWORD", "x", "(nome inválido)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.named);
    row("*BDE*LANGUAGE", "2", 1);
    row(c.name, c.value, 2);
    try {
      host::LeSessaoHost(conn_);
      ADD_FAILURE() << "accepted";
    } catch (const std::exception& e) {
      std::string m = e.what();
      EXPECT_NE(m.find(c.named), std::string::npos) << m;
      EXPECT_EQ(m.find("s3cr3t"), std::string::npos) << m;
      EXPECT_EQ(m.find("evil"), std::string::npos) << m;
    }
    EXPECT_EQ(rows(), 0);
  }
  // Ordinary values, '=' and blanks included, pass as they are.
  row("*BDE*PASSWORD", "a=b c;d", 1);
  row("*BDE*SERVER NAME", "db:5432", 2);
  EXPECT_EQ(host::LeSessaoHost(conn_), "PASSWORD=a=b c;d\nSERVER NAME=db:5432");
}

}  // namespace
