// Opening the manifest list over one busy day of a realistic history (a year of 50
// companies, about a million orders): the list dataset of the manifest screen against the
// same translated statement in a plain libpq loop, in the same run ("ratio", goal at most
// 1.1), and whether the plan uses the index on the truncated date ("index_used").
//
// Needs a server with the schema: VARNO_BENCH_CONNINFO (libpq conninfo of a login), the
// application role's password in VARNO_PW_VARNO_USER, and VARNO_BENCH_OWNER_CONNINFO (the
// tables' owner, VARNO) so that ANALYZE sees the history. With the test cluster running, on
// one line:
//   VARNO_BENCH_CONNINFO="host=$VARNO_PGHOST port=$VARNO_PGPORT dbname=varno_template
//     user=ADMIN password=$VARNO_PW_ADMIN" VARNO_BENCH_OWNER_CONNINFO="... user=VARNO
//     password=$VARNO_PW_VARNO" build/bench/manifests/bench_manifests
// The rows are written for companies 9901-9950 and removed at the end.
#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "manifests/U_Romaneio_Sql.h"
#include "platform/db/Connection.h"
#include "platform/db/Param.h"
#include "platform/db/Query.h"
#include "platform/db/SqlTranslator.h"

using namespace varno;

namespace {

// Loads a year of manifests, orders, order items and invoices into a real server, then times how
// long it takes to read one company's list for today. The first use of the shared server object
// connects, takes the application role, deletes leftovers, writes the rows and analyzes the
// tables. The benchmarks then run the same translated statement over that one session, either
// through the list dataset or through bare libpq, and sum the invoice number column so that the
// rows are really read. The rows are deleted when the server object is destroyed at program exit.
constexpr int kEmpresa = 9901;
constexpr int kRomaneios = 1500;      // manifests of the measured day, three orders each
// The company range 9901 to 9950 is also written out in kLimpa and in the load statements, so a
// change here has to be made there too, or rows are left without orders and are not cleaned up.
constexpr int kEmpresas = 50;         // companies of the history
// 50 companies x 365 days x 18 gives 328,500 manifests, so 985,500 orders at three each; the
// measured day adds 4,500 and brings the total to 990,000.
constexpr int kPorDia = 18;           // manifests a day of each company over the year

// PQexec sends a string of several statements as one implicit transaction, so a failure in one
// undoes the others in that string. Both status values count as success because a string may end
// in a command or in a SELECT. The error text is printed before PQclear, which frees it.
bool run(PGconn* pg, const char* sql) {
  PGresult* r = PQexec(pg, sql);
  const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK;
  if (!ok) std::fprintf(stderr, "bench_manifests: %s\n", PQresultErrorMessage(r));
  PQclear(r);
  return ok;
}

// Items are deleted by order number because the load gives them no company; order numbers written
// here start at 900000000. The tables are emptied in the order invoices, items, orders, manifests,
// so that rows go before the ones they refer to.
constexpr const char* kLimpa =
    "DELETE FROM varno_mat.nota_saida WHERE codigo_empresa BETWEEN 9901 AND 9950;"
    "DELETE FROM varno_ven.item_pedido WHERE sequencial_pedido >= 900000000;"
    "DELETE FROM varno_ven.pedido WHERE codigo_empresa BETWEEN 9901 AND 9950;"
    "DELETE FROM varno_ven.romaneio WHERE codigo_empresa BETWEEN 9901 AND 9950;";

// Owns the one session that both sides of the comparison use; conn only borrows pg, so the role
// taken here applies to the dataset and to the bare loops alike. The benchmarks must check ok
// before using either.
struct Server {
  PGconn* pg = nullptr;
  db::Connection conn{"Data_Base"};
  bool ok = false;

  Server() {
    const char* ci = std::getenv("VARNO_BENCH_CONNINFO");
    pg = PQconnectdb(ci ? ci : "");
    if (PQstatus(pg) != CONNECTION_OK) {
      std::fprintf(stderr, "bench_manifests: no server (%s)\n", PQerrorMessage(pg));
      return;
    }
    // The login reaches the tables through the application role, as the host hands it over.
    const char* pw = std::getenv("VARNO_PW_VARNO_USER");
    const char* values[1] = {pw ? pw : ""};
    // The password travels as parameter $1, so it needs no quoting. A failure here is only
    // printed; ok is decided by the load statements that follow.
    PGresult* e = PQexecParams(pg, "SELECT varno_login.enable_role('VARNO_USER', $1)", 1, nullptr, values, nullptr,
                               nullptr, 0);
    if (PQresultStatus(e) != PGRES_TUPLES_OK) std::fprintf(stderr, "bench_manifests: %s", PQresultErrorMessage(e));
    PQclear(e);
    // Manifest numbers leave 366 slots per company for 365 days, so companies never overlap: the
    // last of company 9901 is 900000000 + 364 * 18 + 17 = 900006569, and the first of 9902 is
    // 900006588. Days start at yesterday, which keeps the history out of the measured day, and the
    // 18 manifests lie 20 minutes apart, the last at 05:40, so each stays on its own date.
    const std::string n = std::to_string(kRomaneios), empresas = std::to_string(kEmpresas),
                      porDia = std::to_string(kPorDia);
    // The history: manifests 900000000 + k over the past year, then the measured day of kEmpresa.
    const std::string historico =
        "INSERT INTO varno_ven.romaneio (sequencial_romaneio, codigo_empresa, data, liberado, situacao, observacoes) "
        "SELECT 900000000 + (e * 366 + d) * " + porDia + " + k, 9901 + e, "
        "CURRENT_DATE - (d + 1) * interval '1 day' + k * interval '20 minute', k % 2, 'A', 'CARGA ' || k "
        "FROM generate_series(0, " + empresas + " - 1) e, generate_series(0, 364) d, generate_series(0, " + porDia +
        " - 1) k";
    // The chain stops at the first failure, and its order matters: orders are selected from the
    // manifests just written, items and invoices from the orders. Cleaning first removes what an
    // interrupted run left, which would otherwise clash with the same numbers. An order's number
    // is three times its manifest's less 1800000000, plus 0 to 2, so manifest 900000001 gets
    // orders 900000003 to 900000005. Only orders whose number divides by 4 get an invoice.
    ok = run(pg, kLimpa) &&
         run(pg, "INSERT INTO varno_fis.empresa (codigo_empresa, razao_social) SELECT g, 'Bench ' || g "
                 "FROM generate_series(9901, 9950) g ON CONFLICT DO NOTHING") &&
         run(pg, historico.c_str()) &&
         run(pg, ("INSERT INTO varno_ven.romaneio (sequencial_romaneio, codigo_empresa, data, liberado, situacao, "
                  "observacoes, sequencial_transportadora, codigo_motorista) "
                  "SELECT 990000000 + g, 9901, CURRENT_DATE + (g % 600) * interval '1 minute', g % 2, 'A', "
                  "'CARGA DE TESTE ' || g, NULL, NULL FROM generate_series(1, " + n + ") g")
                     .c_str()) &&
         run(pg, "INSERT INTO varno_ven.pedido (sequencial_pedido, codigo_empresa, data_emissao, situacao, fechado, "
                 "sequencial_romaneio) SELECT r.sequencial_romaneio * 3 - 1800000000 + k, r.codigo_empresa, "
                 "trunc(r.data), 'P', 1, r.sequencial_romaneio FROM varno_ven.romaneio r, generate_series(0, 2) k "
                 "WHERE r.codigo_empresa BETWEEN 9901 AND 9950") &&
         run(pg, "INSERT INTO varno_ven.item_pedido (sequencial_item_pedido, sequencial_pedido, codigo_produto, "
                 "quantidade) SELECT sequencial_pedido, sequencial_pedido, 'P', 10 FROM varno_ven.pedido "
                 "WHERE codigo_empresa BETWEEN 9901 AND 9950") &&
         run(pg, "INSERT INTO varno_mat.nota_saida (sequencial_nota_saida, codigo_empresa, sequencial_pedido, "
                 "sequencial_romaneio, situacao) SELECT sequencial_pedido, codigo_empresa, sequencial_pedido, "
                 "sequencial_romaneio, 'I' FROM varno_ven.pedido WHERE codigo_empresa BETWEEN 9901 AND 9950 "
                 "AND sequencial_pedido % 4 = 0");
    // Statistics need the tables' owner; a login's ANALYZE skips them.
    const char* owner = std::getenv("VARNO_BENCH_OWNER_CONNINFO");
    // A second, short-lived session as the owner. It sees the rows because each load statement has
    // already committed. Without it the benchmarks still run, but an ANALYZE that fails clears ok
    // and they are skipped.
    PGconn* o = owner ? PQconnectdb(owner) : nullptr;
    if (o && PQstatus(o) == CONNECTION_OK)
      ok = ok && run(o, "ANALYZE varno_ven.romaneio; ANALYZE varno_ven.pedido; ANALYZE varno_mat.nota_saida; "
                        "ANALYZE varno_ven.item_pedido");
    else
      std::fprintf(stderr, "bench_manifests: no VARNO_BENCH_OWNER_CONNINFO: the tables are not analyzed\n");
    if (o) PQfinish(o);
    conn.attach(pg);
  }
  ~Server() {
    // conn lets go of the session before PQfinish closes it, and the deletion needs it still open,
    // so these steps keep this order.
    conn.detach();
    if (ok) run(pg, kLimpa);
    PQfinish(pg);
  }
};

// Built on the first call and kept until exit, because the library may call a benchmark function
// several times while it settles the iteration count, and the load must happen only once.
Server& server() {
  static Server s;
  return s;
}

void poeParametros(db::Query& q) {
  // The client's date has to be the same day as the server's CURRENT_DATE used in the load, or the
  // 1,500 measured manifests fall outside the range.
  const db::DateTime hoje = db::DateTime::now().date();
  q.paramByName("CODIGO_EMPRESA").setAsFloat(kEmpresa);
  q.paramByName("DATA_INICIAL").setAsDateTime(hoje);
  q.paramByName("DATA_FINAL").setAsDateTime(hoje);
  q.paramByName("SEQUENCIAL_ROMANEIO").setAsFloat(0);
  q.paramByName("SITUACAO").setAsString("A");
}

void BM_ListaRomaneio_Query(benchmark::State& st) {
  Server& s = server();
  if (!s.ok) {
    st.SkipWithError("no server");
    return;
  }
  db::Query q(s.conn);
  q.sql() = manifests::kSqlRomaneio;
  poeParametros(q);
  int linhas = 0;
  for (auto _ : st) {
    // Closing first makes each open run the statement again instead of finding the dataset already
    // open.
    q.close();
    q.open();
    double soma = 0;
    const db::Field& nota = q.fieldByName("SEQUENCIAL_NOTA_SAIDA");
    for (int r = 0; r < q.recordCount(); ++r) soma += nota.asFloatAt(r);
    benchmark::DoNotOptimize(soma);
    linhas = q.recordCount();
  }
  st.counters["rows"] = linhas;
}

void BM_ListaRomaneio_Libpq(benchmark::State& st) {
  Server& s = server();
  if (!s.ok) {
    st.SkipWithError("no server");
    return;
  }
  // bound lists the parameter names in the order the values are sent, so the loop below adds one
  // value for each entry. The values must match those of poeParametros, or the two sides would
  // time different lists.
  const db::ParsedSql parsed = db::parseSqlParams(manifests::kSqlRomaneio);
  const std::string sql = *db::translatedSql(parsed.text);
  const std::string hoje = db::DateTime::now().date().isoText();
  std::vector<std::string> valores;
  for (const std::string& nome : parsed.bound) {
    if (nome == "CODIGO_EMPRESA")
      valores.push_back(std::to_string(kEmpresa));
    else if (nome == "DATA_INICIAL" || nome == "DATA_FINAL")
      valores.push_back(hoje);
    else if (nome == "SEQUENCIAL_ROMANEIO")
      valores.push_back("0");
    else
      valores.push_back("A");
  }
  // The pointers are taken only once valores is complete: growing the vector moves its strings,
  // and a short string's characters move with it.
  std::vector<const char*> ptrs;
  for (const std::string& v : valores) ptrs.push_back(v.c_str());
  int linhas = 0;
  for (auto _ : st) {
    PGresult* r = PQexecParams(s.pg, sql.c_str(), static_cast<int>(ptrs.size()), nullptr, ptrs.data(), nullptr,
                               nullptr, 0);
    if (PQresultStatus(r) != PGRES_TUPLES_OK) {
      // The message belongs to r, so it is handed over before PQclear.
      st.SkipWithError(PQresultErrorMessage(r));
      PQclear(r);
      return;
    }
    linhas = PQntuples(r);
    const int col = PQfnumber(r, "sequencial_nota_saida");
    double soma = 0;
    // A NULL arrives from PQgetvalue as an empty string, which strtod turns into 0, so orders
    // without an invoice add nothing.
    for (int i = 0; i < linhas; ++i) soma += std::strtod(PQgetvalue(r, i, col), nullptr);
    benchmark::DoNotOptimize(soma);
    PQclear(r);
  }
  st.counters["rows"] = linhas;
}

BENCHMARK(BM_ListaRomaneio_Libpq)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListaRomaneio_Query)->Unit(benchmark::kMillisecond);

// Both in each iteration: "ratio" is the list dataset's time over the bare statement's;
// "index_used" is 1 when the plan reads the index on the company and the truncated date.
void BM_ListaRomaneio_Ratio(benchmark::State& st) {
  Server& s = server();
  if (!s.ok) {
    st.SkipWithError("no server");
    return;
  }
  const db::ParsedSql parsed = db::parseSqlParams(manifests::kSqlRomaneio);
  const std::string sql = *db::translatedSql(parsed.text);
  const std::string hoje = db::DateTime::now().date().isoText();
  std::vector<std::string> valores;
  for (const std::string& nome : parsed.bound)
    valores.push_back(nome == "CODIGO_EMPRESA" ? std::to_string(kEmpresa)
                      : (nome == "DATA_INICIAL" || nome == "DATA_FINAL") ? hoje
                      : nome == "SEQUENCIAL_ROMANEIO"                   ? "0"
                                                                        : "A");
  std::vector<const char*> ptrs;
  for (const std::string& v : valores) ptrs.push_back(v.c_str());
  // An entry of 0 leaves that parameter's type to the server. The same types serve the EXPLAIN and
  // the timed statement, so the plan examined is for the statement measured.
  std::vector<Oid> tipos;
  for (const std::string& nome : parsed.bound)
    tipos.push_back(nome == "CODIGO_EMPRESA" || nome == "SEQUENCIAL_ROMANEIO" ? 1700
                    : (nome == "DATA_INICIAL" || nome == "DATA_FINAL")     ? 1114
                                                                           : 0);
  PGresult* plan = PQexecParams(s.pg, ("EXPLAIN " + sql).c_str(), static_cast<int>(ptrs.size()), tipos.data(),
                                ptrs.data(), nullptr, nullptr, 0);
  bool indice = false;
  // EXPLAIN returns one row per plan line without running the statement, so the index name is
  // searched for in each line. If EXPLAIN fails there are no rows and the counter stays 0.
  for (int i = 0; i < PQntuples(plan); ++i)
    if (std::string(PQgetvalue(plan, i, 0)).find("romaneio_empresa_dia") != std::string::npos) indice = true;
  PQclear(plan);
  db::Query q(s.conn);
  q.sql() = manifests::kSqlRomaneio;
  poeParametros(q);
  double tq = 0, tl = 0;
  for (auto _ : st) {
    auto a = std::chrono::steady_clock::now();
    PGresult* r = PQexecParams(s.pg, sql.c_str(), static_cast<int>(ptrs.size()), tipos.data(), ptrs.data(), nullptr,
                               nullptr, 0);
    const int col = PQfnumber(r, "sequencial_nota_saida");
    double soma = 0;
    for (int i = 0; i < PQntuples(r); ++i) soma += std::strtod(PQgetvalue(r, i, col), nullptr);
    benchmark::DoNotOptimize(soma);
    // Freeing the result counts in the libpq time, just as q.close() below counts in the
    // dataset's, so both sides pay for releasing their rows.
    PQclear(r);
    auto b = std::chrono::steady_clock::now();
    q.close();
    q.open();
    const db::Field& nota = q.fieldByName("SEQUENCIAL_NOTA_SAIDA");
    soma = 0;
    for (int i = 0; i < q.recordCount(); ++i) soma += nota.asFloatAt(i);
    benchmark::DoNotOptimize(soma);
    auto c = std::chrono::steady_clock::now();
    tl += std::chrono::duration<double>(b - a).count();
    tq += std::chrono::duration<double>(c - b).count();
  }
  // A ratio of totals, not a mean of ratios, so one short iteration cannot dominate: 0.216 s
  // against 0.200 s gives 1.08, within the goal of 1.1.
  st.counters["ratio"] = tq / tl;
  st.counters["index_used"] = indice ? 1 : 0;
  st.counters["rows"] = q.recordCount();
}
BENCHMARK(BM_ListaRomaneio_Ratio)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

BENCHMARK_MAIN();
