#pragma once
// SQL of the item screen's stock and FIFO campaign area, one text per statement.
namespace varno::orderitems::sql {

// DISPONIVEL_CAIXA, DISPONIVEL_PESO and UNIDADE_MEDIDA of a product code: the production balance of
// the company (:CODIGO_EMPRESA, :CODIGO_ALMOXARIFADO, :CODIGO_PRODUTO, :DATA_EMBARQUE).
extern const char* const EstoqueVendaProducao;
// The same from the commercial balance, which takes no company.
extern const char* const EstoqueVendaComercial;
// DISPONIVEL, DISPONIVEL_PESO and UNIDADE_MEDIDA: the sales quota of a product for the order's
// company, region, sector, day and campaign.
extern const char* const DisponibilidadeCota;
// How many campaigns of the issue day the agent, the price table and the product take part in.
extern const char* const OfertaCampanha;
// A count above 0 when the item's campaign runs on the issue day for the product.
extern const char* const CampanhaVigente;
// The campaign search: code, description and period of the product's campaigns of the issue day.
extern const char* const PesquisaCampanha;

}  // namespace varno::orderitems::sql
