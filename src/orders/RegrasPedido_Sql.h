#pragma once
// Statements of the order header's save rules, registry status and customer limits.
namespace varno::orders::sql {

// Items of the order with their tax group and whether the group has a row for the category and
// destination (TEM_GRUPO 1/0): CODIGO_PRODUTO, DESCRICAO, CODIGO_GRUPO_ICMS, TEM_GRUPO.
extern const char* const kItensGrupoIcms;
// The customer's entity address: CEP, ID_CIDADE, DESCRICAO, CODIGO_MUNICIPIO_IBGE (no row: no entity).
extern const char* const kEnderecoEntidadeCliente;
// The customer row's address: CEP, ID_CIDADE, DESCRICAO, CODIGO_MUNICIPIO_IBGE.
extern const char* const kEnderecoCliente;
// MOTIVO of another order's reservation of a series and number (no row: free).
extern const char* const kReservaDeOutroPedido;
// Inserts the order's reservation.
extern const char* const kInsereReserva;
// 1 when the region exists (and, with :TODAS 0, is linked to the session user).
extern const char* const kRegiaoPermitida;
// ID_EQUIPE_VENDA, DESCRICAO of a team the session user belongs to (by its code).
extern const char* const kEquipeDoUsuario;
// 1 when the agent (entity code) is a member of the team (code) and the user is in that team.
extern const char* const kAgenteDaEquipe;
// The first other open order of the customer for the same delivery day: DATA_ENTREGA, DATA_DIGITACAO.
extern const char* const kPedidoDuplicado;
// TIPO, TIPO_MOTIVO of the customer's latest blocking-history row (no row: never blocked).
extern const char* const kUltimoBloqueio;
// SEQUENCIAL_TABELA_PRECO of a table number (:DESCENTRALIZADA 1 restricts to :CODIGO_EMPRESA).
extern const char* const kChaveTabelaPreco;
// SITUACAO of the price table's latest occurrence.
extern const char* const kSituacaoTabelaPreco;
// 1 when the table is the agent's or the customer's.
extern const char* const kTabelaDoAgenteOuCliente;
// 1 when the condition is authorised for the customer's situation and has instalments.
extern const char* const kCondicaoDoCliente;
// 1 when the condition suits the price table of the number.
extern const char* const kCondicaoDaTabela;
// 1 when the species is the customer's (or, with :DO_AGENTE 1, the agent's) and allowed with the condition.
extern const char* const kEspecieDoCliente;
extern const char* const kEspecieDoAgente;
// Species listed for the region (COUNT) and whether this one is among them (TEM).
extern const char* const kEspeciesDaRegiao;
// 1 when the agent (entity code) serves the region.
extern const char* const kAgenteDaRegiao;
// 1 when the category is allowed by the mode (:MODO) and for the company; RETORNO_BENEF_TERCEIRO.
extern const char* const kCategoriaPermitida;
// ID_ENTIDADE, RAZAO_SOCIAL of the customer entity (code) when it is a customer of the agent.
extern const char* const kClienteDoAgentePorEntidade;
// The entity of a code: ID_ENTIDADE, NOME.
extern const char* const kEntidadePorCodigo;
// 1 when a third party's stock warehouse is related to the entity.
extern const char* const kAlmoxarifadoTerceiro;
// The section rows of the customer (COUNT) and whether the section is one of them (TEM).
extern const char* const kSecoesDoCliente;
// SUFRAMA, DATA_VALIDADE, VENCIDA (1 when today is after it or it is empty) of the customer.
extern const char* const kSuframaCliente;
// TEM_DISTRIBUICAO, TEM_NOTA of the order's grouping.
extern const char* const kAgrupamentoPlataforma;
// 1 when the stored order is invoiced and its electronic invoice is other than denied.
extern const char* const kFaturadoTransmitido;
// CONDICAO_DESCONTO_VALOR, CONDICAO_DESCONTO_ACRESCER of the commercial agreement.
extern const char* const kAcordoComercial;
// CGC, UF, TIPO_PESSOA of the customer.
extern const char* const kClienteRegistro;
// The registry occurrence and the blocking-history row.
extern const char* const kInsereOcorrenciaRegistro;
extern const char* const kInsereBloqueioRegistro;

}  // namespace varno::orders::sql
