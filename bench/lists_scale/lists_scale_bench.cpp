// The lists a clerk opens all day, at a distributor's size (bench/lists_scale/historico.sql on
// the demo database): each list's own SQL as its screen builds it, with the first company, a day
// and a week. Prints per list the rows, the server time (planning and execution as EXPLAIN
// ANALYZE reports them, median of 3), the list opened through db::Query and the same translated
// statement through PQexecParams (medians of 3, alternating) with their ratio, and the plan's shape
// (its joins and the indexes it reads). Full plans go to VARNO_BENCH_PLANS when that names a folder.
//   VARNO_BENCH_CONNINFO (a login, ADMIN) and VARNO_PW_VARNO_USER (the application role's password)
// bench/lists_scale/run builds the database and runs it; scripts/test never does.
#include <libpq-fe.h>

#include <QDate>
#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "approvals/U_LiberacaoPreco.h"
#include "approvals/U_Solicita_Alteracao_Limite_Credito.h"
#include "common/RotinasBanco.h"
#include "common/RotinasTexto.h"
#include "manifests/U_Montagem_Sql.h"
#include "manifests/U_Romaneio_Sql.h"
#include "orders/U_DigitacaoPedido.h"
#include "orders/U_DigitacaoPedido_Sql.h"
#include "platform/db/BlockBridge.h"
#include "platform/db/Connection.h"
#include "platform/db/Param.h"
#include "platform/db/Query.h"
#include "platform/db/SqlTranslator.h"

using namespace varno;

namespace {

// Times the queries behind a set of list screens, on one PostgreSQL session. main connects with
// libpq, enables the application role and attaches the same connection to db::Connection, then
// gathers each list's SQL and parameter values in a Lista. mede binds a list through liga, runs it
// under EXPLAIN ANALYZE, and then alternates plain libpq with db::Query, printing one table row
// with the medians and the plan's shape. A run not narrowed to some lists goes on to time the
// writing of the order keys.
constexpr int kEmpresa = 1;

using Valores = std::map<std::string, db::Value>;

struct Lista {
  std::string nome;
  std::string sql;  // as the screen sends it (the system's dialect, markers filled)
  // May hold more names than the SQL uses, since both paths look up only what the statement asks
  // for. A name the statement needs and this lacks ends the program in liga.
  Valores valores;
};

// Milliseconds from a steady clock; only the difference between two calls has a meaning.
double agora() { return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

// Sorts its own copy. Three samples give the middle one, an even count the upper of the two middle
// ones, and none gives 0.
double mediana(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

// Replaces every occurrence. The search goes on after the inserted text, so a text that itself
// contains the marker can't cause an endless loop.
std::string marcador(std::string sql, const std::string& marca, const std::string& texto) {
  for (size_t p = sql.find(marca); p != std::string::npos; p = sql.find(marca, p + texto.size()))
    sql.replace(p, marca.size(), texto);
  return sql;
}

// The parameters of a list in the order the translated text numbers them, bound as db::Query binds.
struct Ligacao {
  std::string sql;
  std::vector<db::Param> params;
  db::BoundValues valores;
};

Ligacao liga(const Lista& l) {
  const db::ParsedSql p = db::parseSqlParams(l.sql);
  Ligacao g;
  g.sql = *db::translatedSql(p.text);
  g.params.reserve(p.bound.size());
  for (const std::string& nome : p.bound) {
    g.params.emplace_back(nome);
    // Screens and SQL differ in the case of parameter names, so the map can't be searched by key;
    // the first name equal without regard to case is taken.
    auto it = std::find_if(l.valores.begin(), l.valores.end(),
                           [&](const auto& kv) { return db::equalsNoCase(kv.first, nome); });
    if (it == l.valores.end()) {
      std::fprintf(stderr, "lists_scale: %s: no value for :%s\n", l.nome.c_str(), nome.c_str());
      std::exit(2);
    }
    g.params.back().setValue(it->second);
  }
  // Addresses are collected only once params is complete, because a vector that outgrows its
  // storage moves its elements.
  std::vector<db::Param*> ptrs;
  for (db::Param& q : g.params) ptrs.push_back(&q);
  g.valores = db::bindParams(ptrs);
  return g;
}

// The final 0 asks for results as text. The caller owns the result and must PQclear it.
PGresult* executa(PGconn* pg, const std::string& sql, const db::BoundValues& b) {
  return PQexecParams(pg, sql.c_str(), static_cast<int>(b.values.size()), b.types.data(), b.values.data(),
                      b.lengths.data(), b.formats.data(), 0);
}

// Joins and indexes of a plan, in plan order: "Nested Loop > Index Scan pedido_empresa_emissao ...".
std::string forma(const std::vector<std::string>& linhas) {
  static const std::regex no(R"((Nested Loop|Hash Join|Merge Join|Seq Scan on \S+|Index Only Scan using \S+|Index Scan using \S+|Bitmap Index Scan on \S+|Function Scan|SubPlan \d+|Sort|HashAggregate|GroupAggregate|WindowAgg|Append|Materialize|Memoize))");
  std::string s;
  std::map<std::string, int> vistos;
  std::vector<std::string> ordem;
  for (const std::string& l : linhas) {
    std::smatch m;
    // A plan line adds at most one entry, its leftmost match; lines without one, such as filters
    // or times, are passed over.
    if (!std::regex_search(l, m, no)) continue;
    std::string k = m.str(1);
    // Drops the number, so SubPlan 1 and SubPlan 2 share a key and print as "SubPlan x2" instead
    // of as two entries.
    if (k.rfind("SubPlan", 0) == 0) k = "SubPlan";
    // vistos sorts by name, so ordem keeps the order of first appearance. Nested Loop, Seq Scan on
    // a, Nested Loop prints "Nested Loop x2, Seq Scan on a".
    if (vistos[k]++ == 0) ordem.push_back(k);
  }
  for (const std::string& k : ordem) {
    if (!s.empty()) s += ", ";
    s += k;
    if (vistos[k] > 1) s += " x" + std::to_string(vistos[k]);
  }
  return s;
}

void mede(PGconn* pg, db::Connection& conn, const Lista& l, const char* planos) {
  // Translated and bound once, outside the timings. The libpq figure therefore leaves this work
  // out, while the db::Query figure includes whatever the layer does from setting the SQL to
  // opening.
  Ligacao g = liga(l);
  std::vector<double> servidor, camada, libpq;
  int linhas = -1;
  std::vector<std::string> plano;
  for (int i = 0; i < 3; ++i) {
    const char* detalhe = std::getenv("VARNO_BENCH_VERBOSE");
    // TIMING OFF spares the clock reads at each plan node, which can slow a query noticeably; the
    // totals still come with SUMMARY ON. The verbose form keeps node timing on.
    PGresult* r = executa(pg,
                          (detalhe && *detalhe ? "EXPLAIN (ANALYZE, VERBOSE, SUMMARY ON) "
                                               : "EXPLAIN (ANALYZE, TIMING OFF, SUMMARY ON) ") + g.sql,
                          g.valores);
    // A list that fails is reported and left out of the table, and the run goes on with the next
    // one.
    if (PQresultStatus(r) != PGRES_TUPLES_OK) {
      std::fprintf(stderr, "lists_scale: %s: %s\n", l.nome.c_str(), PQresultErrorMessage(r));
      PQclear(r);
      return;
    }
    // Adds the two totals of one run: "Planning Time: 1.250 ms" and "Execution Time: 8.750 ms"
    // give 10. strtod stops at the unit.
    double t = 0;
    for (int k = 0; k < PQntuples(r); ++k) {
      const std::string linha = PQgetvalue(r, k, 0);
      for (const char* rotulo : {"Planning Time: ", "Execution Time: "})
        if (linha.rfind(rotulo, 0) == 0) t += std::strtod(linha.c_str() + std::strlen(rotulo), nullptr);
      // The three runs repeat the same statement, so only the first one's plan is kept for the
      // shape and the file.
      if (i == 0) plano.push_back(linha);
    }
    servidor.push_back(t);
    PQclear(r);
  }
  // The two paths take turns, so that a slow spell of the machine or a warming cache doesn't fall
  // on one of them alone.
  for (int i = 0; i < 3; ++i) {
    double a = agora();
    PGresult* r = executa(pg, g.sql, g.valores);
    linhas = PQntuples(r);
    // libpq reads every cell, as the dataset does when it opens
    size_t soma = 0;
    for (int x = 0; x < linhas; ++x)
      for (int c = 0; c < PQnfields(r); ++c) soma += PQgetlength(r, x, c);
    // Freeing the result is inside the libpq time, as b is taken after it.
    PQclear(r);
    double b = agora();
    db::Query q(conn);
    q.sql() = l.sql;
    // find gives null for a value this SQL has no parameter for, and those are skipped.
    for (const auto& [nome, valor] : l.valores)
      if (db::Param* p = q.params().find(nome)) p->setValue(valor);
    q.open();
    double c = agora();
    libpq.push_back(b - a);
    camada.push_back(c - b);
    if (soma == 0 && q.recordCount() < 0) std::puts("");
  }
  const double s = mediana(servidor), cq = mediana(camada), lp = mediana(libpq);
  std::printf("%-44s %7d %9.1f %9.1f %9.1f %6.2f  %s\n", l.nome.c_str(), linhas, s, cq, lp, lp > 0 ? cq / lp : 0,
              forma(plano).c_str());
  std::fflush(stdout);
  if (planos && *planos) {
    std::string arquivo = std::string(planos) + "/";
    // Anything but letters and digits becomes an underscore: "orders (2.103), issued, day" is
    // saved as orders__2_103___issued__day.txt. The cast is needed because isalnum is undefined
    // for negative char values.
    for (char ch : l.nome) arquivo += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
    std::ofstream out(arquivo + ".txt");
    out << l.nome << "\n\n" << g.sql << "\n\n";
    for (const std::string& linha : plano) out << linha << "\n";
  }
}

// Returns the first cell, or an empty text on an error or when there are no rows. It is copied
// into v before PQclear frees the result that holds it.
std::string texto(PGconn* pg, const char* sql) {
  PGresult* r = PQexec(pg, sql);
  std::string v = PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) > 0 ? PQgetvalue(r, 0, 0) : "";
  PQclear(r);
  return v;
}

db::DateTime dia(const QDate& d) { return db::DateTime::fromDate(d.year(), d.month(), d.day()); }

}  // namespace

int main() {
  const char* ci = std::getenv("VARNO_BENCH_CONNINFO");
  // Without the variable an empty string is passed, and libpq falls back on its own environment
  // variables and defaults.
  PGconn* pg = PQconnectdb(ci ? ci : "");
  if (PQstatus(pg) != CONNECTION_OK) {
    std::fprintf(stderr, "lists_scale: no server (%s)\n", PQerrorMessage(pg));
    return 2;
  }
  const char* pw = std::getenv("VARNO_PW_VARNO_USER");
  const char* role[1] = {pw ? pw : ""};
  // The password travels as parameter $1 and so stays out of the SQL text. The call is made on the
  // session that the lists then run in.
  PQclear(PQexecParams(pg, "SELECT varno_login.enable_role('VARNO_USER', $1)", 1, nullptr, role, nullptr, nullptr, 0));
  db::Connection conn("Data_Base");
  // Both paths share this one connection, so they see the same role, settings and server cache.
  conn.attach(pg);

  // The server's date is used, not this machine's, so the periods agree with what current_date
  // means in the database.
  const QDate hoje = QDate::fromString(QString::fromStdString(texto(pg, "SELECT to_char(current_date, 'YYYY-MM-DD')")),
                                       Qt::ISODate);
  const std::string romaneio = texto(
      pg, "SELECT max(sequencial_romaneio) FROM varno_ven.pedido WHERE codigo_empresa = 1 AND situacao = 'A'");
  // With no open order on a manifest the text is empty, strtod gives 0 and the manifest lists run
  // with 0.
  const db::Value manifesto = db::Value(std::strtod(romaneio.c_str(), nullptr));
  std::printf("orders %s (company 1: %s), items %s; today %s, manifest %s\n",
              texto(pg, "SELECT count(*) FROM varno_ven.pedido").c_str(),
              texto(pg, "SELECT count(*) FROM varno_ven.pedido WHERE codigo_empresa = 1").c_str(),
              texto(pg, "SELECT count(*) FROM varno_ven.item_pedido").c_str(),
              hoje.toString(Qt::ISODate).toStdString().c_str(), romaneio.c_str());

  struct Periodo {
    const char* nome;
    QDate de, ate;
  };
  const auto ontem = orders::PeriodoPesquisa(1, hoje, hoje, hoje);
  const auto semana = orders::PeriodoPesquisa(3, hoje, hoje, hoje);
  const Periodo periodos[] = {{"day", ontem.first, ontem.second}, {"week", semana.first, semana.second}};

  const Valores comuns = {{"CODIGO_EMPRESA", kEmpresa},
                          {"SOMENTE_AGUARDANDO_LIBERACAO", 0.0},
                          {"CONSULTA", 0.0},
                          {"REGIAO_VENDA", 0.0},
                          {"CODIGO_EQUIPE_VENDA", 0.0},
                          {"data_saida", dia(hoje)},
                          {"DATA_BASE", dia(hoje)},
                          {"ROMANEIO", manifesto},
                          {"ordem_carregamento_romaneio", 0.0},
                          {"EXIBIR_TODOS", 0.0},
                          {"DATA_ENTREGA", 0.0},
                          {"DATA_ENTREGA_INICIAL", dia(hoje)},
                          {"DATA_ENTREGA_FINAL", dia(hoje)},
                          {"ID_SETOR_ENTREGA", 1.0},
                          {"SITUACAO", "A"},
                          {"codigo_cliente", 0.0}};
  // An extra replaces a common value only if its name is written in the same case, since the map
  // compares exactly. Otherwise both stay, and liga would take whichever sorts first.
  auto com = [&](Valores extra) {
    Valores v = comuns;
    for (auto& [k, x] : extra) v[k] = x;
    return v;
  };

  std::vector<Lista> listas;
  // Two periods by two filters give four order lists; tipo picks both the label and the date
  // filter put in place of the marker.
  for (const Periodo& p : periodos)
    for (int tipo = 0; tipo < 2; ++tipo)
      listas.push_back({std::string("orders (2.103), ") + (tipo ? "invoiced" : "issued") + ", " + p.nome,
                        marcador(orders::SqlListaPedidos(), "/*FILTRO_DATA*/", orders::FiltroPeriodo(tipo)),
                        com({{"DATA", dia(p.de)}, {"DATA_FINAL", dia(p.ate)}})});
  for (const Periodo& p : periodos)
    listas.push_back({std::string("manifests (3.101), ") + p.nome, manifests::kSqlRomaneio,
                      com({{"SEQUENCIAL_ROMANEIO", 0.0}, {"DATA_INICIAL", dia(p.de)}, {"DATA_FINAL", dia(p.ate)}})});
  listas.push_back({"planning: sectors (3.102)", manifests::kSqlSetorEntrega, com({})});
  listas.push_back({"planning: available orders (3.102)", manifests::kSqlPedidoDisponivel, com({})});
  listas.push_back({"planning: planned manifests (3.102)", manifests::kSqlRomaneioPlanejado, com({})});
  listas.push_back({"planning: orders of a manifest (3.102)", manifests::kSqlPedidoRomaneioPlanejado, com({})});
  // The assembly lists need a real manifest, so this passes the one found above, where the
  // manifests list passes 0.
  const Valores montagem = com({{"SEQUENCIAL_ROMANEIO", manifesto}});
  listas.push_back({"assembly: available, first (3.111)", manifests::sql::PedidoDisponivelInicial(), montagem});
  listas.push_back({"assembly: available (3.111)", manifests::sql::PedidoDisponivel(), montagem});
  listas.push_back({"assembly: on other manifests (3.111)", manifests::sql::PedidoMontado(), montagem});
  listas.push_back({"assembly: re-deliveries (3.111)", manifests::sql::Reentregas(), montagem});
  listas.push_back({"assembly: sectors (3.111)", manifests::sql::PedidoSetor(), montagem});
  listas.push_back({"assembly: load (3.111)", manifests::sql::Carga(), montagem});
  listas.push_back({"price releases (5.102)", approvals::SqlListaLiberacoes(), com({})});
  for (const Periodo& p : periodos)
    listas.push_back({std::string("credit requests (5.107), ") + p.nome, approvals::SqlSolicitacoesLimite(),
                      com({{"DATA_INICIO", dia(p.de)}, {"DATA_FINAL", dia(p.ate)}})});

  const char* planos = std::getenv("VARNO_BENCH_PLANS");
  std::printf("\n%-44s %7s %9s %9s %9s %6s  %s\n", "list", "rows", "server", "layer", "libpq", "ratio",
              "plan (joins, scans, indexes)");
  std::printf("%-44s %7s %9s %9s %9s %6s\n", "", "", "ms", "ms", "ms", "");
  // VARNO_BENCH_ONLY: only the lists whose name holds that text.
  const char* so = std::getenv("VARNO_BENCH_ONLY");
  for (const Lista& l : listas)
    if (!so || l.nome.find(so) != std::string::npos) mede(pg, conn, l, planos);
  if (so) return 0;

  // The order list's item detail: the listed keys written to VARNO.CLAUSULA_IN in one statement.
  for (const Periodo& p : periodos) {
    db::Query q(conn);
    q.sql() = marcador(orders::SqlListaPedidos(), "/*FILTRO_DATA*/", orders::FiltroPeriodo(0));
    for (const auto& [nome, valor] : com({{"DATA", dia(p.de)}, {"DATA_FINAL", dia(p.ate)}}))
      if (db::Param* x = q.params().find(nome)) x->setValue(valor);
    q.open();
    std::vector<double> chaves;
    // Takes the key of every listed order, so the size of the write timed below follows the
    // period.
    for (int r = 0; r < q.recordCount(); ++r) chaves.push_back(q.fieldByName("SEQUENCIAL_PEDIDO").asFloatAt(r));
    std::vector<double> t;
    for (int i = 0; i < 3; ++i) {
      double a = agora();
      // The clearing is timed with the insert, and it makes each of the three passes start without
      // the keys of the one before. Both calls must name the same list, 2.
      common::LimpaClausulaIn(2);
      common::InsereClausulaInNumeros(2, chaves);
      t.push_back(agora() - a);
    }
    // The server column stays blank; the median goes under layer, as there is no libpq run to set
    // against it.
    std::printf("%-44s %7zu %9s %9.1f\n", (std::string("orders (2.103): keys to CLAUSULA_IN, ") + p.nome).c_str(),
                chaves.size(), "", mediana(t));
  }
  // main opened pg and closes it itself, so conn lets go first and isn't left holding a freed
  // connection.
  conn.detach();
  PQfinish(pg);
  return 0;
}
