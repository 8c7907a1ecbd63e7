// Writing through the dataset and its UpdateSql inside one transaction against bare libpq
// in the same run, alternating, so that each ratio compares like with like:
// - 10,000 inserts: rows appended and posted to a cached query, then applyUpdates;
//   the bare figure is PQexecPrepared of the same INSERT, row after row ("vs_libpq_prepared"),
//   and PQexecParams of it unprepared ("vs_libpq_params");
// - 10,000 updates of rows read before: each row edited and posted, then applyUpdates;
//   bare: PQexecPrepared of the same UPDATE;
// - the same inserts posted one by one without cached updates (each post writes at once);
// - what a savepoint around each statement costs (the Oracle behaviour of a failed statement
//   inside a transaction), measured on bare libpq with savepoint, statement and release sent
//   together: the layer takes one for a run of writes instead.
//
// Needs a server: VARNO_BENCH_CONNINFO (libpq conninfo), as bench_platform_db; bench/run
// starts one.
#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <cstdlib>
#include <string>

#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/db/Transacao.h"
#include "platform/db/UpdateSql.h"

using namespace varno;

namespace {

constexpr int kRows = 10000;
constexpr const char* kInsertPg = "INSERT INTO bench_write (id, nome, valor) VALUES ($1, $2, $3)";
constexpr const char* kUpdatePg = "UPDATE bench_upd SET nome = $2, valor = $3 WHERE id = $1";

// Wall time, and the client's own processor time (what the layer adds, whatever the server does).
struct Clock {
  struct time_point {
    std::chrono::steady_clock::time_point wall;
    double cpu;
  };
  static time_point now() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return {std::chrono::steady_clock::now(), static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9};
  }
};
double seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b.wall - a.wall).count(); }
double cpuSeconds(Clock::time_point a, Clock::time_point b) { return b.cpu - a.cpu; }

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
    ok = simple("CREATE TEMP TABLE bench_write (id numeric PRIMARY KEY, nome varchar(40), valor numeric)") &&
         simple("CREATE TEMP TABLE bench_upd AS SELECT g::numeric AS id, ('PRODUTO ' || g)::varchar(40) AS nome, "
                "(g * 1.5)::numeric AS valor FROM generate_series(1, 10000) g") &&
         simple("ALTER TABLE bench_upd ADD PRIMARY KEY (id)") && simple("ANALYZE bench_upd");
    PQclear(PQprepare(pg, "ins", kInsertPg, 3, nullptr));
    PQclear(PQprepare(pg, "upd", kUpdatePg, 3, nullptr));
    conn.attach(pg);
  }
  ~Server() {
    conn.detach();
    PQfinish(pg);
  }
  bool simple(const char* sql) {
    PGresult* r = PQexec(pg, sql);
    const bool good = PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK;
    if (!good) std::fprintf(stderr, "bench_platform_db_write: %s", PQresultErrorMessage(r));
    PQclear(r);
    return good;
  }
};

Server& server() {
  static Server s;
  return s;
}

// ---- bare libpq: the values formatted as text, one statement a row

enum class Bare { Params, Prepared, PreparedWithSavepoint };

void insertsLibpq(Server& s, Bare how) {
  s.simple("BEGIN");
  char id[16], valor[32];
  for (int i = 0; i < kRows; ++i) {
    std::snprintf(id, sizeof id, "%d", i);
    std::snprintf(valor, sizeof valor, "%d.25", i);
    const char* v[3] = {id, "PRODUTO DE TESTE", valor};
    if (how == Bare::PreparedWithSavepoint) {
      PQenterPipelineMode(s.pg);
      PQsendQueryParams(s.pg, "SAVEPOINT s", 0, nullptr, nullptr, nullptr, nullptr, 0);
      PQsendQueryPrepared(s.pg, "ins", 3, v, nullptr, nullptr, 0);
      PQsendQueryParams(s.pg, "RELEASE SAVEPOINT s", 0, nullptr, nullptr, nullptr, nullptr, 0);
      PQpipelineSync(s.pg);
      for (;;) {
        PGresult* r = PQgetResult(s.pg);
        if (!r) continue;
        const auto st = PQresultStatus(r);
        if (st == PGRES_FATAL_ERROR) std::fprintf(stderr, "%s", PQresultErrorMessage(r));
        PQclear(r);
        if (st == PGRES_PIPELINE_SYNC) break;
      }
      PQexitPipelineMode(s.pg);
      continue;
    }
    PGresult* r = how == Bare::Prepared ? PQexecPrepared(s.pg, "ins", 3, v, nullptr, nullptr, 0)
                                        : PQexecParams(s.pg, kInsertPg, 3, nullptr, v, nullptr, nullptr, 0);
    if (PQresultStatus(r) != PGRES_COMMAND_OK) std::fprintf(stderr, "%s", PQresultErrorMessage(r));
    PQclear(r);
  }
  s.simple("ROLLBACK");
}

void updatesLibpq(Server& s) {
  s.simple("BEGIN");
  char id[16], nome[48], valor[32];
  for (int i = 1; i <= kRows; ++i) {
    std::snprintf(id, sizeof id, "%d", i);
    std::snprintf(nome, sizeof nome, "PRODUTO ALTERADO %d", i);
    std::snprintf(valor, sizeof valor, "%d.75", i);
    const char* v[3] = {id, nome, valor};
    PGresult* r = PQexecPrepared(s.pg, "upd", 3, v, nullptr, nullptr, 0);
    if (PQresultStatus(r) != PGRES_COMMAND_OK || std::string(PQcmdTuples(r)) != "1")
      std::fprintf(stderr, "update: %s", PQresultErrorMessage(r));
    PQclear(r);
  }
  s.simple("ROLLBACK");
}

// ---- the layer, as a screen writes rows

struct Writer {
  db::UpdateSql upd;
  db::Query q;
  explicit Writer(Server& s, const char* select) : q(s.conn) {
    upd.insertSql().setText("INSERT INTO bench_write (id, nome, valor) VALUES (:ID, :NOME, :VALOR)");
    upd.modifySql().setText("UPDATE bench_upd SET nome = :NOME, valor = :VALOR WHERE id = :OLD_ID");
    q.sql().setText(select);
    q.setUpdateObject(&upd);
  }
};

// Rows appended to a cached query (the record editor's way), then stored in one transaction.
void insertsDataset(Server& s, bool cached) {
  Writer w(s, "SELECT id, nome, valor FROM bench_write WHERE 1 = 0");
  w.q.setCachedUpdates(cached);
  w.q.open();
  db::Field& id = w.q.fieldByName("ID");
  db::Field& nome = w.q.fieldByName("NOME");
  db::Field& valor = w.q.fieldByName("VALOR");
  db::Transacao t(s.conn);
  for (int i = 0; i < kRows; ++i) {
    w.q.append();
    id.setAsFloat(i);
    nome.setAsString("PRODUTO DE TESTE");
    valor.setAsFloat(i + 0.25);
    w.q.post();
  }
  if (cached) w.q.applyUpdates();
  t.rollback();
}

// The rows are read before the clock starts (reading is bench_platform_db's part).
struct UpdateRun {
  Writer w;
  explicit UpdateRun(Server& s) : w(s, "SELECT id, nome, valor FROM bench_upd ORDER BY id") {
    w.q.setCachedUpdates(true);
    w.q.open();
  }
  void run(Server& s) {
    db::Field& nome = w.q.fieldByName("NOME");
    db::Field& valor = w.q.fieldByName("VALOR");
    char text[48];
    int i = 0;
    for (w.q.first(); !w.q.eof(); w.q.next()) {
      ++i;
      w.q.edit();
      std::snprintf(text, sizeof text, "PRODUTO ALTERADO %d", i);
      nome.setAsString(text);
      valor.setAsFloat(i + 0.75);
      w.q.post();
    }
    db::Transacao t(s.conn);
    w.q.applyUpdates();
    t.rollback();
  }
};

void BM_Inserts_Dataset_vs_Libpq(benchmark::State& st) {
  auto& s = server();
  if (!s.ok) return st.SkipWithError("no server");
  double params = 0, prepared = 0, cached = 0, posted = 0, savepoint = 0, cpuPrepared = 0, cpuCached = 0;
  for (auto _ : st) {
    auto a = Clock::now();
    insertsLibpq(s, Bare::Prepared);
    auto b = Clock::now();
    insertsDataset(s, true);
    auto c = Clock::now();
    insertsLibpq(s, Bare::Params);
    auto d = Clock::now();
    insertsDataset(s, false);
    auto e = Clock::now();
    insertsLibpq(s, Bare::PreparedWithSavepoint);
    auto f = Clock::now();
    prepared += seconds(a, b);
    cached += seconds(b, c);
    cpuPrepared += cpuSeconds(a, b);
    cpuCached += cpuSeconds(b, c);
    params += seconds(c, d);
    posted += seconds(d, e);
    savepoint += seconds(e, f);
  }
  const double n = static_cast<double>(st.iterations()) * kRows;
  st.counters["cached_vs_libpq_prepared"] = cached / prepared;
  st.counters["cached_vs_libpq_params"] = cached / params;
  st.counters["posted_vs_libpq_prepared"] = posted / prepared;
  st.counters["libpq_prepared_us"] = prepared / n * 1e6;
  st.counters["client_cpu_us_libpq_prepared"] = cpuPrepared / n * 1e6;
  st.counters["client_cpu_us_cached"] = cpuCached / n * 1e6;
  // What the Oracle behaviour would cost with a savepoint around each statement.
  st.counters["savepoint_each_us"] = (savepoint - prepared) / n * 1e6;
  st.counters["savepoint_each_vs_libpq_prepared"] = savepoint / prepared;
}
BENCHMARK(BM_Inserts_Dataset_vs_Libpq)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_Updates_Dataset_vs_Libpq(benchmark::State& st) {
  auto& s = server();
  if (!s.ok) return st.SkipWithError("no server");
  double prepared = 0, cached = 0, cpuPrepared = 0, cpuCached = 0;
  for (auto _ : st) {
    st.PauseTiming();
    UpdateRun u(s);
    st.ResumeTiming();
    auto a = Clock::now();
    updatesLibpq(s);
    auto b = Clock::now();
    u.run(s);
    auto c = Clock::now();
    prepared += seconds(a, b);
    cached += seconds(b, c);
    cpuPrepared += cpuSeconds(a, b);
    cpuCached += cpuSeconds(b, c);
  }
  const double n = static_cast<double>(st.iterations()) * kRows;
  st.counters["cached_vs_libpq_prepared"] = cached / prepared;
  st.counters["libpq_prepared_us"] = prepared / n * 1e6;
  st.counters["client_cpu_us_libpq_prepared"] = cpuPrepared / n * 1e6;
  st.counters["client_cpu_us_cached"] = cpuCached / n * 1e6;
}
BENCHMARK(BM_Updates_Dataset_vs_Libpq)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
