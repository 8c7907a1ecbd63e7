/*
 * Decides whether a customer's order may go on a manifest, involving a person only when there is a
 * debt. One query yields the earliest debt or nothing. With nothing, the session user is recorded
 * at once; otherwise the operator must answer yes and somebody must then log in with the
 * permission to release the customer. The caller's record is filled on these two accepting paths,
 * with the time read from the server at that moment.
 */
#include "common/ClienteInadimplente.h"

#include <QLineEdit>
#include <memory>

#include "common/RotinasBanco.h"
#include "common/U_Login_Confirmacao.h"
#include "platform/db/Query.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Prompts.h"

namespace varno::common {

namespace {

// Overdue titles (due before today) and unsettled returned cheques (whatever their due
// date) of the customer at the company, earliest first.
const char* const kSqlDebitos = R"SQL(SELECT DEBITO.* FROM (
SELECT TITULO.CODIGO_CLIENTE, CLIENTE.RAZAO_SOCIAL, TITULO.NUMERO_TITULO DOCUMENTO,
       TITULO.DATA_VENCIMENTO, TITULO.VALOR
  FROM VARNO_FIN.TITULO_RECEBER TITULO, VARNO_FIN.ESPECIE_COBRANCA ESPECIE, VARNO_FIN.CLIENTE CLIENTE,
       VARNO_VEN.PARAMETROS PARAMETROS
 WHERE TITULO.ID_ESPECIE_COBRANCA = ESPECIE.ID_ESPECIE_COBRANCA
   AND TITULO.CODIGO_CLIENTE = CLIENTE.CODIGO_CLIENTE
   AND PARAMETROS.CODIGO_EMPRESA = TITULO.CODIGO_EMPRESA_LOCAL
   AND PARAMETROS.VALIDA_CLIENTE_DEV_ROMANEIO = 1
   AND ESPECIE.TIPO IN ('CO', 'CA')
   AND TITULO.DATA_BAIXA IS NULL
   AND TITULO.DATA_VENCIMENTO < TRUNC(SYSDATE)
   AND TITULO.CODIGO_EMPRESA_LOCAL = :CODIGO_EMPRESA
   AND TITULO.CODIGO_CLIENTE = :CODIGO_CLIENTE
UNION
SELECT CHEQUE.CODIGO_CLIENTE, CLIENTE.RAZAO_SOCIAL, TO_CHAR(CHEQUE.NUMERO_CHEQUE) DOCUMENTO,
       CHEQUE.VENCIMENTO DATA_VENCIMENTO, CHEQUE.VALOR
  FROM VARNO_FIN.CHEQUE_PRE CHEQUE, VARNO_FIN.CLIENTE CLIENTE, VARNO_VEN.PARAMETROS PARAMETROS
 WHERE CHEQUE.CODIGO_CLIENTE = CLIENTE.CODIGO_CLIENTE
   AND PARAMETROS.CODIGO_EMPRESA = CHEQUE.CODIGO_EMPRESA_LOCAL
   AND PARAMETROS.VALIDA_CLIENTE_DEV_ROMANEIO = 1
   AND CHEQUE.DATA_BAIXA IS NULL
   AND CHEQUE.CODIGO_EMPRESA_LOCAL = :CODIGO_EMPRESA
   AND CHEQUE.CODIGO_CLIENTE = :CODIGO_CLIENTE
   AND EXISTS (SELECT 1 FROM VARNO_FIN.MOVIMENTO_CHEQUE_PRE MOVIMENTO, VARNO_FIN.MOTIVO_DEVOLUCAO MOTIVO
                WHERE MOVIMENTO.SEQUENCIAL_CHEQUE_PRE = CHEQUE.SEQUENCIAL_CHEQUE_PRE
                  AND MOVIMENTO.TIPO = 2
                  AND MOVIMENTO.CODIGO_MOTIVO_DEVOLUCAO = MOTIVO.CODIGO_MOTIVO_DEVOLUCAO)
) DEBITO
 ORDER BY DEBITO.DATA_VENCIMENTO)SQL";

}  // namespace

std::optional<DebitoCliente> DebitoVencidoCliente(double codigoCliente, double codigoEmpresa) {
  // The rows come sorted by due date, so reading the first is enough. An empty result covers two
  // cases alike: a customer without debts, and a company whose VALIDA_CLIENTE_DEV_ROMANEIO is not
  // 1, because both halves of the UNION require that parameter.
  return db::withQuery([&](db::Query& q) -> std::optional<DebitoCliente> {
    q.sql() = kSqlDebitos;
    q.paramByName("CODIGO_EMPRESA").setAsFloat(codigoEmpresa);
    q.paramByName("CODIGO_CLIENTE").setAsFloat(codigoCliente);
    q.open();
    if (q.isEmpty()) return std::nullopt;
    DebitoCliente d;
    // Converted through an integer because QString::number on a double keeps six significant
    // digits: 1234567 would appear as 1.23457e+06 in the question.
    d.codigo = QString::number(static_cast<qlonglong>(q.fieldByName("CODIGO_CLIENTE").asFloat()));
    d.razao = QString::fromStdString(q.fieldByName("RAZAO_SOCIAL").asString());
    d.vencimento = q.fieldByName("DATA_VENCIMENTO").asDateTime();
    return d;
  });
}

QString PerguntaClienteInadimplente(const DebitoCliente& d) {
  return QStringLiteral("O cliente \"") + d.codigo + QStringLiteral(" - ") + d.razao +
         QStringLiteral("\" possui título vencido desde ") + QString::fromStdString(d.vencimento.format("dd/mm/yyyy")) +
         QStringLiteral(". Confirma a inclusão deste pedido no Romaneio?");
}

bool validaClienteInadimplenteRomaneio(QWidget* dono, double codigoCliente, double codigoEmpresa,
                                       InclusaoRomaneio& inclusao) {
  const std::optional<DebitoCliente> d = DebitoVencidoCliente(codigoCliente, codigoEmpresa);
  if (!d) {
    inclusao.usuario = QString::fromStdString(RetornaUsuario());
    inclusao.data = RetornaDataHoraServidor();
    return true;
  }
  if (ui::prompts().message(ui::MsgKind::Confirmation, PerguntaClienteInadimplente(*d), ui::MsgButtons::YesNo,
                            QStringLiteral(".:Aviso:.")) != ui::mrYes)
    return false;
  std::unique_ptr<TF_Login_Confirmacao> dlg(new TF_Login_Confirmacao(dono));
  F_Login_Confirmacao = dlg.get();
  // Declared after dlg, so it is destroyed first on every way out, by return or by exception: the
  // dialog is deleted while the global still points to it, and the global is cleared last. Holding
  // dlg by reference lets reset() empty it, which leaves dlg's own destructor nothing to delete.
  struct Libera {
    std::unique_ptr<TF_Login_Confirmacao>& d;
    ~Libera() {
      d.reset();
      F_Login_Confirmacao = nullptr;
    }
  } libera{dlg};
  try {
    dlg->showModal();
  } catch (const ui::Abort&) {
    // An Abort passes through unchanged; the handler below turns other standard exceptions from
    // showModal into one.
    throw;
  } catch (const std::exception&) {
    throw ui::Abort();
  }
  // Tested before the permission, since without a login there is no user to ask it about. This
  // refusal shows no message.
  if (!dlg->conectou) return false;
  if (!dlg->permiteClienteDevRomaneio()) {
    ui::prompts().message(ui::MsgKind::Error,
                          QStringLiteral("O usuário informado não possue permissão para incluir Cliente Inadimplente "
                                         "na Montagem de Romaneio!"),
                          ui::MsgButtons::Ok, QStringLiteral(".:Aviso:."));
    return false;
  }
  // The text is copied out here because the dialog and its edit are gone once the function
  // returns.
  inclusao.usuario = dlg->Usuario->text();
  inclusao.data = RetornaDataHoraServidor();
  return true;
}

}  // namespace varno::common
