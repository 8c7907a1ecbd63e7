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
extern const char* const kInsereReservaCaixa;
extern const char* const kInsereReservaPallet;
}  // namespace varno::orderitems::sql
