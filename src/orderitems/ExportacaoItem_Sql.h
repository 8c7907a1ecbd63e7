#pragma once
// SQL of the item screen's export area, one text per statement.
namespace varno::orderitems::sql {

// The item's export references with their entry invoice, supplier and the invoice's quantity of
// the material (:SEQUENCIAL_ITEM_PEDIDO).
extern const char* const ReferenciasExportacao;
// The invoice search: entry invoices of the product's material bought for export with a balance
// left, not yet on this item (:CODIGO_PRODUTO, :SEQUENCIAL_ITEM_PEDIDO).
extern const char* const PesquisaNotasExportacao;
// NOTA_ENTRADA, DATA_ENTRADA, SERIE and FORNECEDOR of an entry invoice bought for export.
extern const char* const NotaExportacao;
// Stores an export reference.
extern const char* const InsereReferenciaExportacao;
// Writes an export reference by its key as read.
extern const char* const ModificaReferenciaExportacao;
// Deletes an export reference by its key as read.
extern const char* const ExcluiReferenciaExportacao;
// SUB_OPERACAO and VENDA_EXPORTACAO_INDIRETA of the order's category.
extern const char* const CategoriaExportacao;
// The stored item's average weight, else its product's net weight.
extern const char* const PesoMedioGravado;
// The item's exported quantity as stored, to three decimals (0 without references).
extern const char* const QuantidadeExportada;

}  // namespace varno::orderitems::sql
