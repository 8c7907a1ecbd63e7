/*
 * Turns the text typed in a small modal dialog into a protocol number. A plain function over the
 * text does the checks and returns either the number or one refusal. The confirm handler shows the
 * refusal and stops, or stores the number and closes with mrOk. numeroProtocolo means something
 * only after mrOk, since cancelling leaves it as it was.
 */
#include "manifests/U_RomaneioDetalheMonitoramento.h"

#include <QFormLayout>
#include <QLabel>

#include "forms/FormParts.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Prompts.h"

namespace varno::manifests {

TF_RomaneioDetalheMonitoramento* F_RomaneioDetalheMonitoramento = nullptr;

namespace {
ui::Recusa<CampoProtocolo> recusa(ui::MsgKind tipo, const QString& mensagem) {
  return ui::Recusa<CampoProtocolo>::de(tipo, mensagem, CampoProtocolo::Protocolo);
}
}  // namespace

// The first check that fails decides the refusal, so exactly one of numero and recusa is set on
// return.
ProtocoloLido LeProtocolo(const QString& texto) {
  ProtocoloLido r;
  const QString t = texto.trimmed();
  if (t.isEmpty()) {
    r.recusa = recusa(ui::MsgKind::Error, QStringLiteral("Atenção! É necessário informar o número do protocolo."));
    return r;
  }
  bool ok = false;
  // Parsed as 64 bits so that 2147483648 still reaches the range check and its own message; "12a"
  // fails here.
  const qlonglong v = t.toLongLong(&ok);
  if (!ok) {
    r.recusa = recusa(ui::MsgKind::Information,
                      QStringLiteral("O número do protocolo deverá conter apenas caracteres numéricos."));
    return r;
  }
  if (v > 2147483647LL) {
    r.recusa = recusa(ui::MsgKind::Warning,
                      QStringLiteral("O número do protocolo não poderá ser maior que o valor 2147483647."));
    return r;
  }
  // A trip id of the service is 1 or more; zero or a negative number is no protocol.
  if (v < 1) {
    r.recusa = recusa(ui::MsgKind::Warning, QStringLiteral("O número do protocolo deverá ser maior que zero."));
    return r;
  }
  // The two range checks make this narrowing lossless.
  r.numero = static_cast<int>(v);
  return r;
}

TF_RomaneioDetalheMonitoramento::TF_RomaneioDetalheMonitoramento(QWidget* parent) : forms::TF_Single_Form5(parent) {
  setObjectName(QStringLiteral("F_RomaneioDetalheMonitoramento"));
  setWindowTitle(QStringLiteral("Informe o número do Protocolo Monitoramento "));
  B_Sair->setText(QStringLiteral("C&ancelar"));
  B_Sair->setToolTip(QStringLiteral("Cancelar"));
  B_Confirmar = forms::parts::addSpeedButton(ToolBar1, QStringLiteral("B_Confirmar"), QStringLiteral("&Confirmar"),
                                             QStringLiteral("Confirmar"));
  auto* corpo = new QWidget(this);
  auto* form = new QFormLayout(corpo);
  edtProtocolo = new QLineEdit(corpo);
  edtProtocolo->setObjectName(QStringLiteral("edtProtocolo"));
  // Ten digits are enough for 2147483647.
  edtProtocolo->setMaxLength(10);
  form->addRow(new QLabel(QStringLiteral("Número Protocolo"), corpo), edtProtocolo);
  formLayout()->addWidget(corpo);
  // Drops what the button already had connected to this form, so a click runs only the handler
  // connected next.
  B_Sair->disconnect(this);
  ui::connectGuarded(B_Sair, &QToolButton::clicked, this, [this](auto&&...) { B_SairClick(); });
  ui::connectGuarded(B_Confirmar, &QToolButton::clicked, this, [this](auto&&...) { B_ConfirmarClick(); });
  onShow = [this] { FormShow(); };
}

void TF_RomaneioDetalheMonitoramento::FormShow() {
  forms::TF_Single_Form5::FormShow();
  edtProtocolo->clear();
}

void TF_RomaneioDetalheMonitoramento::B_ConfirmarClick() {
  const ProtocoloLido p = LeProtocolo(edtProtocolo->text());
  if (p.recusa) {
    ui::mostraRecusa(*p.recusa);
    if (p.recusa->foco == CampoProtocolo::Protocolo) edtProtocolo->setFocus();
    // This must not return: after a refusal numero is empty, and it is dereferenced below.
    ui::silentAbort();
  }
  numeroProtocolo = *p.numero;
  setModalResult(ui::mrOk);
}

void TF_RomaneioDetalheMonitoramento::B_SairClick() {
  setModalResult(ui::mrCancel);
  forms::TF_Single_Form5::B_SairClick();
}

}  // namespace varno::manifests
