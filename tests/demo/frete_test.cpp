// The demo's freight bills as the host's freight-bill screen lists them: every one prints in
// both customers' layouts through the library, one page each, without an error.
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>

#include "DemoFixture.h"
#include "FreightBillScreen.h"
#include "HostWindow.h"
#include "TestHost.h"
#include "host/varno_library.h"
#include "platform/db/Query.h"
#include "platform/ui/testing/ScriptedPrompts.h"

using namespace varno;

namespace varno::demo_test {
namespace {

// Compares the whole caption, "&" shortcut marker included, so callers must pass "&Localizar"
// rather than "Localizar". Gives nullptr when no button matches.
QPushButton* botao(QWidget& w, const QString& texto) {
  for (QPushButton* b : w.findChildren<QPushButton*>())
    if (b->text() == texto) return b;
  return nullptr;
}

// Takes its expectations from SQL, then drives the screen once per company and layout; the same
// bill count must come back as grid rows and as printed pages.
TEST_F(DemoDb, EveryDemoFreightBillPrintsFromTheHostsScreen) {
  LibraryEntryPoints lib;  // the library is linked in: its exports directly
  lib.fretePelvarin = &ex_Impressao_Frete_CTRC_Pelvarin;
  lib.freteDunmere = &ex_impressao_frete_ctrc_dunmere;
  std::vector<std::pair<double, double>> empresas;  // company, its bills
  db::withQuery([&](db::Query& q) {
    // Grouping the bills leaves out companies that have none, so each pass below expects at least
    // one row.
    q.sql() = "SELECT CODIGO_EMPRESA, COUNT(*) FROM VARNO_FIS.CONHECIMENTO_FRETE GROUP BY CODIGO_EMPRESA ORDER BY 1";
    q.open();
    for (; !q.eof(); q.next()) empresas.emplace_back(q.field(0).asFloat(), q.field(1).asFloat());
  });
  ASSERT_FALSE(empresas.empty());
  // The range spans the bills of all companies, so one pair of dates fits every pass; TRUNC drops
  // the time of day.
  const auto [primeiro, ultimo] = std::pair{num("SELECT TRUNC(MIN(DATA_EMISSAO)) FROM VARNO_FIS.CONHECIMENTO_FRETE"),
                                            num("SELECT TRUNC(MAX(DATA_EMISSAO)) FROM VARNO_FIS.CONHECIMENTO_FRETE")};
  QTemporaryDir pasta;
  ASSERT_TRUE(pasta.isValid());
  for (const auto& [empresa, conhecimentos] : empresas) {
    for (bool pelvarin : {true, false}) {
      SCOPED_TRACE("company " + std::to_string(static_cast<long>(empresa)) + (pelvarin ? " Pelvarin" : " Dunmere"));
      uitest::ScriptedPrompts semPrompts;
      // A new screen per pass keeps filters and selection from carrying over.
      FreightBillScreen tela(sessaoHost(), &lib);
      auto* combo = tela.findChild<QComboBox*>(QStringLiteral("DBLookupComboBox1"));
      ASSERT_NE(combo, nullptr);
      combo->setCurrentIndex(combo->findData(empresa));
      for (QCheckBox* c : tela.findChildren<QCheckBox*>()) c->setChecked(true);  // every state
      const auto datas = tela.findChildren<QDateEdit*>();
      ASSERT_EQ(datas.size(), 2);
      const auto d1 = db::DateTime(primeiro).decode(), d2 = db::DateTime(ultimo).decode();
      // The two date edits are told apart only by the order findChildren returns them: start
      // first, end second.
      datas[0]->setDate(QDate(d1.year, d1.month, d1.day));
      datas[1]->setDate(QDate(d2.year, d2.month, d2.day));
      botao(tela, QStringLiteral("&Localizar"))->click();
      auto* grade = tela.findChild<QTableWidget*>(QStringLiteral("DBGrid1"));
      ASSERT_NE(grade, nullptr);
      ASSERT_EQ(grade->rowCount(), conhecimentos);
      grade->selectAll();
      // The bool becomes 1 or 0, so company 1 prints to frete_1_1.txt and frete_1_0.txt, and no
      // pass counts another's pages.
      const QString arquivo = pasta.filePath(QStringLiteral("frete_%1_%2.txt").arg(empresa).arg(pelvarin));
      // Unnamed lookup: it takes the first QLineEdit found, so another one added to the screen
      // could receive the path instead.
      tela.findChild<QLineEdit*>()->setText(arquivo);
      botao(tela, pelvarin ? QStringLiteral("Imprimir (Pelvarin)") : QStringLiteral("Imprimir (Dunmere)"))->click();
      EXPECT_EQ(test::readPages(arquivo.toStdString()).size(), static_cast<size_t>(conhecimentos));
    }
  }
}

}  // namespace
}  // namespace varno::demo_test
