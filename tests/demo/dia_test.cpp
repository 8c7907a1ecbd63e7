// A dispatcher's whole day in one session of the host, on the demo data, through the real
// screens: one manifest list, its editor and assembly window reused as the host reuses them,
// and no error box the user did not cause.
#include <QItemSelectionModel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>

#include "DemoFixture.h"
#include "manifests/U_MontagemRomaneio.h"
#include "manifests/U_Romaneio.h"
#include "manifests/U_Romaneio_Detalhe.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/testing/ScriptedPrompts.h"

using namespace varno;
using namespace varno::manifests;
using varno::uitest::ScriptedModalRunner;
using varno::uitest::ScriptedPrompts;

namespace varno::demo_test {
namespace {

const QString kDadosAlterados = QStringLiteral("Dados alterados. Deseja gravar o registro?");

class DiaDoExpedidor : public DemoDb {
 protected:
  // Selects the grid's row of the order (the assembly lists select by row).
  static void seleciona(ui::DataGrid& g, double pedido) {
    db::Dataset* d = g.dataset();
    ASSERT_NE(d, nullptr);
    g.view()->clearSelection();
    for (int r = 0; r < d->recordCount(); ++r)
      if (d->fieldByName("SEQUENCIAL_PEDIDO").asFloatAt(r) == pedido) {
        g.view()->selectionModel()->select(g.view()->model()->index(r, 0),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
        return;
      }
    ADD_FAILURE() << "order " << pedido << " is not in " << g.objectName().toStdString();
  }
  static TF_Romaneio_Detalhe& editor(ui::Form& f) { return static_cast<TF_Romaneio_Detalhe&>(f); }
  static void abaCarga(TF_Romaneio_Detalhe& ed) {
    ed.componentRef<QTabWidget>("PageControl1").setCurrentWidget(&ed.componentRef<QWidget>("TabCarga"));
  }
  static double romaneioDe(double pedido) {
    return num("SELECT NVL(sequencial_romaneio, 0) FROM varno_ven.pedido WHERE sequencial_pedido = " +
               std::to_string(static_cast<long>(pedido)));
  }
};

TEST_F(DiaDoExpedidor, UmDiaInteiroNumaSessao) {
  ScriptedPrompts prompts;
  ScriptedModalRunner telas;
  TF_Romaneio lista;
  F_Romaneio = &lista;
  lista.showForm();

  // Morning: today's manifest being assembled gets the customer's order that came in overnight.
  ASSERT_TRUE(lista.Q_Romaneio.locate("SEQUENCIAL_ROMANEIO", db::Value(1001.0)));
  telas.once("F_Romaneio_Detalhe_Pedido_Romaneio", [&](ui::Form& m) {
    auto& disponiveis = m.componentRef<ui::DataGrid>(QStringLiteral("View_Disponiveis"));
    seleciona(disponiveis, 5005);
    m.componentRef<QPushButton>(QStringLiteral("b_adiciona")).click();
    static_cast<TF_Romaneio_Detalhe_Pedido_Romaneio&>(m).B_Sair->click();
  });
  telas.once("F_Romaneio_Detalhe", [&](ui::Form& f) {
    auto& ed = editor(f);
    abaCarga(ed);
    ed.componentRef<QPushButton>("B_MontagemCarga").click();
    EXPECT_TRUE(ed.Q_Pedido.locate("SEQUENCIAL_PEDIDO", db::Value(5005.0)));
    ed.B_Sair->click();
  });
  lista.B_Altera->click();
  telas.verify();
  prompts.verify();
  EXPECT_EQ(romaneioDe(5005), 1001);

  // The same manifest again, then another one: the editor opens each time.
  for (double romaneio : {1001.0, 1002.0}) {
    SCOPED_TRACE(romaneio);
    ASSERT_TRUE(lista.Q_Romaneio.locate("SEQUENCIAL_ROMANEIO", db::Value(romaneio)));
    bool abriu = false;
    telas.once("F_Romaneio_Detalhe", [&](ui::Form& f) {
      abriu = true;
      auto& ed = editor(f);
      EXPECT_EQ(ed.Romaneio().fieldByName("SEQUENCIAL_ROMANEIO").asFloat(), romaneio);
      ed.B_Sair->click();
    });
    lista.B_Altera->click();
    telas.verify();
    EXPECT_TRUE(abriu);
  }
  F_Romaneio = nullptr;
}

}  // namespace
}  // namespace varno::demo_test
