/*
 * Modal question for a reason, answered through ok and Memo1. FormShow clears ok, "&Ok" sets it
 * and closes, "&Cancelar" closes without touching it, and FormClose has the last word: it can
 * refuse the close and take ok back. Code that opens the dialog should read ok after it has
 * closed, since ok is already true while FormClose is still checking the text.
 */
#include "orders/U_MotivoSintegra.h"

#include <QPlainTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "platform/ui/Abort.h"
#include "platform/ui/Prompts.h"

namespace varno::orders {

TF_MotivoSintegra* F_MotivoSintegra = nullptr;

TF_MotivoSintegra::TF_MotivoSintegra(QWidget* parent) : forms::TF_Single_Form5(parent) {
  setObjectName(QStringLiteral("F_MotivoSintegra"));
  setWindowTitle(QString::fromUtf8("Motivo para Liberação do Pedido"));
  B_Sair->setText(QStringLiteral("&Ok"));
  B_Sair->setToolTip(QStringLiteral("Ok e Fechar a tela"));
  SpeedButton1 = new QToolButton(this);
  SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
  SpeedButton1->setText(QStringLiteral("&Cancelar"));
  SpeedButton1->setToolTip(QStringLiteral("Cancelar"));
  SpeedButton1->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  ToolBar1->addWidget(SpeedButton1);
  Memo1 = new QPlainTextEdit(this);
  Memo1->setObjectName(QStringLiteral("Memo1"));
  formLayout()->addWidget(Memo1, 1);
  resize(420, 220);
  // Drops the connections from B_Sair's click to this form before adding its own, so that one
  // click runs B_SairClick alone and ok is set before the close starts.
  QObject::disconnect(B_Sair, &QToolButton::clicked, this, nullptr);
  ui::connectGuarded(B_Sair, &QToolButton::clicked, this, [this](auto&&...) { B_SairClick(); });
  ui::connectGuarded(SpeedButton1, &QToolButton::clicked, this, [this](auto&&...) { SpeedButton1Click(); });
  onShow = [this] { FormShow(); };
  onClose = [this](CloseAction& a) { FormClose(a); };
}

TF_MotivoSintegra::~TF_MotivoSintegra() {
  if (F_MotivoSintegra == this) F_MotivoSintegra = nullptr;
}

void TF_MotivoSintegra::FormShow() {
  forms::TF_Single_Form5::FormShow();
  // Reset at each show, so an earlier "&Ok" cannot be taken for an answer to this one.
  ok = false;
}

void TF_MotivoSintegra::B_SairClick() {
  ok = true;
  close();
}

void TF_MotivoSintegra::SpeedButton1Click() { close(); }

void TF_MotivoSintegra::FormClose(CloseAction& action) {
  // Only an empty reason is refused; blanks count as a reason.
  if (ok && Memo1->toPlainText().isEmpty()) {
    ui::prompts().warning(QString::fromUtf8("Informe um Motivo!"));
    // Taken back together with the refused close: otherwise a later "&Cancelar" with the memo
    // still empty would meet this same warning and could not leave.
    ok = false;
    action = CloseAction::None;
  }
}

}  // namespace varno::orders
