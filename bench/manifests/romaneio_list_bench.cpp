// Opening the manifest list over one busy day: the list dataset of the manifest screen
// against the same translated statement in a plain libpq loop, in the same run.
//
// Needs a server with the schema: VARNO_BENCH_CONNINFO (libpq conninfo). With the test
// cluster of scripts/test running:
//   VARNO_BENCH_CONNINFO="host=$VARNO_PGHOST port=$VARNO_PGPORT dbname=varno_template \
//     user=ADMIN password=..." build/bench/manifests/bench_manifests
// The day's rows are written for company 9901 and removed at the end.
#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "manifests/U_Romaneio.h"
#include "platform/db/Connection.h"
#include "platform/db/Param.h"
#include "platform/db/Query.h"
#include "platform/db/SqlTranslator.h"

using namespace varno;

namespace {

constexpr int kEmpresa = 9901;
constexpr int kRomaneios = 1500;  // manifests of the day, three orders each

bool run(PGconn* pg, const char* sql) {
  PGresult* r = PQexec(pg, sql);
  const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK;
  if (!ok) std::fprintf(stderr, "bench_manifests: %s\n", PQresultErrorMessage(r));
  PQclear(r);
  return ok;
}

constexpr const char* kLimpa =
    "DELETE FROM varno_mat.nota_saida WHERE codigo_empresa = 9901;"
    "DELETE FROM varno_ven.item_pedido WHERE sequencial_pedido IN "
    "  (SELECT sequencial_pedido FROM varno_ven.pedido WHERE codigo_empresa = 9901);"
    "DELETE FROM varno_ven.pedido WHERE codigo_empresa = 9901;"
    "DELETE FROM varno_ven.romaneio WHERE codigo_empresa = 9901;";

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
    const std::string n = std::to_string(kRomaneios);
    ok = run(pg, kLimpa) &&
         run(pg, "INSERT INTO varno_fis.empresa (codigo_empresa, razao_social) VALUES (9901, 'Bench') "
                 "ON CONFLICT DO NOTHING") &&
         run(pg, ("INSERT INTO varno_ven.romaneio (sequencial_romaneio, codigo_empresa, data, liberado, situacao, "
                  "observacoes, sequencial_transportadora, codigo_motorista) "
                  "SELECT 990000000 + g, 9901, CURRENT_DATE + (g % 600) * interval '1 minute', g % 2, 'A', "
                  "'CARGA DE TESTE ' || g, NULL, NULL FROM generate_series(1, " + n + ") g")
                     .c_str()) &&
         run(pg, ("INSERT INTO varno_ven.pedido (sequencial_pedido, codigo_empresa, data_emissao, situacao, fechado, "
                  "sequencial_romaneio) SELECT 990000000 + g, 9901, CURRENT_DATE, 'P', 1, 990000000 + (g % " + n +
                  ") + 1 FROM generate_series(1, " + std::to_string(3 * kRomaneios) + ") g")
                     .c_str()) &&
         run(pg, "INSERT INTO varno_ven.item_pedido (sequencial_item_pedido, sequencial_pedido, codigo_produto, "
                 "quantidade) SELECT sequencial_pedido, sequencial_pedido, 'P', 10 FROM varno_ven.pedido "
                 "WHERE codigo_empresa = 9901") &&
         run(pg, "INSERT INTO varno_mat.nota_saida (sequencial_nota_saida, codigo_empresa, sequencial_pedido, "
                 "sequencial_romaneio, situacao) SELECT sequencial_pedido, 9901, sequencial_pedido, "
                 "sequencial_romaneio, 'I' FROM varno_ven.pedido WHERE codigo_empresa = 9901 "
                 "AND sequencial_pedido % 4 = 0") &&
         run(pg, "ANALYZE varno_ven.romaneio; ANALYZE varno_ven.pedido; ANALYZE varno_mat.nota_saida");
    conn.attach(pg);
  }
  ~Server() {
    conn.detach();
    if (ok) run(pg, kLimpa);
    PQfinish(pg);
  }
};

Server& server() {
  static Server s;
  return s;
}

void poeParametros(db::Query& q) {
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
  const db::ParsedSql parsed = db::parseSqlParams(manifests::kSqlRomaneio);
  const std::string& sql = db::translateSql(parsed.text);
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
  std::vector<const char*> ptrs;
  for (const std::string& v : valores) ptrs.push_back(v.c_str());
  int linhas = 0;
  for (auto _ : st) {
    PGresult* r = PQexecParams(s.pg, sql.c_str(), static_cast<int>(ptrs.size()), nullptr, ptrs.data(), nullptr,
                               nullptr, 0);
    if (PQresultStatus(r) != PGRES_TUPLES_OK) {
      st.SkipWithError(PQresultErrorMessage(r));
      PQclear(r);
      return;
    }
    linhas = PQntuples(r);
    const int col = PQfnumber(r, "sequencial_nota_saida");
    double soma = 0;
    for (int i = 0; i < linhas; ++i) soma += std::strtod(PQgetvalue(r, i, col), nullptr);
    benchmark::DoNotOptimize(soma);
    PQclear(r);
  }
  st.counters["rows"] = linhas;
}

BENCHMARK(BM_ListaRomaneio_Libpq)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListaRomaneio_Query)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
