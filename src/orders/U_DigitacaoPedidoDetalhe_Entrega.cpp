// The order editor's delivery place (the customer's main address or another place of its) and
// freight mode: the delivery panel's handlers and their wiring.
#include "orders/U_DigitacaoPedidoDetalhe_Interno.h"

namespace varno::orders {

using namespace detalhe;

// Keeps the order's delivery place and freight mode in step with the controls that show them. A
// null SEQUENCIAL_LOCAL_ENTREGA in the order stands for the main address and a value for another
// place; a click writes or clears that key and reopens Q_LocalEntrega, and the address labels are
// filled from the matching row or emptied. Freight runs one way: the mode decides whether the
// charge flag may be set, and the flag decides whether the freight value may be typed, so each
// step must run after the one before it has written the order.
void TF_DigitacaoPedidoDetalhe::ligaEntrega() {
  ui::connectGuarded(ui_.check_enderecoprincipal, &QCheckBox::clicked, this,
                     [this](bool) { check_enderecoprincipalClick(); });
  ui::connectGuarded(ui_.check_outro, &QCheckBox::clicked, this, [this](bool) { check_outroClick(); });
  ui_.DBLookupComboBox2->onExit = [this](QWidget*) { DBLookupComboBox2Exit(); };
  ui::connectGuarded(ui_.DBLookupComboBox2, &QComboBox::activated, this, [this](int) { DBLookupComboBox2Exit(); });
  ui::connectGuarded(ui_.B_Local_Entrega, &QToolButton::clicked, this, [this](bool) { B_Local_EntregaClick(); });
}

void TF_DigitacaoPedidoDetalhe::abreLocalEntrega() {
  // Taken from the order's key, not from the boxes, which are set from it below: key null gives
  // LOCAL_ENTREGA 0 and the main address box checked, key 5 gives 1 and the other box.
  const bool principal = val("SEQUENCIAL_LOCAL_ENTREGA").isNull();
  Q_LocalEntrega.close();
  Q_LocalEntrega.paramByName("CODIGO_CLIENTE").setValue(val("CODIGO_CLIENTE"));
  Q_LocalEntrega.paramByName("SEQUENCIAL_LOCAL_ENTREGA").setValue(db::Value(0));
  Q_LocalEntrega.paramByName("LOCAL_ENTREGA").setValue(db::Value(principal ? 0 : 1));
  Q_LocalEntrega.open();
  ui_.check_enderecoprincipal->setChecked(principal);
  ui_.check_outro->setChecked(!principal);
  // With no row every label is emptied, so the place of an order shown before does not stay on
  // screen.
  const bool tem = !Q_LocalEntrega.isEmpty();
  auto campo = [&](const char* n) { return tem ? txt(Q_LocalEntrega.fieldByName(n).value()) : QString(); };
  ui_.lb_bairro_local_entrega->setText(campo("BAIRRO_LOCAL_ENTREGA"));
  ui_.lb_cidade_local_entrega->setText(campo("CIDADE_LOCAL_ENTREGA"));
  ui_.lb_cep_local_entrega->setText(campo("CEP_LOCAL_ENTREGA"));
  ui_.lb_uf_local_entrega->setText(campo("UF_LOCAL_ENTREGA"));
}

void TF_DigitacaoPedidoDetalhe::buscaModalidadeFretePadrao() {
  Q_ModalidadePadrao.close();
  Q_ModalidadePadrao.paramByName("CODIGO_CLIENTE").setValue(val("CODIGO_CLIENTE"));
  Q_ModalidadePadrao.paramByName("CODIGO_EMPRESA").setValue(val("CODIGO_EMPRESA"));
  Q_ModalidadePadrao.open();
  ui_.dblkModalidadeFrete->reloadList();
  // An order that already exists only gets its list reloaded; the default is written to a new
  // order alone, so a saved freight mode is not replaced.
  if (Q_ModalidadePadrao.isEmpty() || !inserindo()) return;
  Q_ModalidadePadrao.first();
  setVal("CODIGO_MODALIDADE_FRETE", Q_ModalidadePadrao.fieldByName("CODIGO_MODALIDADE_FRETE").value());
  // Has to come after the mode is written and before the test below, because it reads the mode and
  // may disable the very check box that is tested.
  dblkModalidadeFreteCloseUp();
  // The default flag is skipped only when the box is both disabled and not modifiable. The value
  // field is not refreshed after this write; FormShow's pass calls dblkModalidadeFreteCloseUp
  // again right after this method.
  if (!(!ui_.chkCobrarFrete->isEnabled() && !ui_.chkCobrarFrete->canModify()))
    setVal("COBRAR_FRETE_VENDA",
           db::Value(Q_ModalidadePadrao.fieldByName("COBRAR_FRETE_VENDA").asFloat() == 1 ? 1 : 0));
}

void TF_DigitacaoPedidoDetalhe::dblkModalidadeFreteCloseUp() {
  const db::Value m = val("CODIGO_MODALIDADE_FRETE");
  const double mod = m.asFloat();
  // Only a null mode, 0 or 3 leaves the charge open to the user. Mode 1, for example, unchecks and
  // disables the box and writes COBRAR_FRETE_VENDA 0, the write being made only while the order is
  // in edit. On a closed order the other branch leaves the box as it was.
  if (!m.isNull() && mod != 0 && mod != 3) {
    ui_.chkCobrarFrete->setChecked(false);
    if (pedido().isEditing()) setVal("COBRAR_FRETE_VENDA", db::Value(0));
    ui_.chkCobrarFrete->setEnabled(false);
  } else if (val("FECHADO").asFloat() == 0) {
    ui_.chkCobrarFrete->setEnabled(true);
  }
  // Last, since it reads the flag that may just have been set to 0.
  cxDBCheckBox1PropertiesChange();
}

// Goes by the flag in the order, not by the box. With the flag at 1 on a closed order neither
// branch runs, and the field keeps its read-only state and colour.
void TF_DigitacaoPedidoDetalhe::cxDBCheckBox1PropertiesChange() {
  QPalette p = ui_.edtValorFrete->palette();
  if (val("COBRAR_FRETE_VENDA").asFloat() != 1) {
    ui_.edtValorFrete->setReadOnly(true);
    p.setColor(QPalette::Base, palette().color(QPalette::Button));
    // A freight value left from before must not survive the charge being turned off: 35 becomes 0.
    // An order not in edit is only shown as read-only, and a value already at zero is not written
    // again.
    if (pedido().isEditing() && val("VALOR_FRETE").asFloat() > 0) setVal("VALOR_FRETE", db::Value(0));
  } else if (val("FECHADO").asFloat() == 0) {
    ui_.edtValorFrete->setReadOnly(false);
    p.setColor(QPalette::Base, Qt::white);
  }
  ui_.edtValorFrete->setPalette(p);
}

// Copies from the row Q_LocalEntrega stands on, so the caller must position it first; false, a
// closed dataset or an empty one clears the four labels.
void TF_DigitacaoPedidoDetalhe::mostraLocalEntrega(bool doRegistro) {
  auto campo = [&](const char* n) {
    return doRegistro && Q_LocalEntrega.active() && !Q_LocalEntrega.isEmpty()
               ? txt(Q_LocalEntrega.fieldByName(n).value()).trimmed()
               : QString();
  };
  ui_.lb_bairro_local_entrega->setText(campo("BAIRRO_LOCAL_ENTREGA"));
  ui_.lb_cidade_local_entrega->setText(campo("CIDADE_LOCAL_ENTREGA"));
  ui_.lb_cep_local_entrega->setText(campo("CEP_LOCAL_ENTREGA"));
  ui_.lb_uf_local_entrega->setText(campo("UF_LOCAL_ENTREGA"));
}

void TF_DigitacaoPedidoDetalhe::reabreLocaisEntrega(int localEntrega) {
  Q_LocalEntrega.close();
  Q_LocalEntrega.paramByName("CODIGO_CLIENTE").setValue(val("CODIGO_CLIENTE"));
  Q_LocalEntrega.paramByName("SEQUENCIAL_LOCAL_ENTREGA").setValue(db::Value(0));
  Q_LocalEntrega.paramByName("LOCAL_ENTREGA").setValue(db::Value(localEntrega));
  Q_LocalEntrega.open();
  // When there are rows but the order has no key yet, the labels are left alone until a place is
  // chosen.
  if (Q_LocalEntrega.isEmpty()) mostraLocalEntrega(false);
  else if (!val("SEQUENCIAL_LOCAL_ENTREGA").isNull()) DBLookupComboBox2Exit();
}

// The two boxes exclude each other, and the checked one disables its opposite. Changing the other
// box with setChecked does not emit clicked, so this handler and check_outroClick do not call each
// other.
void TF_DigitacaoPedidoDetalhe::check_enderecoprincipalClick() {
  int local = 1;
  if (ui_.check_enderecoprincipal->isChecked()) {
    ui_.check_outro->setChecked(false);
    ui_.check_outro->setEnabled(false);
    ui_.B_Local_Entrega->setEnabled(false);
    local = 0;
    mostraLocalEntrega(false);
    // The key is cleared only if there is one, so that a click which changes nothing does not put
    // the order in edit.
    if (!val("SEQUENCIAL_LOCAL_ENTREGA").isNull()) {
      if (!editando() && !inserindo()) pedido().edit();
      setVal("SEQUENCIAL_LOCAL_ENTREGA", db::Value());
    }
  } else {
    ui_.check_outro->setEnabled(true);
    ui_.check_outro->setChecked(true);
    ui_.B_Local_Entrega->setEnabled(true);
    ui_.DBLookupComboBox2->setEnabled(true);
  }
  // After the key is settled, because the reopening looks up the row of whatever key the order
  // holds by then.
  reabreLocaisEntrega(local);
}

// Mirror of check_enderecoprincipalClick: unchecking this box falls back to the main address, so
// the key is cleared here too.
void TF_DigitacaoPedidoDetalhe::check_outroClick() {
  int local = 0;
  if (ui_.check_outro->isChecked()) {
    ui_.DBLookupComboBox2->setEnabled(true);
    ui_.check_enderecoprincipal->setChecked(false);
    ui_.check_enderecoprincipal->setEnabled(false);
    local = 1;
  } else {
    ui_.DBLookupComboBox2->setEnabled(false);
    ui_.check_enderecoprincipal->setEnabled(true);
    ui_.check_enderecoprincipal->setChecked(true);
    mostraLocalEntrega(false);
    if (!val("SEQUENCIAL_LOCAL_ENTREGA").isNull()) {
      if (!editando() && !inserindo()) pedido().edit();
      setVal("SEQUENCIAL_LOCAL_ENTREGA", db::Value());
    }
  }
  reabreLocaisEntrega(local);
}

// Finds the row of the order's key by walking the list from the start, and stops on it because
// mostraLocalEntrega reads the current row. A key that is not in the list clears the labels but
// stays in the order.
void TF_DigitacaoPedidoDetalhe::DBLookupComboBox2Exit() {
  const db::Value chave = val("SEQUENCIAL_LOCAL_ENTREGA");
  if (chave.isNull()) {
    mostraLocalEntrega(false);
    return;
  }
  if (!Q_LocalEntrega.active()) return;
  for (Q_LocalEntrega.first(); !Q_LocalEntrega.eof(); Q_LocalEntrega.next())
    if (Q_LocalEntrega.fieldByName("SEQUENCIAL_LOCAL_ENTREGA").asFloat() == chave.asFloat()) {
      mostraLocalEntrega(true);
      return;
    }
  mostraLocalEntrega(false);
}

void TF_DigitacaoPedidoDetalhe::B_Local_EntregaClick() {
  if (val("CODIGO_CLIENTE").isNull()) {
    ui::prompts().warning(QString::fromUtf8("É necessário informar o Cliente!"));
    if (DBEdit4->isEnabled() && DBEdit4->isVisible()) DBEdit4->setFocus();
    else Panel_AgenteCliente->setFocus();
    // Leaves the handler by exception, once the focus is where the customer can be entered.
    throw ui::Abort();
  }
  ui_.DBLookupComboBox2->setFocus();
  const db::Value v = pesquisa(QStringLiteral("Local de Entrega"), QString::fromUtf8(sql::kPesquisaLocaisEntrega), 1, 1,
                               3, {{"CODIGO_CLIENTE", val("CODIGO_CLIENTE")}});
  // Nothing chosen: return before the order is put in edit.
  if (v.isNull()) return;
  if (!editando() && !inserindo()) pedido().edit();
  setVal("SEQUENCIAL_LOCAL_ENTREGA", v);
  Q_LocalEntrega.close();
  Q_LocalEntrega.paramByName("CODIGO_CLIENTE").setValue(val("CODIGO_CLIENTE"));
  Q_LocalEntrega.paramByName("SEQUENCIAL_LOCAL_ENTREGA").setValue(v);
  Q_LocalEntrega.paramByName("LOCAL_ENTREGA").setValue(db::Value(1));
  Q_LocalEntrega.open();
  // Needs both the new key in the order and the reopened list, since it matches one against the
  // other.
  DBLookupComboBox2Exit();
}

}  // namespace varno::orders
