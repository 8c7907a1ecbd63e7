#pragma once
// Statements of the assembly screens (assembly, loading-order editor, items and holidays).
#include <string>

namespace varno::manifests::sql {

// Item value (item I, product PR, configuration CFG, the order's price table TPI), gross
// weight and volumes (item I, product PR) of the order lists.
extern const char* const kValorItem;
extern const char* const kPesoBrutoItem;
extern const char* const kVolumeItem;

// The open orders of a manifest in loading order (params SEQUENCIAL_ROMANEIO,
// ORDEM_CARREGAMENTO_ROMANEIO): the loading-order editor's list.
std::string PedidoRomaneio();
// The same rows without the receiving hours, with the twelve optional sort fragments.
std::string RelatorioOrdemCarregamento();

// Upper lists of the assembly screen: design text (non-pending only), current text,
// assembled orders, re-deliveries, sectors, load. Params: CODIGO_EMPRESA, data_saida,
// SEQUENCIAL_ROMANEIO (where named), ordem_carregamento_romaneio (load).
// transbordo: a transshipment child's lists (no BAIRRO, HORARIO_RECEBIMENTO, REENTREGA,
// DESCRICAO_REENTREGA or ORDEM_CARREGAMENTO; assembled orders newest first).
std::string PedidoDisponivelInicial(bool transbordo = false);
std::string PedidoDisponivel(bool transbordo = false);
std::string PedidoMontado(bool transbordo = false);
std::string Reentregas();
std::string PedidoSetor();
std::string Carga();
// The load of a transshipment child: its open orders (and, under 'METODO_D', those without
// items), no re-deliveries and none of the columns a child's lists leave out, by order number. Params CODIGO_EMPRESA, SEQUENCIAL_ROMANEIO, data_saida.
std::string CargaTransbordo();

// Items of one order (param SEQUENCIAL_PEDIDO).
std::string ItensPedido();

// The values of the assembly filter's criterion at `posicao` that occur among the company's
// free open orders (CHAVE, DESCRICAO; param CODIGO_EMPRESA); setorVenda: the order entry works
// by region, so position 9 is the sales sector. Empty for a position without values.
std::string ValoresCriterio(int posicao, bool setorVenda);
// The free orders the sector page adds for one delivery sector and city, by order number
// (SEQUENCIAL_PEDIDO, CODIGO_CLIENTE; params E company, S sector, C city).
std::string PedidosSetorCidade();
// The order's number when it has items with batches taken (param P); transbordo: a
// re-delivery counts as any other order.
std::string PedidoExpedido(bool transbordo);
// The holidays of these cities (comma-separated city codes) from the departure to the
// company's longest delivery time (DATA, CIDADE, FERIADO; params DATA_SAIDA, CODIGO_EMPRESA).
std::string FeriadosCidades(const std::string& cidades);

}  // namespace varno::manifests::sql
