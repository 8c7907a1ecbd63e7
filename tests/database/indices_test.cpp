// The manifest list's date filter, written as the screen writes it, reads the index on the
// company and the truncated date over a long history.
#include <gtest/gtest.h>

#include "PgSession.h"

namespace varno::test {
namespace {

TEST(Indices, TheManifestListDateFilterUsesTheIndexOnTheTruncatedDate) {
  PgSession super = PgSession::super();
  super.exec(
      "INSERT INTO varno_ven.romaneio (sequencial_romaneio, codigo_empresa, data, situacao) "
      "SELECT 800000000 + (e * 400 + d) * 10 + k, 7700 + e, CURRENT_DATE - d * interval '1 day' + k * interval '1 hour', 'A' "
      "FROM generate_series(0, 19) e, generate_series(0, 364) d, generate_series(0, 9) k");
  super.exec("ANALYZE varno_ven.romaneio");
  PgSession s = PgSession::login("VENDEDOR");
  // The translated form of "R.CODIGO_EMPRESA = :CODIGO_EMPRESA AND TRUNC(R.DATA) BETWEEN
  // :DATA_INICIAL AND :DATA_FINAL", parameters bound as the library binds them.
  PgResult plan = s.run(
      "EXPLAIN SELECT r.sequencial_romaneio FROM varno_ven.romaneio r WHERE r.codigo_empresa = $1::numeric "
      "AND trunc(r.data) BETWEEN $2::timestamp AND $3::timestamp",
      {"7705", "2026-01-10", "2026-01-10"});
  ASSERT_TRUE(plan.ok) << plan.message;
  std::string text;
  for (const auto& row : plan.rows) text += row.at(0) + "\n";
  EXPECT_NE(text.find("romaneio_empresa_dia"), std::string::npos) << text;
  super.exec("DELETE FROM varno_ven.romaneio WHERE sequencial_romaneio >= 800000000 AND sequencial_romaneio < 810000000");
}

}  // namespace
}  // namespace varno::test
