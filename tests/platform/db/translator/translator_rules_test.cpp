// Text output of each translation rule. Inputs are what db::Query hands over: ":name"
// already turned into "$n" and "::" into ":".
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/db/SqlTranslator.h"

using varno::db::BindType;
using varno::db::isPlsqlBlock;
using varno::db::SqlTranslateError;
using varno::db::translateBlock;
using varno::db::translateSql;

namespace {

// One row of the table for plain SQL text. The table can stay constant because rows hold only
// pointers to string literals, and new behaviour is covered by adding a row rather than a test.
struct Case {
  // Never checked, only printed when the row fails. The test names themselves end in the row's
  // index, so this text is what leads back to the row.
  const char* rule;
  // Written in the form that reaches translateSql: parameters are already "$1" and a colon can
  // stand only inside a literal, as in 'HH24:MI'. A bare colon outside a literal is an error,
  // which the refusal table covers.
  const char* in;
  // The whole expected text, compared character by character, so layout counts. A run of blanks
  // shrinks to one, blanks just inside parentheses go, and a line break before a clause such as
  // ORDER BY stays. An expression without an alias gets its own source as a quoted name,
  // lower-cased with the blanks between its tokens removed and its literals lower-cased too:
  // "nvl(a, 0) + 1" is named "nvl(a,0)+1". A plain column such as t.b gets no alias.
  const char* out;
};

// Oracle's SYSDATE holds whole seconds and has one value throughout a statement. Hence the
// truncation to the second and statement_timestamp(), which does not move while the statement
// runs. The cast gives back a date type that still carries the time of day.
const char* const SYSDATE = "CAST(date_trunc('second', statement_timestamp()) AS oracle.date)";
// Inside a block the expression reads clock_timestamp() instead. The whole block runs under a
// single CALL, so statement_timestamp() would stay at the start of that CALL for every statement
// in it, while SYSDATE in PL/SQL moves on.
const char* const BLOCK_SYSDATE = "CAST(date_trunc('second', clock_timestamp()) AS oracle.date)";

// Expands the markers in an expected text, in its own copy of the string. Each loop searches from
// the start again after a replacement and ends because neither expression contains a marker.
std::string sub(std::string s) {
  // test tables write the SYSDATE expression as @SYSDATE@
  for (size_t p; (p = s.find("@SYSDATE@")) != std::string::npos;) s.replace(p, 9, SYSDATE);
  // The two markers cannot be confused: "@SYSDATE@" needs the @ directly before the S, and here a
  // B stands between them, so the loop above leaves this marker whole. The 10 is the marker's
  // length, as the 9 above is that of the shorter one, and both must change along with the marker
  // text.
  for (size_t p; (p = s.find("@BSYSDATE@")) != std::string::npos;) s.replace(p, 10, BLOCK_SYSDATE);
  return s;
}

// Has no state of its own. It gives the table tests a suite name and the parameter type that
// GetParam returns.
class Rule : public ::testing::TestWithParam<Case> {};

// Runs once for each row, so one failing rule does not hide the others. An exception from
// translateSql is not caught here, and the test framework reports it as a failure of that row.
TEST_P(Rule, Translates) {
  const Case& c = GetParam();
  // Only the expected side goes through sub, so a marker left in the translator's own output would
  // show up as a difference.
  EXPECT_EQ(translateSql(c.in), sub(c.out)) << c.rule;
}

// ROWNUM counts from 1 before any sort, while LIMIT applies after it. So "rownum < 11" becomes
// LIMIT 10, and with an ORDER BY the limited query moves into a subquery that is sorted outside. A
// limit worked out as 4/2 is rounded down and kept at 0 or more, since LIMIT rejects negative
// values. 4 / 2 is written 4 / 2.0 because PostgreSQL cuts whole-number division: 1/24 of a day
// would be 0. In one inserted row the first mention of a sequence draws its value, even when
// written as currval, and later mentions read it.
const Case kCases[] = {
    // plain text passes with its parameters, literals and quoted names
    {"plain", "select * from varno.varno_session where name like '*BDE*%' order by n_value",
     "select * from varno.varno_session where name like '*BDE*%' order by n_value"},
    {"params kept", "SELECT RAMO_ATIVIDADE FROM VARNO_FIS.EMPRESA  WHERE CODIGO_EMPRESA = $1 ",
     "SELECT RAMO_ATIVIDADE FROM VARNO_FIS.EMPRESA WHERE CODIGO_EMPRESA = $1"},
    {"colon halved from \"::\" stays in its literal", "SELECT TO_CHAR(SYSDATE, 'HH24:MI') H FROM DUAL",
     "SELECT TO_CHAR(@SYSDATE@, 'HH24:MI') AS H FROM DUAL"},
    {"literal colon stays in the literal", "select 'a:b', '--x', '/*y*/' from dual",
     "select 'a:b' AS \"'a:b'\", '--x' AS \"'--x'\", '/*y*/' AS \"'/*y*/'\" from dual"},
    {"quote inside literal", "select 'd''agua' x from dual", "select 'd''agua' AS x from dual"},
    {"comments dropped", "SELECT /*PRG #4760*/ * FROM DUAL -- tail\n", "SELECT * FROM DUAL"},
    {"comment keeps the tokens apart", "select a/*x*/from dual", "select a from dual"},
    {"comment-only text", "/* inserido para permitir alterar */", ""},
    {"trailing semicolon", "select 1 from dual;", "select 1 AS \"1\" from dual"},
    {"quoted upper-case names fold to lower case, others keep their case",
     "select user \"USER\", SYSDATE \"Data\", NOME \"Razão Social\", X \"RAZÃO\" from dual",
     "select CAST(session_user AS varchar) AS \"user\", @SYSDATE@ AS \"Data\", NOME AS \"Razão Social\", X AS "
     "\"RAZÃO\" from dual"},
    {"quoted order by", "SELECT * FROM (select a from t) X\n/* Clausula ORDER BY */\nORDER BY \"CODIGO\" ASC /* ORDER ASC */",
     "SELECT * FROM (select a from t) X\nORDER BY \"codigo\" ASC"},
    {"alias that is a keyword here", "SELECT SYS_CONTEXT('USERENV','SESSION_USER') SESSION_USER, t.a b, case when 1 = 1 then 2 end c FROM DUAL t",
     "SELECT SYS_CONTEXT('USERENV', 'SESSION_USER') AS SESSION_USER, t.a AS b, case when 1 = 1 then 2 end AS c FROM DUAL t"},
    {"columns keep their names, expressions get Oracle's", "select distinct a, t.b, x as y, count(*) from t",
     "select distinct a, t.b, x as y, count(*) AS \"count(*)\" from t"},
    {"rowid", "SELECT ROWID, C.ROWID, NOME FROM T C WHERE C.ROWID = $1 AND ROWID <> $2",
     "SELECT CAST(ctid AS text) AS rowid, CAST(c.ctid AS text) AS rowid, NOME FROM T C WHERE c.ctid = $1 AND ctid <> $2"},
    // sequences
    {"nextval", "SELECT VARNO_FIN.SQ_CIDADE.NEXTVAL SEQUENCIAL FROM DUAL",
     "SELECT nextval('varno_fin.sq_cidade') AS SEQUENCIAL FROM DUAL"},
    {"currval", "select sq_x.currval from dual", "select currval('sq_x') from dual"},
    {"nextval in values", "insert into t (id, u) values (VARNO.SQ_PREFERENCIA_USUARIO.NEXTVAL, USER)",
     "insert into t(id, u) values (nextval('varno.sq_preferencia_usuario'), CAST(session_user AS varchar))"},
    {"one value a row: the first mention draws it, the others read it",
     "insert into t (a, b, c, d) values (s.currval, (s.nextval), q.nextval, s.NEXTVAL + q.currval)",
     "insert into t(a, b, c, d) values (nextval('s'), (currval('s')), nextval('q'), currval('s') + currval('q'))"},
    {"NVL and DECODE: a number beside a column or a text takes its type",
     "select nvl(a, -007), nvl(b, 0.5), nvl($1, 0), nvl(null, 1), decode(c, 1, 'um', 2, 0.50, 3), "
     "decode(c, 1, d, 2.5), decode(c, 1, 2, 3) from t",
     "select COALESCE(a, '-7') AS \"nvl(a,-007)\", COALESCE(b, 0.5) AS \"nvl(b,0.5)\", COALESCE($1, 0) AS \"nvl($1,0)\", "
     "COALESCE(null, 1) AS \"nvl(null,1)\", (CASE WHEN (c) IS NOT DISTINCT FROM (1) THEN 'um' WHEN (c) IS NOT DISTINCT "
     "FROM (2) THEN '.5' ELSE '3' END) AS \"decode(c,1,'um',2,0.50,3)\", (CASE WHEN (c) IS NOT DISTINCT FROM (1) THEN d "
     "ELSE 2.5 END) AS \"decode(c,1,d,2.5)\", (CASE WHEN (c) IS NOT DISTINCT FROM (1) THEN 2 ELSE 3 END) AS "
     "\"decode(c,1,2,3)\" from t"},
    {"NEXTVAL over a UNION in a subquery",
     "insert into t (id, a) select s.nextval, x.* from (select a from u union all select null from dual) x",
     "insert into t(id, a) select nextval('s'), x.* from (select a from u union all select null from dual) x"},
    {"ROWNUM with a number worked out from numbers", "select a from t where rownum <= 4/2 and b = 1",
     "select a from t WHERE b = 1 LIMIT GREATEST(CAST(FLOOR(4 / 2.0) AS bigint), 0)"},
    // clock and session
    {"sysdate", "SELECT SYSDATE \"Data\" FROM DUAL", "SELECT @SYSDATE@ AS \"Data\" FROM DUAL"},
    {"sysdate arithmetic", "select 1 from t where d BETWEEN trunc(SYSDATE) - 3 AND trunc(SYSDATE) ",
     "select 1 AS \"1\" from t where d BETWEEN trunc(@SYSDATE@) - 3 AND trunc(@SYSDATE@)"},
    {"user", "select user \"USER\" from dual", "select CAST(session_user AS varchar) AS \"user\" from dual"},
    {"uid", "select uid \"CODIGO_USER\" from dual",
     "select (SELECT CAST(oid AS integer) FROM pg_catalog.pg_roles WHERE rolname = session_user) AS \"codigo_user\" "
     "from dual"},
    {"column named like a function stays", "select t.user_x, t.sysdate_ok from t", "select t.user_x, t.sysdate_ok from t"},
    // package calls
    {"package function without parentheses", "select VARNO.PKG_VARNO.Get_Empresa EMPRESA from dual",
     "select varno_pkg_varno.get_empresa() AS EMPRESA from dual"},
    {"package function in a condition",
     "SELECT LOGOTIPO FROM VARNO_FIS.EMPRESA WHERE CODIGO_EMPRESA = VARNO.PKG_VARNO.GET_EMPRESA",
     "SELECT LOGOTIPO FROM VARNO_FIS.EMPRESA WHERE CODIGO_EMPRESA = varno_pkg_varno.get_empresa()"},
    {"package call with arguments", "select varno.pkg_erro.mensagem_erro($1) mensagem from dual",
     "select varno_pkg_erro.mensagem_erro($1) AS mensagem from dual"},
    {"three-part column stays", "select VARNO_VEN.PEDIDO.SEQUENCIAL_PEDIDO from VARNO_VEN.PEDIDO",
     "select VARNO_VEN.PEDIDO.SEQUENCIAL_PEDIDO from VARNO_VEN.PEDIDO"},
    {"nvl", "SELECT NVL(varno.pkg_varno.get_NO_INSERT,0) NO_INSERT from DUAL",
     "SELECT COALESCE(varno_pkg_varno.get_no_insert(), '0') AS NO_INSERT from DUAL"},
    // functions
    {"decode", "update p set a = DECODE($1, 1, $2, a)",
     "update p set a = (CASE WHEN ($1) IS NOT DISTINCT FROM (1) THEN $2 ELSE a END)"},
    {"decode without default", "select decode(x, 'A', 1, 'B', 2) from t",
     "select (CASE WHEN (x) IS NOT DISTINCT FROM ('A') THEN 1 WHEN (x) IS NOT DISTINCT FROM ('B') THEN 2 END) AS "
     "\"decode(x,'a',1,'b',2)\" from t"},
    {"orafce functions stay", "select to_date('01/02/2024', 'DD-MM-YYYY'), add_months(d, 1), to_char(d, 'DD/MM/YYYY') from t",
     "select to_date('01/02/2024', 'DD-MM-YYYY') AS \"to_date('01/02/2024','dd-mm-yyyy')\", add_months(d, 1) AS "
     "\"add_months(d,1)\", to_char(d, 'DD/MM/YYYY') AS \"to_char(d,'dd/mm/yyyy')\" from t"},
    // ||
    {"concat", "select 'a' || x || 'b' c from t",
     "select NULLIF(pg_catalog.concat('a', public.varno_text(x), 'b'), '') AS c from t"},
    {"concat with params", "WHERE Upper(\"NOME\") LIKE '%' || $1 || '%'",
     "WHERE Upper(\"nome\") LIKE NULLIF(pg_catalog.concat('%', CAST($1 AS text), '%'), '')"},
    {"concat operands with arithmetic", "select a + 1 || f(b) * 2 || t.c - 1 from t",
     "select NULLIF(pg_catalog.concat(public.varno_text(a + 1), public.varno_text(f(b) * 2), public.varno_text(t.c)), '') "
     "- 1 AS \"a+1||f(b)*2||t.c-1\" from t"},
    {"concat with a sign", "select -1 || 'x', 2 * -3 || 'y', 'z' || -4 from dual",
     "select NULLIF(pg_catalog.concat(public.varno_text(- 1), 'x'), '') AS \"-1||'x'\", "
     "NULLIF(pg_catalog.concat(public.varno_text(2 * - 3), 'y'), '') AS \"2*-3||'y'\", "
     "NULLIF(pg_catalog.concat('z', public.varno_text(- 4)), '') AS \"'z'||-4\" from dual"},
    {"concat inside a call and with CASE", "select upper(a || case when b = 1 then 'x' end) from t",
     "select upper(NULLIF(pg_catalog.concat(public.varno_text(a), public.varno_text(case when b = 1 then 'x' end)), '')) "
     "AS \"upper(a||casewhenb=1then'x'end)\" from t"},
    // set operators, delete, links, table()
    {"minus", "select a from t minus select a from u", "select a from t EXCEPT select a from u"},
    {"delete without from", "delete varno.varno_session where name like '*BDE*%'",
     "delete FROM varno.varno_session where name like '*BDE*%'"},
    {"delete with from", "DELETE FROM VARNO.CLAUSULA_IN WHERE CHAVE = $1", "DELETE FROM VARNO.CLAUSULA_IN WHERE CHAVE = $1"},
    {"delete clausula_in", "DELETE VARNO.CLAUSULA_IN WHERE CHAVE = $1", "DELETE FROM VARNO.CLAUSULA_IN WHERE CHAVE = $1"},
    {"database link", "select a from varno.t@central x, u@lnk.world where x.a = u.a",
     "select a from varno.t x, u where x.a = u.a"},
    {"table()", "select * from TABLE(VARNO_VEN.PKG_TABELA_PRECO.PPL_TABELA_PRECO($1, $2)) p",
     "select * from varno_ven_pkg_tabela_preco.ppl_tabela_preco($1, $2) p"},
    // subqueries in FROM
    {"alias-less subquery", "SELECT * FROM ( select a from t ) WHERE a = $1",
     "SELECT * FROM (select a from t) _sq1 WHERE a = $1"},
    {"aliased subquery", "SELECT T.*  FROM (select a from t) T ", "SELECT T.* FROM (select a from t) T"},
    {"search dialog wrapper", "SELECT * FROM (\nselect a from t\n)\n/* Clausula WHERE */\n/* Clausula ORDER BY */",
     "SELECT * FROM (select a from t) _sq1"},
    {"nested alias-less subqueries", "select * from (select * from (select 1 a from dual)) , (select 2 b from dual)",
     "select * from (select * from (select 1 AS a from dual) _sq1) _sq2, (select 2 AS b from dual) _sq3"},
    // ROWNUM
    {"rownum = 1", "select tipo from h where c = $1 and ROWNUM = 1", "select tipo from h WHERE c = $1 LIMIT 1"},
    {"rownum <= n", "select a from t where rownum <= 1", "select a from t LIMIT 1"},
    {"rownum < n", "select a from t where x = 1 and rownum < 11 and y = 2", "select a from t WHERE x = 1 AND y = 2 LIMIT 10"},
    {"rownum with parameter", "select a from t where rownum <= $1", "select a from t LIMIT $1"},
    {"rownum over an ordered subquery",
     "SELECT TIPO FROM (SELECT TIPO FROM H WHERE C = $1 ORDER BY DATA DESC, ID DESC) WHERE ROWNUM = 1",
     "SELECT TIPO FROM (SELECT TIPO FROM H WHERE C = $1 ORDER BY DATA DESC, ID DESC) _sq1 LIMIT 1"},
    {"rownum in a subquery", "select a from t where b = (select c from u where rownum = 1)",
     "select a from t where b = (select c from u LIMIT 1)"},
    {"rownum before order by: the limit first, then the sort",
     "select t.a, b x from t where c = 1 and rownum <= 5 order by t.a desc, x, 2 nulls first",
     "SELECT * FROM (SELECT t.a, b AS x from t WHERE c = 1 LIMIT 5) varno_rownum ORDER BY a desc, x, 2 nulls first"},
    {"rownum before order by on an expression of the list", "select nvl(a, 0) + 1, b from t where rownum <= 3 order by nvl(a, 0) + 1",
     "SELECT * FROM (SELECT COALESCE(a, '0') + 1 AS \"nvl(a,0)+1\", b from t LIMIT 3) varno_rownum ORDER BY 1"},
    {"rownum before order by under select *", "select * from t where rownum = 1 order by b for update",
     "SELECT * FROM (SELECT * from t LIMIT 1 for update) varno_rownum ORDER BY b"},
    {"rownum before distinct", "select distinct a from t where rownum <= 5",
     "SELECT DISTINCT * FROM (SELECT a from t LIMIT 5) varno_rownum"},
    {"rownum before order by in a subquery", "select * from (select a from t where rownum <= 3 order by a) x where x.a > 1",
     "select * from (SELECT * FROM (SELECT a from t LIMIT 3) varno_rownum ORDER BY a) x where x.a > 1"},
    {"rownum in the branches of a union",
     "SELECT CODIGO_CLIENTE_1 CODIGO_CLIENTE, 1 COLUNA FROM D WHERE P = $1 AND CODIGO_CLIENTE_1 IS NOT NULL AND ROWNUM = 1 "
     "UNION ALL SELECT CODIGO_CLIENTE_2, 2 FROM D WHERE P = $1 AND CODIGO_CLIENTE_2 IS NOT NULL AND ROWNUM = 1",
     "(SELECT CODIGO_CLIENTE_1 AS CODIGO_CLIENTE, 1 AS COLUNA FROM D WHERE P = $1 AND CODIGO_CLIENTE_1 IS NOT NULL LIMIT 1) "
     "UNION ALL (SELECT CODIGO_CLIENTE_2, 2 FROM D WHERE P = $1 AND CODIGO_CLIENTE_2 IS NOT NULL LIMIT 1)"},
    {"rownum in the select list", "select x.*, rownum - 1 num_linha from (select a from t order by a) x",
     "select x.*, row_number() OVER () - 1 AS num_linha from (select a from t order by a) x"},
    {"rownum before for update", "select a from t where rownum = 1 for update", "select a from t LIMIT 1 for update"},
    // (+)
    {"outer join",
     "select a.x, b.y from ta a, tb b where a.id = b.id(+) and a.k = 1",
     "select a.x, b.y from ta a LEFT JOIN tb b ON (a.id = b.id) WHERE a.k = 1"},
    {"outer join with a constant and two inner tables",
     "select * from ta a, tb b, tc c where a.id = b.id and c.id (+) = a.cid and c.tipo(+) = 'X'",
     "select * from ta a CROSS JOIN tb b LEFT JOIN tc c ON (c.id = a.cid) AND (c.tipo = 'X') WHERE a.id = b.id"},
    {"chained outer joins keep their order",
     "select * from tc c, ta a, tb b where b.id(+) = c.bid and c.aid(+) = a.id",
     "select * from ta a LEFT JOIN tc c ON (c.aid = a.id) LEFT JOIN tb b ON (b.id = c.bid)"},
    {"outer join leaves no WHERE and keeps the tail",
     "select a.x, count(b.y) n from ta a, tb b where a.id = b.id(+) group by a.x order by 1",
     "select a.x, count(b.y) AS n from ta a LEFT JOIN tb b ON (a.id = b.id) group by a.x order by 1"},
    {"outer join in a subquery of an update",
     "update ta set x = (select max(b.y) from ta a, tb b where a.id = b.id(+) and a.k = ta.k) where k = $1",
     "update ta set x = (select max(b.y) from ta a LEFT JOIN tb b ON (a.id = b.id) WHERE a.k = ta.k) where k = $1"},
    {"outer join with between kept",
     "select * from ta a, tb b where a.id = b.id(+) and a.d between $1 and $2",
     "select * from ta a LEFT JOIN tb b ON (a.id = b.id) WHERE a.d between $1 and $2"},
    // Oracle's remaining semantics
    {"empty literal is NULL", "select a from t where b = '' or c = NVL($1, '')",
     "select a from t where b = NULL or c = COALESCE($1, NULL)"},
    {"REPLACE reads NULL as empty text and gives NULL for nothing left",
     "select replace(replace(a, '-', ''), '', 'x') from t",
     "select NULLIF(replace(NULLIF(replace(a, '-', ''), ''), '', 'x'), '') AS \"replace(replace(a,'-',''),'','x')\" from t"},
    {"REPLACE's two-argument form and values that may be NULL", "update t set a = replace(a, $1), b = replace(b, 'x', c)",
     "update t set a = NULLIF(replace(a, COALESCE($1, ''), ''), ''), b = NULLIF(replace(b, 'x', COALESCE(c, '')), '')"},
    {"text functions give NULL for nothing", "select trim(a) x, ltrim(a, '0') y, rtrim(a) z, substr(a, 2) w, translate(a, 'ab', 'b') v from t",
     "select NULLIF(trim(a), '') AS x, NULLIF(ltrim(a, '0'), '') AS y, NULLIF(rtrim(a), '') AS z, "
     "NULLIF(substr(a, 2), '') AS w, NULLIF(translate(a, 'ab', 'b'), '') AS v from t"},
    {"whole-number arguments take any number", "select lpad(a, 6/2, '0') x, instr(a, 'b', $1) y, add_months(d, n) z, chr(65) w from t",
     "select NULLIF(lpad(a, CAST(trunc(CAST(6 / 2.0 AS numeric)) AS integer), '0'), '') AS x, "
     "instr(a, 'b', CAST(trunc(CAST($1 AS numeric)) AS integer)) AS y, "
     "add_months(d, CAST(trunc(CAST(n AS numeric)) AS integer)) AS z, chr(65) AS w from t"},
    {"the places of ROUND made whole only when they are a number", "select round(a, 4/2) x, trunc(d, 'MM') y, round(b, 2) z from t",
     "select round(a, CAST(trunc(CAST(4 / 2.0 AS numeric)) AS integer)) AS x, trunc(d, 'MM') AS y, round(b, 2) AS z from t"},
    {"GREATEST and LEAST give NULL for a NULL argument", "select greatest(a, 0) x, least(a, b, c) y from t",
     "select public.varno_greatest(a, 0) AS x, public.varno_least(a, b, c) AS y from t"},
    {"empty literal in an insert", "insert into t (a, b) values ('', 'x')", "insert into t(a, b) values (NULL, 'x')"},
    {"a quote inside a literal is no empty literal", "select a from t where b = '''' or c = 'd''agua'",
     "select a from t where b = '''' or c = 'd''agua'"},
    {"whole numbers divide exactly", "select a from t where d >= sysdate - 1/24 and q / 2 > 0.5 and r = 10 / x",
     "select a from t where d >= @SYSDATE@ - 1 / 24.0 and q / 2.0 > 0.5 and r = 10 / CAST(x AS numeric)"},
    {"divisors of any kind divide exactly", "select $1 / $2 a, x / -y * 2 b, x / f(y) c, x / (y + 1) d, x / t.y e from t",
     "select $1 / CAST($2 AS numeric) AS a, x / CAST(- y AS numeric) * 2 AS b, x / CAST(f(y) AS numeric) AS c, "
     "x / CAST((y + 1) AS numeric) AS d, x / CAST(t.y AS numeric) AS e from t"},
    {"decimals and exponents around a division stay", "update t set a = 1.5 / 3e2 where b = 2",
     "update t set a = 1.5 / 3e2 where b = 2"},
    {"doubled quote inside a quoted name", "select a \"A\"\"B\" from t", "select a AS \"a\"\"b\" from t"},
    {"carriage return inside a literal kept", "update t set obs = 'linha 1\r\nlinha 2\r' where a = $1",
     "update t set obs = 'linha 1\r\nlinha 2\r' where a = $1"},
    {"unaliased expressions named as Oracle names them", "select nvl(a, 0), sysdate, a.b, c \"Nome\", 1 + 1 from t a",
     "select COALESCE(a, '0') AS \"nvl(a,0)\", @SYSDATE@ AS \"sysdate\", a.b, c AS \"Nome\", 1 + 1 AS \"1+1\" from t a"},
    {"aliased expressions keep their alias", "select count(*) qtd, max(a) as m, a + b from t",
     "select count(*) AS qtd, max(a) as m, a + b AS \"a+b\" from t"},
    {"count limited by ROWNUM counts the rows the limit lets through",
     "select count(*) from t where a = $1 and rownum = 1",
     "select count(*) AS \"count(*)\" from (SELECT 1 from t WHERE a = $1 LIMIT 1) varno_rownum"},
    {"count(1) limited by ROWNUM <= n", "SELECT COUNT(1) QTD FROM T WHERE ROWNUM <= 5",
     "SELECT COUNT(1) AS QTD FROM (SELECT 1 FROM T LIMIT 5) varno_rownum"},
    // passes unchanged
    {"update dual", "UPDATE DUAL SET DUMMY = DUMMY", "UPDATE DUAL SET DUMMY = DUMMY"},
    {"commit", "COMMIT", "COMMIT"},
    {"filter dialog date literal",
     "SELECT * FROM ( select d from t) X where ( \"DATA\" BETWEEN TO_DATE('01/02/2024', 'DD-MM-YYYY') AND "
     "TO_DATE('29/02/2024', 'DD-MM-YYYY')) and 1 = 0",
     "SELECT * FROM (select d from t) X where (\"data\" BETWEEN TO_DATE('01/02/2024', 'DD-MM-YYYY') AND "
     "TO_DATE('29/02/2024', 'DD-MM-YYYY')) and 1 = 0"},
};

// ValuesIn turns each row into a test of its own, numbered by its place in the table. Inserting a
// row in the middle renumbers those after it, which matters to anyone who filters tests by number.
INSTANTIATE_TEST_SUITE_P(Table, Rule, ::testing::ValuesIn(kCases));

// Constructs that cannot be rewritten fail with a message naming them.
struct Refusal {
  // A text that must make translateSql throw. Most rows are close to a form that does translate,
  // so together with the table above they mark the border of each rule.
  const char* in;
  // Part of the message, matched with its case. It is the construct or the phrase a reader needs
  // to find the cause in the SQL, so rewording a message is free as long as this part survives.
  const char* names;
};

// A suite separate from Rule because its rows have another type and a passing row ends in an
// exception.
class Refuses : public ::testing::TestWithParam<Refusal> {};

// Passes only through the catch. A normal return reaches FAIL, and an exception of another type
// leaves the test and is reported as a failure, so the error type is checked along with its text.
TEST_P(Refuses, NamesTheConstruct) {
  const Refusal& r = GetParam();
  try {
    translateSql(r.in);
    FAIL() << "translated: " << r.in;
  } catch (const SqlTranslateError& e) {
    // A substring search instead of equality lets the message carry more context. The full message
    // is printed when the part is not in it.
    EXPECT_NE(std::string(e.what()).find(r.names), std::string::npos) << e.what();
  }
}

// Several rows follow from how ROWNUM counts. A row gets number 2 only after another has passed as
// number 1, so "rownum = 2" can never match and is no limit. Under OR the other half can let rows
// through, so no LIMIT says the same. "rownum <= 4/2" translates, but "rownum = 4/2" does not,
// because equality is accepted only for a plain 1. With the limit moved into a subquery, ORDER BY
// can use only what the SELECT returns, so sorting by b fails when only a is selected. In the
// "circle" row each table is outer to the other, which leaves none to start the join from.
const Refusal kRefusals[] = {
    {"select a from t where rownum = 2", "ROWNUM = 2"},
    {"select a from t where rownum > 1", "ROWNUM"},
    {"select a, count(*) from t where rownum <= 5 group by a", "GROUP"},
    {"select sum(a) from t where rownum <= 5", "aggregate"},
    {"select a from t union select b from u where rownum = 1 order by 1", "ORDER BY"},
    {"select a from t where a = 1 or rownum = 1", "ROWNUM"},
    {"update t set a = 1 where rownum = 1", "ROWNUM"},
    {"select * from ta a, tb b where a.id = b.id(+) or a.k = 1", "OR"},
    {"select * from ta a, tb b where a.id = id(+)", "without its table alias"},
    {"select * from ta a, tb b where a.id(+) = b.id(+)", "(+)"},
    {"select * from ta a join tb b on a.id = b.id, tc c where c.id(+) = a.id", "JOIN"},
    {"select * from ta a, tb b where (a.id = b.id(+))", "(+)"},
    {"select a from t where x = 1 (+)", "(+)"},
    {"select * from ta a, tb b where a.id = b.id(+) and b.k = a.k(+)", "circle"},
    {"select 'x from dual", "unterminated string"},
    {"select (1 from dual", "parentheses"},
    {"select a from t where b = :x", "colon"},
    {"select a::text from t", "colon"},  // "::" never reaches the server as a cast
    {"BEGIN $1 ::= 1; END;", "colon"},
    {"select 1 from dual; delete t", "more than one statement"},
    {"BEGIN NULL; END;", "block"},
    {"select PKG_VARNO.GET_EMPRESA from dual", "schema"},
    {"select a from t connect by prior a = b", "CONNECT BY"},
    {"set role varno_user", "IDENTIFIED BY"},
    {"select a from t where rownum < b + 1", "ROWNUM compared with something other than a number"},
    {"select a from t where rownum = 4/2", "ROWNUM compared with something other than a number"},
    {"select s.nextval from dual union select 1 from dual", "NEXTVAL in a SELECT with UNION"},
    {"select a from t where rownum <= 3 order by b", "ORDER BY on a column the SELECT does not return (b)"},
    {"select a from t where rownum <= 3 order by f(b)", "ORDER BY on an expression the SELECT does not return (f(b))"},
    {"select replace(a) from t", "REPLACE without two or three arguments"},
};

// The prefix Table can be used again because it has to be unique only within one suite, and this
// one is Refuses.
INSTANTIATE_TEST_SUITE_P(Table, Refuses, ::testing::ValuesIn(kRefusals));

// SET ROLE ... IDENTIFIED BY is never translated to text: the query binds role and password.
TEST(SqlTranslator, SetRoleGivesRoleAndPasswordForBinding) {
  // Local to this test, since parseSetRole returns two values where the tables above compare one
  // text.
  struct Row {
    const char* in;
    // The role comes back in the case it was written in: the first row expects upper case and the
    // others lower case.
    const char* role;
    // The password exactly as it must be bound. Double quotes around it are removed, and what
    // stood between them is kept even if it looks like a semicolon or a comment.
    const char* password;
  };
  // The third row has an unquoted password with blanks, a quote, semicolons and a comment mark in
  // it. Only the last semicolon of the text is taken as the end of the statement. Everything
  // before it belongs to the password, including the two blanks in front of that semicolon, so
  // neither trimming nor dropping comments may come before the split.
  const Row rows[] = {
      {"SET ROLE VARNO_USER IDENTIFIED BY s3cr3t", "VARNO_USER", "s3cr3t"},
      {"set role varno_user identified by \"it's;--x\"", "VARNO_USER", "it's;--x"},
      {"  SET  ROLE\nvarno_user IDENTIFIED   BY pw x'); DELETE t; --  ;", "VARNO_USER", "pw x'); DELETE t; --  "},
  };
  for (const auto& r : rows) {
    // The checks in the loop share their source lines, so this adds the row's input to every
    // failure message.
    SCOPED_TRACE(r.in);
    auto parsed = varno::db::parseSetRole(r.in);
    // A fatal check, because the next lines read through the optional and would have nothing to
    // read if the parse had failed.
    ASSERT_TRUE(parsed.has_value());
    EXPECT_EQ(parsed->role, r.role);
    EXPECT_EQ(parsed->password, r.password);
    // The same text must also be refused by the ordinary path, so that a caller who skips
    // parseSetRole gets an error instead of SQL with the password written into it.
    try {
      translateSql(r.in);
      // Records the failure without leaving the function, so the remaining rows still run. FAIL
      // would return here.
      ADD_FAILURE() << "translated a text with its password";
    } catch (const SqlTranslateError& e) {
      // Error texts tend to end up in logs and dialogs, so the message may not repeat the password
      // it was given.
      EXPECT_EQ(std::string(e.what()).find(r.password), std::string::npos);
    }
  }
  // An empty result is how a caller learns that the text is ordinary SQL and belongs to
  // translateSql.
  EXPECT_FALSE(varno::db::parseSetRole("SELECT 1 FROM DUAL").has_value());
  // SET and ROLE must be two separate words, so a longer word that merely begins with SET is not
  // taken for the statement.
  EXPECT_FALSE(varno::db::parseSetRole("SETROLE x").has_value());
  // The statement is fixed text with two placeholders, so neither value ever becomes part of the
  // SQL. STREQ compares the characters, not the addresses.
  EXPECT_STREQ(varno::db::kEnableRoleSql, "SELECT varno_login.enable_role($1, $2)");
}

// Here no role name stands between ROLE and IDENTIFIED BY. A message about a malformed statement
// would naturally quote the text near the error, and that is where the password is.
TEST(SqlTranslator, PasswordNeverInErrorText) {
  try {
    translateSql("SET ROLE IDENTIFIED BY topsecret");
    FAIL();
  } catch (const SqlTranslateError& e) {
    EXPECT_EQ(std::string(e.what()).find("topsecret"), std::string::npos);
  }
}

// Both references are held while the second call runs, so equal addresses mean that the second
// call found the stored result and did not build an equal string.
TEST(SqlTranslator, CachedResultIsTheSameObject) {
  const std::string& a = translateSql("select SYSDATE from dual");
  // The text is put together at run time in a buffer of its own, which shows that the lookup goes
  // by content and not by the address of the literal.
  const std::string& b = translateSql(std::string("select SYSDATE ") + "from dual");
  EXPECT_EQ(&a, &b);
}

// The second call matters here: if the first one had left an empty or half-built entry behind, the
// second would find it and return without throwing.
TEST(SqlTranslator, FailedTextIsNotCachedAsTranslated) {
  EXPECT_THROW(translateSql("select a from t where rownum > 2"), SqlTranslateError);
  EXPECT_THROW(translateSql("select a from t where rownum > 2"), SqlTranslateError);
}

// The decision rests on the first word after leading blanks and comments, in any case of letters,
// and that word has to be BEGIN or DECLARE.
TEST(SqlTranslator, RecognisesBlocks) {
  EXPECT_TRUE(isPlsqlBlock("BEGIN VARNO.SET_NLS_PARAMETERS; END;"));
  EXPECT_TRUE(isPlsqlBlock("  /* x */ declare v number; begin null; end;"));
  EXPECT_TRUE(isPlsqlBlock("\n-- c\nBegin\n null;\nEnd;"));
  EXPECT_FALSE(isPlsqlBlock("select 1 from dual"));
  // The whole word is compared, so sharing its first five letters with BEGIN is not enough.
  EXPECT_FALSE(isPlsqlBlock("BEGINNING"));
  // The begin inside the comment is skipped with the comment, and the first real word is select.
  EXPECT_FALSE(isPlsqlBlock("/* begin */ select 1 from dual"));
}

// ---------------------------------------------------------------------------------------
// Blocks

std::string bodyOf(const std::string& create) {
  // The opening tag is found by the line break after it and the closing tag by the one before it.
  // Searching from the front for the first and from the back for the second gives the outermost
  // pair.
  auto b = create.find("$varno_blk$\n");
  auto e = create.rfind("\n$varno_blk$");
  // 12 is the length of the opening tag with its line break: 11 characters and one more. It is
  // added to reach the start of the body and taken off again to get its length. The result has no
  // line break at either end.
  return create.substr(b + 12, e - b - 12);
}

// Checks the whole frame once, from signature to call, so that the table of block rules further
// down needs to compare only the inner text.
TEST(Block, ProcedureSignatureAndCall) {
  const auto& t = translateBlock("BEGIN VARNO.PKG_VARNO.SET_EMPRESA($1); END;", {BindType::Numeric});
  // rfind with start position 0 can match only at the very beginning, so a result of 0 means
  // "starts with". The next check uses the same idiom.
  EXPECT_EQ(t.name.rfind("blk_", 0), 0u);
  // A procedure in pg_temp belongs to the session and disappears with it, so another connection
  // has to create its own before calling it. The parameter is INOUT because a block may assign to
  // any bind, and CALL returns the values of INOUT parameters.
  EXPECT_EQ(t.createSql.rfind("CREATE OR REPLACE PROCEDURE pg_temp." + t.name + "(INOUT p1 numeric)\nLANGUAGE plpgsql AS ", 0), 0u)
      << t.createSql;
  // The cast fixes the argument's type, so the call matches the signature without the server
  // having to guess what $1 is.
  EXPECT_EQ(t.callSql, "CALL pg_temp." + t.name + "(CAST($1 AS numeric))");
  // The first line makes a name that is both a column and a variable mean the column, as Oracle
  // does inside SQL. The inner BEGIN and END are the block's own, and the outer pair belongs to
  // the procedure. A bare procedure call becomes PERFORM, because plpgsql has no call statement
  // without a keyword.
  EXPECT_EQ(bodyOf(t.createSql),
            "#variable_conflict use_column\nBEGIN\nBEGIN\nPERFORM varno_pkg_varno.set_empresa(p1);\nEND;\nEND");
  EXPECT_FALSE(t.commits);
}

// The name identifies one created procedure within a session, so two blocks that differ in text or
// in bind types must never share it.
TEST(Block, NameDependsOnTextAndTypes) {
  const auto& a = translateBlock("BEGIN NULL; END;", {});
  const auto& b = translateBlock("BEGIN NULL; END;", {BindType::Text});
  // Differs from the first text only by a second blank. The name follows the text as given, so
  // layout alone is enough to produce another procedure.
  const auto& c = translateBlock("BEGIN NULL;  END;", {});
  EXPECT_NE(a.name, b.name);
  EXPECT_NE(a.name, c.name);
  // Two other blocks were translated in between and the first result is still the same object, so
  // the cache tells entries apart by text and types together.
  EXPECT_EQ(&a, &translateBlock("BEGIN NULL; END;", {}));
  // The block never mentions $1, yet the bind stays in the call. The caller sends its values by
  // position, so the number of parameters has to follow the bind list and not the text.
  EXPECT_EQ(b.callSql, "CALL pg_temp." + b.name + "(CAST($1 AS text))");
}

TEST(Block, BindTypesMapToServerTypes) {
  // The types come from the list alone, in order: p1 is the first entry, whatever the block
  // assigns to it. The integer type widens to bigint.
  const auto& t = translateBlock("BEGIN $1 := $2; $3 := $4; $5 := SYSDATE; END;",
                                 {BindType::Text, BindType::Text, BindType::Integer, BindType::Numeric, BindType::Timestamp});
  // The search text includes both parentheses, so it fails on an extra or missing parameter as
  // well as on a wrong type.
  EXPECT_NE(t.createSql.find("(INOUT p1 text, INOUT p2 text, INOUT p3 bigint, INOUT p4 numeric, INOUT p5 timestamp)"),
            std::string::npos)
      << t.createSql;
  // Again a bind that the block never uses: the signature is built from the list even when the
  // body ignores it.
  const auto& b = translateBlock("BEGIN NULL; END;", {BindType::Bytea});
  EXPECT_NE(b.createSql.find("INOUT p1 bytea"), std::string::npos);
}

// Like Case, with the bind types added, because a block's parameters have to be declared with a
// type before it can be created.
struct BlockCase {
  const char* rule;
  const char* in;
  // One entry for each "$n", the first for $1. Too short a list makes the translation fail, which
  // the refusal table for blocks checks.
  std::vector<BindType> types;
  // May be just a fragment. Some rows leave out the opening BEGIN or the closing END and give only
  // the statements their rule is about.
  const char* inner;  // the translated block, inside the procedure's own BEGIN ... END
};

class BlockRule : public ::testing::TestWithParam<BlockCase> {};

TEST_P(BlockRule, Translates) {
  const BlockCase& c = GetParam();
  // A reference into stored results, which is enough because only its text is read before the test
  // ends.
  const auto& t = translateBlock(c.in, c.types);
  // Only the body is searched, so an expected text cannot match something in the procedure's
  // header by accident.
  std::string body = bodyOf(t.createSql);
  std::string want = sub(c.inner);
  // A substring search, since the procedure's own frame surrounds the block. Both texts are
  // printed in full because the position alone would not show where they differ.
  EXPECT_NE(body.find(want), std::string::npos) << c.rule << "\n--- body:\n" << body << "\n--- wanted:\n" << want;
}

// SQL%ROWCOUNT is saved by GET DIAGNOSTICS directly after the UPDATE, as a later statement would
// overwrite the count, and the assignment then reads the saved variable. SELECT INTO gets STRICT
// because plain plpgsql would set the target to NULL for no row and take the first of several,
// where Oracle raises an error. Without it the NO_DATA_FOUND handler would never run.
// RAISE_APPLICATION_ERROR(-20001, v_msg) keeps its number as the prefix "ORA-20001: ", joined with
// concat, which skips a NULL message instead of making the whole text NULL.
const BlockCase kBlocks[] = {
    {"call without arguments", "BEGIN VARNO.SET_NLS_PARAMETERS; END;", {}, "BEGIN\nPERFORM VARNO.SET_NLS_PARAMETERS();\nEND;"},
    {"package call without arguments", "BEGIN  VARNO_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia;END;", {},
     "BEGIN\nPERFORM varno_fis_pkg_inconsistencia_contabil.grava_inconsistencia();\nEND;"},
    {"delete without from in a block",
     "BEGIN  VARNO_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia;  DELETE VARNO_FIS.INCONSISTENCIA_CONTABILIZACAO;END;",
     {}, "PERFORM varno_fis_pkg_inconsistencia_contabil.zera_inconsistencia();\nDELETE FROM VARNO_FIS.INCONSISTENCIA_CONTABILIZACAO;"},
    {"preference block",
     "BEGIN \n  UPDATE VARNO.PREFERENCIA_USUARIO \n     SET PREFERENCIA = $1 \n   WHERE USERNAME = USER \n     AND FORM = $2; \n"
     " IF SQL%NOTFOUND THEN \n INSERT INTO VARNO.PREFERENCIA_USUARIO (ID_PREFERENCIA_USUARIO, USERNAME, FORM, PREFERENCIA) "
     "VALUES (VARNO.SQ_PREFERENCIA_USUARIO.NEXTVAL, USER, $2, $1); \n END IF; \nEND; ",
     {BindType::Bytea, BindType::Text},
     "UPDATE VARNO.PREFERENCIA_USUARIO\nSET PREFERENCIA = p1\nWHERE USERNAME = CAST(session_user AS varchar)\nAND FORM = p2;\n"
     "IF NOT FOUND THEN\nINSERT INTO VARNO.PREFERENCIA_USUARIO(ID_PREFERENCIA_USUARIO, USERNAME, FORM, PREFERENCIA) "
     "VALUES (nextval('varno.sq_preferencia_usuario'), CAST(session_user AS varchar), p2, p1);\nEND IF;\nEND;"},
    {"output assignment (:= arrives from ::=)", "BEGIN $1 := VARNO_VEN.PKG_PEDIDO.VALIDAR_PEDIDO($2); END;",
     {BindType::Text, BindType::Numeric}, "p1 := varno_ven_pkg_pedido.validar_pedido(p2);"},
    {"raise_application_error",
     "DECLARE\n  v_msg VARCHAR2(4000);\nBEGIN\n  v_msg := VARNO_VEN.PKG_PEDIDO.VALIDAR_PEDIDO($1);\n  IF v_msg IS NOT NULL THEN\n"
     "    RAISE_APPLICATION_ERROR(-20001, v_msg);\n  END IF;\nEND;",
     {BindType::Numeric},
     "DECLARE\n  v_msg text;\nBEGIN\nv_msg := varno_ven_pkg_pedido.validar_pedido(p1);\nIF v_msg IS NOT NULL THEN\n"
     "RAISE EXCEPTION USING MESSAGE = concat('ORA-20001: ', v_msg), ERRCODE = 'P0001';\nEND IF;\nEND;"},
    {"select into is strict", "DECLARE n NUMBER(10); d DATE := SYSDATE; BEGIN SELECT COUNT(*) INTO n FROM t WHERE d > SYSDATE - 1; END;",
     {}, "  n numeric(10);\n  d oracle.date := @BSYSDATE@;\nBEGIN\nSELECT COUNT(*) INTO STRICT n FROM t WHERE d > @BSYSDATE@ - 1;"},
    {"rowcount", "BEGIN UPDATE t SET a = 1; $1 := SQL%ROWCOUNT; COMMIT; END;", {BindType::Numeric},
     "UPDATE t SET a = 1;\nGET DIAGNOSTICS varno_rowcount = ROW_COUNT;\np1 := varno_rowcount;\nCOMMIT;"},
    {"exception handlers",
     "BEGIN SELECT a INTO $1 FROM t WHERE k = $2; EXCEPTION WHEN NO_DATA_FOUND THEN $1 := NULL; WHEN OTHERS THEN RAISE; END;",
     {BindType::Text, BindType::Numeric},
     "SELECT a INTO STRICT p1 FROM t WHERE k = p2;\nEXCEPTION\nWHEN no_data_found THEN\np1 := NULL;\nWHEN others THEN\nRAISE;\nEND;"},
    {"cursor for loop", "BEGIN FOR r IN (SELECT a FROM t WHERE ROWNUM <= 5) LOOP UPDATE u SET b = r.a; END LOOP; END;", {},
     "FOR r IN SELECT a FROM t LIMIT 5 LOOP\nUPDATE u SET b = r.a;\nEND LOOP;"},
    {"replication mode switched off before the error goes on",
     "BEGIN VARNO.PKG_RPL.ENABLE_REPLICATION_MODE; UPDATE VARNO_VEN.ITEM_PEDIDO SET CORTE = $1 WHERE SEQUENCIAL_ITEM_PEDIDO = $2; "
     "VARNO.PKG_RPL.DISABLE_REPLICATION_MODE; EXCEPTION WHEN OTHERS THEN VARNO.PKG_RPL.DISABLE_REPLICATION_MODE; RAISE; END;",
     {BindType::Numeric, BindType::Numeric},
     "BEGIN\nPERFORM varno_pkg_rpl.enable_replication_mode();\nUPDATE VARNO_VEN.ITEM_PEDIDO SET CORTE = p1 WHERE "
     "SEQUENCIAL_ITEM_PEDIDO = p2;\nPERFORM varno_pkg_rpl.disable_replication_mode();\nEXCEPTION\nWHEN others THEN\n"
     "PERFORM varno_pkg_rpl.disable_replication_mode();\nRAISE;\nEND;"},
    {"elsif and concat", "BEGIN IF $1 = 1 THEN $2 := 'a' || $2; ELSIF $1 = 2 THEN NULL; ELSE $2 := NVL($2, 'x'); END IF; END;",
     {BindType::Numeric, BindType::Text},
     "IF p1 = 1 THEN\np2 := NULLIF(pg_catalog.concat('a', public.varno_text(p2)), '');\nELSIF p1 = 2 THEN\nNULL;\nELSE\np2 := COALESCE(p2, 'x');\nEND IF;"},
};

INSTANTIATE_TEST_SUITE_P(Table, BlockRule, ::testing::ValuesIn(kBlocks));

// A block with COMMIT is given in two forms. PostgreSQL accepts COMMIT in a procedure only when
// the CALL is not inside an open transaction block, so a caller that has one open needs the form
// without it.
TEST(Block, CommitKeptOrLeftOut) {
  const auto& t = translateBlock("BEGIN VARNO_VEN.PKG_PEDIDO.ADIANTA_ORDEM_CARREGAMENTO($1); COMMIT; END;", {BindType::Numeric});
  // The flag tells the caller that the two forms differ and that it has to choose between them.
  EXPECT_TRUE(t.commits);
  EXPECT_NE(t.createSql.find("COMMIT;"), std::string::npos);
  EXPECT_EQ(t.createSqlNoCommit.find("COMMIT"), std::string::npos);
  // The suffix "_n" gives the second form a name of its own. Both can then exist in one session
  // without replacing each other, and each call text must go with its own create text.
  EXPECT_NE(t.createSqlNoCommit.find("PROCEDURE pg_temp." + t.name + "_n("), std::string::npos);
  EXPECT_EQ(t.callSqlNoCommit, "CALL pg_temp." + t.name + "_n(CAST($1 AS numeric))");
}

struct BlockRefusal {
  const char* in;
  // Only the number of binds. These refusals do not depend on the types, so every bind is declared
  // as text.
  size_t params;
  const char* names;
};

class BlockRefuses : public ::testing::TestWithParam<BlockRefusal> {};

// Works like the refusal test for plain SQL: a normal return fails, and so does any exception of
// another type.
TEST_P(BlockRefuses, NamesTheConstruct) {
  const BlockRefusal& r = GetParam();
  try {
    // Makes as many text binds as the row asks for. With 0 the list is empty, and any "$n" in the
    // block is then out of range.
    translateBlock(r.in, std::vector<BindType>(r.params, BindType::Text));
    FAIL() << "translated: " << r.in;
  } catch (const SqlTranslateError& e) {
    EXPECT_NE(std::string(e.what()).find(r.names), std::string::npos) << e.what();
  }
}

// "$2" with one bind has no parameter p2 to turn into. A literal containing $varno_blk$ would end
// the quoted procedure body early, since that is the tag around it. A SELECT without INTO has
// nowhere to put its rows inside a procedure. Text after the final END would be a second statement
// outside the block. The error code must be a number written in the block, so one that arrives as
// a bind is refused.
const BlockRefusal kBlockRefusals[] = {
    {"BEGIN $2 := 1; END;", 1, "$2"},
    {"DECLARE e EXCEPTION; BEGIN RAISE e; END;", 0, "exception"},
    {"BEGIN RAISE_APPLICATION_ERROR($1, 'x'); END;", 1, "code"},
    {"BEGIN SELECT a FROM t; END;", 0, "INTO"},
    {"BEGIN GOTO x; END;", 0, "GOTO"},
    {"BEGIN NULL; END; select 1 from dual", 0, "END"},
    {"select 1 from dual", 0, "not a PL/SQL block"},
    {"BEGIN x := '$varno_blk$'; END;", 0, "$varno_blk$"},
    {"DECLARE t MY_TYPE; BEGIN NULL; END;", 0, "MY_TYPE"},
    {"BEGIN IF SQL%ISOPEN THEN NULL; END IF; END;", 0, "SQL%ISOPEN"},
    {"BEGIN NULL; EXCEPTION WHEN OTHERS THEN $1 := SQLCODE; END;", 1, "SQLCODE"},
    {"BEGIN EXECUTE IMMEDIATE 'drop table t'; END;", 0, "EXECUTE"},
};

INSTANTIATE_TEST_SUITE_P(Table, BlockRefuses, ::testing::ValuesIn(kBlockRefusals));

// Any text either translates or fails with SqlTranslateError: never another error, never a
// crash (random sequences of the dialect's words).
TEST(SqlTranslator, ArbitraryTextNeverBreaksTheTranslator) {
  // The 20-digit number is larger than a 64-bit integer can hold, so number handling meets
  // overflow. The line comment carries its own line break, because otherwise it would swallow all
  // the words after it.
  const std::vector<std::string> words = {
      "SELECT", "FROM", "WHERE", "AND", "OR", "ROWNUM", "=", "<=", "<", "1", "99999999999999999999", "(", ")", "(+)",
      ",", ".", "a", "b.c", "t", "x", "NVL", "DECODE", "TABLE", "MINUS", "UNION", "ORDER", "BY", "GROUP", "||", "+",
      "-", "*", "'s'", "\"Q\"", "$1", "$2", "SYSDATE", "USER", "UID", "ROWID", "NEXTVAL", "VARNO.PKG_X.F", "@l", "CASE",
      "WHEN", "THEN", "END", "BETWEEN", "IN", "IS", "NULL", "DELETE", "INSERT", "INTO", "VALUES", "UPDATE", "SET", ";",
      "BEGIN", "DECLARE", "IF", "ELSIF", "ELSE", "LOOP", "FOR", "EXCEPTION", ":=", "COMMIT", "RAISE_APPLICATION_ERROR",
      "SQL%NOTFOUND", "SQL%ROWCOUNT", "/*c*/", "--c\n", "NUMBER", "VARCHAR2(10)"};
  // A fixed seed makes every run try the same texts, so a failure can be repeated. The generator's
  // output is laid down by the C++ standard, and taking remainders directly keeps the sequence the
  // same on every platform, which the library's distributions do not promise.
  std::mt19937 rng(20261217);
  for (int round = 0; round < 20000; ++round) {
    std::string text;
    // Between 1 and 24 words: the remainder is 0 to 23. Short texts reach the checks for a missing
    // next token, longer ones the nested and combined rules.
    int n = 1 + static_cast<int>(rng() % 24);
    // The blank after each word keeps neighbours from merging, so "1" and "a" stay two tokens.
    for (int i = 0; i < n; ++i) text += words[rng() % words.size()] + " ";
    try {
      // The result is ignored, since either outcome is fine. What counts is that nothing other
      // than SqlTranslateError comes out.
      translateSql(text);
    } catch (const SqlTranslateError&) {
    }
    try {
      // Wrapped in BEGIN and END so that the words reach the block rules instead of stopping at
      // the check for a block. Two binds are given because the list contains $1 and $2.
      translateBlock("BEGIN " + text + " END;", {BindType::Text, BindType::Numeric});
    } catch (const SqlTranslateError&) {
    }
  }
}

}  // namespace

// Follows the order of use through a cache of two: after a, b and a again, b is the oldest and c
// pushes it out. Asking for b once more pushes out c, because a was read in between.
TEST(SqlTranslator, TheCacheIsBoundedAndDropsTheLeastRecentlyUsedText) {
  // The capacity is shared by the whole process. The table names used here appear in no other
  // test, so entries left by earlier tests cannot answer these lookups.
  varno::db::setTranslationCacheCapacity(2);
  auto a = varno::db::translatedSql("select a from lru_a");
  // This handle is kept past the entry's removal. It shares ownership of the text, so dropping the
  // entry from the cache does not take the text away from whoever still holds it.
  auto b = varno::db::translatedSql("select b from lru_b");
  EXPECT_EQ(varno::db::translatedSql("select a from lru_a"), a);  // a is now the most recent
  auto c = varno::db::translatedSql("select c from lru_c");        // b leaves
  // The size stays at 2 after three different texts, so the limit holds as soon as the insertion
  // is done.
  EXPECT_EQ(varno::db::translationCacheSize(), 2u);
  EXPECT_EQ(varno::db::translatedSql("select a from lru_a"), a);
  // The comparison is by object and not by text. It is reliable because b is still held, so the
  // new translation cannot have been placed at the same address.
  EXPECT_NE(varno::db::translatedSql("select b from lru_b"), b);  // translated anew
  EXPECT_EQ(*b, "select b from lru_b");                            // a holder keeps its text
  // Makes the cache large again for tests that run later in the same process and compare addresses
  // of stored results. The checks above are all non-fatal, so this line is reached even when one
  // of them fails.
  varno::db::setTranslationCacheCapacity(4096);
}
