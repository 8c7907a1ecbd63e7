// The main screens on the demo fit a 1366×768 screen. With VARNO_SCREENSHOTS set to a folder
// (scripts/screenshots does that), each screen and tab is also saved there as a PNG for review.
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QCoreApplication>
#include <QMessageBox>
#include <QTimer>
#include <QDateEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScreen>
#include <QTabWidget>
#include <QToolButton>

#include "DemoFixture.h"
#include "common/U_Login_Confirmacao.h"
#include "manifests/U_InformaMotivoCancelamento.h"
#include "manifests/U_MontagemRomaneio.h"
#include "manifests/U_RemocaoPedidoRomaneio.h"
#include "manifests/U_Romaneio.h"
#include "manifests/U_RomaneioTransbordo.h"
#include "manifests/U_Romaneio_Detalhe.h"
#include "manifests/U_Romaneio_Legenda.h"
#include "orders/U_DigitacaoPedido.h"
#include "orders/U_DigitacaoPedidoDetalhe.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DbControls.h"
#include "platform/ui/testing/ScriptedPrompts.h"

#include <algorithm>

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
  // Every tab of the window, inner tabs too, each photographed (and held to the screen).
  static void fotoAbas(QWidget& janela, const QString& nome, int moldura = 0) {
    for (QTabWidget* abas : janela.findChildren<QTabWidget*>()) {
      if (abas->window() != &janela) continue;
      for (int i = 0; i < abas->count(); ++i) {
        if (!abas->isTabVisible(i)) continue;
        mostra(abas->widget(i));
        foto(janela, QStringLiteral("%1_%2_%3").arg(nome, abas->objectName()).arg(i), moldura);
      }
    }
  }
  // Brings the page forward, and each page that holds it.
  static void mostra(QWidget* pagina) {
    for (QWidget* w = pagina; w && !w->isWindow(); w = w->parentWidget())
      if (auto* abas = w->parentWidget() ? qobject_cast<QTabWidget*>(w->parentWidget()->parentWidget()) : nullptr)
        if (abas->indexOf(w) >= 0) abas->setCurrentWidget(w);
  }
  // Every text box shown in the window holds its whole text.
  static void semEditCortado(QWidget& janela) {
    for (QLineEdit* e : janela.findChildren<QLineEdit*>()) {
      if (!e->isVisibleTo(&janela) || e->text().isEmpty()) continue;
      if (qobject_cast<QComboBox*>(e->parentWidget()) || qobject_cast<QAbstractSpinBox*>(e->parentWidget())) continue;
      EXPECT_GE(e->width() - 10, e->fontMetrics().horizontalAdvance(e->text()))
          << e->objectName().toStdString() << " " << e->text().toStdString();
    }
  }
  // The window's own content (all but the tool-bar panel) starts right under the tool bar and
  // the window ends right under it: no empty block above or below.
  static void semSobra(QWidget& janela, const QString& nome) {
    QWidget* painel = janela.findChild<QWidget*>(QStringLiteral("Panel_ToolBar"));
    ASSERT_NE(painel, nullptr) << nome.toStdString();
    int topo = janela.height(), fundo = 0;
    for (QWidget* w : janela.findChildren<QWidget*>()) {
      if (!w->isVisibleTo(&janela) || w == painel || painel->isAncestorOf(w) || w->isWindow()) continue;
      const QRect r(w->mapTo(&janela, QPoint(0, 0)), w->size());
      topo = std::min(topo, r.top());
      fundo = std::max(fundo, r.bottom());
    }
    EXPECT_LE(topo - (painel->y() + painel->height()), 16) << nome.toStdString();
    EXPECT_LE(janela.height() - fundo, 24) << nome.toStdString();
  }
  // The grid shows at least n rows.
  static void mostraLinhas(ui::DataGrid* g, int n) {
    ASSERT_NE(g, nullptr);
    EXPECT_GE(g->view()->viewport()->height(), n * g->view()->verticalHeader()->defaultSectionSize())
        << g->objectName().toStdString();
  }
  // Every value of the column shows whole.
  static void colunaInteira(ui::DataGrid* g, const char* campo) {
    const int c = g->columnOf(QString::fromLatin1(campo));
    ASSERT_GE(c, 0) << campo;
    const db::Dataset* d = g->dataset();
    ASSERT_NE(d, nullptr);
    for (int row = 0; row < d->recordCount(); ++row) {
      const QString t = g->displayText(row, c);
      EXPECT_FALSE(t.isEmpty()) << campo << " row " << row;
      EXPECT_GE(g->view()->columnWidth(c) - 6, g->view()->fontMetrics().horizontalAdvance(t)) << campo << " " << t.toStdString();
    }
  }
};

TEST_F(Telas, TheListTheEditorsTabsAndThePlanningTabFitTheScreen) {
  ScriptedPrompts semPrompts;
  TF_Romaneio lista;
  F_Romaneio = &lista;
  lista.showForm();
  foto(lista, QStringLiteral("01_lista"));
  fotoAbas(lista, QStringLiteral("01_lista"));
  lista.componentRef<QTabWidget>("PageControl1").setCurrentIndex(0);
  // A released manifest: opening one the planning made (drawn blue) in the first company sets it
  // released, and leaving it then asks "Dados alterados".
  ASSERT_TRUE(lista.Q_Romaneio.locate("SEQUENCIAL_ROMANEIO", db::Value(1002.0)));
  ScriptedModalRunner r;
  r.once("F_Romaneio_Detalhe", [&](ui::Form& f) {
    auto& ed = static_cast<TF_Romaneio_Detalhe&>(f);
    fotoAbas(ed, QStringLiteral("02_editor"), kMoldura);
    // The tool bar sits on top and the pages reach the window's bottom (no empty band).
    EXPECT_EQ(ed.Panel_ToolBar->y(), 0);
    EXPECT_GE(ed.componentRef<QTabWidget>("PageControl1")
                  .mapTo(&ed, QPoint(0, ed.componentRef<QTabWidget>("PageControl1").height()))
                  .y(),
              ed.height() - 12);
    ed.componentRef<QTabWidget>("PageControl1").setCurrentWidget(&ed.componentRef<QWidget>("TabGeral"));
    semEditCortado(ed);
    ed.B_Sair->click();
  });
  lista.B_Altera->click();
  r.verify();
  lista.componentRef<QTabWidget>("PageControl1").setCurrentWidget(&lista.componentRef<QWidget>("tabPlanejamentoDia"));
  foto(lista, QStringLiteral("03_planejamento"));
  // A cancelled manifest shows its cancellation group.
  lista.componentRef<QTabWidget>("PageControl1").setCurrentIndex(0);
  lista.componentRef<QRadioButton>("RB_Cancelados").setChecked(true);
  lista.B_LocalizaClick();
  ASSERT_TRUE(lista.Q_Romaneio.locate("SEQUENCIAL_ROMANEIO", db::Value(1003.0)));
  r.once("F_Romaneio_Detalhe", [&](ui::Form& f) {
    auto& ed = static_cast<TF_Romaneio_Detalhe&>(f);
    ed.componentRef<QTabWidget>("PageControl1").setCurrentIndex(0);
    foto(ed, QStringLiteral("04_editor_cancelado"));
    // The situation text is not clipped.
    auto* situacao = ed.findChild<QLineEdit*>(QStringLiteral("DBEdit_Situacao"));
    EXPECT_TRUE(situacao && situacao->isVisibleTo(&ed));
    if (situacao) {
      EXPECT_GE(situacao->width(), situacao->fontMetrics().horizontalAdvance(situacao->text()) + 4)
          << situacao->text().toStdString();
    }
    ed.B_Sair->click();
  });
  lista.B_Altera->click();
  r.verify();
  F_Romaneio = nullptr;
}

// Choosing an inner tab of the planning never makes the list wider than it opened, nor wider
// than the screen.
TEST_F(Telas, ThePlanningTabsKeepTheListsWidth) {
  ScriptedPrompts semPrompts;
  TF_Romaneio lista;
  F_Romaneio = &lista;
  lista.showForm();
  auto& paginas = lista.componentRef<QTabWidget>("PageControl1");
  paginas.setCurrentWidget(&lista.componentRef<QWidget>("tabPlanejamentoDia"));
  QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
  const int largura = lista.width();
  EXPECT_LE(largura, kTela.width());
  auto& internas = lista.componentRef<QTabWidget>("cxPageControl1");
  ASSERT_TRUE(internas.isTabVisible(1)) << "no planned manifest on the demo today";
  for (int i : {1, 0, 1}) {
    SCOPED_TRACE(i);
    internas.setCurrentIndex(i);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    EXPECT_EQ(lista.width(), largura);
    EXPECT_LE(lista.minimumSizeHint().width(), kTela.width());
    foto(lista, QStringLiteral("03_planejamento_%1").arg(i));
  }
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
    // Each of its tabs and inner tabs.
    fotoAbas(ed, QStringLiteral("05_pedido"), kMoldura);
    if (lista.MainTable.isEditing()) lista.MainTable.cancel();
    f.setModalResult(ui::mrCancel);
  });
  orders::AbreDetalhePedido(lista, false);
  r.verify();
  orders::F_DigitacaoPedido = nullptr;
}


// The list of the company on a day, as the user sets it.
void mostraDia(TF_Romaneio& lista, double empresa, int diasAtras, bool cancelados = false) {
  lista.SelecionaEmpresa(empresa);
  const QDate dia = QDate::currentDate().addDays(-diasAtras);
  lista.componentRef<QDateEdit>("OstrelDateTimeEdit1").setDate(dia);
  lista.componentRef<QDateEdit>("OstrelDateTimeEdit2").setDate(dia);
  lista.componentRef<QRadioButton>("RB_Cancelados").setChecked(cancelados);
  lista.B_LocalizaClick();
}

TEST_F(Telas, TheSmallDialogsShowTheirFieldsWhole) {
  ScriptedPrompts semPrompts;
  TF_Romaneio lista;
  F_Romaneio = &lista;
  lista.showForm();
  auto confere = [&](ui::Form& f, const char* nome) {
    f.show();
    foto(f, QString::fromLatin1(nome));
    semSobra(f, QString::fromLatin1(nome));
    semTextoCortado(f, f);
  };
  {
    TF_Romaneio_Legenda f(&lista);
    confere(f, "06_legenda");
    // The four colours one under the other, evenly.
    const int passo = f.findChild<QLabel*>("lblLiberado")->y() - f.findChild<QLabel*>("lblEmMontagem")->y();
    EXPECT_LE(passo, f.findChild<QLabel*>("lblEmMontagem")->height() + 12);
  }
  {
    TF_InformaMotivoCancelamento f(&lista);
    confere(f, "07_motivo_cancelamento");
    EXPECT_FALSE(f.B_Sair->isVisibleTo(&f));
  }
  {
    TF_InformarMotivoRemocaoPedido f(&lista);
    confere(f, "08_motivo_remocao");
    EXPECT_FALSE(f.B_Sair->isVisibleTo(&f));
  }
  {
    TF_VisualizaMotivoCancelamentoPedido f(&lista);
    f.MM_Motivo->setPlainText(QStringLiteral("Motivo: CARGA REPROGRAMADA"));
    f.show();
    foto(f, QStringLiteral("09_motivo_visualiza"));
  }
  // Both passwords are asked in one dialog style: the tool bar with OK and Cancela, the icon,
  // the heading, the boxes; one size.
  TF_Login_Romaneio remocao(&lista);
  common::TF_Login_Confirmacao supervisor(&lista);
  confere(remocao, "10_senha_remocao");
  confere(supervisor, "11_senha_supervisor");
  for (ui::Form* f : {static_cast<ui::Form*>(&remocao), static_cast<ui::Form*>(&supervisor)}) {
    SCOPED_TRACE(f->objectName().toStdString());
    QWidget* painel = f->findChild<QWidget*>(QStringLiteral("Panel_ToolBar"));
    ASSERT_NE(painel, nullptr);
    for (const char* b : {"B_OK", "B_Cancela"}) {
      auto* botao = painel->findChild<QToolButton*>(QString::fromLatin1(b));
      ASSERT_NE(botao, nullptr) << b;
      EXPECT_TRUE(botao->isVisibleTo(f)) << b;
    }
    EXPECT_NE(f->findChild<QLabel*>(QStringLiteral("Image1")), nullptr);
  }
  EXPECT_EQ(remocao.size(), supervisor.size());
  F_Romaneio = nullptr;
}

TEST_F(Telas, TheTransshipmentChildEditorShowsItsNamesWhole) {
  ScriptedPrompts semPrompts;
  TF_Romaneio lista;
  F_Romaneio = &lista;
  lista.showForm();
  mostraDia(lista, 1, 1);
  ASSERT_TRUE(lista.Q_Romaneio.locate("SEQUENCIAL_ROMANEIO", db::Value(1005.0)));
  ScriptedModalRunner r;
  r.once("F_Romaneio_Detalhe_Transbordo", [&](ui::Form& f) {
    auto& ed = static_cast<TF_Romaneio_Detalhe_Transbordo&>(f);
    fotoAbas(ed, QStringLiteral("12_transbordo"), kMoldura);
    ed.PageControl1->setCurrentIndex(0);
    EXPECT_EQ(ed.edtVeiculoDescricao->text().left(15), "VAN REFRIGERADA");
    semEditCortado(ed);
    semSobra(ed, QStringLiteral("12_transbordo"));
    ed.B_Sair->click();
  });
  r.once("F_Romaneio_Detalhe", [&](ui::Form& f) {
    auto& ed = static_cast<TF_Romaneio_Detalhe&>(f);
    ed.componentRef<QTabWidget>("PageControl1").setCurrentWidget(&ed.componentRef<QWidget>("TabTransbordo"));
    foto(ed, QStringLiteral("12_editor_transbordo"), kMoldura);
    ed.componentRef<QPushButton>("b_montagem").click();
    ed.B_Sair->click();
  });
  lista.B_Altera->click();
  r.verify();
  F_Romaneio = nullptr;
}

TEST_F(Telas, TheAssemblyWindowShowsItsListsAndItsLegend) {
  ScriptedPrompts semPrompts;
  TF_Romaneio lista;
  F_Romaneio = &lista;
  lista.showForm();
  ASSERT_TRUE(lista.Q_Romaneio.locate("SEQUENCIAL_ROMANEIO", db::Value(1001.0)));
  ScriptedModalRunner r;
  r.once("F_Romaneio_Detalhe_Itens_Pedido", [&](ui::Form& f) {
    foto(f, QStringLiteral("13_montagem_itens"), kMoldura);
    semSobra(f, QStringLiteral("13_montagem_itens"));
    // The product's billing description, whole, and every column in view.
    auto& itens = f.componentRef<ui::DataGrid>(QStringLiteral("DBGrid1"));
    EXPECT_GT(itens.dataset()->recordCount(), 0);
    colunaInteira(&itens, "DESCRICAO");
    const int ultima = itens.columnOf(QStringLiteral("VALOR_TOTAL_CORTE"));
    EXPECT_LE(itens.view()->columnViewportPosition(ultima) + itens.view()->columnWidth(ultima),
              itens.view()->viewport()->width());
    f.setModalResult(ui::mrCancel);
  });
  r.once("F_Romaneio_Detalhe_Pedido_Romaneio_Feriado", [&](ui::Form& f) {
    foto(f, QStringLiteral("13_montagem_feriados"), kMoldura);
    semSobra(f, QStringLiteral("13_montagem_feriados"));
    f.setModalResult(ui::mrCancel);
  });
  r.once("F_Romaneio_Detalhe_Pedido_Romaneio", [&](ui::Form& f) {
    auto& m = static_cast<TF_Romaneio_Detalhe_Pedido_Romaneio&>(f);
    foto(m, QStringLiteral("13_montagem"), kMoldura);
    semSobra(m, QStringLiteral("13_montagem"));
    mostraLinhas(&m.componentRef<ui::DataGrid>(QStringLiteral("View_Disponiveis")), 5);
    mostraLinhas(&m.componentRef<ui::DataGrid>(QStringLiteral("View_Carga")), 5);
    // The legend sits inside the window's margins, its texts whole.
    auto* legenda = m.findChild<QWidget*>(QStringLiteral("gbLegenda"));
    ASSERT_NE(legenda, nullptr);
    const QRect rl(legenda->mapTo(&m, QPoint(0, 0)), legenda->size());
    EXPECT_GE(rl.left(), 4);
    EXPECT_LE(rl.right(), m.width() - 5);
    semTextoCortado(m, *legenda);
    fotoAbas(m, QStringLiteral("13_montagem"), kMoldura);
    auto& paginas = m.componentRef<QTabWidget>(QStringLiteral("PageControl1"));
    paginas.setCurrentIndex(1);
    mostraLinhas(&m.componentRef<ui::DataGrid>(QStringLiteral("View_PedidosDisponiveis")), 5);
    paginas.setCurrentIndex(0);
    m.componentRef<QTabWidget>(QStringLiteral("PageControl2")).setCurrentIndex(0);
    m.B_ItensClick();
    m.componentRef<QPushButton>(QStringLiteral("b_Feriados")).click();
    m.B_Sair->click();
  });
  r.once("F_Romaneio_Detalhe", [&](ui::Form& f) {
    auto& ed = static_cast<TF_Romaneio_Detalhe&>(f);
    ed.componentRef<QTabWidget>("PageControl1").setCurrentWidget(&ed.componentRef<QWidget>("TabCarga"));
    ed.componentRef<QPushButton>("B_MontagemCarga").click();
    ed.B_Sair->click();
  });
  lista.B_Altera->click();
  r.verify();
  F_Romaneio = nullptr;
}

TEST_F(Telas, ANewManifestShowsItsDepartureWhole) {
  ScriptedPrompts semPrompts;
  TF_Romaneio lista;
  F_Romaneio = &lista;
  lista.showForm();
  ScriptedModalRunner r;
  r.once("F_Romaneio_Detalhe", [&](ui::Form& f) {
    auto& ed = static_cast<TF_Romaneio_Detalhe&>(f);
    foto(ed, QStringLiteral("14_novo_romaneio"), kMoldura);
    ed.B_Grava->click();
  });
  lista.B_Novo->click();
  r.verify();
  foto(lista, QStringLiteral("14_lista_novo"));
  // The new manifest's departure carries the time of day, and shows whole like the others.
  ASSERT_GT(lista.Q_Romaneio.recordCount(), 1);
  colunaInteira(&lista.componentRef<ui::DataGrid>("grdRomaneio"), "DATA_SAIDA");
  colunaInteira(&lista.componentRef<ui::DataGrid>("grdRomaneio"), "DATA");
  F_Romaneio = nullptr;
}

// The message boxes the users meet on the demo, as Qt draws them: each line of the text whole.
TEST_F(Telas, MessageBoxesBreakLinesOnlyWhereTheTextDoes) {
  ui::Prompts* antes = ui::setPrompts(nullptr);  // Qt's own boxes
  const QString texto = QStringLiteral(
      "ATENÇÃO! É necessário configurar os dados do E-mail do Remetente no\r\nCadastro de Empresas aba Parâmetros "
      "Internet. Por favor verifique.");
  bool visto = false;
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    visto = true;
    foto(*box, QStringLiteral("15_erro_email"));
    auto* rotulo = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    ASSERT_NE(rotulo, nullptr);
    EXPECT_EQ(rotulo->text().count(QLatin1Char('\n')), 1);
    for (const QString& linha : rotulo->text().split(QLatin1Char('\n')))
      EXPECT_GE(rotulo->width(), rotulo->fontMetrics().horizontalAdvance(linha)) << linha.toStdString();
    box->accept();
  });
  ui::prompts().error(texto);
  EXPECT_TRUE(visto);
  ui::setPrompts(antes);
}

}  // namespace
}  // namespace varno::demo_test
