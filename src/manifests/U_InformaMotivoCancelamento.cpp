/*
 * Asks for a cancellation reason and a confirmation, and returns the reason's key to the caller;
 * the cancellation itself is not done here. MotivoCancelamento drives it: showing the dialog
 * reloads the reasons, the OK handler validates and confirms, and the modal result decides between
 * the chosen key and 0.
 */
#include "manifests/U_InformaMotivoCancelamento.h"

#include <QAction>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolBar>

#include "manifests/DialogoMotivo.h"
#include "manifests/U_Romaneio.h"
#include "platform/db/Value.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Prompts.h"

namespace varno::manifests {

TF_InformaMotivoCancelamento::TF_InformaMotivoCancelamento(QWidget* parent) : forms::TF_Single_Form5(parent) {
  setObjectName(QStringLiteral("F_InformaMotivoCancelamento"));
  setWindowTitle(QStringLiteral("Informe o Motivo do Cancelamento"));
  Q_Motivo.setName("Q_Motivo");
  Q_Motivo.sql() = "SELECT * FROM VARNO_VEN.MOTIVO_CANCELAMENTO_ROMANEIO ORDER BY ID_MOTIVO_CANCELAMENTO ASC";
  // The dialog closes through its own two buttons only.
  // A tool-bar button hides through its action.
  for (QAction* a : ToolBar1->actions())
    if (ToolBar1->widgetForAction(a) == B_Sair) a->setVisible(false);
  // The hidden exit button and Sair1 are disabled too, so they cannot serve as another way out.
  B_Sair->setEnabled(false);
  Sair1->setEnabled(false);

  CorpoMotivo c = montaCorpoMotivo(this);
  DBLKMotivo = c.motivo;
  B_OK = c.ok;
  B_Cancela = c.cancela;
  for (QPushButton* b : {B_OK, B_Cancela}) b->setToolTip(QStringLiteral("Cancelar Romaneio"));
  formLayout()->addWidget(c.corpo);
  ui::connectGuarded(B_OK, &QPushButton::clicked, this, [this](bool) { B_OKClick(); });
  ui::connectGuarded(B_Cancela, &QPushButton::clicked, this, [this](bool) { B_CancelaClick(); });
  onShow = [this] { FormShow(); };
}

// Closing before opening makes each showing read the reasons again, so a reused dialog sees later
// changes to the table.
void TF_InformaMotivoCancelamento::FormShow() {
  Q_Motivo.close();
  Q_Motivo.open();
  carregaMotivos(DBLKMotivo, Q_Motivo, "ID_MOTIVO_CANCELAMENTO");
}

// Zero stands for no selection, so a reason with key 0 could not be told apart from none.
double TF_InformaMotivoCancelamento::MotivoEscolhido() const {
  const QVariant v = DBLKMotivo->currentData();
  return v.isValid() ? v.toDouble() : 0;
}

void TF_InformaMotivoCancelamento::B_OKClick() {
  if (MotivoEscolhido() == 0 || DBLKMotivo->currentText().trimmed().isEmpty()) {
    ui::prompts().error(QStringLiteral("Por favor, informe o Motivo do Cancelamento!"));
    ui::silentAbort();
  }
  // The manifest is the one selected in the list that opened this dialog.
  TF_Romaneio* lista = nullptr;
  // The parent chain is searched first so that the list owning this dialog wins over the global
  // one, which is only the fallback.
  for (QObject* o = parent(); o && !lista; o = o->parent()) lista = qobject_cast<TF_Romaneio*>(o);
  if (!lista) lista = F_Romaneio;
  QString numero;
  // The number is used only in the question. Without an open, non-empty list it stays blank and
  // the confirmation is still asked.
  if (lista && lista->Q_Romaneio.active() && !lista->Q_Romaneio.isEmpty())
    numero = QString::fromStdString(lista->Q_Romaneio.fieldByName("SEQUENCIAL_ROMANEIO").asString());
  const int r = ui::prompts().message(ui::MsgKind::Confirmation,
                                      QStringLiteral("Confirma o Cancelamento do Romaneio ") + numero + "?",
                                      ui::MsgButtons::YesNo, QStringLiteral("Cancelar Romaneio"));
  // Answering No gives the same result as the cancel button, so the caller receives 0 and the
  // chosen reason is dropped.
  setModalResult(r == ui::mrYes ? ui::mrOk : ui::mrCancel);
}

void TF_InformaMotivoCancelamento::B_CancelaClick() { setModalResult(ui::mrCancel); }

double TF_InformaMotivoCancelamento::MotivoCancelamento() {
  return showModal() == ui::mrOk ? MotivoEscolhido() : 0;
}

}  // namespace varno::manifests
