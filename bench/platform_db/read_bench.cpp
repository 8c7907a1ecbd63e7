// Reading a result set through db::Query against a plain libpq loop over the same cells, in
// the same run, taking turns; each ratio is the query's time over libpq's ("vs_libpq"):
// - BM_Read_Mixed: 100,000 rows x 10 columns as the order lists hold them: about 30% NULLs,
//   Oracle-style dates (orafce's oracle.date, with and without a time), numbers with
//   decimals, long texts. Four measures, each from the statement on:
//     open        Query::open                    | PQexecParams, the result held
//     typed       + the cursor's typed getters   | + each cell converted (numbers and dates
//                                                |   parsed, texts copied into std::string)
//     every_cell  + valueAt of every cell        | + the same conversions (each side copies
//                   (a grid's way, no cursor)    |   every text once and adds its length)
//     display     + displayTextAt of every cell  | + each cell formatted as shown: numbers
//                   (display formats set)        |   with the pattern's decimals, ',' and
//                                                |   '.', dates dd/mm/yyyy[ hh:mm:ss]
// - BM_Read_Project: the project's earlier bench (100,000 rows, no NULLs): cursor and getters.
// - the SQL pipeline (parameters and translation), first time and cached.
//
// Needs a server: VARNO_BENCH_CONNINFO (libpq conninfo; empty means libpq's PG*
// environment variables); bench/run starts one.
#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/db/Connection.h"
#include "platform/db/Param.h"
#include "platform/db/Query.h"
#include "platform/db/SqlTranslator.h"

using namespace varno;

namespace {

constexpr const char* kSelectProject =
    "SELECT id, codigo_cliente, valor_total, peso, desconto, nome_cliente, cidade, situacao, "
    "data_emissao, data_entrega FROM bench_rows ORDER BY id";
constexpr const char* kSelectMixed =
    "SELECT id, codigo_cliente, valor_total, peso, desconto, nome_cliente, observacao, situacao, "
    "data_emissao, data_entrega FROM bench_mixed ORDER BY id";

using Clock = std::chrono::steady_clock;
double seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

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
    ok = simple("CREATE TEMP TABLE bench_rows AS SELECT g::numeric AS id, (g % 5000)::numeric AS codigo_cliente, "
                "round((g * 1.37)::numeric, 2) AS valor_total, round((g % 977 * 0.731)::numeric, 3) AS peso, "
                "(g % 7)::numeric AS desconto, ('CLIENTE DE TESTE NUMERO ' || g)::varchar(60) AS nome_cliente, "
                "('CIDADE ' || (g % 300))::varchar(40) AS cidade, (CASE WHEN g % 3 = 0 THEN 'F' ELSE 'A' END)::varchar(1) AS situacao, "
                "(timestamp '2024-01-01' + (g % 365) * interval '1 day') AS data_emissao, "
                "(timestamp '2024-01-01 08:30' + (g % 365) * interval '1 day') AS data_entrega "
                "FROM generate_series(1, 100000) g") &&
         // About a third of each nullable column NULL; orafce's date as the order tables have it.
         simple("CREATE TEMP TABLE bench_mixed AS SELECT g::numeric AS id, "
                "(CASE WHEN g % 3 = 0 THEN NULL ELSE g % 5000 END)::numeric AS codigo_cliente, "
                "(CASE WHEN g % 3 = 1 THEN NULL ELSE round((g * 1.37)::numeric, 2) END)::numeric(14,2) AS valor_total, "
                "(CASE WHEN g % 3 = 2 THEN NULL ELSE round((g % 977 * 0.731)::numeric, 3) END)::numeric(12,3) AS peso, "
                "(CASE WHEN g % 4 = 0 THEN NULL ELSE (g % 7) * 0.5 END)::numeric(5,2) AS desconto, "
                "('CLIENTE DE TESTE NUMERO ' || g)::varchar(60) AS nome_cliente, "
                "(CASE WHEN g % 3 = 0 THEN NULL ELSE repeat('Entregar pela manhã, portão lateral ' || g || '. ', 5) END)::varchar(400) AS observacao, "
                "(CASE WHEN g % 3 = 1 THEN NULL WHEN g % 2 = 0 THEN 'F' ELSE 'A' END)::varchar(1) AS situacao, "
                "(date '2024-01-01' + g % 365)::oracle.date AS data_emissao, "
                "(CASE WHEN g % 3 = 2 THEN NULL ELSE timestamp '2024-01-01 08:30' + (g % 365) * interval '1 day' "
                " + (g % 60) * interval '1 minute' END)::oracle.date AS data_entrega "
                "FROM generate_series(1, 100000) g") &&
         simple("CREATE TEMP TABLE bench_one AS SELECT g::numeric AS id, 1::numeric AS peso FROM generate_series(1, 10) g");
    conn.attach(pg);
  }
  ~Server() {
    conn.detach();
    PQfinish(pg);
  }
  bool simple(const char* sql) {
    PGresult* r = PQexec(pg, sql);
    const bool good = PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK;
    if (!good) std::fprintf(stderr, "bench_platform_db: %s", PQresultErrorMessage(r));
    PQclear(r);
    return good;
  }
};

Server& server() {
  static Server s;
  return s;
}

// ---- bare libpq: what a program on libpq alone does to read and show the same cells

// "yyyy-mm-dd[ hh:mm:ss]" to days since 1899-12-30 with the time as a fraction.
double bareDays(const char* s) {
  auto num = [&](int at, int n) {
    int v = 0;
    for (int i = 0; i < n; ++i) v = v * 10 + (s[at + i] - '0');
    return v;
  };
  int y = num(0, 4), m = num(5, 2), d = num(8, 2);
  y -= m <= 2;
  const int era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + static_cast<unsigned>(d) - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  double days = era * 146097.0 + doe - 719468 + 25569;
  if (s[10] == ' ') days += (num(11, 2) * 3600 + num(14, 2) * 60 + num(17, 2)) / 86400.0;
  return days;
}

// A number as a screen shows it: fixed decimals, ',' decimal and '.' thousands; without
// decimals (-1), the shortest form with ',' decimal.
void bareNumberText(std::string& out, double v, int decimals) {
  char buf[64];
  if (decimals < 0) {
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    for (char* p = buf; p < r.ptr; ++p)
      if (*p == '.') *p = ',';
    out.append(buf, r.ptr);
    return;
  }
  auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(v), std::chars_format::fixed, decimals);
  const char* dot = decimals ? static_cast<const char*>(std::memchr(buf, '.', static_cast<size_t>(r.ptr - buf))) : r.ptr;
  const int digits = static_cast<int>(dot - buf);
  if (v < 0) out += '-';
  for (int i = 0; i < digits; ++i) {
    if (i && (digits - i) % 3 == 0) out += '.';
    out += buf[i];
  }
  if (decimals) {
    out += ',';
    out.append(dot + 1, static_cast<size_t>(r.ptr - dot - 1));
  }
}

void bareDateText(std::string& out, const char* s) {
  const char d[] = {s[8], s[9], '/', s[5], s[6], '/', s[0], s[1], s[2], s[3]};
  out.append(d, sizeof d);
  if (s[10] == ' ' && std::strncmp(s + 11, "00:00:00", 8) != 0) out.append(s + 10, 9);
}

enum class Work { Open, Typed, EveryCell, Display };

// Columns of the mixed table: 0-4 numbers, 5-7 texts, 8-9 dates.
const int kDecimals[5] = {-1, -1, 2, 3, 2};

double readLibpq(PGconn* pg, const char* sql, Work w) {
  double sum = 0;
  size_t chars = 0;
  PGresult* r = PQexecParams(pg, sql, 0, nullptr, nullptr, nullptr, nullptr, 0);
  const int rows = PQntuples(r);
  std::string text;
  if (w != Work::Open)
    for (int i = 0; i < rows; ++i) {
      for (int c = 0; c < 10; ++c) {
        if (PQgetisnull(r, i, c)) continue;
        const char* s = PQgetvalue(r, i, c);
        if (c < 5) {
          double d = 0;
          std::from_chars(s, s + PQgetlength(r, i, c), d);
          if (w == Work::Display) {
            text.clear();
            bareNumberText(text, d, kDecimals[c]);
            chars += std::string(text).size();
          } else {
            sum += d;
          }
        } else if (c < 8) {
          chars += std::string(s, static_cast<size_t>(PQgetlength(r, i, c))).size();
        } else if (w == Work::Display) {
          text.clear();
          bareDateText(text, s);
          chars += std::string(text).size();
        } else {
          sum += bareDays(s);
        }
      }
    }
  PQclear(r);
  return sum + static_cast<double>(chars);
}

// The same through a query, as a screen reads it.
double readQuery(db::Connection& conn, const char* sql, Work w) {
  db::Query q(conn);
  q.sql().setText(sql);
  q.open();
  double sum = 0;
  size_t chars = 0;
  db::Field* f[10];
  for (int i = 0; i < 10; ++i) f[i] = &q.field(i);
  switch (w) {
    case Work::Open: break;
    case Work::Typed:
      for (q.first(); !q.eof(); q.next()) {
        for (int k = 0; k < 5; ++k) sum += f[k]->asFloat();
        for (int k = 5; k < 8; ++k) chars += f[k]->asString().size();
        for (int k = 8; k < 10; ++k) sum += f[k]->asDateTime().days;
      }
      break;
    case Work::EveryCell: {
      const int rows = q.recordCount();
      for (int r = 0; r < rows; ++r)
        for (int k = 0; k < 10; ++k) {
          // The value holds its own copy of a text, as the loop over libpq makes one; both sides
          // then add its length.
          const db::Value v = f[k]->valueAt(r);
          switch (v.type()) {
            case db::FieldType::Float: sum += v.asFloat(); break;
            case db::FieldType::DateTime: sum += v.asDateTime().days; break;
            case db::FieldType::String: chars += v.heldText().size(); break;
            default: break;
          }
        }
      break;
    }
    case Work::Display: {
      f[2]->setDisplayFormat("###,##0.00");
      f[3]->setDisplayFormat("###,##0.000");
      f[4]->setDisplayFormat(",0.00");
      f[8]->setDisplayFormat("dd/mm/yyyy");
      const int rows = q.recordCount();
      for (int r = 0; r < rows; ++r)
        for (int k = 0; k < 10; ++k) chars += f[k]->displayTextAt(r).size();
      break;
    }
  }
  return sum + static_cast<double>(chars);
}

void BM_Read_Mixed(benchmark::State& st) {
  auto& s = server();
  if (!s.ok) return st.SkipWithError("no server");
  const Work works[] = {Work::Open, Work::Typed, Work::EveryCell, Work::Display};
  double tl[4] = {}, tq[4] = {};
  // Which side goes first turns from iteration to iteration (neither finds the caches warmed
  // by the other more often).
  int64_t iteration = 0;
  for (auto _ : st) {
    const bool libpqFirst = iteration++ % 2 == 0;
    for (int k = 0; k < 4; ++k)
      for (int side = 0; side < 2; ++side) {
        const bool libpq = (side == 0) == libpqFirst;
        auto a = Clock::now();
        benchmark::DoNotOptimize(libpq ? readLibpq(s.pg, kSelectMixed, works[k]) : readQuery(s.conn, kSelectMixed, works[k]));
        (libpq ? tl : tq)[k] += seconds(a, Clock::now());
      }
  }
  const char* names[] = {"open", "typed", "every_cell", "display"};
  for (int k = 0; k < 4; ++k) st.counters[std::string(names[k]) + "_vs_libpq"] = tq[k] / tl[k];
  st.counters["libpq_open_ms"] = tl[0] / static_cast<double>(st.iterations()) * 1e3;
}
BENCHMARK(BM_Read_Mixed)->Unit(benchmark::kMillisecond)->Iterations(10);

// The project's earlier read bench: the cursor and typed getters over rows without NULLs.
double readLibpqProject(PGconn* pg) {
  double sum = 0;
  size_t chars = 0;
  PGresult* r = PQexecParams(pg, kSelectProject, 0, nullptr, nullptr, nullptr, nullptr, 0);
  const int rows = PQntuples(r);
  for (int i = 0; i < rows; ++i) {
    for (int c = 0; c < 5; ++c) sum += std::strtod(PQgetvalue(r, i, c), nullptr);
    for (int c = 5; c < 8; ++c) chars += std::string(PQgetvalue(r, i, c), static_cast<size_t>(PQgetlength(r, i, c))).size();
    for (int c = 8; c < 10; ++c) sum += bareDays(PQgetvalue(r, i, c));
  }
  PQclear(r);
  return sum + static_cast<double>(chars);
}

void BM_Read_Project(benchmark::State& st) {
  auto& s = server();
  if (!s.ok) return st.SkipWithError("no server");
  double tq = 0, tl = 0;
  int64_t iteration = 0;
  for (auto _ : st) {
    const bool libpqFirst = iteration++ % 2 == 0;
    for (int side = 0; side < 2; ++side) {
      const bool libpq = (side == 0) == libpqFirst;
      auto a = Clock::now();
      benchmark::DoNotOptimize(libpq ? readLibpqProject(s.pg) : readQuery(s.conn, kSelectProject, Work::Typed));
      (libpq ? tl : tq) += seconds(a, Clock::now());
    }
  }
  st.counters["vs_libpq"] = tq / tl;
}
BENCHMARK(BM_Read_Project)->Unit(benchmark::kMillisecond)->Iterations(10);

// One small statement on its own (autocommit) and inside an open transaction, where
// it gets a savepoint of its own so that a failure leaves the transaction usable.
void BM_StatementAutocommit(benchmark::State& st) {
  auto& s = server();
  if (!s.ok) return st.SkipWithError("no server");
  for (auto _ : st) benchmark::DoNotOptimize(db::scalar(s.conn, "SELECT peso FROM bench_one WHERE id = :ID", {{"ID", db::Value(7)}}));
}
BENCHMARK(BM_StatementAutocommit)->Unit(benchmark::kMicrosecond);

void BM_StatementInTransaction(benchmark::State& st) {
  auto& s = server();
  if (!s.ok) return st.SkipWithError("no server");
  s.conn.startTransaction();
  for (auto _ : st) benchmark::DoNotOptimize(db::scalar(s.conn, "SELECT peso FROM bench_one WHERE id = :ID", {{"ID", db::Value(7)}}));
  s.conn.rollback();
}
BENCHMARK(BM_StatementInTransaction)->Unit(benchmark::kMicrosecond);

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
