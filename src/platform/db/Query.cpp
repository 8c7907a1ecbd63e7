/*
 * Runs SQL text and stored routines on PostgreSQL, feeds the rows to the dataset and writes edited
 * rows back. A text is parsed and translated on first use and kept until it changes; each run then
 * binds values, executes and, when opening, loads the result. Saves use the update object's
 * statements through a cached plan for each kind of change, filled from the row's fields and sent
 * singly or in batches. When conflict checking is on, the row is read again and compared with the
 * values as first read.
 */
#include "platform/db/Query.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstring>
#include <optional>

#include "platform/db/BlockBridge.h"
#include "platform/db/Connection.h"
#include "platform/db/RowStore.h"
#include "platform/db/SqlTranslator.h"
#include "platform/db/translate/SqlLexer.h"

namespace varno::db {
namespace {

// PostgreSQL type ids, as the server reports them for result columns and accepts them for bound
// values.
constexpr Oid kBool = 16, kBytea = 17, kChar = 18, kName = 19, kInt8 = 20, kInt2 = 21, kInt4 = 23, kText = 25,
              kOid = 26, kFloat4 = 700, kFloat8 = 701, kUnknown = 705, kBpchar = 1042, kVarchar = 1043,
              kDate = 1082, kTimestamp = 1114, kTimestamptz = 1184, kNumeric = 1700;

// Fallback for column types whose id loadResult does not list, decided by the type name the
// connection gives. A name not listed here is treated as text.
FieldType typeFromName(const std::string& n) {
  if (n == "timestamp" || n == "timestamptz" || n == "date") return FieldType::DateTime;
  if (n == "numeric" || n == "float8" || n == "float4" || n == "number") return FieldType::Float;
  if (n == "int2" || n == "int4" || n == "int8") return FieldType::Integer;
  if (n == "bool") return FieldType::Boolean;
  if (n == "bytea") return FieldType::Blob;
  return FieldType::String;
}

}  // namespace

// ---------------------------------------------------------------- Query

Query::Query(std::string databaseName) : databaseName_(std::move(databaseName)) {
  sql_.onChange = [this] { sqlChanged(); };
}

Query::Query(Connection& connection) : databaseName_(connection.name()), fixed_(&connection) {
  sql_.onChange = [this] { sqlChanged(); };
}

Query::~Query() {
  // Close quietly: the handlers may refer to objects already gone.
  beforeClose = nullptr;
  afterClose = nullptr;
  // A destructor must not let an exception out, so an error from close is dropped.
  try {
    close();
  } catch (...) {
  }
}

void Query::setDatabaseName(std::string name) {
  // Closed first, since the open rows belong to the old connection. Clearing fixed_ below makes
  // the name decide from now on.
  close();
  databaseName_ = std::move(name);
  fixed_ = nullptr;
}

Connection& Query::connection() const { return fixed_ ? *fixed_ : Connection::byName(databaseName_); }

// Both constructors install this as the text's change handler. params_ is left alone on purpose:
// the next ensureParsed carries its values over to the names that survive.
void Query::sqlChanged() {
  close();
  parsed_ = false;
  translated_ = nullptr;
}

void Query::ensureParsed() {
  if (parsed_) return;
  parsedSql_ = parseSqlParams(sql_.text());
  // The full list is used, not just the bound names, so a parameter that appears only in a comment
  // can still be set without an error.
  params_.assignNames(parsedSql_.all);
  translated_ = nullptr;
  parsed_ = true;
}

Params& Query::params() {
  ensureParsed();
  return params_;
}

// Tries three routes in order: a PL/SQL block goes to runBlock and gives a null result, SET ROLE
// becomes kEnableRoleSql with two text values, and everything else is translated and executed. The
// first two refuse to run when rows are wanted. rowsAffected_ starts at 0 and is filled from the
// server's count on the third route.
PgResult Query::run(bool wantRows) {
  ensureParsed();
  Connection& c = connection();
  std::vector<Param*> bound;
  bound.reserve(parsedSql_.bound.size());
  // The order matters: bound[0] is the value of $1, bound[1] that of $2.
  for (const auto& n : parsedSql_.bound) bound.push_back(params_.find(n));
  rowsAffected_ = 0;
  if (isPlsqlBlock(parsedSql_.text)) {
    if (wantRows) throw DbError("Um bloco PL/SQL não devolve linhas: use execSql.");
    lastSent_ = parsedSql_.text;
    runBlock(c, parsedSql_.text, bound);
    return nullptr;
  }
  // The SET ROLE route returns before translated_ is set, so a cached translation proves the text
  // is not one and the check can be skipped.
  if (!translated_) {
    std::optional<RoleEnable> role;
    try {
      role = parseSetRole(parsedSql_.text);
    } catch (const SqlTranslateError& e) {
      throw DbError(e.what());
    }
    if (role) {
      if (wantRows) throw DbError("SET ROLE não devolve linhas: use execSql.");
      BoundValues b;
      b.storage.reserve(2);
      for (std::string* v : {&role->role, &role->password}) {
        b.storage.push_back(std::move(*v));
        b.types.push_back(kText);
        b.lengths.push_back(0);
        b.formats.push_back(0);
      }
      // Pointers are taken only once storage is complete, because growing the vector could move
      // the strings and leave earlier pointers dangling.
      for (const auto& v : b.storage) b.values.push_back(v.c_str());
      lastSent_ = kEnableRoleSql;
      PgResult r = c.execute(kEnableRoleSql, &b);
      std::fill(b.storage[1].begin(), b.storage[1].end(), '\0');
      return r;
    }
    try {
      translated_ = translatedSql(parsedSql_.text);
    } catch (const SqlTranslateError& e) {
      throw DbError(e.what());
    }
  }
  BoundValues b = bindParams(bound);
  lastSent_ = *translated_;
  PgResult r = c.execute(*translated_, &b);
  const char* n = PQcmdTuples(r.get());
  // libpq gives an empty string for a command without a row count; rowsAffected_ then stays 0.
  if (n && *n) rowsAffected_ = std::strtoll(n, nullptr, 10);
  return r;
}

void Query::execSql() {
  // Rows of an earlier open must not outlive the new statement, which may have changed them.
  if (active()) close();
  run(false);
}

// The connection the rows were loaded on wins over the present setting. The result may be null, so
// callers have to test it.
Connection* Query::updateConnection() const { return openOn_ ? openOn_ : (fixed_ ? fixed_ : Connection::find(databaseName_)); }

void Query::doOpen() {
  PgResult r = run(true);
  // A command that ran well but returns no rows, such as an UPDATE, has another status and is
  // refused here, after it has been executed.
  if (PQresultStatus(r.get()) != PGRES_TUPLES_OK) throw DbError("A instrução de " + name() + " não devolve linhas.");
  // Set before loadResult, which needs it to look up the names of unlisted column types.
  openOn_ = &connection();
  loadResult(r.release());
}

void Query::doClose() { openOn_ = nullptr; }

// Takes ownership of res. Field definitions are derived from the result's columns, and then the
// whole result passes to the row store, so no row is copied here.
void Query::loadResult(PGresult* res) {
  PgResult owned(res);
  const int nf = PQnfields(res);
  const int nr = PQntuples(res);
  std::vector<ColumnDef> defs;
  defs.reserve(static_cast<size_t>(nf));
  columnOrigins_.clear();
  for (int c = 0; c < nf; ++c) {
    ColumnDef d;
    d.name = PQfname(res, c);
    Oid t = PQftype(res, c);
    d.tableOid = PQftable(res, c);
    d.tableColumn = PQftablecol(res, c);
    int mod = PQfmod(res, c);
    switch (t) {
      case kBool: d.type = FieldType::Boolean; break;
      // An integer column of a table stays whole; a computed one (COUNT(*), ROWNUM, 1) is
      // a NUMBER on the original server: a float field.
      case kInt2: case kInt4: case kInt8: d.type = d.tableOid ? FieldType::Integer : FieldType::Float; break;
      case kOid: d.type = FieldType::Integer; break;
      case kFloat4: case kFloat8: case kNumeric: d.type = FieldType::Float; break;
      case kDate: case kTimestamp: case kTimestamptz: d.type = FieldType::DateTime; break;
      case kBytea: d.type = FieldType::Blob; break;
      // A text column of a table is the original's text LOB; text expressions are strings.
      case kText: d.type = d.tableOid ? FieldType::Memo : FieldType::String; break;
      case kVarchar: case kBpchar: case kChar: case kName: case kUnknown: d.type = FieldType::String; break;
      default: d.type = typeFromName(openOn_->typeName(t)); break;
    }
    // For these types PostgreSQL reports the declared length plus 4: varchar(30) arrives as 34 and
    // gives size 30. Without a declared length the modifier is -1 and the size keeps its default.
    if ((t == kVarchar || t == kBpchar) && mod > 4) d.size = mod - 4;
    // Entry i describes field i; compareWithDatabase relies on the two lists running in step.
    columnOrigins_.emplace_back(d.tableOid, d.tableColumn);
    defs.push_back(std::move(d));
  }
  // The order is fixed: define the columns, hand over the result, then announce the number of
  // rows.
  beginLoad(defs);
  // The rows stay in the server's text form; each cell is converted when first read.
  store().setResult(owned.release());
  endLoad(static_cast<uint32_t>(nr));
}

// The key is that of the first column that comes from a table: origins 0, 500, 600 select table
// 500, so in a join the order of the columns decides. No connection, no loaded columns or a failed
// lookup gives an empty list.
std::vector<std::string> Query::primaryKeyFields() const {
  Connection* c = updateConnection();
  if (!c || !c->connected() || columnOrigins_.empty()) return {};
  uint32_t table = columnOrigins_[0].first;
  for (const auto& o : columnOrigins_)
    if (o.first != 0) {
      table = o.first;
      break;
    }
  if (!table) return {};
  try {
    return c->primaryKey(table);
  } catch (const DbError&) {
    return {};
  }
}

// Returns the cached plan for this kind of change, or null for a status that writes nothing.
// updateObject_ must be set. The plan keeps Field pointers, so it is rebuilt when the field layout
// changes, as well as when the update object or its text does.
Query::WritePlan* Query::writePlan(UpdateStatus status) {
  const SqlText* text = nullptr;
  WritePlan* plan = nullptr;
  switch (status) {
    case UpdateStatus::Modified: text = &updateObject_->modifySql(), plan = &plans_[0]; break;
    case UpdateStatus::Inserted: text = &updateObject_->insertSql(), plan = &plans_[1]; break;
    case UpdateStatus::Deleted: text = &updateObject_->deleteSql(), plan = &plans_[2]; break;
    default: return nullptr;
  }
  // A version of 0 does not count as a match and forces a rebuild.
  if (plan->from == updateObject_ && plan->version == text->version() && plan->layout == layout() && plan->version)
    return plan;
  // Built in a local and moved into place at the end, so an exception on the way leaves the cached
  // plan as it was.
  WritePlan p;
  const std::string sql = text->text();
  p.blank = isBlankSql(sql);
  if (!p.blank) {
    ParsedSql parsed = parseSqlParams(sql);
    p.block = isPlsqlBlock(parsed.text);
    // A block is not translated here; applyRow passes its parsed text to runBlock.
    if (!p.block) {
      try {
        p.translated = translatedSql(parsed.text);
      } catch (const SqlTranslateError& e) {
        throw DbError(e.what());
      }
    }
    p.parsed = std::move(parsed.text);
    p.names = std::move(parsed.bound);
    // As bindFromFields: ":FIELD" the current value, ":OLD_FIELD" the value as read.
    for (const auto& name : p.names) {
      WritePlan::Source src;
      const std::string n = upperAscii(name);
      const bool old = n.rfind("OLD_", 0) == 0;
      Field* f = findField(old ? n.substr(4) : n);
      if (!f && old) f = findField(n);  // a column really named OLD_...
      if (f) {
        src.field = f;
        // With :OLD_NOME and a field NOME the two names differ and the value as read is bound.
        // With a field itself named OLD_NOME they are equal, so the current value is bound.
        src.old = old && f->fieldName() != n;
        // Memo is bound as text and Boolean as an integer. bindFromFields makes the same choice
        // for blocks and conflict checks, so a change here must be made there too.
        src.type = f->dataType() == FieldType::Memo ? FieldType::String : f->dataType();
        if (src.type == FieldType::Boolean) src.type = FieldType::Integer;
      }
      p.sources.push_back(src);
    }
    // Types and formats as bindParams gives them; values filled row after row.
    const size_t n = p.sources.size();
    p.values.storage.resize(n);
    p.values.values.assign(n, nullptr);
    p.values.lengths.assign(n, 0);
    for (const auto& src : p.sources) {
      Oid oid = 0;
      int format = 0;
      // Text and names without a field keep type 0, which lets the server infer the type. The
      // other ids are those of kNumeric, kInt8, kTimestamp and kBytea; bytes alone travel in
      // binary format, 1.
      switch (src.field ? src.type : FieldType::String) {
        case FieldType::Float: oid = 1700; break;
        case FieldType::Integer: oid = 20; break;
        case FieldType::DateTime: oid = 1114; break;
        case FieldType::Blob: oid = 17, format = 1; break;
        default: break;
      }
      p.values.types.push_back(oid);
      p.values.formats.push_back(format);
    }
  }
  p.from = updateObject_;
  p.version = text->version();
  p.layout = layout();
  *plan = std::move(p);
  return plan;
}

// The row's values into the plan's storage, exactly as bindFromFields and bindParams would
// bind them, without a Param or a Value for each.
void Query::bindRow(WritePlan& plan) const {
  BoundValues& b = plan.values;
  for (size_t i = 0; i < plan.sources.size(); ++i) {
    const auto& src = plan.sources[i];
    std::string& out = b.storage[i];
    out.clear();
    // A null pointer means NULL to libpq. The slot stays that way unless a value is written
    // further down, which covers names without a field.
    b.values[i] = nullptr;
    b.lengths[i] = 0;
    if (!src.field) continue;
    const detail::Column* col = nullptr;
    uint32_t row = 0;
    const Value* buffered = nullptr;
    // The kind decides what may be read next: buffered for a Buffered value, col and row for a
    // stored cell.
    const CellKind kind = writeCell(*src.field, src.old, col, row, buffered);
    if (kind == CellKind::Null) continue;
    if (kind == CellKind::Buffered || col->type != src.field->dataType() || src.type == FieldType::Unknown) {
      // Not a stored cell of the field's own type: through the general binding.
      Param p(plan.names[i]);
      p.setDataType(src.type);
      p.setValue(kind == CellKind::Buffered ? *buffered : col->get(row));
      BoundValues one = bindParams({&p});
      // Type and format are set again too, since this binding may differ from what the plan
      // assumed.
      b.types[i] = one.types[0];
      b.formats[i] = one.formats[0];
      if (one.values[0]) {
        // The string is moved first and its pointer taken afterwards: a short string lives inside
        // its object, so the pointer in one.values would dangle once one is gone.
        out = std::move(one.storage[0]);
        b.lengths[i] = static_cast<int>(out.size());
        b.values[i] = out.c_str();
      }
      continue;
    }
    if (col->isNull(row)) continue;
    switch (src.type) {
      case FieldType::Float: appendFloatText(out, col->number(row)); break;
      case FieldType::Integer: {
        // Room enough for any 64-bit integer, which takes at most 20 characters with its sign.
        char buf[24];
        auto r = std::to_chars(buf, buf + sizeof buf, col->integer(row));
        out.append(buf, r.ptr);
        break;
      }
      case FieldType::DateTime: col->dateTime(row).appendIsoText(out); break;
      default: {
        const std::string_view t = col->text(row);
        if (t.empty() && src.type != FieldType::Blob) continue;  // an empty text is NULL
        out.assign(t);
        break;
      }
    }
    // Length and pointer are taken last, as appending may move the buffer.
    b.lengths[i] = static_cast<int>(out.size());
    b.values[i] = out.c_str();
  }
}

namespace {
constexpr const char* kRegistroNaoEncontrado =
    "Registro alterado ou excluído por outro usuário: a atualização não encontrou o registro.";
}  // namespace

// Writes the current row with a single statement. touched is -1 for a block or when the server
// gives no count, so only a definite 0 on a modify or delete is reported as a lost row; an insert
// that adds nothing is accepted.
void Query::applyRow(UpdateStatus status) {
  if (!updateObject_) return;  // nothing stores these rows
  WritePlan* plan = writePlan(status);
  if (!plan || plan->blank) return;
  Connection& c = connection();
  int64_t touched = 0;
  if (plan->block) {
    Params ps;
    ps.assignNames(plan->names);
    bindFromFields(ps);
    std::vector<Param*> bound;
    // plan->names is in $n order, so bound lines up with the numbers in the block's text.
    for (const auto& n : plan->names) bound.push_back(ps.find(n));
    runBlock(c, plan->parsed, bound);
    touched = -1;
  } else {
    bindRow(*plan);
    PgResult r = c.execute(*plan->translated, &plan->values);
    const char* nt = PQcmdTuples(r.get());
    touched = nt && *nt ? std::strtoll(nt, nullptr, 10) : -1;
  }
  if (touched == 0 && status != UpdateStatus::Inserted) throw DbError(kRegistroNaoEncontrado);
}

// Inside a transaction the rows' writes go to the server together, up to kLote a round trip,
// each still with a savepoint of its own (see Connection::executeBatch): a failed one undoes
// itself alone, the rows before it stay written and the ones after it are not sent. A modify
// or delete that touched no row is the same error as one by one; the rows sent with it after
// it are written and marked so (the caller rolls back, as on any error of a save). Blocks and
// writes that return rows go one by one between the batches.
void Query::applyRows(const std::vector<size_t>& rows, std::vector<char>& written) {
  Connection* c = updateObject_ && !onUpdateRecord ? &connection() : nullptr;
  // Without an update object, with an onUpdateRecord handler or outside a transaction, the base
  // class handles the rows instead.
  if (!c || !c->inTransaction()) return Dataset::applyRows(rows, written);
  constexpr size_t kLote = 100;  // the answers of a round trip stay far below a socket's buffer
  std::vector<Connection::BatchWrite> lote;
  std::vector<size_t> posicao;    // k of each write in rows
  std::vector<char> deveAchar;    // a modify or delete: touching no row is an error
  // Sends the gathered writes and resumes after a failed one that can be redone alone. With 10
  // writes, if executeBatch returns 4 counts and a failure, writes 0 to 3 are marked, write 4 is
  // run singly and the next round starts at 5. With nothing gathered it does nothing, so it may be
  // called at any time.
  auto envia = [&] {
    size_t from = 0;
    while (from < lote.size()) {
      std::optional<DbError> falha;
      const std::vector<int64_t> tocadas = c->executeBatch(lote, from, falha);
      bool naoAchou = false;
      for (size_t k = 0; k < tocadas.size(); ++k) {
        if (tocadas[k] == 0 && deveAchar[from + k]) naoAchou = true;
        else written[posicao[from + k]] = 1;
      }
      // Thrown only after the loop, so that the writes that did succeed are marked first.
      if (naoAchou) throw DbError(kRegistroNaoEncontrado);
      if (!falha) break;
      // The counts returned cover the writes before the failure, so their number gives the
      // position of the failed one.
      const size_t falhou = from + tocadas.size();
      const std::string& estado = falha->sqlState();
      // Types the server could not decide and statements dropped behind the layer's back are
      // worked out by the one-statement path; the others are the row's own error.
      if (estado != "26000" && estado != "42P18" && estado != "42P08" && estado != "42883") throw *falha;
      BoundValues& v = lote[falhou].values;
      // The batch holds a copy of the plan's values, and copied pointers would still refer to the
      // plan's storage, which later rows overwrite. They are pointed at this copy's own strings;
      // null ones stay null, as they mean NULL.
      for (size_t i = 0; i < v.values.size(); ++i)
        if (v.values[i]) v.values[i] = v.storage[i].c_str();
      PgResult r = c->execute(lote[falhou].sql, &v);
      const char* nt = PQcmdTuples(r.get());
      if (deveAchar[falhou] && nt && *nt && std::strtoll(nt, nullptr, 10) == 0) throw DbError(kRegistroNaoEncontrado);
      written[posicao[falhou]] = 1;
      // The single write is done, so the next batch starts just after it.
      from = falhou + 1;
    }
    lote.clear();
    posicao.clear();
    deveAchar.clear();
  };
  for (size_t k = 0; k < rows.size(); ++k) {
    RowScope escopo(*this, rows[k]);
    const UpdateStatus status = pendingStatus(rows[k]);
    WritePlan* plan = writePlan(status);
    if (!plan || plan->blank || plan->block || !c->batchable(*plan->translated)) {
      // The gathered rows go first, so that the writes reach the server in the order of rows.
      envia();
      applyRow(status);
      written[k] = 1;
      continue;
    }
    bindRow(*plan);
    // The values are copied because the next row of the same kind fills the same plan again.
    lote.push_back({*plan->translated, plan->values});
    posicao.push_back(k);
    deveAchar.push_back(status != UpdateStatus::Inserted);
    if (lote.size() >= kLote) envia();
  }
  // Sends what is left when the last batch did not fill up; without it those rows would not be
  // written.
  envia();
}

// ":FIELD" binds the row's current value, ":OLD_FIELD" the value as read.
void Query::bindFromFields(Params& ps) const {
  for (const auto& up : ps) {
    Param* p = up.get();
    std::string n = upperAscii(p->name());
    bool old = n.rfind("OLD_", 0) == 0;
    Field* f = findField(old ? n.substr(4) : n);
    if (!f && old) f = findField(n);  // a column really named OLD_...
    if (!f) {
      // The value is not touched, so in a freshly built list it is still null and is bound as NULL
      // text.
      p->setDataType(FieldType::String);
      continue;
    }
    Value v = old && f->fieldName() != n ? f->oldValue() : f->value();
    FieldType t = f->dataType() == FieldType::Memo ? FieldType::String : f->dataType();
    if (t == FieldType::Boolean) t = FieldType::Integer;
    // Set before the value: setValue keeps a declared type and would otherwise take the value's
    // own, such as Boolean.
    p->setDataType(t);
    p->setValue(v);
  }
}

// ---------------------------------------------------------------- update conflicts

namespace {

// The text of a column value read back, as loadResult would have made it.
Value valueFromText(FieldType t, const char* s, int len) {
  switch (t) {
    case FieldType::Float: {
      double d = 0;
      // from_chars ignores the locale, so '.' is the decimal point everywhere, as in the server's
      // text. Unreadable text leaves the zero.
      std::from_chars(s, s + len, d);
      return Value(d);
    }
    case FieldType::Integer: {
      int64_t v = 0;
      std::from_chars(s, s + len, v);
      return Value(static_cast<long long>(v));
    }
    // The server's text form of a boolean is t or f.
    case FieldType::Boolean: return Value(s[0] == 't');
    case FieldType::DateTime: {
      DateTime d;
      if (!DateTime::parse(std::string_view(s, static_cast<size_t>(len)), d)) return Value(std::string_view(s, static_cast<size_t>(len)));
      return Value(d);
    }
    case FieldType::Blob: {
      std::string bytes;
      detail::appendBytea(bytes, s, len);
      return Value::blob(std::move(bytes));
    }
    default: return Value(std::string_view(s, static_cast<size_t>(len)));
  }
}

bool sameValue(FieldType t, const Value& a, const Value& b) {
  // Two nulls are equal, and a null differs from every value, so a column that was filled or
  // emptied meanwhile counts as changed.
  if (a.isNull() || b.isNull()) return a.isNull() && b.isNull();
  switch (t) {
    case FieldType::Float:
    case FieldType::Integer: return a.asFloat() == b.asFloat();
    case FieldType::Boolean: return a.asBoolean() == b.asBoolean();
    case FieldType::DateTime: return a.asDateTime().days == b.asDateTime().days;
    default: return a.asString() == b.asString();
  }
}

// Renumbers the "$n" of a piece of statement from 1, collecting their names.
void renumber(sqlx::Seq& seq, const std::vector<std::string>& names, std::vector<std::string>& used) {
  // Example: with names A, B, C, a piece holding $3, $1 and $3 becomes $1, $2 and $1, and used
  // ends as C, A.
  for (auto& n : seq) {
    if (n.kind == sqlx::Tok::Group) {
      // The same used list goes down into the parentheses, so numbering runs on across nested
      // groups.
      renumber(n.kids, names, used);
    } else if (n.kind == sqlx::Tok::Param) {
      size_t k = static_cast<size_t>(std::strtoul(n.text.c_str() + 1, nullptr, 10));
      // A number with no name behind it is left as written.
      if (k == 0 || k > names.size()) continue;
      const std::string& name = names[k - 1];
      auto it = std::find(used.begin(), used.end(), name);
      size_t idx = static_cast<size_t>(it - used.begin());
      if (it == used.end()) used.push_back(name);
      n.text = "$" + std::to_string(idx + 1);
    }
  }
}

}  // namespace

// Turns the save's own statement into a SELECT and lets compareWithDatabase throw when the row has
// changed or gone. Example: UPDATE CLI SET NOME = :NOME WHERE ID = :OLD_ID becomes SELECT * FROM
// CLI WHERE ID = :OLD_ID. Blocks, statements the lexer rejects and those without a WHERE return
// without a check.
void Query::verifyRow(UpdateStatus status) {
  if (!updateObject_ || !updateObject_->checkConflicts()) return;
  if (status != UpdateStatus::Modified && status != UpdateStatus::Deleted) return;
  std::string sql = (status == UpdateStatus::Modified ? updateObject_->modifySql() : updateObject_->deleteSql()).text();
  if (isBlankSql(sql)) return;
  ParsedSql parsed = parseSqlParams(sql);
  if (isPlsqlBlock(parsed.text)) return;  // a block names no single row
  sqlx::Seq seq;
  try {
    seq = sqlx::lex(parsed.text);
  } catch (const SqlTranslateError&) {
    return;
  }
  // UPDATE <table> [alias] SET ... WHERE ... / DELETE [FROM] <table> [alias] WHERE ...
  size_t i = 0;
  if (seq.empty()) return;
  const bool update = seq[0].is("UPDATE");
  if (!update && !seq[0].is("DELETE")) return;
  ++i;
  if (!update && i < seq.size() && seq[i].is("FROM")) ++i;
  size_t targetFrom = i, targetTo = i, whereAt = seq.size();
  // The contents of parentheses sit in a group's kids, so the WHERE of a subquery is not taken for
  // the statement's own.
  for (size_t k = i; k < seq.size(); ++k) {
    if (seq[k].is("WHERE")) {
      whereAt = k;
      break;
    }
  }
  if (whereAt == seq.size()) return;  // no WHERE: not a save of one row
  // The target is the table with its alias: it runs up to WHERE in a delete and stops at SET in an
  // update.
  targetTo = whereAt;
  if (update)
    for (size_t k = i; k < whereAt; ++k)
      if (seq[k].is("SET")) {
        targetTo = k;
        break;
      }
  sqlx::Seq target(seq.begin() + static_cast<std::ptrdiff_t>(targetFrom), seq.begin() + static_cast<std::ptrdiff_t>(targetTo));
  sqlx::Seq where(seq.begin() + static_cast<std::ptrdiff_t>(whereAt + 1), seq.end());
  while (!where.empty() && where.back().isOp(";")) where.pop_back();
  if (target.empty() || where.empty()) return;
  // A modify is compared on the columns it writes: those are what it would overwrite,
  // and a column the session changed itself elsewhere (a stored file, a copy of a
  // message) and that this save leaves alone is no conflict.
  std::vector<WrittenColumn> written;
  if (update) {
    auto upper = [](std::string n) {
      for (char& ch : n) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
      return n;
    };
    bool assigning = true;  // after SET or a top-level comma
    for (size_t k = targetTo + 1; k < whereAt; ++k) {
      const sqlx::Node& n = seq[k];
      if (n.isOp(",")) {
        assigning = true;
      } else if (assigning && n.kind == sqlx::Tok::Group) {  // SET (A, B) = (...)
        // The commas inside the group are dropped by the test of the kind. No default is recorded
        // for this form.
        for (const auto& kid : n.kids)
          if (kid.kind == sqlx::Tok::Word || kid.kind == sqlx::Tok::QIdent) written.push_back({upper(kid.text), {}});
        assigning = false;
      } else if (assigning && n.isOp("=")) {
        // The column is the name just before "=" (an alias before it is skipped).
        const sqlx::Node& col = seq[k - 1];
        if (col.kind == sqlx::Tok::Word || col.kind == sqlx::Tok::QIdent) {
          WrittenColumn w{upper(col.text), {}};
          // "col = NVL(:X, literal)": a null read comes back as the literal after our own save.
          if (k + 3 <= whereAt && (seq[k + 1].is("NVL") || seq[k + 1].is("COALESCE")) &&
              seq[k + 2].kind == sqlx::Tok::Group && (k + 3 == whereAt || seq[k + 3].isOp(","))) {
            const auto& a = seq[k + 2].kids;
            // Exactly a parameter, a comma and a literal: NVL(:X, 0) records "0", while a longer
            // expression records no default.
            if (a.size() == 3 && a[0].kind == sqlx::Tok::Param && a[1].isOp(",")) {
              if (a[2].kind == sqlx::Tok::Num) {
                w.padrao = a[2].text;
              } else if (a[2].kind == sqlx::Tok::Str && a[2].text.size() >= 2 && a[2].text.front() == '\'') {
                std::string lit;
                const std::string& t = a[2].text;
                // Drops the outer quotes and halves a doubled one: 'a''b' gives a'b.
                for (size_t i = 1; i + 1 < t.size(); ++i) {
                  lit += t[i];
                  if (t[i] == '\'' && i + 2 < t.size() && t[i + 1] == '\'') ++i;
                }
                w.padrao = lit;
              }
            }
          }
          written.push_back(std::move(w));
        }
        // Off until the next top-level comma, so a later "=" in the same expression names no
        // column: in A = CASE WHEN B = 1 THEN 2 END only A is listed.
        assigning = false;
      }
    }
  }
  std::vector<std::string> used;
  // The parameters of SET are gone from the SELECT, so the numbers must start again: SET A = $1
  // WHERE ID = $2 leaves ID = $1, with OLD_ID as the only name used.
  renumber(where, parsed.bound, used);
  std::string select = "SELECT * FROM " + sqlx::emit(target) + " WHERE " + sqlx::emit(where);
  // Names back in place of the numbers, so the fields bind them.
  std::string named;
  for (size_t k = 0; k < select.size(); ++k) {
    if (select[k] == '$' && k + 1 < select.size() && std::isdigit(static_cast<unsigned char>(select[k + 1]))) {
      size_t e = k + 1;
      while (e < select.size() && std::isdigit(static_cast<unsigned char>(select[e]))) ++e;
      // With OLD_ID first in used, $1 turns back into :OLD_ID, which compareWithDatabase parses
      // once more.
      size_t idx = std::strtoul(select.c_str() + k + 1, nullptr, 10);
      if (idx >= 1 && idx <= used.size()) {
        named += ":" + used[idx - 1];
        k = e - 1;
        continue;
      }
    }
    named += select[k];
  }
  // An empty list goes as null, which lifts the limit to written columns. A delete always takes
  // this way, as it lists none.
  compareWithDatabase(named, written.empty() ? nullptr : &written);
}

// Compares the whole row, found by its key as read: "ID;SEQ" gives ID = :OLD_ID AND SEQ =
// :OLD_SEQ. The names become part of the statement text, where no parameter can stand for them,
// hence the character checks.
void Query::checkRowUnchanged(std::string_view table, std::string_view keyFields) {
  std::string where;
  size_t start = 0;
  // Runs one step past the end to close the last name, which has no ';' after it. Empty pieces, as
  // after a trailing ';', are skipped.
  for (size_t k = 0; k <= keyFields.size(); ++k) {
    if (k == keyFields.size() || keyFields[k] == ';') {
      std::string key(keyFields.substr(start, k - start));
      start = k + 1;
      if (key.empty()) continue;
      for (char ch : key)
        if (!std::isalnum(static_cast<unsigned char>(ch)) && ch != '_')
          throw DbError("Nome de campo inválido: " + key);
      if (!where.empty()) where += " AND ";
      where += key + " = :OLD_" + key;
    }
  }
  for (char ch : table)
    if (!std::isalnum(static_cast<unsigned char>(ch)) && ch != '_' && ch != '.' && ch != '$')
      throw DbError("Nome de tabela inválido: " + std::string(table));
  // Without a condition the SELECT would read the whole table.
  if (where.empty()) throw DbError("Sem campos-chave para conferir o registro.");
  compareWithDatabase("SELECT * FROM " + std::string(table) + " WHERE " + where);
}

// Fetches the row and compares its columns with the fields' old values, throwing ConflictError
// when it is missing or differs. A given list of columns restricts the check to those names; null
// compares each column that can be traced to a field.
void Query::compareWithDatabase(const std::string& selectSql, const std::vector<WrittenColumn>* columns) {
  Connection& c = connection();
  ParsedSql parsed = parseSqlParams(selectSql);
  Params ps;
  ps.assignNames(parsed.bound);
  // The values come from the current row's fields, so the dataset must stand on the row being
  // checked.
  bindFromFields(ps);
  std::vector<Param*> bound;
  for (const auto& n : parsed.bound) bound.push_back(ps.find(n));
  std::string sent;
  try {
    sent = *translatedSql(parsed.text);
  } catch (const SqlTranslateError& e) {
    throw DbError(e.what());
  }
  // Locked until the save's transaction ends, so nobody changes it in between.
  if (c.inTransaction()) sent += " FOR UPDATE";
  BoundValues b = bindParams(bound);
  PgResult r = c.execute(sent, &b);
  const int rows = PQntuples(r.get());
  if (rows == 0) throw ConflictError(kMsgRegistroExcluido);
  if (rows > 1) return;  // not one row: the save is no row-level edit
  const int nf = PQnfields(r.get());
  auto confere = [&](Field& fld, int col, const WrittenColumn* w) {
    const FieldType t = fld.dataType() == FieldType::Memo ? FieldType::String : fld.dataType();
    Value now = PQgetisnull(r.get(), 0, col) ? Value()
                                              : valueFromText(t, PQgetvalue(r.get(), 0, col), PQgetlength(r.get(), 0, col));
    // Compared with the value as read, not the edited one: the user's own change is no conflict.
    if (sameValue(fld.dataType(), now, fld.oldValue())) return;
    // Example: the field was read as null, the statement says NVL(:X, 0) and the table now holds
    // 0. Our own earlier save explains that, so it passes.
    if (w && w->padrao && fld.oldValue().isNull() &&
        sameValue(fld.dataType(), now, valueFromText(t, w->padrao->data(), static_cast<int>(w->padrao->size()))))
      return;
    throw ConflictError(kMsgRegistroAlterado);
  };
  for (int col = 0; col < nf; ++col) {
    const Oid table = PQftable(r.get(), col);
    const int attnum = PQftablecol(r.get(), col);
    // A computed column has no table, and a system column has no positive number; neither can be
    // traced to a field.
    if (table == InvalidOid || attnum <= 0) continue;
    const WrittenColumn* w = nullptr;
    if (columns) {
      std::string name = PQfname(r.get(), col);
      for (char& ch : name) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
      auto it = std::find_if(columns->begin(), columns->end(), [&](const WrittenColumn& x) { return x.name == name; });
      // This save leaves the column alone, so a change made to it elsewhere is not overwritten.
      if (it == columns->end()) continue;
      w = &*it;
    }
    bool achou = false;
    // Matched by table and column number, so an alias in the query does not matter. The loop does
    // not stop at the first match: a column selected twice is checked against both fields.
    for (size_t f = 0; f < columnOrigins_.size() && f < fields().size(); ++f) {
      if (columnOrigins_[f].first != table || columnOrigins_[f].second != attnum) continue;
      achou = true;
      confere(*fields()[f], col, w);
    }
    // A field read through a UNION has no origin: the written column's namesake stands for it.
    if (!achou && w)
      for (size_t f = 0; f < columnOrigins_.size() && f < fields().size(); ++f)
        if (columnOrigins_[f].first == InvalidOid && upperAscii(fields()[f]->fieldName()) == w->name)
          confere(*fields()[f], col, w);
  }
}

// ---------------------------------------------------------------- StoredProc

StoredProc::StoredProc(std::string databaseName) : databaseName_(std::move(databaseName)) {}
StoredProc::StoredProc(Connection& connection) : databaseName_(connection.name()), fixed_(&connection) {}

namespace {

// VARNO_VEN.PKG_PEDIDO.VALIDAR_PEDIDO -> VARNO_VEN_PKG_PEDIDO.VALIDAR_PEDIDO; names
// are checked, since they become part of the statement.
std::string serverRoutineName(const std::string& name) {
  std::vector<std::string> parts;
  size_t start = 0;
  // The extra step at the end closes the last part, which has no '.' after it.
  for (size_t i = 0; i <= name.size(); ++i) {
    if (i == name.size() || name[i] == '.') {
      parts.push_back(name.substr(start, i - start));
      start = i + 1;
    }
  }
  for (const auto& p : parts) {
    // An empty part, as in A..B, fails here, and so does one that starts with a digit.
    bool ok = !p.empty() && (std::isalpha(static_cast<unsigned char>(p[0])) || p[0] == '_');
    for (char ch : p) ok = ok && (std::isalnum(static_cast<unsigned char>(ch)) || ch == '_' || ch == '$');
    if (!ok || parts.size() > 3) throw DbError("Nome de procedimento inválido: " + name);
  }
  if (parts.size() == 3) return parts[0] + "_" + parts[1] + "." + parts[2];
  return parts.size() == 2 ? parts[0] + "." + parts[1] : parts[0];
}

}  // namespace

// Calls the routine with the parameters in list order; their names play no role in the call. A
// Result parameter is kept out of the arguments and turns the call into a SELECT: with two
// arguments, SELECT PKG.F($1, $2) instead of CALL PKG.P($1, $2).
void StoredProc::execProc() {
  if (procName_.empty()) throw DbError("Procedimento sem nome.");
  const std::string routine = serverRoutineName(procName_);
  Param* result = nullptr;
  std::vector<Param*> args;
  for (auto& p : params_) {
    if (p->direction() == ParamDirection::Result) result = p.get();
    else args.push_back(p.get());
  }
  std::vector<Param*> bound;
  std::string sql = result ? "SELECT " + routine + "(" : "CALL " + routine + "(";
  for (size_t i = 0; i < args.size(); ++i) {
    if (i) sql += ", ";
    sql += "$" + std::to_string(i + 1);
    bound.push_back(args[i]);
  }
  sql += ")";
  // An output starts as NULL of its declared type.
  for (Param* p : args)
    if (p->direction() == ParamDirection::Output) p->clear();
  Connection& c = fixed_ ? *fixed_ : Connection::byName(databaseName_);
  BoundValues b = bindParams(bound);
  PgResult r = c.execute(sql, &b);
  // Nothing came back: outputs stay at the NULL set above, and the other parameters keep their
  // values.
  if (PQresultStatus(r.get()) != PGRES_TUPLES_OK || PQntuples(r.get()) == 0) return;
  // Values come back as text, converted by the parameter's declared type.
  auto assign = [&](Param& p, int col) {
    if (PQgetisnull(r.get(), 0, col)) {
      p.clear();
      return;
    }
    std::string_view text(PQgetvalue(r.get(), 0, col), static_cast<size_t>(PQgetlength(r.get(), 0, col)));
    FieldType t = p.dataType();
    if (t == FieldType::Float || t == FieldType::Integer) {
      double d = 0;
      std::from_chars(text.data(), text.data() + text.size(), d);
      t == FieldType::Float ? p.setValue(Value(d)) : p.setValue(Value(static_cast<long long>(d)));
    } else if (t == FieldType::DateTime) {
      DateTime d;
      // Text that does not parse as a date is kept as text.
      DateTime::parse(text, d) ? p.setValue(Value(d)) : p.setValue(Value(text));
    } else {
      p.setValue(Value(text));
    }
  };
  if (result) {
    // A function gives one value, so only the first column is read.
    assign(*result, 0);
    return;
  }
  // Position of the next output to fill when a column's name matches no parameter. With arguments
  // A input, B output and C input-output, two unmatched columns fill B and then C.
  int next = 0;
  for (int col = 0; col < PQnfields(r.get()); ++col) {
    Param* p = params_.find(PQfname(r.get(), col));
    if (!p) {  // by position among the outputs
      while (next < static_cast<int>(args.size()) && args[static_cast<size_t>(next)]->direction() == ParamDirection::Input) ++next;
      // More columns than outputs: the rest is ignored.
      if (next >= static_cast<int>(args.size())) break;
      p = args[static_cast<size_t>(next++)];
    }
    assign(*p, col);
  }
}

// ---------------------------------------------------------------- helpers

namespace {
void setAll(Query& q, const ParamValues& params) {
  for (const auto& [name, value] : params) q.paramByName(name).setValue(value);
}
}  // namespace

// Returns the first column of the first row, or an empty Value when there is no row. A null in the
// database therefore looks the same as no row at all.
Value scalar(Connection& c, std::string_view sql, const ParamValues& params) {
  Query q(c);
  // The text has to come before the values, since the parameter list is built from it.
  q.sql().setText(sql);
  setAll(q, params);
  q.open();
  if (q.isEmpty() || q.fieldCount() == 0) return {};
  return q.field(0).value();
}

Value scalar(std::string_view sql, const ParamValues& params) {
  return scalar(Connection::byName("Data_Base"), sql, params);
}

int64_t exec(Connection& c, std::string_view sql, const ParamValues& params) {
  Query q(c);
  q.sql().setText(sql);
  setAll(q, params);
  q.execSql();
  // Stays 0 when the server reports no count.
  return q.rowsAffected();
}

int64_t exec(std::string_view sql, const ParamValues& params) {
  return exec(Connection::byName("Data_Base"), sql, params);
}

}  // namespace varno::db
