// Statements of the order moves between manifests, in the server's dialect.
#include "manifests/U_MovimentoPedido_Sql.h"

namespace varno::manifests::sql {

const char* const kEstadoPedido = R"SQL(SELECT P.NUMERO_PEDIDO, NVL(P.SEQUENCIAL_ROMANEIO, 0) SEQUENCIAL_ROMANEIO, P.SITUACAO,
       CASE WHEN EXISTS (SELECT 1 FROM VARNO_VEN.ITEM_PEDIDO I
                          WHERE I.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO AND NVL(I.QUANTIDADE_EXPEDIDO, 0) > 0)
            THEN 1 ELSE 0 END ITENS_EXPEDIDOS,
       CASE WHEN EXISTS (SELECT 1 FROM VARNO_VEN.ITEM_PEDIDO I, VARNO_VEN.ITEM_PEDIDO_LOTE L
                          WHERE I.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO
                            AND L.SEQUENCIAL_ITEM_PEDIDO = I.SEQUENCIAL_ITEM_PEDIDO)
            THEN 1 ELSE 0 END LOTES
  FROM VARNO_VEN.PEDIDO P
 WHERE P.SEQUENCIAL_PEDIDO = :P)SQL";

// Invoiced as the manifest list counts it: an outgoing invoice on the manifest (when it has no
// master) or on a transshipment child, other than a re-delivery's sent on it, or a finished
// delivery-control row of it with an invoice. The orders with items still without an invoice are
// counted as the list counts them too: none left means the whole manifest is invoiced.
const char* const kEstadoRomaneio = R"SQL(SELECT NVL(R.SITUACAO, 'A') SITUACAO, NVL(R.LIBERADO, 0) LIBERADO, NVL(R.EXPEDIDO, 0) EXPEDIDO,
       CASE WHEN R.NUMERO_LACRE IS NULL THEN 0 ELSE 1 END LACRADO,
       CASE WHEN (R.SEQUENCIAL_ROMANEIO_MESTRE IS NULL
                  AND EXISTS (SELECT 1 FROM VARNO_MAT.NOTA_SAIDA NS
                               WHERE NS.SEQUENCIAL_ROMANEIO = R.SEQUENCIAL_ROMANEIO
                                 AND NOT EXISTS (SELECT 1 FROM VARNO_VEN.PEDIDO PR, VARNO_VEN.CONTROLE_PEDIDO_ENTREGAS CE
                                                  WHERE PR.SEQUENCIAL_PEDIDO = NS.SEQUENCIAL_PEDIDO
                                                    AND NVL(PR.REENTREGA, 0) = 1
                                                    AND CE.SEQUENCIAL_PEDIDO = PR.SEQUENCIAL_PEDIDO
                                                    AND CE.SEQUENCIAL_ROMANEIO_REENTREGA = R.SEQUENCIAL_ROMANEIO)))
              OR EXISTS (SELECT 1 FROM VARNO_VEN.ROMANEIO RT, VARNO_MAT.NOTA_SAIDA NS
                          WHERE RT.SEQUENCIAL_ROMANEIO_MESTRE = R.SEQUENCIAL_ROMANEIO
                            AND NS.SEQUENCIAL_ROMANEIO = RT.SEQUENCIAL_ROMANEIO
                            AND NOT EXISTS (SELECT 1 FROM VARNO_VEN.PEDIDO PR, VARNO_VEN.CONTROLE_PEDIDO_ENTREGAS CE
                                             WHERE PR.SEQUENCIAL_PEDIDO = NS.SEQUENCIAL_PEDIDO
                                               AND NVL(PR.REENTREGA, 0) = 1
                                               AND CE.SEQUENCIAL_PEDIDO = PR.SEQUENCIAL_PEDIDO
                                               AND CE.SEQUENCIAL_ROMANEIO_REENTREGA = R.SEQUENCIAL_ROMANEIO))
              OR EXISTS (SELECT 1 FROM VARNO_VEN.CONTROLE_PEDIDO_ENTREGAS CE, VARNO_MAT.NOTA_SAIDA NS
                          WHERE (CE.SEQUENCIAL_ROMANEIO = R.SEQUENCIAL_ROMANEIO
                                 OR CE.SEQUENCIAL_ROMANEIO_REENTREGA = R.SEQUENCIAL_ROMANEIO)
                            AND CE.SITUACAO = 'F'
                            AND NS.SEQUENCIAL_PEDIDO = CE.SEQUENCIAL_PEDIDO)
            THEN 1 ELSE 0 END FATURADO,
       (SELECT COUNT(*) FROM VARNO_VEN.PEDIDO PF
         WHERE PF.SEQUENCIAL_ROMANEIO = R.SEQUENCIAL_ROMANEIO
           AND EXISTS (SELECT 1 FROM VARNO_VEN.ITEM_PEDIDO IT
                        WHERE IT.SEQUENCIAL_PEDIDO = PF.SEQUENCIAL_PEDIDO AND NVL(IT.ROTULO, ' ') <> 'CANCELADO')
           AND NOT EXISTS (SELECT 1 FROM VARNO_MAT.NOTA_SAIDA NF
                            WHERE NF.SEQUENCIAL_PEDIDO = PF.SEQUENCIAL_PEDIDO)) PEDIDOS_SEM_FATURAR
  FROM VARNO_VEN.ROMANEIO R
 WHERE R.SEQUENCIAL_ROMANEIO = :R)SQL";

}  // namespace varno::manifests::sql
