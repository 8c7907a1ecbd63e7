// The system's SQL texts and blocks of the shared layer, translated and run with raw libpq
// against the stand-in schema; each checks its result or effect. Parameters are sent
// untyped in text form, the hardest case for the server's type inference.
#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <chrono>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "TestDb.h"
#include "platform/db/SqlTranslator.h"

using varno::db::BindType;
using varno::db::translateBlock;
using varno::db::translateSql;
namespace tdb = varno::test;

namespace {

using Val = std::optional<std::string>;
using Vals = std::vector<Val>;

struct Result {
  bool ok = false;
  std::string error;  // primary message
  std::string state;  // SQLSTATE
  std::string affected;
  std::vector<std::string> names;
  std::vector<std::vector<Val>> rows;

  const Val& at(size_t r, size_t c) const { return rows.at(r).at(c); }
  std::string str(size_t r = 0, size_t c = 0) const { return at(r, c).value_or("<null>"); }
};

class Conn {
 public:
  explicit Conn(const std::string& user = "ADMIN") {
    c_ = PQconnectdb(tdb::conninfo(user, tdb::password(user)).c_str());
    if (PQstatus(c_) != CONNECTION_OK) throw std::runtime_error(PQerrorMessage(c_));
  }
  ~Conn() { PQfinish(c_); }
  Conn(const Conn&) = delete;
  Conn& operator=(const Conn&) = delete;

  // types: the parameters' type oids as db::Query binds them (numeric, bigint, or 0 for text the
  // server types); none: all untyped.
  Result pg(const std::string& text, const Vals& params = {}, const std::vector<Oid>& types = {}) {
    std::vector<const char*> v;
    for (auto& p : params) v.push_back(p ? p->c_str() : nullptr);
    PGresult* r = PQexecParams(c_, text.c_str(), static_cast<int>(v.size()), types.empty() ? nullptr : types.data(),
                               v.data(), nullptr, nullptr, 0);
    Result out;
    ExecStatusType st = PQresultStatus(r);
    out.ok = st == PGRES_COMMAND_OK || st == PGRES_TUPLES_OK;
    if (!out.ok) {
      const char* m = PQresultErrorField(r, PG_DIAG_MESSAGE_PRIMARY);
      const char* s = PQresultErrorField(r, PG_DIAG_SQLSTATE);
      out.error = m ? m : PQresultErrorMessage(r);
      out.state = s ? s : "";
    }
    out.affected = PQcmdTuples(r);
    for (int k = 0; k < PQnfields(r); ++k) out.names.emplace_back(PQfname(r, k));
    for (int i = 0; i < PQntuples(r); ++i) {
      std::vector<Val> row;
      for (int k = 0; k < PQnfields(r); ++k)
        row.push_back(PQgetisnull(r, i, k) ? std::nullopt : Val(PQgetvalue(r, i, k)));
      out.rows.push_back(std::move(row));
    }
    PQclear(r);
    return out;
  }

  // One SQL text of the system, as db::Query hands it over (":name" already "$n").
  Result sql(std::string_view oracle, const Vals& params = {}, const std::vector<Oid>& types = {}) {
    return pg(translateSql(oracle), params, types);
  }
  // What db::Query sends for SET ROLE ... IDENTIFIED BY: role and password bound.
  Result setRole(std::string_view oracle) {
    auto r = varno::db::parseSetRole(oracle);
    if (!r) throw std::runtime_error("not a SET ROLE text");
    return pg(varno::db::kEnableRoleSql, {r->role, r->password});
  }

  // An anonymous block: created as a session procedure, then called with the values.
  Result block(std::string_view oracle, const std::vector<BindType>& types, const Vals& values = {}) {
    const auto& t = translateBlock(oracle, types);
    bool inTx = PQtransactionStatus(c_) == PQTRANS_INTRANS;
    Result c = pg(inTx ? t.createSqlNoCommit : t.createSql);
    if (!c.ok) return c;
    return pg(inTx ? t.callSqlNoCommit : t.callSql, values);
  }

  std::string one(std::string_view oracle, const Vals& params = {}) {
    Result r = sql(oracle, params);
    if (!r.ok) throw std::runtime_error(r.error);
    if (r.rows.empty()) throw std::runtime_error("no row");
    return r.str();
  }

 private:
  PGconn* c_;
};

#define EXPECT_OK(r) EXPECT_TRUE((r).ok) << (r).error
#define ASSERT_OK(r) ASSERT_TRUE((r).ok) << (r).error

class TranslatedSql : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    tdb::superExec(R"SQL(
INSERT INTO varno_fis.empresa (codigo_empresa, razao_social, cgc, ramo_atividade, logotipo)
  VALUES (1, 'Frigorifico Um Ltda', '12.345.678/0001-90', 'FRIG', '\x89504e47'::bytea),
         (2, 'Distribuidora Dois Ltda', '98.765.432/0001-10', 'DIST', NULL);
INSERT INTO varno.config_varno (id_config_varno, forma_faturamento) VALUES (1, 'N');
INSERT INTO varno.usuario_empresa VALUES ('ADMIN', 1, 0, 1, 0);
INSERT INTO varno_rh.funcionario (codigo_funcionario, nome, username, codigo_empresa,
                                  permite_cliente_dev_romaneio, libera_pedido_sem_sintegra)
  VALUES (1, 'Administrador', 'ADMIN', 1, 1, 0), (2, 'Vendedor', 'VENDEDOR', 1, 0, 1);
INSERT INTO varno_ven.entidade (id_entidade, nome, ativa) VALUES (10, 'Ativa', 1), (11, 'Sem flag', NULL);
INSERT INTO varno_ven.categoria_pedido (sequencial_categoria_pedido, descricao, ativa,
                                        consulta_sit_cliente_sefaz, gerar_nota_remessa)
  VALUES (1, 'Normal', 1, NULL, 1), (2, 'Sem consulta', 0, 0, 0);
INSERT INTO varno_fin.cidade VALUES (1, 1, 'SAO PAULO', 'SP', 3550308);
INSERT INTO varno_fin.cliente (codigo_cliente, razao_social, nome_fantazia, tipo_pessoa, cgc, inscricao_estadual, uf, id_cidade)
  VALUES (100, 'Supermercado Alfa', 'ALFA', 'J', '11.111.111/0001-11', '111.222.333', 'SP', 1),
         (101, 'Joao da Silva', NULL, 'F', '123.456.789-00', NULL, 'SP', 1),
         (102, 'Mercado Beta d''Agua', 'BETA', 'J', '22.222.222/0001-22', '444', 'RJ', 1);
INSERT INTO varno_ven.parametros (codigo_empresa, desabilitar_pesagem_balancao, permite_pesagem_mult_romaneio)
  VALUES (1, 0, 0);
INSERT INTO varno_nfe.parametros VALUES (1, 'edoc.example', 8080, 'G1', 'usr', 'pwd');
INSERT INTO varno_pec.categoria_pesagem VALUES (1, 'Carga', 1);
INSERT INTO varno_pec.pesagem (id_pesagem, codigo_empresa, id_categoria_pesagem, tara, peso_bruto, cancelado, data_criacao)
  VALUES (1, 1, 1, 1000, 5000, 0, date_trunc('day', localtimestamp) - interval '2 day'),
         (2, 1, 1, 1000, 5000, 0, localtimestamp - interval '4 day');
INSERT INTO varno_ven.romaneio (sequencial_romaneio, codigo_empresa, data, local_expedicao, id_pesagem)
  VALUES (500, 1, date_trunc('day', localtimestamp), 'L', 1),
         (501, 1, date_trunc('day', localtimestamp), 'M', NULL),
         (502, 1, date_trunc('day', localtimestamp), 'L', 1);
INSERT INTO varno_ven.pedido (sequencial_pedido, codigo_empresa, data_emissao, codigo_cliente, codigo_cliente_remessa,
                              sequencial_categoria_pedido, sequencial_romaneio, local_expedicao)
  VALUES (9001, 1, date_trunc('day', localtimestamp), 100, 102, 1, 500, 'L'),
         (9002, 1, date_trunc('day', localtimestamp), 101, NULL, 1, 500, 'L'),
         (9003, 1, date_trunc('day', localtimestamp), 100, NULL, 2, 500, 'L'),
         (9004, 1, date_trunc('day', localtimestamp), 102, NULL, 1, 501, 'A'),
         (9005, 1, date_trunc('day', localtimestamp), 102, NULL, 1, 501, 'L');
INSERT INTO varno_fin.historico_bloqueio_cliente (id_historico_bloqueio, codigo_cliente, data, motivo, tipo, usuario, tipo_motivo)
  VALUES (1, 102, date_trunc('day', localtimestamp), 'liberado', 'D', 'ADMIN', 1),
         (2, 102, date_trunc('day', localtimestamp), 'bloqueado', 'B', 'ADMIN', 1),
         (3, 102, date_trunc('day', localtimestamp) - interval '5 day', 'antigo', 'D', 'ADMIN', 1);
)SQL");
  }

  Conn db;
};

// ---------------------------------------------------------------------------------------
// Start-up and the host's session rows

TEST_F(TranslatedSql, HostSessionRowsAreReadInOrderAndDeleted) {
  ASSERT_OK(db.sql("insert into varno.varno_session (name, c_value, n_value) values ($1, $2, $3)",
                   {"*BDE*LANGUAGE", "3", "2"}));
  ASSERT_OK(db.sql("insert into varno.varno_session (name, c_value, n_value) values ($1, $2, $3)",
                   {"*BDE*SERVER NAME", "srv01", "1"}));
  Result r = db.sql("select * from varno.varno_session where name like '*BDE*%' order by n_value");
  ASSERT_OK(r);
  ASSERT_EQ(r.rows.size(), 2u);
  EXPECT_EQ(r.str(0, 0), "*BDE*SERVER NAME");
  EXPECT_EQ(r.str(1, 1), "3");
  Result d = db.sql("delete varno.varno_session where name like '*BDE*%'");
  ASSERT_OK(d);
  EXPECT_EQ(d.affected, "2");
  EXPECT_EQ(db.one("select count(*) from varno.varno_session"), "0");
}

TEST_F(TranslatedSql, UserIsTheUpperCaseLoginAlsoAfterSetRole) {
  Result u = db.sql("select user \"USER\" from dual");
  ASSERT_OK(u);
  EXPECT_EQ(u.str(), "ADMIN");
  ASSERT_OK(db.setRole("SET ROLE VARNO_USER IDENTIFIED BY " + tdb::password("VARNO_USER")));
  EXPECT_EQ(db.pg("select current_user").str(), "VARNO_USER");
  EXPECT_EQ(db.one("select user \"USER\" from dual"), "ADMIN");
  EXPECT_EQ(db.one("select uid \"CODIGO_USER\" from dual"), db.pg("select oid::text from pg_roles where rolname = 'ADMIN'").str());
}

TEST_F(TranslatedSql, SetRoleRefusesAWrongPasswordAndReadsNoSqlInIt) {
  Result r = db.setRole("SET ROLE VARNO_USER IDENTIFIED BY wrong-password");
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.error.find("ORA-01979"), std::string::npos) << r.error;
  r = db.setRole("SET ROLE VARNO_USER IDENTIFIED BY x'); DELETE FROM varno.config_varno; --");
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.error.find("ORA-01979"), std::string::npos) << r.error;
  EXPECT_EQ(db.one("SELECT COUNT(*) FROM VARNO.CONFIG_VARNO"), "1");
}

TEST_F(TranslatedSql, AfterConnectBlocksSetLanguageAndCompany) {
  ASSERT_OK(db.block("BEGIN VARNO.SET_NLS_PARAMETERS; END;", {}));
  ASSERT_OK(db.block("BEGIN VARNO.PKG_VARNO.SET_EMPRESA($1); END;", {BindType::Numeric}, {"2"}));
  Result r = db.sql("select VARNO.PKG_VARNO.Get_Empresa EMPRESA from dual");
  ASSERT_OK(r);
  EXPECT_EQ(r.names.at(0), "empresa");
  EXPECT_EQ(r.str(), "2");
}

// ---------------------------------------------------------------------------------------
// Error dialog

TEST_F(TranslatedSql, AccountingInconsistenciesAreWrittenListedAndCleared) {
  ASSERT_OK(db.pg("SELECT varno_fis_pkg_inconsistencia_contabil.registra_inconsistencia(1, localtimestamp::timestamp, 'K1', 'NF', '123', repeat('x', 300))"));
  ASSERT_OK(db.block("BEGIN  VARNO_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia;END;", {}));
  const char* list =
      "select i.*,\n       substr(i.descricao_erro, 1, 250) descricao\n  from varno_fis.inconsistencia_contabilizacao i\n"
      "order by i.data,\n         i.especie";
  Result r = db.sql(list);
  ASSERT_OK(r);
  ASSERT_EQ(r.rows.size(), 1u);
  EXPECT_EQ(r.names.back(), "descricao");
  EXPECT_EQ(r.rows[0].back()->size(), 250u);
  ASSERT_OK(db.block("BEGIN  VARNO_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia;  DELETE VARNO_FIS.INCONSISTENCIA_CONTABILIZACAO;END;", {}));
  EXPECT_TRUE(db.sql(list).rows.empty());
}

TEST_F(TranslatedSql, ErrorMessageOfAnApplicationError) {
  Result r = db.sql("select varno.pkg_erro.mensagem_erro($1) mensagem from dual", {"ORA-20001: Pedido sem itens!"});
  ASSERT_OK(r);
  EXPECT_EQ(r.names.at(0), "mensagem");
  EXPECT_EQ(r.str(), "Pedido sem itens!");
}

// ---------------------------------------------------------------------------------------
// Shared database routines

TEST_F(TranslatedSql, ServerClockCompanyAndConfiguration) {
  Result t = db.sql("SELECT SYSDATE \"Data\" FROM DUAL");
  ASSERT_OK(t);
  EXPECT_EQ(t.names.at(0), "Data");  // a quoted alias keeps its case, as on the original server
  EXPECT_EQ(db.pg("SELECT abs(extract(epoch FROM $1::timestamp - localtimestamp)) < 5", {t.str()}).str(), "t");
  EXPECT_EQ(db.one("select RAZAO_SOCIAL NOME from VARNO_FIS.EMPRESA WHERE Codigo_Empresa=$1", {"1"}), "Frigorifico Um Ltda");
  ASSERT_OK(db.block("BEGIN VARNO.PKG_VARNO.SET_EMPRESA($1); END;", {BindType::Numeric}, {"1"}));
  EXPECT_EQ(db.one("SELECT LOGOTIPO FROM VARNO_FIS.EMPRESA WHERE CODIGO_EMPRESA = VARNO.PKG_VARNO.GET_EMPRESA"), "\\x89504e47");
  EXPECT_EQ(db.one("SELECT RAMO_ATIVIDADE FROM VARNO_FIS.EMPRESA  WHERE CODIGO_EMPRESA = $1 ", {"1"}), "FRIG");
  EXPECT_TRUE(db.sql("SELECT RAMO_ATIVIDADE FROM VARNO_FIS.EMPRESA  WHERE CODIGO_EMPRESA = $1 ", {"9"}).rows.empty());
  EXPECT_EQ(db.one("SELECT FORMA_FATURAMENTO FROM VARNO.CONFIG_VARNO"), "N");
}

TEST_F(TranslatedSql, SequencesByName) {
  long a = std::stol(db.one("SELECT VARNO_FIN.SQ_CIDADE.NEXTVAL SEQUENCIAL FROM DUAL"));
  long b = std::stol(db.one("SELECT VARNO_FIN.SQ_CIDADE.NEXTVAL SEQUENCIAL FROM DUAL"));
  EXPECT_EQ(b, a + 1);
  EXPECT_FALSE(db.sql("SELECT VARNO_FIN.SQ_CIDADEX.NEXTVAL SEQUENCIAL FROM DUAL").ok);
}

TEST_F(TranslatedSql, SingleValueAndRowLookups) {
  EXPECT_EQ(db.one("SELECT DESCRICAO FROM VARNO_FIN.CIDADE WHERE CODIGO_MUNICIPIO_IBGE = $1", {"3550308"}), "SAO PAULO");
  EXPECT_EQ(db.one("SELECT DESCRICAO FROM VARNO_FIN.CIDADE WHERE CODIGO_MUNICIPIO_IBGE = $1\nAND (UF = $2)", {"3550308", "SP"}),
            "SAO PAULO");
  EXPECT_TRUE(db.sql("SELECT DESCRICAO FROM VARNO_FIN.CIDADE WHERE CODIGO_MUNICIPIO_IBGE = $1\nAND (UF = $2)", {"3550308", "RJ"})
                  .rows.empty());
  Result row = db.sql("SELECT RAZAO_SOCIAL, NOME_FANTAZIA FROM VARNO_FIN.CLIENTE WHERE CODIGO_CLIENTE = $1", {"101"});
  ASSERT_OK(row);
  EXPECT_FALSE(row.at(0, 1).has_value());
  const char* ativa = " select ativa    from varno_ven.entidade   where id_entidade = $1 ";
  EXPECT_EQ(db.one(ativa, {"10"}), "1");
  EXPECT_FALSE(db.sql(ativa, {"11"}).at(0, 0).has_value());
  const char* cat = " Select Ativa    from varno_ven.categoria_pedido   where sequencial_categoria_pedido = $1";
  EXPECT_EQ(db.one(cat, {"2"}), "0");
  EXPECT_TRUE(db.sql(cat, {"3"}).rows.empty());
}

TEST_F(TranslatedSql, WeighingChecks) {
  EXPECT_EQ(db.one(" SELECT P.ID_PESAGEM    FROM VARNO_PEC.PESAGEM P   WHERE P.ID_PESAGEM = $1", {"1"}), "1");
  const char* recent =
      " SELECT NVL(P.TARA,0) TARA, NVL(P.CANCELADO,0) CANCELADO, C.CONFERE_FATURAMENTO, P.PESO_BRUTO, "
      "PR.DESABILITAR_PESAGEM_BALANCAO, PR.PERMITE_PESAGEM_MULT_ROMANEIO "
      "   FROM VARNO_PEC.PESAGEM P, VARNO_PEC.CATEGORIA_PESAGEM C, VARNO_VEN.PARAMETROS PR "
      "  WHERE P.ID_CATEGORIA_PESAGEM = C.ID_CATEGORIA_PESAGEM "
      "    AND PR.CODIGO_EMPRESA = P.CODIGO_EMPRESA "
      "    AND P.DATA_CRIACAO BETWEEN trunc(SYSDATE) - 3 AND trunc(SYSDATE) "
      "    AND P.ID_PESAGEM = $1";
  Result r = db.sql(recent, {"1"});
  ASSERT_OK(r);
  ASSERT_EQ(r.rows.size(), 1u);
  EXPECT_EQ(r.names.at(0), "tara");
  EXPECT_EQ(r.str(0, 0), "1000.000");
  EXPECT_TRUE(db.sql(recent, {"2"}).rows.empty());  // four days old
  const char* other =
      "SELECT R.SEQUENCIAL_ROMANEIO FROM VARNO_VEN.ROMANEIO R "
      " WHERE R.ID_PESAGEM = $1 AND R.SEQUENCIAL_ROMANEIO <> $2 "
      "   AND NOT EXISTS (SELECT 1 FROM VARNO_VEN.ROMANEIO F WHERE F.SEQUENCIAL_ROMANEIO = R.SEQUENCIAL_ROMANEIO "
      "                      AND F.SEQUENCIAL_ROMANEIO_MESTRE = $2) "
      "   AND NOT EXISTS (SELECT 1 FROM VARNO_VEN.ROMANEIO M WHERE M.SEQUENCIAL_ROMANEIO = $2 "
      "                      AND M.SEQUENCIAL_ROMANEIO_MESTRE = R.SEQUENCIAL_ROMANEIO) "
      "   AND ROWNUM = 1";
  EXPECT_EQ(db.one(other, {"1", "500"}), "502");
}

TEST_F(TranslatedSql, KeyListsOfEachType) {
  ASSERT_OK(db.sql("DELETE VARNO.CLAUSULA_IN WHERE CHAVE = $1", {"2"}));
  for (const char* v : {"9001", "9003"})
    ASSERT_OK(db.sql("INSERT INTO VARNO.CLAUSULA_IN ( CHAVE , NUMERO ) VALUES ( $1 , $2 )", {"2", v}));
  ASSERT_OK(db.sql("INSERT INTO VARNO.CLAUSULA_IN ( CHAVE , DATA )VALUES ( $1 , $2 )", {"3", "01/02/2024"}));
  ASSERT_OK(db.sql("INSERT INTO VARNO.CLAUSULA_IN ( CHAVE , CARACTER ) VALUES ( $1 , $2 )", {"4", "abc"}));
  Result r = db.sql("SELECT SEQUENCIAL_PEDIDO FROM VARNO_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO IN "
                    "(SELECT NUMERO FROM VARNO.CLAUSULA_IN WHERE CHAVE = 2) ORDER BY 1");
  ASSERT_OK(r);
  ASSERT_EQ(r.rows.size(), 2u);
  EXPECT_EQ(r.str(1, 0), "9003");
  EXPECT_EQ(db.one("SELECT TO_CHAR(DATA, 'DD/MM/YYYY') FROM VARNO.CLAUSULA_IN WHERE CHAVE = 3"), "01/02/2024");
  EXPECT_EQ(db.one("SELECT CARACTER FROM VARNO.CLAUSULA_IN WHERE CHAVE = 4"), "abc");
}

TEST_F(TranslatedSql, PreferencesAreInsertedOnceThenUpdated) {
  const char* save =
      "BEGIN \n  UPDATE VARNO.PREFERENCIA_USUARIO \n     SET PREFERENCIA = $1 \n   WHERE USERNAME = USER \n"
      "     AND FORM = $2; \n IF SQL%NOTFOUND THEN \n"
      "   INSERT INTO VARNO.PREFERENCIA_USUARIO (ID_PREFERENCIA_USUARIO, USERNAME, FORM, PREFERENCIA) \n"
      "   VALUES (VARNO.SQ_PREFERENCIA_USUARIO.NEXTVAL, USER, $2, $1); \n END IF; \nEND; ";
  const char* load = "SELECT P.PREFERENCIA   FROM VARNO.PREFERENCIA_USUARIO P  WHERE P.USERNAME = USER    AND P.FORM = $1 ";
  ASSERT_OK(db.block(save, {BindType::Bytea, BindType::Text}, {"[cbSituacoes]\r\nChecked=True\r\n", "TF_Romaneio"}));
  ASSERT_OK(db.block(save, {BindType::Bytea, BindType::Text}, {"[cbSituacoes]\r\nChecked=False\r\n", "TF_Romaneio"}));
  Result r = db.sql(load, {"TF_Romaneio"});
  ASSERT_OK(r);
  ASSERT_EQ(r.rows.size(), 1u);
  EXPECT_EQ(db.pg("SELECT convert_from($1::bytea, 'UTF8')", {r.str()}).str(), "[cbSituacoes]\r\nChecked=False\r\n");
  EXPECT_EQ(db.pg("SELECT username FROM varno.preferencia_usuario").str(), "ADMIN");
}

// ---------------------------------------------------------------------------------------
// Browse forms, search and filter dialogs

TEST_F(TranslatedSql, PermissionsAndEmptyCriteriaTable) {
  ASSERT_OK(db.block("BEGIN VARNO.PKG_VARNO.SET_EMPRESA($1); END;", {BindType::Numeric}, {"1"}));
  Result p = db.sql(
      "SELECT NVL(varno.pkg_varno.get_NO_INSERT,0) NO_INSERT, NVL(varno.pkg_varno.get_NO_UPDATE,0) NO_UPDATE, "
      "NVL(varno.pkg_varno.get_NO_DELETE,0) NO_DELETE from DUAL");
  ASSERT_OK(p);
  EXPECT_EQ(p.names, (std::vector<std::string>{"no_insert", "no_update", "no_delete"}));
  EXPECT_EQ(p.str(0, 1), "1");
  EXPECT_EQ(p.str(0, 2), "0");
  Result c = db.sql(
      "select  rpad(' ',2) conector, \n           rpad(' ',30) campo,\n           rpad(' ',15) operador,\n"
      "           rpad(' ',40) valor1,\n           rpad(' ',40) valor2\n    from dual\nwhere 1 = 0");
  ASSERT_OK(c);
  EXPECT_TRUE(c.rows.empty());
  EXPECT_EQ(c.names.size(), 5u);
  EXPECT_EQ(translateSql("/* inserido para permitir alterar */"), "");  // nothing to send
}

TEST_F(TranslatedSql, RowRefreshAndTitleSorts) {
  const std::string list = "select codigo_cliente, razao_social from varno_fin.cliente where uf = $1";
  Result r = db.sql("SELECT * FROM ( " + list + " )" + " WHERE " + "CODIGO_CLIENTE" + " = $2", {"SP", "101"});
  ASSERT_OK(r);
  ASSERT_EQ(r.rows.size(), 1u);
  EXPECT_EQ(r.str(0, 1), "Joao da Silva");
  Result u = db.sql("UPDATE DUAL SET DUMMY = DUMMY");
  ASSERT_OK(u);
  EXPECT_EQ(u.affected, "1");
  Result s = db.sql("SELECT * FROM (" + list + ") X\n/* Clausula ORDER BY */\nORDER BY \"RAZAO_SOCIAL\" DESC /* ORDER DESC */",
                    {"SP"});
  ASSERT_OK(s);
  EXPECT_EQ(s.str(0, 1), "Supermercado Alfa");
  Result g5 = db.sql(list + "\n/* Clausula WHERE */\n/* Clausula ORDER BY */\nORDER BY \"RAZAO_SOCIAL\"", {"SP"});
  ASSERT_OK(g5);
  EXPECT_EQ(g5.str(0, 1), "Joao da Silva");
}

TEST_F(TranslatedSql, SearchDialogTexts) {
  const std::string caller = "select codigo_cliente, razao_social, nome_fantazia, ativo from varno_fin.cliente";
  Result w = db.sql("SELECT * FROM (\n" + caller + "\n)\n/* Clausula WHERE */\nWHERE Upper(\"RAZAO_SOCIAL\") LIKE $1\n"
                    "/* Clausula ORDER BY */\nORDER BY \"CODIGO_CLIENTE\"",
                    {"%MERCADO%"});
  ASSERT_OK(w);
  ASSERT_EQ(w.rows.size(), 2u);
  EXPECT_EQ(w.str(0, 0), "100");
  Result q = db.sql("select codigo_cliente, razao_social from varno_fin.cliente where upper(razao_social) like $1",
                    {"%D'AGUA%"});
  ASSERT_OK(q);
  EXPECT_EQ(q.str(0, 0), "102");
  Result rep = db.sql("SELECT T.*  FROM (\n" + caller + "\n) T \n/* Clausula WHERE */\nWHERE Upper(\"NOME_FANTAZIA\") LIKE $1\n"
                      " AND ATIVO = 1 \n/* Clausula ORDER BY */",
                      {"B%"});
  ASSERT_OK(rep);
  EXPECT_EQ(rep.str(0, 0), "102");
  Result o = db.sql(
      "select codigo_cliente, razao_social from varno_fin.cliente where uf = 'SP' order by \"RAZAO_SOCIAL\" DESC /* ORDER DESC */");
  ASSERT_OK(o);
  EXPECT_EQ(o.str(0, 0), "100");
}

TEST_F(TranslatedSql, FilterDialogTexts) {
  const std::string list = "select sequencial_pedido, data_emissao, codigo_cliente from varno_ven.pedido";
  Result a = db.sql("SELECT * FROM ( " + list + ") X where ( \"DATA_EMISSAO\" BETWEEN TO_DATE('01/02/2024', 'DD-MM-YYYY') AND "
                    "TO_DATE('29/02/2024', 'DD-MM-YYYY')) and 1 = 0");
  ASSERT_OK(a);
  Result b = db.sql("SELECT * FROM ( " + list + ") X where ( \"CODIGO_CLIENTE\" = 102 ) AND ( \"SEQUENCIAL_PEDIDO\" > 9004 )"
                    "/* Clausula ORDER BY */ order by \"SEQUENCIAL_PEDIDO\" desc");
  ASSERT_OK(b);
  ASSERT_EQ(b.rows.size(), 1u);
  EXPECT_EQ(b.str(), "9005");
  Result lit = db.sql("SELECT * FROM ( select codigo_cliente, razao_social from varno_fin.cliente) X where ( \"RAZAO_SOCIAL\" "
                      "like '%d''Agua%' )");
  ASSERT_OK(lit);
  ASSERT_EQ(lit.rows.size(), 1u);
  EXPECT_EQ(lit.str(), "102");
  Result c = db.sql(list + "\n/* Clausula WHERE */\nWHERE \n  \"CODIGO_CLIENTE\" IN ($1, $2)\nAND  \"DATA_EMISSAO\" BETWEEN $3 AND $4"
                    "\nOR  \"CODIGO_CLIENTE\" IS NULL",
                    {"100", "101", "01/01/2000", "31/12/2099"});
  ASSERT_OK(c);
  EXPECT_EQ(c.rows.size(), 3u);
}

TEST_F(TranslatedSql, MarkerCommentsAndOptionalFragments) {
  // As the query hands the texts over: a switched-off fragment keeps its (halved) colon
  // inside the comment; switched on, the colon is a parameter.
  const char* off = "SELECT COUNT(*) FROM VARNO_VEN.PEDIDO PEDIDO WHERE PEDIDO.CODIGO_EMPRESA = 1 /*PRG # 4232*/ "
                    "/*CLI(R) AND PEDIDO.CODIGO_CLIENTE = :CLIENTE CLI(R)*/ /*FILTRO_DATA*/";
  EXPECT_EQ(db.one(off), "5");
  const char* on = "SELECT COUNT(*) FROM VARNO_VEN.PEDIDO PEDIDO WHERE PEDIDO.CODIGO_EMPRESA = 1 "
                   "/*CLI(I)*/ AND PEDIDO.CODIGO_CLIENTE = $1 /*CLI(F)*/ AND PEDIDO.DATA_EMISSAO = $2 ";
  EXPECT_EQ(db.one(on, {"102", db.pg("SELECT to_char(current_date, 'DD/MM/YYYY')").str()}), "2");
}

// ---------------------------------------------------------------------------------------
// Confirmation, postal code, tax registry

TEST_F(TranslatedSql, SupervisorConfirmation) {
  EXPECT_EQ(db.one("SELECT /*PRG #4760*/ * FROM DUAL"), "X");
  const char* q = "SELECT PERMITE_CLIENTE_DEV_ROMANEIO  FROM VARNO_RH.FUNCIONARIO WHERE USERNAME = $1";
  EXPECT_EQ(db.one(q, {"ADMIN"}), "1");
  EXPECT_EQ(db.one(q, {"VENDEDOR"}), "0");
}

TEST_F(TranslatedSql, PostalCodeLookupAndSynchronisation) {
  ASSERT_OK(db.block("BEGIN VARNO.PKG_VARNO.SET_EMPRESA($1); END;", {BindType::Numeric}, {"1"}));
  Result e = db.sql("SELECT SYS_CONTEXT('USERENV','DB_NAME') DB_NAME, E.CGC FROM VARNO_FIS.EMPRESA E "
                    "WHERE E.CODIGO_EMPRESA = VARNO.PKG_VARNO.Get_Empresa");
  ASSERT_OK(e);
  EXPECT_EQ(e.str(0, 0), tdb::databaseName());
  Result info = db.sql(
      "SELECT SYS_CONTEXT('USERENV','SERVER_HOST') SERVER_HOST, SYS_CONTEXT('USERENV','HOST') HOST, "
      "SYS_CONTEXT('USERENV','DB_NAME') DB_NAME, SYS_CONTEXT('USERENV','OS_USER') OS_USER, "
      "SYS_CONTEXT('USERENV','SESSION_USER') SESSION_USER FROM DUAL");
  ASSERT_OK(info);
  EXPECT_EQ(info.str(0, 4), "ADMIN");
  std::string id = db.one("SELECT VARNO_FIN.SQ_CIDADE.NEXTVAL SEQUENCIAL FROM DUAL");
  ASSERT_OK(db.sql("INSERT INTO VARNO_FIN.CIDADE (ID_CIDADE, CODIGO, DESCRICAO, UF, CODIGO_MUNICIPIO_IBGE) VALUES ($1, $1, $2, $3, $4)",
                   {id, "CAMPINAS", "SP", "3509502"}));
  ASSERT_OK(db.sql("INSERT INTO VARNO_FIN.CEP (CEP, LOGRADOURO, CODIGO_CIDADE, BAIRRO) VALUES ($1, $2, $3, $4)",
                   {"13010-000", "RUA A", id, "CENTRO"}));
  EXPECT_EQ(db.one("SELECT ID_CIDADE FROM VARNO_FIN.CIDADE WHERE UF = $1 AND DESCRICAO = $2", {"SP", "CAMPINAS"}), id);
  EXPECT_EQ(db.one("SELECT LOGRADOURO FROM VARNO_FIN.CEP WHERE CEP = $1", {"13010-000"}), "RUA A");
}

TEST_F(TranslatedSql, TaxRegistrySettingsAndOneDayCache) {
  ASSERT_OK(db.block("BEGIN VARNO.PKG_VARNO.SET_EMPRESA($1); END;", {BindType::Numeric}, {"1"}));
  Result s = db.sql(
      "SELECT E.CGC, P.EDOC_HOST, P.EDOC_PORTA, P.EDOC_GRUPO, P.EDOC_USUARIO, P.EDOC_SENHA "
      "  FROM VARNO_FIS.EMPRESA E, VARNO_NFE.PARAMETROS P "
      " WHERE P.CODIGO_EMPRESA = E.CODIGO_EMPRESA AND E.CODIGO_EMPRESA = VARNO.PKG_VARNO.GET_EMPRESA");
  ASSERT_OK(s);
  EXPECT_EQ(s.str(0, 1), "edoc.example");

  const char* write =
      "BEGIN\n  DELETE VARNO.CACHE_CADASTRO WHERE DATA <= TRUNC(SYSDATE - 2);\n"
      "  DELETE VARNO.CACHE_CADASTRO WHERE CNPJ = $1 AND UF = $2;\n"
      "  INSERT INTO VARNO.CACHE_CADASTRO (CNPJ, UF, XML) VALUES ($1, $2, $3);\nEND;";
  ASSERT_OK(db.pg("INSERT INTO varno.cache_cadastro (cnpj, uf, xml, data) VALUES "
                  "('1', 'SP', 'old', localtimestamp - interval '25 hour'), ('2', 'SP', 'fresh', localtimestamp - interval '23 hour'),"
                  "('3', 'SP', 'ancient', localtimestamp - interval '3 day')"));
  const char* read = "SELECT XML FROM VARNO.CACHE_CADASTRO WHERE CNPJ = $1 AND UF = $2 AND DATA >= SYSDATE - 1";
  EXPECT_TRUE(db.sql(read, {"1", "SP"}).rows.empty());
  EXPECT_EQ(db.one(read, {"2", "SP"}), "fresh");
  ASSERT_OK(db.block(write, {BindType::Text, BindType::Text, BindType::Text}, {"1", "SP", "<cStat>111</cStat>"}));
  EXPECT_EQ(db.one(read, {"1", "SP"}), "<cStat>111</cStat>");
  EXPECT_EQ(db.one("SELECT COUNT(*) FROM VARNO.CACHE_CADASTRO WHERE CNPJ = $1", {"1"}), "1");
  EXPECT_EQ(db.one("SELECT COUNT(*) FROM VARNO.CACHE_CADASTRO WHERE CNPJ = $1", {"3"}), "0");

  EXPECT_EQ(db.one("SELECT VARNO.SO_NUMERO(C.INSCRICAO_ESTADUAL) IE FROM VARNO_FIN.CLIENTE C "
                   "WHERE VARNO.SO_NUMERO(C.CGC) = VARNO.SO_NUMERO($1)",
                   {"11111111000111"}),
            "111222333");
}

// ---------------------------------------------------------------------------------------
// Tax-registry check of a manifest's customers

TEST_F(TranslatedSql, ManifestCustomerCheckStatements) {
  const char* need =
      "SELECT SUM(NVL(CP.CONSULTA_SIT_CLIENTE_SEFAZ, 1)) TOTAL FROM VARNO_VEN.PEDIDO PD, VARNO_VEN.CATEGORIA_PEDIDO CP "
      " WHERE PD.SEQUENCIAL_ROMANEIO = $1 AND CP.SEQUENCIAL_CATEGORIA_PEDIDO = PD.SEQUENCIAL_CATEGORIA_PEDIDO";
  EXPECT_EQ(db.one(need, {"500"}), "2");
  EXPECT_FALSE(db.sql(need, {"999"}).at(0, 0).has_value());

  const char* rows =
      "SELECT X.*, COUNT(*) OVER () TOTAL FROM ( "
      " SELECT PD.SEQUENCIAL_PEDIDO, 1 TIPO_CONSULTA, PD.CODIGO_EMPRESA, CL.CODIGO_CLIENTE, CL.CGC, CL.UF, CL.TIPO_PESSOA, "
      "        RPAD(NVL(CL.NOME_FANTAZIA, ' '), 22) NOME_FANTASIA "
      "   FROM VARNO_VEN.PEDIDO PD, VARNO_VEN.CATEGORIA_PEDIDO CP, VARNO_VEN.ROMANEIO R, VARNO_FIN.CLIENTE CL "
      "  WHERE PD.SEQUENCIAL_ROMANEIO = $1 AND R.SEQUENCIAL_ROMANEIO = PD.SEQUENCIAL_ROMANEIO "
      "    AND CP.SEQUENCIAL_CATEGORIA_PEDIDO = PD.SEQUENCIAL_CATEGORIA_PEDIDO AND NVL(CP.CONSULTA_SIT_CLIENTE_SEFAZ, 1) = 1 "
      "    AND CL.CODIGO_CLIENTE = PD.CODIGO_CLIENTE "
      "    AND ((R.LOCAL_EXPEDICAO = 'M' AND PD.LOCAL_EXPEDICAO = 'L') OR R.LOCAL_EXPEDICAO <> 'M') "
      " UNION "
      " SELECT PD.SEQUENCIAL_PEDIDO, 2 TIPO_CONSULTA, PD.CODIGO_EMPRESA, CL.CODIGO_CLIENTE, CL.CGC, CL.UF, CL.TIPO_PESSOA, "
      "        RPAD(NVL(CL.NOME_FANTAZIA, ' '), 22) NOME_FANTASIA "
      "   FROM VARNO_VEN.PEDIDO PD, VARNO_VEN.CATEGORIA_PEDIDO CP, VARNO_VEN.ROMANEIO R, VARNO_FIN.CLIENTE CL "
      "  WHERE PD.SEQUENCIAL_ROMANEIO = $1 AND R.SEQUENCIAL_ROMANEIO = PD.SEQUENCIAL_ROMANEIO "
      "    AND CP.SEQUENCIAL_CATEGORIA_PEDIDO = PD.SEQUENCIAL_CATEGORIA_PEDIDO AND NVL(CP.GERAR_NOTA_REMESSA, 0) = 1 "
      "    AND PD.CODIGO_CLIENTE_REMESSA IS NOT NULL AND CL.CODIGO_CLIENTE = PD.CODIGO_CLIENTE_REMESSA "
      "    AND ((R.LOCAL_EXPEDICAO = 'M' AND PD.LOCAL_EXPEDICAO = 'L') OR R.LOCAL_EXPEDICAO <> 'M') ) X "
      "ORDER BY 1, 2";
  Result r = db.sql(rows, {"500"});
  ASSERT_OK(r);
  ASSERT_EQ(r.rows.size(), 3u);  // 9001 type 1 and 2, 9002 type 1; 9003's category asks for nothing
  EXPECT_EQ(r.str(1, 3), "102");
  EXPECT_EQ(r.str(2, 7), "                      ");  // no trade name: 22 blanks
  EXPECT_EQ(r.str(0, 7), "ALFA                  ");
  EXPECT_EQ(r.str(0, 8), "3");
  Result m = db.sql(rows, {"501"});
  ASSERT_OK(m);
  ASSERT_EQ(m.rows.size(), 1u);  // manifest 'M': only its order shipped locally
  EXPECT_EQ(m.str(0, 0), "9005");

  const char* lastBlock =
      "SELECT TIPO FROM (SELECT H.TIPO FROM VARNO_FIN.HISTORICO_BLOQUEIO_CLIENTE H WHERE H.CODIGO_CLIENTE = $1 "
      "ORDER BY H.DATA DESC, H.ID_HISTORICO_BLOQUEIO DESC) WHERE ROWNUM = 1";
  EXPECT_EQ(db.one(lastBlock, {"102"}), "B");
  EXPECT_TRUE(db.sql(lastBlock, {"100"}).rows.empty());

  ASSERT_OK(db.sql(
      "INSERT INTO VARNO_FIN.OCORRENCIA_CLIENTE (SEQUENCIAL_OCORRENCIA_CLIENTE, CODIGO_CLIENTE, DATA, TIPO_CONSULTA, "
      "TIPO_OCORRENCIA, HISTORICO, DATA_CRIACAO, USUARIO, ARQUIVO, NOME_ARQUIVO) VALUES "
      "(VARNO_FIN.SQ_OCORRENCIA_CLIENTE.NEXTVAL, $1, SYSDATE, $2, 0, $3, SYSDATE, USER, $4, $5)",
      {"100", "Z", "Consulta Automática Sefaz", "<xml/>\r\n", "11.111.111/0001-1117122026.xml"}));
  ASSERT_OK(db.sql(
      "INSERT INTO VARNO_FIN.HISTORICO_BLOQUEIO_CLIENTE (ID_HISTORICO_BLOQUEIO, DATA, MOTIVO, TIPO, CODIGO_CLIENTE, USUARIO, "
      "TIPO_MOTIVO) VALUES (VARNO_FIN.SQ_HISTORICO_BLOQUEIO_CLIENTE.NEXTVAL + 100, SYSDATE, 'NEGATIVADO - INATIVO NA SEFAZ', "
      "'B', $1, USER, 7)",
      {"100"}));
  Result oc = db.pg("SELECT usuario, data = data_criacao, data::pg_catalog.date = current_date FROM varno_fin.ocorrencia_cliente");
  ASSERT_OK(oc);
  EXPECT_EQ(oc.str(0, 0), "ADMIN");
  EXPECT_EQ(oc.str(0, 1), "t");  // one clock time per statement
  EXPECT_EQ(oc.str(0, 2), "t");
  EXPECT_EQ(db.one(lastBlock, {"100"}), "B");

  const char* status =
      "UPDATE VARNO_VEN.PEDIDO SET SITUACAO_SEFAZ_EXPEDICAO = DECODE($1, 1, $2, SITUACAO_SEFAZ_EXPEDICAO), "
      "SITUACAO_SEFAZ_REMESSA = DECODE($1, 2, $2, SITUACAO_SEFAZ_REMESSA) WHERE SEQUENCIAL_PEDIDO = $3";
  ASSERT_OK(db.sql(status, {"1", "H", "9001"}));
  ASSERT_OK(db.sql(status, {"2", "B", "9001"}));
  Result st = db.pg("SELECT situacao_sefaz_expedicao, situacao_sefaz_remessa FROM varno_ven.pedido WHERE sequencial_pedido = 9001");
  EXPECT_EQ(st.str(0, 0), "H");
  EXPECT_EQ(st.str(0, 1), "B");

  const char* libera = "SELECT LIBERA_PEDIDO_SEM_SINTEGRA FROM VARNO_RH.FUNCIONARIO WHERE USERNAME = $1";
  EXPECT_EQ(db.one(libera, {"VENDEDOR"}), "1");
  EXPECT_TRUE(db.sql(libera, {"NOBODY"}).rows.empty());
}

// ---------------------------------------------------------------------------------------
// Oracle behaviours the translation keeps

TEST_F(TranslatedSql, SysdateMovesBetweenStatementsOfOneTransaction) {
  ASSERT_OK(db.pg("BEGIN"));
  std::string a = db.one("SELECT SYSDATE \"Data\" FROM DUAL");
  std::this_thread::sleep_for(std::chrono::milliseconds(1100));
  std::string b = db.one("SELECT SYSDATE \"Data\" FROM DUAL");
  ASSERT_OK(db.pg("COMMIT"));
  EXPECT_LT(a, b);
}

TEST_F(TranslatedSql, DateArithmeticCountsDays) {
  Result r = db.sql(
      "SELECT TO_CHAR(TRUNC(SYSDATE) - 3, 'DD/MM/YYYY HH24:MI') A, TO_CHAR(ADD_MONTHS(TRUNC(SYSDATE), 1), 'DD/MM/YYYY') B, "
      "(SYSDATE + 1) - SYSDATE C, TO_CHAR(TO_DATE('29/02/2024', 'DD/MM/YYYY') + 1, 'DD/MM/YYYY') D FROM DUAL");
  ASSERT_OK(r);
  EXPECT_EQ(r.str(0, 0), db.pg("SELECT to_char(current_date - 3, 'DD/MM/YYYY') || ' 00:00'").str());
  EXPECT_EQ(r.str(0, 1), db.pg("SELECT to_char(current_date + interval '1 month', 'DD/MM/YYYY')").str());
  EXPECT_EQ(r.str(0, 2), "1");
  EXPECT_EQ(r.str(0, 3), "01/03/2024");
}

TEST_F(TranslatedSql, NullConcatenatesAsEmptyText) {
  EXPECT_EQ(db.one("SELECT 'A' || $1 || 'B' X FROM DUAL", {std::nullopt}), "AB");
  Result r = db.sql("select codigo_cliente from varno_fin.cliente where razao_social like '%' || $1 || '%' order by 1",
                    {std::nullopt});
  ASSERT_OK(r);
  EXPECT_EQ(r.rows.size(), 3u);
}

TEST_F(TranslatedSql, RownumInUnionBranchesAndSelectList) {
  Result u = db.sql(
      "SELECT CODIGO_CLIENTE, 1 COLUNA FROM VARNO_VEN.PEDIDO WHERE SEQUENCIAL_ROMANEIO = $1 AND ROWNUM = 1 "
      "UNION ALL SELECT CODIGO_CLIENTE_REMESSA, 2 FROM VARNO_VEN.PEDIDO WHERE SEQUENCIAL_ROMANEIO = $1 "
      "AND CODIGO_CLIENTE_REMESSA IS NOT NULL AND ROWNUM = 1",
      {"500"});
  ASSERT_OK(u);
  ASSERT_EQ(u.rows.size(), 2u);
  EXPECT_EQ(u.str(1, 0), "102");
  Result n = db.sql("SELECT X.*, ROWNUM - 1 NUM_LINHA FROM (SELECT SEQUENCIAL_PEDIDO FROM VARNO_VEN.PEDIDO ORDER BY 1) X");
  ASSERT_OK(n);
  ASSERT_EQ(n.rows.size(), 5u);
  EXPECT_EQ(n.str(0, 1), "0");
  EXPECT_EQ(n.str(4, 0), "9005");
  EXPECT_EQ(n.str(4, 1), "4");
}

TEST_F(TranslatedSql, OuterJoinKeepsRowsWithoutPartner) {
  Result r = db.sql(
      "SELECT PD.SEQUENCIAL_PEDIDO, CL.NOME_FANTAZIA FROM VARNO_VEN.PEDIDO PD, VARNO_FIN.CLIENTE CL "
      " WHERE CL.CODIGO_CLIENTE(+) = PD.CODIGO_CLIENTE_REMESSA AND PD.SEQUENCIAL_ROMANEIO = $1 ORDER BY 1",
      {"500"});
  ASSERT_OK(r);
  ASSERT_EQ(r.rows.size(), 3u);
  EXPECT_EQ(r.str(0, 1), "BETA");
  EXPECT_FALSE(r.at(1, 1).has_value());
  Result m = db.sql("SELECT CODIGO_CLIENTE FROM VARNO_FIN.CLIENTE MINUS SELECT CODIGO_CLIENTE_REMESSA FROM VARNO_VEN.PEDIDO "
                    "ORDER BY 1");
  ASSERT_OK(m);
  ASSERT_EQ(m.rows.size(), 2u);
  EXPECT_EQ(m.str(1, 0), "101");
}

TEST_F(TranslatedSql, RowidReadsAndFindsTheRow) {
  Result r = db.sql("SELECT ROWID, C.NOME_FANTAZIA FROM VARNO_FIN.CLIENTE C WHERE C.CODIGO_CLIENTE = $1", {"100"});
  ASSERT_OK(r);
  EXPECT_EQ(r.names.at(0), "rowid");
  Result u = db.sql("UPDATE VARNO_FIN.CLIENTE SET EMAIL = $1 WHERE ROWID = $2", {"a@b.c", r.str(0, 0)});
  ASSERT_OK(u);
  EXPECT_EQ(u.affected, "1");
  EXPECT_EQ(db.pg("SELECT email FROM varno_fin.cliente WHERE codigo_cliente = 100").str(), "a@b.c");
}

TEST_F(TranslatedSql, ApplicationErrorArrivesWithItsOracleText) {
  Result r = db.block("BEGIN RAISE_APPLICATION_ERROR(-20001, 'x'); END;", {});
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.error, "ORA-20001: x");
  EXPECT_EQ(r.state, "P0001");
  const char* close =
      "DECLARE\n  v_msg VARCHAR2(4000);\nBEGIN\n  v_msg := VARNO_VEN.PKG_PEDIDO.VALIDAR_PEDIDO($1);\n"
      "  IF v_msg IS NOT NULL THEN\n    RAISE_APPLICATION_ERROR(-20001, v_msg);\n  END IF;\nEND;";
  Result c = db.block(close, {BindType::Numeric}, {"123"});
  EXPECT_FALSE(c.ok);
  EXPECT_EQ(c.error, "ORA-20001: Pedido 123 não encontrado!");
}

TEST_F(TranslatedSql, BlockOutputsAndCommit) {
  ASSERT_OK(db.block("BEGIN VARNO.PKG_VARNO.SET_EMPRESA($1); END;", {BindType::Numeric}, {"1"}));
  Result o = db.block("BEGIN $1 := VARNO.PKG_VARNO.GET_EMPRESA; $2 := USER; END;", {BindType::Numeric, BindType::Text},
                      {std::nullopt, std::nullopt});
  ASSERT_OK(o);
  EXPECT_EQ(o.str(0, 0), "1");
  EXPECT_EQ(o.str(0, 1), "ADMIN");
  Result n = db.block("BEGIN SELECT NOME_FANTAZIA INTO $1 FROM VARNO_FIN.CLIENTE WHERE CODIGO_CLIENTE = $2; "
                      "EXCEPTION WHEN NO_DATA_FOUND THEN $1 := 'none'; END;",
                      {BindType::Text, BindType::Numeric}, {std::nullopt, "999"});
  ASSERT_OK(n);
  EXPECT_EQ(n.str(0, 0), "none");

  // COMMIT inside the block makes the work visible to other sessions.
  const char* mark = "BEGIN UPDATE VARNO_VEN.PEDIDO SET ORDEM_CARREGAMENTO = $1 WHERE SEQUENCIAL_PEDIDO = 9002; "
                     "$2 := SQL%ROWCOUNT; COMMIT; END;";
  Result c = db.block(mark, {BindType::Numeric, BindType::Numeric}, {"7", std::nullopt});
  ASSERT_OK(c);
  EXPECT_EQ(c.str(0, 1), "1");
  Conn other;
  EXPECT_EQ(other.pg("SELECT ordem_carregamento FROM varno_ven.pedido WHERE sequencial_pedido = 9002").str(), "7");

  // Inside the client's own transaction the block leaves the commit to the client.
  ASSERT_OK(db.pg("BEGIN"));
  ASSERT_OK(db.block(mark, {BindType::Numeric, BindType::Numeric}, {"8", std::nullopt}));
  ASSERT_OK(db.pg("ROLLBACK"));
  EXPECT_EQ(other.pg("SELECT ordem_carregamento FROM varno_ven.pedido WHERE sequencial_pedido = 9002").str(), "7");
}

// ---------------------------------------------------------------------------------------
// Oracle's answers: each text of the table translated and run, the answer compared with the one
// the original server gives. Parameters are bound as db::Query binds them (numbers as numeric,
// whole numbers as bigint, texts untyped).

constexpr Oid kNumeric = 1700, kBigint = 20, kText = 0;

struct OracleAnswer {
  const char* name;
  const char* sql;
  Vals params;
  std::vector<Oid> types;
  Val expected;              // rows joined by '|'; nullopt: one NULL
  const char* error = nullptr;  // expected error text instead
  bool number = false;       // compare as numbers (the server's numeric has its own scale)
};

class OracleAnswers : public TranslatedSql, public ::testing::WithParamInterface<OracleAnswer> {
 protected:
  static void SetUpTestSuite() {
    tdb::superExec(R"SQL(
CREATE SCHEMA IF NOT EXISTS tcasos;
CREATE TABLE IF NOT EXISTS tcasos.codigo (codigo varchar(10), valor numeric, n numeric);
CREATE SEQUENCE IF NOT EXISTS tcasos.sq;
GRANT USAGE ON SCHEMA tcasos TO PUBLIC;
GRANT SELECT ON tcasos.codigo TO PUBLIC;
GRANT USAGE ON tcasos.sq TO PUBLIC;
TRUNCATE tcasos.codigo;
-- in this physical order: 3, 1, 2
INSERT INTO tcasos.codigo VALUES ('010', 10, 3), ('7', 7, 1), ('11', 11, 2);
)SQL");
  }
};

TEST_P(OracleAnswers, AsTheOriginalServerGivesIt) {
  const OracleAnswer& c = GetParam();
  // The session's date format, as the library sets it up (dates written without a format).
  ASSERT_OK(db.pg("SELECT varno.set_nls_parameters()"));
  Result r;
  try {
    r = db.sql(c.sql, c.params, c.types);
  } catch (const varno::db::SqlTranslateError& e) {
    // What cannot be mapped is refused before anything reaches the server.
    ASSERT_TRUE(c.error) << e.what();
    EXPECT_STREQ(e.what(), c.error);
    return;
  }
  if (c.error) {
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, c.error);
    return;
  }
  ASSERT_OK(r);
  ASSERT_FALSE(r.rows.empty());
  if (!c.expected) {
    ASSERT_EQ(r.rows.size(), 1u);
    EXPECT_FALSE(r.at(0, 0).has_value()) << "got '" << r.str() << "'";
    return;
  }
  if (c.number) {
    ASSERT_TRUE(r.at(0, 0).has_value());
    EXPECT_DOUBLE_EQ(std::stod(*r.at(0, 0)), std::stod(*c.expected));
    return;
  }
  std::string got;
  for (size_t i = 0; i < r.rows.size(); ++i) got += (i ? "|" : "") + r.str(i, 0);
  EXPECT_EQ(got, *c.expected);
}

const OracleAnswer kOracleAnswers[] = {
    // whole-number arguments take a division (a number) as Oracle does, and truncate it
    {"LpadWithADivision", "SELECT LPAD('7', 6/2, '0') FROM DUAL", {}, {}, "007"},
    {"RpadWithADivision", "SELECT RPAD('7', 6/2, '0') FROM DUAL", {}, {}, "700"},
    {"InstrWithADivision", "SELECT INSTR('abcb', 'b', 6/2) FROM DUAL", {}, {}, "4"},
    {"AddMonthsWithADivision", "SELECT TO_CHAR(ADD_MONTHS(TO_DATE('31/01/2024', 'DD/MM/YYYY'), 2/2), 'DD/MM/YYYY') FROM DUAL",
     {}, {}, "29/02/2024"},
    {"ChrWithADivision", "SELECT CHR(130/2) FROM DUAL", {}, {}, "A"},
    {"SubstrWithDivisions", "SELECT SUBSTR('abcdef', 4/2, 6/2) FROM DUAL", {}, {}, "bcd"},
    {"RoundPlacesByADivision", "SELECT ROUND(2.567, 4/2) FROM DUAL", {}, {}, "2.57", nullptr, true},
    {"LpadLengthBoundAsANumberIsTruncated", "SELECT LPAD('7', $1, '0') FROM DUAL", {"3.7"}, {kNumeric}, "007"},
    {"SubstrPositionBoundAsAWholeNumber", "SELECT SUBSTR('abcdef', $1) FROM DUAL", {"5"}, {kBigint}, "ef"},
    // division
    {"HourAgo", "SELECT CASE WHEN SYSDATE - 1/24 < SYSDATE THEN 'antes' END FROM DUAL", {}, {}, "antes"},
    {"WholeNumbersBoundAsIntegersDivideExactly", "SELECT $1 / $2 FROM DUAL", {"7", "2"}, {kBigint, kBigint}, "3.5",
     nullptr, true},
    {"CountsDivideExactly", "SELECT COUNT(*) / 2 FROM TCASOS.CODIGO", {}, {}, "1.5", nullptr, true},
    // numbers written as text
    {"DivisionConcatenated", "SELECT 8/2 || 'x' FROM DUAL", {}, {}, "4x"},
    {"FractionConcatenated", "SELECT 'x' || 0.5 FROM DUAL", {}, {}, "x.5"},
    {"NegativeFractionConcatenated", "SELECT 'x' || -0.5 FROM DUAL", {}, {}, "x-.5"},
    {"ColumnDividedConcatenated", "SELECT 'y' || (VALOR/4) FROM TCASOS.CODIGO WHERE N = 3", {}, {}, "y2.5"},
    {"BoundNumberConcatenatedKeepsItsText", "SELECT 'z' || $1 FROM DUAL", {"0.50"}, {kText}, "z0.50"},
    {"ToCharOfAFraction", "SELECT TO_CHAR(0.5) FROM DUAL", {}, {}, ".5"},
    {"ToCharOfANegativeFraction", "SELECT TO_CHAR(-0.5) FROM DUAL", {}, {}, "-.5"},
    {"ToCharOfADecimalWithZeros", "SELECT TO_CHAR(2.50) FROM DUAL", {}, {}, "2.5"},
    {"ToCharOfAWholeNumber", "SELECT TO_CHAR(7) FROM DUAL", {}, {}, "7"},
    {"ToCharWithAFormatUnchanged", "SELECT TO_CHAR(1234.5, 'FM9990.00') FROM DUAL", {}, {}, "1234.50"},
    // Oracle has no empty text
    {"TrimOfBlanks", "SELECT TRIM('   ') FROM DUAL", {}, {}, std::nullopt},
    {"LtrimOfBlanks", "SELECT LTRIM('   ') FROM DUAL", {}, {}, std::nullopt},
    {"SubstrPastTheEnd", "SELECT SUBSTR('abc', 5) FROM DUAL", {}, {}, std::nullopt},
    {"SubstrOfLengthZero", "SELECT SUBSTR('abc', 2, 0) FROM DUAL", {}, {}, std::nullopt},
    {"LpadToZero", "SELECT LPAD('abc', 0) FROM DUAL", {}, {}, std::nullopt},
    {"NullConcatenatedWithNull", "SELECT NULL || NULL FROM DUAL", {}, {}, std::nullopt},
    {"EmptyBoundTextsConcatenated", "SELECT $1 || $2 FROM DUAL", {std::nullopt, std::nullopt}, {kText, kText},
     std::nullopt},
    {"TextAndNullConcatenated", "SELECT 'a' || NULL FROM DUAL", {}, {}, "a"},
    // REPLACE's forms
    {"ReplaceWithNull", "SELECT REPLACE('abc', 'b', NULL) FROM DUAL", {}, {}, "ac"},
    {"ReplaceWithEmpty", "SELECT REPLACE('abc', 'b', '') FROM DUAL", {}, {}, "ac"},
    {"ReplaceWithTwoArguments", "SELECT REPLACE('abc', 'b') FROM DUAL", {}, {}, "ac"},
    {"ReplaceWithABoundNull", "SELECT REPLACE('abc', 'b', $1) FROM DUAL", {std::nullopt}, {kText}, "ac"},
    {"ReplaceOfANullSearch", "SELECT REPLACE('abc', NULL, 'x') FROM DUAL", {}, {}, "abc"},
    {"ReplaceOfNull", "SELECT REPLACE(NULL, 'a', 'b') FROM DUAL", {}, {}, std::nullopt},
    {"ReplaceOfEverything", "SELECT REPLACE('bb', 'b') FROM DUAL", {}, {}, std::nullopt},
    {"ReplaceOfText", "SELECT REPLACE('a-b-c', '-', '.') FROM DUAL", {}, {}, "a.b.c"},
    // GREATEST and LEAST
    {"GreatestWithNull", "SELECT GREATEST(1, NULL) FROM DUAL", {}, {}, std::nullopt},
    {"LeastWithNull", "SELECT LEAST(NULL, 2) FROM DUAL", {}, {}, std::nullopt},
    {"GreatestWithABoundNull", "SELECT GREATEST(VALOR, $1) FROM TCASOS.CODIGO WHERE N = 1", {std::nullopt}, {kNumeric},
     std::nullopt},
    {"GreatestOfNumbers", "SELECT GREATEST(1, 3.5, 2) FROM DUAL", {}, {}, "3.5", nullptr, true},
    {"LeastOfTexts", "SELECT LEAST('b', 'a', 'c') FROM DUAL", {}, {}, "a"},
    {"GreatestOfDates",
     "SELECT TO_CHAR(GREATEST(TO_DATE('01/02/2024', 'DD/MM/YYYY'), TO_DATE('03/01/2024', 'DD/MM/YYYY')), 'DD/MM/YYYY') "
     "FROM DUAL",
     {}, {}, "01/02/2024"},
    // ROWNUM numbers the rows as they are found, before ORDER BY and DISTINCT
    {"RownumBeforeOrderBy", "SELECT N FROM TCASOS.CODIGO WHERE ROWNUM <= 2 ORDER BY N", {}, {}, "1|3"},
    {"RownumBeforeOrderByDescending", "SELECT C.N FROM TCASOS.CODIGO C WHERE ROWNUM <= 2 ORDER BY C.N DESC", {}, {},
     "3|1"},
    {"RownumOneBeforeOrderBy", "SELECT CODIGO FROM TCASOS.CODIGO WHERE ROWNUM = 1 ORDER BY CODIGO", {}, {}, "010"},
    // a number compared with a text: the text is read as a number
    {"TextColumnEqualsANumber", "SELECT COUNT(*) FROM TCASOS.CODIGO WHERE CODIGO = 10", {}, {}, "1", nullptr, true},
    {"TextColumnEqualsABoundNumber", "SELECT N FROM TCASOS.CODIGO WHERE CODIGO = $1", {"10"}, {kNumeric}, "3"},
    {"TextColumnEqualsABoundWholeNumber", "SELECT N FROM TCASOS.CODIGO WHERE CODIGO = $1", {"7"}, {kBigint}, "1"},
    {"NumberEqualsATextColumn", "SELECT N FROM TCASOS.CODIGO WHERE 10 = CODIGO", {}, {}, "3"},
    {"TextColumnAboveANumber", "SELECT COUNT(*) FROM TCASOS.CODIGO WHERE CODIGO > 9", {}, {}, "2", nullptr, true},
    {"TextColumnInNumbers", "SELECT COUNT(*) FROM TCASOS.CODIGO WHERE CODIGO IN (7, 11)", {}, {}, "2", nullptr, true},
    {"TextColumnAgainstABoundText", "SELECT N FROM TCASOS.CODIGO WHERE CODIGO = $1", {"010"}, {kText}, "3"},
    {"TextThatIsNoNumber", "SELECT COUNT(*) FROM DUAL WHERE DUMMY = 10", {}, {}, {}, "ORA-01722: invalid number"},
    // TRUNC of a text reads the text as a number
    {"TruncOfAText", "SELECT TRUNC('12.7') FROM DUAL", {}, {}, "12", nullptr, true},
    {"TruncOfATextColumn", "SELECT TRUNC(CODIGO) FROM TCASOS.CODIGO WHERE N = 3", {}, {}, "10", nullptr, true},
    {"TruncOfATextWithPlaces", "SELECT TRUNC('-12.345', 2) FROM DUAL", {}, {}, "-12.34", nullptr, true},
    {"TruncOfATextThatIsNoNumber", "SELECT TRUNC('doze') FROM DUAL", {}, {}, {}, "ORA-01722: invalid number"},
    // NVL and DECODE answer in the type of their first value (result)
    {"NvlOfATextColumnWithANumber", "SELECT NVL(CODIGO, 0) FROM TCASOS.CODIGO WHERE N = 3", {}, {}, "010"},
    {"NvlOfANullTextWithANumber", "SELECT NVL(MAX(CODIGO), 0) FROM TCASOS.CODIGO WHERE N = 9", {}, {}, "0"},
    {"NvlOfANumberColumnWithANumber", "SELECT NVL(VALOR, 0) + 1 FROM TCASOS.CODIGO WHERE N = 3", {}, {}, "11", nullptr,
     true},
    {"NvlOfANullNumberWithANumber", "SELECT NVL(MAX(VALOR), -1) FROM TCASOS.CODIGO WHERE N = 9", {}, {}, "-1", nullptr,
     true},
    {"NvlOfABoundNumber", "SELECT NVL($1, 0) + 1 FROM DUAL", {std::nullopt}, {kNumeric}, "1", nullptr, true},
    {"DecodeFirstResultTextTheDefault", "SELECT DECODE(N, 10, 'dez', 0) FROM TCASOS.CODIGO WHERE N = 3", {}, {}, "0"},
    {"DecodeFirstResultTextMatched", "SELECT DECODE(VALOR, 10, 'dez', 0) FROM TCASOS.CODIGO WHERE N = 3", {}, {}, "dez"},
    {"DecodeFirstResultTextAFraction", "SELECT DECODE(N, 10, 'dez', 0.50) FROM TCASOS.CODIGO WHERE N = 3", {}, {},
     ".5"},
    {"DecodeFirstResultANumber", "SELECT DECODE(N, 3, 1, 0.5) FROM TCASOS.CODIGO WHERE N = 1", {}, {}, "0.5", nullptr,
     true},
    {"DecodeFirstResultATextColumn", "SELECT DECODE(N, 1, CODIGO, 0) FROM TCASOS.CODIGO WHERE N = 3", {}, {}, "0"},
    {"DecodeFirstResultANumberColumn", "SELECT DECODE(N, 1, VALOR, 0) + 1 FROM TCASOS.CODIGO WHERE N = 3", {}, {}, "1",
     nullptr, true},
    // a date in || is written in the session's date format, as TO_CHAR(date) writes it
    {"DateConcatenated",
     "SELECT 'Em ' || TO_DATE('05/03/2026 14:30:00', 'DD/MM/YYYY HH24:MI:SS') FROM DUAL", {}, {},
     "Em 05/03/2026 14:30:00"},
    {"DateConcatenatedAsToChar",
     "SELECT CASE WHEN TRUNC(SYSDATE) || '' = TO_CHAR(TRUNC(SYSDATE)) THEN 'igual' END FROM DUAL", {}, {}, "igual"},
    // NEXTVAL once a row: every NEXTVAL and CURRVAL of the sequence in the row is that value
    {"TwoNextvalInOneRow", "SELECT TCASOS.SQ.NEXTVAL - TCASOS.SQ.NEXTVAL FROM DUAL", {}, {}, "0", nullptr, true},
    {"CurrvalBeforeNextvalInOneRow",
     "SELECT CASE WHEN TCASOS.SQ.CURRVAL = TCASOS.SQ.NEXTVAL THEN 'um' ELSE 'dois' END FROM DUAL", {}, {}, "um"},
    {"NextvalOnceEachRow", "SELECT TCASOS.SQ.NEXTVAL - TCASOS.SQ.CURRVAL FROM TCASOS.CODIGO", {}, {}, "0|0|0"},
    {"NextvalInAUnionIsRefused", "SELECT TCASOS.SQ.NEXTVAL FROM DUAL UNION SELECT 1 FROM DUAL", {}, {}, {},
     "cannot translate NEXTVAL in a SELECT with UNION, INTERSECT or MINUS (Oracle refuses it too)"},
    // ROWNUM compared with a number worked out from numbers
    {"RownumWithADivision", "SELECT N FROM TCASOS.CODIGO WHERE ROWNUM <= 4/2", {}, {}, "3|1"},
    {"RownumBelowADivision", "SELECT N FROM TCASOS.CODIGO WHERE ROWNUM < 5/2", {}, {}, "3|1"},
    {"RownumWithAFraction", "SELECT N FROM TCASOS.CODIGO WHERE ROWNUM <= 2.5", {}, {}, "3|1"},
    {"RownumBelowANegativeNumber", "SELECT COUNT(*) FROM TCASOS.CODIGO WHERE ROWNUM <= 0 - 1", {}, {}, "0", nullptr,
     true},
    // LENGTH of a number: of the number written as Oracle writes it
    {"LengthOfAFraction", "SELECT LENGTH(12.50) FROM DUAL", {}, {}, "4", nullptr, true},
    {"LengthOfAFractionBelowOne", "SELECT LENGTH(0.5) FROM DUAL", {}, {}, "2", nullptr, true},
    {"LengthOfANumberColumn", "SELECT LENGTH(VALOR * 100) FROM TCASOS.CODIGO WHERE N = 3", {}, {}, "4", nullptr, true},
    {"LengthOfAText", "SELECT LENGTH('abc') FROM DUAL", {}, {}, "3", nullptr, true},
};

INSTANTIATE_TEST_SUITE_P(Table, OracleAnswers, ::testing::ValuesIn(kOracleAnswers),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
