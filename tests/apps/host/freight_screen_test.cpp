/*
 * Runs the freight bill screen on a real libpq session and a loaded plugin library, then reads
 * back the text file it prints. The suite inserts its bills once; the first SetUp opens the
 * session, loads the library and hands the session over, and later ones reuse both. The test goes
 * from the default list to printing two selected bills, then to a search for cancelled ones.
 * Printed fields are checked by page, line and column, counted from zero, so a shift in the layout
 * shows up as a wrong substring.
 */
#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>

#include "FreightBillScreen.h"
#include "HostWindow.h"
#include "TestDb.h"
#include "TestHost.h"

using namespace varno;

namespace {

// Matches the whole caption, including the & that marks the shortcut key. Returns null when no
// button has that text, and the callers below use the result directly.
QPushButton* button(QWidget& w, const QString& text) {
  for (QPushButton* b : w.findChildren<QPushButton*>())
    if (b->text() == text) return b;
  return nullptr;
}

class FreightScreen : public ::testing::Test {
 protected:
  // Runs once, before the first SetUp. Bills 1 and 2 are pending, 3 is printed, 4 is cancelled and
  // 5 is pending but sixty days old, so the default list has to show three of the five.
  static void SetUpTestSuite() {
    test::superExec(
        "INSERT INTO varno_fis.empresa (codigo_empresa, razao_social) VALUES (901, 'Empresa Teste Ltda');"
        "INSERT INTO varno_fin.especie_cobranca (id_especie_cobranca, descricao, tipo) VALUES (911, 'Boleto', 'CO');"
        "INSERT INTO varno_fin.titulo_receber (sequencial_titulo_receber, id_especie_cobranca) VALUES (9101, 911);"
        "INSERT INTO varno_fin.relacionamento_titulo_receber VALUES (9101, 7002);"
        "INSERT INTO varno_pec.propriedade_rural (id_propriedade, descricao, cidade, uf, cnpj, cpf_cnpj_proprietario,"
        "  inscricao_produtor) VALUES (502, 'Sítio Santa Luzia', 'Montividiu', 'GO', NULL, '987.654.321-00', '10.555.111-2');"
        "INSERT INTO varno_fis.conhecimento_frete (sequencial_conhecimento, codigo_empresa, numero_ctrc, situacao,"
        "  codigo_natureza_operacao, data_emissao, nome_destinatario, end_destin, cid_destin, uf_destin,"
        "  endereco_destinatario, propriedade_rural_remetente, propriedade_rural_destinatario,"
        "  id_propriedade_destinatario, quempaga, sequencial_nota_saida_frete, peso_frete, valor_total, aliquota,"
        "  qtde_volumes, nota_saida_transportada, observacao) VALUES"
        "  (1, 901, 1201, 'P', '5.352', CURRENT_DATE, 'Supermercado Central', 'Av. Brasil, 1000', 'Anápolis', 'GO',"
        "   NULL, 0, 0, NULL, 0, 7001, 5230.5, 1235, 12, 180, 45120, 'linha 1' || chr(13) || chr(10) || 'linha 2'),"
        "  (2, 901, 1202, 'P', '5.101', CURRENT_DATE, 'Maria Souza', 'Av. Goiás, 5', 'Rio Verde', 'GO',"
        "   'Estrada RV-20', 0, 1, 502, 1, 7002, 18000, 2550, 0, 20, 1877, NULL),"
        "  (3, 901, 1203, 'I', '6.352', CURRENT_DATE, 'Açougue Brasília', 'SCLN 210', 'Brasília', 'DF',"
        "   NULL, 0, 0, NULL, 0, 7003, 3100, 1850, 12, 155, 45133, NULL),"
        "  (4, 901, 1204, 'C', '6.352', CURRENT_DATE, 'Cancelado', NULL, NULL, NULL,"
        "   NULL, 0, 0, NULL, 0, 7004, 0, 0, 0, 0, 0, NULL),"
        "  (5, 901, 1100, 'P', '5.352', CURRENT_DATE - 60, 'Antigo', NULL, NULL, NULL,"
        "   NULL, 0, 0, NULL, 0, 7005, 0, 0, 0, 0, 0, NULL);");
  }

  // One host session for the suite, handed over once, as the host program does: the library
  // lets go of it (LibExit) before the host frees it; freed while the library still held it,
  // the next hand-over would touch the freed session.
  void SetUp() override {
    // The session is static, so this block runs for the first test and later ones skip it.
    if (!conn_) {
      // PQconnectdb reports a failed login through the status of the object it returns, not
      // through a null pointer, hence the check of PQstatus.
      conn_ = PQconnectdb(test::conninfo("ADMIN", test::password("ADMIN")).c_str());
      ASSERT_EQ(PQstatus(conn_), CONNECTION_OK) << PQerrorMessage(conn_);
      // load returns an error text; an empty one means the library was loaded.
      ASSERT_EQ(lib().load(VARNO_PLUGIN_PATH).toStdString(), "");
      lib().dbSync(nullptr, conn_, nullptr);
    }
    // Outside the block on purpose: after a failed or lost connection conn_ is still set, and
    // later tests must stop here instead of working on a dead session.
    ASSERT_EQ(PQstatus(conn_), CONNECTION_OK);
  }
  static void TearDownTestSuite() {
    // The handle is null when loading failed or never happened; then there is nothing to let go
    // of.
    if (lib().handle) lib().libExit();
    if (conn_) PQfinish(conn_);
    conn_ = nullptr;
  }

  // Built at the first call and kept until the program ends, so SetUp, the tests and the teardown
  // work with the same entry points.
  static LibraryEntryPoints& lib() {
    static LibraryEntryPoints l;
    return l;
  }
  // Null until the first SetUp connects and again after the teardown; both use this to decide
  // whether there is a session.
  static inline PGconn* conn_ = nullptr;
};

TEST_F(FreightScreen, ListsTheFilteredBillsAndPrintsTheSelectedOnes) {
  FreightBillScreen screen(conn_, &lib());
  auto* grid = screen.findChild<QTableWidget*>("DBGrid1");
  ASSERT_NE(grid, nullptr);
  // Pending and printed bills of the last thirty days.
  EXPECT_EQ(grid->rowCount(), 3);
  // A reference, not a copy: the last check of the test reads the reloaded bills through it.
  const auto& bills = screen.bills();
  int data = bills.column("DATA_EMISSAO"), peso = bills.column("PESO_FRETE");
  // A negative index cast to size_t would become a huge number and read far outside the row.
  ASSERT_GE(data, 0);
  EXPECT_EQ(bills.rows[0][static_cast<size_t>(data)].display, QDate::currentDate().toString("dd/MM/yyyy"));
  EXPECT_EQ(bills.rows[0][static_cast<size_t>(peso)].display.toStdString(), "5230,5");

  QTemporaryDir dir;
  screen.findChild<QLineEdit*>()->setText(dir.filePath("frete.txt"));
  // Selected from the bottom up, so that the page order shows whether grid order or click order
  // counts.
  grid->selectRow(1);
  grid->selectRow(0);
  button(screen, "Imprimir (Pelvarin)")->click();
  auto pages = test::readPages(dir.filePath("frete.txt").toStdString());
  ASSERT_EQ(pages.size(), 2u);
  // Grid order, whatever the order of the clicks.
  EXPECT_EQ(pages[0][2].mid(119, 6).toStdString(), "001201");
  EXPECT_EQ(pages[0][3].mid(119, 10), QDate::currentDate().toString("dd/MM/yyyy"));
  // Bill 1 has quempaga 0 and its mark stands in column 23; bill 2 has quempaga 1 and its mark
  // stands in column 56.
  EXPECT_EQ(pages[0][16].indexOf('X'), 23);
  // The paper shows two decimals, 5230,50, where the grid shows 5230,5.
  EXPECT_EQ(pages[0][19].mid(4, 7).toStdString(), "5230,50");
  EXPECT_EQ(pages[0][22].mid(24, 3).toStdString(), "180");
  // The note holds a carriage return and a line feed. Each becomes one blank, which keeps the text
  // on its line: 7 + 2 + 7 = 16 characters.
  EXPECT_EQ(pages[0][27].mid(5, 16).toStdString(), "linha 1  linha 2");
  EXPECT_EQ(pages[1][2].mid(119, 6).toStdString(), "001202");
  EXPECT_EQ(pages[1][16].indexOf('X'), 56);
  EXPECT_EQ(pages[1][8].mid(80, 13).toStdString(), "Estrada RV-20");        // typed address
  EXPECT_EQ(pages[1][9].mid(80, 10).toStdString(), "Montividiu");           // the property's city
  EXPECT_EQ(pages[1][10].mid(79, 12).toStdString(), "10.555.111-2");        // the property's registration
  EXPECT_EQ(pages[1][10].mid(109, 14).toStdString(), "987.654.321-00");     // no CNPJ: the owner's CPF
  // The list was reopened: no selection is left.
  EXPECT_EQ(grid->rowCount(), 3);
  EXPECT_TRUE(grid->selectionModel()->selectedRows().isEmpty());

  // Only cancelled bills.
  screen.findChild<QCheckBox*>()->setChecked(false);  // Pendentes
  // Sets each box by its caption, which leaves Cancelados as the one that is checked.
  for (QCheckBox* c : screen.findChildren<QCheckBox*>()) c->setChecked(c->text() == "Cancelados");
  button(screen, "&Localizar")->click();
  // Bill 4 is the one cancelled row of the five.
  ASSERT_EQ(grid->rowCount(), 1);
  EXPECT_EQ(bills.rows[0][static_cast<size_t>(bills.column("NUMERO_CTRC"))].display.toStdString(), "1204");
}

}  // namespace
