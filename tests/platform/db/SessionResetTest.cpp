// A session reset behind the layer's back (DISCARD ALL, RESET ALL) takes away the application
// role, the date format and the current company. The layer gives them back before its next
// statement, or, when it cannot, fails that statement loudly instead of running it with the
// rights and formats of a bare login.
#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <regex>
#include <string>

#include "DbFixture.h"
#include "platform/db/Query.h"

using namespace varno::db;

namespace {

const char* const kSoPapel = "SELECT COUNT(*) FROM VARNO_MAT.INTEGRACAO_API";

// What a statement of the library finds of the session's set-up.
struct Sessao {
  bool papel = false;
  std::string data;     // TO_CHAR of a date without a format
  std::string dataLida;  // '01/02/2026' read as a date, month shown
  double empresa = 0;
};

Sessao sessao(Connection& c) {
  Sessao s;
  try {
    scalar(c, kSoPapel);
    s.papel = true;
  } catch (const DbError&) {
  }
  s.data = scalar(c, "SELECT TO_CHAR(TO_DATE('05/03/2026 14:30:00', 'DD/MM/YYYY HH24:MI:SS')) FROM DUAL").asString();
  s.dataLida = scalar(c, "SELECT TO_CHAR(CAST('01/02/2026' AS DATE), 'MM') FROM DUAL").asString();
  s.empresa = scalar(c, "SELECT VARNO.PKG_VARNO.GET_EMPRESA FROM DUAL").asFloat();
  return s;
}

void configura(Connection& c, double empresa) {
  dbtest::setUpSession(c);
  exec(c, "BEGIN VARNO.PKG_VARNO.SET_EMPRESA(:E); END;", {{"E", Value(empresa)}});
}

void confere(Connection& c, double empresa) {
  const Sessao s = sessao(c);
  EXPECT_TRUE(s.papel);
  EXPECT_EQ(s.data, "05/03/2026 14:30:00");
  EXPECT_EQ(s.dataLida, "02");
  EXPECT_EQ(s.empresa, empresa);
}

class SessionReset : public dbtest::DbTest {};

}  // namespace

// The library's own session: its set-up runs again, then what else the session had set.
TEST_F(SessionReset, AResetSessionGetsItsRoleDateFormatAndCompanyBack) {
  Connection c("Propria");
  c.setParamLines(dbtest::paramLines("VENDEDOR"));
  c.afterConnect = [](Connection& k) { configura(k, 2); };
  c.open();
  confere(c, 2);
  struct Caso {
    const char* name;
    const char* sql;
    bool pelaCamada;  // sent as a statement of the layer (else on the handle, behind its back)
  };
  const Caso casos[] = {
      {"DISCARD ALL behind the layer's back", "DISCARD ALL", false},
      {"RESET ALL behind the layer's back", "RESET ALL", false},
      {"DISCARD ALL through the layer", "DISCARD ALL", true},
      {"RESET ALL through the layer", "RESET ALL", true},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.name);
    for (int vez = 0; vez < 2; ++vez) {
      if (caso.pelaCamada) {
        exec(c, caso.sql);
      } else {
        PgResult r(PQexec(c.handle(), caso.sql));
        ASSERT_EQ(PQresultStatus(r.get()), PGRES_COMMAND_OK);
      }
      confere(c, 2);
      // Blocks and prepared writes the reset dropped are made again.
      EXPECT_NO_THROW(exec(c, "BEGIN UPDATE dbt.item SET qtd = 3 WHERE id = 1; END;"));
      EXPECT_EQ(exec(c, "UPDATE dbt.item SET qtd = :Q WHERE id = 2", {{"Q", Value(4)}}), 1);
    }
  }
}

// The host's session, attached: the layer marks it once it is set up and gives back what it had
// then. RESET ALL keeps the role; after DISCARD ALL the role cannot be enabled again without
// the set-up, so every statement fails loudly until the session is set up anew.
TEST_F(SessionReset, AnAttachedSessionGetsItsSettingsBackOrEveryStatementFails) {
  PGconn* host = PQconnectdb(varno::test::conninfo("SUPERVISOR", varno::test::password("SUPERVISOR")).c_str());
  ASSERT_EQ(PQstatus(host), CONNECTION_OK);
  // The host sets its session up before it hands it over (the role came with the login).
  PgResult nls(PQexec(host, "SELECT varno.set_nls_parameters(), varno_pkg_varno.set_empresa(3)"));
  ASSERT_EQ(PQresultStatus(nls.get()), PGRES_TUPLES_OK);
  Connection c("DoHost");
  c.attach(host);
  confere(c, 3);
  PgResult reset(PQexec(host, "RESET ALL"));
  confere(c, 3);

  PgResult discard(PQexec(host, "DISCARD ALL"));
  for (int vez = 0; vez < 2; ++vez) {
    try {
      scalar(c, "SELECT 1 FROM DUAL");
      ADD_FAILURE() << "a statement ran without the application role";
    } catch (const DbError& e) {
      EXPECT_NE(std::string(e.what()).find("DISCARD ALL ou RESET ALL"), std::string::npos) << e.what();
    }
  }
  // Set up again by its owner, the session works as before.
  c.afterConnect = [](Connection& k) { configura(k, 3); };
  confere(c, 3);
  // Detached, the host's session gets its own application name back.
  c.detach();
  PgResult nome(PQexec(host, "SELECT current_setting('application_name')"));
  EXPECT_EQ(std::string(PQgetvalue(nome.get(), 0, 0)), "");
  PQfinish(host);
}
