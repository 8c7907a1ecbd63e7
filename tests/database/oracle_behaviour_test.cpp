// The Oracle behaviours the server keeps for the system's SQL, checked on a copy of the
// template database (settings that live on a database would be lost in the copy).
#include <gtest/gtest.h>

#include <string>

#include "PgSession.h"

namespace varno::test {
namespace {

// The joined text shows three functions at once: nvl gives "x", decode gives "a", and substr from
// position 0 counts as from 1 and gives "ab", hence "xaab".
TEST(OracleBehaviour, TheSearchPathReachesOrafceOnACopyOfTheTemplate) {
  PgSession s = PgSession::login("ADMIN");
  EXPECT_EQ(s.scalar("SHOW search_path"), "\"$user\", public, oracle, pg_catalog");
  EXPECT_EQ(s.scalar("SELECT nvl(NULL::varchar, 'x') || decode(1, 1, 'a', 'b') || substr('abc', 0, 2) FROM dual"),
            "xaab");
  // One month after 31 January has no matching day, so the result falls on the last day of
  // February, the 29th in the leap year 2024.
  EXPECT_EQ(s.scalar("SELECT to_char(add_months(to_date('31/01/2024', 'DD/MM/YYYY'), 1), 'DD/MM/YYYY')"), "29/02/2024");
}

// PostgreSQL's now() stands still inside a transaction, so both readings are taken between one
// BEGIN and COMMIT to tell the two behaviours apart.
TEST(OracleBehaviour, SysdateIsTheStatementsTimeNotTheTransactionsStart) {
  PgSession s = PgSession::login("ADMIN");
  s.exec("BEGIN");
  std::string first = s.scalar("SELECT to_char(sysdate(), 'YYYY-MM-DD HH24:MI:SS') FROM dual");
  // The readings have a resolution of one second, so the pause must exceed a full second for the
  // two texts to differ. The year-first format makes the text comparison follow time order.
  s.exec("SELECT pg_sleep(1.05)");
  std::string second = s.scalar("SELECT to_char(sysdate(), 'YYYY-MM-DD HH24:MI:SS') FROM dual");
  s.exec("COMMIT");
  EXPECT_LT(first, second);
  // Local time of the server's zone, not GMT.
  EXPECT_EQ(s.scalar("SELECT abs(sysdate() - localtimestamp(0)::oracle.date) < 2.0 / 86400"), "t");
}

// One row of the date table: an SQL expression over d, and the text that its type and value must
// give together.
struct DateCase {
  const char* expression;  // evaluated with D = 10/03/2024 14:30:00
  const char* expected;    // type (oracle.date reads "date") and value
};

class DateArithmetic : public ::testing::TestWithParam<DateCase> {};

// The expression is pasted into the query as SQL, with d supplied by the WITH clause and the
// result named x. Putting pg_typeof before the value makes a result of the wrong type fail even
// when its value is right.
TEST_P(DateArithmetic, WorksInDaysAndKeepsTheDateType) {
  const DateCase& c = GetParam();
  PgSession s = PgSession::login("ADMIN");
  std::string sql = std::string("WITH t AS (SELECT to_date('10/03/2024 14:30:00', 'DD/MM/YYYY HH24:MI:SS') d) ") +
                    "SELECT pg_typeof(x)::text || ' ' || x::text FROM (SELECT " +
                    c.expression + " x FROM t) q";
  PgResult r = s.run(sql);
  ASSERT_TRUE(r.ok) << c.expression << ": " << r.message;
  EXPECT_EQ(r.value(), c.expected) << c.expression;
}

const DateCase kDates[] = {
    {"d + 1", "date 2024-03-11 14:30:00"},
    {"d - 3", "date 2024-03-07 14:30:00"},
    {"d + 0.125", "date 2024-03-10 17:30:00"},
    {"d - 1.5::float8", "date 2024-03-09 02:30:00"},
    {"trunc(d)", "date 2024-03-10 00:00:00"},
    {"trunc(d) - 3", "date 2024-03-07 00:00:00"},
    {"trunc(d - 2)", "date 2024-03-08 00:00:00"},
    {"trunc(d, 'MM')", "date 2024-03-01 00:00:00"},
    {"d - 1 + 1", "date 2024-03-10 14:30:00"},
    {"2 + d", "date 2024-03-12 14:30:00"},
    {"d - trunc(d)", "numeric 0.60416666666666666667"},
    {"trunc(d) - trunc(d - 3)", "numeric 3"},
};

// Each row becomes a test of its own with its own session, so a new case needs only a new row in
// kDates.
INSTANTIATE_TEST_SUITE_P(Cases, DateArithmetic, ::testing::ValuesIn(kDates));

// An ordinary table would keep the updated row locked until the first transaction ends. The first
// session therefore stays open while the second one writes.
TEST(OracleBehaviour, DualTakesTheHarmlessUpdateWithoutLockingIt) {
  PgSession a = PgSession::login("ADMIN");
  PgSession b = PgSession::login("VENDEDOR");
  a.exec("BEGIN");
  PgResult r = a.run("UPDATE DUAL SET DUMMY = DUMMY");
  ASSERT_TRUE(r.ok) << r.message;
  // A second session updating DUAL while the first transaction is open does not wait.
  b.exec("SET lock_timeout = '2s'");
  // With the two-second lock limit a blocked update comes back as an error and fails the test,
  // instead of hanging it for good: the first session commits only further down in this same
  // thread.
  PgResult r2 = b.run("UPDATE DUAL SET DUMMY = DUMMY");
  EXPECT_TRUE(r2.ok) << r2.message;
  a.exec("COMMIT");
  EXPECT_EQ(a.scalar("SELECT dummy FROM dual"), "X");
}

TEST(OracleBehaviour, SessionContextAndSmallFunctions) {
  PgSession s = PgSession::login("VENDEDOR");
  EXPECT_EQ(s.scalar("SELECT sys_context('USERENV', 'SESSION_USER')"), "VENDEDOR");
  // The namespace and the key are in lower case here and in upper case above, and both forms must
  // work.
  EXPECT_EQ(s.scalar("SELECT sys_context('userenv', 'db_name')"), databaseName());
  EXPECT_EQ(s.scalar("SELECT varno.so_numero('12.345.678/0001-90')"), "12345678000190");
  // Text without digits gives NULL and not an empty string, so the NULL flag is checked; read as
  // text, the two would look the same.
  EXPECT_TRUE(s.run("SELECT varno.so_numero('abc')").firstIsNull());
  // The call changes how the session reads dates, so it must come before the next query.
  // '05/04/2024' then means 5 April, day first, and not May 4.
  s.exec("SELECT varno.set_nls_parameters()");
  EXPECT_EQ(s.scalar("SELECT to_char('05/04/2024'::date, 'YYYY-MM-DD')"), "2024-04-05");
}

TEST(OracleBehaviour, TheRegistryCacheStampsItsRowsWhenWritten) {
  PgSession s = PgSession::login("ADMIN");
  // The insert leaves DATA out, so the date found below can only have been filled in by the
  // database.
  s.exec("INSERT INTO VARNO.CACHE_CADASTRO (CNPJ, UF, XML) VALUES ($1, 'GO', '<cStat>111</cStat>')", {"11222333000144"});
  // The window runs from one day ago to the present moment. A row without a date would fail both
  // comparisons and would not be counted.
  EXPECT_EQ(s.scalar("SELECT count(*) FROM VARNO.CACHE_CADASTRO WHERE CNPJ = $1 AND UF = 'GO' "
                     "AND DATA >= sysdate() - 1 AND DATA <= sysdate()",
                     {"11222333000144"}),
            "1");
}

// Every table, view, sequence and routine that the shared layer names, reachable by a plain login.
TEST(SchemaObjects, WhatTheSharedLayerNamesExistsForALogin) {
  // An ordinary login is used on purpose: a missing grant fails here just as a missing object
  // does, which a superuser session would hide.
  PgSession s = PgSession::login("VENDEDOR");
  // The statements are really executed, each in its own transaction, so the delete removes rows
  // and the nextval calls advance their sequences. In the LIKE patterns the asterisks are literal
  // characters and only the final % is a wildcard.
  const char* statements[] = {
      "select * from varno.varno_session where name like '*BDE*%' order by n_value",
      "delete from varno.varno_session where name like '*BDE*%'",
      "SELECT NUMERO, DATA, CARACTER FROM VARNO.CLAUSULA_IN WHERE CHAVE = 1",
      "select i.*, substr(i.descricao_erro, 1, 250) descricao from varno_fis.inconsistencia_contabilizacao i",
      "SELECT * FROM VARNO.CONFIG_VARNO",
      "SELECT ID_PREFERENCIA_USUARIO, USERNAME, FORM, PREFERENCIA FROM VARNO.PREFERENCIA_USUARIO",
      "SELECT nextval('varno.sq_preferencia_usuario')",
      "SELECT CNPJ, UF, XML, DATA FROM VARNO.CACHE_CADASTRO",
      "SELECT RAZAO_SOCIAL, LOGOTIPO, RAMO_ATIVIDADE, CGC FROM VARNO_FIS.EMPRESA",
      "select ativa from varno_ven.entidade",
      "Select Ativa from varno_ven.categoria_pedido",
      "SELECT P.TARA, P.CANCELADO, P.PESO_BRUTO, P.DATA_CRIACAO, C.CONFERE_FATURAMENTO FROM VARNO_PEC.PESAGEM P, "
      "VARNO_PEC.CATEGORIA_PESAGEM C WHERE P.ID_CATEGORIA_PESAGEM = C.ID_CATEGORIA_PESAGEM",
      "SELECT DESABILITAR_PESAGEM_BALANCAO, PERMITE_PESAGEM_MULT_ROMANEIO, FRETE_PADRAO FROM VARNO_VEN.PARAMETROS",
      "SELECT PERMITE_CLIENTE_DEV_ROMANEIO, LIBERA_PEDIDO_SEM_SINTEGRA FROM VARNO_RH.FUNCIONARIO",
      "SELECT ID_CIDADE, CODIGO, DESCRICAO, UF, CODIGO_MUNICIPIO_IBGE FROM VARNO_FIN.CIDADE",
      "SELECT nextval('varno_fin.sq_cidade')",
      "SELECT CEP, LOGRADOURO, CODIGO_CIDADE, BAIRRO FROM VARNO_FIN.CEP",
      "SELECT EDOC_HOST, EDOC_PORTA, EDOC_GRUPO, EDOC_USUARIO, EDOC_SENHA FROM VARNO_NFE.PARAMETROS",
      "SELECT CGC, INSCRICAO_ESTADUAL, UF, NOME_FANTAZIA, TIPO_PESSOA FROM VARNO_FIN.CLIENTE",
      "SELECT ID_HISTORICO_BLOQUEIO, DATA, MOTIVO, TIPO, CODIGO_CLIENTE, USUARIO, TIPO_MOTIVO "
      "FROM VARNO_FIN.HISTORICO_BLOQUEIO_CLIENTE",
      "SELECT nextval('varno_fin.sq_historico_bloqueio_cliente'), nextval('varno_fin.sq_ocorrencia_cliente')",
      "SELECT SEQUENCIAL_OCORRENCIA_CLIENTE, CODIGO_CLIENTE, DATA, TIPO_CONSULTA, TIPO_OCORRENCIA, HISTORICO, "
      "DATA_CRIACAO, USUARIO, ARQUIVO, NOME_ARQUIVO FROM VARNO_FIN.OCORRENCIA_CLIENTE",
      "SELECT SEQUENCIAL_ROMANEIO, SEQUENCIAL_CATEGORIA_PEDIDO, CODIGO_CLIENTE, CODIGO_CLIENTE_REMESSA, CODIGO_EMPRESA, "
      "LOCAL_EXPEDICAO, SITUACAO_SEFAZ_EXPEDICAO, SITUACAO_SEFAZ_REMESSA FROM VARNO_VEN.PEDIDO",
      "SELECT CONSULTA_SIT_CLIENTE_SEFAZ, GERAR_NOTA_REMESSA FROM VARNO_VEN.CATEGORIA_PEDIDO",
      "SELECT R.LOCAL_EXPEDICAO, R.ID_PESAGEM, R.SEQUENCIAL_ROMANEIO_MESTRE FROM VARNO_VEN.ROMANEIO R",
      "SELECT nextval('varno_ven.sq_romaneio')",
      "SELECT SEQUENCIAL_NOTA_SAIDA, SEQUENCIAL_ROMANEIO, SITUACAO FROM VARNO_MAT.NOTA_SAIDA",
      "SELECT SEQUENCIAL_PEDIDO, SEQUENCIAL_ROMANEIO, SEQUENCIAL_ROMANEIO_REENTREGA, SITUACAO "
      "FROM VARNO_VEN.CONTROLE_PEDIDO_ENTREGAS",
      "SELECT ID_MOTIVO_CANCELAMENTO, DESCRICAO FROM VARNO_VEN.MOTIVO_CANCELAMENTO_ROMANEIO",
      "SELECT 1 FROM VARNO_VEN.PERMISSAO_CANCELAR_ROMANEIO PC WHERE PC.CODIGO_EMPRESA = 1 AND PC.USUARIO = USER",
      "SELECT count(*) FROM VARNO_VEN.ROMANEIO_CERTIFICADO",
      "SELECT STATUS FROM VARNO_VEN.SAFETRACE",
      "SELECT CODIGO_MODALIDADE_FRETE, DESCRICAO FROM VARNO_FIS.MODALIDADE_FRETE_NFE",
      "SELECT varno_fro.descricao_equipamento(1)",
      "SELECT varno.permissao_empresa(1), codigo_empresa FROM varno.empresas_permitidas",
      "SELECT varno_pkg_varno.get_empresa(), varno_pkg_varno.get_no_insert(), varno_pkg_varno.get_no_update(), "
      "varno_pkg_varno.get_no_delete()",
      "SELECT varno_pkg_rpl.enable_replication_mode(), varno_pkg_rpl.disable_replication_mode()",
  };
  for (const char* sql : statements) {
    // run() hands an error back where exec() would throw, so one failing statement is reported
    // with its SQL and the rest are still tried. Only success counts: a query that finds no rows
    // passes.
    PgResult r = s.run(sql);
    EXPECT_TRUE(r.ok) << sql << ": " << r.message;
  }
}

}  // namespace
}  // namespace varno::test
