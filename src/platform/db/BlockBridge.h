#pragma once
// Runs an anonymous PL/SQL block: the translated procedure is created once per
// session in pg_temp, then called with the bound values; the INOUT values come back
// into the parameters. A block that commits commits the session's work: outside a
// client transaction the committing procedure runs; inside one the procedure
// without COMMIT runs and the connection's transaction is committed afterwards.
#include <string>
#include <vector>

#include "platform/db/Connection.h"
#include "platform/db/Param.h"
#include "platform/db/SqlTranslator.h"

namespace varno::db {

// text: the block with its parameters already "$1".."$n"; bound: the parameters in
// "$n" order (their values are updated from the call's result).
void runBlock(Connection& c, const std::string& text, const std::vector<Param*>& bound);

// The bind types of the parameters as the translator sees them.
BindType bindTypeOf(const Param& p);

// The values of parameters for "$1".."$n": numbers as numeric/bigint, date-times as
// timestamp, bytes as binary bytea, texts untyped (the server converts them where
// they are used, as the original did); null, and an empty text, as NULL.
BoundValues bindParams(const std::vector<Param*>& params);

}  // namespace varno::db
