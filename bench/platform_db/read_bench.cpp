// Reading a result set through db::Query against a plain libpq loop over the same
// rows, in the same run; and the cost of the SQL pipeline (parameters and
// translation), first time and cached.
//
// Needs a server: VARNO_BENCH_CONNINFO (libpq conninfo; empty means libpq's PG*
// environment variables). With the test cluster of scripts/test running:
//   VARNO_BENCH_CONNINFO="host=$VARNO_PGHOST port=$VARNO_PGPORT dbname=varno_template \
//     user=ADMIN password=..." build/bench/platform_db/bench_platform_db
#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/db/Connection.h"
#include "platform/db/Param.h"
#include "platform/db/Query.h"
#include "platform/db/SqlTranslator.h"

using namespace varno;

namespace {

constexpr const char* kSelect =
    "SELECT id, codigo_cliente, valor_total, peso, desconto, nome_cliente, cidade, situacao, "
    "data_emissao, data_entrega FROM bench_rows ORDER BY id";

struct Server {
  PGconn* pg = nullptr;
  db::Connection conn{"Data_Base"};
  bool ok = false;

  Server() {
    const char* ci = std::getenv("VARNO_BENCH_CONNINFO");
    pg = PQconnectdb(ci ? ci : "");
    if (PQstatus(pg) != CONNECTION_OK) {
      std::fprintf(stderr, "bench_platform_db: no server (%s)\n", PQerrorMessage(pg));
      return;
    }
    PGresult* r = PQexec(pg,
                         "CREATE TEMP TABLE bench_rows AS SELECT g::numeric AS id, (g % 5000)::numeric AS codigo_cliente, "
                         "round((g * 1.37)::numeric, 2) AS valor_total, round((g % 977 * 0.731)::numeric, 3) AS peso, "
                         "(g % 7)::numeric AS desconto, ('CLIENTE DE TESTE NUMERO ' || g)::varchar(60) AS nome_cliente, "
                         "('CIDADE ' || (g % 300))::varchar(40) AS cidade, (CASE WHEN g % 3 = 0 THEN 'F' ELSE 'A' END)::varchar(1) AS situacao, "
                         "(timestamp '2024-01-01' + (g % 365) * interval '1 day') AS data_emissao, "
                         "(timestamp '2024-01-01 08:30' + (g % 365) * interval '1 day') AS data_entrega "
                         "FROM generate_series(1, 100000) g");
    ok = PQresultStatus(r) == PGRES_COMMAND_OK;
    PQclear(r);
    r = PQexec(pg, "CREATE TEMP TABLE bench_one AS SELECT g::numeric AS id, 1::numeric AS peso FROM generate_series(1, 10) g");
    if (!ok) std::fprintf(stderr, "bench_platform_db: %s\n", PQresultErrorMessage(r));
    PQclear(r);
    conn.attach(pg);
  }
  ~Server() {
    conn.detach();
    PQfinish(pg);
  }
};

Server& server() {
  static Server s;
  return s;
}

// The plain loop: one statement, every value read and converted.
double readLibpq(PGconn* pg) {
  double sum = 0;
  size_t chars = 0;
  PGresult* r = PQexecParams(pg, kSelect, 0, nullptr, nullptr, nullptr, nullptr, 0);
  const int rows = PQntuples(r);
  for (int i = 0; i < rows; ++i) {
    for (int c = 0; c < 5; ++c) sum += std::strtod(PQgetvalue(r, i, c), nullptr);
    for (int c = 5; c < 10; ++c) chars += std::string(PQgetvalue(r, i, c), static_cast<size_t>(PQgetlength(r, i, c))).size();
  }
  PQclear(r);
  return sum + static_cast<double>(chars);
}

// The same through a query, as a screen reads it: open, walk, typed getters.
double readQuery(db::Connection& c) {
  db::Query q(c);
  q.sql().setText(kSelect);
  q.open();
  double sum = 0;
  size_t chars = 0;
  db::Field* f[10];
  for (int i = 0; i < 10; ++i) f[i] = &q.field(i);
  for (q.first(); !q.eof(); q.next()) {
    for (int k = 0; k < 5; ++k) sum += f[k]->asFloat();
    for (int k = 5; k < 8; ++k) chars += f[k]->asString().size();
    for (int k = 8; k < 10; ++k) sum += f[k]->asDateTime().days;
  }
  return sum + static_cast<double>(chars);
}

void BM_ReadPlainLibpq(benchmark::State& st) {
  auto& s = server();
  if (!s.ok) return st.SkipWithError("no server");
  for (auto _ : st) benchmark::DoNotOptimize(readLibpq(s.pg));
  st.SetItemsProcessed(st.iterations() * 100000);
}
BENCHMARK(BM_ReadPlainLibpq)->Unit(benchmark::kMillisecond);

void BM_ReadQuery(benchmark::State& st) {
  auto& s = server();
  if (!s.ok) return st.SkipWithError("no server");
  for (auto _ : st) benchmark::DoNotOptimize(readQuery(s.conn));
  st.SetItemsProcessed(st.iterations() * 100000);
}
BENCHMARK(BM_ReadQuery)->Unit(benchmark::kMillisecond);

// Both in each iteration; "ratio" is Query time over libpq time (goal: at most 1.5).
void BM_ReadRatio(benchmark::State& st) {
  auto& s = server();
  if (!s.ok) return st.SkipWithError("no server");
  double tq = 0, tl = 0;
  for (auto _ : st) {
    auto a = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(readLibpq(s.pg));
    auto b = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(readQuery(s.conn));
    auto c = std::chrono::steady_clock::now();
    tl += std::chrono::duration<double>(b - a).count();
    tq += std::chrono::duration<double>(c - b).count();
  }
  st.counters["ratio"] = tq / tl;
}
BENCHMARK(BM_ReadRatio)->Unit(benchmark::kMillisecond)->Iterations(10);

// One small statement on its own (autocommit) and inside an open transaction,
// where a savepoint surrounds it so that a failure leaves the transaction usable.
void BM_StatementAutocommit(benchmark::State& st) {
  auto& s = server();
  if (!s.ok) return st.SkipWithError("no server");
  for (auto _ : st) benchmark::DoNotOptimize(db::exec(s.conn, "UPDATE bench_one SET peso = peso WHERE id = :ID", {{"ID", db::Value(7)}}));
}
BENCHMARK(BM_StatementAutocommit)->Unit(benchmark::kMicrosecond);

void BM_StatementInTransaction(benchmark::State& st) {
  auto& s = server();
  if (!s.ok) return st.SkipWithError("no server");
  s.conn.startTransaction();
  for (auto _ : st) benchmark::DoNotOptimize(db::exec(s.conn, "UPDATE bench_one SET peso = peso WHERE id = :ID", {{"ID", db::Value(7)}}));
  s.conn.rollback();
}
BENCHMARK(BM_StatementInTransaction)->Unit(benchmark::kMicrosecond)->Iterations(50);

const std::string kOrderSql =
    "SELECT P.SEQUENCIAL_PEDIDO, P.DATA_EMISSAO, C.RAZAO_SOCIAL, P.VALOR_TOTAL FROM VARNO_VEN.PEDIDO P, "
    "VARNO_FIN.CLIENTE C WHERE C.CODIGO_CLIENTE = P.CODIGO_CLIENTE AND P.CODIGO_EMPRESA = :EMPRESA "
    "AND P.DATA_EMISSAO BETWEEN :DATA AND :DATA_FINAL /*FILTRO_PEDIDO*/ ORDER BY P.SEQUENCIAL_PEDIDO";

// A query whose text does not change: the translated text is looked up once per text.
void BM_PipelineCached(benchmark::State& st) {
  db::ParsedSql p = db::parseSqlParams(kOrderSql);
  db::translateSql(p.text);
  for (auto _ : st) benchmark::DoNotOptimize(&db::translateSql(p.text));
}
BENCHMARK(BM_PipelineCached);

// A text seen for the first time: parameters found, then translated.
void BM_PipelineFirstTime(benchmark::State& st) {
  long n = 0;
  for (auto _ : st) {
    std::string sql = kOrderSql + " -- " + std::to_string(++n);
    db::ParsedSql p = db::parseSqlParams(sql);
    benchmark::DoNotOptimize(&db::translateSql(p.text));
  }
}
BENCHMARK(BM_PipelineFirstTime);

}  // namespace

BENCHMARK_MAIN();
