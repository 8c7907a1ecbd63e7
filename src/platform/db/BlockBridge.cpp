/*
 * Carries parameter values into a translated PL/SQL block and back out of it. runBlock derives a
 * bind type per parameter, gets the translation, creates the procedure if the session lacks it,
 * calls it with the values from bindParams and copies the first result row into the same
 * parameters. Position ties it all together: entry 0 of the bound list is "$1" in the call and
 * column 0 in the answer.
 */
#include "platform/db/BlockBridge.h"

#include <algorithm>
#include <charconv>

namespace varno::db {
namespace {

constexpr Oid kBytea = 17, kInt8 = 20, kTimestamp = 1114, kNumeric = 1700;

// Appends one entry to every parallel array, also for a null, so that one index means the same
// parameter in all of them. A parameter declared Unknown takes the type of its value.
void bindOne(BoundValues& b, const Param* p) {
  FieldType t = p ? p->dataType() : FieldType::Unknown;
  const Value empty;
  const Value& v = p ? p->value() : empty;
  if (t == FieldType::Unknown) t = v.type();
  Oid oid = 0;
  int format = 0;
  switch (t) {
    case FieldType::Float: oid = kNumeric; break;
    case FieldType::Integer: oid = kInt8; break;
    case FieldType::DateTime: oid = kTimestamp; break;
    case FieldType::Blob: oid = kBytea; format = 1; break;
    default: oid = 0; break;  // text: the server infers the type, as Oracle converts
  }
  b.types.push_back(oid);
  b.formats.push_back(format);
  if (!p || p->isNull()) {
    b.storage.emplace_back();
    b.values.push_back(nullptr);
    b.lengths.push_back(0);
    return;
  }
  std::string text;
  switch (t) {
    case FieldType::Float: text = floatText(v.asFloat()); break;
    case FieldType::Integer: text = std::to_string(v.asInteger()); break;
    case FieldType::DateTime: text = v.asDateTime().isoText(); break;
    case FieldType::Boolean: text.push_back(v.asBoolean() ? '1' : '0'); break;
    default: text = v.asString(); break;
  }
  b.storage.push_back(std::move(text));
  b.values.push_back(nullptr);  // pointed once storage stops growing
  b.lengths.push_back(static_cast<int>(b.storage.back().size()));
}

// Reads row 0, so the caller must first check that a row exists. A result that is not a number
// leaves 0 in the numeric cases, and an Integer drops its fraction: "12.7" becomes 12.
void readBack(Param& p, PGresult* r, int col) {
  if (PQgetisnull(r, 0, col)) {
    p.clear();
    return;
  }
  const char* s = PQgetvalue(r, 0, col);
  int len = PQgetlength(r, 0, col);
  FieldType t = p.dataType() == FieldType::Unknown ? p.value().type() : p.dataType();
  switch (t) {
    case FieldType::Float: {
      double d = 0;
      std::from_chars(s, s + len, d);
      p.setValue(Value(d));
      break;
    }
    case FieldType::Integer:
    case FieldType::Boolean: {
      double d = 0;
      std::from_chars(s, s + len, d);
      p.setValue(t == FieldType::Boolean ? Value(d != 0) : Value(static_cast<long long>(d)));
      break;
    }
    case FieldType::DateTime: {
      DateTime d;
      // Text that does not parse as a date-time is kept as text.
      if (DateTime::parse(std::string_view(s, static_cast<size_t>(len)), d)) p.setValue(Value(d));
      else p.setValue(Value(std::string_view(s, static_cast<size_t>(len))));
      break;
    }
    case FieldType::Blob: {
      size_t n = 0;
      unsigned char* u = PQunescapeBytea(reinterpret_cast<const unsigned char*>(s), &n);
      p.setValue(Value::blob(u ? std::string(reinterpret_cast<char*>(u), n) : std::string()));
      if (u) PQfreemem(u);
      break;
    }
    default:
      p.setValue(Value(std::string_view(s, static_cast<size_t>(len))));
  }
}

}  // namespace

BoundValues bindParams(const std::vector<Param*>& ps) {
  BoundValues b;
  b.storage.reserve(ps.size());
  for (const Param* p : ps) bindOne(b, p);
  for (size_t i = 0; i < ps.size(); ++i)
    if (!(ps[i] == nullptr || ps[i]->isNull())) b.values[i] = b.storage[i].c_str();
  return b;
}

// Boolean counts as Integer here because bindOne sends it as 1 or 0 and readBack reads it as a
// number; the three must stay in step.
BindType bindTypeOf(const Param& p) {
  FieldType t = p.dataType() == FieldType::Unknown ? p.value().type() : p.dataType();
  switch (t) {
    case FieldType::Float: return BindType::Numeric;
    case FieldType::Integer:
    case FieldType::Boolean: return BindType::Integer;
    case FieldType::DateTime: return BindType::Timestamp;
    case FieldType::Blob: return BindType::Bytea;
    default: return BindType::Text;
  }
}

void runBlock(Connection& c, const std::string& text, const std::vector<Param*>& bound) {
  std::vector<BindType> types;
  types.reserve(bound.size());
  for (const Param* p : bound) types.push_back(p ? bindTypeOf(*p) : BindType::Text);
  const BlockTranslation* t;
  try {
    t = &translateBlock(text, types);
  } catch (const SqlTranslateError& e) {
    throw DbError(e.what());
  }
  const bool inTx = c.inTransaction();
  // Inside a client transaction a procedure cannot commit: run the body without
  // its COMMIT, then commit the session's work as the block would have.
  const bool noCommit = t->commits && inTx;
  const std::string& create = noCommit ? t->createSqlNoCommit : t->createSql;
  const std::string& call = noCommit ? t->callSqlNoCommit : t->callSql;
  // The variants are separate procedures and need separate keys: a block named p is remembered as
  // p_n when it runs without COMMIT.
  const std::string key = noCommit ? t->name + "_n" : t->name;
  if (!c.blockCreated(key)) {
    c.execute(create);
    // Noted only once the create has succeeded. If a surrounding transaction is rolled back, the
    // connection forgets the key and the next run creates the procedure again.
    c.rememberBlock(key);
  }
  // A bound value is cast to the argument's type by the call itself; a number
  // is sent as text so that a text argument takes it too.
  BoundValues b = bindParams(bound);
  // Bytea keeps its type because bindOne marks its value as binary, not text.
  for (auto& oid : b.types)
    if (oid != kBytea) oid = 0;
  PgResult r = c.execute(call, &b);
  if (PQresultStatus(r.get()) == PGRES_TUPLES_OK && PQntuples(r.get()) > 0) {
    int n = std::min(PQnfields(r.get()), static_cast<int>(bound.size()));
    for (int i = 0; i < n; ++i)
      if (bound[static_cast<size_t>(i)]) readBack(*bound[static_cast<size_t>(i)], r.get(), i);
  }
  // A failed call throws before this point, so it commits nothing here. The parameters already
  // hold their new values if the commit itself raises.
  if (noCommit) c.commit();
}

}  // namespace varno::db
