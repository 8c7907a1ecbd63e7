#include "manifests/U_InformaMotivoCancelamento.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>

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
  B_Sair->setVisible(false);
  B_Sair->setEnabled(false);
  Sair1->setEnabled(false);

  auto* corpo = new QWidget(this);
  auto* form = new QFormLayout(corpo);
  DBLKMotivo = new QComboBox(corpo);
  DBLKMotivo->setObjectName(QStringLiteral("DBLKMotivo"));
  DBLKMotivo->setMinimumWidth(320);
  form->addRow(new QLabel(QStringLiteral("Motivo"), corpo), DBLKMotivo);
  auto* botoes = new QHBoxLayout();
  B_OK = new QPushButton(QStringLiteral("&OK"), corpo);
  B_OK->setObjectName(QStringLiteral("B_OK"));
  B_Cancela = new QPushButton(QStringLiteral("&Cancela"), corpo);
  B_Cancela->setObjectName(QStringLiteral("B_Cancela"));
  for (QPushButton* b : {B_OK, B_Cancela}) {
    b->setToolTip(QStringLiteral("Cancelar Romaneio"));
    botoes->addWidget(b);
  }
  form->addRow(botoes);
  formLayout()->addWidget(corpo);
  ui::connectGuarded(B_OK, &QPushButton::clicked, this, [this](bool) { B_OKClick(); });
  ui::connectGuarded(B_Cancela, &QPushButton::clicked, this, [this](bool) { B_CancelaClick(); });
  onShow = [this] { FormShow(); };
}

void TF_InformaMotivoCancelamento::FormShow() {
  Q_Motivo.close();
  Q_Motivo.open();
  DBLKMotivo->clear();
  const db::Field& id = Q_Motivo.fieldByName("ID_MOTIVO_CANCELAMENTO");
  const db::Field& desc = Q_Motivo.fieldByName("DESCRICAO");
  for (int r = 0; r < Q_Motivo.recordCount(); ++r)
    DBLKMotivo->addItem(QString::fromStdString(desc.asStringAt(r)), id.asFloatAt(r));
  DBLKMotivo->setCurrentIndex(-1);
}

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
  for (QObject* o = parent(); o && !lista; o = o->parent()) lista = qobject_cast<TF_Romaneio*>(o);
  if (!lista) lista = F_Romaneio;
  QString numero;
  if (lista && lista->Q_Romaneio.active() && !lista->Q_Romaneio.isEmpty())
    numero = QString::fromStdString(lista->Q_Romaneio.fieldByName("SEQUENCIAL_ROMANEIO").asString());
  const int r = ui::prompts().message(ui::MsgKind::Confirmation,
                                      QStringLiteral("Confirma o Cancelamento do Romaneio ") + numero + "?",
                                      ui::MsgButtons::YesNo, QStringLiteral("Cancelar Romaneio"));
  setModalResult(r == ui::mrYes ? ui::mrOk : ui::mrCancel);
}

void TF_InformaMotivoCancelamento::B_CancelaClick() { setModalResult(ui::mrCancel); }

double TF_InformaMotivoCancelamento::MotivoCancelamento() {
  return showModal() == ui::mrOk ? MotivoEscolhido() : 0;
}

}  // namespace varno::manifests
