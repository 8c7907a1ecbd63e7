/*
 * Checks order printing against a live database: number formatting first, then the parameter
 * form's text job and its report. The form tests share one connection and the seeded orders 3001
 * to 3004, while each test builds its own form with its query narrowed to those orders. A test
 * picks a layout, prints through a helper, and reads back either the text file cut into pages and
 * lines or the report's PDF turned into text. The helpers install their output hook before the
 * click, because the form hands over its result while the click runs. Printed flags are reset
 * before each test, so checks on marked orders do not depend on the order of the tests.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <memory>

#include "TestDb.h"
#include "common/RotinasBanco.h"
#include "common/RotinasTexto.h"
#include "orders/U_DigitacaoPedido.h"
#include "orders/U_DigitacaoPedidoParametroRelatorio.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/ui/testing/ScriptedPrompts.h"

using namespace varno;
using namespace varno::orders;
using uitest::ScriptedModalRunner;
using uitest::ScriptedPrompts;

namespace {

QString u(const char* s) { return QString::fromUtf8(s); }

// The text printed from the column (1-based) on.
QString em(const QString& linha, int coluna, int tamanho) { return linha.mid(coluna - 1, tamanho); }

// Quantities show two decimals, or three when the value needs them, so 0.3333 is cut to "0,333".
// Prices show two decimals or four, with nothing in between: 12.125 counts three decimals and
// prints as "12,1250". The decimal count is passed in separately because a whole order shares one.
TEST(NumerosImpressao, DecimalsAndFormats) {
  struct Caso {
    double valor;
    int decimais;
    const char* quantidade;
    const char* preco;  // with the order's own decimals
  } casos[] = {
      {12.0, 0, "12,00", "12,00"},
      {12.5, 1, "12,50", "12,50"},
      {12.125, 3, "12,125", "12,1250"},
      {1234.5, 1, "1.234,50", "1.234,50"},
      {0.3333, 4, "0,333", "0,3333"},
      {1234567.0, 0, "1.234.567,00", "1.234.567,00"},
  };
  for (const Caso& c : casos) {
    EXPECT_EQ(DecimaisPreco(c.valor), c.decimais) << c.valor;
    EXPECT_EQ(FormataQuantidade(c.valor), c.quantidade) << c.valor;
    EXPECT_EQ(FormataPreco(c.valor, c.decimais), c.preco) << c.valor;
  }
  // a whole order printed with four decimals keeps a round price at four
  EXPECT_EQ(FormataPreco(10.0, 3), "10,0000");
}

// Master data, orders and connection live for the whole suite, since the tests change nothing in
// them except the printed columns, which SetUp puts back. The form is rebuilt for each test
// because layout choices and the edited SQL stay in it.
class Impressao : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    conn_ = new db::Connection("Data_Base");
    conn_->setParamLines({"SERVER NAME=" + test::host() + ":" + test::port(),
                          "DATABASE NAME=" + test::databaseName(), "USER NAME=VENDEDOR",
                          "PASSWORD=" + test::password("VENDEDOR"), "LANGUAGE=1"});
    conn_->open();
    // The keys 951 and 51 chosen here are the ones the orders below refer to. Products are given
    // no sequencial_produto, which is why the item inserts look it up through codigo_produto.
    test::superExec(R"(
      INSERT INTO varno_fis.empresa (codigo_empresa, razao_social, cgc) VALUES (951, 'Frigorifico Impressao', '12345678000100');
      INSERT INTO varno_ven.parametros (codigo_empresa, tipo_nome_cliente) VALUES (951, 'F');
      INSERT INTO varno.usuario_empresa (username, codigo_empresa) VALUES ('VENDEDOR', 951);
      INSERT INTO varno_ven.entidade (id_entidade, nome) VALUES (51, 'Agente Cinquenta e Um');
      INSERT INTO varno_fin.representante (codigo_representante, nome_fantasia, id_entidade) VALUES (51, 'JOAO VENDAS', 51);
      INSERT INTO varno_ven.tabela_preco (sequencial_tabela_preco, numero_tabela, descricao) VALUES (51, 51, 'Tabela Sul');
      INSERT INTO varno_ven.condicao_pagamento (sequencial_condicao_pagamento, codigo_condicao_pagamento, descricao)
        VALUES (51, 14, '14 dias');
      INSERT INTO varno_ven.categoria_pedido (sequencial_categoria_pedido, descricao) VALUES (51, 'Venda');
      INSERT INTO varno_fin.especie_cobranca (id_especie_cobranca, descricao, tipo) VALUES (51, 'Boleto', 'CO');
      INSERT INTO varno_fin.regiao_venda (sequencial_regiao_venda, descricao) VALUES (51, 'Litoral');
      INSERT INTO varno_fin.cidade (id_cidade, descricao, uf) VALUES (51, 'Itajai', 'SC');
      INSERT INTO varno_fin.cliente (codigo_cliente, razao_social, nome_fantazia, cgc, endereco, numero, bairro, id_cidade,
                                     uf, cep, telefone, sequencial_regiao_venda)
        VALUES (51, 'Mercado Bom Preco Ltda', 'BOM PRECO', '22333444000155', 'Rua do Porto', '120', 'Centro', 51,
                'SC', '88300-000', '47 3333-4444', 51);
      INSERT INTO varno_ven.produto (codigo_produto, descricao, codigo_unidade_peso, peso_liquido)
        VALUES ('510', 'Contra File Resfriado', 'KG', 1), ('511', 'Linguica Toscana', 'KG', 1), ('512', 'Hamburguer', 'KG', 0.5);
    )");
    std::string ins;
    // The printed order number equals the key, so a text such as "PEDIDO 3003" identifies the row
    // directly. The four orders share customer, agent and terms; only their items differ.
    for (int k = 3001; k <= 3004; ++k)
      ins += "INSERT INTO varno_ven.pedido (sequencial_pedido, numero_pedido, codigo_empresa, codigo_cliente, "
             "codigo_representante, sequencial_tabela_preco, sequencial_regiao_venda, sequencial_categoria_pedido, "
             "sequencial_condicao_pagamento, id_especie_cobranca, fechado, situacao, data_emissao, observacao_pedido) "
             "VALUES (" + std::to_string(k) + ", '" + std::to_string(k) + "', 951, 51, 51, 51, 51, 51, 51, 51, 1, 'A', "
             "to_date('05/03/2026', 'dd/mm/yyyy'), 'Entregar cedo');\n";
    // Each order has its own purpose. 3001 mixes types 'P' and 'U' at two decimals, 3002 has a
    // price of 12.125 that forces four, and 3004 is short. 3003 gets twenty items whose quantity
    // equals their position, so finding "16,00" on a line shows that the sixteenth item was
    // printed there.
    ins += R"(
      INSERT INTO varno_ven.item_pedido (sequencial_item_pedido, sequencial_pedido, sequencial_produto, quantidade,
                                         quantidade_original, valor_unitario, desconto, tipo_unidade_medida,
                                         modo_embarque)
        SELECT v.k, v.p, pr.sequencial_produto, v.q, v.q, v.v, 0, v.t, 'L'
          FROM (VALUES (5101, 3001, '510', 10, 32.5, 'P'), (5102, 3001, '512', 4, 8, 'U'),
                       (5103, 3002, '511', 2.5, 12.125, 'P'), (5104, 3002, '510', 1, 30, 'P'),
                       (5105, 3004, '512', 3, 9.9, 'U')) v (k, p, c, q, v, t)
          JOIN varno_ven.produto pr ON pr.codigo_produto = v.c;
      INSERT INTO varno_ven.item_pedido (sequencial_item_pedido, sequencial_pedido, sequencial_produto, quantidade,
                                         quantidade_original, valor_unitario, desconto, tipo_unidade_medida,
                                         modo_embarque)
        SELECT 5200 + g, 3003, pr.sequencial_produto, g, g, 30 + g, 0, 'P', 'L'
          FROM generate_series(1, 20) g, varno_ven.produto pr WHERE pr.codigo_produto = '510';
    )";
    test::superExec(ins);
  }
  static void TearDownTestSuite() {
    delete conn_;
    conn_ = nullptr;
  }
  void SetUp() override {
    test::superExec("UPDATE varno_ven.pedido SET impresso = 0, modelo_impressao_pedido = NULL "
                    "WHERE codigo_empresa = 951");
    // The list is emptied before it is filled, so key 2 holds just these four orders whatever ran
    // earlier.
    common::LimpaClausulaIn(2);
    for (int k = 3001; k <= 3004; ++k) common::InsereClausulaIn(2, k);
    form_ = std::make_unique<TF_DigitacaoPedidoParametroRelatorio>();
    // The replacement works on a list of lines, so the SQL is split, edited and joined again. The
    // condition put in place of the marker ties the query to the numbers stored under key 2, and
    // it is in the SQL before FormShow runs.
    QStringList sql = QString::fromStdString(form_->Q_Pedidos.sql().text()).split('\n');
    common::SubstituiTextoSQL(sql, "/*FILTRO*/",
                              " AND EXISTS (SELECT 1 FROM VARNO.CLAUSULA_IN WHERE CHAVE = 2 AND NUMERO = "
                              "PEDIDO.SEQUENCIAL_PEDIDO) ");
    form_->Q_Pedidos.sql() = sql.join('\n').toStdString();
    form_->FormShow();
  }
  void TearDown() override { form_.reset(); }

  // The dot-matrix job as pages of lines.
  QList<QStringList> imprimeTexto() {
    const QString arquivo = dir_.filePath("pedidos.txt");
    // The hook is a static member and outlives this call, so the path is captured by value. It
    // also confirms that the click's true reaches the output step as a request to print.
    TF_DigitacaoPedidoParametroRelatorio::SaidaTexto = [arquivo](bool imprime) {
      EXPECT_TRUE(imprime);
      return arquivo;
    };
    form_->B_ImprimeClick(true);
    QFile f(arquivo);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    QList<QStringList> paginas;
    // Form feeds separate the pages, so a stray one at the end would show up as an extra page in
    // the size checks.
    for (const QString& p : QString::fromUtf8(f.readAll()).split('\f')) {
      QStringList linhas = p.split("\r\n");
      // Every line ends in CR LF, which leaves an empty piece after the last one: "a\r\nb\r\n"
      // splits into three. Dropping it makes the list size equal the number of printed lines.
      if (!linhas.isEmpty() && linhas.last().isEmpty()) linhas.removeLast();
      paginas.append(linhas);
    }
    return paginas;
  }
  // Text of the prepared report through pdftotext.
  QString imprimeRelatorio() {
    QString texto;
    TF_DigitacaoPedidoParametroRelatorio::SaidaRelatorio = [&](TF_DigitacaoPedidoParametroRelatorio&,
                                                               const report::Document& doc, bool imprime) {
      EXPECT_FALSE(imprime);
      const QString pdf = dir_.filePath("pedidos.pdf");
      doc.writePdf(pdf);
      QProcess p;
      // The -layout option keeps columns side by side and "-" sends the text to standard output.
      // The pdftotext program has to be installed: if it cannot start, the text stays empty and
      // the checks for expected words fail.
      p.start("pdftotext", {"-layout", pdf, "-"});
      p.waitForFinished();
      texto = QString::fromUtf8(p.readAllStandardOutput());
    };
    form_->B_ImprimeClick(false);
    return texto;
  }
  // Gives the keys of the marked orders in ascending order, joined by commas as in "3001,3002", or
  // an empty string when none is marked.
  static std::string impressos() {
    std::string r;
    db::withQuery([&](db::Query& q) {
      q.sql() = "SELECT SEQUENCIAL_PEDIDO FROM VARNO_VEN.PEDIDO WHERE CODIGO_EMPRESA = 951 AND IMPRESSO = 1 "
                "ORDER BY SEQUENCIAL_PEDIDO";
      q.open();
      for (; !q.eof(); q.next()) r += (r.empty() ? "" : ",") + std::to_string(q.fieldByName("SEQUENCIAL_PEDIDO").asInteger());
    });
    return r;
  }

  static db::Connection* conn_;
  // Removed together with the test object, so no test can read a file left by another.
  QTemporaryDir dir_;
  std::unique_ptr<TF_DigitacaoPedidoParametroRelatorio> form_;
};
db::Connection* Impressao::conn_ = nullptr;

// The unprinted-only box is enabled for the distribution layout alone. The dot-matrix layout
// refuses continuous paper with a message and puts the selection back to two per page, while one
// per page is accepted.
TEST_F(Impressao, ChoicesFollowTheLayout) {
  TF_DigitacaoPedidoParametroRelatorio& f = *form_;
  EXPECT_EQ(f.windowTitle(), u("Impressão de Pedidos"));
  EXPECT_EQ(f.codigo_representante, "0");
  EXPECT_FALSE(f.CheckBox2->isEnabled());
  f.RadioGroup1->clickItem(lpDistribuicao);
  EXPECT_TRUE(f.CheckBox2->isEnabled());
  f.RadioGroup1->clickItem(lpVendaMatricial);
  EXPECT_FALSE(f.CheckBox2->isEnabled());
  EXPECT_EQ(f.RadioGroup2->itemIndex(), fpDoisPorPagina);
  ScriptedPrompts prompts;
  // The answer has to be queued before the click, because the message box opens while the click is
  // being handled.
  prompts.expect(u("Opção não permitida para \"Venda (Matricial)\""), ui::mrOk, ui::MsgKind::Information);
  f.RadioGroup2->clickItem(fpContinuo);
  prompts.verify();
  EXPECT_EQ(f.RadioGroup2->itemIndex(), fpDoisPorPagina);
  f.RadioGroup2->clickItem(fpUmPorPagina);  // allowed
  EXPECT_EQ(f.RadioGroup2->itemIndex(), fpUmPorPagina);
}

// A 66-line page holds two orders, the second starting 34 lines below the first. The first item of
// the upper order is therefore at index 10 and that of the lower one at index 44.
TEST_F(Impressao, DotMatrixTwoOrdersPerPageContinuationAndFourDecimals) {
  form_->RadioGroup1->clickItem(lpVendaMatricial);
  const QList<QStringList> paginas = imprimeTexto();
  ASSERT_EQ(paginas.size(), 3);
  for (const QStringList& p : paginas) ASSERT_EQ(p.size(), 66);
  const QStringList& p1 = paginas[0];
  // order 3001 from line 2, order 3002 from line 36 of the same page
  EXPECT_EQ(p1[1], " PEDIDO 3001" + QString(80 - 12 - 15, ' ') + "DATA 05/03/2026");
  EXPECT_EQ(p1[2], QString(80, '-'));
  EXPECT_EQ(p1[3].trimmed(), u("CLIENTE    51 - BOM PRECO                       VENDEDOR JOAO VENDAS"));
  EXPECT_EQ(p1[4].trimmed(), u("ENDERECO   Rua do Porto, 120                    BAIRRO   Centro"));
  EXPECT_EQ(p1[5].trimmed(), u("CIDADE     Itajai-SC                            FONE     47 3333-4444"));
  EXPECT_EQ(p1[6].trimmed(), u("COND PAGTO 14 - 14 dias - Boleto"));
  EXPECT_EQ(em(p1[8], 2, 7), "PRODUTO");
  EXPECT_EQ(em(p1[8], 10, 9), u("DESCRIÇÃO"));
  EXPECT_EQ(em(p1[8], 52, 5), "UNID.");
  EXPECT_EQ(em(p1[8], 60, 4), "QTDE");
  EXPECT_TRUE(p1[8].endsWith(u("UNITÁRIO")));
  // The field linha is a list index, not a printed line number. The item of type 'P' shows the
  // product's KG, while the one of type 'U' shows CX.
  struct Item {
    int linha;
    const char *codigo, *nome, *unidade, *qtde, *preco;
  } itens[] = {{10, "510", "Contra File Resfriado", "KG", "10,00", "32,50"},
               {11, "512", "Hamburguer", "CX", "4,00", "8,00"}};
  for (const Item& i : itens) {
    const QString& l = p1[i.linha];
    EXPECT_EQ(em(l, 2, 8).trimmed(), i.codigo) << l.toStdString();
    EXPECT_EQ(em(l, 10, 42).trimmed(), i.nome) << l.toStdString();
    EXPECT_EQ(em(l, 52, 8).trimmed(), i.unidade) << l.toStdString();
    EXPECT_EQ(em(l, 60, 8).trimmed(), i.qtde) << l.toStdString();
    // The leading blank matters: without it "8,00" would also match a wrong price such as "18,00".
    EXPECT_TRUE(l.endsWith(QString(" ") + i.preco)) << l.toStdString();
  }
  EXPECT_EQ(p1[28], u("  FAVOR CONFERIR A MERCADORIA NO ATO DA ENTREGA").leftJustified(80));
  EXPECT_EQ(p1[29].trimmed(), u("NAO ACEITAREMOS RECLAMACOES POSTERIORES"));
  EXPECT_TRUE(p1[35].startsWith(" PEDIDO 3002"));
  // 12,125 puts every unit price of that order at four decimals
  EXPECT_TRUE(p1[44].endsWith("12,1250")) << p1[44].toStdString();
  EXPECT_TRUE(p1[45].endsWith("30,0000")) << p1[45].toStdString();
  // the third order starts a new page; its 20 items continue on the next one
  const QStringList& p2 = paginas[1];
  EXPECT_TRUE(p2[1].startsWith(" PEDIDO 3003"));
  EXPECT_TRUE(p2[10].startsWith(" 510     Contra File Resfriado"));
  // 16 items (lines 11 to 26), the mark alone on line 27, nothing more on the page
  EXPECT_TRUE(p2[25].contains("16,00")) << p2[25].toStdString();
  EXPECT_EQ(p2[26], QString("**Continua**").rightJustified(80));
  for (int i = 27; i < 34; ++i) EXPECT_TRUE(p2[i].trimmed().isEmpty()) << i << ": " << p2[i].toStdString();
  const QStringList& p3 = paginas[2];
  // On the continuation page the items begin one line lower than on a first page: item 17 is at
  // index 11, not 10, which puts item 20 at index 14.
  EXPECT_TRUE(p3[11].contains("17,00")) << p3[11].toStdString();
  EXPECT_TRUE(p3[14].contains("20,00")) << p3[14].toStdString();
  EXPECT_EQ(p3[28].trimmed(), u("FAVOR CONFERIR A MERCADORIA NO ATO DA ENTREGA"));
  // and the fourth order goes below it on the same page
  EXPECT_TRUE(p3[35].startsWith(" PEDIDO 3004"));
  EXPECT_EQ(impressos(), "");  // the text printout does not mark orders
}

TEST_F(Impressao, DotMatrixOnePerPageUsesShortPages) {
  form_->RadioGroup1->clickItem(lpVendaMatricial);
  form_->RadioGroup2->clickItem(fpUmPorPagina);
  const QList<QStringList> paginas = imprimeTexto();
  // 3001, 3002, 3003 (+ its continuation), 3004
  ASSERT_EQ(paginas.size(), 5);
  // One order per page uses half of the 66-line sheet.
  EXPECT_EQ(paginas[0].size(), 33);
  EXPECT_TRUE(paginas[1][1].startsWith(" PEDIDO 3002"));
  EXPECT_TRUE(paginas[4][1].startsWith(" PEDIDO 3004"));
}

TEST_F(Impressao, DistributionOfUnprintedOrdersMarksThePrintedOnes) {
  // 3002 is marked by hand so that the unprinted filter has an order to leave out.
  test::superExec("UPDATE varno_ven.pedido SET impresso = 1 WHERE sequencial_pedido = 3002");
  form_->RadioGroup1->clickItem(lpDistribuicao);
  form_->CheckBox2->setChecked(true);
  const QString texto = imprimeRelatorio();
  EXPECT_TRUE(texto.contains("Pedidos de Venda"));
  EXPECT_TRUE(texto.contains("Qtde. Solicitada"));
  EXPECT_TRUE(texto.contains("3001"));
  EXPECT_FALSE(texto.contains("3002"));
  EXPECT_TRUE(texto.contains("Linguica") == false);  // only in 3002
  EXPECT_TRUE(texto.contains("Hamburguer"));
  EXPECT_TRUE(texto.contains(u("PEDIDO: Entregar cedo")));
  // 3002 is in the list only because the test marked it above; the run itself marked the other
  // three, even though the click asked for no direct printing.
  EXPECT_EQ(impressos(), "3001,3002,3003,3004");
}

TEST_F(Impressao, SalesReportShowsEveryOrderWithFourDecimalPricesWhereNeeded) {
  form_->RadioGroup1->clickItem(lpVenda);
  const QString texto = imprimeRelatorio();
  for (const char* k : {"3001", "3002", "3003", "3004"}) EXPECT_TRUE(texto.contains(k)) << k;
  EXPECT_TRUE(texto.contains("Linguica Toscana"));
  // Decimals are decided per order: 12,1250 comes from 3002, while 32,50 from 3001 keeps two in
  // the same report.
  EXPECT_TRUE(texto.contains("12,1250"));
  EXPECT_TRUE(texto.contains("32,50"));
  EXPECT_TRUE(texto.contains("QUIMBREL Software"));
  EXPECT_TRUE(texto.contains(u("Condição Pgto:")));
}

}  // namespace
