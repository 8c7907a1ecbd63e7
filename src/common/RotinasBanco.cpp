/*
 * Wraps small database questions and updates in plain functions, most of them one statement long.
 * Names that must be pasted into SQL text pass an identifier check first, while values travel as
 * bound parameters. The key-list functions share the rows of VARNO.CLAUSULA_IN under a caller's
 * key, and inserting only adds, so a list that must start empty has to be cleared first. Check-box
 * preferences go through an INI text that one function writes and another reads, with the database
 * functions merely storing and fetching it. The last functions deal with folders and touch no
 * database.
 */
#include "common/RotinasBanco.h"

#include <sys/stat.h>
#include <cerrno>
#include <unistd.h>

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QList>
#include <charconv>
#include <cmath>
#include <stdexcept>

#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/ui/Prompts.h"

namespace varno::common {

namespace {

// Text made only of blanks gives an empty string, which the identifier check then refuses.
std::string trim(const std::string& s) {
  size_t b = s.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return {};
  size_t e = s.find_last_not_of(" \t\r\n");
  return s.substr(b, e - b + 1);
}

// Compares against ASCII ranges, so the result does not depend on the locale and accented letters
// are refused.
bool identChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '$' ||
         c == '#';
}

// Nothing is trimmed here: " A" is refused. Passing schema as false also refuses a dotted name.
void requireIdentifier(const std::string& name, const char* what, bool schema = true) {
  if (!IdentificadorValido(name, schema))
    throw std::invalid_argument(std::string(what) + " inválido: \"" + name + "\"");
}

// A select list of identifiers ("A, B.C, D").
void requireColumnList(const std::string& list) {
  size_t start = 0;
  // The test is <= so that a trailing comma is caught. With "A," the comma is at 1, start becomes
  // 2, equal to the size, and one more pass checks the empty part and throws. An empty list fails
  // the same way on its first pass. Expressions, aliases and "*" are refused too, as each part
  // must be an identifier.
  while (start <= list.size()) {
    size_t comma = list.find(',', start);
    std::string part = trim(list.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    requireIdentifier(part, "Nome de coluna");
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
}

// Direct children only: check boxes inside nested panels are not the group's.
QList<QCheckBox*> checkBoxesOf(QGroupBox* groupBox) {
  return groupBox ? groupBox->findChildren<QCheckBox*>(QString(), Qt::FindDirectChildrenOnly) : QList<QCheckBox*>{};
}

}  // namespace

// partStart means that a name part has yet to receive its first character, which must be a letter.
// "A.B" passes: the dot sets the flag again and B clears it. ".A" fails at the dot, "A." fails at
// the end because the flag is still set, "A.B.C" fails on the second dot and "_A" on its first
// character.
bool IdentificadorValido(const std::string& nome, bool permiteSchema) {
  if (nome.empty()) return false;
  int dots = 0;
  bool partStart = true;
  for (char c : nome) {
    if (c == '.') {
      if (partStart || !permiteSchema || ++dots > 1) return false;
      partStart = true;
      continue;
    }
    if (!identChar(c)) return false;
    if (partStart && !((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) return false;
    partStart = false;
  }
  return !partStart;
}

std::string RetornaUsuario() { return db::scalar("select user \"USER\" from dual").asString(); }

int64_t RetornaCodigoUsuario() { return db::scalar("select uid \"CODIGO_USER\" from dual").asInteger(); }

// The server's clock is used, so records written from different workstations share one time
// source.
DateTime RetornaDataHoraServidor() { return db::scalar("SELECT SYSDATE \"Data\" FROM DUAL").asDateTime(); }

Value RetornaEmpresa() { return db::scalar("select VARNO.PKG_VARNO.Get_Empresa EMPRESA from dual"); }

QString RetornaNomeEmpresa(double empresa) {
  if (empresa <= 0) return QStringLiteral("<Todas>");
  Value v = db::scalar("select RAZAO_SOCIAL NOME from VARNO_FIS.EMPRESA WHERE Codigo_Empresa=:empresa",
                       {{"empresa", Value(empresa)}});
  return QString::fromStdString(v.asString()).toUpper();
}

// Callers cannot tell a missing logo from an unreadable image or a database error: all three give
// nothing.
std::optional<QImage> RetornaLogotipoEmpresa() {
  try {
    Value v = db::scalar(std::string("SELECT LOGOTIPO FROM VARNO_FIS.EMPRESA") +
                         " WHERE CODIGO_EMPRESA = VARNO.PKG_VARNO.GET_EMPRESA");
    if (v.isNull()) return std::nullopt;
    std::string bytes = v.asString();
    QImage img;
    // The length is passed explicitly because image data may contain zero bytes.
    if (!img.loadFromData(reinterpret_cast<const uchar*>(bytes.data()), static_cast<int>(bytes.size())))
      return std::nullopt;
    return img;
  } catch (...) {
    return std::nullopt;
  }
}

std::string RetornaRamoAtividade(double empresa) {
  return db::scalar(std::string("SELECT RAMO_ATIVIDADE FROM VARNO_FIS.EMPRESA ") +
                        " WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA ",
                    {{"CODIGO_EMPRESA", Value(empresa)}})
      .asString();
}

// Each successful call uses up a number, and a rollback does not give it back, so gaps in the
// sequence are normal. The name check sits inside the try so that a malformed name ends in the
// same message as a failed statement.
double ProximoSequencial(const std::string& sequencia) {
  std::string name = trim(sequencia);
  try {
    // Only a plain (schema.)name reaches the statement.
    if (!IdentificadorValido(name)) throw std::invalid_argument("identifier");
    return db::scalar("SELECT " + name + ".NEXTVAL SEQUENCIAL FROM DUAL").asFloat();
  } catch (...) {
    throw std::runtime_error("Sequence " + name + " não existe!");
  }
}

Value RetornaConfiguracao(const std::string& coluna) {
  requireIdentifier(coluna, "Nome de coluna", false);
  return db::scalar("SELECT " + coluna + " FROM VARNO.CONFIG_VARNO");
}

namespace {

// Shared by the two lookups below. A table or column name cannot be a bound parameter, so names
// are checked and pasted in. The select list is not checked here: each caller must have done that
// before, as one identifier or as a column list.
void prepareKeyQuery(db::Query& q, const std::string& tabela, const std::string& selectList,
                     const std::string& colunaChave, const std::string& condicao) {
  requireIdentifier(tabela, "Nome de tabela");
  requireIdentifier(colunaChave, "Nome de coluna");
  std::string text = "SELECT " + selectList + " FROM " + tabela + " WHERE " + colunaChave + " = :1";
  // The parentheses keep an OR inside the condition from escaping the key test. With "A = 1 OR B =
  // 2" and no parentheses, rows with B = 2 would match whatever their key.
  if (!condicao.empty()) text += "\nAND (" + condicao + ")";
  q.sql().setText(text);
}

}  // namespace

Value RetornaValorCampo(const std::string& tabela, const std::string& coluna, const std::string& colunaChave,
                        const std::string& condicao, const Value& valor) {
  requireIdentifier(coluna, "Nome de coluna");
  return db::withQuery([&](db::Query& q) {
    prepareKeyQuery(q, tabela, coluna, colunaChave, condicao);
    // The key is bound as text here whatever its type, whereas RetornaRegistro binds it with its
    // own type. If several rows match, the first one fetched is used.
    q.paramByName("1").setAsString(valor.asString());
    q.open();
    if (q.isEmpty()) return Value();
    return q.field(0).value();
  });
}

std::optional<db::Params> RetornaRegistro(const std::string& tabela, const std::string& colunas,
                                          const std::string& colunaChave, const std::string& condicao,
                                          const Value& valor) {
  requireColumnList(colunas);
  return db::withQuery([&](db::Query& q) -> std::optional<db::Params> {
    prepareKeyQuery(q, tabela, colunas, colunaChave, condicao);
    q.paramByName("1").setValue(valor);
    q.open();
    if (q.isEmpty()) return std::nullopt;
    db::Params out;
    for (int i = 0; i < q.fieldCount(); ++i) {
      db::Field& f = q.field(i);
      db::Param& p = out.add(f.fieldName(), db::FieldType::String, db::ParamDirection::InputOutput);
      // Null becomes empty text, so a caller cannot tell a null column from an empty one.
      p.setValue(Value(f.isNull() ? std::string() : f.asString()));
    }
    return out;
  });
}

int EntidadeAtiva(double idEntidade) {
  Value v = db::scalar(std::string(" select ativa ") + "   from varno_ven.entidade " + "  where id_entidade = :id_entidade ",
                       {{"id_entidade", Value(idEntidade)}});
  // A null flag counts as 0; otherwise the stored number is returned as it is.
  return v.isNull() ? 0 : static_cast<int>(v.asInteger());
}

bool ValidaCategoriaPedido(double categoria) {
  // Zero stands for no category and is accepted without a query or a message.
  if (categoria == 0) return true;
  return db::withQuery([&](db::Query& q) {
    q.sql().setText(std::string(" Select Ativa ") + "   from varno_ven.categoria_pedido " +
                    "  where sequencial_categoria_pedido = :sequencial_categoria_pedido");
    q.paramByName("sequencial_categoria_pedido").setAsFloat(categoria);
    q.open();
    if (q.isEmpty()) {
      ui::prompts().message(ui::MsgKind::Warning, QStringLiteral("Categoria não cadastrada!"), ui::MsgButtons::Ok,
                            QStringLiteral("Atenção"));
      return false;
    }
    if (q.fieldByName("ATIVA").asFloat() == 0) {
      ui::prompts().message(ui::MsgKind::Error, QStringLiteral("Atenção! Esta categoria está desativada!"),
                            ui::MsgButtons::Ok, QStringLiteral("Atenção"));
      return false;
    }
    return true;
  });
}

// Runs up to three queries on the same object, closing it before each new text. Problems that do
// not end the check add a line to the result, so a caller may receive several at once. An unknown
// weighing, one outside the date window and one already tied to another manifest return
// immediately.
QString ValidaPesagemRomaneio(double idPesagem, double sequencialRomaneio) {
  return db::withQuery([&](db::Query& q) {
    QString out;
    // Looks the weighing up by its id alone, so that a number that does not exist gets its own
    // message and is not reported as too old by the next query.
    q.sql().setText(std::string(" SELECT P.ID_PESAGEM ") + "   FROM VARNO_PEC.PESAGEM P " +
                    "  WHERE P.ID_PESAGEM = :ID_PESAGEM");
    q.paramByName("ID_PESAGEM").setAsFloat(idPesagem);
    q.open();
    if (q.isEmpty()) return QStringLiteral("A Pesagem informada não está cadastrada!\r\n");
    q.close();
    // The three-day window runs to the end of today: a weighing made this morning counts.
    q.sql().setText(
        " SELECT NVL(P.TARA,0) TARA, NVL(P.CANCELADO,0) CANCELADO, C.CONFERE_FATURAMENTO, P.PESO_BRUTO, "
        "        PR.DESABILITAR_PESAGEM_BALANCAO, PR.PERMITE_PESAGEM_MULT_ROMANEIO \n"
        "   FROM VARNO_PEC.PESAGEM P, VARNO_PEC.CATEGORIA_PESAGEM C, VARNO_VEN.PARAMETROS PR \n"
        "  WHERE P.ID_CATEGORIA_PESAGEM = C.ID_CATEGORIA_PESAGEM \n"
        "    AND PR.CODIGO_EMPRESA = P.CODIGO_EMPRESA \n"
        "    AND P.DATA_CRIACAO >= trunc(SYSDATE) - 3 AND P.DATA_CRIACAO < trunc(SYSDATE) + 1 \n"
        "    AND P.ID_PESAGEM = :ID_PESAGEM");
    q.paramByName("ID_PESAGEM").setAsFloat(idPesagem);
    q.open();
    if (q.isEmpty())
      return QStringLiteral(
          "A Pesagem informada foi criada a mais de 3 dias e não pode ser utilizada! Efetue uma nova pesagem!\r\n");
    // Copied into locals because the query is closed and may be given another text before they are
    // used.
    const double tara = q.fieldByName("TARA").asFloat();
    const double cancelado = q.fieldByName("CANCELADO").asFloat();
    const double confere = q.fieldByName("CONFERE_FATURAMENTO").asFloat();
    const double desabilitar = q.fieldByName("DESABILITAR_PESAGEM_BALANCAO").asFloat();
    const double permiteMult = q.fieldByName("PERMITE_PESAGEM_MULT_ROMANEIO").asFloat();
    q.close();
    if (cancelado == 1) out += QStringLiteral("Esta Pesagem está cancelada!\r\n");
    if (permiteMult == 0) {
      // Looks for another manifest using the weighing, leaving out the manifest itself, those that
      // have it as master, and its own master. For manifest 20 with master 10, manifests 10 and 21
      // (master 20) are ignored, while 22 (master 10) is reported. The NVL on the master column
      // matters: comparing null with <> is never true, so without it manifests that have no master
      // would drop out of the search.
      q.sql().setText(
          " SELECT R.SEQUENCIAL_ROMANEIO \n"
          "   FROM VARNO_VEN.ROMANEIO R \n"
          "  WHERE R.ID_PESAGEM = :ID_PESAGEM \n"
          "    AND R.SEQUENCIAL_ROMANEIO <> :SEQUENCIAL_ROMANEIO \n"
          "    AND NVL(R.SEQUENCIAL_ROMANEIO_MESTRE, 0) <> :SEQUENCIAL_ROMANEIO \n"
          "    AND R.SEQUENCIAL_ROMANEIO <> (SELECT NVL(MAX(M.SEQUENCIAL_ROMANEIO_MESTRE), 0) \n"
          "                                    FROM VARNO_VEN.ROMANEIO M \n"
          "                                   WHERE M.SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO) \n"
          "  ORDER BY R.SEQUENCIAL_ROMANEIO");
      q.paramByName("ID_PESAGEM").setAsFloat(idPesagem);
      q.paramByName("SEQUENCIAL_ROMANEIO").setAsFloat(sequencialRomaneio);
      q.open();
      if (!q.isEmpty()) {
        out += QStringLiteral("A Pesagem informada já está relacionada ao Romaneio: ") +
               QString::number(q.fieldByName("SEQUENCIAL_ROMANEIO").asInteger()) + QStringLiteral(". Verifique!\r\n");
        // Returns with the cancelled message, if there was one, but without the tare and category
        // checks below.
        return out;
      }
    }
    if (tara == 0) out += QStringLiteral("Esta Pesagem não possui a tara informada!\r\n");
    // A category without CONFERE_FATURAMENTO is a problem only while the company's
    // DESABILITAR_PESAGEM_BALANCAO is 0.
    if (confere == 0 && desabilitar == 0)
      out += QStringLiteral(
          "A categoria desta Pesagem não está configurada para estar disponível no Fechamento de Expedição! "
          "Verifique!");
    return out;
  });
}

void LimpaClausulaIn(int chave) {
  db::exec("DELETE VARNO.CLAUSULA_IN WHERE CHAVE = :Chave", {{"Chave", Value(chave)}});
}

void InsereClausulaIn(int chave, const Value& valor) {
  // Each choice also closes the column list opened in the statement below: an integer gives "(
  // CHAVE , NUMERO ) VALUES ( :CHAVE , :DADOS )". Unsupported types throw before anything is
  // executed.
  const char* column = nullptr;
  switch (valor.type()) {
    case db::FieldType::Float:
    case db::FieldType::Integer:  // keys are 64-bit here
      column = "NUMERO ) ";
      break;
    case db::FieldType::DateTime:
      column = "DATA )";
      break;
    case db::FieldType::String:
    case db::FieldType::Memo:
      column = "CARACTER ) ";
      break;
    default:
      throw std::runtime_error("Tipo de dado inválido!");
  }
  // The value is bound with its own type: no text conversion on the server to go wrong.
  db::exec(std::string("INSERT INTO VARNO.CLAUSULA_IN ( CHAVE , ") + column + "VALUES ( :CHAVE , :DADOS )",
           {{"CHAVE", Value(chave)}, {"DADOS", valor}});
}

void InsereClausulaInNumeros(int chave, const std::vector<double>& numeros) {
  if (numeros.empty()) return;
  // One statement for the whole list: a list of thousands of orders cost a round trip each.
  // The numbers travel as one bound text of shortest decimal forms, split on the server.
  std::string lista;
  // A guess of twelve characters per number that only limits reallocations; longer texts still
  // fit.
  lista.reserve(numeros.size() * 12);
  // Large enough for the shortest form of any finite double, which takes at most 24 characters, so
  // the error code of to_chars needs no test.
  char texto[32];
  for (double n : numeros) {
    if (!std::isfinite(n)) throw std::runtime_error("Tipo de dado inválido!");
    // to_chars ignores the locale and writes a point for decimals, so the comma can serve as
    // separator. It may choose an exponent: 2.5 and 100000 become "2.5,1e+05", and the cast to
    // NUMERIC reads both. The whole list is built before the statement runs, so a bad number
    // leaves no partial insert.
    const std::to_chars_result r = std::to_chars(texto, texto + sizeof texto, n);
    if (!lista.empty()) lista += ',';
    lista.append(texto, r.ptr);
  }
  db::exec("INSERT INTO VARNO.CLAUSULA_IN ( CHAVE , NUMERO ) SELECT :CHAVE , CAST(N AS NUMERIC) "
           "FROM UNNEST(STRING_TO_ARRAY(:NUMEROS , ',')) N",
           {{"CHAVE", Value(chave)}, {"NUMEROS", Value(std::move(lista))}});
}

// Writes one section per box, such as "[ckA]", then "Checked=True", then a blank line. A null
// group box gives an empty text.
QByteArray PreferenciaIni(QGroupBox* groupBox) {
  QByteArray ini;
  for (QCheckBox* cb : checkBoxesOf(groupBox)) {
    // Component names are plain identifiers: Latin-1 is the ANSI text the original stored.
    ini += '[' + cb->objectName().toLatin1() + "]\r\n";
    ini += QByteArray("Checked=") + (cb->isChecked() ? "True" : "False") + "\r\n";
    ini += "\r\n";
  }
  return ini;
}

// Reads the text into a map first and then visits the boxes, so the order of sections does not
// matter and sections without a matching box are ignored. Names are compared in upper case. A box
// with no entry keeps its state, which makes an empty text change nothing.
void AplicaPreferenciaIni(const QByteArray& ini, QGroupBox* groupBox) {
  QHash<QString, QString> checked;  // section -> value of "Checked"
  QString section;
  for (QByteArray raw : ini.split('\n')) {
    QString line = QString::fromLatin1(raw).trimmed();
    if (line.isEmpty() || line.startsWith(';')) continue;
    if (line.startsWith('[') && line.endsWith(']')) {
      section = line.mid(1, line.size() - 2).trimmed();
      continue;
    }
    int eq = line.indexOf('=');
    // Skips lines without a key before the "=" and values that come before any section.
    if (eq <= 0 || section.isEmpty()) continue;
    // If a section repeats the value, the first one wins.
    if (line.left(eq).trimmed().compare("Checked", Qt::CaseInsensitive) == 0 && !checked.contains(section.toUpper()))
      checked.insert(section.toUpper(), line.mid(eq + 1).trimmed());
  }
  for (QCheckBox* cb : checkBoxesOf(groupBox)) {
    auto it = checked.constFind(cb->objectName().toUpper());
    if (it == checked.constEnd()) continue;
    const QString& v = it.value();
    bool isNumber = false;
    // Parsed up front but used only when the text is neither True nor False: 0 unchecks the box,
    // while 1 or -1 checks it.
    long n = v.toLong(&isNumber);
    if (v.compare("True", Qt::CaseInsensitive) == 0)
      cb->setChecked(true);
    else if (v.compare("False", Qt::CaseInsensitive) == 0)
      cb->setChecked(false);
    else if (isNumber)
      cb->setChecked(n != 0);
    // Anything else leaves the box as it is.
  }
}

void GravaPreferenciaUsuario(const QString& form, QGroupBox* groupBox) {
  QByteArray ini = PreferenciaIni(groupBox);
  db::withQuery([&](db::Query& q) {
    // Update and insert travel as one block: the insert runs only when the update found no row for
    // this user and form. USER is evaluated on the server, so the preference belongs to the
    // session's database user.
    q.sql().setText(
        "BEGIN \n"
        "  UPDATE VARNO.PREFERENCIA_USUARIO \n"
        "     SET PREFERENCIA = :PREFERENCIA \n"
        "   WHERE USERNAME = USER \n"
        "     AND FORM = :FORM; \n"
        " IF SQL%NOTFOUND THEN \n"
        "   INSERT INTO VARNO.PREFERENCIA_USUARIO (ID_PREFERENCIA_USUARIO, USERNAME, FORM, PREFERENCIA) \n"
        "   VALUES (VARNO.SQ_PREFERENCIA_USUARIO.NEXTVAL, USER, :FORM, :PREFERENCIA); \n"
        " END IF; \n"
        "END; ");
    q.paramByName("FORM").setAsString(form.toStdString());
    q.paramByName("PREFERENCIA").setAsBlob(std::string(ini.constData(), static_cast<size_t>(ini.size())));
    q.execSql();
  });
}

void CarregaPreferenciaUsuario(const QString& form, QGroupBox* groupBox) {
  // Parsed in memory: no predictable file in a shared folder.
  Value v = db::scalar(std::string("SELECT P.PREFERENCIA ") + "  FROM VARNO.PREFERENCIA_USUARIO P " +
                           " WHERE P.USERNAME = USER " + "   AND P.FORM = :FORM ",
                       {{"FORM", Value(form.toStdString())}});
  // With no stored preference the text is empty and the boxes stay as the form set them.
  std::string bytes = v.isNull() ? std::string() : v.asString();
  AplicaPreferenciaIni(QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())), groupBox);
}

QString RetornaDiretorioTemporario() {
  QString base = qEnvironmentVariable("XDG_RUNTIME_DIR");
  // Falls back to the general temporary folder when the variable is unset or does not name a
  // directory. That folder may be shared, hence the user id in the name below: user 1000 gets
  // "varno-1000".
  if (base.isEmpty() || !QFileInfo(base).isDir()) base = QDir::tempPath();
  QString dir = base + "/varno-" + QString::number(getuid());
  // The folder's name as the original gave it, at most 260 characters; a longer one is refused
  // whole (a cut name would be another folder than the one checked here).
  if (dir.size() > 260)
    throw std::runtime_error("O nome da pasta temporária " + dir.toStdString() + " passa de 260 caracteres.");
  QByteArray path = QFile::encodeName(dir);
  // Tries to create the folder without looking first, which leaves no gap between a look and the
  // creation. An existing entry is accepted here and examined below.
  if (mkdir(path.constData(), 0700) != 0 && errno != EEXIST)
    throw std::runtime_error("Não foi possível criar a pasta temporária " + dir.toStdString());
  // lstat describes a link itself and does not follow it, so a link to a directory fails the
  // directory test.
  struct stat st {};
  // Someone else's folder (or a link) under that name is not ours to use.
  if (lstat(path.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid())
    throw std::runtime_error("A pasta temporária " + dir.toStdString() + " não é do usuário.");
  // Needed for a folder that already existed, whose mode may be wider than 0700. It comes after
  // the ownership check because chmod follows links.
  chmod(path.constData(), 0700);
  return dir;
}

// QFileInfo follows links, so a link to a directory counts as one here, unlike in the check above.
bool DiretorioExiste(const QString& pasta) { return !pasta.isEmpty() && QFileInfo(pasta).isDir(); }

}  // namespace varno::common
