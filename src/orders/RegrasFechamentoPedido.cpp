/*
 * Decides, from values already read, whether an order meets its minimum, may be reopened or
 * enabled by hand, and how its discount fields look. Each function returns a verdict, a refusal or
 * a plan and leaves the showing and writing to the caller. An empty optional means only that the
 * check raises no objection. Refusals are tested in a fixed order and the first one wins, so
 * moving a test changes the message the user reads.
 */
#include "orders/RegrasFechamentoPedido.h"

#include <cfenv>
#include <cmath>

#include "platform/db/Format.h"

namespace varno::orders {

namespace {
QString textoEspecie(const db::Value& especie) {
  if (especie.isNull()) return QString();
  try {
    // A whole number prints without decimals, so 3.0 reads "3" in the message. A value that does
    // not convert, or has a fraction, falls through to its own text.
    const double v = especie.asFloat();
    if (v == std::floor(v)) return QString::number(static_cast<long long>(v));
  } catch (...) {
  }
  return QString::fromStdString(especie.asString());
}
}  // namespace

QString MensagemValorMinimoEspecie(double minimo, const db::Value& especie) {
  return QString::fromUtf8("O Valor do pedido está abaixo do valor mínimo ( ") +
         QString::fromStdString(db::formatFloat("##,###,##0.00", minimo)) +
         QString::fromUtf8(" ) para a Espécie Pagamento ( ") + textoEspecie(especie) + " )!";
}

QString PerguntaValorMinimoEspecieAoSair(double minimo, const db::Value& especie) {
  // Cancel deletes the items: the user must know before choosing it.
  return MensagemValorMinimoEspecie(minimo, especie) + "\r" +
         QString::fromUtf8("Deseja continuar digitando o pedido?") + "\r" +
         QString::fromUtf8("(Cancelar exclui os itens do pedido.)");
}

VerdictoMinimo VerificaValorMinimoEspecie(const ValorMinimoEspecie& v) {
  if (v.especiesCliente != 0) return VerdictoMinimo::NaoSeAplica;
  // Shipped items without quantity make the check apply even with no minimum row or no items, but
  // the next test then never answers Abaixo, so the result is Atendido.
  const bool aplica = !((!v.especieEncontrada || !v.temItens) && v.itensExpedidosSemQuantidade == 0);
  if (!aplica) return VerdictoMinimo::NaoSeAplica;
  // A total equal to the minimum passes: with 1000.00 as minimum, 999.99 is below and 1000.00 is
  // met.
  if (v.minimo > v.valorTotal && v.itensExpedidosSemQuantidade == 0 && v.gravandoOuFechando)
    return VerdictoMinimo::Abaixo;
  return VerdictoMinimo::Atendido;
}

double QuantidadePrevistaAposFechamento(double totalItens) {
  // nearbyint follows the thread's rounding mode, so the mode is set for this one call and put
  // back for other code. With ties to even, 2.5 gives 2 and 3.5 gives 4.
  const int antes = std::fegetround();
  std::fesetround(FE_TONEAREST);
  const double r = std::nearbyint(totalItens);
  std::fesetround(antes);
  return r;
}

bool QuantidadePrevistaNaoAtingida(double prevista, double totalItens) { return prevista > totalItens; }

std::optional<RecusaPedido> VerificaReabertura(const Reabertura& r) {
  using ui::MsgKind;
  if (!r.permissao)
    return recusa(MsgKind::Warning, QString::fromUtf8("Atenção! Usuário sem permissão para Reabrir pedido. Verifique!"));
  if (r.especieCartao && r.cartaoEnviado) return recusa(MsgKind::Warning, QString::fromUtf8(kMsgCartaoEnviado));
  if (r.ordemTransferencia)
    return recusa(MsgKind::Error, QString::fromUtf8("Operação não permitida! O Pedido ") + r.numeroPedido +
                                      QString::fromUtf8(" é proveniente de uma transferência e não pode ser "
                                                        "alterado nesta tela."));
  // A sealed manifest does not hold back an order under re-invoicing.
  if (!r.refaturamento && r.romaneioLacrado)
    return recusa(MsgKind::Error, QString::fromUtf8("Operação não permitida! O Pedido ") + r.numeroPedido +
                                      QString::fromUtf8(" já teve seu romaneio encerrado ao receber o lacre."));
  return std::nullopt;
}

std::optional<RecusaPedido> VerificaConfirmacaoHabilitacao(const Habilitacao& h) {
  // No refusal here is not an approval: without an accepted second login the caller must still
  // look at confirmado.
  if (!h.confirmado) return std::nullopt;
  if (h.usuarioConfirmacao.trimmed().compare(h.usuarioSessao.trimmed(), Qt::CaseInsensitive) == 0 ||
      !h.permissaoConfirmacao)
    return recusa(ui::MsgKind::Warning, QString::fromUtf8(kMsgConfirmacaoMesmoUsuario));
  return std::nullopt;
}

std::optional<RecusaPedido> RecusaSituacaoHabilitacao(const QString& situacaoSintegra, const QString& textoSituacao) {
  const QString s = situacaoSintegra.trimmed();
  if (s == QLatin1String("B") || s == QLatin1String("H") || s == QLatin1String("F"))
    return recusa(ui::MsgKind::Warning, QString::fromUtf8(kMsgSituacaoNaoHabilita) + textoSituacao);
  return std::nullopt;
}

bool SuframaValido(const db::Value& suframa, const db::Value& emissao, const db::Value& validade) {
  if (suframa.isNull() || QString::fromStdString(suframa.asString()).trimmed().isEmpty()) return false;
  if (emissao.isNull() || validade.isNull()) return false;
  // Both sides lose their time of day, so a validity on the issue day itself still counts.
  return emissao.asDateTime().date() <= validade.asDateTime().date();
}

PlanoDescontos PlanejaDescontos(const DadosDescontos& d) {
  PlanoDescontos p;
  const bool especialPermitido = d.clientePermiteEspecial == 1 && d.agenteEspecial == 1;
  if (d.agentePromocional != 1 && d.promocional <= 0 && d.agenteConcedido != 1 && d.financeiro <= 0 &&
      !d.suframaValido && !especialPermitido)
    return p;
  p.abaVisivel = true;
  auto escreve = [&](CampoDesconto& c, double v) {
    // For an invoiced order valor stays empty, which means nothing to write; an empty valor
    // differs from a valor of 0, which clears the discount.
    if (!d.faturado) c.valor = v;
  };
  // promotional
  if (d.suframaValido) {
    p.promocional.visivel = true;
    p.promocional.habilitado = false;
    p.promocional.nota = true;
    escreve(p.promocional, d.aliquotaSuframa);
  } else if (d.agentePromocional != 1) {
    p.promocional.visivel = false;
    escreve(p.promocional, 0);
  } else {
    p.promocional.visivel = true;
    p.promocional.habilitado = true;
  }
  // A discount from the conditions overrides the choice above: it is shown and locked whatever the
  // agent's flag. With a SUFRAMA rate of 7 and a promotional condition of 5, the value is 5 and
  // the note stays on.
  if (d.promocional > 0) {
    escreve(p.promocional, d.promocional);
    p.promocional.visivel = true;
    p.promocional.habilitado = false;
  }
  // financial
  if (d.agenteConcedido != 1) {
    p.financeiro.visivel = false;
    // The hidden field is also zeroed, so no discount the user cannot see stays on the order.
    escreve(p.financeiro, 0);
  } else {
    p.financeiro.visivel = true;
  }
  if (d.financeiro > 0) {
    escreve(p.financeiro, d.financeiro);
    p.financeiro.visivel = true;
    p.financeiro.habilitado = false;
  }
  // special
  if (!especialPermitido) {
    p.especial.visivel = false;
    escreve(p.especial, 0);
  } else {
    p.especial.visivel = true;
  }
  if (d.especial > 0) {
    escreve(p.especial, d.especial);
    p.especial.visivel = true;
    p.especial.habilitado = false;
  }
  return p;
}

}  // namespace varno::orders
