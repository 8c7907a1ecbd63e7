// The order editor's customer credit group: the credit situation, the order, day and credit
// limits, the chain's figures, the credit supplier's logo and the credit request.
#include "orders/U_DigitacaoPedidoDetalhe_Interno.h"

namespace varno::orders {

using namespace detalhe;

// The credit panel's buttons, to their handlers.
void TF_DigitacaoPedidoDetalhe::ligaCredito() {
  ui::connectGuarded(ui_.btnAtualizaLimiteCredito, &QPushButton::clicked, this,
                     [this](bool) { btnAtualizaLimiteCreditoClick(); });
  ui::connectGuarded(ui_.B_SolicitaCredito, &QPushButton::clicked, this, [this](bool) { B_SolicitaCreditoClick(); });
}

// Reads isHidden rather than isVisible, so the result follows the explicit show and hide calls
// even while the form itself is not on screen. Call it again after changing the visibility of the
// request button, the payment panel or the due-date panel.
void TF_DigitacaoPedidoDetalhe::ajustaPainelSituacaoCliente() {
  // The panel's heights follow the request button and the payment and due-date panels, never
  // below what their rows need at this screen's font (or the figures are drawn over each other).
  const AlturasPainelCliente a =
      AlturasPainelSituacaoCliente(!ui_.B_SolicitaCredito->isHidden(), ui_.B_SolicitaCredito->sizeHint().height());
  // The content's own minimum wins over the computed height: with altura 40 and a minimum hint of
  // 52 the panel is fixed at 52. Both old limits are lifted first, so a height from an earlier
  // call does not carry over.
  auto fixa = [](QWidget* w, int altura) {
    w->setMinimumHeight(0);
    w->setMaximumHeight(QWIDGETSIZE_MAX);
    w->setFixedHeight(std::max(altura, w->minimumSizeHint().height()));
  };
  fixa(ui_.pnlVencimentos, a.vencimentos);
  fixa(ui_.pnlSituacao, a.situacao);
  // Must come after both fixa calls: setFixedHeight also sets the maximum, so maximumHeight here
  // returns the height just given to pnlVencimentos.
  const int grupo = AlturaGrupoSituacaoCliente(!ui_.pnlSituacaoPagamento->isHidden(),
                                               ui_.pnlSituacaoPagamento->sizeHint().height(),
                                               !ui_.pnlVencimentos->isHidden(), ui_.pnlVencimentos->maximumHeight());
  ui_.gbSituacaoCliente->setMinimumHeight(0);
  // Only a minimum is set, so the layout may still make the group taller.
  ui_.gbSituacaoCliente->setMinimumHeight(std::max(grupo, ui_.gbSituacaoCliente->minimumSizeHint().height()));
}

// The customer's row of the order's entity code, for the order's company.
void TF_DigitacaoPedidoDetalhe::reabreCliente() {
  Q_Cliente.close();
  Q_Cliente.paramByName("CODIGO_ENTIDADE").setValue(val("CODIGO_ENTIDADE_CLIENTE"));
  Q_Cliente.paramByName("CODIGO_EMPRESA").setValue(val("CODIGO_EMPRESA"));
  Q_Cliente.open();
}

// Reloads the customer row first, then the credit row for it. The replicated variant also runs the
// history update beforehand, so that the query reads the refreshed figures.
void TF_DigitacaoPedidoDetalhe::atualizaCreditoCliente() {
  ajustaPainelSituacaoCliente();
  Q_Credito_Cliente.close();
  reabreCliente();
  // Q_Credito_Cliente was closed above and stays closed on this exit. The limit checks test
  // active() for this case and answer false.
  if (Q_Cliente.isEmpty() || Q_Cliente.fieldByName("CODIGO_CLIENTE").isNull()) return;
  const double cliente = Q_Cliente.fieldByName("CODIGO_CLIENTE").asFloat();
  const bool replicado = vUtilizaLimiteCreditoRpl.asFloat() == 1;
  // The text is chosen before the parameters are filled, because they are looked up by name in the
  // statement that is current at that moment.
  Q_Credito_Cliente.sql().setText(replicado ? sql::kCreditoClienteRPL : sql::kCreditoCliente);
  // Runs once per editor until btnAtualizaLimiteCreditoClick clears the flag, so later reloads of
  // the credit row do not repeat the update.
  if (replicado && !vExecutouAtualizacaoLimiteCredCliente && !txt(val("CODIGO_ENTIDADE_CLIENTE")).trimmed().isEmpty()) {
    // Up to three attempts a second apart. Each runs in a transaction of its own unless the
    // editor's save has one open: that one is joined and never committed here.
    for (int tentativa = 0; tentativa < 3; ++tentativa) {
      // A result of 1 ends the loop. Any other result is committed and tried again at once; the
      // wait happens only after an exception.
      try {
        db::Transacao t;
        const double atualizou = prcAtualizaHistCreditoCliente(cliente, val("CODIGO_EMPRESA").asFloat());
        t.commit();
        if (atualizou == 1) break;
      } catch (const ui::Abort&) {
        // An abort must end the whole operation and not count as a failed attempt. It also skips
        // the line that sets the flag, so the next call tries the update again.
        throw;
      } catch (const std::exception&) {
        // The error is dropped on purpose of the retry, and after the third one the credit row is
        // still read with the history as it stands. The wait blocks this thread; zero or less in
        // esperaTentativaMs turns it off.
        if (esperaTentativaMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(esperaTentativaMs));
      }
    }
    // Set even when all three attempts failed, so a failing update does not delay each later
    // reload.
    vExecutouAtualizacaoLimiteCredCliente = true;
  }
  // A parameter that the chosen statement lacks is skipped, which lets one list serve both texts.
  // The type is set explicitly so that a null value, such as an empty delivery date, still reaches
  // the query typed.
  auto par = [&](const char* nome, const db::Value& v, db::FieldType tipo) {
    if (db::Param* p = Q_Credito_Cliente.params().find(nome)) {
      p->setDataType(tipo);
      p->setValue(v);
    }
  };
  par("CODIGO_CLIENTE", db::Value(cliente), db::FieldType::Float);
  par("DATA_ENTREGA", val("DATA_ENTREGA"), db::FieldType::DateTime);
  par("SEQUENCIAL_CONDICAO_PAGAMENTO", db::Value(val("SEQUENCIAL_CONDICAO_PAGAMENTO").asFloat()), db::FieldType::Float);
  par("CODIGO_EMPRESA", db::Value(val("CODIGO_EMPRESA").asFloat()), db::FieldType::Float);
  par("SEQUENCIAL_CATEGORIA_PEDIDO", db::Value(val("SEQUENCIAL_CATEGORIA_PEDIDO").asFloat()), db::FieldType::Float);
  par("SEQUENCIAL_PEDIDO", db::Value(val("SEQUENCIAL_PEDIDO").asFloat()), db::FieldType::Float);
  Q_Credito_Cliente.open();
}

void TF_DigitacaoPedidoDetalhe::Q_Credito_ClienteAfterOpen(db::Dataset& d) {
  // Looked up with findField, so a column absent from the result is passed over instead of raising
  // an error.
  for (const char* n : {"VALOR_LIMITE_PEDIDO_REDE", "VALOR_LIMITE_PEDIDO", "VALOR_DEBITO_TOTAL", "VALOR_CREDITO_TOTAL",
                        "VALOR_DISPONIVEL", "VALOR_DISPONIVEL_EXIBICAO", "VALOR_DEBITO_FINANCEIRO",
                        "VALOR_TOLERANCIA_CTG", "VALOR_DEBITO_PEDIDOS_PENDENTES", "VALOR_DEBITO_PED_EXIBICAO"})
    if (db::Field* f = d.findField(n)) f->setDisplayFormat("#,###,###,##0.00");
  // Without a row there is nothing to read below, and the colours, buttons and logo stay as they
  // were.
  if (d.isEmpty()) return;
  // An outdated history shows its observation in red; a balance used up in red.
  QPalette obs = ui_.dbObsAtualizacaoLimiteCredito->palette();
  obs.setColor(QPalette::Text, d.fieldByName("SITUACAO_ATUALIZACAO").asFloat() != 0 ? QColor(Qt::black)
                                                                                     : QColor(Qt::red));
  ui_.dbObsAtualizacaoLimiteCredito->setPalette(obs);
  // A balance of exactly zero counts as used up: 0.00 is red, 0.01 is navy. Both labels are
  // coloured because exibeLimitesRede decides separately which of the two is shown.
  const bool semSaldo = d.fieldByName("VALOR_DISPONIVEL").asFloat() <= 0;
  for (ui::DbText* t : {ui_.dbSaldoC, ui_.dbSaldoR}) {
    QPalette p = t->palette();
    p.setColor(QPalette::WindowText, semSaldo ? QColor(Qt::red) : QColor(0, 0, 128));
    t->setPalette(p);
  }
  const bool fornecedor = d.fieldByName("FORMA_ANALISE_CREDITO").asFloat() == 2;
  if (fornecedor) {
    // Analysis by an outside credit supplier: its logo, no refresh and no request here.
    ui_.pnlLogoAnaliseCredito->show();
    ui_.dbObsAtualizacaoLimiteCredito->hide();
    ui_.btnAtualizaLimiteCredito->hide();
    ui_.B_SolicitaCredito->hide();
    mostraLogoAnaliseCredito(d.fieldByName("CODIGO_CLIENTE").value());
  } else {
    ui_.pnlLogoAnaliseCredito->hide();
    // Drops the logo left by a previously shown customer who was analysed by a supplier.
    Q_LogoAnaliseCredito.close();
    ui_.imgFoto->clear();
    const bool replicado = vUtilizaLimiteCreditoRpl.asFloat() == 1;
    ui_.dbObsAtualizacaoLimiteCredito->setVisible(replicado);
    ui_.btnAtualizaLimiteCredito->setVisible(replicado);
    ajustaBotaoSolicitaCredito();
  }
  // Needed again here although atualizaCreditoCliente already calls it before the query: the
  // branches above may have shown or hidden the request button, which changes the heights.
  ajustaPainelSituacaoCliente();
}

// Permission and visibility come from the same row but are independent. With
// ATIVAR_CONTROLE_ANALI_CREDITO at 1 and SOLICITAR_CREDITO at 0 the button is visible but
// disabled, and its tooltip gives the reason. No row hides it.
void TF_DigitacaoPedidoDetalhe::ajustaBotaoSolicitaCredito() {
  Q_ValidaBotaoSolicitaCredito.close();
  // The company comes from RetornaEmpresa, not from the order's CODIGO_EMPRESA used by the
  // customer and credit queries.
  Q_ValidaBotaoSolicitaCredito.paramByName("CODIGO_EMPRESA").setValue(common::RetornaEmpresa());
  Q_ValidaBotaoSolicitaCredito.open();
  const bool podeSolicitar = !Q_ValidaBotaoSolicitaCredito.isEmpty() &&
                             Q_ValidaBotaoSolicitaCredito.fieldByName("SOLICITAR_CREDITO").asFloat() == 1;
  // Never a button that does nothing: without the request screen it stays disabled.
  ui_.B_SolicitaCredito->setEnabled(podeSolicitar && static_cast<bool>(SolicitaCredito));
  ui_.B_SolicitaCredito->setToolTip(podeSolicitar
                                    ? QString::fromUtf8("Criar Solicitação de Crédito")
                                    : QString::fromUtf8("Você não possui permissão para Solicitar Crédito!"));
  ui_.B_SolicitaCredito->setVisible(!Q_ValidaBotaoSolicitaCredito.isEmpty() &&
                                Q_ValidaBotaoSolicitaCredito.fieldByName("ATIVAR_CONTROLE_ANALI_CREDITO").asFloat() ==
                                    1);
}

void TF_DigitacaoPedidoDetalhe::mostraLogoAnaliseCredito(const db::Value& codigoCliente) {
  Q_LogoAnaliseCredito.close();
  Q_LogoAnaliseCredito.paramByName("CODIGO_CLIENTE").setValue(codigoCliente);
  Q_LogoAnaliseCredito.open();
  // Cleared before the checks, so that a missing or unreadable picture cannot leave the previous
  // logo in place.
  ui_.imgFoto->clear();
  if (Q_LogoAnaliseCredito.isEmpty() || Q_LogoAnaliseCredito.fieldByName("SUPPLIER_LOGOTIPO").isNull()) return;
  // The string only carries the raw bytes. Its size is passed on explicitly because image data may
  // contain zero bytes.
  const std::string bytes = Q_LogoAnaliseCredito.fieldByName("SUPPLIER_LOGOTIPO").asString();
  QImage logo;
  // A picture that cannot be read leaves the panel empty; the figures are what matters.
  if (!logo.loadFromData(reinterpret_cast<const uchar*>(bytes.data()), static_cast<int>(bytes.size()))) return;
  // Fits the picture inside 160 by 48 without distortion: 400 by 100 becomes 160 by 40, and 100 by
  // 100 becomes 48 by 48.
  ui_.imgFoto->setPixmap(QPixmap::fromImage(logo.scaled(160, 48, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

bool TF_DigitacaoPedidoDetalhe::UltrapassouLimiteCredito(double valorPendente, bool atualizaItem) {
  if (txt(val("TIPO_ESPECIE_COBRANCA")) == "CT") return false;
  // Without replication the balance is read afresh on each call. With it, the open row is reused
  // until something reloads it.
  if (!Q_Credito_Cliente.active() || vUtilizaLimiteCreditoRpl.asFloat() != 1) atualizaCreditoCliente();
  // Without a customer row there is no credit situation to hold the amount against.
  if (!Q_Credito_Cliente.active() || Q_Credito_Cliente.isEmpty()) return false;
  const double disponivel = Q_Credito_Cliente.fieldByName("VALOR_DISPONIVEL").asFloat();
  // Records on the current item the balance this check was made against. The item is left in edit
  // state; posting it is up to the caller.
  if (atualizaItem && Q_Item_Pedido.active() && !Q_Item_Pedido.isEmpty()) {
    if (db::Field* f = Q_Item_Pedido.findField("LIMITE_CREDITO_CLIENTE")) {
      if (!Q_Item_Pedido.isEditing()) Q_Item_Pedido.edit();
      f->setValue(db::Value(disponivel));
    }
  }
  Q_Categoria.close();
  Q_Categoria.paramByName("SEQUENCIAL_CATEGORIA_PEDIDO").setValue(val("SEQUENCIAL_CATEGORIA_PEDIDO"));
  Q_Categoria.open();
  // A category that is not found counts as 0 for the blocking rule.
  const double bloqueioCategoria = Q_Categoria.isEmpty() ? 0 : Q_Categoria.fieldByName("BLOQUEIO_POR_LIMITE").asFloat();
  return ExcedeCredito(bloqueioCategoria, Q_Credito_Cliente.fieldByName("BLOQUEIO_LIMITE_CLIENTE").asFloat(),
                       valorPendente, disponivel);
}

bool TF_DigitacaoPedidoDetalhe::UltrapassouLimitePedido(double valorPendente) {
  if (txt(val("TIPO_ESPECIE_COBRANCA")) == "CT") return false;
  // An open credit row is enough here, with or without replication, unlike the balance check
  // above.
  if (!Q_Credito_Cliente.active()) atualizaCreditoCliente();
  if (!Q_Credito_Cliente.active() || Q_Credito_Cliente.isEmpty()) return false;
  // A limit that cannot be read is an error for the caller, never "no limit".
  const double limite = LimitePorPedido(Q_Credito_Cliente.fieldByName("VALOR_LIMITE_PEDIDO").asFloat(),
                                        Q_Credito_Cliente.fieldByName("VALOR_LIMITE_PEDIDO_REDE").asFloat());
  return ExcedeLimitePedido(limite, val("VALOR_TOTAL").asFloat(), valorPendente);
}

bool TF_DigitacaoPedidoDetalhe::UltrapassouLimiteDia(double valorPendente) {
  if (!Q_Credito_Cliente.active()) atualizaCreditoCliente();
  if (!Q_Credito_Cliente.active() || Q_Credito_Cliente.isEmpty()) return false;
  // Read once because it serves twice: as the LIMITE_REDE parameter of the day's query and in the
  // limit itself, which must agree.
  const double rede = Q_Credito_Cliente.fieldByName("VALOR_LIMITE_PEDIDO_REDE").asFloat();
  Q_Pedidos_Dia.close();
  Q_Pedidos_Dia.paramByName("P_CODIGO_CLIENTE").setValue(Q_Credito_Cliente.fieldByName("CODIGO_CLIENTE").value());
  Q_Pedidos_Dia.paramByName("P_SEQUENCIAL_PEDIDO").setValue(db::Value(val("SEQUENCIAL_PEDIDO").asFloat()));
  db::Param& emissao = Q_Pedidos_Dia.paramByName("P_DATA_EMISSAO");
  emissao.setDataType(db::FieldType::DateTime);
  // The time is cut off, so an order issued at 14:30 is passed with its day alone. A null date
  // stays null, which is why the type is set first.
  emissao.setValue(val("DATA_EMISSAO").isNull() ? db::Value() : db::Value(val("DATA_EMISSAO").asDateTime().date()));
  Q_Pedidos_Dia.paramByName("LIMITE_REDE").setValue(db::Value(rede));
  Q_Pedidos_Dia.open();
  const double limite =
      LimitePorPedido(Q_Credito_Cliente.fieldByName("VALOR_LIMITE_PEDIDO").asFloat(), rede);
  return ExcedeLimiteDia(limite, Q_Pedidos_Dia.fieldByName("VALOR_TOTAL").asFloat(), val("VALOR_TOTAL").asFloat(),
                         valorPendente);
}

// Relies on Q_Cliente being loaded for the current customer. The chain's figures need a CGC_MATRIZ
// and a customer not marked to ignore the head office limit; otherwise the customer's own figures
// are shown.
void TF_DigitacaoPedidoDetalhe::exibeLimitesRede() {
  const bool rede = Q_Cliente.active() && !Q_Cliente.isEmpty() && !Q_Cliente.fieldByName("CGC_MATRIZ").isNull() &&
                    Q_Cliente.fieldByName("IGNORAR_LIMITE_CREDITO_MATRIZ").asFloat() != 1;
  for (ui::DbText* t : {ui_.dbLimitePedidoR, ui_.dbLimiteCreditoR, ui_.dbTolLimiteCreditoR, ui_.dbDebitoR, ui_.dbSaldoR,
                        ui_.dbPedPendenteR})
    t->setVisible(rede);
  for (ui::DbText* t :
       {ui_.dbLimiteCreditoC, ui_.dbTolLimiteCreditoC, ui_.dbSaldoC, ui_.dbLimitePedidoC, ui_.dbPedPendenteC})
    t->setVisible(!rede);
  if (rede) {
    ckbDistribuicaoRede->setEnabled(!derivado());
  } else {
    // Written only while the order is being edited and the value is not already 0, so merely
    // displaying an order does not change it.
    if (pedido().isEditing() && val("DISTRIBUICAO_REDE").asFloat() != 0) setVal("DISTRIBUICAO_REDE", db::Value(0));
    ckbDistribuicaoRede->setEnabled(false);
  }
}

void TF_DigitacaoPedidoDetalhe::B_SolicitaCreditoClick() {
  // Checked before the request screen is tried, so the user is told what is missing and the focus
  // goes to the customer field when it can take it.
  if (val("CODIGO_ENTIDADE_CLIENTE").isNull()) {
    ui::prompts().information(QString::fromUtf8("É Necessário Selecionar um Cliente Para Solicitar Crédito"));
    if (podeFocar(DBEdit4)) DBEdit4->setFocus();
    ui::silentAbort();
  }
  if (!SolicitaCredito) return;  // the button is disabled then
  SolicitaCredito(*this, val("CODIGO_CLIENTE").asFloat());
}

void TF_DigitacaoPedidoDetalhe::btnAtualizaLimiteCreditoClick() {
  // Any answer other than Yes, including closing the dialog, leaves everything untouched.
  if (ui::prompts().message(ui::MsgKind::Warning,
                            QString::fromUtf8("Deseja sincronizar os dados do cliente (Informações de Crédito) de "
                                              "acordo com a Matriz?"),
                            ui::MsgButtons::YesNo, QString::fromUtf8(".:: Atenção ::.")) != ui::mrYes)
    return;
  if (txt(val("CODIGO_CLIENTE")).trimmed().isEmpty()) {
    ui::prompts().message(ui::MsgKind::Warning,
                          QString::fromUtf8("É necessário informar o cliente para poder atualizar a Situação !!"),
                          ui::MsgButtons::Ok, QString::fromUtf8(".:: Advertência ::."));
    if (podeFocar(DBEdit4)) DBEdit4->setFocus();
    else Panel_AgenteCliente->setFocus();
    return;
  }
  // The first refresh skips this second question. Answering No keeps the flag set, so the call
  // below still rereads the figures but does not run the history update again.
  if (vExecutouAtualizacaoLimiteCredCliente &&
      ui::prompts().message(ui::MsgKind::Warning,
                            QString::fromUtf8("O cliente deste pedido já atualizou os dados recentemente. Deseja "
                                              "realmente atualizar os dados novamente?"),
                            ui::MsgButtons::YesNo, QString::fromUtf8(".:: Advertência ::.")) == ui::mrYes)
    vExecutouAtualizacaoLimiteCredCliente = false;
  atualizaCreditoCliente();
}

}  // namespace varno::orders
