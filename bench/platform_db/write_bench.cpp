// Writing through db::Query inside one transaction against raw libpq in the same run:
// 10,000 inserts. The layer keeps a savepoint around each statement (a failing one leaves
// the transaction usable) and sends savepoint, statement and release in one round trip.
// "ratio" is Query time over raw libpq time (goal: at most 1.3); "ratio_prepared" is
// Query time over a prepared libpq statement.
//
// Needs a server: VARNO_BENCH_CONNINFO (libpq conninfo), as bench_platform_db.
#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/db/Transacao.h"

using namespace varno;

namespace {

constexpr int kRows = 10000;
constexpr const char* kInsertPg = "INSERT INTO bench_write (id, nome, valor) VALUES ($1, $2, $3)";
constexpr const char* kInsertOracle = "INSERT INTO bench_write (id, nome, valor) VALUES (:ID, :NOME, :VALOR)";

struct Server {
  PGconn* pg = nullptr;
  db::Connection conn{"Data_Base"};
  bool ok = false;

  Server() {
    const char* ci = std::getenv("VARNO_BENCH_CONNINFO");
    pg = PQconnectdb(ci ? ci : "");
    if (PQstatus(pg) != CONNECTION_OK) {
      std::fprintf(stderr, "bench_platform_db_write: no server (%s)\n", PQerrorMessage(pg));
      return;
    }
    PGresult* r = PQexec(pg, "CREATE TEMP TABLE bench_write (id numeric, nome varchar(40), valor numeric)");
    ok = PQresultStatus(r) == PGRES_COMMAND_OK;
    if (!ok) std::fprintf(stderr, "bench_platform_db_write: %s\n", PQresultErrorMessage(r));
    PQclear(r);
    r = PQprepare(pg, "ins", kInsertPg, 3, nullptr);
    PQclear(r);
    conn.attach(pg);
  }
  ~Server() {
    conn.detach();
    PQfinish(pg);
  }
  void simple(const char* sql) { PQclear(PQexec(pg, sql)); }
};

Server& server() {
  static Server s;
  return s;
}

void insertsLibpq(Server& s, bool prepared) {
  s.simple("BEGIN");
  char id[16], valor[32];
  for (int i = 0; i < kRows; ++i) {
    std::snprintf(id, sizeof id, "%d", i);
    std::snprintf(valor, sizeof valor, "%d.25", i);
    const char* v[3] = {id, "PRODUTO DE TESTE", valor};
    PGresult* r = prepared ? PQexecPrepared(s.pg, "ins", 3, v, nullptr, nullptr, 0)
                           : PQexecParams(s.pg, kInsertPg, 3, nullptr, v, nullptr, nullptr, 0);
    if (PQresultStatus(r) != PGRES_COMMAND_OK) std::fprintf(stderr, "%s", PQresultErrorMessage(r));
    PQclear(r);
  }
  s.simple("ROLLBACK");
}

// As a screen writes rows: one query, its parameters set for each row.
void insertsQuery(Server& s) {
  db::Transacao t(s.conn);
  db::Query q(s.conn);
  q.sql().setText(kInsertOracle);
  db::Param& id = q.paramByName("ID");
  db::Param& nome = q.paramByName("NOME");
  db::Param& valor = q.paramByName("VALOR");
  for (int i = 0; i < kRows; ++i) {
    id.setAsFloat(i);
    nome.setAsString("PRODUTO DE TESTE");
    valor.setAsFloat(i + 0.25);
    q.execSql();
  }
  t.rollback();
}

void BM_InsertsPlainLibpq(benchmark::State& st) {
  auto& s = server();
  if (!s.ok) return st.SkipWithError("no server");
  for (auto _ : st) insertsLibpq(s, false);
  st.SetItemsProcessed(st.iterations() * kRows);
}
BENCHMARK(BM_InsertsPlainLibpq)->Unit(benchmark::kMillisecond);

void BM_InsertsPreparedLibpq(benchmark::State& st) {
  auto& s = server();
  if (!s.ok) return st.SkipWithError("no server");
  for (auto _ : st) insertsLibpq(s, true);
  st.SetItemsProcessed(st.iterations() * kRows);
}
BENCHMARK(BM_InsertsPreparedLibpq)->Unit(benchmark::kMillisecond);

void BM_InsertsQuery(benchmark::State& st) {
  auto& s = server();
  if (!s.ok) return st.SkipWithError("no server");
  for (auto _ : st) insertsQuery(s);
  st.SetItemsProcessed(st.iterations() * kRows);
}
BENCHMARK(BM_InsertsQuery)->Unit(benchmark::kMillisecond);

// The three in each iteration, alternating, so that the ratios compare like with like.
void BM_InsertsRatio(benchmark::State& st) {
  auto& s = server();
  if (!s.ok) return st.SkipWithError("no server");
  double tl = 0, tp = 0, tq = 0;
  for (auto _ : st) {
    auto a = std::chrono::steady_clock::now();
    insertsLibpq(s, false);
    auto b = std::chrono::steady_clock::now();
    insertsLibpq(s, true);
    auto c = std::chrono::steady_clock::now();
    insertsQuery(s);
    auto d = std::chrono::steady_clock::now();
    tl += std::chrono::duration<double>(b - a).count();
    tp += std::chrono::duration<double>(c - b).count();
    tq += std::chrono::duration<double>(d - c).count();
  }
  st.counters["ratio"] = tq / tl;
  st.counters["ratio_prepared"] = tq / tp;
}
BENCHMARK(BM_InsertsRatio)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
