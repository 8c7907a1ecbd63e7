// Writing through the dataset and its UpdateSql inside one transaction against bare libpq in
// the same run: 10,000 inserts, and 10,000 updates of rows read before. Every way of writing
// works on one session, in one transaction, each on a table of its own; they take turns every
// 500 rows (the first one turning), so that a busy spell of the machine falls on all alike.
// - inserts: rows appended to a cached query and applied (each 500 applyUpdates, all in one
//   transaction) against PQexecPrepared of the same INSERT row after row ("vs_libpq_prepared")
//   and PQexecParams of it unprepared ("vs_libpq_params"); the same rows posted one by one
//   without cached updates (each post writes at once);
// - updates: each row edited and posted, applied every 500, against PQexecPrepared;
// - bare libpq with a savepoint around each insert, savepoint, statement and release sent
//   together: what the layer sends for every write inside a transaction (a failed statement
//   undoes itself alone and the transaction keeps its locks, as on Oracle), so that
//   "cached_vs_savepoint_each" is what the layer adds over that protocol.
// client_cpu_us_* is the client's own processor time a row (what the layer adds, whatever
// the server and the machine do).
//
// Needs a server: VARNO_BENCH_CONNINFO (libpq conninfo); bench/run starts one.
#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/db/Transacao.h"
#include "platform/db/UpdateSql.h"

using namespace varno;

namespace {

constexpr int kRows = 10000;
constexpr int kChunk = 500;

// Wall time, and the client's own processor time.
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

// The session every writer works on, its tables (per writer: one to insert into, 10,000 rows
// to update) and the layer's connection over it.
struct Session {
  PGconn* pg = nullptr;
  std::unique_ptr<db::Connection> conn;
  bool ok = false;
  Session() {
    const char* ci = std::getenv("VARNO_BENCH_CONNINFO");
    pg = PQconnectdb(ci ? ci : "");
    if (PQstatus(pg) != CONNECTION_OK) {
      std::fprintf(stderr, "bench_platform_db_write: no server (%s)\n", PQerrorMessage(pg));
      return;
    }
    ok = true;
    for (char t = 'a'; t <= 'e'; ++t) {
      const std::string w = std::string("bench_write_") + t, u = std::string("bench_upd_") + t;
      ok = ok && simple("CREATE TEMP TABLE " + w + " (id numeric PRIMARY KEY, nome varchar(40), valor numeric)") &&
           simple("CREATE TEMP TABLE " + u + " AS SELECT g::numeric AS id, ('PRODUTO ' || g)::varchar(40) AS nome, "
                  "(g * 1.5)::numeric AS valor FROM generate_series(1, 10000) g") &&
           simple("ALTER TABLE " + u + " ADD PRIMARY KEY (id)") && simple("ANALYZE " + u);
    }
    conn = std::make_unique<db::Connection>("Data_Base");
    conn->attach(pg);
  }
  ~Session() {
    if (conn) conn->detach();
    PQfinish(pg);
  }
  bool simple(const std::string& sql) {
    PGresult* r = PQexec(pg, sql.c_str());
    const bool good = PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK;
    if (!good) std::fprintf(stderr, "bench_platform_db_write: %s", PQresultErrorMessage(r));
    PQclear(r);
    return good;
  }
  // Untimed, after each pass: no writer pays for the dead rows of the one before.
  void vacuum() {
    for (char t = 'a'; t <= 'e'; ++t) simple(std::string("VACUUM bench_write_") + t + ", bench_upd_" + t);
  }
};

Session& session() {
  static Session s;
  return s;
}

// One way of writing rows [from, to) in the open transaction; timed chunk by chunk.
struct Writer {
  virtual ~Writer() = default;
  virtual void begin() {}
  virtual void rows(int from, int to) = 0;
  virtual void end() {}
  double wall = 0, cpu = 0;
};

// ---- bare libpq: the values formatted as text, one statement a row

enum class Bare { Params, Prepared, PreparedWithSavepoint };

// Savepoint, the prepared statement and release in one round trip, as the layer sends a write
// inside a transaction.
void preparedWithSavepoint(PGconn* pg, const std::string& name, const char* const* v) {
  PQenterPipelineMode(pg);
  PQsendQueryParams(pg, "SAVEPOINT s", 0, nullptr, nullptr, nullptr, nullptr, 0);
  PQsendQueryPrepared(pg, name.c_str(), 3, v, nullptr, nullptr, 0);
  PQsendQueryParams(pg, "RELEASE SAVEPOINT s", 0, nullptr, nullptr, nullptr, nullptr, 0);
  PQpipelineSync(pg);
  for (;;) {
    PGresult* r = PQgetResult(pg);
    if (!r) continue;
    const auto st = PQresultStatus(r);
    if (st == PGRES_FATAL_ERROR) std::fprintf(stderr, "%s", PQresultErrorMessage(r));
    PQclear(r);
    if (st == PGRES_PIPELINE_SYNC) break;
  }
  PQexitPipelineMode(pg);
}

struct BareInserts : Writer {
  Session& s = session();
  Bare how;
  std::string insert, name;
  BareInserts(Bare h, char table) : how(h) {
    insert = std::string("INSERT INTO bench_write_") + table + " (id, nome, valor) VALUES ($1, $2, $3)";
    name = std::string("ins_") + table;
    PQclear(PQprepare(s.pg, name.c_str(), insert.c_str(), 3, nullptr));
  }
  void rows(int from, int to) override {
    char id[16], valor[32];
    for (int i = from; i < to; ++i) {
      std::snprintf(id, sizeof id, "%d", i);
      std::snprintf(valor, sizeof valor, "%d.25", i);
      const char* v[3] = {id, "PRODUTO DE TESTE", valor};
      if (how == Bare::PreparedWithSavepoint) {
        preparedWithSavepoint(s.pg, name, v);
        continue;
      }
      PGresult* r = how == Bare::Prepared ? PQexecPrepared(s.pg, name.c_str(), 3, v, nullptr, nullptr, 0)
                                          : PQexecParams(s.pg, insert.c_str(), 3, nullptr, v, nullptr, nullptr, 0);
      if (PQresultStatus(r) != PGRES_COMMAND_OK) std::fprintf(stderr, "%s", PQresultErrorMessage(r));
      PQclear(r);
    }
  }
};

struct BareUpdates : Writer {
  Session& s = session();
  bool savepoint;
  std::string name;
  BareUpdates(bool sp, char table) : savepoint(sp) {
    name = std::string("upd_") + table;
    const std::string sql = std::string("UPDATE bench_upd_") + table + " SET nome = $2, valor = $3 WHERE id = $1";
    PQclear(PQprepare(s.pg, name.c_str(), sql.c_str(), 3, nullptr));
  }
  void rows(int from, int to) override {
    char id[16], nome[48], valor[32];
    for (int i = from + 1; i <= to; ++i) {
      std::snprintf(id, sizeof id, "%d", i);
      std::snprintf(nome, sizeof nome, "PRODUTO ALTERADO %d", i);
      std::snprintf(valor, sizeof valor, "%d.75", i);
      const char* v[3] = {id, nome, valor};
      if (savepoint) {
        preparedWithSavepoint(s.pg, name, v);
        continue;
      }
      PGresult* r = PQexecPrepared(s.pg, name.c_str(), 3, v, nullptr, nullptr, 0);
      if (PQresultStatus(r) != PGRES_COMMAND_OK || std::string(PQcmdTuples(r)) != "1")
        std::fprintf(stderr, "update: %s", PQresultErrorMessage(r));
      PQclear(r);
    }
  }
};

// ---- the layer, as a screen writes rows

// Rows appended to a query and posted, as the record editors do: cached (applied every chunk)
// or written at each post.
struct LayerInserts : Writer {
  Session& s = session();
  db::UpdateSql upd;
  bool cached;
  std::unique_ptr<db::Query> q;
  LayerInserts(bool c, char table) : cached(c) {
    upd.insertSql().setText(std::string("INSERT INTO bench_write_") + table + " (id, nome, valor) VALUES (:ID, :NOME, :VALOR)");
  }
  void begin() override {
    q = std::make_unique<db::Query>(*s.conn);
    q->sql().setText("SELECT id, nome, valor FROM bench_write_a WHERE 1 = 0");
    q->setUpdateObject(&upd);
    q->setCachedUpdates(cached);
    q->open();
  }
  void rows(int from, int to) override {
    db::Field& id = q->fieldByName("ID");
    db::Field& nome = q->fieldByName("NOME");
    db::Field& valor = q->fieldByName("VALOR");
    for (int i = from; i < to; ++i) {
      q->append();
      id.setAsFloat(i);
      nome.setAsString("PRODUTO DE TESTE");
      valor.setAsFloat(i + 0.25);
      q->post();
    }
    if (cached) q->applyUpdates();
  }
  void end() override { q.reset(); }
};

struct LayerUpdates : Writer {
  Session& s = session();
  db::UpdateSql upd;
  std::unique_ptr<db::Query> q;
  char text[48];
  LayerUpdates() { upd.modifySql().setText("UPDATE bench_upd_b SET nome = :NOME, valor = :VALOR WHERE id = :OLD_ID"); }
  // The rows are read before the clock starts (reading is bench_platform_db's part).
  void read() {
    q = std::make_unique<db::Query>(*s.conn);
    q->sql().setText("SELECT id, nome, valor FROM bench_upd_b ORDER BY id");
    q->setUpdateObject(&upd);
    q->setCachedUpdates(true);
    q->open();
  }
  void rows(int from, int to) override {
    db::Field& nome = q->fieldByName("NOME");
    db::Field& valor = q->fieldByName("VALOR");
    q->setRecNo(from + 1);
    for (int i = from + 1; i <= to; ++i, q->next()) {
      q->edit();
      std::snprintf(text, sizeof text, "PRODUTO ALTERADO %d", i);
      nome.setAsString(text);
      valor.setAsFloat(i + 0.75);
      q->post();
    }
    q->applyUpdates();
  }
};

// One pass of 10,000 rows through every writer in one transaction of the layer, 500 rows each
// in turn.
void pass(const std::vector<Writer*>& ws, int64_t iteration) {
  Session& s = session();
  for (Writer* w : ws) w->begin();
  {
    db::Transacao t(*s.conn);
    const size_t n = ws.size();
    for (int from = 0, chunk = 0; from < kRows; from += kChunk, ++chunk)
      for (size_t k = 0; k < n; ++k) {
        Writer* w = ws[(k + static_cast<size_t>(chunk + iteration)) % n];
        auto a = Clock::now();
        w->rows(from, from + kChunk);
        auto b = Clock::now();
        w->wall += std::chrono::duration<double>(b.wall - a.wall).count();
        w->cpu += b.cpu - a.cpu;
      }
    t.rollback();
  }
  for (Writer* w : ws) w->end();
  s.vacuum();
}

void BM_Inserts_Dataset_vs_Libpq(benchmark::State& st) {
  if (!session().ok) return st.SkipWithError("no server");
  BareInserts prepared(Bare::Prepared, 'a'), params(Bare::Params, 'c'), savepoint(Bare::PreparedWithSavepoint, 'e');
  LayerInserts cached(true, 'b'), posted(false, 'd');
  int64_t iteration = 0;
  for (auto _ : st) pass({&prepared, &cached, &params, &posted, &savepoint}, iteration++);
  const double n = static_cast<double>(st.iterations()) * kRows;
  st.counters["cached_vs_libpq_prepared"] = cached.wall / prepared.wall;
  st.counters["cached_vs_libpq_params"] = cached.wall / params.wall;
  st.counters["posted_vs_libpq_prepared"] = posted.wall / prepared.wall;
  st.counters["libpq_prepared_us"] = prepared.wall / n * 1e6;
  st.counters["client_cpu_us_libpq_prepared"] = prepared.cpu / n * 1e6;
  st.counters["client_cpu_us_cached"] = cached.cpu / n * 1e6;
  // What the savepoint around each statement costs, and the layer over the same protocol.
  st.counters["savepoint_each_us"] = (savepoint.wall - prepared.wall) / n * 1e6;
  st.counters["savepoint_each_vs_libpq_prepared"] = savepoint.wall / prepared.wall;
  st.counters["cached_vs_savepoint_each"] = cached.wall / savepoint.wall;
}
BENCHMARK(BM_Inserts_Dataset_vs_Libpq)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_Updates_Dataset_vs_Libpq(benchmark::State& st) {
  if (!session().ok) return st.SkipWithError("no server");
  BareUpdates prepared(false, 'a'), savepoint(true, 'c');
  LayerUpdates cached;
  int64_t iteration = 0;
  for (auto _ : st) {
    st.PauseTiming();
    cached.read();
    st.ResumeTiming();
    pass({&prepared, &cached, &savepoint}, iteration++);
  }
  const double n = static_cast<double>(st.iterations()) * kRows;
  st.counters["cached_vs_libpq_prepared"] = cached.wall / prepared.wall;
  st.counters["savepoint_each_vs_libpq_prepared"] = savepoint.wall / prepared.wall;
  st.counters["cached_vs_savepoint_each"] = cached.wall / savepoint.wall;
  st.counters["libpq_prepared_us"] = prepared.wall / n * 1e6;
  st.counters["client_cpu_us_libpq_prepared"] = prepared.cpu / n * 1e6;
  st.counters["client_cpu_us_cached"] = cached.cpu / n * 1e6;
}
BENCHMARK(BM_Updates_Dataset_vs_Libpq)->Unit(benchmark::kMillisecond)->Iterations(6);

}  // namespace

BENCHMARK_MAIN();
