// SQL of the order editor as the item components see it.
#include "orderitems/EditorItensPedido_Sql.h"

namespace varno::orderitems::sql {

const char* const QuantidadeItensPedido =
    "select /*PRG#4189*/ count(1) QTD_ITENS from VARNO_VEN.ITEM_PEDIDO where SEQUENCIAL_PEDIDO = "
    ":SEQUENCIAL_PEDIDO";

}  // namespace varno::orderitems::sql
