#pragma once
// Query texts of the order-entry manifest forms.
#include <string>

namespace varno::manifests::adiciona_sql {

// Available orders. regiao: by sales region, else by sales team; filtroData: the delivery-date
// variant (issue date always filtered, no "/*FILTRO_PEDIDOS*/"); carregamento: the loading form.
std::string pedidos(bool regiao, bool filtroData, bool carregamento);
// Orders of one manifest (:CODIGO_EMPRESA, :ROMANEIO).
std::string pedidosRomaneio(bool carregamento);

}  // namespace varno::manifests::adiciona_sql
