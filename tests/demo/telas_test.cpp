// The main screens on the demo fit a 1366×768 screen. With VARNO_SCREENSHOTS set to a folder
// (scripts/screenshots does that), each screen and tab is also saved there as a PNG for review.
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScreen>
#include <QTabWidget>
#include <QToolButton>

#include "DemoFixture.h"
#include "manifests/U_Romaneio.h"
#include "manifests/U_Romaneio_Detalhe.h"
#include "orders/U_DigitacaoPedido.h"
#include "orders/U_DigitacaoPedidoDetalhe.h"
#include "platform/ui/testing/ScriptedPrompts.h"

using namespace varno;
using namespace varno::manifests;
using varno::uitest::ScriptedModalRunner;
using varno::uitest::ScriptedPrompts;

namespace varno::demo_test {
namespace {

const QSize kTela(1366, 768);
// A window manager's title bar and borders take this much of the screen's height.
constexpr int kMoldura = 40;

class Telas : public DemoDb {
 protected:
  static QString pasta() { return qEnvironmentVariable("VARNO_SCREENSHOTS"); }
  // The window at the size it opens with (never above the screen), saved when asked.
  static void foto(QWidget& w, const QString& nome, int moldura = 0) {
    // Layouts settle as the screen would before it is painted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    w.resize(w.size().boundedTo(kTela));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    EXPECT_LE(w.minimumSizeHint().width(), kTela.width()) << nome.toStdString();
    EXPECT_LE(w.minimumSizeHint().height(), kTela.height() - moldura) << nome.toStdString();
    EXPECT_LE(w.height(), kTela.height() - moldura) << nome.toStdString();
    if (pasta().isEmpty()) return;
    QDir().mkpath(pasta());
    EXPECT_TRUE(w.grab().save(QDir(pasta()).filePath(nome + ".png"))) << nome.toStdString();
  }
};

TEST_F(Telas, TheListTheEditorsTabsAndThePlanningTabFitTheScreen) {
  ScriptedPrompts semPrompts;
  TF_Romaneio lista;
  F_Romaneio = &lista;
  lista.showForm();
  foto(lista, QStringLiteral("01_lista"));
  ASSERT_TRUE(lista.Q_Romaneio.locate("SEQUENCIAL_ROMANEIO", db::Value(1001.0)));
  ScriptedModalRunner r;
  r.once("F_Romaneio_Detalhe", [&](ui::Form& f) {
    auto& ed = static_cast<TF_Romaneio_Detalhe&>(f);
    for (int i = 0; i < ed.PageControl1->count(); ++i) {
      if (!ed.PageControl1->isTabVisible(i)) continue;
      ed.PageControl1->setCurrentIndex(i);
      foto(ed, QStringLiteral("02_editor_%1").arg(i));
    }
    ed.B_Sair->click();
  });
  lista.B_Altera->click();
  r.verify();
  lista.PageControl1->setCurrentWidget(lista.tabPlanejamentoDia);
  foto(lista, QStringLiteral("03_planejamento"));
  // A cancelled manifest shows its cancellation group.
  lista.PageControl1->setCurrentIndex(0);
  lista.RB_Cancelados->setChecked(true);
  lista.B_LocalizaClick();
  ASSERT_TRUE(lista.Q_Romaneio.locate("SEQUENCIAL_ROMANEIO", db::Value(1003.0)));
  r.once("F_Romaneio_Detalhe", [&](ui::Form& f) {
    auto& ed = static_cast<TF_Romaneio_Detalhe&>(f);
    ed.PageControl1->setCurrentIndex(0);
    foto(ed, QStringLiteral("04_editor_cancelado"));
    // The situation text is not clipped.
    auto* situacao = ed.findChild<QLineEdit*>(QStringLiteral("DBEdit_Situacao"));
    EXPECT_TRUE(situacao && situacao->isVisibleTo(&ed));
    if (situacao)
      EXPECT_GE(situacao->width(), situacao->fontMetrics().horizontalAdvance(situacao->text()) + 4)
          << situacao->text().toStdString();
    ed.B_Sair->click();
  });
  lista.B_Altera->click();
  r.verify();
  F_Romaneio = nullptr;
}

// Every text of the group shows whole at the window's current size.
void semTextoCortado(QWidget& janela, QWidget& grupo) {
  QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
  for (QLabel* t : grupo.findChildren<QLabel*>()) {
    if (!t->isVisibleTo(&janela) || t->text().isEmpty()) continue;
    EXPECT_GE(t->width(), t->fontMetrics().horizontalAdvance(t->text())) << t->objectName().toStdString() << " "
                                                                          << t->text().toStdString();
    EXPECT_GE(t->height(), t->fontMetrics().height()) << t->objectName().toStdString();
  }
}

// The order editor fits the screen with its window frame, and the customer's credit figures show whole.
TEST_F(Telas, TheOrderEditorFitsTheScreen) {
  ScriptedPrompts semPrompts;
  orders::TF_DigitacaoPedido lista;
  orders::F_DigitacaoPedido = &lista;
  lista.selecionaEmpresa(1);
  const double ontem = db::scalar("SELECT TRUNC(SYSDATE) - 1 FROM DUAL").asDateTime().days;
  lista.ConsultaPedidoRomaneio(1, 5001, 1, db::DateTime(ontem));
  ASSERT_EQ(lista.MainTable.recordCount(), 1);
  ScriptedModalRunner r;
  r.once("F_DigitacaoPedidoDetalhe", [&](ui::Form& f) {
    auto& ed = static_cast<orders::TF_DigitacaoPedidoDetalhe&>(f);
    foto(ed, QStringLiteral("05_pedido"), kMoldura);
    for (const char* g : {"gbSituacaoCliente", "gbConsultaSefaz", "Panel_Agente_Cliente", "Panel_Abaixo_DbEdits"}) {
      QWidget* grupo = ed.findChild<QWidget*>(QString::fromUtf8(g));
      ASSERT_NE(grupo, nullptr) << g;
      semTextoCortado(ed, *grupo);
    }
    // Each of its other tabs, for review.
    for (int i = 1; i < ed.PageControl1->count(); ++i) {
      if (!ed.PageControl1->isTabVisible(i)) continue;
      ed.PageControl1->setCurrentIndex(i);
      foto(ed, QStringLiteral("05_pedido_%1").arg(i), kMoldura);
    }
    if (lista.MainTable.isEditing()) lista.MainTable.cancel();
    f.setModalResult(ui::mrCancel);
  });
  orders::AbreDetalhePedido(lista, false);
  r.verify();
  orders::F_DigitacaoPedido = nullptr;
}

}  // namespace
}  // namespace varno::demo_test
