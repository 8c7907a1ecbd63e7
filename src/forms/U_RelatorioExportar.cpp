/*
 * Exports a consult form's result to a file: the inherited search button becomes a save button,
 * and a hidden print form, kept as a child, writes the chosen format. On a click the inherited
 * handler runs first, then the path is checked, then the report goes out as PDF or the query as
 * Excel.
 */
#include "forms/U_RelatorioExportar.h"

#include <QGridLayout>

#include "forms/C_Print_Form5.h"
#include "platform/db/Query.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Prompts.h"

namespace varno::forms {

TF_RelatorioExportar* F_RelatorioExportar = nullptr;

TF_RelatorioExportar::TF_RelatorioExportar(QWidget* parent) : TF_Consult_Form5(parent) {
  setObjectName(QStringLiteral("F_RelatorioExportar"));
  setWindowTitle(QStringLiteral("Exportar"));
  B_Localiza->setText(QStringLiteral("&Salvar"));
  B_Localiza->setToolTip(QStringLiteral("Salvar"));
  mostraBotao(b_detalhe, false);
  mostraBotao(b_imprime, false);

  auto* corpo = new QWidget(this);
  auto* g = new QGridLayout(corpo);
  Label1 = new QLabel(QStringLiteral("Caminho"), corpo);
  Label1->setObjectName(QStringLiteral("Label1"));
  caminho = new QLineEdit(corpo);
  caminho->setObjectName(QStringLiteral("caminho"));
  b_arquivo = new QPushButton(QStringLiteral("..."), corpo);
  b_arquivo->setObjectName(QStringLiteral("b_arquivo"));
  Label2 = new QLabel(QStringLiteral("Formato"), corpo);
  Label2->setObjectName(QStringLiteral("Label2"));
  cxComboFormaExportar = new QComboBox(corpo);
  cxComboFormaExportar->setObjectName(QStringLiteral("cxComboFormaExportar"));
  // B_LocalizaClick compares these texts to choose the exporter, so a changed label must be
  // changed there too.
  cxComboFormaExportar->addItems({QStringLiteral("Excel"), QStringLiteral("PDF")});
  g->addWidget(Label1, 0, 0);
  g->addWidget(caminho, 0, 1);
  g->addWidget(b_arquivo, 0, 2);
  g->addWidget(Label2, 1, 0);
  g->addWidget(cxComboFormaExportar, 1, 1);
  formLayout()->addWidget(corpo, 1);

  // the base binds Localizar to its own handler; Salvar is this form's
  disconnect(B_Localiza, &QToolButton::clicked, this, nullptr);
  // The old binding has to go first, or one click would run both; B_LocalizaClick calls the base
  // handler itself.
  ui::connectGuarded(B_Localiza, &QToolButton::clicked, this, [this](bool) { B_LocalizaClick(); });
  ui::connectGuarded(b_arquivo, &QPushButton::clicked, this, [this](bool) { b_arquivoClick(); });
  onShow = [this] { FormShow(); };
  onDestroy = [this] { FormDestroy(); };
  FormCreate();
}

TF_RelatorioExportar::~TF_RelatorioExportar() { runDestroy(); }

// The print form is a child so that findChild can reach it later. The shared pointer moves to the
// newest one.
void TF_RelatorioExportar::FormCreate() {
  auto* f = new TF_Print_Form5(this);
  f->hide();
  F_Print_Form5 = f;
}

// Finds its own print form among the children, since F_Print_Form5 may by then point to another
// one. The shared pointer is cleared only if it still names this form, so it is not left on a
// deleted object; deleting a null f does nothing.
void TF_RelatorioExportar::FormDestroy() {
  TF_Print_Form5* f = findChild<TF_Print_Form5*>();
  if (F_Print_Form5 == f) F_Print_Form5 = nullptr;
  delete f;
}

void TF_RelatorioExportar::FormShow() { cxComboFormaExportar->setCurrentIndex(0); }

void TF_RelatorioExportar::b_arquivoClick() {
  ui::FileDialogSpec spec;
  spec.defaultExt = QStringLiteral("xlsx");
  spec.fileName = caminho->text();
  // A cancelled dialog returns no name and leaves the typed path as it was.
  if (const auto nome = ui::prompts().saveFileName(spec)) caminho->setText(*nome);
}

void TF_RelatorioExportar::B_LocalizaClick() {
  TF_Consult_Form5::B_LocalizaClick();
  TF_Print_Form5* impressao = findChild<TF_Print_Form5*>();
  if (caminho->text().isEmpty()) {
    ui::prompts().information(
        QStringLiteral("Não foi informado o caminho para salvar o arquivo. Por favor, verifique!"));
    caminho->setFocus();
    return;
  }
  if (!impressao) return;
  // Each format has its own source: PDF needs ppRelatorio and Excel needs Q_Registro, and a null
  // one skips the export.
  if (cxComboFormaExportar->currentText() == QStringLiteral("PDF")) {
    if (ppRelatorio) impressao->exportar_pdf(*ppRelatorio, caminho->text() + ".pdf");
  } else if (cxComboFormaExportar->currentText() == QStringLiteral("Excel")) {
    if (Q_Registro) impressao->exportar_excel2(*Q_Registro, caminho->text());
  }
}

}  // namespace varno::forms
