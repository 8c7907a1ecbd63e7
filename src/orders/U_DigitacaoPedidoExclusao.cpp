#include "orders/U_DigitacaoPedidoExclusao.h"

#include "common/RotinasBanco.h"
#include "orders/U_DigitacaoPedidoDetalhe.h"
#include "platform/db/Query.h"
#include "platform/db/Transacao.h"

namespace varno::orders {


TRetornoPedido verificaPedidoTemRoteirizador(int codigoEmpresa, int pedido) {
  TRetornoPedido r;
  db::withQuery([&](db::Query& q) {
    q.sql() =
        "SELECT ID_RETORNO_ROTEIRIZADOR, ID_RETORNO_ROTEIRIZADOR_PEDIDO\n"
        "  FROM VARNO_VEN.RETORNO_ROTEIRIZADOR_PEDIDO\n"
        " WHERE SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO\n"
        "   AND CODIGO_EMPRESA = :CODIGO_EMPRESA";
    q.paramByName("SEQUENCIAL_PEDIDO").setValue(pedido);
    q.paramByName("CODIGO_EMPRESA").setValue(codigoEmpresa);
    q.open();
    if (!q.isEmpty()) {
      r.idRoteirizador = static_cast<int>(q.fieldByName("ID_RETORNO_ROTEIRIZADOR").asInteger());
      r.idRoteirizadorPedido = static_cast<int>(q.fieldByName("ID_RETORNO_ROTEIRIZADOR_PEDIDO").asInteger());
    }
  });
  return r;
}

void excluiPedidoRoteirizador(int codigoEmpresa, int idRoteirizadorPedido) {
  db::exec(
      "BEGIN\n"
      "  DELETE FROM VARNO_VEN.RETORNO_ROTEIRIZADOR_PEDIDO\n"
      "   WHERE ID_RETORNO_ROTEIRIZADOR_PEDIDO = :ID_RETORNO_ROTEIRIZADOR_PEDIDO\n"
      "     AND CODIGO_EMPRESA = :CODIGO_EMPRESA;\n"
      "  COMMIT;\n"
      "END;",
      {{"ID_RETORNO_ROTEIRIZADOR_PEDIDO", idRoteirizadorPedido}, {"CODIGO_EMPRESA", codigoEmpresa}});
}

void excluiPedido(int codigoEmpresa, int sequencialPedido) {
  // All or nothing, under the order's lock (the one item saves take): a failure half-way would
  // leave an order without its items.
  db::Transacao t;
  db::Connection& c = t.connection();
  const db::ParamValues chave{{"SEQUENCIAL_PEDIDO", sequencialPedido}, {"CODIGO_EMPRESA", codigoEmpresa}};
  const bool existe = !db::scalar(c,
                                  "SELECT 1 FROM VARNO_VEN.PEDIDO\n"
                                  " WHERE SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO\n"
                                  "   AND CODIGO_EMPRESA = :CODIGO_EMPRESA FOR UPDATE",
                                  chave)
                           .isNull();
  // Not an order of that company: nothing of another company's order is touched.
  if (!existe) return;
  db::exec(c, "DELETE FROM VARNO_VEN.ITEM_PEDIDO WHERE SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO",
           {{"SEQUENCIAL_PEDIDO", sequencialPedido}});
  db::exec(c, "DELETE FROM VARNO_VEN.PEDIDO_INTEGRACAO WHERE SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO",
           {{"SEQUENCIAL_PEDIDO", sequencialPedido}});
  db::exec(c,
           "DELETE FROM VARNO_VEN.PEDIDO\n"
           " WHERE SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO\n"
           "   AND CODIGO_EMPRESA = :CODIGO_EMPRESA",
           chave);
  t.commit();
}

void excluiIntegracao(int /*codigoEmpresa*/, int sequencialPedido) {
  db::exec(
      "BEGIN\n"
      "  DELETE FROM VARNO_VEN.PEDIDO_INTEGRACAO WHERE SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO;\n"
      "  COMMIT;\n"
      "END;",
      {{"SEQUENCIAL_PEDIDO", sequencialPedido}});
}

void Registra_Log_Varno(QString& log, const QString& action, const QString& form) {
  if (common::RetornaConfiguracao("ATIVA_LOG_AUDITORIA").asFloat() == 0) return;
  db::exec(
      // The server refuses a COMMIT inside a block that handles its own errors, so
      // the insert gets the handler and the commit follows it.
      "BEGIN\n"
      "  BEGIN\n"
      "    INSERT INTO VARNO.LOG_VARNO (USUARIO, DATA, FORM, ACTION, OBSERVACAO)\n"
      "    VALUES (USER, SYSDATE, :FORM, :ACTION, :OBSERVACAO);\n"
      "  EXCEPTION\n"
      "    WHEN OTHERS THEN\n"
      "      NULL;\n"
      "  END;\n"
      "  COMMIT;\n"
      "END;",
      {{"FORM", form.toStdString()}, {"ACTION", action.toStdString()}, {"OBSERVACAO", log.toStdString()}});
  log.clear();
}

// The switch is the editor's own, so the editor shown next reads it.
void visualizaPedido(bool ativa) { TF_DigitacaoPedidoDetalhe::VisualizaPedido = ativa; }
bool pedidoSomenteVisualizacao() { return TF_DigitacaoPedidoDetalhe::VisualizaPedido; }

}  // namespace varno::orders
