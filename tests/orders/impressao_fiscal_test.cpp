// The printout's line figures (freight share, IPI, totals, price decimals), its preview
// file in the private temporary folder, and the fiscal and model-B report layouts.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <cmath>
#include <memory>

#include "TestDb.h"
#include "common/RotinasBanco.h"
#include "common/RotinasTexto.h"
#include "orders/U_DigitacaoPedidoImpressao.h"
#include "orders/U_DigitacaoPedidoParametroRelatorio.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/ui/testing/ScriptedPrompts.h"

using namespace varno;
using namespace varno::orders;

namespace {

// Turns a UTF-8 literal into a QString, so accented labels such as "Emissão:" match the text
// decoded from the PDF.
QString u(const char* s) { return QString::fromUtf8(s); }

// Each case feeds CalculaFiscalPedido lines, a freight amount and a freight type, then checks
// order and line figures. With type "C" a line's share is freight x line value / order value: 40 x
// 300 / 400 = 30. IPI is charged on value plus share, so 100 with share 10 at 10% gives 11 and a
// line total of 121.
TEST(FiscalPedido, FreightShareIpiAndTotalsPerLine) {
  struct Caso {
    const char* nome;
    // In the order the cases use them: line value, unit price, IPI percentage. The value is given
    // outright and is not derived from the price; the price only drives the decimals.
    std::vector<ItemImpressao> itens;
    double frete;
    const char* tipo;
    double totalGeral;
    // The most decimal places found in the order's unit prices: 30 and 10 give 0, 12.125 beside 5
    // gives 3, 1.5 beside 1.25 gives 2.
    int decimais;
    // Per line: freight share, IPI value, line total. The total holds value, share and IPI, as in
    // 0 + 15 + 0.75 = 15.75 for the worthless line at 5%.
    std::vector<FiscalItem> esperado;
  } casos[] = {
      {"freight in proportion to the values",
       {{300, 30, 0}, {100, 10, 0}}, 40, "C", 400, 0, {{30, 0, 330}, {10, 0, 110}}},
      {"freight paid by the customer: no share", {{300, 30, 0}}, 40, "F", 300, 0, {{0, 0, 300}}},
      {"IPI on the value and on the freight share",
       {{100, 12.125, 10}, {100, 5, 0}}, 20, "C", 200, 3, {{10, 11, 121}, {10, 0, 110}}},
      {"lines worth nothing share the freight equally",
       {{0, 0, 0}, {0, 0, 5}}, 30, "C", 0, 0, {{15, 0, 15}, {15, 0.75, 15.75}}},
      {"no freight at all", {{0, 0, 0}}, 0, "C", 0, 0, {{0, 0, 0}}},
      {"no lines", {}, 50, "C", 0, 0, {}},
      {"shares rounded to cents", {{1, 1.5, 0}, {2, 1.25, 0}}, 10, "C", 3, 2, {{3.33, 0, 4.33}, {6.67, 0, 8.67}}},
  };
  for (const Caso& c : casos) {
    const FiscalPedido f = CalculaFiscalPedido(c.itens, c.frete, c.tipo);
    EXPECT_DOUBLE_EQ(f.totalItemGeral, c.totalGeral) << c.nome;
    EXPECT_EQ(f.qtdeDecimal, c.decimais) << c.nome;
    // Fatal on purpose: the loop below indexes esperado by the result's positions, so a differing
    // size must stop the test first.
    ASSERT_EQ(f.itens.size(), c.esperado.size()) << c.nome;
    for (size_t i = 0; i < f.itens.size(); ++i) {
      // An order worth nothing would make the proportion 0 / 0, hence the explicit NaN check
      // beside the expected shares.
      EXPECT_FALSE(std::isnan(f.itens[i].rateioFrete)) << c.nome;
      EXPECT_NEAR(f.itens[i].rateioFrete, c.esperado[i].rateioFrete, 1e-9) << c.nome << " " << i;
      EXPECT_NEAR(f.itens[i].valorIpi, c.esperado[i].valorIpi, 1e-9) << c.nome << " " << i;
      EXPECT_NEAR(f.itens[i].totalItem, c.esperado[i].totalItem, 1e-9) << c.nome << " " << i;
    }
  }
}

// Up to two decimals print as two, three or four print as four, so a price with three places gets
// a trailing zero (12,1250). The output uses a decimal comma and a dot between thousands, whatever
// the precision.
TEST(FiscalPedido, ReportPricesFollowTheOrdersDecimals) {
  EXPECT_EQ(FormataPrecoRelatorio(12.125, 3), "12,1250");
  EXPECT_EQ(FormataPrecoRelatorio(30, 3), "30,0000");
  EXPECT_EQ(FormataPrecoRelatorio(30, 2), "30,00");
  EXPECT_EQ(FormataPrecoRelatorio(1234.5, 1), "1.234,50");
  EXPECT_EQ(FormataPrecoRelatorio(0.3333, 4), "0,3333");
}

// CriaArquivoTemporario has to create a new file of its own under a free name. When the plain name
// is taken, even by a symbolic link, it moves on to _2, _3 and so forth, and leaves the existing
// entry and its target untouched.
TEST(ArquivoTemporario, ExclusivePrivateAndNeverThroughALink) {
  const QString pasta = common::RetornaDiretorioTemporario();
  struct stat st {};
  // lstat examines the entry itself and does not follow links, so S_ISDIR would fail if the folder
  // were a link to a directory.
  ASSERT_EQ(lstat(QFile::encodeName(pasta).constData(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  // Mask 077 covers the group and other permission bits; all of them must be clear.
  EXPECT_EQ(st.st_mode & 077, 0u);
  // The process id keeps test runs going on at the same time from taking each other's names, which
  // would shift the expected suffixes.
  const QString nome = QStringLiteral("ImpressaoTeste%1").arg(getpid());
  // someone planted a link under the name the preview would use
  QTemporaryDir alvo;
  const QString vitima = alvo.filePath("vitima.txt");
  {
    QFile v(vitima);
    ASSERT_TRUE(v.open(QIODevice::WriteOnly));
    v.write("original");
  }
  const QString plantado = pasta + "/" + nome + ".pdf";
  ASSERT_TRUE(QFile::link(vitima, plantado));
  const QString a = CriaArquivoTemporario(nome, "pdf");
  const QString b = CriaArquivoTemporario(nome, "pdf");
  // The link holds the plain name, so the first call gets _2. That call leaves its file on disk,
  // which is why the second call gets _3.
  EXPECT_EQ(a, pasta + "/" + nome + "_2.pdf");
  EXPECT_EQ(b, pasta + "/" + nome + "_3.pdf");
  ASSERT_EQ(lstat(QFile::encodeName(a).constData(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  // Read and write for the owner, nothing for anyone else.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(st.st_uid, getuid());
  QFile v(vitima);
  ASSERT_TRUE(v.open(QIODevice::ReadOnly));
  // Unchanged content shows that neither call opened the target through the link.
  EXPECT_EQ(v.readAll(), "original");
  // Removing plantado deletes the link, not the file it points to; that one goes with alvo.
  for (const QString& f : {plantado, a, b}) QFile::remove(f);
}

// Prints two seeded orders through the real parameter form and reads the result both as PDF text
// and as Q_Relatorio rows. The rows are seeded once for the suite, so a test that changes them
// must put them back, while the form and the order selection are rebuilt for each test.
class ImpressaoFiscal : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    conn_ = new db::Connection("Data_Base");
    conn_->setParamLines({"SERVER NAME=" + test::host() + ":" + test::port(),
                          "DATABASE NAME=" + test::databaseName(), "USER NAME=VENDEDOR",
                          "PASSWORD=" + test::password("VENDEDOR"), "LANGUAGE=1"});
    conn_->open();
    // Order 7101 has a product with ICMS group and fiscal class (12% and 10%) and one with
    // neither; 7102 has a single line priced at zero. The 12% is found through the customer's
    // state: PR has region 41, which is the destino of group 71 for category 71. The two ON
    // CONFLICT clauses allow for rows that other seeds already put in.
    test::superExec(R"(
      INSERT INTO varno_fis.empresa (codigo_empresa, razao_social, cgc, incide_ipi) VALUES (971, 'Frigorifico Fiscal', '1', 1);
      INSERT INTO varno_ven.parametros (codigo_empresa, tipo_nome_cliente) VALUES (971, 'F');
      INSERT INTO varno.usuario_empresa (username, codigo_empresa) VALUES ('VENDEDOR', 971);
      INSERT INTO varno.config_varno (id_config_varno, recupera_ipi) VALUES (1, 1)
        ON CONFLICT (id_config_varno) DO UPDATE SET recupera_ipi = 1;
      INSERT INTO varno_ven.entidade (id_entidade, nome) VALUES (71, 'Agente 71');
      INSERT INTO varno_fin.representante (codigo_representante, nome_fantasia, id_entidade) VALUES (71, 'AGENTE 71', 71);
      INSERT INTO varno_ven.categoria_pedido (sequencial_categoria_pedido, descricao) VALUES (71, 'Venda');
      INSERT INTO varno_mat.estado (uf, nome, codigo_regiao) VALUES ('PR', 'Parana', 41) ON CONFLICT (uf) DO UPDATE SET codigo_regiao = 41;
      INSERT INTO varno_fin.cliente (codigo_cliente, razao_social, nome_fantazia, uf) VALUES (71, 'Cliente Fiscal', 'FISCAL', 'PR');
      INSERT INTO varno_ven.grupo_icms (id_grupo_icms, codigo_grupo_icms) VALUES (71, 'G71');
      INSERT INTO varno_ven.item_grupo_icms (id_grupo_icms, destino, sequencial_categoria_pedido, aliquota_icms) VALUES (71, 41, 71, 12);
      INSERT INTO varno_mat.classificacao_fiscal (codigo_classificacao_fiscal, aliquota_ipi) VALUES ('0201', 10);
      INSERT INTO varno_ven.produto (codigo_produto, descricao, codigo_unidade_peso, peso_liquido, id_grupo_icms,
                                     codigo_classificacao_fiscal)
        VALUES ('710', 'Costela Fiscal', 'KG', 1, 71, '0201'), ('711', 'Produto Sem Grupo', 'KG', 1, NULL, NULL);
      INSERT INTO varno_ven.pedido (sequencial_pedido, numero_pedido, codigo_empresa, codigo_cliente, codigo_representante,
                                    sequencial_categoria_pedido, situacao, fechado, data_emissao, tipo_frete, valor_frete,
                                    usuario_digitacao)
        VALUES (7101, '7101', 971, 71, 71, 71, 'A', 1, trunc(sysdate()), 'C', 20, 'VENDEDOR'),
               (7102, '7102', 971, 71, 71, 71, 'A', 1, trunc(sysdate()), 'C', 50, 'VENDEDOR');
      INSERT INTO varno_ven.item_pedido (sequencial_item_pedido, sequencial_pedido, sequencial_produto, quantidade,
                                         quantidade_original, valor_unitario, desconto, tipo_unidade_medida,
                                         modo_embarque)
        SELECT v.k, v.p, pr.sequencial_produto, v.q, v.q, v.v, 0, 'P', 'L'
          FROM (VALUES (7201, 7101, '710', 10, 10), (7202, 7101, '711', 10, 10.125),
                       (7203, 7102, '710', 5, 0)) v (k, p, c, q, v)
          JOIN varno_ven.produto pr ON pr.codigo_produto = v.c;
    )");
  }
  static void TearDownTestSuite() {
    delete conn_;
    conn_ = nullptr;
  }
  void SetUp() override {
    // List 2 is emptied first so that it holds exactly these two orders, whatever ran before.
    common::LimpaClausulaIn(2);
    for (int k : {7101, 7102}) common::InsereClausulaIn(2, k);
    form_ = std::make_unique<TF_DigitacaoPedidoParametroRelatorio>();
    QStringList sql = QString::fromStdString(form_->Q_Pedidos.sql().text()).split('\n');
    common::SubstituiTextoSQL(sql, "/*FILTRO*/",
                              " AND EXISTS (SELECT 1 FROM VARNO.CLAUSULA_IN WHERE CHAVE = 2 AND NUMERO = "
                              "PEDIDO.SEQUENCIAL_PEDIDO) ");
    form_->Q_Pedidos.sql() = sql.join('\n').toStdString();
    form_->FormShow();
  }
  QString relatorio() {
    QString texto;
    // The hook receives the finished document in place of the normal output. It captures the local
    // texto by reference, so it is assigned again on each call, before the click that runs it. If
    // the click produced no report, texto would stay empty and the text checks would fail.
    TF_DigitacaoPedidoParametroRelatorio::SaidaRelatorio = [&](TF_DigitacaoPedidoParametroRelatorio&,
                                                               const report::Document& doc, bool) {
      const QString pdf = dir_.filePath("fiscal.pdf");
      doc.writePdf(pdf);
      QProcess p;
      // -layout keeps the columns side by side as printed, and "-" sends the text to standard
      // output.
      p.start("pdftotext", {"-layout", pdf, "-"});
      p.waitForFinished();
      texto = QString::fromUtf8(p.readAllStandardOutput());
    };
    form_->B_ImprimeClick(false);
    return texto;
  }
  // Q_Relatorio's figure of one item line.
  double linha(int item, const char* campo) {
    db::Query& q = form_->Q_Relatorio;
    // Searches from the first row on each call, so the lookups may come in any order; it leaves
    // the cursor on the row found. The tests print with relatorio() before calling it.
    for (q.first(); !q.eof(); q.next())
      if (q.fieldByName("SEQUENCIAL_ITEM_PEDIDO").asInteger() == item) return q.fieldByName(campo).asFloat();
    // A missing item fails the test here, and -1 matches none of the expected figures.
    ADD_FAILURE() << item;
    return -1;
  }

  static db::Connection* conn_;
  QTemporaryDir dir_;
  std::unique_ptr<TF_DigitacaoPedidoParametroRelatorio> form_;
};
db::Connection* ImpressaoFiscal::conn_ = nullptr;

TEST_F(ImpressaoFiscal, LinesCarryTaxesFreightShareAndTheDivergenceMark) {
  const QString texto = relatorio();
  // 7101: 100,00 + 101,25 (10 kg x 10,125, the item value rule the order's total uses), freight 20
  // shared by value
  EXPECT_DOUBLE_EQ(linha(7201, "ALIQ_ICMS"), 12);
  EXPECT_DOUBLE_EQ(linha(7201, "ALIQ_IPI"), 10);
  EXPECT_DOUBLE_EQ(linha(7202, "ALIQ_ICMS"), 0);
  EXPECT_DOUBLE_EQ(linha(7202, "ALIQ_IPI"), 0);
  EXPECT_DOUBLE_EQ(linha(7202, "VALOR_TOTAL"), 101.25);
  // The order's total is repeated on its lines: 100,00 + 101,25.
  EXPECT_DOUBLE_EQ(linha(7201, "TOTAL_ITEM_GERAL"), 201.25);
  // 20 x 100 / 201,25 = 9,938, rounded to 9,94; the other line's 10,062 becomes 10,06, and
  // together they give back the 20.
  EXPECT_DOUBLE_EQ(linha(7201, "RATEIO_FRETE"), 9.94);
  EXPECT_DOUBLE_EQ(linha(7202, "RATEIO_FRETE"), 10.06);
  EXPECT_NEAR(linha(7201, "VALOR_IPI"), 10.99, 1e-9);  // 10,00 + 0,99 of the freight share
  // 100,00 + 9,94 + 10,99.
  EXPECT_NEAR(linha(7201, "TOTAL_ITEM"), 120.93, 1e-9);
  // 7102 is worth nothing but has freight: it prints, the freight on its one line
  EXPECT_DOUBLE_EQ(linha(7203, "RATEIO_FRETE"), 50);
  EXPECT_TRUE(texto.contains("7102"));
  // the product without an ICMS group is marked, and only its order gets the note
  EXPECT_TRUE(form_->divergencia);
  // Only 7101 contains product 711, so a second note would mean that the mark had carried over to
  // 7102.
  EXPECT_EQ(texto.count(u("* Divergência: Favor Verificar ! Produto com problemas cadastrais (Ex: Grupo de ICMS)")), 1);
  // 10,125 puts all of 7101's prices at four decimals, 7102 keeps two
  EXPECT_TRUE(texto.contains("10,1250"));
  EXPECT_TRUE(texto.contains("10,0000"));
  // The leading space keeps amounts such as 50,00 or 100,00 from matching.
  EXPECT_TRUE(texto.contains(" 0,00"));
}

// The status comes from the order's flags and its items' progress, and the steps below change both
// orders at once. An open order reads Incompleto, a closed one with situacao E reads Pendente, a
// weighed item gives Em Expedição and shipped items give Expedido.
TEST_F(ImpressaoFiscal, OrdersCarryTheListsDerivedStatus) {
  auto situacoes = [&] {
    std::string r;
    db::Query& q = form_->Q_Pedidos;
    // Reopening makes the query read the rows again after each update.
    q.close();
    q.open();
    for (; !q.eof(); q.next()) r += (r.empty() ? "" : ",") + q.fieldByName("SITUACAO_PED").asString();
    return r;
  };
  EXPECT_EQ(situacoes(), "Aprovado,Aprovado");
  test::superExec("UPDATE varno_ven.pedido SET fechado = 0 WHERE sequencial_pedido = 7102;"
                  "UPDATE varno_ven.item_pedido SET quantidade_peso = 9.8 WHERE sequencial_item_pedido = 7201");
  EXPECT_EQ(situacoes(), "Em Expedição,Incompleto");
  test::superExec("UPDATE varno_ven.pedido SET fechado = 1, situacao = 'E' WHERE sequencial_pedido = 7102;"
                  "UPDATE varno_ven.item_pedido SET expedido = 1 WHERE sequencial_pedido = 7101");
  // 7201 still has its weight from the step before, so this also shows that Expedido takes
  // precedence over Em Expedição.
  EXPECT_EQ(situacoes(), "Expedido,Pendente");
  // Back to the seeded state for the other tests; fechado was already set to 1 again in the
  // previous step.
  test::superExec("UPDATE varno_ven.pedido SET situacao = 'A' WHERE sequencial_pedido = 7102;"
                  "UPDATE varno_ven.item_pedido SET expedido = 0, quantidade_peso = NULL WHERE sequencial_pedido = 7101");
}

TEST_F(ImpressaoFiscal, ModelBPrintsTheFiscalColumnsOnOnePagePerOrder) {
  // The layout is chosen by the order's own modelo_impressao_pedido, so both orders are switched
  // before printing and reset to NULL right after.
  test::superExec("UPDATE varno_ven.pedido SET modelo_impressao_pedido = 'B' WHERE sequencial_pedido IN (7101, 7102)");
  const QString texto = relatorio();
  test::superExec("UPDATE varno_ven.pedido SET modelo_impressao_pedido = NULL WHERE sequencial_pedido IN (7101, 7102)");
  for (const char* t : {"IPI (%)", "Valor Un.", "Total Produto", "ICMS (%)", "Valor IPI", "Total Item", "Peso Bruto",
                        "Emissão:", "Tabela de Preço:", "Usuário:", "VENDEDOR"})
    EXPECT_TRUE(texto.contains(u(t))) << t;
  EXPECT_TRUE(texto.contains("120,93"));  // 7201's item total
  EXPECT_TRUE(texto.contains("710 Costela Fiscal"));
  // pdftotext ends each page with a form feed, so two of them mean two pages for the two orders.
  EXPECT_EQ(texto.count('\f'), 2);  // one order per page
}

}  // namespace
