#pragma once
// Statements of the order editor's customer credit situation.
namespace varno::orders::sql {

// The customer's credit situation from the customer package (direct mode); parameters
// CODIGO_CLIENTE, DATA_ENTREGA, SEQUENCIAL_CONDICAO_PAGAMENTO, CODIGO_EMPRESA, SEQUENCIAL_CATEGORIA_PEDIDO.
extern const char* const kCreditoCliente;
// The same columns from the customer's latest credit-history row (replicated mode); also
// SEQUENCIAL_PEDIDO, the order being viewed, whose value leaves the debt.
extern const char* const kCreditoClienteRPL;
// VALOR_TOTAL of the customer's (or chain's) other orders of the day.
extern const char* const kPedidosDia;

}  // namespace varno::orders::sql
