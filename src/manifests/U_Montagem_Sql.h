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

}  // namespace varno::manifests::sql
