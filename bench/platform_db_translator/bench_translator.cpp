// Cost of translating the system's SQL: the first time (rules applied) and from the cache.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/db/SqlTranslator.h"
#include "platform/db/translate/Block.h"
#include "platform/db/translate/Rules.h"

namespace {

// A list query of the size the screens use, with the constructs the rules rewrite.
const std::string kListSql =
    "SELECT PD.SEQUENCIAL_PEDIDO, PD.NUMERO_PEDIDO, PD.DATA_EMISSAO, CL.RAZAO_SOCIAL, NVL(CL.NOME_FANTAZIA, ' ') FANTASIA,\n"
    "       DECODE(PD.FECHADO, 1, 'FECHADO', 'ABERTO') SITUACAO_PED, R.SEQUENCIAL_ROMANEIO, 'PED-' || PD.NUMERO_PEDIDO CODIGO\n"
    "  FROM VARNO_VEN.PEDIDO PD, VARNO_FIN.CLIENTE CL, VARNO_VEN.ROMANEIO R\n"
    " WHERE CL.CODIGO_CLIENTE = PD.CODIGO_CLIENTE\n"
    "   AND R.SEQUENCIAL_ROMANEIO(+) = PD.SEQUENCIAL_ROMANEIO\n"
    "   AND PD.CODIGO_EMPRESA = VARNO.PKG_VARNO.GET_EMPRESA\n"
    "   AND PD.DATA_EMISSAO BETWEEN $1 AND $2 /*FILTRO_PEDIDO*/\n"
    "   AND PD.DATA_EMISSAO >= TRUNC(SYSDATE) - 30\n"
    "/* Clausula ORDER BY */\n"
    "ORDER BY PD.SEQUENCIAL_PEDIDO";

// The small counterpart of kListSql: one package call and FROM dual, so the fixed cost per
// statement weighs more than the length of the text.
const std::string kShortSql = "select VARNO.PKG_VARNO.Get_Empresa EMPRESA from dual";

// Update-or-insert: the INSERT runs only when the UPDATE touched no row. $1 and $2 each occur
// twice, and in the opposite order in VALUES, so a parameter has to be followed by its number and
// not by its position.
const std::string kBlock =
    "BEGIN \n  UPDATE VARNO.PREFERENCIA_USUARIO \n     SET PREFERENCIA = $1 \n   WHERE USERNAME = USER \n"
    "     AND FORM = $2; \n IF SQL%NOTFOUND THEN \n"
    "   INSERT INTO VARNO.PREFERENCIA_USUARIO (ID_PREFERENCIA_USUARIO, USERNAME, FORM, PREFERENCIA) \n"
    "   VALUES (VARNO.SQ_PREFERENCIA_USUARIO.NEXTVAL, USER, $2, $1); \n END IF; \nEND; ";

// Calls the translation directly instead of translateSql, so every iteration does the whole work
// again.
void FirstTime_ListQuery(benchmark::State& st) {
  for (auto _ : st) benchmark::DoNotOptimize(varno::db::sqlx::translateStatementText(kListSql));
}
BENCHMARK(FirstTime_ListQuery);

void FirstTime_ShortQuery(benchmark::State& st) {
  for (auto _ : st) benchmark::DoNotOptimize(varno::db::sqlx::translateStatementText(kShortSql));
}
BENCHMARK(FirstTime_ShortQuery);

// The 2 matches the block's distinct parameters, $1 and $2, not their four occurrences.
void FirstTime_Block(benchmark::State& st) {
  for (auto _ : st) benchmark::DoNotOptimize(varno::db::sqlx::translateBlockBody(kBlock, 2));
}
BENCHMARK(FirstTime_Block);

void Cached_ListQuery(benchmark::State& st) {
  std::string_view sql = kListSql;
  // Warms the cache before the loop, so that the first translation stays out of the timing.
  varno::db::translateSql(sql);
  // Only the address of the result is taken, so no copy of the translation is timed.
  for (auto _ : st) benchmark::DoNotOptimize(&varno::db::translateSql(sql));
}
BENCHMARK(Cached_ListQuery);
// Four threads look up the same text at once, which shows what sharing the cache costs. Each makes
// its own warming call before the timed loop.
BENCHMARK(Cached_ListQuery)->Threads(4);

void Cached_ShortQuery(benchmark::State& st) {
  std::string_view sql = kShortSql;
  varno::db::translateSql(sql);
  for (auto _ : st) benchmark::DoNotOptimize(&varno::db::translateSql(sql));
}
BENCHMARK(Cached_ShortQuery);

void Cached_Block(benchmark::State& st) {
  // In parameter order: $1 is PREFERENCIA (Bytea), $2 is FORM (Text). The warming call and the
  // timed ones pass the same types.
  std::vector<varno::db::BindType> types{varno::db::BindType::Bytea, varno::db::BindType::Text};
  varno::db::translateBlock(kBlock, types);
  for (auto _ : st) benchmark::DoNotOptimize(&varno::db::translateBlock(kBlock, types));
}
BENCHMARK(Cached_Block);

}  // namespace

BENCHMARK_MAIN();
