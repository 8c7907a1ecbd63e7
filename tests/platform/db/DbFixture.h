/*
 * Creates the test schema once per process and gives each test the same rows and two open
 * sessions. SetUp() builds the tables, resets the rows, then opens `db` with the session set-up as
 * its hook and `other` without it. Tests write through `db` and look through `other`, so
 * uncommitted work stays invisible to seen() and count().
 */
#pragma once
// Test tables of the database layer and a fixture with an own "Data_Base" session.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "TestDb.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"

namespace dbtest {

// An empty password means "look up the one belonging to this user", so an empty password itself
// cannot be tried through this function.
inline std::vector<std::string> paramLines(const std::string& user = "ADMIN", const std::string& password = "") {
  return {"SERVER NAME=" + varno::test::host() + ":" + varno::test::port(),
          "DATABASE NAME=" + varno::test::databaseName(), "USER NAME=" + user,
          "PASSWORD=" + (password.empty() ? varno::test::password(user) : password)};
}

inline void createTables() {
  // As a static of an inline function, the flag is shared by all the test sources linked into one
  // program. The CREATE statements have no IF NOT EXISTS, so the database must not hold these
  // schemas when the program starts.
  static bool done = false;
  if (done) return;
  done = true;
  varno::test::superExec(R"(
    CREATE SCHEMA dbt;
    CREATE TABLE dbt.item (
      id numeric PRIMARY KEY,
      nome varchar(40),
      valor numeric,
      data timestamp,
      obs text,
      foto bytea,
      qtd integer,
      grupo numeric);
    CREATE TABLE dbt.grupo (grupo numeric PRIMARY KEY, descricao varchar(30));
    CREATE FUNCTION dbt.falha(t text) RETURNS integer LANGUAGE plpgsql AS $$
    BEGIN RAISE EXCEPTION '%', t; END $$;
    CREATE PROCEDURE dbt.atualiza(p_codigo numeric, INOUT p_atualizou numeric, p_empresa numeric)
      LANGUAGE plpgsql AS $$
    BEGIN
      UPDATE dbt.item SET qtd = p_empresa WHERE id = p_codigo;
      p_atualizou := CASE WHEN FOUND THEN 1 ELSE 0 END;
    END $$;
    CREATE FUNCTION dbt.soma(a numeric, b numeric) RETURNS numeric LANGUAGE sql AS $$ SELECT a + b $$;
    CREATE SCHEMA dbt_pkg;
    CREATE PROCEDURE dbt_pkg.partes(p_total numeric, OUT p_metade numeric, OUT p_texto varchar)
      LANGUAGE plpgsql AS $$ BEGIN p_metade := p_total / 2; p_texto := 'ok'; END $$;
    GRANT USAGE ON SCHEMA dbt, dbt_pkg TO PUBLIC;
    GRANT EXECUTE ON ALL PROCEDURES IN SCHEMA dbt_pkg TO PUBLIC;
    GRANT ALL ON ALL TABLES IN SCHEMA dbt TO PUBLIC;
    GRANT EXECUTE ON ALL FUNCTIONS IN SCHEMA dbt TO PUBLIC;
  )");
}

inline void resetRows() {
  // Tests rely on these exact rows: ids 1 to 3, with the date and quantity NULL in row 3 only.
  // Columns not listed, obs and foto, are NULL throughout.
  varno::test::superExec(R"(
    TRUNCATE dbt.item, dbt.grupo;
    INSERT INTO dbt.grupo VALUES (1, 'Bovinos'), (2, 'Suínos');
    INSERT INTO dbt.item (id, nome, valor, data, qtd, grupo) VALUES
      (1, 'Alcatra', 10.5, '2026-01-02 10:20:30', 5, 1),
      (2, 'Picanha', 55.25, '2026-01-03', 7, 1),
      (3, 'Lombo', 20, NULL, NULL, 2);
  )");
}

// The session set-up the library runs on its own connections: the application role and the
// date format.
inline void setUpSession(varno::db::Connection& c) {
  varno::db::exec(c, "SET ROLE VARNO_USER IDENTIFIED BY " + varno::test::password("VARNO_USER"));
  varno::db::exec(c, "BEGIN VARNO.SET_NLS_PARAMETERS; END;");
}

class DbTest : public ::testing::Test {
 protected:
  void SetUp() override {
    createTables();
    resetRows();
    db = std::make_unique<varno::db::Connection>("Data_Base");
    db->setParamLines(paramLines());
    // The hook must be set before open(), which is what runs it.
    db->afterConnect = setUpSession;
    db->open();
    other = std::make_unique<varno::db::Connection>("Outra");
    other->setParamLines(paramLines("SUPERVISOR"));
    other->open();
  }
  void TearDown() override {
    other.reset();
    db.reset();
  }
  // What a second session sees (committed work only).
  varno::db::Value seen(const std::string& sql) { return varno::db::scalar(*other, sql); }
  // The condition is pasted into the SQL as it stands; without one, all rows are counted.
  double count(const std::string& where = "") {
    return seen("SELECT COUNT(*) FROM dbt.item" + (where.empty() ? "" : " WHERE " + where)).asFloat();
  }

  std::unique_ptr<varno::db::Connection> db;
  std::unique_ptr<varno::db::Connection> other;
};

}  // namespace dbtest
