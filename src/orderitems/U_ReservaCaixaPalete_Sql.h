#pragma once
// SQL of the box and pallet reservations of an order item.
namespace varno::orderitems::sql {
// The item's pallet reservations with chamber, address and the pallet's units of the product.
extern const char* const kReservaPallet;
// The item's box reservations with chamber, address and pallet.
extern const char* const kReservaCaixa;
// TOTAL_RESERVA: pallet quantities reserved plus one per reserved box.
extern const char* const kTotalReserva;
// Boxes of the product free to reserve (without ORDER BY; kOrdemCaixas follows any condition).
extern const char* const kCandidatasCaixa;
extern const char* const kOrdemCaixas;
// Pallets of the product free to reserve, with their free units (same shape).
extern const char* const kCandidatosPallet;
extern const char* const kOrdemPallets;
// Locks the order of the item (as item saves do), so reservations of its items queue up.
extern const char* const kTravaPedidoDoItem;
// Locks one pallet (ID_PALLET): box and pallet reservations touching it, from any order, queue up.
extern const char* const kTravaPallet;
// SEQUENCIAL_PRODUTO of the item (SEQUENCIAL_ITEM_PEDIDO).
extern const char* const kProdutoDoItem;
// One box (ID_LOTE_ENTRADA) as a reservation finds it: NUMERO_CAIXA, ID_PALLET, CAIXA_RESERVADA and
// PALLET_RESERVADO (0/1, a live reservation of the box or of its pallet); no row when it is gone.
extern const char* const kEstadoCaixa;
// 1 when the pallet (ID_PALLET) has a live reservation, else 0.
extern const char* const kPalletReservado;
extern const char* const kInsereReservaCaixa;
extern const char* const kInsereReservaPallet;
}  // namespace varno::orderitems::sql
