/*
 * Asks for a cancellation reason and then cancels one order in the database. Showing the form
 * reloads the reason list. Confirming requires a real reason, then lets the card check decide
 * whether the database package is called. For card orders with a payment link, that check voids
 * the transaction and deletes the link through the checkout object built by CriaCheckout. A
 * failure there is thrown, so it leaves the click handler before the package call. The caller has
 * to set pedido before the user confirms.
 */
#include "orders/U_DigitacaoPedidoCancelamento.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <stdexcept>

#include "common/RotinasBanco.h"
#include "platform/db/Value.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Prompts.h"

namespace varno::orders {

TF_DigitacaoPedidoCancelamento* F_DigitacaoPedidoCancelamento = nullptr;

// The host library wires the card checkout in; without it a card order cannot be cancelled here.
std::function<std::unique_ptr<CheckoutCancelamento>()> TF_DigitacaoPedidoCancelamento::CriaCheckout = [] {
  // An empty pointer is returned, instead of leaving the function itself empty, because calling an
  // empty std::function throws its own error before the null test in cancelaPagamentoCartao could
  // run.
  return std::unique_ptr<CheckoutCancelamento>();
};

TF_DigitacaoPedidoCancelamento::TF_DigitacaoPedidoCancelamento(QWidget* parent) : forms::TF_Single_Form5(parent) {
  setObjectName(QStringLiteral("F_DigitacaoPedidoCancelamento"));
  setWindowTitle(QStringLiteral("Motivo Cancelamento Pedido"));
  F_DigitacaoPedidoCancelamento = this;
  Q_Motivo.setName("Q_Motivo");
  // The UNION adds a blank entry with key 0, which ORDER BY 1 puts ahead of positive keys. Reason
  // 1 is kept out of the list, so it cannot be chosen here.
  Q_Motivo.sql() =
      "SELECT /*PRG# 0263*/ SEQUENCIAL_MOTIVO_CANCELAMENTO, DESCRICAO\n"
      "  FROM VARNO_VEN.MOTIVO_CANCELAMENTO\n"
      " WHERE SEQUENCIAL_MOTIVO_CANCELAMENTO <> 1\n"
      "UNION\n"
      "SELECT 0 SEQUENCIAL_MOTIVO_CANCELAMENTO, ' ' DESCRICAO FROM DUAL\n"
      " ORDER BY 1";
  Q_Pedido.setName("Q_Pedido");
  Q_Pedido.sql() =
      "SELECT /*PRG# 0263*/ P.ID_LINK, P.ORDER_NUMBER_LINK, E.TIPO, E.TIPO_INTEGRACAO_API\n"
      "  FROM VARNO_VEN.PEDIDO P, VARNO_FIN.ESPECIE_COBRANCA E\n"
      " WHERE P.ID_ESPECIE_COBRANCA = E.ID_ESPECIE_COBRANCA\n"
      "   AND P.SEQUENCIAL_PEDIDO = TO_NUMBER(:SEQUENCIAL_PEDIDO)";

  auto* corpo = new QWidget(this);
  auto* form = new QFormLayout(corpo);
  cmbMotivo = new QComboBox(corpo);
  cmbMotivo->setObjectName(QStringLiteral("cmbMotivo"));
  cmbMotivo->setMinimumWidth(320);
  form->addRow(new QLabel(QStringLiteral("Motivo"), corpo), cmbMotivo);
  formLayout()->addWidget(corpo);

  // "&Confirmar" at the left, the close button right after it
  btnConfirmar = new QToolButton(ToolBar1);
  btnConfirmar->setObjectName(QStringLiteral("btnConfirmar"));
  btnConfirmar->setText(QStringLiteral("&Confirmar"));
  btnConfirmar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  ToolBar1->insertWidget(ToolBar1->actions().value(0), btnConfirmar);
  btnConfirmar->setToolTip(QStringLiteral("Confirmar o Cancelamento"));
  B_Sair->setToolTip(QStringLiteral("Fechar tela"));
  ui::connectGuarded(btnConfirmar, &QToolButton::clicked, this, [this](bool) { btnConfirmarClick(); });
  onShow = [this] { FormShow(); };
}

TF_DigitacaoPedidoCancelamento::~TF_DigitacaoPedidoCancelamento() {
  if (F_DigitacaoPedidoCancelamento == this) F_DigitacaoPedidoCancelamento = nullptr;
}

void TF_DigitacaoPedidoCancelamento::FormShow() {
  Q_Motivo.close();
  Q_Motivo.open();
  cmbMotivo->clear();
  const db::Field& cod = Q_Motivo.fieldByName("SEQUENCIAL_MOTIVO_CANCELAMENTO");
  const db::Field& desc = Q_Motivo.fieldByName("DESCRICAO");
  for (int r = 0; r < Q_Motivo.recordCount(); ++r)
    cmbMotivo->addItem(QString::fromStdString(desc.asStringAt(r)), cod.asFloatAt(r));
  // Starts on the blank entry so that the user has to make a choice. If it were not found, the
  // index would be -1 and motivoEscolhido would still give 0.
  cmbMotivo->setCurrentIndex(cmbMotivo->findData(0.0));
}

// Returns 0 both for the blank entry and for no selection, so callers need a single test.
double TF_DigitacaoPedidoCancelamento::motivoEscolhido() const {
  const QVariant v = cmbMotivo->currentData();
  return v.isValid() ? v.toDouble() : 0;
}

void TF_DigitacaoPedidoCancelamento::btnConfirmarClick() {
  if (motivoEscolhido() == 0) {
    ui::prompts().warning(QString::fromUtf8("É Necessário Informar o Motivo de Cancelamento!"));
    // The reason is not tested again below, so this call must not return.
    ui::silentAbort();
  }
  // The double goes through an integer because QString::number on a double keeps six significant
  // digits: 1234567 would become "1.23457e+06".
  const QString chave = QString::number(static_cast<qlonglong>(pedido));
  if (cancelaPagamentoCartao(chave)) {
    db::exec(
        "BEGIN\n"
        "  VARNO_VEN.PKG_PEDIDO.CANCELAR(:SEQUENCIAL_PEDIDO, :DATA, :SEQUENCIAL_MOTIVO);\n"
        "  COMMIT;\n"
        "END;",
        {{"SEQUENCIAL_PEDIDO", pedido},
         {"DATA", common::RetornaDataHoraServidor()},
         {"SEQUENCIAL_MOTIVO", motivoEscolhido()}});
  }
  setModalResult(ui::mrOk);
}

// Returns true when the order may be cancelled in the database and false when the package call is
// to be skipped. The early returns come before CriaCheckout, so orders that need no checkout work
// without one.
bool TF_DigitacaoPedidoCancelamento::cancelaPagamentoCartao(const QString& pedidoTexto) {
  Q_Pedido.close();
  Q_Pedido.paramByName("SEQUENCIAL_PEDIDO").setValue(pedidoTexto.toStdString());
  Q_Pedido.open();
  if (Q_Pedido.fieldByName("TIPO").asString() != "CT") return true;
  if (Q_Pedido.fieldByName("TIPO_INTEGRACAO_API").asFloat() != 1) return false;
  if (Q_Pedido.fieldByName("ID_LINK").asString().empty()) return true;

  const std::string id = pedidoTexto.toStdString();
  std::unique_ptr<CheckoutCancelamento> checkout = CriaCheckout();
  if (!checkout) throw std::runtime_error("Checkout Cielo não disponível nesta versão.");
  // Any failure of the service steps is raised with the step's name.
  auto passo = [](const char* nome, auto&& f) {
    try {
      f();
    } catch (const ui::Abort&) {
      // Passes an abort on unchanged; this handler must stay ahead of the general one, which would
      // add the step's name to it.
      throw;
    } catch (const std::exception& e) {
      throw std::runtime_error(std::string(nome) + "\r" + e.what());
    }
  };
  // The number decides whether the void step runs; the service calls themselves take id, the order
  // key as text.
  std::string orderNumber = Q_Pedido.fieldByName("ORDER_NUMBER_LINK").asString();
  if (orderNumber.empty()) {
    passo("Erro cancelamento Cielo (ConsultarPagamentoIDLink) ", [&] {
      std::string json;
      if (checkout->ConsultarPagamentoIDLink(id, json) == "OK")
        orderNumber = checkout->getCamposJsonString(json, "orderNumber");
    });
  }
  // A refused void or link deletion stops the cancellation: the order must not be
  // cancelled while the card payment (or a payable link) stands. An answer saying the
  // work is already done is not a refusal.
  if (!orderNumber.empty()) {
    passo("Erro cancelamento Cielo (CancelarTransacao) ", [&] {
      std::string json;
      std::string r = checkout->CancelarTransacao(id, json);
      // The answer is compared as exact text, so the literal must match the service's wording and
      // accents. Accepting it lets a second attempt pass when the first voided the payment but
      // failed to delete the link.
      if (r != "OK" && r != "A Transação já está cancelado no sistema Cielo, Verifique.") throw std::runtime_error(r);
    });
  }
  passo("Erro cancelamento Cielo(ExcluirLinkPagamento) ", [&] {
    std::string json;
    std::string r = checkout->ExcluirLinkPagamento(id, json);
    if (r != "OK" && r != "ID Link Checkout Cielo não localizado, Verifique.") throw std::runtime_error(r);
  });
  return true;
}

}  // namespace varno::orders
