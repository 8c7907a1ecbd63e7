#include "platform/db/Query.h"

#include <cctype>
#include <charconv>
#include <cstring>

#include "platform/db/BlockBridge.h"
#include "platform/db/Connection.h"
#include "platform/db/SqlTranslator.h"

namespace varno::db {
namespace {

constexpr Oid kBool = 16, kBytea = 17, kChar = 18, kName = 19, kInt8 = 20, kInt2 = 21, kInt4 = 23, kText = 25,
              kOid = 26, kFloat4 = 700, kFloat8 = 701, kUnknown = 705, kBpchar = 1042, kVarchar = 1043,
              kDate = 1082, kTimestamp = 1114, kTimestamptz = 1184, kNumeric = 1700;

FieldType typeFromName(const std::string& n) {
  if (n == "timestamp" || n == "timestamptz" || n == "date") return FieldType::DateTime;
  if (n == "numeric" || n == "float8" || n == "float4" || n == "number") return FieldType::Float;
  if (n == "int2" || n == "int4" || n == "int8") return FieldType::Integer;
  if (n == "bool") return FieldType::Boolean;
  if (n == "bytea") return FieldType::Blob;
  return FieldType::String;
}

int hexNibble(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return 0;
}

// bytea text output ("\x4142...") to bytes.
void appendBytea(std::string& out, const char* s, int len) {
  if (len >= 2 && s[0] == '\\' && s[1] == 'x') {
    for (int i = 2; i + 1 < len; i += 2)
      out.push_back(static_cast<char>(hexNibble(s[i]) << 4 | hexNibble(s[i + 1])));
    return;
  }
  size_t n = 0;
  unsigned char* u = PQunescapeBytea(reinterpret_cast<const unsigned char*>(s), &n);
  if (u) {
    out.append(reinterpret_cast<char*>(u), n);
    PQfreemem(u);
  }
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
  try {
    close();
  } catch (...) {
  }
}

void Query::setDatabaseName(std::string name) {
  close();
  databaseName_ = std::move(name);
  fixed_ = nullptr;
}

Connection& Query::connection() const { return fixed_ ? *fixed_ : Connection::byName(databaseName_); }

void Query::sqlChanged() {
  close();
  parsed_ = false;
  translated_ = nullptr;
}

void Query::ensureParsed() {
  if (parsed_) return;
  parsedSql_ = parseSqlParams(sql_.text());
  params_.assignNames(parsedSql_.all);
  translated_ = nullptr;
  parsed_ = true;
}

Params& Query::params() {
  ensureParsed();
  return params_;
}

PgResult Query::run(bool wantRows) {
  ensureParsed();
  Connection& c = connection();
  std::vector<Param*> bound;
  bound.reserve(parsedSql_.bound.size());
  for (const auto& n : parsedSql_.bound) bound.push_back(params_.find(n));
  rowsAffected_ = 0;
  if (isPlsqlBlock(parsedSql_.text)) {
    if (wantRows) throw DbError("Um bloco PL/SQL não devolve linhas: use execSql.");
    lastSent_ = parsedSql_.text;
    runBlock(c, parsedSql_.text, bound);
    return nullptr;
  }
  if (!translated_) {
    try {
      translated_ = &translateSql(parsedSql_.text);
    } catch (const SqlTranslateError& e) {
      throw DbError(e.what());
    }
  }
  BoundValues b = bindParams(bound);
  lastSent_ = *translated_;
  PgResult r = c.execute(*translated_, &b);
  const char* n = PQcmdTuples(r.get());
  if (n && *n) rowsAffected_ = std::strtoll(n, nullptr, 10);
  return r;
}

void Query::execSql() {
  if (active()) close();
  run(false);
}

Connection* Query::updateConnection() const { return openOn_ ? openOn_ : (fixed_ ? fixed_ : Connection::find(databaseName_)); }

void Query::doOpen() {
  PgResult r = run(true);
  if (PQresultStatus(r.get()) != PGRES_TUPLES_OK) throw DbError("A instrução de " + name() + " não devolve linhas.");
  openOn_ = &connection();
  loadResult(r.get());
}

void Query::doClose() { openOn_ = nullptr; }

void Query::loadResult(PGresult* res) {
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
      case kInt2: case kInt4: case kInt8: case kOid: d.type = FieldType::Integer; break;
      case kFloat4: case kFloat8: case kNumeric: d.type = FieldType::Float; break;
      case kDate: case kTimestamp: case kTimestamptz: d.type = FieldType::DateTime; break;
      case kBytea: d.type = FieldType::Blob; break;
      // A text column of a table is the original's text LOB; text expressions are strings.
      case kText: d.type = d.tableOid ? FieldType::Memo : FieldType::String; break;
      case kVarchar: case kBpchar: case kChar: case kName: case kUnknown: d.type = FieldType::String; break;
      default: d.type = typeFromName(openOn_->typeName(t)); break;
    }
    if ((t == kVarchar || t == kBpchar) && mod > 4) d.size = mod - 4;
    columnOrigins_.emplace_back(d.tableOid, d.tableColumn);
    defs.push_back(std::move(d));
  }
  beginLoad(defs);
  auto& cols = store().cols;
  const size_t n = static_cast<size_t>(nr);
  for (int c = 0; c < nf; ++c) {
    auto& col = cols[static_cast<size_t>(c)];
    col.null.resize(n);
    switch (col.type) {
      case FieldType::Float: {
        col.num.resize(n);
        for (int r = 0; r < nr; ++r) {
          if (PQgetisnull(res, r, c)) {
            col.null[static_cast<size_t>(r)] = 1;
            continue;
          }
          const char* s = PQgetvalue(res, r, c);
          double d = 0;
          std::from_chars(s, s + PQgetlength(res, r, c), d);
          col.num[static_cast<size_t>(r)] = d;
        }
        break;
      }
      case FieldType::Integer:
      case FieldType::Boolean: {
        col.ints.resize(n);
        for (int r = 0; r < nr; ++r) {
          if (PQgetisnull(res, r, c)) {
            col.null[static_cast<size_t>(r)] = 1;
            continue;
          }
          const char* s = PQgetvalue(res, r, c);
          int64_t v = 0;
          if (col.type == FieldType::Boolean) v = s[0] == 't' ? 1 : 0;
          else std::from_chars(s, s + PQgetlength(res, r, c), v);
          col.ints[static_cast<size_t>(r)] = v;
        }
        break;
      }
      case FieldType::DateTime: {
        col.num.resize(n);
        for (int r = 0; r < nr; ++r) {
          if (PQgetisnull(res, r, c)) {
            col.null[static_cast<size_t>(r)] = 1;
            continue;
          }
          DateTime d;
          if (!DateTime::parse(std::string_view(PQgetvalue(res, r, c), static_cast<size_t>(PQgetlength(res, r, c))), d))
            throw DbError(std::string("Data inválida vinda do servidor: ") + PQgetvalue(res, r, c));
          col.num[static_cast<size_t>(r)] = d.days;
        }
        break;
      }
      default: {
        col.off.resize(n);
        col.len.resize(n);
        size_t total = 0;
        for (int r = 0; r < nr; ++r) total += static_cast<size_t>(PQgetlength(res, r, c));
        col.bytes.reserve(col.type == FieldType::Blob ? total / 2 : total);
        for (int r = 0; r < nr; ++r) {
          size_t at = col.bytes.size();
          col.off[static_cast<size_t>(r)] = at;
          if (PQgetisnull(res, r, c)) {
            col.null[static_cast<size_t>(r)] = 1;
            col.len[static_cast<size_t>(r)] = 0;
            continue;
          }
          const char* s = PQgetvalue(res, r, c);
          int len = PQgetlength(res, r, c);
          if (col.type == FieldType::Blob) appendBytea(col.bytes, s, len);
          else col.bytes.append(s, static_cast<size_t>(len));
          col.len[static_cast<size_t>(r)] = static_cast<uint32_t>(col.bytes.size() - at);
        }
        break;
      }
    }
  }
  endLoad(static_cast<uint32_t>(nr));
}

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

void Query::applyRow(UpdateStatus status) {
  if (!updateObject_) return;  // nothing stores these rows
  const SqlText* text = nullptr;
  switch (status) {
    case UpdateStatus::Modified: text = &updateObject_->modifySql(); break;
    case UpdateStatus::Inserted: text = &updateObject_->insertSql(); break;
    case UpdateStatus::Deleted: text = &updateObject_->deleteSql(); break;
    default: return;
  }
  std::string sql = text->text();
  if (isBlankSql(sql)) return;
  ParsedSql parsed = parseSqlParams(sql);
  Params ps;
  ps.assignNames(parsed.bound);
  for (const auto& up : ps) {
    Param* p = up.get();
    std::string n = upperAscii(p->name());
    bool old = n.rfind("OLD_", 0) == 0;
    Field* f = findField(old ? n.substr(4) : n);
    if (!f && old) f = findField(n);  // a column really named OLD_...
    if (!f) {
      p->setDataType(FieldType::String);
      continue;
    }
    Value v = old && f->fieldName() != n ? f->oldValue() : f->value();
    FieldType t = f->dataType() == FieldType::Memo ? FieldType::String : f->dataType();
    if (t == FieldType::Boolean) t = FieldType::Integer;
    p->setDataType(t);
    p->setValue(v);
  }
  std::vector<Param*> bound;
  for (const auto& n : parsed.bound) bound.push_back(ps.find(n));
  Connection& c = connection();
  int64_t touched = 0;
  if (isPlsqlBlock(parsed.text)) {
    runBlock(c, parsed.text, bound);
    touched = -1;
  } else {
    const std::string* tr;
    try {
      tr = &translateSql(parsed.text);
    } catch (const SqlTranslateError& e) {
      throw DbError(e.what());
    }
    BoundValues b = bindParams(bound);
    PgResult r = c.execute(*tr, &b);
    const char* nt = PQcmdTuples(r.get());
    touched = nt && *nt ? std::strtoll(nt, nullptr, 10) : -1;
  }
  if (touched == 0 && status != UpdateStatus::Inserted)
    throw DbError("Registro alterado ou excluído por outro usuário: a atualização não encontrou o registro.");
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
  for (size_t i = 0; i <= name.size(); ++i) {
    if (i == name.size() || name[i] == '.') {
      parts.push_back(name.substr(start, i - start));
      start = i + 1;
    }
  }
  for (const auto& p : parts) {
    bool ok = !p.empty() && (std::isalpha(static_cast<unsigned char>(p[0])) || p[0] == '_');
    for (char ch : p) ok = ok && (std::isalnum(static_cast<unsigned char>(ch)) || ch == '_' || ch == '$');
    if (!ok || parts.size() > 3) throw DbError("Nome de procedimento inválido: " + name);
  }
  if (parts.size() == 3) return parts[0] + "_" + parts[1] + "." + parts[2];
  return parts.size() == 2 ? parts[0] + "." + parts[1] : parts[0];
}

}  // namespace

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
      DateTime::parse(text, d) ? p.setValue(Value(d)) : p.setValue(Value(text));
    } else {
      p.setValue(Value(text));
    }
  };
  if (result) {
    assign(*result, 0);
    return;
  }
  int next = 0;
  for (int col = 0; col < PQnfields(r.get()); ++col) {
    Param* p = params_.find(PQfname(r.get(), col));
    if (!p) {  // by position among the outputs
      while (next < static_cast<int>(args.size()) && args[static_cast<size_t>(next)]->direction() == ParamDirection::Input) ++next;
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

Value scalar(Connection& c, std::string_view sql, const ParamValues& params) {
  Query q(c);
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
  return q.rowsAffected();
}

int64_t exec(std::string_view sql, const ParamValues& params) {
  return exec(Connection::byName("Data_Base"), sql, params);
}

}  // namespace varno::db
