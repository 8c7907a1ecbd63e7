// The manifest editor on the demo: each list edits its own selected manifest, and text still
// being typed when the editor closes is asked about before it is lost.
#include <QApplication>
#include <QDateEdit>
#include <QImage>
#include <QLabel>
#include <QRadioButton>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QtTest/QTest>
#include <memory>

#include "DemoFixture.h"
#include "manifests/U_RemocaoPedidoRomaneio.h"
#include "manifests/U_Romaneio.h"
#include "manifests/U_Romaneio_Detalhe.h"
#include "platform/ui/DbControls.h"
#include "platform/ui/testing/ScriptedPrompts.h"

using namespace varno;
using namespace varno::manifests;
using varno::uitest::ScriptedModalRunner;
using varno::uitest::ScriptedPrompts;

namespace varno::demo_test {
namespace {

class EditorNaLista : public DemoDb {
 protected:
  std::unique_ptr<TF_Romaneio> abreLista() {
    auto l = std::make_unique<TF_Romaneio>();
    F_Romaneio = l.get();  // as executa_romaneio does: the global is the last list created
    l->showForm();
    return l;
  }
  void TearDown() override {
    F_Romaneio = nullptr;
    DemoDb::TearDown();
  }
  static std::string observacao(int romaneio) {
    return txt("SELECT COALESCE(observacoes, '') FROM varno_ven.romaneio WHERE sequencial_romaneio = " +
               std::to_string(romaneio));
  }
  // Types into a control of the editor as the user does: focus, then keys.
  static void digita(ui::Form& f, QWidget* w, const QString& texto) {
    QApplication::setActiveWindow(&f);
    w->setFocus(Qt::OtherFocusReason);
    ASSERT_EQ(f.focusWidget(), w);
    QTest::keyClick(w, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(w, texto);
  }
};

TEST_F(EditorNaLista, EachListEditsItsOwnSelectedManifest) {
  ScriptedPrompts semPrompts;
  auto primeira = abreLista();
  auto segunda = abreLista();
  ASSERT_TRUE(primeira->Q_Romaneio.locate("SEQUENCIAL_ROMANEIO", db::Value(1001.0)));
  ASSERT_TRUE(segunda->Q_Romaneio.locate("SEQUENCIAL_ROMANEIO", db::Value(1002.0)));
  const std::string antes1002 = observacao(1002);

  ScriptedModalRunner r;
  bool abriu = false;
  r.once("F_Romaneio_Detalhe", [&](ui::Form& f) {
    abriu = true;
    auto& ed = static_cast<TF_Romaneio_Detalhe&>(f);
    EXPECT_EQ(&ed.Lista(), primeira.get());
    EXPECT_EQ(ed.componentRef<ui::DbEdit>("DBEdit1").text(), "1001");
    digita(f, &ed.componentRef<ui::DbMemo>("DBMemo1"), QStringLiteral(" - conferida na doca 2"));
    ed.B_Grava->click();
  });
  primeira->B_Altera->click();
  r.verify();
  EXPECT_TRUE(abriu);
  EXPECT_TRUE(QString::fromStdString(observacao(1001)).endsWith(" - conferida na doca 2")) << observacao(1001);
  EXPECT_EQ(observacao(1002), antes1002);

  // The second list's editor is its own and edits the second list's manifest.
  r.once("F_Romaneio_Detalhe", [&](ui::Form& f) {
    auto& ed = static_cast<TF_Romaneio_Detalhe&>(f);
    EXPECT_EQ(&ed.Lista(), segunda.get());
    EXPECT_EQ(ed.componentRef<ui::DbEdit>("DBEdit1").text(), "1002");
    f.setModalResult(ui::mrCancel);
  });
  segunda->B_Altera->click();
  r.verify();
}

// Esc, the window's close box and "Sair" all take the typed text into the record first.
TEST_F(EditorNaLista, ClosingWithTextStillInTheFocusedFieldAsksFirst) {
  auto lista = abreLista();
  ASSERT_TRUE(lista->Q_Romaneio.locate("SEQUENCIAL_ROMANEIO", db::Value(1001.0)));
  const std::string antes = observacao(1001);
  enum class Como { Esc, CaixaFechar, Sair };
  for (Como como : {Como::Esc, Como::CaixaFechar, Como::Sair}) {
    SCOPED_TRACE(static_cast<int>(como));
    ScriptedPrompts p;
    ScriptedModalRunner r;
    r.once("F_Romaneio_Detalhe", [&](ui::Form& f) {
      auto& ed = static_cast<TF_Romaneio_Detalhe&>(f);
      digita(f, &ed.componentRef<ui::DbMemo>("DBMemo1"), QStringLiteral(" rascunho"));
      auto fecha = [&] {
        if (como == Como::Esc)
          QTest::keyClick(&ed.componentRef<ui::DbMemo>("DBMemo1"), Qt::Key_Escape);
        else if (como == Como::CaixaFechar)
          ed.close();
        else
          ed.B_Sair->click();
      };
      // Cancel keeps the editor open with the text in the record.
      p.expect(kDadosAlterados, ui::mrCancel);
      fecha();
      EXPECT_TRUE(ed.isVisible());
      EXPECT_TRUE(QString::fromStdString(lista->Q_Romaneio.fieldByName("OBSERVACOES").asString())
                      .endsWith(" rascunho"));
      // No discards it.
      p.expect(kDadosAlterados, ui::mrNo);
      fecha();
      EXPECT_FALSE(ed.isVisible());
    });
    lista->B_Altera->click();
    r.verify();
    p.verify();
    EXPECT_EQ(observacao(1001), antes);
  }
}

}  // namespace
}  // namespace varno::demo_test

namespace varno::demo_test {
namespace {

// A disabled speed button is drawn in the style's disabled colour, never in the enabled navy.
TEST_F(EditorNaLista, DisabledSpeedButtonsLookDisabled) {
  ScriptedPrompts semPrompts;
  TF_Romaneio lista;
  F_Romaneio = &lista;
  lista.showForm();
  lista.B_Exclui->setEnabled(false);
  const QList<QToolButton*> botoes = lista.findChildren<QToolButton*>();
  ASSERT_FALSE(botoes.isEmpty());
  for (QToolButton* b : botoes) {
    const QPalette& p = b->palette();
    EXPECT_NE(p.color(QPalette::Disabled, QPalette::ButtonText), p.color(QPalette::Active, QPalette::ButtonText))
        << b->objectName().toStdString();
  }
  const QImage ativo = lista.B_Altera->grab().toImage();
  const QImage inativo = lista.B_Exclui->grab().toImage();
  auto temNavy = [](const QImage& img) {
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x)
        if (img.pixelColor(x, y) == QColor(0, 0, 128)) return true;
    return false;
  };
  EXPECT_TRUE(temNavy(ativo));
  EXPECT_FALSE(temNavy(inativo));
}

}  // namespace
}  // namespace varno::demo_test

namespace varno::demo_test {
namespace {

// A new manifest saves with what the editor proposes: today, the company's own fleet as its
// carrier and the default freight modality.
TEST_F(EditorNaLista, ANewManifestSavesWithTheProposedValues) {
  ScriptedPrompts semPrompts;
  auto lista = abreLista();
  const double antes = num("SELECT COUNT(*) FROM varno_ven.romaneio");
  ScriptedModalRunner r;
  double numero = 0;
  r.once("F_Romaneio_Detalhe", [&](ui::Form& f) {
    auto& ed = static_cast<TF_Romaneio_Detalhe&>(f);
    numero = ed.Romaneio().fieldByName("SEQUENCIAL_ROMANEIO").asFloat();
    EXPECT_EQ(ed.Romaneio().fieldByName("SEQUENCIAL_TRANSPORTADORA").asFloat(), 2);
    ed.B_Grava->click();
    EXPECT_FALSE(ed.isVisible());
  });
  lista->B_Novo->click();
  r.verify();
  EXPECT_EQ(num("SELECT COUNT(*) FROM varno_ven.romaneio"), antes + 1);
  EXPECT_EQ(num("SELECT codigo_modalidade_frete FROM varno_ven.romaneio WHERE sequencial_romaneio = " +
                std::to_string(static_cast<long>(numero))),
            0);
}

}  // namespace
}  // namespace varno::demo_test

namespace varno::demo_test {
namespace {

// Picking a demo vehicle fills its plate, state and default crew; the state list is there.
TEST_F(EditorNaLista, PickingAVehicleFillsPlateStateAndCrew) {
  ScriptedPrompts semPrompts;
  auto lista = abreLista();
  ASSERT_TRUE(lista->Q_Romaneio.locate("SEQUENCIAL_ROMANEIO", db::Value(1001.0)));
  ScriptedModalRunner r;
  r.once("F_Romaneio_Detalhe", [&](ui::Form& f) {
    auto& ed = static_cast<TF_Romaneio_Detalhe&>(f);
    EXPECT_GE(ed.componentRef<ui::DbLookupCombo>("cbUF").count(), 27);  // the states (and the empty choice)
    // The load panel: the own truck's capacity and the orders' weight.
    EXPECT_EQ(ed.Q_Peso.fieldByName("CAPACIDADE_CARGA").asFloat(), 12000);
    EXPECT_GT(ed.Q_Peso.fieldByName("PESO_BRUTO").asFloat(), 0);
    db::Dataset& m = ed.Romaneio();
    // The default crew comes only onto a manifest without one.
    for (const char* c : {"CODIGO_MOTORISTA", "CODIGO_ENTREGADOR"}) m.fieldByName(c).clear();
    m.fieldByName("CODIGO_VEICULO").setAsFloat(3);
    ed.edtVeiculoExit();
    EXPECT_EQ(m.fieldByName("PLACA_VEICULO").asString(), "ANA3C45");
    EXPECT_EQ(m.fieldByName("UF_PLACA").asString(), "GO");
    EXPECT_EQ(m.fieldByName("CODIGO_MOTORISTA").asFloat(), 6);
    EXPECT_EQ(m.fieldByName("CODIGO_ENTREGADOR").asFloat(), 8);
    m.cancel();
    f.setModalResult(ui::mrCancel);
  });
  lista->B_Altera->click();
  r.verify();
}

}  // namespace
}  // namespace varno::demo_test

namespace varno::demo_test {
namespace {

// The cancelled demo manifest's "Motivo do Cancelamento" link shows its reason.
TEST_F(EditorNaLista, TheCancelReasonLinkShowsTheReason) {
  ScriptedPrompts semPrompts;
  auto lista = abreLista();
  lista->componentRef<QRadioButton>("RB_Cancelados").setChecked(true);
  lista->B_LocalizaClick();
  ASSERT_TRUE(lista->Q_Romaneio.locate("SEQUENCIAL_ROMANEIO", db::Value(1003.0)));
  ScriptedModalRunner r;
  QString motivo;
  r.once("TF_VisualizaMotivoCancelamentoPedido", [&](ui::Form& f) {
    motivo = static_cast<TF_VisualizaMotivoCancelamentoPedido&>(f).MM_Motivo->toPlainText();
    f.setModalResult(ui::mrOk);
  });
  r.once("F_Romaneio_Detalhe", [&](ui::Form& f) {
    auto* link = f.findChild<QLabel*>(QStringLiteral("lblMotivoCancelamento"));
    ASSERT_NE(link, nullptr);
    EXPECT_TRUE(link->isVisibleTo(&f));
    emit link->linkActivated(QStringLiteral("#"));
    static_cast<TF_Romaneio_Detalhe&>(f).B_Sair->click();
  });
  lista->B_Altera->click();
  r.verify();
  EXPECT_EQ(motivo, "Motivo: CARGA REPROGRAMADA");
}

}  // namespace
}  // namespace varno::demo_test

namespace varno::demo_test {
namespace {

// The split demo manifest lists its transshipment child, and "Altera Romaneio Transbordo" opens
// the child's editor on it.
TEST_F(EditorNaLista, TheSplitManifestOpensItsTransshipmentChild) {
  ScriptedPrompts semPrompts;
  auto lista = abreLista();
  const auto ontem = db::DateTime(num("SELECT TRUNC(SYSDATE) - 1 FROM DUAL")).decode();
  lista->componentRef<QDateEdit>("OstrelDateTimeEdit1").setDate(QDate(ontem.year, ontem.month, ontem.day));
  lista->B_LocalizaClick();
  ASSERT_TRUE(lista->Q_Romaneio.locate("SEQUENCIAL_ROMANEIO", db::Value(1005.0)));
  ScriptedModalRunner r;
  bool filhoAberto = false;
  r.once("F_Romaneio_Detalhe_Transbordo", [&](ui::Form& f) {
    filhoAberto = true;
    f.setModalResult(ui::mrCancel);
  });
  r.once("F_Romaneio_Detalhe", [&](ui::Form& f) {
    auto& ed = static_cast<TF_Romaneio_Detalhe&>(f);
    auto& abas = ed.componentRef<QTabWidget>("PageControl1");
    EXPECT_TRUE(abas.isTabVisible(abas.indexOf(&ed.componentRef<QWidget>("TabTransbordo"))));
    ASSERT_TRUE(ed.Q_RomaneioTransbordo.locate("SEQUENCIAL_ROMANEIO", db::Value(1006.0)));
    abas.setCurrentWidget(&ed.componentRef<QWidget>("TabTransbordo"));
    ASSERT_TRUE(ed.componentRef<QPushButton>("b_montagem").isEnabled());
    ed.componentRef<QPushButton>("b_montagem").click();
    ed.B_Sair->click();
  });
  lista->B_Altera->click();
  r.verify();
  EXPECT_TRUE(filhoAberto);
}

}  // namespace
}  // namespace varno::demo_test
