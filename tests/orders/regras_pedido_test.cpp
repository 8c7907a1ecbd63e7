// The order header's save: the single rules as tables, then the rule book through the list
// form's MainTable (gate, freight, region, reserved number, delivery date, tax registry) with
// the registry's double on 127.0.0.1.
#include <gtest/gtest.h>

#include <memory>

#include "TestDb.h"
#include "doubles/EdocServiceDouble.h"
#include "orders/RegrasPedido.h"
#include "orders/RegrasPedidoGravacao.h"
#include "orders/U_DigitacaoPedido.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/db/Transacao.h"
#include "platform/ui/Abort.h"
#include "platform/ui/testing/ScriptedPrompts.h"

using namespace varno;
using namespace varno::orders;
using uitest::ScriptedPrompts;

namespace {

db::DateTime dia(int a, int m, int d) { return db::DateTime::fromDate(a, m, d); }

// ------------------------------------------------------------ single rules

TEST(RegrasPedido, FreightTypeFollowsTheModality) {
  // Modalities 1, 2 and 4 give F and everything else gives C. The null value and the text x are in
  // the table to pin the fallback: an input that is no known modality must quietly come out as C,
  // not raise an error.
  const std::pair<db::Value, const char*> casos[] = {
      {db::Value(1), "F"}, {db::Value(2), "F"}, {db::Value(4), "F"}, {db::Value(0), "C"},
      {db::Value(3), "C"}, {db::Value(9), "C"}, {db::Value(), "C"},  {db::Value("x"), "C"}};
  for (const auto& [modalidade, tipo] : casos)
    EXPECT_EQ(TipoFrete(modalidade), QString(tipo)) << modalidade.asString();
}

TEST(RegrasPedido, FreightChargedToTheCustomerOnlyWithModalitiesZeroAndThree) {
  // The comparison is on the whole string, so the trailing space belongs to the expected text. The
  // same wording is expected again when the rule runs through the form in the freight test below.
  const QString msg = QString::fromUtf8("Atenção! Só é permitido cobrar frete do cliente caso a modalidade for ZERO ou "
                                        "TRÊS! ");
  // The refusal needs both halves: a modality other than 0 or 3, and the charge flag set. A null
  // on either side passes, as the last two rows show: null modality with flag 1, and modality 1
  // with a null flag.
  struct Caso {
    db::Value modalidade, cobrar;
    bool recusa;
  } casos[] = {{1, 1, true}, {2, 1, true}, {9, 1, true}, {0, 1, false}, {3, 1, false},
               {1, 0, false}, {db::Value(), 1, false}, {1, db::Value(), false}};
  for (const auto& c : casos) {
    const auto r = VerificaCobrancaFrete(c.modalidade, c.cobrar);
    ASSERT_EQ(r.has_value(), c.recusa) << c.modalidade.asString() << "/" << c.cobrar.asString();
    if (r) {
      EXPECT_EQ(r->mensagem, msg);
      EXPECT_EQ(r->tipo, ui::MsgKind::Error);
    }
  }
}

TEST(RegrasPedido, DiscountCeilingsOnlyWhenSet) {
  // The first three arguments are the discounts given (promotional, special, financial) and the
  // last three are their ceilings in the same order. A ceiling of 0 means no ceiling, so 50
  // against 0 passes, while 5.01 against 5 is refused.
  EXPECT_FALSE(VerificaDescontos(50, 50, 50, 0, 0, 0));
  EXPECT_FALSE(VerificaDescontos(5, 5, 5, 5, 5, 5)) << "equal passes";
  EXPECT_EQ(VerificaDescontos(5.01, 0, 0, 5, 0, 0)->mensagem,
            QString::fromUtf8("O desconto promocional informado é maior que o desconto promocional máximo permitido."));
  // The promotional discount of 0 is within its ceiling of 5, so the check moves on to the special
  // one, where 3 is above 2. The next case reaches the financial pair with the first two ceilings
  // unset.
  EXPECT_EQ(VerificaDescontos(0, 3, 0, 5, 2, 0)->mensagem,
            QString::fromUtf8("O desconto especial informado é maior que o desconto especial máximo permitido."));
  EXPECT_EQ(VerificaDescontos(0, 0, 9, 0, 0, 8)->mensagem,
            QString::fromUtf8("O desconto financeiro informado é maior que o desconto financeiro máximo permitido."));
}

TEST(RegrasPedido, RegistryAnswerBecomesAStatusLetter) {
  // The result code alone does not decide the letter. The code -1 gives H when the registry
  // answered and N when it did not, and an unlisted code such as 3 gives N even with an answer.
  // Only code 1 gives the blocking B.
  struct Caso {
    int resultado;
    bool respondeu;
    const char* letra;
  } casos[] = {{0, true, "H"},  {1, true, "B"},   {2, true, "H"},   {-1, true, "H"},
               {-1, false, "N"}, {3, true, "N"},  {-7, false, "N"}};
  for (const auto& c : casos)
    EXPECT_EQ(SituacaoRegistro(c.resultado, c.respondeu), QString(c.letra)) << c.resultado << c.respondeu;
  EXPECT_EQ(TextoSituacaoSefaz("B"), QString::fromUtf8("NÃO HABILITADO - VENDA BLOQUEADA!"));
  EXPECT_EQ(TextoSituacaoSefaz("N"), QString::fromUtf8("Não foi possível consultar..."));
  EXPECT_EQ(TextoSituacaoSefaz("F"), QString::fromUtf8("HABILITADO PELO USUÁRIO"));
  // The file name is the registration number with its punctuation removed, followed by the date as
  // day, month and year, so 5 March 2024 becomes 05032024. The two adjacent literals are joined by
  // the compiler and are split here only to show the two parts.
  EXPECT_EQ(NomeArquivoRegistro("11.222.333/0001-81", dia(2024, 3, 5)), "11222333000181" "05032024.xml");
}

TEST(RegrasPedido, PerOrderAndPerDayLimits) {
  // per-order limit: the customer's, the head office's when the customer's is exactly 0
  EXPECT_EQ(LimitePorPedido(-1, 500), 0) << "negative: none, even with a head-office limit";
  // The first argument is the customer's limit and the second the head office's. The fallback is
  // taken at exactly 0, so 0 with 500 gives 500, while 300 keeps the customer's own value although
  // the head office allows more.
  EXPECT_EQ(LimitePorPedido(0, 500), 500);
  EXPECT_EQ(LimitePorPedido(0, 0), 0);
  EXPECT_EQ(LimitePorPedido(300, 500), 300);
  // The order total and the pending amount are added before the comparison: 400 plus 100.01 is
  // 500.01 and exceeds 500, while exactly 500 passes. A limit of 0 means there is none, so even a
  // total of 1e9 goes through.
  struct Pedido {
    double limite, total, pendente;
    bool excede;
  } pedidos[] = {{500, 500, 0, false}, {500, 500.01, 0, true}, {500, 400, 100.01, true}, {0, 1e9, 0, false}};
  for (const auto& p : pedidos)
    EXPECT_EQ(ExcedeLimitePedido(p.limite, p.total, p.pendente), p.excede) << p.total << "+" << p.pendente;
  // Two conditions are pinned. The sum may reach the limit but not pass it: 600 + 400 is fine, and
  // another 0.01 is not. Separately, once the other orders of the day have used up the limit, the
  // order is refused even when it adds nothing, which is why 1000 + 0 exceeds and 0 + 1000 does
  // not.
  struct Dia {
    double limite, outros, total, pendente;
    bool excede;
  } dias[] = {{1000, 600, 400, 0, false},   {1000, 600, 400, 0.01, true}, {1000, 1000, 0, 0, true},
              {1000, 1200, 10, 0, true},    {0, 5000, 10, 0, false},      {1000, 0, 1000, 0, false}};
  for (const auto& d : dias)
    EXPECT_EQ(ExcedeLimiteDia(d.limite, d.outros, d.total, d.pendente), d.excede)
        << d.outros << "+" << d.total << "+" << d.pendente;
  // credit: only when the category and the customer both block by limit; equal passes
  EXPECT_FALSE(ExcedeCredito(1, 0, 100, 10));
  EXPECT_FALSE(ExcedeCredito(0, 1, 100, 10));
  EXPECT_FALSE(ExcedeCredito(1, 1, 10, 10));
  EXPECT_TRUE(ExcedeCredito(1, 1, 10.01, 10));
}

TEST(RegrasPedido, DeliveryLimitInBusinessOrCalendarDays) {
  // weekends and 2024-03-04 are no business days
  const auto prorroga = [](db::DateTime d) {
    // Moves a date forward until it lands on a business day and leaves a business day untouched.
    // It has to loop because non-working days can follow one another: Saturday 2 March goes to
    // Sunday, then to the Monday holiday, and stops on Tuesday 5 March.
    for (;;) {
      const auto p = d.decode();
      // With day 0 on a Saturday, remainder 0 is Saturday and 1 is Sunday. For example, 1 March
      // 2024 is day 45352, whose remainder is 6, a Friday.
      const int semana = static_cast<int>(d.days) % 7;  // day 0 (30/12/1899) was a Saturday
      const bool feriado = p.year == 2024 && p.month == 3 && p.day == 4;
      if (semana == 0 || semana == 1 || feriado) d = d + 1;
      else return d;
    }
  };
  const db::DateTime sexta = dia(2024, 3, 1);
  // Five business days from Friday 1 March are 5, 6, 7, 8 and 11 March, because the weekend and
  // the holiday on the 4th do not count. With type C the five days are simply added, giving 6
  // March with no extension.
  EXPECT_EQ(LimiteEntrega(sexta, 5, "U", prorroga), dia(2024, 3, 11));
  EXPECT_EQ(LimiteEntrega(sexta, 5, "C", prorroga), dia(2024, 3, 6));
  const QString msg = QString::fromUtf8("Data de Entrega ultrapassou o limite permitido de 5 dias úteis! Verificar o "
                                        "Parametro \"Dias Máximo Entrega\" nos cadastro de Parametro Comercial!");
  EXPECT_FALSE(VerificaDataEntrega(db::Value(sexta), db::Value(dia(2024, 3, 11)), db::Value(5), "U", prorroga));
  EXPECT_EQ(VerificaDataEntrega(db::Value(sexta), db::Value(dia(2024, 3, 12)), db::Value(5), "U", prorroga)->mensagem,
            msg);
  // A delivery date before the issue date is refused too, with the same message as one past the
  // limit, although that text speaks only of the maximum being exceeded.
  EXPECT_EQ(VerificaDataEntrega(db::Value(sexta), db::Value(dia(2024, 2, 29)), db::Value(5), "U", prorroga)->mensagem,
            msg);
  EXPECT_EQ(VerificaDataEntrega(db::Value(sexta), db::Value(dia(2024, 3, 7)), db::Value(5), "C", prorroga)->mensagem,
            QString::fromUtf8("Data de Entrega ultrapassou o limite permitido de 5 dias! Verificar o Parametro "
                              "\"Dias Máximo Entrega\" nos cadastro de Parametro Comercial!"));
  // A null maximum turns the check off, so a date six months ahead passes. The next assertion does
  // the same for a null delivery date: there is nothing to compare, so there is no refusal.
  EXPECT_FALSE(VerificaDataEntrega(db::Value(sexta), db::Value(dia(2024, 9, 9)), db::Value(), "U", prorroga))
      << "no maximum configured";
  EXPECT_FALSE(VerificaDataEntrega(db::Value(sexta), db::Value(), db::Value(5), "U", prorroga));
}

TEST(RegrasPedido, ChangedColumnsOfTheRow) {
  LinhaPedido l;
  // The four columns cover the comparison between the current and the old value: same number in
  // two types, different texts, null on both sides, and null turned into a value. Null against
  // null counts as unchanged, null against 2 as changed.
  l.atual = {{"A", db::Value(1.0)}, {"B", db::Value("x")}, {"C", db::Value()}, {"D", db::Value(2)}};
  l.antigo = {{"A", db::Value(static_cast<long long>(1))}, {"B", db::Value("y")}, {"C", db::Value()},
              {"D", db::Value()}};
  EXPECT_FALSE(l.mudou("A")) << "1 and 1.0 are one number";
  EXPECT_TRUE(l.mudou("B"));
  EXPECT_FALSE(l.mudou("C"));
  EXPECT_TRUE(l.mudou("D"));
}

// ------------------------------------------------------------ the rule book on the list

// The editor's settings, as a test sets them.
struct EditorFalso : EditorDoPedido {
  // Called each time the form asks the editor to fill the save context, so a test can switch
  // options on or swap the limit callbacks. When it is empty the context stays as it was handed
  // over.
  std::function<void(ContextoGravacao&)> ajusta;
  bool marcada = false;
  std::vector<RecusaPedido> recusas;
  bool categoriaInvalidada = false;
  // Effects are appended in the order they are sent, so the newest is last. The registry test
  // relies on that order when it looks for the status shown most recently.
  std::vector<EfeitosTela> efeitos;
  void preencheContexto(ContextoGravacao& c) override {
    if (ajusta) ajusta(c);
  }
  // Refusals accumulate until a test clears them, while the category flag holds just the value
  // sent with the latest refusal. A test that counts refusals therefore has to empty the list
  // first.
  void aplicaRecusa(const RecusaPedido& r, bool invalida) override {
    recusas.push_back(r);
    categoriaInvalidada = invalida;
  }
  void mostraEfeitos(const EfeitosTela& e) override { efeitos.push_back(e); }
  bool dataEntregaMarcada() const override { return marcada; }
  void depoisDePostar(bool) override {}
};

// The double is given these credentials and the company's parameter row is written with the same
// ones, so the form's requests match what the double was told to accept. Change them through these
// constants so both sides stay equal.
constexpr const char* kEdocUser = "edoc";
constexpr const char* kEdocPassword = "s3nha-do-gestor";

// The connection and the seed rows are created once for the whole suite, while the form, the
// editor and the registry double are new for each test. Rows changed by one test are therefore
// seen by the next, which is why so many tests end by putting their data back.
class GravacaoPedido : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    conn_ = new db::Connection("Data_Base");
    // The session logs in as the ordinary user VENDEDOR, while the seed data goes through
    // superExec. The same user name appears in the company permission, employee and order rows
    // below, and the region and team rules later check it.
    conn_->setParamLines({"SERVER NAME=" + test::host() + ":" + test::port(), "DATABASE NAME=" + test::databaseName(),
                          "USER NAME=VENDEDOR", "PASSWORD=" + test::password("VENDEDOR"), "LANGUAGE=1"});
    conn_->open();
    test::superExec(R"(
      INSERT INTO varno.config_varno (id_config_varno) VALUES (1) ON CONFLICT DO NOTHING;
      INSERT INTO varno_fis.empresa (codigo_empresa, razao_social, cgc) VALUES (811, 'Carnes Regras', '99000111000100');
      INSERT INTO varno_ven.parametros (codigo_empresa, tipo_nome_cliente, dias_maximo_entrega, tipo_dias_maximo_entrega)
        VALUES (811, 'R', 5, 'U');
      INSERT INTO varno.usuario_empresa (username, codigo_empresa) VALUES ('VENDEDOR', 811);
      INSERT INTO varno_rh.funcionario (codigo_funcionario, nome, username, visualizar_pedidos)
        VALUES (9301, 'Vendedor', 'VENDEDOR', 1) ON CONFLICT DO NOTHING;
      INSERT INTO varno_fin.cidade (id_cidade, descricao, uf, codigo_municipio_ibge) VALUES (90, 'Cidade', 'SP', 3550308);
      INSERT INTO varno_fin.cep (cep, codigo_cidade) VALUES ('03000-000', 90);
      INSERT INTO varno_fin.regiao_venda (sequencial_regiao_venda, descricao) VALUES (1, 'CAPITAL');
      INSERT INTO varno_fin.situacao_cliente (sequencial_situacao_cliente, descricao) VALUES (1, 'NORMAL');
      INSERT INTO varno_ven.condicao_pagamento (sequencial_condicao_pagamento, codigo_condicao_pagamento, descricao)
        VALUES (1, 1, '28 dias');
      INSERT INTO varno_ven.parcela_condicao (sequencial_condicao_pagamento, numero_parcela, dias) VALUES (1, 1, 28);
      INSERT INTO varno_fin.condicao_situacao (sequencial_situacao_cliente, sequencial_condicao_pagamento) VALUES (1, 1);
      INSERT INTO varno_ven.tabela_preco (sequencial_tabela_preco, numero_tabela, descricao, tipo_preco)
        VALUES (1, 1, 'Tabela', 'UN');
      INSERT INTO varno_ven.tabela_preco_representante (sequencial_tabela_preco, codigo_representante) VALUES (1, 1);
      INSERT INTO varno_ven.categoria_pedido (sequencial_categoria_pedido, descricao, ativa, consulta_sit_cliente_sefaz)
        VALUES (1, 'Venda', 1, 1), (2, 'Sem consulta', 1, 0);
      INSERT INTO varno_ven.categoria_pedido_representante (sequencial_categoria_pedido, codigo_representante)
        VALUES (1, 1), (2, 1);
      INSERT INTO varno_fin.especie_cobranca (id_especie_cobranca, descricao, tipo) VALUES (1, 'Boleto', 'CO');
      INSERT INTO varno_fin.especie_cobranca_repres (codigo_representante, id_especie_cobranca) VALUES (1, 1);
      -- entity codes (7xx agent, 8xx customers) differ from the customer and agent codes
      INSERT INTO varno_ven.entidade (id_entidade, nome, codigo_entidade, fantasia, cep, ativa)
        VALUES (11, 'Agente', 711, 'AGENTE', '03000-000', 1),
               (21, 'Frigorifico Um Ltda', 821, 'UM', '03000-000', 1), (22, 'Joao Pessoa Fisica', 822, 'JOAO', '03000-000', 1),
               (23, 'Sem Regiao Ltda', 823, 'SEM', '03000-000', 1), (24, 'Inativo Sefaz Ltda', 824, 'INATIVO', '03000-000', 1),
               (26, 'Fora do Ar Ltda', 826, 'FORA', '03000-000', 1);
      INSERT INTO varno_fin.representante (codigo_representante, nome_fantasia, id_entidade) VALUES (1, 'AGENTE', 11);
      INSERT INTO varno_fin.cliente (codigo_cliente, razao_social, nome_fantazia, tipo_pessoa, cgc, uf, cep, id_entidade,
                                     sequencial_regiao_venda, sequencial_situacao_cliente)
        VALUES (1, 'Frigorifico Um Ltda', 'UM', 'J', '11.222.333/0001-81', 'SP', '03000-000', 21, 1, 1),
               (2, 'Joao Pessoa Fisica', 'JOAO', 'F', '123.456.789-09', 'SP', '03000-000', 22, 1, 1),
               (3, 'Sem Regiao Ltda', 'SEM', 'J', '33.444.555/0001-66', 'SP', '03000-000', 23, NULL, 1),
               (4, 'Inativo Sefaz Ltda', 'INATIVO', 'J', '44.555.666/0001-77', 'SP', '03000-000', 24, 1, 1),
               (6, 'Fora do Ar Ltda', 'FORA', 'J', '66.777.888/0001-99', 'SP', '03000-000', 26, 1, 1);
      INSERT INTO varno_fin.cliente_representante (codigo_cliente, codigo_representante)
        VALUES (1, 1), (2, 1), (3, 1), (4, 1), (6, 1);
      INSERT INTO varno_fin.feriado (data, descricao) VALUES (DATE '2024-03-04', 'Feriado de teste');
    )");
    // key, customer, category
    const char* pedidos[] = {"(3001, 1, 2)", "(3002, 2, 2)", "(3004, 4, 2)", "(3005, 4, 2)", "(3006, 6, 2)",
                             "(3009, 1, 2)"};
    // Each tuple supplies key, customer and category to an otherwise identical order: open, issued
    // on 1 March 2024, region 1, modality 0. They all start in category 2, which has the registry
    // query off, so a test triggers that query by moving an order to category 1.
    for (const char* p : pedidos)
      test::superExec(std::string("INSERT INTO varno_ven.pedido (sequencial_pedido, codigo_empresa, codigo_cliente, "
                                  "codigo_representante, sequencial_tabela_preco, sequencial_regiao_venda, "
                                  "sequencial_categoria_pedido, situacao, fechado, data_emissao, numero_pedido, "
                                  "sequencial_condicao_pagamento, id_especie_cobranca, codigo_modalidade_frete, "
                                  "tipo_frete, usuario_digitacao) "
                                  "SELECT v.k, 811, v.c, 1, 1, 1, v.cat, 'A', 0, DATE '2024-03-01', v.k::text, 1, 1, 0, "
                                  "'C', 'VENDEDOR' FROM (VALUES ") +
                      p + ") v(k, c, cat);");
    // Reserves number 55 of series 1 for order 3009. The reserved number test collides with this
    // row on purpose, and the refusal it expects repeats the reason text stored here.
    test::superExec("INSERT INTO varno_mat.inutilizacao_nfe (id_inutilizacao_nfe, serie, numero_inicial, numero_final, "
                    "motivo, sequencial_pedido, codigo_empresa) VALUES (9001, '1', 55, 55, "
                    "'Numeração Reservada para o Pedido 3009', 3009, 811);");
  }
  static void TearDownTestSuite() {
    delete conn_;
    conn_ = nullptr;
  }
  void SetUp() override {
    edoc_.setCredentials(kEdocUser, kEdocPassword);
    // The double has to be running before its port is read, and the port has to be in the
    // parameter table before the form works with it. That is why the server comes first and the
    // form is built last.
    edoc_.start();
    porta(edoc_.port());
    db::exec("BEGIN VARNO.PKG_VARNO.SET_EMPRESA(:empresa); END;", {{"empresa", 811.0}});
    form_ = std::make_unique<TF_DigitacaoPedido>();
    // The global form pointer does not own anything; it refers to the form held by form_. It has
    // to be renewed for each test because every test gets a new form and TearDown destroys the old
    // one.
    F_DigitacaoPedido = form_.get();
    form_->selecionaEmpresa(811);
    form_->editor = &editor_;
  }
  void TearDown() override {
    form_.reset();
    edoc_.stop();
  }
  static void porta(int p) {
    // Deletes before inserting, so repeated calls leave a single parameter row for company 811.
    // SetUp calls it with the double's real port, and the registry test calls it again with port 1
    // to point the form at a place where the double is not listening.
    test::superExec("DELETE FROM varno_nfe.parametros WHERE codigo_empresa = 811;"
                    "INSERT INTO varno_nfe.parametros (codigo_empresa, edoc_host, edoc_porta, edoc_grupo, edoc_usuario, "
                    "edoc_senha) VALUES (811, '127.0.0.1', " +
                    std::to_string(p) + ", 'GRUPO 1', '" + kEdocUser + "', '" + kEdocPassword + "');");
  }

  // Opens one order in edit state, as the editor gets it.
  db::Query& abre(int chave) {
    // The list is opened by company, order key and date, and the fixed date is the issue date of
    // all seeded orders. An order created during a test has to be looked up with its own issue
    // date instead.
    form_->ConsultaPedidoRomaneio(811, chave, 1, dia(2024, 3, 1));
    db::Query& q = form_->MainTable;
    // A non-fatal check is needed here: ASSERT_EQ returns without a value, which does not compile
    // in a function that returns a reference.
    EXPECT_EQ(q.recordCount(), 1) << chave;
    q.edit();
    // Returns the form's own MainTable, not a copy. References from earlier calls point to the
    // same dataset, so after a second call the old name also sees the newly opened row.
    return q;
  }
  // The editor's save: post and write in one transaction; a refusal rolls it back.
  bool grava() {
    db::Query& q = form_->MainTable;
    try {
      // The transaction lives inside the try block, so an Abort thrown by a rule destroys it
      // before commit is reached. Whatever the rules had already written, such as a number
      // reservation, is then rolled back together with the order.
      db::Transacao t;
      q.post();
      q.applyUpdates();
      t.commit();
    } catch (const ui::Abort&) {
      // Tells apart where the save stopped. If the post was refused, the row is still being edited
      // and the input must stay for a second try. If the row was already posted and the write then
      // failed, the cached change has to be dropped, or it would still be pending at the next
      // save.
      if (q.updatesPending() && !q.isEditing()) q.cancelUpdates();
      return false;
    }
    // The cached changes are marked as done after the database commit, not before it. In the
    // opposite order a failing commit would leave the dataset believing that its row was stored.
    q.commitUpdates();
    return true;
  }
  static db::Value valor(const std::string& sql) { return db::scalar(sql); }

  static db::Connection* conn_;
  doubles::EdocServiceDouble edoc_;
  EditorFalso editor_;
  std::unique_ptr<TF_DigitacaoPedido> form_;
};
db::Connection* GravacaoPedido::conn_ = nullptr;

TEST_F(GravacaoPedido, SelectionMarkPostRunsNoRule) {
  // Removing the customer's postal code makes sure that the rules would complain if they ran. The
  // silent post below is therefore proof that they were skipped, not that the order happened to be
  // valid.
  test::superExec("UPDATE varno_fin.cliente SET cep = NULL WHERE codigo_cliente = 1");
  ScriptedPrompts prompts;  // no prompt may come
  db::Query& q = abre(3001);
  q.fieldByName("SELECIONA").setValue(db::Value(1));
  q.post();
  EXPECT_EQ(q.state(), db::DatasetState::Browse);
  // Drops the posted selection mark, so the next edit starts without a pending change and the
  // refusal that follows comes from the customer order number alone.
  q.cancelUpdates();
  // a real change of the same order runs the rules
  q.edit();
  q.fieldByName("PEDIDO_CLIENTE").setValue(db::Value("X"));
  prompts.expect(QString::fromUtf8("Verifique o detalhe do cliente no cadastro de entidade!\rCEP do cliente não "
                                   "informado!"),
                 ui::mrOk, ui::MsgKind::Warning);
  EXPECT_FALSE(grava());
  prompts.verify();
  test::superExec("UPDATE varno_fin.cliente SET cep = '03000-000' WHERE codigo_cliente = 1");
  // validarGravacaoPedido False posts as it is
  form_->validarGravacaoPedido = false;
  test::superExec("UPDATE varno_fin.cliente SET cep = NULL WHERE codigo_cliente = 1");
  // The refused save left the row in edit state with X still in it, so the same row is saved again
  // without a new edit. The postal code is missing once more, and the save succeeds just because
  // validation is off.
  EXPECT_TRUE(grava());
  test::superExec("UPDATE varno_fin.cliente SET cep = '03000-000' WHERE codigo_cliente = 1");
  EXPECT_EQ(valor("SELECT pedido_cliente FROM varno_ven.pedido WHERE sequencial_pedido = 3001").asString(), "X");
}

TEST_F(GravacaoPedido, FreightTypeIsStoredFromTheModality) {
  ScriptedPrompts prompts;
  const std::pair<db::Value, const char*> casos[] = {{db::Value(1), "F"}, {db::Value(2), "F"}, {db::Value(4), "F"},
                                                     {db::Value(3), "C"}, {db::Value(9), "C"}, {db::Value(), "C"}};
  for (const auto& [modalidade, tipo] : casos) {
    db::Query& q = abre(3001);
    q.fieldByName("CODIGO_MODALIDADE_FRETE").setValue(modalidade);
    // The charge flag is cleared so that the freight charge rule cannot refuse modalities 1, 2 and
    // 4. Only the derived freight type is under test in this loop.
    q.fieldByName("COBRAR_FRETE_VENDA").setValue(db::Value(0));
    ASSERT_TRUE(grava()) << modalidade.asString();
    EXPECT_EQ(valor("SELECT tipo_frete FROM varno_ven.pedido WHERE sequencial_pedido = 3001").asString(), tipo)
        << modalidade.asString();
  }
  // freight charged to the customer with modality 1 is refused and nothing is written
  db::Query& q = abre(3001);
  q.fieldByName("CODIGO_MODALIDADE_FRETE").setValue(db::Value(1));
  q.fieldByName("COBRAR_FRETE_VENDA").setValue(db::Value(1));
  prompts.expect(QString::fromUtf8("Atenção! Só é permitido cobrar frete do cliente caso a modalidade for ZERO ou "
                                   "TRÊS! "),
                 ui::mrOk, ui::MsgKind::Error);
  EXPECT_FALSE(grava());
  EXPECT_EQ(q.state(), db::DatasetState::Edit) << "the editor keeps the user's input";
  EXPECT_EQ(q.fieldByName("TIPO_FRETE").asString(), "F") << "what earlier rules derived stays in the row";
  // The loop's last case stored a null modality. Finding null here, and not 1, shows that the
  // refused save did not reach the table, even though the row in memory carries both the 1 and the
  // F derived from it.
  EXPECT_TRUE(valor("SELECT codigo_modalidade_frete FROM varno_ven.pedido WHERE sequencial_pedido = 3001").isNull());
  prompts.verify();
}

TEST_F(GravacaoPedido, NewOrderWithoutRegionTakesTheCustomersOrStops) {
  ScriptedPrompts prompts;
  // Opening an existing order gets the dataset open with its columns. The edit is then cancelled,
  // and the new orders are appended to that open dataset.
  abre(3001);
  db::Query& q = form_->MainTable;
  q.cancel();
  // Fills a new row with what the editor would supply and returns its key, which is on the row
  // right after append, before any post. Region 0 stands for no region chosen, and that is the
  // case this test is about.
  const auto novo = [&](int cliente, int entidade) {
    q.append();
    for (auto [n, v] : std::initializer_list<std::pair<const char*, double>>{
             {"CODIGO_CLIENTE", cliente}, {"CODIGO_ENTIDADE_CLIENTE", entidade}, {"CODIGO_REPRESENTANTE", 1},
             {"CODIGO_ENTIDADE_REPRESENTANTE", 711}, {"SEQUENCIAL_CATEGORIA_PEDIDO", 2}, {"NUMERO_TABELA", 1},
             {"CODIGO_CONDICAO_PAGAMENTO", 1}, {"ID_ESPECIE_COBRANCA", 1}, {"SEQUENCIAL_REGIAO_VENDA", 0},
             {"CODIGO_MODALIDADE_FRETE", 2}})
      q.fieldByName(n).setValue(db::Value(v));
    return q.fieldByName("SEQUENCIAL_PEDIDO").asInteger();
  };
  const long long antes = valor("SELECT COUNT(*) FROM varno_ven.pedido").asInteger();
  // Customer 3 is seeded without a sales region, so there is nothing to take over and the save has
  // to stop. The row count taken before it proves that no partial order is left behind.
  novo(3, 823);
  prompts.expect(QString::fromUtf8(" Este cliente não tem uma região de venda cadastrada.\r Cadastre uma região para o "
                                   "cliente ou informe uma região \r na tela de seleção de pedidos."),
                 ui::mrOk, ui::MsgKind::Information);
  EXPECT_FALSE(grava());
  EXPECT_EQ(valor("SELECT COUNT(*) FROM varno_ven.pedido").asInteger(), antes) << "nothing written";
  // The refused row is still being edited, so it is cancelled before novo appends the next one.
  q.cancel();
  // a customer with a region: the order is stored complete and the list shows it
  const long long chave = novo(1, 821);
  ASSERT_TRUE(grava());
  prompts.verify();
  const std::string onde = " FROM varno_ven.pedido WHERE sequencial_pedido = " + std::to_string(chave);
  // None of these stored keys was typed as such: the region was entered as 0, and the price table
  // and payment condition were given by number and code. Modality 2 gives the freight type F
  // checked below.
  EXPECT_EQ(valor("SELECT sequencial_regiao_venda" + onde).asInteger(), 1);
  EXPECT_EQ(valor("SELECT sequencial_tabela_preco" + onde).asInteger(), 1);
  EXPECT_EQ(valor("SELECT sequencial_condicao_pagamento" + onde).asInteger(), 1);
  EXPECT_EQ(valor("SELECT codigo_cliente" + onde).asInteger(), 1);
  EXPECT_EQ(valor("SELECT codigo_representante" + onde).asInteger(), 1);
  EXPECT_EQ(valor("SELECT tipo_frete" + onde).asString(), "F");
  // The list needs the issue date along with the key, so the stored date is read back first; the
  // seed date used by abre belongs to the seeded orders.
  form_->ConsultaPedidoRomaneio(811, static_cast<double>(chave), 1,
                                valor("SELECT data_emissao" + onde).asDateTime());
  ASSERT_EQ(q.recordCount(), 1) << "the list shows the new order";
  // Entity codes were seeded to differ from customer and agent codes, 821 against 1 and 711
  // against 1. A mix-up between the two kinds of code would show here.
  EXPECT_EQ(q.fieldByName("CODIGO_ENTIDADE_CLIENTE").asInteger(), 821);
  EXPECT_EQ(q.fieldByName("CODIGO_ENTIDADE_REPRESENTANTE").asInteger(), 711);
}

TEST_F(GravacaoPedido, ReservedInvoiceNumber) {
  ScriptedPrompts prompts;
  bool limite = false;
  // Turns number reservation on and replaces the order limit check with one that reads the local
  // flag by reference. The test can then make that later rule refuse by flipping the flag, without
  // installing a new context.
  editor_.ajusta = [&](ContextoGravacao& c) {
    c.reservaNumeroNota = true;
    c.ultrapassouLimitePedido = [&] { return limite; };
  };
  const auto reservas = [] {
    return valor("SELECT COUNT(*) FROM varno_mat.inutilizacao_nfe WHERE sequencial_pedido = 3001").asInteger();
  };
  // held by another order: refused with that order's reason
  db::Query& q = abre(3001);
  q.fieldByName("NUMERO_RESERVADO_NOTA").setValue(db::Value(55));
  q.fieldByName("SERIE_RESERVADO_NOTA").setValue(db::Value("1"));
  prompts.expect(QString::fromUtf8("Numeração de Nota Fiscal Reservada não permitida! Numeração Reservada para o "
                                   "Pedido 3009! Verifique!"),
                 ui::mrOk, ui::MsgKind::Warning);
  EXPECT_FALSE(grava());
  // a number without series
  q.fieldByName("NUMERO_RESERVADO_NOTA").setValue(db::Value(56));
  q.fieldByName("SERIE_RESERVADO_NOTA").setValue(db::Value());
  prompts.expect(QString::fromUtf8("O Campo Número Nota  Fiscal Reservado foi preenchido e o campo série está vazio! Por "
                                   "Favor Verifique!"),
                 ui::mrOk, ui::MsgKind::Warning);
  EXPECT_FALSE(grava());
  EXPECT_EQ(reservas(), 0);
  // a free number is reserved; saving again re-creates the order's own reservation
  q.fieldByName("NUMERO_RESERVADO_NOTA").setValue(db::Value(57));
  q.fieldByName("SERIE_RESERVADO_NOTA").setValue(db::Value("1"));
  ASSERT_TRUE(grava());
  // After a successful save the row is no longer being edited, so it must be opened again. The
  // second save keeps number 57, and a count of 1 shows that the order does not collide with its
  // own reservation or add a second one.
  q.edit();
  ASSERT_TRUE(grava());
  EXPECT_EQ(reservas(), 1);
  EXPECT_EQ(valor("SELECT motivo FROM varno_mat.inutilizacao_nfe WHERE sequencial_pedido = 3001").asString(),
            "Numeração Reservada para o Pedido 3001");
  // a later rule refuses: the new reservation goes with the save's transaction
  limite = true;
  q.edit();
  q.fieldByName("NUMERO_RESERVADO_NOTA").setValue(db::Value(58));
  prompts.expect(QString::fromUtf8("Valor do Pedido Ultrapassou o limite por pedido do Cliente !"), ui::mrOk,
                 ui::MsgKind::Warning);
  EXPECT_FALSE(grava());
  EXPECT_EQ(prompts.transcript().back().caption, QString::fromUtf8(".:: Advertência ::."));
  // The reservation rule ran before the limit rule refused, so number 58 had already been written
  // inside the transaction. The rollback removes it and also brings back 57, which the order must
  // not lose because of a failed save.
  EXPECT_EQ(valor("SELECT COUNT(*) FROM varno_mat.inutilizacao_nfe WHERE numero_inicial = 58").asInteger(), 0);
  EXPECT_EQ(valor("SELECT numero_inicial FROM varno_mat.inutilizacao_nfe WHERE sequencial_pedido = 3001").asInteger(),
            57);
  // the unique key: no second row of one series and number, whoever writes it
  EXPECT_THROW(test::superExec("INSERT INTO varno_mat.inutilizacao_nfe (id_inutilizacao_nfe, serie, numero_inicial, "
                               "sequencial_pedido) VALUES (9999, '1', 57, 3002)"),
               std::exception);
  prompts.verify();
}

TEST_F(GravacaoPedido, DeliveryDateAfterThePostInBusinessDays) {
  ScriptedPrompts prompts;
  // The double answers false here by default. This test switches it on, so the form is told that
  // the delivery date is marked in the editor.
  editor_.marcada = true;
  const QString msg = QString::fromUtf8("Data de Entrega ultrapassou o limite permitido de 5 dias úteis! Verificar o "
                                        "Parametro \"Dias Máximo Entrega\" nos cadastro de Parametro Comercial!");
  const auto entrega = [] {
    return valor("SELECT data_entrega FROM varno_ven.pedido WHERE sequencial_pedido = 3002");
  };
  // issued on Friday 2024-03-01, holiday on Monday 03-04: the fifth business day is 03-11
  db::Query& q = abre(3002);
  q.fieldByName("DATA_ENTREGA").setValue(db::Value(dia(2024, 3, 11)));
  ASSERT_TRUE(grava());
  EXPECT_EQ(entrega().asDateTime(), dia(2024, 3, 11));
  // One date lies just past the fifth business day and the other just before the issue date. Each
  // is tried on a freshly opened row, and the stored date has to remain the 11 March saved first.
  for (const db::DateTime d : {dia(2024, 3, 12), dia(2024, 2, 29)}) {
    db::Query& r = abre(3002);
    r.fieldByName("DATA_ENTREGA").setValue(db::Value(d));
    prompts.expect(msg, ui::mrOk, ui::MsgKind::Error);
    EXPECT_FALSE(grava()) << d.displayText();
    EXPECT_EQ(entrega().asDateTime(), dia(2024, 3, 11)) << "nothing written";
  }
  // calendar days
  test::superExec("UPDATE varno_ven.parametros SET tipo_dias_maximo_entrega = 'C' WHERE codigo_empresa = 811");
  // The parameters are held in an open query on the form. It is closed after the table is changed
  // so that the next save reads the new day type instead of the one already loaded.
  form_->Q_Parametros.close();
  db::Query& c = abre(3002);
  // In calendar days the limit is 1 March plus 5, so 6 March. The 7th is one day too late,
  // although it would pass when counted in business days.
  c.fieldByName("DATA_ENTREGA").setValue(db::Value(dia(2024, 3, 7)));
  prompts.expect(QString::fromUtf8("Data de Entrega ultrapassou o limite permitido de 5 dias! Verificar o Parametro "
                                   "\"Dias Máximo Entrega\" nos cadastro de Parametro Comercial!"),
                 ui::mrOk, ui::MsgKind::Error);
  EXPECT_FALSE(grava());
  db::Query& c2 = abre(3002);
  c2.fieldByName("DATA_ENTREGA").setValue(db::Value(dia(2024, 3, 6)));
  EXPECT_TRUE(grava());
  test::superExec("UPDATE varno_ven.parametros SET tipo_dias_maximo_entrega = 'U' WHERE codigo_empresa = 811");
  prompts.verify();
}

TEST_F(GravacaoPedido, TaxRegistryStatusOnTheOrder) {
  ScriptedPrompts prompts;
  editor_.efeitos.clear();
  // Searches from the newest effect backwards, because an effect may carry no registry status at
  // all. The first one that has a value is the status last shown; an empty string means that none
  // was sent.
  const auto mostrada = [&] {
    for (auto e = editor_.efeitos.rbegin(); e != editor_.efeitos.rend(); ++e)
      if (e->situacaoSefaz) return *e->situacaoSefaz;
    return QString();
  };
  const auto ocorrencias = [](int cliente) {
    return valor("SELECT COUNT(*) FROM varno_fin.ocorrencia_cliente WHERE codigo_cliente = " + std::to_string(cliente))
        .asInteger();
  };
  const auto situacao = [](int pedido) {
    return valor("SELECT situacao_sintegra FROM varno_ven.pedido WHERE sequencial_pedido = " + std::to_string(pedido))
        .asString();
  };
  // an individual is enabled at once: no request, no occurrence
  db::Query& q = abre(3002);
  // Customer 2 is registered as an individual. Moving the order to category 1 switches the
  // registry query on, yet the request count of 0 shows that the status H was decided without
  // calling the service.
  q.fieldByName("SEQUENCIAL_CATEGORIA_PEDIDO").setValue(db::Value(1));
  ASSERT_TRUE(grava());
  EXPECT_EQ(situacao(3002), "H");
  EXPECT_EQ(ocorrencias(2), 0);
  EXPECT_EQ(edoc_.requestCount(), 0u);
  // a company not enabled: 'B', its occurrence with the answer and a blocking row of reason 7
  doubles::Cadastro inativo;
  // With this status value in the registration record, the order is expected to end up with the
  // letter B. The value is looked for again in the stored answer further down, to show that the
  // reply itself was kept.
  inativo.cSit = "0";
  inativo.xNome = "INATIVO SEFAZ LTDA";
  inativo.CNPJ = "44555666000177";
  inativo.UF = "SP";
  // The double looks its answers up by number and state. The number is given as bare digits,
  // although customer 4 is stored with punctuation, so a match also needs the request to be sent
  // without it.
  edoc_.setAnswer("44555666000177", "SP",
                  doubles::EdocServiceDouble::registryAnswer("111", "Consulta cadastro com uma ocorrência", "SP",
                                                             {inativo}));
  db::Query& b = abre(3004);
  b.fieldByName("SEQUENCIAL_CATEGORIA_PEDIDO").setValue(db::Value(1));
  // The save that discovers the inactive customer still goes through; it stores B, an occurrence
  // and a blocking history row. The effect comes with the next save, when the blocked-customer
  // rule finds that row.
  ASSERT_TRUE(grava()) << "the status never stops the save";
  EXPECT_EQ(situacao(3004), "B");
  EXPECT_EQ(mostrada(), "B");
  ASSERT_EQ(ocorrencias(4), 1);
  const std::string hoje = db::DateTime::now().format("ddmmyyyy");
  EXPECT_EQ(valor("SELECT nome_arquivo FROM varno_fin.ocorrencia_cliente WHERE codigo_cliente = 4").asString(),
            "44555666000177" + hoje + ".xml");
  EXPECT_NE(valor("SELECT arquivo FROM varno_fin.ocorrencia_cliente WHERE codigo_cliente = 4").asString().find(
                "<cSit>0</cSit>"),
            std::string::npos);
  EXPECT_EQ(valor("SELECT tipo || tipo_motivo || ' ' || motivo FROM varno_fin.historico_bloqueio_cliente "
                  "WHERE codigo_cliente = 4")
                .asString(),
            "B7 NEGATIVADO - INATIVO NA SEFAZ");
  // the next save of any order of that customer stops at the blocked-customer rule
  db::Query& n = abre(3005);
  // Order 3005 keeps category 2 and changes just the customer's order number. The refusal
  // therefore comes from the history row written while saving 3004, not from a new query.
  n.fieldByName("PEDIDO_CLIENTE").setValue(db::Value("P2"));
  prompts.expect(QString::fromUtf8("Não é possível realizar esta operação com um Cliente Bloqueado!"), ui::mrOk,
                 ui::MsgKind::Error);
  EXPECT_FALSE(grava());
  // a registry that cannot be reached: not checked, never enabled; the save still commits
  edoc_.stop();
  // Stopping the double and pointing the parameters elsewhere makes the service unreachable. The
  // order must then receive N, and no occurrence is recorded because there was no answer to keep.
  // The next SetUp writes a working port again.
  porta(1);
  db::Query& f = abre(3006);
  f.fieldByName("SEQUENCIAL_CATEGORIA_PEDIDO").setValue(db::Value(1));
  ASSERT_TRUE(grava());
  EXPECT_EQ(situacao(3006), "N");
  EXPECT_EQ(ocorrencias(6), 0);
  prompts.verify();
}

TEST_F(GravacaoPedido, ConsignmentCustomerStatusAndWarningPanel) {
  // customer 3 was once found inactive at the registry (reason 7), later released
  test::superExec("INSERT INTO varno_fin.historico_bloqueio_cliente (id_historico_bloqueio, codigo_cliente, data, tipo, "
                  "tipo_motivo) VALUES (901, 3, sysdate() - 10, 'D', 7)");
  int consultas = 0;
  std::optional<bool> painel;
  // The context is built by hand and the row is a plain LinhaPedido, so the rule is called
  // directly, without the form or a save. Only the parts the rule needs are filled in.
  ContextoGravacao c;
  c.empresaCombo = 811;
  c.ativaConsultaSEFAZ = [](double) { return true; };
  // Counts the calls and checks that the consignment customer and the company are passed, not the
  // order's own customer. The fixed answer H differs from the B already in the row, so a changed
  // status can only come from this call.
  c.consultaSituacaoSefaz = [&](double cliente, double empresa) {
    ++consultas;
    EXPECT_EQ(cliente, 3);
    EXPECT_EQ(empresa, 811);
    return QStringLiteral("H");
  };
  LinhaPedido l;
  l.atual = {{"CODIGO_CLIENTE_REMESSA", db::Value(3)}, {"SEQUENCIAL_CATEGORIA_PEDIDO", db::Value(2)},
             {"SITUACAO_SEFAZ_REMESSA", db::Value("B")}};
  // a category that makes no consignment invoice: status cleared, the panel still warns
  painel = ConsultaRemessa(l, c);
  EXPECT_TRUE(l.v("SITUACAO_SEFAZ_REMESSA").isNull());
  // The latest history row of customer 3 is not a block, but it carries reason 7. That is enough
  // to show the panel, even though the status was cleared and the registry was not asked.
  EXPECT_EQ(painel, std::optional<bool>(true));
  EXPECT_EQ(consultas, 0);
  // one that does: the registry is asked for the consignment customer
  test::superExec("UPDATE varno_ven.categoria_pedido SET gerar_nota_remessa = 1 WHERE sequencial_categoria_pedido = 2");
  painel = ConsultaRemessa(l, c);
  EXPECT_EQ(l.s("SITUACAO_SEFAZ_REMESSA"), "H");
  EXPECT_EQ(consultas, 1);
  test::superExec("UPDATE varno_ven.categoria_pedido SET gerar_nota_remessa = 0 WHERE sequencial_categoria_pedido = 2");
  // no consignment customer: cleared and hidden
  l.set("CODIGO_CLIENTE_REMESSA", db::Value());
  painel = ConsultaRemessa(l, c);
  EXPECT_TRUE(l.v("SITUACAO_SEFAZ_REMESSA").isNull());
  EXPECT_EQ(painel, std::optional<bool>(false));
  // a consignment customer whose latest row blocks it with reason 7 stops the save
  test::superExec("INSERT INTO varno_fin.historico_bloqueio_cliente (id_historico_bloqueio, codigo_cliente, data, tipo, "
                  "tipo_motivo) VALUES (902, 3, sysdate(), 'B', 7)");
  ScriptedPrompts prompts;
  // Category 2 has been set back to making no consignment invoice, and the save is still refused.
  // The block on the consignment customer therefore applies whatever that setting says; history
  // row 902 counts because it is newer than 901.
  db::Query& q = abre(3001);
  q.fieldByName("CODIGO_CLIENTE_REMESSA").setValue(db::Value(3));
  prompts.expect(QString::fromUtf8("Não é possível gravar o Pedido porque o Cliente da Nota de Remessa está "
                                   "\"NEGATIVADO - INATIVO NA SEFAZ\"!"),
                 ui::mrOk, ui::MsgKind::Error);
  EXPECT_FALSE(grava());
  prompts.verify();
  test::superExec("DELETE FROM varno_fin.historico_bloqueio_cliente WHERE codigo_cliente = 3");
}

// Each rule refuses on its own condition, with its message, and the save writes nothing.
TEST_F(GravacaoPedido, EachRuleRefusesWithItsMessage) {
  struct Caso {
    // Statements that break exactly one condition of order 3001, with desfaz putting the data
    // back. Each pair has to be complete, because a leftover would make a later case stop at the
    // wrong rule.
    const char* prepara;
    const char* desfaz;
    QString mensagem;
    ui::MsgKind tipo;
  };
  // Order 3001 is valid as seeded, so the condition broken by a case is the one that speaks. Some
  // cases also pin a detail: the price table has a release followed by a newer block, and the
  // latest one counts; the section case gives the customer section 5 and the order section 6.
  const Caso casos[] = {
      {"UPDATE varno_ven.entidade SET cep = NULL WHERE id_entidade = 21",
       "UPDATE varno_ven.entidade SET cep = '03000-000' WHERE id_entidade = 21",
       QString::fromUtf8("Verifique o cadastro de entidade!\rCEP da entidade do cliente não informado!"),
       ui::MsgKind::Warning},
      {"UPDATE varno_ven.entidade SET cep = '09999-999' WHERE id_entidade = 21",
       "UPDATE varno_ven.entidade SET cep = '03000-000' WHERE id_entidade = 21",
       QString::fromUtf8("Verifique o cadastro de CEP!\rCidade não informada para o CEP da entidade do cliente!\rCEP: "
                         "09999-999"),
       ui::MsgKind::Warning},
      {"INSERT INTO varno_fin.cidade (id_cidade, descricao, uf) VALUES (91, 'Sem IBGE', 'SP');"
       "INSERT INTO varno_fin.cep (cep, codigo_cidade) VALUES ('04000-000', 91);"
       "UPDATE varno_fin.cliente SET cep = '04000-000' WHERE codigo_cliente = 1",
       "UPDATE varno_fin.cliente SET cep = '03000-000' WHERE codigo_cliente = 1;"
       "DELETE FROM varno_fin.cep WHERE cep = '04000-000'; DELETE FROM varno_fin.cidade WHERE id_cidade = 91",
       QString::fromUtf8("Verifique o cadastro de cidade!\rCódigo do município no IBGE não informado!\rCidade: 91 - Sem "
                         "IBGE"),
       ui::MsgKind::Warning},
      {"DELETE FROM varno_fin.cliente_representante WHERE codigo_cliente = 1",
       "INSERT INTO varno_fin.cliente_representante (codigo_cliente, codigo_representante) VALUES (1, 1)",
       QString::fromUtf8("Esse Cliente não é deste Representante!"), ui::MsgKind::Error},
      {"INSERT INTO varno_ven.ocorrencia_tabela_preco (sequencial_tabela_preco, data, situacao) "
       "VALUES (1, sysdate() - 2, 'L'), (1, sysdate() - 1, 'B')",
       "DELETE FROM varno_ven.ocorrencia_tabela_preco WHERE sequencial_tabela_preco = 1",
       QString::fromUtf8("Não é possível realizar esta operação com uma Tabela Bloqueada!"), ui::MsgKind::Error},
      {"DELETE FROM varno_fin.condicao_situacao",
       "INSERT INTO varno_fin.condicao_situacao (sequencial_situacao_cliente, sequencial_condicao_pagamento) VALUES (1, 1)",
       QString::fromUtf8("Esta Condição de Pagamento não é autorizada para este Cliente!"), ui::MsgKind::Error},
      {"UPDATE varno_ven.tabela_preco SET tipo_preco = 'CA' WHERE sequencial_tabela_preco = 1",
       "UPDATE varno_ven.tabela_preco SET tipo_preco = 'UN' WHERE sequencial_tabela_preco = 1",
       QString::fromUtf8("Esta Condição de Pagamento não está cadastrada para a tabela de preço informada !"),
       ui::MsgKind::Warning},
      {"DELETE FROM varno_fin.especie_cobranca_repres",
       "INSERT INTO varno_fin.especie_cobranca_repres (codigo_representante, id_especie_cobranca) VALUES (1, 1)",
       QString::fromUtf8("Essa Espécie Cobrança não é desse Representante ou não permitida para a Condição de "
                         "Pagamento!"),
       ui::MsgKind::Error},
      {"DELETE FROM varno_ven.categoria_pedido_representante WHERE sequencial_categoria_pedido = 2",
       "INSERT INTO varno_ven.categoria_pedido_representante (sequencial_categoria_pedido, codigo_representante) "
       "VALUES (2, 1)",
       QString::fromUtf8("Categoria de Pedido inválida para o Agente ou não permitida para a empresa do  Pedido!"),
       ui::MsgKind::Information},
      {"UPDATE varno_ven.parametros SET filtro_categoria_pedido = 1 WHERE codigo_empresa = 811",
       "UPDATE varno_ven.parametros SET filtro_categoria_pedido = 0 WHERE codigo_empresa = 811",
       QString::fromUtf8("Categoria de Pedido inválida para o Cliente ou não permitida para a empresa do  Pedido!"),
       ui::MsgKind::Information},
      {"UPDATE varno_ven.categoria_pedido SET permissao_empresa = 1 WHERE sequencial_categoria_pedido = 2",
       "UPDATE varno_ven.categoria_pedido SET permissao_empresa = 0 WHERE sequencial_categoria_pedido = 2",
       QString::fromUtf8("Categoria de Pedido inválida para o Agente ou não permitida para a empresa do  Pedido!"),
       ui::MsgKind::Information},
      {"INSERT INTO varno_ven.secao_comercial_cliente (id_secao_comercial, codigo_cliente) VALUES (5, 1);"
       "UPDATE varno_ven.pedido SET id_secao_comercial = 6 WHERE sequencial_pedido = 3001",
       "DELETE FROM varno_ven.secao_comercial_cliente;"
       "UPDATE varno_ven.pedido SET id_secao_comercial = NULL WHERE sequencial_pedido = 3001",
       QString::fromUtf8("Seção inválida para o cliente informado !"), ui::MsgKind::Error},
      {"UPDATE varno_ven.categoria_pedido SET valida_suframa = 1 WHERE sequencial_categoria_pedido = 2;"
       "UPDATE varno_fin.cliente SET suframa = '123', data_validade_suframa = DATE '2020-01-31' WHERE codigo_cliente = 1",
       "UPDATE varno_ven.categoria_pedido SET valida_suframa = 0 WHERE sequencial_categoria_pedido = 2;"
       "UPDATE varno_fin.cliente SET suframa = NULL, data_validade_suframa = NULL WHERE codigo_cliente = 1",
       QString::fromUtf8("A data de validade SUFRAMA deste cliente venceu dia 31/01/2020!\r\nAtualize o cadastro do "
                         "Cliente ou escolha outra Categoria de Pedido que não valide clientes suframa."),
       ui::MsgKind::Error},
      {"UPDATE varno_ven.entidade SET ativa = 0 WHERE id_entidade = 21",
       "UPDATE varno_ven.entidade SET ativa = 1 WHERE id_entidade = 21",
       QString::fromUtf8("Atenção! Esse Cliente encontra-se inativado no Sistema. Verificar o Cadastro de Entidades! "),
       ui::MsgKind::Error},
      {"UPDATE varno_ven.entidade SET ativa = 0 WHERE id_entidade = 11",
       "UPDATE varno_ven.entidade SET ativa = 1 WHERE id_entidade = 11",
       QString::fromUtf8("Atenção! Esse Agente encontra-se inativado no Sistema. Verificar o Cadastro de Entidades! "),
       ui::MsgKind::Error},
  };
  for (const Caso& c : casos) {
    test::superExec(c.prepara);
    ScriptedPrompts prompts;
    db::Query& q = abre(3001);
    // Some real change is needed, since a post that alters nothing but the selection mark skips
    // the rules. The value R also serves as a marker: finding it in the table after a refusal
    // would mean that something was written.
    q.fieldByName("PEDIDO_CLIENTE").setValue(db::Value("R"));
    prompts.expect(c.mensagem, ui::mrOk, c.tipo);
    EXPECT_FALSE(grava()) << c.mensagem.toStdString();
    prompts.verify();
    // only the SUFRAMA refusal sends the editor back to the category
    EXPECT_EQ(editor_.categoriaInvalidada, c.mensagem.contains("SUFRAMA")) << c.mensagem.toStdString();
    // The refused row is still in edit state with its input, so it is dropped before the data is
    // restored and the next case opens the order again.
    q.cancel();
    test::superExec(c.desfaz);
    // The column may be null, and NVL turns that into a dash so that the comparison is always
    // between two texts.
    EXPECT_NE(valor("SELECT NVL(pedido_cliente, '-') FROM varno_ven.pedido WHERE sequencial_pedido = 3001").asString(),
              "R");
  }
  // after all of them the order saves
  db::Query& q = abre(3001);
  // This last save depends on every undo statement above having worked. If it is refused, the
  // message names the condition that was left broken.
  q.fieldByName("PEDIDO_CLIENTE").setValue(db::Value("OK"));
  EXPECT_TRUE(grava());
}

// The rules run in turn: a rule reads what the rules before it set, a question comes at its
// rule's turn (never after a refusal), nothing past an answer No is read or requested, and the
// first refusal names its rule.
TEST_F(GravacaoPedido, RulesReadWhatEarlierRulesSetAndAskAtTheirTurn) {
  ScriptedPrompts prompts;
  // entry by region, a user who sees only his regions: the region a new order takes from its
  // customer is the one held against the user's and the agent's
  test::superExec("INSERT INTO varno_fin.regiao_usuario (sequencial_regiao_venda, username) VALUES (1, 'VENDEDOR');"
                  "INSERT INTO varno_fin.regiao_representante VALUES (1, 1)");
  // Restricts the user to the regions given to him. The seeded rows allow region 1 for both user
  // and agent, so the save can pass only if the region 0 of the new row has been replaced by the
  // customer's before these rules compare it.
  editor_.ajusta = [](ContextoGravacao& c) {
    c.filtroDigitacao = "R";
    c.visualizarPedidos = 0;
    c.visualizarRegioes = 0;
  };
  abre(3001);
  db::Query& q = form_->MainTable;
  q.cancel();
  q.append();
  for (auto [n, v] : std::initializer_list<std::pair<const char*, double>>{
           {"CODIGO_CLIENTE", 1}, {"CODIGO_ENTIDADE_CLIENTE", 821}, {"CODIGO_REPRESENTANTE", 1},
           {"CODIGO_ENTIDADE_REPRESENTANTE", 711}, {"SEQUENCIAL_CATEGORIA_PEDIDO", 2}, {"NUMERO_TABELA", 1},
           {"CODIGO_CONDICAO_PAGAMENTO", 1}, {"ID_ESPECIE_COBRANCA", 1}, {"SEQUENCIAL_REGIAO_VENDA", 0}})
    q.fieldByName(n).setValue(db::Value(v));
  const long long chave = q.fieldByName("SEQUENCIAL_PEDIDO").asInteger();
  ASSERT_TRUE(grava()) << "region 0 would be refused by the region rules";
  EXPECT_EQ(valor("SELECT sequencial_regiao_venda FROM varno_ven.pedido WHERE sequencial_pedido = " +
                  std::to_string(chave))
                .asInteger(),
            1);
  // Removing the permissions is also the set-up for the next step: with the same restrictions
  // still in the context, order 3001 now fails at the user's region.
  test::superExec("DELETE FROM varno_fin.regiao_usuario; DELETE FROM varno_fin.regiao_representante");

  // a refusal before the duplicate-delivery rule: no question
  test::superExec("UPDATE varno_ven.parametros SET validar_duplicidade_pedido = 1 WHERE codigo_empresa = 811;"
                  "UPDATE varno_ven.pedido SET data_entrega = DATE '2024-03-05' WHERE sequencial_pedido = 3009");
  // The duplicate check was just switched on in the parameter table. Closing the loaded parameters
  // lets the next save see it.
  form_->Q_Parametros.close();
  const QString pergunta = QString::fromUtf8("Esse cliente já possui pedido para a entrega no dia 05/03/2024. Este "
                                             "pedido foi digitado em 01/03/2024! Deseja continuar?");
  db::Query& r = abre(3001);
  r.fieldByName("DATA_ENTREGA").setValue(db::Value(dia(2024, 3, 5)));
  r.fieldByName("SEQUENCIAL_CATEGORIA_PEDIDO").setValue(db::Value(1));
  // The duplicate-delivery condition is met as well, but only the region refusal is scripted. A
  // question appearing before or after it would be an unexpected prompt and fail the test.
  prompts.expect(QString::fromUtf8("Região de Venda não permitida para o usuário! "), ui::mrOk, ui::MsgKind::Error);
  EXPECT_FALSE(grava());
  prompts.verify();
  // No: nothing after the question runs (the category change would ask the registry)
  editor_.ajusta = nullptr;
  // The region restrictions are gone, so the save now gets as far as the question. The answer No
  // must end it there: the row has moved to category 1, which would query the registry, and the
  // request count stays at 0.
  prompts.expect(pergunta, ui::mrNo, ui::MsgKind::Confirmation);
  EXPECT_FALSE(grava());
  prompts.verify();
  EXPECT_EQ(edoc_.requestCount(), 0u);
  // Yes: the later rules run, the registry is asked, and a later refusal comes after the question
  test::superExec("UPDATE varno_ven.entidade SET ativa = 0 WHERE id_entidade = 11");
  prompts.expect(pergunta, ui::mrYes, ui::MsgKind::Confirmation);
  prompts.expect(QString::fromUtf8("Atenção! Esse Agente encontra-se inativado no Sistema. Verificar o Cadastro de "
                                   "Entidades! "),
                 ui::mrOk, ui::MsgKind::Error);
  EXPECT_FALSE(grava());
  prompts.verify();
  // The registry was asked although the save ended in the inactive agent refusal. This fixes the
  // order of three steps: the question, then the registry query, then the agent check.
  EXPECT_GT(edoc_.requestCount(), 0u);
  r.cancel();
  test::superExec("UPDATE varno_ven.parametros SET validar_duplicidade_pedido = 0 WHERE codigo_empresa = 811;"
                  "UPDATE varno_ven.pedido SET data_entrega = NULL WHERE sequencial_pedido = 3009");
  form_->Q_Parametros.close();

  // the first refusal names its rule; the columns earlier rules derived stay in the row
  db::Query& x = abre(3001);
  x.fieldByName("CODIGO_MODALIDADE_FRETE").setValue(db::Value(1));
  x.fieldByName("COBRAR_FRETE_VENDA").setValue(db::Value(1));
  // Stands in for the user's answer when the rules are called directly. The duplicate check is off
  // again, so no question is due, and if one comes the test fails and the answer is No.
  const auto semPergunta = [](const RecusaPedido& p) {
    ADD_FAILURE() << p.mensagem.toStdString();
    return false;
  };
  // Runs the rule book on the facts taken from the edited row, with no post and no prompt. The
  // verdict then shows which rule refused, something the form shows just as a message.
  FatosGravacao f{LinhaPedido::de(x), form_->contextoGravacao()};
  VereditoGravacao v = ValidaGravacaoPedido(f, semPergunta);
  ASSERT_TRUE(v.recusa);
  // Two conditions are broken at this point, the inactive agent and the freight charge with
  // modality 1. The agent rule being named shows that it comes first, and once the agent is active
  // again the freight rule is the one reported.
  EXPECT_STREQ(v.regra, "AgenteAtivo");
  EXPECT_EQ(f.linha.s("TIPO_FRETE"), "F");
  test::superExec("UPDATE varno_ven.entidade SET ativa = 1 WHERE id_entidade = 11");
  // The facts are built anew because a run writes derived columns into its own copy of the row, as
  // the freight type above shows. Reusing them would start the second run from the results of the
  // first.
  f = FatosGravacao{LinhaPedido::de(x), form_->contextoGravacao()};
  v = ValidaGravacaoPedido(f, semPergunta);
  ASSERT_TRUE(v.recusa);
  EXPECT_STREQ(v.regra, "CobrancaFrete");
  x.fieldByName("COBRAR_FRETE_VENDA").setValue(db::Value(0));
  f = FatosGravacao{LinhaPedido::de(x), form_->contextoGravacao()};
  v = ValidaGravacaoPedido(f, semPergunta);
  EXPECT_FALSE(v.recusa);
  // Without a refusal there is no rule to name, so the pointer is null. Code that prints the rule
  // has to test the refusal first.
  EXPECT_EQ(v.regra, nullptr);
  x.cancel();
}

TEST_F(GravacaoPedido, DuplicateDeliveryAsksAndNoKeepsTheEditor) {
  test::superExec("UPDATE varno_ven.parametros SET validar_duplicidade_pedido = 1 WHERE codigo_empresa = 811;"
                  "UPDATE varno_ven.pedido SET data_entrega = DATE '2024-03-05', data_emissao = DATE '2024-03-01' "
                  "WHERE sequencial_pedido = 3009");
  form_->Q_Parametros.close();
  ScriptedPrompts prompts;
  // Both dates come from the other order: 5 March is the delivery day shared with 3009, and 1
  // March is the day 3009 was issued. The two orders belong to customer 1, which is what makes
  // them duplicates.
  const QString pergunta = QString::fromUtf8("Esse cliente já possui pedido para a entrega no dia 05/03/2024. Este "
                                             "pedido foi digitado em 01/03/2024! Deseja continuar?");
  db::Query& q = abre(3001);
  q.fieldByName("DATA_ENTREGA").setValue(db::Value(dia(2024, 3, 5)));
  prompts.expect(pergunta, ui::mrNo, ui::MsgKind::Confirmation);
  EXPECT_FALSE(grava());
  EXPECT_EQ(q.state(), db::DatasetState::Edit);
  EXPECT_TRUE(valor("SELECT data_entrega FROM varno_ven.pedido WHERE sequencial_pedido = 3001").isNull());
  // The same row is saved again without being reopened. The earlier No is not remembered, so the
  // question comes a second time, and Yes lets the save finish.
  prompts.expect(pergunta, ui::mrYes, ui::MsgKind::Confirmation);
  EXPECT_TRUE(grava());
  prompts.verify();
  // Order 3001 now has a delivery date as well, so both orders are cleared. A date left on one of
  // them could raise the question or change the result in later tests.
  test::superExec("UPDATE varno_ven.parametros SET validar_duplicidade_pedido = 0 WHERE codigo_empresa = 811;"
                  "UPDATE varno_ven.pedido SET data_entrega = NULL WHERE sequencial_pedido IN (3001, 3009)");
}

// Rules that depend on how the company enters orders and on the editor's panels.
TEST_F(GravacaoPedido, RegionTeamAndPanelRules) {
  // Each case combines a context setting, the data it needs and the expected refusal, including
  // the field that should receive the focus. Nenhum is expected where the refusal points to no
  // field.
  struct Caso {
    std::function<void(ContextoGravacao&)> ajusta;
    const char* prepara;
    const char* desfaz;
    QString mensagem;
    ui::MsgKind tipo;
    CampoPedido foco;
  };
  const auto porRegiao = [](double visualizarPedidos, double visualizarRegioes) {
    // Captures by value, because the returned function runs long after the two parameters of
    // porRegiao have gone.
    return [=](ContextoGravacao& c) {
      c.filtroDigitacao = "R";
      c.visualizarPedidos = visualizarPedidos;
      c.visualizarRegioes = visualizarRegioes;
    };
  };
  const auto porEquipe = [](ContextoGravacao& c) { c.filtroDigitacao = "E"; };
  // The region cases climb through the rules. With (0, 1) the user's region fails at once. With
  // (1, 1) that is passed, and first a foreign billing kind, 99, then the missing agent region
  // stops the save. With (1, 0) and an agent region, the visible regions fail; with (0, 0) the
  // user has his region but the agent has none. The team cases climb likewise: no team, a team
  // without the user, a team with the user but not the agent.
  const Caso casos[] = {
      {porRegiao(0, 1), "", "", QString::fromUtf8("Região de Venda não permitida para o usuário! "), ui::MsgKind::Error,
       CampoPedido::Nenhum},
      {porRegiao(1, 1), "INSERT INTO varno_fin.regiao_especie_cobranca VALUES (1, 99)",
       "DELETE FROM varno_fin.regiao_especie_cobranca",
       QString::fromUtf8("Espécie de Cobrança não permitida para esta Região de Venda! "), ui::MsgKind::Error,
       CampoPedido::Nenhum},
      {porRegiao(1, 1), "", "", QString::fromUtf8("Este agente não é permitido para a região do cliente!"),
       ui::MsgKind::Information, CampoPedido::Nenhum},
      {porRegiao(1, 0), "INSERT INTO varno_fin.regiao_representante VALUES (1, 1)",
       "DELETE FROM varno_fin.regiao_representante",
       QString::fromUtf8("Região de Venda não permitida para o usuário!\rUsuário sem permissão de visualizar todas as "
                         "regiões de venda"),
       ui::MsgKind::Information, CampoPedido::Nenhum},
      {porRegiao(0, 0), "INSERT INTO varno_fin.regiao_usuario (sequencial_regiao_venda, username) VALUES (1, 'VENDEDOR')",
       "DELETE FROM varno_fin.regiao_usuario",
       QString::fromUtf8("Este não é um agente válido ou \rRegião de Venda não permitida para o usuário! "),
       ui::MsgKind::Information, CampoPedido::Nenhum},
      {porEquipe, "", "",
       QString::fromUtf8("Atenção! É Obrigatório informar a Equipe de Venda. Por favor verifique."),
       ui::MsgKind::Information, CampoPedido::Nenhum},
      {porEquipe,
       "INSERT INTO varno_ven.equipe_venda (id_equipe_venda, codigo_equipe_venda, descricao) VALUES (5, 50, 'Equipe')",
       "DELETE FROM varno_ven.equipe_venda",
       QString::fromUtf8("O usuário \"VENDEDOR\" não possui permissão de cadastro de pedidos\r\nna Equipe de Venda "
                         "informada ou a equipe de venda não existe.\r\n\r\nInforme uma Equipe de Venda válida!"),
       ui::MsgKind::Information, CampoPedido::EquipeVenda},
      {porEquipe,
       "INSERT INTO varno_ven.equipe_venda (id_equipe_venda, codigo_equipe_venda, descricao) VALUES (5, 50, 'Equipe');"
       "INSERT INTO varno_ven.equipe_venda_usuario (id_equipe_venda, username) VALUES (5, 'VENDEDOR')",
       "DELETE FROM varno_ven.equipe_venda_usuario; DELETE FROM varno_ven.equipe_venda",
       QString::fromUtf8("Este representante não existe ou não está relacionado\rcom a Equipe de Venda informada !"),
       ui::MsgKind::Warning, CampoPedido::Agente},
      {[](ContextoGravacao& c) { c.exigeNotaDevolucao = true; }, "", "",
       QString::fromUtf8("Atenção! Categoria utilizada exige que a nota de devolução seja informada! Por Favor "
                         "verifique!"),
       ui::MsgKind::Error, CampoPedido::NotaDevolucao},
      {[](ContextoGravacao& c) { c.layoutExportacao = 5; }, "", "",
       QString::fromUtf8("É necessário informar a data de entrega!"), ui::MsgKind::Information,
       CampoPedido::DataEntrega},
  };
  for (const Caso& c : casos) {
    if (*c.prepara) test::superExec(c.prepara);
    editor_.ajusta = c.ajusta;
    // The editor double appends refusals, so the list is emptied for each case; otherwise the
    // count of exactly one checked below would fail from the second case on.
    editor_.recusas.clear();
    ScriptedPrompts prompts;
    db::Query& q = abre(3001);
    q.fieldByName("PEDIDO_CLIENTE").setValue(db::Value("R"));
    // the team typed in the editor (only the teams' cases have one)
    if (std::string(c.prepara).find("equipe_venda") != std::string::npos)
      q.fieldByName("CODIGO_EQUIPE_VENDA").setValue(db::Value(50));
    prompts.expect(c.mensagem, ui::mrOk, c.tipo);
    EXPECT_FALSE(grava()) << c.mensagem.toStdString();
    prompts.verify();
    ASSERT_EQ(editor_.recusas.size(), 1u) << c.mensagem.toStdString();
    EXPECT_EQ(editor_.recusas[0].foco, c.foco) << c.mensagem.toStdString();
    q.cancel();
    if (*c.desfaz) test::superExec(c.desfaz);
  }
  editor_.ajusta = nullptr;
}

TEST_F(GravacaoPedido, TaxGroupsOfTheItemsForANewCategory) {
  // Both products share tax group 1, which has a row for category 2 only, at destination 3. That
  // destination matches the region code given to the state of SP, and the conflict clause sets the
  // code even when the state already exists.
  test::superExec(R"(
    INSERT INTO varno_mat.estado (uf, nome, codigo_regiao) VALUES ('SP', 'SAO PAULO', 3)
      ON CONFLICT (uf) DO UPDATE SET codigo_regiao = 3;
    INSERT INTO varno_ven.grupo_icms (id_grupo_icms, codigo_grupo_icms) VALUES (1, 'G1');
    INSERT INTO varno_ven.produto (codigo_produto, descricao, id_grupo_icms)
      VALUES ('P8', 'PRODUTO COM GRUPO PARA TODAS', 1), ('P9', 'PRODUTO NOVE COM NOME LONGO', 1);
  )" + test::itensComoTela("(901, 3001, 'P8', 1, 1, 'U'), (902, 3001, 'P9', 1, 1, 'U')") + R"(
    INSERT INTO varno_ven.item_grupo_icms (id_grupo_icms, destino, sequencial_categoria_pedido) VALUES (1, 3, 2);
  )");
  ScriptedPrompts prompts;
  db::Query& q = abre(3001);
  q.fieldByName("SEQUENCIAL_CATEGORIA_PEDIDO").setValue(db::Value(1));
  // The items are grouped under their tax group, and each description is cut to 20 characters:
  // PRODUTO COM GRUPO PARA TODAS ends at PA. Both products have to be listed, not just the first
  // one that lacks a row.
  prompts.expect(QString::fromUtf8("Operação cancelada! Os seguintes itens não possuem grupo de icms informado para a "
                                   "categoria 1 e destino 3\r\nGrupo ICMS: G1\r\nProdutos: \r\nP8 PRODUTO COM GRUPO "
                                   "PA\r\nP9 PRODUTO NOVE COM NOM"),
                 ui::mrOk, ui::MsgKind::Warning);
  EXPECT_FALSE(grava());
  EXPECT_EQ(prompts.transcript().back().caption, QString::fromUtf8("Digitação Pedido Venda"));
  // with the group's row for the new category the change goes through
  test::superExec("INSERT INTO varno_ven.item_grupo_icms (id_grupo_icms, destino, sequencial_categoria_pedido) "
                  "VALUES (1, 3, 1)");
  // The row is still in edit state with category 1, so once the missing tax row exists the same
  // change is simply saved again.
  EXPECT_TRUE(grava());
  prompts.verify();
  // Order 3001 goes back to category 2 without items. Other tests rely on that category to keep
  // the registry query out of their saves.
  test::superExec("DELETE FROM varno_ven.item_pedido WHERE sequencial_pedido = 3001;"
                  "UPDATE varno_ven.pedido SET sequencial_categoria_pedido = 2 WHERE sequencial_pedido = 3001");
}

TEST_F(GravacaoPedido, StoreDistributionSwitchedOffDropsItsRows) {
  // Two rows belong to 3001 and one to 3002, so the final count tells a deletion limited to the
  // order from one that empties the table.
  test::superExec("UPDATE varno_ven.pedido SET distribuicao_rede = 1 WHERE sequencial_pedido = 3001;"
                  "INSERT INTO varno_ven.pedido_distribuicao_rede (sequencial_pedido, sequencial_produto) "
                  "VALUES (3001, 1), (3001, 2), (3002, 1)");
  ScriptedPrompts prompts;
  db::Query& q = abre(3001);
  // An unrelated change comes first, with distribution still on. The count of 3 shows that an
  // ordinary save leaves the rows alone and that switching the flag to 0 is what removes them.
  q.fieldByName("PEDIDO_CLIENTE").setValue(db::Value("ON"));
  ASSERT_TRUE(grava());
  EXPECT_EQ(valor("SELECT COUNT(*) FROM varno_ven.pedido_distribuicao_rede").asInteger(), 3) << "still on";
  db::Query& r = abre(3001);
  r.fieldByName("DISTRIBUICAO_REDE").setValue(db::Value(0));
  ASSERT_TRUE(grava());
  EXPECT_EQ(valor("SELECT COUNT(*) FROM varno_ven.pedido_distribuicao_rede").asInteger(), 1) << "only 3002's";
  test::superExec("DELETE FROM varno_ven.pedido_distribuicao_rede");
}

TEST_F(GravacaoPedido, CreditAskedOnlyWhenValueCustomerOrCategoryChangeOrderLimitAlways) {
  ScriptedPrompts prompts;
  int credito = 0, pedido = 0;
  editor_.ajusta = [&](ContextoGravacao& c) {
    // The comma expression counts the call and then answers that the limit is not exceeded. The
    // save goes on, and the counters show which checks were consulted.
    c.ultrapassouLimiteCredito = [&] { return ++credito, false; };
    c.ultrapassouLimitePedido = [&] { return ++pedido, false; };
  };
  db::Query& q = abre(3001);
  q.fieldByName("DESCONTO_PROMOCIONAL").setValue(db::Value(1.5));
  ASSERT_TRUE(grava());
  EXPECT_EQ(credito, 0) << "a discount alone does not ask the credit limit";
  // The order limit is asked in both saves, so its counter goes 1, then 2. The credit limit stays
  // at 0 for the discount change and is asked for the first time when the category changes.
  EXPECT_EQ(pedido, 1);
  db::Query& r = abre(3001);
  r.fieldByName("SEQUENCIAL_CATEGORIA_PEDIDO").setValue(db::Value(1));
  ASSERT_TRUE(grava());
  EXPECT_EQ(credito, 1);
  EXPECT_EQ(pedido, 2);
  // The move to category 1 also left a registry status on the order, so both columns are put back,
  // not just the category.
  test::superExec("UPDATE varno_ven.pedido SET sequencial_categoria_pedido = 2, situacao_sintegra = NULL "
                  "WHERE sequencial_pedido = 3001");
  editor_.ajusta = nullptr;
  prompts.verify();
}

TEST_F(GravacaoPedido, CommercialAgreementOfANewOrder) {
  // Customer 1 has both discounts, financial 2.5 plus 1 and instruction 9 plus 7. Customer 2 has a
  // financial discount of 0 and an instruction discount of 3 plus 4. The two rows separate the
  // preferred pair from the fallback.
  test::superExec("INSERT INTO varno_ven.condicao_desconto (id_condicao_desconto, codigo_empresa, codigo_cliente, "
                  "desconto_financeiro, desconto_instrucao, desconto_financeiro_acrescido, desconto_instrucao_acrescido) "
                  "VALUES (1, 811, 1, 2.5, 9, 1, 7), (2, 811, 2, 0, 3, 0, 4)");
  ScriptedPrompts prompts;
  abre(3001);
  db::Query& q = form_->MainTable;
  q.cancel();
  // Appends and saves a complete order, then returns the end of a SELECT for that row. The key is
  // taken before the save, and the caller puts the wanted columns in front of the returned text.
  const auto novo = [&](int cliente, int entidade) {
    q.append();
    for (auto [n, v] : std::initializer_list<std::pair<const char*, double>>{
             {"CODIGO_CLIENTE", cliente}, {"CODIGO_ENTIDADE_CLIENTE", entidade}, {"CODIGO_REPRESENTANTE", 1},
             {"CODIGO_ENTIDADE_REPRESENTANTE", 711}, {"SEQUENCIAL_CATEGORIA_PEDIDO", 2}, {"NUMERO_TABELA", 1},
             {"CODIGO_CONDICAO_PAGAMENTO", 1}, {"ID_ESPECIE_COBRANCA", 1}, {"SEQUENCIAL_REGIAO_VENDA", 1}})
      q.fieldByName(n).setValue(db::Value(v));
    const long long chave = q.fieldByName("SEQUENCIAL_PEDIDO").asInteger();
    EXPECT_TRUE(grava());
    return " FROM varno_ven.pedido WHERE sequencial_pedido = " + std::to_string(chave);
  };
  // the financial discount when above 0, else the instruction discount, each with its amount to add
  const std::string um = novo(1, 821);
  // The result is 2.5 with its own 1, never 2.5 with the instruction's 7: amount and addition are
  // taken from the same kind of discount. Customer 2 gives 3/4 for the same reason.
  EXPECT_EQ(valor("SELECT condicao_desconto_valor || '/' || condicao_desconto_acrescer" + um).asString(), "2.5/1");
  const std::string dois = novo(2, 822);
  EXPECT_EQ(valor("SELECT condicao_desconto_valor || '/' || condicao_desconto_acrescer" + dois).asString(), "3/4");
  test::superExec("DELETE FROM varno_ven.condicao_desconto");
  prompts.verify();
}

TEST_F(GravacaoPedido, InvoicedTransmittedShippedCategoryAndExportPort) {
  ScriptedPrompts prompts;
  // an invoiced order whose electronic invoice went out keeps its status
  test::superExec("INSERT INTO varno_mat.nota_saida (sequencial_nota_saida, codigo_empresa, numero_nota, serie, "
                  "sequencial_pedido, situacao, sequencial_nota) VALUES (501, 811, 1, '1', 3002, 'I', 77);"
                  "INSERT INTO varno_nfe.nota_fiscal (sequencial_nota, tipo_documento, situacao) VALUES (77, 1, 'A');"
                  "UPDATE varno_ven.pedido SET situacao = 'F' WHERE sequencial_pedido = 3002");
  db::Query& q = abre(3002);
  // The order is stored as F and its invoice row leads to electronic invoice 77. Setting the
  // status back to A is refused while that invoice has status A, and allowed below once it has D.
  q.fieldByName("SITUACAO").setValue(db::Value("A"));
  prompts.expect(QString::fromUtf8("Alteração não permitida! O Pedido já foi faturado e a Nota Fiscal transmitida!"),
                 ui::mrOk, ui::MsgKind::Error);
  EXPECT_FALSE(grava());
  q.cancel();
  // a denied invoice does not hold it
  test::superExec("UPDATE varno_nfe.nota_fiscal SET situacao = 'D' WHERE sequencial_nota = 77");
  db::Query& d = abre(3002);
  d.fieldByName("SITUACAO").setValue(db::Value("A"));
  EXPECT_TRUE(grava());
  test::superExec("DELETE FROM varno_mat.nota_saida WHERE sequencial_nota_saida = 501;"
                  "DELETE FROM varno_nfe.nota_fiscal WHERE sequencial_nota = 77;"
                  "UPDATE varno_ven.pedido SET situacao = 'A' WHERE sequencial_pedido = 3002");

  // shipping began: the category may change only to one with the same entry-consistency setting
  // (the item's product has its tax group for the new category, so only that rule speaks)
  test::superExec("UPDATE varno_ven.categoria_pedido SET gera_consistencia_entrada = 1 WHERE sequencial_categoria_pedido = 1;"
                  "INSERT INTO varno_ven.grupo_icms (id_grupo_icms, codigo_grupo_icms) VALUES (95, 'G95');"
                  "INSERT INTO varno_ven.item_grupo_icms (id_grupo_icms, destino, sequencial_categoria_pedido) "
                  "VALUES (95, 3, 1);"
                  "UPDATE varno_ven.pedido SET fechado = 1 WHERE sequencial_pedido = 3001;"
                  + test::itensComoTela("(950, 3001, 'P1', 1, 1, 'U')") +
                  "UPDATE varno_ven.produto SET id_grupo_icms = 95 WHERE codigo_produto = 'P1';"
                  "UPDATE varno_ven.item_pedido SET expedido = 1, quantidade_expedido = 1 "
                  "WHERE sequencial_item_pedido = 950;");
  db::Query& e = abre(3001);
  // Checks the starting point before the rule is tried: the shipped quantity on the item must
  // already show in the list's status. Otherwise a missing refusal could just mean that the order
  // did not count as shipped.
  ASSERT_EQ(e.fieldByName("SITUACAO_PED").asString(), "Expedido");
  // Categories 1 and 2 now differ in the entry consistency setting, which is what the refusal is
  // about. The tax row for group 95 and category 1 keeps the tax group rule from stopping this
  // same change.
  e.fieldByName("SEQUENCIAL_CATEGORIA_PEDIDO").setValue(db::Value(1));
  prompts.expect(QString::fromUtf8("Não é permitido alterar a Categoria Pedido 2 para categoria 1, pois divergem no "
                                   "parâmetro Gera Consistência Entrada.\r\nInforme uma categoria com o parâmetro Gera "
                                   "Consistência Entrada, parametrizado conforme a categoria anterior, ou caso \r\nseja "
                                   "necessário gere um novo pedido com a categoria desejada, e transfira as caixas "
                                   "expedidas pelo programa de \"Exportação Produtos Expedidos\"."),
                 ui::mrOk, ui::MsgKind::Information);
  EXPECT_FALSE(grava());
  e.cancel();
  test::superExec("UPDATE varno_ven.categoria_pedido SET gera_consistencia_entrada = 0 WHERE sequencial_categoria_pedido = 1;"
                  "UPDATE varno_ven.pedido SET fechado = 0 WHERE sequencial_pedido = 3001;"
                  "DELETE FROM varno_ven.item_pedido WHERE sequencial_item_pedido = 950;"
                  "UPDATE varno_ven.produto SET id_grupo_icms = NULL WHERE codigo_produto = 'P1'");

  // an indirect export needs a port that exists
  test::superExec("UPDATE varno_ven.categoria_pedido SET venda_exportacao_indireta = 1 WHERE sequencial_categoria_pedido = 2");
  editor_.ajusta = [](ContextoGravacao& c) {
    c.pedidoExportacao = true;
    c.itensPedido = 1;
  };
  editor_.recusas.clear();
  db::Query& x = abre(3001);
  // The port field is filled in, but no port 99 exists yet, so being non-empty is not enough. Once
  // the port is inserted below, the same unsaved row passes without any further change.
  x.fieldByName("SEQUENCIAL_PORTO").setValue(db::Value(99));
  prompts.expect(QString::fromUtf8("ATENÇÃO: O campo Porto de Origem na aba Exportação precisa ser preenchido com um "
                                   "valor válido! Por favor verifique."),
                 ui::mrOk, ui::MsgKind::Warning);
  EXPECT_FALSE(grava());
  ASSERT_EQ(editor_.recusas.size(), 1u);
  EXPECT_EQ(editor_.recusas[0].foco, CampoPedido::Porto);
  test::superExec("INSERT INTO varno_ven.porto (sequencial_porto, descricao) VALUES (99, 'Santos')");
  EXPECT_TRUE(grava());
  // Both the category setting and the port on the order are reset, because category 2 is the one
  // the seeded orders use.
  test::superExec("UPDATE varno_ven.categoria_pedido SET venda_exportacao_indireta = 0 WHERE sequencial_categoria_pedido = 2;"
                  "UPDATE varno_ven.pedido SET sequencial_porto = NULL WHERE sequencial_pedido = 3001");
  editor_.ajusta = nullptr;
  prompts.verify();
}

}  // namespace
