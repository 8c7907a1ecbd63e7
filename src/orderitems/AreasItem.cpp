// Installs the separately built parts of the item entry screen.
#include "orderitems/AreasItem.h"

#include "orderitems/EstoqueVenda.h"
#include "orderitems/ExportacaoItem.h"
#include "orderitems/U_CriterioExpedicao.h"
#include "orderitems/U_ReservaCaixaPalete.h"

namespace varno::orderitems {

void instalaAreasItem(TF_DigitacaoPedidoDetalheProduto& tela) {
  new EstoqueVenda(tela);
  new CriteriosItem(tela);
  new ReservasItem(tela);
  new ExportacaoItem(tela);
}

}  // namespace varno::orderitems
