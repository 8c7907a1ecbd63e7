/*
 * Exercises the database helpers against a live test server, plus a few that need no database. The
 * RotinasBanco fixture opens one "Data_Base" connection as ADMIN for the whole suite, and the
 * helpers are called without being handed it. Tests seed rows through superExec, call a helper,
 * then check its result or count the rows it left. Warnings shown to the user are answered by
 * ScriptedPrompts, which gets the expected messages before the call that raises them. The
 * identifier and temporary folder tests at the end use plain TEST and never touch the connection.
 */
#include <gtest/gtest.h>
#include <vector>
#include <limits>
#include <cmath>

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <memory>
#include <stdexcept>

#include <unistd.h>

#include "TestDb.h"
#include "common/RotinasBanco.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/ui/testing/ScriptedPrompts.h"

using namespace varno;
using namespace varno::common;

namespace {

// "Data_Base" as the library would have it, opened here with a test login.
class RotinasBanco : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    conn_ = new db::Connection("Data_Base");
    conn_->setParamLines({"SERVER NAME=" + test::host() + ":" + test::port(),
                          "DATABASE NAME=" + test::databaseName(), "USER NAME=ADMIN",
                          "PASSWORD=" + test::password("ADMIN")});
    conn_->open();
    // Both companies stay available to every test of the suite. They differ in the flag that lets
    // several manifests share one weighing, off for 901 and on for 902, which WeighingChecks
    // relies on. ON CONFLICT DO NOTHING lets the seeding run again on a database that already has
    // the rows.
    test::superExec(
        "INSERT INTO varno_fis.empresa (codigo_empresa, razao_social) VALUES (901, 'Empresa Teste Ltda') "
        "ON CONFLICT DO NOTHING;"
        "INSERT INTO varno_ven.parametros (codigo_empresa, permite_pesagem_mult_romaneio) VALUES (901, 0) "
        "ON CONFLICT DO NOTHING;"
        "INSERT INTO varno_fis.empresa (codigo_empresa, razao_social) VALUES (902, 'Outra Empresa') "
        "ON CONFLICT DO NOTHING;"
        "INSERT INTO varno_ven.parametros (codigo_empresa, permite_pesagem_mult_romaneio) VALUES (902, 1) "
        "ON CONFLICT DO NOTHING;");
  }
  static void TearDownTestSuite() {
    delete conn_;
    conn_ = nullptr;
  }
  static int64_t count(const std::string& sql) { return db::scalar(sql).asInteger(); }
  // Owned by the suite: created in SetUpTestSuite and deleted in TearDownTestSuite, so no single
  // test may delete it.
  static db::Connection* conn_;
};
db::Connection* RotinasBanco::conn_ = nullptr;

TEST_F(RotinasBanco, SessionQuestions) {
  EXPECT_EQ(RetornaUsuario(), "ADMIN");
  db::DateTime t = RetornaDataHoraServidor();
  // A whole day of tolerance, so a different time zone or a slightly wrong clock on the server
  // does not fail the test.
  EXPECT_LT(std::abs(t.days - db::DateTime::now().days), 1.0);
  // The name was stored in mixed case; the helper returns it in capitals.
  EXPECT_EQ(RetornaNomeEmpresa(901), "EMPRESA TESTE LTDA");
  EXPECT_EQ(RetornaRamoAtividade(999999), "");
}

TEST_F(RotinasBanco, ProximoSequencialTrimsAndHidesTheServerError) {
  double a = ProximoSequencial("  VARNO.SQ_PREFERENCIA_USUARIO  ");
  double b = ProximoSequencial("VARNO.SQ_PREFERENCIA_USUARIO");
  // Holds only while the sequence steps by one and no other session draws from it between the two
  // calls.
  EXPECT_EQ(b, a + 1);
  struct Case {
    std::string name, message;
  } cases[] = {
      {" VARNO.SQ_NAO_EXISTE ", "Sequence VARNO.SQ_NAO_EXISTE não existe!"},
      {"VARNO.SQ_X FROM DUAL; DELETE FROM VARNO.CLAUSULA_IN --", "Sequence VARNO.SQ_X FROM DUAL; DELETE FROM "
                                                                 "VARNO.CLAUSULA_IN -- não existe!"},
      {"", "Sequence  não existe!"},
  };
  // The whole message is compared, so server error text leaking into it would fail. The name is
  // shown trimmed, and a name with SQL after it is reported as an unknown sequence like any other.
  // The empty name leaves two blanks in the message.
  for (const auto& c : cases) {
    try {
      ProximoSequencial(c.name);
      ADD_FAILURE() << "no error for " << c.name;
    } catch (const std::exception& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
}

TEST_F(RotinasBanco, ClausulaInTakesEachValueInItsColumn) {
  // Rows under these keys may remain from an earlier run, and the counts below need both keys to
  // start empty.
  LimpaClausulaIn(7);
  LimpaClausulaIn(8);
  InsereClausulaIn(8, db::Value(1.0));  // another key: never touched below
  InsereClausulaIn(7, db::Value(12345.0));
  // 1 shifted by 40 is 1099511627776, past the 32-bit range, so the count below shows that a large
  // integer key is not cut.
  InsereClausulaIn(7, db::Value(static_cast<long long>(1) << 40));
  InsereClausulaIn(7, db::Value(db::DateTime::fromDate(2026, 12, 31)));
  InsereClausulaIn(7, db::Value("ABC"));
  EXPECT_EQ(count("SELECT COUNT(*) FROM VARNO.CLAUSULA_IN WHERE CHAVE = 7 AND NUMERO = 12345"), 1);
  EXPECT_EQ(count("SELECT COUNT(*) FROM VARNO.CLAUSULA_IN WHERE CHAVE = 7 AND NUMERO = 1099511627776"), 1);
  EXPECT_EQ(count("SELECT COUNT(*) FROM VARNO.CLAUSULA_IN WHERE CHAVE = 7 AND DATA = TO_DATE('31/12/2026', "
                  "'DD/MM/YYYY')"),
            1);
  EXPECT_EQ(count("SELECT COUNT(*) FROM VARNO.CLAUSULA_IN WHERE CHAVE = 7 AND CARACTER = 'ABC'"), 1);

  // A Boolean and a null have no column of their own in the table, so both are refused.
  for (const db::Value& bad : {db::Value(true), db::Value()}) {
    try {
      InsereClausulaIn(7, bad);
      ADD_FAILURE() << "accepted a value of type " << db::fieldTypeName(bad.type());
    } catch (const std::exception& e) {
      EXPECT_EQ(std::string(e.what()), "Tipo de dado inválido!");
    }
  }
  // Still the four accepted values: the two refused ones left no row behind.
  EXPECT_EQ(count("SELECT COUNT(*) FROM VARNO.CLAUSULA_IN WHERE CHAVE = 7"), 4);
  LimpaClausulaIn(7);
  EXPECT_EQ(count("SELECT COUNT(*) FROM VARNO.CLAUSULA_IN WHERE CHAVE = 7"), 0);
  EXPECT_EQ(count("SELECT COUNT(*) FROM VARNO.CLAUSULA_IN WHERE CHAVE = 8"), 1);
}

// A list of numbers in one statement: every number as it was (whole keys, decimals, large and
// negative ones), each once, in the key's NUMERO column; a number that is not finite writes none.
TEST_F(RotinasBanco, ClausulaInTakesAWholeListOfNumbersAtOnce) {
  LimpaClausulaIn(7);
  LimpaClausulaIn(8);
  InsereClausulaIn(8, db::Value(1.0));
  // An empty list is accepted and simply writes nothing.
  InsereClausulaInNumeros(7, {});
  EXPECT_EQ(count("SELECT COUNT(*) FROM VARNO.CLAUSULA_IN WHERE CHAVE = 7"), 0);
  std::vector<double> chaves;
  for (int i = 1; i <= 2500; ++i) chaves.push_back(10000000 + i);
  // Values whose text form is easy to get wrong: a fraction with no exact binary form, a negative,
  // one past 32 bits, one usually printed with an exponent, and one with many decimals. With the
  // 2500 keys they make 2505 rows.
  chaves.insert(chaves.end(), {0.1, -3.25, 1099511627776.0, 1e21, 12345.678901234});
  InsereClausulaInNumeros(7, chaves);
  EXPECT_EQ(count("SELECT COUNT(*) FROM VARNO.CLAUSULA_IN WHERE CHAVE = 7"), 2505);
  EXPECT_EQ(count("SELECT COUNT(DISTINCT NUMERO) FROM VARNO.CLAUSULA_IN WHERE CHAVE = 7 AND NUMERO BETWEEN 10000001 "
                  "AND 10002500 AND DATA IS NULL AND CARACTER IS NULL"),
            2500);
  // The numbers are put into the SQL as decimal text, so the server compares them with the stored
  // value without a detour through double.
  for (const char* v : {"0.1", "-3.25", "1099511627776", "1000000000000000000000", "12345.678901234"})
    EXPECT_EQ(count(std::string("SELECT COUNT(*) FROM VARNO.CLAUSULA_IN WHERE CHAVE = 7 AND NUMERO = ") + v), 1) << v;
  for (double ruim : {std::nan(""), std::numeric_limits<double>::infinity()}) {
    try {
      // The good 5.0 comes first, so a list written only up to its bad number would raise the
      // count checked below above 2505.
      InsereClausulaInNumeros(7, {5.0, ruim});
      ADD_FAILURE() << "accepted " << ruim;
    } catch (const std::exception& e) {
      EXPECT_EQ(std::string(e.what()), "Tipo de dado inválido!");
    }
  }
  EXPECT_EQ(count("SELECT COUNT(*) FROM VARNO.CLAUSULA_IN WHERE CHAVE = 7"), 2505);
  EXPECT_EQ(count("SELECT COUNT(*) FROM VARNO.CLAUSULA_IN WHERE CHAVE = 8"), 1);
  LimpaClausulaIn(7);
}

TEST_F(RotinasBanco, ValueAndRowByKey) {
  test::superExec(
      "INSERT INTO varno_ven.entidade (id_entidade, nome, cgc, ativa) VALUES "
      "(9001, 'Ativa', NULL, 1), (9002, 'Inativa', '1', 0), (9003, 'Sem flag', NULL, NULL) ON CONFLICT DO NOTHING");
  EXPECT_EQ(RetornaValorCampo("VARNO_VEN.ENTIDADE", "NOME", "ID_ENTIDADE", "", db::Value(9001.0)).asString(), "Ativa");
  // The extra condition is added to the key: row 9001 exists but is active, so the result is null,
  // the same as for a missing row.
  EXPECT_TRUE(RetornaValorCampo("VARNO_VEN.ENTIDADE", "NOME", "ID_ENTIDADE", "ATIVA = 0", db::Value(9001.0)).isNull());
  EXPECT_EQ(RetornaValorCampo("VARNO_VEN.ENTIDADE", "NOME", "ID_ENTIDADE", "ATIVA = 0", db::Value(9002.0)).asString(),
            "Inativa");
  // Names cannot be bound as parameters, so a table name that is not a plain identifier is refused
  // with an exception.
  EXPECT_THROW(RetornaValorCampo("VARNO_VEN.ENTIDADE;DROP", "NOME", "ID_ENTIDADE", "", db::Value(1.0)),
               std::invalid_argument);

  auto row = RetornaRegistro("VARNO_VEN.ENTIDADE", "NOME, CGC, ATIVA", "ID_ENTIDADE", "", db::Value(9001.0));
  ASSERT_TRUE(row.has_value());
  ASSERT_EQ(row->count(), 3);
  EXPECT_EQ((*row)[0].name(), "NOME");
  EXPECT_EQ((*row)[0].asString(), "Ativa");
  EXPECT_EQ((*row)[1].asString(), "");  // null column: empty text
  EXPECT_EQ((*row)[2].asString(), "1");
  // A missing row gives an empty optional, which keeps it apart from a row whose columns are null.
  EXPECT_FALSE(RetornaRegistro("VARNO_VEN.ENTIDADE", "NOME", "ID_ENTIDADE", "", db::Value(1.0)).has_value());

  EXPECT_EQ(EntidadeAtiva(9001), 1);
  EXPECT_EQ(EntidadeAtiva(9002), 0);
  // A null flag counts as inactive, and so does an entity that does not exist.
  EXPECT_EQ(EntidadeAtiva(9003), 0);
  EXPECT_EQ(EntidadeAtiva(123456), 0);
}

TEST_F(RotinasBanco, OrderCategoryChecks) {
  test::superExec(
      "INSERT INTO varno_ven.categoria_pedido (sequencial_categoria_pedido, descricao, ativa) VALUES "
      "(801, 'Ativa', 1), (802, 'Desativada', 0) ON CONFLICT DO NOTHING");
  uitest::ScriptedPrompts prompts;
  // 0 passes although no category 0 is seeded here, while the unknown 899 below is refused with a
  // warning.
  EXPECT_TRUE(ValidaCategoriaPedido(0));
  EXPECT_TRUE(ValidaCategoriaPedido(801));
  // Each expected message is queued before its call. An unknown category brings a warning and a
  // disabled one an error, and both make the check return false.
  prompts.expect("Categoria não cadastrada!", ui::mrOk, ui::MsgKind::Warning);
  EXPECT_FALSE(ValidaCategoriaPedido(899));
  prompts.expect("Atenção! Esta categoria está desativada!", ui::mrOk, ui::MsgKind::Error);
  EXPECT_FALSE(ValidaCategoriaPedido(802));
  prompts.verify();
}

// Weighings: each case gets its own rows; the manifests tie them together.
TEST_F(RotinasBanco, WeighingChecks) {
  test::superExec(
      "INSERT INTO varno_pec.categoria_pesagem (id_categoria_pesagem, descricao, confere_faturamento) VALUES "
      "(71, 'Confere', 1), (72, 'Nao confere', 0) ON CONFLICT DO NOTHING;"
      // 701: fine, made today at 00:30 (counts as within three days)
      "INSERT INTO varno_pec.pesagem (id_pesagem, codigo_empresa, id_categoria_pesagem, tara, cancelado, data_criacao) "
      "VALUES (701, 901, 71, 1000, 0, trunc(sysdate()) + 1/48),"
      // 702: four days old and cancelled: only the age is reported
      "(702, 901, 71, 0, 1, trunc(sysdate()) - 4),"
      // 703: cancelled and already on manifest 7001 of a company that forbids sharing
      "(703, 901, 72, 0, 1, sysdate()),"
      // 704: no tare, category not checked at expedition
      "(704, 901, 72, 0, 0, sysdate()),"
      // 705: on another manifest, but the company allows sharing
      "(705, 902, 71, 500, 0, sysdate()),"
      // 706: on the parent of manifest 7003 (a transshipment relation)
      "(706, 901, 71, 500, 0, sysdate());"
      "INSERT INTO varno_ven.romaneio (sequencial_romaneio, codigo_empresa, data, id_pesagem, "
      "sequencial_romaneio_mestre) VALUES "
      "(7001, 901, trunc(sysdate()), 703, NULL), (7002, 902, trunc(sysdate()), 705, NULL), "
      "(7003, 901, trunc(sysdate()), NULL, 7004), (7004, 901, trunc(sysdate()), 706, NULL);");
  // id is the weighing and romaneio the manifest that wants to use it. Manifest 1 is not among the
  // seeded ones, so it stands for a different manifest in every case.
  struct Case {
    double id, romaneio;
    QString expected;
  } cases[] = {
      {799, 1, "A Pesagem informada não está cadastrada!\r\n"},
      {701, 1, ""},
      {702, 1, "A Pesagem informada foi criada a mais de 3 dias e não pode ser utilizada! Efetue uma nova pesagem!\r\n"},
      {703, 1, "Esta Pesagem está cancelada!\r\nA Pesagem informada já está relacionada ao Romaneio: 7001. Verifique!\r\n"},
      {703, 7001, "Esta Pesagem está cancelada!\r\nEsta Pesagem não possui a tara informada!\r\n"
                  "A categoria desta Pesagem não está configurada para estar disponível no Fechamento de Expedição! "
                  "Verifique!"},
      {704, 1, "Esta Pesagem não possui a tara informada!\r\n"
               "A categoria desta Pesagem não está configurada para estar disponível no Fechamento de Expedição! "
               "Verifique!"},
      {705, 1, ""},
      {706, 7003, ""},
      {706, 1, "A Pesagem informada já está relacionada ao Romaneio: 7004. Verifique!\r\n"},
  };
  // The checks build up one text but may stop early. Cancellation is reported and checking goes
  // on, while age or use on another manifest ends it: 703 for manifest 1 says nothing of its
  // missing tare, but for its own manifest 7001 it does. 706 is accepted for 7003 because it sits
  // on 7004, the master of 7003; for manifest 1 it is refused and 7004 is named.
  for (const auto& c : cases) EXPECT_EQ(ValidaPesagemRomaneio(c.id, c.romaneio), c.expected) << c.id << "/" << c.romaneio;
}

// A group with two direct check boxes and one nested deeper. The boxes have the group as parent or
// ancestor, so Qt deletes them with it and the raw pointers must not be deleted here.
struct Boxes {
  QGroupBox group;
  QCheckBox* a;
  QCheckBox* b;
  QCheckBox* nested;
  Boxes() {
    group.setObjectName("GroupBox1");
    a = new QCheckBox(&group);
    a->setObjectName("cbSituacoes");
    b = new QCheckBox(&group);
    b->setObjectName("cbCancelados");
    // The plain widget in between makes cbInterno a grandchild of the group, which is what keeps
    // it out of the preferences.
    auto* inner = new QWidget(&group);
    nested = new QCheckBox(inner);
    nested->setObjectName("cbInterno");
  }
};

TEST_F(RotinasBanco, PreferencesRoundTripPerUserAndForm) {
  Boxes saved;
  saved.a->setChecked(true);
  saved.b->setChecked(false);
  saved.nested->setChecked(true);
  // One section per box in the order of creation, with CRLF line ends and a blank line after each;
  // the nested box is absent although it is checked.
  EXPECT_EQ(PreferenciaIni(&saved.group), QByteArray("[cbSituacoes]\r\nChecked=True\r\n\r\n[cbCancelados]\r\nChecked=False\r\n\r\n"));
  GravaPreferenciaUsuario("F_Teste", &saved.group);
  // The second save differs from the first, so the load below shows which of the two was kept.
  saved.a->setChecked(false);
  GravaPreferenciaUsuario("F_Teste", &saved.group);  // the second save updates the row
  EXPECT_EQ(count("SELECT COUNT(*) FROM VARNO.PREFERENCIA_USUARIO WHERE FORM = 'F_Teste' AND USERNAME = 'ADMIN'"), 1);

  Boxes loaded;
  // Both boxes start checked, the opposite of what was saved, so an unchecked box afterwards can
  // only come from the stored text.
  loaded.a->setChecked(true);
  loaded.b->setChecked(true);
  CarregaPreferenciaUsuario("F_Teste", &loaded.group);
  EXPECT_FALSE(loaded.a->isChecked());
  EXPECT_FALSE(loaded.b->isChecked());
  EXPECT_FALSE(loaded.nested->isChecked());  // not a direct child: never stored or read

  Boxes none;  // another form: nothing stored, every box keeps its state
  none.a->setChecked(true);
  CarregaPreferenciaUsuario("F_Outro", &none.group);
  EXPECT_TRUE(none.a->isChecked());
}

TEST_F(RotinasBanco, PreferenceTextIsReadLeniently) {
  Boxes boxes;
  boxes.a->setChecked(true);
  boxes.b->setChecked(false);
  // Four lenient cases in one text: a section without a matching box is skipped, "talvez" changes
  // nothing, section names match in any case, and "1" is read as True.
  AplicaPreferenciaIni("[cbAntigo]\r\nChecked=False\r\n[cbSituacoes]\r\nChecked=talvez\r\n[CBCANCELADOS]\r\nChecked=1\r\n",
                       &boxes.group);
  EXPECT_TRUE(boxes.a->isChecked());  // not a Boolean text: unchanged
  EXPECT_TRUE(boxes.b->isChecked());
}

// A name starts with a letter, goes on with letters, digits, _, $ or #, and may have one dot with
// a valid part on each side. Quotes, blanks and SQL punctuation are refused.
TEST(Identificadores, StrictPattern) {
  struct Case {
    const char* name;
    bool ok;
  } cases[] = {{"VARNO.SQ_PEDIDO", true}, {"SQ_PEDIDO", true},  {"varno_ven.sq$x#", true}, {"A.B.C", false},
               {".A", false},             {"A.", false},        {"1A", false},             {"A B", false},
               {"A;B", false},            {"A--", false},       {"", false},               {"A.\"B\"", false}};
  for (const auto& c : cases) EXPECT_EQ(IdentificadorValido(c.name), c.ok) << c.name;
  // With false as second argument the dot is refused too, for places where only a plain name fits.
  EXPECT_FALSE(IdentificadorValido("A.B", false));
}

TEST(DiretorioTemporario, PrivateToTheUser) {
  QString dir = RetornaDiretorioTemporario();
  EXPECT_TRUE(DiretorioExiste(dir));
  QFileInfo fi(dir);
  // Every read and write bit for group and others must be off, since the folder belongs to one
  // user.
  EXPECT_EQ(fi.permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther), 0);
  EXPECT_FALSE(DiretorioExiste(dir + "/nao-existe"));
}

// A folder whose name passes 260 characters is refused, not cut to another folder's name.
TEST(DiretorioTemporario, ALongerNameIsRefusedWhole) {
  QTemporaryDir raiz;
  ASSERT_TRUE(raiz.isValid());
  const QByteArray antes = qgetenv("XDG_RUNTIME_DIR");
  // Points XDG_RUNTIME_DIR at a new folder chosen so that the helper's full path has exactly the
  // given length. With a root of 20 characters and user id 1000 the suffix has 11, so 260 - 20 -
  // 11 - 2 slashes leaves 227, split into names of 113 and 114. Two names keep each one below the
  // usual limit of 255 bytes.
  const auto usa = [&](int comprimento) {
    const QString sufixo = "/varno-" + QString::number(getuid());
    const qsizetype resto = comprimento - raiz.path().size() - sufixo.size() - 2;  // in two names of a folder
    const QString base = raiz.path() + "/" + QString(resto / 2, 'p') + "/" + QString(resto - resto / 2, 'q');
    // Only the parent is created; the last folder is left for the helper to make.
    EXPECT_TRUE(QDir().mkpath(base));
    qputenv("XDG_RUNTIME_DIR", base.toUtf8());
    return base + sufixo;
  };
  const QString exata = usa(260);
  ASSERT_EQ(exata.size(), 260);
  // Exactly 260 characters is still allowed, and the folder is created under its full name.
  EXPECT_EQ(RetornaDiretorioTemporario(), exata);
  EXPECT_TRUE(DiretorioExiste(exata));
  const QString longa = usa(261);
  ASSERT_EQ(longa.size(), 261);
  try {
    RetornaDiretorioTemporario();
    ADD_FAILURE() << "a 261-character folder was used";
  } catch (const std::runtime_error& e) {
    // Only the part of the message that gives the limit is checked, so the rest of the wording may
    // change.
    EXPECT_NE(std::string(e.what()).find("passa de 260 caracteres"), std::string::npos) << e.what();
  }
  EXPECT_FALSE(DiretorioExiste(longa)) << "nothing is created under a refused name";
  // A null array means the variable was not set before, so it is removed again; setting it to an
  // empty text would leave later tests a different environment.
  if (antes.isNull()) qunsetenv("XDG_RUNTIME_DIR");
  else qputenv("XDG_RUNTIME_DIR", antes);
}

}  // namespace
