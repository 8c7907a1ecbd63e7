#pragma once
// Query texts of the order-entry manifest forms.
#include <string>

namespace varno::manifests::adiciona_sql {

// Available orders. regiao: by sales region, else by sales team; filtroData: the delivery-date
// variant (issue date always filtered, no "/*FILTRO_PEDIDOS*/"); carregamento: the loading form.
std::string pedidos(bool regiao, bool filtroData, bool carregamento);
// Orders of one manifest (:CODIGO_EMPRESA, :ROMANEIO).
std::string pedidosRomaneio(bool carregamento);
// A new manifest of the session user, not yet sent (params Sequencial_Romaneio, Codigo_Empresa,
// Data_Saida, Sequencial_Regiao_Venda, codigo_objeto_custo, codigo_modalidade_frete).
std::string novoRomaneio();
// Whether a manifest's orders went to a routing system (POSSUI_ROTEIRIZACAO 1) and which one
// (ROTEIRIZADOR); param ROMANEIO.
std::string roteirizacaoRomaneio();
// The gross weight of the orders bound as `marcas` (":P0, :P1..."); carregamento: from the
// items and products (the loading form), else the weight rule of the orders.
std::string pesoPedidos(bool carregamento, const std::string& marcas);
// Numbers a manifest's orders for delivery: the last loaded is delivered first (param ROMANEIO).
std::string inverteOrdemEntrega();
// Moves an order (SEQUENCIAL_PEDIDO) one place earlier (adianta) or later in its manifest's
// (SEQUENCIAL_ROMANEIO) loading order, and commits.
std::string moveOrdemCarregamento(bool adianta);
// The search of the manifest box: the session user's manifests not yet shipped.
std::string romaneiosDoUsuario();

}  // namespace varno::manifests::adiciona_sql
