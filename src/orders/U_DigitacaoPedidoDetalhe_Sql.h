#pragma once
// The order editor's statements.
namespace varno::orders::sql {

// The customer's credit situation from the customer package (direct mode); parameters
// CODIGO_CLIENTE, DATA_ENTREGA, SEQUENCIAL_CONDICAO_PAGAMENTO, CODIGO_EMPRESA, SEQUENCIAL_CATEGORIA_PEDIDO.
extern const char* const kCreditoCliente;
// The same columns from the customer's latest credit-history row (replicated mode); also
// SEQUENCIAL_PEDIDO, the order being viewed, whose value leaves the debt.
extern const char* const kCreditoClienteRPL;
// VALOR_TOTAL of the customer's (or chain's) other orders of the day.
extern const char* const kPedidosDia;

// The order's items (:SEQUENCIAL_PEDIDO), in their order.
extern const char* const kItensPedido;

// PESO_BRUTO: the sum of the order's item quantities.
extern const char* const kPesoPedido;

// The customer of an entity code: its entity, head office, limit kind, state, name for the company, XML order rule, whether it has sections, and whether its head office's limit is ignored.
extern const char* const kClienteEntidade;

// ID_ENTIDADE of an entity code.
extern const char* const kEntidade;

// The order category's limit block, approval, sub-operation, consignment note, auxiliary quantity and stock quota flags.
extern const char* const kCategoriaPedido;

// The customer's delivery places (all, or the one asked for) with district, city, postal code and state.
extern const char* const kLocaisEntrega;

// The freight modes the company's invoice version allows, the customer's or the company's default first, with the customer's charge flag.
extern const char* const kModalidadesFrete;

// SUPPLIER_LOGOTIPO of the customer's credit supplier.
extern const char* const kLogoAnaliseCredito;

// Whether the company controls credit analysis and the user may request credit.
extern const char* const kPermissaoSolicitaCredito;

// SITUACAO_PED (the status text), SITUACAO_PEDIDO and CONDICAO_PEDIDO of an order, derived from its items, value, invoice and manifest.
extern const char* const kSituacaoPedido;

// The order's redelivery bulletins, newest first, with manifest, reason, note, user and date.
extern const char* const kHistoricoReentrega;

// The agent's commission entries of the order, with the running TOTAL (credits less debits).
extern const char* const kComissaoPedido;

// The order's chain distribution rows.
extern const char* const kDistribuicaoRede;

// The user's agent: entity code, agent code, agent type, trade name and default sale form.
extern const char* const kAgenteDoUsuario;

// How many of the order's invoices the registry denied.
extern const char* const kNotaDenegada;

// The customer's collection species permitted under a payment condition (:CLIENTE,
// :SEQUENCIAL_CONDICAO_PAGAMENTO): id, description, default first.
extern const char* const kEspeciesCliente;

// The customer's state (:p_codigo_cliente).
extern const char* const kUfCliente;

// How many blocking-history rows found the consignment customer (:CODIGO_CLIENTE) inactive at the registry.
extern const char* const kRemessaNegativada;

// 1 when the category (:C) reserves the invoice number on the order.
extern const char* const kNumeracaoReservada;

// 1 when the user (:USUARIO) may release sale prices.
extern const char* const kPermiteLiberarPreco;

// How many current links join the agent (:REPRESENTANTE) to the customer entity
// (:ENTIDADE_CLIENTE); the region conditions are appended to it.
extern const char* const kClienteDoRepresentante;

// The agent's (:REPRESENTANTE) sales regions.
extern const char* const kRegioesDoRepresentante;

// The customer's (:CODIGO_CLIENTE) delivery places for the search dialog: place, address,
// number, district, city.
extern const char* const kPesquisaLocaisEntrega;

}  // namespace varno::orders::sql
