#pragma once
// Anonymous PL/SQL blocks to PL/pgSQL procedure bodies. Internal.
#include <string>
#include <string_view>

namespace varno::db::sqlx {

struct BlockBody {
  std::string body;          // the PL/pgSQL body (between the dollar quotes)
  std::string bodyNoCommit;  // the same with COMMIT and ROLLBACK left out
  bool commits = false;
};

// The block's bind variables arrive as $1..$n; they become the arguments p1..pn.
BlockBody translateBlockBody(std::string_view block, size_t paramCount);

}  // namespace varno::db::sqlx
