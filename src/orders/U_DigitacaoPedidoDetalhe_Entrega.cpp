// The order editor's delivery place and freight mode.
#include "orders/U_DigitacaoPedidoDetalhe_Interno.h"

namespace varno::orders {

using namespace detalhe;

void TF_DigitacaoPedidoDetalhe::abreLocalEntrega() {
  const bool principal = val("SEQUENCIAL_LOCAL_ENTREGA").isNull();
  Q_LocalEntrega.close();
  Q_LocalEntrega.paramByName("CODIGO_CLIENTE").setValue(val("CODIGO_CLIENTE"));
  Q_LocalEntrega.paramByName("SEQUENCIAL_LOCAL_ENTREGA").setValue(db::Value(0));
  Q_LocalEntrega.paramByName("LOCAL_ENTREGA").setValue(db::Value(principal ? 0 : 1));
  Q_LocalEntrega.open();
  ui_.check_enderecoprincipal->setChecked(principal);
  ui_.check_outro->setChecked(!principal);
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
  if (Q_ModalidadePadrao.isEmpty() || !inserindo()) return;
  Q_ModalidadePadrao.first();
  setVal("CODIGO_MODALIDADE_FRETE", Q_ModalidadePadrao.fieldByName("CODIGO_MODALIDADE_FRETE").value());
  dblkModalidadeFreteCloseUp();
  if (!(!ui_.chkCobrarFrete->isEnabled() && !ui_.chkCobrarFrete->canModify()))
    setVal("COBRAR_FRETE_VENDA",
           db::Value(Q_ModalidadePadrao.fieldByName("COBRAR_FRETE_VENDA").asFloat() == 1 ? 1 : 0));
}

void TF_DigitacaoPedidoDetalhe::dblkModalidadeFreteCloseUp() {
  const db::Value m = val("CODIGO_MODALIDADE_FRETE");
  const double mod = m.asFloat();
  if (!m.isNull() && mod != 0 && mod != 3) {
    ui_.chkCobrarFrete->setChecked(false);
    if (pedido().isEditing()) setVal("COBRAR_FRETE_VENDA", db::Value(0));
    ui_.chkCobrarFrete->setEnabled(false);
  } else if (val("FECHADO").asFloat() == 0) {
    ui_.chkCobrarFrete->setEnabled(true);
  }
  cxDBCheckBox1PropertiesChange();
}

void TF_DigitacaoPedidoDetalhe::cxDBCheckBox1PropertiesChange() {
  QPalette p = ui_.edtValorFrete->palette();
  if (val("COBRAR_FRETE_VENDA").asFloat() != 1) {
    ui_.edtValorFrete->setReadOnly(true);
    p.setColor(QPalette::Base, palette().color(QPalette::Button));
    if (pedido().isEditing() && val("VALOR_FRETE").asFloat() > 0) setVal("VALOR_FRETE", db::Value(0));
  } else if (val("FECHADO").asFloat() == 0) {
    ui_.edtValorFrete->setReadOnly(false);
    p.setColor(QPalette::Base, Qt::white);
  }
  ui_.edtValorFrete->setPalette(p);
}

}  // namespace varno::orders
